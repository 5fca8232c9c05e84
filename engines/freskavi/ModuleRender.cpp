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

// One step of module u at sample m, then the clean-up of the type's outputs
// (no module result leaves a module unclean, so feedback through cables
// stays bounded) and their place in the history. An output in range, the
// usual case, is only copied.
template <void (*Step)(const ModuleContext&, int) noexcept, int Outs>
[[gnu::always_inline]] inline void runStep(ModuleContext& c, int u, int m) noexcept
{
    Step(c, u);
    float* out = c.voice.mods[u].out;
    for (int k = 0; k < Outs; ++k)
    {
        float value = out[k];
        if (!(std::abs(value) <= 64.0f))
        {
            value = cleanValue(value);
            out[k] = value;
        }
        c.history[u][k][m + 1] = value;
    }
}

// A type outside the table runs nothing; its outputs stay as they were.
[[gnu::always_inline]] inline void runNothing(ModuleContext& c, int u, int m) noexcept
{
    c.keep<4>(u, m);
}

// Module u at sample m (the context moved there), through a plain switch.
[[gnu::always_inline]] inline void runModule(ModuleContext& c, int u, int type, int m) noexcept
{
    switch (type)
    {
    case kOsc:
        return runStep<stepOsc, kOutsOf[kOsc]>(c, u, m);
    case kNoise:
        return runStep<stepNoise, kOutsOf[kNoise]>(c, u, m);
    case kSine:
        return runStep<stepSine, kOutsOf[kSine]>(c, u, m);
    case kKeyboard:
        return runStep<stepKeyboard, kOutsOf[kKeyboard]>(c, u, m);
    case kControls:
        return runStep<stepControls, kOutsOf[kControls]>(c, u, m);
    case kConstant:
        return runStep<stepConstant, kOutsOf[kConstant]>(c, u, m);
    case kEnv:
        return runStep<stepEnv, kOutsOf[kEnv]>(c, u, m);
    case kAd:
        return runStep<stepAd, kOutsOf[kAd]>(c, u, m);
    case kLfo:
        return runStep<stepLfo, kOutsOf[kLfo]>(c, u, m);
    case kRandom:
        return runStep<stepRandom, kOutsOf[kRandom]>(c, u, m);
    case kSampleHold:
        return runStep<stepSampleHold, kOutsOf[kSampleHold]>(c, u, m);
    case kSlew:
        return runStep<stepSlew, kOutsOf[kSlew]>(c, u, m);
    case kClock:
        return runStep<stepClock, kOutsOf[kClock]>(c, u, m);
    case kSteps:
        return runStep<stepSteps, kOutsOf[kSteps]>(c, u, m);
    case kFilter:
        return runStep<stepFilter, kOutsOf[kFilter]>(c, u, m);
    case kComb:
        return runStep<stepComb, kOutsOf[kComb]>(c, u, m);
    case kVowel:
        return runStep<stepVowel, kOutsOf[kVowel]>(c, u, m);
    case kVca:
        return runStep<stepVca, kOutsOf[kVca]>(c, u, m);
    case kMix:
        return runStep<stepMix, kOutsOf[kMix]>(c, u, m);
    case kXfade:
        return runStep<stepXfade, kOutsOf[kXfade]>(c, u, m);
    case kRing:
        return runStep<stepRing, kOutsOf[kRing]>(c, u, m);
    case kFold:
        return runStep<stepFold, kOutsOf[kFold]>(c, u, m);
    case kDrive:
        return runStep<stepDrive, kOutsOf[kDrive]>(c, u, m);
    case kBits:
        return runStep<stepBits, kOutsOf[kBits]>(c, u, m);
    case kScale:
        return runStep<stepScale, kOutsOf[kScale]>(c, u, m);
    case kMath:
        return runStep<stepMath, kOutsOf[kMath]>(c, u, m);
    case kQuantize:
        return runStep<stepQuantize, kOutsOf[kQuantize]>(c, u, m);
    case kCompare:
        return runStep<stepCompare, kOutsOf[kCompare]>(c, u, m);
    case kLogic:
        return runStep<stepLogic, kOutsOf[kLogic]>(c, u, m);
    case kDivide:
        return runStep<stepDivide, kOutsOf[kDivide]>(c, u, m);
    case kFollow:
        return runStep<stepFollow, kOutsOf[kFollow]>(c, u, m);
    case kDelay:
        return runStep<stepDelay, kOutsOf[kDelay]>(c, u, m);
    case kOut:
        return runStep<stepOut, kOutsOf[kOut]>(c, u, m);
    default:
        return runNothing(c, u, m);
    }
}

