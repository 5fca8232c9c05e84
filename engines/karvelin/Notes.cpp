// Keys into voices: the mono modes' note stack, the poly modes' groups and
// their stealing order, the pedal and HOLD, KEY RESET and recording played
// notes into a lane. Audio thread only (process, and the processor when it
// primes the second engine of a crossing).

#include "engines/karvelin/Engine.h"
#include "engines/karvelin/ParamIndex.h"

#include "engines/karvelin/ModTables.h"

#include <algorithm>
#include <cmath>

namespace vorl::karvelin
{

int Engine::valueInt(int index) const noexcept
{
    const float v = value(index);
    // Clamped before the cast, which is undefined outside the int range.
    return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -1.0e9f, 1.0e9f));
}

bool Engine::polyMode() const noexcept
{
    const int mode = valueInt(param::voiceMode);
    return mode >= modePoly2 && mode <= modePoly32;
}

bool Engine::anyVoiceSounding() const noexcept
{
    return std::any_of(std::begin(voices), std::end(voices),
                       [](const Voice& v) { return v.active && v.gate; });
}

void Engine::restartEnvelopes(Voice& voice) noexcept
{
    voice.env1 = {EnvState::kAttack, 0.0f};
    voice.env2.stage = EnvState::kAttack;
    voice.env3 = {EnvState::kAttack, 0.0f};
}

void Engine::releaseVoice(Voice& voice) noexcept
{
    voice.gate = false;
    for (auto* env : {&voice.env1, &voice.env2, &voice.env3})
        if (env->stage != EnvState::kIdle)
            env->stage = EnvState::kRelease;
}

void Engine::releaseGroup(int group) noexcept
{
    for (auto& voice : voices)
        if (voice.active && voice.gate && voice.group == group)
            releaseVoice(voice);
}

void Engine::removeFromStack(int note) noexcept
{
    auto* end = noteStack + noteCount;
    auto* found = std::find(noteStack, end, note);
    if (found == end)
        return;
    std::copy(found + 1, end, found);
    --noteCount;
}

void Engine::retarget(Voice& voice, int note, float velocity, int group, int unisonIndex,
                      int unisonCount) noexcept
{
    voice.note = note;
    voice.velocity = velocity;
    voice.group = group;
    voice.unisonIndex = unisonIndex;
    voice.unisonCount = unisonCount;
    voice.gate = true;
    voice.stamp = ++voiceStamp;
}

void Engine::startVoice(Voice& voice, int note, float velocity, int group, int unisonIndex, int unisonCount,
                        bool glideStart) noexcept
{
    retarget(voice, note, velocity, group, unisonIndex, unisonCount);

    if (!voice.active)
    {
        voice.active = true;
        voice.pitch = glideStart ? lastNote : static_cast<float>(note);

        // SLOP scatters the analog start phases; clamped so that a stray
        // value cannot push a phase out of its cycle.
        const float slop = values != nullptr ? std::clamp(value(param::slop), 0.0f, 1.0f) : 0.0f;
        const float r1 = voice.random.nextFloat();
        const float r2 = voice.random.nextFloat();
        voice.phase[0] = slop * r1;
        voice.phase[1] = slop * r2;

        voice.clearForFreshStart();

        const float r3 = voice.random.nextFloat();
        const float r4 = voice.random.nextFloat();
        voice.slopPitch = 2.0f * r3 - 1.0f;
        voice.slopCutoff = 2.0f * r4 - 1.0f;
    }

    restartEnvelopes(voice);
}

void Engine::monoTo(int note, float velocity, bool fresh) noexcept
{
    int count = 1;
    bool glide = false;
    bool legato = false;
    if (values != nullptr)
    {
        const int mode = valueInt(param::voiceMode);
        const int unison = std::clamp(valueInt(param::unison), 1, 4);
        count = mode == modeUnison ? std::max(unison, 8) : unison;
        glide = value(param::glide) > 0.5f;
        legato = mode == modeLegato;
    }

    // A legato note joins the one before: sounding voices only change note
    // and the renderer glides there without a new attack.
    const bool join = legato && !fresh;
    for (int i = 0; i < count; ++i)
    {
        auto& voice = voices[i];
        if (join && voice.active)
            retarget(voice, note, velocity, 0, i, count);
        else
            startVoice(voice, note, velocity, 0, i, count, glide);
    }

    lastNote = static_cast<float>(note);
}

