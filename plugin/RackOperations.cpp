// The editor's operations on the winds' rack and the queries that tie a
// module knob to its front parameter and to its MORPH reaches.
//
// Whether a change becomes an undo step is decided here. A one-shot edit
// (`changeRack`) makes its change, publishes it and adds the rack step after
// it, so the step's first perform does nothing. A drag changes the rack live
// on every move, publishing each time but recording nothing, and `commitRack`
// adds the one step from the rack as it was at the start: a drag that ends
// where it began leaves no step. Every comparison is whole-rack equality.

#include "plugin/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace fk = vorl::freskavi;

constexpr int kFirstWindRow = vorl::karvelin::kFirstWindParam;
constexpr int kWindRows = fk::kSlotsPerWind;
constexpr int kLastKnob = fk::kMaxKnobs - 1;

// A reach this small is no reach: setting it only removes the old one.
constexpr float kNoReach = 0.005f;

// The first module of `patch` with id `id`; null when there is none.
const fk::Module* findModule(const fk::Patch& patch, int id)
{
    const auto found = std::find_if(patch.modules.begin(), patch.modules.end(),
                                    [id](const fk::Module& m) { return m.id == id; });
    return found != patch.modules.end() ? &*found : nullptr;
}

bool isWind(int wind)
{
    return wind >= 0 && wind < fk::kNumWinds;
}
} // namespace

void VorlKarvelinProcessor::setParameterPlain(int index, float value)
{
    jassert(index >= 0 && index < kNumParams);
    auto* p = params[static_cast<std::size_t>(index)];
    p->beginChangeGesture();
    p->setValueNotifyingHost(p->convertTo0to1(value));
    p->endChangeGesture();
}

void VorlKarvelinProcessor::changeRack(const vorl::freskavi::Rack& next, const juce::String& label)
{
    const juce::ScopedLock lock(soundLock);
    if (next == rack)
        return;
    const fk::Rack before = rack;
    undoManager.beginNewTransaction(vorl::karvelin::ui::HistoryPanel::name(label));
    rack = next;
    publish();
    repaint();
    addRackStep(before, rack);

    // The sound kept from before the last roll is no longer one step away.
    preRoll.values.reset();
    preRollShown = false;
}

void VorlKarvelinProcessor::setRackLive(const vorl::freskavi::Rack& next)
{
    const juce::ScopedLock lock(soundLock);
    if (next == rack)
        return;
    rack = next;
    publish();
    repaint();
}

void VorlKarvelinProcessor::commitRack(const vorl::freskavi::Rack& before, const juce::String& label)
{
    const juce::ScopedLock lock(soundLock);
    if (before == rack)
        return;
    undoManager.beginNewTransaction(vorl::karvelin::ui::HistoryPanel::name(label));
    addRackStep(before, rack);
}

int VorlKarvelinProcessor::boundParameter(int wind, int module, int knob) const
{
    const juce::ScopedLock lock(soundLock);
    if (!isWind(wind))
        return -1;
    const auto* m = findModule(rack.patches[static_cast<std::size_t>(wind)], module);
    if (m == nullptr || m->role == fk::kRoleNone)
        return -1;
    for (int s = 0; s < kWindRows; ++s)
    {
        const auto& binding = fk::kBindings[static_cast<std::size_t>(s)];
        if (binding.role == m->role && binding.knob == knob)
            return kFirstWindRow + kWindRows * wind + s;
    }
    return -1;
}

float VorlKarvelinProcessor::getModuleValue(int wind, int module, int knob) const
{
    const juce::ScopedLock lock(soundLock);
    if (!isWind(wind))
        return 0.0f;
    const auto* m = findModule(rack.patches[static_cast<std::size_t>(wind)], module);
    if (m == nullptr)
        return 0.0f;
    // A bound knob follows its front parameter, whatever the module stores.
    if (const int bound = boundParameter(wind, module, knob); bound >= 0)
        return rawValues[static_cast<std::size_t>(bound)]->load();
    return m->p[static_cast<std::size_t>(std::clamp(knob, 0, kLastKnob))];
}

void VorlKarvelinProcessor::setMorphRangeLive(int wind, int module, int knob, int group, float amount)
{
    const juce::ScopedLock lock(soundLock);
    fk::Rack next = rack;
    auto& morphs = next.morphs;
    morphs.erase(std::remove_if(morphs.begin(), morphs.end(),
                                [&](const fk::MorphTarget& t) {
                                    return t.layer == wind && t.module == module && t.param == knob &&
                                           t.group == group;
                                }),
                 morphs.end());
    // Not a number is no reach either: the comparison below is false.
    const float reach = std::clamp(amount, -1.0f, 1.0f);
    if (std::abs(reach) > kNoReach)
        morphs.push_back({wind, module, knob, group, reach});
    setRackLive(next);
}

float VorlKarvelinProcessor::getParamMorph(int index, int group) const
{
    const juce::ScopedLock lock(soundLock);
    if (index < kFirstWindRow || index >= kFirstWindRow + fk::kNumWinds * kWindRows)
        return 0.0f;
    const int wind = (index - kFirstWindRow) / kWindRows;
    const auto& binding = fk::kBindings[static_cast<std::size_t>((index - kFirstWindRow) % kWindRows)];
    if (binding.role == fk::kRoleNone)
        return 0.0f;

    const auto& modules = rack.patches[static_cast<std::size_t>(wind)].modules;
    const auto m = std::find_if(modules.begin(), modules.end(),
                                [&](const fk::Module& candidate) { return candidate.role == binding.role; });
    if (m == modules.end())
        return 0.0f;
    for (const auto& t : rack.morphs)
        if (t.layer == wind && t.module == m->id && t.param == binding.knob && t.group == group)
            return t.range;
    return 0.0f;
}
