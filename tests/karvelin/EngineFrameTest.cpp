/*
 * Follows an Engine through its life on the heap: what the constructor leaves, what prepare sizes
 * and limits, what reset clears and what it keeps. The reset tests share one helper that fills a
 * prepared engine with telltale values, so prepare has to run before it or the buffers it fills
 * are still empty. The later tests cover the record ring, first on one thread for capacity and
 * order, then between a producer and a consumer. The last one checks that the driver passes its
 * value array on by address, and that a note and its rendering allocate nothing.
 */
#include "engines/freskavi/Wavetables.h"
#include "engines/karvelin/Engine.h"
#include "engines/karvelin/ModTables.h"
#include "support/AllocationCounter.h"
#include "support/KarvelinDriver.h"

#include "engines/karvelin/ParamIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

namespace
{

using vorl::karvelin::EnvState;
using Engine = vorl::karvelin::Engine;

// The comparison is exact, so a tiny remainder or a NaN fails it. An empty vector passes, which is
// why sizes are checked separately.
bool allZero(const std::vector<float>& v)
{
    return std::all_of(v.begin(), v.end(), [](float x) { return x == 0.0f; });
}

TEST(EngineFrame, ConstructionState)
{
    auto e = std::make_unique<Engine>();
    EXPECT_EQ(e->sampleRate, 48000.0);
    EXPECT_EQ(e->internalRate, 96000.0);
    EXPECT_EQ(e->blockSize, 512);
    EXPECT_EQ(e->lastMode, -1);
    EXPECT_EQ(e->lastUnison, -1);
    EXPECT_EQ(e->values, nullptr);
    EXPECT_FLOAT_EQ(e->lastNote, 60.0f);
    EXPECT_EQ(e->blockBeat, -1.0);
    EXPECT_EQ(e->recordLane.load(), -1);
    EXPECT_EQ(e->recordBase.load(), -1);
    EXPECT_EQ(e->recordsWaiting(), 0);
    // The ring has 64 slots but holds 63 records: one slot stays free so that full and empty can
    // be told apart.
    EXPECT_EQ(e->recordFifo.getTotalSize(), 64);
    // The constructor leaves the work buffers empty; prepare gives them their size.
    EXPECT_TRUE(e->overL.empty());

    for (int i = 0; i < Engine::kNumVoices; ++i)
    {
        auto& v = e->voices[i];
        EXPECT_FALSE(v.active || v.gate);
        EXPECT_EQ(v.note, 60);
        EXPECT_FLOAT_EQ(v.velocity, 0.8f);
        // Each voice has its own fixed seed, 977 apart: voice 2 starts from 24301 + 1954 = 26255.
        // Comparing the first draw with a freshly seeded generator pins the seed, and it also
        // advances the voice's generator by one.
        juce::Random seeded(24301 + 977 * i);
        EXPECT_EQ(v.random.nextInt(), seeded.nextInt()) << "voice " << i;
    }

    // The four seeds lie 31 apart and are written out in full, so a change to any lane's random
    // sequence shows up here.
    const juce::int64 laneSeeds[] = {0xC0FFEE, 0xC1000D, 0xC1002C, 0xC1004B};
    for (int n = 0; n < Engine::kNumLanes; ++n)
    {
        auto& lane = e->lanes[n];
        EXPECT_EQ(lane.stepCount, Engine::kNoStep);
        EXPECT_EQ(lane.ratchets, 1);
        EXPECT_EQ(e->laneLength[n], 16);
        juce::Random seeded(laneSeeds[n]);
        EXPECT_EQ(lane.random.nextInt(), seeded.nextInt()) << "lane " << n;
    }

    // Chain levels not yet set jump to their targets at first use.
    for (float level : {e->tapsFade, e->ownLevel, e->echoFade, e->spaceFade, e->widthNow, e->toFilterCutoff})
        EXPECT_EQ(level, -1.0f);
    // The output gain has no unset mark: it starts at unity and glides from there, unlike the
    // levels above.
    EXPECT_EQ(e->outGain, 1.0f);
}

// The first two fields are what prepare is given; the others are the rates and buffer lengths it
// must arrive at.
struct PrepareCase
{
    double rate;
    int block;
    double sampleRate;
    int blockSize;
    std::size_t comb;
    std::size_t taps;
};

TEST(EngineFrame, PrepareSizes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Rates below 8000, zero, negative or not finite all end at 8000, and blocks below 16 at 16. A
    // tap line is eight seconds plus 8 samples, so 8 * 8000 + 8 = 64008. The comb lengths fit 2/15
    // of the rate, rounded down, plus 8: 48000 gives 6400 + 8, and 8000 gives 1066 + 8 = 1074.
    const PrepareCase cases[] = {
        {48000.0, 512, 48000.0, 512, 6408, 8 * 48000 + 8},
        {44100.0, 256, 44100.0, 256, 5888, 8 * 44100 + 8},
        {96000.0, 64, 96000.0, 64, 12808, 8 * 96000 + 8},
        {4000.0, 8, 8000.0, 16, 1074, 64008},
        {0.0, 0, 8000.0, 16, 1074, 64008},
        {-44100.0, -5, 8000.0, 16, 1074, 64008},
        {nan, 512, 8000.0, 512, 1074, 64008},
        {inf, 512, 8000.0, 512, 1074, 64008},
        {-inf, 512, 8000.0, 512, 1074, 64008},
    };

    // One engine goes through all the cases, so every prepare after the first also has to resize
    // buffers left by another rate, growing at 96000 and shrinking right after it.
    auto e = std::make_unique<Engine>();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rate);
        e->prepare(c.rate, c.block);
        EXPECT_EQ(e->sampleRate, c.sampleRate);
        EXPECT_EQ(e->internalRate, 2.0 * c.sampleRate);
        EXPECT_EQ(e->blockSize, c.blockSize);
        for (const auto& v : e->voices)
        {
            ASSERT_EQ(v.combL.size(), c.comb);
            ASSERT_EQ(v.combR.size(), c.comb);
        }
        EXPECT_EQ(e->tapsLeft.size(), c.taps);
        EXPECT_EQ(e->tapsRight.size(), c.taps);
        // These lengths stay the same for every host block size, because the engine works in
        // pieces of 16 samples; the oversampled pair needs 32 for the doubled internal rate.
        EXPECT_EQ(e->overL.size(), 32u);
        EXPECT_EQ(e->overR.size(), 32u);
        for (const auto& s : e->scratch)
            EXPECT_EQ(s.size(), 16u);
        EXPECT_EQ(e->fxWetLeft.size(), 16u);
        EXPECT_EQ(e->fxWetRight.size(), 16u);
        EXPECT_EQ(e->echo.getSampleRate(), c.sampleRate);
        EXPECT_EQ(e->space.getSampleRate(), c.sampleRate);
    }
}

