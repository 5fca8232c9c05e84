// The step keys' act menu as it really opens: a popup click on a step key
// shows it, a choice made with the keyboard becomes the named undo step, and
// dismissing it changes nothing. Menus need a display: CTest runs these
// under a virtual one; without one they are skipped.

#include "Rig.h"
#include "support/Display.h"

#include "ui/controls/StepKeys.h"

#include <gtest/gtest.h>

namespace
{

using Keys = vorl::karvelin::ui::StepKeys<VorlKarvelinProcessor>;
using vorl::test::mouseAt;
using vorl::test::openMenus;
using vorl::test::runUntil;

class StepKeysOnADisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!vorl::test::readyForWindows())
            GTEST_SKIP() << vorl::test::kNeedsADisplay;
        keys = std::make_unique<Keys>(rig.processor);
        keys->setBounds(100, 100, 268 + 16 * 40, 60);
        vorl::test::showOnDesktop(*keys);
        keys->lane = 1;
        keys->page = 1;
        rig.freshHistory();
    }

    void TearDown() override
    {
        vorl::test::closeMenus();
        keys.reset();
    }

    // A popup click on the fourth key of page 17 - 32.
    void popupClick() { keys->mouseDown(mouseAt(*keys, {264 + 3 * 40 + 10, 30}, vorl::test::kRightClick)); }

    vorl::test::Rig rig;
    std::unique_ptr<Keys> keys;
};

TEST_F(StepKeysOnADisplay, AChoiceInTheOpenedMenuIsTheNamedStep)
{
    popupClick();
    ASSERT_EQ(openMenus(), 1);
    auto* menu = vorl::test::topModal();
    ASSERT_NE(menu, nullptr);
    EXPECT_FLOAT_EQ(rig.raw(212), 0.0f); // nothing before the choice

    // The header takes no selection: three steps down reach SLIDE.
    for (int i = 0; i < 3; ++i)
        menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    menu->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));

    ASSERT_TRUE(runUntil([&] { return rig.raw(212) == 2.0f; }));
    EXPECT_EQ(openMenus(), 0);
    EXPECT_EQ(rig.processor.undoManager.getUndoDescription(), "VETA 2  STEP 20  SLIDE");
}

TEST_F(StepKeysOnADisplay, ADismissedMenuChangesNothing)
{
    popupClick();
    ASSERT_EQ(openMenus(), 1);
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    ASSERT_TRUE(runUntil([] { return openMenus() == 0; }));
    EXPECT_FLOAT_EQ(rig.raw(212), 0.0f);
    EXPECT_EQ(rig.steps().size(), 0);
    EXPECT_TRUE(rig.begins.empty());
}

// The keys may go while their menu is open: a later choice finds them gone.
TEST_F(StepKeysOnADisplay, AChoiceAfterTheKeysAreGoneDoesNothing)
{
    popupClick();
    ASSERT_EQ(openMenus(), 1);
    juce::Component::SafePointer<juce::Component> menu(vorl::test::topModal());
    keys.reset();
    // The menu may close with its target; a choice can no longer reach the keys.
    if (menu != nullptr)
    {
        menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
        menu->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    }
    ASSERT_TRUE(runUntil([] { return openMenus() == 0; }));
    EXPECT_FLOAT_EQ(rig.raw(212), 0.0f);
    EXPECT_EQ(rig.steps().size(), 0);
}

} // namespace
