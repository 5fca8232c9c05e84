// Cost of building the whole wavetable set (8 tables x 8 frames x 11 levels),
// which every process pays once in the engines' prepare, and of one table
// read as the renderers do it per sample.

#include "engines/freskavi/Wavetables.h"

#include <benchmark/benchmark.h>

namespace
{

namespace fk = vorl::freskavi;

void buildAllWavetables(benchmark::State& state)
{
    for (auto _ : state)
    {
        const fk::Tables set;
        benchmark::DoNotOptimize(set.data.data());
    }
    state.counters["ms_per_build"] =
        benchmark::Counter(1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(buildAllWavetables)->Unit(benchmark::kMillisecond);

// One WAVE oscillator at 440 Hz and 96 kHz scanning slowly, per sample.
void readWavetable(benchmark::State& state)
{
    const fk::Tables& set = fk::tables();
    constexpr int block = 256;
    const int level = fk::tableLevel(440.0, 96000.0);
    double phase = 0.0;
    float scan = 0.0f;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < block; ++i)
        {
            sum += fk::readTable(set, 3, level, scan, phase);
            phase += 440.0 / 96000.0;
            phase -= static_cast<double>(phase >= 1.0);
            scan = scan >= 1.0f ? 0.0f : scan + 1e-4f;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["ns_per_sample"] = benchmark::Counter(
        block * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(readWavetable);

} // namespace
