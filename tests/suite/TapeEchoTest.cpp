/*
 * Pins down the tape echo's timing, gain and limits by feeding it impulses, noise or silence and
 * comparing exact sample positions and levels. Most tests take a freshly prepared echo, start from
 * neutral settings, change the one or two that matter and run it through the shared chunked
 * runner. The output holds only the repeats, so an impulse at sample 0 must leave silence until
 * the delay time has passed. Where the delay itself is in question, the tests read it back from
 * the echo after a run.
 */
#include "engines/suite/TapeEcho.h"
#include "suite/SuiteFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

using vorl::TapeEcho;
using vorl::test::Stereo;

constexpr double sr = 48000.0;

// Each call gives a new echo with an empty line, so no tail leaks from one case into the next.
TapeEcho preparedEcho(double rate = sr)
{
    TapeEcho echo;
    echo.prepare(rate);
    return echo;
}

// Wow is off and level is 1, so the first repeat returns at the input's own level and later ones
// change only through the feedback path. Tests that need another type overwrite it afterwards.
TapeEcho::Params cleanTape(double time, float feedback, bool pingPong = false)
{
    TapeEcho::Params p;
    p.time = time;
    p.feedback = feedback;
    p.tone = 16000.0f;
    p.wow = 0.0f;
    p.pingPong = pingPong;
    p.level = 1.0f;
    p.type = TapeEcho::tape;
    return p;
}

// Gain of the feedback filters on the first sample of an impulse: the tone
// low-pass takes c_tone of it, the low cut leaves (1 - c_low) of that.
double firstSampleGain(double toneHz, double lowCutHz)
{
    // At 16000 Hz and 90 Hz, c_tone is about 0.877 and c_low about 0.0117, which gives a gain near
    // 0.867. The formula uses the file's sr, so it fits only an echo prepared at that rate.
    const double cTone = 1.0 - std::exp(-2.0 * M_PI * toneHz / sr);
    const double cLow = 1.0 - std::exp(-2.0 * M_PI * lowCutHz / sr);
    return cTone * (1.0 - cLow);
}

TEST(TapeEcho, LineLengthFollowsTheSampleRate)
{
    struct Case
    {
        double rate;
        double expectedRate;
        int length;
    };
    // The line holds four seconds plus 16 samples: 4 * 48000 + 16 = 192016. A zero or negative
    // rate falls back to 44100.
    const Case cases[] = {
        {48000.0, 48000.0, 192016},
        {44100.0, 44100.0, 176416},
        {0.0, 44100.0, 176416},
        {-96000.0, 44100.0, 176416},
    };
    for (const Case& c : cases)
    {
        TapeEcho echo = preparedEcho(c.rate);
        EXPECT_DOUBLE_EQ(echo.getSampleRate(), c.expectedRate) << c.rate;
        EXPECT_EQ(echo.getLineLength(), c.length) << c.rate;
    }
}

TEST(TapeEcho, SilentBeforePrepare)
{
    TapeEcho echo;
    // With a delay of 10 samples a prepared echo would repeat well within these 256, so silence
    // here cannot come from a long delay.
    Stereo out = vorl::test::run(echo, vorl::test::impulse(256, 1.0f, 1.0f), cleanTape(10, 0.5f));
    EXPECT_EQ(vorl::test::peak(out), 0.0f);
}

TEST(TapeEcho, TimeIsHeldInsideTheLine)
{
    struct Case
    {
        int type;
        double time;
        double expected;
    };
    // The upper limits follow from the 192016-sample line: 192016 - 8 = 192008, and 192016 / 2 - 8
    // = 96000 for reverse. Anything below one sample, and NaN, becomes 1.
    const Case cases[] = {
        {TapeEcho::tape, 1e9, 192008.0}, // 4 s plus 8 samples
        {TapeEcho::bucket, 1e9, 192008.0},
        {TapeEcho::reverse, 1e9, 96000.0}, // half the line less 8
        {TapeEcho::digital, 0.5, 1.0},
        {TapeEcho::tape, -100.0, 1.0},
        {TapeEcho::tape, std::numeric_limits<double>::quiet_NaN(), 1.0},
    };
    for (const Case& c : cases)
    {
        TapeEcho echo = preparedEcho();
        TapeEcho::Params p = cleanTape(c.time, 0.0f);
        p.type = c.type;
        // The first call after prepare takes its time at once instead of gliding, so 16 silent
        // samples are enough to read the clamped delay.
        vorl::test::run(echo, Stereo(16), p);
        EXPECT_DOUBLE_EQ(echo.getDelay(), c.expected) << c.type << " " << c.time;
    }
}

TEST(TapeEcho, LongestTimeComesBackAtTheEndOfTheLine)
{
    TapeEcho echo = preparedEcho();
    const std::size_t longest = 192008;
    // The time of 1e12 is clamped to 192008, and the 64 extra samples leave room for the repeat to
    // appear. The first repeat has not been through the feedback filters, so it must return at
    // full level.
    Stereo out = vorl::test::run(echo, vorl::test::impulse(longest + 64, 1.0f, 0.0f), cleanTape(1e12, 0.0f));
    EXPECT_FLOAT_EQ(out.left[longest], 1.0f);
    EXPECT_EQ(vorl::test::peak(out, 0, longest), 0.0f);
}

