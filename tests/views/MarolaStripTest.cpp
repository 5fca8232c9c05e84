// The MAROLA strip without a display: what the ferry and the puck write and
// how they name their undo steps, the presses that only explain, the release
// texts, what the paint draws from the parameters, the shores and the
// crossing's shown position, and the shore menu's items and answers.

#include "MarolaStripScene.h"
#include "controls/Rig.h"

#include "engines/karvelin/ParamIndex.h"
#include "support/Recorder.h"
#include "ui/kit/Legible.h"
#include "ui/kit/Skin.h"
#include "ui/views/MarolaStrip.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace vorl::karvelin;
using Strip = vorl::karvelin::ui::MarolaStrip;
using vorl::test::Canvas;
using vorl::test::Mark;
using vorl::test::mouseAt;

// The strip divides its width into eight shore cells, A to H, so at 800 the centres fall at 50,
// 150 and so on up to 750. The pixel numbers in the tests below are worked out from this width.
constexpr int kW = 800; // cells 100 wide

// Drives one strip directly through its mouse handlers, its paint and its menu functions, with no
// window. Clicks here keep off the cells of shores B to H and the corner rows X to Z, because
// those open a real menu; the menu tests call shoreMenu and chooseShore instead.
class MarolaStripTest : public ::testing::Test
{
protected:
    // Starts on the route face at 800 x 52 with MAROLA off. The history is cleared last, so the
    // steps a test reads back are those made after this point.
    void SetUp() override
    {
        strip.setSize(kW, 52);
        strip.onSay = [this](const juce::String& s) { said.add(s); };
        rig.freshHistory();
    }

    // The preset folder comes from a static function and outlives the fixture. A file left in it
    // would add MY PRESETS to the next test's menu, so the whole folder goes, with all it holds.
    void TearDown() override { VorlKarvelinProcessor::getUserPresetFolder().deleteRecursively(); }

    // Press and release carry the same modifiers, so a popup click is one from beginning to end. A
    // fresh event is built for each half.
    void click(juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        strip.mouseDown(mouseAt(strip, p, mods));
        strip.mouseUp(mouseAt(strip, p, mods));
    }

    // The parameter selects the face and the height gives the pad its room, so both must change
    // together. The pad's side is the height less one: 132 gives 131, running from 0.5 to 131.5 in
    // both directions.
    void padFace()
    {
        rig.set(vorl::karvelin::param::marolaPad, 1.0f);
        strip.setSize(kW, 132);
    }

    const Palette& palette() const { return getPalette(static_cast<Skin>(currentSkin())); }

    // The marks of one paint of the strip.
    std::vector<Mark> paintMarks()
    {
        // Paints into a recording canvas instead of reading pixels, so tests can ask for the
        // bounds and colour of each shape. Each call paints afresh and so sees parameters set
        // since the last one.
        Canvas canvas(strip.getWidth(), strip.getHeight());
        strip.paint(canvas.g);
        return canvas.recorder.marks;
    }

    // Keeps the paint order, which tests rely on when they take the first or last mark. The colour
    // must match exactly, alpha included, and fills that are not one solid colour are dropped.
    static std::vector<Mark> ofColour(const std::vector<Mark>& marks, Mark::Kind kind, juce::Colour c)
    {
        std::vector<Mark> out;
        for (const auto& m : marks)
            if (m.kind == kind && m.solid && m.colour == c)
                out.push_back(m);
        return out;
    }

    // Declared before the strip, which is built on the rig's processor; members are destroyed in
    // reverse, so the strip goes while the processor still exists.
    vorl::test::Rig rig;
    Strip strip{rig.processor};
    juce::StringArray said;
};

// ------------------------------------------------------------------ route face

TEST_F(MarolaStripTest, APressOnTheLaneSendsTheFerryAlongTheRoute)
{
    // The lane begins at A's centre, x 50, and ends 100 x (route + 1) further on. Route 2 ends at
    // 350, so a press at 200 gives (200 - 50) / 300 = 0.5. Presses beyond either end are clamped
    // to 0 or 1.
    struct Case
    {
        float route, x, position;
    } const cases[] = {
        {0, 150, 1.0f}, // route 0: B's centre is the end of the lane
        {0, 100, 0.5f}, //   half way between A and B
        {0, 20, 0.0f},  // left of A's centre
        {0, 700, 1.0f}, // beyond the route's last shore
        {6, 750, 1.0f}, // route 6: the lane ends at H's centre
        {6, 400, 0.5f}, //   between D and E
        {2, 200, 0.5f}, // four shores: C is two thirds, B one third
    };
    for (const auto& c : cases)
    {
        rig.set(vorl::karvelin::param::marolaRoute, c.route);
        // No case expects 0.25, so a press that wrote nothing would fail instead of passing on the
        // value left by the case before.
        rig.set(vorl::karvelin::param::marolaPos, 0.25f);
        strip.mouseDown(mouseAt(strip, {c.x, 43}));
        EXPECT_NEAR(rig.raw(vorl::karvelin::param::marolaPos), c.position, 1e-5f) << c.route << " at " << c.x;
        strip.mouseUp(mouseAt(strip, {c.x, 43}));
    }
}

