// One temporary home (the processor and the editor read and write files
// there) and JUCE's GUI side for the whole editor test binary. The editor
// installs its own look-and-feel, so no kit stage is set up here.

#include "plugin/TempHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{

class EditorEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        home = std::make_unique<vorl::test::TempHome>();
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override
    {
        gui.reset();
        home.reset();
    }

private:
    std::unique_ptr<vorl::test::TempHome> home;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new EditorEnvironment);

} // namespace
