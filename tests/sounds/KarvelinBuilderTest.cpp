// THE KARVELIN's factory builder and the rules its build runs: the starting
// point by category, LFOs and destinations by name, the voice-count fix, the
// output trims and the import of a wind sound, each on small fixtures.

#include "sounds/KarvelinBuilder.h"

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace vorl::karvelin;

// Expectations read the table through this, so a changed default moves both sides of a comparison
// and only the builder's own changes are tested.
float defaultOf(int index)
{
    return getParamSpec(index).defaultValue;
}

// Silenced means three things at once: destination row 0, amount 0.5 and 32 zero steps. The steps
// of lane 1 fill indices 33 to 64, so `33 + s` ends at 64 and lane 2's first step at 65 stays out.
bool lane1Silenced(const Preset& p)
{
    bool flat = true;
    for (int s = 0; s < 32; ++s)
        flat = flat && p.values[static_cast<size_t>(33 + s)] == 0.0f;
    return p.values[5] == 0.0f && p.values[6] == 0.5f && flat;
}

// Runs the constructor alone, before any LFO, trim or voice fix, and checks both what a category
// changes and that the rest of the table is left as it was.
TEST(KarvelinBuilder, StartingPointByCategory)
{
    struct Case
    {
        const char* category;
        float voiceMode;
        bool silenced;
    };
    // Categories match by exact text. "bass" and "BASS " miss the group that starts at mode 0, and
    // "init" misses the exception that keeps lane 1. Unknown, empty and null categories share the
    // fallback of mode 6 with lane 1 silenced.
    const Case cases[] = {
        {"BASS", 0, true},   {"LEAD", 0, true},  {"SEQUENCE", 0, true}, {"PERC", 0, true},  {"PAD", 6, true},
        {"EVOLVE", 6, true}, {"PLUCK", 6, true}, {"DRONE", 6, true},    {"INIT", 6, false}, {"bass", 6, true},
        {"BASS ", 6, true},  {"init", 6, true},  {"", 6, true},         {nullptr, 6, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.category != nullptr ? c.category : "(null)");
        const B b("Name", c.category);
        EXPECT_EQ(b.name, "Name");
        EXPECT_EQ(b.category, c.category != nullptr ? juce::String(c.category) : juce::String());
        EXPECT_EQ(b.values[param::voiceMode], c.voiceMode);
        EXPECT_EQ(lane1Silenced(b), c.silenced);
        EXPECT_FALSE(b.windRack);
        EXPECT_TRUE(b.rack == vorl::freskavi::makeDefaultRack());

        // Nothing else moves from the table's defaults.
        for (int i = 0; i < kNumParams; ++i)
        {
            // These are the values a category may move, already checked above. A new category rule
            // that touches another index has to be skipped here too, or this loop fails.
            if (i == param::voiceMode || i == 5 || i == 6 || (i >= 33 && i <= 64))
                continue;
            EXPECT_EQ(b.values[static_cast<size_t>(i)], defaultOf(i)) << getParamSpec(i).id;
        }
    }

    // INIT keeps the table's lane 1 figure, which is not flat.
    const B init("INIT", "INIT");
    EXPECT_EQ(init.values[5], defaultOf(5));
    EXPECT_EQ(init.values[6], defaultOf(6));
    // Keeps the INIT checks meaningful: if the table's destination were 0, that value could not
    // tell an untouched lane 1 from a silenced one.
    EXPECT_NE(defaultOf(5), 0.0f);

    // A null name must give an empty string, as a null category does.
    const B nameless(nullptr, "PAD");
    EXPECT_TRUE(nameless.name.isEmpty());
}

