// The step lanes: where each DIRECTION lands, the clock, rates and swing,
// the acts and ratchets, MUTATE, the backward-jump reset, and what the lane
// outputs move in the modulation frame.

#include "engines/karvelin/Lanes.h"

#include "engines/karvelin/ModTables.h"
#include "engines/karvelin/Params.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace vorl::karvelin
{
namespace
{

struct PositionCase
{
    int direction;
    std::int64_t stepCount;
    int length;
    int expected;
};

TEST(LanePosition, FixedDirectionsFollowTheirPatterns)
{
    const PositionCase cases[] = {
        // FORWARD wraps at the length; a negative count sits on step 0.
        {dirForward, 0, 4, 0},
        {dirForward, 5, 4, 1},
        {dirForward, -3, 4, 0},
        {dirForward, 33, 40, 1}, // lengths above 32 count as 32
        // BACKWARD runs 3 2 1 0 3 ...; a negative count sits on the last step.
        {dirBackward, 0, 4, 3},
        {dirBackward, 1, 4, 2},
        {dirBackward, 3, 4, 0},
        {dirBackward, 4, 4, 3},
        {dirBackward, -1, 4, 3},
        // A single step or none is always step 0, whatever the direction.
        {dirForward, 7, 1, 0},
        {dirBackward, 7, 1, 0},
        {dirPendulum, 7, 0, 0},
        {dirRandom, 7, 1, 0},
        {dirDrunk, 7, 1, 0},
        // Directions outside the list are clamped to it.
        {-5, 6, 4, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::lanePosition(c.direction, c.stepCount, c.length, 0), c.expected)
            << "direction " << c.direction << " step " << c.stepCount << " length " << c.length;
}

TEST(LanePosition, PendulumDoesNotRepeatItsEnds)
{
    const std::vector<int> two = {0, 1, 0, 1, 0, 1};
    const std::vector<int> four = {0, 1, 2, 3, 2, 1, 0, 1, 2};
    const std::vector<int> five = {0, 1, 2, 3, 4, 3, 2, 1, 0, 1};
    for (const auto* pattern : {&two, &four, &five})
    {
        const int length = pattern == &two ? 2 : pattern == &four ? 4 : 5;
        for (std::size_t m = 0; m < pattern->size(); ++m)
            EXPECT_EQ(Engine::lanePosition(dirPendulum, static_cast<std::int64_t>(m), length, 0),
                      (*pattern)[m])
                << "length " << length << " step " << m;
    }
}

TEST(LanePosition, RandomIsTheLanesRepeatableDice)
{
    for (int lane = 0; lane < 4; ++lane)
        for (std::int64_t m = 0; m < 200; ++m)
        {
            const int expected = static_cast<int>(std::floor(
                7.0f * hashUnit(static_cast<std::uint64_t>(m), static_cast<std::uint64_t>(lane + 102))));
            ASSERT_EQ(Engine::lanePosition(dirRandom, m, 7, lane), expected)
                << "lane " << lane << " step " << m;
        }

    // Each lane rolls its own dice.
    int same = 0;
    for (std::int64_t m = 0; m < 200; ++m)
        same += Engine::lanePosition(dirRandom, m, 16, 0) == Engine::lanePosition(dirRandom, m, 16, 1);
    EXPECT_LT(same, 40);
}

// The walk written out from its description: the last 64 coin flips of the
// lane, bounced between the ends.
int drunkReference(std::int64_t m, int length, int lane)
{
    std::int64_t walk = 0;
    for (std::int64_t j = std::max<std::int64_t>(m, 64) - 64; j < std::max<std::int64_t>(m, 0); ++j)
        walk +=
            hashUnit(static_cast<std::uint64_t>(j), static_cast<std::uint64_t>(lane + 212)) >= 0.5f ? 1 : -1;
    const std::int64_t period = 2 * length - 2;
    const auto r = static_cast<int>(((walk % period) + period) % period);
    return r < length ? r : static_cast<int>(period) - r;
}

TEST(LanePosition, DrunkWalksOneStepAtATimeOverItsLastSixtyFourSteps)
{
    for (const int length : {2, 5, 16, 32})
        for (std::int64_t m = -2; m < 300; ++m)
            ASSERT_EQ(Engine::lanePosition(dirDrunk, m, length, 3), drunkReference(m, length, 3))
                << "length " << length << " step " << m;

    // While the whole walk is remembered each step moves by exactly one.
    for (std::int64_t m = 0; m < 64; ++m)
        EXPECT_EQ(
            std::abs(Engine::lanePosition(dirDrunk, m + 1, 8, 0) - Engine::lanePosition(dirDrunk, m, 8, 0)),
            1);
}

// An engine with every value at its default, lane 0 on a plain
// FORWARD pattern of 1/4-beat steps and the other lanes aimed nowhere.
class LanesTest : public ::testing::Test
{
protected:
    LanesTest()
    {
        for (int i = 0; i < kNumParams; ++i)
            values[static_cast<std::size_t>(i)] = getParamSpec(i).defaultValue;
        for (int n = 0; n < Engine::kNumLanes; ++n)
        {
            set(param::lane(n, param::laneDest), 0.0f);
            set(param::lane(n, param::laneRate), 4.0f);
            set(param::lane(n, param::laneLength), 4.0f);
            set(param::lane(n, param::laneDirection), dirForward);
            set(param::lane(n, param::laneMutate), 0.0f);
            for (int s = 0; s < Engine::kMaxSteps; ++s)
            {
                set(param::stepValue(n, s), 0.0f);
                set(param::stepAct(n, s), actOn);
            }
        }
        set(param::seqOn, 1.0f);
        set(param::trig, trigLane1); // only lane 0 strikes unless a test says otherwise
        set(param::swing, 0.0f);
        set(param::scale, 8.0f); // FREE
    }

    void set(int index, float v) { values[static_cast<std::size_t>(index)] = v; }
    void step(int lane, int s, float v, int act = actOn)
    {
        set(param::stepValue(lane, s), v);
        set(param::stepAct(lane, s), static_cast<float>(act));
    }

    void at(double position, int beatsPerBar = 4) { stepLanes(*engine, values, position, beatsPerBar); }
    Engine::Lane& lane(int n = 0) { return engine->lanes[n]; }

    // Voice 0 sounds with its envelopes part-way; a strike puts ENV 1 back
    // at the start of its attack.
    void soundVoice()
    {
        auto& v = engine->voices[0];
        v.active = true;
        v.gate = true;
        v.env1 = {EnvState::kSustain, 0.5f};
    }
    bool struck()
    {
        auto& v = engine->voices[0];
        const bool was = v.env1.stage == EnvState::kAttack && v.env1.level == 0.0f;
        v.env1 = {EnvState::kSustain, 0.5f};
        return was;
    }

    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    Engine::ValueArray values{};
};

struct RateCase
{
    int rate;
    int beatsPerBar;
    double position;
    std::int64_t stepCount;
};

TEST_F(LanesTest, RateSetsTheBeatsPerStep)
{
    const RateCase cases[] = {
        {0, 4, 1.0, 16},                   // 1/64: a sixteenth of a beat
        {4, 4, 1.1, 4},                    // 1/16: a quarter beat
        {5, 4, 1.2, 3},                    // 1/16D: 3/8 beat
        {10, 4, 2.5, 2},                   // 1/4: one beat
        {11, 4, 4.5, 2},                   // 1/2: two beats
        {12, 3, 7.0, 2},                   // 1 BAR of three beats
        {12, 1, 7.0, 7},                   // a bar of one beat, or none, counts one beat
        {12, 0, 7.0, 7},  {40, 4, 9.0, 2}, // clamped to 1 BAR
        {-3, 4, 1.0, 16},                  // clamped to 1/64
    };
    for (const auto& c : cases)
    {
        engine = std::make_unique<Engine>();
        set(param::lane(0, param::laneRate), static_cast<float>(c.rate));
        at(c.position, c.beatsPerBar);
        EXPECT_EQ(lane().stepCount, c.stepCount) << "rate " << c.rate << " at beat " << c.position;
        EXPECT_EQ(lane().step, static_cast<int>(c.stepCount % 4));
    }
}

TEST_F(LanesTest, SwingLengthensEvenStepsAndShortensOddOnes)
{
    // A slide from 0 to 1 shows how far into its step the lane is.
    set(param::swing, 0.5f);
    step(0, 1, 0.0f, actSlide);
    step(0, 2, 1.0f);

    at(0.374);
    EXPECT_EQ(lane().stepCount, 0);
    at(0.376);
    EXPECT_EQ(lane().stepCount, 1);
    at(0.4);
    EXPECT_EQ(lane().stepCount, 1);
    EXPECT_NEAR(lane().out, 0.2f, 1e-4f);
    at(0.499);
    EXPECT_EQ(lane().stepCount, 1);
    at(0.5);
    EXPECT_EQ(lane().stepCount, 2);
}

TEST_F(LanesTest, SlideGlidesToTheNextStepsValue)
{
    step(0, 0, 0.2f, actSlide);
    step(0, 1, 0.6f);
    at(0.0);
    EXPECT_FLOAT_EQ(lane().out, 0.2f);
    at(0.125);
    EXPECT_NEAR(lane().out, 0.4f, 1e-5f);
    EXPECT_TRUE(lane().slide);
}

TEST_F(LanesTest, RestHoldsAndTieChangesValueWithoutAStrike)
{
    soundVoice();
    step(0, 0, 0.2f);
    step(0, 1, 0.7f, actRest);
    step(0, 2, 0.9f, actTie);

    at(0.0);
    EXPECT_TRUE(struck());
    EXPECT_FLOAT_EQ(lane().out, 0.2f);
    EXPECT_FLOAT_EQ(lane().flash, 0.82f);

    at(0.25); // REST: the previous value stays
    EXPECT_FALSE(struck());
    EXPECT_FLOAT_EQ(lane().out, 0.2f);

    at(0.5); // TIE: the new value, no strike, no flash
    EXPECT_FALSE(struck());
    EXPECT_FLOAT_EQ(lane().out, 0.9f);
    EXPECT_FLOAT_EQ(lane().flash, 0.82f * 0.82f * 0.82f);
}

TEST_F(LanesTest, RatchetsStrikeForwardOncePerSubdivision)
{
    soundVoice();
    set(param::lane(0, param::laneRate), 10.0f); // one beat per step
    step(0, 0, 0.5f, actX3);

    // The step's first block already lies at half its length: the step
    // strikes, and the second third strikes too.
    at(0.5);
    EXPECT_EQ(lane().ratchets, 3);
    EXPECT_EQ(lane().ratchet, 1);
    EXPECT_TRUE(struck());

    at(0.6);
    EXPECT_FALSE(struck());
    at(0.7);
    EXPECT_EQ(lane().ratchet, 2);
    EXPECT_TRUE(struck());
    at(0.99);
    EXPECT_FALSE(struck());
    EXPECT_EQ(lane().ratchet, 2);
}

struct TrigCase
{
    int trig;
    float seq;
    bool laneZeroStrikes;
    bool laneTwoStrikes;
};

TEST_F(LanesTest, TrigChoosesWhichLanesStrike)
{
    const TrigCase cases[] = {
        {trigOff, 1.0f, false, false},     {trigLane1, 1.0f, true, false},
        {trigEveryLane, 1.0f, true, true}, {trigEveryLane, 0.0f, false, false},
        {trigLane1, 0.0f, false, false},
    };
    for (const auto& c : cases)
    {
        for (const int striking : {0, 2})
        {
            engine = std::make_unique<Engine>();
            soundVoice();
            set(param::trig, static_cast<float>(c.trig));
            set(param::seqOn, c.seq);
            // Only the lane under test reaches a striking act.
            for (int n = 0; n < Engine::kNumLanes; ++n)
                step(n, 0, 0.5f, n == striking ? actOn : actTie);
            at(0.0);
            EXPECT_EQ(struck(), striking == 0 ? c.laneZeroStrikes : c.laneTwoStrikes)
                << "TRIG " << c.trig << " SEQ " << c.seq << " lane " << striking;
        }
    }
}

TEST_F(LanesTest, MaybeRollsTheSameDiceOnEveryRun)
{
    set(param::lane(0, param::laneChance), 0.5f);
    set(param::lane(0, param::laneLength), 32.0f);
    for (int s = 0; s < 32; ++s)
        step(0, s, static_cast<float>(s) / 32.0f, actMaybe);

    auto run = [this]
    {
        engine = std::make_unique<Engine>();
        std::vector<float> outs;
        for (int m = 0; m < 128; ++m)
        {
            at(0.25 * m);
            outs.push_back(lane().out);
        }
        return outs;
    };

    const auto first = run();
    EXPECT_EQ(run(), first);

    int passed = 0;
    float held = 0.0f;
    for (int m = 0; m < 128; ++m)
    {
        const bool pass = 0.5f > hashUnit(static_cast<std::uint64_t>(m), 32);
        if (pass)
            held = static_cast<float>(m % 32) / 32.0f;
        passed += pass;
        ASSERT_FLOAT_EQ(first[static_cast<std::size_t>(m)], held) << "step " << m;
    }
    EXPECT_GT(passed, 30);
    EXPECT_LT(passed, 98);
}

TEST_F(LanesTest, MutateNudgesAtEveryPassAndDecaysWithoutDepth)
{
    // LENGTH 1: every step starts a pass, but the very first takes no draw.
    set(param::lane(0, param::laneLength), 1.0f);
    set(param::lane(0, param::laneMutate), 1.0f);
    at(0.0);
    EXPECT_EQ(lane().mutation[5], 0.0f);
    at(0.25);
    const float first = lane().mutation[5];
    EXPECT_NE(first, 0.0f);
    EXPECT_LE(std::abs(first), 0.16f);
    at(0.5);
    EXPECT_NE(lane().mutation[5], first);

    // Without depth a pass only decays what is there; within a pass nothing
    // changes.
    set(param::lane(0, param::laneLength), 4.0f);
    set(param::lane(0, param::laneMutate), 0.0f);
    at(1.0); // step 4, pass 1
    lane().mutation[0] = 0.5f;
    at(1.25);
    EXPECT_EQ(lane().mutation[0], 0.5f);
    at(2.0); // step 8, pass 2
    EXPECT_FLOAT_EQ(lane().mutation[0], 0.44f);
}

TEST_F(LanesTest, BackwardJumpTakesAFreshStepWithoutMutating)
{
    set(param::lane(0, param::laneMutate), 1.0f);
    step(0, 0, 0.3f);
    step(0, 2, 0.8f);
    at(0.5);
    at(1.0);
    at(1.5);
    lane().mutation[0] = 0.25f;

    at(0.0); // the host jumped back
    EXPECT_EQ(engine->blockBeat, 0.0);
    EXPECT_EQ(lane().stepCount, 0);
    for (const float offset : lane().mutation)
        EXPECT_EQ(offset, 0.0f);
    EXPECT_FLOAT_EQ(lane().out, 0.3f);
}

TEST_F(LanesTest, ClockRunsOnlyWhileFollowingOrSounding)
{
    Transport free;
    free.bpm = 120.0;

    advanceLanes(*engine, values, free, 0, 16);
    EXPECT_FALSE(engine->lanesRunning);
    EXPECT_EQ(engine->beat, 0.0);
    EXPECT_EQ(lane().stepCount, Engine::kNoStep);

    // A gated voice runs the free clock: 16 samples at 120 bpm and 48 kHz.
    soundVoice();
    advanceLanes(*engine, values, free, 0, 16);
    EXPECT_TRUE(engine->lanesRunning);
    EXPECT_DOUBLE_EQ(engine->beat, 16.0 * 2.0 / 48000.0);
    EXPECT_EQ(lane().stepCount, 0);

    // Following the host reads its position and leaves the free beat alone.
    Transport host;
    host.hosted = true;
    host.playing = true;
    host.bpm = 0.5; // counts as 120
    host.ppq = 3.0;
    const double beatBefore = engine->beat;
    advanceLanes(*engine, values, host, 4800, 16);
    EXPECT_EQ(engine->beat, beatBefore);
    EXPECT_DOUBLE_EQ(engine->blockBeat, 3.2);
    EXPECT_EQ(lane().stepCount, 12);

    // A position the host cannot mean does not break the step arithmetic.
    host.ppq = std::nan("");
    advanceLanes(*engine, values, host, 0, 16);
    EXPECT_EQ(lane().stepCount, 0);
}

TEST_F(LanesTest, PitchDestinationsJumpOthersGlide)
{
    set(param::lane(0, param::laneDest), 1.0f);  // PITCH
    set(param::lane(1, param::laneDest), 18.0f); // CUTOFF
    step(0, 0, 1.0f);
    step(1, 0, 1.0f);
    at(0.0);
    EXPECT_EQ(lane(0).smooth, 1.0f);
    EXPECT_FLOAT_EQ(lane(1).smooth, 0.45f);
    for (int i = 0; i < 9; ++i)
        at(0.01 * (i + 1));
    EXPECT_NEAR(1.0f - lane(1).smooth, 0.0025f, 0.0003f);
}

struct SourceCase
{
    int row;
    float x;
    float a;
    float pitch[4];
    float amp;
    float pan;
};

TEST(ModFrame, SourcesMoveTheirDestinationsKind)
{
    const SourceCase cases[] = {
        {0, 1.0f, 1.0f, {0, 0, 0, 0}, 1.0f, 0.0f},                   // OFF
        {1, 0.5f, 1.0f, {12, 12, 12, 12}, 1.0f, 0.0f},               // PITCH
        {3, 0.25f, -1.0f, {0, -6, 0, 0}, 1.0f, 0.0f},                // OSC 2 PITCH
        {5, 1.0f, 0.5f, {0, 0, 0, 12}, 1.0f, 0.0f},                  // WAVE 4 PITCH
        {29, 0.25f, 0.8f, {0, 0, 0, 0}, 1.0f - 0.8f * 0.75f, 0.0f},  // AMP, positive amount
        {29, 0.25f, -0.8f, {0, 0, 0, 0}, 1.0f - 0.8f * 0.25f, 0.0f}, // AMP, negative amount
        {30, 1.0f, 0.5f, {0, 0, 0, 0}, 1.0f, 0.5f},                  // PAN
        {38, 1.0f, 1.0f, {0, 0, 0, 0}, 1.0f, 0.0f},                  // LANE 2 AMOUNT: settled elsewhere
    };
    static const float base[kNumParams]{};
    for (const auto& c : cases)
    {
        ModFrame frame;
        frame.start(base);
        applyModSource(frame, c.x, c.a, c.row);
        for (int p = 0; p < 4; ++p)
            EXPECT_FLOAT_EQ(frame.pitch[p], c.pitch[p]) << "row " << c.row << " pitch " << p;
        EXPECT_FLOAT_EQ(frame.amp, c.amp) << "row " << c.row;
        EXPECT_FLOAT_EQ(frame.pan, c.pan) << "row " << c.row;
        for (int i = 0; i < kNumParams; ++i)
            ASSERT_EQ(frame.knob[i], 0.0f) << "row " << c.row << " moved parameter " << i;
    }
}

TEST(ModFrame, ParameterRowsMoveKnobPositionsAndTapsLevelMovesAllThree)
{
    static float base[kNumParams]{};
    base[314] = 0.5f;
    ModFrame frame;
    frame.start(base);
    applyModSource(frame, 0.5f, -0.4f, 18); // CUTOFF
    EXPECT_FLOAT_EQ(frame.knob[314], 0.3f);

    frame.start(base);
    applyModSource(frame, 1.0f, 0.25f, 31); // TAPS LEVEL
    for (const int p : {359, 360, 361})
        EXPECT_FLOAT_EQ(frame.knob[p], 0.25f);

    frame.start(base);
    applyModSource(frame, 1.0f, 0.25f, 99); // clamped to the last row, PONIENTE PAN
    EXPECT_FLOAT_EQ(frame.knob[559], 0.25f);
}

TEST_F(LanesTest, LaneOntoLaneAmountsAndSeqOff)
{
    static const float base[kNumParams]{};
    set(param::lane(0, param::laneDest), 38.0f); // LANE 2 AMOUNT
    set(param::lane(0, param::laneAmount), 1.0f);
    set(param::lane(1, param::laneDest), 18.0f); // CUTOFF
    set(param::lane(1, param::laneAmount), 0.5f);
    set(param::lane(2, param::laneDest), 39.0f); // its own amount row: nothing
    set(param::lane(2, param::laneAmount), 1.0f);
    lane(0).smooth = 1.0f;
    lane(1).smooth = 1.0f;
    lane(2).smooth = 1.0f;

    ModFrame frame;
    frame.start(base);
    modulateLanes(*engine, values, frame);
    EXPECT_FLOAT_EQ(frame.knob[314], 1.0f); // 0.5 raised by 1, clamped to 1

    set(param::lane(0, param::laneDest), 0.0f);
    frame.start(base);
    modulateLanes(*engine, values, frame);
    EXPECT_FLOAT_EQ(frame.knob[314], 0.5f);

    // SEQ off: nothing moves, even while the lanes step.
    set(param::seqOn, 0.0f);
    frame.start(base);
    modulateLanes(*engine, values, frame);
    EXPECT_EQ(frame.knob[314], 0.0f);
}

TEST_F(LanesTest, PitchOffsetsAreSnappedToTheScale)
{
    static const float base[kNumParams]{};
    set(param::lane(0, param::laneDest), 1.0f); // PITCH
    set(param::lane(0, param::laneAmount), 1.0f);
    lane(0).smooth = 0.3f; // 7.2 semitones

    for (const int scale : {0, 6, 8})
    {
        set(param::scale, static_cast<float>(scale));
        ModFrame frame;
        frame.start(base);
        modulateLanes(*engine, values, frame);
        EXPECT_FLOAT_EQ(frame.pitch[0], quantise(7.2f, scale)) << "scale " << scale;
    }
    EXPECT_FLOAT_EQ(quantise(7.2f, 0), 7.0f);
}

TEST_F(LanesTest, SteppingAndModulationAllocateNothing)
{
    static const float base[kNumParams]{};
    soundVoice();
    set(param::lane(1, param::laneDirection), dirDrunk);
    set(param::lane(2, param::laneDirection), dirRandom);
    set(param::lane(3, param::laneMutate), 1.0f);
    Transport host;
    host.hosted = true;
    host.playing = true;
    ModFrame frame;

    test::AllocationScope scope;
    for (int b = 0; b < 500; ++b)
    {
        host.ppq = 0.05 * b;
        advanceLanes(*engine, values, host, 0, 16);
        frame.start(base);
        modulateLanes(*engine, values, frame);
    }
    EXPECT_EQ(scope.count(), 0u);
}

} // namespace
} // namespace vorl::karvelin
