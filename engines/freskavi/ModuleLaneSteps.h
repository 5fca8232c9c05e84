#pragma once

// Internal to the wind engine's renderer: module steps that run all four
// lanes of a renderer call at once in SSE2 registers, for the modules of the
// front panel's chain (KEYBOARD, OSC's ANALOG saw, ENV, FILTER, VCA, OUT, and
// LFO and NOISE while they are switched off). runSpan (ModuleRender.cpp) asks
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
// A call with two or three voices fills the unused lanes with copies of
// lane 0 (their history columns start from lane 0's voice), runs the maths
// functions only in the lanes in use, and writes back only those. All lanes
// must run the same number of samples. A voice alone takes the scalar steps,
// which do a quarter of the work.

#include "engines/dsp/Dsp.h"
#include "engines/freskavi/ModuleModulators.h"
#include "engines/freskavi/ModuleOsc.h"
#include "engines/freskavi/ModuleProcessors.h"
#include "engines/freskavi/ModuleRender.h"
#include "engines/freskavi/ModuleSources.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vorl::freskavi
{

// The lanes of one renderer call and how many samples each runs: a fading
// voice stops on the sample its fade ends.
struct LaneRun
{
    ModuleContext* lanes[ModuleLanes::kLanes];
    int running[ModuleLanes::kLanes];
    int count;   // lanes in use, 1..4
    int longest; // the most samples any lane runs
    ModuleLanes* shared;
    bool vector; // vector steps allowed: every lane runs `longest` samples
};

namespace lanes
{

constexpr int kLanes = ModuleLanes::kLanes;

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

inline __m128 select(__m128 mask, __m128 a, __m128 b) noexcept
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

inline __m128d select(__m128d mask, __m128d a, __m128d b) noexcept
{
    return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
}

inline __m128 absolute(__m128 x) noexcept
{
    return _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
}

inline __m128d absolute(__m128d x) noexcept
{
    return _mm_and_pd(x, _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffll)));
}

// A per-lane value gathered from the lanes (unused lanes repeat lane 0).
template <typename Get> inline __m128 gather(const LaneRun& r, Get get) noexcept
{
    alignas(16) float v[kLanes];
    for (int l = 0; l < kLanes; ++l)
        v[l] = get(l < r.count ? l : 0);
    return _mm_load_ps(v);
}

// A per-lane condition gathered as a mask.
template <typename Get> inline __m128 gatherMask(const LaneRun& r, Get get) noexcept
{
    alignas(16) std::int32_t v[kLanes];
    for (int l = 0; l < kLanes; ++l)
        v[l] = get(l < r.count ? l : 0) ? -1 : 0;
    return _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(v)));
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
// ModuleContext::input, four lanes at a time.
[[gnu::always_inline]] inline __m128 input(const ModuleLanes& s, int u, int pin, int m) noexcept
{
    const PinFeeds& p = s.pins[u][pin];
    if (p.count == 0)
        return _mm_setzero_ps();
    if (p.count > 0)
    {
        const float* values = s.values() + m * kLanes;
        __m128 sum = _mm_add_ps(_mm_setzero_ps(), _mm_mul_ps(_mm_mul_ps(_mm_load_ps(values + p.first.offset),
                                                                        _mm_set1_ps(p.first.amount)),
                                                             _mm_set1_ps(p.first.scale)));
        for (int i = p.start + 1; i < p.start + p.count; ++i)
        {
            const PinFeed& f = s.feeds[i];
            sum =
                _mm_add_ps(sum, _mm_mul_ps(_mm_mul_ps(_mm_load_ps(values + f.offset), _mm_set1_ps(f.amount)),
                                           _mm_set1_ps(f.scale)));
        }
        return sum;
    }

    // Past the resolved room: the compiled inputs, lane by lane.
    const auto& module = s.layer.modules[static_cast<size_t>(u)];
    const int start = module.inStart[static_cast<size_t>(pin)];
    const int count = module.inCount[static_cast<size_t>(pin)];
    alignas(16) float v[kLanes];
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
    return _mm_load_ps(v);
}

// The frame's clean-up of one output: in range (the usual case) it passes;
// otherwise each lane as the scalar frame cleans it.
[[gnu::always_inline]] inline __m128 clean(__m128 x) noexcept
{
    const __m128 inRange = _mm_cmple_ps(absolute(x), _mm_set1_ps(64.0f));
    if (_mm_movemask_ps(inRange) == 0xf)
        return x;
    alignas(16) float v[kLanes];
    _mm_store_ps(v, x);
    for (float& value : v)
    {
        const float magnitude = std::abs(value);
        if (magnitude <= 64.0f)
            continue;
        value = magnitude <= std::numeric_limits<float>::max() ? (value > 0.0f ? 64.0f : -64.0f) : 0.0f;
    }
    return _mm_load_ps(v);
}

// Output k of module u after sample m, cleaned, into the history.
[[gnu::always_inline]] inline __m128 keep(ModuleLanes& s, int u, int k, int m, __m128 x) noexcept
{
    x = clean(x);
    _mm_store_ps(s.history[u][k][m + 1], x);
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
inline __m128d wrapped(__m128d x, __m128d due) noexcept
{
    const __m128d usual =
        _mm_and_pd(_mm_cmpge_pd(x, _mm_setzero_pd()), _mm_cmplt_pd(x, _mm_set1_pd(1073741824.0)));
    __m128d result = _mm_sub_pd(x, _mm_cvtepi32_pd(_mm_cvttpd_epi32(x)));
    if (_mm_movemask_pd(_mm_andnot_pd(usual, due)) != 0)
    {
        alignas(16) double v[2];
        alignas(16) double w[2];
        _mm_store_pd(v, x);
        _mm_store_pd(w, result);
        for (int i = 0; i < 2; ++i)
            if (!(v[i] >= 0.0 && v[i] < 1073741824.0))
                w[i] = v[i] - std::floor(v[i]);
        result = _mm_load_pd(w);
    }
    return select(due, result, x);
}

// The polyBLEP residual, both sides computed and the scalar's branch chosen.
inline __m128d blep(__m128d t, __m128d dt) noexcept
{
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d x1 = _mm_div_pd(t, dt);
    const __m128d b1 = _mm_sub_pd(_mm_sub_pd(_mm_add_pd(x1, x1), _mm_mul_pd(x1, x1)), one);
    const __m128d x2 = _mm_div_pd(_mm_sub_pd(t, one), dt);
    const __m128d b2 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(x2, x2), _mm_mul_pd(_mm_set1_pd(2.0), x2)), one);
    const __m128d early = _mm_cmplt_pd(t, dt);
    const __m128d late = _mm_cmpgt_pd(t, _mm_sub_pd(one, dt));
    return select(early, b1, _mm_and_pd(late, b2));
}

// The same, where most samples are far from a jump: 0 without dividing
// when neither lane is near one.
inline __m128d blepNear(__m128d t, __m128d dt) noexcept
{
    const __m128d near = _mm_or_pd(_mm_cmplt_pd(t, dt), _mm_cmpgt_pd(t, _mm_sub_pd(_mm_set1_pd(1.0), dt)));
    return _mm_movemask_pd(near) == 0 ? _mm_setzero_pd() : blep(t, dt);
}

