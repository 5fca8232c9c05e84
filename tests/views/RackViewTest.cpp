// ZE ZIDUZ, the rack editor, without a display: the floor's geometry and
// free-cell search, how cables and dials are drawn, the value texts, the
// live outputs read from the display record, the gestures through
// synthesised mouse events (each one named undo step with its change
// gestures balanced) and what the menus list and do when a choice comes in.

#include "RackViewScene.h"
#include "controls/Rig.h"

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/Params.h"
#include "ui/kit/Skin.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

namespace fk = vorl::freskavi;
using View = fk::ui::RackView;
using vorl::test::mouseAt;

const juce::ModifierKeys kLeft{juce::ModifierKeys::leftButtonModifier};
// The left button stays among the flags, so a gesture with these keys reads as a shift-drag and
// not as a move with a key held.
const juce::ModifierKeys kShift{juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier};

// Builds an event that carries both the press position and the present one, because a drag is
// measured from where it began. With `down` equal to `now` it stands for the press itself, and the
// last argument then says that the mouse has not been dragged.
juce::MouseEvent dragAt(juce::Component& c, juce::Point<float> down, juce::Point<float> now,
                        juce::ModifierKeys mods = kLeft, int clicks = 1)
{
    // One time serves as both the event's and the press's time, so the gesture seems to take no
    // time and nothing in these tests hangs on how fast they run.
    const auto t = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), now, mods, 0, 0, 0, 0, 0, &c,
                            &c, t, down, t, clicks, down != now);
}

// Wind 0's front parameter in slot `slot`.
int front(int slot)
{
    return vorl::karvelin::kFirstWindParam + slot;
}

// Builds a module without a patch to take an id from: the caller picks the id and must keep it
// unique within the patch it goes into. The position is not checked, so a test can stand a module
// off the grid (y = 2.6) or on top of another. The knobs start at the defaults of the type's spec.
fk::Module moduleAt(fk::ModuleType type, float x, float y, int id)
{
    fk::Module m;
    m.id = id;
    m.type = type;
    m.x = x;
    m.y = y;
    const auto& spec = fk::getModuleSpec(type);
    for (int k = 0; k < spec.numKnobs; ++k)
        m.p[static_cast<std::size_t>(k)] = spec.knobs[static_cast<std::size_t>(k)].def;
    return m;
}

// The default rack (ids 1 KEYBOARD, 2 LFO, 3 OSC, 4 NOISE, 5 FILTER ENV,
// 6 FILTER, 7 AMP ENV, 8 VCA, 9 OUT) with a SINE (id 10) at cell (0, 2).
class RackViewTest : public ::testing::Test
{
protected:
    // Hides `fk::kSine` inside the tests: the bare name is the id of the extra module, 10, while
    // `fk::kSine` is the module type. Mixing the two up compiles where an int is wanted.
    static constexpr int kSine = 10;

    RackViewTest()
    {
        auto rack = fk::makeDefaultRack();
        auto& patch = rack.patches[0];
        patch.modules.push_back(fk::makeModule(patch, fk::kSine, 0, 2, fk::kRoleNone));
        // Goes through `use` so that the rack is published and the history cleared before a test
        // begins; the SINE added here therefore never shows up among the steps.
        use(rack);
        view.onSay = [this](const juce::String& s) { said.add(s); };
    }

    // Replaces the whole rack behind the undo history's back. The order matters: the rack is
    // written first, then published, and the history is cleared last, so that what a test counts
    // and undoes starts from this rack.
    void use(const fk::Rack& rack)
    {
        rig.processor.rack = rack;
        rig.processor.publish();
        rig.freshHistory();
    }

    // A reference into the processor's live rack, wind 0. References to its modules or cables do
    // not outlive a gesture that adds or removes one, since the vectors may move their contents.
    const fk::Patch& patch() const { return rig.processor.rack.patches[0]; }
    // The id must be on the floor: `findModule` gives a null pointer for a missing one, and it is
    // dereferenced here unchecked. Tests that take a module away ask `view.findModule` directly
    // instead.
    const fk::Module& module(int id) const { return *view.findModule(id); }
    float value(int id, int knob) const { return rig.processor.getModuleValue(0, id, knob); }
    juce::Point<float> knob(int id, int k) const { return View::knobCentre(module(id), k); }
    // A point in the title row, 30 px right of and 8 px below the box's corner. It meets neither a
    // pin nor a knob, so a press there grabs the module and a hover shows its help.
    juce::Point<float> title(int id) const
    {
        return View::moduleBounds(module(id)) + juce::Point<float>{30, 8};
    }

    // Press at `from`, drag through `to`, release there.
    void stroke(juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = kLeft)
    {
        // The three events share `from` as their press position, so the view sees a travel of `to
        // - from` in a single drag event. A test that needs something to happen halfway sends its
        // events by hand.
        view.mouseDown(dragAt(view, from, from, mods));
        view.mouseDrag(dragAt(view, from, to, mods));
        view.mouseUp(dragAt(view, from, to, mods));
    }

    // A press and a release on the same spot with no drag event between them.
    void click(juce::Point<float> at, juce::ModifierKeys mods = kLeft)
    {
        view.mouseDown(mouseAt(view, at, mods));
        view.mouseUp(mouseAt(view, at, mods));
    }

    vorl::test::Rig rig;
    // Built from `rig.processor`, so `rig` has to be declared before it: members are constructed
    // in this order and destroyed in the reverse one, which keeps the processor alive as long as
    // the view.
    View view{rig.processor};
    juce::StringArray said;
};

// --- geometry ---

TEST_F(RackViewTest, ModuleBoxesKnobColumnsAndTheLastCell)
{
    const auto& osc = module(3); // two cells wide
    // Cells are 144 px wide and a box leaves 4 px free on either side: 2 x 144 - 8 = 280 for two
    // cells, 144 - 8 = 136 for one.
    EXPECT_FLOAT_EQ(View::moduleWidth(osc), 280.0f);
    EXPECT_EQ(View::knobColumns(osc), 8); // U = 228

    const auto& sine = module(kSine); // one cell wide
    EXPECT_FLOAT_EQ(View::moduleWidth(sine), 136.0f);
    // 136 less 26 on either side leaves 84, three columns of 28. The first centre is thus half a
    // column in, at 4 + 26 + 14 = 44, and knob 3 wraps to the first column of the second row, 38
    // px lower.
    EXPECT_EQ(View::knobColumns(sine), 3);
    EXPECT_FLOAT_EQ(View::knobCentre(sine, 3).y - View::knobCentre(sine, 0).y, 38.0f);
    EXPECT_FLOAT_EQ(View::knobCentre(sine, 3).x, View::knobCentre(sine, 0).x);
    EXPECT_FLOAT_EQ(View::knobCentre(sine, 0).x, 4 + 26 + 14);

    // The last cell, column 7 of 8 and row 3 of 4: its corner is at 7 x 144 + 4 = 1012 and 3 x 104
    // + 4 = 316. The right edge, 1148, keeps 4 px to the floor's 1152.
    const auto corner = moduleAt(fk::kVca, 7, 3, 50);
    EXPECT_EQ(View::moduleBounds(corner), juce::Point<float>(1012, 316));
    EXPECT_FLOAT_EQ(View::moduleBounds(corner).x + View::moduleWidth(corner), 1148.0f);
    // Pins sit 6 px inside the box's edges, the first one 26 px below its top and the next input
    // 17 px lower; the output's x is 1148 - 6 = 1142.
    EXPECT_EQ(View::inputPin(corner, 1), juce::Point<float>(1018, 316 + 26 + 17));
    EXPECT_EQ(View::outputPin(corner, 0), juce::Point<float>(1142, 342));
}

