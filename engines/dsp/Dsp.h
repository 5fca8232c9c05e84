#pragma once

// Small DSP helpers shared by both engines and the suite effects: the soft
// saturator of every filter, ladder and feedback loop, the polyBLEP residual
// of the analog oscillators, and the tempo divisions used by the lanes, TAPS
// and ECHO. All of them are safe on the audio thread. A header library of its
// own (the dsp target) beneath all three, needing only the standard library.

#include <algorithm>

namespace vorl
{

// S(x) = x (x^2 + 27) / (9 x^2 + 27): unity slope at 0, reaching +-1 at +-3.
constexpr float softSaturate(float x) noexcept
{
    const float x2 = x * x;
    return x * (x2 + 27.0f) / (9.0f * x2 + 27.0f);
}

// The saturator with its input held to -3..3, so the result never leaves +-1.
constexpr float softClip(float x) noexcept
{
    return softSaturate(std::clamp(x, -3.0f, 3.0f));
}

// PolyBLEP residual for a phase t in [0, 1) and a phase step dt.
constexpr double blep(double t, double dt) noexcept
{
    if (t < dt)
    {
        const double x = t / dt;
        return x + x - x * x - 1.0;
    }
    if (t > 1.0 - dt)
    {
        const double x = (t - 1.0) / dt;
        return x * x + 2.0 * x + 1.0;
    }
    return 0.0;
}

// The saturator's hard limits hold at compile time.
static_assert(softClip(100.0f) == 1.0f);
static_assert(softClip(-100.0f) == -1.0f);

constexpr int kNumRateDivisions = 13;

// Length in beats of tempo division `index` (0 = "1/64" .. 11 = "1/2",
// 12 = "1 BAR"); the index is clamped.
constexpr double getRateBeats(int index, double beatsPerBar) noexcept
{
    constexpr double beats[] = {1.0 / 16.0, 1.0 / 12.0, 1.0 / 8.0, 1.0 / 6.0, 1.0 / 4.0, 3.0 / 8.0,
                                1.0 / 3.0,  1.0 / 2.0,  3.0 / 4.0, 2.0 / 3.0, 1.0,       2.0};
    index = std::clamp(index, 0, kNumRateDivisions - 1);
    return index == 12 ? beatsPerBar : beats[index];
}

} // namespace vorl
