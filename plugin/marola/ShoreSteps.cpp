// The undo steps of the MAROLA shores. Unlike the rack and identity steps,
// which are added after their change is made, a shores step makes its change
// when it is added: the undo manager's first perform puts the slots. So the
// slots must never be put before the step is handed over. Both steps hold
// whole copies of the eight slots and reach the shores and the audio side only
// through `putShores`.

#include "plugin/PluginProcessor.h"
#include "plugin/SwapStep.h"

namespace
{
using Shores = VorlKarvelinProcessor::Shores;

juce::UndoableAction* shoresSwap(VorlKarvelinProcessor& p, const Shores& before, const Shores& after)
{
    return new vorl::SwapStep<Shores>(
        p.soundLock, [&p](const Shores& slots) { p.putShores(slots); }, before, after,
        vorl::SwapStep<Shores>::First::makesTheChange);
}
} // namespace

void VorlKarvelinProcessor::changeShores(const Shores& next, const juce::String& label)
{
    const juce::ScopedLock lock(soundLock);
    undoManager.beginNewTransaction(vorl::karvelin::ui::HistoryPanel::name(label));
    undoManager.perform(shoresSwap(*this, shores, next));
}

// The RESET dock's shore step: joins the transaction the caller has open and
// empties all eight slots.
void VorlKarvelinProcessor::addShoresResetStep()
{
    const juce::ScopedLock lock(soundLock);
    undoManager.perform(shoresSwap(*this, shores, {}));
}
