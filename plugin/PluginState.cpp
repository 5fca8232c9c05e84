// The plug-in state: one block of bytes (the framework's wrapper for XML
// state: magic, text length, the XML on one line, a zero byte) holding the
// VORL_KARVELIN tree of the parameters, the pad, the rack, the variations, the
// MIDI map and settings, the shores, the preset's identity and two choices of
// the editor.
//
// Blocks come from hosts and from files users share, so the reader trusts
// nothing: the block is bounded and its length checked, the text passes the
// gate before it is parsed, every number is read byte-wise, every value is
// defaulted when absent or not finite and clamped into range, and a block
// whose root is not VORL_KARVELIN is refused whole before anything changes.
// Numbers are written with std::to_chars, never through the process locale.

#include "plugin/PluginProcessor.h"

#include "engines/freskavi/RackTree.h"
#include "engines/freskavi/TextGate.h"
#include "sounds/KarvelinPresets.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace
{
constexpr juce::uint32 kMagic = 0x21324356;
constexpr std::size_t kMaxBlockBytes = 64u << 20;

const juce::Identifier kRoot{"VORL_KARVELIN"}; // the parameter tree's type

const juce::Identifier kParam{"PARAM"};
const juce::Identifier kRack{"RACK"};
const juce::Identifier kVariations{"VARIATIONS"};
const juce::Identifier kVariation{"VARIATION"};
const juce::Identifier kMidiMap{"MIDI_MAP"};
const juce::Identifier kMidiSettings{"MIDI_SETTINGS"};
const juce::Identifier kMarola{"MAROLA"};
const juce::Identifier kShore{"SHORE"};

const juce::Identifier kId{"id"};
const juce::Identifier kValue{"value"};
const juce::Identifier kParamRef{"param"};
const juce::Identifier kIndex{"index"};
const juce::Identifier kName{"name"};
const juce::Identifier kValues{"values"};
const juce::Identifier kCurrent{"current"};
const juce::Identifier kPresetName{"presetName"};
const juce::Identifier kFactory{"factory"};
const juce::Identifier kVersion{"version"};
const juce::Identifier kShownPage{"shownPage"};
const juce::Identifier kFocusLayer{"focusLayer"};
const juce::Identifier kChannel{"channel"};
const juce::Identifier kProgramChange{"programChange"};
const juce::Identifier kThru{"thru"};
const juce::Identifier kOutChannel{"outChannel"};

// --- numbers ---

// Six significant digits, general notation, the C locale's point.
void appendNumber(std::string& out, float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 6);
    out.append(buffer, result.ptr);
}

int readInt(const juce::ValueTree& node, const juce::Identifier& name, int fallback)
{
    const auto* value = node.getPropertyPointer(name);
    return value != nullptr ? vorl::freskavi::storedInt(*value) : fallback;
}

bool readBool(const juce::ValueTree& node, const juce::Identifier& name, bool fallback)
{
    const auto* value = node.getPropertyPointer(name);
    return value != nullptr ? vorl::freskavi::storedBool(*value) : fallback;
}

// A table row's value from storage: not finite gives the row's default, else
// clamped to the row's range.
float rowValue(int index, double v)
{
    const auto& spec = vorl::karvelin::getParamSpec(index);
    if (!std::isfinite(v))
        return spec.defaultValue;
    return static_cast<float>(std::clamp(v, static_cast<double>(spec.min), static_cast<double>(spec.max)));
}

// --- values texts ---

// "id=value" pairs in index order, for the rows `take` accepts.
template <typename Take> juce::String valuesText(const VorlKarvelinProcessor::ValueArray& values, Take take)
{
    std::string out;
    out.reserve(values.size() * 16);
    for (int i = 0; i < vorl::karvelin::kNumParams; ++i)
    {
        if (!take(i))
            continue;
        if (!out.empty())
            out += ' ';
        out += vorl::karvelin::getParamSpec(i).id.toStdString();
        out += '=';
        appendNumber(out, values[static_cast<std::size_t>(i)]);
    }
    return juce::String::fromUTF8(out.data(), static_cast<int>(out.size()));
}

