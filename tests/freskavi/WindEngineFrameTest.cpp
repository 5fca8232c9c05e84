/*
 * Checks the engine's state by reading and writing its members directly, without rendering audio.
 * A fresh engine comes with seeded generators and empty buffers, and prepare then settles the
 * sample rate, sizes the buffers and clears what was played. Running prepare again has to split
 * the state in two: notes, controllers, positions and audio history are reset, while the rack
 * pointers, generators and some running values carry on. The later tests therefore dirty the state
 * between two prepare calls and compare afterwards.
 */
#include "engines/freskavi/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{

using namespace vorl::freskavi;

TEST(WindEngineFrame, ConstructionSeedsEveryGeneratorAndAllocatesNothing)
{
    auto engine = std::make_unique<Engine>();

    // Two seeds are pinned as plain numbers beside the formulas in the loops: wind 3 gives 2577 +
    // 13 * 3 = 2616.
    EXPECT_EQ(engine->voices[0].random.getSeed(), 24301);
    EXPECT_EQ(engine->layers[3].random.getSeed(), 2616);
    for (int i = 0; i < Engine::kNumVoices; ++i)
    {
        EXPECT_EQ(engine->voices[i].random.getSeed(), 24301 + 977 * i) << "voice " << i;
        EXPECT_TRUE(engine->voices[i].delayLines[0].empty());
        EXPECT_TRUE(engine->voices[i].delayLines[1].empty());
    }
    for (int w = 0; w < kNumWinds; ++w)
    {
        EXPECT_EQ(engine->layers[w].random.getSeed(), 2577 + 13 * w) << "wind " << w;
        EXPECT_EQ(engine->layers[w].modeKey, -1);
        // Only the sign is fixed here: a negative levelNow can't be mistaken for a level of zero.
        EXPECT_LT(engine->layers[w].levelNow, 0.0f);
        EXPECT_EQ(engine->layers[w].arpSounding, -1);
    }
    EXPECT_TRUE(engine->mixL.empty());
    EXPECT_EQ(engine->live, nullptr);
    EXPECT_EQ(engine->sampleRate, 48000.0);
    EXPECT_EQ(engine->expression, 1.0f);
    EXPECT_EQ(engine->view.bpm, 120.0);
}

TEST(WindEngineFrame, PrepareFloorsTheRate)
{
    // Taking the larger of the rate and 8000 would not be enough: positive infinity would pass
    // through, and NaN depends on the order of the comparison. Exactly 8000 is kept.
    const struct
    {
        double given, used;
    } cases[] = {
        {4000.0, 8000.0},
        {0.0, 8000.0},
        {-44100.0, 8000.0},
        {std::numeric_limits<double>::quiet_NaN(), 8000.0},
        {std::numeric_limits<double>::infinity(), 8000.0},
        {-std::numeric_limits<double>::infinity(), 8000.0},
        {8000.0, 8000.0},
        {44100.0, 44100.0},
        {192000.0, 192000.0},
    };
    // One engine takes every row in turn, so a rate floored to 8000 must not stick when 44100
    // follows.
    auto engine = std::make_unique<Engine>();
    for (const auto& c : cases)
    {
        engine->prepare(c.given);
        EXPECT_EQ(engine->sampleRate, c.used) << "given " << c.given;
    }
}

TEST(WindEngineFrame, PrepareSizesLinesAndScratchAndClearsThem)
{
    auto engine = std::make_unique<Engine>();
    engine->prepare(48000.0);
    // These writes need the sizes the first prepare gave. Without them, the zeros checked below
    // could simply be left over from allocation.
    engine->voices[5].delayLines[1][100] = 0.5f;
    engine->voices[5].delayWrite[1] = 77;
    engine->mixL[3] = 1.0f;

    engine->prepare(44100.0);

    for (const auto& voice : engine->voices)
        for (int line = 0; line < 2; ++line)
        {
            // The size is asserted before the samples, since a loop over an empty line would pass
            // without checking anything.
            ASSERT_EQ(voice.delayLines[line].size(), 4096u);
            for (float s : voice.delayLines[line])
                ASSERT_EQ(s, 0.0f);
            EXPECT_EQ(voice.delayWrite[line], 0);
        }
    for (auto* scratch :
         {&engine->mixL, &engine->mixR, &engine->dryL, &engine->dryR, &engine->filterL, &engine->filterR})
    {
        ASSERT_EQ(scratch->size(), 16u);
        for (float s : *scratch)
            EXPECT_EQ(s, 0.0f);
    }
}

