// RANDOM through the processor: over many seeds, keys and pages a roll
// leaves alone what no die may touch (bit for bit), never moves a wind into
// FM or out of it (on the front or in the rack), keeps every value within its
// row and is undone by one step; ORIGINAL and BACK TO RANDOM swap the two
// sounds exactly, the roll's later edits included.

#include "ProcessorHost.h"

#include "sounds/KarvelinPresets.h"

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"
#include "engines/karvelin/Params.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using vorl::test::ProcessorHost;
using HistoryPanel = vorl::karvelin::ui::HistoryPanel;
using Values = VorlKarvelinProcessor::ValueArray;
namespace param = vorl::karvelin::param;
namespace fk = vorl::freskavi;

constexpr float kFm = 3.0f;

const juce::StringArray kAll{"VETAS", "OSC",  "WAVES", "FILTER", "FEEDBACK", "HEAT",  "ENVELOPES", "VOICES",
                             "TAPS",  "ECHO", "SPACE", "MIXER",  "LFO",      "WINDS", "RACK"};

juce::String lastLabel(VorlKarvelinProcessor& p)
{
    const auto names = p.undoManager.getUndoDescriptions();
    return names.isEmpty() ? juce::String() : HistoryPanel::label(names[0]);
}

void expectSameValues(const Values& a, const Values& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(a[i], b[i], 1.0e-5f * std::max(1.0f, std::abs(b[i]))) << "row " << i;
}

int windRow(int w, int slot)
{
    return param::wind(w, slot);
}

// A sound with work for every die: a factory sound with a wind rack, NORTE,
// SUR and PONIENTE on and ORIENTE off, NORTE's front OSC in FM, and free
// modules in every patch (a free OSC in FM and one in TABLE among them), with
// MORPH reaches.
void setUp(VorlKarvelinProcessor& p)
{
    int windPreset = -1;
    const auto& presets = vorl::karvelin::getFactoryPresets();
    for (std::size_t i = 0; i < presets.size() && windPreset < 0; ++i)
        if (presets[i].windRack)
            windPreset = static_cast<int>(i);
    ASSERT_GE(windPreset, 0);
    p.loadFactoryPreset(windPreset);

    Values v = p.presentValues();
    for (int w = 0; w < 4; ++w)
        v[static_cast<std::size_t>(windRow(w, fk::slotOn))] = w == 2 ? 0.0f : 1.0f;
    v[static_cast<std::size_t>(windRow(0, fk::slotOscMode))] = kFm;
    v[static_cast<std::size_t>(windRow(1, fk::slotOscMode))] = 1.0f;
    p.setValues(v, "SETUP");

    fk::Rack rack = p.rack;
    for (int w = 0; w < 4; ++w)
    {
        auto& patch = rack.patches[static_cast<std::size_t>(w)];
        for (const auto type : {fk::kOsc, fk::kOsc, fk::kFilter, fk::kLfo, fk::kDelay, fk::kLogic})
            if (patch.modules.size() < fk::kMaxModules)
                patch.modules.push_back(fk::makeModule(patch, type, 10, 10, fk::kRoleNone));
        int oscs = 0;
        for (auto& m : patch.modules)
            if (m.role == fk::kRoleNone && m.type == fk::kOsc)
                m.p[0] = oscs++ == 0 ? kFm : 1.0f;
        rack.morphs.push_back({w, patch.modules.back().id, 0, w, 0.5f});
    }
    p.changeRack(rack, "SETUP");
    p.presetName = "FIXTURE";
    p.factory = 7;
    p.undoManager.clearUndoHistory();
}

bool isFm(float mode)
{
    return mode == kFm;
}

// Rows that no roll may change, whatever its keys.
std::set<int> neverRolled()
{
    std::set<int> rows{param::hold, param::output};
    for (int i = param::mixLock; i <= param::tempo; ++i)
        rows.insert(i);
    for (int i = vorl::karvelin::kFirstWindParam - 4; i < vorl::karvelin::kFirstWindParam; ++i)
        rows.insert(i); // THE KARVELIN's switch, level and key range
    for (int w = 0; w < 4; ++w)
        for (int s = fk::slotOn; s <= fk::slotKeyHigh; ++s)
            rows.insert(windRow(w, s));
    for (int i = param::kFirstSharedWindRow; i < vorl::karvelin::kNumParams; ++i)
        rows.insert(i); // MACRO 1, 2, the MORPH sources, TO FILTER
    return rows;
}

struct RollCase
{
    juce::StringArray keys;
    int layer;
};
} // namespace

