#pragma once

// What the tests of components that act on the processor share: one
// temporary home (every processor reads and writes files in the user's Music
// folder) and one kit stage (JUCE's GUI side and the product's look-and-feel,
// as the editor installs them), for the whole test binary.

#include "plugin/TempHome.h"
#include "support/Display.h"
#include "support/KitStage.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vorl::test
{

class UiEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        home = std::make_unique<TempHome>();
        stage = std::make_unique<KitStage>();
    }
    void TearDown() override
    {
        closeWhatIsStillOpen();
        stage.reset();
        home.reset();
    }

private:
    // A menu or dialog a test left open is deleted by JUCE's shutdown after
    // the desktop it needs is gone: dismiss it and let its deletion run now.
    static void closeWhatIsStillOpen()
    {
        if (auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating())
        {
            modal->cancelAllModalComponents();
            for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
            {
            }
        }
    }

    std::unique_ptr<TempHome> home;
    std::unique_ptr<KitStage> stage;
};

} // namespace vorl::test
