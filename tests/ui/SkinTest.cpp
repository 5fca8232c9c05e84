// Skins and palettes: the current skin at start, the fallback palette, the
// eighteen colour ids and what a skin switch without applyColours leaves.

#include "Stage.h"

#include "ui/kit/Skin.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

using namespace vorl::karvelin;
using vorl::test::stage;

class SkinTest : public ::testing::Test
{
protected:
    // The current skin outlives a test and the stage is shared, so each test hands them back in
    // ACERO, the skin the program starts with; otherwise results could depend on the test order.
    void TearDown() override { stage().useSkin(ACERO); }
};

TEST_F(SkinTest, ProgramStartsInAcero)
{
    EXPECT_EQ(vorl::test::initialSkin(), ACERO);
}

TEST_F(SkinTest, EverySkinOutsideOneToThreeGivesVorl)
{
    // Addresses are compared, not colours, so a value outside the enum has to yield the VORL
    // object itself and not an equal copy.
    for (int skin : {0, -1, 4, 5, 100, INT_MIN, INT_MAX})
        EXPECT_EQ(&getPalette(static_cast<Skin>(skin)), &getPalette(VORL)) << skin;
    // Without these three checks the loop above would also pass if getPalette gave one palette for
    // every value.
    EXPECT_NE(&getPalette(NOCHE), &getPalette(VORL));
    EXPECT_NE(&getPalette(ACERO), &getPalette(VORL));
    EXPECT_NE(&getPalette(ROJO), &getPalette(VORL));
}

TEST_F(SkinTest, EachSkinRaisesItsOwnFlag)
{
    struct Row
    {
        Skin skin;
        bool space, steel, red;
        juce::uint32 background, accent, floor;
    };
    // The colours are ARGB literals, so a changed palette entry fails here, while a test that
    // compares against getPalette would follow the change.
    const Row rows[] = {
        {VORL, false, false, false, 0xff1a1917, 0xff9fb8bf, 0xff111214},
        {NOCHE, true, false, false, 0xff151a21, 0xff9cc4d0, 0xff111214},
        {ACERO, false, true, false, 0xff27292c, 0xffff3b26, 0xff111214},
        {ROJO, false, false, true, 0xffb5121b, 0xffffffff, 0xff141112},
    };
    for (const auto& row : rows)
    {
        const auto& p = getPalette(row.skin);
        EXPECT_EQ(p.space, row.space) << row.skin;
        EXPECT_EQ(p.steel, row.steel) << row.skin;
        EXPECT_EQ(p.red, row.red) << row.skin;
        EXPECT_EQ(p.background.getARGB(), row.background) << row.skin;
        EXPECT_EQ(p.accent.getARGB(), row.accent) << row.skin;
        EXPECT_EQ(p.floor.getARGB(), row.floor) << row.skin;
    }
    EXPECT_EQ(getPalette(ACERO).light, getPalette(ACERO).gold);
    const auto& rojo = getPalette(ROJO);
    // ROJO has to get lighter from frame to panel to background; the order is fixed, not the
    // distances.
    EXPECT_LT(rojo.frame.getPerceivedBrightness(), rojo.panel.getPerceivedBrightness());
    EXPECT_LT(rojo.panel.getPerceivedBrightness(), rojo.background.getPerceivedBrightness());
}

TEST_F(SkinTest, ApplyColoursSetsTheEighteenIdsFromTheCurrentPalette)
{
    using juce::Colour;
    struct Id
    {
        int id;
        // A pointer to member lets one table serve all four skins: the field is chosen here and
        // read from each palette through p.*(e.role).
        Colour Palette::*role;
        int alpha; // replaced, or -1 to keep the role's own
    };
    const Id ids[] = {
        {juce::ResizableWindow::backgroundColourId, &Palette::background, -1},
        {juce::PopupMenu::backgroundColourId, &Palette::field, -1},
        {juce::PopupMenu::textColourId, &Palette::text, -1},
        {juce::PopupMenu::headerTextColourId, &Palette::dim, -1},
        {juce::PopupMenu::highlightedBackgroundColourId, &Palette::text, 0xd9},
        {juce::PopupMenu::highlightedTextColourId, &Palette::field, -1},
        {juce::TooltipWindow::backgroundColourId, &Palette::field, -1},
        {juce::TooltipWindow::textColourId, &Palette::text, -1},
        {juce::AlertWindow::backgroundColourId, &Palette::panel, -1},
        {juce::AlertWindow::textColourId, &Palette::text, -1},
        {juce::TextEditor::backgroundColourId, &Palette::field, -1},
        {juce::TextEditor::textColourId, &Palette::text, -1},
        {juce::TextEditor::outlineColourId, &Palette::line, -1},
        {juce::TextEditor::focusedOutlineColourId, &Palette::text, -1},
        {juce::TextButton::buttonColourId, &Palette::button, -1},
        {juce::TextButton::textColourOffId, &Palette::text, -1},
        {juce::BubbleComponent::backgroundColourId, &Palette::field, -1},
        {juce::BubbleComponent::outlineColourId, &Palette::frame, -1},
    };
    auto& look = stage().look;
    for (int skin : {VORL, NOCHE, ACERO, ROJO})
    {
        stage().useSkin(skin);
        const auto& p = getPalette(static_cast<Skin>(skin));
        for (const auto& e : ids)
        {
            auto want = p.*(e.role);
            // The cast picks the 0 to 255 overload of withAlpha; a plain int would be ambiguous
            // between that and the float one. 0xd9 is 217 of 255, about 85 percent opaque.
            if (e.alpha >= 0)
                want = want.withAlpha(static_cast<juce::uint8>(e.alpha));
            EXPECT_EQ(look.findColour(e.id).getARGB(), want.getARGB())
                << "skin " << skin << " id 0x" << std::hex << e.id;
        }
    }
}

TEST_F(SkinTest, NocheMenuHighlightHasItsAlphaReplacedNotMultiplied)
{
    stage().useSkin(NOCHE);
    auto& look = stage().look;
    // The top byte d9 is the replaced alpha, and dfe4e8 is the colour that keeps its value beneath
    // it.
    EXPECT_EQ(look.findColour(juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xd9dfe4e8u);
    EXPECT_EQ(look.findColour(juce::PopupMenu::highlightedTextColourId).getARGB(), 0xff10141au);
}

TEST_F(SkinTest, SwitchingWithoutApplyColoursRepaintsKitDrawingButKeepsTheIds)
{
    stage().useSkin(NOCHE);
    // Writing the global directly bypasses useSkin, so from here the current skin is ROJO while
    // the look's ids still hold NOCHE colours.
    currentSkin() = ROJO;

    vorl::test::Canvas c(40, 20);
    stage().look.drawPopupMenuBackground(c.g, 40, 20);
    // The centre of the 40 by 20 menu, away from its edges, shows the ROJO field because the
    // drawing looks up its palette when it paints.
    EXPECT_EQ(c.image.getPixelAt(20, 10).getARGB(), getPalette(ROJO).field.getARGB());
    EXPECT_EQ(stage().look.findColour(juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xd9dfe4e8u);
    EXPECT_EQ(stage().look.findColour(juce::AlertWindow::backgroundColourId), getPalette(NOCHE).panel);
}

} // namespace
