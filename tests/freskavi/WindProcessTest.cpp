// THE WINDS' chunk processing, driven as the processor drives it: MIDI at
// sub-block resolution, the level and pan ramps, voice-mode changes, the
// controllers, HOLD with the pedal, the tempo, morphing, the TO FILTER
// route, the output stage's recovery from non-finite samples, the two
// try-locks, an audio path that never allocates, and the default sound.

#include "engines/freskavi/Engine.h"
#include "support/AllocationCounter.h"
#include "support/WindDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

using namespace vorl::freskavi;
using vorl::test::WindDriver;

// Settings of slotVoiceMode as these tests use them.
constexpr int kPoly = 0;
constexpr int kMono = 1;

// Counts sounding voices, those fading or releasing included. A negative `wind` counts across all
// winds.
int activeVoices(const Engine& e, int wind = -1)
{
    return static_cast<int>(std::count_if(std::begin(e.voices), std::end(e.voices),
                                          [wind](const auto& v)
                                          { return v.active && (wind < 0 || v.layer == wind); }));
}

// Finds the first active voice on the note, whichever wind plays it. The pointer leads into the
// engine's voice array, so a later render can hand the record to another note.
const Engine::Voice* voiceOf(const Engine& e, int note)
{
    for (const auto& v : e.voices)
        if (v.active && v.note == note)
            return &v;
    return nullptr;
}

// The voice playing `note`, or an idle record when none does.
const Engine::Voice& voiceAt(const Engine& e, int note)
{
    // One shared idle record lets an expectation read a field after the note has ended, without a
    // null check at each place.
    static const Engine::Voice none;
    const auto* v = voiceOf(e, note);
    return v != nullptr ? *v : none;
}

// The largest magnitude over all channels, or 0 for a buffer without channels.
float peakOf(const juce::AudioBuffer<float>& b)
{
    float peak = 0.0f;
    for (int c = 0; c < b.getNumChannels(); ++c)
        peak = std::max(peak, b.getMagnitude(c, 0, b.getNumSamples()));
    return peak;
}

// ---- MIDI timing, ramps, voice modes ------------------------------------------

TEST(WindProcess, EventsActAtTheStartOfTheirSubBlock)
{
    // The sample at which an event is placed, and the sub-block start at which it must act: 20
    // rounds down to 16, and 63 to 48.
    struct Case
    {
        int position;
        int actsAt;
    };
    for (const Case c : {Case{0, 0}, Case{15, 0}, Case{16, 16}, Case{20, 16}, Case{63, 48}})
    {
        WindDriver d;
        d.noteOn(60, 100, c.position);
        d.render(64);

        // A voice remembers the sub-block's start beat as its own.
        const auto* v = voiceOf(*d, 60);
        ASSERT_NE(v, nullptr) << c.position;
        // The beat counts from zero here, so a note placed at sample 20 must carry the beat of
        // sample 16.
        EXPECT_DOUBLE_EQ(v->startBeat, d->beatsPerSample * c.actsAt) << c.position;
    }
}

TEST(WindProcess, LevelAndPanRampOverFifteenMillisecondsAndLandExactly)
{
    for (const double rate : {48000.0, 44100.0, 8000.0})
    {
        // The length is cut to whole samples: 720 at 48000, 661 (from 661.5) at 44100 and 120 at
        // 8000.
        const int length = static_cast<int>(rate * 0.015);
        WindDriver d(rate);
        d.setWind(0, slotPan, -1.0f);
        d.setWind(0, slotLevel, 0.0f);
        // The first chunk takes its settings at once, without a ramp. This fixes the start at pan
        // -1 and level 0 before the measured move begins.
        d.render(16);
        const auto& norte = d->layers[0];
        EXPECT_EQ(norte.panNow, -1.0f);
        EXPECT_FALSE(norte.ramping);

        d.setWind(0, slotPan, 1.0f);
        d.setWind(0, slotLevel, 1.0f);
        // Rendering one sample at a time exposes each step of the ramp. At 48000, step 360 of 720
        // must read pan 0 and level 0.5.
        for (int i = 1; i < length; ++i)
        {
            d.render(1);
            ASSERT_TRUE(norte.ramping);
            ASSERT_NEAR(norte.panNow, -1.0f + 2.0f * i / length, 1.0e-4f) << rate << " at " << i;
            ASSERT_NEAR(norte.levelRamp[0], static_cast<float>(i) / length, 1.0e-4f);
        }
        // One sample before the end the pan is still short of its target. The next one must land
        // on exactly 1, compared without tolerance, so rounding collected along the ramp may not
        // remain.
        EXPECT_LT(norte.panNow, 1.0f);
        d.render(1);
        EXPECT_EQ(norte.panNow, 1.0f) << rate;
        EXPECT_EQ(norte.levelNow, 1.0f) << rate;
        EXPECT_EQ(norte.panRamp[0], 1.0f);
        // The flag is read one chunk after the landing, by which time the ramp must be over.
        d.render(16);
        EXPECT_FALSE(norte.ramping);
    }
}

