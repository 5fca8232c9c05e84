// SIGTERM and SIGINT reach the application as a call on the message thread,
// one per signal, and the handlers that were there before come back when the
// watcher goes.

#include "plugin/standalone/QuitSignals.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <csignal>

namespace
{

using vorl::vein::QuitSignals;
using SignalAction = struct sigaction;

TEST(QuitSignals, EachSignalArrivesOnTheMessageThreadAndThePreviousHandlersReturn)
{
    juce::ScopedJuceInitialiser_GUI gui;
    auto* messages = juce::MessageManager::getInstance();

    SignalAction termBefore{}, intBefore{};
    ::sigaction(SIGTERM, nullptr, &termBefore);
    ::sigaction(SIGINT, nullptr, &intBefore);

    int calls = 0;
    bool onMessageThread = true, timedOut = false;
    {
        // The first call raises the second signal; the second ends the loop.
        QuitSignals signals(
            [&]
            {
                onMessageThread = onMessageThread && messages->isThisTheMessageThread();
                if (++calls == 1)
                    ::raise(SIGINT);
                else
                    messages->stopDispatchLoop();
            });
        ASSERT_TRUE(signals.isActive());

        juce::MessageManager::callAsync([] { ::raise(SIGTERM); });
        juce::Timer::callAfterDelay(5000,
                                    [&]
                                    {
                                        timedOut = true;
                                        messages->stopDispatchLoop();
                                    });
        messages->runDispatchLoop();
    }

    EXPECT_FALSE(timedOut);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(onMessageThread);

    SignalAction termAfter{}, intAfter{};
    ::sigaction(SIGTERM, nullptr, &termAfter);
    ::sigaction(SIGINT, nullptr, &intAfter);
    EXPECT_EQ(termAfter.sa_handler, termBefore.sa_handler);
    EXPECT_EQ(intAfter.sa_handler, intBefore.sa_handler);
}

} // namespace
