// THE KARVELIN's effects chain, section by section and whole: the high-pass
// corner, HEAT's run rule, ESCORIA's hold and BITS's steps, TAPS timing and
// clearing, the own level, where the winds enter, the TO FILTER path, the
// ECHO and SPACE fades, the master stage and its guards.

#include "engines/karvelin/Chain.h"
#include "engines/karvelin/ParamIndex.h"

#include "engines/karvelin/Params.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace vorl::karvelin
{
namespace
{

constexpr double kRate = 48000.0;
constexpr double kPi = 3.141592653589793;

// Indices the tests set.

std::vector<float> sine(double hz, int length, float amplitude = 1.0f)
{
    std::vector<float> x(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        x[static_cast<std::size_t>(i)] = amplitude * static_cast<float>(std::sin(2.0 * kPi * hz * i / kRate));
    return x;
}

float peakFrom(const std::vector<float>& x, std::size_t from)
{
    float peak = 0.0f;
    for (std::size_t i = from; i < x.size(); ++i)
        peak = std::max(peak, std::abs(x[i]));
    return peak;
}

// A prepared engine with every value at its default (HEAT, TAPS, ECHO and
// SPACE off, HIGH PASS at 20 Hz, unity width and level).
class ChainTest : public ::testing::Test
{
protected:
    ChainTest()
    {
        for (int i = 0; i < kNumParams; ++i)
            values[static_cast<std::size_t>(i)] = getParamSpec(i).defaultValue;
        engine->prepare(kRate, 512);
    }

    void set(int index, float v) { values[static_cast<std::size_t>(index)] = v; }

    // Runs `section` over both channels in blocks of 16.
    template <typename Section>
    void run(std::vector<float>& left, std::vector<float>& right, Section&& section)
    {
        for (std::size_t o = 0; o < left.size(); o += Engine::kBlock)
        {
            const int n = static_cast<int>(std::min<std::size_t>(Engine::kBlock, left.size() - o));
            section(chain::Block{values, {left.data() + o, right.data() + o}, n, kRate});
        }
    }

    template <typename Section> void run(std::vector<float>& both, Section&& section)
    {
        std::vector<float> right = both;
        run(both, right, section);
    }

    void runEffects(std::vector<float>& left, std::vector<float>& right, double bpm = 120.0)
    {
        for (std::size_t o = 0; o < left.size(); o += Engine::kBlock)
        {
            const int n = static_cast<int>(std::min<std::size_t>(Engine::kBlock, left.size() - o));
            engine->blockOffset = static_cast<int>(o);
            engine->effects(values, left.data() + o, right.data() + o, n, bpm);
        }
    }

    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    Engine::ValueArray values{};
};

TEST_F(ChainTest, HighPassWaitsAbove21HzAndHasItsCornerWhereSet)
{
    for (const float hz : {20.0f, 21.0f})
    {
        set(param::highPass, hz);
        auto x = sine(50.0, 480);
        const auto before = x;
        run(x, [&](const chain::Block& b) { chain::highPass(*engine, b); });
        EXPECT_EQ(x, before) << hz << " Hz";
        EXPECT_EQ(engine->highPassState[0][1], 0.0f);
    }

    set(param::highPass, 22.0f);
    std::vector<float> dc(48000, 1.0f);
    run(dc, [&](const chain::Block& b) { chain::highPass(*engine, b); });
    EXPECT_LT(std::abs(dc.back()), 1e-3f);

    // A second-order Butterworth: -3 dB at the corner.
    set(param::highPass, 1000.0f);
    struct Point
    {
        double hz;
        float gain;
        float tolerance;
    };
    for (const Point p :
         {Point{1000.0, 0.7071f, 0.01f}, Point{100.0, 0.01f, 0.003f}, Point{10000.0, 1.0f, 0.01f}})
    {
        engine->reset();
        auto x = sine(p.hz, 9600);
        run(x, [&](const chain::Block& b) { chain::highPass(*engine, b); });
        EXPECT_NEAR(peakFrom(x, 4800), p.gain, p.tolerance) << p.hz << " Hz";
    }
}

TEST_F(ChainTest, HeatRunsOnlyWhileOnWithAmountOrStillFadingOut)
{
    set(param::heatOn, 1.0f);
    set(param::heat, 0.0f);
    set(param::escoria, 0.5f);
    auto x = sine(300.0, 160, 0.5f);
    const auto dry = x;
    run(x, [&](const chain::Block& b) { chain::heat(*engine, b); });
    EXPECT_EQ(x, dry);

    // A HEAT just switched off keeps shaping until its amount has glided
    // down to 0.001; from then on neither HEAT nor ESCORIA acts.
    set(param::heatOn, 0.0f);
    engine->heatAmount = 0.002f;
    x = dry;
    run(x, [&](const chain::Block& b) { chain::heat(*engine, b); });
    EXPECT_NE(x, dry);
    EXPECT_LE(engine->heatAmount, 0.001f);
    x = dry;
    run(x, [&](const chain::Block& b) { chain::heat(*engine, b); });
    EXPECT_EQ(x, dry);

    // Full HEAT glides in by 1 % a sample and keeps a loud input bounded.
    engine->heatAmount = 0.0f;
    set(param::heatOn, 1.0f);
    set(param::heat, 1.0f);
    set(param::escoria, 0.0f);
    x = sine(300.0, 16, 4.0f);
    run(x, [&](const chain::Block& b) { chain::heat(*engine, b); });
    EXPECT_NEAR(engine->heatAmount, 1.0f - std::pow(0.99f, 16.0f), 1e-5f);
    x = sine(300.0, 4800, 4.0f);
    run(x, [&](const chain::Block& b) { chain::heat(*engine, b); });
    EXPECT_LT(peakFrom(x, 0), 2.0f);
}

// Lengths of the runs of equal samples after the first, which ends where
// the hold first takes a sample.
std::vector<int> runLengths(const std::vector<float>& x)
{
    std::vector<int> lengths;
    int length = 1;
    for (std::size_t i = 1; i < x.size(); ++i)
    {
        if (x[i] == x[i - 1])
            ++length;
        else
        {
            lengths.push_back(length);
            length = 1;
        }
    }
    return {lengths.begin() + 1, lengths.end()};
}

TEST_F(ChainTest, EscoriaHoldsForItsLengthKeepingTheFraction)
{
    std::vector<float> ramp(47 * 20);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 0.001f * static_cast<float>(i + 1);

    set(param::heatOn, 1.0f);
    set(param::bits, 0.0f);
    set(param::escoria, 1.0f);
    auto x = ramp;
    run(x, [&](const chain::Block& b) { chain::escoriaAndBits(*engine, b); });
    for (int i = 0; i < 46; ++i)
        ASSERT_EQ(x[static_cast<std::size_t>(i)], 0.0f);
    EXPECT_EQ(x[46], ramp[46]); // taken unquantised
    for (const int length : runLengths(x))
        EXPECT_EQ(length, 47);

    // 12.5 samples: runs of 12 and 13 in turn.
    engine->holdCounter = 0.0f;
    set(param::escoria, 0.5f);
    x = ramp;
    run(x, [&](const chain::Block& b) { chain::escoriaAndBits(*engine, b); });
    const auto lengths = runLengths(x);
    ASSERT_GT(lengths.size(), 10u);
    for (std::size_t i = 0; i + 1 < lengths.size(); ++i)
        EXPECT_EQ(lengths[i] + lengths[i + 1], 25);

    // With HEAT off neither acts.
    set(param::heatOn, 0.0f);
    x = ramp;
    run(x, [&](const chain::Block& b) { chain::escoriaAndBits(*engine, b); });
    EXPECT_EQ(x, ramp);
}

TEST_F(ChainTest, BitsQuantisesToItsSteps)
{
    struct Case
    {
        float bits;
        float in;
        float out;
    };
    const Case cases[] = {
        {1.0f, 0.0625f, 0.125f}, // steps of 1/8, halves away from zero
        {1.0f, -0.0625f, -0.125f},     {1.0f, 0.3f, 0.25f}, {0.75f, 0.3f, 19.0f / 64.0f},
        {0.5f, 0.3f, 154.0f / 512.0f}, {0.0f, 0.3f, 0.3f}, // no quantisation at all
    };
    set(param::heatOn, 1.0f);
    set(param::escoria, 0.0f);
    for (const auto& c : cases)
    {
        set(param::bits, c.bits);
        std::vector<float> x(16, c.in);
        std::vector<float> y = x;
        run(x, y, [&](const chain::Block& b) { chain::escoriaAndBits(*engine, b); });
        if (c.bits == 0.0f)
            EXPECT_EQ(x, y) << "bits 0 without ESCORIA leaves the signal alone";
        else
            for (const float v : x)
                ASSERT_FLOAT_EQ(v, c.out) << "bits " << c.bits << " in " << c.in;
    }
}

TEST_F(ChainTest, TapsLinesAndTapTimes)
{
    EXPECT_EQ(engine->tapsLeft.size(), 8u * 48000u + 8u);
    EXPECT_EQ(engine->tapsRight.size(), 8u * 48000u + 8u);

    struct Case
    {
        float division;
        double bpm;
        float samples;
    };
    const Case cases[] = {
        {12.0f, 120.0, 96000.0f},                         // 1 BAR counts four beats
        {10.0f, 10.0, 144000.0f},                         // at 20 bpm or less a beat lasts 3 s
        {12.0f, 15.0, 384000.0f},                         // beyond the line: its length less 8
        {0.0f, 6000.0, 30.0f},    {0.0f, 12000.0, 16.0f}, // at least 16 samples
        {20.0f, 120.0, 96000.0f},                         // a division beyond the list is 1 BAR
    };
    set(param::tapsOn, 1.0f);
    for (const auto& c : cases)
    {
        set(param::tap1Time, c.division);
        engine->tapTimes[0] = 0.0f;
        float none[1]{};
        chain::taps(*engine, chain::Block{values, {none, none}, 0, kRate}, c.bpm);
        EXPECT_FLOAT_EQ(engine->tapTimes[0], c.samples) << "division " << c.division << " at " << c.bpm;
    }

    // Once set, a tap time glides by 5 % a call.
    set(param::tap1Time, 10.0f);
    float none[1]{};
    chain::taps(*engine, chain::Block{values, {none, none}, 0, kRate}, 120.0);
    EXPECT_FLOAT_EQ(engine->tapTimes[0], 96000.0f + (24000.0f - 96000.0f) * 0.05f);
}

TEST_F(ChainTest, TapsPlaceEachTapAndOnlyTheThirdFeedsBack)
{
    set(param::tapsOn, 1.0f);
    for (int k = 0; k < 3; ++k)
        set(param::tap1Time + k, 10.0f); // one beat, 24000 samples at 120 bpm

    struct Case
    {
        int tap;
        float left;
        float right;
    };
    for (const Case c : {Case{0, 0.95f, 0.35f}, Case{1, 0.35f, 0.95f}, Case{2, 0.7f, 0.7f}})
    {
        engine = std::make_unique<Engine>();
        engine->prepare(kRate, 512);
        for (int k = 0; k < 3; ++k)
            set(param::tap1Level + k, k == c.tap ? 1.0f : 0.0f);

        std::vector<float> left(24064, 0.0f), right(24064, 0.0f);
        left[0] = right[0] = 1.0f;
        run(left, right, [&](const chain::Block& b) { chain::taps(*engine, b, 120.0); });
        EXPECT_FLOAT_EQ(left[24000], c.left) << "tap " << c.tap + 1;
        EXPECT_FLOAT_EQ(right[24000], c.right) << "tap " << c.tap + 1;
        EXPECT_EQ(peakFrom(std::vector<float>(left.begin() + 1, left.begin() + 24000), 0), 0.0f);
    }

    // Tap 1 at one beat, tap 3 at two: with feedback the impulse comes back
    // through tap 1 at three beats (fed by tap 3), never at two (which it
    // would, were tap 1 feeding back).
    engine = std::make_unique<Engine>();
    engine->prepare(kRate, 512);
    set(param::tap1Level, 1.0f);
    set(param::tap1Level + 1, 0.0f);
    set(param::tap1Level + 2, 0.0f);
    set(param::tap1Time + 2, 11.0f);
    set(param::tapsFeedback, 0.9f);
    set(param::tapsTone, 16000.0f);
    std::vector<float> left(76000, 0.0f), right(76000, 0.0f);
    left[0] = right[0] = 1.0f;
    run(left, right, [&](const chain::Block& b) { chain::taps(*engine, b, 120.0); });
    const auto window = [&](std::size_t from, std::size_t to)
    {
        return peakFrom(
            std::vector<float>(left.begin() + static_cast<long>(from), left.begin() + static_cast<long>(to)),
            0);
    };
    EXPECT_EQ(window(47000, 50000), 0.0f);
    EXPECT_GT(window(71900, 72200), 0.3f);
}

TEST_F(ChainTest, TapsFadeOutThenClearSoTheyReturnSilent)
{
    set(param::tapsOn, 1.0f);
    auto noise = sine(440.0, 4800, 0.5f);
    auto right = noise;
    run(noise, right, [&](const chain::Block& b) { chain::taps(*engine, b, 120.0); });
    EXPECT_EQ(engine->tapsFade, 1.0f); // on from the first call, no fade in

    set(param::tapsOn, 0.0f);
    std::vector<float> l(944, 0.0f), r(944, 0.0f);
    run(l, r, [&](const chain::Block& b) { chain::taps(*engine, b, 120.0); });
    EXPECT_GT(engine->tapsFade, 0.0f); // 20 ms are 960 samples
    EXPECT_NE(engine->tapsWrite, 0);

    // 20 ms and a few samples of rounding in the fade's steps.
    std::vector<float> last(32, 0.0f), lastR(32, 0.0f);
    run(last, lastR, [&](const chain::Block& b) { chain::taps(*engine, b, 120.0); });
    EXPECT_EQ(engine->tapsFade, 0.0f);
    EXPECT_EQ(engine->tapsWrite, 0);
    EXPECT_EQ(peakFrom(engine->tapsLeft, 0), 0.0f);
    EXPECT_EQ(peakFrom(engine->tapsRight, 0), 0.0f);

    set(param::tapsOn, 1.0f);
    std::vector<float> again(48000, 0.0f), againR(48000, 0.0f);
    run(again, againR, [&](const chain::Block& b) { chain::taps(*engine, b, 120.0); });
    EXPECT_EQ(peakFrom(again, 0), 0.0f);
}

TEST_F(ChainTest, OwnLevelGlidesAndMetersTheOwnSignal)
{
    std::vector<float> l(16, 0.5f), r(16, -0.25f);
    run(l, r, [&](const chain::Block& b) { chain::ownLevel(*engine, b); });
    EXPECT_EQ(l[15], 0.5f); // first set at once
    EXPECT_FLOAT_EQ(engine->layerMeter, 0.5f);

    set(param::karvelinOn, 0.0f);
    std::vector<float> off(16, 1.0f), offR(16, 1.0f);
    run(off, offR, [&](const chain::Block& b) { chain::ownLevel(*engine, b); });
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(off[static_cast<std::size_t>(i)], std::pow(0.996f, static_cast<float>(i + 1)), 1e-5f);
}

TEST_F(ChainTest, WindsEnterAfterTheOwnSectionsAndAreStillHeardWithTheLayerOff)
{
    // The own voices are silent; HIGH PASS and HEAT are set hard. A wind at
    // 100 Hz must come out as it went in: it joins after them.
    set(param::karvelinOn, 0.0f);
    set(param::highPass, 2000.0f);
    set(param::heatOn, 1.0f);
    set(param::heat, 1.0f);
    set(param::escoria, 1.0f);
    const auto wind = sine(100.0, 9600, 0.5f);
    engine->windMain[0] = wind.data();
    engine->windMain[1] = wind.data();

    auto own = sine(100.0, 9600, 0.5f);
    auto ownR = own;
    runEffects(own, ownR);
    EXPECT_NEAR(peakFrom(own, 4800), 0.5f, 0.01f);

    // No wind buffers: nothing is added.
    engine = std::make_unique<Engine>();
    engine->prepare(kRate, 512);
    std::vector<float> l(480, 0.5f), r(480, 0.5f);
    runEffects(l, r);
    EXPECT_EQ(peakFrom(l, 0), 0.0f);
}

TEST_F(ChainTest, WindsAreReadFromTheBlockOffset)
{
    std::vector<float> wind(64);
    for (std::size_t i = 0; i < wind.size(); ++i)
        wind[i] = static_cast<float>(i);
    engine->windMain[0] = wind.data();
    engine->windMain[1] = wind.data();
    engine->blockOffset = 32;
    std::vector<float> l(16, 0.0f), r(16, 0.0f);
    run(l, r, [&](const chain::Block& b) { chain::winds(*engine, b); });
    EXPECT_EQ(l[0], 32.0f);
    EXPECT_EQ(r[15], 47.0f);
}

TEST_F(ChainTest, ToFilterWindsPassTheSecondFilter)
{
    set(param::cutoff, 200.0f);
    set(param::resonance, 0.0f);
    set(param::filterDrive, 0.0f);
    for (const float poles : {0.0f, 1.0f})
    {
        set(param::poles, poles);
        engine->toFilterState[0] = engine->toFilterState[1] = {};
        engine->toFilterCutoff = -1.0f;

        const auto high = sine(8000.0, 9600, 0.5f);
        engine->windToFilter[0] = engine->windToFilter[1] = high.data();
        std::vector<float> l(9600, 0.0f), r(9600, 0.0f);
        for (std::size_t o = 0; o < l.size(); o += 16)
        {
            engine->blockOffset = static_cast<int>(o);
            chain::toFilter(*engine, chain::Block{values, {l.data() + o, r.data() + o}, 16, kRate});
        }
        EXPECT_LT(peakFrom(l, 4800), 0.005f) << "poles " << poles;

        const auto low = sine(40.0, 9600, 0.5f);
        engine->windToFilter[0] = engine->windToFilter[1] = low.data();
        std::fill(l.begin(), l.end(), 0.0f);
        std::fill(r.begin(), r.end(), 0.0f);
        for (std::size_t o = 0; o < l.size(); o += 16)
        {
            engine->blockOffset = static_cast<int>(o);
            chain::toFilter(*engine, chain::Block{values, {l.data() + o, r.data() + o}, 16, kRate});
        }
        EXPECT_GT(peakFrom(l, 4800), 0.25f) << "poles " << poles;
    }

    // Without buffers the filter state stays as it was.
    const FilterState before = engine->toFilterState[0];
    engine->windToFilter[0] = nullptr;
    std::vector<float> l(16, 0.0f), r(16, 0.0f);
    chain::toFilter(*engine, chain::Block{values, {l.data(), r.data()}, 16, kRate});
    EXPECT_EQ(engine->toFilterState[0].ladder[3], before.ladder[3]);
    EXPECT_EQ(l, std::vector<float>(16, 0.0f));
}

TEST_F(ChainTest, ToFilterSplitsItsCutoffAcrossTheChannels)
{
    set(param::cutoff, 1000.0f);
    set(param::split, 2.0f);
    set(param::poles, 1.0f);
    const auto wind = sine(1000.0, 9600, 0.2f);
    engine->windToFilter[0] = engine->windToFilter[1] = wind.data();
    std::vector<float> l(9600, 0.0f), r(9600, 0.0f);
    for (std::size_t o = 0; o < l.size(); o += 16)
    {
        engine->blockOffset = static_cast<int>(o);
        chain::toFilter(*engine, chain::Block{values, {l.data() + o, r.data() + o}, 16, kRate});
    }
    // Left sits an octave below 1 kHz, right an octave above.
    EXPECT_LT(peakFrom(l, 4800), 0.5f * peakFrom(r, 4800));
    EXPECT_NEAR(std::exp2(engine->toFilterCutoff), 1000.0f, 0.5f);
}

TEST_F(ChainTest, ToFilterTurnsABadOutputIntoSilenceAndRecovers)
{
    std::vector<float> wind(32, 0.1f);
    wind[3] = std::nanf("");
    engine->windToFilter[0] = engine->windToFilter[1] = wind.data();
    for (const float poles : {0.0f, 1.0f})
    {
        set(param::poles, poles);
        std::vector<float> l(32, 0.0f), r(32, 0.0f);
        for (std::size_t o = 0; o < l.size(); o += 16)
        {
            engine->blockOffset = static_cast<int>(o);
            chain::toFilter(*engine, chain::Block{values, {l.data() + o, r.data() + o}, 16, kRate});
        }
        for (const float v : l)
            ASSERT_TRUE(std::isfinite(v)) << "poles " << poles;
        EXPECT_GT(l[31], 0.0f);
    }
}

TEST_F(ChainTest, EchoTimeFollowsTheTempoWithinItsLimits)
{
    struct Case
    {
        float division;
        double bpm;
        double samples;
    };
    const Case cases[] = {
        {10.0f, 120.0, 24000.0},
        {0.0f, 6000.0, 32.0},    // 30 samples raised to 32
        {12.0f, 20.0, 187200.0}, // 12 s limited to 3.9 s
        {10.0f, 0.0, 144000.0},  // a tempo of 0 counts as 20
    };
    set(param::echoOn, 1.0f);
    for (const auto& c : cases)
    {
        set(param::echoTime, c.division);
        engine->echo.clear();
        float none[1]{};
        chain::echo(*engine, chain::Block{values, {none, none}, 0, kRate}, c.bpm);
        EXPECT_DOUBLE_EQ(engine->echo.getDelay(), c.samples) << "division " << c.division << " at " << c.bpm;
    }
}

// ECHO and SPACE share their fade: on at once when first seen on, 20 ms out,
// cleared in the block that reaches silence, resumed without clearing when
// switched back on before that.
struct FadedCase
{
    const char* name;
    int onIndex;
    float Engine::*fade;
};

class FadedEffectTest : public ChainTest, public ::testing::WithParamInterface<FadedCase>
{
protected:
    void section(std::vector<float>& l, std::vector<float>& r)
    {
        run(l, r,
            [&](const chain::Block& b)
            {
                if (GetParam().onIndex == param::echoOn)
                    chain::echo(*engine, b, 120.0);
                else
                    chain::space(*engine, b);
            });
    }
    float& fade() { return (*engine).*(GetParam().fade); }
};

TEST_P(FadedEffectTest, FadesOutClearsAndComesBackEmpty)
{
    set(param::echoTime, 4.0f); // 1/16: 6000 samples
    set(param::echoFeedback, 0.8f);
    set(param::echoLevel, 1.0f);
    set(GetParam().onIndex, 1.0f);

    auto l = sine(220.0, 9600, 0.5f);
    auto r = l;
    section(l, r);
    EXPECT_EQ(fade(), 1.0f);

    // Off for 10 ms and back on: the tail resumes from where the fade stood.
    set(GetParam().onIndex, 0.0f);
    std::vector<float> quiet(480, 0.0f), quietR(480, 0.0f);
    section(quiet, quietR);
    EXPECT_NEAR(fade(), 0.5f, 1e-3f);
    set(GetParam().onIndex, 1.0f);
    std::vector<float> back(16, 0.0f), backR(16, 0.0f);
    section(back, backR);
    EXPECT_NEAR(fade(), 0.5f + 16.0f / 960.0f, 1e-3f);
    std::vector<float> tail(2400, 0.0f), tailR(2400, 0.0f);
    section(tail, tailR);
    EXPECT_GT(peakFrom(tail, 0), 0.01f);

    // Off for good: silent after 20 ms, then cleared.
    set(GetParam().onIndex, 0.0f);
    std::vector<float> out(976, 0.0f), outR(976, 0.0f);
    section(out, outR);
    EXPECT_EQ(fade(), 0.0f);
    EXPECT_EQ(peakFrom(std::vector<float>(out.end() - 16, out.end()), 0), 0.0f);

    set(GetParam().onIndex, 1.0f);
    std::vector<float> again(9600, 0.0f), againR(9600, 0.0f);
    section(again, againR);
    EXPECT_EQ(peakFrom(again, 0), 0.0f);
    EXPECT_EQ(peakFrom(againR, 0), 0.0f);
}

std::string fadedName(const ::testing::TestParamInfo<FadedCase>& param)
{
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(EchoAndSpace, FadedEffectTest,
                         ::testing::Values(FadedCase{"Echo", param::echoOn, &Engine::echoFade},
                                           FadedCase{"Space", param::spaceOn, &Engine::spaceFade}),
                         fadedName);

TEST_F(ChainTest, OutputGainWidthAndCeiling)
{
    // -24 dB after the glide.
    set(param::output, -24.0f);
    std::vector<float> l(12000, 0.0f), r(12000, 0.0f);
    run(l, r, [&](const chain::Block& b) { chain::master(*engine, b); });
    EXPECT_NEAR(engine->outGain, 0.0631f, 1e-4f);

    // Width on a fresh engine at 0 dB: the first sample passes the DC
    // blocker unchanged.
    struct Case
    {
        float width;
        float left;
        float right;
    };
    for (const Case c : {Case{0.0f, 0.1f, 0.1f}, Case{1.0f, 0.2f, 0.0f}, Case{2.0f, 0.3f, -0.1f}})
    {
        engine = std::make_unique<Engine>();
        engine->prepare(kRate, 512);
        set(param::output, 0.0f);
        set(param::width, c.width);
        std::vector<float> a(1, 0.2f), b(1, 0.0f);
        run(a, b, [&](const chain::Block& blk) { chain::master(*engine, blk); });
        EXPECT_FLOAT_EQ(a[0], c.left) << "width " << c.width;
        EXPECT_NEAR(b[0], c.right, 1e-7f) << "width " << c.width;
    }

    EXPECT_EQ(chain::outputClip(0.9f), 0.9f);
    EXPECT_EQ(chain::outputClip(-0.5f), -0.5f);
    EXPECT_NEAR(chain::outputClip(1.5f), 0.999999f, 1e-6f);
    EXPECT_LT(chain::outputClip(1.5f), 1.0f);
    EXPECT_LT(chain::outputClip(1.0e30f), 1.0f);
    EXPECT_GT(chain::outputClip(-1.0e30f), -1.0f);
}

TEST_F(ChainTest, BadSamplesComeOutAsSilenceAndTheNextOnesPlay)
{
    std::vector<float> l(32, 0.25f), r(32, 0.25f);
    l[3] = std::nanf("");
    r[5] = -std::numeric_limits<float>::infinity();
    runEffects(l, r);
    EXPECT_EQ(l[3], 0.0f);
    EXPECT_EQ(r[5], 0.0f);
    for (std::size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << i;
        ASSERT_LT(std::abs(l[i]), 1.0f);
    }
    EXPECT_GT(l[4], 0.2f); // the blocker started afresh
    EXPECT_GT(std::abs(l[31]), 0.0f);
}

// The smoothers keep the target they are given, so one block with a value
// that is not finite must not leave them holding it: a second later the
// chain plays as if the block had been normal.
TEST_F(ChainTest, ANonFiniteValueForOneBlockDoesNotLatch)
{
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        int index;
        float bad;
        bool toFilter; // the signal comes as winds routed TO FILTER, not as the own voices
    };
    const Case cases[] = {
        {"KARVELIN LEVEL NaN", param::karvelinLevel, kNan, false},
        {"KARVELIN LEVEL inf", param::karvelinLevel, kInf, false},
        {"WIDTH NaN", param::width, kNan, false},
        {"CUTOFF NaN", param::cutoff, kNan, true},
        {"OUT inf", param::output, kInf, false},
        {"HEAT NaN", param::heat, kNan, false},
    };

    constexpr int kBlocks = 4500; // 1.5 s
    const auto signal = sine(220.0, kBlocks * Engine::kBlock, 0.3f);
    const auto tailRms = [&](const Case& c, bool bad)
    {
        auto e = std::make_unique<Engine>();
        e->prepare(kRate, 512);
        Engine::ValueArray v = values;
        v[param::heatOn] = 1.0f;
        std::vector<float> l(signal.size(), 0.0f), r(signal.size(), 0.0f);
        if (c.toFilter)
            e->windToFilter[0] = e->windToFilter[1] = signal.data();
        else
            l = r = signal;

        double sum = 0.0;
        for (int b = 0; b < kBlocks; ++b)
        {
            const int o = b * Engine::kBlock;
            v[static_cast<std::size_t>(c.index)] =
                bad && b == 100 ? c.bad : values[static_cast<std::size_t>(c.index)];
            e->blockOffset = o;
            e->effects(v, l.data() + o, r.data() + o, Engine::kBlock, 120.0);
            if (b >= 3000)
                for (int i = o; i < o + Engine::kBlock; ++i)
                    sum += double(l[static_cast<std::size_t>(i)]) * l[static_cast<std::size_t>(i)];
        }
        return std::sqrt(sum / (1500.0 * Engine::kBlock));
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const double normal = tailRms(c, false);
        ASSERT_GT(normal, 0.05);
        EXPECT_NEAR(tailRms(c, true) / normal, 1.0, 1e-3);
    }
}

TEST_F(ChainTest, AnEmptyBlockOnlySettlesWhatIsUnset)
{
    set(param::tapsOn, 1.0f);
    set(param::spaceOn, 1.0f);
    float none[1]{0.5f};
    engine->effects(values, none, none, 0, 120.0);
    EXPECT_EQ(engine->tapsFade, 1.0f);
    EXPECT_EQ(engine->echoFade, 0.0f);
    EXPECT_EQ(engine->spaceFade, 1.0f);
    EXPECT_EQ(engine->ownLevel, 1.0f);
    EXPECT_EQ(engine->widthNow, 1.0f);
    EXPECT_EQ(engine->outGain, 1.0f);
    EXPECT_EQ(none[0], 0.5f);
}

TEST_F(ChainTest, TheWholeChainAllocatesNothing)
{
    for (const int on : {param::heatOn, param::tapsOn, param::echoOn, param::spaceOn})
        set(on, 1.0f);
    set(param::highPass, 100.0f);
    set(param::escoria, 0.3f);
    set(param::bits, 0.5f);
    const auto wind = sine(330.0, 64, 0.3f);
    engine->windMain[0] = engine->windMain[1] = wind.data();
    engine->windToFilter[0] = engine->windToFilter[1] = wind.data();
    auto l = sine(110.0, 64, 0.5f);
    auto r = l;

    test::AllocationScope scope;
    for (int b = 0; b < 400; ++b)
    {
        if (b == 200) // switching off fades out and clears in the audio thread too
            for (const int on : {param::tapsOn, param::echoOn, param::spaceOn})
                set(on, 0.0f);
        engine->blockOffset = 16 * (b % 4);
        engine->effects(values, l.data() + 16 * (b % 4), r.data() + 16 * (b % 4), 16, 120.0);
    }
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(engine->spaceFade, 0.0f);
}

} // namespace
} // namespace vorl::karvelin
