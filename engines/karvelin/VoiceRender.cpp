// Engine::renderVoice: one voice for one control block at the internal rate,
// added into overL and overR. The block processing calls it, or its two
// halves stageVoice and flushVoices, for every active voice on the audio
// thread.
//
// Everything that depends only on the settings (pitches, levels, envelope,
// filter and comb coefficients, the wavetable level and frames) is worked out
// once per call, when the voice is staged, and filed in a queue slot. The
// voices then run four side by side, one per vector lane: the sources,
// envelopes and comb in a sample loop that is a template over the parts any
// of the four needs (a voice without a part runs it silent, so the loop
// carries no branch on a setting), and then the filters of up to sixteen
// voices together. Each filter sample is a long chain of dependent
// saturators; several voices' chains at once keep the processor busy while
// one alone would leave it waiting. No lane's arithmetic depends on the other
// voices in its group: a voice sounds the same staged alone or with others.

#include "engines/freskavi/Wavetables.h"
#include "engines/karvelin/Engine.h"
#include "engines/karvelin/VoiceDsp.h"

#include <array>
#include <bit>
#include <cmath>
#include <concepts>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorl::karvelin
{

namespace
{

namespace vp = param;

constexpr float kPanLaw = 1.41419995f; // a centred voice sounds at 1 on both sides

static_assert(VoiceQueue::kSamples == Engine::kOverBlock);

// The parts of the source loop a slot needs.
enum Part : std::int32_t
{
    partPulse = 1, // an OSC WAVE of 1 or more
    partWaves = 2,
    partNoise = 4,
    partComb = 8,
    partShaped = 16, // an OSC WAVE past plain saw
    partSync = 32
};
constexpr int kSourceShapes = 64;

// What a slot without WAVES reads.
const float* silentCycle() noexcept
{
    static constexpr float cycle[freskavi::kWaveStride]{};
    return cycle;
}

template <typename V, typename T> [[gnu::always_inline]] inline V load(const T* p) noexcept
{
    V v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

template <typename V, typename T> [[gnu::always_inline]] inline void store(T* p, V v) noexcept
{
    std::memcpy(p, &v, sizeof(v));
}

// Four doubles as two register-wide halves: wider vectors than the portable
// build's registers are split element by element, with branches, when they
// are compared or selected.
using Double2 = double __attribute__((vector_size(16)));
using Mask2 = std::int64_t __attribute__((vector_size(16)));

struct DoubleLanes
{
    Double2 half[2];
};

struct DoubleMask
{
    Mask2 half[2]; // all bits set where a comparison holds
};

template <typename T>
concept DoubleOperand = std::same_as<T, DoubleLanes> || std::same_as<T, double>;

template <typename A, typename B>
concept DoublePair = DoubleOperand<A> && DoubleOperand<B> &&
    (std::same_as<A, DoubleLanes> || std::same_as<B, DoubleLanes>);

[[gnu::always_inline]] inline Double2 halfOf(const DoubleLanes& x, int h) noexcept
{
    return x.half[h];
}

[[gnu::always_inline]] inline double halfOf(double x, int) noexcept
{
    return x;
}

// Applies op to both halves of a and b, either of which may be a double.
template <typename A, typename B, typename Op>
[[gnu::always_inline]] inline auto byHalves(A a, B b, Op op) noexcept
{
    // A comparison gives a vector of 64-bit integers: Mask2 itself with GCC,
    // a vector of long long (the same bits) with clang.
    using Half = decltype(op(halfOf(a, 0), halfOf(b, 0)));
    if constexpr (std::same_as<Half, Double2>)
        return DoubleLanes{{op(halfOf(a, 0), halfOf(b, 0)), op(halfOf(a, 1), halfOf(b, 1))}};
    else
        return DoubleMask{{std::bit_cast<Mask2>(op(halfOf(a, 0), halfOf(b, 0))),
                           std::bit_cast<Mask2>(op(halfOf(a, 1), halfOf(b, 1)))}};
}

// clang-format off
template <typename A, typename B> requires DoublePair<A, B>
[[gnu::always_inline]] inline DoubleLanes operator+(A a, B b) noexcept { return byHalves(a, b, [](auto x, auto y) { return x + y; }); }
template <typename A, typename B> requires DoublePair<A, B>
[[gnu::always_inline]] inline DoubleLanes operator-(A a, B b) noexcept { return byHalves(a, b, [](auto x, auto y) { return x - y; }); }
template <typename A, typename B> requires DoublePair<A, B>
[[gnu::always_inline]] inline DoubleLanes operator*(A a, B b) noexcept { return byHalves(a, b, [](auto x, auto y) { return x * y; }); }
template <typename A, typename B> requires DoublePair<A, B>
[[gnu::always_inline]] inline DoubleLanes operator/(A a, B b) noexcept { return byHalves(a, b, [](auto x, auto y) { return x / y; }); }
template <typename A, typename B> requires DoublePair<A, B>
[[gnu::always_inline]] inline DoubleMask operator<(A a, B b) noexcept { return byHalves(a, b, [](auto x, auto y) { return x < y; }); }
template <typename A, typename B> requires DoublePair<A, B>
[[gnu::always_inline]] inline DoubleMask operator>(A a, B b) noexcept { return byHalves(a, b, [](auto x, auto y) { return x > y; }); }
template <typename A, typename B> requires DoublePair<A, B>
[[gnu::always_inline]] inline DoubleMask operator>=(A a, B b) noexcept { return byHalves(a, b, [](auto x, auto y) { return x >= y; }); }
// clang-format on

[[gnu::always_inline]] inline DoubleLanes& operator+=(DoubleLanes& a, DoubleLanes b) noexcept
{
    a = a + b;
    return a;
}

[[gnu::always_inline]] inline DoubleMask operator&(DoubleMask a, DoubleMask b) noexcept
{
    return {{a.half[0] & b.half[0], a.half[1] & b.half[1]}};
}

// a where the mask is set, else b. Masks come from comparisons, so a blend of
// bits does it; the compiler's own select of 64-bit lanes would first test
// each mask against zero, which the portable build does slowly.
[[gnu::always_inline]] inline Double2 select(Mask2 m, Double2 a, Double2 b) noexcept
{
    return reinterpret_cast<Double2>((reinterpret_cast<Mask2>(a) & m) | (reinterpret_cast<Mask2>(b) & ~m));
}

[[gnu::always_inline]] inline DoubleLanes select(DoubleMask m, DoubleLanes a, DoubleLanes b) noexcept
{
    return {{select(m.half[0], a.half[0], b.half[0]), select(m.half[1], a.half[1], b.half[1])}};
}

[[gnu::always_inline]] inline Lanes select(LaneMask m, Lanes a, Lanes b) noexcept
{
    return reinterpret_cast<Lanes>((reinterpret_cast<LaneMask>(a) & m) |
                                   (reinterpret_cast<LaneMask>(b) & ~m));
}

[[gnu::always_inline]] inline DoubleLanes splat(double x) noexcept
{
    return {{Double2{} + x, Double2{} + x}};
}

[[gnu::always_inline]] inline double lane(const DoubleLanes& x, int j) noexcept
{
    return x.half[j >> 1][j & 1];
}

[[gnu::always_inline]] inline void setLane(DoubleLanes& x, int j, double value) noexcept
{
    x.half[j >> 1][j & 1] = value;
}

// Conversions go through a vector of the full width, which the compiler
// splits into one instruction per half.
using Double4 = double __attribute__((vector_size(32)));

[[gnu::always_inline]] inline DoubleLanes fromDouble4(const Double4& x) noexcept
{
    DoubleLanes d;
    std::memcpy(&d, &x, sizeof(d));
    return d;
}

[[gnu::always_inline]] inline DoubleLanes toDouble(Lanes x) noexcept
{
    return fromDouble4(__builtin_convertvector(x, Double4));
}

[[gnu::always_inline]] inline DoubleLanes toDouble(LaneMask x) noexcept
{
    return fromDouble4(__builtin_convertvector(x, Double4));
}

[[gnu::always_inline]] inline Lanes toFloat(const DoubleLanes& x) noexcept
{
    Double4 d;
    std::memcpy(&d, &x, sizeof(d));
    return __builtin_convertvector(d, Lanes);
}

// Truncated toward zero, as a cast to int.
[[gnu::always_inline]] inline LaneMask toInt(const DoubleLanes& x) noexcept
{
    Double4 d;
    std::memcpy(&d, &x, sizeof(d));
    return __builtin_convertvector(d, LaneMask);
}

// Magnitudes by clearing the sign bit, one operation where a compare and a
// select take five. Unlike x < 0 ? -x : x this turns -0 into +0, which no
// caller can tell apart: they compare the result, or take it of t - 0.5,
// which is never -0.
[[gnu::always_inline]] inline Lanes absLanes(Lanes x) noexcept
{
    const LaneMask magnitude = LaneMask{} + 0x7fffffff;
    return reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(x) & magnitude);
}

[[gnu::always_inline]] inline DoubleLanes absLanes(DoubleLanes x) noexcept
{
    const Mask2 magnitude = Mask2{} + 0x7fffffffffffffff;
    for (auto& half : x.half)
        half = reinterpret_cast<Double2>(reinterpret_cast<Mask2>(half) & magnitude);
    return x;
}

// floor for x >= 0: every double from 2^52 on is whole, and adding 2^52
// rounds anything below it to a whole number.
[[gnu::always_inline]] inline DoubleLanes floorLanes(DoubleLanes x) noexcept
{
    constexpr double whole = 4503599627370496.0;
    const DoubleLanes r = (x + whole) - whole;
    return select(x >= whole, x, select(r > x, r - 1.0, r));
}

[[gnu::always_inline]] inline DoubleMask operator|(DoubleMask a, DoubleMask b) noexcept
{
    return {{a.half[0] | b.half[0], a.half[1] | b.half[1]}};
}

// Masks come from comparisons, so their sign bits say it all.
[[gnu::always_inline]] inline bool any(DoubleMask m) noexcept
{
    const Mask2 both = m.half[0] | m.half[1];
#if defined(__SSE2__)
    return _mm_movemask_pd(reinterpret_cast<__m128d>(both)) != 0;
#else
    return (both[0] | both[1]) != 0;
#endif
}

// blep, lane by lane. Most samples of most voices lie away from an edge,
// where the residual is 0, so the division waits until some lane needs it.
[[gnu::always_inline]] inline DoubleLanes blepLanes(DoubleLanes t, DoubleLanes dt) noexcept
{
    const DoubleMask rising = t < dt;
    const DoubleMask falling = t > 1.0 - dt;
    if (!any(rising | falling))
        return splat(0.0);
    const DoubleLanes x = select(rising, t, t - 1.0) / dt;
    const DoubleLanes early = x + x - x * x - 1.0;
    const DoubleLanes late = x * x + 2.0 * x + 1.0;
    return select(rising, early, select(falling, late, splat(0.0)));
}

// analog, lane by lane; without Pulse no lane's wave reaches 1, without
// Shaped every lane is a plain saw.
template <bool Pulse, bool Shaped>
[[gnu::always_inline]] inline Lanes analogLanes(DoubleLanes t, DoubleLanes dt, Lanes wave, Lanes pw) noexcept
{
    const DoubleLanes edge = blepLanes(t, dt);
    const Lanes saw = toFloat(2.0 * t - 1.0) - toFloat(edge);
    if constexpr (!Pulse && !Shaped)
        return saw;
    const Lanes tri = toFloat(4.0 * absLanes(t - 0.5) - 1.0);
    Lanes out = wave <= 0.001f ? saw : saw + (tri - saw) * wave;
    if constexpr (Pulse)
    {
        const DoubleLanes width = toDouble(pw);
        const DoubleLanes t2 = t - width;
        const DoubleLanes high = select(t < width, splat(1.0), splat(-1.0));
        const Lanes pulse =
            toFloat(edge + high - blepLanes(select(t2 < 0.0, t2 + 1.0, t2), dt)) - (2.0f * pw - 1.0f);
        const Lanes toPulse = tri + (pulse - tri) * (wave - 1.0f);
        const Lanes above = wave - 2.0f;
        const Lanes mixed = pulse + (1.0f < above ? Lanes{} + 1.0f : above) * ((saw + pulse) * 0.62f - pulse);
        out = wave < 1.0f ? out : (wave < 2.0f ? toPulse : mixed);
    }
    return out;
}

// readFrames, lane by lane, each lane from its own frame pair.
[[gnu::always_inline]] inline Lanes readLanes(const float* const* lo, const float* const* hi, Lanes mix,
                                              DoubleLanes phase) noexcept
{
    const DoubleLanes x = phase * static_cast<double>(freskavi::kWaveCycle);
    const DoubleLanes top = splat(freskavi::kWaveCycle - 1.0);
    const LaneMask index = toInt(select(x > 0.0, select(x < top, x, top), splat(0.0)));
    const Lanes r = toFloat(x - toDouble(index));
    Lanes lo0, lo1, hi0, hi1;
    for (int j = 0; j < kLanes; ++j)
    {
        const int i = index[j];
        lo0[j] = lo[j][i];
        lo1[j] = lo[j][i + 1];
        hi0[j] = hi[j][i];
        hi1[j] = hi[j][i + 1];
    }
    const Lanes a = lo0 + (lo1 - lo0) * r;
    const Lanes b = hi0 + (hi1 - hi0) * r;
    return a + (b - a) * mix;
}

// Four envelopes' coefficients, laid out as EnvCoeffs.
struct EnvLanes
{
    Lanes attack, decay, release, sustain;
};

[[gnu::always_inline]] inline bool allLanes(LaneMask m) noexcept
{
    return (m[0] & m[1] & m[2] & m[3]) != 0;
}

// stepEnvelope, lane by lane.
[[gnu::always_inline]] inline void stepEnvelopes(Lanes& level, LaneMask& stage, const EnvLanes& c) noexcept
{
    constexpr std::int32_t idle = EnvState::kIdle, attack = EnvState::kAttack, decay = EnvState::kDecay,
                           sustain = EnvState::kSustain, release = EnvState::kRelease;
    const LaneMask attacking = stage == attack;
    const LaneMask releasing = stage == release;
    const LaneMask moving = (stage >= attack) & (stage <= release);
    const Lanes target = attacking ? Lanes{} + 1.6f : (releasing ? Lanes{} : c.sustain);
    const Lanes step = attacking ? c.attack : (releasing ? c.release : c.decay);
    const Lanes l = moving ? level + (target - level) * step : (stage == idle ? Lanes{} : level);

    const LaneMask peaked = attacking & (l >= 1.0f);
    const LaneMask settled = (stage == decay) & (absLanes(l - c.sustain) < 0.0001f);
    const LaneMask ended = releasing & (l < 0.00001f);
    level = peaked ? Lanes{} + 1.0f : (ended ? Lanes{} : l);
    const LaneMask none{};
    stage = peaked ? none + decay : (settled ? none + sustain : (ended ? none + idle : stage));
}

// One envelope of four voices through n samples, each sample's level stored
// in `out` when Store. While every lane decays, holds at SUSTAIN or is idle,
// which is most of a held note, all lanes follow SUSTAIN at the decay rate
// and the only change of stage left is a decay settling: the stepping keeps
// just that.
template <bool Store>
[[gnu::always_inline]] inline void runEnvelopes(Lanes& level, LaneMask& stage, const EnvLanes& c, int n,
                                                float (*out)[VoiceQueue::kSlots], int base) noexcept
{
    const auto run = [&](auto step)
    {
        for (int i = 0; i < n; ++i)
        {
            step();
            if constexpr (Store)
                store(out[i] + base, level);
        }
    };
    const auto is = [&](EnvState::Stage s) { return stage == static_cast<std::int32_t>(s); };
    const LaneMask idle = is(EnvState::kIdle);
    if (allLanes(idle | is(EnvState::kDecay) | is(EnvState::kSustain)))
    {
        const LaneMask settledStage = LaneMask{} + static_cast<std::int32_t>(EnvState::kSustain);
        run(
            [&]
            {
                const Lanes l = level + (c.sustain - level) * c.decay;
                const LaneMask settled = is(EnvState::kDecay) & (absLanes(l - c.sustain) < 0.0001f);
                level = select(idle, Lanes{}, l);
                stage = settled ? settledStage : stage;
            });
    }
    else
    {
        run([&] { stepEnvelopes(level, stage, c); });
    }
}

EnvState* envelopeOf(Voice& voice, int e) noexcept
{
    return e == 0 ? &voice.env1 : (e == 1 ? &voice.env2 : &voice.env3);
}

// Sources, envelopes and comb of the four voices of `group` for the queue's
// n samples: writes their filter inputs and ENV 2 levels, then hands each
// voice its running state back and lets it go once ENV 2 has run out.
template <std::int32_t Parts> void renderSources(VoiceQueue& q, int group) noexcept
{
    constexpr bool Pulse = (Parts & partPulse) != 0, Waves = (Parts & partWaves) != 0;
    constexpr bool Noise = (Parts & partNoise) != 0, Comb = (Parts & partComb) != 0;
    constexpr bool Shaped = (Parts & partShaped) != 0, Sync = (Parts & partSync) != 0;

    const int base = group * kLanes;
    const auto lanes = [&](const float* row) { return load<Lanes>(row + base); };
    const auto doubles = [&](const double* row) { return load<DoubleLanes>(row + base); };
    const auto doubleMasks = [&](const std::int64_t* row) { return load<DoubleMask>(row + base); };
    const auto masks = [&](const std::int32_t* row) { return load<LaneMask>(row + base); };

    // An empty slot runs from zero, silent.
    DoubleLanes phase[4]{};
    Lanes envLevel[3]{};
    LaneMask envStage[3]{};
    Lanes noiseLow{}, dampL{}, dampR{};
    LaneMask write{};
    for (int j = 0; j < kLanes; ++j)
    {
        Voice* const voice = q.voice[base + j];
        if (voice == nullptr)
            continue;
        for (int k = 0; k < 4; ++k)
            setLane(phase[k], j, voice->phase[k]);
        for (int e = 0; e < 3; ++e)
        {
            envLevel[e][j] = envelopeOf(*voice, e)->level;
            envStage[e][j] = envelopeOf(*voice, e)->stage;
        }
        noiseLow[j] = voice->noiseLow;
        if ((q.shape[base + j] & partComb) != 0)
        {
            dampL[j] = voice->combDampL;
            dampR[j] = voice->combDampR;
            write[j] = voice->combWrite;
        }
    }

    const DoubleLanes inc1 = doubles(q.inc[0]), inc2 = doubles(q.inc[1]);
    const DoubleLanes inc3 = doubles(q.inc[2]), inc4 = doubles(q.inc[3]);
    const DoubleLanes syncScale = doubles(q.syncScale);
    const DoubleMask sync = doubleMasks(q.sync);
    const DoubleMask waves = doubleMasks(q.waves);
    const Lanes wave1 = lanes(q.wave[0]), wave2 = lanes(q.wave[1]);
    const Lanes pw1 = lanes(q.pw[0]), pw2 = lanes(q.pw[1]);
    const Lanes level1 = lanes(q.level[0]), level2 = lanes(q.level[1]);
    const Lanes level3 = lanes(q.level[2]), level4 = lanes(q.level[3]);
    const Lanes spread = lanes(q.spread);
    const Lanes mix3 = lanes(q.frameMix[0]), mix4 = lanes(q.frameMix[1]);
    const Lanes ring = lanes(q.ring);
    const Lanes noise = lanes(q.noise), noiseStep = lanes(q.noiseStep);
    EnvLanes envCoeffs[3];
    for (int e = 0; e < 3; ++e)
        envCoeffs[e] = {lanes(q.attack[e]), lanes(q.decay[e]), lanes(q.release[e]), lanes(q.sustain[e])};
    const float* const* lo3 = q.frameLo[0] + base;
    const float* const* hi3 = q.frameHi[0] + base;
    const float* const* lo4 = q.frameLo[1] + base;
    const float* const* hi4 = q.frameHi[1] + base;
    float* const* lineL = q.combLine[0] + base;
    float* const* lineR = q.combLine[1] + base;
    const LaneMask combOn = masks(q.combOn);
    const LaneMask length = masks(q.combLength);
    const Lanes lengthF = __builtin_convertvector(length, Lanes);
    const Lanes delay = lanes(q.combDelay), dampK = lanes(q.dampK), fbGain = lanes(q.fbGain);

    for (int i = 0; i < q.n; ++i)
    {
        // OSC 1, and OSC 2 restarted by its wrap, offset by how far into the
        // sample the wrap fell.
        const DoubleLanes x = phase[0] + inc1;
        const DoubleMask wrapped = x >= 1.0;
        const DoubleLanes past = x - 1.0;
        phase[0] = select(wrapped, past, x);
        DoubleLanes p1 = phase[1] + inc2;
        if constexpr (Sync)
            p1 = select(sync & wrapped, past * syncScale * inc2, p1);
        // The whole part of a phase below 2 is 1; only a phase that came in
        // far out of its cycle needs the floor.
        const DoubleMask over = p1 >= 1.0;
        if (any(p1 >= 2.0)) [[unlikely]]
            phase[1] = select(over, p1 - floorLanes(p1), p1);
        else
            phase[1] = select(over, p1 - 1.0, p1);

        const Lanes o1 = analogLanes<Pulse, Shaped>(phase[0], inc1, wave1, pw1);
        const Lanes o2 = analogLanes<Pulse, Shaped>(phase[1], inc2, wave2, pw2);

        Lanes left = o1 * level1 + o2 * level2 * spread;
        Lanes right = o1 * level1 * spread + o2 * level2;

        if constexpr (Waves)
        {
            // A slot without WAVES steps by 0 and never wraps.
            phase[2] += inc3;
            phase[2] = select((phase[2] >= 1.0) & waves, phase[2] - 1.0, phase[2]);
            phase[3] += inc4;
            phase[3] = select((phase[3] >= 1.0) & waves, phase[3] - 1.0, phase[3]);
            Lanes w3 = readLanes(lo3, hi3, mix3, phase[2]);
            const Lanes w4 = readLanes(lo4, hi4, mix4, phase[3]);
            // RING 0 leaves WAVE 3 exactly as it is.
            w3 = w3 + (1.4f * w3 * w4 - w3) * ring;
            left = left + w3 * level3 + w4 * level4 * spread;
            right = right + w3 * level3 * spread + w4 * level4;
        }

        if constexpr (Noise)
        {
            noiseLow += (lanes(q.white[i]) - noiseLow) * noiseStep;
            const Lanes nz = noiseLow * noise * 1.4f;
            left += nz;
            right += nz;
        }

        if constexpr (Comb)
        {
            Lanes rp = __builtin_convertvector(write, Lanes) - delay;
            rp = rp < 0.0f ? rp + lengthF : rp;
            LaneMask i0 = __builtin_convertvector(rp, LaneMask);
            const Lanes fraction = rp - __builtin_convertvector(i0, Lanes);
            // A position a hair below the line's end can round up onto it.
            i0 = i0 >= length ? 0 : i0;
            const LaneMask i1 = i0 + 1 == length ? 0 : i0 + 1;

            Lanes l0, l1, r0, r1;
            for (int j = 0; j < kLanes; ++j)
            {
                l0[j] = lineL[j][i0[j]];
                l1[j] = lineL[j][i1[j]];
                r0[j] = lineR[j][i0[j]];
                r1[j] = lineR[j][i1[j]];
            }
            dampL += (saturate(1.1f * (l0 + (l1 - l0) * fraction)) - dampL) * dampK;
            dampR += (saturate(1.1f * (r0 + (r1 - r0) * fraction)) - dampR) * dampK;
            const Lanes combedL = 0.8f * left + fbGain * dampL;
            const Lanes combedR = 0.8f * right + fbGain * dampR;
            for (int j = 0; j < kLanes; ++j)
            {
                lineL[j][write[j]] = combedL[j];
                lineR[j][write[j]] = combedR[j];
            }
            left = select(combOn, combedL, left);
            right = select(combOn, combedR, right);
            write = write + 1 == length ? 0 : write + 1;
        }

        store(q.in[i][0] + base, left);
        store(q.in[i][1] + base, right);
    }

    // The envelopes depend on nothing above, nor on each other; loops of
    // their own keep the one above within the registers. Only ENV 2 is
    // needed sample by sample.
    runEnvelopes<false>(envLevel[0], envStage[0], envCoeffs[0], q.n, q.env, base);
    runEnvelopes<true>(envLevel[1], envStage[1], envCoeffs[1], q.n, q.env, base);
    runEnvelopes<false>(envLevel[2], envStage[2], envCoeffs[2], q.n, q.env, base);

    for (int j = 0; j < kLanes; ++j)
    {
        Voice* const voice = q.voice[base + j];
        if (voice == nullptr)
            continue;
        for (int k = 0; k < 4; ++k)
            voice->phase[k] = lane(phase[k], j);
        for (int e = 0; e < 3; ++e)
        {
            envelopeOf(*voice, e)->level = envLevel[e][j];
            envelopeOf(*voice, e)->stage = envStage[e][j];
        }
        const int shape = q.shape[base + j];
        if ((shape & partNoise) != 0)
            voice->noiseLow = noiseLow[j];
        if ((shape & partComb) != 0)
        {
            voice->combDampL = dampL[j];
            voice->combDampR = dampR[j];
            voice->combWrite = write[j];
        }
        if (!voice->gate && voice->env2.stage == EnvState::kIdle)
            voice->active = false;
    }
}

using SourceLoop = void (*)(VoiceQueue&, int) noexcept;

template <std::size_t... S>
constexpr std::array<SourceLoop, sizeof...(S)> sourceLoops(std::index_sequence<S...>) noexcept
{
    return {&renderSources<static_cast<std::int32_t>(S)>...};
}

// Indexed by the parts the four voices need between them.
constexpr auto kSourceLoops = sourceLoops(std::make_index_sequence<kSourceShapes>{});

float sumLanes(Lanes v) noexcept
{
    return (v[0] + v[1]) + (v[2] + v[3]);
}

// Copies between one voice side's memories and lane j of set c.
template <int N> void toLane(FilterSet<N>& sets, const FilterState& f, int c, int j) noexcept
{
    for (int k = 0; k < 4; ++k)
    {
        sets.ladder[k].v[c][j] = f.ladder[k];
        sets.ladderSat[k].v[c][j] = f.ladderSat[k];
    }
    sets.svfBand.v[c][j] = f.svfBand;
    sets.svfLow.v[c][j] = f.svfLow;
}

template <int N> void fromLane(FilterState& f, const FilterSet<N>& sets, int c, int j) noexcept
{
    for (int k = 0; k < 4; ++k)
    {
        f.ladder[k] = sets.ladder[k].v[c][j];
        f.ladderSat[k] = sets.ladderSat[k].v[c][j];
    }
    f.svfBand = sets.svfBand.v[c][j];
    f.svfLow = sets.svfLow.v[c][j];
}

// The filters of the first `Groups` groups, both sides of every group in one
// go, levelled by ENV 2 and added into out group after group. Set
// side x Groups + g holds that side of group g. Empty slots run on silence
// with zero gain.
template <bool Ladder, int Groups> void runFilters(VoiceQueue& q, float* outL, float* outR) noexcept
{
    constexpr int sets = 2 * Groups;
    FilterSet<sets> memory;
    CoeffSet<sets> coeffs;
    Lanes gain[sets];
    for (int side = 0; side < 2; ++side)
        for (int g = 0; g < Groups; ++g)
        {
            const int c = side * Groups + g;
            const int base = g * kLanes;
            for (int j = 0; j < kLanes; ++j)
                if (const Voice* voice = q.voice[base + j])
                    toLane(memory, voice->filter[side], c, j);
            coeffs.g.v[c] = load<Lanes>(q.g[side] + base);
            coeffs.k.v[c] = load<Lanes>(q.k[side] + base);
            coeffs.den.v[c] = load<Lanes>(q.den[side] + base);
            coeffs.pre.v[c] = load<Lanes>(q.pre[side] + base);
            gain[c] = load<Lanes>(q.gain[side] + base);
        }

    for (int i = 0; i < q.n; ++i)
    {
        LaneSet<sets> x;
        for (int side = 0; side < 2; ++side)
            for (int g = 0; g < Groups; ++g)
                x.v[side * Groups + g] = load<Lanes>(q.in[i][side] + g * kLanes);
        const LaneSet<sets> y = Ladder ? ladderStep(memory, x, coeffs) : svfStep(memory, x, coeffs);
        for (int g = 0; g < Groups; ++g)
        {
            const Lanes env = load<Lanes>(q.env[i] + g * kLanes);
            outL[i] += sumLanes(y.v[g] * env * gain[g]);
            outR[i] += sumLanes(y.v[Groups + g] * env * gain[Groups + g]);
        }
    }

    for (int side = 0; side < 2; ++side)
        for (int g = 0; g < Groups; ++g)
            for (int j = 0; j < kLanes; ++j)
                if (Voice* voice = q.voice[g * kLanes + j])
                    fromLane(voice->filter[side], memory, side * Groups + g, j);
}

using FilterRun = void (*)(VoiceQueue&, float*, float*) noexcept;

template <bool Ladder, std::size_t... G>
constexpr std::array<FilterRun, sizeof...(G)> filterRuns(std::index_sequence<G...>) noexcept
{
    return {&runFilters<Ladder, static_cast<int>(G) + 1>...};
}

// Indexed by the number of groups in use, less one.
constexpr auto kLadderRuns = filterRuns<true>(std::make_index_sequence<VoiceQueue::kGroups>{});
constexpr auto kSvfRuns = filterRuns<false>(std::make_index_sequence<VoiceQueue::kGroups>{});

// A slot as a voice that sounds nothing and needs no part of the source
// loop; staging fills in what the voice has on.
void clearSlot(VoiceQueue& q, int slot) noexcept
{
    q.voice[slot] = nullptr;
    q.shape[slot] = 0;
    for (auto& inc : q.inc)
        inc[slot] = 0.0;
    q.syncScale[slot] = 0.0;
    q.sync[slot] = 0;
    q.waves[slot] = 0;
    for (int osc = 0; osc < 2; ++osc)
    {
        q.wave[osc][slot] = 0.0f;
        q.pw[osc][slot] = 0.5f;
        q.frameLo[osc][slot] = q.frameHi[osc][slot] = silentCycle();
        q.frameMix[osc][slot] = 0.0f;
    }
    q.ring[slot] = 0.0f;
    for (auto& level : q.level)
        level[slot] = 0.0f;
    q.spread[slot] = 0.0f;
    q.noise[slot] = 0.0f;
    q.noiseStep[slot] = 0.0f;
    for (auto& white : q.white)
        white[slot] = 0.0f;
    for (int e = 0; e < 3; ++e)
    {
        q.attack[e][slot] = q.decay[e][slot] = q.release[e][slot] = 1.0f;
        q.sustain[e][slot] = 0.0f;
    }
    for (int side = 0; side < 2; ++side)
    {
        q.combLine[side][slot] = q.spareLine[side][slot];
        q.g[side][slot] = q.k[side][slot] = q.pre[side][slot] = q.gain[side][slot] = 0.0f;
        q.den[side][slot] = 1.0f;
    }
    q.combOn[slot] = 0;
    q.combLength[slot] = VoiceQueue::kSpareLine;
    q.combDelay[slot] = 2.0f;
    q.dampK[slot] = 0.0f;
    q.fbGain[slot] = 0.0f;
}

// Renders what the queue holds and adds it into out.
void runQueue(VoiceQueue& q, bool ladder, float* outL, float* outR) noexcept
{
    if (q.count == 0)
        return;
    const int groups = (q.count + kLanes - 1) / kLanes;
    for (int slot = q.count; slot < groups * kLanes; ++slot)
        clearSlot(q, slot);

    for (int g = 0; g < groups; ++g)
    {
        int shape = 0;
        for (int j = 0; j < kLanes; ++j)
            shape |= q.shape[g * kLanes + j];
        kSourceLoops[static_cast<std::size_t>(shape)](q, g);
    }
    (ladder ? kLadderRuns : kSvfRuns)[static_cast<std::size_t>(groups - 1)](q, outL, outR);
    q.count = 0;
}

// Envelope coefficients for the settings at `first`, worked out again only
// when they or the rate differ from the last call's.
const EnvCoeffs& cachedEnvCoeffs(EnvCache& cache, const Engine::ValueArray& values, int first,
                                 double rate) noexcept
{
    const float* settings = values.data() + first;
    if (cache.rate != rate || std::memcmp(cache.settings, settings, sizeof(cache.settings)) != 0)
    {
        std::memcpy(cache.settings, settings, sizeof(cache.settings));
        cache.rate = rate;
        cache.coeffs = envCoeffs(values, first, rate);
    }
    return cache.coeffs;
}

} // namespace

void Engine::renderVoice(Voice& voice, const ValueArray& blockValues, const float* pitchOffsets, float amp,
                         float pan, int n) noexcept
{
    stageVoice(voice, blockValues, pitchOffsets, amp, pan, n);
    flushVoices();
}

void Engine::flushVoices() noexcept
{
    runQueue(voiceBatch.ladder, true, overL.data(), overR.data());
    runQueue(voiceBatch.svf, false, overL.data(), overR.data());
}

void Engine::stageVoice(Voice& voice, const ValueArray& blockValues, const float* pitchOffsets, float amp,
                        float pan, int n) noexcept
{
    const auto v = [&](int index) { return blockValues[static_cast<std::size_t>(index)]; };
    const auto on = [&](int index) { return v(index) > 0.5f; };
    const float rate = static_cast<float>(internalRate);
    static constexpr float kNoOffsets[4]{};
    const float* offsets = pitchOffsets != nullptr ? pitchOffsets : kNoOffsets;

    // The tables come from prepare; building them here would stall the audio
    // thread, so an unprepared engine stays silent.
    if (waveTables == nullptr)
        return;

    // A queue holds a voice at most once, and its running state (envelope
    // levels, gate, phases) is only up to date once the queue has run: a
    // voice staged again first has its earlier block rendered.
    for (const auto* queued : {&voiceBatch.ladder, &voiceBatch.svf})
        for (int j = 0; j < queued->count; ++j)
            if (queued->voice[j] == &voice)
                flushVoices();

    const int unison = std::max(voice.unisonCount, 1);
    const float half = 0.5f * static_cast<float>(unison - 1);
    const float spread = unison > 1 ? (static_cast<float>(voice.unisonIndex) - half) / half : 0.0f;

    // Glide moves one step per call with a time constant of GLIDE / 3.
    const float glide = v(vp::glide);
    if (glide >= 0.5f)
    {
        const auto q = static_cast<float>(glide * -0.001 * internalRate / 3.0);
        voice.pitch +=
            (1.0f - std::exp(static_cast<float>(n) / q)) * (static_cast<float>(voice.note) - voice.pitch);
    }
    else
    {
        voice.pitch = static_cast<float>(voice.note);
    }

    // Drift toward targets redrawn every 97 calls.
    const int count = voice.driftCount;
    voice.driftCount = count + 1;
    if (count > 95)
    {
        voice.driftCount = 0;
        for (auto& target : voice.driftTarget)
            target = (2.0f * voice.random.nextFloat() - 1.0f) * 0.14f;
    }
    for (int k = 0; k < 4; ++k)
        voice.drift[k] += (voice.driftTarget[k] - voice.drift[k]) * 0.02f;

    const float slop = v(vp::slop);
    const float detuned = spread * v(vp::detune);
    const float key =
        ((voice.pitch + pitchBend * v(vp::bend)) + 0.32f * detuned) + voice.slopPitch * 0.06f * slop;

    const float hz1 =
        noteHz(((key + v(vp::osc1Pitch)) + v(vp::osc1Fine)) + voice.drift[0] * slop + offsets[0]);
    const float hz2 =
        noteHz(((key + v(vp::osc2Pitch)) + v(vp::osc2Fine)) + voice.drift[1] * slop + offsets[1]);

    const float velGain = 1.0f - (1.0f - voice.velocity) * v(vp::velocity);

    // Cutoff in octaves; ENV 1 as it stands at the start of the block.
    const float octaves =
        std::log2(std::max(v(vp::cutoff), 20.0f)) + v(vp::envAmount) * 7.0f * voice.env1.level * velGain +
        static_cast<float>(voice.note - 60) / 12.0f * v(vp::keyTrack) + voice.slopCutoff * 0.08f * slop;
    const float halfSplit = 0.5f * v(vp::split);
    const float cutL = clampOrLow(std::exp2(octaves - halfSplit), 20.0f, 0.3f * rate);
    const float cutR = clampOrLow(std::exp2(octaves + halfSplit), 20.0f, 0.3f * rate);
    const bool ladder = fourPoles(v(vp::poles));
    const float resonance = clampOrLow(v(vp::resonance), 0.0f, 1.0f);
    const float drive = clampOrLow(v(vp::filterDrive), 0.0f, 1.0f);
    const FilterCoeffs filterL = filterCoeffs(ladder, cutL, rate, resonance, drive);
    const FilterCoeffs filterR = filterCoeffs(ladder, cutR, rate, resonance, drive);

    const int mode = choiceOf(v(vp::voiceMode), 0, 7);
    const float modeGain = mode >= modePoly2 && mode <= modePoly32 ? 0.5f : 1.0f;
    const float gain = 0.5f * amp * modeGain / std::sqrt(static_cast<float>(unison));
    const float p = clampOrLow(0.85f * detuned + pan, -1.0f, 1.0f);
    const float panL = std::sqrt((1.0f - p) * 0.5f);
    const float panR = std::sqrt((1.0f + p) * 0.5f);

    n = std::min({n, VoiceQueue::kSamples, static_cast<int>(overL.size()), static_cast<int>(overR.size())});
    if (n <= 0)
    {
        if (!voice.gate && voice.env2.stage == EnvState::kIdle)
            voice.active = false;
        return;
    }

    // A queue holds one block length.
    VoiceQueue& queue = ladder ? voiceBatch.ladder : voiceBatch.svf;
    if (queue.count > 0 && queue.n != n)
        flushVoices();

    const int slot = queue.count;
    clearSlot(queue, slot);
    queue.voice[slot] = &voice;
    queue.n = n;
    int shape = 0;

    queue.inc[0][slot] = phaseStep(hz1, internalRate);
    queue.inc[1][slot] = phaseStep(hz2, internalRate);
    queue.syncScale[slot] = 1.0 / std::max(queue.inc[0][slot], 1e-9);
    if (on(vp::sync))
    {
        shape |= partSync;
        queue.sync[slot] = -1;
    }
    queue.wave[0][slot] = clampOrLow(v(vp::osc1Wave), 0.0f, 3.0f);
    queue.wave[1][slot] = clampOrLow(v(vp::osc2Wave), 0.0f, 3.0f);
    queue.pw[0][slot] = clampOrLow(v(vp::osc1Pw), 0.05f, 0.95f);
    queue.pw[1][slot] = clampOrLow(v(vp::osc2Pw), 0.05f, 0.95f);
    if (queue.wave[0][slot] >= 1.0f || queue.wave[1][slot] >= 1.0f)
        shape |= partPulse;
    if (queue.wave[0][slot] > 0.001f || queue.wave[1][slot] > 0.001f)
        shape |= partShaped;

    queue.spread[slot] = 1.0f - 0.75f * v(vp::spread);
    queue.level[0][slot] = v(vp::osc1Level);
    queue.level[1][slot] = v(vp::osc2Level);
    if (on(vp::wavesOn))
    {
        const float hz3 = noteHz(((key + v(vp::wave3Pitch)) + v(vp::wave3Fine)) +
                                 slop * voice.drift[2] * 0.3f + offsets[2]);
        const float hz4 = noteHz(((key + v(vp::wave4Pitch)) + v(vp::wave4Fine)) +
                                 slop * voice.drift[3] * 0.3f + offsets[3]);
        shape |= partWaves;
        queue.waves[slot] = -1;
        queue.inc[2][slot] = phaseStep(hz3, internalRate);
        queue.inc[3][slot] = phaseStep(hz4, internalRate);
        queue.level[2][slot] = v(vp::wave3Level);
        queue.level[3][slot] = v(vp::wave4Level);
        queue.ring[slot] = v(vp::ring);
        const freskavi::FramePair frames[2] = {
            freskavi::framePair(*waveTables, choiceOf(v(vp::wave3Table), 0, freskavi::kWaveTables - 1),
                                freskavi::tableLevel(hz3, internalRate), v(vp::wave3Scan)),
            freskavi::framePair(*waveTables, choiceOf(v(vp::wave4Table), 0, freskavi::kWaveTables - 1),
                                freskavi::tableLevel(hz4, internalRate), v(vp::wave4Scan))};
        for (int w = 0; w < 2; ++w)
        {
            queue.frameLo[w][slot] = frames[w].lo;
            queue.frameHi[w][slot] = frames[w].hi;
            queue.frameMix[w][slot] = frames[w].mix;
        }
    }

    const float noise = v(vp::noise);
    if (noise > 0.0f)
    {
        // The loop draws nothing else, so the block's draws can come first.
        shape |= partNoise;
        queue.noise[slot] = noise;
        queue.noiseStep[slot] = 0.35f;
        for (int i = 0; i < n; ++i)
            queue.white[i][slot] = 2.0f * voice.random.nextFloat() - 1.0f;
    }

    const EnvCoeffs* envs[3] = {
        &cachedEnvCoeffs(voiceBatch.envCache[0], blockValues, vp::env1Attack, internalRate),
        &cachedEnvCoeffs(voiceBatch.envCache[1], blockValues, vp::env2Attack, internalRate),
        &cachedEnvCoeffs(voiceBatch.envCache[2], blockValues, vp::env3Attack, internalRate)};
    for (int e = 0; e < 3; ++e)
    {
        queue.attack[e][slot] = envs[e]->attack;
        queue.decay[e][slot] = envs[e]->decay;
        queue.release[e][slot] = envs[e]->release;
        queue.sustain[e][slot] = envs[e]->sustain;
    }

    // The comb follows the key pitch, not the oscillators' own offsets. A line
    // that prepare has not sized leaves the comb out.
    const int combN = static_cast<int>(voice.combL.size());
    if (on(vp::fbOn) && combN >= 8 && voice.combR.size() == voice.combL.size())
    {
        shape |= partComb;
        const float combHz = clampOrLow(noteHz(key + v(vp::fbTune)), 16.0f, 0.25f * rate);
        queue.combOn[slot] = -1;
        queue.combLine[0][slot] = voice.combL.data();
        queue.combLine[1][slot] = voice.combR.data();
        queue.combLength[slot] = combN;
        queue.combDelay[slot] = clampOrLow(rate / combHz, 2.0f, static_cast<float>(combN - 4));
        queue.dampK[slot] = 1.0f - 0.92f * v(vp::fbDamp);
        queue.fbGain[slot] = 0.97f * v(vp::fbAmount);
        if (voice.combWrite < 0 || voice.combWrite >= combN)
            voice.combWrite = 0;
    }
    queue.shape[slot] = shape;

    for (int side = 0; side < 2; ++side)
    {
        const FilterCoeffs& c = side == 0 ? filterL : filterR;
        queue.g[side][slot] = c.g;
        queue.k[side][slot] = c.k;
        queue.den[side][slot] = c.den;
        queue.pre[side][slot] = c.pre;
    }
    const float common = filterL.makeup * velGain * gain;
    queue.gain[0][slot] = common * panL * kPanLaw;
    queue.gain[1][slot] = common * panR * kPanLaw;

    queue.count = slot + 1;
    if (queue.count == VoiceQueue::kSlots)
        runQueue(queue, ladder, overL.data(), overR.data());
}

} // namespace vorl::karvelin
