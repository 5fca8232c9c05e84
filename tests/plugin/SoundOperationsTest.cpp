// Sound operations as undo steps and the host's programs: what a preset load
// keeps, what one undo brings back, the variation switch, HOLD, the rack step
// and the programs over THE KARVELIN's factory list.

#include "ProcessorHost.h"

#include "sounds/KarvelinPresets.h"

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"

#include <gtest/gtest.h>

namespace
{
using vorl::test::ProcessorHost;
using HistoryPanel = vorl::karvelin::ui::HistoryPanel;

// Row numbers into the processor's flat value array; the tests use them to index presentValues(),
// p.params and a preset's values alike.
constexpr int kHold = vorl::karvelin::param::hold;
constexpr int kSpread = vorl::karvelin::param::spread;
constexpr int kWidth = vorl::karvelin::param::width;
constexpr int kOutput = vorl::karvelin::param::output;
constexpr int kMixLock = vorl::karvelin::param::mixLock;
constexpr int kCrossingPos = vorl::karvelin::param::marolaPos;
constexpr int kTempo = vorl::karvelin::param::tempo;
constexpr int kWindValue =
    vorl::karvelin::param::wind(0, vorl::freskavi::slotOscPitch); // NORTE OSC PITCH, in the winds block
constexpr int kKarvelinValue = vorl::karvelin::param::slop;       // outside it

const auto& presets()
{
    return vorl::karvelin::getFactoryPresets();
}

// Undo step labels, newest first, with the time suffix cut off by HistoryPanel::label so that
// comparisons don't depend on when a step was made.
juce::StringArray labels(VorlKarvelinProcessor& p)
{
    juce::StringArray out;
    for (const auto& name : p.undoManager.getUndoDescriptions())
        out.add(HistoryPanel::label(name));
    return out;
}

// A value of row `index` that no factory sound is likely to hold exactly.
float odd(VorlKarvelinProcessor& p, int index)
{
    // 0.37 of the range becomes a real value, goes back to normalised and forward again. The
    // result has then already been through the rounding that such a conversion brings, which
    // matters where tests compare it exactly later.
    auto* param = p.params[static_cast<std::size_t>(index)];
    return param->convertFrom0to1(param->convertTo0to1(param->convertFrom0to1(0.37f)));
}

// Values that went through the parameter tree's nodes come back through the
// parameters' normalised ranges: equal to float rounding.
void expectSameValues(const VorlKarvelinProcessor::ValueArray& a, const VorlKarvelinProcessor::ValueArray& b)
{
    // The tolerance is absolute up to a magnitude of 1 and relative above it: a row at 0.5 may be
    // off by 0.00001, a row at 6000 by 0.06.
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], b[i], 1.0e-5f * std::max(1.0f, std::abs(b[i]))) << "row " << i;
}

// A rack that differs from the default one in one knob of one wind.
vorl::freskavi::Rack changedRack(float knob = 0.25f)
{
    auto rack = vorl::freskavi::makeDefaultRack();
    rack.patches[1].modules[2].p[4] = knob;
    return rack;
}
} // namespace

TEST(HistoryNames, LabelThenUnitSeparatorThenMilliseconds)
{
    // Clock readings on both sides of the call bracket the time stamp, so the test needs no fixed
    // clock.
    const juce::int64 before = juce::Time::currentTimeMillis();
    const juce::String name = HistoryPanel::name("HOLD  ON");
    const juce::int64 after = juce::Time::currentTimeMillis();

    // "HOLD  ON" has two spaces and is 8 characters long, so the separator sits at index 8.
    ASSERT_EQ(name.indexOfChar(0x1f), 8);
    EXPECT_EQ(HistoryPanel::label(name), "HOLD  ON");
    const juce::String digits = name.fromFirstOccurrenceOf(juce::String::charToString(0x1f), false, false);
    EXPECT_TRUE(digits.containsOnly("0123456789"));
    // The lower bound also rejects a missing number, since empty text reads as 0.
    EXPECT_GE(digits.getLargeIntValue(), before);
    EXPECT_LE(digits.getLargeIntValue(), after);
}

