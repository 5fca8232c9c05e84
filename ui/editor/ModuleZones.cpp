// The module zones of THE KARVELIN's page: thirteen of its numbered sections,
// each with a popup menu that turns the section's switches on or off or puts
// every control of the section back to its default. A zone's controls are
// the visible children of the Content whose centre lies in its rectangle, so
// the zones follow the layout without a list of their own. Each choice is one
// `setValues` step with its status text.

#include "ui/editor/KarvelinEditor.h"

#include "engines/karvelin/ParamIndex.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace
{
namespace param = vorl::karvelin::param;

struct ZoneRow
{
    // The number, two spaces, then the name: zoneName cuts at the first double space, so a caption
    // without one would give an empty name.
    const char* caption; // UTF-8
    // Parameter indexes in menu order. When empty, collectModule's own finds are used; otherwise
    // the first entry is also the switch that a reset turns on.
    std::vector<int> switches;
};

// In section order; entry n - 1 is section n.
const std::vector<ZoneRow>& zoneRows()
{
    static const std::vector<ZoneRow> rows{
        {"01  LA FUNDICI\xc3\x93N", {param::seqOn}},
        {"02  OSC", {}},
        {"03  WAVES", {}},
        {"04  FILTER", {}},
        {"05  FEEDBACK", {}},
        {"06  HEAT", {}},
        {"07  ENVELOPES", {param::env3On}},
        {"08  VOICES", {}},
        {"09  TAPS", {}},
        {"10  ECHO", {param::echoOn, param::spaceOn}},
        {"11  THE MIXER", {}},
        {"12  MAROLA", {param::marolaOn, param::marolaTide}},
        {"13  LFO",
         {param::lfo(0, param::lfoOn), param::lfo(1, param::lfoOn), param::lfo(2, param::lfoOn),
          param::lfo(3, param::lfoOn)}},
    };
    return rows;
}

// A switch's name in a menu item or a label: its display name in capitals,
// cut before its last " ON".
juce::String switchName(int index)
{
    const auto name = vorl::karvelin::getParamSpec(index).name.toUpperCase();
    const int cut = name.lastIndexOf(" ON");
    return cut >= 0 ? name.substring(0, cut) : name;
}

bool isOn(float plain)
{
    return plain >= 0.5f;
}

// Menu ids: JUCE reports 0 for a dismissed menu, so real items start above it. Switch i has id 100
// + i, clear of the reset item.
constexpr int kResetItem = 1;
constexpr int kFirstSwitchItem = 100;
} // namespace

// Turns "10  ECHO  |  X" into "ECHO". A caption that doesn't start with a digit, an empty one
// included, comes back unchanged.
juce::String VorlKarvelinEditor::zoneName(const juce::String& caption)
{
    if (!juce::CharacterFunctions::isDigit(caption[0]))
        return caption;
    return caption.fromFirstOccurrenceOf("  ", false, false)
        .upToFirstOccurrenceOf("  |", false, false)
        .trim();
}

std::vector<VorlKarvelinEditor::ModuleZone> VorlKarvelinEditor::moduleZones() const
{
    std::vector<ModuleZone> zones;
    const auto& rows = zoneRows();
    // Table and rectangles are paired by position, so both must keep the same order. The popup
    // route also carries this position from one call to the next.
    for (std::size_t n = 0; n < rows.size(); ++n)
        zones.push_back(
            {zoneName(juce::String::fromUTF8(rows[n].caption)), sectionRects[n], rows[n].switches});
    return zones;
}

void VorlKarvelinEditor::collectModule(const ModuleZone& zone, std::vector<int>& parameters,
                                       std::vector<int>& switches) const
{
    parameters.clear();
    switches.clear();

    // A control's parameter: its own target, else the first one of 0 or
    // more among its children, depth first.
    std::function<std::optional<int>(const juce::Component&)> targetOf =
        [&targetOf](const juce::Component& c) -> std::optional<int>
    {
        // A component's own target ends the search even when it is negative; its children are then
        // not looked at.
        if (c.getProperties().contains("midiTarget"))
            return static_cast<int>(c.getProperties()["midiTarget"]);
        for (auto* child : c.getChildren())
            if (const auto found = targetOf(*child); found.has_value() && *found >= 0)
                return found;
        return std::nullopt;
    };

    for (auto* child : content.getChildren())
    {
        // Hidden controls, such as those of a lane not shown, are not collected, so a reset leaves
        // their parameters alone.
        if (!child->isVisible())
            continue;
        const auto b = child->getBounds();
        // The centre decides, so a control that overlaps two sections counts for one: x 10 and
        // width 25 give 22.
        if (!zone.area.contains(juce::Point<int>(b.getX() + b.getWidth() / 2, b.getY() + b.getHeight() / 2)))
            continue;
        const auto target = targetOf(*child);
        if (!target.has_value() || *target < 0 || *target >= vorl::karvelin::kNumParams)
            continue;
        // Two controls may share a parameter; it is listed once, and so is its switch.
        if (std::find(parameters.begin(), parameters.end(), *target) != parameters.end())
            continue;
        parameters.push_back(*target);
        const auto& spec = vorl::karvelin::getParamSpec(*target);
        if (spec.kind == vorl::karvelin::kKindToggle && spec.id.endsWith("On"))
            switches.push_back(*target);
    }

    // The table's list replaces the switches found above, so it may name a parameter that has no
    // visible control in the zone.
    if (!zone.switches.empty())
        switches = zone.switches;
}

