// THE KARVELIN's view without a display: where its zones lie, what the melt
// and the lane gestures write and how they name their undo steps, the act
// menu's choices, the wheel, the hints and readouts, and what the paint
// draws from the snapshot and the parameters.

#include "KarvelinViewScene.h"
#include "controls/Rig.h"

#include "engines/karvelin/KnobMaps.h"
#include "support/Recorder.h"
#include "ui/kit/Skin.h"
#include "ui/views/KarvelinView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

using namespace vorl::karvelin;
using View = vorl::karvelin::ui::KarvelinView;
using vorl::test::Canvas;
using vorl::test::Mark;
using vorl::test::mouseAt;

// At 1152 x 400: the melt (2, 2, 1148, 140); lanes from 150 in bands of 62.5
// (the last 3 px a gap), value areas 50.5 high; steps 34.625 wide from x = 32.
constexpr float kW = 1152, kH = 400;
constexpr float kT = 150, kB = 62.5f, kV = 50.5f, kS = 34.625f;

// Lanes and steps count from 0 here, while the view's texts count from 1: laneTop(1) = 212.5 is
// the top of LANE 2.
float laneTop(int k)
{
    return kT + kB * static_cast<float>(k);
}
// The bottom of the value area, where a value of 0 is drawn; the act row starts here. For lane 0
// it is 200.5.
float laneFloor(int k)
{
    return laneTop(k) + kV;
}
// The middle of a step, well away from its borders, so rounding cannot move a press to a
// neighbour: step 0 gives 49.3.
float stepCentre(int s)
{
    return 32 + kS * (static_cast<float>(s) + 0.5f);
}
// The height in lane k's value area that draws value v.
float heightOf(int k, float v)
{
    // The floor is 0 and the top of the area is 1: heightOf(0, 0.75) = 200.5 - 37.875 = 162.625.
    return laneFloor(k) - v * kV;
}
// Parameter index of a step's value. The four lanes of 32 follow one another from 33 to 160, and
// the acts begin right after them.
int value(int k, int s)
{
    return 33 + 32 * k + s;
}
// Parameter index of a step's act, from 161 to 288.
int act(int k, int s)
{
    return 161 + 32 * k + s;
}

// A drag event: the pointer at `now`, pressed at `down`.
juce::MouseEvent dragAt(juce::Component& c, juce::Point<float> down, juce::Point<float> now,
                        juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto t = juce::Time::getCurrentTime();
    // The last argument tells the view whether the mouse has moved since the press; it is false
    // when both points are the same.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), now, mods, 0, 0, 0, 0, 0, &c,
                            &c, t, down, t, 1, down != now);
}

// Both sets include the left button, because a modifier key alone would describe a pointer with
// nothing pressed.
const juce::ModifierKeys kShift{juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier};
const juce::ModifierKeys kAlt{juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier};

juce::MouseWheelDetails wheel(float dy, float dx = 0)
{
    // The braces zero the remaining fields, so a test wheel is neither reversed nor inertial.
    juce::MouseWheelDetails w{};
    w.deltaX = dx;
    w.deltaY = dy;
    return w;
}

class KarvelinViewTest : public ::testing::Test
{
protected:
    KarvelinViewTest()
    {
        // The zones follow from the size, so it is set before any event. The history is cleared
        // last, so each test starts with no steps of the setup's making.
        view.setSize(static_cast<int>(kW), static_cast<int>(kH));
        rig.freshHistory();
    }

    // Press, drag through `path` and release, as one gesture.
    void stroke(std::initializer_list<juce::Point<float>> path, juce::ModifierKeys mods = {})
    {
        // Empty modifiers stand for a plain left-button stroke.
        const auto m = mods.getRawFlags() == 0 ? juce::ModifierKeys::leftButtonModifier : mods;
        const auto down = *path.begin();
        view.mouseDown(dragAt(view, down, down, m));
        // The path includes its first point, so the view also gets one drag event at the press
        // point before it moves.
        for (const auto& p : path)
            view.mouseDrag(dragAt(view, down, p, m));
        view.mouseUp(dragAt(view, down, *(path.end() - 1), m));
    }

    // Run after a gesture is over: each parameter must have as many ends as begins, and neither
    // the view nor its melt may still hold a touched parameter.
    void expectBalanced()
    {
        EXPECT_EQ(rig.begins, rig.ends);
        EXPECT_TRUE(view.touched.isEmpty());
        EXPECT_TRUE(view.touch.touched.isEmpty());
    }

    // Declared before the view, which refers to the rig's processor and must be destroyed first.
    vorl::test::Rig rig;
    View view{rig.processor};
};