TEST(SoundOperations, LoadingAPresetTwiceAddsASecondStepThatChangesNothing)
{
    ProcessorHost host;
    auto& p = *host;
    p.loadFactoryPreset(7);
    const auto values = p.presentValues();
    const auto rack = p.rack;

    p.loadFactoryPreset(7);
    EXPECT_EQ(p.presentValues(), values);
    EXPECT_EQ(p.rack, rack);
    // Both loads must appear in the history under the same label, although the second one had
    // nothing to change.
    const juce::String label = "PRESET  " + presets()[7].name;
    EXPECT_EQ(labels(p), juce::StringArray(label, label));

    // The second step holds no value or rack change: undoing it keeps both.
    ASSERT_TRUE(p.undoManager.undo());
    EXPECT_EQ(p.presentValues(), values);
    EXPECT_EQ(p.rack, rack);
    EXPECT_EQ(p.presetName, presets()[7].name);
    EXPECT_EQ(p.factory, 7);
}

TEST(SoundOperations, APresetLoadKeepsHoldMixLockTempoAndTheMixerOnlyWithMixLock)
{
    for (const bool mixLock : {false, true})
    {
        SCOPED_TRACE(mixLock ? "MIX LOCK on" : "MIX LOCK off");
        ProcessorHost host;
        auto& p = *host;
        // These rows are moved away from their defaults first, so that a kept value can be told
        // from one the load wrote.
        for (int i : {kHold, kTempo, kSpread, kWidth, kOutput, kCrossingPos})
            host.set(i, odd(p, i));
        host.set(kMixLock, mixLock ? 1.0f : 0.0f);
        const auto before = p.presentValues();

        p.loadFactoryPreset(3);
        const auto& preset = presets()[3];
        // An INIT preset sets the crossing row as well, which would break the kept-rows check
        // below, so preset 3 must be of another category.
        ASSERT_NE(preset.category, "INIT");
        const auto after = p.presentValues();
        for (int i : {kHold, kMixLock, kTempo, kCrossingPos})
            EXPECT_EQ(after[i], before[i]) << i;
        // MIX LOCK decides these three: on, they keep the values set above; off, they take the
        // preset's.
        for (int i : {kSpread, kWidth, kOutput})
            EXPECT_FLOAT_EQ(after[i], mixLock ? before[i] : preset.values[i]) << i;
        // A row that no lock covers must take the preset's value in both passes, which shows that
        // the load really wrote values.
        EXPECT_FLOAT_EQ(after[kKarvelinValue], preset.values[kKarvelinValue]);
    }
}

TEST(SoundOperations, LoadingInitSetsTheCrossingControls)
{
    ProcessorHost host;
    auto& p = *host;
    host.set(kCrossingPos, odd(p, kCrossingPos));
    // The factory index is moved off 0 first, so that loading 0 is a change of preset and not a
    // reload of the current one.
    p.factory = 9;
    p.loadFactoryPreset(0);
    ASSERT_EQ(presets()[0].category, "INIT");
    EXPECT_FLOAT_EQ(p.presentValues()[kCrossingPos], presets()[0].values[kCrossingPos]);
}

TEST(SoundOperations, OneUndoBringsBackSlotsRackValuesAndIdentityAndRedoReappliesThem)
{
    ProcessorHost host;
    auto& p = *host;
    // Builds a state in which everything a load replaces differs from its default: rack, slots,
    // name, index and the preRoll values. Clearing the history comes last, so the load below is
    // the only step and a single undo has to bring all of it back.
    p.changeRack(changedRack(), "RACK");
    p.selectVariation(2); // fills slots 0 and 2
    p.presetName = "MINE";
    p.factory = 4;
    p.preRoll.values = p.presentValues();
    p.undoManager.clearUndoHistory();

    const auto values = p.presentValues();
    const auto rack = p.rack;
    const auto slots = p.variations;

    const int windPreset = 130;
    // The rack checks only mean something for a preset that brings its own wind rack, so the test
    // stops here if the factory list no longer has one at this index.
    ASSERT_TRUE(presets()[windPreset].windRack);
    p.loadFactoryPreset(windPreset);
    EXPECT_EQ(p.rack, presets()[windPreset].rack);
    // A load starts over at variation 0 with every slot empty, and it also drops the preRoll
    // values filled above.
    EXPECT_EQ(p.currentVariation, 0);
    for (const auto& slot : p.variations)
        EXPECT_FALSE(slot.has_value());
    EXPECT_EQ(p.presetName, presets()[windPreset].name);
    EXPECT_EQ(p.factory, windPreset);
    EXPECT_FALSE(p.preRoll.values.has_value());
    const auto loaded = p.presentValues();

    // The address of the newest compiled rack, kept only for comparison. A different address after
    // the undo shows that a rack was compiled and published again, not just that p.rack was
    // assigned.
    const auto* publishedBefore = p.compiledRacks.back().get();
    ASSERT_TRUE(p.undoManager.undo());
    expectSameValues(p.presentValues(), values);
    EXPECT_EQ(p.rack, rack);
    EXPECT_NE(p.compiledRacks.back().get(), publishedBefore) << "the restored rack is published";
    EXPECT_EQ(p.currentVariation, 2);
    ASSERT_TRUE(p.variations[0].has_value() && p.variations[2].has_value());
    EXPECT_EQ(p.variations[0]->values, slots[0]->values);
    EXPECT_EQ(p.presetName, "MINE");
    EXPECT_EQ(p.factory, 4);

    ASSERT_TRUE(p.undoManager.redo());
    expectSameValues(p.presentValues(), loaded);
    EXPECT_EQ(p.rack, presets()[windPreset].rack);
    // Redo has to empty the slots again as well; bringing back the values and the rack alone would
    // leave variations of the earlier sound behind.
    EXPECT_FALSE(p.variations[2].has_value());
    EXPECT_EQ(p.factory, windPreset);
}