TEST_F(RackViewTest, HitTestsFollowTheBoxesAndPins)
{
    // The finders return the knob's or pin's index and hand the module's id back through this
    // argument. It is reset before later calls so that a stale 3 cannot pass for a fresh answer.
    int id = -1;
    // A knob's box reaches just short of 15 px to the side. Columns are narrower than 30 px, so
    // neighbouring boxes overlap: at 14.9 px the point is already within the next knob's reach
    // too, and the lower index wins.
    EXPECT_EQ(view.findKnobAt(knob(3, 5) + juce::Point<float>{14.9f, 12.9f}, id), 5);
    EXPECT_EQ(id, 3);
    id = -1;
    EXPECT_EQ(view.findKnobAt(knob(3, 5) + juce::Point<float>{15.0f, 0}, id), 6); // the next column's box
    EXPECT_EQ(view.findInputAt(View::inputPin(module(6), 2) + juce::Point<float>{7.9f, 0}, id), 2);
    EXPECT_EQ(id, 6);
    // The pin's radius is exclusive: 7.9 px away still hits, 8.0 does not.
    EXPECT_EQ(view.findInputAt(View::inputPin(module(6), 2) + juce::Point<float>{8.0f, 0}, id), -1);
    EXPECT_EQ(view.findModuleAt(title(6)), 6);
    EXPECT_EQ(view.findModuleAt({1100, 300}), -1);
}

// The arguments are the wished cell, the width in cells, the patch and, optionally, the id of a
// module to overlook. That last one lets a module being moved land on the cell it already holds.
TEST_F(RackViewTest, FreeCellsAreSearchedRingByRingUpperRowsFirst)
{
    fk::Patch p;
    p.modules = {moduleAt(fk::kVca, 3, 1, 1)};
    using Cell = std::optional<juce::Point<int>>;
    EXPECT_EQ(View::freeCellNear({4, 1}, 1, p), Cell({4, 1}));
    EXPECT_EQ(View::freeCellNear({3, 1}, 1, p), Cell({2, 0}));    // ring 1, top row, leftmost
    EXPECT_EQ(View::freeCellNear({3, 1}, 1, p, 1), Cell({3, 1})); // itself ignored
    p.modules.push_back(moduleAt(fk::kFilter, 1, 0, 2));          // covers (1,0) and (2,0)
    EXPECT_EQ(View::freeCellNear({3, 1}, 1, p), Cell({3, 0}));
    // The wished pair (2,1) and (3,1) fails on the VCA. Ring 1 starts at its top row: (1,0) and
    // (2,0) belong to the FILTER, while (3,0) and (4,0) are both free.
    EXPECT_EQ(View::freeCellNear({2, 1}, 2, p), Cell({3, 0})); // (1,0) and (2,0) taken, (3,0) fits two
    // Two cells from column 7 would need a column 8. Row -1 of ring 1 lies off the floor, so the
    // first fit is (6,0), covering columns 6 and 7.
    EXPECT_EQ(View::freeCellNear({7, 0}, 2, p), Cell({6, 0})); // a wide module never leaves the floor
    // The ring has to grow to 6 before its top row, 9 - 6 = 3, is on the floor. That row runs from
    // column -3, and the first column that exists is 0.
    EXPECT_EQ(View::freeCellNear({3, 9}, 1, p), Cell({0, 3})); // rows below the floor are skipped

    const auto full = vorl::test::fullFloor();
    EXPECT_FALSE(View::freeCellNear({3, 1}, 1, full).has_value());
    // Module 11 of the full floor stands at column 11 % 8 = 3 and row 11 / 8 = 1, the very cell
    // asked for; overlooking it frees that cell.
    EXPECT_EQ(View::freeCellNear({3, 1}, 1, full, full.modules[11].id), Cell({3, 1}));
}

// --- painting's parts ---

TEST_F(RackViewTest, CablesByKindAmountAndMute)
{
    fk::Cable muted;
    // The thickness goes by the size of the amount and not its sign, and muting leaves it alone:
    // the muted cable at -4 is drawn thick but faint, and the one at amount 0 thin but opaque.
    muted.amount = -4;
    muted.muted = true;
    auto look = View::cableLook(muted, 1, 1);
    EXPECT_FLOAT_EQ(look.thickness, 2.5f);
    EXPECT_EQ(look.alpha, 0x40);
    EXPECT_FALSE(look.dashed);

    fk::Cable none;
    none.amount = 0;
    look = View::cableLook(none, 1, 1);
    EXPECT_FLOAT_EQ(look.thickness, 1.2f);
    EXPECT_EQ(look.alpha, 0xff);

    fk::Cable owned;
    owned.front = 2;
    // The second argument is the destination now chosen on the front, the third the strength it is
    // driven with. A front cable is drawn strongly when its own `front` equals that destination
    // and the strength is not zero; otherwise it fades to 0x29.
    EXPECT_EQ(View::cableLook(owned, 2, 0.5f).alpha, 0xd9);
    EXPECT_TRUE(View::cableLook(owned, 2, 0.5f).dashed);
    EXPECT_FLOAT_EQ(View::cableLook(owned, 2, 0.5f).thickness, 1.2f);
    EXPECT_EQ(View::cableLook(owned, 2, 0.0f).alpha, 0x29); // the LFO does nothing
    EXPECT_EQ(View::cableLook(owned, 3, 0.5f).alpha, 0x29); // another owner
}

// The first argument is the knob's position from 0 to 1, the second whether its range spans zero.
// Angles are in radians clockwise from the top, where 2 pi is the top again.
TEST_F(RackViewTest, DialArcsStartAtTheTopOnlyWhenTheRangeSpansZero)
{
    constexpr float pi = juce::MathConstants<float>::pi;
    auto arc = View::valueArc(0.5f, true);
    EXPECT_FLOAT_EQ(arc.from, 2 * pi);
    EXPECT_FLOAT_EQ(arc.to, 2 * pi);
    arc = View::valueArc(0.0f, false);
    EXPECT_FLOAT_EQ(arc.from, arc.to);
    arc = View::valueArc(0.25f, true);
    // Below the middle the ends swap roles: `from` is the value's angle and `to` the top, so the
    // arc still runs clockwise. A quarter of the travel is 0.4 pi, hence 2 pi - 0.4 pi = 1.6 pi.
    EXPECT_FLOAT_EQ(arc.from, 1.6f * pi);
    EXPECT_FLOAT_EQ(arc.to, 2 * pi);
}