juce::PopupMenu VorlKarvelinEditor::moduleMenu(const ModuleZone& zone, const std::vector<int>& switches) const
{
    juce::PopupMenu menu;
    menu.addSectionHeader(zone.name);
    for (std::size_t i = 0; i < switches.size(); ++i)
    {
        const int index = switches[i];
        const auto suffix = switches.size() == 1 ? juce::String() : " " + switchName(index);
        const auto* p = processor.params[static_cast<std::size_t>(index)];
        // getValue is normalised to 0..1, while isOn expects the plain value.
        const bool on = isOn(p->convertFrom0to1(p->getValue()));
        menu.addItem(kFirstSwitchItem + static_cast<int>(i),
                     on ? "TURN OFF" + suffix + "  (every setting stays)" : "TURN ON" + suffix);
    }
    menu.addItem(kResetItem, "RESET " + zone.name + "  (back to the start; UNDO takes it back)");
    return menu;
}

void VorlKarvelinEditor::showModuleMenu(const ModuleZone& zone)
{
    std::vector<int> parameters, switches;
    collectModule(zone, parameters, switches);
    // Without a visible control there is no menu, even if the table lists switches for the zone.
    if (parameters.empty())
        return;

    // The menu answers later, when the editor may be gone. The lists are captured by value because
    // the locals end here, and the ids index this very order of switches.
    juce::Component::SafePointer<VorlKarvelinEditor> safe(this);
    moduleMenu(zone, switches)
        .showMenuAsync(juce::PopupMenu::Options(),
                       [safe, name = zone.name, parameters, switches](int result)
                       {
                           if (safe != nullptr)
                               safe->chooseModuleItem(result, name, parameters, switches);
                       });
}

void VorlKarvelinEditor::chooseModuleItem(int result, const juce::String& name,
                                          const std::vector<int>& parameters,
                                          const std::vector<int>& switches)
{
    // With four switches, id 102 gives 2, the third switch. Reset gives -99 and a dismissed menu
    // -100, so neither counts as a flip.
    const int switchItem = result - kFirstSwitchItem;
    const bool flip = switchItem >= 0 && switchItem < static_cast<int>(switches.size());
    if (result != kResetItem && !flip)
        return;

    // Read at the moment of choice, so changes made while the menu was open are kept and a flip
    // starts from the current state.
    auto values = processor.presentValues();
    juce::String label;
    if (result == kResetItem)
    {
        for (const int index : parameters)
            if (index >= 0 && index < vorl::karvelin::kNumParams)
                values[static_cast<std::size_t>(index)] = vorl::karvelin::getParamSpec(index).defaultValue;
        // Must follow the defaults, which could leave the section off. Only the first switch is
        // forced on; for ECHO, spaceOn gets no such push.
        if (!switches.empty())
            values[static_cast<std::size_t>(switches.front())] = 1.0f;
        label = "RESET  " + name;
    }
    else
    {
        const int index = switches[static_cast<std::size_t>(switchItem)];
        auto& value = values[static_cast<std::size_t>(index)];
        const bool wasOn = isOn(value);
        value = wasOn ? 0.0f : 1.0f;
        // A lone switch speaks for the whole section and takes its name; with several, the
        // switch's own name tells them apart.
        label = (switches.size() == 1 ? name : switchName(index)) + (wasOn ? "  OFF" : "  ON");
    }

    processor.setValues(values, vorl::karvelin::ui::HistoryPanel::name(label));
    // The hint depends on the label's ending, so rewording "OFF" above would change which text is
    // shown.
    say(label + (label.endsWith("OFF") ? "   (EVERY SETTING STAYS)" : "   (UNDO TAKES IT BACK)"));
}
