/*
 * Compares the module table behind getModuleSpec with expected rows, checks the rules that all
 * types must keep, and tests the two maps between a knob's 0 .. 1 position and its value. The
 * table is read by type index, then by pin or knob slot, and the tests share no state of their
 * own. modFromKnob turns a position into a value and modToKnob turns it back. Both work from the
 * knob's range, centre and kind, so a changed table row can also move the map results expected
 * here.
 */
#include "engines/freskavi/ModuleSpec.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace vorl::freskavi;

// Makes EXPECT_EQ compare the characters; two char pointers would be compared by address. The
// pointer must not be null.
std::string str(const char* s)
{
    return s;
}

// One row per type: name, category, width and pin / knob counts.
struct TypeRow
{
    const char* name;
    Category category;
    int width, inputs, outputs, knobs;
};

// A row's place is its type's index, from OSC at 0 to OUT at 32, because the test walks both
// tables with one counter. A type inserted in the middle needs its row at the same place.
constexpr TypeRow kTypeRows[kNumModuleTypes] = {
    {"OSC", kCategorySources, 2, 4, 1, 8},       {"NOISE", kCategorySources, 1, 0, 1, 2},
    {"SINE", kCategorySources, 1, 2, 1, 5},      {"KEYBOARD", kCategoryInOut, 1, 0, 4, 0},
    {"CONTROLS", kCategoryInOut, 1, 0, 4, 0},    {"CONSTANT", kCategoryInOut, 1, 0, 1, 1},
    {"ENV", kCategoryModulation, 1, 1, 1, 5},    {"AD", kCategoryModulation, 1, 1, 2, 4},
    {"LFO", kCategoryModulation, 1, 2, 2, 6},    {"RANDOM", kCategoryModulation, 1, 0, 1, 3},
    {"S&H", kCategoryModulation, 1, 2, 1, 0},    {"SLEW", kCategoryModulation, 1, 1, 1, 2},
    {"CLOCK", kCategoryLogic, 1, 0, 1, 3},       {"STEPS", kCategoryModulation, 2, 2, 2, 11},
    {"FILTER", kCategoryFilters, 2, 3, 1, 7},    {"COMB", kCategoryFilters, 1, 2, 1, 4},
    {"VOWEL", kCategoryFilters, 1, 2, 1, 3},     {"VCA", kCategoryShapers, 1, 3, 1, 2},
    {"MIX", kCategoryShapers, 1, 4, 1, 4},       {"XFADE", kCategoryShapers, 1, 3, 1, 1},
    {"RING", kCategoryShapers, 1, 2, 1, 1},      {"FOLD", kCategoryShapers, 1, 2, 1, 3},
    {"DRIVE", kCategoryShapers, 1, 1, 1, 4},     {"BITS", kCategoryShapers, 1, 1, 1, 3},
    {"SCALE", kCategoryLogic, 1, 1, 1, 2},       {"MATH", kCategoryLogic, 1, 2, 1, 1},
    {"QUANTIZE", kCategoryLogic, 1, 1, 1, 1},    {"COMPARE", kCategoryLogic, 1, 2, 2, 1},
    {"LOGIC", kCategoryLogic, 1, 2, 1, 1},       {"DIVIDE", kCategoryLogic, 1, 2, 1, 1},
    {"FOLLOW", kCategoryModulation, 1, 1, 1, 3}, {"DELAY", kCategoryFilters, 1, 2, 1, 4},
    {"OUT", kCategoryInOut, 1, 3, 0, 2},
};

TEST(ModuleSpec, EveryTypeHasItsNameCategoryWidthAndCounts)
{
    for (int t = 0; t < kNumModuleTypes; ++t)
    {
        const auto& row = kTypeRows[t];
        const auto& s = getModuleSpec(t);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(str(s.name), row.name);
        EXPECT_EQ(s.category, row.category);
        EXPECT_EQ(s.width, row.width);
        EXPECT_EQ(s.numInputs, row.inputs);
        EXPECT_EQ(s.numOutputs, row.outputs);
        EXPECT_EQ(s.numKnobs, row.knobs);
        EXPECT_GT(std::strlen(s.help), 0u);
    }
}

