// The editor's other pages at scale 1 (1200 x 1124): THE KARVELIN's page with
// the MAROLA section as a pad, and every wind's page on FRONT and on ZE
// ZIDUZ, each wind switched on.

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"
#include "shots/Shots.h"
#include "ui/editor/KarvelinEditor.h"

#include <functional>

namespace
{

namespace param = vorl::karvelin::param;

// Paints an editor after `arrange` has set its processor and page up.
juce::Image paintEditor(const std::function<void(VorlKarvelinProcessor&, VorlKarvelinEditor&)>& arrange)
{
    // The editor reads its own skin from the settings file: put the tool's
    // back after construction.
    const int skin = vorl::karvelin::currentSkin();
    VorlKarvelinProcessor processor;
    VorlKarvelinEditor editor(processor);
    vorl::karvelin::currentSkin() = skin;
    editor.lookAndFeel.applyColours();
    editor.setSize(VorlKarvelinEditor::kWidth, VorlKarvelinEditor::kHeight);
    arrange(processor, editor);
    return vorl::shots::paintComponent(editor);
}

void setPlain(VorlKarvelinProcessor& p, int index, float plain)
{
    auto* parameter = p.params[static_cast<size_t>(index)];
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
}

const vorl::shots::Shot::Registrar karvelinPad("editor-karvelin-pad",
                                               []
                                               {
                                                   return paintEditor(
                                                       [](VorlKarvelinProcessor& p, VorlKarvelinEditor& e)
                                                       {
                                                           setPlain(p, param::marolaOn, 1.0f);
                                                           setPlain(p, param::marolaPad, 1.0f);
                                                           e.layoutContent();
                                                       });
                                               });

juce::Image windPage(int w, bool rack)
{
    return paintEditor(
        [w, rack](VorlKarvelinProcessor& p, VorlKarvelinEditor& e)
        {
            setPlain(p, param::wind(w, vorl::freskavi::slotOn), 1.0f);
            e.showPage(w);
            e.showRack(rack);
        });
}

const vorl::shots::Shot::Registrar norteFront("editor-norte-front", [] { return windPage(0, false); });
const vorl::shots::Shot::Registrar norteRack("editor-norte-rack", [] { return windPage(0, true); });
const vorl::shots::Shot::Registrar surFront("editor-sur-front", [] { return windPage(1, false); });
const vorl::shots::Shot::Registrar surRack("editor-sur-rack", [] { return windPage(1, true); });
const vorl::shots::Shot::Registrar orienteFront("editor-oriente-front", [] { return windPage(2, false); });
const vorl::shots::Shot::Registrar orienteRack("editor-oriente-rack", [] { return windPage(2, true); });
const vorl::shots::Shot::Registrar ponienteFront("editor-poniente-front", [] { return windPage(3, false); });
const vorl::shots::Shot::Registrar ponienteRack("editor-poniente-rack", [] { return windPage(3, true); });

} // namespace
