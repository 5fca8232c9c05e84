// The RANDOM dock and the RESET panel in the editor, without a display: what
// they open with and keep in the settings (also across editors), the order in
// which the four panels close each other, the deferred close, the result
// lines, ORIGINAL following the dice memory and a learned RANDOM action.

#include "engines/karvelin/ParamIndex.h"
#include "support/Display.h"
#include "ui/editor/KarvelinEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace
{
namespace param = vorl::karvelin::param;
using Editor = VorlKarvelinEditor;
using HistoryPanel = vorl::karvelin::ui::HistoryPanel;

// The order counts, since it is compared with the buttons as they stand in the dock. WINDS is
// offered only here; LAYERS, MORPH and SHORES only by RESET.
const juce::StringArray kRandomChips{"VETAS", "OSC",       "WAVES",  "FILTER", "FEEDBACK",
                                     "HEAT",  "ENVELOPES", "VOICES", "TAPS",   "ECHO",
                                     "SPACE", "MIXER",     "LFO",    "WINDS",  "RACK"};
const juce::StringArray kResetChips{"VETAS",     "OSC",    "WAVES", "FILTER", "FEEDBACK", "HEAT",
                                    "ENVELOPES", "VOICES", "TAPS",  "ECHO",   "SPACE",    "MIXER",
                                    "LFO",       "LAYERS", "RACK",  "MORPH",  "SHORES"};
// The tail of each RANDOM result line; its leading spaces are part of the comparison.
const juce::String kPromise = "   (OUT, HOLD, TEMPO, MAROLA, ON AND KEYS NEVER CHANGE; NO FM, EVER)";

// Keeps the order of the buttons, so comparing with a list checks both content and order.
juce::StringArray chipKeys(const vorl::karvelin::ui::RandomDock& dock)
{
    juce::StringArray keys;
    for (const auto& chip : dock.chipButtons)
        keys.add(chip->key);
    return keys;
}

class EditorDice : public ::testing::Test
{
protected:
    // The members are built before this body runs, so the values are removed from a live editor's
    // settings; the docks read them when they open, and therefore start from their defaults.
    // Saving at once keeps an earlier test's choices out of editors built later.
    EditorDice()
    {
        editor->settings->removeValue("random");
        editor->settings->removeValue("reset");
        editor->settings->saveIfNeeded();
    }

    // Undo descriptions come newest first, so index 0 is the latest step; with no history the
    // result is an empty string.
    juce::String lastLabel()
    {
        const auto names = processor.undoManager.getUndoDescriptions();
        return names.isEmpty() ? juce::String() : HistoryPanel::label(names[0]);
    }

    // Which of the four panels are open, as "RANDOM RESET HISTORY PAD" flags.
    juce::String open() const
    {
        // The names are added in a fixed order whatever was opened first, so one string comparison
        // shows both that the wanted panel is open and that the others are not. With none open the
        // result is empty.
        juce::StringArray names;
        if (editor->randomDock)
            names.add("RANDOM");
        if (editor->resetDock)
            names.add("RESET");
        if (editor->historyPanel)
            names.add("HISTORY");
        if (editor->padPanel)
            names.add("PAD");
        return names.joinIntoString(" ");
    }

    VorlKarvelinProcessor processor;
    // Declared after the processor it refers to, so it is destroyed before it.
    std::unique_ptr<Editor> editor = std::make_unique<Editor>(processor);
};
} // namespace

TEST_F(EditorDice, FirstOpeningTicksVetasAtTheDefaultAmountAndClosingStoresThat)
{
    editor->toggleRandomDock();
    ASSERT_NE(editor->randomDock, nullptr);
    const auto& dock = *editor->randomDock;
    EXPECT_EQ(chipKeys(dock), kRandomChips);
    for (const auto& chip : dock.chipButtons)
        EXPECT_EQ(chip->getTooltip(), Editor::partTip(chip->key));
    EXPECT_EQ(dock.tickedKeys(), juce::StringArray("VETAS"));
    EXPECT_EQ(dock.amount.getValue(), 60.0);
    EXPECT_TRUE(dock.amount.isVisible());
    EXPECT_FALSE(dock.originalButton.isVisible()) << "nothing rolled yet";
    EXPECT_EQ(dock.getParentComponent(), &editor->content);
    // The bottom edge is 924 + 176 = 1100. The RESET panel is 30 px taller and starts 30 px
    // higher, 894 + 206, so it ends on the same line.
    EXPECT_EQ(dock.getBounds(), juce::Rectangle<int>(24, 924, 716, 176));
    EXPECT_TRUE(editor->randomKey.getToggleState());

    // A second toggle closes at once, without the message loop, unlike the dock's own close
    // handler.
    editor->toggleRandomDock();
    EXPECT_EQ(editor->randomDock, nullptr);
    EXPECT_FALSE(editor->randomKey.getToggleState());
    // The stored form is the amount, a bar, then the ticked keys separated by spaces.
    EXPECT_EQ(editor->settings->getValue("random"), "60|VETAS");
}

