// The audio block through a test host: both engines sound, the channel
// filter and its program-change gate, the key-range split, the wind value
// block with its forced entries and THE KARVELIN's modulation of the winds,
// the play head, host blocks of any length, mono and missing buses, the
// values left for the views, and a block that never allocates.

#include "ProcessorHost.h"

#include "engines/karvelin/KnobMaps.h"
#include "engines/karvelin/ParamIndex.h"
#include "support/AllocationCounter.h"

#include "engines/freskavi/WindParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
namespace param = vorl::karvelin::param;
using vorl::test::cMinor;
using vorl::test::measure;
using vorl::test::ProcessorHost;

constexpr int kNorteOn = vorl::karvelin::param::wind(0, vorl::freskavi::slotOn);
constexpr int kNorteCutoff = vorl::karvelin::param::wind(0, vorl::freskavi::slotCutoff);
constexpr int kNorteToFilter = vorl::karvelin::param::toFilter(0);
constexpr int kRate = 48000;

// A host sets values through their normalised form, which a skewed range
// does not give back to the last bit.
void expectNear(float actual, float expected)
{
    EXPECT_NEAR(actual, expected, 1.0e-5f * std::max(1.0f, std::abs(expected)));
}

std::int64_t karvelinNotes(ProcessorHost& h)
{
    return h->mainEngine.noteOnCount.load();
}

std::int64_t windNotes(ProcessorHost& h)
{
    return h->windEngine.noteOns.load();
}

// ---- Both engines sound ----------------------------------------------------

TEST(AudioBlock, ACMinorChordSoundsOnEachEngine)
{
    struct Case
    {
        const char* name;
        bool karvelin;
        bool wind;
    };
    for (const Case c :
         {Case{"THE KARVELIN", true, false}, Case{"NORTE", false, true}, Case{"both", true, true}})
    {
        ProcessorHost h;
        h.set(param::karvelinOn, c.karvelin ? 1.0f : 0.0f);
        h.set(kNorteOn, c.wind ? 1.0f : 0.0f);
        const auto& out = h.render(cMinor(kRate / 2), kRate, 512);
        const auto level = measure(out);
        EXPECT_TRUE(level.finite) << c.name;
        EXPECT_GT(level.rms, 1.0e-3) << c.name;
        EXPECT_LT(level.peak, 1.0f) << c.name;
    }
}

TEST(AudioBlock, EverythingOffIsSilence)
{
    ProcessorHost h;
    h.set(param::karvelinOn, 0.0f);
    const auto level = measure(h.render(cMinor(), kRate / 4, 512));
    EXPECT_EQ(level.peak, 0.0f);
}

// ---- Channel filter ----------------------------------------------------------

TEST(AudioBlock, ChannelFilterAndProgramChangeGate)
{
    const juce::uint8 noteCh3[] = {0x92, 60, 100};
    const juce::uint8 noteCh4[] = {0x93, 60, 100};
    const juce::uint8 offCh16[] = {0x8f, 60, 0};
    const juce::uint8 programCh3[] = {0xc2, 5};
    const juce::uint8 clock[] = {0xf8};
    const juce::uint8 sysex[] = {0xf0, 0x7e, 0x01, 0xf7};
    struct Case
    {
        const juce::uint8* data;
        int size;
        int channel;
        bool programs;
        bool passes;
    };
    const Case cases[] = {
        {noteCh3, 3, 0, true, true},     {noteCh4, 3, 0, false, true},     {noteCh3, 3, 3, false, true},
        {noteCh4, 3, 3, false, false},   {offCh16, 3, 16, true, true},     {offCh16, 3, 1, true, false},
        {programCh3, 2, 3, true, true},  {programCh3, 2, 3, false, false}, {programCh3, 2, 0, false, false},
        {programCh3, 2, 4, true, false}, {clock, 1, 3, false, true},       {sysex, 4, 5, false, true},
        {noteCh3, 0, 0, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VorlKarvelinProcessor::passesChannelFilter(c.data, c.size, c.channel, c.programs), c.passes)
            << "status " << int(c.data[0]) << " channel " << c.channel << " programs " << c.programs;

    // Through the block: only the chosen channel plays.
    ProcessorHost h;
    h->midiChannel = 3;
    h->programChange = false;
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(4, 64, (juce::uint8)100), 0);
    h.block(64, midi);
    EXPECT_EQ(karvelinNotes(h), 0);
    midi.addEvent(juce::MidiMessage::noteOn(3, 64, (juce::uint8)100), 10);
    h.block(64, midi);
    EXPECT_EQ(karvelinNotes(h), 1);
    EXPECT_TRUE(midi.isEmpty()); // the processor produces no MIDI

    // Every channel again: the same note on channel 4 plays.
    h->midiChannel = 0;
    h->programChange = true;
    midi.addEvent(juce::MidiMessage::noteOn(4, 65, (juce::uint8)100), 0);
    h.block(64, midi);
    EXPECT_EQ(karvelinNotes(h), 2);
}

