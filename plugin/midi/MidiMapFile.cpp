// The MIDI map's stored form: the MIDI_MAP tree, "MIDI Map.xml", the flat
// listing of the links and the text of a link's source.
//
// The tree comes from files users keep and share and from plug-in states, so
// the reader trusts none of it: the file passes the text gate before JUCE
// parses it, every number is read with the rack reader's byte-wise reader,
// channels, numbers and ranges are clamped, and a target that cannot be
// stored (no such parameter, a negative target, an action whose target would
// not fit an int) drops its link.

#include "plugin/midi/MidiMap.h"

#include "engines/freskavi/RackTree.h"
#include "plugin/gate/TextGate.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

namespace vorl
{
namespace
{
// These names are shared by the writer (toTree, linkTree) and the reader (fromTree, readLink).
// Renaming one changes both sides at once, but maps already stored under the former name would
// then lose that node or fall back to the default for that property.
const juce::Identifier tMidiMap{"MIDI_MAP"};
const juce::Identifier tLink{"LINK"};
const juce::Identifier tNotes{"NOTES"};
const juce::Identifier tNrpns{"NRPNS"};
const juce::Identifier tControllerMap{"CONTROLLER_MAP"};
const juce::Identifier tVersion{"version"};
const juce::Identifier tName{"name"};
const juce::Identifier tChannel{"channel"};
const juce::Identifier tCc{"cc"};
const juce::Identifier tAction{"action"};
const juce::Identifier tParam{"param"};
const juce::Identifier tMode{"mode"};
const juce::Identifier tMin{"min"};
const juce::Identifier tMax{"max"};
const juce::Identifier tInvert{"invert"};
const juce::Identifier tPickup{"pickup"};
const juce::Identifier tSource{"source"};

constexpr int kVersion = 2;
// The largest 14-bit number, 2^14 - 1. getLinks also uses it as the mask that splits an NRPN key,
// so it has to agree with the shift by 14 there and in readLink.
constexpr int kMaxNrpnNumber = 16383;

juce::File makerFolder()
{
    return juce::File::getSpecialLocation(juce::File::userMusicDirectory).getChildFile("Keloran Works");
}

int readInt(const juce::ValueTree& node, const juce::Identifier& name, int fallback)
{
    // The pointer is null when the property is absent, which keeps a missing value (the fallback)
    // apart from a stored 0.
    const auto* value = node.getPropertyPointer(name);
    return value != nullptr ? freskavi::storedInt(*value) : fallback;
}

bool readBool(const juce::ValueTree& node, const juce::Identifier& name)
{
    const auto* value = node.getPropertyPointer(name);
    return value != nullptr && freskavi::storedBool(*value);
}

// A range end: clamped to 0..1; what is not a number takes the default.
float readUnit(const juce::ValueTree& node, const juce::Identifier& name, float fallback)
{
    const auto* value = node.getPropertyPointer(name);
    if (value == nullptr)
        return fallback;
    const double d = freskavi::storedDouble(*value);
    // NaN has to be caught before the clamp: its comparisons are all false, so std::clamp would
    // hand it back unchanged. An infinity is clamped to 0 or 1 like other values outside the
    // range.
    return std::isnan(d) ? fallback : static_cast<float>(std::clamp(d, 0.0, 1.0));
}

// Each word returned here must be one that parseMode maps back to the same mode, or a link would
// change its mode on the next load.
const char* modeWord(int mode)
{
    switch (mode)
    {
    case MidiMap::relativeTwos:
        return "relative-twos";
    case MidiMap::relativeOffset:
        return "relative-offset";
    case MidiMap::relativeSignbit:
        return "relative-signbit";
    case MidiMap::fourteenBit:
        return "14bit";
    default:
        return "absolute";
    }
}

juce::String noteName(int note)
{
    static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    if (note < 0 || note > 127)
        return {};
    // Note 60 gives 60 % 12 = 0 and 60 / 12 - 2 = 3, so "C3"; the range runs from "C-2" for note 0
    // to "G8" for note 127.
    return juce::String(names[note % 12]) + juce::String(note / 12 - 2);
}
} // namespace

// Only a regular file of at most kMaxFileBytes is read: a folder, a device or
// a pipe in its place is left alone (reading one could block or never end).
bool MidiMap::readSmallFile(const juce::File& file, juce::MemoryBlock& data)
{
    std::error_code error;
    const std::filesystem::path path(file.getFullPathName().toStdString());
    if (!std::filesystem::is_regular_file(path, error) || error)
        return false;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > static_cast<std::uintmax_t>(kMaxFileBytes))
        return false;

