#pragma once

// Modulators and clocks: ENV, AD, LFO, RANDOM, S&H, SLEW, CLOCK, STEPS.
// Inline steps of the wind renderer; see ModuleRender.h for the contract.

#include "engines/freskavi/ModuleRender.h"

namespace vorl::freskavi
{

inline void stepEnv(const ModuleContext&, int) noexcept {}
inline void stepAd(const ModuleContext&, int) noexcept {}
inline void stepLfo(const ModuleContext&, int) noexcept {}
inline void stepRandom(const ModuleContext&, int) noexcept {}
inline void stepSampleHold(const ModuleContext&, int) noexcept {}
inline void stepSlew(const ModuleContext&, int) noexcept {}
inline void stepClock(const ModuleContext&, int) noexcept {}
inline void stepSteps(const ModuleContext&, int) noexcept {}

} // namespace vorl::freskavi
