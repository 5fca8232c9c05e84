// The 623 parameters the host sees: one per row of THE KARVELIN's table, in
// table order, then the pad's four axes. Each row becomes the framework type
// of its kind; a real row gets the table's knob skew and the product's value
// text. Value texts are written with std::to_chars, never through the
// process locale: a host that sets one with a decimal comma still shows
// "1.40 kHz".

#include "plugin/PluginProcessor.h"

#include <charconv>
#include <cmath>

namespace
{
using vorl::karvelin::ParamSpec;

constexpr int kVersionHint = 1;
constexpr int kFirstWindRow = vorl::karvelin::kFirstWindParam;
constexpr int kLastWindRow = vorl::karvelin::kFirstWindParam + vorl::karvelin::kNumWindBlockParams - 1;

// Half travel sits at the row's centre when the centre lies strictly inside
// the range; otherwise the knob is linear. Single precision, as the table's
// own knob map.
float skewOf(const ParamSpec& spec)
{
    const float c = spec.centre;
    if (!(c > spec.min && c < spec.max))
        return 1.0f;
    return -0.6931472f / std::log((c - spec.min) / (spec.max - spec.min));
}

// x with exactly `decimals` decimals, the C locale's point. The largest
// value a row holds needs far fewer than 400 characters.
juce::String fixed(double x, int decimals)
{
    char text[400];
    const auto result = std::to_chars(text, text + sizeof(text), x, std::chars_format::fixed, decimals);
    return result.ec == std::errc() ? juce::String(text, static_cast<std::size_t>(result.ptr - text))
                                    : juce::String();
}

// x rounded to the nearest integer, halves to even, without decimals.
juce::String nearest(double x)
{
    return juce::String(static_cast<juce::int64>(std::nearbyint(x)));
}

juce::String plus(float v)
{
    return v > 0.0f ? "+" : "";
}
} // namespace

juce::String VorlKarvelinProcessor::valueText(int index, float v)
{
    const ParamSpec& spec = vorl::karvelin::getParamSpec(index);
    const juce::String& suffix = spec.suffix;

    if (index >= kFirstWindRow && index <= kLastWindRow)
    {
        if (suffix == "ms")
            return v >= 1000.0f ? fixed(v / 1000.0, 2) + " s" : nearest(v) + " ms";
        if (suffix == "st")
            return plus(v) + fixed(v, 2) + " st";
        if (suffix == "ct")
            return plus(v) + nearest(v) + " ct";
        if (suffix.isEmpty() && spec.min < 0.0f && spec.max <= 2.0f)
            return plus(v) + nearest(static_cast<double>(v) * 100.0) + "%";
    }

    if (suffix == "BPM")
        return fixed(v, 1) + " BPM";
    if (suffix == "ms")
        return nearest(v) + " ms";
    if (suffix == "s")
        return v < 10.0f ? fixed(v, 2) + " s" : fixed(v, 1) + " s";
    if (suffix == "Hz")
    {
        if (v >= 10000.0f)
            return fixed(v / 1000.0, 1) + " kHz";
        if (v >= 1000.0f)
            return fixed(v / 1000.0, 2) + " kHz";
        if (v < 10.0f)
            return fixed(v, 2) + " Hz";
        return nearest(v) + " Hz";
    }
    if (suffix == "x")
        return "x " + fixed(v, 2);
    if (suffix == "dB")
        return plus(v) + fixed(v, 1) + " dB";
    if (spec.max <= 2.0f)
        return nearest(static_cast<double>(v) * 100.0) + "%";
    return fixed(v, 2);
}

juce::AudioProcessorValueTreeState::ParameterLayout VorlKarvelinProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (int i = 0; i < kNumParams; ++i)
    {
        const ParamSpec& spec = vorl::karvelin::getParamSpec(i);
        const juce::ParameterID id{spec.id, kVersionHint};

        switch (spec.kind)
        {
        case vorl::karvelin::kKindInteger:
            layout.add(std::make_unique<juce::AudioParameterInt>(
                id, spec.name, static_cast<int>(spec.min), static_cast<int>(spec.max),
                static_cast<int>(spec.defaultValue),
                juce::AudioParameterIntAttributes().withLabel(spec.suffix)));
            break;

        case vorl::karvelin::kKindToggle:
            layout.add(std::make_unique<juce::AudioParameterBool>(id, spec.name, spec.defaultValue >= 0.5f));
            break;

        case vorl::karvelin::kKindChoice:
            layout.add(std::make_unique<juce::AudioParameterChoice>(
                id, spec.name, spec.choices,
                juce::jlimit(0, juce::jmax(spec.choices.size() - 1, 0),
                             static_cast<int>(spec.defaultValue))));
            break;

        default:
        {
            const juce::NormalisableRange<float> range(spec.min, spec.max, 0.0f, skewOf(spec));
            layout.add(std::make_unique<juce::AudioParameterFloat>(
                id, spec.name, range, spec.defaultValue,
                juce::AudioParameterFloatAttributes()
                    .withLabel(spec.suffix)
                    .withStringFromValueFunction([i](float value, int) { return valueText(i, value); })));
            break;
        }
        }
    }

    static constexpr std::array<float, kNumPadAxes> padDefaults{0.5f, 0.5f, 0.0f, 0.0f};
    static constexpr std::array<const char*, kNumPadAxes> padLetters{"X", "Y", "Z", "W"};
    for (int a = 0; a < kNumPadAxes; ++a)
    {
        const juce::String letter = padLetters[static_cast<std::size_t>(a)];
        layout.add(std::make_unique<juce::AudioParameterFloat>(
            juce::ParameterID{"pad" + letter, kVersionHint}, "WXYZ " + letter,
            juce::NormalisableRange<float>(0.0f, 1.0f), padDefaults[static_cast<std::size_t>(a)]));
    }

    return layout;
}
