// One message manager for the whole test binary: the sound tests play the
// factory sounds through the processor, whose parameter tree and timer need
// one. No message loop runs, so timer callbacks never fire by themselves.
//
// Every processor reads and writes files in the user's Music folder, so the
// whole binary runs with a temporary home.

#include "plugin/TempHome.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
class JuceEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        home = std::make_unique<vorl::test::TempHome>();
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override
    {
        juce.reset();
        home.reset();
    }

private:
    std::unique_ptr<vorl::test::TempHome> home;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new JuceEnvironment);
} // namespace
