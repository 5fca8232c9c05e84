#include "engines/freskavi/Arp.h"
#include "engines/freskavi/Engine.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace
{

using namespace vorl::freskavi;

struct Step
{
    int subBlock;
    int note;
    float velocity;
};

// An engine at 48 kHz and 120 bpm whose sub-blocks of 16 samples are run the
// way the chunk processing runs them: beat from the running position, then
// the arpeggiator, then the position moves on.
class ArpFixture
{
public:
    explicit ArpFixture(int windIndex = 0) : wind(windIndex)
    {
        engine->prepare(48000.0);
        for (int i = 0; i < kNumWindParams; ++i)
            values[i] = getParamSpec(i).defaultValue;
        engine->params = values.data();
        engine->beatsPerSample = 120.0 / 60.0 / 48000.0;
        set(slotArpOn, 1.0f);
    }

    void set(int slot, float value) { values[kSlotsPerWind * wind + slot] = value; }

    // A note on for an arpeggiating wind, as the chunk processing adds it.
    void add(int note, float velocity = 0.8f)
    {
        auto& s = engine->layers[wind];
        engine->beat = engine->beatPos; // events come after the sub-block's beat is set
        engine->keyDown[note] = true;
        s.arpNotes[s.arpCount] = note;
        s.arpVelocities[s.arpCount] = velocity;
        ++s.arpCount;
        if (!s.arpRunning)
        {
            s.arpRunning = true;
            s.arpNext = engine->beat;
            s.arpStep = 0;
        }
    }

    // Runs `count` sub-blocks and returns the steps they played.
    std::vector<Step> run(int count)
    {
        std::vector<Step> steps;
        for (int i = 0; i < count; ++i, ++subBlock)
        {
            engine->beat = engine->beatPos;
            const auto& s = engine->layers[wind];
            const int before = s.arpStep;
            {
                vorl::test::AllocationScope scope;
                engine->runArp(wind, Engine::kSubBlock);
                allocations += scope.count();
            }
            if (s.arpStep != before)
                steps.push_back({subBlock, s.arpSounding, newestVelocity()});
            engine->beatPos += engine->beatsPerSample * Engine::kSubBlock;
        }
        return steps;
    }

    bool gateOpen(int note) const
    {
        return std::any_of(std::begin(engine->voices), std::end(engine->voices),
                           [&](const Engine::Voice& v) { return v.active && v.gate && v.note == note; });
    }

    float newestVelocity() const
    {
        const Engine::Voice* newest = nullptr;
        for (const auto& v : engine->voices)
            if (v.active && (newest == nullptr || v.age > newest->age))
                newest = &v;
        return newest != nullptr ? newest->velocity : -1.0f;
    }

    static std::vector<int> notesOf(const std::vector<Step>& steps)
    {
        std::vector<int> notes;
        for (const auto& s : steps)
            notes.push_back(s.note);
        return notes;
    }

    int wind;
    int subBlock = 0;
    std::size_t allocations = 0; // made inside runArp
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    Engine::WindValues values{};
};

constexpr int kSixteenth = 375; // sub-blocks of 16 samples in 0.25 beats at 120 bpm, 48 kHz

TEST(WindArp, RateTableClampsItsIndex)
{
    const double expected[] = {1.0, 1.0, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125, 0.125};
    for (int i = -1; i <= 6; ++i)
        EXPECT_DOUBLE_EQ(getArpRateBeats(i), expected[i + 1]) << i;
}

struct SequenceCase
{
    const char* name;
    float mode, octaves;
    std::vector<int> played;
    std::vector<int> expected;
};

const SequenceCase kSequences[] = {
    {"UpOverTwoOctaves", 0, 2, {67, 60, 64}, {60, 64, 67, 72, 76, 79, 60, 64}},
    {"AsPlayedOverTwoOctaves", 4, 2, {67, 60, 64}, {67, 60, 64, 79, 72, 76, 67, 60}},
    {"UpDownRepeatsNeitherEnd", 2, 1, {64, 67, 60}, {60, 64, 67, 64, 60, 64, 67, 64, 60}},
    {"UpDownOfOneNote", 2, 1, {60}, {60, 60, 60}},
    {"DownStartsAtTheTopOctave", 1, 2, {60, 64, 67}, {79, 76, 72, 67, 64, 60, 79}},
    {"OctavesPast127PlayNote127", 0, 3, {120, 110}, {110, 120, 122, 127, 127, 127, 110}},
    {"OctavesClampToFour", 0, 7, {60}, {60, 72, 84, 96, 60}},
    {"OctavesClampToOne", 0, 0, {64, 60}, {60, 64, 60}},
    {"UnknownModePlaysTheLowestNote", 9, 3, {64, 60}, {60, 60, 60}},
};

void PrintTo(const SequenceCase& c, std::ostream* os)
{
    *os << c.name;
}

class WindArpSequence : public testing::TestWithParam<SequenceCase>
{
};

TEST_P(WindArpSequence, PlaysTheListInOrder)
{
    const auto& c = GetParam();
    ArpFixture f;
    f.set(slotArpMode, c.mode);
    f.set(slotArpOct, c.octaves);
    for (int note : c.played)
        f.add(note);

    const auto steps = f.run(kSixteenth * static_cast<int>(c.expected.size()) - 1);
    EXPECT_EQ(f.allocations, 0u) << "the arpeggiator allocated";
    EXPECT_EQ(ArpFixture::notesOf(steps), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindArpSequence, testing::ValuesIn(kSequences),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(WindArp, EachStepCarriesItsKeysVelocity)
{
    ArpFixture f;
    f.set(slotArpOct, 2);
    f.add(64, 0.9f);
    f.add(60, 0.3f);
    const auto steps = f.run(4 * kSixteenth);
    ASSERT_EQ(steps.size(), 4u);
    const float expected[] = {0.3f, 0.9f, 0.3f, 0.9f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(steps[i].velocity, expected[i]) << "step " << i;
}

TEST(WindArp, SixteenthStepsFallOnTheirSubBlocksFromTheFirstNote)
{
    ArpFixture f;
    f.run(10);
    f.add(60);
    f.add(64);

    // Gate 0.5: the first step ends an eighth of a beat after it began.
    auto steps = f.run(188);
    EXPECT_TRUE(f.gateOpen(60));
    f.run(1);
    EXPECT_FALSE(f.gateOpen(60));

    const auto later = f.run(10 + 2 * kSixteenth + 1 - f.subBlock);
    steps.insert(steps.end(), later.begin(), later.end());
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].subBlock, 10);
    EXPECT_EQ(steps[1].subBlock, 10 + kSixteenth); // 6000 samples = 125 ms later
    EXPECT_EQ(steps[2].subBlock, 10 + 2 * kSixteenth);

    // Gate 1: the step holds until the next one releases it.
    ArpFixture g;
    g.set(slotArpGate, 1.0f);
    g.add(60);
    g.add(64);
    g.run(kSixteenth);
    EXPECT_TRUE(g.gateOpen(60));
    ASSERT_EQ(g.run(1).size(), 1u);
    EXPECT_FALSE(g.gateOpen(60));
    EXPECT_TRUE(g.gateOpen(64));
}

TEST(WindArp, ALateSubBlockShiftsNeitherTheGridNorTheGate)
{
    // At 44.1 kHz a sixteenth is 344.53 sub-blocks: each step plays on the
    // first sub-block past its grid beat, and ends half a step after the
    // grid beat, not after the sub-block it played on.
    ArpFixture f;
    f.engine->beatsPerSample = 120.0 / 60.0 / 44100.0;
    f.add(60);
    f.add(64);
    auto steps = f.run(517);
    EXPECT_TRUE(f.gateOpen(64)) << "open until beat 0.375 (sub-block 516.8)";
    f.run(1);
    EXPECT_FALSE(f.gateOpen(64));
    const auto later = f.run(1100 - f.subBlock);
    steps.insert(steps.end(), later.begin(), later.end());

    std::vector<int> at;
    for (const auto& s : steps)
        at.push_back(s.subBlock);
    EXPECT_EQ(at, (std::vector<int>{0, 345, 690, 1034}));
}

TEST(WindArp, PositionJumpsReanchorOnlyBeyondEightBeats)
{
    const struct
    {
        const char* name;
        double jump;
        int span;
        std::vector<int> offsets; // sub-blocks after the jump at which steps play
    } cases[] = {
        {"forward 20", 20.0, 400, {0, kSixteenth}},
        {"backward 20", -20.0, 400, {0, kSixteenth}},
        // Eight steps behind: caught up one per sub-block, then back on the grid.
        {"forward 2", 2.0, 300, {0, 1, 2, 3, 4, 5, 6, 7, 275}},
        // The grid waits for the position to reach its next step at 0.25.
        {"backward 2", -2.0, 3300, {3275}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ArpFixture f;
        f.add(60);
        ASSERT_EQ(f.run(100).size(), 1u);
        f.engine->beatPos += c.jump;
        std::vector<int> offsets;
        for (const auto& s : f.run(c.span))
            offsets.push_back(s.subBlock - 100);
        EXPECT_EQ(offsets, c.offsets);
    }
}

TEST(WindArp, RandomFollowsTheWindsOwnSeed)
{
    // SUR's generator starts at 2590; the notes sort before the draw.
    ArpFixture f(1);
    f.set(slotArpMode, 3);
    f.set(slotArpOct, 2);
    f.add(67);
    f.add(60);
    f.add(64);

    const auto played = ArpFixture::notesOf(f.run(24 * kSixteenth - 1));
    EXPECT_EQ(f.allocations, 0u);

    juce::Random draw(2590);
    const int sorted[] = {60, 64, 67};
    std::vector<int> expected;
    for (int i = 0; i < 24; ++i)
    {
        const int idx = draw.nextInt(6);
        expected.push_back(sorted[idx % 3] + 12 * (idx / 3));
    }
    EXPECT_EQ(played, expected);
    EXPECT_GT(std::set<int>(played.begin(), played.end()).size(), 3u);
}

TEST(WindArp, StoppingEndsTheSoundingStep)
{
    // ARP switched off: the note ends, the list empties, the arpeggio goes idle a call later.
    ArpFixture f;
    f.add(60);
    f.run(1);
    ASSERT_TRUE(f.gateOpen(60));
    f.set(slotArpOn, 0.0f);
    f.run(1);
    const auto& s = f.engine->layers[0];
    EXPECT_FALSE(f.gateOpen(60));
    EXPECT_EQ(s.arpSounding, -1);
    EXPECT_EQ(s.arpCount, 0);
    EXPECT_TRUE(s.arpRunning);
    f.run(1);
    EXPECT_FALSE(s.arpRunning);

    // The last key released while its octave copy sounds: the next sub-block ends the copy.
    ArpFixture g;
    g.set(slotArpOct, 2);
    g.add(60);
    ASSERT_EQ(g.run(kSixteenth + 1).size(), 2u);
    g.engine->noteOff(60);
    EXPECT_TRUE(g.gateOpen(72));
    g.run(1);
    EXPECT_FALSE(g.gateOpen(72));
    EXPECT_EQ(g.engine->layers[0].arpSounding, -1);
    EXPECT_FALSE(g.engine->layers[0].arpRunning);
}

} // namespace
