#pragma once

// Offline rendering of THE WINDS' factory sounds, shared by the sound tests
// and the wind-audition tool so that both hear an entry the same way: the
// entry's rack compiled with the built-in snow for every wind, its 227 values
// handed to the wind engine unchanged (its own ECHO and SPACE included), and
// a phrase that suits the entry's category played through the wind driver at
// the entry's own tempo, the host stopped.
//
// Header-only; everything runs on the caller's thread.

#include "WindDriver.h" // beside this header, so the audition tool finds it too

#include "sounds/WindPresets.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <algorithm>

namespace vorl::test
{

enum class WindPhrase
{
    chord, // a held four-note chord, then its release
    bass,  // a two-bar line of eighths in the bass
    lead,  // a legato melody
    arp,   // a held triad for the arpeggiator
    hits   // struck notes on the beat
};

inline const char* windPhraseName(WindPhrase phrase)
{
    switch (phrase)
    {
    case WindPhrase::chord:
        return "chord";
    case WindPhrase::bass:
        return "bass";
    case WindPhrase::lead:
        return "lead";
    case WindPhrase::arp:
        return "arp";
    case WindPhrase::hits:
        return "hits";
    }
    return "chord";
}

inline WindPhrase windPhraseFor(const freskavi::Preset& preset)
{
    for (int w = 0; w < freskavi::kNumWinds; ++w)
    {
        const auto* wind = preset.values.data() + w * freskavi::kSlotsPerWind;
        if (wind[freskavi::slotOn] >= 0.5f && wind[freskavi::slotArpOn] >= 0.5f)
            return WindPhrase::arp;
    }
    if (preset.category == "BASS" || preset.name == "FM Bajo Seco")
        return WindPhrase::bass;
    if (preset.category == "LEAD")
        return WindPhrase::lead;
    if (preset.category == "PERC")
        return WindPhrase::hits;
    return WindPhrase::chord;
}

// The share of a render after which every note of the phrase is released.
inline constexpr double kWindPhraseEnd = 0.6;

// The phrase's notes at `bpm`; everything is released by kWindPhraseEnd of
// `totalSamples`, so the rest is the release and the effects' tails.
inline juce::MidiBuffer windPhraseMidi(WindPhrase phrase, double sampleRate, double bpm, int totalSamples)
{
    juce::MidiBuffer midi;
    const double beat = sampleRate * 60.0 / bpm;
    const int end = static_cast<int>(totalSamples * kWindPhraseEnd);
    const auto note = [&](int key, double startBeats, double lengthBeats, int velocity)
    {
        const int on = static_cast<int>(startBeats * beat);
        const int off = std::min(static_cast<int>((startBeats + lengthBeats) * beat), end);
        if (on >= off)
            return;
        midi.addEvent(juce::MidiMessage::noteOn(1, key, static_cast<juce::uint8>(velocity)), on);
        midi.addEvent(juce::MidiMessage::noteOff(1, key), off);
    };

    switch (phrase)
    {
    case WindPhrase::chord:
    case WindPhrase::arp:
    {
        const int chord[] = {48, 55, 63, 67}; // C minor, open
        const int triad[] = {48, 51, 55};
        if (phrase == WindPhrase::chord)
            for (int key : chord)
                note(key, 0, 1000, 100);
        else
            for (int key : triad)
                note(key, 0, 1000, 100);
        break;
    }
    case WindPhrase::bass:
    {
        const int line[] = {36, 36, 48, 36, 39, 36, 41, 43, 36, 36, 48, 36, 34, 34, 46, 31};
        for (int i = 0; i < 16; ++i)
            note(line[i], i * 0.5, 0.4, i % 4 == 0 ? 112 : 96);
        break;
    }
    case WindPhrase::lead:
    {
        // Overlapping notes, so LEGATO winds glide.
        const int line[] = {67, 70, 72, 75, 74, 72, 70, 72};
        const double lengths[] = {1, 0.5, 0.5, 2, 0.5, 0.5, 1, 3};
        double at = 0;
        for (int i = 0; i < 8; ++i)
        {
            note(line[i], at, lengths[i] + 0.05, 100);
            at += lengths[i];
        }
        break;
    }
    case WindPhrase::hits:
    {
        const int keys[] = {60, 67, 72, 63, 60, 70, 75, 67};
        for (int i = 0; i < 8; ++i)
            note(keys[i], i * 1.0, 0.25, i % 2 == 0 ? 115 : 90);
        break;
    }
    }
    return midi;
}

// Renders `seconds` of the preset playing `phrase` into a stereo buffer, as
// one host block that the driver cuts into chunks of 64 samples.
inline juce::AudioBuffer<float> renderWindPreset(const freskavi::Preset& preset, WindPhrase phrase,
                                                 double sampleRate = 48000.0, double seconds = 6.0)
{
    const int total = static_cast<int>(sampleRate * seconds);
    WindDriver driver(sampleRate, false);
    driver.values = preset.values; // the entry's own ECHO and SPACE included
    driver.publish(preset.rack);
    for (const auto event : windPhraseMidi(phrase, sampleRate, preset.values[freskavi::paramTempo], total))
        driver.add(event.getMessage(), event.samplePosition);
    return driver.render(total);
}

} // namespace vorl::test