// An impulse comes back at T, 2T and 3T, each repeat filtered once more and
// scaled by the feedback; with ping-pong the repeats alternate sides and the
// input is summed to mono first.
TEST(TapeEcho, RepeatsAtMultiplesOfTheTime)
{
    const std::size_t T = 1000;
    const float feedback = 0.5f;
    const double k = feedback * firstSampleGain(16000.0, 90.0);
    const float amount = 0.01f; // small, so the saturator is all but linear

    for (const bool pingPong : {false, true})
    {
        SCOPED_TRACE(pingPong ? "ping-pong" : "straight");
        TapeEcho echo = preparedEcho();
        Stereo out =
            vorl::test::run(echo, vorl::test::impulse(4 * T, amount, 0.0f), cleanTape(T, feedback, pingPong));

        // Summing a left-only impulse to mono halves it, so ping-pong starts from 0.005 instead of
        // 0.01.
        const double first = pingPong ? 0.5 * amount : amount;
        const std::vector<float>* sides[3] = {&out.left, pingPong ? &out.right : &out.left, &out.left};
        const std::vector<float>* others[3] = {&out.right, pingPong ? &out.left : &out.right, &out.right};
        // With k near 0.433 the straight repeats are expected at about 0.01, 0.00433 and 0.00188.
        double expected = first;
        for (std::size_t r = 0; r < 3; ++r)
        {
            const std::size_t at = (r + 1) * T;
            EXPECT_NEAR((*sides[r])[at], expected, 1e-3 * expected) << "repeat " << r + 1;
            for (std::size_t i = at - 4; i <= at + 4; ++i)
            {
                // The filters may smear a repeat over its neighbours, but the peak must stay
                // exactly on the multiple of T.
                if (i != at)
                {
                    EXPECT_LT(std::abs((*sides[r])[i]), (*sides[r])[at]) << "repeat " << r + 1 << " at " << i;
                }
                EXPECT_LT(std::abs((*others[r])[i]), 0.02 * expected) << "repeat " << r + 1 << " at " << i;
            }
            expected *= k;
        }
        EXPECT_EQ(vorl::test::peak(out, 0, T), 0.0f);
    }
}

TEST(TapeEcho, DigitalHardLimitsOnlyUpToUnityFeedback)
{
    const std::size_t T = 500;
    struct Case
    {
        float feedback;
        float secondRepeat;
    };
    // The impulse of 5 is far above both limits, so the limiter alone sets the second repeat: 2 at
    // unity feedback, about 0.909 above it. The first repeat still returns at 5, which shows that
    // the limiting sits in the feedback path.
    const Case cases[] = {
        {1.0f, 2.0f},         // clamp(f w, -2, 2)
        {1.05f, 1.0f / 1.1f}, // S at its limit, over the drive
    };
    for (const Case& c : cases)
    {
        TapeEcho echo = preparedEcho();
        TapeEcho::Params p = cleanTape(T, c.feedback);
        p.type = TapeEcho::digital;
        Stereo out = vorl::test::run(echo, vorl::test::impulse(3 * T, 5.0f, 0.0f), p);
        EXPECT_FLOAT_EQ(out.left[T], 5.0f) << c.feedback;
        EXPECT_NEAR(out.left[2 * T], c.secondRepeat, 1e-6) << c.feedback;
    }
}

