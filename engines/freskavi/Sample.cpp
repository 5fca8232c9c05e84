#include "engines/freskavi/Sample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <sys/stat.h>
#endif

namespace vorl::freskavi
{

namespace
{

constexpr int kSnowFrames = 96000;
constexpr double kSnowRate = 48000.0;
constexpr int kSnowPartials = 14;
constexpr double kSnowRootHz = 261.6255653;

constexpr int kMinFrames = 16;
constexpr double kMaxSeconds = 60.0;
// The one-minute cap is counted at no more than this rate, so a header that
// claims an absurd rate cannot make the cap absurd too.
constexpr double kMaxCapRate = 384000.0;
// Frames are read and mixed in blocks of about this many values, so memory
// follows the one-minute cap however many channels the header claims.
constexpr int kBlockValues = 1 << 16;
// JUCE's WAV and AIFF readers move frames through a buffer of this many
// bytes and never get through a frame that is larger: refuse such files.
constexpr juce::int64 kMaxFrameBytes = 480 * 3 * 4;

SamplePtr makeSnow()
{
    auto snow = std::make_shared<SampleData>();
    snow->sampleRate = kSnowRate;
    snow->rootNote = 60.0f;
    snow->name = "SNOW (BUILT IN)";

    auto& frame = snow->samples;
    frame.assign(kSnowFrames, 0.0f);
    const double length = kSnowFrames / kSnowRate;

    std::vector<float> noise(kSnowFrames);
    juce::Random random(2026);
    float smoothed = 0.0f;

    for (auto& n : noise)
    {
        const float r = random.nextFloat();
        smoothed = smoothed + ((2.0f * r - 1.0f) - smoothed) * 0.08f;
        n = smoothed;
    }

    // Every partial and every wobble is snapped to a whole number of cycles in
    // the two seconds, so the loop joins its start without a jump.
    const auto snapped = [length](double hz) { return std::round(hz * length) / length; };

    for (int k = 1; k <= kSnowPartials; ++k)
    {
        const double w = juce::MathConstants<double>::twoPi * snapped(k * kSnowRootHz);
        const double g = juce::MathConstants<double>::twoPi * snapped(k * 0.7);
        const double amplitude = ((k % 2) != 0 ? 1.0 : 0.6) / std::pow(static_cast<double>(k), 1.3);

        for (int n = 0; n < kSnowFrames; ++n)
        {
            const double t = n / kSnowRate;
            frame[static_cast<size_t>(n)] +=
                static_cast<float>((std::sin(g * t + k) * 0.25 + 0.75) * (amplitude * std::sin(w * t)));
        }
    }

    // The breath: noise shaped by the tone's own level, faded over 50 ms at
    // both ends so the loop point stays clean.
    for (int n = 0; n < kSnowFrames; ++n)
    {
        const float fade = std::min(static_cast<float>(std::min(n, kSnowFrames - 1 - n)) / 2400.0f, 1.0f);
        const float v = frame[static_cast<size_t>(n)];
        frame[static_cast<size_t>(n)] =
            v + (std::abs(v) * 0.6f + 0.4f) * (noise[static_cast<size_t>(n)] * 0.9f * fade);
    }

    float peak = 0.000001f;

    for (const float v : frame)
        peak = std::max(peak, std::abs(v));

    const float gain = 0.9f / peak;

    for (auto& v : frame)
        v *= gain;

    return snow;
}

// Only a regular file is opened: a FIFO or a device would block the message
// thread on open or never end.
bool isRegularFile(const juce::File& file)
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    struct stat info
    {
    };
    return ::stat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode);
#else
    return file.existsAsFile();
#endif
}

// JUCE's WAV and AIFF readers trust their headers: a metadata chunk is
// allocated at the size it claims (4 GB for a damaged INST chunk), a marker or
// comment count is looped over however little the chunk holds, and a channel
// count in the tens of thousands runs the channel layout past its enum. So a
// file is walked chunk by chunk first, as the reader will walk it, and refused
// when a chunk claims more bytes than the file holds, when it has more than
// kMaxChannels channels, or when its markers or comments overrun their chunk.
// Only the sound data may run past the end: a recording cut short plays what
// it has and silence after, as the reader gives it.
constexpr int kMaxChannels = 64;

class ChunkWalker
{
public:
    explicit ChunkWalker(juce::InputStream& stream) : in(stream), fileSize(stream.getTotalLength()) {}

