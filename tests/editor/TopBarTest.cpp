// The editor's top bar, views and hooks, the MAROLA section's KEEP and the
// lane and LFO controls, without a display: the filter readout, the learnable
// keys, the processor's callbacks, UNDO and REDO, the blend KEEP makes and
// its one undo step, REC on the shown lane and the rows the lane and LFO
// sets bind.

#include "engines/karvelin/ParamIndex.h"
#include "engines/karvelin/Params.h"
#include "ui/editor/KarvelinEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace
{

namespace param = vorl::karvelin::param;
using Editor = VorlKarvelinEditor;
using Values = VorlKarvelinProcessor::ValueArray;

// The members are built in this order and destroyed in reverse: JUCE must be up before the
// processor, and the editor, which holds a reference to the processor, must go before it. The
// tests reach straight into both objects' members.
class EditorTopBar : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    VorlKarvelinProcessor processor;
    Editor editor{processor};

    // Reads the parameter's current value in plain units, so a CUTOFF of 3000 Hz comes back as
    // 3000 and not as a knob position.
    float raw(int index) const { return processor.rawValues[static_cast<size_t>(index)]->load(); }
    float normalised(int index) const { return processor.params[static_cast<size_t>(index)]->getValue(); }
    // Turns a plain value into a knob position from 0 to 1 through the parameter's own range, skew
    // included, without moving the parameter.
    float normalisedOf(int index, float plain) const
    {
        return processor.params[static_cast<size_t>(index)]->convertTo0to1(plain);
    }
    // The inverse of normalisedOf: the plain value at knob position k. The KEEP tests state CUTOFF
    // as a knob position and use this to get the value to compare with.
    float plainAt(int index, float k) const
    {
        return processor.params[static_cast<size_t>(index)]->convertFrom0to1(k);
    }
    // Shows what the last block used, stamped now.
    void heard(std::initializer_list<std::pair<int, float>> values)
    {
        // Only the listed rows are written; any other block value keeps what it had, so a case
        // names the five rows the readout uses.
        for (const auto& [index, v] : values)
            processor.blockValues[static_cast<size_t>(index)].store(v);
        // The stamp is what makes the values count as recent. It is held to at least 1, so it is
        // not 0 even if the counter reads 0.
        processor.blockValuesMs = std::max<juce::uint32>(1, juce::Time::getMillisecondCounter());
    }
};

// --- filter readout ---

struct ReadoutCase
{
    float voices, unison, cutoff, resonance, poles;
    const char* text;
};

// Voice modes 2 to 6 read as POLY with 2 to the power (mode - 1) voices, so mode 4 is POLY 8 and
// mode 6 is POLY 32; 0, 1 and 7 have names of their own. A mode outside 0 to 7 leaves the voice
// text empty and keeps the gap before the cutoff.
TEST_F(EditorTopBar, FilterReadoutReadsVoicesCutoffResonanceAndPoles)
{
    // The fractions pin the rounding. Unison 1.5 adds no suffix while 1.6 adds one but prints as
    // x1. The unit is chosen before the cutoff is rounded, so 999.6 reads 1000 Hz and 1000 reads
    // 1.0 kHz. Poles 1.9 counts as 1, which is 4 POLE, and 2 falls back to 2 POLE.
    const ReadoutCase cases[] = {
        {4, 1, 700, 0.2f, 0, "POLY 8   700 Hz   RES 20%   2 POLE"},
        {7, 3, 1400, 0.35f, 1, "UNISON x3   1.4 kHz   RES 35%   4 POLE"},
        {0, 1, 999.6f, 0, 0, "MONO   1000 Hz   RES 0%   2 POLE"},
        {1, 1, 1000, 1, 1, "LEGATO   1.0 kHz   RES 100%   4 POLE"},
        {6, 1, 16000, 0.5f, 0, "POLY 32   16.0 kHz   RES 50%   2 POLE"},
        {2, 1.5f, 440, 0, 0, "POLY 2   440 Hz   RES 0%   2 POLE"},
        {3, 1.6f, 440, 0, 0, "POLY 4 x1   440 Hz   RES 0%   2 POLE"},
        {5, 4, 20.4f, 0.004f, 1.9f, "POLY 16 x4   20 Hz   RES 0%   4 POLE"},
        {8, 1, 700, 0.2f, 2, "   700 Hz   RES 20%   2 POLE"},  // no such voice mode
        {-1, 1, 700, 0.2f, 0, "   700 Hz   RES 20%   2 POLE"}, // the rest is still shown
    };
    for (const auto& c : cases)
    {
        // The knobs are never moved here, so a text that matches can only come from the block
        // values stamped just now.
        heard({{param::voiceMode, c.voices},
               {param::unison, c.unison},
               {param::cutoff, c.cutoff},
               {param::resonance, c.resonance},
               {param::poles, c.poles}});
        EXPECT_EQ(editor.filterReadout(), c.text) << c.text;
    }
    // The view draws the editor's readout.
    ASSERT_TRUE(editor.karvelinView.meltText);
    EXPECT_EQ(editor.karvelinView.meltText(), editor.filterReadout());
}