    juce::FileInputStream in(file);
    if (!in.openedOk())
        return false;
    // Asking for one byte more than the limit lets the last check notice a file that grew after
    // its size was taken. JUCE appends to the block, so the caller passes an empty one, and after
    // a false return it must ignore whatever the block holds.
    in.readIntoMemoryBlock(data, static_cast<ssize_t>(kMaxFileBytes) + 1);
    return data.getSize() <= static_cast<std::size_t>(kMaxFileBytes);
}

void MidiMap::clearLayer(Layer& layer)
{
    // A controller link loses its target before its word; a slot its key
    // first.
    for (std::size_t i = 0; i < static_cast<std::size_t>(kNumEntries); ++i)
    {
        layer.cc[i].store(0);
        layer.ccWord[i].store(0);
        layer.note[i].store(0);
    }
    for (auto& slot : layer.nrpn)
    {
        slot.key.store(0);
        slot.target.store(0);
        slot.word.store(0);
    }
}

// Entries hold target + 1, so 0 means empty and target 0 still counts as a link. A controller
// number and a note number that share an index are two links.
int MidiMap::countLinks(const Layer& layer)
{
    int count = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(kNumEntries); ++i)
        count += (layer.cc[i].load() > 0 ? 1 : 0) + (layer.note[i].load() > 0 ? 1 : 0);
    for (const auto& slot : layer.nrpn)
        count += slot.key.load() > 0 ? 1 : 0;
    return count;
}

// Packs a link's settings into 32 bits: max in bits 20 to 31, min in bits 8 to 19, pickup in bit
// 4, invert in bit 3 and the mode in bits 0 to 2. A min of 0.5 scales to 2047.5 and is stored as
// 2048, so a range end can come back slightly changed.
std::uint32_t MidiMap::packWord(int mode, float min, float max, bool invert, bool pickup) noexcept
{
    // Each range end as its 12-bit field: nearest, ties to even.
    const auto field = [](float x)
    {
        const float scaled = (x >= 0.0f ? std::min(x, 1.0f) : 0.0f) * 4095.0f; // NaN gives 0
        return static_cast<std::uint32_t>(std::clamp(static_cast<int>(std::nearbyint(scaled)), 0, 4095));
    };
    return (field(max) << 20) | (field(min) << 8) | (pickup ? 16u : 0u) | (invert ? 8u : 0u) |
           (static_cast<std::uint32_t>(mode) & 7u);
}

// Sets the link for a key and returns false, with the layer unchanged, when the key is new and no
// slot is free.
bool MidiMap::placeNrpn(Layer& layer, int key, int entry, std::uint32_t word) noexcept
{
    NrpnSlot* chosen = nullptr;
    // The whole table is searched for the key before a free slot is considered. Taking the first
    // free slot at once could leave the same key in two slots when a gap precedes the existing
    // one.
    for (auto& slot : layer.nrpn)
        if (slot.key.load() == key)
        {
            chosen = &slot;
            break;
        }
    if (chosen == nullptr)
        for (auto& slot : layer.nrpn)
            if (slot.key.load() == 0)
            {
                chosen = &slot;
                break;
            }
    if (chosen == nullptr)
        return false;
    // Closed while its target and word change, opened last.
    chosen->key.store(0);
    chosen->target.store(entry);
    // A max of 0.5 or more sets the top bit, so the stored int may be negative. getLinks casts it
    // back to unsigned, which restores the same bits.
    chosen->word.store(static_cast<int>(word));
    chosen->key.store(key);
    return true;
}

juce::File MidiMap::productFolder(const juce::String& productName)
{
    return makerFolder().getChildFile(productName);
}

