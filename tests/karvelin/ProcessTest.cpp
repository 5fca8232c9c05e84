// THE KARVELIN's chunk processing, driven as the processor drives it: control
// blocks and MIDI timing, voice layout changes, HOLD and the pedal, the
// controllers, the wheel's CUTOFF floor, the wind offsets, ENV 3, mono
// output, the meters and the scope, and an audio path that never allocates.

#include "engines/karvelin/Engine.h"
#include "engines/karvelin/ParamIndex.h"
#include "engines/karvelin/View.h"
#include "support/AllocationCounter.h"
#include "support/KarvelinDriver.h"
#include "support/KarvelinRender.h"

#include "engines/freskavi/WindParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{

namespace param = vorl::karvelin::param;

using vorl::karvelin::Engine;
using vorl::test::KarvelinDriver;

constexpr int kSeq = vorl::karvelin::param::seqOn;
constexpr int kNorteLevel = vorl::karvelin::param::wind(0, vorl::freskavi::slotLevel);
constexpr int kNorteCutoff = vorl::karvelin::param::wind(0, vorl::freskavi::slotCutoff);
constexpr int kFirstToFilter = vorl::karvelin::param::toFilter(0);

// Rows of the destination table.
constexpr int kRowCutoff = 18;
constexpr int kRowNorteCutoff = 42;
constexpr int kRowNorteLevel = 45;

int gatedVoices(const Engine& e)
{
    return static_cast<int>(std::count_if(std::begin(e.voices), std::end(e.voices),
                                          [](const auto& v) { return v.active && v.gate; }));
}

// The gated voice playing `note`, or null.
const Engine::Voice* sounding(const Engine& e, int note)
{
    for (const auto& v : e.voices)
        if (v.active && v.gate && v.note == note)
            return &v;
    return nullptr;
}

class Process : public ::testing::Test
{
protected:
    KarvelinDriver d;
};

// ---- Control blocks and MIDI timing -----------------------------------------

TEST_F(Process, SilentChunkOfFortyRunsThreeControlBlocks)
{
    d->outPeak = 1.0f;
    const int before = d->scopeWrite.load();
    d.render(40);

    // Silence lets the peak meter fall once per control block: 16, 16 and 8.
    float expected = 1.0f;
    for (int b = 0; b < 3; ++b)
        expected *= 0.995f;
    EXPECT_FLOAT_EQ(d->outPeak, expected);
    EXPECT_EQ(d->scopeWrite.load(), before + 40);
    EXPECT_EQ(d->blockOffset, 32);
}

TEST_F(Process, EventsActAtTheStartOfTheirControlBlock)
{
    // The lanes' free-running beat only moves in blocks where a voice is
    // gated, so it tells from which block on the note sounded.
    struct Case
    {
        int eventAt;
        int beatSamples;
    };
    const Case cases[] = {{0, 40}, {15, 40}, {16, 24}, {20, 24}, {31, 24}, {32, 8}, {39, 8}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.eventAt);
        KarvelinDriver fresh;
        fresh.noteOn(60, 100, c.eventAt);
        fresh.render(40);
        const double beatsPerSample = fresh.get(param::tempo) / 60.0 / fresh.sampleRate;
        EXPECT_NEAR(fresh->beat, c.beatSamples * beatsPerSample, 1e-12);
        EXPECT_EQ(fresh->noteOnCount.load(), 1);
    }
}

TEST_F(Process, EventsBeyondTheChunkAreNotPlayed)
{
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 40);
    juce::AudioBuffer<float> out(2, 40);
    d->process(d.values, out, midi, {});
    EXPECT_EQ(d->noteOnCount.load(), 0);
}

TEST_F(Process, EmptyBufferDoesNothing)
{
    juce::AudioBuffer<float> out(2, 0);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 0);
    d->process(d.values, out, midi, {});
    EXPECT_EQ(d->noteOnCount.load(), 0);
    EXPECT_EQ(d->lastMode, -1);
}

// ---- VOICES and UNISON ------------------------------------------------------