// An LFO owns five neighbouring values: on, wave, rate, target and depth, from index 389 + 5n. LFO
// numbers count from 0 here and from 1 in the ids, so n = 2 covers 399 to 403, starting at
// "lfo3On".
TEST(KarvelinBuilder, LfoSetsItsFiveValuesAndChains)
{
    struct Case
    {
        int n;
        const char* target;
        float row;
    };
    // Targets are rows of the LFO's own list, not of the lane destinations: CUTOFF is row 0 here
    // but row 18 for `destIndex`. A name that is not found also gives row 0, so a misspelt target
    // plays on CUTOFF instead of being switched off.
    const Case cases[] = {
        {0, "CUTOFF", 0}, {1, "SCAN 4", 12},  {2, "LANE 4 AMOUNT", 25}, {3, "WIDTH", 30},
        {0, "cutoff", 0}, {1, "SCAN 4 ", 0},  {2, "NORTE CUTOFF", 0},   {3, "", 0},
        {3, nullptr, 0},  {2, "FB DAMP", 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target != nullptr ? c.target : "(null)");
        B b("Lfo", "PAD");
        // Copied before the call, because `lfo` changes the builder in place and the comparison
        // below needs the old values.
        const B before = b;
        B& same = b.lfo(c.n, lfoRamp, bars16, c.target, -0.45f);
        // The same address, not an equal copy: chained calls would otherwise write to a temporary
        // and lose their settings.
        EXPECT_EQ(&same, &b);

        const int first = 389 + 5 * c.n;
        for (int i = 0; i < kNumParams; ++i)
        {
            const size_t k = static_cast<size_t>(i);
            if (i < first || i > first + 4)
            {
                EXPECT_EQ(b.values[k], before.values[k]) << getParamSpec(i).id;
            }
        }
        // Ties the index arithmetic to the table, so a renumbered table fails here by id and not
        // only through odd values.
        EXPECT_EQ(getParamSpec(first).id, "lfo" + juce::String(c.n + 1) + "On");
        EXPECT_EQ(b.values[static_cast<size_t>(first)], 1.0f);
        EXPECT_EQ(b.values[static_cast<size_t>(first + 1)], 4.0f);
        EXPECT_EQ(b.values[static_cast<size_t>(first + 2)], 11.0f);
        EXPECT_EQ(b.values[static_cast<size_t>(first + 3)], c.row);
        EXPECT_EQ(b.values[static_cast<size_t>(first + 4)], -0.45f);
    }

    // Calls chain, each on its own LFO.
    B b("Chain", "DRONE");
    b.lfo(0, lfoSine, rate1_32, "RING", 0.1f).lfo(3, lfoDrift, bar1, "SPREAD", 0.2f);
    EXPECT_EQ(b.values[param::lfo(0, param::lfoTarget)], 13.0f);
    EXPECT_EQ(b.values[param::lfo(3, param::lfoTarget)], 29.0f);
    // LFO 2 lies between the two that were set, so a wrong stride would be likely to touch it.
    EXPECT_EQ(b.values[param::lfo(1, param::lfoOn)], 0.0f);
}

// The lookup is by exact, case-sensitive name. A name that is not in the list gives 0, the same
// row as OFF, so a caller cannot tell a typing error from a deliberate OFF.
TEST(KarvelinBuilder, DestinationsByName)
{
    const std::pair<const char*, int> cases[] = {
        {"OFF", 0},         {"PITCH", 1},         {"OSC 2 PITCH", 3}, {"SCAN 3", 10},
        {"CUTOFF", 18},     {"RESONANCE", 19},    {"AMP", 29},        {"LANE 1 AMOUNT", 37},
        {"OSC 2 FINE", 41}, {"PONIENTE PAN", 61}, {"NOT A ROW", 0},   {"cutoff", 0},
    };
    for (const auto& [name, row] : cases)
    {
        EXPECT_EQ(destIndex(name), row) << name;
    }
}

// The fix lowers the voice mode until voices times unison fit into 32, and leaves unison alone.
// POLY 32 with unison 2 would need 64, so it drops to POLY 16, where 16 x 2 = 32 just fits. With
// unison 3, POLY 16 would need 48, so mode 4 comes out.
TEST(KarvelinBuilder, VoiceCountFix)
{
    struct Case
    {
        float mode, unison, fixed;
    };
    // Fractions are cut before the rule runs: unison 2.9 counts as 2 and gives mode 5, where 3
    // would give 4. A mode that already fits keeps its written value, as 5.9 does. Unison 33 is
    // over 32 even for a single voice, and the result is still mode 4, not lower.
    const Case cases[] = {
        {6, 1, 6},    {6, 2, 5},    {6, 3, 4},       {6, 4, 4}, // POLY 32
        {5, 2, 5},    {5, 3, 4},    {5, 4, 4},                  // POLY 16
        {4, 4, 4},    {3, 4, 3},    {2, 4, 2},                  // 32 voices or fewer
        {0, 4, 0},    {1, 4, 1},    {7, 4, 7},                  // MONO, LEGATO, UNISON
        {6, 0, 6},    {6, -3, 6},                               // below 2 counts as 1
        {6, 2.9f, 5}, {6.7f, 2, 5}, {5.9f, 2, 5.9f},            // truncated
        {8, 4, 8},    {9, 33, 4},                               // above 7 counts as UNISON
        {-1, 4, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", unison " << c.unison);
        Preset p;
        p.values[param::voiceMode] = c.mode;
        p.values[param::unison] = c.unison;
        fixVoiceCount(p);
        EXPECT_EQ(p.values[param::voiceMode], c.fixed);
        EXPECT_EQ(p.values[param::unison], c.unison);
    }
}

