// The pad engine's configuration: construction and teardown, the PAD node
// with its getters and setters, templates and the user's template file
// "Pad Templates.xml". The motion (tick, touches, drive) is PadMotion.cpp.
//
// The PAD node comes back from plug-in states and preset files, and the
// template file is the user's: neither is trusted. Node values are read with
// the lenient stored-value readers; the file is read only when it is a small
// regular file, and its text passes the text gate before it is parsed.

#include "plugin/pad/PadEngine.h"

#include "engines/freskavi/RackTree.h"
#include "plugin/gate/TextGate.h"
#include "plugin/midi/MidiMap.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vorl::pad
{
namespace
{
const juce::Identifier tPad{"PAD"};
const juce::Identifier tOn{"on"};
const juce::Identifier tCorners{"corners"};
const juce::Identifier tTemplate{"template"};
const juce::Identifier tName{"name"}; // of a template in the file
const juce::Identifier tDrive{"drive"};
const juce::Identifier tShape{"shape"};
const juce::Identifier tRate{"rate"};
const juce::Identifier tSize{"size"};
const juce::Identifier tHold{"hold"};
const std::array<juce::Identifier, kNumAxes> tAxis{"t0", "t1", "t2", "t3"};
const std::array<juce::Identifier, kNumAxes> tCorner{"c0", "c1", "c2", "c3"};
const std::array<juce::Identifier, kNumAxes> tDown{"d0", "d1", "d2", "d3"};

constexpr float kDefaultSize = 0.7f;
constexpr int kDefaultRate = 2; // "1 BAR"

bool validAxis(int i)
{
    return i >= 0 && i < kNumAxes;
}

constexpr const char* kLetters[kNumAxes] = {"X", "Y", "Z", "W"};
} // namespace

juce::String axisLetter(int axis)
{
    return kLetters[std::clamp(axis, 0, kNumAxes - 1)];
}

Engine::Engine(juce::AudioProcessorValueTreeState& s, Setup setup)
    : state(s), targets(std::move(setup.targets)), sectionOf(std::move(setup.sectionOf)),
      templates(std::move(setup.templates)), userFile(std::move(setup.userFile)),
      offerRandom(setup.offerRandom), idPrefix(std::move(setup.idPrefix))
{
    for (int a = 0; a < kNumAxes; ++a)
    {
        const auto k = static_cast<std::size_t>(a);
        axisIds[k] = idPrefix + axisLetter(a);
        axisParams[k] = state.getParameter(axisIds[k]);
        state.addParameterListener(axisIds[k], this);
        axisSeen[k] = axisValue(a);
    }
    ensureSetup();
    state.state.addListener(this);
    startTimer(kTickMs);
}

Engine::~Engine()
{
    stopTimer();
    state.state.removeListener(this);
    for (const auto& id : axisIds)
        state.removeParameterListener(id, this);
    // Lowered windows stay as they are; an open touch is not ended.
}

juce::ValueTree Engine::node()
{
    auto pad = state.state.getChildWithName(tPad);
    if (!pad.isValid())
    {
        pad = juce::ValueTree(tPad);
        state.state.appendChild(pad, nullptr);
    }
    return pad;
}

bool Engine::readBool(const juce::Identifier& key, bool fallback)
{
    const auto pad = node();
    const auto* value = pad.getPropertyPointer(key);
    return value != nullptr ? freskavi::storedBool(*value) : fallback;
}

int Engine::readInt(const juce::Identifier& key, int fallback)
{
    const auto pad = node();
    const auto* value = pad.getPropertyPointer(key);
    return value != nullptr ? freskavi::storedInt(*value) : fallback;
}

bool Engine::isOn()
{
    return readBool(tOn, true);
}

bool Engine::isCorners()
{
    return readBool(tCorners, false);
}

bool Engine::isDriveOn()
{
    return readBool(tDrive, false);
}

bool Engine::isHold()
{
    return readBool(tHold, false);
}

int Engine::driveShape()
{
    return readInt(tShape, 0);
}

int Engine::driveRate()
{
    return readInt(tRate, kDefaultRate);
}

float Engine::driveSize()
{
    const auto pad = node();
    const auto* value = pad.getPropertyPointer(tSize);
    if (value == nullptr)
        return kDefaultSize;
    // The size is taken as stored, but one that is not a finite number would
    // put NaN into the axis parameters: it reads as the default.
    const auto size = static_cast<float>(freskavi::storedDouble(*value));
    return std::isfinite(size) ? size : kDefaultSize;
}

juce::String Engine::templateName()
{
    return node()[tTemplate].toString();
}

int Engine::resolve(const juce::Identifier& key)
{
    const juce::String id = node()[key].toString();
    if (id.isEmpty())
        return -1;
    for (std::size_t k = 0; k < targets.size(); ++k)
        if (targets[k] != nullptr && targets[k]->paramID == id)
            return static_cast<int>(k);
    return -1;
}

int Engine::axisTarget(int i)
{
    return validAxis(i) ? resolve(tAxis[static_cast<std::size_t>(i)]) : -1;
}

int Engine::cornerTarget(int i)
{
    return validAxis(i) ? resolve(tCorner[static_cast<std::size_t>(i)]) : -1;
}

bool Engine::cornerDown(int i)
{
    return validAxis(i) && readBool(tDown[static_cast<std::size_t>(i)], false);
}

int Engine::target(int i)
{
    return isCorners() ? cornerTarget(i) : axisTarget(i);
}

void Engine::set(const juce::String& key, const juce::var& value)
{
    node().setProperty(juce::Identifier(key), value, state.undoManager);
    ++revision;
}

void Engine::setHold(bool hold)
{
    set(tHold.toString(), hold);
}

void Engine::applyTemplate(const Template& t, bool undoable)
{
    if (touching)
        endTouch();
    auto* undo = undoable ? state.undoManager : nullptr;
    auto pad = node();
    pad.setProperty(tCorners, t.corners, undo);
    for (std::size_t i = 0; i < kNumAxes; ++i)
    {
        pad.setProperty(tAxis[i], t.axis[i], undo);
        pad.setProperty(tCorner[i], t.corner[i], undo);
        pad.setProperty(tDown[i], t.down[i], undo);
    }
    pad.setProperty(tTemplate, t.name, undo);
    ++revision;
}

void Engine::ensureSetup()
{
    const auto pad = node();
    if (pad.hasProperty(tAxis[0]) || pad.hasProperty(tCorner[0]))
        return;
    if (!templates.empty())
        applyTemplate(templates.front(), false);
}

std::vector<Template> Engine::userTemplates() const
{
    std::vector<Template> list;
    juce::MemoryBlock data;
    if (!MidiMap::readSmallFile(userFile, data))
        return list;
    const auto root = freskavi::parseXmlSafely(data);
    if (root == nullptr)
        return list;
    // Every child element is a template, whatever its tag and whatever it
    // names; what it lacks reads as empty or false.
    for (const auto* child : root->getChildIterator())
    {
        if (child->isTextElement())
            continue;
        if (list.size() == kMaxUserTemplates)
            break;
        Template t;
        t.name = child->getStringAttribute(tName);
        t.corners = child->getBoolAttribute(tCorners);
        for (std::size_t i = 0; i < kNumAxes; ++i)
        {
            t.axis[i] = child->getStringAttribute(tAxis[i]);
            t.corner[i] = child->getStringAttribute(tCorner[i]);
            t.down[i] = child->getBoolAttribute(tDown[i]);
        }
        list.push_back(std::move(t));
    }
    return list;
}

void Engine::writeUserTemplates(const std::vector<Template>& list) const
{
    juce::XmlElement root("PADTEMPLATES");
    for (std::size_t k = 0, n = std::min(list.size(), kMaxUserTemplates); k < n; ++k)
    {
        const Template& t = list[k];
        auto* e = root.createNewChildElement("TEMPLATE");
        e->setAttribute(tName, t.name);
        e->setAttribute(tCorners, t.corners ? 1 : 0);
        for (std::size_t i = 0; i < kNumAxes; ++i)
        {
            e->setAttribute(tAxis[i], t.axis[i]);
            e->setAttribute(tCorner[i], t.corner[i]);
            e->setAttribute(tDown[i], t.down[i] ? 1 : 0);
        }
    }
    if (!userFile.getParentDirectory().createDirectory().wasOk())
        return;
    // JUCE's default text format: the declaration, CR LF line ends, lines
    // wrapped at 60 characters.
    root.writeTo(userFile);
}

juce::String Engine::valueText(int position, float value) const
{
    if (position < 0 || position >= static_cast<int>(targets.size()) ||
        targets[static_cast<std::size_t>(position)] == nullptr)
        return {};
    const auto* p = targets[static_cast<std::size_t>(position)];
    const juce::String text = p->getText(value, 12).trim();
    const juce::String label = p->getLabel().trim();
    if (label.isEmpty() || text.endsWithIgnoreCase(label))
        return text;
    return text + " " + label;
}

float Engine::axisValue(int axis) const
{
    const auto* p = axisParams[static_cast<std::size_t>(axis)];
    return p != nullptr ? p->getValue() : 0.0f;
}

} // namespace vorl::pad
