/*
 * Adds a modulated feedback delay to the caller's output buffers. For each sample, process glides
 * the delay towards its target, reads both lines behind the write head, filters and limits what it
 * read, then writes input plus feedback at the head. The lines, filter memories and phases carry
 * over between calls, so one stream can arrive in blocks of any length. Until prepare has sized
 * the lines, process returns without touching the outputs.
 */
#include "engines/suite/TapeEcho.h"

#include "engines/dsp/Dsp.h"
#include "engines/suite/SuiteMath.h"

#include <algorithm>
#include <cmath>

namespace vorl
{
namespace
{

using suite::follow;
using suite::fraction;
using suite::twoPi;

// How each type colours its repeats.
struct EchoShape
{
    double glideSeconds; // time constant of the delay glide
    double lowCutHz;     // high-pass in the feedback path
    float wowScale;      // multiplies the wow parameter; 0 = no wow
    double wowHz;
    float drive;       // saturator drive in the feedback path
    float toneLimitHz; // upper limit of the tone cutoff
};

const EchoShape& echoShape(int type)
{
    // Rows are indexed by type, so their order must match the Type enum.
    static const EchoShape shapes[] = {
        //  glide   lowCut  wow    wowHz  drive  toneLimit
        {0.12, 90.0, 1.0f, 0.55, 1.1f, 16000.0f}, // TAPE
        {0.01, 30.0, 0.0f, 0.55, 1.1f, 16000.0f}, // DIGITAL
        {0.12, 140.0, 0.35f, 0.9, 1.8f, 3000.0f}, // BUCKET
        {0.12, 90.0, 0.0f, 0.55, 1.1f, 16000.0f}, // REVERSE
    };
    return shapes[std::clamp(type, 0, 3)];
}

constexpr double flutterHz = 6.3;
constexpr double wowSwingSeconds = 0.0035;
constexpr double flutterSwingSeconds = 0.0006;
// Keeps the REVERSE phase step, 1 / grain, at 1/64 or less. With a delay of 1 sample the phase
// would otherwise advance a full turn each time and stand still.
constexpr double shortestGrain = 64.0;

// Catmull-Rom read at position p, 0 <= p < n.
inline float readCubic(const float* line, int n, double p) noexcept
{
    const int i = static_cast<int>(p);
    const float t = static_cast<float>(p - i);
    // The neighbours wrap round the line: i = 0 takes n - 1 before it, and i = n - 1 takes 0 and 1
    // after it.
    const int ia = i == 0 ? n - 1 : i - 1;
    const int ic = i + 1 == n ? 0 : i + 1;
    const int id = ic + 1 == n ? 0 : ic + 1;
    const float a = line[ia], b = line[i], c = line[ic], d = line[id];
    // Gives b at t = 0 and approaches c as t nears 1, so the curve passes through the stored
    // samples.
    return b + t * (0.5f * (c - a) +
                    t * ((a - 2.5f * b + 2.0f * c - 0.5f * d) + t * (0.5f * (d - a) + 1.5f * (b - c))));
}

} // namespace

void TapeEcho::prepare(double rate)
{
    // A NaN rate fails the comparison and falls back too.
    sampleRate = rate > 0.0 ? rate : 44100.0;
    const auto length = static_cast<std::size_t>(4.0 * sampleRate) + 16;
    lineLeft.assign(length, 0.0f);
    lineRight.assign(length, 0.0f);
    clear();
}

void TapeEcho::clear() noexcept
{
    std::fill(lineLeft.begin(), lineLeft.end(), 0.0f);
    std::fill(lineRight.begin(), lineRight.end(), 0.0f);
    write = 0;
    // Zero marks the delay as unset: the next process call starts at its target instead of gliding
    // up from nothing.
    delay = 0.0;
    wowPhase = flutterPhase = 0.0;
    toneLeft = toneRight = 0.0f;
    lowCutLeft = lowCutRight = 0.0f;
    toneLeft2 = toneRight2 = 0.0f;
    reversePhase = 0.0;
    // The lines are all zero now, so the count starts full.
    quietWrites = static_cast<int>(lineLeft.size());
}

bool TapeEcho::isSilent() const noexcept
{
    // The negated test makes a NaN memory count as not silent.
    for (const float memory : {toneLeft, toneRight, lowCutLeft, lowCutRight, toneLeft2, toneRight2})
        if (!(std::abs(memory) < kSilence))
            return false;
    return quietWrites >= static_cast<int>(lineLeft.size());
}

void TapeEcho::process(const float* inputLeft, const float* inputRight, float* outputLeft, float* outputRight,
                       int count, const Params& params) noexcept
{
    if (lineLeft.empty())
        return;

    const int type = std::clamp(params.type, 0, 3);
    // A new type drops the old repeats and restarts the delay at its target.
    if (type != currentType)
    {
        currentType = type;
        clear();
    }

    const EchoShape& shape = echoShape(type);
    const double sr = sampleRate;
    const int n = static_cast<int>(lineLeft.size());
    const double limit = n - 8;
    // REVERSE reads up to 2 * delay + 1 samples back, so its delay stops near half the line: 2 *
    // (0.5n - 8) + 1 = n - 15, inside limit.
    const double longest = type == reverse ? 0.5 * n - 8.0 : limit;
    const double target = suite::clampParam(params.time, 1.0, longest);
    if (delay <= 0.0)
        delay = target;

    const double glide = 1.0 - std::exp(-1.0 / (shape.glideSeconds * sr));
    const float cutoff = suite::clampParam(std::min(params.tone, shape.toneLimitHz), 200.0f, 16000.0f);
    const auto toneCoeff = static_cast<float>(suite::onePole(cutoff, sr));
    const auto lowCoeff = static_cast<float>(suite::onePole(shape.lowCutHz, sr));
    const float wowDepth = shape.wowScale * suite::clampParam(params.wow, 0.0f, 1.0f);
    // At full depth and 48000 Hz, TAPE swings 168 samples either way, plus 28.8 of flutter.
    const double wowSwing = wowDepth * wowSwingSeconds * sr;
    const double flutterSwing = wowDepth * flutterSwingSeconds * sr;
    const double wowStep = shape.wowHz / sr;
    const double flutterStep = flutterHz / sr;
    const float feedback = suite::clampParam(params.feedback, 0.0f, 1.05f);
    const float drive = shape.drive;
    // Above unity feedback DIGITAL takes the soft clip as well.
    const bool hardLimit = type == digital && feedback <= 1.0f;
    const float level = suite::finiteOrZero(params.level);
    const bool twoPole = type == bucket;

    // The feedback filter of one channel: tone low-pass (two poles for
    // BUCKET), low cut, then the saturator or DIGITAL's hard limit.
    auto filterRepeat = [&](float x, float& tone, float& tone2, float& lowCut, float& fed)
    {
        follow(tone, x, toneCoeff);
        float value = tone;
        if (twoPole)
        {
            follow(tone2, tone, toneCoeff);
            value = tone2;
        }
        follow(lowCut, value, lowCoeff);
        // Subtracting the low-passed signal leaves the high-pass.
        const float w = value - lowCut;
        fed = hardLimit ? std::clamp(feedback * w, -2.0f, 2.0f) : softClip(feedback * w * drive) / drive;
        return w;
    };

    float* left = lineLeft.data();
    float* right = lineRight.data();
    float loudest = 0.0f;

    for (int j = 0; j < count; ++j)
    {
        delay += (target - delay) * glide;

        float repeatLeft, repeatRight;
        if (type == reverse)
        {
            const double grain = std::max(delay, shortestGrain);
            const double q1 = fraction(reversePhase);
            const double q2 = fraction(reversePhase + 0.5);
            // The distance grows by 2 per sample while the head moves on by 1, so the read
            // position runs backwards at normal speed.
            const double p1 = suite::wrapPosition(write - std::clamp(2.0 * q1 * grain + 1.0, 1.0, limit), n);
            const double p2 = suite::wrapPosition(write - std::clamp(2.0 * q2 * grain + 1.0, 1.0, limit), n);
            // Triangular weights half a turn apart sum to 1, and each reader jumps back to the
            // head when its own weight is zero. At q1 = 0.25 both are 0.5.
            const auto w1 = static_cast<float>(1.0 - std::abs(2.0 * q1 - 1.0));
            const auto w2 = static_cast<float>(1.0 - std::abs(2.0 * q2 - 1.0));
            repeatLeft = w1 * readCubic(left, n, p1) + w2 * readCubic(left, n, p2);
            repeatRight = w1 * readCubic(right, n, p1) + w2 * readCubic(right, n, p2);
            reversePhase = fraction(reversePhase + 1.0 / grain);
        }
        else
        {
            double d = delay;
            if (wowDepth > 0.0f)
                d += wowSwing * std::sin(twoPi * wowPhase) + flutterSwing * std::sin(twoPi * flutterPhase);
            // Wow can push a short delay below 1; the clamp then reads the newest sample, since
            // the slot at write still holds the oldest.
            const double p = suite::wrapPosition(write - std::clamp(d, 1.0, limit), n);
            repeatLeft = readCubic(left, n, p);
            repeatRight = readCubic(right, n, p);
        }

        float fedLeft, fedRight;
        const float filteredLeft = filterRepeat(repeatLeft, toneLeft, toneLeft2, lowCutLeft, fedLeft);
        const float filteredRight = filterRepeat(repeatRight, toneRight, toneRight2, lowCutRight, fedRight);

        // BUCKET is heard after the filter, so even its first repeat is dark. The other types are
        // heard as read, and their colour builds up with each trip round the loop.
        outputLeft[j] += level * (twoPole ? filteredLeft : repeatLeft);
        outputRight[j] += level * (twoPole ? filteredRight : repeatRight);

        const float inLeft = suite::inputSample(inputLeft, j);
        const float inRight = suite::inputSample(inputRight, j);
        if (params.pingPong)
        {
            // The input enters the left line only and each line feeds the other, so repeats
            // alternate left, right, left.
            left[write] = (inLeft + inRight) * 0.5f + fedRight;
            right[write] = fedLeft;
        }
        else
        {
            left[write] = inLeft + fedLeft;
            right[write] = inRight + fedRight;
        }

        loudest = std::max({loudest, std::abs(left[write]), std::abs(right[write])});
        write = write + 1 == n ? 0 : write + 1;
        wowPhase = fraction(wowPhase + wowStep);
        flutterPhase = fraction(flutterPhase + flutterStep);
    }

    // Counted per call: a loud sample anywhere in it restarts the count.
    quietWrites = loudest < kSilence ? std::min(quietWrites + std::max(count, 0), n) : 0;
}

} // namespace vorl
