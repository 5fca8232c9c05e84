// The two RANDOM rolls: repeatable for a seed, blind to key order, inside
// every limit they promise, and never touching what they must leave alone.

#include "sounds/KarvelinDice.h"
#include "sounds/WindDice.h"

#include "engines/karvelin/KnobMaps.h"
#include "engines/karvelin/ModTables.h"
#include "engines/karvelin/ParamIndex.h"
#include "engines/karvelin/Params.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace
{

using KValues = std::array<float, vorl::karvelin::kNumParams>;
using WValues = std::array<float, vorl::freskavi::kNumWindParams>;
namespace kp = vorl::karvelin::param;

KValues karvelinDefaults()
{
    KValues v{};
    for (int i = 0; i < vorl::karvelin::kNumParams; ++i)
        v[static_cast<std::size_t>(i)] = vorl::karvelin::getParamSpec(i).defaultValue;
    return v;
}

WValues windDefaults()
{
    WValues v{};
    for (int i = 0; i < vorl::freskavi::kNumWindParams; ++i)
        v[static_cast<std::size_t>(i)] = vorl::freskavi::getParamSpec(i).defaultValue;
    return v;
}

// Folds the raw 32 bits of each float into one number by xor and multiply, wrapping on overflow.
// Order matters, and so does every bit: 0.0 and -0.0 give different hashes. The golden files
// depend on both constants, so changing either one invalidates all stored hashes.
template <typename Array> std::uint64_t hashOf(const Array& values)
{
    std::uint64_t h = 1469598103934665603ull;
    for (float f : values)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    }
    return h;
}

// Keys are matched exactly, case included: the tests below treat "vetas" as unknown.
const juce::StringArray kKarvelinKeys{"VETAS",  "OSC",  "WAVES", "FILTER", "FEEDBACK", "HEAT", "ENVELOPES",
                                      "VOICES", "TAPS", "ECHO",  "SPACE",  "MIXER",    "LFO"};
const juce::StringArray kWindKeys{"OSC", "FILTER", "ENVELOPES", "LFO",  "VOICES",
                                  "ARP", "ECHO",   "SPACE",     "MIXER"};

TEST(KarvelinDice, SameSeedSameSoundWhateverTheKeyOrder)
{
    const auto start = karvelinDefaults();

    // Returns the rolled values together with the generator's next number. Comparing the pair
    // therefore also proves that two rolls drew equally many numbers, even if the values happen to
    // agree.
    auto rollWith = [&](const juce::StringArray& keys)
    {
        auto v = start;
        juce::Random random(4242);
        vorl::karvelin::rollRandom(v, keys, 0.6f, random);
        return std::make_pair(v, random.nextInt64());
    };

    const auto reference = rollWith(kKarvelinKeys);
    EXPECT_EQ(rollWith(kKarvelinKeys), reference);

    // The same keys in another order, with OSC and LFO twice and two entries that must be ignored.
    // The result can only match if the roll walks its parts in a fixed order of its own and takes
    // each part once.
    juce::StringArray shuffled{"LFO",      "OSC",    "bogus", "MIXER",  "VETAS",     "OSC",
                               "SPACE",    "ECHO",   "TAPS",  "VOICES", "ENVELOPES", "HEAT",
                               "FEEDBACK", "FILTER", "WAVES", "osc",    "LFO"};
    EXPECT_EQ(rollWith(shuffled), reference);
    // Guards the comparisons above: a roll that did nothing would pass them all.
    EXPECT_NE(reference.first, start);

    // No keys: nothing changes and nothing is drawn.
    juce::Random fresh(4242);
    const auto untouched = rollWith({});
    EXPECT_EQ(untouched.first, start);
    EXPECT_EQ(untouched.second, fresh.nextInt64());

    // Only unknown keys draw nothing either.
    const auto unknown = rollWith({"NOTHING", "vetas"});
    EXPECT_EQ(unknown.first, start);
}

// Indices no roll may touch, whatever the keys.
std::vector<int> karvelinNeverChanged()
{
    // Literal row numbers, with both ends of the first two ranges included and the last one open
    // to the end of the table. Inserting a row into the parameter table shifts them, so this list
    // has to move with it.
    std::vector<int> never{0, 3, kp::osc1Fine, kp::wave3Fine, kp::wave4Fine};
    for (int i = 351; i <= 354; ++i)
        never.push_back(i);
    for (int i = 376; i <= 388; ++i)
        never.push_back(i);
    for (int i = 409; i < vorl::karvelin::kNumParams; ++i)
        never.push_back(i);
    return never;
}

