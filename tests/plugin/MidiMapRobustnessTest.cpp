// The MIDI map's audio step on the audio thread's terms: it allocates nothing
// and takes no lock of its own (setting a parameter with host notification
// costs exactly the framework's own listener lock), and random MIDI of any
// size over tables holding any values reads and writes nothing outside them
// (the sanitizer build runs this too).

#include "LockCounter.h"
#include "MidiMapRig.h"
#include "ProcessorHost.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace
{
using juce::MidiMessage;
using vorl::MidiMap;
using vorl::test::MapRig;
using vorl::test::settingsWord;

// Counts notifications without allocating.
struct NotificationCounter final : juce::AudioProcessorParameter::Listener
{
    // JUCE calls parameter listeners synchronously on the thread that sets the value, here the
    // test's own, so a plain int needs no guarding.
    void parameterValueChanged(int, float) override { ++count; }
    void parameterGestureChanged(int, bool) override {}
    int count = 0;
};

// Appends an event in MidiBuffer's own layout, bypassing addEvent's length
// check, as a wrapper filling the buffer directly might.
void appendRaw(juce::MidiBuffer& midi, int position, const juce::uint8* bytes, int size)
{
    // The layout holds the length in 16 bits, so a size above 65535 would be cut; the caller here
    // passes 0 to 5.
    const auto length = static_cast<juce::uint16>(size);
    // Packed by hand as a 4-byte position and a 2-byte length, because a struct of the two would
    // normally be padded to 8 bytes.
    juce::uint8 header[6];
    std::memcpy(header, &position, 4);
    std::memcpy(header + 4, &length, 2);
    // The header goes in even for size 0, which gives an event with no bytes at all. Nothing is
    // sorted here, so events must be appended in rising position.
    midi.data.addArray(&header[0], static_cast<int>(sizeof(header)));
    if (size > 0)
        midi.data.addArray(bytes, size);
}

// Each message gets the next sample position, so the step meets them in list order; sequences such
// as CC 99, 98, 6 depend on that.
juce::MidiBuffer block(std::initializer_list<MidiMessage> messages)
{
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    int position = 0;
    for (const auto& m : messages)
        midi.addEvent(m, position++);
    return midi;
}

TEST(MidiMapRealTime, StepAllocatesNothingAndLocksOnlyThroughHostNotification)
{
    MapRig rig;
    auto& user = rig.map->user;
    auto& ctl = rig.map->controllerMap;
    MapRig::linkCc(user, 1, 1, MapRig::kLevel, settingsWord(MidiMap::fourteenBit));
    MapRig::linkCc(user, 1, 2, MapRig::kOther, settingsWord(MidiMap::relativeTwos));
    MapRig::linkCc(ctl, 1, 3, MapRig::kPower);
    MapRig::linkCc(user, 1, 4, MidiMap::kFirstAction + 2);
    MapRig::linkCc(user, 1, 5, MapRig::kMode, settingsWord(MidiMap::absolute, 0.0f, 1.0f, true, true));
    MapRig::linkNote(user, 1, 60, MapRig::kPair);
    MapRig::linkNote(ctl, 1, 61, MidiMap::kFirstAction + 7);
    rig.linkNrpn(ctl, 9, 1, 1000, MapRig::kLevel);

    NotificationCounter notifications;
    for (int t : {MapRig::kLevel, MapRig::kOther, MapRig::kPower, MapRig::kMode, MapRig::kPair})
        rig.param(t).addListener(&notifications);

    // The locks one host notification takes are measured rather than assumed, so the later product
    // stays right if the framework's own count changes.
    std::size_t perNotification = 0;
    {
        vorl::test::LockScope locks;
        rig.setValue(MapRig::kLevel, 0.5f);
        perNotification = locks.count();
    }
    ASSERT_GT(perNotification, 0u); // the lock counter is in place
    notifications.count = 0;

    // Nothing set: posting, learning, waiting pick-up, unmatched NRPN, notes
    // off, clocks, short and system messages.
    const juce::MidiBuffer quiet = block(
        {MidiMessage::programChange(1, 3), MidiMessage::controllerEvent(1, 4, 100),
         MidiMessage::noteOn(1, 61, static_cast<juce::uint8>(80)), MidiMessage::noteOn(1, 60, (juce::uint8)0),
         MidiMessage::controllerEvent(1, 5, 127), // inverted to 0: pick-up waits, the mode is at 1
         MidiMessage::controllerEvent(1, 99, 1), MidiMessage::controllerEvent(1, 98, 1),
         MidiMessage::controllerEvent(1, 6, 64), MidiMessage::noteOff(1, 60), MidiMessage::midiClock(),
         MidiMessage::pitchWheel(1, 100), MidiMessage::controllerEvent(1, 2, 0),
         MidiMessage::noteOn(2, 40, static_cast<juce::uint8>(1)), MidiMessage::controllerEvent(1, 20, 5)});
    rig.setValue(MapRig::kMode, 1.0f); // the pick-up link (at 0) stays far from it
    // Arming a target makes the quiet block run through learning as well.
    rig.map->learnTarget.store(MapRig::kLevel);
    // Setting the mode above notified the listener too, so the count is cleared again after it.
    notifications.count = 0;
    {
        // Both scopes open after the buffer is built and the values are set, so they count the
        // step alone.
        vorl::test::AllocationScope allocations;
        vorl::test::LockScope locks;
        rig.map->processMidi(quiet);
        EXPECT_EQ(allocations.count(), 0u);
        EXPECT_EQ(locks.count(), 0u);
    }
    EXPECT_EQ(notifications.count, 0);
    // Note 61 comes after CC 4, whose link is action 2, so 7 has to be what is left when the block
    // ends.
    EXPECT_EQ(rig.map->pendingAction.load(), 7);
    // A non-zero value shows that learning really ran inside the measured scope, so the zero
    // counts cover it.
    EXPECT_NE(rig.map->pendingLearn.load(), 0u);

    // Every kind of link that sets a parameter.
    const juce::MidiBuffer busy = block(
        {MidiMessage::controllerEvent(1, 1, 70), MidiMessage::controllerEvent(1, 33, 9),
         MidiMessage::controllerEvent(1, 2, 3), MidiMessage::controllerEvent(1, 3, 0),
         MidiMessage::controllerEvent(1, 3, 127), MidiMessage::controllerEvent(1, 5, 1),
         MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)),
         MidiMessage::controllerEvent(1, 99, 1000 >> 7), MidiMessage::controllerEvent(1, 98, 1000 & 127),
         MidiMessage::controllerEvent(1, 6, 3), MidiMessage::controllerEvent(1, 38, 4)});
    // Puts the mode at 0, where the quiet block's inverted 127 left CC 5. Its next value, 1,
    // inverts to 126/127, and the pick-up link now catches instead of waiting.
    rig.setValue(MapRig::kMode, 0.0f);
    notifications.count = 0;
    {
        vorl::test::AllocationScope allocations;
        vorl::test::LockScope locks;
        rig.map->processMidi(busy);
        EXPECT_EQ(allocations.count(), 0u);
        // An exact product, not an upper bound: one lock of the map's own would break the
        // equality.
        EXPECT_EQ(locks.count(), static_cast<std::size_t>(notifications.count) * perNotification);
    }
    // CC 1 and CC 33 set the level twice, CC 2 steps once, CC 3 toggles only on its rise to 127,
    // CC 5 and note 60 set one each, and CC 6 and CC 38 set the level twice through NRPN 1000 (7 *
    // 128 + 104). That is 2 + 1 + 1 + 1 + 1 + 2 = 8.
    EXPECT_EQ(notifications.count, 8);

    // The counter is declared after the rig and so is destroyed first; left registered, it would
    // be a dangling pointer in the parameters.
    for (int t : {MapRig::kLevel, MapRig::kOther, MapRig::kPower, MapRig::kMode, MapRig::kPair})
        rig.param(t).removeListener(&notifications);
}