// Once the lane has taken the press, the drag follows x alone: y 10 lies up in the cells, yet the
// ferry still moves. However many moves there are, the host sees one begin and one end, and the
// history one step.
TEST_F(MarolaStripTest, AFerryDragIsOneNamedStepWithOneGesture)
{
    rig.set(vorl::karvelin::param::marolaOn, 1.0f);
    rig.set(vorl::karvelin::param::marolaRoute, 6.0f);
    strip.mouseDown(mouseAt(strip, {50, 32})); // the lane answers from y 32 down
    EXPECT_TRUE(strip.ferryHeld);
    strip.mouseDrag(mouseAt(strip, {400, 10})); // wherever the pointer goes
    EXPECT_NEAR(rig.raw(vorl::karvelin::param::marolaPos), 0.5f, 1e-5f);
    // x -50 is left of A's centre, so the position stops at 0. The gesture goes on, and the next
    // move picks the ferry up again.
    strip.mouseDrag(mouseAt(strip, {-50, 50}));
    EXPECT_FLOAT_EQ(rig.raw(vorl::karvelin::param::marolaPos), 0.0f);
    strip.mouseDrag(mouseAt(strip, {600, 50}));
    strip.mouseUp(mouseAt(strip, {600, 50}));

    EXPECT_FALSE(strip.ferryHeld);
    // On route 6 the lane runs from 50 to 750, so x 600 gives (600 - 50) / 700, about 0.786. The
    // last drag position is what stays after the release.
    EXPECT_NEAR(rig.raw(vorl::karvelin::param::marolaPos), 550.0f / 700.0f, 1e-5f);
    EXPECT_EQ(rig.steps(), juce::StringArray("MAROLA  THE FERRY"));
    // The whole map is compared, so a gesture on any other parameter fails too. The rig.set calls
    // above leave no entry in it.
    EXPECT_EQ(rig.begins, (std::map<int, int>{{vorl::karvelin::param::marolaPos, 1}}));
    EXPECT_EQ(rig.begins, rig.ends);
    EXPECT_TRUE(said.isEmpty()); // MAROLA is on
}

// The value is still written while MAROLA is off; the text tells the user why nothing is heard. It
// names the crossing or the pad according to the face.
TEST_F(MarolaStripTest, ReleasingTheFerryOrThePuckWithMarolaOffSaysSo)
{
    click({300, 45});
    EXPECT_EQ(said, juce::StringArray("MAROLA IS OFF  |  TURN IT ON TO HEAR THE CROSSING"));
    said.clear();
    padFace();
    click({60, 60});
    EXPECT_EQ(said, juce::StringArray("MAROLA IS OFF  |  TURN IT ON TO HEAR THE PAD"));
}

// Cells are inset 2 px on each side and 30 px tall: A covers 2 to 98 and B starts at 102. So x 99
// and x 1 miss both cells, and y 31 falls between the cells and the lane, which starts at 32.
TEST_F(MarolaStripTest, ShoreAExplainsItselfAndGapsPopupsAndTheSeamDoNothing)
{
    click({50, 15});
    EXPECT_EQ(said, juce::StringArray("SHORE A  |  ALWAYS THE KNOBS  |  TURN A KNOB AND SHORE A CHANGES"));
    said.clear();
    // The 4 px gap between A and B, left of A, the 2 px seam above the lane,
    // and popup clicks on the lane and on A.
    click({99, 15});
    click({1, 15});
    click({300, 31});
    click({300, 45}, vorl::test::kRightClick);
    click({50, 15}, vorl::test::kCtrlClick);
    EXPECT_TRUE(said.isEmpty());
    EXPECT_FALSE(strip.ferryHeld);
    EXPECT_EQ(rig.steps().size(), 0);
    EXPECT_TRUE(rig.begins.empty());
}

// -------------------------------------------------------------------- pad face

