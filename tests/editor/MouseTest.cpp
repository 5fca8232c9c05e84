// The editor's mouse work without a display: gesture names, popup routing,
// the module zones and their menu, MORPH reach drags and CLEAR, the
// variation menu and the wind samples. Presses are synthesised and handed to
// the editor as its mouse listener receives them; menus are built and their
// results chosen directly.

#include "editor/EditorMouse.h"
#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"
#include "support/Display.h"
#include "ui/editor/KarvelinEditor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace
{

namespace param = vorl::karvelin::param;
namespace fk = vorl::freskavi;
using Editor = VorlKarvelinEditor;
using vorl::karvelin::ui::HistoryPanel;

// In JUCE the pressed button is part of the modifiers, so these constants are all that tells a
// left press from a popup click in the synthesised events.
const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys kRight(juce::ModifierKeys::rightButtonModifier);
const juce::ModifierKeys kShiftLeft(juce::ModifierKeys::leftButtonModifier |
                                    juce::ModifierKeys::shiftModifier);

// Googletest builds this fixture afresh for each test, so a test may leave parameters, variations
// or the rack changed without touching the next one. Fixtures derived from it call its SetUp()
// first and then place the controls they need.
class EditorMouse : public ::testing::Test
{
protected:
    // With no steps at the start, canUndo() answers whether the test's own actions added one.
    void SetUp() override { forgetHistory(); }

    void forgetHistory()
    {
        // Parameter changes reach the undo manager only when they are flushed into the tree, which
        // copyState() does. Flushing comes first: the other way round, pending values would land
        // in the history just cleared and count as a step.
        processor.parameters.copyState();
        processor.undoManager.clearUndoHistory();
    }

    // The value in the parameter's own units, not the 0 to 1 that getValue() gives.
    float plain(int index) const
    {
        const auto* p = processor.params[static_cast<std::size_t>(index)];
        return p->convertFrom0to1(p->getValue());
    }
    // Takes a value in the parameter's own units and wraps the change in a gesture. The parameter
    // has it at once, but the undo manager does not until the tree is flushed, so tests that look
    // at steps call copyState() after this.
    void setPlain(int index, float v)
    {
        auto* p = processor.params[static_cast<std::size_t>(index)];
        p->beginChangeGesture();
        p->setValueNotifyingHost(p->convertTo0to1(v));
        p->endChangeGesture();
    }
    // The text of any value in plain units, not just the present one, so a label can be checked
    // against the value before the gesture as well. It is trimmed as the parts of a label are.
    juce::String text(int index, float v) const
    {
        auto* p = processor.params[static_cast<std::size_t>(index)];
        return p->getText(p->convertTo0to1(v), 24).trim();
    }

    // The press and release of a click on `c` as the editor hears them.
    void press(juce::Component& c, juce::ModifierKeys mods = kLeft, juce::Point<float> at = {2, 2})
    {
        // Only the editor's handler is called, not the one of `c`. A press therefore moves no knob
        // by itself; the test changes the value between press and release.
        editor.mouseDown(vorl::test::mouseAt(c, at, mods));
    }
    void release(juce::Component& c, juce::ModifierKeys mods = kLeft, juce::Point<float> at = {2, 2})
    {
        editor.mouseUp(vorl::test::mouseAt(c, at, mods));
    }

    // The label of the newest undo step; empty when there is none.
    juce::String lastStep() const
    {
        return processor.undoManager.canUndo()
                   ? HistoryPanel::label(processor.undoManager.getUndoDescription())
                   : juce::String();
    }

    // Asks only where a popup click would go. No menu opens, so this works without a display.
    Editor::PopupRoute route(juce::Component& c, juce::Point<float> at = {2, 2})
    {
        return editor.routePopup(vorl::test::mouseAt(c, at, kRight));
    }

    // Waits through runUntil() instead of sleeping, because the delayed naming has to be able to
    // arrive on this same thread while the time passes.
    static void waitMs(int ms)
    {
        const auto until = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(ms);
        vorl::test::runUntil([until] { return juce::Time::getMillisecondCounter() >= until; });
    }

    // Declared before the editor, which is built from it. Members are destroyed in reverse order,
    // so the editor goes first and its processor outlives it.
    VorlKarvelinProcessor processor;
    Editor editor{processor};
};

// --- gesture names ---

TEST_F(EditorMouse, AKnobGestureIsOneStepNamedFromTheValueTexts)
{
    const float before = plain(param::cutoff);
    press(editor.cutoffKnob);
    // The synchronous notification brings the new value to the parameter before the next line
    // runs. A start of 1000, for instance, would become 350.
    editor.cutoffKnob.setValue(before * 0.25 + 100.0, juce::sendNotificationSync); // as a drag does
    // The flush puts the change into the transaction that the press opened; without it the release
    // would find no action to name yet.
    processor.parameters.copyState();
    release(editor.cutoffKnob);

    const float after = plain(param::cutoff);
    // Guards the comparison below: if both values gave the same text, the label could not show
    // that old and new stand in the right order.
    ASSERT_NE(text(param::cutoff, before), text(param::cutoff, after));
    EXPECT_EQ(lastStep(), "CUTOFF  " + text(param::cutoff, before) + " > " + text(param::cutoff, after));
    processor.undoManager.undo();
    EXPECT_NEAR(plain(param::cutoff), before, 1.0e-3f);
    EXPECT_FALSE(processor.undoManager.canUndo()); // one step in all
}

// The name comes from comparing the values at the release with those at the press, not from
// counting moves. One changed value gives "old > new", several give the lowest index plus a count,
// and a value moved and put back gives just "CHANGE", although its two moves are still in the
// step.
TEST_F(EditorMouse, LabelsByHowManyValuesChanged)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, float>> moves; // in order; a later move may put one back
        const char* label;                        // empty: compare with the single-change form
    };
    const Case cases[] = {
        {"three values: the lowest index names them",
         {{param::resonance, 0.9f}, {param::osc1Pitch, 7.0f}, {param::wind(1, fk::slotCutoff), 0.3f}},
         "OSC 1 PITCH + 2 MORE"},
        {"moved and put back", {{param::resonance, 0.9f}, {param::resonance, -1.0f}}, "CHANGE"},
        {"two values", {{param::echoLevel, 0.1f}, {param::heat, 0.7f}}, "HEAT AMOUNT + 1 MORE"},
    };
    for (const auto& c : cases)
    {
        forgetHistory();
        const float resonance = plain(param::resonance);
        press(editor.content);
        for (const auto& [index, v] : c.moves)
        {
            // A negative value in the table is a marker for "put it back": it is replaced by the
            // resonance read before the press. The other values are plain ones and are used as
            // they are.
            setPlain(index, v < 0.0f ? resonance : v);
            processor.parameters.copyState(); // each move recorded
        }
        release(editor.content);
        EXPECT_EQ(lastStep(), c.label) << c.what;
        // One undo takes back all moves of the case, since they share a transaction, and the next
        // case starts from the same values.
        processor.undoManager.undo();
        processor.parameters.copyState();
    }
}

