// The builder the winds' factory list is written with: its starting sound and
// how loose each operation is (it checks nothing and merges nothing).

#include "sounds/WindBuilder.h"

#include <gtest/gtest.h>

namespace
{

using namespace vorl::freskavi;

size_t countCables(const Patch& patch, int a, int ap, int b, int bp, bool front)
{
    return static_cast<size_t>(std::count_if(patch.cables.begin(), patch.cables.end(),
                                             [&](const Cable& c) {
                                                 return c.a == a && c.ap == ap && c.b == b && c.bp == bp &&
                                                        (c.front >= 0) == front;
                                             }));
}

TEST(WindBuilder, StartsFromTheNeutralSound)
{
    B b("Nieve", "PAD");
    EXPECT_EQ(b.name, "Nieve");
    EXPECT_EQ(b.category, "PAD");
    EXPECT_EQ(b.layer, 0);
    for (int i = 0; i < kNumWindParams; ++i)
        EXPECT_EQ(b.values[static_cast<size_t>(i)], getParamSpec(i).defaultValue) << i;
    EXPECT_EQ(b.values[0], 1.0f);  // NORTE on
    EXPECT_EQ(b.values[48], 0.0f); // SUR off
    EXPECT_TRUE(b.rack == makeDefaultRack());
    for (const Patch& patch : b.rack.patches)
        EXPECT_EQ(patch.next, 10);

    const B unnamed(nullptr, "");
    EXPECT_TRUE(unnamed.name.isEmpty());
    EXPECT_TRUE(unnamed.category.isEmpty());
}

TEST(WindBuilder, AddHandsOutIdsInCallOrderOnTheCurrentLayer)
{
    B b("x", "y");
    b.layer = 2;
    EXPECT_EQ(b.add(kComb, 4, 2), 10);
    EXPECT_EQ(b.add(kClock, 1, 3), 11);
    // Nothing checks the grid or the patch limit: a second module on the same
    // spot, far off the grid, is added like any other.
    EXPECT_EQ(b.add(kClock, 1, 3), 12);
    EXPECT_EQ(b.add(kOut, 99, -5), 13);

    const Patch& patch = b.rack.patches[2];
    ASSERT_EQ(patch.modules.size(), 13u);
    EXPECT_EQ(patch.next, 14);
    const Module& comb = patch.modules[9];
    EXPECT_EQ(comb.id, 10);
    EXPECT_EQ(comb.type, kComb);
    EXPECT_EQ(comb.x, 4.0f);
    EXPECT_EQ(comb.y, 2.0f);
    EXPECT_EQ(comb.role, kRoleNone);
    EXPECT_EQ(comb.p[1], getModuleSpec(kComb).knobs[1].def);
    EXPECT_EQ(patch.modules[12].role, kRoleNone); // a second OUT takes no role

    for (int other : {0, 1, 3})
        EXPECT_TRUE(b.rack.patches[static_cast<size_t>(other)] == makeDefaultPatch()) << other;
}

TEST(WindBuilder, WireAppendsEveryCallEvenDuplicatesAndNonsense)
{
    B b("x", "y");
    b.layer = 1;
    b.wire(6, 0, 42, 0, 0.5f).wire(6, 0, 42, 0, 0.5f).wire(-3, 9, 6, 7, -8.0f);

    const auto& cables = b.rack.patches[1].cables;
    ASSERT_EQ(cables.size(), 15u);
    const Cable expected{6, 0, 42, 0, 0.5f, false, -1};
    EXPECT_EQ(cables[12], expected);
    EXPECT_EQ(cables[13], expected);
    EXPECT_EQ(cables[14], (Cable{-3, 9, 6, 7, -8.0f, false, -1}));
    EXPECT_TRUE(b.rack.patches[0] == makeDefaultPatch());
}

TEST(WindBuilder, UnwireRemovesOrdinaryCablesOnlyAndKeepsTheOrder)
{
    B b("x", "y");
    // An ordinary twin of the LFO's PITCH front cable (2:0 to 3:0), twice.
    b.wire(2, 0, 3, 0, 1).wire(2, 0, 3, 0, 0.3f);
    ASSERT_EQ(countCables(b.rack.patches[0], 2, 0, 3, 0, false), 2u);

    b.unwire(2, 0, 3, 0);
    const Patch& patch = b.rack.patches[0];
    EXPECT_EQ(countCables(patch, 2, 0, 3, 0, false), 0u);
    EXPECT_EQ(countCables(patch, 2, 0, 3, 0, true), 1u);
    EXPECT_TRUE(patch == makeDefaultPatch());

    // A pair that only a front cable has: nothing goes.
    b.unwire(2, 0, 6, 1);
    EXPECT_TRUE(b.rack.patches[0] == makeDefaultPatch());
    // A pair nothing has: nothing goes.
    b.unwire(7, 0, 3, 0);
    EXPECT_TRUE(b.rack.patches[0] == makeDefaultPatch());

    // A default cable from the middle: the others keep their order.
    b.unwire(6, 0, 8, 0);
    Patch expected = makeDefaultPatch();
    expected.cables.erase(expected.cables.begin() + 4);
    EXPECT_TRUE(b.rack.patches[0] == expected);
}

TEST(WindBuilder, MorphTargetsRecordTheCurrentLayerAndAreNeverMerged)
{
    B b("x", "y");
    b.layer = 3;
    b.morphM(0, 9, 0, 0.75f).morphM(0, 9, 0, 0.75f);
    b.layer = 1;
    b.morphRole(kRoleFilter, 2, 1, 0.4f);
    b.morphRole(kRoleLfo, 5, 3, -0.06f);
    b.morphM(7, 77, 11, 5.0f); // a module that does not exist, a range out of bounds

    const std::vector<MorphTarget> expected{
        {3, 9, 0, 0, 0.75f},  {3, 9, 0, 0, 0.75f},  {1, 6, 1, 2, 0.4f},
        {1, 2, 3, 5, -0.06f}, {1, 77, 11, 7, 5.0f},
    };
    EXPECT_EQ(b.rack.morphs, expected);
}

TEST(WindBuilder, MissingIdsAndRolesChangeNothing)
{
    B b("x", "y");
    b.setKnob(99, 0, 5.0f);
    EXPECT_TRUE(b.rack == makeDefaultRack());

    // morphRole finds the first module of the role in the current layer only.
    b.layer = 2;
    b.rack.patches[2].modules.erase(b.rack.patches[2].modules.begin() + 5); // FILTER, id 6
    b.morphRole(kRoleFilter, 0, 1, 0.3f);
    EXPECT_TRUE(b.rack.morphs.empty());
    b.setKnob(6, 1, 100.0f);
    EXPECT_EQ(b.rack.patches[2].modules.size(), 8u);
    EXPECT_TRUE(b.rack.patches[0] == makeDefaultPatch());

    b.setKnob(8, 0, 2.0f); // the VCA of ORIENTE
    EXPECT_EQ(b.rack.patches[2].modules[6].p[0], 2.0f);
    EXPECT_EQ(b.rack.patches[0].modules[7].p[0], 1.0f);
}

} // namespace