TEST_F(KarvelinViewTest, ZoneAtFindsTheMeltTheLanesAndTheirParts)
{
    // Moves lane 4's length mark to the right edge of the grid, 32 + 32 x 34.625 = 1140, for the
    // cases at x = 1145 and beyond.
    rig.set(7 + 7 * 3, 32); // lane 4 runs the whole grid
    struct Case
    {
        float x, y;
        View::Zone zone;
        int lane, step;
    };
    // The points come in pairs just inside and just outside a border. A length mark reaches 6 px
    // to both sides: at 586 it takes 580.1 but not 579.9. It also wins over the act row, as y =
    // 390 in lane 4 shows. Right of the grid the step is held at 31, where (1145 - 32) / 34.625
    // would give 32.
    const Case cases[] = {
        {100, 50, View::melt, -1, -1},
        {2, 2, View::melt, -1, -1},
        {1149.9f, 141.9f, View::melt, -1, -1},
        {1150, 100, View::none, -1, -1},
        {1, 1, View::none, -1, -1},
        {100, 146, View::none, -1, -1}, // between the melt and the lanes
        {-1, 160, View::none, -1, -1},
        {10, 160, View::header, 0, -1},
        {29.9f, 200, View::header, 0, -1},
        {30, 160, View::values, 0, 0}, // the strip left of the grid is step 0's
        {31.9f, 205, View::values, 0, 0},
        {100, 160, View::values, 0, 1},
        {100, 200.4f, View::values, 0, 1},
        {100, 200.5f, View::actRow, 0, 1},
        {100, 209.4f, View::actRow, 0, 1},
        {100, 209.6f, View::none, -1, -1}, // the gap under a band
        {100, 213, View::values, 1, 1},
        {580.1f, 160, View::length, 0, -1}, // the mark of length 16 lies at 586
        {591.9f, 205, View::length, 0, -1},
        {579.9f, 160, View::values, 0, 15},
        {592.1f, 160, View::values, 0, 16},
        {1145, 160, View::values, 0, 31}, // right of the grid at length 16
        {1145, 205, View::values, 0, 31},
        {1145, 340, View::length, 3, -1}, // and at length 32
        {1151.9f, 390, View::length, 3, -1},
        {1152, 160, View::none, -1, -1},
        {500, 399.9f, View::none, -1, -1},
    };
    for (const auto& c : cases)
    {
        // Start from values no case expects, so a zone that left them unwritten would fail.
        int lane = 7, step = 7;
        EXPECT_EQ(view.zoneAt({c.x, c.y}, lane, step), c.zone) << c.x << ", " << c.y;
        EXPECT_EQ(lane, c.lane) << c.x << ", " << c.y;
        EXPECT_EQ(step, c.step) << c.x << ", " << c.y;
    }
}

// A fast mouse reports only a few positions, so the view must fill in the steps between two events
// itself. Here one event is at step 3 and the next at step 9.
TEST_F(KarvelinViewTest, AFastStrokeFillsTheStepsItSkippedAndNothingBeside)
{
    for (int s = 0; s < 32; ++s)
        rig.set(value(0, s), 0.1f);
    const float y = heightOf(0, 0.75f);
    stroke({{stepCentre(3), y}, {stepCentre(9), y}});

    // Both ends are at 0.75, so the filled steps must be 0.75 too, and the 25 others keep 0.1.
    for (int s = 0; s < 32; ++s)
        EXPECT_NEAR(rig.raw(value(0, s)), s >= 3 && s <= 9 ? 0.75f : 0.1f, 1e-4f) << s;
    // Step 3's press wrote only step 3: the first write fills nothing.
    EXPECT_EQ(rig.begins.size(), 7u);
    expectBalanced();

    // Neighbouring steps fill nothing between them.
    stroke({{stepCentre(12), heightOf(0, 0.5f)}, {stepCentre(13), heightOf(0, 0.3f)}});
    // Step 14 is checked as well, to show that the stroke does not run on past its last point.
    EXPECT_NEAR(rig.raw(value(0, 12)), 0.5f, 1e-4f);
    EXPECT_NEAR(rig.raw(value(0, 13)), 0.3f, 1e-4f);
    EXPECT_NEAR(rig.raw(value(0, 14)), 0.1f, 1e-4f);
    expectBalanced();
}

TEST_F(KarvelinViewTest, AStrokeIntoAnotherLaneKeepsWritingThePressedLane)
{
    for (int s = 0; s < 32; ++s)
    {
        // 0.5 is neither end of the range, so a clamp to 0 or to 1 is visible in lane 1 and a
        // stray write is visible in lane 2.
        rig.set(value(0, s), 0.5f);
        rig.set(value(1, s), 0.5f);
    }
    // From lane 1 down into lane 2's band (below lane 1's area: 0), then up
    // into the melt (above it: 1).
    stroke({{stepCentre(4), heightOf(0, 0.5f)}, {stepCentre(5), laneTop(1) + 20}, {stepCentre(6), 80}});
    EXPECT_NEAR(rig.raw(value(0, 4)), 0.5f, 1e-4f);
    EXPECT_NEAR(rig.raw(value(0, 5)), 0.0f, 1e-4f);
    EXPECT_NEAR(rig.raw(value(0, 6)), 1.0f, 1e-4f);
    for (int s = 0; s < 32; ++s)
        EXPECT_NEAR(rig.raw(value(1, s)), 0.5f, 1e-4f) << s;
    EXPECT_EQ(view.touch.active, nullptr); // the melt never took it
    expectBalanced();
}

