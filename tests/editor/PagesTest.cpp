// The page model and the key commands without a display: showPage's
// clamping and its memory in the processor, showRack and showLane, the key
// table with its exact modifiers, and the Escape chain in its order.

#include "engines/karvelin/ParamIndex.h"
#include "ui/editor/KarvelinEditor.h"
#include "ui/views/HistoryPanel.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

namespace param = vorl::karvelin::param;
using Editor = VorlKarvelinEditor;
using Mods = juce::ModifierKeys;

// Each test gets a fresh processor and editor, so no page, lane or undo history carries over from
// one test to the next. Members are built in the order written and destroyed in reverse, and that
// order matters: the editor takes the processor by reference and must go before it.
class EditorPages : public ::testing::Test
{
protected:
    // Stays the first member: JUCE's message manager has to exist before a component is created
    // and until the last one is gone.
    juce::ScopedJuceInitialiser_GUI gui;
    VorlKarvelinProcessor processor;
    Editor editor{processor};

    // The index comes from the param namespace and is not range checked. The result is the
    // parameter's own unit, so a cutoff reads as 500, not as a 0 to 1 position.
    float raw(int index) const { return processor.rawValues[static_cast<size_t>(index)]->load(); }
    // One undo step that moves CUTOFF to `hz`.
    void cutoffStep(float hz)
    {
        // setValues takes the whole array, so it is filled with the current values first. Left at
        // zero, the step would move every other parameter as well as CUTOFF.
        VorlKarvelinProcessor::ValueArray values{};
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = processor.rawValues[i]->load();
        values[static_cast<size_t>(param::cutoff)] = hz;
        processor.setValues(values, vorl::karvelin::ui::HistoryPanel::name("CUTOFF"));
        // Closes the step, so that whatever is performed next starts a transaction of its own and
        // one undo takes back this move alone.
        processor.undoManager.beginNewTransaction();
    }
};

TEST_F(EditorPages, ShowPageClampsAndRemembersTheLastWindAsTheFocusLayer)
{
    // The rows run in order on one editor and build on each other: the focus expected on page -1
    // is the wind shown by the row before, 3 after the 7 and 0 after the 0. Reordering the rows
    // changes the right answers.
    const struct
    {
        int asked, shown, focus;
    } cases[] = {
        {1, 1, 1},   // SUR
        {7, 3, 3},   // above 3: PONIENTE
        {-5, -1, 3}, // below -1: THE KARVELIN's page, the focus stays on PONIENTE
        {0, 0, 0},   // NORTE
        {-1, -1, 0}, // THE KARVELIN's page keeps NORTE as the focus
        {2, 2, 2},
    };
    for (const auto& c : cases)
    {
        editor.showPage(c.asked);
        EXPECT_EQ(editor.page, c.shown) << c.asked;
        EXPECT_EQ(processor.shownPage, c.shown) << c.asked;
        EXPECT_EQ(processor.focusLayer, c.focus) << c.asked;
    }
}

TEST_F(EditorPages, TheEditorReopensOnThePageTheProcessorRemembers)
{
    // Written straight to the processor, not through showPage, so the second editor can have the 2
    // only by reading it while it is constructed. The fixture's own editor stays open beside it on
    // the same processor.
    processor.shownPage = 2;
    Editor second(processor);
    EXPECT_EQ(second.page, 2);
    EXPECT_EQ(second.shownLane, 0);
}

TEST_F(EditorPages, ShowRackOnTheKarvelinPageWaitsForTheNextWindPage)
{
    // On page -1 a call to showRack changes neither the page nor the status text; it only leaves
    // the choice set for later.
    editor.showPage(-1);
    editor.showRack(true);
    EXPECT_EQ(editor.page, -1);
    EXPECT_TRUE(editor.statusText.isEmpty());

    editor.showPage(1);
    // No showRack call lies between the page change and this check, so the flag is the one set
    // while page -1 was shown.
    EXPECT_TRUE(editor.rackShown);
    // The same call as before, but now a wind page is up, so it writes the status text, with the
    // name of page 1 in it.
    editor.showRack(true);
    EXPECT_EQ(editor.statusText,
              "ZE ZIDUZ  |  SUR  |  RIGHT-CLICK THE FLOOR TO ADD A MODULE, DRAG AN OUTPUT TO AN INPUT");

    // Empties the status text, so that the check below sees only what showRack(false) writes.
    editor.say({});
    editor.showRack(false);
    EXPECT_FALSE(editor.rackShown);
    EXPECT_TRUE(editor.statusText.isEmpty()) << "FRONT says nothing";
}

