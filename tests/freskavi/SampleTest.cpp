#include "engines/freskavi/Sample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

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
    juce::File write(juce::AudioFormat& format, const juce::String& name, int channels, int frames,
                     double rate, int bits, const std::function<float(int, int)>& value,
                     const juce::StringPairArray& metadata = {})
    {
        const auto file = dir.getChildFile(name);
        juce::AudioBuffer<float> data(channels, frames);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                data.setSample(c, i, value(c, i));

        auto stream = file.createOutputStream();
        EXPECT_NE(stream, nullptr);
        const int quality = std::max(0, format.getQualityOptions().size() - 1);
        std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(
            stream.get(), rate, static_cast<unsigned>(channels), bits, metadata, quality));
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
    juce::File writeRawWav(const juce::String& name, int channels, int bits, int rate,
                           juce::uint32 claimedBytes, int payload)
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

    juce::File writeBytes(const juce::String& name, const juce::MemoryBlock& bytes)
    {
        const auto file = dir.getChildFile(name);
        EXPECT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
        return file;
    }

    juce::File dir;
};

// Chunked files built byte by byte: a chunk is its four-letter id, its length
// as the header claims it and the bytes actually present.
struct Chunk
{
    const char* id;
    juce::uint32 claimed;
    juce::MemoryBlock body;
};

juce::MemoryBlock bytesOf(std::initializer_list<int> values)
{
    juce::MemoryBlock block;

    for (const int v : values)
        block.append(&v, 1); // little-endian machine: the low byte

    return block;
}

juce::MemoryBlock filled(size_t size, char value = 0)
{
    juce::MemoryBlock block(size);
    block.fillWith(static_cast<juce::uint8>(value));
    return block;
}

juce::MemoryBlock chunked(const char* outer, const char* kind, const std::vector<Chunk>& chunks,
                          bool bigEndian)
{
    juce::MemoryOutputStream body;
    body.write(kind, 4);

    for (const auto& c : chunks)
    {
        body.write(c.id, 4);
        bigEndian ? body.writeIntBigEndian(static_cast<int>(c.claimed))
                  : body.writeInt(static_cast<int>(c.claimed));
        body << c.body;

        if ((c.body.getSize() & 1) != 0)
            body.writeByte(0);
    }

    juce::MemoryOutputStream out;
    out.write(outer, 4);
    const auto size = static_cast<int>(body.getDataSize());
    bigEndian ? out.writeIntBigEndian(size) : out.writeInt(size);
    out << body.getMemoryBlock();
    return out.getMemoryBlock();
}

Chunk fitting(const char* id, const juce::MemoryBlock& body)
{
    return {id, static_cast<juce::uint32>(body.getSize()), body};
}

// COMM of an AIFF at 48 kHz, `frames` long.
Chunk aiffComm(int channels, int frames, int bits = 16)
{
    juce::MemoryOutputStream c;
    c.writeShortBigEndian(static_cast<short>(channels));
    c.writeIntBigEndian(frames);
    c.writeShortBigEndian(static_cast<short>(bits));
    c << bytesOf({0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0}); // 48000 as an 80-bit float
    return fitting("COMM", c.getMemoryBlock());
}

Chunk aiffSound(int channels, int frames)
{
    juce::MemoryBlock body = filled(8); // offset and block size
    body.append(filled(static_cast<size_t>(channels * frames * 2), 0x10).getData(),
                static_cast<size_t>(channels * frames * 2));
    return fitting("SSND", body);
}

// fmt of a PCM WAV, plain or extensible.
Chunk wavFormat(int channels, bool extensible)
{
    juce::MemoryOutputStream f;
    f.writeShort(static_cast<short>(extensible ? 0xfffe : 1));
    f.writeShort(static_cast<short>(channels));
    f.writeInt(48000);
    f.writeInt(48000 * channels * 2);
    f.writeShort(static_cast<short>(channels * 2));
    f.writeShort(16);

    if (extensible)
    {
        f.writeShort(22);
        f.writeShort(16);
        f.writeInt(0); // no channel mask: every channel discrete
        f << bytesOf({1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71}); // PCM
    }

    return fitting("fmt ", f.getMemoryBlock());
}

