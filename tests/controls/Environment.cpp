// The controls' tests share one temporary home (every processor reads and
// writes files in the user's Music folder) and one kit stage: JUCE's GUI
// side and the product's look-and-feel, as the editor installs them.

#include "plugin/TempHome.h"
#include "support/KitStage.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class ControlsEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        home = std::make_unique<vorl::test::TempHome>();
        stage = std::make_unique<vorl::test::KitStage>();
    }
    void TearDown() override
    {
        stage.reset();
        home.reset();
    }

private:
    std::unique_ptr<vorl::test::TempHome> home;
    std::unique_ptr<vorl::test::KitStage> stage;
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new ControlsEnvironment);
} // namespace
