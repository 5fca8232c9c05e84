/*
 * Runs single modules sample by sample through a ModuleRig and compares their outputs and inner
 * state with values worked out by hand. A test patches the input pins when it builds the rig, then
 * sets knobs, inputs and, where the module needs them, the smoothing factors in `coef`; each run()
 * after that makes one sample. State stays in the rig between runs, so order matters wherever a
 * module has memory. Most tests take one module or one property, and the last two sweep a list of
 * module types with noise, looking for non-finite or runaway values.
 */
#include "WindModuleRig.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace
{

namespace fk = vorl::freskavi;
using fk::test::ModuleRig;

constexpr double kPi = 3.14159265358979323846;
// NaN marks an output as unchecked because no expected result in the table is NaN. One MATH row
// also uses it as a knob setting, to show what a NaN mode does.
constexpr float kAny = std::numeric_limits<float>::quiet_NaN(); // output not checked

// One row of the table: a fresh rig, its settings, and the outputs after a single run. `fed` says
// which pins have a cable and `inputs` what they carry. The two are separate because an unpatched
// pin can behave differently from a patched one at zero, as with the VCA that is open without
// CTRL.
struct OneSample
{
    const char* name;
    fk::ModuleType type;
    std::vector<int> fed;                      // patched input pins
    std::vector<std::pair<int, float>> knobs;  // knob, value
    std::vector<std::pair<int, float>> inputs; // pin, value
    float out0;
    float out1 = kAny;
    float out2 = kAny;
};

// Turns a pin list of run-time length into the braced list the rig takes, whose length has to be
// written out in the code. Beyond four pins the rest are dropped and stay unpatched.
// `leadingDelays` is passed on for the tests about which module gets a delay line.
ModuleRig makeRig(fk::ModuleType type, const std::vector<int>& fed, double rate = 48000.0,
                  int leadingDelays = 0)
{
    switch (fed.size())
    {
    case 0:
        return ModuleRig(type, {}, rate, nullptr, leadingDelays);
    case 1:
        return ModuleRig(type, {fed[0]}, rate, nullptr, leadingDelays);
    case 2:
        return ModuleRig(type, {fed[0], fed[1]}, rate, nullptr, leadingDelays);
    case 3:
        return ModuleRig(type, {fed[0], fed[1], fed[2]}, rate, nullptr, leadingDelays);
    default:
        return ModuleRig(type, {fed[0], fed[1], fed[2], fed[3]}, rate, nullptr, leadingDelays);
    }
}

TEST(WindProcessors, StatelessModulesFollowTheirFormulas)
{
    using namespace fk;
    // Some rows worked out: MIX gives 0.4 x (1 + 0.5 + 0.25) = 0.7, its fourth weight of zero
    // silencing the 9.0. RING A x B is 0.5 x 0.5 x 1.4 = 0.35, and SCALE is 0.25 x -2 + 0.5 = 0.
    // The OUT pan of 0.5 plus an input of 1 is held at 1. FIFTHS takes 5 semitones up to 7, two
    // away, rather than down to 0, five away. Knobs a row leaves out keep the setting the rig
    // starts with.
    const OneSample cases[] = {
        // VCA: IN x CTRL x GAIN, opened or closed by AM; open when CTRL is unpatched.
        {"VCA open, CTRL unpatched, EXP", kVca, {0}, {{0, 1.0f}, {1, 1.0f}}, {{0, 0.5f}}, 0.5f},
        {"VCA EXP squares with sign", kVca, {0, 1}, {{0, 1.0f}, {1, 1.0f}}, {{0, 1.0f}, {1, -0.5f}}, -0.25f},
        {"VCA AM -1 closes", kVca, {0, 2}, {{0, 2.0f}}, {{0, 0.5f}, {2, -1.0f}}, 0.0f},
        {"VCA AM +1 doubles", kVca, {0, 2}, {{0, 1.0f}}, {{0, 0.5f}, {2, 1.0f}}, 1.0f},
        {"MIX weighs four inputs",
         kMix,
         {0, 1, 2, 3},
         {{0, 1.0f}, {1, 0.5f}, {2, 0.25f}, {3, 0.0f}},
         {{0, 0.4f}, {1, 0.4f}, {2, 0.4f}, {3, 9.0f}},
         0.7f},
        {"XFADE CV clamps to B", kXfade, {0, 1, 2}, {{0, 0.5f}}, {{0, 0.2f}, {1, 0.8f}, {2, 3.0f}}, 0.8f},
        {"XFADE halfway", kXfade, {0, 1}, {{0, 0.5f}}, {{0, 0.2f}, {1, 0.8f}}, 0.5f},
        {"RING without B passes A", kRing, {0}, {{0, 0.3f}}, {{0, 0.7f}}, 0.7f},
        {"RING A x B", kRing, {0, 1}, {{0, 1.0f}}, {{0, 0.5f}, {1, 0.5f}}, 0.35f},
        {"FOLD with FOLD in -1 is the constant",
         kFold,
         {0, 1},
         {{0, 4.0f}, {1, 1.0f}, {2, 1.0f}},
         {{0, 0.9f}, {1, -1.0f}},
         static_cast<float>(std::sin(kPi / 4.0))},
        {"FOLD folds back",
         kFold,
         {0},
         {{0, 2.0f}, {1, 0.0f}, {2, 1.0f}},
         {{0, 1.0f}},
         static_cast<float>(std::sin(kPi))},
        {"SCALE", kScale, {0}, {{0, -2.0f}, {1, 0.5f}}, {{0, 0.25f}}, 0.0f},
        {"MATH A-B", kMath, {0, 1}, {{0, 1.0f}}, {{0, 0.2f}, {1, 0.5f}}, -0.3f},
        {"MATH MIN", kMath, {0, 1}, {{0, 3.0f}}, {{0, 0.2f}, {1, -0.5f}}, -0.5f},
        {"MATH MODE 9 is DIFF", kMath, {0, 1}, {{0, 9.0f}}, {{0, 0.2f}, {1, 0.5f}}, 0.3f},
        {"MATH MODE -2 is DIFF", kMath, {0, 1}, {{0, -2.0f}}, {{0, 0.2f}, {1, 0.5f}}, 0.3f},
        {"MATH MODE NaN is A+B", kMath, {0, 1}, {{0, kAny}}, {{0, 0.2f}, {1, 0.5f}}, 0.7f},
        {"COMPARE against THRESHOLD", kCompare, {0}, {{0, 0.3f}}, {{0, 0.31f}}, 1.0f, 0.0f},
        {"COMPARE against B", kCompare, {0, 1}, {{0, -1.0f}}, {{0, 0.31f}, {1, 0.5f}}, 0.0f, 1.0f},
        {"COMPARE equal is low", kCompare, {0}, {{0, 0.5f}}, {{0, 0.5f}}, 0.0f, 1.0f},
        {"LOGIC XOR", kLogic, {0, 1}, {{0, 2.0f}}, {{0, 1.0f}, {1, 0.0f}}, 1.0f},
        {"LOGIC NAND", kLogic, {0, 1}, {{0, 3.0f}}, {{0, 1.0f}, {1, 1.0f}}, 0.0f},
        {"LOGIC gate of 0.5 is low", kLogic, {0, 1}, {{0, 1.0f}}, {{0, 0.5f}, {1, 0.5f}}, 0.0f},
        {"LOGIC MODE 7 is NOT A", kLogic, {0, 1}, {{0, 7.0f}}, {{0, 0.0f}, {1, 1.0f}}, 1.0f},
        // QUANTIZE, in octaves.
        {"QUANTIZE MAJOR 11.88 st to the next C", kQuantize, {0}, {{0, 1.0f}}, {{0, 11.88f / 12.0f}}, 1.0f},
        {"QUANTIZE MAJOR 0.4 st to C", kQuantize, {0}, {{0, 1.0f}}, {{0, 0.4f / 12.0f}}, 0.0f},
        {"QUANTIZE MAJOR below C", kQuantize, {0}, {{0, 1.0f}}, {{0, -1.3f / 12.0f}}, -1.0f / 12.0f},
        {"QUANTIZE CHROMATIC tie keeps the lower",
         kQuantize,
         {0},
         {{0, 0.0f}},
         {{0, 3.5f / 12.0f}},
         3.0f / 12.0f},
        {"QUANTIZE CHROMATIC tie at 11.5 goes up", kQuantize, {0}, {{0, 0.0f}}, {{0, 11.5f / 12.0f}}, 1.0f},
        {"QUANTIZE FIFTHS", kQuantize, {0}, {{0, 6.0f}}, {{0, 5.0f / 12.0f}}, 7.0f / 12.0f},
        {"QUANTIZE SCALE 40 is OCTAVES", kQuantize, {0}, {{0, 40.0f}}, {{0, 5.0f / 12.0f}}, 0.0f},
        // BITS 1: levels of 1, so x to the nearest integer, halves away from zero.
        {"BITS 1 rounds 1.4 down", kBits, {0}, {{0, 1.0f}, {1, 1.0f}, {2, 1.0f}}, {{0, 1.4f}}, 1.0f},
        {"BITS 1 rounds -0.5 away", kBits, {0}, {{0, 1.0f}, {1, 1.0f}, {2, 1.0f}}, {{0, -0.5f}}, -1.0f},
        {"BITS 1 rounds 0.49 to 0", kBits, {0}, {{0, 1.0f}, {1, 1.0f}, {2, 1.0f}}, {{0, 0.49f}}, 0.0f},
        {"BITS 3 steps of a quarter", kBits, {0}, {{0, 3.0f}, {1, 1.0f}, {2, 1.0f}}, {{0, 0.3f}}, 0.25f},
        // OUT.
        {"OUT with only L sends L to both", kOut, {0}, {{0, 1.5f}, {1, 0.0f}}, {{0, 0.4f}}, 0.6f, 0.6f, 0.0f},
        {"OUT pan clamps to 1",
         kOut,
         {0, 1, 2},
         {{0, 1.0f}, {1, 0.5f}},
         {{0, 0.4f}, {1, -0.2f}, {2, 1.0f}},
         0.4f,
         -0.2f,
         1.0f},
        // DRIVE with an open tone (coef 1): the shaper alone.
        {"DRIVE TUBE is silent at rest", kDrive, {0}, {{1, 2.0f}, {3, 1.0f}}, {{0, 0.0f}}, 0.0f},
        {"DRIVE HARD clips", kDrive, {0}, {{0, 1.0f}, {1, 1.0f}, {3, 1.0f}}, {{0, 0.5f}}, 1.0f / 1.5f},
        {"DRIVE TYPE 9 is SOFT",
         kDrive,
         {0},
         {{0, 0.0f}, {1, 9.0f}, {3, 1.0f}},
         {{0, 0.5f}},
         static_cast<float>(std::tanh(0.5))},
    };

    for (const auto& tc : cases)
    {
        // A new rig for each row, so no state or setting passes from one row to the next.
        ModuleRig rig = makeRig(tc.type, tc.fed);
        for (const auto& [k, v] : tc.knobs)
            rig.knob(k, v);
        for (const auto& [pin, v] : tc.inputs)
            rig.in(pin, v);
        // The tone factor is written by hand. At 1 the output reaches the shaped value in a single
        // step, which makes one run enough for the comparison.
        rig.state().coef[0] = 1.0f;
        rig.run();
        const float* out = rig.state().out;
        EXPECT_NEAR(out[0], tc.out0, 1e-5f) << tc.name;
        // NaN compares unequal even to itself, so a plain comparison with kAny could not find the
        // unchecked outputs.
        if (!std::isnan(tc.out1))
        {
            EXPECT_NEAR(out[1], tc.out1, 1e-6f) << tc.name;
        }
        if (!std::isnan(tc.out2))
        {
            EXPECT_NEAR(out[2], tc.out2, 1e-6f) << tc.name;
        }
    }
}

TEST(WindProcessors, FuzzIsOddAndDriveToneLowPasses)
{
    ModuleRig fuzz(fk::kDrive, {0});
    fuzz.knob(1, 3.0f);
    // With a factor of 1 the tone stage keeps nothing of the last sample. The runs for x and -x
    // can then share a rig without disturbing each other.
    fuzz.state().coef[0] = 1.0f;
    for (const float x : {0.01f, 0.2f, 0.7f, 3.0f})
    {
        fuzz.in(0, x);
        const float up = fuzz.run();
        fuzz.in(0, -x);
        EXPECT_FLOAT_EQ(fuzz.run(), -up) << x;
    }

    // With a tone factor of 0.1 the output closes on the shaped value
    // by a tenth per sample.
    ModuleRig tone(fk::kDrive, {0});
    tone.knob(0, 0.0f);
    tone.knob(3, 1.0f);
    tone.state().coef[0] = 0.1f;
    tone.in(0, 0.5f);
    const float target = std::tanh(0.5f);
    // The first step covers 0.1 of the way. The second adds a tenth of the remaining 0.9, which
    // makes 0.19.
    EXPECT_NEAR(tone.run(), 0.1f * target, 1e-6f);
    EXPECT_NEAR(tone.run(), 0.19f * target, 1e-6f);
}

// BITS holds a value for RATE samples, and a fractional rate is met on average by mixing shorter
// and longer holds.
TEST(WindProcessors, BitsHoldsForRateSamplesOnAverage)
{
    ModuleRig bits(fk::kBits, {0});
    bits.knob(0, 16.0f);
    bits.knob(1, 2.5f);
    bits.knob(2, 1.0f);
    int changes = 0;
    float previous = 0.0f;
    for (int i = 0; i < 100; ++i)
    {
        // The input rises by 0.001 a sample, far more than a 16-bit step, so each new hold shows
        // up as a change. It starts at 0.001 and not at 0, so that the first hold counts as well.
        bits.in(0, 0.001f * static_cast<float>(i + 1));
        const float x = bits.run();
        changes += x != previous;
        previous = x;
    }
    // 100 samples at 2.5 samples a hold make 40 holds.
    EXPECT_EQ(changes, 40);

    // A new BITS takes effect at the next requantisation.
    bits.knob(1, 1.0f);
    // The step is 1 / 2^(BITS - 1). At 3 bits it is 0.25, and 0.3 goes to 0.25; at 2 bits it is
    // 0.5, and the same 0.3 goes to 0.5. RATE 1 requantises at each sample, so the change shows at
    // once.
    bits.knob(0, 3.0f);
    bits.in(0, 0.3f);
    EXPECT_FLOAT_EQ(bits.run(), 0.25f);
    bits.knob(0, 2.0f);
    EXPECT_FLOAT_EQ(bits.run(), 0.5f);

    // 16 bits at RATE 1 is nearly transparent.
    bits.knob(0, 16.0f);
    bits.knob(1, 1.0f);
    bits.in(0, 0.123456f);
    // At 16 bits one step is 1 / 32768, and rounding may not miss by more than that.
    EXPECT_NEAR(bits.run(), 0.123456f, 1.0f / 32768.0f);
}

TEST(WindProcessors, DivideCountsGatesAndResets)
{
    // Sends `count` gates, three samples high and one low, and notes the numbers of those that
    // came through. `gate` belongs to the caller and keeps counting over several calls, so numbers
    // after a reset follow on from those before it.
    const auto pulses = [](ModuleRig& rig, int count, std::vector<int>& passed, int& gate)
    {
        for (int g = 0; g < count; ++g)
        {
            ++gate;
            rig.in(0, 1.0f);
            bool high = false;
            // The |= evaluates run() each time, so all three samples are made even once the output
            // has been high.
            for (int i = 0; i < 3; ++i)
                high |= rig.run() == 1.0f; // a passing gate stays high while the input does
            if (high)
                passed.push_back(gate);
            rig.in(0, 0.0f);
            EXPECT_EQ(rig.run(), 0.0f);
        }
    };

    ModuleRig three(fk::kDivide, {0, 1});
    three.knob(0, 3.0f);
    std::vector<int> passed;
    int gate = 0;
    // A divisor of 3 passes the first gate and then each third one after it: 1, 4, 7. Gate 8 ends
    // the run in the middle of a group.
    pulses(three, 8, passed, gate);
    EXPECT_EQ(passed, (std::vector<int>{1, 4, 7}));

    // A reset edge makes the next gate pass; a held reset does not reset again.
    three.in(1, 1.0f);
    // One sample with the gate low lets the module see the reset edge before the next gate
    // arrives.
    three.run();
    passed.clear();
    pulses(three, 4, passed, gate);
    // Without the reset the next gate to pass would be 10; with it, 9 passes and then 12. The
    // reset input stays high all the while, so a module that reacted to the level would pass each
    // gate.
    EXPECT_EQ(passed, (std::vector<int>{9, 12}));

    ModuleRig one(fk::kDivide, {0});
    one.knob(0, 1.0f);
    passed.clear();
    gate = 0;
    pulses(one, 4, passed, gate);
    EXPECT_EQ(passed, (std::vector<int>{1, 2, 3, 4}));
}

// coef[0] is used while the input lies above the follower and coef[1] while it lies below. Rising
// to 1 by halves gives 0.5 and 0.75, then falling to 0 by a quarter gives 0.75 x 0.75 = 0.5625.
TEST(WindProcessors, FollowRisesAndFallsByItsOwnFactors)
{
    ModuleRig follow(fk::kFollow, {0});
    follow.knob(2, 2.0f);
    follow.state().coef[0] = 0.5f;
    follow.state().coef[1] = 0.25f;
    follow.in(0, -0.5f); // |IN| x GAIN = 1
    EXPECT_FLOAT_EQ(follow.run(), 0.5f);
    EXPECT_FLOAT_EQ(follow.run(), 0.75f);
    follow.in(0, 0.0f);
    EXPECT_FLOAT_EQ(follow.run(), 0.5625f);
}

// ---------------------------------------------------------------- FILTER

// FILTER knobs.
enum
{
    kFType = 0,
    kFCutoff = 1,
    kFRes = 2,
    kFDrive = 3,
    kFEnv = 4,
    kFKey = 5,
    kFVel = 6
};

// A filter with input, cutoff and envelope pins patched, and with drive, envelope and key tracking
// at zero, so that the cutoff knob alone sets the frequency. The velocity knob is not touched; a
// test whose result depends on it must set it.
ModuleRig makeFilter(int type, float cutoff, float res, double rate = 48000.0)
{
    ModuleRig rig(fk::kFilter, {0, 1, 2}, rate);
    rig.knob(kFType, static_cast<float>(type));
    rig.knob(kFCutoff, cutoff);
    rig.knob(kFRes, res);
    rig.knob(kFDrive, 0.0f);
    rig.knob(kFEnv, 0.0f);
    rig.knob(kFKey, 0.0f);
    return rig;
}

// Steady-state gain of a sine at `hz` through the filter.
double gainAt(ModuleRig& rig, double hz, double rate = 48000.0, float amplitude = 0.1f)
{
    // Only the second half of the 24000 samples is summed, so the filter's start-up has died away.
    // Input and output are summed over the same samples, which makes the ratio independent of
    // where the sine begins. The amplitude must not be 0, since the result is a quotient.
    double in = 0.0;
    double out = 0.0;
    for (int i = 0; i < 24000; ++i)
    {
        const double x = amplitude * std::sin(2.0 * kPi * hz * i / rate);
        rig.in(0, static_cast<float>(x));
        const double y = rig.run();
        if (i >= 12000)
        {
            in += x * x;
            out += y * y;
        }
    }
    return std::sqrt(out / in);
}

TEST(WindProcessors, FilterTypesAtTheirCutoff)
{
    struct Case
    {
        const char* name;
        int type;
        float res;
        double gain; // at the cutoff
    };
    // The trapezoidal filter keeps the analog response at the cutoff: a
    // low pass of damping k gives 1 / k there.
    const Case cases[] = {
        {"LP 12, RES 0 (damping 2)", 0, 0.0f, 0.5},
        {"LP 12, RES 0.5", 0, 0.5f, 1.0 / 1.015},
        {"LP 24, RES 0 (dampings 1.41 and 2)", 1, 0.0f, 0.5 / 1.41},
        {"LP 24, RES 1", 1, 1.0f, 1.0 / (1.41 * 0.03)},
        {"BP peaks at 1", 3, 0.3f, 1.0},
        {"HP, RES 0", 4, 0.0f, 0.5},
        {"NOTCH", 5, 0.2f, 0.0},
        {"TYPE 9 is NOTCH", 9, 0.2f, 0.0},
    };
    for (const auto& tc : cases)
    {
        ModuleRig rig = makeFilter(tc.type, 1000.0f, tc.res);
        // At RES 1 the gain is about 23.6, so an input of 0.1 would come out above 2. The tiny
        // amplitude keeps the signal small inside the filter, where the formula holds.
        const float amplitude = tc.res == 1.0f ? 0.001f : 0.1f;
        // The tolerance is one per cent plus a fixed 0.01. The fixed part is needed for the notch,
        // whose expected gain is zero.
        EXPECT_NEAR(gainAt(rig, 1000.0, 48000.0, amplitude), tc.gain, 0.01 * tc.gain + 0.01) << tc.name;
    }

    // LP and HP let through what lies far on their side.
    ModuleRig lp = makeFilter(0, 1000.0f, 0.0f);
    EXPECT_NEAR(gainAt(lp, 50.0), 1.0, 0.01);
    ModuleRig hp = makeFilter(4, 1000.0f, 0.0f);
    EXPECT_NEAR(gainAt(hp, 15000.0), 1.0, 0.02);
}

TEST(WindProcessors, LadderCompensatesItsFeedbackAtLowFrequencies)
{
    // Small signals stay linear: y = x (1 + 1.3312 r) / (1 + 4.16 r),
    // then lifted by 0.9 r + 1.
    for (const float res : {0.0f, 0.5f, 0.9f})
    {
        ModuleRig rig = makeFilter(2, 2000.0f, res);
        rig.in(0, 0.01f);
        float y = 0.0f;
        // A constant input held for 20000 samples shows the gain at 0 Hz, once the ladder has
        // settled.
        for (int i = 0; i < 20000; ++i)
            y = rig.run();
        // At r = 0.5 this is 0.01 x 1.6656 / 3.08 x 1.45, about 0.00784.
        const double expected = 0.01 * (1.0 + 1.3312 * res) / (1.0 + 4.16 * res) * (0.9 * res + 1.0);
        EXPECT_NEAR(y, expected, 2e-5) << res;
    }
}

TEST(WindProcessors, FilterCutoffLimitsPerType)
{
    const double rate = 44100.0;
    struct Case
    {
        int type;
        float cutoff;
        float envIn; // with ENV knob 1
        double g;
    };
    // At 44100 the trapezoidal types stop at 0.42 of the rate, 18522 Hz, and the ladder at 0.3,
    // 13230 Hz, so a knob at 20000 meets both caps. The two families also compute g differently:
    // tan(pi f / rate) for one, 1 - exp(-2 pi f / rate) for the ladder. At the low end neither
    // goes below 20 Hz.
    const Case cases[] = {
        {0, 20000.0f, 0.0f, std::tan(kPi * 0.42)},
        {4, 20000.0f, 1.0f, std::tan(kPi * 0.42)},
        {2, 20000.0f, 0.0f, 1.0 - std::exp(-2.0 * kPi * 0.3)},
        {0, 20.0f, -1.0f, std::tan(kPi * 20.0 / rate)}, // 2^4 = 16 Hz, held at 20
        {2, 20.0f, -1.0f, 1.0 - std::exp(-2.0 * kPi * 20.0 / rate)},
        {0, 1000.0f, 0.0f, std::tan(kPi * 1000.0 / rate)},
    };
    for (const auto& tc : cases)
    {
        ModuleRig rig = makeFilter(tc.type, tc.cutoff, 0.0f, rate);
        rig.knob(kFEnv, 1.0f);
        rig.in(2, tc.envIn);
        rig.run();
        EXPECT_NEAR(rig.state().coef[0], tc.g, 1e-4 * tc.g) << tc.type << " " << tc.cutoff;
    }
}

TEST(WindProcessors, FilterFollowsKeyEnvelopeAndVelocity)
{
    // Reads the cutoff back out of the filter. For this type g = tan(pi f / rate), so atan(g) x
    // rate / pi is the frequency in Hz after all the offsets.
    const auto cutoffAfter = [](float key, float kbOct, float envIn, float envKnob, float vel, float velocity)
    {
        ModuleRig rig = makeFilter(0, 1000.0f, 0.0f);
        rig.knob(kFKey, key);
        rig.knob(kFEnv, envKnob);
        rig.knob(kFVel, vel);
        rig.kbOct = kbOct;
        rig.voice().velocity = velocity;
        rig.in(2, envIn);
        rig.run();
        return std::atan(static_cast<double>(rig.state().coef[0])) * 48000.0 / kPi;
    };
    // Key tracking is knob times octaves from the reference key: 1 x 1 and 0.5 x 2 both raise 1000
    // Hz by one octave.
    EXPECT_NEAR(cutoffAfter(1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f), 2000.0, 0.5);
    EXPECT_NEAR(cutoffAfter(0.5f, 2.0f, 0.0f, 0.0f, 0.0f, 1.0f), 2000.0, 0.5);
    EXPECT_NEAR(cutoffAfter(0.0f, 0.0f, 0.25f, 0.5f, 0.0f, 1.0f), 2000.0, 0.5); // 0.25 x 0.5 x 8 = 1 octave
    // The envelope asks for 0.25 x 1 x 8 = 2 octaves. With VEL at 1, the velocity of 0.5 halves
    // that to one, so the cutoff is 2000 and not 4000 Hz.
    EXPECT_NEAR(cutoffAfter(0.0f, 0.0f, 0.25f, 1.0f, 1.0f, 0.5f), 2000.0,
                0.5); // a soft note opens it half as far
    // A negative ENV knob turns the direction round: 0.25 x -0.5 x 8 is one octave down.
    EXPECT_NEAR(cutoffAfter(0.0f, 0.0f, 0.25f, -0.5f, 0.0f, 1.0f), 500.0, 0.2);
}

TEST(WindProcessors, FilterRefreshesEveryFourthSample)
{
    ModuleRig rig = makeFilter(0, 1000.0f, 0.0f);
    rig.run();
    const float first = rig.state().coef[0];
    rig.knob(kFCutoff, 4000.0f);
    // The first run computed the factor, and the next three must keep it although the knob has
    // moved. The fifth is the next refresh and takes the new cutoff.
    for (int i = 1; i < 4; ++i)
    {
        rig.run();
        EXPECT_EQ(rig.state().coef[0], first) << i;
    }
    rig.run();
    EXPECT_GT(rig.state().coef[0], first);
}

// The factors are remembered with what they were made from and made again
// only when that changes: along any run of refreshes, each one holds exactly
// what a refresh from a cleared state makes of the same inputs.
TEST(WindProcessors, RememberedFactorsAreTheFreshOnesAfterEveryChange)
{
    using fk::KARVELIN_LANE_ISA::detail::proc::filterCoefficients;
    using fk::KARVELIN_LANE_ISA::detail::proc::vowelCoefficients;
    struct FilterStep
    {
        int type;
        float cutoffKnob, cutoffIn;
    };
    // The steps are ordered to catch a stale memory: repeated inputs, a change of formula at an
    // unchanged cutoff, two different inputs that end at the same limit, and a NaN followed by a
    // normal value.
    const FilterStep filterSteps[] = {
        {0, 1000.0f, 0.0f},
        {0, 1000.0f, 0.0f},
        {2, 1000.0f, 0.0f}, // LP 12 to LADDER, same octaves
        {2, 1000.0f, 0.0f},
        {1, 1000.0f, 0.0f},
        {1, 1000.0f, 0.5f}, // back to a tan type, then moved
        {1, 1000.0f, 9.0f},
        {1, 1000.0f, 12.0f}, // both held at the top
        {4, 2000.0f, -1.0f}, // the knob's octaves again
        {3, 2000.0f, std::numeric_limits<float>::quiet_NaN()},
        {3, 2000.0f, -1.0f},
    };
    // These two live through the whole run of steps. The fresh pair inside the loop starts from
    // zero each time and so cannot reuse anything.
    float coef[4]{}, memo[8]{};
    const float knobs[7] = {0.0f, 0.0f, 0.3f, 0.0f, 0.5f, 0.25f, 0.0f};
    for (const auto& step : filterSteps)
    {
        float k[7];
        std::copy(std::begin(knobs), std::end(knobs), k);
        k[1] = step.cutoffKnob;
        float freshCoef[4]{}, freshMemo[8]{};
        filterCoefficients(coef, memo, k, step.type, step.cutoffIn, 0.25f, 0.5f, 0.8f, 48000.0);
        filterCoefficients(freshCoef, freshMemo, k, step.type, step.cutoffIn, 0.25f, 0.5f, 0.8f, 48000.0);
        // Comparing the bits catches the smallest rounding difference, and it also works if a
        // factor is NaN, which would never compare equal as a float.
        const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
        for (int n = 0; n < 2; ++n)
            EXPECT_EQ(bits(coef[n]), bits(freshCoef[n]))
                << "type " << step.type << " in " << step.cutoffIn << " coef " << n;
    }

    // Repeats, a jump below the range and a NaN, each followed by a position used earlier, so a
    // factor wrongly kept from the step before would differ from the fresh one.
    const float positions[] = {0.0f, 0.0f, 0.3f, 0.3f, -2.0f, 0.3f, std::numeric_limits<float>::quiet_NaN(),
                               0.3f};
    float vowelCoef[4]{}, vowelMemo[8]{};
    for (const float in : positions)
    {
        const float k[3] = {0.2f, 0.6f, 1.0f};
        float fresh[4]{}, freshMemo[8]{};
        vowelCoefficients(vowelCoef, vowelMemo, k, in, 48000.0);
        vowelCoefficients(fresh, freshMemo, k, in, 48000.0);
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(vowelCoef[n]), std::bit_cast<std::uint32_t>(fresh[n]))
                << "in " << in << " coef " << n;
    }
}