juce::File MidiMap::defaultFile() const
{
    return productFolder(product).getChildFile("MIDI Map.xml");
}

juce::File MidiMap::controllersFolder()
{
    return makerFolder().getChildFile("Controllers");
}

void MidiMap::loadDefault()
{
    juce::MemoryBlock data;
    if (!readSmallFile(defaultFile(), data))
        return;
    // A file that is missing, refused or not a MIDI_MAP tree leaves the current map as it was. The
    // false keeps the load from writing the file straight back.
    if (const auto xml = freskavi::parseXmlSafely(data))
        fromTree(juce::ValueTree::fromXml(*xml), false);
}

void MidiMap::saveDefault() const
{
    const juce::File file = defaultFile();
    if (!file.getParentDirectory().createDirectory().wasOk())
        return;
    // JUCE's default text format: the declaration, lines wrapped at 60
    // characters, CR LF line ends.
    if (const auto xml = toTree().createXml())
        xml->writeTo(file);
}

juce::ValueTree MidiMap::toTree() const
{
    juce::ValueTree root(tMidiMap);
    // fromTree does not look at this number: it tells the forms of a map apart by their child
    // nodes and properties.
    root.setProperty(tVersion, kVersion, nullptr);
    juce::ValueTree notes(tNotes);
    juce::ValueTree nrpns(tNrpns);
    juce::ValueTree mapped(tControllerMap);
    mapped.setProperty(tName, mapName, nullptr);

    for (const Link& link : getLinks())
    {
        // Links of the controller map stay together under their own node whatever their source, so
        // that fromTree puts them back into that layer. The user's links are split by source
        // instead, with CC links directly under the root.
        if (link.fromControllerMap)
        {
            mapped.appendChild(linkTree(link), nullptr);
            continue;
        }
        switch (link.source)
        {
        case Source::nrpn:
            nrpns.appendChild(linkTree(link), nullptr);
            break;
        case Source::note:
            notes.appendChild(linkTree(link), nullptr);
            break;
        default:
            root.appendChild(linkTree(link), nullptr);
            break;
        }
    }

    if (notes.getNumChildren() > 0)
        root.appendChild(notes, nullptr);
    if (nrpns.getNumChildren() > 0)
        root.appendChild(nrpns, nullptr);
    // A controller map is written when it has a name, and also when a map
    // without a name left links: they act, so they are kept.
    if (mapName.isNotEmpty() || mapped.getNumChildren() > 0)
        root.appendChild(mapped, nullptr);
    return root;
}

// Writes just the settings that differ from the defaults. The values left out here must match the
// fallbacks in readLink, or a link would come back with other settings.
juce::ValueTree MidiMap::linkTree(const Link& link) const
{
    juce::ValueTree tree(tLink);
    tree.setProperty(tChannel, link.channel, nullptr);
    tree.setProperty(tCc, link.number, nullptr);
    if (link.target >= kFirstAction)
        tree.setProperty(tAction, link.target - kFirstAction, nullptr);
    else if (const auto* p = parameterAt(link.target))
        tree.setProperty(tParam, p->getParameterID(), nullptr);
    if (link.mode != absolute)
        tree.setProperty(tMode, modeWord(link.mode), nullptr);
    if (link.min > 0.0f)
        tree.setProperty(tMin, static_cast<double>(link.min), nullptr);
    if (link.max < 1.0f)
        tree.setProperty(tMax, static_cast<double>(link.max), nullptr);
    if (link.invert)
        tree.setProperty(tInvert, true, nullptr);
    if (link.pickup)
        tree.setProperty(tPickup, true, nullptr);
    // A user link shows its source by the node it sits in. The controller map's node mixes
    // sources, and readLink takes CC when nothing is said, so notes and NRPNs are marked.
    if (link.fromControllerMap && link.source != Source::cc)
        tree.setProperty(tSource, link.source == Source::note ? "note" : "nrpn", nullptr);
    return tree;
}

