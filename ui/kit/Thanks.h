#pragma once

// The thanks page: a full-window overlay that credits the work the product is
// built on.
//
// The editor places an invisible `NameSpot` over its painted "THANK YOU"
// caption; its click shows the page over the editor's content (`showOver`).
// The page lays out the title lockup (the product mark and the product name
// in the drawn lettering), a thank-you line, the dedication, headed groups of
// names flowing in centred rows and a closing line, all taken from `entries`.
// The entries fade in one after another while a soft light drifts across; the
// page scrolls when it does not fit, and any click, ESC, RETURN or SPACE
// closes it. The layout is rebuilt only when the page's size changes.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <span>
#include <vector>

namespace vorl::thanks
{

struct Entry
{
    enum Kind : int
    {
        heading = 0,
        credit = 1,  // a name
        closing = 3, // and any kind not named here
        dedication = 4,
    };
    int kind;
    const char* name; // UTF-8, may be null (empty)
    const char* note; // under a dedication or closing line; a name's text while pointed at
};

// The credits, in display order.
extern const std::span<const Entry> entries;

class Page : public juce::Component, public juce::Timer
{
public:
    enum class Style : int
    {
        title = 1,
        line = 2,
        heading = 3,
        name = 4,
        emblem = 5,
    };

    struct Item
    {
        juce::String text;
        juce::Font font;
        float x = 0, y = 0, w = 0, h = 0; // y on the page, before scrolling
        Style style = Style::line;
        float order = 0; // position in the build order: when it fades in
        juce::String note;
    };

    std::function<void()> onClose;
    juce::String product{"VORL GRAVELOOM"};
    std::vector<Item> items;
    float scroll = 0;
    float time = 0; // seconds since shown
    float contentHeight = 0;
    int hovered = -1; // index of the name item under the pointer

    Page();
    ~Page() override;

    // Adds the page to `over` (once), sizes it to it, shows it from the top
    // and starts the fade-in.
    void showOver(juce::Component& over);

    // A plain font in the default sans typeface with extra kerning.
    static juce::Font engraved(float size, float kerning);

    // Lays the page out for a size; nothing for an empty size.
    void build(int width, int height);

    // The hint line at the bottom, which mentions scrolling when the page does not fit.
    juce::String hint() const;

    void paint(juce::Graphics&) override;
    void resized() override;
    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void timerCallback() override;

private:
    void layOut(float base, float width, float contentWidth, float left);
    float visibleHeight() const;
    void scrollTo(float y);
    void close();
    void paintLockup(juce::Graphics&, const Item&, float reveal, float top) const;
};

// The click spot over the editor's "THANK YOU" caption. Paints nothing.
class NameSpot : public juce::Component, public juce::SettableTooltipClient
{
public:
    std::function<void()> onClick;

    NameSpot();
    void mouseUp(const juce::MouseEvent&) override;
};

} // namespace vorl::thanks
