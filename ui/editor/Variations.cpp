// The VARIATION keys of the wind pages: a click goes to that variation
// (`selectVariation`), a popup click opens its menu, which copies the current
// variation into the key's slot or empties it. Each change is one named undo
// step over the processor's eight slots; neither touches the parameters or
// the rack, so nothing reaches the audio side.

#include "ui/editor/KarvelinEditor.h"

#include <algorithm>

namespace
{
// The slot count, and the bound that slot arguments are checked against before they index the
// processor's array: 0 to 7 pass, 8 does not.
constexpr int kNumSlots = 8;
// Item ids start at 1 because a JUCE popup menu reports 0 when it is dismissed.
constexpr int kCopyItem = 1;
constexpr int kEmptyItem = 2;

juce::String number(int slot)
{
    // Slots count from 0 in code and from 1 on screen: slot 0 reads "1", slot 7 reads "8".
    return juce::String(slot + 1);
}
} // namespace

void VorlKarvelinEditor::goToVariation(int slot)
{
    processor.selectVariation(slot);
    say("VARIATION " + number(slot) + "  |  UNDO TAKES YOU BACK");
}

juce::PopupMenu VorlKarvelinEditor::variationMenu(int slot) const
{
    bool filled = false;
    int current = 0;
    {
        // Both values are read under one lock, so they belong to the same moment; the menu is
        // built after it is released.
        const juce::ScopedLock lock(processor.soundLock);
        current = processor.currentVariation;
        if (slot >= 0 && slot < kNumSlots)
            filled = processor.variations[static_cast<std::size_t>(slot)].has_value();
    }
    // The current variation can be neither copied onto itself nor emptied. With slot 0 current, a
    // click on empty slot 3 offers COPY THIS ONE (1) HERE and greys EMPTY.
    const bool other = current != slot;

    juce::PopupMenu menu;
    menu.addSectionHeader("VARIATION " + number(slot));
    menu.addItem(kCopyItem, "COPY THIS ONE (" + number(current) + ") HERE", other);
    menu.addItem(kEmptyItem, "EMPTY", other && filled);
    return menu;
}

void VorlKarvelinEditor::showVariationMenu(int slot)
{
    if (slot < 0 || slot >= static_cast<int>(variationKeys.size()))
        return;
    // The menu is asynchronous and the editor can be closed while it is open; the safe pointer
    // then turns null and the choice is dropped.
    juce::Component::SafePointer<VorlKarvelinEditor> safe(this);
    variationMenu(slot).showMenuAsync(
        juce::PopupMenu::Options().withTargetComponent(&variationKeys[static_cast<std::size_t>(slot)]),
        [safe, slot](int result)
        {
            if (safe != nullptr)
                safe->chooseVariationItem(slot, result);
        });
}

void VorlKarvelinEditor::chooseVariationItem(int slot, int result)
{
    // Checked before any indexing below: the && chains test `valid` first, so a bad slot never
    // reaches the array.
    const bool valid = slot >= 0 && slot < kNumSlots;
    if (result == kCopyItem || result == kEmptyItem)
    {
        juce::String text;
        {
            // The current variation may have moved while the menu was open, so the conditions are
            // tested again here, under the lock, rather than taken from the greyed items.
            const juce::ScopedLock lock(processor.soundLock);
            auto& slots = processor.variations;
            const int current = processor.currentVariation;
            const bool copy = result == kCopyItem && valid && slot != current;
            const bool empty = result == kEmptyItem && valid && slot != current &&
                               slots[static_cast<std::size_t>(slot)].has_value();
            if (copy || empty)
            {
                // The snapshot must come before the change, since it is what the undo step goes
                // back to.
                const auto before = slots;
                const auto label = copy ? "VARIATION " + number(current) + "  >  " + number(slot)
                                        : "VARIATION " + number(slot) + "  EMPTY";
                // The named transaction opens before addVariationsStep, so the step lands in it
                // and not in the previous one.
                processor.undoManager.beginNewTransaction(vorl::karvelin::ui::HistoryPanel::name(label));
                // The copy comes from the present values and rack, not from the current
                // variation's own slot.
                if (copy)
                    slots[static_cast<std::size_t>(slot)] =
                        VorlKarvelinProcessor::Variation{processor.presentValues(), processor.rack};
                else
                    slots[static_cast<std::size_t>(slot)].reset();
                processor.currentVariation = std::clamp(processor.currentVariation, 0, kNumSlots - 1);
                processor.addVariationsStep(before, processor.currentVariation);
            }
            text = result == kCopyItem
                       ? "VARIATION " + number(processor.currentVariation) + "  >  " + number(slot)
                       : "VARIATION " + number(slot) + "  |  EMPTY";
        }
        say(text);
    }
    // Runs for a dismissed menu too; clipping to the content's bounds keeps the repaint to the
    // visible keys.
    content.repaint(variationsRect.getIntersection(content.getLocalBounds()));
}