TEST_F(MarolaStripTest, APressOnThePadOrItsMarginTakesThePuck)
{
    padFace(); // side 131
    // A point maps to x = (px - 0.5) / 131 and y = (131.5 - py) / 131, so y grows upwards. The pad
    // also answers 4 px outside its edges, where the result is clamped: px 135.4 would give about
    // 1.03 and becomes 1.
    struct Case
    {
        float x, y, padX, padY;
    } const cases[] = {
        {-3.5f, 66.0f, 0.0f, 65.5f / 131.0f}, // 4 px left of the pad
        {0.5f, 131.5f, 0.0f, 0.0f},           // W's corner
        {131.5f, 0.5f, 1.0f, 1.0f},           // Z's corner
        {135.4f, -3.5f, 1.0f, 1.0f},          // the far margin
        {66.0f, 66.0f, 65.5f / 131.0f, 65.5f / 131.0f},
    };
    for (const auto& c : cases)
    {
        strip.mouseDown(mouseAt(strip, {c.x, c.y}));
        EXPECT_TRUE(strip.puckHeld) << c.x << ", " << c.y;
        EXPECT_NEAR(rig.raw(vorl::karvelin::param::marolaPadX), c.padX, 1e-5f) << c.x << ", " << c.y;
        EXPECT_NEAR(rig.raw(vorl::karvelin::param::marolaPadY), c.padY, 1e-5f) << c.x << ", " << c.y;
        strip.mouseUp(mouseAt(strip, {c.x, c.y}));
    }
    // Five presses, each opening and closing one gesture on both parameters, even where a press
    // leaves one of the two at the value it already had.
    EXPECT_EQ(rig.begins, (std::map<int, int>{{vorl::karvelin::param::marolaPadX, 5},
                                              {vorl::karvelin::param::marolaPadY, 5}}));
    EXPECT_EQ(rig.begins, rig.ends);
}

// The margin includes its left edge at -3.5 and excludes its bottom edge at 131.5 + 4 = 135.5, so
// the first two points miss by the smallest useful amount. The third lies between the pad and the
// corner rows.
TEST_F(MarolaStripTest, APressJustOutsideTheMarginFallsThroughToNothing)
{
    padFace();
    rig.set(vorl::karvelin::param::marolaPadX, 0.5f);
    rig.freshHistory();
    for (const juce::Point<float> p : {juce::Point<float>{-4.0f, 60.0f}, {60.0f, 135.5f}, {140.0f, 100.0f}})
        click(p);
    EXPECT_FLOAT_EQ(rig.raw(vorl::karvelin::param::marolaPadX), 0.5f);
    EXPECT_EQ(rig.steps().size(), 0);
    EXPECT_TRUE(rig.begins.empty());
    EXPECT_TRUE(said.isEmpty());
}

// X and Y move together but make a single undo step. A drag to (500, 500) is right of the pad and
// below it, which clamps to x 1 and y 0.
TEST_F(MarolaStripTest, APuckDragIsOneNamedStepAndCornerWExplainsItself)
{
    padFace();
    rig.set(vorl::karvelin::param::marolaOn, 1.0f);
    strip.mouseDown(mouseAt(strip, {10, 10}));
    strip.mouseDrag(mouseAt(strip, {500, 500})); // clamped into the pad
    EXPECT_FLOAT_EQ(rig.raw(vorl::karvelin::param::marolaPadX), 1.0f);
    EXPECT_FLOAT_EQ(rig.raw(vorl::karvelin::param::marolaPadY), 0.0f);
    strip.mouseUp(mouseAt(strip, {500, 500}));
    EXPECT_EQ(rig.steps(), juce::StringArray("MAROLA  THE PUCK"));
    EXPECT_TRUE(said.isEmpty());

    // MAROLA is on, so the puck's release said nothing and the text checked below can only come
    // from these two clicks. Had the gap answered as well, the list would hold two entries.
    click({300, 10});
    click({300, 20}); // the gap under W's row
    EXPECT_EQ(said, juce::StringArray("CORNER W  |  ALWAYS THE KNOBS  |  TURN A KNOB AND W CHANGES"));
}

// A host that has been sent a gesture's begin waits for its end. If the strip is destroyed before
// the release, its destructor has to send it.
TEST_F(MarolaStripTest, AStripGoneMidDragClosesItsGestures)
{
    {
        Strip other(rig.processor);
        other.setSize(kW, 52);
        other.mouseDown(mouseAt(other, {300, 45}));
    }
    // Equal maps alone would also pass if the press had opened nothing, so the count of one end is
    // checked as well.
    EXPECT_EQ(rig.begins, rig.ends);
    EXPECT_EQ(rig.ends[vorl::karvelin::param::marolaPos], 1);
}