TEST_F(EditorPages, OnlyTheShownLanesSetShowsAndOnlyOnTheKarvelinPage)
{
    // Takes the visibility of one lane's DEST as the answer and expects the lane's six other
    // controls to agree with it. A half-shown set therefore fails here, whichever answer the
    // caller wanted.
    const auto laneShown = [this](size_t n)
    {
        // isVisible reads the component's own flag and ignores its parents, which is why this
        // works with no window open.
        const bool v = editor.laneDest[n].isVisible();
        for (juce::Component* c : {static_cast<juce::Component*>(&editor.laneAmount[n]),
                                   static_cast<juce::Component*>(&editor.laneLength[n]),
                                   static_cast<juce::Component*>(&editor.laneRate[n]),
                                   static_cast<juce::Component*>(&editor.laneDirection[n]),
                                   static_cast<juce::Component*>(&editor.laneMutate[n]),
                                   static_cast<juce::Component*>(&editor.laneChance[n])})
            EXPECT_EQ(c->isVisible(), v) << "lane " << n << ": its set shows as one";
        return v;
    };

    // Out-of-range lanes are clamped to 0..3: 7 shows lane 3 and -1 shows lane 0. No page is
    // chosen first, so the loop relies on a new editor opening on page -1, the one page where a
    // lane set is visible.
    const struct
    {
        int asked, lane;
    } lanes[] = {{2, 2}, {7, 3}, {-1, 0}, {1, 1}};
    for (const auto& c : lanes)
    {
        editor.showLane(c.asked);
        EXPECT_EQ(editor.shownLane, c.lane);
        // The lane number is held in three places, the editor, the melt view and the step keys.
        // showLane has to move them together, or the keys would edit another lane than the one
        // drawn.
        EXPECT_EQ(editor.karvelinView.shownLane, c.lane);
        EXPECT_EQ(editor.stepKeys.lane, c.lane);
        for (size_t n = 0; n < 4; ++n)
            EXPECT_EQ(laneShown(n), static_cast<int>(n) == c.lane) << c.asked;
    }

    // A click on a lane of the melt view reaches the page through its hook.
    editor.karvelinView.onLane(3);
    EXPECT_EQ(editor.shownLane, 3);

    // Leaving the page hides the set but must not reset shownLane; the return to page -1 below
    // finds lane 3 again.
    editor.showPage(0);
    for (size_t n = 0; n < 4; ++n)
        EXPECT_FALSE(laneShown(n)) << "a wind page shows no lane set";
    editor.showPage(-1);
    EXPECT_TRUE(laneShown(3)) << "back on THE KARVELIN's page, the lane it showed";
}

TEST_F(EditorPages, AWindPageKeepsRecWhileALaneRecordsAndHoldWhileItHolds)
{
    editor.showPage(0);
    // With nothing recording or held, a wind page hides both keys. This is the baseline that the
    // second half of the test departs from.
    EXPECT_FALSE(editor.recKey.isVisible());
    EXPECT_FALSE(editor.holdKey.isVisible());

    // Both states are switched on in the processor, behind the editor's back. The visibility is
    // checked only after the next showPage, which has to work it out again from the processor.
    processor.toggleRecord(0);
    ASSERT_EQ(processor.recLane, 0);
    processor.toggleHold();
    // HOLD is a switch stored as a float, and above 0.5 counts as on.
    ASSERT_GT(raw(param::hold), 0.5f);
    editor.showPage(1);
    EXPECT_TRUE(editor.recKey.isVisible());
    EXPECT_TRUE(editor.holdKey.isVisible());
}

// --- the key table ---

struct KeyCase
{
    const char* what;
    int code;
    // ModifierKeys flags joined with |, or 0 for no modifier.
    int mods;
    int page; // the page shown before the key
    // The value keyPressed must return. False leaves the key to JUCE, which offers it to the next
    // component up, so an unused combination must not be swallowed.
    bool used;
    int pageAfter; // the page shown after it
    // In Hz, with 0 as a marker for the parameter's default value, which is where an undo of the
    // first step ends up.
    float cutoffAfter;
};

