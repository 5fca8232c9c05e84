#include "engines/freskavi/RackTree.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <tuple>

namespace vorl::freskavi
{

namespace
{

struct TreeIds
{
    const juce::Identifier rack{"RACK"};
    const juce::Identifier patch{"PATCH"};
    const juce::Identifier module{"M"};
    const juce::Identifier cable{"C"};
    const juce::Identifier morph{"MORPH"};

    const juce::Identifier version{"version"};
    const juce::Identifier layer{"layer"};
    const juce::Identifier next{"next"};
    const juce::Identifier sample{"sample"};

    const juce::Identifier id{"id"};
    const juce::Identifier type{"type"};
    const juce::Identifier x{"x"};
    const juce::Identifier y{"y"};
    const juce::Identifier role{"role"};
    const juce::Identifier p{"p"};

    const juce::Identifier a{"a"};
    const juce::Identifier ap{"ap"};
    const juce::Identifier b{"b"};
    const juce::Identifier bp{"bp"};
    const juce::Identifier amount{"amount"};
    const juce::Identifier muted{"muted"};
    const juce::Identifier front{"front"};

    const juce::Identifier moduleId{"module"};
    const juce::Identifier param{"param"};
    const juce::Identifier group{"group"};
    const juce::Identifier range{"range"};
};

const TreeIds& ids()
{
    static const TreeIds table;
    return table;
}

// Front owners index a six-entry table in the engine (0 and the five LFO DEST
// routes); anything above has no route to scale it.
constexpr int kMaxFrontOwner = 5;

// No id may follow the largest one, so it is never accepted: `next` must stay
// above every id and still fit in an int.
constexpr int kMaxModuleId = std::numeric_limits<int>::max() - 1;

// Stored texts are read byte by byte: a text from a binary state or a damaged
// file need not be valid UTF-8, and JUCE's character stepping can run past
// the end of a broken sequence.
const char* skipBlanks(const char* s)
{
    while (*s == ' ' || (*s >= 9 && *s <= 13))
        ++s;

    return s;
}

// JUCE's lenient integer reading of a text (leading blanks, an optional minus,
// the digits up to the first non-digit, wrapping on overflow), with the
// negation done unsigned so that no text can overflow a signed int. A double
// out of int range gives the lowest int, which every check refuses.
int toInt(const juce::var& value)
{
    if (value.isString())
    {
        const juce::String text = value.toString();
        const char* s = skipBlanks(text.toRawUTF8());
        const bool negative = *s == '-';

        if (negative)
            ++s;

        uint32_t magnitude = 0;

        for (; *s >= '0' && *s <= '9'; ++s)
            magnitude = magnitude * 10u + static_cast<uint32_t>(*s - '0');

        return static_cast<int>(negative ? 0u - magnitude : magnitude);
    }

    if (value.isDouble())
    {
        const double d = value;
        return (d > -2147483649.0 && d < 2147483648.0) ? static_cast<int>(d)
                                                       : std::numeric_limits<int>::min();
    }

    return static_cast<int>(value);
}

// JUCE's lenient decimal reading ("nan" and "inf" included; what cannot be
// read gives 0) of one null-terminated run of bytes. JUCE gathers the exponent
// in an int that overflows past nine digits, so an exponent longer than four
// significant digits is read as 9999: the value it stands for (infinite or
// zero) either way.
double textToDouble(const char* text)
{
    std::string copy(text);
    for (std::size_t i = 0; i < copy.size(); ++i)
    {
        if (copy[i] != 'e' && copy[i] != 'E')
            continue;
        std::size_t digits = i + 1;
        if (digits < copy.size() && (copy[digits] == '+' || copy[digits] == '-'))
            ++digits;
        while (digits < copy.size() && copy[digits] == '0')
            ++digits;
        std::size_t end = digits;
        while (end < copy.size() && copy[end] >= '0' && copy[end] <= '9')
            ++end;
        if (end - digits > 4)
            copy.replace(digits, end - digits, "9999");
        break;
    }

    juce::CharPointer_ASCII s(copy.c_str());
    return juce::CharacterFunctions::readDoubleValue(s);
}

double toDouble(const juce::var& value)
{
    if (value.isString())
    {
        const juce::String text = value.toString();
        return textToDouble(text.toRawUTF8());
    }

    return static_cast<double>(value);
}

int readInt(const juce::ValueTree& node, const juce::Identifier& name, int fallback)
{
    const auto* value = node.getPropertyPointer(name);
    return value != nullptr ? toInt(*value) : fallback;
}

// A text is true when it reads as a non-zero number, "true" or "yes", as in
// JUCE's own conversion.
bool toBool(const juce::var& value)
{
    if (!value.isString())
        return static_cast<bool>(value);

    const juce::String stored = value.toString();
    const char* begin = skipBlanks(stored.toRawUTF8());
    const char* end = begin + std::strlen(begin);

    while (end > begin && (end[-1] == ' ' || (end[-1] >= 9 && end[-1] <= 13)))
        --end;

    const auto is = [begin, end](const char* word)
    {
        const auto length = std::strlen(word);
        return static_cast<size_t>(end - begin) == length &&
               std::equal(begin, end, word,
                          [](char c, char w) { return (c >= 'A' && c <= 'Z' ? c + 32 : c) == w; });
    };

    return toInt(value) != 0 || is("true") || is("yes");
}

bool readBool(const juce::ValueTree& node, const juce::Identifier& name)
{
    const auto* value = node.getPropertyPointer(name);
    return value != nullptr && toBool(*value);
}

// Read as double, clamped, then narrowed. Infinite values clamp like any
// other out-of-range value; a value that is not a number takes the default.
float readClamped(const juce::ValueTree& node, const juce::Identifier& name, float fallback, float lo,
                  float hi)
{
    const auto* value = node.getPropertyPointer(name);

    if (value == nullptr)
        return fallback;

    const double d = toDouble(*value);
    return std::isnan(d)
               ? fallback
               : static_cast<float>(std::clamp(d, static_cast<double>(lo), static_cast<double>(hi)));
}

bool isIndexBelow(int value, int count)
{
    return static_cast<unsigned>(value) < static_cast<unsigned>(count);
}

int indexOfId(const std::vector<Module>& modules, int id)
{
    for (size_t i = 0; i < modules.size(); ++i)
        if (modules[i].id == id)
            return static_cast<int>(i);

    return -1;
}

juce::String knobText(const Module& module)
{
    const int count = getModuleSpec(module.type).numKnobs;
    juce::String text;

    for (int k = 0; k < count; ++k)
    {
        if (k > 0)
            text << ' ';

        text << juce::String(static_cast<double>(module.p[static_cast<size_t>(k)]), 6);
    }

    return text;
}

// Knob values from the blank-separated text: only the first knob-count tokens
// are looked at, so a huge text costs no more than its first few numbers.
void readKnobs(Module& module, const juce::String& text)
{
    const auto& spec = getModuleSpec(module.type);

    for (int k = 0; k < kMaxKnobs; ++k)
        module.p[static_cast<size_t>(k)] = k < spec.numKnobs ? spec.knobs[static_cast<size_t>(k)].def : 0.0f;

    if (text.isEmpty())
        return;

    const char* start = text.toRawUTF8();
    std::string token;

    for (int k = 0; k < spec.numKnobs; ++k)
    {
        const char* blank = std::strchr(start, ' ');
        const char* end = blank != nullptr ? blank : start + std::strlen(start);
        token.assign(start, end);

        const auto& knob = spec.knobs[static_cast<size_t>(k)];
        const auto value = static_cast<float>(textToDouble(token.c_str()));

        if (std::isfinite(value))
            module.p[static_cast<size_t>(k)] = std::clamp(value, knob.min, knob.max);

        if (blank == nullptr)
            break;

        start = blank + 1;
    }
}

// The knob text as JUCE's conversion gives it, except for a number that is not
// finite (a tree read from binary data may hold one): JUCE's number-to-text
// conversion casts it to int, which is undefined, so it reads as no text.
juce::String readKnobText(const juce::ValueTree& node, const juce::Identifier& name)
{
    const auto* value = node.getPropertyPointer(name);

    if (value == nullptr || (value->isDouble() && !std::isfinite(static_cast<double>(*value))))
        return {};

    return value->toString();
}

// A path that is not valid UTF-8 cannot name a file and would trip every
// later use of it as text; such a wind plays the built-in snow. So does a
// value that is not a text at all (a tree read from binary data may hold a
// number there, and turning a NaN into text is undefined in JUCE), and a path
// longer than the system lets a path be, which names no file either and
// would make every rack written with it grow without need.
juce::String readSamplePath(const juce::ValueTree& node, const juce::Identifier& name)
{
    const auto* value = node.getPropertyPointer(name);

    if (value == nullptr || !value->isString())
        return {};

    const juce::String path = value->toString();
    const char* raw = path.toRawUTF8();
    const std::size_t bytes = std::strlen(raw);

    if (bytes > kMaxSamplePathBytes)
        return {};

    return juce::CharPointer_UTF8::isValidString(raw, static_cast<int>(bytes)) ? path : juce::String();
}

Patch readPatch(const juce::ValueTree& node)
{
    const auto& t = ids();
    Patch patch;
    patch.sample = readSamplePath(node, t.sample);

    int largestId = 0;
    std::bitset<kNumRoles> rolesTaken;

    for (const auto& child : node)
    {
        if (!child.hasType(t.module))
            continue;

        const int id = readInt(child, t.id, 0);
        const int type = readInt(child, t.type, -1);

        if (!isIndexBelow(type, kNumModuleTypes) || id <= 0 || id > kMaxModuleId ||
            indexOfId(patch.modules, id) >= 0 || patch.modules.size() >= static_cast<size_t>(kMaxModules))
            continue;

        Module module;
        module.id = id;
        module.type = static_cast<ModuleType>(type);
        module.x = readClamped(child, t.x, 0.0f, 0.0f, 40.0f);
        module.y = readClamped(child, t.y, 0.0f, 0.0f, 40.0f);

        const int role = readInt(child, t.role, -1);

        if (isIndexBelow(role, kNumRoles) && !rolesTaken[static_cast<size_t>(role)])
        {
            module.role = static_cast<Role>(role);
            rolesTaken.set(static_cast<size_t>(role));
        }

        readKnobs(module, readKnobText(child, t.p));
        patch.modules.push_back(module);
        largestId = std::max(largestId, id);
    }

    // Ordinary cables are told apart by (source, pin, destination, pin); with
    // both ends accepted modules and pins below 4 they fit one small bit set,
    // so a file with a huge number of cables reads in linear time.
    // Front cables keep the pins they were stored with, so their repeats are
    // told apart by all five values in a set, which the cable bound keeps small.
    std::bitset<kMaxModules * kMaxOutputs * kMaxModules * kMaxInputs> ordinaryTaken;
    std::set<std::tuple<int, int, int, int, int>> frontTaken;
    std::vector<Cable> cables;

    for (const auto& child : node)
    {
        if (cables.size() >= static_cast<size_t>(kMaxCables))
            break;

        if (!child.hasType(t.cable))
            continue;

        Cable cable;
        cable.a = readInt(child, t.a, 0);
        cable.ap = readInt(child, t.ap, 0);
        cable.b = readInt(child, t.b, 0);
        cable.bp = readInt(child, t.bp, 0);
        cable.amount = readClamped(child, t.amount, 1.0f, -4.0f, 4.0f);
        cable.muted = readBool(child, t.muted);
        const int front = readInt(child, t.front, -1);

        const int source = indexOfId(patch.modules, cable.a);
        const int destination = indexOfId(patch.modules, cable.b);

        if (front < 0)
        {
            // The modules are in place and the cables not yet, so canConnect
            // judges ends and pins and the bit set judges repeats.
            if (!canConnect(patch, cable.a, cable.ap, cable.b, cable.bp))
                continue;

            const auto key = static_cast<size_t>(
                ((source * kMaxOutputs + cable.ap) * kMaxModules + destination) * kMaxInputs + cable.bp);

            if (ordinaryTaken[key])
                continue;

            ordinaryTaken.set(key);
            cable.front = -1;
        }
        else
        {
            if (source < 0 || destination < 0 || front > kMaxFrontOwner ||
                !frontTaken.insert({cable.a, cable.ap, cable.b, cable.bp, front}).second)
                continue;

            cable.front = front;
        }

        cables.push_back(cable);
    }

    patch.cables = std::move(cables);
    patch.next = std::max(readInt(node, t.next, 1), largestId + 1);
    return patch;
}

void readMorphs(const juce::ValueTree& tree, Rack& rack)
{
    const auto& t = ids();
    rack.morphs.clear();

    // A target is told apart by (wind, module, knob, group); the module is one
    // of at most 32, so the targets taken fit one small bit set.
    std::bitset<kNumWinds * kMaxModules * kMaxKnobs * kMaxMorphGroups> taken;

    for (const auto& child : tree)
    {
        if (!child.hasType(t.morph))
            continue;

        MorphTarget target;
        target.layer = readInt(child, t.layer, 0);
        target.module = readInt(child, t.moduleId, 0);
        target.param = readInt(child, t.param, 0);
        target.group = readInt(child, t.group, 0);
        target.range = readClamped(child, t.range, 0.0f, -1.0f, 1.0f);

        if (!isIndexBelow(target.layer, kNumWinds) || !isIndexBelow(target.group, kMaxMorphGroups) ||
            !isIndexBelow(target.param, kMaxKnobs) || target.range == 0.0f)
            continue;

        const int index = indexOfId(rack.patches[static_cast<size_t>(target.layer)].modules, target.module);

        if (index < 0 || index >= kMaxModules)
            continue;

        const auto key = static_cast<size_t>(
            ((target.layer * kMaxModules + index) * kMaxKnobs + target.param) * kMaxMorphGroups +
            target.group);

        if (taken[key])
            continue;

        taken.set(key);
        rack.morphs.push_back(target);
    }
}

} // namespace

juce::ValueTree rackToTree(const Rack& rack)
{
    const auto& t = ids();
    juce::ValueTree tree(t.rack);
    tree.setProperty(t.version, 1, nullptr);

    for (int w = 0; w < kNumWinds; ++w)
    {
        const auto& patch = rack.patches[static_cast<size_t>(w)];
        juce::ValueTree node(t.patch);
        node.setProperty(t.layer, w, nullptr);
        node.setProperty(t.next, patch.next, nullptr);
        node.setProperty(t.sample, patch.sample, nullptr);

        for (const auto& module : patch.modules)
        {
            juce::ValueTree m(t.module);
            m.setProperty(t.id, module.id, nullptr);
            m.setProperty(t.type, static_cast<int>(module.type), nullptr);
            m.setProperty(t.x, static_cast<double>(module.x), nullptr);
            m.setProperty(t.y, static_cast<double>(module.y), nullptr);
            m.setProperty(t.role, static_cast<int>(module.role), nullptr);
            m.setProperty(t.p, knobText(module), nullptr);
            node.appendChild(m, nullptr);
        }

        for (const auto& cable : patch.cables)
        {
            juce::ValueTree c(t.cable);
            c.setProperty(t.a, cable.a, nullptr);
            c.setProperty(t.ap, cable.ap, nullptr);
            c.setProperty(t.b, cable.b, nullptr);
            c.setProperty(t.bp, cable.bp, nullptr);
            c.setProperty(t.amount, static_cast<double>(cable.amount), nullptr);

            if (cable.muted)
                c.setProperty(t.muted, true, nullptr);

            if (cable.front >= 0)
                c.setProperty(t.front, cable.front, nullptr);

            node.appendChild(c, nullptr);
        }

        tree.appendChild(node, nullptr);
    }

    for (const auto& target : rack.morphs)
    {
        juce::ValueTree m(t.morph);
        m.setProperty(t.layer, target.layer, nullptr);
        m.setProperty(t.moduleId, target.module, nullptr);
        m.setProperty(t.param, target.param, nullptr);
        m.setProperty(t.group, target.group, nullptr);
        m.setProperty(t.range, static_cast<double>(target.range), nullptr);
        tree.appendChild(m, nullptr);
    }

    return tree;
}

Rack rackFromTree(const juce::ValueTree& tree)
{
    const auto& t = ids();
    Rack rack = makeDefaultRack();

    if (!tree.hasType(t.rack))
        return rack;

    for (const auto& child : tree)
    {
        if (!child.hasType(t.patch))
            continue;

        const int layer = readInt(child, t.layer, -1);

        if (isIndexBelow(layer, kNumWinds))
            rack.patches[static_cast<size_t>(layer)] = readPatch(child);
    }

    readMorphs(tree, rack);
    return rack;
}

int storedInt(const juce::var& value)
{
    return toInt(value);
}

double storedDouble(const juce::var& value)
{
    return toDouble(value);
}

bool storedBool(const juce::var& value)
{
    return toBool(value);
}

} // namespace vorl::freskavi
