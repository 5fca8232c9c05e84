// The editor's RANDOM dock after a roll (its result line and ORIGINAL) and
// its RESET panel after a reset, cut from the lower left of the Content
// where both are hosted.

#include "engines/karvelin/ParamIndex.h"
#include "shots/Shots.h"
#include "ui/editor/KarvelinEditor.h"

namespace
{

// The editor at scale 1 in the tool's skin, `open` run on it, then the
// lower left of the Content.
juce::Image docked(const std::function<void(VorlKarvelinEditor&)>& open)
{
    const int skin = vorl::karvelin::currentSkin();
    VorlKarvelinProcessor processor;
    VorlKarvelinEditor editor(processor);
    vorl::karvelin::currentSkin() = skin;
    editor.lookAndFeel.applyColours();
    editor.setSize(VorlKarvelinEditor::kWidth, VorlKarvelinEditor::kHeight);
    open(editor);
    const auto whole = vorl::shots::paintComponent(editor);
    return whole.getClippedImage({0, 870, 764, 254});
}

const vorl::shots::Shot::Registrar randomDock("editor-random-dock",
                                              []
                                              {
                                                  return docked(
                                                      [](VorlKarvelinEditor& e)
                                                      {
                                                          e.showPage(2);
                                                          e.processor.random.setSeed(3);
                                                          e.toggleRandomDock();
                                                          e.randomDock->setState("60|VETAS WINDS");
                                                          e.randomDock->roll();
                                                      });
                                              });

const vorl::shots::Shot::Registrar resetPanel("editor-reset-panel",
                                              []
                                              {
                                                  return docked(
                                                      [](VorlKarvelinEditor& e)
                                                      {
                                                          e.processor.setParameterPlain(
                                                              vorl::karvelin::param::slop, 0.9f);
                                                          e.toggleResetPanel();
                                                          e.resetDock->setState("60|OSC SHORES");
                                                          e.resetDock->roll();
                                                      });
                                              });

} // namespace