inline __m128 toFloat(__m128d lo, __m128d hi) noexcept
{
    return _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
}

// softClip: held to -3..3 as std::clamp holds (NaN passes), then saturated.
inline __m128 softClip(__m128 x) noexcept
{
    const __m128 lo = _mm_set1_ps(-3.0f);
    const __m128 hi = _mm_set1_ps(3.0f);
    x = select(_mm_cmplt_ps(x, lo), lo, select(_mm_cmplt_ps(hi, x), hi, x));
    const __m128 x2 = _mm_mul_ps(x, x);
    return _mm_div_ps(_mm_mul_ps(x, _mm_add_ps(x2, _mm_set1_ps(27.0f))),
                      _mm_add_ps(_mm_mul_ps(_mm_set1_ps(9.0f), x2), _mm_set1_ps(27.0f)));
}

struct Svf
{
    __m128 band;
    __m128 low;
};

inline Svf svf(__m128 x, __m128 g, __m128 k, __m128& s1, __m128& s2) noexcept
{
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 two = _mm_set1_ps(2.0f);
    const __m128 band = _mm_div_ps(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(x, s2), g), s1),
                                   _mm_add_ps(_mm_mul_ps(_mm_add_ps(g, k), g), one));
    const __m128 low = _mm_add_ps(_mm_mul_ps(g, band), s2);
    s1 = _mm_sub_ps(_mm_mul_ps(two, band), s1);
    s2 = _mm_sub_ps(_mm_mul_ps(two, low), s2);
    return {band, low};
}

