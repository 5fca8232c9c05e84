// The MIDI menu of a control as built and as chosen: its SEND TO LANE items
// and their ticks, the learn, forget and cancel items and what they do to the
// MIDI map (a learn armed here is linked by the next CC and the timer), the
// group menu's ids, and SEND TO LANE's one named step with its AMOUNT rules,
// starting figures and refusal.

#include "controls/Rig.h"
#include "plugin/ProcessorHost.h"

#include "engines/karvelin/ModTables.h"
#include "engines/karvelin/ParamIndex.h"
#include "ui/views/MidiMenu.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
namespace param = vorl::karvelin::param;
namespace ui = vorl::karvelin::ui;

// The value a lane's DEST parameter holds while the lane plays CUTOFF. Parameters are read as
// floats, so it is cast wherever it is set or compared.
constexpr int kCutoffRow = 18;
// A MIDI target that is an action and no parameter, though the messages call it HOLD too. It is a
// different target from param::hold, and no lane can play either.
constexpr int kHoldAction = vorl::MidiMap::kFirstAction + 3;

// A plain copy of one menu entry. The tests build menus as temporaries, so what they compare has
// to outlive the menu.
struct Item
{
    int id = 0;
    juce::String text;
    bool ticked = false;
    bool header = false;
    bool separator = false;
};

std::vector<Item> itemsOf(const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    // The iterator starts before the first entry, so next() has to run before getItem(). Only the
    // top level is walked; the contents of a submenu would not appear.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& i = it.getItem();
        items.push_back({i.itemID, i.text, i.isTicked, i.isSectionHeader, i.isSeparator});
    }
    return items;
}

// The ids a user could choose, in menu order. Headers and separators are dropped because they
// can't be selected: CUTOFF's eight entries give the five ids 10, 11, 12, 13 and 1.
std::vector<int> idsOf(const juce::PopupMenu& menu)
{
    std::vector<int> ids;
    for (const auto& item : itemsOf(menu))
        if (!item.header && !item.separator)
            ids.push_back(item.id);
    return ids;
}

class MidiMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two channels are kept apart: `said` collects what the processor reports, such as the
        // result of a send to a lane, and `menuSaid` what the menu code reports through the
        // function it is handed, such as a learn or a forget.
        p().onSay = [this](const juce::String& text) { said.add(text); };
        p().onShowLane = [this](int lane) { shown.push_back(lane); };
        say = [this](const juce::String& text) { menuSaid.add(text); };
    }

    VorlKarvelinProcessor& p() { return rig.processor; }
    float raw(int index) const { return rig.raw(index); }

    // Lane `lane` at AMOUNT `amount` with every step 0, SEQ off, and a
    // history with nothing in it.
    void emptyLane(int lane, float amount)
    {
        rig.set(param::lane(lane, param::laneAmount), amount);
        for (int s = 0; s < param::kLaneSteps; ++s)
            rig.set(param::stepValue(lane, s), 0.0f);
        rig.set(param::seqOn, 0.0f);
        // Last, so that the settings above don't count: the steps and gestures a test reads
        // afterwards come from its own choice alone.
        rig.freshHistory();
    }

    // Acts as if the menu had closed with `id`, with no menu on screen. An id of 0 stands for a
    // dismissed menu.
    void choose(int target, int id)
    {
        ui::chooseMidiItem(p(), target, p().describeMidiTarget(target), say, id);
    }

    vorl::test::Rig rig;
    juce::StringArray said, menuSaid;
    std::vector<int> shown;
    ui::SayFunction say;
};

