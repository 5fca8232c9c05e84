#pragma once

// Knob space: where the crossing and the processor LFOs blend and offset
// values. A plain value becomes the normalised position of its parameter's
// knob, moves there, and comes back as a plain value at the end; BITS is the
// exception and moves linearly between its minimum and maximum, not along its
// strongly skewed knob. A value of a kind other than real comes back on the
// nearest step, halves away from zero.
//
// Both functions only read the parameter's range and the table row, so they
// are safe on the audio thread once the processor is built.

#include <juce_audio_processors/juce_audio_processors.h>

namespace vorl::knobspace
{

// The 0..1 position of `plain` (clamped to the range; not a number counts as
// the minimum) for table row `index`, whose parameter is `parameter`.
float positionOf(const juce::RangedAudioParameter& parameter, int index, float plain) noexcept;

// The plain value at `position` (clamped to 0..1; not a number counts as 0)
// for table row `index`, on a step unless the row is real.
float plainOf(const juce::RangedAudioParameter& parameter, int index, float position) noexcept;

} // namespace vorl::knobspace
