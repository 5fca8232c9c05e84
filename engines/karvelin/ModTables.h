#pragma once

// What THE KARVELIN's modulation is made of: the 62 destinations that the
// lanes, ENV 3 and the wheel aim at (kDests), the 31 LFO targets
// (kLfoTargets), the LFO waves and rates, the scale quantiser, the list of
// parameters modulation may move, the polyphony of each VOICES mode, the step
// act tooltips and the repeatable dice (hashUnit) of the lanes and LFOs.
//
// Everything here is constant. The constexpr tables and pure functions may be
// used from any thread. `movable` builds its list on the first call and
// `scaleSets` is constant-initialised; an engine calls both from `prepare`,
// so the audio thread only ever reads them. `getLfoTargetNames` and
// `getActTip` make strings and are for the message thread.

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

namespace vorl::karvelin
{

// How a destination row moves the voice.
enum DestKind : std::int32_t
{
    destOff = 0,
    destParam = 1, // moves parameter `param`
    destPitch = 2, // all four oscillator pitches
    destOsc1Pitch = 3,
    destOsc2Pitch = 4,
    destWave3Pitch = 5,
    destWave4Pitch = 6,
    destAmp = 7,
    destPan = 8,
    destLaneAmount = 9 // `param` is the lane, 0..3
};

struct Dest
{
    const char* name;
    std::int32_t kind;
    std::int32_t param; // -1 unless kind is destParam or destLaneAmount
};

inline constexpr int kNumDests = 62;

// clang-format off
// Row order is a stored format: it is the value of LANE n DEST, ENV 3 DEST and
// WHEEL DEST. Never reorder; append only together with those choice lists.
inline constexpr std::array<Dest, kNumDests> kDests { {
    //  name               kind            param
    { "OFF",             destOff,        -1 },  // 0
    { "PITCH",           destPitch,      -1 },
    { "OSC 1 PITCH",     destOsc1Pitch,  -1 },
    { "OSC 2 PITCH",     destOsc2Pitch,  -1 },
    { "WAVE 3 PITCH",    destWave3Pitch, -1 },
    { "WAVE 4 PITCH",    destWave4Pitch, -1 },  // 5
    { "OSC 1 WAVE",      destParam,      param::osc1Wave },
    { "OSC 2 WAVE",      destParam,      param::osc2Wave },
    { "PW 1",            destParam,      param::osc1Pw },
    { "PW 2",            destParam,      param::osc2Pw },
    { "SCAN 3",          destParam,      param::wave3Scan }, // 10
    { "SCAN 4",          destParam,      param::wave4Scan },
    { "LEVEL 1",         destParam,      param::osc1Level },
    { "LEVEL 2",         destParam,      param::osc2Level },
    { "LEVEL 3",         destParam,      param::wave3Level },
    { "LEVEL 4",         destParam,      param::wave4Level }, // 15
    { "NOISE",           destParam,      param::noise },
    { "RING",            destParam,      param::ring },
    { "CUTOFF",          destParam,      param::cutoff },
    { "RESONANCE",       destParam,      param::resonance },
    { "SPLIT",           destParam,      param::split }, // 20
    { "HIGH PASS",       destParam,      param::highPass },
    { "DRIVE",           destParam,      param::filterDrive },
    { "ENV AMOUNT",      destParam,      param::envAmount },
    { "FEEDBACK",        destParam,      param::fbAmount },
    { "FB DAMP",         destParam,      param::fbDamp }, // 25
    { "HEAT",            destParam,      param::heat },
    { "ESCORIA",         destParam,      param::escoria },
    { "BITS",            destParam,      param::bits },
    { "AMP",             destAmp,        -1 },
    { "PAN",             destPan,        -1 },  // 30
    { "TAPS LEVEL",      destParam,      param::tap1Level }, // TAP 1; the lanes move TAP 2 and 3 with it
    { "TAPS FEEDBACK",   destParam,      param::tapsFeedback },
    { "ECHO LEVEL",      destParam,      param::echoLevel },
    { "SPACE LEVEL",     destParam,      param::spaceLevel },
    { "SLOP",            destParam,      param::slop }, // 35
    { "DETUNE",          destParam,      param::detune },
    { "LANE 1 AMOUNT",   destLaneAmount, 0 },
    { "LANE 2 AMOUNT",   destLaneAmount, 1 },
    { "LANE 3 AMOUNT",   destLaneAmount, 2 },
    { "LANE 4 AMOUNT",   destLaneAmount, 3 },   // 40
    { "OSC 2 FINE",      destParam,      param::osc2Fine },
    { "NORTE CUTOFF",    destParam,      param::wind(0, freskavi::slotCutoff) },
    { "NORTE RES",       destParam,      param::wind(0, freskavi::slotRes) },
    { "NORTE SHAPE",     destParam,      param::wind(0, freskavi::slotOscShape) },
    { "NORTE LEVEL",     destParam,      param::wind(0, freskavi::slotLevel) }, // 45
    { "NORTE PAN",       destParam,      param::wind(0, freskavi::slotPan) },
    { "SUR CUTOFF",      destParam,      param::wind(1, freskavi::slotCutoff) },
    { "SUR RES",         destParam,      param::wind(1, freskavi::slotRes) },
    { "SUR SHAPE",       destParam,      param::wind(1, freskavi::slotOscShape) },
    { "SUR LEVEL",       destParam,      param::wind(1, freskavi::slotLevel) }, // 50
    { "SUR PAN",         destParam,      param::wind(1, freskavi::slotPan) },
    { "ORIENTE CUTOFF",  destParam,      param::wind(2, freskavi::slotCutoff) },
    { "ORIENTE RES",     destParam,      param::wind(2, freskavi::slotRes) },
    { "ORIENTE SHAPE",   destParam,      param::wind(2, freskavi::slotOscShape) },
    { "ORIENTE LEVEL",   destParam,      param::wind(2, freskavi::slotLevel) }, // 55
    { "ORIENTE PAN",     destParam,      param::wind(2, freskavi::slotPan) },
    { "PONIENTE CUTOFF", destParam,      param::wind(3, freskavi::slotCutoff) },
    { "PONIENTE RES",    destParam,      param::wind(3, freskavi::slotRes) },
    { "PONIENTE SHAPE",  destParam,      param::wind(3, freskavi::slotOscShape) },
    { "PONIENTE LEVEL",  destParam,      param::wind(3, freskavi::slotLevel) }, // 60
    { "PONIENTE PAN",    destParam,      param::wind(3, freskavi::slotPan) },
} };
// clang-format on

// The destination row (clamped to the table) moves an oscillator pitch.
constexpr bool isPitchDest(int row) noexcept
{
    switch (kDests[static_cast<std::size_t>(row < 0 ? 0 : (row >= kNumDests ? kNumDests - 1 : row))].kind)
    {
    case destPitch:
    case destOsc1Pitch:
    case destOsc2Pitch:
    case destWave3Pitch:
    case destWave4Pitch:
        return true;
    default:
        return false;
    }
}

struct LfoTarget
{
    const char* name;
    std::int32_t param;
};

inline constexpr int kNumLfoTargets = 31;

// clang-format off
// Row order is the value of LFO n TARGET.
inline constexpr std::array<LfoTarget, kNumLfoTargets> kLfoTargets { {
    { "CUTOFF",        314 }, // 0
    { "RESONANCE",     315 },
    { "DRIVE",         317 },
    { "ENV AMOUNT",    318 },
    { "SPLIT",         320 },
    { "HIGH PASS",     321 }, // 5
    { "OSC 1 WAVE",    291 },
    { "OSC 2 WAVE",    296 },
    { "PW 1",          292 },
    { "PW 2",          297 },
    { "OSC 2 FINE",    295 }, // 10
    { "SCAN 3",        306 },
    { "SCAN 4",        311 },
    { "RING",          313 },
    { "NOISE",         301 },
    { "FEEDBACK",      325 }, // 15
    { "FB DAMP",       326 },
    { "HEAT",          328 },
    { "ESCORIA",       329 },
    { "BITS",          330 },
    { "SLOP",          300 }, // 20
    { "DETUNE",        349 },
    { "LANE 1 AMOUNT", 6 },
    { "LANE 2 AMOUNT", 13 },
    { "LANE 3 AMOUNT", 20 },
    { "LANE 4 AMOUNT", 27 },  // 25
    { "TAPS FEEDBACK", 362 },
    { "ECHO LEVEL",    368 },
    { "SPACE LEVEL",   373 },
    { "SPREAD",        374 },
    { "WIDTH",         375 }, // 30
} };
// clang-format on

// The LFO waves, by the value of LFO n WAVE.
enum LfoWave : int
{
    lfoSine = 0,
    lfoTriangle,
    lfoSquare,
    lfoSaw,  // falling
    lfoRamp, // rising
    lfoRandom,
    lfoDrift
};

inline constexpr int kNumLfoWaves = 7;
inline constexpr int kNumLfoRates = 12;

// The SCALE choices with a note set; SCALE 8 (FREE) and anything outside
// 0..7 leave pitches alone.
inline constexpr int kNumScaleSets = 8;

struct ScaleSet
{
    int size;
    std::array<int, 12> notes; // semitones within the octave, first `size` used
};

// The note sets of SCALE 0..7 (CHROMATIC .. OCTAVES).
const std::array<ScaleSet, kNumScaleSets>& scaleSets() noexcept;

// The 31 LFO target names in row order, the choices of LFO n TARGET.
juce::StringArray getLfoTargetNames();

// The value -1..1 of an LFO wave (clamped to 0..6) at `phase` cycles.
// RANDOM and DRIFT draw from hashUnit with the cycle number and `seed`, so a
// replayed passage gives the same values.
float lfoValue(int wave, double phase, std::int32_t seed) noexcept;

// The length in beats of one cycle at LFO RATE `rate` (clamped to 0..11).
double getLfoRateBeats(int rate, int beatsPerBar) noexcept;

// Snaps `x` semitones to the nearest note of SCALE `scale`; FREE and values
// outside 0..7 return x.
float quantise(float x, int scale) noexcept;

// The parameter indices whose knob positions the engine's modulation frame
// carries, ascending: every parameter a destination row names, TAP 2 and 3,
// and the four lane amounts. Built on the first call.
const std::vector<int>& movable();

// Voices a VOICES mode (clamped to 0..7) may sound at once.
int voicesFor(int mode) noexcept;

// The tooltip of a step act, the act clamped to 0..7.
juce::String getActTip(int act);

// A repeatable fraction in [0, 1) from a step number and a seed.
float hashUnit(std::uint64_t n, std::uint64_t s) noexcept;

} // namespace vorl::karvelin
