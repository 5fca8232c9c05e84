/*
 * Pins the parameter table, reached through getParamSpec, from several sides. One test walks the
 * whole table for rules that hold in every row; others compare chosen rows, choice lists, step
 * defaults and the winds' block with literals or with the winds' own table; the rest cover id
 * migration, section names and the store columns. Expected positions are mostly plain numbers
 * rather than named constants, so inserting, removing or moving a row shifts what follows it and
 * fails here.
 */
#include "engines/karvelin/Params.h"

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ModTables.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace vorl::karvelin
{
namespace
{

// Ids, names and kinds are gathered during the walk, so uniqueness and the totals are judged over
// the full table. Nearly all checks are EXPECT, which lets one run report several broken rows;
// only a bad kind ends the test early.
TEST(ParamTable, EveryRowKeepsTheInvariantsOtherCodeReliesOn)
{
    // The complete set of units a row may carry, so a new unit has to be added here as well. The
    // empty text covers rows without a unit.
    const std::set<juce::String> suffixes{"", "%", "st", "ct", "Hz", "ms", "s", "oct", "dB", "BPM", "wave"};
    std::set<juce::String> ids;
    std::set<juce::String> names;
    int counts[4] = {};

    for (int i = 0; i < kNumParams; ++i)
    {
        const ParamSpec& p = getParamSpec(i);
        // Failures below are reported with the row's number and id, since most of the checks print
        // only the values they compared.
        SCOPED_TRACE(juce::String(i) + " " + p.id);

        // insert gives false in second when the text is already in the set, so the later of two
        // equal rows is the one reported. Rows are also looked up by id, through rowOfId, and a
        // shared id would make that lookup ambiguous.
        EXPECT_TRUE(ids.insert(p.id).second) << "duplicate id";
        EXPECT_TRUE(names.insert(p.name).second) << "duplicate name " << p.name;
        EXPECT_TRUE(p.id.isNotEmpty() && p.name.isNotEmpty());
        // Together with the next check this limits ids to letters and digits with a lower case
        // letter first: l1a3x passes, while an id with a blank, dot or sign fails.
        EXPECT_TRUE(p.id.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
        EXPECT_TRUE(juce::CharacterFunctions::isLowerCase(p.id[0]));
        // toUpperCase leaves digits and blanks alone, so OSC 2 FINE equals its own upper case form
        // while Osc 2 Fine would not.
        EXPECT_EQ(p.name, p.name.toUpperCase());
        EXPECT_EQ(suffixes.count(p.suffix), 1u) << p.suffix;

        // kind becomes an index into the four counts two lines on. A value outside the four kinds
        // would write beyond that array, so these two checks must stop the test rather than just
        // record a failure.
        ASSERT_GE(p.kind, kKindReal);
        ASSERT_LE(p.kind, kKindChoice);
        ++counts[p.kind];

        // The range may not be empty, but the default may sit on either end, as highPass does with
        // 20 in a range of 20 to 2000.
        EXPECT_LT(p.min, p.max);
        EXPECT_GE(p.defaultValue, p.min);
        EXPECT_LE(p.defaultValue, p.max);

        // A centre of 0 stands for none, and only real rows may have one. When present it lies
        // strictly inside the range: cutoff has 700 between 20 and 16000. A row whose range
        // crosses zero, like split from -2 to 2, cannot ask for a centre at 0, since that reads as
        // none.
        if (p.kind != kKindReal)
        {
            EXPECT_EQ(p.centre, 0.0f);
        }
        else if (p.centre != 0.0f)
        {
            EXPECT_GT(p.centre, p.min);
            EXPECT_LT(p.centre, p.max);
        }

        // The top of a choice row's range must be the last position in its list: 62 destination
        // names go with a max of 61. A name added without raising max would be out of reach, and a
        // max raised alone would point past the list.
        if (p.kind == kKindChoice)
            EXPECT_EQ(p.max, (float)(p.choices.size() - 1));
        else
            EXPECT_TRUE(p.choices.isEmpty());

        // Rows that count or select need whole numbers at both ends and at the default. floor
        // leaves a whole number as it is, negative ones included: -24 stays -24, while -0.5 would
        // become -1 and fail.
        if (p.kind != kKindReal)
        {
            EXPECT_EQ(p.min, std::floor(p.min));
            EXPECT_EQ(p.max, std::floor(p.max));
            EXPECT_EQ(p.defaultValue, std::floor(p.defaultValue));
        }
        // With min at 0 a choice value serves directly as a list position, with no offset to
        // subtract. Integer rows are exempt, since unison starts at 1 and osc1Pitch at -24.
        if (p.kind == kKindToggle || p.kind == kKindChoice)
        {
            EXPECT_EQ(p.min, 0.0f);
            EXPECT_TRUE(p.suffix.isEmpty());
        }
        if (p.kind == kKindToggle)
        {
            EXPECT_EQ(p.max, 1.0f);
        }
    }

    // The four totals add up to 619, the number of rows. Adding a parameter, or changing the kind
    // of one, alters these numbers, so they have to be updated along with the table.
    EXPECT_EQ(counts[kKindReal], 332);
    EXPECT_EQ(counts[kKindInteger], 45);
    EXPECT_EQ(counts[kKindToggle], 32);
    EXPECT_EQ(counts[kKindChoice], 210);
}

// One table row written out as literals. The entries below fill it by position, so the order of
// these fields is the order of the columns, and swapping two fields of like type would compile and
// compare the wrong values.
struct RowCase
{
    int index;
    const char* id;
    const char* name;
    const char* suffix;
    int kind;
    float min;
    float max;
    float def;
    float centre;
    const char* defaultChoice; // choice rows: the name of the default choice
};

constexpr int R = kKindReal;
constexpr int I = kKindInteger;
constexpr int T = kKindToggle;
constexpr int C = kKindChoice;

// clang-format off
const RowCase kRowCases[] = {
    // sequencer globals and lanes
    { 0,   "seqOn",           "SEQ",              "",    T, 0,     1,     1,     0,     nullptr },
    { 1,   "trig",            "TRIG",             "",    C, 0,     2,     0,     0,     "OFF" },
    { 2,   "scale",           "SCALE",            "",    C, 0,     8,     1,     0,     "MINOR" },
    { 4,   "swing",           "SWING",            "%",   R, 0,     0.75f, 0,     0,     nullptr },
    { 5,   "lane1Dest",       "LANE 1 DEST",      "",    C, 0,     61,    18,    0,     "CUTOFF" },
    { 6,   "lane1Amount",     "LANE 1 AMOUNT",    "%",   R, -1,    1,     0.3f,  0,     nullptr },
    { 7,   "lane1Length",     "LANE 1 LENGTH",    "",    I, 1,     32,    16,    0,     nullptr },
    { 8,   "lane1Rate",       "LANE 1 RATE",      "",    C, 0,     12,    4,     0,     "1/16" },
    { 9,   "lane1Direction",  "LANE 1 DIRECTION", "",    C, 0,     4,     0,     0,     "FORWARD" },
    { 10,  "lane1Mutate",     "LANE 1 MUTATE",    "%",   R, 0,     1,     0,     0,     nullptr },
    { 11,  "lane1Chance",     "LANE 1 CHANCE",    "%",   R, 0,     1,     0.5f,  0,     nullptr },
    { 12,  "lane2Dest",       "LANE 2 DEST",      "",    C, 0,     61,    0,     0,     "OFF" },
    { 13,  "lane2Amount",     "LANE 2 AMOUNT",    "%",   R, -1,    1,     0.5f,  0,     nullptr },
    { 27,  "lane4Amount",     "LANE 4 AMOUNT",    "%",   R, -1,    1,     0.5f,  0,     nullptr },
    { 32,  "lane4Chance",     "LANE 4 CHANCE",    "%",   R, 0,     1,     0.5f,  0,     nullptr },
    // step values: lane 1 repeats its figure every 16 steps
    { 33,  "l1v1",            "LANE 1 STEP 1",    "%",   R, 0,     1,     0,     0,     nullptr },
    { 34,  "l1v2",            "LANE 1 STEP 2",    "%",   R, 0,     1,     0.55f, 0,     nullptr },
    { 40,  "l1v8",            "LANE 1 STEP 8",    "%",   R, 0,     1,     1,     0,     nullptr },
    { 48,  "l1v16",           "LANE 1 STEP 16",   "%",   R, 0,     1,     0.9f,  0,     nullptr },
    { 49,  "l1v17",           "LANE 1 STEP 17",   "%",   R, 0,     1,     0,     0,     nullptr },
    { 56,  "l1v24",           "LANE 1 STEP 24",   "%",   R, 0,     1,     1,     0,     nullptr },
    { 64,  "l1v32",           "LANE 1 STEP 32",   "%",   R, 0,     1,     0.9f,  0,     nullptr },
    { 65,  "l2v1",            "LANE 2 STEP 1",    "%",   R, 0,     1,     0,     0,     nullptr },
    { 72,  "l2v8",            "LANE 2 STEP 8",    "%",   R, 0,     1,     0,     0,     nullptr },
    { 160, "l4v32",           "LANE 4 STEP 32",   "%",   R, 0,     1,     0,     0,     nullptr },
    // step acts, with the renamed steps 3 and 4 of lanes 1..3
    { 161, "l1a1",            "LANE 1 ACT 1",     "",    C, 0,     7,     0,     0,     "ON" },
    { 162, "l1a2",            "LANE 1 ACT 2",     "",    C, 0,     7,     0,     0,     "ON" },
    { 163, "l1a3x",           "LANE 1 ACT 3",     "",    C, 0,     7,     0,     0,     "ON" },
    { 164, "l1a4x",           "LANE 1 ACT 4",     "",    C, 0,     7,     0,     0,     "ON" },
    { 165, "l1a5",            "LANE 1 ACT 5",     "",    C, 0,     7,     0,     0,     "ON" },
    { 195, "l2a3x",           "LANE 2 ACT 3",     "",    C, 0,     7,     0,     0,     "ON" },
    { 196, "l2a4x",           "LANE 2 ACT 4",     "",    C, 0,     7,     0,     0,     "ON" },
    { 227, "l3a3x",           "LANE 3 ACT 3",     "",    C, 0,     7,     0,     0,     "ON" },
    { 228, "l3a4x",           "LANE 3 ACT 4",     "",    C, 0,     7,     0,     0,     "ON" },
    { 259, "l4a3",            "LANE 4 ACT 3",     "",    C, 0,     7,     0,     0,     "ON" },
    { 260, "l4a4",            "LANE 4 ACT 4",     "",    C, 0,     7,     0,     0,     "ON" },
    { 288, "l4a32",           "LANE 4 ACT 32",    "",    C, 0,     7,     0,     0,     "ON" },
    // OSC, WAVES, FILTER, FEEDBACK, HEAT
    { 289, "osc1Pitch",       "OSC 1 PITCH",      "st",  I, -24,   24,    0,     0,     nullptr },
    { 295, "osc2Fine",        "OSC 2 FINE",       "st",  R, -0.5f, 0.5f,  0.07f, 0,     nullptr },
    { 297, "osc2Pw",          "PW 2",             "%",   R, 0.05f, 0.95f, 0.5f,  0,     nullptr },
    { 301, "noise",           "NOISE",            "%",   R, 0,     1,     0,     0,     nullptr },
    { 302, "wavesOn",         "WAVES",            "",    T, 0,     1,     0,     0,     nullptr },
    { 305, "wave3Table",      "WAVE 3 TABLE",     "",    C, 0,     7,     0,     0,     "HARMONIC" },
    { 308, "wave4Pitch",      "WAVE 4 PITCH",     "st",  I, -24,   24,    -12,   0,     nullptr },
    { 310, "wave4Table",      "WAVE 4 TABLE",     "",    C, 0,     7,     1,     0,     "HOLLOW" },
    { 313, "ring",            "RING",             "%",   R, 0,     1,     0,     0,     nullptr },
    { 314, "cutoff",          "CUTOFF",           "Hz",  R, 20,    16000, 1400,  700,   nullptr },
    { 316, "poles",           "POLES",            "",    C, 0,     1,     1,     0,     "4 POLE" },
    { 317, "filterDrive",     "DRIVE",            "%",   R, 0,     1,     0.3f,  0,     nullptr },
    { 319, "keyTrack",        "KEY",              "%",   R, 0,     1,     0.5f,  0,     nullptr },
    { 320, "split",           "SPLIT",            "oct", R, -2,    2,     0,     0,     nullptr },
    { 321, "highPass",        "HIGH PASS",        "Hz",  R, 20,    2000,  20,    150,   nullptr },
    { 322, "velocity",        "VELOCITY",         "%",   R, 0,     1,     0.4f,  0,     nullptr },
    { 323, "fbOn",            "FEEDBACK",         "",    T, 0,     1,     0,     0,     nullptr },
    { 324, "fbTune",          "FB TUNE",          "st",  I, -24,   24,    0,     0,     nullptr },
    { 326, "fbDamp",          "FB DAMP",          "%",   R, 0,     1,     0.4f,  0,     nullptr },
    { 327, "heatOn",          "HEAT",             "",    T, 0,     1,     0,     0,     nullptr },
    { 328, "heat",            "HEAT AMOUNT",      "%",   R, 0,     1,     0.4f,  0,     nullptr },
    { 330, "bits",            "BITS",             "%",   R, 0,     1,     0,     0.85f, nullptr },
    { 331, "heatTone",        "HEAT TONE",        "Hz",  R, 800,   16000, 7000,  4000,  nullptr },
    // ENVELOPES
    { 332, "env1Attack",      "ENV 1 ATTACK",     "ms",  R, 0.5f,  10000, 2,     300,   nullptr },
    { 333, "env1Decay",       "ENV 1 DECAY",      "ms",  R, 1,     10000, 450,   400,   nullptr },
    { 334, "env1Sustain",     "ENV 1 SUSTAIN",    "%",   R, 0,     1,     0.35f, 0,     nullptr },
    { 335, "env1Release",     "ENV 1 RELEASE",    "ms",  R, 1,     10000, 300,   400,   nullptr },
    { 336, "env2Attack",      "ENV 2 ATTACK",     "ms",  R, 0.5f,  10000, 2,     300,   nullptr },
    { 338, "env2Sustain",     "ENV 2 SUSTAIN",    "%",   R, 0,     1,     0.85f, 0,     nullptr },
    { 339, "env2Release",     "ENV 2 RELEASE",    "ms",  R, 1,     10000, 250,   400,   nullptr },
    { 340, "env3On",          "ENV 3",            "",    T, 0,     1,     0,     0,     nullptr },
    { 341, "env3Attack",      "ENV 3 ATTACK",     "ms",  R, 0.5f,  10000, 800,   300,   nullptr },
    { 342, "env3Decay",       "ENV 3 DECAY",      "ms",  R, 1,     10000, 1500,  400,   nullptr },
    { 344, "env3Release",     "ENV 3 RELEASE",    "ms",  R, 1,     10000, 1200,  400,   nullptr },
    { 345, "env3Dest",        "ENV 3 DEST",       "",    C, 0,     61,    10,    0,     "SCAN 3" },
    { 346, "env3Amount",      "ENV 3 AMOUNT",     "%",   R, -1,    1,     0.5f,  0,     nullptr },
    // VOICES, TAPS, ECHO, SPACE, MIXER, no section
    { 347, "voiceMode",       "VOICES",           "",    C, 0,     7,     6,     0,     "POLY 32" },
    { 348, "unison",          "UNISON",           "",    I, 1,     4,     1,     0,     nullptr },
    { 350, "glide",           "GLIDE",            "ms",  R, 0,     2000,  0,     250,   nullptr },
    { 351, "bend",            "BEND",             "st",  I, 0,     12,    2,     0,     nullptr },
    { 353, "wheelDest",       "WHEEL DEST",       "",    C, 0,     61,    18,    0,     "CUTOFF" },
    { 354, "wheelAmount",     "WHEEL AMOUNT",     "%",   R, -1,    1,     0.5f,  0,     nullptr },
    { 355, "tapsOn",          "TAPS",             "",    T, 0,     1,     0,     0,     nullptr },
    { 356, "tap1Time",        "TAP 1 TIME",       "",    C, 0,     12,    8,     0,     "1/8D" },
    { 357, "tap2Time",        "TAP 2 TIME",       "",    C, 0,     12,    10,    0,     "1/4" },
    { 358, "tap3Time",        "TAP 3 TIME",       "",    C, 0,     12,    11,    0,     "1/2" },
    { 359, "tap1Level",       "TAP 1",            "%",   R, 0,     1,     0.55f, 0,     nullptr },
    { 362, "tapsFeedback",    "TAPS FEEDBACK",    "%",   R, 0,     0.95f, 0.3f,  0,     nullptr },
    { 363, "tapsTone",        "TAPS TONE",        "Hz",  R, 400,   16000, 3500,  3000,  nullptr },
    { 364, "echoOn",          "ECHO",             "",    T, 0,     1,     0,     0,     nullptr },
    { 365, "echoType",        "ECHO TYPE",        "",    C, 0,     3,     0,     0,     "TAPE" },
    { 366, "echoTime",        "ECHO TIME",        "",    C, 0,     12,    8,     0,     "1/8D" },
    { 368, "echoLevel",       "ECHO LEVEL",       "%",   R, 0,     1,     0.3f,  0,     nullptr },
    { 369, "spaceOn",         "SPACE",            "",    T, 0,     1,     0,     0,     nullptr },
    { 370, "spaceType",       "SPACE TYPE",       "",    C, 0,     5,     0,     0,     "HALL" },
    { 372, "spaceDecay",      "SPACE DECAY",      "s",   R, 0.2f,  30,    4,     3,     nullptr },
    { 373, "spaceLevel",      "SPACE LEVEL",      "%",   R, 0,     1,     0.3f,  0,     nullptr },
    { 374, "spread",          "SPREAD",           "%",   R, 0,     1,     0.5f,  0,     nullptr },
    { 375, "width",           "WIDTH",            "%",   R, 0,     2,     1,     0,     nullptr },
    { 376, "output",          "OUT",              "dB",  R, -24,   12,    0,     0,     nullptr },
    { 377, "mixLock",         "MIX LOCK",         "",    T, 0,     1,     0,     0,     nullptr },
    { 379, "marolaPos",       "MAROLA POSITION",  "",    R, 0,     1,     0,     0,     nullptr },
    { 380, "marolaRoute",     "ROUTE",            "",    C, 0,     6,     0,     0,     "2 SHORES" },
    { 382, "marolaTideRate",  "TIDE RATE",        "",    C, 0,     8,     4,     0,     "4 BARS" },
    { 383, "marolaTideShape", "TIDE SHAPE",       "",    C, 0,     3,     0,     0,     "SINE" },
    { 384, "marolaCrossing",  "CROSSING",         "",    C, 0,     8,     4,     0,     "1 BAR" },
    { 387, "marolaPadY",      "PAD Y",            "",    R, 0,     1,     0,     0,     nullptr },
    { 388, "tempo",           "TEMPO",            "BPM", R, 40,    240,   110,   110,   nullptr },
    // LFO
    { 389, "lfo1On",          "LFO 1",            "",    T, 0,     1,     0,     0,     nullptr },
    { 390, "lfo1Wave",        "LFO 1 WAVE",       "",    C, 0,     6,     0,     0,     "SINE" },
    { 391, "lfo1Rate",        "LFO 1 RATE",       "",    C, 0,     11,    8,     0,     "2 BARS" },
    { 392, "lfo1Target",      "LFO 1 TARGET",     "",    C, 0,     30,    0,     0,     "CUTOFF" },
    { 393, "lfo1Depth",       "LFO 1 DEPTH",      "%",   R, -1,    1,     0.3f,  0,     nullptr },
    { 395, "lfo2Wave",        "LFO 2 WAVE",       "",    C, 0,     6,     1,     0,     "TRIANGLE" },
    { 396, "lfo2Rate",        "LFO 2 RATE",       "",    C, 0,     11,    9,     0,     "4 BARS" },
    { 397, "lfo2Target",      "LFO 2 TARGET",     "",    C, 0,     30,    11,    0,     "SCAN 3" },
    { 400, "lfo3Wave",        "LFO 3 WAVE",       "",    C, 0,     6,     6,     0,     "DRIFT" },
    { 401, "lfo3Rate",        "LFO 3 RATE",       "",    C, 0,     11,    7,     0,     "1 BAR" },
    { 402, "lfo3Target",      "LFO 3 TARGET",     "",    C, 0,     30,    15,    0,     "FEEDBACK" },
    { 404, "lfo4On",          "LFO 4",            "",    T, 0,     1,     0,     0,     nullptr },
    { 405, "lfo4Wave",        "LFO 4 WAVE",       "",    C, 0,     6,     5,     0,     "RANDOM" },
    { 406, "lfo4Rate",        "LFO 4 RATE",       "",    C, 0,     11,    3,     0,     "1/8" },
    { 407, "lfo4Target",      "LFO 4 TARGET",     "",    C, 0,     30,    1,     0,     "RESONANCE" },
    { 408, "lfo4Depth",       "LFO 4 DEPTH",      "%",   R, -1,    1,     0.3f,  0,     nullptr },
    // LAYERS: THE KARVELIN, the winds' block, TO FILTER
    { 409, "karvelinOn",      "KARVELIN",         "",    T, 0,     1,     1,     0,     nullptr },
    { 410, "karvelinLevel",   "KARVELIN LEVEL",   "%",   R, 0,     1.25f, 1,     0,     nullptr },
    { 412, "karvelinKeyHigh", "KARVELIN KEY HIGH","",    I, 0,     127,   127,   0,     nullptr },
    { 413, "l1On",            "NORTE ON",         "",    T, 0,     1,     0,     0,     nullptr },
    { 436, "l1Cutoff",        "NORTE CUTOFF",     "Hz",  R, 20,    20000, 2400,  900,   nullptr },
    { 461, "l2On",            "SUR ON",           "",    T, 0,     1,     0,     0,     nullptr },
    { 509, "l3On",            "ORIENTE ON",       "",    T, 0,     1,     0,     0,     nullptr },
    { 557, "l4On",            "PONIENTE ON",      "",    T, 0,     1,     0,     0,     nullptr },
    { 604, "l4ArpGate",       "PONIENTE ARP GATE","",    R, 0.05f, 1,     0.5f,  0,     nullptr },
    { 605, "macro1",          "MACRO 1",          "",    R, 0,     1,     0,     0,     nullptr },
    { 606, "macro2",          "MACRO 2",          "",    R, 0,     1,     0,     0,     nullptr },
    { 607, "morph1Source",    "MORPH 1 SOURCE",   "",    C, 0,     7,     0,     0,     "WHEEL" },
    { 614, "morph8Source",    "MORPH 8 SOURCE",   "",    C, 0,     7,     7,     0,     "SUSTAIN" },
    { 615, "l1ToFilter",      "NORTE TO FILTER",  "",    T, 0,     1,     0,     0,     nullptr },
    { 616, "l2ToFilter",      "SUR TO FILTER",    "",    T, 0,     1,     0,     0,     nullptr },
    { 617, "l3ToFilter",      "ORIENTE TO FILTER","",    T, 0,     1,     0,     0,     nullptr },
    { 618, "l4ToFilter",      "PONIENTE TO FILTER","",   T, 0,     1,     0,     0,     nullptr },
};
// clang-format on

TEST(ParamTable, RowsMatchTheirWrittenForm)
{
    // Only the listed rows are compared; row 3, for one, has no entry. Floats are compared
    // exactly, with no tolerance, so a default that the table works out by arithmetic must end on
    // the very same float as the literal here.
    for (const RowCase& c : kRowCases)
    {
        const ParamSpec& p = getParamSpec(c.index);
        SCOPED_TRACE(c.index);
        EXPECT_EQ(p.id, c.id);
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.suffix, c.suffix);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.min, c.min);
        EXPECT_EQ(p.max, c.max);
        EXPECT_EQ(p.defaultValue, c.def);
        EXPECT_EQ(p.centre, c.centre);
        // nullptr marks rows without choices. Otherwise the default is cut to int and used as a
        // position: lane1Dest holds 18, which must be CUTOFF. That catches a name inserted ahead
        // of the default even when the number itself was left unchanged.
        if (c.defaultChoice != nullptr)
        {
            EXPECT_EQ(p.choices[(int)p.defaultValue], c.defaultChoice);
        }
    }
}

TEST(ParamTable, LaneOneStepsRepeatTheirFigureAndOtherLanesStartAtZero)
{
    // The first entry belongs to step 1. Lane 1 has 32 steps, so it runs through these 16 values
    // twice.
    const float figure[16] = {0,     0.55f, 0.25f, 0.85f, 0.1f,  0.6f,  0.35f, 1,
                              0.15f, 0.5f,  0.3f,  0.75f, 0.05f, 0.65f, 0.4f,  0.9f};
    for (int lane = 1; lane <= 4; ++lane)
    {
        for (int step = 1; step <= 32; ++step)
        {
            // Lanes and steps count from 1 here, while the step values start at row 33 with 32
            // rows to a lane. Lane 4 step 32 gives 33 + 96 + 32 - 1 = 160, the row just before the
            // first act.
            const ParamSpec& p = getParamSpec(33 + 32 * (lane - 1) + step - 1);
            EXPECT_EQ(p.id, "l" + juce::String(lane) + "v" + juce::String(step));
            // Step 24 of lane 1 takes (24 - 1) % 16 = 7 and expects 1, the same as step 8. In
            // lanes 2 to 4 the figure is ignored.
            EXPECT_EQ(p.defaultValue, lane == 1 ? figure[(step - 1) % 16] : 0.0f) << p.id;
        }
    }
}

TEST(ParamTable, ChoiceListsHoldTheirNamesInValueOrder)
{
    struct ListCase
    {
        int row;
        // Borrowed, not owned: in many cases it points into the text of one of the juce::String
        // locals below. Those must stay alive and unchanged until the last comparison, so build no
        // case from a temporary String.
        const char* names;
    };
    // Thirteen lengths shared by the lanes' rates, the three taps and the echo time. The LFO rates
    // further down are a separate list of twelve: 1/8 is 7 here but 3 there, so a number cannot be
    // carried from one to the other.
    const juce::String divisions = "1/64|1/32T|1/32|1/16T|1/16|1/16D|1/8T|1/8|1/8D|1/4T|1/4|1/2|1 BAR";
    // Numbered apart from the destinations below, and without an OFF entry: CUTOFF is 0 here and
    // 18 there, SCAN 3 is 11 here and 10 there.
    const juce::String lfoTargetNames =
        "CUTOFF|RESONANCE|DRIVE|ENV AMOUNT|SPLIT|HIGH PASS|OSC 1 WAVE|OSC 2 WAVE|PW 1|"
        "PW 2|OSC 2 FINE|SCAN 3|SCAN 4|RING|NOISE|FEEDBACK|FB DAMP|HEAT|ESCORIA|BITS|"
        "SLOP|DETUNE|LANE 1 AMOUNT|LANE 2 AMOUNT|LANE 3 AMOUNT|LANE 4 AMOUNT|"
        "TAPS FEEDBACK|ECHO LEVEL|SPACE LEVEL|SPREAD|WIDTH";
    // Neighbouring literals are joined with nothing in between, so where a name is split over two
    // lines the trailing blank is part of it. The list has 62 names; the last twenty belong to the
    // winds, five each from position 42, which puts SUR CUTOFF at 47.
    const juce::String destinationNames =
        "OFF|PITCH|OSC 1 PITCH|OSC 2 PITCH|WAVE 3 PITCH|WAVE 4 PITCH|OSC 1 WAVE|OSC 2 WAVE|PW 1|PW 2|SCAN "
        "3|SCAN 4|"
        "LEVEL 1|LEVEL 2|LEVEL 3|LEVEL 4|NOISE|RING|CUTOFF|RESONANCE|SPLIT|HIGH PASS|DRIVE|ENV "
        "AMOUNT|FEEDBACK|"
        "FB DAMP|HEAT|ESCORIA|BITS|AMP|PAN|TAPS LEVEL|TAPS FEEDBACK|ECHO LEVEL|SPACE LEVEL|SLOP|DETUNE|"
        "LANE 1 AMOUNT|LANE 2 AMOUNT|LANE 3 AMOUNT|LANE 4 AMOUNT|OSC 2 FINE|NORTE CUTOFF|NORTE RES|NORTE "
        "SHAPE|"
        "NORTE LEVEL|NORTE PAN|SUR CUTOFF|SUR RES|SUR SHAPE|SUR LEVEL|SUR PAN|ORIENTE CUTOFF|ORIENTE RES|"
        "ORIENTE SHAPE|ORIENTE LEVEL|ORIENTE PAN|PONIENTE CUTOFF|PONIENTE RES|PONIENTE SHAPE|PONIENTE LEVEL|"
        "PONIENTE PAN";
    const juce::String lfoRates = "1/32|1/16|1/8T|1/8|1/4T|1/4|1/2|1 BAR|2 BARS|4 BARS|8 BARS|16 BARS";
    const juce::String lfoWaves = "SINE|TRIANGLE|SQUARE|SAW|RAMP|RANDOM|DRIFT";
    const juce::String acts = "ON|REST|SLIDE|x2|x3|x4|MAYBE|TIE";
    const juce::String waveTables = "HARMONIC|HOLLOW|THROAT|NARROW|UNDERTONE|ASH|RESO|STEPS";

    // Lists found at fixed rows. Similar ones still number their names differently: 1 BAR is 2 for
    // the tide rate in row 382 but 4 for the crossing in row 384.
    std::vector<ListCase> cases = {
        {1, "OFF|LANE 1|EVERY LANE"},
        {2, "CHROMATIC|MINOR|PHRYGIAN|DORIAN|HARMONIC|PENTATONIC|FIFTHS|OCTAVES|FREE"},
        {316, "2 POLE|4 POLE"},
        {347, "MONO|LEGATO|POLY 2|POLY 4|POLY 8|POLY 16|POLY 32|UNISON"},
        {365, "TAPE|DIGITAL|BUCKET|REVERSE"},
        {370, "HALL|ROOM|PLATE|SPRING|SHIMMER|CLOUD"},
        {380, "2 SHORES|3 SHORES|4 SHORES|5 SHORES|6 SHORES|7 SHORES|8 SHORES"},
        {382, "1/4|1/2|1 BAR|2 BARS|4 BARS|8 BARS|16 BARS|32 BARS|64 BARS"},
        {383, "SINE|RAMP|STEP|HOLD"},
        {384, "CUT|1/16|1/4|1/2|1 BAR|2 BARS|4 BARS|8 BARS|16 BARS"},
        {305, waveTables.toRawUTF8()},
        {310, waveTables.toRawUTF8()},
        {345, destinationNames.toRawUTF8()},
        {353, destinationNames.toRawUTF8()},
        {356, divisions.toRawUTF8()},
        {357, divisions.toRawUTF8()},
        {358, divisions.toRawUTF8()},
        {366, divisions.toRawUTF8()},
    };
    // The repeated blocks are reached by stride, seven rows to a lane and five to an LFO. For n =
    // 3 that gives lane rows 26, 29 and 30 and LFO rows 405, 406 and 407.
    for (int n = 0; n < 4; ++n)
    {
        cases.push_back({5 + 7 * n, destinationNames.toRawUTF8()});
        cases.push_back({8 + 7 * n, divisions.toRawUTF8()});
        cases.push_back({9 + 7 * n, "FORWARD|BACKWARD|PENDULUM|RANDOM|DRUNK"});
        cases.push_back({390 + 5 * n, lfoWaves.toRawUTF8()});
        cases.push_back({391 + 5 * n, lfoRates.toRawUTF8()});
        cases.push_back({392 + 5 * n, lfoTargetNames.toRawUTF8()});
    }
    // All 128 acts, four lanes of 32 steps, share one list, including the steps whose ids were
    // renamed.
    for (int row = 161; row <= 288; ++row)
        cases.push_back({row, acts.toRawUTF8()});

    for (const ListCase& c : cases)
        EXPECT_EQ(getParamSpec(c.row).choices.joinIntoString("|"), c.names) << c.row;
}

TEST(ParamTable, WindBlockIsTheWindTableWithEveryWindOff)
{
    // Every field compared here must match the winds' own table, so a change made there has to
    // come through in this block too. The one permitted difference is the default of four
    // switches. The store columns are left to a later test.
    for (int j = 0; j < kNumWindBlockParams; ++j)
    {
        // Two functions share the name getParamSpec. The qualified call reads the winds' table at
        // j; the plain one reads this engine's table, where the same row sits kFirstWindParam
        // further on.
        const auto& wind = vorl::freskavi::getParamSpec(j);
        const ParamSpec& p = getParamSpec(kFirstWindParam + j);
        SCOPED_TRACE(wind.id);
        EXPECT_EQ(p.id, wind.id);
        EXPECT_EQ(p.name, wind.name);
        EXPECT_EQ(p.suffix, wind.suffix);
        EXPECT_EQ(p.kind, wind.kind);
        EXPECT_EQ(p.min, wind.min);
        EXPECT_EQ(p.max, wind.max);
        EXPECT_EQ(p.centre, wind.centre);
        EXPECT_EQ(p.choices, wind.choices);

        // The on switch is the first of each wind's 48 rows, so j = 48 lands on row 413 + 48 =
        // 461, l2On. These four must default to 0 whatever the winds' table says; the other rows
        // keep the default given there.
        const bool windOn = j == 0 || j == 48 || j == 96 || j == 144;
        EXPECT_EQ(p.defaultValue, windOn ? 0.0f : wind.defaultValue);
    }

    // The winds' own table plays NORTE by default; a fresh sound here does not.
    EXPECT_EQ(vorl::freskavi::getParamSpec(0).defaultValue, 1.0f);
    // Row 413 is that same switch, l1On, as this engine's table holds it.
    EXPECT_EQ(getParamSpec(413).defaultValue, 0.0f);
}

TEST(ParamTable, OutOfRangeIndicesReadTheNearestRowWithoutAllocating)
{
    // Lookups are clamped to the table: below 0 they give row 0, from 619 up they give row 618.
    // The smallest int is tried because it has no positive counterpart, so code that negated it,
    // or subtracted from it, would overflow.
    EXPECT_EQ(getParamSpec(-1).id, "seqOn");
    EXPECT_EQ(getParamSpec(std::numeric_limits<int>::min()).id, "seqOn");
    EXPECT_EQ(getParamSpec(619).id, "l4ToFilter");
    EXPECT_EQ(getParamSpec(100000).id, "l4ToFilter");

    // Opened after the lookups above, so that anything a first call might set up stays out of the
    // count. The loop does plain arithmetic and uses no gtest macro, because those can allocate
    // and would blur the result.
    vorl::test::AllocationScope scope;
    float sum = 0.0f;
    // Runs from -2 to 620, two beyond either end, so clamped lookups are held to the same rule as
    // ordinary ones.
    for (int i = -2; i < kNumParams + 2; ++i)
        sum += getParamSpec(i).defaultValue;
    EXPECT_EQ(scope.count(), 0u);
    // Using the sum gives the reads a visible effect, so they cannot be dropped as dead code. It
    // also fails if the loop met nothing but zero defaults.
    EXPECT_GT(sum, 0.0f);
}

TEST(ParamIds, LegacyActIdsMigrateAndEverythingElsePasses)
{
    struct IdCase
    {
        const char* stored;
        const char* current;
    };
    // Six ids change: acts 3 and 4 of lanes 1 to 3. Lane 4 keeps l4a3 and l4a4. The match is on
    // the whole id and respects case, so l1a33 and L2A4 pass through unchanged, as do the empty
    // text and ids that already end in x.
    const IdCase cases[] = {
        {"l1a3", "l1a3x"}, {"l1a4", "l1a4x"}, {"l2a3", "l2a3x"},  {"l2a4", "l2a4x"},    {"l3a3", "l3a3x"},
        {"l3a4", "l3a4x"}, {"l4a3", "l4a3"},  {"l4a4", "l4a4"},   {"l1a3x", "l1a3x"},   {"", ""},
        {"L2A4", "L2A4"},  {"l1a2", "l1a2"},  {"l1a33", "l1a33"}, {"cutoff", "cutoff"},
    };
    for (const IdCase& c : cases)
        EXPECT_EQ(currentId(c.stored), c.current) << c.stored;

    // Every present id is already current, so migrating twice is harmless.
    for (int i = 0; i < kNumParams; ++i)
        EXPECT_EQ(currentId(getParamSpec(i).id), getParamSpec(i).id);
}

TEST(ParamSections, IndicesNameTheirSection)
{
    struct PartCase
    {
        int index;
        const char* section;
    };
    // The cases stand on both sides of each border, such as 313 and 314, so a section that gains
    // or loses a row fails at its edge. Unlike getParamSpec, partOf does not clamp: -1 and 619
    // give the empty text. Rows 377 and 388 give it too, being inside the table but in no section.
    const PartCase cases[] = {
        {-1, ""},          {0, "VETAS"},    {288, "VETAS"},  {289, "OSC"},       {301, "OSC"},
        {302, "WAVES"},    {313, "WAVES"},  {314, "FILTER"}, {322, "FILTER"},    {323, "FEEDBACK"},
        {326, "FEEDBACK"}, {327, "HEAT"},   {331, "HEAT"},   {332, "ENVELOPES"}, {346, "ENVELOPES"},
        {347, "VOICES"},   {354, "VOICES"}, {355, "TAPS"},   {363, "TAPS"},      {364, "ECHO"},
        {368, "ECHO"},     {369, "SPACE"},  {373, "SPACE"},  {374, "MIXER"},     {376, "MIXER"},
        {377, ""},         {388, ""},       {389, "LFO"},    {408, "LFO"},       {409, "LAYERS"},
        {604, "LAYERS"},   {614, "LAYERS"}, {618, "LAYERS"}, {619, ""},          {100000, ""},
    };
    for (const PartCase& c : cases)
        EXPECT_EQ(partOf(c.index), c.section) << c.index;
}

} // namespace
} // namespace vorl::karvelin