TEST_F(EditorMouse, APressThatChangesNothingLeavesNoStepAndTheViewsNameTheirOwn)
{
    press(editor.content);
    release(editor.content);
    // A JUCE transaction that receives no action is not a step, so the press may open one without
    // leaving a trace.
    EXPECT_FALSE(processor.undoManager.canUndo());

    // The three views that name their own steps: the press opens nothing, so
    // the view's own transaction takes the change and keeps its name.
    for (juce::Component* view : {static_cast<juce::Component*>(&editor.keysStrip),
                                  static_cast<juce::Component*>(&editor.freskaviView),
                                  static_cast<juce::Component*>(&editor.rackView)})
    {
        forgetHistory();
        // Opened before the press on purpose. If the press started a transaction of its own, the
        // change below would go there and the view's name would be missing from the newest step.
        processor.undoManager.beginNewTransaction(HistoryPanel::name("THE VIEW'S OWN"));
        press(*view);
        // Jumps to the other side of 0.5, so every round really changes the value, whatever the
        // round before left: 0.8 becomes 0.2 and 0.2 becomes 0.8. An unchanged value would add no
        // action and there would be no step to read.
        setPlain(param::resonance, plain(param::resonance) > 0.5f ? 0.2f : 0.8f);
        processor.parameters.copyState();
        release(*view);
        EXPECT_EQ(lastStep(), "THE VIEW'S OWN") << view->getName();
    }
}

// A release can come before the tree is flushed. The naming done at the release then finds no
// action, and a delayed second one has to give the step its name.
TEST_F(EditorMouse, TheSecondNamingCatchesActionsThatArriveAfterTheRelease)
{
    const float before = plain(param::resonance);
    press(editor.resonanceKnob);
    setPlain(param::resonance, 0.8f);
    release(editor.resonanceKnob); // the tree has not flushed: nothing to name yet
    processor.parameters.copyState();
    // The action has now arrived, but nobody has named its transaction yet. This shows that the
    // label below comes from the delayed call and not from the release.
    EXPECT_EQ(processor.undoManager.getCurrentTransactionName(), "");

    // Long enough for the delayed naming to come due.
    waitMs(400);
    EXPECT_EQ(lastStep(),
              "RESONANCE  " + text(param::resonance, before) + " > " + text(param::resonance, 0.8f));
}

// Each release schedules a second naming. If the next press did not stop it, it would come in the
// middle of the next gesture and give that gesture's open transaction the name of the one before.
TEST_F(EditorMouse, APressWithinThreeHundredMillisecondsStopsTheFirstDelayedNaming)
{
    press(editor.resonanceKnob);
    setPlain(param::resonance, 0.8f);
    processor.parameters.copyState();
    release(editor.resonanceKnob);
    // Here the flush came before the release, so the first step has its name at once and the
    // pending delayed call has nothing useful left to do.
    ASSERT_TRUE(lastStep().startsWith("RESONANCE  "));

    // The second gesture's actions arrive in its open transaction, still
    // unnamed when the first release's delayed call comes.
    press(editor.cutoffKnob);
    setPlain(param::cutoff, 500.0f);
    processor.parameters.copyState();
    waitMs(400);
    // A stale call from the first release would have left its "RESONANCE" name here. The second
    // transaction stays unnamed until its own release.
    EXPECT_EQ(processor.undoManager.getCurrentTransactionName(), "");
    release(editor.cutoffKnob);
    EXPECT_TRUE(lastStep().startsWith("CUTOFF  "));
}

// Works without the fixture because the editor has to end while the processor lives on, which the
// inner scope brings about.
TEST(EditorMouseLifetime, TheDelayedNamingDoesNothingOnceTheEditorIsGone)
{
    VorlKarvelinProcessor processor;
    {
        Editor editor(processor);
        processor.parameters.copyState();
        editor.mouseDown(vorl::test::mouseAt(editor.content, {2, 2}, kLeft));
        // Schedules the delayed naming, which is still pending when the scope closes. The change
        // that follows comes after this release, so only that call could name it.
        editor.mouseUp(vorl::test::mouseAt(editor.content, {2, 2}, kLeft));
        auto* p = processor.params[param::resonance];
        p->setValueNotifyingHost(0.9f);
        processor.parameters.copyState(); // an unnamed step the delayed call would name
    }
    // The time passes with the editor already destroyed, so the call comes due with nothing to act
    // on. The step left behind keeps its empty name.
    const auto until = juce::Time::getMillisecondCounter() + 400;
    vorl::test::runUntil([until] { return juce::Time::getMillisecondCounter() >= until; });
    EXPECT_EQ(processor.undoManager.getCurrentTransactionName(), "");
}

// --- popup routing ---

