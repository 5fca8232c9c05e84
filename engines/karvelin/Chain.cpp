// THE KARVELIN's effects chain, one control block at a time, in place:
// high pass, HEAT with ESCORIA and BITS, TAPS and the layer's own level on
// the voices alone; then the winds (plain, and through the second filter when
// routed TO FILTER); then ECHO, SPACE and the master stage on the sum.
//
// Every section reads its coefficients once per call. Sections that are off
// and faded out cost nothing; TAPS, ECHO and SPACE fade in and out over
// 20 ms and are cleared the moment they reach silence, so switching one back
// on never replays an old tail.

#include "engines/karvelin/Chain.h"
#include "engines/karvelin/ParamIndex.h"

#include "engines/dsp/Dsp.h"
#include "engines/karvelin/Engine.h"
#include "engines/karvelin/Lanes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

namespace vorl::karvelin::chain
{

namespace
{

// The values the chain reads.

constexpr double kTwoPi = 6.283185307179586;
constexpr double kFadeSeconds = 0.02;
constexpr float kDcPole = 0.9995f;
constexpr float kMaxOwnLevel = 1.25f; // top of KARVELIN LEVEL
constexpr float kMaxOutputDb = 12.0f; // top of OUT

constexpr int kLeft = 0;
constexpr int kRight = 1;

// A fade that has never been set starts where its switch stands, so a
// section that is on at start-up is heard at once.
void settleFade(float& fade, bool on) noexcept
{
    if (fade < 0.0f)
        fade = on ? 1.0f : 0.0f;
}

void moveFade(float& fade, bool on, float step) noexcept
{
    fade = on ? std::min(fade + step, 1.0f) : std::max(fade - step, 0.0f);
}

// Linear read between a position's two neighbouring samples of a ring.
float readLine(const std::vector<float>& line, double position) noexcept
{
    const auto size = static_cast<int>(line.size());
    const int i0 = std::min(static_cast<int>(position), size - 1);
    const int i1 = i0 + 1 < size ? i0 + 1 : 0;
    const auto frac = static_cast<float>(position - i0);
    return line[static_cast<std::size_t>(i0)] +
           (line[static_cast<std::size_t>(i1)] - line[static_cast<std::size_t>(i0)]) * frac;
}

// The master gain of OUT in dB, worked out again only when OUT moves.
float outputGain(Engine& e, float output) noexcept
{
    const auto bits = std::bit_cast<std::uint32_t>(output);
    if (!e.outputGainKnown || e.outputGainBits != bits)
    {
        e.outputGainKnown = true;
        e.outputGainBits = bits;
        e.outputGainValue = output > -100.0f ? std::pow(10.0f, std::min(output, kMaxOutputDb) / 20.0f) : 0.0f;
    }
    return e.outputGainValue;
}

// What ECHO and SPACE share: the fade, the input copies, processing into the
// block when fully on or into the wet buffers while fading, and the clearing
// once silent. `run` processes (inL, inR) into (outL, outR).
template <typename Run, typename Clear>
void fadedEffect(Engine& e, const Block& b, bool on, float& fade, Run&& run, Clear&& clear) noexcept
{
    settleFade(fade, on);
    if (!on && fade <= 0.0f)
        return;

    float* inL = e.scratch[2].data();
    float* inR = e.scratch[3].data();
    std::copy_n(b.channel[kLeft], b.count, inL);
    std::copy_n(b.channel[kRight], b.count, inR);

    if (on && fade >= 1.0f)
    {
        run(inL, inR, b.channel[kLeft], b.channel[kRight]);
    }
    else
    {
        std::fill(e.fxWetLeft.begin(), e.fxWetLeft.end(), 0.0f);
        std::fill(e.fxWetRight.begin(), e.fxWetRight.end(), 0.0f);
        run(inL, inR, e.fxWetLeft.data(), e.fxWetRight.data());

        const auto step = static_cast<float>(1.0 / (kFadeSeconds * b.sampleRate));
        for (int i = 0; i < b.count; ++i)
        {
            moveFade(fade, on, step);
            b.channel[kLeft][i] += fade * e.fxWetLeft[static_cast<std::size_t>(i)];
            b.channel[kRight][i] += fade * e.fxWetRight[static_cast<std::size_t>(i)];
        }
    }

    if (!on && fade <= 0.0f)
        clear();
}

// The three tap times glide towards their tempo-synced targets, kept inside
// a line of `lineLength` samples; a time not yet set jumps there.
void glideTapTimes(Engine& e, const Block& b, double bpm, int lineLength) noexcept
{
    const double secondsPerBeat = bpm > 20.0 ? 60.0 / bpm : 3.0;
    for (int k = 0; k < 3; ++k)
    {
        double target = divisionBeats(b.get(param::tap1Time + k)) * secondsPerBeat * b.sampleRate;
        target = target < 16.0 ? 16.0 : std::min(target, static_cast<double>(lineLength - 8));
        float& time = e.tapTimes[k];
        if (time > 0.0f)
            time += (static_cast<float>(target) - time) * 0.05f;
        else
            time = static_cast<float>(target);
    }
}

} // namespace

void highPass(Engine& e, const Block& b) noexcept
{
    const float hz = b.get(param::highPass);
    if (!(hz > 21.0f))
        return;

    const Svf svf{Svf::prewarp(std::min(0.45 * b.sampleRate, static_cast<double>(hz)), b.sampleRate), 1.41f};
    for (int ch = 0; ch < 2; ++ch)
    {
        float* x = b.channel[ch];
        auto& state = e.highPassState[ch];
        for (int i = 0; i < b.count; ++i)
        {
            float band = 0.0f, low = 0.0f;
            const float in = x[i];
            svf.tick(in, state[0], state[1], band, low);
            x[i] = in - svf.k * band - low;
        }
    }
}

// ESCORIA holds each taken sample for a while, BITS coarsens what it takes.
void escoriaAndBits(Engine& e, const Block& b) noexcept
{
    const bool heatOn = b.on(param::heatOn);
    const float escoria = heatOn ? std::clamp(b.get(param::escoria), 0.0f, 1.0f) : 0.0f;
    const float bits = heatOn ? std::clamp(b.get(param::bits), 0.0f, 1.0f) : 0.0f;
    if (!(escoria > 0.0f || bits > 0.0f))
        return;

    const float holdLength = 46.0f * escoria * escoria + 1.0f;
    const float steps = std::exp2(15.0f - 12.0f * bits);
    for (int i = 0; i < b.count; ++i)
    {
        e.holdCounter += 1.0f;
        if (e.holdCounter >= holdLength)
        {
            e.holdCounter -= holdLength;
            e.holdLeft = b.channel[kLeft][i];
            e.holdRight = b.channel[kRight][i];
            if (bits > 0.0f)
            {
                e.holdLeft = quantiseTo(e.holdLeft, steps);
                e.holdRight = quantiseTo(e.holdRight, steps);
            }
        }
        b.channel[kLeft][i] = e.holdLeft;
        b.channel[kRight][i] = e.holdRight;
    }
}

void heat(Engine& e, const Block& b) noexcept
{
    const bool heatOn = b.on(param::heatOn);
    const float amount = b.get(param::heat);
    // The glide keeps its target: one that is not a number reads as none.
    const float target = heatOn ? clampOrLow(amount, 0.0f, 1.0f) : 0.0f;
    if (!((heatOn && amount > 0.0f) || e.heatAmount > 0.001f))
        return;

    const Svf tone{Svf::prewarp(std::min(0.45 * b.sampleRate, static_cast<double>(b.get(param::heatTone))),
                                b.sampleRate),
                   1.0f};
    for (int i = 0; i < b.count; ++i)
    {
        e.heatAmount += (target - e.heatAmount) * 0.01f;
        const float a = e.heatAmount;
        const float drive = 36.0f * a * a + 1.0f;
        const float bias = 0.22f * a;
        const float norm = 1.3f / (0.65f * std::sqrt(drive) + 0.35f);
        const float offset = std::tanh(bias);
        const float mix = std::min(6.0f * a, 1.0f);
        for (int ch = 0; ch < 2; ++ch)
        {
            float& x = b.channel[ch][i];
            const float y = (std::tanh(x * drive + bias) - offset) * norm;
            float band = 0.0f, low = 0.0f;
            tone.tick(y, e.heatState[ch][0], e.heatState[ch][1], band, low);
            x += mix * (low - x);
        }
    }

    escoriaAndBits(e, b);
}

void taps(Engine& e, const Block& b, double bpm) noexcept
{
    const bool on = b.on(param::tapsOn);
    settleFade(e.tapsFade, on);
    const auto lineLength = static_cast<int>(e.tapsLeft.size());
    if (!(on || e.tapsFade > 0.0f) || lineLength < 24 || e.tapsRight.size() != e.tapsLeft.size())
        return;

    glideTapTimes(e, b, bpm, lineLength);

    float level[3];
    for (int k = 0; k < 3; ++k)
        level[k] = std::clamp(b.get(param::tap1Level + k), 0.0f, 1.0f);
    const float feedback = std::clamp(b.get(param::tapsFeedback), 0.0f, 0.95f);
    const auto lowCoeff = static_cast<float>(1.0 - std::exp(-kTwoPi * b.get(param::tapsTone) / b.sampleRate));
    const auto fadeStep = static_cast<float>(1.0 / (kFadeSeconds * b.sampleRate));

    // Tap 1 leans left, tap 2 right, tap 3 sits in the middle.
    constexpr float kPan[2][3] = {{0.95f, 0.35f, 0.7f}, {0.35f, 0.95f, 0.7f}};
    std::vector<float>* lines[2] = {&e.tapsLeft, &e.tapsRight};

    float loudest = 0.0f;
    for (int i = 0; i < b.count; ++i)
    {
        moveFade(e.tapsFade, on, fadeStep);
        for (int ch = 0; ch < 2; ++ch)
        {
            std::vector<float>& line = *lines[ch];
            float tap[3];
            for (int k = 0; k < 3; ++k)
            {
                double position = e.tapsWrite - static_cast<double>(e.tapTimes[k]);
                while (position < 0.0)
                    position += lineLength;
                tap[k] = readLine(line, position);
            }

            // Only the third tap feeds back, through its low-pass.
            e.tapsLow[ch] += (tap[2] - e.tapsLow[ch]) * lowCoeff;
            float& x = b.channel[ch][i];
            line[static_cast<std::size_t>(e.tapsWrite)] = x + feedback * softClip(e.tapsLow[ch]);
            loudest = std::max(loudest, std::abs(line[static_cast<std::size_t>(e.tapsWrite)]));
            x += e.tapsFade * (kPan[ch][0] * level[0] * tap[0] + kPan[ch][1] * level[1] * tap[1] +
                               kPan[ch][2] * level[2] * tap[2]);
        }
        e.tapsWrite = (e.tapsWrite + 1) % lineLength;
    }
    e.tapsQuiet = loudest < Engine::kSilence ? std::min(e.tapsQuiet + b.count, lineLength) : 0;

    if (!on && e.tapsFade <= 0.0f)
        e.clearTaps();
}

void ownLevel(Engine& e, const Block& b) noexcept
{
    // A level that is not a number reads as silence; the smoother must never
    // take it, or it would keep it for good.
    const float target =
        b.on(param::karvelinOn) ? clampOrLow(b.get(param::karvelinLevel), 0.0f, kMaxOwnLevel) : 0.0f;
    if (e.ownLevel < 0.0f)
        e.ownLevel = target;

    for (int i = 0; i < b.count; ++i)
    {
        e.ownLevel += (target - e.ownLevel) * 0.004f;
        float& l = b.channel[kLeft][i];
        float& r = b.channel[kRight][i];
        l *= e.ownLevel;
        r *= e.ownLevel;
        e.layerMeter = std::max({std::abs(r), std::abs(l), e.layerMeter * 0.9995f});
    }
}

void winds(const Engine& e, const Block& b) noexcept
{
    if (e.windMain[kLeft] == nullptr || e.windMain[kRight] == nullptr)
        return;

    for (int ch = 0; ch < 2; ++ch)
    {
        const float* wind = e.windMain[ch] + e.blockOffset;
        for (int i = 0; i < b.count; ++i)
            b.channel[ch][i] += wind[i];
    }
}

void toFilter(Engine& e, const Block& b) noexcept
{
    if (e.windToFilter[kLeft] == nullptr || e.windToFilter[kRight] == nullptr)
        return;

    const float drive = std::clamp(b.get(param::filterDrive), 0.0f, 1.0f);
    const float resonance = std::clamp(b.get(param::resonance), 0.0f, 1.0f);
    const bool fourPole = fourPoles(b.get(param::poles));
    const float driveGain = 1.0f + 5.0f * drive * drive;
    const float inGain = 0.55f * driveGain;
    const float outGain =
        (fourPole ? 1.0f + 0.9f * resonance : 1.0f) * 1.38f / (0.45f * std::sqrt(driveGain) + 0.55f);

    const float target =
        std::log2(clampOrLow(b.get(param::cutoff), 20.0f, std::numeric_limits<float>::max()));
    if (e.toFilterCutoff < 0.0f)
        e.toFilterCutoff = target;
    e.toFilterCutoff += (target - e.toFilterCutoff) * std::min(static_cast<float>(b.count) / 256.0f, 1.0f);

    const float split = std::clamp(b.get(param::split), -2.0f, 2.0f);
    for (int ch = 0; ch < 2; ++ch)
    {
        const float octaves = ch == kLeft ? -0.5f * split : 0.5f * split;
        double fc = std::exp2(static_cast<double>(e.toFilterCutoff + octaves));
        fc = fc < 20.0 ? 20.0 : std::min(fc, 0.3 * b.sampleRate);

        FilterState& s = e.toFilterState[ch];
        const float* in = e.windToFilter[ch] + e.blockOffset;
        float* out = b.channel[ch];

        if (fourPole)
        {
            const auto g = static_cast<float>(1.0 - std::exp(-kTwoPi * fc / b.sampleRate));
            for (int i = 0; i < b.count; ++i)
            {
                const float x = in[i] * inGain;
                float stageIn = softClip(x - 4.16f * resonance * (s.ladder[3] - 0.32f * x));
                for (int stage = 0; stage < 4; ++stage)
                {
                    s.ladder[stage] += g * (stageIn - s.ladderSat[stage]);
                    s.ladderSat[stage] = softClip(s.ladder[stage]);
                    stageIn = s.ladderSat[stage];
                }
                const float y = s.ladder[3] * outGain;
                if (std::isfinite(y))
                    out[i] += y;
                else
                    s = {};
            }
        }
        else
        {
            const Svf svf{Svf::prewarp(std::min(fc, 0.24 * b.sampleRate), b.sampleRate),
                          2.0f - 1.94f * resonance};
            for (int i = 0; i < b.count; ++i)
            {
                float band = 0.0f, low = 0.0f;
                const float before = s.svfBand;
                svf.tick(softClip(in[i] * inGain), s.svfBand, s.svfLow, band, low);
                // The band integrator saturates, which keeps high resonance
                // from running away.
                s.svfBand = 1.6f * softClip((2.0f * band - before) / 1.6f);
                const float y = low * outGain;
                if (std::isfinite(y))
                    out[i] += y;
                else
                    s = {};
            }
        }
    }
}

void echo(Engine& e, const Block& b, double bpm) noexcept
{
    TapeEcho::Params p;
    p.time = divisionBeats(b.get(param::echoTime)) * 60.0 / std::max(bpm, 20.0) * b.sampleRate;
    p.time = p.time < 32.0 ? 32.0 : std::min(p.time, 3.9 * b.sampleRate);
    p.feedback = b.get(param::echoFeedback);
    p.tone = 4500.0f;
    p.wow = 0.25f;
    p.pingPong = false;
    p.level = b.get(param::echoLevel);
    p.type = std::clamp(b.choice(param::echoType), 0, 3);

    fadedEffect(
        e, b, b.on(param::echoOn), e.echoFade,
        [&](const float* inL, const float* inR, float* outL, float* outR)
        { e.echo.process(inL, inR, outL, outR, b.count, p); },
        [&] { e.echo.clear(); });
}

void space(Engine& e, const Block& b) noexcept
{
    SpaceReverb::Params p;
    p.size = b.get(param::spaceSize);
    p.decay = b.get(param::spaceDecay);
    p.damping = 0.45f;
    p.predelay = 18.0f;
    p.freeze = false;
    p.level = b.get(param::spaceLevel);
    p.type = std::clamp(b.choice(param::spaceType), 0, 5);

    fadedEffect(
        e, b, b.on(param::spaceOn), e.spaceFade,
        [&](const float* inL, const float* inR, float* outL, float* outR)
        { e.space.process(inL, inR, outL, outR, b.count, p); },
        [&] { e.space.reset(); });
}

void master(Engine& e, const Block& b) noexcept
{
    // Both smoothers keep whatever target they are given, so neither may be
    // handed one that is not finite: NaN reads as the low end, and OUT
    // stops at the top of its range.
    const float targetGain = outputGain(e, b.get(param::output));
    const float width = clampOrLow(b.get(param::width), 0.0f, 2.0f);
    if (e.widthNow < 0.0f)
        e.widthNow = width;
    const auto widthStep = static_cast<float>(2.0 / (0.015 * b.sampleRate));

    for (int i = 0; i < b.count; ++i)
    {
        e.outGain += (targetGain - e.outGain) * 0.002f;
        e.widthNow += std::clamp(width - e.widthNow, -widthStep, widthStep);

        const float mid = (b.channel[kLeft][i] + b.channel[kRight][i]) * 0.5f;
        const float side = (b.channel[kLeft][i] - b.channel[kRight][i]) * 0.5f * e.widthNow;
        const float mixed[2] = {(mid + side) * e.outGain, (mid - side) * e.outGain};

        for (int ch = 0; ch < 2; ++ch)
        {
            auto& dc = e.dcState[ch];
            const float x = mixed[ch];
            const float y = x - dc[0] + kDcPole * dc[1];
            if (std::isfinite(y))
            {
                dc[0] = x;
                dc[1] = y;
                b.channel[ch][i] = outputClip(y);
            }
            else
            {
                // Start the blocker afresh so one bad sample is all that is lost.
                dc[0] = 0.0f;
                dc[1] = 0.0f;
                b.channel[ch][i] = 0.0f;
            }
        }
    }
}

void idle(Engine& e, const Block& b, double bpm) noexcept
{
    const int count = b.count;
    const auto fadeStep = static_cast<float>(1.0 / (kFadeSeconds * b.sampleRate));

    // HEAT's glide, and ESCORIA's counter in a block where HEAT runs. What
    // they hold stays zero on silence.
    const bool heatOn = b.on(param::heatOn);
    const float heatTarget = heatOn ? clampOrLow(b.get(param::heat), 0.0f, 1.0f) : 0.0f;
    if ((heatOn && b.get(param::heat) > 0.0f) || e.heatAmount > 0.001f)
    {
        for (int i = 0; i < count; ++i)
            e.heatAmount += (heatTarget - e.heatAmount) * 0.01f;

        const float escoria = heatOn ? std::clamp(b.get(param::escoria), 0.0f, 1.0f) : 0.0f;
        const float bits = heatOn ? std::clamp(b.get(param::bits), 0.0f, 1.0f) : 0.0f;
        if (escoria > 0.0f || bits > 0.0f)
        {
            const float holdLength = 46.0f * escoria * escoria + 1.0f;
            for (int i = 0; i < count; ++i)
            {
                e.holdCounter += 1.0f;
                if (e.holdCounter >= holdLength)
                    e.holdCounter -= holdLength;
            }
        }
    }

    // TAPS: the tap times glide, the fade moves and the write position runs
    // on over empty lines.
    const bool tapsOn = b.on(param::tapsOn);
    settleFade(e.tapsFade, tapsOn);
    const auto lineLength = static_cast<int>(e.tapsLeft.size());
    if ((tapsOn || e.tapsFade > 0.0f) && lineLength >= 24 && e.tapsRight.size() == e.tapsLeft.size())
    {
        glideTapTimes(e, b, bpm, lineLength);
        if (tapsOn ? e.tapsFade < 1.0f : e.tapsFade > 0.0f)
            for (int i = 0; i < count; ++i)
                moveFade(e.tapsFade, tapsOn, fadeStep);
        e.tapsWrite = (e.tapsWrite + count) % lineLength;
        if (!tapsOn && e.tapsFade <= 0.0f)
        {
            e.tapsWrite = 0;
            e.tapsLow[kLeft] = 0.0f;
            e.tapsLow[kRight] = 0.0f;
        }
    }

    // A glide that has arrived stays where it is, so its loop is left out.
    const float ownTarget =
        b.on(param::karvelinOn) ? clampOrLow(b.get(param::karvelinLevel), 0.0f, kMaxOwnLevel) : 0.0f;
    if (e.ownLevel < 0.0f)
        e.ownLevel = ownTarget;
    if (e.ownLevel != ownTarget)
        for (int i = 0; i < count; ++i)
            e.ownLevel += (ownTarget - e.ownLevel) * 0.004f;
    if (e.layerMeter > 0.0f)
        for (int i = 0; i < count; ++i)
            e.layerMeter *= 0.9995f;

    if (e.windToFilter[kLeft] != nullptr && e.windToFilter[kRight] != nullptr)
    {
        const float target =
            std::log2(clampOrLow(b.get(param::cutoff), 20.0f, std::numeric_limits<float>::max()));
        if (e.toFilterCutoff < 0.0f)
            e.toFilterCutoff = target;
        e.toFilterCutoff += (target - e.toFilterCutoff) * std::min(static_cast<float>(count) / 256.0f, 1.0f);
    }

    // ECHO and SPACE hold nothing; only their fades move.
    for (const auto& [on, fade] :
         {std::pair{b.on(param::echoOn), &e.echoFade}, std::pair{b.on(param::spaceOn), &e.spaceFade}})
    {
        settleFade(*fade, on);
        if (on ? *fade < 1.0f : *fade > 0.0f)
            for (int i = 0; i < count; ++i)
                moveFade(*fade, on, fadeStep);
    }

    const float width = clampOrLow(b.get(param::width), 0.0f, 2.0f);
    if (e.widthNow < 0.0f)
        e.widthNow = width;
    const auto widthStep = static_cast<float>(2.0 / (0.015 * b.sampleRate));
    if (e.widthNow != width)
        for (int i = 0; i < count; ++i)
            e.widthNow += std::clamp(width - e.widthNow, -widthStep, widthStep);

    const float targetGain = outputGain(e, b.get(param::output));
    if (e.outGain != targetGain)
        for (int i = 0; i < count; ++i)
            e.outGain += (targetGain - e.outGain) * 0.002f;
}

float Svf::prewarp(double hz, double sampleRate) noexcept
{
    return static_cast<float>(std::tan(3.141592653589793 * hz / sampleRate));
}

double divisionBeats(float division) noexcept
{
    constexpr double kChainBeatsPerBar = 4.0;
    return getRateBeats(std::clamp(truncatedValue(division), 0, 12), kChainBeatsPerBar);
}

float outputClip(float y) noexcept
{
    const float magnitude = std::abs(y);
    if (!(magnitude > 0.9f))
        return y;

    // In single precision the curve rounds to 1 for large inputs; the ceiling
    // stays the largest float below it.
    constexpr float kCeiling = 0.99999994f;
    const float bent = std::min(0.9f + 0.1f * std::tanh(10.0f * (magnitude - 0.9f)), kCeiling);
    return std::copysign(bent, y);
}

float quantiseTo(float x, float steps) noexcept
{
    return std::round(x * steps) / steps;
}

int Block::choice(int index) const noexcept
{
    return truncatedValue(get(index));
}

} // namespace vorl::karvelin::chain

namespace vorl::karvelin
{

void Engine::effects(const ValueArray& blockValues, float* left, float* right, int count, double bpm) noexcept
{
    // The scratch and wet buffers hold one control block.
    const chain::Block b{blockValues, {left, right}, std::clamp(count, 0, kBlock), sampleRate};
    if (scratch[2].size() < kBlock || scratch[3].size() < kBlock || fxWetLeft.size() < kBlock ||
        fxWetRight.size() < kBlock)
        return;

    // A tempo that is not a number counts as the slowest one, like 0 does.
    const double tempo = std::isnan(bpm) ? 0.0 : bpm;

    chain::highPass(*this, b);
    chain::heat(*this, b);
    chain::taps(*this, b, tempo);
    chain::ownLevel(*this, b);
    chain::winds(*this, b);
    chain::toFilter(*this, b);
    chain::echo(*this, b, tempo);
    chain::space(*this, b);
    chain::master(*this, b);
}

} // namespace vorl::karvelin