// Two held voices are caught by a switch from poly to mono. They must lose their gate and fade
// rather than stop dead, and the wind's note stack must start empty for the new mode.
TEST(WindProcess, ChangingTheVoiceModeFadesTheOldVoicesInTwentyMilliseconds)
{
    WindDriver d;
    d.setWind(0, slotVoiceMode, kPoly);
    d.noteOn(60, 100);
    d.noteOn(64, 100);
    d.render(512);
    ASSERT_EQ(activeVoices(*d, 0), 2);

    d.setWind(0, slotVoiceMode, kMono);
    // The first 64 samples already belong to the fade, which lasts 960 at this rate.
    d.render(64);
    for (const auto& v : d->voices)
        if (v.active)
        {
            EXPECT_TRUE(v.fading);
            EXPECT_FALSE(v.gate);
        }
    EXPECT_EQ(d->layers[0].stackCount, 0);

    d.render(static_cast<int>(48000 * 0.02)); // the rest of the 20 ms fade
    EXPECT_EQ(activeVoices(*d, 0), 0);

    // The same mode again cuts nothing.
    d.noteOn(67, 100);
    // The first render starts the note; the second compares the mode with an unchanged setting
    // while that note sounds.
    d.render(64);
    d.render(64);
    ASSERT_NE(voiceOf(*d, 67), nullptr);
    EXPECT_FALSE(voiceAt(*d, 67).fading);
}

TEST(WindProcess, OutlandishVoiceModesStillCutTheOldVoicesLoose)
{
    // The mode key is VoiceMode x 8 + Unison; settings far outside their
    // range must still compare as a change (and never overflow).
    const struct
    {
        // Multiplying 3.0e38 by 8 passes the largest float, about 3.4e38, and 1.0e9 x 8 passes a
        // 32-bit integer. A plain conversion of such a key to an integer would be undefined
        // behaviour.
        float mode, unison;
    } cases[] = {
        {3.0e38f, 1.0f},
        {-3.0e38f, 4.0f},
        {1.0e9f, 1.0e9f},
        {std::numeric_limits<float>::infinity(), 2.0f},
    };
    for (const auto& c : cases)
    {
        WindDriver d;
        d.noteOn(60, 100);
        d.render(64);
        ASSERT_EQ(activeVoices(*d, 0), 1);

        d.setWind(0, slotVoiceMode, c.mode);
        d.setWind(0, slotUnison, c.unison);
        d.render(64);
        for (const auto& v : d->voices)
        {
            // The note needs no longer be active here; if it is, it must be on its way out.
            if (v.active && v.note == 60)
            {
                EXPECT_TRUE(v.fading) << c.mode;
            }
        }

        // The strange settings stay as they are, so this note must survive a second chunk. A key
        // that never compared equal to itself, as a NaN would not, would cut it there.
        d.noteOn(62, 100);
        d.render(64);
        d.render(64);
        ASSERT_NE(voiceOf(*d, 62), nullptr) << c.mode;
        EXPECT_FALSE(voiceAt(*d, 62).fading) << "an unchanged key cuts nothing, " << c.mode;
    }
}

TEST(WindProcess, KeyRangesAndOnSwitchesChooseTheWinds)
{
    WindDriver d;
    // The split lies between 59 and 60: wind 0 takes the keys up to 59 and wind 1 those from 60,
    // so each note finds exactly one wind and two voices sound.
    d.setWind(0, slotKeyHigh, 59);
    d.setWind(1, slotOn, 1);
    d.setWind(1, slotKeyLow, 60);
    d.noteOn(60, 100);
    d.noteOn(48, 100);
    d.render(64);
    ASSERT_NE(voiceOf(*d, 60), nullptr);
    EXPECT_EQ(voiceAt(*d, 60).layer, 1);
    EXPECT_EQ(voiceAt(*d, 48).layer, 0);
    EXPECT_EQ(activeVoices(*d), 2);

    // A wind switched off takes nothing new but lets its voices ring.
    d.setWind(0, slotOn, 0);
    d.noteOn(50, 100);
    d.render(64);
    EXPECT_EQ(voiceOf(*d, 50), nullptr);
    EXPECT_NE(voiceOf(*d, 48), nullptr);
    // Note 50 found no wind but still counts, since the counter follows the note-ons received and
    // not the voices started.
    EXPECT_EQ(d->noteOns.load(), 3);
}

// ---- Controllers, HOLD and the pedal -------------------------------------------

