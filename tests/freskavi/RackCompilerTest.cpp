/*
 * Builds small patches by hand, compiles them and checks the flat form that comes out. makePatch()
 * and wire() describe the modules and cables, compileOne() puts the patch on layer 0 and returns
 * that compiled layer, and compiledIds() turns the result back into module ids so that an order
 * can be compared. After compiling, modules are addressed by their position in the compiled order
 * and no longer by id, so most expectations translate an id into a position first.
 */
#include "engines/freskavi/RackCompiler.h"

#include <gtest/gtest.h>

using namespace vorl::freskavi;

namespace
{

// A patch of the given types (ids 1, 2, ...) and cables.
Patch makePatch(std::initializer_list<ModuleType> types, std::initializer_list<Cable> cables = {})
{
    // Each makeModule() call takes its id from patch.next and advances it, so ids follow the order
    // of the type list. The cables are copied in unchecked, which lets a test name modules or pins
    // that do not exist.
    Patch patch;

    for (const auto type : types)
        patch.modules.push_back(makeModule(patch, type, 0.0f, 0.0f, kRoleNone));

    patch.cables = cables;
    return patch;
}

std::vector<int> compiledIds(const CompiledLayer& layer)
{
    std::vector<int> ids;

    // Only the first count entries are compiled modules; the array has a fixed size and its tail
    // holds unused entries.
    for (int h = 0; h < layer.count; ++h)
        ids.push_back(layer.modules[static_cast<size_t>(h)].id);

    return ids;
}

CompiledLayer compileOne(const Patch& patch, std::vector<MorphTarget> morphs = {})
{
    // Only layer 0 is filled, so a morph target passed in must carry layer 0 to reach the returned
    // layer. No samples are handed over.
    Rack rack;
    rack.patches[0] = patch;
    rack.morphs = std::move(morphs);
    return compileRack(rack, {})->layers[0];
}

Cable wire(int a, int ap, int b, int bp, bool muted = false, int front = -1)
{
    // A front of -1 marks an ordinary cable; zero or more names the front owner. The gain is fixed
    // at 1, as no test here depends on it.
    return {a, ap, b, bp, 1.0f, muted, front};
}

} // namespace