// A CONSTANT (VALUE -1..1) alone on the floor: its dial's value arc, drawn
// bright in the IN / OUT title colour over the dark track, starts at the top.
TEST_F(RackViewTest, ABipolarDialAtHalfTravelDrawsNoArc)
{
    fk::Rack rack;
    rack.patches[0].modules = {moduleAt(fk::kConstant, 2, 1, 1)};
    // Taken once from the local rack: the paints below change the knob's value but not where the
    // module stands.
    const auto centre = View::knobCentre(rack.patches[0].modules[0], 0);
    // Brightness on the dial's ring at an angle clockwise from twelve o'clock.
    const auto ringAt = [&](const juce::Image& image, float turns)
    {
        // Turns count clockwise from the top, and y grows downwards on the image, hence (sin,
        // -cos). The ring is read 11 px from the centre.
        const float a = juce::MathConstants<float>::twoPi * turns;
        const auto p = centre + juce::Point<float>{std::sin(a), -std::cos(a)} * 11.0f;
        return image.getPixelAt(juce::roundToInt(p.x), juce::roundToInt(p.y)).getBrightness();
    };
    // Changes the captured rack and installs it as a whole, so each paint starts from a published
    // rack, and on a blank image that keeps nothing of the previous arc.
    const auto paintWith = [&](float v)
    {
        rack.patches[0].modules[0].p[0] = v;
        use(rack);
        // Room for the whole view: 8 x 144 = 1152 across, and 4 x 104 = 416 of floor with the 18
        // px hint strip below it.
        juce::Image image(juce::Image::ARGB, 1152, 434, true);
        juce::Graphics g(image);
        view.paint(g);
        return image;
    };
    const auto middle = paintWith(0.0f); // position 0.5: both ends at the top
    EXPECT_LT(ringAt(middle, 0.1f), 0.4f);
    EXPECT_LT(ringAt(middle, -0.2f), 0.4f);
    // Position 0.75 ends the arc at 2.4 pi, 0.2 turns past the top. The reading at 0.1 turns is in
    // the middle of it, the one at -0.2 on the bare track.
    const auto up = paintWith(0.5f); // from the top to 0.75 of the travel
    EXPECT_GT(ringAt(up, 0.1f), 0.5f);
    EXPECT_LT(ringAt(up, -0.2f), 0.4f);
    const auto down = paintWith(-1.0f); // from the sweep's start to the top
    EXPECT_LT(ringAt(down, 0.1f), 0.4f);
    EXPECT_GT(ringAt(down, -0.2f), 0.5f);
}

// The floor and the cables are kept as images between paints: whatever the
// rack, the front values or the hover change shows at the next paint.
TEST_F(RackViewTest, EveryChangeShowsAtTheNextPaint)
{
    // One image painted over and over, as a window is.
    juce::Image image(juce::Image::ARGB, 1152, 434, true);
    juce::Graphics g(image);
    const auto out = View::outputPin(module(kSine), 0);
    // Paints the whole view and reads one pixel. Calling it is what counts as the next paint, so
    // the order of these calls among the changes is part of the test.
    const auto paintAndRead = [&](juce::Point<float> p)
    {
        view.paint(g);
        return image.getPixelAt(juce::roundToInt(p.x), juce::roundToInt(p.y));
    };
    const auto floorAt = juce::Point<float>{70, 300}; // under where a module will stand
    const auto empty = paintAndRead(floorAt);
    auto rack = rig.processor.rack;
    // Row 2.6 puts the box's top at 2.6 x 104 + 4 = 274.4, so the pixel read at y = 300 falls
    // inside the new module.
    rack.patches[0].modules.push_back(moduleAt(fk::kVca, 0, 2.6f, 77));
    rig.processor.setRackLive(rack);
    EXPECT_NE(paintAndRead(floorAt), empty);

    // The live output lights its pin without any other change.
    const auto dark = paintAndRead(out);
    // Written straight into the display record, with no rack change and no repaint request: a
    // cached floor or cable image must not hold back the pins' light.
    view.display.moduleIds[0][0] = kSine;
    view.display.moduleOut[0][0] = 1.0f;
    view.display.moduleCount[0] = 1;
    EXPECT_GT(paintAndRead(out).getBrightness(), dark.getBrightness() + 0.2f);

    // A cable appears, and goes again with an undo.
    const auto pm = View::inputPin(module(kSine), 1) + juce::Point<float>{-4, 0};
    const auto before = paintAndRead(pm);
    // A copy, not a reference: the cable drawn next changes the live rack, and the undo is
    // measured against this one.
    const auto rackBefore = rig.processor.rack;
    stroke(out, View::inputPin(module(kSine), 1));
    EXPECT_NE(paintAndRead(pm), before);
    rig.processor.undoManager.undo();
    EXPECT_EQ(rig.processor.rack, rackBefore);
    EXPECT_EQ(rig.steps(), juce::StringArray());
    EXPECT_EQ(paintAndRead(pm), before);

    // A front value moves its dial's pointer.
    const auto tip = View::knobCentre(module(6), 2) + juce::Point<float>{0, -5}; // RES pointing up at half
    // At half travel the pointer stands upright and crosses the pixel 5 px above the centre; at 0
    // it has swung away, and that pixel has to change.
    rig.set(front(fk::slotRes), 0.5f);
    const auto upright = paintAndRead(tip);
    rig.set(front(fk::slotRes), 0.0f);
    EXPECT_NE(paintAndRead(tip), upright);
}