TEST(WindProcess, AllNotesOffClosesEveryGateAndEmptiesTheLists)
{
    // Controllers 120 (all sound off) and 123 (all notes off) get the same treatment here: gates
    // close, and the voices may ring out.
    for (const int number : {120, 123})
    {
        WindDriver d;
        d.setWind(0, slotVoiceMode, kMono);
        d.setWind(1, slotOn, 1);
        d.setWind(1, slotArpOn, 1);
        // With the pedal down first, the notes have a second reason to hang on, and the message
        // must still close them.
        d.controller(64, 127);
        for (int note : {48, 52, 55})
            d.noteOn(note, 100);
        d.render(256);
        // Both lists are checked full beforehand, so finding them empty later proves that the
        // message did it. Wind 0 fills the mono stack and wind 1 the arpeggiator.
        ASSERT_EQ(d->layers[0].stackCount, 3);
        ASSERT_EQ(d->layers[1].arpCount, 3);

        d.controller(number, 0);
        d.render(16);
        for (const auto& layer : d->layers)
        {
            EXPECT_EQ(layer.stackCount, 0);
            EXPECT_EQ(layer.arpCount, 0);
            EXPECT_FALSE(layer.arpRunning);
            EXPECT_EQ(layer.arpSounding, -1);
        }
        EXPECT_TRUE(std::none_of(std::begin(d->keyDown), std::end(d->keyDown), [](bool b) { return b; }));
        EXPECT_TRUE(std::none_of(std::begin(d->sustained), std::end(d->sustained), [](bool b) { return b; }));
        EXPECT_TRUE(d->pedal) << "the pedal stays down";
        EXPECT_GT(activeVoices(*d), 0) << "voices release through their envelopes";
        for (const auto& v : d->voices)
            EXPECT_FALSE(v.active && v.gate);
    }
}

// A released key is moved to the `sustained` list while HOLD or the pedal is on. Its gate closes
// when the last of the two lets go, and a key still held down keeps its own gate throughout. Note
// 60 plays the released key and 64 the held one.
TEST(WindProcess, HoldAndThePedalReleaseOnlyWhenNeitherHolds)
{
    WindDriver d;
    d.set(paramHold, 1);
    d.controller(64, 127);
    d.noteOn(60, 100);
    d.noteOn(64, 100);
    d.render(64);
    d.noteOff(60);
    d.render(64);
    EXPECT_TRUE(d->sustained[60]);

    // Lifting the pedal under HOLD releases nothing.
    d.controller(64, 0);
    d.render(64);
    EXPECT_FALSE(d->pedal);
    // The voice is asserted to exist before its gate is read, so an open gate is seen on the real
    // voice.
    ASSERT_NE(voiceOf(*d, 60), nullptr);
    EXPECT_TRUE(voiceAt(*d, 60).gate);

    // HOLD off with the pedal up releases the keys no longer down.
    d.set(paramHold, 0);
    d.render(64);
    EXPECT_FALSE(d->sustained[60]);
    EXPECT_FALSE(voiceAt(*d, 60).gate);
    EXPECT_TRUE(voiceAt(*d, 64).gate);

    // The pedal alone: lifting it releases what it kept.
    d.controller(64, 100);
    // The pedal went down earlier in the same chunk, so the order of the two calls matters: the
    // other way round, the note would already be released.
    d.noteOff(64);
    d.render(64);
    EXPECT_TRUE(voiceAt(*d, 64).gate);
    d.controller(64, 63); // below half counts as up
    d.render(64);
    EXPECT_FALSE(voiceAt(*d, 64).gate);
}

// Checks the scaling of the raw MIDI values to 0..1 for wheel, expression and pressure, and to
// -1..1 for the bend.
TEST(WindProcess, ControllersAndPressureSetTheHands)
{
    WindDriver d;
    d.controller(1, 127);
    d.controller(11, 0);
    d.add(juce::MidiMessage::channelPressureChange(1, 127), 0);
    d.add(juce::MidiMessage::pitchWheel(1, 0), 0);
    d.render(16);
    EXPECT_EQ(d->wheel, 1.0f);
    EXPECT_EQ(d->expression, 0.0f);
    EXPECT_EQ(d->pressure, 1.0f);
    EXPECT_EQ(d->bend, -1.0f);

    // Pressure for a single key writes the same value as channel pressure, so a 0 here undoes the
    // 127 from before.
    d.add(juce::MidiMessage::aftertouchChange(1, 60, 0), 0);
    d.add(juce::MidiMessage::pitchWheel(1, 16383), 0);
    d.render(16);
    EXPECT_EQ(d->pressure, 0.0f);
    // The wheel's centre is 8192, with 8192 steps below it and 8191 above. The top may therefore
    // come out as 8191 / 8192 = 0.99988, which the tolerance allows.
    EXPECT_NEAR(d->bend, 1.0f, 1.0e-3f);

    // A truncated message is ignored, not read past its end.
    const juce::uint8 shortNote[] = {0x90, 60};
    d.add(juce::MidiMessage(shortNote, 2), 0);
    d.render(16);
    EXPECT_EQ(d->noteOns.load(), 0);
}

