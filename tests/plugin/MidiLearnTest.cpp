// MIDI learn: what a note or a controller may learn, how the audio step posts
// a learn and the message thread links it, and what `linkUser` leaves in the
// tables. Then the same through the processor: a learned controller moves its
// parameter from the block after the timer has made the link.

#include "MidiMapRig.h"
#include "ProcessorHost.h"

#include "engines/karvelin/ParamIndex.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using juce::MidiMessage;
using vorl::MidiMap;
using vorl::test::MapRig;
using vorl::test::settingsWord;

std::size_t at(int channel, int number)
{
    return static_cast<std::size_t>(MidiMap::entryIndex(channel, number));
}

// Every link to `target` in both layers, counted.
int linksTo(const MidiMap& map, int target)
{
    int n = 0;
    for (const auto* layer : {&map.user, &map.controllerMap})
    {
        for (std::size_t k = 0; k < static_cast<std::size_t>(MidiMap::kNumEntries); ++k)
            n += (layer->cc[k].load() == target + 1 ? 1 : 0) + (layer->note[k].load() == target + 1 ? 1 : 0);
        for (const auto& slot : layer->nrpn)
            n += slot.key.load() > 0 && slot.target.load() == target + 1 ? 1 : 0;
    }
    return n;
}

TEST(MidiLearn, NoteLearnsOnlySwitchesTwoStepParametersAndActions)
{
    struct Case
    {
        int target;
        bool learns;
    };
    const Case cases[] = {{MapRig::kPower, true},
                          {MapRig::kPair, true},
                          {MidiMap::kFirstAction + 8, true},
                          {MapRig::kLevel, false},
                          {MapRig::kMode, false},
                          {MapRig::kMissing, false},
                          {50, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "target " << c.target);
        MapRig rig;
        MapRig::linkNote(rig.map->user, 1, 72, MapRig::kOther); // the note's own link
        rig.map->learnTarget.store(c.target);
        rig.note(1, 72);
        if (c.learns)
        {
            EXPECT_EQ(rig.map->learnTarget.load(), -1);
            EXPECT_EQ(rig.map->noteHints.load(), 0);
            EXPECT_EQ(rig.value(MapRig::kOther), 0.5f); // the learning note does not act
            EXPECT_TRUE(rig.map->performLearned());
            EXPECT_EQ(rig.map->lastLearned.load(), (1 << 16) | (static_cast<int>(at(1, 72)) + 1));
            EXPECT_EQ(rig.map->user.note[at(1, 72)].load(), c.target + 1);
            EXPECT_EQ(linksTo(*rig.map, MapRig::kOther), 0); // the note moved to its new target
        }
        else
        {
            // A hint, learning stays armed, and the note still plays its link.
            EXPECT_EQ(rig.map->learnTarget.load(), c.target);
            EXPECT_EQ(rig.map->noteHints.load(), 1);
            EXPECT_EQ(rig.value(MapRig::kOther), 0.0f);
            EXPECT_FALSE(rig.map->performLearned());
            rig.note(1, 73);
            EXPECT_EQ(rig.map->noteHints.load(), 2);
            // The next controller learns it.
            rig.cc(1, 74, 90);
            EXPECT_EQ(rig.map->learnTarget.load(), -1);
            EXPECT_TRUE(rig.map->performLearned());
            EXPECT_EQ(rig.map->user.cc[at(1, 74)].load(), c.target + 1);
        }
    }
}

TEST(MidiLearn, ControllerLearnsAnyTargetAndIsLinkedOnlyByTheMessageThread)
{
    MapRig rig;
    rig.map->learnTarget.store(MapRig::kLevel);
    rig.send({MidiMessage::controllerEvent(5, 11, 100), MidiMessage::controllerEvent(5, 11, 0)});

    // Posted, not yet linked: the tables are the message thread's, so the
    // second event of the block finds no link yet.
    EXPECT_EQ(rig.map->learnTarget.load(), -1);
    EXPECT_EQ(rig.map->user.cc[at(5, 11)].load(), 0);
    EXPECT_EQ(rig.map->lastLearned.load(), 0);
    EXPECT_EQ(rig.value(MapRig::kLevel), 0.5f);

    EXPECT_TRUE(rig.map->performLearned());
    EXPECT_FALSE(rig.map->performLearned());
    EXPECT_EQ(rig.map->lastLearned.load(), static_cast<int>(at(5, 11)) + 1);
    EXPECT_EQ(rig.map->user.cc[at(5, 11)].load(), MapRig::kLevel + 1);
    EXPECT_EQ(static_cast<std::uint32_t>(rig.map->user.ccWord[at(5, 11)].load()), MidiMap::kDefaultWord);

    rig.cc(5, 11, 127);
    EXPECT_EQ(rig.value(MapRig::kLevel), 1.0f);
}

