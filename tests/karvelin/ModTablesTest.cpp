/*
 * Checks the modulation tables and the small functions that go with them: destination and LFO
 * target rows, the movable parameter list, voice counts, the hash, LFO waves and rates, pitch
 * quantising and the act tips. The table tests tie row numbers to getParamSpec, so a row that
 * moves in one place fails here until the other follows. The function tests compare results with
 * written numbers, then feed clamped, negative or non-finite input. Some calls run inside an
 * AllocationScope, where the count of heap allocations has to stay at zero.
 */
#include "engines/karvelin/ModTables.h"

#include "engines/karvelin/Params.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace vorl::karvelin
{
namespace
{

TEST(Destinations, RowsAreTheChoicesOfEveryDestinationParameter)
{
    ASSERT_EQ(kDests.size(), 62u);
    for (int row : {5, 12, 19, 26, 345, 353})
    {
        const ParamSpec& p = getParamSpec(row);
        // The loop indexes choices and kDests with the same d, so the sizes have to agree first;
        // ASSERT ends the test here, where EXPECT would go on and read out of step.
        ASSERT_EQ(p.choices.size(), kNumDests) << p.id;
        for (int d = 0; d < kNumDests; ++d)
            EXPECT_EQ(p.choices[d], kDests[(size_t)d].name) << p.id;
    }
}

TEST(Destinations, KindsAndParametersAgreeWithTheRowNames)
{
    // A parameter row names the parameter it moves; these few use a shorter
    // or broader caption than the parameter's own display name.
    const std::map<juce::String, juce::String> caption = {
        {"FEEDBACK", "FB AMOUNT"},
        {"HEAT", "HEAT AMOUNT"},
        {"TAPS LEVEL", "TAP 1"},
        {"NORTE RES", "NORTE RESONANCE"},
        {"SUR RES", "SUR RESONANCE"},
        {"ORIENTE RES", "ORIENTE RESONANCE"},
        {"PONIENTE RES", "PONIENTE RESONANCE"},
        {"NORTE SHAPE", "NORTE OSC SHAPE"},
        {"SUR SHAPE", "SUR OSC SHAPE"},
        {"ORIENTE SHAPE", "ORIENTE OSC SHAPE"},
        {"PONIENTE SHAPE", "PONIENTE OSC SHAPE"},
    };
    // Rows that do not stand for one plain parameter. A row missing from this map is taken for
    // destParam and has its name looked up, so a new row of another kind needs an entry here.
    const std::map<int, std::int32_t> special = {
        {0, destOff},         {1, destPitch},       {2, destOsc1Pitch},   {3, destOsc2Pitch},
        {4, destWave3Pitch},  {5, destWave4Pitch},  {29, destAmp},        {30, destPan},
        {37, destLaneAmount}, {38, destLaneAmount}, {39, destLaneAmount}, {40, destLaneAmount},
    };

    for (int d = 0; d < kNumDests; ++d)
    {
        const Dest& dest = kDests[(size_t)d];
        SCOPED_TRACE(dest.name);
        const auto it = special.find(d);
        if (it == special.end())
        {
            ASSERT_EQ(dest.kind, destParam);
            const auto named = caption.find(dest.name);
            EXPECT_EQ(getParamSpec(dest.param).name,
                      named != caption.end() ? named->second : juce::String(dest.name));
        }
        else
        {
            EXPECT_EQ(dest.kind, it->second);
            // A lane amount row carries its lane in param, counted from row 37, so row 39 holds 2.
            // The other special rows hold -1.
            EXPECT_EQ(dest.param, dest.kind == destLaneAmount ? d - 37 : -1);
        }
    }
}

TEST(LfoTargets, RowsNameTheirParametersAndAreTheTargetChoices)
{
    ASSERT_EQ(kLfoTargets.size(), 31u);
    const juce::StringArray names = getLfoTargetNames();
    ASSERT_EQ(names.size(), kNumLfoTargets);

    for (int t = 0; t < kNumLfoTargets; ++t)
    {
        const LfoTarget& target = kLfoTargets[(size_t)t];
        EXPECT_EQ(names[t], target.name);
        // Parameters 325 and 328 go by a shorter caption here, the same two captions that the
        // destination rows use. The other targets must carry the parameter's display name itself.
        const juce::String expected = target.param == 325 ? "FEEDBACK" : target.param == 328 ? "HEAT" : "";
        const juce::String paramName = getParamSpec(target.param).name;
        EXPECT_EQ(expected.isEmpty() ? paramName : expected, target.name) << paramName;
    }
    // The target choice recurs every five rows: 392, 397, 402 and 407.
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(getParamSpec(392 + 5 * n).choices, names);
}

TEST(Movable, ListsEveryModulatedParameterOnceInOrder)
{
    const std::vector<int> expected = {6,   13,  20,  27,  291, 292, 293, 295, 296, 297, 298, 300, 301, 306,
                                       307, 311, 312, 313, 314, 315, 317, 318, 320, 321, 325, 326, 328, 329,
                                       330, 349, 359, 360, 361, 362, 368, 373, 414, 415, 429, 436, 437, 462,
                                       463, 477, 484, 485, 510, 511, 525, 532, 533, 558, 559, 573, 580, 581};
    // Comparing whole vectors checks order and duplicates as well as membership. The call also
    // comes ahead of the scope below, so a list built on first use is not counted there.
    EXPECT_EQ(movable(), expected);

    // The engine reads it on the audio thread once prepare has built it.
    vorl::test::AllocationScope scope;
    EXPECT_EQ(movable().size(), 56u);
    EXPECT_EQ(scope.count(), 0u);
}

TEST(VoicesFor, EveryModeAndClampedModes)
{
    const int expected[] = {1, 1, 2, 4, 8, 16, 32, 1};
    for (int mode = 0; mode < 8; ++mode)
        EXPECT_EQ(voicesFor(mode), expected[mode]) << mode;
    // Modes outside 0 to 7 fall to the ends of the table, and both end modes have one voice.
    EXPECT_EQ(voicesFor(-1), 1);
    EXPECT_EQ(voicesFor(99), 1);
}

TEST(HashUnit, MatchesHandComputedValues)
{
    struct Case
    {
        std::uint64_t n;
        std::uint64_t s;
        // The expected result as a 24-bit integer. Divided by 2^24 it fits a float without
        // rounding, so the check can ask for equality instead of a tolerance.
        std::uint32_t top24;
    };
    const Case cases[] = {
        {0, 0, 0},
        {1, 0, 7179176},
        {0, 1, 10259589},
        {1, 1, 728125},
        {5, 102, 12017565},
        {7, 7919, 2401759},
        {~0ull, 0, 15852883}, // step -1 as its bit pattern
        {123456789, 0xFFFFFFFFull, 809315},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hashUnit(c.n, c.s), (float)c.top24 / 16777216.0f) << c.n << " " << c.s;

    // The range is half open. The LFO tests below map u to 2u - 1, so 0 becomes -1 and the top
    // stays just under 1.
    for (std::uint64_t n = 0; n < 2000; ++n)
    {
        const float u = hashUnit(n * 977, n);
        EXPECT_GE(u, 0.0f);
        EXPECT_LT(u, 1.0f);
    }
}

TEST(LfoValue, WavesAtWrittenPhases)
{
    struct Case
    {
        int wave;
        double phase;
        float expected;
    };
    // These waves depend on the phase minus its floor: 2.25 is a quarter into its cycle, where SAW
    // has fallen from 1 to 1 - 2 * 0.25 = 0.5 and RAMP has risen from -1 to -0.5.
    const Case cases[] = {
        {lfoTriangle, 2.25, 1.0f},  {lfoSquare, 2.25, 1.0f},
        {lfoSaw, 2.25, 0.5f},       {lfoRamp, 2.25, -0.5f},
        {lfoSine, 3.0, 0.0f},       {lfoSine, 0.25, 1.0f},
        {lfoSine, 0.75, -1.0f},     {lfoTriangle, 0.5, 0.0f},
        {lfoTriangle, 0.75, -1.0f}, {lfoTriangle, 0.875, -0.5f},
        {lfoSquare, 0.5, -1.0f},    {lfoSaw, 0.0, 1.0f},
        {lfoRamp, 0.0, -1.0f},      {lfoRamp, -0.75, -0.5f}, // phase -0.75 is a quarter into cycle -1
        {-3, 0.25, 1.0f},                                    // waves below 0 play SINE
    };
    for (const Case& c : cases)
        EXPECT_NEAR(lfoValue(c.wave, c.phase, 7919), c.expected, 1.0e-6f) << c.wave << " @ " << c.phase;
}

TEST(LfoValue, RandomHoldsPerCycleAndDriftGlidesToTheNextCycle)
{
    const std::int32_t seed = 7919 * 3;
    // Cycle -2 covers the negative side. Its cast to unsigned wraps, and the 1 is added before the
    // cast, so its next cycle is hashed as the bit pattern of -1.
    for (std::int64_t cycle : {std::int64_t(-2), std::int64_t(0), std::int64_t(5), std::int64_t(1000000)})
    {
        const float here = 2.0f * hashUnit((std::uint64_t)cycle, (std::uint64_t)seed) - 1.0f;
        const float next = 2.0f * hashUnit((std::uint64_t)(cycle + 1), (std::uint64_t)seed) - 1.0f;
        const double c = (double)cycle;

        EXPECT_EQ(lfoValue(lfoRandom, c, seed), here);
        EXPECT_EQ(lfoValue(lfoRandom, c + 0.999, seed), here);
        EXPECT_EQ(lfoValue(lfoDrift, c, seed), here);
        EXPECT_NEAR(lfoValue(lfoDrift, c + 0.5, seed), 0.5f * (here + next), 1.0e-6f);
        // A straight glide would still be 0.0001 of the gap away from next, which is more than
        // this tolerance once the gap exceeds 0.1. The glide therefore has to flatten towards the
        // end of the cycle.
        EXPECT_NEAR(lfoValue(lfoDrift, c + 0.9999, seed), next, 1.0e-5f);
        EXPECT_EQ(lfoValue(99, c, seed), here); // waves above 6 play DRIFT
    }

    // A negative seed is used as its 32-bit pattern, not sign-extended.
    EXPECT_EQ(lfoValue(lfoRandom, 0.5, -1), 2.0f * hashUnit(0, 0xFFFFFFFFull) - 1.0f);
    // The same phase and seed always give the same value; another seed another one.
    EXPECT_EQ(lfoValue(lfoRandom, 12.3, 7919), lfoValue(lfoRandom, 12.7, 7919));
    EXPECT_NE(lfoValue(lfoRandom, 12.3, 7919), lfoValue(lfoRandom, 12.3, 7919 * 2));
}

TEST(LfoValue, StaysInsideUnitRangeForAnyPhase)
{
    // Phases at the edge of what a double can split into cycle and fraction. The first is the
    // largest double below 1, which rounds up to 1 if narrowed to float; -1.0e300 has no cycle
    // number that fits 64 bits; infinity and NaN have no cycle at all. The result must still be
    // finite and within -1 to 1.
    const double odd[] = {std::nextafter(1.0, 0.0),
                          -std::nextafter(1.0, 0.0),
                          1.0e15 + 0.5,
                          -1.0e300,
                          std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
    for (int wave = 0; wave < kNumLfoWaves; ++wave)
    {
        for (double phase : odd)
        {
            const float v = lfoValue(wave, phase, 1);
            EXPECT_TRUE(std::isfinite(v)) << wave << " @ " << phase;
            EXPECT_LE(std::abs(v), 1.0f) << wave << " @ " << phase;
        }
        // Sweeps phases from -3 to about 10.69 in steps that do not line up with the cycle, so
        // each wave is met at many different fractions on both sides of zero.
        for (int k = 0; k < 1000; ++k)
            EXPECT_LE(std::abs(lfoValue(wave, k * 0.0137 - 3.0, 42)), 1.0f);
    }

    vorl::test::AllocationScope scope;
    float sum = 0.0f;
    for (int k = 0; k < 100; ++k)
        sum += lfoValue(k % kNumLfoWaves, k * 0.1, 7919);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_TRUE(std::isfinite(sum));
}

TEST(LfoRates, BeatsPerRateWithBarsFromTheMeter)
{
    // Rate 7 is one bar, so it gives 4 beats in this table and 7 in the seven-beat meter below.
    // Rates 0 to 5 are one beat or less.
    const double atFour[] = {1.0 / 8, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3, 1, 2, 4, 8, 16, 32, 64};
    for (int rate = 0; rate < kNumLfoRates; ++rate)
        EXPECT_DOUBLE_EQ(getLfoRateBeats(rate, 4), atFour[rate]) << rate;

    EXPECT_DOUBLE_EQ(getLfoRateBeats(9, 3), 12.0); // 4 BARS of 3 beats
    EXPECT_DOUBLE_EQ(getLfoRateBeats(7, 7), 7.0);
    EXPECT_DOUBLE_EQ(getLfoRateBeats(20, 4), 64.0); // clamped to 16 BARS
    EXPECT_DOUBLE_EQ(getLfoRateBeats(-1, 4), 0.125);
}

TEST(Quantise, WrittenCases)
{
    enum
    {
        chromatic,
        minor,
        phrygian,
        dorian,
        harmonic,
        pentatonic,
        fifths,
        octaves,
        freeScale
    };
    struct Case
    {
        float x;
        int scale;
        float expected;
    };
    // A candidate replaces the best so far just when it is strictly nearer, so the order of the
    // scan settles ties. For 3.5 in fifths, 0 and 7 are both 3.5 away and 0 was met first. -13 in
    // minor lies one below -12 and one above -14, and goes to -12 for the same reason as -1 goes
    // to 0.
    const Case cases[] = {
        {6.0f, fifths, 7.0f},                              // 0 and 12 tie at 6, then 7 is nearer
        {3.5f, fifths, 0.0f},                              // ties with 7: the earlier 0 stays
        {-1.0f, minor, 0.0f},                              // the next octave's 0 is met before 10
        {2.5f, chromatic, 2.0f},                           // halves go down
        {2.6f, chromatic, 3.0f},  {11.8f, octaves, 12.0f}, // snaps up into the next octave
        {4.0f, minor, 3.0f},                               // tie between 3 and 5
        {6.2f, pentatonic, 7.0f}, {25.0f, phrygian, 25.0f}, {21.0f, dorian, 21.0f},
        {22.6f, harmonic, 23.0f}, {-13.0f, minor, -12.0f},  {1.25f, freeScale, 1.25f},
        {1.25f, -1, 1.25f},       {1.25f, 9, 1.25f},        {1.25f, std::numeric_limits<int>::min(), 1.25f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(quantise(c.x, c.scale), c.expected) << c.x << " in " << c.scale;
}

TEST(Quantise, EveryScaleLandsOnItsNotes)
{
    const std::set<int> sets[] = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
        {0, 2, 3, 5, 7, 8, 10},
        {0, 1, 3, 5, 7, 8, 10},
        {0, 2, 3, 5, 7, 9, 10},
        {0, 2, 3, 5, 7, 8, 11},
        {0, 3, 5, 7, 10},
        {0, 7},
        {0},
    };
    for (int scale = 0; scale < kNumScaleSets; ++scale)
    {
        std::set<int> landed;
        // Covers -24.0 to 23.9 in tenths, two octaves on either side of zero, so negative input
        // goes through the octave split too.
        for (int k = -240; k < 240; ++k)
        {
            const float x = (float)k * 0.1f;
            const float q = quantise(x, scale);
            EXPECT_EQ(q, std::floor(q));
            // The widest gap between notes is the 12 semitones of the octaves scale, so the
            // nearest note is at most half of that away.
            EXPECT_LE(std::abs(q - x), 6.0f);
            // The remainder of a negative int is negative in C++: -13 % 12 is -1, and adding 12
            // before the second % makes it pitch class 11.
            landed.insert(((int)q % 12 + 12) % 12);
        }
        EXPECT_EQ(landed, sets[scale]) << scale;
        // A note already in the scale has to come back unchanged, here two octaves up.
        for (int note : sets[scale])
            EXPECT_EQ(quantise((float)note + 24.0f, scale), (float)note + 24.0f);
    }

    vorl::test::AllocationScope scope;
    float sum = 0.0f;
    // k % 9 runs through the eight note sets and also 8, the free scale that passes its input
    // through.
    for (int k = 0; k < 100; ++k)
        sum += quantise((float)k * 0.37f, k % 9);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_GT(sum, 0.0f);
}

TEST(ActTips, EachActHasItsTipAndOutOfRangeActsAreClamped)
{
    EXPECT_EQ(getActTip(0), "ON: the step plays (and with TRIG, strikes the envelopes)");
    EXPECT_EQ(getActTip(3), "x2: the step strikes twice inside itself");
    EXPECT_EQ(getActTip(6),
              "MAYBE: the step comes by the lane's CHANCE (the same dice every time the bar comes round)");
    EXPECT_EQ(getActTip(7), "TIE: the step plays its value but strikes nothing: the note goes on");
    EXPECT_EQ(getActTip(99), getActTip(7));
    EXPECT_EQ(getActTip(-1), getActTip(0));
    // The smallest int is a trap for code that negates or subtracts before clamping, since that
    // overflows.
    EXPECT_EQ(getActTip(std::numeric_limits<int>::min()), getActTip(0));

    // Each tip opens with the name its act has in the step act choices.
    const juce::StringArray& acts = getParamSpec(161).choices;
    // The colon makes the whole act name match; without it a tip that merely begins with the same
    // letters would pass.
    for (int act = 0; act < 8; ++act)
        EXPECT_TRUE(getActTip(act).startsWith(acts[act] + ":")) << act;
}

} // namespace
} // namespace vorl::karvelin