// The limit itself counts as no tempo: 1.0 becomes 120, while 1.5 is used as it stands.
TEST(WindProcess, TempoOfOneOrLessRunsAtOneTwenty)
{
    struct Case
    {
        double bpm;
        double used;
    };
    for (const Case c : {Case{0.0, 120.0}, Case{1.0, 120.0}, Case{1.5, 1.5}, Case{90.0, 90.0}})
    {
        WindDriver d;
        juce::AudioBuffer<float> out(2, 64);
        Transport transport;
        transport.bpm = c.bpm;
        // Called directly, with a transport made by hand, so that the tempo under test is the one
        // the engine receives.
        d->process(d.values, out, {}, transport);
        EXPECT_DOUBLE_EQ(d->beatsPerSample, c.used / 60.0 / 48000.0) << c.bpm;
        EXPECT_DOUBLE_EQ(d.copyView().bpm, c.used) << c.bpm;
        // The position has moved by one chunk: at 120 bpm, 64 samples are 64 x 2 / 48000, about
        // 0.00267 beats.
        EXPECT_DOUBLE_EQ(d->beatPos, 64 * c.used / 60.0 / 48000.0) << c.bpm;
    }
}

TEST(WindProcess, PositionFollowsAPlayingHostAndRunsOnWhenStopped)
{
    WindDriver d;
    d.host.hosted = true;
    d.host.playing = true;
    d.host.ppq = 37.0;
    d.render(64);
    // While the host plays, its position is the chunk's start, and the engine adds the length of
    // the chunk.
    EXPECT_DOUBLE_EQ(d->beatPos, 37.0 + 64 * 120.0 / 60.0 / 48000.0);

    d.host.playing = false;
    // The stopped host reports 0, and the engine must not jump there. It runs on from its own
    // position, now two chunks past beat 37.
    d.host.ppq = 0.0;
    d.render(64);
    EXPECT_DOUBLE_EQ(d->beatPos, 37.0 + 128 * 120.0 / 60.0 / 48000.0);
}

// ---- Knobs and morphing ----------------------------------------------------------

TEST(WindProcess, FrontPanelValuesDriveTheirModulesKnobs)
{
    WindDriver d;
    d.setWind(0, slotCutoff, 1234.5f);
    d.setWind(0, slotLfoDest, 2); // CUTOFF
    d.render(16);

    const auto& layer = d->live->layers[0];
    const int filter = layer.roleIndex[kRoleFilter];
    // Compared without tolerance: the panel value must reach knob 1 of the filter unchanged.
    EXPECT_EQ(d->layers[0].knobs[filter][1], 1234.5f);
    // The destination opens one front cable, entry 2 with a factor of 4, and leaves its neighbours
    // at zero.
    EXPECT_EQ(d->layers[0].frontScale[2], 4.0f);
    EXPECT_EQ(d->layers[0].frontScale[1] + d->layers[0].frontScale[3] + d->layers[0].frontScale[4], 0.0f);

    // An unbound module keeps its compiled knobs.
    const int keyboard = layer.roleIndex[kRoleKeyboard];
    // The keyboard is reached through its role index, since its place in the compiled layer is the
    // compiler's choice.
    EXPECT_TRUE(std::equal(layer.modules[keyboard].knobs.begin(), layer.modules[keyboard].knobs.end(),
                           d->layers[0].knobs[keyboard]));

    // LFO DEST OFF passes no front cable.
    d.setWind(0, slotLfoDest, 0);
    d.render(16);
    EXPECT_TRUE(std::all_of(std::begin(d->layers[0].frontScale), std::end(d->layers[0].frontScale),
                            [](float s) { return s == 0.0f; }));
}