// KEYBOARD: pitch, velocity, gate and pressure.
inline bool keyboard(LaneRun& r, int u) noexcept
{
    ModuleLanes& s = *r.shared;
    const int n = r.longest;
    const __m128 velocity = gather(r, [&](int l) { return voiceOf(r, l).velocity; });
    const __m128 gate = gather(r, [&](int l) { return voiceOf(r, l).gate ? 1.0f : 0.0f; });
    const __m128 pressure = _mm_set1_ps(r.lanes[0]->engine.pressure);
    for (int m = 0; m < n; ++m)
    {
        keep(s, u, 0, m, _mm_load_ps(s.kbOcts[m]));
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
            keep(s, u, k, m, _mm_setzero_ps());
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
    const __m128 gain = gather(r, [&](int l) { return knobsOf(r, l, u)[0]; });
    const __m128 curve =
        gatherMask(r, [&](int l) { return detail::proc::truncKnob(knobsOf(r, l, u)[1]) == 1; });
    for (int m = 0; m < r.longest; ++m)
    {
        __m128 ctrl = ctrlPatched ? input(s, u, 1, m) : _mm_set1_ps(1.0f);
        ctrl = select(curve, _mm_mul_ps(ctrl, absolute(ctrl)), ctrl);
        const __m128 am = _mm_max_ps(_mm_setzero_ps(), _mm_add_ps(input(s, u, 2, m), _mm_set1_ps(1.0f)));
        keep(s, u, 0, m, _mm_mul_ps(am, _mm_mul_ps(_mm_mul_ps(ctrl, input(s, u, 0, m)), gain)));
    }
    storeOuts<1>(r, u, r.longest);
    return true;
}

// OUT: inputs L, R, PAN; knobs LEVEL, PAN.
inline bool out(LaneRun& r, int u) noexcept
{
    ModuleLanes& s = *r.shared;
    const bool rightPatched = s.pins[u][1].patched;
    const __m128 level = gather(r, [&](int l) { return knobsOf(r, l, u)[0]; });
    const __m128 pan = gather(r, [&](int l) { return knobsOf(r, l, u)[1]; });
    const __m128 lo = _mm_set1_ps(-1.0f);
    const __m128 hi = _mm_set1_ps(1.0f);
    for (int m = 0; m < r.longest; ++m)
    {
        const __m128 left = input(s, u, 0, m);
        const __m128 right = rightPatched ? input(s, u, 1, m) : left;
        keep(s, u, 0, m, _mm_mul_ps(left, level));
        keep(s, u, 1, m, _mm_mul_ps(right, level));
        const __m128 p = _mm_add_ps(input(s, u, 2, m), pan);
        keep(s, u, 2, m, select(_mm_cmplt_ps(p, lo), lo, select(_mm_cmplt_ps(hi, p), hi, p)));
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
    const __m128 voiceGate = gatherMask(r, [&](int l) { return voiceOf(r, l).gate; });
    const __m128 sustain = gather(r, [&](int l) { return knobsOf(r, l, u)[2]; });
    const __m128 scale =
        gather(r, [&](int l) { return detail::velocityScale(voiceOf(r, l).velocity, knobsOf(r, l, u)[4]); });
    const __m128 attack = gather(r, [&](int l) { return stateOf(r, l, u).coef[0]; });
    const __m128 decay = gather(r, [&](int l) { return stateOf(r, l, u).coef[1]; });
    const __m128 release = gather(r, [&](int l) { return stateOf(r, l, u).coef[2]; });
    __m128 level = gather(r, [&](int l) { return stateOf(r, l, u).slot[0]; });
    __m128 edge = gatherMask(r, [&](int l) { return stateOf(r, l, u).edge; });
    alignas(16) std::int32_t stages[kLanes];
    for (int l = 0; l < kLanes; ++l)
        stages[l] = stateOf(r, l, u).stage;
    __m128i stage = _mm_load_si128(reinterpret_cast<const __m128i*>(stages));

    const __m128i one = _mm_set1_epi32(1);
    const __m128 zero = _mm_setzero_ps();
    const __m128 unit = _mm_set1_ps(1.0f);
    for (int m = 0; m < r.longest; ++m)
    {
        const __m128 gate = gatePatched ? _mm_cmpgt_ps(input(s, u, 0, m), _mm_set1_ps(0.5f)) : voiceGate;
        const __m128i idle = _mm_cmpeq_epi32(stage, _mm_setzero_si128());
        const __m128 attacks = _mm_andnot_ps(edge, gate);
        const __m128 releases = _mm_andnot_ps(_mm_or_ps(gate, _mm_castsi128_ps(idle)), edge);
        stage = _mm_castps_si128(select(attacks, _mm_castsi128_ps(one), _mm_castsi128_ps(stage)));
        stage =
            _mm_castps_si128(select(releases, _mm_castsi128_ps(_mm_set1_epi32(4)), _mm_castsi128_ps(stage)));
        edge = gate;

        const __m128 s1 = _mm_castsi128_ps(_mm_cmpeq_epi32(stage, one));
        const __m128 s2 = _mm_castsi128_ps(_mm_cmpeq_epi32(stage, _mm_set1_epi32(2)));
        const __m128 s3 = _mm_castsi128_ps(_mm_cmpeq_epi32(stage, _mm_set1_epi32(3)));
        const __m128 s4 = _mm_castsi128_ps(_mm_cmpeq_epi32(stage, _mm_set1_epi32(4)));

        const __m128 a1 = _mm_add_ps(level, _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(1.3f), level), attack));
        const __m128 a2 = _mm_add_ps(level, _mm_mul_ps(_mm_sub_ps(sustain, level), decay));
        const __m128 a4 = _mm_add_ps(level, _mm_mul_ps(_mm_sub_ps(zero, level), release));

        const __m128 arrived = _mm_and_ps(s1, _mm_cmpge_ps(a1, unit));
        const __m128 settled =
            _mm_and_ps(s2, _mm_cmplt_ps(absolute(_mm_sub_ps(a2, sustain)), _mm_set1_ps(0.0001f)));
        const __m128 ended = _mm_and_ps(s4, _mm_cmplt_ps(a4, _mm_set1_ps(0.00001f)));

        __m128 next = _mm_and_ps(s1, select(arrived, unit, a1));
        next = _mm_or_ps(next, _mm_and_ps(_mm_or_ps(s2, s3), a2));
        next = _mm_or_ps(next, _mm_andnot_ps(ended, _mm_and_ps(s4, a4)));
        level = next; // stage 0 (or any other) gives 0

        __m128 staged = select(arrived, _mm_castsi128_ps(_mm_set1_epi32(2)), _mm_castsi128_ps(stage));
        staged = select(settled, _mm_castsi128_ps(_mm_set1_epi32(3)), staged);
        staged = select(ended, _mm_setzero_ps(), staged);
        stage = _mm_castps_si128(staged);

        keep(s, u, 0, m, _mm_mul_ps(scale, level));
    }

    alignas(16) float levels[kLanes];
    alignas(16) std::int32_t edges[kLanes];
    _mm_store_ps(levels, level);
    _mm_store_si128(reinterpret_cast<__m128i*>(stages), stage);
    _mm_store_si128(reinterpret_cast<__m128i*>(edges), _mm_castps_si128(edge));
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
inline int refreshesDue(const LaneRun& r, std::int32_t* countdown) noexcept
{
    const __m128i before = _mm_load_si128(reinterpret_cast<const __m128i*>(countdown));
    const __m128i due = _mm_cmpgt_epi32(_mm_set1_epi32(1), before); // before <= 0
    const __m128i next = _mm_sub_epi32(before, _mm_set1_epi32(1));
    _mm_store_si128(reinterpret_cast<__m128i*>(countdown),
                    _mm_or_si128(_mm_and_si128(due, _mm_set1_epi32(3)), _mm_andnot_si128(due, next)));
    return _mm_movemask_ps(_mm_castsi128_ps(due)) & ((1 << r.count) - 1);
}

// FILTER in the state-variable types (LP 12, LP 24, BP, HP, NOTCH), the same
// type in every lane; the LADDER runs the scalar step.
inline bool filter(LaneRun& r, int u) noexcept
{
    using detail::proc::truncKnob;
    const int type = truncKnob(knobsOf(r, 0, u)[0]);
    if (type == 2 || !sameInEveryLane(r, [&](int l) { return truncKnob(knobsOf(r, l, u)[0]); }))
        return false;

    ModuleLanes& s = *r.shared;
    const double sampleRate = r.lanes[0]->engine.sampleRate;
    const __m128 drive = gather(r, [&](int l) { return knobsOf(r, l, u)[3]; });
    const __m128 driveGain =
        _mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(6.0f), drive), drive), _mm_set1_ps(1.0f));
    const __m128 driven = _mm_cmpgt_ps(drive, _mm_setzero_ps());
    const __m128 driveNorm = gather(r,
                                    [&](int l)
                                    {
                                        const float d = knobsOf(r, l, u)[3];
                                        return 0.4f * std::sqrt(6.0f * d * d + 1.0f) + 0.6f;
                                    });

    alignas(16) float g[kLanes];
    alignas(16) float damping[kLanes];
    alignas(16) std::int32_t countdown[kLanes];
    for (int l = 0; l < kLanes; ++l)
    {
        const ModState& state = stateOf(r, l, u);
        g[l] = state.coef[0];
        damping[l] = state.coef[1];
        countdown[l] = state.countdown;
    }
    __m128 s1 = gather(r, [&](int l) { return stateOf(r, l, u).slot[0]; });
    __m128 s2 = gather(r, [&](int l) { return stateOf(r, l, u).slot[1]; });
    __m128 s3 = gather(r, [&](int l) { return stateOf(r, l, u).slot[2]; });
    __m128 s4 = gather(r, [&](int l) { return stateOf(r, l, u).slot[3]; });
    int blownUp = 0; // lanes whose filter started again from silence

    for (int m = 0; m < r.longest; ++m)
    {
        // The refresh on the samples each lane's countdown gives (the lanes
        // in use only), with that lane's inputs of this sample.
        const int due = refreshesDue(r, countdown);
        if (due != 0)
        {
            alignas(16) float cutoffIn[kLanes];
            alignas(16) float envIn[kLanes];
            _mm_store_ps(cutoffIn, input(s, u, 1, m));
            _mm_store_ps(envIn, input(s, u, 2, m));
            for (int l = 0; l < r.count; ++l)
            {
                if (((due >> l) & 1) == 0)
                    continue;
                ModState& state = r.lanes[l]->voice.mods[u];
                float coef[4] = {g[l], damping[l], state.coef[2], state.coef[3]};
                const ModuleContext& c = *r.lanes[l];
                detail::proc::filterCoefficients(coef, knobsOf(r, l, u), type, cutoffIn[l], envIn[l],
                                                 s.kbOcts[m][l], c.voice.velocity, sampleRate);
                g[l] = coef[0];
                damping[l] = coef[1];
                state.coef[2] = coef[2];
                state.coef[3] = coef[3];
            }
        }
        const __m128 gv = _mm_load_ps(g);
        const __m128 kv = _mm_load_ps(damping);

        __m128 x = _mm_mul_ps(input(s, u, 0, m), driveGain);
        x = select(driven, _mm_div_ps(softClip(x), driveNorm), x);

        __m128 y;
        switch (type)
        {
        case 0:
            y = svf(x, gv, kv, s1, s2).low;
            break;
        case 1:
        {
            const __m128 a = svf(x, gv, _mm_set1_ps(1.41f), s1, s2).low;
            y = svf(a, gv, kv, s3, s4).low;
            break;
        }
        case 3:
            y = _mm_mul_ps(kv, svf(x, gv, kv, s1, s2).band);
            break;
        case 4:
        {
            const Svf f = svf(x, gv, kv, s1, s2);
            y = _mm_sub_ps(_mm_sub_ps(x, _mm_mul_ps(kv, f.band)), f.low);
            break;
        }
        default:
            y = _mm_sub_ps(x, _mm_mul_ps(kv, svf(x, gv, kv, s1, s2).band));
            break;
        }

        // A blown-up filter starts again from silence.
        const __m128 finite = _mm_cmple_ps(absolute(y), _mm_set1_ps(std::numeric_limits<float>::max()));
        const int bad = _mm_movemask_ps(finite) ^ 0xf;
        if (bad != 0)
        {
            blownUp |= bad;
            s1 = _mm_and_ps(finite, s1);
            s2 = _mm_and_ps(finite, s2);
            s3 = _mm_and_ps(finite, s3);
            s4 = _mm_and_ps(finite, s4);
            y = _mm_and_ps(finite, y);
            for (int l = 0; l < kLanes; ++l)
                if ((bad >> l) & 1)
                {
                    g[l] = damping[l] = 0.0f;
                    if (l < r.count)
                    {
                        ModState& state = r.lanes[l]->voice.mods[u];
                        state.coef[2] = state.coef[3] = 0.0f;
                    }
                }
        }
        keep(s, u, 0, m, y);
    }

    alignas(16) float slots[4][kLanes];
    _mm_store_ps(slots[0], s1);
    _mm_store_ps(slots[1], s2);
    _mm_store_ps(slots[2], s3);
    _mm_store_ps(slots[3], s4);
    for (int l = 0; l < r.count; ++l)
    {
        ModState& state = r.lanes[l]->voice.mods[u];
        if ((blownUp >> l) & 1)
        {
            std::fill(std::begin(state.slot), std::end(state.slot), 0.0f);
            std::fill(std::begin(state.aux), std::end(state.aux), 0.0f);
        }
        for (int k = 0; k < 4; ++k)
            state.slot[k] = slots[k][l];
        state.coef[0] = g[l];
        state.coef[1] = damping[l];
        state.countdown = countdown[l];
    }
    storeOuts<1>(r, u, r.longest);
    return true;
}

