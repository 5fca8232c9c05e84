#pragma once

// Processors, logic and output: FILTER, COMB, VOWEL, VCA, MIX, XFADE, RING,
// FOLD, DRIVE, BITS, SCALE, MATH, QUANTIZE, COMPARE, LOGIC, DIVIDE, FOLLOW,
// DELAY, OUT. Inline steps of the wind renderer; see ModuleRender.h for the
// contract.
//
// All arithmetic is single precision. FILTER and VOWEL refresh their own
// coefficients every 4th sample (countdown); DRIVE, DELAY and FOLLOW read
// the coef the block processing writes per sub-block. COMB and DELAY use the
// voice delay line of their compiled delay slot and pass their input
// through without one. Everything else keeps at most a held value or a
// counter, or no state at all.

#include "engines/dsp/Dsp.h"
#include "engines/freskavi/ModuleRender.h"

#include <algorithm>
#include <cmath>

namespace vorl::freskavi
{
inline namespace KARVELIN_LANE_ISA
{

// Formant frequencies in Hz of A, E, I, O, U.
inline constexpr float kVowels[5][3] = {
    {730.0f, 1090.0f, 2440.0f}, {530.0f, 1840.0f, 2480.0f}, {270.0f, 2290.0f, 3010.0f},
    {570.0f, 840.0f, 2410.0f},  {300.0f, 870.0f, 2240.0f},
};

// The scales of QUANTIZE: semitone degrees in order, fixed at compile time
// so the audio thread never builds them.
struct QuantizeScale
{
    int count;
    int degrees[12];
};

inline constexpr QuantizeScale kQuantizeScales[8] = {
    {12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}, // CHROMATIC
    {7, {0, 2, 4, 5, 7, 9, 11}},                  // MAJOR
    {7, {0, 2, 3, 5, 7, 8, 10}},                  // MINOR
    {7, {0, 2, 3, 5, 7, 9, 10}},                  // DORIAN
    {7, {0, 1, 3, 5, 7, 8, 10}},                  // PHRYGIAN
    {5, {0, 3, 5, 7, 10}},                        // PENTATONIC
    {2, {0, 7}},                                  // FIFTHS
    {1, {0}},                                     // OCTAVES
};

// A pitch in octaves pulled to the nearest degree of scale `scale` (clamped
// to 0..7, NaN reads as 0); a tie keeps the degree met first.
inline float quantise(float octaves, int scale) noexcept
{
    const QuantizeScale& set = kQuantizeScales[std::clamp(scale, 0, 7)];
    const float s = octaves * 12.0f;
    const float base = std::floor(s / 12.0f) * 12.0f;
    const float r = s - base;

    float best = 0.0f;
    float bestDistance = 1.0e9f;
    for (int i = 0; i < set.count; ++i)
        for (const float candidate : {static_cast<float>(set.degrees[i]), set.degrees[i] + 12.0f})
        {
            const float distance = std::abs(candidate - r);
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = candidate;
            }
        }
    return (base + best) / 12.0f;
}

namespace detail::proc
{

constexpr float kPiF = 3.1415927f;
constexpr float kHalfPiF = 1.5707964f;

// A knob read as a whole number, truncated toward zero; NaN reads as 0 and
// far-out values are held before the conversion, so it is always defined.
constexpr int truncKnob(float v) noexcept
{
    if (!(v == v))
        return 0;
    return static_cast<int>(std::clamp(v, -1048576.0f, 1048576.0f));
}

// Clamp that sends NaN to the lower bound.
inline float hold(float v, float lo, float hi) noexcept
{
    return heldWithin(v, lo, hi);
}

// The trapezoidal state-variable filter step on integrators s1, s2.
struct Svf
{
    float band;
    float low;
};

inline Svf svf(float x, float g, float k, float& s1, float& s2) noexcept
{
    const float band = ((x - s2) * g + s1) / ((g + k) * g + 1.0f);
    const float low = g * band + s2;
    s1 = 2.0f * band - s1;
    s2 = 2.0f * low - s2;
    return {band, low};
}

// FILTER and VOWEL: true on the samples that refresh the coefficients, the
// first after a cleared state and every 4th after that.
inline bool refreshDue(ModState& s) noexcept
{
    const int before = s.countdown;
    s.countdown = before - 1;
    if (before > 0)
        return false;
    s.countdown = 3;
    return true;
}

// Linear read `d` samples behind write position w of a 4096-sample ring.
inline float readBehind(const float* buf, int w, float d) noexcept
{
    float r = static_cast<float>(w) - d;
    if (r < 0.0f)
        r += 4096.0f;
    const int i = std::clamp(static_cast<int>(r), 0, 4095);
    return buf[i] + (buf[(i + 1) & 4095] - buf[i]) * (r - static_cast<float>(i));
}

// The delay line of a COMB or DELAY, or null when it has none.
inline float* delayLine(const ModuleContext& c, int u) noexcept
{
    const int slot = c.layer.modules[static_cast<size_t>(u)].delaySlot;
    if (slot < 0 || slot > 1)
        return nullptr;
    auto& line = c.voice.delayLines[slot];
    return line.size() >= static_cast<size_t>(Engine::kDelayLength) ? line.data() : nullptr;
}

// FILTER's refresh: the cutoff factor into coef[0] (tan, or the LADDER's
// one-pole factor) and the damping into coef[1], from knobs k, the CUTOFF and
// ENV inputs and the keyboard pitch of this sample. The CUTOFF knob's octaves
// are kept in coef[2] beside the knob (coef[3]), made again when it changes
// (they are at least log2 20, so a cleared 0 is never taken for them).
// The factor is made again only when its clamped octaves or its kind (tan
// or LADDER) differ from the ones remembered in memo[0] and memo[1]: a held
// cutoff costs no exp2 and no tan, with the same bits. A cleared memo
// (kind 0) never matches.
inline bool filterFactorKept(float* memo, float octaves, float kind) noexcept
{
    if (memo[0] == octaves && memo[1] == kind)
        return true;
    memo[0] = octaves;
    memo[1] = kind;
    return false;
}

inline void filterCoefficients(float* coef, float* memo, const float* k, int type, float cutoffIn,
                               float envIn, float kbOct, float velocity, double sampleRate) noexcept
{
    const float rate = static_cast<float>(sampleRate);
    const float velocityScale = 1.0f - (1.0f - velocity) * k[6];
    if (!(k[1] == coef[3] && coef[2] > 0.0f))
    {
        coef[2] = std::log2(std::max(k[1], 20.0f));
        coef[3] = k[1];
    }
    const float octaves = coef[2] + cutoffIn + envIn * k[4] * 8.0f * velocityScale + k[5] * kbOct;
    coef[1] = 2.0f - 1.97f * k[2];
    const float clamped = std::clamp(octaves, 4.0f, 15.0f);
    if (filterFactorKept(memo, clamped, type == 2 ? 2.0f : 1.0f))
        return;
    float fc = std::exp2(clamped);
    fc = std::max(std::min(fc, static_cast<float>(0.45 * sampleRate)), 20.0f);
    if (type == 2)
        coef[0] = 1.0f - std::exp(-2.0f * kPiF * std::min(static_cast<float>(0.3 * sampleRate), fc) / rate);
    else
        coef[0] = std::tan(kPiF * std::min(static_cast<float>(0.42 * sampleRate), fc) / rate);
}

// VOWEL's refresh: the three formants' factors into coef[0..2] and the
// damping into coef[3], from knobs k and the VOWEL input of this sample.
// The factors are made again only when the position differs from the one
// remembered in memo[0] (memo[1] is 1 once one is remembered).
inline void vowelCoefficients(float* coef, float* memo, const float* k, float vowelIn,
                              double sampleRate) noexcept
{
    coef[3] = 0.5f - 0.46f * k[1];
    const float p = 0.5f * vowelIn + k[0];
    if (memo[0] == p && memo[1] == 1.0f)
        return;
    memo[0] = p;
    memo[1] = 1.0f;
    const float q = p > 1.0f ? 4.0f : (p >= 0.0f ? 4.0f * p : 0.0f);
    const int j = std::min(static_cast<int>(q), 3);
    const float t = q - static_cast<float>(j);
    const float rate = static_cast<float>(sampleRate);
    const float top = static_cast<float>(0.42 * sampleRate);
    for (int n = 0; n < 3; ++n)
    {
        const float f = kVowels[j][n] + (kVowels[j + 1][n] - kVowels[j][n]) * t;
        coef[n] = std::tan(kPiF * std::min(top, f) / rate);
    }
}

inline void advanceWrite(const ModuleContext& c, int u) noexcept
{
    auto& w = c.voice.delayWrite[c.layer.modules[static_cast<size_t>(u)].delaySlot];
    w = (w + 1) & 4095;
}

inline int writePos(const ModuleContext& c, int u) noexcept
{
    return c.voice.delayWrite[c.layer.modules[static_cast<size_t>(u)].delaySlot] & 4095;
}

} // namespace detail::proc

// Inputs IN, CUTOFF (pitch), ENV; knobs TYPE, CUTOFF, RES, DRIVE, ENV, KEY, VEL.
[[gnu::always_inline]] inline void stepFilter(const ModuleContext& c, int u) noexcept
{
    using namespace detail::proc;
    ModState& s = c.state(u);
    const float* k = c.knobs(u);
    const int type = truncKnob(k[0]);

    if (refreshDue(s))
        filterCoefficients(s.coef, s.aux, k, type, c.input(u, 1), c.input(u, 2), c.kbOct, c.voice.velocity,
                           c.engine.sampleRate);

    const float drive = k[3];
    const float d = 6.0f * drive * drive + 1.0f;
    float x = c.input(u, 0) * d;
    if (drive > 0.0f)
        x = softClip(x) / (0.4f * std::sqrt(d) + 0.6f);

    const float g = s.coef[0];
    const float damping = s.coef[1];
    float out = 0.0f;
    switch (type)
    {
    case 0:
        out = svf(x, g, damping, s.slot[0], s.slot[1]).low;
        break;
    case 1:
    {
        const float a = svf(x, g, 1.41f, s.slot[0], s.slot[1]).low;
        out = svf(a, g, damping, s.slot[2], s.slot[3]).low;
        break;
    }
    case 2: // LADDER: four saturated one-pole stages with feedback
    {
        const float res = k[2];
        const float in = x - 4.0f * (1.04f * res) * (s.slot[3] - 0.32f * x);
        s.slot[0] = s.slot[0] + (softClip(in) - s.slot[4]) * g;
        s.slot[4] = softClip(s.slot[0]);
        s.slot[1] = s.slot[1] + (s.slot[4] - s.slot[5]) * g;
        s.slot[5] = softClip(s.slot[1]);
        s.slot[2] = s.slot[2] + (s.slot[5] - s.slot[6]) * g;
        s.slot[6] = softClip(s.slot[2]);
        s.slot[3] = s.slot[3] + (s.slot[6] - s.slot[7]) * g;
        s.slot[7] = softClip(s.slot[3]);
        out = (0.9f * res + 1.0f) * s.slot[3];
        break;
    }
    case 3:
        out = damping * svf(x, g, damping, s.slot[0], s.slot[1]).band;
        break;
    case 4:
    {
        const Svf f = svf(x, g, damping, s.slot[0], s.slot[1]);
        out = x - damping * f.band - f.low;
        break;
    }
    default:
        out = x - damping * svf(x, g, damping, s.slot[0], s.slot[1]).band;
        break;
    }

    // A blown-up filter starts again from silence; the next refresh brings
    // its coefficients back.
    if (!std::isfinite(out))
    {
        std::fill(std::begin(s.slot), std::end(s.slot), 0.0f);
        std::fill(std::begin(s.coef), std::end(s.coef), 0.0f);
        std::fill(std::begin(s.aux), std::end(s.aux), 0.0f);
        out = 0.0f;
    }
    s.out[0] = out;
}

// Inputs IN, PITCH; knobs TUNE, FEEDBACK, DAMP, MIX. Tuned to the key.
// slot[0] the damping low-pass; slot[1], slot[2] the delay length and the
// semitone value it was made from.
[[gnu::always_inline]] inline void stepComb(const ModuleContext& c, int u) noexcept
{
    using namespace detail::proc;
    ModState& s = c.state(u);
    const float* k = c.knobs(u);
    const float x = c.input(u, 0);

    float* buf = delayLine(c, u);
    if (buf == nullptr)
    {
        s.out[0] = x;
        return;
    }

    const float semitones = (c.input(u, 1) + c.kbOct) * 12.0f + 60.0f + k[0];
    if (semitones != s.slot[1] || !(s.slot[2] > 0.0f))
    {
        const float f = 440.0f * std::exp2((semitones - 69.0f) / 12.0f);
        s.slot[1] = semitones;
        s.slot[2] = hold(static_cast<float>(c.engine.sampleRate) / std::max(f, 1.0f), 2.0f, 4092.0f);
    }

    const int w = writePos(c, u);
    const float a = readBehind(buf, w, s.slot[2]);
    s.slot[0] = s.slot[0] + (a - s.slot[0]) * (1.0f - 0.9f * k[2]);
    buf[w] = softClip(s.slot[0] * k[1] + x);
    advanceWrite(c, u);

    const float mix = k[3];
    s.out[0] = (1.0f - mix) * x + mix * s.slot[0] * 1.4f;
}

// Inputs IN, VOWEL; knobs VOWEL, RES, MIX. Three band-passes at the
// formants of A, E, I, O, U, blended along the knob.
[[gnu::always_inline]] inline void stepVowel(const ModuleContext& c, int u) noexcept
{
    using namespace detail::proc;
    ModState& s = c.state(u);
    const float* k = c.knobs(u);

    if (refreshDue(s))
        vowelCoefficients(s.coef, s.aux, k, c.input(u, 1), c.engine.sampleRate);

    const float x = c.input(u, 0);
    const float damping = s.coef[3];
    const float b1 = svf(x, s.coef[0], damping, s.slot[0], s.slot[1]).band;
    const float b2 = svf(x, s.coef[1], damping, s.slot[2], s.slot[3]).band;
    const float b3 = svf(x, s.coef[2], damping, s.slot[4], s.slot[5]).band;
    const float mix = k[2];
    s.out[0] = (1.0f - mix) * x +
               mix * (2.0f * damping * b1 + 2.0f * damping * b2 * 0.7f + 2.0f * damping * b3 * 0.45f);
}

// Inputs IN, CTRL, AM; knobs GAIN, CURVE. Open when CTRL is unpatched.
[[gnu::always_inline]] inline void stepVca(const ModuleContext& c, int u) noexcept
{
    const float* k = c.knobs(u);
    float ctrl = c.patched(u, 1) ? c.input(u, 1) : 1.0f;
    if (detail::proc::truncKnob(k[1]) == 1)
        ctrl = ctrl * std::abs(ctrl);
    c.state(u).out[0] = std::max(c.input(u, 2) + 1.0f, 0.0f) * (ctrl * c.input(u, 0) * k[0]);
}

// Inputs 1..4, knobs 1..4.
[[gnu::always_inline]] inline void stepMix(const ModuleContext& c, int u) noexcept
{
    const float* k = c.knobs(u);
    c.state(u).out[0] =
        ((c.input(u, 0) * k[0] + c.input(u, 1) * k[1]) + c.input(u, 2) * k[2]) + c.input(u, 3) * k[3];
}

// Inputs A, B, CV; knob POSITION.
[[gnu::always_inline]] inline void stepXfade(const ModuleContext& c, int u) noexcept
{
    const float p = std::clamp(c.input(u, 2) + c.knobs(u)[0], 0.0f, 1.0f);
    c.state(u).out[0] = c.input(u, 1) * p + c.input(u, 0) * (1.0f - p);
}

// Inputs A, B; knob MIX. Without B, A passes unchanged.
[[gnu::always_inline]] inline void stepRing(const ModuleContext& c, int u) noexcept
{
    const float a = c.input(u, 0);
    if (!c.patched(u, 1))
    {
        c.state(u).out[0] = a;
        return;
    }
    const float mix = c.knobs(u)[0];
    c.state(u).out[0] = (1.0f - mix) * a + (c.input(u, 1) * a * mix) * 1.4f;
}

// Inputs IN, FOLD; knobs FOLD, SYMMETRY, MIX.
[[gnu::always_inline]] inline void stepFold(const ModuleContext& c, int u) noexcept
{
    const float* k = c.knobs(u);
    const float x = c.input(u, 0);
    const float g = std::max((c.input(u, 1) + 1.0f) * k[0], 0.0f);
    const float mix = k[2];
    c.state(u).out[0] = (1.0f - mix) * x + mix * std::sin((g * x + 0.5f * k[1]) * detail::proc::kHalfPiF);
}

// Input IN; knobs DRIVE, TYPE, TONE, LEVEL. coef[0] is the tone factor.
[[gnu::always_inline]] inline void stepDrive(const ModuleContext& c, int u) noexcept
{
    ModState& s = c.state(u);
    const float* k = c.knobs(u);
    const float drive = k[0];
    const float y = (20.0f * drive * drive + 1.0f) * c.input(u, 0);

    float shaped;
    switch (detail::proc::truncKnob(k[1]))
    {
    case 1:
        shaped = std::clamp(y, -1.0f, 1.0f);
        break; // HARD
    case 2:
        shaped = std::tanh(y + 0.25f) - 0.24491866f;
        break; // TUBE, silent at rest
    case 3:
        shaped = std::copysign(1.0f - std::exp(-3.0f * std::abs(y)), y);
        break; // FUZZ
    default:
        shaped = std::tanh(y);
        break; // SOFT
    }

    s.slot[0] = s.slot[0] + (shaped - s.slot[0]) * s.coef[0];
    s.out[0] = s.slot[0] * k[3] / (0.5f * drive + 1.0f);
}

// Input IN; knobs BITS, RATE, MIX. slot[0] the held value, slot[1] the hold
// counter; slot[2], slot[3] the quantiser's levels and the BITS they are for.
[[gnu::always_inline]] inline void stepBits(const ModuleContext& c, int u) noexcept
{
    ModState& s = c.state(u);
    const float* k = c.knobs(u);
    const float x = c.input(u, 0);
    const float rate = k[1];

    s.slot[1] = s.slot[1] + 1.0f;
    if (s.slot[1] >= rate)
    {
        s.slot[1] = s.slot[1] - rate;
        if (k[0] != s.slot[3] || !(s.slot[2] > 0.0f))
        {
            s.slot[3] = k[0];
            s.slot[2] = std::exp2(k[0] - 1.0f);
        }
        const float levels = s.slot[2];
        s.slot[0] = std::round(x * levels) / levels;
    }

    const float mix = k[2];
    s.out[0] = (1.0f - mix) * x + mix * s.slot[0];
}

// Input IN; knobs SCALE, OFFSET.
[[gnu::always_inline]] inline void stepScale(const ModuleContext& c, int u) noexcept
{
    const float* k = c.knobs(u);
    c.state(u).out[0] = c.input(u, 0) * k[0] + k[1];
}

// Inputs A, B; knob MODE: A+B, A-B, AxB, MIN, MAX, DIFF (any other value).
[[gnu::always_inline]] inline void stepMath(const ModuleContext& c, int u) noexcept
{
    const float a = c.input(u, 0);
    const float b = c.input(u, 1);
    float out;
    switch (detail::proc::truncKnob(c.knobs(u)[0]))
    {
    case 0:
        out = a + b;
        break;
    case 1:
        out = a - b;
        break;
    case 2:
        out = a * b;
        break;
    case 3:
        out = std::min(a, b);
        break;
    case 4:
        out = std::max(a, b);
        break;
    default:
        out = std::abs(a - b);
        break;
    }
    c.state(u).out[0] = out;
}

// Input IN (pitch); knob SCALE.
[[gnu::always_inline]] inline void stepQuantize(const ModuleContext& c, int u) noexcept
{
    c.state(u).out[0] = quantise(c.input(u, 0), detail::proc::truncKnob(c.knobs(u)[0]));
}

// Inputs A, B; knob THRESHOLD (used when B is unpatched); outputs GATE, NOT.
[[gnu::always_inline]] inline void stepCompare(const ModuleContext& c, int u) noexcept
{
    const float b = c.patched(u, 1) ? c.input(u, 1) : c.knobs(u)[0];
    const bool above = c.input(u, 0) > b;
    c.state(u).out[0] = above ? 1.0f : 0.0f;
    c.state(u).out[1] = above ? 0.0f : 1.0f;
}

// Inputs A, B (gates); knob MODE: AND, OR, XOR, NAND, NOT A (any other value).
[[gnu::always_inline]] inline void stepLogic(const ModuleContext& c, int u) noexcept
{
    const bool a = c.input(u, 0) > 0.5f;
    const bool b = c.input(u, 1) > 0.5f;
    bool out;
    switch (detail::proc::truncKnob(c.knobs(u)[0]))
    {
    case 0:
        out = a && b;
        break;
    case 1:
        out = a || b;
        break;
    case 2:
        out = a != b;
        break;
    case 3:
        out = !(a && b);
        break;
    default:
        out = !a;
        break;
    }
    c.state(u).out[0] = out ? 1.0f : 0.0f;
}

// Inputs IN, RESET (gates); knob DIVIDE. The first gate after a start or a
// reset passes, then every N-th, each for as long as it stays high.
[[gnu::always_inline]] inline void stepDivide(const ModuleContext& c, int u) noexcept
{
    // The count wraps at a multiple of every possible N (1..16), so it never
    // overflows and stage mod N keeps counting on.
    constexpr int kCountWrap = 720720;

    ModState& s = c.state(u);
    const int n = std::clamp(detail::proc::truncKnob(c.knobs(u)[0]), 1, 16);

    if (c.patched(u, 1))
    {
        const bool reset = c.input(u, 1) > 0.5f;
        if (reset && s.slot[0] == 0.0f)
            s.stage = 0;
        s.slot[0] = reset ? 1.0f : 0.0f;
    }

    const bool high = c.input(u, 0) > 0.5f;
    if (high && !s.edge)
    {
        s.edge2 = s.stage % n == 0;
        s.stage = (s.stage + 1) % kCountWrap;
    }
    s.edge = high;
    s.out[0] = high && s.edge2 ? 1.0f : 0.0f;
}

// Input IN; knobs ATTACK, RELEASE, GAIN. coef[0], coef[1] are the attack
// and release factors.
[[gnu::always_inline]] inline void stepFollow(const ModuleContext& c, int u) noexcept
{
    ModState& s = c.state(u);
    const float x = std::abs(c.input(u, 0)) * c.knobs(u)[2];
    s.slot[0] = s.slot[0] + (x - s.slot[0]) * (x > s.slot[0] ? s.coef[0] : s.coef[1]);
    s.out[0] = s.slot[0];
}

// Inputs IN, TIME; knobs TIME (ms), FEEDBACK, TONE, MIX. coef[0] is the
// tone factor of the low-pass inside the loop.
[[gnu::always_inline]] inline void stepDelay(const ModuleContext& c, int u) noexcept
{
    using namespace detail::proc;
    ModState& s = c.state(u);
    const float* k = c.knobs(u);
    const float x = c.input(u, 0);

    float* buf = delayLine(c, u);
    if (buf == nullptr)
    {
        s.out[0] = x;
        return;
    }

    const float time = std::clamp(0.9f * c.input(u, 1) + 1.0f, 0.05f, 2.0f) * k[0] * 0.001f;
    const float d = hold(static_cast<float>(c.engine.sampleRate) * time, 1.0f, 4092.0f);

    const int w = writePos(c, u);
    const float a = readBehind(buf, w, d);
    s.slot[0] = s.slot[0] + (a - s.slot[0]) * s.coef[0];
    buf[w] = softClip(s.slot[0] * k[1] + x);
    advanceWrite(c, u);

    const float mix = k[3];
    s.out[0] = (1.0f - mix) * x + mix * s.slot[0];
}

// Inputs L, R, PAN; knobs LEVEL, PAN. out[0..2] = left, right, pan.
[[gnu::always_inline]] inline void stepOut(const ModuleContext& c, int u) noexcept
{
    ModState& s = c.state(u);
    const float* k = c.knobs(u);
    const float l = c.input(u, 0);
    const float r = c.patched(u, 1) ? c.input(u, 1) : l;
    s.out[0] = l * k[0];
    s.out[1] = r * k[0];
    s.out[2] = std::clamp(c.input(u, 2) + k[1], -1.0f, 1.0f);
}

} // namespace KARVELIN_LANE_ISA
} // namespace vorl::freskavi
