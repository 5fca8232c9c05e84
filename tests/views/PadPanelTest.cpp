// The pad panel without a display: its layout at the editor's size, the
// trail, what it paints, the field and bar gestures with their release, the
// wheel and ESC, the buttons and what the menus' choices do. The panel acts
// on a real processor's pad engine; the engine's tick never runs by itself,
// a test calls it where the targets are to follow their axes.

#include "PadPanelScene.h"
#include "controls/Rig.h"

#include "engines/karvelin/ParamIndex.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{

namespace param = vorl::karvelin::param;
using vorl::pad::Panel;
using vorl::test::setAxis;

// Builds a mouse event by hand so that a test can call the panel's handlers directly. The event's
// position also serves as its mouse-down position, so a drag event reports no distance from its
// press. A test that needs travel sends a press and then a drag at different points, as the Alt
// and Shift drags do.
juce::MouseEvent mouse(juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods = {}, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    // The left button is added to whatever the caller passes. A right-button press thus arrives
    // with both button flags set, and the panel has to treat it as a popup click all the same.
    mods = mods.withFlags(juce::ModifierKeys::leftButtonModifier);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0, 0, 0, 0, 0, &c, &c,
                            now, p, now, clicks, false);
}

// Sets up a processor and a panel on its pad engine anew for each test. The panel's two hooks
// write into `menus` and `said`, so a test reads back which MIDI menus were asked for and which
// messages were shown. The helpers turn field and bar values into panel points and pass them
// straight to the mouse handlers.
class PadPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Deleted before the test as well as after it in TearDown(), so templates left by an
        // interrupted run can't change the counts that the template tests expect.
        engine().userFile.deleteFile();
        panel = vorl::test::makePadPanel(
            rig.processor,
            [this](std::vector<int> slots, juce::String title, juce::Component* at) {
                menus.push_back({std::move(slots), title, at});
            },
            [this](juce::String text) { said.add(text); });
        rig.freshHistory();
    }

    void TearDown() override { engine().userFile.deleteFile(); }

    vorl::pad::Engine& engine() { return *rig.processor.pad; }
    float axis(int a) { return panel->axisValue(a); }
    // The normalised value, 0 to 1, whatever the parameter's own range; `index` is one of the
    // `param::` constants.
    float normal(int index) { return rig.processor.params[static_cast<std::size_t>(index)]->getValue(); }
    // Writes the parameter without opening a gesture, so the counts in `rig.begins` and `rig.ends`
    // stay as they were.
    void setNormal(int index, float v)
    {
        rig.processor.params[static_cast<std::size_t>(index)]->setValueNotifyingHost(v);
    }
    // A property that was never set and one that holds an empty string both come back as "".
    juce::String prop(const char* key) { return engine().node().getProperty(key).toString(); }

    // The panel-space point of field values (x, y).
    juce::Point<float> fieldPoint(float x, float y)
    {
        // Values 0 to 1 span the pad area less 8 px on every side, with y growing upwards. In axis
        // mode that is 256 by 230 px from (256, 50), so (0.25, 0.75) lands on x = 256 + 64 = 320
        // and y = 280 - 172.5 = 107.5. Values outside 0 to 1 give points outside the field, which
        // the clamping test uses.
        const auto a = panel->padArea.toFloat().reduced(8.0f);
        return {a.getX() + x * a.getWidth(), a.getBottom() - y * a.getHeight()};
    }
    juce::Point<float> barPoint(const juce::Rectangle<int>& bar, float v)
    {
        // The track leaves 22 px free at the top and at the bottom. A bar of 246 px at y 42 has a
        // track of 202 px, so 0.75 lands on y = 42 + 22 + 202 - 151.5 = 114.5.
        const float h = static_cast<float>(bar.getHeight() - 44);
        return {bar.toFloat().getCentreX(), static_cast<float>(bar.getY() + 22) + h - v * h};
    }

    // Calls the handler itself, so no hit test or message loop comes between, and a point may lie
    // outside the panel.
    void press(juce::Point<float> p, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        panel->mouseDown(mouse(*panel, p, mods, clicks));
    }
    void drag(juce::Point<float> p, juce::ModifierKeys mods = {})
    {
        panel->mouseDrag(mouse(*panel, p, mods));
    }
    void release(juce::Point<float> p) { panel->mouseUp(mouse(*panel, p)); }

    juce::Image paintOnly()
    {
        // The image starts out transparent, and paint() draws the panel's own content without its
        // child components. Button texts therefore can't cause a difference between two pictures.
        juce::Image image(juce::Image::ARGB, panel->getWidth(), panel->getHeight(), true);
        juce::Graphics g(image);
        panel->paint(g);
        return image;
    }

    // One call of the MIDI menu hook. `at` is kept for comparison and owns nothing.
    struct MenuCall
    {
        std::vector<int> slots;
        juce::String title;
        juce::Component* at;
    };

    // Declared before `panel` and so destroyed after it: the panel refers to the pad engine of the
    // rig's processor, and its destructor still acts on that engine when a drag is open.
    vorl::test::Rig rig;
    std::unique_ptr<Panel> panel;
    std::vector<MenuCall> menus;
    juce::StringArray said;
};

// --- layout ---

