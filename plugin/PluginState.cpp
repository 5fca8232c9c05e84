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
//
// Whatever the reader accepts must come back out readable: the XML writer
// writes every character of a text but letters, digits and a few signs as a
// reference of up to ten bytes (a tab as "&#9;", ">" as "&gt;", a character
// beyond ASCII as its number), so an accepted block could otherwise be
// written back larger than the gate takes. Every text a block stores is cut
// to kMaxStoredTextLength characters when it is read (sample paths are
// bounded by the rack reader), and what the parameter tree carries without
// reading it (properties and children of other versions, repeated PARAM
// nodes) is kept only as far as it writes back within kMaxCarriedBytes.

#include "plugin/PluginProcessor.h"

#include "engines/freskavi/RackTree.h"
#include "plugin/gate/TextGate.h"
#include "sounds/KarvelinPresets.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace
{
constexpr juce::uint32 kMagic = 0x21324356;
constexpr std::size_t kMaxBlockBytes = 64u << 20;
// A name is a menu line; no text the product writes into the tree is longer.
constexpr int kMaxStoredTextLength = 256;
// What a block's parameter tree may carry without the product reading it,
// counted as the bytes it can write back; a whole state writes a few kB.
constexpr std::size_t kMaxCarriedBytes = 256u << 10;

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

// --- stored texts ---

juce::String bounded(const juce::String& text)
{
    return text.length() > kMaxStoredTextLength ? text.substring(0, kMaxStoredTextLength) : text;
}

juce::var bounded(const juce::var& value)
{
    return value.isString() ? juce::var(bounded(value.toString())) : value;
}

// Cuts every text of `node` and its children to kMaxStoredTextLength.
void boundTexts(juce::ValueTree node)
{
    for (int i = 0; i < node.getNumProperties(); ++i)
    {
        const auto name = node.getPropertyName(i);
        if (const auto& value = node[name];
            value.isString() && value.toString().length() > kMaxStoredTextLength)
            node.setProperty(name, bounded(value), nullptr);
    }
    for (auto child : node)
        boundTexts(child);
}

// At most the bytes a property adds to the XML text: its name, "=\"\"" and a
// blank, and up to ten bytes for each character of its value ("&#1114111;").
std::size_t writtenBound(const juce::Identifier& name, const juce::var& value)
{
    return static_cast<std::size_t>(name.toString().getNumBytesAsUTF8()) + 4 +
           10 * static_cast<std::size_t>(value.toString().length());
}

// A copy of `node` with its texts bounded, when it writes back within `left`
// bytes (which it then takes from `left`); else an invalid tree.
juce::ValueTree carried(const juce::ValueTree& node, std::size_t& left)
{
    juce::ValueTree copy(node.getType());
    std::size_t bytes = 2 * static_cast<std::size_t>(node.getType().toString().getNumBytesAsUTF8()) + 5;
    if (bytes > left)
        return {};
    for (int i = 0; i < node.getNumProperties(); ++i)
    {
        const auto name = node.getPropertyName(i);
        const auto value = bounded(node[name]);
        bytes += writtenBound(name, value);
        if (bytes > left)
            return {};
        copy.setProperty(name, value, nullptr);
    }
    std::size_t remaining = left - bytes;
    for (const auto& child : node)
    {
        auto childCopy = carried(child, remaining);
        if (!childCopy.isValid())
            return {};
        copy.appendChild(childCopy, nullptr);
    }
    left = remaining;
    return copy;
}

// The parameter part of a block's tree with its texts bounded and what it
// carries within kMaxCarriedBytes, in document order. The PARAM node each
// parameter takes its value from (the last with its id) keeps its id and
// value whatever the budget; the rest of it, like every other property and
// child, stays only while it fits. Earlier PARAM nodes of the same id are
// dropped: the parameter tree never reads them.
juce::ValueTree boundedTree(const juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    enum Role : char
    {
        carriedRole,
        takenRole,
        repeatedRole
    };
    std::vector<Role> roles(static_cast<std::size_t>(tree.getNumChildren()), carriedRole);
    std::map<juce::String, int> taken; // parameter id -> the child it takes its value from
    for (int c = 0; c < tree.getNumChildren(); ++c)
        if (const auto child = tree.getChild(c); child.hasType(kParam) && child.hasProperty(kId))
            if (const auto id = vorl::karvelin::currentId(child[kId].toString());
                parameters.getParameter(id) != nullptr)
            {
                if (const auto earlier = taken.find(id); earlier != taken.end())
                    roles[static_cast<std::size_t>(earlier->second)] = repeatedRole;
                taken[id] = c;
                roles[static_cast<std::size_t>(c)] = takenRole;
            }

    std::size_t left = kMaxCarriedBytes;
    const auto fits = [&left](std::size_t bytes)
    {
        if (bytes > left)
            return false;
        left -= bytes;
        return true;
    };

    juce::ValueTree out(tree.getType());
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName(i);
        if (const auto value = bounded(tree[name]); fits(writtenBound(name, value)))
            out.setProperty(name, value, nullptr);
    }
    for (int c = 0; c < tree.getNumChildren(); ++c)
    {
        const auto child = tree.getChild(c);
        const Role role = roles[static_cast<std::size_t>(c)];
        if (role == repeatedRole)
            continue;
        if (role == carriedRole)
        {
            if (auto copy = carried(child, left); copy.isValid())
                out.appendChild(copy, nullptr);
            continue;
        }
        juce::ValueTree param(kParam);
        param.setProperty(kId, child[kId], nullptr);
        if (child.hasProperty(kValue))
            param.setProperty(kValue, child[kValue], nullptr);
        for (int i = 0; i < child.getNumProperties(); ++i)
        {
            const auto name = child.getPropertyName(i);
            if (const auto value = bounded(child[name]);
                name != kId && name != kValue && fits(writtenBound(name, value)))
                param.setProperty(name, value, nullptr);
        }
        for (const auto& grandchild : child)
            if (auto copy = carried(grandchild, left); copy.isValid())
                param.appendChild(copy, nullptr);
        out.appendChild(param, nullptr);
    }
    return out;
}

