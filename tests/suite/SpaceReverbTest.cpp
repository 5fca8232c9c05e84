/*
 * Feeds impulses, noise and sine tones through the reverb and judges the output by decay time,
 * band energy or exact sample equality. A test prepares a SpaceReverb and passes it signals with a
 * set of parameters; the reverb's state carries over from one call to the next, so a burst in one
 * call can leave a tail to measure in the following one. Comparisons between two instances rely on
 * freshly prepared reverbs behaving identically, the spring's random walk included. Decay is
 * measured by low-passing the response and integrating its energy backwards, pitch content by
 * summing single-frequency DFTs over a band.
 */
#include "engines/suite/SpaceReverb.h"
#include "suite/SuiteFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <optional>
#include <vector>

namespace
{

using vorl::SpaceReverb;
using vorl::test::Stereo;

constexpr double sr = 48000.0;

// Neutral settings for the tests to vary: mid size, no predelay and full level, so onset and
// loudness come from the network itself. Damping is off unless asked for, as it would shorten the
// measured decay.
SpaceReverb::Params plain(int type, float decay, float damping = 0.0f)
{
    SpaceReverb::Params p;
    p.size = 0.5f;
    p.decay = decay;
    p.damping = damping;
    p.predelay = 0.0f;
    p.freeze = false;
    p.level = 1.0f;
    p.type = type;
    return p;
}

// The part of a response below about 500 Hz. The lines' interpolated reads
// soften the highs a little on every pass, so the loop's own decay shows
// cleanly only in the low band.
Stereo lowBand(const Stereo& x)
{
    Stereo y = x;
    // One-pole coefficient for a 500 Hz corner, about 0.063 at 48 kHz. Each pass takes roughly 3
    // dB off at the corner, so the four passes below take about 12 dB there and fall steeply above
    // it.
    const float c = float(1.0 - std::exp(-2.0 * M_PI * 500.0 / sr));
    for (std::vector<float>* channel : {&y.left, &y.right})
        for (int pass = 0; pass < 4; ++pass)
        {
            // Starts from zero for every pass and channel, so nothing leaks from one into the
            // next.
            float state = 0.0f;
            for (float& v : *channel)
                v = state += (v - state) * c;
        }
    return y;
}

// Decay time from the backward-integrated energy of the low band of an
// impulse response, fitted between -5 and -35 dB.
double rt60(const Stereo& response)
{
    const Stereo ir = lowBand(response);
    // tail[i] holds the energy from sample i to the end. The extra last element stays 0 and seeds
    // the backward sum.
    std::vector<double> tail(ir.size() + 1, 0.0);
    // The test compares before it decrements, so the unsigned index still visits 0 and stops there
    // without wrapping round.
    for (std::size_t i = ir.size(); i-- > 0;)
        tail[i] = tail[i + 1] + double(ir.left[i]) * ir.left[i] + double(ir.right[i]) * ir.right[i];
    // First sample where the remaining energy is at or below the given level relative to the
    // total. The sum never rises with time, so the first hit is the only crossing. If the level is
    // never reached, the end of the response counts; a silent response gives NaN ratios, which
    // never compare as below, so both crossings land there and the decay time comes out as 0.
    auto crossing = [&](double dB)
    {
        for (std::size_t i = 0; i < ir.size(); ++i)
            if (10.0 * std::log10(tail[i] / tail[0]) <= dB)
                return double(i);
        return double(ir.size());
    };
    // From -5 to -35 dB is a fall of 30 dB, so the time is doubled to stand for 60 dB. Crossings
    // 72000 samples apart are 1.5 s at 48 kHz, which makes 3 s.
    return (crossing(-35.0) - crossing(-5.0)) / sr * 2.0;
}

// The result is not normalised for length, so only values taken over the same number of samples
// can be compared. The phase counts from the start of x and not from the offset, which turns the
// sum but leaves its magnitude alone.
double powerAt(const std::vector<float>& x, std::size_t from, double hz)
{
    // Hann-windowed DFT of x[from..] at one frequency.
    std::complex<double> sum = 0.0;
    for (std::size_t i = from; i < x.size(); ++i)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i - from) / double(x.size() - from));
        sum += w * x[i] * std::polar(1.0, -2.0 * M_PI * hz * double(i) / sr);
    }
    return std::norm(sum);
}

