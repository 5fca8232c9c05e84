/*
 * Builds and runs a panel of toggle chips, one for each part key, with quick buttons that tick
 * whole groups, an amount slider and a row of buttons at the bottom. Two setups fill the same
 * class with different chips, groups and words. The panel carries out nothing itself: roll() hands
 * the ticked keys and the amount to onRoll, and the other buttons call onClose and onOriginal. The
 * chips' toggle states are the only record of the selection; clicks and pick() both end in
 * chipsChanged(), which keeps the action button in step with them.
 */
#include "ui/views/RandomDock.h"

#include "ui/kit/Legible.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"

#include <algorithm>
#include <cmath>

namespace vorl::karvelin::ui
{

namespace
{
// Geometry, in pixels of the dock.
constexpr int kSide = 16;       // margin at the left and right
constexpr int kTop = 38;        // below the panel's title
constexpr int kGap = 6;         // between chips, rows and buttons
constexpr int kChipStride = 78; // a chip column and its gap, at the least
constexpr int kRowHeight = 24;
constexpr int kQuickGap = 4;  // above the quick row
constexpr int kQuickPad = 22; // a quick button's width beyond its label
constexpr int kQuickMinWide = 66;
constexpr int kQuickMinNarrow = 56;
constexpr int kSliderGapWide = 70; // room for the word AMOUNT
constexpr int kSliderGapNarrow = 4;
constexpr int kSliderMax = 160;
constexpr int kSliderRightRoom = 96; // the amount's word and figure
constexpr int kFootRise = 36;        // the bottom row's top, from the bottom
constexpr int kFootGap = 12;         // below the bottom row
constexpr int kActionWidth = 88;
constexpr int kCloseWidth = 76;
constexpr int kOriginalWidth = 92;
constexpr int kBackWidth = 128; // "BACK TO RANDOM"
constexpr int kLabelRoom = 64;  // AMOUNT: from this far left of the slider,
constexpr int kLabelWidth = 58; // this wide
constexpr int kWordGap = 8;
constexpr int kWordWidth = 90;
constexpr int kHintEndGap = 28;
constexpr float kCorner = 3.0f;
constexpr float kQuickFont = 12.5f;

const Palette& palette()
{
    return getPalette(static_cast<Skin>(currentSkin()));
}

const juce::String kOriginalTip =
    "ORIGINAL: the sound you had before you rolled (one undo step). Click again: back to the roll";
const juce::String kBackTip = "BACK TO RANDOM: the last roll again (one undo step)";

std::vector<RandomDock::Chip> chipsNamed(const juce::StringArray& keys)
{
    // What each part key covers, as its tooltip says.
    static const std::pair<const char*, const char*> tips[] = {
        {"VETAS", "the four step lanes: steps, acts, lengths, rates and destinations"},
        {"OSC", "the two oscillators, sync, slop and noise"},
        {"WAVES", "the two wavetable voices and the ring"},
        {"FILTER", "cutoff, resonance, drive and the filter's envelope"},
        {"FEEDBACK", "the feedback loop: tune, amount and damping"},
        {"HEAT", "the saturation, ESCORIA and BITS"},
        {"ENVELOPES", "the three envelopes"},
        {"VOICES", "voice mode, unison, detune, glide and the wheel"},
        {"TAPS", "the three delay taps"},
        {"ECHO", "the echo: type, time, feedback and level"},
        {"SPACE", "the space: type, size, decay and level"},
        {"MIXER", "spread and width"},
        {"LFO", "the four LFOs: waves, rates, targets and depths"},
        {"WINDS", "the four winds' own values"},
        {"RACK", "the winds' modules and cables in ZE ZIDUZ"},
        {"LAYERS", "THE KARVELIN and the winds: on, level and key range"},
        {"MORPH", "the morph reaches of the rack's knobs"},
        {"SHORES", "the MAROLA crossing's shores, emptied"},
    };
    std::vector<RandomDock::Chip> chips;
    for (const auto& key : keys)
    {
        // A key without an entry in the table keeps its bare name as its tooltip.
        juce::String tip = key;
        for (const auto& [k, t] : tips)
            if (key == k)
                tip = key + ": " + t;
        chips.push_back({key, tip});
    }
    return chips;
}

const juce::StringArray kSound{"OSC", "WAVES", "FILTER", "FEEDBACK", "HEAT", "ENVELOPES"};
} // namespace

RandomDock::Setup RandomDock::randomSetup()
{
    Setup s;
    const juce::StringArray keys{"VETAS", "OSC",       "WAVES",  "FILTER", "FEEDBACK",
                                 "HEAT",  "ENVELOPES", "VOICES", "TAPS",   "ECHO",
                                 "SPACE", "MIXER",     "LFO",    "WINDS",  "RACK"};
    s.chips = chipsNamed(keys);
    // VOICES and MIXER are in no group but ALL, which reuses the chip list itself and so follows
    // any key added to it.
    s.quicks = {{"THE VETAS", {"VETAS"}},
                {"THE SOUND", kSound},
                {"THE TIME", {"TAPS", "ECHO", "SPACE", "LFO"}},
                {"THE WINDS", {"WINDS", "RACK"}},
                {"ALL", keys}};
    s.ticked = {"VETAS"};
    s.settingKey = "random";
    return s;
}

RandomDock::Setup RandomDock::resetSetup()
{
    Setup s;
    // Differs from the random list: WINDS is missing, while LAYERS, MORPH and SHORES are added. A
    // key that is to have a chip here must stand in this list, since a group can only tick chips
    // that exist.
    const juce::StringArray keys{"VETAS",     "OSC",    "WAVES", "FILTER", "FEEDBACK", "HEAT",
                                 "ENVELOPES", "VOICES", "TAPS",  "ECHO",   "SPACE",    "MIXER",
                                 "LFO",       "LAYERS", "RACK",  "MORPH",  "SHORES"};
    s.chips = chipsNamed(keys);
    s.quicks = {{"SOUND ONLY",
                 {"OSC", "WAVES", "FILTER", "FEEDBACK", "HEAT", "ENVELOPES", "VOICES", "TAPS", "ECHO",
                  "SPACE", "LFO"}},
                {"ALL BUT THE VETAS",
                 {"OSC", "WAVES", "FILTER", "FEEDBACK", "HEAT", "ENVELOPES", "VOICES", "TAPS", "ECHO",
                  "SPACE", "MIXER", "LFO", "SHORES"}},
                {"EVERYTHING", keys}};
    s.ticked = {"VETAS"};
    s.words.title = "RESET";
    s.words.action = "RESET";
    s.words.close = "CANCEL";
    s.words.actionTip = "RESET (RETURN): what is ticked goes back to the start, as one undo step";
    s.words.closeTip = "CANCEL (ESC): nothing changes. The RESET key opens it again";
    s.words.hint = "EVERYTHING ELSE STAYS. UNDO TAKES IT BACK.";
    s.words.showAmount = false;
    s.settingKey = "reset";
    return s;
}

RandomDock::ChipButton::ChipButton(const Chip& chip) : juce::TextButton(chip.key), key(chip.key)
{
    setTooltip(chip.tip);
    // JUCE flips the toggle before it calls onClick, so chipsChanged() already sees the new state.
    setClickingTogglesState(true);
    getProperties().set("style", "pill");
}

RandomDock::RandomDock(const Setup& setup) : RandomDock(setup.chips, setup.quicks, setup.ticked, setup.words)
{
}

// The button labels are read from `w` before it is moved into `words`. Members are initialised in
// the order of their declaration, not of this list, so `words` has to be declared after the
// buttons. In the body the chips come first, because the closing pick() can only tick buttons that
// exist.
RandomDock::RandomDock(std::vector<Chip> chips, std::vector<Quick> quicks, const juce::StringArray& ticked,
                       Words w)
    : actionButton(w.action), closeButton(w.close), originalButton("ORIGINAL"), words(std::move(w))
{
    jassert(!chips.empty());
    setWantsKeyboardFocus(true);

    for (const auto& chip : chips)
    {
        auto button = std::make_unique<ChipButton>(chip);
        button->onClick = [this] { chipsChanged(); };
        addAndMakeVisible(*button);
        chipButtons.push_back(std::move(button));
    }

    for (auto& quick : quicks)
    {
        auto button = std::make_unique<juce::TextButton>(quick.label);
        button->getProperties().set("style", "pill");
        // A group as long as the chip list is described as everything; only the counts are
        // compared, not the keys.
        button->setTooltip("Tick " + (quick.keys.size() == static_cast<int>(chips.size())
                                          ? juce::String("everything")
                                          : quick.keys.joinIntoString(", ")));
        // The keys are captured by value, since the button outlives this loop and the `quicks`
        // argument.
        button->onClick = [this, keys = quick.keys] { pick(keys); };
        addAndMakeVisible(*button);
        quickButtons.push_back({std::move(button), quick.keys});
    }

    amount.setSliderStyle(juce::Slider::LinearHorizontal);
    amount.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    amount.setRange(0.0, 100.0, 1.0);
    amount.setValue(kDefaultAmount, juce::dontSendNotification);
    // JUCE returns a slider to this value on a double-click and on an
    // ALT-click alike.
    amount.setDoubleClickReturnValue(true, kDefaultAmount);
    amount.setTooltip(
        "AMOUNT: subtle (a nudge from where it is) .. wild (anything goes). Double-click = 60%");
    // The word and figure beside the slider are painted by the dock, so each move of the slider
    // has to repaint it.
    amount.onValueChange = [this] { repaint(); };
    addChildComponent(amount);
    amount.setVisible(words.showAmount);

    actionButton.getProperties().set("style", "pill");
    actionButton.setToggleState(true, juce::dontSendNotification); // drawn lit
    actionButton.setTooltip(words.actionTip);
    actionButton.onClick = [this] { roll(); };
    addAndMakeVisible(actionButton);

    closeButton.getProperties().set("style", "pill");
    closeButton.setTooltip(words.closeTip);
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible(closeButton);

    originalButton.getProperties().set("style", "pill");
    originalButton.onClick = [this]
    {
        if (onOriginal)
            onOriginal();
    };
    addChildComponent(originalButton);

    // Sets the button's first text and tooltip. The call has an effect only if shownOriginal
    // starts at something other than 0, the state it stands for.
    setOriginal(false, false);
    pick(ticked);
}

RandomDock::~RandomDock() = default;

// The keys come in the order of the chips, not in the order they were clicked.
juce::StringArray RandomDock::tickedKeys() const
{
    juce::StringArray keys;
    for (const auto& chip : chipButtons)
        if (chip->getToggleState())
            keys.add(chip->key);
    return keys;
}

void RandomDock::chipsChanged()
{
    actionButton.setEnabled(!tickedKeys().isEmpty());
    repaint();
}

// The RETURN key comes here directly, past the disabled action button, so an empty selection has
// to be stopped here as well. The slider's 0 to 100 is handed on as 0 to 1: 60 becomes 0.6.
void RandomDock::roll()
{
    const auto keys = tickedKeys();
    if (keys.isEmpty())
        return;
    // Handed on even when the slider is hidden (RESET ignores it).
    if (onRoll)
        onRoll(keys, static_cast<float>(amount.getValue() / 100.0));
}

// Replaces the selection: a chip not named in `keys` is unticked, and a key without a chip is
// ignored. The case of the letters must match. The chips change silently, so that chipsChanged()
// runs once at the end and not for each of them.
void RandomDock::pick(const juce::StringArray& keys)
{
    for (auto& chip : chipButtons)
        chip->setToggleState(keys.contains(chip->key, false), juce::dontSendNotification);
    chipsChanged();
}

void RandomDock::setOriginal(bool visible, bool showing)
{
    // Packs both flags into one number to compare with the last call: hidden is 0, shown as
    // ORIGINAL is 2, shown as BACK TO RANDOM is 3. An unchanged state returns without a new
    // layout.
    const int state = (showing ? 1 : 0) + 2 * (visible ? 1 : 0);
    if (state == shownOriginal)
        return;
    shownOriginal = state;
    originalButton.setVisible(visible);
    originalButton.setButtonText(showing ? "BACK TO RANDOM" : "ORIGINAL");
    originalButton.setToggleState(showing, juce::dontSendNotification);
    originalButton.setTooltip(showing ? kBackTip : kOriginalTip);
    // The longer label needs a wider button, and resized() picks the width from the toggle state,
    // so this must follow setToggleState.
    resized();
    repaint();
}

// Gives the text that setState() reads back, such as "60|VETAS OSC". The keys are parted by
// spaces, so a key must not contain one.
juce::String RandomDock::getState() const
{
    return juce::String(static_cast<int>(amount.getValue())) + "|" + tickedKeys().joinIntoString(" ");
}

void RandomDock::setState(const juce::String& text)
{
    if (!text.containsChar('|'))
        return;
    // Text that is not a number reads as 0, and 250 is cut to 100. Nothing after the bar unticks
    // every chip. The slider is set silently, and restoring a state never rolls.
    const int value = std::clamp(text.upToFirstOccurrenceOf("|", false, false).getIntValue(), 0, 100);
    amount.setValue(value, juce::dontSendNotification);
    pick(juce::StringArray::fromTokens(text.fromFirstOccurrenceOf("|", false, false), " ", ""));
}

juce::String RandomDock::amountText(double value)
{
    // Each limit belongs to the word above it: 25 is MILD, 50 is BOLD and 80 is WILD, so 60 reads
    // "BOLD  60%".
    const char* word = value < 25.0 ? "SUBTLE" : value < 50.0 ? "MILD" : value < 80.0 ? "BOLD" : "WILD";
    return juce::String(word) + "  " + juce::String(static_cast<int>(value)) + "%";
}

bool RandomDock::keyPressed(const juce::KeyPress& key)
{
    // A key with a modifier is left for others to handle. RETURN and ESC without one are used up
    // here even when they have no effect.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;
    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        roll();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        if (onClose)
            onClose();
        return true;
    }
    return false;
}