// The readout has two sources: the last block's values while their stamp is recent, and the
// parameters once it is old. The two are given different cutoffs and poles so that the text tells
// which one was read.
TEST_F(EditorTopBar, WithTheAudioStoppedTheReadoutFollowsTheKnobs)
{
    heard({{param::voiceMode, 4},
           {param::unison, 1},
           {param::cutoff, 700},
           {param::resonance, 0.2f},
           {param::poles, 0}});
    // From here the knobs say 2500 Hz and 4 POLE while the block values still say 700 Hz and 2
    // POLE.
    processor.setParameterPlain(param::cutoff, 2500.0f);
    processor.setParameterPlain(param::poles, 1.0f);
    EXPECT_TRUE(editor.filterReadout().contains("700 Hz")); // the block is recent: what it heard

    // Ages the stamp by 400 ms in place of waiting. The block values themselves stay at 700 Hz, so
    // only their age can change the text.
    processor.blockValuesMs = juce::Time::getMillisecondCounter() - 400;
    const auto text = editor.filterReadout();
    // The spaces on both sides belong to the check: they are the separators between the cutoff and
    // its neighbours.
    EXPECT_TRUE(text.contains("   2.5 kHz   ")) << text;
    EXPECT_TRUE(text.endsWith("4 POLE")) << text;
}

// --- top bar ---

TEST_F(EditorTopBar, OnlyThePresetKeysAndRandomLearnActions)
{
    // Maps a control to the action it learns. Targets below kFirstMidiAction are left out, since
    // those are parameter rows, which knobs and choices carry in the same property.
    std::map<const juce::Component*, int> actions;
    for (auto* child : editor.content.getChildren())
        if (child->getProperties().contains("midiTarget") &&
            static_cast<int>(child->getProperties()["midiTarget"]) >= param::kFirstMidiAction)
            actions[child] = child->getProperties()["midiTarget"];
    // The variation keys are added below and share one action number, so several controls may map
    // to the same target.
    std::map<const juce::Component*, int> want{{&editor.randomKey, 100000},
                                               {&editor.nextPresetKey, 100001},
                                               {&editor.prevPresetKey, 100002},
                                               {&editor.holdKey, 100003}};
    // The VARIATION keys learn NEXT VARIATION.
    for (const auto& key : editor.variationKeys)
        want[&key] = 100005;
    // Comparing whole maps makes an action on an unexpected child fail just as a missing one does.
    EXPECT_EQ(actions, want);

    // These must carry no target whatever, neither an action nor a parameter row, which the map
    // above would not show because it drops the lower numbers.
    const juce::Component* others[] = {&editor.presetKey,  &editor.saveKey,  &editor.midiKey,
                                       &editor.skinKey,    &editor.undoKey,  &editor.redoKey,
                                       &editor.historyKey, &editor.resetKey, &editor.padKey,
                                       &editor.thanksSpot, &editor.recKey,   &editor.keepKey};
    for (const auto* key : others)
    {
        EXPECT_FALSE(key->getProperties().contains("midiTarget")) << key->getName();
        EXPECT_EQ(key->getParentComponent(), &editor.content) << key->getName();
        EXPECT_TRUE(key->isVisible()) << key->getName();
    }
    // Of the top bar only the preset keys carry a style.
    EXPECT_EQ(editor.prevPresetKey.getProperties()["style"].toString(), "icon");
    EXPECT_EQ(editor.nextPresetKey.getProperties()["style"].toString(), "icon");
    EXPECT_EQ(editor.presetKey.getProperties()["style"].toString(), "preset");
    // A braced list in a range-for needs a single element type, hence the casts to the common
    // base.
    for (const juce::Component* key : {static_cast<const juce::Component*>(&editor.saveKey),
                                       static_cast<const juce::Component*>(&editor.midiKey),
                                       static_cast<const juce::Component*>(&editor.randomKey),
                                       static_cast<const juce::Component*>(&editor.undoKey)})
        EXPECT_FALSE(key->getProperties().contains("style"));

    EXPECT_EQ(editor.undoKey.getTooltip(), "UNDO (cmd-Z)");
    EXPECT_EQ(editor.redoKey.getTooltip(), "REDO (cmd-shift-Z)");
    EXPECT_TRUE(editor.midiKey.getTooltip().startsWith("MIDI: what your controller is linked to."));
    EXPECT_EQ(editor.prevPresetKey.getButtonText(), "<");
    EXPECT_EQ(editor.nextPresetKey.getButtonText(), ">");
    EXPECT_EQ(editor.skinKey.getName(), "skin");
    EXPECT_TRUE(editor.skinKey.getTooltip().startsWith("SKIN (ACERO / ROJO / NOCHE / VORL)"));
    EXPECT_EQ(editor.thanksSpot.getTooltip(), "THANK YOU: the people behind this");
}