// A strip laid out too small still writes numbers a parameter can hold.
TEST_F(MarolaStripTest, ATinyStripWritesFiniteValues)
{
    // The pad's side is the height less one, so a height of 1 gives a side of 0. A press at 0.5 is
    // then 0 from the pad's edge, and 0 / 0 is NaN, which clamping does not reliably remove.
    for (const auto& [w, h] : {std::pair{0, 0}, {1, 1}, {20, 1}})
        for (const float pad : {0.0f, 1.0f})
        {
            rig.set(vorl::karvelin::param::marolaPad, pad);
            strip.setSize(w, h);
            strip.mouseDown(mouseAt(strip, {0.5f, 0.5f})); // 0 / 0 on a pad of side 0
            strip.mouseDrag(mouseAt(strip, {0.5f, 0.5f}));
            strip.mouseUp(mouseAt(strip, {0.5f, 0.5f}));
            for (const int index : {vorl::karvelin::param::marolaPos, vorl::karvelin::param::marolaPadX,
                                    vorl::karvelin::param::marolaPadY})
                EXPECT_TRUE(std::isfinite(rig.raw(index))) << w << "x" << h << " pad " << pad;
            // The image is kept at 1 x 1 or more even when the strip has no size, so there is a
            // surface to paint on while the strip itself still works from its own 0 x 0.
            juce::Image image(juce::Image::ARGB, std::max(w, 1), std::max(h, 1), true);
            juce::Graphics g(image);
            strip.paint(g);
        }
}

// -------------------------------------------------------------------- painting

TEST_F(MarolaStripTest, TheLaneRunsFromAsCentreToTheLastShoreOfTheRoute)
{
    // Must be the same shade the strip derives for its lane, since marks are matched by exact
    // colour. Changing it in the strip means changing it here.
    const auto line = palette().line.brighter(0.3f);
    // Route r joins r + 2 shores, so it draws that many dots: route 2 gives A to D, four dots,
    // with the last centred at 350.
    for (const auto& [route, end, dots] : {std::tuple{0.0f, 150.0f, 2}, {6.0f, 750.0f, 8}, {2.0f, 350.0f, 4}})
    {
        rig.set(vorl::karvelin::param::marolaRoute, route);
        const auto marks = ofColour(paintMarks(), Mark::path, line);
        ASSERT_EQ(static_cast<int>(marks.size()), dots + 1) << route; // the line, then the dots
        EXPECT_NEAR(marks[0].bounds.getX(), 50.0f, 1.0f);
        EXPECT_NEAR(marks[0].bounds.getRight(), end, 1.0f) << route;
        EXPECT_NEAR(marks.back().bounds.getCentreX(), end, 0.5f) << route;
    }
}

// The position parameter and the crossing's shown position are set apart, 0.5 and 0.25, so the
// dot's place tells which one was drawn. On route 6 they land at 50 + 0.5 x 700 = 400 and 50 +
// 0.25 x 700 = 225.
TEST_F(MarolaStripTest, TheFerryDotFollowsTheCrossingWhileOnAndTheKnobWhenOff)
{
    const auto& pal = palette();
    rig.set(vorl::karvelin::param::marolaRoute, 6.0f);
    rig.set(vorl::karvelin::param::marolaPos, 0.5f);
    rig.processor.ferry.shownPosition = 0.25f;

    // The dot is picked out by its 8 px width, as other paths may share its colour. With no match
    // the answer is -1, which is far from any expected centre and fails the check.
    auto dotAt = [&](juce::Colour c)
    {
        for (const auto& m : ofColour(paintMarks(), Mark::path, c))
            if (std::abs(m.bounds.getWidth() - 8.0f) < 0.5f)
                return m.bounds.getCentreX();
        return -1.0f;
    };
    EXPECT_NEAR(dotAt(pal.dim), 400.0f, 0.5f); // off: dim, at POSITION
    rig.set(vorl::karvelin::param::marolaOn, 1.0f);
    EXPECT_NEAR(dotAt(pal.accent), 225.0f, 0.5f); // on: accent, where the crossing is
}

