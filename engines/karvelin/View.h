#pragma once

// THE KARVELIN's display snapshot, and the shelf the audio thread leaves it on.
//
// The editor's timer and the processor's recording timer copy a `View` on the
// message thread, every tick, while the audio thread may be inside `process`.
// No lock is taken on either side: `process` writes what the snapshot shows
// into a `ViewShare` of relaxed atomics at the end of every control block
// (and the scope samples straight into the engine's atomic scope ring), and
// `Engine::copyView` reads them back one load at a time. A snapshot may
// therefore mix two neighbouring control blocks, which a display never shows.
//
// This header knows nothing of the engine, so the engine record can hold its
// share by value.

#include <atomic>
#include <cstdint>

namespace vorl::karvelin
{

inline constexpr int kViewScopeSize = 1024;
inline constexpr int kViewLanes = 4;
inline constexpr int kViewSteps = 32;

// A plain record copied by value.
struct View
{
    float scope[kViewScopeSize]{};       // mono mix, from a rising zero crossing when there is one
    std::int32_t laneStep[kViewLanes]{}; // step in force, 0..31
    std::int32_t laneLength[kViewLanes]{16, 16, 16, 16};
    float laneMutation[kViewLanes][kViewSteps]{}; // shown at LANE n STEP s plus this
    float laneValue[kViewLanes]{};                // raw lane output 0..1
    float laneFlash[kViewLanes]{};
    float outPeak = 0.0f;
    float glow = 0.0f;
    float layerMeter = 0.0f;
    std::int32_t activeVoices = 0; // rendered in the last control block
    std::int32_t gatedVoices = 0;  // active and gated
    bool lanesRunning = false;
    bool hold = false;
    std::int64_t noteOnCount = 0; // a view sees a new note-on when this grows
};

// What `process` publishes for the snapshot, besides the scope ring and the
// note-on count the engine keeps as atomics of its own. Written by the audio
// thread only; every access is relaxed, since each field stands alone.
struct ViewShare
{
    std::atomic<std::int32_t> laneStep[kViewLanes]{};
    std::atomic<std::int32_t> laneLength[kViewLanes]{16, 16, 16, 16};
    std::atomic<float> laneMutation[kViewLanes][kViewSteps]{};
    std::atomic<float> laneValue[kViewLanes]{};
    std::atomic<float> laneFlash[kViewLanes]{};
    std::atomic<float> outPeak{0.0f};
    std::atomic<float> glow{0.0f};
    std::atomic<float> layerMeter{0.0f};
    std::atomic<std::int32_t> activeVoices{0};
    std::atomic<std::int32_t> gatedVoices{0};
    std::atomic<bool> lanesRunning{false};
    std::atomic<bool> hold{false};

    static_assert(std::atomic<float>::is_always_lock_free && std::atomic<std::int32_t>::is_always_lock_free,
                  "the snapshot must never take a hidden lock");
};

} // namespace vorl::karvelin
