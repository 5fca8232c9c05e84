// Cost of the 2:1 decimator per output sample of one channel, as the block
// processing drives it: a control block of 16 output samples from 32 internal
// ones. The real-time factor is how many channels at 48 kHz one core could
// decimate (the engine runs two).

#include "engines/karvelin/HalfBand.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

namespace
{

void halfBandPerOutputSample(benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals; // as the processor runs the engines
    constexpr int outputs = 16;
    std::vector<float> over(2 * outputs);
    for (int i = 0; i < 2 * outputs; ++i)
        over[static_cast<std::size_t>(i)] = std::sin(0.37f * static_cast<float>(i));
    std::vector<float> out(outputs);

    vorl::karvelin::HalfBand hb;
    for (auto _ : state)
    {
        for (int j = 0; j < outputs; ++j)
            out[static_cast<std::size_t>(j)] =
                hb.push(over[static_cast<std::size_t>(2 * j)], over[static_cast<std::size_t>(2 * j + 1)]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_sample"] = benchmark::Counter(
        outputs * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["realtime_x_at_48k"] =
        benchmark::Counter(outputs / 48000.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(halfBandPerOutputSample);

} // namespace
