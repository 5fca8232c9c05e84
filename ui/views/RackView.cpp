// The rack editor's geometry, its queries on the current patch and its
// pointer gestures: hover texts, cable drags, module moves, knob and reach
// drags, switch toggles, double-click resets and the popup clicks that open
// the menus (RackViewMenus.cpp) or the MIDI menu of a front-bound knob.

#include "ui/views/RackView.h"

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/Params.h"
#include "plugin/PluginProcessor.h"
#include "plugin/UndoNames.h"
#include "ui/kit/Touch.h"
#include "ui/views/MidiMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vorl::freskavi::ui
{

namespace
{

// Box and pin layout inside a module (offsets from its top-left corner).
constexpr float kInset = 4.0f;        // a box's margin inside its cells
// Inputs are measured from the box's left side and outputs from its right, so both columns use
// this one margin.
constexpr float kPinX = 6.0f;         // pin centres from the box's side
constexpr float kPinTop = 26.0f;      // first pin's centre below the box's top
// Pin i sits at 26 + 17 * i below the box's top: pin 0 at 26, pin 2 at 60.
constexpr float kPinStep = 17.0f;     // between pins
constexpr float kKnobSide = 26.0f;    // the knob block starts this far right of the box's left
constexpr float kKnobMargins = 52.0f; // both pin columns
// Sets how many columns fit, not how wide they are: knobCentre spreads the fitted columns over the
// whole block.
constexpr float kKnobMinColumn = 28.0f;
constexpr float kKnobTop = 34.0f;
constexpr float kKnobRow = 38.0f;
// Half the hit box around a knob's centre, so a knob answers in an area of 30 by 26 px.
constexpr float kKnobHalfW = 15.0f, kKnobHalfH = 13.0f;

// A drag of 160 px sweeps a knob's whole travel; Shift makes it five times finer.
constexpr float kDragTravel = 160.0f;
constexpr float kFine = 0.2f;
// pressPopup takes a reach this small, in either direction, as none at all.
constexpr float kNoReach = 0.001f;

const juce::String kDot = "  |  ";

int nearest(float v)
{
    return static_cast<int>(std::nearbyint(v)); // halves to even
}

// The buffer holds even the largest float, 39 digits, with its sign and the two decimals used at
// most here. snprintf would cut anything longer rather than overrun.
juce::String fixed(float v, int decimals)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(v));
    return text;
}

// Drops trailing zeros, so a whole semitone reads "7" and not "7.00".
juce::String general(float v)
{
    char text[48];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// Gives only the plus sign: a negative number prints its own minus, and zero stays unsigned.
juce::String plus(float v)
{
    return v > 0.0f ? "+" : "";
}

} // namespace

// Picks the role for a module of this type about to join the patch. A role already held is not
// given twice. The first envelope becomes the amp envelope, the next the filter envelope, and a
// third gets kRoleNone. If the amp envelope is missing while a filter envelope exists, the next
// one fills the amp role.
int roleFor(int type, const Patch& patch)
{
    const auto held = [&patch](Role r)
    {
        return std::any_of(patch.modules.begin(), patch.modules.end(),
                           [r](const Module& m) { return m.role == r; });
    };
    const auto offer = [&held](Role r)
    { return held(r) ? static_cast<int>(kRoleNone) : static_cast<int>(r); };
    switch (type)
    {
    case kKeyboard:
        return offer(kRoleKeyboard);
    case kOsc:
        return offer(kRoleOsc);
    case kNoise:
        return offer(kRoleNoise);
    case kFilter:
        return offer(kRoleFilter);
    case kEnv:
        return held(kRoleAmpEnv) ? offer(kRoleFilterEnv) : static_cast<int>(kRoleAmpEnv);
    case kVca:
        return offer(kRoleVca);
    case kLfo:
        return offer(kRoleLfo);
    case kOut:
        return offer(kRoleOut);
    default:
        return kRoleNone;
    }
}

RackView::RackView(VorlKarvelinProcessor& p) : processor(p)
{
    setSize(kDefaultW, kDefaultH);
}

RackView::~RackView() = default;

// --- geometry ---

juce::Point<float> RackView::moduleBounds(const Module& m)
{
    // Yields only the top-left corner; the width comes from moduleWidth and the height is kBoxH.
    // Positions are fractional cells, so a module under drag can sit between cells and its pins
    // and knobs follow.
    return {kCellW * m.x + kInset, kCellH * m.y + kInset};
}

float RackView::moduleWidth(const Module& m)
{
    return kCellW * static_cast<float>(getModuleSpec(m.type).width) - 2.0f * kInset;
}

