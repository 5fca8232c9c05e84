// The lanes: where a step count lands for each DIRECTION, the beat clock,
// stepping with swing, acts, ratchets and MUTATE, and the lane outputs into
// the modulation frame.

#include "engines/karvelin/Lanes.h"
#include "engines/karvelin/ParamIndex.h"

#include "engines/dsp/Dsp.h"
#include "engines/karvelin/ModTables.h"

#include <algorithm>
#include <cmath>

namespace vorl::karvelin
{

namespace
{

// Seeds of the repeatable dice, offset by the lane index.
constexpr std::uint64_t kRandomSeed = 102;
constexpr std::uint64_t kDrunkSeed = 212;
constexpr std::uint64_t kMaybeSeed = 32;

// The walk of DRUNK remembers only its last steps, so its cost stays fixed
// however long the song runs.
constexpr std::int64_t kDrunkMemory = 64;

// Far beyond any song, yet every step number derived from it stays well
// inside 64 bits.
constexpr double kMaxBeat = 1.0e12;

constexpr float kSmoothing = 0.45f;
constexpr float kFlashDecay = 0.82f;
constexpr float kMutationKeep = 0.88f;
constexpr float kMutationDepth = 0.32f;

// Lanes 0 to 3 get 102 to 105 for RANDOM, 212 to 215 for DRUNK and 32 to 35 for MAYBE, so no two
// lanes or uses share a seed. A new base must keep clear of these runs.
std::uint64_t seedFor(std::uint64_t base, std::int32_t lane) noexcept
{
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(lane)) + base;
}

// A position on a back-and-forth run over `length` steps whose ends are not
// repeated: 0 1 2 3 2 1 0 1 ... for four steps.
std::int32_t bounce(std::int64_t r, std::int32_t length) noexcept
{
    const std::int64_t period = 2 * static_cast<std::int64_t>(length) - 2;
    return static_cast<std::int32_t>(r < length ? r : period - r);
}

float value(const Engine::ValueArray& values, int index) noexcept
{
    return values[static_cast<std::size_t>(index)];
}

int intValue(const Engine::ValueArray& values, int index) noexcept
{
    return truncatedValue(value(values, index));
}

int destOf(const Engine::ValueArray& values, int lane) noexcept
{
    return std::clamp(intValue(values, param::lane(lane, param::laneDest)), 0, kNumDests - 1);
}

void strikeVoices(Engine& engine) noexcept
{
    for (auto& voice : engine.voices)
        if (voice.active && voice.gate)
            Engine::restartEnvelopes(voice);
}

// A new pass through the pattern nudges every step offset: decayed, plus a
// fresh draw scaled by MUTATE.
void mutate(Engine::Lane& lane, float amount) noexcept
{
    // Each stored offset moves, even beyond the lane's current length. With amount 0 an old offset
    // fades, 0.5 to 0.44 to 0.387, and the clamp stops repeated draws from adding up past half the
    // value range.
    for (auto& offset : lane.mutation)
    {
        const float x = lane.random.nextFloat() - 0.5f;
        offset = std::clamp(offset * kMutationKeep + x * amount * kMutationDepth, -0.5f, 0.5f);
    }
}

float stepValue(const Engine::ValueArray& values, const Engine::Lane& lane, int n, std::int32_t step) noexcept
{
    const int c = std::clamp(step, 0, Engine::kMaxSteps - 1);
    return value(values, param::stepValue(n, c)) + lane.mutation[c];
}

struct StepPhase
{
    std::int64_t m;
    float frac;
};

// Which step beat `position` falls in, and how far into it, with even steps
// stretched and odd ones shortened by the swing.
StepPhase swungStep(double position, double stepBeats, double swing) noexcept
{
    // Swing moves only the border inside a pair of steps, so the pair keeps its length and the
    // lane stays on the beat. With steps of 0.25 beats and swing 0.5 the even step lasts 0.375:
    // beat 0.9 leaves rem 0.4 in pair 1, which is step 3 at 0.025 / 0.125 = 0.2. The floor keeps
    // rem from going negative before beat 0.
    const double pair = 2.0 * stepBeats;
    const double k = std::floor(position / pair);
    const double rem = position - k * pair;
    const double first = (1.0 + swing) * stepBeats;
    const auto pairs = static_cast<std::int64_t>(k);

    StepPhase phase{};
    double frac = 0.0;
    if (rem < first)
    {
        phase.m = 2 * pairs;
        frac = rem / first;
    }
    else
    {
        phase.m = 2 * pairs + 1;
        frac = (rem - first) / std::max(pair - first, 1.0e-9);
    }
    phase.frac = std::clamp(static_cast<float>(frac), 0.0f, 0.9999f);
    return phase;
}

} // namespace

