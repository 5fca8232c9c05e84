// The live editor: a second of a C minor chord on THE KARVELIN and on the
// page's wind, with the editor's tick run every 33 ms of audio, then the
// window at scale 1: THE KARVELIN page, each wind's FRONT and NORTE's ZE
// ZIDUZ. The ticks are 33 ms apart on the clock, as in the window, so the
// views' animation is the live one; its glitches differ a little from run
// to run, everything the painting draws itself is fixed.

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"
#include "shots/Shots.h"
#include "support/EditorScene.h"
#include "ui/editor/KarvelinEditor.h"

namespace
{

namespace param = vorl::karvelin::param;

juce::Image liveEditor(int page, bool rack)
{
    const int skin = vorl::karvelin::currentSkin();
    VorlKarvelinProcessor processor;
    VorlKarvelinEditor editor(processor);
    vorl::karvelin::currentSkin() = skin; // the tool's, not the settings file's
    editor.lookAndFeel.applyColours();
    editor.setSize(VorlKarvelinEditor::kWidth, VorlKarvelinEditor::kHeight);

    constexpr double rate = 48000.0;
    constexpr int block = 64;
    processor.setRateAndBufferSizeDetails(rate, block);
    processor.prepareToPlay(rate, block);
    processor.setParameterPlain(param::wind(std::max(page, 0), vorl::freskavi::slotOn), 1.0f);
    processor.setParameterPlain(param::lfo(0, param::lfoOn), 1.0f);
    editor.showPage(page);
    if (rack)
        editor.showRack(true);

    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer chord, none;
    for (int note : {48, 60, 63, 67})
        chord.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)), 0);
    processor.processBlock(buffer, chord);
    for (int tick = 0; tick < 30; ++tick)
    {
        for (int i = 0; i < 25; ++i)
            processor.processBlock(buffer, none);
        // The views' animation runs on the clock: let a tick's time pass.
        juce::Thread::sleep(30);
        editor.tick();
    }
    return vorl::shots::paintComponent(editor);
}

const vorl::shots::Shot::Registrar karvelin("editor-live-karvelin", [] { return liveEditor(-1, false); });
const vorl::shots::Shot::Registrar norte("editor-live-norte", [] { return liveEditor(0, false); });
const vorl::shots::Shot::Registrar sur("editor-live-sur", [] { return liveEditor(1, false); });
const vorl::shots::Shot::Registrar oriente("editor-live-oriente", [] { return liveEditor(2, false); });
const vorl::shots::Shot::Registrar poniente("editor-live-poniente", [] { return liveEditor(3, false); });
const vorl::shots::Shot::Registrar norteRack("editor-live-norte-rack", [] { return liveEditor(0, true); });

} // namespace

// The editor's goldens (tests/editor/golden), from a fixed scene.
namespace
{
const vorl::shots::Shot::Registrar goldenKarvelin("editor-golden-karvelin",
                                                  [] { return vorl::test::paintEditorScene(-1); });
const vorl::shots::Shot::Registrar goldenNorte("editor-golden-norte",
                                               [] { return vorl::test::paintEditorScene(0); });
} // namespace
