// The winds' view's hit test and gestures: which of the winds, the sun and
// the ice a point lands on, what each drag writes and says, the undo steps
// and change gestures a drag and a wheel step leave, the crack click, the
// HOLD double-click and the MIDI menu request.

#include "ui/views/FreskaviView.h"
#include "controls/Rig.h"
#include "views/FreskaviViewScene.h"

#include "engines/karvelin/KnobMaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using vorl::karvelin::ui::FreskaviView;
using vorl::test::mouseAt;

// These are wind 0's parameter indices. Wind w's come from adding kStride * w, with 0 NORTE, 1
// SUR, 2 ORIENTE and 3 PONIENTE, so kPan + 3 * kStride is PONIENTE's PAN.
constexpr int kOn = FreskaviView::kWindOn;
constexpr int kLevel = FreskaviView::kWindLevel;
constexpr int kPan = FreskaviView::kWindPan;
constexpr int kCutoff = FreskaviView::kWindCutoff;
constexpr int kRes = FreskaviView::kWindResonance;
constexpr int kStride = FreskaviView::kWindStride;

// Drives the view's mouse handlers directly and reads the results from three places: the rig's raw
// values, its gesture counts and undo steps, and the texts the view speaks. The rig is declared
// before the view because the view is built on its processor and must be destroyed first.
struct FreskaviViewTest : ::testing::Test
{
    vorl::test::Rig rig;
    FreskaviView view{rig.processor};
    std::vector<juce::String> said;

    // The size fixes the numbers used below: a one pixel border leaves an inner area of 798 x 166.
    // Every wind starts off, so a test hits a wind only after turning one on.
    FreskaviViewTest()
    {
        view.setSize(vorl::test::kWindsViewWidth, vorl::test::kWindsViewHeight);
        view.onSay = [this](const juce::String& s) { said.push_back(s); };
        for (int w = 0; w < 4; ++w)
            rig.set(kOn + kStride * w, 0.0f);
    }

    // Turning the other three off keeps their paths from taking a hit meant for this wind or for
    // the sun. Their levels and pans stay as they were.
    void only(int wind, float level = 0.5f, float pan = 0.0f)
    {
        for (int w = 0; w < 4; ++w)
            rig.set(kOn + kStride * w, w == wind ? 1.0f : 0.0f);
        rig.set(kLevel + kStride * wind, level);
        rig.set(kPan + kStride * wind, pan);
    }

    // The cutoff that puts the sun's centre at height y.
    void sunAt(int wind, float y)
    {
        // Repeats the view's geometry: the radius is 0.2 of the inner height, 33.2 px here. If the
        // view's proportions change, this must change with them.
        const float radius = 0.2f * (view.getHeight() - 2.0f);
        const float ice = view.iceLine();
        // The knob runs from 0 with the centre on the ice line to 1 with it at 1 + 0.35 * 33.2 =
        // 12.62 px from the top. The sun follows the shown wind, so the wind passed in must be the
        // selected one for the sun to move.
        const float k = (y - ice) / ((1.0f + 0.35f * radius) - ice);
        rig.set(kCutoff + kStride * wind, vorl::karvelin::fromKnob(kCutoff + kStride * wind, k));
    }

    // The twenty sampled points of a wind's path, as the hit test takes them.
    std::vector<juce::Point<float>> samples(juce::Point<float> from, juce::Point<float> to) const
    {
        std::vector<juce::Point<float>> out;
        // The step is added up in float, so rounding decides whether the end point itself is
        // reached. Tests that index the result use early points, such as [3] at t = 0.15.
        for (float t = 0.0f; t <= 1.0f; t += 0.05f)
            out.push_back(from + (to - from) * t);
        return out;
    }

    void press(juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        view.mouseDown(mouseAt(view, p, mods));
    }
    void dragTo(juce::Point<float> p) { view.mouseDrag(mouseAt(view, p)); }
    void release(juce::Point<float> p) { view.mouseUp(mouseAt(view, p)); }
    void wheel(juce::Point<float> p, float deltaY)
    {
        // Value-initialised, so the sideways delta and the flags are zero and the step is purely
        // vertical.
        juce::MouseWheelDetails w{};
        w.deltaY = deltaY;
        view.mouseWheelMove(mouseAt(view, p), w);
    }

