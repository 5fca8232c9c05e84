// THE KARVELIN's view's step-act menu as it really opens: a press on a lane's
// act row shows it, a choice in its EVERY STEP submenu is one bare-labelled
// undo step, and a dismissed menu or a menu whose view has gone changes
// nothing. Menus need a display: CTest runs these under a virtual one;
// without one they are skipped.

#include "controls/Rig.h"

#include "ui/views/KarvelinView.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

// JUCE's own step of its message loop (juce_linux_Messaging.cpp).
namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace
{

using vorl::test::mouseAt;
using View = vorl::karvelin::ui::KarvelinView;

// Dispatches messages until `done` holds or five seconds pass. Not through
// runDispatchLoop and stopDispatchLoop: once stopped, JUCE's loop never runs
// again in the process, so only the first case to wait would see anything.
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
// window; a test binary is no JUCE application, so Xlib's default error
// handler would end the process. This one goes on.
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

void press(juce::Component* c, int key, int times = 1)
{
    for (int i = 0; i < times; ++i)
        c->keyPressed(juce::KeyPress(key));
}

class KarvelinViewMenuOnADisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
        keepGoingOnXErrors();
        view = std::make_unique<View>(rig.processor);
        view->setBounds(40, 40, 1152, 400);
        view->addToDesktop(0);
        view->setVisible(true);
        rig.freshHistory();
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        runUntil([] { return openMenus() == 0; }); // the next case starts with no menu closing
        view.reset();
    }

    // A press on the act row of lane 2, step 5 (the row spans 263..272.5).
    void openOnLane2()
    {
        const juce::Point<float> at{32 + 34.625f * 4.5f, 266};
        view->mouseDown(mouseAt(*view, at));
        view->mouseUp(mouseAt(*view, at));
    }

    vorl::test::Rig rig;
    std::unique_ptr<View> view;
};

TEST_F(KarvelinViewMenuOnADisplay, AChoiceOfOneActNamesThatStep)
{
    openOnLane2();
    ASSERT_EQ(openMenus(), 1);
    auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent(0);
    press(menu, juce::KeyPress::downKey, 4); // x2
    press(menu, juce::KeyPress::returnKey);
    ASSERT_TRUE(runUntil([&] { return rig.raw(161 + 32 + 4) == 3.0f; }));
    EXPECT_EQ(rig.steps(), juce::StringArray("VETA 2  STEP 5  x2"));
    EXPECT_EQ(rig.begins, rig.ends);
}

TEST_F(KarvelinViewMenuOnADisplay, EveryStepTieFromTheSubmenuIsOneNamedStep)
{
    openOnLane2();
    ASSERT_EQ(openMenus(), 1);
    auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent(0);
    ASSERT_NE(menu, nullptr);

    // Past the header and the eight acts to the submenu, into it, down to TIE.
    const int before = juce::Desktop::getInstance().getNumComponents();
    press(menu, juce::KeyPress::downKey, 9);
    press(menu, juce::KeyPress::rightKey);
    ASSERT_EQ(juce::Desktop::getInstance().getNumComponents(), before + 1);
    auto* sub = juce::Desktop::getInstance().getComponent(before);
    press(sub, juce::KeyPress::downKey, 7);
    press(sub, juce::KeyPress::returnKey);

    ASSERT_TRUE(runUntil([&] { return rig.raw(161 + 32 + 31) == 7.0f; }));
    for (int s = 0; s < 32; ++s)
        EXPECT_FLOAT_EQ(rig.raw(161 + 32 + s), 7.0f) << s;
    EXPECT_EQ(rig.steps(), juce::StringArray("VETA 2  EVERY STEP TIE"));
    EXPECT_EQ(rig.begins, rig.ends);
    EXPECT_EQ(rig.begins.size(), 32u);
    EXPECT_FALSE(view->dragging);
}

TEST_F(KarvelinViewMenuOnADisplay, ADismissedMenuOrAGoneViewChangesNothing)
{
    openOnLane2();
    ASSERT_EQ(openMenus(), 1);
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    ASSERT_TRUE(runUntil([] { return openMenus() == 0; }));

    openOnLane2();
    ASSERT_EQ(openMenus(), 1);
    juce::Component::SafePointer<juce::Component> menu(
        juce::ModalComponentManager::getInstance()->getModalComponent(0));
    view.reset();
    if (menu != nullptr)
    {
        press(menu, juce::KeyPress::downKey);
        press(menu, juce::KeyPress::returnKey);
    }
    ASSERT_TRUE(runUntil([] { return openMenus() == 0; }));
    for (int s = 0; s < 32; ++s)
        EXPECT_FLOAT_EQ(rig.raw(161 + 32 + s), 0.0f);
    EXPECT_EQ(rig.steps().size(), 0);
    EXPECT_TRUE(rig.begins.empty());
}

} // namespace
