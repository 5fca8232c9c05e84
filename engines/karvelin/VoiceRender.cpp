// Engine::renderVoice: one voice for one control block at the internal rate,
// added into overL and overR. The block processing calls it, or its two
// halves stageVoice and flushVoices, for every active voice on the audio
// thread.
//
// Everything that depends only on the settings (pitches, levels, envelope,
// filter and comb coefficients, the wavetable level and frames) is worked out
// once per call. The sources, envelopes and comb of a voice then run in a
// sample loop that is a template over the three switches that change its
// shape (WAVES, NOISE, FEEDBACK), so it carries no branch on a setting; it
// keeps the running state in locals so the compiler can hold it in registers.
// The filters come last and four voices at a time: each filter sample is a
// long chain of dependent saturators, and one voice alone would leave the
// processor waiting on it.

#include "engines/freskavi/Wavetables.h"
#include "engines/karvelin/Engine.h"
#include "engines/karvelin/VoiceDsp.h"

#include <cmath>

namespace vorl::karvelin
{

namespace
{

namespace vp = voiceParam;

constexpr float kPanLaw = 1.41419995f; // a centred voice sounds at 1 on both sides

static_assert(FilterQueue::kSamples == Engine::kOverBlock);

// What the source loop reads, fixed for the call.
struct BlockSetup
{
    double inc[4]{}; // OSC 1, OSC 2, WAVE 3, WAVE 4
    float wave1 = 0.0f, pw1 = 0.5f, wave2 = 0.0f, pw2 = 0.5f;
    bool sync = false;

    const freskavi::Tables* tables = nullptr;
    int table3 = 0, level3 = 0, table4 = 0, level4 = 0;
    float scan3 = 0.0f, scan4 = 0.0f, ring = 0.0f;

    float noise = 0.0f; // NOISE x 1.4

    float level1 = 0.0f, level2 = 0.0f, level3Gain = 0.0f, level4Gain = 0.0f;
    float spread = 1.0f; // how much of OSC 2 and WAVE 4 reaches the left, and the reverse

    EnvCoeffs env1, env2, env3;

