/*
 * These tests check a wavetable set against independently computed spectra, then check how a table
 * level is chosen and read. The fast transform is first compared with a directly summed one, and
 * later finds stray harmonics across whole cycles. The waveform tests rebuild each recipe by
 * formula or by replaying a random generator, and measure stored cycles one harmonic at a time
 * with the two slow helpers. Most tests read one shared table set, whose frames carry a common
 * peak scale, so recipes are compared as ratios or after a measured gain.
 */
#include "engines/freskavi/Wavetables.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <vector>

namespace
{

namespace fk = vorl::freskavi;
using Complex = std::complex<double>;

constexpr double kPi = 3.14159265358979323846;
constexpr int kN = fk::kWaveCycle;

// Naive DFT coefficient of harmonic h over one stored cycle, scaled so that
// A sin(2 pi h n / N + phi) gives A e^{i (phi - pi/2)}.
Complex harmonic(const float* cycle, int h)
{
    Complex sum;
    for (int n = 0; n < kN; ++n)
        sum += static_cast<double>(cycle[n]) * std::polar(1.0, -2.0 * kPi * h * n / kN);
    // The factor 2 / N suits harmonics strictly between 0 and N / 2, where a real wave splits its
    // energy between h and N - h. At 0 and N / 2 it would report twice the true amplitude.
    return sum * (2.0 / kN);
}

// Same for a waveform held in doubles.
Complex harmonic(const std::vector<double>& wave, int h)
{
    Complex sum;
    for (int n = 0; n < kN; ++n)
        sum += wave[static_cast<std::size_t>(n)] * std::polar(1.0, -2.0 * kPi * h * n / kN);
    return sum * (2.0 / kN);
}

int topHarmonic(int level)
{
    // Level 0 would reach harmonic 1024, which is exactly half of the 2048 samples and cannot hold
    // a sine of free phase, so it stops at 1023. From level 1 on the shift decides alone: 512,
    // 256, down to 1 at level 10.
    return std::min(1024 >> level, 1023);
}

TEST(Fft, MatchesTheNaiveTransformBothWays)
{
    for (const int n : {2, 8, 64, 1024})
    {
        std::vector<Complex> x(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            x[static_cast<std::size_t>(i)] = {std::sin(i * 1.3 + 0.2), std::cos(i * i * 0.7)};

        for (const bool inverse : {false, true})
        {
            std::vector<Complex> y = x;
            fk::fft(y, inverse);
            // The expected sum has no division by n in either direction, so a forward pass
            // followed by an inverse one returns the input multiplied by n.
            const double sign = inverse ? 1.0 : -1.0;
            for (int k = 0; k < n; ++k)
            {
                Complex expected;
                for (int i = 0; i < n; ++i)
                    expected +=
                        x[static_cast<std::size_t>(i)] * std::polar(1.0, sign * 2.0 * kPi * k * i / n);
                EXPECT_LT(std::abs(y[static_cast<std::size_t>(k)] - expected), 1e-9 * n) << n << " " << k;
            }
        }
    }

    // Lengths 0 and 1 have nothing to combine, so the transform must leave the data untouched, bit
    // for bit.
    for (const std::size_t n : {std::size_t{0}, std::size_t{1}})
    {
        std::vector<Complex> x(n, Complex(3.0, -2.0));
        fk::fft(x, false);
        EXPECT_EQ(x, std::vector<Complex>(n, Complex(3.0, -2.0)));
    }
}

TEST(Wavetables, LayoutGuardSamplesAndRepeatability)
{
    const fk::Tables& set = fk::tables();
    EXPECT_EQ(&set, &fk::tables());
    // The size is 8 tables times 8 frames times 11 levels times 2049 floats, the last being 2048
    // samples plus one guard sample per cycle.
    ASSERT_EQ(set.data.size(), 1442496u);

    for (int t = 0; t < fk::kWaveTables; ++t)
        for (int f = 0; f < fk::kWaveFrames; ++f)
            for (int k = 0; k < fk::kWaveLevels; ++k)
                ASSERT_EQ(set.cycle(t, f, k)[kN], set.cycle(t, f, k)[0]) << t << f << k;

    // A second build gives the same bits: nothing depends on uninitialised
    // memory or on state left from the first.
    const fk::Tables again;
    EXPECT_TRUE(again.data == set.data);
}

TEST(Wavetables, LevelZeroPeaksAt095AndLevelTenIsASine)
{
    const fk::Tables& set = fk::tables();
    for (int t = 0; t < fk::kWaveTables; ++t)
    {
        for (int f = 0; f < fk::kWaveFrames; ++f)
        {
            const float* full = set.cycle(t, f, 0);
            float peak = 0.0f;
            for (int n = 0; n < kN; ++n)
                peak = std::max(peak, std::abs(full[n]));
            EXPECT_NEAR(peak, 0.95f, 2e-7f) << t << " " << f;

            const float* sine = set.cycle(t, f, 10);
            const Complex c = harmonic(sine, 1);
            const double amplitude = std::abs(c);
            // The quarter turn undoes the offset built into harmonic(). Phase is measured rather
            // than assumed to be zero, because table 5 starts its harmonics at random phases.
            const double phase = std::arg(c) + kPi / 2.0;
            // A silent cycle would pass the sine comparison below with amplitude 0, so a minimum
            // level is required first.
            EXPECT_GT(amplitude, 0.01) << t << " " << f;
            for (int n = 0; n < kN; ++n)
                ASSERT_NEAR(sine[n], amplitude * std::sin(2.0 * kPi * n / kN + phase), 1e-6) << t << f << n;
        }
    }
}

TEST(Wavetables, EachLevelEndsAtItsTopHarmonic)
{
    const fk::Tables& set = fk::tables();
    std::vector<Complex> spectrum(kN);
    for (int t = 0; t < fk::kWaveTables; ++t)
    {
        for (int f = 0; f < fk::kWaveFrames; ++f)
        {
            for (int k = 0; k < fk::kWaveLevels; ++k)
            {
                const float* cycle = set.cycle(t, f, k);
                for (int n = 0; n < kN; ++n)
                    spectrum[static_cast<std::size_t>(n)] = cycle[n];
                fk::fft(spectrum, false);

                // DC has no mirrored partner, so it is divided by N alone, while the harmonics in
                // the loop are doubled. The input is real, so bins above N / 2 only mirror those
                // below and need no check.
                double stray = std::abs(spectrum[0]) / kN;
                for (int h = topHarmonic(k) + 1; h <= kN / 2; ++h)
                    stray = std::max(stray, 2.0 * std::abs(spectrum[static_cast<std::size_t>(h)]) / kN);
                EXPECT_LT(stray, 2e-6) << t << " " << f << " level " << k;

                // The sawtooth has every harmonic, so each level reaches its top one.
                if (t == 0 && f == 7)
                {
                    EXPECT_GT(2.0 * std::abs(spectrum[static_cast<std::size_t>(topHarmonic(k))]) / kN, 1e-4)
                        << k;
                }
            }
        }
    }
}

TEST(Wavetables, FramesFollowTheirHarmonicRecipes)
{
    struct Case
    {
        int table;
        int frame;
        std::function<double(int)> amplitude; // of harmonic h, any overall scale
    };
    // There is no factor of one half in the exponent, so a divisor of 1.6 means the bump falls to
    // 1 / e at 1.6 harmonics from its centre.
    const auto gauss = [](double x) { return std::exp(-x * x); };
    const Case cases[] = {
        {0, 7, [](int h) { return 1.0 / h; }},                              // sawtooth
        {0, 0, [](int h) { return std::pow(h, -3.6); }},                    // almost a sine
        {1, 0, [](int h) { return h % 2 == 1 ? std::pow(h, -2.2) : 0.0; }}, // odd only
        {1, 7, [](int h) { return (h % 2 == 1 ? 1.0 : 0.55) / h; }},
        {2, 0,
         [&](int h)
         { return (gauss((h - 2.0) / 1.6) + 0.06 + 0.7 * gauss((h - 4.0) / 2.8)) / std::pow(h, 0.8); }},
        {3, 0, [](int h) { return std::abs(std::sin(h * kPi * 0.5)) / h; }}, // square
        {3, 7, [](int h) { return std::abs(std::sin(h * kPi * 0.04)) / h; }},
        {4, 7,
         [](int h)
         {
             const double a[] = {1, 0.55, 0.35, 0.25, 0, 0.18, 0, 0.12};
             return h <= 8 ? a[h - 1] : 0.0;
         }},
        {4, 0,
         [](int h)
         {
             // Only the overtones shrink at frame 0. Harmonic 2, for example, goes from 0.55 to
             // 0.0825 while the fundamental stays at 1.
             const double a[] = {1, 0.55, 0.35, 0.25, 0, 0.18, 0, 0.12};
             return h == 1 ? 1.0 : h <= 8 ? a[h - 1] * 0.15 : 0.0;
         }},
        {6, 7, [&](int h) { return (3.0 * gauss((h - 31.5) / 4.78) + 0.25) / h; }},
    };

    const fk::Tables& set = fk::tables();
    for (const Case& c : cases)
    {
        const float* cycle = set.cycle(c.table, c.frame, 0);
        const Complex first = harmonic(cycle, 1);
        for (int h = 1; h <= 40; ++h)
        {
            const Complex ch = harmonic(cycle, h);
            // Dividing both sides by their first harmonic cancels the peak scaling, so each recipe
            // needs a nonzero amplitude at h = 1.
            EXPECT_NEAR(std::abs(ch) / std::abs(first), c.amplitude(h) / c.amplitude(1), 2e-5)
                << c.table << "/" << c.frame << " h" << h;
            EXPECT_LT(std::abs(ch.real()), 2e-6) << c.table << "/" << c.frame << " h" << h; // sine phase
        }
    }
}

TEST(Wavetables, AshDrawsFromItsOwnSeededGenerator)
{
    const fk::Tables& set = fk::tables();
    for (const int f : {0, 3, 7})
    {
        // The division is done in float and widened afterwards, so u carries float rounding into
        // both p and spread.
        const double u = static_cast<float>(f) / 7.0f;
        const double p = 1.35 - 0.4 * u;
        const double spread = 0.3 + 0.7 * u;
        std::uint64_t x = 1185u + static_cast<std::uint64_t>(f);
        const auto draw = [&x]
        {
            // The product can exceed 64 bits, but unsigned wrap-around leaves the low 48 bits
            // right, and the mask keeps just those. The upper 32 of them, divided by 2^32, give a
            // draw from 0 up to but not including 1.
            x = (x * 25214903917ull + 11ull) & ((1ull << 48) - 1ull);
            return static_cast<double>(x >> 16) / 4294967296.0;
        };

        const float* cycle = set.cycle(5, f, 0);
        double scale = 0.0;
        for (int h = 1; h <= 16; ++h)
        {
            // Each harmonic takes two draws, amplitude before phase. Swapping them or skipping one
            // would shift the sequence for all later harmonics.
            const double amplitude = (0.25 + 0.75 * draw()) / std::pow(h, p);
            const double phase = 2.0 * kPi * spread * draw();
            const Complex ch = harmonic(cycle, h);
            if (h == 1)
                scale = std::abs(ch) / amplitude;
            const Complex expected = std::polar(amplitude * scale, phase - kPi / 2.0);
            EXPECT_LT(std::abs(ch - expected), 2e-6) << "frame " << f << " h" << h;
        }
    }
}

TEST(Wavetables, UndertoneLevelsShareEverythingBelowHarmonicNine)
{
    const fk::Tables& set = fk::tables();
    for (int f = 0; f < fk::kWaveFrames; ++f)
    {
        // Level 7 still allows harmonic 8, the highest this table uses, so levels 0 to 7 must
        // match exactly, guard sample included. This also rules out scaling each level to its own
        // peak.
        for (int k = 1; k <= 7; ++k)
            for (int n = 0; n <= kN; ++n)
                ASSERT_EQ(set.cycle(4, f, k)[n], set.cycle(4, f, 0)[n]) << f << " " << k << " " << n;

        // Level 8 keeps harmonics 1..4, level 9 keeps 1 and 2.
        EXPECT_GT(std::abs(harmonic(set.cycle(4, f, 8), 4)), 1e-3) << f;
        EXPECT_GT(std::abs(harmonic(set.cycle(4, f, 9), 2)), 1e-3) << f;
    }
}

TEST(Wavetables, StepsAreSineStairsOfTheGivenCount)
{
    const fk::Tables& set = fk::tables();
    const int stairs[fk::kWaveFrames] = {16, 14, 12, 10, 9, 7, 5, 3};
    std::vector<double> wave(kN);
    for (int f = 0; f < fk::kWaveFrames; ++f)
    {
        const int steps = stairs[f];
        for (int n = 0; n < kN; ++n)
        {
            // Integer division picks the stair, and the sine is taken at its middle. With 3 steps
            // the stairs begin at samples 0, 683 and 1366 and hold about 0.866, 0 and -0.866.
            const int stair = n * steps / kN;
            wave[static_cast<std::size_t>(n)] = std::sin(2.0 * kPi * (stair + 0.5) / steps);
        }

        // The stored cycle is the stair wave without DC and Nyquist, scaled.
        const float* cycle = set.cycle(7, f, 0);
        const double gain = std::abs(harmonic(cycle, 1)) / std::abs(harmonic(wave, 1));
        for (int h = 1; h <= 40; ++h)
            EXPECT_LT(std::abs(harmonic(cycle, h) - gain * harmonic(wave, h)), 2e-6)
                << "frame " << f << " h" << h;
    }
}

TEST(TableLevel, BandBordersAt441And96kHz)
{
    for (const double rate : {44100.0, 96000.0})
    {
        for (int k = 0; k < 10; ++k)
        {
            // Dividing by a power of two adds no rounding, so the border can be tested for
            // equality. At 96 kHz, level 0 holds up to 43200 / 1024 = 42.1875 Hz inclusive, and a
            // hair above that moves to level 1.
            const double border = 0.45 * rate / (1024 >> k); // top harmonic exactly at 0.45 rate
            EXPECT_EQ(fk::tableLevel(border, rate), k) << rate << " " << k;
            EXPECT_EQ(fk::tableLevel(border * (1.0 + 1e-9), rate), k + 1) << rate << " " << k;
        }
    }

    // At 96 kHz the limit is 43200 Hz: 440 Hz times 64 harmonics is 28160 and fits, times 128 is
    // 56320 and does not, hence level 4. Pitches beyond the limit stay at level 10, as does NaN,
    // while zero and negative pitches get level 0.
    const struct
    {
        double freq;
        double rate;
        int level;
    } cases[] = {
        {42.1875, 96000.0, 0}, {84.375, 96000.0, 1},   {440.0, 96000.0, 4},    {1000.0, 96000.0, 5},
        {10000.0, 96000.0, 8}, {43200.0, 96000.0, 10}, {90000.0, 96000.0, 10}, {19.3798828125, 44100.0, 0},
        {440.0, 44100.0, 5},   {0.0, 44100.0, 0},      {-50.0, 44100.0, 0},    {std::nan(""), 44100.0, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fk::tableLevel(c.freq, c.rate), c.level) << c.freq << " at " << c.rate;
}

TEST(TableLevel, NoHarmonicAboveTheLimitAcrossAPitchSweep)
{
    for (const double rate : {44100.0, 48000.0, 88200.0, 96000.0, 192000.0})
    {
        for (double freq = 1.0; freq < 60000.0; freq *= 1.0007)
        {
            const int k = fk::tableLevel(freq, rate);
            ASSERT_GE(k, 0);
            ASSERT_LE(k, 10);
            const double limit = 0.45 * rate;
            // Level 10 is exempt because no emptier level exists, even when the fundamental itself
            // passes the limit.
            if (k < 10)
            {
                ASSERT_LE(topHarmonic(k) * freq, limit) << freq << " at " << rate;
            }
            if (k > 0)
            {
                // This uses the plain shift, not topHarmonic(), because level 0 is chosen as if it
                // reached 1024. At 42.2 Hz and 96 kHz, 1023 harmonics would fit under 43200 Hz but
                // 1024 do not, so level 1 is right.
                ASSERT_GT((1024 >> (k - 1)) * freq, limit)
                    << "a fuller level fits " << freq << " at " << rate;
            }
        }
    }
}

TEST(TableRead, InterpolatesPhaseAndScanInsideTheCycle)
{
    const fk::Tables& set = fk::tables();
    const int t = 2;
    const int k = 3;

    const float* f0 = set.cycle(t, 0, k);
    EXPECT_EQ(fk::readTable(set, t, k, 0.0f, 0.0), f0[0]);
    // Phase is a fraction of one cycle, so 100.25 / 2048 lies a quarter of the way from sample 100
    // to 101.
    EXPECT_FLOAT_EQ(fk::readTable(set, t, k, 0.0f, (100.0 + 0.25) / kN),
                    f0[100] + (f0[101] - f0[100]) * 0.25f);

    // Just below a full cycle the read leans on the guard sample, i.e. sample 0.
    EXPECT_NEAR(fk::readTable(set, t, k, 0.0f, std::nextafter(1.0, 0.0)), f0[0], 1e-5f);

    // Scan 1 is frame 7 alone, scan 0.5 the middle of frames 3 and 4.
    const double phase = 777.0 / kN;
    EXPECT_FLOAT_EQ(fk::readTable(set, t, k, 1.0f, phase), set.cycle(t, 7, k)[777]);
    EXPECT_FLOAT_EQ(fk::readTable(set, t, k, 0.5f, phase),
                    0.5f * (set.cycle(t, 3, k)[777] + set.cycle(t, 4, k)[777]));

    // Wild arguments read inside the set (a NaN phase gives NaN, which the
    // renderers' output cleaning turns into 0).
    float sum = 0.0f;
    {
        // The scope counts allocations around the reads, which must make none.
        vorl::test::AllocationScope scope;
        for (const float scan : {-3.0f, 9.0f, std::nanf("")})
            for (const double p : {-0.5, 1.0, 7.0})
                sum += fk::readTable(set, 99, -4, scan, p);
        // The result is dropped since a NaN would spoil the finite sum; this call only has to stay
        // inside the set and allocate nothing.
        fk::readTable(set, -1, 40, 0.5f, std::nan(""));
        EXPECT_EQ(scope.count(), 0u);
    }
    EXPECT_TRUE(std::isfinite(sum));
}

} // namespace
