#pragma once

// The decimator that brings THE KARVELIN's voices, rendered at twice the
// output rate, back down to the output rate: a 31-tap linear-phase low-pass
// (Blackman-windowed sinc, cut at a quarter of the internal rate) that takes
// two internal-rate samples and returns one output sample. The engine owns one
// per channel and feeds it from the audio thread; push never allocates.
//
// The taps are one read-only table shared by every instance (both engines of a
// crossing included). The first construction builds it, so the audio thread
// never does.

#include <array>
#include <cstdint>

namespace vorl::karvelin
{

class HalfBand
{
public:
    static constexpr int kTaps = 31;

    HalfBand() noexcept;

    // Two consecutive internal-rate samples, `a` the earlier; returns the
    // output sample. The delay is 15 internal samples (7.5 output samples).
    float push(float a, float b) noexcept;

    // Forgets every sample pushed so far.
    void reset() noexcept;

    // Every sample in the window is below `threshold` in magnitude.
    bool isSilent(float threshold) const noexcept;

    // The taps, symmetric about tap 15 and summing to 1. The even distances
    // from the centre (and the two ends) are exactly zero.
    static const std::array<float, kTaps>& coeffs() noexcept;

private:
    // The last 31 inputs, each written twice (at i and i + 31), so the window
    // starting at `pos` is always contiguous and the dot product never wraps.
    float history[2 * kTaps]{};
    std::int32_t pos = 0;
};

} // namespace vorl::karvelin
