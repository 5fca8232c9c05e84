#pragma once

// Small inline helpers private to the suite effects (ECHO and SPACE): guards
// that keep non-finite values out of their loops, and the one-pole and phase
// steps both use. Audio-thread safe; nothing here allocates.

#include <algorithm>
#include <cmath>

namespace vorl::suite
{

constexpr double twoPi = 6.283185307179586476925286766559;

// A sample that is not finite is heard as silence, so one bad sample never
// poisons a feedback loop for good.
inline float finiteOrZero(float x) noexcept
{
    return std::isfinite(x) ? x : 0.0f;
}

inline float inputSample(const float* input, int index) noexcept
{
    return input != nullptr ? finiteOrZero(input[index]) : 0.0f;
}

// std::clamp passes NaN straight through; a parameter that is NaN takes the
// low end of its range instead.
template <typename T> inline T clampParam(T value, T low, T high) noexcept
{
    return value >= low ? std::min(value, high) : low;
}

// y follows x by c.
template <typename T, typename C> inline void follow(T& y, T x, C c) noexcept
{
    y += (x - y) * static_cast<T>(c);
}

inline double fraction(double x) noexcept
{
    return x - std::floor(x);
}

// A read position behind the write head, brought into [0, n). Adding n to a
// tiny negative position can round to exactly n, which must read index 0.
inline double wrapPosition(double position, int n) noexcept
{
    while (position < 0.0)
        position += n;
    return position >= n ? position - n : position;
}

// 1 - e^(-2 pi f / sr): the coefficient of a one-pole at f Hz.
inline double onePole(double hz, double sampleRate) noexcept
{
    return 1.0 - std::exp(-twoPi * hz / sampleRate);
}

} // namespace vorl::suite