TEST_F(MidiMenu, CutoffOffersTheFourLanesWithWhatEachPlaysNow)
{
    // Lane indices count from 0 and the menu's text from 1: index 1 is LANE 2. It already plays
    // CUTOFF, so its item is the one that carries the tick.
    rig.set(param::lane(1, param::laneDest), static_cast<float>(kCutoffRow));
    rig.set(param::lane(2, param::laneDest), 29.0f); // AMP
    rig.set(param::lane(3, param::laneDest), 0.0f);
    rig.set(param::lane(0, param::laneDest), 1.0f); // PITCH

    const auto items = itemsOf(ui::midiMenu(p(), param::cutoff));
    // One header, four lanes, a separator, a second header and MIDI LEARN. This has to be an
    // ASSERT, since the fixed indices below would read past the end of a shorter list.
    ASSERT_EQ(items.size(), 8u);
    EXPECT_TRUE(items[0].header);
    EXPECT_EQ(items[0].text, "CUTOFF  |  ZED OVIDE");
    const char* const lanes[] = {"SEND TO LANE 1   (now: PITCH)", "SEND TO LANE 2   (now: CUTOFF)",
                                 "SEND TO LANE 3   (now: AMP)", "SEND TO LANE 4   (now: OFF)"};
    for (int k = 0; k < 4; ++k)
    {
        const auto& item = items[static_cast<std::size_t>(1 + k)];
        EXPECT_EQ(item.id, 10 + k);
        EXPECT_EQ(item.text, lanes[k]);
        EXPECT_EQ(item.ticked, k == 1) << k;
    }
    EXPECT_TRUE(items[5].separator);
    EXPECT_TRUE(items[6].header);
    EXPECT_EQ(items[6].text, "CUTOFF  |  MIDI");
    EXPECT_EQ(items[7].id, 1);
    EXPECT_EQ(items[7].text, "MIDI LEARN  -  then move a knob or fader on your controller");
}

TEST_F(MidiMenu, TargetsNoLaneCanPlayHaveOnlyTheMidiSection)
{
    // An action, a switch and a pad axis: without a lane section the MIDI header comes first and
    // MIDI LEARN is entry 1.
    for (const int target : {kHoldAction, param::hold, param::padX})
    {
        const auto items = itemsOf(ui::midiMenu(p(), target));
        ASSERT_EQ(items.size(), 2u) << target;
        EXPECT_EQ(items[0].text, p().describeMidiTarget(target) + "  |  MIDI");
        EXPECT_EQ(items[1].id, 1);
    }
}

TEST_F(MidiMenu, ForgetShowsWithALinkAndCancelWhileALearnIsArmed)
{
    // The arguments run source, channel, number, target: channel 2 and CC 7 here, which the FORGET
    // text names the other way round.
    p().midiMap->linkUser(vorl::MidiMap::Source::cc, 2, 7, kHoldAction);
    EXPECT_EQ(idsOf(ui::midiMenu(p(), kHoldAction)), (std::vector<int>{1, 2}));
    EXPECT_EQ(itemsOf(ui::midiMenu(p(), kHoldAction)).back().text, "FORGET MIDI  (CC 7, channel 2)");

    // A learn armed for any target offers CANCEL on every menu.
    ui::armMidiLearn(p(), param::resonance);
    EXPECT_EQ(idsOf(ui::midiMenu(p(), kHoldAction)), (std::vector<int>{1, 2, 3}));
    // CUTOFF has no link of its own, so FORGET (2) is missing while CANCEL (3) is there.
    EXPECT_EQ(idsOf(ui::midiMenu(p(), param::cutoff)), (std::vector<int>{10, 11, 12, 13, 1, 3}));

    choose(kHoldAction, 2);
    EXPECT_FALSE(ui::midiLinkOf(p(), kHoldAction).has_value());
    // The learn was armed for RESONANCE, yet CANCEL chosen on HOLD's menu ends it: the map has one
    // learnTarget, and -1 means that none is armed.
    choose(kHoldAction, 3);
    EXPECT_EQ(p().midiMap->learnTarget.load(), -1);
    EXPECT_EQ(menuSaid, (juce::StringArray{"MIDI  |  HOLD  |  FORGOTTEN", "MIDI LEARN  |  CANCELLED"}));

    // A dismissed menu does nothing.
    choose(kHoldAction, 0);
    EXPECT_EQ(menuSaid.size(), 2);
}

