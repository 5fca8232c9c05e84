// The preset key's menu, the MIDI links menu, the save dialog and the
// question before replacing a file in their real form, on a display: each
// opens at its key, and what the user dismisses changes nothing, also when
// the editor has gone meanwhile. Run under xvfb-run through the
// EditorWindowUnderXvfb entry; skipped elsewhere.

#include "plugin/TempHome.h"
#include "support/Display.h"

#include "ui/editor/KarvelinEditor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Drives the editor's real menus and dialogs by pumping the message loop until a menu or modal
// window is counted, then dismissing it or pressing a key in it. Undo steps, preset name, status
// text or file contents are then compared with what they were before. The waits are needed because
// windows open and answers arrive through the message loop, not inside the call that asks for
// them. The processor is held apart from the editor, so a test can destroy the editor while an
// answer is still on its way and go on asking the processor.
class EditorPresetsOnADisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here leaves out the test body but not TearDown, which therefore has to cope with
        // empty pointers.
        if (!vorl::test::readyForWindows())
            GTEST_SKIP() << vorl::test::kNeedsADisplay;
        home = std::make_unique<vorl::test::TempHome>();
        processor = std::make_unique<VorlKarvelinProcessor>();
        editor = std::make_unique<VorlKarvelinEditor>(*processor);
        vorl::test::showOnDesktop(*editor);
    }
    void TearDown() override
    {
        if (auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating())
            modal->cancelAllModalComponents();
        vorl::test::closeMenus();
        editor.reset();
        processor.reset();
        // The cancelled windows deliver their results through the message loop, so this runs it
        // until none is open, before the home folder under them is removed.
        vorl::test::runUntil([] { return vorl::test::openModals() == 0; });
        home.reset();
    }

    int undoSteps() const { return processor->undoManager.getUndoDescriptions().size(); }

    std::unique_ptr<vorl::test::TempHome> home;
    std::unique_ptr<VorlKarvelinProcessor> processor;
    std::unique_ptr<VorlKarvelinEditor> editor;
};

TEST_F(EditorPresetsOnADisplay, MenusOpenAtTheirKeysAndADismissedOneChangesNothing)
{
    // The casts give both keys one pointer type, which the braced list needs.
    for (juce::Button* key :
         {static_cast<juce::Button*>(&editor->presetKey), static_cast<juce::Button*>(&editor->midiKey)})
    {
        key->setBounds(100, 10, 120, 24);
        // An emptied status line makes any text written by the dismissal show up in the last
        // check.
        editor->say("");
        const int steps = undoSteps();
        const auto name = processor->presetName;
        key->onClick();
        ASSERT_TRUE(vorl::test::runUntil([] { return vorl::test::openMenus() > 0; })) << key->getName();
        vorl::test::closeMenus();
        EXPECT_EQ(undoSteps(), steps);
        EXPECT_EQ(processor->presetName, name);
        EXPECT_EQ(editor->statusText, "");
    }
}

TEST_F(EditorPresetsOnADisplay, AChoiceArrivingAfterTheEditorHasGoneDoesNothing)
{
    editor->presetKey.setBounds(100, 10, 120, 24);
    editor->showPresetMenu();
    ASSERT_TRUE(vorl::test::runUntil([] { return vorl::test::openMenus() > 0; }));
    const int steps = undoSteps();
    // The first preset is chosen; its result is delivered later, when the
    // editor has been closed meanwhile.
    vorl::test::pressKey(vorl::test::topModal(), juce::KeyPress::downKey);
    // RETURN only picks the item. The result is still to come when the editor is destroyed on the
    // next line.
    vorl::test::pressKey(vorl::test::topModal(), juce::KeyPress::returnKey);
    editor.reset();
    vorl::test::runUntil([] { return vorl::test::openModals() == 0; });
    // The menu's closing may come before its result, so up to a hundred more messages are run
    // before the undo steps are compared.
    for (int i = 0; i < 100; ++i)
        juce::dispatchNextMessageOnSystemQueue(true);
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(EditorPresetsOnADisplay, TheSaveDialogOpensAndACancelledOneWritesNothing)
{
    editor->savePreset();
    ASSERT_NE(editor->saveChooser, nullptr);
    ASSERT_TRUE(vorl::test::runUntil([] { return vorl::test::openModals() > 0; }));
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    vorl::test::runUntil([] { return vorl::test::openModals() == 0; });
    EXPECT_FALSE(VorlKarvelinProcessor::getUserPresetFolder().getChildFile("INIT.karvelin").exists());
    EXPECT_EQ(editor->statusText, "");

    // A second SAVE replaces the chooser; its dialog can still be left.
    editor->savePreset();
    ASSERT_TRUE(vorl::test::runUntil([] { return vorl::test::openModals() > 0; }));
    // The editor goes first and the dialog is cancelled afterwards. No value is checked: the late
    // answer just has to pass without touching the destroyed editor.
    editor.reset();
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    vorl::test::runUntil([] { return vorl::test::openModals() == 0; });
}

TEST_F(EditorPresetsOnADisplay, TheQuestionBeforeReplacingAFileKeepsItUnlessTheAnswerIsReplace)
{
    const auto folder = VorlKarvelinProcessor::getUserPresetFolder();
    ASSERT_TRUE(folder.createDirectory().wasOk());
    const auto existing = folder.getChildFile("Pad 2.karvelin");
    ASSERT_TRUE(existing.replaceWithText("old"));

    // The ".0" is taken as an extension and replaced, so this choice lands on the existing "Pad
    // 2.karvelin" and raises the question.
    editor->saveChosen(folder.getChildFile("Pad 2.0"));
    ASSERT_TRUE(vorl::test::runUntil([] { return vorl::test::openModals() > 0; }));
    EXPECT_NE(dynamic_cast<juce::AlertWindow*>(vorl::test::topModal()), nullptr);
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    ASSERT_TRUE(vorl::test::runUntil([this] { return editor->statusText.isNotEmpty(); }));
    EXPECT_EQ(editor->statusText, "SAVE  |  CANCELLED");
    EXPECT_EQ(existing.loadFileAsString(), "old");

    // RETURN is the REPLACE button.
    editor->saveChosen(folder.getChildFile("Pad 2.0"));
    ASSERT_TRUE(vorl::test::runUntil([] { return vorl::test::openModals() > 0; }));
    vorl::test::pressKey(vorl::test::topModal(), juce::KeyPress::returnKey);
    ASSERT_TRUE(vorl::test::runUntil([this] { return editor->statusText.startsWith("SAVED"); }));
    EXPECT_EQ(editor->statusText, "SAVED  |  PAD 2  |  MY PRESETS");
    EXPECT_TRUE(existing.loadFileAsString().startsWith("<?xml"));
}

} // namespace
