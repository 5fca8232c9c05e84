#pragma once

// The winds' modular sound as plain values: a Rack holds four Patches (NORTE,
// SUR, ORIENTE, PONIENTE) of Modules joined by Cables, plus the MORPH groups'
// reach onto module knobs. Racks are built, edited, compared and copied whole
// on the message thread (undo steps, variations, presets, the processor's
// current sound); the audio thread only ever plays the compiled form.
//
// Keeping a patch valid (at most 32 modules, unique ids and roles, values in
// range) is the duty of whoever edits it; the tree reader checks what it reads.

#include "engines/freskavi/ModuleSpec.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace vorl::freskavi
{

constexpr int kNumWinds = 4;
constexpr int kMaxModules = 32;
constexpr int kMaxMorphGroups = 8;
// Cables a patch may hold, ordinary and front together. Real patches use a few
// dozen; the bound keeps a damaged or hostile file from making one input sum
// thousands of cables per sample on the audio thread.
constexpr int kMaxCables = 2048;

struct Module
{
    int id = 0; // > 0, unique in its patch; cables and morphs refer to it
    ModuleType type = kOsc;
    float x = 0.0f;                   // grid column, 0..40
    float y = 0.0f;                   // grid row, 0..40
    std::array<float, kMaxKnobs> p{}; // knob values in the knobs' own units
    Role role = kRoleNone;

    bool operator==(const Module&) const = default;
};

struct Cable
{
    int a = 0;           // source module id
    int ap = 0;          // source output pin
    int b = 0;           // destination module id
    int bp = 0;          // destination input pin
    float amount = 1.0f; // -4..4
    bool muted = false;
    // -1 for an ordinary cable; 1..5 for a route of the wind's own LFO, owned
    // by the LFO DEST choice of that number (PITCH, CUTOFF, SHAPE, AMP, PAN).
    int front = -1;

    bool operator==(const Cable&) const = default;
};

struct MorphTarget
{
    int layer = 0;      // wind 0..3
    int module = 0;     // module id in that wind's patch
    int param = 0;      // knob 0..11
    int group = 0;      // MORPH group 0..7
    float range = 1.0f; // -1..1, never 0

    bool operator==(const MorphTarget&) const = default;
};

struct Patch
{
    std::vector<Module> modules; // insertion order, at most 32
    std::vector<Cable> cables;   // insertion order
    juce::String sample;         // sample file path; empty = the built-in snow
    int next = 1;                // id of the next new module

    // `next` is bookkeeping, not sound: two patches that differ only there are equal.
    bool operator==(const Patch& other) const;
};

struct Rack
{
    std::array<Patch, kNumWinds> patches;
    std::vector<MorphTarget> morphs; // all four winds, insertion order

    bool operator==(const Rack&) const = default;
};

// A new module with the patch's next id (which then goes up by one) and the
// type's default knob values. It is not inserted; the caller appends it.
Module makeModule(Patch& patch, ModuleType type, float x, float y, Role role);

// KEYBOARD, LFO, OSC, NOISE, FILTER ENV, FILTER, AMP ENV, VCA, OUT (ids 1..9),
// the classic chain between them and the LFO's five front cables.
Patch makeDefaultPatch();

// Four default patches and no morph targets.
Rack makeDefaultRack();

// May a new ordinary cable go from output ap of module a to input bp of
// module b? Loops, self-patching and several cables into one input are allowed.
bool canConnect(const Patch& patch, int a, int ap, int b, int bp);

} // namespace vorl::freskavi
