// One processor chunk of THE KARVELIN. The chunk is cut into control blocks of
// 16 output samples; each block takes its MIDI, steps the lanes, modulates
// the block's values, renders the voices at twice the rate into the
// oversampled bus, decimates it, runs the effects chain and feeds the meters
// and the scope. At the end of every block the snapshot's share is published
// for copyView.

#include "engines/karvelin/Engine.h"
#include "engines/karvelin/ParamIndex.h"

#include "engines/karvelin/Chain.h"
#include "engines/karvelin/KnobMaps.h"
#include "engines/karvelin/Lanes.h"
#include "engines/karvelin/ModTables.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>

namespace vorl::karvelin
{

namespace
{
constexpr int kLastWindParam = kFirstWindParam + kNumWindBlockParams - 1;

// TAPS LEVEL moves TAP 2 and TAP 3 with TAP 1.
constexpr int kTapsLevelRow = 31;

// Switching HOLD on in silence holds a low C, so the switch is heard.
constexpr int kHoldNote = 36;
constexpr float kHoldVelocity = 0.8f;

constexpr float kPeakFall = 0.995f;
constexpr float kGlowFollow = 0.2f;
constexpr int kScopeMask = Engine::kScopeSize - 1;
constexpr auto kRelaxed = std::memory_order_relaxed;

void releaseActive(Engine& e) noexcept
{
    for (auto& voice : e.voices)
        if (voice.active)
            Engine::releaseVoice(voice);
}

// What HOLD or the pedal kept sounding goes once neither keeps it: every key
// that is not down any more gets its note-off now.
void releaseKeysUp(Engine& e) noexcept
{
    for (int key = 0; key < 128; ++key)
        if (!e.keyHeld[key])
            e.noteOff(key);
}

// One MIDI event from its raw bytes, so a long system message costs no copy.
// Channels are not told apart.
void playEvent(Engine& e, const juce::uint8* data, int size, bool holdOn) noexcept
{
    // Every message played here has three bytes; system messages are ignored.
    if (size < 3 || data[0] >= 0xf0)
        return;

    const int type = data[0] & 0xf0;
    const int first = data[1] & 0x7f;
    const int second = data[2] & 0x7f;

    switch (type)
    {
    case 0x90:
        if (second > 0)
        {
            e.noteOn(first, static_cast<float>(second) / 127.0f);
            break;
        }
        [[fallthrough]];
    case 0x80:
        e.noteOff(first);
        break;
    case 0xe0:
        e.pitchBend = static_cast<float>(second * 128 + first - 8192) / 8192.0f;
        break;
    case 0xb0:
        if (first == 1)
        {
            e.modWheel = static_cast<float>(second) / 127.0f;
        }
        else if (first == 64)
        {
            e.pedal = second >= 64;
            if (!e.pedal && !holdOn)
                releaseKeysUp(e);
        }
        else if (first == 120 || first == 123)
        {
            e.noteCount = 0;
            std::fill(std::begin(e.keyHeld), std::end(e.keyHeld), false);
            releaseActive(e);
        }
        break;
    default:
        break;
    }
}

// ENV 3 moves one destination per voice. The voice gets its own frame and
// values, starting from the block's and differing only where the row reaches.
class VoiceModulation
{
public:
    VoiceModulation(const ModFrame& blockFrame, const Engine::ValueArray& blockValues, int destRow,
                    float amount) noexcept
        : frame(blockFrame), own(blockFrame), values(blockValues), row(destRow), depth(amount)
    {
        const Dest& dest = kDests[static_cast<std::size_t>(row)];
        if (dest.kind == destParam)
            param = dest.param;
    }

    void apply(float level) noexcept
    {
        std::copy(std::begin(frame.pitch), std::end(frame.pitch), own.pitch);
        own.amp = frame.amp;
        own.pan = frame.pan;
        if (param >= 0)
        {
            own.knob[param] = frame.knob[param];
            if (row == kTapsLevelRow)
                for (int tap : {param::tap2Level, param::tap3Level})
                    own.knob[tap] = frame.knob[tap];
        }

        applyModSource(own, level, depth, row);

        if (param >= 0)
        {
            set(param, fromModKnob(param, own.knob[param]));
            if (row == kTapsLevelRow)
                for (int tap : {param::tap2Level, param::tap3Level})
                    set(tap, fromKnob(tap, own.knob[tap]));
        }
    }

    const ModFrame& frameOf() const noexcept { return own; }
    const Engine::ValueArray& valuesOf() const noexcept { return values; }

private:
    void set(int index, float v) noexcept { values[static_cast<std::size_t>(index)] = v; }

