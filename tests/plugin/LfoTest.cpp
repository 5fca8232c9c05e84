// The processor LFOs through the audio block: cycle lengths against the
// host's metre, offsets that add in knob space before the clamp, BITS moved
// linearly, stepped values rounded halves away from zero, the same offsets on
// the second engine, and the beat while a host plays, stops, or in the
// standalone application.

#include "ProcessorHost.h"

#include "engines/karvelin/KnobMaps.h"
#include "engines/karvelin/ModTables.h"
#include "engines/karvelin/ParamIndex.h"
#include "plugin/KnobSpace.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace param = vorl::karvelin::param;
using vorl::test::ProcessorHost;

constexpr int kSquare = 2;
constexpr int kRamp = 4;
constexpr int kOneBar = 7;
constexpr int kCutoffRow = 0;
constexpr int kBitsRow = 19;

void lfo(ProcessorHost& h, int n, int wave, int rate, int target, float depth)
{
    namespace param = vorl::karvelin::param;
    h.set(param::lfo(n, param::lfoOn), 1.0f);
    h.set(param::lfo(n, param::lfoWave), static_cast<float>(wave));
    h.set(param::lfo(n, param::lfoRate), static_cast<float>(rate));
    h.set(param::lfo(n, param::lfoTarget), static_cast<float>(target));
    h.set(param::lfo(n, param::lfoDepth), depth);
}

void playAt(ProcessorHost& h, double ppq, juce::Optional<int> numerator, bool playing = true)
{
    juce::AudioPlayHead::PositionInfo info;
    info.setBpm(120.0);
    info.setIsPlaying(playing);
    info.setPpqPosition(ppq);
    if (numerator)
        info.setTimeSignature(juce::AudioPlayHead::TimeSignature{*numerator, 4});
    h.playHead.position = info;
}

float knob(ProcessorHost& h, int j, float plain)
{
    return h->params[static_cast<std::size_t>(j)]->convertTo0to1(plain);
}

float plain(ProcessorHost& h, int j, float k)
{
    return h->params[static_cast<std::size_t>(j)]->convertFrom0to1(k);
}

TEST(Lfos, OneBarFollowsTheHostsMetre)
{
    struct Case
    {
        juce::Optional<int> numerator;
        double cycle;
    };
    const Case cases[] = {{3, 3.0}, {4, 4.0}, {7, 7.0}, {1, 1.0}, {juce::nullopt, 4.0}};
    for (const auto& c : cases)
    {
        ProcessorHost h;
        lfo(h, 1, kRamp, kOneBar, kCutoffRow, 0.5f);
        playAt(h, 1.5, c.numerator);
        h.block(64);
        EXPECT_FLOAT_EQ(h->lfoShown[1], vorl::karvelin::lfoValue(kRamp, 1.5 / c.cycle, 15838))
            << "a bar of " << c.cycle;
    }
}

TEST(Lfos, EveryOutputIsShownAndOnlyTheOnesThatAreOnMove)
{
    ProcessorHost h;
    lfo(h, 0, kRamp, 5, kCutoffRow, 1.0f);
    h.set(389 + 5 * 3, 0.0f); // LFO 4 off, on SQUARE by its own rate
    h.set(vorl::karvelin::param::lfo(3, vorl::karvelin::param::lfoWave), static_cast<float>(kSquare));
    h.set(391 + 5 * 3, 5.0f);
    playAt(h, 0.25, 4);
    h.block(64);
    EXPECT_FLOAT_EQ(h->lfoShown[0], -0.5f); // RAMP a quarter of the way through
    EXPECT_FLOAT_EQ(h->lfoShown[3], 1.0f);
    const float expected = plain(h, param::cutoff, knob(h, param::cutoff, h.raw(param::cutoff)) - 0.25f);
    EXPECT_FLOAT_EQ(h->mainValues[param::cutoff], expected);
    EXPECT_FLOAT_EQ(h->blockValues[param::cutoff].load(), expected);
    EXPECT_NEAR(h.raw(param::cutoff), 1400.0f, 0.02f) << "the parameter itself never moves";

    // With every LFO off nothing is computed: the values are the knobs and
    // the scopes keep their last outputs.
    h.set(389, 0.0f);
    playAt(h, 0.75, 4);
    h.block(64);
    EXPECT_EQ(h->mainValues[param::cutoff], h.raw(param::cutoff));
    EXPECT_FLOAT_EQ(h->lfoShown[0], -0.5f);
}