// The keys' onClick handlers are called directly, so no mouse event or message loop is involved.
TEST_F(EditorTopBar, UndoAndRedoWalkTheHistoryAndSurviveAnEmptyOne)
{
    editor.undoKey.onClick(); // nothing to undo: nothing happens
    editor.redoKey.onClick();

    // keptBlend is used here only as a handy full set of values; with CUTOFF replaced, it becomes
    // the set that setValues applies as one step.
    auto values = editor.keptBlend();
    values[static_cast<size_t>(param::cutoff)] = 3000.0f;
    // Taken before setValues, because this is the value UNDO has to bring back.
    const float before = raw(param::cutoff);
    processor.setValues(values, "TEST");
    ASSERT_FLOAT_EQ(raw(param::cutoff), 3000.0f);

    editor.undoKey.onClick();
    EXPECT_FLOAT_EQ(raw(param::cutoff), before);
    editor.redoKey.onClick();
    EXPECT_FLOAT_EQ(raw(param::cutoff), 3000.0f);
}

TEST_F(EditorTopBar, TheThanksSpotShowsThePageOverTheWholeContent)
{
    ASSERT_TRUE(editor.thanksSpot.onClick);
    editor.thanksSpot.onClick();
    EXPECT_EQ(editor.thanksPage.getParentComponent(), &editor.content);
    EXPECT_TRUE(editor.thanksPage.isVisible());
    EXPECT_EQ(editor.thanksPage.getBounds(), editor.content.getLocalBounds());
    // A second click must leave the page as the last child, which JUCE draws on top of its
    // siblings, and so still over the content.
    editor.thanksSpot.onClick(); // again: the same page
    EXPECT_EQ(editor.content.getIndexOfChildComponent(&editor.thanksPage),
              editor.content.getNumChildComponents() - 1);
}

// --- the processor's callbacks ---