    bool wavIsSane()
    {
        const auto riff = id(0);
        const bool rf64 = riff == "RF64";

        if ((riff != "RIFF" && !rf64) || id(8) != "WAVE")
            return true; // not a WAV file the reader would take; it refuses it itself

        juce::int64 end = 8 + static_cast<juce::int64>(u32le(4));
        juce::int64 pos = 12;
        juce::int64 rf64DataLength = 0;

        if (rf64)
        {
            if (id(12) != "ds64" || u32le(16) < 28)
                return true; // the reader stops here

            const auto length = u32le(16);

            if (overruns(12, length))
                return false;

            // Both sizes are the file's 64-bit claims: held to the file's size
            // so that no sum below can overflow.
            const auto held = [&](juce::uint64 v)
            { return static_cast<juce::int64>(std::min(v, static_cast<juce::uint64>(fileSize))); };
            end = 8 + held(u64le(20));
            rf64DataLength = held(u64le(36));
            pos = 20 + length + (length & 1);
        }

        for (; pos < end && pos + 8 <= fileSize;)
        {
            const auto type = id(pos);
            juce::int64 length = u32le(pos + 4);

            if (type == "data")
            {
                if (rf64 && rf64DataLength > 0)
                    length = rf64DataLength;

                if (length >= fileSize - pos - 8) // pos + 8 <= fileSize: no overflow
                    return true;                  // nothing can follow data that reaches the end
            }
            else if (overruns(pos, length))
            {
                return false;
            }
            else if (type == "fmt " && channelsOutOfRange(static_cast<juce::int16>(u16le(pos + 10))))
            {
                return false;
            }
            else if (type == "LIST" && id(pos + 8) == "adtl" && !subChunksFit(pos + 12, pos + 8 + length))
            {
                return false;
            }

            pos += 8 + length + (length & 1);
        }

        return true;
    }

    bool aiffIsSane()
    {
        if (id(0) != "FORM" || (id(8) != "AIFF" && id(8) != "AIFC"))
            return true;

        const juce::int64 end = 8 + static_cast<juce::int64>(static_cast<juce::int32>(u32be(4)));

        for (juce::int64 pos = 12; pos < end && pos + 8 <= fileSize;)
        {
            const auto type = id(pos);
            const juce::int64 length = u32be(pos + 4);
            const juce::int64 body = pos + 8;

            if (type == "SSND")
            {
                if (body + length >= fileSize)
                    return true;
            }
            else if (overruns(pos, length))
            {
                return false;
            }
            else if (type == "COMM" && channelsOutOfRange(static_cast<juce::int16>(u16be(body))))
            {
                return false;
            }
            else if (type == "MARK" && !markersFit(body, body + length))
            {
                return false;
            }
            else if (type == "COMT" && !commentsFit(body, body + length))
            {
                return false;
            }

            pos = body + length + ((body + length) & 1);
        }

        return true;
    }

private:
    juce::InputStream& in;
    const juce::int64 fileSize;

    // True when the chunk at pos claims more bytes than the file holds after
    // its header (a missing pad byte at the very end is let through).
    bool overruns(juce::int64 pos, juce::int64 length) const { return pos + 8 + length > fileSize; }

    static bool channelsOutOfRange(juce::int16 channels) { return channels < 0 || channels > kMaxChannels; }

    // Bytes at pos, zeros past the end, as the readers see them.
    void read(juce::int64 pos, void* out, int count)
    {
        std::memset(out, 0, static_cast<size_t>(count));

        if (pos >= 0 && pos < fileSize && in.setPosition(pos))
            in.read(out, count);
    }

    juce::String id(juce::int64 pos)
    {
        char text[5]{};
        read(pos, text, 4);
        return juce::String::fromUTF8(text, 4);
    }

    juce::uint32 u32le(juce::int64 pos)
    {
        juce::uint8 b[4];
        read(pos, b, 4);
        return juce::ByteOrder::littleEndianInt(b);
    }

    juce::uint64 u64le(juce::int64 pos)
    {
        return static_cast<juce::uint64>(u32le(pos)) | (static_cast<juce::uint64>(u32le(pos + 4)) << 32);
    }

    juce::uint16 u16le(juce::int64 pos)
    {
        juce::uint8 b[2];
        read(pos, b, 2);
        return juce::ByteOrder::littleEndianShort(b);
    }

    juce::uint32 u32be(juce::int64 pos)
    {
        juce::uint8 b[4];
        read(pos, b, 4);
        return juce::ByteOrder::bigEndianInt(b);
    }

    juce::uint16 u16be(juce::int64 pos)
    {
        juce::uint8 b[2];
        read(pos, b, 2);
        return juce::ByteOrder::bigEndianShort(b);
    }

    juce::uint8 u8(juce::int64 pos)
    {
        juce::uint8 b = 0;
        read(pos, &b, 1);
        return b;
    }

    bool subChunksFit(juce::int64 pos, juce::int64 end)
    {
        while (pos + 8 <= end)
        {
            const juce::int64 length = u32le(pos + 4);

            if (pos + 8 + length > end)
                return false;

            pos += 8 + length + (length & 1);
        }

        return true;
    }

    // Each marker: id (2), position (4), a counted name padded to even.
    bool markersFit(juce::int64 pos, juce::int64 end)
    {
        const int count = u16be(pos);
        pos += 2;

        for (int i = 0; i < count; ++i)
        {
            const int name = u8(pos + 6);
            pos += 7 + name + ((name & 1) == 0 ? 1 : 0);

            if (pos > end)
                return false;
        }

        return true;
    }

