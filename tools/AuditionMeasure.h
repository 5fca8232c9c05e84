#pragma once

// The measurements the audition tools print for a rendered sound: sample
// peak, true peak and integrated loudness (EBU R128, both by libebur128),
// spectral centroid, a coarse
// spectral shape for telling sounds apart, and two marks of the envelope.

#include <ebur128.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <optional>
#include <vector>

namespace vorl::tools::audition
{

// The audition tools' arguments: --out DIR [--seconds S] [--rate R], and
// --jobs N where the tool renders in parallel. Returns the problem, if any,
// for the tool's usage line; the output folder is created.
struct Options
{
    juce::File dir;
    double seconds = 6.0;
    double rate = 48000.0;
    int jobs = 4;
};

inline std::optional<juce::String> parseOptions(int argc, char** argv, bool withJobs, Options& o)
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        if (i + 1 >= argc)
            return "missing value after " + arg;
        const juce::String value(argv[++i]);
        if (arg == "--out")
            o.dir = juce::File::getCurrentWorkingDirectory().getChildFile(value);
        else if (arg == "--seconds")
            o.seconds = value.getDoubleValue();
        else if (arg == "--rate")
            o.rate = value.getDoubleValue();
        else if (withJobs && arg == "--jobs")
            o.jobs = value.getIntValue();
        else
            return "unknown option " + arg;
    }
    if (o.dir == juce::File())
        return juce::String("--out is required");
    if (!(o.seconds >= 1.0 && o.seconds <= 120.0) || !(o.rate >= 8000.0 && o.rate <= 384000.0))
        return juce::String("--seconds must lie in 1..120 and --rate in 8000..384000");
    if (withJobs && (o.jobs < 1 || o.jobs > 64))
        return juce::String("--jobs must lie in 1..64");
    if (!o.dir.createDirectory())
        return juce::String("cannot create the output folder");
    return std::nullopt;
}

constexpr int kFftOrder = 12;
constexpr int kFftSize = 1 << kFftOrder;
constexpr int kBands = 24;
constexpr double kLowBand = 40.0, kHighBand = 16000.0;

struct Measure
{
    double peakDb = -200.0;     // sample peak, dBFS
    double truePeakDb = -200.0; // the 4x oversampled peak of either channel, dBTP
    double lufs = -200.0;
    double centroid = 0.0;
    double rise = 0.0;                  // seconds until the level first comes within 3 dB of its maximum
    double tail = 0.0;                  // seconds after the last note-off until it has fallen by 40 dB
    std::array<double, kBands> shape{}; // band levels in dB around their mean
};

// In-place radix-2 transform of kFftSize points.
inline void fft(std::vector<std::complex<double>>& x)
{
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const std::complex<double> step =
            std::polar(1.0, -2.0 * juce::MathConstants<double>::pi / double(len));
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < len / 2; ++k, w *= step)
            {
                const std::complex<double> a = x[i + k], b = x[i + k + len / 2] * w;
                x[i + k] = a + b;
                x[i + k + len / 2] = a - b;
            }
        }
    }
}

