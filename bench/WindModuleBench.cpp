// Cost of THE WINDS' module rendering: 64 voices of one wind rendered for one
// 16-sample sub-block per iteration (knobs copied, coefficients computed,
// renderVoice), the work the block processing does per sub-block.
//
// module_steps is module steps per CPU second; rtf is audio seconds per CPU
// second for those 64 voices at 48 kHz. The full load the engine must carry
// is 64 voices of 32 modules: 64 x 32 x 48000 = 98.3 million module steps per
// second of audio, so a 32-module rack needs rtf above 1.
//
// Racks:
//   modulators  32 modules of the sources, modulators and clocks wired into
//               each other (envelopes gated by clocks, LFOs into S&H and SLEW)
//   default     the default patch (9 modules, the front panel's chain)
//   mixed       32 modules: the default chain plus modulators and processors
//
// windModuleType/<type> renders a chain of 32 modules of one type, each fed by
// the one before it: a serial worst case that shows which steps carry the cost.

#include "engines/freskavi/Engine.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <memory>

namespace
{

namespace fk = vorl::freskavi;

constexpr double kRate = 48000.0;
constexpr int kBlock = fk::Engine::kSubBlock;
constexpr int kVoices = fk::Engine::kNumVoices;

enum RackKind : int
{
    modulators = 0,
    defaultRack = 1,
    mixed = 2
};

const char* const kRackNames[] = {"modulators", "default", "mixed"};

int add(fk::Patch& patch, fk::ModuleType type, std::initializer_list<std::pair<int, float>> knobs = {})
{
    auto module = fk::makeModule(patch, type, 0.0f, 0.0f, fk::kRoleNone);
    for (const auto& [k, value] : knobs)
        module.p[static_cast<size_t>(k)] = value;
    patch.modules.push_back(module);
    return module.id;
}

void wire(fk::Patch& patch, int a, int ap, int b, int bp, float amount = 1.0f)
{
    patch.cables.push_back({a, ap, b, bp, amount, false, -1});
}

// Four groups of eight: a clock-driven envelope, an LFO through S&H and SLEW,
// drifting randomness and a sine, ending in a mix of constants.
void addModulatorGroup(fk::Patch& patch, int group)
{
    const int keys = add(patch, fk::kKeyboard);
    const int clock = add(patch, fk::kClock, {{0, 3.0f + group}});
    const int env = add(patch, fk::kEnv);
    const int lfo = add(patch, fk::kLfo, {{0, static_cast<float>(group + 2)}, {3, 0.7f}, {4, 1.0f}});
    const int hold = add(patch, fk::kSampleHold);
    const int slew = add(patch, fk::kSlew);
    const int random = add(patch, fk::kRandom, {{0, 1.0f}});
    const int sine = add(patch, fk::kSine, {{3, 0.2f}});
    wire(patch, clock, 0, env, 0);
    wire(patch, lfo, 0, hold, 0);
    wire(patch, clock, 0, hold, 1);
    wire(patch, hold, 0, slew, 0);
    wire(patch, keys, 0, sine, 0);
    wire(patch, random, 0, sine, 1);
    wire(patch, slew, 0, lfo, 0, 0.5f);
}

// 32 modules of one type, each fed on every input pin by the one before it.
fk::Patch makeChain(fk::ModuleType type)
{
    fk::Patch patch;
    const int inputs = fk::getModuleSpec(type).numInputs;
    int previous = -1;
    for (int i = 0; i < fk::kMaxModules; ++i)
    {
        const int id = add(patch, type);
        if (previous > 0 && fk::getModuleSpec(type).numOutputs > 0)
            for (int pin = 0; pin < inputs; ++pin)
                wire(patch, previous, 0, id, pin, 0.5f);
        previous = id;
    }
    return patch;
}

fk::Patch makePatch(int kind)
{
    if (kind >= 100)
        return makeChain(static_cast<fk::ModuleType>(kind - 100));

    if (kind == defaultRack)
        return fk::makeDefaultPatch();

    fk::Patch patch;
    if (kind == modulators)
    {
        for (int g = 0; g < 4; ++g)
            addModulatorGroup(patch, g);
        return patch;
    }

    patch = fk::makeDefaultPatch();
    addModulatorGroup(patch, 0);
    addModulatorGroup(patch, 1);
    const int ad = add(patch, fk::kAd, {{2, 1.0f}});
    const int steps = add(patch, fk::kSteps);
    const int noise = add(patch, fk::kNoise, {{1, 0.3f}});
    const int fold = add(patch, fk::kFold);
    const int drive = add(patch, fk::kDrive);
    const int delay = add(patch, fk::kDelay);
    const int mix = add(patch, fk::kMix);
    wire(patch, noise, 0, fold, 0);
    wire(patch, fold, 0, drive, 0);
    wire(patch, drive, 0, delay, 0);
    wire(patch, delay, 0, mix, 0);
    wire(patch, ad, 0, mix, 1);
    wire(patch, steps, 0, mix, 2);
    return patch;
}

struct Rig
{
    explicit Rig(int kind) : engine(std::make_unique<fk::Engine>())
    {
        fk::Rack rack;
        rack.patches[0] = makePatch(kind);
        compiled = fk::compileRack(rack, {});

        engine->prepare(kRate);
        engine->params = values.data();
        engine->beatsPerSample = 2.0 / kRate;
        engine->layers[0].level = 1.0f;

        for (int i = 0; i < kVoices; ++i)
        {
            auto& v = engine->voices[i];
            v.active = true;
            v.gate = true;
            v.fresh = true;
            v.layer = 0;
            v.note = 36 + (i * 7) % 48;
            v.glidePitch = static_cast<float>(v.note);
            v.age = ++engine->ageCounter;
        }
        // Past the attacks, so the measured blocks are the sustained sound.
        for (int k = 0; k < 200; ++k)
            renderBlock();
    }

