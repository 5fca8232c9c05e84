// THE KARVELIN's factory list: the catalogue (names, categories, trims and
// LFOs of the written-out sounds; the imported names), the sounds written out
// in full, the rules as the finished list shows them, the imported entries as
// the winds' own sounds give them, and the list as a whole.

#include "sounds/KarvelinPresets.h"

#include "engines/karvelin/ModTables.h"
#include "engines/karvelin/ParamIndex.h"
#include "sounds/WindPresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <thread>
#include <tuple>

namespace
{

using namespace vorl::karvelin;

// The written-out sounds: name, category, OUT ("-" for no trim row) and the
// LFO calls as "LFO: wave, rate, target, depth", separated by ";".
struct Row
{
    // All four fields are text, so a row reads like the catalogue and is parsed by the tests. OUT
    // as text lets "-" stand for no trim at all, distinct from a trim to 0. LFO numbers count from
    // 1 here, and an empty string means no LFO call.
    const char* name;
    const char* category;
    const char* out;
    const char* lfos;
};

// clang-format off
const Row catalogue[] = {
    {"INIT", "INIT", "-", ""},
    {"Cave Bass", "BASS", "-0.7", ""},
    {"Undertow", "BASS", "-9", ""},
    {"Basalt", "BASS", "-5.8", ""},
    {"Sustained Hoover", "BASS", "4.9", "1: SINE, 1 BAR, PW 1, 0.35; 2: TRIANGLE, 2 BARS, PW 2, -0.3"},
    {"Sub Pressure", "BASS", "2.2", ""},
    {"Black Rubber", "BASS", "2.3", ""},
    {"Tar Pit", "BASS", "-7.4", ""},
    {"Concrete Floor", "BASS", "2.8", ""},
    {"Pressure Line", "BASS", "-0.6", ""},
    {"Hierro Line", "SEQUENCE", "2.4", ""},
    {"Turbine Room", "SEQUENCE", "3.9", ""},
    {"Pulse Chamber", "SEQUENCE", "4.3", ""},
    {"Rust Ratchet", "SEQUENCE", "-3.7", ""},
    {"Grid Under Snow", "SEQUENCE", "6.6", ""},
    {"Corridor 9", "SEQUENCE", "2.5", ""},
    {"Signal Loss", "SEQUENCE", "-1", ""},
    {"Machine Choir", "SEQUENCE", "5.1", ""},
    {"Low Orbit", "SEQUENCE", "4.5", ""},
    {"Night Freight", "SEQUENCE", "-10.1", ""},
    {"Furnace Sequence", "SEQUENCE", "-4.5", ""},
    {"Dead Station", "SEQUENCE", "3.7", ""},
    {"La Colada", "EVOLVE", "2.9", ""},
    {"Veta Madre", "EVOLVE", "7.6", ""},
    {"Slow Crucible", "EVOLVE", "4.3", ""},
    {"Escoria", "EVOLVE", "-5", ""},
    {"Tidal Iron", "EVOLVE", "-", ""},
    {"Monolith Shift", "EVOLVE", "-0.3", "1: DRIFT, 4 BARS, CUTOFF, 0.35; 2: DRIFT, 8 BARS, FEEDBACK, 0.4; 3: DRIFT, 2 BARS, SPLIT, 0.5"},
    {"Ore Drift", "EVOLVE", "2.7", ""},
    {"Cave Hum", "DRONE", "-", "1: DRIFT, 8 BARS, FB DAMP, 0.3"},
    {"Mercury Floor", "DRONE", "2.9", "1: SINE, 8 BARS, SCAN 3, 0.4; 2: TRIANGLE, 16 BARS, CUTOFF, 0.2"},
    {"Fjord Wall", "DRONE", "2.8", "1: SINE, 16 BARS, CUTOFF, 0.3; 2: DRIFT, 4 BARS, DETUNE, 0.3"},
    {"Deep Sea Green", "DRONE", "12", "1: DRIFT, 4 BARS, SCAN 3, 0.5; 2: DRIFT, 8 BARS, SCAN 4, -0.5"},
    {"Shaft", "DRONE", "-3.4", "1: DRIFT, 8 BARS, RESONANCE, 0.3"},
    {"Low Generator", "DRONE", "-6.9", "1: TRIANGLE, 4 BARS, PW 1, 0.4; 2: DRIFT, 8 BARS, CUTOFF, 0.3"},
    {"Ceniza Poly", "PAD", "4.5", "1: SINE, 8 BARS, CUTOFF, 0.2"},
    {"Frozen Ladder", "PAD", "1.3", "1: TRIANGLE, 2 BARS, PW 1, 0.4; 2: TRIANGLE, 4 BARS, PW 2, -0.4"},
    {"Hollow Snow", "PAD", "7.2", "1: SINE, 8 BARS, SCAN 3, 0.3"},
    {"Choir of Rust", "PAD", "10.3", ""},
    {"Grey Hall", "PAD", "6.6", ""},
    {"Split Horizon", "PAD", "4.3", "1: SINE, 4 BARS, SPLIT, 0.5"},
    {"Poly Cave", "PAD", "4.1", ""},
    {"Moving Chords", "PAD", "5.4", ""},
    {"Sync Wire", "LEAD", "-6.7", ""},
    {"Mono Steel", "LEAD", "-2.8", "1: SINE, 1/8, OSC 2 FINE, 0.08"},
    {"Needle", "LEAD", "9", "1: TRIANGLE, 1/2, SCAN 3, 0.3"},
    {"Wire in the Snow", "LEAD", "2.7", ""},
    {"Iron Kick", "PERC", "-1.1", ""},
    {"Cave Snare", "PERC", "8", ""},
    {"Hat Machine", "PERC", "12", ""},
    {"Mine Rim", "PERC", "12", ""},
    {"Tom Shaft", "PERC", "6.5", ""},
    {"Static Field", "TEXTURE", "2.8", ""},
    {"Broken Radio", "TEXTURE", "-1.2", ""},
    {"Wind in the Shaft", "TEXTURE", "9", "1: DRIFT, 2 BARS, CUTOFF, 0.45; 2: DRIFT, 1 BAR, SPLIT, 0.6"},
    {"Ember Swarm", "TEXTURE", "6.7", ""},
    {"Steps of Ash", "TEXTURE", "0.5", ""},
    {"Two Cables", "BASS", "1.9", "1: SINE, 4 BARS, DETUNE, 0.25; 2: TRIANGLE, 2 BARS, CUTOFF, 0.15"},
    {"Iron Drop", "BASS", "-3.1", ""},
    {"Plucked Wire", "BASS", "6", ""},
    {"Gravel", "BASS", "-7.3", ""},
    {"Fifth Below", "BASS", "-3", "1: TRIANGLE, 1 BAR, PW 1, 0.3"},
    {"Hollow Tube", "BASS", "2.2", ""},
    {"Wet Clay", "BASS", "2.7", ""},
    {"Bit Mud", "BASS", "-8", ""},
    {"Throat Lead", "LEAD", "9.1", "1: SINE, 1/4T, SCAN 4, 0.2"},
    {"Ring Lead", "LEAD", "-", ""},
    {"Glide Choir", "LEAD", "5.9", ""},
    {"Bit Whistle", "LEAD", "2.4", "1: TRIANGLE, 1/8, SCAN 3, 0.3"},
    {"Feedback Scream", "LEAD", "-9", ""},
    {"Square Mono", "LEAD", "-", "1: SINE, 1/8, PW 1, 0.12"},
    {"Felt Pluck", "PLUCK", "12", ""},
    {"Wire Pluck", "PLUCK", "12", ""},
    {"Wood Pluck", "PLUCK", "12", ""},
    {"Muted Keys", "PLUCK", "12", ""},
    {"Pluck Echo", "PLUCK", "12", ""},
    {"Reso Pluck", "PLUCK", "12", ""},
    {"Poly Stab", "PLUCK", "2.8", ""},
    {"Rubber Pluck", "PLUCK", "11.4", ""},
    {"Steps Pad", "PAD", "9.4", "1: TRIANGLE, 8 BARS, SCAN 3, 0.4"},
    {"Ash Pad", "PAD", "12", "1: DRIFT, 4 BARS, SCAN 3, 0.4; 2: DRIFT, 8 BARS, SCAN 4, -0.4"},
    {"Reso Choir", "PAD", "12", "1: SINE, 4 BARS, SCAN 3, 0.45; 2: SINE, 8 BARS, SCAN 4, 0.35"},
    {"Ring Haze", "PAD", "7.8", "1: DRIFT, 8 BARS, RING, 0.4"},
    {"Pulse Breath", "PAD", "2", "1: SINE, 2 BARS, PW 1, 0.4; 2: SINE, 4 BARS, PW 2, -0.4"},
    {"Feedback Halo", "PAD", "6.4", "1: DRIFT, 8 BARS, FEEDBACK, 0.3"},
    {"Thin Air", "PAD", "8.1", "1: SINE, 16 BARS, HIGH PASS, 0.3"},
    {"Split Field", "PAD", "3.9", "1: TRIANGLE, 4 BARS, SPLIT, 0.6"},
    {"Pan Ratchets", "SEQUENCE", "5.1", ""},
    {"Arp Under Ice", "SEQUENCE", "9.8", ""},
    {"Drunk Walker", "SEQUENCE", "8.5", ""},
    {"Gate Pattern", "SEQUENCE", "12", ""},
    {"Scan Sequence", "SEQUENCE", "11.3", ""},
    {"Three Against Four", "SEQUENCE", "-1.4", ""},
    {"Sync Sequence", "SEQUENCE", "6.1", ""},
    {"Lane Chain", "EVOLVE", "3.8", ""},
    {"Slow Mutation", "EVOLVE", "10.1", ""},
    {"Iron Bloom", "EVOLVE", "4", "1: DRIFT, 4 BARS, CUTOFF, 0.3"},
    {"Breathing Wall", "EVOLVE", "5.4", ""},
    {"Tide Pool", "EVOLVE", "6.3", "1: DRIFT, 2 BARS, SCAN 3, 0.5; 2: DRIFT, 4 BARS, SCAN 4, 0.5; 3: DRIFT, 8 BARS, SPLIT, 0.5; 4: DRIFT, 16 BARS, RING, 0.3"},
    {"Sub Station", "DRONE", "5.3", "1: SINE, 16 BARS, CUTOFF, 0.15"},
    {"Ring Drone", "DRONE", "10.1", "1: DRIFT, 8 BARS, SCAN 4, 0.4"},
    {"Bit Drone", "DRONE", "-5.5", "1: DRIFT, 4 BARS, ESCORIA, 0.4; 2: DRIFT, 8 BARS, BITS, 0.3"},
    {"Feedback Organ", "DRONE", "8.2", ""},
    {"Shaker Lanes", "PERC", "12", ""},
    {"Sub Kick", "PERC", "6.8", ""},
    {"Bit Snare", "PERC", "2.4", ""},
    {"Clap Shaft", "PERC", "12", ""},
    {"Low Conga", "PERC", "7.8", ""},
    {"Rain on Steel", "TEXTURE", "7.4", ""},
    {"Engine Room", "TEXTURE", "-5.7", "1: SQUARE, 1/4T, CUTOFF, 0.1; 2: DRIFT, 4 BARS, FEEDBACK, 0.3"},
    {"Glitch Steps", "TEXTURE", "1.9", ""},
    {"Static Choir", "TEXTURE", "12", "1: DRIFT, 4 BARS, CUTOFF, 0.3"},
};
// clang-format on

constexpr size_t kWritten = std::size(catalogue);
// Adding or removing a written-out sound means changing this count as well as the row, and the
// category runs, totals and content hash further down with it.
static_assert(kWritten == 112);

// The imported entries, in order: the winds' list less INIT and its two FM
// sounds, with the winds' "Cave Bass" renamed.
const char* const imported[][2] = {
    {"Nieve Sobre Volcan", "PAD"},
    {"Cuarto Frio", "PAD"},
    {"Ventisca Lenta", "PAD"},
    {"Hielo Negro", "PAD"},
    {"Alba Gris", "PAD"},
    {"Cueva Del Viento", "BASS"},
    {"Subsuelo", "BASS"},
    {"Motor Bajo", "BASS"},
    {"Hoover Bajo", "BASS"},
    {"Pulso Bajo Ze Ziduz", "BASS"},
    {"Linterna", "LEAD"},
    {"Grito Lejano", "LEAD"},
    {"Hilo De Cobre", "LEAD"},
    {"Piano De Escarcha", "KEYS"},
    {"Teclas De Ceniza", "KEYS"},
    {"Organo Hueco", "KEYS"},
    {"Escalera Fria", "ARP"},
    {"Copos", "ARP"},
    {"Molino", "ARP"},
    {"Respiracion", "TEXTURE"},
    {"Estatica Blanca", "TEXTURE"},
    {"Granizo", "TEXTURE"},
    {"Volcan Dormido", "DRONE"},
    {"Zumbido Dze Ziduz", "DRONE"},
    {"Golpe De Hielo", "PERC"},
    {"Hielo Partido", "PERC"},
    {"Seis Pasos", "PATCH"},
    {"Doblez", "PATCH"},
    {"Voz Del Viento", "PATCH"},
    {"Bits Viejos", "PATCH"},
    {"Rueda", "PATCH"},
    {"Eco Corto", "PATCH"},
    {"Logica", "PATCH"},
    {"Cada Nota Su Viento", "PATCH"},
    {"Dos Vientos", "WINDS"},
    {"Cuatro Vientos", "WINDS"},
    {"Norte Y Sur", "WINDS"},
    {"Mano Que Abre", "MORPH"},
    {"Presion", "MORPH"},
};

constexpr size_t kEntries = kWritten + std::size(imported);
// 112 written-out and 39 imported. The written-out sounds come first, so import i is found at list
// index 112 + i.
static_assert(kEntries == 151);

// Reads the table's own default, so tests of untouched values need no copied numbers.
float defaultOf(int index)
{
    return getParamSpec(index).defaultValue;
}

// Returns the first entry with this exact name, as a reference into the shared list and not a
// copy. An unknown name records a failure and gives the first entry, so the caller still holds a
// valid reference and the test goes on to its end.
const Preset& entry(const char* name)
{
    for (const Preset& p : getFactoryPresets())
        if (p.name == name)
            return p;
    ADD_FAILURE() << "no entry " << name;
    return getFactoryPresets().front();
}

// Checks the list position by position, since other tests pair a catalogue row with the list entry
// at the same index and would compare the wrong sounds if the order moved.
TEST(KarvelinPresets, CatalogueNamesCategoriesAndOrder)
{
    const auto& list = getFactoryPresets();
    // Fatal on purpose: the loops below index the list by the catalogue's length and would read
    // past the end of a shorter one.
    ASSERT_EQ(list.size(), kEntries);
    for (size_t i = 0; i < kWritten; ++i)
    {
        EXPECT_EQ(list[i].name, catalogue[i].name) << i;
        EXPECT_EQ(list[i].category, catalogue[i].category) << i;
        EXPECT_FALSE(list[i].windRack) << i;
    }
    for (size_t i = 0; i < std::size(imported); ++i)
    {
        const Preset& p = list[kWritten + i];
        EXPECT_EQ(p.name, imported[i][0]) << kWritten + i;
        EXPECT_EQ(p.category, imported[i][1]) << kWritten + i;
        EXPECT_TRUE(p.windRack) << kWritten + i;
    }
    EXPECT_EQ(list[0].name, "INIT");
    EXPECT_EQ(list[1].name, "Cave Bass");
    // Import 5, counted from 0, so 112 + 5 = 117. This and the other fixed places are written as
    // plain numbers, apart from the tables above.
    EXPECT_EQ(list[117].name, "Cueva Del Viento");
    EXPECT_EQ(list.back().name, "Presion");
    EXPECT_EQ(list.back().category, "MORPH");

    std::set<juce::String> names;
    for (const Preset& p : list)
    {
        // `insert` reports false in `second` when the name is already in the set, so a duplicate
        // fails with its name.
        EXPECT_TRUE(names.insert(p.name).second) << p.name;
    }
}

// Counts the written-out sounds twice, as runs in list order and as totals per category. Moving a
// sound between two separate BASS runs changes only the runs; the totals would not show it.
TEST(KarvelinPresets, CategoryRunsAndTotals)
{
    std::vector<std::pair<juce::String, int>> runs;
    std::map<juce::String, int> totals;
    for (size_t i = 0; i < kWritten; ++i)
    {
        const juce::String& category = getFactoryPresets()[i].category;
        // A new run opens whenever the category differs from the last run's. A category that
        // returns later gets a second run: BASS appears with 9 and again with 8, which make its
        // total of 17.
        if (runs.empty() || runs.back().first != category)
            runs.emplace_back(category, 0);
        ++runs.back().second;
        ++totals[category];
    }
    const std::vector<std::pair<juce::String, int>> expectedRuns{
        {"INIT", 1}, {"BASS", 9},     {"SEQUENCE", 12}, {"EVOLVE", 7}, {"DRONE", 6}, {"PAD", 8},
        {"LEAD", 4}, {"PERC", 5},     {"TEXTURE", 5},   {"BASS", 8},   {"LEAD", 6},  {"PLUCK", 8},
        {"PAD", 8},  {"SEQUENCE", 7}, {"EVOLVE", 5},    {"DRONE", 4},  {"PERC", 5},  {"TEXTURE", 4},
    };
    EXPECT_EQ(runs, expectedRuns);
    const std::map<juce::String, int> expectedTotals{
        {"BASS", 17}, {"SEQUENCE", 19}, {"PAD", 16},    {"EVOLVE", 12}, {"DRONE", 10},
        {"LEAD", 10}, {"PERC", 10},     {"TEXTURE", 9}, {"PLUCK", 8},   {"INIT", 1},
    };
    EXPECT_EQ(totals, expectedTotals);
}

// Compares each output with its catalogue text and then checks counts and extremes over the whole
// set, so an edit made alike in the sounds and the catalogue still has to agree with these
// figures.
TEST(KarvelinPresets, TrimsAsCatalogued)
{
    int untrimmed = 0, top = 0;
    // Starts at 12, which no catalogue trim exceeds, so the first lower output replaces it. The
    // comparison is strict, so of two equal outputs the earlier sound would be named.
    float lowest = 12;
    juce::String quietest;
    for (size_t i = 0; i < kWritten; ++i)
    {
        const Row& row = catalogue[i];
        const float out = getFactoryPresets()[i].values[param::output];
        const bool trimmed = std::strcmp(row.out, "-") != 0;
        // An exact comparison: the parsed text has to give the same float as the value in the
        // sound. A sound without a trim must sit at 0.
        EXPECT_EQ(out, trimmed ? juce::String(row.out).getFloatValue() : 0.0f) << row.name;
        untrimmed += trimmed ? 0 : 1;
        top += out == 12.0f ? 1 : 0;
        if (out < lowest)
        {
            lowest = out;
            quietest = row.name;
        }
    }
    EXPECT_EQ(untrimmed, 5);
    EXPECT_EQ(top, 15);
    EXPECT_EQ(quietest, "Night Freight");
    EXPECT_EQ(entry("Night Freight").values[param::output], -10.1f);
    // The five sounds marked "-" in the catalogue, named one by one, so that the count above
    // cannot be met by a different five.
    for (const char* name : {"INIT", "Tidal Iron", "Cave Hum", "Ring Lead", "Square Mono"})
    {
        EXPECT_EQ(entry(name).values[param::output], 0.0f) << name;
    }
}

// Parses the catalogue's LFO text and looks wave, rate and target up by name in the tables' own
// choice lists. The position found is the value the sound must hold, so a reordered choice list
// fails only if the sounds do not follow it.
TEST(KarvelinPresets, LfosAsCatalogued)
{
    // Indices 390 and 391 are the wave and rate of LFO 1. Their choices serve for all four LFOs.
    const juce::StringArray waves = getParamSpec(390).choices;
    const juce::StringArray rates = getParamSpec(391).choices;
    const juce::StringArray targets = getLfoTargetNames();
    int calls = 0, allFour = 0;
    for (size_t i = 0; i < kWritten; ++i)
    {
        const Preset& p = getFactoryPresets()[i];
        SCOPED_TRACE(p.name.toStdString());
        bool listed[4]{};
        for (const juce::String& call : juce::StringArray::fromTokens(catalogue[i].lfos, ";", ""))
        {
            if (call.trim().isEmpty())
                continue;
            // The number before the colon, less one. "3: DRIFT, 2 BARS, SPLIT, 0.5" gives n = 2,
            // hence base index 399 below, with wave 6, rate 8, target 4 and depth 0.5 after the
            // switch. Text that is not a number reads as 0 and gives -1, which the next check
            // refuses.
            const int n = call.upToFirstOccurrenceOf(":", false, false).trim().getIntValue() - 1;
            juce::StringArray fields =
                juce::StringArray::fromTokens(call.fromFirstOccurrenceOf(":", false, false), ",", "");
            fields.trim();
            // Must come before n is used, since it indexes both `listed` and the sound's values.
            ASSERT_TRUE(n >= 0 && n < 4) << call;
            ASSERT_EQ(fields.size(), 4) << call;
            // `indexOf` gives -1 for a name that is not in the list. Stopping here reports the
            // misspelt catalogue text itself, not a strange expected value of -1.
            ASSERT_GE(waves.indexOf(fields[0]), 0) << call;
            ASSERT_GE(rates.indexOf(fields[1]), 0) << call;
            ASSERT_GE(targets.indexOf(fields[2]), 0) << call;
            // Two calls for one LFO in the same row would overwrite each other in a sound, so the
            // catalogue may list each LFO once.
            EXPECT_FALSE(listed[n]) << call;
            listed[n] = true;
            ++calls;

            const auto b = static_cast<size_t>(389 + 5 * n);
            EXPECT_EQ(p.values[b], 1.0f) << call;
            EXPECT_EQ(p.values[b + 1], static_cast<float>(waves.indexOf(fields[0]))) << call;
            EXPECT_EQ(p.values[b + 2], static_cast<float>(rates.indexOf(fields[1]))) << call;
            EXPECT_EQ(p.values[b + 3], static_cast<float>(targets.indexOf(fields[2]))) << call;
            EXPECT_EQ(p.values[b + 4], fields[3].getFloatValue()) << call;
        }
        // An LFO the catalogue does not mention must hold all five defaults, not merely be off, so
        // a forgotten call or a stray wave or depth is caught as well.
        for (int n = 0; n < 4; ++n)
            if (!listed[n])
                for (int k = 0; k < 5; ++k)
                {
                    const int index = 389 + 5 * n + k;
                    EXPECT_EQ(p.values[static_cast<size_t>(index)], defaultOf(index))
                        << getParamSpec(index).id;
                }
        allFour += listed[0] && listed[1] && listed[2] && listed[3] ? 1 : 0;
    }
    // Guards the parsing itself: if the splitting dropped calls, the loop would have less to
    // check, and this total would fall short.
    EXPECT_EQ(calls, 53);
    EXPECT_EQ(allFour, 1);
}

// Written as plain numbers, without the choice names or the text parser of the test above, so a
// fault shared by the names and the lookup still shows here.
TEST(KarvelinPresets, TidePoolRunsAllFourLfos)
{
    const Preset& p = entry("Tide Pool");
    // On, wave, rate, target, depth: DRIFT at 2, 4, 8 and 16 BARS on SCAN 3,
    // SCAN 4, SPLIT and RING.
    const float lfos[4][5] = {
        {1, 6, 8, 11, 0.5f}, {1, 6, 9, 12, 0.5f}, {1, 6, 10, 4, 0.5f}, {1, 6, 11, 13, 0.3f}};
    // The cast needs the LFO keys to run in the order on, wave, rate, target, depth, the order of
    // the columns above.
    for (size_t n = 0; n < 4; ++n)
        for (size_t k = 0; k < 5; ++k)
        {
            EXPECT_EQ(p.values[param::lfo(n, static_cast<param::LfoKey>(k))], lfos[n][k])
                << getParamSpec(static_cast<int>(389 + 5 * n + k)).id;
        }
}

// INIT must equal the table in every value, lane 1 included, since it is the one category whose
// lane 1 is not silenced.
TEST(KarvelinPresets, InitIsTheTableDefault)
{
    const Preset& init = getFactoryPresets().front();
    EXPECT_EQ(init.name, "INIT");
    EXPECT_EQ(init.category, "INIT");
    for (int i = 0; i < kNumParams; ++i)
    {
        EXPECT_EQ(init.values[static_cast<size_t>(i)], defaultOf(i)) << getParamSpec(i).id;
    }
    // These three are fixed as numbers, because the loop above follows the table and would pass
    // even if a default changed.
    EXPECT_EQ(init.values[param::voiceMode], 6.0f); // POLY 32
    EXPECT_EQ(init.values[5], 18.0f);               // lane 1 on CUTOFF
    EXPECT_EQ(init.values[6], 0.3f);
    EXPECT_TRUE(init.rack == vorl::freskavi::makeDefaultRack());
    EXPECT_FALSE(init.windRack);
}

// One listed change. The id repeats what the index says, so a shift in the table's numbering is
// reported by name instead of as a wrong value.
struct Value
{
    int index;
    const char* id;
    float value;
};

// Every value of a written-out sound: the listed ones as listed, each a change
// from the builder's starting point, and all others at that starting point.
void expectWrittenOut(const Preset& p, std::initializer_list<Value> listed)
{
    SCOPED_TRACE(p.name.toStdString());
    // Built in layers: the table's defaults, then the category's starting point, then the listed
    // changes. Later layers overwrite earlier ones, so the order matters.
    std::array<float, kNumParams> expected{};
    for (int i = 0; i < kNumParams; ++i)
        expected[static_cast<size_t>(i)] = defaultOf(i);
    const juce::String& c = p.category;
    // The starting-point rule is written out again here and not taken from the builder, so a
    // change to the builder's rule fails in this test. The other categories keep the default mode.
    if (c == "BASS" || c == "LEAD" || c == "SEQUENCE" || c == "PERC")
        expected[param::voiceMode] = 0;
    if (c != "INIT")
    {
        expected[5] = 0;
        expected[6] = 0.5f;
        // The end is exclusive: indices 33 to 64, lane 1's 32 steps. Lanes 2 and 3 keep the
        // table's figures.
        std::fill(expected.begin() + 33, expected.begin() + 65, 0.0f);
    }
    for (const Value& v : listed)
    {
        EXPECT_EQ(getParamSpec(v.index).id, juce::String(v.id)) << v.index;
        // Keeps the lists minimal: an entry that changes nothing fails. Since each listed value is
        // stored at once, naming the same index twice with the same value fails too.
        EXPECT_NE(expected[static_cast<size_t>(v.index)], v.value)
            << v.id << " is listed at its starting value";
        expected[static_cast<size_t>(v.index)] = v.value;
    }
    for (int i = 0; i < kNumParams; ++i)
    {
        EXPECT_EQ(p.values[static_cast<size_t>(i)], expected[static_cast<size_t>(i)]) << getParamSpec(i).id;
    }
    EXPECT_TRUE(p.rack == vorl::freskavi::makeDefaultRack());
    EXPECT_FALSE(p.windRack);
}

// Three sounds of different make: a plain bass, one with LFOs and a voice-count fix, and one with
// all three lanes at work. An index that is missing from a list is a claim too, namely that it
// stays at the starting point.
TEST(KarvelinPresets, SoundsWrittenOutInFull)
{
    // A BASS, so mode 0 comes from the starting point and needs no row. The output of -0.7 is the
    // trim, which is part of the finished sound.
    expectWrittenOut(entry("Cave Bass"), {
                                             {294, "osc2Pitch", -12},
                                             {296, "osc2Wave", 2},
                                             {298, "osc2Level", 0.7f},
                                             {300, "slop", 0.45f},
                                             {314, "cutoff", 210},
                                             {315, "resonance", 0.34f},
                                             {317, "filterDrive", 0.55f},
                                             {318, "envAmount", 0.42f},
                                             {332, "env1Attack", 1},
                                             {333, "env1Decay", 380},
                                             {334, "env1Sustain", 0.18f},
                                             {335, "env1Release", 260},
                                             {336, "env2Attack", 1},
                                             {337, "env2Decay", 900},
                                             {338, "env2Sustain", 0.75f},
                                             {339, "env2Release", 220},
                                             {350, "glide", 35},
                                             {376, "output", -0.7f},
                                         });

    // The LFO calls also write LFO 1 TARGET 0 and LFO 3 WAVE 6, their
    // defaults; the voice-count fix takes POLY 32 with unison 2 to POLY 16.
    expectWrittenOut(entry("Monolith Shift"),
                     {
                         {5, "lane1Dest", 3},      {6, "lane1Amount", 1},      {7, "lane1Length", 5},
                         {8, "lane1Rate", 12},     {35, "l1v3", 7.0f / 24},    {294, "osc2Pitch", -12},
                         {314, "cutoff", 450},     {315, "resonance", 0.45f},  {317, "filterDrive", 0.6f},
                         {318, "envAmount", 0.1f}, {323, "fbOn", 1},           {325, "fbAmount", 0.3f},
                         {326, "fbDamp", 0.85f},   {336, "env2Attack", 600},   {337, "env2Decay", 2000},
                         {338, "env2Sustain", 1},  {339, "env2Release", 2500}, {348, "unison", 2},
                         {349, "detune", 0.3f},    {369, "spaceOn", 1},        {371, "spaceSize", 0.8f},
                         {372, "spaceDecay", 10},  {389, "lfo1On", 1},         {390, "lfo1Wave", 6},
                         {391, "lfo1Rate", 9},     {393, "lfo1Depth", 0.35f},  {394, "lfo2On", 1},
                         {395, "lfo2Wave", 6},     {396, "lfo2Rate", 10},      {397, "lfo2Target", 15},
                         {398, "lfo2Depth", 0.4f}, {399, "lfo3On", 1},         {401, "lfo3Rate", 8},
                         {402, "lfo3Target", 4},   {403, "lfo3Depth", 0.5f},   {347, "voiceMode", 5},
                         {376, "output", -0.3f},
                     });

    // Step s of lane 1 is at 32 + s for its value and 160 + s for the l1a row, so step 5 appears
    // as 37 and 165. Lane 1 steps that are not listed, such as step 9 at 41, are 0 from the
    // silencing; unlisted steps of lanes 2 and 3 hold the table's figures.
    expectWrittenOut(entry("Hierro Line"), {
                                               {1, "trig", 1},
                                               {5, "lane1Dest", 1},
                                               {6, "lane1Amount", 1},
                                               {12, "lane2Dest", 18},
                                               {13, "lane2Amount", 0.35f},
                                               {14, "lane2Length", 7},
                                               {19, "lane3Dest", 19},
                                               {20, "lane3Amount", 0.3f},
                                               {21, "lane3Length", 5},
                                               {35, "l1v3", 0.5f},
                                               {37, "l1v5", 7.0f / 24},
                                               {39, "l1v7", 3.0f / 24},
                                               {42, "l1v10", 15.0f / 24},
                                               {44, "l1v12", 10.0f / 24},
                                               {46, "l1v14", 7.0f / 24},
                                               {47, "l1v15", 0.5f},
                                               {48, "l1v16", 3.0f / 24},
                                               {66, "l2v2", 0.3f},
                                               {67, "l2v3", 0.6f},
                                               {68, "l2v4", 0.2f},
                                               {69, "l2v5", 0.9f},
                                               {70, "l2v6", 0.4f},
                                               {71, "l2v7", 0.1f},
                                               {98, "l3v2", 0.5f},
                                               {99, "l3v3", 0.2f},
                                               {100, "l3v4", 0.8f},
                                               {101, "l3v5", 0.3f},
                                               {165, "l1a5", 2},
                                               {169, "l1a9", 3},
                                               {173, "l1a13", 1},
                                               {176, "l1a16", 2},
                                               {294, "osc2Pitch", -12},
                                               {296, "osc2Wave", 2},
                                               {314, "cutoff", 300},
                                               {315, "resonance", 0.55f},
                                               {317, "filterDrive", 0.55f},
                                               {318, "envAmount", 0.55f},
                                               {332, "env1Attack", 1},
                                               {333, "env1Decay", 180},
                                               {334, "env1Sustain", 0},
                                               {335, "env1Release", 120},
                                               {336, "env2Attack", 1},
                                               {337, "env2Decay", 230},
                                               {338, "env2Sustain", 0},
                                               {339, "env2Release", 120},
                                               {376, "output", 2.4f},
                                           });
}

// Looks for the results of the fix in the finished list: first the sounds known to need it, then
// the limit over all entries, the imported ones included.
TEST(KarvelinPresets, VoiceCountFixInTheList)
{
    // Name, mode after the fix and unison. All four belong to categories that start at POLY 32, so
    // modes 5 and 4 show that the starting mode was lowered. With unison 2, mode 5 is enough;
    // Fjord Wall's unison of 4 takes it down to 4.
    const std::tuple<const char*, float, float> fixed[] = {
        {"Monolith Shift", 5, 2}, {"Poly Stab", 5, 2}, {"Fjord Wall", 4, 4}, {"Split Field", 5, 2}};
    for (const auto& [name, mode, unison] : fixed)
    {
        EXPECT_EQ(entry(name).values[param::voiceMode], mode) << name;
        EXPECT_EQ(entry(name).values[param::unison], unison) << name;
    }
    for (const Preset& p : getFactoryPresets())
    {
        const int mode = static_cast<int>(p.values[param::voiceMode]);
        const int unison = static_cast<int>(p.values[param::unison]);
        // Only modes 2 to 6 are held to the product. MONO, LEGATO and UNISON lie outside this span
        // and are passed over.
        if (mode >= 2 && mode <= 6)
        {
            EXPECT_LE(voicesFor(mode) * unison, 32) << p.name;
        }
    }
}

// Holds each written-out value to its range and kind, and the controls outside a sound's own
// business to their exact defaults. A new sound that sets WIDTH or TEMPO, for example, fails here
// even if the value is in range.
TEST(KarvelinPresets, WrittenOutSoundsKeepTheirHandsOffMixLayersAndWinds)
{
    for (size_t n = 0; n < kWritten; ++n)
    {
        const Preset& p = getFactoryPresets()[n];
        SCOPED_TRACE(p.name.toStdString());
        EXPECT_TRUE(p.rack == vorl::freskavi::makeDefaultRack());
        for (int i = 0; i < kNumParams; ++i)
        {
            const ParamSpec& spec = getParamSpec(i);
            const float value = p.values[static_cast<size_t>(i)];
            EXPECT_GE(value, spec.min) << spec.id;
            EXPECT_LE(value, spec.max) << spec.id;
            // Every kind other than real takes whole numbers, so a fraction in a switch or choice
            // is an error in the sound.
            if (spec.kind != kKindReal)
            {
                EXPECT_EQ(value, std::round(value)) << spec.id;
            }
            // The wheel, SPREAD, WIDTH, MIX LOCK, the crossing, TEMPO, the
            // layer controls and the winds stay as the table has them.
            const bool untouched = i == param::wheelDest || i == param::wheelAmount || i == param::spread ||
                                   i == param::width || (i >= 377 && i <= 388) || i >= param::karvelinOn;
            // The last condition takes in everything from `karvelinOn` to the end of the table. A
            // parameter added after it is therefore bound to its default in the written-out sounds
            // as well.
            if (untouched)
            {
                EXPECT_EQ(value, defaultOf(i)) << spec.id;
            }
        }
    }
}

// Rebuilds each import from the winds' own list and compares it with the finished entry. Expected
// values are matched by id and clamped here again, without calling the import, so its map and its
// clamps are both under test.
TEST(KarvelinPresets, ImportedEntriesCarryTheirWindSounds)
{
    namespace wind = vorl::freskavi;
    // Shared ids are the only link between the two tables, whose numberings differ.
    std::map<juce::String, int> byId;
    for (int i = 0; i < kNumParams; ++i)
        byId[getParamSpec(i).id] = i;

    const auto& list = getFactoryPresets();
    // Moves on only when a wind sound is taken. Sounds left out do not advance it, so the imports
    // must follow the winds' order without gaps.
    size_t next = kWritten;
    juce::StringArray skipped;
    for (const wind::Preset& w : wind::getFactoryPresets())
    {
        // The import's own rule for leaving a sound out, restated in plain numbers: each wind has
        // a block of 48 values, with the switch first and the oscillator mode at place 12. For
        // wind 2 that is 96 and 108. The mode is cut to a whole number, so 3.7 would count as 3.
        bool fm = w.category == "INIT" || w.category == "FM";
        for (size_t k = 0; k < 4; ++k)
            fm = fm || (w.values[48 * k] >= 0.5f && static_cast<int>(w.values[48 * k + 12]) == 3);
        if (fm)
        {
            skipped.add(w.name);
            continue;
        }
        // Fatal, because the next line would read past the end if the list held too few imports.
        ASSERT_LT(next, list.size());
        const Preset& p = list[next++];
        SCOPED_TRACE(w.name.toStdString());
        EXPECT_EQ(p.name, w.name == "Cave Bass" ? juce::String("Cueva Del Viento") : w.name);
        EXPECT_EQ(p.category, w.category);
        EXPECT_TRUE(p.windRack);
        EXPECT_TRUE(p.rack == w.rack);
        EXPECT_EQ(p.rack.morphs, w.rack.morphs);

        std::array<float, kNumParams> expected{};
        for (int i = 0; i < kNumParams; ++i)
            expected[static_cast<size_t>(i)] = defaultOf(i);
        for (int j = 0; j < wind::kNumWindParams; ++j)
        {
            // `at` throws for an unknown id, so a wind parameter without a counterpart ends the
            // test instead of quietly landing on index 0.
            const int i = byId.at(wind::getParamSpec(j).id);
            const ParamSpec& spec = getParamSpec(i);
            // Limited to the product's range, as the import does it. Comparing with the raw wind
            // value would fail wherever the product's range is narrower.
            expected[static_cast<size_t>(i)] =
                juce::jlimit(spec.min, spec.max, w.values[static_cast<size_t>(j)]);
        }
        // Set after the wind values are copied, so these hold whatever a wind sound carries: the
        // voice is off and lane 1 is silent.
        expected[param::karvelinOn] = 0;
        expected[5] = 0;
        expected[6] = 0.5f;
        std::fill(expected.begin() + 33, expected.begin() + 65, 0.0f);
        for (int i = 0; i < kNumParams; ++i)
        {
            EXPECT_EQ(p.values[static_cast<size_t>(i)], expected[static_cast<size_t>(i)])
                << getParamSpec(i).id;
        }

        // Untrimmed, with THE KARVELIN's voice off and its own sound at rest.
        EXPECT_EQ(p.values[param::output], w.values[wind::paramOutput]);
        EXPECT_EQ(p.values[param::karvelinOn], 0.0f);
        EXPECT_EQ(p.values[param::spread], 0.5f);
        // The category does not set the mode of an import. "Cueva Del Viento" is a BASS and still
        // has 6, where a written-out BASS starts at 0.
        EXPECT_EQ(p.values[param::voiceMode], 6.0f);
        for (size_t n = 0; n < 4; ++n)
        {
            EXPECT_EQ(p.values[param::lfo(n, param::lfoOn)], 0.0f);
        }
    }
    // Together with the check inside the loop this shows that the list ends with the last import,
    // with no entry too many.
    EXPECT_EQ(next, list.size());
    // Names the sounds left out, in the winds' order. A new FM sound among the winds has to be
    // added here, and any other new wind sound to the `imported` table.
    EXPECT_EQ(skipped, juce::StringArray({"INIT", "FM Bajo Seco", "FM Hierro"}));

    // THE KARVELIN's "Cave Bass" and the winds' are two sounds.
    EXPECT_FALSE(entry("Cave Bass").windRack);
    EXPECT_TRUE(entry("Cueva Del Viento").windRack);
}

// FNV-1a over bytes in a fixed order, floats by their bit patterns.
struct Hash
{
    // The standard 64-bit starting value; a different one would change every result.
    std::uint64_t h = 14695981039346656037ull;