juce::Point<float> RackView::inputPin(const Module& m, int i)
{
    const auto tl = moduleBounds(m);
    return {tl.x + kPinX, tl.y + kPinTop + kPinStep * static_cast<float>(i)};
}

juce::Point<float> RackView::outputPin(const Module& m, int j)
{
    const auto tl = moduleBounds(m);
    return {tl.x + moduleWidth(m) - kPinX, tl.y + kPinTop + kPinStep * static_cast<float>(j)};
}

// At least one column, even when the block is narrower than kKnobMinColumn. An inner width of 110
// px gives 110 / 28 = 3 columns, each then about 36.7 px wide.
int RackView::knobColumns(const Module& m)
{
    return std::max(1, static_cast<int>((moduleWidth(m) - kKnobMargins) / kKnobMinColumn));
}

// Knobs fill row by row from the left. With 3 columns, knob 4 lands in column 1 (4 % 3) of row 1
// (4 / 3), centred in its column and 34 + 38 = 72 px below the box's top.
juce::Point<float> RackView::knobCentre(const Module& m, int k)
{
    const int columns = knobColumns(m);
    const float column = (moduleWidth(m) - kKnobMargins) / static_cast<float>(columns);
    const auto tl = moduleBounds(m);
    return {tl.x + kKnobSide + column * (static_cast<float>(k % columns) + 0.5f),
            tl.y + kKnobTop + kKnobRow * static_cast<float>(k / columns)};
}

// Searches square rings of growing radius around the start and returns the first cell where the
// module fits, or nullopt after kSearchRings. Pass the id of a module being moved as ignore, or it
// would block its own place.
std::optional<juce::Point<int>> RackView::freeCellNear(juce::Point<int> start, int width, const Patch& patch,
                                                       int ignore)
{
    const auto fits = [&](int x, int y)
    {
        // The lower row limit is checked here; the upper one is left to the search loop, which
        // skips those rows before calling.
        if (x < 0 || y < 0 || x + width > kColumns)
            return false;
        for (const auto& o : patch.modules)
        {
            if (o.id == ignore)
                continue;
            const int ox = nearest(o.x);
            // Modules are one row high, so only the same row can collide. The spans are half-open:
            // a module of width 2 at column 3 covers 3 and 4, and a neighbour starting at 5 still
            // fits.
            if (nearest(o.y) == y && ox < x + width && ox + getModuleSpec(o.type).width > x)
                return false;
        }
        return true;
    };
    for (int r = 0; r <= kSearchRings; ++r)
        for (int dy = -r; dy <= r; ++dy)
        {
            const int y = start.y + dy;
            if (y > kRows - 1)
                continue;
            // Only the ring's edge is tested, since its inside was covered by smaller radii.
            // Within a ring the order is top to bottom, then left to right, so ring 1 around (2,
            // 1) begins at (1, 0).
            for (int dx = -r; dx <= r; ++dx)
                if ((std::abs(dy) == r || std::abs(dx) == r) && fits(start.x + dx, y))
                    return juce::Point<int>{start.x + dx, y};
        }
    return std::nullopt;
}

// A cable with a front index keeps a fixed width and is strong only while the LFO targets that
// index with an amount above zero. Other cables widen with the size of their amount, whatever its
// sign, from 1.2 to 2.5: an amount of -0.5 gives 1.85, and beyond 1 the width stops growing.
RackView::CableLook RackView::cableLook(const Cable& c, int lfoDest, float lfoAmount)
{
    if (c.front >= 0)
        return {1.2f, static_cast<juce::uint8>(c.front == lfoDest && lfoAmount > 0.0f ? 0xd9 : 0x29), true};
    return {1.2f + 1.3f * std::min(1.0f, std::abs(c.amount)), static_cast<juce::uint8>(c.muted ? 0x40 : 0xff),
            false};
}

// Maps travel 0..1 onto 1.2 pi to 2.8 pi. The middle, 0.5, falls on 2 pi, which is straight up
// when angles run clockwise from the top as in JUCE's arcs.
float RackView::angleOf(float position)
{
    return juce::MathConstants<float>::pi * (1.2f + 1.6f * position);
}

// A bipolar arc grows from the top centre, the other kind from the left end. Sorting the ends
// keeps start <= end: at position 0.25 a bipolar knob spans 1.6 pi to 2 pi.
RackView::Arc RackView::valueArc(float position, bool bipolar)
{
    const float a = angleOf(position);
    const float s = juce::MathConstants<float>::pi * (bipolar ? 2.0f : 1.2f);
    return {std::min(s, a), std::max(s, a)};
}