TEST(Dice, ManySeedsKeepWhatNoDieMayTouchAndOneUndoTakesTheRollBack)
{
    ProcessorHost host;
    auto& p = *host;
    setUp(p);
    const fk::Rack startRack = p.rack;
    const auto fixed = neverRolled();

    const RollCase cases[] = {
        {kAll, -1},
        {kAll, 0},
        {kAll, 2},
        {{"WINDS"}, -1},
        {{"WINDS"}, 2},
        {{"RACK"}, -1},
        {{"RACK"}, 1},
        {{"RACK"}, 2},
        {{"VETAS", "FILTER"}, -1},
        {{"MIXER", "VOICES", "WINDS"}, 3},
    };
    for (const auto& c : cases)
    {
        const bool winds = c.keys.contains("WINDS");
        const bool modules = c.keys.contains("RACK");
        std::set<int> windsMoved, patchesMoved;
        for (int seed = 1; seed <= 12; ++seed)
        {
            SCOPED_TRACE(c.keys.joinIntoString(" ") + " on page " + juce::String(c.layer) + ", seed " +
                         juce::String(seed));
            p.random.setSeed(seed);
            // Undo restores through the parameter tree, to float rounding, so
            // each roll is held against the sound just before it.
            const Values start = p.presentValues();
            const juce::String label = p.rollDice(c.keys, 0.05f + 0.08f * static_cast<float>(seed), c.layer);
            EXPECT_EQ(label, "RANDOM  " + c.keys.joinIntoString(" "));
            EXPECT_EQ(lastLabel(p), label);
            const Values after = p.presentValues();

            for (int i = 0; i < vorl::karvelin::kNumParams; ++i)
            {
                const auto u = static_cast<std::size_t>(i);
                const auto& spec = vorl::karvelin::getParamSpec(i);
                ASSERT_GE(after[u], spec.min) << spec.id;
                ASSERT_LE(after[u], spec.max) << spec.id;
                const bool karvelinRow = i < vorl::karvelin::kFirstWindParam - 4;
                const int wind = (i - vorl::karvelin::kFirstWindParam) / fk::kSlotsPerWind;
                const bool windRowOf = i >= vorl::karvelin::kFirstWindParam && i < param::kFirstSharedWindRow;
                const bool windTaken =
                    windRowOf && winds &&
                    (c.layer >= 0 ? wind == c.layer
                                  : start[static_cast<std::size_t>(windRow(wind, 0))] >= 0.5f);
                const bool mayMove =
                    !fixed.contains(i) &&
                    ((karvelinRow && c.keys.contains(vorl::karvelin::partOf(i))) || windTaken);
                if (!mayMove)
                    ASSERT_EQ(after[u], start[u]) << spec.id << " moved"; // bit for bit
                else if (windRowOf && after[u] != start[u])
                    windsMoved.insert(wind);
            }
            for (int w = 0; w < 4; ++w)
                ASSERT_EQ(isFm(after[static_cast<std::size_t>(windRow(w, fk::slotOscMode))]),
                          isFm(start[static_cast<std::size_t>(windRow(w, fk::slotOscMode))]))
                    << "wind " << w << " OSC MODE";

            // The rack: only free modules' knobs of the winds taken, no OSC
            // into or out of FM, reaches untouched.
            EXPECT_EQ(p.rack.morphs, startRack.morphs);
            for (int w = 0; w < 4; ++w)
            {
                const auto& now = p.rack.patches[static_cast<std::size_t>(w)];
                const auto& was = startRack.patches[static_cast<std::size_t>(w)];
                const bool taken = modules && (c.layer >= 0 ? w == c.layer : w != 2);
                if (!taken)
                {
                    EXPECT_EQ(now, was) << "wind " << w;
                    continue;
                }
                EXPECT_EQ(now.cables, was.cables);
                ASSERT_EQ(now.modules.size(), was.modules.size());
                for (std::size_t m = 0; m < now.modules.size(); ++m)
                {
                    EXPECT_EQ(now.modules[m].type, was.modules[m].type);
                    EXPECT_EQ(now.modules[m].role, was.modules[m].role);
                    if (was.modules[m].role != fk::kRoleNone)
                        EXPECT_EQ(now.modules[m].p, was.modules[m].p) << "a front-panel module of wind " << w;
                    else if (now.modules[m].p != was.modules[m].p)
                        patchesMoved.insert(w);
                    if (was.modules[m].type == fk::kOsc)
                    {
                        EXPECT_EQ(isFm(now.modules[m].p[0]), isFm(was.modules[m].p[0])) << "wind " << w;
                    }
                }
            }

            // One undo: values and rack as they were.
            ASSERT_TRUE(p.undoManager.undo());
            expectSameValues(p.presentValues(), start);
            EXPECT_EQ(p.rack, startRack);
        }
        // The winds that should roll did (so the checks above had work).
        if (winds)
        {
            for (int w = 0; w < 4; ++w)
                if (c.layer >= 0 ? w == c.layer : w != 2)
                {
                    EXPECT_TRUE(windsMoved.contains(w)) << "wind " << w << " never rolled";
                }
        }
        if (modules)
        {
            EXPECT_EQ(patchesMoved.size(), c.layer >= 0 ? 1u : 3u);
        }
    }
}