int truncatedValue(float v) noexcept
{
    return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -1.0e9f, 1.0e9f));
}

// Depends on its arguments alone, so a jump in the song lands on the step that steady playing
// would have reached, and stepLanes can ask for the next step early to aim a slide. Lengths below
// 2 return at once, which also keeps the bounce period above zero.
std::int32_t Engine::lanePosition(std::int32_t direction, std::int64_t stepCount, std::int32_t length,
                                  std::int32_t lane) noexcept
{
    const std::int32_t len = std::min(length, kMaxSteps);
    if (len < 2)
        return 0;

    const std::int64_t k = std::max<std::int64_t>(stepCount, 0);
    switch (std::clamp(direction, 0, 4))
    {
    case dirForward:
        return static_cast<std::int32_t>(k % len);
    case dirBackward:
        return static_cast<std::int32_t>(len - 1 - k % len);
    case dirPendulum:
        return bounce(k % (2 * len - 2), len);
    case dirRandom:
    {
        const float u = hashUnit(static_cast<std::uint64_t>(k), seedFor(kRandomSeed, lane));
        // The largest hash, 1 - 2^-24, times 3 rounds to 3.0 in float, so without the min a
        // three-step lane could land one past its end.
        return std::min(static_cast<std::int32_t>(std::floor(static_cast<float>(len) * u)), len - 1);
    }
    default:
    {
        std::int64_t walk = 0;
        // Count 100 sums tosses 36 to 99, count 10 sums 0 to 9. Each toss is hashed from its own
        // step number, so the walk is recomputed on each call and never stored.
        const std::int64_t from = std::max(stepCount, kDrunkMemory) - kDrunkMemory;
        for (std::int64_t j = from; j < k; ++j)
            walk += hashUnit(static_cast<std::uint64_t>(j), seedFor(kDrunkSeed, lane)) >= 0.5f ? 1 : -1;
        const std::int64_t period = 2 * len - 2;
        // The remainder keeps the sign of the walk, so the period is added and reduced again: -8
        // over four steps gives -2, then 4, which bounces to step 2.
        return bounce(((walk % period) + period) % period, len);
    }
    }
}

void ModFrame::start(const float* base) noexcept
{
    std::copy(base, base + kNumParams, knob);
    restart(base, {});
}

void ModFrame::restart(const float* base, const std::vector<int>& moved) noexcept
{
    // A position that was modulated but is absent from `moved` would keep its old modulation and
    // gather more with each block.
    for (int i : moved)
        knob[i] = base[i];
    std::fill(std::begin(pitch), std::end(pitch), 0.0f);
    amp = 1.0f;
    pan = 0.0f;
}

void applyModSource(ModFrame& frame, float x, float a, int row) noexcept
{
    // TAPS LEVEL moves all three tap levels together.
    constexpr int kTapsLevelRow = 31;
    constexpr float kPitchRange = 24.0f;

    row = std::clamp(row, 0, kNumDests - 1);
    const Dest& dest = kDests[static_cast<std::size_t>(row)];
    switch (dest.kind)
    {
    case destParam:
        frame.knob[dest.param] += x * a;
        if (row == kTapsLevelRow)
        {
            frame.knob[param::tap2Level] += x * a;
            frame.knob[param::tap3Level] += x * a;
        }
        break;
    case destPitch:
        for (auto& p : frame.pitch)
            p += kPitchRange * x * a;
        break;
    case destOsc1Pitch:
    case destOsc2Pitch:
    case destWave3Pitch:
    case destWave4Pitch:
        // Indexing by distance relies on the four pitch kinds being consecutive and in the order
        // of ModFrame::pitch.
        frame.pitch[dest.kind - destOsc1Pitch] += kPitchRange * x * a;
        break;
    case destAmp:
        // A positive amount ducks towards silence at x = 0, a negative one
        // at x = 1, so either sign leaves full level at one end.
        frame.amp *= a >= 0.0f ? 1.0f - a * (1.0f - x) : 1.0f + a * x;
        break;
    case destPan:
        frame.pan += 2.0f * (x - 0.5f) * a;
        break;
    default:
        break;
    }
}

