/*
 * Walks each wind's patch in index order, then the rack-wide morph list, and stops at the first
 * fault. Later checks lean on earlier ones: a patch's modules come before its cables so that the
 * set of ids is complete when cable ends are looked up, and an index is range-checked before it is
 * used. Repeats are found by inserting a key into a set, which refuses one it already holds.
 */
#pragma once

// What every rack read from outside must satisfy, checked by the tree tests,
// the mutation loop in freskavi_tests and the libFuzzer target alike. Returns
// the first broken rule as text, or an empty string.

#include "engines/freskavi/Rack.h"

#include <cmath>
#include <set>
#include <string>
#include <tuple>

namespace vorl::test
{

inline std::string findRackFault(const vorl::freskavi::Rack& rack)
{
    using namespace vorl::freskavi;

    const auto below = [](int v, int n) { return v >= 0 && v < n; };
    // Both ends count as inside, so a knob exactly at its min or max passes, while NaN and the
    // infinities fail.
    const auto inRange = [](float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; };

    for (size_t w = 0; w < rack.patches.size(); ++w)
    {
        const auto& patch = rack.patches[w];
        const auto where = "wind " + std::to_string(w) + ": ";

        if (patch.modules.size() > static_cast<size_t>(kMaxModules))
            return where + "more than 32 modules";

        std::set<int> moduleIds;
        std::set<int> roles;

        for (const auto& m : patch.modules)
        {
            if (m.id <= 0 || !moduleIds.insert(m.id).second)
                return where + "bad or repeated id " + std::to_string(m.id);

            // Strictly above: with ids 1 to 9, next must be at least 10.
            if (m.id >= patch.next)
                return where + "next not above id " + std::to_string(m.id);

            if (!below(m.type, kNumModuleTypes))
                return where + "bad type";

            if (!inRange(m.x, 0.0f, 40.0f) || !inRange(m.y, 0.0f, 40.0f))
                return where + "position out of range";

            // Any number of modules may have kRoleNone, but another role may appear only once per
            // patch.
            if (m.role != kRoleNone && (!below(m.role, kNumRoles) || !roles.insert(m.role).second))
                return where + "bad or repeated role";

            const auto& spec = getModuleSpec(m.type);

            for (int k = 0; k < kMaxKnobs; ++k)
            {
                const float v = m.p[static_cast<size_t>(k)];
                // Slots past the type's own knobs must hold exactly 0: with numKnobs 3, p[3] and
                // up are compared with 0, not with a range.
                const bool ok = k < spec.numKnobs ? inRange(v, spec.knobs[static_cast<size_t>(k)].min,
                                                            spec.knobs[static_cast<size_t>(k)].max)
                                                  : v == 0.0f;

                if (!ok)
                    return where + "knob " + std::to_string(k) + " of module " + std::to_string(m.id);
            }
        }

        if (patch.cables.size() > static_cast<size_t>(kMaxCables))
            return where + "more cables than a patch may hold";

        std::set<std::tuple<int, int, int, int>> ordinary;
        std::set<std::tuple<int, int, int, int, int>> fronts;

        for (const auto& c : patch.cables)
        {
            if (moduleIds.count(c.a) == 0 || moduleIds.count(c.b) == 0)
                return where + "cable to a missing module";

            if (!inRange(c.amount, -4.0f, 4.0f))
                return where + "cable amount out of range";

            // A front of 0 to 5 is part of the key, so the same two pins may be joined once per
            // front value. These cables leave the loop before the pin checks.
            if (c.front >= 0)
            {
                if (c.front > 5)
                    return where + "front owner beyond the routes";

                if (!fronts.insert({c.a, c.ap, c.b, c.bp, c.front}).second)
                    return where + "repeated front cable";

                continue;
            }

            if (c.front != -1)
                return where + "ordinary cable not marked -1";

            const auto typeOf = [&patch](int id)
            {
                for (const auto& m : patch.modules)
                    if (m.id == id)
                        return static_cast<int>(m.type);

                // Not reached from the calls below, since both cable ends were already found among
                // the ids.
                return 0;
            };

            if (!below(c.ap, getModuleSpec(typeOf(c.a)).numOutputs) ||
                !below(c.bp, getModuleSpec(typeOf(c.b)).numInputs))
                return where + "ordinary cable on a missing pin";

            // The amount is not in the key, so two cables between the same pins are a repeat even
            // when their amounts differ.
            if (!ordinary.insert({c.a, c.ap, c.b, c.bp}).second)
                return where + "repeated ordinary cable";
        }
    }

    std::set<std::tuple<int, int, int, int>> targets;

    for (const auto& t : rack.morphs)
    {
        if (!below(t.layer, kNumWinds) || !below(t.group, kMaxMorphGroups) || !below(t.param, kMaxKnobs))
            return "morph index out of range";

        // Zero lies inside the interval, so it needs its own test.
        if (!inRange(t.range, -1.0f, 1.0f) || t.range == 0.0f)
            return "morph range out of range";

        bool found = false;

        // Ids are unique only within a patch, so only the target's own wind is searched.
        for (const auto& m : rack.patches[static_cast<size_t>(t.layer)].modules)
            found = found || m.id == t.module;

        if (!found)
            return "morph on a missing module";

        // One knob may be a target of several groups: {0, 6, 1, 2} and {0, 6, 1, 3} can stand
        // together.
        if (!targets.insert({t.layer, t.module, t.param, t.group}).second)
            return "repeated morph target";
    }

    return {};
}

} // namespace vorl::test
