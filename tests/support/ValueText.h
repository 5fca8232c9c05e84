#pragma once

// Reading a value typed by a developer (a tool's --set, a test's fixture) for
// one row of either parameter table: a number, or for a choice row one of its
// choice names in any case, clamped to the row's range. Nothing when the text
// is neither or the number is not finite.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vorl::test
{

template <typename Spec> std::optional<float> parseSpecValue(const Spec& spec, const juce::String& text)
{
    const juce::String t = text.trim();
    float v = 0.0f;
    if (t.containsOnly("0123456789.-+eE") && t.containsAnyOf("0123456789"))
        v = t.getFloatValue();
    else if (const int choice = spec.choices.indexOf(t, true); choice >= 0)
        v = static_cast<float>(choice);
    else
        return std::nullopt;

    if (!std::isfinite(v))
        return std::nullopt;
    return std::clamp(v, spec.min, spec.max);
}

} // namespace vorl::test