TEST(MidiMapRealTime, ProcessBlockWithLearnedLinksAllocatesNothing)
{
    vorl::test::ProcessorHost h;
    auto& map = *h->midiMap;
    map.linkUser(MidiMap::Source::cc, 1, 74, vorl::karvelin::param::cutoff);
    map.linkUser(MidiMap::Source::note, 1, 48, vorl::karvelin::param::hold);
    map.linkUser(MidiMap::Source::cc, 1, 1, VorlKarvelinProcessor::kNumParams); // padX
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    // A first block runs uncounted, so one-off work is not charged to the loop. It carries no MIDI
    // and so does not raise midiBlocks, which is why 16 is expected below and not 17.
    h.block(256, midi);

    std::size_t allocations = 0;
    for (int b = 0; b < 16; ++b)
    {
        midi.clear();
        midi.addEvent(MidiMessage::controllerEvent(1, 74, (b * 8) & 127), 0);
        midi.addEvent(MidiMessage::controllerEvent(1, 1, (b * 5) & 127), 3);
        midi.addEvent(MidiMessage::noteOn(1, 48, static_cast<juce::uint8>(90)), 5);
        // Opened anew in each pass, after the events are added, so that only processBlock is
        // counted.
        vorl::test::AllocationScope scope;
        h->processBlock(h.output, midi);
        allocations += scope.count();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(map.midiBlocks.load(), 16);
    // The last pass sends 15 * 8 = 120. One pass earlier it was 112, about 0.063 lower, so the
    // tolerance still tells a missed last block.
    EXPECT_NEAR(h->params[vorl::karvelin::param::cutoff]->getValue(), 120.0f / 127.0f, 0.01f);
}

// Any int a table entry may hold, weighted towards the meaningful ones.
int anyEntry(std::mt19937& rng)
{
    // Two of the eight outcomes fall to the default, so a quarter of the entries are arbitrary.
    // Cases 1 and 2 add one where anyTarget does not, which keeps 0 apart from the targets.
    switch (rng() % 8)
    {
    case 0:
        return 0;
    case 1:
        return static_cast<int>(rng() % 8) + 1; // the rig's targets and a few past them
    case 2:
        return MidiMap::kFirstAction + static_cast<int>(rng() % 12) + 1;
    case 3:
        // At the two int extremes, adding or subtracting one overflows, which the sanitizer build
        // can catch.
        return std::numeric_limits<int>::max();
    case 4:
        return std::numeric_limits<int>::min();
    case 5:
        return -static_cast<int>(rng() % 4);
    default:
        return static_cast<int>(rng());
    }
}

int anyTarget(std::mt19937& rng)
{
    switch (rng() % 6)
    {
    case 0:
        return -1;
    case 1:
        return -static_cast<int>(rng() % 5);
    case 2:
        return static_cast<int>(rng() % 8);
    case 3:
        return MidiMap::kFirstAction + static_cast<int>(rng() % 12);
    case 4:
        return std::numeric_limits<int>::max();
    default:
        // The shift leaves 31 bits, so this is never negative; the lowest target drawn here is -4.
        return static_cast<int>(rng() >> 1);
    }
}

TEST(MidiMapRobustness, RandomBytesOverRandomTablesStayInBounds)
{
    MapRig rig;
    auto& map = *rig.map;
    // A fixed seed makes the same build repeat the same rounds, so the round number in a failure
    // can be reached again. Both sides of the map run in turn on one thread: this tests values and
    // bounds, not races.
    std::mt19937 rng(20261226);
    // The edges of the 14-bit pairs (31/32, 63/64), data entry (6, 38) and the NRPN and RPN
    // selectors. The draw below uses % 14, so it must change with the length of this list.
    const int controllers[] = {0, 1, 6, 31, 32, 33, 38, 63, 64, 98, 99, 100, 101, 127};

    juce::MidiBuffer midi;
    midi.ensureSize(1 << 14);
    juce::uint8 bytes[8];
    for (int round = 0; round < 4000; ++round)
    {
        // The message thread's side, rewritten at random.
        for (int k = 0; k < 4; ++k)
        {
            auto& layer = rng() % 2 == 0 ? map.user : map.controllerMap;
            const auto i = static_cast<std::size_t>(rng() % MidiMap::kNumEntries);
            layer.ccWord[i].store(static_cast<int>(rng()));
            layer.cc[i].store(anyEntry(rng));
            layer.note[i].store(anyEntry(rng));
            auto& slot = layer.nrpn[rng() % MidiMap::kNumNrpnSlots];
            slot.target.store(anyEntry(rng));
            slot.word.store(static_cast<int>(rng()));
            // Half of the keys stay below 17 << 14 = 278528, that is 17 runs of 16384 numbers; the
            // others may be any int.
            slot.key.store(rng() % 2 == 0 ? static_cast<int>(rng() % (17 << 14)) : anyEntry(rng));
        }
        // The count is drawn without regard to the slots filled above, so it may disagree with
        // them; 0 turns NRPN parsing off.
        map.nrpnCount.store(static_cast<int>(rng() % 3));
        if (rng() % 5 == 0)
            map.learnTarget.store(anyTarget(rng));
        if (rng() % 7 == 0)
            map.generation.fetch_add(1);
        if (rng() % 3 == 0)
            map.performLearned();
        // Channels run from -1 to 16 and numbers from -8 to 16391, so both go past the valid range
        // at either end.
        if (rng() % 11 == 0)
            map.linkUser(static_cast<MidiMap::Source>(rng() % 3), static_cast<int>(rng() % 18) - 1,
                         static_cast<int>(rng() % 16400) - 8, anyTarget(rng));

        // A block of events of any size, biased towards what the step reads.
        midi.clear();
        const int events = static_cast<int>(rng() % 24);
        for (int e = 0; e < events; ++e)
        {
            const int size = static_cast<int>(rng() % 6);
            for (auto& b : bytes)
                b = static_cast<juce::uint8>(rng());
            static constexpr juce::uint8 kinds[] = {0x90, 0xb0, 0xb0, 0xb0, 0xc0, 0x80, 0xf0};
            // A quarter of the events keep a random first byte, which may be below 0x80 and so no
            // status byte at all.
            if (rng() % 4 != 0)
                bytes[0] = static_cast<juce::uint8>(kinds[rng() % 7] | (rng() % 16));
            // Setting the top bit gives a data byte of 128 or more, which would index past the
            // controllers if it were used unmasked.
            if (rng() % 2 == 0)
                bytes[1] = static_cast<juce::uint8>(controllers[rng() % 14] | (rng() % 4 == 0 ? 0x80 : 0));
            appendRaw(midi, e, bytes, size);
        }
        map.processMidi(midi);

        for (int t = 0; t < static_cast<int>(map.params.size()); ++t)
            if (auto* p = map.params[static_cast<std::size_t>(t)])
            {
                // The settings words are random too, so whatever range they encode, a parameter
                // must still end up finite and within 0 to 1.
                const float v = p->getValue();
                ASSERT_TRUE(std::isfinite(v) && v >= 0.0f && v <= 1.0f)
                    << "round " << round << " target " << t;
            }
        // Two 7-bit halves give at most 127 * 128 + 127 = 16383; a high byte of 0xff kept whole
        // would give 32640 or more.
        for (const int n : map.nrpnNumber)
            ASSERT_TRUE(n >= 0 && n <= 16383) << "round " << round;
        // -1 marks a controller not heard since the last reset; otherwise this is a position from
        // 0 to 1.
        for (const float s : map.lastSent)
            ASSERT_TRUE(s == -1.0f || (s >= 0.0f && s <= 1.0f)) << "round " << round;
        const int program = map.pendingProgram.load();
        ASSERT_TRUE(program >= -1 && program <= 127);
    }
}

} // namespace