// Module u alone over samples 0..n-1, with the type's switch outside the loop.
template <int Type, void (*Step)(const ModuleContext&, int) noexcept>
[[gnu::always_inline]] inline void runSpanOf(ModuleContext& c, int u, int n) noexcept
{
    for (int m = 0; m < n; ++m)
    {
        c.moveFor<Type>(m);
        runStep<Step, kOutsOf[Type]>(c, u, m);
    }
}

void runSpan(ModuleContext& c, int u, int type, int n) noexcept
{
    switch (type)
    {
    case kOsc:
        return runSpanOf<kOsc, stepOsc>(c, u, n);
    case kNoise:
        return runSpanOf<kNoise, stepNoise>(c, u, n);
    case kSine:
        return runSpanOf<kSine, stepSine>(c, u, n);
    case kKeyboard:
        return runSpanOf<kKeyboard, stepKeyboard>(c, u, n);
    case kControls:
        return runSpanOf<kControls, stepControls>(c, u, n);
    case kConstant:
        return runSpanOf<kConstant, stepConstant>(c, u, n);
    case kEnv:
        return runSpanOf<kEnv, stepEnv>(c, u, n);
    case kAd:
        return runSpanOf<kAd, stepAd>(c, u, n);
    case kLfo:
        return runSpanOf<kLfo, stepLfo>(c, u, n);
    case kRandom:
        return runSpanOf<kRandom, stepRandom>(c, u, n);
    case kSampleHold:
        return runSpanOf<kSampleHold, stepSampleHold>(c, u, n);
    case kSlew:
        return runSpanOf<kSlew, stepSlew>(c, u, n);
    case kClock:
        return runSpanOf<kClock, stepClock>(c, u, n);
    case kSteps:
        return runSpanOf<kSteps, stepSteps>(c, u, n);
    case kFilter:
        return runSpanOf<kFilter, stepFilter>(c, u, n);
    case kComb:
        return runSpanOf<kComb, stepComb>(c, u, n);
    case kVowel:
        return runSpanOf<kVowel, stepVowel>(c, u, n);
    case kVca:
        return runSpanOf<kVca, stepVca>(c, u, n);
    case kMix:
        return runSpanOf<kMix, stepMix>(c, u, n);
    case kXfade:
        return runSpanOf<kXfade, stepXfade>(c, u, n);
    case kRing:
        return runSpanOf<kRing, stepRing>(c, u, n);
    case kFold:
        return runSpanOf<kFold, stepFold>(c, u, n);
    case kDrive:
        return runSpanOf<kDrive, stepDrive>(c, u, n);
    case kBits:
        return runSpanOf<kBits, stepBits>(c, u, n);
    case kScale:
        return runSpanOf<kScale, stepScale>(c, u, n);
    case kMath:
        return runSpanOf<kMath, stepMath>(c, u, n);
    case kQuantize:
        return runSpanOf<kQuantize, stepQuantize>(c, u, n);
    case kCompare:
        return runSpanOf<kCompare, stepCompare>(c, u, n);
    case kLogic:
        return runSpanOf<kLogic, stepLogic>(c, u, n);
    case kDivide:
        return runSpanOf<kDivide, stepDivide>(c, u, n);
    case kFollow:
        return runSpanOf<kFollow, stepFollow>(c, u, n);
    case kDelay:
        return runSpanOf<kDelay, stepDelay>(c, u, n);
    case kOut:
        return runSpanOf<kOut, stepOut>(c, u, n);
    default:
        for (int m = 0; m < n; ++m)
            runNothing(c, u, m);
        return;
    }
}