TEST_F(RackViewTest, ValueTexts)
{
    struct Case
    {
        fk::ModuleType type;
        int knob;
        float v;
        const char* text;
    };
    // Exact halves go to the even neighbour: 12.5 Hz reads 12 but 13.5 reads 14, and 12.5% reads
    // 12%. Units change with size (1500 ms is 1.50 s), semitones show decimals when they have
    // some, a choice beyond the last takes the last name, and a switch at 0.4 is OFF.
    const Case cases[] = {
        {fk::kFilter, 1, 2400, "2.40 kHz"},  {fk::kFilter, 1, 440, "440 Hz"},
        {fk::kLfo, 1, 5, "5.00 Hz"},         {fk::kLfo, 1, 12.5f, "12 Hz"},
        {fk::kLfo, 1, 13.5f, "14 Hz"},       {fk::kEnv, 0, 1500, "1.50 s"},
        {fk::kEnv, 0, 2, "2.0 ms"},          {fk::kEnv, 0, 300.5f, "300 ms"},
        {fk::kSine, 0, 12, "+12 st"},        {fk::kSine, 0, -7.5f, "-7.50 st"},
        {fk::kSine, 0, 0, "0 st"},           {fk::kSine, 0, 3.004f, "+3.004 st"},
        {fk::kSine, 1, 10.5f, "+10 ct"},     {fk::kSine, 1, -3, "-3 ct"},
        {fk::kFold, 0, 2, "x 2.0"},          {fk::kConstant, 0, 0.5f, "+50%"},
        {fk::kConstant, 0, -0.125f, "-12%"}, {fk::kSine, 4, 0.125f, "12%"},
        {fk::kSine, 4, 0.8f, "80%"},         {fk::kLfo, 0, 2, "SAW"},
        {fk::kLfo, 0, 99, "DRIFT"},          {fk::kSine, 2, 1, "ON"},
        {fk::kSine, 2, 0.4f, "OFF"},         {fk::kSteps, 8, 6.5f, "6"},
        {fk::kSlew, 0, 5, "5.0 ms"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(View::formatValue(c.type, c.knob, c.v, 0), c.text) << c.type << " " << c.knob << " " << c.v;

    // The last argument is the OSC's mode, which decides what its knob 1 means: wave names in mode
    // 0, frequency ratios in mode 3, another list in mode 1. The tables differ, so the mode must
    // be that of the module shown.
    EXPECT_EQ(View::formatValue(fk::kOsc, 1, 1, 0), "PULSE");
    EXPECT_EQ(View::formatValue(fk::kOsc, 1, 3, 3), "1 : 2");
    EXPECT_EQ(View::formatValue(fk::kOsc, 1, 40, 1), "STEPS"); // clamped to the last name
}

TEST_F(RackViewTest, NamesAndLabelsFollowRolesAndTheOscMode)
{
    // Two modules of the same type are told apart by their role; one without a special role name
    // falls back on its type's.
    EXPECT_EQ(view.nameOf(module(5)), "FILTER ENV");
    EXPECT_EQ(view.nameOf(module(7)), "AMP ENV");
    EXPECT_EQ(view.nameOf(module(6)), "FILTER");
    EXPECT_EQ(view.knobLabel(module(3), 4), "SHAPE");
    // The OSC's mode is bound to the front, so setting the parameter is enough to change the
    // labels and value texts, with the rack untouched.
    rig.set(front(fk::slotOscMode), 3); // FM
    EXPECT_EQ(view.knobLabel(module(3), 4), "FEEDBACK");
    EXPECT_EQ(view.knobLabel(module(3), 6), "DEPTH");
    EXPECT_EQ(view.valueText(module(3), 1), "1 : 0.5");
}

TEST_F(RackViewTest, LiveOutputsReadOnlyTheCountedEntriesLastOneWinning)
{
    // The record is filled by hand: two entries for module 6, and a third for module 3 that the
    // count of 2 leaves out.
    auto& d = view.display;
    d.moduleIds[0][0] = 6;
    d.moduleOut[0][0] = 0.2f;
    d.moduleIds[0][1] = 6;
    d.moduleOut[0][1] = -0.7f;
    d.moduleIds[0][2] = 3;
    d.moduleOut[0][2] = 0.9f;
    d.moduleCount[0] = 2;
    EXPECT_FLOAT_EQ(view.liveOutput(6), -0.7f);
    EXPECT_FLOAT_EQ(view.liveOutput(3), 0.0f); // past the count

    // A count the arrays cannot hold reads them to their end and no further.
    d.moduleIds[0][31] = 9;
    // The last slot the arrays have. Finding it under a count of 100000 shows the count cut to 32
    // and not thrown away.
    d.moduleOut[0][31] = 0.5f;
    d.moduleCount[0] = 100000;
    EXPECT_FLOAT_EQ(view.liveOutput(9), 0.5f);
    d.moduleCount[0] = -4;
    EXPECT_FLOAT_EQ(view.liveOutput(6), 0.0f);
    juce::Image image(juce::Image::ARGB, 1152, 434, true);
    juce::Graphics g(image);
    // No expectation follows: painting has to get through with this count, which it can do because
    // the count is limited before it serves as an index.
    d.moduleCount[0] = 1 << 30;
    view.paint(g);
}

// Taller than its viewport and scrolled, the view keeps its hint strip at
// the bottom of what shows.
TEST_F(RackViewTest, TheHintStripFollowsTheVisibleBottom)
{
    juce::Viewport viewport;
    viewport.setSize(1152, 300);
    viewport.setScrollBarsShown(false, false);
    // Twice the viewport's height, so it can be scrolled: from 100 on, the rows 100 to 400 show,
    // and an 18 px strip at their bottom begins at 382.
    view.setSize(1152, 600);
    // False keeps the viewport from owning the view, which is a member of the fixture and would
    // otherwise be deleted twice. It is taken out again below, before the viewport goes.
    viewport.setViewedComponent(&view, false);
    viewport.setViewPosition(0, 100);
    juce::Image image(juce::Image::ARGB, 1152, 600, true);
    juce::Graphics g(image);
    view.paint(g);
    viewport.setViewedComponent(nullptr, false);

    // The colours come from the skin in use, so the check holds whichever one is selected.
    const auto& palette =
        vorl::karvelin::getPalette(static_cast<vorl::karvelin::Skin>(vorl::karvelin::currentSkin()));
    const auto strip = palette.floor.brighter(0.06f);
    EXPECT_EQ(image.getPixelAt(1140, 392), strip); // 382..400: the visible bottom
    EXPECT_EQ(image.getPixelAt(1140, 380), palette.floor);
    EXPECT_EQ(image.getPixelAt(1140, 595), palette.floor); // the component's bottom
}

// --- gestures ---

TEST_F(RackViewTest, HoverTextsNameWhatIsUnderTheMouse)
{
    // A hover needs no button: `mouseMove` alone sets the text, the module and the knob. The
    // checks run on one view in sequence, so they also show that a new target clears what the last
    // one left, such as the knob's index over a title.
    view.mouseMove(mouseAt(view, View::inputPin(module(6), 0)));
    EXPECT_EQ(view.hoverText, "FILTER  IN  (IN)  |  2 CABLES  |  CLICK: AMOUNT, MUTE, PULL");
    EXPECT_EQ(view.hoverModule, 6);
    view.mouseMove(mouseAt(view, View::inputPin(module(6), 2)));
    EXPECT_EQ(view.hoverText, "FILTER  ENV  (IN)  |  1 CABLE  |  CLICK: AMOUNT, MUTE, PULL");
    view.mouseMove(mouseAt(view, View::outputPin(module(3), 0)));
    EXPECT_EQ(view.hoverText, "OSC  OUT  (OUT)  |  DRAG IT TO AN INPUT");
    view.mouseMove(mouseAt(view, knob(kSine, 1)));
    EXPECT_EQ(view.hoverText, "SINE  FINE  0 ct");
    EXPECT_EQ(view.hoverKnob, 1);
    view.mouseMove(mouseAt(view, knob(6, 1)));
    EXPECT_TRUE(view.hoverText.endsWith("  |  THE FRONT PANEL'S KNOB")) << view.hoverText;
    view.mouseMove(mouseAt(view, title(kSine)));
    EXPECT_EQ(view.hoverText, juce::String(fk::getModuleSpec(fk::kSine).help));
    EXPECT_EQ(view.hoverKnob, -1);
    view.mouseMove(mouseAt(view, {1100, 300}));
    EXPECT_EQ(view.hoverText, "");
    EXPECT_EQ(view.hoverModule, -1);
}

TEST_F(RackViewTest, AKnobDraggedUpEightyPixelsMovesHalfItsTravelATenthWithShift)
{
    const auto at = knob(kSine, 1); // FINE, -100..100, at 0
    // The full travel takes 160 px, so 80 px up is half of it: from 0, the middle of -100..100, to
    // the upper end.
    stroke(at, at - juce::Point<float>{0, 80});
    EXPECT_FLOAT_EQ(value(kSine, 1), 100.0f);
    EXPECT_EQ(rig.steps(), juce::StringArray("SINE  FINE  +100 ct"));

    // With shift the same 80 px make a tenth of the travel, 20 of 200 ct, a fifth of the normal
    // speed. The drag starts from the 100 reached above, hence 80.
    stroke(at, at + juce::Point<float>{0, 80}, kShift); // a tenth of the travel down: -20 ct
    EXPECT_NEAR(value(kSine, 1), 80.0f, 1e-3f);
    // Far beyond the travel: the value stops at the range's end and the stroke is still one step.
    stroke(at, at + juce::Point<float>{0, 2000});
    EXPECT_FLOAT_EQ(value(kSine, 1), -100.0f);
    EXPECT_EQ(rig.steps().size(), 3);
    EXPECT_EQ(view.dragMode, View::Drag::none);

    rig.processor.undoManager.undo();
    EXPECT_NEAR(value(kSine, 1), 80.0f, 1e-3f);
}

TEST_F(RackViewTest, AFrontBoundKnobTurnsItsParameterInOneNamedGesture)
{
    const int cutoff = front(fk::slotCutoff);
    // Compared as knob positions from 0 to 1, because the drag is linear in position: 40 of 160 px
    // is 0.25, whatever that is in the parameter's own unit.
    const float start = modToKnob(fk::kFilter, 1, rig.raw(cutoff));
    const auto at = knob(6, 1);
    stroke(at, at + juce::Point<float>{0, 40});
    EXPECT_NEAR(modToKnob(fk::kFilter, 1, rig.raw(cutoff)), start - 0.25f, 1e-3f);
    EXPECT_EQ(rig.begins[cutoff], 1);
    EXPECT_EQ(rig.ends[cutoff], 1);
    EXPECT_EQ(rig.steps(), juce::StringArray("FILTER  CUTOFF  " + view.valueText(module(6), 1)));
    EXPECT_FLOAT_EQ(module(6).p[1],
                    fk::getModuleSpec(fk::kFilter).knobs[1].def); // the module's own knob stays
}

// The press opened the parameter's gesture; the module goes before the
// release (an undo, another sound): the release still closes it.
TEST_F(RackViewTest, AFrontKnobsGestureClosesWhenItsModuleIsGoneByTheRelease)
{
    const int cutoff = front(fk::slotCutoff);
    // Worked out while the FILTER still exists; `knob(6, 1)` after the erase would dereference a
    // null module.
    const auto at = knob(6, 1);
    view.mouseDown(dragAt(view, at, at));
    view.mouseDrag(dragAt(view, at, at + juce::Point<float>{0, 30}));
    auto rack = rig.processor.rack;
    // Ids count from 1 and the vector from 0, so index 5 is module 6.
    rack.patches[0].modules.erase(rack.patches[0].modules.begin() + 5); // the FILTER
    rig.processor.setRackLive(rack);
    view.mouseDrag(dragAt(view, at, at + juce::Point<float>{0, 60}));
    view.mouseUp(dragAt(view, at, at + juce::Point<float>{0, 60}));
    EXPECT_EQ(rig.begins[cutoff], 1);
    EXPECT_EQ(rig.ends[cutoff], 1);
    // The parameter whose gesture is open, -1 for none. The release closes by this number and not
    // by looking the module up, which would fail here.
    EXPECT_EQ(view.pressParameter, -1);
}

TEST_F(RackViewTest, ASwitchTogglesOnThePressAndMovingChangesNothing)
{
    const auto at = knob(kSine, 2); // KEY, on
    // The value is checked between press and drag to pin down that the press toggles, not the
    // release.
    view.mouseDown(dragAt(view, at, at));
    EXPECT_FLOAT_EQ(value(kSine, 2), 0.0f);
    view.mouseDrag(dragAt(view, at, at - juce::Point<float>{0, 100}));
    view.mouseUp(dragAt(view, at, at - juce::Point<float>{0, 100}));
    EXPECT_FLOAT_EQ(value(kSine, 2), 0.0f);
    click(at);
    EXPECT_FLOAT_EQ(value(kSine, 2), 1.0f);
    EXPECT_EQ(rig.steps(), juce::StringArray({"SINE  KEY  OFF", "SINE  KEY  ON"}));
}

TEST_F(RackViewTest, CablesOntoTheirOwnModuleOnceAndPastAFrontCable)
{
    const auto out = View::outputPin(module(kSine), 0);
    const auto pm = View::inputPin(module(kSine), 1);
    stroke(out, pm);
    // The default rack has twelve cables; this is the thirteenth.
    ASSERT_EQ(patch().cables.size(), 13u);
    const auto& c = patch().cables.back();
    // In order: source module and output, target module and input, amount, muted, and the front
    // destination that owns the cable, -1 for an ordinary one.
    EXPECT_EQ(c, (fk::Cable{kSine, 0, kSine, 1, 1.0f, false, -1}));
    EXPECT_EQ(rig.steps(), juce::StringArray("CABLE  SINE OUT > SINE PM"));
    EXPECT_EQ(said, juce::StringArray("CABLE  |  SINE OUT > SINE PM  |  UNDO TAKES IT BACK"));

    // (5, 5) is about 7.1 px from the pin's centre, within its 8 px, so the drop does reach the
    // input. The twin is refused with a message and leaves no step.
    stroke(out, pm + juce::Point<float>{5, 5});
    EXPECT_EQ(patch().cables.size(), 13u);
    EXPECT_EQ(said[1], "THAT CABLE IS THERE ALREADY");

    // LFO OUT > OSC PITCH exists as a front cable (PITCH): an ordinary one may join it.
    stroke(View::outputPin(module(2), 0), View::inputPin(module(3), 0));
    // An ordinary cable counts as a duplicate of ordinary ones, not of the front's: the front
    // cable comes and goes with its parameter, so it must not block this one.
    EXPECT_EQ(patch().cables.size(), 14u);
    EXPECT_EQ(patch().cables.back().front, -1);

    // Dropped on nothing: nothing.
    stroke(out, {900, 380});
    EXPECT_EQ(patch().cables.size(), 14u);
    EXPECT_EQ(rig.steps().size(), 2);
}

TEST_F(RackViewTest, AModuleMovedOntoATakenCellLandsOnTheNearestFreeOne)
{
    // The NOISE (1, 1) dropped on the FILTER ENV's cell (3, 1).
    const auto grab = title(4);
    // Keeps the grip: the target is given as a box corner, cell (3,1) at (436, 108), and the mouse
    // stays as far from the corner as it was at the press.
    const auto offset = grab - View::moduleBounds(module(4));
    stroke(grab, juce::Point<float>{144 * 3 + 4, 104 + 4} + offset);
    // The search goes round (3,1) with row 0 first. It ends at (2,1), the left neighbour, because
    // the upper cells of that ring are taken in this rack.
    EXPECT_FLOAT_EQ(module(4).x, 2.0f);
    EXPECT_FLOAT_EQ(module(4).y, 1.0f);
    EXPECT_EQ(rig.steps(), juce::StringArray("MOVE  NOISE"));

    // Part of the way onto a free cell: it snaps to the nearest.
    stroke(title(4), title(4) + juce::Point<float>{-10, 150});
    EXPECT_FLOAT_EQ(module(4).x, 2.0f);
    EXPECT_FLOAT_EQ(module(4).y, 2.0f);
}

// Every cell taken by the other modules: one more, standing off the grid,
// is dragged away and goes back to exactly where it stood.
TEST_F(RackViewTest, AModuleOnAFullFloorGoesBackWhereItWas)
{
    fk::Rack rack;
    auto& floor = rack.patches[0];
    floor = vorl::test::fullFloor();
    // A 33rd module, put in directly and so past the limit the menus keep. Its uneven position
    // lets the test tell a return to the old place from a snap to a cell.
    floor.modules.push_back(fk::makeModule(floor, fk::kVca, 0.3f, 0.92f, fk::kRoleNone));
    use(rack);
    const int id = floor.modules.back().id;
    const auto grab =
        View::moduleBounds(module(id)) + juce::Point<float>{30, 3}; // clear of the others' knobs
    view.mouseDown(dragAt(view, grab, grab));
    view.mouseDrag(dragAt(view, grab, grab + juce::Point<float>{300, 200}));
    // 300 px are 300 / 144 = 2.08 columns, so x is about 2.38 during the drag. The live rack moves
    // along before anything is recorded, and the release must therefore restore it itself.
    EXPECT_GT(module(id).x, 2.0f); // live while dragged
    view.mouseUp(dragAt(view, grab, grab + juce::Point<float>{300, 200}));
    EXPECT_FLOAT_EQ(module(id).x, 0.3f);
    EXPECT_FLOAT_EQ(module(id).y, 0.92f);
    EXPECT_EQ(rig.processor.rack, rack);
    EXPECT_EQ(rig.steps().size(), 0);
}

TEST_F(RackViewTest, MorphReachesAreDraggedAndTakenOut)
{
    // Groups count from 0 here and from 1 in the texts: group 2 is MORPH 3. While a group is
    // returned, a knob drag sets that group's reach and leaves the value alone.
    view.morphGroup = [] { return 2; };
    const auto at = knob(kSine, 1);
    // Half a pixel is 0.5 / 160 = 0.003 of the travel, under the 0.005 below which no reach is
    // kept.
    stroke(at, at - juce::Point<float>{0, 0.5f}); // 0.003: no reach
    EXPECT_TRUE(rig.processor.rack.morphs.empty());
    EXPECT_FLOAT_EQ(value(kSine, 1), 0.0f); // the value stays

    stroke(at, at - juce::Point<float>{0, 16});
    ASSERT_EQ(rig.processor.rack.morphs.size(), 1u);
    EXPECT_NEAR(view.reachOf(kSine, 1, 2), 0.1f, 1e-6f);
    EXPECT_EQ(view.hoverText, "MORPH 3  |  REACH +10% OF THE KNOB");
    EXPECT_EQ(rig.steps(), juce::StringArray("MORPH 3  SINE FINE"));

    // Dragged back within 0.005 of nothing: it disappears.
    stroke(at, at + juce::Point<float>{0, 15.5f});
    EXPECT_TRUE(rig.processor.rack.morphs.empty());

    stroke(at, at - juce::Point<float>{0, 40});
    // The press alone does it; no release is sent.
    view.mouseDown(mouseAt(view, at, vorl::test::kRightClick));
    EXPECT_TRUE(rig.processor.rack.morphs.empty());
    EXPECT_EQ(rig.steps()[rig.steps().size() - 1], "MORPH 3  FINE  OUT");
    EXPECT_EQ(said[said.size() - 1], "MORPH 3  |  THIS KNOB IS OUT OF THE GROUP");

    // A switch still toggles in MORPH EDIT.
    click(knob(kSine, 2));
    EXPECT_FLOAT_EQ(value(kSine, 2), 0.0f);
}

TEST_F(RackViewTest, ADoubleClickPutsAKnobBackToItsStartAsOneStep)
{
    const auto at = knob(kSine, 1);
    stroke(at, at - juce::Point<float>{0, 40});
    // Drops the step of the stroke above, so that what is listed below comes from the double-click
    // alone.
    rig.freshHistory();
    view.mouseDown(dragAt(view, at, at));
    view.mouseUp(dragAt(view, at, at));
    // The second press reports two clicks. Neither press moves the knob, so neither may leave a
    // step of its own beside START.
    view.mouseDown(dragAt(view, at, at, kLeft, 2));
    view.mouseDoubleClick(dragAt(view, at, at, kLeft, 2));
    view.mouseUp(dragAt(view, at, at, kLeft, 2));
    EXPECT_FLOAT_EQ(value(kSine, 1), 0.0f);
    EXPECT_EQ(rig.steps(), juce::StringArray("SINE  FINE  START"));

    // Front-bound: the parameter's default, in one named gesture.
    const int cutoff = front(fk::slotCutoff);
    // Moved off its default first, otherwise a double-click that did nothing would pass too.
    rig.set(cutoff, 300);
    rig.freshHistory();
    const auto c = knob(6, 1);
    view.mouseDown(dragAt(view, c, c));
    view.mouseUp(dragAt(view, c, c));
    view.mouseDown(dragAt(view, c, c, kLeft, 2));
    view.mouseDoubleClick(dragAt(view, c, c, kLeft, 2));
    view.mouseUp(dragAt(view, c, c, kLeft, 2));
    EXPECT_FLOAT_EQ(rig.raw(cutoff), vorl::karvelin::getParamSpec(cutoff).defaultValue);
    EXPECT_EQ(rig.steps(), juce::StringArray("FILTER  CUTOFF  START"));
    EXPECT_EQ(rig.begins[cutoff], rig.ends[cutoff]);

    // A switch is left alone by a double-click.
    view.mouseDoubleClick(dragAt(view, knob(kSine, 2), knob(kSine, 2), kLeft, 2));
    EXPECT_FLOAT_EQ(value(kSine, 2), 1.0f);
}

// The limit counts modules, not cells: here a cell is free under the mouse, yet 32 modules exist,
// and the click gives the message.
TEST_F(RackViewTest, APopupClickOnAFullFloorSaysSo)
{
    fk::Rack rack;
    rack.patches[0] = vorl::test::fullFloor();
    rack.patches[0].modules.pop_back();                              // one cell free: the floor under (7, 3)
    rack.patches[0].modules.push_back(moduleAt(fk::kVca, 0, 0, 99)); // 32 again, stacked
    use(rack);
    view.mouseDown(mouseAt(view, {1100, 380}, vorl::test::kRightClick));
    EXPECT_EQ(said, juce::StringArray("ZE ZIDUZ  |  32 MODULES IS THE MOST A LAYER HOLDS"));
}

// --- menus ---

struct Item
{
    int id;
    juce::String text;
    bool enabled, ticked, header;
};

// Copies one level of a menu, headers and separators included, so the indices used below count
// those as well. The result holds its own strings and outlives a temporary menu.
std::vector<Item> itemsOf(const juce::PopupMenu& menu)
{
    std::vector<Item> out;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& i = it.getItem();
        out.push_back({i.itemID, i.text, i.isEnabled, i.isTicked, i.isSectionHeader});
    }
    return out;
}

// The n-th submenu counting from 0; plain items and headers are passed over, as `seen` is raised
// for entries that have one. The pointer belongs to `menu`, so a temporary menu may be used only
// within the same expression.
const juce::PopupMenu* subMenu(const juce::PopupMenu& menu, int n)
{
    int seen = 0;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (auto* sub = it.getItem().subMenu.get(); sub != nullptr && seen++ == n)
            return sub;
    return nullptr;
}

TEST_F(RackViewTest, AnInputWithoutCablesOffersOnlyTheHint)
{
    const auto items = itemsOf(view.inputMenu(kSine, 0, view.cablesInto(kSine, 0)));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0].header);
    EXPECT_EQ(items[0].text, "SINE  PITCH");
    EXPECT_EQ(items[1].id, -1);
    EXPECT_EQ(items[1].text, "NO CABLES: DRAG AN OUTPUT HERE");
    EXPECT_FALSE(items[1].enabled);
}

