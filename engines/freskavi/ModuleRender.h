#pragma once

// Internal to the wind engine's renderer: what one module step sees while a
// voice renders one sample. renderVoice (ModuleRender.cpp) walks the compiled
// modules in order and calls each type's step through a plain switch; the
// steps live as inline functions in headers grouped by kind, so the switch
// inlines them:
//
//   ModuleSources.h     NOISE, SINE, KEYBOARD, CONTROLS, CONSTANT
//   ModuleModulators.h  ENV, AD, LFO, RANDOM, S&H, SLEW, CLOCK, STEPS
//   ModuleOsc.h         OSC
//   ModuleProcessors.h  FILTER, COMB, VOWEL, VCA, MIX, XFADE, RING, FOLD,
//                       DRIVE, BITS, SCALE, MATH, QUANTIZE, COMPARE, LOGIC,
//                       DIVIDE, FOLLOW, DELAY, OUT
//
// Every step has the form `void stepX(const ModuleContext& c, int u)`: u is
// the module's compiled position; its state is c.voice.mods[u], its knob
// values c.voice.knobs[u], its compiled record c.layer.modules[u]. A step
// writes its outputs into mods[u].out; the frame cleans them afterwards
// (non-finite to 0, clamped to -64..64). Steps run on the audio thread:
// no allocation, no locks, no exponentials beyond what their Part allows.

#include "engines/freskavi/Engine.h"

namespace vorl::freskavi
{

struct ModuleContext
{
    Engine& engine;
    Engine::Voice& voice;
    const CompiledLayer& layer;
    const Engine::LayerState& wind; // the voice's wind (frontScale, level, ramps)
    int sample = 0;                 // m, the sample's index within the sub-block
    double beat = 0.0;              // song position in beats at this sample
    double time = 0.0;              // running time in seconds at this sample
    float kbOct = 0.0f;             // keyboard pitch in octaves from note 60
    float kbSemis = 0.0f;           // the same in semitones

    // The summed value of input pin `pin` of compiled module u: every
    // compiled input in stored order, scaled by its front owner's scale
    // (inputs whose scale is exactly 0 are skipped), 0 without inputs.
    float input(int u, int pin) const noexcept
    {
        const auto& module = layer.modules[static_cast<size_t>(u)];
        const int start = module.inStart[static_cast<size_t>(pin)];
        const int count = module.inCount[static_cast<size_t>(pin)];
        float sum = 0.0f;
        for (int i = start; i < start + count; ++i)
        {
            const auto& in = layer.inputs[static_cast<size_t>(i)];
            const float scale = in.front < 0 ? 1.0f : (in.front < 6 ? wind.frontScale[in.front] : 0.0f);
            if (scale == 0.0f)
                continue;
            sum += voice.mods[in.source].out[in.output] * in.amount * scale;
        }
        return sum;
    }

    // Fed by at least one ordinary cable (cables owned by LFO DEST do not count).
    bool patched(int u, int pin) const noexcept
    {
        return layer.modules[static_cast<size_t>(u)].patched[static_cast<size_t>(pin)];
    }

    ModState& state(int u) const noexcept { return voice.mods[u]; }
    const float* knobs(int u) const noexcept { return voice.knobs[u]; }
};

// How many out[] values of each type the frame cleans after the step: the
// type's output count, and 3 for OUT, which leaves left, right and pan.
// A constant table, so no voice ever has to build it.
inline constexpr int kOutsOf[kNumModuleTypes] = {
    1, 1, 1, 4, 4, 1,          // OSC NOISE SINE KEYBOARD CONTROLS CONSTANT
    1, 2, 2, 1, 1, 1, 1, 2,    // ENV AD LFO RANDOM S&H SLEW CLOCK STEPS
    1, 1, 1, 1, 1, 1, 1, 1, 1, // FILTER COMB VOWEL VCA MIX XFADE RING FOLD DRIVE
    1, 1, 1, 1, 2, 1, 1, 1, 1, // BITS SCALE MATH QUANTIZE COMPARE LOGIC DIVIDE FOLLOW DELAY
    3                          // OUT
};

// A choice or integer knob read by truncation toward zero. Knob values are
// finite and in range in practice; one that is not a number reads as the
// lower bound and a huge one as +-2^24, so the conversion itself is defined.
inline int knobIndex(float value) noexcept
{
    constexpr float limit = 16777216.0f;
    return static_cast<int>(value >= -limit ? (value <= limit ? value : limit) : -limit);
}

} // namespace vorl::freskavi
