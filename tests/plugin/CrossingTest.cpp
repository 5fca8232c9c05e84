// The crossing through the processor: shores handed over in knob space, what
// each engine plays on the route and on the pad, the parameters that never
// cross, the trip at the song's tempo, priming the second engine with what
// sounds, blocks the second engine cannot take, the crossfade, and a crossing
// with all four LFOs that never allocates.

#include "ProcessorHost.h"

#include "engines/karvelin/ParamIndex.h"
#include "engines/karvelin/Params.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
namespace param = vorl::karvelin::param;
using vorl::test::cMinor;
using vorl::test::measure;
using vorl::test::ProcessorHost;
using Shore = VorlKarvelinProcessor::Shore;
using Shores = VorlKarvelinProcessor::Shores;

// Each test builds its own processor through ProcessorHost, sets parameters and shores, runs
// blocks of audio and then reads the processor's internal state as well as its output. Shores go
// in through putShores, wait in the ferry as knob positions and are adopted by a later block, so a
// change can't be seen in the engines' values before block has run. From position or pad, that
// block derives one value set for the main engine, one for the second, and the weight that mixes
// them. Order matters throughout: the parameters must be set before the block that is to hear
// them.
constexpr int kN = VorlKarvelinProcessor::kNumParams;
constexpr int kRate = 48000;
constexpr int kMarolaOn = vorl::karvelin::param::marolaOn;
constexpr int kMarolaPos = vorl::karvelin::param::marolaPos;
constexpr int kRoute = vorl::karvelin::param::marolaRoute;
constexpr int kTide = vorl::karvelin::param::marolaTide;
constexpr int kTideRate = vorl::karvelin::param::marolaTideRate;
constexpr int kCrossing = vorl::karvelin::param::marolaCrossing;
constexpr int kPad = vorl::karvelin::param::marolaPad;
constexpr int kPadX = vorl::karvelin::param::marolaPadX;
constexpr int kPadY = vorl::karvelin::param::marolaPadY;
// With this CROSSING choice a new position or pad place is reached within the next block, so tests
// that aren't about travel time can check values after a single block.
constexpr int kCut = 0;

// A shore holding the processor's present knob values.
Shore knobShore(ProcessorHost& h, const char* name)
{
    Shore s;
    s.name = name;
    // Values are stored in plain units such as hertz, in parameter order. Starting from the knobs
    // means that a test's shore differs from them just where the test overwrites a value.
    for (int j = 0; j < kN; ++j)
        s.values[static_cast<std::size_t>(j)] = h.raw(j);
    return s;
}

// On the default route, position 0 is the knobs and position 1 is shore B; if B is empty the knobs
// stand in for it, so a test can run both engines without handing over a shore.
void marola(ProcessorHost& h, float position, int route = 0, int crossing = kCut)
{
    h.set(kMarolaOn, 1.0f);
    h.set(kMarolaPos, position);
    h.set(kRoute, static_cast<float>(route));
    h.set(kCrossing, static_cast<float>(crossing));
}

// Goes through the parameter's own range, skew included, so the result is the same 0 to 1 position
// that the ferry should hold.
float knob(ProcessorHost& h, int j, float plain)
{
    return h->params[static_cast<std::size_t>(j)]->convertTo0to1(plain);
}

// ---- Hand-over -------------------------------------------------------------------

TEST(Crossing, PutShoresHandsOverKnobPositionsSevenGenerationsAtATime)
{
    ProcessorHost h;
    Shores shores;
    shores[1] = knobShore(h, "B");
    // Changed after the copy, in plain units: the ferry must hold the converted position, while
    // the stored shore keeps its name and its 8000.
    shores[1]->values[param::cutoff] = 8000.0f;
    shores[1]->values[param::bits] = 0.5f;
    shores[3] = knobShore(h, "D");
    h->putShores(shores);

    auto& ferry = h->ferry;
    // The count rises by 7 for each putShores, however many slots are filled: two shores here give
    // 7, and the second call with just one gives 14.
    EXPECT_EQ(ferry.generation, 7);
    EXPECT_EQ(h->shores[1]->name, "B");
    EXPECT_FALSE(h->shores[2].has_value());
    EXPECT_TRUE(ferry.pendingSet[1]);
    EXPECT_FALSE(ferry.pendingSet[2]);
    EXPECT_TRUE(ferry.pendingSet[3]);
    EXPECT_FLOAT_EQ(ferry.pending[1][param::cutoff], knob(h, param::cutoff, 8000.0f));
    EXPECT_FLOAT_EQ(ferry.pending[1][param::bits], 0.5f) << "BITS is handed over linearly";

    // Emptying a slot is a change to hand over too. Its pending flag must fall, or the block would
    // go on playing a shore that is gone.
    shores[3].reset();
    h->putShores(shores);
    EXPECT_EQ(ferry.generation, 14);
    EXPECT_FALSE(ferry.pendingSet[3]);
}

