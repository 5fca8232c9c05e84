#pragma once

// The editor's fixed scene for its golden pictures: a fresh processor and
// editor at scale 1 in the current skin, with a few settings that light
// something in each part the painting draws (a status text, a hint, a lit
// section, a recording lane, an on wind with ARP), one tick run (the first
// tick's time step is fixed), then the whole window painted. No audio and no
// clock: the same picture on every run. `ui_shots` writes the goldens from
// it and the editor tests compare with them.

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"
#include "ui/editor/KarvelinEditor.h"

namespace vorl::test
{

// page -1 THE KARVELIN, 0..3 a wind's FRONT.
inline juce::Image paintEditorScene(int page)
{
    namespace param = vorl::karvelin::param;
    const int skin = vorl::karvelin::currentSkin();
    VorlKarvelinProcessor processor;
    VorlKarvelinEditor editor(processor);
    vorl::karvelin::currentSkin() = skin; // the caller's, not the settings file's
    editor.lookAndFeel.applyColours();
    editor.setSize(VorlKarvelinEditor::kWidth, VorlKarvelinEditor::kHeight);

    processor.setParameterPlain(param::heatOn, 1.0f);
    processor.setParameterPlain(param::lfo(2, param::lfoOn), 1.0f);
    processor.setParameterPlain(param::wind(0, vorl::freskavi::slotOn), 1.0f);
    processor.setParameterPlain(param::wind(0, vorl::freskavi::slotArpOn), 1.0f);
    processor.setParameterPlain(param::wind(0, vorl::freskavi::slotLfoAmount), 0.7f);
    processor.recLane = 1;
    editor.showPage(page);
    editor.say("A STATUS  |  TEXT");
    editor.tick(); // no note yet: the hint line speaks
    return juce::Image(editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f));
}

} // namespace vorl::test
