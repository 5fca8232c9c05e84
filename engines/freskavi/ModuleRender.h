#pragma once

// Internal to the wind engine's renderer: what one module step sees while
// up to eight voices of one wind render a sub-block side by side in lanes.
// renderLanes (ModuleRender.cpp) walks the compiled modules in order and
// calls each type's step through a plain switch; the steps live as inline
// functions in headers grouped by kind, marked always_inline so the switch
// inlines every one of them (left to itself the compiler keeps the larger
// steps as calls, whose entry and exit cost as much as a small step):
//
//   ModuleSources.h     NOISE, SINE, KEYBOARD, CONTROLS, CONSTANT
//   ModuleModulators.h  ENV, AD, LFO, RANDOM, S&H, SLEW, CLOCK, STEPS
//   ModuleOsc.h         OSC
//   ModuleProcessors.h  FILTER, COMB, VOWEL, VCA, MIX, XFADE, RING, FOLD,
//                       DRIVE, BITS, SCALE, MATH, QUANTIZE, COMPARE, LOGIC,
//                       DIVIDE, FOLLOW, DELAY, OUT
//   ModuleLaneSteps.h   the same steps for all eight lanes at once in vector
//                       registers, for the types (and knob settings) they
//                       cover; the scalar steps are the reference
//
// Every scalar step has the form `void stepX(const ModuleContext& c, int u)`:
// u is the module's compiled position; its state is c.voice.mods[u], its knob
// values c.voice.knobs[u], its compiled record c.layer.modules[u]. A step
// writes its outputs into mods[u].out; the frame cleans them afterwards
// (non-finite to 0, clamped to -64..64). Steps run on the audio thread:
// no allocation, no locks, no exponentials beyond what their type needs.
//
// The shared part of a renderer call (ModuleLanes, one wind, one sub-block)
// resolves every input pin once: where the source's values lie in the
// history, the amount and the front scale, inputs of scale 0 left out. The
// per-sample sums are the same multiplications and additions in the same
// order as summing the compiled inputs, so they give the same bits.
//
// The history keeps every module's out values after each sample of the
// sub-block (row 1 + m), with row 0 what they were before it, the eight
// lanes of a row side by side. An input from a module earlier in compiled
// order reads the source's value at this sample, one from itself or a later
// module (a cycle) the value of the sample before, as when the modules run
// sample by sample. So a module that no cycle passes through can run all
// its samples before the next module starts: the renderer runs a stretch of
// modules sample by sample only where a cycle joins them (the compiler finds
// the stretches), and each other module alone over the whole sub-block.

#include "engines/freskavi/Engine.h"
#include "engines/freskavi/LaneVector.h"

#include <cstddef>
#include <cstdint>

