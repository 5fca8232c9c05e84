// One wind voice, sample by sample: the glide, every compiled module in
// compiled order through one plain switch, the clean-up of what each module
// produced, and the voice's levelled and panned output; then whether the
// voice has finished. Also the per-sub-block coefficients the modulators,
// DRIVE, DELAY and FOLLOW read, so no exponential runs per sample.
//
// Audio thread only, called by the block processing for every active voice
// once per sub-block of at most 16 samples. Nothing here allocates, locks or
// builds a table: the output counts are a constant table, and the wavetables
// are built by prepare.

#include "engines/freskavi/ModuleRender.h"
#include "engines/freskavi/Engine.h"
#include "engines/freskavi/ModuleModulators.h"
#include "engines/freskavi/ModuleOsc.h"
#include "engines/freskavi/ModuleProcessors.h"
#include "engines/freskavi/ModuleSources.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorl::freskavi
{

namespace
{

constexpr float kSilence = 0.0002f;    // |L| + |R| below this counts as silent
constexpr float kReleased = 0.0001f;   // a releasing envelope below this is finished
constexpr float kFadeSeconds = 0.02f;  // the fade of a voice without an envelope
constexpr double kSilentSeconds = 0.1; // near silence that ends a voice with a live envelope

// Wind values before the processor has handed any over.
constexpr float kNoValues[kNumWindParams]{};

// A module result as the frame leaves it: not finite becomes 0, anything
// else is held within -64..64 (-0 stays -0, as a clamp leaves it). One
// comparison passes the usual in-range value.
inline float cleanValue(float x) noexcept
{
    const float magnitude = std::abs(x);
    if (magnitude <= 64.0f)
        return x;
    if (magnitude <= std::numeric_limits<float>::max())
        return x > 0.0f ? 64.0f : -64.0f;
    return 0.0f;
}

template <int Outs> inline void clean(float* out) noexcept
{
    for (int k = 0; k < Outs; ++k)
        out[k] = cleanValue(out[k]);
}

// One step, then the clean-up of the type's outputs: no module result leaves
// a module unclean, so feedback through cables stays bounded.
[[gnu::always_inline]] inline void runModule(const ModuleContext& c, int u, int type) noexcept
{
    float* out = c.voice.mods[u].out;
    switch (type)
    {
    case kOsc:
        stepOsc(c, u);
        return clean<kOutsOf[kOsc]>(out);
    case kNoise:
        stepNoise(c, u);
        return clean<kOutsOf[kNoise]>(out);
    case kSine:
        stepSine(c, u);
        return clean<kOutsOf[kSine]>(out);
    case kKeyboard:
        stepKeyboard(c, u);
        return clean<kOutsOf[kKeyboard]>(out);
    case kControls:
        stepControls(c, u);
        return clean<kOutsOf[kControls]>(out);
    case kConstant:
        stepConstant(c, u);
        return clean<kOutsOf[kConstant]>(out);
    case kEnv:
        stepEnv(c, u);
        return clean<kOutsOf[kEnv]>(out);
    case kAd:
        stepAd(c, u);
        return clean<kOutsOf[kAd]>(out);
    case kLfo:
        stepLfo(c, u);
        return clean<kOutsOf[kLfo]>(out);
    case kRandom:
        stepRandom(c, u);
        return clean<kOutsOf[kRandom]>(out);
    case kSampleHold:
        stepSampleHold(c, u);
        return clean<kOutsOf[kSampleHold]>(out);
    case kSlew:
        stepSlew(c, u);
        return clean<kOutsOf[kSlew]>(out);
    case kClock:
        stepClock(c, u);
        return clean<kOutsOf[kClock]>(out);
    case kSteps:
        stepSteps(c, u);
        return clean<kOutsOf[kSteps]>(out);
    case kFilter:
        stepFilter(c, u);
        return clean<kOutsOf[kFilter]>(out);
    case kComb:
        stepComb(c, u);
        return clean<kOutsOf[kComb]>(out);
    case kVowel:
        stepVowel(c, u);
        return clean<kOutsOf[kVowel]>(out);
    case kVca:
        stepVca(c, u);
        return clean<kOutsOf[kVca]>(out);
    case kMix:
        stepMix(c, u);
        return clean<kOutsOf[kMix]>(out);
    case kXfade:
        stepXfade(c, u);
        return clean<kOutsOf[kXfade]>(out);
    case kRing:
        stepRing(c, u);
        return clean<kOutsOf[kRing]>(out);
    case kFold:
        stepFold(c, u);
        return clean<kOutsOf[kFold]>(out);
    case kDrive:
        stepDrive(c, u);
        return clean<kOutsOf[kDrive]>(out);
    case kBits:
        stepBits(c, u);
        return clean<kOutsOf[kBits]>(out);
    case kScale:
        stepScale(c, u);
        return clean<kOutsOf[kScale]>(out);
    case kMath:
        stepMath(c, u);
        return clean<kOutsOf[kMath]>(out);
    case kQuantize:
        stepQuantize(c, u);
        return clean<kOutsOf[kQuantize]>(out);
    case kCompare:
        stepCompare(c, u);
        return clean<kOutsOf[kCompare]>(out);
    case kLogic:
        stepLogic(c, u);
        return clean<kOutsOf[kLogic]>(out);
    case kDivide:
        stepDivide(c, u);
        return clean<kOutsOf[kDivide]>(out);
    case kFollow:
        stepFollow(c, u);
        return clean<kOutsOf[kFollow]>(out);
    case kDelay:
        stepDelay(c, u);
        return clean<kOutsOf[kDelay]>(out);
    case kOut:
        stepOut(c, u);
        return clean<kOutsOf[kOut]>(out);
    default:
        return;
    }
}

// A releasing ENV whose level has died away counts as finished; so does any
// envelope at rest.
bool hasLiveEnvelope(const Engine::Voice& voice, const CompiledLayer& layer, int count) noexcept
{
    for (int u = 0; u < count; ++u)
    {
        const int type = layer.modules[static_cast<size_t>(u)].type;
        if (type != kEnv && type != kAd)
            continue;

        const auto& s = voice.mods[u];
        if (s.stage != 0 && !(s.stage == 4 && s.slot[0] < kReleased))
            return true;
    }
    return false;
}

// 1 - exp(-1 / (seconds x sr)), in double.
float onePole(double seconds, double sampleRate) noexcept
{
    return static_cast<float>(1.0 - std::exp(-1.0 / (seconds * sampleRate)));
}

// A knob time in ms as seconds, at least 0.05 ms also when it is not a number.
double envelopeSeconds(float ms) noexcept
{
    return static_cast<double>(std::max(0.05f, ms)) * 0.001;
}

// The attack aims at 1.3 and stops at 1, which takes ln(1.3 / 0.3) time
// constants: so it arrives after exactly ATTACK ms.
float attackFactor(float ms, double sampleRate) noexcept
{
    return onePole(envelopeSeconds(ms) / static_cast<double>(1.466f), sampleRate);
}

// Decay and release come within e^-4 of their target after their time.
float decayFactor(float ms, double sampleRate) noexcept
{
    return onePole(envelopeSeconds(ms) * 0.25, sampleRate);
}

// A slew-type factor from a time in ms: 1 (no smoothing) at 0.01 ms or less.
float slewFactor(float ms, float sampleRate) noexcept
{
    return ms <= 0.01f ? 1.0f : 1.0f - std::exp(-1.0f / (sampleRate * ms * 0.001f));
}

} // namespace

void Engine::computeModuleCoefficients(Voice& voice, const CompiledLayer& layer)
{
    const double sr = sampleRate;
    const auto srf = static_cast<float>(sampleRate);
    const int count = std::clamp(static_cast<int>(layer.count), 0, kMaxModules);

    for (int u = 0; u < count; ++u)
    {
        const float* k = voice.knobs[u];
        float* coef = voice.mods[u].coef;

        switch (layer.modules[static_cast<size_t>(u)].type)
        {
        case kEnv:
            coef[0] = attackFactor(k[0], sr);
            coef[1] = decayFactor(k[1], sr);
            coef[2] = decayFactor(k[3], sr);
            break;
        case kAd:
            coef[0] = attackFactor(k[0], sr);
            coef[1] = decayFactor(k[1], sr);
            break;
        case kSlew:
        case kFollow:
            coef[0] = slewFactor(k[0], srf);
            coef[1] = slewFactor(k[1], srf);
            break;
        case kSteps:
            coef[0] = k[10] <= 0.001f ? 1.0f : slewFactor(k[10] * 200.0f, srf);
            break;
        case kDrive:
        case kDelay:
        {
            const float tone = k[2] > 1.0f ? k[2] : 1.0f;
            coef[0] = 1.0f - std::exp(-6.28318531f * tone / srf);
            break;
        }
        default:
            break;
        }
    }
}

void Engine::renderVoice(Voice& voice, const CompiledLayer& layer, float* left, float* right, int numSamples,
                         double firstBeat)
{
    const int w = std::clamp(static_cast<int>(voice.layer), 0, kNumWinds - 1);
    const float* wind = (params != nullptr ? params : kNoValues) + kSlotsPerWind * w;
    LayerState& state = layers[w];

    const float bendSemis = bend * wind[slotBend];
    const float octaveSemis = wind[slotOctave] * 12.0f;
    const float basePan = wind[slotPan];
    const float level = state.level;
    const bool ramping = state.ramping;
    const float unisonNorm = std::sqrt(static_cast<float>(std::max(1, static_cast<int>(voice.unisonCount))));
    const float fadeStep = 1.0f / (static_cast<float>(sampleRate) * kFadeSeconds);

    const int count = std::clamp(static_cast<int>(layer.count), 0, kMaxModules);
    const int outIndex = layer.outIndex < count ? static_cast<int>(layer.outIndex) : -1;

    // The SUPER saws of every OSC start at random phases, drawn once per
    // fresh voice in compiled order.
    if (voice.fresh && count > 0)
        for (int u = 0; u < count; ++u)
            if (layer.modules[static_cast<size_t>(u)].type == kOsc)
                for (int i = 0; i < 7; ++i)
                    voice.mods[u].slot[i] = voice.random.nextFloat();

    ModuleContext context{*this, voice, layer, state};

    // The types in compiled order, read once per call rather than from the
    // compiled records on every sample. A type outside 0..32 runs nothing.
    std::int8_t types[kMaxModules];
    for (int u = 0; u < count; ++u)
    {
        const int type = layer.modules[static_cast<size_t>(u)].type;
        types[u] = static_cast<std::int8_t>(type >= 0 && type < kNumModuleTypes ? type : -1);
    }

    const auto note = static_cast<float>(voice.note);

    for (int m = 0; m < numSamples; ++m)
    {
        voice.glidePitch = voice.glidePitch + (note - voice.glidePitch) * voice.glideCoef;

        const float kbOct = (voice.glidePitch + bendSemis + octaveSemis + voice.pitchOffset - 60.0f) / 12.0f;
        context.sample = m;
        context.kbOct = kbOct;
        context.kbSemis = kbOct * 12.0f;

        if (count > 0)
        {
            context.beat = beatsPerSample * m + firstBeat;
            context.time = m / sampleRate + seconds;

            for (int u = 0; u < count; ++u)
                runModule(context, u, types[u]);
        }

        float l = 0.0f, r = 0.0f, p = 0.0f;
        if (outIndex >= 0)
        {
            const float* out = voice.mods[outIndex].out;
            l = out[0];
            r = out[1];
            p = out[2];
        }

        if (voice.fading)
        {
            voice.fade = voice.fade - fadeStep;
            if (voice.fade <= 0.0f)
            {
                voice.fade = 0.0f;
                voice.active = false;
            }
        }

        const float pan =
            std::clamp((ramping ? state.panRamp[m] : basePan) + voice.panOffset + p, -1.0f, 1.0f);
        const float voiceGain = (ramping ? state.levelRamp[m] : level) * 0.5f / unisonNorm * voice.fade;

        left[m] += std::sqrt(1.0f - pan) * voiceGain * l;
        right[m] += std::sqrt(1.0f + pan) * voiceGain * r;
        state.peak = std::max(state.peak, std::abs(voiceGain * l));

        if (!voice.gate)
            voice.silentSamples = std::abs(l) + std::abs(r) < kSilence ? voice.silentSamples + 1 : 0;

        if (!voice.active)
        {
            voice.fresh = false;
            return;
        }
    }

    voice.fresh = false;

    if (voice.gate || voice.fading)
        return;

    if (layer.hasEnvelope)
    {
        if (count == 0 || !hasLiveEnvelope(voice, layer, count))
            voice.active = false;
        else if (voice.silentSamples > static_cast<int>(sampleRate * kSilentSeconds))
            voice.active = false;
    }
    else
        voice.fading = true; // the 20 ms fade runs from the next sub-block
}

} // namespace vorl::freskavi