namespace vorl::karvelin
{
namespace
{
// Which stores of the sound carry a row: a shore, a variation, the crossing.
TEST(ParamTable, StoreColumnsFollowTheirRules)
{
    struct Case
    {
        const char* id;
        // The three flags do not follow from one another: spread has shore without crosses, l1On
        // has shore and variation without crosses, and cutoff has shore and crosses without
        // variation.
        bool shore, variation, crosses;
    };
    // The prefix l1 is shared by lane 1 of the sequencer and by the first wind. l1v1 is a step
    // value and stays out of the variation, while l1On and l1ToFilter are wind switches and belong
    // to it, so a rule cannot go by the prefix alone.
    const Case cases[] = {
        {"cutoff", true, false, true},        {"hold", false, false, false},
        {"spread", true, false, false},       {"mixLock", false, false, false},
        {"marolaOn", false, false, false},    {"marolaPadY", false, false, false},
        {"tempo", false, false, false},       {"lfo1On", true, false, false},
        {"lfo4Depth", true, false, false},    {"karvelinOn", true, false, false},
        {"karvelinLevel", true, false, true}, {"karvelinKeyHigh", true, false, false},
        {"l1On", true, true, false},          {"l1Level", true, true, true},
        {"l2ArpOn", true, true, false},       {"l4ArpGate", true, true, true},
        {"l1ToFilter", true, true, false},    {"l1v1", true, false, true},
    };
    for (const auto& c : cases)
    {
        // A negative row must end the test here. getParamSpec would clamp it to row 0, and the
        // checks below would then judge seqOn in place of the id that was asked for.
        const int row = rowOfId(c.id);
        ASSERT_GE(row, 0) << c.id;
        const auto& spec = getParamSpec(row);
        EXPECT_EQ(spec.shore, c.shore) << c.id;
        EXPECT_EQ(spec.variation, c.variation) << c.id;
        EXPECT_EQ(spec.crosses, c.crosses) << c.id;
    }

    // notShore and fixed count the rows that lack their flag, variation those that have it. Keep
    // the direction in mind when a new row moves one of the totals.
    int notShore = 0, variation = 0, fixed = 0;
    for (int i = 0; i < kNumParams; ++i)
    {
        notShore += getParamSpec(i).shore ? 0 : 1;
        variation += getParamSpec(i).variation ? 1 : 0;
        fixed += getParamSpec(i).crosses ? 0 : 1;
    }
    EXPECT_EQ(notShore, 13);   // HOLD, MIX LOCK, the ten MAROLA rows, TEMPO
    EXPECT_EQ(variation, 206); // the winds' 202 rows and four TO FILTER switches
    // Counts rows whose crosses flag is off. The kind does not settle it: 287 rows are not real,
    // so at least 206 of those cross, while lfo4Depth is real and does not.
    EXPECT_EQ(fixed, 81);
}
} // namespace
} // namespace vorl::karvelin
