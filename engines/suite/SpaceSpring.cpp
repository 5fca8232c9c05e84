// SPRING, the spring tank type of SPACE: four delay lines with a slow random
// walk on their lengths, each followed by 80 allpass stages (the dispersion
// that makes a spring chirp), a short dispersive chirp loop beside them,
// band-limiting filters on the way in and out, and a saturator in every
// write-back so even a frozen tank stays bounded. Shares the predelay, the
// size smoothing and reset with the network types in SpaceReverb.cpp.

#include "engines/dsp/Dsp.h"
#include "engines/suite/SpaceReverb.h"
#include "engines/suite/SuiteMath.h"

#include <algorithm>
#include <cmath>

namespace vorl
{
namespace
{

using suite::follow;
using suite::onePole;

// lineMs is stretched by the size factor, 0.6 to 1.4, so the first line spans 17.6 to 41 ms; the
// second tap keeps its offset at every size.
struct SpringLineShape
{
    double lineMs;   // at a size factor of 1
    double secondMs; // offset of the second tap
    float inputGain;
};

constexpr SpringLineShape springShapes[4] = {
    //  lineMs  secondMs inputGain
    {29.3, 1.7, 1.0f},
    {36.7, 2.15, -0.9f},
    {44.9, 2.6, 0.8f},
    {40.3, 3.05, -0.7f},
};

// prepare() sizes the dispersion rings from the same 80 stages and 32 slots written out as
// numbers, so a change here needs one there too.
constexpr int dispersionStages = 80;
constexpr int dispersionSlots = 32; // ring slots per stage; stage delays stay below this
constexpr float dispersionCoeff = 0.6f;
constexpr int chirpStages = 16;
constexpr float chirpCoeff = 0.55f;
constexpr double chirpMs = 10.841;
constexpr float sqrt2 = 1.4142135f;

// State-variable filter step, high pass computed first.
struct SvfOut
{
    float high, low;
};

// One step of a second-order filter that gives both outputs; sqrt2 as damping makes the response
// flat up to the corner. The caller works out the denominator, 1 + g * (g + sqrt2), once per call.
// `s` holds the two state values, so each filter in a chain and each channel needs a pair of its
// own.
inline SvfOut svf(float x, float g, float denominator, float* s) noexcept
{
    const float high = (x - (g + sqrt2) * s[0] - s[1]) / denominator;
    const float band = g * high + s[0];
    const float low = g * band + s[1];
    s[0] = g * high + band;
    s[1] = g * band + low;
    return {high, low};
}

// The sample written d + 1 samples ago (d >= 1), interpolated.
inline float readMasked(const float* b, int mask, int write, double d) noexcept
{
    // With write = 10 and d = 1.25 this takes 0.75 of slot 8 and 0.25 of slot 7. Masking also
    // wraps negative indices: -1 becomes the last slot.
    const int i = static_cast<int>(d);
    const float f = static_cast<float>(d - i);
    const float a = b[(write - 1 - i) & mask];
    return a + f * (b[(write - 2 - i) & mask] - a);
}

inline float svfCoeff(double hz, double sr) noexcept
{
    // The tangent places the corner exactly at `hz` but shoots up towards half the sample rate,
    // which is why the callers hold their low-pass corners to 0.45 of the rate.
    return std::tan(static_cast<float>(hz * suite::twoPi * 0.5 / sr));
}

} // namespace

int SpaceReverb::springStageDelay(double rate) noexcept
{
    // Keeps a stage near 0.11 ms at any rate, so the chirp stays in place: 5 samples at 44100 and
    // 48000, 11 at 96000. A delay longer than the 32-slot ring would wrap round to a much shorter
    // one.
    return std::clamp(static_cast<int>(std::lround(rate / 8800.0)), 1, dispersionSlots - 1);
}

float SpaceReverb::nextRandom() noexcept
{
    // drand48's multiplier and increment, modulo 2^48.
    seed = (seed * 25214903917ull + 11ull) & ((std::uint64_t{1} << 48) - 1);
    // Takes the upper 32 of the 48 bits, as the low bits of such a generator repeat after short
    // periods.
    const auto bits = static_cast<std::uint32_t>(seed >> 16);
    // Rounding to float can turn the largest values into 1, so the limit keeps the result below
    // it.
    return std::min(static_cast<float>(bits * (1.0 / 4294967296.0)), 0.9999999f);
}

// Each line has a loop of its own: read, 80 allpasses, damping, loss and a clipped write-back.
// Unlike the network's lines they never feed one another and meet only in the output mix.
void SpaceReverb::processSpring(const float* inputLeft, const float* inputRight, float* outputLeft,
                                float* outputRight, int count, const Params& params) noexcept
{
    if (springLines[0].buffer.empty())
        return;

    const double sr = sampleRate;
    const bool freeze = params.freeze;
    const int stageDelay = springStageDelay(sr);
    const float decay = suite::clampParam(params.decay, 0.2f, 6.0f);
    const double nyquistGuard = 0.45 * sr;
    // 7000 Hz without damping down to 3000 Hz at full; the guard takes over only at sample rates
    // below about 15.6 kHz.
    const double dampHz =
        std::min(7000.0 - 4000.0 * suite::clampParam(params.damping, 0.0f, 1.0f), nyquistGuard);
    const auto dampCoeff = static_cast<float>(onePole(dampHz, sr));
    const auto splitCoeff = static_cast<float>(onePole(2000.0, sr));
    const auto chirpDampCoeff = static_cast<float>(onePole(std::min(nyquistGuard, 7000.0), sr));
    const auto sizeGlide = static_cast<float>(onePole(2.0, sr));
    const int predelay = predelayOffset(params.predelay);
    const float gInHigh = svfCoeff(90.0, sr);
    const float gInLow = svfCoeff(std::min(nyquistGuard, 4800.0), sr);
    const float gOutHigh = svfCoeff(100.0, sr);
    const float gOutLow = svfCoeff(std::min(nyquistGuard, 5000.0), sr);
    // The walk strays at most 0.08 ms, about 3.5 samples at 44100.
    const float walkDepth = static_cast<float>(0.00008 * sr);
    const double startFactor = smoothedSize * 0.8 + 0.6;

    // Losses and the output normalisation follow the size at the start of
    // the call; the dispersion counts as 120 stage delays of line length.
    float loss[4];
    float chirpLoss = 1.0f;
    double meanEnergy = 0.0;
    for (int k = 0; k < 4; ++k)
    {
        loss[k] = 1.0f;
        if (!freeze)
        {
            // For the first line at factor 1, 44100 and a decay of 2 s this is 1292 + 600 samples,
            // a loss of 0.862 per pass.
            const double samples = springShapes[k].lineMs * startFactor * 0.001 * sr + 120.0 * stageDelay;
            loss[k] = static_cast<float>(std::pow(10.0, -3.0 * samples / sr / decay));
        }
        // A loop with gain `loss` builds up an energy of 1 / (1 - loss^2). Freeze makes the loss
        // 1, where that would divide by zero, so the energy is capped at 10000.
        const double rest = 1.0 - static_cast<double>(loss[k]) * loss[k];
        meanEnergy += (rest <= 0.0001 ? 10000.0 : 1.0 / rest) / 4.0;
    }
    // The chirp loop dies away in 0.45 of the decay time, ahead of the main lines.
    if (!freeze)
        chirpLoss = static_cast<float>(std::pow(10.0, -3.0 * chirpMs * startFactor * 0.001 / (0.45 * decay)));
    // Longer decays hold more energy and are turned down, gently because of the small power: a
    // mean energy of 3 gives 0.35, and a frozen tank hits the lower limit at 0.3 * 0.35 = 0.105.
    const auto gain = static_cast<float>(std::clamp(std::pow(3.0 / meanEnergy, 0.2), 0.3, 1.3) * 0.35) *
                      suite::finiteOrZero(params.level);

    double secondTap[4];
    for (int k = 0; k < 4; ++k)
        secondTap[k] = springShapes[k].secondMs * 0.001 * sr;

    const float sizeTarget = suite::clampParam(params.size, 0.0f, 1.0f);
    const float denomInHigh = 1.0f + gInHigh * (gInHigh + sqrt2);
    const float denomInLow = 1.0f + gInLow * (gInLow + sqrt2);
    const float denomOutHigh = 1.0f + gOutHigh * (gOutHigh + sqrt2);
    const float denomOutLow = 1.0f + gOutLow * (gOutLow + sqrt2);
    // Very low sample rates give lines shorter than the read guard.
    const double longestLine = std::max(1, springLines[0].mask - 512);
    const double longestChirp = chirpMask - 8;
    float* ringIn = dispersionIn.data();
    float* ringOut = dispersionOut.data();
    float loudest = 0.0f;

    for (int s = 0; s < count; ++s)
    {
        follow(smoothedSize, sizeTarget, sizeGlide);
        const double factor = smoothedSize * 0.8 + 0.6;

        const float input =
            freeze ? 0.0f : (suite::inputSample(inputLeft, s) + suite::inputSample(inputRight, s)) * 0.5f;
        loudest = std::max(loudest, std::abs(input));
        float conditioned = svf(predelayed(input, predelay), gInHigh, denomInHigh, springIn[0]).high;
        // Two low passes in a row double the slope. Each has its own state pair, though they share
        // a coefficient.
        conditioned = svf(conditioned, gInLow, denomInLow, springIn[1]).low;
        conditioned = svf(conditioned, gInLow, denomInLow, springIn[2]).low;
        // Since 0.625 * 1.6 = 1, quiet input passes unchanged while loud input levels off at
        // 0.625.
        const float drive = 0.625f * std::tanh(1.6f * conditioned);

        float y[4];
        for (int k = 0; k < 4; ++k)
        {
            SpringLine& line = springLines[k];
            // The walk moves in straight ramps of 0.05 to 0.17 s. Testing for 1 before counting
            // down gives exactly `length` steps, so the offset arrives at its target just as the
            // next one is drawn.
            if (line.walkCountdown-- <= 1)
            {
                const float r1 = nextRandom();
                const int length = std::max(1, static_cast<int>((r1 * 0.12 + 0.05) * sr));
                const float r2 = nextRandom();
                const float target = (2.0f * r2 - 1.0f) * walkDepth;
                line.walkCountdown = length;
                line.walkStep = (target - line.walkOffset) / static_cast<float>(length);
            }
            line.walkOffset += line.walkStep;

            // The 1 is taken off because readMasked() returns the sample written d + 1 samples
            // ago.
            const double delay = std::clamp(
                springShapes[k].lineMs * factor * 0.001 * sr + line.walkOffset - 1.0, 1.0, longestLine);
            const float a = readMasked(line.buffer.data(), line.mask, line.write, delay);
            const float b = readMasked(line.buffer.data(), line.mask, line.write, delay + secondTap[k]);
            // The tap weights, 0.8333 * (1 + 0.2), add up to 1, so the second tap can't push the
            // loop gain above `loss`. The input joins after the read and is heard once it has
            // passed the dispersion, without waiting for the line.
            y[k] = 0.8333333f * (a + 0.2f * b) + springShapes[k].inputGain * drive;
        }

        // 80 allpass stages of stageDelay samples per line, the four lines
        // side by side in each slot.
        const int now = dispersionPos;
        const int then = (now - stageDelay) & (dispersionSlots - 1);
        for (int stage = 0; stage < dispersionStages; ++stage)
        {
            // Sample k of a stage's slot sits at (stage * 32 + slot) * 4 + k; all stages share the
            // one ring position.
            const int base = stage * dispersionSlots;
            float* inNow = ringIn + (base + now) * 4;
            float* outNow = ringOut + (base + now) * 4;
            const float* inThen = ringIn + (base + then) * 4;
            const float* outThen = ringOut + (base + then) * 4;
            float next[4];
            for (int k = 0; k < 4; ++k)
                next[k] = -dispersionCoeff * y[k] + inThen[k] + dispersionCoeff * outThen[k];
            for (int k = 0; k < 4; ++k)
            {
                // The stage's input has to be stored before y is replaced by its output, which is
                // the input of the next stage.
                inNow[k] = y[k];
                outNow[k] = next[k];
                y[k] = next[k];
            }
        }

        for (int k = 0; k < 4; ++k)
        {
            SpringLine& line = springLines[k];
            // Runs during freeze too, though its result is unused then, so the filter is up to
            // date when the freeze ends.
            follow(line.damp, y[k], dampCoeff);
            const float held = freeze ? y[k] : line.damp;
            // Halving before the clip and doubling after it lets the line swing twice as far
            // before it is limited.
            line.buffer[line.write] = 2.0f * softClip(0.5f * loss[k] * held);
            loudest = std::max(loudest, std::abs(line.buffer[line.write]));
            line.write = (line.write + 1) & line.mask;
        }

        follow(chirpSplit, drive, splitCoeff);
        const double chirpDelay = std::clamp(factor * chirpMs * 0.001 * sr - 1.0, 1.0, longestChirp);
        // Only what lies above the 2 kHz split enters the chirp loop.
        float chirp = (drive - chirpSplit) + readMasked(chirpLine.data(), chirpMask, chirpWrite, chirpDelay);
        for (int i = 0; i < chirpStages; ++i)
        {
            // One-sample allpass with the coefficient's sign opposite to the main stages. It
            // delays lows by 0.29 samples and the top of the band by 3.4, so over 16 stages highs
            // trail lows by about 50 samples, and more on each round.
            const float out = chirpCoeff * chirp + chirpAllpassIn[i] - chirpCoeff * chirpAllpassOut[i];
            chirpAllpassIn[i] = chirp;
            chirpAllpassOut[i] = out;
            chirp = out;
        }
        follow(chirpDamp, chirp, chirpDampCoeff);
        const float chirpHeld = freeze ? chirp : chirpDamp;
        chirpLine[chirpWrite] = 2.0f * softClip(0.5f * chirpLoss * chirpHeld);
        loudest = std::max(loudest, std::abs(chirpLine[chirpWrite]));
        chirpWrite = (chirpWrite + 1) & chirpMask;

        // The first line is heard only on the left and the second only on the right. The other two
        // and the chirp enter both sides with opposite signs, which widens the image and cancels
        // them in a mono sum.
        float wet[2] = {y[0] + 0.6f * y[2] - 0.45f * y[3] + 0.35f * chirp,
                        y[1] - 0.6f * y[2] + 0.45f * y[3] - 0.35f * chirp};
        for (int c = 0; c < 2; ++c)
        {
            wet[c] = svf(wet[c], gOutHigh, denomOutHigh, springOut[0][c]).high;
            wet[c] = svf(wet[c], gOutLow, denomOutLow, springOut[1][c]).low;
            wet[c] = svf(wet[c], gOutLow, denomOutLow, springOut[2][c]).low;
        }
        outputLeft[s] += gain * wet[0];
        outputRight[s] += gain * wet[1];

        // Moves on only after all 80 stages have used this slot.
        dispersionPos = (now + 1) & (dispersionSlots - 1);
    }

    // SPRING never feeds the shimmer path; a later SHIMMER starts clean.
    shimmerFeed = 0.0f;
    countQuiet(loudest, count);
}

} // namespace vorl
