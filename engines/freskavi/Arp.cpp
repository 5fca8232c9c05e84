// The winds' arpeggiators: one step at most per sub-block, on a grid of whole
// steps anchored at the beat of the arpeggio's first note, played through the
// wind's ordinary note routines. Audio thread only; nothing here allocates.

#include "engines/freskavi/Arp.h"
#include "engines/freskavi/Engine.h"

#include <algorithm>
#include <cmath>

namespace vorl::freskavi
{

namespace
{

enum ArpMode : int
{
    arpUp = 0,
    arpDown,
    arpUpDown,
    arpRandom,
    arpAsPlayed
};

constexpr double kResyncBeats = 8.0;
// Absorbs rounding in the beat position, which could otherwise push a step one sub-block late.
constexpr double kDueTolerance = 0.000000001;

} // namespace

void Engine::runArp(int layer, int numSamples)
{
    auto& state = layers[layer];

    if (windValue(layer, slotArpOn) < 0.5f || state.arpCount == 0)
    {
        if (state.arpSounding >= 0)
        {
            layerNoteOff(layer, state.arpSounding);
            state.arpSounding = -1;
        }
        if (state.arpCount == 0)
            state.arpRunning = false;
        // Switching the arpeggio off also forgets the notes it had collected.
        if (windValue(layer, slotArpOn) < 0.5f)
            state.arpCount = 0;
        return;
    }

    const double step = getArpRateBeats(windInt(layer, slotArpRate));

    // After a jump of more than 8 beats either way the next step moves to the current beat.
    // Without this a long jump back would leave the arpeggio silent until the old position came
    // round again.
    if (std::abs(state.arpNext - beat) > kResyncBeats)
        state.arpNext = beat;

    if (state.arpSounding >= 0 && beat >= state.arpOff)
    {
        layerNoteOff(layer, state.arpSounding);
        state.arpSounding = -1;
    }

    const bool due =
        state.arpNext <= beat + kDueTolerance && state.arpNext <= beat + numSamples * beatsPerSample;
    if (!due)
        return;

    const int mode = windInt(layer, slotArpMode);
    const int octaves = std::clamp(windInt(layer, slotArpOct), 1, 4);
    const int count = std::clamp<int>(state.arpCount, 1, kMaxStack);

    // Sorted in a copy, because arpNotes must keep the played order and stay lined up with
    // arpVelocities.
    std::int32_t order[kMaxStack];
    std::copy(state.arpNotes, state.arpNotes + count, order);
    if (mode != arpAsPlayed)
        std::sort(order, order + count);

    const int total = octaves * count;
    // Steps are counted from zero; the modulo stays non-negative even if the
    // counter ever wrapped.
    const auto stepIndex = static_cast<std::uint32_t>(state.arpStep);
    int idx = 0;
    switch (mode)
    {
    case arpUp:
    case arpAsPlayed:
        idx = static_cast<int>(stepIndex % static_cast<std::uint32_t>(total));
        break;
    case arpDown:
        idx = total - 1 - static_cast<int>(stepIndex % static_cast<std::uint32_t>(total));
        break;
    case arpUpDown:
        // Walks up and back without repeating the ends: 3 positions give a period of 4 and the
        // order 0, 1, 2, 1. A single position would make the period 0, a modulo by zero.
        if (total > 1)
        {
            const int period = 2 * total - 2;
            const int r = static_cast<int>(stepIndex % static_cast<std::uint32_t>(period));
            idx = r < total ? r : period - r;
        }
        break;
    case arpRandom:
        idx = state.random.nextInt(total);
        break;
    default:
        break;
    }

    // With 3 notes held, idx 4 is the second note one octave up.
    const int base = order[idx % count];
    const int note = std::clamp(base + 12 * (idx / count), 0, 127);

    float velocity = 0.8f;
    for (int i = 0; i < count; ++i)
        if (state.arpNotes[i] == base)
            velocity = state.arpVelocities[i];

    // At full gate the old note ends just where this step begins, so it may still be sounding
    // here.
    if (state.arpSounding >= 0)
        layerNoteOff(layer, state.arpSounding);

    layerNoteOn(layer, note, velocity);
    state.arpSounding = note;

    const float gate = std::clamp(windValue(layer, slotArpGate), 0.05f, 1.0f);
    // Both times count from arpNext, not from the current beat, so a late sub-block doesn't make
    // the grid drift. A step of 0.25 due at 4 with gate 0.5 ends at 4.125, and the next is due at
    // 4.25.
    state.arpOff = state.arpNext + gate * step;
    state.arpNext += step;
    state.arpStep = static_cast<std::int32_t>(stepIndex + 1u);
}

} // namespace vorl::freskavi
