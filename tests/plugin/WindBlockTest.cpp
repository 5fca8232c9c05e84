/*
 * Checks how windBlockOf turns the processor's full value array into the block of values that the
 * winds read. The leading kNumWindBlockParams entries must be an unbroken copy starting at
 * kFirstWindParam. The shared entries are then compared one by one with a table, which names
 * either a source row or a fixed neutral value.
 */
#include "plugin/WindBlock.h"

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"

#include <gtest/gtest.h>

namespace
{
namespace fk = vorl::freskavi;
namespace param = vorl::karvelin::param;

// Each row holds its own index, so an entry shows which row it came from.
TEST(WindBlock, TakesTheWindsRowsAndTheSharedEntriesFromTheirRowsWithTheChainsOwnForcedNeutral)
{
    vorl::karvelin::Engine::ValueArray values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(i);
    const auto wind = vorl::karvelin::windBlockOf(values);

    for (int k = 0; k < vorl::karvelin::kNumWindBlockParams; ++k)
        EXPECT_EQ(wind[static_cast<std::size_t>(k)], vorl::karvelin::kFirstWindParam + k) << k;

    struct Case
    {
        int entry;
        float expected;
    };
    // A param:: entry means "copied from that row", and a literal means the value is forced
    // whatever the row holds. A switch copied by mistake would show its row number instead of 0.
    // Row numbers this small are exact as floats, so plain equality works.
    const Case cases[] = {
        {fk::paramHold, param::hold},
        {fk::paramTempo, param::tempo},
        {fk::paramEchoOn, 0.0f}, // THE KARVELIN's ECHO serves the winds too
        {fk::paramEchoType, param::echoType},
        {fk::paramEchoLevel, param::echoLevel},
        {fk::paramSpaceOn, 0.0f},
        {fk::paramSpaceType, param::spaceType},
        {fk::paramSpaceLevel, param::spaceLevel},
        {fk::paramWidth, 1.0f},
        {fk::paramOutput, 0.0f},
        {fk::paramMixLock, param::mixLock},
        {fk::paramMarolaOn, 0.0f}, // the processor crosses both engines itself
        {fk::paramMarolaPos, param::marolaPos},
        {fk::paramMarolaPadY, param::marolaPadY},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wind[static_cast<std::size_t>(c.entry)], c.expected) << c.entry;
}
} // namespace
