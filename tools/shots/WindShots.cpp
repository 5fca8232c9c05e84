// The editor's wind pages at scale 1 (1200 x 1124): for each wind its FRONT
// ("editor-<wind>-front") and its patch ("editor-<wind>-rack"). Every wind
// plays, so each page shows a sounding layer; ORIENTE's oscillator is in
// SAMPLE, so its FRONT shows LOAD and SNOW.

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

juce::Image windPage(int wind, bool rack)
{
    // The tool has set the skin; the editor reads its own from the settings
    // file, so put the tool's back after construction.
    const int skin = vorl::karvelin::currentSkin();
    VorlKarvelinProcessor processor;
    for (int w = 0; w < param::kNumWinds; ++w)
        setPlain(processor, param::wind(w, vorl::freskavi::slotOn), 1.0f);
    setPlain(processor, param::wind(2, vorl::freskavi::slotOscMode), 2.0f);

    VorlKarvelinEditor editor(processor);
    vorl::karvelin::currentSkin() = skin;
    editor.lookAndFeel.applyColours();
    editor.setSize(VorlKarvelinEditor::kWidth, VorlKarvelinEditor::kHeight);
    editor.showPage(wind);
    editor.showRack(rack);
    editor.say({});
    return vorl::shots::paintComponent(editor);
}

struct WindShots
{
    WindShots()
    {
        static const char* const stems[][2] = {{"editor-norte-front", "editor-norte-rack"},
                                               {"editor-sur-front", "editor-sur-rack"},
                                               {"editor-oriente-front", "editor-oriente-rack"},
                                               {"editor-poniente-front", "editor-poniente-rack"}};
        for (int w = 0; w < param::kNumWinds; ++w)
        {
            vorl::shots::Shot::Registrar(stems[w][0], [w] { return windPage(w, false); });
            vorl::shots::Shot::Registrar(stems[w][1], [w] { return windPage(w, true); });
        }
    }
};

const WindShots windShots;

} // namespace