TEST_F(PadPanel, LaysOutAtTheEditorsSizeInBothModes)
{
    using R = juce::Rectangle<int>;
    EXPECT_EQ(panel->closeButton.getBounds(), R(624, 13, 64, 22));
    for (int i = 0; i < 4; ++i)
    {
        // Rows are 28 px apart and 24 px high. The last one starts at 44 + 84 = 128 and ends at
        // 152, above the button row at 164.
        EXPECT_EQ(panel->targetButtons[static_cast<std::size_t>(i)].getBounds(), R(12, 44 + 28 * i, 196, 24));
        EXPECT_FALSE(panel->directionButtons[static_cast<std::size_t>(i)].isVisible());
    }
    EXPECT_EQ(panel->onButton.getBounds(), R(13, 164, 47, 22));
    EXPECT_EQ(panel->modeButton.getBounds(), R(62, 164, 47, 22));
    EXPECT_EQ(panel->holdButton.getBounds(), R(111, 164, 47, 22));
    EXPECT_EQ(panel->resetButton.getBounds(), R(160, 164, 47, 22));
    // The two wide buttons line up with the pairs above them: 47 + 2 + 47 = 96 px.
    EXPECT_EQ(panel->templatesButton.getBounds(), R(13, 190, 96, 22));
    EXPECT_EQ(panel->randomButton.getBounds(), R(111, 190, 96, 22));
    EXPECT_TRUE(panel->randomButton.isVisible());
    EXPECT_EQ(panel->driveButton.getBounds(), R(560, 42, 128, 30));
    EXPECT_EQ(panel->shapeButton.getBounds(), R(560, 78, 128, 24));
    EXPECT_EQ(panel->rateButton.getBounds(), R(560, 106, 128, 24));
    EXPECT_EQ(panel->sizeSlider.getBounds(), R(560, 152, 128, 22));
    // From left to right: W bar 218 to 242, field 248 to 520, Z bar 526 to 550, with 6 px between
    // neighbours.
    EXPECT_EQ(panel->wBar, R(218, 42, 24, 246));
    EXPECT_EQ(panel->zBar, R(526, 42, 24, 246));
    EXPECT_EQ(panel->padArea, R(248, 42, 272, 246));

    // Switching to corners relays the panel out at the next refresh.
    panel->modeButton.onClick();
    // No refresh is called from here, so the button's own handler has to lead to the new layout
    // that the checks below expect.
    EXPECT_TRUE(engine().isCorners());
    for (int i = 0; i < 4; ++i)
    {
        // The target button gives up 28 px to its direction button: 168 + 3 + 25 = 196, so the row
        // still ends at x 208.
        EXPECT_EQ(panel->targetButtons[static_cast<std::size_t>(i)].getBounds(), R(12, 44 + 28 * i, 168, 24));
        EXPECT_EQ(panel->directionButtons[static_cast<std::size_t>(i)].getBounds(),
                  R(183, 44 + 28 * i, 25, 24));
        EXPECT_TRUE(panel->directionButtons[static_cast<std::size_t>(i)].isVisible());
    }
    // An empty rectangle contains no point, so in corner mode no press or wheel can land on a bar.
    // The field takes their place and runs from 218 to 550.
    EXPECT_TRUE(panel->zBar.isEmpty());
    EXPECT_TRUE(panel->wBar.isEmpty());
    EXPECT_EQ(panel->padArea, R(218, 42, 332, 246));
}

TEST_F(PadPanel, ShowsTheEnginesStateOnItsButtons)
{
    EXPECT_EQ(panel->targetButtons[0].getButtonText(), "X   CUTOFF");
    EXPECT_EQ(panel->targetButtons[3].getButtonText(), "W   ENV AMOUNT");
    EXPECT_EQ(panel->onButton.getButtonText(), "ON");
    EXPECT_EQ(panel->shapeButton.getButtonText(), "CIRCLE");
    EXPECT_EQ(panel->rateButton.getButtonText(), "1 BAR");

    // A slot with no target, a target outside the list, the drive on, a
    // stored shape and rate outside their tables.
    engine().set("t1", juce::String());
    // An id that matches no target must show as "-", just like an empty one, since a stored state
    // may name a parameter the list doesn't hold.
    engine().set("t2", "noSuchParameter");
    engine().set("shape", 9);
    engine().set("rate", -3);
    engine().set("size", 0.25);
    engine().setDrive(true);
    engine().set("on", false);
    // The state was written to the engine behind the buttons' backs, so this call has to read all
    // of it again.
    panel->refresh();
    EXPECT_EQ(panel->targetButtons[1].getButtonText(), "Y   -");
    EXPECT_EQ(panel->targetButtons[2].getButtonText(), "Z   -");
    EXPECT_EQ(panel->driveButton.getButtonText(), "DRIVE ON");
    EXPECT_TRUE(panel->driveButton.getToggleState());
    EXPECT_EQ(panel->onButton.getButtonText(), "OFF");
    // The stored 9 shows as DRIFT and the stored -3 below as 1/4: a number outside a table must
    // still give one of its entries and not be used as an index as it stands.
    EXPECT_EQ(panel->shapeButton.getButtonText(), "DRIFT");
    EXPECT_EQ(panel->rateButton.getButtonText(), "1/4");
    EXPECT_DOUBLE_EQ(panel->sizeSlider.getValue(), 0.25);
    EXPECT_EQ(panel->sizeLabel(), "SIZE  25%");

    panel->modeButton.onClick();
    // The same button changes its letter with the mode. Slot 0 is X in axis mode and W in corner
    // mode, where slot 1 is X and slot 2 is Y.
    EXPECT_EQ(panel->targetButtons[0].getButtonText(), "W   -");
    EXPECT_EQ(panel->modeButton.getButtonText(), "CORNERS");
}

// --- timer and painting ---

