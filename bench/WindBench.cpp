// THE WINDS' whole chunk path at 48 kHz in chunks of 64 samples on one core,
// driven as the processor drives it. The "rtf" counter is the real-time
// factor: seconds of audio rendered per second of one core's time.
//
//   WindsDefault:  64 voices of the default patch (16 notes, 16 voices x 4 unison)
//   WindsFull:     the same 64 voices on a 32-module patch
//   BothEngines:   THE KARVELIN at 32 voices (POLY 32) and the winds at 64, the
//                  winds mixed into THE KARVELIN's chain
//
// Targets: WindsDefault 8 or more, WindsFull 2 or more, BothEngines 5 or more.
// The machine may be shared: compare builds by medians of interleaved
// repetitions on one pinned core (--benchmark_repetitions, taskset -c).
//
// The winds' lanes run in AVX2 where the CPU has it; each case named ...Sse2
// runs them in the SSE2 build instead (the same bits), to set the two side
// by side.

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"
#include "tests/support/BothEnginesDriver.h"
#include "tests/support/WindDriver.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{

using vorl::test::BothEnginesDriver;
using vorl::test::WindDriver;
namespace fk = vorl::freskavi;
namespace param = vorl::karvelin::param;

constexpr double kRate = 48000.0;
constexpr int kChunk = 64;
constexpr int kPoly32 = 6;

template <typename Engine> int activeVoices(const Engine& e)
{
    return static_cast<int>(
        std::count_if(std::begin(e.voices), std::end(e.voices), [](const auto& v) { return v.active; }));
}

// NORTE with room for all 64 voices: 16 voices of 4 unison each.
template <typename Driver> void fillNorte(Driver& d)
{
    d.setWind(0, fk::slotOn, 1.0f);
    d.setWind(0, fk::slotVoices, 16.0f);
    d.setWind(0, fk::slotUnison, 4.0f);
}

template <typename Driver> void measure(benchmark::State& state, Driver& d)
{
    for (auto _ : state)
    {
        const auto& out = d.render(kChunk);
        benchmark::DoNotOptimize(out.getReadPointer(0)[kChunk - 1]);
    }
    state.counters["rtf"] = benchmark::Counter(static_cast<double>(state.iterations()) * kChunk / kRate,
                                               benchmark::Counter::kIsRate);
}

void runWinds(benchmark::State& state, bool full, bool avx2 = true)
{
    WindDriver d(kRate, false);
    d->avx2Lanes = avx2 && fk::avx2LanesAvailable();
    if (full)
        d.rack.patches[0] = vorl::test::makeFullPatch();
    d.publish();
    fillNorte(d);
    for (int k = 0; k < 16; ++k)
        d.noteOn(40 + 2 * k, 100);
    // Past the attacks, so every voice is at its steady cost.
    for (int i = 0; i < 200; ++i)
        d.render(kChunk);
    if (activeVoices(*d) != 64)
    {
        state.SkipWithError("the 64 voices did not all sound");
        return;
    }
    state.counters["voices"] = activeVoices(*d);
    state.counters["modules"] = d->live->layers[0].count;
    measure(state, d);
}

void WindsDefault(benchmark::State& state)
{
    runWinds(state, false);
}

void WindsFull(benchmark::State& state)
{
    runWinds(state, true);
}

void WindsDefaultSse2(benchmark::State& state)
{
    runWinds(state, false, false);
}

void WindsFullSse2(benchmark::State& state)
{
    runWinds(state, true, false);
}

void runBoth(benchmark::State& state, bool avx2)
{
    BothEnginesDriver d(kRate, kChunk);
    d.winds->avx2Lanes = avx2 && fk::avx2LanesAvailable();
    fillNorte(d);
    d.set(param::voiceMode, kPoly32);
    for (int k = 0; k < 32; ++k)
        d.noteOn(36 + k, 100);
    for (int i = 0; i < 200; ++i)
        d.render(kChunk);
    if (activeVoices(*d.winds) != 64 || activeVoices(*d.karvelin) != 32)
    {
        state.SkipWithError("the voices did not all sound");
        return;
    }
    state.counters["windVoices"] = activeVoices(*d.winds);
    state.counters["karvelinVoices"] = activeVoices(*d.karvelin);
    measure(state, d);
}

void BothEngines(benchmark::State& state)
{
    runBoth(state, true);
}

void BothEnginesSse2(benchmark::State& state)
{
    runBoth(state, false);
}

} // namespace

BENCHMARK(WindsDefault)->Unit(benchmark::kMicrosecond);
BENCHMARK(WindsFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BothEngines)->Unit(benchmark::kMicrosecond);
BENCHMARK(WindsDefaultSse2)->Unit(benchmark::kMicrosecond);
BENCHMARK(WindsFullSse2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BothEnginesSse2)->Unit(benchmark::kMicrosecond);