TEST_F(EditorPages, KeysActOnlyWithExactlyTheirModifiers)
{
    // commandModifier is the Command key on macOS and Ctrl on other systems, so one table serves
    // both.
    const int cmd = Mods::commandModifier;
    const int shift = Mods::shiftModifier;
    const int alt = Mods::altModifier;
    // Two steps: CUTOFF 500, then 900; each case starts after the first
    // undo, at 500 with one step to redo.
    const KeyCase cases[] = {
        {"cmd-Z undoes", 'Z', cmd, -1, true, -1, 0.0f},
        {"cmd-z (lower case) undoes", 'z', cmd, -1, true, -1, 0.0f},
        {"cmd-shift-Z redoes", 'Z', cmd | shift, -1, true, -1, 900.0f},
        {"cmd-Y redoes", 'Y', cmd, -1, true, -1, 900.0f},
        {"cmd-y (lower case) redoes", 'y', cmd, -1, true, -1, 900.0f},
        {"cmd-shift-Y is nothing", 'Y', cmd | shift, -1, false, -1, 500.0f},
        {"Z alone is nothing", 'Z', 0, -1, false, -1, 500.0f},
        {"shift-Z is nothing", 'Z', shift, -1, false, -1, 500.0f},
        {"alt-Z is nothing", 'Z', alt, -1, false, -1, 500.0f},
        {"cmd-alt-Z is nothing", 'Z', cmd | alt, -1, false, -1, 500.0f},
        {"cmd-0: THE KARVELIN", '0', cmd, 2, true, -1, 500.0f},
        {"cmd-1: NORTE", '1', cmd, -1, true, 0, 500.0f},
        {"cmd-4: PONIENTE", '4', cmd, -1, true, 3, 500.0f},
        {"cmd-5 is nothing", '5', cmd, -1, false, -1, 500.0f},
        {"1 alone is nothing", '1', 0, -1, false, -1, 500.0f},
        {"cmd-shift-2 is nothing", '2', cmd | shift, -1, false, -1, 500.0f},
        {"cmd-alt-3 is nothing", '3', cmd | alt, -1, false, -1, 500.0f},
        {"Tab on THE KARVELIN's page is nothing", juce::KeyPress::tabKey, 0, -1, false, -1, 500.0f},
        {"shift-Tab on a wind page is nothing", juce::KeyPress::tabKey, shift, 1, false, 1, 500.0f},
        {"cmd-Tab on a wind page is nothing", juce::KeyPress::tabKey, cmd, 1, false, 1, 500.0f},
        {"shift-Escape is nothing", juce::KeyPress::escapeKey, shift, 1, false, 1, 500.0f},
        {"a plain letter is nothing", 'Q', 0, -1, false, -1, 500.0f},
    };

    cutoffStep(500.0f);
    cutoffStep(900.0f);
    for (const auto& c : cases)
    {
        // Back to 500 with a step to redo.
        while (processor.undoManager.canRedo())
            processor.undoManager.redo();
        // Redoing to the top and then undoing once gives the same start whatever the last row did.
        // After an undo row CUTOFF is at its default with two steps to redo: the loop goes through
        // 500 to 900 and this undo returns to 500. After a redo row the loop has nothing to do. It
        // holds as long as no key in the table adds an undo step.
        processor.undoManager.undo();
        ASSERT_NEAR(raw(param::cutoff), 500.0f, 0.5f);
        editor.showPage(c.page);
        // No row may turn the rack, not even the Tab rows, as each of those is either on page -1
        // or has a modifier.
        const bool rack = editor.rackShown;

        // The last argument, the text character, is 0, so the key has to be recognised by its code
        // and modifiers alone. That is why both cases of Z and Y have rows.
        EXPECT_EQ(editor.keyPressed(juce::KeyPress(c.code, Mods(c.mods), 0)), c.used) << c.what;
        EXPECT_EQ(editor.page, c.pageAfter) << c.what;
        EXPECT_EQ(editor.rackShown, rack) << c.what;
        // The cmd-Z rows carry 0 and so expect the default; a redo row expects 900, and a row that
        // leaves the history alone expects 500.
        const float expected =
            c.cutoffAfter > 0.0f ? c.cutoffAfter : vorl::karvelin::getParamSpec(param::cutoff).defaultValue;
        EXPECT_NEAR(raw(param::cutoff), expected, 0.5f) << c.what;
    }
}