// Pins of a few types in full, names and kinds in pin order.
TEST(ModuleSpec, PinsOfSelectedTypes)
{
    struct Row
    {
        ModuleType type;
        // Picks the side that pins describes: true for the inputs, false for the outputs. One row
        // covers one side of a type.
        bool input;
        std::vector<std::pair<std::string, PinKind>> pins;
    };
    const Row rows[] = {
        {kOsc, true, {{"PITCH", kPinPitch}, {"MOD", kPinAudio}, {"SYNC", kPinGate}, {"SHAPE", kPinControl}}},
        {kKeyboard,
         false,
         {{"PITCH", kPinPitch}, {"VEL", kPinControl}, {"GATE", kPinGate}, {"PRESS", kPinControl}}},
        {kControls,
         false,
         {{"WHEEL", kPinControl}, {"EXPR", kPinControl}, {"MACRO 1", kPinControl}, {"MACRO 2", kPinControl}}},
        {kAd, false, {{"ENV", kPinControl}, {"END", kPinGate}}},
        {kLfo, true, {{"RATE", kPinPitch}, {"RESET", kPinGate}}},
        {kFilter, true, {{"IN", kPinAudio}, {"CUTOFF", kPinPitch}, {"ENV", kPinControl}}},
        {kVca, true, {{"IN", kPinAudio}, {"CTRL", kPinControl}, {"AM", kPinControl}}},
        {kQuantize, false, {{"OUT", kPinPitch}}},
        {kCompare, false, {{"GATE", kPinGate}, {"NOT", kPinGate}}},
        {kOut, true, {{"L", kPinAudio}, {"R", kPinAudio}, {"PAN", kPinControl}}},
    };
    for (const auto& row : rows)
    {
        const auto& s = getModuleSpec(row.type);
        SCOPED_TRACE(s.name);
        const auto& pins = row.input ? s.inputs : s.outputs;
        // The row has to list the side in full. ASSERT ends the test on a wrong count, before the
        // loop pairs up pins that do not belong together.
        ASSERT_EQ(static_cast<size_t>(row.input ? s.numInputs : s.numOutputs), row.pins.size());
        for (size_t i = 0; i < row.pins.size(); ++i)
        {
            EXPECT_EQ(str(pins[i].name), row.pins[i].first) << i;
            EXPECT_EQ(pins[i].kind, row.pins[i].second) << i;
        }
    }
}