// Applies each pair of a values text to the rows `take` accepts: the id goes
// through currentId, the value is clamped (not finite: the row's default); a
// later pair for a row wins, pairs for other ids are skipped.
template <typename Take>
void readValuesText(const juce::String& text, VorlKarvelinProcessor::ValueArray& values, Take take)
{
    const std::string all = text.toStdString();
    std::size_t start = 0;
    while (start <= all.size())
    {
        std::size_t end = all.find(' ', start);
        if (end == std::string::npos)
            end = all.size();
        const std::string pair = all.substr(start, end - start);
        start = end + 1;

        const auto equals = pair.find('=');
        const std::string id = pair.substr(0, equals);
        const int row =
            vorl::karvelin::rowOfId(juce::String::fromUTF8(id.data(), static_cast<int>(id.size())));
        if (row < 0 || !take(row))
            continue;
        const double v =
            equals == std::string::npos
                ? 0.0
                : vorl::freskavi::storedDouble(juce::var(juce::String::fromUTF8(pair.c_str() + equals + 1)));
        values[static_cast<std::size_t>(row)] = rowValue(row, v);
    }
}

bool isVariationRow(int i)
{
    return vorl::karvelin::getParamSpec(i).variation;
}

bool isShoreRow(int i)
{
    return vorl::karvelin::getParamSpec(i).shore;
}

bool isAnyRow(int)
{
    return true;
}

// Brings the parameter ids of a stored MIDI map up to date, each node before
// its children. The gate bounds the depth.
void migrateIds(juce::ValueTree node)
{
    if (node.hasProperty(kId))
        node.setProperty(kId, vorl::karvelin::currentId(node[kId].toString()), nullptr);
    if (node.hasProperty(kParamRef))
        node.setProperty(kParamRef, vorl::karvelin::currentId(node[kParamRef].toString()), nullptr);
    for (auto child : node)
        migrateIds(child);
}

// Takes the first child of `type` out of `tree`; invalid when there is none.
juce::ValueTree takeChild(juce::ValueTree& tree, const juce::Identifier& type)
{
    auto child = tree.getChildWithName(type);
    if (child.isValid())
        tree.removeChild(child, nullptr);
    return child;
}

// The XML tree of a block, or null when the block fails the wrapper test, is
// too large or its text fails the gate or does not parse.
std::unique_ptr<juce::XmlElement> readBlock(const void* data, int size)
{
    if (data == nullptr || size <= 8 || static_cast<std::size_t>(size) > kMaxBlockBytes)
        return nullptr;
    const auto* bytes = static_cast<const char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != kMagic)
        return nullptr;
    const juce::uint32 length = juce::ByteOrder::littleEndianInt(bytes + 4);
    // The text must lie inside the block; trailing bytes after it are allowed.
    if (length == 0 || length > static_cast<juce::uint32>(size - 8))
        return nullptr;
    const char* text = bytes + 8;
    const auto* zero = static_cast<const char*>(std::memchr(text, 0, length));
    const std::size_t textLength = zero != nullptr ? static_cast<std::size_t>(zero - text) : length;
    return vorl::freskavi::parseXmlSafely(text, textLength);
}
} // namespace

juce::ValueTree VorlKarvelinProcessor::makeStateTree()
{
    const juce::ScopedLock lock(soundLock);
    auto tree = pendingTree.isValid() ? withPresentValues(pendingTree) : parameters.copyState();
    tree.setProperty(kPresetName, presetName, nullptr);
    tree.setProperty(kFactory, factory, nullptr);
    tree.setProperty(kVersion, "0.3.12", nullptr);
    tree.appendChild(vorl::freskavi::rackToTree(rack), nullptr);

    juce::ValueTree slots(kVariations);
    slots.setProperty(kCurrent, currentVariation, nullptr);
    for (std::size_t i = 0; i < variations.size(); ++i)
    {
        if (!variations[i])
            continue;
        juce::ValueTree slot(kVariation);
        slot.setProperty(kIndex, static_cast<int>(i), nullptr);
        slot.setProperty(kValues, valuesText(variations[i]->values, isVariationRow), nullptr);
        slot.appendChild(vorl::freskavi::rackToTree(variations[i]->rack), nullptr);
        slots.appendChild(slot, nullptr);
    }
    tree.appendChild(slots, nullptr);
    return tree;
}

void VorlKarvelinProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    const juce::ScopedLock lock(soundLock);
    auto tree = makeStateTree();
    tree.setProperty(kShownPage, shownPage, nullptr);
    tree.setProperty(kFocusLayer, focusLayer, nullptr);

    tree.appendChild(midiMap->toTree(), nullptr);

    juce::ValueTree settings(kMidiSettings);
    settings.setProperty(kChannel, midiChannel.load(), nullptr);
    settings.setProperty(kProgramChange, programChange.load() ? 1 : 0, nullptr);
    settings.setProperty(kThru, midiThru.load() ? 1 : 0, nullptr);
    settings.setProperty(kOutChannel, outChannel.load(), nullptr);
    tree.appendChild(settings, nullptr);

    juce::ValueTree marola(kMarola);
    for (std::size_t i = 1; i < shores.size(); ++i)
    {
        if (!shores[i])
            continue;
        juce::ValueTree shore(kShore);
        shore.setProperty(kIndex, static_cast<int>(i), nullptr);
        shore.setProperty(kName, shores[i]->name, nullptr);
        shore.setProperty(kValues, valuesText(shores[i]->values, isShoreRow), nullptr);
        marola.appendChild(shore, nullptr);
    }
    tree.appendChild(marola, nullptr);

    if (const auto xml = tree.createXml())
        copyXmlToBinary(*xml, destData);
}

void VorlKarvelinProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const auto xml = readBlock(data, sizeInBytes);
    if (xml == nullptr)
        return;
    auto tree = juce::ValueTree::fromXml(*xml);
    // A block of another product, or a damaged one, changes nothing at all.
    if (tree.getType() != kRoot)
        return;

    const juce::ScopedLock lock(soundLock);

    // The block replaces whatever a program load left to announce: the host
    // reads the values of the state it gave.
    for (auto& mark : hostToHear)
        mark.store(false);

    const auto midiMapTree = takeChild(tree, kMidiMap);
    const auto settings = takeChild(tree, kMidiSettings);
    const auto marola = takeChild(tree, kMarola);
    const auto rackTree = takeChild(tree, kRack);
    const auto variationsTree = takeChild(tree, kVariations);

    midiChannel = std::clamp(readInt(settings, kChannel, 0), 0, 16);
    programChange = readBool(settings, kProgramChange, true);
    midiThru = readBool(settings, kThru, false);
    outChannel = std::clamp(readInt(settings, kOutChannel, 1), 1, 16);

    const int numPresets = static_cast<int>(vorl::karvelin::getFactoryPresets().size());
    presetName = tree.hasProperty(kPresetName) ? tree[kPresetName].toString() : juce::String("INIT");
    factory = numPresets < 2 ? 0 : std::clamp(readInt(tree, kFactory, 0), 0, numPresets - 1);
    shownPage = std::clamp(readInt(tree, kShownPage, -1), -1, 3);
    focusLayer = std::clamp(readInt(tree, kFocusLayer, 0), 0, 3);

    // Parameters: present ids, values read byte-wise (not finite: the
    // parameter's default), and every missing table row added.
    std::set<juce::String> present;
    for (auto child : tree)
    {
        if (child.hasProperty(kId) && child.hasType(kParam))
        {
            const juce::String id = vorl::karvelin::currentId(child[kId].toString());
            child.setProperty(kId, id, nullptr);
            if (auto* p = parameters.getParameter(id); p != nullptr && child.hasProperty(kValue))
            {
                const double v = vorl::freskavi::storedDouble(child[kValue]);
                const float plain =
                    std::isfinite(v) ? static_cast<float>(v) : p->convertFrom0to1(p->getDefaultValue());
                child.setProperty(kValue, plain, nullptr);
            }
        }
        if (child.hasProperty(kId))
            present.insert(child[kId].toString());
    }
    for (int i = 0; i < kNumParams; ++i)
    {
        const auto& spec = vorl::karvelin::getParamSpec(i);
        if (present.count(spec.id) == 0)
            tree.appendChild(juce::ValueTree(kParam, {{kId, spec.id}, {kValue, spec.defaultValue}}), nullptr);
    }

    // The sound takes the stored values now; the tree takes the block on the
    // message thread, now or once this host's thread has left.
    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    applyStoredValues(tree);
    pendingTree = tree;
    pendingStep.reset();
    if (onMessageThread)
        adoptPendingTree();
    else
        hostCallsPoster.triggerAsyncUpdate();

    rack = rackTree.isValid() ? vorl::freskavi::rackFromTree(rackTree) : vorl::freskavi::makeDefaultRack();
    publish();
    repaint();

    const ValueArray values = presentValues();
    Variations slots;
    for (const auto& child : variationsTree)
    {
        const int index = readInt(child, kIndex, -1);
        if (!child.hasType(kVariation) || index < 0 || index > 7)
            continue;
        Variation slot{values, {}};
        readValuesText(child[kValues].toString(), slot.values, isVariationRow);
        const auto slotRack = child.getChildWithName(kRack);
        slot.rack =
            slotRack.isValid() ? vorl::freskavi::rackFromTree(slotRack) : vorl::freskavi::makeDefaultRack();
        slots[static_cast<std::size_t>(index)] = std::move(slot);
    }
    variations = std::move(slots);
    currentVariation = std::clamp(readInt(variationsTree, kCurrent, 0), 0, 7);

    if (onMessageThread)
        undoManager.clearUndoHistory();
    preRoll.values.reset();
    preRollShown = false;

    if (midiMapTree.isValid())
    {
        auto links = midiMapTree.createCopy();
        migrateIds(links);
        midiMap->fromTree(links, true);
    }

    // Shores start from the table's defaults; the rows they leave out come
    // back as defaults.
    Shores stored;
    ValueArray defaults{};
    for (int i = 0; i < kNumParams; ++i)
        defaults[static_cast<std::size_t>(i)] = vorl::karvelin::getParamSpec(i).defaultValue;
    for (const auto& child : marola)
    {
        const int index = readInt(child, kIndex, 0);
        if (!child.hasType(kShore) || index < 1 || index >= static_cast<int>(stored.size()))
            continue;
        Shore shore{child[kName].toString(), defaults};
        readValuesText(child[kValues].toString(), shore.values, isAnyRow);
        stored[static_cast<std::size_t>(index)] = std::move(shore);
    }
    putShores(stored);
}