    // Each comment: time stamp (4), marker (2), a length (2) and the text
    // padded to even.
    bool commentsFit(juce::int64 pos, juce::int64 end)
    {
        const int count = u16be(pos);
        pos += 2;

        for (int i = 0; i < count; ++i)
        {
            const int text = u16be(pos + 6);
            pos += 8 + text + (text & 1);

            if (pos > end)
                return false;
        }

        return true;
    }
};

bool hasSaneChunks(const juce::File& file, bool wav)
{
    juce::FileInputStream stream(file);

    if (!stream.openedOk())
        return false;

    ChunkWalker walker(stream);
    return wav ? walker.wavIsSane() : walker.aiffIsSane();
}

struct OpenedReader
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::InputStream* stream = nullptr; // owned by the reader
    bool readsInPlace = false;           // uncompressed: reading stops at the stream's end
};

// The first format that claims the file's extension and makes a reader from
// an opened stream, as AudioFormatManager::createReaderFor does; the stream is
// kept in view so that reading can stop where the file really ends.
OpenedReader openReader(const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    OpenedReader opened;

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat(i);

        if (!format->canHandleFile(file))
            continue;

        const bool wav = dynamic_cast<juce::WavAudioFormat*>(format) != nullptr;
        const bool aiff = dynamic_cast<juce::AiffAudioFormat*>(format) != nullptr;

        if ((wav || aiff) && !hasSaneChunks(file, wav))
            continue;

        auto stream = file.createInputStream();

        if (stream == nullptr)
            continue;

        auto* raw = stream.get();

        if (auto* reader = format->createReaderFor(stream.release(), true))
        {
            opened.reader.reset(reader);
            opened.stream = raw;
            opened.readsInPlace = wav || aiff;
            break;
        }
    }

    return opened;
}

} // namespace

SamplePtr getBuiltInSnow()
{
    static const SamplePtr snow = makeSnow();
    return snow;
}

SamplePtr loadSample(const juce::String& path)
{
    if (!juce::File::isAbsolutePath(path))
        return nullptr;

    return loadSample(juce::File(path));
}

SamplePtr loadSample(const juce::File& file)
{
    if (!juce::File::isAbsolutePath(file.getFullPathName()) || !isRegularFile(file))
        return nullptr;

    auto opened = openReader(file);
    auto* reader = opened.reader.get();

    if (reader == nullptr || reader->lengthInSamples < kMinFrames)
        return nullptr;

    const double rate = reader->sampleRate;

    if (!std::isfinite(rate) || rate <= 0.0)
        return nullptr;

    const int channels = std::max(1, static_cast<int>(std::min(reader->numChannels, 65536u)));

    // A frame of no whole byte (a header claiming 0 or 4 bits) makes JUCE's
    // AIFF reader divide by zero.
    const juce::int64 frameBytes = static_cast<juce::int64>(channels) * reader->bitsPerSample / 8;

    if (frameBytes > kMaxFrameBytes || (opened.readsInPlace && frameBytes < 1))
        return nullptr;

    const auto cap = static_cast<juce::int64>(std::min(rate, kMaxCapRate) * kMaxSeconds);
    const juce::int64 frames = std::min(reader->lengthInSamples, cap);

    if (frames < kMinFrames)
        return nullptr;

    auto sample = std::make_shared<SampleData>();
    sample->sampleRate = rate;
    sample->rootNote = 60.0f;
    sample->name = file.getFileNameWithoutExtension();

    auto& mono = sample->samples;
    mono.assign(static_cast<size_t>(frames), 0.0f);

    const int blockFrames = std::max(1, kBlockValues / channels);
    juce::AudioBuffer<float> block(channels, blockFrames);
    const auto divisor = static_cast<float>(channels);
    juce::int64 done = 0;

    while (done < frames)
    {
        const int count = static_cast<int>(std::min<juce::int64>(blockFrames, frames - done));

        if (!reader->read(block.getArrayOfWritePointers(), channels, done, count))
        {
            mono.resize(static_cast<size_t>(done));
            break;
        }

        float* out = mono.data() + done;

        for (int c = 0; c < channels; ++c)
        {
            const float* in = block.getReadPointer(c);

            for (int i = 0; i < count; ++i)
                out[i] += in[i] / divisor;
        }

        done += count;

        // A header may claim far more frames than the file holds: what lies
        // past the end of an uncompressed file plays as silence (the zeros
        // already there), and reading stops.
        if (opened.readsInPlace && opened.stream->isExhausted())
            break;
    }

    if (mono.size() < static_cast<size_t>(kMinFrames))
        return nullptr;

    // A float file may carry non-finite values; they would poison every
    // filter the sample passes through.
    float peak = 0.000001f;

    for (auto& v : mono)
    {
        if (!std::isfinite(v))
            v = 0.0f;

        peak = std::max(peak, std::abs(v));
    }

    if (peak > 1.0f)
        for (auto& v : mono)
            v /= peak;

    return sample;
}

} // namespace vorl::freskavi