// --- parameter values ---

// The plain value a parameter keeps from storage. A continuous parameter keeps
// the stored number, clamped to its range: its normalised position maps back
// to a number a few units in the last place away, and writing that instead
// would move every value a little on each read and write. A stepped parameter
// (integer, toggle, choice) keeps the step the number falls on. Not finite:
// the default.
float keptPlain(const juce::RangedAudioParameter& parameter, double stored)
{
    if (!std::isfinite(stored))
        return parameter.convertFrom0to1(parameter.getDefaultValue());
    const auto& range = parameter.getNormalisableRange();
    const auto clamped = static_cast<float>(
        std::clamp(stored, static_cast<double>(range.start), static_cast<double>(range.end)));
    if (dynamic_cast<const juce::AudioParameterFloat*>(&parameter) != nullptr && range.interval == 0.0f)
        return clamped;
    return parameter.convertFrom0to1(parameter.convertTo0to1(clamped));
}

// The plain value a parameter holds. A continuous parameter is asked for its
// own, which its normalised value would blur.
float heldPlain(const juce::RangedAudioParameter& parameter)
{
    const auto* continuous = dynamic_cast<const juce::AudioParameterFloat*>(&parameter);
    return continuous != nullptr ? continuous->get() : parameter.convertFrom0to1(parameter.getValue());
}

