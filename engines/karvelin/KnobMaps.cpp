/*
 * Maps a parameter's plain value to a 0..1 position and back, using one range per parameter with
 * an exponent that bends its travel. The ranges are built once, in the static local of rangeOf,
 * and are only read after that. The knob pair applies the exponent and its inverse; the mod pair
 * forwards to it, except for the BITS row, which it computes linearly from the spec.
 */
#include "engines/karvelin/KnobMaps.h"

#include "engines/karvelin/Params.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorl::karvelin
{
namespace
{

std::vector<juce::NormalisableRange<float>> buildRanges()
{
    std::vector<juce::NormalisableRange<float>> ranges;
    ranges.reserve((size_t)kNumParams);
    for (int i = 0; i < kNumParams; ++i)
    {
        const ParamSpec& spec = getParamSpec(i);
        // The skew set below solves p^skew = 0.5 for the centre's share p of the range: from 0 to
        // 100 with centre 10, ln 0.5 / ln 0.1 is about 0.301, and 0.1^0.301 is 0.5.
        juce::NormalisableRange<float> range(spec.min, spec.max, 0.0f, 1.0f, false);

        // Written so that a NaN centre fails both tests and stays linear.
        if (spec.kind == kKindReal && spec.centre > spec.min && spec.max > spec.centre)
            range.skew = -0.6931472f / std::log((spec.centre - spec.min) / (spec.max - spec.min));

        ranges.push_back(range);
    }
    return ranges;
}

const juce::NormalisableRange<float>& rangeOf(int index)
{
    static const std::vector<juce::NormalisableRange<float>> ranges = buildRanges();
    return ranges[(size_t)std::clamp(index, 0, kNumParams - 1)];
}

// The comparisons pass a NaN through, as the callers expect of every map.
float clampTo(float x, float lo, float hi)
{
    return x < lo ? lo : (x > hi ? hi : x);
}

} // namespace

float toKnob(int index, float value)
{
    const auto& r = rangeOf(index);
    const float v = clampTo(value, r.start, r.end);
    const float p = clampTo((v - r.start) / (r.end - r.start), 0.0f, 1.0f);
    return r.skew == 1.0f ? p : std::pow(p, r.skew);
}

float fromKnob(int index, float knob)
{
    const auto& r = rangeOf(index);
    float p = clampTo(knob, 0.0f, 1.0f);
    // Inverse of the power in toKnob, p^(1/skew); zero is left as it is because its logarithm is
    // not finite.
    if (p > 0.0f && r.skew != 1.0f)
        p = std::exp(std::log(p) / r.skew);
    return (r.end - r.start) * p + r.start;
}

float toModKnob(int index, float value)
{
    if (index != kBitsParam)
        return toKnob(index, value);

    const ParamSpec& bits = getParamSpec(kBitsParam);
    return (clampTo(value, bits.min, bits.max) - bits.min) / (bits.max - bits.min);
}

float fromModKnob(int index, float knob)
{
    if (index != kBitsParam)
        return fromKnob(index, knob);

    const ParamSpec& bits = getParamSpec(kBitsParam);
    return (bits.max - bits.min) * clampTo(knob, 0.0f, 1.0f) + bits.min;
}

} // namespace vorl::karvelin
