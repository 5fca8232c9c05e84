#pragma once

// The builder the winds' factory list is written with, private to that list
// (and to its tests, which include it for themselves). A builder starts from
// the neutral sound every entry shares: every wind value at its table default
// (only NORTE on) and four default patches, whose modules are ids 1 KEYBOARD,
// 2 LFO, 3 OSC, 4 NOISE, 5 FILTER ENV, 6 FILTER, 7 AMP ENV, 8 VCA and 9 OUT.
//
// Wind values are written straight into `values` by absolute index. The rack
// operations all address the patch of the current `layer`, and morph targets
// record it. Like the entries it makes, the builder checks nothing: no patch
// limit, no pin range, no duplicate; each entry is correct by construction.

#include "sounds/WindPresets.h"

#include <algorithm>

namespace vorl::freskavi
{
namespace
{

struct B : Preset
{
    int layer = 0; // 0 NORTE .. 3 PONIENTE

    B(const char* presetName, const char* presetCategory)
    {
        name = presetName != nullptr ? juce::String(presetName) : juce::String();
        category = presetCategory != nullptr ? juce::String(presetCategory) : juce::String();
        for (int i = 0; i < kNumWindParams; ++i)
            values[static_cast<size_t>(i)] = getParamSpec(i).defaultValue;
        rack = makeDefaultRack();
    }

    Patch& patch()
    {
        jassert(layer >= 0 && layer < kNumWinds);
        return rack.patches[static_cast<size_t>(layer)];
    }

    // A module of `type` at grid (x, y) with no role and its type's default
    // knobs; returns its id (10, 11, ... in a default patch).
    int add(ModuleType type, float x, float y)
    {
        Patch& p = patch();
        const Module m = makeModule(p, type, x, y, kRoleNone);
        p.modules.push_back(m);
        return m.id;
    }

    B& wire(int a, int ap, int b, int bp, float amount)
    {
        patch().cables.push_back({a, ap, b, bp, amount, false, -1});
        return *this;
    }

    // Removes every ordinary cable a:ap to b:bp; the LFO's front cables stay,
    // whatever their ends.
    B& unwire(int a, int ap, int b, int bp)
    {
        auto& cables = patch().cables;
        cables.erase(std::remove_if(cables.begin(), cables.end(),
                                    [&](const Cable& c) {
                                        return c.front < 0 && c.a == a && c.ap == ap && c.b == b &&
                                               c.bp == bp;
                                    }),
                     cables.end());
        return *this;
    }

    B& morphM(int group, int module, int knob, float range)
    {
        rack.morphs.push_back({layer, module, knob, group, range});
        return *this;
    }

    void setKnob(int id, int knob, float value)
    {
        auto& modules = patch().modules;
        const auto it =
            std::find_if(modules.begin(), modules.end(), [id](const Module& m) { return m.id == id; });
        if (it != modules.end())
            it->p[static_cast<size_t>(knob)] = value;
    }

    void morphRole(Role role, int group, int knob, float range)
    {
        const auto& modules = patch().modules;
        const auto it =
            std::find_if(modules.begin(), modules.end(), [role](const Module& m) { return m.role == role; });
        if (it != modules.end())
            morphM(group, it->id, knob, range);
    }
};

} // namespace
} // namespace vorl::freskavi
