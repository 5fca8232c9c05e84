/*
 * Pins down the table of 227 parameters and the curves that map their values to knob positions.
 * Entries 0 to 191 are four blocks of 48 slots, one block per wind, and 192 to 226 are shared, so
 * slot k of wind w is entry 48 * w + k and a bare slot constant names NORTE's entry. The first
 * tests check the table by itself, the next ones tie its slots to modules of the default patch
 * through kBindings, and the last ones check that toKnob and fromKnob undo each other and clamp
 * bad input.
 */
#include "engines/freskavi/WindParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{

using namespace vorl::freskavi;

// In the order of the wind blocks: index w names the entries from 48 * w on.
const char* const kWinds[] = {"NORTE", "SUR", "ORIENTE", "PONIENTE"};

TEST(WindParams, EveryEntryIsWellFormedAndUnique)
{
    std::set<juce::String> ids, names;
    for (int i = 0; i < kNumWindParams; ++i)
    {
        SCOPED_TRACE(i);
        const auto& p = getParamSpec(i);
        EXPECT_TRUE(p.id.isNotEmpty());
        EXPECT_TRUE(p.name.isNotEmpty());
        EXPECT_EQ(p.name, p.name.toUpperCase());
        // insert reports false in `second` when the value is already present, so a duplicate fails
        // at the entry that repeats it.
        EXPECT_TRUE(ids.insert(p.id).second) << p.id;
        EXPECT_TRUE(names.insert(p.name).second) << p.name;
        EXPECT_LT(p.min, p.max);
        EXPECT_GE(p.defaultValue, p.min);
        EXPECT_LE(p.defaultValue, p.max);
        // A centre bends the knob's travel, which only real entries may have; 0 stands for none.
        // The other kinds hold whole numbers stored as floats, so their defaults must have no
        // fraction.
        if (p.kind != kKindReal)
        {
            EXPECT_EQ(p.centre, 0.0f);
            EXPECT_EQ(p.defaultValue, std::trunc(p.defaultValue));
        }
        if (p.kind == kKindChoice)
        {
            EXPECT_EQ(p.min, 0.0f);
            // A choice's value is the index of its name, so the range has to end at the last name:
            // twelve names give 0 to 11.
            EXPECT_EQ((float)p.choices.size() - 1.0f, p.max);
        }
        else
        {
            EXPECT_TRUE(p.choices.isEmpty());
        }
        if (p.kind == kKindToggle)
        {
            EXPECT_EQ(p.min, 0.0f);
            EXPECT_EQ(p.max, 1.0f);
            EXPECT_TRUE(p.suffix.isEmpty());
        }
    }
    // 4 * 48 wind slots plus 35 shared entries. Adding a parameter means changing this number.
    EXPECT_EQ(ids.size(), 227u);
}

TEST(WindParams, EveryWindRepeatsNortesSlots)
{
    for (int w = 1; w < kNumWinds; ++w)
    {
        for (int k = 0; k < kSlotsPerWind; ++k)
        {
            SCOPED_TRACE(testing::Message() << "wind " << w << " slot " << k);
            const auto& norte = getParamSpec(k);
            const auto& p = getParamSpec(kSlotsPerWind * w + k);
            // The prefixes are asserted first because the lines below cut them off by length: 2
            // characters for the id, 5 for the name. The space after NORTE stays, so "NORTE
            // CUTOFF" becomes "SUR CUTOFF".
            ASSERT_TRUE(norte.id.startsWith("l1"));
            ASSERT_TRUE(norte.name.startsWith("NORTE "));
            EXPECT_EQ(p.id, "l" + juce::String(w + 1) + norte.id.substring(2));
            EXPECT_EQ(p.name, juce::String(kWinds[w]) + norte.name.substring(5));
            EXPECT_EQ(p.suffix, norte.suffix);
            EXPECT_EQ(p.kind, norte.kind);
            EXPECT_EQ(p.min, norte.min);
            EXPECT_EQ(p.max, norte.max);
            EXPECT_EQ(p.centre, norte.centre);
            EXPECT_EQ(p.choices, norte.choices);
            // The on switch is the one slot whose default may differ: NORTE starts on, the other
            // three off.
            if (k != slotOn)
            {
                EXPECT_EQ(p.defaultValue, norte.defaultValue);
            }
        }
    }
}

