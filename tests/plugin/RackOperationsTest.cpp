// The editor's operations on the rack and the shores: which calls become one
// named undo step, which publish and repaint, the MORPH reach edits of a drag,
// the queries from a module knob to its front parameter, and the two shores
// steps that apply themselves when they are added.

#include "ProcessorHost.h"

#include "engines/karvelin/ParamIndex.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using vorl::test::ProcessorHost;
using HistoryPanel = vorl::karvelin::ui::HistoryPanel;
using Processor = VorlKarvelinProcessor;
namespace fk = vorl::freskavi;

// Module ids of the default patch.
constexpr int kLfo = 2;
// Ids are matched against a module's id field and are not positions: the OSC with id 3 stands at
// index 2 of the modules, which the tests using modules[2] rely on.
constexpr int kOsc = 3;
constexpr int kFilter = 6;
constexpr int kVca = 8;

// The undo step names as the history panel shows them, the newest first. There is one entry per
// transaction, so the size of the result is the number of steps that can be undone.
juce::StringArray labels(Processor& p)
{
    juce::StringArray out;
    for (const auto& name : p.undoManager.getUndoDescriptions())
        out.add(HistoryPanel::label(name));
    return out;
}

// Counts the processor's repaints and notes which rack was published last.
struct Watch
{
    // The rack already pending becomes the baseline, so the one published by the constructor does
    // not count as news.
    explicit Watch(Processor& processor) : p(processor), published(processor.windEngine.pending)
    {
        p.onRepaint = [this] { ++repaints; };
    }
    // The callback captures this Watch, so it must be cleared before the Watch goes. The tests
    // declare the Watch after the host, which makes it die first while the processor reference is
    // still valid.
    ~Watch() { p.onRepaint = nullptr; }

    // Whether a new compiled rack went to the audio side since the last ask.
    bool newlyPublished()
    {
        // Racks are told apart by address. Asking also moves the baseline, so a second ask without
        // a publish in between answers false, and two publishes between asks count as one.
        const auto* now = p.windEngine.pending;
        const bool changed = now != published;
        published = now;
        return changed;
    }

    Processor& p;
    // Kept for comparison only and not dereferenced, because a later publish may already have
    // freed this rack.
    const fk::CompiledRack* published;
    int repaints = 0;
};

// The default rack with one knob changed. The module is found by id, and an id that is not in the
// patch leaves the rack as it was.
fk::Rack withKnob(int wind, int module, int knob, float value)
{
    auto rack = fk::makeDefaultRack();
    for (auto& m : rack.patches[static_cast<std::size_t>(wind)].modules)
        if (m.id == module)
            m.p[static_cast<std::size_t>(knob)] = value;
    return rack;
}

// The RANDOM dock has a sound to go back to.
void keepPreRoll(Processor& p)
{
    p.preRoll.values = p.presentValues();
    p.preRollShown = true;
}
} // namespace

TEST(RackOperations, ChangeRackWithAnEqualRackDoesNothing)
{
    ProcessorHost host;
    auto& p = *host;
    Watch watch(p);
    keepPreRoll(p);

    // Rack equality has to leave the patch's next counter out. If it counted, this call would make
    // an undo step, publish and drop the pre-roll sound for a rack that sounds the same.
    auto same = p.rack;
    same.patches[0].next += 5; // bookkeeping only
    p.changeRack(same, "RACK  NOTHING");

    EXPECT_FALSE(p.undoManager.canUndo());
    EXPECT_FALSE(watch.newlyPublished());
    EXPECT_EQ(watch.repaints, 0);
    EXPECT_TRUE(p.preRoll.values.has_value()) << "an edit that changes nothing keeps the pre-roll sound";
}