// A choice arrives after the menu was built, and the rack may have changed meanwhile.
// `chooseInput` therefore gets the cables as they were listed and looks for an equal one in the
// rack, not for an index.
TEST_F(RackViewTest, TheInputMenuSetsMutesAndPullsItsCablesFoundByValue)
{
    auto rack = rig.processor.rack;
    rack.patches[0].cables[1].amount = 0.3f; // OSC OUT > FILTER IN
    use(rack);
    auto listed = view.cablesInto(6, 0);
    ASSERT_EQ(listed.size(), 2u);
    const auto menu = view.inputMenu(6, 0, listed);
    const auto* first = subMenu(menu, 0);
    ASSERT_NE(first, nullptr);
    const auto titles = itemsOf(menu);
    EXPECT_EQ(titles[1].text, "FROM OSC OUT   30%");
    const auto items = itemsOf(*first);
    ASSERT_EQ(items.size(), 13u); // ten amounts, a separator, mute, pull
    EXPECT_EQ(items[0].text, "AMOUNT 400%");
    EXPECT_EQ(items[3].text, "AMOUNT 75%");
    EXPECT_EQ(items[9].text, "AMOUNT -100%");
    // 30% is none of the ten amounts, so no entry carries a tick; after 75% is chosen and the
    // cables are listed again, entry 3 does.
    EXPECT_TRUE(std::none_of(items.begin(), items.end(), [](const Item& i) { return i.ticked; }));
    EXPECT_EQ(items[11].text, "MUTE  (it stays, silent)");

    view.chooseInput(listed, items[3].id);
    EXPECT_FLOAT_EQ(patch().cables[1].amount, 0.75f);
    EXPECT_EQ(rig.steps(), juce::StringArray("CABLE AMOUNT 75%"));
    EXPECT_EQ(said[0], "CABLE AMOUNT 75%  |  UNDO TAKES IT BACK");

    // The old listing no longer matches the cable: nothing happens.
    view.chooseInput(listed, 1000 + 100);
    EXPECT_FALSE(patch().cables[1].muted);

    listed = view.cablesInto(6, 0);
    EXPECT_TRUE(itemsOf(*subMenu(view.inputMenu(6, 0, listed), 0))[3].ticked);
    view.chooseInput(listed, 1000 + 100);
    EXPECT_TRUE(patch().cables[1].muted);
    listed = view.cablesInto(6, 0);
    EXPECT_EQ(itemsOf(view.inputMenu(6, 0, listed))[1].text, "FROM OSC OUT   75%  MUTED");
    view.chooseInput(listed, 2000 + 101); // the NOISE's cable
    EXPECT_EQ(view.cablesInto(6, 0).size(), 1u);
    EXPECT_EQ(rig.steps(), juce::StringArray({"CABLE AMOUNT 75%", "CABLE MUTED", "CABLE PULLED"}));
    // 999 lies below the first cable's ids and 9000 names a ninth cable where two are listed; both
    // are ignored without a step.
    view.chooseInput(listed, 999);
    view.chooseInput(listed, 9000);
    EXPECT_EQ(rig.steps().size(), 3);

    // A front cable says whose it is.
    const auto front = view.inputMenu(3, 0, view.cablesInto(3, 0));
    EXPECT_EQ(itemsOf(front)[2].text, "FROM LFO OUT   100%  (THE FRONT LFO'S DEST)");
}