TEST_F(KarvelinViewTest, AltClickSetsZeroAndShiftNudgesFromThePressPoint)
{
    rig.set(value(2, 5), 0.8f);
    const juce::Point<float> at{stepCentre(5), heightOf(2, 0.3f)};
    // The press alone writes the 0 and ends its gesture at once, so dragging is already false
    // before the button is released.
    view.mouseDown(dragAt(view, at, at, kAlt));
    EXPECT_FLOAT_EQ(rig.raw(value(2, 5)), 0.0f);
    EXPECT_FALSE(view.dragging);
    view.mouseDrag(dragAt(view, at, at + juce::Point<float>(0, -30), kAlt)); // no drag follows
    EXPECT_FLOAT_EQ(rig.raw(value(2, 5)), 0.0f);
    view.mouseUp(dragAt(view, at, at, kAlt));
    // One gesture in all: the drag and the release after it opened no second one.
    EXPECT_EQ(rig.begins[value(2, 5)], 1);
    expectBalanced();

    // Shift: -0.0002 per pixel below the press, again on every event, and no gap filling.
    rig.set(value(2, 7), 0.5f);
    // The press is at the height of 0.9 while the step holds 0.5. A plain press would jump to 0.9;
    // with Shift the press itself changes nothing.
    const juce::Point<float> from{stepCentre(7), heightOf(2, 0.9f)};
    view.mouseDown(dragAt(view, from, from, kShift));
    EXPECT_NEAR(rig.raw(value(2, 7)), 0.5f, 1e-6f);
    // 10 px down is -0.002. The same position sent again takes off another 0.002, so the offset
    // acts as a speed and not as a position; 25 px up then adds 0.005 and gives 0.501.
    view.mouseDrag(dragAt(view, from, from + juce::Point<float>(0, 10), kShift));
    EXPECT_NEAR(rig.raw(value(2, 7)), 0.498f, 1e-5f);
    view.mouseDrag(dragAt(view, from, from + juce::Point<float>(0, 10), kShift));
    EXPECT_NEAR(rig.raw(value(2, 7)), 0.496f, 1e-5f);
    view.mouseDrag(dragAt(view, from, from + juce::Point<float>(0, -25), kShift));
    EXPECT_NEAR(rig.raw(value(2, 7)), 0.501f, 1e-5f);
    rig.set(value(2, 10), 0.5f);
    // The nudge now acts on the step under the pointer: step 10 goes from 0.5 to 0.505 with the
    // same 25 px.
    view.mouseDrag(dragAt(view, from, {stepCentre(10), from.y - 25}, kShift)); // three steps over
    EXPECT_NEAR(rig.raw(value(2, 10)), 0.505f, 1e-5f);
    EXPECT_EQ(rig.begins.count(value(2, 8)) + rig.begins.count(value(2, 9)), 0u);
    view.mouseUp(dragAt(view, from, from, kShift));
    expectBalanced();
    EXPECT_EQ(view.shownLane, 2); // a press in a lane's values picks it
}

TEST_F(KarvelinViewTest, TheLengthDragTakesTheNearestBoundaryWithinOneTo32)
{
    // Lane 2 has length 16, so its mark is at 32 + 16 x 34.625 = 586.
    const juce::Point<float> mark{32 + 16 * kS, laneTop(1) + 10};
    view.mouseDown(dragAt(view, mark, mark));
    EXPECT_TRUE(view.dragging);
    const struct
    {
        float x;
        float length;
    } cases[] = {{32 + 10.4f * kS, 10}, {32 + 10.6f * kS, 11}, {-500, 1}, {5000, 32}, {32 + 0.2f * kS, 1}};
    // The boundary is rounded and then held in range: 10.4 gives 10 and 10.6 gives 11, while 0.2
    // rounds to 0 and is raised to 1.
    for (const auto& c : cases)
    {
        // y = 500 is below the whole view: once the drag has begun only x counts, and the lane
        // stays the pressed one.
        view.mouseDrag(dragAt(view, mark, {c.x, 500}));
        EXPECT_FLOAT_EQ(rig.raw(7 + 7 * 1), c.length) << c.x;
    }
    EXPECT_EQ(view.text, "LANE 2  LENGTH 1");
    // The mark now stands at about 66.6, so a release at x = 100 is over lane 2's values, and that
    // zone's hint is expected next.
    view.mouseUp(dragAt(view, mark, {100, laneTop(1) + 10}));
    // Five drag events make one gesture, and so one change for the host to record.
    EXPECT_EQ(rig.begins[7 + 7 * 1], 1);
    expectBalanced();
    EXPECT_EQ(view.text, view.hint(View::values, 1)); // the readout gives way to the hint
}

TEST_F(KarvelinViewTest, TheValueReadoutShowsSemitonesForPitchesElsePercent)
{
    // A pitch destination shows value x amount x 24 semitones: 0.25 x -1 x 24 = -6. The others
    // show the value alone as a percentage, so 0.256 reads 26% although the amount is 0.5.
    const struct
    {
        float dest, amount, value;
        const char* text;
    } cases[] = {
        {2, 0.5f, 0.5f, "LANE 1  STEP 1  6 st"},    // OSC 1 PITCH: 0.5 x 0.5 x 24
        {1, -1.0f, 0.25f, "LANE 1  STEP 1  -6 st"}, // PITCH
        {18, 0.5f, 0.256f, "LANE 1  STEP 1  26%"},  // CUTOFF
        {0, 0.5f, 1.0f, "LANE 1  STEP 1  100%"},    // OFF
    };
    for (const auto& c : cases)
    {
        rig.set(5, c.dest);
        rig.set(6, c.amount);
        // x = 31 is in the strip left of the grid, which belongs to the first step.
        const juce::Point<float> at{31, heightOf(0, c.value)};
        view.mouseDown(dragAt(view, at, at));
        EXPECT_EQ(view.text, c.text);
        view.mouseUp(dragAt(view, at, at));
    }
    expectBalanced();
}

