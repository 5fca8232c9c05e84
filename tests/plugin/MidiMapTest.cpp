// The MIDI map's audio-side step over links written into its tables:
// relative and absolute controllers, switches, 14-bit pairs, NRPN and RPN
// data entry, pick-up, notes and program changes.

#include "MidiMapRig.h"

#include <gtest/gtest.h>

namespace
{
using juce::MidiMessage;
using vorl::MidiMap;
using vorl::test::MapRig;
using vorl::test::settingsWord;
using vorl::test::ValueRecorder;

constexpr float kStep = 1.0f / 128.0f;

struct RelativeCase
{
    int mode;
    int value;
    int step;
};

TEST(MidiMapRelative, EachModeReadsItsStepAndEachStepMovesA128thOfTheRange)
{
    const RelativeCase cases[] = {
        {MidiMap::relativeTwos, 1, 1},      {MidiMap::relativeTwos, 127, -1},
        {MidiMap::relativeTwos, 5, 5},      {MidiMap::relativeTwos, 120, -8},
        {MidiMap::relativeOffset, 65, 1},   {MidiMap::relativeOffset, 63, -1},
        {MidiMap::relativeOffset, 64, 0},   {MidiMap::relativeSignbit, 1, 1},
        {MidiMap::relativeSignbit, 65, -1}, {MidiMap::relativeSignbit, 70, -6},
        {MidiMap::relativeSignbit, 64, 0},  {MidiMap::relativeTwos, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " value " << c.value);
        MapRig rig;
        MapRig::linkCc(rig.map->user, 1, 20, MapRig::kLevel, settingsWord(c.mode));
        rig.cc(1, 20, c.value);
        EXPECT_NEAR(rig.value(MapRig::kLevel), 0.5f + static_cast<float>(c.step) * kStep, 1.0e-6f);
    }
}

TEST(MidiMapRelative, RangeInvertSwitchesAndActions)
{
    MapRig rig;
    // Range 0.2..0.6 given downwards: the steps are a 128th of 0.4 and stop
    // at the range's ends; invert turns them round.
    MapRig::linkCc(rig.map->user, 2, 21, MapRig::kLevel, settingsWord(MidiMap::relativeTwos, 0.6f, 0.2f));
    rig.setValue(MapRig::kLevel, 0.5f);
    rig.cc(2, 21, 3);
    EXPECT_NEAR(rig.value(MapRig::kLevel), 0.5f + 3.0f * 0.4f / 128.0f, 1.0e-4f);
    rig.cc(2, 21, 63);
    EXPECT_NEAR(rig.value(MapRig::kLevel), 0.6f, 1.0e-4f);

    MapRig::linkCc(rig.map->user, 2, 22, MapRig::kOther,
                   settingsWord(MidiMap::relativeTwos, 0.0f, 1.0f, true));
    rig.cc(2, 22, 1);
    EXPECT_NEAR(rig.value(MapRig::kOther), 0.5f - kStep, 1.0e-6f);
    rig.setValue(MapRig::kOther, 0.0f);
    rig.cc(2, 22, 1);
    EXPECT_EQ(rig.value(MapRig::kOther), 0.0f);

    // Any step flips a switch; a step of 0 does nothing.
    MapRig::linkCc(rig.map->user, 2, 23, MapRig::kPair, settingsWord(MidiMap::relativeOffset));
    rig.cc(2, 23, 60);
    EXPECT_EQ(rig.value(MapRig::kPair), 1.0f);
    rig.cc(2, 23, 64);
    EXPECT_EQ(rig.value(MapRig::kPair), 1.0f);
    rig.cc(2, 23, 66);
    EXPECT_EQ(rig.value(MapRig::kPair), 0.0f);

    MapRig::linkCc(rig.map->user, 2, 24, MidiMap::kFirstAction + 6, settingsWord(MidiMap::relativeSignbit));
    rig.cc(2, 24, 64);
    EXPECT_EQ(rig.map->pendingAction.load(), -1);
    rig.cc(2, 24, 65);
    EXPECT_EQ(rig.map->pendingAction.load(), 6);
}

TEST(MidiMapAbsolute, SwitchesAndActionsFireOnlyRisingThroughTheMiddle)
{
    MapRig rig;
    MapRig::linkCc(rig.map->user, 1, 64, MapRig::kPower);
    MapRig::linkCc(rig.map->user, 1, 65, MidiMap::kFirstAction + 3);

    struct Move
    {
        int value;
        float power;
    };
    // From 0 (never sent): 63 -> 64 toggles, 65 and 127 do not, a fall below
    // 64 re-arms it.
    const Move moves[] = {{63, 0.0f}, {64, 1.0f}, {65, 1.0f}, {127, 1.0f}, {64, 1.0f},
                          {63, 1.0f}, {64, 0.0f}, {0, 0.0f},  {127, 1.0f}};
    for (const auto& m : moves)
    {
        rig.cc(1, 64, m.value);
        EXPECT_EQ(rig.value(MapRig::kPower), m.power) << "value " << m.value;
    }

    rig.cc(1, 65, 100);
    EXPECT_EQ(rig.map->pendingAction.exchange(-1), 3);
    rig.cc(1, 65, 110);
    EXPECT_EQ(rig.map->pendingAction.load(), -1);
}

TEST(MidiMapAbsolute, PositionThroughRangeAndInvert)
{
    MapRig rig;
    MapRig::linkCc(rig.map->user, 3, 7, MapRig::kLevel);
    rig.cc(3, 7, 127);
    EXPECT_EQ(rig.value(MapRig::kLevel), 1.0f);
    rig.cc(3, 7, 0);
    EXPECT_EQ(rig.value(MapRig::kLevel), 0.0f);

    // Range 0.75 down to 0.25, inverted: value 0 gives the max field (0.25),
    // 127 the min field (0.75).
    MapRig::linkCc(rig.map->user, 3, 8, MapRig::kOther, settingsWord(MidiMap::absolute, 0.75f, 0.25f, true));
    rig.cc(3, 8, 0);
    EXPECT_NEAR(rig.value(MapRig::kOther), 0.25f, 1.0e-3f);
    rig.cc(3, 8, 127);
    EXPECT_NEAR(rig.value(MapRig::kOther), 0.75f, 1.0e-3f);

    // A controller the user has not linked falls back to the controller map;
    // a user link on it wins; a five-step choice is positioned, not toggled.
    MapRig::linkCc(rig.map->controllerMap, 3, 9, MapRig::kMode);
    rig.cc(3, 9, 127);
    EXPECT_EQ(rig.value(MapRig::kMode), 1.0f);
    MapRig::linkCc(rig.map->user, 3, 9, MapRig::kLevel);
    rig.cc(3, 9, 0);
    EXPECT_EQ(rig.value(MapRig::kLevel), 0.0f);
    EXPECT_EQ(rig.value(MapRig::kMode), 1.0f);

    // Links to nothing do nothing.
    MapRig::linkCc(rig.map->user, 3, 10, MapRig::kMissing);
    MapRig::linkCc(rig.map->user, 3, 11, 623);
    rig.cc(3, 10, 127);
    rig.cc(3, 11, 127);
    EXPECT_EQ(rig.map->pendingAction.load(), -1);
}

TEST(MidiMapFourteenBit, PairSetsTheMsbThenRefinesWithTheLsb)
{
    MapRig rig;
    MapRig::linkCc(rig.map->user, 1, 1, MapRig::kLevel, settingsWord(MidiMap::fourteenBit));
    // CC 33's own link is not looked up while CC 1 is a 14-bit link.
    MapRig::linkCc(rig.map->user, 1, 33, MapRig::kOther);
    ValueRecorder recorder(rig.level);
    rig.send({MidiMessage::controllerEvent(1, 1, 64), MidiMessage::controllerEvent(1, 33, 5)});
    ASSERT_EQ(recorder.values.size(), 2u);
    EXPECT_FLOAT_EQ(recorder.values[0], 64.0f * 128.0f / 16383.0f);
    EXPECT_FLOAT_EQ(recorder.values[1], (64.0f * 128.0f + 5.0f) / 16383.0f);
    EXPECT_EQ(rig.value(MapRig::kOther), 0.5f);

    // The pair also works from the controller map, on another channel.
    MapRig::linkCc(rig.map->controllerMap, 9, 31, MapRig::kMode, settingsWord(MidiMap::fourteenBit));
    rig.send({MidiMessage::controllerEvent(9, 31, 127), MidiMessage::controllerEvent(9, 63, 127)});
    EXPECT_EQ(rig.value(MapRig::kMode), 1.0f);
}

TEST(MidiMapFourteenBit, LowByteControllerWithoutFourteenBitPartnerActsOnItsOwnLink)
{
    MapRig rig;
    MapRig::linkCc(rig.map->user, 1, 2, MapRig::kLevel); // absolute, not 14-bit
    MapRig::linkCc(rig.map->user, 1, 34, MapRig::kOther);
    rig.cc(1, 2, 127);
    rig.cc(1, 34, 0);
    EXPECT_EQ(rig.value(MapRig::kLevel), 1.0f);
    EXPECT_EQ(rig.value(MapRig::kOther), 0.0f);

    // No partner link at all: the same.
    MapRig::linkCc(rig.map->user, 1, 40, MapRig::kPower);
    rig.cc(1, 40, 127);
    EXPECT_EQ(rig.value(MapRig::kPower), 1.0f);
}

TEST(MidiMapNrpn, MatchingLinkTakesDataEntryTwiceElseItIsAPlainController)
{
    MapRig rig;
    rig.linkNrpn(rig.map->user, 5, 1, 300, MapRig::kLevel);
    MapRig::linkCc(rig.map->user, 1, 6, MapRig::kOther);
    {
        ValueRecorder recorder(rig.level);
        rig.nrpn(1, 300, 10, 20);
        ASSERT_EQ(recorder.values.size(), 2u);
        EXPECT_FLOAT_EQ(recorder.values[0], (10.0f * 128.0f) / 16383.0f);
        EXPECT_FLOAT_EQ(recorder.values[1], (10.0f * 128.0f + 20.0f) / 16383.0f);
    }
    EXPECT_EQ(rig.value(MapRig::kOther), 0.5f); // CC 6 was taken by the NRPN

    // Another NRPN number, or another channel: CC 6 is CC 6.
    rig.nrpn(1, 301, 127, 0);
    EXPECT_EQ(rig.value(MapRig::kOther), 1.0f);
    EXPECT_FLOAT_EQ(rig.value(MapRig::kLevel), (10.0f * 128.0f + 20.0f) / 16383.0f);
    rig.send({MidiMessage::controllerEvent(2, 99, 2), MidiMessage::controllerEvent(2, 98, 44),
              MidiMessage::controllerEvent(2, 6, 0)});
    EXPECT_FLOAT_EQ(rig.value(MapRig::kLevel), (10.0f * 128.0f + 20.0f) / 16383.0f);

    // The controller map's slots are searched after the user's; its range and
    // invert apply.
    rig.linkNrpn(rig.map->controllerMap, 0, 4, 16383, MapRig::kMode,
                 settingsWord(MidiMap::absolute, 0.0f, 1.0f, true));
    rig.nrpn(4, 16383, 0, 0);
    EXPECT_EQ(rig.value(MapRig::kMode), 1.0f);
}

TEST(MidiMapNrpn, NotParsedWhileNoSlotIsCounted)
{
    MapRig rig;
    rig.linkNrpn(rig.map->user, 0, 1, 300, MapRig::kLevel);
    rig.map->nrpnCount.store(0);
    MapRig::linkCc(rig.map->user, 1, 38, MapRig::kOther);
    rig.nrpn(1, 300, 127, 127);
    EXPECT_EQ(rig.value(MapRig::kLevel), 0.5f);
    EXPECT_EQ(rig.value(MapRig::kOther), 1.0f);
}

TEST(MidiMapNrpn, SwitchesAndActionsFireWhenRisingThroughHalf)
{
    MapRig rig;
    rig.linkNrpn(rig.map->user, 0, 1, 7, MapRig::kPower);
    rig.linkNrpn(rig.map->controllerMap, 0, 1, 8, MidiMap::kFirstAction + 4);
    rig.nrpn(1, 7, 64, 0); // 0.5: fires (MSB), the LSB keeps it above half
    EXPECT_EQ(rig.value(MapRig::kPower), 1.0f);
    rig.nrpn(1, 7, 100, 0);
    EXPECT_EQ(rig.value(MapRig::kPower), 1.0f);
    rig.nrpn(1, 7, 10, 0);
    rig.nrpn(1, 7, 70, 0);
    EXPECT_EQ(rig.value(MapRig::kPower), 0.0f);

    rig.nrpn(1, 8, 127, 0);
    EXPECT_EQ(rig.map->pendingAction.load(), 4);
}

TEST(MidiMapNrpn, RpnDataEntryNeverReachesTheLastNrpn)
{
    MapRig rig;
    rig.linkNrpn(rig.map->user, 0, 1, 300, MapRig::kLevel);
    rig.nrpn(1, 300, 0, 0);
    ASSERT_EQ(rig.value(MapRig::kLevel), 0.0f);

    // Pitch-bend range (RPN 0) from a keyboard: CC 101 0, CC 100 0, CC 6 12.
    MapRig::linkCc(rig.map->user, 1, 6, MapRig::kOther);
    rig.send({MidiMessage::controllerEvent(1, 101, 0), MidiMessage::controllerEvent(1, 100, 0),
              MidiMessage::controllerEvent(1, 6, 127), MidiMessage::controllerEvent(1, 38, 0)});
    EXPECT_EQ(rig.value(MapRig::kLevel), 0.0f);
    EXPECT_EQ(rig.value(MapRig::kOther), 1.0f); // data entry acts as a plain controller

    // The RPN is only on its own channel, and CC 98 alone selects an NRPN
    // again (its MSB kept from before).
    rig.send({MidiMessage::controllerEvent(1, 98, 300 & 127), MidiMessage::controllerEvent(1, 6, 127)});
    EXPECT_FLOAT_EQ(rig.value(MapRig::kLevel), 127.0f * 128.0f / 16383.0f);
}

TEST(MidiMapPickup, WaitsUntilWithinReachOrCrossedAndAgainAfterANewGeneration)
{
    MapRig rig;
    MapRig::linkCc(rig.map->user, 1, 10, MapRig::kLevel,
                   settingsWord(MidiMap::absolute, 0.0f, 1.0f, false, true));
    ValueRecorder recorder(rig.level);

    rig.cc(1, 10, 0);  // 0.0: far
    rig.cc(1, 10, 50); // 0.39: far, not crossed
    EXPECT_TRUE(recorder.values.empty());
    rig.cc(1, 10, 61); // 0.480: within 0.03 of 0.5
    ASSERT_EQ(recorder.values.size(), 1u);
    EXPECT_FLOAT_EQ(rig.value(MapRig::kLevel), 61.0f / 127.0f);
    rig.cc(1, 10, 0); // caught: follows at once
    EXPECT_EQ(rig.value(MapRig::kLevel), 0.0f);

    // A new generation: waits again. A jump across the value catches.
    rig.map->generation.fetch_add(1);
    rig.setValue(MapRig::kLevel, 0.5f);
    recorder.values.clear();
    rig.cc(1, 10, 10);
    EXPECT_TRUE(recorder.values.empty());
    rig.cc(1, 10, 100);
    ASSERT_EQ(recorder.values.size(), 1u);
    EXPECT_FLOAT_EQ(rig.value(MapRig::kLevel), 100.0f / 127.0f);

    // The reset comes with the next block even when it has no MIDI, and the
    // first message after it cannot count as a crossing.
    const auto index = static_cast<std::size_t>(MidiMap::entryIndex(1, 10));
    ASSERT_TRUE(rig.map->caught[index]);
    rig.map->generation.fetch_add(1);
    rig.send({});
    EXPECT_FALSE(rig.map->caught[index]);
    EXPECT_EQ(rig.map->lastSent[index], -1.0f);
    rig.setValue(MapRig::kLevel, 0.5f);
    recorder.values.clear();
    rig.cc(1, 10, 127);
    EXPECT_TRUE(recorder.values.empty());
}

TEST(MidiMapPickup, FourteenBitLowByteAndNrpnUseTheirOwnPickupState)
{
    MapRig rig;
    const int word = settingsWord(MidiMap::fourteenBit, 0.0f, 1.0f, false, true);
    MapRig::linkCc(rig.map->user, 1, 1, MapRig::kLevel, word);
    rig.cc(1, 1, 127); // far
    EXPECT_EQ(rig.value(MapRig::kLevel), 0.5f);
    rig.send({MidiMessage::controllerEvent(1, 1, 64), MidiMessage::controllerEvent(1, 33, 0)});
    EXPECT_FLOAT_EQ(rig.value(MapRig::kLevel), 8192.0f / 16383.0f);

    rig.linkNrpn(rig.map->controllerMap, 3, 1, 9, MapRig::kOther, word);
    rig.nrpn(1, 9, 0, 0);
    EXPECT_EQ(rig.value(MapRig::kOther), 0.5f);
    rig.nrpn(1, 9, 127, 127); // crossed 0.5 between two messages
    EXPECT_EQ(rig.value(MapRig::kOther), 1.0f);
}

TEST(MidiMapNotes, NoteOnTogglesOrPostsAndVelocityZeroDoesNothing)
{
    MapRig rig;
    MapRig::linkNote(rig.map->user, 1, 60, MapRig::kPower);
    MapRig::linkNote(rig.map->controllerMap, 1, 61, MidiMap::kFirstAction + 1);
    MapRig::linkNote(rig.map->user, 1, 62, MapRig::kLevel);

    rig.note(1, 60, 0);
    EXPECT_EQ(rig.value(MapRig::kPower), 0.0f);
    rig.note(1, 60);
    EXPECT_EQ(rig.value(MapRig::kPower), 1.0f);
    rig.send({MidiMessage::noteOff(1, 60)});
    EXPECT_EQ(rig.value(MapRig::kPower), 1.0f);
    rig.note(1, 60);
    EXPECT_EQ(rig.value(MapRig::kPower), 0.0f);

    rig.note(1, 61);
    EXPECT_EQ(rig.map->pendingAction.load(), 1);

    // A note toggles a continuous parameter between its ends.
    rig.setValue(MapRig::kLevel, 0.3f);
    rig.note(1, 62);
    EXPECT_EQ(rig.value(MapRig::kLevel), 1.0f);
    rig.note(1, 62);
    EXPECT_EQ(rig.value(MapRig::kLevel), 0.0f);

    // Another channel has links of its own.
    rig.note(2, 60);
    EXPECT_EQ(rig.value(MapRig::kPower), 0.0f);
}

TEST(MidiMapPrograms, LastProgramChangeOfABlockWinsAndShortOnesAreIgnored)
{
    MapRig rig;
    rig.send({MidiMessage::programChange(1, 5), MidiMessage::programChange(3, 9)});
    EXPECT_EQ(rig.map->pendingProgram.exchange(-1), 9);

    juce::MidiBuffer midi;
    const juce::uint8 cut[] = {0xc0};
    midi.addEvent(cut, 1, 0);
    rig.map->processMidi(midi);
    EXPECT_EQ(rig.map->pendingProgram.load(), -1);
}

TEST(MidiMapBlocks, CountsBlocksWithMidiOnly)
{
    MapRig rig;
    rig.send({});
    EXPECT_EQ(rig.map->midiBlocks.load(), 0);
    rig.send({MidiMessage::midiClock(), MidiMessage::midiClock()});
    rig.cc(1, 1, 1);
    EXPECT_EQ(rig.map->midiBlocks.load(), 2);
}

} // namespace