TEST_F(EditorMouse, PopupClicksGoToTheMenuOfTheirSpotInOrder)
{
    // A group that carries a target, one child without and one with a
    // negative target; and the rack view's own children.
    juce::Component group, plainChild, refusing;
    // The routing looks for this property on the clicked component and then on its parents, which
    // is why a child without one gets its group's target.
    group.getProperties().set("midiTarget", param::heat);
    refusing.getProperties().set("midiTarget", -1);
    // Added without being made visible: the route depends on the component clicked and its
    // parents, not on what shows.
    group.addChildComponent(plainChild);
    group.addChildComponent(refusing);
    editor.content.addChildComponent(group);
    juce::Component insideRack;
    editor.rackView.addChildComponent(insideRack);
    // Gives the key a valid MIDI target, so that the first case proves the order: the variation
    // menu wins over the MIDI menu.
    editor.variationKeys[4].getProperties().set("midiTarget", param::kFirstMidiAction + 5);

    using R = Editor::PopupRoute;
    struct Case
    {
        const char* what;
        juce::Component* clicked;
        juce::Point<float> at;
        // -1 is the page with the module zones; 0 is a wind page, where the same spot of the
        // background has no menu.
        int page;
        R::Kind kind;
        // What the value means depends on the kind: the key's index, the parameter index or the
        // zone's index counted from 0, so that 07 ENVELOPES gives 6. It is -1 for the rack view
        // and for no menu.
        int value;
    };
    const Case cases[] = {
        {"a VARIATION key, despite its MIDI target",
         &editor.variationKeys[4],
         {2, 2},
         0,
         R::variationMenu,
         4},
        {"the rack view", &editor.rackView, {2, 2}, 0, R::rackView, -1},
        {"inside the rack view", &insideRack, {2, 2}, 0, R::rackView, -1},
        {"a bound knob", &editor.cutoffKnob, {2, 2}, -1, R::midiMenu, param::cutoff},
        {"a child without a target: its group's", &plainChild, {2, 2}, -1, R::midiMenu, param::heat},
        {"a negative target ends the walk", &refusing, {2, 2}, -1, R::noMenu, -1},
        {"the page inside 07 ENVELOPES", &editor.content, {500, 550}, -1, R::moduleMenu, 6},
        {"the zone's right edge is outside", &editor.content, {948, 550}, -1, R::noMenu, -1},
        {"the page outside every zone", &editor.content, {10, 10}, -1, R::noMenu, -1},
        {"a wind page's background", &editor.content, {500, 550}, 0, R::noMenu, -1},
    };
    for (const auto& c : cases)
    {
        editor.page = c.page;
        const auto r = route(*c.clicked, c.at);
        EXPECT_EQ(r.kind, c.kind) << c.what;
        EXPECT_EQ(r.value, c.value) << c.what;
    }
    // The group is local to this test while the page belongs to the editor, so it is taken off the
    // page before it ends. The component inside the rack leaves its parent through its own
    // destructor, as JUCE components do.
    editor.content.removeChildComponent(&group);
}

TEST_F(EditorMouse, APopupClickOnTheRackViewTakesNoSnapshotAndOpensNoTransaction)
{
    // The count goes up by one with each press treated as the start of a gesture. An unchanged
    // count therefore means that the press ended before a snapshot was taken.
    const int before = editor.gestureCount;
    press(editor.rackView, kRight);
    EXPECT_EQ(editor.gestureCount, before);
    // A left click with ctrl held is a popup click too, on every platform.
    press(editor.rackView,
          juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ(editor.gestureCount, before);

    // Outside every zone the popup click is an ordinary press.
    editor.page = -1;
    press(editor.content, kRight, {10, 10});
    EXPECT_EQ(editor.gestureCount, before + 1);
}

// --- module zones ---

class EditorZones : public EditorMouse
{
protected:
    // The base clears the history first; then page -1 is set, the only one whose background leads
    // to module menus. The bounds are set by hand so that the zone tests know each centre: the
    // last envelope knob (e = 2, k = 3) gets x 730 and y 644, which puts its centre at (743, 657).
    void SetUp() override
    {
        EditorMouse::SetUp();
        editor.page = -1;
        // THE KARVELIN page's envelope section as the layout places it.
        for (int e = 0; e < 3; ++e)
            for (int k = 0; k < 4; ++k)
                editor.envKnobs[static_cast<std::size_t>(e)][static_cast<std::size_t>(k)].setBounds(
                    598 + 44 * k, 568 + 38 * e, 26, 26);
        editor.env3DestBox.setBounds(786, 570, 140, 22);
        editor.env3AmountKnob.setBounds(866, 602, 30, 30);
        editor.env3Key.setBounds(786, 646, 60, 22);
        // The ECHO section's two switches and a level each.
        editor.echoKey.setBounds(376, 724, 64, 22);
        editor.echoLevelKnob.setBounds(506, 756, 34, 34);
        editor.spaceKey.setBounds(376, 814, 64, 22);
        editor.spaceLevelKnob.setBounds(556, 846, 34, 34);
    }

    // Counts from 1, like the numbers in the captions: zone(7) is ENVELOPES, at index 6 of the
    // list.
    Editor::ModuleZone zone(int n) const { return editor.moduleZones()[static_cast<std::size_t>(n - 1)]; }

    // Keeps ids and texts in menu order and drops only the headings. A stray separator would stay
    // in the list with an empty text and make the comparison fail.
    std::vector<std::pair<int, juce::String>> items(const juce::PopupMenu& menu) const
    {
        std::vector<std::pair<int, juce::String>> out;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const auto& item = it.getItem();
            if (!item.isSectionHeader)
                out.emplace_back(item.itemID, item.text);
        }
        return out;
    }
};

TEST_F(EditorZones, ThirteenZonesNamedFromTheirCaptions)
{
    const auto zones = editor.moduleZones();
    ASSERT_EQ(zones.size(), 13u);
    const char* names[] = {"LA FUNDICI\xc3\x93N",
                           "OSC",
                           "WAVES",
                           "FILTER",
                           "FEEDBACK",
                           "HEAT",
                           "ENVELOPES",
                           "VOICES",
                           "TAPS",
                           "ECHO",
                           "THE MIXER",
                           "MAROLA",
                           "LFO"};
    for (std::size_t n = 0; n < zones.size(); ++n)
    {
        // The first name holds bytes beyond ASCII, which a juce::String has to be told to read as
        // UTF-8.
        EXPECT_EQ(zones[n].name, juce::String::fromUTF8(names[n])) << n;
        // Zones and section rectangles share one order, so the same index finds a zone's name, its
        // area and its row in the tables of these tests.
        EXPECT_EQ(zones[n].area, editor.sectionRects[n]) << n;
    }
    EXPECT_EQ(zones[12].switches, (std::vector<int>{389, 394, 399, 404}));
    // The number in front and everything from the bar on are dropped; a caption that has neither
    // stays whole.
    EXPECT_EQ(Editor::zoneName("10  ECHO  |  SPACE"), "ECHO");
    EXPECT_EQ(Editor::zoneName("THE MIXER"), "THE MIXER");
}