TEST(Crossing, ABusyLockKeepsTheShoresAdoptedBefore)
{
    ProcessorHost h;
    // At position 1 the second engine's cutoff is shore B's own, so secondValues shows directly
    // which version of B has been adopted.
    marola(h, 1.0f);
    Shores shores;
    shores[1] = knobShore(h, "B");
    shores[1]->values[param::cutoff] = 8000.0f;
    h->putShores(shores);
    h.block(64);
    EXPECT_NEAR(h->secondValues[param::cutoff], 8000.0f, 1.0f);

    shores[1]->values[param::cutoff] = 300.0f;
    h->putShores(shores);
    {
        // The test holds the lock on the thread that then runs the block. SpinLock is not
        // re-entrant, so a block that waited for it would hang here; it has to give up and play on
        // with 8000.
        const juce::SpinLock::ScopedLockType busy(h->ferry.lock);
        h.block(64);
    }
    EXPECT_NEAR(h->secondValues[param::cutoff], 8000.0f, 1.0f);
    // No second putShores is needed: the hand-over stays outstanding and the first block that gets
    // the lock adopts it.
    h.block(64);
    EXPECT_NEAR(h->secondValues[param::cutoff], 300.0f, 0.1f);
}

// ---- What each engine plays ----------------------------------------------------

TEST(Crossing, TwoShoresHalfWayMeetInKnobSpaceAndSplitTheSteps)
{
    ProcessorHost h;
    Shores shores;
    shores[1] = knobShore(h, "B");
    shores[1]->values[param::cutoff] = 8000.0f;
    shores[1]->values[param::poles] = 0.0f;  // 2 POLE against the knobs' 4 POLE
    shores[1]->values[param::output] = 6.0f; // THE MIXER never crosses
    shores[1]->values[param::unison] = 3.0f;
    h->putShores(shores);
    marola(h, 0.5f);
    h.block(128);

    // The expected cutoff is worked out independently: both cutoffs to knob positions, their
    // average, then back to hertz. It relies on 1400 Hz being the knob's value in a fresh
    // processor.
    const auto& p = *h->params[param::cutoff];
    const float mean =
        p.convertFrom0to1(0.5f * (knob(h, param::cutoff, 1400.0f) + knob(h, param::cutoff, 8000.0f)));
    EXPECT_NEAR(h->mainValues[param::cutoff], mean, 0.5f);
    EXPECT_NEAR(h->secondValues[param::cutoff], mean, 0.5f);
    // Averaging the frequencies would give (1400 + 8000) / 2 = 4700, so the bound of 4000 tells
    // the two ways apart.
    EXPECT_LT(mean, 4000.0f) << "the mean of the knob positions, not of the frequencies";
    // Stepped parameters have no useful middle, so each engine keeps one side's step, the main
    // engine the knobs' and the second engine B's. The weight of 0.5 then blends the two sounds.
    EXPECT_EQ(h->mainValues[param::poles], 1.0f);
    EXPECT_EQ(h->secondValues[param::poles], 0.0f);
    EXPECT_EQ(h->mainValues[param::unison], 1.0f);
    EXPECT_EQ(h->secondValues[param::unison], 3.0f);
    EXPECT_EQ(h->secondValues[param::output], 0.0f);
    EXPECT_TRUE(h->crossingLive);
    EXPECT_FLOAT_EQ(h->lastCrossWeight, 0.5f);
    EXPECT_EQ(h->ferry.shownPosition, 0.5f);
    EXPECT_FLOAT_EQ(h->blockValues[param::cutoff].load(), h->mainValues[param::cutoff]);
}