TEST_F(PadPanel, TheTrailTakesMovesOnlyAndFadesInTwentyFiveTicks)
{
    // Both axes are moved before the tick, because the panel takes a trail point when the dot has
    // changed place since the last one.
    setAxis(engine(), 0, 0.2f);
    setAxis(engine(), 1, 0.3f);
    panel->timerCallback();
    EXPECT_EQ(panel->trailHead, 1);
    EXPECT_FLOAT_EQ(panel->trail[0].x, 0.2f);
    EXPECT_FLOAT_EQ(panel->trail[0].y, 0.3f);

    // The tick that took the point counts as the first. With the 23 in this loop that makes 24, so
    // the age reaches 1 on the single call after it and not before.
    for (int tick = 2; tick <= 24; ++tick)
    {
        panel->timerCallback();
        EXPECT_LT(panel->trail[0].age, 1.0f) << "tick " << tick;
    }
    EXPECT_EQ(panel->trailHead, 1); // a dot that stands adds no points
    panel->timerCallback();         // the 25th tick since the point was taken
    EXPECT_FLOAT_EQ(panel->trail[0].age, 1.0f);

    // The ring wraps after 32 points.
    for (int k = 0; k < 32; ++k)
    {
        // Every value differs from the one before, so each tick adds a point. With the one already
        // there that is 33 points, and 33 mod 32 puts the head back at 1.
        setAxis(engine(), 0, 0.01f * static_cast<float>(k));
        panel->timerCallback();
    }
    EXPECT_EQ(panel->trailHead, 1);
}

TEST_F(PadPanel, DrawsTheDrivePathOfTheDrivesOwnShapes)
{
    // The picture without a drive path, against which the path's pixels are told apart further
    // down.
    const auto off = paintOnly();
    engine().setDrive(true);
    // Set by hand after the drive is switched on, so that the path lies in the middle whatever
    // centre the switch chose.
    engine().driveCentre = {0.5f, 0.5f};
    const auto paintShape = [&](int shape)
    {
        engine().set("shape", shape);
        return paintOnly();
    };
    const auto circle = paintShape(vorl::pad::circle);
    const auto drift = paintShape(vorl::pad::drift);
    const auto sweep = paintShape(vorl::pad::sweep);
    const auto square = paintShape(vorl::pad::square);

    const auto same = [](const juce::Image& a, const juce::Image& b)
    {
        // Compares pixel by pixel and relies on both pictures having the same size, as two from
        // paintOnly() do.
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    };
    EXPECT_TRUE(same(circle, drift)); // DRIFT wanders: its path shows as the circle
    EXPECT_FALSE(same(circle, sweep));
    EXPECT_FALSE(same(circle, off));

    // SQUARE starts its turn on corner 3, the centre less half the size in
    // both axes: a first quarter read before the corner table would not.
    const auto onCorner3 = fieldPoint(0.5f - 0.35f, 0.5f - 0.35f).toInt();
    // Field value 0.15 in both axes is pixel (294, 245), and 0.85 below is (473, 84). A pixel
    // unlike the one in the drive-off picture means that the path passes there.
    EXPECT_NE(square.getPixelAt(onCorner3.x, onCorner3.y), off.getPixelAt(onCorner3.x, onCorner3.y));
    const auto onCorner1 = fieldPoint(0.85f, 0.85f).toInt();
    EXPECT_NE(square.getPixelAt(onCorner1.x, onCorner1.y), off.getPixelAt(onCorner1.x, onCorner1.y));
}

TEST_F(PadPanel, VeilsTheFieldButNotTheBarsWhileThePadIsOff)
{
    // Z at 0.8 lifts the bar past its centre, which stands for 0.5 and is the point compared
    // below.
    setAxis(engine(), 2, 0.8f);
    const auto on = paintOnly();
    // No refresh follows: paint() has to read the on state from the engine itself.
    engine().set("on", false);
    const auto off = paintOnly();

    const auto inField = fieldPoint(0.1f, 0.9f).toInt();
    EXPECT_NE(off.getPixelAt(inField.x, inField.y), on.getPixelAt(inField.x, inField.y));
    // The bar's pixel must come out equal, since a veil drawn over the whole panel would change it
    // too.
    const auto inBar = panel->zBar.getCentre();
    EXPECT_EQ(off.getPixelAt(inBar.x, inBar.y), on.getPixelAt(inBar.x, inBar.y));
}

// --- gestures ---

TEST_F(PadPanel, ADragOnTheFieldMovesXAndYInsideAGesture)
{
    press(fieldPoint(0.25f, 0.75f));
    EXPECT_TRUE(engine().handDown);
    EXPECT_TRUE(engine().touching);
    EXPECT_NEAR(axis(0), 0.25f, 1.0e-4f);
    EXPECT_NEAR(axis(1), 0.75f, 1.0e-4f);
    drag(fieldPoint(2.0f, -1.0f)); // beyond the field: clamped
    EXPECT_FLOAT_EQ(axis(0), 1.0f);
    EXPECT_FLOAT_EQ(axis(1), 0.0f);
    // Without HOLD the release would start putting X and Y back; here it should do no more than
    // close the gesture.
    engine().setHold(true);
    release(fieldPoint(2.0f, -1.0f));
    EXPECT_FALSE(engine().handDown);
    for (int a = 0; a < 4; ++a)
    {
        const int index = engine().axisParams[static_cast<std::size_t>(a)]->getParameterIndex();
        // The press opens a gesture on all four axes, although this drag moves just X and Y, and
        // the second drag opens no other. Begins and ends must match, or the host would go on
        // treating a parameter as held.
        EXPECT_EQ(rig.begins[index], 1) << a;
        EXPECT_EQ(rig.ends[index], 1) << a;
    }
}

