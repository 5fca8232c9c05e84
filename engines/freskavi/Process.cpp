// One processor chunk of THE WINDS, and the display record written at its end.
//
// The chunk starts by adopting a newly handed-over compiled rack (if the lock
// is free), taking the tempo, and applying each wind's voice-mode changes,
// level, front LFO scales and front-panel knobs. It then runs in sub-blocks
// of at most 16 samples: level and pan ramps, the sub-block's MIDI and
// arpeggio steps, per-voice morphing, glide and module coefficients, the
// voices into the main or TO FILTER mix, ECHO and SPACE, and the output stage.
// At the end the display record is written if its lock is free.

#include "engines/dsp/Dsp.h"
#include "engines/freskavi/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace vorl::freskavi
{

namespace
{

constexpr int kScopeMask = Engine::kScopeSize - 1;

// Strength of the front LFO per LFO DEST value: OFF, PITCH, CUTOFF, SHAPE,
// AMP, PAN.
constexpr float kFrontScales[6] = {0.0f, 0.25f, 4.0f, 0.6f, 1.0f, 1.0f};

// Morph sources, by the value of a group's source entry.
enum MorphSource
{
    sourceWheel = 0,
    sourceVelocity,
    sourcePressure,
    sourceExpression,
    sourceMacro1,
    sourceMacro2,
    sourceKey,
    sourceSustain
};

// A stored setting read as a whole number, truncated toward zero; a value
// that is not a number reads 0.
int truncated(float v) noexcept
{
    return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)) : 0;
}

bool switchOn(float v) noexcept
{
    return v >= 0.5f;
}

int windOf(const Engine::Voice& voice) noexcept
{
    return std::clamp(static_cast<int>(voice.layer), 0, kNumWinds - 1);
}

