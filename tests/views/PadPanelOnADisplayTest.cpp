// The pad panel's menus, its template name dialog and its keyboard focus as
// they really open on a display: a target chosen in the menu a target button
// opens, the drive shape chosen in its menu, a name saved through the dialog
// (and nothing saved by CANCEL or once the panel is gone), and ESC reaching
// the focused panel. CTest runs these under a virtual display; without one
// they are skipped.

#include "PadPanelScene.h"
#include "controls/Rig.h"
#include "support/Display.h"

#include <gtest/gtest.h>

namespace
{

using vorl::test::openModals;
using vorl::test::runUntil;
using vorl::test::topModal;

class PadPanelOnADisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!vorl::test::readyForWindows())
            GTEST_SKIP() << vorl::test::kNeedsADisplay;
        // Without a window manager the application never counts as active,
        // and the engine's tick would close every menu as it does for an
        // application in the background.
        engine().clock.appActive = [] { return true; };
        engine().userFile.deleteFile();
        panel = vorl::test::makePadPanel(rig.processor, {}, [this](juce::String text) { said.add(text); });
        panel->setTopLeftPosition(100, 100);
        vorl::test::showOnDesktop(*panel);
    }

    void TearDown() override
    {
        vorl::test::closeMenus();
        panel.reset();
        if (rig.processor.pad != nullptr)
            engine().userFile.deleteFile();
    }

    vorl::pad::Engine& engine() { return *rig.processor.pad; }

    // The open name dialog, once it is up.
    juce::AlertWindow* dialog()
    {
        if (!runUntil([] { return dynamic_cast<juce::AlertWindow*>(topModal()) != nullptr; }))
            return nullptr;
        return dynamic_cast<juce::AlertWindow*>(topModal());
    }

    vorl::test::Rig rig;
    std::unique_ptr<vorl::pad::Panel> panel;
    juce::StringArray said;
};

TEST_F(PadPanelOnADisplay, ATargetButtonOpensItsMenuAndAChoiceSetsTheTarget)
{
    engine().set("template", "THE MELT");
    panel->targetButtons[1].onClick();
    ASSERT_TRUE(runUntil([] { return openModals() == 1; }));
    auto* menu = topModal();
    ASSERT_NE(menu, nullptr);
    // Past the header: MIDI LEARN, then NOTHING.
    menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    menu->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(runUntil([&] { return engine().axisTarget(1) < 0; }));
    EXPECT_EQ(engine().templateName(), "");
    EXPECT_EQ(panel->targetButtons[1].getButtonText(), "Y   -");
}

TEST_F(PadPanelOnADisplay, TheShapeMenuChoosesTheDriveShape)
{
    engine().driftSegment = 4;
    panel->shapeButton.onClick();
    ASSERT_TRUE(runUntil([] { return openModals() == 1; }));
    auto* menu = topModal();
    for (int i = 0; i < 6; ++i) // CIRCLE .. DRIFT
        menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    menu->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(runUntil([&] { return engine().driveShape() == vorl::pad::drift; }));
    EXPECT_EQ(engine().driftSegment, -1);
    ASSERT_TRUE(runUntil([&] { return panel->shapeButton.getButtonText() == "DRIFT"; }));
}

TEST_F(PadPanelOnADisplay, TheDialogSavesTheTypedNameAndCancelSavesNothing)
{
    panel->askTemplateName();
    auto* window = dialog();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getName(), "SAVE THE PAD");
    EXPECT_EQ(window->getTextEditorContents("name"), "MY PAD");
    EXPECT_TRUE(window->isAlwaysOnTop());
    window->getTextEditor("name")->setText("  night drive ");
    window->exitModalState(1);
    ASSERT_TRUE(runUntil([&] { return engine().userTemplates().size() == 1; }));
    EXPECT_EQ(engine().userTemplates()[0].name, "NIGHT DRIVE");
    EXPECT_EQ(engine().templateName(), "NIGHT DRIVE");
    EXPECT_EQ(said.joinIntoString("|"), "PAD  |  SAVED AS NIGHT DRIVE");
    ASSERT_TRUE(runUntil([] { return openModals() == 0; }));

    panel->askTemplateName();
    window = dialog();
    ASSERT_NE(window, nullptr);
    window->getTextEditor("name")->setText("OTHER");
    window->exitModalState(0);
    ASSERT_TRUE(runUntil([] { return openModals() == 0; }));
    EXPECT_EQ(engine().userTemplates().size(), 1u);
    EXPECT_EQ(said.size(), 1);
}

TEST_F(PadPanelOnADisplay, TheDialogSavesNothingOnceThePanelIsGone)
{
    panel->askTemplateName();
    juce::Component::SafePointer<juce::AlertWindow> window(dialog());
    ASSERT_NE(window, nullptr);
    panel.reset();
    if (window != nullptr)
        window->exitModalState(1);
    ASSERT_TRUE(runUntil([] { return openModals() == 0; }));
    EXPECT_TRUE(engine().userTemplates().empty());
    EXPECT_TRUE(said.isEmpty());
}

TEST_F(PadPanelOnADisplay, TheFocusedPanelClosesOnEscape)
{
    int closes = 0;
    panel->onClose = [&] { ++closes; };
    panel->grabKeyboardFocus();
    ASSERT_TRUE(runUntil([&] { return panel->hasKeyboardFocus(false); }));
    auto* peer = panel->getPeer();
    ASSERT_NE(peer, nullptr);
    peer->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_EQ(closes, 1);
}

} // namespace