TEST(WindProcessors, FilterDriveClipsIntoTheFilter)
{
    // DC through an open LP 12 comes out as the driven input: 1 driven by 7,
    // clipped to 1 and divided by 0.4 sqrt(7) + 0.6.
    for (const auto& [drive, expected] : {std::pair{1.0f, 0.60302f}, std::pair{0.0f, 0.8f}})
    {
        ModuleRig rig = makeFilter(0, 20000.0f, 0.0f);
        rig.knob(kFDrive, drive);
        // Without drive the 0.8 must pass unchanged, which shows that the clipping and the level
        // correction belong to the drive.
        rig.in(0, drive > 0.0f ? 1.0f : 0.8f);
        float y = 0.0f;
        // 2000 samples are enough for a constant input to settle with the filter this far open.
        for (int i = 0; i < 2000; ++i)
            y = rig.run();
        EXPECT_NEAR(y, expected, 1e-4f) << drive;
    }
}

TEST(WindProcessors, FilterRecoversFromANonFiniteInput)
{
    for (const int type : {0, 1, 2, 3, 4, 5})
    {
        ModuleRig rig = makeFilter(type, 2000.0f, 0.7f);
        // 101 samples put the bad one just after a refresh, which falls on samples 0, 4 and so on
        // up to 100. The filter then has to recover without a refresh at the same moment.
        for (int i = 0; i < 101; ++i)
        {
            rig.in(0, 0.3f * std::sin(0.05f * i));
            rig.run();
        }
        rig.in(0, std::numeric_limits<float>::quiet_NaN());
        // The bad sample itself comes out as 0, and the whole state is cleared with it. A NaN left
        // in one slot would feed back into each later sample.
        EXPECT_EQ(rig.run(), 0.0f) << type;
        for (const float v : rig.state().slot)
            EXPECT_EQ(v, 0.0f);

        int back = -1;
        for (int i = 0; i < 200; ++i)
        {
            rig.in(0, 0.3f * std::sin(0.05f * i));
            ASSERT_TRUE(std::isfinite(rig.run())) << type;
            // Notes the first sample at which the factor is positive again. Refreshes come every
            // fourth sample, so it can take at most four.
            if (back < 0 && rig.state().coef[0] > 0.0f)
                back = i + 1;
        }
        EXPECT_GE(back, 1) << type;
        EXPECT_LE(back, 4) << type;
        // Finite output alone could also mean a filter that stays dead, so something must be
        // moving in it again at the end.
        EXPECT_GT(std::abs(rig.state().out[0]) + std::abs(rig.state().slot[0]), 0.0f) << type;
    }
}