TEST(Dice, OriginalAndBackToRandomSwapTheTwoSoundsExactly)
{
    ProcessorHost host;
    auto& p = *host;
    setUp(p);
    const Values original = p.presentValues();
    const fk::Rack originalRack = p.rack;

    // Nothing held yet: the switch does nothing.
    p.switchOriginal();
    EXPECT_EQ(p.undoManager.getNumActionsInCurrentTransaction(), 0);
    EXPECT_TRUE(p.undoManager.getUndoDescriptions().isEmpty());

    // Two rolls in a row, then an edit of the second: ORIGINAL brings back
    // the sound from before the first.
    p.random.setSeed(5);
    p.rollDice(kAll, 0.9f, -1);
    p.presetName = "ROLLED";
    p.rollDice(kAll, 0.9f, -1);
    p.setParameterPlain(param::cutoff, 777.0f);
    const Values rolled = p.presentValues();
    const fk::Rack rolledRack = p.rack;
    ASSERT_NE(p.rack, originalRack);

    p.switchOriginal();
    EXPECT_EQ(lastLabel(p), "ORIGINAL");
    EXPECT_TRUE(p.preRollShown);
    expectSameValues(p.presentValues(), original);
    EXPECT_EQ(p.rack, originalRack);
    EXPECT_EQ(p.presetName, "FIXTURE");
    EXPECT_EQ(p.factory, 7);

    p.switchOriginal();
    EXPECT_EQ(lastLabel(p), "BACK TO RANDOM");
    EXPECT_FALSE(p.preRollShown);
    expectSameValues(p.presentValues(), rolled);
    EXPECT_EQ(p.rack, rolledRack);
    EXPECT_EQ(p.presetName, "ROLLED");

    // Undo of BACK TO RANDOM: the original sound, rack and name again.
    ASSERT_TRUE(p.undoManager.undo());
    expectSameValues(p.presentValues(), original);
    EXPECT_EQ(p.rack, originalRack);
    EXPECT_EQ(p.presetName, "FIXTURE");
    ASSERT_TRUE(p.undoManager.redo());
    EXPECT_EQ(p.rack, rolledRack);

    // Rolling from the before-roll sound takes it as it plays, edits and
    // all, as the new sound ORIGINAL comes back to.
    p.switchOriginal();
    p.setParameterPlain(param::resonance, 0.61f);
    const Values edited = p.presentValues();
    p.rollDice({"FILTER"}, 1.0f, -1);
    EXPECT_FALSE(p.preRollShown);
    p.switchOriginal();
    expectSameValues(p.presentValues(), edited);
}

TEST(Dice, ARollWithoutWindsStillPublishesAndAddsNoRackStep)
{
    ProcessorHost host;
    auto& p = *host;
    setUp(p);
    int repaints = 0;
    p.onRepaint = [&repaints] { ++repaints; };
    const auto* published = p.compiledRacks.back().get();

    p.rollDice({"VETAS"}, 0.5f, -1);
    EXPECT_NE(p.compiledRacks.back().get(), published);
    EXPECT_EQ(repaints, 1);

    // Undoing the step touches no rack: nothing is published again.
    published = p.compiledRacks.back().get();
    ASSERT_TRUE(p.undoManager.undo());
    EXPECT_EQ(p.compiledRacks.back().get(), published);
    EXPECT_EQ(repaints, 1);
    p.onRepaint = nullptr;
}

TEST(Dice, TheWindBlockTakesTheWindsRowsAndTheSharedEntriesFromTheirRows)
{
    Values v{};
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float>(i);
    const auto b = VorlKarvelinProcessor::diceBlockOf(v);
    for (int i = 0; i < vorl::karvelin::kNumWindBlockParams; ++i)
        EXPECT_EQ(b[static_cast<std::size_t>(i)], static_cast<float>(vorl::karvelin::kFirstWindParam + i));
    EXPECT_EQ(b[fk::paramHold], static_cast<float>(param::hold));
    EXPECT_EQ(b[fk::paramTempo], static_cast<float>(param::tempo));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(b[static_cast<std::size_t>(fk::paramEchoOn + i)], static_cast<float>(param::echoOn + i));
    for (int i = fk::paramWidth; i < fk::kNumWindParams; ++i)
        EXPECT_EQ(b[static_cast<std::size_t>(i)], static_cast<float>(param::width + i - fk::paramWidth));
}
