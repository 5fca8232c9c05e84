#pragma once

// The chip dock: toggle chips naming parts of the sound, quick picks that
// tick a set of them at once, an optional amount slider (0..100) and the
// action, close and ORIGINAL buttons. The editor builds it twice over: as
// the RANDOM dock (ROLL the ticked parts by the amount) and as the RESET
// dock (send the ticked parts back to their start). The dock knows nothing
// of parts or sounds: it hands the ticked keys to `onRoll`.
//
// Its choices outlive it as a state string the editor keeps in the product
// settings ("random", "reset"): the amount as a whole number, "|", then the
// ticked keys in chip order joined by single blanks ("60|VETAS OSC"). Keys
// therefore hold no blank and no "|".
//
// The owner sets the callbacks, restores the state, writes `message` after
// each roll or reset and calls `setOriginal` whenever a pre-roll sound is
// kept, forgotten or swapped in. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace vorl::karvelin::ui
{

class RandomDock : public juce::Component
{
public:
    struct Chip
    {
        juce::String key; // the chip's text, the token handed on and kept
        juce::String tip;
    };

    struct Quick
    {
        juce::String label;
        juce::StringArray keys; // exactly the chips it ticks
    };

    struct Words
    {
        juce::String title{"RANDOM"};
        juce::String action{"ROLL"};
        juce::String close{"CLOSE"};
        juce::String actionTip{"ROLL (RETURN): roll again. Every roll is one undo step"};
        juce::String closeTip{"Close RANDOM (ESC; the RANDOM key opens it again)"};
        juce::String hint{"TICK WHAT CHANGES, THEN ROLL"};
        bool showAmount = true;
    };

    class ChipButton : public juce::TextButton
    {
    public:
        explicit ChipButton(const Chip& chip);
        const juce::String key;
    };

    // What the editor builds a dock from, and the two it builds.
    struct Setup
    {
        std::vector<Chip> chips;
        std::vector<Quick> quicks;
        juce::StringArray ticked;
        Words words;
        juce::String settingKey; // where the state string is kept
    };
    static Setup randomSetup();
    static Setup resetSetup();

    static constexpr int kDefaultAmount = 60;
    static constexpr int kWideFrom = 540; // px: the roomy layout from this width

    // At least one chip is required.
    RandomDock(std::vector<Chip> chips, std::vector<Quick> quicks, const juce::StringArray& ticked,
               Words words);
    explicit RandomDock(const Setup& setup);
    ~RandomDock() override;

    // Hands the ticked keys, in chip order, and the amount (0..1) to
    // `onRoll`; nothing when no chip is ticked.
    void roll();
    // Ticks exactly the chips whose key is in `keys` (exact case).
    void pick(const juce::StringArray& keys);
    // Shows or hides ORIGINAL; `showing`: the pre-roll sound is what plays,
    // so the button offers the roll back.
    void setOriginal(bool visible, bool showing);

    juce::String getState() const;
    // A text without "|" changes nothing; an amount outside 0..100 is
    // limited; keys matching no chip tick nothing.
    void setState(const juce::String& text);

    juce::StringArray tickedKeys() const;
    // The amount's word and figure as drawn beside the slider: "BOLD  60%".
    static juce::String amountText(double value);
    // Where the bottom line's message or hint is drawn: it stops short of
    // ORIGINAL when that shows, else of the close button.
    juce::Rectangle<int> hintBox() const;

    void paint(juce::Graphics&) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress&) override;

    std::function<void(const juce::StringArray&, float)> onRoll;
    std::function<void()> onClose;
    std::function<void()> onOriginal;

    std::vector<std::unique_ptr<ChipButton>> chipButtons;
    struct QuickButton
    {
        std::unique_ptr<juce::TextButton> button;
        juce::StringArray keys;
    };
    std::vector<QuickButton> quickButtons;
    juce::TextButton actionButton;
    juce::TextButton closeButton;
    juce::TextButton originalButton;
    juce::Slider amount;
    juce::String message;
    const Words words;
    bool wide = true;
    int shownOriginal = -1;

private:
    void chipsChanged();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RandomDock)
};

} // namespace vorl::karvelin::ui
