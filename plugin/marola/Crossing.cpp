// The crossing on the processor's side. `putShores` hands the stored shores
// to the ferry in knob space (message thread). Once per block, before the
// chunks, `cross` lets the ferry move and blend, turns what it gives each
// engine back into plain values, decides whether the second engine can run in
// this block and primes it when a crossing starts; per chunk `renderSecond`
// renders the second engine and crossfades the chunk into it.
//
// A block that does not fit the second engine (longer than prepared, more
// than two channels) still hears the main engine's side of the blend; the
// crossing starts afresh, primed, with the next block that fits.

#include "plugin/PluginProcessor.h"

#include "engines/karvelin/ParamIndex.h"
#include "plugin/KnobSpace.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace param = vorl::karvelin::param;

int truncated(float v) noexcept
{
    return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -1.0e9f, 1.0e9f));
}
} // namespace

void VorlKarvelinProcessor::putShores(const Shores& newShores)
{
    shores = newShores;

    ValueArray positions{};
    for (int i = 1; i < vorl::marola::kNumShores; ++i)
    {
        const auto& shore = shores[static_cast<std::size_t>(i)];
        if (!shore)
        {
            ferry.clear(i);
            continue;
        }
        for (int j = 0; j < kNumParams; ++j)
        {
            const auto k = static_cast<std::size_t>(j);
            positions[k] = vorl::knobspace::positionOf(*params[k], j, shore->values[k]);
        }
        ferry.put(i, positions.data());
    }
}

VorlKarvelinProcessor::Crossing VorlKarvelinProcessor::cross(int numSamples, int numChannels, double bpm,
                                                             double ppq, bool follow) noexcept
{
    Crossing crossing;
    const auto controls = vorl::marola::Controls::read(mainValues.data());
    if (!controls.on)
    {
        ferry.rest(controls);
        crossingLive = false;
        lastCrossWeight = 0.0f;
        return crossing;
    }

    for (int j = 0; j < kNumParams; ++j)
    {
        const auto k = static_cast<std::size_t>(j);
        knobPositions[k] = vorl::knobspace::positionOf(*params[k], j, mainValues[k]);
    }
    ferry.adopt();

    const double tempo = std::clamp(bpm > 0.0 ? bpm : 120.0, 20.0, 999.0);
    const double beats = numSamples / sampleRate * tempo / 60.0;
    const float w =
        ferry.move(controls, beats, follow, ppq, knobPositions.data(), mainKnobs.data(), secondKnobs.data());

    // A position the crossing left where the knob stands keeps the knob's
    // own value, so that an empty shore sounds exactly like the knobs rather
    // than like the knobs after a round trip through knob space.
    secondValues = mainValues;
    for (int j = 0; j < kNumParams; ++j)
    {
        const auto k = static_cast<std::size_t>(j);
        if (ferry.modes[k] == vorl::marola::modeFixed)
            continue;
        if (mainKnobs[k] != knobPositions[k])
            mainValues[k] = vorl::knobspace::plainOf(*params[k], j, mainKnobs[k]);
        if (secondKnobs[k] != knobPositions[k])
            secondValues[k] = vorl::knobspace::plainOf(*params[k], j, secondKnobs[k]);
    }

    if (numSamples > secondBuffer.getNumSamples() || numChannels > 2)
    {
        crossingLive = false;
        lastCrossWeight = 0.0f;
        return crossing;
    }

    if (!crossingLive)
    {
        primeSecond();
        lastCrossWeight = w; // the first block has no ramp
        crossingLive = true;
    }
    crossing.second = true;
    crossing.w = w;
    crossing.w0 = lastCrossWeight;
    return crossing;
}

void VorlKarvelinProcessor::primeSecond() noexcept
{
    auto& target = secondEngine;
    const auto& source = mainEngine;

    target.reset();
    // The notes below start with the second engine's own values.
    target.values = &secondValues;
    target.pedal = source.pedal;
    target.holdWasOn = source.holdWasOn;
    target.pitchBend = source.pitchBend;
    target.modWheel = source.modWheel;
    // So that its first chunk does not take the voice layout for a change
    // and let the primed notes go.
    target.lastMode = truncated(secondValues[param::voiceMode]);
    target.lastUnison = truncated(secondValues[param::unison]);

    // What sounds now, then what the mono modes keep on their stack beneath
    // it, goes on sounding on the far side.
    bool held[128]{};
    float velocity[128]{};
    for (const auto& voice : source.voices)
        if (voice.active && voice.gate)
        {
            const int note = std::clamp(static_cast<int>(voice.note), 0, 127);
            held[note] = true;
            velocity[note] = voice.velocity;
        }
    const int stacked = std::clamp(static_cast<int>(source.noteCount), 0, vorl::karvelin::Engine::kNumVoices);
    for (int k = 0; k < stacked; ++k)
    {
        const int note = std::clamp(static_cast<int>(source.noteStack[k]), 0, 127);
        if (!held[note])
            target.noteOn(note, source.keyVelocity[note]);
    }
    for (int note = 0; note < 128; ++note)
        if (held[note])
            target.noteOn(note, velocity[note]);

    std::copy(std::begin(source.keyHeld), std::end(source.keyHeld), std::begin(target.keyHeld));
    target.noteOnCount.store(source.noteOnCount.load());
    target.beat = source.beat;
    target.blockBeat = source.blockBeat;
    target.lanesRunning = source.lanesRunning;
}

void VorlKarvelinProcessor::renderSecond(juce::AudioBuffer<float>& chunk, int s0, int numSamples,
                                         const Crossing& crossing,
                                         const vorl::karvelin::Transport& transport) noexcept
{
    const int n = chunk.getNumSamples();
    const int channels = chunk.getNumChannels();
    juce::AudioBuffer<float> farView(secondBuffer.getArrayOfWritePointers(), channels, s0, n);

    for (int c = 0; c < 2; ++c)
    {
        secondEngine.windMain[c] = mainEngine.windMain[c];
        secondEngine.windToFilter[c] = mainEngine.windToFilter[c];
    }
    secondEngine.process(secondValues, farView, karvelinMidi, transport);

    // The weight ramps across the whole block, reaching w at its last sample.
    const float w0 = crossing.w0;
    const float slope = (crossing.w - w0) / static_cast<float>(numSamples);
    for (int c = 0; c < channels; ++c)
    {
        float* out = chunk.getWritePointer(c);
        const float* in = farView.getReadPointer(c);
        for (int i = 0; i < n; ++i)
        {
            const float g = w0 + slope * static_cast<float>(s0 + i + 1);
            out[i] += (in[i] - out[i]) * g;
        }
    }
}
