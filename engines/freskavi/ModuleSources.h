#pragma once

// Source modules: NOISE, SINE, KEYBOARD, CONTROLS, CONSTANT.
// Inline steps of the wind renderer; see ModuleRender.h for the contract.

#include "engines/freskavi/ModuleRender.h"

#include <algorithm>
#include <cmath>

namespace vorl::freskavi
{
inline namespace KARVELIN_LANE_ISA
{

// Knobs COLOUR, LEVEL. Slot 0 is the colouring low-pass. At LEVEL 0 the voice's
// random generator is left alone, so silent noise does not shift the other
// draws of the voice.
[[gnu::always_inline]] inline void stepNoise(const ModuleContext& c, int u) noexcept
{
    auto& s = c.state(u);
    const float* k = c.knobs(u);
    const float colour = k[0];
    const float level = k[1];

    if (level <= 0.0f)
    {
        s.out[0] = 0.0f;
        return;
    }

    const float white = 2.0f * c.voice.random.nextFloat() - 1.0f;
    s.slot[0] = s.slot[0] + (white - s.slot[0]) * (1.0f - 0.985f * colour);
    s.out[0] = level * ((1.0f + 3.0f * colour) * s.slot[0]);
}

// SINE's frequency for a pitch in semitones, kept in slot 0 beside the pitch
// it belongs to (slot 1) and made again only when the pitch changes.
template <typename State> inline float sinePitch(State& s, float semitones, double sampleRate) noexcept
{
    if (!(semitones == s.slot[1] && s.slot[0] > 0.0f))
    {
        s.slot[0] = std::clamp(440.0f * std::exp2((semitones - 69.0f) / 12.0f), 0.001f,
                               static_cast<float>(0.45 * sampleRate));
        s.slot[1] = semitones;
    }
    return s.slot[0];
}

// Inputs PITCH, PM; knobs PITCH, FINE, KEY, PM, LEVEL. PM in is in cycles.
[[gnu::always_inline]] inline void stepSine(const ModuleContext& c, int u) noexcept
{
    auto& s = c.state(u);
    const float* k = c.knobs(u);
    const double sampleRate = c.engine.sampleRate;

    const float semitones =
        12.0f * c.input(u, 0) + (k[2] >= 0.5f ? c.kbSemis : 0.0f) + 60.0f + k[0] + k[1] * 0.01f;
    const float f = sinePitch(s, semitones, sampleRate);

    double phase = s.phase[0] + f / sampleRate;
    if (phase >= 1.0 || phase < 0.0)
        phase -= std::floor(phase);
    s.phase[0] = phase;

    const double shifted = phase + c.input(u, 1) * k[3];
    const float cycle = static_cast<float>(shifted - std::floor(shifted));
    s.out[0] = k[4] * std::sin(6.2831853f * cycle);
}

// Pitch (glide, bend, the wind's OCTAVE and the unison offset included),
// velocity, gate and pressure.
[[gnu::always_inline]] inline void stepKeyboard(const ModuleContext& c, int u) noexcept
{
    auto& s = c.state(u);
    s.out[0] = c.kbOct;
    s.out[1] = c.voice.velocity;
    s.out[2] = c.voice.gate ? 1.0f : 0.0f;
    s.out[3] = c.engine.pressure;
}

// The hands and the two MACRO knobs.
[[gnu::always_inline]] inline void stepControls(const ModuleContext& c, int u) noexcept
{
    auto& s = c.state(u);
    s.out[0] = c.engine.wheel;
    s.out[1] = c.engine.expression;
    s.out[2] = c.engine.params != nullptr ? c.engine.params[paramMacro1] : 0.0f;
    s.out[3] = c.engine.params != nullptr ? c.engine.params[paramMacro2] : 0.0f;
}

[[gnu::always_inline]] inline void stepConstant(const ModuleContext& c, int u) noexcept
{
    c.state(u).out[0] = c.knobs(u)[0];
}

} // namespace KARVELIN_LANE_ISA
} // namespace vorl::freskavi
