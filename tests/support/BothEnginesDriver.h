#pragma once

// Plays THE WINDS and THE KARVELIN together the way the processor's audio
// block does, for the tests, the benchmarks and the render tool, before the
// processor exists. Per block it builds the 227 wind values from the 619
// values (with the entries the processor forces); per chunk of at most 64
// samples it builds one transport record for both engines, moves the wind
// values THE KARVELIN's modulation reached in the previous chunk (`windMod`),
// gives the wind engine a cleared TO FILTER buffer when any wind is routed
// there, runs the winds on every MIDI event of the chunk, then points THE
// KARVELIN at the winds' two buffers and runs it (its KarvelinDriver keeps
// note-ons from it when its layer is off or the note is outside its range).
//
// Not modelled: the LFOs, the MIDI map and channel filter, and the crossing.
//
// Flush-to-zero is on while `render` runs, as in the processor.
//
// Header-only; everything runs on the caller's thread. After one warm-up
// render of the same length `render` allocates nothing.

#include "KarvelinDriver.h"
#include "WindDriver.h"

#include "engines/karvelin/KnobMaps.h"
#include "engines/karvelin/ParamIndex.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace vorl::test
{

class BothEnginesDriver
{
public:
    static constexpr int kChunk = 64;

    using Host = KarvelinDriver::Host;

    explicit BothEnginesDriver(double rate = 48000.0, int blockSize = 512)
        : karvelin(rate, blockSize), winds(rate, true)
    {
        sampleRate = karvelin.sampleRate;
        pending.ensureSize(4096);
        chunkMidi.ensureSize(4096);
        karvelin.windMain.setSize(2, kChunk);
        karvelin.windToFilter.setSize(2, kChunk);
    }

    // The 619 values; THE WINDS sound once a wind is switched on (value
    // 413 + 48 w).
    void set(int index, float value) { karvelin.set(index, value); }
    float get(int index) const { return karvelin.get(index); }
    void setWind(int w, int slot, float value)
    {
        set(karvelin::kFirstWindParam + freskavi::kSlotsPerWind * w + slot, value);
    }

    void noteOn(int note, int velocity, int sample = 0)
    {
        add(juce::MidiMessage::noteOn(1, note, (juce::uint8)velocity), sample);
    }
    void noteOff(int note, int sample = 0) { add(juce::MidiMessage::noteOff(1, note), sample); }
    void controller(int number, int value, int sample = 0)
    {
        add(juce::MidiMessage::controllerEvent(1, number, value), sample);
    }
    void add(const juce::MidiMessage& message, int sample) { pending.addEvent(message, sample); }

    // The processor's per-block fill of the wind values from the 619.
    static WindDriver::Values windValuesOf(const KarvelinDriver::Engine::ValueArray& v)
    {
        WindDriver::Values w{};
        const auto from = [&v](int i) { return v[static_cast<std::size_t>(i)]; };
        for (int j = 0; j < karvelin::kNumWindBlockParams; ++j)
            w[static_cast<std::size_t>(j)] = from(karvelin::kFirstWindParam + j);
        w[freskavi::paramHold] = from(karvelin::param::hold);
        w[freskavi::paramTempo] = from(karvelin::param::tempo);
        // ECHO and SPACE (10), WIDTH, OUT and MIX LOCK (3), the crossing (10).
        const auto copy = [&](int first, int source, int count)
        {
            for (int j = 0; j < count; ++j)
                w[static_cast<std::size_t>(first + j)] = v[static_cast<std::size_t>(source + j)];
        };
        copy(freskavi::paramEchoOn, karvelin::param::echoOn, 10);
        copy(freskavi::paramWidth, karvelin::param::width, 3);
        copy(freskavi::paramMarolaOn, karvelin::param::width + 3, 10);
        WindDriver::forceProcessorEntries(w);
        return w;
    }

    // One processor block of `numSamples` into `output` (two channels).
    const juce::AudioBuffer<float>& render(int numSamples)
    {
        const juce::ScopedNoDenormals noDenormals; // as the processor's audio block
        output.setSize(2, numSamples, false, false, true);
        blockWinds = windValuesOf(karvelin.values);

        const Host host = karvelin.host;
        const double bpm = host.hosted ? (host.bpm > 1.0 ? host.bpm : 120.0) : get(karvelin::param::tempo);
        const bool routed = std::any_of(karvelin.values.begin() + karvelin::kFirstToFilterParam,
                                        karvelin.values.end(), [](float v) { return v >= 0.5f; });

        for (int start = 0; start < numSamples; start += kChunk)
        {
            const int length = std::min(kChunk, numSamples - start);

            chunkMidi.clear();
            for (const auto metadata : pending)
                if (metadata.samplePosition >= start && metadata.samplePosition < start + length)
                    chunkMidi.addEvent(metadata.data, metadata.numBytes, metadata.samplePosition - start);

            // What THE KARVELIN's modulation reached last chunk moves this one.
            chunkWinds = blockWinds;
            for (int j = 0; j < karvelin::kNumWindBlockParams; ++j)
            {
                const int i = karvelin::kFirstWindParam + j;
                const float offset = karvelin->windMod[i];
                if (offset != 0.0f)
                {
                    auto& v = chunkWinds[static_cast<std::size_t>(j)];
                    v = karvelin::fromKnob(i, std::clamp(karvelin::toKnob(i, v) + offset, 0.0f, 1.0f));
                }
            }

            // The winds, into the two buffers THE KARVELIN mixes in.
            juce::AudioBuffer<float> windOut(karvelin.windMain.getArrayOfWritePointers(), 2, 0, length);
            juce::AudioBuffer<float> toFilter(karvelin.windToFilter.getArrayOfWritePointers(), 2, 0, length);
            toFilter.clear();
            winds->toFilter = routed ? &toFilter : nullptr;
            for (int w = 0; w < freskavi::kNumWinds; ++w)
                winds->toFilterOn[w] = get(karvelin::kFirstToFilterParam + w) >= 0.5f;
            winds->process(chunkWinds, windOut, chunkMidi,
                           WindDriver::transportFor(host, bpm, start, sampleRate));

            // THE KARVELIN, with the same transport and the chunk's MIDI.
            karvelin.host = host;
            karvelin.host.ppq = host.ppq + start * bpm / 60.0 / sampleRate;
            for (const auto metadata : chunkMidi)
                karvelin.add(metadata.getMessage(), metadata.samplePosition);
            const auto& out = karvelin.render(length);
            for (int c = 0; c < 2; ++c)
                output.copyFrom(c, start, out, std::min(c, out.getNumChannels() - 1), 0, length);
        }

        karvelin.host = host;
        if (host.hosted && host.playing)
            karvelin.host.ppq = host.ppq + numSamples * bpm / 60.0 / sampleRate;
        pending.clear();
        return output;
    }

    KarvelinDriver karvelin;
    WindDriver winds;
    double sampleRate = 48000.0;
    juce::AudioBuffer<float> output;

private:
    WindDriver::Values blockWinds{};
    WindDriver::Values chunkWinds{};
    juce::MidiBuffer pending;
    juce::MidiBuffer chunkMidi;
};

} // namespace vorl::test