TEST(EngineFrame, PrepareBuildsEveryTableTheAudioThreadReads)
{
    auto e = std::make_unique<Engine>();
    e->prepare(48000.0, 512);

    // Counting starts only after prepare. A table still waiting to be built on the heap at its
    // first use would allocate inside this scope.
    vorl::test::AllocationScope scope;
    vorl::freskavi::tables();
    vorl::karvelin::movable();
    vorl::karvelin::scaleSets();
    Engine::HalfBand::coeffs();
    EXPECT_EQ(scope.count(), 0u);
}

// Puts every field reset touches, and every field it must keep, away from
// its reset value.
void dirty(Engine& e, const Engine::ValueArray& values)
{
    for (auto& v : e.voices)
    {
        v.active = v.gate = true;
        v.note = 70;
        v.pitch = 68.0f;
        v.phase[0] = 0.25;
        v.env1 = {EnvState::kSustain, 0.5f};
        v.env2 = {EnvState::kDecay, 0.5f};
        v.filter[1].svfLow = 0.3f;
        v.combDampL = 0.2f;
        // Filling works on the length prepare has set; on an unprepared engine these lines would
        // write nothing.
        std::fill(v.combL.begin(), v.combL.end(), 0.5f);
        std::fill(v.combR.begin(), v.combR.end(), 0.5f);
    }
    e.activeVoices = 12;
    e.voiceStamp = 40;
    e.pedal = true;
    e.noteCount = 3;
    std::fill(std::begin(e.keyHeld), std::end(e.keyHeld), true);
    std::fill(std::begin(e.keyVelocity), std::end(e.keyVelocity), 0.6f);
    for (auto& lane : e.lanes)
    {
        lane.stepCount = 9;
        lane.out = lane.smooth = lane.target = 0.7f;
        lane.slide = true;
        lane.flash = 0.5f;
        lane.ratchets = 3;
        lane.lastCycle = 4;
        std::fill(std::begin(lane.mutation), std::end(lane.mutation), 0.1f);
    }
    e.beat = 7.0;
    e.blockBeat = 6.5;
    e.lanesRunning = true;
    // The half-band memory is filled by pushing ones. The reset test then pushes zeros, and any
    // output other than 0 would come from these samples.
    for (int i = 0; i < 40; ++i)
    {
        e.halfBandL.push(1.0f, 1.0f);
        e.halfBandR.push(1.0f, 1.0f);
    }
    e.highPassState[0][1] = e.heatState[1][0] = e.dcState[1][1] = 0.4f;
    e.holdLeft = e.holdRight = e.holdCounter = 0.4f;
    e.tapsLow[0] = 0.4f;
    std::fill(e.tapsLeft.begin(), e.tapsLeft.end(), 0.5f);
    std::fill(e.tapsRight.begin(), e.tapsRight.end(), 0.5f);
    e.tapsWrite = 100;
    e.tapTimes[0] = 900.0f;
    e.tapsFade = e.ownLevel = e.echoFade = e.spaceFade = e.widthNow = 0.5f;
    e.toFilterState[0].ladder[2] = 0.3f;
    // The cutoff is held as the base-2 logarithm of its frequency, so 10 stands for 1024 Hz.
    e.toFilterCutoff = 10.0f;
    e.heatAmount = 0.3f;
    std::fill(std::begin(e.scope), std::end(e.scope), 0.5f);
    e.scopeWrite = 77;
    e.outPeak = e.glow = 0.9f;

    // Everything from here on must survive a reset. The part above mixes both kinds: note, pitch,
    // phase, voiceStamp, keyVelocity, flash, ratchets, lastCycle, tapTimes, heatAmount and
    // scopeWrite are kept too.
    e.holdWasOn = true;
    e.pitchBend = 0.5f;
    e.modWheel = 0.25f;
    e.lastMode = 3;
    e.lastUnison = 2;
    e.noteOnCount = 11;
    // Only the address is stored, so the caller's array has to stay alive for as long as the
    // engine may read through it.
    e.values = &values;
    e.lastNote = 67.0f;
    e.recordLane = 2;
    e.recordBase = 50;
    e.pushRecord({1, 2, 0.5f});
    e.laneLength[2] = 5;
    e.hold = true;
    e.windMain[0] = e.windMain[1] = values.data();
    e.windMod[420] = 0.125f;
}

