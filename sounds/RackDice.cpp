/*
 * Turns one amount into two figures, how far a continuous knob may drift and how likely a discrete
 * one is to be redrawn, then walks the unbound modules once and rewrites their knobs in place. The
 * module's type picks the spec that says which knobs exist and of what kind. Drifts are made on
 * the knob's 0..1 travel and converted back to plain units.
 */
#include "sounds/RackDice.h"

#include <algorithm>
#include <cmath>

namespace vorl::freskavi
{

namespace
{
constexpr int kOscModeKnob = 0;
constexpr int kOscModeFm = 3;
constexpr int kOscModesBelowFm = 3; // ANALOG, TABLE, SAMPLE

// A uniform draw below 1, so a chance of 1 always wins.
float draw(juce::Random& random)
{
    return std::min(random.nextFloat(), 0.9999999f);
}
} // namespace

void rollFreeModules(Patch& patch, float amount, juce::Random& random)
{
    // NaN counts as no amount.
    const float a = amount > 0.0f ? std::min(amount, 1.0f) : 0.0f;
    // Even at amount 0 continuous knobs drift by up to 0.08 of their travel, while redraws stop;
    // at 1 the two figures are 0.58 and 0.2.
    const float spread = 0.5f * a + 0.08f;
    const float chance = 0.2f * a;

    for (auto& module : patch.modules)
    {
        if (module.role != kRoleNone)
            continue;
        const int type = std::clamp(static_cast<int>(module.type), 0, kNumModuleTypes - 1);
        const auto& spec = getModuleSpec(type);
        const int knobs = std::clamp(spec.numKnobs, 0, kMaxKnobs);
        for (int k = 0; k < knobs; ++k)
        {
            float& value = module.p[static_cast<std::size_t>(k)];
            const auto& knob = spec.knobs[static_cast<std::size_t>(k)];
            if (knob.kind == kKnobChoice || knob.kind == kKnobOnOff)
            {
                if (!(chance > draw(random)))
                    continue;
                if (type == kOsc && k == kOscModeKnob)
                {
                    // FM is neither entered nor left.
                    if (static_cast<int>(value) != kOscModeFm)
                        value = static_cast<float>(random.nextInt(kOscModesBelowFm));
                    continue;
                }
                // nextInt needs an argument of at least 1; a knob whose max is 1 draws 0 or 1.
                const int top = std::max(0, static_cast<int>(knob.max));
                value = static_cast<float>(random.nextInt(top + 1));
            }
            else
            {
                float x = modToKnob(type, k, value);
                x = std::clamp(x + (2.0f * draw(random) - 1.0f) * spread, 0.0f, 1.0f);
                value = modFromKnob(type, k, x);
            }
        }
    }
}

} // namespace vorl::freskavi
