#include "engines/freskavi/Sample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#if JUCE_LINUX || JUCE_MAC
 #include <sys/stat.h>
 #include <unistd.h>
#endif

using namespace vorl::freskavi;

namespace
{

class SampleFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // CTest runs these cases as parallel processes (and the sanitizer build
        // may run beside the plain one): every case gets a folder of its own.
        dir = juce::File::getSpecialLocation(juce::File::tempDirectory)
                  .getChildFile("karvelin-samples-" + juce::Uuid().toDashedString());
        ASSERT_TRUE(dir.createDirectory());
    }

    void TearDown() override { dir.deleteRecursively(); }

    // Writes `channels` channels of `frames` frames, channel c frame i given by
    // `value`, through JUCE's own writer for the format.
    juce::File write(juce::AudioFormat& format, const juce::String& name, int channels, int frames, double rate,
                     int bits, const std::function<float(int, int)>& value)
    {
        const auto file = dir.getChildFile(name);
        juce::AudioBuffer<float> data(channels, frames);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                data.setSample(c, i, value(c, i));

        auto stream = file.createOutputStream();
        EXPECT_NE(stream, nullptr);
        const int quality = std::max(0, format.getQualityOptions().size() - 1);
        std::unique_ptr<juce::AudioFormatWriter> writer(
            format.createWriterFor(stream.get(), rate, static_cast<unsigned>(channels), bits, {}, quality));
        EXPECT_NE(writer, nullptr);

        if (writer != nullptr)
        {
            stream.release();
            writer->writeFromAudioSampleBuffer(data, 0, frames);
        }

        return file;
    }

    juce::File writeWav(const juce::String& name, int channels, int frames, double rate, int bits,
                        const std::function<float(int, int)>& value)
    {
        juce::WavAudioFormat wav;
        return write(wav, name, channels, frames, rate, bits, value);
    }

    // A WAV header written by hand, claiming what it likes, followed by
    // `payload` bytes of real data.
    juce::File writeRawWav(const juce::String& name, int channels, int bits, int rate, juce::uint32 claimedBytes,
                           int payload)
    {
        const auto file = dir.getChildFile(name);
        juce::MemoryOutputStream out;
        const int frameBytes = channels * bits / 8;
        out.write("RIFF", 4);
        out.writeInt(static_cast<int>(36 + claimedBytes));
        out.write("WAVEfmt ", 8);
        out.writeInt(16);
        out.writeShort(1);
        out.writeShort(static_cast<short>(channels));
        out.writeInt(rate);
        out.writeInt(rate * frameBytes);
        out.writeShort(static_cast<short>(frameBytes));
        out.writeShort(static_cast<short>(bits));
        out.write("data", 4);
        out.writeInt(static_cast<int>(claimedBytes));

        for (int i = 0; i < payload; ++i)
            out.writeByte(static_cast<char>(i % 2 == 0 ? 0x00 : 0x40));

        EXPECT_TRUE(file.replaceWithData(out.getData(), out.getDataSize()));
        return file;
    }

    juce::File dir;
};

float peakOf(const SampleData& s)
{
    float peak = 0.0f;

    for (const float v : s.samples)
        peak = std::max(peak, std::abs(v));

    return peak;
}

// The snow's checksum, pinned from the first build: any change to the recipe
// (seed, partials, wobbles, breath, level) moves these.
constexpr double kSnowSum = -35.937180984;
constexpr double kSnowEnergy = 14880.848899424;
constexpr double kSnowAt1000 = 0.2405065;
constexpr double kSnowAt50000 = 0.15240176;

float wave(int i)
{
    return 0.5f * std::sin(static_cast<float>(i) * 0.01f);
}

} // namespace