TEST_F(EditorTopBar, TheProcessorSaysAndShowsLanesThroughTheEditor)
{
    // The editor's constructor has filled these by now; an empty one would throw when called
    // below.
    ASSERT_TRUE(processor.onSay && processor.onShowLane && processor.onRepaint);
    processor.onSay("LANE 2  |  RECORDING");
    EXPECT_EQ(editor.statusText, "LANE 2  |  RECORDING");

    // Lanes are counted from 0. One call has to reach three holders of the shown lane: the editor,
    // the view and the step keys; if one lagged, a click there would act on another lane.
    processor.onShowLane(2);
    EXPECT_EQ(editor.shownLane, 2);
    EXPECT_EQ(editor.karvelinView.shownLane, 2);
    EXPECT_EQ(editor.stepKeys.lane, 2);
    // The four lanes have their own sets of controls, and only the shown lane's set may be
    // visible. DEST and CHANCE stand in for the set.
    for (int n = 0; n < 4; ++n)
    {
        EXPECT_EQ(editor.laneDest[n].isVisible(), n == 2) << n;
        EXPECT_EQ(editor.laneChance[n].isVisible(), n == 2) << n;
    }
    // The view's and the step keys' lane clicks go the same way.
    editor.karvelinView.onLane(1);
    EXPECT_EQ(editor.shownLane, 1);
    editor.stepKeys.onLane(3);
    EXPECT_EQ(editor.shownLane, 3);
    processor.onShowLane(9); // out of range: the last lane
    EXPECT_EQ(editor.shownLane, 3);
    // Nothing is compared after this call; it has to be callable while the editor lives.
    processor.onRepaint();
}

// This test does without the fixture because the editor must die while the processor lives on. The
// callbacks reach into the editor, so one left behind would call into a destroyed object.
TEST(EditorTopBarLifetime, TheDestructorLeavesNoCallbackOnTheProcessor)
{
    juce::ScopedJuceInitialiser_GUI gui;
    VorlKarvelinProcessor processor;
    auto editor = std::make_unique<Editor>(processor);
    ASSERT_TRUE(processor.onSay && processor.onShowLane && processor.onRepaint);
    // Runs the destructor now; the processor is still alive and can be looked at afterwards.
    editor.reset();
    EXPECT_FALSE(processor.onSay);
    EXPECT_FALSE(processor.onShowLane);
    EXPECT_FALSE(processor.onRepaint);
}

// --- KEEP ---

// Shores given as knob positions of three rows: a gliding one (CUTOFF), a
// switching one (POLES) and a staying one (OUT); BITS is set in plain units.
class EditorKeep : public EditorTopBar
{
protected:
    static constexpr int glide = param::cutoff;
    static constexpr int flip = param::poles;
    static constexpr int stays = param::output;

    // Checks first that the rows really have the modes the tests rely on; if one does not,
    // googletest skips the test body. Then it sets the knobs, which serve as shore A, and switches
    // MAROLA on, since KEEP refuses while it is off.
    void SetUp() override
    {
        ASSERT_EQ(processor.ferry.modes[glide], vorl::marola::modeGlide);
        ASSERT_EQ(processor.ferry.modes[flip], vorl::marola::modeSwitch);
        ASSERT_EQ(processor.ferry.modes[stays], vorl::marola::modeFixed);
        ASSERT_EQ(processor.ferry.modes[param::bits], vorl::marola::modeGlide);
        processor.params[glide]->setValueNotifyingHost(0.2f);
        processor.params[flip]->setValueNotifyingHost(0.0f); // 2 POLE
        processor.setParameterPlain(param::bits, 0.5f);
        processor.setParameterPlain(param::marolaOn, 1.0f);
    }

    // Shore s (1..7) with CUTOFF at knob position k, POLES `poles`, OUT at
    // knob position 0.9 and BITS `bits`.
    void shore(int s, float k, float poles, float bits)
    {
        // Shores are indexed from A as 0, so s = 1 is B and s = 7 is H. A has no taken shore in
        // these tests: the live knobs play its part.
        VorlKarvelinProcessor::Shore taken;
        taken.name = "S" + juce::String(s);
        // Starts from the knobs as they are now, so that only the four rows below can differ from
        // A. A knob moved after this call is not picked up by the shore.
        for (int i = 0; i < vorl::karvelin::kNumParams; ++i)
            taken.values[static_cast<size_t>(i)] = raw(i);
        taken.values[glide] = plainAt(glide, k);
        taken.values[flip] = poles;
        // OUT gets a position of its own so that a blend which wrongly took this row from a shore
        // would show against the knob.
        taken.values[stays] = plainAt(stays, 0.9f);
        taken.values[param::bits] = bits;
        processor.shores[static_cast<size_t>(s)] = taken;
    }

