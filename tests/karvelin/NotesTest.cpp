/*
 * Drives the engine's note handling directly: the tests call noteOn and noteOff, then read voices,
 * the key stack, lanes and the record ring without rendering audio. A KarvelinDriver owns the
 * engine and the parameter values, and the fixture points the engine at those values before each
 * test. Since no audio runs in between, envelopes, pitch and lane steps stay as the last call or
 * the test itself left them, which is why many tests write them by hand. Tests that loop over
 * several cases call prepare at the top of each to start again from silence.
 */
#include "engines/karvelin/Engine.h"
#include "engines/karvelin/ParamIndex.h"
#include "support/AllocationCounter.h"
#include "support/KarvelinDriver.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{

namespace param = vorl::karvelin::param;

using vorl::karvelin::EnvState;
using Engine = vorl::karvelin::Engine;

// Row numbers in kDests, written as the value of a lane's destination parameter. They have to
// follow the table if its rows move.
constexpr int kDestPitch = 1;   // kDests row PITCH
constexpr int kDestCutoff = 18; // kDests row CUTOFF

class Notes : public ::testing::Test
{
protected:
    // Notes read voice mode, unison, glide and the rest through this pointer, so d.set has an
    // effect on them once it is in place. Two tests set it to null on purpose.
    void SetUp() override { e.values = &d.values; }

    void mode(int voiceMode, int unison = 1)
    {
        d.set(param::voiceMode, static_cast<float>(voiceMode));
        d.set(param::unison, static_cast<float>(unison));
    }

    // Plays a sequence: a positive entry is a note-on at velocity 0.8, a
    // negative one the note-off of that note.
    void play(const std::vector<int>& keys)
    {
        // The sign picks the call, so an entry of 0 goes to noteOff and key 0 cannot be struck
        // through play.
        for (int k : keys)
        {
            if (k > 0)
                e.noteOn(k, 0.8f);
            else
                e.noteOff(-k);
        }
    }

    // "voice:note/group" of every active gated voice, in voice order.
    std::string sounding() const
    {
        std::string s;
        for (int i = 0; i < Engine::kNumVoices; ++i)
        {
            const auto& v = e.voices[i];
            // A released voice stays active while its envelopes run out, so active alone would
            // still list notes whose key is up. The gate tells the two apart.
            if (v.active && v.gate)
                s += std::to_string(i) + ":" + std::to_string(v.note) + "/" + std::to_string(v.group) + " ";
        }
        return s;
    }

    vorl::test::KarvelinDriver d;
    // Bound to the engine inside d, so it has to be declared after d: members are initialised in
    // declaration order.
    Engine& e = *d;
};

// A run of voices first..first + count - 1, all on one note and group.
std::string run(int first, int count, int note, int group)
{
    // Uses the same format as sounding, trailing space included, so runs can be joined with + and
    // compared as one string. run(4, 2, 64, 1) gives "4:64/1 5:64/1 ".
    std::string s;
    for (int i = first; i < first + count; ++i)
        s += std::to_string(i) + ":" + std::to_string(note) + "/" + std::to_string(group) + " ";
    return s;
}

// One row of the allocation table: the settings, the keys for play, and the string that sounding
// must return afterwards.
struct AllocationCase
{
    const char* name;
    int mode;
    int unison;
    std::vector<int> keys;
    std::string expected;
    int setSize; // expected unisonCount of every sounding voice
};

