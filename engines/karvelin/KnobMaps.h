#pragma once

// Conversions between a parameter's plain value and a 0..1 position, by table
// index. `toKnob` / `fromKnob` are the map a knob shows: a real row with a
// skew centre inside its range has that centre at half travel, every other
// row is linear. `toModKnob` / `fromModKnob` are the space modulation amounts
// are added in (engine modulation, LFOs, dice, views); they equal the knob map
// except for BITS, whose knob is strongly skewed but which modulation moves
// linearly over its range.
//
// The ranges are built on the first call (which builds the parameter table if
// needed); after that every map is allocation-free and safe on the audio
// thread. Indices and inputs are clamped; nothing is rounded, so integer and
// choice rows come back fractional and callers round where they need to.

#include "engines/karvelin/ParamIndex.h"

namespace vorl::karvelin
{

// Parameter index of BITS, the one row modulated linearly.
inline constexpr int kBitsParam = param::bits;

float toKnob(int index, float value);
float fromKnob(int index, float knob);

float toModKnob(int index, float value);
float fromModKnob(int index, float knob);

} // namespace vorl::karvelin