TEST_F(Process, FirstChunkRecordsTheLayoutWithoutReleasing)
{
    // A note already sounding before the first chunk (as a crossing's primed
    // engine has) survives it; the note stack is emptied.
    d->noteOn(60, 0.8f);
    ASSERT_EQ(gatedVoices(*d), 1);
    d->noteCount = 2;

    d.render(64);
    EXPECT_EQ(gatedVoices(*d), 1);
    EXPECT_EQ(d->noteCount, 0);
    EXPECT_EQ(d->lastMode, 6);
    EXPECT_EQ(d->lastUnison, 1);
}

TEST_F(Process, LayoutChangeReleasesEverySoundingVoice)
{
    struct Case
    {
        int index;
        float value;
    };
    const Case cases[] = {{param::unison, 2.0f}, {param::voiceMode, 3.0f}, {param::voiceMode, 7.0f}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        KarvelinDriver fresh;
        fresh.noteOn(60, 100);
        fresh.noteOn(64, 100);
        fresh.render(64);
        ASSERT_GT(gatedVoices(*fresh), 0);

        fresh.set(c.index, c.value);
        fresh.render(64);
        EXPECT_EQ(gatedVoices(*fresh), 0);
        EXPECT_GT(fresh->activeVoices, 0); // releasing, not cut
        EXPECT_EQ(fresh->lastMode, static_cast<int>(fresh.get(param::voiceMode)));
        EXPECT_EQ(fresh->lastUnison, static_cast<int>(fresh.get(param::unison)));
    }
}

TEST_F(Process, UnchangedLayoutKeepsVoices)
{
    d.noteOn(60, 100);
    d.render(64);
    d.render(64);
    EXPECT_NE(sounding(*d, 60), nullptr);
}

// ---- HOLD and the pedal -------------------------------------------------------

TEST_F(Process, HoldOnInSilenceHoldsALowC)
{
    d.set(param::hold, 1.0f);
    d.render(64);

    const auto* v = sounding(*d, 36);
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->velocity, 0.8f);
    EXPECT_FALSE(d->keyHeld[36]);
    EXPECT_EQ(d->noteOnCount.load(), 1);
    EXPECT_TRUE(d->holdWasOn);
    EXPECT_TRUE(d->hold);

    // It holds, and switching HOLD off lets it go.
    d.render(256);
    EXPECT_NE(sounding(*d, 36), nullptr);
    d.set(param::hold, 0.0f);
    d.render(64);
    EXPECT_EQ(sounding(*d, 36), nullptr);
    EXPECT_FALSE(d->hold);
}

TEST_F(Process, HoldOnWhileAKeySoundsStartsNothing)
{
    d.noteOn(60, 100);
    d.render(64);
    d.set(param::hold, 1.0f);
    d.render(64);
    EXPECT_EQ(sounding(*d, 36), nullptr);
    EXPECT_EQ(d->noteOnCount.load(), 1);
}

TEST_F(Process, HoldOffReleasesKeysThatAreUpUnlessThePedalIsDown)
{
    for (const bool pedal : {false, true})
    {
        SCOPED_TRACE(pedal);
        KarvelinDriver fresh;
        fresh.noteOn(60, 100);
        fresh.noteOn(64, 100);
        fresh.render(64);
        fresh.set(param::hold, 1.0f);
        fresh.noteOff(60);
        fresh.render(64);
        ASSERT_NE(sounding(*fresh, 60), nullptr); // HOLD keeps it

        // The pedal goes down a chunk before: HOLD is read at the chunk's
        // start, before the chunk's MIDI.
        if (pedal)
            fresh.controller(64, 127);
        fresh.render(64);
        fresh.set(param::hold, 0.0f);
        fresh.render(64);
        EXPECT_EQ(sounding(*fresh, 60) != nullptr, pedal);
        EXPECT_NE(sounding(*fresh, 64), nullptr); // its key is still down
    }
}

TEST_F(Process, PedalUpReleasesOnlyWhenHoldIsOff)
{
    for (const bool holdOn : {false, true})
    {
        SCOPED_TRACE(holdOn);
        KarvelinDriver fresh;
        fresh.set(param::hold, holdOn ? 1.0f : 0.0f);
        fresh.noteOn(60, 100);
        fresh.controller(64, 127);
        fresh.render(64);
        EXPECT_TRUE(fresh->pedal);
        fresh.noteOff(60);
        fresh.render(64);
        ASSERT_NE(sounding(*fresh, 60), nullptr);

        fresh.controller(64, 0);
        fresh.render(64);
        EXPECT_FALSE(fresh->pedal);
        EXPECT_EQ(sounding(*fresh, 60) != nullptr, holdOn);
    }
}