TEST(WindProcess, AMorphSourceOfZeroLeavesTheKnobBitExact)
{
    // A CUTOFF whose trip through the knob map does not come back exactly,
    // so applying the map with a zero amount would show.
    float cutoff = 1234.567f;
    // Steps to the next float until the round trip through the knob map loses a bit. Without this
    // search the chosen value might survive the trip, and the test would prove nothing.
    while (modFromKnob(kFilter, 1, modToKnob(kFilter, 1, cutoff)) == cutoff)
        cutoff = std::nextafter(cutoff, 20000.0f);

    // The rig starts without a published rack, so the morph can be added before the rack is
    // compiled by publish().
    WindDriver d(48000.0, false);
    d.rack.morphs.push_back({0, 6, 1, 0, 1.0f}); // group 0 (the wheel) reaches FILTER CUTOFF
    d.publish();
    d.set(paramMorph1Source, 0);
    d.setWind(0, slotCutoff, cutoff);
    d.noteOn(60, 100);
    d.render(64);

    const int filter = d->live->layers[0].roleIndex[kRoleFilter];
    const auto* v = voiceOf(*d, 60);
    ASSERT_NE(v, nullptr);
    // Comparing bytes is stricter than comparing values: even a change that keeps the two floats
    // equal, such as the sign of a zero, would fail.
    EXPECT_EQ(std::memcmp(&v->knobs[filter][1], &cutoff, sizeof(float)), 0);

    // The wheel moves it in knob position, inside the knob's range.
    d.controller(1, 64);
    d.render(16);
    const float moved = voiceAt(*d, 60).knobs[filter][1];
    // The wheel adds 64 / 127, about 0.504, to the knob's position. The result is then mapped
    // back, so the move follows the knob's curve and is not a plain sum in Hz.
    EXPECT_NEAR(moved, modFromKnob(kFilter, 1, modToKnob(kFilter, 1, cutoff) + 64.0f / 127.0f), 1.0e-3f);
    EXPECT_NEAR(voiceAt(*d, 60).morph[0], 64.0f / 127.0f, 1.0e-6f);
    // The full wheel asks for a whole knob length above the current position, which lies past the
    // end, so the value has to stop at the knob's maximum.
    d.controller(1, 127);
    d.render(16);
    EXPECT_LE(voiceAt(*d, 60).knobs[filter][1], getModuleSpec(kFilter).knobs[1].max);
}

// Each of the eight groups is given a different source, and one note then shows all of them at
// once.
TEST(WindProcess, MorphSourcesFollowTheirSelection)
{
    WindDriver d;
    d.controller(1, 127);
    d.controller(11, 0);
    d.set(paramMacro1, 0.25f);
    d.set(paramMacro2, 0.75f);
    d.controller(64, 127);
    // Group g listens to source g, so the index of a failing value names its source as well.
    const float sources[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    for (int g = 0; g < 8; ++g)
        d.set(paramMorph1Source + g, sources[g]);
    // Note 96 is five octaves above 36, where KEY reaches 1, and the full velocity makes that
    // source 1 too.
    d.noteOn(96, 127);
    d.render(16);

    const auto* v = voiceOf(*d, 96);
    ASSERT_NE(v, nullptr);
    const float expected[8] = {1.0f, 1.0f, 0.0f, 0.0f, 0.25f, 0.75f, 1.0f, 1.0f};
    for (int g = 0; g < 8; ++g)
        EXPECT_FLOAT_EQ(v->morph[g], expected[g]) << g;

    // KEY runs from note 36 (0) over five octaves; an unknown source reads 0.
    d.set(paramMorph1Source, 6);
    d.set(paramMorph1Source + 1, 9);
    // 66 lies 30 of the 60 semitones above 36, which gives 0.5.
    d.noteOn(66, 100);
    d.render(16);
    EXPECT_FLOAT_EQ(voiceAt(*d, 66).morph[0], 0.5f);
    EXPECT_EQ(voiceAt(*d, 66).morph[1], 0.0f);
}

// ---- The TO FILTER route -----------------------------------------------------------

TEST(WindProcess, RoutedWindsFallBackToTheMainOutputWithoutAUsableBuffer)
{
    // The reference: the same phrase with no wind routed.
    const auto play = [](WindDriver& d, juce::AudioBuffer<float>* filter)
    {
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 0);
        juce::AudioBuffer<float> out(2, 64);
        juce::AudioBuffer<float> all(2, 64 * 20);
        // The phrase is rendered in 20 chunks of 64 samples and joined in `all`, which gives two
        // runs that can be compared as one stretch of audio.
        for (int chunk = 0; chunk < 20; ++chunk)
        {
            if (filter != nullptr)
                filter->clear();
            // The route lasts for one call: process() clears the pointer and the switch, as the
            // checks below require, so both must be set again before each chunk. In the reference
            // the switch is on as well, but there is no buffer to route into.
            d->toFilter = filter;
            d->toFilterOn[0] = true;
            d->process(d.values, out, chunk == 0 ? midi : juce::MidiBuffer(), {});
            EXPECT_EQ(d->toFilter, nullptr);
            EXPECT_FALSE(d->toFilterOn[0]);
            for (int c = 0; c < 2; ++c)
                all.copyFrom(c, 64 * chunk, out, c, 0, 64);
        }
        return all;
    };

    WindDriver reference;
    const auto expected = play(reference, nullptr);
    ASSERT_GT(peakOf(expected), 0.01f);

    // One buffer lacks its second channel and the other is a single sample shorter than the chunk.
    // Either must be refused as a whole, not used in part.
    juce::AudioBuffer<float> oneChannel(1, 64), tooShort(2, 63);
    for (auto* unusable : {&oneChannel, &tooShort})
    {
        // Each case gets a new engine, since its output is compared bit by bit with an engine that
        // also started fresh.
        WindDriver d;
        const auto got = play(d, unusable);
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(std::memcmp(got.getReadPointer(c), expected.getReadPointer(c), sizeof(float) * 64 * 20),
                      0);
    }

    // A usable buffer takes the routed wind away from the main output.
    WindDriver d;
    d.toFilterOn[0] = true;
    d.noteOn(60, 100);
    const auto& main = d.render(64 * 20);
    // Exact silence: no part of the routed wind may leak into the main output.
    EXPECT_EQ(peakOf(main), 0.0f);
    EXPECT_GT(peakOf(d.filterOutput), 0.01f);
}