TEST_F(PadPanel, AltDragMovesZAndShiftDragMovesWByTheVerticalTravelOnly)
{
    struct Case
    {
        juce::ModifierKeys mods;
        int axis;
    };
    for (const auto& c :
         {Case{juce::ModifierKeys::altModifier, 2}, Case{juce::ModifierKeys::shiftModifier, 3}})
    {
        setAxis(engine(), 0, 0.4f);
        setAxis(engine(), 1, 0.6f);
        setAxis(engine(), c.axis, 0.2f);
        const auto start = fieldPoint(0.5f, 0.5f);
        press(start, c.mods);
        EXPECT_EQ(panel->padDragAxis, c.axis);
        EXPECT_FLOAT_EQ(axis(c.axis), 0.2f); // nothing written at the press
        // Half of the 246 px area is 123 px. A full area height stands for a change of 1, so this
        // travel takes the axis from 0.2 to 0.7.
        const float half = static_cast<float>(panel->padArea.getHeight()) / 2.0f;
        // The 80 px sideways must have no effect: X and Y are checked to stay at 0.4 and 0.6.
        drag(start + juce::Point<float>(80.0f, -half), c.mods);
        EXPECT_NEAR(axis(c.axis), 0.7f, 1.0e-4f);
        EXPECT_FLOAT_EQ(axis(0), 0.4f);
        EXPECT_FLOAT_EQ(axis(1), 0.6f);
        // Four halves are worth 2.0 from the starting 0.2, far past the top, so the value has to
        // stop at 1.
        drag(start + juce::Point<float>(0.0f, -4.0f * half), c.mods);
        EXPECT_FLOAT_EQ(axis(c.axis), 1.0f);
        engine().setHold(true);
        release(start);
        EXPECT_EQ(panel->padDragAxis, -1);
    }

    // In corner mode the modifiers are ignored: the dot follows the pointer.
    engine().set("corners", true);
    // The mode was set on the engine directly, so the panel must lay itself out again before
    // fieldPoint() reads the wider corner-mode field.
    panel->refresh();
    setAxis(engine(), 2, 0.2f);
    press(fieldPoint(0.1f, 0.9f), juce::ModifierKeys::altModifier);
    EXPECT_EQ(panel->padDragAxis, -1);
    EXPECT_NEAR(axis(0), 0.1f, 1.0e-4f);
    EXPECT_FLOAT_EQ(axis(2), 0.2f);
    release(fieldPoint(0.1f, 0.9f));
}

TEST_F(PadPanel, TheBarsSetTheirAxisAndADoubleClickItsTargetsDefault)
{
    press(barPoint(panel->zBar, 0.75f));
    // `dragBar` holds the axis number of the bar being dragged, 2 for Z, and -1 when there is
    // none.
    EXPECT_EQ(panel->dragBar, 2);
    // The point for 0.75 lies on half a pixel. Half a pixel is 1/404 of the track, about 0.0025,
    // which the tolerance of 0.003 just allows.
    EXPECT_NEAR(axis(2), 0.75f, 0.003f); // whole pixels of a 202 px track
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said[0].startsWith("PAD  |  Z  DRIVE ")) << said[0];
    EXPECT_TRUE(said[0].endsWith("  |  DRAG UP / DOWN  |  DOUBLE-CLICK = DEFAULT")) << said[0];
    drag(barPoint(panel->zBar, 0.25f));
    EXPECT_NEAR(axis(2), 0.25f, 0.003f);
    engine().setHold(true);
    release(barPoint(panel->zBar, 0.25f));
    EXPECT_EQ(panel->dragBar, -1);

    // W's target is ENV AMOUNT: a double click gives its default.
    press(barPoint(panel->wBar, 0.9f), {}, 2);
    // The click lies at 0.9 on the bar, so finding the default here shows that the second click
    // overrides the pointer's position.
    EXPECT_FLOAT_EQ(axis(3), rig.processor.params[param::envAmount]->getDefaultValue());
    release(barPoint(panel->wBar, 0.9f));

    // With no target, 0; and the bar text says so.
    engine().set("t3", juce::String());
    // Moved off 0 first, so that the 0 expected below is a real change.
    setAxis(engine(), 3, 0.6f);
    said.clear();
    press(barPoint(panel->wBar, 0.9f), {}, 2);
    EXPECT_FLOAT_EQ(axis(3), 0.0f);
    EXPECT_EQ(said[0],
              "PAD  |  W  NOTHING YET (CHOOSE ITS TARGET)  |  DRAG UP / DOWN  |  DOUBLE-CLICK = DEFAULT");
    release(barPoint(panel->wBar, 0.9f));
}

TEST_F(PadPanel, APressWhileThePadIsOffOpensNothing)
{
    engine().set("on", false);
    setAxis(engine(), 0, 0.5f);
    press(fieldPoint(0.1f, 0.1f));
    press(barPoint(panel->zBar, 0.9f));
    EXPECT_FALSE(engine().handDown);
    EXPECT_FALSE(engine().touching);
    EXPECT_FLOAT_EQ(axis(0), 0.5f);
    EXPECT_EQ(said, juce::StringArray({"PAD IS OFF  |  PRESS ON", "PAD IS OFF  |  PRESS ON"}));
    // Asks for an empty record and not for zero counts: no parameter at all may have begun a
    // gesture.
    EXPECT_TRUE(rig.begins.empty());
}

