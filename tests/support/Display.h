#pragma once

// What the tests that open menus, dialogs and windows on a display share:
// whether there is a display, the X error handler that lets a test binary
// open windows on a virtual one, running the message loop until something
// holds, and the count and top of the open modal components (menus and
// dialogs).
//
// A fixture's SetUp starts with
//   if (!vorl::test::readyForWindows()) GTEST_SKIP() << vorl::test::kNeedsADisplay;

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>
#include <functional>

namespace juce
{
// JUCE's own step of its Linux message loop (juce_linux_Messaging.cpp): one
// pending message, or none. `runDispatchLoop` cannot serve a test twice: once
// `stopDispatchLoop` has been handled, every later run returns at once
// without dispatching anything (its flag is never reset).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace vorl::test
{

inline constexpr const char* kNeedsADisplay = "needs a display (run under xvfb-run)";

// Dispatches messages until `done` holds or five seconds pass.
inline bool runUntil(const std::function<bool()>& done)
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

// Open menus and dialogs alike are modal components.
inline int openModals()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

inline int openMenus()
{
    return openModals();
}

// The menu or dialog opened last, or nullptr.
inline juce::Component* topModal()
{
    return juce::ModalComponentManager::getInstance()->getModalComponent(0);
}

inline bool haveDisplay()
{
    return !juce::Desktop::getInstance().getDisplays().displays.isEmpty();
}

// A virtual display without a window manager lacks atoms (WM_PROTOCOLS
// among them) that JUCE sets on every window it creates. A JUCE application
// installs an X error handler that logs such errors and goes on; a test
// binary is no application, so Xlib's default handler would end the
// process. This one goes on too. JUCE loads Xlib itself, at run time.
inline void keepGoingOnXErrors()
{
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    if (void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD))
        if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler")))
            set([](void*, void*) { return 0; });
}

// A display fixture's first step: false without a display (the case then
// skips); with one, windows may open.
inline bool readyForWindows()
{
    if (!haveDisplay())
        return false;
    keepGoingOnXErrors();
    return true;
}

// `times` presses of `key` at `c` (an open menu takes its keys this way).
inline void pressKey(juce::Component* c, int key, int times = 1)
{
    for (int i = 0; i < times; ++i)
        c->keyPressed(juce::KeyPress(key));
}

// Puts `c` on the desktop as a visible window of its own.
inline void showOnDesktop(juce::Component& c)
{
    c.addToDesktop(0);
    c.setVisible(true);
}

// Dismisses every open menu and lets them close, so that the next case
// starts with no menu closing.
inline void closeMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    runUntil([] { return openModals() == 0; });
}

} // namespace vorl::test
