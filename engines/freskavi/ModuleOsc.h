#pragma once

// The OSC module: the oscillator the wind's front panel plays. One step per
// sample in one of four modes chosen by MODE:
//
//   ANALOG  eight waves computed directly (polyBLEP where a wave has a jump),
//           hard sync up to x8 from MOD, a detuned copy from DETUNE
//   TABLE   the shared wavetables, scanned by SHAPE, warped by MOD, read at
//           the band level the frequency allows
//   SAMPLE  the wind's sample: LOOP, ONE SHOT, REVERSE, PENDULUM over the
//           stretch that SHAPE (start) and MOD (length) pick
//   FM      two sine operators, modulator feedback from SHAPE, depth from MOD
//
// Inline step of the wind renderer; see ModuleRender.h for the contract.
//
// State (the module's ModState): out[0] the output; out[2], out[3] the
// frequency and the semitone value it belongs to; slot[0..6] SUPER's phases
// (slot[5] also the sub-oscillator of SAW x2 and SQUARE x2); slot[8] the FM
// modulator's last output or PENDULUM's direction; aux[0..7] SUPER's ratios
// and the shape they belong to; phase[0..2] main, second and sync master
// phases (phase[0] is the play position in frames in SAMPLE); stage ONE
// SHOT's finished flag; edge the SYNC input; edge2 SAMPLE has started.
// Powers that change only with a knob or the frequency are kept beside the
// value they were made from and recomputed when it changes: coef[0], coef[1]
// the hard-sync ratio and its MOD; coef[2], coef[3] the detune ratio and its
// DETUNE; slot[9], slot[10] TABLE's band level and its frequency; slot[7],
// slot[11] the sample's root frequency and its root note.

#include "engines/dsp/Dsp.h"
#include "engines/freskavi/ModuleRender.h"
#include "engines/freskavi/Wavetables.h"

#include <algorithm>
#include <cmath>

