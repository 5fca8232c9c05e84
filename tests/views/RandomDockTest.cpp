// The chip dock in its RANDOM and RESET configurations: the state string
// both ways and its bad forms, picks and rolls, quick picks and their tips,
// ORIGINAL, keys, and the layout on either side of 540 px.

#include "ui/views/RandomDock.h"

#include <gtest/gtest.h>

namespace
{
using vorl::karvelin::ui::RandomDock;

// The tests drive one RANDOM dock, 600 by 260, through setState, pick, roll, keyPressed and its
// buttons' onClick, then read back the state string, captions and child bounds. SetUp hooks onRoll
// so that every roll's keys and amount land in two vectors, which is how a test sees whether a
// roll happened at all. GoogleTest builds a new fixture for each test, so ticks and records never
// carry over. Where RESET matters, the test builds a local dock, which isn't wired to those
// vectors.
class Dock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Gives the children real bounds; 600 lies on the wide side of the 540 limit, and later
        // checks of widths and gaps depend on it.
        dock.setSize(600, 260);
        dock.onRoll = [this](const juce::StringArray& keys, float amount)
        {
            rolled.push_back(keys);
            amounts.push_back(amount);
        };
    }

    RandomDock dock{RandomDock::randomSetup()};
    // Grows in step with amounts: the same index in both belongs to the same roll.
    std::vector<juce::StringArray> rolled;
    std::vector<float> amounts;
};

TEST_F(Dock, StartsWithItsFirstTicksAtSixty)
{
    EXPECT_EQ(dock.getState(), "60|VETAS");
    EXPECT_TRUE(dock.actionButton.isEnabled());
    EXPECT_EQ(dock.chipButtons.size(), 15u);
    EXPECT_FALSE(dock.originalButton.isVisible());
    EXPECT_TRUE(dock.amount.isVisible());
}

TEST_F(Dock, TheStateStringRoundTripsInChipOrder)
{
    dock.setState("85|OSC FILTER");
    EXPECT_EQ(dock.amount.getValue(), 85.0);
    EXPECT_EQ(dock.tickedKeys(), (juce::StringArray{"OSC", "FILTER"}));
    EXPECT_EQ(dock.getState(), "85|OSC FILTER");

    // The new keys replace OSC and FILTER instead of adding to them, and they come back in chip
    // order, not in the order given.
    dock.setState("40|RACK VETAS");
    EXPECT_EQ(dock.getState(), "40|VETAS RACK");
}

TEST_F(Dock, BadStateStrings)
{
    struct Case
    {
        const char* text;
        const char* state;
    };
    // Keys are split at spaces, so "HEAT\|OSC" in the last case is one unknown key and ticks
    // nothing.
    const Case cases[] = {
        {"x|", "0|"},               // no number, no keys: nothing ticked
        {"150|VETAS", "100|VETAS"}, // the amount is limited
        {"-7|OSC", "0|OSC"},
        {"30|osc NOPE  HEAT", "30|HEAT"}, // exact keys only
        {"30|HEAT|OSC", "30|"},           // the keys are all after the first "|"
    };
    for (const auto& c : cases)
    {
        // Starting from a known state shows that the string was applied: one that was ignored
        // would leave "60|VETAS".
        dock.setState("60|VETAS");
        dock.setState(c.text);
        EXPECT_EQ(dock.getState(), c.state) << c.text;
    }

    // Without a bar the string is ignored and the old state stays, unlike "x|", which has one and
    // clears everything.
    dock.setState("25|ECHO");
    dock.setState("no bar here");
    dock.setState("");
    EXPECT_EQ(dock.getState(), "25|ECHO");
}

