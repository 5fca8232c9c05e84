// The undo steps of the MAROLA shores. Unlike the rack and identity steps,
// which are added after their change is made, a shores step makes its change
// when it is added: the undo manager's first perform puts the slots. So the
// slots must never be put before the step is handed over. Both steps hold
// whole copies of the eight slots and reach the shores and the audio side only
// through `putShores`.

#include "plugin/PluginProcessor.h"

namespace
{
// Puts `after` when performed and `before` when undone.
struct ShoresSwap final : juce::UndoableAction
{
    using Shores = VorlKarvelinProcessor::Shores;

    ShoresSwap(VorlKarvelinProcessor& p, const Shores& b, const Shores& a) : processor(p), before(b), after(a)
    {
    }

    bool perform() override
    {
        put(after);
        return true;
    }

    bool undo() override
    {
        put(before);
        return true;
    }

    void put(const Shores& slots)
    {
        const juce::ScopedLock lock(processor.soundLock);
        processor.putShores(slots);
    }

    VorlKarvelinProcessor& processor;
    Shores before, after;
};
} // namespace

void VorlKarvelinProcessor::changeShores(const Shores& next, const juce::String& label)
{
    const juce::ScopedLock lock(soundLock);
    undoManager.beginNewTransaction(vorl::karvelin::ui::HistoryPanel::name(label));
    undoManager.perform(new ShoresSwap(*this, shores, next));
}

// The RESET dock's shore step: joins the transaction the caller has open and
// empties all eight slots.
void VorlKarvelinProcessor::addShoresResetStep()
{
    const juce::ScopedLock lock(soundLock);
    undoManager.perform(new ShoresSwap(*this, shores, {}));
}
