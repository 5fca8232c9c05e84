// RESET through the processor: each key puts back exactly its rows, its
// winds' patches or reaches or the shores, one undo step takes the whole
// reset back, and a reset that would change nothing makes no step.

#include "ProcessorHost.h"

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"
#include "engines/karvelin/Params.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using vorl::test::ProcessorHost;
using HistoryPanel = vorl::karvelin::ui::HistoryPanel;
using Values = VorlKarvelinProcessor::ValueArray;
namespace param = vorl::karvelin::param;
namespace fk = vorl::freskavi;

constexpr int kRows = vorl::karvelin::kNumParams;

float defaultOf(int i)
{
    return vorl::karvelin::getParamSpec(i).defaultValue;
}

// A value of every row away from its default: the far end of its range.
Values offDefaults()
{
    // Takes whichever end of the range lies further from the default, and the maximum on a tie.
    // With a range of 0 to 10 and a default of 3, the distances are 3 and 7, so the row gets 10; a
    // switch that defaults to 1 gets 0.
    Values v{};
    for (int i = 0; i < kRows; ++i)
    {
        const auto& spec = vorl::karvelin::getParamSpec(i);
        v[static_cast<std::size_t>(i)] =
            spec.defaultValue - spec.min > spec.max - spec.defaultValue ? spec.min : spec.max;
    }
    return v;
}

// Every wind's patch changed in one knob and with one added module, and two
// reaches per wind.
fk::Rack changedRack()
{
    fk::Rack rack = fk::makeDefaultRack();
    for (int w = 0; w < 4; ++w)
    {
        auto& patch = rack.patches[static_cast<std::size_t>(w)];
        // A different amount for each wind, 0.1 to 0.4, so patches put back into the wrong wind
        // are noticed.
        patch.modules[2].p[4] = 0.1f * static_cast<float>(w + 1);
        patch.modules.push_back(fk::makeModule(patch, fk::kDelay, 9, 9, fk::kRoleNone));
        // The id is read from the module after it was added, since makeModule chooses it. One
        // reach points at this added module and one at the changed knob, so each wind has both
        // kinds to lose.
        rack.morphs.push_back({w, patch.modules.back().id, 0, 1, 0.5f});
        rack.morphs.push_back({w, patch.modules[2].id, 4, w, -0.25f});
    }
    return rack;
}

VorlKarvelinProcessor::Shores someShores()
{
    VorlKarvelinProcessor::Shores shores;
    shores[1] = VorlKarvelinProcessor::Shore{"B", offDefaults()};
    // All values are zero here, unlike slot 1, so two shores swapped on the way back differ in
    // more than their names.
    shores[4] = VorlKarvelinProcessor::Shore{"E", Values{}};
    return shores;
}

// Slots match when both are empty or both hold the same name and exactly the same values. Presence
// is compared first, which makes it valid to read b once a is known to be set.
bool sameShores(const VorlKarvelinProcessor::Shores& a, const VorlKarvelinProcessor::Shores& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        if (a[i].has_value() != b[i].has_value())
            return false;
        if (a[i] && (a[i]->name != b[i]->name || a[i]->values != b[i]->values))
            return false;
    }
    return true;
}

bool noShores(const VorlKarvelinProcessor::Shores& shores)
{
    return std::none_of(shores.begin(), shores.end(), [](const auto& s) { return s.has_value(); });
}

void expectSameValues(const Values& a, const Values& b)
{
    // Values that undo brings back may differ by rounding, so the tolerance grows with the value:
    // 0.12 for a row at 12000, and 0.00001 for anything up to 1.
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(a[i], b[i], 1.0e-5f * std::max(1.0f, std::abs(b[i]))) << "row " << i;
}

// Every test starts with all rows, patches, reaches and some shores away from their defaults, so a
// reset that goes too far or not far enough is seen.
class Reset : public ::testing::Test
{
protected:
    void SetUp() override
    {
        p.setValues(offDefaults(), "SETUP");
        p.changeRack(changedRack(), "SETUP");
        p.putShores(someShores());
        // Cleared after the setup edits, so that the first undo in a test takes back the reset and
        // not the setup.
        p.undoManager.clearUndoHistory();
        // Read back from the processor instead of reusing offDefaults, because later checks ask
        // for exact equality and the parameters may have rounded the values.
        values = p.presentValues();
        rack = p.rack;
    }

    int steps() { return p.undoManager.getUndoDescriptions().size(); }
    // The newest step comes first in the list.
    juce::String lastLabel() { return HistoryPanel::label(p.undoManager.getUndoDescriptions()[0]); }

    ProcessorHost host;
    // Bound to the host's processor, so host must stay declared above it.
    VorlKarvelinProcessor& p = *host;
    Values values{};
    fk::Rack rack;
};

