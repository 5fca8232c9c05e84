#include "plugin/KnobSpace.h"

#include "engines/karvelin/KnobMaps.h"
#include "engines/karvelin/Params.h"

#include <algorithm>
#include <cmath>

namespace vorl::knobspace
{

float positionOf(const juce::RangedAudioParameter& parameter, int index, float plain) noexcept
{
    // A stored shore may hold anything; the range's own conversion expects
    // a value inside it.
    if (std::isnan(plain))
        return 0.0f;
    if (index == karvelin::kBitsParam)
        return karvelin::toModKnob(index, plain);
    const auto& range = parameter.getNormalisableRange();
    return parameter.convertTo0to1(std::clamp(plain, range.start, range.end));
}

float plainOf(const juce::RangedAudioParameter& parameter, int index, float position) noexcept
{
    const float k = std::isnan(position) ? 0.0f : std::clamp(position, 0.0f, 1.0f);
    const auto& spec = karvelin::getParamSpec(index);
    if (index == karvelin::kBitsParam)
        return spec.min + k * (spec.max - spec.min);
    if (spec.kind == karvelin::kKindReal)
        return parameter.convertFrom0to1(k);

    // The stepped parameters' ranges are linear; their own conversion would
    // snap halves to even, so the value is taken before the snap and
    // rounded here.
    const auto& range = parameter.getNormalisableRange();
    const float v = std::round(range.start + k * (range.end - range.start));
    return std::clamp(v, range.start, range.end);
}

} // namespace vorl::knobspace