TEST_F(EditorZones, EveryZoneCollectsItsSectionsControlsAsThePageIsLaidOut)
{
    // The expectations rest on the editor's own placing and hiding of the controls, so the page is
    // shown through showPage() and not just by setting its number.
    editor.showPage(-1);
    // Both ends belong to the range: range(0, 11) holds twelve indices.
    const auto range = [](int first, int last)
    {
        std::set<int> out;
        for (int i = first; i <= last; ++i)
            out.insert(i);
        return out;
    };
    struct Case
    {
        // A set, because the order in which the controls are found does not matter. For the
        // switches it does: their place in the vector decides their menu id.
        std::set<int> parameters;
        std::vector<int> switches;
    };
    // Lane 1's controls only (the others are hidden); HOLD learns an action
    // and sits in 01, not in 08; PAD X and PAD Y are hidden while MAROLA
    // shows its line.
    const Case cases[] = {
        {range(0, 11), {param::seqOn}},
        {range(param::osc1Pitch, param::noise), {}},
        {range(param::wavesOn, param::ring), {param::wavesOn}},
        {range(param::cutoff, param::velocity), {}},
        {range(param::fbOn, param::fbDamp), {param::fbOn}},
        {range(param::heatOn, param::heatTone), {param::heatOn}},
        {range(param::env1Attack, param::env3Amount), {param::env3On}},
        {{347, 348, 349, 350, 351, 353, 354, param::tempo}, {}},
        {range(param::tapsOn, param::tapsTone), {param::tapsOn}},
        {range(param::echoOn, param::spaceLevel), {param::echoOn, param::spaceOn}},
        {range(param::spread, param::mixLock), {}},
        {range(param::marolaOn, param::marolaPad), {param::marolaOn, param::marolaTide}},
        {range(param::kFirstLfoRow, param::kLastLfoRow), {389, 394, 399, 404}},
    };
    const auto zones = editor.moduleZones();
    // An assertion that stops the test, because the loop uses the zone's index to read the table.
    ASSERT_EQ(zones.size(), std::size(cases));
    for (std::size_t n = 0; n < zones.size(); ++n)
    {
        std::vector<int> params, switches;
        editor.collectModule(zones[n], params, switches);
        EXPECT_EQ(std::set<int>(params.begin(), params.end()), cases[n].parameters) << zones[n].name;
        // Turning the result into a set hides an index collected twice; the plain size reveals it.
        EXPECT_EQ(params.size(), cases[n].parameters.size()) << zones[n].name << ": each once";
        EXPECT_EQ(switches, cases[n].switches) << zones[n].name;
    }
}

TEST_F(EditorZones, AZoneCollectsTheVisibleControlsWhoseCentreLiesInIt)
{
    std::vector<int> params, switches;
    editor.collectModule(zone(7), params, switches);
    std::vector<int> expected;
    for (int i = param::env1Attack; i <= param::env3Amount; ++i)
        expected.push_back(i);
    // Sorted because the order of collection is left open. Comparing whole vectors still catches a
    // control that is missing or found twice.
    std::sort(params.begin(), params.end());
    EXPECT_EQ(params, expected);
    EXPECT_EQ(switches, std::vector<int>{param::env3On});

    // Overlapping but centred outside: not collected; sticking out but
    // centred inside: collected; hidden: ignored.
    editor.cutoffKnob.setBounds(470, 600, 40, 40);   // centre x 490 < 492
    editor.velocityKnob.setBounds(930, 600, 30, 30); // centre x 945 < 948
    editor.env3AmountKnob.setVisible(false);
    editor.collectModule(zone(7), params, switches);
    const std::set<int> got(params.begin(), params.end());
    EXPECT_EQ(got.count(param::cutoff), 0u);
    EXPECT_EQ(got.count(param::velocity), 1u);
    EXPECT_EQ(got.count(param::env3Amount), 0u);

    // A zone without fixed switches offers its toggles whose id ends in
    // "On"; a control inside a plain wrapper counts by its own target.
    juce::Component wrapper;
    wrapper.setBounds(300, 600, 40, 40);
    editor.content.addAndMakeVisible(wrapper);
    editor.heatKey.setBounds(262, 570, 70, 22);
    editor.syncKey.setBounds(400, 570, 54, 22); // a toggle, id "sync"
    editor.content.removeChildComponent(&editor.heatKnob);
    // The wrapper is centred at (320, 620) and has no target of its own, so the search has to go
    // on into its children to find the knob.
    wrapper.addAndMakeVisible(editor.heatKnob);
    // The same vectors are handed in again. collectModule() starts them afresh; otherwise the
    // envelope switch from the calls above would still be in the list.
    editor.collectModule(zone(6), params, switches);
    const std::set<int> heat(params.begin(), params.end());
    EXPECT_EQ(heat.count(param::sync), 1u);
    EXPECT_EQ(heat.count(param::heat), 1u);
    // The sync toggle was collected as a control but is not a switch, as its id does not end in
    // "On". Only the heat key qualifies.
    EXPECT_EQ(switches, std::vector<int>{param::heatOn});
    // The knob belongs to the editor and the wrapper to this test, so they are parted before the
    // wrapper ends.
    wrapper.removeChildComponent(&editor.heatKnob);
    editor.content.removeChildComponent(&wrapper);
}

TEST_F(EditorZones, TheMenuNamesEachSwitchByItsState)
{
    // The items are worded by the state of the switches, so all three are set to known values
    // first.
    setPlain(param::env3On, 0.0f);
    setPlain(param::echoOn, 1.0f);
    setPlain(param::spaceOn, 0.0f);

    std::vector<int> params, switches;
    editor.collectModule(zone(7), params, switches);
    // Switches get ids from 100 up in the order collected, and RESET has id 1. A zone with a
    // single switch says just "TURN ON"; with two, as in ECHO below, each item also names its
    // switch.
    EXPECT_EQ(items(editor.moduleMenu(zone(7), switches)),
              (std::vector<std::pair<int, juce::String>>{
                  {100, "TURN ON"}, {1, "RESET ENVELOPES  (back to the start; UNDO takes it back)"}}));

    editor.collectModule(zone(10), params, switches);
    EXPECT_EQ(items(editor.moduleMenu(zone(10), switches)),
              (std::vector<std::pair<int, juce::String>>{
                  {100, "TURN OFF ECHO  (every setting stays)"},
                  {101, "TURN ON SPACE"},
                  {1, "RESET ECHO  (back to the start; UNDO takes it back)"}}));
}