TEST(Crossing, FixedParametersNeverMoveAndTheLevelCrosses)
{
    ProcessorHost h;
    // Shore B has every parameter at its maximum, its own MAROLA controls
    // included.
    Shores shores;
    // With the maximum everywhere, a parameter that wrongly crosses differs from its knob unless
    // that knob is already at its maximum.
    shores[1] = knobShore(h, "B");
    for (int j = 0; j < kN; ++j)
        shores[1]->values[static_cast<std::size_t>(j)] = vorl::karvelin::getParamSpec(j).max;
    h->putShores(shores);
    marola(h, 1.0f);
    h.block(64);
    ASSERT_TRUE(h->crossingLive);
    EXPECT_FLOAT_EQ(h->lastCrossWeight, 1.0f);

    int fixed = 0;
    for (int j = 0; j < kN; ++j)
    {
        const auto k = static_cast<std::size_t>(j);
        const float max = vorl::karvelin::getParamSpec(j).max;
        // The expected values follow the ferry's own mode table, so a newly added parameter is
        // covered here without a change to the loop.
        switch (h->ferry.modes[k])
        {
        case vorl::marola::modeFixed:
            ++fixed;
            EXPECT_EQ(h->mainValues[k], h.raw(j)) << j;
            EXPECT_EQ(h->secondValues[k], h.raw(j)) << j;
            break;
        case vorl::marola::modeGlide:
            // Gliding values go to a knob position and back, which costs some float rounding. The
            // tolerance grows with the value: 1e-5 for a maximum of 1, but 0.01 for a maximum of
            // 1000.
            EXPECT_NEAR(h->mainValues[k], max, 1.0e-5f * std::max(1.0f, std::abs(max))) << j;
            EXPECT_NEAR(h->secondValues[k], max, 1.0e-5f * std::max(1.0f, std::abs(max))) << j;
            break;
        default:
            EXPECT_EQ(h->mainValues[k], h.raw(j)) << j << ": the main engine stays on A";
            EXPECT_EQ(h->secondValues[k], max) << j;
            break;
        }
    }
    // The sum is 81. The switch would accept a parameter whose mode had changed by mistake, so
    // this count is what catches one that slips into or out of the fixed group.
    EXPECT_EQ(fixed, 4 + 35 + 14 + 28);
    EXPECT_FLOAT_EQ(h->mainValues[param::karvelinLevel], 1.25f);
    EXPECT_EQ(h->ferry.shownPosition, 1.0f) << "B's MAROLA POSITION is not read";
}

TEST(Crossing, AnEmptyPadCornerSoundsExactlyLikeTheKnobs)
{
    ProcessorHost h;
    // Moved off its default, so that falling back to default values instead of the present knobs
    // would show.
    h.set(param::cutoff, 900.0f);
    Shores shores;
    shores[2] = knobShore(h, "C");
    shores[2]->values[param::cutoff] = 5000.0f;
    shores[2]->values[param::poles] = 0.0f;
    h->putShores(shores);
    h.set(kMarolaOn, 1.0f);
    h.set(kPad, 1.0f);
    h.set(kPadX, 1.0f); // on B, which is empty
    h.set(kPadY, 0.0f);
    h.set(kCrossing, kCut);
    h.block(64);

    for (int j = 0; j < kN; ++j)
    {
        // Compared exactly: an empty corner must take the knob values as they are, since a trip
        // through knob space and back could alter their last bits.
        ASSERT_EQ(h->mainValues[static_cast<std::size_t>(j)], h.raw(j)) << j;
        ASSERT_EQ(h->secondValues[static_cast<std::size_t>(j)], h.raw(j)) << j;
    }
    EXPECT_EQ(h->ferry.corner[1], 1);
    EXPECT_FLOAT_EQ(h->lastCrossWeight, 1.0f);

    // Down to C the stored shore sounds.
    h.set(kPadX, 0.0f);
    h.set(kPadY, 1.0f);
    h.block(64);
    EXPECT_NEAR(h->mainValues[param::cutoff], 5000.0f, 0.5f);
    // The sum holds whichever engine has C: 0 + 1 or 1 + 0. Both on C would give 0, both on the
    // knobs 2.
    EXPECT_EQ(h->mainValues[param::poles] + h->secondValues[param::poles], 1.0f)
        << "one engine on C's 2 POLE, the other on a knob corner";
}