// `phraseEnd` is the share of the render after which every note is released.
inline Measure measure(const juce::AudioBuffer<float>& audio, double rate, double phraseEnd)
{
    Measure m;
    const int n = audio.getNumSamples();
    const float* left = audio.getReadPointer(0);
    const float* right = audio.getReadPointer(1);

    const float peak = std::max(audio.getMagnitude(0, 0, n), audio.getMagnitude(1, 0, n));
    m.peakDb = peak > 0.0f ? 20.0 * std::log10(double(peak)) : -200.0;

    if (ebur128_state* state =
            ebur128_init(2, static_cast<unsigned long>(rate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK))
    {
        std::vector<float> frames(static_cast<size_t>(n) * 2);
        for (int i = 0; i < n; ++i)
        {
            frames[size_t(i) * 2] = left[i];
            frames[size_t(i) * 2 + 1] = right[i];
        }
        ebur128_add_frames_float(state, frames.data(), static_cast<size_t>(n));
        double lufs = 0.0;
        if (ebur128_loudness_global(state, &lufs) == EBUR128_SUCCESS && std::isfinite(lufs))
            m.lufs = lufs;
        double truePeak = 0.0;
        for (unsigned int c = 0; c < 2; ++c)
        {
            double channelPeak = 0.0;
            if (ebur128_true_peak(state, c, &channelPeak) == EBUR128_SUCCESS && std::isfinite(channelPeak))
                truePeak = std::max(truePeak, channelPeak);
        }
        m.truePeakDb = truePeak > 0.0 ? 20.0 * std::log10(truePeak) : -200.0;
        ebur128_destroy(&state);
    }

    // Envelope: the level of 20 ms blocks of the mono mix.
    const int block = std::max(1, static_cast<int>(rate * 0.02));
    std::vector<double> levels;
    for (int start = 0; start + block <= n; start += block)
    {
        double energy = 0.0;
        for (int i = start; i < start + block; ++i)
            energy += 0.25 * double(left[i] + right[i]) * double(left[i] + right[i]);
        levels.push_back(10.0 * std::log10(energy / block + 1e-20));
    }
    if (!levels.empty())
    {
        const double loudest = *std::max_element(levels.begin(), levels.end());
        const auto first =
            std::find_if(levels.begin(), levels.end(), [&](double l) { return l > loudest - 3.0; });
        m.rise = double(first - levels.begin()) * block / rate;
        const size_t released = static_cast<size_t>(n * phraseEnd) / static_cast<size_t>(block);
        size_t quiet = levels.size();
        for (size_t b = levels.size(); b > released; --b)
            if (levels[b - 1] > loudest - 40.0)
                break;
            else
                quiet = b - 1;
        m.tail = double(quiet - std::min(quiet, released)) * block / rate;
    }

    // Average magnitude spectrum of the mono mix, Hann frames with half overlap.
    std::vector<double> spectrum(kFftSize / 2, 0.0);
    std::vector<std::complex<double>> frame(kFftSize);
    for (int start = 0; start + kFftSize <= n; start += kFftSize / 2)
    {
        for (int i = 0; i < kFftSize; ++i)
        {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * juce::MathConstants<double>::pi * i / kFftSize);
            frame[size_t(i)] = 0.5 * double(left[start + i] + right[start + i]) * hann;
        }
        fft(frame);
        for (int k = 0; k < kFftSize / 2; ++k)
            spectrum[size_t(k)] += std::abs(frame[size_t(k)]);
    }

    const double binHz = rate / kFftSize;
    double weighted = 0.0, sum = 0.0;
    std::array<double, kBands> power{};
    for (int k = 1; k < kFftSize / 2; ++k)
    {
        const double f = k * binHz, a = spectrum[size_t(k)];
        weighted += f * a;
        sum += a;
        if (f >= kLowBand && f < kHighBand)
        {
            const int band =
                static_cast<int>(kBands * std::log(f / kLowBand) / std::log(kHighBand / kLowBand));
            power[size_t(std::clamp(band, 0, kBands - 1))] += a * a;
        }
    }
    m.centroid = sum > 0.0 ? weighted / sum : 0.0;

    double mean = 0.0;
    for (int b = 0; b < kBands; ++b)
    {
        m.shape[size_t(b)] = 10.0 * std::log10(power[size_t(b)] + 1e-12);
        mean += m.shape[size_t(b)] / kBands;
    }
    for (double& level : m.shape)
        level = std::max(level - mean, -60.0); // empty bands count as far down, not infinitely
    return m;
}

inline double distance(const Measure& a, const Measure& b)
{
    double d = 0.0;
    for (int i = 0; i < kBands; ++i)
        d += (a.shape[size_t(i)] - b.shape[size_t(i)]) * (a.shape[size_t(i)] - b.shape[size_t(i)]);
    return std::sqrt(d / kBands);
}

} // namespace vorl::tools::audition
