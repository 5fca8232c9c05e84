#pragma once

// The stored form of a Rack: a ValueTree of type RACK with one PATCH per wind
// (its M modules and C cables) and one MORPH per morph target. The processor
// writes it into its state and into preset files, once for the current sound
// and once per variation, and reads it back from both, on the message thread.
//
// Stored racks come from files that users share, so the reader trusts nothing:
// it starts from the default rack and takes over only what passes its checks,
// clamping values into range. Whatever the tree holds, the result keeps the
// rack's invariants (unique ids and roles, at most 32 modules, knob values,
// positions, gains and reaches in range, cables to modules that exist, no
// cable twice, at most kMaxCables cables a patch: later ones are dropped).

#include "engines/freskavi/Rack.h"

#include <juce_data_structures/juce_data_structures.h>

namespace vorl::freskavi
{

// The RACK tree of a rack. Knob values are written with six decimals.
juce::ValueTree rackToTree(const Rack& rack);

// The rack a tree describes; a tree that is not a RACK (or is invalid) gives
// the default rack. Never fails.
Rack rackFromTree(const juce::ValueTree& tree);

// The byte-wise readers of stored number texts that the rack reader uses,
// for every other reader of numbers from outside. `readStoredNumber` follows
// JUCE's lenient decimal reading ("nan" and "inf" included, 0 when nothing can
// be read) without its exponent overflow; `readStoredInt` JUCE's integer
// reading (leading blanks, an optional minus, digits up to the first
// non-digit) without signed overflow. Both take a null-terminated text.
double readStoredNumber(const char* text);
int readStoredInt(const char* text);

} // namespace vorl::freskavi