    // Selects the line. The route picks how many shores it passes: 0 is two, 2 is four and 6 is
    // eight. The position goes into the ferry's shown position, which keptBlend reads, and not
    // into the marolaPos parameter.
    void line(float route, float position)
    {
        processor.setParameterPlain(param::marolaPad, 0.0f);
        processor.setParameterPlain(param::marolaRoute, route);
        processor.ferry.shownPosition = position;
    }
    // Selects the pad and places the shown puck. W (A) is at 0,0, X (B) at 1,0, Y (C) at 0,1 and Z
    // (D) at 1,1; a corner weighs by the puck's nearness along both axes.
    void pad(float x, float y)
    {
        processor.setParameterPlain(param::marolaPad, 1.0f);
        processor.ferry.shownPuck[0] = x;
        processor.ferry.shownPuck[1] = y;
    }
};

// One blend and what it should give: cutoffKnob is a knob position that the test turns into Hz,
// while poles is compared as a plain value.
struct KeepCase
{
    const char* what;
    bool pad;
    float a, b; // route and position, or puck x and y
    float cutoffKnob;
    float poles;
};

// CUTOFF glides in knob travel and POLES switches whole to one shore. On the line that is the
// nearer shore, and at exactly halfway the later one; on the pad it is the heaviest corner.
TEST_F(EditorKeep, TheBlendOnTheLineAndOnThePad)
{
    // Shores B .. H at CUTOFF 0.6, 0.8, 1.0, 0.0, 0.1, 0.3, 0.5 with POLES
    // 1 on B and D only; A is CUTOFF 0.2, POLES 0.
    const float cutoffs[] = {0.6f, 0.8f, 1.0f, 0.0f, 0.1f, 0.3f, 0.5f};
    for (int s = 1; s <= 7; ++s)
        shore(s, cutoffs[s - 1], (s == 1 || s == 3) ? 1.0f : 0.0f, 0.5f);

    // With four shores there are three legs, so position 0.4 is 1.2 legs: 0.2 of the way from B to
    // C, giving 0.6 + 0.2 * 0.2 = 0.64 and B's POLES. On the pad at 1, 0.25 X weighs 0.75 and Z
    // 0.25, giving 0.70. A puck at -2, 5 is held to 0, 1, which is Y at 0.8.
    const KeepCase cases[] = {
        {"two shores, halfway", false, 0, 0.5f, 0.4f, 1},
        {"two shores, a little short of halfway", false, 0, 0.49f, 0.2f + 0.4f * 0.49f, 0},
        {"two shores, at A", false, 0, 0.0f, 0.2f, 0},
        {"four shores, between B and C", false, 2, 0.4f, 0.6f + 0.2f * 0.2f, 1},
        {"eight shores, at the end: H", false, 6, 1.0f, 0.5f, 0},
        {"a position past the end is the end", false, 6, 3.0f, 0.5f, 0},
        {"a route past the last is the last", false, 40, 1.0f, 0.5f, 0},
        {"pad centre: the mean of W X Y Z, W switches", true, 0.5f, 0.5f, (0.2f + 0.6f + 0.8f + 1.0f) / 4, 0},
        {"pad toward X", true, 1.0f, 0.25f, 0.75f * 0.6f + 0.25f * 1.0f, 1},
        {"pad at Z", true, 1.0f, 1.0f, 1.0f, 1},
        {"pad with the puck outside the square", true, -2.0f, 5.0f, 0.8f, 0},
    };
    for (const auto& c : cases)
    {
        if (c.pad)
            pad(c.a, c.b);
        else
            line(c.a, c.b);
        const auto out = editor.keptBlend();
        // The tolerance is a thousandth of the expected frequency, because a fixed one in Hz would
        // be too loose low down or too tight high up.
        EXPECT_NEAR(out[glide], plainAt(glide, c.cutoffKnob), 1.0e-3f * plainAt(glide, c.cutoffKnob))
            << c.what;
        EXPECT_FLOAT_EQ(out[flip], c.poles) << c.what;
        EXPECT_FLOAT_EQ(out[stays], raw(stays)) << c.what; // whatever the shores hold
        // The route is no part of the sound being blended: it has to stay as line() set it, though
        // the shores were taken before that call and hold the earlier route.
        EXPECT_FLOAT_EQ(out[param::marolaRoute], raw(param::marolaRoute)) << c.what;
    }
}

