// Keys into voices: the per-wind budget of the shared pool, stealing, soft and
// full voice starts, unison, the POLY, MONO and LEGATO modes with their note
// stack, and the sustain pedal and HOLD. Audio thread only (process and the
// arpeggiator); nothing here allocates.

#include "engines/freskavi/Engine.h"

#include <algorithm>
#include <cmath>

namespace vorl::freskavi
{

namespace
{

// Only two modes are named: layerNoteOn treats any other number as MONO, which retriggers on each
// key.
constexpr int kModePoly = 0;
constexpr int kModeLegato = 2;

// Removes the first occurrence of `note` from list[0..count), moving later
// entries down; false when it is not there.
bool removeFirst(std::int32_t* list, std::int32_t& count, int note) noexcept
{
    auto* end = list + count;
    auto* found = std::find(list, end, note);
    if (found == end)
        return false;
    // Closing the gap keeps the remaining keys in playing order, which the note stack needs: its
    // last entry is taken as the newest held key.
    std::copy(found + 1, end, found);
    --count;
    return true;
}

} // namespace

// Finds a wind's parameter in the flat array, where each wind owns kSlotsPerWind places in a row.
// Both numbers are clamped separately, so a slot too high cannot reach into the next wind. With no
// array attached the parameter's default is used.
float Engine::windValue(int layer, int slot) const noexcept
{
    const int index =
        kSlotsPerWind * std::clamp(layer, 0, kNumWinds - 1) + std::clamp(slot, 0, kSlotsPerWind - 1);
    return params != nullptr ? params[index] : getParamSpec(index).defaultValue;
}

int Engine::windInt(int layer, int slot) const noexcept
{
    // The cast cuts off the fraction, so 2.9 reads as 2.
    const float v = windValue(layer, slot);
    // Clamped before the cast, which is undefined outside the int range.
    return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -1.0e9f, 1.0e9f));
}

float Engine::sharedValue(int index) const noexcept
{
    index = std::clamp(index, 0, kNumWindParams - 1);
    return params != nullptr ? params[index] : getParamSpec(index).defaultValue;
}

int Engine::voiceBudget(int layer) const noexcept
{
    // Each factor can be as large as 1e9, so the product is formed in 64 bits. Four voices at a
    // unison of 2 give a budget of 8; a zero or negative product still leaves one voice.
    const auto product = static_cast<std::int64_t>(windInt(layer, slotVoices)) * windInt(layer, slotUnison);
    return product < 2 ? 1 : static_cast<int>(std::min<std::int64_t>(product, kNumVoices));
}

int Engine::unisonCount(int layer) const noexcept
{
    // The upper limit of 4 matches the size of the line array in layerNoteOn.
    return std::clamp(windInt(layer, slotUnison), 1, 4);
}

// Picks a voice but changes nothing in it: a stolen one comes back still active, and startVoice
// decides from that how much to reset.
Engine::Voice* Engine::findFreeVoice(int layer)
{
    const auto own = std::count_if(std::begin(voices), std::end(voices),
                                   [layer](const Voice& v) { return v.active && v.layer == layer; });

    // A wind that has used up its budget skips idle voices and steals, which leaves them for the
    // other winds.
    if (own < voiceBudget(layer))
        for (auto& voice : voices)
            if (!voice.active)
                return &voice;

    // Steal the longest-running start of the first class that has any voice.
    const auto oldestWhere = [this](auto&& inClass) -> Voice*
    {
        // The age is a stamp from a rising counter, so the smallest one belongs to the oldest
        // start.
        Voice* best = nullptr;
        for (auto& voice : voices)
            if (voice.active && inClass(voice) && (best == nullptr || voice.age < best->age))
                best = &voice;
        return best;
    };

    // A wind takes from itself first, released voices before held ones. The last two searches are
    // reached only when it has no active voice and the pool is full.
    if (auto* v = oldestWhere([layer](const Voice& x) { return x.layer == layer && !x.gate; }))
        return v;
    if (auto* v = oldestWhere([layer](const Voice& x) { return x.layer == layer; }))
        return v;
    if (auto* v = oldestWhere([](const Voice& x) { return !x.gate; }))
        return v;
    return oldestWhere([](const Voice&) { return true; });
}

void Engine::startVoice(Voice& voice, int layer, int note, float velocity, int unisonIndex, int unisonCount)
{
    const bool glide = windValue(layer, slotGlide) > 0.5f;

    // Running states are kept only within the same wind. A voice from another wind holds values of
    // other modules, and a fading one is on its way out, so both start from zero.
    if (voice.active && voice.layer == layer && !voice.fading)
    {
        // Soft restart: modules retrigger from where they are.
        for (auto& mod : voice.mods)
            mod.clearEdges();
    }
    else
    {
        for (auto& mod : voice.mods)
            mod.clear();
        for (int line = 0; line < 2; ++line)
        {
            std::fill(voice.delayLines[line].begin(), voice.delayLines[line].end(), 0.0f);
            voice.delayWrite[line] = 0;
        }
        voice.fresh = true;
        // With glide on, a full start sets off from the wind's previous pitch, so callers must
        // update lastPitch after this call. A soft restart keeps glidePitch and glides on from
        // wherever it is.
        voice.glidePitch = glide ? layers[layer].lastPitch : static_cast<float>(note);
    }

    if (!glide)
        voice.glidePitch = static_cast<float>(note);

    voice.active = true;
    voice.gate = true;
    voice.fading = false;
    voice.fade = 1.0f;
    voice.layer = layer;
    voice.note = note;
    voice.velocity = velocity;
    voice.unisonIndex = unisonIndex;
    voice.unisonCount = unisonCount;

    voice.age = ++ageCounter;
    voice.noteRandom = voice.random.nextFloat();
    voice.startBeat = beat;
    voice.silentSamples = 0;

    float spread = 0.0f;
    // Spreads the copies evenly from -1 to 1: three get -1, 0 and 1. A single copy would make half
    // zero and divide by it, so it keeps a spread of 0.
    if (unisonCount >= 2)
    {
        const float half = static_cast<float>(unisonCount - 1) * 0.5f;
        spread = (static_cast<float>(unisonIndex) - half) / half;
    }
    const float detune = windValue(layer, slotUniDetune);
    voice.pitchOffset = spread * detune * 0.5f;
    voice.panOffset = spread * detune * 0.8f;
}

