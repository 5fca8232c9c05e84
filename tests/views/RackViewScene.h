#pragma once

// Fixed scenes of the rack editor, shared by its pictures, its benchmark and
// its tests: the factory sound "Logica" loaded as the processor loads it,
// live outputs written into the view's display record as the editor's timer
// copies them, and a full floor of 32 modules joined by 64 cables.

#include "plugin/PluginProcessor.h"
#include "sounds/KarvelinPresets.h"
#include "ui/views/RackView.h"

#include <cmath>

namespace vorl::test
{

// Loads the factory sound of that name (the first one, "INIT", when absent).
inline void loadFactorySound(VorlKarvelinProcessor& processor, const juce::String& name)
{
    const auto& list = vorl::karvelin::getFactoryPresets();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name)
        {
            processor.loadFactoryPreset(static_cast<int>(i));
            return;
        }
    processor.loadFactoryPreset(0);
}

// Every module of the shown wind compiled, its first output a fixed value
// between -1 and 1 (some near silence, some full).
inline void stageLiveOutputs(vorl::freskavi::ui::RackView& view)
{
    const auto& modules = view.patch().modules;
    const auto w = static_cast<std::size_t>(view.layer);
    int n = 0;
    for (const auto& m : modules)
    {
        if (n == vorl::freskavi::kMaxModules)
            break;
        view.display.moduleIds[w][n] = m.id;
        view.display.moduleOut[w][n] = std::sin(1.7f * static_cast<float>(m.id));
        ++n;
    }
    view.display.moduleCount[w] = n;
}

// 32 one-cell modules on every cell of the floor and 64 cables between them:
// each module feeds the next two, wrapping round the floor.
inline vorl::freskavi::Patch fullFloor()
{
    namespace fk = vorl::freskavi;
    static constexpr fk::ModuleType types[] = {fk::kSine,   fk::kEnv,  fk::kLfo,   fk::kVca,   fk::kComb,
                                               fk::kFold,   fk::kMix,  fk::kDrive, fk::kScale, fk::kAd,
                                               fk::kRandom, fk::kSlew, fk::kDelay, fk::kRing};
    fk::Patch patch;
    for (int i = 0; i < fk::kMaxModules; ++i)
        patch.modules.push_back(fk::makeModule(patch, types[i % 14], static_cast<float>(i % 8),
                                               static_cast<float>(i / 8), fk::kRoleNone));
    for (int i = 0; i < fk::kMaxModules; ++i)
        for (int step = 1; step <= 2; ++step)
        {
            const auto& a = patch.modules[static_cast<std::size_t>(i)];
            const auto& b = patch.modules[static_cast<std::size_t>((i + step * 3) % fk::kMaxModules)];
            fk::Cable c;
            c.a = a.id;
            c.ap = 0;
            c.b = b.id;
            c.bp = std::max(0, std::min(step - 1, fk::getModuleSpec(b.type).numInputs - 1));
            c.amount = step == 1 ? 1.0f : 0.4f;
            c.muted = i % 9 == 0;
            patch.cables.push_back(c);
        }
    return patch;
}

} // namespace vorl::test