namespace
{
// The normalised value a PARAM node stores for `p`: the parameter's default
// when the node has no value, as the tree itself reads it.
float storedNormalised(const juce::ValueTree& node, const juce::RangedAudioParameter& p)
{
    const auto* value = node.getPropertyPointer(kValue);
    return value != nullptr ? p.convertTo0to1(static_cast<float>(*value)) : p.getDefaultValue();
}
} // namespace

void VorlKarvelinProcessor::applyStoredValues(const juce::ValueTree& tree)
{
    // Every parameter is made to hold what the block stored, also one a host
    // has moved without notifying anyone (setValue alone).
    for (const auto& child : tree)
        if (child.hasType(kParam))
            if (auto* p = parameters.getParameter(child[kId].toString()))
                if (const float normalised = storedNormalised(child, *p); p->getValue() != normalised)
                    p->setValueNotifyingHost(normalised);
}

juce::ValueTree VorlKarvelinProcessor::withPresentValues(const juce::ValueTree& tree)
{
    // The values moved since the block was read (a host's automation or
    // program) replace the stored ones; the others stay as stored.
    auto copy = tree.createCopy();
    for (auto child : copy)
        if (child.hasType(kParam))
            if (auto* p = parameters.getParameter(child[kId].toString()))
                if (p->getValue() != storedNormalised(child, *p))
                    child.setProperty(kValue, p->convertFrom0to1(p->getValue()), nullptr);
    return copy;
}

void VorlKarvelinProcessor::adoptPendingTree()
{
    const juce::ScopedLock lock(soundLock);
    if (!pendingTree.isValid())
        return;
    // Replacing the state clears the history; the pad engine follows the new
    // PAD node through its tree listener.
    parameters.replaceState(withPresentValues(pendingTree));
    pendingTree = {};
    undoManager.clearUndoHistory();
}
