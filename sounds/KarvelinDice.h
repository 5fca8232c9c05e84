#pragma once

// RANDOM for THE KARVELIN: re-rolls, in place, every part of a sound whose
// key is listed. Values move a random distance along their knob travel, are
// drawn anew from short tables or among their choices, or flip; how far and
// how often grows with the amount (0..1).
//
// A pure function of its arguments and the generator's state: the numbers
// are drawn in a fixed order, part by part, so the same values, keys, amount
// and generator give the same sound. The editor's RANDOM dock calls it on the
// message thread and turns the result into one undo step.
//
// Part keys (exact, case-sensitive): "VETAS", "OSC", "WAVES", "FILTER",
// "FEEDBACK", "HEAT", "ENVELOPES", "VOICES", "TAPS", "ECHO", "SPACE",
// "MIXER", "LFO". Other entries are ignored. Whatever the keys, the output
// level, HOLD, TEMPO, MIX LOCK, the crossing, THE KARVELIN's on switch,
// level and key range and every wind value stay as they are.

#include "engines/karvelin/Params.h"

#include <juce_core/juce_core.h>

#include <array>

namespace vorl::karvelin
{

void rollRandom(std::array<float, kNumParams>& values, const juce::StringArray& keys, float amount,
                juce::Random& random);

} // namespace vorl::karvelin
