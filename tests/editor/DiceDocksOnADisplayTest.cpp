// The RANDOM dock and the RESET panel in a window: each takes the keyboard
// focus when it opens, so RETURN rolls and ESC closes it, and the editor has
// the focus back once it is gone. Run under xvfb-run through the
// EditorWindowUnderXvfb entry; skipped elsewhere.

#include "support/Display.h"
#include "ui/editor/KarvelinEditor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class EditorDiceOnADisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skip leaves SetUp at once with both pointers null, and TearDown still runs, hence
        // its null check.
        if (!vorl::test::haveDisplay())
            GTEST_SKIP() << vorl::test::kNeedsADisplay;
        vorl::test::keepGoingOnXErrors();
        processor = std::make_unique<VorlKarvelinProcessor>();
        editor = std::make_unique<VorlKarvelinEditor>(*processor);
        editor->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        editor->setVisible(true);
    }
    void TearDown() override
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
        // The editor holds a reference to the processor, so it has to go first.
        editor.reset();
        processor.reset();
    }

    juce::String lastLabel() const
    {
        const auto names = processor->undoManager.getUndoDescriptions();
        return names.isEmpty() ? juce::String() : vorl::karvelin::ui::HistoryPanel::label(names[0]);
    }

    std::unique_ptr<VorlKarvelinProcessor> processor;
    std::unique_ptr<VorlKarvelinEditor> editor;
};

TEST_F(EditorDiceOnADisplay, TheOpenDockHasTheKeysAndHandsThemBackWhenItCloses)
{
    using Toggle = void (VorlKarvelinEditor::*)();
    using Dock = std::unique_ptr<vorl::karvelin::ui::RandomDock> VorlKarvelinEditor::*;
    // Pointers to members let both docks run through the same steps.
    struct Case
    {
        Toggle toggle;
        Dock dock;
        const char* key;
        const char* label;
    };
    const Case cases[] = {
        {&VorlKarvelinEditor::toggleRandomDock, &VorlKarvelinEditor::randomDock, "OSC", "RANDOM  OSC"},
        {&VorlKarvelinEditor::toggleResetPanel, &VorlKarvelinEditor::resetDock, "FILTER", "RESET  FILTER"},
    };
    // Without a moved FILTER value the reset would have nothing to record, and no undo label would
    // appear.
    processor->setParameterPlain(vorl::karvelin::param::cutoff, 432.0f); // something to reset
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        (editor.get()->*c.toggle)();
        auto* dock = (editor.get()->*c.dock).get();
        ASSERT_NE(dock, nullptr);
        // The window system grants focus asynchronously, so the message loop has to run; true also
        // accepts focus on a child of the dock.
        ASSERT_TRUE(vorl::test::runUntil([dock] { return dock->hasKeyboardFocus(true); }));

        dock->pick({c.key});
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_NE(focused, nullptr);
        // Called directly, the key does not travel up to parents: the focused component itself has
        // to handle it.
        focused->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        EXPECT_EQ(lastLabel(), c.label);

        juce::Component::getCurrentlyFocusedComponent()->keyPressed(
            juce::KeyPress(juce::KeyPress::escapeKey));
        // Closing destroys the dock, so the condition reads the editor's member again and leaves
        // the local pointer alone.
        ASSERT_TRUE(vorl::test::runUntil([&] { return (editor.get()->*c.dock) == nullptr; }));
        // Here false means that a focused child is not enough: the editor itself must hold the
        // focus.
        EXPECT_TRUE(vorl::test::runUntil([this] { return editor->hasKeyboardFocus(false); }));
    }
}

} // namespace
