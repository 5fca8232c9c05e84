/*
 * Builds repeatable stereo test signals, plays them through an effect in short blocks and measures
 * what comes back. A test makes an impulse or seeded noise, hands it to the runner with the
 * effect's parameters, then checks the returned buffer for finite values, peak or energy. The
 * effect is taken by reference, so a second run on the same object continues from whatever state
 * the first one left in it.
 */
#pragma once

// Stereo buffers and a chunked runner shared by the ECHO and SPACE tests.
// Effects are driven in chunks of 64 samples, as both engines call them.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace vorl::test
{

struct Stereo
{
    explicit Stereo(std::size_t n = 0) : left(n, 0.0f), right(n, 0.0f) {}
    std::size_t size() const { return left.size(); }

    std::vector<float> left, right;
};

inline Stereo impulse(std::size_t n, float leftAmount, float rightAmount, std::size_t at = 0)
{
    Stereo s(n);
    s.left[at] = leftAmount;
    s.right[at] = rightAmount;
    return s;
}

inline Stereo whiteNoise(std::size_t n, float amount, unsigned seed = 1)
{
    Stereo s(n);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-amount, amount);
    // Left and right take turns on one generator, so the channels differ while the same seed still
    // repeats the same signal.
    for (std::size_t i = 0; i < n; ++i)
    {
        s.left[i] = uniform(random);
        s.right[i] = uniform(random);
    }
    return s;
}

// Runs `input` through `effect` and returns what it added to silent outputs.
template <typename Effect>
Stereo run(Effect& effect, const Stereo& input, const typename Effect::Params& params, int chunk = 64)
{
    Stereo out(input.size());
    for (std::size_t offset = 0; offset < input.size(); offset += static_cast<std::size_t>(chunk))
    {
        // The last chunk may be short: 100 samples run as 64 and then 36.
        const int n =
            static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(chunk), input.size() - offset));
        effect.process(input.left.data() + offset, input.right.data() + offset, out.left.data() + offset,
                       out.right.data() + offset, n, params);
    }
    return out;
}

inline bool allFinite(const Stereo& s)
{
    auto finite = [](float x) { return std::isfinite(x); };
    return std::all_of(s.left.begin(), s.left.end(), finite) &&
           std::all_of(s.right.begin(), s.right.end(), finite);
}

inline float peak(const Stereo& s, std::size_t from = 0, std::size_t to = static_cast<std::size_t>(-1))
{
    to = std::min(to, s.size());
    from = std::min(from, to);
    // A NaN sample does not show in the result, because std::max keeps p when the comparison
    // fails; allFinite has to be checked separately.
    float p = 0.0f;
    for (const std::vector<float>* channel : {&s.left, &s.right})
        for (auto it = channel->begin() + static_cast<std::ptrdiff_t>(from);
             it != channel->begin() + static_cast<std::ptrdiff_t>(to); ++it)
            p = std::max(p, std::abs(*it));
    return p;
}

inline double energy(const Stereo& s, std::size_t from, std::size_t to)
{
    double e = 0.0;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i)
        e += double(s.left[i]) * s.left[i] + double(s.right[i]) * s.right[i];
    return e;
}

} // namespace vorl::test