    float combDelay = 2.0f;
    float dampK = 1.0f;
    float fbGain = 0.0f;
};

// Sources, envelopes and comb of one voice for n samples: writes the filter
// inputs and ENV 2 levels into `slot` of the queue.
template <bool Waves, bool Noise, bool Comb>
void renderSources(Voice& voice, const BlockSetup& setup, FilterQueue& queue, int slot, int n) noexcept
{
    const BlockSetup b = setup;
    double phase0 = voice.phase[0], phase1 = voice.phase[1], phase2 = voice.phase[2], phase3 = voice.phase[3];
    EnvState env1 = voice.env1, env2 = voice.env2, env3 = voice.env3;
    float noiseLow = voice.noiseLow;
    float dampL = voice.combDampL, dampR = voice.combDampR;

    float* const combL = voice.combL.data();
    float* const combR = voice.combR.data();
    const int combN = static_cast<int>(voice.combL.size());
    int combWrite = voice.combWrite;

    const double inc1 = b.inc[0], inc2 = b.inc[1], inc3 = b.inc[2], inc4 = b.inc[3];
    const double syncScale = 1.0 / std::max(inc1, 1e-9);
    const freskavi::Tables& tables = *b.tables;

    for (int i = 0; i < n; ++i)
    {
        // OSC 1, and OSC 2 restarted by its wrap, offset by how far into the
        // sample the wrap fell.
        double x = phase0 + inc1;
        const bool wrapped = x >= 1.0;
        double frac = 0.0;
        if (wrapped)
        {
            frac = (x - 1.0) * syncScale;
            x -= 1.0;
        }
        phase0 = x;
        phase1 = b.sync && wrapped ? frac * inc2 : phase1 + inc2;
        if (phase1 >= 1.0)
            phase1 -= std::floor(phase1);

        const float o1 = analog(phase0, inc1, b.wave1, b.pw1);
        const float o2 = analog(phase1, inc2, b.wave2, b.pw2);

        float left = o1 * b.level1 + o2 * b.level2 * b.spread;
        float right = o1 * b.level1 * b.spread + o2 * b.level2;

        if constexpr (Waves)
        {
            phase2 += inc3;
            if (phase2 >= 1.0)
                phase2 -= 1.0;
            phase3 += inc4;
            if (phase3 >= 1.0)
                phase3 -= 1.0;
            float w3 = freskavi::readTable(tables, b.table3, b.level3, b.scan3, phase2);
            const float w4 = freskavi::readTable(tables, b.table4, b.level4, b.scan4, phase3);
            // RING 0 leaves WAVE 3 exactly as it is.
            w3 = w3 + (1.4f * w3 * w4 - w3) * b.ring;
            left += w3 * b.level3Gain + w4 * b.level4Gain * b.spread;
            right += w3 * b.level3Gain * b.spread + w4 * b.level4Gain;
        }

        if constexpr (Noise)
        {
            const float white = 2.0f * voice.random.nextFloat() - 1.0f;
            noiseLow += (white - noiseLow) * 0.35f;
            const float nz = noiseLow * b.noise;
            left += nz;
            right += nz;
        }

        stepEnvelope(env1, b.env1);
        stepEnvelope(env2, b.env2);
        stepEnvelope(env3, b.env3);

        if constexpr (Comb)
        {
            float rp = static_cast<float>(combWrite) - b.combDelay;
            if (rp < 0.0f)
                rp += static_cast<float>(combN);
            int i0 = static_cast<int>(rp);
            const float fraction = rp - static_cast<float>(i0);
            // A position a hair below the line's end can round up onto it.
            if (i0 >= combN)
                i0 = 0;
            const int i1 = i0 + 1 == combN ? 0 : i0 + 1;

            const float yl = combL[i0] + (combL[i1] - combL[i0]) * fraction;
            dampL += (softClip(1.1f * yl) - dampL) * b.dampK;
            left = 0.8f * left + b.fbGain * dampL;
            combL[combWrite] = left;

            const float yr = combR[i0] + (combR[i1] - combR[i0]) * fraction;
            dampR += (softClip(1.1f * yr) - dampR) * b.dampK;
            right = 0.8f * right + b.fbGain * dampR;
            combR[combWrite] = right;

            combWrite = combWrite + 1 == combN ? 0 : combWrite + 1;
        }

        queue.in[i][0][slot] = left;
        queue.in[i][1][slot] = right;
        queue.env[i][slot] = env2.level;
    }

    voice.phase[0] = phase0;
    voice.phase[1] = phase1;
    voice.phase[2] = phase2;
    voice.phase[3] = phase3;
    voice.env1 = env1;
    voice.env2 = env2;
    voice.env3 = env3;
    voice.noiseLow = noiseLow;
    voice.combDampL = dampL;
    voice.combDampR = dampR;
    voice.combWrite = combWrite;
}

using SourceLoop = void (*)(Voice&, const BlockSetup&, FilterQueue&, int, int) noexcept;

// Indexed by WAVES + 2 NOISE + 4 FEEDBACK.
constexpr SourceLoop kSourceLoops[8] = {
    renderSources<false, false, false>, renderSources<true, false, false>, renderSources<false, true, false>,
    renderSources<true, true, false>,   renderSources<false, false, true>, renderSources<true, false, true>,
    renderSources<false, true, true>,   renderSources<true, true, true>,
};

Lanes loadLanes(const float* p) noexcept
{
    Lanes v;
    __builtin_memcpy(&v, p, sizeof(v));
    return v;
}

float sumLanes(Lanes v) noexcept
{
    return (v[0] + v[1]) + (v[2] + v[3]);
}

// Copies between one voice side's memories and lane j of four.
void toLane(FilterLanes& lanes, const FilterState& f, int j) noexcept
{
    for (int k = 0; k < 4; ++k)
    {
        lanes.ladder[k][j] = f.ladder[k];
        lanes.ladderSat[k][j] = f.ladderSat[k];
    }
    lanes.svfBand[j] = f.svfBand;
    lanes.svfLow[j] = f.svfLow;
}

void fromLane(FilterState& f, const FilterLanes& lanes, int j) noexcept
{
    for (int k = 0; k < 4; ++k)
    {
        f.ladder[k] = lanes.ladder[k][j];
        f.ladderSat[k] = lanes.ladderSat[k][j];
    }
    f.svfBand = lanes.svfBand[j];
    f.svfLow = lanes.svfLow[j];
}

// Runs the queued voices through their filters and adds them, levelled by
// ENV 2, into out. Lanes without a voice run on silence with zero gain.
template <bool Ladder>
void runQueue(FilterQueue& q, float* outL, float* outR) noexcept
{
    if (q.count == 0)
        return;

    for (int j = q.count; j < kLanes; ++j)
    {
        for (int i = 0; i < q.n; ++i)
            q.in[i][0][j] = q.in[i][1][j] = 0.0f;
        for (int side = 0; side < 2; ++side)
        {
            q.g[side][j] = q.k[side][j] = q.pre[side][j] = q.gain[side][j] = 0.0f;
            q.den[side][j] = 1.0f;
        }
    }

    FilterLanes left, right;
    for (int j = 0; j < q.count; ++j)
    {
        toLane(left, q.voice[j]->filter[0], j);
        toLane(right, q.voice[j]->filter[1], j);
    }
    const auto coeffs = [&](int side) {
        return CoeffLanes{loadLanes(q.g[side]), loadLanes(q.k[side]), loadLanes(q.den[side]), loadLanes(q.pre[side])};
    };
    const CoeffLanes cl = coeffs(0), cr = coeffs(1);
    const Lanes gainL = loadLanes(q.gain[0]), gainR = loadLanes(q.gain[1]);

    for (int i = 0; i < q.n; ++i)
    {
        const Lanes xl = loadLanes(q.in[i][0]);
        const Lanes xr = loadLanes(q.in[i][1]);
        const Lanes yl = Ladder ? ladderStep(left, xl, cl) : svfStep(left, xl, cl);
        const Lanes yr = Ladder ? ladderStep(right, xr, cr) : svfStep(right, xr, cr);
        const Lanes env = loadLanes(q.env[i]);
        outL[i] += sumLanes(yl * env * gainL);
        outR[i] += sumLanes(yr * env * gainR);
    }

    for (int j = 0; j < q.count; ++j)
    {
        fromLane(q.voice[j]->filter[0], left, j);
        fromLane(q.voice[j]->filter[1], right, j);
    }
    q.count = 0;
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
    runQueue<true>(voiceBatch.ladder, overL.data(), overR.data());
    runQueue<false>(voiceBatch.svf, overL.data(), overR.data());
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

    const int unison = std::max(voice.unisonCount, 1);
    const float half = 0.5f * static_cast<float>(unison - 1);
    const float spread = unison > 1 ? (static_cast<float>(voice.unisonIndex) - half) / half : 0.0f;

    // Glide moves one step per call with a time constant of GLIDE / 3.
    const float glide = v(vp::glide);
    if (glide >= 0.5f)
    {
        const auto q = static_cast<float>(glide * -0.001 * internalRate / 3.0);
        voice.pitch += (1.0f - std::exp(static_cast<float>(n) / q)) * (static_cast<float>(voice.note) - voice.pitch);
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
    const float key = ((voice.pitch + pitchBend * v(vp::bend)) + 0.32f * detuned) + voice.slopPitch * 0.06f * slop;

    BlockSetup b;
    const float hz1 = noteHz(((key + v(vp::osc1Pitch)) + v(vp::osc1Fine)) + voice.drift[0] * slop + offsets[0]);
    const float hz2 = noteHz(((key + v(vp::osc2Pitch)) + v(vp::osc2Fine)) + voice.drift[1] * slop + offsets[1]);
    const float hz3 =
        noteHz(((key + v(vp::wave3Pitch)) + v(vp::wave3Fine)) + slop * voice.drift[2] * 0.3f + offsets[2]);
    const float hz4 =
        noteHz(((key + v(vp::wave4Pitch)) + v(vp::wave4Fine)) + slop * voice.drift[3] * 0.3f + offsets[3]);
    b.inc[0] = phaseStep(hz1, internalRate);
    b.inc[1] = phaseStep(hz2, internalRate);
    b.inc[2] = phaseStep(hz3, internalRate);
    b.inc[3] = phaseStep(hz4, internalRate);
    b.wave1 = clampOrLow(v(vp::osc1Wave), 0.0f, 3.0f);
    b.wave2 = clampOrLow(v(vp::osc2Wave), 0.0f, 3.0f);
    b.pw1 = clampOrLow(v(vp::osc1Pw), 0.05f, 0.95f);
    b.pw2 = clampOrLow(v(vp::osc2Pw), 0.05f, 0.95f);
    b.sync = on(vp::sync);

    b.env1 = envCoeffs(blockValues, vp::env1Attack, internalRate);
    b.env2 = envCoeffs(blockValues, vp::env2Attack, internalRate);
    b.env3 = envCoeffs(blockValues, vp::env3Attack, internalRate);

    const float velGain = 1.0f - (1.0f - voice.velocity) * v(vp::velocity);

    // Cutoff in octaves; ENV 1 as it stands at the start of the block.
    const float octaves = std::log2(std::max(v(vp::cutoff), 20.0f)) +
                          v(vp::envAmount) * 7.0f * voice.env1.level * velGain +
                          static_cast<float>(voice.note - 60) / 12.0f * v(vp::keyTrack) +
                          voice.slopCutoff * 0.08f * slop;
    const float halfSplit = 0.5f * v(vp::split);
    const float cutL = clampOrLow(std::exp2(octaves - halfSplit), 20.0f, 0.3f * rate);
    const float cutR = clampOrLow(std::exp2(octaves + halfSplit), 20.0f, 0.3f * rate);
    const bool ladder = choiceOf(v(vp::poles), 0, 1) == 1;
    const float resonance = clampOrLow(v(vp::resonance), 0.0f, 1.0f);
    const float drive = clampOrLow(v(vp::filterDrive), 0.0f, 1.0f);
    const FilterCoeffs filterL = filterCoeffs(ladder, cutL, rate, resonance, drive);
    const FilterCoeffs filterR = filterCoeffs(ladder, cutR, rate, resonance, drive);

    // The comb follows the key pitch, not the oscillators' own offsets. A line
    // that prepare has not sized leaves the comb out.
    const int combN = static_cast<int>(voice.combL.size());
    const bool comb = on(vp::fbOn) && combN >= 8 && voice.combR.size() == voice.combL.size();
    if (comb)
    {
        const float combHz = clampOrLow(noteHz(key + v(vp::fbTune)), 16.0f, 0.25f * rate);
        b.combDelay = clampOrLow(rate / combHz, 2.0f, static_cast<float>(combN - 4));
        b.dampK = 1.0f - 0.92f * v(vp::fbDamp);
        b.fbGain = 0.97f * v(vp::fbAmount);
        if (voice.combWrite < 0 || voice.combWrite >= combN)
            voice.combWrite = 0;
    }

    const int mode = choiceOf(v(vp::voiceMode), 0, 7);
    const float modeGain = mode >= modePoly2 && mode <= modePoly32 ? 0.5f : 1.0f;
    const float gain = 0.5f * amp * modeGain / std::sqrt(static_cast<float>(unison));
    const float p = clampOrLow(0.85f * detuned + pan, -1.0f, 1.0f);
    const float panL = std::sqrt((1.0f - p) * 0.5f);
    const float panR = std::sqrt((1.0f + p) * 0.5f);

    b.spread = 1.0f - 0.75f * v(vp::spread);
    b.level1 = v(vp::osc1Level);
    b.level2 = v(vp::osc2Level);
    const bool waves = on(vp::wavesOn);
    if (waves)
    {
        b.level3Gain = v(vp::wave3Level);
        b.level4Gain = v(vp::wave4Level);
        b.ring = v(vp::ring);
        b.tables = waveTables;
        b.table3 = choiceOf(v(vp::wave3Table), 0, freskavi::kWaveTables - 1);
        b.table4 = choiceOf(v(vp::wave4Table), 0, freskavi::kWaveTables - 1);
        b.scan3 = v(vp::wave3Scan);
        b.scan4 = v(vp::wave4Scan);
        b.level3 = freskavi::tableLevel(hz3, internalRate);
        b.level4 = freskavi::tableLevel(hz4, internalRate);
    }
    else
    {
        b.tables = waveTables; // never read
    }

    const float noise = v(vp::noise);
    b.noise = noise > 0.0f ? noise * 1.4f : 0.0f;

    n = std::min({n, FilterQueue::kSamples, static_cast<int>(overL.size()), static_cast<int>(overR.size())});
    if (n > 0)
    {
        // A queue holds one block length, and a voice at most once: its
        // filter memories are read when the queue runs.
        FilterQueue& queue = ladder ? voiceBatch.ladder : voiceBatch.svf;
        for (auto* other : {&voiceBatch.ladder, &voiceBatch.svf})
            for (int j = 0; j < other->count; ++j)
                if (other->voice[j] == &voice)
                    flushVoices();
        if (queue.count > 0 && queue.n != n)
            flushVoices();

        const int slot = queue.count;
        queue.voice[slot] = &voice;
        queue.n = n;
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

        const int shape = (waves ? 1 : 0) + (b.noise > 0.0f ? 2 : 0) + (comb ? 4 : 0);
        kSourceLoops[shape](voice, b, queue, slot, n);

        queue.count = slot + 1;
        if (queue.count == kLanes)
        {
            if (ladder)
                runQueue<true>(queue, overL.data(), overR.data());
            else
                runQueue<false>(queue, overL.data(), overR.data());
        }
    }

    if (!voice.gate && voice.env2.stage == EnvState::kIdle)
        voice.active = false;
}

} // namespace vorl::karvelin
