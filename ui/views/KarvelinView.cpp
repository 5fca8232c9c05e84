/*
 * Turns mouse input into parameter changes: cutoff and resonance in the melt, the band at the top,
 * and the values, acts and lengths of four 32-step lanes below it. frame() derives the geometry
 * from the current size, and zoneAt() turns a point into a zone, a lane and a step, which the
 * handlers store so that a drag stays with the lane it began on. Melt events are handed to
 * `touch`; lane edits go through set(), which opens a host gesture for each parameter, and
 * closeGestures() must follow. beginStep() separates undo steps, and take() stores the snapshots
 * of the engine's state.
 */
#include "ui/views/KarvelinView.h"

#include "engines/karvelin/KnobMaps.h"
#include "engines/karvelin/Lanes.h"
#include "engines/karvelin/ModTables.h"
#include "engines/karvelin/ParamIndex.h"
#include "engines/karvelin/Params.h"
#include "plugin/PluginProcessor.h"
#include "plugin/UndoNames.h"
#include "ui/controls/Shown.h"

#include <algorithm>
#include <cmath>

namespace vorl::karvelin::ui
{

namespace
{
constexpr int kLanes = 4;
constexpr int kSteps = 32;
constexpr float kMeltShare = 0.36f;   // of the height, the melt's band
constexpr float kGridX = 32.0f;       // the step grid's left edge
constexpr float kHeaderWidth = 30.0f; // the lane number's column
constexpr float kLengthReach = 6.0f;  // px either side of the length mark
constexpr float kActRowHeight = 10.0f;
constexpr float kNudgePerPixel = -0.002f * 0.1f; // Shift on the values, per px from the press, per event

const juce::String kDot = juce::String(juce::CharPointer_UTF8("  \xc2\xb7  "));

// Values lie lane after lane from index 33: lane 0 step 0 is 33, lane 1 step 0 is 65 and lane 3
// step 31 is 160. A lane or step of -1, as zoneAt() gives for "none", is clamped to 0.
int valueIndex(int k, int s)
{
    return 33 + 32 * std::clamp(k, 0, kLanes - 1) + std::clamp(s, 0, kSteps - 1);
}

int actIndex(int k, int s)
{
    return vorl::karvelin::param::stepAct(std::clamp(k, 0, kLanes - 1), std::clamp(s, 0, kSteps - 1));
}

const juce::String& actName(int act)
{
    // The choices of lane 0, step 0 serve as the names for every step.
    const auto& names = getParamSpec(vorl::karvelin::param::stepAct(0, 0)).choices;
    return names.getReference(std::clamp(act, 0, names.size() - 1));
}

// The lane's length as the hit test and the drags read it: raw, 1..32.
int rawLength(const VorlKarvelinProcessor& p, int k, int* unclamped = nullptr)
{
    const int n = truncatedValue(rawValue(
        p, vorl::karvelin::param::lane(std::clamp(k, 0, kLanes - 1), vorl::karvelin::param::laneLength)));
    // zoneAt() needs the value before clamping, to tell a raw length of 32 or more from a shorter
    // one.
    if (unclamped != nullptr)
        *unclamped = n;
    return std::clamp(n, 1, kSteps);
}
} // namespace

KarvelinView::KarvelinView(VorlKarvelinProcessor& p) : processor(p)
{
    // Hovering repaints only where mouseMove() finds that something changed.
    setRepaintsOnMouseActivity(false);
    faults.amount = 0.35f;

    touch.fine = 0.25f;
    touch.wheelScale = 60.0f;

    vorl::anima::Zone z;
    z.name = "melt";
    z.hint = hint(melt, -1);
    z.hit = [this](juce::Point<float> q) { return frame().meltArea().contains(q); };
    z.lockAxis = true;
    z.cursor = juce::MouseCursor::UpDownLeftRightResizeCursor;
    // The values at the press are kept, the cutoff as a knob position and the resonance as its raw
    // value. The drag adds its delta to these, not to the current values, so repeated events do
    // not pile up.
    z.press = [this](juce::Point<float>)
    {
        pressKnob = toKnob(param::cutoff, rawValue(processor, param::cutoff));
        pressRes = rawValue(processor, param::resonance);
    };
    z.drag = [this](const vorl::anima::Drag& d, vorl::anima::Touch& t)
    {
        const Frame f = frame();
        // Axis 2 is sideways. With the knob at 0.25 at the press, a delta of 100 px on a melt 400
        // px wide gives 0.5, which fromKnob() turns into the cutoff's own value.
        if (d.axis == 2)
        {
            // The whole width is the whole knob travel; a melt with no width
            // keeps the knob where it was.
            const float knob = std::clamp(f.mw > 0.0f ? pressKnob + d.delta.x / f.mw : pressKnob, 0.0f, 1.0f);
            auto* cutoff = processor.params[param::cutoff];
            t.set(cutoff, fromKnob(param::cutoff, knob));
            t.live = "CUTOFF  " + cutoff->getCurrentValueAsText();
        }
        else
        {
            // y grows downwards, so the delta is subtracted: 50 px up on a melt 200 px high adds
            // 0.25.
            const float res = std::clamp(f.mh > 0.0f ? pressRes - d.delta.y / f.mh : pressRes, 0.0f, 1.0f);
            auto* resonance = processor.params[param::resonance];
            t.set(resonance, res);
            t.live = "RESONANCE  " + resonance->getCurrentValueAsText();
        }
    };
    z.label = [](int axis)
    { return HistoryPanel::name(axis == 2 ? "CUTOFF  (THE MELT)" : "RESONANCE  (THE MELT)"); };
    z.param = [this](int axis) { return processor.params[axis == 2 ? param::cutoff : param::resonance]; };
    touch.zones.push_back(std::move(z));

    touch.onName = [this](const juce::String& name) { beginStep(name); };
    touch.onDoubleClick = [this] { processor.toggleHold(); };
    touch.onMenu = [this](juce::RangedAudioParameter* parameter, const juce::MouseEvent&)
    {
        // The melt has two parameters, so whatever is not the cutoff is passed on as the
        // resonance.
        if (onMeltMidi)
            onMeltMidi(parameter == processor.params[param::cutoff] ? param::cutoff : param::resonance, this);
    };
}

KarvelinView::~KarvelinView() = default;

// For a view of 684 by 400, mh is 140, T is 150, each lane band B is 62.5, V is 50.5, G is 640 and
// a step S is 20 px wide. The clamps keep a tiny view from producing negative heights.
KarvelinView::Frame KarvelinView::frame() const
{
    Frame f{};
    f.W = static_cast<float>(getWidth());
    f.H = static_cast<float>(getHeight());
    f.mw = std::max(f.W - 4.0f, 0.0f);
    f.mh = std::max(kMeltShare * f.H - 4.0f, 0.0f);
    f.T = kMeltShare * f.H + 6.0f;
    f.B = std::max(f.H - f.T, 0.0f) / 4.0f;
    f.V = std::max(f.B - 12.0f, 0.0f);
    // G can be zero or negative in a narrow view. S is then 0, and the code that divides by S has
    // to test for that first.
    f.G = f.W > kGridX ? f.W - 44.0f : -12.0f;
    f.S = f.G > 0.0f ? f.G / 32.0f : 0.0f;
    return f;
}

// The order of the tests decides where zones overlap: the melt comes first, then the header, then
// the length mark, which wins over the cells beneath it. `laneOut` stays -1 outside the lanes, and
// `stepOut` stays -1 on the header and the length mark.
KarvelinView::Zone KarvelinView::zoneAt(juce::Point<float> p, int& laneOut, int& stepOut) const
{
    laneOut = -1;
    stepOut = -1;
    const Frame f = frame();
    if (f.meltArea().contains(p))
        return melt;
    if (p.x < 0.0f)
        return none;

    int k = -1;
    // The last 3 px of each lane's band belong to no lane, so a point there gives `none`.
    for (int i = 0; i < kLanes && k < 0; ++i)
        if (p.y >= f.top(i) && p.y < f.top(i) + f.B - 3.0f && p.x < f.W)
            k = i;
    if (k < 0)
        return none;
    laneOut = k;
    if (p.x < kHeaderWidth)
        return header;

    int n = 0;
    const int L = rawLength(processor, k, &n);
    const float gridEnd = kGridX + std::max(f.G, 0.0f);
    // At a raw length of 32 or more, the 12 px margin right of the grid takes hold of the length
    // too. With a shorter length a point in that margin counts as the values of step 31.
    if (std::abs(p.x - f.stepX(L)) < kLengthReach || (n >= kSteps && p.x > gridEnd))
        return length;

    // A view too narrow for a grid has no step width: every point is step 0.
    stepOut = f.S > 0.0f ? std::clamp(static_cast<int>((p.x - kGridX) / f.S), 0, kSteps - 1) : 0;
    // The strip between the header and the grid counts as the values of step 0. Below the floor,
    // the next 10 px are the act row.
    if (p.x < kGridX || p.y < f.floor(k))
        return values;
    if (p.x < gridEnd && p.y < f.floor(k) + kActRowHeight)
        return actRow;
    return values;
}

// Takes the value in the parameter's own range, not 0..1. The first write to a parameter opens its
// gesture and notes it in `touched`; later writes in the same drag reuse it. Each path that calls
// this has to reach closeGestures(), or the host would see the gesture as still open.
void KarvelinView::set(int index, float value)
{
    const int i = std::clamp(index, 0, VorlKarvelinProcessor::kNumParams - 1);
    auto* p = processor.params[static_cast<std::size_t>(i)];
    if (!touched.contains(i))
    {
        touched.add(i);
        p->beginChangeGesture();
    }
    p->setValueNotifyingHost(p->convertTo0to1(value));
}

void KarvelinView::closeGestures()
{
    for (int i : touched)
        processor.params[static_cast<std::size_t>(i)]->endChangeGesture();
    // Emptied so that the next edit opens new gestures.
    touched.clear();
}

void KarvelinView::beginStep(const juce::String& name)
{
    // Changes the tree has not written yet belong to the step before.
    (void)processor.parameters.copyState();
    // Must follow copyState(), which flushes pending parameter values into the tree. The other way
    // round, undoing the new step would also take back those earlier changes.
    processor.undoManager.beginNewTransaction(name);
}

juce::String KarvelinView::hint(Zone z, int laneIndex) const
{
    switch (z)
    {
    case melt:
        return "SIDEWAYS: CUTOFF" + kDot + "UP: RESONANCE" + kDot + "DOUBLE-CLICK: HOLD";
    case header:
        return "CLICK: LANE " + juce::String(laneIndex + 1) + " UNDER THE DRAWING";
    case values:
        return "DRAW: THE VALUES" + kDot + "SHIFT: FINE" + kDot + "ALT-CLICK: 0";
    case actRow:
        return "CLICK: ON REST SLIDE x2 x3 x4 MAYBE TIE";
    case length:
        return "DRAG: THE LANE'S LENGTH";
    case none:
    default:
        return {};
    }
}

void KarvelinView::selectLane(int k)
{
    // Calls `onLane` even when the lane is already shown; a press on the values checks for that
    // first.
    shownLane = std::clamp(k, 0, kLanes - 1);
    if (onLane)
        onLane(shownLane);
    repaint();
}

void KarvelinView::take(const vorl::karvelin::View& snapshot)
{
    view = snapshot;
    // `scopes` is used as a ring: each snapshot overwrites one slot and the index moves on, from
    // the last slot back to 0. Each slot must be at least as long as the snapshot's scope, since
    // std::copy checks no bounds.
    const int slot = std::clamp(scopeIndex, 0, kScopeSlots - 1);
    std::copy(std::begin(snapshot.scope), std::end(snapshot.scope),
              scopes[static_cast<std::size_t>(slot)].begin());
    scopeIndex = (slot + 1) % kScopeSlots;
    sway += 0.04f;
}

void KarvelinView::mouseMove(const juce::MouseEvent& e)
{
    const Frame f = frame();
    if (f.meltArea().contains(e.position))
    {
        zone = melt;
        lane = step = -1;
        text.clear();
        touch.hover(*this, e.position);
        return;
    }

    // Leaving the melt always gives the cursor back, even into a stretch
    // with no zone, where the stored triple would not change.
    const bool leftMelt = zone == melt;
    bool redraw = false;
    if (leftMelt)
    {
        // A melt drag in progress keeps its zone; only a mere hover is cleared.
        if (touch.active == nullptr && touch.hovered != nullptr)
        {
            touch.hovered = nullptr;
            redraw = true; // the melt's caption goes
        }
        zone = none;
    }

    int l = -1, s = -1;
    const Zone z = zoneAt(e.position, l, s);
    // Comparing zone, lane and step saves a repaint for each move that stays within the same cell.
    const bool moved = z != zone || l != lane || s != step;
    if (moved)
    {
        zone = z;
        lane = l;
        step = s;
        text = hint(z, l);
        redraw = true;
    }
    if (moved || leftMelt)
        setMouseCursor(z == length ? juce::MouseCursor::LeftRightResizeCursor
                                   : juce::MouseCursor::NormalCursor);
    if (redraw)
        repaint();
}

void KarvelinView::mouseExit(const juce::MouseEvent&)
{
    touch.leave();
    // dragLane() still needs the stored zone and lane when the pointer leaves in mid-drag, so they
    // are kept until mouseUp().
    if (dragging)
        return;
    zone = none;
    text.clear();
    repaint();
}

void KarvelinView::mouseDown(const juce::MouseEvent& e)
{
    if (frame().meltArea().contains(e.position))
    {
        // Decided once, at the press: drags and the release then go to `touch` even when the
        // pointer has left the melt.
        meltPressed = true;
        dragging = false;
        if (touch.mouseDown(e))
            repaint();
        return;
    }
    meltPressed = false;
    if (vorl::anima::isPopupClick(e.mods))
        return;

    int l = -1, s = -1;
    zone = zoneAt(e.position, l, s);
    lane = l;
    step = s;
    dragging = zone != none;
    // -1 means no step has been written in this drag, so the first write fills no gap.
    lastStep = -1;
    pressPoint = e.position;
    const int k = std::clamp(l, 0, kLanes - 1);
    const int j = std::clamp(s, 0, kSteps - 1);

    switch (zone)
    {
    case header:
        selectLane(k);
        dragging = false;
        break;
    case values:
        if (k != shownLane)
            selectLane(k);
        // Ends the drag after writing 0, so that moving before the release does not draw over it.
        // The gesture stays open until mouseUp().
        if (e.mods.isAltDown())
        {
            set(valueIndex(k, j), 0.0f);
            dragging = false;
            repaint();
        }
        else
            mouseDrag(e); // a click writes the value under the pointer
        break;
    case actRow:
        // The menu opens without blocking, so the drag is ended before it appears.
        dragging = false;
        showActMenu(k, j);
        break;
    case length: // the drag sets it
    case melt:
    case none:
    default:
        break;
    }
}

void KarvelinView::mouseDrag(const juce::MouseEvent& e)
{
    if (meltPressed)
    {
        if (touch.mouseDrag(e))
            repaint();
        return;
    }
    if (!dragging)
        return;
    dragLane(e);
    repaint();
}

// Works on the lane stored at the press, so a pointer that strays over another lane keeps editing
// the first one.
void KarvelinView::dragLane(const juce::MouseEvent& e)
{
    const Frame f = frame();
    const int k = std::clamp(lane, 0, kLanes - 1);
    const float x = e.position.x;

    if (zone == length)
    {
        if (f.S <= 0.0f)
            return; // no grid to measure a length on
        // The inner clamp bounds the quotient before it is rounded to an int, the outer one gives
        // the legal range. With 20 px steps, x = 195 is 8.15 steps into the grid and sets a length
        // of 8.
        const int L = std::clamp(juce::roundToInt(std::clamp((x - kGridX) / f.S, -1.0f, 64.0f)), 1, kSteps);
        set(vorl::karvelin::param::lane(k, vorl::karvelin::param::laneLength), static_cast<float>(L));
        text = "LANE " + juce::String(k + 1) + "  LENGTH " + juce::String(L);
        return;
    }
    if (zone != values)
        return;

    const int s =
        f.S > 0.0f ? std::clamp(static_cast<int>(std::clamp((x - kGridX) / f.S, 0.0f, 31.0f)), 0, kSteps - 1)
                   : 0;
    const int index = valueIndex(k, s);
    float value;
    // The distance counts from the press, but is added to the current value at each event: held 10
    // px up, every event adds 0.002. At the press itself the distance is 0, so the value is
    // written back unchanged.
    if (e.mods.isShiftDown())
    {
        const int d = juce::roundToInt(e.getDistanceFromDragStartY());
        value = std::clamp(rawValue(processor, index) + static_cast<float>(d) * kNudgePerPixel, 0.0f, 1.0f);
    }
    else
    {
        // Height within the pressed lane's value area, wherever the pointer is.
        value = f.V > 0.0f ? std::clamp((f.floor(k) - e.position.y) / f.V, 0.0f, 1.0f)
                           : (e.position.y < f.top(k) ? 1.0f : 0.0f);
        // A fast drag can jump over steps. Going from step 3 to step 7 writes the new value to 4,
        // 5 and 6 as well, and then to 7.
        if (lastStep >= 0 && std::abs(s - lastStep) >= 2)
            for (int i = std::min(s, lastStep) + 1; i < std::max(s, lastStep); ++i)
                set(valueIndex(k, i), value);
    }
    set(index, value);
    lastStep = s;

    // The lanes' settings lie 7 indices apart, so for lane 2 the destination is index 19 and the
    // amount index 20.
    const int dest = std::clamp(truncatedValue(rawValue(processor, 5 + 7 * k)), 0, kNumDests - 1);
    const float amount = rawValue(processor, 6 + 7 * k);
    // Read back from the parameter, so the text shows what was stored. With an amount of 0.5 and a
    // value of 0.5, a pitch destination reads "6 st" and any other "50%".
    const float v = rawValue(processor, index);
    const juce::String amountText = isPitchDest(dest)
                                        ? juce::String(juce::roundToInt(amount * v * 24.0f)) + " st"
                                        : juce::String(juce::roundToInt(v * 100.0f)) + "%";
    text = "LANE " + juce::String(k + 1) + "  STEP " + juce::String(s + 1) + "  " + amountText;
}

void KarvelinView::mouseUp(const juce::MouseEvent& e)
{
    if (meltPressed)
    {
        touch.release(*this, e.position);
        meltPressed = false;
    }
    else
    {
        // Also ends the gesture that an Alt-click opened. The zone is then looked up again, since
        // the release may lie far from the press.
        closeGestures();
        dragging = false;
        int l = -1, s = -1;
        zone = zoneAt(e.position, l, s);
        lane = l;
        step = s;
        text = hint(zone, lane);
    }
    repaint();
}

void KarvelinView::mouseDoubleClick(const juce::MouseEvent& e)
{
    touch.doubleClick(*this, e.position);
}

void KarvelinView::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (frame().meltArea().contains(e.position))
    {
        if (touch.mouseWheelMove(e, wheel))
            repaint();
        return;
    }

