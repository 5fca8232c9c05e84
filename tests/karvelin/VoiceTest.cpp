/*
 * Checks what state a voice holds after construction, after its comb lines are sized and after
 * each of its two clears, by reading the fields directly without rendering sound. Both clear tests
 * size the combs first, then call dirty, then clear, so a field the clear leaves alone still shows
 * its dirty value. Each then checks two lists: what must be wiped and what must survive.
 */
#include "engines/karvelin/Voice.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using vorl::karvelin::EnvState;
using vorl::karvelin::Voice;

// An empty line passes too, so a caller that needs a sized line has to check its length
// separately.
bool allZero(const std::vector<float>& line)
{
    return std::all_of(line.begin(), line.end(), [](float v) { return v == 0.0f; });
}

// Every field set away from its construction value.
void dirty(Voice& v)
{
    v.active = true;
    v.gate = true;
    v.note = 72;
    v.group = 3;
    v.unisonIndex = 2;
    v.unisonCount = 4;
    v.velocity = 0.3f;
    v.pitch = 70.5f;
    v.stamp = 99;
    for (int i = 0; i < 4; ++i)
    {
        // Gives 0.1, 0.2, 0.3 and 0.4, so each phase can be recognised by its own value
        // afterwards.
        v.phase[i] = 0.1 * (i + 1);
        v.drift[i] = 0.05f;
        v.driftTarget[i] = -0.1f;
    }
    v.driftCount = 17;
    v.slopPitch = 0.4f;
    v.slopCutoff = -0.6f;
    v.env1 = {EnvState::kSustain, 0.7f};
    v.env2 = {EnvState::kDecay, 0.5f};
    v.env3 = {EnvState::kRelease, 0.2f};
    for (auto& side : v.filter)
    {
        std::fill(std::begin(side.ladder), std::end(side.ladder), 0.3f);
        std::fill(std::begin(side.ladderSat), std::end(side.ladderSat), 0.2f);
        side.svfBand = 0.1f;
        side.svfLow = -0.1f;
    }
    // Fills only the length the lines already have, so prepareCombs must run before dirty or there
    // is nothing to wipe. The opposite signs keep left and right distinguishable.
    std::fill(v.combL.begin(), v.combL.end(), 0.25f);
    std::fill(v.combR.begin(), v.combR.end(), -0.25f);
    v.combWrite = 123;
    v.combDampL = 0.3f;
    v.combDampR = -0.3f;
    v.noiseLow = 0.15f;
}

void expectFilterClear(const Voice& v)
{
    for (const auto& side : v.filter)
    {
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(side.ladder[i], 0.0f);
            EXPECT_EQ(side.ladderSat[i], 0.0f);
        }
        EXPECT_EQ(side.svfBand, 0.0f);
        EXPECT_EQ(side.svfLow, 0.0f);
    }
}

TEST(KarvelinVoice, ConstructionIsASilentMiddleC)
{
    const Voice v(5);
    EXPECT_FALSE(v.active);
    EXPECT_FALSE(v.gate);
    EXPECT_EQ(v.note, 60);
    EXPECT_FLOAT_EQ(v.velocity, 0.8f);
    EXPECT_FLOAT_EQ(v.pitch, 60.0f);
    EXPECT_EQ(v.unisonIndex, 0);
    EXPECT_EQ(v.unisonCount, 1);
    EXPECT_EQ(v.group, 0);
    EXPECT_EQ(v.stamp, 0u);
    EXPECT_EQ(v.env1.stage, EnvState::kIdle);
    EXPECT_EQ(v.env2.level, 0.0f);
    EXPECT_TRUE(v.combL.empty());
    EXPECT_TRUE(v.combR.empty());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(v.phase[i], 0.0);
    expectFilterClear(v);
}

TEST(KarvelinVoice, GeneratorSeedFollowsTheVoiceIndex)
{
    for (const int index : {0, 1, 31})
    {
        Voice v(index);
        // Index 1 seeds with 25278 and index 31 with 54588. The eight draws match only if the
        // voice's generator is still at the start of its sequence after construction.
        juce::Random expected(24301 + 977 * index);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(v.random.nextFloat(), expected.nextFloat()) << index;
    }
}