// Equal weights on the pad keep the earlier corner, unlike halfway on the line, which takes the
// later shore. Shore D is left empty throughout, and E to H hold values that would show if they
// were read.
TEST_F(EditorKeep, PadTiesKeepTheEarlierCornerAndReadOnlyBCAndD)
{
    shore(1, 0.6f, 1.0f, 0.5f);
    shore(2, 0.6f, 1.0f, 0.5f);
    // E .. H never reach the pad.
    for (int s = 4; s <= 7; ++s)
        shore(s, 0.95f, 1.0f, 0.1f);
    // Y and Z weigh nothing at y = 0. CUTOFF is 0.5 * 0.2 + 0.5 * 0.6 = 0.4, and the tie leaves
    // POLES with W at 0.
    pad(0.5f, 0.0f); // W and X weigh 0.5 each
    auto out = editor.keptBlend();
    EXPECT_FLOAT_EQ(out[flip], 0.0f);
    EXPECT_NEAR(out[glide], plainAt(glide, 0.4f), 1.0e-3f * plainAt(glide, 0.4f));
    pad(0.0f, 0.5f); // W and Y
    EXPECT_FLOAT_EQ(editor.keptBlend()[flip], 0.0f);
    // X now weighs 0.51 against W's 0.49, which is enough to switch POLES.
    pad(0.51f, 0.0f); // X a little heavier
    EXPECT_FLOAT_EQ(editor.keptBlend()[flip], 1.0f);
    pad(0.0f, 0.0f); // at W, and D empty: the knobs
    out = editor.keptBlend();
    EXPECT_FLOAT_EQ(out[param::bits], raw(param::bits));
}

// BITS is the exception among the gliding rows: CUTOFF blends in knob travel, BITS in plain units.
// On a skewed knob the two give different results, which the assertion on the half travel makes
// sure of.
TEST_F(EditorKeep, BitsBlendsLinearlyOverItsPlainRange)
{
    const auto& bits = vorl::karvelin::getParamSpec(param::bits);
    // The knob is skewed: its half travel is not the middle of the range.
    ASSERT_GT(std::abs(normalisedOf(param::bits, 0.5f * (bits.min + bits.max)) - 0.5f), 0.05f);
    // B sits at the bottom of the range and the knob, as A, goes to the top below. At position
    // 0.25 the blend has therefore moved a quarter of the range down from the maximum.
    shore(1, 0.2f, 0.0f, bits.min);
    line(0, 0.5f);
    processor.setParameterPlain(param::bits, bits.max);
    EXPECT_NEAR(editor.keptBlend()[param::bits], 0.5f * (bits.min + bits.max), 1.0e-3f);
    line(0, 0.25f);
    EXPECT_NEAR(editor.keptBlend()[param::bits], bits.max + 0.25f * (bits.min - bits.max), 1.0e-3f);
}