TEST(SoundOperations, SelectVariationToTheCurrentSlotOrOutsideDoesNothing)
{
    ProcessorHost host;
    auto& p = *host;
    // 0 is the slot a new processor starts on; -1 and 8 are the ones outside. None of them may
    // leave a step or fill a slot.
    for (int slot : {0, -1, 8})
        p.selectVariation(slot);
    EXPECT_FALSE(p.undoManager.canUndo());
    for (const auto& slot : p.variations)
        EXPECT_FALSE(slot.has_value());
}

TEST(SoundOperations, SwitchingToAnEmptySlotKeepsTheSoundAndFillsBothSlots)
{
    ProcessorHost host;
    auto& p = *host;
    host.set(kWindValue, odd(p, kWindValue));
    const auto values = p.presentValues();

    // An empty target has nothing to restore, so the sound stays. The slot being left and the slot
    // being entered both end up holding it.
    p.selectVariation(4);
    EXPECT_EQ(p.currentVariation, 4);
    EXPECT_EQ(p.presentValues(), values);
    ASSERT_TRUE(p.variations[0].has_value() && p.variations[4].has_value());
    EXPECT_EQ(p.variations[4]->values, values);
    EXPECT_EQ(p.variations[0]->rack, p.rack);
    // Slots count from 0 in code but from 1 in labels, so slot 4 reads "VARIATION 5".
    EXPECT_EQ(labels(p), juce::StringArray("VARIATION 5"));
}

TEST(SoundOperations, BackToASlotRestoresItsWindsAndRackButKeepsTheKarvelin)
{
    ProcessorHost host;
    auto& p = *host;
    const float wind0 = odd(p, kWindValue);
    host.set(kWindValue, wind0);
    const auto rack0 = p.rack;

    p.selectVariation(2);
    // 0.9 of the range is far from the 0.37 that odd() uses, so the wind value of slot 2 cannot
    // pass for that of slot 0.
    host.set(kWindValue, p.params[kWindValue]->convertFrom0to1(0.9f));
    p.changeRack(changedRack(), "RACK");
    const float karvelinNow = p.params[kKarvelinValue]->convertFrom0to1(0.8f);
    host.set(kKarvelinValue, karvelinNow);

    // A slot brings back just the winds' rows and the rack. The row outside the wind block was
    // changed while slot 2 was active, and it must survive the return to slot 0.
    p.selectVariation(0);
    EXPECT_FLOAT_EQ(p.presentValues()[kWindValue], wind0);
    EXPECT_EQ(p.rack, rack0);
    EXPECT_FLOAT_EQ(p.presentValues()[kKarvelinValue], karvelinNow);
    // Slot 2 keeps what was played there when leaving it.
    EXPECT_EQ(p.variations[2]->rack, changedRack());
}

