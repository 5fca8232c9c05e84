#include "engines/freskavi/Wavetables.h"

#include <cstdint>
#include <utility>

namespace vorl::freskavi
{

namespace
{

using Complex = std::complex<double>;
using Spectrum = std::vector<Complex>;

constexpr double kPi = 3.14159265358979323846;
constexpr int kHalf = kWaveCycle / 2;

// Places harmonic h with amplitude a and phase angle (relative to a cosine) in
// the spectrum, with its mirror so the inverse transform comes out real. An
// angle of -pi/2 makes it a sine: a * sin(2 pi h n / 2048 + angle + pi/2).
void setHarmonic(Spectrum& s, int h, double a, double angle)
{
    s[static_cast<std::size_t>(h)] = {0.5 * a * std::cos(angle), 0.5 * a * std::sin(angle)};
    s[static_cast<std::size_t>(kWaveCycle - h)] = std::conj(s[static_cast<std::size_t>(h)]);
}

// "ASH" draws its amplitudes and phases from a 48-bit LCG of its own, seeded
// per frame, so the frames are the same in every run on every machine.
struct AshRandom
{
    explicit AshRandom(std::uint64_t seed) : x(seed) {}

    double next()
    {
        x = (x * 25214903917ull + 11ull) & ((1ull << 48) - 1ull);
        return static_cast<double>(x >> 16) / 4294967296.0;
    }

