// The step keys' act menu as it really opens: a popup click on a step key
// shows it, a choice made with the keyboard becomes the named undo step, and
// dismissing it changes nothing. Menus need a display: CTest runs these
// under a virtual one; without one they are skipped.

#include "Rig.h"

#include "ui/controls/StepKeys.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{

using Keys = vorl::karvelin::ui::StepKeys<VorlKarvelinProcessor>;
using vorl::test::mouseAt;

// Runs the message loop until `done` holds or five seconds pass.
bool runUntil(const std::function<bool()>& done)
{
    const auto start = juce::Time::getMillisecondCounter();
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() - start > 5000)
            return false;
        juce::Timer::callAfterDelay(10, [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
        juce::MessageManager::getInstance()->runDispatchLoop();
    }
    return true;
}

// A virtual display without a window manager lacks atoms (WM_PROTOCOLS
// among them) that JUCE sets on every window it creates. A JUCE application
// installs an X error handler that logs such errors and goes on; a test
// binary is no application, so Xlib's default handler would end the
// process. This one goes on too. JUCE loads Xlib itself, at run time.
void keepGoingOnXErrors()
{
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    if (void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD))
        if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler")))
            set([](void*, void*) { return 0; });
}

int openMenus()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

class StepKeysOnADisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
        keepGoingOnXErrors();
        keys = std::make_unique<Keys>(rig.processor);
        keys->setBounds(100, 100, 268 + 16 * 40, 60);
        keys->addToDesktop(0);
        keys->setVisible(true);
        keys->lane = 1;
        keys->page = 1;
        rig.freshHistory();
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        keys.reset();
    }

    // A popup click on the fourth key of page 17 - 32.
    void popupClick() { keys->mouseDown(mouseAt(*keys, {264 + 3 * 40 + 10, 30}, vorl::test::kRightClick)); }

    vorl::test::Rig rig;
    std::unique_ptr<Keys> keys;
};

TEST_F(StepKeysOnADisplay, AChoiceInTheOpenedMenuIsTheNamedStep)
{
    popupClick();
    ASSERT_EQ(openMenus(), 1);
    auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_FLOAT_EQ(rig.raw(212), 0.0f); // nothing before the choice

    // The header takes no selection: three steps down reach SLIDE.
    for (int i = 0; i < 3; ++i)
        menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    menu->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));

    ASSERT_TRUE(runUntil([&] { return rig.raw(212) == 2.0f; }));
    EXPECT_EQ(openMenus(), 0);
    EXPECT_EQ(rig.processor.undoManager.getUndoDescription(), "VETA 2  STEP 20  SLIDE");
}

TEST_F(StepKeysOnADisplay, ADismissedMenuChangesNothing)
{
    popupClick();
    ASSERT_EQ(openMenus(), 1);
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    ASSERT_TRUE(runUntil([] { return openMenus() == 0; }));
    EXPECT_FLOAT_EQ(rig.raw(212), 0.0f);
    EXPECT_EQ(rig.steps().size(), 0);
    EXPECT_TRUE(rig.begins.empty());
}

// The keys may go while their menu is open: a later choice finds them gone.
TEST_F(StepKeysOnADisplay, AChoiceAfterTheKeysAreGoneDoesNothing)
{
    popupClick();
    ASSERT_EQ(openMenus(), 1);
    juce::Component::SafePointer<juce::Component> menu(
        juce::ModalComponentManager::getInstance()->getModalComponent(0));
    keys.reset();
    // The menu may close with its target; a choice can no longer reach the keys.
    if (menu != nullptr)
    {
        menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
        menu->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    }
    ASSERT_TRUE(runUntil([] { return openMenus() == 0; }));
    EXPECT_FLOAT_EQ(rig.raw(212), 0.0f);
    EXPECT_EQ(rig.steps().size(), 0);
}

} // namespace
