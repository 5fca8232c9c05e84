#pragma once

// Names of undo transactions. Every named step of the processor's history is
// called HistoryPanel::name(label): the label, the unit separator U+001F and
// the time in whole milliseconds since 1970 at which the step began (two names
// made within one millisecond are equal; nothing relies on them differing).
// The history panel shows the part before the first U+001F; a bare label, with
// no separator, is all label.

#include <juce_core/juce_core.h>

namespace vorl::karvelin::ui
{

struct HistoryPanel
{
    static juce::String name(const juce::String& label)
    {
        return label + juce::String::charToString(static_cast<juce::juce_wchar>(0x1f)) +
               juce::String(juce::Time::currentTimeMillis());
    }

    // The label part of a transaction name.
    static juce::String label(const juce::String& name)
    {
        return name.upToFirstOccurrenceOf(juce::String::charToString(static_cast<juce::juce_wchar>(0x1f)),
                                          false, false);
    }
};

} // namespace vorl::karvelin::ui
