#include "engines/karvelin/HalfBand.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vorl::karvelin
{

namespace
{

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
    for (float& tap : taps)
        tap = static_cast<float>(static_cast<double>(tap) / sum);
    return taps;
}

} // namespace

const std::array<float, HalfBand::kTaps>& HalfBand::coeffs() noexcept
{
    static const std::array<float, kTaps> taps = makeTaps();
    return taps;
}

HalfBand::HalfBand() noexcept
{
    coeffs();
}

float HalfBand::push(float a, float b) noexcept
{
    history[pos] = a;
    history[pos + kTaps] = a;
    const std::int32_t p2 = (pos + 1) % kTaps;
    history[p2] = b;
    history[p2 + kTaps] = b;
    pos = (p2 + 1) % kTaps;

    const std::array<float, kTaps>& taps = coeffs();
    const float* window = history + pos;
    float sum = 0.0f;
    for (int i = 0; i < kTaps; ++i)
        sum += taps[static_cast<std::size_t>(i)] * window[i];
    return sum;
}

void HalfBand::reset() noexcept
{
    std::fill(std::begin(history), std::end(history), 0.0f);
    pos = 0;
}

} // namespace vorl::karvelin