// Narrows down in a fixed order: the oscillator's wave knob, whose names depend on its mode, then
// the knob's kind, then its unit, and last its range. A rule moved up would catch values meant for
// a later one.
juce::String RackView::formatValue(int type, int knob, float v, int oscMode)
{
    const auto& spec =
        getModuleSpec(type).knobs[static_cast<std::size_t>(std::clamp(knob, 0, kMaxKnobs - 1))];
    if (type == kOsc && knob == 1)
    {
        const auto names = getOscWaveNames(oscMode);
        const int i = std::clamp(nearest(v), 0, 7);
        // A mode may offer fewer than eight names; an index past its list gives an empty text.
        return i < names.size() ? names[i] : juce::String();
    }
    switch (spec.kind)
    {
    case kKnobChoice:
    {
        const auto names = getChoices(type, knob);
        if (names.isEmpty())
            return {};
        return names[names.size() < 2 ? 0 : std::clamp(nearest(v), 0, names.size() - 1)];
    }
    case kKnobInteger:
        return juce::String(nearest(v));
    case kKnobOnOff:
        return v >= 0.5f ? "ON" : "OFF";
    case kKnobContinuous:
        break;
    }

    const juce::String unit = spec.unit;
    if (unit == "Hz")
    {
        // 1250 reads "1.25 kHz", 440 reads "440 Hz" and 5.5 reads "5.50 Hz": small values keep
        // decimals because rounding would hide their changes.
        if (v >= 1000.0f)
            return fixed(v / 1000.0f, 2) + " kHz";
        return v < 10.0f ? fixed(v, 2) + " Hz" : juce::String(nearest(v)) + " Hz";
    }
    if (unit == "ms")
    {
        if (v >= 1000.0f)
            return fixed(v / 1000.0f, 2) + " s";
        return v < 10.0f ? fixed(v, 1) + " ms" : juce::String(nearest(v)) + " ms";
    }
    // A value within 0.01 of a whole semitone is written without padding, as "+7 st"; others show
    // two decimals, as "-0.50 st".
    if (unit == "st")
        return plus(v) + (std::abs(v - std::round(v)) <= 0.01f ? general(v) : fixed(v, 2)) + " st";
    if (unit == "ct")
        return plus(v) + juce::String(nearest(v)) + " ct";
    if (unit == "x")
        return "x " + fixed(v, 1);
    // Without a known unit, a small range is read as a percentage, signed if it reaches below
    // zero: 0.25 becomes "+25%". Unsigned ranges up to 2 follow, where 1.5 is "150%"; larger
    // ranges print as plain numbers.
    if (spec.min < 0.0f && spec.max <= 2.0f)
        return plus(v) + juce::String(nearest(100.0f * v)) + "%";
    if (spec.max <= 2.0f)
        return juce::String(nearest(100.0f * v)) + "%";
    return fixed(v, 2);
}

// --- queries ---

const Patch& RackView::patch() const
{
    // The edits of rack copies below clamp the layer in the same way, so reading and writing meet
    // the same patch even if layer is out of range.
    return processor.rack.patches[static_cast<std::size_t>(std::clamp(layer, 0, kNumWinds - 1))];
}

// The pointer goes straight into the processor's rack. Don't keep it across a call that may
// replace the rack; look the module up again by id. Null means the patch has no such module.
const Module* RackView::findModule(int id) const
{
    const auto& modules = patch().modules;
    const auto found =
        std::find_if(modules.begin(), modules.end(), [id](const Module& m) { return m.id == id; });
    return found != modules.end() ? &*found : nullptr;
}

// Both envelopes share one type, so only the role can tell them apart in labels and undo names.
juce::String RackView::nameOf(const Module& m) const
{
    if (m.role == kRoleAmpEnv)
        return "AMP ENV";
    if (m.role == kRoleFilterEnv)
        return "FILTER ENV";
    return getModuleSpec(m.type).name;
}

// On an oscillator the meaning of knobs 4 and 6 changes with the mode in knob 0, so their labels
// must be looked up from its current value.
juce::String RackView::knobLabel(const Module& m, int knob) const
{
    if (m.type == kOsc && (knob == 4 || knob == 6))
    {
        const int mode = std::clamp(static_cast<int>(processor.getModuleValue(layer, m.id, 0)), 0, 3);
        return knob == 4 ? getOscShapeName(mode) : getOscModName(mode);
    }
    return getModuleSpec(m.type).knobs[static_cast<std::size_t>(std::clamp(knob, 0, kMaxKnobs - 1))].name;
}

