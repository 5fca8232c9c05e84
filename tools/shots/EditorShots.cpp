// The editor's THE KARVELIN page at scale 1 (1200 x 1124): the Content as
// the window shows it, with the controls the page has placed so far.

#include "shots/Shots.h"
#include "ui/editor/KarvelinEditor.h"

namespace
{

const vorl::shots::Shot::Registrar karvelinPage("editor-karvelin",
                                                []
                                                {
                                                    // The tool has set the skin; the editor reads its own
                                                    // from the settings file, so put the tool's back after
                                                    // construction.
                                                    const int skin = vorl::karvelin::currentSkin();
                                                    VorlKarvelinProcessor processor;
                                                    VorlKarvelinEditor editor(processor);
                                                    vorl::karvelin::currentSkin() = skin;
                                                    editor.lookAndFeel.applyColours();
                                                    editor.setSize(VorlKarvelinEditor::kWidth,
                                                                   VorlKarvelinEditor::kHeight);
                                                    return vorl::shots::paintComponent(editor);
                                                });

} // namespace