// KEEP writes the blend to the knobs and puts MAROLA to rest in a single step, so one UNDO has to
// bring back the sound and the crossing together.
TEST_F(EditorKeep, KeepIsOneUndoStepThatUndoesWhole)
{
    shore(1, 0.6f, 1.0f, 0.5f);
    line(0, 0.5f);
    // The shown position set by line() decides the blend. The parameters set from here on are
    // given values other than 0 so that their reset by KEEP, and their return on UNDO, can be
    // seen.
    processor.setParameterPlain(param::marolaPos, 0.5f);
    processor.setParameterPlain(param::marolaTide, 1.0f);
    processor.setParameterPlain(param::marolaPadX, 0.7f);
    processor.setParameterPlain(param::marolaPadY, 0.3f);
    // Puts a pre-roll sound in place, marked as shown, so that KEEP has something to forget.
    processor.preRoll.values = Values{};
    processor.preRollShown = true;
    (void)processor.parameters.copyState(); // the tree holds what was set, as its timer would make it
    // Cleared only after copyState has brought the tree up to date; the other way round, the
    // changes of the setup could land in the history and spoil the count of one step.
    processor.undoManager.clearUndoHistory();

    // Must be read before the click, since KEEP changes the knobs and the crossing that the blend
    // is made from.
    const auto before = editor.keptBlend(); // only for the rows that stay
    const float cutoffBefore = raw(glide);
    const int routeBefore = static_cast<int>(raw(param::marolaRoute));

    ASSERT_TRUE(editor.keepKey.onClick);
    editor.keepKey.onClick();
    EXPECT_EQ(editor.statusText, "MAROLA  |  KEPT  |  THE KNOBS ARE THE BLEND NOW (UNDO TAKES IT BACK)");
    EXPECT_EQ(processor.undoManager.getUndoDescriptions().size(), 1);
    EXPECT_TRUE(processor.undoManager.getUndoDescription().startsWith("MAROLA  KEEP"));
    // Halfway from A's 0.2 to B's 0.6 is knob position 0.4, and at exactly halfway POLES has gone
    // over to B.
    EXPECT_NEAR(raw(glide), plainAt(glide, 0.4f), 1.0e-3f * raw(glide));
    EXPECT_FLOAT_EQ(raw(flip), 1.0f);
    // The knobs now hold the blend, so the crossing is switched off and its position, tide and
    // puck go back to 0. The route alone is left as it was.
    for (const int row :
         {param::marolaOn, param::marolaPos, param::marolaTide, param::marolaPadX, param::marolaPadY})
        EXPECT_FLOAT_EQ(raw(row), 0.0f) << row;
    EXPECT_EQ(static_cast<int>(raw(param::marolaRoute)), routeBefore);
    EXPECT_FLOAT_EQ(raw(stays), before[stays]);
    EXPECT_FALSE(processor.preRoll.values.has_value());
    EXPECT_FALSE(processor.preRollShown);

    // One undo is enough for the sound and the MAROLA rows. The pre-roll lies outside the history,
    // so it does not come back.
    processor.undoManager.undo();
    EXPECT_FLOAT_EQ(raw(glide), cutoffBefore);
    EXPECT_FLOAT_EQ(raw(flip), 0.0f);
    EXPECT_FLOAT_EQ(raw(param::marolaOn), 1.0f);
    EXPECT_FLOAT_EQ(raw(param::marolaTide), 1.0f);
    EXPECT_NEAR(raw(param::marolaPos), 0.5f, 1.0e-6f);
    EXPECT_NEAR(raw(param::marolaPadX), 0.7f, 1.0e-6f);
    EXPECT_NEAR(raw(param::marolaPadY), 0.3f, 1.0e-6f);
    EXPECT_FALSE(processor.preRoll.values.has_value()); // the pre-roll sound stays forgotten
}

// The refusal comes before anything is touched: the only effect is the status text, with no undo
// step, no knob moved and the pre-roll still held.
TEST_F(EditorKeep, WithMarolaOffNothingIsKept)
{
    shore(1, 0.6f, 1.0f, 0.5f);
    processor.setParameterPlain(param::marolaOn, 0.0f);
    processor.preRoll.values = Values{};
    (void)processor.parameters.copyState();
    processor.undoManager.clearUndoHistory();
    const float cutoff = raw(glide);
    // Called directly here; the test above goes through the key's onClick.
    editor.keepBlend();
    EXPECT_EQ(editor.statusText, "MAROLA IS OFF  |  NOTHING TO KEEP");
    EXPECT_EQ(processor.undoManager.getUndoDescriptions().size(), 0);
    EXPECT_FLOAT_EQ(raw(glide), cutoff);
    EXPECT_TRUE(processor.preRoll.values.has_value());
}