TEST(Lfos, TwoLfosOnOneTargetAddBeforeTheClamp)
{
    struct Case
    {
        float depth1;
        float depth2;
        float knobAt;
        float expected; // knob position
    };
    const Case cases[] = {
        {1.0f, -1.0f, 0.9f, 0.9f},  // cancel: not 1 then 0.5
        {1.0f, 0.5f, 0.2f, 0.95f},  // 0.5 + 0.25
        {1.0f, 1.0f, 0.6f, 1.0f},   // past the end
        {-1.0f, -1.0f, 0.6f, 0.0f}, // past the start
    };
    for (const auto& c : cases)
    {
        ProcessorHost h;
        h.set(param::resonance, c.knobAt);
        // SQUARE is +1 through the first half of its cycle; a stopped host
        // keeps the LFOs at beat 0.
        lfo(h, 0, kSquare, 5, 1, c.depth1);
        lfo(h, 2, kSquare, 9, 1, c.depth2);
        h.block(64);
        EXPECT_NEAR(h->mainValues[param::resonance], c.expected, 1.0e-6f) << c.depth1 << " " << c.depth2;
    }
}

TEST(Lfos, BitsMovesLinearlyBetweenItsEnds)
{
    ProcessorHost h;
    h.set(param::bits, 0.2f);
    lfo(h, 0, kSquare, 5, kBitsRow, 0.6f); // +0.3
    h.block(64);
    EXPECT_NEAR(h->mainValues[param::bits], 0.5f, 1.0e-6f);
    EXPECT_GT(
        std::abs(vorl::karvelin::fromKnob(param::bits, vorl::karvelin::toKnob(param::bits, 0.2f) + 0.3f) -
                 0.5f),
        0.05f)
        << "along its knob curve the result would differ";
}

TEST(Lfos, SteppedValuesLandOnTheNearestStepHalvesAwayFromZero)
{
    // Every LFO target is real today; the crossing and any stepped target
    // share this conversion.
    ProcessorHost h;
    struct Case
    {
        int index;
        float position;
        float expected;
    };
    const Case cases[] = {
        {param::unison, 0.5f, 3.0f},            // 2.5
        {param::unison, 0.49f, 2.0f},           // 2.47
        {param::voiceMode, 1.0f / 14.0f, 1.0f}, // 0.5
        {param::poles, 0.5f, 1.0f},
        {param::fbOn, 0.5f, 1.0f},
        {param::fbOn, 0.49f, 0.0f},
        {param::unison, std::nanf(""), 1.0f},
        {param::unison, 7.0f, 4.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            vorl::knobspace::plainOf(*h->params[static_cast<std::size_t>(c.index)], c.index, c.position),
            c.expected)
            << c.index << " at " << c.position;
    EXPECT_EQ(h->params[param::unison]->convertFrom0to1(0.5f), 2.0f)
        << "the framework's own snap would round this half to even";
}

TEST(Lfos, TheSecondEngineGetsTheSameOffsets)
{
    ProcessorHost h;
    h.set(378, 1.0f); // MAROLA, half way between the knobs and an empty B
    h.set(379, 0.5f);
    h.set(384, 0.0f);
    lfo(h, 0, kSquare, 5, kCutoffRow, 0.4f);
    h.block(64);
    ASSERT_TRUE(h->crossingLive);
    const float expected = plain(h, param::cutoff, knob(h, param::cutoff, h.raw(param::cutoff)) + 0.2f);
    EXPECT_NEAR(h->mainValues[param::cutoff], expected, 0.01f);
    EXPECT_NEAR(h->secondValues[param::cutoff], expected, 0.01f);
}

TEST(Lfos, TheBeatFollowsAPlayingHostAndStandsWhileItIsStopped)
{
    ProcessorHost h;
    lfo(h, 0, kRamp, kOneBar, kCutoffRow, 1.0f);
    playAt(h, 2.0, 4);
    h.block(480);
    EXPECT_DOUBLE_EQ(h->lfoBeat, 2.0 + 480.0 * 2.0 / 48000.0);
    const float shown = h->lfoShown[0];

    // Stopped: the phase stays where the transport stopped, wherever the
    // play head now points.
    playAt(h, 9.0, 4, false);
    for (int b = 0; b < 10; ++b)
        h.block(480);
    EXPECT_DOUBLE_EQ(h->lfoBeat, 2.0 + 480.0 * 2.0 / 48000.0);
    EXPECT_NE(h->lfoShown[0], shown);
    EXPECT_FLOAT_EQ(h->lfoShown[0], vorl::karvelin::lfoValue(kRamp, h->lfoBeat / 4.0, 7919));
    const float frozen = h->lfoShown[0];
    h.block(480);
    EXPECT_EQ(h->lfoShown[0], frozen);

    // Playing again re-anchors to the host at every block.
    playAt(h, 12.0, 4);
    h.block(64);
    EXPECT_DOUBLE_EQ(h->lfoBeat, 12.0 + 64.0 * 2.0 / 48000.0);
}

TEST(Lfos, TheStandaloneApplicationFollowsTheEnginesOwnBeat)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    ProcessorHost h;
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);

    lfo(h, 0, kRamp, kOneBar, kCutoffRow, 1.0f);
    juce::MidiBuffer midi = vorl::test::cMinor();
    for (int b = 0; b < 20; ++b)
        h.block(480, midi);
    EXPECT_GT(h->mainEngine.beat, 0.1);
    EXPECT_EQ(h->lfoBeat, h->mainEngine.beat);
}

} // namespace