TEST_F(SampleFiles, EveryFormatMixesChannelsEqually)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    struct Case
    {
        juce::AudioFormat* format;
        const char* extension;
        int bits;
        float tolerance; // the codec's own error
    };

    const Case cases[] = {
        { &wav, ".wav", 24, 1.0e-6f },
        { &aiff, ".aiff", 24, 1.0e-6f },
        { &flac, ".flac", 24, 1.0e-6f },
        { &ogg, ".ogg", 16, 0.03f },
    };

    // Longer than one read block of four channels.
    constexpr int frames = 40000;
    const float gains[4] = { 0.2f, 1.0f, -0.4f, 0.8f }; // mean 0.4

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.extension);

        const auto opposite = loadSample(write(*c.format, juce::String("opposite") + c.extension, 2, frames, 44100.0, c.bits,
                                               [](int ch, int i) { return ch == 0 ? wave(i) : -wave(i); }));
        ASSERT_NE(opposite, nullptr);
        EXPECT_EQ(opposite->samples.size(), static_cast<size_t>(frames));
        EXPECT_LE(peakOf(*opposite), c.tolerance);
        EXPECT_EQ(opposite->sampleRate, 44100.0);
        EXPECT_EQ(opposite->rootNote, 60.0f);
        EXPECT_EQ(opposite->name, "opposite");

        const auto four = loadSample(write(*c.format, juce::String("four") + c.extension, 4, frames, 48000.0, c.bits,
                                           [&gains](int ch, int i) { return gains[ch] * wave(i); }));
        ASSERT_NE(four, nullptr);
        ASSERT_EQ(four->samples.size(), static_cast<size_t>(frames));
        float worst = 0.0f;

        for (int i = 0; i < frames; ++i)
            worst = std::max(worst, std::abs(four->samples[static_cast<size_t>(i)] - 0.4f * wave(i)));

        EXPECT_LE(worst, c.tolerance);
    }
}

TEST_F(SampleFiles, LengthLimits)
{
    EXPECT_EQ(loadSample(writeWav("short.wav", 1, 15, 48000.0, 16, [](int, int) { return 0.1f; })), nullptr);
    const auto sixteen = loadSample(writeWav("sixteen.wav", 1, 16, 48000.0, 16, [](int, int) { return 0.1f; }));
    ASSERT_NE(sixteen, nullptr);
    EXPECT_EQ(sixteen->samples.size(), 16u);

    const auto longFile = loadSample(writeWav("long.wav", 1, 90 * 44100, 44100.0, 16, [](int, int i) { return wave(i); }));
    ASSERT_NE(longFile, nullptr);
    EXPECT_EQ(longFile->samples.size(), 2646000u);
    EXPECT_NEAR(longFile->samples.back(), wave(2646000 - 1), 1.0e-4f);
}

TEST_F(SampleFiles, LoudFilesAreScaledToAPeakOfOne)
{
    const auto quiet = loadSample(writeWav("quiet.wav", 1, 1000, 48000.0, 32, [](int, int i) { return i == 500 ? -0.5f : 0.25f; }));
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(quiet->samples[500], -0.5f);
    EXPECT_EQ(quiet->samples[0], 0.25f);

    // Two channels of 2 and 2 mix to a peak of 2 (32-bit files hold floats).
    const auto loud = loadSample(writeWav("loud.wav", 2, 1000, 48000.0, 32, [](int, int i) { return i == 500 ? 2.0f : 0.5f; }));
    ASSERT_NE(loud, nullptr);
    EXPECT_EQ(loud->samples[500], 1.0f);
    EXPECT_EQ(loud->samples[0], 0.25f);

    // Non-finite values are silenced rather than spread through the scaling.
    const auto broken = loadSample(writeWav("broken.wav", 1, 100, 48000.0, 32, [](int, int i)
                                            { return i == 3 ? std::numeric_limits<float>::infinity() : (i == 4 ? NAN : 0.5f); }));
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->samples[3], 0.0f);
    EXPECT_EQ(broken->samples[4], 0.0f);
    EXPECT_EQ(broken->samples[5], 0.5f);
}