// The pitch shifter's windows spread a partial over sidebands 22 Hz apart,
// so partials are measured as the energy of a band around them.
double bandPower(const std::vector<float>& x, std::size_t from, double low, double high)
{
    // Steps of 1 Hz match the bin spacing of a one-second stretch, which is what the shimmer test
    // analyses, so no bin in the band is skipped there.
    double e = 0.0;
    for (double hz = low; hz <= high; hz += 1.0)
        e += powerAt(x, from, hz);
    return e;
}

TEST(SpaceReverb, BufferLengthsFollowTheSampleRate)
{
    struct Case
    {
        double rate;
        double expectedRate;
        SpaceReverb::BufferSizes sizes;
    };
    // Shared by three cases, because a rate of zero or below must fall back to 44100 Hz and give
    // the same lengths. The predelay follows 0.26 s plus 8 samples: 11466 + 8 = 11474 here and
    // 12480 + 8 = 12488 at 48 kHz.
    const SpaceReverb::BufferSizes at441{
        11474, {210, 158, 561, 411}, {2945, 3663, 4051, 4303, 5235, 5797, 6651, 7156}, 4418, 8192, 10240,
        4096};
    const Case cases[] = {
        {48000.0,
         48000.0,
         {12488,
          {229, 172, 611, 447},
          {3200, 3981, 4404, 4678, 5692, 6304, 7234, 7783},
          4808,
          8192,
          10240,
          4096}},
        {44100.0, 44100.0, at441},
        {0.0, 44100.0, at441},
        {-1.0, 44100.0, at441},
        {96000.0,
         96000.0,
         {24968,
          {458, 345, 1222, 894},
          {6336, 7899, 8744, 9293, 11320, 12545, 14404, 15502},
          9608,
          16384,
          10240,
          8192}},
    };
    for (const Case& c : cases)
    {
        SpaceReverb space;
        space.prepare(c.rate);
        const SpaceReverb::BufferSizes s = space.getBufferSizes();
        EXPECT_DOUBLE_EQ(space.getSampleRate(), c.expectedRate);
        EXPECT_EQ(s.predelay, c.sizes.predelay) << c.rate;
        EXPECT_EQ(s.diffusers, c.sizes.diffusers) << c.rate;
        EXPECT_EQ(s.lines, c.sizes.lines) << c.rate;
        EXPECT_EQ(s.shimmer, c.sizes.shimmer) << c.rate;
        EXPECT_EQ(s.springLine, c.sizes.springLine) << c.rate;
        EXPECT_EQ(s.dispersion, c.sizes.dispersion) << c.rate;
        EXPECT_EQ(s.chirp, c.sizes.chirp) << c.rate;
    }
}

TEST(SpaceReverb, SpringStageDelay)
{
    // The delay grows roughly with the rate, 11 at 96 kHz and 22 at 192 kHz. The last two cases
    // reach the limits: in proportion, 1 MHz would give over 100 but stops at 31, and 1 kHz would
    // give less than one sample but is held at 1.
    const std::pair<double, int> cases[] = {{44100.0, 5},   {48000.0, 5}, {96000.0, 11},
                                            {192000.0, 22}, {1e6, 31},    {1000.0, 1}};
    for (const auto& [rate, delay] : cases)
        EXPECT_EQ(SpaceReverb::springStageDelay(rate), delay) << rate;
}

TEST(SpaceReverb, SilentBeforePrepare)
{
    SpaceReverb space;
    // An impulse goes in, yet the output must be exactly zero, not merely quiet, as long as
    // prepare has not been called.
    const Stereo out =
        vorl::test::run(space, vorl::test::impulse(512, 1.0f, 1.0f), plain(SpaceReverb::hall, 2.0f));
    EXPECT_EQ(vorl::test::peak(out), 0.0f);
}

