#pragma once

// Drives the wind engine the way the processor does, for the wind engine
// tests, the benchmarks and the render tool: 227 wind values starting at the
// wind table's defaults with the entries the processor forces (ECHO, SPACE
// and MAROLA off, WIDTH 1, OUT 0 dB), a rack compiled and handed over as the
// processor's publish step does, MIDI queued for the next block, a host
// transport, and `render`, which cuts a block into chunks of at most 64
// samples and calls `process` once per chunk.
//
// Also here: a 32-module patch for the heavy cases, and the wind value
// lookup by id that the render tool's --set uses.
//
// Flush-to-zero is on while `render` runs, as in the processor.
//
// Header-only, so the shared test support library need not link the engines.
// Everything runs on the test's thread unless a test hands racks over from
// another one (publish takes the rack lock as the processor does). After one
// warm-up render of the same length `render` allocates nothing.

#include "ValueText.h" // beside this header
#include "engines/freskavi/Engine.h"
#include "engines/freskavi/Rack.h"
#include "engines/freskavi/RackCompiler.h"
#include "engines/freskavi/WindParams.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace vorl::test
{

class WindDriver
{
public:
    using Engine = freskavi::Engine;
    using Values = Engine::WindValues;

    static constexpr int kChunk = 64;

    // What the host reports for a block; the position advances by the
    // block while it plays.
    struct Host
    {
        bool hosted = false;
        bool playing = false;
        double bpm = 120.0;
        double ppq = 0.0;
    };

    // The wind table's defaults with the entries the processor forces.
    static Values defaultValues()
    {
        Values values{};
        for (int i = 0; i < freskavi::kNumWindParams; ++i)
            values[static_cast<std::size_t>(i)] = freskavi::getParamSpec(i).defaultValue;
        forceProcessorEntries(values);
        return values;
    }

    // The processor keeps the winds' own ECHO, SPACE and crossing off and
    // their width and output neutral.
    static void forceProcessorEntries(Values& values)
    {
        values[freskavi::paramEchoOn] = 0.0f;
        values[freskavi::paramSpaceOn] = 0.0f;
        values[freskavi::paramMarolaOn] = 0.0f;
        values[freskavi::paramWidth] = 1.0f;
        values[freskavi::paramOutput] = 0.0f;
    }

    // The transport record of a chunk starting `offset` samples into a
    // block, for tempo `bpm` (already 120 where the host gives 1 or less);
    // any host record with the four fields of `Host` will do.
    template <typename HostRecord>
    static freskavi::Transport transportFor(const HostRecord& host, double bpm, int offset, double rate)
    {
        freskavi::Transport t;
        t.hosted = host.hosted;
        t.playing = host.hosted && host.playing;
        t.bpm = bpm;
        t.ppq = (host.hosted ? host.ppq : 0.0) + offset * bpm / 60.0 / rate;
        return t;
    }

    // With `withRack` the default rack is compiled and handed over at once.
    explicit WindDriver(double rate = 48000.0, bool withRack = true)
        : engine(std::make_unique<Engine>()), values(defaultValues())
    {
        pending.ensureSize(4096);
        chunkMidi.ensureSize(4096);
        prepare(rate);
        if (withRack)
            publish();
    }

    // The processor's prepare step: the host rate, or 48000 when it gives
    // none; then the engine's prepare (which resets it).
    void prepare(double rate)
    {
        sampleRate = rate > 0.0 ? rate : 48000.0;
        engine->prepare(sampleRate);
    }

    Engine& operator*() noexcept { return *engine; }
    Engine* operator->() noexcept { return engine.get(); }

    void set(int index, float value) { values[static_cast<std::size_t>(index)] = value; }
    float get(int index) const { return values[static_cast<std::size_t>(index)]; }
    void setWind(int w, int slot, float value) { set(freskavi::kSlotsPerWind * w + slot, value); }

    // Compiles `rack` (every wind on the built-in snow) and hands it to the
    // engine as the processor does: under the rack lock, as `pending`,
    // keeping only the live and the newest compiled racks.
    void publish() { publish(rack); }
    void publish(const freskavi::Rack& r)
    {
        auto made = freskavi::compileRack(r, {});
        const juce::SpinLock::ScopedLockType lock(engine->rackLock);
        engine->pending = made.get();
        compiled.push_back(std::move(made));
        pruneLocked();
    }

    // The processor's timer: frees what the engine no longer reads.
    void prune()
    {
        const juce::SpinLock::ScopedLockType lock(engine->rackLock);
        pruneLocked();
    }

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
    void add(const juce::MidiMessage& message, int sample) { pending.addEvent(message, sample); }

    // One processor block of `numSamples` into `output` (`channels` wide).
    // Winds with `toFilterOn` set go to `filterOutput` (two channels, the
    // block's length) instead. The queued MIDI is consumed.
    const juce::AudioBuffer<float>& render(int numSamples, int channels = 2)
    {
        const juce::ScopedNoDenormals noDenormals; // as the processor's audio block
        output.setSize(channels, numSamples, false, false, true);
        const bool routed =
            std::any_of(std::begin(toFilterOn), std::end(toFilterOn), [](bool b) { return b; });
        filterOutput.setSize(2, routed ? numSamples : 0, false, false, true);
        filterOutput.clear();

        const double bpm = host.hosted ? (host.bpm > 1.0 ? host.bpm : 120.0) : get(freskavi::paramTempo);

        for (int start = 0; start < numSamples; start += kChunk)
        {
            const int length = std::min(kChunk, numSamples - start);

            chunkMidi.clear();
            for (const auto metadata : pending)
                if (metadata.samplePosition >= start && metadata.samplePosition < start + length)
                    chunkMidi.addEvent(metadata.data, metadata.numBytes, metadata.samplePosition - start);

            juce::AudioBuffer<float> chunk(output.getArrayOfWritePointers(), output.getNumChannels(), start,
                                           length);
            juce::AudioBuffer<float> filterChunk(filterOutput.getArrayOfWritePointers(), 2, start,
                                                 routed ? length : 0);
            engine->toFilter = routed ? &filterChunk : nullptr;
            std::copy(std::begin(toFilterOn), std::end(toFilterOn), engine->toFilterOn);
            engine->process(values, chunk, chunkMidi, transportFor(host, bpm, start, sampleRate));
        }

        if (host.hosted && host.playing)
            host.ppq += numSamples * bpm / 60.0 / sampleRate;
        pending.clear();
        return output;
    }

    // A copy of the display record, taken as the editor takes it.
    freskavi::View copyView()
    {
        const juce::SpinLock::ScopedLockType lock(engine->viewLock);
        return engine->view;
    }

    std::unique_ptr<Engine> engine;
    Values values;
    freskavi::Rack rack = freskavi::makeDefaultRack();
    std::vector<std::unique_ptr<freskavi::CompiledRack>> compiled; // oldest first
    bool toFilterOn[freskavi::kNumWinds]{};
    Host host;
    double sampleRate = 48000.0;
    juce::AudioBuffer<float> output;
    juce::AudioBuffer<float> filterOutput;

private:
    void pruneLocked()
    {
        if (compiled.size() < 2)
            return;
        const auto* newest = compiled.back().get();
        compiled.erase(std::remove_if(compiled.begin(), compiled.end(),
                                      [&](const auto& c)
                                      { return c.get() != engine->live && c.get() != newest; }),
                       compiled.end());
    }

    juce::MidiBuffer pending;
    juce::MidiBuffer chunkMidi;
};

// The default patch grown to the full 32 modules: three more oscillators and
// a ring-modulated sine mixed into a chain of filters, shapers, a comb and a
// delay that feeds the default filter, with their own modulators.
inline freskavi::Patch makeFullPatch()
{
    using namespace freskavi;
    Patch patch = makeDefaultPatch();

    static constexpr ModuleType extra[] = {
        kOsc, kOsc, kOsc, kMix,    kFilter, kDrive, kFold, kComb,   kVowel, kBits,     kDelay, kFilter,
        kLfo, kEnv, kAd,  kRandom, kSlew,   kSine,  kRing, kFollow, kScale, kConstant, kMath,
    };
    for (const auto type : extra)
        patch.modules.push_back(makeModule(patch, type, 0.0f, 2.0f, kRoleNone));

    struct Wire
    {
        int a, ap, b, bp;
    };
    static constexpr Wire wires[] = {
        {1, 0, 10, 0},  {1, 0, 11, 0},  {1, 0, 12, 0},  {1, 0, 27, 0},  {27, 0, 28, 0}, {10, 0, 28, 1},
        {10, 0, 13, 0}, {11, 0, 13, 1}, {12, 0, 13, 2}, {28, 0, 13, 3}, {13, 0, 14, 0}, {14, 0, 15, 0},
        {15, 0, 16, 0}, {16, 0, 17, 0}, {17, 0, 18, 0}, {18, 0, 19, 0}, {19, 0, 20, 0}, {20, 0, 21, 0},
        {21, 0, 6, 0},  {22, 0, 14, 1}, {1, 2, 23, 0},  {23, 0, 14, 2}, {1, 2, 24, 0},  {24, 0, 21, 2},
        {25, 0, 18, 1}, {22, 0, 26, 0}, {26, 0, 16, 1}, {13, 0, 29, 0}, {29, 0, 30, 0}, {30, 0, 32, 0},
        {31, 0, 32, 1}, {32, 0, 20, 1}, {1, 0, 17, 1},
    };
    for (const auto& w : wires)
    {
        Cable c;
        c.a = w.a;
        c.ap = w.ap;
        c.b = w.b;
        c.bp = w.bp;
        c.amount = 0.5f;
        jassert(canConnect(patch, c.a, c.ap, c.b, c.bp));
        patch.cables.push_back(c);
    }
    return patch;
}

// The index of a wind value by its id, or -1.
inline int findWindParam(const juce::String& id)
{
    for (int i = 0; i < freskavi::kNumWindParams; ++i)
        if (freskavi::getParamSpec(i).id == id)
            return i;
    return -1;
}

// Parses `text` as a value for wind value `index`: a number, or for a choice
// entry one of its choice names (in any case), clamped to the entry's range.
inline std::optional<float> parseWindValue(int index, const juce::String& text)
{
    return parseSpecValue(freskavi::getParamSpec(index), text);
}

} // namespace vorl::test