    std::uint64_t x;
};

// "STEPS": a sine held at its mid-step value over `steps` equal stairs; the
// spectrum keeps harmonics 1..1023 and drops DC and Nyquist.
void fillSteps(Spectrum& s, Spectrum& wave, float u)
{
    int steps = static_cast<int>(std::nearbyint(16.0f - 13.0f * u));
    if (steps < 4)
        steps = 3;

    for (int n = 0; n < kWaveCycle; ++n)
    {
        const double stair = std::floor(static_cast<double>(n) / kWaveCycle * steps) / steps + 0.5 / steps;
        wave[static_cast<std::size_t>(n)] = {std::sin(2.0 * kPi * stair), 0.0};
    }
    fft(wave, false);

    for (int k = 1; k < kHalf; ++k)
    {
        s[static_cast<std::size_t>(k)] = wave[static_cast<std::size_t>(k)] / static_cast<double>(kWaveCycle);
        s[static_cast<std::size_t>(kWaveCycle - k)] = std::conj(s[static_cast<std::size_t>(k)]);
    }
}

// One frame's recipe: the amplitude of every harmonic as u = frame / 7 moves
// from 0 to 1, one case per table in display order.
void fillSpectrum(Spectrum& s, Spectrum& wave, int table, int frame)
{
    const float u = static_cast<float>(frame) / 7.0f;
    const double ud = u;
    constexpr double sine = -kPi / 2.0;

    switch (table)
    {
    case 0: // "HARMONIC": from almost a sine (1/h^3.6) to a sawtooth (1/h)
    {
        const double p = (1.0 - ud) * 2.6 + 1.0;
        for (int h = 1; h < kHalf; ++h)
            setHarmonic(s, h, 1.0 / std::pow(h, p), sine);
        break;
    }
    case 1: // "HOLLOW": odd harmonics, the even ones fading in
    {
        const double p = (1.0 - ud) * 1.2 + 1.0;
        for (int h = 1; h < kHalf; ++h)
            setHarmonic(s, h, ((h % 2 == 1) ? 1.0 : 0.55 * ud) / std::pow(h, p), sine);
        break;
    }
    case 2: // "THROAT": two formant peaks moving up
    {
        const double c1 = 2.0 + 5.0 * ud;
        const double c2 = 4.0 + 11.0 * ud;
        for (int h = 1; h < kHalf; ++h)
        {
            const double f1 = (h - c1) / 1.6;
            const double f2 = (h - c2) / 2.8;
            const double a = std::exp(-f1 * f1) + 0.06 + 0.7 * std::exp(-f2 * f2);
            setHarmonic(s, h, a / std::pow(h, 0.8), sine);
        }
        break;
    }
    case 3: // "NARROW": pulse magnitudes of duty d, all in sine phase
    {
        const double d = 0.5 - 0.46 * ud;
        for (int h = 1; h < kHalf; ++h)
            setHarmonic(s, h, std::abs(std::sin(h * kPi * d)) / h, sine);
        break;
    }
    case 4: // "UNDERTONE": eight harmonics, all but the first scaled by D
    {
        constexpr double shape[] = {1.0, 0.55, 0.35, 0.25, 0.0, 0.18, 0.0, 0.12};
        const double depth = 0.85 * ud + 0.15;
        for (int h = 1; h <= 8; ++h)
            setHarmonic(s, h, h == 1 ? 1.0 : shape[h - 1] * depth, sine);
        break;
    }
    case 5: // "ASH": random amplitudes and phases, the phase spread growing with u
    {
        const double p = 1.35 - 0.4 * ud;
        const double spread = 0.3 + 0.7 * ud;
        AshRandom random(static_cast<std::uint64_t>(1000 + 37 * 5 + frame));
        for (int h = 1; h < kHalf; ++h)
        {
            const double r1 = random.next();
            const double r2 = random.next();
            setHarmonic(s, h, (0.25 + 0.75 * r1) / std::pow(h, p), 2.0 * kPi * spread * r2 + sine);
        }
        break;
    }
    case 6: // "RESO": a resonant peak rising from harmonic 1.5 to 31.5
    {
        const double c = 1.5 + 30.0 * ud * ud;
        const double w = 1.0 + 0.12 * c;
        for (int h = 1; h < kHalf; ++h)
        {
            const double f = (h - c) / w;
            setHarmonic(s, h, (3.0 * std::exp(-f * f) + 0.25) / h, sine);
        }
        break;
    }
    default: // "STEPS"
        fillSteps(s, wave, u);
        break;
    }
}

// Writes the eleven levels of one frame: each keeps the spectrum's lowest m
// harmonics. All levels share the gain that brings level 0 to a 0.95 peak, so
// switching level while a note glides does not jump in loudness.
void writeLevels(const Spectrum& s, Spectrum& buffer, float* frameData)
{
    float gain = 1.0f;
    for (int k = 0; k < kWaveLevels; ++k)
    {
        const int m = std::min(kHalf >> k, kHalf - 1);
        std::fill(buffer.begin(), buffer.end(), Complex{});
        std::copy(s.begin() + 1, s.begin() + 1 + m, buffer.begin() + 1);
        std::copy(s.end() - m, s.end(), buffer.end() - m);
        fft(buffer, true);

        if (k == 0)
        {
            double peak = 1e-9;
            for (const Complex& v : buffer)
                peak = std::max(peak, std::abs(v.real()));
            gain = static_cast<float>(0.95 / peak);
        }

        float* out = frameData + static_cast<std::size_t>(k) * kWaveStride;
        for (int n = 0; n < kWaveCycle; ++n)
            out[n] = static_cast<float>(buffer[static_cast<std::size_t>(n)].real()) * gain;
        out[kWaveCycle] = out[0];
    }
}

} // namespace

void fft(std::vector<Complex>& x, bool inverse)
{
    const std::size_t n = x.size();
    if (n < 2)
        return;

    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j &= ~bit;
        j |= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }

    for (std::size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = (inverse ? 2.0 : -2.0) * kPi / static_cast<double>(len);
        const Complex step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len)
        {
            Complex w(1.0, 0.0);
            for (std::size_t j = 0; j < len / 2; ++j)
            {
                const Complex a = x[i + j];
                const Complex b = x[i + j + len / 2] * w;
                x[i + j] = a + b;
                x[i + j + len / 2] = a - b;
                w *= step;
            }
        }
    }
}

Tables::Tables() : data(static_cast<std::size_t>(kWaveEntries), 0.0f)
{
    Spectrum spectrum(kWaveCycle);
    Spectrum buffer(kWaveCycle);
    Spectrum wave(kWaveCycle);

    for (int t = 0; t < kWaveTables; ++t)
    {
        for (int f = 0; f < kWaveFrames; ++f)
        {
            std::fill(spectrum.begin(), spectrum.end(), Complex{});
            fillSpectrum(spectrum, wave, t, f);
            writeLevels(spectrum, buffer, data.data() + offset(t, f, 0));
        }
    }
}

const Tables& tables()
{
    static const Tables t;
    return t;
}

} // namespace vorl::freskavi
