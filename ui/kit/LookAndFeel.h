#pragma once

// The program's one look-and-feel.
//
// It draws JUCE's buttons, combo boxes, popup menus, sliders and tooltips in
// the current skin, and offers the views and the editor the product's three
// fonts, the recessed field, the titled panel and the tooltip layout as
// statics for their own painting. How one control is drawn is chosen by
// component properties the editor sets and updates from its timer:
//
//   "style"    String, buttons: "pill" (default, and any unknown text), "tab",
//              "preset", "icon", "light", "roll", "player".
//   "heard"    bool on buttons and combo boxes (does its part sound now?),
//              number on sliders (the heard value as 0..1 of the travel).
//   "bipolar"  bool, knobs: the lit arc starts at the middle of the travel.
//   "side"     String, knobs: "light", "roll" or plain.
//
// The editor builds it, makes the embedded Saira Condensed SemiBold its default
// sans-serif typeface (so every font built without a name, `font` included, is
// Saira), calls `applyColours` and installs it on itself and as the desktop
// default. Message thread only; nothing is kept between paint calls.

#include "ui/kit/Skin.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorl::karvelin
{

class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel() = default;
    ~LookAndFeel() override;

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    int getPopupMenuBorderSize() override;

    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;

    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                          juce::Slider&) override;
    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height, float proportion,
                          float startAngle, float endAngle, juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds(const juce::String& tip, juce::Point<int> p,
                                          juce::Rectangle<int> parent) override;
    void drawTooltip(juce::Graphics&, const juce::String& tip, int width, int height) override;

    // Sets the eighteen JUCE colour ids this look-and-feel owns from the
    // current skin's palette. Called after construction and after every skin
    // change; until then menus' rows, alert windows, text editors and JUCE's
    // parts of text buttons keep the previous skin's colours.
    void applyColours();

    // The plain font: the default sans-serif face, never below 14 px.
    static juce::Font font(float size);
    // Section headings: Syncopate Bold under a `space` palette, else a larger `font`.
    static juce::Font heading(float size);
    // Numbers and readouts: the platform's monospaced face, never below 10 px.
    static juce::Font data(float size);

    // A tooltip's text, laid out with balanced lines no wider than maxWidth.
    static juce::TextLayout tooltipLayout(const juce::String& text, float maxWidth);
    // A recessed field; `lit` while the mouse is over it.
    static void drawField(juce::Graphics&, juce::Rectangle<float> r, bool lit);
    // Whether a button shows as on: its "heard" property when set, else its toggle state.
    static bool shownOn(const juce::Button&);
    // A titled panel. A title that starts with digits and a blank ("01  LA
    // FUNDICIÓN") gets the number as a badge, except under `steel`, whose tab
    // shows the whole title.
    static void drawPanel(juce::Graphics&, juce::Rectangle<float> area, const juce::String& title, bool lit);
};

} // namespace vorl::karvelin
