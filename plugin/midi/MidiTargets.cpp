// The display text of a MIDI link's target: a MIDI action's name, a pad axis
// or a parameter's name in capitals. Message thread.

#include "plugin/PluginProcessor.h"

namespace
{
constexpr const char* kActionNames[vorl::MidiMap::kNumActions] = {
    "RANDOM", "NEXT PRESET", "PREVIOUS PRESET", "HOLD", "TIDE", "NEXT VARIATION", "PREVIOUS VARIATION",
    "UNDO",   "REDO"};
constexpr const char* kPadLetters[VorlKarvelinProcessor::kNumPadAxes] = {"X", "Y", "Z", "W"};
} // namespace

juce::String VorlKarvelinProcessor::describeMidiTarget(int target) const
{
    if (target >= vorl::MidiMap::kFirstAction)
    {
        const int n = target - vorl::MidiMap::kFirstAction;
        return n < vorl::MidiMap::kNumActions ? kActionNames[n] : juce::String();
    }
    if (target >= kNumParams && target < kNumHostParams)
        return juce::String("WXYZ ") + kPadLetters[target - kNumParams];
    if (target >= 0 && target < kNumParams)
        return vorl::karvelin::getParamSpec(target).name.toUpperCase();
    return {};
}