    int l = -1, s = -1;
    const Zone z = zoneAt(e.position, l, s);
    // Each wheel event is an undo step of its own, without a name, which the HISTORY panel shows
    // as "CHANGE". Outside the values nothing is written, and JUCE lists a transaction only once
    // an action is performed in it.
    beginStep({});
    // Some systems turn the wheel sideways while Shift is held, so deltaX stands in when deltaY is
    // 0. A turn of 0.2 then moves the value by 0.05, or by 0.01 with Shift.
    const float turn = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
    const float delta = turn * (e.mods.isShiftDown() ? 0.05f : 0.25f);
    if (z == values)
    {
        const int index = valueIndex(l, s);
        set(index, std::clamp(rawValue(processor, index) + delta, 0.0f, 1.0f));
    }
    closeGestures();
    // The step is written into this transaction now, not into a later one.
    (void)processor.parameters.copyState();
    repaint();
}

// Item ids carry the choice to chooseAct(): 1 to 8 set this step, 100 to 107 the whole lane. They
// start at 1 because JUCE reports a dismissed menu as 0.
juce::PopupMenu KarvelinView::actMenu(int laneIndex, int stepIndex) const
{
    const int k = std::clamp(laneIndex, 0, kLanes - 1);
    const int s = std::clamp(stepIndex, 0, kSteps - 1);
    const int current = truncatedValue(rawValue(processor, actIndex(k, s)));

    juce::PopupMenu menu;
    menu.addSectionHeader("LANE " + juce::String(k + 1) + "  STEP " + juce::String(s + 1));
    for (int act = 0; act < 8; ++act)
    {
        const juce::String tip = getActTip(act).fromFirstOccurrenceOf(": ", false, false);
        menu.addItem(act + 1, actName(act) + "   " + tip, true, act == current);
    }
    menu.addSeparator();
    juce::PopupMenu every;
    for (int act = 0; act < 8; ++act)
        every.addItem(100 + act, actName(act));
    menu.addSubMenu("EVERY STEP OF LANE " + juce::String(k + 1), every);
    return menu;
}