// ---------------------------------------------------------------- COMB, DELAY

// The sample at which an impulse fed at sample 0 comes out loudest: the
// delay rounded to whole samples.
int echoAt(ModuleRig& rig, int limit)
{
    // A fractional delay spreads the impulse over neighbouring samples, and the larger share lies
    // on the nearer one. The strict comparison keeps the first of equal peaks, and -1 means that
    // nothing came out within `limit`.
    int at = -1;
    float peak = 0.0f;
    for (int i = 0; i < limit; ++i)
    {
        rig.in(0, i == 0 ? 1.0f : 0.0f);
        const float y = std::abs(rig.run());
        if (y > peak)
        {
            peak = y;
            at = i;
        }
    }
    return at;
}

TEST(WindProcessors, CombIsTunedToTheKey)
{
    struct Case
    {
        const char* name;
        double rate;
        float kbOct;
        float tune;
        float pitchIn;
        int at; // the delay in samples, rounded
    };
    // The delay is one period of the note. Note 60 gives 183.47 samples and an octave up half of
    // that, 91.73. Note 0 would need about 5394 samples at 44100, more than the line can give, and
    // is held at 4092. The last row lies just inside that limit and must not be held.
    const Case cases[] = {
        {"note 60", 48000.0, 0.0f, 0.0f, 0.0f, 183},                           // 48000 / 261.63 = 183.47
        {"TUNE +12", 48000.0, 0.0f, 12.0f, 0.0f, 92},                          // 91.73
        {"PITCH in -1 octave", 48000.0, 0.0f, 0.0f, -1.0f, 367},               // 366.94
        {"note 0 held at 4092", 44100.0, -5.0f, 0.0f, 0.0f, 4092},             // 8.18 Hz
        {"10.79 Hz just above the cap", 44100.0, 0.0f, 0.0f, -4.59974f, 4087}, // 4087.1
    };
    for (const auto& tc : cases)
    {
        ModuleRig rig(fk::kComb, {0, 1}, tc.rate);
        rig.kbOct = tc.kbOct;
        rig.knob(0, tc.tune);
        rig.knob(1, 0.0f); // no feedback
        rig.knob(2, 0.0f); // no damping
        rig.knob(3, 1.0f); // all wet
        rig.in(1, tc.pitchIn);
        // 5000 samples reach beyond the longest delay of 4092, so an echo at the limit is still
        // seen.
        EXPECT_EQ(echoAt(rig, 5000), tc.at) << tc.name;
    }
}