TEST_F(Dock, NothingTickedDisablesTheActionAndRollsNothing)
{
    dock.setState("x|");
    EXPECT_EQ(dock.amount.getValue(), 0.0);
    EXPECT_FALSE(dock.actionButton.isEnabled());
    // Calling roll() directly goes around the disabled button, so the check for an empty selection
    // has to sit in roll() itself.
    dock.roll();
    // Return counts as handled even when there is nothing to roll.
    EXPECT_TRUE(dock.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_TRUE(rolled.empty());

    dock.pick({"WINDS"});
    EXPECT_TRUE(dock.actionButton.isEnabled());
}

TEST_F(Dock, ARollHandsOnTheKeysInChipOrderAndTheAmount)
{
    dock.setState("85|LFO OSC");
    EXPECT_TRUE(dock.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    // An ASSERT, since reading rolled[0] from an empty vector would be undefined.
    ASSERT_EQ(rolled.size(), 1u);
    EXPECT_EQ(rolled[0], (juce::StringArray{"OSC", "LFO"}));
    // The callback gets a fraction, not the slider's percentage: 85 becomes 0.85.
    EXPECT_FLOAT_EQ(amounts[0], 0.85f);

    // RESET hides the slider, yet its value still goes along.
    RandomDock reset(RandomDock::resetSetup());
    // No roll can hand on -1, so a callback that never ran would fail the check below.
    float amount = -1.0f;
    reset.onRoll = [&](const juce::StringArray&, float a) { amount = a; };
    EXPECT_FALSE(reset.amount.isVisible());
    reset.roll();
    EXPECT_FLOAT_EQ(amount, 0.6f);
}

TEST_F(Dock, QuickPicksTickExactlyTheirChips)
{
    const auto& quicks = dock.quickButtons;
    ASSERT_EQ(quicks.size(), 5u);
    EXPECT_EQ(quicks[2].button->getTooltip(), "Tick TAPS, ECHO, SPACE, LFO");
    EXPECT_EQ(quicks[4].button->getTooltip(), "Tick everything");

    dock.setState("60|VETAS MIXER");
    // Calling onClick directly runs the handler at once, whereas triggerClick would wait for the
    // message loop.
    quicks[2].button->onClick();
    EXPECT_EQ(dock.tickedKeys(), (juce::StringArray{"TAPS", "ECHO", "SPACE", "LFO"}));
    quicks[4].button->onClick();
    EXPECT_EQ(dock.tickedKeys().size(), 15);

    RandomDock reset(RandomDock::resetSetup());
    ASSERT_EQ(reset.quickButtons.size(), 3u);
    EXPECT_EQ(reset.quickButtons[2].button->getTooltip(), "Tick everything");
    EXPECT_EQ(reset.chipButtons.back()->key, "SHORES");
}

TEST_F(Dock, OriginalShowsItsStateOnlyWhenItChanges)
{
    int originals = 0;
    dock.onOriginal = [&] { ++originals; };
    // The first flag shows the button; the second switches its caption, toggle state, tooltip and
    // width.
    dock.setOriginal(true, false);
    EXPECT_TRUE(dock.originalButton.isVisible());
    EXPECT_EQ(dock.originalButton.getButtonText(), "ORIGINAL");
    EXPECT_EQ(dock.originalButton.getWidth(), 92);

    dock.setOriginal(true, true);
    EXPECT_EQ(dock.originalButton.getButtonText(), "BACK TO RANDOM");
    EXPECT_TRUE(dock.originalButton.getToggleState());
    EXPECT_EQ(dock.originalButton.getTooltip(), "BACK TO RANDOM: the last roll again (one undo step)");
    EXPECT_EQ(dock.originalButton.getWidth(), 128);
    // The bottom line stops short of it.
    EXPECT_EQ(dock.hintBox().getRight(), 16 + dock.originalButton.getX() - 28);
    dock.originalButton.onClick();
    EXPECT_EQ(originals, 1);

    dock.setOriginal(false, false);
    EXPECT_FALSE(dock.originalButton.isVisible());
    // With the button hidden, the hint reaches towards closeButton instead. At width 600 that
    // button starts at 600 - 16 - 88 - 6 - 76 = 414, so the hint is 386 wide.
    EXPECT_EQ(dock.hintBox().getWidth(), dock.closeButton.getX() - 28);
}

TEST_F(Dock, ReturnRollsEscapeClosesModifiersPassThrough)
{
    int closed = 0;
    dock.onClose = [&] { ++closed; };
    // Returning false lets JUCE offer the key to the parent component, so shortcuts with modifiers
    // still work there.
    EXPECT_FALSE(
        dock.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE(
        dock.keyPressed(juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE(dock.keyPressed(juce::KeyPress('a')));
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(rolled.empty());
    EXPECT_TRUE(dock.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(closed, 1);
}

TEST_F(Dock, TheAmountsWords)
{
    // The words change at 25, 50 and 80, each limit belonging to the higher word; the pairs 24/25,
    // 49/50 and 79/80 pin both sides.
    const std::pair<double, const char*> cases[] = {
        {0, "SUBTLE  0%"}, {24, "SUBTLE  24%"}, {25, "MILD  25%"}, {49, "MILD  49%"},  {50, "BOLD  50%"},
        {60, "BOLD  60%"}, {79, "BOLD  79%"},   {80, "WILD  80%"}, {100, "WILD  100%"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(RandomDock::amountText(value), text);
}

// From 540 px the slider leaves room for its word AMOUNT left of it and the
// quick picks are at least 66 wide; below, it follows the quick picks closely
// and they may shrink to 56. The chips fill rows of as many as fit.
TEST_F(Dock, TheLayoutOnEitherSideOf540)
{
    struct Case
    {
        int width;
        bool wide;
        int columns;
        int chipWidth;
        int sliderGap; // from the last quick pick's right edge
        int minQuick;
    };
    // The chip widths fit margins of 16 and gaps of 6, rounded down: (760 - 32 - 8 * 6) / 9 gives
    // 75, and (540 - 32 - 5 * 6) / 6 gives 79.
    const Case cases[] = {
        {760, true, 9, 75, 76, 66}, {539, false, 6, 79, 10, 56}, {540, true, 6, 79, 76, 66}};
    for (const auto& c : cases)
    {
        dock.setSize(c.width, 260);
        EXPECT_EQ(dock.wide, c.wide) << c.width;
        const auto& chips = dock.chipButtons;
        EXPECT_EQ(chips[0]->getBounds(), juce::Rectangle<int>(16, 38, c.chipWidth, 24)) << c.width;
        // The chip at index `columns` opens the second row, which proves that the first row holds
        // exactly that many.
        const auto& first = *chips[static_cast<std::size_t>(c.columns)];
        EXPECT_EQ(first.getBounds().getTopLeft(), juce::Point<int>(16, 68)) << c.width;
        // Rounds up: 15 chips in 9 columns make 2 rows and put the quick picks at y = 102; in 6
        // columns they make 3 rows and y = 132.
        const int rows = (15 + c.columns - 1) / c.columns;
        const int quickTop = 38 + rows * 30 + 4;

        const auto& quicks = dock.quickButtons;
        EXPECT_EQ(quicks[0].button->getY(), quickTop) << c.width;
        EXPECT_EQ(quicks[0].button->getX(), 16);
        for (const auto& q : quicks)
            EXPECT_GE(q.button->getWidth(), c.minQuick) << c.width;
        EXPECT_EQ(dock.amount.getX(), quicks.back().button->getRight() + c.sliderGap) << c.width;
        EXPECT_EQ(dock.amount.getY(), quickTop);
        // At most 160 wide, leaving 96 for its word; nothing when the row is full.
        EXPECT_EQ(dock.amount.getWidth(), std::clamp(c.width - dock.amount.getX() - 96, 0, 160)) << c.width;

        EXPECT_EQ(dock.actionButton.getBounds(), juce::Rectangle<int>(c.width - 16 - 88, 224, 88, 24));
        EXPECT_EQ(dock.closeButton.getBounds(),
                  juce::Rectangle<int>(c.width - 16 - 88 - 6 - 76, 224, 76, 24));
    }
}

TEST_F(Dock, ATinyDockLaysOutWithoutNegativeSizes)
{
    for (const auto& size : {juce::Point<int>(0, 0), juce::Point<int>(40, 20), juce::Point<int>(120, 30)})
    {
        dock.setSize(size.x, size.y);
        // Hidden children such as originalButton are covered too.
        for (int i = 0; i < dock.getNumChildComponents(); ++i)
        {
            EXPECT_GE(dock.getChildComponent(i)->getWidth(), 0);
            EXPECT_GE(dock.getChildComponent(i)->getHeight(), 0);
        }
        // JUCE images need at least one pixel each way, hence the max for the 0 by 0 dock.
        juce::Image image(juce::Image::ARGB, std::max(1, size.x), std::max(1, size.y), true);
        juce::Graphics g(image);
        // Has no expectation of its own; it passes if painting at these sizes gets through.
        dock.paintEntireComponent(g, true);
    }
}

} // namespace