// Reads through the processor's getModuleValue rather than from m.p, as knobOf does, so text and
// knob position agree.
juce::String RackView::valueText(const Module& m, int knob) const
{
    const int mode = m.type == kOsc ? static_cast<int>(processor.getModuleValue(layer, m.id, 0)) : 0;
    return formatValue(m.type, knob, processor.getModuleValue(layer, m.id, knob), mode);
}

// Turns the value into travel, the form a drag adds to. mouseDrag goes the other way with
// modFromKnob.
float RackView::knobOf(const Module& m, int knob) const
{
    return modToKnob(m.type, knob, processor.getModuleValue(layer, m.id, knob));
}

// Returns the knob's index and sets moduleId, or returns -1 and leaves moduleId as it was. Where
// hit boxes overlap, the earlier module and then the lower knob wins.
int RackView::findKnobAt(juce::Point<float> p, int& moduleId) const
{
    for (const auto& m : patch().modules)
    {
        const int knobs = getModuleSpec(m.type).numKnobs;
        for (int k = 0; k < knobs; ++k)
        {
            const auto c = knobCentre(m, k);
            if (p.x >= c.x - kKnobHalfW && p.x < c.x + kKnobHalfW && p.y >= c.y - kKnobHalfH &&
                p.y < c.y + kKnobHalfH)
            {
                moduleId = m.id;
                return k;
            }
        }
    }
    return -1;
}

// Pins are round targets: the pointer must be nearer than kPinReach to the centre. The first match
// in patch order wins, even if another pin is closer; findOutputAt works alike.
int RackView::findInputAt(juce::Point<float> p, int& moduleId) const
{
    for (const auto& m : patch().modules)
        for (int i = 0; i < getModuleSpec(m.type).numInputs; ++i)
            if (inputPin(m, i).getDistanceFrom(p) < kPinReach)
            {
                moduleId = m.id;
                return i;
            }
    return -1;
}

int RackView::findOutputAt(juce::Point<float> p, int& moduleId) const
{
    for (const auto& m : patch().modules)
        for (int j = 0; j < getModuleSpec(m.type).numOutputs; ++j)
            if (outputPin(m, j).getDistanceFrom(p) < kPinReach)
            {
                moduleId = m.id;
                return j;
            }
    return -1;
}

// Runs backwards through the list, so where boxes overlap, as they can during a move, the later
// module wins.
int RackView::findModuleAt(juce::Point<float> p) const
{
    const auto& modules = patch().modules;
    for (auto m = modules.rbegin(); m != modules.rend(); ++m)
    {
        const auto tl = moduleBounds(*m);
        if (p.x >= tl.x && p.x < tl.x + moduleWidth(*m) && p.y >= tl.y && p.y < tl.y + kBoxH)
            return m->id;
    }
    return -1;
}

float RackView::liveOutput(int moduleId) const
{
    const auto w = static_cast<std::size_t>(std::clamp(layer, 0, kNumWinds - 1));
    // The record comes from the audio side: never trust its count further
    // than its arrays reach.
    const int count = std::clamp(static_cast<int>(display.moduleCount[w]), 0, kMaxModules);
    // A module absent from the record reads as silent, 0.
    float out = 0.0f;
    for (int i = 0; i < count; ++i)
        if (display.moduleIds[w][i] == moduleId)
            out = display.moduleOut[w][i];
    return out;
}

// A knob without an entry in this group has reach 0, so callers need not tell "none" from "zero".
// The layer is part of the match because the list serves the whole rack.
float RackView::reachOf(int moduleId, int knob, int g) const
{
    for (const auto& t : processor.rack.morphs)
        if (t.layer == layer && t.module == moduleId && t.param == knob && t.group == g)
            return t.range;
    return 0.0f;
}

// --- helpers of the gestures ---

int RackView::group() const
{
    // Groups count from 0 here and from 1 in the texts. Without a callback the answer is -1, no
    // group, and knob drags then change values instead of reaches.
    return morphGroup ? morphGroup() : -1;
}

void RackView::say(const juce::String& text) const
{
    if (onSay)
        onSay(text);
}

// Serves knobs bound to a front parameter, whose changes reach the undo manager through the
// parameter tree. Rack edits pass their label to changeRack or commitRack instead.
void RackView::beginNamedStep(const juce::String& label)
{
    // Changes the parameter tree has not written yet belong to the step before.
    (void)processor.parameters.copyState();
    processor.undoManager.beginNewTransaction(vorl::karvelin::ui::HistoryPanel::name(label));
}

