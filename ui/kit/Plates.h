#pragma once

// Corner captions of the animated views: text on a translucent backing plate,
// kept legible against the view's ground by the legibility rule.

#include "ui/kit/Faults.h"

#include <juce_graphics/juce_graphics.h>

namespace vorl::anima::plates
{

// One caption whose text ends at y (its bottom edge), starting at x or, when
// `right`, ending there. `small` captions are at least 10 px high, others 14;
// `dim` ones are faded toward the ground.
void plate(juce::Graphics& g, const juce::String& text, float x, float y, juce::Font font, const Ink& ink,
           bool right, bool dim, bool small);

// The view's corners: t1 top left, t2 bottom left (dim); bottom right t4 in
// full colour in `second` when it is set, else t3 (dim). The top right stays
// empty.
void corners(juce::Graphics& g, juce::Rectangle<float> area, const Ink& ink, juce::Font first,
             juce::Font second, const juce::String& t1, const juce::String& t2, const juce::String& t3,
             const juce::String& t4);

} // namespace vorl::anima::plates