TEST_F(KarvelinViewTest, EveryStepTieIsOneBareLabelledStepOverTheLanesActs)
{
    // Two acts are set beforehand, so that the undo below has different old values to bring back.
    rig.set(act(1, 3), 1);
    rig.set(act(1, 30), 6);
    rig.freshHistory();

    // Results from 100 to 107 mean act 0 to 7 for the whole lane, so 107 is TIE. The step argument
    // then does not limit what is written.
    view.chooseAct(1, 4, 107);
    for (int s = 0; s < 32; ++s)
        EXPECT_FLOAT_EQ(rig.raw(act(1, s)), 7.0f) << s;
    for (int s = 0; s < 32; ++s)
        EXPECT_FLOAT_EQ(rig.raw(act(0, s)), 0.0f) << s;
    EXPECT_EQ(rig.steps(), juce::StringArray("VETA 2  EVERY STEP TIE"));
    EXPECT_EQ(rig.processor.undoManager.getUndoDescription(), "VETA 2  EVERY STEP TIE"); // no time suffix
    EXPECT_EQ(rig.begins.size(), 32u);
    expectBalanced();

    // All 32 writes share one transaction, so a single undo restores them, both the two acts set
    // earlier and the steps that were 0.
    rig.processor.undoManager.undo();
    EXPECT_FLOAT_EQ(rig.raw(act(1, 3)), 1.0f);
    EXPECT_FLOAT_EQ(rig.raw(act(1, 30)), 6.0f);
    EXPECT_FLOAT_EQ(rig.raw(act(1, 0)), 0.0f);

    // Results from 1 to 8 mean act 0 to 7 for one step: 3 is act 2, SLIDE. The new step replaces
    // the one just undone, so the history again holds one entry.
    view.chooseAct(0, 4, 3);
    EXPECT_FLOAT_EQ(rig.raw(act(0, 4)), 2.0f);
    EXPECT_EQ(rig.steps().joinIntoString("|"), "VETA 1  STEP 5  SLIDE");

    // Nothing the menu offers: nothing happens.
    for (int result : {0, -1, 9, 99, 108, 1000})
        view.chooseAct(0, 5, result);
    EXPECT_FLOAT_EQ(rig.raw(act(0, 5)), 0.0f);
    EXPECT_EQ(rig.steps().size(), 1);
    expectBalanced();
}

TEST_F(KarvelinViewTest, TheActMenuTicksTheStepsActAndOffersEveryStep)
{
    rig.set(act(2, 6), 4);
    // The menu is built and read as data without being opened, so no display is needed.
    const auto menu = view.actMenu(2, 6);
    juce::PopupMenu::MenuItemIterator it(menu);
    juce::StringArray texts;
    juce::String ticked, sub;
    while (it.next())
    {
        const auto& item = it.getItem();
        texts.add(item.text);
        if (item.isTicked)
            ticked = item.text;
        // The iterator stays on one level, so the submenu gets an iterator of its own. Its ids are
        // kept with the texts, since chooseAct depends on them.
        if (item.subMenu != nullptr)
        {
            juce::PopupMenu::MenuItemIterator inner(*item.subMenu);
            while (inner.next())
                sub << inner.getItem().itemID << "=" << inner.getItem().text << " ";
        }
    }
    // Entry 0 is the header and entry 1 the ON act, so REST is entry 2.
    EXPECT_EQ(texts[0], "LANE 3  STEP 7");
    EXPECT_EQ(texts[2], "REST   the lane holds where it was; with TRIG, no strike");
    EXPECT_EQ(ticked, "x3   three strikes");
    EXPECT_EQ(texts[texts.size() - 1], "EVERY STEP OF LANE 3");
    EXPECT_EQ(sub, "100=ON 101=REST 102=SLIDE 103=x2 104=x3 105=x4 106=MAYBE 107=TIE ");
}

TEST_F(KarvelinViewTest, AWheelOverTheLanesBeginsAnUnnamedStepAndMovesOnlyValues)
{
    const auto e = [&](juce::Point<float> p, juce::ModifierKeys m = {}) { return mouseAt(view, p, m); };
    // One point on an act row and one on a lane header: neither has anything for the wheel to
    // change.
    for (const juce::Point<float> at : {juce::Point<float>{100, 205}, juce::Point<float>{10, 160}})
    {
        rig.freshHistory();
        // Opens a named transaction with a change in it, so there is a step that later changes
        // could wrongly join.
        rig.processor.undoManager.beginNewTransaction("BEFORE");
        rig.set(300, 0.3f);
        std::vector<float> before;
        for (int i = 0; i < vorl::karvelin::kNumParams; ++i)
            before.push_back(rig.raw(i));

        view.mouseWheelMove(e(at), wheel(0.5f));
        // Compared exactly and over all parameters: the wheel must not even write a rounded copy
        // of a value.
        for (int i = 0; i < vorl::karvelin::kNumParams; ++i)
            ASSERT_EQ(rig.raw(i), before[static_cast<std::size_t>(i)]) << i;

        // A later change lands in the transaction the wheel began, not in BEFORE.
        rig.set(300, 0.6f);
        EXPECT_EQ(rig.steps(), juce::StringArray("BEFORE", "")) << at.x;
    }

    rig.set(value(0, 2), 0.5f);
    // A full wheel unit is 0.25, so 0.5 adds 0.125; with Shift it is 0.05. The last one, -9 units,
    // would go far below 0 and is held there.
    view.mouseWheelMove(e({stepCentre(2), 170}), wheel(0.5f));
    EXPECT_NEAR(rig.raw(value(0, 2)), 0.625f, 1e-5f);
    view.mouseWheelMove(e({stepCentre(2), 170}), wheel(0, -1.0f)); // sideways when there is no deltaY
    EXPECT_NEAR(rig.raw(value(0, 2)), 0.375f, 1e-5f);
    view.mouseWheelMove(e({stepCentre(2), 170}, kShift), wheel(1.0f));
    EXPECT_NEAR(rig.raw(value(0, 2)), 0.425f, 1e-5f);
    view.mouseWheelMove(e({stepCentre(2), 170}), wheel(-9.0f));
    EXPECT_FLOAT_EQ(rig.raw(value(0, 2)), 0.0f);
    // Each of the four wheel events is a complete gesture with its own begin and end.
    EXPECT_EQ(rig.begins[value(0, 2)], 4);
    expectBalanced();
}