TEST_F(RackViewTest, DuplicateCopiesTheFrontValuesButNoRole)
{
    rig.set(front(fk::slotOscPitch), 7);
    // The module menu's choices: 1 duplicates, 2 resets the knobs, 3 removes.
    view.chooseModule(3, 1);
    ASSERT_EQ(patch().modules.size(), 11u);
    const auto& twin = patch().modules.back();
    EXPECT_EQ(twin.type, fk::kOsc);
    EXPECT_EQ(twin.role, fk::kRoleNone);
    // The 7 was in the front parameter, not in the OSC's own knob. Without a role the twin is not
    // bound to the front, so the value has to be copied into its own knob or the copy would sound
    // different.
    EXPECT_FLOAT_EQ(twin.p[2], 7.0f);
    EXPECT_EQ(juce::Point<float>(twin.x, twin.y), juce::Point<float>(1, 2)); // below, row 2's first fit
    EXPECT_EQ(rig.steps(), juce::StringArray("DUPLICATE  OSC"));
    EXPECT_EQ(rig.processor.boundParameter(0, twin.id, 2), -1);
}

TEST_F(RackViewTest, ResetKnobsTakesTheFrontOrTheModuleBackToTheStart)
{
    auto rack = rig.processor.rack;
    // Index 4 is module 5. VEL has no front parameter, which is why the reset below must leave it
    // at 0.9.
    rack.patches[0].modules[4].p[4] = 0.9f;      // FILTER ENV's VEL, its own knob
    rack.patches[0].modules.back().p[1] = 30.0f; // SINE FINE
    use(rack);
    const int attack = front(fk::slotFA);
    rig.set(attack, 900);
    rig.freshHistory();

    // For a module bound to the front, the reset takes the parameters back to their defaults; the
    // SINE has no such binding, so its own knobs are reset.
    view.chooseModule(5, 2);
    EXPECT_NEAR(rig.raw(attack), vorl::karvelin::getParamSpec(attack).defaultValue, 1e-4f);
    EXPECT_FLOAT_EQ(value(5, 4), 0.9f);
    view.chooseModule(kSine, 2);
    EXPECT_FLOAT_EQ(value(kSine, 1), 0.0f);
    EXPECT_EQ(rig.steps(), juce::StringArray({"RESET KNOBS  FILTER ENV", "RESET KNOBS  SINE"}));
    EXPECT_EQ(rig.begins, rig.ends);
}