TEST(WindEngineFrame, RepreparingSilencesNotesButKeepsTheRackAndRunningState)
{
    auto engine = std::make_unique<Engine>();
    engine->prepare(48000.0);
    // The local rack keeps ownership while the engine holds raw pointers to it, so it must outlive
    // their use.
    const auto rack = compileRack(makeDefaultRack(), {});
    engine->live = rack.get();
    engine->pending = rack.get();

    Engine::WindValues values{};
    for (int i = 0; i < kNumWindParams; ++i)
        values[i] = getParamSpec(i).defaultValue;
    // A bare slot number addresses wind 0, as the index is kSlotsPerWind * wind + slot.
    values[slotVoiceMode] = 1.0f; // NORTE MONO
    engine->params = values.data();

    engine->keyDown[60] = true;
    engine->layerNoteOn(0, 60, 0.9f);
    engine->layers[1].arpNotes[0] = 64;
    engine->layers[1].arpCount = 1;
    engine->layers[1].arpRunning = true;
    engine->layers[1].arpSounding = 64;
    engine->layers[1].arpNext = 3.5;
    engine->layers[2].modeKey = 9;
    engine->layers[2].peak = 0.7f;
    engine->pedal = true;
    engine->sustained[61] = true;
    engine->bend = 0.5f;
    engine->expression = 0.2f;
    engine->beatPos = 12.0;
    engine->seconds = 4.0;
    engine->holdWas = true;
    engine->gain = 0.5f;
    engine->dcOutL = 0.3f;
    engine->scope[10] = 0.4f;
    engine->scopeWrite = 11;
    engine->peak = 0.6f;
    const auto starts = engine->ageCounter;
    // A second generator started from voice 1's current seed foretells its next draw without
    // advancing the engine's own. The comparison after prepare fails if prepare drew from it.
    const auto draw = juce::Random(engine->voices[1].random.getSeed()).nextInt();

    engine->prepare(48000.0);

    for (const auto& voice : engine->voices)
        EXPECT_FALSE(voice.active || voice.gate || voice.fading);
    EXPECT_EQ(engine->layers[0].stackCount, 0);
    EXPECT_EQ(engine->layers[0].lastPitch, 60.0f);
    EXPECT_EQ(engine->layers[1].arpCount, 0);
    EXPECT_FALSE(engine->layers[1].arpRunning);
    EXPECT_EQ(engine->layers[1].arpSounding, -1);
    // The old beat may stay although beatPos returns to 0: with arpRunning false, the next first
    // note sets arpNext afresh.
    EXPECT_EQ(engine->layers[1].arpNext, 3.5);
    EXPECT_EQ(engine->layers[2].modeKey, 9);
    EXPECT_EQ(engine->layers[2].peak, 0.0f);
    EXPECT_FALSE(engine->pedal || engine->keyDown[60] || engine->sustained[61]);
    EXPECT_EQ(engine->bend, 0.0f);
    EXPECT_EQ(engine->expression, 1.0f);
    EXPECT_EQ(engine->beatPos, 0.0);
    EXPECT_EQ(engine->seconds, 0.0);
    EXPECT_TRUE(engine->holdWas);
    EXPECT_EQ(engine->gain, 0.5f);
    EXPECT_EQ(engine->dcOutL, 0.0f);
    EXPECT_EQ(engine->scope[10], 0.0f);
    // The scope's samples are cleared but its write index is not moved back.
    EXPECT_EQ(engine->scopeWrite, 11);
    EXPECT_EQ(engine->peak, 0.0f);
    EXPECT_EQ(engine->ageCounter, starts);
    EXPECT_EQ(engine->voices[1].random.nextInt(), draw);
    EXPECT_EQ(engine->live, rack.get());
    EXPECT_EQ(engine->pending, rack.get());

    // The next note plays at once.
    engine->layerNoteOn(0, 62, 0.9f);
    EXPECT_TRUE(engine->voices[0].active && engine->voices[0].gate);
    EXPECT_EQ(engine->voices[0].note, 62);
}

} // namespace
