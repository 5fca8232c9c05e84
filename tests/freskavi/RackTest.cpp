/*
 * Covers the rack's data model: the default patch, the making of modules, equality and the
 * connection rule. Expected modules and cables are written out as literal tables, so a changed
 * default shows up as a failing row. Most other tests copy the default patch, alter one thing and
 * check the effect, which makes the ids 1 to 9 and the cable order of that patch a fixed base for
 * them.
 */
#include "engines/freskavi/Rack.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

using namespace vorl::freskavi;

TEST(DefaultPatch, ModulesRolesAndKnobs)
{
    struct Row
    {
        ModuleType type;
        float x, y;
        Role role;
    };
    const Row rows[] = {
        {kKeyboard, 0, 0, kRoleKeyboard}, {kLfo, 0, 1, kRoleLfo},       {kOsc, 1, 0, kRoleOsc},
        {kNoise, 1, 1, kRoleNoise},       {kEnv, 3, 1, kRoleFilterEnv}, {kFilter, 3, 0, kRoleFilter},
        {kEnv, 5, 1, kRoleAmpEnv},        {kVca, 5, 0, kRoleVca},       {kOut, 6, 0, kRoleOut},
    };

    const Patch patch = makeDefaultPatch();
    ASSERT_EQ(patch.modules.size(), 9u);
    // Ids 1 to 9 are taken, so the next module gets 10.
    EXPECT_EQ(patch.next, 10);
    EXPECT_TRUE(patch.sample.isEmpty());

    for (size_t i = 0; i < 9; ++i)
    {
        const Module& m = patch.modules[i];
        SCOPED_TRACE(getRoleName(rows[i].role).toStdString());
        EXPECT_EQ(m.id, static_cast<int>(i) + 1);
        EXPECT_EQ(m.type, rows[i].type);
        EXPECT_EQ(m.x, rows[i].x);
        EXPECT_EQ(m.y, rows[i].y);
        EXPECT_EQ(m.role, rows[i].role);

        // Type defaults everywhere except the two envelopes' first five knobs.
        const ModuleSpec& info = getModuleSpec(m.type);
        // Slots at or beyond the type's knob count must be zero. An envelope starts at slot 5
        // because its first five values belong to the patch and are compared further down.
        for (int k = (m.type == kEnv ? 5 : 0); k < kMaxKnobs; ++k)
            EXPECT_EQ(m.p[static_cast<size_t>(k)],
                      k < info.numKnobs ? info.knobs[static_cast<size_t>(k)].def : 0.0f)
                << k;
    }

    const std::array<float, 5> filterEnv{2.0f, 500.0f, 0.3f, 400.0f, 0.2f};
    const std::array<float, 5> ampEnv{3.0f, 600.0f, 0.8f, 350.0f, 0.4f};
    for (size_t k = 0; k < 5; ++k)
    {
        EXPECT_EQ(patch.modules[4].p[k], filterEnv[k]) << k;
        EXPECT_EQ(patch.modules[6].p[k], ampEnv[k]) << k;
    }
}

