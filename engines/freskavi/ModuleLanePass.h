#pragma once

// Internal to the wind engine's renderer: one lane set (up to eight voices of
// one wind) over one sub-block. The glide of every lane, row 0 of the
// history, every compiled module in compiled order (a vector step for all
// lanes where one applies, else the scalar step lane by lane through one
// plain switch) with the clean-up of what each module produced, and each
// lane's outputs for the mix.
//
// This header is compiled twice: by ModuleRender.cpp for SSE2 and by
// ModuleRenderAvx2.cpp with AVX2 (see LaneVector.h); each build lives in its
// own inline namespace, so neither build's code can stand in for the other.
// Engine::renderLanes chooses between them. Audio thread only; nothing here
// allocates or locks.

#include "engines/freskavi/Engine.h"
#include "engines/freskavi/LaneVector.h"
#include "engines/freskavi/ModuleLaneSteps.h"
#include "engines/freskavi/ModuleModulators.h"
#include "engines/freskavi/ModuleOsc.h"
#include "engines/freskavi/ModuleProcessors.h"
#include "engines/freskavi/ModuleRender.h"
#include "engines/freskavi/ModuleSources.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

namespace vorl::freskavi
{
inline namespace KARVELIN_LANE_ISA
{

constexpr float kLaneFadeSeconds = 0.02f; // the fade of a voice without an envelope

// Wind values before the processor has handed any over.
constexpr float kNoValues[kNumWindParams]{};

// A module result as the frame leaves it: not finite becomes 0, anything
// else is held within -64..64 (-0 stays -0, as a clamp leaves it). One
// comparison passes the usual in-range value.
inline float cleanValue(float x) noexcept
{
    const float magnitude = std::abs(x);
    if (magnitude <= 64.0f)
        return x;
    if (magnitude <= std::numeric_limits<float>::max())
        return x > 0.0f ? 64.0f : -64.0f;
    return 0.0f;
}

// One step of module u at sample m, then the clean-up of the type's outputs
// (no module result leaves a module unclean, so feedback through cables
// stays bounded) and their place in the history. An output in range, the
// usual case, is only copied.
template <void (*Step)(const ModuleContext&, int) noexcept, int Outs>
[[gnu::always_inline]] inline void runStep(ModuleContext& c, int u, int m) noexcept
{
    Step(c, u);
    float* out = c.voice.mods[u].out;
    for (int k = 0; k < Outs; ++k)
    {
        float value = out[k];
        if (!(std::abs(value) <= 64.0f))
        {
            value = cleanValue(value);
            out[k] = value;
        }
        c.lanes.history[u][k][m + 1][c.lane] = value;
    }
}

// A type outside the table runs nothing; its outputs stay as they were.
[[gnu::always_inline]] inline void runNothing(ModuleContext& c, int u, int m) noexcept
{
    c.keep<4>(u, m);
}

// Module u at sample m (the context moved there), through a plain switch.
[[gnu::always_inline]] inline void runModule(ModuleContext& c, int u, int type, int m) noexcept
{
    switch (type)
    {
    case kOsc:
        return runStep<stepOsc, kOutsOf[kOsc]>(c, u, m);
    case kNoise:
        return runStep<stepNoise, kOutsOf[kNoise]>(c, u, m);
    case kSine:
        return runStep<stepSine, kOutsOf[kSine]>(c, u, m);
    case kKeyboard:
        return runStep<stepKeyboard, kOutsOf[kKeyboard]>(c, u, m);
    case kControls:
        return runStep<stepControls, kOutsOf[kControls]>(c, u, m);
    case kConstant:
        return runStep<stepConstant, kOutsOf[kConstant]>(c, u, m);
    case kEnv:
        return runStep<stepEnv, kOutsOf[kEnv]>(c, u, m);
    case kAd:
        return runStep<stepAd, kOutsOf[kAd]>(c, u, m);
    case kLfo:
        return runStep<stepLfo, kOutsOf[kLfo]>(c, u, m);
    case kRandom:
        return runStep<stepRandom, kOutsOf[kRandom]>(c, u, m);
    case kSampleHold:
        return runStep<stepSampleHold, kOutsOf[kSampleHold]>(c, u, m);
    case kSlew:
        return runStep<stepSlew, kOutsOf[kSlew]>(c, u, m);
    case kClock:
        return runStep<stepClock, kOutsOf[kClock]>(c, u, m);
    case kSteps:
        return runStep<stepSteps, kOutsOf[kSteps]>(c, u, m);
    case kFilter:
        return runStep<stepFilter, kOutsOf[kFilter]>(c, u, m);
    case kComb:
        return runStep<stepComb, kOutsOf[kComb]>(c, u, m);
    case kVowel:
        return runStep<stepVowel, kOutsOf[kVowel]>(c, u, m);
    case kVca:
        return runStep<stepVca, kOutsOf[kVca]>(c, u, m);
    case kMix:
        return runStep<stepMix, kOutsOf[kMix]>(c, u, m);
    case kXfade:
        return runStep<stepXfade, kOutsOf[kXfade]>(c, u, m);
    case kRing:
        return runStep<stepRing, kOutsOf[kRing]>(c, u, m);
    case kFold:
        return runStep<stepFold, kOutsOf[kFold]>(c, u, m);
    case kDrive:
        return runStep<stepDrive, kOutsOf[kDrive]>(c, u, m);
    case kBits:
        return runStep<stepBits, kOutsOf[kBits]>(c, u, m);
    case kScale:
        return runStep<stepScale, kOutsOf[kScale]>(c, u, m);
    case kMath:
        return runStep<stepMath, kOutsOf[kMath]>(c, u, m);
    case kQuantize:
        return runStep<stepQuantize, kOutsOf[kQuantize]>(c, u, m);
    case kCompare:
        return runStep<stepCompare, kOutsOf[kCompare]>(c, u, m);
    case kLogic:
        return runStep<stepLogic, kOutsOf[kLogic]>(c, u, m);
    case kDivide:
        return runStep<stepDivide, kOutsOf[kDivide]>(c, u, m);
    case kFollow:
        return runStep<stepFollow, kOutsOf[kFollow]>(c, u, m);
    case kDelay:
        return runStep<stepDelay, kOutsOf[kDelay]>(c, u, m);
    case kOut:
        return runStep<stepOut, kOutsOf[kOut]>(c, u, m);
    default:
        return runNothing(c, u, m);
    }
}

// Module u alone over the sub-block in every lane, with the type's switch
// outside the loop. The lanes take turns at each sample: their steps do not
// depend on one another, so the processor works on them side by side while
// each lane's own chain of samples waits on itself.
template <int Type, void (*Step)(const ModuleContext&, int) noexcept>
[[gnu::always_inline]] inline void runSpanOf(LaneRun& r, int u) noexcept
{
    for (int m = 0; m < r.longest; ++m)
        for (int l = 0; l < r.count; ++l)
        {
            if (m >= r.running[l])
                continue;
            ModuleContext& c = *r.lanes[l];
            c.moveFor<Type>(m);
            runStep<Step, kOutsOf[Type]>(c, u, m);
        }
}

// The vector step of module u's type, where it has one and the lanes allow.
inline bool runLaneStep(LaneRun& r, int u, int type) noexcept
{
    switch (type)
    {
    case kKeyboard:
        return lanes::keyboard(r, u);
    case kOsc:
        return lanes::osc(r, u);
    case kNoise:
        return lanes::noise(r, u);
    case kLfo:
        return lanes::lfo(r, u);
    case kEnv:
        return lanes::env(r, u);
    case kFilter:
        return lanes::filter(r, u);
    case kVca:
        return lanes::vca(r, u);
    case kOut:
        return lanes::out(r, u);
    case kMix:
        return lanes::mix(r, u);
    case kXfade:
        return lanes::xfade(r, u);
    case kRing:
        return lanes::ring(r, u);
    case kScale:
        return lanes::scale(r, u);
    case kConstant:
        return lanes::constant(r, u);
    case kMath:
        return lanes::math(r, u);
    case kFold:
        return lanes::fold(r, u);
    case kSlew:
        return lanes::slew<false>(r, u);
    case kFollow:
        return lanes::slew<true>(r, u);
    case kDrive:
        return lanes::drive(r, u);
    case kCompare:
        return lanes::compare(r, u);
    case kRandom:
        return lanes::randomNote(r, u);
    case kVowel:
        return lanes::vowel(r, u);
    case kSine:
        return lanes::sine(r, u);
    case kAd:
        return lanes::ad(r, u);
    case kComb:
        return lanes::comb(r, u);
    case kDelay:
        return lanes::delay(r, u);
    case kBits:
        return lanes::bits(r, u);
    case kSampleHold:
        return lanes::sampleHold(r, u);
    case kClock:
        return lanes::clock(r, u);
    case kControls:
        return lanes::controls(r, u);
    case kQuantize:
        return lanes::quantize(r, u);
    case kLogic:
        return lanes::logic(r, u);
    default:
        return false;
    }
}

inline void runSpan(LaneRun& c, int u, int type) noexcept
{
    if (c.vector && runLaneStep(c, u, type))
        return;

    switch (type)
    {
    case kOsc:
        return runSpanOf<kOsc, stepOsc>(c, u);
    case kNoise:
        return runSpanOf<kNoise, stepNoise>(c, u);
    case kSine:
        return runSpanOf<kSine, stepSine>(c, u);
    case kKeyboard:
        return runSpanOf<kKeyboard, stepKeyboard>(c, u);
    case kControls:
        return runSpanOf<kControls, stepControls>(c, u);
    case kConstant:
        return runSpanOf<kConstant, stepConstant>(c, u);
    case kEnv:
        return runSpanOf<kEnv, stepEnv>(c, u);
    case kAd:
        return runSpanOf<kAd, stepAd>(c, u);
    case kLfo:
        return runSpanOf<kLfo, stepLfo>(c, u);
    case kRandom:
        return runSpanOf<kRandom, stepRandom>(c, u);
    case kSampleHold:
        return runSpanOf<kSampleHold, stepSampleHold>(c, u);
    case kSlew:
        return runSpanOf<kSlew, stepSlew>(c, u);
    case kClock:
        return runSpanOf<kClock, stepClock>(c, u);
    case kSteps:
        return runSpanOf<kSteps, stepSteps>(c, u);
    case kFilter:
        return runSpanOf<kFilter, stepFilter>(c, u);
    case kComb:
        return runSpanOf<kComb, stepComb>(c, u);
    case kVowel:
        return runSpanOf<kVowel, stepVowel>(c, u);
    case kVca:
        return runSpanOf<kVca, stepVca>(c, u);
    case kMix:
        return runSpanOf<kMix, stepMix>(c, u);
    case kXfade:
        return runSpanOf<kXfade, stepXfade>(c, u);
    case kRing:
        return runSpanOf<kRing, stepRing>(c, u);
    case kFold:
        return runSpanOf<kFold, stepFold>(c, u);
    case kDrive:
        return runSpanOf<kDrive, stepDrive>(c, u);
    case kBits:
        return runSpanOf<kBits, stepBits>(c, u);
    case kScale:
        return runSpanOf<kScale, stepScale>(c, u);
    case kMath:
        return runSpanOf<kMath, stepMath>(c, u);
    case kQuantize:
        return runSpanOf<kQuantize, stepQuantize>(c, u);
    case kCompare:
        return runSpanOf<kCompare, stepCompare>(c, u);
    case kLogic:
        return runSpanOf<kLogic, stepLogic>(c, u);
    case kDivide:
        return runSpanOf<kDivide, stepDivide>(c, u);
    case kFollow:
        return runSpanOf<kFollow, stepFollow>(c, u);
    case kDelay:
        return runSpanOf<kDelay, stepDelay>(c, u);
    case kOut:
        return runSpanOf<kOut, stepOut>(c, u);
    default:
        for (int l = 0; l < c.count; ++l)
            for (int m = 0; m < c.running[l]; ++m)
                runNothing(*c.lanes[l], u, m);
        return;
    }
}

// Runs the modules of up to eight voices of one wind side by side (see
// Engine::renderLanes), with the wind's inputs as `inputs` resolved them.
inline void renderLaneSet(Engine& e, Engine::Voice* const* laneVoices, int laneCount,
                          const CompiledLayer& layer, int numSamples, double firstBeat,
                          Engine::VoiceOutput* const* outputs, const ResolvedInputs& inputs)
{
    laneCount = std::clamp(laneCount, 0, ModuleLanes::kLanes);
    if (laneCount == 0)
        return;

    const int w = std::clamp(static_cast<int>(laneVoices[0]->layer), 0, kNumWinds - 1);
    const float* wind = (e.params != nullptr ? e.params : kNoValues) + kSlotsPerWind * w;
    const float bendSemis = e.bend * wind[slotBend];
    const float octaveSemis = wind[slotOctave] * 12.0f;
    const float fadeStep = 1.0f / (static_cast<float>(e.sampleRate) * kLaneFadeSeconds);

    const int count = std::clamp(static_cast<int>(layer.count), 0, kMaxModules);
    const int outIndex = layer.outIndex < count ? static_cast<int>(layer.outIndex) : -1;
    numSamples = std::clamp(numSamples, 0, Engine::kSubBlock);

    // The SUPER saws of every OSC start at random phases, drawn once per
    // fresh voice in compiled order.
    for (int l = 0; l < laneCount; ++l)
    {
        Engine::Voice& voice = *laneVoices[l];
        if (voice.fresh && count > 0)
            for (int u = 0; u < count; ++u)
                if (layer.modules[static_cast<size_t>(u)].type == kOsc)
                    for (int i = 0; i < 7; ++i)
                        voice.mods[u].slot[i] = voice.random.nextFloat();
    }

    ModuleLanes lanes{layer, e.layers[w], inputs};
    for (int m = 0; m < numSamples; ++m)
    {
        lanes.beats[m] = e.beatsPerSample * m + firstBeat;
        lanes.times[m] = m / e.sampleRate + e.seconds;
    }

    // Constructed in place, one per lane in use (each starts its history).
    alignas(ModuleContext) unsigned char room[ModuleLanes::kLanes][sizeof(ModuleContext)];
    LaneRun run{};
    run.count = laneCount;
    for (int l = 0; l < laneCount; ++l)
    {
        Engine::Voice& voice = *laneVoices[l];
        run.lanes[l] = new (room[l]) ModuleContext{e, voice, lanes, l};

        // A fading voice ends on the sample its fade reaches 0 (one already
        // ended, after its first): the modules run up to and including that
        // sample and no further.
        int running = voice.active ? numSamples : std::min(numSamples, 1);
        if (voice.fading)
        {
            float fade = voice.fade;
            for (int m = 0; m < numSamples; ++m)
            {
                fade = fade - fadeStep;
                if (fade <= 0.0f)
                {
                    running = m + 1;
                    break;
                }
            }
        }
        run.running[l] = running;
        run.longest = std::max(run.longest, running);
    }

    // The glide of every lane, side by side: each lane's pitch moves on the
    // samples it runs, with the same operations as one voice alone. Unused
    // lanes repeat lane 0. Without the vector steps, lane by lane.
    if (!e.vectorSteps)
        for (int l = 0; l < laneCount; ++l)
        {
            Engine::Voice& voice = *laneVoices[l];
            const auto note = static_cast<float>(voice.note);
            for (int m = 0; m < run.running[l]; ++m)
            {
                voice.glidePitch = voice.glidePitch + (note - voice.glidePitch) * voice.glideCoef;
                lanes.kbOcts[m][l] =
                    (voice.glidePitch + bendSemis + octaveSemis + voice.pitchOffset - 60.0f) / 12.0f;
            }
        }
    else
    {
        using namespace vec;
        alignas(kAlign) float pitch[ModuleLanes::kLanes];
        alignas(kAlign) float note[ModuleLanes::kLanes];
        alignas(kAlign) float coef[ModuleLanes::kLanes];
        alignas(kAlign) float offset[ModuleLanes::kLanes];
        alignas(kAlign) std::int32_t running[ModuleLanes::kLanes];
        for (int l = 0; l < ModuleLanes::kLanes; ++l)
        {
            const Engine::Voice& voice = *laneVoices[l < laneCount ? l : 0];
            pitch[l] = voice.glidePitch;
            note[l] = static_cast<float>(voice.note);
            coef[l] = voice.glideCoef;
            offset[l] = voice.pitchOffset;
            running[l] = l < laneCount ? run.running[l] : 0;
        }
        F glide = loadF(pitch);
        const F target = loadF(note);
        const F factor = loadF(coef);
        const F pitchOffset = loadF(offset);
        const I runs = loadI(running);
        for (int m = 0; m < run.longest; ++m)
        {
            const F moving = asF(gt(runs, splatI(m)));
            glide = select(moving, add(glide, mul(sub(target, glide), factor)), glide);
            const F semis = add(add(add(glide, splatF(bendSemis)), splatF(octaveSemis)), pitchOffset);
            storeF(lanes.kbOcts[m], div(sub(semis, splatF(60.0f)), splatF(12.0f)));
        }
        storeF(pitch, glide);
        for (int l = 0; l < laneCount; ++l)
            laneVoices[l]->glidePitch = pitch[l];
    }

    // Row 0 of the history: every output a cable can read as the sub-block
    // starts, which a cycle reads at its first sample (every later row a
    // module writes before any other reads it). Unused lanes start from
    // lane 0's values, so that a vector step computes nothing out of the
    // ordinary in them.
    const ModState* laneMods[ModuleLanes::kLanes];
    for (int l = 0; l < ModuleLanes::kLanes; ++l)
        laneMods[l] = laneVoices[l < laneCount ? l : 0]->mods;
    for (int u = 0; u < count; ++u)
    {
        const int type = layer.types[static_cast<size_t>(u)];
        const int outs = type >= 0 ? kOutsOf[type] : 4;
        for (int k = 0; k < outs; ++k)
            for (int l = 0; l < ModuleLanes::kLanes; ++l)
                lanes.history[u][k][0][l] = laneMods[l][u].out[k];
    }
    run.shared = &lanes;
    run.vector = e.vectorSteps && laneCount > 1;
    for (int l = 0; l < laneCount; ++l)
        run.vector = run.vector && run.running[l] == run.longest;

    // The types in compiled order and the stretches the modules run in, as
    // the compiler resolved them. A type outside 0..32 runs nothing.
    const std::int8_t* types = layer.types.data();
    const std::int8_t* lastOf = layer.stretchEnd.data();

    if (count > 0)
    {
        for (int u = 0; u < count;)
        {
            // The voice reads left, right and pan from its output module, so
            // one of fewer than three outputs (never an OUT) keeps all four.
            const int last = lastOf[u];
            if (last == u && (u != outIndex || kOutsOf[types[u] >= 0 ? types[u] : 0] >= 3))
                runSpan(run, u, types[u]);
            else
                for (int m = 0; m < run.longest; ++m)
                    for (int l = 0; l < laneCount; ++l)
                    {
                        if (m >= run.running[l])
                            continue;
                        ModuleContext& context = *run.lanes[l];
                        context.moveTo(m);
                        for (int v = u; v <= last; ++v)
                        {
                            runModule(context, v, types[v], m);
                            if (v == outIndex)
                                context.keep<4>(v, m);
                        }
                    }
            u = last + 1;
        }
    }

    for (int l = 0; l < laneCount; ++l)
    {
        Engine::VoiceOutput& out = *outputs[l];
        const int running = run.running[l];
        for (int m = 0; m < Engine::kSubBlock; ++m)
        {
            const bool sounded = outIndex >= 0 && m < running;
            out.left[m] = sounded ? lanes.history[outIndex][0][m + 1][l] : 0.0f;
            out.right[m] = sounded ? lanes.history[outIndex][1][m + 1][l] : 0.0f;
            out.pan[m] = sounded ? lanes.history[outIndex][2][m + 1][l] : 0.0f;
        }
        run.lanes[l]->~ModuleContext();
    }
}

} // namespace KARVELIN_LANE_ISA

// The AVX2 build of renderLaneSet (ModuleRenderAvx2.cpp); false, having
// done nothing, where the engine was built without it. Call it only where
// avx2LanesAvailable().
bool renderLaneSetAvx2(Engine& e, Engine::Voice* const* laneVoices, int laneCount, const CompiledLayer& layer,
                       int numSamples, double firstBeat, Engine::VoiceOutput* const* outputs,
                       const ResolvedInputs& inputs) noexcept;

} // namespace vorl::freskavi