TEST(Crossing, ATripOfOneBarAt120BpmOverFourShoresTakesTwelveQuarterNotes)
{
    ProcessorHost h;
    h.hostPosition(120.0, false);
    marola(h, 0.0f, 2, 4); // 4 SHORES, CROSSING 1 BAR
    // Settles the ferry at position 0 first, so that the count below covers the whole route.
    h.block(480);
    h.set(kMarolaPos, 1.0f);
    int blocks = 0;
    // The limit of 2000 blocks ends the loop if the position never arrives; the count below then
    // fails instead of the test hanging.
    while (h->ferry.shownPosition < 1.0f && blocks < 2000)
    {
        h.block(480); // 0.02 quarter notes at 120 bpm
        ++blocks;
    }
    // Four shores make three legs of one bar, 12 quarter notes. At 0.02 quarter notes a block that
    // is 12 / 0.02 = 600 blocks, or 6 seconds.
    EXPECT_EQ(blocks, 600);

    // An absurd host tempo counts as 999 bpm at most.
    h.set(kMarolaPos, 0.0f);
    h.hostPosition(1.0e9, false);
    h.block(480);
    // One block lasts 0.01 s, which at 999 bpm is 0.1665 quarter notes, or 0.013875 of the route,
    // leaving about 0.9861. Without the cap a single block would cover the whole way back to 0.
    EXPECT_NEAR(h->ferry.shownPosition, 1.0f - 480.0 / kRate * 999.0 / 60.0 / 12.0, 1.0e-5);
}

TEST(Crossing, TheTideFollowsAPlayingHost)
{
    ProcessorHost h;
    marola(h, 0.0f, 0);
    h.set(kTide, 1.0f);
    h.set(kTideRate, 0.0f); // one tide per quarter note, SINE
    // The fraction of the host's beat is the phase: 10.5 gives 0.5, the top of a sine tide that
    // starts at the near shore. The position knob stays at 0, so the movement comes from the tide
    // alone.
    h.hostPosition(120.0, true, 10.5);
    h.block(64);
    EXPECT_NEAR(h->ferry.shownPosition, 1.0f, 1.0e-6f) << "half way through the tide: the far shore";
    // The host jumps backwards, and the position must follow at once to a quarter of the tide. A
    // phase that merely counted samples would carry on from 0.5.
    h.hostPosition(120.0, true, 10.25);
    h.block(64);
    EXPECT_NEAR(h->ferry.shownPosition, 0.5f, 1.0e-6f);
}

// ---- Priming -------------------------------------------------------------------------

TEST(Crossing, TurningMarolaOnCarriesAHeldChordOnWithoutAGap)
{
    ProcessorHost h;
    juce::MidiBuffer midi = cMinor();
    h.block(512, midi);
    // Just the last of the 40 blocks is kept, about 0.4 s into the chord, so the reference level
    // is taken well after the note starts.
    double before = 0.0;
    for (int b = 0; b < 40; ++b)
        before = measure(h.block(512)).rms;
    ASSERT_GT(before, 1.0e-3);

    // Straight onto shore B (the knobs too): the second engine alone sounds.
    marola(h, 1.0f);
    double lowest = 1.0e9;
    for (int b = 0; b < 40; ++b)
    {
        // The quietest block counts, so one dropout cannot hide in an average. Half the earlier
        // level is enough, as the primed voices need not match the main engine's sample for
        // sample.
        lowest = std::min(lowest, measure(h.block(512)).rms);
        ASSERT_TRUE(h->crossingLive);
    }
    EXPECT_GT(lowest, 0.5 * before);

    const auto& second = h->secondEngine;
    int sounding = 0;
    for (const auto& v : second.voices)
        if (v.active && v.gate)
        {
            ++sounding;
            EXPECT_TRUE(v.note == 60 || v.note == 63 || v.note == 67) << v.note;
            EXPECT_FLOAT_EQ(v.velocity, 100.0f / 127.0f);
        }
    EXPECT_EQ(sounding, 3);
    EXPECT_TRUE(second.keyHeld[63]);
    EXPECT_EQ(second.noteOnCount.load(), h->mainEngine.noteOnCount.load());
}

