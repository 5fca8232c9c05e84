#pragma once

// Glitches driven by the audio level, shared by the animated views.
//
// The editor's 33 ms timer calls `Faults::update` once per tick with the
// view's level; loud transients raise `flash` and, by chance, a `crack`. The
// views read `amount`, `flash`, `crack` and `frames` for their own jitter and
// call `paintOver` last in their paint for the doubled scan lines. All chance
// comes from one generator seeded with 7, so the glitches for a given level
// history repeat exactly from start to start.
//
// Message thread only. Nothing here allocates.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace vorl::anima
{

// The colours a view hands to the glitches and the plates, filled from the
// current palette on every paint.
struct Ink
{
    juce::Colour ground;      // plates' backing; blocks' fill (their edges when cracked)
    juce::Colour text;        // plates' text; blocks' edges and stripes
    juce::Colour hot;         // the views' own drawing
    juce::Colour cool;        // the views' own drawing
    juce::Colour faultA;      // upper line of each scan-line pair
    juce::Colour faultB;      // lower line of each scan-line pair
    bool lightGround = false; // the views' own drawing: the ground is light
};

// Hash noise in 0..1 from a 32-bit integer; callers mix their integers with
// the wrapping multipliers 374761393 and 668265263.
float hash01(std::uint32_t n);

struct Faults
{
    float amount = 0.5f; // strength; 0.02 or less turns paintOver off
    bool blocks = false; // glitch blocks in paintOver
    float flash = 0.0f;  // 0..1, raised by transients, decays 2.5 per second
    float crack = 0.0f;  // set to 1 by chance on a transient, decays 12 per second; shows above 0.5
    float level = 0.0f;  // smoothed input level
    int burst = 0;       // updates left before the next burst chance is drawn
    int frames = 0;      // updates so far; seeds the drawing's hash noise
    juce::Random random{7};

    // One tick: level is limited to 0..1, seconds is the time since the last
    // tick (0 or less counts as 1/30, more than 0.2 as 0.2).
    void update(float level, float seconds);

    // Scan lines (and blocks when set) over an area whose top-left corner is
    // the graphics origin.
    void paintOver(juce::Graphics& g, juce::Rectangle<float> area, const Ink& ink) const;
};

} // namespace vorl::anima