    // Painting also fills view.cracks, so a test that presses a crack has to paint first.
    void paint(double seconds)
    {
        view.elapsed = seconds;
        (void)vorl::test::paintWindsView(view);
    }
};

TEST_F(FreskaviViewTest, WithEveryWindOffAboveTheIceIsNothingAndBelowItTheIce)
{
    const float ice = view.iceLine();
    EXPECT_EQ(view.hitTest({100.0f, ice - 20.0f}), FreskaviView::kNothing);
    EXPECT_EQ(view.hitTest({100.0f, ice}), FreskaviView::kNothing); // the line itself is not ice
    EXPECT_EQ(view.hitTest({100.0f, ice + 1.0f}), FreskaviView::kIce);
    EXPECT_EQ(view.hitTest({700.0f, 160.0f}), FreskaviView::kIce);
}

TEST_F(FreskaviViewTest, AWindWithinTenPixelsInsideTheSunsSquareTakesTheClick)
{
    // NORTE panned hard right crosses the sun's column on its way down.
    only(0, 0.5f, 1.0f);
    // The wind starts at the top middle of the inner area. The loop below picks the sample closest
    // to the sun's column, since the sun can be moved up and down by its cutoff but not sideways.
    const auto path = samples({400.0f, 1.0f}, view.landing(0));
    const float cx = view.sunBounds().getCentreX();
    auto nearest = path.front();
    for (const auto& p : path)
        if (std::abs(p.x - cx) < std::abs(nearest.x - cx))
            nearest = p;
    // With the sun's centre level with that sample, the wind and the sun both claim the point, and
    // the vertical offsets below measure the distance to the wind.
    sunAt(0, nearest.y);
    ASSERT_TRUE(view.sunBounds().contains(nearest));

    struct Case
    {
        float below;
        int want;
    };
    // 9.9 px is still the wind's and 11 px is the sun's, above as well as below. At level 0.5 the
    // wind would reach 29 px in open sky, so the 11 and 25 px cases show that the sun's square
    // narrows it.
    for (const Case c : {Case{0.0f, 0}, Case{9.9f, 0}, Case{11.0f, FreskaviView::kSun},
                         Case{-11.0f, FreskaviView::kSun}, Case{25.0f, FreskaviView::kSun}})
        EXPECT_EQ(view.hitTest(nearest + juce::Point<float>(0.0f, c.below)), c.want) << c.below;

    // Outside the sun's grown square the wind keeps its whole tolerance.
    const auto outside = path[2] + juce::Point<float>(0.0f, 15.0f);
    // The sun's hit area is its square grown by 6 px, so the point has to clear that before it can
    // show the wider reach: 15 px is beyond 10 but within 29.
    ASSERT_FALSE(view.sunBounds().expanded(6.0f).contains(outside));
    EXPECT_EQ(view.hitTest(outside), 0);
}

TEST_F(FreskaviViewTest, AtOrBelowTheIceLineTheSunIsNeverHit)
{
    sunAt(0, view.iceLine()); // the lowest cutoff: the sun sits on the ice
    const auto sun = view.sunBounds();
    const float ice = view.iceLine();
    EXPECT_EQ(view.hitTest({sun.getCentreX(), ice - 1.0f}), FreskaviView::kSun);
    EXPECT_EQ(view.hitTest({sun.getCentreX(), ice - 0.001f}), FreskaviView::kSun);
    // The line belongs to neither side: the sun needs a point strictly above it and the ice one
    // strictly below. Even the sun's own centre, which lies on the line here, hits nothing.
    EXPECT_EQ(view.hitTest({sun.getCentreX(), ice}), FreskaviView::kNothing);
    EXPECT_EQ(view.hitTest({sun.getCentreX(), ice + 5.0f}), FreskaviView::kIce);
    // Half a pixel either side of the 6 px margin around the sun's square.
    EXPECT_EQ(view.hitTest({sun.getRight() + 5.5f, ice - 5.0f}), FreskaviView::kSun);
    EXPECT_EQ(view.hitTest({sun.getRight() + 6.5f, ice - 5.0f}), FreskaviView::kNothing);
}

