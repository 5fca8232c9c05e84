// Controller maps: ".vorlmap" JSON files, written by hand or shipped with a
// hardware controller, that name the controller's controls and assign them to
// parameters, jobs and actions; forgetting every link of one target, or
// of all; unloading a map and the one-step undo of these changes.
//
// Map files are shared between users, so nothing in them is trusted: a file
// is read only when it is a regular file of a bounded size and passes the
// text gate, the folder search is bounded and never follows a link into a
// folder, and every number is checked for its type and for being finite
// before it is converted. A value of the wrong type counts as absent, except
// for a control's number, where it leaves the control out.
//
// Loading rewrites the controller layer while the audio step reads it: every
// entry is an atomic store, a controller link's word goes in before its
// target and an NRPN slot is opened last (placeNrpn), so the audio side sees
// the layer empty, partly filled or whole, never half a link.

#include "plugin/midi/MidiMap.h"

#include "plugin/gate/TextGate.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace vorl
{
namespace
{
constexpr int kVersion = 1;
constexpr int kMaxNrpnNumber = 16383;
// As deep as the text gate lets JSON nest, so no map text is cut short; a
// value built in code cannot recurse without end.
constexpr int kMaxProductDepth = 128;

// The property `name` when it is there and not null.
const juce::var* field(const juce::var& object, const char* name)
{
    auto* o = object.getDynamicObject();
    if (o == nullptr)
        return nullptr;
    const auto* value = o->getProperties().getVarPointer(juce::Identifier(name));
    return value != nullptr && !value->isVoid() && !value->isUndefined() ? value : nullptr;
}

// A JSON number: an integer, or a finite double. Texts, booleans and the rest
// are not numbers.
std::optional<double> number(const juce::var* value)
{
    if (value == nullptr)
        return std::nullopt;
    if (value->isInt() || value->isInt64())
        return static_cast<double>(static_cast<juce::int64>(*value));
    if (value->isDouble())
    {
        const double d = *value;
        if (std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

// A number as an integer field: truncated, and limited to the int range.
std::optional<int> integer(const juce::var* value)
{
    const auto d = number(value);
    if (!d)
        return std::nullopt;
    const double t = std::trunc(*d);
    return static_cast<int>(std::clamp(t, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

// True for true or a non-zero number.
bool flag(const juce::var* value)
{
    if (value != nullptr && value->isBool())
        return static_cast<bool>(*value);
    const auto d = number(value);
    return d && *d != 0.0;
}

float unit(const juce::var* value, float fallback)
{
    const auto d = number(value);
    return d ? static_cast<float>(std::clamp(*d, 0.0, 1.0)) : fallback;
}

juce::String text(const juce::var* value)
{
    return value != nullptr ? value->toString() : juce::String();
}

const juce::Array<juce::var>* array(const juce::var* value)
{
    return value != nullptr ? value->getArray() : nullptr;
}

struct Control
{
    MidiMap::Source source = MidiMap::Source::cc;
    int channel = 1;
    int number = 0;
    int mode = MidiMap::absolute;
};

std::unordered_map<juce::String, Control> readControls(const juce::var& json)
{
    std::unordered_map<juce::String, Control> controls;
    const juce::var* controller = field(json, "controller");
    if (controller == nullptr)
        return controls;
    const int channel =
        std::clamp(integer(field(*controller, "channel")).value_or(1), 1, MidiMap::kNumChannels);
    const auto* list = array(field(*controller, "controls"));
    if (list == nullptr)
        return controls;

    for (const juce::var& entry : *list)
    {
        const juce::String id = text(field(entry, "id"));
        if (id.isEmpty())
            continue;

        Control control;
        const juce::var* given = nullptr;
        int maxNumber = 127;
        if ((given = field(entry, "note")) != nullptr)
            control.source = MidiMap::Source::note;
        else if ((given = field(entry, "nrpn")) != nullptr)
        {
            control.source = MidiMap::Source::nrpn;
            maxNumber = kMaxNrpnNumber;
        }
        else
            given = field(entry, "cc");

        const auto n = integer(given);
        if (!n || *n < 0 || *n > maxNumber)
            continue;
        control.number = *n;
        control.channel =
            std::clamp(integer(field(entry, "channel")).value_or(channel), 1, MidiMap::kNumChannels);
        if (const auto* mode = field(entry, "mode"))
            control.mode = MidiMap::parseMode(mode->toString());
        controls[id] = control; // the later of two with one id wins
    }
    return controls;
}

int scoreOf(const juce::var& value, const juce::String& product, int depth)
{
    if (const auto* list = value.getArray())
    {
        int best = 0;
        if (depth < kMaxProductDepth)
            for (const juce::var& element : *list)
                best = std::max(best, scoreOf(element, product, depth + 1));
        return best;
    }

    const juce::String name = value.toString().trim().toUpperCase();
    if (name.isEmpty() || name == "*" || name == "ALL" || name == "VORL ALL")
        return 1;
    const juce::String full = product.toUpperCase();
    const juce::String bare = full.startsWith("VORL ") ? full.substring(5) : full;
    return name == full || name == bare || name == "VORL " + bare ? 2 : 0;
}

// A map's name cut to a menu line.
juce::String menuLine(const juce::String& name)
{
    return name.length() > MidiMap::kMaxMapNameLength ? name.substring(0, MidiMap::kMaxMapNameLength) : name;
}

// A map's "name", else the fallback, cut to a menu line.
juce::String mapNameOf(const juce::var& json, const juce::String& fallback)
{
    const auto* name = field(json, "name");
    return menuLine(name != nullptr ? name->toString() : fallback);
}

// A template's "product", "*" when it has none.
const juce::var& productOf(const juce::var& templ)
{
    static const juce::var any("*");
    const auto* product = field(templ, "product");
    return product != nullptr ? *product : any;
}
} // namespace

juce::Result MidiMap::readControllerMap(const juce::File& file, juce::var& json)
{
    json = juce::var();
    juce::MemoryBlock data;
    if (!readSmallFile(file, data))
        return juce::Result::fail("not a readable map file");
    return freskavi::parseJsonSafely(data.getData(), data.getSize(), json);
}

std::vector<MidiMap::MapFile> MidiMap::findControllerMaps() const
{
    namespace fs = std::filesystem;
    std::vector<MapFile> found;
    std::error_code error;
    const fs::path root(controllersFolder().getFullPathName().toStdString());
    if (!fs::is_directory(root, error))
        return found;

    // Links to folders are not followed (no follow_directory_symlink), so no
    // loop can form; depth and entries are bounded all the same.
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    int entries = 0;
    int parsed = 0;
    auto bytesLeft = static_cast<std::uintmax_t>(kMaxMapSearchBytes);
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error))
    {
        if (++entries > kMaxMapSearchEntries || parsed >= kMaxListedMaps)
            break;
        if (it.depth() >= kMaxMapSearchDepth)
            it.disable_recursion_pending();
        const fs::path& path = it->path();
        if (path.extension() != ".vorlmap")
            continue;

        // What does not fit in the bytes left is not read (readSmallFile
        // holds a file that grows meanwhile to its own cap).
        std::error_code sizeError;
        const std::uintmax_t size = it->file_size(sizeError);
        if (sizeError || size > bytesLeft)
            continue;
        bytesLeft -= size;

        const juce::File file(juce::String::fromUTF8(path.string().c_str()));
        juce::var json;
        ++parsed;
        if (!readControllerMap(file, json).wasOk() || !fitsProduct(json))
            continue;
        const juce::String name = menuLine(text(field(json, "name")));
        found.push_back({file, name.isNotEmpty() ? name : menuLine(file.getFileNameWithoutExtension())});
    }

    std::sort(found.begin(), found.end(),
              [](const MapFile& a, const MapFile& b)
              {
                  const int order = a.name.compareNatural(b.name);
                  return order != 0 ? order < 0 : a.file.getFullPathName() < b.file.getFullPathName();
              });
    return found;
}

int MidiMap::matchesProduct(const juce::var& value) const
{
    return scoreOf(value, product, 0);
}

bool MidiMap::fitsProduct(const juce::var& json) const
{
    if (!json.isObject() || integer(field(json, "vorlmap")).value_or(0) <= 0)
        return false;
    const auto* templates = array(field(json, "templates"));
    return templates != nullptr &&
           std::any_of(templates->begin(), templates->end(),
                       [this](const juce::var& templ) { return matchesProduct(productOf(templ)) > 0; });
}

MidiMap::LoadResult MidiMap::loadControllerMap(const juce::var& json, const juce::String& fallbackName)
{
    const juce::String nothing = "NOTHING IN THIS MAP FOR " + product.toUpperCase();
    LoadResult result;

    const int version = json.isObject() ? integer(field(json, "vorlmap")).value_or(0) : 0;
    if (version <= 0)
    {
        result.message = "NOT A VORL MAP";
        return result;
    }
    if (version > kVersion)
    {
        result.message = "MADE FOR A NEWER VORL: UPDATE THIS PRODUCT";
        return result;
    }
    if (!fitsProduct(json))
    {
        result.message = nothing;
        return result;
    }

    const auto controls = readControls(json);
    undoSnapshot = toTree();
    clearLayer(controllerMap);

    int skipped = 0;
    const auto* templates = array(field(json, "templates"));
    // Generic templates first, then this product's, so that its assignment
    // of a control wins.
    for (const int pass : {1, 2})
    {
        for (const juce::var& templ : *templates)
        {
            if (matchesProduct(productOf(templ)) != pass)
                continue;
            const auto* assignments = array(field(templ, "assign"));
            if (assignments == nullptr)
                continue;

            for (const juce::var& assign : *assignments)
            {
                int target = -1;
                if (const auto* param = field(assign, "param"))
                    target = targetOfId(param->toString());
                else if (const auto* job = field(assign, "job"))
                    target = jobTarget(job->toString());
                else if (const auto* action = field(assign, "action"))
                    target = jobTarget(action->toString());

                const auto control = controls.find(text(field(assign, "control")));
                if (control == controls.end() || target < 0 || target == std::numeric_limits<int>::max())
                {
                    ++skipped;
                    continue;
                }

                const Control& c = control->second;
                const auto* modeText = field(assign, "mode");
                const int mode = modeText != nullptr ? parseMode(modeText->toString()) : c.mode;
                const std::uint32_t word =
                    packWord(mode, unit(field(assign, "min"), 0.0f), unit(field(assign, "max"), 1.0f),
                             flag(field(assign, "invert")), flag(field(assign, "pickup")));
                const int entry = target + 1;
                const auto i = static_cast<std::size_t>(entryIndex(c.channel, c.number & 127));

                switch (c.source)
                {
                case Source::note:
                    controllerMap.note[i].store(entry);
                    break;
                case Source::nrpn:
                    // Beyond the last free slot a link is dropped, not skipped.
                    placeNrpn(controllerMap, c.channel * 16384 + c.number + 1, entry, word);
                    break;
                default:
                    controllerMap.ccWord[i].store(static_cast<int>(word));
                    controllerMap.cc[i].store(entry);
                    break;
                }
            }
        }
    }

    const int linked = countLinks(controllerMap);
    result.name = mapNameOf(json, fallbackName);
    if (linked > 0)
    {
        mapName = result.name;
        result.message << result.name.toUpperCase() << "  |  " << linked << " CONTROLS";
        if (skipped > 0)
            result.message << "  (" << skipped << " NOT IN " << product.toUpperCase() << ")";
    }
    else
    {
        mapName = {};
        clearLayer(controllerMap);
        result.message = nothing;
    }

    recountNrpn();
    generation.fetch_add(1);
    saveDefault();

    result.ok = linked > 0;
    result.linked = linked;
    result.skipped = skipped;
    return result;
}

void MidiMap::forget(int target)
{
    undoSnapshot = toTree();
    // No table entry holds target + 1 for these; 0 would match every free one.
    if (target >= 0 && target < std::numeric_limits<int>::max())
    {
        const int entry = target + 1;
        for (Layer* layer : {&user, &controllerMap})
        {
            for (std::size_t i = 0; i < static_cast<std::size_t>(kNumEntries); ++i)
            {
                if (layer->cc[i].load() == entry)
                {
                    layer->cc[i].store(0);
                    layer->ccWord[i].store(0);
                }
                if (layer->note[i].load() == entry)
                    layer->note[i].store(0);
            }
            for (auto& slot : layer->nrpn)
                if (slot.key.load() > 0 && slot.target.load() == entry)
                    slot.key.store(0);
        }
    }
    recountNrpn();
    saveDefault();
}

void MidiMap::forgetAll()
{
    undoSnapshot = toTree();
    clearLayer(user);
    clearLayer(controllerMap);
    mapName = {};
    recountNrpn();
    saveDefault();
}

void MidiMap::unloadControllerMap()
{
    undoSnapshot = toTree();
    clearLayer(controllerMap);
    mapName = {};
    recountNrpn();
    saveDefault();
}

bool MidiMap::undoLastChange()
{
    if (!undoSnapshot.isValid())
        return false;
    // Taken out first: the undo works once.
    const juce::ValueTree snapshot = std::exchange(undoSnapshot, juce::ValueTree());
    fromTree(snapshot, true);
    return true;
}

} // namespace vorl
