/*
 * Builds the winds' parameter table by joining hand-written rows with knob data from the module
 * specs and the default patch, then answers lookups and knob conversions from it. buildTable fills
 * the array by index: the four winds' slots first, then the shared entries. buildRanges walks the
 * finished table to derive one skewed range per entry, in the same order, so one index serves
 * both. The first conversion therefore also triggers the table build through ranges() and table().
 * The public functions clamp their index before reading, and the two conversions clamp their input
 * as well.
 */
#include "engines/freskavi/WindParams.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorl::freskavi
{
namespace
{

// A row of the per-wind or shared table. A front-panel slot (one that
// kBindings ties to a module knob) lists only its key and name: everything
// else comes from the knob it drives and the default patch, so the two can
// never drift apart.
struct Row
{
    // For a wind row this is only the tail of the id, put after "l" and the wind number; for a
    // shared row it is the whole id.
    const char* key = "";
    const char* name = "";
    // The defaults from here down also fill the rows that give only a key and a name; buildTable
    // ignores them there, because such slots go through makeFront.
    int kind = kKindReal;
    float min = 0.0f;
    float max = 1.0f;
    float def = 0.0f;
    // Bends the knob only for a real entry and only strictly inside min..max. With min 0 the
    // default 0 therefore means linear, while PAN's 0 in -1..1 is the true middle and also comes
    // out linear.
    float centre = 0.0f;
    const char* suffix = "";
    const char* choices = ""; // names joined by "|"
};

constexpr int R = kKindReal;
constexpr int I = kKindInteger;
constexpr int T = kKindToggle;
constexpr int C = kKindChoice;

// Slot 0's default (1) holds for NORTE only; the other winds start off.
const std::array<Row, kSlotsPerWind>& windRows()
{
    // clang-format off
    static const std::array<Row, kSlotsPerWind> rows { {
        //  key            name              kind  min    max     def    centre  suffix  choices
        { "On",          "ON",             T,    0,     1,      1,     0,      "",     "" },
        { "Level",       "LEVEL",          R,    0,     1,      0.8f,  0,      "",     "" },
        { "Pan",         "PAN",            R,    -1,    1,      0,     0,      "",     "" },
        { "Octave",      "OCTAVE",         I,    -3,    3,      0,     0,      "oct",  "" },
        { "KeyLow",      "KEY LOW",        I,    0,     127,    0,     0,      "",     "" },
        { "KeyHigh",     "KEY HIGH",       I,    0,     127,    127,   0,      "",     "" },
        { "VoiceMode",   "VOICE",          C,    0,     2,      0,     0,      "",     "POLY|MONO|LEGATO" },
        { "Voices",      "VOICES",         I,    1,     16,     8,     0,      "",     "" },
        { "Unison",      "UNISON",         I,    1,     4,      1,     0,      "",     "" },
        { "UniDetune",   "UNISON DETUNE",  R,    0,     1,      0.25f, 0,      "",     "" },
        { "Glide",       "GLIDE",          R,    0,     2000,   0,     250,    "ms",   "" },
        { "Bend",        "BEND",           I,    0,     24,     2,     0,      "st",   "" },
        { "OscMode",     "OSC MODE" },
        { "OscWave",     "OSC WAVE" },
        { "OscPitch",    "OSC PITCH" },
        { "OscFine",     "OSC FINE" },
        { "OscShape",    "OSC SHAPE" },
        { "OscDetune",   "OSC DETUNE" },
        { "OscMod",      "OSC MOD" },
        { "OscLevel",    "OSC LEVEL" },
        { "NoiseColour", "NOISE COLOUR" },
        { "NoiseLevel",  "NOISE" },
        { "FltType",     "FILTER TYPE" },
        { "Cutoff",      "CUTOFF" },
        { "Res",         "RESONANCE" },
        { "FltDrive",    "FILTER DRIVE" },
        { "FltEnv",      "FILTER ENV" },
        { "FltKey",      "FILTER KEY" },
        { "FltVel",      "FILTER VEL" },
        { "FA",          "FILTER ATTACK" },
        { "FD",          "FILTER DECAY" },
        { "FS",          "FILTER SUSTAIN" },
        { "FR",          "FILTER RELEASE" },
        { "AA",          "AMP ATTACK" },
        { "AD",          "AMP DECAY" },
        { "AS",          "AMP SUSTAIN" },
        { "AR",          "AMP RELEASE" },
        { "AVel",        "AMP VEL" },
        { "LfoWave",     "LFO WAVE" },
        { "LfoRate",     "LFO RATE" },
        { "LfoSync",     "LFO SYNC" },
        { "LfoDest",     "LFO DEST",       C,    0,     5,      1,     0,      "",     "OFF|PITCH|CUTOFF|SHAPE|AMP|PAN" },
        { "LfoAmount",   "LFO AMOUNT" },
        { "ArpOn",       "ARP",            T,    0,     1,      0,     0,      "",     "" },
        { "ArpMode",     "ARP MODE",       C,    0,     4,      0,     0,      "",     "UP|DOWN|UP DOWN|RANDOM|AS PLAYED" },
        { "ArpRate",     "ARP RATE",       C,    0,     5,      3,     0,      "",     "1/4|1/8|1/8T|1/16|1/16T|1/32" },
        { "ArpOct",      "ARP OCTAVES",    I,    1,     4,      1,     0,      "",     "" },
        { "ArpGate",     "ARP GATE",       R,    0.05f, 1,      0.5f,  0,      "",     "" },
    } };
    // clang-format on
    return rows;
}

// The shared entries; the eight morph sources between MACRO 2 and HOLD are
// made in a loop by buildTable.
const std::array<Row, 27>& sharedRows()
{
    // clang-format off
    static const std::array<Row, 27> rows { {
        //  id                 name               kind  min    max   def    centre  suffix  choices
        { "macro1",          "MACRO 1",         R,    0,     1,    0,     0,      "",     "" },
        { "macro2",          "MACRO 2",         R,    0,     1,    0,     0,      "",     "" },
        // 194..201: morph sources
        { "hold",            "HOLD",            T,    0,     1,    0,     0,      "",     "" },
        { "tempo",           "TEMPO",           R,    40,    240,  110,   110,    "BPM",  "" },
        { "echoOn",          "ECHO",            T,    0,     1,    0,     0,      "",     "" },
        { "echoType",        "ECHO TYPE",       C,    0,     3,    0,     0,      "",     "TAPE|DIGITAL|BUCKET|REVERSE" },
        { "echoTime",        "ECHO TIME",       C,    0,     12,   8,     0,      "",     "1/64|1/32T|1/32|1/16T|1/16|1/16D|1/8T|1/8|1/8D|1/4T|1/4|1/2|1 BAR" },
        { "echoFeedback",    "ECHO FEEDBACK",   R,    0,     1,    0.45f, 0,      "",     "" },
        { "echoLevel",       "ECHO LEVEL",      R,    0,     1,    0.3f,  0,      "",     "" },
        { "spaceOn",         "SPACE",           T,    0,     1,    1,     0,      "",     "" },
        { "spaceType",       "SPACE TYPE",      C,    0,     5,    0,     0,      "",     "HALL|ROOM|PLATE|SPRING|SHIMMER|CLOUD" },
        { "spaceSize",       "SPACE SIZE",      R,    0,     1,    0.6f,  0,      "",     "" },
        { "spaceDecay",      "SPACE DECAY",     R,    0.2f,  30,   3,     3,      "s",    "" },
        { "spaceLevel",      "SPACE LEVEL",     R,    0,     1,    0.2f,  0,      "",     "" },
        { "width",           "WIDTH",           R,    0,     2,    1,     0,      "",     "" },
        { "output",          "OUT",             R,    -24,   12,   0,     0,      "dB",   "" },
        { "mixLock",         "MIX LOCK",        T,    0,     1,    0,     0,      "",     "" },
        { "marolaOn",        "MAROLA",          T,    0,     1,    0,     0,      "",     "" },
        { "marolaPos",       "MAROLA POSITION", R,    0,     1,    0,     0,      "",     "" },
        { "marolaRoute",     "ROUTE",           C,    0,     6,    0,     0,      "",     "2 SHORES|3 SHORES|4 SHORES|5 SHORES|6 SHORES|7 SHORES|8 SHORES" },
        { "marolaTide",      "TIDE",            T,    0,     1,    0,     0,      "",     "" },
        { "marolaTideRate",  "TIDE RATE",       C,    0,     8,    4,     0,      "",     "1/4|1/2|1 BAR|2 BARS|4 BARS|8 BARS|16 BARS|32 BARS|64 BARS" },
        { "marolaTideShape", "TIDE SHAPE",      C,    0,     3,    0,     0,      "",     "SINE|RAMP|STEP|HOLD" },
        { "marolaCrossing",  "CROSSING",        C,    0,     8,    4,     0,      "",     "CUT|1/16|1/4|1/2|1 BAR|2 BARS|4 BARS|8 BARS|16 BARS" },
        { "marolaPad",       "PAD",             T,    0,     1,    0,     0,      "",     "" },
        { "marolaPadX",      "PAD X",           R,    0,     1,    0,     0,      "",     "" },
        { "marolaPadY",      "PAD Y",           R,    0,     1,    0,     0,      "",     "" },
    } };
    // clang-format on
    return rows;
}

// Indexed by wind number and put before each slot's name, so wind 0 with LEVEL gives "NORTE
// LEVEL".
constexpr const char* kWindNames[kNumWinds] = {"NORTE", "SUR", "ORIENTE", "PONIENTE"};
// A name's position is the parameter's value, so the order matters: WHEEL is 0 and SUSTAIN is 7,
// matching the 0..7 range given to the morph sources.
constexpr const char* kMorphSourceNames = "WHEEL|VELOCITY|PRESSURE|EXPRESSION|MACRO 1|MACRO 2|KEY|SUSTAIN";

// Takes the id and name separately because a wind row holds only parts of them and the caller has
// to join them first; every other field comes straight from the row.
ParamSpec fromRow(const juce::String& id, const juce::String& name, const Row& row)
{
    ParamSpec spec;
    spec.id = id;
    spec.name = name;
    spec.suffix = row.suffix;
    spec.kind = row.kind;
    spec.min = row.min;
    spec.max = row.max;
    spec.defaultValue = row.def;
    spec.centre = row.centre;
    // Only "|" splits the list, so a name such as "UP DOWN" keeps its space. The number of names
    // must be max + 1: ARP MODE has five names for values 0..4.
    spec.choices = juce::StringArray::fromTokens(row.choices, "|", "");
    return spec;
}

// Translates a module knob's kind into this table's numbering. Anything the first three cases
// don't match ends as real, the kind whose centre may bend the knob.
int paramKindOf(KnobKind knobKind)
{
    switch (knobKind)
    {
    case kKnobChoice:
        return kKindChoice;
    case kKnobOnOff:
        return kKindToggle;
    case kKnobInteger:
        return kKindInteger;
    case kKnobContinuous:
        break;
    }
    return kKindReal;
}

using Table = std::array<ParamSpec, kNumWindParams>;

// Entries are placed by position alone, so the rows must stay in the order of WindSlot and
// SharedParam; nothing here compares a row's key with its enum name.
Table buildTable()
{
    Table rows; // every entry starts blank: real 0..1, default 0
    const Patch defaults = makeDefaultPatch();

    // A front-panel slot copies the knob it drives; its default is the
    // default patch's stored value, which differs from the type's default for
    // the two envelopes.
    auto makeFront = [&defaults](const juce::String& id, const juce::String& name, Binding binding)
    {
        // If no module in the default patch holds the role, the slot keeps this blank range of
        // 0..1 with default 0, plus its id and name.
        ParamSpec spec;
        spec.id = id;
        spec.name = name;

        for (const auto& module : defaults.modules)
        {
            if (module.role != binding.role)
                continue;

            // The type indexes the module specs, so it is first held to 0..kNumModuleTypes - 1;
            // getChoices below gets the same clamped value, which keeps range and names from one
            // module type.
            const int type = juce::jlimit(0, kNumModuleTypes - 1, (int)module.type);
            // The knob number must not be negative: an unbound slot's -1 would become a huge index
            // here, which is why the slot loop sends those slots to fromRow instead.
            const auto& knob = getModuleSpec(type).knobs[(size_t)binding.knob];
            spec.suffix = knob.unit;
            spec.kind = paramKindOf(knob.kind);
            spec.min = knob.min;
            spec.max = knob.max;
            spec.centre = knob.centre;
            spec.defaultValue = module.p[(size_t)binding.knob];
            // Other kinds leave the list empty.
            if (spec.kind == kKindChoice)
                spec.choices = getChoices(type, binding.knob);
            // The first module holding the role decides; later ones with the same role are not
            // looked at.
            break;
        }
        return spec;
    };

    for (int w = 0; w < kNumWinds; ++w)
    {
        for (int k = 0; k < kSlotsPerWind; ++k)
        {
            const Row& row = windRows()[(size_t)k];
            const Binding binding = kBindings[(size_t)k];
            // Ids count winds from 1 while indices count from 0: wind 3, slot 47 becomes
            // "l4ArpGate" at index 48 * 3 + 47 = 191.
            const juce::String id = "l" + juce::String(w + 1) + row.key;
            const juce::String name = juce::String(kWindNames[w]) + " " + row.name;
            rows[(size_t)(kSlotsPerWind * w + k)] =
                binding.role == kRoleNone ? fromRow(id, name, row) : makeFront(id, name, binding);
        }
        // Has to follow the slot loop, which writes whole entries and gives every wind the row's
        // default of 1.
        rows[(size_t)(kSlotsPerWind * w + slotOn)].defaultValue = w == 0 ? 1.0f : 0.0f;
    }

    int index = kFirstSharedParam;
    for (const Row& row : sharedRows())
    {
        // True once, when MACRO 1 and MACRO 2 have taken 192 and 193. The eight sources then fill
        // 194..201 and the current row, HOLD, lands on 202, which is paramHold.
        if (index == paramMorph1Source)
        {
            for (int n = 1; n <= 8; ++n)
            {
                // Each source defaults to a different name: number 1 to value 0 (WHEEL), number 8
                // to value 7 (SUSTAIN).
                const Row source{"", "", C, 0, 7, (float)(n - 1), 0, "", kMorphSourceNames};
                rows[(size_t)index++] = fromRow("morph" + juce::String(n) + "Source",
                                                "MORPH " + juce::String(n) + " SOURCE", source);
            }
        }
        rows[(size_t)index] = fromRow(row.key, row.name, row);
        ++index;
    }
    // The 27 rows plus 8 morph sources make 35, and 192 + 35 = 227. Adding a shared row means
    // changing the array size, the enum and kNumWindParams together; this checks the sum in debug
    // builds only.
    jassert(index == kNumWindParams);
    return rows;
}

// The array is never moved or rebuilt, so references handed out by getParamSpec stay valid while
// the program runs.
const Table& table()
{
    static const Table built = buildTable();
    return built;
}

using Ranges = std::vector<juce::NormalisableRange<float>>;

Ranges buildRanges()
{
    Ranges built;
    built.reserve(kNumWindParams);
    for (const auto& spec : table())
    {
        float skew = 1.0f;
        // The strict comparisons keep the proportion between 0 and 1. A centre at min would take
        // the log of 0, and one at max would divide by log(1) = 0. The kind test keeps stepped
        // entries linear even when their centre lies inside, as OCTAVE's does.
        if (spec.kind == kKindReal && spec.min < spec.centre && spec.centre < spec.max)
            skew = -0.6931472f / std::log((spec.centre - spec.min) / (spec.max - spec.min));
        // An interval of 0 means no step size, and the final false makes the skew run from the
        // bottom of the range rather than outwards from its middle.
        built.emplace_back(spec.min, spec.max, 0.0f, skew, false);
    }
    return built;
}

const Ranges& ranges()
{
    static const Ranges built = buildRanges();
    return built;
}

// A bad index is not reported but lands on the nearest end: -1 reads entry 0 and 300 reads entry
// 226.
int clampIndex(int index)
{
    return juce::jlimit(0, kNumWindParams - 1, index);
}

// Modulated and stored values may arrive as NaN, which a plain clamp would let
// through; it reads as the bottom of the range.
float clampValue(float value, float low, float high)
{
    // Any comparison with NaN is false, so the test must ask for value >= low; written as value <
    // low ? low : ..., it would pass NaN on. Infinities end at low or high.
    return value >= low ? std::min(value, high) : low;
}

} // namespace

const ParamSpec& getParamSpec(int index)
{
    return table()[(size_t)clampIndex(index)];
}

float toKnob(int index, float value)
{
    const auto& range = ranges()[(size_t)clampIndex(index)];
    // The entry's own limits are the clamp, so TEMPO at 300 counts as 240 and gives 1, while its
    // centre of 110 gives 0.5.
    return range.convertTo0to1(clampValue(value, range.start, range.end));
}

float fromKnob(int index, float position)
{
    const auto& range = ranges()[(size_t)clampIndex(index)];
    // Undoes toKnob up to rounding: 0.5 on NORTE's GLIDE (index 10) is cubed to 0.125 and gives
    // 250 ms. On VOICES, linear over 1..16, the same position gives 8.5, so a caller needing a
    // whole number has to round.
    return range.convertFrom0to1(clampValue(position, 0.0f, 1.0f));
}

} // namespace vorl::freskavi
