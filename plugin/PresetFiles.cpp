// User presets and the sibling product's presets, read into values. A preset
// file is the XML of a state tree: this product's ("VORL_KARVELIN", as the
// editor's preset menu saves it) or FRESKAVI's ("VORL_FRESKAVI", whose sounds
// are the winds alone). Only the parameter children are read; the rack, pad
// and variations are left to the callers that want them.
//
// Preset files are shared between users, so the reader trusts nothing: only a
// regular file of bounded size is opened (a folder or a pipe in its place is
// not), its text passes the gate before it is parsed, numbers are read
// byte-wise, and a value that is not finite takes its row's default. Finite
// values are kept as written, in range or not: every caller hands them on to
// a parameter's own conversion, which limits them.

#include "plugin/PluginProcessor.h"

#include "engines/freskavi/RackTree.h"
#include "plugin/gate/TextGate.h"

#include <cmath>
#include <limits>
#include <string>

namespace
{
const juce::Identifier kOwnType{"VORL_KARVELIN"}; // the parameter tree's type
const juce::Identifier kSiblingType{"VORL_FRESKAVI"};
const juce::Identifier kId{"id"};
const juce::Identifier kValue{"value"};

} // namespace

juce::File VorlKarvelinProcessor::getUserPresetFolder()
{
    return vorl::MidiMap::productFolder("VORL KARVELIN").getChildFile("Presets");
}

juce::ValueTree VorlKarvelinProcessor::readPresetTree(const juce::File& file)
{
    juce::MemoryBlock data;
    if (!vorl::MidiMap::readSmallFile(file, data))
        return {};
    const auto xml = vorl::freskavi::parseXmlSafely(data);
    if (xml == nullptr)
        return {};
    auto tree = juce::ValueTree::fromXml(*xml);
    return tree.hasType(kOwnType) || tree.hasType(kSiblingType) ? tree : juce::ValueTree();
}

std::optional<VorlKarvelinProcessor::ValueArray>
VorlKarvelinProcessor::filePresetValues(const juce::File& file) const
{
    return presetTreeValues(readPresetTree(file));
}

std::optional<VorlKarvelinProcessor::ValueArray>
VorlKarvelinProcessor::presetTreeValues(const juce::ValueTree& tree)
{
    const bool sibling = tree.hasType(kSiblingType);
    if (!sibling && !tree.hasType(kOwnType))
        return std::nullopt;

    ValueArray values{};
    for (int i = 0; i < kNumParams; ++i)
        values[static_cast<std::size_t>(i)] = vorl::karvelin::getParamSpec(i).defaultValue;
    // A FRESKAVI sound plays through the winds alone, unless it says otherwise.
    if (sibling)
        values[vorl::karvelin::param::karvelinOn] = 0.0f;

    for (const auto& child : tree)
    {
        const auto* id = child.getPropertyPointer(kId);
        const auto* value = child.getPropertyPointer(kValue);
        if (id == nullptr || value == nullptr)
            continue;
        const int row = vorl::karvelin::rowOfId(id->toString());
        if (row < 0)
            continue;
        // Read as a double and kept as a float: one beyond the float range
        // counts as not finite too.
        const double v = vorl::freskavi::storedDouble(*value);
        values[static_cast<std::size_t>(row)] = std::abs(v) <= std::numeric_limits<float>::max()
                                                    ? static_cast<float>(v)
                                                    : vorl::karvelin::getParamSpec(row).defaultValue;
    }
    return values;
}
