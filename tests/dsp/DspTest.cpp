/*
 * Pins three DSP helpers at known points: the clipper's bound and symmetry, the step residual
 * around a phase wrap, and the beats behind each rate index.
 */
#include "engines/dsp/Dsp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST(SoftClip, StaysWithinUnityAndIsOdd)
{
    for (float x = -50.0f; x <= 50.0f; x += 0.125f)
    {
        const float y = vorl::softClip(x);
        EXPECT_LE(std::abs(y), 1.0f) << x;
        EXPECT_FLOAT_EQ(y, -vorl::softClip(-x)) << x;
    }
    EXPECT_FLOAT_EQ(vorl::softClip(3.0f), 1.0f);
    EXPECT_NEAR(vorl::softSaturate(0.01f), 0.01f, 1e-6f); // unity slope at rest
}

TEST(Blep, ResidualAtEdgesAndMiddle)
{
    const double dt = 0.1;
    EXPECT_DOUBLE_EQ(vorl::blep(0.0, dt), -1.0);
    // Half a step after the edge gives 2 * 0.5 - 0.25 - 1 = -0.25; 0.95 mirrors it before the
    // wrap.
    EXPECT_NEAR(vorl::blep(0.05, dt), -0.25, 1e-12);
    EXPECT_DOUBLE_EQ(vorl::blep(0.5, dt), 0.0);
    EXPECT_NEAR(vorl::blep(0.95, dt), 0.25, 1e-12);
    EXPECT_NEAR(vorl::blep(1.0 - 1e-12, dt), 1.0, 1e-9);
}

TEST(RateBeats, DivisionsAndBar)
{
    const double expected[] = {1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6, 1.0 / 4, 3.0 / 8,
                               1.0 / 3,  1.0 / 2,  3.0 / 4, 2.0 / 3, 1.0,     2.0};
    for (int i = 0; i < 12; ++i)
        EXPECT_DOUBLE_EQ(vorl::getRateBeats(i, 4.0), expected[i]) << i;
    // Index 12 returns the second argument itself, and indexes outside 0 to 12 clamp to the
    // nearest end.
    EXPECT_DOUBLE_EQ(vorl::getRateBeats(12, 7.0), 7.0);
    EXPECT_DOUBLE_EQ(vorl::getRateBeats(-3, 4.0), 1.0 / 16);
    EXPECT_DOUBLE_EQ(vorl::getRateBeats(99, 3.0), 3.0);
}

} // namespace
