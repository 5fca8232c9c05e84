// The painted editor against its goldens: THE KARVELIN page and NORTE's
// FRONT in each skin, from the fixed scene of support/EditorScene.h.
//
// After a deliberate change of the look, write the goldens again and look at
// them:  build/tools/ui_shots --out tests/editor/golden --only editor-golden-karvelin
//        build/tools/ui_shots --out tests/editor/golden --only editor-golden-norte

#include "support/EditorScene.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#ifndef KARVELIN_EDITOR_GOLDEN_DIR
#error "KARVELIN_EDITOR_GOLDEN_DIR names tests/editor/golden"
#endif

namespace
{

TEST(EditorGoldens, KarvelinPageAndAFrontPageMatchTheirGoldensInEverySkin)
{
    if (const auto why = vorl::test::goldenFaceMismatch(); why.isNotEmpty())
        GTEST_SKIP() << why;
    const int before = vorl::karvelin::currentSkin();
    const char* skins[] = {"vorl", "noche", "acero", "rojo"};
    for (int skin = 0; skin < 4; ++skin)
    {
        vorl::karvelin::currentSkin() = skin;
        for (const auto& [page, name] :
             {std::pair{-1, "editor-golden-karvelin"}, std::pair{0, "editor-golden-norte"}})
        {
            const juce::String file = juce::String(name) + "-" + skins[skin];
            const auto golden = juce::File(KARVELIN_EDITOR_GOLDEN_DIR).getChildFile(file + ".png");
            ASSERT_NO_FATAL_FAILURE(vorl::test::expectMatchesGolden(vorl::test::paintEditorScene(page),
                                                                    golden, file, 0.002, "editor-goldens"));
        }
    }
    vorl::karvelin::currentSkin() = before;
}

} // namespace