TEST_F(EditorDice, TheResetPanelHasNoAmountAndNeverShowsOriginal)
{
    // With a sound held, the RANDOM dock would offer ORIGINAL, so its absence below is due to the
    // panel and not to an empty memory.
    processor.preRoll.values = processor.presentValues(); // a before-roll sound is held
    editor->toggleResetPanel();
    ASSERT_NE(editor->resetDock, nullptr);
    auto& dock = *editor->resetDock;
    EXPECT_EQ(chipKeys(dock), kResetChips);
    EXPECT_EQ(dock.tickedKeys(), juce::StringArray("VETAS"));
    EXPECT_FALSE(dock.amount.isVisible());
    EXPECT_EQ(dock.getBounds(), juce::Rectangle<int>(24, 894, 716, 206));
    EXPECT_TRUE(editor->resetKey.getToggleState());
    // Runs the periodic update by hand, so no timer has to fire.
    editor->randomTick();
    EXPECT_FALSE(dock.originalButton.isVisible());
    EXPECT_FALSE(dock.onOriginal);

    // The result lines.
    editor->runReset({});
    // An empty list and a ticked part already at its defaults give different lines: NOTHING TICKED
    // here, NOTHING TO RESET for SHORES below.
    EXPECT_EQ(dock.message, "NOTHING TICKED");
    dock.pick({"SHORES"});
    dock.roll();
    EXPECT_EQ(dock.message, "NOTHING TO RESET");
    processor.setParameterPlain(param::slop, 0.9f);
    // Only slop has moved, so the result names OSC alone although SHORES is ticked too.
    dock.pick({"OSC", "SHORES"});
    dock.roll();
    EXPECT_EQ(dock.message, "RESET  OSC  (UNDO takes it back)");
    EXPECT_EQ(lastLabel(), "RESET  OSC");
    EXPECT_NE(editor->resetDock, nullptr) << "the panel stays open";

    editor->toggleResetPanel();
    // The amount is stored even though this panel hides it, which keeps one format for both docks.
    // SHORES stays in the stored ticks although the last reset left it out of its line.
    EXPECT_EQ(editor->settings->getValue("reset"), "60|OSC SHORES");
    EXPECT_FALSE(editor->resetKey.getToggleState());
}

TEST_F(EditorDice, TheDocksChoicesSurviveClosingAndReopeningTheEditor)
{
    editor->toggleRandomDock();
    // Takes the same text that the settings hold, here with an amount and ticks that differ from
    // the defaults.
    editor->randomDock->setState("25|OSC WINDS");
    editor->toggleResetPanel(); // closes RANDOM, storing its state
    editor->resetDock->pick({"RACK", "SHORES"});
    editor->toggleResetPanel();

    // The assignment builds the new editor before it destroys the old one, so the two overlap
    // briefly.
    editor = std::make_unique<Editor>(processor);
    editor->toggleRandomDock();
    EXPECT_EQ(editor->randomDock->getState(), "25|OSC WINDS");
    editor->toggleResetPanel();
    EXPECT_EQ(editor->resetDock->getState(), "60|RACK SHORES");

    // An editor destroyed with a dock open stores nothing.
    editor->resetDock->pick({"LAYERS"});
    // LAYERS was picked but the panel was never toggled shut, so the earlier RACK SHORES must come
    // back.
    editor = std::make_unique<Editor>(processor);
    editor->toggleResetPanel();
    EXPECT_EQ(editor->resetDock->getState(), "60|RACK SHORES");
}