// With B to H empty the blend falls back to the knobs wherever the position stands. KEEP still
// counts as done: it reports KEPT, switches MAROLA off and returns the position to 0.
TEST_F(EditorKeep, WithNoShoreTakenTheKnobsStayAndTheCrossingRests)
{
    line(6, 0.8f);
    processor.setParameterPlain(param::marolaPos, 0.8f);
    const float cutoff = raw(glide);
    editor.keepBlend();
    EXPECT_TRUE(editor.statusText.contains("KEPT"));
    EXPECT_NEAR(raw(glide), cutoff, 1.0e-3f * cutoff);
    EXPECT_FLOAT_EQ(raw(param::marolaOn), 0.0f);
    EXPECT_FLOAT_EQ(raw(param::marolaPos), 0.0f);
}

// --- lanes, REC and LFOs ---

TEST_F(EditorTopBar, RecStartsAndStopsTheShownLane)
{
    processor.setParameterPlain(param::lane(2, param::laneDest), 1.0f);
    // REC acts on the shown lane, so the lane has to be shown before the key is clicked.
    editor.showLane(2);
    editor.recKey.onClick();
    EXPECT_EQ(processor.recLane, 2);
    // The key does not latch when clicked: what is being recorded is known from recLane, where -1
    // means no lane.
    EXPECT_FALSE(editor.recKey.getToggleState());
    editor.recKey.onClick();
    EXPECT_EQ(processor.recLane, -1);
}

// The editor keeps its bindings in three lists by kind of control; they are merged here into one
// map from control to row so that a single loop can look up a knob, a toggle or a choice.
TEST_F(EditorTopBar, LaneAndLfoSetsBindTheirRows)
{
    std::map<const juce::Component*, int> bound;
    for (const auto& [c, i] : editor.boundKnobs)
        bound[c] = i;
    for (const auto& [c, i] : editor.boundToggles)
        bound[c] = i;
    for (const auto& [c, i] : editor.boundChoices)
        bound[c] = i;

    for (int n = 0; n < 4; ++n)
    {
        // Row numbers come from param::lane and param::lfo with the same n as the control arrays,
        // so a control wired to a neighbouring lane or LFO fails here.
        const std::pair<const juce::Component*, int> rows[] = {
            {&editor.laneDest[n], param::lane(n, param::laneDest)},
            {&editor.laneAmount[n], param::lane(n, param::laneAmount)},
            {&editor.laneLength[n], param::lane(n, param::laneLength)},
            {&editor.laneRate[n], param::lane(n, param::laneRate)},
            {&editor.laneDirection[n], param::lane(n, param::laneDirection)},
            {&editor.laneMutate[n], param::lane(n, param::laneMutate)},
            {&editor.laneChance[n], param::lane(n, param::laneChance)},
            {&editor.lfoKeys[n], param::lfo(n, param::lfoOn)},
            {&editor.lfoWave[n], param::lfo(n, param::lfoWave)},
            {&editor.lfoRate[n], param::lfo(n, param::lfoRate)},
            {&editor.lfoTarget[n], param::lfo(n, param::lfoTarget)},
            {&editor.lfoDepth[n], param::lfo(n, param::lfoDepth)},
        };
        for (const auto& [control, row] : rows)
        {
            // Has to stop the test when it fails, because at() on the next line throws for a
            // control that is not bound.
            ASSERT_EQ(bound.count(control), 1u) << row;
            EXPECT_EQ(bound.at(control), row);
            // The MIDI target is the same row as the binding; if they parted, a learned controller
            // would move another parameter than the control shows.
            EXPECT_EQ(static_cast<int>(control->getProperties()["midiTarget"]), row);
        }
        // The label counts from 1 while the arrays and the scope's own lfo count from 0.
        EXPECT_EQ(editor.lfoKeys[n].getButtonText(), "LFO " + juce::String(n + 1));
        EXPECT_EQ(editor.lfoScopes[n].lfo, n);
        EXPECT_EQ(editor.lfoScopes[n].getParentComponent(), &editor.content);
        EXPECT_TRUE(editor.lfoScopes[n].isVisible());
    }
    // The scope follows its LFO's depth knob in the Content.
    EXPECT_GT(editor.content.getIndexOfChildComponent(&editor.lfoScopes[0]),
              editor.content.getIndexOfChildComponent(&editor.lfoDepth[0]));
}

} // namespace