TEST_F(FreskaviViewTest, AWindsToleranceGrowsFromEighteenToFortyPixelsWithItsLevel)
{
    // NORTE at PAN 0 falls straight down the middle: sideways offsets from a
    // sample are exact distances.
    struct Case
    {
        float level, offset;
        int want;
    };
    // The reach is 18 + 22 * level: 18, 29 and 40 px for levels 0, 0.5 and 1. Each pair of offsets
    // lies half a pixel inside and outside it.
    for (const Case c : {Case{0.0f, 17.5f, 0}, Case{0.0f, 18.5f, FreskaviView::kNothing},
                         Case{1.0f, 39.5f, 0}, Case{1.0f, 40.5f, FreskaviView::kNothing},
                         Case{0.5f, 28.5f, 0}, Case{0.5f, 29.5f, FreskaviView::kNothing}})
    {
        only(0, c.level, 0.0f);
        const auto p = samples({400.0f, 1.0f}, view.landing(0))[3];
        EXPECT_EQ(view.hitTest(p + juce::Point<float>(c.offset, 0.0f)), c.want) << c.level << " " << c.offset;
        EXPECT_EQ(view.hitTest(p - juce::Point<float>(c.offset, 0.0f)), c.want) << c.level << " " << c.offset;
    }

    // A wind that is off is not there at all.
    only(0, 1.0f, 0.0f);
    // Just under half counts as off. The point tested next is on the path itself, at the widest
    // reach, so only the switch can make it miss.
    rig.set(kOn, 0.49f);
    EXPECT_EQ(view.hitTest(samples({400.0f, 1.0f}, view.landing(0))[3]), FreskaviView::kNothing);
}

TEST_F(FreskaviViewTest, APanDragReadsCentreNearTheMiddleAndPercentsToEachSide)
{
    struct Case
    {
        float startPan;
        float dx;
        const char* says;
        float pan;
    };
    // 0.38 of the 798 px inner width is one unit of PAN.
    for (const Case c : {Case{0.3f, -88.0f, "NORTE  PAN  CENTRE", 0.3f - 88.0f / 303.24f},
                         Case{0.0f, -152.0f, "NORTE  PAN  50% L", -152.0f / 303.24f},
                         Case{0.0f, 91.0f, "NORTE  PAN  30% R", 91.0f / 303.24f},
                         Case{0.0f, -400.0f, "NORTE  PAN  100% L", -1.0f}})
    {
        only(0, 0.5f, c.startPan);
        rig.freshHistory();
        rig.begins.clear();
        rig.ends.clear();
        said.clear();
        const auto at = view.landing(0);
        press(at);
        EXPECT_EQ(view.pressedWind, 0);
        // The first move is mostly sideways and locks the drag to PAN. The 1 px of height would
        // otherwise shift LEVEL by 1 / 132.8 = 0.0075, far more than the 1e-6 allowed below.
        dragTo(at + juce::Point<float>(c.dx * 0.5f, 1.0f));
        dragTo(at + juce::Point<float>(c.dx, 1.0f));
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said.back(), c.says);
        release(at + juce::Point<float>(c.dx, 1.0f));
        EXPECT_NEAR(rig.raw(kPan), c.pan, 0.002f) << c.says;
        EXPECT_NEAR(rig.raw(kLevel), 0.5f, 1e-6f); // the axis is locked
        // Both moves belong to one change gesture, opened and closed once, and leave one undo
        // step. LEVEL never opens a gesture.
        EXPECT_EQ(rig.begins[kPan], 1);
        EXPECT_EQ(rig.ends[kPan], 1);
        EXPECT_EQ(rig.begins[kLevel], 0);
        EXPECT_EQ(rig.steps(), juce::StringArray("NORTE  PAN  (LA FRESKAVI)"));
        EXPECT_EQ(view.pressedWind, -1);
        EXPECT_TRUE(view.touch.live.isEmpty());
    }
}

TEST_F(FreskaviViewTest, ALevelDragFollowsEightTenthsOfTheHeight)
{
    only(3, 0.2f, 0.0f);
    rig.freshHistory();
    const auto at = view.landing(3);
    press(at);
    // 66 / 132.8 = 0.497, so LEVEL goes from 0.2 to 0.697 and is spoken as 70%.
    dragTo(at - juce::Point<float>(0.0f, 66.0f)); // 66 / (0.8 x 166) of LEVEL
    EXPECT_EQ(said.back(), "PONIENTE  LEVEL  70%");
    release(at - juce::Point<float>(0.0f, 66.0f));
    EXPECT_NEAR(rig.raw(kLevel + 3 * kStride), 0.2f + 66.0f / 132.8f, 0.001f);
    EXPECT_EQ(rig.steps(), juce::StringArray("PONIENTE  LEVEL  (LA FRESKAVI)"));
}

