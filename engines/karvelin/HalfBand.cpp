#include "engines/karvelin/HalfBand.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vorl::karvelin
{

namespace
{

// Below this the formula's tap is rounding noise of a zero of the sinc.
constexpr double kZeroTap = 1.0e-16;

// Where the taps that are not zero sit in the window: the centre and the odd
// distances from it up to 13. The table below is checked against them.
constexpr int kUsed[] = {2, 4, 6, 8, 10, 12, 14, 15, 16, 18, 20, 22, 24, 26, 28};
constexpr int kNumUsed = static_cast<int>(std::size(kUsed));

std::array<float, HalfBand::kTaps> makeTaps()
{
    constexpr double pi = 3.14159265358979323846;
    constexpr int centre = HalfBand::kTaps / 2;
    constexpr double span = HalfBand::kTaps - 1;

    std::array<float, HalfBand::kTaps> taps{};
    double sum = 0.0;
    for (int i = 0; i < HalfBand::kTaps; ++i)
    {
        const double x = (i - centre) * pi / 2.0;
        const double sinc = i == centre ? 1.0 : std::sin(x) / x;
        const double window =
            (0.42 - 0.5 * std::cos(2.0 * pi * i / span)) + 0.08 * std::cos(4.0 * pi * i / span);
        taps[static_cast<std::size_t>(i)] = static_cast<float>(sinc * window);
        sum += taps[static_cast<std::size_t>(i)];
    }
    // Normalised after rounding, so the float taps themselves give unity at DC.
    // The zeros of the sinc are stored as zeros, so push may leave them out
    // and still give the sum over all 31.
    for (float& tap : taps)
    {
        const double normalised = static_cast<double>(tap) / sum;
        tap = std::abs(normalised) < kZeroTap ? 0.0f : static_cast<float>(normalised);
    }
    return taps;
}

// The taps push multiplies, in window order.
struct UsedTaps
{
    float tap[kNumUsed];
};

UsedTaps makeUsedTaps()
{
    const auto& taps = HalfBand::coeffs();
    UsedTaps used{};
    int next = 0;
    for (int i = 0; i < HalfBand::kTaps; ++i)
    {
        if (taps[static_cast<std::size_t>(i)] == 0.0f)
            continue;
        // A tap where kUsed has none would be dropped from every sum.
        jassert(next < kNumUsed && kUsed[next] == i);
        if (next < kNumUsed)
            used.tap[next++] = taps[static_cast<std::size_t>(i)];
    }
    jassert(next == kNumUsed);
    return used;
}

const UsedTaps& usedTaps() noexcept
{
    static const UsedTaps used = makeUsedTaps();
    return used;
}

} // namespace

const std::array<float, HalfBand::kTaps>& HalfBand::coeffs() noexcept
{
    static const std::array<float, kTaps> taps = makeTaps();
    return taps;
}

HalfBand::HalfBand() noexcept
{
    usedTaps();
}

float HalfBand::push(float a, float b) noexcept
{
    history[pos] = a;
    history[pos + kTaps] = a;
    const std::int32_t p2 = (pos + 1) % kTaps;
    history[p2] = b;
    history[p2 + kTaps] = b;
    pos = (p2 + 1) % kTaps;

    // The sum over all 31 taps from the oldest sample on, without the zero
    // taps: adding their products of zero changes nothing.
    const UsedTaps& taps = usedTaps();
    const float* window = history + pos;
    float sum = 0.0f;
    for (int k = 0; k < kNumUsed; ++k)
        sum += taps.tap[k] * window[kUsed[k]];
    return sum;
}

bool HalfBand::isSilent(float threshold) const noexcept
{
    return std::all_of(history, history + kTaps, [threshold](float x) { return std::abs(x) < threshold; });
}

void HalfBand::reset() noexcept
{
    std::fill(std::begin(history), std::end(history), 0.0f);
    pos = 0;
}

} // namespace vorl::karvelin