TEST(Crossing, PrimingAMonoVoiceKeepsTheNoteStackInOrder)
{
    ProcessorHost h;
    h.set(param::voiceMode, 0.0f); // MONO
    juce::MidiBuffer midi;
    // The order 60, 67, 63 is neither rising nor falling, so priming by key number would give 60,
    // 63, 67 and fail. Three different velocities show which key each one came from.
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)40), 0);
    midi.addEvent(juce::MidiMessage::noteOn(1, 67, (juce::uint8)80), 10);
    midi.addEvent(juce::MidiMessage::noteOn(1, 63, (juce::uint8)120), 20);
    midi.addEvent(juce::MidiMessage::pitchWheel(1, 12000), 30);
    h.block(512, midi);
    ASSERT_EQ(h->mainEngine.noteCount, 3);

    marola(h, 0.5f);
    h.block(512);
    const auto& second = h->secondEngine;
    ASSERT_EQ(second.noteCount, 3);
    EXPECT_EQ(second.noteStack[0], 60);
    EXPECT_EQ(second.noteStack[1], 67);
    EXPECT_EQ(second.noteStack[2], 63) << "the sounding note last, on top";
    EXPECT_EQ(second.voices[0].note, 63);
    EXPECT_FLOAT_EQ(second.voices[0].velocity, 120.0f / 127.0f);
    // Key 67 is held but not sounding, so its velocity can't be read from the voice; it has to be
    // carried over key by key.
    EXPECT_FLOAT_EQ(second.keyVelocity[67], 80.0f / 127.0f);
    EXPECT_EQ(second.pitchBend, h->mainEngine.pitchBend);
    // The wheel's centre is 8192, so 12000 is an upward bend. This rules out the two engines
    // agreeing just because both stand at zero.
    EXPECT_GT(second.pitchBend, 0.0f);

    // Released on both sides.
    midi.addEvent(juce::MidiMessage::noteOff(1, 63), 0);
    // These releases reach the second engine as ordinary MIDI. A key missed or stacked twice in
    // priming would leave its note count off zero.
    midi.addEvent(juce::MidiMessage::noteOff(1, 67), 0);
    midi.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
    h.block(512, midi);
    EXPECT_EQ(second.noteCount, 0);
}

TEST(Crossing, ABlockTheSecondEngineCannotTakeRunsWithoutItAndTheNextPrimesAgain)
{
    struct Case
    {
        const char* name;
        int samples;
        int channels;
    };
    // The host is prepared for 256 samples, so the first case is too long and the second has the
    // right length but too many channels.
    for (const Case c : {Case{"longer than prepared", 512, 2}, Case{"four channels", 256, 4}})
    {
        ProcessorHost h(kRate, 256);
        marola(h, 0.5f);
        juce::MidiBuffer midi = cMinor();
        h.block(256, midi);
        ASSERT_TRUE(h->crossingLive) << c.name;

        // A note that only the main engine hears, in the block that does not fit.
        midi.addEvent(juce::MidiMessage::noteOn(1, 72, (juce::uint8)90), 0);
        const auto& out = h.block(c.samples, midi, c.channels);
        EXPECT_FALSE(h->crossingLive) << c.name;
        // Back to 0, because the next crossfade starts from the last weight and this block was the
        // main engine alone.
        EXPECT_EQ(h->lastCrossWeight, 0.0f) << c.name;
        EXPECT_FALSE(h->secondEngine.keyHeld[72]) << c.name;
        EXPECT_GT(measure(out).rms, 1.0e-4) << c.name << ": the main engine still plays";
        EXPECT_TRUE(measure(out).finite) << c.name;

        h.block(256);
        EXPECT_TRUE(h->crossingLive) << c.name;
        EXPECT_FLOAT_EQ(h->lastCrossWeight, 0.5f) << c.name;
        EXPECT_TRUE(h->secondEngine.keyHeld[72]) << c.name << ": primed again with what sounds now";
        int sounding = 0;
        for (const auto& v : h->secondEngine.voices)
            sounding += v.active && v.gate ? 1 : 0;
        // The chord's three notes and note 72. A second engine that simply resumed would still
        // have three, having missed the note in the block it sat out.
        EXPECT_EQ(sounding, 4) << c.name;
    }
}

