// MORPH editing on the wind pages: picking one of the eight groups, EDIT (in
// which a drag on a wind knob sets the picked group's reach on that knob
// instead of turning it), CLEAR, and showing which groups hold reaches. A
// reach is a morph target of the processor's rack; a drag moves it live
// through `setMorphRangeLive` and adds one undo step for the whole drag at
// its release (`commitRack`).

#include "ui/editor/KarvelinEditor.h"

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace param = vorl::karvelin::param;
namespace fk = vorl::freskavi;

constexpr float kShown = 0.001f;        // a reach smaller than this draws nothing
constexpr float kUnitsPerKnob = 160.0f; // a drag this far up is the whole knob
constexpr float kFine = 0.2f;           // with shift
constexpr int kNumGroups = 8;

const char* const kSourceNames[] = {"WHEEL",   "VELOCITY", "PRESSURE", "EXPRESSION",
                                    "MACRO 1", "MACRO 2",  "KEY",      "SUSTAIN"};

// The module of wind parameter `index` (413..604) that its slot drives, or
// null; with the knob it drives.
const fk::Module* boundModule(const fk::Rack& rack, int index, int& knob)
{
    knob = -1;
    if (index < vorl::karvelin::kFirstWindParam || index >= param::kFirstSharedWindRow)
        return nullptr;
    const int wind = (index - vorl::karvelin::kFirstWindParam) / param::kWindRows;
    const auto& binding =
        fk::kBindings[static_cast<std::size_t>((index - vorl::karvelin::kFirstWindParam) % param::kWindRows)];
    if (binding.role == fk::kRoleNone)
        return nullptr;
    const auto& modules = rack.patches[static_cast<std::size_t>(wind)].modules;
    const auto m = std::find_if(modules.begin(), modules.end(),
                                [&](const fk::Module& candidate) { return candidate.role == binding.role; });
    if (m == modules.end())
        return nullptr;
    knob = binding.knob;
    return &*m;
}
} // namespace

float VorlKarvelinEditor::dragReach(int pressY, int y, bool shift, float start) noexcept
{
    float r = static_cast<float>(pressY - y) / kUnitsPerKnob;
    if (shift)
        r *= kFine;
    return std::clamp(r + start, -1.0f, 1.0f);
}

void VorlKarvelinEditor::showMorph()
{
    for (const auto& [knob, index] : reachKnobs)
    {
        const float r = processor.getParamMorph(index, morphGroup);
        const bool wanted = morphEdit && std::abs(r) > kShown;
        auto& props = knob->getProperties();
        const bool present = props.contains("morph");
        if (!wanted && !present)
            continue;
        if (wanted && present && std::abs(static_cast<double>(props["morph"]) - r) <= kShown)
            continue;
        if (wanted)
            props.set("morph", static_cast<double>(r));
        else
            props.remove("morph");
        knob->repaint();
    }

    std::array<bool, kNumGroups> held{};
    {
        const juce::ScopedLock lock(processor.soundLock);
        for (const auto& t : processor.rack.morphs)
            if (t.group >= 0 && t.group < kNumGroups)
                held[static_cast<std::size_t>(t.group)] = true;
    }
    for (std::size_t g = 0; g < morphKeys.size(); ++g)
        morphKeys[g].setToggleState(held[g], juce::dontSendNotification);
}

void VorlKarvelinEditor::pickMorphGroup(int group)
{
    morphGroup = std::clamp(group, 0, kNumGroups - 1);
    showMorph();
    content.repaint(morphRect.getIntersection(content.getLocalBounds()));
    rackView.repaint();
}

void VorlKarvelinEditor::morphEditChanged()
{
    const bool on = morphEditKey.getToggleState();
    morphEdit = on;
    // With EDIT on a press on a reach knob falls through to the Content,
    // where `mouseDown` offers it to the reach drag.
    for (const auto& [knob, index] : reachKnobs)
        knob->setInterceptsMouseClicks(!on, !on);
    showMorph();
    rackView.repaint();

    const int n = morphGroup + 1;
    if (!on)
    {
        say("MORPH  |  EDIT OFF  |  THE KNOBS TURN AS USUAL");
        return;
    }
    const auto* source = processor.params[static_cast<std::size_t>(param::kFirstMorphSource + morphGroup)];
    const auto s = static_cast<int>(source->convertFrom0to1(source->getValue()));
    const juce::String name = s >= 0 && s < kNumGroups ? kSourceNames[s] : "";
    say("MORPH " + juce::String(n) + "  |  EDIT  |  TURN A KNOB: HOW FAR " + name + " TAKES IT");
}

void VorlKarvelinEditor::clearMorphGroup()
{
    const int n = morphGroup + 1;
    fk::Rack next;
    {
        const juce::ScopedLock lock(processor.soundLock);
        next = processor.rack;
    }
    auto& morphs = next.morphs;
    morphs.erase(std::remove_if(morphs.begin(), morphs.end(),
                                [this](const fk::MorphTarget& t) { return t.group == morphGroup; }),
                 morphs.end());
    processor.changeRack(next, "MORPH " + juce::String(n) + "  CLEAR");
    say("MORPH " + juce::String(n) + "  |  CLEAR  |  UNDO BRINGS IT BACK");
}

bool VorlKarvelinEditor::startReachDrag(juce::Point<int> position)
{
    for (const auto& [knob, index] : reachKnobs)
    {
        if (!knob->isVisible() || knob->getParentComponent() == nullptr)
            continue;
        const auto bounds = content.getLocalArea(knob->getParentComponent(), knob->getBounds());
        if (!bounds.contains(position))
            continue;
        reachKnob = knob;
        reachParameter = index;
        reachStart = processor.getParamMorph(index, morphGroup);
        reachPress = position;
        const juce::ScopedLock lock(processor.soundLock);
        reachBefore = processor.rack;
        return true;
    }
    return false;
}

void VorlKarvelinEditor::moveReachDrag(int y, bool shift)
{
    const float r = dragReach(reachPress.y, y, shift, reachStart);

    int knob = -1;
    int moduleId = -1;
    {
        const juce::ScopedLock lock(processor.soundLock);
        if (const auto* m = boundModule(processor.rack, reachParameter, knob))
            moduleId = m->id;
    }
    if (moduleId >= 0)
        processor.setMorphRangeLive((reachParameter - vorl::karvelin::kFirstWindParam) / param::kWindRows,
                                    moduleId, knob, morphGroup, r);
    showMorph();

    const auto percent = static_cast<int>(std::lrint(r * 100.0f));
    say("MORPH " + juce::String(morphGroup + 1) + "  |  " +
        vorl::karvelin::getParamSpec(reachParameter).name + "  |  REACH " + (r > 0.0f ? "+" : "") +
        juce::String(percent) + "% OF THE KNOB");
}

void VorlKarvelinEditor::finishReachDrag()
{
    processor.commitRack(reachBefore, "MORPH " + juce::String(morphGroup + 1) + "  " +
                                          vorl::karvelin::getParamSpec(reachParameter).name);
    reachKnob = nullptr;
}
