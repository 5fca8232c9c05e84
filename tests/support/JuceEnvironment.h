#pragma once

// What the tests of the processor without its UI share: one message manager
// (JUCE's GUI side started, as the parameter tree and its timer need) and one
// temporary home (every processor reads and writes files in the user's Music
// folder), for the whole test binary. No message loop runs, so timer
// callbacks never fire by themselves; tests call them where they need them.
// The UI binaries use UiEnvironment.h instead.

#include "plugin/TempHome.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

namespace vorl::test
{

class JuceEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        home = std::make_unique<TempHome>();
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override
    {
        juce.reset();
        home.reset();
    }

private:
    std::unique_ptr<TempHome> home;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

} // namespace vorl::test
