// The MAROLA strip's shore menu as it really opens: a click on a shore cell
// or a corner row shows it under the shore's cell, a choice made with the
// keyboard becomes the named shore step, and a dismissed menu or one whose
// strip has gone changes nothing. Menus need a display: CTest runs these
// under a virtual one; without one they are skipped.

#include "MarolaStripScene.h"
#include "controls/Rig.h"
#include "support/Display.h"

#include "engines/karvelin/ParamIndex.h"
#include "ui/views/MarolaStrip.h"

#include <gtest/gtest.h>

namespace
{

using vorl::test::mouseAt;
using vorl::test::openMenus;
using vorl::test::pressKey;
using vorl::test::runUntil;
using Strip = vorl::karvelin::ui::MarolaStrip;

class MarolaStripMenuOnADisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!vorl::test::readyForWindows())
            GTEST_SKIP() << vorl::test::kNeedsADisplay;
        strip = std::make_unique<Strip>(rig.processor);
        strip->setBounds(40, 300, 800, 52);
        vorl::test::showOnDesktop(*strip);
        strip->onSay = [this](const juce::String& s) { said.add(s); };
        rig.freshHistory();
    }

    void TearDown() override
    {
        vorl::test::closeMenus();
        strip.reset();
    }

    void click(juce::Point<float> p)
    {
        strip->mouseDown(mouseAt(*strip, p));
        strip->mouseUp(mouseAt(*strip, p));
    }

    // Opens the shore menu at `at`, then A FACTORY PRESET and its first
    // run (INIT); answers that run's submenu.
    juce::Component::SafePointer<juce::Component> openInits(juce::Point<float> at)
    {
        click(at);
        if (openMenus() != 1)
            return nullptr;
        auto& desktop = juce::Desktop::getInstance();
        const int before = desktop.getNumComponents();
        pressKey(menu(), juce::KeyPress::downKey, 2);
        pressKey(menu(), juce::KeyPress::rightKey);
        if (desktop.getNumComponents() != before + 1)
            return nullptr;
        pressKey(desktop.getComponent(before), juce::KeyPress::rightKey);
        if (desktop.getNumComponents() != before + 2)
            return nullptr;
        return desktop.getComponent(before + 1);
    }

    juce::Component* menu() const { return vorl::test::topModal(); }

    vorl::test::Rig rig;
    std::unique_ptr<Strip> strip;
    juce::StringArray said;
};

TEST_F(MarolaStripMenuOnADisplay, TheKnobsIntoBFromItsCellAreTheNamedStep)
{
    click({150, 15}); // cell B
    ASSERT_EQ(openMenus(), 1);
    // The menu opens under B's cell.
    const auto cell = strip->localAreaToGlobal(juce::Rectangle<int>(102, 0, 96, 30));
    EXPECT_NEAR(menu()->getScreenBounds().getX(), cell.getX(), 40);
    EXPECT_GE(menu()->getScreenBounds().getY(), cell.getY());

    pressKey(menu(), juce::KeyPress::downKey); // the header takes no selection
    pressKey(menu(), juce::KeyPress::returnKey);
    ASSERT_TRUE(runUntil([&] { return rig.processor.shores[1].has_value(); }));
    EXPECT_EQ(rig.processor.shores[1]->name, "INIT");
    EXPECT_EQ(rig.steps(), juce::StringArray("SHORE B  INIT (THE KNOBS)"));
    EXPECT_EQ(said, juce::StringArray("SHORE B  |  INIT  |  UNDO TAKES IT BACK"));
}

TEST_F(MarolaStripMenuOnADisplay, CornerRowZOnThePadFaceFillsShoreD)
{
    vorl::test::marolaSet(rig.processor, vorl::karvelin::param::marolaPad, 1.0f);
    strip->setSize(800, 132);
    rig.freshHistory();
    click({400, 70}); // corner row Z
    ASSERT_EQ(openMenus(), 1);
    pressKey(menu(), juce::KeyPress::downKey);
    pressKey(menu(), juce::KeyPress::returnKey);
    ASSERT_TRUE(runUntil([&] { return rig.processor.shores[3].has_value(); }));
    EXPECT_FALSE(rig.processor.shores[1].has_value());
    EXPECT_FALSE(rig.processor.shores[2].has_value());
    EXPECT_EQ(rig.steps(), juce::StringArray("SHORE D  INIT (THE KNOBS)"));
}

TEST_F(MarolaStripMenuOnADisplay, AFactoryPresetFromItsSubmenuFillsTheShore)
{
    auto inits = openInits({250, 15}); // cell C
    ASSERT_NE(inits, nullptr);
    pressKey(inits, juce::KeyPress::returnKey);
    ASSERT_TRUE(runUntil([&] { return rig.processor.shores[2].has_value(); }));
    const auto& init = vorl::karvelin::getFactoryPresets()[0];
    EXPECT_EQ(rig.processor.shores[2]->name, init.name);
    EXPECT_EQ(rig.processor.shores[2]->values, init.values);
    EXPECT_EQ(rig.steps(), juce::StringArray("SHORE C  " + init.name));
}

TEST_F(MarolaStripMenuOnADisplay, ADismissedMenuOrAGoneStripChangesNothing)
{
    click({250, 15}); // cell C
    ASSERT_EQ(openMenus(), 1);
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    ASSERT_TRUE(runUntil([] { return openMenus() == 0; }));

    // The strip goes while the factory submenus are open.
    auto inits = openInits({250, 15});
    ASSERT_NE(inits, nullptr);
    strip.reset();
    ASSERT_NE(inits, nullptr); // the menu outlives the strip: the choice is made
    if (inits != nullptr)
        pressKey(inits, juce::KeyPress::returnKey);
    ASSERT_TRUE(runUntil([] { return openMenus() == 0; }));
    for (const auto& shore : rig.processor.shores)
        EXPECT_FALSE(shore.has_value());
    EXPECT_EQ(rig.steps().size(), 0);
    EXPECT_TRUE(said.isEmpty());
}

} // namespace