// One expected row of the table. A centre of 0 means none, except where 0 lies off the middle of
// the range, as for OUT, and numChoices is 0 for anything but a choice.
struct EntryCase
{
    int index;
    const char* id;
    const char* name;
    int kind;
    float min, max, def, centre;
    const char* suffix;
    int numChoices;
};

TEST(WindParams, EntriesMatchTheirRows)
{
    // Rows are sampled from each section, with indices written as plain numbers so that an
    // inserted or moved entry shows up at once. Index 167 is 3 * 48 + 23, the cutoff of the fourth
    // wind. The morph sources default to their own position, 0 to 7, so each starts on a different
    // source.
    const EntryCase cases[] = {
        {0, "l1On", "NORTE ON", kKindToggle, 0, 1, 1, 0, "", 0},
        {48, "l2On", "SUR ON", kKindToggle, 0, 1, 0, 0, "", 0},
        {96, "l3On", "ORIENTE ON", kKindToggle, 0, 1, 0, 0, "", 0},
        {144, "l4On", "PONIENTE ON", kKindToggle, 0, 1, 0, 0, "", 0},
        {3, "l1Octave", "NORTE OCTAVE", kKindInteger, -3, 3, 0, 0, "oct", 0},
        {6, "l1VoiceMode", "NORTE VOICE", kKindChoice, 0, 2, 0, 0, "", 3},
        {7, "l1Voices", "NORTE VOICES", kKindInteger, 1, 16, 8, 0, "", 0},
        {10, "l1Glide", "NORTE GLIDE", kKindReal, 0, 2000, 0, 250, "ms", 0},
        {11, "l1Bend", "NORTE BEND", kKindInteger, 0, 24, 2, 0, "st", 0},
        {12, "l1OscMode", "NORTE OSC MODE", kKindChoice, 0, 3, 0, 0, "", 4},
        {13, "l1OscWave", "NORTE OSC WAVE", kKindInteger, 0, 7, 0, 0, "", 0},
        {14, "l1OscPitch", "NORTE OSC PITCH", kKindReal, -36, 36, 0, 0, "st", 0},
        {21, "l1NoiseLevel", "NORTE NOISE", kKindReal, 0, 1, 0, 0, "", 0},
        {22, "l1FltType", "NORTE FILTER TYPE", kKindChoice, 0, 5, 1, 0, "", 6},
        {23, "l1Cutoff", "NORTE CUTOFF", kKindReal, 20, 20000, 2400, 900, "Hz", 0},
        {24, "l1Res", "NORTE RESONANCE", kKindReal, 0, 1, 0.2f, 0, "", 0},
        {26, "l1FltEnv", "NORTE FILTER ENV", kKindReal, -1, 1, 0.3f, 0, "", 0},
        {29, "l1FA", "NORTE FILTER ATTACK", kKindReal, 0.5f, 20000, 2, 300, "ms", 0},
        {30, "l1FD", "NORTE FILTER DECAY", kKindReal, 1, 20000, 500, 600, "ms", 0},
        {31, "l1FS", "NORTE FILTER SUSTAIN", kKindReal, 0, 1, 0.3f, 0, "", 0},
        {32, "l1FR", "NORTE FILTER RELEASE", kKindReal, 1, 20000, 400, 700, "ms", 0},
        {33, "l1AA", "NORTE AMP ATTACK", kKindReal, 0.5f, 20000, 3, 300, "ms", 0},
        {34, "l1AD", "NORTE AMP DECAY", kKindReal, 1, 20000, 600, 600, "ms", 0},
        {37, "l1AVel", "NORTE AMP VEL", kKindReal, 0, 1, 0.4f, 0, "", 0},
        {39, "l1LfoRate", "NORTE LFO RATE", kKindReal, 0.02f, 50, 2, 2, "Hz", 0},
        {40, "l1LfoSync", "NORTE LFO SYNC", kKindChoice, 0, 11, 0, 0, "", 12},
        {41, "l1LfoDest", "NORTE LFO DEST", kKindChoice, 0, 5, 1, 0, "", 6},
        {42, "l1LfoAmount", "NORTE LFO AMOUNT", kKindReal, 0, 1, 0, 0, "", 0},
        {45, "l1ArpRate", "NORTE ARP RATE", kKindChoice, 0, 5, 3, 0, "", 6},
        {46, "l1ArpOct", "NORTE ARP OCTAVES", kKindInteger, 1, 4, 1, 0, "", 0},
        {47, "l1ArpGate", "NORTE ARP GATE", kKindReal, 0.05f, 1, 0.5f, 0, "", 0},
        {167, "l4Cutoff", "PONIENTE CUTOFF", kKindReal, 20, 20000, 2400, 900, "Hz", 0},
        {191, "l4ArpGate", "PONIENTE ARP GATE", kKindReal, 0.05f, 1, 0.5f, 0, "", 0},
        {192, "macro1", "MACRO 1", kKindReal, 0, 1, 0, 0, "", 0},
        {194, "morph1Source", "MORPH 1 SOURCE", kKindChoice, 0, 7, 0, 0, "", 8},
        {197, "morph4Source", "MORPH 4 SOURCE", kKindChoice, 0, 7, 3, 0, "", 8},
        {201, "morph8Source", "MORPH 8 SOURCE", kKindChoice, 0, 7, 7, 0, "", 8},
        {202, "hold", "HOLD", kKindToggle, 0, 1, 0, 0, "", 0},
        {203, "tempo", "TEMPO", kKindReal, 40, 240, 110, 110, "BPM", 0},
        {206, "echoTime", "ECHO TIME", kKindChoice, 0, 12, 8, 0, "", 13},
        {207, "echoFeedback", "ECHO FEEDBACK", kKindReal, 0, 1, 0.45f, 0, "", 0},
        {209, "spaceOn", "SPACE", kKindToggle, 0, 1, 1, 0, "", 0},
        {212, "spaceDecay", "SPACE DECAY", kKindReal, 0.2f, 30, 3, 3, "s", 0},
        {214, "width", "WIDTH", kKindReal, 0, 2, 1, 0, "", 0},
        {215, "output", "OUT", kKindReal, -24, 12, 0, 0, "dB", 0},
        {219, "marolaRoute", "ROUTE", kKindChoice, 0, 6, 0, 0, "", 7},
        {221, "marolaTideRate", "TIDE RATE", kKindChoice, 0, 8, 4, 0, "", 9},
        {223, "marolaCrossing", "CROSSING", kKindChoice, 0, 8, 4, 0, "", 9},
        {226, "marolaPadY", "PAD Y", kKindReal, 0, 1, 0, 0, "", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        const auto& p = getParamSpec(c.index);
        EXPECT_EQ(p.id, c.id);
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_FLOAT_EQ(p.min, c.min);
        EXPECT_FLOAT_EQ(p.max, c.max);
        EXPECT_FLOAT_EQ(p.defaultValue, c.def);
        EXPECT_FLOAT_EQ(p.centre, c.centre);
        EXPECT_EQ(p.suffix, c.suffix);
        EXPECT_EQ(p.choices.size(), c.numChoices);
    }
}

// The order matters as much as the names: a value is stored as an index, so moving a name would
// change what existing values mean.
TEST(WindParams, ChoiceNamesInIndexOrder)
{
    const juce::StringArray morphSources{"WHEEL",   "VELOCITY", "PRESSURE", "EXPRESSION",
                                         "MACRO 1", "MACRO 2",  "KEY",      "SUSTAIN"};
    // Relies on the eight sources lying next to each other, entries 194 to 201.
    for (int g = 0; g < 8; ++g)
        EXPECT_EQ(getParamSpec(paramMorph1Source + g).choices, morphSources);

    EXPECT_EQ(getParamSpec(slotLfoDest).choices,
              juce::StringArray({"OFF", "PITCH", "CUTOFF", "SHAPE", "AMP", "PAN"}));
    EXPECT_EQ(getParamSpec(slotFltType).choices,
              juce::StringArray({"LP 12", "LP 24", "LADDER", "BP", "HP", "NOTCH"}));
    EXPECT_EQ(getParamSpec(slotArpMode).choices,
              juce::StringArray({"UP", "DOWN", "UP DOWN", "RANDOM", "AS PLAYED"}));
    const auto& sync = getParamSpec(slotLfoSync).choices;
    EXPECT_EQ(sync[0], "FREE");
    EXPECT_EQ(sync[11], "1/16T");
    const auto& echoTime = getParamSpec(paramEchoTime).choices;
    EXPECT_EQ(echoTime[8], "1/8D");
    EXPECT_EQ(echoTime[12], "1 BAR");
    EXPECT_EQ(getParamSpec(paramMarolaTideShape).choices,
              juce::StringArray({"SINE", "RAMP", "STEP", "HOLD"}));
}

// The constants and the table are kept in step by hand-picked samples here; an entry inserted in
// the table without its constant would shift the ones after it and fail.
TEST(WindParams, SharedIndexConstantsNameTheirEntries)
{
    const std::pair<int, const char*> cases[] = {
        {paramMacro1, "macro1"},         {paramMacro2, "macro2"},     {paramHold, "hold"},
        {paramTempo, "tempo"},           {paramEchoOn, "echoOn"},     {paramSpaceOn, "spaceOn"},
        {paramSpaceDecay, "spaceDecay"}, {paramWidth, "width"},       {paramOutput, "output"},
        {paramMixLock, "mixLock"},       {paramMarolaOn, "marolaOn"}, {paramMarolaPadY, "marolaPadY"},
    };
    for (const auto& [index, id] : cases)
        EXPECT_EQ(getParamSpec(index).id, id) << index;
    EXPECT_EQ(getParamSpec(slotArpGate).id, "l1ArpGate");
    EXPECT_EQ(getParamSpec(slotAD).id, "l1AD");
}

TEST(WindParams, BindingsFollowTheFrontPanelLayout)
{
    // A run of neighbouring slots that drives neighbouring knobs of one module role.
    struct Span
    {
        int firstSlot, lastSlot;
        Role role;
        int firstKnob;
    };
    // The LFO is split in two because slot 41, its destination, drives no knob, while slot 42 goes
    // on with knob 3. Slots outside the spans are not bound at all.
    const Span spans[] = {
        {12, 19, kRoleOsc, 0},       {20, 21, kRoleNoise, 0},  {22, 28, kRoleFilter, 0},
        {29, 32, kRoleFilterEnv, 0}, {33, 37, kRoleAmpEnv, 0}, {38, 40, kRoleLfo, 0},
        {42, 42, kRoleLfo, 3},
    };
    std::array<Binding, kSlotsPerWind> expected;
    // Unbound is the starting state, so a slot that gains a binding without being listed above
    // fails too.
    expected.fill({kRoleNone, -1});
    for (const auto& s : spans)
        for (int k = s.firstSlot; k <= s.lastSlot; ++k)
            expected[(size_t)k] = {s.role, s.firstKnob + k - s.firstSlot};

    // Collects role and knob together, since the same knob number occurs in several roles. Two
    // slots on one knob would overwrite each other.
    std::set<std::pair<int, int>> pairs;
    for (int k = 0; k < kSlotsPerWind; ++k)
    {
        EXPECT_EQ(kBindings[(size_t)k].role, expected[(size_t)k].role) << k;
        EXPECT_EQ(kBindings[(size_t)k].knob, expected[(size_t)k].knob) << k;
        if (kBindings[(size_t)k].role != kRoleNone)
        {
            EXPECT_TRUE(pairs.insert({kBindings[(size_t)k].role, kBindings[(size_t)k].knob}).second) << k;
        }
    }
    // The span lengths added up: 8 + 2 + 7 + 4 + 5 + 3 + 1.
    EXPECT_EQ(pairs.size(), 30u);
}

// A front-panel slot is a copy of the knob it drives, with the default patch's
// value, not the type's default, as its default.
TEST(WindParams, FrontSlotsCopyTheKnobTheyDrive)
{
    const Patch patch = makeDefaultPatch();
    for (int k = 0; k < kSlotsPerWind; ++k)
    {
        const Binding b = kBindings[(size_t)k];
        if (b.role == kRoleNone)
            continue;
        SCOPED_TRACE(k);
        // Takes the first module with the role; the null test in the loop keeps a later one from
        // replacing it. The pointer stays valid because the patch is not changed while it is in
        // use.
        const Module* module = nullptr;
        for (const auto& m : patch.modules)
            if (m.role == b.role && module == nullptr)
                module = &m;
        // Must stop the test here, as the lines below read through the pointer. The check of the
        // knob number likewise comes before it is used as an index.
        ASSERT_NE(module, nullptr);
        const auto& spec = getModuleSpec(module->type);
        ASSERT_LT(b.knob, spec.numKnobs);
        const auto& knob = spec.knobs[(size_t)b.knob];

        // One patch serves all four winds, so each wind's slot is compared with the same module.
        for (int w = 0; w < kNumWinds; ++w)
        {
            const auto& p = getParamSpec(kSlotsPerWind * w + k);
            EXPECT_EQ(p.min, knob.min);
            EXPECT_EQ(p.max, knob.max);
            EXPECT_EQ(p.centre, knob.centre);
            EXPECT_EQ(p.suffix, knob.unit);
            EXPECT_EQ(p.choices, getChoices(module->type, b.knob));
            EXPECT_EQ(p.defaultValue, module->p[(size_t)b.knob]);
            // Translates between two separate sets of constants: the knob's kind is the index,
            // counted as real, choice, toggle, integer, and the parameter's kind is the entry.
            const int kindOfKnob[] = {kKindReal, kKindChoice, kKindToggle, kKindInteger};
            EXPECT_EQ(p.kind, kindOfKnob[knob.kind]);
        }
    }
    // The envelopes' defaults are the default patch's, not the ENV type's.
    EXPECT_EQ(getParamSpec(slotFD).defaultValue, 500.0f);
    EXPECT_EQ(getParamSpec(slotFR).defaultValue, 400.0f);
    EXPECT_EQ(getParamSpec(slotAA).defaultValue, 3.0f);
}

// The exponent expected for one entry's curve, where position is the fraction of the range raised
// to `skew`.
struct SkewCase
{
    int index;
    float skew;
};

TEST(WindKnobs, SkewsPutTheCentreAtHalfTravel)
{
    // Position of the value a quarter of the way along the range is 0.25^skew.
    const SkewCase cases[] = {
        {slotGlide, 1.0f / 3.0f},
        {slotCutoff, 0.22198f},
        {paramTempo, 0.66025f},
        {paramSpaceDecay, 0.29310f},
        {paramOutput, 1.7095115f},
        // Symmetric ranges about a centre of 0 stay linear.
        {slotPan, 1.0f},
        {slotOscPitch, 1.0f},
        {slotOscFine, 1.0f},
        {slotFltEnv, 1.0f},
        // Only real entries are skewed.
        {slotVoices, 1.0f},
        {slotOn, 1.0f},
        {paramEchoTime, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        const auto& p = getParamSpec(c.index);
        const float quarter = p.min + (p.max - p.min) * 0.25f;
        EXPECT_NEAR(toKnob(c.index, quarter), std::pow(0.25f, c.skew), 2e-5f);
    }

    for (int i = 0; i < kNumWindParams; ++i)
    {
        const auto& p = getParamSpec(i);
        // Skips entries without a real centre. A range of 0 to 1 with centre 0 drops out because 0
        // is not strictly inside it, while OUT, from -24 to 12, stays in.
        if (p.kind != kKindReal || !(p.min < p.centre && p.centre < p.max))
            continue;
        SCOPED_TRACE(i);
        EXPECT_NEAR(toKnob(i, p.centre), 0.5f, 1e-5f);
        // The tolerance grows with the centre, as float error does; the fixed part is needed where
        // the centre is 0.
        EXPECT_NEAR(fromKnob(i, 0.5f), p.centre, std::abs(p.centre) * 1e-5f + 1e-5f);
    }
}

// Unlike SkewCase this goes from position to value, each row with a tolerance suited to the size
// of its value.
struct FromKnobCase
{
    int index;
    float position;
    float value;
    float tolerance;
};

TEST(WindKnobs, KnownPositions)
{
    // GLIDE inverts its exponent 1/3 by cubing: 2000 * 0.25^3 = 31.25 and 2000 * 0.75^3 = 843.75.
    // VOICES is linear, 1 + 15 * 0.5 = 8.5, so a caller that needs a whole number must round it.
    const FromKnobCase cases[] = {
        {slotGlide, 0.25f, 31.25f, 1e-3f}, {slotGlide, 0.75f, 843.75f, 1e-2f},
        {paramTempo, 0.25f, 64.5f, 1e-2f}, {slotCutoff, 0.25f, 58.76f, 1e-2f},
        {slotVoices, 0.5f, 8.5f, 0.0f}, // not snapped
        {slotOctave, 0.5f, 0.0f, 0.0f},    {paramOutput, 0.5f, 0.0f, 1e-4f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(fromKnob(c.index, c.position), c.value, c.tolerance) << c.index << " at " << c.position;

    EXPECT_NEAR(toKnob(slotCutoff, 900.0f), 0.5f, 1e-6f);
    // The fourth wind's slot must use the same curve as the first one's.
    EXPECT_NEAR(toKnob(kSlotsPerWind * 3 + slotCutoff, 900.0f), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(toKnob(slotOn, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(toKnob(slotOn, 0.0f), 0.0f);
    // Choices are spread evenly over the travel: index 1 of 0 to 5 sits at 1/5.
    EXPECT_FLOAT_EQ(toKnob(slotFltType, 1.0f), 0.2f);
}

TEST(WindKnobs, RoundTripEveryEntry)
{
    const float positions[] = {0.0f, 0.05f, 0.25f, 0.5f, 0.8f, 1.0f};
    for (int i = 0; i < kNumWindParams; ++i)
    {
        SCOPED_TRACE(i);
        const auto& p = getParamSpec(i);
        // The ends are compared exactly, as a value a rounding error outside the range would break
        // code that trusts its limits.
        EXPECT_EQ(fromKnob(i, 0.0f), p.min);
        EXPECT_EQ(fromKnob(i, 1.0f), p.max);
        for (float pos : positions)
            EXPECT_NEAR(toKnob(i, fromKnob(i, pos)), pos, 1e-4f) << pos;
    }
}

// Both the index and the value are held in range. Index -1 reads entry 0 and anything from 227 on
// reads entry 226, so a wrong index yields a valid entry instead of a read outside the table.
TEST(WindKnobs, OutOfRangeInputsAreClamped)
{
    EXPECT_EQ(getParamSpec(-1).id, "l1On");
    EXPECT_EQ(getParamSpec(227).id, "marolaPadY");
    EXPECT_EQ(getParamSpec(100000).id, "marolaPadY");
    EXPECT_FLOAT_EQ(toKnob(-1, 0.3f), toKnob(0, 0.3f));
    EXPECT_FLOAT_EQ(toKnob(227, 0.3f), toKnob(226, 0.3f));
    EXPECT_FLOAT_EQ(fromKnob(1000, 0.7f), fromKnob(226, 0.7f));

    // In values CUTOFF runs from 20 to 20000 and in positions from 0 to 1; input beyond either end
    // gives exactly that end.
    EXPECT_EQ(toKnob(slotCutoff, 5.0f), 0.0f);
    EXPECT_EQ(toKnob(slotCutoff, 30000.0f), 1.0f);
    EXPECT_EQ(fromKnob(slotCutoff, -1.0f), 20.0f);
    EXPECT_EQ(fromKnob(slotCutoff, 2.0f), 20000.0f);

    // A NaN from a broken modulation chain must not travel on.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN compares false with everything, so an ordinary clamp built on comparisons can let it
    // through. It has to end up at the bottom of the range, whereas infinity is ordered and clamps
    // to the top.
    EXPECT_EQ(toKnob(slotCutoff, nan), 0.0f);
    EXPECT_EQ(fromKnob(slotCutoff, nan), 20.0f);
    EXPECT_EQ(toKnob(slotCutoff, std::numeric_limits<float>::infinity()), 1.0f);
}

} // namespace
