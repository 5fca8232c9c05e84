// THE WINDS' factory list: the catalogue (names, categories, winds, effects,
// how many values each entry changes, its rack edits and morph targets), the
// entries written out value by value, and the traits of the whole list.

#include "sounds/WindPresets.h"

#include "engines/freskavi/RackTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <thread>

namespace
{

using namespace vorl::freskavi;

// Winds on, in wind order: a letter for OSC MODE (A ANALOG, T TABLE,
// S SAMPLE, F FM), then m for MONO, l for LEGATO, a for ARP.
struct Row
{
    const char* name;
    const char* category;
    // The position of a token is the index of its wind, so "A T" means the first wind on ANALOG,
    // the second on TABLE and the others off. The notation cannot describe a wind that is on after
    // one that is off. A token without m or l stands for voice mode 0.
    const char* winds;
    int echo;  // ECHO TYPE, -1 off
    int space; // SPACE TYPE, -1 off
    // Counts parameter values only. Rack edits and morph targets are not in it, so Doblez has 12
    // here although its patch is rewired as well. Moving one value to or away from its default
    // changes this number.
    int changed;
};

// These numbers are compared directly with the ECHO TYPE and SPACE TYPE values, so they must stay
// equal to the choice indexes of those two parameters. -1 lies below any index and so can mean
// "off".
constexpr int off = -1, tape = 0, bucket = 2;
constexpr int hall = 0, room = 1, plate = 2, cloud = 5;

// Row i is compared with entry i of the factory list, so the order counts: an entry inserted in
// the list needs its row at the same place here.
const Row catalogue[] = {
    {"INIT", "INIT", "A", off, hall, 0},
    {"Nieve Sobre Volcan", "PAD", "A T", off, hall, 42},
    {"Cuarto Frio", "PAD", "T", off, room, 25},
    {"Ventisca Lenta", "PAD", "S A", off, cloud, 35},
    {"Hielo Negro", "PAD", "A", off, hall, 23},
    {"Alba Gris", "PAD", "A", off, plate, 19},
    {"Cave Bass", "BASS", "Am", off, off, 24},
    {"Subsuelo", "BASS", "Am", off, off, 19},
    {"Motor Bajo", "BASS", "Al", bucket, off, 29},
    {"Hoover Bajo", "BASS", "Al", off, room, 30},
    {"Pulso Bajo Ze Ziduz", "BASS", "A", off, off, 21},
    {"Linterna", "LEAD", "Al", tape, plate, 23},
    {"Grito Lejano", "LEAD", "Tl", off, plate, 23},
    {"Hilo De Cobre", "LEAD", "Am", bucket, off, 26},
    {"Piano De Escarcha", "KEYS", "A", off, room, 23},
    {"Teclas De Ceniza", "KEYS", "T", off, plate, 22},
    {"Organo Hueco", "KEYS", "T", off, room, 21},
    {"Escalera Fria", "ARP", "Aa", tape, hall, 23},
    {"Copos", "ARP", "Aa", tape, cloud, 25},
    {"Molino", "ARP", "Aa", bucket, off, 29},
    {"Respiracion", "TEXTURE", "S", off, cloud, 19},
    {"Estatica Blanca", "TEXTURE", "A", off, hall, 22},
    {"Granizo", "TEXTURE", "A", off, cloud, 19},
    {"Volcan Dormido", "DRONE", "A T", off, hall, 38},
    {"Zumbido Dze Ziduz", "DRONE", "A", off, cloud, 22},
    {"Golpe De Hielo", "PERC", "A", off, room, 25},
    {"Hielo Partido", "PERC", "A", off, room, 19},
    {"Seis Pasos", "PATCH", "Am", tape, off, 24},
    {"Doblez", "PATCH", "A", off, plate, 12},
    {"Voz Del Viento", "PATCH", "A", off, hall, 17},
    {"Bits Viejos", "PATCH", "A", bucket, off, 21},
    {"Rueda", "PATCH", "A", off, room, 13},
    {"Eco Corto", "PATCH", "A", off, plate, 12},
    {"Logica", "PATCH", "A", tape, hall, 17},
    {"Cada Nota Su Viento", "PATCH", "A", off, room, 19},
    {"Dos Vientos", "WINDS", "Am A", off, hall, 42},
    {"Cuatro Vientos", "WINDS", "A T S A", off, cloud, 67},
    {"Norte Y Sur", "WINDS", "A A", off, hall, 36},
    {"Mano Que Abre", "MORPH", "A", off, room, 16},
    {"Presion", "MORPH", "T", off, plate, 16},
    {"FM Bajo Seco", "FM", "Fm", off, off, 20},
    {"FM Hierro", "FM", "F", off, room, 17},
};

constexpr size_t kEntries = std::size(catalogue);
// Adding or removing a row stops the build until this number is changed too.
static_assert(kEntries == 42);

// Takes the flat parameter index, the same one that indexes Preset::values.
float defaultOf(int index)
{
    return getParamSpec(index).defaultValue;
}

// Searches the parameter table for the id text, so the tests can name parameters without knowing
// their order.
int indexOf(const char* id)
{
    for (int i = 0; i < kNumWindParams; ++i)
        if (getParamSpec(i).id == id)
            return i;
    // ADD_FAILURE marks the test as failed but lets it run on. The caller then works with
    // parameter 0, so the failures that follow a mistyped id may be only its echo.
    ADD_FAILURE() << "no wind parameter " << id;
    return 0;
}

// Returns a reference into the shared factory list, not a copy, and takes the first entry with the
// name. It therefore relies on the names being unique, which NamesAreUniqueAsciiTitleCase checks.
const Preset& entry(const char* name)
{
    for (const Preset& p : getFactoryPresets())
        if (p.name == name)
            return p;
    ADD_FAILURE() << "no entry " << name;
    // The fallback only gives the reference something to point at. After a wrong name the caller
    // goes on comparing against INIT.
    return getFactoryPresets().front();
}

// Compares floats exactly, without a tolerance: an entry that sets a parameter to its default
// value does not count as changing it, while the smallest deviation does.
int changedValues(const Preset& p)
{
    int n = 0;
    for (int i = 0; i < kNumWindParams; ++i)
        n += p.values[static_cast<size_t>(i)] != defaultOf(i) ? 1 : 0;
    return n;
}

// The values lie wind after wind in blocks of kSlotsPerWind, with winds counted from 0: slot s of
// the third wind is at 2 * kSlotsPerWind + s. The shared parameters are outside this scheme and
// are read by their own index.
float windValue(const Preset& p, int wind, int slot)
{
    return p.values[static_cast<size_t>(wind * kSlotsPerWind + slot)];
}

TEST(WindPresets, CatalogueNamesWindsEffectsAndChangedValues)
{
    const auto& list = getFactoryPresets();
    // This has to be an ASSERT: the loop below reads list[i] for each catalogue row and would run
    // past the end of a shorter list.
    ASSERT_EQ(list.size(), kEntries);
    // Two calls must give the same object, not two equal ones, because entry() hands out
    // references into it.
    EXPECT_EQ(&list, &getFactoryPresets());

    for (size_t i = 0; i < kEntries; ++i)
    {
        const Row& row = catalogue[i];
        const Preset& p = list[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(p.name, row.name);
        EXPECT_EQ(p.category, row.category);
        EXPECT_EQ(changedValues(p), row.changed);

        // Winds on with their OSC MODE, voice mode and arpeggiator.
        const juce::StringArray winds = juce::StringArray::fromTokens(row.winds, " ", "");
        for (int w = 0; w < kNumWinds; ++w)
        {
            // Switches are stored as floats, and the tests read them as on from 0.5 upwards.
            const bool on = windValue(p, w, slotOn) >= 0.5f;
            // Checks both directions, a missing wind and one too many. Once it holds for a wind
            // that is on, winds[w] below is a token that exists. A failure ends the whole test, so
            // later rows are not compared.
            ASSERT_EQ(on, w < winds.size()) << "wind " << w;
            if (!on)
                continue;
            const juce::String code = winds[w];
            // The OSC MODE value is used as an index into the letters: 0 gives A, 1 T, 2 S and 3
            // F. The order of the string must follow the order of the modes.
            EXPECT_EQ(juce::String::charToString("ATSF"[static_cast<int>(windValue(p, w, slotOscMode))]),
                      code.substring(0, 1));
            // The search is case-sensitive, which keeps the small flags apart from the capital
            // mode letter: "Am" gives 1, "Al" gives 2 and "A" gives 0.
            const int voice = code.containsChar('m') ? 1 : code.containsChar('l') ? 2 : 0;
            EXPECT_EQ(windValue(p, w, slotVoiceMode), static_cast<float>(voice));
            // The same distinction by case matters here: "Aa" expects the arpeggiator on, "A"
            // expects it off.
            EXPECT_EQ(windValue(p, w, slotArpOn) >= 0.5f, code.containsChar('a'));
        }

        EXPECT_EQ(p.values[paramEchoOn] >= 0.5f, row.echo >= 0);
        // The type is compared only while the effect is on, since a row with -1 has no type to
        // compare with.
        if (row.echo >= 0)
        {
            EXPECT_EQ(p.values[paramEchoType], static_cast<float>(row.echo));
        }
        EXPECT_EQ(p.values[paramSpaceOn] >= 0.5f, row.space >= 0);
        if (row.space >= 0)
        {
            EXPECT_EQ(p.values[paramSpaceType], static_cast<float>(row.space));
        }
    }
}

TEST(WindPresets, InitIsTheStartingSound)
{
    const Preset& init = getFactoryPresets().front();
    EXPECT_EQ(init.name, "INIT");
    EXPECT_EQ(init.category, "INIT");
    for (int i = 0; i < kNumWindParams; ++i)
    {
        EXPECT_EQ(init.values[static_cast<size_t>(i)], defaultOf(i)) << i;
    }
    // The values and the rack are separate parts of a preset, so equal values alone would not show
    // that INIT leaves the patches and morph targets untouched.
    EXPECT_TRUE(init.rack == makeDefaultRack());
    EXPECT_EQ(getFactoryPresets().back().name, "FM Hierro");
}

// Every value of an entry written out in full: the listed ones as listed,
// all others at their defaults.
void expectValues(const Preset& p, const std::map<std::string, float>& listed)
{
    SCOPED_TRACE(p.name.toStdString());
    std::set<int> seen;
    for (const auto& [id, value] : listed)
    {
        const int i = indexOf(id.c_str());
        // Remembers what has been compared, so the second loop can demand the default from exactly
        // the remaining parameters.
        seen.insert(i);
        EXPECT_EQ(p.values[static_cast<size_t>(i)], value) << id;
        // Keeps the lists minimal, so their length equals the changed count in the catalogue: Seis
        // Pasos lists 24 values and its row says 24.
        EXPECT_NE(value, defaultOf(i)) << id << " is listed at its default";
    }
    for (int i = 0; i < kNumWindParams; ++i)
        if (seen.count(i) == 0)
        {
            EXPECT_EQ(p.values[static_cast<size_t>(i)], defaultOf(i)) << getParamSpec(i).id;
        }
}

TEST(WindPresets, EntriesWrittenOutInFull)
{
    // The echo is on but echoType is not listed, which means it stays at its default. The
    // catalogue row expects tape, 0, for the same entry.
    expectValues(entry("Seis Pasos"),
                 {{"l1VoiceMode", 1},    {"l1Voices", 1},         {"l1UniDetune", 0},  {"l1Glide", 30},
                  {"l1OscDetune", 0.1f}, {"l1FltType", 2},        {"l1Cutoff", 600},   {"l1Res", 0.4f},
                  {"l1FltDrive", 0.3f},  {"l1FltEnv", 0.5f},      {"l1FltKey", 0.4f},  {"l1FA", 1},
                  {"l1FD", 180},         {"l1FS", 0.1f},          {"l1FR", 150},       {"l1AA", 2},
                  {"l1AD", 400},         {"l1AR", 300},           {"l1LfoRate", 5},    {"l1LfoDest", 0},
                  {"echoOn", 1},         {"echoFeedback", 0.35f}, {"echoLevel", 0.2f}, {"spaceOn", 0}});

    const Preset& mano = entry("Mano Que Abre");
    expectValues(mano, {{"l1OscDetune", 0.2f},
                        {"l1Cutoff", 400},
                        {"l1FltDrive", 0.2f},
                        {"l1FltEnv", 0.2f},
                        {"l1FA", 10},
                        {"l1FD", 600},
                        {"l1FS", 0.4f},
                        {"l1FR", 600},
                        {"l1AA", 10},
                        {"l1AD", 1000},
                        {"l1AR", 900},
                        {"l1LfoRate", 5},
                        {"l1LfoDest", 0},
                        {"spaceType", 1},
                        {"spaceSize", 0.5f},
                        {"spaceDecay", 2}});
    for (const Patch& patch : mano.rack.patches)
    {
        EXPECT_TRUE(patch == makeDefaultPatch());
    }
    // The fields are wind, module id, knob, the number the builder's morph calls take first, and
    // range. So {0, 6, 1, 0, 0.55f} moves knob 1 of NORTE's FILTER, module 6. The vectors are
    // compared element by element, so the order of the targets counts as well.
    const std::vector<MorphTarget> manoMorphs{
        {0, 6, 1, 0, 0.55f}, {0, 6, 2, 0, 0.25f}, {0, 6, 4, 1, 0.4f}, {0, 3, 4, 4, 0.45f}};
    EXPECT_EQ(mano.rack.morphs, manoMorphs);

    const Preset& fmBass = entry("FM Bajo Seco");
    expectValues(fmBass, {{"l1Level", 0.85f}, {"l1Octave", -1},     {"l1VoiceMode", 1},  {"l1Voices", 1},
                          {"l1OscMode", 3},   {"l1OscWave", 3},     {"l1OscMod", 0.35f}, {"l1Cutoff", 900},
                          {"l1Res", 0.1f},    {"l1FltDrive", 0.2f}, {"l1FA", 1},         {"l1FD", 300},
                          {"l1FS", 0.1f},     {"l1FR", 200},        {"l1AA", 1},         {"l1AD", 500},
                          {"l1AR", 200},      {"l1LfoRate", 5},     {"l1LfoDest", 0},    {"spaceOn", 0}});
    EXPECT_TRUE(fmBass.rack == makeDefaultRack());
}

// NORTE's patch as a catalogue line describes it: the default patch, one
// default cable taken out, modules added with the knobs set, cables wired.
struct Added
{
    ModuleType type;
    float x, y;
    // Pairs of knob index and value. Knobs not named here keep what makeModule gives them.
    std::vector<std::pair<int, float>> knobs;
};

struct Wire
{
    // The cable runs from port ap of module a to port bp of module b, both modules given by id.
    int a, ap, b, bp;
    float amount = 1.0f;
};

struct Edit
{
    const char* name;
    // The order decides the ids. The default patch uses 1 to 9, so the first module here becomes
    // 10, the next 11, and the wires below refer to them by these numbers.
    std::vector<Added> added;
    std::optional<Wire> removed;
    std::vector<Wire> wired;
    std::vector<std::pair<int, float>> vcaKnobs; // knobs set on the default VCA (id 8)
};

// Builds the expected patch from the plain table, without the builder class. The cable is removed
// first, then the modules are added, and the new cables go behind the remaining default ones.
Patch patchOf(const Edit& edit)
{
    Patch p = makeDefaultPatch();
    if (edit.removed)
    {
        const Wire r = *edit.removed;
        // Cables with front at 0 or above are skipped, because a front cable can join the same two
        // ports as an ordinary one, and only the ordinary one may be taken out.
        const auto it =
            std::find_if(p.cables.begin(), p.cables.end(),
                         [&](const Cable& c)
                         { return c.front < 0 && c.a == r.a && c.ap == r.ap && c.b == r.b && c.bp == r.bp; });
        EXPECT_NE(it, p.cables.end()) << edit.name << ": the removed cable is not a default cable";
        // The check above does not stop the function, and erasing at end() would be undefined
        // behaviour.
        if (it != p.cables.end())
            p.cables.erase(it);
    }
    for (const Added& a : edit.added)
    {
        // Added modules carry no role, so they can be reached only by their id.
        Module m = makeModule(p, a.type, a.x, a.y, kRoleNone);
        for (const auto& [knob, value] : a.knobs)
            m.p[static_cast<size_t>(knob)] = value;
        p.modules.push_back(m);
    }
    // Index 7 is the module with id 8, as the default modules stand in id order from 1. For Hielo
    // Partido this sets knob 0 from 1 to 2.
    for (const auto& [knob, value] : edit.vcaKnobs)
        p.modules[7].p[static_cast<size_t>(knob)] = value;
    // The final -1 marks an ordinary cable, as opposed to a front cable.
    for (const Wire& w : edit.wired)
        p.cables.push_back({w.a, w.ap, w.b, w.bp, w.amount, false, -1});
    return p;
}

// In Granizo, for example, the added clock, AD, VCA and comb get the ids 10 to 13. The direct
// cable from FILTER 6 to VCA 8 goes; the sound now runs 6, 12, 13, 8, while clock 10 triggers AD
// 11, which drives input 1 of VCA 12.
const Edit edits[] = {
    {"Granizo",
     {{kClock, 1, 2, {{0, 4}, {1, 0.2f}}},
      {kAd, 2, 2, {{0, 0.5f}, {1, 60}}},
      {kVca, 3, 2, {}},
      {kComb, 4, 2, {{1, 0.9f}, {2, 0.4f}, {3, 0.85f}}}},
     Wire{6, 0, 8, 0},
     {{6, 0, 12, 0}, {10, 0, 11, 0}, {11, 0, 12, 1}, {12, 0, 13, 0}, {13, 0, 8, 0}}},
    {"Zumbido Dze Ziduz",
     {{kComb, 4, 2, {{0, 7}, {1, 0.85f}, {2, 0.6f}, {3, 0.5f}}}},
     Wire{6, 0, 8, 0},
     {{6, 0, 10, 0}, {10, 0, 8, 0}}},
    {"Hielo Partido",
     {{kAd, 1, 2, {{0, 0.5f}, {1, 20}}}, {kVca, 2, 2, {}}, {kComb, 4, 2, {{1, 0.97f}, {2, 0.35f}, {3, 1}}}},
     Wire{6, 0, 8, 0},
     {{6, 0, 11, 0}, {10, 0, 11, 1}, {11, 0, 12, 0}, {12, 0, 8, 0}},
     {{0, 2}}},
    {"Seis Pasos",
     {{kSteps,
       0,
       2,
       {{0, 0},
        {1, 0.25f},
        {2, 0.58f},
        {3, 0.25f},
        {4, 0.83f},
        {5, 0.5f},
        {6, 0},
        {7, 0.25f},
        {8, 6},
        {9, 4}}},
      {kQuantize, 2, 2, {{0, 2}}},
      {kMath, 2, 3, {}}},
     Wire{1, 0, 3, 0},
     {{10, 0, 12, 0, 1.2f}, {1, 0, 12, 1}, {12, 0, 11, 0}, {11, 0, 3, 0}, {10, 1, 5, 0}}},
    {"Doblez",
     {{kFold, 2, 2, {{0, 3}, {1, 0.1f}}}},
     Wire{3, 0, 6, 0},
     {{3, 0, 10, 0}, {10, 0, 6, 0}, {2, 0, 10, 1, 0.8f}}},
    {"Voz Del Viento",
     {{kVowel, 4, 2, {{1, 0.7f}}}},
     Wire{6, 0, 8, 0},
     {{6, 0, 10, 0}, {10, 0, 8, 0}, {2, 1, 10, 1}}},
    {"Bits Viejos",
     {{kBits, 4, 2, {{0, 6}, {1, 6}, {2, 0.8f}}}},
     Wire{6, 0, 8, 0},
     {{6, 0, 10, 0}, {10, 0, 8, 0}}},
    {"Rueda",
     {{kSine, 1, 2, {{0, 7}}}, {kRing, 2, 2, {{0, 0.6f}}}},
     Wire{3, 0, 6, 0},
     {{3, 0, 11, 0}, {10, 0, 11, 1}, {11, 0, 6, 0}}},
    {"Eco Corto",
     {{kDelay, 4, 2, {{0, 6}, {1, 0.55f}, {3, 0.5f}}}},
     Wire{6, 0, 8, 0},
     {{6, 0, 10, 0}, {10, 0, 8, 0}, {2, 0, 10, 1, 0.6f}}},
    {"Logica",
     {{kClock, 1, 2, {{0, 4}, {1, 0.5f}}},
      {kClock, 1, 3, {{0, 8}, {1, 0.5f}}},
      {kLogic, 2, 2, {{0, 2}}},
      {kAd, 3, 2, {{0, 2}, {1, 180}}},
      {kVca, 5, 2, {}}},
     Wire{8, 0, 9, 0},
     {{8, 0, 14, 0}, {10, 0, 12, 0}, {11, 0, 12, 1}, {12, 0, 13, 0}, {13, 0, 14, 1}, {14, 0, 9, 0}}},
    {"Cada Nota Su Viento",
     {{kRandom, 1, 2, {{0, 0}}}},
     std::nullopt,
     {{10, 0, 6, 1, 1.5f}, {10, 0, 9, 2, 0.7f}}},
};

TEST(WindPresets, RackEditsAsCatalogued)
{
    for (const Edit& edit : edits)
    {
        SCOPED_TRACE(edit.name);
        const Preset& p = entry(edit.name);
        const Patch expected = patchOf(edit);
        EXPECT_TRUE(p.rack.patches[0] == expected);
        // The next free id must follow the last added module, which is 14 for Granizo after the
        // ids 10 to 13.
        EXPECT_EQ(p.rack.patches[0].next, expected.next);
        for (size_t w = 1; w < kNumWinds; ++w)
        {
            EXPECT_TRUE(p.rack.patches[w] == makeDefaultPatch());
        }
    }

    // Every other entry changes values only (Cuatro Vientos' OUT levels are
    // checked with its morph targets).
    for (const Preset& p : getFactoryPresets())
    {
        // An entry whose patch is changed needs an element in edits; without one it is held to the
        // default patch here.
        const bool edited =
            std::any_of(std::begin(edits), std::end(edits), [&](const Edit& e) { return p.name == e.name; });
        if (!edited && p.name != "Cuatro Vientos")
        {
            for (const Patch& patch : p.rack.patches)
            {
                EXPECT_TRUE(patch == makeDefaultPatch()) << p.name;
            }
        }
    }

    const Patch& logica = entry("Logica").rack.patches[0];
    // Nine default modules and five added ones.
    EXPECT_EQ(logica.modules.size(), 14u);
    // Twelve default cables, less the removed one, plus six new ones make 17. Seis Pasos wires
    // five, hence 16 below.
    EXPECT_EQ(logica.cables.size(), 17u);
    EXPECT_EQ(entry("Seis Pasos").rack.patches[0].cables.size(), 16u);
}

TEST(WindPresets, MorphTargetsAsCatalogued)
{
    // Module ids from 10 upwards mean modules the entry adds itself: in Rueda, 10 is the added
    // sine, so its target moves knob 0 of that module. Ids up to 9 belong to the default patch.
    const std::map<std::string, std::vector<MorphTarget>> morphs{
        {"Nieve Sobre Volcan", {{0, 6, 1, 0, 0.3f}}},
        {"Cave Bass", {{0, 6, 4, 1, 0.2f}}},
        {"Linterna", {{0, 3, 6, 0, 0.4f}}},
        {"Grito Lejano", {{0, 3, 4, 0, 0.45f}}},
        {"Doblez", {{0, 10, 0, 0, 0.4f}}},
        {"Voz Del Viento", {{0, 10, 0, 0, 0.8f}}},
        {"Bits Viejos", {{0, 10, 1, 4, 0.5f}}},
        {"Rueda", {{0, 10, 0, 0, 0.2f}}},
        {"Cuatro Vientos",
         {{0, 9, 0, 0, -0.6f}, {1, 9, 0, 0, -0.6f}, {2, 9, 0, 0, 0.75f}, {3, 9, 0, 0, 0.75f}}},
        {"Mano Que Abre",
         {{0, 6, 1, 0, 0.55f}, {0, 6, 2, 0, 0.25f}, {0, 6, 4, 1, 0.4f}, {0, 3, 4, 4, 0.45f}}},
        {"Presion", {{0, 6, 1, 2, 0.4f}, {0, 2, 3, 2, 0.06f}, {0, 3, 4, 0, 0.6f}}},
    };

    for (const Preset& p : getFactoryPresets())
    {
        SCOPED_TRACE(p.name.toStdString());
        const auto it = morphs.find(p.name.toStdString());
        // An entry missing from the map must have no targets at all, so a target added to any
        // sound has to be listed above.
        EXPECT_EQ(p.rack.morphs, it == morphs.end() ? std::vector<MorphTarget>{} : it->second);
    }

    // ORIENTE and PONIENTE start silent; the wheel brings them in.
    const Rack& four = entry("Cuatro Vientos").rack;
    Patch silent = makeDefaultPatch();
    // Index 8 is module 9, the OUT, and knob 0 is its level. It is the same knob the four targets
    // move: with a negative range on the first two winds, with a positive one on these two.
    silent.modules[8].p[0] = 0;
    EXPECT_TRUE(four.patches[0] == makeDefaultPatch());
    EXPECT_TRUE(four.patches[1] == makeDefaultPatch());
    EXPECT_TRUE(four.patches[2] == silent);
    EXPECT_TRUE(four.patches[3] == silent);
}

TEST(WindPresets, WholeListTraits)
{
    int echoes = 0, dry = 0;
    for (const Preset& p : getFactoryPresets())
    {
        SCOPED_TRACE(p.name.toStdString());
        echoes += p.values[paramEchoOn] >= 0.5f ? 1 : 0;
        // Dry means only that SPACE is off. Motor Bajo, with an echo but no space, counts in both
        // totals.
        dry += p.values[paramSpaceOn] < 0.5f ? 1 : 0;

        // The shared entries outside ECHO and SPACE keep their defaults, so
        // every MORPH group keeps its default source.
        for (int i = kFirstSharedParam; i < kNumWindParams; ++i)
            if (i < paramEchoOn || i > paramSpaceLevel)
            {
                // The condition skips one unbroken run of indexes, from paramEchoOn to
                // paramSpaceLevel. A new shared parameter placed inside that run would not be
                // checked here.
                EXPECT_EQ(p.values[static_cast<size_t>(i)], defaultOf(i)) << getParamSpec(i).id;
            }

        int windsOn = 0;
        for (int w = 0; w < kNumWinds; ++w)
        {
            const bool on = windValue(p, w, slotOn) >= 0.5f;
            windsOn += on ? 1 : 0;
            // Holds both ways: each wind that is on in an FM entry uses mode 3, and no other wind
            // does, not even one that is switched off.
            EXPECT_EQ(windValue(p, w, slotOscMode) == 3.0f, p.category == "FM" && on) << "wind " << w;
        }
        EXPECT_GE(windValue(p, 0, slotOn), 0.5f);
        EXPECT_EQ(windsOn == 4, p.name == "Cuatro Vientos");

        // Every value in its range; whole numbers where the table asks for them.
        for (int i = 0; i < kNumWindParams; ++i)
        {
            const ParamSpec& spec = getParamSpec(i);
            const float value = p.values[static_cast<size_t>(i)];
            EXPECT_GE(value, spec.min) << spec.id;
            EXPECT_LE(value, spec.max) << spec.id;
            if (spec.kind != kKindReal)
            {
                // Whole numbers matter because such values are cast to an index, as the OSC MODE
                // is in the catalogue test, and the cast cuts off the fraction: 2.9 would select
                // mode 2.
                EXPECT_EQ(value, std::round(value)) << spec.id;
            }
        }

        // No sample files: a SAMPLE wind plays the built-in snow.
        for (const Patch& patch : p.rack.patches)
        {
            EXPECT_TRUE(patch.sample.isEmpty());
        }

        // Only NORTE's patch is edited (Cuatro Vientos apart); the added
        // modules sit below the default ones.
        if (p.name != "Cuatro Vientos")
            for (size_t w = 1; w < kNumWinds; ++w)
            {
                EXPECT_TRUE(p.rack.patches[w] == makeDefaultPatch());
            }
        // The default modules fill the indexes 0 to 8, so added ones start at 9. For an unedited
        // patch the loop does not run.
        for (size_t m = 9; m < p.rack.patches[0].modules.size(); ++m)
        {
            const Module& added = p.rack.patches[0].modules[m];
            EXPECT_TRUE(added.y == 2 || added.y == 3) << added.id;
            EXPECT_TRUE(added.x >= 0 && added.x <= 5) << added.id;
        }

        // Every morph target reaches a real knob of a module that exists.
        for (const MorphTarget& t : p.rack.morphs)
        {
            const auto& modules = p.rack.patches[static_cast<size_t>(t.layer)].modules;
            const auto it = std::find_if(modules.begin(), modules.end(),
                                         [&](const Module& m) { return m.id == t.module; });
            // Must stop the test on failure, because the next line dereferences the iterator.
            ASSERT_NE(it, modules.end()) << t.module;
            // Knobs count from 0, so the index must stay below the number of knobs of that
            // module's type.
            EXPECT_LT(t.param, getModuleSpec(it->type).numKnobs);
            EXPECT_NE(t.range, 0.0f);
        }

        // The rack survives the stored form unchanged: the reader, which
        // trusts nothing, finds nothing to correct.
        EXPECT_TRUE(rackFromTree(rackToTree(p.rack)) == p.rack);
    }
    EXPECT_EQ(echoes, 9);
    EXPECT_EQ(dry, 9);
}

TEST(WindPresets, NamesAreUniqueAsciiTitleCase)
{
    std::set<juce::String> names;
    for (const Preset& p : getFactoryPresets())
    {
        // insert reports false for a name already in the set. A duplicate would also be out of
        // reach for entry(), which returns the first match.
        EXPECT_TRUE(names.insert(p.name).second) << p.name;
        // Only plain letters and spaces pass: an accent, a digit or a hyphen in a name fails.
        EXPECT_TRUE(p.name.containsOnly("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz ")) << p.name;
        EXPECT_EQ(p.category, p.category.toUpperCase());
    }
}

TEST(WindPresets, ConcurrentFirstCallsShareOneList)
{
    // Each thread writes its own element, so the two writes need no lock.
    const std::vector<Preset>* seen[2]{};
    std::thread a([&] { seen[0] = &getFactoryPresets(); });
    std::thread b([&] { seen[1] = &getFactoryPresets(); });
    // Both joins must come before the comparisons: they guarantee that the threads have finished
    // and that their writes are visible here.
    a.join();
    b.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], &getFactoryPresets());
    // Checks that the shared list is also complete, not just the same object for both threads.
    EXPECT_EQ(seen[0]->size(), kEntries);
}

} // namespace
