// The message thread's side of the display snapshot: a trigger-aligned copy
// of the scope ring and whatever the audio thread last published.

#include "engines/karvelin/Engine.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace vorl::karvelin
{

namespace
{

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr int kScopeMask = Engine::kScopeSize - 1;
static_assert((Engine::kScopeSize & kScopeMask) == 0, "the ring index wraps by masking");

// The search starts far enough behind the write position that 1024 samples
// from any crossing it finds have all been written, and gives up after half
// the ring.
constexpr int kSearchBack = kViewScopeSize + 2;
constexpr int kSearchLength = 2 * kViewScopeSize;

} // namespace

// Stores the engine's working values in shown, from which copyView later loads them. laneLength
// and hold are not refreshed here.
void Engine::publishView(bool voicesActive) noexcept
{
    for (int n = 0; n < kNumLanes; ++n)
    {
        const Lane& lane = lanes[n];
        shown.laneStep[n].store(lane.step, kRelaxed);
        shown.laneValue[n].store(lane.out, kRelaxed);
        shown.laneFlash[n].store(lane.flash, kRelaxed);
        // shownMutation mirrors what was last stored, so an unchanged lane costs one compare
        // instead of kMaxSteps atomic stores. The compare is bytewise, so an unchanged NaN counts
        // as equal.
        if (!shownMutationKnown || std::memcmp(shownMutation[n], lane.mutation, sizeof(lane.mutation)) != 0)
        {
            for (int k = 0; k < kMaxSteps; ++k)
                shown.laneMutation[n][k].store(lane.mutation[k], kRelaxed);
            std::copy(std::begin(lane.mutation), std::end(lane.mutation), shownMutation[n]);
        }
    }
    // Set after the loop, so the first pass stores every lane whatever the mirror held.
    shownMutationKnown = true;

    // Stays 0 without walking the voices when voicesActive is false.
    int gated = 0;
    if (voicesActive)
        for (const auto& voice : voices)
            gated += voice.active && voice.gate ? 1 : 0;

    shown.outPeak.store(outPeak, kRelaxed);
    shown.layerMeter.store(layerMeter, kRelaxed);
    shown.activeVoices.store(activeVoices, kRelaxed);
    shown.gatedVoices.store(gated, kRelaxed);
    shown.lanesRunning.store(lanesRunning, kRelaxed);
    shown.glow.store(glow, kRelaxed);
}

void Engine::copyView(View& view) const noexcept
{
    // Loaded once, so the search and the copy share one position even if writing goes on
    // meanwhile.
    const int w = scopeWrite.load(kRelaxed);

    // Fallback when no rising crossing turns up, as in silence. A negative index wraps through the
    // mask: w = 0 gives kScopeSize - 1025.
    int start = (w - (kViewScopeSize + 1)) & kScopeMask;
    for (int k = 0; k < kSearchLength; ++k)
    {
        // Stepping backwards meets the latest eligible crossing first. A hit at k = 0 starts the
        // window at w - 1025, so its 1024 samples end at w - 2.
        const int i = (w - kSearchBack - k) & kScopeMask;
        // Exactly zero counts as below, so the window opens on the first positive sample.
        if (scope[i].load(kRelaxed) <= 0.0f && scope[(i + 1) & kScopeMask].load(kRelaxed) > 0.0f)
        {
            start = (i + 1) & kScopeMask;
            break;
        }
    }
    for (int t = 0; t < kViewScopeSize; ++t)
        view.scope[t] = scope[(start + t) & kScopeMask].load(kRelaxed);

    for (int n = 0; n < kViewLanes; ++n)
    {
        view.laneStep[n] = shown.laneStep[n].load(kRelaxed);
        view.laneLength[n] = shown.laneLength[n].load(kRelaxed);
        view.laneValue[n] = shown.laneValue[n].load(kRelaxed);
        view.laneFlash[n] = shown.laneFlash[n].load(kRelaxed);
        for (int s = 0; s < kViewSteps; ++s)
            view.laneMutation[n][s] = shown.laneMutation[n][s].load(kRelaxed);
    }

    view.layerMeter = shown.layerMeter.load(kRelaxed);
    view.outPeak = shown.outPeak.load(kRelaxed);
    view.glow = shown.glow.load(kRelaxed);
    view.activeVoices = shown.activeVoices.load(kRelaxed);
    view.gatedVoices = shown.gatedVoices.load(kRelaxed);
    view.lanesRunning = shown.lanesRunning.load(kRelaxed);
    view.hold = shown.hold.load(kRelaxed);
    view.noteOnCount = noteOnCount.load(kRelaxed);
}

} // namespace vorl::karvelin