TEST_F(MidiMenu, ArmingNotesTimeAndBaselinesThenTheTarget)
{
    auto& map = *p().midiMap;
    // A fixed clock makes the arming time exact. The counters and flags below start at values that
    // arming must visibly copy (12 and 3) or clear.
    p().hintClock = [] { return juce::uint32{5000}; };
    map.midiBlocks.store(12);
    map.noteHints.store(3);
    map.delayHintShown = true;
    map.noteHintShown = true;

    choose(param::cutoff, 1);
    EXPECT_EQ(map.armedAtMs.load(), 5000u);
    EXPECT_EQ(map.armedBlocks.load(), 12);
    EXPECT_EQ(map.armedNoteHints.load(), 3);
    EXPECT_FALSE(map.delayHintShown);
    EXPECT_FALSE(map.noteHintShown);
    EXPECT_EQ(map.learnTarget.load(), param::cutoff);
    EXPECT_EQ(menuSaid,
              juce::StringArray{"MIDI LEARN  |  CUTOFF  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER"});

    // Without a say function it still arms and cancels, silently.
    ui::chooseMidiItem(p(), param::resonance, "RESONANCE", {}, 1);
    EXPECT_EQ(map.learnTarget.load(), param::resonance);
    ui::chooseMidiItem(p(), param::resonance, "RESONANCE", {}, 3);
    EXPECT_EQ(map.learnTarget.load(), -1);
    EXPECT_EQ(menuSaid.size(), 1);
}

// The whole way: armed from the menu, the next CC in an audio block learns,
// the timer links it, and the menu then offers to forget it.
TEST(MidiMenuLearn, ACcThroughTheAudioBlockAndTheTimerLinksTheArmedTarget)
{
    vorl::test::ProcessorHost h;
    juce::StringArray said;
    h->onSay = [&](const juce::String& text) { said.add(text); };

    // Armed without a say function, so `said` receives only what the processor itself reports.
    ui::chooseMidiItem(*h, param::cutoff, "CUTOFF", {}, 1);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(3, 21, 64), 0);
    // The order matters: the block has to take in the CC before the timer callback can link it.
    // The callback is called directly, so the test needs no running message loop.
    h.block(64, midi);
    h->timerCallback();

    const auto link = ui::midiLinkOf(*h, param::cutoff);
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->channel, 3);
    EXPECT_EQ(link->number, 21);
    EXPECT_EQ(h->midiMap->learnTarget.load(), -1);
    EXPECT_TRUE(said.contains("MIDI  |  CUTOFF  <  " + vorl::MidiMap::describeControl(*link)));
    // FORGET (2) has joined the list, and CANCEL (3) is absent because linking ended the learn.
    EXPECT_EQ(idsOf(ui::midiMenu(*h, param::cutoff)), (std::vector<int>{10, 11, 12, 13, 1, 2}));
}