TEST_F(PadPanel, APopupClickAsksForTheMidiMenu)
{
    press(fieldPoint(0.5f, 0.5f), juce::ModifierKeys::rightButtonModifier);
    press(barPoint(panel->zBar, 0.5f), juce::ModifierKeys::ctrlModifier);
    press(barPoint(panel->wBar, 0.5f), juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ(menus.size(), 3u);
    // The field asks for all four axes at once, each bar for its own.
    EXPECT_EQ(menus[0].slots, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(menus[0].title, "THE PAD");
    EXPECT_EQ(menus[1].slots, std::vector<int>{2});
    EXPECT_EQ(menus[1].title, "PAD Z");
    EXPECT_EQ(menus[2].slots, std::vector<int>{3});
    EXPECT_EQ(menus[2].title, "PAD W");
    // The bars are plain rectangles and not components, so the menu is placed at the panel itself.
    EXPECT_EQ(menus[2].at, panel.get());
    EXPECT_FALSE(engine().handDown);
}

// Letting go with HOLD and the drive off puts X, Y and the targets back,
// except a target only Z or W moved, and the next tick moves nothing.
TEST_F(PadPanel, ReleaseWithoutHoldRestoresAllButTheBarsTargets)
{
    engine().set("t3", engine().node().getProperty("t0")); // W shares X's target: it springs back
    setAxis(engine(), 0, 0.3f);
    setAxis(engine(), 1, 0.4f);
    engine().timerCallback(); // the targets follow the start point
    // Ends any touch that the tick above opened, so that the press below starts its own from the
    // settled values.
    engine().endTouch();
    // Read after the targets have followed their axes; these are the values the release has to
    // bring back.
    const float cutoff = normal(param::cutoff);
    const float resonance = normal(param::resonance);
    const float drive = normal(param::filterDrive);

    press(fieldPoint(0.3f, 0.4f));
    drag(fieldPoint(0.9f, 0.8f));
    setAxis(engine(), 2, 0.95f); // Z, as the wheel or a MIDI link moves it
    engine().timerCallback();
    // Checked before the release, because putting a target back proves nothing unless it had
    // moved.
    ASSERT_NEAR(normal(param::cutoff), 0.9f, 1.0e-4f);
    ASSERT_NEAR(normal(param::filterDrive), 0.95f, 1.0e-4f);
    release(fieldPoint(0.9f, 0.8f));

    EXPECT_FALSE(engine().touching);
    EXPECT_TRUE(engine().touched.empty());
    EXPECT_NEAR(axis(0), 0.3f, 1.0e-4f);
    EXPECT_NEAR(axis(1), 0.4f, 1.0e-4f);
    EXPECT_FLOAT_EQ(normal(param::cutoff), cutoff);
    EXPECT_FLOAT_EQ(normal(param::resonance), resonance);
    EXPECT_NEAR(normal(param::filterDrive), 0.95f, 1.0e-4f);
    // Z's target must differ from its value before the press, which shows that it was left out of
    // the restoring and did not just happen to match.
    EXPECT_NE(normal(param::filterDrive), drive);
    for (const int index : {param::cutoff, param::resonance, param::filterDrive})
        EXPECT_EQ(rig.begins[index], rig.ends[index]) << index;

    // The write-back of X and Y is not a move: nothing follows it.
    setNormal(param::cutoff, 0.05f);
    engine().timerCallback();
    EXPECT_NEAR(normal(param::cutoff), 0.05f, 1.0e-4f);
    EXPECT_FALSE(engine().touching);
}

TEST_F(PadPanel, ReleaseWithHoldKeepsEverything)
{
    engine().setHold(true);
    press(fieldPoint(0.3f, 0.4f));
    drag(fieldPoint(0.9f, 0.8f));
    // The targets follow on the engine's tick and not on the drag, so without this call CUTOFF
    // would not have reached 0.9 before the release.
    engine().timerCallback();
    release(fieldPoint(0.9f, 0.8f));
    EXPECT_NEAR(axis(0), 0.9f, 1.0e-4f);
    EXPECT_NEAR(normal(param::cutoff), 0.9f, 1.0e-4f);
    EXPECT_FALSE(engine().touching);
    // The tick and the release together make one gesture on the target, closed even though HOLD
    // keeps the value.
    EXPECT_EQ(rig.begins[param::cutoff], 1);
    EXPECT_EQ(rig.ends[param::cutoff], 1);
}

TEST_F(PadPanel, ReleaseWithTheDriveOnRecentresTheDrive)
{
    engine().setDrive(true);
    // Phase and segment start away from 0 and -1, the values expected after the release, so the
    // checks show a real reset.
    engine().drivePhase = 0.6;
    engine().driftSegment = 3;
    press(fieldPoint(0.5f, 0.5f));
    drag(fieldPoint(0.2f, 0.3f));
    engine().timerCallback(); // the hand is down: the drive waits, the targets follow
    EXPECT_NEAR(axis(0), 0.2f, 1.0e-4f);
    release(fieldPoint(0.2f, 0.3f));
    EXPECT_NEAR(engine().driveCentre.x, 0.2f, 1.0e-4f);
    EXPECT_NEAR(engine().driveCentre.y, 0.3f, 1.0e-4f);
    EXPECT_DOUBLE_EQ(engine().drivePhase, 0.0);
    EXPECT_EQ(engine().driftSegment, -1);
    EXPECT_FALSE(engine().touching);
    // HOLD is off here, yet the target doesn't spring back: with the drive on, the release takes
    // the new place as the drive's centre.
    EXPECT_NEAR(normal(param::cutoff), 0.2f, 1.0e-4f); // kept
    EXPECT_EQ(rig.ends[param::cutoff], 1);
}

// ESC may close the panel while the mouse is still down on the field.
TEST_F(PadPanel, ClosingDuringADragLetsGo)
{
    engine().setDrive(true);
    press(fieldPoint(0.3f, 0.6f));
    ASSERT_TRUE(engine().handDown);
    // Destroys the panel with no mouseUp() before it, so its destructor has to do the work of the
    // release. axis() reads through the panel and can't be used after this, which is why the place
    // is checked on the engine's drive centre.
    panel.reset();
    EXPECT_FALSE(engine().handDown); // the drive carries on
    EXPECT_FALSE(engine().touching);
    EXPECT_NEAR(engine().driveCentre.x, 0.3f, 1.0e-4f);
    for (const auto& [index, count] : rig.begins)
        EXPECT_EQ(rig.ends[index], count) << index;
}

TEST_F(PadPanel, TheWheelMovesZOrWByHalfItsDelta)
{
    struct Case
    {
        juce::Point<float> at;
        juce::ModifierKeys mods;
        int axis;
    };
    // Over the field the wheel moves Z, or W with Shift; over a bar it moves that bar's own axis
    // with no modifier.
    const Case cases[] = {
        {fieldPoint(0.5f, 0.5f), {}, 2},
        {fieldPoint(0.5f, 0.5f), juce::ModifierKeys::shiftModifier, 3},
        {panel->zBar.getCentre().toFloat(), {}, 2},
        {panel->wBar.getCentre().toFloat(), {}, 3},
    };
    for (const auto& c : cases)
    {
        setAxis(engine(), c.axis, 0.5f);
        juce::MouseWheelDetails wheel{};
        wheel.deltaX = 0.05f;
        wheel.deltaY = 0.2f;
        panel->mouseWheelMove(mouse(*panel, c.at, c.mods), wheel);
        // The vertical 0.2 outweighs the sideways 0.05, and half of it takes 0.5 to 0.6. Next,
        // -0.4 sideways outweighs 0.2, and half of that takes 0.6 to 0.4.
        EXPECT_NEAR(axis(c.axis), 0.6f, 1.0e-5f);
        wheel.deltaX = -0.4f; // the larger delta counts
        panel->mouseWheelMove(mouse(*panel, c.at, c.mods), wheel);
        EXPECT_NEAR(axis(c.axis), 0.4f, 1.0e-5f);
    }
    // The wheel has no release that could close a gesture, so it must not begin one.
    EXPECT_TRUE(rig.begins.empty());

    engine().set("corners", true);
    panel->refresh();
    setAxis(engine(), 2, 0.5f);
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.2f;
    panel->mouseWheelMove(mouse(*panel, fieldPoint(0.5f, 0.5f)), wheel);
    // Corner mode has no Z bar and no Z axis to turn, so the wheel over the field leaves the value
    // alone.
    EXPECT_FLOAT_EQ(axis(2), 0.5f);
}

TEST_F(PadPanel, EscapeClosesOnlyWithoutModifiersAndWithACloseHook)
{
    const juce::KeyPress esc(juce::KeyPress::escapeKey);
    // Returning false hands the key on; a panel that claimed it without a hook would swallow ESC
    // and do nothing.
    EXPECT_FALSE(panel->keyPressed(esc)); // no hook yet: left to the parent
    int closes = 0;
    panel->onClose = [&] { ++closes; };
    for (const auto mods : {juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier,
                            juce::ModifierKeys::altModifier, juce::ModifierKeys::commandModifier})
        EXPECT_FALSE(panel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, mods, 0))) << mods;
    EXPECT_FALSE(panel->keyPressed(juce::KeyPress('a')));
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(panel->keyPressed(esc));
    EXPECT_EQ(closes, 1);
    // The close button runs the same hook as ESC, hence the second count.
    panel->closeButton.onClick();
    EXPECT_EQ(closes, 2);
}

