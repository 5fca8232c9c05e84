#pragma once

// Internal to the wind engine's renderer: module steps that run all eight
// lanes of a renderer call at once in vector registers (LaneVector.h), for
// most module types (and LFO and NOISE while they are switched off). runSpan (ModuleRender.cpp) asks
// one of these first for a module that runs alone over the sub-block; it
// returns false when the lanes' knobs or cables ask for a path it does not
// have, and the scalar steps run instead.
//
// Every lane computes exactly what the scalar step computes: the same
// operations in the same order on the same types (IEEE single and double
// arithmetic and square roots give the same bits in a vector register),
// branches as selects, the rare paths (a new pitch power, FILTER's
// coefficient refresh, a phase wrap outside the usual range, an output to
// clean) per lane through the same scalar code. No vector approximation of
// a maths function is used.
//
// A call with fewer than eight voices fills the unused lanes with copies of
// lane 0 (their history columns start from lane 0's voice), runs the maths
// functions only in the lanes in use, and writes back only those. All lanes
// must run the same number of samples. A voice alone takes the scalar steps,
// which do an eighth of the work.

#include "engines/dsp/Dsp.h"
#include "engines/freskavi/LaneVector.h"
#include "engines/freskavi/ModuleModulators.h"
#include "engines/freskavi/ModuleOsc.h"
#include "engines/freskavi/ModuleProcessors.h"
#include "engines/freskavi/ModuleRender.h"
#include "engines/freskavi/ModuleSources.h"
#include "engines/freskavi/Wavetables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vorl::freskavi
{
inline namespace KARVELIN_LANE_ISA
{

// The lanes of one renderer call and how many samples each runs: a fading
// voice stops on the sample its fade ends.
struct LaneRun
{
    ModuleContext* lanes[ModuleLanes::kLanes];
    int running[ModuleLanes::kLanes];
    int count;   // lanes in use, 1..8
    int longest; // the most samples any lane runs
    ModuleLanes* shared;
    bool vector; // vector steps allowed: every lane runs `longest` samples
};

namespace lanes
{

using namespace vec;

constexpr int kLanes = ModuleLanes::kLanes;
static_assert(kLanes == vec::kWidth);
constexpr int kAllLanes = (1 << kLanes) - 1; // a mask of every lane

// The lane's voice, lane 0's for a lane not in use.
inline const Engine::Voice& voiceOf(const LaneRun& r, int l) noexcept
{
    return r.lanes[l < r.count ? l : 0]->voice;
}

inline ModState& stateOf(const LaneRun& r, int l, int u) noexcept
{
    return r.lanes[l < r.count ? l : 0]->voice.mods[u];
}

inline const float* knobsOf(const LaneRun& r, int l, int u) noexcept
{
    return r.lanes[l < r.count ? l : 0]->voice.knobs[u];
}

// A per-lane value gathered from the lanes (unused lanes repeat lane 0),
// put together in registers.
template <typename Get> inline F gather(const LaneRun& r, Get get) noexcept
{
    const auto at = [&](int l) { return get(l < r.count ? l : 0); };
    return setF(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7));
}

// A per-lane condition gathered as a mask.
template <typename Get> inline F gatherMask(const LaneRun& r, Get get) noexcept
{
    const auto at = [&](int l) { return get(l < r.count ? l : 0) ? -1 : 0; };
    return asF(setI(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7)));
}

// A maths function of the scalar code applied lane by lane, in the lanes in
// use (the others repeat lane 0's result).
template <typename Fn> inline F perLane(const LaneRun& r, F x, Fn fn) noexcept
{
    alignas(vec::kAlign) float v[kLanes];
    storeF(v, x);
    if (r.count == kLanes) // the results put together directly, not stored and loaded again
        return setF(fn(v[0]), fn(v[1]), fn(v[2]), fn(v[3]), fn(v[4]), fn(v[5]), fn(v[6]), fn(v[7]));
    for (int l = 0; l < r.count; ++l)
        v[l] = fn(v[l]);
    for (int l = r.count; l < kLanes; ++l)
        v[l] = v[0];
    return loadF(v);
}

// Whether every lane in use agrees on a whole-number knob read.
template <typename Get> inline bool sameInEveryLane(const LaneRun& r, Get get) noexcept
{
    const auto first = get(0);
    for (int l = 1; l < r.count; ++l)
        if (get(l) != first)
            return false;
    return true;
}

// Input pin `pin` of module u at sample m for every lane: the same sums as
// ModuleContext::input, eight lanes at a time.
[[gnu::always_inline]] inline F input(const ModuleLanes& s, int u, int pin, int m) noexcept
{
    const PinFeeds& p = s.pins[u][pin];
    if (p.count == 0)
        return zeroF();
    if (p.count > 0)
    {
        const float* values = s.values() + m * kLanes;
        F sum = add(zeroF(),
                    mul(mul(loadF(values + p.first.offset), splatF(p.first.amount)), splatF(p.first.scale)));
        for (int i = p.start + 1; i < p.start + p.count; ++i)
        {
            const PinFeed& f = s.feeds[i];
            sum = add(sum, mul(mul(loadF(values + f.offset), splatF(f.amount)), splatF(f.scale)));
        }
        return sum;
    }

    // Past the resolved room: the compiled inputs, lane by lane.
    const auto& module = s.layer.modules[static_cast<size_t>(u)];
    const int start = module.inStart[static_cast<size_t>(pin)];
    const int count = module.inCount[static_cast<size_t>(pin)];
    alignas(vec::kAlign) float v[kLanes];
    for (int l = 0; l < kLanes; ++l)
    {
        float sum = 0.0f;
        for (int i = start; i < start + count; ++i)
        {
            const auto& in = s.layer.inputs[static_cast<size_t>(i)];
            const float scale = s.frontScaleOf(in.front);
            if (scale == 0.0f)
                continue;
            sum += s.rowOf(in.source, in.output, u)[m * kLanes + l] * in.amount * scale;
        }
        v[l] = sum;
    }
    return loadF(v);
}

// The frame's clean-up of one output: in range (the usual case) it passes;
// otherwise each lane as the scalar frame cleans it.
[[gnu::always_inline]] inline F clean(F x) noexcept
{
    const F inRange = le(absolute(x), splatF(64.0f));
    if (maskF(inRange) == kAllLanes)
        return x;
    alignas(vec::kAlign) float v[kLanes];
    storeF(v, x);
    for (float& value : v)
    {
        const float magnitude = std::abs(value);
        if (magnitude <= 64.0f)
            continue;
        value = magnitude <= std::numeric_limits<float>::max() ? (value > 0.0f ? 64.0f : -64.0f) : 0.0f;
    }
    return loadF(v);
}

// Output k of module u after sample m, cleaned, into the history.
[[gnu::always_inline]] inline F keep(ModuleLanes& s, int u, int k, int m, F x) noexcept
{
    x = clean(x);
    storeF(s.history[u][k][m + 1], x);
    return x;
}

// The module's outputs as the last sample left them, back into the voices.
template <int Outs> inline void storeOuts(const LaneRun& r, int u, int n) noexcept
{
    for (int l = 0; l < r.count; ++l)
        for (int k = 0; k < Outs; ++k)
            r.lanes[l]->voice.mods[u].out[k] = r.shared->history[u][k][n][l];
}

// x - floor(x) where the scalar code wraps a phase: the usual values
// (0 <= x < 2^30) by truncation, any other lane through std::floor.
inline D wrapped(D x, D due) noexcept
{
    const D usual = band(ge(x, zeroD()), lt(x, splatD(1073741824.0)));
    D result = sub(x, truncated(x));
    if (maskD(bandnot(usual, due)) != 0)
    {
        alignas(vec::kAlign) double v[4];
        alignas(vec::kAlign) double w[4];
        storeD(v, x);
        storeD(w, result);
        for (int i = 0; i < 4; ++i)
            if (!(v[i] >= 0.0 && v[i] < 1073741824.0))
                w[i] = v[i] - std::floor(v[i]);
        result = loadD(w);
    }
    return select(due, result, x);
}

// The polyBLEP residual, both sides computed and the scalar's branch chosen.
inline D blep(D t, D dt) noexcept
{
    const D one = splatD(1.0);
    const D x1 = div(t, dt);
    const D b1 = sub(sub(add(x1, x1), mul(x1, x1)), one);
    const D x2 = div(sub(t, one), dt);
    const D b2 = add(add(mul(x2, x2), mul(splatD(2.0), x2)), one);
    const D early = lt(t, dt);
    const D late = gt(t, sub(one, dt));
    return select(early, b1, band(late, b2));
}

// The same, where most samples are far from a jump: 0 without dividing
// when neither lane is near one.
inline D blepNear(D t, D dt) noexcept
{
    const D near = bor(lt(t, dt), gt(t, sub(splatD(1.0), dt)));
    return maskD(near) == 0 ? zeroD() : blep(t, dt);
}

// softClip: held to -3..3 as std::clamp holds (NaN passes), then saturated.
inline F softClip(F x) noexcept
{
    const F lo = splatF(-3.0f);
    const F hi = splatF(3.0f);
    x = select(lt(x, lo), lo, select(lt(hi, x), hi, x));
    const F x2 = mul(x, x);
    return div(mul(x, add(x2, splatF(27.0f))), add(mul(splatF(9.0f), x2), splatF(27.0f)));
}

struct Svf
{
    F band;
    F low;
};

inline Svf svf(F x, F g, F k, F& s1, F& s2) noexcept
{
    const F one = splatF(1.0f);
    const F two = splatF(2.0f);
    const F band = div(add(mul(sub(x, s2), g), s1), add(mul(add(g, k), g), one));
    const F low = add(mul(g, band), s2);
    s1 = sub(mul(two, band), s1);
    s2 = sub(mul(two, low), s2);
    return {band, low};
}

// KEYBOARD: pitch, velocity, gate and pressure.
inline bool keyboard(LaneRun& r, int u) noexcept
{
    ModuleLanes& s = *r.shared;
    const int n = r.longest;
    const F velocity = gather(r, [&](int l) { return voiceOf(r, l).velocity; });
    const F gate = gather(r, [&](int l) { return voiceOf(r, l).gate ? 1.0f : 0.0f; });
    const F pressure = splatF(r.lanes[0]->engine.pressure);
    for (int m = 0; m < n; ++m)
    {
        keep(s, u, 0, m, loadF(s.kbOcts[m]));
        keep(s, u, 1, m, velocity);
        keep(s, u, 2, m, gate);
        keep(s, u, 3, m, pressure);
    }
    storeOuts<4>(r, u, n);
    return true;
}

// LFO and NOISE switched off in every lane: 0 out, the state left alone.
inline bool silentWhenOff(LaneRun& r, int u, int levelKnob, int outs) noexcept
{
    for (int l = 0; l < r.count; ++l)
        if (!(knobsOf(r, l, u)[levelKnob] <= 0.0f))
            return false;
    ModuleLanes& s = *r.shared;
    for (int m = 0; m < r.longest; ++m)
        for (int k = 0; k < outs; ++k)
            keep(s, u, k, m, zeroF());
    for (int l = 0; l < r.count; ++l)
        for (int k = 0; k < outs; ++k)
            r.lanes[l]->voice.mods[u].out[k] = 0.0f;
    return true;
}

// VCA: inputs IN, CTRL, AM; knobs GAIN, CURVE.
inline bool vca(LaneRun& r, int u) noexcept
{
    ModuleLanes& s = *r.shared;
    const bool ctrlPatched = s.pins[u][1].patched;
    const F gain = gather(r, [&](int l) { return knobsOf(r, l, u)[0]; });
    const F curve = gatherMask(r, [&](int l) { return detail::proc::truncKnob(knobsOf(r, l, u)[1]) == 1; });
    for (int m = 0; m < r.longest; ++m)
    {
        F ctrl = ctrlPatched ? input(s, u, 1, m) : splatF(1.0f);
        ctrl = select(curve, mul(ctrl, absolute(ctrl)), ctrl);
        const F am = vmax(zeroF(), add(input(s, u, 2, m), splatF(1.0f)));
        keep(s, u, 0, m, mul(am, mul(mul(ctrl, input(s, u, 0, m)), gain)));
    }
    storeOuts<1>(r, u, r.longest);
    return true;
}

// OUT: inputs L, R, PAN; knobs LEVEL, PAN.
inline bool out(LaneRun& r, int u) noexcept
{
    ModuleLanes& s = *r.shared;
    const bool rightPatched = s.pins[u][1].patched;
    const F level = gather(r, [&](int l) { return knobsOf(r, l, u)[0]; });
    const F pan = gather(r, [&](int l) { return knobsOf(r, l, u)[1]; });
    const F lo = splatF(-1.0f);
    const F hi = splatF(1.0f);
    for (int m = 0; m < r.longest; ++m)
    {
        const F left = input(s, u, 0, m);
        const F right = rightPatched ? input(s, u, 1, m) : left;
        keep(s, u, 0, m, mul(left, level));
        keep(s, u, 1, m, mul(right, level));
        const F p = add(input(s, u, 2, m), pan);
        keep(s, u, 2, m, select(lt(p, lo), lo, select(lt(hi, p), hi, p)));
    }
    storeOuts<3>(r, u, r.longest);
    return true;
}

// ENV: input GATE; knobs ATTACK, DECAY, SUSTAIN, RELEASE, VEL; coef[0..2]
// the attack, decay and release factors.
inline bool env(LaneRun& r, int u) noexcept
{
    ModuleLanes& s = *r.shared;
    const bool gatePatched = s.pins[u][0].patched;
    const F voiceGate = gatherMask(r, [&](int l) { return voiceOf(r, l).gate; });
    const F sustain = gather(r, [&](int l) { return knobsOf(r, l, u)[2]; });
    const F scale =
        gather(r, [&](int l) { return detail::velocityScale(voiceOf(r, l).velocity, knobsOf(r, l, u)[4]); });
    const F attack = gather(r, [&](int l) { return stateOf(r, l, u).coef[0]; });
    const F decay = gather(r, [&](int l) { return stateOf(r, l, u).coef[1]; });
    const F release = gather(r, [&](int l) { return stateOf(r, l, u).coef[2]; });
    F level = gather(r, [&](int l) { return stateOf(r, l, u).slot[0]; });
    F edge = gatherMask(r, [&](int l) { return stateOf(r, l, u).edge; });
    alignas(vec::kAlign) std::int32_t stages[kLanes];
    for (int l = 0; l < kLanes; ++l)
        stages[l] = stateOf(r, l, u).stage;
    I stage = loadI(stages);

    // Every lane held by its own key and past its attack (decaying or
    // sustaining): within the sub-block no stage can change but 2 to 3, so
    // only the decay runs, the same operations as below in those stages.
    bool held = !gatePatched;
    for (int l = 0; l < r.count && held; ++l)
        held = voiceOf(r, l).gate && stateOf(r, l, u).edge && (stages[l] == 2 || stages[l] == 3);

    const I one = splatI(1);
    const F zero = zeroF();
    const F unit = splatF(1.0f);
    if (held)
        for (int m = 0; m < r.longest; ++m)
        {
            const F s2 = asF(eq(stage, splatI(2)));
            const F a2 = add(level, mul(sub(sustain, level), decay));
            const F settled = band(s2, lt(absolute(sub(a2, sustain)), splatF(0.0001f)));
            level = a2;
            stage = asI(select(settled, asF(splatI(3)), asF(stage)));
            keep(s, u, 0, m, mul(scale, level));
        }
    else
        for (int m = 0; m < r.longest; ++m)
        {
            const F gate = gatePatched ? gt(input(s, u, 0, m), splatF(0.5f)) : voiceGate;
            const I idle = eq(stage, zeroI());
            const F attacks = bandnot(edge, gate);
            const F releases = bandnot(bor(gate, asF(idle)), edge);
            stage = asI(select(attacks, asF(one), asF(stage)));
            stage = asI(select(releases, asF(splatI(4)), asF(stage)));
            edge = gate;

            const F s1 = asF(eq(stage, one));
            const F s2 = asF(eq(stage, splatI(2)));
            const F s3 = asF(eq(stage, splatI(3)));
            const F s4 = asF(eq(stage, splatI(4)));

            const F a1 = add(level, mul(sub(splatF(1.3f), level), attack));
            const F a2 = add(level, mul(sub(sustain, level), decay));
            const F a4 = add(level, mul(sub(zero, level), release));

            const F arrived = band(s1, ge(a1, unit));
            const F settled = band(s2, lt(absolute(sub(a2, sustain)), splatF(0.0001f)));
            const F ended = band(s4, lt(a4, splatF(0.00001f)));

            F next = band(s1, select(arrived, unit, a1));
            next = bor(next, band(bor(s2, s3), a2));
            next = bor(next, bandnot(ended, band(s4, a4)));
            level = next; // stage 0 (or any other) gives 0

            F staged = select(arrived, asF(splatI(2)), asF(stage));
            staged = select(settled, asF(splatI(3)), staged);
            staged = select(ended, zeroF(), staged);
            stage = asI(staged);

            keep(s, u, 0, m, mul(scale, level));
        }

    alignas(vec::kAlign) float levels[kLanes];
    alignas(vec::kAlign) std::int32_t edges[kLanes];
    storeF(levels, level);
    storeI(stages, stage);
    storeI(edges, asI(edge));
    for (int l = 0; l < r.count; ++l)
    {
        ModState& state = r.lanes[l]->voice.mods[u];
        state.slot[0] = levels[l];
        state.stage = stages[l];
        state.edge = edges[l] != 0;
    }
    storeOuts<1>(r, u, r.longest);
    return true;
}

// Per-lane countdowns of FILTER and VOWEL: the lanes in use that refresh at
// this sample, as bits.
inline int refreshesDue(const LaneRun& r, std::int32_t* countdown, F& lanes) noexcept
{
    const I before = loadI(countdown);
    const I due = gt(splatI(1), before); // before <= 0
    const I next = sub(before, splatI(1));
    storeI(countdown, bor(band(due, splatI(3)), bandnot(due, next)));
    lanes = asF(due); // in every lane, used or not
    return maskF(lanes) & ((1 << r.count) - 1);
}

inline int refreshesDue(const LaneRun& r, std::int32_t* countdown) noexcept
{
    F lanes;
    return refreshesDue(r, countdown, lanes);
}

// FILTER in any type (LP 12, LP 24, LADDER, BP, HP, NOTCH), the same type
// in every lane.
inline bool filter(LaneRun& r, int u) noexcept
{
    using detail::proc::truncKnob;
    const int type = truncKnob(knobsOf(r, 0, u)[0]);
    if (!sameInEveryLane(r, [&](int l) { return truncKnob(knobsOf(r, l, u)[0]); }))
        return false;
    const bool ladder = type == 2;

    ModuleLanes& s = *r.shared;
    const double sampleRate = r.lanes[0]->engine.sampleRate;
    const F drive = gather(r, [&](int l) { return knobsOf(r, l, u)[3]; });
    const F driveGain = add(mul(mul(splatF(6.0f), drive), drive), splatF(1.0f));
    const F driven = gt(drive, zeroF());
    const bool anyDriven = maskF(driven) != 0; // else the saturator's divisions are skipped
    const F driveNorm = gather(r,
                               [&](int l)
                               {
                                   const float d = knobsOf(r, l, u)[3];
                                   return 0.4f * std::sqrt(6.0f * d * d + 1.0f) + 0.6f;
                               });

    alignas(vec::kAlign) float g[kLanes];
    alignas(vec::kAlign) float damping[kLanes];
    alignas(vec::kAlign) std::int32_t countdown[kLanes];
    for (int l = 0; l < kLanes; ++l)
    {
        const ModState& state = stateOf(r, l, u);
        g[l] = state.coef[0];
        damping[l] = state.coef[1];
        countdown[l] = state.countdown;
    }
    F s1 = gather(r, [&](int l) { return stateOf(r, l, u).slot[0]; });
    F s2 = gather(r, [&](int l) { return stateOf(r, l, u).slot[1]; });
    F s3 = gather(r, [&](int l) { return stateOf(r, l, u).slot[2]; });
    F s4 = gather(r, [&](int l) { return stateOf(r, l, u).slot[3]; });
    // The LADDER's four saturated stage values.
    F s5 = zeroF(), s6 = zeroF(), s7 = zeroF(), s8 = zeroF();
    F feedback = zeroF(), makeUp = zeroF();
    if (ladder)
    {
        s5 = gather(r, [&](int l) { return stateOf(r, l, u).slot[4]; });
        s6 = gather(r, [&](int l) { return stateOf(r, l, u).slot[5]; });
        s7 = gather(r, [&](int l) { return stateOf(r, l, u).slot[6]; });
        s8 = gather(r, [&](int l) { return stateOf(r, l, u).slot[7]; });
        const F resonance = gather(r, [&](int l) { return knobsOf(r, l, u)[2]; });
        feedback = mul(splatF(4.0f), mul(splatF(1.04f), resonance));
        makeUp = add(mul(splatF(0.9f), resonance), splatF(1.0f));
    }
    int blownUp = 0; // lanes whose filter started again from silence

    // What the refresh (detail::proc::filterCoefficients, in every lane at
    // once) reads that holds for the sub-block, and each lane's octaves of
    // the CUTOFF knob with the knob they are for (coef[2], coef[3]).
    const F velocityScale =
        gather(r, [&](int l) { return 1.0f - (1.0f - voiceOf(r, l).velocity) * knobsOf(r, l, u)[6]; });
    const F envAmount = gather(r, [&](int l) { return knobsOf(r, l, u)[4]; });
    const F keyAmount = gather(r, [&](int l) { return knobsOf(r, l, u)[5]; });
    const F cutoff = gather(r, [&](int l) { return knobsOf(r, l, u)[1]; });
    const F refreshDamping = gather(r, [&](int l) { return 2.0f - 1.97f * knobsOf(r, l, u)[2]; });
    alignas(vec::kAlign) float octaveBase[kLanes];
    alignas(vec::kAlign) float cutoffKnob[kLanes];
    alignas(vec::kAlign) float memoOctaves[kLanes]; // the octaves and kind each factor was made from
    alignas(vec::kAlign) float memoKind[kLanes];
    for (int l = 0; l < kLanes; ++l)
    {
        const ModState& state = stateOf(r, l, u);
        octaveBase[l] = state.coef[2];
        cutoffKnob[l] = state.coef[3];
        memoOctaves[l] = state.aux[0];
        memoKind[l] = state.aux[1];
    }
    const F lowest = splatF(4.0f);
    const F highest = splatF(15.0f);
    const F top = splatF(static_cast<float>(0.45 * sampleRate));
    const F tanTop = splatF(static_cast<float>(0.42 * sampleRate));
    const F rate = splatF(static_cast<float>(sampleRate));
    const F ladderTop = splatF(static_cast<float>(0.3 * sampleRate));
    const float kind = ladder ? 2.0f : 1.0f; // the factor's kind as the memory holds it
    const F kindOfType = splatF(kind);
    F gv = loadF(g); // the lanes' factors, damping, octaves and what the factors were made from
    F kv = loadF(damping);
    F baseV = loadF(octaveBase);
    F knobV = loadF(cutoffKnob);
    F memoV = loadF(memoOctaves);
    F kindV = loadF(memoKind);

    for (int m = 0; m < r.longest; ++m)
    {
        // The refresh on the samples each lane's countdown gives (the lanes
        // in use only), with that lane's inputs of this sample.
        F dueLanes;
        const int due = refreshesDue(r, countdown, dueLanes);
        if (due != 0)
        {
            const int stale = maskF(bandnot(band(eq(cutoff, knobV), gt(baseV, zeroF())), dueLanes)) & due;
            if (stale != 0)
            {
                alignas(vec::kAlign) float knobs[kLanes];
                storeF(knobs, cutoff);
                for (int l = 0; l < r.count; ++l)
                    if ((stale >> l) & 1)
                    {
                        octaveBase[l] = std::log2(std::max(knobs[l], 20.0f));
                        cutoffKnob[l] = knobs[l];
                    }
                baseV = loadF(octaveBase);
                knobV = loadF(cutoffKnob);
            }
            const F octaves =
                add(add(add(baseV, input(s, u, 1, m)),
                        mul(mul(mul(input(s, u, 2, m), envAmount), splatF(8.0f)), velocityScale)),
                    mul(keyAmount, loadF(s.kbOcts[m])));
            const F clamped =
                select(lt(octaves, lowest), lowest, select(lt(highest, octaves), highest, octaves));
            kv = select(dueLanes, refreshDamping, kv);

            // Only the lanes whose clamped octaves moved make their factor again.
            const int fresh = maskF(bandnot(band(eq(clamped, memoV), eq(kindV, kindOfType)), dueLanes)) & due;
            if (fresh != 0)
            {
                alignas(vec::kAlign) float power[kLanes];
                storeF(power, clamped);
                storeF(memoOctaves, memoV);
                storeF(memoKind, kindV);
                for (int l = 0; l < r.count; ++l)
                    if ((fresh >> l) & 1)
                    {
                        memoOctaves[l] = power[l];
                        memoKind[l] = kind;
                        power[l] = std::exp2(power[l]);
                    }
                memoV = loadF(memoOctaves);
                kindV = loadF(memoKind);
                F fc = loadF(power);
                fc = select(lt(top, fc), top, fc);                     // std::min(fc, top)
                fc = select(lt(fc, splatF(20.0f)), splatF(20.0f), fc); // std::max(fc, 20)
                storeF(g, gv);
                if (ladder)
                {
                    storeF(power, div(mul(splatF(-2.0f * detail::proc::kPiF),
                                          select(lt(fc, ladderTop), fc, ladderTop)),
                                      rate));
                    for (int l = 0; l < r.count; ++l)
                        if ((fresh >> l) & 1)
                            g[l] = 1.0f - std::exp(power[l]);
                }
                else
                {
                    storeF(power,
                           div(mul(splatF(detail::proc::kPiF), select(lt(fc, tanTop), fc, tanTop)), rate));
                    for (int l = 0; l < r.count; ++l)
                        if ((fresh >> l) & 1)
                            g[l] = std::tan(power[l]);
                }
                gv = loadF(g);
            }
        }

        F x = mul(input(s, u, 0, m), driveGain);
        if (anyDriven)
            x = select(driven, div(softClip(x), driveNorm), x);

        F y;
        switch (type)
        {
        case 0:
            y = svf(x, gv, kv, s1, s2).low;
            break;
        case 1:
        {
            const F a = svf(x, gv, splatF(1.41f), s1, s2).low;
            y = svf(a, gv, kv, s3, s4).low;
            break;
        }
        case 2: // LADDER: four saturated one-pole stages with feedback
        {
            const F in = sub(x, mul(feedback, sub(s4, mul(splatF(0.32f), x))));
            s1 = add(s1, mul(sub(softClip(in), s5), gv));
            s5 = softClip(s1);
            s2 = add(s2, mul(sub(s5, s6), gv));
            s6 = softClip(s2);
            s3 = add(s3, mul(sub(s6, s7), gv));
            s7 = softClip(s3);
            s4 = add(s4, mul(sub(s7, s8), gv));
            s8 = softClip(s4);
            y = mul(makeUp, s4);
            break;
        }
        case 3:
            y = mul(kv, svf(x, gv, kv, s1, s2).band);
            break;
        case 4:
        {
            const Svf f = svf(x, gv, kv, s1, s2);
            y = sub(sub(x, mul(kv, f.band)), f.low);
            break;
        }
        default:
            y = sub(x, mul(kv, svf(x, gv, kv, s1, s2).band));
            break;
        }

        // A blown-up filter starts again from silence.
        const F finite = le(absolute(y), splatF(std::numeric_limits<float>::max()));
        const int bad = maskF(finite) ^ kAllLanes;
        if (bad != 0)
        {
            blownUp |= bad;
            s1 = band(finite, s1);
            s2 = band(finite, s2);
            s3 = band(finite, s3);
            s4 = band(finite, s4);
            s5 = band(finite, s5);
            s6 = band(finite, s6);
            s7 = band(finite, s7);
            s8 = band(finite, s8);
            y = band(finite, y);
            gv = band(finite, gv);
            kv = band(finite, kv);
            baseV = band(finite, baseV);
            knobV = band(finite, knobV);
            memoV = band(finite, memoV);
            kindV = band(finite, kindV);
        }
        keep(s, u, 0, m, y);
    }

    storeF(g, gv);
    storeF(damping, kv);
    storeF(octaveBase, baseV);
    storeF(cutoffKnob, knobV);
    storeF(memoOctaves, memoV);
    storeF(memoKind, kindV);
    alignas(vec::kAlign) float slots[8][kLanes];
    storeF(slots[0], s1);
    storeF(slots[1], s2);
    storeF(slots[2], s3);
    storeF(slots[3], s4);
    storeF(slots[4], s5);
    storeF(slots[5], s6);
    storeF(slots[6], s7);
    storeF(slots[7], s8);
    const int slotsUsed = ladder ? 8 : 4;
    for (int l = 0; l < r.count; ++l)
    {
        ModState& state = r.lanes[l]->voice.mods[u];
        if ((blownUp >> l) & 1)
        {
            std::fill(std::begin(state.slot), std::end(state.slot), 0.0f);
            std::fill(std::begin(state.aux), std::end(state.aux), 0.0f);
        }
        for (int k = 0; k < slotsUsed; ++k)
            state.slot[k] = slots[k][l];
        state.coef[0] = g[l];
        state.coef[1] = damping[l];
        state.coef[2] = octaveBase[l];
        state.coef[3] = cutoffKnob[l];
        state.aux[0] = memoOctaves[l];
        state.aux[1] = memoKind[l];
        state.countdown = countdown[l];
    }
    storeOuts<1>(r, u, r.longest);
    return true;
}

// ANALOG's band-limited saw at phases t (half of the lanes) with steps dt.
[[gnu::always_inline]] inline F sawHalves(D tLo, D tHi, D dtLo, D dtHi) noexcept
{
    const D two = splatD(2.0);
    const D one = splatD(1.0);
    const F ramp = toFloat(sub(mul(two, tLo), one), sub(mul(two, tHi), one));
    return sub(ramp, toFloat(blepNear(tLo, dtLo), blepNear(tHi, dtHi)));
}

[[gnu::always_inline]] inline F triHalves(D tLo, D tHi) noexcept
{
    const D half = splatD(0.5);
    const D four = splatD(4.0);
    const D one = splatD(1.0);
    return toFloat(sub(mul(four, absolute(sub(tLo, half))), one),
                   sub(mul(four, absolute(sub(tHi, half))), one));
}

// An oscillator's frequency in every lane, from its PITCH input, PITCH and
// FINE: made again (exp2, held to 0.01 Hz .. 0.45 of the rate) only in the
// lanes whose semitones moved, kept beside them in out[2] and out[3] as the
// scalar step keeps them, with the phase steps divided again only then.
struct OscPitch
{
    OscPitch(const LaneRun& r, int u) noexcept
        : count(r.count), sampleRate(r.lanes[0]->engine.sampleRate),
          top(static_cast<float>(0.45 * sampleRate)), rate(splatD(sampleRate)),
          pitch(gather(r, [&](int l) { return knobsOf(r, l, u)[2]; })),
          fine(mul(gather(r, [&](int l) { return knobsOf(r, l, u)[3]; }), splatF(0.01f)))
    {
        for (int l = 0; l < kLanes; ++l)
        {
            const ModState& state = stateOf(r, l, u);
            freq[l] = state.out[2];
            key[l] = state.out[3];
        }
        made();
    }

    // Sample m's frequencies from the PITCH input `in`.
    [[gnu::always_inline]] void follow(F in) noexcept
    {
        const F semitones = add(add(add(mul(splatF(12.0f), in), splatF(60.0f)), pitch), fine);
        if (maskF(band(eq(semitones, loadF(key)), gt(f, zeroF()))) == kAllLanes)
            return;
        alignas(vec::kAlign) float st[kLanes];
        storeF(st, semitones);
        for (int l = 0; l < kLanes; ++l)
        {
            if (st[l] == key[l] && freq[l] > 0.0f)
                continue;
            if (l < count)
                freq[l] = heldWithin(440.0f * std::exp2((st[l] - 69.0f) / 12.0f), 0.01f, top);
            else
                freq[l] = freq[0];
            key[l] = st[l];
        }
        made();
    }

    void store(const LaneRun& r, int u) const noexcept
    {
        for (int l = 0; l < count; ++l)
        {
            ModState& state = r.lanes[l]->voice.mods[u];
            state.out[2] = freq[l];
            state.out[3] = key[l];
        }
    }

    alignas(vec::kAlign) float freq[kLanes];
    alignas(vec::kAlign) float key[kLanes];
    int count;
    double sampleRate;
    float top;
    D rate;
    F pitch;
    F fine;
    F f{};
    D stepLo{};
    D stepHi{};

private:
    void made() noexcept
    {
        f = loadF(freq);
        stepLo = div(lowHalf(f), rate);
        stepHi = div(highHalf(f), rate);
    }
};

// An oscillator's SHAPE at sample m: half its SHAPE input added to the knob,
// held to 0..1 (NaN to 0).
[[gnu::always_inline]] inline F oscShape(const ModuleLanes& s, int u, int m, F knob) noexcept
{
    const F in = add(mul(splatF(0.5f), input(s, u, 3, m)), knob);
    const F low = select(ge(in, zeroF()), in, zeroF());
    return select(le(low, splatF(1.0f)), low, splatF(1.0f));
}

// A phase moved on by its steps and wrapped as the scalar step wraps it.
[[gnu::always_inline]] inline D advanced(D phase, D step) noexcept
{
    const D next = add(phase, step);
    return wrapped(next, bor(ge(next, splatD(1.0)), lt(next, zeroD())));
}

// ANALOG's PULSE at phases t with steps dt and widths from SHAPE, DC removed.
[[gnu::always_inline]] inline F pulseHalves(D tLo, D tHi, D dtLo, D dtHi, F shape, float narrowest = 0.04f,
                                            float widest = 0.96f) noexcept
{
    const D one = splatD(1.0);
    const D minusOne = splatD(-1.0);
    const F pw = select(lt(shape, splatF(narrowest)), splatF(narrowest),
                        select(lt(splatF(widest), shape), splatF(widest), shape)); // std::clamp
    const D pwLo = lowHalf(pw);
    const D pwHi = highHalf(pw);
    D t2Lo = sub(tLo, pwLo);
    D t2Hi = sub(tHi, pwHi);
    t2Lo = select(lt(t2Lo, zeroD()), add(t2Lo, one), t2Lo);
    t2Hi = select(lt(t2Hi, zeroD()), add(t2Hi, one), t2Hi);
    const F before = toFloat(blepNear(tLo, dtLo), blepNear(tHi, dtHi));
    const F after = toFloat(blepNear(t2Lo, dtLo), blepNear(t2Hi, dtHi));
    const F level = toFloat(select(lt(tLo, pwLo), one, minusOne), select(lt(tHi, pwHi), one, minusOne));
    return sub(sub(add(before, level), after), sub(mul(splatF(2.0f), pw), splatF(1.0f)));
}

// ANALOG's TRIANGLE at phases t, leaning into a saw or a ramp with SHAPE.
[[gnu::always_inline]] inline F triangleHalves(D tLo, D tHi, F shape) noexcept
{
    const D one = splatD(1.0);
    const D two = splatD(2.0);
    const auto half = [&](D t, D h)
    {
        const D up = sub(div(mul(two, t), h), one);
        const D down = sub(one, div(mul(sub(t, h), two), sub(one, h)));
        return select(lt(t, h), up, down);
    };
    const D hLo = add(mul(lowHalf(shape), splatD(0.96)), splatD(0.02));
    const D hHi = add(mul(highHalf(shape), splatD(0.96)), splatD(0.02));
    return toFloat(half(tLo, hLo), half(tHi, hHi));
}

// ANALOG's SINE at phases t, folded above SHAPE 0.5.
[[gnu::always_inline]] inline F sineHalves(const LaneRun& r, D tLo, D tHi, F shape) noexcept
{
    const D twoPi = splatD(detail::osc::kTwoPi);
    const F s = perLane(r, toFloat(mul(twoPi, tLo), mul(twoPi, tHi)), [](float x) { return std::sin(x); });
    const F g = sub(mul(splatF(2.0f), shape), splatF(1.0f));
    const F folded = gt(g, zeroF());
    if (maskF(folded) == 0)
        return s;
    const F fold = mul(mul(s, add(mul(splatF(4.0f), g), splatF(1.0f))), splatF(detail::osc::kHalfPiF));
    return select(folded, perLane(r, fold, [](float x) { return std::sin(x); }), s);
}

// ANALOG's band-limited square of 50 % duty at phases t.
[[gnu::always_inline]] inline F square50Halves(D tLo, D tHi, D dtLo, D dtHi) noexcept
{
    const D one = splatD(1.0);
    const D half = splatD(0.5);
    const D lo = sub(tLo, half);
    const D hi = sub(tHi, half);
    const D t2Lo = wrapped(lo, bor(ge(lo, one), lt(lo, zeroD())));
    const D t2Hi = wrapped(hi, bor(ge(hi, one), lt(hi, zeroD())));
    const F before = toFloat(blepNear(tLo, dtLo), blepNear(tHi, dtHi));
    const F after = toFloat(blepNear(t2Lo, dtLo), blepNear(t2Hi, dtHi));
    const D minusOne = splatD(-1.0);
    const F level = toFloat(select(lt(tLo, half), one, minusOne), select(lt(tHi, half), one, minusOne));
    return sub(add(before, level), after);
}

// ANALOG's MORPH at phases t: saw, triangle, square, then saw plus square
// along SHAPE.
[[gnu::always_inline]] inline F morphHalves(D tLo, D tHi, D dtLo, D dtHi, F shape) noexcept
{
    const F one = splatF(1.0f);
    const F two = splatF(2.0f);
    const F m = mul(splatF(3.0f), shape);
    const F saw = sawHalves(tLo, tHi, dtLo, dtHi);
    const F tri = triHalves(tLo, tHi);
    const F square = square50Halves(tLo, tHi, dtLo, dtHi);
    const F first = add(saw, mul(sub(tri, saw), m));
    const F second = add(tri, mul(sub(square, tri), sub(m, one)));
    const F past = sub(m, two);
    const F third =
        add(square, mul(select(lt(one, past), one, past), sub(mul(add(saw, square), splatF(0.62f)), square)));
    return select(lt(m, one), first, select(lt(m, two), second, third));
}

// ANALOG's SAW at phases t: SHAPE above 0.5 adds a saw an octave up, below
// leans to a triangle.
[[gnu::always_inline]] inline F shapedSawHalves(D tLo, D tHi, D dtLo, D dtHi, F shape) noexcept
{
    const F half = splatF(0.5f);
    const F saw = sawHalves(tLo, tHi, dtLo, dtHi);
    const F above = gt(shape, half);
    const F below = lt(shape, half);
    if (maskF(bor(above, below)) == 0)
        return saw;
    const D halfPd = splatD(0.5);
    const D all = allD();
    const F saw2 = sawHalves(wrapped(add(tLo, halfPd), all), wrapped(add(tHi, halfPd), all), dtLo, dtHi);
    const F g = sub(mul(splatF(2.0f), shape), splatF(1.0f));
    const F up = add(mul(saw, sub(splatF(1.0f), mul(half, g))), mul(mul(g, half), saw2));
    const F tri = triHalves(tLo, tHi);
    const F lean = add(saw, mul(mul(mul(sub(tri, saw), sub(half, shape)), splatF(2.0f)), splatF(0.7f)));
    return select(above, up, select(below, lean, saw));
}

// OSC in any ANALOG wave but SUPER (the same wave in every lane), with
// or without DETUNE's copy and MOD's hard sync, without the MOD or SYNC cables:
// the front panel's oscillator in most of its settings.
inline bool oscAnalog(LaneRun& r, int u) noexcept
{
    using detail::osc::truncKnob;
    ModuleLanes& s = *r.shared;
    if (s.pins[u][1].patched || s.pins[u][2].patched)
        return false;
    const int wave = std::clamp(truncKnob(knobsOf(r, 0, u)[1]), 0, 7);
    if (wave > 6)
        return false;
    const int copyWave = wave == 5 ? 0 : (wave == 6 ? 1 : wave); // DETUNE's copy has no sub
    bool anyDetuned = false;
    bool anySynced = false; // hard sync from MOD
    for (int l = 0; l < r.count; ++l)
    {
        const float* k = knobsOf(r, l, u);
        if (truncKnob(k[0]) != 0 || std::clamp(truncKnob(k[1]), 0, 7) != wave)
            return false;
        anyDetuned = anyDetuned || k[5] > 0.001f;
        anySynced = anySynced || k[6] > 0.001f;
    }

    OscPitch pitchOf(r, u);
    const F shapeKnob = gather(r, [&](int l) { return knobsOf(r, l, u)[4]; });
    const F level = gather(r, [&](int l) { return knobsOf(r, l, u)[7]; });

    alignas(vec::kAlign) double phase[kLanes];
    alignas(vec::kAlign) double copyPhase[kLanes];
    alignas(vec::kAlign) float ratio[kLanes];
    alignas(vec::kAlign) double master[kLanes];
    alignas(vec::kAlign) float syncRatio[kLanes];
    for (int l = 0; l < kLanes; ++l)
    {
        ModState& state = stateOf(r, l, u);
        phase[l] = state.phase[0];
        copyPhase[l] = state.phase[1];
        // DETUNE's ratio, made (and kept in the voice) as the scalar step
        // makes it on the first sample: the knob holds for the sub-block.
        const float detune = knobsOf(r, l, u)[5];
        ratio[l] = anyDetuned && l < r.count && detune > 0.001f
                       ? static_cast<float>(detail::osc::detuneRatio(state, detune))
                       : 1.0f;
        // MOD's hard-sync ratio, made (and kept) as the scalar step makes it.
        const float mod = knobsOf(r, l, u)[6];
        master[l] = state.phase[2];
        syncRatio[l] = anySynced && l < r.count && mod > 0.001f
                           ? detail::osc::cachedExp2(state.coef[0], state.coef[1], mod, 3.0f * mod)
                           : 1.0f;
    }
    D phaseLo = loadLow(phase);
    D phaseHi = loadHigh(phase);
    D copyLo = loadLow(copyPhase);
    D copyHi = loadHigh(copyPhase);

    const D one = splatD(1.0);
    const D most = splatD(0.45);
    const F detune = gather(r, [&](int l) { return knobsOf(r, l, u)[5]; });
    const F detuned = gt(detune, splatF(0.001f));
    const D detunedLo = gt(lowHalf(detune), splatD(static_cast<double>(0.001f)));
    const D detunedHi = gt(highHalf(detune), splatD(static_cast<double>(0.001f)));
    const D ratioLo = lowHalf(loadF(ratio));
    const D ratioHi = highHalf(loadF(ratio));
    const F copyNorm = add(mul(detune, splatF(0.6f)), splatF(1.0f));
    const F mod = gather(r, [&](int l) { return knobsOf(r, l, u)[6]; });
    const D syncedLo = gt(lowHalf(mod), splatD(static_cast<double>(0.001f)));
    const D syncedHi = gt(highHalf(mod), splatD(static_cast<double>(0.001f)));
    const D syncLo = lowHalf(loadF(syncRatio));
    const D syncHi = highHalf(loadF(syncRatio));
    D masterLo = loadLow(master);
    D masterHi = loadHigh(master);

    // SAW x2 and SQUARE x2: the sub-oscillator an octave below, its phase
    // kept in single precision (slot 5) as the scalar step keeps it.
    F subPhase = wave >= 5 ? gather(r, [&](int l) { return stateOf(r, l, u).slot[5]; }) : zeroF();
    const auto advanceSub = [&](D dtLo, D dtHi, D & subLo, D & subHi, D & halfLo, D & halfHi)
        __attribute__((always_inline))
    {
        halfLo = mul(dtLo, splatD(0.5));
        halfHi = mul(dtHi, splatD(0.5));
        const D nextLo = add(lowHalf(subPhase), halfLo);
        const D nextHi = add(highHalf(subPhase), halfHi);
        subLo = wrapped(nextLo, bor(ge(nextLo, one), lt(nextLo, zeroD())));
        subHi = wrapped(nextHi, bor(ge(nextHi, one), lt(nextHi, zeroD())));
        subPhase = toFloat(subLo, subHi);
    };
    const auto waveAt = [&](int which, D tLo, D tHi, D dtLo, D dtHi, F shape) __attribute__((always_inline))
    {
        switch (which)
        {
        case 5:
        {
            D subLo, subHi, halfLo, halfHi;
            advanceSub(dtLo, dtHi, subLo, subHi, halfLo, halfHi);
            const F subSaw = sawHalves(subLo, subHi, halfLo, halfHi);
            const F twice = mul(splatF(2.0f), shape);
            const F depth = select(lt(splatF(1.0f), twice), splatF(1.0f), twice); // std::min
            return mul(add(sawHalves(tLo, tHi, dtLo, dtHi), mul(depth, subSaw)), splatF(0.62f));
        }
        case 6:
        {
            D subLo, subHi, halfLo, halfHi;
            advanceSub(dtLo, dtHi, subLo, subHi, halfLo, halfHi);
            const F pulse = pulseHalves(subLo, subHi, halfLo, halfHi, shape, 0.05f, 0.95f);
            return mul(add(square50Halves(tLo, tHi, dtLo, dtHi), pulse), splatF(0.62f));
        }
        case 1:
            return pulseHalves(tLo, tHi, dtLo, dtHi, shape);
        case 2:
            return triangleHalves(tLo, tHi, shape);
        case 3:
            return sineHalves(r, tLo, tHi, shape);
        case 4:
            return morphHalves(tLo, tHi, dtLo, dtHi, shape);
        default:
            return shapedSawHalves(tLo, tHi, dtLo, dtHi, shape);
        }
    };

    for (int m = 0; m < r.longest; ++m)
    {
        pitchOf.follow(input(s, u, 0, m));
        const D stepLo = pitchOf.stepLo;
        const D stepHi = pitchOf.stepHi;

        const F shape = oscShape(s, u, m, shapeKnob);

        // Hard sync: the slave runs faster and restarts with the master,
        // keeping the master's overshoot.
        D slaveLo = stepLo;
        D slaveHi = stepHi;
        if (anySynced)
        {
            slaveLo = select(syncedLo, mul(stepLo, syncLo), stepLo);
            slaveHi = select(syncedHi, mul(stepHi, syncHi), stepHi);
            masterLo = select(syncedLo, add(masterLo, stepLo), masterLo);
            masterHi = select(syncedHi, add(masterHi, stepHi), masterHi);
            const D wrapLo = band(syncedLo, ge(masterLo, one));
            const D wrapHi = band(syncedHi, ge(masterHi, one));
            if ((maskD(wrapLo) | maskD(wrapHi)) != 0)
            {
                masterLo = select(wrapLo, sub(masterLo, one), masterLo);
                masterHi = select(wrapHi, sub(masterHi, one), masterHi);
                phaseLo = select(wrapLo, mul(div(slaveLo, stepLo), masterLo), phaseLo);
                phaseHi = select(wrapHi, mul(div(slaveHi, stepHi), masterHi), phaseHi);
            }
        }

        phaseLo = advanced(phaseLo, slaveLo);
        phaseHi = advanced(phaseHi, slaveHi);

        F value = waveAt(wave, phaseLo, phaseHi, vmin(most, slaveLo), vmin(most, slaveHi), shape);

        if (anyDetuned)
        {
            // The copy a little above, on its own phase, in the lanes DETUNE
            // turns on; the others keep their second phase as it was.
            const D step2Lo = mul(slaveLo, ratioLo);
            const D step2Hi = mul(slaveHi, ratioHi);
            copyLo = select(detunedLo, advanced(copyLo, step2Lo), copyLo);
            copyHi = select(detunedHi, advanced(copyHi, step2Hi), copyHi);
            const F copy = waveAt(copyWave, copyLo, copyHi, vmin(most, step2Lo), vmin(most, step2Hi), shape);
            value = select(detuned, div(add(mul(copy, detune), value), copyNorm), value);
        }
        keep(s, u, 0, m, mul(value, level));
    }

    storeLow(phase, phaseLo);
    storeHigh(phase, phaseHi);
    storeLow(copyPhase, copyLo);
    storeHigh(copyPhase, copyHi);
    storeLow(master, masterLo);
    storeHigh(master, masterHi);
    for (int l = 0; l < r.count; ++l)
    {
        ModState& state = r.lanes[l]->voice.mods[u];
        state.phase[0] = phase[l];
        state.phase[1] = copyPhase[l];
        state.phase[2] = master[l];
    }
    if (wave >= 5)
    {
        alignas(vec::kAlign) float subs[kLanes];
        storeF(subs, subPhase);
        for (int l = 0; l < r.count; ++l)
            r.lanes[l]->voice.mods[u].slot[5] = subs[l];
    }
    pitchOf.store(r, u);
    storeOuts<1>(r, u, r.longest);
    return true;
}

// OSC in TABLE without the MOD and SYNC cables, the same table in every
// lane: the phase (and its warp by MOD, the same double-precision sin per
// lane), the band level each lane's frequency allows, and the frame pair
// each lane's SHAPE scans, read lane by lane and blended in vectors.
inline bool oscTable(LaneRun& r, int u) noexcept
{
    using detail::osc::truncKnob;
    ModuleLanes& s = *r.shared;
    if (s.pins[u][1].patched || s.pins[u][2].patched)
        return false;
    const int table = std::clamp(truncKnob(knobsOf(r, 0, u)[1]), 0, 7);
    bool anyDetuned = false;
    bool warped = false;
    for (int l = 0; l < r.count; ++l)
    {
        const float* k = knobsOf(r, l, u);
        if (truncKnob(k[0]) != 1 || std::clamp(truncKnob(k[1]), 0, 7) != table)
            return false;
        anyDetuned = anyDetuned || k[5] > 0.001f;
        warped = warped || k[6] != 0.0f; // MOD 0 leaves the phase exactly as it is
    }

    const auto knobOf = [&](int k) { return gather(r, [&](int l) { return knobsOf(r, l, u)[k]; }); };
    const Tables& set = tables();
    const double sampleRate = r.lanes[0]->engine.sampleRate;
    OscPitch pitchOf(r, u);
    const int inUse = (1 << r.count) - 1;
    const F shapeKnob = knobOf(4);
    const F level = knobOf(7);
    const F detune = knobOf(5);
    const F detuned = gt(detune, splatF(0.001f));
    const D detunedLo = gt(lowHalf(detune), splatD(static_cast<double>(0.001f)));
    const D detunedHi = gt(highHalf(detune), splatD(static_cast<double>(0.001f)));
    const F copyNorm = add(mul(detune, splatF(0.6f)), splatF(1.0f));
    const F warpKnob = knobOf(6);
    const D warpLo = mul(lowHalf(warpKnob), splatD(0.25));
    const D warpHi = mul(highHalf(warpKnob), splatD(0.25));

    alignas(vec::kAlign) double phase[kLanes];
    alignas(vec::kAlign) double copyPhase[kLanes];
    alignas(vec::kAlign) float ratio[kLanes];
    alignas(vec::kAlign) float levelFreq[kLanes]; // the frequency each lane's band level is for (slot 10)
    float bandLevel[kLanes];                      // and the level (slot 9)
    for (int l = 0; l < kLanes; ++l)
    {
        ModState& state = stateOf(r, l, u);
        phase[l] = state.phase[0];
        copyPhase[l] = state.phase[1];
        levelFreq[l] = state.slot[10];
        bandLevel[l] = state.slot[9];
        const float d = knobsOf(r, l, u)[5];
        ratio[l] = anyDetuned && l < r.count && d > 0.001f
                       ? static_cast<float>(detail::osc::detuneRatio(state, d))
                       : 1.0f;
    }
    const auto refreshLevels = [&]()
    {
        for (int l = 0; l < r.count; ++l)
            if (pitchOf.freq[l] != levelFreq[l])
            {
                levelFreq[l] = pitchOf.freq[l];
                bandLevel[l] = static_cast<float>(tableLevel(pitchOf.freq[l], sampleRate));
            }
    };
    refreshLevels();

    D phaseLo = loadLow(phase);
    D phaseHi = loadHigh(phase);
    D copyLo = loadLow(copyPhase);
    D copyHi = loadHigh(copyPhase);
    const D ratioLo = lowHalf(loadF(ratio));
    const D ratioHi = highHalf(loadF(ratio));
    const D all = allD();

    // readFrames for every lane in use from each lane's frame pair.
    const auto read = [&](D pLo, D pHi, const float* const* lo, const float* const* hi, F mix)
        __attribute__((always_inline))
    {
        alignas(vec::kAlign) double x[kLanes];
        storeLow(x, mul(pLo, splatD(static_cast<double>(kWaveCycle))));
        storeHigh(x, mul(pHi, splatD(static_cast<double>(kWaveCycle))));
        alignas(vec::kAlign) float r0[kLanes]{}, r1[kLanes]{}, h0[kLanes]{}, h1[kLanes]{}, blend[kLanes]{};
        for (int l = 0; l < r.count; ++l)
        {
            const double at = x[l];
            const int i = static_cast<int>(at > 0.0 ? (at < kWaveCycle - 1.0 ? at : kWaveCycle - 1.0) : 0.0);
            blend[l] = static_cast<float>(at - i);
            r0[l] = lo[l][i];
            r1[l] = lo[l][i + 1];
            h0[l] = hi[l][i];
            h1[l] = hi[l][i + 1];
        }
        const F t = loadF(blend);
        const F a = add(loadF(r0), mul(sub(loadF(r1), loadF(r0)), t));
        const F b = add(loadF(h0), mul(sub(loadF(h1), loadF(h0)), t));
        return add(a, mul(sub(b, a), mix));
    };

    for (int m = 0; m < r.longest; ++m)
    {
        pitchOf.follow(input(s, u, 0, m));
        if ((~maskF(eq(pitchOf.f, loadF(levelFreq))) & inUse) != 0)
            refreshLevels();
        const D stepLo = pitchOf.stepLo;
        const D stepHi = pitchOf.stepHi;

        const F shape = oscShape(s, u, m, shapeKnob);

        phaseLo = advanced(phaseLo, stepLo);
        phaseHi = advanced(phaseHi, stepHi);

        D pLo = phaseLo;
        D pHi = phaseHi;
        if (warped)
        {
            alignas(vec::kAlign) double at[kLanes];
            storeLow(at, phaseLo);
            storeHigh(at, phaseHi);
            for (int l = 0; l < r.count; ++l)
                at[l] = std::sin(detail::osc::kTwoPi * at[l]);
            for (int l = r.count; l < kLanes; ++l)
                at[l] = at[0];
            pLo = wrapped(add(mul(warpLo, loadLow(at)), phaseLo), all);
            pHi = wrapped(add(mul(warpHi, loadHigh(at)), phaseHi), all);
        }

        // framePair in every lane: the scan's two frames at the lane's level.
        alignas(vec::kAlign) float scan[kLanes];
        const F s7 = mul(splatF(7.0f), shape);
        const F q = select(gt(s7, zeroF()), select(lt(s7, splatF(7.0f)), s7, splatF(7.0f)), zeroF());
        storeF(scan, q);
        const float* lo[kLanes];
        const float* hi[kLanes];
        alignas(vec::kAlign) float frame[kLanes];
        for (int l = 0; l < kLanes; ++l)
        {
            const int j = std::min(static_cast<int>(scan[l]), kWaveFrames - 2);
            const int band = std::clamp(static_cast<int>(bandLevel[l < r.count ? l : 0]), 0, kWaveLevels - 1);
            lo[l] = set.cycle(table, j, band);
            hi[l] = set.cycle(table, j + 1, band);
            frame[l] = static_cast<float>(j);
        }
        const F mix = sub(q, loadF(frame));

        F value = read(pLo, pHi, lo, hi, mix);
        if (anyDetuned)
        {
            copyLo = select(detunedLo, advanced(copyLo, mul(stepLo, ratioLo)), copyLo);
            copyHi = select(detunedHi, advanced(copyHi, mul(stepHi, ratioHi)), copyHi);
            const F copy = read(wrapped(copyLo, all), wrapped(copyHi, all), lo, hi, mix);
            value = select(detuned, div(add(mul(copy, detune), value), copyNorm), value);
        }
        keep(s, u, 0, m, mul(value, level));
    }

    storeLow(phase, phaseLo);
    storeHigh(phase, phaseHi);
    storeLow(copyPhase, copyLo);
    storeHigh(copyPhase, copyHi);
    for (int l = 0; l < r.count; ++l)
    {
        ModState& state = r.lanes[l]->voice.mods[u];
        state.phase[0] = phase[l];
        state.phase[1] = copyPhase[l];
        state.slot[10] = levelFreq[l];
        state.slot[9] = bandLevel[l];
    }
    pitchOf.store(r, u);
    storeOuts<1>(r, u, r.longest);
    return true;
}

// OSC in FM without the SYNC cable, the same ratio (WAVE) in every lane:
// two sine operators, the modulator's feedback from SHAPE and its depth
// from MOD, each phase in double precision and each sin per lane, as the
// scalar step has them.
inline bool oscFm(LaneRun& r, int u) noexcept
{
    using detail::osc::truncKnob;
    ModuleLanes& s = *r.shared;
    if (s.pins[u][2].patched)
        return false;
    const int wave = std::clamp(truncKnob(knobsOf(r, 0, u)[1]), 0, 7);
    for (int l = 0; l < r.count; ++l)
    {
        const float* k = knobsOf(r, l, u);
        if (truncKnob(k[0]) != 3 || std::clamp(truncKnob(k[1]), 0, 7) != wave)
            return false;
    }
    const bool pmPatched = s.pins[u][1].patched;
    const auto knobOf = [&](int k) { return gather(r, [&](int l) { return knobsOf(r, l, u)[k]; }); };

    OscPitch pitchOf(r, u);
    const F shapeKnob = knobOf(4);
    const F level = knobOf(7);
    const F spread = add(mul(knobOf(5), splatF(0.004f)), splatF(1.0f));
    const D spreadLo = lowHalf(spread);
    const D spreadHi = highHalf(spread);
    const F depth = mul(knobOf(6), splatF(6.0f));
    const D ratio = splatD(static_cast<double>(kFmRatios[wave]));
    const D twoPi = splatD(detail::osc::kTwoPi);

    alignas(vec::kAlign) double phase[kLanes];
    alignas(vec::kAlign) double modPhase[kLanes];
    for (int l = 0; l < kLanes; ++l)
    {
        const ModState& state = stateOf(r, l, u);
        phase[l] = state.phase[0];
        modPhase[l] = state.phase[1];
    }
    F last = gather(r, [&](int l) { return stateOf(r, l, u).slot[8]; }); // the modulator's last output
    D phaseLo = loadLow(phase);
    D phaseHi = loadHigh(phase);
    D modLo = loadLow(modPhase);
    D modHi = loadHigh(modPhase);
    const F half = splatF(0.5f);

    for (int m = 0; m < r.longest; ++m)
    {
        pitchOf.follow(input(s, u, 0, m));
        const D stepLo = pitchOf.stepLo;
        const D stepHi = pitchOf.stepHi;

        const F shape = oscShape(s, u, m, shapeKnob);

        phaseLo = advanced(phaseLo, stepLo);
        phaseHi = advanced(phaseHi, stepHi);
        modLo = advanced(modLo, mul(spreadLo, mul(ratio, stepLo)));
        modHi = advanced(modHi, mul(spreadHi, mul(ratio, stepHi)));

        const F feedback =
            select(gt(shape, half), mul(splatF(1.5f), sub(mul(splatF(2.0f), shape), splatF(1.0f))), zeroF());
        const F modulator =
            perLane(r, add(toFloat(mul(twoPi, modLo), mul(twoPi, modHi)), mul(feedback, last)),
                    [](float x) { return std::sin(x); });
        last = modulator;
        const F pm = pmPatched ? mul(splatF(2.0f), input(s, u, 1, m)) : zeroF();
        const F carrier =
            perLane(r, add(add(toFloat(mul(twoPi, phaseLo), mul(twoPi, phaseHi)), mul(depth, modulator)), pm),
                    [](float x) { return std::sin(x); });
        keep(s, u, 0, m, mul(carrier, level));
    }

    storeLow(phase, phaseLo);
    storeHigh(phase, phaseHi);
    storeLow(modPhase, modLo);
    storeHigh(modPhase, modHi);
    alignas(vec::kAlign) float lasts[kLanes];
    storeF(lasts, last);
    for (int l = 0; l < r.count; ++l)
    {
        ModState& state = r.lanes[l]->voice.mods[u];
        state.phase[0] = phase[l];
        state.phase[1] = modPhase[l];
        state.slot[8] = lasts[l];
    }
    pitchOf.store(r, u);
    storeOuts<1>(r, u, r.longest);
    return true;
}

// OSC in lanes: ANALOG, TABLE or FM where their lane steps take it.
inline bool osc(LaneRun& r, int u) noexcept
{
    return oscAnalog(r, u) || oscTable(r, u) || oscFm(r, u);
}

// Knob k of module u in every lane.
inline F knob(const LaneRun& r, int u, int k) noexcept
{
    return gather(r, [&](int l) { return knobsOf(r, l, u)[k]; });
}

// A one-output module whose value at each sample is `value(m)`.
template <typename Value> [[gnu::flatten]] inline bool eachSample(LaneRun& r, int u, Value value) noexcept
{
    ModuleLanes& s = *r.shared;
    for (int m = 0; m < r.longest; ++m)
        keep(s, u, 0, m, value(m));
    storeOuts<1>(r, u, r.longest);
    return true;
}

// NOISE: each lane draws from its own voice's generator, sample by sample,
// as the voice alone does (a module's span draws all its samples before the
// next module draws, in lanes as alone).
inline bool noise(LaneRun& r, int u) noexcept
{
    if (silentWhenOff(r, u, 1, 1))
        return true;
    ModuleLanes& s = *r.shared;

    const F colour = knob(r, u, 0);
    const F level = knob(r, u, 1);
    const F off = le(level, zeroF()); // no draw and silent, as LEVEL 0 is alone
    const int drawing = ~maskF(off) & ((1 << r.count) - 1);
    const F pole = sub(splatF(1.0f), mul(splatF(0.985f), colour));
    const F gain = add(splatF(1.0f), mul(splatF(3.0f), colour));
    F held = gather(r, [&](int l) { return stateOf(r, l, u).slot[0]; });

    for (int m = 0; m < r.longest; ++m)
    {
        alignas(vec::kAlign) float white[kLanes]{};
        for (int l = 0; l < r.count; ++l)
            if ((drawing >> l) & 1)
                white[l] = 2.0f * r.lanes[l]->voice.random.nextFloat() - 1.0f;
        held = select(off, held, add(held, mul(sub(loadF(white), held), pole)));
        keep(s, u, 0, m, select(off, zeroF(), mul(level, mul(gain, held))));
    }

    alignas(vec::kAlign) float v[kLanes];
    storeF(v, held);
    for (int l = 0; l < r.count; ++l)
        r.lanes[l]->voice.mods[u].slot[0] = v[l];
    storeOuts<1>(r, u, r.longest);
    return true;
}

// S&H: each lane takes IN on its own rising TRIG and holds it; with no
// input on TRIG it holds what it has.
inline bool sampleHold(LaneRun& r, int u) noexcept
{
    ModuleLanes& s = *r.shared;
    const bool triggered = s.layer.modules[static_cast<size_t>(u)].inCount[1] != 0;
    F held = gather(r, [&](int l) { return stateOf(r, l, u).slot[0]; });
    F edge = triggered ? gatherMask(r, [&](int l) { return stateOf(r, l, u).edge; }) : zeroF();
    for (int m = 0; m < r.longest; ++m)
    {
        if (triggered)
        {
            const F high = gt(input(s, u, 1, m), splatF(0.5f));
            held = select(bandnot(edge, high), input(s, u, 0, m), held);
            edge = high;
        }
        keep(s, u, 0, m, held);
    }
    alignas(vec::kAlign) float v[kLanes];
    alignas(vec::kAlign) std::int32_t edges[kLanes];
    storeF(v, held);
    storeI(edges, asI(edge));
    for (int l = 0; l < r.count; ++l)
    {
        ModState& state = r.lanes[l]->voice.mods[u];
        state.slot[0] = v[l];
        state.edge = edges[l] != 0;
    }
    storeOuts<1>(r, u, r.longest);
    return true;
}

// CLOCK: each lane's gate from the song position at its own RATE, WIDTH and
// SWING, as the scalar step makes it.
inline bool clock(LaneRun& r, int u) noexcept
{
    const ModuleLanes& s = *r.shared;
    double beats[kLanes];
    float swing[kLanes];
    float width[kLanes];
    for (int l = 0; l < r.count; ++l)
    {
        const float* k = knobsOf(r, l, u);
        beats[l] = getDivBeats(knobIndex(k[0]));
        swing[l] = k[2];
        width[l] = (1.0f - 0.5f * k[2]) * k[1];
    }
    return eachSample(r, u,
                      [&](int m)
                      {
                          alignas(vec::kAlign) float gates[kLanes]{};
                          for (int l = 0; l < r.count; ++l)
                          {
                              const double x = s.beats[m] / beats[l];
                              const double cycle = std::floor(x);
                              double f = x - cycle;
                              if ((static_cast<std::int64_t>(cycle) & 1) != 0)
                                  f = f - 0.5f * swing[l];
                              gates[l] = f >= 0.0 && f < width[l] ? 1.0f : 0.0f;
                          }
                          for (int l = r.count; l < kLanes; ++l)
                              gates[l] = gates[0];
                          return loadF(gates);
                      });
}

// CONTROLS: the wheel, expression and the two macros, the same in every lane.
inline bool controls(LaneRun& r, int u) noexcept
{
    ModuleLanes& s = *r.shared;
    const Engine& e = r.lanes[0]->engine;
    const F values[4] = {splatF(e.wheel), splatF(e.expression),
                         splatF(e.params != nullptr ? e.params[paramMacro1] : 0.0f),
                         splatF(e.params != nullptr ? e.params[paramMacro2] : 0.0f)};
    for (int m = 0; m < r.longest; ++m)
        for (int k = 0; k < 4; ++k)
            keep(s, u, k, m, values[k]);
    storeOuts<4>(r, u, r.longest);
    return true;
}

// QUANTIZE: each lane's pitch pulled to the scale, through the scalar step's
// quantise.
inline bool quantize(LaneRun& r, int u) noexcept
{
    const ModuleLanes& s = *r.shared;
    int scales[kLanes];
    for (int l = 0; l < r.count; ++l)
        scales[l] = detail::proc::truncKnob(knobsOf(r, l, u)[0]);
    return eachSample(r, u,
                      [&](int m)
                      {
                          alignas(vec::kAlign) float v[kLanes];
                          storeF(v, input(s, u, 0, m));
                          for (int l = 0; l < r.count; ++l)
                              v[l] = quantise(v[l], scales[l]);
                          for (int l = r.count; l < kLanes; ++l)
                              v[l] = v[0];
                          return loadF(v);
                      });
}

// LOGIC: the gate of A and B by MODE, the same MODE in every lane.
inline bool logic(LaneRun& r, int u) noexcept
{
    using detail::proc::truncKnob;
    const int mode = truncKnob(knobsOf(r, 0, u)[0]);
    if (!sameInEveryLane(r, [&](int l) { return truncKnob(knobsOf(r, l, u)[0]); }))
        return false;
    const ModuleLanes& s = *r.shared;
    const F half = splatF(0.5f);
    const F one = splatF(1.0f);
    return eachSample(r, u,
                      [&](int m)
                      {
                          const F a = gt(input(s, u, 0, m), half);
                          const F b = gt(input(s, u, 1, m), half);
                          F out;
                          switch (mode)
                          {
                          case 0:
                              out = band(a, b);
                              break;
                          case 1:
                              out = bor(a, b);
                              break;
                          case 2:
                              out = asF(bandnot(asI(band(a, b)), asI(bor(a, b)))); // a != b
                              break;
                          case 3:
                              out = bandnot(band(a, b), asF(splatI(-1)));
                              break;
                          default:
                              out = bandnot(a, asF(splatI(-1)));
                              break;
                          }
                          return band(out, one);
                      });
}

// LFO: every wave, SYNC choice and KEY RESET, the same in every lane, each
// lane at its own RATE and PHASE. Its position is the engine's clock (FREE),
// the song position (SYNC) or, with KEY RESET or an input patched, a phase
// of the voice's own; each the same double-precision sums as the voice
// alone. S&H and DRIFT hash each lane's own cycle number. A lane whose
// AMOUNT is 0 is silent and keeps its phase and RESET edge.
inline bool lfo(LaneRun& r, int u) noexcept
{
    if (silentWhenOff(r, u, 3, 2))
        return true;
    ModuleLanes& s = *r.shared;
    const bool ratePatched = s.pins[u][0].patched;
    const bool resetPatched = s.pins[u][1].patched;
    const float* first = knobsOf(r, 0, u);
    const int wave = knobIndex(first[0]);
    const int sync = knobIndex(first[2]);
    const bool keyReset = first[4] >= 0.5f;
    for (int l = 1; l < r.count; ++l)
    {
        const float* k = knobsOf(r, l, u);
        if (knobIndex(k[0]) != wave || knobIndex(k[2]) != sync || (k[4] >= 0.5f) != keyReset)
            return false;
    }
    const bool synced = sync >= 1; // a SYNC between 0 and 1 is still FREE
    const bool ownPhase = !synced && (keyReset || ratePatched || resetPatched);
    const bool hashed = wave < 0 || wave > 4;

    const F amount = knob(r, u, 3);
    const F off = le(amount, zeroF()); // switched off: both outputs 0 (NaN runs on)
    const F rateKnob = knob(r, u, 1);
    const F offset = knob(r, u, 5);
    const D rateLo = lowHalf(rateKnob);
    const D rateHi = highHalf(rateKnob);
    const D offsetLo = lowHalf(offset);
    const D offsetHi = highHalf(offset);
    const D all = allD();
    const F one = splatF(1.0f);
    const F half = splatF(0.5f);

    alignas(vec::kAlign) double phase[kLanes];
    alignas(vec::kAlign) double start[kLanes];
    alignas(vec::kAlign) std::int32_t edges[kLanes];
    std::int64_t seeds[kLanes];
    const int wind = std::clamp(static_cast<int>(r.lanes[0]->voice.layer), 0, kNumWinds - 1);
    for (int l = 0; l < kLanes; ++l)
    {
        const ModState& state = stateOf(r, l, u);
        const Engine::Voice& voice = voiceOf(r, l);
        phase[l] = state.phase[0];
        start[l] = keyReset ? voice.startBeat : 0.0;
        edges[l] = state.edge ? -1 : 0;
        seeds[l] = detail::noiseStream(keyReset ? static_cast<std::uint32_t>(voice.age)
                                                : static_cast<std::uint32_t>(u + 31 * wind));
    }
    D phaseLo = loadLow(phase);
    D phaseHi = loadHigh(phase);
    const D startLo = loadLow(start);
    const D startHi = loadHigh(start);
    F edge = asF(loadI(edges));
    const D syncBeats = splatD(synced ? getLfoSyncBeats(sync) : 1.0);
    const D rate = splatD(r.lanes[0]->engine.sampleRate);

    // The lanes switched off, as masks of the two halves' doubles.
    alignas(vec::kAlign) std::int32_t offLanes[kLanes];
    storeI(offLanes, asI(off));
    alignas(vec::kAlign) double keepLanes[kLanes];
    for (int l = 0; l < kLanes; ++l)
        keepLanes[l] = offLanes[l] != 0 ? 1.0 : 0.0;
    const D stayLo = gt(loadLow(keepLanes), zeroD());
    const D stayHi = gt(loadHigh(keepLanes), zeroD());

    for (int m = 0; m < r.longest; ++m)
    {
        // A rising RESET (in the lanes switched on) starts the phase again.
        if (resetPatched)
        {
            const F reset = gt(input(s, u, 1, m), half);
            const F restart = bandnot(off, bandnot(edge, reset));
            edge = select(off, edge, reset);
            if (maskF(restart) != 0)
            {
                alignas(vec::kAlign) std::int32_t restarting[kLanes];
                storeI(restarting, asI(restart));
                storeLow(phase, phaseLo);
                storeHigh(phase, phaseHi);
                for (int l = 0; l < kLanes; ++l)
                    if (restarting[l] != 0)
                        phase[l] = 0.0;
                phaseLo = loadLow(phase);
                phaseHi = loadHigh(phase);
            }
        }

        D xLo, xHi;
        if (synced)
        {
            const D beat = splatD(s.beats[m]);
            xLo = add(div(sub(beat, startLo), syncBeats), offsetLo);
            xHi = add(div(sub(beat, startHi), syncBeats), offsetHi);
        }
        else if (ownPhase)
        {
            // The RATE input in octaves, 0 (unpatched or resting) leaving RATE as it is.
            const F rateIn = input(s, u, 0, m);
            F multiplier = one;
            const int moved = ~maskF(eq(rateIn, zeroF())) & ((1 << r.count) - 1);
            if (moved != 0)
            {
                alignas(vec::kAlign) float in[kLanes];
                alignas(vec::kAlign) float times[kLanes];
                storeF(in, rateIn);
                for (int l = 0; l < kLanes; ++l)
                    times[l] = (moved >> l) & 1 ? std::exp2(std::clamp(in[l], -8.0f, 8.0f)) : 1.0f;
                multiplier = loadF(times);
            }
            const F perSecond = mul(multiplier, rateKnob);
            phaseLo = select(stayLo, phaseLo, add(phaseLo, div(lowHalf(perSecond), rate)));
            phaseHi = select(stayHi, phaseHi, add(phaseHi, div(highHalf(perSecond), rate)));
            xLo = add(offsetLo, phaseLo);
            xHi = add(offsetHi, phaseHi);
        }
        else
        {
            const D time = splatD(s.times[m]);
            xLo = add(mul(rateLo, time), offsetLo);
            xHi = add(mul(rateHi, time), offsetHi);
        }

        F v;
        if (hashed)
        {
            // S&H and DRIFT: each lane's cycle number and fraction, hashed.
            alignas(vec::kAlign) double x[kLanes];
            storeLow(x, xLo);
            storeHigh(x, xHi);
            alignas(vec::kAlign) float values[kLanes]{};
            for (int l = 0; l < r.count; ++l)
            {
                const double cycle = std::floor(x[l]);
                const auto n = static_cast<std::int64_t>(cycle);
                const auto f = static_cast<float>(x[l] - cycle);
                values[l] = wave == 5 ? 2.0f * hashNoise(seeds[l], n) - 1.0f
                                      : 2.0f * detail::driftValue(seeds[l], n, f) - 1.0f;
            }
            for (int l = r.count; l < kLanes; ++l)
                values[l] = values[0];
            v = loadF(values);
        }
        else
        {
            const F f = toFloat(wrapped(xLo, all), wrapped(xHi, all));
            switch (wave)
            {
            case 0:
                v = perLane(r, f, [](float x) { return std::sin(6.2831853f * x); });
                break;
            case 1:
                v = sub(one, mul(splatF(4.0f), absolute(sub(f, half))));
                break;
            case 2:
                v = sub(one, mul(splatF(2.0f), f));
                break;
            case 3:
                v = sub(mul(splatF(2.0f), f), one);
                break;
            default:
                v = select(lt(f, half), one, splatF(-1.0f));
                break;
            }
        }
        keep(s, u, 0, m, select(off, zeroF(), mul(amount, v)));
        keep(s, u, 1, m, select(off, zeroF(), mul(amount, add(mul(half, v), half))));
    }

    if (ownPhase || resetPatched)
    {
        storeLow(phase, phaseLo);
        storeHigh(phase, phaseHi);
        storeI(edges, asI(edge));
        for (int l = 0; l < r.count; ++l)
        {
            ModState& state = r.lanes[l]->voice.mods[u];
            state.phase[0] = phase[l];
            if (resetPatched)
                state.edge = edges[l] != 0;
        }
    }
    storeOuts<2>(r, u, r.longest);
    return true;
}

// MIX: inputs 1..4, knobs 1..4.
inline bool mix(LaneRun& r, int u) noexcept
{
    const ModuleLanes& s = *r.shared;
    const F k0 = knob(r, u, 0), k1 = knob(r, u, 1), k2 = knob(r, u, 2), k3 = knob(r, u, 3);
    return eachSample(r, u,
                      [&](int m)
                      {
                          const F ab = add(mul(input(s, u, 0, m), k0), mul(input(s, u, 1, m), k1));
                          return add(add(ab, mul(input(s, u, 2, m), k2)), mul(input(s, u, 3, m), k3));
                      });
}

// XFADE: inputs A, B, CV; knob POSITION.
inline bool xfade(LaneRun& r, int u) noexcept
{
    const ModuleLanes& s = *r.shared;
    const F position = knob(r, u, 0);
    const F zero = zeroF();
    const F one = splatF(1.0f);
    return eachSample(r, u,
                      [&](int m)
                      {
                          const F v = add(input(s, u, 2, m), position);
                          const F p = select(lt(v, zero), zero, select(lt(one, v), one, v));
                          return add(mul(input(s, u, 1, m), p), mul(input(s, u, 0, m), sub(one, p)));
                      });
}

// RING: inputs A, B; knob MIX. Without B, A passes unchanged.
inline bool ring(LaneRun& r, int u) noexcept
{
    const ModuleLanes& s = *r.shared;
    if (!s.pins[u][1].patched)
        return eachSample(r, u, [&](int m) { return input(s, u, 0, m); });
    const F amount = knob(r, u, 0);
    const F dry = sub(splatF(1.0f), amount);
    return eachSample(r, u,
                      [&](int m)
                      {
                          const F a = input(s, u, 0, m);
                          const F product = mul(mul(input(s, u, 1, m), a), amount);
                          return add(mul(dry, a), mul(product, splatF(1.4f)));
                      });
}

// SCALE: input IN; knobs SCALE, OFFSET.
inline bool scale(LaneRun& r, int u) noexcept
{
    const ModuleLanes& s = *r.shared;
    const F k0 = knob(r, u, 0), k1 = knob(r, u, 1);
    return eachSample(r, u, [&](int m) { return add(mul(input(s, u, 0, m), k0), k1); });
}

inline bool constant(LaneRun& r, int u) noexcept
{
    const F value = knob(r, u, 0);
    return eachSample(r, u, [&](int) { return value; });
}

// MATH: inputs A, B; knob MODE, the same in every lane.
inline bool math(LaneRun& r, int u) noexcept
{
    using detail::proc::truncKnob;
    const int mode = truncKnob(knobsOf(r, 0, u)[0]);
    if (!sameInEveryLane(r, [&](int l) { return truncKnob(knobsOf(r, l, u)[0]); }))
        return false;
    const ModuleLanes& s = *r.shared;
    return eachSample(r, u,
                      [&](int m)
                      {
                          const F a = input(s, u, 0, m);
                          const F b = input(s, u, 1, m);
                          switch (mode)
                          {
                          case 0:
                              return add(a, b);
                          case 1:
                              return sub(a, b);
                          case 2:
                              return mul(a, b);
                          case 3:
                              return vmin(b, a); // std::min: b < a ? b : a
                          case 4:
                              return vmax(b, a); // std::max: a < b ? b : a
                          default:
                              return absolute(sub(a, b));
                          }
                      });
}

// FOLD: inputs IN, FOLD; knobs FOLD, SYMMETRY, MIX.
inline bool fold(LaneRun& r, int u) noexcept
{
    const ModuleLanes& s = *r.shared;
    const F amount = knob(r, u, 0);
    const F symmetry = mul(splatF(0.5f), knob(r, u, 1));
    const F wet = knob(r, u, 2);
    const F dry = sub(splatF(1.0f), wet);
    return eachSample(r, u,
                      [&](int m)
                      {
                          const F x = input(s, u, 0, m);
                          const F g = vmax(zeroF(), mul(add(input(s, u, 1, m), splatF(1.0f)), amount));
                          const F angle = mul(add(mul(g, x), symmetry), splatF(detail::proc::kHalfPiF));
                          return add(mul(dry, x),
                                     mul(wet, perLane(r, angle, [](float a) { return std::sin(a); })));
                      });
}

// SLEW (input IN; knobs RISE, FALL) and FOLLOW (input IN; knobs ATTACK,
// RELEASE, GAIN): a one-pole towards the input, rising and falling by
// coef[0] and coef[1]; slot 0 is the output.
template <bool Follow> inline bool slew(LaneRun& r, int u) noexcept
{
    const ModuleLanes& s = *r.shared;
    const F rise = gather(r, [&](int l) { return stateOf(r, l, u).coef[0]; });
    const F fall = gather(r, [&](int l) { return stateOf(r, l, u).coef[1]; });
    const F gain = Follow ? knob(r, u, 2) : zeroF();
    F held = gather(r, [&](int l) { return stateOf(r, l, u).slot[0]; });
    eachSample(r, u,
               [&](int m)
               {
                   F x = input(s, u, 0, m);
                   if constexpr (Follow)
                       x = mul(absolute(x), gain);
                   const F factor = select(gt(x, held), rise, fall);
                   held = add(held, mul(sub(x, held), factor));
                   return held;
               });
    alignas(vec::kAlign) float v[kLanes];
    storeF(v, held);
    for (int l = 0; l < r.count; ++l)
        r.lanes[l]->voice.mods[u].slot[0] = v[l];
    return true;
}

// DRIVE: input IN; knobs DRIVE, TYPE (the same in every lane), TONE, LEVEL;
// coef[0] the tone factor, slot 0 the tone low-pass.
inline bool drive(LaneRun& r, int u) noexcept
{
    using detail::proc::truncKnob;
    const int type = truncKnob(knobsOf(r, 0, u)[1]);
    if (!sameInEveryLane(r, [&](int l) { return truncKnob(knobsOf(r, l, u)[1]); }))
        return false;
    const ModuleLanes& s = *r.shared;
    const F amount = knob(r, u, 0);
    const F gain = add(mul(mul(splatF(20.0f), amount), amount), splatF(1.0f));
    const F level = knob(r, u, 3);
    const F norm = add(mul(splatF(0.5f), amount), splatF(1.0f));
    const F tone = gather(r, [&](int l) { return stateOf(r, l, u).coef[0]; });
    F held = gather(r, [&](int l) { return stateOf(r, l, u).slot[0]; });
    eachSample(r, u,
               [&](int m)
               {
                   const F y = mul(gain, input(s, u, 0, m));
                   F shaped;
                   switch (type)
                   {
                   case 1:
                   {
                       const F lo = splatF(-1.0f);
                       const F hi = splatF(1.0f);
                       shaped = select(lt(y, lo), lo, select(lt(hi, y), hi, y));
                       break;
                   }
                   case 2:
                       shaped = perLane(r, y, [](float v) { return std::tanh(v + 0.25f) - 0.24491866f; });
                       break;
                   case 3:
                       shaped = perLane(r, y,
                                        [](float v)
                                        { return std::copysign(1.0f - std::exp(-3.0f * std::abs(v)), v); });
                       break;
                   default:
                       shaped = perLane(r, y, [](float v) { return std::tanh(v); });
                       break;
                   }
                   held = add(held, mul(sub(shaped, held), tone));
                   return div(mul(held, level), norm);
               });
    alignas(vec::kAlign) float v[kLanes];
    storeF(v, held);
    for (int l = 0; l < r.count; ++l)
        r.lanes[l]->voice.mods[u].slot[0] = v[l];
    return true;
}

// COMPARE: inputs A, B; knob THRESHOLD (used when B is unpatched); outputs
// GATE, NOT.
inline bool compare(LaneRun& r, int u) noexcept
{
    ModuleLanes& s = *r.shared;
    const bool bPatched = s.pins[u][1].patched;
    const F threshold = knob(r, u, 0);
    const F one = splatF(1.0f);
    for (int m = 0; m < r.longest; ++m)
    {
        const F b = bPatched ? input(s, u, 1, m) : threshold;
        const F above = gt(input(s, u, 0, m), b);
        keep(s, u, 0, m, band(above, one));
        keep(s, u, 1, m, bandnot(above, one));
    }
    storeOuts<2>(r, u, r.longest);
    return true;
}

// RANDOM in NOTE mode in every lane: the value drawn at the note's start.
inline bool randomNote(LaneRun& r, int u) noexcept
{
    const int mode = knobIndex(knobsOf(r, 0, u)[0]);
    for (int l = 1; l < r.count; ++l)
        if ((knobIndex(knobsOf(r, l, u)[0]) == 1) != (mode == 1) ||
            (knobIndex(knobsOf(r, l, u)[0]) == 2) != (mode == 2))
            return false;
    const F amount = knob(r, u, 2);
    if (mode != 1 && mode != 2)
    {
        const F value = mul(
            sub(mul(splatF(2.0f), gather(r, [&](int l) { return voiceOf(r, l).noteRandom; })), splatF(1.0f)),
            amount);
        return eachSample(r, u, [&](int) { return value; });
    }

    // DRIFT and STEP on the engine's clock: each lane hashes its own note's
    // stream at its own RATE.
    std::int64_t seeds[kLanes];
    float rates[kLanes];
    for (int l = 0; l < r.count; ++l)
    {
        seeds[l] = detail::noiseStream(static_cast<std::uint32_t>(u) +
                                       7u * static_cast<std::uint32_t>(voiceOf(r, l).age));
        rates[l] = knobsOf(r, l, u)[1];
    }
    const ModuleLanes& s = *r.shared;
    return eachSample(r, u,
                      [&](int m)
                      {
                          alignas(vec::kAlign) float values[kLanes]{};
                          const double time = s.times[m];
                          for (int l = 0; l < r.count; ++l)
                          {
                              float v;
                              if (mode == 1)
                              {
                                  const double x = rates[l] * time;
                                  const double cycle = std::floor(x);
                                  v = detail::driftValue(seeds[l], static_cast<std::int64_t>(cycle),
                                                         static_cast<float>(x - cycle));
                              }
                              else
                                  v = hashNoise(seeds[l],
                                                static_cast<std::int64_t>(std::floor(rates[l] * time)));
                              values[l] = v;
                          }
                          for (int l = r.count; l < kLanes; ++l)
                              values[l] = values[0];
                          return mul(sub(mul(splatF(2.0f), loadF(values)), splatF(1.0f)), amount);
                      });
}

// VOWEL: inputs IN, VOWEL; knobs VOWEL, RES, MIX. Three band-passes.
inline bool vowel(LaneRun& r, int u) noexcept
{
    ModuleLanes& s = *r.shared;
    const double sampleRate = r.lanes[0]->engine.sampleRate;
    const F wet = knob(r, u, 2);
    const F dry = sub(splatF(1.0f), wet);

    alignas(vec::kAlign) float coef[4][kLanes];
    alignas(vec::kAlign) std::int32_t countdown[kLanes];
    float memo[kLanes][2]; // the position each lane's factors were made from
    for (int l = 0; l < kLanes; ++l)
    {
        const ModState& state = stateOf(r, l, u);
        for (int n = 0; n < 4; ++n)
            coef[n][l] = state.coef[n];
        countdown[l] = state.countdown;
        memo[l][0] = state.aux[0];
        memo[l][1] = state.aux[1];
    }
    F slots[6];
    for (int n = 0; n < 6; ++n)
        slots[n] = gather(r, [&](int l) { return stateOf(r, l, u).slot[n]; });
    alignas(vec::kAlign) float memoPosition[kLanes];
    alignas(vec::kAlign) float memoMade[kLanes];
    for (int l = 0; l < kLanes; ++l)
    {
        memoPosition[l] = memo[l][0];
        memoMade[l] = memo[l][1];
    }
    F memoV = loadF(memoPosition);
    F madeV = loadF(memoMade);
    F dampingV = loadF(coef[3]);
    const F vowelKnob = knob(r, u, 0);
    const F refreshDamping = sub(splatF(0.5f), mul(splatF(0.46f), knob(r, u, 1)));

    for (int m = 0; m < r.longest; ++m)
    {
        F dueLanes;
        const int due = refreshesDue(r, countdown, dueLanes);
        if (due != 0)
        {
            // The damping in every due lane; the formant factors only in
            // the lanes whose position moved.
            dampingV = select(dueLanes, refreshDamping, dampingV);
            const F in = input(s, u, 1, m);
            const F position = add(mul(splatF(0.5f), in), vowelKnob);
            const int fresh =
                maskF(bandnot(band(eq(position, memoV), eq(madeV, splatF(1.0f))), dueLanes)) & due;
            if (fresh != 0)
            {
                alignas(vec::kAlign) float vowelIn[kLanes];
                storeF(vowelIn, in);
                for (int l = 0; l < r.count; ++l)
                {
                    if (((fresh >> l) & 1) == 0)
                        continue;
                    float made[4];
                    for (int n = 0; n < 4; ++n)
                        made[n] = coef[n][l];
                    detail::proc::vowelCoefficients(made, memo[l], knobsOf(r, l, u), vowelIn[l], sampleRate);
                    for (int n = 0; n < 3; ++n)
                        coef[n][l] = made[n];
                    memoPosition[l] = memo[l][0];
                    memoMade[l] = memo[l][1];
                }
                memoV = loadF(memoPosition);
                madeV = loadF(memoMade);
            }
        }

        const F x = input(s, u, 0, m);
        const F damping = dampingV;
        const F twice = mul(splatF(2.0f), damping);
        const F b1 = svf(x, loadF(coef[0]), damping, slots[0], slots[1]).band;
        const F b2 = svf(x, loadF(coef[1]), damping, slots[2], slots[3]).band;
        const F b3 = svf(x, loadF(coef[2]), damping, slots[4], slots[5]).band;
        const F bands =
            add(add(mul(twice, b1), mul(mul(twice, b2), splatF(0.7f))), mul(mul(twice, b3), splatF(0.45f)));
        keep(s, u, 0, m, add(mul(dry, x), mul(wet, bands)));
    }

    storeF(coef[3], dampingV);
    alignas(vec::kAlign) float held[6][kLanes];
    for (int n = 0; n < 6; ++n)
        storeF(held[n], slots[n]);
    for (int l = 0; l < r.count; ++l)
    {
        ModState& state = r.lanes[l]->voice.mods[u];
        for (int n = 0; n < 6; ++n)
            state.slot[n] = held[n][l];
        for (int n = 0; n < 4; ++n)
            state.coef[n] = coef[n][l];
        state.aux[0] = memo[l][0];
        state.aux[1] = memo[l][1];
        state.countdown = countdown[l];
    }
    storeOuts<1>(r, u, r.longest);
    return true;
}

// SINE: inputs PITCH, PM; knobs PITCH, FINE, KEY, PM, LEVEL.
inline bool sine(LaneRun& r, int u) noexcept
{
    ModuleLanes& s = *r.shared;
    const double sampleRate = r.lanes[0]->engine.sampleRate;
    const F pitch = knob(r, u, 0);
    const F fine = mul(knob(r, u, 1), splatF(0.01f));
    const F keyed = gatherMask(r, [&](int l) { return knobsOf(r, l, u)[2] >= 0.5f; });
    const F depth = knob(r, u, 3);
    const F level = knob(r, u, 4);
    alignas(vec::kAlign) double phase[kLanes];
    alignas(vec::kAlign) float freq[kLanes];
    struct Pitch
    {
        float slot[2];
    } pitches[kLanes];
    for (int l = 0; l < kLanes; ++l)
    {
        const ModState& state = stateOf(r, l, u);
        phase[l] = state.phase[0];
        pitches[l] = {{state.slot[0], state.slot[1]}};
    }
    D phaseLo = loadLow(phase);
    D phaseHi = loadHigh(phase);
    const D rate = splatD(sampleRate);
    const D one = splatD(1.0);
    const D zero = zeroD();
    const D all = allD();
    alignas(vec::kAlign) float key[kLanes];
    for (int l = 0; l < kLanes; ++l)
    {
        freq[l] = pitches[l].slot[0];
        key[l] = pitches[l].slot[1];
    }
    F freqV = loadF(freq);
    F keyV = loadF(key);
    D stepLo = div(lowHalf(freqV), rate);
    D stepHi = div(highHalf(freqV), rate);
    const int inUse = (1 << r.count) - 1;

    for (int m = 0; m < r.longest; ++m)
    {
        const F kbSemis = mul(loadF(s.kbOcts[m]), splatF(12.0f));
        const F semitones = add(
            add(add(add(mul(splatF(12.0f), input(s, u, 0, m)), band(keyed, kbSemis)), splatF(60.0f)), pitch),
            fine);
        // sinePitch in the lanes whose pitch moved; the phase steps are
        // divided again only then.
        if ((~maskF(band(eq(semitones, keyV), gt(freqV, zeroF()))) & inUse) != 0)
        {
            alignas(vec::kAlign) float st[kLanes];
            storeF(st, semitones);
            for (int l = 0; l < r.count; ++l)
                freq[l] = sinePitch(pitches[l], st[l], sampleRate);
            for (int l = r.count; l < kLanes; ++l)
                freq[l] = freq[0];
            for (int l = 0; l < kLanes; ++l)
                key[l] = pitches[l < r.count ? l : 0].slot[1];
            freqV = loadF(freq);
            keyV = loadF(key);
            stepLo = div(lowHalf(freqV), rate);
            stepHi = div(highHalf(freqV), rate);
        }
        const D nextLo = add(phaseLo, stepLo);
        const D nextHi = add(phaseHi, stepHi);
        phaseLo = wrapped(nextLo, bor(ge(nextLo, one), lt(nextLo, zero)));
        phaseHi = wrapped(nextHi, bor(ge(nextHi, one), lt(nextHi, zero)));

        const F pm = mul(input(s, u, 1, m), depth);
        const F cycle =
            toFloat(wrapped(add(phaseLo, lowHalf(pm)), all), wrapped(add(phaseHi, highHalf(pm)), all));
        const F wave = perLane(r, cycle, [](float x) { return std::sin(6.2831853f * x); });
        keep(s, u, 0, m, mul(level, wave));
    }

    storeLow(phase, phaseLo);
    storeHigh(phase, phaseHi);
    for (int l = 0; l < r.count; ++l)
    {
        ModState& state = r.lanes[l]->voice.mods[u];
        state.phase[0] = phase[l];
        state.slot[0] = pitches[l].slot[0];
        state.slot[1] = pitches[l].slot[1];
    }
    storeOuts<1>(r, u, r.longest);
    return true;
}

// AD: input TRIG; knobs ATTACK, DECAY, LOOP, VEL; outputs ENV, END. Slot 0
// the level, slot 1 the samples left of the END pulse.
inline bool ad(LaneRun& r, int u) noexcept
{
    ModuleLanes& s = *r.shared;
    const bool trigPatched = s.pins[u][0].patched;
    const F voiceGate = gatherMask(r, [&](int l) { return voiceOf(r, l).gate; });
    const F loops = gatherMask(r, [&](int l) { return knobsOf(r, l, u)[2] >= 0.5f; });
    const F again = trigPatched ? loops : band(loops, voiceGate);
    const F scale =
        gather(r, [&](int l) { return detail::velocityScale(voiceOf(r, l).velocity, knobsOf(r, l, u)[3]); });
    const F attack = gather(r, [&](int l) { return stateOf(r, l, u).coef[0]; });
    const F decay = gather(r, [&](int l) { return stateOf(r, l, u).coef[1]; });
    const F pulse = splatF(static_cast<float>(r.lanes[0]->engine.sampleRate * 0.002));
    F level = gather(r, [&](int l) { return stateOf(r, l, u).slot[0]; });
    F left = gather(r, [&](int l) { return stateOf(r, l, u).slot[1]; });
    F edge = gatherMask(r, [&](int l) { return stateOf(r, l, u).edge; });
    alignas(vec::kAlign) std::int32_t stages[kLanes];
    for (int l = 0; l < kLanes; ++l)
        stages[l] = stateOf(r, l, u).stage;
    F stage = asF(loadI(stages));

    const F one = asF(splatI(1));
    const F two = asF(splatI(2));
    const F unit = splatF(1.0f);
    for (int m = 0; m < r.longest; ++m)
    {
        const F trig = trigPatched ? gt(input(s, u, 0, m), splatF(0.5f)) : voiceGate;
        stage = select(bandnot(edge, trig), one, stage);
        edge = trig;

        const F s1 = asF(eq(asI(stage), asI(one)));
        const F s2 = asF(eq(asI(stage), asI(two)));
        const F a1 = add(level, mul(sub(splatF(1.3f), level), attack));
        const F a2 = add(level, mul(sub(zeroF(), level), decay));
        const F arrived = band(s1, ge(a1, unit));
        const F ended = band(s2, lt(a2, splatF(0.001f)));
        const F restarts = band(ended, again);

        level = select(s1, select(arrived, unit, a1),
                       select(s2, select(bandnot(restarts, ended), zeroF(), a2), level));
        stage = select(arrived, two, stage);
        stage = select(ended, band(restarts, one), stage);
        left = select(ended, pulse, left);

        keep(s, u, 0, m, mul(scale, level));
        const F pulsing = gt(left, zeroF());
        keep(s, u, 1, m, band(pulsing, unit));
        left = select(pulsing, sub(left, unit), left);
    }

    alignas(vec::kAlign) float levels[kLanes];
    alignas(vec::kAlign) float lefts[kLanes];
    alignas(vec::kAlign) std::int32_t edges[kLanes];
    storeF(levels, level);
    storeF(lefts, left);
    storeI(stages, asI(stage));
    storeI(edges, asI(edge));
    for (int l = 0; l < r.count; ++l)
    {
        ModState& state = r.lanes[l]->voice.mods[u];
        state.slot[0] = levels[l];
        state.slot[1] = lefts[l];
        state.stage = stages[l];
        state.edge = edges[l] != 0;
    }
    storeOuts<2>(r, u, r.longest);
    return true;
}

// The delay line of COMB or DELAY module u in each lane in use and its write
// position, or false when a lane has none (the scalar step passes its input
// through then).
inline bool delayLinesOf(const LaneRun& r, int u, float** lines, int* writes) noexcept
{
    for (int l = 0; l < r.count; ++l)
    {
        lines[l] = detail::proc::delayLine(*r.lanes[l], u);
        if (lines[l] == nullptr)
            return false;
        writes[l] = detail::proc::writePos(*r.lanes[l], u);
    }
    return true;
}

// One sample of the lines: each lane in use reads `behind` samples back,
// then, once the caller has the value to write, writes it and moves on.
struct LaneLines
{
    float* lines[kLanes]{};
    alignas(vec::kAlign) std::int32_t writes[kLanes]{};
    I position{}; // the write positions as a vector, moved on with `writes`
    int count = 0;

    // Once delayLinesOf has filled lines and writes.
    void start() noexcept { position = loadI(writes); }

    // readBehind in every lane: the read position and the blend in vector
    // registers (a position is below 4096, so its conversions are exact),
    // the two frames from each lane's own line.
    F read(F behind) const noexcept
    {
        F r = sub(toFloat(position), behind);
        r = select(lt(r, zeroF()), add(r, splatF(4096.0f)), r);
        I i = truncated(r);
        const I top = splatI(4095);
        i = bandnot(gt(zeroI(), i), i); // below 0: 0
        const I above = gt(i, top);
        i = bor(band(above, top), bandnot(above, i));
        alignas(vec::kAlign) std::int32_t at[kLanes];
        storeI(at, i);
        const F blend = sub(r, toFloat(i));
        if (count == kLanes)
        {
            const auto frame = [&](int l, int ahead) { return lines[l][(at[l] + ahead) & 4095]; };
            const F first = setF(frame(0, 0), frame(1, 0), frame(2, 0), frame(3, 0), frame(4, 0), frame(5, 0),
                                 frame(6, 0), frame(7, 0));
            const F second = setF(frame(0, 1), frame(1, 1), frame(2, 1), frame(3, 1), frame(4, 1),
                                  frame(5, 1), frame(6, 1), frame(7, 1));
            return add(first, mul(sub(second, first), blend));
        }
        alignas(vec::kAlign) float a[kLanes]{};
        alignas(vec::kAlign) float b[kLanes]{};
        for (int l = 0; l < count; ++l)
        {
            a[l] = lines[l][at[l]];
            b[l] = lines[l][(at[l] + 1) & 4095];
        }
        const F first = loadF(a);
        return add(first, mul(sub(loadF(b), first), blend));
    }

    void write(F value) noexcept
    {
        alignas(vec::kAlign) float v[kLanes];
        storeF(v, value);
        storeI(writes, position);
        for (int l = 0; l < count; ++l)
            lines[l][writes[l]] = v[l];
        position = band(add(position, splatI(1)), splatI(4095));
    }

    // The write positions back into the voices.
    void store(const LaneRun& r, int u) noexcept
    {
        storeI(writes, position);
        for (int l = 0; l < count; ++l)
            r.lanes[l]->voice.delayWrite[r.shared->layer.modules[static_cast<size_t>(u)].delaySlot] =
                writes[l];
    }
};

// COMB: inputs IN, PITCH; knobs TUNE, FEEDBACK, DAMP, MIX. slot[0] the
// damping low-pass; slot[1], slot[2] the delay length's semitone value and
// the length.
inline bool comb(LaneRun& r, int u) noexcept
{
    LaneLines lines;
    lines.count = r.count;
    if (!delayLinesOf(r, u, lines.lines, lines.writes))
        return false;
    lines.start();

    ModuleLanes& s = *r.shared;
    const float rate = static_cast<float>(r.lanes[0]->engine.sampleRate);
    const F tune = knob(r, u, 0);
    const F feedback = knob(r, u, 1);
    const F damp = sub(splatF(1.0f), mul(splatF(0.9f), knob(r, u, 2)));
    const F wet = knob(r, u, 3);
    const F dry = sub(splatF(1.0f), wet);
    alignas(vec::kAlign) float key[kLanes];
    alignas(vec::kAlign) float length[kLanes];
    for (int l = 0; l < kLanes; ++l)
    {
        key[l] = stateOf(r, l, u).slot[1];
        length[l] = stateOf(r, l, u).slot[2];
    }
    F held = gather(r, [&](int l) { return stateOf(r, l, u).slot[0]; });
    F keyV = loadF(key);
    F lengthV = loadF(length);
    const int inUse = (1 << r.count) - 1;

    for (int m = 0; m < r.longest; ++m)
    {
        const F x = input(s, u, 0, m);
        const F kbOct = loadF(s.kbOcts[m]);
        const F semitones = add(add(mul(add(input(s, u, 1, m), kbOct), splatF(12.0f)), splatF(60.0f)), tune);
        const int moved = ~maskF(band(eq(semitones, keyV), gt(lengthV, zeroF()))) & inUse;
        if (moved != 0)
        {
            alignas(vec::kAlign) float st[kLanes];
            storeF(st, semitones);
            for (int l = 0; l < r.count; ++l)
                if ((moved >> l) & 1)
                {
                    const float f = 440.0f * std::exp2((st[l] - 69.0f) / 12.0f);
                    key[l] = st[l];
                    length[l] = heldWithin(rate / std::max(f, 1.0f), 2.0f, 4092.0f);
                }
            keyV = loadF(key);
            lengthV = loadF(length);
        }

        const F a = lines.read(lengthV);
        held = add(held, mul(sub(a, held), damp));
        lines.write(softClip(add(mul(held, feedback), x)));
        keep(s, u, 0, m, add(mul(dry, x), mul(mul(wet, held), splatF(1.4f))));
    }

    alignas(vec::kAlign) float v[kLanes];
    storeF(v, held);
    for (int l = 0; l < r.count; ++l)
    {
        ModState& state = r.lanes[l]->voice.mods[u];
        state.slot[0] = v[l];
        state.slot[1] = key[l];
        state.slot[2] = length[l];
    }
    lines.store(r, u);
    storeOuts<1>(r, u, r.longest);
    return true;
}

// DELAY: inputs IN, TIME; knobs TIME (ms), FEEDBACK, TONE, MIX; coef[0] the
// tone factor, slot 0 the low-pass inside the loop.
inline bool delay(LaneRun& r, int u) noexcept
{
    LaneLines lines;
    lines.count = r.count;
    if (!delayLinesOf(r, u, lines.lines, lines.writes))
        return false;
    lines.start();

    ModuleLanes& s = *r.shared;
    const F rate = splatF(static_cast<float>(r.lanes[0]->engine.sampleRate));
    const F ms = knob(r, u, 0);
    const F feedback = knob(r, u, 1);
    const F wet = knob(r, u, 3);
    const F dry = sub(splatF(1.0f), wet);
    const F tone = gather(r, [&](int l) { return stateOf(r, l, u).coef[0]; });
    F held = gather(r, [&](int l) { return stateOf(r, l, u).slot[0]; });
    const F shortest = splatF(0.05f);
    const F longest = splatF(2.0f);

    for (int m = 0; m < r.longest; ++m)
    {
        const F x = input(s, u, 0, m);
        const F t = add(mul(splatF(0.9f), input(s, u, 1, m)), splatF(1.0f));
        const F factor = select(lt(t, shortest), shortest, select(lt(longest, t), longest, t));
        const F seconds = mul(mul(factor, ms), splatF(0.001f));
        const F samples = mul(rate, seconds);
        const F low = select(ge(samples, splatF(1.0f)), samples, splatF(1.0f));
        const F d = select(le(low, splatF(4092.0f)), low, splatF(4092.0f));

        const F a = lines.read(d);
        held = add(held, mul(sub(a, held), tone));
        lines.write(softClip(add(mul(held, feedback), x)));
        keep(s, u, 0, m, add(mul(dry, x), mul(wet, held)));
    }

    alignas(vec::kAlign) float v[kLanes];
    storeF(v, held);
    for (int l = 0; l < r.count; ++l)
        r.lanes[l]->voice.mods[u].slot[0] = v[l];
    lines.store(r, u);
    storeOuts<1>(r, u, r.longest);
    return true;
}

// BITS: input IN; knobs BITS, RATE, MIX. slot[0] the held value, slot[1]
// the hold counter; slot[2], slot[3] the quantiser's levels and the BITS
// they are for.
inline bool bits(LaneRun& r, int u) noexcept
{
    ModuleLanes& s = *r.shared;
    const F rate = knob(r, u, 1);
    const F wet = knob(r, u, 2);
    const F dry = sub(splatF(1.0f), wet);
    F counter = gather(r, [&](int l) { return stateOf(r, l, u).slot[1]; });
    alignas(vec::kAlign) float heldValue[kLanes];
    alignas(vec::kAlign) float levels[kLanes];
    alignas(vec::kAlign) float levelsOf[kLanes];
    for (int l = 0; l < kLanes; ++l)
    {
        const ModState& state = stateOf(r, l, u);
        heldValue[l] = state.slot[0];
        levels[l] = state.slot[2];
        levelsOf[l] = state.slot[3];
    }

    for (int m = 0; m < r.longest; ++m)
    {
        const F x = input(s, u, 0, m);
        counter = add(counter, splatF(1.0f));
        const F due = ge(counter, rate);
        counter = select(due, sub(counter, rate), counter);
        const int dueLanes = maskF(due);
        if (dueLanes != 0)
        {
            alignas(vec::kAlign) float in[kLanes];
            storeF(in, x);
            for (int l = 0; l < r.count; ++l)
            {
                if (((dueLanes >> l) & 1) == 0)
                    continue;
                const float depth = knobsOf(r, l, u)[0];
                if (depth != levelsOf[l] || !(levels[l] > 0.0f))
                {
                    levelsOf[l] = depth;
                    levels[l] = std::exp2(depth - 1.0f);
                }
                heldValue[l] = std::round(in[l] * levels[l]) / levels[l];
            }
        }
        keep(s, u, 0, m, add(mul(dry, x), mul(wet, loadF(heldValue))));
    }

    alignas(vec::kAlign) float counts[kLanes];
    storeF(counts, counter);
    for (int l = 0; l < r.count; ++l)
    {
        ModState& state = r.lanes[l]->voice.mods[u];
        state.slot[0] = heldValue[l];
        state.slot[1] = counts[l];
        state.slot[2] = levels[l];
        state.slot[3] = levelsOf[l];
    }
    storeOuts<1>(r, u, r.longest);
    return true;
}

} // namespace lanes

} // namespace KARVELIN_LANE_ISA
} // namespace vorl::freskavi