// The host expects 0..1, so the plain value is converted first. No change gesture is opened here:
// the caller must hold one around a drag or a reset.
void RackView::setFront(int parameter, float plain)
{
    auto* p = processor.params[static_cast<std::size_t>(parameter)];
    p->setValueNotifyingHost(p->convertTo0to1(plain));
}

// Works on a full copy and leaves the live rack alone; the caller decides whether to apply it live
// or as a named step. An unknown module id gives back an unchanged copy.
Rack RackView::withKnob(int moduleId, int knob, float value) const
{
    Rack copy = processor.rack;
    for (auto& m : copy.patches[static_cast<std::size_t>(std::clamp(layer, 0, kNumWinds - 1))].modules)
        if (m.id == moduleId)
            m.p[static_cast<std::size_t>(std::clamp(knob, 0, kMaxKnobs - 1))] = value;
    return copy;
}

// --- hover ---

juce::String RackView::hoverFor(juce::Point<float> p, int& moduleOut, int& knobOut) const
{
    // Both results start at -1 so that bare ground, or a part without a knob, clears the earlier
    // highlight. Pins and knobs are tested before modules because they lie inside a box, which
    // would otherwise answer first.
    moduleOut = -1;
    knobOut = -1;
    int id = -1;
    if (const int i = findInputAt(p, id); i >= 0)
    {
        moduleOut = id;
        const auto& m = *findModule(id);
        // Counts each cable ending at this pin, muted ones too.
        const auto n = std::count_if(patch().cables.begin(), patch().cables.end(),
                                     [&](const Cable& c) { return c.b == id && c.bp == i; });
        return nameOf(m) + "  " + getModuleSpec(m.type).inputs[static_cast<std::size_t>(i)].name + "  (IN)" +
               kDot + juce::String(static_cast<int>(n)) + (n == 1 ? " CABLE" : " CABLES") + kDot +
               "CLICK: AMOUNT, MUTE, PULL";
    }
    if (const int j = findOutputAt(p, id); j >= 0)
    {
        moduleOut = id;
        const auto& m = *findModule(id);
        return nameOf(m) + "  " + getModuleSpec(m.type).outputs[static_cast<std::size_t>(j)].name +
               "  (OUT)" + kDot + "DRAG IT TO AN INPUT";
    }
    if (const int k = findKnobAt(p, id); k >= 0)
    {
        moduleOut = id;
        knobOut = k;
        const auto& m = *findModule(id);
        auto text = nameOf(m) + "  " + knobLabel(m, k) + "  " + valueText(m, k);
        const juce::String help = getModuleSpec(m.type).knobs[static_cast<std::size_t>(k)].help;
        if (help.isNotEmpty())
            text << kDot << help;
        if (processor.boundParameter(layer, id, k) >= 0)
            text << kDot << "THE FRONT PANEL'S KNOB";
        return text;
    }
    if ((id = findModuleAt(p)) >= 0)
    {
        moduleOut = id;
        return getModuleSpec(findModule(id)->type).help;
    }
    return {};
}

// Repaints only on a change. The text is compared as well as the ids, since a knob's value or a
// pin's cable count can change while the pointer stays on it.
void RackView::mouseMove(const juce::MouseEvent& e)
{
    int m = -1, k = -1;
    const auto text = hoverFor(e.position, m, k);
    if (m == hoverModule && k == hoverKnob && text == hoverText)
        return;
    hoverModule = m;
    hoverKnob = k;
    hoverText = text;
    repaint();
}

// --- press ---

void RackView::mouseDown(const juce::MouseEvent& e)
{
    if (vorl::anima::isPopupClick(e.mods))
        pressPopup(e);
    else
        pressLeft(e);
}

