// The small controls, read back from what they paint: the LFO scope's trace,
// centre line and dot; the icon keys' background, colours and icons; the
// skin button's half-filled circle. And the learnable wrapper, which keeps a
// slider still under a popup click.

#include "Rig.h"

#include "support/Recorder.h"
#include "ui/controls/SmallControls.h"
#include "ui/kit/Skin.h"

#include "engines/karvelin/ParamIndex.h"

#include <gtest/gtest.h>

namespace
{

using namespace vorl::karvelin;
using vorl::karvelin::ui::IconKey;
using vorl::karvelin::ui::Learnable;
using vorl::karvelin::ui::LfoScope;
using vorl::karvelin::ui::SkinButton;
using vorl::test::Canvas;
using vorl::test::Mark;
using vorl::test::mouseAt;

const Palette& palette()
{
    return getPalette(static_cast<Skin>(currentSkin()));
}

juce::Colour withAlpha(juce::Colour c, int a)
{
    return c.withAlpha(static_cast<juce::uint8>(a));
}

// The skin a test switched to goes back to the program's first one.
struct SkinGuard
{
    int before = currentSkin();
    ~SkinGuard() { currentSkin() = before; }
};

class SmallControls : public ::testing::Test
{
protected:
    vorl::test::Rig rig;
    SkinGuard skin;
};

// ---------------------------------------------------------------- the LFO scope

TEST_F(SmallControls, ANewScopeIsFlatOnItsCentreLineWithTheDotAtTheRight)
{
    LfoScope scope(rig.processor, 2);
    scope.setSize(120, 40); // inner 110 x 32, centre line at y 20
    rig.set(vorl::karvelin::param::lfo(2, vorl::karvelin::param::lfoOn), 0.0f);

    Canvas canvas(120, 40);
    scope.paint(canvas.g);

    const auto lines = canvas.recorder.find(Mark::rect, palette().line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].bounds, juce::Rectangle<float>(5, 20, 110, 1));

    const auto off = canvas.recorder.find(Mark::path, withAlpha(palette().dim, 0x73));
    ASSERT_EQ(off.size(), 2u); // the trace, then the dot
    EXPECT_NEAR(off[0].bounds.getX(), 5.0f, 0.01f);
    EXPECT_NEAR(off[0].bounds.getRight(), 115.0f, 0.01f);
    EXPECT_NEAR(off[0].bounds.getCentreY(), 20.0f, 0.01f);
    EXPECT_LE(off[0].bounds.getHeight(), 1.3f);
    EXPECT_NEAR(off[1].bounds.getCentreX(), 115.0f, 0.01f);
    EXPECT_NEAR(off[1].bounds.getCentreY(), 20.0f, 0.01f);
    EXPECT_NEAR(off[1].bounds.getWidth(), 4.0f, 0.01f);
}

// The newest value sits at the right, +1 at the top; the trace is lit while
// its LFO is on; the ring wraps after 60 pushes.
TEST_F(SmallControls, ScopeShowsTheNewestValueAtTheRightAndLightsWhileItsLfoIsOn)
{
    LfoScope scope(rig.processor, 1);
    scope.setSize(120, 40);
    rig.set(vorl::karvelin::param::lfo(1, vorl::karvelin::param::lfoOn), 1.0f);
    rig.processor.lfoShown[0] = -1.0f; // another LFO's output is not read
    rig.processor.lfoShown[1] = -1.0f;
    scope.push();
    rig.processor.lfoShown[1] = 1.0f;
    scope.push();
    EXPECT_EQ(scope.head, 2);

    Canvas canvas(120, 40);
    scope.paint(canvas.g);
    const auto lit = canvas.recorder.find(Mark::path, withAlpha(palette().accent, 0xe6));
    ASSERT_EQ(lit.size(), 2u);
    EXPECT_NEAR(lit[0].bounds.getY(), 4.0f, 1.0f);       // +1 at the top of the inner area
    EXPECT_NEAR(lit[0].bounds.getBottom(), 36.0f, 1.0f); // -1 at its bottom
    EXPECT_NEAR(lit[1].bounds.getCentreX(), 115.0f, 0.01f);
    EXPECT_NEAR(lit[1].bounds.getCentreY(), 4.0f, 0.01f);

    for (int i = 0; i < LfoScope::kLength - 1; ++i)
        scope.push();
    EXPECT_EQ(scope.head, 1);
}

