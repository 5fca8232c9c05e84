// Both engines played together as the processor plays them: the wind values
// built from the 619, the MIDI split between the winds and THE KARVELIN, the
// winds heard through THE KARVELIN's chain (and its filter when routed TO
// FILTER), THE KARVELIN's modulation reaching the winds one chunk later, and
// the whole path without an allocation.

#include "engines/karvelin/ParamIndex.h"
#include "support/AllocationCounter.h"
#include "support/BothEnginesDriver.h"

#include "engines/freskavi/WindParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

namespace param = vorl::karvelin::param;
namespace wind = vorl::freskavi;
using vorl::test::BothEnginesDriver;

// Indices into the full value array. Argument 0 picks the wind layer the tests read back as
// layers[0].
constexpr int kNorteOn = vorl::karvelin::param::wind(0, vorl::freskavi::slotOn);
constexpr int kNorteLevel = vorl::karvelin::param::wind(0, vorl::freskavi::slotLevel);
constexpr int kNorteKeyLow = vorl::karvelin::param::wind(0, vorl::freskavi::slotKeyLow);
constexpr int kNorteToFilter = vorl::karvelin::param::toFilter(0);
// Goes into wheelDest as a float; the modulation test below ties this row to layers[0].level.
constexpr int kRowNorteLevel = 45;

template <typename Engine> int activeVoices(const Engine& e)
{
    return static_cast<int>(
        std::count_if(std::begin(e.voices), std::end(e.voices), [](const auto& v) { return v.active; }));
}

// A negative length measures the whole buffer. Callers pass 64 for the wind buses, so only the
// chunk just rendered counts.
float peakOf(const juce::AudioBuffer<float>& b, int length = -1)
{
    length = length < 0 ? b.getNumSamples() : length;
    float peak = 0.0f;
    for (int c = 0; c < std::min(b.getNumChannels(), 2); ++c)
        peak = std::max(peak, b.getMagnitude(c, 0, length));
    return peak;
}

TEST(BothEngines, WindValuesComeFromTheFullArrayWithTheForcedEntries)
{
    BothEnginesDriver d;
    auto& values = d.karvelin.values;
    // Each value equals its own index, so a result names the entry it was read from. Integers this
    // small are exact in float, which allows ASSERT_EQ.
    for (int i = 0; i < vorl::karvelin::kNumParams; ++i)
        values[static_cast<std::size_t>(i)] = static_cast<float>(i);

    const auto w = BothEnginesDriver::windValuesOf(values);
    for (int j = 0; j < 202; ++j)
        ASSERT_EQ(w[static_cast<std::size_t>(j)], 413.0f + j) << j;

    struct Entry
    {
        int windIndex;
        float expected;
    };
    // Past 201 the fixed offset of 413 ends: 202 would give 615 by that rule but must give 352, so
    // these entries are spelled out.
    for (const Entry e : {Entry{202, 352}, Entry{203, 388}, Entry{204, 0}, Entry{205, 365}, Entry{208, 368},
                          Entry{209, 0}, Entry{213, 373}, Entry{214, 1}, Entry{215, 0}, Entry{216, 377},
                          Entry{217, 0}, Entry{218, 379}, Entry{226, 387}})
        EXPECT_EQ(w[static_cast<std::size_t>(e.windIndex)], e.expected) << e.windIndex;
}

TEST(BothEngines, NotesSplitBetweenTheEnginesByTheirSwitchesAndRanges)
{
    BothEnginesDriver d;
    // The ranges meet without overlapping: 48 can only start THE KARVELIN and 72 only the winds.
    d.set(kNorteOn, 1.0f);
    d.set(kNorteKeyLow, 60.0f);
    d.set(param::karvelinKeyHigh, 59.0f);

    d.noteOn(48, 100);
    d.render(256);
    // Kept for comparison after the second note, so the test does not depend on how many voices
    // one note takes.
    const int karvelinVoices = activeVoices(*d.karvelin);
    EXPECT_GT(karvelinVoices, 0);
    EXPECT_EQ(activeVoices(*d.winds), 0);

    d.noteOn(72, 100);
    d.render(256);
    EXPECT_EQ(activeVoices(*d.karvelin), karvelinVoices);
    EXPECT_EQ(activeVoices(*d.winds), 1);
    EXPECT_EQ(d.winds->noteOns.load(), 2) << "the winds count every note-on";

    // THE KARVELIN off: the winds alone are heard, through its chain.
    BothEnginesDriver winds;
    winds.set(kNorteOn, 1.0f);
    winds.set(param::karvelinOn, 0.0f);
    winds.noteOn(60, 100);
    const float peak = peakOf(winds.render(9600));
    EXPECT_EQ(activeVoices(*winds.karvelin), 0);
    EXPECT_GT(peak, 0.01f);
    EXPECT_LT(peak, 1.0f);

    // The wind switches stay at their defaults here, and the result must be exact silence, not
    // merely quiet.
    BothEnginesDriver neither;
    neither.set(param::karvelinOn, 0.0f);
    neither.noteOn(60, 100);
    EXPECT_EQ(peakOf(neither.render(9600)), 0.0f);
}

