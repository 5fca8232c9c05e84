// The top bar's keys and the thanks spot, THE KARVELIN's view and the step
// keys with their hooks, the processor's three callbacks and the view's
// filter readout.

#include "engines/karvelin/ParamIndex.h"
#include "ui/editor/KarvelinEditor.h"
#include "ui/views/MidiMenu.h"

namespace
{
namespace param = vorl::karvelin::param;
} // namespace

void VorlKarvelinEditor::buildTopBar()
{
    // 1. The thanks spot: the credits over the whole Content.
    thanksSpot.onClick = [this]
    {
        // Every open dock closes first, in this order, then the page covers
        // the whole Content.
        if (randomDock != nullptr)
            toggleRandomDock();
        if (resetDock != nullptr)
            toggleResetPanel();
        if (historyPanel != nullptr)
            toggleHistory();
        if (padPanel != nullptr)
            toggleVorlPad();
        thanksPage.showOver(content);
    };
    content.addAndMakeVisible(thanksSpot);

    // 2 .. 5. The preset keys, SAVE and MIDI.
    prevPresetKey.getProperties().set("style", "icon");
    content.addAndMakeVisible(prevPresetKey);
    nextPresetKey.getProperties().set("style", "icon");
    content.addAndMakeVisible(nextPresetKey);
    prevPresetKey.setTooltip("The previous preset (one undo step)");
    nextPresetKey.setTooltip("The next preset (one undo step)");

    presetKey.getProperties().set("style", "preset");
    presetKey.setTooltip("PRESETS: click for the list: BASS, SEQUENCE (hold one note), EVOLVE, DRONE, PAD, "
                         "LEAD, PERC, TEXTURE. A preset is one undo step (UNDO brings back what you had) and "
                         "never touches HOLD");
    content.addAndMakeVisible(presetKey);

    saveKey.setTooltip(
        "SAVE these settings as one of MY PRESETS (Music / Keloran Works / VORL KARVELIN / Presets)");
    content.addAndMakeVisible(saveKey);

    midiKey.setTooltip(
        "MIDI: what your controller is linked to. Right-click any knob, switch or fader > MIDI "
        "LEARN; PROGRAM CHANGE picks a preset");
    content.addAndMakeVisible(midiKey);

    // The preset keys' menus, dialogs and the folder opener, and their clicks.
    buildPresetSeams();
    prevPresetKey.onClick = [this] { stepPreset(-1); };
    nextPresetKey.onClick = [this] { stepPreset(+1); };
    presetKey.onClick = [this] { showPresetMenu(); };
    saveKey.onClick = [this] { savePreset(); };
    midiKey.onClick = [this] { showMidiLinks(); };

    // 6. The keys a controller can learn: the MIDI actions RANDOM, NEXT
    // PRESET and PREVIOUS PRESET.
    randomKey.getProperties().set("midiTarget", param::kFirstMidiAction + 0);
    nextPresetKey.getProperties().set("midiTarget", param::kFirstMidiAction + 1);
    prevPresetKey.getProperties().set("midiTarget", param::kFirstMidiAction + 2);

    // 7. The processor's status texts (MIDI actions, lane recording) and its
    // requests to show a lane; the destructor empties both first.
    processor.onSay = [this](const juce::String& text) { say(text); };
    processor.onShowLane = [this](int lane) { showLane(lane); };

    // 8. The icon keys.
    randomKey.setTooltip("RANDOM: pick what changes (VETAS, OSC, WAVES, FILTER ...) and how much, then ROLL. "
                         "ORIGINAL takes you back");
    undoKey.setTooltip("UNDO (cmd-Z)");
    redoKey.setTooltip("REDO (cmd-shift-Z)");
    historyKey.setTooltip("HISTORY: every change, newest at the top; click one to go back to it");
    resetKey.setTooltip(
        "RESET: choose what goes back to the start, part by part. Everything else stays; UNDO "
        "takes it back");
    padKey.setTooltip("WXYZ: the VORL PAD. X, Y, Z and W each move a control of GRAVELOOM (or four corners "
                      "blend), with TEMPLATES, HOLD, DRIVE and MIDI LEARN. Not MAROLA's PAD: that one "
                      "crosses between shores");
    for (juce::Component* key :
         {static_cast<juce::Component*>(&randomKey), static_cast<juce::Component*>(&undoKey),
          static_cast<juce::Component*>(&redoKey), static_cast<juce::Component*>(&historyKey),
          static_cast<juce::Component*>(&resetKey), static_cast<juce::Component*>(&padKey)})
        content.addAndMakeVisible(key);

    // 9. The click actions: WXYZ, RESET and RANDOM (each opens and closes
    // its panel), UNDO and REDO (the shores strip shows what came back even
    // when nothing did), HISTORY and the VIEW menu.
    padKey.onClick = [this] { toggleVorlPad(); };
    resetKey.onClick = [this] { toggleResetPanel(); };
    randomKey.onClick = [this] { toggleRandomDock(); };
    undoKey.onClick = [this]
    {
        processor.undoManager.undo();
        marolaStrip.repaint();
    };
    redoKey.onClick = [this]
    {
        processor.undoManager.redo();
        marolaStrip.repaint();
    };
    historyKey.onClick = [this] { toggleHistory(); };
    skinKey.onClick = [this] { showViewMenu(); };
    skinKey.setName("skin");
    skinKey.setTooltip("SKIN (ACERO / ROJO / NOCHE / VORL) and SIZE (70 to 175 %). You can also drag the "
                       "bottom-right corner.");
    content.addAndMakeVisible(skinKey);
}

