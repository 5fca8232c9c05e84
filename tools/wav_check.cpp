// karvelin-wav-check: says whether a recording holds sound, and only finite
// sound. Used by the CI on what an LV2 host recorded from the plug-in
// (.ci/jalv-play).
//
//     karvelin-wav-check FILE.wav [--min-peak-db D]
//
// Prints frames, channels, peak and RMS. Exit code 0 when the peak reaches D
// dBFS (default -60) and every sample is finite; 1 when the file is silent or
// holds a non-finite sample; 2 when it cannot be read. A float file is
// checked sample by sample; in a 32-bit integer file (what JACK's recorder
// writes) a non-finite or overflowing float lands on the most negative code,
// which a soft-clipped output never reaches, so that code counts as one.

#include <juce_audio_formats/juce_audio_formats.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2 && !(argc == 4 && juce::String(argv[2]) == "--min-peak-db"))
    {
        std::fprintf(stderr, "usage: karvelin-wav-check FILE.wav [--min-peak-db D]\n");
        return 2;
    }
    const double minPeakDb = argc == 4 ? juce::String(argv[3]).getDoubleValue() : -60.0;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(
        juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]).createInputStream().release(), true));
    if (reader == nullptr || reader->numChannels < 1 || reader->lengthInSamples < 1)
    {
        std::fprintf(stderr, "karvelin-wav-check: cannot read %s as WAV\n", argv[1]);
        return 2;
    }

    const int channels = static_cast<int>(reader->numChannels);
    const bool floating = reader->usesFloatingPointData;
    const bool int32 = !floating && reader->bitsPerSample == 32;
    constexpr int kChunk = 4096;
    std::vector<std::vector<int>> data(static_cast<std::size_t>(channels), std::vector<int>(kChunk));
    std::vector<int*> pointers;
    for (auto& channel : data)
        pointers.push_back(channel.data());

    double peak = 0.0, sumSquares = 0.0;
    juce::int64 nonFinite = 0, count = 0;
    for (juce::int64 start = 0; start < reader->lengthInSamples; start += kChunk)
    {
        const int n = static_cast<int>(std::min<juce::int64>(kChunk, reader->lengthInSamples - start));
        // Integer data comes left-justified in 32 bits; float data as its bits.
        if (!reader->read(pointers.data(), channels, start, n, false))
        {
            std::fprintf(stderr, "karvelin-wav-check: read failed at frame %lld\n",
                         static_cast<long long>(start));
            return 2;
        }
        for (const auto& channel : data)
            for (int i = 0; i < n; ++i)
            {
                const int raw = channel[static_cast<std::size_t>(i)];
                double x;
                if (floating)
                    x = static_cast<double>(std::bit_cast<float>(raw));
                else
                    x = static_cast<double>(raw) / 2147483648.0;
                if (!std::isfinite(x) || (int32 && raw == std::numeric_limits<int>::min()))
                {
                    ++nonFinite;
                    continue;
                }
                peak = std::max(peak, std::abs(x));
                sumSquares += x * x;
                ++count;
            }
    }

    const auto db = [](double v) { return v > 0.0 ? 20.0 * std::log10(v) : -999.0; };
    const double rms = count > 0 ? std::sqrt(sumSquares / static_cast<double>(count)) : 0.0;
    std::printf("%lld frames, %d channels, %s, peak %.1f dBFS, RMS %.1f dBFS, %lld non-finite\n",
                static_cast<long long>(reader->lengthInSamples), channels,
                floating ? "float"
                         : (juce::String(static_cast<int>(reader->bitsPerSample)) + "-bit").toRawUTF8(),
                db(peak), db(rms), static_cast<long long>(nonFinite));

    if (nonFinite > 0)
    {
        std::printf("karvelin-wav-check: %lld non-finite samples\n", static_cast<long long>(nonFinite));
        return 1;
    }
    if (db(peak) < minPeakDb)
    {
        std::printf("karvelin-wav-check: silent (peak below %.1f dBFS)\n", minPeakDb);
        return 1;
    }
    return 0;
}
