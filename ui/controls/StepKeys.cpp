/*
 * Draws the key row and turns clicks on it into lane, page and step-act changes. keySpan is the
 * one source of key positions: keyAt tests the mouse against it and paint draws from it, so the
 * two agree. What a key shows comes from face, which reads shown values and the engine snapshot,
 * while clicks and the menu start from rawValue and write through setInGesture. Lane and page
 * decide which step a key means, so an edit that finishes later must carry its own lane and step,
 * as the act menu does.
 */
#include "ui/controls/StepKeys.h"

#include "engines/karvelin/Lanes.h"
#include "engines/karvelin/ModTables.h"
#include "engines/karvelin/Params.h"
#include "plugin/PluginProcessor.h"
#include "ui/controls/Shown.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"
#include "ui/kit/Touch.h"

#include <algorithm>

namespace vorl::karvelin::ui
{

namespace
{
constexpr int kSteps = 32;
constexpr int kRest = actRest;

// Geometry of the row, in pixels from the component's left edge.
constexpr float kTop = 16.0f;  // every key spans y from here to H - 2
constexpr float kLaneX = 4.0f; // lane key i: x from 4 + 44 i, 40 wide
constexpr float kLaneStride = 44.0f;
constexpr float kLaneWidth = 40.0f;
constexpr float kPageX = 186.0f; // the page key: 56 wide
constexpr float kPageWidth = 56.0f;
constexpr float kStepX = 264.0f;      // step key k: x from 264 + k sw, sw - 4 wide
// At W = 1124, sw is 53.5: step keys are 49.5 wide and the last ends at 1116, 8 short of the right
// edge.
constexpr float kStepMargin = 268.0f; // sw = (W - 268) / 16
constexpr float kStepGap = 4.0f;

const juce::String& actName(int act)
{
    // Lane 0, step 0 lends its choice names to every lane and step. The clamp needs at least one
    // choice in that list.
    const auto& names = getParamSpec(param::stepAct(0, 0)).choices;
    return names.getReference(std::clamp(act, 0, names.size() - 1));
}

juce::Colour alpha(juce::Colour c, int a)
{
    // The cast picks JUCE's 0..255 overload; the float one takes 0..1.
    return c.withAlpha(static_cast<juce::uint8>(a));
}
} // namespace

template <typename Processor> StepKeys<Processor>::StepKeys(Processor& p) : processor(p) {}

template <typename Processor> juce::Rectangle<float> StepKeys<Processor>::keySpan(int key) const
{
    const float h = static_cast<float>(getHeight()) - 2.0f - kTop;
    if (key < kPageKey)
        return {kLaneX + kLaneStride * static_cast<float>(key), kTop, kLaneWidth, h};
    if (key == kPageKey)
        return {kPageX, kTop, kPageWidth, h};
    const float sw = (static_cast<float>(getWidth()) - kStepMargin) / 16.0f;
    return {kStepX + static_cast<float>(key - kFirstStepKey) * sw, kTop, sw - kStepGap, h};
}

template <typename Processor> int StepKeys<Processor>::keyAt(juce::Point<float> p) const
{
    // The captions above the keys and the bottom two pixels do not respond to the mouse.
    if (p.y < kTop || p.y >= static_cast<float>(getHeight()) - 2.0f)
        return -1;
    for (int k = 0; k < kKeys; ++k)
    {
        const auto r = keySpan(k);
        // The right edge is excluded and the gaps belong to no key: key 0 takes x from 4 up to 44,
        // key 1 starts at 48, so x = 45 gives -1.
        if (p.x >= r.getX() && p.x < r.getX() + r.getWidth())
            return k;
    }
    return -1;
}

template <typename Processor> int StepKeys<Processor>::shownStep(int key) const
{
    // On page 1, key 9 gives 16 + 9 - 5 = 20, captioned "21". The clamp keeps a lane or page key
    // from giving a negative step.
    return std::clamp(16 * page + key - kFirstStepKey, 0, kSteps - 1);
}

template <typename Processor> int StepKeys<Processor>::actParam(int step) const
{
    return actIndex(lane, step);
}

template <typename Processor> int StepKeys<Processor>::actIndex(int laneIndex, int step)
{
    return param::stepAct(std::clamp(laneIndex, 0, 3), std::clamp(step, 0, kSteps - 1));
}

template <typename Processor> int StepKeys<Processor>::shownLength() const
{
    const float v = shownValue(processor, param::lane(std::clamp(lane, 0, 3), param::laneLength));
    // A fraction is cut off, and the minimum of 1 keeps the lane's first step inside.
    return std::clamp(static_cast<int>(v), 1, kSteps);
}

template <typename Processor> typename StepKeys<Processor>::Face StepKeys<Processor>::face(int key) const
{
    Face f;
    if (key < kPageKey)
    {
        f.caption = "LANE " + juce::String(key + 1);
        f.lit = key == std::clamp(lane, 0, 3);
        return f;
    }
    if (key == kPageKey)
    {
        f.caption = page == 0 ? "1 - 16" : "17 - 32";
        f.lit = page == 1;
        return f;
    }

    const int s = shownStep(key);
    // Steps at or past the lane length show just their number, with no act, LED or dimming: at
    // length 12, the key captioned "13" (s = 12) is the first of these.
    const bool inside = s < shownLength();
    const int act = static_cast<int>(shownValue(processor, actParam(s)));
    f.caption = juce::String(s + 1);
    if (inside && act >= 2)
        f.caption << "  " << actName(act);
    f.rest = inside && act == kRest;
    f.lit = inside && act != kRest;
    // laneStep counts only while a voice sounds; otherwise no key is marked, whatever it holds. A
    // REST step can be the playing one too.
    f.playing = inside && view.activeVoices > 0 && view.laneStep[std::clamp(lane, 0, 3)] == s;
    return f;
}

template <typename Processor> juce::PopupMenu StepKeys<Processor>::actMenu(int step) const
{
    const int s = std::clamp(step, 0, kSteps - 1);
    const int current = static_cast<int>(rawValue(processor, actParam(s)));
    juce::PopupMenu menu;
    menu.addSectionHeader("LANE " + juce::String(std::clamp(lane, 0, 3) + 1) + "  STEP " +
                          juce::String(s + 1));
    // Ids start at 1 because JUCE returns 0 for a menu closed without a choice; chooseAct takes
    // the 1 off again.
    for (int act = 0; act < 8; ++act)
    {
        // Keeps what follows the first ": " of the tip; a tip without one adds nothing.
        const juce::String tip = getActTip(act).fromFirstOccurrenceOf(": ", false, false);
        menu.addItem(act + 1, actName(act) + "   " + tip, true, act == current);
    }
    return menu;
}

template <typename Processor> void StepKeys<Processor>::showActMenu(int step)
{
    const auto at = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    // The menu answers after this call has returned, when the component may already be gone; the
    // pointer is null then.
    juce::Component::SafePointer<StepKeys> safe(this);
    // The lane of the moment the menu opens: the editor may show another
    // before the choice is made.
    const int l = std::clamp(lane, 0, 3);
    actMenu(step).showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withTargetScreenArea(
                                    juce::Rectangle<int>(at.x, at.y, 0, 0)),
                                [safe, l, step](int id)
                                {
                                    if (safe != nullptr && id > 0)
                                        safe->chooseAct(l, step, id);
                                });
}

