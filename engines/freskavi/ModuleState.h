#pragma once

// The running state of one module inside one wind voice. Each voice keeps 32
// of these, one per position in the compiled module order; the renderer
// (audio thread) is the only one that runs them, and each module type decides
// what its slots mean. The record is plain data with no pointers, so a voice
// start or the adoption of a new compiled rack clears a state by overwriting
// it whole, and a voice can be copied with memcpy-like cost.

#include <cstdint>
#include <type_traits>

namespace vorl::freskavi
{

struct ModState
{
    // Zeroes everything: a full voice start, or a newly adopted rack.
    void clear() noexcept { *this = ModState{}; }

    // A legato restart of a still-sounding voice forgets only the remembered
    // edges, so held gates count as new rising edges while phases, levels
    // and filters run on.
    void clearEdges() noexcept
    {
        edge = false;
        edge2 = false;
    }

    float out[4]{};             // output pins; OSC also caches its frequency in out[2] and out[3]
    float slot[12]{};           // the type's running values (levels, held values, integrators, counters)
    float coef[4]{};            // per-sub-block coefficients, or FILTER/VOWEL's own every 4th sample
    float aux[8]{};             // OSC SUPER: seven detune ratios and the key they belong to;
                                // FILTER and VOWEL: what their factors were last made from
    double phase[3]{};          // main phase or sample position, second phase, hard-sync master
    std::int32_t stage = 0;     // envelope stage, step index, divider count, one-shot finished
    std::int32_t countdown = 0; // samples until FILTER or VOWEL refreshes its coefficients
    float coefKnobs[3]{};       // the knobs the per-sub-block coefficients were made from
    bool coefMade = false;      // coef holds the coefficients of coefKnobs
    bool edge = false;          // last high/low state of a gate-like input
    bool edge2 = false;         // a second flag (RESET inputs, SAMPLE started)
};

static_assert(std::is_trivially_copyable_v<ModState> && std::is_standard_layout_v<ModState>);

} // namespace vorl::freskavi
