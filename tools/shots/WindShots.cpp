// The FRONT of a wind whose oscillator plays a sample, at scale 1: ORIENTE
// in SAMPLE, so the WAVE box names the loop modes, SHAPE and MOD read START
// and LENGTH, and LOAD and SNOW show beside the boxes.

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"
#include "shots/Shots.h"
#include "ui/editor/KarvelinEditor.h"

namespace
{

namespace param = vorl::karvelin::param;

void setPlain(VorlKarvelinProcessor& processor, int index, float plain)
{
    auto* p = processor.params[static_cast<size_t>(index)];
    p->setValueNotifyingHost(p->convertTo0to1(plain));
}

const vorl::shots::Shot::Registrar
    sampleFront("editor-oriente-sample",
                []
                {
                    // The editor reads its own skin from the settings file: put the
                    // tool's back after construction.
                    const int skin = vorl::karvelin::currentSkin();
                    VorlKarvelinProcessor processor;
                    setPlain(processor, param::wind(2, vorl::freskavi::slotOn), 1.0f);
                    setPlain(processor, param::wind(2, vorl::freskavi::slotOscMode), 2.0f);
                    VorlKarvelinEditor editor(processor);
                    vorl::karvelin::currentSkin() = skin;
                    editor.lookAndFeel.applyColours();
                    editor.setSize(VorlKarvelinEditor::kWidth, VorlKarvelinEditor::kHeight);
                    editor.showPage(2);
                    return vorl::shots::paintComponent(editor);
                });

} // namespace
