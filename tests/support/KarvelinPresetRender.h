#pragma once

// Offline rendering of THE KARVELIN's factory sounds, shared by the sound
// tests and the karvelin-audition tool so that both hear an entry the same
// way: the entry's 619 values and its rack through both engines together (the
// processor's own path, its ECHO, SPACE and master stage on the sum), playing
// a phrase that suits the entry's category.
//
// THE KARVELIN's own sounds play with the host running at 120 BPM, so their
// lanes and taps follow the beat; the sounds taken from the winds' list play
// the winds' own phrase at their own tempo with the host stopped, as the
// wind audition hears them.
//
// Not heard: the processor's LFOs (the drivers do not model them).
//
// Header-only; everything runs on the caller's thread.

#include "BothEnginesDriver.h" // beside this header, so the audition tool finds it too
#include "WindPresetRender.h"

#include "engines/karvelin/ParamIndex.h"
#include "sounds/KarvelinPresets.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace vorl::test
{

enum class KarvelinPhrase
{
    chord,   // a held four-note chord, then its release
    bass,    // a two-bar line of eighths in the bass
    lead,    // a legato melody
    arp,     // a held triad for the winds' arpeggiator
    hits,    // struck notes on the beat
    sequence // long held notes for the lanes to play
};

inline const char* karvelinPhraseName(KarvelinPhrase phrase)
{
    switch (phrase)
    {
    case KarvelinPhrase::chord:
        return "chord";
    case KarvelinPhrase::bass:
        return "bass";
    case KarvelinPhrase::lead:
        return "lead";
    case KarvelinPhrase::arp:
        return "arp";
    case KarvelinPhrase::hits:
        return "hits";
    case KarvelinPhrase::sequence:
        return "seq";
    }
    return "chord";
}

// The beat THE KARVELIN's own sounds play at.
inline constexpr double kKarvelinPhraseBpm = 120.0;

inline KarvelinPhrase karvelinPhraseFor(const karvelin::Preset& preset)
{
    if (preset.windRack)
    {
        for (int w = 0; w < freskavi::kNumWinds; ++w)
        {
            const auto* wind = preset.values.data() + karvelin::kFirstWindParam + w * freskavi::kSlotsPerWind;
            if (wind[freskavi::slotOn] >= 0.5f && wind[freskavi::slotArpOn] >= 0.5f)
                return KarvelinPhrase::arp;
        }
    }
    if (preset.category == "BASS")
        return KarvelinPhrase::bass;
    if (preset.category == "LEAD")
        return KarvelinPhrase::lead;
    if (preset.category == "PERC" || preset.category == "PLUCK")
        return KarvelinPhrase::hits;
    if (preset.category == "SEQUENCE")
        return KarvelinPhrase::sequence;
    return KarvelinPhrase::chord;
}

// The phrase's notes; everything is released by kWindPhraseEnd of
// `totalSamples`, so the rest is the release and the effects' tails.
inline juce::MidiBuffer karvelinPhraseMidi(KarvelinPhrase phrase, double sampleRate, double bpm,
                                           int totalSamples)
{
    switch (phrase)
    {
    case KarvelinPhrase::chord:
        return windPhraseMidi(WindPhrase::chord, sampleRate, bpm, totalSamples);
    case KarvelinPhrase::bass:
        return windPhraseMidi(WindPhrase::bass, sampleRate, bpm, totalSamples);
    case KarvelinPhrase::lead:
        return windPhraseMidi(WindPhrase::lead, sampleRate, bpm, totalSamples);
    case KarvelinPhrase::arp:
        return windPhraseMidi(WindPhrase::arp, sampleRate, bpm, totalSamples);
    case KarvelinPhrase::hits:
        return windPhraseMidi(WindPhrase::hits, sampleRate, bpm, totalSamples);
    case KarvelinPhrase::sequence:
        break;
    }

    // C3 for two bars, then E flat and G below for a bar each, one after
    // the other, so a mono sequence moves with the keys.
    juce::MidiBuffer midi;
    const double beat = sampleRate * 60.0 / bpm;
    const int end = static_cast<int>(totalSamples * kWindPhraseEnd);
    const int keys[] = {48, 51, 43};
    const double starts[] = {0, 8, 12};
    const double lengths[] = {8, 4, 4};
    for (int i = 0; i < 3; ++i)
    {
        const int on = static_cast<int>(starts[i] * beat);
        const int off = std::min(static_cast<int>((starts[i] + lengths[i]) * beat) - 1, end);
        if (on >= off)
            break;
        midi.addEvent(juce::MidiMessage::noteOn(1, keys[i], static_cast<juce::uint8>(100)), on);
        midi.addEvent(juce::MidiMessage::noteOff(1, keys[i]), off);
    }
    return midi;
}

// Renders `seconds` of the entry playing `phrase` into a stereo buffer, in
// host blocks of 512 samples.
inline juce::AudioBuffer<float> renderKarvelinPreset(const karvelin::Preset& preset, KarvelinPhrase phrase,
                                                     double sampleRate = 48000.0, double seconds = 6.0)
{
    const int total = static_cast<int>(sampleRate * seconds);
    BothEnginesDriver driver(sampleRate, 512);
    for (int i = 0; i < karvelin::kNumParams; ++i)
        driver.set(i, preset.values[static_cast<std::size_t>(i)]);
    driver.winds.publish(preset.rack);

    double bpm = preset.values[karvelin::param::tempo];
    if (!preset.windRack)
    {
        bpm = kKarvelinPhraseBpm;
        driver.karvelin.host.hosted = true;
        driver.karvelin.host.playing = true;
        driver.karvelin.host.bpm = bpm;
    }

    const juce::MidiBuffer midi = karvelinPhraseMidi(phrase, sampleRate, bpm, total);
    juce::AudioBuffer<float> audio(2, total);
    auto event = midi.cbegin();
    constexpr int kBlock = 512;
    for (int start = 0; start < total; start += kBlock)
    {
        const int length = std::min(kBlock, total - start);
        for (; event != midi.cend() && (*event).samplePosition < start + length; ++event)
            driver.add((*event).getMessage(), (*event).samplePosition - start);
        const auto& out = driver.render(length);
        for (int c = 0; c < 2; ++c)
            audio.copyFrom(c, start, out, c, 0, length);
    }
    return audio;
}

} // namespace vorl::test