void RandomDock::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    auto area = getLocalBounds();
    area.removeFromLeft(kSide);
    area.removeFromRight(kSide);
    area.removeFromTop(kTop);

    // The chips' grid.
    const int n = static_cast<int>(chipButtons.size());
    // The last column needs no gap after it, so one gap is added to the width before dividing. A
    // dock 800 wide leaves 768: (768 + 6) / 78 gives 9 columns, each (774 - 54) / 9 = 80 wide, and
    // 9 * 80 + 8 * 6 is 768 again. Fifteen chips then take two rows, of 9 and 6.
    const int columns = std::clamp((area.getWidth() + kGap) / kChipStride, 1, std::max(1, n));
    const int chipWidth = (area.getWidth() + kGap - kGap * columns) / columns;
    for (int first = 0; first < n; first += columns)
    {
        auto row = area.removeFromTop(kRowHeight);
        for (int c = 0; c < columns && first + c < n; ++c)
        {
            chipButtons[static_cast<std::size_t>(first + c)]->setBounds(row.removeFromLeft(chipWidth));
            row.removeFromLeft(kGap);
        }
        area.removeFromTop(kGap);
    }

    // The quick row, with the slider at its end.
    wide = w >= kWideFrom;
    area.removeFromTop(kQuickGap);
    auto quick = area.withHeight(std::min(kRowHeight, area.getHeight()));
    const auto font = vorl::karvelin::LookAndFeel::font(kQuickFont);
    for (auto& q : quickButtons)
    {
        const int width =
            std::max(static_cast<int>(font.getStringWidthFloat(q.button->getButtonText())) + kQuickPad,
                     wide ? kQuickMinWide : kQuickMinNarrow);
        q.button->setBounds(quick.removeFromLeft(width));
        quick.removeFromLeft(kGap);
    }
    // The quick row has been cut from the left, so its x is now past the last button and its gap.
    // The slider takes what is left up to kSliderMax, and shrinks to nothing rather than to a
    // negative width.
    const int sliderX = quick.getX() + (wide ? kSliderGapWide : kSliderGapNarrow);
    amount.setBounds(sliderX, quick.getY(), std::max(0, std::min(kSliderMax, w - sliderX - kSliderRightRoom)),
                     quick.getHeight());

    // The bottom row, from the right.
    const int top = h - kFootRise;
    const int height = std::max(0, std::min(kFootRise, h) - kFootGap);
    int right = w - kSide;
    // Works from the right edge inwards: each call moves `right` past the placed button and a gap,
    // so the order of the calls is the order on screen from the right.
    const auto place = [&](juce::Component& c, int width)
    {
        c.setBounds(right - width, top, width, height);
        right -= width + kGap;
    };
    place(actionButton, kActionWidth);
    place(closeButton, kCloseWidth);
    // Placed last, as the leftmost, so that it leaves no hole between the others while it is
    // hidden.
    place(originalButton, originalButton.getToggleState() ? kBackWidth : kOriginalWidth);
}

