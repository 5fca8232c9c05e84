#pragma once

// A minimal host for the processor tests: it owns a VorlKarvelinProcessor,
// prepares it, sets parameters as a host would (normalised, with host
// notification), offers a play head whose position a test sets, and renders
// a MIDI phrase through processBlock in host blocks of a chosen size.
//
// The processor's parameter tree and timer need a message manager; the test
// binary sets one up once for all tests (JuceEnvironment.cpp). Everything runs
// on the test's thread, which therefore plays the audio thread too.

#include "plugin/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace vorl::test
{

class TestPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    juce::Optional<PositionInfo> position;
};

struct Level
{
    float peak = 0.0f;
    double rms = 0.0;
    bool finite = true;

    double rmsDb() const { return 20.0 * std::log10(std::max(rms, 1.0e-12)); }
};

inline Level measure(const juce::AudioBuffer<float>& buffer, int start = 0)
{
    Level level;
    double sum = 0.0;
    std::int64_t count = 0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const float* x = buffer.getReadPointer(c);
        for (int i = start; i < buffer.getNumSamples(); ++i)
        {
            level.finite = level.finite && std::isfinite(x[i]);
            level.peak = std::max(level.peak, std::abs(x[i]));
            sum += static_cast<double>(x[i]) * x[i];
            ++count;
        }
    }
    level.rms = count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
    return level;
}

class ProcessorHost
{
public:
    explicit ProcessorHost(double rate = 48000.0, int blockSize = 512)
        : processor(std::make_unique<VorlKarvelinProcessor>())
    {
        processor->setPlayHead(&playHead);
        prepare(rate, blockSize);
    }

    ~ProcessorHost() { processor->setPlayHead(nullptr); }

    void prepare(double rate, int blockSize)
    {
        sampleRate = rate;
        processor->setRateAndBufferSizeDetails(rate, blockSize);
        processor->prepareToPlay(rate, blockSize);
    }

    VorlKarvelinProcessor& operator*() noexcept { return *processor; }
    VorlKarvelinProcessor* operator->() noexcept { return processor.get(); }

    // A plain value, set as a host automates it.
    void set(int index, float plain)
    {
        auto* p = index < VorlKarvelinProcessor::kNumParams
                      ? processor->params[static_cast<std::size_t>(index)]
                      : dynamic_cast<juce::RangedAudioParameter*>(processor->getParameters()[index]);
        p->setValueNotifyingHost(p->convertTo0to1(plain));
    }
    float raw(int index) const { return processor->rawValues[static_cast<std::size_t>(index)]->load(); }

    // One host block of `numSamples` with `channels` output channels; the
    // MIDI is consumed.
    juce::AudioBuffer<float>& block(int numSamples, juce::MidiBuffer& midi, int channels = 2)
    {
        output.setSize(channels, numSamples, false, false, true);
        // A host hands over whatever its buffer held; the processor must
        // overwrite it.
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill(output.getWritePointer(c), 0.5f, numSamples);
        processor->processBlock(output, midi);
        return output;
    }

    juce::AudioBuffer<float>& block(int numSamples, int channels = 2)
    {
        juce::MidiBuffer none;
        return block(numSamples, none, channels);
    }

    // `totalSamples` of `phrase` (positions from the start) in host blocks
    // of `blockSize`, with an empty block after every `emptyEvery` blocks
    // (0: none). The rendered audio is kept in `rendered`.
    const juce::AudioBuffer<float>& render(const juce::MidiBuffer& phrase, int totalSamples, int blockSize,
                                           int channels = 2, int emptyEvery = 0)
    {
        rendered.setSize(channels, totalSamples);
        juce::MidiBuffer midi;
        midi.ensureSize(4096);
        int blocks = 0;
        for (int start = 0; start < totalSamples; start += blockSize)
        {
            const int length = std::min(blockSize, totalSamples - start);
            midi.clear();
            midi.addEvents(phrase, start, length, -start);
            auto& out = block(length, midi, channels);
            for (int c = 0; c < channels; ++c)
                rendered.copyFrom(c, start, out, c, 0, length);
            if (emptyEvery > 0 && ++blocks % emptyEvery == 0)
                block(0);
        }
        return rendered;
    }

    // Position reported by the play head; nothing until a test sets one.
    void hostPosition(double bpm, bool playing, double ppq = 0.0)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setBpm(bpm);
        info.setIsPlaying(playing);
        info.setPpqPosition(ppq);
        info.setTimeSignature(juce::AudioPlayHead::TimeSignature{4, 4});
        playHead.position = info;
    }

    std::unique_ptr<VorlKarvelinProcessor> processor;
    TestPlayHead playHead;
    double sampleRate = 48000.0;
    juce::AudioBuffer<float> output;
    juce::AudioBuffer<float> rendered;
};

// C4, E flat 4 and G4 from sample 0, released at `release` (never when -1).
inline juce::MidiBuffer cMinor(int release = -1, int channel = 1)
{
    juce::MidiBuffer midi;
    for (int note : {60, 63, 67})
    {
        midi.addEvent(juce::MidiMessage::noteOn(channel, note, (juce::uint8)100), 0);
        if (release >= 0)
            midi.addEvent(juce::MidiMessage::noteOff(channel, note), release);
    }
    return midi;
}

} // namespace vorl::test