TEST_F(RackViewTest, RemoveAndOneUndoBringBackTheModuleItsCablesAndMorphs)
{
    auto rack = rig.processor.rack;
    // Wind, module, knob, group and reach. Module ids repeat from wind to wind, so a removal has
    // to match the wind as well as the id.
    rack.morphs.push_back({0, 6, 1, 0, 0.5f});
    rack.morphs.push_back({1, 6, 1, 0, 0.5f}); // another wind's module 6 stays
    use(rack);
    const auto menu = itemsOf(view.moduleMenu(6));
    EXPECT_EQ(menu[3].text, "REMOVE  (the front's FILTER goes dark until one comes back)");
    view.chooseModule(6, 3);
    EXPECT_EQ(view.findModule(6), nullptr);
    EXPECT_TRUE(std::none_of(patch().cables.begin(), patch().cables.end(),
                             [](const fk::Cable& c) { return c.a == 6 || c.b == 6; }));
    EXPECT_EQ(rig.processor.rack.morphs.size(), 1u);
    EXPECT_EQ(said[0], "REMOVE  |  FILTER  |  UNDO BRINGS IT BACK, CABLES AND ALL");
    rig.processor.undoManager.undo();
    // The whole rack is compared, which covers the module's place, its cables and its morph in one
    // check.
    EXPECT_EQ(rig.processor.rack, rack);

    // A module gone by the time of the choice: nothing.
    view.chooseModule(66, 3);
    EXPECT_EQ(rig.steps().size(), 0);
    EXPECT_EQ(itemsOf(view.moduleMenu(kSine))[3].text, "REMOVE");
}