// A trim replaces the output and is not added to it: Beta goes from 7 to -2, not to 5. Later rows
// overwrite earlier ones, so Alpha ends at -3.25.
TEST(KarvelinBuilder, TrimsByExactNameLastRowWins)
{
    const Trim rows[] = {{"Alpha", 1.5f}, {"Beta", -2}, {"Alpha", -3.25f}, {"", 9}};
    const std::pair<const char*, float> cases[] = {
        {"Alpha", -3.25f}, {"Beta", -2}, {"alpha", 7}, {"Alpha ", 7}, {"Gamma", 7}, {"", 9},
    };
    for (const auto& [name, out] : cases)
    {
        Preset p;
        p.name = name;
        // No trim row holds 7, so finding it afterwards proves that no row matched.
        p.values[param::output] = 7;
        applyTrims(p, rows);
        EXPECT_EQ(p.values[param::output], out) << name;
    }
}

// A wind sound at the wind table's defaults, in the PAD category.
vorl::freskavi::Preset windSound(const char* name = "Viento", const char* category = "PAD")
{
    vorl::freskavi::Preset w;
    w.name = name;
    w.category = category;
    for (int j = 0; j < vorl::freskavi::kNumWindParams; ++j)
        w.values[static_cast<size_t>(j)] = vorl::freskavi::getParamSpec(j).defaultValue;
    w.rack = vorl::freskavi::makeDefaultRack();
    return w;
}

// The winds' values lie in equal blocks, one wind after another, so slot s of wind 2 is at 2 x
// kSlotsPerWind + s. Nothing is checked: a slot at or past kSlotsPerWind would write into the next
// block.
void setWind(vorl::freskavi::Preset& w, int wind, int slot, float value)
{
    w.values[static_cast<size_t>(wind * vorl::freskavi::kSlotsPerWind + slot)] = value;
}

// An empty result means the sound is left out. The category rule needs the exact "INIT" or "FM",
// so "fm" passes. The oscillator rule needs both halves in one wind: on at 0.5 or more, and a mode
// that cuts to 3. So 3.7 is refused, 2.9 is kept, and mode 3 at on 0.49 is kept.
TEST(KarvelinBuilder, ImportSkipsInitFmAndWindsPlayingFm)
{
    using namespace vorl::freskavi;
    struct Case
    {
        const char* category;
        int wind;
        float on, oscMode;
        bool imported;
    };
    const Case cases[] = {
        {"PAD", 0, 1, 0, true},     {"INIT", 0, 1, 0, false},   {"FM", 0, 1, 0, false},
        {"fm", 0, 1, 0, true},      {"PAD", 0, 1, 3, false},    {"PAD", 3, 0.5f, 3, false},
        {"PAD", 2, 0.49f, 3, true}, {"PAD", 1, 1, 3.7f, false}, {"PAD", 1, 1, 2.9f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.category << ", wind " << c.wind << " on " << c.on << " mode " << c.oscMode);
        vorl::freskavi::Preset w = windSound("Viento", c.category);
        setWind(w, c.wind, slotOn, c.on);
        setWind(w, c.wind, slotOscMode, c.oscMode);
        EXPECT_EQ(importWind(w).has_value(), c.imported);
    }
}

// The product index whose id is `id`: found by id, so the import's own map
// is checked against the shared ids.
int productIndexOf(const juce::String& id)
{
    for (int i = 0; i < kNumParams; ++i)
        if (getParamSpec(i).id == id)
            return i;
    // The failure is recorded without leaving the caller, so a usable index must still come back.
    ADD_FAILURE() << "no product parameter " << id;
    return 0;
}

