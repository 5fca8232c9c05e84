// The pad panel's menus, its template name dialog and its keyboard focus as
// they really open on a display: a target chosen in the menu a target button
// opens, the drive shape chosen in its menu, a name saved through the dialog
// (and nothing saved by CANCEL or once the panel is gone), and ESC reaching
// the focused panel. CTest runs these under a virtual display; without one
// they are skipped.

#include "PadPanelScene.h"
#include "controls/Rig.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

// JUCE's own step of the message loop (juce_events, Linux): one pending
// message, or none.
namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{

// Delivers messages until `done` holds or five seconds pass. Not through
// runDispatchLoop and stopDispatchLoop: the first quit message delivered
// ends every later dispatch loop of the process (its flag is never reset),
// so later tests' menus and dialogs would never report back.
bool runUntil(const std::function<bool()>& done)
{
    const auto start = juce::Time::getMillisecondCounter();
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() - start > 5000)
            return false;
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    }
    return true;
}

// A virtual display without a window manager lacks atoms JUCE sets on every
// window; a test binary is no JUCE application, so without a handler of its
// own Xlib would end the process on the first such error.
void keepGoingOnXErrors()
{
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    if (void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD))
        if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler")))
            set([](void*, void*) { return 0; });
}

int openModals()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

juce::Component* topModal()
{
    return juce::ModalComponentManager::getInstance()->getModalComponent(0);
}

class PadPanelOnADisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
        keepGoingOnXErrors();
        // Without a window manager the application never counts as active,
        // and the engine's tick would close every menu as it does for an
        // application in the background.
        engine().clock.appActive = [] { return true; };
        engine().userFile.deleteFile();
        panel = vorl::test::makePadPanel(rig.processor, {}, [this](juce::String text) { said.add(text); });
        panel->setTopLeftPosition(100, 100);
        panel->addToDesktop(0);
        panel->setVisible(true);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        runUntil([] { return openModals() == 0; });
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
