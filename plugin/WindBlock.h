#pragma once

// The winds' value block as the processor hands it to the wind engine: the
// product's own rows of the winds, with the entries the winds share filled
// from THE KARVELIN's rows (HOLD, TEMPO, ECHO, SPACE, WIDTH, OUT, MIX LOCK
// and the crossing), and those that would double THE KARVELIN's chain forced
// neutral: the winds never add their own ECHO, SPACE or crossing, and their
// width and output stay neutral, because THE KARVELIN's chain does all that
// for the mix.
//
// A pure function of the values: safe on the audio thread (no allocation).

#include "engines/freskavi/Engine.h"
#include "engines/karvelin/Engine.h"

namespace vorl::karvelin
{

freskavi::Engine::WindValues windBlockOf(const Engine::ValueArray& values) noexcept;

} // namespace vorl::karvelin