// The lane and step are captured by value, so hovering elsewhere while the menu is open does not
// change its target.
void KarvelinView::showActMenu(int laneIndex, int stepIndex)
{
    const auto at = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    juce::Component::SafePointer<KarvelinView> safe(this);
    actMenu(laneIndex, stepIndex)
        .showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withTargetScreenArea(
                           juce::Rectangle<int>(at.x, at.y, 0, 0)),
                       [safe, laneIndex, stepIndex](int result)
                       {
                           // The view may be deleted while the menu is open; the safe pointer is
                           // then null and the choice is dropped.
                           if (safe != nullptr && result >= 1)
                               safe->chooseAct(laneIndex, stepIndex, result);
                       });
}

void KarvelinView::chooseAct(int laneIndex, int stepIndex, int result)
{
    const int k = std::clamp(laneIndex, 0, kLanes - 1);
    const int s = std::clamp(stepIndex, 0, kSteps - 1);
    const bool every = result >= 100;
    const int act = every ? result - 100 : result - 1;
    // Result 3 is act 2 for one step and 102 is act 2 for the lane. Ids between the two groups,
    // such as 9, and those past 107 give an act above 7 and are refused.
    if (result < 1 || act > 7)
        return; // not an item of the menu

    // Bare labels, without the separator and time of other steps' names.
    if (every)
    {
        // One transaction covers all 32 writes, so a single undo brings the whole lane back.
        beginStep("VETA " + juce::String(k + 1) + "  EVERY STEP " + actName(act));
        for (int i = 0; i < kSteps; ++i)
            set(actIndex(k, i), static_cast<float>(act));
    }
    else
    {
        beginStep("VETA " + juce::String(k + 1) + "  STEP " + juce::String(s + 1) + "  " + actName(act));
        set(actIndex(k, s), static_cast<float>(act));
    }
    // The gestures end before copyState() writes the new acts into the transaction opened above.
    closeGestures();
    (void)processor.parameters.copyState();
    repaint();
}

} // namespace vorl::karvelin::ui
