/*
 * A global gtest environment reads currentSkin() before it constructs the KitStage and frees the
 * stage at the end; stage() dereferences the pointer unchecked, so call it only between those
 * points.
 */
#include "Stage.h"

#include <gtest/gtest.h>

#include <memory>

namespace vorl::test
{

namespace
{

std::unique_ptr<KitStage> theStage;
int startSkin = -1;

struct StageEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        startSkin = vorl::karvelin::currentSkin();
        theStage = std::make_unique<KitStage>();
    }
    void TearDown() override { theStage.reset(); }
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new StageEnvironment);

} // namespace

KitStage& stage()
{
    return *theStage;
}

int initialSkin()
{
    return startSkin;
}

} // namespace vorl::test