TEST_F(KarvelinViewTest, TheMeltDragsCutoffSidewaysAndResonanceUpward)
{
    rig.set(314, 1000.0f);
    rig.set(315, 0.2f);
    rig.freshHistory();
    // Cutoff is compared as knob travel, because the drag is linear in that and not in the
    // parameter's own unit.
    const float knob = toKnob(vorl::karvelin::param::cutoff, rig.raw(vorl::karvelin::param::cutoff));

    // A quarter of the melt's width sideways: a quarter of the knob travel.
    const juce::Point<float> at{500, 70};
    // The stroke leans sideways from its first move, so the 20 px down are ignored and resonance
    // stays exactly 0.2. The 3 px used to find the direction still count: losing them would be 3 /
    // 1148 = 0.0026, more than the tolerance.
    stroke({at, at + juce::Point<float>(3, 1), at + juce::Point<float>(1148 * 0.25f, 20)});
    EXPECT_NEAR(toKnob(vorl::karvelin::param::cutoff, rig.raw(vorl::karvelin::param::cutoff)), knob + 0.25f,
                1e-3f);
    EXPECT_FLOAT_EQ(rig.raw(315), 0.2f);
    EXPECT_EQ(rig.steps(), juce::StringArray("CUTOFF  (THE MELT)"));

    // Half the melt's height upward: half the resonance range, linearly.
    stroke({at, at + juce::Point<float>(10, -70)});
    EXPECT_NEAR(rig.raw(315), 0.7f, 1e-4f);
    EXPECT_NEAR(toKnob(vorl::karvelin::param::cutoff, rig.raw(vorl::karvelin::param::cutoff)), knob + 0.25f,
                1e-3f);
    EXPECT_EQ(rig.steps()[1], "RESONANCE  (THE MELT)");
    EXPECT_EQ(rig.begins[vorl::karvelin::param::cutoff], 1);
    EXPECT_EQ(rig.begins[vorl::karvelin::param::resonance], 1);
    expectBalanced();
    EXPECT_TRUE(view.touch.live.isEmpty());

    // A wheel step over the melt is a resonance gesture of its own.
    view.mouseWheelMove(mouseAt(view, at), wheel(0.1f));
    EXPECT_NEAR(rig.raw(315), 0.7f + 6.0f / 140.0f, 1e-4f);
    EXPECT_EQ(rig.steps()[2], "RESONANCE  (THE MELT)");
    expectBalanced();
}

TEST_F(KarvelinViewTest, APopupClickOnTheMeltAsksForTheResonancesMidiMenu)
{
    std::vector<std::pair<int, juce::Component*>> asked;
    view.mouseDown(mouseAt(view, {500, 70}, vorl::test::kRightClick)); // unset: nothing
    view.onMeltMidi = [&](int target, juce::Component* c) { asked.emplace_back(target, c); };

    // Both corners and the middle: the melt ends at x = 1150 and y = 142, so the last point is
    // just inside.
    for (const juce::Point<float> at :
         {juce::Point<float>{2, 2}, juce::Point<float>{576, 72}, juce::Point<float>{1149, 141}})
    {
        view.mouseDown(mouseAt(view, at, vorl::test::kRightClick));
        view.mouseUp(mouseAt(view, at, vorl::test::kRightClick));
    }
    view.mouseDown(mouseAt(view, {300, 40}, vorl::test::kCtrlClick));
    view.mouseUp(mouseAt(view, {300, 40}, vorl::test::kCtrlClick));
    // Three right-clicks and one Ctrl-click. The click made before the callback was set is not
    // delivered later.
    ASSERT_EQ(asked.size(), 4u);
    for (const auto& a : asked)
    {
        EXPECT_EQ(a.first, vorl::karvelin::param::resonance);
        EXPECT_EQ(a.second, &view);
    }

    // On the lanes a popup click does nothing in this view.
    view.mouseDown(mouseAt(view, {stepCentre(3), 170}, vorl::test::kRightClick));
    view.mouseDown(mouseAt(view, {100, 205}, vorl::test::kRightClick));
    EXPECT_EQ(asked.size(), 4u);
    EXPECT_FALSE(view.dragging);
    // None of these clicks, on the melt or on the lanes, may begin a parameter gesture.
    EXPECT_TRUE(rig.begins.empty());
}

TEST_F(KarvelinViewTest, ADoubleClickOnTheMeltTogglesHoldAndNowhereElse)
{
    EXPECT_FLOAT_EQ(rig.raw(352), 0.0f);
    view.mouseDoubleClick(mouseAt(view, {400, 60}));
    EXPECT_FLOAT_EQ(rig.raw(352), 1.0f);
    EXPECT_EQ(rig.steps(), juce::StringArray("HOLD  ON"));
    view.mouseDoubleClick(mouseAt(view, {stepCentre(3), 170}));
    EXPECT_FLOAT_EQ(rig.raw(352), 1.0f);
    // (10, 10) is still inside the melt, so hold toggles back. The double-click on a lane's values
    // before it changed nothing.
    view.mouseDoubleClick(mouseAt(view, {10, 10}));
    EXPECT_FLOAT_EQ(rig.raw(352), 0.0f);

    // The clicks of a double-click are an empty melt gesture.
    stroke({{400, 60}, {401, 60}});
    // Asks with count, because looking a parameter up with [] would insert an entry and upset the
    // comparison of begins and ends that follows.
    EXPECT_TRUE(rig.begins.count(vorl::karvelin::param::cutoff) == 0 &&
                rig.begins.count(vorl::karvelin::param::resonance) == 0);
    expectBalanced();
}