// The target at position i has id 100 + 2i for learn and 101 + 2i for forget, so Z at position 2
// has 104 and 105. A forget id appears only for a linked target, and the learn ids keep their
// numbers either way.
TEST_F(MidiMenu, TheGroupMenuNumbersEachTargetsLearnAndForget)
{
    const std::vector<int> axes{param::padX, param::padY, param::padZ, param::padW};
    auto items = itemsOf(ui::groupMidiMenu(p(), axes, "THE PAD"));
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].text, "THE PAD  |  MIDI");
    EXPECT_EQ(items[1].text, "MIDI LEARN WXYZ X  -  then move a knob or fader on your controller");
    EXPECT_EQ(idsOf(ui::groupMidiMenu(p(), axes, "THE PAD")), (std::vector<int>{100, 102, 104, 106}));

    for (int a = 0; a < 4; ++a)
        p().midiMap->linkUser(vorl::MidiMap::Source::cc, 1, 20 + a, axes[static_cast<std::size_t>(a)]);
    // The armed target is not in this group, yet CANCEL is offered, once and at the end, with the
    // same id 3 as in a single control's menu.
    ui::armMidiLearn(p(), param::cutoff);
    EXPECT_EQ(idsOf(ui::groupMidiMenu(p(), axes, "THE PAD")),
              (std::vector<int>{100, 101, 102, 103, 104, 105, 106, 107, 3}));
    // Entry 6: the header is 0, X takes 1 and 2, Y takes 3 and 4, and Z's learn is 5. Its CC is 20
    // + 2 = 22.
    EXPECT_EQ(itemsOf(ui::groupMidiMenu(p(), axes, "THE PAD"))[6].text,
              "FORGET MIDI WXYZ Z  (CC 22, channel 1)");

    // 105 forgets Z only; 102 arms Y; ids past the list or below 100 do nothing.
    ui::chooseGroupMidiItem(p(), axes, say, 105);
    EXPECT_FALSE(ui::midiLinkOf(p(), param::padZ).has_value());
    EXPECT_TRUE(ui::midiLinkOf(p(), param::padW).has_value());
    ui::chooseGroupMidiItem(p(), axes, say, 102);
    EXPECT_EQ(p().midiMap->learnTarget.load(), param::padY);
    // Four targets end at id 107. The 10 would be a lane item in a single control's menu but means
    // nothing here, and 0 is a dismissal.
    for (const int id : {108, 109, 50, 10, 0})
        ui::chooseGroupMidiItem(p(), axes, say, id);
    EXPECT_EQ(p().midiMap->learnTarget.load(), param::padY);
    EXPECT_EQ(menuSaid,
              (juce::StringArray{"MIDI  |  WXYZ Z  |  FORGOTTEN",
                                 "MIDI LEARN  |  WXYZ Y  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER"}));
    ui::chooseGroupMidiItem(p(), axes, say, 3);
    EXPECT_EQ(p().midiMap->learnTarget.load(), -1);
}

TEST_F(MidiMenu, CutoffToAnEmptyLaneIsOneStepWithAFigureToStartFrom)
{
    emptyLane(1, 0.0f);
    const auto before = p().presentValues();
    choose(param::cutoff, 11);

    EXPECT_EQ(raw(param::lane(1, param::laneDest)), static_cast<float>(kCutoffRow));
    // An AMOUNT of 0 would leave the lane unheard, so the send raises it to 0.5 for this
    // destination.
    EXPECT_NEAR(raw(param::lane(1, param::laneAmount)), 0.5f, 1e-6f);
    // The starting figure as step values from 0 to 1, repeating every 16 steps.
    const float shape[16] = {0.0f,  0.55f, 0.25f, 0.85f, 0.1f,  0.6f,  0.35f, 1.0f,
                             0.15f, 0.5f,  0.3f,  0.75f, 0.05f, 0.65f, 0.4f,  0.9f};
    for (int s = 0; s < param::kLaneSteps; ++s)
        EXPECT_NEAR(raw(param::stepValue(1, s)), shape[s % 16], 1e-6f) << s;
    EXPECT_EQ(raw(param::seqOn), 1.0f);
    EXPECT_EQ(said,
              juce::StringArray{"LANE 2  >  CUTOFF  |  A FIGURE TO START FROM: DRAW YOUR OWN ON THE LANE"});
    EXPECT_EQ(shown, std::vector<int>{1});
    EXPECT_EQ(rig.steps(), juce::StringArray{"SEND CUTOFF TO LANE 2"});
    // Each change gesture begun on a parameter has to be ended, so the two counts agree for every
    // index, touched or not.
    for (int i = 0; i < VorlKarvelinProcessor::kNumParams; ++i)
        EXPECT_EQ(rig.begins[i], rig.ends[i]) << i;

    // One undo takes all of it back.
    p().undoManager.undo();
    const auto after = p().presentValues();
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(after[i], before[i], 1e-5f) << i;
}