TEST(RackOperations, ChangeRackMakesOneNamedStepPublishesOnceAndForgetsThePreRollSound)
{
    ProcessorHost host;
    auto& p = *host;
    Watch watch(p);
    keepPreRoll(p);
    // A copy, since changeRack replaces the processor's rack and undo is later compared with this
    // state.
    const auto start = p.rack;
    const auto next = withKnob(1, kFilter, 1, 0.42f);

    p.changeRack(next, "CABLE  ADD");

    EXPECT_EQ(p.rack, next);
    EXPECT_EQ(labels(p), juce::StringArray("CABLE  ADD"));
    EXPECT_TRUE(watch.newlyPublished());
    EXPECT_EQ(watch.repaints, 1);
    EXPECT_FALSE(p.preRoll.values.has_value());
    EXPECT_FALSE(p.preRollShown);

    // Undo and redo swap the rack, publish it and repaint.
    p.undoManager.undo();
    EXPECT_EQ(p.rack, start);
    EXPECT_TRUE(watch.newlyPublished());
    EXPECT_EQ(watch.repaints, 2);
    p.undoManager.redo();
    EXPECT_EQ(p.rack, next);
    EXPECT_TRUE(watch.newlyPublished());
    EXPECT_EQ(watch.repaints, 3);
}

TEST(RackOperations, ARackWithANotANumberReachNeverEqualsItself)
{
    ProcessorHost host;
    auto& p = *host;
    auto odd = p.rack;
    // NaN is unequal to itself, so a rack holding one differs even from its own copy, and the
    // check for an unchanged rack cannot stop the edit.
    odd.morphs.push_back({0, kOsc, 0, 0, std::numeric_limits<float>::quiet_NaN()});

    p.changeRack(odd, "MORPH");
    p.changeRack(p.rack, "MORPH");
    // Each call opens its own transaction: the current one holds just the second edit, while the
    // history lists two steps.
    EXPECT_EQ(p.undoManager.getNumActionsInCurrentTransaction(), 1);
    EXPECT_EQ(labels(p).size(), 2);
}

TEST(RackOperations, SetRackLivePublishesAndRepaintsButRecordsNothingAndKeepsThePreRollSound)
{
    ProcessorHost host;
    auto& p = *host;
    Watch watch(p);
    keepPreRoll(p);

    // An equal rack is dropped before anything is published or repainted, as in changeRack.
    p.setRackLive(p.rack);
    EXPECT_FALSE(watch.newlyPublished());
    EXPECT_EQ(watch.repaints, 0);

    const auto next = withKnob(0, kOsc, 4, 0.3f);
    p.setRackLive(next);
    EXPECT_EQ(p.rack, next);
    EXPECT_TRUE(watch.newlyPublished());
    EXPECT_EQ(watch.repaints, 1);
    EXPECT_FALSE(p.undoManager.canUndo());
    EXPECT_TRUE(p.preRoll.values.has_value());
    EXPECT_TRUE(p.preRollShown);
}

TEST(RackOperations, CommitRackAddsTheDragAsOneStepUnlessItEndedWhereItBegan)
{
    ProcessorHost host;
    auto& p = *host;
    Watch watch(p);
    auto start = p.rack;
    start.morphs.push_back({0, kOsc, 1, 2, 0.5f});
    // Assigned directly, which neither publishes nor records, so the drag begins with an empty
    // history.
    p.rack = start;

    // A drag out and back to exactly where it started.
    p.setMorphRangeLive(0, kOsc, 1, 2, 0.8f);
    p.setMorphRangeLive(0, kOsc, 1, 2, 0.5f);
    // Setting a reach moves it to the end of the list. This one was added last, so its place is
    // unchanged and 0.5 brings back an equal rack.
    EXPECT_EQ(p.rack, start);
    p.commitRack(start, "MORPH 3  OSC");
    EXPECT_FALSE(p.undoManager.canUndo());

    p.setMorphRangeLive(0, kOsc, 1, 2, -0.25f);
    // Asked only to use up the publish made by the drag, so that the next ask reports what
    // commitRack itself does.
    watch.newlyPublished();
    const int repaints = watch.repaints;
    const auto dragged = p.rack;
    // The rack from before the drag is handed in, and the processor's present rack is taken as the
    // result. Undo therefore returns to the start of the drag and not to one of its live
    // positions.
    p.commitRack(start, "MORPH 3  OSC");
    EXPECT_EQ(labels(p), juce::StringArray("MORPH 3  OSC"));
    EXPECT_FALSE(watch.newlyPublished()) << "the live calls already published";
    EXPECT_EQ(watch.repaints, repaints);

    p.undoManager.undo();
    EXPECT_EQ(p.rack, start);
    EXPECT_TRUE(watch.newlyPublished());
    p.undoManager.redo();
    EXPECT_EQ(p.rack, dragged);
}

