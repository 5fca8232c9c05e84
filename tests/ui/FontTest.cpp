// The product's three fonts: their heights and kerning, the face each
// resolves to, and the embedded typefaces themselves.

#include "Stage.h"

#include "ui/kit/LookAndFeel.h"

#include <KarvelinFonts.h>
#include <gtest/gtest.h>

namespace
{

using namespace vorl::karvelin;
using LnF = vorl::karvelin::LookAndFeel;
using vorl::test::stage;

// The tests share one stage(), and a skin chosen in one of them stays chosen for the next.
// TearDown therefore puts ACERO back, even after a failed assertion, so that a test which picks no
// skin starts from a known one.
class FontTest : public ::testing::Test
{
protected:
    void TearDown() override { stage().useSkin(ACERO); }
};

TEST_F(FontTest, EmbeddedTypefacesLoadWithTheirFamilyNames)
{
    const auto saira = juce::Typeface::createSystemTypefaceFor(
        vorl::fonts::SairaCondensedSemiBold_ttf,
        static_cast<size_t>(vorl::fonts::SairaCondensedSemiBold_ttfSize));
    const auto syncopate = juce::Typeface::createSystemTypefaceFor(
        vorl::fonts::SyncopateBold_ttf, static_cast<size_t>(vorl::fonts::SyncopateBold_ttfSize));
    // ASSERT stops the test on a null typeface, because the checks below dereference both
    // pointers.
    ASSERT_NE(saira, nullptr);
    ASSERT_NE(syncopate, nullptr);
    EXPECT_EQ(saira->getName(), "Saira Condensed");
    EXPECT_EQ(saira->getStyle(), "SemiBold");
    EXPECT_EQ(syncopate->getName(), "Syncopate");
    EXPECT_EQ(syncopate->getStyle(), "Bold");
}

TEST_F(FontTest, HeightsFollowTheTable)
{
    struct Row
    {
        const char* what;
        int skin;
        juce::Font font;
        float height;
        juce::String family;
    };
    const juce::String saira = "Saira Condensed";
    const juce::String mono = juce::Font::getDefaultMonospacedFontName();
    // heading() depends on the skin selected when it is called, so the call is passed as a lambda
    // and runs after useSkin. A plain argument would be evaluated first, under the previous skin.
    // The braced rows are evaluated in order, so each font exists before the next row switches.
    const auto under = [](int skin, auto make)
    {
        stage().useSkin(skin);
        return make();
    };
    // font() holds sizes below 14 at 14 and lets 15 through; data() does the same at 10. A 14
    // heading is 14 x 1.3 = 18.2 in three skins, yet 16 stays 16. In NOCHE 14 x 0.72 = 10.08,
    // while 10 gives 8.658009 rather than 7.2.
    const Row rows[] = {
        {"font(12)", ACERO, LnF::font(12), 14.0f, saira},
        {"font(12.5)", ACERO, LnF::font(12.5f), 14.0f, saira},
        {"font(13.5)", ACERO, LnF::font(13.5f), 14.0f, saira},
        {"font(15)", ACERO, LnF::font(15), 15.0f, saira},
        {"heading(14) VORL", VORL, under(VORL, [] { return LnF::heading(14); }), 18.2f, saira},
        {"heading(14) ACERO", ACERO, under(ACERO, [] { return LnF::heading(14); }), 18.2f, saira},
        {"heading(14) ROJO", ROJO, under(ROJO, [] { return LnF::heading(14); }), 18.2f, saira},
        {"heading(16) VORL", VORL, under(VORL, [] { return LnF::heading(16); }), 16.0f, saira},
        {"heading(10) ROJO", ROJO, under(ROJO, [] { return LnF::heading(10); }), 14.0f, saira},
        {"heading(14) NOCHE", NOCHE, under(NOCHE, [] { return LnF::heading(14); }), 10.08f, "Syncopate"},
        {"heading(10) NOCHE", NOCHE, under(NOCHE, [] { return LnF::heading(10); }), 8.658009f, "Syncopate"},
        {"data(8)", ACERO, LnF::data(8), 10.0f, mono},
        {"data(16)", ACERO, LnF::data(16), 16.0f, mono},
    };
    // The last skin chosen above is NOCHE and it is still selected here, so the faces of the
    // ACERO, VORL and ROJO rows must resolve correctly under another skin.
    for (const auto& row : rows)
    {
        EXPECT_FLOAT_EQ(row.font.getHeight(), row.height) << row.what;
        // The monospaced name is JUCE's placeholder, which resolves to a different face on each
        // platform. The name held by the font is compared, not that of the resolved typeface.
        if (row.family == mono)
        {
            EXPECT_EQ(row.font.getTypefaceName(), mono) << row.what;
            EXPECT_EQ(row.font.getTypefaceStyle(), "Regular") << row.what;
        }
        else
        {
            // Resolved the way painting resolves it: through the default look-and-feel.
            EXPECT_EQ(row.font.getTypefacePtr()->getName(), row.family) << row.what;
        }
    }
}

TEST_F(FontTest, KerningAndStyle)
{
    // The factor is a share of the font height: 0.06 at height 20 adds 1.2 units after each
    // character.
    EXPECT_FLOAT_EQ(LnF::font(20).getExtraKerningFactor(), 0.06f);
    EXPECT_FALSE(LnF::font(20).isBold());
    EXPECT_FLOAT_EQ(LnF::data(12).getExtraKerningFactor(), 0.04f);
    stage().useSkin(NOCHE);
    // Heading kerning follows the selected skin, so each check comes after its own useSkin.
    EXPECT_FLOAT_EQ(LnF::heading(12).getExtraKerningFactor(), 0.2f);
    stage().useSkin(VORL);
    EXPECT_FLOAT_EQ(LnF::heading(12).getExtraKerningFactor(), 0.06f);
}

TEST_F(FontTest, MenusAndComboBoxesUseThePlainFont)
{
    juce::ComboBox box;
    EXPECT_FLOAT_EQ(stage().look.getPopupMenuFont().getHeight(), 15.0f);
    // 14 is also the least height that font() gives in the table above.
    EXPECT_FLOAT_EQ(stage().look.getComboBoxFont(box).getHeight(), 14.0f);
    EXPECT_EQ(stage().look.getPopupMenuBorderSize(), 4);
}

} // namespace
