// Each skin's contact sheet against its golden image, with a tolerance for
// anti-aliasing. A failing skin leaves the image it drew and a difference
// map in a fresh temporary folder. After a deliberate change of the look,
// write the goldens again:  build/tools/ui_contact_sheet --golden tests/ui/golden

#include "Stage.h"

#include "support/ContactSheet.h"

#include <gtest/gtest.h>

#include <cstdlib>

#ifndef KARVELIN_UI_GOLDEN_DIR
#error "KARVELIN_UI_GOLDEN_DIR names tests/ui/golden"
#endif

namespace
{

using vorl::test::stage;

constexpr int kChannelTolerance = 24;
constexpr double kDifferentShare = 0.0002; // of all pixels: a few stray edges, not a changed tick

// The readouts use the platform's monospaced face, which the goldens were
// drawn with; on a machine with another one they cannot match.
const juce::String kGoldenMonospaced = "DejaVu Sans Mono";

int channelDistance(juce::Colour a, juce::Colour b)
{
    return std::max({std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                     std::abs(a.getBlue() - b.getBlue()), std::abs(a.getAlpha() - b.getAlpha())});
}

void keep(const juce::Image& image, const juce::File& file)
{
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}

TEST(Golden, EachSkinMatchesItsContactSheet)
{
    const auto mono =
        juce::Font(juce::Font::getDefaultMonospacedFontName(), 12, 0).getTypefacePtr()->getName();
    if (mono != kGoldenMonospaced)
        GTEST_SKIP() << "the goldens were drawn with " << kGoldenMonospaced
                     << ", this machine's monospaced face is " << mono;

    const juce::File folder(KARVELIN_UI_GOLDEN_DIR);
    for (int skin = 0; skin < 4; ++skin)
    {
        const juce::String name = juce::String(vorl::test::skinName(skin)).toLowerCase();
        const auto file = folder.getChildFile(name + ".png");
        const auto want = juce::ImageFileFormat::loadFrom(file);
        ASSERT_TRUE(want.isValid()) << "no golden image " << file.getFullPathName();

        const auto got = vorl::test::contactSheet(stage(), skin);
        ASSERT_EQ(got.getBounds(), want.getBounds()) << name;

        juce::Image diff(juce::Image::RGB, got.getWidth(), got.getHeight(), true);
        long different = 0;
        for (int y = 0; y < got.getHeight(); ++y)
            for (int x = 0; x < got.getWidth(); ++x)
                if (channelDistance(got.getPixelAt(x, y), want.getPixelAt(x, y)) > kChannelTolerance)
                {
                    ++different;
                    diff.setPixelAt(x, y, juce::Colours::white);
                }
        const double share = (double)different / ((double)got.getWidth() * got.getHeight());
        if (share > kDifferentShare)
        {
            const auto out = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                 .getNonexistentChildFile("karvelin-golden-" + name, "");
            out.createDirectory();
            keep(got, out.getChildFile(name + ".png"));
            keep(diff, out.getChildFile(name + "-diff.png"));
            ADD_FAILURE() << name << ": " << different << " pixels differ (" << share * 100
                          << " %); drawn image and difference map in " << out.getFullPathName();
        }
    }
    stage().useSkin(vorl::karvelin::ACERO);
}

} // namespace
