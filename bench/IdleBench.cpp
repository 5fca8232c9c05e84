// What a silent KARVELIN costs: no voice sounding, in chunks of 64 samples at
// 48 kHz as the processor drives it. The "cpu_ms_per_s" counter is the CPU
// time spent per second of audio (the goal is under 0.5 ms); "rtf" is the
// real-time factor.
//
//   Idle/0:          the defaults, never a note
//   IdleEchoSpace/0: ECHO and SPACE on, never a note
//   AfterTail/0:     ECHO and SPACE on, a chord played and released a minute
//                    before, so the tails have died away
//
// The argument 1 runs the same with the idle skip turned off: every section
// works on silence as it did before the skip existed, the reference the skip
// is measured against in the same run.

#include "engines/karvelin/ParamIndex.h"
#include "tests/support/KarvelinRender.h"

#include <benchmark/benchmark.h>

namespace
{

using vorl::test::KarvelinDriver;
namespace param = vorl::karvelin::param;

constexpr double kRate = 48000.0;
constexpr int kChunk = 64;

void measure(benchmark::State& state, KarvelinDriver& d)
{
    d->idleSkip = state.range(0) == 0;
    // Long enough for the skip to have taken over where it will.
    for (int i = 0; i < 2000; ++i)
        d.render(kChunk);

    for (auto _ : state)
    {
        const auto& out = d.render(kChunk);
        benchmark::DoNotOptimize(out.getReadPointer(0)[kChunk - 1]);
    }

    const double audioSeconds = static_cast<double>(state.iterations()) * kChunk / kRate;
    state.counters["rtf"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
    state.counters["cpu_ms_per_s"] =
        benchmark::Counter(audioSeconds / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Idle(benchmark::State& state)
{
    KarvelinDriver d(kRate, kChunk);
    measure(state, d);
}

void IdleEchoSpace(benchmark::State& state)
{
    KarvelinDriver d(kRate, kChunk);
    d.set(param::echoOn, 1.0f);
    d.set(param::spaceOn, 1.0f);
    measure(state, d);
}

void AfterTail(benchmark::State& state)
{
    KarvelinDriver d(kRate, kChunk);
    d.set(param::echoOn, 1.0f);
    d.set(param::spaceOn, 1.0f);
    for (int note : {48, 55, 60, 63})
        d.noteOn(note, 100);
    d.render(static_cast<int>(kRate));
    for (int note : {48, 55, 60, 63})
        d.noteOff(note);
    d.render(static_cast<int>(60 * kRate));
    measure(state, d);
}

} // namespace

BENCHMARK(Idle)->Arg(0)->Arg(1);
BENCHMARK(IdleEchoSpace)->Arg(0)->Arg(1);
BENCHMARK(AfterTail)->Arg(0)->Arg(1);
