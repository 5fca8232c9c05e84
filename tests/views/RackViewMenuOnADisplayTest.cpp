// The rack editor's menus as they really open: a popup click on an output
// pin opens the module menu and one on an input pin nothing, a press on an
// input lists its cables, a choice knob its choices, the empty floor the add
// menu and a front-bound knob its MIDI menu; a choice made with the keyboard
// is one named undo step, and a menu whose view has gone changes nothing.
// Menus need a display: CTest runs these under a virtual one; without one
// they are skipped.

#include "controls/Rig.h"
#include "support/Display.h"

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/Params.h"
#include "ui/views/RackView.h"

#include <gtest/gtest.h>

namespace
{

namespace fk = vorl::freskavi;
using View = fk::ui::RackView;
using vorl::test::mouseAt;
using vorl::test::openMenus;
using vorl::test::runUntil;

void press(juce::Component* c, int key, int times = 1)
{
    for (int i = 0; i < times; ++i)
        c->keyPressed(juce::KeyPress(key));
}

juce::Component* menu()
{
    return juce::ModalComponentManager::getInstance()->getModalComponent(0);
}

// The default wind: 3 OSC, 4 NOISE, 6 FILTER among its nine modules.
class RackViewMenuOnADisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!vorl::test::readyForWindows())
            GTEST_SKIP() << vorl::test::kNeedsADisplay;
        view = std::make_unique<View>(rig.processor);
        view->setBounds(40, 40, View::kDefaultW, View::kDefaultH);
        vorl::test::showOnDesktop(*view);
        rig.freshHistory();
    }

    void TearDown() override
    {
        vorl::test::closeMenus();
        view.reset();
    }

    const fk::Module& module(int id) const { return *view->findModule(id); }
    const fk::Patch& patch() const { return rig.processor.rack.patches[0]; }

    void click(juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        view->mouseDown(mouseAt(*view, at, mods));
        view->mouseUp(mouseAt(*view, at, mods));
    }

    // Opens the submenu under the highlighted item, its first item
    // highlighted; returns its window.
    juce::Component* enterSubmenu()
    {
        const int before = juce::Desktop::getInstance().getNumComponents();
        press(menu(), juce::KeyPress::rightKey);
        if (juce::Desktop::getInstance().getNumComponents() != before + 1)
            return nullptr;
        return juce::Desktop::getInstance().getComponent(before);
    }

    vorl::test::Rig rig;
    std::unique_ptr<View> view;
};

TEST_F(RackViewMenuOnADisplay, APopupClickOnAnOutputOpensTheModuleMenuOnAnInputNothing)
{
    click(View::inputPin(module(6), 0), vorl::test::kRightClick);
    EXPECT_EQ(openMenus(), 0);

    click(View::outputPin(module(4), 0), vorl::test::kRightClick);
    ASSERT_EQ(openMenus(), 1);
    press(menu(), juce::KeyPress::downKey, 3); // past the header: REMOVE
    press(menu(), juce::KeyPress::returnKey);
    ASSERT_TRUE(runUntil([&] { return view->findModule(4) == nullptr; }));
    EXPECT_EQ(rig.steps(), juce::StringArray("REMOVE  NOISE"));
}

TEST_F(RackViewMenuOnADisplay, AnInputsCableTakesTheAmountChosenInItsSubmenu)
{
    click(View::inputPin(module(6), 0));
    ASSERT_EQ(openMenus(), 1);
    press(menu(), juce::KeyPress::downKey); // FROM OSC OUT
    auto* sub = enterSubmenu();
    ASSERT_NE(sub, nullptr);
    press(sub, juce::KeyPress::downKey, 3); // from AMOUNT 400% to AMOUNT 75%
    press(sub, juce::KeyPress::returnKey);
    ASSERT_TRUE(runUntil([&] { return patch().cables[1].amount == 0.75f; }));
    EXPECT_EQ(rig.steps(), juce::StringArray("CABLE AMOUNT 75%"));
}

TEST_F(RackViewMenuOnADisplay, AChoiceKnobsMenuSetsItsFrontParameter)
{
    view->morphGroup = [] { return 1; };   // choices open in MORPH EDIT too
    click(View::knobCentre(module(6), 0)); // the FILTER's TYPE
    ASSERT_EQ(openMenus(), 1);
    const int type = vorl::karvelin::kFirstWindParam + fk::slotFltType;
    ASSERT_NE(rig.raw(type), 0.0f);
    press(menu(), juce::KeyPress::downKey); // the first choice
    press(menu(), juce::KeyPress::returnKey);
    ASSERT_TRUE(runUntil([&] { return rig.raw(type) == 0.0f; }));
    EXPECT_EQ(rig.steps(), juce::StringArray("FILTER  TYPE"));
    EXPECT_EQ(rig.begins, rig.ends);
}

TEST_F(RackViewMenuOnADisplay, TheFloorsAddMenuPutsTheModuleOnThePressedCell)
{
    click({144 * 4 + 70, 104 * 2 + 50}, vorl::test::kRightClick);
    ASSERT_EQ(openMenus(), 1);
    press(menu(), juce::KeyPress::downKey); // SOURCES
    auto* sub = enterSubmenu();
    ASSERT_NE(sub, nullptr);
    press(sub, juce::KeyPress::downKey, 2); // from OSC past NOISE to SINE
    press(sub, juce::KeyPress::returnKey);
    ASSERT_TRUE(runUntil([&] { return patch().modules.size() == 10u; }));
    const auto& added = patch().modules.back();
    EXPECT_EQ(added.type, fk::kSine);
    EXPECT_EQ(juce::Point<float>(added.x, added.y), juce::Point<float>(4, 2));
    EXPECT_EQ(rig.steps(), juce::StringArray("ADD  SINE"));
}

TEST_F(RackViewMenuOnADisplay, AFrontBoundKnobsPopupClickOpensItsMidiMenuEvenInMorphEdit)
{
    view->morphGroup = [] { return 0; };
    click(View::knobCentre(module(6), 1), vorl::test::kCtrlClick); // the FILTER's CUTOFF
    EXPECT_EQ(openMenus(), 1);
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    ASSERT_TRUE(runUntil([] { return openMenus() == 0; }));
    EXPECT_EQ(rig.steps().size(), 0);
    EXPECT_TRUE(rig.processor.rack.morphs.empty());
}

TEST_F(RackViewMenuOnADisplay, AChoiceAfterTheViewIsGoneDoesNothing)
{
    const auto before = rig.processor.rack;
    click(View::outputPin(module(4), 0), vorl::test::kRightClick);
    ASSERT_EQ(openMenus(), 1);
    juce::Component::SafePointer<juce::Component> open(menu());
    view.reset();
    if (open != nullptr)
    {
        press(open, juce::KeyPress::downKey, 3);
        press(open, juce::KeyPress::returnKey);
    }
    ASSERT_TRUE(runUntil([] { return openMenus() == 0; }));
    EXPECT_EQ(rig.processor.rack, before);
    EXPECT_EQ(rig.steps().size(), 0);
}

} // namespace