TEST(EngineFrame, ResetClearsRunningStateAndKeepsTheRest)
{
    auto e = std::make_unique<Engine>();
    e->prepare(48000.0, 512);
    Engine::ValueArray values{};
    dirty(*e, values);

    {
        // The scope closes before the checks begin, so that only reset itself is counted.
        vorl::test::AllocationScope scope;
        e->reset();
        EXPECT_EQ(scope.count(), 0u);
    }

    // Cleared.
    for (const auto& v : e->voices)
    {
        EXPECT_FALSE(v.active || v.gate);
        EXPECT_EQ(v.env1.stage, EnvState::kIdle);
        EXPECT_EQ(v.env2.level, 0.0f);
        EXPECT_EQ(v.filter[1].svfLow, 0.0f);
        EXPECT_EQ(v.combDampL, 0.0f);
        EXPECT_TRUE(allZero(v.combL) && allZero(v.combR));
    }
    EXPECT_EQ(e->activeVoices, 0);
    EXPECT_FALSE(e->pedal);
    EXPECT_EQ(e->noteCount, 0);
    EXPECT_TRUE(std::none_of(std::begin(e->keyHeld), std::end(e->keyHeld), [](bool b) { return b; }));
    for (const auto& lane : e->lanes)
    {
        EXPECT_EQ(lane.stepCount, Engine::kNoStep);
        // Adding the fields up is enough because each was set to a positive 0.7: one left alone
        // would lift the sum above 0.
        EXPECT_EQ(lane.out + lane.smooth + lane.target, 0.0f);
        EXPECT_FALSE(lane.slide);
        EXPECT_TRUE(std::all_of(std::begin(lane.mutation), std::end(lane.mutation),
                                [](float m) { return m == 0.0f; }));
    }
    EXPECT_EQ(e->beat, 0.0);
    EXPECT_EQ(e->blockBeat, -1.0);
    EXPECT_FALSE(e->lanesRunning);
    EXPECT_EQ(e->halfBandL.push(0.0f, 0.0f), 0.0f); // nothing of the earlier input remains
    EXPECT_EQ(e->halfBandR.push(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(e->highPassState[0][1] + e->heatState[1][0] + e->dcState[1][1], 0.0f);
    EXPECT_EQ(e->holdLeft + e->holdRight + e->holdCounter + e->tapsLow[0], 0.0f);
    EXPECT_TRUE(allZero(e->tapsLeft) && allZero(e->tapsRight));
    EXPECT_EQ(e->tapsWrite, 0);
    // Back to -1, not 0: at its next use each level then jumps to its target, where a 0 would make
    // it glide up from silence.
    for (float level : {e->tapsFade, e->ownLevel, e->echoFade, e->spaceFade, e->widthNow, e->toFilterCutoff})
        EXPECT_EQ(level, -1.0f);
    EXPECT_EQ(e->toFilterState[0].ladder[2], 0.0f);
    EXPECT_TRUE(std::all_of(std::begin(e->scope), std::end(e->scope), [](float x) { return x == 0.0f; }));
    EXPECT_EQ(e->outPeak + e->glow, 0.0f);

    // Kept.
    for (const auto& v : e->voices)
    {
        EXPECT_EQ(v.note, 70);
        EXPECT_EQ(v.pitch, 68.0f);
        EXPECT_EQ(v.phase[0], 0.25);
    }
    for (const auto& lane : e->lanes)
    {
        EXPECT_EQ(lane.flash, 0.5f);
        EXPECT_EQ(lane.ratchets, 3);
        EXPECT_EQ(lane.lastCycle, 4);
    }
    EXPECT_EQ(e->voiceStamp, 40u);
    EXPECT_EQ(e->tapTimes[0], 900.0f);
    // HEAT's amount is not put back, so after a reset it goes on gliding from where it stood.
    EXPECT_EQ(e->heatAmount, 0.3f);
    EXPECT_EQ(e->scopeWrite, 77);
    EXPECT_TRUE(e->holdWasOn);
    EXPECT_EQ(e->pitchBend, 0.5f);
    EXPECT_EQ(e->modWheel, 0.25f);
    EXPECT_EQ(e->lastMode, 3);
    EXPECT_EQ(e->lastUnison, 2);
    EXPECT_EQ(e->noteOnCount.load(), 11);
    EXPECT_EQ(e->values, &values);
    EXPECT_EQ(e->lastNote, 67.0f);
    // Reset releases the held keys but keeps their last velocities.
    EXPECT_TRUE(
        std::all_of(std::begin(e->keyVelocity), std::end(e->keyVelocity), [](float x) { return x == 0.6f; }));
    EXPECT_EQ(e->recordLane.load(), 2);
    EXPECT_EQ(e->recordBase.load(), 50);
    // The record pushed beforehand is still waiting, so a reset loses nothing the reader has yet
    // to collect.
    EXPECT_EQ(e->recordsWaiting(), 1);
    EXPECT_EQ(e->laneLength[2], 5);
    EXPECT_TRUE(e->hold);
    // The wind pointers stay attached, so the buffers behind them must still be valid when the
    // engine next runs.
    EXPECT_EQ(e->windMain[1], values.data());
    EXPECT_EQ(e->windMod[420], 0.125f);
}

TEST(EngineFrame, PrepareAgainResizesAndResets)
{
    auto e = std::make_unique<Engine>();
    e->prepare(48000.0, 512);
    Engine::ValueArray values{};
    dirty(*e, values);
    e->prepare(44100.0, 128);

    EXPECT_EQ(e->voices[31].combL.size(), 5888u);
    // Shrinking a vector keeps its old contents, so the 0.5 written earlier would remain here if
    // prepare did not also clear the line.
    EXPECT_TRUE(allZero(e->voices[31].combR));
    EXPECT_FALSE(e->voices[0].active);
    EXPECT_EQ(e->lanes[0].stepCount, Engine::kNoStep);
    EXPECT_EQ(e->windMod[420], 0.125f); // prepare leaves the wind offsets too
}

TEST(EngineFrame, RecordRingKeepsSixtyThreeAndNeverOverwrites)
{
    auto e = std::make_unique<Engine>();
    for (int i = 0; i < 63; ++i)
        ASSERT_TRUE(e->pushRecord({i % 4, i % 32, static_cast<float>(i)}));

    {
        vorl::test::AllocationScope scope;
        // A full ring refuses the new record and leaves the old ones alone. The negative values
        // would stand out in the reads below if one had been stored after all.
        EXPECT_FALSE(e->pushRecord({0, 0, -1.0f}));
        EXPECT_FALSE(e->pushRecord({0, 0, -2.0f}));
        EXPECT_EQ(scope.count(), 0u);
    }
    EXPECT_EQ(e->recordsWaiting(), 63);

    // Read part, write across the wrap, read the rest: order is kept.
    Engine::LaneRecord out[64];
    ASSERT_EQ(e->popRecords(out, 40), 40);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(out[i].value, static_cast<float>(i));
    // After 40 reads 23 records remain, and these 40 fill the ring to 63 again. The first goes
    // into the last slot, the second into slot 0, so the write crosses the end.
    for (int i = 63; i < 103; ++i)
        ASSERT_TRUE(e->pushRecord({1, 3, static_cast<float>(i)}));
    EXPECT_FALSE(e->pushRecord({0, 0, -3.0f}));

    int next = 40;
    // The 63 records come out as 32, then 31, and the following 0 ends the loop.
    for (int taken; (taken = e->popRecords(out, 32)) > 0;)
        for (int i = 0; i < taken; ++i)
            EXPECT_EQ(out[i].value, static_cast<float>(next++));
    EXPECT_EQ(next, 103);
    EXPECT_EQ(e->popRecords(out, 0), 0);
    EXPECT_EQ(e->popRecords(out, -5), 0);
}

TEST(EngineFrame, RecordRingAcrossThreads)
{
    auto e = std::make_unique<Engine>();
    constexpr int total = 20000;

    std::thread producer(
        [&e]
        {
            // The counter moves on only after a successful push, so a record refused by a full
            // ring is offered again and none is skipped.
            for (int i = 0; i < total;)
                if (e->pushRecord({i % 4, i % 32, static_cast<float>(i)}))
                    ++i;
                else
                    std::this_thread::yield();
        });

    int expected = 0;
    // Results are gathered in a flag and checked after the join. An assertion that returned early
    // would destroy a thread still joinable, which ends the program.
    bool inOrder = true;
    Engine::LaneRecord out[32];
    while (expected < total)
    {
        const int taken = e->popRecords(out, 32);
        // Lane and step are derived from the same counter as the value, so a record mixing parts
        // of two writes is noticed. Floats hold whole numbers up to 20000 exactly.
        for (int i = 0; i < taken; ++i, ++expected)
            inOrder = inOrder && out[i].value == static_cast<float>(expected) &&
                      out[i].lane == expected % 4 && out[i].step == expected % 32;
        if (taken == 0)
            std::this_thread::yield();
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(e->recordsWaiting(), 0);
}

// The driver stands in for the processor: a chunked block reaches the engine
// with the chunk's values.
TEST(EngineFrame, DriverHandsTheValueArrayToTheEngine)
{
    vorl::test::KarvelinDriver d(44100.0, 256);
    EXPECT_EQ(d->sampleRate, 44100.0);
    d.set(vorl::karvelin::param::voiceMode, 3.0f);
    // 150 samples are nine pieces of 16 and a remainder of 6, so a partial piece is rendered too.
    const auto& out = d.render(150);
    EXPECT_EQ(out.getNumSamples(), 150);
    // Comparing addresses shows that the engine reads the driver's own array and not a copy. It is
    // an ASSERT because the next line follows the pointer.
    ASSERT_EQ(d->values, &d.values);
    // The plain number pins the position of param::voiceMode in the array; renumbering the
    // parameters breaks this line.
    EXPECT_EQ((*d->values)[347], 3.0f);

    d.render(150);
    // Two renders have run by now, so the count covers only the note and the block that plays it.
    vorl::test::AllocationScope scope;
    d.noteOn(60, 100, 70);
    d.render(150);
    EXPECT_EQ(scope.count(), 0u);
}

} // namespace
