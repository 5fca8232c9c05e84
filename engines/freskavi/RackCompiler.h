#pragma once

// The compiled form of a Rack, the only form the wind engine plays. Per wind:
// the modules in the order a voice computes them, each input pin's signals as
// one contiguous slice of a flat list, the morph reaches and front-panel roles
// as compiled positions, and the wind's sample resolved.
//
// compileRack runs on the message thread whenever the rack or a sample
// changes; the processor hands the result to the engine under its spin lock
// and keeps it alive while the engine may read it. A compiled rack is never
// changed after it is made, so the audio thread reads it without locks.

#include "engines/freskavi/Rack.h"
#include "engines/freskavi/Sample.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vorl::freskavi
{

struct CompiledInput
{
    std::int32_t source = 0; // compiled position of the source module
    std::int32_t output = 0; // output pin of the source
    float amount = 1.0f;
    std::int32_t front = -1; // the cable's front owner, -1 for an ordinary cable
};

struct CompiledMorph
{
    std::int32_t module = 0; // compiled position of the target
    std::int32_t param = 0;  // knob index, below the type's knob count
    std::int32_t group = 0;  // MORPH group 0..7
    float range = 0.0f;      // -1..1
};

struct CompiledModule
{
    std::int32_t type = 0;
    std::int32_t role = kRoleNone;
    std::int32_t id = 0;
    std::array<float, kMaxKnobs> knobs{};
    std::array<std::int32_t, kMaxInputs> inStart{}; // first entry of each pin in the layer's inputs
    std::array<std::int32_t, kMaxInputs> inCount{};
    std::array<bool, kMaxInputs> patched{}; // fed by at least one ordinary cable
    std::int32_t delaySlot = -1;            // COMB and DELAY: the voice's delay line 0 or 1, else -1
};

struct CompiledLayer
{
    std::int32_t count = 0;
    std::array<CompiledModule, kMaxModules> modules{}; // compiled order; from `count` on empty
    std::vector<CompiledInput> inputs;                 // by destination (compiled order), then pin
    std::vector<CompiledMorph> morphs;
    std::array<std::int32_t, kNumRoles> roleIndex{}; // compiled position of each role's module, or -1
    bool hasEnvelope = false;                        // an ENV or AD is present
    std::int32_t outIndex = -1;                      // the first OUT in compiled order, or -1
    // The module types in compiled order as the renderer reads them (-1 for
    // a type outside the table), and the stretches the modules run in: for
    // the first module of each stretch, its last. A stretch of one module
    // runs alone over a sub-block; a longer one, sample by sample, spans
    // every cycle through its modules (an input from the module itself or a
    // later one) and every module between, and joins two or more NOISE
    // modules, which draw from the voice's one generator in order.
    std::array<std::int8_t, kMaxModules> types{};
    std::array<std::int8_t, kMaxModules> stretchEnd{};
    SamplePtr sample; // never null once compiled
};

struct CompiledRack
{
    std::array<CompiledLayer, kNumWinds> layers;
};

// Compiles the rack with each wind's resolved sample (null: the built-in snow).
std::unique_ptr<CompiledRack> compileRack(const Rack& rack, const std::array<SamplePtr, kNumWinds>& samples);

} // namespace vorl::freskavi