TEST(RackCompiler, DefaultPatchCompilesInSignalOrder)
{
    const auto compiled = compileRack(makeDefaultRack(), {});

    for (const auto& layer : compiled->layers)
    {
        EXPECT_EQ(compiledIds(layer), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
        // Indexed by role, the table gives a compiled position. The LFO has the second to last
        // role but is the second module, so its entry holds 1.
        EXPECT_EQ(layer.roleIndex, (std::array<std::int32_t, kNumRoles>{0, 2, 3, 5, 4, 6, 7, 1, 8}));
        EXPECT_EQ(layer.outIndex, 8);
        EXPECT_TRUE(layer.hasEnvelope);
        EXPECT_EQ(layer.sample, getBuiltInSnow());
        EXPECT_TRUE(layer.morphs.empty());

        // Fed by ordinary cables: OSC PITCH, FILTER IN and ENV, VCA IN and CTRL,
        // OUT L. CUTOFF, SHAPE, AM and PAN only by the LFO's front cables.
        const std::array<std::array<bool, kMaxInputs>, 9> patched{{
            {},
            {},
            {true, false, false, false},
            {},
            {},
            {true, false, true, false},
            {},
            {true, true, false, false},
            {true, false, false, false},
        }};

        for (int h = 0; h < layer.count; ++h)
        {
            const auto& m = layer.modules[static_cast<size_t>(h)];
            EXPECT_EQ(m.patched, patched[static_cast<size_t>(h)]) << "position " << h;
            EXPECT_EQ(m.delaySlot, -1);

            // Pins the type does not have must keep both start and count at zero, so a loop over
            // all kMaxInputs pins finds nothing there.
            for (int k = getModuleSpec(m.type).numInputs; k < kMaxInputs; ++k)
                EXPECT_EQ(m.inStart[static_cast<size_t>(k)] + m.inCount[static_cast<size_t>(k)], 0);
        }

        const auto& osc = layer.modules[2];
        // Two cables end at OSC pin 0: the keyboard's ordinary one and the LFO's front cable. They
        // stay in cable order, and each source is a position, so ids 1 and 2 become 0 and 1.
        ASSERT_EQ(osc.inCount[0], 2);
        const auto& key = layer.inputs[static_cast<size_t>(osc.inStart[0])];
        const auto& lfo = layer.inputs[static_cast<size_t>(osc.inStart[0]) + 1];
        EXPECT_EQ(key.source, 0);
        EXPECT_EQ(key.front, -1);
        EXPECT_EQ(lfo.source, 1);
        EXPECT_EQ(lfo.front, 1);

        // Twelve cables, each a live input once; slices follow the compiled order.
        EXPECT_EQ(layer.inputs.size(), 12u);
        // The running sum proves that the slices lie back to back without gap or overlap: each pin
        // starts where the counts of all earlier pins end.
        int expectedStart = 0;

        for (int h = 0; h < layer.count; ++h)
            for (int k = 0; k < getModuleSpec(layer.modules[static_cast<size_t>(h)].type).numInputs; ++k)
            {
                EXPECT_EQ(layer.modules[static_cast<size_t>(h)].inStart[static_cast<size_t>(k)],
                          expectedStart);
                expectedStart += layer.modules[static_cast<size_t>(h)].inCount[static_cast<size_t>(k)];
            }
    }
}

TEST(RackCompiler, OrdersFeedersFirstAndBreaksLoopsByPatchIndex)
{
    struct Case
    {
        const char* name;
        Patch patch;
        std::vector<int> order;
    };

    // A module is placed once its feeders are; when only loops remain, the lowest patch index goes
    // first. In "loop behind a feeder", modules 1 and 2 feed each other and 3 feeds 2. Only 3 is
    // free at the start, then 1 breaks the tie and 2 follows, giving 3, 1, 2.
    const Case cases[] = {
        {"added backwards", makePatch({kOut, kVca, kOsc}, {wire(3, 0, 2, 0), wire(2, 0, 1, 0)}), {3, 2, 1}},
        {"two feeding each other", makePatch({kVca, kVca}, {wire(2, 0, 1, 0), wire(1, 0, 2, 0)}), {1, 2}},
        {"loop behind a feeder",
         makePatch({kVca, kVca, kOsc}, {wire(1, 0, 2, 0), wire(2, 0, 1, 0), wire(3, 0, 2, 1)}),
         {3, 1, 2}},
        {"muted cable still orders", makePatch({kVca, kOsc}, {wire(2, 0, 1, 0, true)}), {2, 1}},
        {"front cable orders too", makePatch({kOsc, kLfo}, {wire(2, 0, 1, 0, false, 1)}), {2, 1}},
        {"self cable ignored for order",
         makePatch({kVca, kOsc}, {wire(1, 0, 1, 0), wire(2, 0, 1, 1)}),
         {2, 1}},
        {"cables to missing modules ignored",
         makePatch({kVca, kOsc}, {wire(7, 0, 1, 0), wire(1, 0, 9, 0)}),
         {1, 2}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compiledIds(compileOne(c.patch)), c.order);
    }
}

TEST(RackCompiler, InputsCarryOnlyLiveCablesOnRealPins)
{
    // VCA 1 gets: a muted cable, a self cable, a cable from a missing output
    // pin, one into a pin VCA lacks, and a front cable.
    const Patch patch = makePatch({kVca, kOsc}, {
                                                    wire(2, 0, 1, 0, true),
                                                    wire(1, 0, 1, 1),
                                                    wire(2, 1, 1, 0),
                                                    wire(2, 0, 1, 3),
                                                    wire(2, 0, 1, 2, false, 4),
                                                });
    const auto layer = compileOne(patch);

    ASSERT_EQ(compiledIds(layer), (std::vector<int>{2, 1}));
    const auto& vca = layer.modules[1];
    // Pin 0 loses both its cables, one muted and one from an output OSC lacks. Pin 1 keeps the
    // self cable, pin 2 the front cable, and pin 3 does not exist on a VCA. The front cable is a
    // live input but does not mark its pin as patched.
    EXPECT_EQ(vca.inCount, (std::array<std::int32_t, kMaxInputs>{0, 1, 1, 0}));
    EXPECT_EQ(vca.patched, (std::array<bool, kMaxInputs>{false, true, false, false}));

    const auto& self = layer.inputs[static_cast<size_t>(vca.inStart[1])];
    EXPECT_EQ(self.source, 1); // its own previous output
    const auto& front = layer.inputs[static_cast<size_t>(vca.inStart[2])];
    EXPECT_EQ(front.source, 0);
    EXPECT_EQ(front.front, 4);
    EXPECT_EQ(layer.inputs.size(), 2u);
}

TEST(RackCompiler, DelaySlotsOutIndexAndOverfullPatches)
{
    {
        const auto layer = compileOne(makePatch({kDelay, kOut, kComb, kDelay, kOut, kDelay}));
        std::vector<int> slots;

        for (int h = 0; h < layer.count; ++h)
            slots.push_back(layer.modules[static_cast<size_t>(h)].delaySlot);

        // DELAY and COMB draw from the same two slots in compiled order. The third and fourth of
        // them get -1, as do modules that need no slot.
        EXPECT_EQ(slots, (std::vector<int>{0, -1, 1, -1, -1, -1}));
        EXPECT_EQ(layer.outIndex, 1);
        EXPECT_FALSE(layer.hasEnvelope);
    }
    {
        // The order decides the slots and the first OUT, not the patch index.
        const auto layer =
            compileOne(makePatch({kOut, kDelay, kOut, kComb}, {wire(4, 0, 2, 0), wire(2, 0, 1, 0)}));
        // OUT 3 has no feeder and a lower index than COMB 4, so it comes first and becomes the
        // output, although OUT 1 leads the patch.
        EXPECT_EQ(compiledIds(layer), (std::vector<int>{3, 4, 2, 1}));
        EXPECT_EQ(layer.modules[1].delaySlot, 0);
        EXPECT_EQ(layer.modules[2].delaySlot, 1);
        EXPECT_EQ(layer.outIndex, 0);
    }
    {
        // 33 modules exist only in memory: the last takes no part.
        Patch patch;

        for (int i = 0; i < 33; ++i)
            patch.modules.push_back(makeModule(patch, kOsc, 0.0f, 0.0f, kRoleNone));

        // The role sits on the module that is cut off, so the role table must show -1 for it. The
        // cable from id 33 and the morph aimed at it go the same way, which leaves one input.
        patch.modules[32].role = kRoleOsc;
        patch.modules[5].role = static_cast<Role>(12); // a broken role must not reach past the table
        patch.cables = {wire(33, 0, 1, 0), wire(2, 0, 1, 1)};
        const auto layer = compileOne(patch, {{0, 33, 2, 0, 1.0f}});

        EXPECT_EQ(layer.count, 32);
        EXPECT_EQ(layer.inputs.size(), 1u);
        EXPECT_EQ(layer.roleIndex[kRoleOsc], -1);
        EXPECT_TRUE(layer.morphs.empty());
    }
}

TEST(RackCompiler, EmptyPatchesSamplesAndMorphs)
{
    Rack rack = makeDefaultRack();
    rack.patches[2] = Patch{};
    rack.morphs = {
        {2, 1, 0, 0, 1.0f},   // a wind with no modules gets none
        {0, 4, 1, 3, -0.5f},  // NOISE LEVEL
        {0, 4, 7, 3, 1.0f},   // NOISE has two knobs
        {0, 6, 11, 1, 0.25f}, // FILTER has seven
        {1, 6, 1, 5, 0.75f},  // FILTER CUTOFF on wind 1
        {0, 99, 0, 0, 1.0f},  // no such module
    };

    auto shared = std::make_shared<SampleData>();
    shared->samples.assign(100, 0.5f);
    // One sample serves winds 0 and 3, and the null entries fall back to the built-in one. The
    // pointer comparison below shows that the data is shared, not copied.
    const auto compiled = compileRack(rack, {shared, nullptr, nullptr, shared});

    const auto& empty = compiled->layers[2];
    EXPECT_EQ(empty.count, 0);
    EXPECT_TRUE(empty.inputs.empty());
    EXPECT_TRUE(empty.morphs.empty());
    EXPECT_EQ(empty.outIndex, -1);
    EXPECT_FALSE(empty.hasEnvelope);
    EXPECT_EQ(empty.sample, getBuiltInSnow());
    EXPECT_EQ(empty.roleIndex, (std::array<std::int32_t, kNumRoles>{-1, -1, -1, -1, -1, -1, -1, -1, -1}));
    // Entries past count are reset as well, so a stale role or delay slot cannot be read from
    // them.
    EXPECT_EQ(empty.modules[0].role, -1);
    EXPECT_EQ(empty.modules[31].delaySlot, -1);
    EXPECT_EQ(compiled->layers[0].modules[9].role, -1);

    EXPECT_EQ(compiled->layers[0].sample.get(), shared.get());
    EXPECT_EQ(compiled->layers[3].sample.get(), shared.get());
    EXPECT_EQ(compiled->layers[1].sample, getBuiltInSnow());

    ASSERT_EQ(compiled->layers[0].morphs.size(), 1u);
    const auto& m = compiled->layers[0].morphs[0];
    // Id 4 sits at position 3, and the target now stores that position.
    EXPECT_EQ(m.module, 3);
    EXPECT_EQ(m.param, 1);
    EXPECT_EQ(m.group, 3);
    EXPECT_EQ(m.range, -0.5f);
    ASSERT_EQ(compiled->layers[1].morphs.size(), 1u);
    EXPECT_EQ(compiled->layers[1].morphs[0].module, 5);
}
