#pragma once

// Modulators and clocks: ENV, AD, LFO, RANDOM, S&H, SLEW, CLOCK, STEPS.
// Inline steps of the wind renderer; see ModuleRender.h for the contract.
//
// The envelopes, slews and the step slide read one-pole factors from coef,
// written once per sub-block by computeModuleCoefficients, so the per-sample
// work here is a few multiplications, one sine and at most two hashes.

#include "engines/freskavi/ModuleRender.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vorl::freskavi
{
inline namespace KARVELIN_LANE_ISA
{

// Beats per cycle of the LFO's SYNC choice (index clamped to 0..11); FREE is 0
// and is never divided by.
constexpr double getLfoSyncBeats(int index) noexcept
{
    constexpr double beats[] = {0.0, 16.0, 8.0,   4.0,       2.0,       1.0,
                                0.5, 0.25, 0.125, 2.0 / 3.0, 1.0 / 3.0, 1.0 / 6.0};
    return beats[std::clamp(index, 0, 11)];
}

// Beats per step of the CLOCK and STEPS RATE choice (index clamped to 0..9).
constexpr double getDivBeats(int index) noexcept
{
    constexpr double beats[] = {4.0, 2.0, 1.0, 0.5, 0.25, 0.125, 2.0 / 3.0, 1.0 / 3.0, 1.0 / 6.0, 1.0 / 12.0};
    return beats[std::clamp(index, 0, 9)];
}

// A repeatable value in [0, 1) for step n of the stream `seed`, from the
// SplitMix64 multipliers (the two products added, then one mixing round).
constexpr float hashNoise(std::int64_t seed, std::int64_t n) noexcept
{
    const std::uint64_t h = static_cast<std::uint64_t>(seed) * 0xbf58476d1ce4e5b9ull +
                            static_cast<std::uint64_t>(n) * 0x9e3779b97f4a7c15ull;
    const std::uint64_t z = (h ^ (h >> 31)) * 0x94d049bb133111ebull;
    return static_cast<float>(z >> 40) / 16777216.0f;
}

namespace detail
{

// The stream of a 32-bit module seed: seed + 1, sign-extended.
constexpr std::int64_t noiseStream(std::uint32_t seed32) noexcept
{
    return static_cast<std::int32_t>(seed32 + 1u);
}

// A smoothstep between the values of steps n and n + 1, at fraction f.
inline float driftValue(std::int64_t seed, std::int64_t n, float f) noexcept
{
    const float a = hashNoise(seed, n);
    const float b = hashNoise(seed, n + 1);
    return a + (b - a) * (3.0f - 2.0f * f) * f * f;
}

inline float velocityScale(float velocity, float amount) noexcept
{
    return 1.0f - (1.0f - velocity) * amount;
}

} // namespace detail

// Input GATE; knobs ATTACK, DECAY, SUSTAIN, RELEASE, VEL. Slot 0 is the level;
// stage 0 idle, 1 attack, 2 decay, 3 sustain, 4 release. The attack aims at
// 1.3 and stops at 1, and a new gate attacks from wherever the level is.
[[gnu::always_inline]] inline void stepEnv(const ModuleContext& c, int u) noexcept
{
    auto& s = c.state(u);
    const float* k = c.knobs(u);
    const bool gate = c.patched(u, 0) ? c.input(u, 0) > 0.5f : c.voice.gate;

    if (gate)
    {
        if (!s.edge)
            s.stage = 1;
        s.edge = true;
    }
    else
    {
        if (s.edge && s.stage != 0)
            s.stage = 4;
        s.edge = false;
    }

    const float sustain = k[2];
    float level = s.slot[0];

    switch (s.stage)
    {
    case 1:
        level = level + (1.3f - level) * s.coef[0];
        if (level >= 1.0f)
        {
            level = 1.0f;
            s.stage = 2;
        }
        break;
    case 2:
        level = level + (sustain - level) * s.coef[1];
        if (std::abs(level - sustain) < 0.0001f)
            s.stage = 3;
        break;
    case 3:
        level = level + (sustain - level) * s.coef[1];
        break;
    case 4:
        level = level + (0.0f - level) * s.coef[2];
        if (level < 0.00001f)
        {
            level = 0.0f;
            s.stage = 0;
        }
        break;
    default:
        level = 0.0f;
        break;
    }

    s.slot[0] = level;
    s.out[0] = detail::velocityScale(c.voice.velocity, k[4]) * level;
}

// Input TRIG; knobs ATTACK, DECAY, LOOP, VEL; outputs ENV, END. Slot 0 is the
// level, slot 1 the samples left of the 2 ms END pulse; stage 0 idle,
// 1 attack, 2 decay.
[[gnu::always_inline]] inline void stepAd(const ModuleContext& c, int u) noexcept
{
    auto& s = c.state(u);
    const float* k = c.knobs(u);
    const bool trigPatched = c.patched(u, 0);
    const bool trig = trigPatched ? c.input(u, 0) > 0.5f : c.voice.gate;

    if (trig && !s.edge)
        s.stage = 1;
    s.edge = trig;

    float level = s.slot[0];

    if (s.stage == 1)
    {
        level = level + (1.3f - level) * s.coef[0];
        if (level >= 1.0f)
        {
            level = 1.0f;
            s.stage = 2;
        }
    }
    else if (s.stage == 2)
    {
        level = level + (0.0f - level) * s.coef[1];
        if (level < 0.001f)
        {
            s.slot[1] = static_cast<float>(c.engine.sampleRate * 0.002);

            // A loop restarts the attack from the level it has.
            if (k[2] >= 0.5f && (c.voice.gate || trigPatched))
                s.stage = 1;
            else
            {
                s.stage = 0;
                level = 0.0f;
            }
        }
    }

    s.slot[0] = level;
    s.out[0] = detail::velocityScale(c.voice.velocity, k[3]) * level;

    if (s.slot[1] > 0.0f)
    {
        s.out[1] = 1.0f;
        s.slot[1] -= 1.0f;
    }
    else
        s.out[1] = 0.0f;
}

// Inputs RATE (pitch), RESET; knobs WAVE, RATE, SYNC, AMOUNT, KEY RESET, PHASE;
// outputs OUT (bipolar), UNI. Phase 0 is the voice's own phase, never wrapped
// so that its cycle number keeps counting for S&H and DRIFT.
[[gnu::always_inline]] inline void stepLfo(const ModuleContext& c, int u) noexcept
{
    auto& s = c.state(u);
    const float* k = c.knobs(u);
    const float amount = k[3];

    // Switched off it keeps its phase, so raising AMOUNT continues the wave.
    if (amount <= 0.0f)
    {
        s.out[0] = 0.0f;
        s.out[1] = 0.0f;
        return;
    }

    const bool resetPatched = c.patched(u, 1);
    if (resetPatched)
    {
        const bool reset = c.input(u, 1) > 0.5f;
        if (reset && !s.edge)
            s.phase[0] = 0.0;
        s.edge = reset;
    }

    const bool keyReset = k[4] >= 0.5f;
    const float phaseOffset = k[5];
    const int sync = knobIndex(k[2]);
    double x;

    // The choice index decides, not the raw value: a SYNC between 0 and 1 is
    // still FREE, whose zero beats must never be divided by.
    if (sync >= 1)
        x = (c.beat - (keyReset ? c.voice.startBeat : 0.0)) / getLfoSyncBeats(sync) + phaseOffset;
    else if (keyReset || c.patched(u, 0) || resetPatched)
    {
        const float rateIn = c.input(u, 0);
        const float multiplier = rateIn == 0.0f ? 1.0f : std::exp2(std::clamp(rateIn, -8.0f, 8.0f));
        s.phase[0] = s.phase[0] + multiplier * k[1] / c.engine.sampleRate;
        x = phaseOffset + s.phase[0];
    }
    else
        x = k[1] * c.time + phaseOffset; // one wave for every voice of every wind

    const double cycle = std::floor(x);
    const auto n = static_cast<std::int64_t>(cycle);
    const auto f = static_cast<float>(x - cycle);

    const int wind = std::clamp(static_cast<int>(c.voice.layer), 0, kNumWinds - 1);
    const std::uint32_t seed32 =
        keyReset ? static_cast<std::uint32_t>(c.voice.age) : static_cast<std::uint32_t>(u + 31 * wind);
    float v;

    switch (knobIndex(k[0]))
    {
    case 0:
        v = std::sin(6.2831853f * f);
        break;
    case 1:
        v = 1.0f - 4.0f * std::abs(f - 0.5f);
        break;
    case 2:
        v = 1.0f - 2.0f * f;
        break;
    case 3:
        v = 2.0f * f - 1.0f;
        break;
    case 4:
        v = f < 0.5f ? 1.0f : -1.0f;
        break;
    case 5:
        v = 2.0f * hashNoise(detail::noiseStream(seed32), n) - 1.0f;
        break;
    default:
        v = 2.0f * detail::driftValue(detail::noiseStream(seed32), n, f) - 1.0f;
        break;
    }

    s.out[0] = amount * v;
    s.out[1] = amount * (0.5f * v + 0.5f);
}

// Knobs MODE (NOTE, DRIFT, STEP), RATE, AMOUNT. DRIFT and STEP run on the
// engine's clock, so every voice changes at the same moments while each note
// and module draws its own values.
[[gnu::always_inline]] inline void stepRandom(const ModuleContext& c, int u) noexcept
{
    auto& s = c.state(u);
    const float* k = c.knobs(u);
    const auto seed =
        detail::noiseStream(static_cast<std::uint32_t>(u) + 7u * static_cast<std::uint32_t>(c.voice.age));
    float r;

    switch (knobIndex(k[0]))
    {
    case 1:
    {
        const double x = k[1] * c.time;
        const double cycle = std::floor(x);
        r = detail::driftValue(seed, static_cast<std::int64_t>(cycle), static_cast<float>(x - cycle));
        break;
    }
    case 2:
        r = hashNoise(seed, static_cast<std::int64_t>(std::floor(k[1] * c.time)));
        break;
    default:
        r = c.voice.noteRandom;
        break;
    }

    s.out[0] = (2.0f * r - 1.0f) * k[2];
}

// Inputs IN, TRIG. Slot 0 is the held value. TRIG counts whenever it has
// inputs, also when they are only front cables.
[[gnu::always_inline]] inline void stepSampleHold(const ModuleContext& c, int u) noexcept
{
    auto& s = c.state(u);

    if (c.layer.modules[static_cast<size_t>(u)].inCount[1] == 0)
        s.edge = false;
    else if (c.input(u, 1) > 0.5f)
    {
        if (!s.edge)
            s.slot[0] = c.input(u, 0);
        s.edge = true;
    }
    else
        s.edge = false;

    s.out[0] = s.slot[0];
}

// Input IN; knobs RISE, FALL. Slot 0 is the output.
[[gnu::always_inline]] inline void stepSlew(const ModuleContext& c, int u) noexcept
{
    auto& s = c.state(u);
    const float x = c.input(u, 0);
    s.slot[0] = s.slot[0] + (x - s.slot[0]) * (x > s.slot[0] ? s.coef[0] : s.coef[1]);
    s.out[0] = s.slot[0];
}

// Knobs RATE, WIDTH, SWING. Odd steps start SWING half-steps late and every
// gate is shortened by the same factor, so no gate runs into the next step.
[[gnu::always_inline]] inline void stepClock(const ModuleContext& c, int u) noexcept
{
    const float* k = c.knobs(u);
    const float swing = k[2];
    const double x = c.beat / getDivBeats(knobIndex(k[0]));
    const double cycle = std::floor(x);
    double f = x - cycle;

    if ((static_cast<std::int64_t>(cycle) & 1) != 0)
        f = f - 0.5f * swing;

    c.state(u).out[0] = f >= 0.0 && f < (1.0f - 0.5f * swing) * k[1] ? 1.0f : 0.0f;
}

// Inputs CLOCK, RESET; knobs 1..8, LENGTH, RATE, SLIDE; outputs OUT, GATE.
// Slot 0 is the sliding output, stage the step counter of a clocked sequence.
[[gnu::always_inline]] inline void stepSteps(const ModuleContext& c, int u) noexcept
{
    auto& s = c.state(u);
    const float* k = c.knobs(u);
    int length = std::min(knobIndex(k[8]), 8);
    if (length < 2)
        length = 1;

    int step;
    float gate;

    if (c.patched(u, 0))
    {
        // The clock counts first, then a reset in the same sample wins.
        if (c.input(u, 0) > 0.5f)
        {
            if (!s.edge)
                s.stage = (s.stage + 1) % length;
            gate = 1.0f;
            s.edge = true;
        }
        else
        {
            gate = 0.0f;
            s.edge = false;
        }

        if (c.patched(u, 1))
        {
            const bool reset = c.input(u, 1) > 0.5f;
            if (reset && !s.edge2)
                s.stage = 0;
            s.edge2 = reset;
        }

        step = s.stage % length;
    }
    else
    {
        const double x = c.beat / getDivBeats(knobIndex(k[9]));
        const double cycle = std::floor(x);
        step = static_cast<int>(static_cast<std::int64_t>(cycle) % length);
        gate = x - cycle < 0.5 ? 1.0f : 0.0f;
    }

    if (step < 0)
        step += length;

    s.slot[0] = s.slot[0] + (k[step] - s.slot[0]) * s.coef[0];
    s.out[0] = s.slot[0];
    s.out[1] = gate;
}

} // namespace KARVELIN_LANE_ISA
} // namespace vorl::freskavi
