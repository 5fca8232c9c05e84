#pragma once

// Source modules: NOISE, SINE, KEYBOARD, CONTROLS, CONSTANT.
// Inline steps of the wind renderer; see ModuleRender.h for the contract.

#include "engines/freskavi/ModuleRender.h"

namespace vorl::freskavi
{

inline void stepNoise(const ModuleContext&, int) noexcept {}
inline void stepSine(const ModuleContext&, int) noexcept {}
inline void stepKeyboard(const ModuleContext&, int) noexcept {}
inline void stepControls(const ModuleContext&, int) noexcept {}
inline void stepConstant(const ModuleContext&, int) noexcept {}

} // namespace vorl::freskavi
