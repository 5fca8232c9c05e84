// The Content's layout without a display: controls at their places on both
// kinds of page and in both MAROLA layouts, no two controls of a section on
// top of each other, nothing left unplaced, TEMPO enabled only in the
// standalone application, and the bounds of the docks and panels.

#include "engines/freskavi/ModuleSpec.h"
#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"
#include "ui/editor/KarvelinEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{

namespace param = vorl::karvelin::param;
using Editor = VorlKarvelinEditor;
using R = juce::Rectangle<int>;

// Google Test builds a new fixture for each TEST_F, so a page, parameter or panel set by one test
// does not reach the next. The tests drive the editor through direct calls such as layoutContent,
// showPage and refreshWaveNames and read the result at once, so none of them waits for a timer or
// a message loop.
class EditorLayout : public ::testing::Test
{
protected:
    // The order of these three members matters. JUCE's GUI side has to be up before the processor
    // and the editor are built, and the editor takes a reference to the processor. Destruction
    // runs in reverse, so the editor goes first and JUCE last.
    juce::ScopedJuceInitialiser_GUI gui;
    VorlKarvelinProcessor processor;
    Editor editor{processor};

    // Takes the value in the parameter's own units and converts it, because setValueNotifyingHost
    // expects 0 to 1. The index is not checked and must be a valid place in processor.params.
    // Callers then run layoutContent or showPage, so that the layout is made from the new value.
    void setPlain(int index, float plain)
    {
        auto* p = processor.params[static_cast<size_t>(index)];
        p->setValueNotifyingHost(p->convertTo0to1(plain));
    }
    // The Content's children that show on the page now.
    std::vector<juce::Component*> shownChildren()
    {
        std::vector<juce::Component*> out;
        // Only direct children are looked at, so their bounds all share the Content's coordinates
        // and can be compared with each other. isVisible reads the component's own flag; isShowing
        // would also ask for a window on screen, which these tests do not open.
        for (auto* c : editor.content.getChildren())
            if (c->isVisible())
                out.push_back(c);
        return out;
    }
};

struct PlaceCase
{
    const char* what;
    bool pad; // the MAROLA section laid out for the pad
    // A function rather than a pointer, so that the table can be written without an editor and can
    // reach into arrays such as envKnobs[2][3].
    std::function<juce::Component&(Editor&)> control;
    // Left empty, the place is not checked and only the visibility is. The rows for controls
    // hidden by the other MAROLA layout use this.
    R bounds;
    bool visible;
};

