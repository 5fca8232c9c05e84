// SEND TO LANE, from the MIDI menu of a control: the control's parameter
// becomes a lane's destination in one named undo step. So that the user
// hears something at once, the lane gets an AMOUNT that moves it (a pitch
// lane a whole 24 semitones up), an empty lane gets a figure to start from
// and the lanes are switched on. Message thread.

#include "plugin/PluginProcessor.h"

#include "engines/karvelin/ModTables.h"
#include "engines/karvelin/ParamIndex.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
namespace param = vorl::karvelin::param;

constexpr float kSilentAmount = 0.05f; // an AMOUNT below this moves nothing audible
constexpr float kEmptyStep = 0.001f;   // a step below this counts as empty
constexpr float kPitchAmount = 1.0f;
constexpr float kOtherAmount = 0.5f;
constexpr float kSemitonesPerAmount = 24.0f;
constexpr float kQuietScale = 1.2f; // semitones per step unit when AMOUNT is too small to divide by

void say(VorlKarvelinProcessor& p, const juce::String& text)
{
    if (p.onSay)
        p.onSay(text);
}

float plainOf(const VorlKarvelinProcessor& p, int index)
{
    const auto& parameter = *p.params[static_cast<std::size_t>(index)];
    return parameter.convertFrom0to1(parameter.getValue());
}
} // namespace

void VorlKarvelinProcessor::sendToLane(int index, int lane)
{
    // Semitones of the figure a pitch lane starts from, and step heights of
    // the one for any other destination.
    static constexpr std::array<float, 16> notes{0, 0, 12, 0, 7, 0, 3, 0, 0, 12, 0, 10, 0, 7, 15, 3};
    static constexpr std::array<float, 16> shape{0.0f,  0.55f, 0.25f, 0.85f, 0.1f,  0.6f,  0.35f, 1.0f,
                                                 0.15f, 0.5f,  0.3f,  0.75f, 0.05f, 0.65f, 0.4f,  0.9f};

    const int found = destForParam(index);
    if (found < 0 || lane < 0 || lane >= param::kNumLanes)
        return;
    const int row = std::clamp(found, 0, vorl::karvelin::kNumDests - 1);
    const auto& dest = vorl::karvelin::kDests[static_cast<std::size_t>(row)];
    if (dest.kind == vorl::karvelin::destLaneAmount && dest.param == lane)
    {
        say(*this, "A LANE CANNOT PLAY ITS OWN AMOUNT");
        return;
    }

    const juce::ScopedLock lock(soundLock); // it begins an undo step, as the sound operations do
    const juce::String name(dest.name);
    // Whatever an earlier gesture left in the tree goes to its own step, not
    // into this one.
    (void)parameters.copyState();
    undoManager.beginNewTransaction(
        vorl::karvelin::ui::HistoryPanel::name("SEND " + name + " TO LANE " + juce::String(lane + 1)));

    setParameterPlain(param::lane(lane, param::laneDest), static_cast<float>(row));

    const bool pitch = vorl::karvelin::isPitchDest(row);
    const int amountIndex = param::lane(lane, param::laneAmount);
    float amount = plainOf(*this, amountIndex);
    if (std::abs(amount) < kSilentAmount || (pitch && amount < 0.0f))
    {
        amount = pitch ? kPitchAmount : kOtherAmount;
        setParameterPlain(amountIndex, amount);
    }

    bool empty = true;
    for (int s = 0; s < param::kLaneSteps && empty; ++s)
        empty = plainOf(*this, param::stepValue(lane, s)) < kEmptyStep;

    juce::String ending = "  |  UNDO TAKES IT BACK";
    if (empty)
    {
        const float scale =
            std::abs(amount) > kSilentAmount ? std::abs(amount) * kSemitonesPerAmount : kQuietScale;
        for (int s = 0; s < param::kLaneSteps; ++s)
        {
            const auto k = static_cast<std::size_t>(s % 16);
            setParameterPlain(param::stepValue(lane, s),
                              pitch ? std::clamp(notes[k] / scale, 0.0f, 1.0f) : shape[k]);
        }
        ending = "  |  A FIGURE TO START FROM: DRAW YOUR OWN ON THE LANE";
    }

    if (plainOf(*this, param::seqOn) < 0.5f)
        setParameterPlain(param::seqOn, 1.0f);

    // Into this step now, not into whichever the tree's timer finds.
    (void)parameters.copyState();

    say(*this, "LANE " + juce::String(lane + 1) + "  >  " + name + ending);
    if (onShowLane)
        onShowLane(lane);
}