// With no damping every line loses 60 dB in the decay time, whatever its
// length; limits per type apply.
TEST(SpaceReverb, DecayTimeOfTheNetwork)
{
    struct Case
    {
        int type;
        float decay;
        double expected;
    };
    const Case cases[] = {
        {SpaceReverb::room, 1.0f, 1.0},  {SpaceReverb::room, 10.0f, 2.5}, {SpaceReverb::hall, 3.0f, 3.0},
        {SpaceReverb::plate, 1.5f, 1.5}, {SpaceReverb::cloud, 2.0f, 2.0},
    };
    for (const Case& c : cases)
    {
        SpaceReverb space;
        space.prepare(sr);
        // The response has to run well past the -35 dB point, or cutting it off would bend the
        // backward sum. At 1.2 decay times it has fallen by some 72 dB; the added half second
        // helps the short ones. For 3 s this gives 4.1 s.
        const auto n = static_cast<std::size_t>((1.2 * c.expected + 0.5) * sr);
        const Stereo ir = vorl::test::run(space, vorl::test::impulse(n, 1.0f, 1.0f), plain(c.type, c.decay));
        EXPECT_NEAR(rt60(ir), c.expected, 0.1 * c.expected) << c.type << " " << c.decay;
    }
}

TEST(SpaceReverb, SpringDecays)
{
    SpaceReverb space;
    space.prepare(sr);
    const Stereo ir = vorl::test::run(space, vorl::test::impulse(std::size_t(4 * sr), 1.0f, 1.0f),
                                      plain(SpaceReverb::spring, 0.5f));
    const double early = vorl::test::energy(ir, 0, std::size_t(0.25 * sr));
    const double late = vorl::test::energy(ir, std::size_t(3.5 * sr), ir.size());
    // The floor on the early energy keeps a silent spring from passing. The late limit asks for a
    // fall of 60 dB, far less than a 0.5 s decay gives in over three seconds.
    EXPECT_GT(early, 1e-4);
    EXPECT_LT(late, early * 1e-6);
}

TEST(SpaceReverb, FreezeHoldsTheTailAndIgnoresInput)
{
    // SPRING's two taps per line form a comb that still thins out the held
    // sound away from its peaks; the network holds all but exactly.
    const std::pair<int, double> cases[] = {{SpaceReverb::hall, 1.0},
                                            {SpaceReverb::shimmer, 1.0},
                                            {SpaceReverb::cloud, 1.0},
                                            {SpaceReverb::spring, 4.0}};
    for (const auto& [type, allowedLossDb] : cases)
    {
        SCOPED_TRACE(type);
        // Both instances get the same burst and so hold the same tail. One is then frozen over
        // silence and the other over loud noise; exact equality shows that no input gets in.
        SpaceReverb a, b;
        a.prepare(sr);
        b.prepare(sr);
        SpaceReverb::Params p = plain(type, 1.0f, 0.45f);
        const Stereo burst = vorl::test::whiteNoise(std::size_t(0.3 * sr), 0.5f);
        vorl::test::run(a, burst, p);
        vorl::test::run(b, burst, p);

        p.freeze = true;
        const std::size_t n = std::size_t(6 * sr);
        const Stereo quiet = vorl::test::run(a, Stereo(n), p);
        const Stereo loud = vorl::test::run(b, vorl::test::whiteNoise(n, 1.0f, 7), p);
        EXPECT_EQ(quiet.left, loud.left);
        EXPECT_EQ(quiet.right, loud.right);

        // Decay 1 s would have taken 300 dB off by now.
        const Stereo held = lowBand(quiet);
        // The first second after freezing is left out, so the change into the hold does not count
        // as loss.
        const double second1 = vorl::test::energy(held, std::size_t(sr), std::size_t(2 * sr));
        const double second6 = vorl::test::energy(held, std::size_t(5 * sr), n);
        ASSERT_GT(second1, 1e-3);
        EXPECT_NEAR(10.0 * std::log10(second6 / second1), 0.0, allowedLossDb);

        // Leaving freeze decays again.
        p.freeze = false;
        // Carries on with the held tail, without a reset. Only the last half second is measured,
        // where a decay of 1 s has had at least 1.5 s to act; a fall of 30 dB is enough to pass.
        const Stereo after = lowBand(vorl::test::run(a, Stereo(std::size_t(2 * sr)), p));
        EXPECT_LT(vorl::test::energy(after, std::size_t(1.5 * sr), after.size()), second6 * 1e-3);
    }
}