// The stretches the modules run in, as the last module of each stretch by
// its first: a stretch of one module runs alone over the sub-block; a longer
// one, sample by sample, spans every cycle through its modules (an input
// from the module itself or a later one) and every module between. NOISE
// draws from the voice's one generator, so two or more NOISE modules and
// all between them run sample by sample as well, keeping the draws in order.
void findStretches(const CompiledLayer& layer, const std::int8_t* types, int count, std::int8_t* lastOf) noexcept
{
    int firstNoise = -1, lastNoise = -1;
    for (int u = 0; u < count; ++u)
    {
        int reach = u;
        const auto& module = layer.modules[static_cast<size_t>(u)];
        for (int pin = 0; pin < kMaxInputs; ++pin)
        {
            const int start = module.inStart[static_cast<size_t>(pin)];
            for (int i = start; i < start + module.inCount[static_cast<size_t>(pin)]; ++i)
                reach = std::max(reach, static_cast<int>(layer.inputs[static_cast<size_t>(i)].source));
        }
        lastOf[u] = static_cast<std::int8_t>(std::min(reach, count - 1));
        if (types[u] == kNoise)
        {
            firstNoise = firstNoise < 0 ? u : firstNoise;
            lastNoise = u;
        }
    }
    if (firstNoise >= 0)
        lastOf[firstNoise] = std::max(lastOf[firstNoise], static_cast<std::int8_t>(lastNoise));

    // Stretches that overlap merge into one.
    for (int u = 0; u < count;)
    {
        int last = lastOf[u];
        for (int v = u + 1; v <= last; ++v)
            last = std::max(last, static_cast<int>(lastOf[v]));
        lastOf[u] = static_cast<std::int8_t>(last);
        u = last + 1;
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

    // A fading voice ends on the sample its fade reaches 0 (one already
    // ended, after its first): the modules run up to and including that
    // sample and no further.
    numSamples = std::clamp(numSamples, 0, kSubBlock);
    int running = voice.active ? numSamples : std::min(numSamples, 1);
    if (voice.fading)
    {
        float fade = voice.fade;
        for (int m = 0; m < numSamples; ++m)
        {
            fade = fade - fadeStep;
            if (fade <= 0.0f)
            {
                running = m + 1;
                break;
            }
        }
    }

    const auto note = static_cast<float>(voice.note);
    for (int m = 0; m < running; ++m)
    {
        voice.glidePitch = voice.glidePitch + (note - voice.glidePitch) * voice.glideCoef;
        context.kbOcts[m] = (voice.glidePitch + bendSemis + octaveSemis + voice.pitchOffset - 60.0f) / 12.0f;
        context.beats[m] = beatsPerSample * m + firstBeat;
        context.times[m] = m / sampleRate + seconds;
    }

    if (count > 0)
    {
        std::int8_t lastOf[kMaxModules];
        findStretches(layer, types, count, lastOf);

        for (int u = 0; u < count;)
        {
            // The voice reads left, right and pan from its output module, so
            // one of fewer than three outputs (never an OUT) keeps all four.
            const int last = lastOf[u];
            if (last == u && (u != outIndex || kOutsOf[types[u] >= 0 ? types[u] : 0] >= 3))
                runSpan(context, u, types[u], running);
            else
                for (int m = 0; m < running; ++m)
                {
                    context.moveTo(m);
                    for (int v = u; v <= last; ++v)
                    {
                        runModule(context, v, types[v], m);
                        if (v == outIndex)
                            context.keep<4>(v, m);
                    }
                }
            u = last + 1;
        }
    }

    for (int m = 0; m < numSamples; ++m)
    {
        float l = 0.0f, r = 0.0f, p = 0.0f;
        if (outIndex >= 0)
        {
            l = context.history[outIndex][0][m + 1];
            r = context.history[outIndex][1][m + 1];
            p = context.history[outIndex][2][m + 1];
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