// Many chained rolls per key and amount: untouchable values stay bit-exact,
// every value stays in its row's range, and each part's own limits hold.
TEST(KarvelinDice, ManyRollsKeepEveryLimit)
{
    const auto never = karvelinNeverChanged();
    const int spreadTarget = vorl::karvelin::getLfoTargetNames().indexOf("SPREAD");
    // The LFO check below allows only targets below this index, so SPREAD and whatever follows it
    // are barred. Pinning the index makes a reordered target list fail here first.
    ASSERT_EQ(spreadTarget, 29);

    for (const float amount : {0.0f, 0.5f, 1.0f})
        for (const auto& key : kKarvelinKeys)
        {
            SCOPED_TRACE(key + " at " + juce::String(amount));
            auto v = karvelinDefaults();
            // Start outside some limits, to see the rolls pull them back in.
            v[kp::cutoff] = 12000.0f;
            v[kp::highPass] = 800.0f;
            // Each key gets its own seed, so the parts don't all see the same numbers, yet every
            // run repeats exactly.
            juce::Random random(1000 + key.hashCode());

            // v carries over from roll to roll. The limits therefore have to hold from any state
            // an earlier roll produced, not just from the defaults.
            for (int roll = 0; roll < 10000; ++roll)
            {
                const auto before = v;
                vorl::karvelin::rollRandom(v, {key}, amount, random);

                for (int i : never)
                {
                    // Bits are compared because == would accept 0.0 turned into -0.0; an untouched
                    // row must not even be rewritten through a conversion.
                    ASSERT_EQ(std::memcmp(&v[static_cast<std::size_t>(i)],
                                          &before[static_cast<std::size_t>(i)], sizeof(float)),
                              0)
                        << "index " << i;
                }
                for (int i = 0; i < vorl::karvelin::kNumParams; ++i)
                {
                    const auto& spec = vorl::karvelin::getParamSpec(i);
                    const float x = v[static_cast<std::size_t>(i)];
                    ASSERT_TRUE(std::isfinite(x)) << i;
                    ASSERT_GE(x, spec.min) << i;
                    ASSERT_LE(x, spec.max) << i;
                }

                // The starting cutoff of 12000 and high pass of 800 both lie outside, so the first
                // roll already has to bring them in. The resonance cap depends on the amount: 0.75
                // for the passes at 0 and 0.5, 0.92 for the pass at 1.
                if (key == "FILTER")
                {
                    ASSERT_GE(v[kp::cutoff], 90.0f);
                    ASSERT_LE(v[kp::cutoff], 6000.0f);
                    ASSERT_LE(v[kp::resonance], amount > 0.7f ? 0.92f : 0.75f);
                    // The high pass is either exactly 20 or no higher than 300; the exact
                    // comparison expects that value to be written directly, without rounding.
                    ASSERT_TRUE(v[kp::highPass] == 20.0f || v[kp::highPass] <= 300.0f);
                }
                if (key == "OSC")
                {
                    ASSERT_GE(v[kp::osc1Level], 0.5f);
                }
                if (key == "FEEDBACK")
                {
                    ASSERT_LE(v[kp::fbAmount], 0.9f);
                }
                if (key == "ENVELOPES")
                {
                    // The ceiling grows with the amount: 600 at 0, 2600 at 0.5 and 4600 at 1.
                    ASSERT_LE(v[kp::env2Attack], 600.0f + 4000.0f * amount);
                }
                if (key == "TAPS")
                {
                    ASSERT_LE(v[kp::tapsFeedback], 0.75f);
                }
                if (key == "ECHO")
                {
                    ASSERT_LE(v[kp::echoFeedback], 0.8f);
                    ASSERT_LE(v[kp::echoLevel], 0.6f);
                }
                if (key == "SPACE")
                {
                    ASSERT_LE(v[kp::spaceDecay], 12.0f);
                    ASSERT_LE(v[kp::spaceLevel], 0.6f);
                }
                if (key == "MIXER")
                {
                    ASSERT_GE(v[kp::width], 0.5f);
                    ASSERT_LE(v[kp::width], 1.6f);
                }
                // Four LFOs, five rows apart: targets in rows 392, 397, 402 and 407, each followed
                // by its amount. The amount can be negative, so its size is what is limited.
                if (key == "LFO")
                    for (int n = 0; n < 4; ++n)
                    {
                        ASSERT_LT(v[static_cast<std::size_t>(392 + 5 * n)], static_cast<float>(spreadTarget));
                        ASSERT_LE(std::abs(v[static_cast<std::size_t>(393 + 5 * n)]), 0.8f);
                    }
                // Four lanes with seven setting rows each. Lane n has its destination in row 5 +
                // 7n and its amount in the next one; its 32 steps start at row 33 + 32n and their
                // second set of values at 161 + 32n. For lane 1 that is rows 12, 13, 65 and 193.
                if (key == "VETAS")
                    for (int n = 0; n < 4; ++n)
                    {
                        const bool pitch = vorl::karvelin::isPitchDest(
                            static_cast<int>(v[static_cast<std::size_t>(5 + 7 * n)]));
                        // Only a destination that has just changed is known to be a fresh draw. A
                        // lane that was OFF before and was not redrawn may stay at 0.
                        if (amount == 1.0f && v[static_cast<std::size_t>(5 + 7 * n)] !=
                                                  before[static_cast<std::size_t>(5 + 7 * n)])
                        {
                            ASSERT_NE(v[static_cast<std::size_t>(5 + 7 * n)], 0.0f)
                                << "OFF drawn at amount 1";
                        }
                        // A lane aimed at pitch may only have one of two exact amounts, whereas
                        // other destinations are left to the general range check.
                        if (pitch)
                        {
                            const float laneAmount = v[static_cast<std::size_t>(6 + 7 * n)];
                            ASSERT_TRUE(laneAmount == 0.5f || laneAmount == 1.0f);
                        }
                        for (int s = 0; s < 32; ++s)
                        {
                            const auto act = static_cast<std::size_t>(161 + 32 * n + s);
                            ASSERT_NE(v[act], 5.0f);
                            const auto step = static_cast<std::size_t>(33 + 32 * n + s);
                            // Freshly drawn pitch steps sit on a grid of 1/24 and go no higher
                            // than 8/24. For example 0.25 * 24 = 6 passes, while 0.3 * 24 = 7.2
                            // does not. Steps that did not change are skipped, since they may date
                            // from a time when the lane had another destination.
                            if (pitch && v[step] != before[step])
                            {
                                const float scaled = v[step] * 24.0f;
                                ASSERT_NEAR(scaled, std::round(scaled), 1e-4f);
                                ASSERT_LE(v[step], 1.0f / 3.0f + 1e-6f);
                            }
                        }
                    }

                // Runs under every key, not just the one that owns a row, so it also catches a
                // part that writes into another part's rows.
                if (amount == 0.0f)
                {
                    // Chances that are a multiple of the amount never fire...
                    for (int i : {1, 2, kp::osc1Pitch, kp::sync, kp::wave3Pitch, kp::wave4Pitch, kp::poles,
                                  kp::env3Dest, kp::voiceMode, kp::unison})
                        ASSERT_EQ(v[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)]) << i;
                    // ...and what only the amount lifts falls to 0.
                    if (key == "OSC")
                    {
                        ASSERT_EQ(v[kp::noise], 0.0f);
                    }
                    if (key == "WAVES")
                    {
                        ASSERT_EQ(v[kp::ring], 0.0f);
                    }
                    if (key == "HEAT")
                    {
                        ASSERT_EQ(v[kp::escoria], 0.0f);
                        ASSERT_EQ(v[kp::bits], 0.0f);
                    }
                    if (key == "VETAS")
                        for (int n = 0; n < 4; ++n)
                        {
                            ASSERT_EQ(v[static_cast<std::size_t>(10 + 7 * n)], 0.0f);
                        }
                }
            }
        }
}

