// KEEP: the blend of shores heard at this moment becomes the knobs, as one
// undo step, and the crossing comes to rest at shore A.
//
// The blend is formed on knob positions, as the crossing forms it: a
// parameter's normalised value over its own range, except BITS, which the
// crossing moves linearly over its plain range although its knob is skewed.

#include "engines/karvelin/ParamIndex.h"
#include "engines/karvelin/Params.h"
#include "ui/editor/KarvelinEditor.h"
#include "ui/views/HistoryPanel.h"

namespace
{
namespace param = vorl::karvelin::param;
constexpr int kNumParams = vorl::karvelin::kNumParams;

float rawOf(const VorlKarvelinProcessor& p, int index)
{
    const auto* raw = p.rawValues[static_cast<size_t>(index)];
    return raw != nullptr ? raw->load(std::memory_order_relaxed) : 0.0f;
}

float knobPosition(const VorlKarvelinProcessor& p, int index, float plain)
{
    if (index == param::bits)
    {
        const auto& spec = vorl::karvelin::getParamSpec(param::bits);
        const float span = spec.max - spec.min;
        return span > 0.0f ? (juce::jlimit(spec.min, spec.max, plain) - spec.min) / span : 0.0f;
    }
    const auto* parameter = p.params[static_cast<size_t>(index)];
    return parameter != nullptr ? parameter->convertTo0to1(plain) : 0.0f;
}

float plainValue(const VorlKarvelinProcessor& p, int index, float knob)
{
    const float k = juce::jlimit(0.0f, 1.0f, knob);
    if (index == param::bits)
    {
        const auto& spec = vorl::karvelin::getParamSpec(param::bits);
        return spec.min + (spec.max - spec.min) * k;
    }
    const auto* parameter = p.params[static_cast<size_t>(index)];
    return parameter != nullptr ? parameter->convertFrom0to1(k) : 0.0f;
}

// A float position clamped to 0..1; NaN counts as 0.
float unit(float v)
{
    return v >= 0.0f ? std::min(v, 1.0f) : 0.0f;
}
} // namespace

VorlKarvelinProcessor::ValueArray VorlKarvelinEditor::keptBlend() const
{
    VorlKarvelinProcessor::ValueArray knobs{};
    std::array<std::array<float, kNumParams>, vorl::marola::kNumShores> shore{};
    for (int i = 0; i < kNumParams; ++i)
    {
        const auto* parameter = processor.params[static_cast<size_t>(i)];
        knobs[static_cast<size_t>(i)] =
            parameter != nullptr ? parameter->convertFrom0to1(parameter->getValue()) : rawOf(processor, i);
        shore[0][static_cast<size_t>(i)] = knobPosition(processor, i, knobs[static_cast<size_t>(i)]);
    }
    // An empty slot stands for shore A, the knobs.
    for (int s = 1; s < vorl::marola::kNumShores; ++s)
    {
        const auto& slot = processor.shores[static_cast<size_t>(s)];
        for (int i = 0; i < kNumParams; ++i)
            shore[static_cast<size_t>(s)][static_cast<size_t>(i)] =
                slot.has_value() ? knobPosition(processor, i, slot->values[static_cast<size_t>(i)])
                                 : shore[0][static_cast<size_t>(i)];
    }

    const auto modeOf = [this](int i)
    {
        const auto& modes = processor.ferry.modes;
        return i < static_cast<int>(modes.size()) ? modes[static_cast<size_t>(i)] : vorl::marola::modeFixed;
    };

    VorlKarvelinProcessor::ValueArray out = knobs;
    const bool pad = rawOf(processor, param::marolaPad) >= 0.5f;
    if (pad)
    {
        const float x = unit(processor.ferry.shownPuck[0]);
        const float y = unit(processor.ferry.shownPuck[1]);
        const float w[4] = {(1.0f - x) * (1.0f - y), x * (1.0f - y), (1.0f - x) * y, x * y};
        int best = 0; // the corner a switching parameter takes; ties keep the earlier
        for (int c = 1; c < 4; ++c)
            if (w[c] > w[best])
                best = c;
        for (int i = 0; i < kNumParams; ++i)
        {
            const auto u = static_cast<size_t>(i);
            const int mode = modeOf(i);
            if (mode == vorl::marola::modeGlide)
                out[u] = plainValue(processor, i,
                                    ((shore[0][u] * w[0] + shore[1][u] * w[1]) + shore[2][u] * w[2]) +
                                        shore[3][u] * w[3]);
            else if (mode == vorl::marola::modeSwitch)
                out[u] = plainValue(processor, i, shore[static_cast<size_t>(best)][u]);
        }
    }
    else
    {
        const float route = rawOf(processor, param::marolaRoute);
        const int n = route >= 0.0f ? static_cast<int>(std::min(route, 6.0f)) : 0;
        const float p = unit(processor.ferry.shownPosition);
        const float e = static_cast<float>(n + 1) * p;
        const int k = juce::jlimit(0, n, static_cast<int>(std::floor(e)));
        const float t = juce::jlimit(0.0f, 1.0f, e - static_cast<float>(k));
        const auto lo = static_cast<size_t>(k);
        const auto hi = static_cast<size_t>(k + 1);
        for (int i = 0; i < kNumParams; ++i)
        {
            const auto u = static_cast<size_t>(i);
            const int mode = modeOf(i);
            if (mode == vorl::marola::modeGlide)
                out[u] = plainValue(processor, i, shore[lo][u] + (shore[hi][u] - shore[lo][u]) * t);
            else if (mode == vorl::marola::modeSwitch)
                out[u] = plainValue(processor, i, t < 0.5f ? shore[lo][u] : shore[hi][u]);
        }
    }
    // A staying parameter keeps the knob's own value, untouched by the round trip.
    return out;
}

void VorlKarvelinEditor::keepBlend()
{
    if (rawOf(processor, param::marolaOn) < 0.5f)
    {
        say("MAROLA IS OFF  |  NOTHING TO KEEP");
        return;
    }

    auto values = keptBlend();
    // The crossing at rest: off, no tide, the ferry at A, the puck at W.
    for (const int index :
         {param::marolaOn, param::marolaPos, param::marolaTide, param::marolaPadX, param::marolaPadY})
        values[static_cast<size_t>(index)] = 0.0f;

    processor.setValues(values, vorl::karvelin::ui::HistoryPanel::name("MAROLA  KEEP"));

    // The sound before the last roll is not this sound's past any more.
    processor.preRoll.values.reset();
    processor.preRollShown = false;

    say("MAROLA  |  KEPT  |  THE KNOBS ARE THE BLEND NOW (UNDO TAKES IT BACK)");
}
