/*
 * Checks the row numbers held as constants in the param namespace against the parameter table:
 * each number goes to getParamSpec, and the id of the row found there must be the expected text.
 * The first test takes single names from the row list macro; the second works through lanes,
 * steps, LFOs and winds, whose rows are computed from a zero-based block number. Ids count from
 * one, so block 0 carries the digit 1.
 */
#include "engines/karvelin/ParamIndex.h"
#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/Params.h"

#include <gtest/gtest.h>

namespace
{

using namespace vorl::karvelin;

// Every named position must land on the row of that id: a wrong number here
// would make the engine read one control while the user turns another.
TEST(ParamIndex, EveryNameIsTheIdOfItsRow)
{
    struct Named
    {
        const char* id;
        int index;
    };
// The row argument goes unused: the expected text comes from the name, the index from the constant
// of that name.
#define KARVELIN_NAMED(id, row) {#id, param::id},
    const Named names[] = {KARVELIN_PARAM_ROWS(KARVELIN_NAMED)};
#undef KARVELIN_NAMED
    for (const auto& n : names)
        EXPECT_EQ(getParamSpec(n.index).id, juce::String(n.id)) << n.index;
}

// The repeated blocks, each by the ids its rows carry.
TEST(ParamIndex, EveryBlockLandsOnItsRows)
{
    // k is cast to LaneKey below, so these texts must stand in the enum's order.
    const char* const laneKeys[] = {"Dest", "Amount", "Length", "Rate", "Direction", "Mutate", "Chance"};
    const char* const lfoKeys[] = {"On", "Wave", "Rate", "Target", "Depth"};
    for (int l = 0; l < param::kNumLanes; ++l)
    {
        const juce::String n(l + 1);
        for (int k = 0; k < param::kLaneRows; ++k)
            EXPECT_EQ(getParamSpec(param::lane(l, static_cast<param::LaneKey>(k))).id,
                      "lane" + n + laneKeys[k]);
        EXPECT_EQ(getParamSpec(param::stepValue(l, 0)).id, "l" + n + "v1");
        EXPECT_EQ(getParamSpec(param::stepValue(l, 31)).id, "l" + n + "v32");
        EXPECT_EQ(getParamSpec(param::stepAct(l, 31)).id, "l" + n + "a32");
    }
    EXPECT_EQ(param::kLastLaneRow + 1, param::osc1Pitch);
    for (int f = 0; f < param::kNumLfos; ++f)
        for (int k = 0; k < param::kLfoRows; ++k)
            EXPECT_EQ(getParamSpec(param::lfo(f, static_cast<param::LfoKey>(k))).id,
                      "lfo" + juce::String(f + 1) + lfoKeys[k]);
    EXPECT_EQ(param::kLastLfoRow + 1, param::karvelinOn);

    // The loop multiplies by kWindRows to index the winds' own table, which works only while both
    // tables give a wind equally many rows.
    static_assert(param::kWindRows == vorl::freskavi::kSlotsPerWind);
    for (int w = 0; w < param::kNumWinds; ++w)
    {
        EXPECT_EQ(getParamSpec(param::wind(w, vorl::freskavi::slotOn)).id,
                  vorl::freskavi::getParamSpec(w * param::kWindRows).id);
        EXPECT_EQ(getParamSpec(param::toFilter(w)).id, "l" + juce::String(w + 1) + "ToFilter");
    }
    EXPECT_EQ(getParamSpec(param::macro1).id, vorl::freskavi::getParamSpec(vorl::freskavi::paramMacro1).id);
    EXPECT_EQ(getParamSpec(param::kFirstMorphSource + param::kNumMorphSources - 1).id,
              vorl::freskavi::getParamSpec(vorl::freskavi::paramMorph1Source + 7).id);
    EXPECT_EQ(param::kFirstMorphSource + param::kNumMorphSources, kFirstToFilterParam);
}

} // namespace