TEST_F(EditorPages, TabTurnsAWindPageBetweenFrontAndZeZiduz)
{
    editor.showPage(3);
    // Tab toggles, so the starting side has to be certain before the two presses below can mean
    // anything.
    ASSERT_FALSE(editor.rackShown);
    EXPECT_TRUE(editor.keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
    EXPECT_TRUE(editor.rackShown);
    // Only the start is compared: the side and the name of the wind, here page 3. The hint after
    // them is left to the test of showRack.
    EXPECT_TRUE(editor.statusText.startsWith("ZE ZIDUZ  |  PONIENTE"));
    EXPECT_TRUE(editor.keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
    EXPECT_FALSE(editor.rackShown);
    EXPECT_EQ(editor.page, 3);
}

// --- the Escape chain ---

// One state of the chain: how to bring it about and whether it holds.
struct State
{
    const char* what;
    // Editor and processor come in as arguments because each round of the test below builds its
    // own pair; a captured fixture member would be the wrong one.
    std::function<void(Editor&, VorlKarvelinProcessor&)> enter;
    std::function<bool(Editor&, VorlKarvelinProcessor&)> holds;
    // A null pointer skips the check of the text altogether, which differs from "", where the text
    // must still be empty after the key.
    const char* said; // the status text its Escape leaves ("" for none of its own)
};

// Calls keyPressed directly, so no keyboard focus is needed, and returns whether the editor used
// the key.
bool escape(Editor& e)
{
    return e.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
}

TEST_F(EditorPages, EscapeUndoesTheFirstStateOfTheChainAndLeavesTheLaterOnes)
{
    namespace ui = vorl::karvelin::ui;
    using P = VorlKarvelinProcessor;
    // In the chain's order. Every case brings about its own state and every
    // later one (up to the page states), presses Escape once and expects
    // exactly its own state gone.
    const State chain[] = {
        {"a MIDI learn", [](Editor&, P& p) { p.midiMap->learnTarget.store(param::cutoff); },
         [](Editor&, P& p) { return p.midiMap->learnTarget.load() >= 0; }, "MIDI LEARN CANCELLED"},
        {"the RANDOM dock",
         [](Editor& e, P&)
         {
             // The unique_ptr in the editor owns the dock, and its being non-null is the state
             // tested. addAndMakeVisible takes no ownership, so Escape has to clear the pointer
             // and not merely hide the component.
             e.randomDock = std::make_unique<ui::RandomDock>(ui::RandomDock::randomSetup());
             e.content.addAndMakeVisible(*e.randomDock);
         },
         [](Editor& e, P&) { return e.randomDock != nullptr; }, ""},
        {"the RESET panel",
         [](Editor& e, P&)
         {
             // The same class as the RANDOM dock with another setup, held in another member. With
             // both open, the first Escape must close randomDock and leave this one.
             e.resetDock = std::make_unique<ui::RandomDock>(ui::RandomDock::resetSetup());
             e.content.addAndMakeVisible(*e.resetDock);
         },
         [](Editor& e, P&) { return e.resetDock != nullptr; }, ""},
        {"the pad panel",
         [](Editor& e, P& p)
         {
             // The panel's two callbacks are empty, as the test only opens and closes it.
             e.padPanel = std::make_unique<vorl::pad::Panel>(
                 *p.pad, vorl::pad::Style{}, [](std::vector<int>, juce::String, juce::Component*) {},
                 [](juce::String) {});
             e.content.addAndMakeVisible(*e.padPanel);
         },
         [](Editor& e, P&) { return e.padPanel != nullptr; }, ""},
        {"the HISTORY panel",
         [](Editor& e, P& p)
         {
             e.historyPanel = std::make_unique<ui::HistoryPanel>(p.undoManager);
             e.content.addAndMakeVisible(*e.historyPanel);
         },
         [](Editor& e, P&) { return e.historyPanel != nullptr; }, ""},
        {"the thanks page", [](Editor& e, P&) { e.thanksPage.showOver(e.content); },
         [](Editor& e, P&) { return e.thanksPage.isVisible(); }, ""},
        {"a lane recording", [](Editor&, P& p) { p.toggleRecord(0); },
         [](Editor&, P& p) { return p.recLane >= 0; }, nullptr},
        {"HOLD", [](Editor&, P& p) { p.toggleHold(); },
         [](Editor& e, P&) { return e.processor.rawValues[static_cast<size_t>(param::hold)]->load() > 0.5f; },
         "HOLD  |  LET GO  |  THE NOTES ARE RELEASED"},
    };
    const size_t count = std::size(chain);

    // Round by round one state fewer is entered. With first at 0 all eight hold and only the MIDI
    // learn may go; with first at 6 only the lane recording and HOLD are entered, and Escape must
    // stop the recording while HOLD stays on. A swapped pair in the editor's order fails in the
    // round of the earlier of the two.
    for (size_t first = 0; first < count; ++first)
    {
        // A new pair for each round, so nothing left from the last one can take the key. The
        // processor is declared first because the editor refers to it until it is destroyed.
        VorlKarvelinProcessor p;
        Editor e(p);
        // A wind page with its rack shown is the furthest point from page -1. A key press that
        // also took a page step would show up in page or rackShown below.
        e.showPage(2);
        e.showRack(true);
        for (size_t k = first; k < count; ++k)
        {
            chain[k].enter(e, p);
            // Checked at once, since a state that never came about would make the later "is
            // undone" check pass for nothing.
            ASSERT_TRUE(chain[k].holds(e, p)) << chain[k].what;
        }
        // showRack and the entered states may have written to the status text; cleared here, it
        // can hold only what Escape says.
        e.say({});

        EXPECT_TRUE(escape(e)) << chain[first].what;
        EXPECT_FALSE(chain[first].holds(e, p)) << chain[first].what << " is undone";
        for (size_t k = first + 1; k < count; ++k)
            EXPECT_TRUE(chain[k].holds(e, p)) << chain[first].what << " leaves " << chain[k].what;
        EXPECT_EQ(e.page, 2) << chain[first].what;
        EXPECT_TRUE(e.rackShown) << chain[first].what;
        if (chain[first].said != nullptr)
        {
            EXPECT_EQ(e.statusText, chain[first].said) << chain[first].what;
        }
    }
}

TEST_F(EditorPages, EscapeThenWalksBackFromZeZiduzToFrontToTheKarvelinPage)
{
    editor.showPage(1);
    editor.showRack(true);
    editor.say({});

    // Each press takes one step: the rack to the front, then page 1 to page -1. The steps are
    // ASSERTs because each press starts from where the last one ended.
    ASSERT_TRUE(escape(editor));
    EXPECT_EQ(editor.page, 1);
    EXPECT_FALSE(editor.rackShown);
    EXPECT_TRUE(editor.statusText.isEmpty());

    ASSERT_TRUE(escape(editor));
    EXPECT_EQ(editor.page, -1);

    // Nothing left: the key is still used and nothing changes.
    ASSERT_TRUE(escape(editor));
    EXPECT_EQ(editor.page, -1);
    EXPECT_TRUE(editor.statusText.isEmpty());
}

TEST_F(EditorPages, EscapeOnTheKarvelinPageStopsADrivenOrHeldPad)
{
    auto& pad = *processor.pad;
    const struct
    {
        // The pad's switch, its two running states, and whether Escape is expected to end them.
        // Drive or hold alone is enough, and both go together.
        bool on, drive, hold, stops;
    } cases[] = {
        {true, true, false, true},   {true, false, true, true},
        {true, true, true, true},    {false, true, true, false}, // the pad off: nothing to stop
        {true, false, false, false},
    };
    for (const auto& c : cases)
    {
        // All three are set in every row, because the pad is shared by the rows and the last
        // Escape may have changed it.
        pad.set("on", c.on);
        pad.setDrive(c.drive);
        pad.setHold(c.hold);
        // On a wind page Escape would be spent on walking back, so the pad's turn comes only on
        // page -1.
        editor.showPage(-1);
        editor.say({});

        EXPECT_TRUE(escape(editor));
        if (c.stops)
        {
            EXPECT_FALSE(pad.isDriveOn());
            EXPECT_FALSE(pad.isHold());
            EXPECT_EQ(editor.statusText, "WXYZ  |  DRIVE AND HOLD OFF");
        }
        else
        {
            // Nothing was stopped, so both flags must be as they were set. With the pad off they
            // stay true through the key, which is still reported as used.
            EXPECT_EQ(pad.isDriveOn(), c.drive);
            EXPECT_EQ(pad.isHold(), c.hold);
            EXPECT_TRUE(editor.statusText.isEmpty());
        }
    }
}

} // namespace

namespace
{

// Which pages show a component: by the page (-1 or the wind shown) and the
// side of a wind page.
enum class Shows
{
    always,       // the top bar, the chips, ECHO .. MAROLA
    karvelinOnly, // THE KARVELIN's page alone
    windPages,    // every wind page, FRONT and ZE ZIDUZ alike
    front,        // the shown wind's FRONT
    rack,         // the shown wind's ZE ZIDUZ
    never,        // another wind's card or panel
};

struct Member
{
    const char* what;
    // Gets the shown wind and one that is not shown, so a single table can serve every state. It
    // returns a reference because components cannot be copied; that is why each lambda in the
    // table spells out its return type.
    std::function<juce::Component&(Editor&, size_t wind, size_t other)> get;
    Shows shows;
};

// The rule the table is checked against, kept apart from the editor's own code. The rack flag
// counts only on a wind page, so page -1 gives the same answers with it on or off.
bool expected(Shows s, int page, bool rack)
{
    switch (s)
    {
    case Shows::always:
        return true;
    case Shows::karvelinOnly:
        return page < 0;
    case Shows::windPages:
        return page >= 0;
    case Shows::front:
        return page >= 0 && !rack;
    case Shows::rack:
        return page >= 0 && rack;
    case Shows::never:
        return false;
    }
    // Reached by no enumerator, as each returns above. The switch has no default, so a compiler
    // can warn when a new one is left out.
    return false;
}

} // namespace

TEST_F(EditorPages, EachPageShowsItsOwnAndTheSharedComponents)
{
    using C = juce::Component&;
    const Member members[] = {
        {"the melt view", [](Editor& e, size_t, size_t) -> C { return e.karvelinView; }, Shows::karvelinOnly},
        {"CUTOFF", [](Editor& e, size_t, size_t) -> C { return e.cutoffKnob; }, Shows::karvelinOnly},
        {"TAPS", [](Editor& e, size_t, size_t) -> C { return e.tapsKey; }, Shows::karvelinOnly},
        {"the step keys", [](Editor& e, size_t, size_t) -> C { return e.stepKeys; }, Shows::karvelinOnly},
        {"LFO 2", [](Editor& e, size_t, size_t) -> C { return e.lfoKeys[1]; }, Shows::karvelinOnly},
        {"the shown lane's DEST", [](Editor& e, size_t, size_t) -> C { return e.laneDest[0]; },
         Shows::karvelinOnly},
        {"REC (no lane records)", [](Editor& e, size_t, size_t) -> C { return e.recKey; },
         Shows::karvelinOnly},
        {"HOLD (off)", [](Editor& e, size_t, size_t) -> C { return e.holdKey; }, Shows::karvelinOnly},
        {"UNDO", [](Editor& e, size_t, size_t) -> C { return e.undoKey; }, Shows::always},
        {"the thanks spot", [](Editor& e, size_t, size_t) -> C { return e.thanksSpot; }, Shows::always},
        {"a chip's page key", [](Editor& e, size_t, size_t) -> C { return e.layerChips[2].pageKey; },
         Shows::always},
        {"a chip's LEVEL", [](Editor& e, size_t, size_t) -> C { return e.layerChips[0].level; },
         Shows::always},
        {"ECHO", [](Editor& e, size_t, size_t) -> C { return e.echoKey; }, Shows::always},
        {"OUT", [](Editor& e, size_t, size_t) -> C { return e.outKnob; }, Shows::always},
        {"MIX LOCK", [](Editor& e, size_t, size_t) -> C { return e.mixLockKey; }, Shows::always},
        {"the shores strip", [](Editor& e, size_t, size_t) -> C { return e.marolaStrip; }, Shows::always},
        {"KEEP", [](Editor& e, size_t, size_t) -> C { return e.keepKey; }, Shows::always},
        {"FRONT", [](Editor& e, size_t, size_t) -> C { return e.frontTab; }, Shows::windPages},
        {"ZE ZIDUZ", [](Editor& e, size_t, size_t) -> C { return e.rackTab; }, Shows::windPages},
        {"THE KEYS", [](Editor& e, size_t, size_t) -> C { return e.keysStrip; }, Shows::windPages},
        {"MORPH 8", [](Editor& e, size_t, size_t) -> C { return e.morphKeys[7]; }, Shows::windPages},
        {"MORPH 1 SOURCE", [](Editor& e, size_t, size_t) -> C { return e.morphSources[0]; },
         Shows::windPages},
        {"EDIT", [](Editor& e, size_t, size_t) -> C { return e.morphEditKey; }, Shows::windPages},
        {"CLEAR", [](Editor& e, size_t, size_t) -> C { return e.morphClearKey; }, Shows::windPages},
        {"MACRO 2", [](Editor& e, size_t, size_t) -> C { return e.macro2Knob; }, Shows::windPages},
        {"VARIATION 5", [](Editor& e, size_t, size_t) -> C { return e.variationKeys[4]; }, Shows::windPages},
        {"the winds view", [](Editor& e, size_t, size_t) -> C { return e.freskaviView; }, Shows::front},
        {"the wind's PAN", [](Editor& e, size_t w, size_t) -> C { return e.windCards[w].pan; }, Shows::front},
        {"the wind's TO FILTER", [](Editor& e, size_t w, size_t) -> C { return e.windCards[w].toFilter; },
         Shows::front},
        {"the wind's CUTOFF", [](Editor& e, size_t w, size_t) -> C { return e.fronts[w].cutoff; },
         Shows::front},
        {"the wind's ARP MODE", [](Editor& e, size_t w, size_t) -> C { return e.fronts[w].arpMode; },
         Shows::front},
        {"the rack viewport", [](Editor& e, size_t, size_t) -> C { return e.rackViewport; }, Shows::rack},
        {"another wind's PAN", [](Editor& e, size_t, size_t o) -> C { return e.windCards[o].pan; },
         Shows::never},
        {"another wind's GATE", [](Editor& e, size_t, size_t o) -> C { return e.fronts[o].gate; },
         Shows::never},
        {"another wind's LOAD", [](Editor& e, size_t, size_t o) -> C { return e.fronts[o].load; },
         Shows::never},
    };
    const struct
    {
        int page;
        bool rack;
    } states[] = {{-1, false}, {-1, true}, {0, false}, {0, true}, {3, false}, {3, true}, {1, false}};

    for (const auto& st : states)
    {
        // Set directly and before showPage, so that showPage alone has to lay out the right side.
        // The state with page -1 and the flag on checks that the flag brings up no rack there.
        editor.rackShown = st.rack;
        editor.showPage(st.page);
        // Page -1 has no wind, so 0 stands in to keep the index valid; the rows that use it expect
        // a hidden component there anyway.
        const size_t wind = st.page < 0 ? 0 : static_cast<size_t>(st.page);
        // The next wind round, so page 3 is compared with wind 0.
        const size_t other = (wind + 1) % 4;
        for (const auto& m : members)
            EXPECT_EQ(m.get(editor, wind, other).isVisible(), expected(m.shows, st.page, st.rack))
                << m.what << " on page " << st.page << (st.rack ? " ZE ZIDUZ" : " FRONT");

        // Chip 0 belongs to page -1 and chip k to page k - 1, so on page 3 only chip 4 may be lit.
        for (size_t k = 0; k < editor.layerChips.size(); ++k)
            EXPECT_EQ(editor.layerChips[k].pageKey.getToggleState(), static_cast<int>(k) - 1 == st.page)
                << "chip " << k << " on page " << st.page;
        // The tabs' states and the wind held by the two views are checked on wind pages only; on
        // page -1 nothing is expected of them.
        if (st.page >= 0)
        {
            EXPECT_EQ(editor.frontTab.getToggleState(), !st.rack);
            EXPECT_EQ(editor.rackTab.getToggleState(), st.rack);
            EXPECT_EQ(editor.freskaviView.selectedWind, st.page);
            EXPECT_EQ(editor.rackView.layer, st.page);
        }
    }
}

TEST_F(EditorPages, ShowingTheKarvelinPageOrEscapeEndsMorphEdit)
{
    for (const bool byEscape : {false, true})
    {
        editor.showPage(1);
        // With sendNotification the button also runs its handler, as a click would. The edit
        // starts there, not in the toggle state itself.
        editor.morphEditKey.setToggleState(true, juce::sendNotification);
        ASSERT_TRUE(editor.morphEdit) << "the key's handler follows its state";
        if (byEscape)
            escape(editor);
        else
            editor.showPage(-1);
        // The key and the flag are checked separately, because a key switched off without its
        // handler would look right while the edit went on.
        EXPECT_FALSE(editor.morphEditKey.getToggleState());
        EXPECT_FALSE(editor.morphEdit) << "the handler has ended the edit";
        // Ending the edit uses up the Escape, so page 1 stays; it would take another press to go
        // back.
        EXPECT_EQ(editor.page, byEscape ? 1 : -1) << "Escape only ends the edit";
    }
}