TEST_F(EditorDice, OpeningOnePanelClosesTheOthers)
{
    // HISTORY and the pad panel are opened as their own keys would leave
    // them; the two docks by their toggles.
    const std::map<juce::String, std::function<void(Editor&)>> openers{
        {"HISTORY",
         [](Editor& e)
         {
             e.historyPanel = std::make_unique<HistoryPanel>(e.processor.undoManager);
             e.content.addAndMakeVisible(*e.historyPanel);
         }},
        {"PAD",
         [](Editor& e)
         {
             e.padPanel = std::make_unique<vorl::pad::Panel>(
                 *e.processor.pad, vorl::pad::Style{},
                 [](std::vector<int>, juce::String, juce::Component*) {}, [](juce::String) {});
             e.content.addAndMakeVisible(*e.padPanel);
         }},
        {"RANDOM", [](Editor& e) { e.randomKey.onClick(); }},
        {"RESET", [](Editor& e) { e.resetKey.onClick(); }},
    };
    // Four panels times two docks, less the two pairs of a dock with itself, makes six orders.
    for (const auto& [first, openFirst] : openers)
        for (const juce::String dock : {"RANDOM", "RESET"})
        {
            if (first == dock)
                continue;
            SCOPED_TRACE(first + " open, then " + dock);
            // Removes what an earlier round stored, so the value found below can only come from
            // this closing, and the dock opens with its defaults. For HISTORY and PAD there is no
            // such check.
            editor->settings->removeValue(first.toLowerCase());
            openFirst(*editor);
            // The round starts with one panel open and nothing left over from the round before.
            ASSERT_EQ(open(), first);
            openers.at(dock)(*editor);
            EXPECT_EQ(open(), dock);
            // The key's lit state has to follow the dock, both for the one that opened and for the
            // one it pushed out.
            EXPECT_TRUE((dock == "RANDOM" ? editor->randomKey : editor->resetKey).getToggleState());
            if (first == "RANDOM" || first == "RESET")
            {
                EXPECT_FALSE((first == "RANDOM" ? editor->randomKey : editor->resetKey).getToggleState());
                EXPECT_EQ(editor->settings->getValue(first.toLowerCase()), "60|VETAS")
                    << "stored as it closed";
            }
            openers.at(dock)(*editor); // closes it again
            EXPECT_EQ(open(), "");
        }

    // RANDOM also puts the thanks page away; RESET leaves it be.
    editor->toggleRandomDock();
    editor->thanksPage.showOver(editor->content);
    // This closes RANDOM and opens RESET while the thanks page is up, so the page must survive
    // both halves of the switch.
    editor->toggleResetPanel();
    EXPECT_TRUE(editor->thanksPage.isVisible());
    // The switch back opens RANDOM, which hides the page and must also stop its timer.
    editor->toggleRandomDock();
    EXPECT_FALSE(editor->thanksPage.isVisible());
    EXPECT_FALSE(editor->thanksPage.isTimerRunning());
}

TEST_F(EditorDice, CloseAndEscCloseOnTheNextPassOfTheMessageLoop)
{
    editor->toggleRandomDock();
    // The handler only posts the close: destroying the dock here would delete the object whose
    // callback is still running. The next check sees it still there, and only the message loop
    // removes it.
    editor->randomDock->onClose();
    EXPECT_NE(editor->randomDock, nullptr) << "never closed from inside its own handler";
    EXPECT_TRUE(vorl::test::runUntil([this] { return editor->randomDock == nullptr; }));
    EXPECT_EQ(editor->settings->getValue("random"), "60|VETAS");

    editor->toggleResetPanel();
    // ESC sent straight to the panel, which needs no keyboard focus and so no display.
    editor->resetDock->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(vorl::test::runUntil([this] { return editor->resetDock == nullptr; }));

    // A close posted for a dock closed meanwhile, or by an editor gone since,
    // does nothing.
    editor->toggleRandomDock();
    // Nothing runs the message loop from here until the editor is gone. The first close is posted
    // for this dock, the two toggles replace it with a new one, and a second close is posted for
    // that. Both are still waiting when the editor is destroyed.
    editor->randomDock->onClose();
    editor->toggleRandomDock();
    editor->toggleRandomDock();
    editor->randomDock->onClose();
    editor.reset();
    bool ran = false;
    // Posted last, so once it has run the two stale closes before it have been delivered too.
    // Reaching this point without touching a dead editor is the test.
    juce::MessageManager::callAsync([&ran] { ran = true; });
    EXPECT_TRUE(vorl::test::runUntil([&ran] { return ran; }));
}