// Checks the import's map value by value, then its clamps, then all the values no wind parameter
// reaches, which must hold their resting values.
TEST(KarvelinBuilder, ImportMapsEveryWindValueByIdWithClamps)
{
    namespace wind = vorl::freskavi;
    wind::Preset w = windSound("Viento", "WINDS");
    for (int j = 0; j < wind::kNumWindParams; ++j)
    {
        const wind::ParamSpec& spec = wind::getParamSpec(j);
        // Gives each value a place strictly inside its range, from 1/6 to 5/6 of the way, changing
        // from one index to the next. For j = 7 it is 3/6, the middle. Neighbours with equal
        // ranges therefore differ, and a swapped pair in the map shows.
        float v = spec.min + (spec.max - spec.min) * static_cast<float>(j % 5 + 1) / 6.0f;
        // Switches and choices hold whole numbers, so their share of the range is rounded.
        w.values[static_cast<size_t>(j)] = spec.kind == wind::kKindReal ? v : std::round(v);
    }
    setWind(w, 0, wind::slotOscMode, 0); // no FM, which would keep it out
    setWind(w, 1, wind::slotOscMode, 1);
    setWind(w, 2, wind::slotOscMode, 2);
    setWind(w, 3, wind::slotOscMode, 0);
    // Out of range both ways, in a wind, among the shared values and at the end.
    setWind(w, 0, wind::slotCutoff, 1.0e6f);
    setWind(w, 1, wind::slotLevel, -4);
    setWind(w, 3, wind::slotArpGate, 2);
    w.values[wind::paramHold] = 3;
    w.values[wind::paramTempo] = -50;
    w.values[wind::paramEchoFeedback] = 1.5f;
    w.values[wind::paramWidth] = 9;
    w.values[wind::paramOutput] = -100;
    w.values[wind::paramMarolaPadY] = 5;
    // Moves the rack away from its default, so an import that merely built a fresh rack would fail
    // the comparison below.
    w.rack.morphs.push_back({1, 6, 1, 3, 0.25f});
    w.rack.patches[2].modules[2].p[4] = 0.125f;

    const std::optional<Preset> imported = importWind(w);
    // Stops here when nothing was imported, since reading an empty optional is undefined.
    ASSERT_TRUE(imported.has_value());
    const Preset& p = *imported;
    EXPECT_EQ(p.name, "Viento");
    EXPECT_EQ(p.category, "WINDS");
    EXPECT_TRUE(p.windRack);
    EXPECT_TRUE(p.rack == w.rack);
    EXPECT_EQ(p.rack.morphs, w.rack.morphs);

    // Marks the product indices a wind value lands on. A second landing on one index fails, and
    // the indices left unmarked are the ones checked against defaults at the end.
    std::vector<bool> reached(kNumParams, false);
    for (int j = 0; j < wind::kNumWindParams; ++j)
    {
        const juce::String id = wind::getParamSpec(j).id;
        const int i = productIndexOf(id);
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(productIndexOfWind(j), i);
        EXPECT_FALSE(reached[static_cast<size_t>(i)]);
        reached[static_cast<size_t>(i)] = true;
        const ParamSpec& spec = getParamSpec(i);
        const float v = w.values[static_cast<size_t>(j)];
        // The limits are the product's, not the wind table's, so a value the winds allow is still
        // cut if the product's range is narrower.
        EXPECT_EQ(p.values[static_cast<size_t>(i)], v < spec.min ? spec.min : (v > spec.max ? spec.max : v));
    }
    EXPECT_FALSE(reached[param::spread]);

    // The clamped ones, by their ranges.
    EXPECT_EQ(p.values[param::wind(0, vorl::freskavi::slotCutoff)],
              getParamSpec(param::wind(0, vorl::freskavi::slotCutoff)).max); // NORTE CUTOFF
    EXPECT_EQ(p.values[param::wind(1, vorl::freskavi::slotLevel)], 0.0f);    // SUR LEVEL
    EXPECT_EQ(p.values[param::hold], 1.0f);
    EXPECT_EQ(p.values[param::tempo], getParamSpec(param::tempo).min);
    EXPECT_EQ(p.values[param::echoFeedback], getParamSpec(param::echoFeedback).max);
    EXPECT_EQ(p.values[param::width], 2.0f);
    EXPECT_EQ(p.values[param::output], -24.0f);
    EXPECT_EQ(p.values[param::marolaPadY], getParamSpec(param::marolaPadY).max); // marolaPadY

    // Everything the winds do not carry: defaults, THE KARVELIN off, lane 1
    // silenced.
    EXPECT_EQ(p.values[param::spread], 0.5f);
    EXPECT_EQ(p.values[param::karvelinOn], 0.0f);
    EXPECT_TRUE(lane1Silenced(p));
    for (int i = 0; i < kNumParams; ++i)
    {
        // Skips what was checked already: the values from the wind, the switch that is turned off
        // and lane 1.
        if (reached[static_cast<size_t>(i)] || i == param::karvelinOn || i == 5 || i == 6 ||
            (i >= 33 && i <= 64))
            continue;
        EXPECT_EQ(p.values[static_cast<size_t>(i)], defaultOf(i)) << getParamSpec(i).id;
    }
}

// The match is exact, so a trailing space or lower case keeps the old name, and the category never
// changes with it. The rename matters because the factory list has a written-out "Cave Bass" of
// its own and names there must be unique.
TEST(KarvelinBuilder, ImportRenamesOnlyTheWindsCaveBass)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Cave Bass", "Cueva Del Viento"},
        {"Cave Bass ", "Cave Bass "},
        {"cave bass", "cave bass"},
        {"Subsuelo", "Subsuelo"},
    };
    for (const auto& [from, to] : cases)
    {
        const std::optional<Preset> p = importWind(windSound(from, "BASS"));
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->name, to);
        EXPECT_EQ(p->category, "BASS");
    }
}

} // namespace