// Lanes 0, 1 and 2, 3 of a float vector in double precision.
inline __m128d lowHalf(__m128 x) noexcept
{
    return _mm_cvtps_pd(x);
}

inline __m128d highHalf(__m128 x) noexcept
{
    return _mm_cvtps_pd(_mm_movehl_ps(x, x));
}

// ANALOG's band-limited saw at phases t (two lanes) with steps dt.
inline __m128 sawHalves(__m128d tLo, __m128d tHi, __m128d dtLo, __m128d dtHi) noexcept
{
    const __m128d two = _mm_set1_pd(2.0);
    const __m128d one = _mm_set1_pd(1.0);
    const __m128 ramp = toFloat(_mm_sub_pd(_mm_mul_pd(two, tLo), one), _mm_sub_pd(_mm_mul_pd(two, tHi), one));
    return _mm_sub_ps(ramp, toFloat(blepNear(tLo, dtLo), blepNear(tHi, dtHi)));
}

inline __m128 triHalves(__m128d tLo, __m128d tHi) noexcept
{
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d four = _mm_set1_pd(4.0);
    const __m128d one = _mm_set1_pd(1.0);
    return toFloat(_mm_sub_pd(_mm_mul_pd(four, absolute(_mm_sub_pd(tLo, half))), one),
                   _mm_sub_pd(_mm_mul_pd(four, absolute(_mm_sub_pd(tHi, half))), one));
}

// OSC in ANALOG SAW without hard sync, DETUNE, MOD or SYNC cables, in every
// lane: the front panel's oscillator as the default patch plays it.
inline bool oscSaw(LaneRun& r, int u) noexcept
{
    using detail::osc::truncKnob;
    ModuleLanes& s = *r.shared;
    if (s.pins[u][1].patched || s.pins[u][2].patched)
        return false;
    for (int l = 0; l < r.count; ++l)
    {
        const float* k = knobsOf(r, l, u);
        if (truncKnob(k[0]) != 0 || std::clamp(truncKnob(k[1]), 0, 7) != 0 || k[6] > 0.001f || k[5] > 0.001f)
            return false;
    }

    const double sampleRate = r.lanes[0]->engine.sampleRate;
    const float top = static_cast<float>(0.45 * sampleRate);
    const __m128 pitch = gather(r, [&](int l) { return knobsOf(r, l, u)[2]; });
    const __m128 fine = gather(r, [&](int l) { return knobsOf(r, l, u)[3]; });
    const __m128 shapeKnob = gather(r, [&](int l) { return knobsOf(r, l, u)[4]; });
    const __m128 level = gather(r, [&](int l) { return knobsOf(r, l, u)[7]; });

    alignas(16) float freq[kLanes];
    alignas(16) float key[kLanes];
    alignas(16) double phase[kLanes];
    for (int l = 0; l < kLanes; ++l)
    {
        const ModState& state = stateOf(r, l, u);
        freq[l] = state.out[2];
        key[l] = state.out[3];
        phase[l] = state.phase[0];
    }
    __m128d phaseLo = _mm_load_pd(phase);
    __m128d phaseHi = _mm_load_pd(phase + 2);

    const __m128d rate = _mm_set1_pd(sampleRate);
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d most = _mm_set1_pd(0.45);
    const __m128 half = _mm_set1_ps(0.5f);

    // The phase steps change only with the frequencies: divided again only
    // when one of them changes.
    __m128 f = _mm_load_ps(freq);
    __m128d stepLo = _mm_div_pd(lowHalf(f), rate);
    __m128d stepHi = _mm_div_pd(highHalf(f), rate);

    for (int m = 0; m < r.longest; ++m)
    {
        const __m128 semitones = _mm_add_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(12.0f), input(s, u, 0, m)), _mm_set1_ps(60.0f)),
                       pitch),
            _mm_mul_ps(fine, _mm_set1_ps(0.01f)));
        const __m128 cached =
            _mm_and_ps(_mm_cmpeq_ps(semitones, _mm_load_ps(key)), _mm_cmpgt_ps(f, _mm_setzero_ps()));
        if (_mm_movemask_ps(cached) != 0xf)
        {
            alignas(16) float st[kLanes];
            _mm_store_ps(st, semitones);
            for (int l = 0; l < kLanes; ++l)
            {
                if (st[l] == key[l] && freq[l] > 0.0f)
                    continue;
                if (l < r.count)
                {
                    const float power = 440.0f * std::exp2((st[l] - 69.0f) / 12.0f);
                    freq[l] = heldWithin(power, 0.01f, top);
                }
                else
                    freq[l] = freq[0];
                key[l] = st[l];
            }
            f = _mm_load_ps(freq);
            stepLo = _mm_div_pd(lowHalf(f), rate);
            stepHi = _mm_div_pd(highHalf(f), rate);
        }

        const __m128 shapeIn = _mm_add_ps(_mm_mul_ps(half, input(s, u, 3, m)), shapeKnob);
        const __m128 low = select(_mm_cmpge_ps(shapeIn, _mm_setzero_ps()), shapeIn, _mm_setzero_ps());
        const __m128 shape = select(_mm_cmple_ps(low, _mm_set1_ps(1.0f)), low, _mm_set1_ps(1.0f));

        const __m128d nextLo = _mm_add_pd(phaseLo, stepLo);
        const __m128d nextHi = _mm_add_pd(phaseHi, stepHi);
        phaseLo =
            wrapped(nextLo, _mm_or_pd(_mm_cmpge_pd(nextLo, one), _mm_cmplt_pd(nextLo, _mm_setzero_pd())));
        phaseHi =
            wrapped(nextHi, _mm_or_pd(_mm_cmpge_pd(nextHi, one), _mm_cmplt_pd(nextHi, _mm_setzero_pd())));

        const __m128d dtLo = _mm_min_pd(most, stepLo);
        const __m128d dtHi = _mm_min_pd(most, stepHi);
        const __m128 saw = sawHalves(phaseLo, phaseHi, dtLo, dtHi);
        __m128 value = saw;

        const __m128 above = _mm_cmpgt_ps(shape, half);
        const __m128 below = _mm_cmplt_ps(shape, half);
        const int shaped = _mm_movemask_ps(_mm_or_ps(above, below));
        if (shaped != 0)
        {
            // SHAPE above 0.5 adds a saw an octave up, below leans to a triangle.
            const __m128d halfPd = _mm_set1_pd(0.5);
            const __m128d all = _mm_castsi128_pd(_mm_set1_epi32(-1));
            const __m128 saw2 = sawHalves(wrapped(_mm_add_pd(phaseLo, halfPd), all),
                                          wrapped(_mm_add_pd(phaseHi, halfPd), all), dtLo, dtHi);
            const __m128 g = _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(2.0f), shape), _mm_set1_ps(1.0f));
            const __m128 up = _mm_add_ps(_mm_mul_ps(saw, _mm_sub_ps(_mm_set1_ps(1.0f), _mm_mul_ps(half, g))),
                                         _mm_mul_ps(_mm_mul_ps(g, half), saw2));
            const __m128 tri = triHalves(phaseLo, phaseHi);
            const __m128 lean = _mm_add_ps(
                saw, _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_sub_ps(tri, saw), _mm_sub_ps(half, shape)),
                                           _mm_set1_ps(2.0f)),
                                _mm_set1_ps(0.7f)));
            value = select(above, up, select(below, lean, saw));
        }
        keep(s, u, 0, m, _mm_mul_ps(value, level));
    }

    _mm_store_pd(phase, phaseLo);
    _mm_store_pd(phase + 2, phaseHi);
    for (int l = 0; l < r.count; ++l)
    {
        ModState& state = r.lanes[l]->voice.mods[u];
        state.out[2] = freq[l];
        state.out[3] = key[l];
        state.phase[0] = phase[l];
    }
    storeOuts<1>(r, u, r.longest);
    return true;
}