template <typename Processor> void StepKeys<Processor>::chooseAct(int laneIndex, int step, int id)
{
    if (id < 1 || id > 8)
        return;
    const int s = std::clamp(step, 0, kSteps - 1);
    const int l = std::clamp(laneIndex, 0, 3);
    // A bare label, without the separator and time of other steps' names.
    processor.undoManager.beginNewTransaction("VETA " + juce::String(l + 1) + "  STEP " +
                                              juce::String(s + 1) + "  " + actName(id - 1));
    // Addresses the lane passed in, not actParam's, which is the one shown now. Id 3 writes act 2.
    // The write must follow beginNewTransaction, or it could join the previous undo step.
    setInGesture(processor, actIndex(l, s), static_cast<float>(id - 1));
    // Into this transaction now, not into whichever the tree's timer finds.
    (void)processor.parameters.copyState();
    repaint();
}

template <typename Processor> void StepKeys<Processor>::mouseMove(const juce::MouseEvent& e)
{
    const int k = keyAt(e.position);
    // Repaints only when the pointer crosses to another key or into a gap, not on every move.
    if (k != hover)
    {
        hover = k;
        repaint();
    }
}

template <typename Processor> void StepKeys<Processor>::mouseExit(const juce::MouseEvent&)
{
    hover = -1;
    repaint();
}

