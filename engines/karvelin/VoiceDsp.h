#pragma once

// The small pieces a KARVELIN voice is made of: the analog oscillator, the
// envelope step, the two filters and the coefficient maths behind them, and
// the indices of the values a voice reads. Engine::renderVoice works out the
// coefficients once per voice per control block and runs the steps per
// sample at the internal rate, on the audio thread; the tests and the voice
// rendering tool call the same functions directly. Everything here is inline,
// allocation-free and keeps no state of its own: the memories live in the
// voice record.

#include "engines/freskavi/Dsp.h"
#include "engines/karvelin/Voice.h"

#include <algorithm>
#include <cmath>

namespace vorl::karvelin
{

// Where a voice finds its settings in the value array, named after the ids.
namespace voiceParam
{
inline constexpr int osc1Pitch = 289;
inline constexpr int osc1Fine = 290;
inline constexpr int osc1Wave = 291;
inline constexpr int osc1Pw = 292;
inline constexpr int osc1Level = 293;
inline constexpr int osc2Pitch = 294;
inline constexpr int osc2Fine = 295;
inline constexpr int osc2Wave = 296;
inline constexpr int osc2Pw = 297;
inline constexpr int osc2Level = 298;
inline constexpr int sync = 299;
inline constexpr int slop = 300;
inline constexpr int noise = 301;
inline constexpr int wavesOn = 302;
inline constexpr int wave3Pitch = 303;
inline constexpr int wave3Fine = 304;
inline constexpr int wave3Table = 305;
inline constexpr int wave3Scan = 306;
inline constexpr int wave3Level = 307;
inline constexpr int wave4Pitch = 308;
inline constexpr int wave4Fine = 309;
inline constexpr int wave4Table = 310;
inline constexpr int wave4Scan = 311;
inline constexpr int wave4Level = 312;
inline constexpr int ring = 313;
inline constexpr int cutoff = 314;
inline constexpr int resonance = 315;
inline constexpr int poles = 316;
inline constexpr int filterDrive = 317;
inline constexpr int envAmount = 318;
inline constexpr int keyTrack = 319;
inline constexpr int split = 320;
inline constexpr int velocity = 322;
inline constexpr int fbOn = 323;
inline constexpr int fbTune = 324;
inline constexpr int fbAmount = 325;
inline constexpr int fbDamp = 326;
inline constexpr int env1Attack = 332; // then decay, sustain, release
inline constexpr int env2Attack = 336;
inline constexpr int env3Attack = 341;
inline constexpr int voiceMode = 347;
inline constexpr int detune = 349;
inline constexpr int glide = 350;
inline constexpr int bend = 351;
inline constexpr int spread = 374;
} // namespace voiceParam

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
template <typename Values>
EnvCoeffs envCoeffs(const Values& v, int first, double rate) noexcept
{
    const auto at = [&](int k) { return v[static_cast<std::size_t>(first + k)]; };
    return {envStep(at(0), static_cast<double>(0.98f), rate), envStep(at(1), 6.0, rate), envStep(at(3), 6.0, rate),
            at(2)};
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

// softClip, lane by lane.
inline Lanes saturate(Lanes x) noexcept
{
    const Lanes lo = Lanes{} - 3.0f;
    const Lanes hi = Lanes{} + 3.0f;
    x = x < lo ? lo : x;
    x = x > hi ? hi : x;
    const Lanes x2 = x * x;
    return x * (x2 + 27.0f) / (9.0f * x2 + 27.0f);
}

// The memories of four filter sides, laid out as FilterState.
struct FilterLanes
{
    Lanes ladder[4]{};
    Lanes ladderSat[4]{};
    Lanes svfBand{};
    Lanes svfLow{};
};

// The coefficients of four filter sides, laid out as FilterCoeffs.
struct CoeffLanes
{
    Lanes g{};
    Lanes k{};
    Lanes den{};
    Lanes pre{};
};

// Four saturated one-pole stages with global feedback from the last; the
// 0.32 x input in the loop keeps the pass band from thinning as the
// resonance rises. One side (FilterState, FilterCoeffs, float) or four
// (FilterLanes, CoeffLanes, Lanes).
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
// high resonance cannot run away. One side or four, as ladderStep.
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

// Voices waiting for their filters. The renderer fills a queue with up to
// four voices' filter inputs, ENV 2 levels and coefficients, then runs the
// four through their filters in one pass and adds them into the engine's
// oversampled buffers. One queue per filter kind.
struct FilterQueue
{
    static constexpr int kSamples = 32; // internal samples of one control block

    alignas(16) float in[kSamples][2][kLanes]{}; // [sample][left, right][voice]
    alignas(16) float env[kSamples][kLanes]{};   // ENV 2 after each sample's step
    alignas(16) float g[2][kLanes]{};
    alignas(16) float k[2][kLanes]{};
    alignas(16) float den[2][kLanes]{};
    alignas(16) float pre[2][kLanes]{};
    alignas(16) float gain[2][kLanes]{}; // output level of each side, makeup included
    Voice* voice[kLanes]{};
    int count = 0;
    int n = 0; // samples of the queued voices
};

struct VoiceBatch
{
    FilterQueue ladder; // 4 POLE
    FilterQueue svf;    // 2 POLE
};

} // namespace vorl::karvelin
