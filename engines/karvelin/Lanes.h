#pragma once

// ZED OVIDE, the four step lanes of THE KARVELIN, and the modulation frame
// they write into.
//
// Once per control block `process` first runs `advanceLanes`, which finds the
// block's beat (the host's position when following it, else the engine's own
// free-running beat while something sounds) and steps every lane; then it
// starts a `ModFrame` from the block's base knob positions and lets
// `modulateLanes` add the lane outputs. The wheel and ENV 3 push their
// sources into the same frame with `applyModSource`, by the same rules.
//
// Audio thread only; nothing here allocates. `Engine::lanePosition` (declared
// with the engine) is pure and may be called from anywhere.

#include "engines/karvelin/Engine.h"
#include "engines/karvelin/Params.h"

#include <cstdint>
#include <vector>

namespace vorl::karvelin
{

// The DIRECTION choices.
enum LaneDirection : std::int32_t
{
    dirForward = 0,
    dirBackward,
    dirPendulum,
    dirRandom,
    dirDrunk
};

// The step acts, by the value of LANE n ACT s.
enum StepAct : std::int32_t
{
    actOn = 0,
    actRest,
    actSlide,
    actX2,
    actX3,
    actX4,
    actMaybe,
    actTie
};

// The TRIG choices.
enum LaneTrig : std::int32_t
{
    trigOff = 0,
    trigLane1,
    trigEveryLane
};

// A choice or count read from a value: truncated toward zero, NaN as 0, and
// held inside the int range so the cast is always defined.
int truncatedValue(float v) noexcept;

// Where one control block's modulation accumulates before it is turned back
// into plain values.
struct ModFrame
{
    float knob[kNumParams]; // mod-knob positions; 0 outside the movable list
    float pitch[4];         // semitones for OSC 1, OSC 2, WAVE 3, WAVE 4
    float amp;
    float pan;

    // Knob positions from `base`, no pitch offset, unity amp, centre pan.
    void start(const float* base) noexcept;
    // The same for a frame started from `base` before, in which only the
    // positions in `moved` can have changed since.
    void restart(const float* base, const std::vector<int>& moved) noexcept;
};

// Adds a source x (0..1) with amount a (-1..1) to destination row `row`
// (clamped to the table). Lane amount rows do nothing here: those are
// settled between the lanes by `modulateLanes`.
void applyModSource(ModFrame& frame, float x, float a, int row) noexcept;

// The lane clock and stepping of one control block that starts `offset`
// samples into the chunk and lasts `length` samples. `voicesActive` false
// tells that no voice is active, so none need be looked at.
void advanceLanes(Engine& engine, const Engine::ValueArray& values, const Transport& transport, int offset,
                  int length, bool voicesActive = true) noexcept;

// Steps every lane at beat `position`; `advanceLanes` calls it when the lanes
// run. Strikes restart the envelopes of the engine's sounding voices.
void stepLanes(Engine& engine, const Engine::ValueArray& values, double position, int beatsPerBar) noexcept;

// The lanes' outputs into the frame, lane onto lane amounts first, then the
// pitch offsets snapped to SCALE (left out with `snapPitches` false, when no
// voice will play them). Does nothing while SEQ is off.
void modulateLanes(const Engine& engine, const Engine::ValueArray& values, ModFrame& frame,
                   bool snapPitches = true) noexcept;

} // namespace vorl::karvelin
