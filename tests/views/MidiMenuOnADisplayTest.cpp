// The MIDI menu as it really opens at a control: a learn chosen in it is
// linked by the next CC of an audio block at the timer's next tick, a lane
// chosen in it becomes the named step, and a dismissed menu changes nothing.
// Menus need a display: CTest runs these under a virtual one.

#include "plugin/ProcessorHost.h"
#include "support/Display.h"

#include "engines/karvelin/ParamIndex.h"
#include "ui/views/MidiMenu.h"

#include <gtest/gtest.h>

namespace
{
namespace param = vorl::karvelin::param;
namespace ui = vorl::karvelin::ui;
using vorl::test::openMenus;
using vorl::test::runUntil;

class MidiMenuOnADisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!vorl::test::readyForWindows())
            GTEST_SKIP() << vorl::test::kNeedsADisplay;
        control.setBounds(100, 100, 80, 30);
        vorl::test::showOnDesktop(control);
    }

    void TearDown() override { vorl::test::closeMenus(); }

    // Opens the CUTOFF menu at the control and walks `downs` items down.
    void chooseInMenu(int downs)
    {
        ui::showMidiMenu(*h, param::cutoff, &control, [this](const juce::String& t) { said.add(t); });
        ASSERT_EQ(openMenus(), 1);
        auto* menu = vorl::test::topModal();
        ASSERT_NE(menu, nullptr);
        for (int i = 0; i < downs; ++i)
            menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
        menu->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        ASSERT_TRUE(runUntil([] { return openMenus() == 0; }));
    }

    vorl::test::ProcessorHost h;
    juce::Component control;
    juce::StringArray said;
};

TEST_F(MidiMenuOnADisplay, ALearnChosenInTheMenuIsLinkedByTheNextCc)
{
    // Four lanes, then MIDI LEARN: the headers and the separator take no
    // selection.
    chooseInMenu(5);
    ASSERT_TRUE(runUntil([this] { return h->midiMap->learnTarget.load() == param::cutoff; }));
    EXPECT_EQ(said, juce::StringArray{"MIDI LEARN  |  CUTOFF  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER"});

    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 74, 100), 0);
    h.block(64, midi);
    h->timerCallback();
    const auto link = ui::midiLinkOf(*h, param::cutoff);
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->number, 74);
    EXPECT_EQ(h->midiMap->learnTarget.load(), -1);
}

TEST_F(MidiMenuOnADisplay, ALaneChosenInTheMenuIsTheNamedStep)
{
    std::vector<int> shown;
    h->onShowLane = [&](int lane) { shown.push_back(lane); };
    chooseInMenu(3); // SEND TO LANE 3
    ASSERT_TRUE(runUntil([&] { return !shown.empty(); }));
    EXPECT_EQ(shown, std::vector<int>{2});
    EXPECT_EQ(h->rawValues[static_cast<std::size_t>(param::lane(2, param::laneDest))]->load(), 18.0f);
    EXPECT_TRUE(h->undoManager.getUndoDescription().startsWith("SEND CUTOFF TO LANE 3"));
}

TEST_F(MidiMenuOnADisplay, ADismissedMenuChangesNothing)
{
    const auto before = h->presentValues();
    ui::showMidiMenu(*h, param::cutoff, &control, {});
    ASSERT_EQ(openMenus(), 1);
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    ASSERT_TRUE(runUntil([] { return openMenus() == 0; }));
    EXPECT_EQ(h->presentValues(), before);
    EXPECT_EQ(h->midiMap->learnTarget.load(), -1);
}

// The pad's group menu opens with its four learn items.
TEST_F(MidiMenuOnADisplay, TheGroupMenuLearnsTheChosenAxis)
{
    ui::showMidiMenuFor(*h, {param::padX, param::padY, param::padZ, param::padW}, "THE PAD", &control, {});
    ASSERT_EQ(openMenus(), 1);
    auto* menu = vorl::test::topModal();
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < 3; ++i)
        menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    menu->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(runUntil([&] { return h->midiMap->learnTarget.load() == param::padZ; }));
}

} // namespace
