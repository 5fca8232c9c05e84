// The editor with a panel open over its Content (tests/editor/
// HostedPanelsScene.h): HISTORY over a fixed history and the pad panel, each
// as the whole 1200 x 1124 Content shows it, and the hosted pad panel alone,
// the picture the editor tests hold against tests/editor/golden.

#include "editor/HostedPanelsScene.h"
#include "shots/Shots.h"

namespace
{

// Paints `stage`'s editor: the whole editor, or the part `pick` names.
template <typename Stage, typename Pick> juce::Image editorShot(Stage stage, Pick pick)
{
    // The editor reads its skin from the settings file; the tool's comes back
    // after construction.
    const int skin = vorl::karvelin::currentSkin();
    VorlKarvelinProcessor processor;
    VorlKarvelinEditor editor(processor);
    vorl::karvelin::currentSkin() = skin;
    editor.lookAndFeel.applyColours();
    editor.setSize(VorlKarvelinEditor::kWidth, VorlKarvelinEditor::kHeight);
    stage(processor, editor);
    return vorl::shots::paintComponent(pick(editor));
}

juce::Component& whole(VorlKarvelinEditor& editor)
{
    return editor;
}

const vorl::shots::Shot::Registrar history("editor-history",
                                           []
                                           {
                                               return editorShot(
                                                   [](auto& processor, auto& editor)
                                                   {
                                                       vorl::test::stageHistory(processor.undoManager);
                                                       vorl::test::openHistory(editor);
                                                   },
                                                   whole);
                                           });

const vorl::shots::Shot::Registrar
    pad("editor-pad",
        [] { return editorShot([](auto&, auto& editor) { vorl::test::openPad(editor); }, whole); });

const vorl::shots::Shot::Registrar padPanel("editor-pad-panel",
                                            []
                                            {
                                                return editorShot(
                                                    [](auto&, auto& editor) { vorl::test::openPad(editor); },
                                                    [](VorlKarvelinEditor& editor) -> juce::Component&
                                                    { return *editor.padPanel; });
                                            });

} // namespace