// FEEDBACK followed draw by draw with a twin generator: the order and the
// arithmetic of one part, against the values the roll wrote.
TEST(KarvelinDice, FeedbackDrawsInTheWrittenOrder)
{
    // At this amount the knob spread is 0.12 + 0.88 * 0.4 = 0.472 each way, and the on switch
    // flips with a chance of 0.2 + 0.3 * 0.4 = 0.32.
    const float a = 0.4f;
    for (const int seed : {1, 2, 3, 4, 5, 6, 7, 8})
    {
        auto v = karvelinDefaults();
        // Starts just under the cap of 0.9, so that an upward move can run into it and the
        // std::min below is put to the test.
        v[kp::fbAmount] = 0.85f;
        const auto start = v;
        // Both generators start from the same seed. The roll uses one and the test replays its
        // draws on the other.
        juce::Random random(seed), twin(seed);
        vorl::karvelin::rollRandom(v, {"FEEDBACK"}, a, random);

        // Moves a value in knob space, not in its own unit, and clamps there before converting
        // back. Each call takes exactly one number from the twin, so the calls must stay in the
        // order of the roll.
        auto moved = [&](int i, float from)
        {
            float k = vorl::karvelin::toKnob(i, from);
            k = std::clamp(k + (0.12f + 0.88f * a) * (2.0f * twin.nextFloat() - 1.0f), 0.0f, 1.0f);
            return vorl::karvelin::fromKnob(i, k);
        };
        constexpr int tunes[] = {0, 12, -12, 7, 19, 24, -5};

        // The draws go flip, tune, amount, damp, each in a statement of its own. Putting two of
        // them into one call's arguments would leave their order to the compiler.
        float on = start[kp::fbOn];
        if (twin.nextFloat() < 0.2f + 0.3f * a)
            on = on > 0.5f ? 0.0f : 1.0f;
        const auto tune = static_cast<float>(tunes[twin.nextInt(7)]);
        const float amount = std::min(moved(kp::fbAmount, start[kp::fbAmount]), 0.9f);
        const float damp = moved(kp::fbDamp, start[kp::fbDamp]);

        EXPECT_EQ(v[kp::fbOn], on) << seed;
        EXPECT_EQ(v[kp::fbTune], tune) << seed;
        EXPECT_EQ(v[kp::fbAmount], amount) << seed;
        EXPECT_EQ(v[kp::fbDamp], damp) << seed;
        // Equal next numbers show that the roll drew nothing beyond the four draws replayed here.
        EXPECT_EQ(random.nextInt64(), twin.nextInt64()) << seed;
    }
}