TEST(BothEngines, ARoutedWindReachesTheOutputThroughTheFilterBus)
{
    BothEnginesDriver d;
    d.set(kNorteOn, 1.0f);
    d.set(kNorteToFilter, 1.0f);
    d.set(param::karvelinOn, 0.0f);
    d.noteOn(60, 100);

    float mainPeak = 0.0f, filterPeak = 0.0f, outPeak = 0.0f;
    // 150 chunks of 64 make 9600 frames. The buses are read after each render to catch a peak in
    // any chunk.
    for (int chunk = 0; chunk < 150; ++chunk)
    {
        outPeak = std::max(outPeak, peakOf(d.render(64)));
        mainPeak = std::max(mainPeak, peakOf(d.karvelin.windMain, 64));
        filterPeak = std::max(filterPeak, peakOf(d.karvelin.windToFilter, 64));
    }
    // Exactly zero, since a routed wind must leave the main bus altogether rather than feed both.
    EXPECT_EQ(mainPeak, 0.0f);
    EXPECT_GT(filterPeak, 0.01f);
    EXPECT_GT(outPeak, 0.001f);
}

TEST(BothEngines, TheKarvelinsModulationMovesTheWindsOneChunkLater)
{
    BothEnginesDriver d;
    d.set(param::wheelDest, static_cast<float>(kRowNorteLevel));
    d.set(param::wheelAmount, -0.5f);
    d.controller(1, 127);

    d.render(64);
    EXPECT_FLOAT_EQ(d.winds->layers[0].level, 0.8f) << "the offset is left for the next chunk";
    // With the wheel at 127 the full amount applies: 0.8 - 0.5 = 0.3.
    d.render(64);
    EXPECT_NEAR(d.winds->layers[0].level, 0.3f, 1.0e-6f);

    d.controller(1, 0);
    // Two chunks' worth of frames, because the first may still use the offset left from before the
    // wheel went back.
    d.render(128);
    EXPECT_FLOAT_EQ(d.winds->layers[0].level, 0.8f);
}

TEST(BothEngines, BothEnginesTogetherNeverAllocate)
{
    BothEnginesDriver d;
    d.set(kNorteOn, 1.0f);
    d.set(kNorteOn + 48, 1.0f);
    d.set(kNorteToFilter + 1, 1.0f);
    d.set(param::echoOn, 1.0f);
    d.set(param::spaceOn, 1.0f);
    d.set(param::wheelDest, static_cast<float>(kRowNorteLevel));
    d.set(param::wheelAmount, 0.5f);

    const auto phrase = [&d](int blocks)
    {
        for (int block = 0; block < blocks; ++block)
        {
            // Steps of 5 modulo 48 visit all 48 notes from 36 to 83 before one repeats.
            const int note = 36 + (block * 5) % 48;
            d.noteOn(note, 90, block % 100);
            // Adding 30 modulo 48 equals going back 18, so this releases the note struck 18 blocks
            // earlier: block 20 releases 46, which block 2 started. Notes from odd blocks are
            // never released, which keeps voices sounding.
            if (block % 2 == 0)
                d.noteOff(36 + ((block + 30) * 5) % 48, 200);
            d.controller(1, block % 128, 50);
            d.render(512);
        }
    };
    // Warm-up outside the count, long enough to strike every note once, so work done only on first
    // use is not measured.
    phrase(50);

    vorl::test::AllocationScope scope;
    phrase(200);
    EXPECT_EQ(scope.count(), 0u);
    // A zero count means little if the engines were idle, so both must still hold several voices
    // at the end.
    EXPECT_GT(activeVoices(*d.winds), 4);
    EXPECT_GT(activeVoices(*d.karvelin), 4);
}

} // namespace
