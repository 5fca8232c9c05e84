#pragma once

// The OSC module.
// Inline steps of the wind renderer; see ModuleRender.h for the contract.

#include "engines/freskavi/ModuleRender.h"

namespace vorl::freskavi
{

inline void stepOsc(const ModuleContext&, int) noexcept {}

} // namespace vorl::freskavi