// ---- Key range -------------------------------------------------------------------

TEST(AudioBlock, KeyRangeSplitsNoteOnsButNotNoteOffs)
{
    ProcessorHost h;
    h.set(kNorteOn, 1.0f);
    h.set(param::karvelinKeyLow, 60.0f);

    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 48, (juce::uint8)100), 0);
    h.block(64, midi);
    EXPECT_EQ(karvelinNotes(h), 0) << "below KEY LOW THE KARVELIN stays out";
    EXPECT_EQ(windNotes(h), 1) << "the winds still hear it";

    midi.addEvent(juce::MidiMessage::noteOn(1, 72, (juce::uint8)100), 0);
    h.block(64, midi);
    EXPECT_EQ(karvelinNotes(h), 1);
    EXPECT_EQ(windNotes(h), 2);

    // A key range moved while a note sounds: its note-off still arrives.
    h.set(param::karvelinKeyLow, 100.0f);
    midi.addEvent(juce::MidiMessage::noteOff(1, 72), 0);
    h.block(64, midi);
    for (const auto& v : h->mainEngine.voices)
        EXPECT_FALSE(v.active && v.gate && v.note == 72);

    // THE KARVELIN switched off takes no note at all.
    h.set(param::karvelinKeyLow, 0.0f);
    h.set(param::karvelinOn, 0.0f);
    midi.addEvent(juce::MidiMessage::noteOn(1, 80, (juce::uint8)100), 0);
    h.block(64, midi);
    EXPECT_EQ(karvelinNotes(h), 1);
    EXPECT_EQ(windNotes(h), 3);
}

TEST(AudioBlock, EventsPastTheBlockPlayAtItsLastSample)
{
    ProcessorHost h;
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), -20);
    midi.addEvent(juce::MidiMessage::noteOn(1, 64, (juce::uint8)100), 100);
    midi.addEvent(juce::MidiMessage::noteOn(1, 67, (juce::uint8)100), 1 << 30);
    h.block(100, midi);
    EXPECT_EQ(karvelinNotes(h), 3);
}

// ---- The wind value block --------------------------------------------------------

TEST(AudioBlock, WindBlockTakesTheProductRowsAndForcesItsOwnEffectsNeutral)
{
    ProcessorHost h;
    h.set(param::echoOn, 1.0f);
    h.set(param::echoType, 2.0f);
    h.set(param::spaceOn, 1.0f);
    h.set(param::spaceDecay, 12.0f);
    h.set(param::width, 2.0f);
    h.set(param::output, 6.0f);
    h.set(377, 1.0f); // MIX LOCK
    h.set(378, 1.0f); // MAROLA
    h.set(384, 7.0f); // CROSSING
    h.set(param::hold, 1.0f);
    h.set(param::tempo, 150.0f);
    h.set(kNorteCutoff, 900.0f);
    h.block(64);

    const auto& wind = h->windValues;
    for (int k = 0; k < 202; ++k)
        ASSERT_EQ(wind[static_cast<std::size_t>(k)], h.raw(vorl::karvelin::kFirstWindParam + k)) << k;
    expectNear(wind[23], 900.0f);
    EXPECT_EQ(wind[202], 1.0f);   // HOLD
    EXPECT_EQ(wind[203], 150.0f); // TEMPO
    EXPECT_EQ(wind[205], 2.0f);   // ECHO TYPE
    expectNear(wind[212], 12.0f); // SPACE DECAY
    EXPECT_EQ(wind[216], 1.0f);   // MIX LOCK
    EXPECT_EQ(wind[223], 7.0f);   // CROSSING

    // Forced whatever the rows hold.
    EXPECT_EQ(wind[204], 0.0f); // their own ECHO
    EXPECT_EQ(wind[209], 0.0f); // their own SPACE
    EXPECT_EQ(wind[214], 1.0f); // width
    EXPECT_EQ(wind[215], 0.0f); // output, dB
    EXPECT_EQ(wind[217], 0.0f); // their own crossing

    // The views see the product's own rows unforced.
    EXPECT_EQ(h->blockValues[param::echoOn].load(), 1.0f);
    EXPECT_EQ(h->blockValues[param::width].load(), 2.0f);
}

