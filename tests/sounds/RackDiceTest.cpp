// The free modules' dice: only knobs of modules bound to no front-panel role
// move, always within their ranges, by no more than the amount allows, and
// no OSC is drawn into FM or out of it.

#include "sounds/RackDice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
namespace fk = vorl::freskavi;

// The default patch (nine modules with roles) and a free module of each of
// `types`, knobs at their defaults.
fk::Patch patchWithFree(const std::vector<int>& types)
{
    // The free modules are appended behind those of the default patch. kRoleNone is what makes
    // them free, and the tests tell the two groups apart by that role.
    fk::Patch patch = fk::makeDefaultPatch();
    for (const int t : types)
        patch.modules.push_back(fk::makeModule(patch, static_cast<fk::ModuleType>(t), 8, 8, fk::kRoleNone));
    return patch;
}

// Every type, in two patches of at most 32 modules.
std::vector<fk::Patch> everyType()
{
    std::vector<int> first, second;
    // Beside the nine modules with roles, the first patch reaches 29 and the second has room for
    // 23 more types. Beyond 43 types a third patch would be needed to stay within 32.
    for (int t = 0; t < fk::kNumModuleTypes; ++t)
        (t < 20 ? first : second).push_back(t);
    return {patchWithFree(first), patchWithFree(second)};
}

// Exact on purpose: a stepped knob must hold the whole number itself, not something close to it.
bool whole(float v)
{
    return v == std::round(v);
}
} // namespace

TEST(RackDice, OnlyFreeKnobsMoveAndEveryKnobStaysInItsRange)
{
    for (const auto& start : everyType())
        for (const float amount : {0.0f, 0.35f, 1.0f})
            for (int seed = 1; seed <= 60; ++seed)
            {
                // One generator serves both the scattering and the roll under test, so a failing
                // seed can be repeated exactly.
                juce::Random random(seed);
                fk::Patch patch = start;
                // Knobs at random places first, so the dice meet every part of
                // their travel, ends included.
                for (int k = 0; k < 3; ++k)
                    fk::rollFreeModules(patch, 1.0f, random);
                // Taken after the scattering, so the comparisons below see only what the single
                // roll at `amount` did.
                const fk::Patch before = patch;
                fk::rollFreeModules(patch, amount, random);

                // An ASSERT, because the loop below indexes both module lists with the same m.
                ASSERT_EQ(patch.modules.size(), before.modules.size());
                EXPECT_EQ(patch.cables, before.cables);
                EXPECT_EQ(patch.sample, before.sample);
                for (std::size_t m = 0; m < patch.modules.size(); ++m)
                {
                    const auto& now = patch.modules[m];
                    const auto& was = before.modules[m];
                    EXPECT_EQ(now.id, was.id);
                    EXPECT_EQ(now.type, was.type);
                    EXPECT_EQ(now.role, was.role);
                    EXPECT_EQ(now.x, was.x);
                    EXPECT_EQ(now.y, was.y);
                    if (was.role != fk::kRoleNone)
                    {
                        EXPECT_EQ(now.p, was.p) << "a module of the front panel, type " << was.type;
                        continue;
                    }
                    const auto& spec = fk::getModuleSpec(now.type);
                    for (int k = 0; k < fk::kMaxKnobs; ++k)
                    {
                        const float v = now.p[static_cast<std::size_t>(k)];
                        // Must come before spec.knobs is read for this slot. Slots past numKnobs
                        // have no range to test, so they must simply keep their value.
                        if (k >= spec.numKnobs)
                        {
                            EXPECT_EQ(v, was.p[static_cast<std::size_t>(k)]) << "an unused knob slot";
                            continue;
                        }
                        const auto& knob = spec.knobs[static_cast<std::size_t>(k)];
                        EXPECT_GE(v, knob.min) << spec.name << " " << knob.name;
                        EXPECT_LE(v, knob.max) << spec.name << " " << knob.name;
                        // Choices, switches and whole-number knobs all have to land on whole
                        // values, at each amount.
                        if (knob.kind != fk::kKnobContinuous)
                        {
                            EXPECT_TRUE(whole(v)) << spec.name << " " << knob.name << " " << v;
                        }
                    }
                }
            }
}