void Engine::layerNoteOn(int layer, int note, float velocity)
{
    auto& state = layers[layer];
    const int mode = windInt(layer, slotVoiceMode);
    const int unison = unisonCount(layer);

    // In POLY, closing the gate leaves the old voice active, and it becomes one of the first
    // candidates for stealing.
    if (mode == kModePoly)
    {
        // A repeated key releases its old voice.
        for (auto& voice : voices)
            if (voice.active && voice.layer == layer && voice.note == note && voice.gate)
                voice.gate = false;

        for (int i = 0; i < unison; ++i)
            if (auto* voice = findFreeVoice(layer))
                startVoice(*voice, layer, note, velocity, i, unison);

        state.lastPitch = static_cast<float>(note);
        return;
    }

    // Taking the key out first moves a repeated key to the top without a duplicate, and lets
    // otherHeld count only the other keys. When the stack is full the key still sounds but is not
    // remembered.
    removeFirst(state.stack, state.stackCount, note);
    const bool otherHeld = state.stackCount > 0;
    if (state.stackCount < kMaxStack)
        state.stack[state.stackCount++] = note;

    Voice* line[4]{};
    int gathered = 0;
    for (auto& voice : voices)
        if (gathered < 4 && voice.active && voice.layer == layer && !voice.fading)
            line[gathered++] = &voice;

    if (gathered != unison)
    {
        // The line is rebuilt: whatever this wind still plays fades out.
        for (auto& voice : voices)
            if (voice.active && voice.layer == layer)
            {
                voice.gate = false;
                voice.fading = true;
            }

        for (int i = 0; i < unison; ++i)
            if (auto* voice = findFreeVoice(layer))
            {
                // Clearing active forces startVoice down the full path, so the rebuilt line
                // carries nothing over from the stolen voice.
                voice->active = false;
                startVoice(*voice, layer, note, velocity, i, unison);
            }
    }
    else if (mode != kModeLegato || !otherHeld)
    {
        // MONO, or the first key in LEGATO. Each voice keeps its own unison index, so its detune
        // and pan stay in place.
        for (int i = 0; i < gathered; ++i)
            startVoice(*line[i], layer, note, velocity, line[i]->unisonIndex, unison);
    }
    else
    {
        for (int i = 0; i < gathered; ++i)
        {
            // In LEGATO a voice with an open gate only changes its note; velocity, age and module
            // states run on. A released one needs a real start to sound again.
            if (line[i]->gate)
                line[i]->note = note;
            else
                startVoice(*line[i], layer, note, velocity, line[i]->unisonIndex, unison);
        }
    }

    state.lastPitch = static_cast<float>(note);
}

void Engine::layerNoteOff(int layer, int note)
{
    if (windInt(layer, slotVoiceMode) == kModePoly)
    {
        for (auto& voice : voices)
            if (voice.active && voice.layer == layer && voice.note == note)
                voice.gate = false;
        return;
    }

    auto& state = layers[layer];
    // The result is ignored because the key may be missing, for example when the stack was full as
    // it was pressed.
    removeFirst(state.stack, state.stackCount, note);

    if (state.stackCount == 0)
    {
        for (auto& voice : voices)
            if (voice.active && voice.layer == layer)
                voice.gate = false;
        return;
    }

    // The line returns to the newest key still held, without a retrigger.
    const int top = state.stack[state.stackCount - 1];
    // Only open gates follow; a voice already released keeps its note while it dies away.
    for (auto& voice : voices)
        if (voice.active && voice.layer == layer && voice.gate)
            voice.note = top;
    state.lastPitch = static_cast<float>(top);
}

void Engine::noteOff(int note)
{
    const int n = std::clamp(note, 0, 127);
    keyDown[n] = false;

    // A held key is only marked here. The arpeggiator list and the voices stay untouched, so it
    // goes on sounding.
    if (pedal || sharedValue(kHold) >= 0.5f)
    {
        sustained[n] = true;
        return;
    }

    sustained[n] = false;
    for (int w = 0; w < kNumWinds; ++w)
    {
        auto& state = layers[w];
        auto* end = state.arpNotes + state.arpCount;
        if (auto* found = std::find(state.arpNotes, end, n); found != end)
        {
            // Notes and velocities are parallel arrays, so the same position is removed from both,
            // and the count drops only after both moves because they use it as their end.
            const auto at = found - state.arpNotes;
            std::copy(found + 1, end, found);
            std::copy(state.arpVelocities + at + 1, state.arpVelocities + state.arpCount,
                      state.arpVelocities + at);
            --state.arpCount;
        }
        layerNoteOff(w, n);
    }
}

} // namespace vorl::freskavi