TEST(MidiLearn, ALearnWaitingForTheMessageThreadIsNeitherLostNorOverwritten)
{
    MapRig rig;
    rig.map->learnTarget.store(MapRig::kLevel);
    rig.cc(1, 20, 10);
    // Armed again before the timer ran: the next controller does not learn,
    // it acts as without learning, and learning stays armed.
    MapRig::linkCc(rig.map->user, 1, 21, MapRig::kOther);
    rig.map->learnTarget.store(MapRig::kMode);
    rig.cc(1, 21, 127);
    EXPECT_EQ(rig.value(MapRig::kOther), 1.0f);
    EXPECT_EQ(rig.map->learnTarget.load(), MapRig::kMode);

    EXPECT_TRUE(rig.map->performLearned());
    EXPECT_EQ(rig.map->user.cc[at(1, 20)].load(), MapRig::kLevel + 1);
    rig.cc(1, 22, 0);
    EXPECT_TRUE(rig.map->performLearned());
    EXPECT_EQ(rig.map->user.cc[at(1, 22)].load(), MapRig::kMode + 1);
    EXPECT_EQ(rig.map->user.cc[at(1, 20)].load(), MapRig::kLevel + 1);
}

TEST(MidiLearn, VelocityZeroNoteOnNeitherLearnsNorHints)
{
    MapRig rig;
    rig.map->learnTarget.store(MapRig::kPower);
    rig.note(1, 60, 0);
    rig.map->learnTarget.store(MapRig::kLevel);
    rig.note(1, 61, 0);
    EXPECT_EQ(rig.map->learnTarget.load(), MapRig::kLevel);
    EXPECT_EQ(rig.map->noteHints.load(), 0);
    EXPECT_FALSE(rig.map->performLearned());
}

TEST(MidiLinkUser, LeavesOneLinkPerTargetAndReplacesTheControllerMapsOnThatController)
{
    MapRig rig;
    auto& user = rig.map->user;
    auto& ctl = rig.map->controllerMap;
    MapRig::linkNote(user, 1, 60, MapRig::kLevel);
    MapRig::linkCc(user, 2, 7, MapRig::kLevel, settingsWord(MidiMap::relativeTwos));
    MapRig::linkCc(ctl, 3, 8, MapRig::kLevel);
    MapRig::linkNote(ctl, 4, 61, MapRig::kLevel);
    rig.linkNrpn(user, 0, 1, 500, MapRig::kLevel);
    rig.linkNrpn(ctl, 7, 2, 501, MapRig::kLevel);
    rig.linkNrpn(user, 1, 1, 502, MapRig::kOther);
    MapRig::linkCc(ctl, 9, 1, MapRig::kPower); // on the controller about to be learned
    MapRig::linkCc(user, 9, 2, MapRig::kOther);
    ASSERT_EQ(rig.map->nrpnCount.load(), 3);

    rig.map->linkUser(MidiMap::Source::cc, 9, 1, MapRig::kLevel);

    EXPECT_EQ(linksTo(*rig.map, MapRig::kLevel), 1);
    EXPECT_EQ(user.cc[at(9, 1)].load(), MapRig::kLevel + 1);
    EXPECT_EQ(ctl.cc[at(9, 1)].load(), 0);
    EXPECT_EQ(user.ccWord[at(2, 7)].load(), 0); // a removed link takes its word along
    EXPECT_EQ(linksTo(*rig.map, MapRig::kOther), 2);
    EXPECT_EQ(linksTo(*rig.map, MapRig::kPower), 0);
    EXPECT_EQ(rig.map->nrpnCount.load(), 1);

    // Moving to a note leaves only the note.
    rig.map->linkUser(MidiMap::Source::note, 16, 127, MapRig::kLevel);
    EXPECT_EQ(linksTo(*rig.map, MapRig::kLevel), 1);
    EXPECT_EQ(user.note[at(16, 127)].load(), MapRig::kLevel + 1);
    EXPECT_EQ(user.cc[at(9, 1)].load(), 0);
}