void advanceLanes(Engine& engine, const Engine::ValueArray& values, const Transport& transport, int offset,
                  int length, bool voicesActive) noexcept
{
    const double bpm = transport.bpm > 1.0 ? transport.bpm : 120.0;

    double position = 0.0;
    if (transport.hosted && transport.playing)
    {
        // The block's offset into the chunk is added in beats: 480 samples at 48 kHz and 120 bpm
        // are 0.02.
        position = transport.ppq + offset * bpm / 60.0 / engine.sampleRate;
        engine.lanesRunning = true;
    }
    else if ((voicesActive && engine.anyVoiceSounding()) || engine.activeVoices > 0)
    {
        engine.lanesRunning = true;
        position = engine.beat;
        // Advanced only after `position` is read, so the block is stepped at the beat where it
        // starts.
        engine.beat += length * bpm / 60.0 / engine.sampleRate;
    }
    else
    {
        engine.lanesRunning = false;
        return;
    }

    // A host may report any position; the step arithmetic needs a finite
    // one that fits its integers.
    position = std::isfinite(position) ? std::clamp(position, -kMaxBeat, kMaxBeat) : 0.0;
    stepLanes(engine, values, position, transport.beatsPerBar);
}

void stepLanes(Engine& engine, const Engine::ValueArray& values, double position, int beatsPerBar) noexcept
{
    const bool seqOn = value(values, param::seqOn) > 0.5f;
    const int trig = intValue(values, param::trig);
    const double bpb = beatsPerBar < 2 ? 1.0 : static_cast<double>(beatsPerBar);
    const double swing = std::clamp(static_cast<double>(value(values, param::swing)), 0.0, 0.75);

    // The margin keeps rounding between blocks from passing as a jump. On a real jump back, such
    // as a loop, each lane drops its mutation and its step count, so the step it lands on plays
    // afresh even if its number is the same, and the landing does not count as a new pass that
    // would mutate.
    const bool jumpedBack = engine.blockBeat > position + 1.0e-6;
    engine.blockBeat = position;

    for (int n = 0; n < Engine::kNumLanes; ++n)
    {
        Engine::Lane& lane = engine.lanes[n];
        // With SEQ off this is false whatever TRIG says. With SEQ on, every lane strikes under
        // trigEveryLane, lane 0 alone under trigLane1, and none otherwise.
        const bool strike = (trig == trigEveryLane || !seqOn) ? seqOn : (trig == trigLane1 && n == 0);

        if (jumpedBack)
        {
            std::fill(std::begin(lane.mutation), std::end(lane.mutation), 0.0f);
            lane.stepCount = Engine::kNoStep;
        }

        const double stepBeats =
            getRateBeats(std::clamp(intValue(values, param::lane(n, param::laneRate)), 0, 12), bpb);
        const StepPhase phase = swungStep(position, stepBeats, swing);
        const std::int32_t len =
            std::clamp(intValue(values, param::lane(n, param::laneLength)), 1, Engine::kMaxSteps);
        const std::int32_t dir = std::clamp(intValue(values, param::lane(n, param::laneDirection)), 0, 4);

        if (phase.m != lane.stepCount)
        {
            // A pendulum pass over four steps takes 6 counts, there and back without repeating the
            // ends; the other directions count a pass as `len` steps. The max keeps a one-step
            // pendulum from dividing by zero.
            const std::int64_t period = dir == dirPendulum ? std::max(2 * len - 2, 1) : len;
            const std::int64_t cycle = phase.m / period;
            if (lane.stepCount != Engine::kNoStep && cycle != lane.lastCycle)
                mutate(lane, value(values, param::lane(n, param::laneMutate)));

            lane.lastCycle = cycle;
            lane.stepCount = phase.m;
            lane.step = Engine::lanePosition(dir, phase.m, len, n);

            const int c = std::clamp(lane.step, 0, Engine::kMaxSteps - 1);
            const int act = std::clamp(intValue(values, param::stepAct(n, c)), 0, static_cast<int>(actTie));
            // The hash lies in 0 up to just below 1, so a CHANCE of 1 always passes and 0 never
            // does. It is keyed by the running step count, so replaying the same beat gives the
            // same outcome, while a later pass of the pattern rolls anew.
            const bool pass =
                act != actMaybe || value(values, param::lane(n, param::laneChance)) >
                                       hashUnit(static_cast<std::uint64_t>(phase.m), seedFor(kMaybeSeed, n));
            const float v = stepValue(values, lane, n, lane.step);
            // Reset before the act is looked at, so a rest or tie does not carry on the ratchet of
            // the step before.
            lane.ratchets = 1;
            lane.ratchet = 0;

            if (act == actRest || !pass)
            {
                // The lane holds the last value it played.
                lane.slide = false;
            }
            else
            {
                lane.target = std::clamp(v, 0.0f, 1.0f);
                if (act == actTie)
                {
                    lane.slide = false;
                }
                else
                {
                    lane.slide = act == actSlide;
                    if (lane.slide)
                    {
                        lane.slideFrom = lane.target;
                        // Both ends of the slide are fixed at the step edge; a step value edited
                        // while the slide runs is not picked up until a later step begins.
                        const std::int32_t next = Engine::lanePosition(dir, phase.m + 1, len, n);
                        lane.slideTo = std::clamp(stepValue(values, lane, n, next), 0.0f, 1.0f);
                    }
                    lane.ratchets = act >= actX2 && act <= actX4 ? act - actX2 + 2 : 1;
                    lane.flash = 1.0f;
                    if (strike)
                        strikeVoices(engine);
                }
            }
        }

        // Ratchets strike forward only, once per sub-division.
        if (lane.ratchets >= 2)
        {
            // With four ratchets, phase 0.6 gives sub-division 2. Sub-division 0 was already
            // struck at the step edge, and a block that skips over one strikes once, not twice.
            const int sub =
                std::min(static_cast<int>(std::floor(static_cast<float>(lane.ratchets) * phase.frac)),
                         lane.ratchets - 1);
            if (sub > lane.ratchet)
            {
                lane.ratchet = sub;
                lane.flash = 1.0f;
                if (strike)
                    strikeVoices(engine);
            }
        }

        lane.out = lane.slide ? lane.slideFrom + (lane.slideTo - lane.slideFrom) * phase.frac : lane.target;

        // A pitch jumps straight to its step; anything else glides so the
        // step edges do not click.
        if (isPitchDest(destOf(values, n)))
            lane.smooth = lane.out;
        else
            lane.smooth += (lane.out - lane.smooth) * kSmoothing;

        // Decays per control block, the one that set it included, so a fresh strike leaves here as
        // 0.82.
        lane.flash *= kFlashDecay;
    }
}