TEST_F(FreskaviViewTest, TheSunMovesTheFilterOfTheShownWind)
{
    struct Case
    {
        int page;
        const char* name;
    };
    for (const Case c : {Case{0, "NORTE"}, Case{3, "PONIENTE"}})
    {
        view.selectedWind = c.page;
        const int cutoff = kCutoff + kStride * c.page;
        const int res = kRes + kStride * c.page;
        // Ties the view's base-plus-stride index to the engine's own numbering, so the drags below
        // are known to reach the right filter.
        EXPECT_EQ(cutoff, vorl::karvelin::param::wind(c.page == 0 ? 0 : 3, vorl::freskavi::slotCutoff));
        rig.set(cutoff, vorl::karvelin::fromKnob(cutoff, 0.5f));
        rig.set(res, 0.2f);
        rig.freshHistory();
        rig.begins.clear();
        rig.ends.clear();

        const auto centre = view.sunBounds().getCentre();
        ASSERT_EQ(view.hitTest(centre), FreskaviView::kSun);
        press(centre);
        // 53 / 106.24 = 0.499 takes the knob from 0.5 to 0.999. That stays just short of the top,
        // so clamping cannot hide a wrong scale.
        dragTo(centre - juce::Point<float>(0.0f, 53.0f)); // a third of the knob: 53 / (0.64 x 166)
        release(centre - juce::Point<float>(0.0f, 53.0f));
        EXPECT_NEAR(vorl::karvelin::toKnob(cutoff, rig.raw(cutoff)), 0.5f + 53.0f / 106.24f, 0.002f);
        EXPECT_EQ(juce::String(said.back()).upToFirstOccurrenceOf("  CUTOFF  ", true, false),
                  juce::String(c.name) + "  CUTOFF  ");
        // The spoken value must be the parameter's own text, so the view and the host show the
        // same cutoff.
        EXPECT_EQ(said.back(),
                  juce::String(c.name) + "  CUTOFF  " +
                      rig.processor.params[static_cast<std::size_t>(cutoff)]->getCurrentValueAsText());

        // The cutoff drag has moved the sun, so its centre is read again. A press at the old
        // centre would miss it.
        const auto moved = view.sunBounds().getCentre();
        press(moved);
        dragTo(moved + juce::Point<float>(120.0f, 0.0f)); // 120 / (0.5 x 798) of RESONANCE
        release(moved + juce::Point<float>(120.0f, 0.0f));
        EXPECT_NEAR(rig.raw(res), 0.2f + 120.0f / 399.0f, 0.002f);
        EXPECT_TRUE(said.back().startsWith(juce::String(c.name) + "  RES  "));

        EXPECT_EQ(rig.begins[cutoff], 1);
        EXPECT_EQ(rig.ends[cutoff], 1);
        EXPECT_EQ(rig.begins[res], 1);
        EXPECT_EQ(rig.ends[res], 1);
        // The pages not shown must get no gesture on either filter parameter.
        for (int w = 0; w < 4; ++w)
        {
            if (w != c.page)
            {
                EXPECT_EQ(rig.begins[kCutoff + kStride * w] + rig.begins[kRes + kStride * w], 0) << w;
            }
        }
        juce::StringArray want;
        want.add(juce::String(c.name) + "  CUTOFF  (THE SUN)");
        want.add(juce::String(c.name) + "  RES  (THE SUN)");
        EXPECT_EQ(rig.steps(), want);
    }
}

