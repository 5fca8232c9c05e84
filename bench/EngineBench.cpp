// THE KARVELIN's whole chunk path at 48 kHz in chunks of 64 samples, driven as
// the processor drives it. The "rtf" counter is the real-time factor: seconds
// of audio rendered per second of one core's time.
//
//   PolyFull:  POLY 32 with 32 voices sounding, ECHO and SPACE on
//   Unison:    UNISON with four keys held
//   OneVoice:  one note at the defaults

#include "engines/karvelin/ParamIndex.h"
#include "tests/support/KarvelinRender.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{

using vorl::test::KarvelinDriver;
namespace param = vorl::karvelin::param;

constexpr double kRate = 48000.0;
constexpr int kChunk = 64;
constexpr int kPoly32 = 6;
constexpr int kUnisonMode = 7;

int gatedVoices(const KarvelinDriver::Engine& e)
{
    return static_cast<int>(std::count_if(std::begin(e.voices), std::end(e.voices),
                                          [](const auto& v) { return v.active && v.gate; }));
}

void run(benchmark::State& state, KarvelinDriver& d, int expectedVoices)
{
    // Past the attacks, so every voice is at its steady cost.
    for (int i = 0; i < 200; ++i)
        d.render(kChunk);
    if (gatedVoices(*d) != expectedVoices)
    {
        state.SkipWithError("the voices did not all sound");
        return;
    }

    for (auto _ : state)
    {
        const auto& out = d.render(kChunk);
        benchmark::DoNotOptimize(out.getReadPointer(0)[kChunk - 1]);
    }

    state.counters["voices"] = d->activeVoices;
    state.counters["rtf"] = benchmark::Counter(static_cast<double>(state.iterations()) * kChunk / kRate,
                                               benchmark::Counter::kIsRate);
}

void PolyFull(benchmark::State& state)
{
    KarvelinDriver d(kRate, kChunk);
    d.set(vorl::karvelin::param::voiceMode, kPoly32);
    d.set(param::echoOn, 1.0f);
    d.set(param::spaceOn, 1.0f);
    for (int k = 0; k < 32; ++k)
        d.noteOn(36 + k, 100);
    run(state, d, 32);
}

void Unison(benchmark::State& state)
{
    KarvelinDriver d(kRate, kChunk);
    d.set(vorl::karvelin::param::voiceMode, kUnisonMode);
    for (int note : {48, 55, 60, 63})
        d.noteOn(note, 100);
    d.render(kChunk);
    run(state, d, gatedVoices(*d));
}

void OneVoice(benchmark::State& state)
{
    KarvelinDriver d(kRate, kChunk);
    d.noteOn(60, 100);
    run(state, d, 1);
}

} // namespace

BENCHMARK(PolyFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(Unison)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneVoice)->Unit(benchmark::kMicrosecond);
