/*
 * Checks the maps between a parameter's plain value and its knob position in 0..1 against fixed
 * figures, against the power law behind the skew table and against each other. Some tests walk the
 * whole parameter table through getParamSpec, so a changed row is checked there without editing
 * them. The others pin chosen rows, the separate map used for modulation, NaN handling and the
 * absence of allocation.
 */
#include "engines/karvelin/KnobMaps.h"

#include "engines/karvelin/Params.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorl::karvelin
{
namespace
{

// The bounds are strict because a centre on min or max has the fraction 0 or 1, and no positive
// power turns either into 0.5.
bool hasInsideCentre(const ParamSpec& p)
{
    return p.kind == kKindReal && p.centre > p.min && p.centre < p.max;
}

// The figures are float results of logf / expf / powf; another maths library
// may differ in the last place or two.
void expectNear(float actual, float expected, const char* what)
{
    // The absolute term keeps a margin when the expected figure is 0; at 16000 the relative term
    // dominates and allows about 0.0064.
    EXPECT_NEAR(actual, expected, std::abs(expected) * 4.0e-7f + 1.0e-7f) << what;
}

TEST(KnobMaps, WrittenExamples)
{
    struct Case
    {
        const char* what;
        float actual;
        float expected;
    };
    // Cutoff quarter, worked through: the centre 700 lies (700 - 20) / (16000 - 20) = 0.042553 of
    // the way up and sits at 0.5. Since 0.25 is 0.5 squared, that position maps to 0.042553
    // squared = 0.0018108 of the range, and 20 + 15980 * 0.0018108 = 48.936.
    const Case cases[] = {
        {"cutoff centre", toKnob(314, 700.0f), 0.5f},
        {"bits centre", toKnob(330, 0.85f), 0.5f},
        {"tempo centre", toKnob(388, 110.0f), 0.5f},
        {"space decay centre", toKnob(372, 3.0f), 0.5f},
        {"high pass centre", toKnob(321, 150.0f), 0.5f},
        {"glide centre", toKnob(350, 250.0f), 0.5f},
        {"env attack centre", toKnob(332, 300.0f), 0.49999997f},
        {"output centre", toKnob(376, 0.0f), 0.49999997f},
        {"cutoff half", fromKnob(314, 0.5f), 699.99994f},
        {"tempo half", fromKnob(388, 0.5f), 110.00001f},
        {"cutoff quarter", fromKnob(314, 0.25f), 48.936165f},
        {"cutoff three quarters", fromKnob(314, 0.75f), 4330.545f},
        {"bits knob", toKnob(330, 0.5f), 0.052011516f},
        {"bits knob back", fromKnob(330, 0.25f), 0.7225f},
        {"wind cutoff centre", toKnob(436, 900.0f), 0.5f},
        // linear rows, unrounded
        {"lane amount", toKnob(6, 0.0f), 0.5f},
        {"scale", toKnob(2, 1.0f), 0.125f},
        {"lane length", toKnob(7, 16.0f), 0.48387095f},
        {"lane length back", fromKnob(7, 0.5f), 16.5f},
        {"voice mode back", fromKnob(347, 0.9f), 6.3f},
        // outside the range
        {"below cutoff", toKnob(314, 0.0f), 0.0f},
        {"above cutoff", toKnob(314, 99999.0f), 1.0f},
        {"knob below 0", fromKnob(314, -1.0f), 20.0f},
        {"knob above 1", fromKnob(314, 2.0f), 16000.0f},
        // clamped indices: row 0 and row 618 are toggles
        {"index -5", toKnob(-5, 0.5f), 0.5f},
        {"index 1000", fromKnob(1000, 0.25f), 0.25f},
    };
    for (const Case& c : cases)
        expectNear(c.actual, c.expected, c.what);
}

// Skews the table implies, as knob positions of a plain value v:
// ((v - min) / (max - min)) ^ skew.
TEST(KnobMaps, SkewsFollowFromTheCentres)
{
    struct Case
    {
        int index;
        float skew;
    };
    // A skew of 1/3 means a centre one eighth of the way up, as 0.125 ^ (1/3) = 0.5. Skews below 1
    // give low values more travel; those above 1, such as 4.265 for row 330, favour high values.
    const Case cases[] = {
        {314, 0.21955878f},
        {321, 0.25452307f},
        {330, 4.2650251f},
        {331, 0.44485423f},
        {332, 0.19758052f},
        {336, 0.19758052f},
        {341, 0.19758052f},
        {333, 0.21517764f},
        {335, 0.21517764f},
        {337, 0.21517764f},
        {339, 0.21517764f},
        {342, 0.21517764f},
        {344, 0.21517764f},
        {350, 0.33333334f},
        {363, 0.3868528f},
        {372, 0.29309925f},
        {376, 1.7095115f},
        {388, 0.66025203f},
        // the winds' rows: glide, cutoff, attacks, decays, releases, LFO rate of NORTE
        {423, 0.33333334f},
        {436, 0.22198007f},
        {442, 0.16498208f},
        {446, 0.16498208f},
        {443, 0.19758052f},
        {447, 0.19758052f},
        {445, 0.20667598f},
        {449, 0.20667598f},
        {452, 0.21469462f},
    };
    for (const Case& c : cases)
    {
        const ParamSpec& p = getParamSpec(c.index);
        // The ends are left out because 0 and 1 stay put under any positive skew and would tell
        // nothing about it.
        for (float fraction : {0.1f, 0.3f, 0.8f})
        {
            const float v = p.min + fraction * (p.max - p.min);
            // The fraction is recovered from v rather than reused, so the rounding in v affects
            // both sides alike.
            const float expected = std::pow((v - p.min) / (p.max - p.min), c.skew);
            EXPECT_NEAR(toKnob(c.index, v), expected, 2.0e-6f) << p.id << " at " << fraction;
        }
    }
}

TEST(KnobMaps, EveryInsideCentreSitsAtHalfTravelAndEveryOtherRowIsLinear)
{
    for (int i = 0; i < kNumParams; ++i)
    {
        const ParamSpec& p = getParamSpec(i);
        SCOPED_TRACE(p.id);
        if (hasInsideCentre(p))
        {
            EXPECT_NEAR(toKnob(i, p.centre), 0.5f, 1.0e-6f);
            // The centre can be 0, as on row 376, which leaves only the absolute term as
            // tolerance.
            EXPECT_NEAR(fromKnob(i, 0.5f), p.centre, std::abs(p.centre) * 1.0e-5f + 1.0e-6f);
        }

        // A centre in the middle of the range (a symmetric range about 0)
        // leaves the knob linear.
        const bool skewed = hasInsideCentre(p) && p.centre != 0.5f * (p.min + p.max);
        if (skewed)
        {
            // A quarter of the range stays at 0.25 only for a skew of 1; on the cutoff row it
            // lands near 0.74.
            EXPECT_NE(toKnob(i, p.min + 0.25f * (p.max - p.min)), 0.25f);
            continue;
        }
        for (float fraction : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f})
        {
            EXPECT_NEAR(toKnob(i, p.min + fraction * (p.max - p.min)), fraction, 1.0e-6f);
            // Plain values differ widely in scale, so this tolerance follows the width of the
            // range.
            EXPECT_NEAR(fromKnob(i, fraction), p.min + fraction * (p.max - p.min), (p.max - p.min) * 1.0e-6f);
        }
    }
}

TEST(KnobMaps, PositionsRoundTripAndTheEndsAreExact)
{
    for (int i = 0; i < kNumParams; ++i)
    {
        const ParamSpec& p = getParamSpec(i);
        SCOPED_TRACE(p.id);
        EXPECT_EQ(fromKnob(i, 0.0f), p.min);
        // In float, min + (max - min) need not give max back exactly, so this end alone gets a few
        // units of slack.
        EXPECT_FLOAT_EQ(fromKnob(i, 1.0f), p.max);
        EXPECT_EQ(toKnob(i, p.min), 0.0f);
        EXPECT_EQ(toKnob(i, p.max), 1.0f);

        for (int k = 1; k < 20; ++k)
        {
            const float position = (float)k / 20.0f;
            EXPECT_NEAR(toKnob(i, fromKnob(i, position)), position, 2.0e-6f);

            // Even steps in value reach other positions than the even steps above: 5% of the
            // cutoff range already sits at about 0.52.
            const float value = p.min + position * (p.max - p.min);
            EXPECT_NEAR(fromKnob(i, toKnob(i, value)), value, (p.max - p.min) * 2.0e-6f);
        }
    }
}

// On row 330 the value 0.5 stays 0.5 here, whereas toKnob puts it at about 0.052.
TEST(KnobMaps, ModulationSpaceIsLinearForBitsAndTheKnobMapElsewhere)
{
    expectNear(toModKnob(330, 0.5f), 0.5f, "bits to mod");
    expectNear(fromModKnob(330, 0.25f), 0.25f, "bits from mod");
    EXPECT_EQ(toModKnob(330, 2.0f), 1.0f);
    EXPECT_EQ(toModKnob(330, -1.0f), 0.0f);
    EXPECT_EQ(fromModKnob(330, -1.0f), 0.0f);
    EXPECT_EQ(fromModKnob(330, 3.0f), 1.0f);

    for (int i = -3; i < kNumParams + 3; ++i)
    {
        if (i == kBitsParam)
            continue;
        for (float x : {-0.5f, 0.0f, 0.3f, 0.85f, 1.0f, 1400.0f})
        {
            // Exact equality holds for clamped indices and out-of-range inputs too, so both maps
            // must round and clamp identically.
            EXPECT_EQ(toModKnob(i, x), toKnob(i, x)) << i;
            EXPECT_EQ(fromModKnob(i, x), fromKnob(i, x)) << i;
        }
    }

    // An out-of-range index reads a clamped row but is never taken for BITS.
    EXPECT_EQ(toModKnob(-3, 0.5f), toKnob(0, 0.5f));
}

// Comparisons with NaN are false, so a clamp's operand order decides whether NaN survives or
// becomes a bound. Skewed, linear and modulation maps are each tried.
TEST(KnobMaps, NaNPassesThroughInsteadOfLookingLikeAValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(std::isnan(toKnob(314, nan)));
    EXPECT_TRUE(std::isnan(fromKnob(314, nan)));
    EXPECT_TRUE(std::isnan(toKnob(2, nan)));
    EXPECT_TRUE(std::isnan(toModKnob(330, nan)));
}

TEST(KnobMaps, MapsAllocateNothingOnceBuilt)
{
    (void)toKnob(0, 0.0f);
    (void)toModKnob(330, 0.0f);

    // Counting starts after the two calls above, so anything they build on first use stays out of
    // it.
    vorl::test::AllocationScope scope;
    // Summing the results keeps the calls in use and lets one final check catch any NaN or
    // infinity.
    float sum = 0.0f;
    for (int i = 0; i < kNumParams; ++i)
        sum += fromKnob(i, toKnob(i, 0.3f)) + fromModKnob(i, toModKnob(i, 0.3f));
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_TRUE(std::isfinite(sum));
}

} // namespace
} // namespace vorl::karvelin
