// The HISTORY and pad panels hosted over the editor's Content, without a
// display: one panel at a time, closed in the order RANDOM, RESET, then the
// other panel, with the docks' states kept; CLOSE and ESC closing on the
// next pass of the message loop, and doing nothing once the editor or the
// panel is gone (ASan in `make sanitize` sees a dangling editor); HISTORY's
// texts in the status line; the pad panel reopened in the new skin by a skin
// change, against one golden image per skin.
//
// After a deliberate change of the hosted pad panel's look, look at the
// pictures and write the goldens again:
//   build/tools/ui_shots --out tests/editor/golden --only editor-pad-panel

#include "editor/EditorMouse.h"
#include "editor/HostedPanelsScene.h"
#include "support/Golden.h"
#include "ui/kit/Legible.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace juce
{
// One step of JUCE's Linux message loop (juce_linux_Messaging.cpp); it needs
// no display.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{

using Editor = VorlKarvelinEditor;

// Runs every message posted so far, and what those post in turn.
void drainMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
}

// Notes the name of each watched component as it is deleted.
struct DeletionOrder final : juce::ComponentListener
{
    std::vector<juce::String> deleted;

    void watch(juce::Component& c, const juce::String& name)
    {
        c.setName(name);
        c.addComponentListener(this);
    }
    void componentBeingDeleted(juce::Component& c) override { deleted.push_back(c.getName()); }
};

juce::PropertiesFile& settingsOf(Editor& editor)
{
    return *editor.settings;
}

class HostedPanels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Editor::settingsOptions().getDefaultFile().deleteFile();
        vorl::karvelin::currentSkin() = vorl::karvelin::ACERO;
        processor = std::make_unique<VorlKarvelinProcessor>();
        editor = std::make_unique<Editor>(*processor);
    }
    void TearDown() override
    {
        editor.reset();
        drainMessages();
        processor.reset();
        Editor::settingsOptions().getDefaultFile().deleteFile();
        vorl::karvelin::currentSkin() = vorl::karvelin::ACERO;
    }

    // Puts a panel up directly, past the one-at-a-time rule, so a toggle
    // meets several open at once.
    void forceRandom(const juce::String& state)
    {
        editor->randomDock =
            std::make_unique<vorl::karvelin::ui::RandomDock>(vorl::karvelin::ui::RandomDock::randomSetup());
        editor->randomDock->setState(state);
        editor->content.addAndMakeVisible(*editor->randomDock);
        order.watch(*editor->randomDock, "RANDOM");
    }
    void forceReset(const juce::String& state)
    {
        editor->resetDock =
            std::make_unique<vorl::karvelin::ui::RandomDock>(vorl::karvelin::ui::RandomDock::resetSetup());
        editor->resetDock->setState(state);
        editor->content.addAndMakeVisible(*editor->resetDock);
        order.watch(*editor->resetDock, "RESET");
    }
    void forceHistory()
    {
        editor->historyPanel = std::make_unique<vorl::karvelin::ui::HistoryPanel>(processor->undoManager);
        editor->content.addAndMakeVisible(*editor->historyPanel);
        order.watch(*editor->historyPanel, "HISTORY");
    }
    void forcePad()
    {
        editor->padPanel = std::make_unique<vorl::pad::Panel>(
            *processor->pad, Editor::padStyle(), vorl::pad::Panel::MidiMenu{}, vorl::pad::Panel::Say{});
        editor->content.addAndMakeVisible(*editor->padPanel);
        order.watch(*editor->padPanel, "PAD");
    }

    std::unique_ptr<VorlKarvelinProcessor> processor;
    std::unique_ptr<Editor> editor;
    DeletionOrder order;
};

// --- one panel at a time ---

TEST_F(HostedPanels, HistoryClosesRandomThenResetThenThePadKeepingTheDocksStates)
{
    forceRandom("35|OSC FILTER");
    forceReset("60|SHORES");
    forcePad();
    editor->padKey.setToggleState(true, juce::dontSendNotification);

    editor->toggleHistory();
    EXPECT_EQ(order.deleted, (std::vector<juce::String>{"RANDOM", "RESET", "PAD"}));
    EXPECT_EQ(settingsOf(*editor).getValue("random"), "35|OSC FILTER");
    EXPECT_EQ(settingsOf(*editor).getValue("reset"), "60|SHORES");
    EXPECT_FALSE(editor->padKey.getToggleState());

    ASSERT_NE(editor->historyPanel, nullptr);
    EXPECT_EQ(editor->historyPanel->getParentComponent(), &editor->content);
    EXPECT_TRUE(editor->historyPanel->isVisible());
    EXPECT_EQ(editor->historyPanel->getBounds(), juce::Rectangle<int>(856, 112, 320, 400));
    EXPECT_TRUE(editor->historyKey.getToggleState());

    // The key again closes it at once.
    editor->toggleHistory();
    EXPECT_EQ(editor->historyPanel, nullptr);
    EXPECT_FALSE(editor->historyKey.getToggleState());
}