// Knob k of module u in every lane.
inline __m128 knob(const LaneRun& r, int u, int k) noexcept
{
    return gather(r, [&](int l) { return knobsOf(r, l, u)[k]; });
}

// A one-output module whose value at each sample is `value(m)`.
template <typename Value> inline bool eachSample(LaneRun& r, int u, Value value) noexcept
{
    ModuleLanes& s = *r.shared;
    for (int m = 0; m < r.longest; ++m)
        keep(s, u, 0, m, value(m));
    storeOuts<1>(r, u, r.longest);
    return true;
}

// A maths function of the scalar code applied lane by lane, in the lanes in
// use (the others repeat lane 0's result).
template <typename Fn> inline __m128 perLane(const LaneRun& r, __m128 x, Fn fn) noexcept
{
    alignas(16) float v[kLanes];
    _mm_store_ps(v, x);
    for (int l = 0; l < r.count; ++l)
        v[l] = fn(v[l]);
    for (int l = r.count; l < kLanes; ++l)
        v[l] = v[0];
    return _mm_load_ps(v);
}

// MIX: inputs 1..4, knobs 1..4.
inline bool mix(LaneRun& r, int u) noexcept
{
    const ModuleLanes& s = *r.shared;
    const __m128 k0 = knob(r, u, 0), k1 = knob(r, u, 1), k2 = knob(r, u, 2), k3 = knob(r, u, 3);
    return eachSample(r, u,
                      [&](int m)
                      {
                          const __m128 ab = _mm_add_ps(_mm_mul_ps(input(s, u, 0, m), k0),
                                                       _mm_mul_ps(input(s, u, 1, m), k1));
                          return _mm_add_ps(_mm_add_ps(ab, _mm_mul_ps(input(s, u, 2, m), k2)),
                                            _mm_mul_ps(input(s, u, 3, m), k3));
                      });
}

// XFADE: inputs A, B, CV; knob POSITION.
inline bool xfade(LaneRun& r, int u) noexcept
{
    const ModuleLanes& s = *r.shared;
    const __m128 position = knob(r, u, 0);
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    return eachSample(r, u,
                      [&](int m)
                      {
                          const __m128 v = _mm_add_ps(input(s, u, 2, m), position);
                          const __m128 p =
                              select(_mm_cmplt_ps(v, zero), zero, select(_mm_cmplt_ps(one, v), one, v));
                          return _mm_add_ps(_mm_mul_ps(input(s, u, 1, m), p),
                                            _mm_mul_ps(input(s, u, 0, m), _mm_sub_ps(one, p)));
                      });
}

// RING: inputs A, B; knob MIX. Without B, A passes unchanged.
inline bool ring(LaneRun& r, int u) noexcept
{
    const ModuleLanes& s = *r.shared;
    if (!s.pins[u][1].patched)
        return eachSample(r, u, [&](int m) { return input(s, u, 0, m); });
    const __m128 amount = knob(r, u, 0);
    const __m128 dry = _mm_sub_ps(_mm_set1_ps(1.0f), amount);
    return eachSample(r, u,
                      [&](int m)
                      {
                          const __m128 a = input(s, u, 0, m);
                          const __m128 product = _mm_mul_ps(_mm_mul_ps(input(s, u, 1, m), a), amount);
                          return _mm_add_ps(_mm_mul_ps(dry, a), _mm_mul_ps(product, _mm_set1_ps(1.4f)));
                      });
}

// SCALE: input IN; knobs SCALE, OFFSET.
inline bool scale(LaneRun& r, int u) noexcept
{
    const ModuleLanes& s = *r.shared;
    const __m128 k0 = knob(r, u, 0), k1 = knob(r, u, 1);
    return eachSample(r, u, [&](int m) { return _mm_add_ps(_mm_mul_ps(input(s, u, 0, m), k0), k1); });
}

inline bool constant(LaneRun& r, int u) noexcept
{
    const __m128 value = knob(r, u, 0);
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
                          const __m128 a = input(s, u, 0, m);
                          const __m128 b = input(s, u, 1, m);
                          switch (mode)
                          {
                          case 0:
                              return _mm_add_ps(a, b);
                          case 1:
                              return _mm_sub_ps(a, b);
                          case 2:
                              return _mm_mul_ps(a, b);
                          case 3:
                              return _mm_min_ps(b, a); // std::min: b < a ? b : a
                          case 4:
                              return _mm_max_ps(b, a); // std::max: a < b ? b : a
                          default:
                              return absolute(_mm_sub_ps(a, b));
                          }
                      });
}

// FOLD: inputs IN, FOLD; knobs FOLD, SYMMETRY, MIX.
inline bool fold(LaneRun& r, int u) noexcept
{
    const ModuleLanes& s = *r.shared;
    const __m128 amount = knob(r, u, 0);
    const __m128 symmetry = _mm_mul_ps(_mm_set1_ps(0.5f), knob(r, u, 1));
    const __m128 wet = knob(r, u, 2);
    const __m128 dry = _mm_sub_ps(_mm_set1_ps(1.0f), wet);
    return eachSample(
        r, u,
        [&](int m)
        {
            const __m128 x = input(s, u, 0, m);
            const __m128 g = _mm_max_ps(_mm_setzero_ps(),
                                        _mm_mul_ps(_mm_add_ps(input(s, u, 1, m), _mm_set1_ps(1.0f)), amount));
            const __m128 angle =
                _mm_mul_ps(_mm_add_ps(_mm_mul_ps(g, x), symmetry), _mm_set1_ps(detail::proc::kHalfPiF));
            return _mm_add_ps(_mm_mul_ps(dry, x),
                              _mm_mul_ps(wet, perLane(r, angle, [](float a) { return std::sin(a); })));
        });
}