// The value of morph group `group`'s source. Without a voice, VELOCITY and
// KEY read 0.
float morphSourceValue(const Engine& e, int group, const Engine::Voice* voice) noexcept
{
    switch (truncated(e.params[Engine::kMorphSource1 + group]))
    {
    case sourceWheel:
        return e.wheel;
    case sourceVelocity:
        return voice != nullptr ? voice->velocity : 0.0f;
    case sourcePressure:
        return e.pressure;
    case sourceExpression:
        return e.expression;
    case sourceMacro1:
        return e.params[Engine::kMacro1];
    case sourceMacro2:
        return e.params[Engine::kMacro2];
    case sourceKey:
        return voice != nullptr ? std::clamp((static_cast<float>(voice->note) - 36.0f) / 60.0f, 0.0f, 1.0f)
                                : 0.0f;
    case sourceSustain:
        return e.pedal ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

// What HOLD or the pedal kept sounding goes once neither keeps it.
void releaseSustained(Engine& e) noexcept
{
    for (int note = 0; note < 128; ++note)
        if (e.sustained[note] && !e.keyDown[note])
            e.noteOff(note);
}

void noteOnEvent(Engine& e, int note, float velocity) noexcept
{
    e.keyDown[note] = true;
    e.sustained[note] = false;
    e.noteOns.fetch_add(1, std::memory_order_relaxed);

    for (int w = 0; w < kNumWinds; ++w)
    {
        if (!switchOn(e.windValue(w, slotOn)) || note < e.windInt(w, slotKeyLow) ||
            note > e.windInt(w, slotKeyHigh))
            continue;

        if (!switchOn(e.windValue(w, slotArpOn)))
        {
            e.layerNoteOn(w, note, velocity);
            continue;
        }

        auto& layer = e.layers[w];
        const std::int32_t* list = layer.arpNotes;
        const std::int32_t* listEnd = list + layer.arpCount;
        if (layer.arpCount < Engine::kMaxStack && std::find(list, listEnd, note) == listEnd)
        {
            layer.arpNotes[layer.arpCount] = note;
            layer.arpVelocities[layer.arpCount] = velocity;
            ++layer.arpCount;
        }
        if (!layer.arpRunning)
        {
            layer.arpRunning = true;
            layer.arpNext = e.beat;
            layer.arpStep = 0;
        }
    }
}

void allNotesOff(Engine& e) noexcept
{
    for (auto& layer : e.layers)
    {
        layer.stackCount = 0;
        layer.arpCount = 0;
        layer.arpRunning = false;
        layer.arpSounding = -1;
    }
    std::fill(std::begin(e.keyDown), std::end(e.keyDown), false);
    std::fill(std::begin(e.sustained), std::end(e.sustained), false);
    for (auto& voice : e.voices)
        voice.gate = false;
}

void controllerEvent(Engine& e, int number, int value) noexcept
{
    const float position = static_cast<float>(value) / 127.0f;
    switch (number)
    {
    case 1:
        e.wheel = position;
        break;
    case 11:
        e.expression = position;
        break;
    case 64:
    {
        const bool down = position >= 0.5f;
        if (e.pedal && !down && !switchOn(e.params[Engine::kHold]))
        {
            e.pedal = false;
            releaseSustained(e);
        }
        e.pedal = down;
        break;
    }
    case 120:
    case 123:
        allNotesOff(e);
        break;
    default:
        break;
    }
}

// One MIDI event from its raw bytes. Channels are not told apart; data bytes
// above 127 count as 127, and a message shorter than its kind is ignored.
void playEvent(Engine& e, const juce::uint8* data, int size) noexcept
{
    if (size < 2 || data[0] < 0x80 || data[0] >= 0xf0)
        return;

    const int kind = data[0] & 0xf0;
    const int first = std::min<int>(data[1], 127);
    if (kind == 0xd0)
    {
        e.pressure = static_cast<float>(first) / 127.0f;
        return;
    }
    if (size < 3)
        return;
    const int second = std::min<int>(data[2], 127);

    switch (kind)
    {
    case 0x90:
        if (second > 0)
        {
            noteOnEvent(e, first, static_cast<float>(second) / 127.0f);
            break;
        }
        [[fallthrough]];
    case 0x80:
        e.noteOff(first);
        break;
    case 0xa0:
        e.pressure = static_cast<float>(second) / 127.0f;
        break;
    case 0xb0:
        controllerEvent(e, first, second);
        break;
    case 0xe0:
        e.bend = std::clamp(static_cast<float>(second * 128 + first - 8192) / 8192.0f, -1.0f, 1.0f);
        break;
    default:
        break;
    }
}

// Chunk start, per wind: a changed voice mode or unison count cuts the
// wind's voices loose; the level, the front LFO scales and the knob rows with
// the front-panel values written over the knobs they drive.
void startWind(Engine& e, int w) noexcept
{
    auto& layer = e.layers[w];

    // In 64 bits: the settings are read within +-1e9, and eight times that
    // does not fit an int.
    const auto wide = static_cast<std::int64_t>(e.windInt(w, slotVoiceMode)) * 8 + e.windInt(w, slotUnison);
    const auto key = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        wide, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    if (key != layer.modeKey)
    {
        if (layer.modeKey != -1)
            for (auto& voice : e.voices)
                if (voice.active && voice.layer == w)
                {
                    voice.gate = false;
                    voice.fading = true;
                }
        layer.stackCount = 0;
        layer.modeKey = key;
    }

    layer.level = e.windValue(w, slotLevel);

    std::fill(std::begin(layer.frontScale), std::end(layer.frontScale), 0.0f);
    const int dest = e.windInt(w, slotLfoDest);
    if (dest >= 0 && dest < 6)
        layer.frontScale[dest] = kFrontScales[dest];
    layer.frontScale[0] = 0.0f;

    if (e.live == nullptr)
        return;

    const auto& compiled = e.live->layers[static_cast<size_t>(w)];
    const int count = std::clamp(static_cast<int>(compiled.count), 0, kMaxModules);
    for (int m = 0; m < count; ++m)
    {
        const auto& module = compiled.modules[static_cast<size_t>(m)];
        std::copy(module.knobs.begin(), module.knobs.end(), layer.knobs[m]);
        if (module.role == kRoleNone)
            continue;
        for (int k = 0; k < kSlotsPerWind; ++k)
        {
            const auto& binding = kBindings[static_cast<size_t>(k)];
            if (binding.role == module.role && binding.knob >= 0 && binding.knob < kMaxKnobs)
                layer.knobs[m][binding.knob] = e.windValue(w, k);
        }
    }
}

// Sub-block start, per wind: the 15 ms level and pan ramps.
void runRamps(Engine::LayerState& layer, float pan, int rampLength, int n) noexcept
{
    if (layer.levelNow < 0.0f)
    {
        layer.levelTarget = layer.levelNow = layer.level;
        layer.panTarget = layer.panNow = pan;
        layer.levelLeft = layer.panLeft = 0;
    }
    if (layer.level != layer.levelTarget)
    {
        layer.levelTarget = layer.level;
        layer.levelLeft = rampLength;
        layer.levelStep = (layer.level - layer.levelNow) / static_cast<float>(rampLength);
    }
    if (pan != layer.panTarget)
    {
        layer.panTarget = pan;
        layer.panLeft = rampLength;
        layer.panStep = (pan - layer.panNow) / static_cast<float>(rampLength);
    }

    layer.ramping = layer.levelLeft > 0 || layer.panLeft > 0;
    if (!layer.ramping)
        return;

    for (int i = 0; i < n; ++i)
    {
        if (layer.levelLeft > 0)
            layer.levelNow = --layer.levelLeft == 0 ? layer.levelTarget : layer.levelNow + layer.levelStep;
        if (layer.panLeft > 0)
            layer.panNow = --layer.panLeft == 0 ? layer.panTarget : layer.panNow + layer.panStep;
        layer.levelRamp[i] = layer.levelNow;
        layer.panRamp[i] = layer.panNow;
    }
}

// A voice's knobs for this sub-block: the wind's rows, then the morph
// reaches added in knob position.
void morphVoice(Engine& e, Engine::Voice& voice, const CompiledLayer& compiled, int w) noexcept
{
    for (int g = 0; g < kMaxMorphGroups; ++g)
        voice.morph[g] = morphSourceValue(e, g, &voice);

    const int count = std::clamp(static_cast<int>(compiled.count), 0, kMaxModules);
    std::memcpy(voice.knobs, e.layers[w].knobs, sizeof(voice.knobs[0]) * static_cast<size_t>(count));

    for (const auto& reach : compiled.morphs)
    {
        const float amount = voice.morph[reach.group] * reach.range;
        if (amount == 0.0f)
            continue;
        const int type = compiled.modules[static_cast<size_t>(reach.module)].type;
        float& knob = voice.knobs[reach.module][reach.param];
        knob = modFromKnob(type, reach.param, modToKnob(type, reach.param, knob) + amount);
    }
}

float softClipOutput(float y) noexcept
{
    const float magnitude = std::abs(y);
    if (magnitude <= 0.9f)
        return y;
    return std::copysign(0.9f + 0.1f * std::tanh((magnitude - 0.9f) * 10.0f), y);
}

// The output stage's DC blocker and soft clip for one channel. A result that
// is not finite (checked before the clip, which would turn an infinity into
// a full-scale sample) comes out as 0 and tells the caller to restart the
// blockers.
bool blockAndClip(float x, float& dcIn, float& dcOut, float& result) noexcept
{
    const float y = x - dcIn + 0.9995f * dcOut;
    dcIn = x;
    dcOut = y;
    if (!std::isfinite(y))
    {
        result = 0.0f;
        return false;
    }
    result = softClipOutput(y);
    return true;
}

void outputStage(Engine& e, juce::AudioBuffer<float>& out, int offset, int n) noexcept
{
    const float output = e.params[Engine::kOutput];
    const float target = output > -100.0f ? std::pow(10.0f, output / 20.0f) : 0.0f;
    const float width = e.params[Engine::kWidth];
    const int channels = out.getNumChannels();
    float* out0 = channels >= 1 ? out.getWritePointer(0, offset) : nullptr;
    float* out1 = channels >= 2 ? out.getWritePointer(1, offset) : nullptr;

    for (int i = 0; i < n; ++i)
    {
        e.gain += (target - e.gain) * 0.002f;
        const float mid = (e.mixL[i] + e.mixR[i]) * 0.5f;
        const float side = (e.mixL[i] - e.mixR[i]) * 0.5f * width;

        float left = 0.0f, right = 0.0f;
        if (!blockAndClip((mid + side) * e.gain, e.dcInL, e.dcOutL, left))
            e.dcInL = e.dcInR = e.dcOutL = e.dcOutR = 0.0f;
        if (!blockAndClip((mid - side) * e.gain, e.dcInR, e.dcOutR, right))
            e.dcInL = e.dcInR = e.dcOutL = e.dcOutR = 0.0f;

        e.mixL[i] = left;
        e.mixR[i] = right;
        if (out1 != nullptr)
        {
            out0[i] = left;
            out1[i] = right;
        }
        else if (out0 != nullptr)
            out0[i] = (left + right) * 0.5f;

        e.scope[e.scopeWrite] = (left + right) * 0.5f;
        e.scopeWrite = (e.scopeWrite + 1) & kScopeMask;
        e.peak = std::max(std::abs(left), e.peak * 0.9995f);
    }
}

void runEffects(Engine& e, int n, double bpm) noexcept
{
    const float* p = e.params;
    const auto copyDry = [&e, n]
    {
        std::copy_n(e.mixL.data(), n, e.dryL.data());
        std::copy_n(e.mixR.data(), n, e.dryR.data());
    };

    if (p[Engine::kEchoOn] > 0.5f)
    {
        copyDry();
        const double beats = getRateBeats(std::clamp(truncated(p[Engine::kEchoTime]), 0, 12), 4.0);
        vorl::TapeEcho::Params echo;
        echo.time = std::clamp(e.sampleRate * beats * 60.0 / std::max(bpm, 20.0), 32.0, 3.9 * e.sampleRate);
        echo.feedback = p[Engine::kEchoFeedback];
        echo.tone = 4500.0f;
        echo.wow = 0.25f;
        echo.pingPong = false;
        echo.level = p[Engine::kEchoLevel];
        echo.type = truncated(p[Engine::kEchoType]);
        e.echo.process(e.dryL.data(), e.dryR.data(), e.mixL.data(), e.mixR.data(), n, echo);
    }

    if (p[Engine::kSpaceOn] > 0.5f)
    {
        copyDry();
        vorl::SpaceReverb::Params space;
        space.size = p[Engine::kSpaceSize];
        space.decay = p[Engine::kSpaceDecay];
        space.damping = 0.45f;
        space.predelay = 18.0f;
        space.freeze = false;
        space.level = p[Engine::kSpaceLevel];
        space.type = truncated(p[Engine::kSpaceType]);
        e.space.process(e.dryL.data(), e.dryR.data(), e.mixL.data(), e.mixR.data(), n, space);
    }
}

// The display record, under viewLock (held by the caller).
void writeView(Engine& e, double bpm) noexcept
{
    View& v = e.view;

    std::fill(std::begin(v.voices), std::end(v.voices), 0);
    for (int w = 0; w < kNumWinds; ++w)
    {
        auto& layer = e.layers[w];
        v.held[w] = layer.arpCount + layer.stackCount;
        v.peaks[w] = layer.peak;
        layer.peak *= 0.7f;
    }

    const Engine::Voice* newestOfWind[kNumWinds]{};
    const Engine::Voice* newest = nullptr;
    for (const auto& voice : e.voices)
    {
        if (!voice.active)
            continue;
        const int w = windOf(voice);
        ++v.voices[w];
        if (newestOfWind[w] == nullptr || voice.age > newestOfWind[w]->age)
            newestOfWind[w] = &voice;
        if (newest == nullptr || voice.age > newest->age)
            newest = &voice;
    }

    for (int g = 0; g < kMaxMorphGroups; ++g)
        v.morph[g] = newest != nullptr ? newest->morph[g] : morphSourceValue(e, g, nullptr);

    if (e.live != nullptr)
    {
        for (int w = 0; w < kNumWinds; ++w)
        {
            const auto& compiled = e.live->layers[static_cast<size_t>(w)];
            const int count = std::clamp(static_cast<int>(compiled.count), 0, kMaxModules);
            v.moduleCount[w] = count;
            for (int m = 0; m < count; ++m)
            {
                v.moduleIds[w][m] = compiled.modules[static_cast<size_t>(m)].id;
                v.moduleOut[w][m] = newestOfWind[w] != nullptr ? newestOfWind[w]->mods[m].out[0] : 0.0f;
            }
        }
    }
    else
        std::fill(std::begin(v.moduleCount), std::end(v.moduleCount), 0);

    v.peak = e.peak;
    v.hold = switchOn(e.params[Engine::kHold]);
    v.bpm = bpm;
    v.noteOns = e.noteOns.load(std::memory_order_relaxed);

    const int first = e.scopeWrite - View::kScopeSize + Engine::kScopeSize;
    for (int i = 0; i < View::kScopeSize; ++i)
        v.scope[i] = e.scope[(first + i) & kScopeMask];
}

} // namespace

void Engine::process(const WindValues& values, juce::AudioBuffer<float>& out, const juce::MidiBuffer& midi,
                     const Transport& transport)
{
    const int length = out.getNumSamples();

    // The scratch vectors exist only once prepared; an unprepared engine
    // is silent and keeps no state.
    if (mixL.size() < static_cast<size_t>(kSubBlock))
    {
        out.clear();
        toFilter = nullptr;
        std::fill(std::begin(toFilterOn), std::end(toFilterOn), false);
        return;
    }

    // A. Start of the chunk.
    params = values.data();

    {
        const juce::SpinLock::ScopedTryLockType lock(rackLock);
        if (lock.isLocked() && pending != live)
        {
            live = pending;
            for (auto& voice : voices)
                if (voice.active)
                {
                    for (auto& state : voice.mods)
                        state.clear();
                    voice.fresh = true;
                }
        }
    }

    const double bpm = transport.bpm > 1.0 ? transport.bpm : 120.0;
    beatsPerSample = bpm / 60.0 / sampleRate;
    if (transport.hosted && transport.playing)
        beatPos = transport.ppq;

    for (int w = 0; w < kNumWinds; ++w)
        startWind(*this, w);
    std::fill(std::begin(windInputsMade), std::end(windInputsMade), false); // the front scales are new

    const bool hold = switchOn(params[kHold]);
    if (holdWas && !hold && !pedal)
        releaseSustained(*this);
    holdWas = hold;

    // B. Sub-blocks.
    const int rampLength = std::max(static_cast<int>(sampleRate * 0.015), 1);
    auto event = midi.cbegin();
    const auto lastEvent = midi.cend();

    for (int offset = 0; offset < length; offset += kSubBlock)
    {
        const int n = std::min(kSubBlock, length - offset);

        // C. Level and pan ramps.
        for (int w = 0; w < kNumWinds; ++w)
            runRamps(layers[w], windValue(w, slotPan), rampLength, n);

        // D. Events and arpeggios.
        beat = beatPos;
        for (; event != lastEvent && (*event).samplePosition < offset + n; ++event)
        {
            const auto metadata = *event;
            playEvent(*this, metadata.data, metadata.numBytes);
        }
        for (int w = 0; w < kNumWinds; ++w)
            runArp(w, n);

        // E. Voices.
        std::fill_n(mixL.data(), n, 0.0f);
        std::fill_n(mixR.data(), n, 0.0f);

        const bool filterUsable =
            toFilter != nullptr && toFilter->getNumChannels() >= 2 && toFilter->getNumSamples() >= length;
        if (filterUsable)
        {
            std::fill_n(filterL.data(), n, 0.0f);
            std::fill_n(filterR.data(), n, 0.0f);
        }

        if (live != nullptr)
        {
            // The voices of each wind run four at a time, in voice order;
            // their outputs are mixed afterwards, again in voice order.
            bool rendered[kNumVoices]{};
            Voice* waiting[kNumWinds][kLanes]{};
            VoiceOutput* waitingOutputs[kNumWinds][kLanes]{};
            int waitingCount[kNumWinds]{};

            const auto renderWaiting = [&](int w)
            {
                const auto& compiled = live->layers[static_cast<size_t>(w)];
                if (!windInputsMade[w])
                {
                    windInputs[w].resolve(compiled, layers[w].frontScale);
                    windInputsMade[w] = true;
                }
                renderLanes(waiting[w], waitingCount[w], compiled, n, beat, waitingOutputs[w],
                            &windInputs[w]);
                waitingCount[w] = 0;
            };

            // Each wind's glide factor, made once for all its voices.
            float glideCoefs[kNumWinds];
            bool glideMade[kNumWinds]{};
            const auto glideCoefOf = [&](int w)
            {
                if (!glideMade[w])
                {
                    const float glide = windValue(w, slotGlide);
                    glideCoefs[w] =
                        glide <= 0.5f
                            ? 1.0f
                            : 1.0f - std::exp(-3.0f / (static_cast<float>(sampleRate) * glide * 0.001f));
                    glideMade[w] = true;
                }
                return glideCoefs[w];
            };

            for (int i = 0; i < kNumVoices; ++i)
            {
                Voice& voice = voices[i];
                if (!voice.active)
                    continue;
                const int w = windOf(voice);
                const auto& compiled = live->layers[static_cast<size_t>(w)];

                morphVoice(*this, voice, compiled, w);
                voice.glideCoef = glideCoefOf(w);

                computeModuleCoefficients(voice, compiled);

                rendered[i] = true;
                waiting[w][waitingCount[w]] = &voice;
                waitingOutputs[w][waitingCount[w]] = &voiceOutputs[i];
                if (++waitingCount[w] >= std::clamp(static_cast<int>(laneWidth), 1, kLanes))
                    renderWaiting(w);
            }
            for (int w = 0; w < kNumWinds; ++w)
                if (waitingCount[w] > 0)
                    renderWaiting(w);

            for (int i = 0; i < kNumVoices; ++i)
            {
                if (!rendered[i])
                    continue;
                Voice& voice = voices[i];
                const int w = windOf(voice);
                const bool routed = filterUsable && toFilterOn[w];
                mixVoice(voice, live->layers[static_cast<size_t>(w)], voiceOutputs[i],
                         routed ? filterL.data() : mixL.data(), routed ? filterR.data() : mixR.data(), n);
            }
        }

        // F. The TO FILTER output.
        if (filterUsable)
        {
            float* left = toFilter->getWritePointer(0, offset);
            float* right = toFilter->getWritePointer(1, offset);
            for (int i = 0; i < n; ++i)
            {
                left[i] = std::isfinite(filterL[i]) ? filterL[i] : 0.0f;
                right[i] = std::isfinite(filterR[i]) ? filterR[i] : 0.0f;
            }
        }

        // G. ECHO and SPACE on the main mix; H. the output stage.
        runEffects(*this, n, bpm);
        outputStage(*this, out, offset, n);

        beatPos += beatsPerSample * n;
        seconds += n / sampleRate;
    }

    // I. End of the chunk.
    beat = beatPos;
    {
        const juce::SpinLock::ScopedTryLockType lock(viewLock);
        if (lock.isLocked())
            writeView(*this, bpm);
    }
    toFilter = nullptr;
    std::fill(std::begin(toFilterOn), std::end(toFilterOn), false);
}

} // namespace vorl::freskavi
