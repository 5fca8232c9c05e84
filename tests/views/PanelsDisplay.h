#pragma once

// What the panels' tests share: running the message loop until something
// holds, the count of open menus, and the X error handler that lets a test
// binary open windows on a virtual display.

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>
#include <functional>

namespace juce
{
// JUCE's own step of the message loop (juce_events). `runDispatchLoop` cannot
// serve a test twice: once `stopDispatchLoop` has been handled, every later
// run returns at once without dispatching anything.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace vorl::test
{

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

inline int openMenus()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

inline bool haveDisplay()
{
    return !juce::Desktop::getInstance().getDisplays().displays.isEmpty();
}

// A virtual display without a window manager lacks atoms JUCE sets on every
// window; Xlib's default handler would end a program that is no JUCE
// application. This one goes on. JUCE loads Xlib itself, at run time.
inline void keepGoingOnXErrors()
{
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    if (void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD))
        if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler")))
            set([](void*, void*) { return 0; });
}

} // namespace vorl::test
