#pragma once

// The winds' parameter table: the 227 values that drive the four winds (NORTE,
// SUR, ORIENTE, PONIENTE: 48 each) and the 35 they share, one ParamSpec per
// index; kBindings, which ties 30 of every wind's slots to a knob of the module
// holding a front-panel role in that wind's patch; and the knob maps between a
// plain value and its 0..1 knob position.
//
// THE KARVELIN's own table copies entries 0..201 of this one, the processor
// builds a 227-value block in this layout for the wind engine every chunk, and
// the editors and dice read it. Both tables behind these functions are built
// once on first use (thread-safe) and are read-only afterwards, so any thread
// may read them; the first call normally happens on the message thread while
// the processor is constructed. kBindings is a constant and safe to read on
// the audio thread.

#include "engines/freskavi/ModuleSpec.h"
#include "engines/freskavi/Rack.h"

#include <juce_core/juce_core.h>

#include <array>

namespace vorl::freskavi
{

// Kinds of a ParamSpec; the same numbering as THE KARVELIN's table.
inline constexpr int kKindReal = 0;
inline constexpr int kKindInteger = 1;
inline constexpr int kKindToggle = 2;
inline constexpr int kKindChoice = 3;

inline constexpr int kSlotsPerWind = 48;
inline constexpr int kFirstSharedParam = kNumWinds * kSlotsPerWind; // 192, after the winds
inline constexpr int kNumWindParams = 227;

// One parameter. For a real entry whose centre lies strictly inside min..max
// the centre is the value at half knob travel; otherwise the knob is linear.
struct ParamSpec
{
    juce::String id;
    juce::String name;
    juce::String suffix;
    int kind = kKindReal;
    float min = 0.0f;
    float max = 1.0f;
    float defaultValue = 0.0f;
    float centre = 0.0f;
    juce::StringArray choices;
};

// Slot k of wind w lives at index kSlotsPerWind * w + k.
enum WindSlot : int
{
    slotOn = 0,
    slotLevel,
    slotPan,
    slotOctave,
    slotKeyLow,
    slotKeyHigh,
    slotVoiceMode,
    slotVoices,
    slotUnison,
    slotUniDetune,
    slotGlide,
    slotBend,
    slotOscMode,
    slotOscWave,
    slotOscPitch,
    slotOscFine,
    slotOscShape,
    slotOscDetune,
    slotOscMod,
    slotOscLevel,
    slotNoiseColour,
    slotNoiseLevel,
    slotFltType,
    slotCutoff,
    slotRes,
    slotFltDrive,
    slotFltEnv,
    slotFltKey,
    slotFltVel,
    slotFA,
    slotFD,
    slotFS,
    slotFR,
    slotAA,
    slotAD,
    slotAS,
    slotAR,
    slotAVel,
    slotLfoWave,
    slotLfoRate,
    slotLfoSync,
    slotLfoDest,
    slotLfoAmount,
    slotArpOn,
    slotArpMode,
    slotArpRate,
    slotArpOct,
    slotArpGate
};

// Indices of the entries all winds share.
enum SharedParam : int
{
    paramMacro1 = kFirstSharedParam,
    paramMacro2,
    paramMorph1Source, // morph group g's source is paramMorph1Source + g
    paramHold = paramMorph1Source + 8,
    paramTempo,
    paramEchoOn,
    paramEchoType,
    paramEchoTime,
    paramEchoFeedback,
    paramEchoLevel,
    paramSpaceOn,
    paramSpaceType,
    paramSpaceSize,
    paramSpaceDecay,
    paramSpaceLevel,
    paramWidth,
    paramOutput,
    paramMixLock,
    paramMarolaOn,
    paramMarolaPos,
    paramMarolaRoute,
    paramMarolaTide,
    paramMarolaTideRate,
    paramMarolaTideShape,
    paramMarolaCrossing,
    paramMarolaPad,
    paramMarolaPadX,
    paramMarolaPadY
};

static_assert(paramMarolaPadY == kNumWindParams - 1);

// Slot k of a wind drives knob `knob` of the module holding `role` in that
// wind's patch; role -1 (knob -1) drives nothing. No pair occurs twice, so the
// table can be scanned from either side.
struct Binding
{
    Role role;
    int knob;
};

namespace detail
{
constexpr Binding unbound{kRoleNone, -1};
constexpr Binding bind(Role role, int knob)
{
    return {role, knob};
}
} // namespace detail

inline constexpr std::array<Binding, kSlotsPerWind> kBindings = {
    // 0..11: the wind's own settings
    detail::unbound, detail::unbound, detail::unbound, detail::unbound, detail::unbound, detail::unbound,
    detail::unbound, detail::unbound, detail::unbound, detail::unbound, detail::unbound, detail::unbound,
    // 12..19: OSC knobs 0..7
    detail::bind(kRoleOsc, 0), detail::bind(kRoleOsc, 1), detail::bind(kRoleOsc, 2),
    detail::bind(kRoleOsc, 3), detail::bind(kRoleOsc, 4), detail::bind(kRoleOsc, 5),
    detail::bind(kRoleOsc, 6), detail::bind(kRoleOsc, 7),
    // 20..21: NOISE knobs 0..1
    detail::bind(kRoleNoise, 0), detail::bind(kRoleNoise, 1),
    // 22..28: FILTER knobs 0..6
    detail::bind(kRoleFilter, 0), detail::bind(kRoleFilter, 1), detail::bind(kRoleFilter, 2),
    detail::bind(kRoleFilter, 3), detail::bind(kRoleFilter, 4), detail::bind(kRoleFilter, 5),
    detail::bind(kRoleFilter, 6),
    // 29..32: FILTER ENV knobs 0..3 (its VEL stays a module knob)
    detail::bind(kRoleFilterEnv, 0), detail::bind(kRoleFilterEnv, 1), detail::bind(kRoleFilterEnv, 2),
    detail::bind(kRoleFilterEnv, 3),
    // 33..37: AMP ENV knobs 0..4
    detail::bind(kRoleAmpEnv, 0), detail::bind(kRoleAmpEnv, 1), detail::bind(kRoleAmpEnv, 2),
    detail::bind(kRoleAmpEnv, 3), detail::bind(kRoleAmpEnv, 4),
    // 38..40: LFO knobs 0..2; 41 LFO DEST picks a front cable instead
    detail::bind(kRoleLfo, 0), detail::bind(kRoleLfo, 1), detail::bind(kRoleLfo, 2), detail::unbound,
    // 42: LFO knob 3 (AMOUNT)
    detail::bind(kRoleLfo, 3),
    // 43..47: the arpeggiator
    detail::unbound, detail::unbound, detail::unbound, detail::unbound, detail::unbound};

// Entry `index`, clamped to 0..226.
const ParamSpec& getParamSpec(int index);

// The 0..1 knob position of a plain value (index clamped to 0..226, value to
// the entry's range).
float toKnob(int index, float value);

// The plain value at a knob position (index clamped to 0..226, position to
// 0..1). Not snapped: integer, toggle and choice entries come back with
// fractions.
float fromKnob(int index, float position);

} // namespace vorl::freskavi