TEST(SoundOperations, ToggleHoldNamesItsStepAndStaysApartFromAPresetLoadRightAfter)
{
    ProcessorHost host;
    auto& p = *host;
    p.toggleHold();
    EXPECT_EQ(p.presentValues()[kHold], 1.0f);
    p.loadFactoryPreset(2); // no parameter-tree flush in between
    // Two entries, newest first: the preset load must not merge into the HOLD transaction, or one
    // undo would revert both.
    EXPECT_EQ(labels(p), juce::StringArray("PRESET  " + presets()[2].name, "HOLD  ON"));

    ASSERT_TRUE(p.undoManager.undo());
    EXPECT_EQ(p.presentValues()[kHold], 1.0f) << "HOLD belongs to its own step";
    ASSERT_TRUE(p.undoManager.undo());
    EXPECT_EQ(p.presentValues()[kHold], 0.0f);

    // Covers the other direction, from on to off. The list below holds the toggle's step alone, so
    // the direct set must add none.
    p.undoManager.clearUndoHistory();
    host.set(kHold, 1.0f);
    p.toggleHold();
    EXPECT_EQ(p.presentValues()[kHold], 0.0f);
    EXPECT_EQ(labels(p), juce::StringArray("HOLD  OFF"));
}

TEST(SoundOperations, SetValuesSkipsNotANumberAndTinyChanges)
{
    ProcessorHost host;
    auto& p = *host;
    auto values = p.presentValues();
    // NaN is unequal to every number, itself included, so a bare "has it changed" comparison would
    // let it through to the parameter.
    values[kKarvelinValue] = std::numeric_limits<float>::quiet_NaN();
    // A shift of 0.0000005 counts as no change. With the NaN row skipped too, nothing is left to
    // write and no undo step may appear.
    values[kWindValue] += 0.0000005f;
    p.setValues(values, HistoryPanel::name("SET"));
    EXPECT_FALSE(p.undoManager.canUndo());
    EXPECT_TRUE(std::isfinite(p.presentValues()[kKarvelinValue]));
}

TEST(SoundOperations, TheRackStepComparesMorphRangesAndRepublishesOnRedo)
{
    ProcessorHost host;
    auto& p = *host;
    auto a = vorl::freskavi::makeDefaultRack();
    a.morphs.push_back({1, 3, 4, 2, 0.5f});
    auto b = a;

    // Opening a transaction does not make anything undoable by itself, so canUndo() stays false
    // unless addRackStep adds an action. For equal racks it adds none.
    p.undoManager.beginNewTransaction("equal");
    p.addRackStep(a, b);
    EXPECT_FALSE(p.undoManager.canUndo());

    // The racks now differ in one morph range alone, 0.5 against 0.25. A comparison that ignored
    // ranges would see them as equal and lose the step.
    b.morphs[0].range = 0.25f;
    p.undoManager.beginNewTransaction("range");
    const auto* published = p.compiledRacks.back().get();
    // addRackStep records the change from a to b without applying it: p.rack is still not b
    // afterwards. Only undo and redo write a rack, and redo must also publish it.
    p.addRackStep(a, b);
    EXPECT_TRUE(p.undoManager.canUndo());
    EXPECT_EQ(p.compiledRacks.back().get(), published) << "the first perform does nothing";
    EXPECT_NE(p.rack, b);

    ASSERT_TRUE(p.undoManager.undo());
    EXPECT_EQ(p.rack, a);
    published = p.compiledRacks.back().get();
    ASSERT_TRUE(p.undoManager.redo());
    EXPECT_EQ(p.rack, b);
    EXPECT_NE(p.compiledRacks.back().get(), published);
}

TEST(Programs, TheFactoryListIsOfferedAsPrograms)
{
    ProcessorHost host;
    auto& p = *host;
    // Valid indices run from 0 to 150. Both neighbours of that range give an empty name, and
    // renaming a program has no effect.
    EXPECT_EQ(p.getNumPrograms(), 151);
    EXPECT_EQ(p.getCurrentProgram(), 0);
    EXPECT_EQ(p.getProgramName(1), "Cave Bass");
    EXPECT_EQ(p.getProgramName(-1), "");
    EXPECT_EQ(p.getProgramName(151), "");
    p.changeProgramName(1, "Other");
    EXPECT_EQ(p.getProgramName(1), "Cave Bass");
}

TEST(Programs, SetCurrentProgramLoadsOnlyAnotherValidIndex)
{
    ProcessorHost host;
    auto& p = *host;
    for (int index : {0, -1, 151})
        p.setCurrentProgram(index);
    EXPECT_FALSE(p.undoManager.canUndo());

    p.setCurrentProgram(5);
    EXPECT_EQ(p.getCurrentProgram(), 5);
    EXPECT_EQ(labels(p), juce::StringArray("PRESET  " + presets()[5].name));
    // Choosing the current program again is ignored, unlike loadFactoryPreset, which adds a step
    // even for the preset already loaded.
    p.setCurrentProgram(5);
    EXPECT_EQ(p.undoManager.getUndoDescriptions().size(), 1);
}
