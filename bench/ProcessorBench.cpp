// The processor's whole audio block at 48 kHz, as a host calls it, for host
// blocks of 32, 64, 256 and 1024 samples. The "rtf" counter is the real-time
// factor: seconds of audio rendered per second of one core's time.
//
//   Karvelin:  a 16-note chord on THE KARVELIN (POLY 16)
//   Wind:      NORTE (the default patch, 16 voices) with a 16-note chord
//   Both:      both engines on the same chord

#include "plugin/PluginProcessor.h"

#include "engines/karvelin/ParamIndex.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
namespace param = vorl::karvelin::param;

constexpr double kRate = 48000.0;
constexpr int kPoly16 = 5;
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

} // namespace

BENCHMARK(ProcessorKarvelin)->Arg(32)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK(ProcessorWind)->Arg(32)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK(ProcessorBoth)->Arg(32)->Arg(64)->Arg(256)->Arg(1024);
