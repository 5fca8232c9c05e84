/*
 * Drives the engine's note routines directly, with no audio rendered, and checks the state they
 * leave behind. A fixture owns an engine and the parameter array it reads, and its helpers keep
 * the shared key, sustain and pedal flags in step with the calls, which the routines rely on.
 * Table cases play scripts of keys and then compare voice counts, start counts and the mono note
 * stack. Further tests look at single rules: unison spread, soft and hard voice starts, the voice
 * budget and note-off clamping. A seeded random loop then mixes settings, keys, pedal and
 * arpeggios and checks the records' ranges after every step.
 */
#include "engines/freskavi/Engine.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{

using namespace vorl::freskavi;

// An engine with a block of default wind values; the key helpers do what the
// chunk processing does around the note routines (key flags, pedal and HOLD).
class WindNotesFixture
{
public:
    // Prepares the engine first, then points it at a full set of default values, so a test sets
    // just what it is about.
    WindNotesFixture()
    {
        engine->prepare(48000.0);
        for (int i = 0; i < kNumWindParams; ++i)
            values[i] = getParamSpec(i).defaultValue;
        // The engine keeps a pointer into this fixture, so later writes to values count at once,
        // and the fixture must not be moved while its engine is in use.
        engine->params = values.data();
    }

    // Reaches per-wind slots only. HOLD is a single value for all winds and is written straight to
    // values[paramHold].
    void set(int wind, int slot, float value) { values[kSlotsPerWind * wind + slot] = value; }

    // The flags are per note and shared by all winds, while the note itself starts on one wind.
    // Clearing sustained matters for a key struck again under the pedal: it is held once more, so
    // an earlier release no longer counts.
    void press(int wind, int note, float velocity = 0.8f)
    {
        engine->keyDown[note] = true;
        engine->sustained[note] = false;
        engine->layerNoteOn(wind, note, velocity);
    }

    // Ends the notes that only the pedal or HOLD was keeping. Callers must clear the pedal or HOLD
    // value first, because noteOff would otherwise just mark the key as sustained again.
    void releaseSustained()
    {
        for (int n = 0; n < 128; ++n)
            if (engine->sustained[n] && !engine->keyDown[n])
                engine->noteOff(n);
    }

    // With HOLD at 0.5 or above, the pedal flag is cleared but the sustained marks stay, so a
    // later holdOff can still release those keys.
    void pedalUp()
    {
        if (engine->pedal && values[paramHold] < 0.5f)
        {
            engine->pedal = false;
            releaseSustained();
        }
        engine->pedal = false;
    }

    // The mirror of pedalUp: a pedal that is still down goes on keeping the marked keys, and its
    // own release ends them later.
    void holdOff()
    {
        values[paramHold] = 0.0f;
        if (!engine->pedal)
            releaseSustained();
    }

    // Voices of `wind` playing `note`, not fading, with the gate open or closed.
    int count(int wind, int note, bool gate) const
    {
        // Each voice adds 0 or 1. Unison voices count one by one, so a single note at unison 4
        // gives 4.
        int n = 0;
        for (const auto& v : engine->voices)
            n += v.active && !v.fading && v.layer == wind && v.note == note && v.gate == gate;
        return n;
    }

    // Unlike count, this includes fading voices and those with a closed gate: it measures how much
    // of the pool a wind occupies, not what is held.
    int active(int wind) const
    {
        int n = 0;
        for (const auto& v : engine->voices)
            n += v.active && v.layer == wind;
        return n;
    }

    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    Engine::WindValues values{};
};

// ---------------------------------------------------------------------------
// Allocation: each case plays a script of keys and checks what the pool holds.

enum class Op
{
    press,   // `count` notes from `note` up, on `wind`
    release, // noteOff for `count` notes from `note` up
    pedalDown,
    pedalUp,
    holdOn,
    holdOff
};