TEST_F(EditorZones, SwitchAndResetAreOneNamedStepEach)
{
    setPlain(param::env3On, 0.0f);
    setPlain(param::echoOn, 1.0f);
    forgetHistory();

    std::vector<int> params, switches;
    editor.collectModule(zone(7), params, switches);
    // The id picks the switch: 100 is the first entry of `switches`, 101 the second. Its step can
    // be read right after the call with no copyState() here, unlike a change made through
    // setPlain().
    editor.chooseModuleItem(100, "ENVELOPES", params, switches);
    EXPECT_EQ(plain(param::env3On), 1.0f);
    EXPECT_EQ(lastStep(), "ENVELOPES  ON");
    EXPECT_EQ(editor.statusText, "ENVELOPES  ON   (UNDO TAKES IT BACK)");
    processor.undoManager.undo();
    EXPECT_EQ(plain(param::env3On), 0.0f);

    editor.collectModule(zone(10), params, switches);
    // The vectors now hold the ECHO zone, so the same id 100 means the echo switch. It was on, so
    // choosing it turns it off, and the status text tells that the settings stay instead of
    // pointing to undo.
    editor.chooseModuleItem(100, "ECHO", params, switches);
    EXPECT_EQ(plain(param::echoOn), 0.0f);
    EXPECT_EQ(lastStep(), "ECHO  OFF");
    EXPECT_EQ(editor.statusText, "ECHO  OFF   (EVERY SETTING STAYS)");
    processor.undoManager.undo();
    EXPECT_EQ(plain(param::echoOn), 1.0f);
    processor.undoManager.redo();
    EXPECT_EQ(plain(param::echoOn), 0.0f);

    // RESET: every collected control to its default, then the first switch on
    // (ECHO's default is off).
    ASSERT_LT(vorl::karvelin::getParamSpec(param::echoOn).defaultValue, 0.5f);
    // Both levels are moved away from their defaults to give RESET something to bring back, and
    // the history is cleared so that the reset is the only step.
    setPlain(param::echoLevel, 0.05f);
    setPlain(param::spaceLevel, 0.05f);
    forgetHistory();
    editor.chooseModuleItem(1, "ECHO", params, switches);
    EXPECT_EQ(plain(param::echoOn), 1.0f);
    EXPECT_NEAR(plain(param::echoLevel), vorl::karvelin::getParamSpec(param::echoLevel).defaultValue,
                1.0e-4f);
    EXPECT_NEAR(plain(param::spaceLevel), vorl::karvelin::getParamSpec(param::spaceLevel).defaultValue,
                1.0e-4f);
    EXPECT_EQ(lastStep(), "RESET  ECHO");
    EXPECT_EQ(editor.statusText, "RESET  ECHO   (UNDO TAKES IT BACK)");
    // A single undo brings back the switch and both levels, which shows that the whole reset is
    // one transaction. Off is where the redo above had left the switch.
    processor.undoManager.undo();
    EXPECT_EQ(plain(param::echoOn), 0.0f);
    EXPECT_NEAR(plain(param::echoLevel), 0.05f, 1.0e-4f);

    // Dismissed, or an item past the switches: nothing.
    const auto description = processor.undoManager.getUndoDescription();
    editor.say({});
    // A JUCE menu returns 0 when it is dismissed. With two switches only 100 and 101 are taken, so
    // 102 points past the end of the vector and must not be used as an index.
    editor.chooseModuleItem(0, "ECHO", params, switches);
    editor.chooseModuleItem(102, "ECHO", params, switches);
    EXPECT_EQ(processor.undoManager.getUndoDescription(), description);
    EXPECT_TRUE(editor.statusText.isEmpty());
}

// --- MORPH ---

class EditorMorph : public EditorMouse
{
protected:
    // Brings the editor into the state in which a press on the page can grab a reach: a wind page
    // with its FRONT showing, MORPH edit on and a visible knob known to the reach list.
    void SetUp() override
    {
        EditorMouse::SetUp();
        // NORTE's CUTOFF knob on its FRONT, as the wind pages place it.
        knob = &editor.fronts[0].cutoff;
        // The pair is added only if the editor has not listed this knob already, so there is one
        // entry for it either way.
        if (std::none_of(editor.reachKnobs.begin(), editor.reachKnobs.end(),
                         [this](const auto& entry) { return entry.first == knob; }))
            editor.reachKnobs.emplace_back(knob, cutoff);
        if (knob->getParentComponent() == nullptr)
            editor.content.addAndMakeVisible(*knob);
        // Puts the centre at (576, 410), the point from which the drags in these tests start.
        knob->setBounds(548, 382, 56, 56);
        knob->setVisible(true);
        editor.page = 0;
        editor.rackShown = false;
        // Set without a notification, so morphEditChanged() is called by hand right after; the
        // toggle alone would leave the editor's edit state as it was.
        editor.morphEditKey.setToggleState(true, juce::dontSendNotification);
        editor.morphEditChanged();
    }

    // A reach drag from the knob's centre, `up` units up.
    void drag(int up, juce::ModifierKeys mods = kLeft, bool finish = true)
    {
        // The events go to the page, not to the knob: the editor itself finds the knob under the
        // point. The 13 units sideways make no difference, as the reach follows the height alone.
        // With `finish` false the drag stays open, and the test has to send the release.
        const juce::Point<float> centre{576, 410};
        editor.mouseDown(vorl::test::mouseAt(editor.content, centre, mods));
        editor.mouseDrag(
            vorl::test::mouseAt(editor.content, centre.translated(13, -static_cast<float>(up)), mods));
        if (finish)
            editor.mouseUp(
                vorl::test::mouseAt(editor.content, centre.translated(13, -static_cast<float>(up)), mods));
    }

    // The parameter index of the knob. getParamMorph() takes it together with the group, counted
    // from 0.
    const int cutoff = param::wind(0, fk::slotCutoff);
    // Points into the editor, which owns the knob.
    juce::Slider* knob = nullptr;
};