TEST(AudioBlock, KarvelinModulationOfTheWindsComesFromThePreviousChunk)
{
    ProcessorHost h;
    h.set(kNorteOn, 1.0f);
    h.block(64);

    // What the main engine left after its last chunk moves the winds in the
    // next chunk, in knob space, and the views see the moved value.
    h->mainEngine.windMod[kNorteCutoff] = 0.25f;
    h->mainEngine.windMod[415] = 5.0f; // NORTE PAN, pushed past its end
    h.block(64);
    const float moved = vorl::karvelin::fromKnob(
        kNorteCutoff, vorl::karvelin::toKnob(kNorteCutoff, h.raw(kNorteCutoff)) + 0.25f);
    EXPECT_FLOAT_EQ(h->windValues[23], moved);
    EXPECT_FLOAT_EQ(h->windValues[2], 1.0f);
    EXPECT_FLOAT_EQ(h->blockValues[kNorteCutoff].load(), moved);
    expectNear(h.raw(kNorteCutoff), 2400.0f);
}

TEST(AudioBlock, WindsSentToFilterLeaveTheMainMixForTheFilterPath)
{
    struct Case
    {
        const char* name;
        bool norteToFilter;
        bool surToFilter;
        bool mainSounds;
        bool filterSounds;
    };
    const Case cases[] = {
        {"neither", false, false, true, false},
        {"SUR only", false, true, true, true},
        {"both", true, true, false, true},
    };
    for (const auto& c : cases)
    {
        ProcessorHost h;
        h.set(param::karvelinOn, 0.0f);
        h.set(kNorteOn, 1.0f);
        h.set(kNorteOn + 48, 1.0f);
        h.set(kNorteToFilter, c.norteToFilter ? 1.0f : 0.0f);
        h.set(kNorteToFilter + 1, c.surToFilter ? 1.0f : 0.0f);
        float mainPeak = 0.0f;
        float filterPeak = 0.0f;
        juce::MidiBuffer midi = cMinor();
        for (int b = 0; b < 100; ++b)
        {
            const auto& out = h.block(64, midi);
            ASSERT_TRUE(measure(out).finite);
            mainPeak = std::max(mainPeak, h->windOut.getMagnitude(0, 64));
            filterPeak = std::max(filterPeak, h->windToFilter.getMagnitude(0, 64));
        }
        EXPECT_EQ(mainPeak > 0.0f, c.mainSounds) << c.name;
        EXPECT_EQ(filterPeak > 0.0f, c.filterSounds) << c.name;
        EXPECT_GT(measure(h.output).rms, 1.0e-4) << c.name << ": the winds reach the output either way";
        EXPECT_EQ(h->mainEngine.windMain[0], nullptr) << "no wind input is left behind after the block";
    }
}

// ---- Play head -----------------------------------------------------------------

// The lane clock advances by the tempo the engines were given while a note
// sounds; one second of a held note shows which tempo that was.
double beatsInOneSecond(bool standalone, double hostBpm)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin(standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                            : juce::AudioProcessor::wrapperType_VST3);
    ProcessorHost h;
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);

    h.hostPosition(hostBpm, false);
    h.render(cMinor(), kRate, 480);
    return h->mainEngine.beat;
}

TEST(AudioBlock, TempoComesFromTheHostOrInTheStandaloneFromTempo)
{
    EXPECT_NEAR(beatsInOneSecond(false, 90.0), 1.5, 0.01);
    EXPECT_NEAR(beatsInOneSecond(true, 90.0), 110.0 / 60.0, 0.01) << "TEMPO's default is 110";
    EXPECT_NEAR(beatsInOneSecond(false, 0.0), 2.0, 0.01) << "a tempo of 0 counts as 120";
}

// ---- Host blocks -------------------------------------------------------------------

TEST(AudioBlock, AnyHostBlockLengthRendersTheSameLevel)
{
    auto level = [](int blockSize)
    {
        ProcessorHost h(kRate, 512);
        h.set(kNorteOn, 1.0f);
        return measure(h.render(cMinor(kRate / 2), kRate, blockSize, 2, 3));
    };
    const auto reference = level(64);
    ASSERT_GT(reference.rms, 1.0e-3);
    for (int blockSize : {1, 17, 65, 4096})
    {
        const auto l = level(blockSize);
        EXPECT_TRUE(l.finite) << blockSize;
        EXPECT_LT(l.peak, 1.0f) << blockSize;
        EXPECT_NEAR(l.rmsDb(), reference.rmsDb(), 0.5) << blockSize;
    }
}

