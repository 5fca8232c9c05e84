// Each skin's contact sheet against its golden image, with a tolerance for
// anti-aliasing. A failing skin leaves the image it drew and a difference
// map in a fresh temporary folder. After a deliberate change of the look,
// write the goldens again:  build/tools/ui_contact_sheet --golden tests/ui/golden

#include "Stage.h"

#include "support/ContactSheet.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#ifndef KARVELIN_UI_GOLDEN_DIR
#error "KARVELIN_UI_GOLDEN_DIR names tests/ui/golden"
#endif

namespace
{

using vorl::test::stage;

constexpr double kDifferentShare = 0.0002; // of all pixels: a few stray edges, not a changed tick

TEST(Golden, EachSkinMatchesItsContactSheet)
{
    if (const auto why = vorl::test::goldenFaceMismatch(); why.isNotEmpty())
        GTEST_SKIP() << why;

    const juce::File folder(KARVELIN_UI_GOLDEN_DIR);
    for (int skin = 0; skin < 4; ++skin)
    {
        const juce::String name = juce::String(vorl::test::skinName(skin)).toLowerCase();
        ASSERT_NO_FATAL_FAILURE(vorl::test::expectMatchesGolden(vorl::test::contactSheet(stage(), skin),
                                                                folder.getChildFile(name + ".png"), name,
                                                                kDifferentShare, "karvelin-golden-" + name));
    }
    stage().useSkin(vorl::karvelin::ACERO);
}

} // namespace
