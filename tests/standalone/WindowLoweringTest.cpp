// The pad engine's window hook as the entry point makes it: the desktop's
// visible always-on-top windows step down and come back, the others are left
// alone, and a window closed meanwhile is skipped. Needs a display (runs
// under xvfb-run from CTest).

#include "plugin/entry/WindowLowering.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{

std::unique_ptr<juce::Component> openWindow(bool onTop)
{
    auto window = std::make_unique<juce::Component>();
    window->setBounds(10, 10, 120, 80);
    window->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    window->setVisible(true);
    window->setAlwaysOnTop(onTop);
    return window;
}

TEST(WindowLoweringOnADisplay, LowersTheAlwaysOnTopWindowsAndRaisesThemAgain)
{
    juce::ScopedJuceInitialiser_GUI gui;
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    auto hook = vorl::makeWindowLowering();
    auto onTop = openWindow(true);
    auto closed = openWindow(true);
    auto plain = openWindow(false);

    hook(true);
    EXPECT_FALSE(onTop->isAlwaysOnTop());
    EXPECT_FALSE(closed->isAlwaysOnTop());
    EXPECT_FALSE(plain->isAlwaysOnTop());

    closed.reset();
    hook(false);
    EXPECT_TRUE(onTop->isAlwaysOnTop());
    EXPECT_FALSE(plain->isAlwaysOnTop()); // never was on top

    // Raised once: a second raise finds nothing left to put back.
    onTop->setAlwaysOnTop(false);
    hook(false);
    EXPECT_FALSE(onTop->isAlwaysOnTop());
}

} // namespace
