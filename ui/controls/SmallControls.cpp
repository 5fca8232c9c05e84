/*
 * Paints three small controls in the current skin's colours: a scope of recent LFO values, a
 * button with one of eight line icons, and a half-filled disc. The scope works in two steps: push
 * stores one value in a ring and asks for a repaint, and paint walks the ring from oldest to
 * newest. Its time scale is therefore set by how often push is called. The buttons read their
 * state afresh at each paint, and their icons sit in a 14 by 14 box centred in the component.
 */
#include "ui/controls/SmallControls.h"

#include "plugin/PluginProcessor.h"
#include "ui/controls/Shown.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"

#include <algorithm>
#include <cmath>

namespace vorl::karvelin::ui
{

namespace
{
namespace param = vorl::karvelin::param;
// drawIcon writes its coordinates for a box of 14, so changing this alone shifts those icons
// without scaling them.
constexpr float kIconBox = 14.0f;

const Palette& palette()
{
    return getPalette(static_cast<Skin>(currentSkin()));
}

juce::Point<float> iconCorner(const juce::Component& c)
{
    // A component 24 wide puts the corner at 5; one narrower than the box gives a negative corner,
    // so the icon stays centred and overhangs both sides.
    return {(static_cast<float>(c.getWidth()) - kIconBox) / 2.0f,
            (static_cast<float>(c.getHeight()) - kIconBox) / 2.0f};
}

void dot(juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    g.fillEllipse(centre.x - diameter / 2.0f, centre.y - diameter / 2.0f, diameter, diameter);
}

const juce::PathStrokeType kRound(1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

// The turning arrow of UNDO (back, anticlockwise: d = 1) and REDO (d = -1).
void arrow(juce::Graphics& g, juce::Point<float> c, float from, float to, float d)
{
    const float cx = c.x, cy = c.y + 1.5f;
    juce::Path arc;
    arc.addCentredArc(cx, cy, 5.5f, 5.0f, 0.0f, from, to, true);
    g.strokePath(arc, kRound);

    // Arc angles run clockwise from twelve o'clock, hence sine for x and minus cosine for y. For
    // to = -1.9 the tip lies about 5.2 left of the arc's centre and 1.6 below it.
    const juce::Point<float> e(cx + 5.5f * std::sin(to), cy - 5.0f * std::cos(to));
    juce::Path head;
    // `d` flips only the x offsets, which makes the two heads mirror images.
    head.addTriangle(e.x - 3.2f * d, e.y - 2.6f, e.x + 1.2f * d, e.y + 1.4f, e.x - 3.4f * d, e.y + 2.4f);
    g.fillPath(head);
}

void drawIcon(juce::Graphics& g, int type, juce::Point<float> o)
{
    const juce::Point<float> c = o + juce::Point<float>(7.0f, 7.0f);
    switch (type)
    {
    case 0: // a die showing five
    {
        g.drawRoundedRectangle(o.x, o.y, 14.0f, 14.0f, 2.5f, 1.3f);
        // Both lie 3.08 from the middle, 7, so the pips are symmetric.
        const float a = 3.92f, b = 10.08f;
        for (const auto p :
             {juce::Point<float>(a, a), juce::Point<float>(b, a), juce::Point<float>(7.0f, 7.0f),
              juce::Point<float>(a, b), juce::Point<float>(b, b)})
            dot(g, o + p, 2.4f);
        break;
    }
    case 1:
        arrow(g, c, 1.2f, -1.9f, 1.0f);
        break;
    case 2:
        arrow(g, c, -1.2f, 1.9f, -1.0f);
        break;
    case 3: // a clock
        g.drawEllipse(o.x, o.y, 14.0f, 14.0f, 1.3f);
        g.drawLine(c.x, c.y, c.x, o.y + 3.0f, 1.3f);
        g.drawLine(c.x, c.y, c.x + 3.5f, c.y + 1.5f, 1.3f);
        break;
    case 4: // a knob turned to its start
        g.drawEllipse(o.x + 2.0f, o.y + 2.0f, 10.0f, 10.0f, 1.3f);
        // Pointer and dot share one direction, down and to the left: the pointer is 4 long, and
        // the dot sits 7.4 out, beyond the knob's radius of 5.
        g.drawLine(c.x, c.y, c.x - 2.7019f, c.y + 2.9496f, 1.4f);
        dot(g, {c.x - 4.9984f, c.y + 5.4567f}, 2.2f);
        break;
    case 5: // a five-pin MIDI socket
        g.drawEllipse(o.x, o.y, 14.0f, 14.0f, 1.3f);
        for (const float step : {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f})
        {
            // Step 0 is at the bottom (pi), and the others fan out 1.1 radians apart, leaving the
            // gap at the top for the notch.
            const float angle = juce::MathConstants<float>::pi + 1.1f * step;
            dot(g, {c.x + 4.0f * std::sin(angle), c.y - 4.0f * std::cos(angle)}, 2.2f);
        }
        g.fillRect(juce::Rectangle<float>(c.x - 1.3f, o.y + 0.6f, 2.6f, 2.0f));
        break;
    case 6: // a dying wave
    {
        juce::Path wave;
        wave.startNewSubPath(o.x, o.y + 7.0f);
        for (int i = 1; i <= 28; ++i)
        {
            const float t = static_cast<float>(i) / 28.0f;
            // The squared factor shrinks the swing from 5 to 0 while the sine makes two and a half
            // cycles. At t = 0.5 the height is 5 * 0.25 = 1.25 above the middle.
            wave.lineTo(o.x + 14.0f * t, o.y + 7.0f -
                                             5.0f * (1.0f - t) * (1.0f - t) *
                                                 std::sin(5.0f * juce::MathConstants<float>::pi * t));
        }
        g.strokePath(wave,
                     juce::PathStrokeType(1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        break;
    }
    case 7: // the XY pad
        g.drawRoundedRectangle(o.x + 0.5f, o.y + 0.5f, 13.0f, 13.0f, 2.0f, 1.3f);
        // The lines cross at (9.24, 5.04), the centre of the dot below; move all three together.
        g.drawLine(o.x + 2.0f, o.y + 5.04f, o.x + 12.0f, o.y + 5.04f, 0.7f);
        g.drawLine(o.x + 9.24f, o.y + 2.0f, o.x + 9.24f, o.y + 12.0f, 0.7f);
        dot(g, o + juce::Point<float>(9.24f, 5.04f), 4.0f);
        break;
    default:
        break;
    }
}

} // namespace

// ---------------------------------------------------------------- LfoScope

LfoScope::LfoScope(VorlKarvelinProcessor& p, int lfoNumber) : processor(p), lfo(std::clamp(lfoNumber, 0, 3))
{
    // Clicks pass through to whatever lies behind the scope.
    setInterceptsMouseClicks(false, false);
}

// Overwrites the oldest value. Once `head` has moved on it points at the oldest one left, which is
// where paint starts reading.
void LfoScope::push()
{
    ring[static_cast<std::size_t>(head)] =
        processor.lfoShown[static_cast<std::size_t>(lfo)].load(std::memory_order_relaxed);
    head = (head + 1) % kLength;
    repaint();
}

void LfoScope::paint(juce::Graphics& g)
{
    const auto& p = palette();
    const int w = getWidth(), h = getHeight();
    LookAndFeel::drawField(
        g, juce::Rectangle<float>(1.0f, 1.0f, static_cast<float>(w - 2), static_cast<float>(h - 2)), false);

    // Held at zero so that a very small scope gets no negative size.
    const float iw = static_cast<float>(std::max(0, w - 10));
    const float ih = static_cast<float>(std::max(0, h - 8));
    const float cy = ih / 2.0f + 4.0f;
    if (iw > 0.0f)
    {
        g.setColour(p.line);
        g.fillRect(juce::Rectangle<float>(5.0f, std::round(cy), iw, 1.0f));
    }

    // k = 0 is the oldest value and kLength - 1 the newest, the one just before `head`.
    const auto at = [this](int k) { return ring[static_cast<std::size_t>((head + k) % kLength)]; };
    // The path is kept between paints, so without this the old traces would pile up in it.
    trace.clear();
    for (int k = 0; k < kLength; ++k)
    {
        // Dividing by 59 puts k = 59 on the right edge, so the divisor must follow kLength. In a
        // scope 48 high, +1 is drawn at y 4 and -1 at y 44.
        const juce::Point<float> pt(5.0f + static_cast<float>(k) * iw / 59.0f, cy - 0.5f * ih * at(k));
        if (k == 0)
            trace.startNewSubPath(pt);
        else
            trace.lineTo(pt);
    }

    const bool on = rawValue(processor, param::lfo(lfo, param::lfoOn)) > 0.5f;
    // An LFO that is off keeps its trace, only dimmer; the dot on the newest value takes the same
    // colour.
    g.setColour(on ? p.accent.withAlpha(static_cast<juce::uint8>(0xe6))
                   : p.dim.withAlpha(static_cast<juce::uint8>(0x73)));
    g.strokePath(trace,
                 juce::PathStrokeType(1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    dot(g, {5.0f + iw, cy - 0.5f * ih * at(kLength - 1)}, 4.0f);
}

// ---------------------------------------------------------------- IconKey

IconKey::IconKey(const juce::String& name, int iconType) : juce::Button(name), type(iconType)
{
    setTooltip(name);
}

void IconKey::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const auto& p = palette();
    const bool on = getToggleState();

    if (on || down)
    {
        const auto r = getLocalBounds().toFloat().reduced(1.0f);
        g.setColour(p.accent.withAlpha(static_cast<juce::uint8>(p.space ? 0x24 : 0x33)));
        // Outside the `space` palettes the radius is half the height, which rounds the ends fully.
        g.fillRoundedRectangle(r, p.space ? 3.0f : static_cast<float>(getHeight()) / 2.0f);
    }

    // The order decides: a disabled key stays faint even when toggled on, and a toggled key keeps
    // the accent under the mouse.
    juce::Colour c = p.dim;
    if (!isEnabled())
        c = p.dim.withAlpha(static_cast<juce::uint8>(0x59));
    else if (on)
        c = p.accent;
    else if (highlighted)
        c = p.text;
    g.setColour(c);
    drawIcon(g, type, iconCorner(*this));
}

// ---------------------------------------------------------------- SkinButton

void SkinButton::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    const auto& p = palette();
    const auto o = iconCorner(*this);
    g.setColour(highlighted ? p.text : p.dim);
    g.drawEllipse(o.x, o.y, kIconBox, kIconBox, 1.3f);
    juce::Path half;
    // Angles from 0 to pi, clockwise from the top, fill the right half; the last 0 leaves no hole
    // in the middle.
    half.addPieSegment(o.x, o.y, kIconBox, kIconBox, 0.0f, juce::MathConstants<float>::pi, 0.0f);
    g.fillPath(half);
}

} // namespace vorl::karvelin::ui
