#pragma once

// The small pieces a KARVELIN voice is made of: the analog oscillator, the
// envelope step, the two filters and the coefficient maths behind them, and
// the indices of the values a voice reads. Engine::renderVoice works out the
// coefficients once per voice per control block and runs the steps per
// sample at the internal rate, on the audio thread; the tests and the voice
// rendering tool call the same functions directly. Everything here is inline,
// allocation-free and keeps no state of its own: the memories live in the
// voice record.

#include "engines/dsp/Dsp.h"
#include "engines/karvelin/ParamIndex.h"
#include "engines/karvelin/Voice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace vorl::karvelin
{

// Clamps that send a NaN to the low end. A setting that is not a number must
// not turn into a phase step, a delay or an index that reads outside a line.
inline float clampOrLow(float x, float lo, float hi) noexcept
{
    return x > lo ? (x < hi ? x : hi) : lo;
}

inline double clampOrLow(double x, double lo, double hi) noexcept
{
    return x > lo ? (x < hi ? x : hi) : lo;
}

// A choice or integer setting: truncated toward zero into lo..hi, 0 for NaN
// when lo is 0.
inline int choiceOf(float x, int lo, int hi) noexcept
{
    return static_cast<int>(clampOrLow(x, static_cast<float>(lo), static_cast<float>(hi)));
}

// POLES as the voice filter and the winds' TO FILTER path both read it:
// truncated, 1 is "4 POLE" and anything else "2 POLE".
inline bool fourPoles(float poles) noexcept
{
    return poles >= 1.0f && poles < 2.0f;
}

// Frequency of a pitch in semitones, A 440 at 69.
inline float noteHz(float semitones) noexcept
{
    return 440.0f * std::exp2((semitones - 69.0f) / 12.0f);
}

// ---- Analog oscillator --------------------------------------------------

// A band-limited pulse of width pw with its mean removed: rising edge at 0,
// falling edge at pw.
inline float analogPulse(double t, double dt, float pw) noexcept
{
    double t2 = t - pw;
    if (t2 < 0.0)
        t2 += 1.0;
    return static_cast<float>(blep(t, dt) + (t < pw ? 1.0 : -1.0) - blep(t2, dt)) - (2.0f * pw - 1.0f);
}

// One sample of the morphing oscillator at phase t (0 <= t < 1) with phase
// step dt (0..0.45): saw at wave 0, triangle at 1, pulse of width pw at 2,
// 0.62 x (saw + pulse) at 3. The triangle's corners are soft enough at the
// internal rate that it goes without a correction.
inline float analog(double t, double dt, float wave, float pw) noexcept
{
    const float saw = static_cast<float>(2.0 * t - 1.0) - static_cast<float>(blep(t, dt));
    if (wave <= 0.001f)
        return saw;
    const float tri = static_cast<float>(4.0 * std::abs(t - 0.5) - 1.0);
    if (wave < 1.0f)
        return saw + (tri - saw) * wave;
    const float pulse = analogPulse(t, dt, pw);
    if (wave < 2.0f)
        return tri + (pulse - tri) * (wave - 1.0f);
    return pulse + std::min(wave - 2.0f, 1.0f) * ((saw + pulse) * 0.62f - pulse);
}

// Phase step of an oscillator at `hz` running at `rate`, held to 0..0.45 so no
// setting can push it past the rate's limit.
inline double phaseStep(float hz, double rate) noexcept
{
    return clampOrLow(static_cast<double>(hz) / rate, 0.0, 0.45);
}

// ---- Envelopes ----------------------------------------------------------

// Per-sample steps of one envelope at one rate, and its sustain level.
struct EnvCoeffs
{
    float attack = 1.0f;
    float decay = 1.0f;
    float release = 1.0f;
    float sustain = 0.0f;
};

// The one-pole step for a stage of `ms` milliseconds that covers its course in
// `timeConstants` time constants. Shorter than 0.05 ms counts as 0.05 ms.
inline float envStep(float ms, double timeConstants, double rate) noexcept
{
    const double t = (ms > 0.05f ? ms : 0.05f) * 0.001 / timeConstants;
    return static_cast<float>(1.0 - std::exp(-1.0 / (t * rate)));
}

// The attack aims at 1.6 and stops at 1, which it reaches after about its
// time; decay and release come within e^-6 of their targets in theirs.
// `first` is the envelope's ATTACK index; DECAY, SUSTAIN and RELEASE follow.
template <typename Values> EnvCoeffs envCoeffs(const Values& v, int first, double rate) noexcept
{
    const auto at = [&](int k) { return v[static_cast<std::size_t>(first + k)]; };
    return {envStep(at(0), static_cast<double>(0.98f), rate), envStep(at(1), 6.0, rate),
            envStep(at(3), 6.0, rate), at(2)};
}

inline void stepEnvelope(EnvState& e, const EnvCoeffs& c) noexcept
{
    switch (e.stage)
    {
    case EnvState::kIdle:
        e.level = 0.0f;
        break;
    case EnvState::kAttack:
        e.level += (1.6f - e.level) * c.attack;
        if (e.level >= 1.0f)
        {
            e.level = 1.0f;
            e.stage = EnvState::kDecay;
        }
        break;
    case EnvState::kDecay:
        e.level += (c.sustain - e.level) * c.decay;
        if (std::abs(e.level - c.sustain) < 0.0001f)
            e.stage = EnvState::kSustain;
        break;
    case EnvState::kSustain:
        // Follows a moving SUSTAIN at the decay rate.
        e.level += (c.sustain - e.level) * c.decay;
        break;
    case EnvState::kRelease:
        e.level += (0.0f - e.level) * c.release;
        if (e.level < 0.00001f)
        {
            e.level = 0.0f;
            e.stage = EnvState::kIdle;
        }
        break;
    default:
        break;
    }
}

// ---- Filter -------------------------------------------------------------

// One side's coefficients for one control block. The ladder uses g, k and
// pre; the 2-pole filter g, den and pre; makeup is applied at the output.
struct FilterCoeffs
{
    float g = 0.0f;
    float k = 0.0f;   // ladder feedback
    float den = 1.0f; // 2-pole: 1 + g (g + damping)
    float pre = 0.55f;
    float makeup = 1.0f;
};

// Coefficients for cutoff fc (already held to 20 Hz .. 0.3 x rate) at the
// internal rate `rate`, with resonance and drive 0..1.
inline FilterCoeffs filterCoeffs(bool ladder, float fc, float rate, float resonance, float drive) noexcept
{
    constexpr float pi = 3.14159265358979f;
    FilterCoeffs c;
    const float push = 1.0f + 5.0f * drive * drive;
    c.pre = 0.55f * push;
    if (ladder)
    {
        c.g = 1.0f - std::exp(-2.0f * pi * fc / rate);
        c.k = 4.16f * resonance;
        c.makeup = (1.0f + 0.9f * resonance) / (0.55f + 0.45f * std::sqrt(push));
    }
    else
    {
        // The trapezoidal filter's warp runs away near a quarter of the rate.
        c.g = std::tan(pi * std::min(fc, 0.24f * rate) / rate);
        c.den = 1.0f + c.g * (c.g + (2.0f - 1.94f * resonance));
        c.makeup = 1.0f / (0.55f + 0.45f * std::sqrt(push));
    }
    return c;
}

// Four filter sides side by side, one per lane: the voices' filters run four
// at a time so that their long per-sample chains overlap.
using Lanes = float __attribute__((vector_size(16)));
inline constexpr int kLanes = 4;

inline float saturate(float x) noexcept
{
    return softClip(x);
}

// x < lo ? lo : x and x > hi ? hi : x, lane by lane, a NaN in x passed
// through. The compiler writes such selects as a compare and three bit
// operations; the processor's own maximum and minimum are exactly these
// selects in one instruction.
inline Lanes maxLanes(Lanes lo, Lanes x) noexcept
{
#if defined(__SSE__)
    return _mm_max_ps(lo, x);
#else
    return x < lo ? lo : x;
#endif
}

inline Lanes minLanes(Lanes hi, Lanes x) noexcept
{
#if defined(__SSE__)
    return _mm_min_ps(hi, x);
#else
    return x > hi ? hi : x;
#endif
}

// softClip, lane by lane.
inline Lanes saturate(Lanes x) noexcept
{
    x = minLanes(Lanes{} + 3.0f, maxLanes(Lanes{} - 3.0f, x));
    const Lanes x2 = x * x;
    return x * (x2 + 27.0f) / (9.0f * x2 + 27.0f);
}

// N independent sets of four lanes, operated on set after set within each
// operation: a filter sample is a long chain of dependent steps, and running
// the chains of several sets side by side lets them overlap.
template <int N> struct LaneSet
{
    Lanes v[N]{};
};

template <int N, typename Op>
inline LaneSet<N> eachSet(const LaneSet<N>& a, const LaneSet<N>& b, Op op) noexcept
{
    LaneSet<N> r;
    for (int c = 0; c < N; ++c)
        r.v[c] = op(a.v[c], b.v[c]);
    return r;
}

template <int N> inline LaneSet<N> splatSet(float x) noexcept
{
    LaneSet<N> r;
    for (auto& v : r.v)
        v = Lanes{} + x;
    return r;
}

// clang-format off
template <int N> inline LaneSet<N> operator+(const LaneSet<N>& a, const LaneSet<N>& b) noexcept { return eachSet(a, b, [](Lanes x, Lanes y) { return x + y; }); }
template <int N> inline LaneSet<N> operator-(const LaneSet<N>& a, const LaneSet<N>& b) noexcept { return eachSet(a, b, [](Lanes x, Lanes y) { return x - y; }); }
template <int N> inline LaneSet<N> operator*(const LaneSet<N>& a, const LaneSet<N>& b) noexcept { return eachSet(a, b, [](Lanes x, Lanes y) { return x * y; }); }
template <int N> inline LaneSet<N> operator/(const LaneSet<N>& a, const LaneSet<N>& b) noexcept { return eachSet(a, b, [](Lanes x, Lanes y) { return x / y; }); }
template <int N> inline LaneSet<N> operator*(float a, const LaneSet<N>& b) noexcept { return splatSet<N>(a) * b; }
template <int N> inline LaneSet<N> operator/(const LaneSet<N>& a, float b) noexcept { return a / splatSet<N>(b); }
template <int N> inline LaneSet<N>& operator+=(LaneSet<N>& a, const LaneSet<N>& b) noexcept { return a = a + b; }
// clang-format on

template <int N> inline LaneSet<N> saturate(LaneSet<N> x) noexcept
{
    for (auto& v : x.v)
        v = saturate(v);
    return x;
}

// The memories of N sets of four filter sides, laid out as FilterState.
template <int N> struct FilterSet
{
    LaneSet<N> ladder[4]{};
    LaneSet<N> ladderSat[4]{};
    LaneSet<N> svfBand{};
    LaneSet<N> svfLow{};
};

// The coefficients of N sets of four filter sides, laid out as FilterCoeffs.
template <int N> struct CoeffSet
{
    LaneSet<N> g{};
    LaneSet<N> k{};
    LaneSet<N> den{};
    LaneSet<N> pre{};
};

// Four saturated one-pole stages with global feedback from the last; the
// 0.32 x input in the loop keeps the pass band from thinning as the
// resonance rises. One side (FilterState, FilterCoeffs, float) or N sets of
// four (FilterSet, CoeffSet, LaneSet).
template <typename State, typename Coeffs, typename T>
inline T ladderStep(State& f, T in, const Coeffs& c) noexcept
{
    const T x = in * c.pre;
    const T u = x - c.k * (f.ladder[3] - 0.32f * x);
    f.ladder[0] += c.g * (saturate(u) - f.ladderSat[0]);
    f.ladderSat[0] = saturate(f.ladder[0]);
    f.ladder[1] += c.g * (f.ladderSat[0] - f.ladderSat[1]);
    f.ladderSat[1] = saturate(f.ladder[1]);
    f.ladder[2] += c.g * (f.ladderSat[1] - f.ladderSat[2]);
    f.ladderSat[2] = saturate(f.ladder[2]);
    f.ladder[3] += c.g * (f.ladderSat[2] - f.ladderSat[3]);
    f.ladderSat[3] = saturate(f.ladder[3]);
    return f.ladder[3];
}

// Trapezoidal state-variable low pass; the band integrator is saturated so
// high resonance cannot run away. One side or N sets of four, as ladderStep.
template <typename State, typename Coeffs, typename T>
inline T svfStep(State& f, T in, const Coeffs& c) noexcept
{
    const T x = saturate(in * c.pre);
    const T bp = (f.svfBand + c.g * (x - f.svfLow)) / c.den;
    const T lp = f.svfLow + c.g * bp;
    f.svfLow = 2.0f * lp - f.svfLow;
    f.svfBand = 1.6f * saturate((2.0f * bp - f.svfBand) / 1.6f);
    return lp;
}

// What a comparison of two Lanes gives: all bits set where it holds.
using LaneMask = std::int32_t __attribute__((vector_size(16)));

// Voices waiting to be rendered, one queue per filter kind. Staging a voice
// works out its settings for the block and files them in a slot; a full
// queue, or the flush, runs them: the sources, envelopes and comb four voices
// side by side, then the filters of up to sixteen at once, whose long chains of
// saturators overlap. Every field is per slot and laid out so that four
// neighbouring slots load as one vector.
struct VoiceQueue
{
    static constexpr int kSamples = 32; // internal samples of one control block
    static constexpr int kGroups = 4;   // groups of kLanes voices
    static constexpr int kSlots = kGroups * kLanes;
    static constexpr int kSpareLine = 8; // stand-in comb line of a voice without the comb

    // Oscillators.
    alignas(32) double inc[4][kSlots]{};      // phase steps: OSC 1, OSC 2, WAVE 3, WAVE 4
    alignas(32) double syncScale[kSlots]{};   // 1 / OSC 1's step
    alignas(32) std::int64_t sync[kSlots]{};  // all bits set when SYNC is on
    alignas(32) std::int64_t waves[kSlots]{}; // all bits set when WAVES is on
    alignas(16) float wave[2][kSlots]{};      // OSC 1 and OSC 2 WAVE, 0..3
    alignas(16) float pw[2][kSlots]{};

    // Wavetables, mixer and noise. A slot without WAVES reads a silent
    // cycle at zero level and holds its phases.
    const float* frameLo[2][kSlots]{}; // WAVE 3, WAVE 4
    const float* frameHi[2][kSlots]{};
    alignas(16) float frameMix[2][kSlots]{};
    alignas(16) float ring[kSlots]{};
    alignas(16) float level[4][kSlots]{};
    alignas(16) float spread[kSlots]{};
    alignas(16) float noise[kSlots]{};     // NOISE; 0 when off
    alignas(16) float noiseStep[kSlots]{}; // the noise filter's step; 0 when off
    alignas(16) float white[kSamples][kSlots]{};

    // Envelopes ENV 1, ENV 2, ENV 3.
    alignas(16) float attack[3][kSlots]{};
    alignas(16) float decay[3][kSlots]{};
    alignas(16) float release[3][kSlots]{};
    alignas(16) float sustain[3][kSlots]{};

    // Comb. A slot without it runs on a spare line and keeps nothing.
    float* combLine[2][kSlots]{};              // left, right
    alignas(16) std::int32_t combOn[kSlots]{}; // all bits set when FEEDBACK is on
    alignas(16) std::int32_t combLength[kSlots]{};
    alignas(16) float combDelay[kSlots]{};
    alignas(16) float dampK[kSlots]{};
    alignas(16) float fbGain[kSlots]{};
    float spareLine[2][kSlots][kSpareLine]{};

    // Filters, per side.
    alignas(16) float g[2][kSlots]{};
    alignas(16) float k[2][kSlots]{};
    alignas(16) float den[2][kSlots]{};
    alignas(16) float pre[2][kSlots]{};
    alignas(16) float gain[2][kSlots]{}; // output level of each side, makeup included

    // What the sources hand the filters.
    alignas(16) float in[kSamples][2][kSlots]{}; // [sample][left, right][slot]
    alignas(16) float env[kSamples][kSlots]{};   // ENV 2 after each sample's step

    Voice* voice[kSlots]{};
    std::int32_t shape[kSlots]{}; // which parts of the source loop a slot needs
    int count = 0;
    int n = 0; // samples of the queued voices
};

// The last coefficients worked out for one envelope and what they came from;
// the voices of a block mostly share their envelope settings.
struct EnvCache
{
    float settings[4]{}; // ATTACK, DECAY, SUSTAIN, RELEASE as given
    double rate = 0.0;   // 0 while empty
    EnvCoeffs coeffs;
};

struct VoiceBatch
{
    VoiceQueue ladder; // 4 POLE
    VoiceQueue svf;    // 2 POLE
    EnvCache envCache[3];
};

} // namespace vorl::karvelin