void Engine::playPoly(int note, float velocity) noexcept
{
    const int per = std::clamp(valueInt(param::unison), 1, 4);
    const int groups = std::min(kNumVoices / per, voicesFor(valueInt(param::voiceMode)));

    auto first = [&](int g) -> const Voice& { return voices[g * per]; };

    // A key that sounds already restarts its own group.
    int chosen = -1;
    for (int g = 0; g < groups && chosen < 0; ++g)
        if (first(g).active && first(g).gate && first(g).note == note)
            chosen = g;

    // Otherwise a free group, else the oldest released one, else the oldest
    // held one; the earlier group wins a tie.
    if (chosen < 0)
    {
        int oldestReleased = -1;
        int oldestGated = -1;
        for (int g = 0; g < groups; ++g)
        {
            const auto& v = first(g);
            if (!v.active)
            {
                chosen = g;
                break;
            }
            int& oldest = v.gate ? oldestGated : oldestReleased;
            if (oldest < 0 || v.stamp < first(oldest).stamp)
                oldest = g;
        }
        if (chosen < 0)
            chosen = oldestReleased >= 0 ? oldestReleased : std::max(oldestGated, 0);
    }

    const bool glide = value(param::glide) > 0.5f;
    for (int i = 0; i < per; ++i)
    {
        auto& voice = voices[chosen * per + i];
        startVoice(voice, note, velocity, chosen, i, per, glide && !voice.active);
    }

    lastNote = static_cast<float>(note);
}

void Engine::recordKey(int note) noexcept
{
    const int laneIndex = recordLane.load();
    if (laneIndex < 0 || values == nullptr)
        return;

    // The entry names the clamped lane as well: an out-of-range lane would
    // otherwise make the processor write a parameter outside the lane steps.
    const int n = std::min(laneIndex, kNumLanes - 1);
    const int dest = std::clamp(valueInt(param::lane(n, param::laneDest)), 0, kNumDests - 1);
    if (!isPitchDest(dest))
        return;

    int base = recordBase.load();
    if (base < 0)
    {
        recordBase.exchange(note);
        base = note;
    }

    // With the lane's AMOUNT the step value reproduces the interval from
    // the first recorded note: a value v moves pitch by 24 * AMOUNT * v.
    const float amount = value(param::lane(n, param::laneAmount));
    const float divisor = std::abs(amount) > 0.05f ? 24.0f * amount : 24.0f;
    const float v = std::clamp(static_cast<float>(note - base) / divisor, 0.0f, 1.0f);

    pushRecord({n, lanes[n].step, v}); // a full ring drops the step, the note still plays
}

void Engine::noteOn(int note, float velocity) noexcept
{
    velocity = std::isnan(velocity) ? 0.0f : std::clamp(velocity, 0.0f, 1.0f);
    note = std::clamp(note, 0, 127);

    if (velocity <= 0.0f)
    {
        noteOff(note);
        return;
    }

    noteOnCount.fetch_add(1);
    keyHeld[note] = true;
    keyVelocity[note] = velocity;

    recordKey(note);

    const bool sounding = anyVoiceSounding();

    // KEY RESET: a note into silence starts the lanes from their first step.
    if (!sounding && values != nullptr && value(param::keyReset) > 0.5f)
    {
        beat = 0.0;
        for (auto& lane : lanes)
            lane.stepCount = kNoStep;
    }

    if (values != nullptr && polyMode())
    {
        playPoly(note, velocity);
        return;
    }

    bool fresh = !sounding;
    if (noteCount > 0)
        removeFromStack(note);
    if (noteCount == 0)
        fresh = true;
    if (noteCount < kNumVoices)
        noteStack[noteCount++] = note; // a full stack still plays the note

    monoTo(note, velocity, fresh);
}

void Engine::noteOff(int note) noexcept
{
    note = std::clamp(note, 0, 127);
    keyHeld[note] = false;

    // The pedal and HOLD keep the note sounding and on the stack; process
    // releases it when they let go.
    if (pedal)
        return;
    if (values != nullptr && value(param::hold) > 0.5f)
        return;

    if (values != nullptr && polyMode())
    {
        for (const auto& voice : voices)
            if (voice.active && voice.gate && voice.note == note)
                releaseGroup(voice.group);
        return;
    }

    if (noteCount == 0)
        return;

    const int top = noteStack[noteCount - 1];
    removeFromStack(note);

    // A key under the top changes nothing that sounds.
    if (note != top)
        return;

    if (noteCount > 0)
    {
        const int back = noteStack[noteCount - 1];
        monoTo(back, keyVelocity[back], false);
    }
    else
    {
        releaseGroup(0);
    }
}

} // namespace vorl::karvelin