// Being lit and being on the route are separate conditions, and a highlight needs both: C and D
// are on the route but empty, F is filled but off it. A counts as lit without being filled, since
// it stands for the knobs.
TEST_F(MarolaStripTest, EmptyShoresShowAPlusAndOnlyLitShoresOnTheRouteAreHighlighted)
{
    vorl::test::fillShores(rig.processor, {{1, 9}, {5, 47}});
    rig.set(vorl::karvelin::param::marolaOn, 1.0f);
    rig.set(vorl::karvelin::param::marolaRoute,
            2.0f); // A..D on the route: A and B lit; F lit but off the route

    const auto& pal = palette();
    const auto highlights =
        ofColour(paintMarks(), Mark::path, pal.accent.withAlpha(static_cast<juce::uint8>(0x2e)));
    ASSERT_EQ(highlights.size(), 2u);
    EXPECT_NEAR(highlights[0].bounds.getX(), 3.0f, 0.5f);
    EXPECT_NEAR(highlights[1].bounds.getX(), 103.0f, 0.5f);

    // Every glyph is the text, its 0xcc shade or the muted colour; "+" (one
    // glyph) for C, D, E, G, H, in muted.
    Canvas canvas(kW, 52);
    strip.paint(canvas.g);
    // Repeats the strip's own recipe for the muted colour, so that the glyphs can be matched
    // exactly under whichever skin is current.
    const auto muted = vorl::legible::reach(pal.dim.interpolatedWith(pal.panel, 0.5f), pal.panel, 3.0f);
    int mutedGlyphs = 0;
    for (const auto c : canvas.recorder.glyphColours())
        mutedGlyphs += c == muted ? 1 : 0;
    // Letters E..H (4), "+" under C, D, E, G, H (5) and F's name, off the route.
    const int nameF = getFactoryPresets()[47].name.removeCharacters(" ").length();
    // Spaces make no glyph, so they are taken out of F's name before counting. The sum holds only
    // while that name is drawn whole in its cell.
    EXPECT_EQ(mutedGlyphs, 4 + 5 + nameF);
}

// MAROLA stays off throughout, so the tide's path is drawn from the tide's own switch. The outline
// runs along the pad's edge from 0.5 to 131.5, and half the line's width on each side takes its
// bounds to 0 and 132.
TEST_F(MarolaStripTest, TheTideOnStepDrawsThePadsOutlineWhereverThePuckIs)
{
    padFace();
    rig.set(vorl::karvelin::param::marolaTide, 1.0f);
    rig.set(vorl::karvelin::param::marolaTideShape, 2.0f); // STEP
    rig.set(vorl::karvelin::param::marolaPadX, 0.2f);
    rig.set(vorl::karvelin::param::marolaPadY, 0.9f);
    const auto tideColour = palette().accent.withAlpha(static_cast<juce::uint8>(0x59));
    const auto paths = ofColour(paintMarks(), Mark::path, tideColour);
    ASSERT_EQ(paths.size(), 1u);
    const auto b = paths[0].bounds;
    EXPECT_NEAR(b.getX(), 0.0f, 0.6f);
    EXPECT_NEAR(b.getY(), 0.0f, 0.6f);
    EXPECT_NEAR(b.getRight(), 132.0f, 0.6f);
    EXPECT_NEAR(b.getBottom(), 132.0f, 0.6f);

    // SINE circles the puck's centre (held 0.3 from the edges) at 0.3.
    rig.set(vorl::karvelin::param::marolaTideShape, 0.0f);
    // The puck at (0.2, 0.9) is pulled in to a centre of (0.3, 0.7), or the circle would leave the
    // pad. Its right edge is then 0.5 + 78.6 + 0.5 = 79.6, and its bottom works out to 79.6 too.
    const auto circle = ofColour(paintMarks(), Mark::path, tideColour);
    ASSERT_EQ(circle.size(), 1u);
    EXPECT_NEAR(circle[0].bounds.getX(), 0.0f, 0.6f);                               // x from 0.3 - 0.3
    EXPECT_NEAR(circle[0].bounds.getRight(), 0.5f + 0.6f * 131.0f + 0.5f, 0.6f);    //   to 0.3 + 0.3
    EXPECT_NEAR(circle[0].bounds.getY(), 0.0f, 0.6f);                               // y up to 0.7 + 0.3
    EXPECT_NEAR(circle[0].bounds.getBottom(), 131.5f - 0.4f * 131.0f + 0.5f, 0.6f); //   down to 0.4

    rig.set(vorl::karvelin::param::marolaTide, 0.0f);
    EXPECT_TRUE(ofColour(paintMarks(), Mark::path, tideColour).empty());
}