TEST(KarvelinVoice, CombLinesAreAFifteenthOfASecondPlusMargin)
{
    const struct
    {
        double internalRate;
        // 96000 / 15 is 6400 and 88200 / 15 is 5880, each plus a margin of 8. 16000 / 15 is
        // 1066.67, whose fraction is dropped before the margin: 1066 + 8 = 1074.
        int length;
    } cases[] = {{96000.0, 6408}, {88200.0, 5888}, {16000.0, 1074}};
    for (const auto& c : cases)
    {
        Voice v;
        v.combWrite = 9000; // beyond any shorter line
        v.prepareCombs(c.internalRate);
        EXPECT_EQ(static_cast<int>(v.combL.size()), c.length) << c.internalRate;
        EXPECT_EQ(v.combR.size(), v.combL.size());
        EXPECT_TRUE(allZero(v.combL) && allZero(v.combR));
        // Sizing has to bring the write position back inside the new line, or the next write would
        // land past its end.
        EXPECT_LT(v.combWrite, c.length);
    }
}

TEST(KarvelinVoice, FreshStartClearsOnlyWhatASilentVoiceMustForget)
{
    Voice v;
    v.prepareCombs(96000.0);
    dirty(v);
    v.clearForFreshStart();

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(v.drift[i], 0.0f);
        EXPECT_EQ(v.driftTarget[i], 0.0f);
    }
    EXPECT_EQ(v.phase[2], 0.0);
    EXPECT_EQ(v.phase[3], 0.0);
    EXPECT_EQ(v.env2.stage, EnvState::kIdle);
    EXPECT_EQ(v.env2.level, 0.0f);
    EXPECT_EQ(v.env3.stage, EnvState::kIdle);
    EXPECT_EQ(v.env3.level, 0.0f);
    expectFilterClear(v);
    EXPECT_EQ(v.combDampL, 0.0f);
    EXPECT_EQ(v.combDampR, 0.0f);

    // Kept: the start sets these itself, or they run on across notes.
    EXPECT_EQ(v.env1.stage, EnvState::kSustain);
    EXPECT_DOUBLE_EQ(v.phase[0], 0.1);
    EXPECT_EQ(v.driftCount, 17);
    EXPECT_EQ(v.combWrite, 123);
    EXPECT_EQ(v.noiseLow, 0.15f);
    EXPECT_EQ(v.combL.front(), 0.25f);
    EXPECT_EQ(v.combR.back(), -0.25f);
}

TEST(KarvelinVoice, ResetSilencesButKeepsTheNoteAndPhases)
{
    Voice v;
    v.prepareCombs(96000.0);
    dirty(v);
    v.clearForReset();

    EXPECT_FALSE(v.active);
    EXPECT_FALSE(v.gate);
    for (const EnvState* env : {&v.env1, &v.env2, &v.env3})
    {
        EXPECT_EQ(env->stage, EnvState::kIdle);
        EXPECT_EQ(env->level, 0.0f);
    }
    expectFilterClear(v);
    EXPECT_EQ(v.combDampL, 0.0f);
    EXPECT_EQ(v.combDampR, 0.0f);
    // Reset zeroes the samples but keeps the length; without this check an emptied line would
    // satisfy allZero.
    EXPECT_EQ(v.combL.size(), 6408u);
    EXPECT_TRUE(allZero(v.combL) && allZero(v.combR));

    EXPECT_EQ(v.note, 72);
    EXPECT_FLOAT_EQ(v.velocity, 0.3f);
    EXPECT_FLOAT_EQ(v.pitch, 70.5f);
    // A fresh start zeroes this phase and the drift, while a reset leaves both alone.
    EXPECT_DOUBLE_EQ(v.phase[3], 0.4);
    EXPECT_EQ(v.drift[0], 0.05f);
    EXPECT_EQ(v.stamp, 99u);
    EXPECT_EQ(v.combWrite, 123);
    EXPECT_EQ(v.noiseLow, 0.15f);
}

} // namespace
