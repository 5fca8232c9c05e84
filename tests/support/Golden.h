#pragma once

// Comparing a painted picture with its golden image, with a tolerance for
// anti-aliasing: a pixel differs when one of its channels is more than
// kGoldenChannelTolerance away, and a picture fails when more than a given
// share of its pixels differ. A failing picture leaves the image it drew and
// a difference map (the differing pixels white) in a fresh temporary folder.
//
// The readouts use the platform's monospaced face, which the goldens were
// drawn with; on a machine with another one they cannot match, and the tests
// skip:
//   if (const auto why = vorl::test::goldenFaceMismatch(); why.isNotEmpty())
//       GTEST_SKIP() << why;

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace vorl::test
{

inline constexpr int kGoldenChannelTolerance = 24;
inline constexpr const char* kGoldenMonospaced = "DejaVu Sans Mono";

// Empty where this machine's monospaced face is the one the goldens were
// drawn with; otherwise why they cannot match.
inline juce::String goldenFaceMismatch()
{
    const auto mono =
        juce::Font(juce::Font::getDefaultMonospacedFontName(), 12, 0).getTypefacePtr()->getName();
    if (mono == kGoldenMonospaced)
        return {};
    return juce::String("the goldens were drawn with ") + kGoldenMonospaced +
           ", this machine's monospaced face is " + mono;
}

inline int channelDistance(juce::Colour a, juce::Colour b)
{
    return std::max({std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                     std::abs(a.getBlue() - b.getBlue()), std::abs(a.getAlpha() - b.getAlpha())});
}

inline void keepPng(const juce::Image& image, const juce::File& file)
{
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}

// Compares `got` with the golden PNG `golden`. A missing golden or one of
// another size is a fatal failure (wrap the call in ASSERT_NO_FATAL_FAILURE);
// more than `differentShare` of the pixels differing is a failure that
// leaves `<name>.png` and `<name>-diff.png` in a fresh temporary folder named
// after `keptFolder`.
inline void expectMatchesGolden(const juce::Image& got, const juce::File& golden, const juce::String& name,
                                double differentShare, const juce::String& keptFolder)
{
    const auto want = juce::ImageFileFormat::loadFrom(golden);
    ASSERT_TRUE(want.isValid()) << "no golden image " << golden.getFullPathName();
    ASSERT_EQ(got.getBounds(), want.getBounds()) << name;

    juce::Image diff(juce::Image::RGB, got.getWidth(), got.getHeight(), true);
    long different = 0;
    for (int y = 0; y < got.getHeight(); ++y)
        for (int x = 0; x < got.getWidth(); ++x)
            if (channelDistance(got.getPixelAt(x, y), want.getPixelAt(x, y)) > kGoldenChannelTolerance)
            {
                ++different;
                diff.setPixelAt(x, y, juce::Colours::white);
            }
    const double share =
        static_cast<double>(different) / (static_cast<double>(got.getWidth()) * got.getHeight());
    if (share > differentShare)
    {
        const auto out =
            juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile(keptFolder, "");
        out.createDirectory();
        keepPng(got, out.getChildFile(name + ".png"));
        keepPng(diff, out.getChildFile(name + "-diff.png"));
        ADD_FAILURE() << name << ": " << different << " pixels differ (" << share * 100
                      << " %); drawn image and difference map in " << out.getFullPathName();
    }
}

} // namespace vorl::test