namespace vorl::freskavi
{
inline namespace KARVELIN_LANE_ISA
{

// What the voices of one renderer call share: up to eight voices of one wind
// over one sub-block, side by side in lanes. Every input pin is resolved once
// for all of them (the same layer, the same front scales). The history holds
// the lanes' values of one row next to each other (structure of arrays): a
// feed points at lane 0's value, a lane reads it at its own offset
// (ModuleContext::at = m x 8 + lane), and a step that runs all lanes at once
// reads the eight values of a row as one vector.
struct ModuleLanes
{
    static constexpr int kLanes = Engine::kLanes;
    static constexpr int kMaxFeeds = ResolvedInputs::kMaxFeeds;
    static constexpr int kRows = Engine::kSubBlock + 1;
    static_assert(kLanes == ResolvedInputs::kLanes && kRows == ResolvedInputs::kRows);

    // With the wind's inputs as `resolved` holds them (resolved with the
    // wind's front scales of this chunk).
    ModuleLanes(const CompiledLayer& l, const Engine::LayerState& w, const ResolvedInputs& resolved) noexcept
        : layer(l), wind(w), pins(resolved.pins), feeds(resolved.feeds)
    {
    }

    const CompiledLayer& layer;
    const Engine::LayerState& wind; // the voices' wind (frontScale, level, ramps)
    const PinFeeds (&pins)[kMaxModules][kMaxInputs];
    const PinFeed (&feeds)[kMaxFeeds];

    alignas(32) float history[kMaxModules][4][kRows][kLanes]; // by module, output pin, row, then lane

    // The song position and running time of each sample of the sub-block,
    // the same for every lane, and each lane's keyboard pitch, worked out
    // before any module runs; ModuleContext::moveTo(m) makes sample m's
    // values the current ones.
    double beats[Engine::kSubBlock]{};
    double times[Engine::kSubBlock]{};
    alignas(32) float kbOcts[Engine::kSubBlock][kLanes]{};

    // The history as the feeds' offsets count.
    const float* values() const noexcept { return &history[0][0][0][0]; }

    int moduleCount() const noexcept
    {
        return layer.count > 0 ? (layer.count < kMaxModules ? layer.count : kMaxModules) : 0;
    }

    // Rows 0 and 1 of a lane's history: every module's outputs as the
    // sub-block starts, so that a step run on its own (one sample, m = 0)
    // reads them as it would read the modules themselves.
    void startHistory(int lane, const Engine::Voice& voice) noexcept
    {
        const int count = moduleCount();
        for (int u = 0; u < count; ++u)
            for (int k = 0; k < 4; ++k)
            {
                history[u][k][0][lane] = voice.mods[u].out[k];
                history[u][k][1][lane] = voice.mods[u].out[k];
            }
    }

    // Where module u finds output pin `output` of `source` for sample 0 in
    // lane 0: row 1 for an earlier module, row 0 (the sample before) for
    // itself or a later one.
    const float* rowOf(int source, int output, int u) const noexcept
    {
        return &history[source][output][source < u ? 1 : 0][0];
    }

    float frontScaleOf(int front) const noexcept
    {
        return ResolvedInputs::frontScaleOf(wind.frontScale, front);
    }
};

// One lane as its module steps see it: the voice, the per-sample values the
// steps read, and where the lane's history lies.
struct ModuleContext
{
    static constexpr int kMaxFeeds = ModuleLanes::kMaxFeeds;
    static constexpr int kRows = ModuleLanes::kRows;

    ModuleContext(Engine& e, Engine::Voice& v, ModuleLanes& shared, int laneIndex) noexcept
        : engine(e), voice(v), layer(shared.layer), wind(shared.wind), lanes(shared), lane(laneIndex),
          at(laneIndex)
    {
    }

    Engine& engine;
    Engine::Voice& voice;
    const CompiledLayer& layer;
    const Engine::LayerState& wind; // the voice's wind (frontScale, level, ramps)
    ModuleLanes& lanes;
    int lane;
    std::ptrdiff_t at;    // m x 8 + lane: the sample within the sub-block the feeds read
    double beat = 0.0;    // song position in beats at this sample
    double time = 0.0;    // running time in seconds at this sample
    float kbOct = 0.0f;   // keyboard pitch in octaves from note 60
    float kbSemis = 0.0f; // the same in semitones

    [[gnu::always_inline]] void moveTo(int m) noexcept
    {
        at = m * ModuleLanes::kLanes + lane;
        beat = lanes.beats[m];
        time = lanes.times[m];
        kbOct = lanes.kbOcts[m][lane];
        kbSemis = lanes.kbOcts[m][lane] * 12.0f;
    }

    // Makes sample m's values the current ones; moveFor, for a module of
    // type `type` alone, only the values it reads.
    template <int Type> [[gnu::always_inline]] void moveFor(int m) noexcept;

    // Module u's first `outs` outputs after sample m, as its step and the
    // clean-up left them (the others no cable reads). One float at a time:
    // the step has just stored them one at a time.
    template <int Outs> [[gnu::always_inline]] void keep(int u, int m) noexcept
    {
        for (int k = 0; k < Outs; ++k)
            lanes.history[u][k][m + 1][lane] = voice.mods[u].out[k];
    }

    // The summed value of input pin `pin` of compiled module u: every
    // compiled input in stored order, scaled by its front owner's scale
    // (inputs whose scale is exactly 0 are skipped), 0 without inputs.
    [[gnu::always_inline]] float input(int u, int pin) const noexcept
    {
        const PinFeeds& p = lanes.pins[u][pin];
        if (p.count == 1)
            return 0.0f + lanes.values()[p.first.offset + at] * p.first.amount * p.first.scale;
        if (p.count == 0)
            return 0.0f;
        if (p.count < 0)
            return inputFromLayer(u, pin);

        const float* values = lanes.values() + at;
        float sum = 0.0f + values[p.first.offset] * p.first.amount * p.first.scale;
        for (int i = p.start + 1; i < p.start + p.count; ++i)
            sum += values[lanes.feeds[i].offset] * lanes.feeds[i].amount * lanes.feeds[i].scale;
        return sum;
    }

    // The same sum read straight from the compiled inputs.
    float inputFromLayer(int u, int pin) const noexcept
    {
        const auto& module = layer.modules[static_cast<size_t>(u)];
        const int start = module.inStart[static_cast<size_t>(pin)];
        const int count = module.inCount[static_cast<size_t>(pin)];
        float sum = 0.0f;
        for (int i = start; i < start + count; ++i)
        {
            const auto& in = layer.inputs[static_cast<size_t>(i)];
            const float scale = lanes.frontScaleOf(in.front);
            if (scale == 0.0f)
                continue;
            sum += lanes.rowOf(in.source, in.output, u)[at] * in.amount * scale;
        }
        return sum;
    }

    // Fed by at least one ordinary cable (cables owned by LFO DEST do not count).
    bool patched(int u, int pin) const noexcept { return lanes.pins[u][pin].patched; }

    ModState& state(int u) const noexcept { return voice.mods[u]; }
    const float* knobs(int u) const noexcept { return voice.knobs[u]; }
};

// One voice on its own, for callers that run single steps (tests, tools):
// the shared part and the voice's lane 0 together.
struct SoloModuleContext
{
    SoloModuleContext(Engine& e, Engine::Voice& v, const CompiledLayer& l,
                      const Engine::LayerState& w) noexcept
        : lanes(l, w, resolvedInputs(l, w)), context(e, v, lanes, 0)
    {
        lanes.startHistory(0, v);
    }

    const ResolvedInputs& resolvedInputs(const CompiledLayer& l, const Engine::LayerState& w) noexcept
    {
        resolved.resolve(l, w.frontScale);
        return resolved;
    }

    ResolvedInputs resolved;
    ModuleLanes lanes;
    ModuleContext context;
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

// What a module's step reads of the per-sample values besides its inputs:
// the keyboard pitch (SINE, KEYBOARD, FILTER, COMB) or the song position
// and running time (LFO, RANDOM, CLOCK, STEPS). A module run alone over the
// sub-block moves only those along; a step that starts reading one must be
// listed here.
template <int Type> [[gnu::always_inline]] inline void ModuleContext::moveFor(int m) noexcept
{
    at = m * ModuleLanes::kLanes + lane;
    if constexpr (Type == kSine || Type == kKeyboard || Type == kFilter || Type == kComb)
    {
        kbOct = lanes.kbOcts[m][lane];
        kbSemis = lanes.kbOcts[m][lane] * 12.0f;
    }
    if constexpr (Type == kLfo || Type == kRandom || Type == kClock || Type == kSteps)
    {
        beat = lanes.beats[m];
        time = lanes.times[m];
    }
}

// std::fmin(std::fmax(v, lo), hi) for bounds that are numbers, written as
// selects so it compiles inline instead of two library calls; NaN gives lo,
// and -0 against a bound of 0 stays -0 as the library functions leave it.
inline float heldWithin(float v, float lo, float hi) noexcept
{
    const float low = v >= lo ? v : lo;
    return low <= hi ? low : hi;
}

// A choice or integer knob read by truncation toward zero. Knob values are
// finite and in range in practice; one that is not a number reads as the
// lower bound and a huge one as +-2^24, so the conversion itself is defined.
inline int knobIndex(float value) noexcept
{
    constexpr float limit = 16777216.0f;
    return static_cast<int>(value >= -limit ? (value <= limit ? value : limit) : -limit);
}

} // namespace KARVELIN_LANE_ISA
} // namespace vorl::freskavi