// A step holds semitones / (AMOUNT x 24). At AMOUNT 1 the figure's 12 becomes 0.5 and its 3
// becomes 0.125. At 0.3 the span is 7.2 semitones, so 12 would need 1.67 and stops at 1, while 3
// becomes about 0.417.
TEST_F(MidiMenu, APitchLaneGetsAnAmountUpAndItsFigureInSemitones)
{
    struct Case
    {
        float amount;
        float amountAfter;
        float step2; // the figure's 12
        float step6; // its 3
    };
    const Case cases[] = {
        {-0.3f, 1.0f, 12.0f / 24.0f, 3.0f / 24.0f}, // a pitch lane never plays downward
        {0.0f, 1.0f, 12.0f / 24.0f, 3.0f / 24.0f},
        {0.3f, 0.3f, 1.0f, 3.0f / 7.2f}, // 12 / (0.3 x 24) is beyond the top
    };
    for (const auto& c : cases)
    {
        // Emptied for each case, because a lane that already has steps keeps them and the figure
        // would not be written again.
        emptyLane(2, c.amount);
        choose(param::osc1Pitch, 12);
        EXPECT_EQ(raw(param::lane(2, param::laneDest)), 2.0f); // OSC 1 PITCH
        EXPECT_NEAR(raw(param::lane(2, param::laneAmount)), c.amountAfter, 1e-5f) << c.amount;
        EXPECT_NEAR(raw(param::stepValue(2, 2)), c.step2, 1e-5f) << c.amount;
        EXPECT_NEAR(raw(param::stepValue(2, 6)), c.step6, 1e-5f) << c.amount;
        EXPECT_NEAR(raw(param::stepValue(2, 0)), 0.0f, 1e-6f) << c.amount;
    }

    // Any other destination keeps a negative AMOUNT that is heard.
    emptyLane(3, -0.4f);
    choose(param::resonance, 13);
    EXPECT_NEAR(raw(param::lane(3, param::laneAmount)), -0.4f, 1e-5f);
}

TEST_F(MidiMenu, ALaneWithStepsKeepsThem)
{
    emptyLane(0, 0.7f);
    // One step above 0 is enough to count as drawn. The figure would have put 0.5 here, so a
    // remaining 0.4 shows that it was not written.
    rig.set(param::stepValue(0, 9), 0.4f);
    choose(param::cutoff, 10);
    EXPECT_NEAR(raw(param::stepValue(0, 9)), 0.4f, 1e-6f);
    EXPECT_EQ(raw(param::stepValue(0, 0)), 0.0f);
    EXPECT_NEAR(raw(param::lane(0, param::laneAmount)), 0.7f, 1e-5f);
    EXPECT_EQ(said, juce::StringArray{"LANE 1  >  CUTOFF  |  UNDO TAKES IT BACK"});
}

TEST_F(MidiMenu, ALaneIsRefusedItsOwnAmountAndNothingElseChanges)
{
    const int amount1 = param::lane(0, param::laneAmount);
    emptyLane(0, 0.0f);
    const auto before = p().presentValues();
    // Id 10 is LANE 1, the lane that owns this AMOUNT.
    choose(amount1, 10);
    EXPECT_EQ(said, juce::StringArray{"A LANE CANNOT PLAY ITS OWN AMOUNT"});
    EXPECT_EQ(p().presentValues(), before);
    EXPECT_TRUE(rig.steps().isEmpty());
    EXPECT_TRUE(shown.empty());
    // No gesture was even begun, so the refusal comes before any parameter is touched.
    EXPECT_TRUE(rig.begins.empty());

    // Another lane may play it.
    choose(amount1, 11);
    EXPECT_EQ(raw(param::lane(1, param::laneDest)), 37.0f); // LANE 1 AMOUNT
}

// These requests go straight to the processor, as no menu offers them. Valid lanes are 0 to 3, so
// 4 and -1 fall just outside, and -5 and 100000 are no parameters. Unlike a lane's own AMOUNT,
// they are turned down without a message.
TEST_F(MidiMenu, WhatNoLaneCanPlayOrNoLaneSendsNothing)
{
    rig.freshHistory();
    const auto before = p().presentValues();
    p().sendToLane(param::hold, 0);
    p().sendToLane(param::cutoff, 4);
    p().sendToLane(param::cutoff, -1);
    p().sendToLane(-5, 0);
    p().sendToLane(100000, 0);
    EXPECT_EQ(p().presentValues(), before);
    EXPECT_TRUE(said.isEmpty());
    EXPECT_TRUE(rig.steps().isEmpty());
}

} // namespace