// ---- The output stage --------------------------------------------------------------

TEST(WindProcess, ANonFiniteSampleComesOutAsZeroAndRestartsTheBlockers)
{
    // `state` is a pointer to a member, so one table can damage whichever of the blocker states a
    // row names.
    struct Case
    {
        const char* name;
        float Engine::*state;
        float value;
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case c :
         {Case{"left NaN", &Engine::dcOutL, std::nanf("")}, Case{"left infinite", &Engine::dcOutL, inf},
          Case{"right infinite", &Engine::dcOutR, -inf}, Case{"right NaN", &Engine::dcInR, std::nanf("")}})
    {
        WindDriver d;
        d.render(64);
        // All four states start away from zero. If one were kept after the bad sample, it would go
        // on decaying and show up in the samples after the first, although no voice is playing.
        d->dcInL = 0.25f;
        d->dcInR = -0.25f;
        d->dcOutL = 0.5f;
        d->dcOutR = -0.5f;
        (*d).*c.state = c.value;

        const auto& out = d.render(16);
        for (int i = 0; i < 16; ++i)
            ASSERT_TRUE(std::isfinite(out.getSample(0, i)) && std::isfinite(out.getSample(1, i))) << c.name;
        // A bad left sample is dropped before the right one is made; a bad
        // right one comes after a good left one. Both restart all four states.
        if (c.state == &Engine::dcOutL)
        {
            EXPECT_EQ(out.getSample(0, 0), 0.0f) << c.name;
        }
        EXPECT_EQ(out.getSample(1, 0), 0.0f) << c.name;
        // After the first sample the whole rest of the block has to be silent, which holds only if
        // the states on both sides restarted.
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ(out.getMagnitude(ch, 1, 15), 0.0f) << c.name;
        EXPECT_EQ(d->dcInL + d->dcInR + d->dcOutL + d->dcOutR, 0.0f) << c.name;
    }

    // A NaN mix (here through WIDTH) in a sounding chunk: zeros, then the
    // voices come out finite again.
    WindDriver d;
    d.noteOn(60, 100);
    d.render(256);
    d.set(paramWidth, std::nanf(""));
    // The peak is exactly 0 although a note is sounding, because a NaN width spoils each mixed
    // sample and each one is replaced.
    EXPECT_EQ(peakOf(d.render(16)), 0.0f);
    d.set(paramWidth, 1.0f);
    const auto& after = d.render(256);
    // Sound returns at a normal level once the width is valid. Had the NaN reached the voices or
    // stayed in the blockers, this would be silence or NaN.
    EXPECT_GT(peakOf(after), 0.01f);
    EXPECT_LT(peakOf(after), 1.0f);
}

TEST(WindProcess, WidthAndOutputShapeTheStereoOutput)
{
    // Two engines hear the same phrase; one at WIDTH 0 must come out mono,
    // one at OUT -120 dB silent after its gain glide.
    WindDriver mono, quiet;
    mono.set(paramWidth, 0.0f);
    quiet.set(paramOutput, -120.0f);
    for (auto* d : {&mono, &quiet})
    {
        // The pan moves the note off centre, so equal channels at WIDTH 0 come from the width
        // control and not from a centred source.
        d->setWind(0, slotPan, -0.7f);
        d->noteOn(60, 100);
    }
    const auto& m = mono.render(4800);
    for (int i = 0; i < m.getNumSamples(); ++i)
        ASSERT_EQ(m.getSample(0, i), m.getSample(1, i));
    // One second lets the gain glide run out. -120 dB is a factor of 0.000001, and the gain has to
    // end below even that.
    quiet.render(48000);
    EXPECT_LT(peakOf(quiet.render(64)), 1.0e-6f);
    EXPECT_LT(quiet->gain, 1.0e-6f);
}

