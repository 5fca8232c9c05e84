// The winds' view: construction, geometry, hit test and gestures.

#include "ui/views/FreskaviView.h"

#include "engines/karvelin/KnobMaps.h"
#include "plugin/PluginProcessor.h"
#include "plugin/UndoNames.h"
#include "ui/controls/Shown.h"

#include <algorithm>
#include <cmath>

namespace vorl::karvelin::ui
{

namespace
{

const char* const kWindNames[4] = {"NORTE", "SUR", "ORIENTE", "PONIENTE"};

// U+00B7 with two blanks on each side, between the parts of a hint.
const juce::String kDot = juce::String("  ") + juce::String::charToString(0x00b7) + "  ";

constexpr float kPathStep = 0.05f;     // 20 samples along a wind's path
constexpr float kBaseReach = 18.0f;    // a wind's hit tolerance at LEVEL 0 ...
constexpr float kLevelReach = 22.0f;   // ... and what LEVEL 1 adds
constexpr float kSunMargin = 6.0f;     // the sun's square grows by this for the hit test
constexpr float kWindOverSun = 10.0f;  // a wind this close inside the sun's square beats the sun
constexpr double kCrackReach = 7.0;    // a press this close to a crack arms the ice click
constexpr int kClickTravel = 5;        // a press that travels this far is no click
constexpr float kLevelTravel = 0.8f;   // of the inner height: LEVEL 0 to 1
constexpr float kPanTravel = 0.38f;    // of the inner width: PAN 0 to 1, as the landing points move
constexpr float kCutoffTravel = 0.64f; // of the inner height: the whole CUTOFF knob
constexpr float kResTravel = 0.5f;     // of the inner width: RESONANCE 0 to 1

// A divisor for the gestures that stays finite on a view too small to show.
float span(float v)
{
    return v > 0.0f ? v : 1.0f;
}

} // namespace

FreskaviView::FreskaviView(VorlKarvelinProcessor& p) : processor(p)
{
    display.bpm = 120.0;
    touch.fine = 0.25f;
    touch.wheelScale = 60.0f;
    faults.amount = 0.4f;
    // The fixed seed starts the fault generator from the same state in every view that is built.
    faults.random.setSeed(7);
    addZones();

    touch.onName = [this](const juce::String& name) { processor.undoManager.beginNewTransaction(name); };
    touch.onDoubleClick = [this]
    {
        processor.toggleHold();
        if (onSay)
            onSay(raw(kHold) > 0.5f ? "HOLD  |  THE ICE HOLDS THE NOTES" : "HOLD OFF  |  THE NOTES LET GO");
    };
    // Touch reports the parameter itself, while the editor's menu wants its row, so the row is
    // found by comparing pointers. A null target, or one that is not in the processor's list,
    // opens nothing.
    touch.onMenu = [this](juce::RangedAudioParameter* target, const juce::MouseEvent&)
    {
        for (int i = 0; i < static_cast<int>(processor.params.size()); ++i)
            if (target != nullptr && processor.params[static_cast<std::size_t>(i)] == target)
            {
                if (onMidiMenu)
                    onMidiMenu(i, this);
                return;
            }
    };
}

// Each zone's hit test compares the same `hitTest` answer with a different value, so at most one
// zone matches a point and the order of the six does not decide who wins. A press stores the start
// values and a drag works out its value from them and the whole offset, so rounding does not build
// up from move to move.
void FreskaviView::addZones()
{
    touch.zones.reserve(6);
    for (int w = 0; w < 4; ++w)
    {
        vorl::anima::Zone z;
        z.name = kWindNames[w];
        z.hint = "UP: " + z.name + " LEVEL" + kDot + "SIDEWAYS: PAN" + kDot + "DOUBLE-CLICK: HOLD";
        z.hit = [this, w](juce::Point<float> p) { return hitTest(p) == w; };
        z.lockAxis = true;
        z.cursor = juce::MouseCursor::DraggingHandCursor;
        z.press = [this, w](juce::Point<float>)
        {
            // Both axes are recorded, because a press does not know yet which one the drag will
            // take. `press` also runs before a wheel step, which therefore starts from the current
            // values.
            pressedWind = w;
            startY = raw(kWindLevel + kWindStride * w);
            startX = raw(kWindPan + kWindStride * w);
        };
        z.drag = [this, w](const vorl::anima::Drag& d, vorl::anima::Touch& t)
        {
            const juce::String name = windName(w);
            if (d.axis == 2)
            {
                // On a view 402 px wide the inner width is 400 and PAN 0 to 1 takes 152 px, so 76
                // px to the right of centre gives 0.5. The landing point moves by the same factor
                // and so keeps up with the pointer.
                const float v =
                    juce::jlimit(-1.0f, 1.0f, startX + d.delta.x / span(kPanTravel * (getWidth() - 2.0f)));
                t.set(param(kWindPan + kWindStride * w), v);
                // Only the readout snaps to CENTRE below 2 percent; the parameter keeps the exact
                // value.
                const float a = std::abs(v);
                t.live =
                    name + "  PAN  " +
                    (a < 0.02f ? juce::String("CENTRE")
                               : juce::String(juce::roundToInt(100.0f * a)) + (v < 0.0f ? "% L" : "% R"));
            }
            else
            {
                // Screen y grows downward, so the offset is subtracted to make an upward drag
                // raise the level. With an inner height of 200 the full range takes 160 px, and 40
                // px up from 0.25 gives 0.5.
                const float v =
                    juce::jlimit(0.0f, 1.0f, startY - d.delta.y / span(kLevelTravel * (getHeight() - 2.0f)));
                t.set(param(kWindLevel + kWindStride * w), v);
                t.live = name + "  LEVEL  " + juce::String(juce::roundToInt(100.0f * v)) + "%";
            }
        };
        z.label = [w](int axis)
        { return HistoryPanel::name(windName(w) + (axis == 2 ? "  PAN" : "  LEVEL") + "  (LA FRESKAVI)"); };
        z.param = [this, w](int axis)
        { return param((axis == 2 ? kWindPan : kWindLevel) + kWindStride * w); };
        touch.zones.push_back(std::move(z));
    }

    vorl::anima::Zone sun;
    sun.name = "sun";
    sun.hint = "THE SUN" + kDot + "UP: CUTOFF" + kDot + "SIDEWAYS: RES";
    sun.hit = [this](juce::Point<float> p) { return hitTest(p) == kSun; };
    sun.lockAxis = true;
    sun.cursor = juce::MouseCursor::DraggingHandCursor;
    sun.press = [this](juce::Point<float>)
    {
        // The sun has no parameters of its own and works on the selected wind. CUTOFF is held as a
        // knob position, not in its own units, so that equal distances turn the knob equally far;
        // RESONANCE is used as it is.
        const int s = sunWind();
        startY = toKnob(kWindCutoff + kWindStride * s, raw(kWindCutoff + kWindStride * s));
        startX = raw(kWindResonance + kWindStride * s);
    };
    sun.drag = [this](const vorl::anima::Drag& d, vorl::anima::Touch& t)
    {
        const int s = sunWind();
        if (d.axis == 2)
        {
            auto* p = param(kWindResonance + kWindStride * s);
            t.set(p, juce::jlimit(0.0f, 1.0f, startX + d.delta.x / span(kResTravel * (getWidth() - 2.0f))));
            t.live = windName(s) + "  RES  " + p->getCurrentValueAsText();
        }
        else
        {
            auto* p = param(kWindCutoff + kWindStride * s);
            // With an inner height of 200 the whole knob takes 128 px, so 32 px up adds a quarter
            // turn. The text below is read after `set`, so that it follows the new value.
            const float k =
                juce::jlimit(0.0f, 1.0f, startY - d.delta.y / span(kCutoffTravel * (getHeight() - 2.0f)));
            t.set(p, fromKnob(kWindCutoff + kWindStride * s, k));
            t.live = windName(s) + "  CUTOFF  " + p->getCurrentValueAsText();
        }
    };
    sun.label = [this](int axis)
    { return HistoryPanel::name(windName(sunWind()) + (axis == 2 ? "  RES" : "  CUTOFF") + "  (THE SUN)"); };
    sun.param = [this](int axis)
    { return param((axis == 2 ? kWindResonance : kWindCutoff) + kWindStride * sunWind()); };
    touch.zones.push_back(std::move(sun));

    // The ice sets no press, drag, label or parameter handler. It supplies the hint and the
    // cursor; the click on a crack is tracked by `iceArmed` in the mouse handlers and the
    // double-click by `touch.onDoubleClick`.
    vorl::anima::Zone ice;
    ice.name = "ice";
    ice.hint = "THE ICE" + kDot + "DOUBLE-CLICK: HOLD" + kDot + "CLICK A CRACK: ZE ZIDUZ";
    ice.hit = [this](juce::Point<float> p) { return hitTest(p) == kIce; };
    ice.lockAxis = false;
    ice.cursor = juce::MouseCursor::NormalCursor;
    touch.zones.push_back(std::move(ice));
}

juce::String FreskaviView::windName(int wind)
{
    return wind >= 0 && wind < 4 ? juce::String(kWindNames[wind]) : juce::String();
}

float FreskaviView::shown(int index) const
{
    return shownValue(processor, index);
}

float FreskaviView::raw(int index) const
{
    return rawValue(processor, index);
}

juce::RangedAudioParameter* FreskaviView::param(int index) const
{
    // The row is not checked here. Callers build it from a kWind constant plus the stride times a
    // wind in 0..3.
    return processor.params[static_cast<std::size_t>(index)];
}

bool FreskaviView::windOn(int wind) const
{
    return shown(kWindOn + kWindStride * wind) >= 0.5f;
}

int FreskaviView::sunWind() const
{
    // `selectedWind` is a public field, so it is clamped before it goes into a parameter row: -1
    // reads as wind 0 and 9 as wind 3.
    return std::clamp(selectedWind, 0, 3);
}

float FreskaviView::iceLine() const
{
    // The picture lies inside a 1 px frame, hence the 1 that is added here and the 2 taken off the
    // size. A height of 202 puts the line at 129.
    return 1.0f + 0.64f * std::max(getHeight() - 2.0f, 0.0f);
}

juce::Point<float> FreskaviView::landing(int wind) const
{
    const float rw = std::max(getWidth() - 2.0f, 0.0f);
    const float rh = std::max(getHeight() - 2.0f, 0.0f);
    const float pan = juce::jlimit(-1.0f, 1.0f, shown(kWindPan + kWindStride * std::clamp(wind, 0, 3)));
    // Each wind lands 3 px lower than the one before, so their strands stay apart.
    return {1.0f + 0.5f * rw + kPanTravel * rw * pan,
            iceLine() + 0.06f * rh + 3.0f * static_cast<float>(wind)};
}

juce::Point<float> FreskaviView::source(int wind) const
{
    const float rw = std::max(getWidth() - 2.0f, 0.0f);
    const float rh = std::max(getHeight() - 2.0f, 0.0f);
    // These points are the middles of the edge stretches where the painted strands begin. At the
    // sides those run from 0.06 to 0.56 of the height, whose middle is 0.31.
    switch (wind)
    {
    case 0:
        return {1.0f + 0.5f * rw, 1.0f};
    case 1:
        return {1.0f + 0.5f * rw, 1.0f + rh};
    case 2:
        return {1.0f + rw, 1.0f + 0.31f * rh};
    default:
        return {1.0f, 1.0f + 0.31f * rh};
    }
}

juce::Rectangle<float> FreskaviView::sunBounds() const
{
    const float h = getHeight() - 2.0f;
    const float radius = h > 0.0f ? 0.2f * h : 0.0f;
    const float rw = std::max(getWidth() - 2.0f, 0.0f);
    const int s = sunWind();
    const float k = toKnob(kWindCutoff + kWindStride * s, shown(kWindCutoff + kWindStride * s));
    const float ice = iceLine();
    // On the ice line at the lowest cutoff, 0.35 R below the top at the highest.
    const float cx = 1.0f + 0.74f * rw;
    const float cy = ice + k * ((1.0f + 0.35f * radius) - ice);
    return {cx - radius, cy - radius, 2.0f * radius, 2.0f * radius};
}

int FreskaviView::hitTest(juce::Point<float> p) const
{
    // The nearest wind is sought first, then the sun may overrule it, and the ice gets what is
    // left. `best` is shared by the four winds, so a wind must be within its own reach and also
    // nearer than those before it; on a tie the lower index stays. The path is the straight line
    // from source to landing, not the curve of a strand.
    float best = 1.0e9f;
    int found = kNothing;
    for (int w = 0; w < 4; ++w)
    {
        if (!windOn(w))
            continue;
        const auto from = source(w);
        const auto to = landing(w);
        // LEVEL 0.5 gives a reach of 29 px, so louder winds are easier to grab.
        const float reach =
            kBaseReach + kLevelReach * juce::jlimit(0.0f, 1.0f, shown(kWindLevel + kWindStride * w));
        // Summed in single precision: twenty samples, 0 to 0.95.
        for (float t = 0.0f; t <= 1.0f; t += kPathStep)
        {
            const float d = p.getDistanceFrom(from + (to - from) * t);
            if (d < best && d < reach)
            {
                found = w;
                best = d;
            }
        }
    }

    const auto sun = sunBounds().expanded(kSunMargin);
    const float ice = iceLine();
    // Only the part of the square above the ice line counts as sun. Inside it a wind needs to be
    // within 10 px, although its own reach is at least 18, or else it would cover much of the sun.
    if (p.x >= sun.getX() && p.y >= sun.getY() && p.x < sun.getRight() && p.y < sun.getBottom() && p.y < ice)
        return found >= 0 && best <= kWindOverSun ? found : kSun;
    if (found >= 0)
        return found;
    // A point exactly on the ice line belongs to neither side and gives kNothing.
    return p.y > ice ? kIce : kNothing;
}

bool FreskaviView::nearCrack(juce::Point<float> p, double reach) const
{
    const double px = p.x, py = p.y;
    for (const auto& c : cracks)
    {
        const double ax = c.getStartX(), ay = c.getStartY(), bx = c.getEndX(), by = c.getEndY();
        const double dx = bx - ax, dy = by - ay;
        const double length2 = dx * dx + dy * dy;
        double d;
        // u is the place of the nearest point along the crack's endless line, 0 at its start and 1
        // at its end. For a crack from (0, 0) to (10, 0), the point (4, 3) has u 0.4 and distance
        // 3, while (13, 4) has u 1.3 and is measured to the end, giving 5. A crack of no length
        // gets -1 and is measured to its ends too.
        const double u = length2 > 0.0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : -1.0;
        if (u >= 0.0 && u <= 1.0)
            d = std::hypot(px - (ax + u * dx), py - (ay + u * dy));
        else
            d = std::min(std::hypot(px - ax, py - ay), std::hypot(px - bx, py - by));
        if (d < reach)
            return true;
    }
    return false;
}

// The parameter tree writes a gesture's values into the undo history on its
// own timer; flushing now keeps them in the step this gesture named, not in
// whichever step the next gesture opens first.
void FreskaviView::flushSteps()
{
    (void)processor.parameters.copyState();
}

void FreskaviView::mouseMove(const juce::MouseEvent& e)
{
    touch.hover(*this, e.position);
}

void FreskaviView::mouseExit(const juce::MouseEvent&)
{
    // Taken before `leave`, which may change what is hovered. While a drag is active its own moves
    // repaint the view.
    const bool clears = touch.active == nullptr && touch.hovered != nullptr;
    touch.leave();
    if (clears)
        repaint();
}

void FreskaviView::mouseDown(const juce::MouseEvent& e)
{
    // The ice must also win the hit test, so a crack under a wind or the sun does not arm the
    // click.
    iceArmed = !vorl::anima::isPopupClick(e.mods) && hitTest(e.position) == kIce &&
               nearCrack(e.position, kCrackReach);
    if (touch.mouseDown(e))
        repaint();
    if (onSay)
    {
        const auto text = touch.caption();
        if (text.isNotEmpty())
            onSay(text);
    }
}

void FreskaviView::mouseDrag(const juce::MouseEvent& e)
{
    // The distance is rounded, so 4.6 px already counts as 5. Coming back to the start does not
    // arm the click again; that takes a new press.
    if (juce::roundToInt(e.position.getDistanceFrom(touch.drag.start)) >= kClickTravel)
        iceArmed = false;
    if (touch.mouseDrag(e))
    {
        repaint();
        if (onSay && touch.live.isNotEmpty())
            onSay(touch.live);
    }
}

void FreskaviView::mouseUp(const juce::MouseEvent& e)
{
    // Read before the release ends the gesture. The flush comes after it, so that it also covers
    // whatever the release writes, and a press without an accepted move skips it.
    const bool moved = touch.named;
    touch.release(*this, e.position);
    if (moved)
        flushSteps();
    pressedWind = -1;
    // The second release of a double-click counts two clicks and is left out here, so a
    // double-click on a crack calls `onIce` at most once.
    if (iceArmed && e.getNumberOfClicks() == 1 && onIce)
        onIce();
    iceArmed = false;
    repaint();
}

void FreskaviView::mouseDoubleClick(const juce::MouseEvent& e)
{
    iceArmed = false;
    touch.doubleClick(*this, e.position);
}

void FreskaviView::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!touch.mouseWheelMove(e, wheel))
        return;
    flushSteps();
    // A wheel step is a whole gesture: nothing stays pressed after it.
    pressedWind = -1;
    repaint();
    if (onSay)
        onSay(touch.caption());
}

} // namespace vorl::karvelin::ui