// Knob rows copied from the module tables: every knob with a centre, every
// kind, every unit and a few choice lists.
TEST(ModuleSpec, KnobsOfSelectedTypes)
{
    struct Row
    {
        ModuleType type;
        int knob;
        const char* name;
        // The centre is the value at half travel, and 0 means that the knob has none and runs
        // evenly from min to max. CUTOFF, 20 .. 20000 with centre 900, spends half its travel
        // below 900 Hz.
        float min, max, def, centre;
        KnobKind kind;
        const char* unit;
        // The names joined by "|", in the order of the values 0, 1, 2 and on. It is empty for a
        // knob that is not a choice.
        const char* choices;
    };
    const Row rows[] = {
        {kOsc, 0, "MODE", 0, 3, 0, 0, kKnobChoice, "", "ANALOG|TABLE|SAMPLE|FM"},
        {kOsc, 1, "WAVE", 0, 7, 0, 0, kKnobInteger, "", ""},
        {kOsc, 3, "FINE", -100, 100, 0, 0, kKnobContinuous, "ct", ""},
        {kOsc, 7, "LEVEL", 0, 1, 0.8f, 0, kKnobContinuous, "", ""},
        {kSine, 2, "KEY", 0, 1, 1, 0, kKnobOnOff, "", ""},
        {kEnv, 0, "ATTACK", 0.5f, 20000, 2, 300, kKnobContinuous, "ms", ""},
        {kEnv, 1, "DECAY", 1, 20000, 400, 600, kKnobContinuous, "ms", ""},
        {kEnv, 3, "RELEASE", 1, 20000, 300, 700, kKnobContinuous, "ms", ""},
        {kAd, 0, "ATTACK", 0.5f, 20000, 5, 300, kKnobContinuous, "ms", ""},
        {kAd, 2, "LOOP", 0, 1, 0, 0, kKnobOnOff, "", ""},
        {kLfo, 1, "RATE", 0.02f, 50, 2, 2, kKnobContinuous, "Hz", ""},
        {kLfo, 2, "SYNC", 0, 11, 0, 0, kKnobChoice, "",
         "FREE|4 BAR|2 BAR|1 BAR|1/2|1/4|1/8|1/16|1/32|1/4T|1/8T|1/16T"},
        {kLfo, 4, "KEY RESET", 0, 1, 0, 0, kKnobOnOff, "", ""},
        {kRandom, 1, "RATE", 0.05f, 40, 1, 2, kKnobContinuous, "Hz", ""},
        {kSlew, 1, "FALL", 0, 5000, 50, 300, kKnobContinuous, "ms", ""},
        {kClock, 0, "RATE", 0, 9, 4, 0, kKnobChoice, "", "1 BAR|1/2|1/4|1/8|1/16|1/32|1/4T|1/8T|1/16T|1/32T"},
        {kClock, 2, "SWING", 0, 0.75f, 0, 0, kKnobContinuous, "", ""},
        {kSteps, 8, "LENGTH", 1, 8, 8, 0, kKnobInteger, "", ""},
        {kSteps, 9, "RATE", 0, 9, 4, 0, kKnobChoice, "", "1 BAR|1/2|1/4|1/8|1/16|1/32|1/4T|1/8T|1/16T|1/32T"},
        {kFilter, 0, "TYPE", 0, 5, 1, 0, kKnobChoice, "", "LP 12|LP 24|LADDER|BP|HP|NOTCH"},
        {kFilter, 1, "CUTOFF", 20, 20000, 2400, 900, kKnobContinuous, "Hz", ""},
        {kFilter, 4, "ENV", -1, 1, 0.3f, 0, kKnobContinuous, "", ""},
        {kComb, 1, "FEEDBACK", -0.98f, 0.98f, 0.7f, 0, kKnobContinuous, "", ""},
        {kVca, 1, "CURVE", 0, 1, 0, 0, kKnobChoice, "", "LINEAR|EXP"},
        {kFold, 0, "FOLD", 1, 10, 2, 3, kKnobContinuous, "x", ""},
        {kDrive, 2, "TONE", 200, 20000, 9000, 3000, kKnobContinuous, "Hz", ""},
        {kBits, 0, "BITS", 1, 16, 8, 0, kKnobContinuous, "", ""},
        {kBits, 1, "RATE", 1, 64, 1, 8, kKnobContinuous, "x", ""},
        {kMath, 0, "MODE", 0, 5, 0, 0, kKnobChoice, "", "A+B|A-B|AxB|MIN|MAX|DIFF"},
        {kQuantize, 0, "SCALE", 0, 7, 2, 0, kKnobChoice, "",
         "CHROMATIC|MAJOR|MINOR|DORIAN|PHRYGIAN|PENTATONIC|FIFTHS|OCTAVES"},
        {kLogic, 0, "MODE", 0, 4, 0, 0, kKnobChoice, "", "AND|OR|XOR|NAND|NOT A"},
        {kDivide, 0, "DIVIDE", 1, 16, 2, 0, kKnobInteger, "", ""},
        {kFollow, 0, "ATTACK", 0.1f, 500, 5, 30, kKnobContinuous, "ms", ""},
        {kFollow, 1, "RELEASE", 1, 3000, 120, 200, kKnobContinuous, "ms", ""},
        {kDelay, 0, "TIME", 0.1f, 80, 8, 10, kKnobContinuous, "ms", ""},
        {kDelay, 2, "TONE", 200, 20000, 8000, 3000, kKnobContinuous, "Hz", ""},
        {kConstant, 0, "VALUE", -1, 1, 0.5f, 0, kKnobContinuous, "", ""},
        {kOut, 0, "LEVEL", 0, 1.5f, 1, 0, kKnobContinuous, "", ""},
    };
    for (const auto& row : rows)
    {
        const auto& k = getModuleSpec(row.type).knobs[static_cast<size_t>(row.knob)];
        SCOPED_TRACE(std::string(getModuleSpec(row.type).name) + " " + row.name);
        EXPECT_EQ(str(k.name), row.name);
        // Equal to within a few float steps, which suits values such as 0.8 that a float cannot
        // hold exactly.
        EXPECT_FLOAT_EQ(k.min, row.min);
        EXPECT_FLOAT_EQ(k.max, row.max);
        EXPECT_FLOAT_EQ(k.def, row.def);
        EXPECT_FLOAT_EQ(k.centre, row.centre);
        EXPECT_EQ(k.kind, row.kind);
        EXPECT_EQ(str(k.unit), row.unit);
        EXPECT_EQ(str(k.choices), row.choices);
    }

    EXPECT_EQ(str(getModuleSpec(kOsc).knobs[4].help),
              "ANALOG: the pulse width or the morph; TABLE: the scan; SAMPLE: where it starts; FM: the "
              "modulator's feedback");
    EXPECT_EQ(str(getModuleSpec(kOut).help), "Where the voice leaves the patch. Nothing in R: L is both");
}

