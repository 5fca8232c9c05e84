#pragma once

// Offline rendering of THE KARVELIN's factory sounds as a host plays them,
// shared by the sound tests and the karvelin-audition tool so that both hear
// an entry the same way: a fresh processor, prepared, the entry selected as
// the host's program, then processBlock with the phrase that suits the
// entry's category, and a play head reporting the transport playing at 120
// BPM from beat 0. So the four LFOs, the lanes and taps, the crossing, the
// winds and both engines all run as they do in a host.
//
// The processor needs a message manager (its parameter tree and timer); its
// construction and the program change belong on the message thread, while
// the blocks may run on any one thread, which then plays the audio thread.
// No message loop is needed: the timer's work (MIDI actions, lane recording)
// plays no part in these renders.
//
// Header-only.

#include "WindPresetRender.h" // beside this header, so the audition tool finds it too

#include "plugin/PluginProcessor.h"
#include "sounds/KarvelinPresets.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cstdint>
#include <memory>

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

// The host's tempo for every render; the phrases are written in its beats.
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

// The host's transport as the renders see it: playing at `kKarvelinPhraseBpm`
// in 4/4 from beat 0, or stopped at beat 0 before the phrase starts.
class KarvelinRenderPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    void at(double sampleRate, std::int64_t sample, bool playing)
    {
        PositionInfo info;
        info.setBpm(kKarvelinPhraseBpm);
        info.setTimeSignature(TimeSignature{4, 4});
        info.setIsPlaying(playing);
        info.setTimeInSamples(sample);
        info.setTimeInSeconds(double(sample) / sampleRate);
        info.setPpqPosition(double(sample) * kKarvelinPhraseBpm / 60.0 / sampleRate);
        position = info;
    }

private:
    juce::Optional<PositionInfo> position;
};

// The host's block size, and how long the instance runs with the transport
// stopped after the program is selected, before the phrase starts.
inline constexpr int kKarvelinRenderBlock = 512;
inline constexpr double kKarvelinRenderSettleSeconds = 0.25;

// The setting-up half of a render, which runs on the message thread: a fresh
// processor, prepared at `sampleRate` with the host's play head, then the
// factory entry `program` selected as a host selects a program.
inline std::unique_ptr<VorlKarvelinProcessor> makeKarvelinProgramInstance(int program, double sampleRate,
                                                                          KarvelinRenderPlayHead& head)
{
    auto processor = std::make_unique<VorlKarvelinProcessor>();
    processor->setPlayHead(&head);
    processor->setRateAndBufferSizeDetails(sampleRate, kKarvelinRenderBlock);
    processor->prepareToPlay(sampleRate, kKarvelinRenderBlock);
    processor->setCurrentProgram(program);
    return processor;
}

// The audio half: `seconds` of `phrase` through `processor`'s processBlock in
// host blocks, after the settling blocks. Runs on any one thread, which plays
// the host's audio thread.
inline juce::AudioBuffer<float> renderKarvelinInstance(VorlKarvelinProcessor& processor,
                                                       KarvelinRenderPlayHead& head, KarvelinPhrase phrase,
                                                       double sampleRate, double seconds)
{
    const int total = static_cast<int>(sampleRate * seconds);
    juce::AudioBuffer<float> block(2, kKarvelinRenderBlock);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);

    const int settle = static_cast<int>(sampleRate * kKarvelinRenderSettleSeconds);
    for (int done = 0; done < settle; done += kKarvelinRenderBlock)
    {
        const int length = std::min(kKarvelinRenderBlock, settle - done);
        head.at(sampleRate, 0, false);
        block.setSize(2, length, false, false, true);
        midi.clear();
        processor.processBlock(block, midi);
    }

    const juce::MidiBuffer phraseMidi = karvelinPhraseMidi(phrase, sampleRate, kKarvelinPhraseBpm, total);
    juce::AudioBuffer<float> audio(2, total);
    for (int start = 0; start < total; start += kKarvelinRenderBlock)
    {
        const int length = std::min(kKarvelinRenderBlock, total - start);
        head.at(sampleRate, start, true);
        block.setSize(2, length, false, false, true);
        block.clear();
        midi.clear();
        midi.addEvents(phraseMidi, start, length, -start);
        processor.processBlock(block, midi);
        for (int c = 0; c < 2; ++c)
            audio.copyFrom(c, start, block, c, 0, length);
    }
    return audio;
}

// Both halves on the caller's thread, which must be the message thread.
inline juce::AudioBuffer<float> renderKarvelinProgram(int program, KarvelinPhrase phrase,
                                                      double sampleRate = 48000.0, double seconds = 6.0)
{
    KarvelinRenderPlayHead head;
    const auto processor = makeKarvelinProgramInstance(program, sampleRate, head);
    auto audio = renderKarvelinInstance(*processor, head, phrase, sampleRate, seconds);
    processor->setPlayHead(nullptr);
    return audio;
}

} // namespace vorl::test
