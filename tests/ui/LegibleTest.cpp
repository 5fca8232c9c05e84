// The legibility rule: what passes as it is, which way the search goes, the
// fallbacks, and that every answer is opaque and reaches the ratio.

#include "ui/kit/Legible.h"
#include "ui/kit/Skin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

using juce::Colour;
using vorl::legible::contrast;
using vorl::legible::luminance;
using vorl::legible::reach;

// Alpha is left out, so a translucent grey counts as grey too.
bool isGrey(Colour c)
{
    return c.getRed() == c.getGreen() && c.getGreen() == c.getBlue();
}

TEST(Legible, KnownAnswers)
{
    struct Case
    {
        const char* what;
        juce::uint32 fg, bg;
        float ratio;
        juce::uint32 want;
    };
    // Black against white is the greatest contrast there is, 21, so ratios of 21.5 and 22 cannot
    // be met and must end in a fallback. The ground alone picks it: the same blue turns white on
    // 101010 and black on f0f0f0.
    const Case cases[] = {
        {"passing colour keeps all but its alpha", 0x80ffffff, 0xff000000, 5.0f, 0xffffffff},
        {"contrast equal to the ratio passes", 0xff808080, 0xff808080, 1.0f, 0xff808080},
        {"white against black reaches 21", 0x00ffffff, 0xff000000, 21.0f, 0xffffffff},
        {"above 21 on a dark ground gives white", 0xff336699, 0xff101010, 21.5f, 0xffffffff},
        {"above 21 on a light ground gives black", 0xff336699, 0xfff0f0f0, 21.5f, 0xff000000},
        {"above 21 on black still gives white", 0xffffffff, 0xff000000, 22.0f, 0xffffffff},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reach(Colour(c.fg), Colour(c.bg), c.ratio).getARGB(), c.want) << c.what;
}

TEST(Legible, GroundAtEighteenPercentAndAboveDarkens)
{
    // Greys 117 and 118 sit either side of luminance 0.18.
    const Colour below(0xff757575), above(0xff767676);
    // These two guard the premise: if the luminance formula shifted, the test would stop here
    // instead of blaming the search direction.
    ASSERT_LT(luminance(below), 0.18);
    ASSERT_GE(luminance(above), 0.18);

    // Grey 122 has a contrast of only about 1.07 with either ground, so both calls have to search,
    // and the ground alone decides the direction.
    const Colour fg(0xff7a7a7a);
    const auto onBelow = reach(fg, below, 3.0f);
    const auto onAbove = reach(fg, above, 3.0f);
    EXPECT_GT(onBelow.getRed(), fg.getRed());
    EXPECT_LT(onAbove.getRed(), fg.getRed());
    EXPECT_GE(contrast(onBelow, below), 3.0);
    EXPECT_GE(contrast(onAbove, above), 3.0);
}

TEST(Legible, GreyStaysGreyAtEveryRatio)
{
    // Some pairs cannot reach 15: black on d0d0d0 gets only about 13.6. Those end in black or
    // white, which are grey as well, so the check holds for them too.
    for (juce::uint32 fg : {0xff404040u, 0xff777777u, 0xffa0a0a0u})
        for (juce::uint32 bg : {0xff1f1f1fu, 0xff303030u, 0xffd0d0d0u, 0xffffffffu})
            for (float ratio : {2.0f, 4.5f, 7.0f, 15.0f})
                EXPECT_TRUE(isGrey(reach(Colour(fg), Colour(bg), ratio)))
                    << std::hex << fg << " on " << bg << " at " << ratio;
}

TEST(Legible, VorlDimTextReachesFiveOnItsPanelKeepingItsHue)
{
    const auto& vorl = vorl::karvelin::getPalette(vorl::karvelin::VORL);
    // If the dim colour already passed, reach would return it unchanged and the checks below would
    // show nothing about the search.
    ASSERT_LT(contrast(vorl.dim, vorl.panel), 5.0);
    const auto c = reach(vorl.dim, vorl.panel, 5.0f);
    EXPECT_GE(contrast(c, vorl.panel), 5.0);
    EXPECT_LT(contrast(c, vorl.panel), 5.2); // no further than it must
    // Hue runs from 0 to 1, so 0.02 allows a drift of about 7 degrees.
    EXPECT_NEAR(c.getHue(), vorl.dim.getHue(), 0.02f);
    EXPECT_GT(c.getBrightness(), vorl.dim.getBrightness());
}

// A fixed-seed sweep: every answer is opaque, and either reaches the ratio
// or is the white or black of a search that ran out.
TEST(Legible, EveryAnswerIsOpaqueAndReachesOrFallsBack)
{
    // The engine's sequence is fixed by the standard but the distributions are not, so another
    // standard library may draw other colours from the same seed.
    std::mt19937 rng(7);
    std::uniform_int_distribution<juce::uint32> argb;
    // The range runs past 21 so that some draws are beyond any colour and force the fallback.
    std::uniform_real_distribution<float> ratios(1.0f, 23.0f);
    for (int i = 0; i < 4000; ++i)
    {
        const Colour fg(argb(rng));
        // The ground is made opaque while the text colour keeps a random alpha, which the answer
        // must replace with ff.
        const Colour bg(argb(rng) | 0xff000000u);
        const float ratio = ratios(rng);
        const auto c = reach(fg, bg, ratio);
        ASSERT_EQ(c.getAlpha(), 0xff);
        // White or black may also be a real answer that meets the ratio. The colour alone cannot
        // tell, so the ratio is checked for the others only.
        const bool fallback = c.getARGB() == 0xffffffffu || c.getARGB() == 0xff000000u;
        if (!fallback)
        {
            ASSERT_GE(contrast(c, bg), ratio) << std::hex << fg.getARGB() << " on " << bg.getARGB();
        }
        // A colour that already passes must come back with its red, green and blue untouched.
        if (contrast(fg, bg) >= ratio)
        {
            ASSERT_EQ(c.getARGB(), fg.getARGB() | 0xff000000u);
        }
        else if (fallback)
        {
            ASSERT_EQ(c.getARGB() == 0xffffffffu, luminance(bg) < 0.18);
        }
    }
}

} // namespace