// SLEW (input IN; knobs RISE, FALL) and FOLLOW (input IN; knobs ATTACK,
// RELEASE, GAIN): a one-pole towards the input, rising and falling by
// coef[0] and coef[1]; slot 0 is the output.
template <bool Follow> inline bool slew(LaneRun& r, int u) noexcept
{
    const ModuleLanes& s = *r.shared;
    const __m128 rise = gather(r, [&](int l) { return stateOf(r, l, u).coef[0]; });
    const __m128 fall = gather(r, [&](int l) { return stateOf(r, l, u).coef[1]; });
    const __m128 gain = Follow ? knob(r, u, 2) : _mm_setzero_ps();
    __m128 held = gather(r, [&](int l) { return stateOf(r, l, u).slot[0]; });
    eachSample(r, u,
               [&](int m)
               {
                   __m128 x = input(s, u, 0, m);
                   if constexpr (Follow)
                       x = _mm_mul_ps(absolute(x), gain);
                   const __m128 factor = select(_mm_cmpgt_ps(x, held), rise, fall);
                   held = _mm_add_ps(held, _mm_mul_ps(_mm_sub_ps(x, held), factor));
                   return held;
               });
    alignas(16) float v[kLanes];
    _mm_store_ps(v, held);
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
    const __m128 amount = knob(r, u, 0);
    const __m128 gain =
        _mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(20.0f), amount), amount), _mm_set1_ps(1.0f));
    const __m128 level = knob(r, u, 3);
    const __m128 norm = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.5f), amount), _mm_set1_ps(1.0f));
    const __m128 tone = gather(r, [&](int l) { return stateOf(r, l, u).coef[0]; });
    __m128 held = gather(r, [&](int l) { return stateOf(r, l, u).slot[0]; });
    eachSample(r, u,
               [&](int m)
               {
                   const __m128 y = _mm_mul_ps(gain, input(s, u, 0, m));
                   __m128 shaped;
                   switch (type)
                   {
                   case 1:
                   {
                       const __m128 lo = _mm_set1_ps(-1.0f);
                       const __m128 hi = _mm_set1_ps(1.0f);
                       shaped = select(_mm_cmplt_ps(y, lo), lo, select(_mm_cmplt_ps(hi, y), hi, y));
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
                   held = _mm_add_ps(held, _mm_mul_ps(_mm_sub_ps(shaped, held), tone));
                   return _mm_div_ps(_mm_mul_ps(held, level), norm);
               });
    alignas(16) float v[kLanes];
    _mm_store_ps(v, held);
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
    const __m128 threshold = knob(r, u, 0);
    const __m128 one = _mm_set1_ps(1.0f);
    for (int m = 0; m < r.longest; ++m)
    {
        const __m128 b = bPatched ? input(s, u, 1, m) : threshold;
        const __m128 above = _mm_cmpgt_ps(input(s, u, 0, m), b);
        keep(s, u, 0, m, _mm_and_ps(above, one));
        keep(s, u, 1, m, _mm_andnot_ps(above, one));
    }
    storeOuts<2>(r, u, r.longest);
    return true;
}

// RANDOM in NOTE mode in every lane: the value drawn at the note's start.
inline bool randomNote(LaneRun& r, int u) noexcept
{
    for (int l = 0; l < r.count; ++l)
    {
        const int mode = knobIndex(knobsOf(r, l, u)[0]);
        if (mode == 1 || mode == 2)
            return false;
    }
    const __m128 value = _mm_mul_ps(
        _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(2.0f), gather(r, [&](int l) { return voiceOf(r, l).noteRandom; })),
                   _mm_set1_ps(1.0f)),
        knob(r, u, 2));
    return eachSample(r, u, [&](int) { return value; });
}