template <typename Processor> void StepKeys<Processor>::mouseUp(const juce::MouseEvent&)
{
    pressed = -1;
    repaint();
}

template <typename Processor> void StepKeys<Processor>::mouseDown(const juce::MouseEvent& e)
{
    const int k = keyAt(e.position);
    if (k < 0)
        return;
    pressed = k;

    if (k < kPageKey)
    {
        // Set before the callback, so a listener that reads the lane finds the new one. The
        // callback may be unset, and calling an empty std::function throws.
        lane = k;
        if (onLane)
            onLane(k);
        repaint();
        return;
    }
    if (k == kPageKey)
    {
        page = 1 - page;
        repaint();
        return;
    }

    const int s = shownStep(k);
    // Tested after the lane and page keys have returned, so a popup click on those acts like a
    // plain one.
    if (vorl::anima::isPopupClick(e.mods))
    {
        showActMenu(s);
        return;
    }
    // The editor's mouse-up names this step after the parameter it changed.
    const int act = static_cast<int>(rawValue(processor, actParam(s)));
    // Any act but REST becomes REST, and REST becomes act 0. The old act is not remembered: two
    // clicks on a SLIDE step leave it at act 0.
    setInGesture(processor, actParam(s), act == kRest ? 0.0f : static_cast<float>(kRest));
    repaint();
}

template <typename Processor> void StepKeys<Processor>::paint(juce::Graphics& g)
{
    const auto& p = getPalette(static_cast<Skin>(currentSkin()));
    const float height = static_cast<float>(getHeight());
    const auto font = LookAndFeel::font(10.5f);

    for (int k = 0; k < kKeys; ++k)
    {
        const auto span = keySpan(k);
        const float x = span.getX(), w = span.getWidth();
        const Face f = face(k);

        // A thin line before keys 5, 9, 13 and 17 marks groups of four steps. At x - 3 it falls in
        // the gap, clear of both neighbours.
        if (k >= kFirstStepKey && (k - kFirstStepKey) % 4 == 0)
        {
            g.setColour(alpha(p.text, 0x59));
            g.fillRect(juce::Rectangle<float>(x - 3.0f, 4.0f, 1.0f, height - 6.0f));
        }

        g.setColour(alpha(p.text, f.rest ? 0x80 : 0xd9));
        g.setFont(font);
        g.drawText(f.caption, juce::Rectangle<float>(x, 3.0f, w, 12.0f), juce::Justification::centred, true);

        // The body is inset in the key's span, from y = 17 to H - 3; the shadow goes first so the
        // body covers all but its lower rim.
        const juce::Rectangle<float> b(x + 1.0f, 17.0f, w - 2.0f, height - 20.0f);
        g.setColour(alpha(juce::Colours::black, 0x80));
        g.fillRoundedRectangle(b.translated(0.0f, 1.5f), 4.0f);
        g.setGradientFill(juce::ColourGradient(pressed == k ? p.button : p.button.brighter(0.18f), 0.0f,
                                               17.0f, p.button.darker(0.4f), 0.0f, height - 3.0f, false));
        g.fillRoundedRectangle(b, 4.0f);
        g.setColour(alpha(juce::Colours::white, hover == k ? 0x38 : 0x17));
        g.drawRoundedRectangle(b, 4.0f, 0.8f);

        const juce::Rectangle<float> led(b.getX() + b.getWidth() / 4.0f, 18.0f, b.getWidth() / 2.0f, 5.0f);
        // The glow lies under the bar, so it is drawn first. Playing outranks lit, and a playing
        // REST step glows although it is not lit.
        if (f.playing || f.lit)
        {
            g.setColour(alpha(p.accent, f.playing ? 0x80 : 0x38));
            g.fillRoundedRectangle(led.expanded(f.playing ? 5.0f : 3.0f), 4.0f);
        }
        g.setColour(f.playing ? p.accent.brighter(0.5f) : f.lit ? p.accent : alpha(p.accent, 0x1f));
        g.fillRoundedRectangle(led, 2.0f);
    }
}

// The member bodies are visible only here, so this line emits the code that the header's extern
// declaration promises; another processor type would need its own line.
template class StepKeys<VorlKarvelinProcessor>;

} // namespace vorl::karvelin::ui