TEST_F(SmallControls, ANarrowScopeHasNoCentreLineAndAllItsPointsAtFive)
{
    LfoScope scope(rig.processor, 0);
    scope.setSize(10, 40);
    rig.set(vorl::karvelin::param::lfo(0, vorl::karvelin::param::lfoOn), 0.0f);
    rig.processor.lfoShown[0] = 0.5f;
    scope.push();

    Canvas canvas(10, 40);
    scope.paint(canvas.g);
    EXPECT_TRUE(canvas.recorder.find(Mark::rect, palette().line).empty());
    const auto marks = canvas.recorder.find(Mark::path, withAlpha(palette().dim, 0x73));
    ASSERT_FALSE(marks.empty());
    const auto& dot = marks.back();
    EXPECT_NEAR(dot.bounds.getCentreX(), 5.0f, 0.01f);
    EXPECT_NEAR(dot.bounds.getCentreY(), 20.0f - 0.5f * 32.0f * 0.5f, 0.01f);
    for (const auto& m : marks)
        EXPECT_LE(m.bounds.getRight(), 7.01f);
}

// ---------------------------------------------------------------- learnable

TEST_F(SmallControls, APopupClickLeavesALearnableSliderStillAndALeftDragMovesIt)
{
    struct Starts final : juce::Slider::Listener
    {
        int drags = 0;
        void sliderValueChanged(juce::Slider*) override {}
        void sliderDragStarted(juce::Slider*) override { ++drags; }
    } starts;

    Learnable<juce::Slider> slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setRange(0.0, 1.0);
    slider.setValue(0.5, juce::dontSendNotification);
    slider.setBounds(0, 0, 200, 24);
    slider.addListener(&starts);

    for (const auto mods : {vorl::test::kRightClick, vorl::test::kCtrlClick})
    {
        slider.mouseDown(mouseAt(slider, {20, 12}, mods));
        slider.mouseDrag(mouseAt(slider, {180, 12}, mods));
        slider.mouseUp(mouseAt(slider, {180, 12}, mods));
        EXPECT_DOUBLE_EQ(slider.getValue(), 0.5);
        EXPECT_EQ(starts.drags, 0);
    }

    slider.mouseDown(mouseAt(slider, {100, 12}));
    slider.mouseDrag(mouseAt(slider, {180, 12}));
    slider.mouseUp(mouseAt(slider, {180, 12}));
    EXPECT_EQ(starts.drags, 1);
    EXPECT_GT(slider.getValue(), 0.6);
    slider.removeListener(&starts);
}

// The same for the keys: a popup click presses nothing (a key that fires on
// the press shows it without a real pointer over it).
TEST_F(SmallControls, APopupClickDoesNotPressALearnableKey)
{
    Learnable<IconKey> key("MIDI", 5);
    key.setBounds(0, 0, 30, 24);
    key.setTriggeredOnMouseDown(true);
    key.setVisible(true);
    int clicks = 0;
    key.onClick = [&] { ++clicks; };

    for (const auto mods : {vorl::test::kRightClick, vorl::test::kCtrlClick})
    {
        key.mouseDown(mouseAt(key, {15, 12}, mods));
        key.mouseUp(mouseAt(key, {15, 12}, mods));
    }
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(key.getTooltip(), "MIDI");

    key.mouseDown(mouseAt(key, {15, 12}));
    key.mouseUp(mouseAt(key, {15, 12}));
    EXPECT_EQ(clicks, 1);

    Learnable<juce::TextButton> button("HOLD");
    EXPECT_EQ(button.getButtonText(), "HOLD");
}

// ---------------------------------------------------------------- icon keys

struct KeyPaint
{
    std::vector<Mark> marks;
    juce::Image image;
};

KeyPaint paintKey(IconKey& key, bool highlighted, bool down)
{
    Canvas canvas(key.getWidth(), key.getHeight());
    key.paintButton(canvas.g, highlighted, down);
    return {canvas.recorder.marks, canvas.image};
}