Chunk wavData(int channels, int frames)
{
    return fitting("data", filled(static_cast<size_t>(channels * frames * 2), 0x10));
}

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
        {&wav, ".wav", 24, 1.0e-6f},
        {&aiff, ".aiff", 24, 1.0e-6f},
        {&flac, ".flac", 24, 1.0e-6f},
        {&ogg, ".ogg", 16, 0.03f},
    };

    // Longer than one read block of four channels.
    constexpr int frames = 40000;
    const float gains[4] = {0.2f, 1.0f, -0.4f, 0.8f}; // mean 0.4

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.extension);

        const auto opposite =
            loadSample(write(*c.format, juce::String("opposite") + c.extension, 2, frames, 44100.0, c.bits,
                             [](int ch, int i) { return ch == 0 ? wave(i) : -wave(i); }));
        ASSERT_NE(opposite, nullptr);
        EXPECT_EQ(opposite->samples.size(), static_cast<size_t>(frames));
        EXPECT_LE(peakOf(*opposite), c.tolerance);
        EXPECT_EQ(opposite->sampleRate, 44100.0);
        EXPECT_EQ(opposite->rootNote, 60.0f);
        EXPECT_EQ(opposite->name, "opposite");

        const auto four = loadSample(write(*c.format, juce::String("four") + c.extension, 4, frames, 48000.0,
                                           c.bits, [&gains](int ch, int i) { return gains[ch] * wave(i); }));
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
    const auto sixteen =
        loadSample(writeWav("sixteen.wav", 1, 16, 48000.0, 16, [](int, int) { return 0.1f; }));
    ASSERT_NE(sixteen, nullptr);
    EXPECT_EQ(sixteen->samples.size(), 16u);

    const auto longFile =
        loadSample(writeWav("long.wav", 1, 90 * 44100, 44100.0, 16, [](int, int i) { return wave(i); }));
    ASSERT_NE(longFile, nullptr);
    EXPECT_EQ(longFile->samples.size(), 2646000u);
    EXPECT_NEAR(longFile->samples.back(), wave(2646000 - 1), 1.0e-4f);
}

TEST_F(SampleFiles, LoudFilesAreScaledToAPeakOfOne)
{
    const auto quiet = loadSample(
        writeWav("quiet.wav", 1, 1000, 48000.0, 32, [](int, int i) { return i == 500 ? -0.5f : 0.25f; }));
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(quiet->samples[500], -0.5f);
    EXPECT_EQ(quiet->samples[0], 0.25f);

    // Two channels of 2 and 2 mix to a peak of 2 (32-bit files hold floats).
    const auto loud = loadSample(
        writeWav("loud.wav", 2, 1000, 48000.0, 32, [](int, int i) { return i == 500 ? 2.0f : 0.5f; }));
    ASSERT_NE(loud, nullptr);
    EXPECT_EQ(loud->samples[500], 1.0f);
    EXPECT_EQ(loud->samples[0], 0.25f);

    // Non-finite values are silenced rather than spread through the scaling.
    const auto broken = loadSample(writeWav(
        "broken.wav", 1, 100, 48000.0, 32,
        [](int, int i) { return i == 3 ? std::numeric_limits<float>::infinity() : (i == 4 ? NAN : 0.5f); }));
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->samples[3], 0.0f);
    EXPECT_EQ(broken->samples[4], 0.0f);
    EXPECT_EQ(broken->samples[5], 0.5f);
}

TEST_F(SampleFiles, NamesAndRefusedPaths)
{
    juce::AiffAudioFormat aiff;
    const auto choir =
        loadSample(write(aiff, "Choir Pad.aif", 1, 100, 48000.0, 16, [](int, int) { return 0.1f; }));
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

    // A sound data chunk claiming 128 MB of 64-channel frames in a file of
    // 400 bytes (a recording cut short): the frames it claims (under a
    // minute), the real ones first and silence after, without a grind
    // through a billion channel values of nothing.
    const auto liar = loadSample(writeRawWav("liar.wav", 64, 16, 48000, 128000000u, 400));
    ASSERT_NE(liar, nullptr);
    EXPECT_EQ(liar->samples.size(), 1000000u);
    EXPECT_NEAR(liar->samples[2], 0x4000 / 32768.0f, 1.0e-6f);
    EXPECT_NEAR(liar->samples[3], 0x4000 / 32768.0f / 64.0f * 8.0f, 1.0e-6f); // 8 of 64 channels carry 0.5
    EXPECT_EQ(liar->samples[4], 0.0f);
    EXPECT_EQ(liar->samples.back(), 0.0f);

    // The minute is counted at no more than 384 kHz, whatever the header says.
    const auto fast = loadSample(writeRawWav("fast.wav", 1, 16, 10000000, 0x7ff00000u, 64));
    ASSERT_NE(fast, nullptr);
    EXPECT_EQ(fast->samples.size(), static_cast<size_t>(384000 * 60));
    EXPECT_EQ(fast->sampleRate, 10000000.0);
}