TEST_F(EditorDice, ARollWritesItsResultLineAndOriginalSwitchesBackAndForth)
{
    struct Case
    {
        juce::StringArray keys;
        int page;
        juce::String result;
        bool changes; // the default rack has no free module, no wind is on
    };
    // The wind's name in brackets appears for WINDS and for RACK when a page is shown: page 2
    // gives ORIENTE and page 0 NORTE. FILTER on page 3 gets no name, and neither does WINDS on
    // page -1, where no wind is shown.
    const Case cases[] = {
        {{"VETAS", "WINDS"}, 2, "RANDOM  VETAS WINDS  (ORIENTE)" + kPromise, true},
        {{"RACK"}, 0, "RANDOM  RACK  (NORTE)" + kPromise, false},
        {{"FILTER"}, 3, "RANDOM  FILTER" + kPromise, true},
        {{"WINDS"}, -1, "RANDOM  WINDS" + kPromise, false},
    };
    editor->toggleRandomDock();
    auto& dock = *editor->randomDock;
    for (const auto& c : cases)
    {
        // The page has to be set before the roll, because the result line depends on it.
        editor->showPage(c.page);
        dock.pick(c.keys);
        dock.roll();
        EXPECT_EQ(dock.message, c.result);
        const auto label = "RANDOM  " + c.keys.joinIntoString(" ");
        // A roll that changes nothing adds no undo step, so the newest label is still that of an
        // earlier roll. After RACK, for example, it is still RANDOM  VETAS WINDS.
        EXPECT_EQ(lastLabel() == label, c.changes) << label;
        EXPECT_TRUE(dock.originalButton.isVisible());
        EXPECT_EQ(dock.originalButton.getButtonText(), "ORIGINAL");
    }

    // One callback serves both directions: the first call brings back the sound from before the
    // rolls, the second returns to the roll. Each is an undo step with its own label, and the
    // button's text names the next move.
    dock.onOriginal();
    EXPECT_EQ(dock.message, "ORIGINAL: WHAT YOU HAD BEFORE YOU ROLLED");
    EXPECT_EQ(dock.originalButton.getButtonText(), "BACK TO RANDOM");
    EXPECT_EQ(lastLabel(), "ORIGINAL");
    dock.onOriginal();
    EXPECT_EQ(dock.message, "BACK TO THE ROLL");
    EXPECT_EQ(dock.originalButton.getButtonText(), "ORIGINAL");
    EXPECT_EQ(lastLabel(), "BACK TO RANDOM");

    // A factory preset forgets the before-roll sound: ORIGINAL goes at the
    // next tick.
    processor.loadFactoryPreset(3);
    editor->randomTick();
    EXPECT_FALSE(dock.originalButton.isVisible());
}

TEST_F(EditorDice, ALearnedRandomActionOpensTheDockAndRollsOnTheNextTick)
{
    // Sets the flag that a learned controller would set; the editor's timer picks it up and clears
    // it, which is what the wait looks for.
    processor.diceRequest = true;
    ASSERT_TRUE(vorl::test::runUntil([this] { return !processor.diceRequest; }));
    ASSERT_NE(editor->randomDock, nullptr);
    // The dock was closed, so it opened with its default tick and rolled with that in the same
    // tick.
    EXPECT_EQ(lastLabel(), "RANDOM  VETAS");
    EXPECT_EQ(editor->randomDock->message, "RANDOM  VETAS" + kPromise);

    // With the dock open it rolls with what is ticked.
    const int steps = processor.undoManager.getUndoDescriptions().size();
    editor->randomDock->pick({"OSC"});
    processor.diceRequest = true;
    ASSERT_TRUE(vorl::test::runUntil([this] { return !processor.diceRequest; }));
    // One request makes exactly one undo step, and the dock stays open instead of being toggled
    // shut.
    EXPECT_EQ(processor.undoManager.getUndoDescriptions().size(), steps + 1);
    EXPECT_EQ(lastLabel(), "RANDOM  OSC");
}
