/*
 * Measures how far two colours stand apart and searches for a readable one. `reach` works out the
 * ground's luminance once and hands it to `passes` for each candidate. The search runs one way
 * only, away from the ground's end of the scale.
 */
#include "ui/kit/Legible.h"

#include <algorithm>
#include <cmath>

namespace vorl::legible
{

namespace
{

double linear(juce::uint8 byte)
{
    const double c = byte / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

bool passes(juce::Colour c, double groundLuminance, float ratio)
{
    const double l = luminance(c);
    const double hi = std::max(l, groundLuminance);
    const double lo = std::min(l, groundLuminance);
    return ratio <= (hi + 0.05) / (lo + 0.05);
}

} // namespace

double luminance(juce::Colour c)
{
    return 0.2126 * linear(c.getRed()) + 0.7152 * linear(c.getGreen()) + 0.0722 * linear(c.getBlue());
}

double contrast(juce::Colour a, juce::Colour b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

juce::Colour reach(juce::Colour fg, juce::Colour bg, float ratio)
{
    const double ground = luminance(bg);
    if (passes(fg, ground, ratio))
        return fg.withAlpha((juce::uint8)0xff);

    // Hue and saturation as hue-saturation-value reads them, lightness as
    // hue-saturation-lightness does; the saturation goes to fromHSL as it is.
    const float r = fg.getRed(), g = fg.getGreen(), b = fg.getBlue();
    // Channels stay in 0..255 here: (200, 100, 100) gives s = 100 / 200 = 0.5 and l = 300 / 510,
    // about 0.59.
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float d = max - min;
    float h = 0.0f;
    if (max > 0.0f && d > 0.0f)
    {
        if (r == max)
            h = (g - b) / d;
        else if (g == max)
            h = 2.0f + (b - r) / d;
        else
            h = 4.0f + (r - g) / d;
        h /= 6.0f;
        if (h < 0.0f)
            h += 1.0f;
    }
    const float s = max > 0.0f ? d / max : 0.0f;
    const float l = (max + min) / (2.0f * 255.0f);

    // At 0.18 white and black are about equally far off, 1.05 / 0.23 and 0.23 / 0.05, both near
    // 4.6. A ratio of 5 there runs through the loop to the fallback.
    const bool darkGround = ground < 0.18;
    for (int i = 1; i <= 100; ++i)
    {
        const float step = (float)i / 100.0f;
        // From l = 0.4, step 0.5 gives 0.7 or 0.2; step 1 ends at full or zero lightness.
        const float lightness = darkGround ? l + (1.0f - l) * step : l * (1.0f - step);
        const auto candidate = juce::Colour::fromHSL(h, s, lightness, 1.0f);
        if (passes(candidate, ground, ratio))
            return candidate;
    }
    return darkGround ? juce::Colour(0xffffffff) : juce::Colour(0xff000000);
}

} // namespace vorl::legible