// One script step. The wind matters to press alone, since noteOff takes just a note and acts on
// every wind, and the pedal and HOLD steps use none of the numbers.
struct Event
{
    Op op;
    int wind = 0;
    int note = 0;
    int count = 1;
};

struct Setting
{
    int wind, slot;
    float value;
};

// Expected voices for one note of one wind, split by gate. Zero in both places states that the
// note's voices were taken or moved to another note.
struct Heard
{
    int wind, note, open, closed;
};

// Settings go in before the first event, and the expectations describe the engine after the last
// one, with nothing checked in between.
struct AllocationCase
{
    const char* name;
    std::vector<Setting> settings;
    std::vector<Event> events;
    // Checked against the engine's ageCounter, which goes up by one with each voice started. A
    // legato note change without a retrigger adds nothing, so two legato keys can give 1.
    std::int64_t starts; // voice starts, soft restarts included
    std::array<int, 4> activePerWind;
    std::vector<Heard> heard;
    int stack = -1;          // NORTE's stack depth, -1 unchecked
    float lastPitch = -1.0f; // NORTE's, -1 unchecked
};

// GoogleTest finds this by argument lookup and prints the name where it would otherwise dump the
// bytes of the struct.
void PrintTo(const AllocationCase& c, std::ostream* os)
{
    *os << c.name;
}

Event press(int wind, int note, int count = 1)
{
    return {Op::press, wind, note, count};
}
// The 0 is only a filler for the wind. A count walks upwards, so release(41, 31) lets go of notes
// 41 to 71.
Event release(int note, int count = 1)
{
    return {Op::release, 0, note, count};
}
const Event pedalDown{Op::pedalDown};
const Event pedalUp{Op::pedalUp};
const Event holdOn{Op::holdOn};
const Event holdOff{Op::holdOff};

// Values for slotVoiceMode, held as floats like the other parameters. Cases that leave the slot
// alone run in the default mode, where each key gets its own voices.
constexpr float kMono = 1.0f, kLegato = 2.0f;

// Three winds of 16 single voices fill 48 of the pool; NORTE's unison 4
// gives it a budget of the whole pool.
const std::vector<Setting> kFullPool = {
    {0, slotVoices, 16}, {0, slotUnison, 4}, {1, slotVoices, 16}, {2, slotVoices, 16}, {3, slotVoices, 16},
};
// Uses notes 20 to 35, 40 to 55 and 80 to 95. The ranges don't overlap each other or the notes
// played on wind 0, so a release in a case reaches one wind only.
const std::vector<Event> kThreeWindsOf16 = {press(1, 20, 16), press(2, 40, 16), press(3, 80, 16)};