TEST(RackOperations, SetMorphRangeLiveRemovesSetsLimitsAndMovesTheReachToTheEnd)
{
    const fk::MorphTarget a{0, kOsc, 1, 2, 0.5f};
    const fk::MorphTarget b{1, kFilter, 0, 0, -0.3f};
    struct Case
    {
        const char* what;
        fk::MorphTarget edit; // the reach set, with the amount given
        std::vector<fk::MorphTarget> expected;
    };
    // An edit first removes the reach with the same layer, module, parameter and group, then
    // appends the new one if its size is above 0.005, limited to -1 to 1. With 0.006 the list {a,
    // b} loses a and becomes {b, new}. NaN does not pass the size test, so only the removal is
    // left.
    const Case cases[] = {
        {"0.004 removes", {0, kOsc, 1, 2, 0.004f}, {b}},
        {"0.005 removes", {0, kOsc, 1, 2, -0.005f}, {b}},
        {"0.006 sets, at the end", {0, kOsc, 1, 2, 0.006f}, {b, {0, kOsc, 1, 2, 0.006f}}},
        {"3 sets 1", {0, kOsc, 1, 2, 3.0f}, {b, {0, kOsc, 1, 2, 1.0f}}},
        {"-3 sets -1", {0, kOsc, 1, 2, -3.0f}, {b, {0, kOsc, 1, 2, -1.0f}}},
        {"another group is another reach", {0, kOsc, 1, 3, 0.7f}, {a, b, {0, kOsc, 1, 3, 0.7f}}},
        {"not a number only removes", {1, kFilter, 0, 0, std::numeric_limits<float>::quiet_NaN()}, {a}},
        {"an absent reach that is too small changes nothing", {2, kOsc, 0, 0, 0.001f}, {a, b}},
    };

    ProcessorHost host;
    auto& p = *host;
    for (const auto& c : cases)
    {
        // Both reaches are put back for each case, so no case depends on the one before.
        p.rack.morphs = {a, b};
        p.setMorphRangeLive(c.edit.layer, c.edit.module, c.edit.param, c.edit.group, c.edit.range);
        EXPECT_EQ(p.rack.morphs, c.expected) << c.what;
    }
    EXPECT_FALSE(p.undoManager.canUndo());
}

