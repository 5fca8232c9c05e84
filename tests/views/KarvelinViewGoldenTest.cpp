// THE KARVELIN's view in its fixed scene against one golden image per skin,
// with a tolerance for anti-aliasing. A failing skin leaves the image it drew
// and a difference map in a fresh temporary folder. After a deliberate change
// of the view's look, look at the pictures and write the goldens again:
//   build/tools/ui_shots --out tests/views/golden --only karvelin-view

#include "KarvelinViewScene.h"

#include "support/Golden.h"
#include "ui/kit/Skin.h"

#include <gtest/gtest.h>

namespace
{

constexpr double kDifferentShare = 0.0005; // of all pixels: a few stray edges of the glow, not a changed mark

const char* const kSkinNames[] = {"vorl", "noche", "acero", "rojo"};

#ifndef KARVELIN_VIEWS_GOLDEN_DIR
#error "KARVELIN_VIEWS_GOLDEN_DIR names tests/views/golden"
#endif

TEST(KarvelinViewGolden, EachSkinMatchesItsGolden)
{
    if (const auto why = vorl::test::goldenFaceMismatch(); why.isNotEmpty())
        GTEST_SKIP() << why;

    const juce::File folder(KARVELIN_VIEWS_GOLDEN_DIR);
    for (int skin = 0; skin < 4; ++skin)
    {
        const juce::String name = juce::String("karvelin-view-") + kSkinNames[skin];
        vorl::karvelin::currentSkin() = skin;
        VorlKarvelinProcessor processor;
        vorl::karvelin::ui::KarvelinView view(processor);
        vorl::test::stageKarvelinScene(view, processor);
        ASSERT_NO_FATAL_FAILURE(vorl::test::expectMatchesGolden(
            vorl::test::paintImage(view), folder.getChildFile(name + ".png"), name, kDifferentShare,
            "karvelin-view-golden-" + juce::String(kSkinNames[skin])));
    }
    vorl::karvelin::currentSkin() = vorl::karvelin::ACERO;
}

} // namespace