// Runs on the page a new editor opens with, and all rows share one editor. Each row sets the pad
// switch itself, so rows can be added or moved without regard to the one before.
TEST_F(EditorLayout, ControlsSitAtTheirPlacesInBothMarolaLayouts)
{
    const PlaceCase cases[] = {
        {"the melt view",
         false,
         [](Editor& e) -> juce::Component& { return e.karvelinView; },
         {36, 142, 692, 290},
         true},
        {"the shown lane's DEST",
         false,
         [](Editor& e) -> juce::Component& { return e.laneDest[0]; },
         {84, 444, 128, 24},
         true},
        {"a hidden lane's CHANCE, same place",
         false,
         [](Editor& e) -> juce::Component& { return e.laneChance[2]; },
         {556, 440, 34, 34},
         false},
        {"REC under the melt",
         false,
         [](Editor& e) -> juce::Component& { return e.recKey; },
         {608, 445, 52, 22},
         true},
        {"HOLD under the melt",
         false,
         [](Editor& e) -> juce::Component& { return e.holdKey; },
         {666, 445, 60, 22},
         true},
        {"SWING", false, [](Editor& e) -> juce::Component& { return e.swingKnob; }, {456, 484, 30, 30}, true},
        {"OSC 2 LEVEL",
         false,
         [](Editor& e) -> juce::Component& { return e.oscLevel[1]; },
         {1000, 192, 34, 34},
         true},
        {"WAVE 4 TABLE",
         false,
         [](Editor& e) -> juce::Component& { return e.waveTable[1]; },
         {792, 339, 92, 22},
         true},
        {"CUTOFF",
         false,
         [](Editor& e) -> juce::Component& { return e.cutoffKnob; },
         {770, 424, 50, 50},
         true},
        {"ENV 3 RELEASE",
         false,
         [](Editor& e) -> juce::Component& { return e.envKnobs[2][3]; },
         {730, 644, 26, 26},
         true},
        {"TEMPO", false, [](Editor& e) -> juce::Component& { return e.tempoKnob; }, {972, 652, 26, 26}, true},
        {"TAP 3 TIME",
         false,
         [](Editor& e) -> juce::Component& { return e.tapTime[2]; },
         {238, 760, 88, 22},
         true},
        {"SPACE LEVEL",
         false,
         [](Editor& e) -> juce::Component& { return e.spaceLevelKnob; },
         {556, 846, 34, 34},
         true},
        {"OUT", false, [](Editor& e) -> juce::Component& { return e.outKnob; }, {738, 786, 50, 50}, true},
        {"LFO 4's scope",
         false,
         [](Editor& e) -> juce::Component& { return e.lfoScopes[3]; },
         {1054, 984, 70, 22},
         true},
        {"LFO 3 DEPTH",
         false,
         [](Editor& e) -> juce::Component& { return e.lfoDepth[2]; },
         {844, 958, 36, 36},
         true},
        {"the step keys",
         false,
         [](Editor& e) -> juce::Component& { return e.stepKeys; },
         {38, 1054, 1124, 54},
         true},
        {"the skin key",
         false,
         [](Editor& e) -> juce::Component& { return e.skinKey; },
         {1151, 16, 26, 26},
         true},
        {"WXYZ", false, [](Editor& e) -> juce::Component& { return e.padKey; }, {1098, 16, 26, 26}, true},
        // Section 12 on its shore line.
        {"line: the strip",
         false,
         [](Editor& e) -> juce::Component& { return e.marolaStrip; },
         {852, 758, 310, 52},
         true},
        {"line: FERRY",
         false,
         [](Editor& e) -> juce::Component& { return e.ferryKnob; },
         {856, 822, 40, 40},
         true},
        {"line: ROUTE",
         false,
         [](Editor& e) -> juce::Component& { return e.routeBox; },
         {944, 724, 96, 24},
         true},
        {"line: CROSSING",
         false,
         [](Editor& e) -> juce::Component& { return e.crossingBox; },
         {912, 830, 86, 24},
         true},
        {"line: TIDE SHAPE",
         false,
         [](Editor& e) -> juce::Component& { return e.tideShapeBox; },
         {1072, 860, 90, 24},
         true},
        {"line: PAD X hidden", false, [](Editor& e) -> juce::Component& { return e.padXSlider; }, {}, false},
        {"line: KEEP",
         false,
         [](Editor& e) -> juce::Component& { return e.keepKey; },
         {1110, 724, 52, 24},
         true},
        // Section 12 as a pad.
        {"pad: the strip",
         true,
         [](Editor& e) -> juce::Component& { return e.marolaStrip; },
         {852, 754, 310, 132},
         true},
        {"pad: PAD X under it",
         true,
         [](Editor& e) -> juce::Component& { return e.padXSlider; },
         {852, 888, 132, 18},
         true},
        {"pad: PAD Y beside it",
         true,
         [](Editor& e) -> juce::Component& { return e.padYSlider; },
         {986, 754, 18, 132},
         true},
        {"pad: CROSSING",
         true,
         [](Editor& e) -> juce::Component& { return e.crossingBox; },
         {1012, 842, 70, 22},
         true},
        {"pad: TIDE",
         true,
         [](Editor& e) -> juce::Component& { return e.tideKey; },
         {1088, 842, 74, 22},
         true},
        {"pad: TIDE RATE",
         true,
         [](Editor& e) -> juce::Component& { return e.tideRateBox; },
         {1012, 868, 74, 22},
         true},
        {"pad: ROUTE hidden", true, [](Editor& e) -> juce::Component& { return e.routeBox; }, {}, false},
        {"pad: FERRY hidden", true, [](Editor& e) -> juce::Component& { return e.ferryKnob; }, {}, false},
        {"pad: KEEP",
         true,
         [](Editor& e) -> juce::Component& { return e.keepKey; },
         {1110, 724, 52, 24},
         true},
    };
    for (const auto& c : cases)
    {
        // The switch is stored first because layoutContent picks the MAROLA layout from it. The
        // ASSERT on padShown ends the test if the layout did not follow, since the remaining rows
        // would then be compared with the wrong set of places.
        setPlain(param::marolaPad, c.pad ? 1.0f : 0.0f);
        editor.layoutContent();
        ASSERT_EQ(editor.padShown, c.pad) << c.what;
        auto& control = c.control(editor);
        // A hidden control with bounds in its row is still checked for its place: laneChance[2]
        // must sit at 556, 440 while invisible, so that changing lanes needs no move.
        if (!c.bounds.isEmpty())
        {
            EXPECT_EQ(control.getBounds(), c.bounds) << c.what;
        }
        EXPECT_EQ(control.isVisible(), c.visible) << c.what;
    }
}

