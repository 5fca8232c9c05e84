// The editor's mouse work where menus and a knob's value bubble need a
// display: a real knob drag named as one step, and popup clicks that open
// the variation menu, the MIDI menu and a module menu, chosen from the
// keyboard. Run under xvfb-run through the EditorWindowUnderXvfb entry;
// skipped elsewhere.

#include "editor/EditorMouse.h"
#include "engines/karvelin/ParamIndex.h"
#include "support/Display.h"
#include "ui/editor/KarvelinEditor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

namespace param = vorl::karvelin::param;
using vorl::karvelin::ui::HistoryPanel;
using vorl::test::mouseAt;
using vorl::test::openMenus;
using vorl::test::pressKey;
using vorl::test::runUntil;

const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys kRight(juce::ModifierKeys::rightButtonModifier);

class EditorMouseOnADisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!vorl::test::readyForWindows())
            GTEST_SKIP() << vorl::test::kNeedsADisplay;
        processor = std::make_unique<VorlKarvelinProcessor>();
        editor = std::make_unique<VorlKarvelinEditor>(*processor);
        vorl::test::showOnDesktop(*editor);
        processor->parameters.copyState();
        processor->undoManager.clearUndoHistory();
    }
    void TearDown() override
    {
        vorl::test::closeMenus();
        editor.reset();
        processor.reset();
    }

    // An event as JUCE hands it out: first to the component, then to the
    // editor listening to it.
    void down(juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
    {
        const auto e = mouseAt(c, at, mods);
        c.mouseDown(e);
        editor->mouseDown(e);
    }
    void dragTo(juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
    {
        const auto e = mouseAt(c, at, mods);
        c.mouseDrag(e);
        editor->mouseDrag(e);
    }
    void up(juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
    {
        const auto e = mouseAt(c, at, mods);
        c.mouseUp(e);
        editor->mouseUp(e);
    }

    juce::String lastStep() const { return HistoryPanel::label(processor->undoManager.getUndoDescription()); }

    std::unique_ptr<VorlKarvelinProcessor> processor;
    std::unique_ptr<VorlKarvelinEditor> editor;
};

TEST_F(EditorMouseOnADisplay, AKnobDragIsOneStepNamedOldToNew)
{
    auto& knob = editor->resonanceKnob;
    knob.setBounds(832, 424, 50, 50);
    auto* p = processor->params[param::resonance];
    const auto textOf = [p](float normalised) { return p->getText(normalised, 24).trim(); };
    const float before = p->getValue();

    down(knob, {25, 45}, kLeft);
    for (float y = 43.0f; y >= 0.0f; y -= 2.0f)
        dragTo(knob, {25, y}, kLeft);
    processor->parameters.copyState();
    up(knob, {25, 0}, kLeft);
    const float after = p->getValue();
    ASSERT_GT(after, before + 0.05f);

    EXPECT_EQ(lastStep(), "RESONANCE  " + textOf(before) + " > " + textOf(after));
    processor->undoManager.undo();
    EXPECT_NEAR(p->getValue(), before, 1.0e-6f);
    EXPECT_FALSE(processor->undoManager.canUndo());
}

TEST_F(EditorMouseOnADisplay, AVariationKeysPopupClickOpensItsMenuAndCopiesHere)
{
    auto& key = editor->variationKeys[2];
    key.setBounds(320, 1058, 133, 40);
    editor->content.addAndMakeVisible(key);
    key.getProperties().set("midiTarget", param::kFirstMidiAction + 5);

    down(key, {10, 10}, kRight);
    ASSERT_EQ(openMenus(), 1);
    auto* menu = vorl::test::topModal();
    pressKey(menu, juce::KeyPress::downKey);
    pressKey(menu, juce::KeyPress::returnKey);
    ASSERT_TRUE(runUntil([&] { return processor->variations[2].has_value(); }));
    EXPECT_EQ(lastStep(), "VARIATION 1  >  3");
    EXPECT_EQ(editor->statusText, "VARIATION 1  >  3");
}

TEST_F(EditorMouseOnADisplay, PopupClicksOpenTheMidiMenuAndTheModuleMenu)
{
    editor->page = -1;

    // A knob: its MIDI menu.
    down(editor->cutoffKnob, {5, 5}, kRight);
    EXPECT_EQ(openMenus(), 1);
    vorl::test::closeMenus();

    // 07 ENVELOPES with ENV 3's switch in it: TURN ON from the keyboard.
    editor->env3Key.setBounds(786, 646, 60, 22);
    ASSERT_LT(processor->params[param::env3On]->getValue(), 0.5f);
    down(editor->content, {500, 550}, kRight);
    ASSERT_EQ(openMenus(), 1);
    auto* menu = vorl::test::topModal();
    pressKey(menu, juce::KeyPress::downKey);
    pressKey(menu, juce::KeyPress::returnKey);
    ASSERT_TRUE(runUntil([&] { return processor->params[param::env3On]->getValue() > 0.5f; }));
    EXPECT_EQ(lastStep(), "ENVELOPES  ON");
    EXPECT_EQ(editor->statusText, "ENVELOPES  ON   (UNDO TAKES IT BACK)");

    // A zone in which no visible control lies opens nothing.
    for (auto* c : editor->content.getChildren())
        if (editor->sectionRects[4].contains(c->getBounds().getCentre()))
            c->setVisible(false);
    down(editor->content, {30, 545}, kRight); // 05 FEEDBACK
    EXPECT_EQ(openMenus(), 0);
}

} // namespace
