// The wind voices, up to eight of one wind at a time: the lane set's modules
// (ModuleLanePass.h, in its SSE2 build here or its AVX2 build where the CPU
// has it); then each voice's levelled and panned output, mixed in voice
// order, and whether it has finished. Also the per-sub-block coefficients
// the modulators, DRIVE, DELAY and FOLLOW read, so no exponential runs per
// sample.
//
// Audio thread only, called by the block processing once per sub-block of
// at most 16 samples. Nothing here allocates, locks or builds a table: the
// output counts are a constant table, and the wavetables are built by
// prepare.

#include "engines/freskavi/ModuleRender.h"
#include "engines/freskavi/Engine.h"
#include "engines/freskavi/ModuleLanePass.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vorl::freskavi
{

namespace
{

constexpr float kSilence = 0.0002f;    // |L| + |R| below this counts as silent
constexpr float kReleased = 0.0001f;   // a releasing envelope below this is finished
constexpr float kFadeSeconds = 0.02f;  // the fade of a voice without an envelope
constexpr double kSilentSeconds = 0.1; // near silence that ends a voice with a live envelope

// Whether the CPU (and the system, which must keep the wide registers) runs
// AVX2, found once as the program starts.
#if defined(__x86_64__) || defined(__i386__)
const bool kCpuHasAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#else
const bool kCpuHasAvx2 = false;
#endif

// Four samples of one voice at a time in the mix.
inline __m128 selectQuad(__m128 mask, __m128 a, __m128 b) noexcept
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

inline __m128 absoluteQuad(__m128 x) noexcept
{
    return _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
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

bool avx2LanesAvailable() noexcept
{
    return kCpuHasAvx2;
}

void Engine::computeModuleCoefficients(Voice& voice, const CompiledLayer& layer)
{
    const double sr = sampleRate;
    const auto srf = static_cast<float>(sampleRate);
    const int count = std::clamp(static_cast<int>(layer.count), 0, kMaxModules);

    for (int u = 0; u < count; ++u)
    {
        const float* k = voice.knobs[u];
        ModState& state = voice.mods[u];
        float* coef = state.coef;
        const int type = layer.modules[static_cast<size_t>(u)].type;

        // The factors depend on up to three knobs and the sample rate (which
        // only changes with a reset that clears the state): made again only
        // when one of the knobs changed, bit for bit the same either way.
        int first = 0, second = 1, third = 3;
        switch (type)
        {
        case kEnv:
            break;
        case kAd:
        case kSlew:
        case kFollow:
            third = 1;
            break;
        case kSteps:
            first = second = third = 10;
            break;
        case kDrive:
        case kDelay:
            first = second = third = 2;
            break;
        default:
            continue;
        }
        if (state.coefMade && std::memcmp(&state.coefKnobs[0], &k[first], sizeof(float)) == 0 &&
            std::memcmp(&state.coefKnobs[1], &k[second], sizeof(float)) == 0 &&
            std::memcmp(&state.coefKnobs[2], &k[third], sizeof(float)) == 0)
            continue;
        state.coefKnobs[0] = k[first];
        state.coefKnobs[1] = k[second];
        state.coefKnobs[2] = k[third];
        state.coefMade = true;

        switch (type)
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

void Engine::renderLanes(Voice* const* laneVoices, int laneCount, const CompiledLayer& layer, int numSamples,
                         double firstBeat, VoiceOutput* const* outputs, const ResolvedInputs* inputs)
{
    if (laneCount <= 0)
        return;
    ResolvedInputs ownInputs;
    if (inputs == nullptr)
    {
        const int w = std::clamp(static_cast<int>(laneVoices[0]->layer), 0, kNumWinds - 1);
        ownInputs.resolve(layer, layers[w].frontScale);
        inputs = &ownInputs;
    }
    if (avx2Lanes && avx2LanesAvailable() &&
        renderLaneSetAvx2(*this, laneVoices, laneCount, layer, numSamples, firstBeat, outputs, *inputs))
        return;
    KARVELIN_LANE_ISA::renderLaneSet(*this, laneVoices, laneCount, layer, numSamples, firstBeat, outputs,
                                     *inputs);
}

void Engine::mixVoice(Voice& voice, const CompiledLayer& layer, const VoiceOutput& out, float* left,
                      float* right, int numSamples)
{
    const int w = std::clamp(static_cast<int>(voice.layer), 0, kNumWinds - 1);
    const float* wind = (params != nullptr ? params : kNoValues) + kSlotsPerWind * w;
    LayerState& state = layers[w];

    const float basePan = wind[slotPan];
    const float level = state.level;
    const bool ramping = state.ramping;
    const float unisonNorm = std::sqrt(static_cast<float>(std::max(1, static_cast<int>(voice.unisonCount))));
    const float fadeStep = 1.0f / (static_cast<float>(sampleRate) * kFadeSeconds);
    const int count = std::clamp(static_cast<int>(layer.count), 0, kMaxModules);

    numSamples = std::clamp(numSamples, 0, kSubBlock);

    // A voice that neither fades nor has ended mixes four samples at a time:
    // the same operations per sample, each sample's sum its own.
    int first = 0;
    if (vectorSteps && voice.active && !voice.fading)
    {
        const __m128 half = _mm_set1_ps(0.5f);
        const __m128 norm = _mm_set1_ps(unisonNorm);
        const __m128 fade = _mm_set1_ps(voice.fade);
        const __m128 lo = _mm_set1_ps(-1.0f);
        const __m128 hi = _mm_set1_ps(1.0f);
        for (; first + 4 <= numSamples; first += 4)
        {
            const __m128 l = _mm_loadu_ps(out.left + first);
            const __m128 r = _mm_loadu_ps(out.right + first);
            const __m128 p = _mm_loadu_ps(out.pan + first);
            const __m128 base = ramping ? _mm_loadu_ps(state.panRamp + first) : _mm_set1_ps(basePan);
            const __m128 panned = _mm_add_ps(_mm_add_ps(base, _mm_set1_ps(voice.panOffset)), p);
            const __m128 pan =
                selectQuad(_mm_cmplt_ps(panned, lo), lo, selectQuad(_mm_cmplt_ps(hi, panned), hi, panned));
            const __m128 levels = ramping ? _mm_loadu_ps(state.levelRamp + first) : _mm_set1_ps(level);
            const __m128 voiceGain = _mm_mul_ps(_mm_div_ps(_mm_mul_ps(levels, half), norm), fade);

            _mm_storeu_ps(left + first,
                          _mm_add_ps(_mm_loadu_ps(left + first),
                                     _mm_mul_ps(_mm_mul_ps(_mm_sqrt_ps(_mm_sub_ps(hi, pan)), voiceGain), l)));
            _mm_storeu_ps(right + first,
                          _mm_add_ps(_mm_loadu_ps(right + first),
                                     _mm_mul_ps(_mm_mul_ps(_mm_sqrt_ps(_mm_add_ps(hi, pan)), voiceGain), r)));
            alignas(16) float magnitudes[4];
            _mm_store_ps(magnitudes, absoluteQuad(_mm_mul_ps(voiceGain, l)));
            for (const float magnitude : magnitudes)
                state.peak = std::max(state.peak, magnitude);

            if (!voice.gate)
            {
                alignas(16) float quiet[4];
                _mm_store_ps(quiet, _mm_add_ps(absoluteQuad(l), absoluteQuad(r)));
                for (const float q : quiet)
                    voice.silentSamples = q < kSilence ? voice.silentSamples + 1 : 0;
            }
        }
    }

    for (int m = first; m < numSamples; ++m)
    {
        const float l = out.left[m];
        const float r = out.right[m];
        const float p = out.pan[m];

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

void Engine::renderVoice(Voice& voice, const CompiledLayer& layer, float* left, float* right, int numSamples,
                         double firstBeat)
{
    Voice* lane = &voice;
    VoiceOutput out;
    VoiceOutput* const outputs[] = {&out};
    renderLanes(&lane, 1, layer, numSamples, firstBeat, outputs);
    mixVoice(voice, layer, out, left, right, numSamples);
}

} // namespace vorl::freskavi