// JUCE paints children in list order and gives the mouse to the last one under it, so a higher
// index means on top. This matters because controls share the strip's area: CROSSING covers 1012
// to 1082 by 842 to 864, inside the strip's 852 to 1162 by 754 to 886. Below the strip it would be
// covered and could not be clicked.
TEST_F(EditorLayout, ThePadBringsItsControlsOverTheStrip)
{
    setPlain(param::marolaPad, 1.0f);
    editor.layoutContent();
    ASSERT_TRUE(editor.padShown);
    const auto& children = editor.content.getChildren();
    const int strip = children.indexOf(&editor.marolaStrip);
    // The casts give the braced list one element type; pointers to different component classes
    // would not let the loop deduce it. A control missing from the Content gets index -1 and fails
    // the comparison with a strip that is there.
    for (juce::Component* over :
         {static_cast<juce::Component*>(&editor.padXSlider),
          static_cast<juce::Component*>(&editor.padYSlider),
          static_cast<juce::Component*>(&editor.crossingBox), static_cast<juce::Component*>(&editor.tideKey),
          static_cast<juce::Component*>(&editor.tideRateBox),
          static_cast<juce::Component*>(&editor.tideShapeBox)})
        EXPECT_GT(children.indexOf(over), strip) << over->getName();
}

TEST_F(EditorLayout, TheTopBarFollowsTheBrandMark)
{
    // The preset keys hang off the brand spot's width, whatever the mark
    // measures: "<" 30 units after it, the name key 26 after "<", ">" and
    // SAVE close behind.
    const auto spot = editor.thanksSpot.getBounds();
    EXPECT_EQ(spot.getPosition(), juce::Point<int>(20, 12));
    // The width depends on how the mark measures, so only a lower limit is set. It still catches a
    // mark that measured as nothing.
    EXPECT_GT(spot.getWidth(), 40);
    // The 30 is added to the width, not to the right edge. The spot itself starts at x 20, so with
    // a width of 100 it ends at 120 and "<" starts at 130. The later keys are each placed from the
    // right edge of the one before.
    EXPECT_EQ(editor.prevPresetKey.getX(), spot.getWidth() + 30);
    EXPECT_EQ(editor.presetKey.getBounds(), R(editor.prevPresetKey.getRight() + 26, 14, 220, 30));
    EXPECT_EQ(editor.nextPresetKey.getX(), editor.presetKey.getRight() + 2);
    EXPECT_EQ(editor.saveKey.getBounds(), R(editor.nextPresetKey.getRight() + 8, 17, 46, 24));
    // The keys of the left half end before RANDOM's.
    EXPECT_LT(editor.saveKey.getRight(), editor.randomKey.getX());
}

