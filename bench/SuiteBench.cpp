// Cost of the suite effects, ECHO and SPACE, per stereo sample at 48 kHz,
// each beside JUCE's dsp::Reverb run over the same buffer in the same
// process. "vsJuceReverb" is the effect's cost over the reference's;
// "nsPerSample" and "juceNsPerSample" are the two costs.

#include "engines/suite/SpaceReverb.h"
#include "engines/suite/TapeEcho.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr double sampleRate = 48000.0;
// Must stay a whole multiple of chunk, here 64 chunks of 64: the loops below step by chunk and
// would run past the end on a shorter last one.
constexpr int bufferSize = 4096;
constexpr int chunk = 64;

struct NoiseBuffer
{
    NoiseBuffer() : input(2, bufferSize), output(2, bufferSize)
    {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < bufferSize; ++i)
                input.setSample(c, i, uniform(random));
        output.clear();
    }

    juce::AudioBuffer<float> input, output;
};

NoiseBuffer& buffer()
{
    // Built on the first call, then shared by the effects and the references. The input is only
    // read after construction; the output is scratch space.
    static NoiseBuffer b;
    return b;
}

// Runs `pass` (one whole buffer) repeatedly and returns nanoseconds per
// stereo sample.
template <typename Pass> double nanosPerSample(Pass&& pass, double seconds)
{
    using Clock = std::chrono::steady_clock;
    long passes = 0;
    const auto start = Clock::now();
    double elapsed = 0.0;
    // The clock is read after each whole pass, so a round overshoots a little and the division
    // uses the time really spent: ten passes in 0.03 s give 0.03e9 / 40960, about 732 ns. A
    // positive limit means at least one pass, which keeps the divisor above zero.
    while (elapsed < seconds)
    {
        pass();
        ++passes;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return elapsed * 1e9 / (double(passes) * bufferSize);
}

struct JuceReference
{
    JuceReference()
    {
        reverb.prepare({sampleRate, static_cast<juce::uint32>(chunk), 2});
        work.makeCopyOf(buffer().input);
    }

    void pass()
    {
        // The reverb works in place, so each pass needs the input afresh or it would process its
        // own output. The true flag reuses the storage from the constructor, so no allocation is
        // timed.
        work.makeCopyOf(buffer().input, true);
        for (int offset = 0; offset < bufferSize; offset += chunk)
        {
            auto block = juce::dsp::AudioBlock<float>(work).getSubBlock(size_t(offset), size_t(chunk));
            reverb.process(juce::dsp::ProcessContextReplacing<float>(block));
        }
        benchmark::DoNotOptimize(work.getReadPointer(0));
    }

    juce::dsp::Reverb reverb;
    juce::AudioBuffer<float> work;
};

// The machine's load drifts while a benchmark runs, so the effect and the
// reference take turns in short rounds and each keeps its fastest round.
struct Costs
{
    double own, reference;
};

template <typename Pass> Costs alternate(Pass&& pass, JuceReference& reference)
{
    Costs best{1e30, 1e30};
    // Eight rounds of 0.03 s for each side take about half a second per call. The minimum is kept
    // because outside load adds time.
    for (int round = 0; round < 8; ++round)
    {
        best.own = std::min(best.own, nanosPerSample(pass, 0.03));
        best.reference = std::min(best.reference, nanosPerSample([&] { reference.pass(); }, 0.03));
    }
    return best;
}

void report(benchmark::State& state, const Costs& costs)
{
    state.counters["nsPerSample"] = costs.own;
    state.counters["juceNsPerSample"] = costs.reference;
    state.counters["vsJuceReverb"] = costs.own / costs.reference;
}

template <typename Effect>
void runEffect(benchmark::State& state, Effect& effect, const typename Effect::Params& params)
{
    const juce::ScopedNoDenormals noDenormals; // as the processor runs the engines
    NoiseBuffer& b = buffer();
    auto pass = [&]
    {
        for (int offset = 0; offset < bufferSize; offset += chunk)
            effect.process(b.input.getReadPointer(0, offset), b.input.getReadPointer(1, offset),
                           b.output.getWritePointer(0, offset), b.output.getWritePointer(1, offset), chunk,
                           params);
        // Starts the next pass from silence, so an effect that adds to its output can't pile up
        // passes. The clearing is timed along with the effect.
        b.output.clear();
    };

    // A second of warm-up lets the size glide settle, as it does in play.
    for (int i = 0; i < int(sampleRate) / bufferSize + 1; ++i)
        pass();

    JuceReference reference;
    Costs costs{};
    for (auto _ : state)
        costs = alternate(pass, reference);
    report(state, costs);
}

void juceReverb(benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    // Two separate reverbs of the same kind are measured against each other, so the ratio's
    // distance from 1 shows the measurement noise.
    JuceReference measured, reference;
    Costs costs{};
    for (auto _ : state)
        costs = alternate([&] { measured.pass(); }, reference);
    report(state, costs);
}

void space(benchmark::State& state)
{
    vorl::SpaceReverb reverb;
    reverb.prepare(sampleRate);
    vorl::SpaceReverb::Params params;
    params.size = 0.7f;
    params.decay = 3.0f;
    params.damping = 0.45f;
    params.predelay = 18.0f;
    params.level = 0.3f;
    params.type = int(state.range(0));
    runEffect(state, reverb, params);
}

void echo(benchmark::State& state)
{
    vorl::TapeEcho delay;
    delay.prepare(sampleRate);
    vorl::TapeEcho::Params params;
    // The delay time is in samples here: 0.375 s is 18000 at 48 kHz.
    params.time = 0.375 * sampleRate;
    params.feedback = 0.6f;
    params.tone = 4500.0f;
    params.wow = 0.25f;
    params.level = 0.5f;
    params.type = int(state.range(0));
    runEffect(state, delay, params);
}

// A name's position is the type number passed to the effect, and the loops in registerAll repeat
// the array lengths, so names, order and bounds must change together.
const char* spaceNames[] = {"HALL", "ROOM", "PLATE", "SPRING", "SHIMMER", "CLOUD"};
const char* echoNames[] = {"TAPE", "DIGITAL", "BUCKET", "REVERSE"};

int registerAll()
{
    // One iteration is enough because alternate does its own timing. The library's own time covers
    // all the rounds; the counters hold the cost per sample.
    benchmark::RegisterBenchmark("JuceDspReverb", juceReverb)->Iterations(1)->Unit(benchmark::kMillisecond);
    for (int type = 0; type < 6; ++type)
        benchmark::RegisterBenchmark((std::string("Space/") + spaceNames[type]).c_str(), space)
            ->Arg(type)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    for (int type = 0; type < 4; ++type)
        benchmark::RegisterBenchmark((std::string("Echo/") + echoNames[type]).c_str(), echo)
            ->Arg(type)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    return 0;
}

// Exists for its initialiser, which registers the cases before main runs.
const int registered = registerAll();

} // namespace