void RackView::pressPopup(const juce::MouseEvent& e)
{
    const auto p = e.position;
    int id = -1;
    if (const int k = findKnobAt(p, id); k >= 0)
    {
        // A bound knob gets the MIDI menu and returns, so its reach can't be removed from here.
        if (const int parameter = processor.boundParameter(layer, id, k); parameter >= 0)
        {
            // The menu may outlive the view, so its callback holds a SafePointer, which turns null
            // when the component is deleted.
            juce::Component::SafePointer<RackView> self(this);
            vorl::karvelin::ui::showMidiMenu(processor, parameter, this,
                                             [self](const juce::String& text)
                                             {
                                                 if (self != nullptr)
                                                     self->say(text);
                                             });
            return;
        }
        const int g = group();
        if (g >= 0 && std::abs(reachOf(id, k, g)) > kNoReach)
        {
            // The copy is taken before the live change because commitRack needs the state to go
            // back to. The label is also built first, while the module lookup is fresh.
            const Rack copy = processor.rack;
            const auto label = knobLabel(*findModule(id), k);
            processor.setMorphRangeLive(layer, id, k, g, 0.0f);
            processor.commitRack(copy, "MORPH " + juce::String(g + 1) + "  " + label + "  OUT");
            say("MORPH " + juce::String(g + 1) + kDot + "THIS KNOB IS OUT OF THE GROUP");
            repaint();
        }
        // A knob swallows the click even when there was nothing to remove, so the module's menu
        // does not open over it.
        return;
    }
    if (findInputAt(p, id) >= 0)
        return;
    if (const int m = findModuleAt(p); m >= 0)
    {
        showModuleMenu(m);
        return;
    }
    // The limit is checked before the menu opens, so a full layer gets a message instead of
    // choices it can't take.
    if (static_cast<int>(patch().modules.size()) < kMaxModules)
        showAddMenu(p);
    else
        say("ZE ZIDUZ" + kDot + "32 MODULES IS THE MOST A LAYER HOLDS");
}

void RackView::pressLeft(const juce::MouseEvent& e)
{
    const auto p = e.position;
    // The state every rack gesture commits against. It must be stored before any live change, or
    // undo would return to the middle of the drag.
    before = processor.rack;
    downPoint = dragPoint = p;

    int id = -1;
    if (const int j = findOutputAt(p, id); j >= 0)
    {
        dragMode = Drag::cable;
        dragModule = id;
        dragPin = j;
        return;
    }
    if (const int i = findInputAt(p, id); i >= 0)
    {
        showInputMenu(id, i);
        return;
    }
    if (const int k = findKnobAt(p, id); k >= 0)
    {
        pressKnob(*findModule(id), k);
        return;
    }
    if (const int m = findModuleAt(p); m >= 0)
    {
        const auto& module = *findModule(m);
        const auto tl = moduleBounds(module);
        // Only the title strip moves a module; a press elsewhere in the box, away from pins and
        // knobs, starts nothing.
        if (p.y < tl.y + kTitleH)
        {
            dragMode = Drag::move;
            dragModule = m;
            // Keeps the grabbed point under the pointer; without it the module's corner would jump
            // there on the first drag.
            grabOffset = p - tl;
        }
    }
}

void RackView::pressKnob(const Module& m, int k)
{
    const auto kind = getModuleSpec(m.type).knobs[static_cast<std::size_t>(k)].kind;
    // The oscillator's knob 1 opens a menu whatever its kind, because its values are shown as wave
    // names.
    if (kind == kKnobChoice || (m.type == kOsc && k == 1))
    {
        showChoiceMenu(m.id, k);
        return;
    }
    const int g = group();
    // With a morph group active, a drag sets the knob's reach and not its value. Switches are left
    // out and still toggle.
    if (g >= 0 && kind != kKnobOnOff)
    {
        dragMode = Drag::morph;
        dragModule = m.id;
        dragKnob = k;
        dragGroup = g;
        // Here dragStart holds a reach from -1 to 1; in a knob drag it holds travel from 0 to 1.
        // mouseDrag clamps each mode to its own range.
        dragStart = reachOf(m.id, k, g);
        return;
    }
    const int parameter = processor.boundParameter(layer, m.id, k);
    if (kind == kKnobOnOff)
    {
        const bool on = processor.getModuleValue(layer, m.id, k) >= 0.5f;
        const float next = on ? 0.0f : 1.0f;
        const auto label = nameOf(m) + "  " + knobLabel(m, k) + (on ? "  OFF" : "  ON");
        if (parameter < 0)
        {
            processor.changeRack(withKnob(m.id, k, next), label);
        }
        else
        {
            // The order matters: open the named step, set the value, then flush the tree with
            // copyState so the change lands in this step and not in the next one.
            beginNamedStep(label);
            processor.setParameterPlain(parameter, next);
            (void)processor.parameters.copyState();
        }
        repaint();
        return;
    }
    dragMode = Drag::knob;
    dragModule = m.id;
    dragKnob = k;
    dragStart = knobOf(m, k);
    if (parameter >= 0)
    {
        (void)processor.parameters.copyState();
        // Left unnamed for now: the label contains the final value, which releaseKnob knows only
        // at the end.
        processor.undoManager.beginNewTransaction();
        processor.params[static_cast<std::size_t>(parameter)]->beginChangeGesture();
        // Marks the open host gesture. While it is set, drags go to the parameter instead of the
        // rack, and endFrontGesture must run to balance the begin call.
        pressParameter = parameter;
    }
}