TEST(WindProcessors, DelayTimeFollowsItsInput)
{
    struct Case
    {
        float timeMs;
        float timeIn;
        int at;
    };
    // TIME in scales the knob by 1 + 0.9 x in: 10 ms is 480 samples, and +1 makes 912 of it, -1
    // makes 48. At -5 the factor stops at 0.05, which gives 24. The last two rows meet the ends of
    // the line: 80 ms x 1.9 would be 7296 and is held at 4092, and 0.48 samples become 1.
    const Case cases[] = {{10.0f, 0.0f, 480}, {10.0f, 1.0f, 912},  {10.0f, -1.0f, 48},
                          {10.0f, -5.0f, 24}, {80.0f, 1.0f, 4092}, {0.1f, -1.0f, 1}};
    for (const auto& tc : cases)
    {
        ModuleRig rig(fk::kDelay, {0, 1});
        rig.knob(0, tc.timeMs);
        rig.knob(1, 0.0f);
        rig.knob(3, 1.0f);
        rig.state().coef[0] = 1.0f;
        rig.in(1, tc.timeIn);
        EXPECT_EQ(echoAt(rig, 5000), tc.at) << tc.timeMs << " ms, TIME in " << tc.timeIn;
    }
}

// A voice has two delay lines, and the compiler gives them to the first two modules that need one.
// A third gets slot -1 and must then pass its input unchanged.
TEST(WindProcessors, DelayLinesGoToTheFirstTwoDelayModulesOnly)
{
    for (const auto type : {fk::kComb, fk::kDelay})
    {
        ModuleRig third = makeRig(type, {0}, 48000.0, 2);
        EXPECT_EQ(third.layer().modules[static_cast<size_t>(third.target)].delaySlot, -1);
        // Fully wet on purpose: if the module still took its wet path without a line, the input
        // would not come out untouched.
        third.knob(3, 1.0f);
        for (const float x : {0.5f, -0.25f, 0.0f})
        {
            third.in(0, x);
            EXPECT_EQ(third.run(), x);
        }

        // The second one writes its own line.
        ModuleRig second = makeRig(type, {0}, 48000.0, 1);
        second.in(0, 0.5f);
        second.run();
        EXPECT_EQ(second.voice().delayWrite[1], 1);
        EXPECT_EQ(second.voice().delayWrite[0], 0);
    }
}