TEST(RackDice, AtAmountZeroOnlyTheBaseNudgeRemains)
{
    // No choice or switch is drawn; every continuous or whole-number knob
    // moves at most 0.08 of its travel, and they do move.
    int moved = 0;
    for (const auto& start : everyType())
        for (int seed = 1; seed <= 40; ++seed)
        {
            juce::Random random(seed);
            fk::Patch patch = start;
            fk::rollFreeModules(patch, 0.0f, random);
            // Modules with roles pass through here as well. They meet the limit by not moving and
            // add nothing to `moved`.
            for (std::size_t m = 0; m < patch.modules.size(); ++m)
            {
                const auto& now = patch.modules[m];
                const auto& spec = fk::getModuleSpec(now.type);
                for (int k = 0; k < spec.numKnobs; ++k)
                {
                    const float v = now.p[static_cast<std::size_t>(k)];
                    const float was = start.modules[m].p[static_cast<std::size_t>(k)];
                    const auto kind = spec.knobs[static_cast<std::size_t>(k)].kind;
                    if (kind == fk::kKnobChoice || kind == fk::kKnobOnOff)
                    {
                        EXPECT_EQ(v, was) << spec.name << " knob " << k;
                        continue;
                    }
                    // Both values are turned into knob positions first, so the limit applies to
                    // travel and not to the value's own units.
                    const float travel =
                        std::abs(fk::modToKnob(now.type, k, v) - fk::modToKnob(now.type, k, was));
                    // A whole-number knob rounds to its nearest step.
                    const float step =
                        kind == fk::kKnobInteger
                            ? 0.5f / std::max(1.0f, spec.knobs[static_cast<std::size_t>(k)].max -
                                                        spec.knobs[static_cast<std::size_t>(k)].min)
                            : 1.0e-5f;
                    // Rounding can add up to half a step. A whole-number knob from 1 to 5 has a
                    // half step of 0.5 / 4 = 0.125 and may travel 0.205. The max() above avoids a
                    // division by zero for a knob whose ends are equal, and continuous knobs get
                    // only a little room for float error.
                    EXPECT_LE(travel, 0.08f + step) << spec.name << " knob " << k;
                    moved += v != was ? 1 : 0;
                }
            }
        }
    // A roll that did nothing would pass all the limits above, so some movement is required.
    EXPECT_GT(moved, 0);
}

TEST(RackDice, NoOscIsDrawnIntoFmOrOutOfIt)
{
    fk::Patch start;
    // Sixteen free OSCs, four in each mode from 0 to 3. The mode is knob 0, and 3 is FM.
    for (int mode = 0; mode < 4; ++mode)
        for (int n = 0; n < 4; ++n)
        {
            auto osc = fk::makeModule(start, fk::kOsc, 0, 0, fk::kRoleNone);
            osc.p[0] = static_cast<float>(mode);
            start.modules.push_back(osc);
        }

    int redrawn = 0;
    for (int seed = 1; seed <= 300; ++seed)
    {
        juce::Random random(seed);
        fk::Patch patch = start;
        fk::rollFreeModules(patch, 1.0f, random);
        for (std::size_t m = 0; m < patch.modules.size(); ++m)
        {
            const float was = start.modules[m].p[0], now = patch.modules[m].p[0];
            // Compares two yes-or-no answers, so it fails for a move into FM as well as out of it.
            // A change from 0 to 2 passes and counts as redrawn.
            EXPECT_EQ(now == 3.0f, was == 3.0f) << "seed " << seed << ": MODE " << was << " became " << now;
            redrawn += now != was ? 1 : 0;
        }
    }
    EXPECT_GT(redrawn, 0) << "the modes below FM are still drawn";
}
