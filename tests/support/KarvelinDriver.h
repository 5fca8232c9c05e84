#pragma once

// Drives one KARVELIN engine the way the processor does, for the engine tests:
// a value array starting at the parameter defaults, MIDI queued for the next
// block, a host transport, and `render`, which cuts a block into chunks of at
// most 64 samples and for each chunk builds the transport record, filters the
// chunk's MIDI by the layer switch and key range, points the engine at the
// winds' buffers and calls `process`. It also plays the processor's part in
// lane recording (starting and stopping it, and the timer that drains the
// record ring into the lane steps).
//
// Not modelled: the LFOs, the wind engine itself (a test fills the wind
// buffers) and the carrying of `windMod` into the wind values.
//
// Flush-to-zero is on while `render` runs, as in the processor.
//
// Header-only, so the shared test support library need not link the engines.
// Everything runs on the test's thread. After one warm-up render of the same
// length, `render` itself allocates nothing, so a test can put an
// AllocationScope around it.

#include "engines/karvelin/Engine.h"
#include "engines/karvelin/ModTables.h"
#include "engines/karvelin/ParamIndex.h"
#include "engines/karvelin/Params.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vorl::test
{

namespace param = vorl::karvelin::param;

class KarvelinDriver
{
public:
    using Engine = karvelin::Engine;

    static constexpr int kChunk = 64;

    // What the host reports for a block; the position advances by the
    // block while it plays.
    struct Host
    {
        bool hosted = false;
        bool playing = false;
        double bpm = 120.0;
        double ppq = 0.0;
        bool timeSignature = true; // false: the host gives none
        int numerator = 4;
    };

    explicit KarvelinDriver(double rate = 48000.0, int blockSize = 512) : engine(std::make_unique<Engine>())
    {
        for (int i = 0; i < karvelin::kNumParams; ++i)
            values[static_cast<std::size_t>(i)] = karvelin::getParamSpec(i).defaultValue;
        pending.ensureSize(4096);
        chunkMidi.ensureSize(4096);
        prepare(rate, blockSize);
    }

    // The processor's prepare step: the host rate, or 48000 when it gives
    // none.
    void prepare(double rate, int blockSize)
    {
        sampleRate = rate > 0.0 ? rate : 48000.0;
        engine->prepare(sampleRate, blockSize);
    }

    Engine& operator*() noexcept { return *engine; }
    Engine* operator->() noexcept { return engine.get(); }

    void set(int index, float value) { values[static_cast<std::size_t>(index)] = value; }
    float get(int index) const { return values[static_cast<std::size_t>(index)]; }

    // MIDI for the next render; `sample` counts from the block's start.
    void noteOn(int note, int velocity, int sample = 0)
    {
        add(juce::MidiMessage::noteOn(1, note, (juce::uint8)velocity), sample);
    }
    void noteOff(int note, int sample = 0) { add(juce::MidiMessage::noteOff(1, note), sample); }
    void controller(int number, int value, int sample = 0)
    {
        add(juce::MidiMessage::controllerEvent(1, number, value), sample);
    }
    void pitchWheel(int value14, int sample = 0) { add(juce::MidiMessage::pitchWheel(1, value14), sample); }
    void add(const juce::MidiMessage& message, int sample) { pending.addEvent(message, sample); }

    // One processor block of `numSamples`, into `output` (two channels unless
    // `channels` says otherwise). The queued MIDI is consumed.
    const juce::AudioBuffer<float>& render(int numSamples, int channels = 2)
    {
        // As the processor's audio block does: without it the DC blocker and
        // the SPRING allpasses sit on subnormal values long after a release.
        const juce::ScopedNoDenormals noDenormals;
        output.setSize(channels, numSamples, false, false, true);

        const double bpm = host.hosted ? (host.bpm > 1.0 ? host.bpm : 120.0) : get(param::tempo);
        const int beatsPerBar =
            !host.hosted || !host.timeSignature ? 4 : (host.numerator < 2 ? 1 : host.numerator);
        const bool toFilter = std::any_of(values.begin() + karvelin::kFirstToFilterParam, values.end(),
                                          [](float v) { return v >= 0.5f; });

        for (int start = 0; start < numSamples; start += kChunk)
        {
            const int length = std::min(kChunk, numSamples - start);

            karvelin::Transport transport;
            transport.hosted = host.hosted;
            transport.playing = host.hosted && host.playing;
            transport.bpm = bpm;
            transport.ppq = (host.hosted ? host.ppq : 0.0) + start * bpm / 60.0 / sampleRate;
            transport.beatsPerBar = beatsPerBar;

            chunkMidi.clear();
            for (const auto metadata : pending)
            {
                if (metadata.samplePosition < start || metadata.samplePosition >= start + length)
                    continue;
                const auto message = metadata.getMessage();
                if (message.isNoteOn() && !layerTakes(message.getNoteNumber()))
                    continue;
                chunkMidi.addEvent(message, metadata.samplePosition - start);
            }

            engine->windMain[0] = engine->windMain[1] = nullptr;
            engine->windToFilter[0] = engine->windToFilter[1] = nullptr;
            if (covers(windMain, start + length))
                for (int c = 0; c < 2; ++c)
                    engine->windMain[c] = windMain.getReadPointer(c, start);
            if (toFilter && covers(windToFilter, start + length))
                for (int c = 0; c < 2; ++c)
                    engine->windToFilter[c] = windToFilter.getReadPointer(c, start);

            juce::AudioBuffer<float> chunk(output.getArrayOfWritePointers(), output.getNumChannels(), start,
                                           length);
            engine->process(values, chunk, chunkMidi, transport);
        }

        if (host.hosted && host.playing)
            host.ppq += numSamples * bpm / 60.0 / sampleRate;
        pending.clear();
        return output;
    }

    // Lane recording as the processor's record switch sets it up: only a
    // lane aimed at a pitch destination records.
    void startRecording(int lane)
    {
        const int dest = std::clamp(
            static_cast<int>(get(vorl::karvelin::param::lane(lane, vorl::karvelin::param::laneDest))), 0,
            karvelin::kNumDests - 1);
        const auto kind = karvelin::kDests[static_cast<std::size_t>(dest)].kind;
        const bool pitch = kind >= karvelin::destPitch && kind <= karvelin::destWave4Pitch;
        engine->recordLane.exchange(pitch ? lane : -1);
        engine->recordBase.exchange(-1);
    }

    void stopRecording()
    {
        engine->recordLane.exchange(-1);
        engine->recordBase.exchange(-1);
    }

    // One tick of the processor's recording timer: at most 32 entries, each
    // written into its lane step. Returns the entries taken.
    std::vector<Engine::LaneRecord> recordTick()
    {
        std::vector<Engine::LaneRecord> taken(32);
        taken.resize(static_cast<std::size_t>(engine->popRecords(taken.data(), 32)));
        for (const auto& r : taken)
            set(vorl::karvelin::param::stepValue(r.lane, r.step), r.value);
        return taken;
    }

    std::unique_ptr<Engine> engine;
    Engine::ValueArray values{};
    Host host;
    double sampleRate = 48000.0;
    juce::AudioBuffer<float> output;
    // The winds' outputs for the next render, two channels at least as long
    // as the block; left empty, the engine gets no wind buffers.
    juce::AudioBuffer<float> windMain, windToFilter;

private:
    // The processor keeps note-ons from THE KARVELIN when its layer is off
    // or the note lies outside its key range; note-offs always pass.
    bool layerTakes(int note) const
    {
        return get(param::karvelinOn) >= 0.5f && note >= get(param::karvelinKeyLow) &&
               note <= get(param::karvelinKeyHigh);
    }

    static bool covers(const juce::AudioBuffer<float>& buffer, int samples)
    {
        return buffer.getNumChannels() >= 2 && buffer.getNumSamples() >= samples;
    }

    juce::MidiBuffer pending;
    juce::MidiBuffer chunkMidi;
};

} // namespace vorl::test
