#pragma once

// The eight generated wavetables both engines play: THE KARVELIN's WAVE 3 and
// WAVE 4, and the winds' OSC module in TABLE mode. Each table has eight frames
// (scanned by the oscillator's SHAPE or scan control) and every frame is kept
// at eleven band-limited levels, so a note at any pitch can read a version with
// no harmonic above 0.45 of the oscillator's rate.
//
// The set is computed once per process, from harmonic recipes through an
// inverse FFT, by the first call of tables(). Both engines' prepare make that
// call on the message thread, so the audio thread only ever finds it built.
// One set serves both engines: the winds and THE KARVELIN read the same data.
//
// tableLevel and readTable (or its two halves framePair and readFrames) are
// the one way to read the set; they are inline, allocation-free and meant for
// the per-sample loops of the renderers.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace vorl::freskavi
{

constexpr int kWaveTables = 8;
constexpr int kWaveFrames = 8;
constexpr int kWaveLevels = 11;
constexpr int kWaveCycle = 2048;
// One cycle plus a guard sample equal to the first, so sample i + 1 can be
// read for every i < kWaveCycle without wrapping.
constexpr int kWaveStride = kWaveCycle + 1;
constexpr int kWaveEntries = kWaveTables * kWaveFrames * kWaveLevels * kWaveStride;

struct Tables
{
    // Builds every level of every frame; takes a few tens of milliseconds.
    Tables();

    // Level k (0..10) of frame f of table t: kWaveStride samples. Level k
    // holds harmonics 1..min(1024 >> k, 1023); level 10 is a pure sine.
    const float* cycle(int t, int f, int k) const noexcept { return data.data() + offset(t, f, k); }

    static constexpr std::size_t offset(int t, int f, int k) noexcept
    {
        return static_cast<std::size_t>((t * kWaveFrames + f) * kWaveLevels + k) * kWaveStride;
    }

    // [table 0..7][frame 0..7][level 0..10][sample 0..2048], flattened.
    std::vector<float> data;
};

// The process-wide set, built on the first call (thread-safe) and read-only
// after that.
const Tables& tables();

// In-place radix-2 transform, unscaled in both directions; forward uses the
// negative exponent. The length must be a power of two; below 2 nothing
// happens.
void fft(std::vector<std::complex<double>>& x, bool inverse);

// The fullest level whose harmonics all fit at or below 0.45 of `rate` for an
// oscillator at `freq`; level 10 when even a sine does not fit. A frequency
// that is not a number reads level 10.
inline int tableLevel(double freq, double rate) noexcept
{
    const double harmonics = 0.45 * rate / std::max(freq, 1.0);
    if (harmonics >= 1024.0)
        return 0;
    const double ratio = harmonics > 1.0 ? 1024.0 / harmonics : 1024.0;
    return std::clamp(static_cast<int>(std::ceil(std::log2(ratio))), 0, kWaveLevels - 1);
}

// The two frames a scan of table `t` at `level` blends, and the crossfade
// between them: the part of a read that stays put while the scan does, for
// renderers that hold the scan for a block. Out-of-range table and level
// indices are clamped; the scan is held to 0..1 (a NaN reads as 0).
struct FramePair
{
    const float* lo;
    const float* hi;
    float mix; // 0 reads lo, 1 reads hi
};

inline FramePair framePair(const Tables& set, int t, int level, float scan) noexcept
{
    t = std::clamp(t, 0, kWaveTables - 1);
    level = std::clamp(level, 0, kWaveLevels - 1);

    const float s7 = 7.0f * scan;
    const float q = s7 > 0.0f ? (s7 < 7.0f ? s7 : 7.0f) : 0.0f;
    const int j = std::min(static_cast<int>(q), kWaveFrames - 2);
    return {set.cycle(t, j, level), set.cycle(t, j + 1, level), q - static_cast<float>(j)};
}

// One sample of a frame pair at phase 0 <= phase < 1 (held to its range, a
// NaN reads as 0).
inline float readFrames(const FramePair& frames, double phase) noexcept
{
    const double x = phase * kWaveCycle;
    const int i = static_cast<int>(x > 0.0 ? (x < kWaveCycle - 1.0 ? x : kWaveCycle - 1.0) : 0.0);
    const float r = static_cast<float>(x - i);

    const float* lo = frames.lo;
    const float* hi = frames.hi;
    const float a = lo[i] + (lo[i + 1] - lo[i]) * r;
    const float b = hi[i] + (hi[i + 1] - hi[i]) * r;
    return a + (b - a) * frames.mix;
}

// One sample of table `t` at `level`, scan 0..1 (frame 0 to frame 7, blended)
// and phase 0 <= phase < 1, with the clamps of framePair and readFrames.
inline float readTable(const Tables& set, int t, int level, float scan, double phase) noexcept
{
    return readFrames(framePair(set, t, level, scan), phase);
}

} // namespace vorl::freskavi