TEST(RackOperations, BoundParameterAndGetModuleValue)
{
    ProcessorHost host;
    auto& p = *host;
    auto rack = fk::makeDefaultRack();
    // A module without a role, with distinct knob values.
    auto loose = fk::makeModule(rack.patches[2], fk::kVca, 8.0f, 2.0f, fk::kRoleNone);
    for (int k = 0; k < fk::kMaxKnobs; ++k)
        loose.p[static_cast<std::size_t>(k)] = 0.01f * static_cast<float>(k + 1);
    rack.patches[2].modules.push_back(loose);
    rack.patches[1].modules[2].p[2] = -7.0f; // SUR's OSC knob 2, which its front parameter overrides
    p.rack = rack;
    // Winds have 48 rows each from 413 on, so this is row 475, slot 14 of wind 1. The normalised
    // 0.37 is turned into a plain value, which is the form the host sets and getModuleValue
    // returns.
    const float front = p.params[413 + 48 + 14]->convertFrom0to1(0.37f);
    host.set(vorl::karvelin::param::wind(1, vorl::freskavi::slotOscPitch), front);

    struct Case
    {
        const char* what;
        int wind, module, knob;
        int bound;
        float value;
    };
    // Reads the knob from the test's own copy of the rack. The result of -1000 for a missing
    // module makes a wrong id in the table fail instead of matching the 0 that getModuleValue
    // gives.
    const auto stored = [&](int wind, int id, int knob)
    {
        for (const auto& m : rack.patches[static_cast<std::size_t>(wind)].modules)
            if (m.id == id)
                return m.p[static_cast<std::size_t>(knob)];
        return -1000.0f;
    };
    // A bound knob reports its front parameter and an unbound one its stored value, with -1 as the
    // parameter. Knob numbers are limited to 0 to 11: knob 15 reads knob 11, which holds 0.01 * 12
    // = 0.12. An unknown module or wind gives 0.
    const Case cases[] = {
        {"a bound knob follows its front parameter", 1, kOsc, 2, 413 + 48 + 14, front},
        {"FILTER knob 0", 0, kFilter, 0, 413 + 22, host.raw(413 + 22)},
        {"LFO AMOUNT of PONIENTE", 3, kLfo, 3, 413 + 144 + 42, host.raw(413 + 144 + 42)},
        {"a role with no binding", 0, kVca, 1, -1, stored(0, kVca, 1)},
        {"a knob the role does not bind", 0, kOsc, 9, -1, stored(0, kOsc, 9)},
        {"no role", 2, loose.id, 4, -1, 0.05f},
        {"knob 15 reads knob 11", 2, loose.id, 15, -1, 0.12f},
        {"a negative knob reads knob 0", 2, loose.id, -3, -1, 0.01f},
        {"no such module", 0, 77, 0, -1, 0.0f},
        {"no such wind", 4, kOsc, 0, -1, 0.0f},
        {"a negative wind", -1, kOsc, 0, -1, 0.0f},
    };
    // Were the two equal, the first case could not tell the front parameter from the stored knob
    // it overrides.
    ASSERT_NE(front, -7.0f);
    for (const auto& c : cases)
    {
        EXPECT_EQ(p.boundParameter(c.wind, c.module, c.knob), c.bound) << c.what;
        EXPECT_FLOAT_EQ(p.getModuleValue(c.wind, c.module, c.knob), c.value) << c.what;
    }
}

TEST(RackOperations, GetParamMorphFindsTheReachOfTheBoundKnob)
{
    ProcessorHost host;
    auto& p = *host;
    // Slot 14 of wind 1 is bound to knob 2 of its OSC, so these reaches are found through that
    // row. The last two share group 5 on purpose, to show which one is taken.
    p.rack.morphs = {{1, kOsc, 2, 4, 0.9f}, {1, kOsc, 2, 5, -0.4f}, {1, kOsc, 2, 5, 0.1f}};

    EXPECT_FLOAT_EQ(p.getParamMorph(413 + 48 + 14, 4), 0.9f);
    EXPECT_FLOAT_EQ(p.getParamMorph(413 + 48 + 14, 5), -0.4f) << "the first reach counts";
    EXPECT_FLOAT_EQ(p.getParamMorph(413 + 48 + 14, 6), 0.0f);
    EXPECT_FLOAT_EQ(p.getParamMorph(413 + 14, 4), 0.0f) << "another wind";
    EXPECT_FLOAT_EQ(p.getParamMorph(413 + 48 + 0, 4), 0.0f) << "an unbound slot";
    // Rows that belong to no wind must give 0 before any wind or slot is worked out from them.
    for (int outside : {vorl::karvelin::param::karvelinKeyHigh, vorl::karvelin::param::macro1, -1})
        EXPECT_FLOAT_EQ(p.getParamMorph(outside, 4), 0.0f) << outside;

    // Without an OSC in SUR the slot reaches nothing.
    auto& modules = p.rack.patches[1].modules;
    // Index 2 is the OSC. The reaches stay in the rack, so the 0 below comes from the missing
    // module and not from an emptied list.
    modules.erase(modules.begin() + 2);
    EXPECT_FLOAT_EQ(p.getParamMorph(413 + 48 + 14, 4), 0.0f);
}

TEST(RackOperations, SetParameterPlainSetsTheClampedValueInsideTheOpenTransaction)
{
    ProcessorHost host;
    auto& p = *host;
    // The caller opens and names the transaction; setParameterPlain only adds to it.
    p.undoManager.beginNewTransaction(HistoryPanel::name("OSC  PITCH"));
    // The value lies far above the range and must come back as its upper end. The copyState call
    // that follows flushes the parameter into the tree, which records the change while this
    // transaction is still open.
    p.setParameterPlain(413 + 12, 1.0e6f);
    (void)p.parameters.copyState();

    EXPECT_FLOAT_EQ(host.raw(413 + 12), p.params[413 + 12]->getNormalisableRange().end);
    EXPECT_EQ(labels(p), juce::StringArray("OSC  PITCH"));
}