// --- buttons ---

TEST_F(PadPanel, ChoicesClearTheTemplateNameButTheModeSwitchKeepsIt)
{
    ASSERT_EQ(prop("template"), "THE MELT");
    panel->modeButton.onClick();
    EXPECT_EQ(prop("template"), "THE MELT");
    // Back to axis mode, since the choices below are checked on `t0` and `t1`, the ids of that
    // mode.
    panel->modeButton.onClick();

    const auto fresh = [&] { engine().set("template", "THE MELT"); };
    // A menu item's id is 1 plus the target's index, because a JUCE popup menu returns 0 when it
    // is dismissed. 1 + 2 therefore picks `targets[2]`, and the plain 0 at the end of this test
    // changes nothing.
    panel->targetChosen(0, 1 + 2);
    EXPECT_EQ(prop("template"), "");
    EXPECT_EQ(prop("t0"), engine().targets[2]->getParameterID());
    fresh();
    panel->targetChosen(1, Panel::kNothingItem);
    EXPECT_EQ(prop("template"), "");
    EXPECT_EQ(prop("t1"), "");
    fresh();
    panel->pressDirection(2);
    EXPECT_EQ(prop("template"), "");
    EXPECT_TRUE(engine().cornerDown(2));
    fresh();
    panel->pressRandom();
    EXPECT_EQ(prop("template"), "");
    fresh();
    panel->targetChosen(1, 0); // dismissed
    EXPECT_EQ(prop("template"), "THE MELT");
}

