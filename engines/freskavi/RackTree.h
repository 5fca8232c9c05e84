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
// cable twice, at most kMaxCables cables a patch: later ones are dropped). A
// sample path that is not valid UTF-8 or longer than kMaxSamplePathBytes
// names no file and reads as none (the built-in snow).

#include "engines/freskavi/Rack.h"

#include <juce_data_structures/juce_data_structures.h>

namespace vorl::freskavi
{

// The longest sample path a stored rack may carry: the system's limit for a
// path.
constexpr std::size_t kMaxSamplePathBytes = 4096;

// The RACK tree of a rack. Knob values are written with six decimals.
juce::ValueTree rackToTree(const Rack& rack);

// The rack a tree describes; a tree that is not a RACK (or is invalid) gives
// the default rack. Never fails.
Rack rackFromTree(const juce::ValueTree& tree);

// The reader's lenient reading of one stored value, for the product's other
// readers of files and states: a text is read byte by byte as JUCE reads it
// (leading blanks, then what forms a number), without overflowing on long
// digit runs or exponents; other kinds convert as JUCE converts them. An
// integer out of int range wraps, a double out of range gives the lowest int.
// A bool text is true when it reads as a non-zero number, "true" or "yes".
int storedInt(const juce::var& value);
double storedDouble(const juce::var& value);
bool storedBool(const juce::var& value);

} // namespace vorl::freskavi