// The same phrase goes to two channels, one and none. A single channel carries the average of both
// sides, and without channels the engine must still run.
TEST(WindProcess, MonoAndChannelFreeOutputs)
{
    WindDriver stereo, one, none;
    for (auto* d : {&stereo, &one, &none})
        d->noteOn(60, 100);
    const auto& s = stereo.render(512);
    const auto& o = one.render(512, 1);
    none.render(512, 0);
    for (int i = 0; i < 512; ++i)
        ASSERT_FLOAT_EQ(o.getSample(0, i), (s.getSample(0, i) + s.getSample(1, i)) * 0.5f);
    // The scope's last sample matches the stereo run, so the sound was computed even though there
    // was nowhere to write it.
    EXPECT_EQ(none->scope[511], stereo->scope[511]);
}

// ---- Locks -------------------------------------------------------------------------

TEST(WindProcess, AHeldRackLockPostponesAdoptionWithoutBlocking)
{
    // No rack is published at the start, so `live` stays null until the test hands one over
    // itself.
    WindDriver d(48000.0, false);
    d.noteOn(60, 100);
    d.render(64);
    EXPECT_EQ(d->live, nullptr);
    EXPECT_EQ(activeVoices(*d), 1) << "notes play on without a rack";

    auto made = compileRack(makeDefaultRack(), {});
    {
        const juce::SpinLock::ScopedLockType lock(d->rackLock);
        // `pending` is how a new rack is offered, and it may be written only while rackLock is
        // held. The audio side tries the lock, fails, and leaves `live` as it was.
        d->pending = made.get();
        d.render(64); // would never return if the audio side waited
        EXPECT_EQ(d->live, nullptr);
    }
    // Marks the voice as already running, with a value in one module's state. If that value is
    // gone after the adoption, the state was cleared for the new layout.
    d->voices[0].fresh = false;
    d->voices[0].mods[3].slot[0] = 1.0f;
    d.render(16);
    EXPECT_EQ(d->live, made.get());
    // The sounding voice restarts on the new layout.
    EXPECT_EQ(d->voices[0].mods[3].slot[0], 0.0f);
    EXPECT_TRUE(d->voices[0].active);

    {
        // `made` was declared after the driver, so it is destroyed first. Both pointers are
        // emptied here so that the engine is not left pointing at a freed rack.
        const juce::SpinLock::ScopedLockType lock(d->rackLock);
        d->pending = d->live = nullptr;
    }
}

TEST(WindProcess, AHeldViewLockKeepsThePreviousRecord)
{
    WindDriver d;
    d.render(64);
    {
        // The engine plays the note but cannot publish its view while this lock is held, so the
        // reader keeps the complete earlier record, not a half-written one.
        const juce::SpinLock::ScopedLockType lock(d->viewLock);
        d.noteOn(60, 100);
        d.render(64);
        EXPECT_EQ(d->view.noteOns, 0);
        EXPECT_EQ(d->view.voices[0], 0);
    }
    // The next chunk finds the lock free and catches up with both the count and the voice.
    d.render(64);
    EXPECT_EQ(d->view.noteOns, 1);
    EXPECT_EQ(d->view.voices[0], 1);
}

// ---- The audio path ----------------------------------------------------------------

void busyPhrase(WindDriver& d, int seconds)
{
    // Chords, a held pedal, the wheel and bends, and an arpeggio on SUR.
    for (int block = 0; block < seconds * 48000 / 256; ++block)
    {
        // 7 shares no factor with 48, so 48 blocks in a row visit each note from 36 to 83 once.
        const int note = 36 + (block * 7) % 48;
        d.noteOn(note, 40 + block % 80, block % 200);
        d.noteOn(note + 3, 90, 17);
        if (block % 3 == 0)
            d.noteOff(36 + ((block + 40) * 7) % 48, 130);
        // The pedal changes every 50 blocks: down at 0 and 100, up at 50 and 150.
        if (block % 50 == 0)
            d.controller(64, block % 100 == 0 ? 127 : 0);
        d.controller(1, block % 128, 90);
        d.add(juce::MidiMessage::pitchWheel(1, (block * 331) % 16384), 31);
        d.render(256);
    }
}

TEST(WindProcess, ProcessNeverAllocates)
{
    for (const bool full : {false, true})
    {
        WindDriver d(48000.0, false);
        // Everything that costs voices or memory is set before publish(): two winds with 16 voices
        // and doubled unison, and in the second pass a full patch of 32 modules instead of the
        // default 9.
        for (int w = 0; w < 2; ++w)
        {
            d.setWind(w, slotOn, 1);
            d.setWind(w, slotVoices, 16);
            d.setWind(w, slotUnison, 2);
            if (full)
                d.rack.patches[static_cast<size_t>(w)] = vorl::test::makeFullPatch();
        }
        d.setWind(1, slotArpOn, 1);
        d.set(paramEchoOn, 1);
        d.set(paramSpaceOn, 1);
        d.toFilterOn[1] = true;
        d.publish();
        ASSERT_EQ(d.compiled.back()->layers[0].count, full ? 32 : 9);

        busyPhrase(d, 1); // warm up: first-use tables, buffer sizes

        vorl::test::AllocationScope scope;
        busyPhrase(d, 3);
        EXPECT_EQ(scope.count(), 0u) << (full ? "32 modules" : "default rack");
        // With more than 16 voices sounding at the end, the count of zero was not won by an engine
        // that had little to do.
        EXPECT_GT(activeVoices(*d), 16);
    }
}