// One pinned result per part key (for this JUCE's generator), so a change
// in the draw order cannot pass unseen.
TEST(KarvelinDice, GoldenResultPerKey)
{
    struct Golden
    {
        const char* key;
        std::uint64_t hash;
    };
    // The included file supplies the array's elements, so it may hold nothing but key and hash
    // pairs in braces. Each hash stands for defaults rolled once with seed 77 at amount 0.5; a
    // changed default value in the parameter table alters the hashes too, even if the draws stay
    // the same.
    const Golden golden[] = {
#include "KarvelinDiceGolden.inc"
    };
    for (const auto& g : golden)
    {
        auto v = karvelinDefaults();
        juce::Random random(77);
        vorl::karvelin::rollRandom(v, {g.key}, 0.5f, random);
        EXPECT_EQ(hashOf(v), g.hash) << g.key;
    }
}

TEST(WindDice, SameSeedSameBlockWhateverTheKeyOrder)
{
    auto start = windDefaults();
    // Row 48 * w switches wind w on. A roll with wind -1 takes the winds that are on, here 0 and
    // 1, so the order of two winds is covered as well.
    start[0] = 1.0f;
    start[48] = 1.0f;

    auto rollWith = [&](const juce::StringArray& keys, int wind)
    {
        auto v = start;
        juce::Random random(99);
        vorl::freskavi::rollRandom(v, keys, 0.7f, random, wind);
        return std::make_pair(v, random.nextInt64());
    };

    const auto reference = rollWith(kWindKeys, -1);
    EXPECT_EQ(rollWith(kWindKeys, -1), reference);
    // As for the other roll, an unknown key and a repeated OSC must make no difference, neither to
    // the values nor to the number of draws.
    EXPECT_EQ(
        rollWith({"MIXER", "ARP", "x", "OSC", "SPACE", "LFO", "ECHO", "VOICES", "ENVELOPES", "FILTER", "OSC"},
                 -1),
        reference);

    juce::Random fresh(99);
    const auto untouched = rollWith({}, -1);
    EXPECT_EQ(untouched.first, start);
    EXPECT_EQ(untouched.second, fresh.nextInt64());
}

