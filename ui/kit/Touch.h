#pragma once

// Touch zones: the gesture router of the large animated views.
//
// Those views are one painted surface each, not a set of sliders. A view
// declares a few `Zone`s on it while it is constructed (a hit test, what a
// press and a drag do, which parameter each drag axis moves, the undo-step
// name of each axis) and forwards its mouse handlers to its `Touch`, which
//
//   - decides a drag's axis once per gesture (zones with `lockAxis`),
//   - scales the whole drag offset by `fine` while Shift is held,
//   - names the undo step through `onName` at the first accepted move, so
//     the step is named after the axis actually taken,
//   - opens each moved parameter's change gesture exactly once and closes
//     them all at the release, in the order they were opened,
//   - turns a wheel step into a complete named gesture of its own, and
//   - hands a popup click on a zone to `onMenu` with that zone's parameter.
//
// The first zone whose hit test passes wins everywhere: presses, drags,
// wheel steps, hovering and double-clicks. Zones are never added or removed
// after construction, since `hovered` and `active` point into `zones`; for
// the same reason a Touch is not copied. Message thread only.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace vorl::anima
{

// A popup click: the right button or the ctrl key, on every platform.
inline bool isPopupClick(const juce::ModifierKeys& mods) noexcept
{
    return mods.isRightButtonDown() || mods.isCtrlDown();
}

// What a zone's drag handler is given.
struct Drag
{
    juce::Point<float> start; // the press position
    juce::Point<float> delta; // rounded offset from the press, times `fine` under Shift
    juce::Point<float> now;   // start + delta; the pointer position for a wheel step
    int axis = 0;             // 0 undecided, 1 vertical (every unlocked drag), 2 horizontal
    bool fromWheel = false;
};

class Touch;

struct Zone
{
    juce::String name; // for the owner's code; the kit does not read it
    juce::String hint; // shown while the pointer is over the zone
    std::function<bool(juce::Point<float>)> hit;
    bool lockAxis = false;
    juce::MouseCursor::StandardCursorType cursor = juce::MouseCursor::DraggingHandCursor;
    std::function<void(juce::Point<float>)> press;              // at a press and before every wheel step
    std::function<void(const Drag&, Touch&)> drag;              // every accepted move and wheel step
    std::function<juce::String(int axis)> label;                // the undo-step name of a gesture on an axis
    std::function<juce::RangedAudioParameter*(int axis)> param; // the popup click asks for axis 1
};

class Touch
{
public:
    Touch() = default;
    Touch(const Touch&) = delete;
    Touch& operator=(const Touch&) = delete;

    std::vector<Zone> zones;
    std::function<void(const juce::String&)> onName;
    std::function<void()> onDoubleClick;
    std::function<void(juce::RangedAudioParameter*, const juce::MouseEvent&)> onMenu;
    juce::String live; // a drag handler's readout; cleared when the gesture ends
    float fine = 0.25f;
    float wheelScale = 60.0f; // pixels of vertical drag per unit of wheel delta
    const Zone* hovered = nullptr;
    const Zone* active = nullptr;
    bool named = false;
    Drag drag;
    juce::Array<juce::RangedAudioParameter*> touched; // open change gestures, in the order opened

    // The first zone whose hit test passes at p, or none.
    const Zone* zoneAt(juce::Point<float> p) const;

    // True when a zone took the press (never for a popup click).
    bool mouseDown(const juce::MouseEvent& e);
    // True once the move is accepted; false inside the axis threshold.
    bool mouseDrag(const juce::MouseEvent& e);
    // True when a step was delivered.
    bool mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel);

    // Sets p to `value` in its own plain units, opening its change gesture
    // the first time in the gesture. Nothing for a null parameter.
    void set(juce::RangedAudioParameter* p, float value);

    // The owner's handlers of the same name forward to these.
    void hover(juce::Component& owner, juce::Point<float> p);
    void leave();
    void release(juce::Component& owner, juce::Point<float> p);
    void doubleClick(juce::Component& owner, juce::Point<float> p);

    // The readout while a drag writes one, else the hovered zone's hint.
    juce::String caption() const;

private:
    void closeGesture();
};

} // namespace vorl::anima