    // The exclusive-or comes before the multiplication, which is what makes it FNV-1a. The product
    // is meant to overflow: unsigned arithmetic wraps at 64 bits in the same way on every
    // platform.
    void byte(std::uint8_t b) { h = (h ^ b) * 1099511628211ull; }
    // Hashes the UTF-8 bytes and then a closing zero. Without the zero, "ab" followed by "c" would
    // give the same bytes as "a" followed by "bc".
    void text(const juce::String& s)
    {
        for (const char* c = s.toRawUTF8(); *c != 0; ++c)
            byte(static_cast<std::uint8_t>(*c));
        byte(0);
    }
    // Takes the bytes from the lowest up by shifting, so the machine's own byte order plays no
    // part: 0.5f goes in as 00, 00, 00, 3f. Because bit patterns count, 0 and -0 hash differently
    // although they compare equal.
    void number(float f)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        for (int shift = 0; shift < 32; shift += 8)
            byte(static_cast<std::uint8_t>(bits >> shift));
    }
};

// The written-out sounds, whole. Any deliberate change of a sound changes
// this figure and must bring the new one with it; the imported entries are
// checked against the winds' list above instead.
TEST(KarvelinPresets, WrittenOutContentIsTheSameOnEveryBuild)
{
    // One running hash over all written-out sounds, so their order counts as well as their
    // content: swapping two of them changes the figure.
    Hash hash;
    for (size_t i = 0; i < kWritten; ++i)
    {
        const Preset& p = getFactoryPresets()[i];
        hash.text(p.name);
        hash.text(p.category);
        // Every value goes in by position, so adding or reordering a parameter in the table
        // changes the figure even if no sound was edited.
        for (float v : p.values)
            hash.number(v);
        // Only the flag is hashed, not the rack. That the rack is the default one is checked for
        // each written-out sound in the test on mix, layers and winds.
        hash.byte(p.windRack ? 1 : 0);
    }
    // On a mismatch the message shows the new figure in hexadecimal, ready to be compared with
    // this constant.
    EXPECT_EQ(hash.h, 0xfd113c20994065f8ull) << std::hex << hash.h;
}

// Eight threads ask for the list at once and must all get the same vector, already filled. Other
// code keeps references into it, as `entry` does, so a second copy or a later rebuild would break
// more than this test.
TEST(KarvelinPresets, ConcurrentFirstCallsShareOneList)
{
    constexpr int kThreads = 8;
    // Each thread writes only its own element, so the arrays need no lock. They outlive the
    // threads, which hold them by reference, because all threads are joined before the function
    // ends.
    const std::vector<Preset>* seen[kThreads]{};
    size_t sizes[kThreads]{};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&seen, &sizes, t]
            {
                seen[t] = &getFactoryPresets();
                // The size is taken inside the thread, straight after the call, so a list handed
                // out while still being filled would show as a wrong count.
                sizes[t] = seen[t]->size();
            });
    // Joining comes before the checks: it ends the threads' writes and makes them visible here.
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
    {
        // A later call from the main thread must give the same address too, so the list is neither
        // rebuilt nor kept per thread.
        EXPECT_EQ(seen[t], &getFactoryPresets());
        EXPECT_EQ(sizes[t], kEntries);
    }
}

} // namespace
