#include "engines/karvelin/Engine.h"

#include "engines/freskavi/Wavetables.h"
#include "engines/karvelin/KnobMaps.h"
#include "engines/karvelin/ModTables.h"
#include "engines/karvelin/ParamIndex.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vorl::karvelin
{

namespace
{

// Each lane's MUTATE generator starts from its own fixed seed, so a sound's
// mutations replay the same way in every session.
constexpr juce::int64 kLaneSeeds[Engine::kNumLanes] = {0xC0FFEE, 0xC1000D, 0xC1002C, 0xC1004B};

void zero(std::vector<float>& v) noexcept
{
    std::fill(v.begin(), v.end(), 0.0f);
}

} // namespace

Engine::Engine()
{
    for (int i = 0; i < kNumVoices; ++i)
        voices[i].random.setSeed(Voice::seedFor(i));

    for (int n = 0; n < kNumLanes; ++n)
        lanes[n].random.setSeed(kLaneSeeds[n]);
}

Engine::~Engine() = default;

void Engine::prepare(double rate, int maximumBlockSize)
{
    // A host that reports nonsense must not size the lines to nothing or to
    // infinity, so anything that is not a finite rate plays at the floor.
    sampleRate = std::isfinite(rate) ? std::max(rate, 8000.0) : 8000.0;
    internalRate = 2.0 * sampleRate;
    blockSize = std::max(maximumBlockSize, kBlock);

    // Every read-only table the audio thread touches is built now, so its
    // one-time construction never lands in a render call.
    waveTables = &freskavi::tables();
    movable();
    toKnob(0, 0.0f); // the knob maps' ranges
    wheelCutFloor = toKnob(param::cutoff, 60.0f);
    scaleSets();
    HalfBand::coeffs(); // the halfBandL and halfBandR members built the taps push uses

    for (auto& voice : voices)
        voice.prepareCombs(internalRate);

    overL.assign(kOverBlock, 0.0f);
    overR.assign(kOverBlock, 0.0f);

    const auto tapsLength = static_cast<std::size_t>(std::floor(8.0 * sampleRate)) + 8;
    tapsLeft.assign(tapsLength, 0.0f);
    tapsRight.assign(tapsLength, 0.0f);

    for (auto& s : scratch)
        s.assign(kBlock, 0.0f);
    fxWetLeft.assign(kBlock, 0.0f);
    fxWetRight.assign(kBlock, 0.0f);

    echo.prepare(sampleRate);
    space.prepare(sampleRate);

    reset();
}

void Engine::reset() noexcept
{
    for (auto& voice : voices)
        voice.clearForReset();

    activeVoices = 0;
    pedal = false;
    noteCount = 0;
    std::fill(std::begin(keyHeld), std::end(keyHeld), false);

    for (auto& lane : lanes)
    {
        lane.stepCount = kNoStep;
        lane.out = 0.0f;
        lane.smooth = 0.0f;
        lane.target = 0.0f;
        lane.slide = false;
        std::fill(std::begin(lane.mutation), std::end(lane.mutation), 0.0f);
    }

    beat = 0.0;
    blockBeat = -1.0;
    lanesRunning = false;
    settled.known = false;

    halfBandL.reset();
    halfBandR.reset();
    idle = false;

    // The chain's memories. ESCORIA's held pair goes too: a held sample
    // would otherwise sound on after a reset that is meant to be silent.
    for (auto* state : {&highPassState, &heatState, &dcState})
        for (auto& channel : *state)
            std::fill(std::begin(channel), std::end(channel), 0.0f);
    holdCounter = 0.0f;
    holdLeft = 0.0f;
    holdRight = 0.0f;
    clearTaps();
    echo.clear();
    space.reset();

    // Levels that have never been set jump to their target at first use.
    tapsFade = -1.0f;
    ownLevel = -1.0f;
    echoFade = -1.0f;
    spaceFade = -1.0f;
    widthNow = -1.0f;

    toFilterState[0] = {};
    toFilterState[1] = {};
    toFilterCutoff = -1.0f;

    std::fill(std::begin(scope), std::end(scope), 0.0f);
    scopeZeros = kScopeSize;
    outPeak = 0.0f;
    glow = 0.0f;

    // The display shows the silenced engine at once, not the last block
    // before the reset.
    publishView();
}

void Engine::clearTaps() noexcept
{
    zero(tapsLeft);
    zero(tapsRight);
    tapsWrite = 0;
    std::fill(std::begin(tapsLow), std::end(tapsLow), 0.0f);
    tapsQuiet = static_cast<std::int32_t>(tapsLeft.size());
}

bool Engine::pushRecord(const LaneRecord& record) noexcept
{
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    recordFifo.prepareToWrite(1, start1, size1, start2, size2);
    if (size1 + size2 < 1)
        return false;

    records[size1 > 0 ? start1 : start2] = record;
    recordFifo.finishedWrite(1);
    return true;
}

int Engine::popRecords(LaneRecord* destination, int maximum) noexcept
{
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    recordFifo.prepareToRead(std::max(maximum, 0), start1, size1, start2, size2);

    std::copy_n(records + start1, size1, destination);
    std::copy_n(records + start2, size2, destination + size1);
    recordFifo.finishedRead(size1 + size2);
    return size1 + size2;
}

} // namespace vorl::karvelin
