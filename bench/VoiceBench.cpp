// Cost of THE KARVELIN's voices: one voice for one control block (16 output
// samples, 32 at the internal rate) for the default sound and for the most
// expensive set-up (both analog oscillators at saw plus pulse with SYNC, both
// wavetables with RING, noise, the comb and the 4-pole filter), and the
// real-time factor of 32 such voices at 48 kHz: seconds of audio rendered
// per second of CPU time.

#include "engines/karvelin/Engine.h"
#include "engines/karvelin/Params.h"
#include "engines/karvelin/VoiceDsp.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <memory>

namespace
{

namespace kv = vorl::karvelin;
namespace vp = kv::param;

constexpr double kRate = 48000.0;
constexpr int kBlock = kv::Engine::kBlock;

enum Setup : int
{
    defaultSound = 0,
    heaviest = 1
};

kv::Engine::ValueArray valuesFor(int setup)
{
    kv::Engine::ValueArray values{};
    for (int i = 0; i < kv::kNumParams; ++i)
        values[static_cast<std::size_t>(i)] = kv::getParamSpec(i).defaultValue;
    if (setup == heaviest)
    {
        const auto set = [&](int index, float value) { values[static_cast<std::size_t>(index)] = value; };
        set(vp::osc1Wave, 2.5f);
        set(vp::osc2Wave, 2.5f);
        set(vp::osc2Pitch, 7.0f);
        set(vp::sync, 1.0f);
        set(vp::wavesOn, 1.0f);
        set(vp::ring, 0.5f);
        set(vp::noise, 0.3f);
        set(vp::fbOn, 1.0f);
        set(vp::poles, 1.0f);
        set(vp::resonance, 0.7f);
        set(vp::filterDrive, 0.6f);
    }
    return values;
}

// An engine with `voices` voices held on a spread of notes.
struct Rig
{
    explicit Rig(int setup, int voices) : engine(std::make_unique<kv::Engine>()), values(valuesFor(setup))
    {
        engine->prepare(kRate, 512);
        engine->values = &values;
        for (int i = 0; i < voices; ++i)
            engine->noteOn(36 + (i * 7) % 48, 0.8f);
        // Past the attacks, so the measured blocks are the sustained sound.
        for (int k = 0; k < 200; ++k)
            renderBlock(voices);
    }

    void renderBlock(int voices) noexcept
    {
        std::fill(engine->overL.begin(), engine->overL.end(), 0.0f);
        std::fill(engine->overR.begin(), engine->overR.end(), 0.0f);
        for (int i = 0; i < voices; ++i)
            engine->stageVoice(engine->voices[i], values, offsets, 1.0f, 0.0f, 2 * kBlock);
        engine->flushVoices();
    }

    std::unique_ptr<kv::Engine> engine;
    kv::Engine::ValueArray values;
    float offsets[4]{};
};

// Nanoseconds per voice per control block.
void voiceBlock(benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    Rig rig(static_cast<int>(state.range(0)), 1);
    for (auto _ : state)
    {
        rig.renderBlock(1);
        benchmark::DoNotOptimize(rig.engine->overL.data());
    }
    state.SetLabel(state.range(0) == heaviest ? "heaviest" : "default");
}
BENCHMARK(voiceBlock)->Arg(defaultSound)->Arg(heaviest);

// 32 voices, one control block per iteration; rtf is audio seconds per CPU
// second, ns_per_voice_block the same cost per voice.
void voices32(benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    constexpr int voices = kv::Engine::kNumVoices;
    Rig rig(static_cast<int>(state.range(0)), voices);
    for (auto _ : state)
    {
        rig.renderBlock(voices);
        benchmark::DoNotOptimize(rig.engine->overL.data());
    }
    state.counters["rtf"] = benchmark::Counter(kBlock / kRate, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["ns_per_voice_block"] = benchmark::Counter(
        voices * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(state.range(0) == heaviest ? "heaviest" : "default");
}
BENCHMARK(voices32)->Arg(defaultSound)->Arg(heaviest);

} // namespace