TEST_F(PadPanel, ATargetChoiceInCornerModeSetsTheCorner)
{
    engine().set("corners", true);
    const auto axisIds = prop("t2");
    panel->targetChosen(2, 1 + 5);
    // Axis and corner targets are kept apart, `t0` to `t3` and `c0` to `c3`, so a choice in one
    // mode leaves the other mode's id as it was.
    EXPECT_EQ(prop("c2"), engine().targets[5]->getParameterID());
    EXPECT_EQ(prop("t2"), axisIds);
    EXPECT_EQ(panel->targetButtons[2].getButtonText(), "Y   " + panel->targetName(5));

    // For MIDI a slot means an axis, even in corner mode: slot 0 asks for PAD X, although its
    // button carries the letter W there.
    panel->targetChosen(0, Panel::kMidiLearnItem);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].slots, std::vector<int>{0});
    EXPECT_EQ(menus[0].title, "PAD X");
    EXPECT_EQ(menus[0].at, &panel->targetButtons[0]);
}

TEST_F(PadPanel, RandomDrawsFourTargetsOfTheCurrentModeFromThePool)
{
    panel->pressRandom();
    juce::StringArray names;
    std::set<int> drawn;
    for (int u = 0; u < 4; ++u)
    {
        const int t = engine().axisTarget(u);
        // Stops the test on -1, since `t` is used as an index right below.
        ASSERT_GE(t, 0);
        // Parameters with fewer than 17 steps stay out of the draw. A continuous JUCE parameter
        // reports a very large step count and passes.
        EXPECT_GE(engine().targets[static_cast<std::size_t>(t)]->getNumSteps(), 17);
        names.add(panel->targetName(t));
        drawn.insert(t);
    }
    // A set drops repeats, so a size of 4 means that no target was drawn twice.
    EXPECT_EQ(drawn.size(), 4u);
    EXPECT_EQ(said, juce::StringArray("PAD  |  RANDOM  |  " + names.joinIntoString(" / ")));
    EXPECT_EQ(prop("c0"), ""); // the corner targets stay
}

TEST_F(PadPanel, RandomWithFewerThanFourCandidatesDoesNothing)
{
    // An engine of its own over a short list: three continuous parameters
    // and choices of a few steps.
    vorl::pad::Engine::Setup setup;
    for (const int index : {param::cutoff, param::resonance, param::filterDrive, param::poles,
                            param::voiceMode, param::echoType})
        setup.targets.push_back(rig.processor.params[static_cast<std::size_t>(index)]);
    // Makes sure that the choices really fall below the limit of 17 steps, which leaves three
    // candidates for four slots. It has to come before `setup` is moved from.
    ASSERT_LT(setup.targets[3]->getNumSteps(), 17);
    setup.offerRandom = true;
    setup.idPrefix = "pad";
    vorl::pad::Engine small(rig.processor.parameters, std::move(setup));
    small.stopTimer();
    // An empty target and a template name of its own make even a partial draw or a cleared name
    // show in the comparison.
    small.set("t0", "");
    small.set("template", "KEPT");
    Panel p(small, vorl::test::padStyle(), {}, [this](juce::String text) { said.add(text); });
    p.stopTimer();
    // A deep copy is needed: copying a ValueTree plainly shares the data, and the comparison would
    // then hold whatever the button did.
    const auto before = small.node().createCopy();
    p.pressRandom();
    EXPECT_TRUE(said.isEmpty());
    EXPECT_TRUE(small.node().isEquivalentTo(before));
}

TEST_F(PadPanel, ResetCentresTheDotAndSendsZAndWToTheirTargetsDefaults)
{
    engine().setDrive(true);
    setAxis(engine(), 0, 0.1f);
    setAxis(engine(), 2, 0.9f);
    setAxis(engine(), 3, 0.9f);
    // Z keeps its target and goes to that target's default, while W has none now and goes to 0.
    engine().set("t3", juce::String());
    panel->pressReset();
    EXPECT_FALSE(engine().isDriveOn());
    EXPECT_FLOAT_EQ(axis(0), 0.5f);
    EXPECT_FLOAT_EQ(axis(1), 0.5f);
    EXPECT_FLOAT_EQ(axis(2), rig.processor.params[param::filterDrive]->getDefaultValue());
    EXPECT_FLOAT_EQ(axis(3), 0.0f);
    EXPECT_EQ(said.joinIntoString("\n"),
              "PAD  |  RESET  |  THE DOT IN THE MIDDLE, Z / W TO DEFAULT, DRIVE OFF");
    EXPECT_FALSE(engine().touching);
}

TEST_F(PadPanel, TheSliderSetsTheDriveSize)
{
    // The synchronous notification runs the slider's callback within this call, so the engine can
    // be checked straight away.
    panel->sizeSlider.setValue(0.4, juce::sendNotificationSync);
    EXPECT_NEAR(engine().driveSize(), 0.4f, 1.0e-6f);
    EXPECT_EQ(panel->sizeLabel(), "SIZE  40%");
}

// --- menus ---