// ---- Controllers ------------------------------------------------------------

TEST_F(Process, AllNotesOffAndAllSoundOffReleaseEverything)
{
    for (const int number : {120, 123})
    {
        SCOPED_TRACE(number);
        KarvelinDriver fresh;
        fresh.noteOn(60, 100);
        fresh.noteOn(67, 100);
        fresh.render(64);
        fresh.set(param::hold, 1.0f);
        fresh.render(64);
        ASSERT_EQ(gatedVoices(*fresh), 2);

        fresh.controller(number, 0);
        fresh.render(64);
        EXPECT_EQ(gatedVoices(*fresh), 0);
        EXPECT_EQ(fresh->noteCount, 0);
        EXPECT_TRUE(
            std::none_of(std::begin(fresh->keyHeld), std::end(fresh->keyHeld), [](bool b) { return b; }));
    }
}

TEST_F(Process, WheelAndBendTakeTheirRanges)
{
    struct Case
    {
        int bend14;
        float bend;
        int wheel;
        float modWheel;
    };
    const Case cases[] = {
        {0, -1.0f, 0, 0.0f}, {8192, 0.0f, 64, 64.0f / 127.0f}, {16383, 8191.0f / 8192.0f, 127, 1.0f}};

    for (const auto& c : cases)
    {
        d.pitchWheel(c.bend14);
        d.controller(1, c.wheel);
        d.render(16);
        EXPECT_FLOAT_EQ(d->pitchBend, c.bend);
        EXPECT_FLOAT_EQ(d->modWheel, c.modWheel);
    }
}