TEST(Crossing, TheCrossfadeRampsFromTheLastWeightAcrossTheBlock)
{
    ProcessorHost h;
    // The knobs make no sound; shore B turns on the wavetable oscillators.
    h.set(param::osc1Level, 0.0f);
    h.set(param::osc2Level, 0.0f);
    Shores shores;
    shores[1] = knobShore(h, "B");
    shores[1]->values[param::wavesOn] = 1.0f;
    h->putShores(shores);
    marola(h, 0.0f);
    juce::MidiBuffer midi = cMinor();
    for (int b = 0; b < 8; ++b)
        ASSERT_EQ(h.block(512, midi).getMagnitude(0, 512), 0.0f) << "on A only the silent main engine sounds";

    // Onto B in one block: the weight ramps from 0 at the block's start to 1
    // at its last sample.
    h.set(kMarolaPos, 1.0f);
    const auto& ramp = h.block(512);
    // The main engine is silent, so the output should equal the second buffer times the weight. If
    // that buffer were silent too, the comparison below would hold as 0 = 0 and prove nothing.
    ASSERT_GT(h->secondBuffer.getMagnitude(0, 512), 1.0e-3f);
    // The weight at sample i is (i + 1) / 512: 1/512 at the first sample, 0.5 at sample 255 and
    // exactly 1 at sample 511, so the next block joins without a step.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_NEAR(ramp.getSample(c, i), h->secondBuffer.getSample(c, i) * (i + 1) / 512.0f, 1.0e-6f)
                << c << " " << i;
    EXPECT_FLOAT_EQ(h->lastCrossWeight, 1.0f);

    // Then the second engine alone.
    const auto& steady = h.block(512);
    // Exact this time: at a steady weight of 1 the second engine's samples must pass through
    // unaltered.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(steady.getSample(0, i), h->secondBuffer.getSample(0, i)) << i;
}

TEST(Crossing, MarolaOffLetsTheControlsStandAndDropsTheSecondEngine)
{
    ProcessorHost h;
    marola(h, 0.5f);
    h.block(64);
    ASSERT_TRUE(h->crossingLive);
    h.set(kMarolaOn, 0.0f);
    // Moved while MAROLA is off: what is shown must still follow the controls, so that the display
    // doesn't freeze at the last crossing.
    h.set(kMarolaPos, 0.8f);
    h.set(kPadX, 0.3f);
    h.block(64);
    EXPECT_FALSE(h->crossingLive);
    EXPECT_EQ(h->lastCrossWeight, 0.0f);
    EXPECT_FLOAT_EQ(h->ferry.shownPosition, 0.8f);
    EXPECT_FLOAT_EQ(h->ferry.shownPuck[0], 0.3f);

    // Preparing again starts any crossing afresh.
    h.set(kMarolaOn, 1.0f);
    h.block(64);
    ASSERT_TRUE(h->crossingLive);
    h.prepare(kRate, 512);
    EXPECT_FALSE(h->crossingLive);
}

// ---- Outside values ------------------------------------------------------------------

TEST(Crossing, ShoresOfAnyValuesGiveEachEngineValuesInsideTheRanges)
{
    // Shores come from stored states: a fixed-seed loop of wild values at
    // random places and random MAROLA settings.
    ProcessorHost h(kRate, 128);
    juce::Random random(0x5805e);
    // NaN, infinities and huge values cover what clamping can miss, while 0, 1 and -1 are ordinary
    // numbers that still fall outside some ranges.
    const float wild[] = {std::nanf(""), INFINITY, -INFINITY, 1.0e30f, -1.0e30f, 0.0f, 1.0f, -1.0f};
    juce::MidiBuffer midi = cMinor();
    for (int round = 0; round < 40; ++round)
    {
        Shores shores;
        for (int i = 1; i < 8; ++i)
        {
            // About one slot in four stays empty, so routes and pad corners also meet missing
            // shores.
            if (random.nextInt(4) == 0)
                continue;
            shores[static_cast<std::size_t>(i)] = knobShore(h, "S");
            for (int m = 0; m < 60; ++m)
                shores[static_cast<std::size_t>(i)]->values[static_cast<std::size_t>(random.nextInt(kN))] =
                    wild[random.nextInt(8)];
        }
        h->putShores(shores);
        h.set(kMarolaOn, 1.0f);
        h.set(kMarolaPos, random.nextFloat());
        h.set(kRoute, static_cast<float>(random.nextInt(7)));
        h.set(kTide, random.nextBool() ? 1.0f : 0.0f);
        h.set(vorl::karvelin::param::marolaTideShape, static_cast<float>(random.nextInt(4)));
        h.set(kCrossing, static_cast<float>(random.nextInt(9)));
        h.set(kPad, random.nextBool() ? 1.0f : 0.0f);
        h.set(kPadX, random.nextFloat());
        h.set(kPadY, random.nextFloat());
        for (int b = 0; b < 3; ++b)
        {
            const auto& out = h.block(128, midi);
            ASSERT_TRUE(measure(out).finite) << round;
        }
        for (int j = 0; j < kN; ++j)
        {
            const auto& spec = vorl::karvelin::getParamSpec(j);
            for (const float v :
                 {h->mainValues[static_cast<std::size_t>(j)], h->secondValues[static_cast<std::size_t>(j)]})
            {
                // Any comparison with NaN is false, so a NaN that got through fails here as well
                // as a value out of range.
                ASSERT_GE(v, spec.min) << round << " " << j;
                ASSERT_LE(v, spec.max) << round << " " << j;
            }
        }
        EXPECT_GE(h->ferry.shownPosition, 0.0f);
        EXPECT_LE(h->ferry.shownPosition, 1.0f);
    }
}