TEST_F(PadPanel, TheTargetMenuGroupsTheTargetsBySection)
{
    auto menu = panel->targetMenu(0);
    std::vector<int> top;
    juce::StringArray subs;
    int ticked = -1;
    // This pass goes into the submenus, where the ticked target sits; the next one stays on the
    // top level and collects submenu names and plain items apart.
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isTicked)
            ticked = item.itemID;
    }
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu != nullptr)
            subs.add(item.text);
        else if (item.itemID != 0)
            top.push_back(item.itemID);
    }
    EXPECT_EQ(top, (std::vector<int>{Panel::kMidiLearnItem, Panel::kNothingItem}));
    EXPECT_EQ(ticked, 1 + engine().axisTarget(0));
    // The sections follow the target list, so the first submenu is that of target 0. indexOf()
    // gives the first match, so a section listed twice would return a lower number than its own
    // place.
    ASSERT_FALSE(subs.isEmpty());
    EXPECT_EQ(subs[0], engine().sectionOf(0));
    for (int i = 0; i < subs.size(); ++i)
        EXPECT_EQ(subs.indexOf(subs[i]), i) << "one submenu per section";

    // Corner mode: no MIDI LEARN item; NOTHING ticked for an empty corner.
    engine().set("corners", true);
    auto corners = panel->targetMenu(1);
    juce::PopupMenu::MenuItemIterator it(corners);
    ASSERT_TRUE(it.next());
    EXPECT_EQ(it.getItem().text, "CORNER X");
    ASSERT_TRUE(it.next());
    EXPECT_EQ(it.getItem().itemID, Panel::kNothingItem);
    EXPECT_TRUE(it.getItem().isTicked);
}

TEST_F(PadPanel, TheTemplatesMenuListsYoursOnlyWhenThereAreAny)
{
    const auto ids = [](const juce::PopupMenu& m)
    {
        std::vector<int> out;
        for (juce::PopupMenu::MenuItemIterator it(m, true); it.next();)
            if (it.getItem().itemID != 0)
                out.push_back(it.getItem().itemID);
        return out;
    };
    const auto none = ids(panel->templatesMenu({}));
    // With no templates of the user's own the menu holds one id for each built-in template and one
    // for saving, so nothing to load or delete is offered.
    ASSERT_EQ(none.size(), engine().templates.size() + 1);
    EXPECT_EQ(none.back(), Panel::kSaveItem);

    vorl::pad::Template mine;
    mine.name = "MINE";
    const auto some = ids(panel->templatesMenu({mine}));
    EXPECT_NE(std::find(some.begin(), some.end(), Panel::kYoursItem), some.end());
    EXPECT_NE(std::find(some.begin(), some.end(), Panel::kDeleteItem), some.end());
}

TEST_F(PadPanel, TemplateChoicesApplyDeleteAndSay)
{
    // The id is 1 plus the template's index, so this picks `templates[8]`, which is a corner
    // template and switches the mode.
    panel->templateChosen(1 + 8, {});
    EXPECT_TRUE(engine().isCorners());
    EXPECT_EQ(prop("template"), "INTO THE MELT");
    EXPECT_EQ(said.joinIntoString("|"), "PAD  |  INTO THE MELT");

    vorl::pad::Template a, b;
    a.name = "A";
    b.name = "B";
    b.axis[0] = engine().targets[1]->getParameterID();
    // Two templates share the name "A" with "B" between them, so the deletion below shows whether
    // it goes by name or by place.
    engine().writeUserTemplates({a, b, a});
    const auto yours = engine().userTemplates();
    said.clear();
    // The item's offset is an index into the list passed along: 1 is "B". Its `corners` flag is
    // left unset, so the panel returns to axis mode.
    panel->templateChosen(Panel::kYoursItem + 1, yours);
    EXPECT_FALSE(engine().isCorners());
    EXPECT_EQ(engine().axisTarget(0), 1);
    EXPECT_EQ(said[0], "PAD  |  B");

    panel->templateChosen(Panel::kDeleteItem + 0, yours); // every "A" goes
    const auto left = engine().userTemplates();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, "B");
    EXPECT_EQ(said[1], "PAD  |  TEMPLATE DELETED");
}

TEST_F(PadPanel, SavingUnderAnExistingNameReplacesItAtTheEnd)
{
    vorl::pad::Template a, b, c;
    a.name = "A";
    b.name = "MY GROOVE";
    c.name = "C";
    engine().writeUserTemplates({a, b, c});
    // The state to be saved: corner mode with a target and a direction on corner 1, while the axis
    // targets stay as they were.
    engine().set("corners", true);
    engine().set("c1", engine().targets[4]->getParameterID());
    engine().set("d1", true);

    // The name is trimmed and put in capitals before it is compared, so this matches "MY GROOVE".
    // The old entry goes and the new one is added last, giving A, C, MY GROOVE.
    panel->saveTemplateAs("  my groove ");
    const auto list = engine().userTemplates();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "A");
    EXPECT_EQ(list[1].name, "C");
    EXPECT_EQ(list[2].name, "MY GROOVE");
    EXPECT_TRUE(list[2].corners);
    EXPECT_EQ(list[2].axis[0], prop("t0")); // both modes' ids, as PAD holds them
    EXPECT_EQ(list[2].corner[1], engine().targets[4]->getParameterID());
    EXPECT_TRUE(list[2].down[1]);
    // The saved name also becomes the current template's name.
    EXPECT_EQ(prop("template"), "MY GROOVE");
    EXPECT_EQ(said.joinIntoString("|"), "PAD  |  SAVED AS MY GROOVE");

    said.clear();
    // Blanks alone trim to nothing, so no template is written and no message is shown.
    panel->saveTemplateAs("   ");
    EXPECT_EQ(engine().userTemplates().size(), 3u);
    EXPECT_TRUE(said.isEmpty());
}

} // namespace