TEST_F(FreskaviViewTest, ACrackClickOpensTheRackOnlyWhenItStaysAClick)
{
    int opened = 0;
    view.onIce = [&] { ++opened; };
    // A crack whose middle lies on the visible ice.
    const float ice = view.iceLine();
    const auto visible = [&](juce::Point<float> p) {
        return p.y > ice + 1.0f && p.y < view.getHeight() - 2.0f && p.x > 2.0f &&
               p.x < view.getWidth() - 2.0f;
    };
    juce::Point<float> on;
    bool found = false;
    // Which cracks exist depends on the clock, so times are tried until one has its middle in
    // view. The loop then stops painting, so view.cracks still holds that crack for the presses
    // below.
    for (double t = 0.0; t < 200.0 && !found; t += 1.7)
    {
        paint(t);
        for (const auto& c : view.cracks)
            if (!found && visible(c.getPointAlongLineProportionally(0.5f)))
            {
                on = c.getPointAlongLineProportionally(0.5f);
                found = true;
            }
    }
    ASSERT_TRUE(found);
    // A crack is not a zone of its own: it hits as plain ice, and the click handling tells the two
    // apart.
    ASSERT_EQ(view.hitTest(on), FreskaviView::kIce);

    press(on);
    release(on);
    EXPECT_EQ(opened, 1);

    press(on);
    dragTo(on + juce::Point<float>(3.0f, 3.0f)); // 4.2 px: still a click
    release(on + juce::Point<float>(3.0f, 3.0f));
    EXPECT_EQ(opened, 2);

    press(on);
    // Once the pointer has gone 5 px away the press is a drag for good. Coming back to the start
    // does not make it a click again.
    dragTo(on + juce::Point<float>(5.0f, 0.0f));
    dragTo(on);
    release(on);
    EXPECT_EQ(opened, 2);

    // Popup clicks on a crack leave the rack shut.
    press(on, vorl::test::kRightClick);
    release(on);
    press(on, vorl::test::kCtrlClick);
    release(on);
    EXPECT_EQ(opened, 2);

    // Far from every crack the ice does nothing on a click.
    juce::Point<float> away;
    found = false;
    // Scans the ice for a point more than 12 px from every crack, so that the press cannot count
    // as being on one.
    for (float x = 10.0f; x < 790.0f && !found; x += 7.0f)
        for (float y = ice + 2.0f; y < 166.0f && !found; y += 5.0f)
        {
            bool clear = true;
            for (const auto& c : view.cracks)
            {
                juce::Point<float> nearest;
                clear = clear && c.getDistanceFromPoint({x, y}, nearest) > 12.0f;
            }
            if (clear)
            {
                away = {x, y};
                found = true;
            }
        }
    ASSERT_TRUE(found);
    press(away);
    release(away);
    EXPECT_EQ(opened, 2);
}

TEST_F(FreskaviViewTest, EachWheelStepOnAWindIsAnUndoStepOfItsOwn)
{
    only(1, 0.5f, 0.0f);
    rig.freshHistory();
    const auto at = view.landing(1);
    wheel(at, 0.1f);
    wheel(at, 0.1f);
    wheel(at, -0.05f);
    // The wheel counts as 60 px of drag per unit of delta: 6 + 6 - 3 = 9 px, or 0.068 of LEVEL.
    EXPECT_NEAR(rig.raw(kLevel + kStride), 0.5f + (12.0f - 3.0f) / 132.8f, 0.001f);
    EXPECT_EQ(rig.steps(), juce::StringArray({"SUR  LEVEL  (LA FRESKAVI)", "SUR  LEVEL  (LA FRESKAVI)",
                                              "SUR  LEVEL  (LA FRESKAVI)"}));
    // Each step opens and closes its own gesture, which keeps undo from merging them, and leaves
    // no wind pressed.
    EXPECT_EQ(rig.begins[kLevel + kStride], 3);
    EXPECT_EQ(rig.ends[kLevel + kStride], 3);
    EXPECT_EQ(view.pressedWind, -1);

    // The ice has nothing to turn.
    wheel({100.0f, 160.0f}, 0.1f);
    EXPECT_EQ(rig.steps().size(), 3);
}

TEST_F(FreskaviViewTest, ADoubleClickOnThePictureTogglesHold)
{
    only(0, 0.5f, 0.0f);
    const float ice = view.iceLine();
    rig.set(FreskaviView::kHold, 0.0f);
    struct Case
    {
        juce::Point<float> at;
        bool toggles;
    };
    const Case cases[] = {{{100.0f, ice + 30.0f}, true},
                          {view.landing(0), true},
                          {view.sunBounds().getCentre(), true},
                          {{100.0f, ice - 30.0f}, false}};
    bool hold = false;
    for (const auto& c : cases)
    {
        said.clear();
        view.mouseDoubleClick(mouseAt(view, c.at));
        // Flips the expected state when the case toggles and keeps it otherwise. HOLD carries over
        // between cases, so it runs on, off, on and then stays on for the click in the empty sky.
        hold = hold != c.toggles;
        EXPECT_EQ(rig.raw(FreskaviView::kHold) > 0.5f, hold);
        if (c.toggles)
            EXPECT_EQ(said, std::vector<juce::String>{hold ? "HOLD  |  THE ICE HOLDS THE NOTES"
                                                           : "HOLD OFF  |  THE NOTES LET GO"});
        else
            EXPECT_TRUE(said.empty());
    }
}