// VOWEL: inputs IN, VOWEL; knobs VOWEL, RES, MIX. Three band-passes.
inline bool vowel(LaneRun& r, int u) noexcept
{
    ModuleLanes& s = *r.shared;
    const double sampleRate = r.lanes[0]->engine.sampleRate;
    const __m128 wet = knob(r, u, 2);
    const __m128 dry = _mm_sub_ps(_mm_set1_ps(1.0f), wet);

    alignas(16) float coef[4][kLanes];
    alignas(16) std::int32_t countdown[kLanes];
    for (int l = 0; l < kLanes; ++l)
    {
        const ModState& state = stateOf(r, l, u);
        for (int n = 0; n < 4; ++n)
            coef[n][l] = state.coef[n];
        countdown[l] = state.countdown;
    }
    __m128 slots[6];
    for (int n = 0; n < 6; ++n)
        slots[n] = gather(r, [&](int l) { return stateOf(r, l, u).slot[n]; });

    for (int m = 0; m < r.longest; ++m)
    {
        const int due = refreshesDue(r, countdown);
        if (due != 0)
        {
            alignas(16) float vowelIn[kLanes];
            _mm_store_ps(vowelIn, input(s, u, 1, m));
            for (int l = 0; l < r.count; ++l)
            {
                if (((due >> l) & 1) == 0)
                    continue;
                float made[4];
                detail::proc::vowelCoefficients(made, knobsOf(r, l, u), vowelIn[l], sampleRate);
                for (int n = 0; n < 4; ++n)
                    coef[n][l] = made[n];
            }
        }

        const __m128 x = input(s, u, 0, m);
        const __m128 damping = _mm_load_ps(coef[3]);
        const __m128 twice = _mm_mul_ps(_mm_set1_ps(2.0f), damping);
        const __m128 b1 = svf(x, _mm_load_ps(coef[0]), damping, slots[0], slots[1]).band;
        const __m128 b2 = svf(x, _mm_load_ps(coef[1]), damping, slots[2], slots[3]).band;
        const __m128 b3 = svf(x, _mm_load_ps(coef[2]), damping, slots[4], slots[5]).band;
        const __m128 bands = _mm_add_ps(
            _mm_add_ps(_mm_mul_ps(twice, b1), _mm_mul_ps(_mm_mul_ps(twice, b2), _mm_set1_ps(0.7f))),
            _mm_mul_ps(_mm_mul_ps(twice, b3), _mm_set1_ps(0.45f)));
        keep(s, u, 0, m, _mm_add_ps(_mm_mul_ps(dry, x), _mm_mul_ps(wet, bands)));
    }

    alignas(16) float held[6][kLanes];
    for (int n = 0; n < 6; ++n)
        _mm_store_ps(held[n], slots[n]);
    for (int l = 0; l < r.count; ++l)
    {
        ModState& state = r.lanes[l]->voice.mods[u];
        for (int n = 0; n < 6; ++n)
            state.slot[n] = held[n][l];
        for (int n = 0; n < 4; ++n)
            state.coef[n] = coef[n][l];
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
    const __m128 pitch = knob(r, u, 0);
    const __m128 fine = _mm_mul_ps(knob(r, u, 1), _mm_set1_ps(0.01f));
    const __m128 keyed = gatherMask(r, [&](int l) { return knobsOf(r, l, u)[2] >= 0.5f; });
    const __m128 depth = knob(r, u, 3);
    const __m128 level = knob(r, u, 4);
    alignas(16) double phase[kLanes];
    alignas(16) float freq[kLanes];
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
    __m128d phaseLo = _mm_load_pd(phase);
    __m128d phaseHi = _mm_load_pd(phase + 2);
    const __m128d rate = _mm_set1_pd(sampleRate);
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d zero = _mm_setzero_pd();
    const __m128d all = _mm_castsi128_pd(_mm_set1_epi32(-1));

    for (int m = 0; m < r.longest; ++m)
    {
        const __m128 kbSemis = _mm_mul_ps(_mm_load_ps(s.kbOcts[m]), _mm_set1_ps(12.0f));
        const __m128 semitones =
            _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(12.0f), input(s, u, 0, m)),
                                                        _mm_and_ps(keyed, kbSemis)),
                                             _mm_set1_ps(60.0f)),
                                  pitch),
                       fine);
        alignas(16) float st[kLanes];
        _mm_store_ps(st, semitones);
        for (int l = 0; l < r.count; ++l)
            freq[l] = sinePitch(pitches[l], st[l], sampleRate);
        for (int l = r.count; l < kLanes; ++l)
            freq[l] = freq[0];
        const __m128 f = _mm_load_ps(freq);
        const __m128d nextLo = _mm_add_pd(phaseLo, _mm_div_pd(lowHalf(f), rate));
        const __m128d nextHi = _mm_add_pd(phaseHi, _mm_div_pd(highHalf(f), rate));
        phaseLo = wrapped(nextLo, _mm_or_pd(_mm_cmpge_pd(nextLo, one), _mm_cmplt_pd(nextLo, zero)));
        phaseHi = wrapped(nextHi, _mm_or_pd(_mm_cmpge_pd(nextHi, one), _mm_cmplt_pd(nextHi, zero)));

        const __m128 pm = _mm_mul_ps(input(s, u, 1, m), depth);
        const __m128 cycle = toFloat(wrapped(_mm_add_pd(phaseLo, lowHalf(pm)), all),
                                     wrapped(_mm_add_pd(phaseHi, highHalf(pm)), all));
        const __m128 wave = perLane(r, cycle, [](float x) { return std::sin(6.2831853f * x); });
        keep(s, u, 0, m, _mm_mul_ps(level, wave));
    }

    _mm_store_pd(phase, phaseLo);
    _mm_store_pd(phase + 2, phaseHi);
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
    const __m128 voiceGate = gatherMask(r, [&](int l) { return voiceOf(r, l).gate; });
    const __m128 loops = gatherMask(r, [&](int l) { return knobsOf(r, l, u)[2] >= 0.5f; });
    const __m128 again = trigPatched ? loops : _mm_and_ps(loops, voiceGate);
    const __m128 scale =
        gather(r, [&](int l) { return detail::velocityScale(voiceOf(r, l).velocity, knobsOf(r, l, u)[3]); });
    const __m128 attack = gather(r, [&](int l) { return stateOf(r, l, u).coef[0]; });
    const __m128 decay = gather(r, [&](int l) { return stateOf(r, l, u).coef[1]; });
    const __m128 pulse = _mm_set1_ps(static_cast<float>(r.lanes[0]->engine.sampleRate * 0.002));
    __m128 level = gather(r, [&](int l) { return stateOf(r, l, u).slot[0]; });
    __m128 left = gather(r, [&](int l) { return stateOf(r, l, u).slot[1]; });
    __m128 edge = gatherMask(r, [&](int l) { return stateOf(r, l, u).edge; });
    alignas(16) std::int32_t stages[kLanes];
    for (int l = 0; l < kLanes; ++l)
        stages[l] = stateOf(r, l, u).stage;
    __m128 stage = _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(stages)));

    const __m128 one = _mm_castsi128_ps(_mm_set1_epi32(1));
    const __m128 two = _mm_castsi128_ps(_mm_set1_epi32(2));
    const __m128 unit = _mm_set1_ps(1.0f);
    for (int m = 0; m < r.longest; ++m)
    {
        const __m128 trig = trigPatched ? _mm_cmpgt_ps(input(s, u, 0, m), _mm_set1_ps(0.5f)) : voiceGate;
        stage = select(_mm_andnot_ps(edge, trig), one, stage);
        edge = trig;

        const __m128 s1 = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(stage), _mm_castps_si128(one)));
        const __m128 s2 = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(stage), _mm_castps_si128(two)));
        const __m128 a1 = _mm_add_ps(level, _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(1.3f), level), attack));
        const __m128 a2 = _mm_add_ps(level, _mm_mul_ps(_mm_sub_ps(_mm_setzero_ps(), level), decay));
        const __m128 arrived = _mm_and_ps(s1, _mm_cmpge_ps(a1, unit));
        const __m128 ended = _mm_and_ps(s2, _mm_cmplt_ps(a2, _mm_set1_ps(0.001f)));
        const __m128 restarts = _mm_and_ps(ended, again);

        level = select(s1, select(arrived, unit, a1),
                       select(s2, select(_mm_andnot_ps(restarts, ended), _mm_setzero_ps(), a2), level));
        stage = select(arrived, two, stage);
        stage = select(ended, _mm_and_ps(restarts, one), stage);
        left = select(ended, pulse, left);

        keep(s, u, 0, m, _mm_mul_ps(scale, level));
        const __m128 pulsing = _mm_cmpgt_ps(left, _mm_setzero_ps());
        keep(s, u, 1, m, _mm_and_ps(pulsing, unit));
        left = select(pulsing, _mm_sub_ps(left, unit), left);
    }

    alignas(16) float levels[kLanes];
    alignas(16) float lefts[kLanes];
    alignas(16) std::int32_t edges[kLanes];
    _mm_store_ps(levels, level);
    _mm_store_ps(lefts, left);
    _mm_store_si128(reinterpret_cast<__m128i*>(stages), _mm_castps_si128(stage));
    _mm_store_si128(reinterpret_cast<__m128i*>(edges), _mm_castps_si128(edge));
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
    alignas(16) std::int32_t writes[kLanes]{};
    int count = 0;

    // readBehind in every lane: the read position and the blend in vector
    // registers (a position is below 4096, so its conversions are exact),
    // the two frames from each lane's own line.
    __m128 read(__m128 behind) const noexcept
    {
        const __m128i w = _mm_load_si128(reinterpret_cast<const __m128i*>(writes));
        __m128 r = _mm_sub_ps(_mm_cvtepi32_ps(w), behind);
        r = select(_mm_cmplt_ps(r, _mm_setzero_ps()), _mm_add_ps(r, _mm_set1_ps(4096.0f)), r);
        __m128i i = _mm_cvttps_epi32(r);
        const __m128i top = _mm_set1_epi32(4095);
        i = _mm_andnot_si128(_mm_cmpgt_epi32(_mm_setzero_si128(), i), i); // below 0: 0
        const __m128i above = _mm_cmpgt_epi32(i, top);
        i = _mm_or_si128(_mm_and_si128(above, top), _mm_andnot_si128(above, i));
        alignas(16) std::int32_t at[kLanes];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), i);
        alignas(16) float a[kLanes]{};
        alignas(16) float b[kLanes]{};
        for (int l = 0; l < count; ++l)
        {
            a[l] = lines[l][at[l]];
            b[l] = lines[l][(at[l] + 1) & 4095];
        }
        const __m128 first = _mm_load_ps(a);
        return _mm_add_ps(first,
                          _mm_mul_ps(_mm_sub_ps(_mm_load_ps(b), first), _mm_sub_ps(r, _mm_cvtepi32_ps(i))));
    }

    void write(__m128 value) noexcept
    {
        alignas(16) float v[kLanes];
        _mm_store_ps(v, value);
        for (int l = 0; l < count; ++l)
        {
            lines[l][writes[l]] = v[l];
            writes[l] = (writes[l] + 1) & 4095;
        }
    }

    // The write positions back into the voices.
    void store(const LaneRun& r, int u) const noexcept
    {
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

    ModuleLanes& s = *r.shared;
    const float rate = static_cast<float>(r.lanes[0]->engine.sampleRate);
    const __m128 tune = knob(r, u, 0);
    const __m128 feedback = knob(r, u, 1);
    const __m128 damp = _mm_sub_ps(_mm_set1_ps(1.0f), _mm_mul_ps(_mm_set1_ps(0.9f), knob(r, u, 2)));
    const __m128 wet = knob(r, u, 3);
    const __m128 dry = _mm_sub_ps(_mm_set1_ps(1.0f), wet);
    alignas(16) float key[kLanes];
    alignas(16) float length[kLanes];
    for (int l = 0; l < kLanes; ++l)
    {
        key[l] = stateOf(r, l, u).slot[1];
        length[l] = stateOf(r, l, u).slot[2];
    }
    __m128 held = gather(r, [&](int l) { return stateOf(r, l, u).slot[0]; });

    for (int m = 0; m < r.longest; ++m)
    {
        const __m128 x = input(s, u, 0, m);
        const __m128 kbOct = _mm_load_ps(s.kbOcts[m]);
        const __m128 semitones =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_add_ps(input(s, u, 1, m), kbOct), _mm_set1_ps(12.0f)),
                                  _mm_set1_ps(60.0f)),
                       tune);
        alignas(16) float st[kLanes];
        _mm_store_ps(st, semitones);
        for (int l = 0; l < r.count; ++l)
            if (st[l] != key[l] || !(length[l] > 0.0f))
            {
                const float f = 440.0f * std::exp2((st[l] - 69.0f) / 12.0f);
                key[l] = st[l];
                length[l] = heldWithin(rate / std::max(f, 1.0f), 2.0f, 4092.0f);
            }

        const __m128 a = lines.read(_mm_load_ps(length));
        held = _mm_add_ps(held, _mm_mul_ps(_mm_sub_ps(a, held), damp));
        lines.write(softClip(_mm_add_ps(_mm_mul_ps(held, feedback), x)));
        keep(s, u, 0, m,
             _mm_add_ps(_mm_mul_ps(dry, x), _mm_mul_ps(_mm_mul_ps(wet, held), _mm_set1_ps(1.4f))));
    }

    alignas(16) float v[kLanes];
    _mm_store_ps(v, held);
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

    ModuleLanes& s = *r.shared;
    const __m128 rate = _mm_set1_ps(static_cast<float>(r.lanes[0]->engine.sampleRate));
    const __m128 ms = knob(r, u, 0);
    const __m128 feedback = knob(r, u, 1);
    const __m128 wet = knob(r, u, 3);
    const __m128 dry = _mm_sub_ps(_mm_set1_ps(1.0f), wet);
    const __m128 tone = gather(r, [&](int l) { return stateOf(r, l, u).coef[0]; });
    __m128 held = gather(r, [&](int l) { return stateOf(r, l, u).slot[0]; });
    const __m128 shortest = _mm_set1_ps(0.05f);
    const __m128 longest = _mm_set1_ps(2.0f);

    for (int m = 0; m < r.longest; ++m)
    {
        const __m128 x = input(s, u, 0, m);
        const __m128 t = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.9f), input(s, u, 1, m)), _mm_set1_ps(1.0f));
        const __m128 factor =
            select(_mm_cmplt_ps(t, shortest), shortest, select(_mm_cmplt_ps(longest, t), longest, t));
        const __m128 seconds = _mm_mul_ps(_mm_mul_ps(factor, ms), _mm_set1_ps(0.001f));
        const __m128 samples = _mm_mul_ps(rate, seconds);
        const __m128 low = select(_mm_cmpge_ps(samples, _mm_set1_ps(1.0f)), samples, _mm_set1_ps(1.0f));
        const __m128 d = select(_mm_cmple_ps(low, _mm_set1_ps(4092.0f)), low, _mm_set1_ps(4092.0f));

        const __m128 a = lines.read(d);
        held = _mm_add_ps(held, _mm_mul_ps(_mm_sub_ps(a, held), tone));
        lines.write(softClip(_mm_add_ps(_mm_mul_ps(held, feedback), x)));
        keep(s, u, 0, m, _mm_add_ps(_mm_mul_ps(dry, x), _mm_mul_ps(wet, held)));
    }

    alignas(16) float v[kLanes];
    _mm_store_ps(v, held);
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
    const __m128 rate = knob(r, u, 1);
    const __m128 wet = knob(r, u, 2);
    const __m128 dry = _mm_sub_ps(_mm_set1_ps(1.0f), wet);
    __m128 counter = gather(r, [&](int l) { return stateOf(r, l, u).slot[1]; });
    alignas(16) float heldValue[kLanes];
    alignas(16) float levels[kLanes];
    alignas(16) float levelsOf[kLanes];
    for (int l = 0; l < kLanes; ++l)
    {
        const ModState& state = stateOf(r, l, u);
        heldValue[l] = state.slot[0];
        levels[l] = state.slot[2];
        levelsOf[l] = state.slot[3];
    }

    for (int m = 0; m < r.longest; ++m)
    {
        const __m128 x = input(s, u, 0, m);
        counter = _mm_add_ps(counter, _mm_set1_ps(1.0f));
        const __m128 due = _mm_cmpge_ps(counter, rate);
        counter = select(due, _mm_sub_ps(counter, rate), counter);
        const int dueLanes = _mm_movemask_ps(due);
        if (dueLanes != 0)
        {
            alignas(16) float in[kLanes];
            _mm_store_ps(in, x);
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
        keep(s, u, 0, m, _mm_add_ps(_mm_mul_ps(dry, x), _mm_mul_ps(wet, _mm_load_ps(heldValue))));
    }

    alignas(16) float counts[kLanes];
    _mm_store_ps(counts, counter);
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

} // namespace vorl::freskavi
