#include "engines/karvelin/ModTables.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorl::karvelin
{

const std::array<ScaleSet, kNumScaleSets>& scaleSets() noexcept
{
    // Constant-initialised: no guard, nothing to build on the audio thread.
    // clang-format off
    static constexpr std::array<ScaleSet, kNumScaleSets> sets { {
        { 12, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } }, // CHROMATIC
        { 7,  { 0, 2, 3, 5, 7, 8, 10 } },                 // MINOR
        { 7,  { 0, 1, 3, 5, 7, 8, 10 } },                 // PHRYGIAN
        { 7,  { 0, 2, 3, 5, 7, 9, 10 } },                 // DORIAN
        { 7,  { 0, 2, 3, 5, 7, 8, 11 } },                 // HARMONIC
        { 5,  { 0, 3, 5, 7, 10 } },                       // PENTATONIC
        { 2,  { 0, 7 } },                                 // FIFTHS
        { 1,  { 0 } },                                    // OCTAVES
    } };
    // clang-format on
    return sets;
}

juce::StringArray getLfoTargetNames()
{
    juce::StringArray names;
    for (const auto& target : kLfoTargets)
        names.add(target.name);
    return names;
}

float hashUnit(std::uint64_t n, std::uint64_t s) noexcept
{
    std::uint64_t z = (n * 0x9E3779B97F4A7C15ull) ^ (s * 0xBF58476D1CE4E5B9ull);
    z ^= z >> 31;
    z *= 0x94D049BB133111EBull;
    return (float)(z >> 40) * 0x1.0p-24f;
}

float lfoValue(int wave, double phase, std::int32_t seed) noexcept
{
    wave = std::clamp(wave, 0, kNumLfoWaves - 1);

    // A non-finite or absurdly large phase would make the cycle number
    // undefined; such a phase plays as the start of cycle 0.
    if (!std::isfinite(phase) || std::abs(phase) >= 0x1.0p62)
        phase = 0.0;

    const double cycle = std::floor(phase);
    float f = (float)(phase - cycle);
    if (f >= 1.0f) // a phase a hair below a whole cycle rounds up in float
        f = std::nextafter(1.0f, 0.0f);

    const auto i = (std::uint64_t)(std::int64_t)cycle;
    const auto s = (std::uint64_t)(std::uint32_t)seed;

    switch (wave)
    {
    case lfoSine:
        return (float)std::sin(juce::MathConstants<double>::twoPi * (double)f);
    case lfoTriangle:
        if (f < 0.25f)
            return 4.0f * f;
        if (f < 0.75f)
            return 2.0f - 4.0f * f;
        return 4.0f * f - 4.0f;
    case lfoSquare:
        return f < 0.5f ? 1.0f : -1.0f;
    case lfoSaw:
        return 1.0f - 2.0f * f;
    case lfoRamp:
        return 2.0f * f - 1.0f;
    case lfoRandom:
        return 2.0f * hashUnit(i, s) - 1.0f;
    default:
    {
        const float a = 2.0f * hashUnit(i, s) - 1.0f;
        const float b = 2.0f * hashUnit(i + 1, s) - 1.0f;
        const float glide = 0.5f - 0.5f * std::cos(juce::MathConstants<float>::pi * f);
        return a + (b - a) * glide;
    }
    }
}

double getLfoRateBeats(int rate, int beatsPerBar) noexcept
{
    static constexpr double beats[] = {1.0 / 8.0, 1.0 / 4.0, 1.0 / 3.0, 1.0 / 2.0, 2.0 / 3.0, 1.0, 2.0};
    static constexpr double bars[] = {1.0, 2.0, 4.0, 8.0, 16.0};
    constexpr int numBeatRates = (int)std::size(beats);

    rate = std::clamp(rate, 0, kNumLfoRates - 1);
    return rate < numBeatRates ? beats[rate] : bars[rate - numBeatRates] * beatsPerBar;
}

float quantise(float x, int scale) noexcept
{
    if ((unsigned)scale >= (unsigned)kNumScaleSets)
        return x;

    const ScaleSet& set = scaleSets()[(size_t)scale];
    const float octave = std::floor(x / 12.0f);
    const float r = x - 12.0f * octave;

    // Each member is tried in this octave and the next, in that order, with a
    // strict comparison: a tie keeps the candidate tried first.
    float best = 0.0f;
    float distance = 1.0e9f;
    for (int k = 0; k < set.size; ++k)
    {
        const float m = (float)set.notes[(size_t)k];
        if (std::abs(m - r) < distance)
        {
            best = m;
            distance = std::abs(m - r);
        }
        if (std::abs(m + 12.0f - r) < distance)
        {
            best = m + 12.0f;
            distance = std::abs(m + 12.0f - r);
        }
    }
    return 12.0f * octave + best;
}

const std::vector<int>& movable()
{
    static const std::vector<int> list = []
    {
        std::vector<int> params;
        for (const auto& dest : kDests)
            if (dest.kind == destParam)
                params.push_back(dest.param);

        // The lanes move TAP 2 and 3 along with TAPS LEVEL, and a lane amount
        // is a knob of its own even though its destination row names the lane.
        for (int extra : {param::tap2Level, param::tap3Level, param::lane(0, param::laneAmount),
                          param::lane(1, param::laneAmount), param::lane(2, param::laneAmount),
                          param::lane(3, param::laneAmount)})
            params.push_back(extra);

        std::sort(params.begin(), params.end());
        params.erase(std::unique(params.begin(), params.end()), params.end());
        return params;
    }();
    return list;
}

int voicesFor(int mode) noexcept
{
    static constexpr int n[] = {1, 1, 2, 4, 8, 16, 32, 1}; // UNISON is a mono mode
    return n[std::clamp(mode, 0, (int)std::size(n) - 1)];
}

juce::String getActTip(int act)
{
    static constexpr const char* tips[] = {
        "ON: the step plays (and with TRIG, strikes the envelopes)",
        "REST: the lane holds where it was; with TRIG, no strike",
        "SLIDE: the step glides into the next one",
        "x2: the step strikes twice inside itself",
        "x3: three strikes",
        "x4: four strikes",
        "MAYBE: the step comes by the lane's CHANCE (the same dice every time the bar comes round)",
        "TIE: the step plays its value but strikes nothing: the note goes on",
    };
    return tips[std::clamp(act, 0, (int)std::size(tips) - 1)];
}

} // namespace vorl::karvelin
