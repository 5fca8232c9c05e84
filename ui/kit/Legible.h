#pragma once

// The legibility rule: a wanted colour moved, keeping its hue and saturation,
// just far enough from the ground it is drawn on to reach a WCAG 2 contrast
// ratio. Painters call it at paint time with the palette roles they are about
// to use (secondary text on panels at 5, faded or disabled text at 3).
//
// Pure: no state, no allocation; at most a hundred candidates per call.

#include <juce_graphics/juce_graphics.h>

namespace vorl::legible
{

// WCAG 2 relative luminance of a colour's red, green and blue (alpha ignored).
double luminance(juce::Colour c);

// (lighter + 0.05) / (darker + 0.05), 1 to 21.
double contrast(juce::Colour a, juce::Colour b);

// The first colour, fg itself, then fg lightened (on a ground of luminance
// below 0.18) or darkened in 1 % steps of lightness, whose contrast against bg
// is at least `ratio`; white or black when none is. Always opaque.
juce::Colour reach(juce::Colour fg, juce::Colour bg, float ratio);

} // namespace vorl::legible
