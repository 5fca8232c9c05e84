#include "engines/karvelin/HalfBand.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

using vorl::karvelin::HalfBand;

constexpr double kPi = 3.14159265358979323846;

// One output per pair (in[2i], in[2i + 1]).
std::vector<float> decimate(HalfBand& hb, const std::vector<float>& in)
{
    std::vector<float> out;
    for (std::size_t i = 0; i + 1 < in.size(); i += 2)
        out.push_back(hb.push(in[i], in[i + 1]));
    return out;
}

TEST(HalfBand, TapsAreTheNormalisedWindowedSinc)
{
    // By distance from the centre tap; the even distances are zero.
    const double byDistance[16] = {
        0.500004649, 0.312633306,   0.0, -0.0901069194,  0.0, 0.0401074179,   0.0, -0.0179170296,
        0.0,         0.00710085733, 0.0, -0.00223028567, 0.0, 0.000410322886, 0.0, 0.0};
    const auto& taps = HalfBand::coeffs();
    double sum = 0.0;
    for (int i = 0; i < HalfBand::kTaps; ++i)
    {
        const int d = std::abs(i - 15);
        EXPECT_NEAR(taps[static_cast<std::size_t>(i)], byDistance[d], 1e-9) << i;
        EXPECT_LT(std::abs(taps[static_cast<std::size_t>(i)]), d % 2 == 0 && d > 0 ? 1e-16 : 1.0) << i;
        sum += taps[static_cast<std::size_t>(i)];
    }
    EXPECT_NEAR(sum, 1.0, 1e-6);
}

// push leaves the zero taps out; the result must still be the sum over all
// 31 taps, accumulated from the oldest sample on, to the last bit.
TEST(HalfBand, PushIsTheFullSumOverTheTaps)
{
    const auto& taps = HalfBand::coeffs();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> in(2 * 4000);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = i % 500 < 250 ? uniform(random) : uniform(random) * 1e-30f; // tiny stretches too

    HalfBand hb;
    for (std::size_t k = 0; 2 * k + 1 < in.size(); ++k)
    {
        const float y = hb.push(in[2 * k], in[2 * k + 1]);
        float sum = 0.0f;
        for (int i = 0; i < HalfBand::kTaps; ++i)
        {
            const auto at = static_cast<std::ptrdiff_t>(2 * k + 1) - (HalfBand::kTaps - 1) + i;
            sum += taps[static_cast<std::size_t>(i)] * (at >= 0 ? in[static_cast<std::size_t>(at)] : 0.0f);
        }
        ASSERT_EQ(y, sum) << k;
    }
}

TEST(HalfBand, ConstantPassesAtUnityGain)
{
    for (const float c : {1.0f, -0.37f, 123.5f})
    {
        HalfBand hb;
        for (int i = 0; i < 200; ++i)
        {
            const float y = hb.push(c, c);
            if (i >= 15) // the window is full after 31 samples
            {
                EXPECT_NEAR(y, c, std::abs(c) * 2e-6f) << c << " push " << i;
            }
        }
    }
}

TEST(HalfBand, ImpulseResponseIsTheTaps)
{
    const auto& taps = HalfBand::coeffs();

    // An impulse on the earlier sample of a pair lands only on the centre tap.
    {
        HalfBand hb;
        std::vector<float> in(80, 0.0f);
        in[10] = 1.0f; // push 5, as a
        const auto out = decimate(hb, in);
        for (std::size_t k = 0; k < out.size(); ++k)
        {
            if (k == 5 + 7)
                EXPECT_FLOAT_EQ(out[k], 0.500004649f);
            else
                EXPECT_LT(std::abs(out[k]), 1e-16f) << k;
        }
    }

    // On the later sample it walks through the odd taps, one per push.
    {
        HalfBand hb;
        std::vector<float> in(80, 0.0f);
        in[11] = 1.0f; // push 5, as b
        const auto out = decimate(hb, in);
        const int distances[14] = {13, 11, 9, 7, 5, 3, 1, 1, 3, 5, 7, 9, 11, 13};
        for (std::size_t k = 0; k < out.size(); ++k)
        {
            const int after = static_cast<int>(k) - 5;
            if (after >= 1 && after <= 14)
                EXPECT_EQ(out[k], taps[static_cast<std::size_t>(15 + distances[after - 1])]) << k;
            else
                EXPECT_LT(std::abs(out[k]), 1e-16f) << k;
        }
    }
}

// Gain in dB for a sine at `cycles` per internal sample, measured after the
// filter has settled.
double gainDb(double cycles)
{
    HalfBand hb;
    constexpr int pairs = 4096;
    double power = 0.0;
    for (int k = 0; k < pairs; ++k)
    {
        const float a = static_cast<float>(std::sin(2.0 * kPi * cycles * (2 * k) + 0.3));
        const float b = static_cast<float>(std::sin(2.0 * kPi * cycles * (2 * k + 1) + 0.3));
        const float y = hb.push(a, b);
        if (k >= 64)
            power += static_cast<double>(y) * y;
    }
    const double rms = std::sqrt(power / (pairs - 64));
    return 20.0 * std::log10(std::max(rms * std::sqrt(2.0), 1e-20));
}

TEST(HalfBand, PassesTheAudioBandAndRejectsWhatWouldAlias)
{
    struct Case
    {
        double cycles; // per internal sample; 0.25 is the output Nyquist
        double minDb;
        double maxDb;
    };
    const Case cases[] = {
        {0.02, -0.01, 0.01},   {0.15, -0.01, 0.01},    // audio band, flat
        {0.34, -200.0, -70.0}, {0.375, -200.0, -70.0}, // the stop band: at least 70 dB down
        {0.42, -200.0, -70.0}, {0.49, -200.0, -70.0},
    };
    for (const Case& c : cases)
    {
        const double db = gainDb(c.cycles);
        EXPECT_GE(db, c.minDb) << c.cycles;
        EXPECT_LE(db, c.maxDb) << c.cycles;
    }
}

TEST(HalfBand, ResetForgetsThePast)
{
    std::vector<float> noise(64);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<float>(std::sin(static_cast<double>(i * i) * 0.7));
    const std::vector<float> probe(40, 0.25f);

    HalfBand used;
    decimate(used, noise);
    used.reset();
    HalfBand fresh;
    EXPECT_EQ(decimate(used, probe), decimate(fresh, probe));
}

TEST(HalfBand, PushDoesNotAllocate)
{
    HalfBand left;
    HalfBand right;
    float sum = 0.0f;
    vorl::test::AllocationScope scope;
    for (int i = 0; i < 4096; ++i)
        sum += left.push(0.5f, -0.5f) + right.push(0.1f, 0.2f);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_TRUE(std::isfinite(sum));
}

} // namespace