TEST_F(Process, OtherMessagesAreIgnored)
{
    d.add(juce::MidiMessage::programChange(1, 5), 0);
    d.add(juce::MidiMessage::channelPressureChange(1, 100), 0);
    d.add(juce::MidiMessage::controllerEvent(1, 7, 3), 0);
    const juce::uint8 sysex[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    d.add(juce::MidiMessage::createSysExMessage(sysex, sizeof(sysex)), 0);
    d.render(64);
    EXPECT_EQ(d->noteOnCount.load(), 0);
    EXPECT_EQ(d->modWheel, 0.0f);
    EXPECT_EQ(d->pitchBend, 0.0f);
}

// ---- Modulation -------------------------------------------------------------

// The winds routed TO FILTER pass a filter set by the block's CUTOFF, so
// their output shows what the block made of CUTOFF.
std::vector<float> toFilterOutput(float cutoff, float wheelAmount, int wheel)
{
    KarvelinDriver k;
    k.set(kSeq, 0.0f);
    k.set(param::cutoff, cutoff);
    k.set(param::wheelDest, static_cast<float>(kRowCutoff));
    k.set(param::wheelAmount, wheelAmount);
    k.set(kFirstToFilter, 1.0f);
    k.controller(1, wheel);

    constexpr int n = 2048;
    k.windToFilter.setSize(2, n);
    juce::Random noise(17);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            k.windToFilter.setSample(c, i, noise.nextFloat() - 0.5f);

    const auto& out = k.render(n);
    return {out.getReadPointer(0), out.getReadPointer(0) + n};
}

TEST_F(Process, WheelLowersCutoffNoFurtherThanSixtyHertz)
{
    const auto floor = toFilterOutput(60.0f, 0.0f, 0);
    EXPECT_EQ(toFilterOutput(1400.0f, -1.0f, 127), floor);
    EXPECT_EQ(toFilterOutput(16000.0f, -1.0f, 127), floor);

    // Already below the floor: the wheel lowers nothing.
    EXPECT_EQ(toFilterOutput(40.0f, -1.0f, 127), toFilterOutput(40.0f, 0.0f, 0));

    // Raising is free, and a partial pull stays above the floor.
    EXPECT_NE(toFilterOutput(40.0f, 1.0f, 127), toFilterOutput(40.0f, 0.0f, 0));
    EXPECT_NE(toFilterOutput(16000.0f, -0.1f, 127), floor);
}

TEST_F(Process, WheelOnAWindLeavesItsOffset)
{
    d.set(param::wheelDest, static_cast<float>(kRowNorteLevel));
    d.set(param::wheelAmount, 0.5f);
    d.controller(1, 127);
    d.render(64);

    EXPECT_NEAR(d->windMod[kNorteLevel], 0.5f, 1e-6f);
    for (int i = 0; i < vorl::karvelin::kNumParams; ++i)
        EXPECT_EQ(i == kNorteLevel ? 0.0f : d->windMod[i], 0.0f) << i;

    // Wheel back down: the offset goes with it.
    d.controller(1, 0);
    d.render(64);
    EXPECT_EQ(d->windMod[kNorteLevel], 0.0f);
}

TEST_F(Process, LaneOnAWindLeavesItsOffset)
{
    d.set(vorl::karvelin::param::lane(0, vorl::karvelin::param::laneDest),
          static_cast<float>(kRowNorteCutoff));
    d.set(vorl::karvelin::param::lane(0, vorl::karvelin::param::laneAmount), -0.75f);
    for (int s = 0; s < 32; ++s)
        d.set(vorl::karvelin::param::stepValue(0, s), 0.8f);
    d.noteOn(60, 100);
    d.render(512);

    ASSERT_GT(d->lanes[0].smooth, 0.5f);
    EXPECT_NEAR(d->windMod[kNorteCutoff], -0.75f * d->lanes[0].smooth, 1e-6f);
}

TEST_F(Process, EnvelopeThreeNeverReachesTheWinds)
{
    d.set(kSeq, 0.0f);
    d.set(param::env3On, 1.0f);
    d.set(param::env3Dest, static_cast<float>(kRowNorteCutoff));
    d.set(param::env3Amount, 1.0f);
    d.noteOn(60, 100);
    d.render(8192);
    const auto* voice = sounding(*d, 60);
    ASSERT_TRUE(voice != nullptr && voice->env3.level > 0.2f);
    EXPECT_TRUE(std::all_of(std::begin(d->windMod), std::end(d->windMod), [](float x) { return x == 0.0f; }));
}

std::vector<float> envelopeThreeRun(bool on, int row)
{
    KarvelinDriver k;
    k.set(param::env3On, on ? 1.0f : 0.0f);
    k.set(param::env3Dest, static_cast<float>(row));
    k.set(param::env3Amount, 1.0f);
    k.noteOn(48, 100);
    k.noteOn(55, 70);
    const auto& out = k.render(4096);
    return {out.getReadPointer(0), out.getReadPointer(0) + out.getNumSamples()};
}

TEST_F(Process, EnvelopeThreeMovesOnlyWhenOnAndAimed)
{
    const auto plain = envelopeThreeRun(false, kRowCutoff);
    EXPECT_EQ(envelopeThreeRun(true, 0), plain);
    EXPECT_NE(envelopeThreeRun(true, kRowCutoff), plain);
}

// ---- Output -----------------------------------------------------------------

// POLES picks the same filter for the voices and for the winds routed TO
// FILTER, whatever it is given: truncated, 1 is the ladder and anything else
// the 2-pole filter.
TEST(ProcessPoles, VoicesAndWindsReadPolesTheSameWay)
{
    constexpr int kLength = 4096;
    const auto render = [](float poles, bool winds)
    {
        KarvelinDriver d;
        d.set(param::poles, poles);
        d.set(param::resonance, 0.8f);
        if (winds)
        {
            d.set(kFirstToFilter, 1.0f);
            d.windToFilter.setSize(2, kLength);
            for (int i = 0; i < kLength; ++i)
                for (int c = 0; c < 2; ++c)
                    d.windToFilter.setSample(c, i, 0.4f * static_cast<float>((i % 109) - 54) / 54.0f);
        }
        else
        {
            d.noteOn(48, 100);
        }
        const auto& out = d.render(kLength);
        return std::vector<float>(out.getReadPointer(0), out.getReadPointer(0) + kLength);
    };

    const struct
    {
        float poles;
        bool ladder;
    } cases[] = {{-0.5f, false}, {0.99f, false}, {1.0f, true},  {1.5f, true},
                 {1.99f, true},  {2.0f, false},  {7.0f, false}, {std::nanf(""), false}};
    for (const bool winds : {false, true})
    {
        SCOPED_TRACE(winds ? "winds TO FILTER" : "voice");
        const auto ladder = render(1.0f, winds);
        const auto twoPole = render(0.0f, winds);
        ASSERT_NE(ladder, twoPole);
        for (const auto& c : cases)
            EXPECT_EQ(render(c.poles, winds), c.ladder ? ladder : twoPole) << c.poles;
    }
}

TEST_F(Process, MonoBufferCarriesTheMidOfTheStereoOutput)
{
    KarvelinDriver stereo, mono;
    for (auto* k : {&stereo, &mono})
    {
        k->noteOn(57, 110);
        k->noteOn(64, 90);
    }
    const auto& s = stereo.render(2048, 2);
    const auto& m = mono.render(2048, 1);
    ASSERT_EQ(m.getNumChannels(), 1);

    float largest = 0.0f;
    for (int i = 0; i < 2048; ++i)
    {
        const float mid = (s.getSample(0, i) + s.getSample(1, i)) * 0.5f;
        EXPECT_NEAR(m.getSample(0, i), mid, 1e-5f) << i;
        largest = std::max(largest, std::abs(mid));
    }
    EXPECT_GT(largest, 0.01f);
}

TEST_F(Process, DefaultNoteSoundsAndTheMeterFollowsIt)
{
    d.noteOn(60, 100);
    constexpr int n = 4800; // 100 ms
    const auto& out = d.render(n);

    // The meter holds each block's mono peak and lets it fall by 0.995 per
    // block.
    float meter = 0.0f;
    float peak = 0.0f;
    for (int o = 0; o < n; o += 16)
    {
        float block = 0.0f;
        for (int j = o; j < o + 16; ++j)
            block = std::max(block, std::abs((out.getSample(0, j) + out.getSample(1, j)) * 0.5f));
        meter = std::max(meter * 0.995f, block);
        peak = std::max(peak, block);
    }
    EXPECT_FLOAT_EQ(d->outPeak, meter);

    // One voice of POLY 32 at a quarter of full scale, through a filter at
    // 1400 Hz and ENV 2 decaying from its attack toward 0.85: a clear note
    // well inside the clip.
    EXPECT_GT(peak, 0.05f);
    EXPECT_LT(peak, 0.5f);
    EXPECT_GT(d->outPeak, 0.05f);

    // The snapshot's trace of the note starts on a rising zero crossing of
    // the ring.
    vorl::karvelin::View v;
    d->copyView(v);
    EXPECT_EQ(v.outPeak, d->outPeak);
    EXPECT_GT(v.scope[0], 0.0f);
    int start = -1;
    for (int p = 0; p < Engine::kScopeSize && start < 0; ++p)
    {
        bool same = true;
        for (int t = 0; t < 1024 && same; ++t)
            same = d->scope[(p + t) % Engine::kScopeSize].load() == v.scope[t];
        if (same)
            start = p;
    }
    ASSERT_GE(start, 0);
    EXPECT_LE(d->scope[(start + Engine::kScopeSize - 1) % Engine::kScopeSize].load(), 0.0f);
}

TEST_F(Process, PeakMeterFallsInSilence)
{
    d->outPeak = 1.0f;
    d.render(4800);
    // 300 control blocks at 0.995 each.
    EXPECT_NEAR(d->outPeak, std::pow(0.995f, 300.0f), 1e-4f);
    EXPECT_NEAR(d->outPeak, 0.222f, 1e-3f);
}

TEST_F(Process, GlowFollowsTheDriveSettings)
{
    // 0.25 DRIVE + 0.6 HEAT + 0.4 FEEDBACK, each at full, clamped to 1.
    d.set(vorl::karvelin::param::filterDrive, 1.0f); // DRIVE
    d.set(vorl::karvelin::param::heatOn, 1.0f);      // HEAT on
    d.set(vorl::karvelin::param::heat, 1.0f);
    for (int i = 0; i < 100; ++i)
        d.render(64);
    EXPECT_NEAR(d->glow, 0.85f, 1e-4f);

    d.set(vorl::karvelin::param::fbOn, 1.0f); // FEEDBACK on
    d.set(vorl::karvelin::param::fbAmount, 1.0f);
    for (int i = 0; i < 100; ++i)
        d.render(64);
    EXPECT_NEAR(d->glow, 1.0f, 1e-4f);

    // Everything off: a fifth of the way down per chunk.
    for (int index : {317, 327, 323})
        d.set(index, 0.0f);
    d.render(64);
    EXPECT_NEAR(d->glow, 0.8f, 1e-4f);
}

TEST_F(Process, LaneLengthsAreRecordedEveryChunk)
{
    const float lengths[] = {0.0f, 5.0f, 32.0f, 40.0f};
    for (int n = 0; n < 4; ++n)
        d.set(7 + 7 * n, lengths[n]);
    d.render(16);
    EXPECT_EQ(d->laneLength[0], 1);
    EXPECT_EQ(d->laneLength[1], 5);
    EXPECT_EQ(d->laneLength[2], 32);
    EXPECT_EQ(d->laneLength[3], 32);
}

// ---- The audio path allocates nothing ---------------------------------------

TEST_F(Process, BusyPhraseAllocatesNothing)
{
    d.set(param::echoOn, 1.0f);
    d.set(param::spaceOn, 1.0f);
    d.set(vorl::karvelin::param::tapsOn, 1.0f); // TAPS
    d.set(vorl::karvelin::param::heatOn, 1.0f); // HEAT
    d.set(vorl::karvelin::param::fbOn, 1.0f);   // FEEDBACK
    d.set(param::env3On, 1.0f);
    d.set(param::env3Dest, static_cast<float>(kRowCutoff));
    d.set(kFirstToFilter, 1.0f);
    d.windMain.setSize(2, 512);
    d.windToFilter.setSize(2, 512);
    d.windMain.clear();
    d.windToFilter.clear();
    d.render(512); // warm-up

    juce::Random random(5);
    vorl::test::AllocationScope scope;
    for (int block = 0; block < 400; ++block) // a little over 4 s
    {
        for (int k = 0; k < 6; ++k)
        {
            const int note = 36 + random.nextInt(48);
            d.noteOn(note, 1 + random.nextInt(127), random.nextInt(512));
            d.noteOff(36 + random.nextInt(48), random.nextInt(512));
        }
        d.controller(1, random.nextInt(128), random.nextInt(512));
        d.pitchWheel(random.nextInt(16384), random.nextInt(512));
        d.controller(64, random.nextBool() ? 127 : 0, random.nextInt(512));
        if (block % 50 == 49)
            d.set(param::hold, d.get(param::hold) > 0.5f ? 0.0f : 1.0f);
        if (block % 100 == 99)
            d.set(param::unison, d.get(param::unison) > 1.5f ? 1.0f : 2.0f);
        d.render(512);
    }
    EXPECT_EQ(scope.count(), 0u);
}

// ---- The offline renderer the tools and benchmarks share ---------------------

TEST(Render, BuiltInPhraseSoundsThenFades)
{
    KarvelinDriver d;
    constexpr int n = 48000;
    juce::AudioBuffer<float> out;
    const auto stats = vorl::test::renderMidi(d, vorl::test::builtInPhrase(n), n, 64, &out);

    EXPECT_GT(stats.peak, 0.05f);
    EXPECT_LT(stats.peak, 1.0f);
    EXPECT_GT(stats.rms, 0.0f);
    EXPECT_DOUBLE_EQ(stats.audioSeconds, 1.0);
    EXPECT_EQ(out.getNumSamples(), n);
    EXPECT_EQ(d->noteOnCount.load(), 3);
    EXPECT_EQ(gatedVoices(*d), 0);
    // The last tenth lies in the release: quieter than the held chord.
    EXPECT_LT(out.getMagnitude(0, n - n / 10, n / 10), out.getMagnitude(0, n / 4, n / 4));
}

TEST(Render, SettingsByIdAreValidatedAndClamped)
{
    using vorl::test::findParam;
    using vorl::test::parseValue;

    EXPECT_EQ(findParam("cutoff"), param::cutoff);
    EXPECT_EQ(findParam("voiceMode"), param::voiceMode);
    EXPECT_EQ(findParam("noSuchThing"), -1);
    EXPECT_EQ(findParam(""), -1);

    EXPECT_EQ(parseValue(param::cutoff, "99999"), 16000.0f);
    EXPECT_EQ(parseValue(param::cutoff, "-5"), 20.0f);
    EXPECT_EQ(parseValue(param::cutoff, " 440 "), 440.0f);
    EXPECT_EQ(parseValue(param::voiceMode, "unison"), 7.0f);
    EXPECT_EQ(parseValue(param::voiceMode, "POLY 4"), 3.0f);
    EXPECT_FALSE(parseValue(param::cutoff, "loud").has_value());
    EXPECT_FALSE(parseValue(param::cutoff, "").has_value());
    EXPECT_FALSE(parseValue(param::cutoff, "1e999").has_value());
}

TEST(Render, MidiFileKeepsItsTempoMap)
{
    // One track at 120 BPM until beat 1, then 60 BPM: a note at beat 2 lands
    // at 0.5 s + 1 s.
    juce::MidiMessageSequence track;
    track.addEvent(juce::MidiMessage::tempoMetaEvent(500000), 0);
    track.addEvent(juce::MidiMessage::tempoMetaEvent(1000000), 96);
    track.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 192);
    track.addEvent(juce::MidiMessage::noteOff(1, 60), 288);
    juce::MidiFile file;
    file.setTicksPerQuarterNote(96);
    file.addTrack(track);

    const auto path = juce::File::createTempFile(".mid");
    {
        juce::FileOutputStream stream(path);
        ASSERT_TRUE(file.writeTo(stream, 1));
    }
    vorl::test::MidiEvents midi;
    EXPECT_FALSE(vorl::test::readMidiFile(path, 48000.0, midi).has_value());
    path.deleteFile();

    std::vector<int> positions;
    for (const auto m : midi)
        positions.push_back(m.samplePosition);
    EXPECT_EQ(positions, (std::vector<int>{72000, 120000}));

    const auto missing =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("no-such.mid");
    EXPECT_TRUE(vorl::test::readMidiFile(missing, 48000.0, midi).has_value());
}

