// The processor's whole audio block at 48 kHz, as a host calls it, for host
// blocks of 32, 64, 256 and 1024 samples. The "rtf" counter is the real-time
// factor: seconds of audio rendered per second of one core's time.
//
//   Karvelin:  a 16-note chord on THE KARVELIN (POLY 16)
//   Wind:      NORTE (the default patch, 16 voices) with a 16-note chord
//   Both:      both engines on the same chord
//   Crossing:  THE KARVELIN (POLY 32, 32 notes) half way across MAROLA to a
//              shore with another filter, so both KARVELIN engines sound
//              32 voices; each iteration times one block of it and one block
//              of the same processor set-up with MAROLA off, and "ratio" is
//              the crossing's cost over the plain one (the goal is 2.1 at
//              most)

#include "plugin/PluginProcessor.h"
#include "tests/plugin/TempHome.h"

#include "engines/karvelin/ParamIndex.h"

#include <benchmark/benchmark.h>

#include <chrono>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Every processor reads and writes the product's files under the user's Music
// folder; the benchmarks keep theirs in a temporary home of their own.
static vorl::test::TempHome benchmarkHome;

namespace
{
namespace param = vorl::karvelin::param;

constexpr double kRate = 48000.0;
constexpr int kPoly16 = 5;
constexpr int kPoly32 = 6;
constexpr int kMarolaOn = 378;
constexpr int kMarolaPos = 379;
constexpr int kCrossingCut = 384;
constexpr int kNorteOn = 413;
constexpr int kNorteVoices = 420;

void setPlain(VorlKarvelinProcessor& p, int index, float plain)
{
    auto* param = p.params[static_cast<std::size_t>(index)];
    param->setValueNotifyingHost(param->convertTo0to1(plain));
}

void run(benchmark::State& state, bool karvelin, bool wind)
{
    // The parameter tree and the processor's timer need a message manager.
    static juce::ScopedJuceInitialiser_GUI juce;

    const int block = static_cast<int>(state.range(0));
    auto p = std::make_unique<VorlKarvelinProcessor>();
    p->setRateAndBufferSizeDetails(kRate, block);
    p->prepareToPlay(kRate, block);

    setPlain(*p, param::karvelinOn, karvelin ? 1.0f : 0.0f);
    setPlain(*p, param::voiceMode, kPoly16);
    setPlain(*p, kNorteOn, wind ? 1.0f : 0.0f);
    setPlain(*p, kNorteVoices, 16.0f);

    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    for (int k = 0; k < 16; ++k)
        midi.addEvent(juce::MidiMessage::noteOn(1, 48 + 2 * k, (juce::uint8)100), 0);
    p->processBlock(buffer, midi);

    // Past the attacks, so every voice is at its steady cost.
    for (int i = 0; i < static_cast<int>(kRate) / block; ++i)
        p->processBlock(buffer, midi);

    for (auto _ : state)
    {
        p->processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0)[block - 1]);
    }

    state.counters["rtf"] = benchmark::Counter(static_cast<double>(state.iterations()) * block / kRate,
                                               benchmark::Counter::kIsRate);
}

void ProcessorKarvelin(benchmark::State& state)
{
    run(state, true, false);
}

void ProcessorWind(benchmark::State& state)
{
    run(state, false, true);
}

void ProcessorBoth(benchmark::State& state)
{
    run(state, true, true);
}

// A processor playing 32 notes on THE KARVELIN at POLY 32, past the attacks;
// with `crossing`, half way to a shore B whose filter differs.
std::unique_ptr<VorlKarvelinProcessor> crossingProcessor(int block, bool crossing,
                                                         juce::AudioBuffer<float>& buffer)
{
    auto p = std::make_unique<VorlKarvelinProcessor>();
    p->setRateAndBufferSizeDetails(kRate, block);
    p->prepareToPlay(kRate, block);
    setPlain(*p, param::voiceMode, kPoly32);
    if (crossing)
    {
        VorlKarvelinProcessor::Shores shores;
        VorlKarvelinProcessor::Shore b;
        b.name = "B";
        for (int j = 0; j < VorlKarvelinProcessor::kNumParams; ++j)
            b.values[static_cast<std::size_t>(j)] = p->rawValues[static_cast<std::size_t>(j)]->load();
        b.values[param::cutoff] = 5000.0f;
        b.values[param::poles] = 0.0f;
        shores[1] = b;
        p->putShores(shores);
        setPlain(*p, kMarolaOn, 1.0f);
        setPlain(*p, kMarolaPos, 0.5f);
        setPlain(*p, kCrossingCut, 0.0f);
    }

    juce::MidiBuffer midi;
    for (int k = 0; k < 32; ++k)
        midi.addEvent(juce::MidiMessage::noteOn(1, 40 + 2 * k, (juce::uint8)100), 0);
    p->processBlock(buffer, midi);
    for (int i = 0; i < static_cast<int>(kRate) / block; ++i)
        p->processBlock(buffer, midi);
    return p;
}

void ProcessorCrossing(benchmark::State& state)
{
    static juce::ScopedJuceInitialiser_GUI juce;
    using Clock = std::chrono::steady_clock;

    const int block = static_cast<int>(state.range(0));
    juce::AudioBuffer<float> plainBuffer(2, block);
    juce::AudioBuffer<float> crossBuffer(2, block);
    auto plain = crossingProcessor(block, false, plainBuffer);
    auto crossing = crossingProcessor(block, true, crossBuffer);
    if (!crossing->crossingLive)
    {
        state.SkipWithError("the crossing did not start");
        return;
    }

    juce::MidiBuffer midi;
    double plainSeconds = 0.0;
    double crossSeconds = 0.0;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        plain->processBlock(plainBuffer, midi);
        const auto t1 = Clock::now();
        crossing->processBlock(crossBuffer, midi);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(plainBuffer.getReadPointer(0)[block - 1]);
        benchmark::DoNotOptimize(crossBuffer.getReadPointer(0)[block - 1]);

        const double cross = std::chrono::duration<double>(t2 - t1).count();
        plainSeconds += std::chrono::duration<double>(t1 - t0).count();
        crossSeconds += cross;
        state.SetIterationTime(cross);
    }

    state.counters["ratio"] = plainSeconds > 0.0 ? crossSeconds / plainSeconds : 0.0;
    state.counters["rtf"] = benchmark::Counter(static_cast<double>(state.iterations()) * block / kRate,
                                               benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(ProcessorKarvelin)->Arg(32)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK(ProcessorWind)->Arg(32)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK(ProcessorBoth)->Arg(32)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK(ProcessorCrossing)->Arg(64)->Arg(256)->Arg(1024)->UseManualTime();