// A key whose background shows paints it first; the icon's marks follow.
TEST_F(SmallControls, IconKeyColoursFollowDisabledOnAndHighlighted)
{
    juce::Component parent;
    IconKey key("RANDOM", 0);
    parent.addAndMakeVisible(key);
    key.setBounds(0, 0, 40, 24);
    const auto& p = palette();

    struct Case
    {
        const char* what;
        bool parentEnabled, enabled, on, highlighted, down;
        juce::Colour icon;
        bool background;
    };
    const Case cases[] = {
        {"plain", true, true, false, false, false, p.dim, false},
        {"highlighted", true, true, false, true, false, p.text, false},
        {"down", true, true, false, true, true, p.text, true},
        {"on", true, true, true, true, false, p.accent, true},
        {"disabled and on", true, false, true, true, false, withAlpha(p.dim, 0x59), true},
        {"inside a disabled parent", false, true, false, true, true, withAlpha(p.dim, 0x59), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        parent.setEnabled(c.parentEnabled);
        key.setEnabled(c.enabled);
        key.setToggleState(c.on, juce::dontSendNotification);
        const auto marks = paintKey(key, c.highlighted, c.down).marks;

        ASSERT_FALSE(marks.empty());
        const auto background = withAlpha(p.accent, 0x33);
        const bool first = marks.front().colour == background;
        EXPECT_EQ(first, c.background);
        EXPECT_EQ(marks.size(), 6u + (c.background ? 1u : 0u)); // the die's outline and five dots
        for (std::size_t i = c.background ? 1 : 0; i < marks.size(); ++i)
            EXPECT_EQ(marks[i].colour, c.icon);
    }
}

TEST_F(SmallControls, EveryIconStaysInsideItsBoxAndTypesPastSevenDrawNone)
{
    for (int type = 0; type < 10; ++type)
    {
        SCOPED_TRACE(type);
        IconKey key("KEY", type);
        key.setBounds(0, 0, 40, 30); // the box's corner at (13, 8)
        key.setToggleState(true, juce::dontSendNotification);
        const auto marks = paintKey(key, false, false).marks;
        ASSERT_FALSE(marks.empty());
        EXPECT_EQ(marks.front().bounds, juce::Rectangle<float>(1, 1, 38, 28)); // the background
        if (type >= IconKey::kIcons)
        {
            EXPECT_EQ(marks.size(), 1u);
            continue;
        }
        EXPECT_GT(marks.size(), 1u);
        const juce::Rectangle<float> box(13 - 2, 8 - 2, 14 + 4, 14 + 4); // with strokes and arrow heads
        for (std::size_t i = 1; i < marks.size(); ++i)
            EXPECT_TRUE(box.contains(marks[i].bounds)) << marks[i].bounds.toString();
    }

    IconKey off("KEY", 9);
    off.setBounds(0, 0, 40, 30);
    EXPECT_TRUE(paintKey(off, true, false).marks.empty());
}

// A pill under the other skins, corner 3 under NOCHE: the pixel near a
// corner is inside only the latter.
TEST_F(SmallControls, ALitIconKeyIsAPillExceptUnderNoche)
{
    IconKey key("PAD", 7);
    key.setBounds(0, 0, 40, 24);
    key.setToggleState(true, juce::dontSendNotification);
    for (const int s : {VORL, NOCHE, ACERO, ROJO})
    {
        currentSkin() = s;
        const auto shot = paintKey(key, false, false);
        const int alpha = shot.marks.front().colour.getAlpha();
        EXPECT_EQ(alpha, s == NOCHE ? 0x24 : 0x33) << s;
        EXPECT_EQ(shot.image.getPixelAt(2, 2).getAlpha() > 0, s == NOCHE) << s;
        EXPECT_GT(shot.image.getPixelAt(20, 2).getAlpha(), 0) << s;
    }
}

TEST_F(SmallControls, SkinButtonIsACircleWithItsRightHalfFilled)
{
    SkinButton button;
    button.setBounds(0, 0, 30, 30); // the circle from (8, 8), 14 across
    for (const bool highlighted : {false, true})
    {
        Canvas canvas(30, 30);
        button.paintButton(canvas.g, highlighted, false);
        const auto colour = highlighted ? palette().text : palette().dim;
        ASSERT_EQ(canvas.recorder.find(Mark::path, colour).size(), 2u);
        EXPECT_GT(canvas.image.getPixelAt(19, 15).getAlpha(), 200); // right half
        EXPECT_EQ(canvas.image.getPixelAt(12, 15).getAlpha(), 0);   // left half, inside the ring
        EXPECT_GT(canvas.image.getPixelAt(8, 15).getAlpha(), 0);    // the ring
    }
}

} // namespace
