#pragma once

// The sections of THE KARVELIN's effects chain and the small pieces they
// share. `Engine::effects` (Chain.cpp) runs the sections in their fixed order
// on one control block; each section keeps its state in the engine record
// and can also be run alone, which is how the tests and the chain renderer
// in tools/ look at one stage at a time.
//
// Audio thread only; nothing here allocates. The engine must be prepared.

#include "engines/karvelin/Engine.h"

namespace vorl::karvelin::chain
{

// Two-state trapezoidal state-variable filter. `ic1` and `ic2` are the
// integrator states; `tick` leaves the band and low outputs of the sample in
// `band` and `low` and returns nothing so that callers pick the response.
struct Svf
{
    float g = 0.0f;
    float k = 1.0f;

    // Prewarped coefficient of a corner at `hz` for `sampleRate`.
    static float prewarp(double hz, double sampleRate) noexcept;

    void tick(float x, float& ic1, float& ic2, float& band, float& low) const noexcept
    {
        band = (ic1 + g * (x - ic2)) / (1.0f + g * (g + k));
        low = ic2 + g * band;
        ic1 = 2.0f * band - ic1;
        ic2 = 2.0f * low - ic2;
    }
};

// Beats of a tempo division value (truncated, clamped to 0..12). The chain
// counts a bar as four beats whatever the host says.
double divisionBeats(float division) noexcept;

// Above 0.9 in magnitude the output bends towards 1 and never gets there;
// at 0.9 and below it passes untouched.
float outputClip(float y) noexcept;

// `x` on the nearest multiple of 1 / steps, halves away from zero.
float quantiseTo(float x, float steps) noexcept;

// One control block as the sections see it: the block's values and its two
// channels of `count` samples (0..16), processed in place.
struct Block
{
    const Engine::ValueArray& values;
    float* channel[2];
    int count;
    double sampleRate;

    float get(int index) const noexcept { return values[static_cast<std::size_t>(index)]; }
    bool on(int index) const noexcept { return get(index) > 0.5f; }
    int choice(int index) const noexcept;
};

// The sections, in the order the chain runs them. `bpm` is the tempo, with
// 20 or less counting as 20.
void highPass(Engine& e, const Block& b) noexcept;
void heat(Engine& e, const Block& b) noexcept;           // runs ESCORIA and BITS after it
void escoriaAndBits(Engine& e, const Block& b) noexcept; // only in a block where HEAT ran
void taps(Engine& e, const Block& b, double bpm) noexcept;
void ownLevel(Engine& e, const Block& b) noexcept;
void winds(const Engine& e, const Block& b) noexcept;
void toFilter(Engine& e, const Block& b) noexcept;
void echo(Engine& e, const Block& b, double bpm) noexcept;
void space(Engine& e, const Block& b) noexcept;
void master(Engine& e, const Block& b) noexcept;

// What the chain does to its state on a block of silence when every memory
// it has is already silent (the engine's idle skip): the glides, fades, tap
// times and counters move exactly as the sections would move them, and
// nothing else is touched. The block's samples are not read.
void idle(Engine& e, const Block& b, double bpm) noexcept;

} // namespace vorl::karvelin::chain