TEST(DefaultPatch, CablesInOrderWithTheirFrontOwners)
{
    struct Row
    {
        int a, ap, b, bp, front;
    };
    // The first seven rows are the ordinary signal path, marked by -1. The last five all leave the
    // LFO's output 0 and carry the front owners 1 to 5.
    const Row rows[] = {
        {1, 0, 3, 0, -1}, {3, 0, 6, 0, -1}, {4, 0, 6, 0, -1}, {5, 0, 6, 2, -1},
        {6, 0, 8, 0, -1}, {7, 0, 8, 1, -1}, {8, 0, 9, 0, -1}, {2, 0, 3, 0, 1},
        {2, 0, 6, 1, 2},  {2, 0, 3, 3, 3},  {2, 0, 8, 2, 4},  {2, 0, 9, 2, 5},
    };

    const Patch patch = makeDefaultPatch();
    ASSERT_EQ(patch.cables.size(), 12u);
    for (size_t i = 0; i < 12; ++i)
    {
        const Cable& c = patch.cables[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(c.a, rows[i].a);
        EXPECT_EQ(c.ap, rows[i].ap);
        EXPECT_EQ(c.b, rows[i].b);
        EXPECT_EQ(c.bp, rows[i].bp);
        EXPECT_EQ(c.front, rows[i].front);
        EXPECT_EQ(c.amount, 1.0f);
        EXPECT_FALSE(c.muted);
    }
}

TEST(DefaultRack, FourDefaultPatchesNoMorphsAndEquality)
{
    Rack rack = makeDefaultRack();
    for (const Patch& p : rack.patches)
        EXPECT_TRUE(p == makeDefaultPatch());
    EXPECT_TRUE(rack.morphs.empty());

    const Rack other = makeDefaultRack();
    EXPECT_TRUE(rack == other);
    // The fields are layer, module, param, group and range. Pushing the same target onto a copy
    // must restore equality, which shows that the comparison goes by value.
    rack.morphs.push_back({0, 3, 2, 0, 0.5f});
    EXPECT_FALSE(rack == other);
    Rack same = other;
    same.morphs.push_back({0, 3, 2, 0, 0.5f});
    EXPECT_TRUE(rack == same);
    same.morphs.back().range = -0.5f;
    EXPECT_FALSE(rack == same);

    Rack edited = other;
    edited.patches[3].cables[0].muted = true;
    EXPECT_FALSE(edited == other);
}

TEST(MakeModule, TakesTheNextIdAndTheSpecDefaults)
{
    Patch patch = makeDefaultPatch();
    // makeModule() changes the patch only by advancing next; the caller has to insert the returned
    // module itself.
    const Module keyboard = makeModule(patch, kKeyboard, 7.5f, 2.0f, kRoleNone);
    EXPECT_EQ(keyboard.id, 10);
    EXPECT_EQ(patch.next, 11);
    EXPECT_EQ(patch.modules.size(), 9u); // not inserted
    EXPECT_EQ(keyboard.x, 7.5f);
    EXPECT_EQ(keyboard.role, kRoleNone);
    for (float v : keyboard.p)
        EXPECT_EQ(v, 0.0f);

    // Stored unclamped; only the type lookup clamps (type 40 reads OUT).
    const Module odd = makeModule(patch, static_cast<ModuleType>(40), -3.0f, 99.0f, static_cast<Role>(12));
    EXPECT_EQ(odd.id, 11);
    EXPECT_EQ(odd.type, 40);
    EXPECT_EQ(odd.y, 99.0f);
    EXPECT_EQ(odd.role, 12);
    EXPECT_EQ(odd.p[0], 1.0f); // OUT LEVEL
    EXPECT_EQ(odd.p[2], 0.0f);
}

// A patch read from a file may carry `next` at the top of the int range:
// the id must neither overflow nor collide with a module already there.
TEST(MakeModule, IdAtTheTopOfTheRangeFallsBackToAFreeOne)
{
    Patch patch = makeDefaultPatch(); // ids 1..9
    patch.next = std::numeric_limits<int>::max();
    // The third module carries id 3, so removing it leaves the lowest free id. As next is already
    // at its maximum, it has to stay there instead of being advanced.
    patch.modules.erase(patch.modules.begin() + 2); // frees id 3
    const Module added = makeModule(patch, kNoise, 0.0f, 0.0f, kRoleNone);
    EXPECT_EQ(added.id, 3);
    EXPECT_EQ(patch.next, std::numeric_limits<int>::max());
}

TEST(PatchEquality, ComparesSoundNotBookkeeping)
{
    const Patch base = makeDefaultPatch();

    Patch nextOnly = base;
    nextOnly.next = 50;
    EXPECT_TRUE(nextOnly == base);

    Patch reordered = base;
    // Module order counts as content: the compiler breaks loops by patch index, so a swap can
    // change the result.
    std::swap(reordered.modules[0], reordered.modules[1]);
    EXPECT_FALSE(reordered == base);

    Patch knob = base;
    knob.modules[8].p[11] = 0.25f; // even a slot beyond the knob count counts
    EXPECT_FALSE(knob == base);

    Patch cable = base;
    cable.cables[11].front = -1;
    EXPECT_FALSE(cable == base);

    Patch sample = base;
    sample.sample = "/a/Snow.wav";
    Patch sampleCase = base;
    // The two paths differ only in the case of one letter and still count as different samples.
    sampleCase.sample = "/a/snow.wav";
    EXPECT_FALSE(sample == base);
    EXPECT_FALSE(sample == sampleCase);
}

TEST(CanConnect, RulesInOrder)
{
    const Patch patch = makeDefaultPatch();
    struct Row
    {
        const char* what;
        int a, ap, b, bp;
        bool expected;
    };
    // Ids and pins must exist, and an ordinary cable must not repeat another. Loops, self cables
    // and several cables into one input are allowed. The row from 2 to 6 passes because only the
    // LFO's front cable uses those pins, and front cables do not block an ordinary one.
    const Row rows[] = {
        {"new cable", 1, 1, 6, 2, true},
        {"into a fed input", 3, 0, 8, 0, true},
        {"module to itself", 6, 0, 6, 0, true},
        {"closes a loop", 8, 0, 6, 0, true},
        {"repeats an ordinary cable", 1, 0, 3, 0, false},
        {"repeats a front cable's pins", 2, 0, 6, 1, true},
        {"missing source", 42, 0, 6, 0, false},
        {"missing destination", 1, 0, 42, 0, false},
        {"negative output", 1, -1, 3, 0, false},
        {"negative input", 1, 0, 3, -1, false},
        {"output past count", 3, 1, 6, 0, false}, // OSC has one output
        {"input past count", 1, 0, 6, 3, false},  // FILTER has three inputs
        {"last input", 1, 3, 3, 3, true},         // KEYBOARD PRESS -> OSC SHAPE
        {"from a module without outputs", 9, 0, 8, 0, false},
        {"into a module without inputs", 3, 0, 1, 0, false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(canConnect(patch, r.a, r.ap, r.b, r.bp), r.expected) << r.what;

    EXPECT_FALSE(canConnect(Patch{}, 1, 0, 1, 0));

    // A muted or rescaled ordinary duplicate still blocks.
    Patch muted = patch;
    muted.cables[0].muted = true;
    // Only the four end values decide whether a cable is a repeat; its gain and mute flag play no
    // part.
    muted.cables[0].amount = -2.0f;
    EXPECT_FALSE(canConnect(muted, 1, 0, 3, 0));

    // Duplicate ids: the first module with the id decides.
    Patch twins = patch;
    // The copy is an OUT, which has no outputs, appended under the OSC's id. If the last match
    // decided, output 0 of id 3 would not exist and the call would return false.
    Module out = twins.modules[8];
    out.id = 3;
    twins.modules.push_back(out);
    EXPECT_TRUE(canConnect(twins, 3, 0, 6, 1));
}

} // namespace