TEST(ModuleSpec, InvariantsHoldForEveryType)
{
    for (int t = 0; t < kNumModuleTypes; ++t)
    {
        const auto& s = getModuleSpec(t);
        SCOPED_TRACE(s.name);

        for (int i = 0; i < kMaxInputs; ++i)
        {
            const auto& pin = s.inputs[static_cast<size_t>(i)];
            // Both sides are truth values, so a pin must have a name exactly when its slot is
            // below the count. LFO with two inputs names slots 0 and 1 and leaves the rest blank;
            // a gap or a surplus name fails.
            EXPECT_EQ(i<s.numInputs, std::strlen(pin.name)> 0) << "input " << i;
            if (i >= s.numInputs)
            {
                EXPECT_EQ(pin.kind, kPinAudio);
            }
        }
        for (int i = 0; i < kMaxOutputs; ++i)
        {
            const auto& pin = s.outputs[static_cast<size_t>(i)];
            EXPECT_EQ(i<s.numOutputs, std::strlen(pin.name)> 0) << "output " << i;
            if (i >= s.numOutputs)
            {
                EXPECT_EQ(pin.kind, kPinAudio);
            }
        }

        for (int i = 0; i < kMaxKnobs; ++i)
        {
            const auto& k = s.knobs[static_cast<size_t>(i)];
            SCOPED_TRACE(i);
            // Slots past the count must look like a plain 0 .. 1 continuous knob. The maps can
            // then be called on them without a special case, as the NOISE knob 5 rows further down
            // do.
            if (i >= s.numKnobs)
            {
                EXPECT_EQ(str(k.name), "");
                EXPECT_EQ(k.min, 0.0f);
                EXPECT_EQ(k.max, 1.0f);
                EXPECT_EQ(k.def, 0.0f);
                EXPECT_EQ(k.centre, 0.0f);
                EXPECT_EQ(k.kind, kKnobContinuous);
                // The three texts are joined, so one comparison shows that all of them are empty.
                EXPECT_EQ(str(k.choices) + k.unit + k.help, "");
                continue;
            }

            EXPECT_GT(std::strlen(k.name), 0u);
            EXPECT_LT(k.min, k.max);
            EXPECT_GE(k.def, k.min);
            EXPECT_LE(k.def, k.max);
            // A centre lies strictly inside the range and belongs to continuous knobs alone. As 0
            // stands for no centre, a knob such as CONSTANT's VALUE, -1 .. 1, is simply linear.
            EXPECT_TRUE(k.centre == 0.0f ||
                        (k.kind == kKnobContinuous && k.min < k.centre && k.centre < k.max));

            const int numChoices = getChoices(t, i).size();
            if (k.kind == kKnobChoice)
            {
                EXPECT_EQ(k.min, 0.0f);
                // The number of names fixes the top of the range: FILTER TYPE has six names, so
                // its max is 5 and each whole value has a name.
                EXPECT_EQ(static_cast<float>(numChoices - 1), k.max);
            }
            else
            {
                EXPECT_EQ(numChoices, 0);
            }
            if (k.kind != kKnobContinuous)
            {
                // Stepped knobs hold whole numbers, so a default between two steps could not be
                // reached by the knob.
                EXPECT_EQ(k.def, std::round(k.def));
            }
            if (k.kind == kKnobOnOff)
            {
                EXPECT_TRUE(k.min == 0.0f && k.max == 1.0f);
            }
        }
    }
}