// ---- No allocation ----------------------------------------------------------------

TEST(Crossing, ACrossingWithAllFourLfosNeverAllocates)
{
    ProcessorHost h(kRate, 256);
    h.set(413, 1.0f); // NORTE
    Shores shores;
    shores[1] = knobShore(h, "B");
    shores[1]->values[param::cutoff] = 6000.0f;
    shores[1]->values[param::voiceMode] = 3.0f;
    shores[2] = knobShore(h, "C");
    shores[2]->values[param::poles] = 0.0f;
    h->putShores(shores);
    marola(h, 0.0f, 1, 2);
    h.set(kTide, 1.0f);
    h.set(kTideRate, 0.0f);
    // Gives every LFO its own wave, rate and target, for instance waves 2 to 5 and targets 1, 8,
    // 15 and 22, so that four different paths run at once.
    for (int n = 0; n < 4; ++n)
    {
        h.set(389 + 5 * n, 1.0f); // On
        h.set(vorl::karvelin::param::lfo(n, vorl::karvelin::param::lfoWave), static_cast<float>(n + 2));
        h.set(vorl::karvelin::param::lfo(n, vorl::karvelin::param::lfoRate), static_cast<float>(n));
        h.set(vorl::karvelin::param::lfo(n, vorl::karvelin::param::lfoTarget), static_cast<float>(n * 7 + 1));
        h.set(393 + 5 * n, 0.7f); // Depth
    }

    juce::MidiBuffer phrase;
    juce::Random random(0x24);
    const int total = 2 * kRate;
    // A note starts every 2400 samples (50 ms) and ends at least 3000 samples later, so notes
    // overlap and voices are kept busy. The velocity is at least 30, since a note-on with velocity
    // 0 would count as a note-off.
    for (int t = 0; t < total; t += 2400)
    {
        const int note = 40 + random.nextInt(40);
        phrase.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8)(30 + random.nextInt(97))), t);
        phrase.addEvent(juce::MidiMessage::noteOff(1, note), t + 3000 + random.nextInt(6000));
    }

    juce::MidiBuffer midi;
    midi.ensureSize(8192);
    // One block runs uncounted with the crossing already on, so the count covers running blocks
    // and not the first start.
    h.block(256, midi);
    std::size_t allocations = 0;
    int block = 0;
    // 96000 samples make 375 blocks of 256, enough to reach each of the changes below, the last at
    // block 300.
    for (int start = 0; start < total; start += 256, ++block)
    {
        // Called outside the counted scope, as handing over may allocate. Adopting the shores
        // falls inside it and may not.
        if (block == 150)
            h->putShores(shores); // new shores to adopt, on the message side
        if (block == 200)
            h.set(kPad, 1.0f);
        if (block == 300)
            h.set(kTide, 0.0f);
        h.hostPosition(128.0, true, start * 128.0 / 60.0 / kRate);
        midi.clear();
        // Shifts the phrase to the block's own start: the event at 2400 lies in the block from
        // 2304 and lands at offset 96.
        midi.addEvents(phrase, start, 256, -start);
        // Opened after the MIDI has been copied and the parameters set, and processBlock is called
        // directly, so that the test's own work stays out of the count.
        vorl::test::AllocationScope scope;
        h->processBlock(h.output, midi);
        allocations += scope.count();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_TRUE(h->crossingLive);
    // Two hand-overs of 7 each. It proves that the shores put at block 150 were adopted during the
    // counted blocks, so the zero above includes that path.
    EXPECT_EQ(h->ferry.adoptedGeneration, 14);
    EXPECT_TRUE(measure(h.output).finite);
}

} // namespace
