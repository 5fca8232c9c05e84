// THE KARVELIN's view in its fixed scene against one golden image per skin,
// with a tolerance for anti-aliasing. A failing skin leaves the image it drew
// and a difference map in a fresh temporary folder. After a deliberate change
// of the view's look, look at the pictures and write the goldens again:
//   build/tools/ui_shots --out tests/views/golden --only karvelin-view

#include "KarvelinViewScene.h"

#include "ui/kit/Skin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{

constexpr int kChannelTolerance = 24;
constexpr double kDifferentShare = 0.0005; // of all pixels: a few stray edges of the glow, not a changed mark

// The readouts use the platform's monospaced face, which the goldens were
// drawn with; on a machine with another one they cannot match.
const juce::String kGoldenMonospaced = "DejaVu Sans Mono";

const char* const kSkinNames[] = {"vorl", "noche", "acero", "rojo"};

#ifndef KARVELIN_VIEWS_GOLDEN_DIR
#error "KARVELIN_VIEWS_GOLDEN_DIR names tests/views/golden"
#endif

juce::File goldenFolder()
{
    return juce::File(KARVELIN_VIEWS_GOLDEN_DIR);
}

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

TEST(KarvelinViewGolden, EachSkinMatchesItsGolden)
{
    const auto mono =
        juce::Font(juce::Font::getDefaultMonospacedFontName(), 12, 0).getTypefacePtr()->getName();
    if (mono != kGoldenMonospaced)
        GTEST_SKIP() << "the goldens were drawn with " << kGoldenMonospaced
                     << ", this machine's monospaced face is " << mono;

    for (int skin = 0; skin < 4; ++skin)
    {
        const juce::String name = juce::String("karvelin-view-") + kSkinNames[skin];
        const auto file = goldenFolder().getChildFile(name + ".png");
        const auto want = juce::ImageFileFormat::loadFrom(file);
        ASSERT_TRUE(want.isValid()) << "no golden image " << file.getFullPathName();

        vorl::karvelin::currentSkin() = skin;
        VorlKarvelinProcessor processor;
        vorl::karvelin::ui::KarvelinView view(processor);
        vorl::test::stageKarvelinScene(view, processor);
        const auto got = vorl::test::paintImage(view);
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
        const double share =
            static_cast<double>(different) / (static_cast<double>(got.getWidth()) * got.getHeight());
        if (share > kDifferentShare)
        {
            const auto out =
                juce::File::getSpecialLocation(juce::File::tempDirectory)
                    .getNonexistentChildFile("karvelin-view-golden-" + juce::String(kSkinNames[skin]), "");
            out.createDirectory();
            keep(got, out.getChildFile(name + ".png"));
            keep(diff, out.getChildFile(name + "-diff.png"));
            ADD_FAILURE() << name << ": " << different << " pixels differ (" << share * 100
                          << " %); drawn image and difference map in " << out.getFullPathName();
        }
    }
    vorl::karvelin::currentSkin() = vorl::karvelin::ACERO;
}

} // namespace