// SHIMMER feeds its tail back an octave up: a 440 Hz tone gains an 880 Hz
// partial that the plain network does not have.
TEST(SpaceReverb, ShimmerAddsTheOctave)
{
    const std::size_t n = std::size_t(2 * sr);
    Stereo tone(n);
    for (std::size_t i = 0; i < n; ++i)
        tone.left[i] = tone.right[i] = 0.2f * float(std::sin(2.0 * M_PI * 440.0 * double(i) / sr));

    auto octaveOverRoot = [&](int type)
    {
        SpaceReverb space;
        space.prepare(sr);
        const Stereo out = vorl::test::run(space, tone, plain(type, 4.0f, 0.2f));
        // Skips the first second, in which the feedback is still building up the octave.
        const std::size_t from = std::size_t(sr);
        // Both bands reach about 9 % to either side of their partial, 880 and 440 Hz. As a ratio
        // over the same samples, the result needs no scaling for level or length.
        return 10.0 *
               std::log10(bandPower(out.left, from, 800.0, 960.0) / bandPower(out.left, from, 400.0, 480.0));
    };
    EXPECT_GT(octaveOverRoot(SpaceReverb::shimmer), -15.0);
    EXPECT_LT(octaveOverRoot(SpaceReverb::hall), -50.0);
}

TEST(SpaceReverb, TypeChangeDropsTheTailButKeepsTheSize)
{
    SpaceReverb space;
    space.prepare(sr);
    SpaceReverb::Params p = plain(SpaceReverb::hall, 5.0f);
    p.size = 1.0f;
    vorl::test::run(space, vorl::test::whiteNoise(std::size_t(sr), 0.5f), p);
    const float size = space.getSmoothedSize();
    ASSERT_GT(size, 0.8f);

    p.type = SpaceReverb::plate;
    // A block of zero samples applies the new type without moving the size smoother on, which is
    // why the size can be compared exactly. The outputs still get a valid address. The silent run
    // after it must give pure zeros, since anything else would be left over from the hall.
    float none = 0.0f;
    space.process(nullptr, nullptr, &none, &none, 0, p);
    EXPECT_EQ(space.getSmoothedSize(), size);
    EXPECT_EQ(vorl::test::peak(vorl::test::run(space, Stereo(4800), p)), 0.0f);
}

// Out-of-range settings must sound exactly like the limit they clamp to.
TEST(SpaceReverb, ClampedSettingsSoundLikeTheirLimits)
{
    using Edit = void (*)(SpaceReverb::Params&);
    // Edit a sets a value beyond the range and edit b the limit it should land on. Where an edit
    // leaves the type alone, the hall's limits apply.
    struct Case
    {
        const char* name;
        Edit a, b;
    };
    // clang-format off
    const Case cases[] = {
        { "type 7", [](SpaceReverb::Params& p) { p.type = 7; }, [](SpaceReverb::Params& p) { p.type = SpaceReverb::cloud; } },
        { "type -1", [](SpaceReverb::Params& p) { p.type = -1; }, [](SpaceReverb::Params& p) { p.type = SpaceReverb::hall; } },
        { "predelay 300", [](SpaceReverb::Params& p) { p.predelay = 300.0f; }, [](SpaceReverb::Params& p) { p.predelay = 250.0f; } },
        { "room decay 10",
          [](SpaceReverb::Params& p) { p.type = SpaceReverb::room; p.decay = 10.0f; },
          [](SpaceReverb::Params& p) { p.type = SpaceReverb::room; p.decay = 2.5f; } },
        { "plate decay 0.1",
          [](SpaceReverb::Params& p) { p.type = SpaceReverb::plate; p.decay = 0.1f; },
          [](SpaceReverb::Params& p) { p.type = SpaceReverb::plate; p.decay = 0.2f; } },
        { "hall decay 100", [](SpaceReverb::Params& p) { p.decay = 100.0f; }, [](SpaceReverb::Params& p) { p.decay = 30.0f; } },
        { "spring decay 10",
          [](SpaceReverb::Params& p) { p.type = SpaceReverb::spring; p.decay = 10.0f; },
          [](SpaceReverb::Params& p) { p.type = SpaceReverb::spring; p.decay = 6.0f; } },
        { "spring decay 0.1",
          [](SpaceReverb::Params& p) { p.type = SpaceReverb::spring; p.decay = 0.1f; },
          [](SpaceReverb::Params& p) { p.type = SpaceReverb::spring; p.decay = 0.2f; } },
        { "damping 3", [](SpaceReverb::Params& p) { p.damping = 3.0f; }, [](SpaceReverb::Params& p) { p.damping = 1.0f; } },
        { "size -1",
          [](SpaceReverb::Params& p) { p.type = SpaceReverb::shimmer; p.size = -1.0f; },
          [](SpaceReverb::Params& p) { p.type = SpaceReverb::shimmer; p.size = 0.0f; } },
        { "spring size 4",
          [](SpaceReverb::Params& p) { p.type = SpaceReverb::spring; p.size = 4.0f; },
          [](SpaceReverb::Params& p) { p.type = SpaceReverb::spring; p.size = 1.0f; } },
    };
    // clang-format on
    const Stereo input = vorl::test::whiteNoise(9600, 0.5f);
    for (const Case& c : cases)
    {
        SpaceReverb::Params pa = plain(SpaceReverb::hall, 2.0f, 0.45f), pb = pa;
        // Set before the edits, as the predelay case would otherwise have its own value
        // overwritten and test nothing.
        pa.predelay = pb.predelay = 18.0f;
        c.a(pa);
        c.b(pb);
        // New instances for each case, because the spring's random walk would differ on a used one
        // and break the exact comparison.
        SpaceReverb a, b;
        a.prepare(sr);
        b.prepare(sr);
        const Stereo outA = vorl::test::run(a, input, pa);
        const Stereo outB = vorl::test::run(b, input, pb);
        EXPECT_EQ(outA.left, outB.left) << c.name;
        EXPECT_EQ(outA.right, outB.right) << c.name;
    }
}