// Out-of-range settings must sound exactly like the limit they clamp to.
TEST(TapeEcho, ClampedSettingsSoundLikeTheirLimits)
{
    // Both functions edit the same starting settings: a sets the out-of-range or ignored value, b
    // the one it must match.
    struct Case
    {
        const char* name;
        void (*a)(TapeEcho::Params&);
        void (*b)(TapeEcho::Params&);
    };
    // clang-format off
    const Case cases[] = {
        { "feedback 1.2", [](TapeEcho::Params& p) { p.feedback = 1.2f; }, [](TapeEcho::Params& p) { p.feedback = 1.05f; } },
        { "tone 100", [](TapeEcho::Params& p) { p.tone = 100.0f; }, [](TapeEcho::Params& p) { p.tone = 200.0f; } },
        { "bucket tone 8000",
          [](TapeEcho::Params& p) { p.type = TapeEcho::bucket; p.tone = 8000.0f; },
          [](TapeEcho::Params& p) { p.type = TapeEcho::bucket; p.tone = 3000.0f; } },
        { "tape wow 2", [](TapeEcho::Params& p) { p.wow = 2.0f; }, [](TapeEcho::Params& p) { p.wow = 1.0f; } },
        { "bucket wow 2",
          [](TapeEcho::Params& p) { p.type = TapeEcho::bucket; p.wow = 2.0f; },
          [](TapeEcho::Params& p) { p.type = TapeEcho::bucket; p.wow = 1.0f; } },
        { "digital ignores wow",
          [](TapeEcho::Params& p) { p.type = TapeEcho::digital; p.wow = 1.0f; },
          [](TapeEcho::Params& p) { p.type = TapeEcho::digital; p.wow = 0.0f; } },
        { "reverse grains of 64",
          [](TapeEcho::Params& p) { p.type = TapeEcho::reverse; p.time = 10.0; },
          [](TapeEcho::Params& p) { p.type = TapeEcho::reverse; p.time = 64.0; } },
        { "type 7", [](TapeEcho::Params& p) { p.type = 7; }, [](TapeEcho::Params& p) { p.type = TapeEcho::reverse; } },
        { "type -1", [](TapeEcho::Params& p) { p.type = -1; }, [](TapeEcho::Params& p) { p.type = TapeEcho::tape; } },
    };
    // clang-format on
    const Stereo input = vorl::test::whiteNoise(12000, 0.5f);
    for (const Case& c : cases)
    {
        // A delay of 700 at feedback 0.8 fits about 17 repeats into the 12000 samples, so
        // differences in the feedback path reach the output too.
        TapeEcho::Params pa = cleanTape(700.0, 0.8f), pb = pa;
        pa.wow = pb.wow = 0.5f;
        c.a(pa);
        c.b(pb);
        TapeEcho echoA = preparedEcho(), echoB = preparedEcho();
        const Stereo a = vorl::test::run(echoA, input, pa);
        const Stereo b = vorl::test::run(echoB, input, pb);
        // The comparison has no tolerance, so wow must also move identically in two new echoes.
        EXPECT_EQ(a.left, b.left) << c.name;
        EXPECT_EQ(a.right, b.right) << c.name;
    }
}

TEST(TapeEcho, TypeChangeSilencesTheTail)
{
    TapeEcho echo = preparedEcho();
    TapeEcho::Params p = cleanTape(300.0, 0.9f);
    vorl::test::run(echo, vorl::test::whiteNoise(1000, 0.5f), p);
    // This proves that there is a tail to lose; without it the silence checked below would mean
    // nothing.
    ASSERT_GT(vorl::test::peak(vorl::test::run(echo, Stereo(300), p)), 0.01f);

    // A call without samples is enough to drop the old repeats.
    p.type = TapeEcho::bucket;
    float none = 0.0f;
    echo.process(nullptr, nullptr, &none, &none, 0, p);
    // The run is longer than six of the 300-sample delays, so a leftover repeat would show.
    EXPECT_EQ(vorl::test::peak(vorl::test::run(echo, Stereo(2000), p)), 0.0f);
}

TEST(TapeEcho, TimeChangesGlideAfterTheFirstCall)
{
    for (const int type : {int(TapeEcho::tape), int(TapeEcho::digital)})
    {
        TapeEcho echo = preparedEcho();
        TapeEcho::Params p = cleanTape(1000.0, 0.0f);
        p.type = type;
        vorl::test::run(echo, Stereo(64), p);
        EXPECT_DOUBLE_EQ(echo.getDelay(), 1000.0);

        p.time = 2000.0;
        vorl::test::run(echo, Stereo(4800), p); // 0.1 s
        // The gap of 1000 samples closes exponentially. After 0.1 s digital has about 0.05 left,
        // while tape still has about 435 and stands near 1565.
        const double tau = type == TapeEcho::digital ? 0.01 : 0.12;
        EXPECT_NEAR(echo.getDelay(), 2000.0 - 1000.0 * std::exp(-0.1 / tau), 0.5) << type;
    }
}

// The heads run backwards through the line: of two impulses 100 samples
// apart, the later one is heard first.
TEST(TapeEcho, ReversePlaysTheLineBackwards)
{
    const std::size_t grain = 1000;
    Stereo input(2 * grain);
    input.left[0] = input.right[0] = 1.0f;
    input.left[100] = input.right[100] = 0.5f;

    TapeEcho echo = preparedEcho();
    TapeEcho::Params p = cleanTape(grain, 0.0f);
    p.type = TapeEcho::reverse;
    const Stereo out = vorl::test::run(echo, input, p);

    // Finds the loudest left sample in a half-open range; on a tie the first one wins.
    auto loudestIn = [&](std::size_t from, std::size_t to)
    {
        std::size_t at = from;
        for (std::size_t i = from; i < to; ++i)
            if (std::abs(out.left[i]) > std::abs(out.left[at]))
                at = i;
        return at;
    };
    // An input at sample i returns near grain - 1 - i, so the impulse at 100 is due at 899 and the
    // one at 0 at 999. The two search ranges meet at 950 and so hold one impulse each.
    const std::size_t later = loudestIn(grain - 150, grain - 50);
    const std::size_t earlier = loudestIn(grain - 50, grain + 50);
    EXPECT_NEAR(double(later), double(grain - 101), 2.0);
    EXPECT_NEAR(double(earlier), double(grain - 1), 2.0);
    EXPECT_NEAR(out.left[later], 0.5f * 0.8f, 0.1f); // window about 0.8 there
    EXPECT_NEAR(out.left[earlier], 1.0f, 0.05f);
    EXPECT_EQ(out.left, out.right);
}

} // namespace