TEST_F(HostedPanels, ThePadClosesRandomThenResetThenHistoryAndTheEngineRunsOn)
{
    forceRandom("20|VETAS");
    forceReset("60|RACK");
    forceHistory();
    editor->historyKey.setToggleState(true, juce::dontSendNotification);

    editor->toggleVorlPad();
    EXPECT_EQ(order.deleted, (std::vector<juce::String>{"RANDOM", "RESET", "HISTORY"}));
    EXPECT_EQ(settingsOf(*editor).getValue("random"), "20|VETAS");
    EXPECT_EQ(settingsOf(*editor).getValue("reset"), "60|RACK");
    EXPECT_FALSE(editor->historyKey.getToggleState());

    ASSERT_NE(editor->padPanel, nullptr);
    EXPECT_EQ(editor->padPanel->getParentComponent(), &editor->content);
    EXPECT_EQ(editor->padPanel->getBounds(), juce::Rectangle<int>(250, 800, 700, 300));
    EXPECT_TRUE(editor->padKey.getToggleState());
    EXPECT_EQ(editor->padPanel->style.title, "WXYZ");

    // Closing the panel leaves the pad driving.
    processor->pad->setDrive(true);
    editor->toggleVorlPad();
    EXPECT_EQ(editor->padPanel, nullptr);
    EXPECT_FALSE(editor->padKey.getToggleState());
    EXPECT_TRUE(processor->pad->isDriveOn());
}

TEST_F(HostedPanels, TheThanksSpotClosesEveryPanelFirst)
{
    forceRandom("60|OSC");
    forceReset("60|SHORES");
    forceHistory();
    forcePad();
    editor->thanksSpot.onClick();
    EXPECT_EQ(order.deleted, (std::vector<juce::String>{"RANDOM", "RESET", "HISTORY", "PAD"}));
    EXPECT_TRUE(editor->thanksPage.isVisible());
    editor->thanksPage.stopTimer();
}

// --- the deferred close ---

struct PanelKind
{
    const char* name;
    std::function<void(Editor&)> toggle;
    std::function<juce::Component*(Editor&)> panel;
    std::function<void(Editor&)> askToClose; // as CLOSE or ESC does
};

std::vector<PanelKind> panelKinds()
{
    return {
        {"HISTORY by ESC", [](Editor& e) { e.toggleHistory(); },
         [](Editor& e) -> juce::Component* { return e.historyPanel.get(); },
         [](Editor& e) { e.historyPanel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); }},
        {"HISTORY by CLOSE", [](Editor& e) { e.toggleHistory(); },
         [](Editor& e) -> juce::Component* { return e.historyPanel.get(); },
         [](Editor& e) { e.historyPanel->closeButton.onClick(); }},
        {"the pad by ESC", [](Editor& e) { e.toggleVorlPad(); },
         [](Editor& e) -> juce::Component* { return e.padPanel.get(); },
         [](Editor& e) { e.padPanel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); }},
        {"the pad by CLOSE", [](Editor& e) { e.toggleVorlPad(); },
         [](Editor& e) -> juce::Component* { return e.padPanel.get(); },
         [](Editor& e) { e.padPanel->closeButton.onClick(); }},
    };
}

TEST_F(HostedPanels, CloseAndEscCloseOnTheNextPassOfTheMessageLoop)
{
    for (const auto& kind : panelKinds())
    {
        kind.toggle(*editor);
        ASSERT_NE(kind.panel(*editor), nullptr) << kind.name;
        kind.askToClose(*editor);
        EXPECT_NE(kind.panel(*editor), nullptr) << kind.name << ": never inside its own handler";
        drainMessages();
        EXPECT_EQ(kind.panel(*editor), nullptr) << kind.name;
        EXPECT_FALSE(editor->historyKey.getToggleState() || editor->padKey.getToggleState()) << kind.name;
    }
}

