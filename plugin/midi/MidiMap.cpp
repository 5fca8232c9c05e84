// The MIDI map's link tables and its audio-side step. The step reads every
// event in place: a note or controller needs its three bytes and a program
// change its two, and each data byte is taken as its low seven bits, so no
// table index can leave its table whatever a device sends.

#include "plugin/midi/MidiMap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vorl
{
namespace
{
constexpr int kSwitchEdge = 64;       // an absolute switch fires when a control crosses up through it
constexpr float kPickupReach = 0.03f; // a waiting control catches within this of the parameter

// Controller numbers fixed by the MIDI standard: 99 and 98 choose a non-registered parameter, 101
// and 100 a registered one, and 6 and 38 then carry the high and low seven bits of its value.
constexpr int ccNrpnMsb = 99;
constexpr int ccNrpnLsb = 98;
constexpr int ccRpnMsb = 101;
constexpr int ccRpnLsb = 100;
constexpr int ccDataMsb = 6;
constexpr int ccDataLsb = 38;
constexpr int kFirstLowByteCc = 32;
constexpr int kLastLowByteCc = 63;

// Channel 1, number 5 gives 16384 + 5 + 1 = 16390. Channels count from 1, so a key is always above
// 0, the value that marks a slot as free.
constexpr int nrpnKey(int channel, int number) noexcept
{
    return ((channel << 14) | number) + 1;
}

// The step a relative controller value stands for, by mode.
int relativeStep(int mode, int value) noexcept
{
    // One step back arrives as 127 in two's complement, 63 in offset and 65 in sign-bit form; all
    // three come out as -1.
    switch (mode)
    {
    case MidiMap::relativeTwos:
        return value < 64 ? value : value - 128;
    case MidiMap::relativeOffset:
        return value - 64;
    default: // relativeSignbit
        return (value & 64) != 0 ? -(value & 63) : (value & 63);
    }
}
} // namespace

MidiMap::MidiMap(std::vector<juce::RangedAudioParameter*> targets, juce::String productName)
    : params(std::move(targets)), product(std::move(productName))
{
    // Positions run from 0 to 1, so -1 means that nothing has arrived yet and rules out a crossing
    // in `applyPosition`.
    lastSent.fill(-1.0f);
    nrpnLastSent.fill(-1.0f);
}

MidiMap::Settings MidiMap::unpack(std::uint32_t word) noexcept
{
    Settings s;
    // Decoding a zero word would give the range 0..0 and pin the parameter to the bottom, so it
    // stands for the default settings instead.
    if (word == 0)
        return s;
    // Three bits can hold up to 7; a mode number beyond the last one is read as `fourteenBit`.
    s.mode = std::min(static_cast<int>(word & 7u), static_cast<int>(fourteenBit));
    s.invert = (word & 8u) != 0;
    s.pickup = (word & 16u) != 0;
    // Each range end is a 12-bit fraction: 0 is 0.0, 4095 is 1.0 and 1024 is about 0.25.
    s.min = static_cast<float>((word >> 8) & 0xfffu) / 4095.0f;
    s.max = static_cast<float>((word >> 20) & 0xfffu) / 4095.0f;
    return s;
}

juce::RangedAudioParameter* MidiMap::parameterAt(int target) const noexcept
{
    if (target < 0 || static_cast<std::size_t>(target) >= params.size())
        return nullptr;
    return params[static_cast<std::size_t>(target)];
}

bool MidiMap::isSwitch(const juce::RangedAudioParameter& p) noexcept
{
    // A parameter with two steps counts as a switch even if it is not declared boolean, so notes
    // may link to it and controllers toggle it rather than sweep it.
    return p.isBoolean() || p.getNumSteps() == 2;
}

void MidiMap::toggle(juce::RangedAudioParameter& p) noexcept
{
    p.setValueNotifyingHost(p.getValue() >= 0.5f ? 0.0f : 1.0f);
}

void MidiMap::resetPickup() noexcept
{
    // Forgets which controls have caught their parameter and where they last stood, so each must
    // be picked up again. `lastCc` stays, so switch edges and the high bytes of 14-bit pairs carry
    // on across the reset.
    caught.fill(false);
    nrpnCaught.fill(false);
    lastSent.fill(-1.0f);
    nrpnLastSent.fill(-1.0f);
}

void MidiMap::processMidi(const juce::MidiBuffer& midi) noexcept
{
    // Checked before the empty-buffer return, so a new generation drops the old pickup state even
    // in a block without MIDI.
    const int gen = generation.load();
    if (gen != seenGeneration)
    {
        seenGeneration = gen;
        resetPickup();
    }

    if (midi.isEmpty())
        return;
    // Counts only blocks that hold events. `runMidi` compares it with the count at arming to tell
    // silence from MIDI that brought no usable control.
    midiBlocks.fetch_add(1);

    for (const auto event : midi)
        handleEvent(event.data, event.numBytes);
}

void MidiMap::handleEvent(const juce::uint8* data, int size) noexcept
{
    if (size < 1)
        return;
    const int status = data[0];
    const int kind = status & 0xf0;
    const int channel = (status & 0x0f) + 1;

    // A program change has only two bytes, so it must be handled before the three-byte test below.
    // Of several in one timer tick, the last one wins.
    if (kind == 0xc0)
    {
        if (size >= 2)
            pendingProgram.store(data[1] & 0x7f);
        return;
    }
    if (size < 3)
        return;
    const int d1 = data[1] & 0x7f;
    const int d2 = data[2] & 0x7f;
    // A note-on with velocity 0 is a note-off by the MIDI standard; letting it through would
    // toggle a switch a second time when the key is released.
    if (kind == 0x90 && d2 > 0)
        handleNote(channel, d1);
    else if (kind == 0xb0)
        handleController(channel, d1, d2);
}

void MidiMap::handleNote(int channel, int number) noexcept
{
    const int t = learnTarget.load();
    if (t >= 0)
    {
        const auto* p = parameterAt(t);
        // A key has no travel, so it may learn only an action or a switch. For any other target it
        // is counted in `noteHints`, which makes `runMidi` show its hint, and the key still plays
        // its existing link.
        const bool noteMayLearn = t >= kFirstAction || (p != nullptr && isSwitch(*p));
        if (!noteMayLearn)
            noteHints.fetch_add(1);
        else if (postLearn(Source::note, channel, number, t))
            return; // the new link does not act on the note that made it
    }

    // Entries hold the target plus one, so 0 means no link. The user's link hides the one in
    // `controllerMap`.
    const int i = entryIndex(channel, number);
    int entry = user.note[static_cast<std::size_t>(i)].load();
    if (entry <= 0)
        entry = controllerMap.note[static_cast<std::size_t>(i)].load();
    if (entry <= 0)
        return;

    const int target = entry - 1;
    if (target >= kFirstAction)
        pendingAction.store(target - kFirstAction);
    else if (auto* p = parameterAt(target))
        toggle(*p);
}

void MidiMap::handleController(int channel, int number, int value) noexcept
{
    const int i = entryIndex(channel, number);
    const auto ui = static_cast<std::size_t>(i);
    // The old value has to be read before it is overwritten: `handleLink` needs both to see a
    // switch edge. The new one is kept even without a link, as it may be the high byte of a 14-bit
    // pair.
    const int prev = lastCc[ui];
    lastCc[ui] = static_cast<std::uint8_t>(value);

    const auto ch = static_cast<std::size_t>(channel - 1);
    if (number == ccNrpnMsb)
    {
        // Each half replaces its own seven bits and keeps the other's: 99 with 2, then 98 with 5,
        // selects number 2 * 128 + 5 = 261.
        nrpnNumber[ch] = (value << 7) | (nrpnNumber[ch] & 0x7f);
        rpnSelected[ch] = false;
    }
    else if (number == ccNrpnLsb)
    {
        nrpnNumber[ch] = (nrpnNumber[ch] & 0x3f80) | value;
        rpnSelected[ch] = false;
    }
    else if (number == ccRpnMsb || number == ccRpnLsb)
    {
        // Data entry now belongs to a registered parameter, so `handleDataEntry` declines it and 6
        // or 38 carries on as an ordinary controller.
        rpnSelected[ch] = true;
    }
    else if ((number == ccDataMsb || number == ccDataLsb) && nrpnCount.load() > 0)
    {
        if (handleDataEntry(channel, number, value))
            return;
    }

    // Learning comes before the link lookup, so the movement that makes a new link does not also
    // drive the controller's old one.
    const int t = learnTarget.load();
    if (t >= 0 && postLearn(Source::cc, channel, number, t))
        return;

    if (number >= kFirstLowByteCc && number <= kLastLowByteCc && handleFourteenBitLow(channel, number, value))
        return;

    int entry = user.cc[ui].load();
    int word = user.ccWord[ui].load();
    if (entry <= 0)
    {
        entry = controllerMap.cc[ui].load();
        word = controllerMap.ccWord[ui].load();
    }
    if (entry <= 0)
        return;
    handleLink(i, entry - 1, static_cast<std::uint32_t>(word), prev, value);
}

bool MidiMap::handleDataEntry(int channel, int number, int value) noexcept
{
    const auto ch = static_cast<std::size_t>(channel - 1);
    int value14 = 0;
    if (number == ccDataMsb)
    {
        dataMsb[ch] = static_cast<std::uint8_t>(value);
        // A high byte alone counts with a low byte of zero: 64 gives 8192, and a following low
        // byte of 10 refines it to 8202.
        value14 = value << 7;
    }
    else
    {
        value14 = (dataMsb[ch] << 7) | value;
    }
    if (rpnSelected[ch])
        return false;

    const int key = nrpnKey(channel, nrpnNumber[ch] & 0x3fff);
    // The user layer is searched first and the first match ends the search, so one message drives
    // one link.
    for (int layer = 0; layer < 2; ++layer)
    {
        const Layer& l = layer == 0 ? user : controllerMap;
        for (int j = 0; j < kNumNrpnSlots; ++j)
        {
            const NrpnSlot& slot = l.nrpn[static_cast<std::size_t>(j)];
            if (slot.key.load() != key)
                continue;
            const int entry = slot.target.load();
            const int word = slot.word.load();
            // A slot being rewritten has its key cleared first: read it
            // again so target and word belong to this key.
            if (entry <= 0 || slot.key.load() != key)
                continue;
            // The two layers' slots are numbered one after the other, which gives every slot its
            // own pickup state.
            handleNrpn(layer * kNumNrpnSlots + j, entry - 1, static_cast<std::uint32_t>(word), value14);
            return true;
        }
    }
    return false;
}

bool MidiMap::handleFourteenBitLow(int channel, int number, int value) noexcept
{
    // CC 32..63 is the low byte of CC 0..31 only while that controller has a
    // 14-bit link; otherwise it is a controller of its own.
    const int partner = entryIndex(channel, number - kFirstLowByteCc);
    const auto up = static_cast<std::size_t>(partner);
    int entry = user.cc[up].load();
    int word = user.ccWord[up].load();
    if (entry <= 0)
    {
        entry = controllerMap.cc[up].load();
        word = controllerMap.ccWord[up].load();
    }
    if (entry <= 0)
        return false;
    const Settings settings = unpack(static_cast<std::uint32_t>(word));
    // Returning false hands the message back to `handleController`, which then looks up the link
    // of this controller itself.
    if (settings.mode != fourteenBit)
        return false;

    if (auto* p = parameterAt(entry - 1))
    {
        const float position = static_cast<float>((lastCc[up] << 7) | value) / 16383.0f;
        applyPosition(*p, position, settings, caught[up], lastSent[up]);
    }
    // The low byte is used up even when the link names an action, so it does not go on to act as a
    // separate controller.
    return true;
}

void MidiMap::handleLink(int index, int target, std::uint32_t word, int prev, int value) noexcept
{
    const Settings settings = unpack(word);
    auto* p = target >= kFirstAction ? nullptr : parameterAt(target);
    // From here on a null `p` means that the target is an action.
    if (target < kFirstAction && p == nullptr)
        return;

    if (settings.mode >= relativeTwos && settings.mode <= relativeSignbit)
    {
        const int step = relativeStep(settings.mode, value);
        if (step == 0)
            return;
        // Any non-zero step fires an action or toggles a switch, whatever its direction or size.
        if (p == nullptr)
        {
            pendingAction.store(target - kFirstAction);
            return;
        }
        if (isSwitch(*p))
        {
            toggle(*p);
            return;
        }
        // The ends may be stored in either order, but `std::clamp` needs the lower one first.
        const float lo = std::min(settings.min, settings.max);
        const float hi = std::max(settings.min, settings.max);
        // One step is 1/128 of the range: for 0.25..0.75 it moves the parameter by about 0.0039. A
        // parameter outside the range is brought to the nearest end by the clamp.
        const float size = (hi - lo) / 128.0f * (settings.invert ? -1.0f : 1.0f);
        p->setValueNotifyingHost(std::clamp(p->getValue() + static_cast<float>(step) * size, lo, hi));
        return;
    }

    // Absolute and 14-bit.
    if (p == nullptr || isSwitch(*p))
    {
        // Going from 10 to 100 fires once; 100 to 110 does not, and the control must drop below 64
        // before it can fire again.
        if (prev < kSwitchEdge && value >= kSwitchEdge)
        {
            if (p == nullptr)
                pendingAction.store(target - kFirstAction);
            else
                toggle(*p);
        }
        return;
    }
    // In 14-bit mode the high byte moves the parameter at once with a low byte of zero, so 127
    // gives about 0.992; `handleFourteenBitLow` adds the rest.
    const float position = settings.mode == fourteenBit ? static_cast<float>(value << 7) / 16383.0f
                                                        : static_cast<float>(value) / 127.0f;
    const auto i = static_cast<std::size_t>(index);
    applyPosition(*p, position, settings, caught[i], lastSent[i]);
}

void MidiMap::handleNrpn(int entry, int target, std::uint32_t word, int value14) noexcept
{
    const float position = static_cast<float>(value14) / 16383.0f;
    const auto e = static_cast<std::size_t>(entry);
    auto* p = target >= kFirstAction ? nullptr : parameterAt(target);
    if (target < kFirstAction && p == nullptr)
        return;

    if (p == nullptr || isSwitch(*p))
    {
        // The starting value of -1 counts as below half, so a first position in the upper half
        // fires.
        if (position >= 0.5f && nrpnLastSent[e] < 0.5f)
        {
            if (p == nullptr)
                pendingAction.store(target - kFirstAction);
            else
                toggle(*p);
        }
        nrpnLastSent[e] = position;
        return;
    }
    applyPosition(*p, position, unpack(word), nrpnCaught[e], nrpnLastSent[e]);
}

void MidiMap::applyPosition(juce::RangedAudioParameter& p, float position, const Settings& settings,
                            bool& isCaught, float& last) noexcept
{
    if (settings.invert)
        position = 1.0f - position;
    // Inversion comes before the range: 0.25 inverted is 0.75, which in the range 0.2..0.6 lands
    // on 0.5. A minimum above the maximum also reverses the travel.
    const float out = std::clamp(settings.min + position * (settings.max - settings.min), 0.0f, 1.0f);

    if (settings.pickup && !isCaught)
    {
        const float cur = p.getValue();
        const float before = last;
        last = out;
        // A fast move can jump over the reach: with the parameter at 0.5, going from 0.4 to 0.6
        // gives differences of opposite sign, so it catches although it is 0.1 away.
        const bool crossed = before >= 0.0f && (before - cur) * (out - cur) <= 0.0f;
        if (std::abs(out - cur) > kPickupReach && !crossed)
            return;
        // Once caught, the control drives the parameter directly until `resetPickup`.
        isCaught = true;
    }
    else
    {
        last = out;
    }
    p.setValueNotifyingHost(out);
}

bool MidiMap::postLearn(Source source, int channel, int number, int target) noexcept
{
    // A learn still waiting for the message thread keeps the slot: this
    // event acts as if nothing were armed, and the next one may learn.
    if (pendingLearn.load() != 0)
        return false;
    // The source sits above bit 16 and the table index plus one below it, so a posted word is
    // never 0, which means nothing is waiting.
    const auto low =
        static_cast<std::uint32_t>((static_cast<int>(source) << 16) | (entryIndex(channel, number) + 1));
    // Target and control travel in one 64-bit store, so the message thread cannot pair the target
    // of one learn with the control of another.
    pendingLearn.store((static_cast<std::uint64_t>(static_cast<std::uint32_t>(target)) << 32) | low);
    learnTarget.store(-1);
    return true;
}

bool MidiMap::performLearned()
{
    // The exchange takes the learn and frees the slot in one step, so `postLearn` may fill it
    // again straight away.
    const std::uint64_t learned = pendingLearn.exchange(0);
    if (learned == 0)
        return false;
    const auto low = static_cast<int>(learned & 0xffffffffu);
    const auto target = static_cast<int>(static_cast<std::uint32_t>(learned >> 32));
    const int index = (low & 0xffff) - 1;
    const auto source = static_cast<Source>(low >> 16);
    linkUser(source, index / 128 + 1, index % 128, target);

    // Only a link that is now in the table is announced.
    const auto& table = source == Source::note ? user.note : user.cc;
    // `linkUser` refuses bad values silently, so the table is read back. The range tests come
    // first because they guard the index and keep `target + 1` from overflowing.
    if (target < 0 || target == std::numeric_limits<int>::max() || index < 0 || index >= kNumEntries ||
        table[static_cast<std::size_t>(index)].load() != target + 1)
        return false;
    lastLearned.store(low);
    return true;
}

void MidiMap::linkUser(Source source, int channel, int number, int target)
{
    const int maxNumber = source == Source::nrpn ? 16383 : 127;
    if (channel < 1 || channel > kNumChannels || number < 0 || number > maxNumber || target < 0 ||
        target == std::numeric_limits<int>::max())
        return;
    const int entry = target + 1;

    // A target keeps one link: drop every other, in both layers. A
    // controller link loses its target before its word.
    for (Layer* layer : {&user, &controllerMap})
    {
        for (std::size_t k = 0; k < static_cast<std::size_t>(kNumEntries); ++k)
        {
            if (layer->cc[k].load() == entry)
            {
                layer->cc[k].store(0);
                layer->ccWord[k].store(0);
            }
            if (layer->note[k].load() == entry)
                layer->note[k].store(0);
        }
        for (auto& slot : layer->nrpn)
            if (slot.key.load() > 0 && slot.target.load() == entry)
                slot.key.store(0);
    }

    switch (source)
    {
    case Source::note:
        user.note[static_cast<std::size_t>(entryIndex(channel, number))].store(entry);
        break;
    case Source::cc:
    {
        const auto i = static_cast<std::size_t>(entryIndex(channel, number));
        // The word goes in before the entry. The audio side reads them the other way round, so
        // when it sees the new entry its settings are already there.
        user.ccWord[i].store(static_cast<int>(kDefaultWord));
        user.cc[i].store(entry);
        // Clears the other layer's link on this controller, so it does not come back if the user's
        // link is dropped later.
        controllerMap.cc[i].store(0);
        break;
    }
    case Source::nrpn:
        placeNrpn(user, nrpnKey(channel, number), entry, kDefaultWord); // dropped when all slots are taken
        break;
    }
    // Runs last, after slots were both freed and filled: at a count of zero `handleController`
    // skips the data entry search altogether.
    recountNrpn();
}

void MidiMap::recountNrpn() noexcept
{
    int count = 0;
    for (const Layer* layer : {&user, &controllerMap})
        for (const auto& slot : layer->nrpn)
            if (slot.key.load() > 0)
                ++count;
    nrpnCount.store(count);
}

} // namespace vorl
