#pragma once

// RANDOM for the knobs of the modules a user added to a wind's patch in ZE
// ZIDUZ: every free module (one bound to no front-panel role) has its knobs
// nudged along their travel, and its choice and on/off knobs re-drawn now and
// then; how far and how often grows with the amount (0..1). Modules bound to
// a role belong to the wind's front panel, which the winds' own dice roll.
//
// Cables, positions, types, roles, samples and MORPH reaches stay as they
// are. An OSC's MODE is drawn only among ANALOG, TABLE and SAMPLE, and an
// OSC in FM stays in FM, as on the front panel: no roll ever enters or
// leaves FM.
//
// A pure function of its arguments and the generator's state (knobs in
// module order, then knob order); the processor's RANDOM roll calls it on the
// message thread.

#include "engines/freskavi/Rack.h"

#include <juce_core/juce_core.h>

namespace vorl::freskavi
{

void rollFreeModules(Patch& patch, float amount, juce::Random& random);

} // namespace vorl::freskavi