// --- shores ---

namespace
{
// A shore with every row at its default except the cutoff, so two shores made here differ by name
// and by that one row.
Processor::Shore shoreOf(const juce::String& name, float fill)
{
    Processor::Shore shore{name, {}};
    for (int i = 0; i < Processor::kNumParams; ++i)
        shore.values[static_cast<std::size_t>(i)] = vorl::karvelin::getParamSpec(i).defaultValue;
    shore.values[vorl::karvelin::param::cutoff] = fill;
    return shore;
}

void expectShores(const Processor& p, const Processor::Shores& expected)
{
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        // The presence must match before the slots are read below. A failed assertion leaves only
        // this helper, and the calling test goes on.
        ASSERT_EQ(p.shores[i].has_value(), expected[i].has_value()) << "slot " << i;
        if (i > 0)
        {
            // Slot 0 is left out of the comparison with the audio side; only slots 1 to 7 are
            // checked there.
            EXPECT_EQ(p.ferry.pendingSet[i], expected[i].has_value()) << "slot " << i << " on the audio side";
        }
        if (!expected[i])
            continue;
        EXPECT_EQ(p.shores[i]->name, expected[i]->name) << "slot " << i;
        EXPECT_EQ(p.shores[i]->values, expected[i]->values) << "slot " << i;
    }
}
} // namespace

TEST(ShoreSteps, ChangeShoresAppliesThroughItsStepAndUndoRedoSwapTheSlots)
{
    ProcessorHost host;
    auto& p = *host;
    Processor::Shores first;
    first[1] = shoreOf("INIT", 2000.0f);
    p.putShores(first);

    Processor::Shores chosen = first;
    chosen[1] = shoreOf("GLASS CHOIR", 300.0f);
    chosen[3] = shoreOf("KNOBS", 900.0f);
    const int generation = p.ferry.generation;
    p.changeShores(chosen, "SHORE B  GLASS CHOIR");

    expectShores(p, chosen);
    // One put raises the counter by 7. Applying the shores once directly and again through the
    // step would raise it by 14.
    EXPECT_EQ(p.ferry.generation, generation + 7) << "put once, by the step's first perform";
    EXPECT_EQ(labels(p), juce::StringArray("SHORE B  GLASS CHOIR"));

    p.undoManager.undo();
    expectShores(p, first);
    p.undoManager.redo();
    expectShores(p, chosen);
}

TEST(ShoreSteps, TheSameShoresAgainStillMakeAStep)
{
    ProcessorHost host;
    auto& p = *host;
    Processor::Shores chosen;
    chosen[2] = shoreOf("KNOBS", 500.0f);
    p.changeShores(chosen, "SHORE C  KNOBS");
    // Unlike changeRack, changeShores makes a step even when nothing differs, so one undo here
    // lands on the same shores.
    p.changeShores(p.shores, "SHORE C  KNOBS");

    EXPECT_EQ(labels(p).size(), 2);
    p.undoManager.undo();
    expectShores(p, chosen);
}

TEST(ShoreSteps, AResetOfTheShoresEmptiesAllEightAndUndoBringsBackEverySlot)
{
    ProcessorHost host;
    auto& p = *host;
    Processor::Shores stored;
    stored[1] = shoreOf("B", 100.0f);
    stored[4] = shoreOf("E", 4000.0f);
    stored[7] = shoreOf("H", 12000.0f);
    p.putShores(stored);

    // One reset: its values, then the shores, in one transaction.
    p.setValues(p.presentValues(), HistoryPanel::name("RESET  SHORES"));
    // Joins the transaction that setValues has just opened and named, so the order of the two
    // calls matters. The values handed over are the present ones, which leaves the shores as the
    // only visible change.
    p.addShoresResetStep();
    expectShores(p, {});
    EXPECT_EQ(labels(p), juce::StringArray("RESET  SHORES"));

    p.undoManager.undo();
    expectShores(p, stored);
    p.undoManager.redo();
    expectShores(p, {});
}
