// The FRONT sections' pictures as points (see WindPictures.h).

#include "ui/editor/WindPictures.h"

#include <algorithm>
#include <cmath>

namespace vorl::freskavi::ui
{

namespace
{

// A non-finite value becomes `fallback`; the others are clamped.
float finiteIn(float v, float lo, float hi, float fallback) noexcept
{
    // std::clamp hands NaN back unchanged, so this test must come first. Infinity takes the
    // fallback too, not the nearer limit.
    if (!std::isfinite(v))
        return fallback;
    return std::clamp(v, lo, hi);
}

} // namespace

float filterDb(int type, float cutoff, float res, float hz) noexcept
{
    // A cutoff of 0 or less (or not a number) would divide by zero below;
    // the knob's own range starts at 20 Hz.
    const double fc = finiteIn(cutoff, 1.0f, 1.0e6f, 20.0f);
    const double r = finiteIn(res, 0.0f, 1.0f, 0.0f);
    // Squaring gives finer steps at low resonance: 0 gives Q 0.5, 0.5 gives 2.75 and 1 gives 9.5.
    const double q = 0.5 + 9.0 * r * r;
    const double u = static_cast<double>(hz) / fc;
    const double a = 1.0 - u * u;
    const double b = u / q;
    // The magnitude of the two-pole denominator, shared by the filter types; the switch changes
    // what stands above it. At the cutoff u is 1 and a is 0, so d is 1/Q and the low-pass gain
    // equals Q.
    const double d = std::sqrt(a * a + b * b) + 0.000001;

    double m = 1.0 / d;
    switch (type)
    {
    case 1:
    case 2:
        // A second two-pole low-pass without resonance, 3 dB down at the cutoff, doubles the
        // slope.
        m = (1.0 / d) / std::sqrt(u * u * u * u + 1.0);
        break;
    case 3:
        m = b / d;
        break;
    case 4:
        m = u * u / d;
        break;
    case 5:
        m = std::abs(a) / d;
        break;
    default:
        break;
    }
    // The added term keeps the logarithm finite where the notch reaches zero: the result is about
    // -120 dB instead of minus infinity.
    return static_cast<float>(20.0 * std::log10(m + 0.000001));
}

std::array<juce::Point<float>, kFilterPoints> filterCurve(int type, float cutoff, float res, float left,
                                                          float width, float baseline) noexcept
{
    std::array<juce::Point<float>, kFilterPoints> points;
    const float steps = static_cast<float>(kFilterPoints - 1);
    for (int i = 0; i < kFilterPoints; ++i)
    {
        // Equal steps in i are equal ratios in frequency: point 0 is 20 Hz, point 40 about 632 Hz,
        // point 80 20 kHz.
        const float hz = 20.0f * std::pow(1000.0f, static_cast<float>(i) / steps);
        const float db = filterDb(type, cutoff, res, hz);
        // Stays 0, on the baseline, below -36 dB. Otherwise v is negative because y grows
        // downwards: 0 dB gives -0.667, about 26.7 units up.
        float v = 0.0f;
        if (db > 18.0f)
            v = -1.0f;
        else if (db >= -36.0f)
            v = -(db + 36.0f) / 54.0f;
        points[static_cast<size_t>(i)] = {left + static_cast<float>(i) * width / steps, baseline + 40.0f * v};
    }
    return points;
}

std::array<juce::Point<float>, kLfoPoints> lfoWave(int wave, float amount, float left, float middle) noexcept
{
    // The floor keeps the shape readable at amount 0, still 1.9 units each way.
    const float amp = std::max(finiteIn(amount, 0.0f, 1.0f, 0.0f), 0.05f);
    juce::Random random(17 * wave + 3);
    float prev = 2.0f * random.nextFloat() - 1.0f;
    float next = 2.0f * random.nextFloat() - 1.0f;

    std::array<juce::Point<float>, kLfoPoints> points;
    // The first point has no predecessor for the loop's cycle test, so it is set apart. These
    // values must equal the loop's formulas at t = 0.
    float v0 = prev;
    switch (wave)
    {
    case 0:
        v0 = 0.0f;
        break;
    case 1:
    case 3:
        v0 = -1.0f;
        break;
    case 2:
    case 4:
        v0 = 1.0f;
        break;
    default:
        break;
    }
    points[0] = {left, middle - 38.0f * amp * v0};

    constexpr float kSteps = static_cast<float>(kLfoPoints - 1);
    for (int i = 1; i < kLfoPoints; ++i)
    {
        const float p = 2.0f * static_cast<float>(i) / kSteps;
        const float q = 2.0f * static_cast<float>(i - 1) / kSteps;
        // True at points 48 and 96, where a new cycle starts: the old target becomes the held
        // value and a new target is drawn.
        if (std::floor(p) != std::floor(q))
        {
            prev = next;
            next = 2.0f * random.nextFloat() - 1.0f;
        }
        const float t = p - std::floor(p);
        float v = 0.0f;
        switch (wave)
        {
        case 0:
            v = std::sin(juce::MathConstants<float>::twoPi * t);
            break;
        case 1:
            v = 1.0f - 4.0f * std::abs(t - 0.5f);
            break;
        case 2:
            v = 1.0f - 2.0f * t;
            break;
        case 3:
            v = 2.0f * t - 1.0f;
            break;
        case 4:
            v = t < 0.5f ? 1.0f : -1.0f;
            break;
        case 5:
            v = prev;
            break;
        default:
            // Smoothstep from prev to next; its slope is 0 at both ends, so neighbouring cycles
            // join without a corner.
            v = prev + (next - prev) * t * t * (3.0f - 2.0f * t);
            break;
        }
        points[static_cast<size_t>(i)] = {left + static_cast<float>(i) * 108.0f / kSteps,
                                          middle - 38.0f * amp * v};
    }
    return points;
}

EnvelopeShape envelope(juce::Rectangle<int> section, float attack, float decay, float sustain,
                       float release) noexcept
{
    const float px = static_cast<float>(section.getX() + 20);
    const float top = static_cast<float>(section.getY() + 109);
    const float bottom = top + 42.0f;
    const float pw = static_cast<float>(std::max(section.getWidth() - 40, 0));

    // log10(20001) in single precision.
    constexpr float kDivisor = 4.3010516f;
    const auto share = [](float t)
    {
        // Zero, negative and NaN times take no width. The cap below keeps an infinite time from
        // making the total infinite.
        if (!(t > 0.0f))
            return 0.0f;
        return std::log10(1.0f + std::min(t, 1.0e30f)) / kDivisor;
    };
    const float nA = share(attack);
    const float nD = share(decay);
    const float nR = share(release);
    // At least 0.35, so the divisions below never meet zero. With all times at 0 the sustain fills
    // the whole width; an attack of 20000 alone takes 1/1.35, about 74 percent.
    const float total = nA + nD + 0.35f + nR;

    const float xA = px + pw * nA / total;
    const float xD = xA + pw * nD / total;
    const float xS = xD + pw * 0.35f / total;
    // Taken from the width rather than summed, so rounding can't leave the end short of the field.
    const float xE = px + pw;
    // The sustain is drawn where it stands; only a value that is not a
    // number is held at the floor.
    const float yS = bottom - 42.0f * (std::isfinite(sustain) ? sustain : 0.0f);

    EnvelopeShape e;
    e.start = {px, bottom};
    // Controls at the target's height bend the curves: the rise is steep first and then flattens,
    // and decay and release, with theirs at 20 percent, drop faster still.
    e.attackControl = {px + 0.4f * (xA - px), top};
    e.attackEnd = {xA, top};
    e.decayControl = {xA + 0.2f * (xD - xA), yS};
    e.decayEnd = {xD, yS};
    e.sustainEnd = {xS, yS};
    e.releaseControl = {xS + 0.2f * (xE - xS), bottom};
    e.end = {xE, bottom};
    return e;
}

} // namespace vorl::freskavi::ui