TEST(WindProcessors, FeedbackOfAnySignCannotRunAway)
{
    for (const auto type : {fk::kComb, fk::kDelay})
        for (const float feedback : {-0.98f, 0.98f})
        {
            ModuleRig rig(type, {0});
            // Short delays, about 46 samples for the comb and 24 for the delay, so the signal
            // passes through the feedback hundreds of times within the run.
            rig.knob(0, type == fk::kComb ? 24.0f : 0.5f);
            rig.knob(1, feedback);
            rig.knob(2, type == fk::kComb ? 0.0f : 20000.0f);
            rig.knob(3, 1.0f);
            rig.state().coef[0] = 1.0f;
            float peak = 0.0f;
            for (int i = 0; i < 20000; ++i)
            {
                // 2000 samples of full level, then silence. In a purely linear loop a feedback of
                // 0.98 could build up towards 1 / (1 - 0.98) = 50 times the input; here the line
                // has to stay within 1.
                rig.in(0, i < 2000 ? 1.0f : 0.0f);
                peak = std::max(peak, std::abs(rig.run()));
            }
            for (const float v : rig.voice().delayLines[0])
                ASSERT_LE(std::abs(v), 1.0f);
            EXPECT_LE(peak, 1.4f) << type << " " << feedback;
        }
}