TEST_F(KarvelinViewTest, TheHeaderPicksALaneAndHoverShowsEachZonesHint)
{
    std::vector<int> picked;
    view.onLane = [&](int k) { picked.push_back(k); };
    view.mouseDown(mouseAt(view, {10, laneTop(2) + 5}));
    view.mouseUp(mouseAt(view, {10, laneTop(2) + 5}));
    view.mouseDown(mouseAt(view, {stepCentre(1), heightOf(3, 0.5f)}));
    view.mouseUp(mouseAt(view, {stepCentre(1), heightOf(3, 0.5f)}));
    view.mouseDown(mouseAt(view, {stepCentre(1), heightOf(3, 0.2f)})); // the lane shown already
    view.mouseUp(mouseAt(view, {stepCentre(1), heightOf(3, 0.2f)}));
    // Three presses but two reports: the lane that is shown already is not announced again.
    EXPECT_EQ(picked, (std::vector<int>{2, 3}));
    EXPECT_EQ(view.shownLane, 3);

    // The separator is not plain ASCII, so its bytes are passed explicitly as UTF-8.
    const juce::String dot = juce::String(juce::CharPointer_UTF8("  \xc2\xb7  "));
    // Over the melt the view's own text is empty, since the melt's caption carries the hint there.
    // In the gap at y = 146 there is none at all.
    const struct
    {
        juce::Point<float> at;
        juce::String text;
    } cases[] = {
        {{10, laneTop(1) + 5}, "CLICK: LANE 2 UNDER THE DRAWING"},
        {{200, 170}, "DRAW: THE VALUES" + dot + "SHIFT: FINE" + dot + "ALT-CLICK: 0"},
        {{200, 205}, "CLICK: ON REST SLIDE x2 x3 x4 MAYBE TIE"},
        {{586, 170}, "DRAG: THE LANE'S LENGTH"},
        {{500, 80}, ""},
        {{500, 146}, ""},
    };
    for (const auto& c : cases)
    {
        view.mouseMove(mouseAt(view, c.at));
        EXPECT_EQ(view.text, c.text) << c.at.x << ", " << c.at.y;
    }
    const juce::MouseCursor normal(juce::MouseCursor::NormalCursor);
    // The cursor follows the zone: sideways arrows on a length mark, four-way arrows on the melt,
    // the normal one elsewhere.
    view.mouseMove(mouseAt(view, {586, 170}));
    EXPECT_EQ(view.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::LeftRightResizeCursor));
    view.mouseMove(mouseAt(view, {500, 80}));
    EXPECT_EQ(view.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::UpDownLeftRightResizeCursor));
    view.mouseMove(mouseAt(view, {500, 146})); // out of the melt, into no zone
    EXPECT_EQ(view.getMouseCursor(), normal);
    view.mouseMove(mouseAt(view, {500, 80}));
    EXPECT_EQ(view.zone, View::melt);
    // The same hint is reachable both ways, from the melt's caption and from the view.
    EXPECT_EQ(view.touch.caption(), view.hint(View::melt, -1));
    view.mouseMove(mouseAt(view, {200, 170}));
    // Moving on to a lane must also clear the melt's hover, or its caption would stay.
    EXPECT_EQ(view.touch.hovered, nullptr);
    view.mouseExit(mouseAt(view, {2000, 170}));
    EXPECT_TRUE(view.text.isEmpty());
    EXPECT_EQ(view.zone, View::none);
}

TEST_F(KarvelinViewTest, AViewTooNarrowForAGridWritesNoNonsense)
{
    // 44 px of the width are margins, so even at 40 the step width would be (40 - 44) / 32, below
    // 0. The height of 30 is also less than the 150 above the lanes. Divisions by such sizes are
    // what could give NaN or infinity.
    for (int w : {0, 3, 20, 40})
    {
        view.setSize(w, 30);
        const juce::Point<float> at{static_cast<float>(w) - 1, 22};
        stroke({at, at + juce::Point<float>(-30, 5), at + juce::Point<float>(40, -50)});
        stroke({{1, 1}, {60, 3}});
        view.mouseWheelMove(mouseAt(view, at), wheel(1));
        for (int i = 0; i < vorl::karvelin::kNumParams; ++i)
            ASSERT_TRUE(std::isfinite(rig.raw(i))) << i;
        // Whatever the strokes hit, a lane's length keeps its minimum of 1.
        EXPECT_GE(rig.raw(7), 1.0f);
        // An image needs at least one pixel, also when the view is 0 wide.
        Canvas canvas(std::max(w, 1), 30);
        view.paint(canvas.g);
    }
    expectBalanced();
}

TEST_F(KarvelinViewTest, ASnapshotOfNonsensePaintsWithoutHarm)
{
    vorl::karvelin::View nonsense;
    // NaN, both infinities and finite values so large that arithmetic on them can overflow. They
    // are spread over the fields with different offsets, so lanes and steps get different ones.
    const float bad[] = {std::nanf(""), INFINITY, -INFINITY, 1e30f, -1e30f};
    for (int n = 0; n < kViewScopeSize; ++n)
        nonsense.scope[n] = bad[n % 5];
    for (int k = 0; k < 4; ++k)
    {
        nonsense.laneStep[k] = k % 2 == 0 ? -100000 : 100000;
        nonsense.laneValue[k] = bad[k];
        nonsense.laneFlash[k] = bad[k + 1];
        for (int s = 0; s < 32; ++s)
            nonsense.laneMutation[k][s] = bad[(s + k) % 5];
    }
    nonsense.outPeak = std::nanf("");
    nonsense.glow = INFINITY;
    nonsense.activeVoices = -3;
    // Fills the complete trace history, so no slot with usable values is left for the paint to
    // start from.
    for (int i = 0; i < View::kScopeSlots; ++i)
        view.take(nonsense);
    // Far outside the ring of traces: the paint below must cope with it, and the take after that
    // must bring it back into range.
    view.scopeIndex = 12345;
    view.clock = 1e300;
    // A negative voice count shows as no voices, and neither a melt text nor hold is set, so the
    // line is empty.
    EXPECT_EQ(view.readout(), "");
    // A live destination on all lanes, with SEQ on just below, leads the paint to the output dots,
    // whose positions come from the bad lane values.
    for (int k = 0; k < 4; ++k)
        rig.set(5 + 7 * k, 18); // every lane live, drawing its dot
    rig.set(0, 1);
    Canvas canvas(static_cast<int>(kW), static_cast<int>(kH));
    view.paint(canvas.g);
    view.take(nonsense);
    EXPECT_GE(view.scopeIndex, 0);
    EXPECT_LT(view.scopeIndex, View::kScopeSlots);
}