TEST(SpaceReverb, InputIsSummedToMono)
{
    for (const int type : {int(SpaceReverb::cloud), int(SpaceReverb::spring)})
    {
        const std::size_t n = 4800;
        Stereo halves(n);
        std::vector<float> right(n, 0.0f);
        // 0.5 on both sides and 1.0 on the right alone have the same sum, so the outputs must
        // match exactly. The second run passes null for the left input, which has to count as
        // silence.
        halves.left[0] = halves.right[0] = 0.5f;
        right[0] = 1.0f;

        SpaceReverb a, b;
        a.prepare(sr);
        b.prepare(sr);
        const Stereo fromHalves = vorl::test::run(a, halves, plain(type, 2.0f));
        Stereo fromRight(n);
        b.process(nullptr, right.data(), fromRight.left.data(), fromRight.right.data(), int(n),
                  plain(type, 2.0f));
        EXPECT_EQ(fromHalves.left, fromRight.left) << type;
        EXPECT_EQ(fromHalves.right, fromRight.right) << type;
    }
}

TEST(SpaceReverb, PredelayShiftsTheOnset)
{
    // Index of the first sample that rises above a tiny threshold on either channel, or -1 if none
    // does.
    auto onset = [](int type, float predelay)
    {
        SpaceReverb space;
        space.prepare(sr);
        SpaceReverb::Params p = plain(type, 2.0f);
        p.predelay = predelay;
        const Stereo out = vorl::test::run(space, vorl::test::impulse(24000, 1.0f, 1.0f), p);
        for (std::size_t i = 0; i < out.size(); ++i)
            if (std::abs(out.left[i]) + std::abs(out.right[i]) > 1e-9f)
                return double(i);
        return -1.0;
    };
    for (const int type : {int(SpaceReverb::room), int(SpaceReverb::spring)})
    {
        const double direct = onset(type, 0.0f);
        // A silent output would return -1 and quietly shift the differences below.
        ASSERT_GE(direct, 0.0);
        // Subtracting the onset without predelay removes the type's own delay. 10 ms are 480
        // samples at 48 kHz; 300 ms are held at the limit of 250 ms, which makes 12000.
        EXPECT_NEAR(onset(type, 10.0f) - direct, 480.0, 2.0) << type;
        EXPECT_NEAR(onset(type, 300.0f) - direct, 12000.0, 2.0) << type;
    }
}