// ---------------------------------------------------------------- VOWEL

TEST(WindProcessors, VowelBlendsTheFormantsAlongItsKnob)
{
    struct Case
    {
        float knob;
        float in;
        float f[3];
    };
    // The vowels lie a quarter of the knob apart, and the formants between them are blended in a
    // straight line: 0.125 is halfway from 730 to 530 Hz, which is 630. Knob and input are added
    // and the sum is held to 0..1, so 0.75 + 1 gives the last vowel.
    const Case cases[] = {
        {0.0f, 0.0f, {730.0f, 1090.0f, 2440.0f}},   // A
        {0.125f, 0.0f, {630.0f, 1465.0f, 2460.0f}}, // halfway A to E
        {0.5f, 0.0f, {270.0f, 2290.0f, 3010.0f}},   // I
        {1.0f, 0.0f, {300.0f, 870.0f, 2240.0f}},    // U
        {0.75f, 1.0f, {300.0f, 870.0f, 2240.0f}},   // pushed past U
        {0.2f, -1.0f, {730.0f, 1090.0f, 2440.0f}},  // pulled below A
    };
    for (const auto& tc : cases)
    {
        ModuleRig rig(fk::kVowel, {0, 1});
        rig.knob(0, tc.knob);
        rig.knob(1, 0.5f);
        rig.in(1, tc.in);
        rig.run();
        for (int n = 0; n < 3; ++n)
            EXPECT_NEAR(rig.state().coef[n], std::tan(kPi * tc.f[n] / 48000.0), 1e-5)
                << tc.knob << " formant " << n;
        // RES narrows the formants by lowering the damping, here from 0.5 to 0.5 - 0.23 = 0.27.
        EXPECT_FLOAT_EQ(rig.state().coef[3], 0.5f - 0.46f * 0.5f);
    }

    // Dry at MIX 0; a formant passes near its centre.
    ModuleRig dry(fk::kVowel, {0});
    dry.knob(2, 0.0f);
    dry.in(0, 0.4f);
    EXPECT_FLOAT_EQ(dry.run(), 0.4f);
}

