/*
 * Routes clicks, drags and wheel turns to the zone under the pointer and brackets parameter
 * changes for the host. A press stores the active zone; drags then go to that zone wherever the
 * pointer moves, until `release` ends the gesture. A wheel turn runs press, label, drag and close
 * in a single call. Parameters changed through `set` collect in `touched`, which `closeGesture`
 * empties.
 */
#include "ui/kit/Touch.h"

#include <cmath>

namespace vorl::anima
{

namespace
{
constexpr float kLockedThreshold = 5.0f;   // scaled pixels before a locked drag picks its axis
constexpr float kUnlockedThreshold = 2.0f; // and before an unlocked one moves at all
constexpr float kHorizontalBias = 1.4f;    // |dx| must beat |dy| by this to go horizontal
} // namespace

const Zone* Touch::zoneAt(juce::Point<float> p) const
{
    // The first hit wins, so the order of `zones` decides between overlapping ones. The result
    // points at an element of `zones`, which must stay in place while `active` or `hovered` refers
    // to it.
    for (const auto& z : zones)
        if (z.hit && z.hit(p))
            return &z;
    return nullptr;
}

bool Touch::mouseDown(const juce::MouseEvent& e)
{
    const Zone* z = zoneAt(e.position);

    if (isPopupClick(e.mods))
    {
        if (z != nullptr && z->param && onMenu)
            onMenu(z->param(1), e);
        return false;
    }

    active = z;
    hovered = z;
    named = false;
    drag = Drag{};
    drag.start = e.position;
    if (z == nullptr)
        return false;
    if (z->press)
        z->press(e.position);
    return true;
}

bool Touch::mouseDrag(const juce::MouseEvent& e)
{
    if (active == nullptr || isPopupClick(e.mods))
        return false;

    // From the press point every time, so Shift rescales the whole offset.
    const float scale = e.mods.isShiftDown() ? fine : 1.0f;
    const juce::Point<float> d(std::round(e.position.x - drag.start.x) * scale,
                               std::round(e.position.y - drag.start.y) * scale);

    if (drag.axis == 0)
    {
        const float distance = std::hypot(d.x, d.y);
        if (active->lockAxis)
        {
            if (distance < kLockedThreshold)
                return false;
            // An offset of 6 by 4 goes horizontal, since 6 beats 5.6, while 5 by 4 goes vertical.
            // The choice then holds for the rest of the drag.
            drag.axis = std::abs(d.x) > kHorizontalBias * std::abs(d.y) ? 2 : 1;
        }
        else
        {
            if (distance < kUnlockedThreshold)
                return false;
            drag.axis = 1;
        }
    }

    if (!named)
    {
        // Naming waits until the axis is settled, because the label is asked for by axis.
        named = true;
        if (onName && active->label)
            onName(active->label(drag.axis));
    }

    drag.delta = d;
    drag.now = drag.start + d;
    drag.fromWheel = false;
    if (active->drag)
        active->drag(drag, *this);
    return true;
}

bool Touch::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const Zone* z = zoneAt(e.position);
    if (z == nullptr || !z->drag)
        return false;

    Drag step;
    step.start = e.position;
    step.now = e.position;
    // Rolling up gives a positive `deltaY`, while dragging up gives a negative y; the minus makes
    // both mean the same to the zone.
    step.delta = {0.0f, -wheel.deltaY * wheelScale * (e.mods.isShiftDown() ? fine : 1.0f)};
    step.axis = 1;
    step.fromWheel = true;

    if (z->press)
        z->press(e.position);
    if (onName && z->label)
        onName(z->label(1));
    z->drag(step, *this);

    closeGesture();
    return true;
}

void Touch::set(juce::RangedAudioParameter* p, float value)
{
    if (p == nullptr)
        return;
    // The first change opens the host gesture and later ones reuse it, so each begin gets one
    // matching end in `closeGesture`.
    if (!touched.contains(p))
    {
        touched.add(p);
        p->beginChangeGesture();
    }
    p->setValueNotifyingHost(p->convertTo0to1(value));
}

void Touch::hover(juce::Component& owner, juce::Point<float> p)
{
    const Zone* z = zoneAt(p);
    owner.setMouseCursor(z != nullptr && z->cursor != juce::MouseCursor::NormalCursor
                             ? juce::MouseCursor(z->cursor)
                             : juce::MouseCursor());
    if (z != hovered)
    {
        hovered = z;
        owner.repaint();
    }
}

void Touch::leave()
{
    // A drag may carry the pointer outside the component, and the zone's hint should last until
    // `release`.
    if (active == nullptr)
        hovered = nullptr;
}

void Touch::release(juce::Component& owner, juce::Point<float> p)
{
    closeGesture();
    active = nullptr;
    hovered = zoneAt(p);
    owner.repaint();
}

void Touch::doubleClick(juce::Component& owner, juce::Point<float> p)
{
    if (onDoubleClick && zoneAt(p) != nullptr)
    {
        onDoubleClick();
        owner.repaint();
    }
}

juce::String Touch::caption() const
{
    if (live.isNotEmpty())
        return live;
    return hovered != nullptr ? hovered->hint : juce::String();
}

void Touch::closeGesture()
{
    for (auto* p : touched)
        p->endChangeGesture();
    touched.clear(); // frees the storage too
    live.clear();
    named = false;
}

} // namespace vorl::anima
