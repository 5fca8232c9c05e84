/*
 * Checks how a module state is zeroed and how little a legato restart touches. dirty() fills a
 * state with nonzero values, clear() or clearEdges() then runs on it, and expectZero() or direct
 * reads of single fields judge the result. Starting dirty matters: on a fresh state, a clear that
 * did nothing would still pass.
 */
#include "engines/freskavi/ModuleState.h"

#include <gtest/gtest.h>

namespace
{

using vorl::freskavi::ModState;

ModState dirty()
{
    ModState s;
    for (float& v : s.out)
        v = 1.5f;
    for (float& v : s.slot)
        v = -2.0f;
    for (float& v : s.coef)
        v = 0.25f;
    for (float& v : s.aux)
        v = 1.01f;
    for (double& p : s.phase)
        p = 0.75;
    s.stage = 3;
    s.countdown = 2;
    s.edge = true;
    s.edge2 = true;
    return s;
}

// The renderers count on a zeroed state: ENV idle at level 0, FILTER
// refreshing on its first sample, an OSC at phase 0 with an empty cache.
void expectZero(const ModState& s)
{
    for (const float v : s.out)
        EXPECT_EQ(v, 0.0f);
    for (const float v : s.slot)
        EXPECT_EQ(v, 0.0f);
    for (const float v : s.coef)
        EXPECT_EQ(v, 0.0f);
    for (const float v : s.aux)
        EXPECT_EQ(v, 0.0f);
    for (const double p : s.phase)
        EXPECT_EQ(p, 0.0);
    EXPECT_EQ(s.stage, 0);
    EXPECT_EQ(s.countdown, 0);
    EXPECT_FALSE(s.edge);
    EXPECT_FALSE(s.edge2);
}

TEST(ModState, StartsAndClearsToAllZero)
{
    ModState voice[32];
    for (ModState& m : voice)
        expectZero(m);

    ModState s = dirty();
    s.clear();
    expectZero(s);
}

TEST(ModState, LegatoRestartForgetsOnlyTheEdges)
{
    ModState s = dirty();
    // Only edge and edge2 may change here, so the values read below are the ones dirty() wrote,
    // with one element standing for each array.
    s.clearEdges();
    EXPECT_FALSE(s.edge);
    EXPECT_FALSE(s.edge2);
    EXPECT_EQ(s.stage, 3);
    EXPECT_EQ(s.countdown, 2);
    EXPECT_EQ(s.out[0], 1.5f);
    EXPECT_EQ(s.slot[11], -2.0f);
    EXPECT_EQ(s.coef[3], 0.25f);
    EXPECT_EQ(s.aux[7], 1.01f);
    EXPECT_EQ(s.phase[2], 0.75);
}

} // namespace