TEST(AudioBlock, MonoOutputAMissingBusAndSurplusChannels)
{
    ProcessorHost h;
    h.set(kNorteOn, 1.0f);
    const auto mono = measure(h.render(cMinor(), kRate / 2, 256, 1));
    EXPECT_TRUE(mono.finite);
    EXPECT_GT(mono.rms, 1.0e-3);
    EXPECT_LT(mono.peak, 1.0f);

    // A buffer without channels renders nothing, still takes the MIDI and
    // still leaves the values for the views.
    juce::AudioBuffer<float> none(0, 256);
    juce::MidiBuffer midi = cMinor();
    h->processBlock(none, midi);
    EXPECT_TRUE(midi.isEmpty());
    EXPECT_GT(h->blockValuesMs, 0u);

    // Channels past the second, which no accepted layout has, stay silent.
    midi = cMinor();
    auto& four = h.block(512, midi, 4);
    EXPECT_GT(four.getMagnitude(0, 0, 512), 0.0f);
    EXPECT_EQ(four.getMagnitude(2, 0, 512), 0.0f);
    EXPECT_EQ(four.getMagnitude(3, 0, 512), 0.0f);
}

TEST(AudioBlock, AnEmptyBlockStillRefreshesTheViewValues)
{
    ProcessorHost h;
    h.set(param::cutoff, 800.0f);
    h.set(kNorteCutoff, 700.0f);
    EXPECT_EQ(h->blockValuesMs, 0u);
    h.block(0);
    EXPECT_GT(h->blockValuesMs, 0u);
    expectNear(h->blockValues[param::cutoff].load(), 800.0f);
    expectNear(h->blockValues[kNorteCutoff].load(), 700.0f);
}

TEST(AudioBlock, ALearnedOrAutomatedValueIsHeardFromTheNextBlock)
{
    ProcessorHost h;
    h.block(64);
    h.set(param::cutoff, 500.0f);
    EXPECT_GT(h->mainValues[param::cutoff], 1000.0f);
    h.block(64);
    expectNear(h->mainValues[param::cutoff], 500.0f);
}

TEST(AudioBlock, PrepareResetsTheRateAndSizesTheSecondBuffer)
{
    ProcessorHost h(0.0, 0);
    EXPECT_EQ(h->sampleRate, 48000.0);
    EXPECT_EQ(h->secondBuffer.getNumSamples(), 1);
    EXPECT_EQ(h->windOut.getNumSamples(), 64);
    h.prepare(96000.0, 300);
    EXPECT_EQ(h->sampleRate, 96000.0);
    EXPECT_EQ(h->secondBuffer.getNumChannels(), 2);
    EXPECT_EQ(h->secondBuffer.getNumSamples(), 300);
    EXPECT_FALSE(h->crossingLive);
    EXPECT_TRUE(measure(h.render(cMinor(), 9600, 300)).finite);
}

// ---- No allocation ------------------------------------------------------------------

TEST(AudioBlock, ABusyPhraseOnBothEnginesNeverAllocates)
{
    ProcessorHost h(kRate, 256);
    for (int w = 0; w < 4; ++w)
        h.set(kNorteOn + 48 * w, 1.0f);
    h.set(kNorteToFilter + 1, 1.0f);
    h.set(param::echoOn, 1.0f);
    h.set(param::spaceOn, 1.0f);

    // Chords, a fast line, bends and controllers over three seconds.
    juce::MidiBuffer phrase;
    juce::Random random(0x5eed);
    const int total = 3 * kRate;
    for (int t = 0; t < total; t += 1200)
    {
        const int note = 36 + random.nextInt(48);
        phrase.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8)(40 + random.nextInt(87))), t);
        phrase.addEvent(juce::MidiMessage::noteOff(1, note), t + 2000 + random.nextInt(9000));
        phrase.addEvent(juce::MidiMessage::pitchWheel(1, random.nextInt(16384)), t + 7);
        phrase.addEvent(juce::MidiMessage::controllerEvent(1, 1, random.nextInt(128)), t + 11);
    }

    juce::MidiBuffer midi;
    midi.ensureSize(8192);
    h.block(256, midi); // the host buffer reaches its size once
    int blocks = 0;
    std::size_t allocations = 0;
    for (int start = 0; start < total; start += 256, ++blocks)
    {
        midi.clear();
        midi.addEvents(phrase, start, 256, -start);
        vorl::test::AllocationScope scope;
        h->processBlock(h.output, midi);
        allocations += scope.count();
    }
    EXPECT_EQ(allocations, 0u) << "over " << blocks << " blocks";
    EXPECT_GT(measure(h.output).rms, 0.0);
}

} // namespace