// --- drag ---

void RackView::mouseDrag(const juce::MouseEvent& e)
{
    const auto p = e.position;
    dragPoint = p;
    // Upwards is positive and measured from the press, not from the last event, so rounding errors
    // don't add up. 80 px up gives 0.5, or 0.1 with Shift.
    const float d = (downPoint.y - p.y) / kDragTravel * (e.mods.isShiftDown() ? kFine : 1.0f);
    switch (dragMode)
    {
    case Drag::none:
        return;
    case Drag::cable:
        repaint();
        return;
    case Drag::move:
    {
        Rack copy = processor.rack;
        for (auto& m : copy.patches[static_cast<std::size_t>(std::clamp(layer, 0, kNumWinds - 1))].modules)
            if (m.id == dragModule)
            {
                const auto widthCells = static_cast<float>(getModuleSpec(m.type).width);
                // Positions stay fractional during the drag, but the whole box is kept inside the
                // rack: the right limit leaves room for its width.
                m.x = std::clamp((p.x - grabOffset.x - kInset) / kCellW, 0.0f, kColumns - widthCells);
                m.y = std::clamp((p.y - grabOffset.y - kInset) / kCellH, 0.0f, kRows - 1.0f);
            }
        processor.setRackLive(copy);
        return;
    }
    case Drag::knob:
    {
        const auto* m = findModule(dragModule);
        if (m == nullptr)
            return;
        const float value = modFromKnob(m->type, dragKnob, std::clamp(dragStart + d, 0.0f, 1.0f));
        if (pressParameter >= 0)
            setFront(pressParameter, value);
        else
            processor.setRackLive(withKnob(dragModule, dragKnob, value));
        // The call above may have replaced the modules m pointed into, so it is looked up again
        // before its value is shown.
        if ((m = findModule(dragModule)) != nullptr)
            hoverText = nameOf(*m) + "  " + knobLabel(*m, dragKnob) + "  " + valueText(*m, dragKnob);
        repaint();
        return;
    }
    case Drag::morph:
    {
        const int g = group();
        if (g < 0)
            return;
        // A reach may turn negative: starting at 0.2, 40 px down is -0.25, which leaves -0.05 and
        // reads "REACH -5%".
        const float r = std::clamp(dragStart + d, -1.0f, 1.0f);
        processor.setMorphRangeLive(layer, dragModule, dragKnob, g, r);
        hoverText = "MORPH " + juce::String(g + 1) + kDot + "REACH " + plus(r) +
                    juce::String(nearest(100.0f * r)) + "% OF THE KNOB";
        repaint();
        return;
    }
    }
}

// --- release ---

void RackView::mouseUp(const juce::MouseEvent& e)
{
    const Drag mode = dragMode;
    // Cleared before the handlers run, so none of them can leave a drag active, even by returning
    // early.
    dragMode = Drag::none;
    switch (mode)
    {
    case Drag::none:
        break;
    case Drag::cable:
        releaseCable(e.position);
        break;
    case Drag::move:
        releaseMove();
        break;
    case Drag::knob:
        releaseKnob();
        break;
    case Drag::morph:
        if (const auto* m = findModule(dragModule))
        {
            // If the group was switched off during the drag, the step is named after the one that
            // was active at the press.
            const int g = group() >= 0 ? group() : dragGroup;
            processor.commitRack(before, "MORPH " + juce::String(g + 1) + "  " + nameOf(*m) + " " +
                                             knobLabel(*m, dragKnob));
        }
        break;
    }
    repaint();
}

void RackView::releaseCable(juce::Point<float> at)
{
    int b = -1;
    const int bp = findInputAt(at, b);
    const auto* source = findModule(dragModule);
    // Letting go over anything but an input drops the cable without a message or an undo step.
    if (bp < 0 || source == nullptr)
        return;
    if (!canConnect(patch(), dragModule, dragPin, b, bp))
    {
        say("THAT CABLE IS THERE ALREADY");
        return;
    }
    const auto& dest = *findModule(b);
    // Built before changeRack, since source and dest point into the live patch that call may
    // replace.
    const auto text = nameOf(*source) + " " +
                      getModuleSpec(source->type).outputs[static_cast<std::size_t>(dragPin)].name + " > " +
                      nameOf(dest) + " " + getModuleSpec(dest.type).inputs[static_cast<std::size_t>(bp)].name;
    Rack copy = processor.rack;
    Cable cable;
    cable.a = dragModule;
    cable.ap = dragPin;
    cable.b = b;
    cable.bp = bp;
    copy.patches[static_cast<std::size_t>(std::clamp(layer, 0, kNumWinds - 1))].cables.push_back(cable);
    processor.changeRack(copy, "CABLE  " + text);
    say("CABLE" + kDot + text + kDot + "UNDO TAKES IT BACK");
}