// Two checks work together for each state: every visible child must lie wholly inside one known
// area, and the children of an area must not overlap each other. A new section or panel on a page
// needs its rectangle in the areas list, or its controls are reported as outside every section.
TEST_F(EditorLayout, NoTwoControlsOfASectionOverlapAndNothingIsLeftUnplaced)
{
    // Page -1 is THE KARVELIN's own page and 0 to 3 are the winds. The six rows are a selection,
    // not all combinations, but both page kinds and the rack appear with the pad on and off.
    const struct
    {
        int page;
        bool rack, pad;
    } states[] = {
        {-1, false, false}, {-1, false, true}, {0, false, false},
        {3, false, true},   {1, true, false},  {2, true, true},
    };
    for (const auto& st : states)
    {
        setPlain(param::marolaPad, st.pad ? 1.0f : 0.0f);
        // Set before showPage, which lays the page out from both this flag and the pad parameter.
        // Set afterwards, the check would see the layout of the previous state.
        editor.rackShown = st.rack;
        editor.showPage(st.page);
        const auto where = juce::String("page ") + juce::String(st.page) + (st.rack ? " ZE ZIDUZ" : "") +
                           (st.pad ? " (pad)" : "");

        // The areas a control of this page may sit in.
        std::vector<R> areas{{0, 0, 1200, 60}};
        areas.insert(areas.end(), editor.chipRects.begin(), editor.chipRects.end());
        if (st.page < 0)
            areas.insert(areas.end(), editor.sectionRects.begin(), editor.sectionRects.end());
        else
        {
            // A wind page replaces only the upper part. MORPH, sections 9 to 11, the keys and the
            // variations stay where the main page has them.
            areas.insert(areas.end(), {editor.windHeaderRect, editor.morphRect, editor.sectionRects[9],
                                       editor.sectionRects[10], editor.sectionRects[11], editor.keysRect,
                                       editor.variationsRect});
            // The rack takes the place of the view, overview and front areas. What scrolls inside
            // the viewport is not a direct child of the Content, so its knobs are not compared
            // here.
            if (st.rack)
                areas.push_back(editor.rackViewport.getBounds());
            else
            {
                areas.insert(areas.end(), {editor.windViewRect, editor.frontOverviewRect});
                areas.insert(areas.end(), editor.frontRects.begin(), editor.frontRects.end());
            }
        }

        const auto shown = shownChildren();
        for (auto* c : shown)
        {
            const auto b = c->getBounds();
            // This has to be checked on its own. A control never given bounds is 0 by 0 at the
            // origin, which the top bar area contains and which intersects nothing, so the other
            // two checks would both pass it.
            EXPECT_FALSE(b.isEmpty()) << where << ": unplaced";
            bool home = false;
            // The whole rectangle must fit in a single area. A control that straddles two
            // neighbouring sections fails even though each part of it is covered.
            for (const auto& area : areas)
                home = home || area.contains(b);
            EXPECT_TRUE(home) << where << ": outside every section: " << b.toString();
        }

        for (const auto& area : areas)
        {
            std::vector<juce::Component*> inside;
            for (auto* c : shown)
                // On the pad the shores strip lies under its own controls.
                if (area.contains(c->getBounds()) && !(st.pad && c == &editor.marolaStrip))
                    inside.push_back(c);
            // Each pair is compared once. Edges that only touch do not count as an overlap: one
            // control ending at x 660 and another starting there would pass.
            for (size_t i = 0; i < inside.size(); ++i)
                for (size_t j = i + 1; j < inside.size(); ++j)
                {
                    EXPECT_FALSE(inside[i]->getBounds().intersects(inside[j]->getBounds()))
                        << where << ", area " << area.toString() << ": " << inside[i]->getBounds().toString()
                        << " meets " << inside[j]->getBounds().toString();
                }
        }
    }
}