void modulateLanes(const Engine& engine, const Engine::ValueArray& values, ModFrame& frame,
                   bool snapPitches) noexcept
{
    if (value(values, param::seqOn) <= 0.5f)
        return;

    // A local copy, so lane-to-lane changes last for this block only and do not pile up in the
    // values.
    float amount[Engine::kNumLanes];
    for (int n = 0; n < Engine::kNumLanes; ++n)
        amount[n] = value(values, param::lane(n, param::laneAmount));

    // In lane order, so a later lane sees the amounts earlier lanes moved.
    for (int n = 0; n < Engine::kNumLanes; ++n)
    {
        const Dest& dest = kDests[static_cast<std::size_t>(destOf(values, n))];
        // Lane 0 with amount 0.5 and output 0.8, aimed at lane 1's amount of 0.2, raises it to
        // 0.6. A lane aimed at its own amount is ignored. All amounts settle here before the next
        // loop applies any of them.
        if (dest.kind == destLaneAmount && dest.param != n)
            amount[dest.param] =
                std::clamp(amount[dest.param] + amount[n] * engine.lanes[n].smooth, -1.0f, 1.0f);
    }

    for (int n = 0; n < Engine::kNumLanes; ++n)
        applyModSource(frame, engine.lanes[n].smooth, amount[n], destOf(values, n));

    if (!snapPitches)
        return;
    const int scale = intValue(values, param::scale);
    // Snaps the total, so two lanes on one pitch are added first and rounded to the scale once.
    // Pitch added to the frame after this call stays unsnapped.
    for (auto& p : frame.pitch)
        p = quantise(p, scale);
}

} // namespace vorl::karvelin
