/*
 * Measures a caption, paints a rectangle behind it and then draws the text on top, so the plate
 * fits whatever size the font yields. The corner function only picks positions, fonts and flags
 * and leaves the drawing to the single-caption one.
 */
#include "ui/kit/Plates.h"

#include "ui/kit/Legible.h"

#include <algorithm>

namespace vorl::anima::plates
{

void plate(juce::Graphics& g, const juce::String& text, float x, float y, juce::Font font, const Ink& ink,
           bool right, bool dim, bool small)
{
    if (text.isEmpty())
        return;

    // The font came in by value, so raising it leaves the caller's copy alone. Measuring has to
    // follow, or the plate would fit the old size.
    font.setHeight(std::max(font.getHeight(), small ? 10.0f : 14.0f));
    g.setFont(font);
    const float tw = font.getStringWidthFloat(text);
    const float th = font.getHeight();
    const float x0 = right ? x - tw : x;

    g.setColour(ink.ground.withAlpha(static_cast<juce::uint8>(0xbf)));
    g.fillRect(juce::Rectangle<float>(x0 - 4.0f, y - th + 1.0f, tw + 8.0f, th + 3.0f));

    const auto ground = ink.ground.withAlpha(static_cast<juce::uint8>(0xff));
    const auto text0 = ink.text.withAlpha(static_cast<juce::uint8>(0xff));
    // Dim text moves 35% of the way to the ground and then asks for 3 instead of 5, both against
    // the opaque ground, not the translucent plate.
    const auto colour = dim ? legible::reach(text0.interpolatedWith(ground, 0.35f), ground, 3.0f)
                            : legible::reach(text0, ground, 5.0f);
    g.setColour(colour);
    g.drawText(text, juce::Rectangle<float>(x0, y - th, tw, th + 3.0f),
               right ? juce::Justification::centredRight : juce::Justification::centredLeft, false);
}

void corners(juce::Graphics& g, juce::Rectangle<float> area, const Ink& ink, juce::Font first,
             juce::Font second, const juce::String& t1, const juce::String& t2, const juce::String& t3,
             const juce::String& t4)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    plate(g, t1, x + 12.0f, y + 18.0f, first, ink, false, false, true);
    plate(g, t2, x + 12.0f, y + h - 8.0f, first, ink, false, true, true);
    if (t4.isNotEmpty())
        plate(g, t4, x + w - 12.0f, y + h - 8.0f, second, ink, true, false, false);
    else if (t3.isNotEmpty())
        plate(g, t3, x + w - 12.0f, y + h - 8.0f, first, ink, true, true, true);
}

} // namespace vorl::anima::plates