// Replaces both layers with the tree's links. A tree of another type returns before anything is
// cleared; past that point the former links are gone, even if the new tree holds none.
void MidiMap::fromTree(const juce::ValueTree& tree, bool save)
{
    if (!tree.hasType(tMidiMap))
        return;

    clearLayer(user);
    clearLayer(controllerMap);
    mapName = {};

    for (const auto& child : tree)
    {
        if (child.hasType(tLink))
        {
            readLink(child, user, Source::cc);
        }
        else if (child.hasType(tNotes))
        {
            for (const auto& link : child)
                readLink(link, user, Source::note);
        }
        else if (child.hasType(tNrpns))
        {
            for (const auto& link : child)
                readLink(link, user, Source::nrpn);
        }
        else if (child.hasType(tControllerMap))
        {
            mapName = child.getProperty(tName).toString();
            for (const auto& link : child)
                readLink(link, controllerMap, Source::cc);
        }
    }

    // A map whose links were all dropped loses its name too, so toTree does not write an empty
    // controller map.
    if (countLinks(controllerMap) == 0)
        mapName = {};
    recountNrpn();
    generation.fetch_add(1);
    // The save comes last because toTree reads the layers back. The file therefore receives the
    // clamped values, without the links that were dropped.
    if (save)
        saveDefault();
}

int MidiMap::targetOfId(const juce::String& id)
{
    // The lookup table is built on first use and kept, so params has to be filled before the first
    // link with a parameter ID is read. An unknown ID gives -1.
    if (idTargets.empty())
        for (std::size_t i = 0; i < params.size(); ++i)
            if (params[i] != nullptr)
                idTargets.emplace(params[i]->getParameterID(), static_cast<int>(i)); // the first index wins
    const auto found = idTargets.find(id);
    return found != idTargets.end() ? found->second : -1;
}

void MidiMap::readLink(const juce::ValueTree& element, Layer& layer, Source source)
{
    if (!element.hasType(tLink))
        return;

    // A source named on the link overrides the one its parent node implies. It is settled before
    // the number is clamped, because the limit depends on it: 300 stays 300 for an NRPN but
    // becomes 127 for a CC.
    const juce::String given = element.getProperty(tSource).toString();
    if (given == "nrpn")
        source = Source::nrpn;
    else if (given == "note")
        source = Source::note;

    const int channel = std::clamp(readInt(element, tChannel, 1), 1, kNumChannels);
    const int number = std::clamp(readInt(element, tCc, 0), 0, source == Source::nrpn ? kMaxNrpnNumber : 127);

    // The action is checked before the offset is added, so that the sum and
    // the stored target + 1 both fit an int.
    int target = -1;
    // An action takes precedence: when the property is present but out of range the link is
    // dropped, even if it also names a parameter.
    if (const auto* action = element.getPropertyPointer(tAction))
    {
        const int n = freskavi::storedInt(*action);
        if (n >= -kFirstAction && n <= std::numeric_limits<int>::max() - kFirstAction - 1)
            target = n + kFirstAction;
    }
    else if (const auto* param = element.getPropertyPointer(tParam))
    {
        target = targetOfId(param->toString());
    }
    if (target < 0)
        return;

    const int mode = parseMode(element.getProperty(tMode, "absolute").toString());
    // The two ends are clamped separately and not compared, so a min above the max is kept as
    // given.
    const float min = readUnit(element, tMin, 0.0f);
    const float max = readUnit(element, tMax, 1.0f);
    const bool invert = readBool(element, tInvert);
    const bool pickup = readBool(element, tPickup);
    const std::uint32_t word = packWord(mode, min, max, invert, pickup);

    const int entry = target + 1;
    // The mask keeps the index inside the table for NRPN numbers above 127; the NRPN case itself
    // does not use the index.
    const auto i = static_cast<std::size_t>(entryIndex(channel, number & 127));
    switch (source)
    {
    case Source::note:
        layer.note[i].store(entry); // note links keep the default settings
        break;
    case Source::nrpn:
    {
        // Channel 2, number 300 gives (2 << 14 | 300) + 1 = 33069. The key is always positive,
        // which leaves 0 free to mark an empty slot.
        placeNrpn(layer, ((channel << 14) | number) + 1, entry, word); // dropped when all slots are taken
        break;
    }
    default:
        // The settings go in before the target, since a target above 0 is what makes the entry
        // count as a link. A later link for the same channel and number replaces the earlier one.
        layer.ccWord[i].store(static_cast<int>(word));
        layer.cc[i].store(entry);
        break;
    }
}

