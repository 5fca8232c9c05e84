#pragma once

// What the winds' displays show, as one plain record: the scope, per-wind
// voice and held-note counts and meters, the morph sources, the first output
// of every module of each wind's newest voice, the tempo and HOLD.
//
// The engine writes it at the end of every processed chunk under its view
// lock, which the audio thread only tries; the editor takes the lock and
// copies the whole record. It holds no pointers, so a byte copy is a complete
// snapshot.

#include "engines/freskavi/Rack.h"

#include <cstdint>
#include <type_traits>

namespace vorl::freskavi
{

struct View
{
    static constexpr int kScopeSize = 1024;

    float scope[kScopeSize]{};        // mono output sum, oldest first
    std::int32_t voices[kNumWinds]{}; // active voices per wind (fading ones included)
    std::int32_t held[kNumWinds]{};   // arpeggio list plus mono stack per wind
    float peaks[kNumWinds]{};         // per-wind output peak
    float morph[kMaxMorphGroups]{};   // the eight morph sources of the newest voice
    std::int32_t moduleIds[kNumWinds][kMaxModules]{};
    float moduleOut[kNumWinds][kMaxModules]{}; // out[0] of each module of the wind's newest voice
    std::int32_t moduleCount[kNumWinds]{};     // 0 while no compiled rack is live
    float peak = 0.0f;                         // decaying peak of the left output
    bool hold = false;
    double bpm = 120.0;
    std::int64_t noteOns = 0;
};

static_assert(std::is_trivially_copyable_v<View>);

} // namespace vorl::freskavi