// Takes the first list by value, so the shared lists stay unchanged. The case table calls this
// during static initialisation, so the lists it uses must be defined above the table in this file.
std::vector<Event> concat(std::vector<Event> a, const std::vector<Event>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// clang-format off
const AllocationCase kAllocationCases[] = {
    { "PolyNinthNoteStealsTheWindsOldest",
      { { 0, slotVoices, 8 } },
      { press(1, 40, 3), press(0, 60, 9) },
      12, { 8, 3, 0, 0 },
      { { 0, 60, 0, 0 }, { 0, 61, 1, 0 }, { 0, 68, 1, 0 }, { 1, 40, 1, 0 }, { 1, 42, 1, 0 } } },
    { "PolyNinthNoteStealsAReleasedVoiceFirst",
      { { 0, slotVoices, 8 } },
      { press(1, 40, 3), press(0, 60, 8), release(63), press(0, 68) },
      12, { 8, 3, 0, 0 },
      { { 0, 63, 0, 0 }, { 0, 60, 1, 0 }, { 0, 68, 1, 0 }, { 1, 41, 1, 0 } } },
    { "PolyRepeatedKeyReleasesTheOldVoice",
      {},
      { press(0, 60), press(0, 60) },
      2, { 2, 0, 0, 0 },
      { { 0, 60, 1, 1 } } },
    { "FullPoolTakesTheWindsOwnReleasedVoices",
      kFullPool,
      concat(kThreeWindsOf16, { press(0, 60, 4), release(20), release(61), press(0, 64) }),
      68, { 16, 16, 16, 16 },
      { { 0, 61, 0, 0 }, { 0, 64, 4, 0 }, { 0, 60, 4, 0 }, { 1, 20, 0, 1 } } },
    { "FullPoolTakesTheWindsOwnOldestBeforeOthersReleased",
      kFullPool,
      concat(kThreeWindsOf16, { press(0, 60, 4), release(20), press(0, 64) }),
      68, { 16, 16, 16, 16 },
      { { 0, 60, 0, 0 }, { 0, 61, 4, 0 }, { 0, 64, 4, 0 }, { 1, 20, 0, 1 } } },
    { "FullPoolWindWithoutVoicesTakesTheOldestReleased",
      kFullPool,
      { press(0, 60, 4), press(1, 20, 16), press(2, 40, 16), press(0, 64, 4), release(41), release(21),
        press(3, 80) },
      65, { 32, 15, 16, 1 },
      { { 1, 21, 0, 0 }, { 2, 41, 0, 1 }, { 3, 80, 1, 0 }, { 0, 60, 4, 0 } } },
    { "FullPoolWindWithoutVoicesTakesTheOldestOfAll",
      kFullPool,
      { press(0, 60, 4), press(1, 20, 16), press(2, 40, 16), press(0, 64, 4), press(3, 80) },
      65, { 31, 16, 16, 1 },
      { { 0, 60, 3, 0 }, { 3, 80, 1, 0 }, { 1, 20, 1, 0 } } },
    { "MonoReturnsToTheHeldNoteWithoutRetrigger",
      { { 0, slotVoiceMode, kMono } },
      { press(0, 60), press(0, 64), release(64) },
      2, { 1, 0, 0, 0 },
      { { 0, 60, 1, 0 }, { 0, 64, 0, 0 } },
      1, 60.0f },
    { "MonoLastReleaseClosesTheGate",
      { { 0, slotVoiceMode, kMono } },
      { press(0, 60), press(0, 64), release(64), release(60) },
      2, { 1, 0, 0, 0 },
      { { 0, 60, 0, 1 } },
      0 },
    { "MonoUnisonRestartsItsWholeLine",
      { { 0, slotVoiceMode, kMono }, { 0, slotUnison, 2 } },
      { press(0, 60), press(0, 64) },
      4, { 2, 0, 0, 0 },
      { { 0, 64, 2, 0 } } },
    { "LegatoChangesTheNoteWhileAKeyIsHeld",
      { { 0, slotVoiceMode, kLegato } },
      { press(0, 60), press(0, 64) },
      1, { 1, 0, 0, 0 },
      { { 0, 64, 1, 0 } },
      2 },
    { "LegatoReturnsWithoutRetrigger",
      { { 0, slotVoiceMode, kLegato } },
      { press(0, 60), press(0, 64), release(64) },
      1, { 1, 0, 0, 0 },
      { { 0, 60, 1, 0 } } },
    { "LegatoRetriggersAfterARelease",
      { { 0, slotVoiceMode, kLegato } },
      { press(0, 60), release(60), press(0, 64) },
      2, { 1, 0, 0, 0 },
      { { 0, 64, 1, 0 } } },
    { "LegatoRestrikingTheOnlyKeyRetriggers",
      { { 0, slotVoiceMode, kLegato } },
      { press(0, 60), press(0, 60) },
      2, { 1, 0, 0, 0 },
      { { 0, 60, 1, 0 } },
      1 },
    { "MonoThirtyThirdKeySoundsButIsNotRemembered",
      { { 0, slotVoiceMode, kMono } },
      { press(0, 40, 33) },
      33, { 1, 0, 0, 0 },
      { { 0, 72, 1, 0 } },
      32 },
    { "MonoUnrememberedKeyLeavesTheStackAsItWas",
      { { 0, slotVoiceMode, kMono } },
      { press(0, 40, 33), release(72), release(71) },
      33, { 1, 0, 0, 0 },
      { { 0, 70, 1, 0 } },
      31 },
    { "MonoStackKeepsItsOldestKeys",
      { { 0, slotVoiceMode, kMono } },
      { press(0, 40, 33), release(72), release(41, 31) },
      33, { 1, 0, 0, 0 },
      { { 0, 40, 1, 0 } },
      1 },
    { "PedalKeepsReleasedKeys",
      {},
      { press(0, 60), press(0, 64), pedalDown, release(60), release(64) },
      2, { 2, 0, 0, 0 },
      { { 0, 60, 1, 0 }, { 0, 64, 1, 0 } } },
    { "PedalUpReleasesExactlyTheKeysNoLongerHeld",
      {},
      { press(0, 60), press(0, 64), press(0, 67), pedalDown, release(60), release(64), press(0, 64), pedalUp },
      4, { 4, 0, 0, 0 },
      { { 0, 60, 0, 1 }, { 0, 64, 1, 1 }, { 0, 67, 1, 0 } } },
    { "PedalUpReleasesNothingWhileHoldIsOn",
      {},
      { press(0, 60), press(0, 64), holdOn, release(60), pedalDown, pedalUp },
      2, { 2, 0, 0, 0 },
      { { 0, 60, 1, 0 }, { 0, 64, 1, 0 } } },
    { "HoldOffReleasesExactlyTheKeysNoLongerHeld",
      {},
      { press(0, 60), press(0, 64), holdOn, release(60), pedalDown, pedalUp, holdOff },
      2, { 2, 0, 0, 0 },
      { { 0, 60, 0, 1 }, { 0, 64, 1, 0 } } },
};
// clang-format on

class WindAllocation : public testing::TestWithParam<AllocationCase>
{
};

TEST_P(WindAllocation, PoolHoldsWhatTheKeysAsk)
{
    const auto& c = GetParam();
    WindNotesFixture f;
    for (const auto& s : c.settings)
        f.set(s.wind, s.slot, s.value);

    // Opened after the fixture and settings are ready, so the engine's own setup is not counted,
    // and read before the other checks, which may allocate.
    vorl::test::AllocationScope allocations;
    for (const auto& e : c.events)
        switch (e.op)
        {
        case Op::press:
            for (int i = 0; i < e.count; ++i)
                f.press(e.wind, e.note + i);
            break;
        // noteOff clears the key flag itself, so unlike press it needs no helper. With the pedal
        // down or HOLD on it only marks the key.
        case Op::release:
            for (int i = 0; i < e.count; ++i)
                f.engine->noteOff(e.note + i);
            break;
        case Op::pedalDown:
            f.engine->pedal = true;
            break;
        case Op::pedalUp:
            f.pedalUp();
            break;
        case Op::holdOn:
            f.values[paramHold] = 1.0f;
            break;
        case Op::holdOff:
            f.holdOff();
            break;
        }
    EXPECT_EQ(allocations.count(), 0u) << "the note routines allocated";

    // For a full pool case: 48 voices for three winds, 16 for four notes at unison 4, then 4 for
    // the stealing note make 68 starts, although only 64 voices exist.
    EXPECT_EQ(f.engine->ageCounter, c.starts);
    for (int w = 0; w < kNumWinds; ++w)
        EXPECT_EQ(f.active(w), c.activePerWind[w]) << "active voices of wind " << w;
    // The counts per wind can't tell which voice was stolen, so these entries name the notes that
    // must be gone and those that must have survived.
    for (const auto& h : c.heard)
    {
        EXPECT_EQ(f.count(h.wind, h.note, true), h.open)
            << "wind " << h.wind << " note " << h.note << " open";
        EXPECT_EQ(f.count(h.wind, h.note, false), h.closed)
            << "wind " << h.wind << " note " << h.note << " closed";
    }
    // NORTE is wind 0. Its stack holds 32 keys: after 33 presses the last one sounds but is not
    // stored, so releasing it leaves 32, and releasing the next key down leaves 31.
    if (c.stack >= 0)
    {
        EXPECT_EQ(f.engine->layers[0].stackCount, c.stack);
    }
    if (c.lastPitch >= 0.0f)
    {
        EXPECT_EQ(f.engine->layers[0].lastPitch, c.lastPitch);
    }
}

// The case name becomes the test name, so it must be unique and made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(Cases, WindAllocation, testing::ValuesIn(kAllocationCases),
                         [](const auto& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------------------

TEST(WindNotes, UnisonSpreadsPitchAndPanEvenly)
{
    // Positions run evenly from -1 to 1, and a lone voice sits at 0. With detune 0.6 the outer
    // voices are 0.3 either side in pitch and 0.48 in pan; index 2 of 4 gets 0.1 and 0.16.
    const struct
    {
        int count;
        std::vector<float> spread; // by unison index
    } cases[] = {
        {1, {0.0f}},
        {2, {-1.0f, 1.0f}},
        {3, {-1.0f, 0.0f, 1.0f}},
        {4, {-1.0f, -1.0f / 3.0f, 1.0f / 3.0f, 1.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.count);
        WindNotesFixture f;
        f.set(2, slotUnison, (float)c.count);
        f.set(2, slotUniDetune, 0.6f);
        f.press(2, 50);

        // Sorted by unison index because the order of voices in the pool is not part of the rule.
        // A null entry means the index has not been seen yet.
        std::vector<const Engine::Voice*> byIndex(c.count, nullptr);
        for (const auto& v : f.engine->voices)
            if (v.active)
            {
                ASSERT_EQ(v.layer, 2);
                ASSERT_EQ(v.unisonCount, c.count);
                // The range checks must come before the lookup below, and they are ASSERTs so that
                // a bad index ends the test before it is used.
                ASSERT_GE(v.unisonIndex, 0);
                ASSERT_LT(v.unisonIndex, c.count);
                ASSERT_EQ(byIndex[v.unisonIndex], nullptr) << "unison index used twice";
                byIndex[v.unisonIndex] = &v;
            }
        for (int i = 0; i < c.count; ++i)
        {
            // With the duplicate check above, this proves that each index from 0 to count - 1
            // belongs to exactly one voice.
            ASSERT_NE(byIndex[i], nullptr);
            EXPECT_NEAR(byIndex[i]->pitchOffset, c.spread[i] * 0.6f * 0.5f, 1e-6f);
            EXPECT_NEAR(byIndex[i]->panOffset, c.spread[i] * 0.6f * 0.8f, 1e-6f);
        }
    }
}

// A start is soft when the voice is active, not fading and already on the same wind. With glide
// on, a soft start glides from the voice's own pitch and a hard one from the wind's last pitch;
// without it, both begin at the new note. A glide of 0.5 ms counts as none.
TEST(WindNotes, VoiceStartIsSoftOnlyForASoundingVoiceOfTheSameWind)
{
    const struct
    {
        const char* name;
        bool active, otherWind, fading;
        float glideMs;
        bool soft;
        float glidePitch;
    } cases[] = {
        {"sounding, glide", true, false, false, 100.0f, true, 50.0f},
        {"sounding, no glide", true, false, false, 0.5f, true, 62.0f},
        {"fading, glide", true, false, true, 100.0f, false, 55.0f},
        {"other wind, no glide", true, true, false, 0.0f, false, 62.0f},
        {"free, glide", false, false, false, 100.0f, false, 55.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WindNotesFixture f;
        auto& e = *f.engine;
        f.set(0, slotGlide, c.glideMs);
        // The three possible starting pitches differ, so the result shows its source: 50 is the
        // voice's own, 55 the wind's last and 62 the new note.
        e.layers[0].lastPitch = 55.0f;
        e.beat = 3.25;
        e.ageCounter = 40;

        // The voice is picked by hand and passed to startVoice, so allocation plays no part in the
        // result.
        auto& v = e.voices[7];
        v.active = c.active;
        v.layer = c.otherWind ? 1 : 0;
        v.fading = c.fading;
        v.fade = 0.3f;
        v.gate = false;
        v.fresh = false;
        v.glidePitch = 50.0f;
        v.silentSamples = 99;
        // Marks every module's state with non-zero values, so that both keeping and clearing them
        // can be seen afterwards.
        for (auto& m : v.mods)
        {
            m.slot[3] = 0.25f;
            m.phase[0] = 0.5;
            m.edge = m.edge2 = true;
        }
        v.delayLines[0][5] = 1.0f;
        v.delayWrite[1] = 9;
        // A copy made from the same seed predicts the voice's next random number without advancing
        // the voice's own generator, so it has to be taken before the start.
        const float firstDraw = juce::Random(v.random.getSeed()).nextFloat();

        e.startVoice(v, 0, 62, 0.7f, 1, 3);

        EXPECT_TRUE(v.active && v.gate);
        EXPECT_FALSE(v.fading);
        EXPECT_EQ(v.fade, 1.0f);
        EXPECT_EQ(v.layer, 0);
        EXPECT_EQ(v.note, 62);
        EXPECT_EQ(v.velocity, 0.7f);
        EXPECT_EQ(v.unisonIndex, 1);
        EXPECT_EQ(v.unisonCount, 3);
        EXPECT_EQ(v.age, 41);
        EXPECT_EQ(e.ageCounter, 41);
        EXPECT_EQ(v.noteRandom, firstDraw);
        EXPECT_EQ(v.startBeat, 3.25);
        EXPECT_EQ(v.silentSamples, 0);
        EXPECT_EQ(v.glidePitch, c.glidePitch);
        EXPECT_EQ(v.fresh, !c.soft);
        for (const auto& m : v.mods)
        {
            // Edge flags are cleared by both kinds of start, while the slots and phases survive a
            // soft one.
            EXPECT_FALSE(m.edge || m.edge2);
            if (c.soft)
            {
                EXPECT_EQ(m.slot[3], 0.25f);
                EXPECT_EQ(m.phase[0], 0.5);
            }
            else
            {
                const ModState zero{};
                // Compares the whole record and not just the marked fields, so a field added to
                // ModState must also be all zero bytes after a hard start.
                EXPECT_EQ(std::memcmp(&m, &zero, sizeof zero), 0);
            }
        }
        EXPECT_EQ(v.delayLines[0][5], c.soft ? 1.0f : 0.0f);
        EXPECT_EQ(v.delayWrite[1], c.soft ? 9 : 0);
    }
}

// Both factors lose their fraction before multiplying: 5.9 and 2.9 give 5 x 2 = 10. The lower
// limit of 1 applies to the product, since 0 voices at unison 3 give 1 and not 3. Huge values must
// end at 64 without overflowing.
TEST(WindNotes, BudgetIsVoicesTimesUnisonWithinThePool)
{
    const struct
    {
        float voices, unison;
        int budget;
    } cases[] = {
        {8, 1, 8}, {16, 4, 64}, {16, 3, 48}, {1, 1, 1}, {0, 3, 1}, {5.9f, 2.9f, 10}, {1e9f, 1e9f, 64},
    };
    for (const auto& c : cases)
    {
        WindNotesFixture f;
        f.set(1, slotVoices, c.voices);
        f.set(1, slotUnison, c.unison);
        EXPECT_EQ(f.engine->voiceBudget(1), c.budget) << c.voices << " x " << c.unison;
    }

    // A wind takes free voices up to its budget, then steals from itself.
    WindNotesFixture f;
    // The budget is 16 x 3 = 48, below the pool's 64, so the seventeenth note has to steal
    // although free voices remain. It takes all three voices of note 30, the oldest.
    f.set(1, slotVoices, 16);
    f.set(1, slotUnison, 3);
    for (int n = 0; n < 17; ++n)
        f.press(1, 30 + n);
    EXPECT_EQ(f.active(1), 48);
    EXPECT_EQ(f.count(1, 30, true), 0);
    EXPECT_EQ(f.count(1, 46, true), 3);
}

// Note 300 is handled as 127 and -4 as 0. The keys are pressed on wind 0 only, but the lists are
// filled on every wind, to show that one noteOff reaches them all.
TEST(WindNotes, NoteOffActsOnTheClampedNoteAndLeavesEveryArpList)
{
    WindNotesFixture f;
    auto& e = *f.engine;
    f.press(0, 127);
    f.press(0, 0);
    for (int w = 0; w < kNumWinds; ++w)
    {
        auto& s = e.layers[w];
        // Note 127 is listed twice and one noteOff may remove just the first entry. Note 0 is not
        // listed, so its release must change nothing here.
        const int notes[] = {60, 127, 64, 127};
        for (int i = 0; i < 4; ++i)
        {
            s.arpNotes[i] = notes[i];
            s.arpVelocities[i] = 0.1f * (float)(i + 1);
        }
        s.arpCount = 4;
    }

    e.noteOff(300);
    e.noteOff(-4);

    EXPECT_FALSE(e.keyDown[127] || e.keyDown[0]);
    EXPECT_EQ(f.count(0, 127, true), 0);
    EXPECT_EQ(f.count(0, 127, false), 1);
    EXPECT_EQ(f.count(0, 0, false), 1);
    for (int w = 0; w < kNumWinds; ++w)
    {
        const auto& s = e.layers[w];
        ASSERT_EQ(s.arpCount, 3) << "wind " << w;
        EXPECT_EQ(s.arpNotes[0], 60);
        EXPECT_EQ(s.arpNotes[1], 64);
        EXPECT_EQ(s.arpNotes[2], 127);
        // Velocities must move along with their notes: removing the second entry brings 0.3 to
        // index 1 and 0.4 to index 2, which also shows that the later 127 is the one that stayed.
        EXPECT_FLOAT_EQ(s.arpVelocities[1], 0.3f);
        EXPECT_FLOAT_EQ(s.arpVelocities[2], 0.4f);
    }

    // With the pedal down the key is only marked: voices and lists keep it.
    e.pedal = true;
    f.press(0, 64);
    e.noteOff(64);
    EXPECT_TRUE(e.sustained[64]);
    EXPECT_EQ(f.count(0, 64, true), 1);
    // Note 64 is still in the list because noteOff stopped at marking the key. Without the pedal
    // the count would have dropped to 2.
    EXPECT_EQ(e.layers[2].arpCount, 3);
}

// A fixed-seed mutation loop: settings anywhere (out of range, huge, not a
// number), keys in and out of range, pedal and HOLD, arpeggios with position
// jumps. Nothing may read outside a record or leave one inconsistent.
TEST(WindNotes, ArbitrarySettingsAndKeysKeepEveryRecordInRange)
{
    WindNotesFixture f;
    auto& e = *f.engine;
    // Two beats per second at 48 kHz. It is set by hand because the test calls runArp directly.
    e.beatsPerSample = 2.0 / 48000.0;
    // The fixed seed makes a failure repeat exactly. Adding or removing a draw in the loop changes
    // the whole sequence after it.
    juce::Random rng(20261226);
    // The lengths of these two lists, 11 and 9, are repeated as bounds in the draws below and must
    // change with them.
    const int slots[] = {slotVoiceMode, slotVoices,  slotUnison, slotUniDetune, slotGlide, slotArpOn,
                         slotArpMode,   slotArpRate, slotArpOct, slotArpGate,   paramHold};
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         3.0e38f,
                         -3.0e38f,
                         -1.0f,
                         0.0f,
                         0.49f,
                         0.5f};

    vorl::test::AllocationScope allocations;
    for (int i = 0; i < 40000; ++i)
    {
        const int wind = rng.nextInt(kNumWinds);
        auto& s = e.layers[wind];
        // Of eight equal outcomes, two press a key and two advance the arpeggios, while settings,
        // arpeggio keys, note-offs and the pedal get one each.
        switch (rng.nextInt(8))
        {
        case 0:
        {
            const int slot = slots[rng.nextInt(11)];
            // HOLD is already an index into the whole array, so it must not be offset by the wind.
            const int index = slot == paramHold ? (int)paramHold : kSlotsPerWind * wind + slot;
            // Half the draws take an odd value, the rest fall between -2 and 18, which covers
            // valid settings and some just outside.
            f.values[index] = rng.nextBool() ? odd[rng.nextInt(9)] : rng.nextFloat() * 20.0f - 2.0f;
            break;
        }
        case 1:
        case 2:
            f.press(wind, rng.nextInt(128), rng.nextFloat());
            break;
        case 3:
        {
            const int note = rng.nextInt(128);
            e.keyDown[note] = true;
            // Fills the list by hand under its own rules: no note twice, and no more than
            // kMaxStack entries. The key flag is set even when the note is not added.
            if (std::find(s.arpNotes, s.arpNotes + s.arpCount, note) == s.arpNotes + s.arpCount &&
                s.arpCount < Engine::kMaxStack)
            {
                s.arpNotes[s.arpCount] = note;
                s.arpVelocities[s.arpCount++] = rng.nextFloat();
            }
            // Only an idle arpeggio is started, with its first step due at the current beat. A
            // running one keeps its timing when a key joins.
            if (!s.arpRunning)
            {
                s.arpRunning = true;
                s.arpNext = e.beat;
                s.arpStep = 0;
            }
            break;
        }
        case 4:
            // Draws from -500 to 499, so many notes need clamping.
            e.noteOff(rng.nextInt(1000) - 500);
            break;
        case 5:
            // The flag is already clear when the keys are released. Unlike pedalUp, this does not
            // look at HOLD first.
            e.pedal = rng.nextBool();
            if (!e.pedal)
                f.releaseSustained();
            break;
        default:
            // One time in twenty the position jumps by up to 20 beats either way, possibly below
            // zero; otherwise it moves on by 16 samples. Every wind's arpeggio then runs from the
            // new position.
            e.beat += rng.nextInt(20) == 0 ? rng.nextDouble() * 40.0 - 20.0 : e.beatsPerSample * 16.0;
            for (int w = 0; w < kNumWinds; ++w)
                e.runArp(w, Engine::kSubBlock);
            break;
        }

        // Checked after every step, with ASSERTs, so the loop stops at the first step that breaks
        // a record and not at some later effect.
        for (const auto& layer : e.layers)
        {
            ASSERT_GE(layer.stackCount, 0);
            ASSERT_LE(layer.stackCount, Engine::kMaxStack);
            ASSERT_GE(layer.arpCount, 0);
            ASSERT_LE(layer.arpCount, Engine::kMaxStack);
            ASSERT_GE(layer.arpSounding, -1);
            ASSERT_LE(layer.arpSounding, 127);
        }
        // Only active voices are held to these ranges; what an idle voice still contains is left
        // open.
        for (const auto& v : e.voices)
            if (v.active)
            {
                ASSERT_GE(v.layer, 0);
                ASSERT_LT(v.layer, kNumWinds);
                ASSERT_GE(v.note, 0);
                ASSERT_LE(v.note, 127);
                ASSERT_GE(v.unisonCount, 1);
                ASSERT_LE(v.unisonCount, 4);
                ASSERT_GE(v.unisonIndex, 0);
                ASSERT_LT(v.unisonIndex, 4);
            }
    }
    // The scope spans all 40000 steps, so this also covers odd settings, stealing and position
    // jumps that the scripted cases don't reach.
    EXPECT_EQ(allocations.count(), 0u);
}

} // namespace
