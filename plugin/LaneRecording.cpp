// Lane recording (REC). A lane with a pitch destination records played
// notes: the first engine's note-on queues the step each note lands on, and
// the timer writes the queued steps here. A lane with a parameter destination
// records that parameter's knob: the timer samples it and writes its
// movement into the steps the lane passes. Every step is written as a host
// parameter change inside a gesture, so the whole recording lands in the REC
// transaction `toggleRecord` begins and one undo takes it back.

#include "plugin/PluginProcessor.h"

#include "engines/karvelin/KnobMaps.h"
#include "engines/karvelin/ModTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
namespace param = vorl::karvelin::param;
using vorl::karvelin::Engine;

constexpr int kLaneSteps = 32;
constexpr int kMaxRecordsPerTick = 32;
constexpr float kKnobStill = 0.002f;  // knob travel that counts as not moved
constexpr float kStepHolds = 0.0001f; // a step this close already holds the value
constexpr float kAmountFloor = 0.05f; // an AMOUNT this small divides as 1

int stepParam(int lane, int step)
{
    return param::stepValue(std::clamp(lane, 0, Engine::kNumLanes - 1), std::clamp(step, 0, kLaneSteps - 1));
}

void say(VorlKarvelinProcessor& p, const juce::String& text)
{
    if (p.onSay)
        p.onSay(text);
}

juce::String veta(int lane)
{
    return "REC  |  VETA " + juce::String(lane + 1);
}
} // namespace

void VorlKarvelinProcessor::recordTick()
{
    // 1. Played notes: at most 32 a tick, copied out of the ring (which frees
    // their slots) before any parameter is written. The rest wait.
    Engine::LaneRecord taken[kMaxRecordsPerTick];
    const int n = mainEngine.popRecords(taken, kMaxRecordsPerTick);
    for (int i = 0; i < n; ++i)
    {
        const auto& record = taken[i];
        setParameterPlain(stepParam(record.lane, record.step), record.value);
    }

    // 2. The recorded knob, while the lanes run.
    if (recLane < 0 || recKnob < 0)
        return;
    vorl::karvelin::View view;
    mainEngine.copyView(view);
    if (!view.lanesRunning)
        return;

    const int lane = std::clamp(recLane, 0, Engine::kNumLanes - 1);
    const auto& knob = *params[static_cast<std::size_t>(recKnob)];
    const float d = vorl::karvelin::toModKnob(recKnob, knob.convertFrom0to1(knob.getValue())) - recStart;
    const int step = view.laneStep[lane];
    if (std::abs(d) < kKnobStill && step == recStep)
        return;

    const auto& amount = *params[static_cast<std::size_t>(param::lane(lane, param::laneAmount))];
    const float a = amount.convertFrom0to1(amount.getValue());
    const float v = std::clamp(d / (std::abs(a) > kAmountFloor ? a : 1.0f), 0.0f, 1.0f);

    const int stepIndex = stepParam(lane, step);
    const auto& target = *params[static_cast<std::size_t>(stepIndex)];
    if (std::abs(target.convertFrom0to1(target.getValue()) - v) > kStepHolds && std::abs(d) >= kKnobStill)
        setParameterPlain(stepIndex, v);
    recStep = step;
}

void VorlKarvelinProcessor::toggleRecord(int lane)
{
    const juce::ScopedLock lock(soundLock); // it begins an undo step, as the sound operations do
    const bool valid = lane >= 0 && lane < Engine::kNumLanes;

    // 1. Stop the lane that records: its knob goes back to where it stood,
    // the steps keep what it wrote.
    if (recLane >= 0)
    {
        const int stopped = recLane;
        if (recKnob >= 0)
            setParameterPlain(recKnob, vorl::karvelin::fromModKnob(recKnob, recStart));
        say(*this, veta(stopped) + " WRITTEN  |  UNDO TAKES IT BACK");
        recStep = -1;
        recLane = -1;
        recKnob = -1;
        mainEngine.recordLane.store(-1);
        mainEngine.recordBase.store(-1);
        if (!valid || lane == stopped)
            return;
    }
    else if (!valid)
    {
        return;
    }

    // 2. The destination, cut toward zero; OFF records nothing and leaves no
    // step.
    const float destRaw = rawValues[static_cast<std::size_t>(param::lane(lane, param::laneDest))]->load();
    const int row = std::min(static_cast<int>(std::isfinite(destRaw) ? std::trunc(destRaw) : 0.0f),
                             vorl::karvelin::kNumDests - 1);
    if (row <= 0)
    {
        say(*this, veta(lane) + " GOES NOWHERE  |  PICK ITS DEST FIRST");
        return;
    }

    undoManager.beginNewTransaction(
        vorl::karvelin::ui::HistoryPanel::name("REC  VETA " + juce::String(lane + 1)));
    recLane = lane;
    recStep = -1;

    // A lane without AMOUNT would record nothing audible.
    const int amountIndex = param::lane(lane, param::laneAmount);
    if (std::abs(rawValues[static_cast<std::size_t>(amountIndex)]->load()) < kAmountFloor)
        setParameterPlain(amountIndex, 1.0f);

    const auto& dest = vorl::karvelin::kDests[static_cast<std::size_t>(row)];
    const bool pitch = vorl::karvelin::isPitchDest(row);
    if (dest.kind == vorl::karvelin::destParam)
    {
        recKnob = dest.param;
        recStart = vorl::karvelin::toModKnob(recKnob, rawValues[static_cast<std::size_t>(recKnob)]->load());
        say(*this, veta(lane) + "  |  TURN " + vorl::karvelin::getParamSpec(recKnob).name +
                       ": IT WRITES THE STEPS IT PASSES");
    }
    else
    {
        // The pitch rows record notes; AMP, PAN and the LANE AMOUNT rows show
        // as recording, with nothing to write.
        recKnob = -1;
        say(*this, veta(lane) + "  |  PLAY NOTES: EACH GOES INTO THE STEP IT LANDS ON");
    }
    mainEngine.recordLane.store(pitch ? lane : -1);
    mainEngine.recordBase.store(-1);
}

int VorlKarvelinProcessor::destForParam(int index)
{
    const auto rowNamed = [](const char* name)
    {
        for (int row = 0; row < vorl::karvelin::kNumDests; ++row)
            if (std::strcmp(vorl::karvelin::kDests[static_cast<std::size_t>(row)].name, name) == 0)
                return row;
        return -1;
    };

    switch (index)
    {
    case param::osc1Pitch:
        return rowNamed("OSC 1 PITCH");
    case param::osc2Pitch:
        return rowNamed("OSC 2 PITCH");
    case param::wave3Pitch:
        return rowNamed("WAVE 3 PITCH");
    case param::wave4Pitch:
        return rowNamed("WAVE 4 PITCH");
    case param::tap2Level:
    case param::tap3Level:
        return rowNamed("TAPS LEVEL");
    default:
        break;
    }
    for (int lane = 0; lane < Engine::kNumLanes; ++lane)
        if (index == param::lane(lane, param::laneAmount))
            return rowNamed("LANE 1 AMOUNT") + lane;
    for (int row = 0; row < vorl::karvelin::kNumDests; ++row)
    {
        const auto& dest = vorl::karvelin::kDests[static_cast<std::size_t>(row)];
        if (dest.kind == vorl::karvelin::destParam && dest.param == index)
            return row;
    }
    return -1;
}