TEST_F(HostedPanels, ALateCloseDoesNothingOnceThePanelOrTheEditorIsGone)
{
    for (const auto& kind : panelKinds())
    {
        // Shut by its key first: the posted close must not open it again.
        kind.toggle(*editor);
        kind.askToClose(*editor);
        kind.toggle(*editor);
        drainMessages();
        EXPECT_EQ(kind.panel(*editor), nullptr) << kind.name;

        // The editor closed with the panel open and its close on the way.
        kind.toggle(*editor);
        kind.askToClose(*editor);
        editor.reset();
        drainMessages();
        EXPECT_FALSE(processor->onSay || processor->onShowLane || processor->onRepaint) << kind.name;
        editor = std::make_unique<Editor>(*processor);
    }
}

// --- the status line ---

TEST_F(HostedPanels, AHistoryRowPutsItsTextInTheStatusLine)
{
    vorl::test::stageHistory(processor->undoManager);
    vorl::test::openHistory(*editor);
    auto& panel = *editor->historyPanel;
    // Two redo rows, NOW, then the undo rows: two below NOW is back two steps.
    const int row = panel.nowRow() + 2;
    panel.listBoxItemClicked(row, vorl::test::mouseAt(panel, {10.0f, 10.0f}, {}));
    EXPECT_EQ(editor->statusText, "UNDO  |  BACK 2 STEPS");
    EXPECT_EQ(processor->undoManager.getUndoDescription(), processor->undoManager.getUndoDescriptions()[0]);
}

TEST_F(HostedPanels, ThePadsTextsReachTheStatusLine)
{
    vorl::test::openPad(*editor);
    editor->padPanel->say("WXYZ  |  RESET");
    EXPECT_EQ(editor->statusText, "WXYZ  |  RESET");
}

// --- a skin change ---

#ifndef KARVELIN_EDITOR_GOLDEN_DIR
#error "KARVELIN_EDITOR_GOLDEN_DIR names tests/editor/golden"
#endif

constexpr double kDifferentShare = 0.0005;
const char* const kSkinNames[] = {"vorl", "noche", "acero", "rojo"};

TEST_F(HostedPanels, ASkinChangeReopensThePadPanelInTheNewColours)
{
    if (const auto why = vorl::test::goldenFaceMismatch(); why.isNotEmpty())
        GTEST_SKIP() << why;
    const juce::File golden(KARVELIN_EDITOR_GOLDEN_DIR);

    for (int skin = 0; skin < 4; ++skin)
    {
        // Opened in the skin before, so the panel must be built again.
        editor->applySkin(static_cast<vorl::karvelin::Skin>((skin + 1) % 4));
        vorl::test::openPad(*editor);
        juce::Component::SafePointer<juce::Component> before(editor->padPanel.get());

        editor->applySkin(static_cast<vorl::karvelin::Skin>(skin));
        EXPECT_EQ(before.getComponent(), nullptr) << kSkinNames[skin];
        ASSERT_NE(editor->padPanel, nullptr);
        vorl::test::openPad(*editor); // stops the new panel's timer
        const auto& palette = vorl::karvelin::getPalette(static_cast<vorl::karvelin::Skin>(skin));
        EXPECT_EQ(editor->padPanel->style.background, palette.background);
        EXPECT_EQ(editor->padPanel->style.dim, vorl::legible::reach(palette.dim, palette.panel, 5.0f));
        EXPECT_EQ(editor->padPanel->getBounds(), Editor::kPadPanelBounds);
        EXPECT_TRUE(editor->padKey.getToggleState());

        const juce::String name = juce::String("editor-pad-panel-") + kSkinNames[skin];
        ASSERT_NO_FATAL_FAILURE(vorl::test::expectMatchesGolden(vorl::test::paintPadPanel(*editor),
                                                                golden.getChildFile(name + ".png"), name,
                                                                kDifferentShare, name));
        editor->toggleVorlPad();
    }
}

TEST_F(HostedPanels, ASkinChangeLeavesHistoryOpen)
{
    vorl::test::openHistory(*editor);
    auto* panel = editor->historyPanel.get();
    editor->applySkin(vorl::karvelin::NOCHE);
    EXPECT_EQ(editor->historyPanel.get(), panel);
    EXPECT_EQ(panel->getBounds(), Editor::kHistoryBounds);
}

} // namespace