TEST(MidiLinkUser, NrpnTakesItsOwnSlotElseTheLowestFreeAndNothingWhenFull)
{
    MapRig rig;
    auto& slots = rig.map->user.nrpn;
    rig.linkNrpn(rig.map->user, 0, 1, 10, MapRig::kOther);
    rig.linkNrpn(rig.map->user, 2, 1, 11, MapRig::kPower);

    rig.map->linkUser(MidiMap::Source::nrpn, 1, 11, MapRig::kLevel); // its own slot
    EXPECT_EQ(slots[2].target.load(), MapRig::kLevel + 1);
    EXPECT_EQ(static_cast<std::uint32_t>(slots[2].word.load()), MidiMap::kDefaultWord);
    rig.map->linkUser(MidiMap::Source::nrpn, 3, 16383, MapRig::kMode); // lowest free
    EXPECT_EQ(slots[1].key.load(), ((3 << 14) | 16383) + 1);
    EXPECT_EQ(rig.map->nrpnCount.load(), 3);
    rig.nrpn(3, 16383, 127, 127);
    EXPECT_EQ(rig.value(MapRig::kMode), 1.0f);

    for (int j = 0; j < MidiMap::kNumNrpnSlots; ++j)
        if (slots[static_cast<std::size_t>(j)].key.load() == 0)
            rig.linkNrpn(rig.map->user, j, 5, j, MapRig::kMissing);
    rig.map->linkUser(MidiMap::Source::nrpn, 6, 1, MapRig::kPair);
    EXPECT_EQ(linksTo(*rig.map, MapRig::kPair), 0);
}

TEST(MidiLinkUser, OutOfRangeArgumentsChangeNothing)
{
    MapRig rig;
    MapRig::linkCc(rig.map->user, 1, 1, MapRig::kLevel);
    struct Args
    {
        MidiMap::Source source;
        int channel, number, target;
    };
    const Args refused[] = {{MidiMap::Source::cc, 0, 1, MapRig::kLevel},
                            {MidiMap::Source::cc, 17, 1, MapRig::kLevel},
                            {MidiMap::Source::note, 1, 128, MapRig::kLevel},
                            {MidiMap::Source::cc, 1, -1, MapRig::kLevel},
                            {MidiMap::Source::nrpn, 1, 16384, MapRig::kLevel},
                            {MidiMap::Source::cc, 1, 2, -1},
                            {MidiMap::Source::cc, 1, 2, std::numeric_limits<int>::max()}};
    for (const auto& a : refused)
        rig.map->linkUser(a.source, a.channel, a.number, a.target);
    EXPECT_EQ(rig.map->user.cc[at(1, 1)].load(), MapRig::kLevel + 1);
    EXPECT_EQ(linksTo(*rig.map, MapRig::kLevel), 1);
    EXPECT_EQ(rig.map->user.cc[at(1, 2)].load(), 0);

    // A learn of a target that cannot be linked is not announced.
    rig.map->learnTarget.store(std::numeric_limits<int>::max());
    rig.cc(1, 3, 1);
    EXPECT_FALSE(rig.map->performLearned());
    EXPECT_EQ(rig.map->lastLearned.load(), 0);
}

// Through the processor: the audio block runs the step, the timer links.
TEST(MidiLearnProcessor, LearnedControllerMovesItsParameterFromTheBlockAfterTheTimer)
{
    vorl::test::ProcessorHost h;
    constexpr int cutoff = vorl::karvelin::param::cutoff;
    auto& map = *h->midiMap;
    ASSERT_EQ(map.params.size(), static_cast<std::size_t>(VorlKarvelinProcessor::kNumHostParams));
    EXPECT_EQ(map.params[622], h->parameters.getParameter("padW"));

    map.learnTarget.store(cutoff);
    juce::MidiBuffer midi;
    midi.addEvent(MidiMessage::controllerEvent(1, 74, 3), 0);
    h.block(64, midi);
    h->timerCallback();
    EXPECT_EQ(map.user.cc[at(1, 74)].load(), cutoff + 1);
    EXPECT_EQ(map.lastLearned.load(), 0); // the timer announced it too

    midi.addEvent(MidiMessage::controllerEvent(1, 74, 127), 10);
    h.block(64, midi);
    const float top = h->params[cutoff]->convertFrom0to1(1.0f);
    EXPECT_EQ(h.raw(cutoff), top);
    EXPECT_NE(h->mainValues[cutoff], top); // the block had taken its snapshot
    h.block(64);
    EXPECT_EQ(h->mainValues[cutoff], top);
}

TEST(MidiLearnProcessor, PadAxesAndActionsAreTargetsToo)
{
    vorl::test::ProcessorHost h;
    auto& map = *h->midiMap;
    map.linkUser(MidiMap::Source::cc, 2, 16, VorlKarvelinProcessor::kNumParams + 1); // padY
    map.linkUser(MidiMap::Source::note, 1, 36, MidiMap::kFirstAction + 3);           // HOLD
    juce::MidiBuffer midi;
    midi.addEvent(MidiMessage::controllerEvent(2, 16, 0), 0);
    midi.addEvent(MidiMessage::noteOn(1, 36, static_cast<juce::uint8>(90)), 1);
    h.block(64, midi);
    EXPECT_EQ(h->parameters.getParameter("padY")->getValue(), 0.0f);
    EXPECT_EQ(map.pendingAction.load(), 3);
    EXPECT_EQ(h->mainEngine.noteOnCount.load(), 1); // the note still plays
}

} // namespace
