#pragma once

// Offline rendering of THE KARVELIN for the engine tests, the benchmarks and
// the karvelin-render tool, so that all three hear the engine through the
// same path: a KarvelinDriver (the processor's chunking, transport and layer
// filter) fed from a MIDI buffer in host blocks of a chosen size.
//
// Also here: the built-in phrase, reading a standard MIDI file with its tempo
// map, and setting a value by parameter id as the tool's --set does.
//
// Header-only; everything runs on the caller's thread. `renderMidi` with no
// buffer to keep the output allocates nothing once the driver has rendered a
// block of the same size.

#include "KarvelinDriver.h" // beside this header, so the tool and the benchmarks find it too

#include "engines/karvelin/Params.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

namespace vorl::test
{

// C4, E flat 4 and G4 held for the first half of `totalSamples`, then
// released, so the second half is the release and the effects' tails.
inline juce::MidiBuffer builtInPhrase(int totalSamples)
{
    juce::MidiBuffer midi;
    const int release = std::max(totalSamples / 2, 1);
    for (int note : {60, 63, 67})
    {
        midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8)100), 0);
        midi.addEvent(juce::MidiMessage::noteOff(1, note), release);
    }
    return midi;
}

// The channel events of a type 0 or type 1 file, every track merged, at
// sample positions for `sampleRate` by the file's tempo map. Meta and system
// events are left out. Returns an error text, or nothing on success.
inline std::optional<juce::String> readMidiFile(const juce::File& file, double sampleRate, juce::MidiBuffer& midi)
{
    juce::FileInputStream stream(file);
    if (!stream.openedOk())
        return "cannot open " + file.getFullPathName();

    juce::MidiFile reader;
    int type = -1;
    if (!reader.readFrom(stream, true, &type))
        return "not a standard MIDI file: " + file.getFullPathName();
    if (type != 0 && type != 1)
        return "MIDI file type " + juce::String(type) + " is not played (only types 0 and 1)";

    reader.convertTimestampTicksToSeconds();
    midi.clear();
    for (int t = 0; t < reader.getNumTracks(); ++t)
    {
        const auto* track = reader.getTrack(t);
        for (int e = 0; e < track->getNumEvents(); ++e)
        {
            const auto& message = track->getEventPointer(e)->message;
            if (message.isMetaEvent() || message.isSysEx() || message.getRawDataSize() > 3)
                continue;
            const double seconds = std::max(message.getTimeStamp(), 0.0);
            const double position = std::min(seconds * sampleRate, 2.0e9);
            midi.addEvent(message, static_cast<int>(position));
        }
    }
    return std::nullopt;
}

// The index of a parameter by its id (older ids migrated), or -1.
inline int findParam(const juce::String& id)
{
    const juce::String present = karvelin::currentId(id);
    for (int i = 0; i < karvelin::kNumParams; ++i)
        if (karvelin::getParamSpec(i).id == present)
            return i;
    return -1;
}

// Parses `text` as a value for parameter `index`: a number, or for a choice
// row one of its choice names (in any case). The result is clamped to the
// row's range; nothing when the text is neither.
inline std::optional<float> parseValue(int index, const juce::String& text)
{
    const auto& spec = karvelin::getParamSpec(index);
    const juce::String t = text.trim();
    float v = 0.0f;
    if (t.containsOnly("0123456789.-+eE") && t.containsAnyOf("0123456789"))
        v = t.getFloatValue();
    else if (const int choice = spec.choices.indexOf(t, true); choice >= 0)
        v = static_cast<float>(choice);
    else
        return std::nullopt;

    if (!std::isfinite(v))
        return std::nullopt;
    return std::clamp(v, spec.min, spec.max);
}

struct RenderStats
{
    float peak = 0.0f;           // largest magnitude over both channels
    float rms = 0.0f;            // over both channels
    double audioSeconds = 0.0;   // length rendered
    double wallSeconds = 0.0;    // time spent in the renders
    double realTimeFactor = 0.0; // audio seconds per second of rendering
};

// Renders `totalSamples` from `midi` (positions from the start) through the
// driver in host blocks of `block` samples. The output goes into `keep` when
// given (resized to two channels by the length), else is only measured. Any
// driver with `add`, `render`, `output` and `sampleRate` will do (the
// KARVELIN, wind and both-engines drivers).
template <typename Driver>
RenderStats renderMidi(Driver& driver, const juce::MidiBuffer& midi, int totalSamples, int block,
                       juce::AudioBuffer<float>* keep = nullptr)
{
    block = std::max(block, 1);
    if (keep != nullptr)
        keep->setSize(2, std::max(totalSamples, 0));

    RenderStats stats;
    double sumSquares = 0.0;
    double wall = 0.0;
    auto event = midi.cbegin();

    for (int start = 0; start < totalSamples; start += block)
    {
        const int length = std::min(block, totalSamples - start);
        for (; event != midi.cend() && (*event).samplePosition < start + length; ++event)
        {
            const auto metadata = *event;
            driver.add(metadata.getMessage(), std::max(metadata.samplePosition - start, 0));
        }

        const auto t0 = std::chrono::steady_clock::now();
        const auto& out = driver.render(length);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

        for (int c = 0; c < out.getNumChannels(); ++c)
        {
            const float* x = out.getReadPointer(c);
            for (int i = 0; i < length; ++i)
            {
                stats.peak = std::max(stats.peak, std::abs(x[i]));
                sumSquares += static_cast<double>(x[i]) * x[i];
            }
            if (keep != nullptr && c < 2)
                keep->copyFrom(c, start, out, c, 0, length);
        }
    }

    const int channels = std::max(driver.output.getNumChannels(), 1);
    stats.rms = totalSamples > 0 ? static_cast<float>(std::sqrt(sumSquares / (double(totalSamples) * channels)))
                                 : 0.0f;
    stats.audioSeconds = totalSamples / driver.sampleRate;
    stats.wallSeconds = wall;
    stats.realTimeFactor = wall > 0.0 ? stats.audioSeconds / wall : 0.0;
    return stats;
}

} // namespace vorl::test