// A full reach takes 160 units, or 800 with shift, and is added to the reach at the press. From
// 400 to 320 is 80 up: 80 / 160 = 0.5, or 0.1 with shift. The sum is held between -1 and 1, so a
// start of 0.8 plus 0.5 ends at 1. Down to 480 with shift, -0.2 becomes -0.3.
TEST_F(EditorMorph, TheReachFollowsTheDragUp)
{
    struct Case
    {
        int pressY, y;
        bool shift;
        float start, reach;
    };
    const Case cases[] = {
        {400, 320, false, 0.0f, 0.5f},   {400, 320, true, 0.0f, 0.1f},  {400, 0, false, 0.0f, 1.0f},
        {400, 1000, false, 0.0f, -1.0f}, {400, 400, false, 0.3f, 0.3f}, {400, 320, false, 0.8f, 1.0f},
        {400, 480, true, -0.2f, -0.3f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Editor::dragReach(c.pressY, c.y, c.shift, c.start), c.reach, 1.0e-6f)
            << c.pressY << " to " << c.y << (c.shift ? " with shift" : "");
}

TEST_F(EditorMorph, ADragSetsTheReachLiveAndItsReleaseIsOneStep)
{
    struct Case
    {
        int up;
        juce::ModifierKeys mods;
        float reach;
        const char* shown;
    };
    // 300 units would make 1.875 without the limit, so the far drags end at 100% in either
    // direction.
    const Case cases[] = {
        {80, kLeft, 0.5f, "MORPH 1  |  NORTE CUTOFF  |  REACH +50% OF THE KNOB"},
        {80, kShiftLeft, 0.1f, "MORPH 1  |  NORTE CUTOFF  |  REACH +10% OF THE KNOB"},
        {300, kLeft, 1.0f, "MORPH 1  |  NORTE CUTOFF  |  REACH +100% OF THE KNOB"},
        {-300, kLeft, -1.0f, "MORPH 1  |  NORTE CUTOFF  |  REACH -100% OF THE KNOB"},
    };
    for (const auto& c : cases)
    {
        forgetHistory();
        // A fresh default rack removes reaches left by the case before. The change of rack is a
        // step itself, hence the second clearing.
        processor.changeRack(fk::makeDefaultRack(), "START");
        forgetHistory();

        drag(c.up, c.mods, false);
        // The processor has the reach while the button is still down, but the undo manager does
        // not: the step is made at the release.
        EXPECT_NEAR(processor.getParamMorph(cutoff, 0), c.reach, 1.0e-6f) << c.shown; // live
        EXPECT_FALSE(processor.undoManager.canUndo()) << c.shown;
        EXPECT_EQ(editor.statusText, c.shown);
        // The knob carries its reach in this property, and the key of the group lights up as soon
        // as the group has a reach.
        EXPECT_NEAR(static_cast<double>(knob->getProperties()["morph"]), c.reach, 1.0e-6) << c.shown;
        EXPECT_TRUE(editor.morphKeys[0].getToggleState()) << c.shown;

        editor.mouseUp(vorl::test::mouseAt(editor.content, {576, 300}, c.mods));
        EXPECT_EQ(lastStep(), "MORPH 1  NORTE CUTOFF") << c.shown;
        EXPECT_EQ(editor.reachKnob, nullptr);
        processor.undoManager.undo();
        EXPECT_EQ(processor.getParamMorph(cutoff, 0), 0.0f) << c.shown;
        EXPECT_FALSE(processor.undoManager.canUndo()) << c.shown;
    }
}

TEST_F(EditorMorph, DragsThatChangeNothingAddNoStep)
{
    // A press and release without a move.
    editor.mouseDown(vorl::test::mouseAt(editor.content, {576, 410}, kLeft));
    editor.mouseUp(vorl::test::mouseAt(editor.content, {576, 410}, kLeft));
    EXPECT_FALSE(processor.undoManager.canUndo());

    // Back to (almost) nothing: no reach stays; the text shows +0.
    drag(80, kLeft, false);
    // Still the same gesture: one unit up with shift is 1 / 800 = 0.00125, which the text rounds
    // to +0%. The release takes so small a reach as none.
    editor.mouseDrag(vorl::test::mouseAt(editor.content, {576, 409}, kShiftLeft)); // +1/800
    EXPECT_EQ(editor.statusText, "MORPH 1  |  NORTE CUTOFF  |  REACH +0% OF THE KNOB");
    editor.mouseUp(vorl::test::mouseAt(editor.content, {576, 410}, kLeft));
    // Exactly zero, not merely small: the remainder is dropped, and with it the knob's property,
    // the key's light and the step.
    EXPECT_EQ(processor.getParamMorph(cutoff, 0), 0.0f);
    EXPECT_FALSE(processor.undoManager.canUndo());
    EXPECT_FALSE(knob->getProperties().contains("morph"));
    EXPECT_FALSE(editor.morphKeys[0].getToggleState());

    // A knob whose module was taken out of the patch takes no reach.
    auto rack = processor.rack;
    // This is a copy of the rack. It takes effect only through changeRack(), and later serves to
    // show that the drag left the rack alone.
    auto& modules = rack.patches[0].modules;
    modules.erase(std::remove_if(modules.begin(), modules.end(),
                                 [](const fk::Module& m) { return m.role == fk::kRoleFilter; }),
                  modules.end());
    processor.changeRack(rack, "NO FILTER");
    forgetHistory();
    drag(80);
    // The text follows the drag even though there is no module to hold the reach; the rack and the
    // history stay untouched.
    EXPECT_EQ(editor.statusText, "MORPH 1  |  NORTE CUTOFF  |  REACH +50% OF THE KNOB");
    EXPECT_EQ(processor.rack, rack);
    EXPECT_FALSE(processor.undoManager.canUndo());
}

TEST_F(EditorMorph, PressesOffTheKnobsAndOffFrontAreOrdinary)
{
    const int before = editor.gestureCount;
    editor.mouseDown(vorl::test::mouseAt(editor.content, {10, 10}, kLeft)); // no knob there
    EXPECT_EQ(editor.reachKnob, nullptr);
    editor.rackShown = true;
    editor.mouseDown(vorl::test::mouseAt(editor.content, {576, 410}, kLeft)); // ZE ZIDUZ shows
    EXPECT_EQ(editor.reachKnob, nullptr);
    editor.rackShown = false;
    editor.mouseDown(vorl::test::mouseAt(editor.content, {576, 410}, kRight)); // a popup click
    EXPECT_EQ(editor.reachKnob, nullptr);
    // The popup click counts as well: the background of a wind page has no menu, so it goes on as
    // an ordinary press.
    EXPECT_EQ(editor.gestureCount, before + 3);
}

TEST_F(EditorMorph, EditAndPickShowTheReaches)
{
    // The 3 is the group, counted from 0, which is why morphKeys[3] is lit below. The reach is not
    // on the knob under test, so that knob shows only what the drag gives it.
    processor.setMorphRangeLive(0, processor.rack.patches[0].modules.front().id, 0, 3, 0.4f); // another knob
    drag(64);                                                                                 // group 1: +0.4
    EXPECT_TRUE(knob->getProperties().contains("morph"));

    // The knob shows the reach of the picked group alone, while the keys light for every group
    // that has a reach anywhere in the patch, picked or not.
    editor.pickMorphGroup(2); // no reach of group 3 on this knob
    EXPECT_FALSE(knob->getProperties().contains("morph"));
    EXPECT_TRUE(editor.morphKeys[0].getToggleState());
    EXPECT_TRUE(editor.morphKeys[3].getToggleState());
    EXPECT_FALSE(editor.morphKeys[2].getToggleState());

    editor.pickMorphGroup(0);
    editor.morphEditKey.setToggleState(false, juce::dontSendNotification);
    editor.morphEditChanged();
    EXPECT_FALSE(editor.morphEdit);
    // With EDIT off the reach is hidden even though group 1 is picked again and still has one.
    EXPECT_FALSE(knob->getProperties().contains("morph"));
    EXPECT_EQ(editor.statusText, "MORPH  |  EDIT OFF  |  THE KNOBS TURN AS USUAL");

    setPlain(param::kFirstMorphSource + 1, 4.0f); // MORPH 2 SOURCE: MACRO 1
    editor.pickMorphGroup(1);
    editor.morphEditKey.setToggleState(true, juce::dontSendNotification);
    editor.morphEditChanged();
    EXPECT_EQ(editor.statusText, "MORPH 2  |  EDIT  |  TURN A KNOB: HOW FAR MACRO 1 TAKES IT");
}

TEST_F(EditorMorph, ClearTakesTheGroupAwayAsOneStep)
{
    drag(80);
    editor.pickMorphGroup(1);
    // 40 / 160 gives the second group a reach of 0.25 on the same knob, so that clearing the first
    // can be seen to leave it alone.
    drag(40);
    editor.pickMorphGroup(0);
    forgetHistory();

    editor.clearMorphGroup();
    EXPECT_EQ(processor.getParamMorph(cutoff, 0), 0.0f);
    EXPECT_NEAR(processor.getParamMorph(cutoff, 1), 0.25f, 1.0e-6f);
    EXPECT_EQ(lastStep(), "MORPH 1  CLEAR");
    EXPECT_EQ(editor.statusText, "MORPH 1  |  CLEAR  |  UNDO BRINGS IT BACK");
    // Brings the keys up to date with the rack before the light is read.
    editor.showMorph();
    EXPECT_FALSE(editor.morphKeys[0].getToggleState());

    // A group with nothing to clear: the text, no step.
    editor.say({});
    editor.clearMorphGroup();
    EXPECT_EQ(editor.statusText, "MORPH 1  |  CLEAR  |  UNDO BRINGS IT BACK");
    // One undo restores the first group's reach and empties the history. Had the second CLEAR
    // added a step, this undo would have taken back that one and the reach would still be gone.
    processor.undoManager.undo();
    EXPECT_NEAR(processor.getParamMorph(cutoff, 0), 0.5f, 1.0e-6f);
    EXPECT_FALSE(processor.undoManager.canUndo());
}

// --- variations ---

TEST_F(EditorMouse, TheVariationMenuOffersWhatTheSlotAllows)
{
    // Holds the text and the enabling of one item. The comparison lets whole menus be checked as
    // vectors, order included.
    struct Item
    {
        juce::String text;
        bool enabled;
        bool operator==(const Item& o) const { return text == o.text && enabled == o.enabled; }
    };
    const auto menuOf = [this](int slot)
    {
        std::vector<Item> out;
        const auto menu = editor.variationMenu(slot);
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (!it.getItem().isSectionHeader)
                out.push_back({it.getItem().text, it.getItem().isEnabled});
        return out;
    };
    // A default Variation is enough: a slot counts as filled as soon as it holds one, whatever its
    // values.
    processor.variations[5] = VorlKarvelinProcessor::Variation{};
    processor.currentVariation = 1;
    // Slots count from 0 and are shown from 1, so the current slot 1 reads "(2)". COPY is refused
    // only on the current slot itself, and EMPTY wherever the slot holds nothing.
    EXPECT_EQ(menuOf(1), (std::vector<Item>{{"COPY THIS ONE (2) HERE", false}, {"EMPTY", false}}));
    EXPECT_EQ(menuOf(2), (std::vector<Item>{{"COPY THIS ONE (2) HERE", true}, {"EMPTY", false}}));
    EXPECT_EQ(menuOf(5), (std::vector<Item>{{"COPY THIS ONE (2) HERE", true}, {"EMPTY", true}}));
}

TEST_F(EditorMouse, CopyAndEmptyAreOneStepEachAndUndoWhole)
{
    const auto old = VorlKarvelinProcessor::Variation{};
    processor.variations[2] = old;
    setPlain(param::cutoff, 640.0f); // not a wind row: the copy keeps all 619 values
    forgetHistory();

    // The first number is the slot, the second the item: 1 copies the current variation here, 2
    // empties the slot and 0 is a dismissed menu.
    editor.chooseVariationItem(2, 1);
    ASSERT_TRUE(processor.variations[2].has_value());
    EXPECT_EQ(processor.variations[2]->values, processor.presentValues());
    EXPECT_EQ(processor.variations[2]->rack, processor.rack);
    EXPECT_EQ(lastStep(), "VARIATION 1  >  3");
    EXPECT_EQ(editor.statusText, "VARIATION 1  >  3");
    // Copying fills the slot but does not go there.
    EXPECT_EQ(processor.currentVariation, 0);
    processor.undoManager.undo();
    ASSERT_TRUE(processor.variations[2].has_value());
    // The undo has to bring back what the slot held before the copy, not just empty it. The redo
    // then fills it again for the EMPTY that follows.
    EXPECT_EQ(processor.variations[2]->values, old.values);
    processor.undoManager.redo();

    editor.chooseVariationItem(2, 2);
    EXPECT_FALSE(processor.variations[2].has_value());
    EXPECT_EQ(lastStep(), "VARIATION 3  EMPTY");
    EXPECT_EQ(editor.statusText, "VARIATION 3  |  EMPTY");
    processor.undoManager.undo();
    EXPECT_TRUE(processor.variations[2].has_value());

    // On the current slot, or emptying an empty one: the text, no step.
    forgetHistory();
    // Slot 0 is the current one, as checked above, and slot 6 has held nothing in this test. Both
    // choices are answered with their text alone.
    editor.chooseVariationItem(0, 1);
    EXPECT_EQ(editor.statusText, "VARIATION 1  >  1");
    editor.chooseVariationItem(6, 2);
    EXPECT_EQ(editor.statusText, "VARIATION 7  |  EMPTY");
    editor.chooseVariationItem(6, 0);
    EXPECT_FALSE(processor.undoManager.canUndo());
}

TEST_F(EditorMouse, AVariationKeyGoesThereAndSaysSoEvenWhenAlreadyThere)
{
    editor.goToVariation(1);
    EXPECT_EQ(processor.currentVariation, 1);
    EXPECT_EQ(lastStep(), "VARIATION 2");
    forgetHistory();
    // The text is wiped so that the one read below can only come from the second call.
    editor.say({});
    editor.goToVariation(1);
    EXPECT_EQ(editor.statusText, "VARIATION 2  |  UNDO TAKES YOU BACK");
    EXPECT_FALSE(processor.undoManager.canUndo());
}

// --- wind samples ---

class EditorSamples : public EditorMouse
{
protected:
    void SetUp() override
    {
        EditorMouse::SetUp();
        // The random part of the name keeps test runs that go on at the same time out of each
        // other's folders.
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getChildFile("karvelin-samples-" + juce::Uuid().toString());
        folder.createDirectory();
        // Takes the place of opening the file window: the callback is kept in `pending`, and
        // load() calls it with the file the user is supposed to have picked.
        editor.launchSampleChooser = [this](juce::FileChooser&, std::function<void(const juce::File&)> done)
        { pending = std::move(done); };
    }
    void TearDown() override { folder.deleteRecursively(); }

    // Writes a tenth of a second of sine, 4800 samples at 48 kHz, as mono 16-bit WAV. JUCE's
    // writer completes the header when it is destroyed, which happens as this function returns, so
    // the caller gets a finished file.
    juce::File writeWav(const juce::String& name) const
    {
        const auto f = folder.getChildFile(name);
        juce::AudioBuffer<float> tone(1, 4800);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample(0, i, 0.5f * std::sin(0.05f * static_cast<float>(i)));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(new juce::FileOutputStream(f), 48000.0, 1, 16, {}, 0));
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer(tone, 0, tone.getNumSamples());
        return f;
    }

    // LOAD on `wind`, the user picking `file`.
    void load(int wind, const juce::File& file)
    {
        // Emptied first, so that a callback left from an earlier load cannot pass for the one this
        // call must set.
        pending = nullptr;
        editor.loadWindSample(wind);
        ASSERT_TRUE(pending != nullptr);
        ASSERT_NE(editor.sampleChooser, nullptr);
        // An empty juce::File stands for a cancelled choice.
        pending(file);
    }

    juce::File folder;
    std::function<void(const juce::File&)> pending;
};