// ---------------------------------------------------------------- all of them

TEST(WindModules, StayFiniteAndBoundedAtKnobExtremesWithNoiseInputs)
{
    using namespace fk;
    const ModuleType types[] = {kOsc,     kFilter, kComb,   kVowel,  kVca,   kMix,  kXfade,
                                kRing,    kFold,   kDrive,  kBits,   kScale, kMath, kQuantize,
                                kCompare, kLogic,  kDivide, kFollow, kDelay, kOut};
    juce::Random random(4711);

    for (const auto type : types)
    {
        const ModuleSpec& spec = getModuleSpec(type);
        // Knob settings: every knob at its minimum, at its maximum, and random.
        for (int setting = 0; setting < 6; ++setting)
        {
            std::vector<int> fed;
            for (int pin = 0; pin < spec.numInputs; ++pin)
                fed.push_back(pin);
            // Odd settings run at 8000 Hz, where high cutoffs and short delays come closest to
            // their limits.
            ModuleRig rig = makeRig(type, fed, setting % 2 == 0 ? 48000.0 : 8000.0);
            // The first three settings play five octaves below the reference key and the other
            // three five above it.
            rig.kbOct = setting < 3 ? -5.0f : 5.0f;
            for (int k = 0; k < spec.numKnobs; ++k)
            {
                const KnobSpec& ks = spec.knobs[static_cast<size_t>(k)];
                const float value = setting == 0   ? ks.min
                                    : setting == 1 ? ks.max
                                                   : ks.min + (ks.max - ks.min) * random.nextFloat();
                rig.knob(k, value);
            }
            // kOut is read on three outputs whatever its spec says, as the OUT rows of the table
            // do for left, right and pan.
            const int outs = type == kOut ? 3 : spec.numOutputs;

            // Starts after the rig and the pin list are built, whose allocations do not belong to
            // the audio path.
            vorl::test::AllocationScope allocations;
            for (int i = 0; i < 4000; ++i)
            {
                // Per sub-block: the factors the block processing writes.
                if (i % 16 == 0 && (type == kDrive || type == kDelay || type == kFollow))
                {
                    // The rig does not compute these factors, so the test supplies them. Settings
                    // 0 and 1 hold one of them at its upper end of 1, and the others jump at
                    // random, faster than real knobs would.
                    rig.state().coef[0] = setting == 0 ? 1.0f : random.nextFloat();
                    rig.state().coef[1] = setting == 1 ? 1.0f : random.nextFloat();
                }
                for (int pin = 0; pin < spec.numInputs; ++pin)
                    rig.in(pin, 2.0f * random.nextFloat() - 1.0f);
                rig.run();
                for (int o = 0; o < outs; ++o)
                {
                    const float v = rig.state().out[o];
                    ASSERT_TRUE(std::isfinite(v)) << spec.name << " setting " << setting << " sample " << i;
                    // 64 is the bound that a module output may not pass, and it also limits what a
                    // cable can carry on to the next module.
                    ASSERT_LE(std::abs(v), 64.0f) << spec.name << " setting " << setting << " sample " << i;
                }
            }
            EXPECT_EQ(allocations.count(), 0u) << spec.name;
            // The state is checked as well as the output, since a bad value can sit in a slot
            // without having reached an output yet.
            for (const float v : rig.state().slot)
                EXPECT_TRUE(std::isfinite(v)) << spec.name;
        }
    }
}