// Which rows a reset puts back, by key.
struct RowCase
{
    const char* key;
    std::function<bool(int)> resets;
};
} // namespace

TEST_F(Reset, EachPartKeyPutsBackItsRowsAloneAndOneUndoTakesItBack)
{
    // The inner lambda copies the name pointer, since it outlives the call that made it.
    const auto part = [](const char* name)
    { return [name](int i) { return vorl::karvelin::partOf(i) == name; }; };
    // Most keys cover the rows that partOf assigns to them. VOICES is a run of rows with hold left
    // out, and MIXER is three single rows, so both are spelled out.
    const RowCase cases[] = {
        {"VETAS", part("VETAS")},
        {"OSC", part("OSC")},
        {"WAVES", part("WAVES")},
        {"FILTER", part("FILTER")},
        {"FEEDBACK", part("FEEDBACK")},
        {"HEAT", part("HEAT")},
        {"ENVELOPES", part("ENVELOPES")},
        {"VOICES",
         [](int i) { return i >= param::voiceMode && i <= param::wheelAmount && i != param::hold; }},
        {"TAPS", part("TAPS")},
        {"ECHO", part("ECHO")},
        {"SPACE", part("SPACE")},
        {"MIXER", [](int i) { return i == param::spread || i == param::width || i == param::output; }},
        {"LFO", part("LFO")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        // Counted again in each pass, and the undo at the end of the pass brings the number back
        // down.
        const int before = steps();
        EXPECT_EQ(p.applyReset({c.key}, -1), juce::StringArray(c.key));
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(lastLabel(), juce::String("RESET  ") + c.key);
        const Values now = p.presentValues();
        int reset = 0;
        for (int i = 0; i < kRows; ++i)
        {
            const auto u = static_cast<std::size_t>(i);
            if (c.resets(i))
            {
                ASSERT_NEAR(now[u], defaultOf(i), 1.0e-4f * std::max(1.0f, std::abs(defaultOf(i)))) << i;
                ++reset;
            }
            else
            {
                // Exact on purpose: a row outside the key must not be written at all, not even
                // with its own value after a round trip.
                ASSERT_EQ(now[u], values[u]) << "row " << i << " is not " << c.key << "'s";
            }
        }
        // Without this a key whose predicate matches no row would pass the loop unnoticed.
        EXPECT_GT(reset, 0);
        EXPECT_EQ(p.rack, rack);
        EXPECT_FALSE(noShores(p.shores));

        ASSERT_TRUE(p.undoManager.undo());
        expectSameValues(p.presentValues(), values);
        // Undo restores the rows within rounding, so the snapshot is taken again for the exact
        // comparison in the next pass.
        values = p.presentValues();
    }
}

TEST_F(Reset, LayersPutsBackEveryLayerRowAndTheWholeRackOnAnyPage)
{
    // One pass without a wind in focus and one with wind 2, since LAYERS must ignore the page.
    for (const int page : {-1, 2})
    {
        EXPECT_EQ(p.applyReset({"LAYERS"}, page), juce::StringArray("LAYERS"));
        const Values now = p.presentValues();
        for (int i = 0; i < kRows; ++i)
        {
            const auto u = static_cast<std::size_t>(i);
            // The layer rows begin four rows before the first wind row and run to the end of the
            // table.
            if (i >= vorl::karvelin::kFirstWindParam - 4)
                ASSERT_NEAR(now[u], defaultOf(i), 1.0e-4f * std::max(1.0f, std::abs(defaultOf(i)))) << i;
            else
                ASSERT_EQ(now[u], values[u]) << i;
        }
        for (int w = 0; w < 4; ++w)
            EXPECT_LT(now[static_cast<std::size_t>(param::wind(w, fk::slotOn))], 0.5f) << "every wind off";
        EXPECT_GE(now[static_cast<std::size_t>(param::karvelinOn)], 0.5f);
        EXPECT_EQ(p.rack, fk::makeDefaultRack());

        ASSERT_TRUE(p.undoManager.undo());
        expectSameValues(p.presentValues(), values);
        EXPECT_EQ(p.rack, rack);
        values = p.presentValues();
    }
}

TEST_F(Reset, RackAndMorphActOnTheWindInFocusOrOnAllFour)
{
    struct Case
    {
        const char* key;
        int page;
    };
    for (const auto& c : {Case{"RACK", 1}, Case{"RACK", -1}, Case{"MORPH", 3}, Case{"MORPH", -1}})
    {
        SCOPED_TRACE(juce::String(c.key) + " on page " + juce::String(c.page));
        EXPECT_EQ(p.applyReset({c.key}, c.page), juce::StringArray(c.key));
        EXPECT_EQ(lastLabel(), juce::String("RESET  ") + c.key);
        // A negative page stands for all four winds.
        const auto inFocus = [&c](int w) { return c.page < 0 || w == c.page; };

        // The expected rack is built from the changed one. RACK on page 1 puts back patch 1 and
        // drops the two reaches of that wind; MORPH on page 3 drops reaches only and keeps all
        // patches.
        fk::Rack expected = rack;
        for (int w = 0; w < 4; ++w)
            if (inFocus(w) && juce::String(c.key) == "RACK")
                expected.patches[static_cast<std::size_t>(w)] = fk::makeDefaultPatch();
        std::erase_if(expected.morphs, [&](const fk::MorphTarget& t) { return inFocus(t.layer); });
        EXPECT_EQ(p.rack, expected); // the other winds' reaches keep their order
        // The MORPH sources are LAYERS' rows: no parameter moves.
        const Values now = p.presentValues();
        for (std::size_t i = 0; i < now.size(); ++i)
            ASSERT_EQ(now[i], values[i]) << i;

        ASSERT_TRUE(p.undoManager.undo());
        EXPECT_EQ(p.rack, rack);
    }
}

TEST_F(Reset, ShoresEmptyWithTheRestOfTheResetAndComeBackWithItInOneUndo)
{
    // Copied before the reset, which empties the processor's own slots.
    const auto shores = p.shores;
    EXPECT_EQ(p.applyReset({"OSC", "RACK", "SHORES"}, 0), juce::StringArray({"OSC", "RACK", "SHORES"}));
    // The keys are joined by spaces into one label, which shows that rows, rack and shores went
    // into a single step.
    EXPECT_EQ(lastLabel(), "RESET  OSC RACK SHORES");
    EXPECT_TRUE(noShores(p.shores));
    EXPECT_NE(p.rack, rack);

    ASSERT_TRUE(p.undoManager.undo());
    EXPECT_TRUE(sameShores(p.shores, shores));
    EXPECT_EQ(p.rack, rack);
    expectSameValues(p.presentValues(), values);

    ASSERT_TRUE(p.undoManager.redo());
    EXPECT_TRUE(noShores(p.shores));
}

TEST_F(Reset, NothingToChangeMakesNoStepAndShoresWithoutAShoreAreLeftOut)
{
    // Everything at its start already.
    p.applyReset({"VETAS", "OSC", "WAVES", "FILTER", "FEEDBACK", "HEAT", "ENVELOPES", "VOICES", "TAPS",
                  "ECHO", "SPACE", "MIXER", "LFO", "LAYERS", "RACK", "MORPH", "SHORES"},
                 -1);
    ASSERT_TRUE(noShores(p.shores));
    // The reset above made its own step, so the checks below compare with this count and not with
    // zero.
    const int before = steps();

    // Keys for rows and racks are returned even when nothing moved, whereas SHORES is left out of
    // the answer when no slot is filled.
    EXPECT_EQ(p.applyReset({"OSC", "RACK"}, -1), juce::StringArray({"OSC", "RACK"}));
    EXPECT_EQ(steps(), before) << "no step for a reset that changes nothing";

    EXPECT_TRUE(p.applyReset({"SHORES"}, -1).isEmpty());
    EXPECT_EQ(steps(), before);

    // A change to one OSC row, reset before the parameter tree's timer has
    // recorded it: still a step, named after OSC alone, that UNDO takes back.
    p.setParameterPlain(param::slop, values[param::slop]);
    EXPECT_EQ(p.applyReset({"OSC", "SHORES"}, -1), juce::StringArray("OSC"));
    EXPECT_EQ(lastLabel(), "RESET  OSC");
    ASSERT_TRUE(p.undoManager.undo());
    // Undo has to return the value set just before the reset, so that change must be recorded
    // ahead of the reset and not merged into it.
    EXPECT_NEAR(p.presentValues()[param::slop], values[param::slop], 1.0e-5f);
}

TEST_F(Reset, HoldTheCrossingTempoAndBlankKeysNeverReset)
{
    // The setup moved these rows away from their defaults too, so an unwanted reset of one of them
    // would change its value.
    const int fixed[] = {param::hold,      param::mixLock,        param::marolaOn,
                         param::marolaPos, param::kLastMarolaRow, param::tempo};
    // VOICES and MIXER are the keys whose rows lie nearest to the fixed ones. The empty and the
    // blank key go along to show that they match nothing.
    p.applyReset({"VOICES", "MIXER", "", " "}, -1);
    const Values now = p.presentValues();
    for (const int i : fixed)
        EXPECT_EQ(now[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(i)]) << i;
}