// A wet level of 0 adds nothing, yet the network keeps running so its tail
// is there when the level comes back.
TEST(SpaceReverb, ZeroLevelKeepsTheTailRunning)
{
    for (const int type : {int(SpaceReverb::hall), int(SpaceReverb::spring)})
    {
        SpaceReverb muted, heard;
        muted.prepare(sr);
        heard.prepare(sr);
        SpaceReverb::Params p = plain(type, 3.0f, 0.45f);
        const Stereo burst = vorl::test::whiteNoise(9600, 0.5f);
        SpaceReverb::Params silent = p;
        silent.level = 0.0f;
        EXPECT_EQ(vorl::test::peak(vorl::test::run(muted, burst, silent)), 0.0f);
        vorl::test::run(heard, burst, p);

        // Both have had the same burst, one of them at level 0. The exact match also means the
        // level must not fade in when it returns, since a ramp would change the first samples.
        const Stereo a = vorl::test::run(muted, Stereo(4800), p);
        const Stereo b = vorl::test::run(heard, Stereo(4800), p);
        EXPECT_GT(vorl::test::peak(a), 1e-3f);
        EXPECT_EQ(a.left, b.left);
        EXPECT_EQ(a.right, b.right);
    }
}

// The spring's random walk continues across resets rather than restarting.
TEST(SpaceReverb, SpringWalkContinuesAcrossReset)
{
    const Stereo input = vorl::test::whiteNoise(24000, 0.5f);
    const SpaceReverb::Params p = plain(SpaceReverb::spring, 2.0f);
    SpaceReverb a, b;
    a.prepare(sr);
    b.prepare(sr);
    const Stereo first = vorl::test::run(a, input, p);
    // Two new instances must agree first; otherwise a difference after the reset would say nothing
    // about the walk.
    EXPECT_EQ(first.left, vorl::test::run(b, input, p).left);

    a.reset();
    const Stereo again = vorl::test::run(a, input, p);
    EXPECT_NE(first.left, again.left);
    // Needed beside the inequality, which NaN output would also satisfy.
    EXPECT_TRUE(vorl::test::allFinite(again));
}

} // namespace

namespace
{

// The line modulation must stay smooth when its slow phase wraps (every
// 1 / 0.31 s in HALL): a jump there moves a delay tap by several samples and
// clicks in a long tail. A very low tone passes the diffusers untouched, so any
// such step shows as a spike in the second difference of the output.
TEST(SpaceReverb, ModulationIsContinuousAcrossItsPhaseWrap)
{
    SpaceReverb reverb;
    reverb.prepare(sr);
    // Long enough to pass the wrap at about 3.23 s and the 0.2 s examined after it. The reverb is
    // new, so time in the output is also the time its phase has been running.
    const auto n = static_cast<std::size_t>(4.0 * sr);
    Stereo input(n);
    for (std::size_t i = 0; i < n; ++i)
        input.left[i] = input.right[i] = 0.5f * float(std::sin(2.0 * M_PI * 5.0 * double(i) / sr));
    const Stereo out = vorl::test::run(reverb, input, plain(SpaceReverb::hall, 8.0f));

    // Largest second difference of the left channel within a time range. It reads two samples
    // back, so the range must not begin before the third sample.
    auto peakCurvature = [&](double fromSeconds, double toSeconds)
    {
        float peak = 0.0f;
        for (auto i = std::size_t(fromSeconds * sr); i < std::size_t(toSeconds * sr); ++i)
            peak = std::max(peak, std::abs(out.left[i] - 2.0f * out.left[i - 1] + out.left[i - 2]));
        return peak;
    };
    // The step reaches the output as soon as the modulated line is next read
    // and then keeps circulating, so look just after the wrap.
    const double wrap = 1.0 / 0.31;
    // The calm stretch from 2.8 s to 50 ms before the wrap sets the scale, and the gap keeps the
    // wrap itself out of it. Comparing the two spares the test a fixed threshold that would depend
    // on the reverb's gain.
    EXPECT_LT(peakCurvature(wrap, wrap + 0.2), 3.0f * peakCurvature(2.8, wrap - 0.05));
}

} // namespace
