#pragma once

// RANDOM for THE WINDS: re-rolls, in place, the front-panel sections of one
// wind or of every sounding wind, then the shared ECHO, SPACE and WIDTH
// entries of the wind value block, each when its key is listed. The same
// scheme as THE KARVELIN's dice (chances, knob moves, fresh draws and flips
// growing with the amount), with its own constants and the wind table's
// knob maps.
//
// A pure function of its arguments and the generator's state; the editor's
// RANDOM dock calls it on the message thread beside THE KARVELIN's dice.
//
// Section keys (exact, case-sensitive): per wind "OSC", "FILTER",
// "ENVELOPES", "LFO", "VOICES", "ARP"; shared "ECHO", "SPACE", "MIXER".
// `wind` 0..3 rolls that wind; a negative wind rolls every wind whose on
// switch is at least 0.5; 4 or more rolls no wind (the shared sections still
// run). A wind never becomes FM and an FM wind stays FM.

#include "engines/freskavi/WindParams.h"

#include <juce_core/juce_core.h>

#include <array>

namespace vorl::freskavi
{

void rollRandom(std::array<float, kNumWindParams>& values, const juce::StringArray& keys, float amount,
                juce::Random& random, int wind);

} // namespace vorl::freskavi