// Knobs and shown puck are placed in opposite corners so that they cannot be confused: the knobs
// give a dot at (33.25, 33.25) and the shown puck one at (118.4, 118.4).
TEST_F(MarolaStripTest, WithMarolaOffThePadsDotIsDimAtTheKnobs)
{
    padFace();
    const auto& pal = palette();
    rig.set(vorl::karvelin::param::marolaPadX, 0.25f);
    rig.set(vorl::karvelin::param::marolaPadY, 0.75f);
    rig.processor.ferry.shownPuck[0] = 0.9f;
    rig.processor.ferry.shownPuck[1] = 0.1f;

    // The puck's dot is 9 px wide, against 8 for the ferry's. A missing dot answers (-1, -1),
    // which fails both coordinate checks.
    auto dotCentre = [&](juce::Colour c)
    {
        for (const auto& m : ofColour(paintMarks(), Mark::path, c))
            if (std::abs(m.bounds.getWidth() - 9.0f) < 0.5f)
                return m.bounds.getCentre();
        return juce::Point<float>(-1, -1);
    };
    const auto off = dotCentre(pal.dim);
    EXPECT_NEAR(off.x, 0.5f + 0.25f * 131.0f, 0.5f);
    EXPECT_NEAR(off.y, 131.5f - 0.75f * 131.0f, 0.5f);
    rig.set(vorl::karvelin::param::marolaOn, 1.0f);
    const auto on = dotCentre(pal.accent);
    EXPECT_NEAR(on.x, 0.5f + 0.9f * 131.0f, 0.5f);
    EXPECT_NEAR(on.y, 131.5f - 0.1f * 131.0f, 0.5f);
}

// With the puck at x 1, y 0, X has the whole weight and W has none, so the two bars show both ends
// of the range.
TEST_F(MarolaStripTest, CornerRowsShowLevelBarsForLitShoresWhileOn)
{
    padFace();
    vorl::test::fillShores(rig.processor, {{1, 9}});
    rig.set(vorl::karvelin::param::marolaOn, 1.0f);
    rig.processor.ferry.shownPuck[0] = 1.0f; // all on X
    rig.processor.ferry.shownPuck[1] = 0.0f;
    const auto accent = palette().accent;
    std::vector<Mark> bars;
    // Alpha is left out of the comparison because the bars are translucent accent. Their common
    // left edge at x 161 separates them from other accent shapes.
    for (const auto& m : paintMarks())
        if (m.kind != Mark::glyph && m.solid && m.colour.getRed() == accent.getRed() &&
            m.colour.getGreen() == accent.getGreen() && m.colour.getBlue() == accent.getBlue() &&
            std::abs(m.bounds.getX() - 161.0f) < 0.5f)
            bars.push_back(m);
    ASSERT_EQ(bars.size(), 2u); // W and X; Y and Z are empty
    // The track is 800 - 162 = 638 px long. W has no weight here, yet its bar is expected at 0.08
    // of the track, about 51 px, so a lit shore keeps a visible bar.
    EXPECT_NEAR(bars[0].bounds.getWidth(), 0.08f * (kW - 162), 0.5f);
    EXPECT_NEAR(bars[1].bounds.getWidth(), 1.0f * (kW - 162), 0.5f);
    EXPECT_EQ(bars[1].colour.getAlpha(), juce::roundToInt(0.45f * 255.0f));
}

// ------------------------------------------------------------------ shore menu

// The menu's items, top level and one level of submenus, by id.
struct Item
{
    juce::String text;
    bool enabled;
};
// Entries with id 0 (the header, separators and submenu titles) cannot be chosen and are left out
// of the map. topTexts receives those of the top level too, in menu order, a separator as an empty
// text.
std::map<int, Item> itemsOf(const juce::PopupMenu& menu, juce::StringArray* topTexts = nullptr)
{
    std::map<int, Item> out;
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.itemID != 0)
            out[item.itemID] = {item.text, item.isEnabled};
    }
    if (topTexts != nullptr)
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            topTexts->add(it.getItem().text);
    return out;
}