// ---------------------------------------------------------------- painting

TEST(KarvelinViewPaint, TheTraceGainLiftsQuietOutput)
{
    // The gain is 0.42 / peak, with the peak taken as at least 0.08 and the result as at least
    // 0.5: 0.42 / 0.0801 = 5.2434, while 0.42 / 3 = 0.14 becomes 0.5. Zero and negative peaks
    // count as 0.08, so there is no division by 0.
    const struct
    {
        float peak, gain;
    } cases[] = {{0, 5.25f},    {0.05f, 5.25f}, {0.08f, 5.25f}, {0.0801f, 5.2434f},
                 {0.42f, 1.0f}, {0.84f, 0.5f},  {3.0f, 0.5f},   {-1.0f, 5.25f}};
    for (const auto& c : cases)
        EXPECT_NEAR(View::traceGain(c.peak), c.gain, 1e-3f) << c.peak;
}

TEST(KarvelinViewPaint, RowsTearRarelyAndByAtMostTheirReach)
{
    int torn = 0, pairs = 0;
    // Goes in twos because a tear lasts for an even frame and the odd one after it. 2000 pairs of
    // frames with 24 rows give 48000 samples.
    for (int frame = 0; frame < 4000; frame += 2)
        for (int row = 0; row < 24; ++row)
        {
            // The middle of one of 24 equal rows in a melt 140 px high, about 5.8 px each.
            const float y = (static_cast<float>(row) + 0.5f) * 140.0f / 24.0f;
            const float a = View::rowShift(y, 140, 0.35f, 0, frame);
            const float b = View::rowShift(y, 140, 0.35f, 0, frame + 1);
            EXPECT_EQ(a == 0.0f, b == 0.0f); // two frames at a time
            EXPECT_LE(std::abs(a), 7.4f + 1e-4f);
            torn += a != 0.0f;
            ++pairs;
        }
    // Tears are rare, about 1430 in the 48000 samples. The wide tolerance checks the rate and not
    // the exact pattern.
    EXPECT_NEAR(static_cast<double>(torn) / pairs, 0.0298, 0.01);
    // A flash tears more and farther.
    float widest = 0;
    // With the fourth argument at 1 the reach grows by 50, from 7.4 to 57.4. The widest of 200
    // frames must exceed 20, which is impossible without a flash.
    for (int frame = 0; frame < 200; ++frame)
        widest = std::max(widest, std::abs(View::rowShift(70, 140, 0.35f, 1.0f, frame)));
    EXPECT_GT(widest, 20.0f);
    EXPECT_LE(widest, 57.4f + 1e-3f);
}

TEST_F(KarvelinViewTest, TheFirstPlateReadsVoicesAndHold)
{
    view.view.hold = true;
    // No melt text is set and no voice sounds, so both parts are left out, but the spaces before
    // HOLD remain.
    EXPECT_EQ(view.readout(), "   HOLD");
    view.meltText = [] { return juce::String("CUTOFF 800 Hz"); };
    view.view.activeVoices = 1;
    EXPECT_EQ(view.readout(), "CUTOFF 800 Hz   1 VOICE   HOLD");
    view.view.activeVoices = 5;
    view.view.hold = false;
    EXPECT_EQ(view.readout(), "CUTOFF 800 Hz   5 VOICES");

    // Minutes, seconds and frames at 30 per second, cut and not rounded: 83.4 s is 1 min 23 s and
    // 0.4 x 30 = 12 frames, and 0.99 x 30 = 29.7 shows 29. Negative and NaN clocks read zero.
    const struct
    {
        double clock;
        const char* text;
    } clocks[] = {{0, "00:00:00"},
                  {83.4, "01:23:12"},
                  {3599.99, "59:59:29"},
                  {-4, "00:00:00"},
                  {std::nan(""), "00:00:00"}};
    for (const auto& c : clocks)
    {
        view.clock = c.clock;
        EXPECT_EQ(view.clockText(), c.text);
    }
}

// The skin is changed in the constructor and put back in the destructor, so a test that stops at a
// failed ASSERT still restores it for the next.
class KarvelinViewPainting : public KarvelinViewTest
{
protected:
    KarvelinViewPainting() { vorl::karvelin::currentSkin() = VORL; }
    ~KarvelinViewPainting() override { vorl::karvelin::currentSkin() = ACERO; }
};

