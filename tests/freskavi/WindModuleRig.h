#pragma once

// A test rig for single wind module steps: a one-wind rack holding the module
// under test and one CONSTANT per fed input pin (cabled into that pin, so the
// pin counts as patched), compiled, with a prepared engine on the heap and
// voice 0 set up from the compiled knobs. A test writes the feeding values
// with in(), the knobs with knob(), and calls the step once per sample
// through run(); the frame's output cleaning is left to the caller, so a
// test sees exactly what the step wrote.

#include "engines/freskavi/Engine.h"
#include "engines/freskavi/ModuleOsc.h"
#include "engines/freskavi/ModuleProcessors.h"
#include "engines/freskavi/RackCompiler.h"

#include <array>
#include <initializer_list>
#include <memory>

namespace vorl::freskavi::test
{

using StepFn = void (*)(const ModuleContext&, int) noexcept;

inline StepFn stepFor(ModuleType type)
{
    switch (type)
    {
    case kOsc:
        return stepOsc;
    case kFilter:
        return stepFilter;
    case kComb:
        return stepComb;
    case kVowel:
        return stepVowel;
    case kVca:
        return stepVca;
    case kMix:
        return stepMix;
    case kXfade:
        return stepXfade;
    case kRing:
        return stepRing;
    case kFold:
        return stepFold;
    case kDrive:
        return stepDrive;
    case kBits:
        return stepBits;
    case kScale:
        return stepScale;
    case kMath:
        return stepMath;
    case kQuantize:
        return stepQuantize;
    case kCompare:
        return stepCompare;
    case kLogic:
        return stepLogic;
    case kDivide:
        return stepDivide;
    case kFollow:
        return stepFollow;
    case kDelay:
        return stepDelay;
    case kOut:
        return stepOut;
    default:
        return nullptr;
    }
}

struct ModuleRig
{
    ModuleRig(ModuleType moduleType, std::initializer_list<int> fedPins, double rate = 48000.0,
              SamplePtr sample = nullptr, int leadingDelays = 0)
        : type(moduleType), step(stepFor(moduleType))
    {
        Patch patch;
        // Modules that take the delay slots before the one under test.
        for (int i = 0; i < leadingDelays; ++i)
            patch.modules.push_back(makeModule(patch, kDelay, 0.0f, 0.0f, kRoleNone));
        const Module tested = makeModule(patch, type, 0.0f, 0.0f, kRoleNone);
        patch.modules.push_back(tested);
        std::array<int, kMaxInputs> feedIds{};
        for (const int pin : fedPins)
        {
            const Module feed = makeModule(patch, kConstant, 0.0f, 0.0f, kRoleNone);
            patch.modules.push_back(feed);
            patch.cables.push_back({feed.id, 0, tested.id, pin, 1.0f, false, -1});
            feedIds[static_cast<size_t>(pin)] = feed.id;
        }

        Rack rack;
        rack.patches[0] = patch;
        std::array<SamplePtr, kNumWinds> samples{};
        samples[0] = std::move(sample);
        compiled = compileRack(rack, samples);

        engine = std::make_unique<Engine>();
        engine->prepare(rate);

        const CompiledLayer& layer = compiled->layers[0];
        for (int u = 0; u < layer.count; ++u)
        {
            const auto& m = layer.modules[static_cast<size_t>(u)];
            std::copy(m.knobs.begin(), m.knobs.end(), voice().knobs[u]);
            if (m.id == tested.id)
                target = u;
            for (int pin = 0; pin < kMaxInputs; ++pin)
                if (feedIds[static_cast<size_t>(pin)] == m.id)
                    feeds[static_cast<size_t>(pin)] = u;
        }
        voice().active = true;
        voice().gate = true;
    }

    Engine::Voice& voice() { return engine->voices[0]; }
    ModState& state() { return voice().mods[target]; }
    const CompiledLayer& layer() const { return compiled->layers[0]; }

    void knob(int k, float value) { voice().knobs[target][k] = value; }
    void in(int pin, float value) { voice().mods[feeds[static_cast<size_t>(pin)]].out[0] = value; }

    // One sample; returns out[0].
    float run()
    {
        SoloModuleContext solo{*engine, voice(), layer(), engine->layers[0]};
        ModuleContext& c = solo.context;
        c.kbOct = kbOct;
        c.kbSemis = kbOct * 12.0f;
        step(c, target);
        return state().out[0];
    }

    ModuleType type;
    StepFn step;
    std::unique_ptr<CompiledRack> compiled;
    std::unique_ptr<Engine> engine;
    int target = -1;
    std::array<int, kMaxInputs> feeds{-1, -1, -1, -1};
    float kbOct = 0.0f;
};

} // namespace vorl::freskavi::test