void RackView::releaseMove()
{
    const auto* moved = findModule(dragModule);
    if (moved == nullptr)
        return;
    const auto name = nameOf(*moved);
    Rack copy = processor.rack;
    const auto w = static_cast<std::size_t>(std::clamp(layer, 0, kNumWinds - 1));
    for (auto& m : copy.patches[w].modules)
        if (m.id == dragModule)
        {
            // Snaps to the nearest free cell: 3.6 aims for 4 and goes outwards only if that is
            // taken. The module's own id is ignored because the copy still contains it.
            const auto cell = freeCellNear({nearest(m.x), nearest(m.y)}, getModuleSpec(m.type).width,
                                           copy.patches[w], m.id);
            if (cell)
            {
                m.x = static_cast<float>(cell->x);
                m.y = static_cast<float>(cell->y);
            }
            else
            {
                // With no free cell in reach, the module goes back to where it was at the press.
                for (const auto& old : before.patches[w].modules)
                    if (old.id == m.id)
                    {
                        m.x = old.x;
                        m.y = old.y;
                    }
            }
        }
    // The snapped place is applied first, then committed against the state before the press, so
    // the whole drag becomes one undo step.
    processor.setRackLive(copy);
    processor.commitRack(before, "MOVE  " + name);
}

// Harmless to call twice: clearing pressParameter makes a second call do nothing, so the host sees
// one end for each begin.
void RackView::endFrontGesture()
{
    if (pressParameter < 0)
        return;
    processor.params[static_cast<std::size_t>(pressParameter)]->endChangeGesture();
    pressParameter = -1;
}

void RackView::releaseKnob()
{
    // Must be read before endFrontGesture clears pressParameter, since it decides between the two
    // ways of recording below.
    const bool front = pressParameter >= 0;
    // The gesture the press opened ends whatever became of its module.
    endFrontGesture();
    const auto* m = findModule(dragModule);
    if (m == nullptr)
        return;
    const auto label = nameOf(*m) + "  " + knobLabel(*m, dragKnob) + "  " + valueText(*m, dragKnob);
    if (!front)
    {
        processor.commitRack(before, label);
        return;
    }
    (void)processor.parameters.copyState();
    // A press without movement leaves no action in the transaction. Naming it anyway could put
    // this label on a later, unrelated change.
    if (processor.undoManager.getNumActionsInCurrentTransaction() > 0)
        processor.undoManager.setCurrentTransactionName(vorl::karvelin::ui::HistoryPanel::name(label));
}

// --- double-click ---

void RackView::mouseDoubleClick(const juce::MouseEvent& e)
{
    int id = -1;
    const int k = findKnobAt(e.position, id);
    if (k < 0)
        return;
    const auto& m = *findModule(id);
    const auto& spec = getModuleSpec(m.type).knobs[static_cast<std::size_t>(k)];
    // Switches and choices have no reset here; they already act on the press.
    if (spec.kind != kKnobContinuous && spec.kind != kKnobInteger)
        return;

    // The press before the double-click began a knob drag: it closes here,
    // so the release adds no second step under another name.
    if (dragMode == Drag::knob)
    {
        dragMode = Drag::none;
        endFrontGesture();
    }

    const auto label = nameOf(m) + "  " + knobLabel(m, k) + "  START";
    // The start value has two sources: a bound knob takes the parameter's default, an unbound one
    // the module spec's.
    if (const int parameter = processor.boundParameter(layer, id, k); parameter >= 0)
    {
        beginNamedStep(label);
        auto* p = processor.params[static_cast<std::size_t>(parameter)];
        // The reset is a complete gesture of its own, so a host recording automation sees a proper
        // begin and end around the jump.
        p->beginChangeGesture();
        setFront(parameter, vorl::karvelin::getParamSpec(parameter).defaultValue);
        p->endChangeGesture();
        (void)processor.parameters.copyState();
    }
    else
    {
        processor.changeRack(withKnob(id, k, spec.def), label);
    }
    repaint();
}

} // namespace vorl::freskavi::ui