// Which winds take part, and that the first draws all its numbers first.
TEST(WindDice, WindSelection)
{
    // All four winds start switched off, so any wind that changes below was picked by the index
    // argument or by a switch set on purpose.
    auto start = windDefaults();
    for (int w = 0; w < 4; ++w)
        start[static_cast<std::size_t>(48 * w)] = 0.0f;

    // Each wind owns 48 consecutive rows, so the four of them fill rows 0 to 191 and the shared
    // rows begin at 192.
    auto windChanged = [&](const WValues& v, int w)
    {
        for (int k = 0; k < 48; ++k)
            if (v[static_cast<std::size_t>(48 * w + k)] != start[static_cast<std::size_t>(48 * w + k)])
                return true;
        return false;
    };
    auto sharedChanged = [&](const WValues& v)
    {
        for (int i = 192; i < 227; ++i)
            if (v[static_cast<std::size_t>(i)] != start[static_cast<std::size_t>(i)])
                return true;
        return false;
    };

    // OSC and FILTER belong to a wind and ECHO to the shared rows, so one roll shows both kinds of
    // selection.
    const juce::StringArray keys{"OSC", "FILTER", "ECHO"};
    {
        auto v = start;
        juce::Random random(5);
        vorl::freskavi::rollRandom(v, keys, 0.5f, random, 2); // off, but named
        EXPECT_FALSE(windChanged(v, 0));
        EXPECT_TRUE(windChanged(v, 2));
        EXPECT_TRUE(sharedChanged(v));
    }
    // -1 asks for the winds that are on, and there are none. 4 and 100 name no wind and must act
    // the same way instead of reaching past the four blocks. The shared ECHO is rolled in every
    // case.
    for (const int wind : {-1, 4, 100})
    {
        auto v = start;
        juce::Random random(5);
        vorl::freskavi::rollRandom(v, keys, 0.5f, random, wind);
        for (int w = 0; w < 4; ++w)
        {
            EXPECT_FALSE(windChanged(v, w)) << wind;
        }
        EXPECT_TRUE(sharedChanged(v)) << wind;
    }
    {
        auto v = start;
        // Winds 1 and 3 are on. One roll over both has to equal two single rolls sharing a
        // generator, which holds only if wind 1 takes all its numbers before wind 3 starts. ECHO
        // is left out here, because the two single calls would roll the shared rows twice.
        v[48] = v[144] = 1.0f;
        auto twice = v;
        juce::Random random(5);
        vorl::freskavi::rollRandom(v, {"OSC", "FILTER"}, 0.5f, random, -1);
        juce::Random again(5);
        vorl::freskavi::rollRandom(twice, {"OSC", "FILTER"}, 0.5f, again, 1);
        vorl::freskavi::rollRandom(twice, {"OSC", "FILTER"}, 0.5f, again, 3);
        EXPECT_EQ(v, twice);
    }
}

TEST(WindDice, FmIsNeverEnteredNorLeft)
{
    using vorl::freskavi::slotOscMode;

    // One wind starts in FM, the other outside it. Rolling both at full amount, where changes are
    // likeliest, tests leaving and entering FM in the same loop.
    auto v = windDefaults();
    v[slotOscMode] = 3.0f;      // NORTE in FM
    v[48 + slotOscMode] = 0.0f; // SUR in ANALOG
    juce::Random random(11);
    for (int roll = 0; roll < 10000; ++roll)
    {
        vorl::freskavi::rollRandom(v, {"OSC"}, 1.0f, random, 0);
        vorl::freskavi::rollRandom(v, {"OSC"}, 1.0f, random, 1);
        ASSERT_EQ(v[slotOscMode], 3.0f);
        ASSERT_LT(v[48 + slotOscMode], 3.0f);
    }

    // An FM wind draws no number for its mode: a wind in another mode draws
    // one more, so with the FM wind's generator one draw ahead the rest match.
    auto fm = windDefaults();
    fm[slotOscMode] = 3.0f;
    auto analog = windDefaults();
    analog[slotOscMode] = 1.0f;
    juce::Random a(3), b(3);
    // Throws one number away to make up for the mode draw that the FM wind skips; without it, each
    // later value would come from a different draw.
    a.nextFloat();
    vorl::freskavi::rollRandom(fm, {"OSC"}, 0.0f, a, 0);
    vorl::freskavi::rollRandom(analog, {"OSC"}, 0.0f, b, 0); // at amount 0 the mode never changes
    // The mode itself is left out, since the two winds were set to different modes and keep them.
    for (int k = 0; k < 48; ++k)
        if (k != slotOscMode)
        {
            EXPECT_EQ(fm[static_cast<std::size_t>(k)], analog[static_cast<std::size_t>(k)]) << k;
        }
}