// Header fields JUCE's readers trust: each file is refused before a reader
// sees it, and the same file with honest fields still loads.
TEST_F(SampleFiles, ChunksThatClaimTooMuchAreRefused)
{
    constexpr int frames = 64;
    const auto markers = [](int count, size_t present)
    {
        juce::MemoryBlock body = bytesOf({count >> 8, count & 0xff});
        body.append(filled(present).getData(), present);
        return fitting("MARK", body);
    };
    const auto comments = [](int count, size_t present)
    {
        juce::MemoryBlock body = bytesOf({count >> 8, count & 0xff});
        body.append(filled(present).getData(), present);
        return fitting("COMT", body);
    };

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        bool loads;
    };

    const Case cases[] = {
        // An INST chunk claiming 0xEDA323F1 bytes: JUCE would allocate 4 GB.
        {"inst.aiff",
         chunked("FORM", "AIFF",
                 {aiffComm(1, frames), aiffSound(1, frames), {"INST", 0xeda323f1u, filled(20)}}, true),
         false},
        {"inst-fits.aiff",
         chunked("FORM", "AIFF", {aiffComm(1, frames), aiffSound(1, frames), fitting("INST", filled(20))},
                 true),
         true},
        // 65,535 markers or comments in a small chunk: JUCE would loop over all.
        {"mark.aiff",
         chunked("FORM", "AIFF", {aiffComm(1, frames), markers(65535, 16), aiffSound(1, frames)}, true),
         false},
        {"mark-fits.aiff",
         chunked("FORM", "AIFF", {aiffComm(1, frames), markers(2, 16), aiffSound(1, frames)}, true), true},
        {"comt.aiff",
         chunked("FORM", "AIFF", {aiffComm(1, frames), comments(65535, 16), aiffSound(1, frames)}, true),
         false},
        {"comt-fits.aiff",
         chunked("FORM", "AIFF", {aiffComm(1, frames), comments(2, 16), aiffSound(1, frames)}, true), true},
        {"comm-wide.aiff", chunked("FORM", "AIFF", {aiffComm(65, frames), aiffSound(65, frames)}, true),
         false},
        {"comm-negative.aiff", chunked("FORM", "AIFF", {aiffComm(-2, frames), aiffSound(1, frames)}, true),
         false},
        // Frames of less than a byte: JUCE's AIFF reader would divide by zero.
        {"comm-no-bits.aiff", chunked("FORM", "AIFF", {aiffComm(2, frames, 0)}, true), false},
        {"comm-four-bits.aiff", chunked("FORM", "AIFF", {aiffComm(1, frames, 4), aiffSound(1, frames)}, true),
         false},
        // An extensible WAV claiming 22,044 channels: JUCE would build a
        // channel layout past the end of its enum.
        {"wide.wav", chunked("RIFF", "WAVE", {wavFormat(22044, true), wavData(1, frames)}, false), false},
        {"widest.wav", chunked("RIFF", "WAVE", {wavFormat(64, true), wavData(64, frames)}, false), true},
        {"wider.wav", chunked("RIFF", "WAVE", {wavFormat(65, false), wavData(65, frames)}, false), false},
        {"smpl.wav",
         chunked("RIFF", "WAVE", {wavFormat(1, false), wavData(1, frames), {"smpl", 0x80000000u, filled(36)}},
                 false),
         false},
        {"unknown.wav",
         chunked("RIFF", "WAVE", {{"junk", 0xfffffff0u, filled(8)}, wavFormat(1, false), wavData(1, frames)},
                 false),
         false},
        {"adtl.wav",
         chunked(
             "RIFF", "WAVE",
             {wavFormat(1, false), wavData(1, frames),
              fitting(
                  "LIST",
                  []
                  {
                      juce::MemoryOutputStream l;
                      l.write("adtllabl", 8);
                      l.writeInt(1000);
                      l.writeInt(1);
                      return l.getMemoryBlock();
                  }())},
             false),
         false},
        // Sound data that runs past the end: a recording cut short.
        {"cut.aiff",
         chunked("FORM", "AIFF", {aiffComm(1, 1000), {"SSND", 2008, aiffSound(1, frames).body}}, true), true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto sample = loadSample(writeBytes(c.name, c.bytes));
        EXPECT_EQ(sample != nullptr, c.loads);

        if (sample != nullptr)
        {
            EXPECT_GE(sample->samples.size(), static_cast<size_t>(frames));
            EXPECT_NEAR(sample->samples[1], 0x1010 / 32768.0f, 1.0e-6f);
        }
    }
}