TEST_F(FreskaviViewTest, APopupClickAsksForTheMidiMenuOfTheVerticalParameter)
{
    only(2, 0.5f, 0.0f);
    view.selectedWind = 2;
    // Near its path the wind would win over the sun, and the second click would ask for LEVEL
    // instead of CUTOFF.
    sunAt(2, 30.0f); // well above ORIENTE's path
    std::vector<int> asked;
    view.onMidiMenu = [&](int index, juce::Component* c)
    {
        EXPECT_EQ(c, &view);
        asked.push_back(index);
    };
    rig.freshHistory();
    press(view.landing(2), vorl::test::kRightClick);
    release(view.landing(2));
    press(view.sunBounds().getCentre(), vorl::test::kCtrlClick);
    release(view.sunBounds().getCentre());
    press({50.0f, 160.0f}, vorl::test::kRightClick); // the ice has no parameter
    release({50.0f, 160.0f});
    // Each zone offers the parameter its upward drag moves: LEVEL for the wind and CUTOFF for the
    // sun. The click on the ice adds no entry, and none of the three may change a value or leave
    // an undo step.
    EXPECT_EQ(asked, (std::vector<int>{kLevel + 2 * kStride, kCutoff + 2 * kStride}));
    EXPECT_TRUE(rig.steps().isEmpty());
    EXPECT_TRUE(rig.begins.empty());
}

TEST_F(FreskaviViewTest, APressSaysTheHintAndHoveringShowsTheZoneCursor)
{
    only(0, 0.5f, 0.0f);
    press(view.landing(0));
    release(view.landing(0));
    ASSERT_FALSE(said.empty());
    // The two escaped bytes are one middle dot in UTF-8, hence fromUTF8. Keep the space after
    // them, since a hex escape swallows any hex digits that follow it directly.
    EXPECT_EQ(said.front(), juce::String::fromUTF8(
                                "UP: NORTE LEVEL  \xc2\xb7  SIDEWAYS: PAN  \xc2\xb7  DOUBLE-CLICK: HOLD"));

    view.mouseMove(mouseAt(view, view.sunBounds().getCentre()));
    EXPECT_EQ(view.touch.caption(),
              juce::String::fromUTF8("THE SUN  \xc2\xb7  UP: CUTOFF  \xc2\xb7  SIDEWAYS: RES"));
    EXPECT_EQ(view.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::DraggingHandCursor));
    view.mouseMove(mouseAt(view, {100.0f, 150.0f}));
    EXPECT_EQ(
        view.touch.caption(),
        juce::String::fromUTF8("THE ICE  \xc2\xb7  DOUBLE-CLICK: HOLD  \xc2\xb7  CLICK A CRACK: ZE ZIDUZ"));
    EXPECT_EQ(view.getMouseCursor(), juce::MouseCursor());
    view.mouseExit(mouseAt(view, {100.0f, 150.0f}));
    EXPECT_EQ(view.touch.hovered, nullptr);

    // Pressing nothing says nothing.
    said.clear();
    press({100.0f, 10.0f});
    release({100.0f, 10.0f});
    EXPECT_TRUE(said.empty());
}

TEST_F(FreskaviViewTest, AViewWithNoInnerAreaStaysFinite)
{
    only(0, 0.5f, 0.0f);
    // With the border taken off, these leave an inner area of zero or less, where scaling a drag
    // by the inner height could divide by zero.
    for (const auto size : {juce::Point<int>(2, 2), juce::Point<int>(0, 0), juce::Point<int>(800, 1)})
    {
        view.setSize(size.x, size.y);
        // An image needs at least one pixel each way, so the 0 x 0 view is not painted, but it
        // still goes through the press and drag below.
        if (size.x > 0 && size.y > 0)
        {
            (void)vorl::test::paintWindsView(view);
            EXPECT_TRUE(view.cracks.empty());
        }
        const auto at = view.landing(0);
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y));
        press(at);
        dragTo(at + juce::Point<float>(0.0f, -30.0f));
        release(at + juce::Point<float>(0.0f, -30.0f));
        EXPECT_TRUE(std::isfinite(rig.raw(kLevel)));
    }
}

} // namespace
