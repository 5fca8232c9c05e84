/*
 * Builds the constant table that describes the 619 parameters (id, caption, range, default,
 * choices) and answers lookups by row, by id and by section. Rows that stand alone are written out
 * as data, the repeated blocks come from loops, and the winds' block is copied from the freskavi
 * table; a last pass then marks which stores carry each row. The first getParamSpec call builds
 * the table, and rowOfId derives its id map from it, so callers need no set-up step. A row's
 * position is what ParamIndex.h and kLfoTargets refer to, so an inserted row would shift the
 * meaning of every number after it.
 */
#include "engines/karvelin/Params.h"

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ModTables.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorl::karvelin
{
namespace
{

constexpr int R = kKindReal;
constexpr int I = kKindInteger;
constexpr int T = kKindToggle;
constexpr int C = kKindChoice;

// The choice lists; a row names one by this tag.
enum List : int
{
    // Stays an empty list: rows that are not choices carry this tag, and makeLists never fills it.
    none = 0,
    trigger,
    scales,
    divisions,
    directions,
    destinations,
    acts,
    waveTables,
    poles,
    voiceModes,
    echoTypes,
    spaceTypes,
    routes,
    tideRates,
    tideShapes,
    crossings,
    lfoWaves,
    lfoRates,
    lfoTargets,
    // Counts the tags above and sizes Lists, so a new tag goes before it.
    numLists
};

using Lists = std::array<juce::StringArray, numLists>;

// Fills one string list per tag. A choice parameter's value is the position of its name here, so
// reordering a list changes what existing values mean, and the defaults in the row tables with
// them.
Lists makeLists()
{
    // Only "|" separates names and no quote character is set, so names with spaces such as "LANE
    // 1" stay whole.
    auto split = [](const char* names) { return juce::StringArray::fromTokens(names, "|", ""); };

    Lists lists;
    lists[trigger] = split("OFF|LANE 1|EVERY LANE");
    // The first eight follow the note sets of scaleSets; FREE at 8 has none, which makes quantise
    // return the pitch unchanged.
    lists[scales] = split("CHROMATIC|MINOR|PHRYGIAN|DORIAN|HARMONIC|PENTATONIC|FIFTHS|OCTAVES|FREE");
    lists[divisions] = split("1/64|1/32T|1/32|1/16T|1/16|1/16D|1/8T|1/8|1/8D|1/4T|1/4|1/2|1 BAR");
    lists[directions] = split("FORWARD|BACKWARD|PENDULUM|RANDOM|DRUNK");
    // Taken from kDests itself, so the choice value is the destination row that the lanes, ENV 3
    // and the wheel look up: 62 names, values 0..61.
    for (const auto& dest : kDests)
        lists[destinations].add(dest.name);
    lists[acts] = split("ON|REST|SLIDE|x2|x3|x4|MAYBE|TIE");
    lists[waveTables] = split("HARMONIC|HOLLOW|THROAT|NARROW|UNDERTONE|ASH|RESO|STEPS");
    lists[poles] = split("2 POLE|4 POLE");
    // The poly modes must stay next to each other, because Engine::polyMode tests for a range from
    // modePoly2 to modePoly32.
    lists[voiceModes] = split("MONO|LEGATO|POLY 2|POLY 4|POLY 8|POLY 16|POLY 32|UNISON");
    lists[echoTypes] = split("TAPE|DIGITAL|BUCKET|REVERSE");
    lists[spaceTypes] = split("HALL|ROOM|PLATE|SPRING|SHIMMER|CLOUD");
    lists[routes] = split("2 SHORES|3 SHORES|4 SHORES|5 SHORES|6 SHORES|7 SHORES|8 SHORES");
    lists[tideRates] = split("1/4|1/2|1 BAR|2 BARS|4 BARS|8 BARS|16 BARS|32 BARS|64 BARS");
    lists[tideShapes] = split("SINE|RAMP|STEP|HOLD");
    lists[crossings] = split("CUT|1/16|1/4|1/2|1 BAR|2 BARS|4 BARS|8 BARS|16 BARS");
    // Same order as the LfoWave enum, whose values lfoValue receives.
    lists[lfoWaves] = split("SINE|TRIANGLE|SQUARE|SAW|RAMP|RANDOM|DRIFT");
    lists[lfoRates] = split("1/32|1/16|1/8T|1/8|1/4T|1/4|1/2|1 BAR|2 BARS|4 BARS|8 BARS|16 BARS");
    lists[lfoTargets] = getLfoTargetNames();
    return lists;
}

// A row written out whole. For a choice row, max is the list's last value.
struct Row
{
    // The table position this row is written to; its place in the array below plays no part.
    int index;
    // The key that rowOfId finds the row by, so it must be unique in the whole table.
    const char* id;
    const char* name;
    const char* suffix;
    int kind;
    float min;
    float max;
    // For a choice row this is a position in its list: 8 in divisions is 1/8D.
    float def;
    // The value at half knob travel when it lies inside the range, as the note on the OUT row
    // tells. It reaches the spec for real rows only; the other kinds get 0.
    float centre;
    // A choice row must name a filled list, since its range comes from the list's size; the other
    // kinds use none.
    List list;
};

// clang-format off
constexpr Row kGlobalRows[] = {
    // index  id          name         unit  kind  min  max    def  centre list
    { 0,      "seqOn",    "SEQ",       "",   T,    0,   1,     1,   0,     none },
    { 1,      "trig",     "TRIG",      "",   C,    0,   2,     0,   0,     trigger },
    { 2,      "scale",    "SCALE",     "",   C,    0,   8,     1,   0,     scales },
    { 3,      "keyReset", "KEY RESET", "",   T,    0,   1,     1,   0,     none },
    { 4,      "swing",    "SWING",     "%",  R,    0,   0.75f, 0,   0,     none },
};

// Lane n's settings: rows 5 + 7 (n - 1) + k, id "lane" + n + key, name
// "LANE " + n + caption.
struct LaneRow
{
    const char* key;
    // Starts with a space because it is joined straight to the lane number: "LANE " + "2" + "
    // DEST".
    const char* caption;
    const char* suffix;
    int kind;
    float min;
    float max;
    // Lane 1 has its own defaults, so that a fresh sound has one lane aimed at CUTOFF while lanes
    // 2..4 aim at OFF.
    float defLane1;
    float defOthers;
    List list;
};

// The order is that of param::LaneKey: buildTable uses the position as the offset within a lane's
// seven rows, and param::lane reads with the same offset.
constexpr LaneRow kLaneRows[] = {
    // key          caption       unit  kind  min  max  lane 1  lanes 2..4  list
    { "Dest",      " DEST",      "",   C,    0,   61,  18,     0,          destinations }, // CUTOFF / OFF
    { "Amount",    " AMOUNT",    "%",  R,    -1,  1,   0.3f,   0.5f,       none },
    { "Length",    " LENGTH",    "",   I,    1,   32,  16,     16,         none },
    { "Rate",      " RATE",      "",   C,    0,   12,  4,      4,          divisions },    // 1/16
    { "Direction", " DIRECTION", "",   C,    0,   4,   0,      0,          directions },   // FORWARD
    { "Mutate",    " MUTATE",    "%",  R,    0,   1,   0,      0,          none },
    { "Chance",    " CHANCE",    "%",  R,    0,   1,   0.5f,   0.5f,       none },
};

// Lane 1's step values repeat this figure every 16 steps.
constexpr float kLane1Figure[16] = { 0.0f, 0.55f, 0.25f, 0.85f, 0.1f, 0.6f, 0.35f, 1.0f,
                                     0.15f, 0.5f, 0.3f, 0.75f, 0.05f, 0.65f, 0.4f, 0.9f };

// A centre bends the knob's travel: CUTOFF runs 20..16000 Hz with 700 at the middle, where an even
// scale would have 8010.
constexpr Row kSoundRows[] = {
    // index id             name            unit    kind  min    max    def    centre list
    { 289, "osc1Pitch",   "OSC 1 PITCH",  "st",   I,    -24,   24,    0,     0,     none },
    { 290, "osc1Fine",    "OSC 1 FINE",   "st",   R,    -0.5f, 0.5f,  0,     0,     none },
    { 291, "osc1Wave",    "OSC 1 WAVE",   "wave", R,    0,     3,     0,     0,     none },
    { 292, "osc1Pw",      "PW 1",         "%",    R,    0.05f, 0.95f, 0.5f,  0,     none },
    { 293, "osc1Level",   "LEVEL 1",      "%",    R,    0,     1,     0.8f,  0,     none },
    { 294, "osc2Pitch",   "OSC 2 PITCH",  "st",   I,    -24,   24,    0,     0,     none },
    { 295, "osc2Fine",    "OSC 2 FINE",   "st",   R,    -0.5f, 0.5f,  0.07f, 0,     none },
    { 296, "osc2Wave",    "OSC 2 WAVE",   "wave", R,    0,     3,     0,     0,     none },
    { 297, "osc2Pw",      "PW 2",         "%",    R,    0.05f, 0.95f, 0.5f,  0,     none },
    { 298, "osc2Level",   "LEVEL 2",      "%",    R,    0,     1,     0.8f,  0,     none },
    { 299, "sync",        "SYNC",         "",     T,    0,     1,     0,     0,     none },
    { 300, "slop",        "SLOP",         "%",    R,    0,     1,     0.35f, 0,     none },
    { 301, "noise",       "NOISE",        "%",    R,    0,     1,     0,     0,     none },
    { 302, "wavesOn",     "WAVES",        "",     T,    0,     1,     0,     0,     none },
    { 303, "wave3Pitch",  "WAVE 3 PITCH", "st",   I,    -24,   24,    0,     0,     none },
    { 304, "wave3Fine",   "WAVE 3 FINE",  "st",   R,    -0.5f, 0.5f,  0,     0,     none },
    { 305, "wave3Table",  "WAVE 3 TABLE", "",     C,    0,     7,     0,     0,     waveTables }, // HARMONIC
    { 306, "wave3Scan",   "SCAN 3",       "%",    R,    0,     1,     0.3f,  0,     none },
    { 307, "wave3Level",  "LEVEL 3",      "%",    R,    0,     1,     0.6f,  0,     none },
    { 308, "wave4Pitch",  "WAVE 4 PITCH", "st",   I,    -24,   24,    -12,   0,     none },
    { 309, "wave4Fine",   "WAVE 4 FINE",  "st",   R,    -0.5f, 0.5f,  0,     0,     none },
    { 310, "wave4Table",  "WAVE 4 TABLE", "",     C,    0,     7,     1,     0,     waveTables }, // HOLLOW
    { 311, "wave4Scan",   "SCAN 4",       "%",    R,    0,     1,     0.5f,  0,     none },
    { 312, "wave4Level",  "LEVEL 4",      "%",    R,    0,     1,     0.6f,  0,     none },
    { 313, "ring",        "RING",         "%",    R,    0,     1,     0,     0,     none },
    { 314, "cutoff",      "CUTOFF",       "Hz",   R,    20,    16000, 1400,  700,   none },
    { 315, "resonance",   "RESONANCE",    "%",    R,    0,     1,     0.2f,  0,     none },
    { 316, "poles",       "POLES",        "",     C,    0,     1,     1,     0,     poles },      // 4 POLE
    { 317, "filterDrive", "DRIVE",        "%",    R,    0,     1,     0.3f,  0,     none },
    { 318, "envAmount",   "ENV AMOUNT",   "%",    R,    -1,    1,     0.35f, 0,     none },
    { 319, "keyTrack",    "KEY",          "%",    R,    0,     1,     0.5f,  0,     none },
    { 320, "split",       "SPLIT",        "oct",  R,    -2,    2,     0,     0,     none },
    { 321, "highPass",    "HIGH PASS",    "Hz",   R,    20,    2000,  20,    150,   none },
    { 322, "velocity",    "VELOCITY",     "%",    R,    0,     1,     0.4f,  0,     none },
    { 323, "fbOn",        "FEEDBACK",     "",     T,    0,     1,     0,     0,     none },
    { 324, "fbTune",      "FB TUNE",      "st",   I,    -24,   24,    0,     0,     none },
    { 325, "fbAmount",    "FB AMOUNT",    "%",    R,    0,     1,     0.5f,  0,     none },
    { 326, "fbDamp",      "FB DAMP",      "%",    R,    0,     1,     0.4f,  0,     none },
    { 327, "heatOn",      "HEAT",         "",     T,    0,     1,     0,     0,     none },
    { 328, "heat",        "HEAT AMOUNT",  "%",    R,    0,     1,     0.4f,  0,     none },
    { 329, "escoria",     "ESCORIA",      "%",    R,    0,     1,     0,     0,     none },
    { 330, "bits",        "BITS",         "%",    R,    0,     1,     0,     0.85f, none },
    { 331, "heatTone",    "HEAT TONE",    "Hz",   R,    800,   16000, 7000,  4000,  none },

    // 332..339 and 341..344: the envelopes (kEnvelopes)
    { 340, "env3On",      "ENV 3",        "",     T,    0,     1,     0,     0,     none },
    { 345, "env3Dest",    "ENV 3 DEST",   "",     C,    0,     61,    10,    0,     destinations }, // SCAN 3
    { 346, "env3Amount",  "ENV 3 AMOUNT", "%",    R,    -1,    1,     0.5f,  0,     none },
};

// The UNISON range of 1..4 matches the clamps in Engine::monoTo and Engine::playPoly, so a larger
// max here alone would add knob travel but no voices.
constexpr Row kVoiceAndEffectRows[] = {
    // index id                name               unit   kind  min   max    def    centre list
    { 347, "voiceMode",      "VOICES",          "",    C,    0,    7,     6,     0,     voiceModes }, // POLY 32
    { 348, "unison",         "UNISON",          "",    I,    1,    4,     1,     0,     none },
    { 349, "detune",         "DETUNE",          "%",   R,    0,    1,     0.25f, 0,     none },
    { 350, "glide",          "GLIDE",           "ms",  R,    0,    2000,  0,     250,   none },
    { 351, "bend",           "BEND",            "st",  I,    0,    12,    2,     0,     none },
    { 352, "hold",           "HOLD",            "",    T,    0,    1,     0,     0,     none },
    { 353, "wheelDest",      "WHEEL DEST",      "",    C,    0,    61,    18,    0,     destinations }, // CUTOFF
    { 354, "wheelAmount",    "WHEEL AMOUNT",    "%",   R,    -1,   1,     0.5f,  0,     none },
    { 355, "tapsOn",         "TAPS",            "",    T,    0,    1,     0,     0,     none },
    { 356, "tap1Time",       "TAP 1 TIME",      "",    C,    0,    12,    8,     0,     divisions },    // 1/8D
    { 357, "tap2Time",       "TAP 2 TIME",      "",    C,    0,    12,    10,    0,     divisions },    // 1/4
    { 358, "tap3Time",       "TAP 3 TIME",      "",    C,    0,    12,    11,    0,     divisions },    // 1/2
    { 359, "tap1Level",      "TAP 1",           "%",   R,    0,    1,     0.55f, 0,     none },
    { 360, "tap2Level",      "TAP 2",           "%",   R,    0,    1,     0.4f,  0,     none },
    { 361, "tap3Level",      "TAP 3",           "%",   R,    0,    1,     0.3f,  0,     none },
    { 362, "tapsFeedback",   "TAPS FEEDBACK",   "%",   R,    0,    0.95f, 0.3f,  0,     none },
    { 363, "tapsTone",       "TAPS TONE",       "Hz",  R,    400,  16000, 3500,  3000,  none },
    { 364, "echoOn",         "ECHO",            "",    T,    0,    1,     0,     0,     none },
    { 365, "echoType",       "ECHO TYPE",       "",    C,    0,    3,     0,     0,     echoTypes },    // TAPE
    { 366, "echoTime",       "ECHO TIME",       "",    C,    0,    12,    8,     0,     divisions },    // 1/8D
    { 367, "echoFeedback",   "ECHO FEEDBACK",   "%",   R,    0,    1,     0.45f, 0,     none },
    { 368, "echoLevel",      "ECHO LEVEL",      "%",   R,    0,    1,     0.3f,  0,     none },
    { 369, "spaceOn",        "SPACE",           "",    T,    0,    1,     0,     0,     none },
    { 370, "spaceType",      "SPACE TYPE",      "",    C,    0,    5,     0,     0,     spaceTypes },   // HALL
    { 371, "spaceSize",      "SPACE SIZE",      "%",   R,    0,    1,     0.6f,  0,     none },
    { 372, "spaceDecay",     "SPACE DECAY",     "s",   R,    0.2f, 30,    4,     3,     none },
    { 373, "spaceLevel",     "SPACE LEVEL",     "%",   R,    0,    1,     0.3f,  0,     none },
    { 374, "spread",         "SPREAD",          "%",   R,    0,    1,     0.5f,  0,     none },
    { 375, "width",          "WIDTH",           "%",   R,    0,    2,     1,     0,     none },
    { 376, "output",         "OUT",             "dB",  R,    -24,  12,    0,     0,     none }, // 0 is inside: 0 dB at half travel
    { 377, "mixLock",        "MIX LOCK",        "",    T,    0,    1,     0,     0,     none },
    { 378, "marolaOn",       "MAROLA",          "",    T,    0,    1,     0,     0,     none },
    { 379, "marolaPos",      "MAROLA POSITION", "",    R,    0,    1,     0,     0,     none },
    { 380, "marolaRoute",    "ROUTE",           "",    C,    0,    6,     0,     0,     routes },       // 2 SHORES
    { 381, "marolaTide",     "TIDE",            "",    T,    0,    1,     0,     0,     none },
    { 382, "marolaTideRate", "TIDE RATE",       "",    C,    0,    8,     4,     0,     tideRates },    // 4 BARS
    { 383, "marolaTideShape","TIDE SHAPE",      "",    C,    0,    3,     0,     0,     tideShapes },   // SINE
    { 384, "marolaCrossing", "CROSSING",        "",    C,    0,    8,     4,     0,     crossings },    // 1 BAR
    { 385, "marolaPad",      "PAD",             "",    T,    0,    1,     0,     0,     none },
    { 386, "marolaPadX",     "PAD X",           "",    R,    0,    1,     0,     0,     none },
    { 387, "marolaPadY",     "PAD Y",           "",    R,    0,    1,     0,     0,     none },
    { 388, "tempo",          "TEMPO",           "BPM", R,    40,   240,   110,   110,   none },
};

// These four rows fill the gap between the last LFO row, 408, and the winds' first row, 413. The
// default key range covers all 128 MIDI notes.
constexpr Row kLayerRows[] = {
    // index id                 name                 unit  kind  min  max    def  centre list
    { 409, "karvelinOn",      "KARVELIN",          "",   T,    0,   1,     1,   0,     none },
    { 410, "karvelinLevel",   "KARVELIN LEVEL",    "%",  R,    0,   1.25f, 1,   0,     none },
    { 411, "karvelinKeyLow",  "KARVELIN KEY LOW",  "",   I,    0,   127,   0,   0,     none },
    { 412, "karvelinKeyHigh", "KARVELIN KEY HIGH", "",   I,    0,   127,   127, 0,     none },
};

// The envelopes: first row, number text, attack, decay, sustain, release.
struct Envelope
{
    // The first of four rows in a run. ENV 3 starts at 341 because 340 holds its on switch.
    int first;
    // Kept as text because it is joined into both the id ("env1Attack") and the name ("ENV 1
    // ATTACK").
    const char* number;
    float attack;
    float decay;
    // A level from 0 to 1, unlike the three times around it, which are in milliseconds.
    float sustain;
    float release;
};

constexpr Envelope kEnvelopes[] = {
    // first number attack decay  sustain release
    { 332,  "1",   2,     450,   0.35f,  300 },
    { 336,  "2",   2,     600,   0.85f,  250 },
    { 341,  "3",   800,   1500,  0.5f,   1200 },
};

// LFO n's defaults: wave, rate, target.
constexpr int kLfoDefaultWaves[4] = { 0, 1, 6, 5 };   // SINE, TRIANGLE, DRIFT, RANDOM
// Positions in the lfoRates list, which is a different list from the lanes' divisions: 8 is 2 BARS
// here but 1/8D there.
constexpr int kLfoDefaultRates[4] = { 8, 9, 7, 3 };   // 2 BARS, 4 BARS, 1 BAR, 1/8
// Rows of kLfoTargets, not parameter rows; target 0 stands for parameter 314.
constexpr int kLfoDefaultTargets[4] = { 0, 11, 15, 1 }; // CUTOFF, SCAN 3, FEEDBACK, RESONANCE

// In wind index order, the same order that param::wind and param::toFilter count in.
constexpr const char* kWindNames[4] = { "NORTE", "SUR", "ORIENTE", "PONIENTE" };
// clang-format on

ParamSpec real(const juce::String& id, const juce::String& name, float min, float max, float defaultValue,
               const char* suffix, float centre)
{
    // The base of the other three builders, which call this and then change the kind. The choices
    // stay empty, and the store flags are left for markStores.
    ParamSpec spec;
    spec.id = id;
    spec.name = name;
    spec.suffix = suffix;
    spec.kind = kKindReal;
    spec.min = min;
    spec.max = max;
    spec.defaultValue = defaultValue;
    spec.centre = centre;
    return spec;
}

// The limits and the default are whole numbers held in the spec's float fields. There is no
// centre, so 0 is passed on.
ParamSpec integer(const juce::String& id, const juce::String& name, int min, int max, int defaultValue,
                  const char* suffix)
{
    ParamSpec spec = real(id, name, (float)min, (float)max, (float)defaultValue, suffix, 0.0f);
    spec.kind = kKindInteger;
    return spec;
}

// The range is fixed at 0..1, so the min and max written in a toggle's row have no effect.
ParamSpec toggle(const juce::String& id, const juce::String& name, float defaultValue)
{
    ParamSpec spec = real(id, name, 0.0f, 1.0f, defaultValue, "", 0.0f);
    spec.kind = kKindToggle;
    return spec;
}

// The range follows from the list: the 13 divisions give 0..12. An empty list would give a max of
// -1, which is why a choice row may not carry the tag none.
ParamSpec choice(const juce::String& id, const juce::String& name, const juce::StringArray& names,
                 float defaultValue)
{
    ParamSpec spec = real(id, name, 0.0f, (float)(names.size() - 1), defaultValue, "", 0.0f);
    spec.kind = kKindChoice;
    spec.choices = names;
    return spec;
}

// Picks the builder for a row's kind and drops the columns that kind has no use for: a toggle
// keeps only its default, and a choice only its default and its list.
ParamSpec make(const juce::String& id, const juce::String& name, const char* suffix, int kind, float min,
               float max, float defaultValue, float centre, List list, const Lists& lists)
{
    switch (kind)
    {
    case kKindInteger:
        // The casts cut off any fraction, so an integer row needs whole numbers in its min, max
        // and default columns.
        return integer(id, name, (int)min, (int)max, (int)defaultValue, suffix);
    case kKindToggle:
        return toggle(id, name, defaultValue);
    case kKindChoice:
        // The row's own max is not passed on. It is there for the reader, and a longer list widens
        // the range without it.
        return choice(id, name, lists[(size_t)list], defaultValue);
    default:
        // Real rows arrive here, and so would a kind that has no case above.
        return real(id, name, min, max, defaultValue, suffix, centre);
    }
}

// The rows each store of the sound carries (see ParamSpec).
void markStores(std::vector<ParamSpec>& table)
{
    namespace fk = vorl::freskavi;
    // The slots that stay fixed in each wind: its switch, key range, voice mode, voice count,
    // unison and arpeggiator switch.
    constexpr int fixedWindSlots[] = {fk::slotOn,     fk::slotKeyLow, fk::slotKeyHigh, fk::slotVoiceMode,
                                      fk::slotVoices, fk::slotUnison, fk::slotArpOn};
    for (int i = 0; i < kNumParams; ++i)
    {
        ParamSpec& spec = table[(size_t)i];
        // Leaves out HOLD (352) and the run from MIX LOCK to TEMPO (377..388), which includes the
        // MAROLA controls; every other row is in.
        spec.shore = i != param::hold && (i < param::mixLock || i > param::tempo);
        // From row 413 to the end: the winds, the macros, the MORPH sources and the TO FILTER
        // switches.
        spec.variation = i >= kFirstWindParam;

        // The range from SPREAD to KARVELIN ON (374..409) takes in the mixer, MAROLA, TEMPO and
        // all LFO rows. KARVELIN LEVEL at 410 is not named, so it crosses although its neighbours
        // do not. The last test covers the macros, the MORPH sources and the TO FILTER switches.
        bool fixed = i == param::hold || (i >= param::kFirstMixerRow && i <= param::karvelinOn) ||
                     i == param::karvelinKeyLow || i == param::karvelinKeyHigh ||
                     i >= param::kFirstSharedWindRow;
        if (i >= kFirstWindParam && i < param::kFirstSharedWindRow)
            fixed = std::find(std::begin(fixedWindSlots), std::end(fixedWindSlots),
                              (i - kFirstWindParam) % param::kWindRows) != std::end(fixedWindSlots);
        // Within the four winds the slot decides instead. The remainder by 48 gives it: row 461 is
        // 48 rows past 413, so it is slot 0 of the second wind.
        spec.crosses = !fixed;
    }
}

// Writes each block straight to its rows, so the blocks may come in any order as long as together
// they cover 0..618 and markStores runs last.
std::vector<ParamSpec> buildTable()
{
    // Full size from the start, because the blocks below assign by index and vector indexing does
    // not check bounds. A row that no block wrote would keep an empty id and could not be found by
    // name.
    std::vector<ParamSpec> table((size_t)kNumParams);
    // Built once and shared by all blocks; each choice spec gets its own copy of its list.
    const Lists lists = makeLists();

    auto put = [&](const Row& row)
    {
        // Replaces the whole spec, so an index used twice would silently keep the later row.
        table[(size_t)row.index] = make(row.id, row.name, row.suffix, row.kind, row.min, row.max, row.def,
                                        row.centre, row.list, lists);
    };

    for (const Row& row : kGlobalRows)
        put(row);

    for (int n = 1; n <= 4; ++n)
    {
        const juce::String lane(n);
        for (int k = 0; k < (int)std::size(kLaneRows); ++k)
        {
            const LaneRow& row = kLaneRows[k];
            // The same sum as param::lane with lanes counted from 1: "lane2Dest" lands on 5 + 7 *
            // 1 + 0 = 12, and lane 4's last setting on 32, just before the step values.
            table[(size_t)(5 + 7 * (n - 1) + k)] =
                make("lane" + lane + row.key, "LANE " + lane + row.caption, row.suffix, row.kind, row.min,
                     row.max, n == 1 ? row.defLane1 : row.defOthers, 0.0f, row.list, lists);
        }
    }

    for (int n = 1; n <= 4; ++n)
    {
        const juce::String lane(n);
        for (int s = 1; s <= 32; ++s)
        {
            const juce::String step(s);
            // The remainder starts the figure again at step 17. Lanes 2..4 begin with all steps at
            // 0.
            const float value = n == 1 ? kLane1Figure[(s - 1) % 16] : 0.0f;
            // Matches param::stepValue with both counts starting at 1: "l1v2" is row 33 + 0 + 1 =
            // 34 and defaults to 0.55.
            table[(size_t)(33 + 32 * (n - 1) + (s - 1))] =
                real("l" + lane + "v" + step, "LANE " + lane + " STEP " + step, 0.0f, 1.0f, value, "%", 0.0f);

            // Steps 3 and 4 of lanes 1..3 were renamed with a trailing "x";
            // currentId maps their old spellings.
            const bool renamed = n <= 3 && (s == 3 || s == 4);
            // Matches param::stepAct: "l2a3x" is row 161 + 32 + 2 = 195, and lane 4's step 32 ends
            // the block at 288. The default 0 is ON.
            table[(size_t)(161 + 32 * (n - 1) + (s - 1))] =
                choice("l" + lane + "a" + step + (renamed ? "x" : ""), "LANE " + lane + " ACT " + step,
                       lists[acts], 0.0f);
        }
    }

    for (const Row& row : kSoundRows)
        put(row);

    // Each pass fills four rows, attack, decay, sustain and release, in the order that
    // ParamIndex.h gives for an envelope.
    for (const Envelope& env : kEnvelopes)
    {
        const juce::String id = juce::String("env") + env.number;
        const juce::String name = juce::String("ENV ") + env.number;
        const auto b = (size_t)env.first;
        // The attack may go down to 0.5 ms, while decay and release stop at 1 ms.
        table[b] = real(id + "Attack", name + " ATTACK", 0.5f, 10000.0f, env.attack, "ms", 300.0f);
        table[b + 1] = real(id + "Decay", name + " DECAY", 1.0f, 10000.0f, env.decay, "ms", 400.0f);
        table[b + 2] = real(id + "Sustain", name + " SUSTAIN", 0.0f, 1.0f, env.sustain, "%", 0.0f);
        table[b + 3] = real(id + "Release", name + " RELEASE", 1.0f, 10000.0f, env.release, "ms", 400.0f);
    }

    for (const Row& row : kVoiceAndEffectRows)
        put(row);

    for (int n = 1; n <= 4; ++n)
    {
        const juce::String id = "lfo" + juce::String(n);
        const juce::String name = "LFO " + juce::String(n);
        // LFO 4 starts at 389 + 15 = 404 and ends with its depth at 408. The five offsets below
        // are those of param::LfoKey.
        const auto b = (size_t)(389 + 5 * (n - 1));
        // The switch has the bare name "LFO 1", with no word after it.
        table[b] = toggle(id + "On", name, 0.0f);
        table[b + 1] = choice(id + "Wave", name + " WAVE", lists[lfoWaves], (float)kLfoDefaultWaves[n - 1]);
        table[b + 2] = choice(id + "Rate", name + " RATE", lists[lfoRates], (float)kLfoDefaultRates[n - 1]);
        table[b + 3] =
            choice(id + "Target", name + " TARGET", lists[lfoTargets], (float)kLfoDefaultTargets[n - 1]);
        table[b + 4] = real(id + "Depth", name + " DEPTH", -1.0f, 1.0f, 0.3f, "%", 0.0f);
    }

    for (const Row& row : kLayerRows)
        put(row);

    // The winds' own rows, every field as the winds define it, except that a
    // fresh sound starts with every wind off: THE KARVELIN alone plays.
    for (int j = 0; j < kNumWindBlockParams; ++j)
    {
        // Row j of the winds' table becomes row 413 + j here. The block ends with shared rows that
        // belong to no single wind; the test against kFirstSharedParam below keeps one of those
        // from being zeroed when its remainder happens to equal slotOn.
        const auto& wind = vorl::freskavi::getParamSpec(j);
        ParamSpec& spec = table[(size_t)(kFirstWindParam + j)];
        spec.id = wind.id;
        spec.name = wind.name;
        spec.suffix = wind.suffix;
        spec.kind = wind.kind;
        spec.min = wind.min;
        spec.max = wind.max;
        spec.defaultValue = wind.defaultValue;
        spec.centre = wind.centre;
        spec.choices = wind.choices;
        if (j % vorl::freskavi::kSlotsPerWind == vorl::freskavi::slotOn &&
            j < vorl::freskavi::kFirstSharedParam)
            spec.defaultValue = 0.0f;
    }

    // Rows 615..618, straight after the winds' block. The ids run "l1ToFilter" to "l4ToFilter",
    // while the names use the winds' own names.
    for (int w = 1; w <= 4; ++w)
        table[(size_t)(kFirstToFilterParam + w - 1)] =
            toggle("l" + juce::String(w) + "ToFilter", juce::String(kWindNames[w - 1]) + " TO FILTER", 0.0f);

    // Must follow every block: an assignment of a whole spec after this point would wipe the flags
    // set here.
    markStores(table);

    return table;
}

} // namespace

// An index outside the table reads the nearest end: -1 gives row 0, and param::padX (619) gives
// row 618. A bad index therefore goes unnoticed here, and a caller holding a result of rowOfId has
// to test for -1 first.
const ParamSpec& getParamSpec(int index)
{
    // Built on the first call, with the language making sure that only one thread does it. That
    // call allocates and makes strings, so it belongs before audio starts; the reference returned
    // stays valid while the program runs.
    static const std::vector<ParamSpec> table = buildTable();
    return table[(size_t)std::clamp(index, 0, kNumParams - 1)];
}

// Turns an old step act id into the present one, "l1a3" into "l1a3x"; an id that is already
// current passes through unchanged.
juce::String currentId(const juce::String& id)
{
    // These six must match the `renamed` test in buildTable. Lane 4 is absent because its ids
    // never took the "x".
    static constexpr const char* legacy[] = {"l1a3", "l1a4", "l2a3", "l2a4", "l3a3", "l3a4"};
    for (const char* old : legacy)
        if (id == old)
            return id + "x";
    return id;
}

// Finds a row by its present or its old id, so "l1a3" and "l1a3x" both give 163. An unknown id
// gives -1. The match is exact, case included, and each lookup makes strings.
int rowOfId(const juce::String& id)
{
    static const auto rows = []
    {
        std::unordered_map<std::string, int> table;
        // emplace keeps the first entry, so of two rows with the same id the lower one would be
        // found.
        for (int i = 0; i < kNumParams; ++i)
            table.emplace(getParamSpec(i).id.toStdString(), i);
        return table;
    }();
    const auto found = rows.find(currentId(id).toStdString());
    return found != rows.end() ? found->second : -1;
}

// Names the section a row belongs to. Each test relies on those before it having failed, so only
// the upper end of a section is written and the order must stay ascending.
juce::String partOf(int index)
{
    // Unlike getParamSpec this does not clamp: the pad axes and the MIDI action targets past the
    // table get an empty string.
    if (index < 0 || index >= kNumParams)
        return {};
    // Covers the sequencer's global rows, the lane settings and all step rows, up to
    // param::kLastLaneRow.
    if (index <= 288)
        return "VETAS";
    if (index <= 301)
        return "OSC";
    // RING at 313 counts as part of this section.
    if (index <= 313)
        return "WAVES";
    if (index <= 322)
        return "FILTER";
    if (index <= 326)
        return "FEEDBACK";
    if (index <= 331)
        return "HEAT";
    if (index <= 346)
        return "ENVELOPES";
    // Reaches past the voice settings to BEND, HOLD and the wheel's two rows.
    if (index <= 354)
        return "VOICES";
    if (index <= 363)
        return "TAPS";
    if (index <= 368)
        return "ECHO";
    if (index <= 373)
        return "SPACE";
    if (index <= 376)
        return "MIXER";
    if (index <= 388)
        return {}; // mix lock, the crossing and tempo belong to no section
    if (index <= 408)
        return "LFO";
    // Everything from 409 on: THE KARVELIN's own switch, level and key range, the winds' block and
    // the TO FILTER switches.
    return "LAYERS";
}

} // namespace vorl::karvelin