// A group is a block of neighbouring voices that play one note. A new note prefers a free group,
// then the released group that started first, then the gated group that started first. With 60,
// 62, 64, 65, -64, -62, 67 the groups of 62 and 64 are both released; 62 started earlier, so 67
// takes group 1 although 64 was let go first. A released key struck again counts as a new note,
// while one still held restarts its own group.
TEST_F(Notes, AllocationTable)
{
    using M = Engine::Mode;
    // One note more than there are groups. UNISON 4 makes eight groups out of 32 voices, so the
    // ninth note, 68, has to steal; UNISON 3 makes ten groups, as an eleventh would run past voice
    // 31, so 70 steals.
    const std::vector<int> nine{60, 61, 62, 63, 64, 65, 66, 67, 68};
    const std::vector<int> eleven{60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70};
    // Groups 1 and up keep their first notes; the last note stole group 0.
    std::string poly32x4, poly16x3;
    // Starts at 1 because group 0 is written out in the table with the stealing note. For g = 1
    // this adds voices 4 to 7 on note 61.
    for (int g = 1; g < 8; ++g)
        poly32x4 += run(4 * g, 4, 60 + g, g);
    for (int g = 1; g < 10; ++g)
        poly16x3 += run(3 * g, 3, 60 + g, g);

    // clang-format off
    const AllocationCase cases[] = {
        // name                                                   mode           UNISON keys                             sounding after                          set
        { "poly4 fills groups in order",                          M::modePoly4,  1, { 60, 64, 67 },                       "0:60/0 1:64/1 2:67/2 ",               1 },
        { "poly4 steals the oldest gated",                        M::modePoly4,  1, { 60, 62, 64, 65, 67 },               "0:67/0 1:62/1 2:64/2 3:65/3 ",        1 },
        { "poly4 takes a released group before an older gated",   M::modePoly4,  1, { 60, 62, 64, 65, -62, 67 },          "0:60/0 1:67/1 2:64/2 3:65/3 ",        1 },
        { "poly4 oldest start among released groups",             M::modePoly4,  1, { 60, 62, 64, 65, -64, -62, 67 },     "0:60/0 1:67/1 3:65/3 ",               1 },
        { "poly8 repeated key restarts its own group",            M::modePoly8,  1, { 60, 64, 60 },                       "0:60/0 1:64/1 ",                      1 },
        { "poly8 released key takes a new group",                 M::modePoly8,  1, { 60, -60, 60 },                      "1:60/1 ",                             1 },
        { "poly2 unison 4 has two groups of four",                M::modePoly2,  4, { 60, 64 },                           run(0, 4, 60, 0) + run(4, 4, 64, 1),   4 },
        { "poly2 unison 4 third note steals group 0",             M::modePoly2,  4, { 60, 64, 67 },                       run(0, 4, 67, 0) + run(4, 4, 64, 1),   4 },
        { "poly32 unison 4 has eight groups",                     M::modePoly32, 4, nine,                                 run(0, 4, 68, 0) + poly32x4,           4 },
        { "poly16 unison 3 has ten groups",                       M::modePoly16, 3, eleven,                               run(0, 3, 70, 0) + poly16x3,           3 },
        { "poly note-off releases the whole group",               M::modePoly4,  2, { 60, 64, -60 },                      run(2, 2, 64, 1),                      2 },
        { "mono last note wins",                                  M::modeMono,   1, { 60, 64, 67 },                       "0:67/0 ",                             1 },
        { "mono returns to the latest held key",                  M::modeMono,   1, { 60, 64, 67, -67 },                  "0:64/0 ",                             1 },
        { "mono release below the top",                           M::modeMono,   1, { 60, 64, -60 },                      "0:64/0 ",                             1 },
        { "mono all keys up",                                     M::modeMono,   1, { 60, 64, -64, -60 },                 "",                                    1 },
        { "mono unison 3",                                        M::modeMono,   3, { 60 },                               run(0, 3, 60, 0),                      3 },
        { "legato plays the last note",                           M::modeLegato, 2, { 60, 64 },                           run(0, 2, 64, 0),                      2 },
        { "unison mode always eight voices",                      M::modeUnison, 1, { 60 },                               run(0, 8, 60, 0),                      8 },
        { "unison mode with UNISON 4",                            M::modeUnison, 4, { 60, 62 },                           run(0, 8, 62, 0),                      8 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        d.prepare(48000.0, 512);
        mode(c.mode, c.unison);
        play(c.keys);
        EXPECT_EQ(sounding(), c.expected);
        for (int i = 0; i < Engine::kNumVoices; ++i)
        {
            const auto& v = e.voices[i];
            if (!(v.active && v.gate))
                continue;
            EXPECT_EQ(v.unisonCount, c.setSize) << "voice " << i;
            // Groups start at multiples of the set size, so the place within the group is the
            // remainder: with sets of 3, voice 7 is index 1 of group 2.
            EXPECT_EQ(v.unisonIndex, i % c.setSize) << "voice " << i;
        }
    }
}

TEST_F(Notes, PolyStealsTheOldestOfThirtyTwo)
{
    mode(Engine::modePoly32);
    for (int n = 0; n < 32; ++n)
        e.noteOn(40 + n, 0.8f);
    // Replaying the first key refreshes its stamp, so the next oldest goes.
    e.noteOn(40, 0.8f);
    // Voice 0 now has the newest stamp, which leaves voice 1, started by key 41, as the oldest.
    e.noteOn(90, 0.8f);
    EXPECT_EQ(e.voices[0].note, 40);
    EXPECT_EQ(e.voices[1].note, 90);
    EXPECT_TRUE(e.voices[1].gate);
}

TEST_F(Notes, MonoReturnRestartsEnvelopesLegatoGlides)
{
    for (int m : {Engine::modeMono, Engine::modeLegato})
    {
        SCOPED_TRACE(m);
        d.prepare(48000.0, 512);
        mode(m);
        auto& v = e.voices[0];

        e.noteOn(60, 0.5f);
        // Levels are set by hand, each different, so the checks below can tell an envelope that
        // kept its level from one that was reset.
        v.env1 = {EnvState::kSustain, 0.7f};
        v.env2 = {EnvState::kSustain, 0.6f};
        v.env3 = {EnvState::kSustain, 0.4f};
        v.pitch = 60.0f;

        // 60 is still down, so this is an overlapping note. MONO restarts the envelopes, ENV 1
        // from 0 and ENV 2 from its present level; LEGATO changes note and velocity and leaves the
        // envelopes in sustain.
        e.noteOn(64, 0.9f);
        const bool legato = m == Engine::modeLegato;
        EXPECT_EQ(v.note, 64);
        EXPECT_FLOAT_EQ(v.velocity, 0.9f);
        EXPECT_EQ(v.env2.stage, legato ? EnvState::kSustain : EnvState::kAttack);
        EXPECT_FLOAT_EQ(v.env2.level, 0.6f); // ENV 2 always restarts from where it is
        EXPECT_FLOAT_EQ(v.env1.level, legato ? 0.7f : 0.0f);
        EXPECT_FLOAT_EQ(v.pitch, 60.0f); // a sounding voice glides from where it is

        // Releasing the key under the top changes nothing.
        v.env1 = {EnvState::kSustain, 0.7f};
        // A restart would give the voice a new stamp, so an equal stamp shows that the note-off of
        // 60 took it off the stack without touching the voice.
        const auto stamp = v.stamp;
        e.noteOff(60);
        EXPECT_EQ(v.note, 64);
        EXPECT_EQ(v.stamp, stamp);
        EXPECT_EQ(v.env1.stage, EnvState::kSustain);
        EXPECT_EQ(e.noteCount, 1);

        // Hold 62 under 64 and let 64 go: back to 62 with 62's own velocity.
        e.noteOn(62, 0.4f);
        // 64 is still on the stack from before. Striking it again must put it on top without
        // leaving a second entry behind, or its note-off below would not fall back to 62.
        e.noteOn(64, 0.9f);
        v.env1 = {EnvState::kSustain, 0.7f};
        e.noteOff(64);
        EXPECT_EQ(v.note, 62);
        EXPECT_FLOAT_EQ(v.velocity, 0.4f);
        EXPECT_EQ(v.env1.stage, legato ? EnvState::kSustain : EnvState::kAttack);
        // Going back to a held key counts as a new start for the stamp, in LEGATO too.
        EXPECT_GT(v.stamp, stamp);
        // The next glide starts at lastNote, so it has to follow the return to 62 as well.
        EXPECT_FLOAT_EQ(e.lastNote, 62.0f);

        // Last key up: the voice releases, idle envelopes stay idle.
        v.env3 = {};
        e.noteOff(62);
        EXPECT_FALSE(v.gate);
        // The gate closes but the voice stays active, so its release can still be heard.
        EXPECT_TRUE(v.active);
        EXPECT_EQ(v.env1.stage, EnvState::kRelease);
        EXPECT_EQ(v.env2.stage, EnvState::kRelease);
        EXPECT_EQ(v.env3.stage, EnvState::kIdle);

        // A note after every key is up is fresh, also in LEGATO.
        v.env1 = {EnvState::kRelease, 0.2f};
        // The voice is still in release here, yet no key is held, and that is what decides: ENV 1
        // attacks from 0 and not from 0.2.
        e.noteOn(67, 0.8f);
        EXPECT_EQ(v.env1.stage, EnvState::kAttack);
        EXPECT_FLOAT_EQ(v.env1.level, 0.0f);
        EXPECT_TRUE(v.gate);
    }
}

TEST_F(Notes, FreshStartDrawsFromTheVoiceGenerator)
{
    mode(Engine::modePoly4);
    d.set(param::slop, 0.5f);
    auto& v = e.voices[0];
    // Values a fresh start has to deal with: it sets phases 2 and 3 to zero and leaves driftCount
    // alone.
    v.phase[2] = 0.3;
    v.phase[3] = 0.6;
    v.driftCount = 7;

    e.noteOn(60, 0.8f);

    // Seeded like voice 0, this generator predicts its draws. The order is part of the contract:
    // two oscillator phases, then pitch slop, then cutoff slop. Swapping two draws in the engine
    // would give different numbers for the same note.
    juce::Random expected(Engine::Voice::seedFor(0));
    const float r1 = expected.nextFloat(), r2 = expected.nextFloat();
    const float r3 = expected.nextFloat(), r4 = expected.nextFloat();
    // Phases are scaled by the slop amount, 0.5 here, while slopPitch and slopCutoff are stored
    // over the full -1 to 1.
    EXPECT_DOUBLE_EQ(v.phase[0], 0.5f * r1);
    EXPECT_DOUBLE_EQ(v.phase[1], 0.5f * r2);
    EXPECT_FLOAT_EQ(v.slopPitch, 2.0f * r3 - 1.0f);
    EXPECT_FLOAT_EQ(v.slopCutoff, 2.0f * r4 - 1.0f);
    EXPECT_EQ(v.phase[2], 0.0);
    EXPECT_EQ(v.phase[3], 0.0);
    EXPECT_EQ(v.driftCount, 7); // a start never clears the drift counter
    EXPECT_EQ(v.env2.stage, EnvState::kAttack);

    // Restarting the sounding key draws nothing new.
    const double phase0 = v.phase[0];
    e.noteOn(60, 0.8f);
    EXPECT_EQ(v.phase[0], phase0);
    // Both generators give the same next number, so neither has moved ahead of the other: the
    // restart consumed no draw. The check itself advances both.
    EXPECT_EQ(v.random.nextFloat(), expected.nextFloat());
}

TEST_F(Notes, GlideStartsAtTheLastNote)
{
    mode(Engine::modePoly4);
    e.noteOn(72, 0.8f);
    EXPECT_FLOAT_EQ(e.voices[0].pitch, 72.0f); // no glide: at the note

    d.set(param::glide, 100.0f);
    e.noteOn(64, 0.8f);
    // Voice 1 starts at 72, the note before, and not at its own 64. The engine has to read
    // lastNote for the starting pitch before storing the new note in it.
    EXPECT_FLOAT_EQ(e.voices[1].pitch, 72.0f);
    EXPECT_FLOAT_EQ(e.lastNote, 64.0f);

    d.set(param::glide, 0.4f); // 0.5 ms or less is no glide
    e.noteOn(50, 0.8f);
    // lastNote is 64 at this point, so a glide would have started there.
    EXPECT_FLOAT_EQ(e.voices[2].pitch, 50.0f);
}

TEST_F(Notes, WithoutValuesOneVoiceAndNoGlide)
{
    e.values = nullptr;
    e.noteOn(50, 0.8f);
    e.noteOn(70, 0.8f);
    // With no values the engine plays as a single MONO voice: 70 takes over voice 0, and releasing
    // it goes back to the held 50.
    EXPECT_EQ(sounding(), "0:70/0 ");
    EXPECT_FLOAT_EQ(e.voices[0].pitch, 50.0f); // started at its note, not at the last note 60
    e.noteOff(70);
    EXPECT_EQ(sounding(), "0:50/0 ");
    e.noteOff(50);
    EXPECT_EQ(sounding(), "");
}

TEST_F(Notes, ClampsAndVelocityZero)
{
    mode(Engine::modePoly8);
    e.noteOn(200, 3.0f);
    e.noteOn(-4, 0.5f);
    // Notes are clamped to 0 to 127 and velocity to at most 1, and both of these calls still count
    // as note-ons.
    EXPECT_EQ(e.voices[0].note, 127);
    EXPECT_FLOAT_EQ(e.voices[0].velocity, 1.0f);
    EXPECT_EQ(e.voices[1].note, 0);
    EXPECT_EQ(e.noteOnCount.load(), 2);

    // Velocity 0 is a key release and no note-on.
    e.noteOn(127, 0.0f);
    EXPECT_FALSE(e.voices[0].gate);
    EXPECT_FALSE(e.keyHeld[127]);
    EXPECT_EQ(e.noteOnCount.load(), 2);
    // The release leaves the stored velocity of the key as it was; a 0 written here would show
    // that velocity 0 had been handled as a strike.
    EXPECT_FLOAT_EQ(e.keyVelocity[127], 1.0f);

    // Comparisons such as velocity <= 0 are false for NaN, so that test alone would let it
    // through. It must not count as a note-on.
    e.noteOn(64, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(e.noteOnCount.load(), 2);
}

TEST_F(Notes, FullStackStillPlays)
{
    mode(Engine::modeMono);
    // Keys 30 to 62 are 33 notes for a stack of 32. The last one, 62, still plays but is not
    // pushed, so the top entry stays 61.
    for (int n = 0; n < 33; ++n)
        e.noteOn(30 + n, 0.8f);
    EXPECT_EQ(e.noteCount, 32);
    EXPECT_EQ(e.voices[0].note, 62);
    EXPECT_EQ(e.noteStack[31], 61);

    // The unpushed key going up was never the top of the stack.
    e.noteOff(62);
    EXPECT_EQ(e.voices[0].note, 62);
    // Now the top of the stack goes up, so the voice moves from the unpushed 62 to the next held
    // key, 60.
    e.noteOff(61);
    EXPECT_EQ(e.voices[0].note, 60);
}

TEST_F(Notes, PedalAndHoldKeepNotes)
{
    for (int m : {Engine::modeMono, Engine::modePoly8})
    {
        for (bool useHold : {false, true})
        {
            SCOPED_TRACE(std::to_string(m) + (useHold ? " hold" : " pedal"));
            d.prepare(48000.0, 512);
            mode(m);
            d.set(param::hold, useHold ? 1.0f : 0.0f);
            // Exactly one of pedal and HOLD is on in each pass, so each has to keep the notes
            // without help from the other.
            e.pedal = !useHold;

            play({60, 64, -60, -64});
            // keyHeld follows the key itself and goes false under the pedal as well. What keeps
            // the note is the gate, and in MONO also the stack entry, which is why noteCount stays
            // at 2 there.
            EXPECT_FALSE(e.keyHeld[60]);
            EXPECT_FALSE(e.keyHeld[64]);
            EXPECT_EQ(e.noteCount, m == Engine::modeMono ? 2 : 0);
            EXPECT_EQ(sounding(), m == Engine::modeMono ? "0:64/0 " : "0:60/0 1:64/1 ");

            // What process does when the pedal comes up or HOLD goes off:
            // a note-off for every key that is not down.
            e.pedal = false;
            d.set(param::hold, 0.0f);
            // The keys were already marked up by the first note-offs, so noteOff has to act on a
            // key that is not held. In MONO the loop drops 60 from below the top first, then 64
            // empties the stack.
            for (int k = 0; k < 128; ++k)
                if (!e.keyHeld[k])
                    e.noteOff(k);
            EXPECT_EQ(sounding(), "");
            EXPECT_EQ(e.noteCount, 0);
        }
    }
}

TEST_F(Notes, KeyResetOnlyFromSilence)
{
    mode(Engine::modePoly8);
    auto dirtyLanes = [this]
    {
        // Stands in for a transport that has been running, so a reset shows as a return to 0 and
        // kNoStep.
        e.beat = 3.5;
        for (auto& lane : e.lanes)
            lane.stepCount = 5;
    };

    d.set(param::keyReset, 0.0f);
    dirtyLanes();
    e.noteOn(60, 0.8f);
    EXPECT_EQ(e.beat, 3.5);
    // Leaves nothing gated, so that the next note-on comes from silence.
    e.noteOff(60);

    d.set(param::keyReset, 1.0f);
    dirtyLanes();
    e.noteOn(62, 0.8f); // voice 0 still releases but nothing is gated: silence
    EXPECT_EQ(e.beat, 0.0);
    for (const auto& lane : e.lanes)
        EXPECT_EQ(lane.stepCount, Engine::kNoStep);

    dirtyLanes();
    e.noteOn(64, 0.8f);
    // 62 is still gated, so the second note leaves the beat and the lanes where they are.
    EXPECT_EQ(e.beat, 3.5);
    EXPECT_EQ(e.lanes[0].stepCount, 5);
}

// A lane amount, the notes to play and the step value each note should record.
struct RecordCase
{
    const char* name;
    float amount;
    std::vector<int> notes;
    std::vector<float> expected;
};

TEST_F(Notes, RecordingValues)
{
    // The first note becomes the base and records 0. Later notes record (note - base) / (24 *
    // amount), clamped to 0 to 1: with amount 0.5 the span is 12, so 66 gives 6 / 12 = 0.5 and 55
    // is held at 0. A negative amount turns the direction round, so 48 gives -12 / -12 = 1. Near
    // zero the span is 24, which keeps the division from blowing up.
    const RecordCase cases[] = {
        {"amount 0.5", 0.5f, {60, 72, 66, 55}, {0.0f, 1.0f, 0.5f, 0.0f}},
        {"amount below 0.05 divides by 24", 0.03f, {60, 72, 84, 90}, {0.0f, 0.5f, 1.0f, 1.0f}},
        {"negative amount", -0.5f, {60, 48, 72, 54}, {0.0f, 1.0f, 0.0f, 0.5f}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        d.prepare(48000.0, 512);
        mode(Engine::modePoly8);
        d.set(vorl::karvelin::param::lane(1, vorl::karvelin::param::laneDest), kDestPitch);
        d.set(vorl::karvelin::param::lane(1, vorl::karvelin::param::laneAmount), c.amount);
        // Nothing moves the lane here, so the four notes all land on step 9.
        e.lanes[1].step = 9;
        d.startRecording(1);

        for (int n : c.notes)
            e.noteOn(n, 0.8f);
        EXPECT_EQ(e.recordBase.load(), c.notes.front());

        const auto taken = d.recordTick();
        ASSERT_EQ(taken.size(), c.expected.size());
        for (std::size_t i = 0; i < taken.size(); ++i)
        {
            EXPECT_EQ(taken[i].lane, 1);
            EXPECT_EQ(taken[i].step, 9);
            EXPECT_FLOAT_EQ(taken[i].value, c.expected[i]) << "note " << c.notes[i];
        }
        // recordTick also writes what it takes into the parameters, in order, so the last note is
        // the one that remains on the step.
        EXPECT_FLOAT_EQ(d.get(vorl::karvelin::param::stepValue(1, 9)), c.expected.back());
        d.stopRecording();
    }
}

TEST_F(Notes, RecordingNeedsAPitchDestination)
{
    mode(Engine::modePoly8);
    d.set(vorl::karvelin::param::lane(0, vorl::karvelin::param::laneDest), kDestCutoff);
    d.startRecording(0);
    // startRecording turns the lane down because CUTOFF is not a pitch destination.
    EXPECT_EQ(e.recordLane.load(), -1);

    // Even when the lane is forced, a lane that does not aim at pitch
    // records nothing and leaves the base alone.
    e.recordLane = 0;
    e.noteOn(60, 0.8f);
    EXPECT_EQ(e.recordsWaiting(), 0);
    EXPECT_EQ(e.recordBase.load(), -1);

    // Without values nothing is recorded either.
    d.set(vorl::karvelin::param::lane(0, vorl::karvelin::param::laneDest), kDestPitch);
    // The lane now aims at pitch and recordLane is still 0, so the missing values are the one
    // thing left to stop the recording.
    e.values = nullptr;
    e.noteOn(62, 0.8f);
    EXPECT_EQ(e.recordsWaiting(), 0);
}

TEST_F(Notes, RecordingLaneOutOfRangeNamesTheLastLane)
{
    mode(Engine::modePoly8);
    d.set(vorl::karvelin::param::lane(3, vorl::karvelin::param::laneDest), kDestPitch);
    d.set(vorl::karvelin::param::lane(3, vorl::karvelin::param::laneAmount), 1.0f);
    e.lanes[3].step = 4;
    // Lanes run from 0 to 3, so 9 is clamped to 3. The first note sets the base; the second is 6
    // semitones up, 6 / 24 = 0.25.
    e.recordLane = 9;
    e.noteOn(60, 0.8f);
    e.noteOn(66, 0.8f);
    const auto taken = d.recordTick();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[1].lane, 3);
    EXPECT_EQ(taken[1].step, 4);
    EXPECT_FLOAT_EQ(taken[1].value, 0.25f);
}

TEST_F(Notes, FullRecordRingDropsStepsNotNotes)
{
    mode(Engine::modeMono);
    d.set(vorl::karvelin::param::lane(0, vorl::karvelin::param::laneDest), kDestPitch);
    d.set(vorl::karvelin::param::lane(0, vorl::karvelin::param::laneAmount), 1.0f);
    d.startRecording(0);

    for (int i = 0; i < 70; ++i)
        e.noteOn(40 + i % 24, 0.8f);
    // 70 notes are played and the ring holds 63, so the last seven steps are dropped. The note
    // count and the sounding note, 40 + 21 = 61, show that the notes themselves still went
    // through.
    EXPECT_EQ(e.recordsWaiting(), 63);
    EXPECT_EQ(e.noteOnCount.load(), 70);
    EXPECT_EQ(e.voices[0].note, 40 + 69 % 24);

    // The first 63 survive in order; the timer takes 32 per tick.
    auto first = d.recordTick();
    auto second = d.recordTick();
    ASSERT_EQ(first.size(), 32u);
    ASSERT_EQ(second.size(), 31u);
    first.insert(first.end(), second.begin(), second.end());
    // The base is the first key, 40, and the amount is 1, so entry 30 is 6 semitones up and
    // records 6 / 24.
    for (int i = 0; i < 63; ++i)
        EXPECT_FLOAT_EQ(first[static_cast<std::size_t>(i)].value, static_cast<float>(i % 24) / 24.0f) << i;
}

TEST_F(Notes, NoAllocation)
{
    d.set(vorl::karvelin::param::lane(0, vorl::karvelin::param::laneDest), kDestPitch);
    // Recording stays on and is not ticked, so the loop below goes through the record path with
    // room in the ring and also with the ring full.
    d.startRecording(0);
    d.set(param::glide, 50.0f);

    // Opened after the setup, so whatever that allocates is not counted. The calls to mode inside
    // the loops are counted.
    vorl::test::AllocationScope scope;
    for (int m = Engine::modeMono; m <= Engine::modeUnison; ++m)
    {
        for (int u = 1; u <= 4; ++u)
        {
            mode(m, u);
            e.pedal = u == 2;
            // 7 and 50 share no factor, so these are 40 different keys, enough to overflow the
            // stack and force stealing. The note-offs step by 5 and reach ten keys, four times
            // each, so many keys stay down into the next round.
            for (int n = 0; n < 40; ++n)
                e.noteOn(36 + (n * 7) % 50, 0.7f);
            for (int n = 0; n < 40; ++n)
                e.noteOff(36 + (n * 5) % 50);
        }
    }
    EXPECT_EQ(scope.count(), 0u);
}

} // namespace
