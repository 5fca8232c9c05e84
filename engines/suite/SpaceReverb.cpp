/*
 * Runs the delay network behind every type except SPRING, and holds the set-up, reset and silence
 * tracking that the spring model also uses. process() picks a routine by type. In the network each
 * sample passes the predelay and four allpasses in series, then joins eight delay lines whose
 * damped outputs are mixed with each other and written back. Sizes glide per sample, while the
 * other settings are read once per call. prepare() has to come first, because process() returns at
 * once while the lines are empty. Both models end a call in countQuiet(), and isSilent() relies on
 * that count.
 */
#include "engines/suite/SpaceReverb.h"

#include "engines/dsp/Dsp.h"
#include "engines/suite/SuiteMath.h"

#include <algorithm>
#include <cmath>

namespace vorl
{

// One row per type. SPRING's row is kept for the table's sake; the spring
// model has constants of its own.
struct SpaceReverb::Shape
{
    // Line lengths are scaled by sizeBase + size * sizeSpan, so HALL runs from 0.4 to 2.2 and ROOM
    // from 0.22 to 0.77.
    double sizeBase;
    double sizeSpan;
    // Coefficient of the four input allpasses; it has to stay below 1 or their feedback would
    // grow.
    float diffusion;
    float modDepth; // samples
    // Multiplies the damping setting before the clamp to 1, so ROOM's 1.15 is fully damped from a
    // setting of about 0.87.
    float dampScale;
    float maxDecay; // seconds
};

namespace
{

using suite::follow;
using suite::fraction;
using suite::twoPi;

// Network line lengths in ms at a size scale of 1.
constexpr double lineMs[8] = {29.7, 37.1, 41.1, 43.7, 53.3, 59.1, 67.9, 73.1};
// The same at the largest scale (2.2), as the line buffers are sized.
constexpr double longestLineMs[8] = {65.34, 81.62, 90.42, 96.14, 117.26, 130.02, 149.38, 160.82};
// Tied to longestLineMs, which is lineMs times this value (29.7 * 2.2 = 65.34). HALL and CLOUD
// reach it exactly at full size; a row whose base and span add up to more would be cut off here.
constexpr double largestScale = 2.2;
constexpr double diffuserMs[4] = {4.77, 3.59, 12.73, 9.31};
// Scales the output of hadamard8, which multiplies the energy by 8, back to the energy that went
// in. Without it the feedback loop would gain on every pass.
constexpr float invSqrt8 = 0.35355338f;
constexpr float inputToLines = 0.35f;
constexpr float wetGain = 0.3f;
constexpr float shimmerWet = 0.7f;

// Linear read at position p, 0 <= p < n.
inline float readLinear(const float* ring, int n, double p) noexcept
{
    // The neighbour of the last slot is slot 0, so a position between n - 1 and n blends across
    // the seam of the ring.
    const int i = static_cast<int>(p);
    const float f = static_cast<float>(p - i);
    const float a = ring[i];
    const float b = ring[i + 1 == n ? 0 : i + 1];
    return a + f * (b - a);
}

// 8-point Walsh-Hadamard transform in Sylvester order, in place.
inline void hadamard8(float* v) noexcept
{
    // Three passes of sums and differences at strides 1, 2 and 4 take the place of an 8 by 8
    // matrix product. An input of 1 followed by seven zeros comes out as eight ones: each line
    // feeds all the others equally.
    for (int h = 1; h < 8; h <<= 1)
        for (int i = 0; i < 8; i += h << 1)
            for (int k = i; k < i + h; ++k)
            {
                const float a = v[k], b = v[k + h];
                v[k] = a + b;
                v[k + h] = a - b;
            }
}

} // namespace

const SpaceReverb::Shape& SpaceReverb::shapeOf(int type) noexcept
{
    // Rows are picked by number, so their order has to follow the Type enum.
    static const SpaceReverb::Shape shapes[] = {
        //  sizeBase sizeSpan diffusion modDepth dampScale maxDecay
        {0.4, 1.8, 0.65f, 6.0f, 1.0f, 30.0f},    // HALL
        {0.22, 0.55, 0.6f, 2.0f, 1.15f, 2.5f},   // ROOM
        {0.35, 0.75, 0.78f, 3.0f, 0.35f, 30.0f}, // PLATE
        {0.18, 0.3, 0.55f, 1.0f, 0.6f, 6.0f},    // SPRING
        {0.6, 1.55, 0.7f, 8.0f, 0.7f, 30.0f},    // SHIMMER
        {0.8, 1.4, 0.8f, 28.0f, 0.9f, 30.0f},    // CLOUD
    };
    return shapes[std::clamp(type, 0, 5)];
}

SpaceReverb::~SpaceReverb() = default;

void SpaceReverb::prepare(double rate)
{
    // Written as a test for greater than zero so that a NaN rate falls back to 44100 as well.
    sampleRate = rate > 0.0 ? rate : 44100.0;
    const double sr = sampleRate;

    // Holds 260 ms, a little more than the 250 ms that predelayOffset() allows.
    predelayLine.assign(static_cast<std::size_t>(sr * 0.26) + 8, 0.0f);
    for (int i = 0; i < 4; ++i)
    {
        // Each allpass ring is exactly as long as its delay, 210 samples for 4.77 ms at 44100, so
        // one position serves for both reading and writing. At least one slot is kept because the
        // loop indexes the ring without checking.
        diffuserLen[i] = std::max(1, static_cast<int>(std::lround(sr * diffuserMs[i] / 1000.0)));
        diffusers[i].assign(static_cast<std::size_t>(diffuserLen[i]), 0.0f);
    }
    // The 64 extra samples take the modulation on top of the longest delay; CLOUD adds up to 28 *
    // 1.16 = 32.5 samples.
    for (int j = 0; j < 8; ++j)
        lines[j].assign(static_cast<std::size_t>(sr * longestLineMs[j] / 1000.0) + 64, 0.0f);
    shimmerLine.assign(static_cast<std::size_t>(sr * 0.1) + 8, 0.0f);

    // Spring and chirp rings wrap by masking the index, which needs a power of two. At 44100 the
    // spring lines ask for about 5356 samples and get 8192, with a mask of 8191.
    auto powerOfTwoAtLeast = [](std::size_t n)
    {
        std::size_t p = 1;
        while (p < n)
            p <<= 1;
        return p;
    };
    const std::size_t springLength = powerOfTwoAtLeast(static_cast<std::size_t>(sr * 0.12) + 64);
    for (SpringLine& line : springLines)
    {
        line.buffer.assign(springLength, 0.0f);
        line.mask = static_cast<int>(springLength) - 1;
    }
    // 80 stages of 32 slots for 4 lines, 10240 floats at every rate. These must agree with
    // dispersionStages and dispersionSlots in SpaceSpring.cpp, which index the rings without a
    // bounds check.
    constexpr std::size_t dispersionSize = 80 * 32 * 4;
    dispersionIn.assign(dispersionSize, 0.0f);
    dispersionOut.assign(dispersionSize, 0.0f);
    const std::size_t chirpLength = powerOfTwoAtLeast(static_cast<std::size_t>(sr * 0.05) + 64);
    chirpLine.assign(chirpLength, 0.0f);
    chirpMask = static_cast<int>(chirpLength) - 1;

    lossDecay = -1.0; // the cached losses belong to the old rate

    std::size_t span = predelayLine.size() + shimmerLine.size() + dispersionIn.size() + chirpLine.size();
    for (const auto& d : diffusers)
        span += d.size();
    for (const auto& line : lines)
        span += line.size();
    for (const SpringLine& line : springLines)
        span += line.buffer.size();
    memorySpan = static_cast<int>(span);
    // Has to follow memorySpan, since reset() copies it into the quiet count to mark the fresh
    // buffers as silent.
    reset();
}

void SpaceReverb::countQuiet(float loudest, int count) noexcept
{
    // One loud sample restarts the count for the whole block. A negative count adds nothing, and
    // the cap at memorySpan is the value isSilent() waits for.
    quietSamples = loudest < kSilence ? std::min(quietSamples + std::max(count, 0), memorySpan) : 0;
}

bool SpaceReverb::isSilent() const noexcept
{
    // The count covers only what sits in the rings; the filter memories can ring on by themselves
    // and are tested one by one below. Before prepare() both numbers are 0, so the test passes.
    if (quietSamples < memorySpan)
        return false;
    const auto quiet = [](float x) { return std::abs(x) < kSilence; };
    bool silent = std::all_of(lineDamp.begin(), lineDamp.end(), quiet) &&
                  std::all_of(chirpAllpassIn.begin(), chirpAllpassIn.end(), quiet) &&
                  std::all_of(chirpAllpassOut.begin(), chirpAllpassOut.end(), quiet) && quiet(chirpSplit) &&
                  quiet(chirpDamp) && quiet(shimmerFeed) && quiet(shimmerLow) && quiet(shimmerOut);
    for (const auto& stage : springIn)
        silent = silent && quiet(stage[0]) && quiet(stage[1]);
    for (const auto& stage : springOut)
        for (const auto& channel : stage)
            silent = silent && quiet(channel[0]) && quiet(channel[1]);
    for (const SpringLine& line : springLines)
        silent = silent && quiet(line.damp);
    return silent;
}

// Clears every ring in full, so the cost grows with the sample rate; process() pays it on a change
// of type. The cached line losses may stay, as they depend on delay and decay and not on the
// signal.
void SpaceReverb::reset() noexcept
{
    auto silence = [](std::vector<float>& buffer) { std::fill(buffer.begin(), buffer.end(), 0.0f); };

    silence(predelayLine);
    predelayWrite = 0;
    for (auto& d : diffusers)
        silence(d);
    diffuserPos.fill(0);
    for (auto& line : lines)
        silence(line);
    lineWrite.fill(0);
    lineDamp.fill(0.0f);
    modPhase = 0.0;
    modPhase2 = 0.0;

    for (SpringLine& line : springLines)
    {
        silence(line.buffer);
        line.write = 0;
        line.damp = 0.0f;
        line.walkOffset = 0.0f;
        line.walkStep = 0.0f;
        // Zero makes the next sample draw a new random walk target at once.
        line.walkCountdown = 0;
    }
    silence(dispersionIn);
    silence(dispersionOut);
    dispersionPos = 0;
    silence(chirpLine);
    chirpWrite = 0;
    chirpAllpassIn.fill(0.0f);
    chirpAllpassOut.fill(0.0f);
    chirpSplit = chirpDamp = 0.0f;
    for (auto& stage : springIn)
        stage[0] = stage[1] = 0.0f;
    for (auto& stage : springOut)
        for (auto& channel : stage)
            channel[0] = channel[1] = 0.0f;

    silence(shimmerLine);
    shimmerWrite = 0;
    shimmerPhase = 0.0;
    shimmerFeed = shimmerLow = shimmerOut = 0.0f;
    quietSamples = memorySpan;
}

SpaceReverb::BufferSizes SpaceReverb::getBufferSizes() const noexcept
{
    BufferSizes sizes;
    sizes.predelay = static_cast<int>(predelayLine.size());
    sizes.diffusers = diffuserLen;
    for (int j = 0; j < 8; ++j)
        sizes.lines[j] = static_cast<int>(lines[j].size());
    sizes.shimmer = static_cast<int>(shimmerLine.size());
    sizes.springLine = static_cast<int>(springLines[0].buffer.size());
    sizes.dispersion = static_cast<int>(dispersionIn.size());
    sizes.chirp = static_cast<int>(chirpLine.size());
    return sizes;
}

int SpaceReverb::predelayOffset(float milliseconds) const noexcept
{
    const int length = static_cast<int>(predelayLine.size());
    const auto samples =
        static_cast<int>(suite::clampParam(milliseconds, 0.0f, 250.0f) * sampleRate / 1000.0);
    // Cut to whole samples: 18 ms at 44100 is 793.8 and gives 793. The upper limit keeps the
    // offset inside the ring, so predelayed() needs to wrap only once.
    return std::clamp(samples, 0, length - 2);
}

float SpaceReverb::predelayed(float input, int offset) noexcept
{
    const int length = static_cast<int>(predelayLine.size());
    // Written before the read so that an offset of 0 returns the input itself.
    predelayLine[predelayWrite] = input;
    int read = predelayWrite - offset;
    if (read < 0)
        read += length;
    const float out = predelayLine[read];
    predelayWrite = predelayWrite + 1 == length ? 0 : predelayWrite + 1;
    return out;
}

void SpaceReverb::process(const float* inputLeft, const float* inputRight, float* outputLeft,
                          float* outputRight, int count, const Params& params) noexcept
{
    if (lines[0].empty())
        return;

    // Numbers out of range run as the nearest type, so 9 plays as CLOUD.
    const int type = std::clamp(params.type, 0, 5);
    // The models share the predelay and size smoothing but keep their tails in different buffers,
    // so everything is cleared before the new type runs.
    if (type != currentType)
    {
        currentType = type;
        reset();
    }

    const Shape& shape = shapeOf(type);
    switch (type)
    {
    case spring:
        processSpring(inputLeft, inputRight, outputLeft, outputRight, count, params);
        break;
    case shimmer:
        // The two flags are template arguments, so the shimmer and cloud branches are settled at
        // compile time and not tested per sample.
        processNetwork<true, false>(inputLeft, inputRight, outputLeft, outputRight, count, params, shape);
        break;
    case cloud:
        processNetwork<false, true>(inputLeft, inputRight, outputLeft, outputRight, count, params, shape);
        break;
    default:
        processNetwork<false, false>(inputLeft, inputRight, outputLeft, outputRight, count, params, shape);
        break;
    }
}

template <bool isShimmer, bool isCloud>
void SpaceReverb::processNetwork(const float* inputLeft, const float* inputRight, float* outputLeft,
                                 float* outputRight, int count, const Params& params,
                                 const Shape& shape) noexcept
{
    const double sr = sampleRate;
    const bool freeze = params.freeze;
    const auto sizeGlide = static_cast<float>(suite::onePole(2.0, sr));
    // A ROOM asked for 10 seconds gets 2.5.
    const float decay = suite::clampParam(params.decay, 0.2f, shape.maxDecay);
    const float damping =
        std::clamp(suite::clampParam(params.damping, 0.0f, 1.0f) * shape.dampScale, 0.0f, 1.0f);
    // Runs from 1 without damping to 0.15 at full damping. Freeze takes the undamped value, as a
    // held tail would otherwise grow duller on each pass.
    const float dampCoeff = freeze ? 1.0f : 1.0f - 0.85f * damping;
    const auto shimmerHighPass = static_cast<float>(suite::onePole(300.0, sr));
    const int predelay = predelayOffset(params.predelay);
    // Sweep of the pitch shifter's read heads, 45 ms or 1984.5 samples at 44100.
    const double window = 0.045 * sr;
    const double modStep = (isCloud ? 0.17 : 0.31) / sr;

    if (count <= 0)
        return;

    const float sizeTarget = suite::clampParam(params.size, 0.0f, 1.0f);
    const float level = suite::finiteOrZero(params.level);
    const float g = shape.diffusion;
    const float modDepth = shape.modDepth;

    // The cached losses hold for one decay time only. A delay of -1 never matches a real one,
    // which is at least 2, so each line works out its loss afresh.
    if (static_cast<double>(decay) != lossDecay)
    {
        lossDecay = decay;
        lossDelay.fill(-1.0);
    }
    // Power of ten lost per sample of delay, set so that the signal falls by 60 dB in `decay`
    // seconds. With 2 s at 44100, a line of 4410 samples gets 10^-0.15 = 0.708 per pass, and its
    // 20 passes in 2 s make 10^-3.
    const double lossExponent = -3.0 / (sr * decay);

    double samplesPerScale[8];
    int lineLength[8];
    float* line[8];
    for (int j = 0; j < 8; ++j)
    {
        samplesPerScale[j] = lineMs[j] * sr / 1000.0;
        lineLength[j] = static_cast<int>(lines[j].size());
        line[j] = lines[j].data();
    }
    const int shimmerLength = static_cast<int>(shimmerLine.size());
    float loudest = 0.0f;

    for (int s = 0; s < count; ++s)
    {
        // Gliding per sample moves the read positions gradually, where a jump in length would
        // click.
        follow(smoothedSize, sizeTarget, sizeGlide);
        const double scale = std::min(smoothedSize * shape.sizeSpan + shape.sizeBase, largestScale);

        float input =
            freeze ? 0.0f : (suite::inputSample(inputLeft, s) + suite::inputSample(inputRight, s)) * 0.5f;
        // Cleared for each sample so that a frozen SHIMMER adds no shifted voice and isSilent()
        // meets no stale value.
        shimmerOut = 0.0f;

        if constexpr (isShimmer)
        {
            // While frozen the shifter stands still: ring, phase and filter keep their values
            // until the freeze ends.
            if (!freeze)
            {
                // Two read heads whose delays shrink by one sample per
                // sample play an octave up; triangular windows half a cycle
                // apart hide the jump back of each head.
                shimmerLine[shimmerWrite] = shimmerFeed;
                const double u = fraction(shimmerPhase);
                const double u2 = fraction(shimmerPhase + 0.5);
                // The delay falls from the window plus 2 samples down to 2 as u goes from 0 to 1.
                // The 2 spare samples keep both points of the interpolation on slots already
                // written.
                const float a =
                    readLinear(shimmerLine.data(), shimmerLength,
                               suite::wrapPosition(shimmerWrite - ((1.0 - u) * window + 2.0), shimmerLength));
                const float b = readLinear(
                    shimmerLine.data(), shimmerLength,
                    suite::wrapPosition(shimmerWrite - ((1.0 - u2) * window + 2.0), shimmerLength));
                // The two weights add up to 1: at u = 0.25 both heads count half, and at u = 0 the
                // first is mute while it jumps.
                const float shifted = a * static_cast<float>(1.0 - std::abs(2.0 * u - 1.0)) +
                                      b * static_cast<float>(1.0 - std::abs(2.0 * u2 - 1.0));
                shimmerWrite = shimmerWrite + 1 == shimmerLength ? 0 : shimmerWrite + 1;
                shimmerPhase = fraction(shimmerPhase + 1.0 / window);
                follow(shimmerLow, shifted, shimmerHighPass);
                // Subtracting the low-passed copy leaves a high pass at 300 Hz, which keeps lows
                // and any offset from circulating through the shifter.
                shimmerOut = shifted - shimmerLow;
                // The shifted tail goes back into the network's input, so each round climbs
                // another octave; the clip limits what this outer loop can add.
                input += softClip(2.0f * shimmerOut);
            }
        }

        loudest = std::max(loudest, std::abs(input));
        float x = predelayed(input, predelay);
        for (int i = 0; i < 4; ++i)
        {
            float* d = diffusers[i].data();
            int& p = diffuserPos[i];
            // Allpass step: the old ring value is read first, then replaced. With g = 0.65 a
            // single 1 comes out as -0.65, then 0.5775 one ring length later, then 0.375, which
            // spreads the input in time without colouring its spectrum.
            const float y = -g * x + d[p];
            d[p] = g * y + x;
            p = p + 1 == diffuserLen[i] ? 0 : p + 1;
            x = y;
        }
        const float mixIn = inputToLines * x;

        const auto s1 = static_cast<float>(std::sin(twoPi * modPhase));
        const auto s2 = static_cast<float>(std::sin(twoPi * modPhase2 + 1.1));
        modPhase = fraction(modPhase + modStep);
        modPhase2 = fraction(modPhase2 + 1.53 * modStep);

        float t[8];
        for (int j = 0; j < 8; ++j)
        {
            double delay = samplesPerScale[j] * scale;
            if constexpr (isCloud)
                delay += (0.6f + 0.08f * j) * modDepth * ((j & 1) != 0 ? s1 : s2);
            else if (j == 0)
                delay += modDepth * s1;
            else if (j == 5)
                delay += modDepth * s2;
            // A delay under 1 would blend in the slot about to be written, which still holds the
            // oldest sample. The upper limit stops the read from running past the oldest one.
            delay = std::clamp(delay, 2.0, static_cast<double>(lineLength[j] - 4));

            const float out =
                readLinear(line[j], lineLength[j], suite::wrapPosition(lineWrite[j] - delay, lineLength[j]));
            follow(lineDamp[j], out, dampCoeff);
            float loss = 1.0f;
            if (!freeze)
            {
                if (delay != lossDelay[j])
                {
                    lossDelay[j] = delay;
                    lossValue[j] = std::pow(10.0f, static_cast<float>(lossExponent * delay));
                }
                loss = lossValue[j];
            }
            t[j] = lineDamp[j] * loss;
        }

        // Tapped after damping and loss but before the mixing, with even lines on the left and odd
        // lines on the right.
        const float wetLeft = wetGain * (t[0] + t[2] + t[4] + t[6]);
        const float wetRight = wetGain * (t[1] + t[3] + t[5] + t[7]);

        hadamard8(t);
        for (int k = 0; k < 8; ++k)
        {
            // The input enters the odd lines inverted, so its first echoes reach left and right
            // with opposite signs and the mono input spreads out.
            line[k][lineWrite[k]] = t[k] * invSqrt8 + ((k & 1) == 0 ? mixIn : -mixIn);
            loudest = std::max(loudest, std::abs(line[k][lineWrite[k]]));
            lineWrite[k] = lineWrite[k] + 1 == lineLength[k] ? 0 : lineWrite[k] + 1;
        }

        // Leaves out `extra`, so the shifted voice gets back to the shifter only by way of the
        // network. The next sample picks this value up.
        shimmerFeed = (wetLeft + wetRight) * 0.5f;
        const float extra = isShimmer ? shimmerWet * shimmerOut : 0.0f;
        outputLeft[s] += level * (wetLeft + extra);
        outputRight[s] += level * (wetRight + extra);
    }
    countQuiet(loudest, count);
}

} // namespace vorl