// Accepts several spellings, in any case and with spaces around them. Text it does not know gives
// absolute, so the link still works, without its special mode.
int MidiMap::parseMode(const juce::String& text)
{
    const juce::String word = text.trim().toLowerCase();
    if (word == "relative" || word == "relative-twos" || word == "twos")
        return relativeTwos;
    if (word == "relative-offset" || word == "offset" || word == "binoffset")
        return relativeOffset;
    if (word == "relative-signbit" || word == "signbit" || word == "signed")
        return relativeSignbit;
    if (word == "14bit" || word == "14-bit" || word == "fine")
        return fourteenBit;
    return absolute;
}

// Lists the user's links first, then the controller map's, each as CC, notes and NRPNs. Both
// layers are listed even where they use the same control.
std::vector<MidiMap::Link> MidiMap::getLinks() const
{
    std::vector<Link> links;
    const auto withSettings = [](Link link, std::uint32_t word)
    {
        const Settings s = unpack(word);
        link.mode = s.mode;
        link.min = s.min;
        link.max = s.max;
        link.invert = s.invert;
        link.pickup = s.pickup;
        return link;
    };

    for (const Layer* layer : {&user, &controllerMap})
    {
        const bool fromMap = layer == &controllerMap;
        // A CC or note table entry i: channel (i / 128) + 1, number i % 128.
        const auto tableLink = [fromMap](int i, int entry, Source source)
        {
            Link link;
            // Index 135 gives channel 135 / 128 + 1 = 2 and number 135 % 128 = 7. This must stay
            // the inverse of entryIndex, which readLink uses to store the entry.
            link.channel = i / 128 + 1;
            link.number = i % 128;
            link.target = entry - 1;
            link.source = source;
            link.fromControllerMap = fromMap;
            return link;
        };
        for (int i = 0; i < kNumEntries; ++i)
            if (const int entry = layer->cc[static_cast<std::size_t>(i)].load(); entry > 0)
                links.push_back(withSettings(
                    tableLink(i, entry, Source::cc),
                    static_cast<std::uint32_t>(layer->ccWord[static_cast<std::size_t>(i)].load())));
        for (int i = 0; i < kNumEntries; ++i)
            if (const int entry = layer->note[static_cast<std::size_t>(i)].load(); entry > 0)
                links.push_back(tableLink(i, entry, Source::note));
        for (const auto& slot : layer->nrpn)
        {
            const int key = slot.key.load();
            if (key <= 0)
                continue;
            Link link;
            // Undoes the key made in readLink: 33069 - 1 = 33068, whose upper part is channel 2
            // and whose low 14 bits are 300. The channel is stored counting from 1, so nothing is
            // added here.
            link.channel = (key - 1) >> 14;
            link.number = (key - 1) & kMaxNrpnNumber;
            link.target = slot.target.load() - 1;
            link.source = Source::nrpn;
            link.fromControllerMap = fromMap;
            links.push_back(withSettings(link, static_cast<std::uint32_t>(slot.word.load())));
        }
    }
    return links;
}

juce::String MidiMap::describeControl(const Link& link)
{
    juce::String text;
    switch (link.source)
    {
    case Source::note:
        text << "NOTE " << noteName(link.number);
        break;
    case Source::nrpn:
        text << "NRPN " << link.number;
        break;
    default:
        text << "CC " << link.number;
        break;
    }
    text << "  ch " << link.channel;
    if (link.source == Source::cc)
    {
        // The range test relies on the three relative modes being neighbours in the enum, from
        // relativeTwos to relativeSignbit. A CC link in one of them reads, for example, "CC 74  ch
        // 1  ENDLESS".
        if (link.mode >= relativeTwos && link.mode <= relativeSignbit)
            text << "  ENDLESS";
        else if (link.mode == fourteenBit)
            text << "  14-BIT";
    }
    return text;
}

} // namespace vorl