    const ModFrame& frame;
    ModFrame own;
    Engine::ValueArray values;
    int row;
    float depth;
    int param = -1;
};

} // namespace

void Engine::process(const ValueArray& valueArray, juce::AudioBuffer<float>& output,
                     const juce::MidiBuffer& midi, const Transport& transport) noexcept
{
    values = &valueArray;
    output.clear();
    const int n = output.getNumSamples();
    if (n <= 0 || output.getNumChannels() <= 0)
        return;

    // A new voice layout starts from no held notes; what sounded is let go,
    // except before the first chunk, when nothing has sounded yet.
    const int mode = valueInt(param::voiceMode);
    const int unison = valueInt(param::unison);
    if (mode != lastMode || unison != lastUnison)
    {
        if (lastMode >= 0)
            releaseActive(*this);
        noteCount = 0;
        lastMode = mode;
        lastUnison = unison;
    }

    const bool holdOn = value(param::hold) > 0.5f;
    if (holdOn && !holdWasOn && !anyVoiceSounding())
    {
        noteOn(kHoldNote, kHoldVelocity);
        keyHeld[kHoldNote] = false;
    }
    else if (!holdOn && holdWasOn && !pedal)
    {
        releaseKeysUp(*this);
    }
    holdWasOn = holdOn;

    const double bpm = transport.bpm > 1.0 ? transport.bpm : 120.0;

    float* const base = knobBase; // zero outside the movable list
    const std::vector<int>& movableList = movable();
    // An array like the last chunk's leaves the knob positions and the
    // unmoved values where they are.
    if (!settled.valuesKnown || std::memcmp(lastValues.data(), valueArray.data(), sizeof(ValueArray)) != 0)
    {
        settled.valuesKnown = true;
        settled.known = false;
        lastValues = valueArray;
        for (int i : movableList)
        {
            // Only a value that changed is mapped again.
            KnobMemo& memo = knobMemo[i];
            const auto bits = std::bit_cast<std::uint32_t>(valueArray[static_cast<std::size_t>(i)]);
            if (!memo.known || memo.bits != bits)
            {
                memo.known = true;
                memo.bits = bits;
                memo.base = toModKnob(i, valueArray[static_cast<std::size_t>(i)]);
                memo.plain = fromModKnob(i, memo.base);
            }
            base[i] = memo.base;
        }
        modValues = valueArray;
    }
    ValueArray& blockValues = modValues;

    float* left = output.getWritePointer(0);
    float* right = output.getNumChannels() >= 2 ? output.getWritePointer(1) : nullptr;

    const int env3Row = std::clamp(valueInt(param::env3Dest), 0, kNumDests - 1);
    const bool envMod = value(param::env3On) > 0.5f && env3Row > 0;
    const int wheelRow = std::clamp(valueInt(param::wheelDest), 0, kNumDests - 1);

    auto event = midi.cbegin();
    const auto lastEvent = midi.cend();
    ModFrame frame;
    bool frameStarted = false; // frame holds base at every unmoved position
    bool frameDone = false;    // frame holds this block's modulation

    const auto bitsOf = [](float x) { return std::bit_cast<std::uint32_t>(x); };
    const auto settledFor = [&](bool snap)
    {
        if (!settled.known || settled.snapped != snap || settled.wheel != bitsOf(modWheel))
            return false;
        for (int lane = 0; lane < kNumLanes; ++lane)
            if (settled.smooth[lane] != bitsOf(lanes[lane].smooth))
                return false;
        return true;
    };
    const auto settle = [&](bool snap)
    {
        settled.known = true;
        settled.snapped = snap;
        settled.wheel = bitsOf(modWheel);
        for (int lane = 0; lane < kNumLanes; ++lane)
            settled.smooth[lane] = bitsOf(lanes[lane].smooth);
    };

    for (int o = 0; o < n; o += kBlock)
    {
        const int len = std::min(kBlock, n - o);

        for (; event != lastEvent && (*event).samplePosition < o + len; ++event)
        {
            const auto metadata = *event;
            playEvent(*this, metadata.data, metadata.numBytes, holdOn);
        }

        // The lanes' strikes restart envelopes but start no voice, so this
        // holds for the whole block.
        const bool anyActive =
            std::any_of(std::begin(voices), std::end(voices), [](const Voice& v) { return v.active; });
        advanceLanes(*this, valueArray, transport, o, len, anyActive);

        // Pitches only matter to voices; an idle engine has none until a note.
        const bool snap = !idleSkip || anyActive;
        const auto modulate = [&]
        {
            // Modulation writes only movable positions, so once the frame
            // has started in this chunk only those need setting back.
            if (!frameStarted)
            {
                frame.start(base);
                frameStarted = true;
            }
            else
            {
                frame.restart(base, movableList);
            }
            modulateLanes(*this, valueArray, frame, snap);

            // The wheel comes after the lanes' scale, so its pitch bends freely.
            const float cutoffBefore = frame.knob[param::cutoff];
            applyModSource(frame, modWheel, value(param::wheelAmount), wheelRow);
            frame.knob[param::cutoff] =
                std::max(frame.knob[param::cutoff], std::min(wheelCutFloor, cutoffBefore));
            frameDone = true;
        };

        // The same lane outputs, wheel and snapping as the last block give
        // the same modulated values: they are still in blockValues.
        frameDone = false;
        if (!settledFor(snap))
        {
            modulate();
            for (int i : movableList)
            {
                const KnobMemo& memo = knobMemo[i];
                const float knob = frame.knob[i];
                blockValues[static_cast<std::size_t>(i)] =
                    std::bit_cast<std::uint32_t>(knob) == std::bit_cast<std::uint32_t>(memo.base)
                        ? memo.plain
                        : fromModKnob(i, knob);
                if (i >= kFirstWindParam && i <= kLastWindParam)
                    windMod[i] = knob - base[i];
            }
            settle(snap);
        }

        blockOffset = o;
        if (idleSkip && !anyActive && silentBlock(blockValues, len))
        {
            if (!idle)
                enterIdle();
            activeVoices = 0;
            std::fill(left + o, left + o + len, 0.0f);
            if (right != nullptr)
                std::fill(right + o, right + o + len, 0.0f);
            chain::idle(*this, chain::Block{blockValues, {nullptr, nullptr}, len, sampleRate},
                        std::isnan(bpm) ? 0.0 : bpm);
            outPeak *= kPeakFall;
            const int w = scopeWrite.load(kRelaxed);
            if (scopeZeros < kScopeSize)
            {
                for (int j = 0; j < len; ++j)
                    scope[(w + j) & kScopeMask].store(0.0f, kRelaxed);
                scopeZeros = std::min(scopeZeros + len, static_cast<std::int32_t>(kScopeSize));
            }
            scopeWrite.store((w + len) & kScopeMask, kRelaxed);
            continue;
        }
        idle = false;
        // The voices read the frame itself.
        if (!frameDone)
            modulate();

        std::fill(overL.begin(), overL.end(), 0.0f);
        std::fill(overR.begin(), overR.end(), 0.0f);

        const int over = 2 * len;
        int rendered = 0;
        if (envMod)
        {
            VoiceModulation own(frame, blockValues, env3Row, value(param::env3Amount));
            for (auto& voice : voices)
            {
                if (!voice.active)
                    continue;
                ++rendered;
                own.apply(voice.env3.level);
                const ModFrame& f = own.frameOf();
                stageVoice(voice, own.valuesOf(), f.pitch, f.amp, f.pan, over);
            }
        }
        else
        {
            for (auto& voice : voices)
            {
                if (!voice.active)
                    continue;
                ++rendered;
                stageVoice(voice, blockValues, frame.pitch, frame.amp, frame.pan, over);
            }
        }
        // Staged voices go through their filters side by side; only then is
        // the oversampled bus complete.
        flushVoices();
        activeVoices = rendered;

        for (int j = 0; j < len; ++j)
        {
            const float l = halfBandL.push(overL[2 * j], overL[2 * j + 1]);
            const float r = halfBandR.push(overR[2 * j], overR[2 * j + 1]);
            if (right != nullptr)
            {
                left[o + j] = l;
                right[o + j] = r;
            }
            else
            {
                left[o + j] = (l + r) * 0.5f;
            }
        }

        if (right != nullptr)
        {
            effects(blockValues, left + o, right + o, len, bpm);
        }
        else
        {
            float* a = scratch[0].data();
            float* b = scratch[1].data();
            std::copy(left + o, left + o + len, a);
            std::copy(left + o, left + o + len, b);
            effects(blockValues, a, b, len, bpm);
            for (int j = 0; j < len; ++j)
                left[o + j] = (a[j] + b[j]) * 0.5f;
        }

        float peak = 0.0f;
        int w = scopeWrite.load(kRelaxed);
        for (int j = 0; j < len; ++j)
        {
            const float x = right != nullptr ? (left[o + j] + right[o + j]) * 0.5f : left[o + j];
            scope[w].store(x, kRelaxed);
            w = (w + 1) & kScopeMask;
            peak = std::max(peak, std::abs(x));
        }
        scopeWrite.store(w, kRelaxed);
        scopeZeros = 0;
        outPeak = std::max(outPeak * kPeakFall, peak);

        publishView();
    }
    // A chunk that ended idle publishes once: nothing but the lanes and the
    // meters' fall moved, and no voice is active.
    if (idle)
        publishView(false);

    const float heatPush = value(param::heatOn) > 0.5f ? value(param::heat) : 0.0f;
    const float feedbackPush = value(param::fbOn) > 0.5f ? value(param::fbAmount) : 0.0f;
    const float push =
        std::clamp(0.25f * value(param::filterDrive) + 0.6f * heatPush + 0.4f * feedbackPush, 0.0f, 1.0f);
    glow += (push - glow) * kGlowFollow;

    for (int lane = 0; lane < kNumLanes; ++lane)
    {
        laneLength[lane] = std::clamp(valueInt(param::lane(lane, param::laneLength)), 1, kMaxSteps);
        shown.laneLength[lane].store(laneLength[lane], kRelaxed);
    }
    hold = holdOn;

    shown.glow.store(glow, kRelaxed);
    shown.hold.store(hold, kRelaxed);
}

namespace
{

bool quiet(float x) noexcept
{
    return std::abs(x) < Engine::kSilence;
}

template <std::size_t N> bool quiet(const float (&memories)[N]) noexcept
{
    return std::all_of(std::begin(memories), std::end(memories), [](float x) { return quiet(x); });
}

bool quiet(const float* const (&channels)[2], int offset, int count) noexcept
{
    if (channels[0] == nullptr || channels[1] == nullptr)
        return true;
    for (const float* channel : channels)
        for (int i = offset; i < offset + count; ++i)
            if (!quiet(channel[i]))
                return false;
    return true;
}

} // namespace

bool Engine::silentBlock(const ValueArray& blockValues, int count) const noexcept
{
    const auto get = [&](int index) { return blockValues[static_cast<std::size_t>(index)]; };
    const auto on = [&](int index) { return get(index) > 0.5f; };

    if (!quiet(windMain, blockOffset, count) || !quiet(windToFilter, blockOffset, count))
        return false;
    // Idle since the last block: every memory was cleared then and nothing
    // has run since.
    if (idle)
        return true;
    if (!halfBandL.isSilent(kSilence) || !halfBandR.isSilent(kSilence) || !quiet(dcState[0]) ||
        !quiet(dcState[1]))
        return false;

    // A section's memories count only while it runs; one that does not run
    // keeps them untouched, and entering idle clears them.
    if (get(param::highPass) > 21.0f && !(quiet(highPassState[0]) && quiet(highPassState[1])))
        return false;
    const bool heatOn = on(param::heatOn);
    if ((heatOn && get(param::heat) > 0.0f) || heatAmount > 0.001f)
    {
        if (!quiet(heatState[0]) || !quiet(heatState[1]) || !quiet(holdLeft) || !quiet(holdRight))
            return false;
    }
    if ((on(param::tapsOn) || tapsFade > 0.0f) &&
        !(tapsQuiet >= static_cast<std::int32_t>(tapsLeft.size()) && quiet(tapsLow)))
        return false;
    if (windToFilter[0] != nullptr && windToFilter[1] != nullptr)
        for (const FilterState& s : toFilterState)
            if (!quiet(s.ladder) || !quiet(s.ladderSat) || !quiet(s.svfBand) || !quiet(s.svfLow))
                return false;
    if ((on(param::echoOn) || echoFade > 0.0f) && !echo.isSilent())
        return false;
    if ((on(param::spaceOn) || spaceFade > 0.0f) && !space.isSilent())
        return false;
    return true;
}

void Engine::enterIdle() noexcept
{
    halfBandL.reset();
    halfBandR.reset();
    for (auto* state : {&highPassState, &heatState, &dcState})
        for (auto& channel : *state)
            std::fill(std::begin(channel), std::end(channel), 0.0f);
    holdLeft = 0.0f;
    holdRight = 0.0f;
    toFilterState[0] = {};
    toFilterState[1] = {};
    // The long lines only when something may have been written since they
    // were last cleared.
    if (tapsFade > 0.0f)
        clearTaps();
    if (echoFade > 0.0f)
        echo.clear();
    if (spaceFade > 0.0f)
        space.reset();
    idle = true;
}

} // namespace vorl::karvelin