TEST(WindProcess, RandomMidiBytesKeepTheEngineSound)
{
    // Fixed-seed mutation loop over the one outside input the engine reads
    // itself: raw messages of any status and data bytes (above 127 too), at
    // any position, with the arpeggiator, mono stacks and the pedal in play.
    WindDriver d;
    d.setWind(0, slotVoiceMode, kMono);
    d.setWind(1, slotOn, 1);
    d.setWind(1, slotArpOn, 1);
    d.setWind(2, slotOn, 1);
    d.setWind(2, slotUnison, 4);
    juce::Random random(1709);
    juce::AudioBuffer<float> out(2, 64);

    for (int chunk = 0; chunk < 3000; ++chunk)
    {
        juce::MidiBuffer midi;
        // Between 0 and 11 events, so some chunks carry no MIDI at all.
        for (int e = random.nextInt(12); e > 0; --e)
        {
            // Half of the messages get a true status byte from 0x80 to 0xFF. The others get any
            // byte, so data bytes turn up in the place of a status.
            const int status = random.nextBool() ? 0x80 + random.nextInt(0x80) : random.nextInt(256);
            const juce::uint8 bytes[3] = {static_cast<juce::uint8>(status),
                                          static_cast<juce::uint8>(random.nextInt(256)),
                                          static_cast<juce::uint8>(random.nextInt(256))};
            // Lengths of 1 to 3 bytes cut messages short, and positions from -16 to 79 fall before
            // and behind a chunk of at most 64 samples.
            midi.addEvent(bytes, 1 + random.nextInt(3), random.nextInt(96) - 16);
        }
        // Lengths run from 0 to 64, so empty chunks and sizes that are not a multiple of the
        // sub-block occur too.
        const int length = random.nextInt(65);
        // This buffer borrows the memory of `out`, and `out` has to outlive it.
        juce::AudioBuffer<float> chunkOut(out.getArrayOfWritePointers(), 2, 0, length);
        d->process(d.values, chunkOut, midi, {});

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                ASSERT_TRUE(std::abs(chunkOut.getSample(c, i)) <= 1.0f) << chunk;
        for (const auto& layer : d->layers)
        {
            // The stack and the arpeggiator list have a fixed size, and a count beyond it would
            // mean an index outside the array.
            ASSERT_TRUE(layer.stackCount >= 0 && layer.stackCount <= Engine::kMaxStack);
            ASSERT_TRUE(layer.arpCount >= 0 && layer.arpCount <= Engine::kMaxStack);
        }
        ASSERT_TRUE(d->bend >= -1.0f && d->bend <= 1.0f);
        ASSERT_TRUE(d->wheel >= 0.0f && d->wheel <= 1.0f && d->pressure >= 0.0f && d->pressure <= 1.0f);
    }
    // Shows that the random bytes really did produce notes, so the limits above were tested with
    // sound and not only with rejected messages.
    EXPECT_GT(d->noteOns.load(), 100);
}

TEST(WindProcess, DefaultRackPlaysACMinorChordCleanly)
{
    WindDriver d;
    for (int note : {60, 63, 67})
        d.noteOn(note, 100);
    // The keys are released together after two seconds, and the last of the three seconds holds
    // the release.
    d.noteOff(60, 96000);
    d.noteOff(63, 96000);
    d.noteOff(67, 96000);
    const auto& out = d.render(48000 * 3);

    double sum = 0.0, squares = 0.0;
    float peak = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            const float x = out.getSample(c, i);
            ASSERT_TRUE(std::isfinite(x));
            peak = std::max(peak, std::abs(x));
            sum += x;
            squares += double(x) * x;
        }
    const double n = 2.0 * out.getNumSamples();
    const double rms = std::sqrt(squares / n);
    // The level is bounded on both sides: an RMS above 0.01 excludes silence, a peak below 1
    // excludes clipping.
    EXPECT_GT(rms, 0.01);
    EXPECT_LT(peak, 1.0f);
    // The offset is judged relative to the level: at an RMS of 0.1, the mean has to stay below
    // 0.001.
    EXPECT_LT(std::abs(sum / n), rms * 0.01) << "no DC";
}

} // namespace
