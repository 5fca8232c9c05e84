// The step keys: where each key lies, what lane, page and step clicks do, the
// act menu and its bare-labelled undo step, what each key shows (lane
// length, acts, the playing step, the shown-value rule) and how it paints.

#include "Rig.h"

#include "support/Recorder.h"
#include "ui/controls/StepKeys.h"
#include "ui/kit/Skin.h"

#include <gtest/gtest.h>

namespace
{

using namespace vorl::karvelin;
using Keys = vorl::karvelin::ui::StepKeys<VorlKarvelinProcessor>;
using vorl::test::Canvas;
using vorl::test::Mark;
using vorl::test::mouseAt;

constexpr int kWidth = 268 + 16 * 40; // step keys 40 apart, 36 wide
constexpr int kHeight = 60;

int act(int lane, int step)
{
    return 161 + 32 * lane + step;
}

class StepKeysTest : public ::testing::Test
{
protected:
    StepKeysTest() { keys.setSize(kWidth, kHeight); }

    vorl::test::Rig rig;
    Keys keys{rig.processor};
};

TEST_F(StepKeysTest, KeyAtFindsLanesThePageAndSteps)
{
    struct Case
    {
        float x, y;
        int key;
    };
    const Case cases[] = {
        {4, 16, 0},      {43.9f, 30, 0},  {44, 30, -1},  {48, 30, 1},      {175.9f, 30, 3}, {176, 30, -1},
        {186, 30, 4},    {241.9f, 30, 4}, {242, 30, -1}, {263.9f, 30, -1}, {264, 30, 5},    {299.9f, 30, 5},
        {300, 30, -1},   {304, 30, 6},    {864, 30, 20}, {899.9f, 30, 20}, {900, 30, -1},   {100, 15.9f, -1},
        {304, 57.9f, 6}, {304, 58, -1},   {2, 30, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keys.keyAt({c.x, c.y}), c.key) << c.x << ", " << c.y;

    // Too narrow for steps: the lanes and the page key still answer.
    keys.setSize(260, kHeight);
    EXPECT_EQ(keys.keyAt({264, 30}), -1);
    EXPECT_EQ(keys.keyAt({200, 30}), 4);
}

TEST_F(StepKeysTest, LaneAndPageKeysAnswerAnyButton)
{
    std::vector<int> lanes;
    keys.onLane = [&](int l) { lanes.push_back(l); };

    keys.mouseDown(mouseAt(keys, {140, 30}, vorl::test::kRightClick)); // LANE 4
    EXPECT_EQ(keys.lane, 3);
    EXPECT_EQ(keys.pressed, 3);
    keys.mouseUp(mouseAt(keys, {140, 30}));
    EXPECT_EQ(keys.pressed, -1);
    keys.mouseDown(mouseAt(keys, {10, 30})); // LANE 1
    EXPECT_EQ(lanes, (std::vector<int>{3, 0}));

    keys.mouseDown(mouseAt(keys, {200, 30}, vorl::test::kCtrlClick));
    EXPECT_EQ(keys.page, 1);
    keys.mouseDown(mouseAt(keys, {200, 30}));
    EXPECT_EQ(keys.page, 0);

    keys.mouseDown(mouseAt(keys, {2, 2})); // no key
    EXPECT_EQ(keys.pressed, 4);
    EXPECT_EQ(lanes.size(), 2u);
}

// TIE -> REST -> ON, each click one complete gesture on the shown lane and
// page's step, named by no one here.
TEST_F(StepKeysTest, AStepClickSwitchesBetweenRestAndOn)
{
    keys.lane = 1;
    keys.page = 1;
    const int p = act(1, 16 + 3); // fourth key of page 17 - 32
    rig.set(p, 7.0f);
    rig.freshHistory();

    const juce::Point<float> fourth(264 + 3 * 40 + 10, 30);
    keys.mouseDown(mouseAt(keys, fourth));
    EXPECT_FLOAT_EQ(rig.raw(p), 1.0f);
    keys.mouseDown(mouseAt(keys, fourth));
    EXPECT_FLOAT_EQ(rig.raw(p), 0.0f);
    keys.mouseDown(mouseAt(keys, fourth));
    EXPECT_FLOAT_EQ(rig.raw(p), 1.0f);
    EXPECT_EQ(rig.begins[p], 3);
    EXPECT_EQ(rig.ends[p], 3);
    EXPECT_FLOAT_EQ(rig.raw(act(0, 3)), 0.0f); // the other lanes and page stay
    EXPECT_FLOAT_EQ(rig.raw(act(1, 3)), 0.0f);
}

TEST_F(StepKeysTest, TheActMenuIsHeadedByLaneAndStepAndTicksTheCurrentAct)
{
    keys.lane = 1;
    rig.set(act(1, 19), 4.0f); // x3
    const auto menu = keys.actMenu(19);

    juce::PopupMenu::MenuItemIterator it(menu);
    ASSERT_TRUE(it.next());
    EXPECT_TRUE(it.getItem().isSectionHeader);
    EXPECT_EQ(it.getItem().text, "LANE 2  STEP 20");

    const char* const texts[] = {
        "ON   the step plays (and with TRIG, strikes the envelopes)",
        "REST   the lane holds where it was; with TRIG, no strike",
        "SLIDE   the step glides into the next one",
        "x2   the step strikes twice inside itself",
        "x3   three strikes",
        "x4   four strikes",
        "MAYBE   the step comes by the lane's CHANCE (the same dice every time the bar comes round)",
        "TIE   the step plays its value but strikes nothing: the note goes on",
    };
    for (int id = 1; id <= 8; ++id)
    {
        ASSERT_TRUE(it.next());
        EXPECT_EQ(it.getItem().itemID, id);
        EXPECT_EQ(it.getItem().text, texts[id - 1]);
        EXPECT_EQ(it.getItem().isTicked, id == 5) << id;
    }
    EXPECT_FALSE(it.next());
}

TEST_F(StepKeysTest, AChosenActIsOneUndoStepUnderABareLabel)
{
    rig.freshHistory();
    keys.lane = 2; // the editor shows another lane before the choice
    keys.chooseAct(1, 19, 3);

    EXPECT_FLOAT_EQ(rig.raw(212), 2.0f);
    EXPECT_EQ(rig.begins[212], 1);
    EXPECT_EQ(rig.ends[212], 1);
    const auto descriptions = rig.processor.undoManager.getUndoDescriptions();
    ASSERT_EQ(descriptions.size(), 1);
    EXPECT_EQ(descriptions[0], "VETA 2  STEP 20  SLIDE"); // no separator, no time
    EXPECT_FLOAT_EQ(rig.raw(act(2, 19)), 0.0f);

    rig.processor.undoManager.undo();
    EXPECT_FLOAT_EQ(rig.raw(212), 0.0f);

    keys.chooseAct(1, 19, 0); // a dismissed menu
    EXPECT_EQ(rig.steps().size(), 0);
}

TEST_F(StepKeysTest, KeysShowLaneLengthActsAndThePlayingStep)
{
    rig.set(7, 12.0f);         // LANE 1 LENGTH
    rig.set(act(0, 6), 4.0f);  // step 7: x3
    rig.set(act(0, 2), 1.0f);  // step 3: REST
    rig.set(act(0, 12), 2.0f); // step 13, past the length: SLIDE
    rig.set(act(0, 13), 1.0f); // step 14, past the length: REST

    const auto step = [&](int s) { return keys.face(5 + s); };
    EXPECT_EQ(step(6).caption, "7  x3");
    EXPECT_TRUE(step(6).lit);
    EXPECT_TRUE(step(2).rest);
    EXPECT_FALSE(step(2).lit);
    EXPECT_EQ(step(2).caption, "3");
    EXPECT_EQ(step(0).caption, "1");
    for (int s = 12; s < 16; ++s)
    {
        EXPECT_EQ(step(s).caption, juce::String(s + 1));
        EXPECT_FALSE(step(s).lit);
        EXPECT_FALSE(step(s).rest);
    }

    // Playing: only while the engine sounds, only inside the length.
    keys.view.laneStep[0] = 4;
    EXPECT_FALSE(step(4).playing);
    keys.view.activeVoices = 2;
    EXPECT_TRUE(step(4).playing);
    EXPECT_FALSE(step(5).playing);
    keys.view.laneStep[0] = 13;
    EXPECT_FALSE(step(13).playing);
    keys.view.laneStep[1] = 4; // another lane's step
    keys.view.laneStep[0] = 0;
    EXPECT_FALSE(step(4).playing);

    // The page key and the second page.
    EXPECT_EQ(keys.face(4).caption, "1 - 16");
    EXPECT_FALSE(keys.face(4).lit);
    EXPECT_TRUE(keys.face(0).lit);
    EXPECT_EQ(keys.face(3).caption, "LANE 4");
    keys.page = 1;
    EXPECT_EQ(keys.face(4).caption, "17 - 32");
    EXPECT_TRUE(keys.face(4).lit);
    EXPECT_EQ(step(0).caption, "17");
    EXPECT_FALSE(step(0).lit); // past the length
}

// The length and acts shown are the last block's while it is fresh.
TEST_F(StepKeysTest, KeysFollowTheLastBlockWhileItIsFresh)
{
    rig.set(7, 12.0f);
    rig.processor.blockValues[7] = 4.0f;
    rig.processor.blockValues[act(0, 2)] = 2.0f;

    rig.processor.blockValuesMs = juce::Time::getMillisecondCounter();
    EXPECT_FALSE(keys.face(5 + 4).lit);
    EXPECT_EQ(keys.face(5 + 2).caption, "3  SLIDE");

    rig.processor.blockValuesMs = juce::Time::getMillisecondCounter() - 400;
    EXPECT_TRUE(keys.face(5 + 4).lit);
    EXPECT_EQ(keys.face(5 + 2).caption, "3");
}

TEST_F(StepKeysTest, PaintLightsLedsInsideTheLengthAndGlowsThePlayingStep)
{
    const auto& p = getPalette(static_cast<Skin>(currentSkin()));
    rig.set(7, 12.0f);
    rig.set(act(0, 2), 1.0f);  // step 3 rests
    rig.set(act(0, 14), 1.0f); // step 15 rests, past the length
    keys.view.activeVoices = 1;
    keys.view.laneStep[0] = 5;

    Canvas canvas(kWidth, kHeight);
    keys.paint(canvas.g);
    const auto& r = canvas.recorder;

    // LED bar of step key k: (264 + 40 k + 1 + 8.5, 18, 17, 5).
    const auto ledAt = [](int k) { return juce::Rectangle<float>(264 + 40 * k + 9.5f, 18, 17, 5); };
    const auto hasLed = [&](juce::Colour c, int k)
    {
        for (const auto& m : r.find(Mark::path, c))
            if (m.bounds.getCentre().getDistanceFrom(ledAt(k).getCentre()) < 0.5f &&
                std::abs(m.bounds.getWidth() - 17.0f) < 0.5f)
                return true;
        return false;
    };
    const auto unlit = p.accent.withAlpha(static_cast<juce::uint8>(0x1f));
    for (int k = 0; k < 16; ++k)
    {
        SCOPED_TRACE(k);
        if (k == 5)
            EXPECT_TRUE(hasLed(p.accent.brighter(0.5f), k));
        else if (k < 12 && k != 2)
            EXPECT_TRUE(hasLed(p.accent, k));
        else
            EXPECT_TRUE(hasLed(unlit, k));
    }
    // Soft glows: the ten lit steps that do not play and LANE 1's key.
    EXPECT_EQ(r.find(Mark::path, p.accent.withAlpha(static_cast<juce::uint8>(0x38))).size(), 11u);
    const auto playing = r.find(Mark::path, p.accent.withAlpha(static_cast<juce::uint8>(0x80)));
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0].bounds, ledAt(5).expanded(5.0f));

    // Beat lines before steps 1, 5, 9 and 13.
    const auto beats = r.find(Mark::rect, p.text.withAlpha(static_cast<juce::uint8>(0x59)));
    ASSERT_EQ(beats.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(beats[static_cast<std::size_t>(i)].bounds,
                  juce::Rectangle<float>(264 + 160 * i - 3, 4, 1, kHeight - 6));

    // Only the caption of step 3 ("3", one glyph) is dimmed as a rest.
    int dim = 0;
    for (const auto c : r.glyphColours())
        dim += c == p.text.withAlpha(static_cast<juce::uint8>(0x80)) ? 1 : 0;
    EXPECT_EQ(dim, 1);
}

} // namespace