void VorlKarvelinEditor::buildViews()
{
    karvelinView.onLane = [this](int lane) { showLane(lane); };
    karvelinView.onMeltMidi = [this](int target, juce::Component* at) {
        vorl::karvelin::ui::showMidiMenu(processor, target, at,
                                         [this](const juce::String& text) { say(text); });
    };
    content.addAndMakeVisible(karvelinView);

    stepKeys.onLane = [this](int lane) { showLane(lane); };
    content.addAndMakeVisible(stepKeys);

    karvelinView.meltText = [this] { return filterReadout(); };
}

juce::String VorlKarvelinEditor::filterReadout() const
{
    // What the last block used while it is recent (a stamp of 0: no block
    // yet), else the current values.
    const juce::uint32 stamp = processor.blockValuesMs.load(std::memory_order_relaxed);
    const juce::uint32 age = juce::Time::getMillisecondCounter() - stamp;
    const bool heard = stamp != 0 && age <= 399;
    const auto shown = [this, heard](int index)
    {
        if (heard)
            return processor.blockValues[static_cast<size_t>(index)].load(std::memory_order_relaxed);
        const auto* raw = processor.rawValues[static_cast<size_t>(index)];
        return raw != nullptr ? raw->load(std::memory_order_relaxed) : 0.0f;
    };

    const float cutoff = shown(param::cutoff);
    const juce::String cutoffText = cutoff >= 1000.0f ? juce::String(cutoff / 1000.0f, 1) + " kHz"
                                                      : juce::String(juce::roundToInt(cutoff)) + " Hz";

    static const char* const voiceNames[] = {"MONO",   "LEGATO",  "POLY 2",  "POLY 4",
                                             "POLY 8", "POLY 16", "POLY 32", "UNISON"};
    const float voices = shown(param::voiceMode);
    juce::String voicesText;
    // Compared as a float first: a NaN or a huge value must not reach the cast.
    if (voices > -1.0f && voices < 8.0f)
    {
        const int v = static_cast<int>(voices);
        if (v >= 0 && v < 8)
            voicesText = voiceNames[v];
    }

    const float unison = shown(param::unison);
    if (unison > 1.5f)
        voicesText << " x" << juce::String(static_cast<int>(std::min(unison, 1.0e6f)));

    const float poles = shown(param::poles);
    const bool fourPole = poles >= 1.0f && poles < 2.0f;
    return voicesText + "   " + cutoffText + "   RES " +
           juce::String(juce::roundToInt(shown(param::resonance) * 100.0f)) + "%   " +
           (fourPole ? "4 POLE" : "2 POLE");
}