// Inputs this large may drive a module far outside its normal range, so the test asks for finite
// values and sets no bound on the level.
TEST(WindModules, LargeInputsLeaveNoNonFiniteState)
{
    using namespace fk;
    const ModuleType types[] = {kOsc,     kFilter, kComb,   kVowel,  kVca,   kMix,  kXfade,
                                kRing,    kFold,   kDrive,  kBits,   kScale, kMath, kQuantize,
                                kCompare, kLogic,  kDivide, kFollow, kDelay, kOut};
    juce::Random random(99);
    for (const auto type : types)
    {
        const ModuleSpec& spec = getModuleSpec(type);
        std::vector<int> fed;
        for (int pin = 0; pin < spec.numInputs; ++pin)
            fed.push_back(pin);
        ModuleRig rig = makeRig(type, fed);
        // Both factors sit at one half, a middle value at which the smoothing stages of DRIVE,
        // DELAY and FOLLOW keep part of their past and so have state that could go bad.
        rig.state().coef[0] = rig.state().coef[1] = 0.5f;
        for (int i = 0; i < 2000; ++i)
        {
            // What a fully scaled cable can carry: 64 x 4.
            for (int pin = 0; pin < spec.numInputs; ++pin)
                rig.in(pin, 256.0f * (2.0f * random.nextFloat() - 1.0f));
            rig.run();
            ASSERT_TRUE(std::isfinite(rig.state().out[0])) << spec.name << " " << i;
        }
        for (const float v : rig.state().slot)
            EXPECT_TRUE(std::isfinite(v)) << spec.name;
        // Phases are kept apart from the slots and as doubles. One that became infinite or NaN
        // would never come back by adding to it.
        for (const double p : rig.state().phase)
            EXPECT_TRUE(std::isfinite(p)) << spec.name;
    }
}

} // namespace