TEST(WindDice, ManyRollsKeepEveryLimit)
{
    namespace fk = vorl::freskavi;
    // The slots that stay untouched in each of the four winds, then the shared rows that no key
    // may change. Rows 204 to 214 are missing because ECHO and SPACE may write there.
    std::vector<int> never;
    for (int w = 0; w < 4; ++w)
        for (int k : {0, 1, 2, 3, 4, 5, 7, 11, 19})
            never.push_back(48 * w + k);
    for (int i = 192; i <= 203; ++i)
        never.push_back(i);
    for (int i = 215; i < fk::kNumWindParams; ++i)
        never.push_back(i);

    for (const float amount : {0.0f, 0.5f, 1.0f})
        for (const auto& key : kWindKeys)
        {
            SCOPED_TRACE(key + " at " + juce::String(amount));
            auto v = windDefaults();
            // Cutoff starts above its roll limit of 9000 and slotAS below 0.2, so the first FILTER
            // or ENVELOPES roll has to pull them in.
            v[fk::slotCutoff] = 15000.0f;
            v[fk::slotAS] = 0.0f;
            juce::Random random(2000 + key.hashCode());
            for (int roll = 0; roll < 10000; ++roll)
            {
                const auto before = v;
                // Names wind 0 directly, so it is rolled whether or not its switch is on.
                fk::rollRandom(v, {key}, amount, random, 0);
                for (int i : never)
                {
                    ASSERT_EQ(std::memcmp(&v[static_cast<std::size_t>(i)],
                                          &before[static_cast<std::size_t>(i)], sizeof(float)),
                              0)
                        << "index " << i;
                }
                for (int i = 0; i < fk::kNumWindParams; ++i)
                {
                    const auto& spec = fk::getParamSpec(i);
                    ASSERT_GE(v[static_cast<std::size_t>(i)], spec.min) << i;
                    ASSERT_LE(v[static_cast<std::size_t>(i)], spec.max) << i;
                }
                if (key == "FILTER")
                {
                    ASSERT_GE(v[fk::slotCutoff], 150.0f);
                    ASSERT_LE(v[fk::slotCutoff], 9000.0f);
                    ASSERT_LE(v[fk::slotRes], 0.8f);
                }
                if (key == "ENVELOPES")
                {
                    ASSERT_GE(v[fk::slotAS], 0.2f);
                }
                // Destination 1 allows only a small amount, below 0.12; for other destinations
                // just the row's own range applies. Choices are stored as floats, hence the cast
                // before comparing.
                if (key == "LFO" && static_cast<int>(v[fk::slotLfoDest]) == 1)
                {
                    ASSERT_LT(v[fk::slotLfoAmount], 0.12f);
                }
                if (key == "ARP")
                {
                    ASSERT_GE(v[fk::slotArpRate], 1.0f);
                    ASSERT_LE(v[fk::slotArpOct], 3.0f);
                }
                if (key == "ECHO")
                {
                    ASSERT_LE(v[fk::paramEchoFeedback], 0.85f);
                }
                if (key == "SPACE")
                {
                    ASSERT_LE(v[fk::paramSpaceLevel], 0.6f);
                }
                // At amount 0 no switch, mode or type may change under any key, and the noise
                // level that OSC writes falls to 0.
                if (amount == 0.0f)
                {
                    // The int casts give the braced list one element type, which the loop needs in
                    // order to deduce it.
                    for (int i : {int(fk::slotOscMode), int(fk::slotOscPitch), int(fk::slotFltType),
                                  int(fk::slotLfoSync), int(fk::slotVoiceMode), int(fk::slotUnison),
                                  int(fk::slotArpOn), int(fk::paramEchoOn), int(fk::paramEchoType),
                                  int(fk::paramSpaceOn), int(fk::paramSpaceType)})
                        ASSERT_EQ(v[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)]) << i;
                    if (key == "OSC")
                    {
                        ASSERT_EQ(v[fk::slotNoiseLevel], 0.0f);
                    }
                }
            }
        }
}

TEST(WindDice, GoldenResultPerKey)
{
    struct Golden
    {
        const char* key;
        std::uint64_t hash;
    };
    const Golden golden[] = {
#include "WindDiceGolden.inc"
    };
    for (const auto& g : golden)
    {
        auto v = windDefaults();
        // Wind 0 is switched on because -1 rolls only winds that are on; otherwise keys such as
        // OSC or ARP would change nothing and their hashes would all be that of the untouched
        // block.
        v[0] = 1.0f;
        juce::Random random(77);
        vorl::freskavi::rollRandom(v, {g.key}, 0.5f, random, -1);
        EXPECT_EQ(hashOf(v), g.hash) << g.key;
    }
}

} // namespace
