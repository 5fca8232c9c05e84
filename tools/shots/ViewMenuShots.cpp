// The editor with a panel open over its Content (tests/editor/
// HostedPanelsScene.h): HISTORY over a fixed history and the pad panel, each
// as the whole 1200 x 1124 editor shows it, and the hosted pad panel alone,
// the picture the editor tests hold against tests/editor/golden.

#include "editor/HostedPanelsScene.h"
#include "shots/Shots.h"

namespace
{

// Builds an editor in the tool's skin, lets `stage` open its panel and
// returns what `picture` paints of it.
template <typename Stage, typename Picture> juce::Image editorShot(Stage stage, Picture picture)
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
    return picture(editor);
}

juce::Image whole(VorlKarvelinEditor& editor)
{
    return vorl::shots::paintComponent(editor);
}

void history(VorlKarvelinProcessor& processor, VorlKarvelinEditor& editor)
{
    vorl::test::stageHistory(processor.undoManager);
    vorl::test::openHistory(editor);
}

void pad(VorlKarvelinProcessor&, VorlKarvelinEditor& editor)
{
    vorl::test::openPad(editor);
}

const vorl::shots::Shot::Registrar historyShot("editor-history", [] { return editorShot(history, whole); });
const vorl::shots::Shot::Registrar padShot("editor-pad", [] { return editorShot(pad, whole); });
const vorl::shots::Shot::Registrar padPanelShot("editor-pad-panel",
                                                [] { return editorShot(pad, vorl::test::paintPadPanel); });

} // namespace
