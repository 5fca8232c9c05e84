#pragma once

// The small pictures of a wind's FRONT sections, as geometry: the filter's
// response curve, two cycles of the LFO's wave and the envelope's outline.
// The painting (WindPaint.cpp) strokes them; the functions only compute
// points in design units, so the pictures can be checked without pixels.
//
// Pure functions of their arguments, no allocation; any thread. Values come
// in as the pictures show them (the last block's while it is fresh), and a
// value that is not finite is treated as the edge of its range so that no
// NaN reaches a path.

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace vorl::freskavi::ui
{

inline constexpr int kFilterPoints = 81; // 20 Hz .. 20 kHz on a log axis
inline constexpr int kLfoPoints = 97;    // two cycles across the field

// The filter's magnitude in dB at `hz`: FILTER TYPE 0 LP 12, 1 LP 24,
// 2 LADDER, 3 BP, 4 HP, 5 NOTCH (any other type draws as LP 12), with
// Q = 0.5 + 9 res^2.
float filterDb(int type, float cutoff, float res, float hz) noexcept;

// The curve's points: x from `left` across `width`, -36 dB on the
// `baseline`, +18 dB 40 units above it (values beyond are held there).
std::array<juce::Point<float>, kFilterPoints> filterCurve(int type, float cutoff, float res, float left,
                                                          float width, float baseline) noexcept;

// Two cycles of LFO WAVE `wave` (0 SINE, 1 TRIANGLE, 2 SAW, 3 RAMP, 4 SQUARE,
// 5 S&H, 6 DRIFT) at amplitude `amount` (at most 1, at least 0.05), 108 units
// wide from `left`, 38 units up and down about `middle`. S&H and DRIFT draw
// from a generator seeded by the wave, so the picture never changes.
std::array<juce::Point<float>, kLfoPoints> lfoWave(int wave, float amount, float left, float middle) noexcept;

// The envelope's outline in the field of a section at `section`: the
// attack's rise, the decay to the sustain, a sustain share of 0.35 and the
// release, each time segment as wide as log10(1 + t) / log10(20001).
struct EnvelopeShape
{
    juce::Point<float> start, attackControl, attackEnd, decayControl, decayEnd, sustainEnd, releaseControl,
        end;
};
EnvelopeShape envelope(juce::Rectangle<int> section, float attack, float decay, float sustain,
                       float release) noexcept;

} // namespace vorl::freskavi::ui