// A type 0 file: 96 ticks a quarter note, tempo 120 BPM, then the track's
// events (delta time, bytes) as given.
std::vector<juce::uint8> smf(std::initializer_list<juce::uint8> track, juce::uint8 divisionLow = 96)
{
    std::vector<juce::uint8> body{0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20}; // 500000 us a beat
    body.insert(body.end(), track);
    body.insert(body.end(), {0x00, 0xff, 0x2f, 0x00});
    std::vector<juce::uint8> file{'M', 'T', 'h', 'd', 0,           0,   0,   6,   0,
                                  0,   0,   1,   0,   divisionLow, 'M', 'T', 'r', 'k'};
    const auto n = static_cast<std::uint32_t>(body.size());
    for (int shift : {24, 16, 8, 0})
        file.push_back(static_cast<juce::uint8>(n >> shift));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

TEST(Render, EventsAtTheSameTimeKeepTheFilesOrder)
{
    // A zero-length note, then a note that rests before its note-on.
    const auto file = smf({0x60, 0x90, 60, 100, 0x00, 0x80, 60, 0, 0x60, 0x80, 64, 0, 0x00, 0x90, 64, 90});
    vorl::test::MidiEvents midi;
    ASSERT_FALSE(vorl::test::readMidiData(file.data(), file.size(), 48000.0, midi).has_value());

    std::vector<std::pair<int, int>> seen; // position, status
    for (const auto m : midi)
        seen.emplace_back(m.samplePosition, m.data[0]);
    EXPECT_EQ(seen,
              (std::vector<std::pair<int, int>>{{24000, 0x90}, {24000, 0x80}, {48000, 0x80}, {48000, 0x90}}));

    // So the zero-length note does not sound on.
    KarvelinDriver d;
    vorl::test::renderMidi(d, midi, 36000, 512);
    EXPECT_EQ(gatedVoices(*d), 0);
}

// A long song: 100,000 events, every second one at the time of the one
// before, all read and in the file's order.
TEST(Render, ALongFileIsReadWholeInOrder)
{
    std::vector<juce::uint8> track{0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20}; // 120 BPM
    constexpr int kEvents = 100000;
    for (int i = 0; i < kEvents; ++i)
    {
        const auto key = static_cast<juce::uint8>(i % 128);
        track.insert(track.end(), {static_cast<juce::uint8>(i % 2 == 0 ? 0x01 : 0x00),
                                   static_cast<juce::uint8>(i % 2 == 0 ? 0x90 : 0x80), key, 100});
    }
    track.insert(track.end(), {0x00, 0xff, 0x2f, 0x00});
    std::vector<juce::uint8> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
    for (int shift : {24, 16, 8, 0})
        file.push_back(static_cast<juce::uint8>(track.size() >> shift));
    file.insert(file.end(), track.begin(), track.end());

    vorl::test::MidiEvents midi;
    ASSERT_FALSE(vorl::test::readMidiData(file.data(), file.size(), 48000.0, midi).has_value());
    ASSERT_EQ(midi.size(), static_cast<std::size_t>(kEvents));
    for (std::size_t i = 0; i < midi.size(); ++i)
    {
        // One tick at 96 a quarter note and 120 BPM is 250 samples at 48 kHz.
        ASSERT_EQ(midi[i].samplePosition, static_cast<int>(i / 2 + 1) * 250) << i;
        ASSERT_EQ(midi[i].data[0], i % 2 == 0 ? 0x90 : 0x80) << i;
        ASSERT_EQ(midi[i].data[1], i % 128) << i;
    }
}

TEST(Render, TimeDivisionZeroIsRefused)
{
    vorl::test::MidiEvents midi;
    const auto file = smf({0x00, 0x90, 60, 100}, 0);
    EXPECT_TRUE(vorl::test::readMidiData(file.data(), file.size(), 48000.0, midi).has_value());
}

// Damaged files: every mutation reads, or is refused, without reading
// outside the data.
TEST(Render, DamagedMidiFilesAreReadSafely)
{
    const auto good = smf({0x00, 0x90, 60,   100,  0x60, 60,   0,    0x00, 0xc0, 5,    0x10, 0xf0, 0x02,
                           0x01, 0xf7, 0x60, 0xff, 0x51, 0x03, 0x0f, 0x42, 0x40, 0x00, 0xe0, 0x00, 0x40});
    juce::Random random(1313);
    vorl::test::MidiEvents midi;
    vorl::test::TempoMap tempo;
    for (int round = 0; round < 4000; ++round)
    {
        std::vector<juce::uint8> bytes = good;
        for (int k = 0, n = 1 + random.nextInt(4); k < n; ++k)
            bytes[static_cast<std::size_t>(random.nextInt(static_cast<int>(bytes.size())))] =
                static_cast<juce::uint8>(random.nextInt(256));
        bytes.resize(static_cast<std::size_t>(random.nextInt(static_cast<int>(bytes.size()) + 1)));
        const auto problem = vorl::test::readMidiData(bytes.data(), bytes.size(), 48000.0, midi, &tempo);
        if (problem)
            continue;
        for (const auto m : midi)
            ASSERT_TRUE(m.samplePosition >= 0 && m.numBytes >= 2 && m.numBytes <= 3);
        for (const auto& g : tempo.segments)
            ASSERT_TRUE(std::isfinite(g.seconds) && std::isfinite(g.ppq) && g.bpm > 0.0);
    }
}

// --host plays the file's tempo map as the transport: the position the
// engine is given follows the map through a tempo change.
TEST(Render, HostedRenderFollowsTheTempoMap)
{
    // 120 BPM, then 60 BPM from beat 1 (0.5 s).
    const auto file = smf({0x60, 0xff, 0x51, 0x03, 0x0f, 0x42, 0x40, 0x60, 0x90, 60, 100});
    vorl::test::MidiEvents midi;
    vorl::test::TempoMap tempo;
    ASSERT_FALSE(vorl::test::readMidiData(file.data(), file.size(), 48000.0, midi, &tempo).has_value());
    EXPECT_DOUBLE_EQ(tempo.bpmAt(0.25), 120.0);
    EXPECT_DOUBLE_EQ(tempo.ppqAt(0.25), 0.5);
    EXPECT_DOUBLE_EQ(tempo.bpmAt(1.5), 60.0);
    EXPECT_DOUBLE_EQ(tempo.ppqAt(1.5), 2.0);

    KarvelinDriver d;
    d.set(kSeq, 1.0f);
    vorl::test::renderMidi(d, midi, 72000, 64, nullptr, &tempo); // 1.5 s
    EXPECT_TRUE(d.host.hosted && d.host.playing);
    EXPECT_EQ(d.host.bpm, 60.0);
    EXPECT_NEAR(d.host.ppq, 2.0, 1e-9);
    EXPECT_TRUE(d->lanesRunning);
    EXPECT_NEAR(d->blockBeat, tempo.ppqAt((72000 - 16) / 48000.0), 1e-9);
}

} // namespace