// The ids are the contract between shoreMenu and chooseShore: 1 is the knobs, 2 is EMPTY, 100 + i
// is factory preset i and 1000 + i is file i. The factory list must stay within 900 entries, or
// its ids would run into those of the files.
TEST_F(MarolaStripTest, TheMenuOffersTheKnobsTheFactoryListAndEmptyWhenSet)
{
    juce::Array<juce::File> files;
    juce::StringArray top;
    auto items = itemsOf(strip.shoreMenu(1, files), &top);
    EXPECT_TRUE(files.isEmpty());
    EXPECT_EQ(top, juce::StringArray({"SHORE B", "THE KNOBS NOW  (INIT)", "A FACTORY PRESET", "", "EMPTY"}));
    EXPECT_FALSE(items.at(2).enabled); // B is empty
    EXPECT_TRUE(items.at(1).enabled);

    const auto& presets = getFactoryPresets();
    for (std::size_t i = 0; i < presets.size(); ++i)
        EXPECT_EQ(items.at(100 + static_cast<int>(i)).text, presets[i].name);

    // One submenu per run of a category, in the plural, INIT as it is.
    juce::StringArray runs;
    // A submenu starts wherever the category differs from the preset before it, so the order of
    // the factory list matters: a category that came back later in the list would get a second
    // submenu.
    for (std::size_t i = 0; i < presets.size(); ++i)
        if (i == 0 || presets[i].category != presets[i - 1].category)
            runs.add(presets[i].category == "INIT" ? presets[i].category : presets[i].category + "S");
    juce::StringArray submenus;
    // Kept in a local because the iterators, and the submenu reached through them, refer to the
    // menu's own items and need it alive for the whole loop.
    auto menu = strip.shoreMenu(1, files);
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text == "A FACTORY PRESET")
            for (juce::PopupMenu::MenuItemIterator sub(*it.getItem().subMenu); sub.next();)
                submenus.add(sub.getItem().text);
    EXPECT_EQ(submenus, runs);
    EXPECT_EQ(submenus[0], "INIT");
    EXPECT_TRUE(submenus.contains("BASSS"));

    vorl::test::fillShores(rig.processor, {{1, 9}});
    EXPECT_TRUE(itemsOf(strip.shoreMenu(1, files)).at(2).enabled);
}

// The same shore index goes by two names: 1 is corner X or shore B, 3 is corner Z or shore D. The
// header gives both, since the undo step speaks of the shore.
TEST_F(MarolaStripTest, OnThePadFaceTheHeaderNamesTheCorner)
{
    padFace();
    juce::Array<juce::File> files;
    juce::StringArray top;
    itemsOf(strip.shoreMenu(3, files), &top);
    EXPECT_EQ(top[0], "CORNER Z  (SHORE D)");
    top.clear();
    itemsOf(strip.shoreMenu(1, files), &top);
    EXPECT_EQ(top[0], "CORNER X  (SHORE B)");
}

// Files are picked by extension from the folder itself, without going into Deep. They hold just
// "x" and are listed all the same, so the contents do not matter until one is chosen.
TEST_F(MarolaStripTest, MyPresetsListsThePresetFilesOfTheFolderOnly)
{
    const auto folder = VorlKarvelinProcessor::getUserPresetFolder();
    ASSERT_TRUE(folder.getChildFile("Deep").createDirectory());
    ASSERT_TRUE(folder.getChildFile("Mine.karvelin").replaceWithText("x"));
    ASSERT_TRUE(folder.getChildFile("notes.txt").replaceWithText("x"));
    ASSERT_TRUE(folder.getChildFile("Deep").getChildFile("Under.karvelin").replaceWithText("x"));

    // Filled by shoreMenu alongside the items, so that id 1000 + i stands for files[i]. The same
    // array has to be handed to chooseShore with the answer.
    juce::Array<juce::File> files;
    juce::StringArray top;
    auto items = itemsOf(strip.shoreMenu(2, files), &top);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].getFileName(), "Mine.karvelin");
    EXPECT_TRUE(top.contains("MY PRESETS"));
    EXPECT_EQ(items.at(1000).text, "Mine");
}

// The cutoff is moved away from its starting value, yet the shore is still called INIT: the name
// is that of the loaded preset, while the values are those the knobs have now.
TEST_F(MarolaStripTest, TheKnobsIntoBWithInitNameTheShoreAndTheStep)
{
    rig.set(param::cutoff, 900.0f);
    rig.freshHistory();
    strip.chooseShore(1, 1, {});
    const auto& b = rig.processor.shores[1];
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->name, "INIT");
    EXPECT_EQ(b->values, rig.processor.presentValues());
    EXPECT_EQ(rig.steps(), juce::StringArray("SHORE B  INIT (THE KNOBS)"));
    EXPECT_EQ(said, juce::StringArray("SHORE B  |  INIT  |  UNDO TAKES IT BACK"));

    rig.processor.undoManager.undo();
    EXPECT_FALSE(rig.processor.shores[1].has_value());
}

