#pragma once

// Additive glow for the animated views.
//
// A view starts the light at the beginning of its paint (`begin`), adds
// anti-aliased lines into a float buffer at device resolution (`line`: the
// scope traces, the winds' strokes) and shows it once (`show`) with a soft
// bloom at a sixteenth of the pixels, so overlapping lines brighten instead
// of covering each other.
//
// The buffers are sized at the first paint and again only when the view's
// size or the display scale changes; every other paint clears and converts
// just the rows the lines touched (plus the bloom's reach), and clears the
// rows the previous paint showed outside them. Nothing allocates while the
// size stays the same. Message thread only.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace vorl::anima
{

struct Light
{
    std::vector<float> small;   // bloom: RGBA per cell of 4 x 4 glow pixels
    std::vector<float> scratch; // the blur's intermediate, as big as `small`
    int smallWidth = 0;
    int smallHeight = 0;
    float gain = 0.0f;       // bloom strength, set by the view before every paint; 0.001 or less: no bloom
    std::vector<float> glow; // RGBA per glow pixel, row by row
    juce::Image image;       // premultiplied ARGB, what is finally drawn
    juce::Rectangle<float> area;
    int width = 0;
    int height = 0;
    int dirtyFirst = 0; // rows of `glow` the lines touched since `begin`
    int dirtyLast = -1;
    int shownFirst = 0; // rows of `image` the last `show` wrote
    int shownLast = -1;
    // Optional per-column limit (one entry per glow column): nothing is drawn
    // in column c at rows from horizon[c] down. Reset by every `begin`.
    const float* horizon = nullptr;

    // Prepares the buffers for this paint over `area` (the owner's
    // coordinates) and returns the glow pixels per point, 1 to 2.
    float begin(juce::Graphics& g, juce::Rectangle<float> area);

    // Adds a line in glow pixels (relative to the area's top-left corner,
    // times the value `begin` returned) with colour channels in 0..1.
    void line(float x0, float y0, float x1, float y1, float r, float g, float b, float a);

    // Blooms, converts and draws the glow. byAlpha takes the brightness from
    // the glow's alpha instead of its colour; tinted draws it all in `tint`.
    void show(juce::Graphics& g, juce::Colour tint, bool tinted, bool byAlpha);

private:
    void add(int column, int row, float weight, float r, float g, float b, float a);
    void bloom();
};

} // namespace vorl::anima
