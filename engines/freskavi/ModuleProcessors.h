#pragma once

// Processors, logic and output: FILTER, COMB, VOWEL, VCA, MIX, XFADE, RING, FOLD, DRIVE, BITS, SCALE, MATH, QUANTIZE, COMPARE, LOGIC, DIVIDE, FOLLOW, DELAY, OUT.
// Inline steps of the wind renderer; see ModuleRender.h for the contract.

#include "engines/freskavi/ModuleRender.h"

namespace vorl::freskavi
{

inline void stepFilter(const ModuleContext&, int) noexcept {}
inline void stepComb(const ModuleContext&, int) noexcept {}
inline void stepVowel(const ModuleContext&, int) noexcept {}
inline void stepVca(const ModuleContext&, int) noexcept {}
inline void stepMix(const ModuleContext&, int) noexcept {}
inline void stepXfade(const ModuleContext&, int) noexcept {}
inline void stepRing(const ModuleContext&, int) noexcept {}
inline void stepFold(const ModuleContext&, int) noexcept {}
inline void stepDrive(const ModuleContext&, int) noexcept {}
inline void stepBits(const ModuleContext&, int) noexcept {}
inline void stepScale(const ModuleContext&, int) noexcept {}
inline void stepMath(const ModuleContext&, int) noexcept {}
inline void stepQuantize(const ModuleContext&, int) noexcept {}
inline void stepCompare(const ModuleContext&, int) noexcept {}
inline void stepLogic(const ModuleContext&, int) noexcept {}
inline void stepDivide(const ModuleContext&, int) noexcept {}
inline void stepFollow(const ModuleContext&, int) noexcept {}
inline void stepDelay(const ModuleContext&, int) noexcept {}
inline void stepOut(const ModuleContext&, int) noexcept {}

} // namespace vorl::freskavi