// 147 is 100 + 47, the id of factory preset 47. The undo step keeps the preset's own spelling and
// the status line puts it in capitals; emptying is a step of its own.
TEST_F(MarolaStripTest, AFactoryPresetFillsTheShoreAndEmptyEmptiesIt)
{
    const auto& preset = getFactoryPresets()[47];
    strip.chooseShore(3, 147, {}); // corner row Z on the pad face: shore D
    ASSERT_TRUE(rig.processor.shores[3].has_value());
    EXPECT_EQ(rig.processor.shores[3]->name, preset.name);
    EXPECT_EQ(rig.processor.shores[3]->values, preset.values);

    strip.chooseShore(3, 2, {});
    EXPECT_FALSE(rig.processor.shores[3].has_value());
    EXPECT_EQ(rig.steps(), juce::StringArray(juce::String("SHORE D  " + preset.name), "SHORE D  EMPTY"));
    EXPECT_EQ(said, juce::StringArray(
                        juce::String("SHORE D  |  " + preset.name.toUpperCase() + "  |  UNDO TAKES IT BACK"),
                        "SHORE D  |  EMPTY  |  UNDO TAKES IT BACK"));
}

TEST_F(MarolaStripTest, APresetFileFillsTheShoreByItsName)
{
    rig.set(param::cutoff, 1234.0f);
    const auto folder = VorlKarvelinProcessor::getUserPresetFolder();
    ASSERT_TRUE(folder.createDirectory());
    const auto file = folder.getChildFile("Night Bus.karvelin");
    ASSERT_TRUE(file.replaceWithText(rig.processor.makeStateTree().toXmlString()));
    // Moves the knob away after saving, so that 1234 in the shore can only have come from the file
    // and not from the present knobs.
    rig.set(param::cutoff, 300.0f);
    rig.freshHistory();

    strip.chooseShore(2, 1000, {file});
    const auto& c = rig.processor.shores[2];
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->name, "Night Bus");
    EXPECT_NEAR(c->values[param::cutoff], 1234.0f, 0.01f);
    EXPECT_EQ(rig.steps(), juce::StringArray("SHORE C  Night Bus"));
    EXPECT_EQ(said, juce::StringArray("SHORE C  |  NIGHT BUS  |  UNDO TAKES IT BACK"));
}

// A file that is no preset (or went away) changes nothing and makes no step,
// so the status line says what happened and offers no undo.
TEST_F(MarolaStripTest, AnUnreadablePresetFileChangesNothingAndSaysSo)
{
    // Shore B is filled first so that a failed load which emptied it would show. Filling it this
    // way adds no undo step, which the count of 0 below depends on.
    vorl::test::fillShores(rig.processor, {{1, 9}});
    const auto before = rig.processor.shores;
    const auto folder = VorlKarvelinProcessor::getUserPresetFolder();
    ASSERT_TRUE(folder.createDirectory());
    const auto junk = folder.getChildFile("Junk.karvelin");
    ASSERT_TRUE(junk.replaceWithText("<A>not a preset</A>"));
    const auto gone = folder.getChildFile("Gone.karvelin");

    // Id 1000 takes the first file, well-formed XML that is no preset, and 1001 the second, which
    // was never created. The two failures have different texts.
    strip.chooseShore(1, 1000, {junk, gone});
    strip.chooseShore(1, 1001, {junk, gone});
    EXPECT_EQ(rig.processor.shores[1]->name, before[1]->name);
    EXPECT_EQ(rig.processor.shores[1]->values, before[1]->values);
    EXPECT_EQ(rig.steps().size(), 0);
    EXPECT_EQ(said, juce::StringArray({"SHORE B  |  NOT A PRESET FILE", "SHORE B  |  FILE NOT FOUND"}));
}

// Result 0 is what a dismissed menu gives, and it must stay silent. The other pairs may put
// something on the status line, but must not offer an undo, because there is no step to take back.
TEST_F(MarolaStripTest, IdsOutsideTheMenuAndShoreAChangeNothing)
{
    strip.chooseShore(1, 0, {});
    EXPECT_TRUE(said.isEmpty());
    const int pastTheList = 100 + static_cast<int>(getFactoryPresets().size());
    // In order: two ids in the gap between EMPTY and the factory list, one just past that list, a
    // file id with no files, shore A, an index past H, a negative index, and EMPTY on a shore that
    // is already empty.
    for (const auto& [index, result] :
         {std::pair{1, 3}, {1, 99}, {1, pastTheList}, {1, 1000}, {0, 1}, {8, 101}, {-1, 1}, {1, 2}})
        strip.chooseShore(index, result, {});
    for (const auto& shore : rig.processor.shores)
        EXPECT_FALSE(shore.has_value());
    EXPECT_EQ(rig.steps().size(), 0);
    for (const auto& s : said)
        EXPECT_FALSE(s.contains("UNDO")) << s;
}

} // namespace