// Whether the parameter already holds `plain`. A continuous one holds the
// number itself or what setting it to `plain` would leave it at; a stepped
// one holds the step's own normalised value (a host may leave a toggle
// anywhere between its steps).
bool holds(const juce::RangedAudioParameter& parameter, float plain)
{
    if (dynamic_cast<const juce::AudioParameterFloat*>(&parameter) == nullptr)
        return parameter.getValue() == parameter.convertTo0to1(plain);
    const float held = heldPlain(parameter);
    return held == plain || held == parameter.convertFrom0to1(parameter.convertTo0to1(plain));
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
// too large or its text fails the gate or does not parse. The text is the
// first min(L, size - 8) bytes after the header and ends early at a zero byte.
std::unique_ptr<juce::XmlElement> readBlock(const void* data, int size)
{
    if (data == nullptr || size <= 8 || static_cast<std::size_t>(size) > kMaxBlockBytes)
        return nullptr;
    const auto* bytes = static_cast<const char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != kMagic)
        return nullptr;
    // A stored length beyond the block is cut to the block (a host may have
    // cut the block's end, the zero byte with it); trailing bytes after the
    // text are allowed.
    const juce::uint32 stored = juce::ByteOrder::littleEndianInt(bytes + 4);
    if (stored == 0)
        return nullptr;
    const auto length = std::min(stored, static_cast<juce::uint32>(size - 8));
    const char* text = bytes + 8;
    const auto* zero = static_cast<const char*>(std::memchr(text, 0, length));
    const std::size_t textLength = zero != nullptr ? static_cast<std::size_t>(zero - text) : length;
    return vorl::freskavi::parseXmlSafely(text, textLength);
}

// Brings the PARAM nodes of a block's tree up to date: current ids, each
// value the plain value its parameter keeps, and a node with the default for
// every parameter the block lacks.
void prepareParameters(const juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& tree)
{
    // Ids of any node count as present, as the parameter tree looks them up.
    std::set<juce::String> present;
    for (auto child : tree)
    {
        if (child.hasProperty(kId) && child.hasType(kParam))
        {
            const juce::String id = vorl::karvelin::currentId(child[kId].toString());
            child.setProperty(kId, id, nullptr);
            if (const auto* p = parameters.getParameter(id))
                child.setProperty(kValue,
                                  child.hasProperty(kValue)
                                      ? keptPlain(*p, vorl::freskavi::storedDouble(child[kValue]))
                                      : p->convertFrom0to1(p->getDefaultValue()),
                                  nullptr);
        }
        if (child.hasProperty(kId))
            present.insert(child[kId].toString());
    }
    for (auto* parameter : parameters.processor.getParameters())
        if (const auto* p = dynamic_cast<const juce::RangedAudioParameter*>(parameter);
            p != nullptr && present.count(p->paramID) == 0)
            tree.appendChild(juce::ValueTree(kParam, {{kId, p->paramID},
                                                      {kValue, p->convertFrom0to1(p->getDefaultValue())}}),
                             nullptr);
}

// The plain value a PARAM node stores for `p`: the parameter's default when
// the node has no value, as the tree itself reads it.
float storedPlain(const juce::ValueTree& node, const juce::RangedAudioParameter& p)
{
    const auto* value = node.getPropertyPointer(kValue);
    return value != nullptr ? static_cast<float>(*value) : p.convertFrom0to1(p.getDefaultValue());
}
} // namespace

juce::ValueTree VorlKarvelinProcessor::makeStateTree()
{
    const juce::ScopedLock lock(soundLock);
    auto tree = pendingTree.isValid() ? withPresentValues(pendingTree) : parameters.copyState();
    tree.setProperty(kPresetName, presetName, nullptr);
    tree.setProperty(kFactory, factory, nullptr);
    tree.setProperty(kVersion, KARVELIN_VERSION, nullptr);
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
    presetName = tree.hasProperty(kPresetName) ? bounded(tree[kPresetName].toString()) : juce::String("INIT");
    factory = numPresets < 2 ? 0 : std::clamp(readInt(tree, kFactory, 0), 0, numPresets - 1);
    shownPage = std::clamp(readInt(tree, kShownPage, -1), -1, 3);
    focusLayer = std::clamp(readInt(tree, kFocusLayer, 0), 0, 3);

    // Parameters: texts bounded, present ids, each value the plain value
    // its parameter keeps, and every missing parameter added.
    tree = boundedTree(tree, parameters);
    prepareParameters(parameters, tree);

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

    auto slots = readVariations(variationsTree, presentValues());
    variations = std::move(slots.slots);
    currentVariation = slots.current;

    if (onMessageThread)
        undoManager.clearUndoHistory();
    preRoll.values.reset();
    preRollShown = false;

    if (midiMapTree.isValid())
    {
        auto links = midiMapTree.createCopy();
        boundTexts(links);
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
        Shore shore{bounded(child[kName].toString()), defaults};
        readValuesText(child[kValues].toString(), shore.values, isAnyRow);
        stored[static_cast<std::size_t>(index)] = std::move(shore);
    }
    putShores(stored);
}