TEST_F(KarvelinViewPainting, ALaneThatIsOffDrawsAtHalfAlphaWithoutItsDot)
{
    vorl::test::stageKarvelinScene(view, rig.processor); // lanes 1-3 live, lane 4 OFF
    vorl::test::hostSet(rig.processor, act(1, 4), 0);    // no REST outline among lane 2's bars
    const auto& p = getPalette(VORL);
    Canvas canvas(static_cast<int>(kW), static_cast<int>(kH));
    view.paint(canvas.g);
    const auto& r = canvas.recorder;

    // A mark belongs to the lane that holds its centre, leaving out the 3 px gap under the band.
    const auto inLane = [](const Mark& m, int k)
    { return m.bounds.getCentreY() >= laneTop(k) && m.bounds.getCentreY() < laneTop(k) + kB - 3; };
    // Bars: step-wide fills taller than the outlines' edges.
    const auto count = [&](Mark::Kind kind, juce::Colour c, int k)
    {
        int n = 0;
        // A bar is wider than 31.6 px. The lowest value in the scene is 0.05, which makes a bar of
        // about 2.5 px, still above the height limit of 2.
        for (const auto& m : r.find(kind, c))
            n += inLane(m, k) && m.bounds.getWidth() > kS - 3 && m.bounds.getHeight() > 2;
        return n;
    };
    // Lanes 2 and 3 (not shown, live): their bars inside the length in dim at 0xb2.
    const auto bar = p.dim.withAlpha(static_cast<juce::uint8>(0xb2));
    // Half of 0xb2: 178 / 2 = 89 = 0x59.
    const auto halved = p.dim.withAlpha(static_cast<juce::uint8>(0x59));
    EXPECT_EQ(count(Mark::rect, bar, 1), 11); // 12 steps, one of them playing
    EXPECT_EQ(count(Mark::rect, halved, 1), 0);
    EXPECT_EQ(count(Mark::rect, bar, 3), 0);
    // All eight bars are at half alpha: a lane that is off has no playing step drawn differently.
    EXPECT_EQ(count(Mark::rect, halved, 3), 8); // its length is 8

    // The output dot, right of the grid, on the live lanes only.
    const auto dot = [&](int k)
    {
        int n = 0;
        for (const auto& m : r.marks)
            n += m.kind == Mark::path && inLane(m, k) && std::abs(m.bounds.getX() - (kW - 9)) < 0.6f &&
                 std::abs(m.bounds.getWidth() - 5) < 0.6f;
        return n;
    };
    EXPECT_EQ(dot(0), 1);
    EXPECT_EQ(dot(2), 1);
    EXPECT_EQ(dot(3), 0);

    // With SEQ off every lane is drawn as off.
    vorl::test::hostSet(rig.processor, 0, 0);
    Canvas off(static_cast<int>(kW), static_cast<int>(kH));
    view.paint(off.g);
    int bars = 0;
    // Wider than the count above: a mark of any size in the full bar colour within lane 2 would
    // fail.
    for (const auto& m : off.recorder.find(Mark::rect, bar))
        bars += inLane(m, 1);
    EXPECT_EQ(bars, 0);
    for (int k = 0; k < 4; ++k)
        for (const auto& m : off.recorder.marks)
            EXPECT_FALSE(m.kind == Mark::path && inLane(m, k) &&
                         std::abs(m.bounds.getX() - (kW - 9)) < 0.6f &&
                         std::abs(m.bounds.getWidth() - 5) < 0.6f);
}

// The newest trace of a steady 0.15 stands at mid - 0.15 x gain x 64 in the
// melt (mid 72, amplitude 64 at this size); the older ones sit below mid.
TEST_F(KarvelinViewPainting, TheNewestTraceStandsWhereItsGainPutsIt)
{
    view.faults.amount = 0; // no scan lines over the glow
    const struct
    {
        float peak, gain;
    } cases[] = {{0.0f, 5.25f}, {0.08f, 5.25f}, {0.42f, 1.0f}, {0.84f, 0.5f}};
    for (const auto& c : cases)
    {
        vorl::karvelin::View older, newest;
        // The older traces are negative and so drawn below the middle, outside the rows searched
        // later. Only the newest can be the brightest there.
        std::fill(std::begin(older.scope), std::end(older.scope), -0.3f);
        std::fill(std::begin(newest.scope), std::end(newest.scope), 0.15f);
        // The gain comes from the stored peak and not from the samples, so both get the peak of
        // the case.
        older.outPeak = newest.outPeak = c.peak;
        // One slot fewer than the history holds; the newest then fills the last.
        for (int i = 0; i < View::kScopeSlots - 1; ++i)
            view.take(older);
        view.take(newest);

        const auto image = vorl::test::paintImage(view);
        int brightest = -1, best = -1;
        // Searches one column from just under the melt's top edge to its middle at 2 + 140 / 2 =
        // 72.
        for (int y = 4; y < 72; ++y)
        {
            const auto px = image.getPixelAt(500, y);
            const int sum = px.getRed() + px.getGreen() + px.getBlue();
            if (sum > best)
            {
                best = sum;
                brightest = y;
            }
        }
        // A gain of 5.25 gives 72 - 50.4 = 21.6, a gain of 1 gives 62.4 and 0.5 gives 67.2. 2 px
        // allow for the width of the line and its glow.
        EXPECT_NEAR(static_cast<float>(brightest), 72.0f - 0.15f * c.gain * 64.0f, 2.0f) << c.peak;
    }
}

// Holds only if painting neither reads a clock or a random source nor changes the view's state,
// which the golden images rely on as well.
TEST_F(KarvelinViewPainting, TwoPaintsOfOneSnapshotAreIdentical)
{
    vorl::test::stageKarvelinScene(view, rig.processor);
    for (float scale : {1.0f, 2.0f})
    {
        const auto a = vorl::test::paintImage(view, scale);
        const auto b = vorl::test::paintImage(view, scale);
        // Stops here on different sizes, as the comparison below would read past the smaller
        // image.
        ASSERT_EQ(a.getBounds(), b.getBounds());
        const juce::Image::BitmapData da(a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db(b, juce::Image::BitmapData::readOnly);
        bool same = true;
        // Compares width x pixel stride bytes of each row and not the full line stride, since
        // padding at a row's end may differ. It stops at the first row that does not match.
        for (int y = 0; y < a.getHeight() && same; ++y)
            same = std::memcmp(da.getLinePointer(y), db.getLinePointer(y),
                               static_cast<size_t>(a.getWidth() * da.pixelStride)) == 0;
        EXPECT_TRUE(same) << scale;
    }
}

} // namespace
