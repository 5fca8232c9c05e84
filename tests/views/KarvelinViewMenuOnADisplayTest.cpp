// THE KARVELIN's view's step-act menu as it really opens: a press on a lane's
// act row shows it, a choice in its EVERY STEP submenu is one bare-labelled
// undo step, and a dismissed menu or a menu whose view has gone changes
// nothing. Menus need a display: CTest runs these under a virtual one;
// without one they are skipped.

#include "controls/Rig.h"
#include "support/Display.h"

#include "ui/views/KarvelinView.h"

#include <gtest/gtest.h>

namespace
{

using vorl::test::mouseAt;
using vorl::test::openMenus;
using vorl::test::pressKey;
using vorl::test::runUntil;
using View = vorl::karvelin::ui::KarvelinView;

class KarvelinViewMenuOnADisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!vorl::test::readyForWindows())
            GTEST_SKIP() << vorl::test::kNeedsADisplay;
        view = std::make_unique<View>(rig.processor);
        view->setBounds(40, 40, 1152, 400);
        vorl::test::showOnDesktop(*view);
        rig.freshHistory();
    }

    void TearDown() override
    {
        vorl::test::closeMenus();
        view.reset();
    }

    // A press on the act row of lane 2, step 5 (the row spans 263..272.5).
    void openOnLane2()
    {
        const juce::Point<float> at{32 + 34.625f * 4.5f, 266};
        view->mouseDown(mouseAt(*view, at));
        view->mouseUp(mouseAt(*view, at));
    }

    vorl::test::Rig rig;
    std::unique_ptr<View> view;
};

TEST_F(KarvelinViewMenuOnADisplay, AChoiceOfOneActNamesThatStep)
{
    openOnLane2();
    ASSERT_EQ(openMenus(), 1);
    auto* menu = vorl::test::topModal();
    pressKey(menu, juce::KeyPress::downKey, 4); // x2
    pressKey(menu, juce::KeyPress::returnKey);
    ASSERT_TRUE(runUntil([&] { return rig.raw(161 + 32 + 4) == 3.0f; }));
    EXPECT_EQ(rig.steps(), juce::StringArray("VETA 2  STEP 5  x2"));
    EXPECT_EQ(rig.begins, rig.ends);
}

TEST_F(KarvelinViewMenuOnADisplay, EveryStepTieFromTheSubmenuIsOneNamedStep)
{
    openOnLane2();
    ASSERT_EQ(openMenus(), 1);
    auto* menu = vorl::test::topModal();
    ASSERT_NE(menu, nullptr);

    // Past the header and the eight acts to the submenu, into it, down to TIE.
    const int before = juce::Desktop::getInstance().getNumComponents();
    pressKey(menu, juce::KeyPress::downKey, 9);
    pressKey(menu, juce::KeyPress::rightKey);
    ASSERT_EQ(juce::Desktop::getInstance().getNumComponents(), before + 1);
    auto* sub = juce::Desktop::getInstance().getComponent(before);
    pressKey(sub, juce::KeyPress::downKey, 7);
    pressKey(sub, juce::KeyPress::returnKey);

    ASSERT_TRUE(runUntil([&] { return rig.raw(161 + 32 + 31) == 7.0f; }));
    for (int s = 0; s < 32; ++s)
        EXPECT_FLOAT_EQ(rig.raw(161 + 32 + s), 7.0f) << s;
    EXPECT_EQ(rig.steps(), juce::StringArray("VETA 2  EVERY STEP TIE"));
    EXPECT_EQ(rig.begins, rig.ends);
    EXPECT_EQ(rig.begins.size(), 32u);
    EXPECT_FALSE(view->dragging);
}

TEST_F(KarvelinViewMenuOnADisplay, ADismissedMenuOrAGoneViewChangesNothing)
{
    openOnLane2();
    ASSERT_EQ(openMenus(), 1);
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    ASSERT_TRUE(runUntil([] { return openMenus() == 0; }));

    openOnLane2();
    ASSERT_EQ(openMenus(), 1);
    juce::Component::SafePointer<juce::Component> menu(vorl::test::topModal());
    view.reset();
    if (menu != nullptr)
    {
        pressKey(menu, juce::KeyPress::downKey);
        pressKey(menu, juce::KeyPress::returnKey);
    }
    ASSERT_TRUE(runUntil([] { return openMenus() == 0; }));
    for (int s = 0; s < 32; ++s)
        EXPECT_FLOAT_EQ(rig.raw(161 + 32 + s), 0.0f);
    EXPECT_EQ(rig.steps().size(), 0);
    EXPECT_TRUE(rig.begins.empty());
}

} // namespace