// Files whose metadata chunks JUCE writes itself (markers, comments, loops,
// instrument and broadcast data) read exactly as the same frames without them.
TEST_F(SampleFiles, MetadataChunksOfValidFilesStillLoad)
{
    juce::StringPairArray metadata;
    metadata.set("NumCuePoints", "2");
    metadata.set("Cue0Identifier", "1");
    metadata.set("Cue0Offset", "10");
    metadata.set("Cue1Identifier", "2");
    metadata.set("Cue1Offset", "400");
    metadata.set("NumCueLabels", "2");
    metadata.set("CueLabel0Identifier", "1");
    metadata.set("CueLabel0Text", "Start");
    metadata.set("CueLabel1Identifier", "2");
    metadata.set("CueLabel1Text", "Loop");
    metadata.set("NumCueNotes", "1");
    metadata.set("CueNote0Identifier", "1");
    metadata.set("CueNote0TimeStamp", "0");
    metadata.set("CueNote0Text", "breath in");
    metadata.set("MidiUnityNote", "60");
    metadata.set("NumSampleLoops", "1");
    metadata.set("Loop0Start", "100");
    metadata.set("Loop0End", "900");
    metadata.set("Loop0Type", "0");
    metadata.set(juce::WavAudioFormat::bwavDescription, "snow");

    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    const auto value = [](int c, int i)
    { return (c == 0 ? 0.5f : -0.25f) * std::sin(static_cast<float>(i) * 0.02f); };

    for (auto* format : {static_cast<juce::AudioFormat*>(&wav), static_cast<juce::AudioFormat*>(&aiff)})
    {
        const juce::String extension = format == &wav ? ".wav" : ".aiff";
        SCOPED_TRACE(extension);
        const auto plain = write(*format, "plain" + extension, 2, 1000, 44100.0, 24, value);
        const auto tagged = write(*format, "tagged" + extension, 2, 1000, 44100.0, 24, value, metadata);

        juce::MemoryBlock bytes;
        ASSERT_TRUE(tagged.loadFileAsData(bytes));
        const auto* begin = static_cast<const char*>(bytes.getData());
        const auto* end = begin + bytes.getSize();

        for (const char* id : format == &wav ? std::vector<const char*>{"bext", "smpl", "cue ", "adtl"}
                                             : std::vector<const char*>{"MARK", "COMT", "INST"})
            EXPECT_TRUE(std::search(begin, end, id, id + 4) != end) << "the writer left out " << id;

        const auto a = loadSample(plain);
        const auto b = loadSample(tagged);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->samples, b->samples);
        EXPECT_EQ(b->sampleRate, 44100.0);
    }
}

// Fixed-seed mutations of small WAV and AIFF files with every kind of chunk:
// loadSample reads each or refuses it, and what it reads keeps its promises.
TEST_F(SampleFiles, MutatedHeadersReadOrRefuseCleanly)
{
    juce::StringPairArray metadata;
    metadata.set("NumCuePoints", "1");
    metadata.set("Cue0Identifier", "1");
    metadata.set("Cue0Offset", "10");
    metadata.set("NumCueLabels", "1");
    metadata.set("CueLabel0Identifier", "1");
    metadata.set("CueLabel0Text", "Start");
    metadata.set("NumCueNotes", "1");
    metadata.set("CueNote0Identifier", "1");
    metadata.set("CueNote0Text", "note");
    metadata.set("MidiUnityNote", "60");
    metadata.set("NumSampleLoops", "1");
    metadata.set("Loop0Start", "1");
    metadata.set("Loop0End", "30");

    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    const auto value = [](int c, int i) { return c == 0 ? 0.01f * static_cast<float>(i) : -0.3f; };
    std::vector<std::pair<juce::String, juce::MemoryBlock>> seeds;

    for (auto* format : {static_cast<juce::AudioFormat*>(&wav), static_cast<juce::AudioFormat*>(&aiff)})
    {
        const juce::String extension = format == &wav ? ".wav" : ".aiff";
        juce::MemoryBlock bytes;
        EXPECT_TRUE(
            write(*format, "seed" + extension, 2, 40, 48000.0, 16, value, metadata).loadFileAsData(bytes));
        seeds.emplace_back(extension, bytes);
    }

    std::mt19937 rng(1050);
    const auto pick = [&rng](size_t n)
    { return static_cast<size_t>(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
    int loaded = 0;

    for (int round = 0; round < 600; ++round)
    {
        const auto& seed = seeds[pick(seeds.size())];
        juce::MemoryBlock bytes(seed.second);
        auto* data = static_cast<juce::uint8*>(bytes.getData());

        for (size_t edits = 1 + pick(4); edits-- > 0;)
        {
            const size_t at = pick(bytes.getSize());

            switch (pick(3))
            {
            case 0:
                data[at] = static_cast<juce::uint8>(pick(256));
                break;
            case 1:
                data[at] ^= static_cast<juce::uint8>(1u << pick(8));
                break;
            default:
                data[at] = pick(2) == 0 ? 0xff : 0x00;
                break;
            }
        }

        const auto sample = loadSample(writeBytes("mutated" + seed.first, bytes));

        if (sample == nullptr)
            continue;

        ++loaded;
        ASSERT_GE(sample->samples.size(), 16u) << "round " << round;
        ASSERT_TRUE(std::isfinite(sample->sampleRate) && sample->sampleRate > 0.0) << "round " << round;
        ASSERT_LE(peakOf(*sample), 1.0f) << "round " << round;
    }

    EXPECT_GT(loaded, 100); // most single-byte damage leaves a readable file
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
