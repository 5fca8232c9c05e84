// The VIEW menu and the pad's MIDI menu as they really open from the editor:
// the skin key's menu applies the skin chosen in it and does nothing once
// the editor is gone; the pad panel's menu learns the axis chosen in it
// (targets 619 + axis), says so in the status line, arms the target after
// everything else, and the next CC links that axis. Menus need a display:
// CTest runs these under a virtual one.

#include "plugin/ProcessorHost.h"
#include "support/Display.h"
#include "ui/editor/KarvelinEditor.h"
#include "ui/views/MidiMenu.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using vorl::test::openMenus;
using vorl::test::pressKey;
using vorl::test::runUntil;

class EditorMenusOnADisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!vorl::test::readyForWindows())
            GTEST_SKIP() << vorl::test::kNeedsADisplay;
        VorlKarvelinEditor::settingsOptions().getDefaultFile().deleteFile();
        vorl::karvelin::currentSkin() = vorl::karvelin::ACERO;
        editor = std::make_unique<VorlKarvelinEditor>(*h);
        editor->skinKey.setBounds(1100, 10, 40, 30);
        vorl::test::showOnDesktop(*editor);
    }
    void TearDown() override
    {
        vorl::test::closeMenus();
        editor.reset();
        VorlKarvelinEditor::settingsOptions().getDefaultFile().deleteFile();
        vorl::karvelin::currentSkin() = vorl::karvelin::ACERO;
    }

    // The menu opened last, walked `downs` items down and chosen; its result
    // arrives on a later pass of the message loop.
    static void choose(int downs)
    {
        auto* menu = vorl::test::topModal();
        ASSERT_NE(menu, nullptr);
        pressKey(menu, juce::KeyPress::downKey, downs);
        pressKey(menu, juce::KeyPress::returnKey);
        ASSERT_TRUE(runUntil([] { return openMenus() == 0; }));
    }

    vorl::test::ProcessorHost h;
    std::unique_ptr<VorlKarvelinEditor> editor;
};

TEST_F(EditorMenusOnADisplay, TheSkinKeyOpensTheViewMenuAndItsSkinApplies)
{
    editor->skinKey.triggerClick();
    ASSERT_TRUE(runUntil([] { return openMenus() == 1; }));
    choose(2); // under SKIN: ACERO, ROJO
    ASSERT_TRUE(runUntil([] { return vorl::karvelin::currentSkin() == vorl::karvelin::ROJO; }));
    EXPECT_EQ(vorl::karvelin::currentSkin(), vorl::karvelin::ROJO);
    EXPECT_EQ(juce::PropertiesFile(VorlKarvelinEditor::settingsOptions()).getValue("skin"), "3");
}

TEST_F(EditorMenusOnADisplay, AViewMenuOutlivingTheEditorDoesNothing)
{
    editor->skinKey.triggerClick();
    ASSERT_TRUE(runUntil([] { return openMenus() == 1; }));
    auto* menu = vorl::test::topModal();
    pressKey(menu, juce::KeyPress::downKey, 2);
    // ROJO chosen just after the editor went: the result finds no editor.
    editor.reset();
    if (openMenus() == 1)
        pressKey(menu, juce::KeyPress::returnKey);
    ASSERT_TRUE(runUntil([] { return openMenus() == 0; }));
    for (int k = 0; k < 20; ++k)
        juce::dispatchNextMessageOnSystemQueue(true);
    EXPECT_EQ(vorl::karvelin::currentSkin(), vorl::karvelin::ACERO);
    EXPECT_EQ(juce::PropertiesFile(VorlKarvelinEditor::settingsOptions()).getValue("skin", "absent"),
              "absent");
}

TEST_F(EditorMenusOnADisplay, ThePadsMenuLearnsTheChosenAxisAndTheNextCcLinksIt)
{
    struct Case
    {
        std::vector<int> axes;
        const char* title;
        int downs, target;
        const char* letter;
    };
    // Without links every item is a learn item, one per axis in order.
    const Case cases[] = {{{0, 1, 2, 3}, "THE PAD", 4, 622, "W"}, {{2}, "PAD Z", 1, 621, "Z"}};
    int cc = 30;
    // Its timer would read the learn's clock too; the case ticks it by hand.
    h->stopTimer();
    for (const auto& c : cases)
    {
        editor->toggleVorlPad();
        auto* panel = editor->padPanel.get();
        ASSERT_NE(panel, nullptr);

        // The target must still be unarmed when the learn's clock is read.
        auto& map = *h->midiMap;
        int armedAtClock = -2;
        h->hintClock = [&]
        {
            armedAtClock = map.learnTarget.load();
            return juce::uint32{4321};
        };
        panel->midiMenu(c.axes, c.title, panel);
        ASSERT_EQ(openMenus(), 1) << c.title;
        choose(c.downs);
        ASSERT_TRUE(runUntil([&] { return map.learnTarget.load() == c.target; })) << c.title;
        EXPECT_EQ(armedAtClock, -1) << c.title;
        EXPECT_EQ(map.armedAtMs.load(), 4321u) << c.title;
        EXPECT_EQ(editor->statusText, juce::String("MIDI LEARN  |  WXYZ ") + c.letter +
                                          "  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");
        h->hintClock = nullptr;

        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(2, cc, 64), 0);
        h.block(64, midi);
        h->timerCallback();
        const auto link = vorl::karvelin::ui::midiLinkOf(*h, c.target);
        ASSERT_TRUE(link.has_value()) << c.title;
        EXPECT_EQ(link->number, cc);
        EXPECT_EQ(link->channel, 2);
        EXPECT_EQ(map.learnTarget.load(), -1);
        ++cc;
        editor->toggleVorlPad();
    }
}

} // namespace