TEST(ModuleSpec, LookupsClampTheirIndex)
{
    EXPECT_EQ(&getModuleSpec(-1), &getModuleSpec(kOsc));
    // OUT is the last type, at 32, so 33 is the first index past the end. Comparing addresses
    // shows that the very same spec comes back, not an equal copy.
    EXPECT_EQ(&getModuleSpec(33), &getModuleSpec(kOut));

    EXPECT_EQ(getChoices(kOsc, 0), juce::StringArray({"ANALOG", "TABLE", "SAMPLE", "FM"}));
    EXPECT_TRUE(getChoices(kOsc, 1).isEmpty());  // integer knob
    EXPECT_TRUE(getChoices(kOsc, 12).isEmpty()); // knob 11 of OSC, blank
    // Type and knob are clamped separately: -5 becomes OSC and -1 becomes knob 0, MODE.
    EXPECT_EQ(getChoices(-5, -1), getChoices(kOsc, 0));
    EXPECT_EQ(getChoices(99, 0).size(), 0); // OUT LEVEL
    EXPECT_EQ(getChoices(kLogic, 0)[4], "NOT A");

    EXPECT_EQ(getOscWaveNames(0), juce::StringArray({"SAW", "PULSE", "TRIANGLE", "SINE", "MORPH", "SAW x2",
                                                     "SQUARE x2", "SUPER"}));
    EXPECT_EQ(getOscWaveNames(-2), getOscWaveNames(0));
    EXPECT_EQ(getOscWaveNames(1)[6], "RESO");
    // WAVE runs 0 .. 7 in every mode, while SAMPLE has four ways to loop. They are given twice, so
    // that all eight values have a name.
    EXPECT_EQ(getOscWaveNames(2), juce::StringArray({"LOOP", "ONE SHOT", "REVERSE", "PENDULUM", "LOOP",
                                                     "ONE SHOT", "REVERSE", "PENDULUM"}));
    EXPECT_EQ(getOscWaveNames(9), juce::StringArray({"1 : 0.5", "1 : 1", "1 : 1.5", "1 : 2", "1 : 3", "1 : 4",
                                                     "1 : 7", "1 : 9"}));

    EXPECT_EQ(getOscShapeName(1), "SCAN");
    EXPECT_EQ(getOscShapeName(5), "FEEDBACK");
    EXPECT_EQ(getOscModName(-1), "SYNC");
    EXPECT_EQ(getOscModName(2), "LENGTH");

    EXPECT_EQ(getRoleName(kRoleKeyboard), "KEYBOARD");
    EXPECT_EQ(getRoleName(kRoleFilterEnv), "FILTER ENV");
    EXPECT_EQ(getRoleName(kRoleOut), "OUT");
    // Roles and categories do not clamp like the look-ups above: an index outside the list gives
    // an empty name. There are six categories, so 6 is already outside.
    EXPECT_EQ(getRoleName(-1), "");
    EXPECT_EQ(getRoleName(9), "");
    EXPECT_EQ(getCategoryName(kCategorySources), "SOURCES");
    EXPECT_EQ(getCategoryName(kCategoryInOut), "IN / OUT");
    EXPECT_EQ(getCategoryName(-1), "");
    EXPECT_EQ(getCategoryName(6), "");
}

TEST(KnobMap, EveryCentreSitsAtHalfTravelAndContinuousKnobsRoundTrip)
{
    for (int t = 0; t < kNumModuleTypes; ++t)
    {
        const auto& s = getModuleSpec(t);
        for (int i = 0; i < s.numKnobs; ++i)
        {
            const auto& k = s.knobs[static_cast<size_t>(i)];
            SCOPED_TRACE(std::string(s.name) + " " + k.name);
            if (k.centre != 0.0f)
            {
                EXPECT_NEAR(modToKnob(t, i, k.centre), 0.5f, 1e-5f);
                // The tolerance is a share of the centre, because the centres differ so much in
                // size: 0.09 for CUTOFF's 900, 0.0002 for the LFO RATE's 2.
                EXPECT_NEAR(modFromKnob(t, i, 0.5f), k.centre, k.centre * 1e-4f);
            }
            EXPECT_EQ(modToKnob(t, i, k.min), 0.0f);
            EXPECT_NEAR(modToKnob(t, i, k.max), 1.0f, 1e-6f);
            EXPECT_FLOAT_EQ(modFromKnob(t, i, 0.0f), k.min);
            EXPECT_FLOAT_EQ(modFromKnob(t, i, 1.0f), k.max);

            if (k.kind == kKnobContinuous)
            {
                // Ten positions from 0.05 to about 0.95. The ends are checked on the lines above.
                for (float pos = 0.05f; pos < 1.0f; pos += 0.1f)
                    EXPECT_NEAR(modToKnob(t, i, modFromKnob(t, i, pos)), pos, 1e-4f) << pos;
            }
            else
            {
                // Stepped knobs must come back exactly, not nearly. For DIVIDE, 1 .. 16, the value
                // 5 lies at 4 / 15 of the travel, and rounding has to give 5 again.
                for (float v = k.min; v <= k.max; v += 1.0f)
                    EXPECT_EQ(modFromKnob(t, i, modToKnob(t, i, v)), v);
            }
        }
    }
}