namespace vorl::freskavi
{
inline namespace KARVELIN_LANE_ISA
{

// Modulator-to-carrier frequency ratio of FM for WAVE 0..7 ("1 : 0.5" .. "1 : 9").
inline constexpr float kFmRatios[8] = {0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 7.0f, 9.0f};

namespace detail::osc
{

constexpr double kTwoPi = 6.283185307179586;
constexpr float kTwoPiF = 6.2831855f;
constexpr float kHalfPiF = 1.5707964f;

// A knob read as a whole number, truncated toward zero; NaN reads as 0 and
// far-out values are held before the conversion, so it is always defined.
constexpr int truncKnob(float v) noexcept
{
    if (!(v == v))
        return 0;
    return static_cast<int>(std::clamp(v, -1048576.0f, 1048576.0f));
}

// Subtracts the floor when x is 1 or more, or below 0.
inline double wrap(double x) noexcept
{
    return (x >= 1.0 || x < 0.0) ? x - std::floor(x) : x;
}

inline double frac(double x) noexcept
{
    return x - std::floor(x);
}

inline float bl(double t, double dt) noexcept
{
    return static_cast<float>(blep(t, dt));
}

// Band-limited saw rising from -1 to 1 over the cycle.
inline float saw(double t, double dt) noexcept
{
    return static_cast<float>(2.0 * t - 1.0) - bl(t, dt);
}

// 1 at t = 0, -1 at t = 0.5; not band-limited.
inline float tri(double t) noexcept
{
    return static_cast<float>(4.0 * std::abs(t - 0.5) - 1.0);
}

// Band-limited square of 50 % duty.
inline float square50(double t, double dt) noexcept
{
    return bl(t, dt) + (t < 0.5 ? 1.0f : -1.0f) - bl(wrap(t - 0.5), dt);
}

// The sub-oscillator of SAW x2 and SQUARE x2: an octave below, in slot[5].
template <typename State> double advanceSub(State& state, double dt) noexcept
{
    const double sub = wrap(static_cast<double>(state.slot[5]) + dt * 0.5);
    state.slot[5] = static_cast<float>(sub);
    return sub;
}

} // namespace detail::osc

// One sample of ANALOG wave `wave` (0..6; 7 and above SUPER) at phase t in
// [0, 1) with phase step dt (at most 0.45) and shape 0..1. SAW x2, SQUARE x2
// and SUPER advance their own phases in `state`; the other waves leave it alone.
template <typename State> float analogWave(int wave, double t, double dt, float shape, State& state) noexcept
{
    using namespace detail::osc;

    switch (wave)
    {
    case 0: // SAW: SHAPE above 0.5 adds a saw an octave up, below leans to a triangle
    {
        const float s = saw(t, dt);
        if (shape > 0.5f)
        {
            const float g = 2.0f * shape - 1.0f;
            const float s2 = saw(frac(t + 0.5), dt);
            return s * (1.0f - 0.5f * g) + g * 0.5f * s2;
        }
        if (shape < 0.5f)
            return s + (tri(t) - s) * (0.5f - shape) * 2.0f * 0.7f;
        return s;
    }
    case 1: // PULSE, DC removed
    {
        const float pw = std::clamp(shape, 0.04f, 0.96f);
        double t2 = t - pw;
        if (t2 < 0.0)
            t2 += 1.0;
        return bl(t, dt) + (t < pw ? 1.0f : -1.0f) - bl(t2, dt) - (2.0f * pw - 1.0f);
    }
    case 2: // TRIANGLE leaning into a saw or a ramp
    {
        const double h = shape * 0.96 + 0.02;
        return static_cast<float>(t < h ? 2.0 * t / h - 1.0 : 1.0 - (t - h) * 2.0 / (1.0 - h));
    }
    case 3: // SINE, folded above SHAPE 0.5
    {
        const float s = std::sin(static_cast<float>(kTwoPi * t));
        const float g = 2.0f * shape - 1.0f;
        return g > 0.0f ? std::sin(s * (4.0f * g + 1.0f) * kHalfPiF) : s;
    }
    case 4: // MORPH: saw, triangle, square, then saw plus square
    {
        const float m = 3.0f * shape;
        const float s = saw(t, dt);
        const float tr = tri(t);
        const float sq = square50(t, dt);
        if (m < 1.0f)
            return s + (tr - s) * m;
        if (m < 2.0f)
            return tr + (sq - tr) * (m - 1.0f);
        return sq + std::min(m - 2.0f, 1.0f) * ((s + sq) * 0.62f - sq);
    }
    case 5: // SAW x2: a saw with a saw an octave below
    {
        const double sub = advanceSub(state, dt);
        const float subSaw = static_cast<float>(2.0 * sub - 1.0) - bl(sub, dt * 0.5);
        return (saw(t, dt) + std::min(2.0f * shape, 1.0f) * subSaw) * 0.62f;
    }
    case 6: // SQUARE x2: a square with a pulse an octave below
    {
        const double sub = advanceSub(state, dt);
        const float pw = std::clamp(shape, 0.05f, 0.95f);
        double u = sub - pw;
        if (u < 0.0)
            u += 1.0;
        const float pulse =
            bl(sub, dt * 0.5) + (sub < pw ? 1.0f : -1.0f) - bl(u, dt * 0.5) - (2.0f * pw - 1.0f);
        return (square50(t, dt) + pulse) * 0.62f;
    }
    default: // SUPER: seven saws spread up to 0.45 semitone either side
    {
        static constexpr float spread[7] = {-1.0f, -0.62f, -0.3f, 0.0f, 0.3f, 0.62f, 1.0f};
        if (1.0f + shape != state.aux[7])
        {
            state.aux[7] = 1.0f + shape;
            for (int i = 0; i < 7; ++i)
                state.aux[i] = std::exp2(0.45f * shape * spread[i] / 12.0f);
        }
        float sum = 0.0f;
        for (int i = 0; i < 7; ++i)
        {
            const double step = static_cast<double>(state.aux[i]) * dt;
            const double p = wrap(static_cast<double>(state.slot[i]) + step);
            state.slot[i] = static_cast<float>(p);
            sum += static_cast<float>(2.0 * p - 1.0) - bl(p, step);
        }
        return sum * 0.36f;
    }
    }
}

namespace detail::osc
{

// A power of 2 kept beside its exponent's source value: recomputed only when
// `key` changes, so it is bit-identical to computing it every sample.
inline float cachedExp2(float& value, float& cachedKey, float key, float exponent) noexcept
{
    if (key != cachedKey || !(value > 0.0f))
    {
        cachedKey = key;
        value = std::exp2(exponent);
    }
    return value;
}

// The detune ratio of the copy in ANALOG and TABLE: up to 30 cents up.
inline double detuneRatio(ModState& s, float detune) noexcept
{
    return cachedExp2(s.coef[2], s.coef[3], detune, 0.3f * detune / 12.0f);
}

inline float analogMode(const ModuleContext& c, int u, ModState& s, const float* k, int w, double step,
                        float shape, bool sync) noexcept
{
    if (sync)
        s.phase[0] = s.phase[1] = 0.0;

    // Hard sync: the slave runs up to eight times faster and restarts with
    // the master, keeping the master's sub-sample overshoot.
    double slaveStep = step;
    const float mod = k[6];
    if (mod > 0.001f)
    {
        slaveStep = step * cachedExp2(s.coef[0], s.coef[1], mod, 3.0f * mod);
        s.phase[2] += step;
        if (s.phase[2] >= 1.0)
        {
            s.phase[2] -= 1.0;
            s.phase[0] = slaveStep / step * s.phase[2];
        }
    }

    s.phase[0] = wrap(s.phase[0] + slaveStep);

    double t = s.phase[0];
    if (c.patched(u, 1))
        t = frac(t + 0.5 * static_cast<double>(c.input(u, 1)));

    const float main = analogWave(w, t, std::min(slaveStep, 0.45), shape, s);

    const float detune = k[5];
    if (detune > 0.001f && w != 7)
    {
        const double step2 = slaveStep * detuneRatio(s, detune);
        s.phase[1] = wrap(s.phase[1] + step2);
        const int copyWave = w == 5 ? 0 : (w == 6 ? 1 : w);
        const float copy = analogWave(copyWave, s.phase[1], std::min(step2, 0.45), shape, s);
        return (copy * detune + main) / (detune * 0.6f + 1.0f);
    }
    return main;
}

inline float tableMode(const ModuleContext& c, int u, ModState& s, const float* k, int w, float f,
                       double step, float shape, bool sync) noexcept
{
    if (sync)
        s.phase[0] = s.phase[1] = 0.0;

    // The band level follows the frequency; kept until the frequency changes.
    if (f != s.slot[10])
    {
        s.slot[10] = f;
        s.slot[9] = static_cast<float>(tableLevel(f, c.engine.sampleRate));
    }
    const int level = static_cast<int>(s.slot[9]);

    s.phase[0] = wrap(s.phase[0] + step);

    double p = static_cast<double>(k[6]) * 0.25 * std::sin(kTwoPi * s.phase[0]) + s.phase[0];
    if (c.patched(u, 1))
        p += 0.5 * static_cast<double>(c.input(u, 1));

    const FramePair frames = framePair(tables(), w, level, shape);
    const float value = readFrames(frames, frac(p));

    const float detune = k[5];
    if (detune > 0.001f)
    {
        s.phase[1] = wrap(s.phase[1] + step * detuneRatio(s, detune));
        const float copy = readFrames(frames, frac(s.phase[1]));
        return (copy * detune + value) / (detune * 0.6f + 1.0f);
    }
    return value;
}

inline float sampleMode(const ModuleContext& c, ModState& s, const float* k, int w, float f, float shape,
                        bool sync) noexcept
{
    const SampleData* sample = c.layer.sample.get();
    if (sample == nullptr || sample->samples.size() < 16)
        return 0.0f;

    const float* frames = sample->samples.data();
    const auto n = static_cast<int>(std::min<std::size_t>(sample->samples.size(), 1u << 30));
    const double last = n - 1;

    const double start = last * shape * 0.98;
    const double end = std::min(std::max((1.0 - 0.98 * k[6]) * (last - start), 64.0) + start, last);
    const double span = std::max(end - start, 1.0);
    const int loop = w & 3;

    if (sync || !s.edge2)
    {
        s.edge2 = true;
        s.phase[0] = loop == 2 ? end - 1.0 : start;
        s.slot[8] = 1.0f;
        s.stage = 0;
    }

    // The root frequency follows the root note only.
    if (sample->rootNote != s.slot[11] || !(s.slot[7] > 0.0f))
    {
        s.slot[11] = sample->rootNote;
        s.slot[7] = 440.0f * std::exp2((sample->rootNote - 69.0f) / 12.0f);
    }
    const double rate = (sample->sampleRate / c.engine.sampleRate) * f / s.slot[7];

    double& pos = s.phase[0];
    switch (loop)
    {
    case 0: // LOOP
        pos += rate;
        if (pos >= end)
            pos = start + std::fmod(pos - start, span);
        break;
    case 1: // ONE SHOT: holds on the last frame and falls silent
        if (s.stage == 0)
        {
            pos += rate;
            if (pos >= n - 2)
            {
                pos = n - 2;
                s.stage = 1;
            }
        }
        if (s.stage != 0)
            return 0.0f;
        break;
    case 2: // REVERSE
        pos -= rate;
        if (pos < start)
            pos = end - std::fmod(start - pos, span);
        break;
    default: // PENDULUM
        pos += rate * s.slot[8];
        if (pos >= end)
        {
            pos = 2.0 * end - pos;
            s.slot[8] = -1.0f;
        }
        if (pos < start)
        {
            pos = 2.0 * start - pos;
            s.slot[8] = 1.0f;
        }
        break;
    }

    // The read stays inside the frames: a position past either end reads
    // the frame pair at that end instead of extrapolating beyond it.
    const double held = pos >= 0.0 ? std::min(pos, static_cast<double>(n - 2)) : 0.0;
    const int i = static_cast<int>(held);
    const auto r = static_cast<float>(std::clamp(pos - i, 0.0, 1.0));
    return frames[i] + (frames[i + 1] - frames[i]) * r;
}

inline float fmMode(const ModuleContext& c, int u, ModState& s, const float* k, int w, double step,
                    float shape, bool sync) noexcept
{
    if (sync)
        s.phase[0] = s.phase[1] = 0.0;

    const double ratio = kFmRatios[w];
    s.phase[0] = wrap(s.phase[0] + step);
    s.phase[1] = wrap(s.phase[1] + (k[5] * 0.004f + 1.0f) * (ratio * step));

    const float fb = shape > 0.5f ? 1.5f * (2.0f * shape - 1.0f) : 0.0f;
    const float mod = std::sin(static_cast<float>(kTwoPi * s.phase[1]) + fb * s.slot[8]);
    s.slot[8] = mod;

    const float pm = c.patched(u, 1) ? 2.0f * c.input(u, 1) : 0.0f;
    return std::sin(static_cast<float>(kTwoPi * s.phase[0]) + k[6] * 6.0f * mod + pm);
}

} // namespace detail::osc

// Inputs PITCH, MOD, SYNC, SHAPE; knobs MODE, WAVE, PITCH, FINE, SHAPE,
// DETUNE, MOD, LEVEL; output OUT.
[[gnu::always_inline]] inline void stepOsc(const ModuleContext& c, int u) noexcept
{
    using namespace detail::osc;

    ModState& s = c.state(u);
    const float* k = c.knobs(u);
    const double sampleRate = c.engine.sampleRate;

    const int w = std::clamp(truncKnob(k[1]), 0, 7);

    // SYNC counts only when a cable feeds it; unpatched it never triggers.
    bool sync = false;
    if (c.patched(u, 2))
    {
        const bool high = c.input(u, 2) > 0.5f;
        sync = high && !s.edge;
        s.edge = high;
    }

    // No key tracking of its own: KEYBOARD PITCH arrives through PITCH.
    const float semitones = ((12.0f * c.input(u, 0) + 60.0f) + k[2]) + k[3] * 0.01f;
    float f = s.out[2];
    if (!(semitones == s.out[3] && f > 0.0f))
    {
        f = 440.0f * std::exp2((semitones - 69.0f) / 12.0f);
        f = heldWithin(f, 0.01f, static_cast<float>(0.45 * sampleRate));
        s.out[3] = semitones;
        s.out[2] = f;
    }

    const double step = static_cast<double>(f) / sampleRate;
    const float shape = heldWithin(0.5f * c.input(u, 3) + k[4], 0.0f, 1.0f);

    float value = 0.0f;
    switch (truncKnob(k[0]))
    {
    case 0:
        value = analogMode(c, u, s, k, w, step, shape, sync);
        break;
    case 1:
        value = tableMode(c, u, s, k, w, f, step, shape, sync);
        break;
    case 2:
        value = sampleMode(c, s, k, w, f, shape, sync);
        break;
    case 3:
        value = fmMode(c, u, s, k, w, step, shape, sync);
        break;
    default:
        break; // no such mode: silence
    }
    s.out[0] = value * k[7];
}

} // namespace KARVELIN_LANE_ISA
} // namespace vorl::freskavi