VorlKarvelinProcessor::StoredVariations
VorlKarvelinProcessor::readVariations(const juce::ValueTree& slotsTree, const ValueArray& base)
{
    StoredVariations stored;
    for (const auto& child : slotsTree)
    {
        const int index = readInt(child, kIndex, -1);
        if (!child.hasType(kVariation) || index < 0 || index > 7)
            continue;
        Variation slot{base, {}};
        readValuesText(child[kValues].toString(), slot.values, isVariationRow);
        const auto slotRack = child.getChildWithName(kRack);
        slot.rack =
            slotRack.isValid() ? vorl::freskavi::rackFromTree(slotRack) : vorl::freskavi::makeDefaultRack();
        stored.slots[static_cast<std::size_t>(index)] = std::move(slot);
    }
    stored.current = std::clamp(readInt(slotsTree, kCurrent, 0), 0, 7);
    return stored;
}

void VorlKarvelinProcessor::applyStoredValues(const juce::ValueTree& tree)
{
    // Every parameter is made to hold what the block stored, also one a host
    // has moved without notifying anyone (setValue alone), and is set only
    // when it does not hold it already. Its raw value, which the audio block
    // reads and the tree's adapter compares and flushes, becomes the stored
    // plain value itself rather than the one its normalised position maps
    // back to, so a block read and written again gives the same bytes.
    for (const auto& child : tree)
        if (child.hasType(kParam))
            if (auto* p = parameters.getParameter(child[kId].toString()))
            {
                const float plain = storedPlain(child, *p);
                if (!holds(*p, plain))
                    p->setValueNotifyingHost(p->convertTo0to1(plain));
                if (auto* raw = parameters.getRawParameterValue(p->paramID))
                    raw->store(plain);
            }
}

juce::ValueTree VorlKarvelinProcessor::withPresentValues(const juce::ValueTree& tree)
{
    // The values moved since the block was read (a host's automation or
    // program) replace the stored ones; the others stay as stored.
    auto copy = tree.createCopy();
    for (auto child : copy)
        if (child.hasType(kParam))
            if (auto* p = parameters.getParameter(child[kId].toString());
                p != nullptr && !holds(*p, storedPlain(child, *p)))
                child.setProperty(kValue, heldPlain(*p), nullptr);
    return copy;
}

void VorlKarvelinProcessor::adoptPendingTree()
{
    const juce::ScopedLock lock(soundLock);
    if (!pendingTree.isValid())
        return;
    // Each adapter is told it holds its node's value already, so taking the
    // tree sets no parameter and writes none of them back changed. Replacing
    // the state clears the history; the pad engine follows the new PAD node
    // through its tree listener.
    const auto tree = withPresentValues(pendingTree);
    for (const auto& child : tree)
        if (child.hasType(kParam))
            if (auto* p = parameters.getParameter(child[kId].toString()))
                if (auto* raw = parameters.getRawParameterValue(p->paramID))
                    raw->store(storedPlain(child, *p));
    parameters.replaceState(tree);
    pendingTree = {};
    undoManager.clearUndoHistory();
}