// Not a fixture test, because the wrapper type has to be chosen before the processor is
// constructed and the fixture has already built one by the time a test body runs.
TEST(EditorLayoutTempo, TempoIsEnabledOnlyInTheStandaloneApplication)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const struct
    {
        juce::AudioProcessor::WrapperType type;
        bool enabled;
    } cases[] = {
        {juce::AudioProcessor::wrapperType_Standalone, true},
        {juce::AudioProcessor::wrapperType_VST3, false},
        {juce::AudioProcessor::wrapperType_LV2, false},
        {juce::AudioProcessor::wrapperType_Undefined, false},
    };
    for (const auto& c : cases)
    {
        // The AudioProcessor constructor picks this value up, so it must come right before the
        // processor. It is put back to undefined straight after, so that processors built later,
        // in other tests too, do not inherit the type.
        juce::AudioProcessor::setTypeOfNextNewPlugin(c.type);
        VorlKarvelinProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
        Editor editor(processor);
        EXPECT_EQ(editor.tempoKnob.isEnabled(), c.enabled) << static_cast<int>(c.type);
        // The knob keeps its place in every wrapper; only its enabled state differs.
        EXPECT_EQ(editor.tempoKnob.getBounds(), R(972, 652, 26, 26));
    }
}

// The bottom edge stays at 1100 and each started row of eight adds 30 units. The height is 116
// plus 30 per row: 8 chips make one row, 146 high from y 954; 9 make two, 176 from 924; 17 make
// three, 206 from 894. The counts sit on both sides of a row's end to catch an off-by-one.
TEST(EditorLayoutDocks, TheChipDockGrowsUpwardByRowsOfEight)
{
    const struct
    {
        int chips;
        R bounds;
    } cases[] = {
        {1, {24, 954, 716, 146}},  {8, {24, 954, 716, 146}},  {9, {24, 924, 716, 176}},
        {15, {24, 924, 716, 176}}, {17, {24, 894, 716, 206}},
    };
    for (const auto& c : cases)
    {
        const auto b = Editor::chipDockBounds(c.chips);
        EXPECT_EQ(b, c.bounds) << c.chips;
        EXPECT_EQ(b.getBottom(), 1100) << c.chips;
    }
}

TEST_F(EditorLayout, OpenDocksAndPanelsArePlacedOverThePage)
{
    // The dock and panel are put straight into the editor's members instead of being opened by
    // their keys. The members own them, as a JUCE parent does not own its children, and
    // layoutContent finds them there, so it must run after both are set.
    editor.randomDock =
        std::make_unique<vorl::karvelin::ui::RandomDock>(vorl::karvelin::ui::RandomDock::randomSetup());
    editor.content.addAndMakeVisible(*editor.randomDock);
    editor.historyPanel = std::make_unique<vorl::karvelin::ui::HistoryPanel>(processor.undoManager);
    editor.content.addAndMakeVisible(*editor.historyPanel);
    editor.layoutContent();

    // The expected bounds come from the number of chips the dock really has, so adding a chip to
    // the random setup does not break this test. The row arithmetic itself is checked with fixed
    // numbers in TheChipDockGrowsUpwardByRowsOfEight.
    EXPECT_EQ(editor.randomDock->getBounds(),
              Editor::chipDockBounds(static_cast<int>(editor.randomDock->chipButtons.size())));
    EXPECT_EQ(editor.randomDock->getBounds().getBottom(), 1100);
    EXPECT_EQ(editor.historyPanel->getBounds(), R(856, 112, 320, 400));
}

// No layoutContent call here: showPage alone must move the keys. Coming back matters as much as
// going, since both pages use the same two components and REC also changes width, from 52 to 64
// and back.
TEST_F(EditorLayout, RecAndHoldMoveIntoTheTabRowOnAWindPageAndBack)
{
    editor.showPage(2);
    EXPECT_EQ(editor.recKey.getBounds(), R(716, 114, 64, 22));
    EXPECT_EQ(editor.holdKey.getBounds(), R(788, 114, 60, 22));
    editor.showPage(-1);
    EXPECT_EQ(editor.recKey.getBounds(), R(608, 445, 52, 22));
    EXPECT_EQ(editor.holdKey.getBounds(), R(666, 445, 60, 22));
}