TEST(KnobMap, StatedPositionsClampingAndRounding)
{
    struct Row
    {
        ModuleType type;
        int knob;
        // A tolerance of 0 asks for the exact value, as for knobs that round and positions that
        // clamp. In toRows the roles change: value goes in and position is expected.
        float position, value, tolerance;
    };
    // modFromKnob(position) == value, and (for continuous knobs) back again.
    const Row fromRows[] = {
        {kFilter, 1, 0.25f, 58.8f, 0.1f},                                     // CUTOFF, skewed
        {kFilter, 1, 0.75f, 5487.0f, 2.0f}, {kLfo, 1, 0.25f, 0.098f, 0.001f}, // RATE
        {kOsc, 2, 0.25f, -18.0f, 1e-4f}, // PITCH: centre 0 in a symmetric range, linear
        {kOsc, 1, 0.5f, 4.0f, 0.0f},     // WAVE: 3.5 rounds away from zero
        {kFilter, 0, 0.3f, 2.0f, 0.0f},  // TYPE: 1.5 rounds up
        {kSine, 2, 0.49f, 0.0f, 0.0f},   // KEY
        {kSine, 2, 0.5f, 1.0f, 0.0f},       {kSteps, 8, 0.6f, 5.0f, 0.0f},  // LENGTH 1 + 4.2
        {kFilter, 1, -3.0f, 20.0f, 0.0f},                                   // positions clamp
        {kFilter, 1, 7.0f, 20000.0f, 0.0f}, {kNoise, 5, 0.4f, 0.4f, 1e-6f}, // blank slot: 0..1 linear
    };
    for (const auto& r : fromRows)
    {
        SCOPED_TRACE(std::string(getModuleSpec(r.type).name) + " knob " + std::to_string(r.knob) + " @ " +
                     std::to_string(r.position));
        // The skewed rows fit a power curve. CUTOFF's centre lies at (900 - 20) / 19980 = 0.0440
        // of the range at half travel; at a quarter of the travel that share is squared, 0.00194,
        // which gives 20 + 38.8 = 58.8.
        EXPECT_NEAR(modFromKnob(r.type, r.knob, r.position), r.value, r.tolerance);
    }

    const Row toRows[] = {
        {kFilter, 1, 0.5f, 900.0f, 1e-5f},  {kFilter, 1, 0.0f, 5.0f, 0.0f},        // values clamp
        {kFilter, 1, 1.0f, 30000.0f, 0.0f}, {kDrive, 1, 1.0f / 3.0f, 1.0f, 1e-6f}, // choice maps linearly
        {kNoise, 5, 0.4f, 0.4f, 1e-6f},     {kFold, 0, 0.5f, 3.0f, 1e-5f},
    };
    for (const auto& r : toRows)
    {
        SCOPED_TRACE(std::string(getModuleSpec(r.type).name) + " knob " + std::to_string(r.knob) + " = " +
                     std::to_string(r.value));
        // Values outside the range are clamped first: 5 Hz is below CUTOFF's 20 and gives 0, and
        // 30000 gives 1. The centre of FOLD, 3, gives 0.5.
        EXPECT_NEAR(modToKnob(r.type, r.knob, r.value), r.position, r.tolerance);
    }

    // Out-of-range type and knob indices read the clamped knob.
    EXPECT_EQ(modToKnob(-4, 0, 2.0f), modToKnob(kOsc, 0, 2.0f));
    // The type 40 is read as OUT and the knob 13 as 11, the last slot, which is blank for OUT.
    EXPECT_EQ(modFromKnob(40, 13, 0.3f), modFromKnob(kOut, 11, 0.3f));
}

TEST(KnobMap, MapsAllocateNothing)
{
    // Has to come before the scope opens, or any allocation made while building the table would be
    // counted against the maps.
    getModuleSpec(0); // the table is built before any audio runs
    float sink = 0.0f;
    // Nothing but the maps runs between here and the count. A trace or a message inside the loop
    // would build strings, and their allocations would be counted too.
    vorl::test::AllocationScope scope;
    // Goes through all kMaxKnobs slots, blank ones included. For CUTOFF, 0.3 lies below the range
    // and gives position 0, so the way back starts from 0.1.
    for (int t = 0; t < kNumModuleTypes; ++t)
        for (int i = 0; i < kMaxKnobs; ++i)
            sink += modFromKnob(t, i, modToKnob(t, i, 0.3f) + 0.1f);
    EXPECT_EQ(scope.count(), 0u);
    // Uses the sum, so the calls in the loop have a result that is needed, and shows that no map
    // gave an infinity or a NaN.
    EXPECT_TRUE(std::isfinite(sink));
}

} // namespace