    const fk::CompiledLayer& layer() const { return compiled->layers[0]; }

    void renderBlock() noexcept
    {
        std::fill(std::begin(left), std::end(left), 0.0f);
        std::fill(std::begin(right), std::end(right), 0.0f);
        for (auto& v : engine->voices)
        {
            for (int u = 0; u < layer().count; ++u)
                std::copy_n(layer().modules[static_cast<size_t>(u)].knobs.begin(), fk::kMaxKnobs, v.knobs[u]);
            engine->computeModuleCoefficients(v, layer());
            engine->renderVoice(v, layer(), left, right, kBlock, engine->beat);
        }
        engine->beat += engine->beatsPerSample * kBlock;
        engine->seconds += kBlock / kRate;
    }

    std::unique_ptr<fk::Engine> engine;
    fk::Engine::WindValues values{};
    std::unique_ptr<fk::CompiledRack> compiled;
    float left[kBlock]{};
    float right[kBlock]{};
};

void windModules64Voices(benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto kind = static_cast<int>(state.range(0));
    Rig rig(kind);
    for (auto _ : state)
    {
        rig.renderBlock();
        benchmark::DoNotOptimize(rig.left);
    }
    const double steps = static_cast<double>(rig.layer().count) * kVoices * kBlock;
    state.counters["modules"] = rig.layer().count;
    state.counters["module_steps"] = benchmark::Counter(steps, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["rtf"] = benchmark::Counter(kBlock / kRate, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(kRackNames[kind]);
}
BENCHMARK(windModules64Voices)->Arg(modulators)->Arg(defaultRack)->Arg(mixed);

// The same for a chain of 32 modules of one type (argument: the type), to
// show which steps carry the cost.
void windModuleType(benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto type = static_cast<int>(state.range(0));
    Rig rig(100 + type);
    for (auto _ : state)
    {
        rig.renderBlock();
        benchmark::DoNotOptimize(rig.left);
    }
    const double steps = static_cast<double>(rig.layer().count) * kVoices * kBlock;
    state.counters["module_steps"] = benchmark::Counter(steps, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(fk::getModuleSpec(type).name);
}
BENCHMARK(windModuleType)->DenseRange(0, fk::kNumModuleTypes - 1);

} // namespace