// Complements the overlap test, which compares controls only within one area. If each control
// stays in its section and no two sections meet, controls of different sections cannot overlap
// either. Gaps between the rectangles are allowed.
TEST_F(EditorLayout, TheRecordedSectionsTileThePageWithoutMeeting)
{
    const R surface{0, 0, Editor::kWidth, Editor::kHeight};
    // Generic so that it takes each of the rectangle lists, whatever its length. Rectangles are
    // compared within one list only; fronts and sections belong to different pages and may share
    // space.
    const auto noneMeet = [&](const auto& rects, const char* what)
    {
        for (size_t i = 0; i < rects.size(); ++i)
        {
            EXPECT_TRUE(surface.contains(rects[i])) << what << " " << i;
            for (size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(rects[i].intersects(rects[j])) << what << " " << i << " meets " << j;
        }
    };
    noneMeet(editor.sectionRects, "section");
    noneMeet(editor.frontRects, "front");
    noneMeet(editor.chipRects, "chip");
    for (const auto& chip : editor.chipRects)
        EXPECT_TRUE(editor.layerStripRect.contains(chip));
    // A wind page's sections share the lower half with THE KARVELIN's.
    EXPECT_EQ(editor.morphRect, editor.sectionRects[8]);
    EXPECT_EQ(editor.keysRect, editor.sectionRects[12]);
    EXPECT_EQ(editor.variationsRect, editor.sectionRects[13]);
    // A lane change repaints the strip that holds the shown lane's set.
    for (size_t n = 0; n < 4; ++n)
        for (juce::Component* c : {static_cast<juce::Component*>(&editor.laneDest[n]),
                                   static_cast<juce::Component*>(&editor.laneChance[n])})
            EXPECT_TRUE(editor.laneStripRect.contains(c->getBounds())) << n;
}

// --- the wave names of a wind's FRONT ---

class EditorWaveNames : public EditorLayout
{
protected:
    // The raw value itself, as a host or an older state may leave it
    // between the choice's steps.
    void setRaw(int w, int slot, float v)
    {
        // Goes past the parameter's conversion and its listeners, so 2.9 stays 2.9 where setPlain
        // would send it through the parameter's range. Nothing is told of the change; a test has
        // to call refreshWaveNames or showPage for the editor to see it.
        processor.rawValues[static_cast<size_t>(param::wind(w, slot))]->store(v);
    }
    // Finds the caption by the slider's address. The "(none)" text makes a slider without a
    // caption fail its comparison with a readable message.
    juce::String captionOf(juce::Slider& s)
    {
        for (const auto& [slider, caption] : editor.knobCaptions)
            if (slider == &s)
                return caption;
        return "(none)";
    }
};

// The mode is cut down to a whole number, not rounded: 2.9 still gives mode 2 with START and
// LENGTH, where rounding would give 3. The last row returns to mode 2 after mode 3, so the sample
// keys must come back as well as go away.
TEST_F(EditorWaveNames, TheWaveBoxAndTwoCaptionsFollowTheOscMode)
{
    const struct
    {
        float mode;
        int modeIndex;
        const char* shape;
        const char* mod;
        bool sampleKeys;
    } cases[] = {
        {0.0f, 0, "SHAPE", "SYNC", false},  {1.0f, 1, "SCAN", "WARP", false},
        {2.9f, 2, "START", "LENGTH", true}, {3.0f, 3, "FEEDBACK", "DEPTH", false},
        {2.0f, 2, "START", "LENGTH", true},
    };
    const int w = 2; // ORIENTE
    auto& front = editor.fronts[w];
    // The wind's page is opened first because the sample keys show only there; on another page the
    // visibility checks for mode 2 would fail.
    editor.showPage(w);
    for (const auto& c : cases)
    {
        setRaw(w, vorl::freskavi::slotOscMode, c.mode);
        setRaw(w, vorl::freskavi::slotOscWave, 0.0f);
        editor.refreshWaveNames(w);
        const auto names = vorl::freskavi::getOscWaveNames(c.modeIndex);
        // waveKey holds the mode whose names are in the box. It is what lets a refresh tell a new
        // mode from the same one.
        EXPECT_EQ(front.waveKey, c.modeIndex) << c.mode;
        // Changing the mode changes the item texts, not the items. Ids run from 1 because a JUCE
        // combo box uses 0 for nothing selected, so wave 0 is id 1 and wave 7 is id 8.
        ASSERT_EQ(front.wave.getNumItems(), 8) << "the items stay";
        for (int i = 0; i < 8; ++i)
        {
            EXPECT_EQ(front.wave.getItemId(i), i + 1) << "the ids stay";
            EXPECT_EQ(front.wave.getItemText(i), names[i]) << c.mode;
        }
        EXPECT_EQ(captionOf(front.shape), c.shape) << c.mode;
        EXPECT_EQ(captionOf(front.mod), c.mod) << c.mode;
        EXPECT_EQ(front.load.isVisible(), c.sampleKeys) << c.mode;
        EXPECT_EQ(front.snow.isVisible(), c.sampleKeys) << c.mode;
        // The other winds' captions keep their own mode's.
        EXPECT_EQ(captionOf(editor.fronts[0].shape), "SHAPE");
    }

    // The sample keys only on the wind's own FRONT.
    setRaw(w, vorl::freskavi::slotOscMode, 2.0f);
    // The mode stays at 2 from here on, so only the view decides. showRack has to update the keys
    // itself, as no refresh is called after it.
    editor.showRack(true);
    EXPECT_FALSE(front.load.isVisible());
    editor.showRack(false);
    EXPECT_TRUE(front.load.isVisible());
    editor.showPage(1);
    // Refreshes wind 2 while wind 1's page is open. Going by the mode alone, this call would
    // switch the keys on over the wrong page.
    editor.refreshWaveNames(w);
    EXPECT_FALSE(front.load.isVisible()) << "not on another wind's page";
}

TEST_F(EditorWaveNames, TheBoxShowsTheRoundedWaveAndRenamesOnlyWhenTheModeChanges)
{
    const int w = 0;
    auto& front = editor.fronts[w];
    const auto table = vorl::freskavi::getOscWaveNames(1);
    const auto analog = vorl::freskavi::getOscWaveNames(0);
    setRaw(w, vorl::freskavi::slotOscMode, 1.0f);

    // Unlike the mode, the wave is rounded and then kept within 0 to 7: 3.5 shows item 4, 7.6
    // rounds to 8 and is held at 7, and -2 and 40 end at 0 and 7.
    const struct
    {
        float wave;
        int shown;
    } waves[] = {{7.6f, 7}, {0.4f, 0}, {3.5f, 4}, {-2.0f, 0}, {40.0f, 7}};
    for (const auto& c : waves)
    {
        setRaw(w, vorl::freskavi::slotOscWave, c.wave);
        editor.showPage(w); // every visit rebuilds the names
        EXPECT_EQ(front.wave.getText(), table[c.shown]) << c.wave;
    }

    // The same mode again: nothing is renamed, whatever the wave.
    setRaw(w, vorl::freskavi::slotOscWave, 2.0f);
    // The loop left the box on item 7, from the raw value 40. The stored wave is now 2, but the
    // mode is unchanged, so this refresh leaves the box alone.
    editor.refreshWaveNames(w);
    EXPECT_EQ(front.wave.getText(), table[7]);
    // A new mode renames at once.
    setRaw(w, vorl::freskavi::slotOscMode, 0.0f);
    // The new mode rebuilds the names and reads the wave again, so the 2 stored earlier shows only
    // now, as the third analog name.
    editor.refreshWaveNames(w);
    EXPECT_EQ(front.wave.getText(), analog[2]);
    EXPECT_EQ(front.wave.getItemText(0), analog[0]);

    // A pick in the box is the parameter's value: the box has its eight
    // items although OSC WAVE is an integer parameter.
    front.wave.setSelectedId(6, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(
        processor.rawValues[static_cast<size_t>(param::wind(w, vorl::freskavi::slotOscWave))]->load(), 5.0f);
}

} // namespace