TEST_F(RackViewTest, TheChoiceMenuTicksTheValueAndSetsModuleOrFront)
{
    const auto items = itemsOf(view.choiceMenu(2, 0)); // the LFO's WAVE, front-bound
    EXPECT_EQ(items[0].text, "LFO  WAVE");
    EXPECT_EQ(items[1].text, "SINE");
    EXPECT_TRUE(items[1].ticked);
    // Choice ids are the value plus one, because a popup menu answers 0 when it is dismissed: 3
    // sets value 2, SAW.
    view.chooseChoice(2, 0, 3); // SAW
    EXPECT_FLOAT_EQ(rig.raw(front(fk::slotLfoWave)), 2.0f);
    view.chooseChoice(3, 1, 2); // the OSC's WAVE
    EXPECT_FLOAT_EQ(rig.raw(front(fk::slotOscWave)), 1.0f);
    EXPECT_EQ(itemsOf(view.choiceMenu(3, 1))[2].text, "PULSE");
    EXPECT_EQ(rig.steps(), juce::StringArray({"LFO  WAVE", "OSC  WAVE"}));
    EXPECT_EQ(rig.begins, rig.ends);
    view.chooseChoice(2, 0, 0); // dismissed
    EXPECT_EQ(rig.steps().size(), 2);
}

TEST_F(RackViewTest, RolesForNewModules)
{
    // A copy, so the erasing below leaves the processor's rack alone.
    auto p = patch();
    EXPECT_EQ(fk::ui::roleFor(fk::kEnv, p), -1); // both envelopes held
    EXPECT_EQ(fk::ui::roleFor(fk::kSine, p), -1);
    p.modules.erase(p.modules.begin() + 4); // no FILTER ENV
    EXPECT_EQ(fk::ui::roleFor(fk::kEnv, p), fk::kRoleFilterEnv);
    // The first erase moved the later modules down by one: the AMP ENV, once at index 6, is now at
    // 5. With both envelopes missing the amp's role is given out first.
    p.modules.erase(p.modules.begin() + 5); // no AMP ENV either
    EXPECT_EQ(fk::ui::roleFor(fk::kEnv, p), fk::kRoleAmpEnv);
    EXPECT_EQ(fk::ui::roleFor(fk::kOut, p), -1);
    p.modules.clear();
    EXPECT_EQ(fk::ui::roleFor(fk::kOut, p), fk::kRoleOut);
    EXPECT_EQ(fk::ui::roleFor(fk::kKeyboard, p), fk::kRoleKeyboard);
}

TEST_F(RackViewTest, AnEnvAddedBesideTheAmpEnvBecomesTheFilterEnv)
{
    auto rack = rig.processor.rack;
    rack.patches[0].modules.erase(rack.patches[0].modules.begin() + 4);
    use(rack);
    const auto menu = view.addMenu();
    EXPECT_EQ(itemsOf(menu)[0].text, "ADD A MODULE  (NORTE)");
    const auto modulation = itemsOf(*subMenu(menu, 1));
    // Item ids are the module type plus one, which keeps 0 for a dismissed menu; `chooseAdd` takes
    // the same number.
    const auto env = std::find_if(modulation.begin(), modulation.end(),
                                  [](const Item& i) { return i.id == fk::kEnv + 1; });
    ASSERT_NE(env, modulation.end());
    EXPECT_EQ(env->text, "ENV   (BACK ON THE FRONT AS FILTER ENV)");

    view.chooseAdd({3, 1}, fk::kEnv + 1);
    const auto& added = patch().modules.back();
    EXPECT_EQ(added.role, fk::kRoleFilterEnv);
    EXPECT_EQ(view.nameOf(added), "FILTER ENV");
    // The cell the erased FILTER ENV held, so the wish is met without a search.
    EXPECT_EQ(juce::Point<float>(added.x, added.y), juce::Point<float>(3, 1));
    EXPECT_EQ(rig.steps(), juce::StringArray("ADD  ENV"));
    EXPECT_EQ(said[0], "ADD  |  ENV  |  THE FRONT'S FILTER ENV AGAIN");

    view.chooseAdd({3, 1}, fk::kMix + 1);
    EXPECT_EQ(patch().modules.back().role, fk::kRoleNone);
    EXPECT_EQ(said[1], "ADD  |  MIX  |  PATCH IT IN");
}

TEST_F(RackViewTest, NothingIsAddedWhereTheFloorHasNoRoom)
{
    fk::Rack rack;
    rack.patches[0] = vorl::test::fullFloor();
    // Takes the module at (7,3) away: one cell and one place under the limit are left.
    rack.patches[0].modules.pop_back();
    use(rack);
    // Room for a module by number but not by width, so this message differs from the one about 32
    // modules.
    view.chooseAdd({0, 0}, fk::kOsc + 1); // two cells wide: no two free side by side
    EXPECT_EQ(said, juce::StringArray("ZE ZIDUZ  |  NO ROOM LEFT ON THE FLOOR"));
    view.chooseAdd({0, 0}, fk::kVca + 1); // the last cell
    EXPECT_EQ(patch().modules.size(), 32u);
    // A duplicate meets the same limit with its own wording, and adds nothing.
    view.chooseModule(patch().modules[0].id, 1);
    EXPECT_EQ(said[2], "ZE ZIDUZ  |  THE LAYER IS FULL");
    view.chooseAdd({0, 0}, fk::kVca + 1); // chosen from a menu opened before the floor filled
    EXPECT_EQ(patch().modules.size(), 32u);
    EXPECT_EQ(said[3], "ZE ZIDUZ  |  32 MODULES IS THE MOST A LAYER HOLDS");
    // The VCA alone was added; the refusals leave messages but no steps.
    EXPECT_EQ(rig.steps().size(), 1);
}

} // namespace