juce::Rectangle<int> RandomDock::hintBox() const
{
    // The hint ends before the leftmost visible button. The box is given as x, y, width and height
    // and starts at 16, so a width of end - 28 stops 12 px short of that button: with the close
    // button at 614 it is 586 wide and ends at 602.
    const int end = originalButton.isVisible() ? originalButton.getX() : closeButton.getX();
    return {kSide, getHeight() - kFootRise, end - kHintEndGap, kRowHeight};
}

void RandomDock::paint(juce::Graphics& g)
{
    const auto& p = palette();
    const auto bounds = getLocalBounds().toFloat();
    g.setColour(p.background.withAlpha(static_cast<juce::uint8>(0xf0)));
    g.fillRoundedRectangle(bounds, kCorner);
    vorl::karvelin::LookAndFeel::drawPanel(g, bounds, words.title, true);

    const auto secondary = vorl::legible::reach(p.dim, p.panel, 5.0f);
    if (words.showAmount)
    {
        const auto s = amount.getBounds();
        g.setFont(vorl::karvelin::LookAndFeel::font(kQuickFont));
        if (wide)
        {
            g.setColour(secondary);
            g.drawText("AMOUNT", s.getX() - kLabelRoom, s.getY(), kLabelWidth, s.getHeight(),
                       juce::Justification::centredRight, false);
        }
        g.setColour(p.text);
        g.drawText(amountText(amount.getValue()), s.getRight() + kWordGap, s.getY(), kWordWidth,
                   s.getHeight(), juce::Justification::centredLeft, false);
    }

    g.setFont(vorl::karvelin::LookAndFeel::font(13.0f));
    // A message takes the hint's place and is drawn in the text colour; once it is empty again,
    // the hint returns.
    if (message.isNotEmpty())
        g.setColour(p.text.withAlpha(static_cast<juce::uint8>(0xcc)));
    else
        g.setColour(secondary);
    g.drawText(message.isNotEmpty() ? message : words.hint, hintBox(), juce::Justification::centredLeft,
               true);
}

} // namespace vorl::karvelin::ui
