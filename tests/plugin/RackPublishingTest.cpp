// Rack publishing: compiled racks handed to the audio side under the rack
// lock, adopted by a try-lock, never more than the live and the newest kept;
// samples resolved through the cache, unreadable ones cached as null so the
// built-in snow plays and the file is looked for only once.

#include "ProcessorHost.h"

#include "engines/freskavi/Sample.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using vorl::test::measure;
using vorl::test::ProcessorHost;

// A folder of its own for each test, removed afterwards.
class TempFolder
{
public:
    TempFolder()
        : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getChildFile("karvelin-rack-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }
    ~TempFolder() { folder.deleteRecursively(); }

    juce::File file(const juce::String& name) const { return folder.getChildFile(name); }

    // A short sine tone as a 16-bit WAV file.
    juce::File writeWav(const juce::String& name) const
    {
        const juce::File f = file(name);
        juce::AudioBuffer<float> tone(1, 4800);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample(0, i, 0.5f * std::sin(0.05f * static_cast<float>(i)));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(new juce::FileOutputStream(f), 48000.0, 1, 16, {}, 0));
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer(tone, 0, tone.getNumSamples());
        return f;
    }

private:
    juce::File folder;
};

const vorl::freskavi::CompiledRack* newest(VorlKarvelinProcessor& p)
{
    return p.compiledRacks.back().get();
}

TEST(RackPublishing, TheConstructorPublishesOneRack)
{
    VorlKarvelinProcessor p;
    ASSERT_EQ(p.compiledRacks.size(), 1u);
    EXPECT_EQ(p.windEngine.pending, newest(p));
    EXPECT_EQ(p.windEngine.live, nullptr);
    p.pruneCompiled();
    EXPECT_EQ(p.compiledRacks.size(), 1u);
    EXPECT_EQ(p.rack, vorl::freskavi::makeDefaultRack());
}

TEST(RackPublishing, AtMostTheLiveAndTheNewestRackAreKept)
{
    ProcessorHost h;
    auto& p = *h;

    // Before the audio side ran a chunk, a second publish frees the first.
    p.publish();
    p.publish();
    ASSERT_EQ(p.compiledRacks.size(), 1u);
    h.block(64);
    const auto* first = newest(p);
    EXPECT_EQ(p.windEngine.live, first);

    // With a live rack: however often the rack changes while no audio runs,
    // only the live and the newest rack stay.
    for (int i = 0; i < 5; ++i)
    {
        p.rack.patches[0].modules[0].x = static_cast<float>(i);
        p.publish();
        ASSERT_EQ(p.compiledRacks.size(), 2u);
        EXPECT_EQ(p.compiledRacks.front().get(), first);
        EXPECT_EQ(p.windEngine.pending, newest(p));
    }

    // The audio side adopts the newest; the next tick frees the one it left.
    h.block(64);
    EXPECT_EQ(p.windEngine.live, newest(p));
    EXPECT_EQ(p.compiledRacks.size(), 2u);
    p.timerCallback();
    ASSERT_EQ(p.compiledRacks.size(), 1u);
    EXPECT_EQ(p.windEngine.live, newest(p));
}

TEST(RackPublishing, TheAudioSideOnlyTriesTheLock)
{
    ProcessorHost h;
    auto& p = *h;
    h.block(64);
    p.publish();
    const auto* handed = newest(p);
    {
        // While the message thread holds the lock a chunk keeps its rack.
        const juce::SpinLock::ScopedLockType lock(p.windEngine.rackLock);
        h.block(256);
        EXPECT_NE(p.windEngine.live, handed);
    }
    h.block(64);
    EXPECT_EQ(p.windEngine.live, handed);
}

TEST(RackPublishing, EmptyAndMissingSamplesPlayTheSnowAndMissingFilesAreLookedForOnce)
{
    TempFolder temp;
    const juce::File missing = temp.file("missing.wav");

    ProcessorHost h;
    auto& p = *h;
    p.rack.patches[0].sample = missing.getFullPathName();
    p.rack.patches[1].sample = "relative/tone.wav";
    p.publish();

    ASSERT_EQ(p.sampleCache.size(), 2u);
    EXPECT_EQ(p.sampleCache.at(missing.getFullPathName()), nullptr);
    EXPECT_EQ(p.sampleCache.at("relative/tone.wav"), nullptr);
    const auto snow = vorl::freskavi::getBuiltInSnow();
    for (const auto& layer : newest(p)->layers)
        EXPECT_EQ(layer.sample, snow);

    // The file appears later: the cache keeps its verdict.
    temp.writeWav("missing.wav");
    ASSERT_TRUE(missing.existsAsFile());
    p.publish();
    EXPECT_EQ(p.sampleCache.at(missing.getFullPathName()), nullptr);
    EXPECT_EQ(newest(p)->layers[0].sample, snow);

    // NORTE in SAMPLE mode on the missing file still sounds: the snow plays.
    h.set(413, 1.0f);
    h.set(425, 2.0f); // NORTE OSC MODE: SAMPLE
    h.set(409, 0.0f);
    const auto level = measure(h.render(vorl::test::cMinor(), 24000, 512));
    EXPECT_TRUE(level.finite);
    EXPECT_GT(level.rms, 1.0e-3);
}

TEST(RackPublishing, FourWindsOnOneFileShareOneReading)
{
    TempFolder temp;
    const juce::File tone = temp.writeWav("tone.wav");

    VorlKarvelinProcessor p;
    for (auto& patch : p.rack.patches)
        patch.sample = tone.getFullPathName();
    p.publish();

    ASSERT_EQ(p.sampleCache.size(), 1u);
    const auto sample = p.sampleCache.at(tone.getFullPathName());
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->name, "tone");
    for (const auto& layer : newest(p)->layers)
        EXPECT_EQ(layer.sample, sample);
}

} // namespace