TEST_F(EditorSamples, ALoadedFileIsCachedAndPlayedAsOneStep)
{
    const auto file = writeWav("Rain Loop.wav");
    load(1, file);

    const auto path = file.getFullPathName();
    EXPECT_EQ(processor.rack.patches[1].sample, path);
    EXPECT_EQ(lastStep(), "SUR  SAMPLE  RAIN LOOP");
    EXPECT_EQ(editor.statusText, "SAMPLE  |  SUR  |  RAIN LOOP");
    ASSERT_EQ(processor.sampleCache.count(path), 1u);
    // Kept to compare identity: further down, equal means the very same reading and not just the
    // same sound.
    const auto sample = processor.sampleCache.at(path);
    ASSERT_NE(sample, nullptr);
    // The rack the audio side plays holds this very reading: the cache had it
    // before the rack was published.
    EXPECT_EQ(processor.compiledRacks.back()->layers[1].sample, sample);

    // The same file again: the cache is refreshed, the rack unchanged, no step.
    forgetHistory();
    load(1, file);
    // Loading the file again reads it anew, so a file changed on disk is heard without a new step
    // in the history.
    EXPECT_NE(processor.sampleCache.at(path), sample);
    EXPECT_FALSE(processor.undoManager.canUndo());
    EXPECT_EQ(editor.statusText, "SAMPLE  |  SUR  |  RAIN LOOP");

    // SNOW: one step back to the empty name; again: the text, no step.
    editor.snowWindSample(1);
    EXPECT_TRUE(processor.rack.patches[1].sample.isEmpty());
    EXPECT_EQ(lastStep(), "SUR  SAMPLE  THE SNOW");
    EXPECT_EQ(editor.statusText, "SAMPLE  |  SUR  |  THE SNOW");
    forgetHistory();
    editor.snowWindSample(1);
    EXPECT_FALSE(processor.undoManager.canUndo());
    EXPECT_EQ(editor.statusText, "SAMPLE  |  SUR  |  THE SNOW");

    // Undoing a LOAD puts the earlier name back; the cache keeps the file.
    load(0, file);
    // The history covers the name in the rack, not the cache, so the reading stays at hand after
    // the undo.
    processor.undoManager.undo();
    EXPECT_TRUE(processor.rack.patches[0].sample.isEmpty());
    EXPECT_EQ(processor.sampleCache.count(path), 1u);
}