TEST_F(SampleFiles, NamesAndRefusedPaths)
{
    juce::AiffAudioFormat aiff;
    const auto choir = loadSample(write(aiff, "Choir Pad.aif", 1, 100, 48000.0, 16, [](int, int) { return 0.1f; }));
    ASSERT_NE(choir, nullptr);
    EXPECT_EQ(choir->name, "Choir Pad");

    const auto wavData = writeWav("data.wav", 1, 100, 48000.0, 16, [](int, int) { return 0.1f; });
    const auto unclaimed = dir.getChildFile("data.txt");
    ASSERT_TRUE(wavData.copyFileTo(unclaimed));
    EXPECT_EQ(loadSample(unclaimed), nullptr);
    EXPECT_EQ(loadSample(dir.getChildFile("missing.wav")), nullptr);

    const auto folder = dir.getChildFile("folder.wav");
    ASSERT_TRUE(folder.createDirectory());
    EXPECT_EQ(loadSample(folder), nullptr);

    // A relative path names whatever the working directory holds: refused,
    // both as a stored text and as a file that kept it relative.
    const juce::File before = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE(dir.setAsCurrentWorkingDirectory());
    EXPECT_EQ(loadSample(juce::String("data.wav")), nullptr);
    EXPECT_EQ(loadSample(juce::File::createFileWithoutCheckingPath("data.wav")), nullptr);
    EXPECT_NE(loadSample(wavData.getFullPathName()), nullptr);
    before.setAsCurrentWorkingDirectory();

#if JUCE_LINUX || JUCE_MAC
    // Opening a FIFO would wait for a writer forever.
    const auto fifo = dir.getChildFile("pipe.wav");
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ(loadSample(fifo), nullptr);

    EXPECT_EQ(loadSample(juce::File("/dev/zero")), nullptr);
#endif
}

TEST_F(SampleFiles, HostileHeadersAreBounded)
{
    // Frames wider than JUCE's WAV reader can move: it would never finish.
    EXPECT_EQ(loadSample(writeRawWav("wide.wav", 2000, 24, 48000, 6000 * 100, 6000 * 100)), nullptr);

    // A rate of 0.
    EXPECT_EQ(loadSample(writeRawWav("still.wav", 1, 16, 0, 200, 200)), nullptr);

    // A header claiming 2 GB of 1000-channel frames in a file of 400 bytes:
    // the frames it claims (under a minute), the real ones first and silence
    // after, without a grind through a billion channel values of nothing.
    const auto liar = loadSample(writeRawWav("liar.wav", 1000, 16, 48000, 0x7ff00000u, 400));
    ASSERT_NE(liar, nullptr);
    EXPECT_EQ(liar->samples.size(), static_cast<size_t>(0x7ff00000u / 2000u));
    EXPECT_NEAR(liar->samples[0], 0x4000 / 32768.0f / 1000.0f * 200.0f, 1.0e-6f); // 200 of 1000 channels carry 0.5
    EXPECT_EQ(liar->samples[1], 0.0f);
    EXPECT_EQ(liar->samples.back(), 0.0f);

    // The minute is counted at no more than 384 kHz, whatever the header says.
    const auto fast = loadSample(writeRawWav("fast.wav", 1, 16, 10000000, 0x7ff00000u, 64));
    ASSERT_NE(fast, nullptr);
    EXPECT_EQ(fast->samples.size(), static_cast<size_t>(384000 * 60));
    EXPECT_EQ(fast->sampleRate, 10000000.0);
}

TEST(Snow, IsOneStableBreathedTone)
{
    const auto snow = getBuiltInSnow();
    ASSERT_NE(snow, nullptr);
    EXPECT_EQ(getBuiltInSnow(), snow);
    EXPECT_EQ(snow->name, "SNOW (BUILT IN)");
    EXPECT_EQ(snow->sampleRate, 48000.0);
    EXPECT_EQ(snow->rootNote, 60.0f);
    ASSERT_EQ(snow->samples.size(), 96000u);
    EXPECT_NEAR(peakOf(*snow), 0.9f, 1.0e-6f);

    // Every partial starts at a zero crossing and the breath is faded out at
    // both ends, so the loop closes with a step no larger than any other.
    EXPECT_EQ(snow->samples.front(), 0.0f);
    float largestStep = 0.0f;

    for (size_t n = 1; n < snow->samples.size(); ++n)
        largestStep = std::max(largestStep, std::abs(snow->samples[n] - snow->samples[n - 1]));

    EXPECT_LE(std::abs(snow->samples.front() - snow->samples.back()), largestStep);

    double sum = 0.0;
    double energy = 0.0;

    for (const float v : snow->samples)
    {
        sum += v;
        energy += static_cast<double>(v) * v;
    }

    EXPECT_NEAR(sum, kSnowSum, 1.0e-3);
    EXPECT_NEAR(energy, kSnowEnergy, 1.0e-3);
    EXPECT_NEAR(snow->samples[1000], kSnowAt1000, 1.0e-6);
    EXPECT_NEAR(snow->samples[50000], kSnowAt50000, 1.0e-6);
}