TEST_F(EditorSamples, WhatIsNoSoundIsRefusedAndChangesNothing)
{
    const auto text = folder.getChildFile("notes.wav");
    ASSERT_TRUE(text.replaceWithText("these are words, not a sound\n"));
    const auto fifo = folder.getChildFile("pipe.wav");
    // A pipe that nobody writes to. Opening it for reading in the plain way would wait for a
    // writer and hang the test.
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto inside = folder.getChildFile("a folder.wav");
    ASSERT_TRUE(inside.createDirectory());

    // A copy taken before the loads, compared in full after each one, so a refused file cannot
    // leave even its name behind.
    const auto rack = processor.rack;
    for (const auto& file : {text, fifo, inside, folder.getChildFile("missing.wav"), juce::File("/dev/null")})
    {
        // Wiped in every round, so each file has to bring up the refusal by itself.
        editor.say({});
        load(2, file); // a pipe must not block the message thread
        EXPECT_EQ(editor.statusText, "SAMPLE  |  THAT FILE IS NOT A SOUND GRAVELOOM CAN READ")
            << file.getFileName();
        EXPECT_EQ(processor.rack, rack) << file.getFileName();
        EXPECT_EQ(processor.sampleCache.count(file.getFullPathName()), 0u) << file.getFileName();
    }
    EXPECT_FALSE(processor.undoManager.canUndo());

    // Cancelled: nothing, not even a text.
    editor.say({});
    load(2, juce::File());
    EXPECT_TRUE(editor.statusText.isEmpty());
}

// The chooser's filter is a list kept by hand, while the formats come from JUCE. The check goes
// one way: each extension of a registered format needs its pattern, and more patterns are allowed.
TEST(EditorSampleChooser, EveryFormatTheReaderTakesCanBePicked)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::StringArray patterns;
    // Splits the list at the semicolons. JUCE gives extensions with their dot, so ".wav" is looked
    // up as "*.wav".
    patterns.addTokens(Editor::samplePatterns, ";", "");
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
        for (const auto& ext : formats.getKnownFormat(i)->getFileExtensions())
            EXPECT_TRUE(patterns.contains("*" + ext)) << ext;
}

} // namespace
