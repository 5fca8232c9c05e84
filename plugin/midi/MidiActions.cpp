// The timer's MIDI work. The audio side's MIDI step only leaves values in the
// MIDI map's atomic slots; here, on the message thread, a learned link is
// made, saved and announced, MIDI learn's hints are given once per arming,
// a program change loads its factory sound and the nine MIDI actions run,
// each with its status text.

#include "plugin/PluginProcessor.h"

#include "engines/karvelin/ParamIndex.h"
#include "sounds/KarvelinPresets.h"

namespace
{
using vorl::MidiMap;

constexpr int kTide = vorl::karvelin::param::marolaTide;

enum class Hint
{
    none,
    key,
    silence,
    noControl
};

enum Action
{
    actionRandom = 0,
    actionNextPreset,
    actionPreviousPreset,
    actionHold,
    actionTide,
    actionNextVariation,
    actionPreviousVariation,
    actionUndo,
    actionRedo
};

void say(VorlKarvelinProcessor& p, const juce::String& text)
{
    if (p.onSay)
        p.onSay(text);
}

float plainOf(const juce::RangedAudioParameter& p)
{
    return p.convertFrom0to1(p.getValue());
}
} // namespace

void VorlKarvelinProcessor::runMidi()
{
    auto& map = *midiMap;
    // The link the audio step learned is made first, so that this tick
    // announces it.
    map.performLearned();

    // 1. Which hint, if any, while a learn is armed. Each flag is set once
    // per arming.
    Hint hint = Hint::none;
    if (map.learnTarget.load() >= 0)
    {
        if (!map.noteHintShown && map.noteHints.load() != map.armedNoteHints.load())
        {
            map.noteHintShown = true;
            hint = Hint::key;
        }
        else if (!map.delayHintShown)
        {
            const juce::uint32 now = hintClock ? hintClock() : juce::Time::getMillisecondCounter();
            if (now - map.armedAtMs.load() >= static_cast<juce::uint32>(map.hintDelayMs.load()))
            {
                map.delayHintShown = true;
                hint = map.midiBlocks.load() == map.armedBlocks.load() ? Hint::silence : Hint::noControl;
            }
        }
    }

    // 2. A new link: saved before anything says so.
    std::optional<MidiMap::Link> learned;
    if (const int v = map.lastLearned.exchange(0); v > 0)
    {
        const int x = v & 0xffff;
        const auto source = (v >> 16) == 1 ? MidiMap::Source::note : MidiMap::Source::cc;
        if (x >= 1 && x <= MidiMap::kNumEntries)
        {
            const auto& table = source == MidiMap::Source::note ? map.user.note : map.user.cc;
            MidiMap::Link link;
            link.channel = (x - 1) / 128 + 1;
            link.number = (x - 1) % 128;
            link.target = table[static_cast<std::size_t>(x - 1)].load() - 1;
            link.source = source;
            learned = link;
        }
        map.saveDefault();
    }

    // 3. What the audio side posted since the last tick; the newer value won.
    const int action = map.pendingAction.exchange(-1);
    const int program = map.pendingProgram.exchange(-1);

    // 4. The link's announcement.
    if (learned)
        say(*this,
            "MIDI  |  " + describeMidiTarget(learned->target) + "  <  " + MidiMap::describeControl(*learned));

    // 5. The hint.
    switch (hint)
    {
    case Hint::key:
        say(*this, "MIDI LEARN  |  THAT WAS A KEY  |  MOVE A KNOB OR FADER  |  ESC LETS GO");
        break;
    case Hint::noControl:
        say(*this,
            "MIDI LEARN  |  MIDI ARRIVES, NO KNOB YET  |  MOVE A KNOB, FADER OR BUTTON  |  ESC LETS GO");
        break;
    case Hint::silence:
        if (const int channel = midiChannel.load(); channel >= 1)
        {
            say(*this, "MIDI LEARN  |  NOTHING ON CHANNEL " + juce::String(channel) +
                           "  |  MIDI SETTINGS > LISTENS ON > OMNI HEARS ALL");
        }
        else
        {
            juce::String shortName = getName();
            if (shortName.startsWithIgnoreCase("VORL "))
                shortName = shortName.substring(5);

            LearnHost host = learnHost;
            if (host == LearnHost::detect)
            {
                if (wrapperType == wrapperType_Standalone ||
                    juce::PluginHostType::getPluginLoadedAs() == wrapperType_Standalone)
                    host = LearnHost::standalone;
                else if (juce::PluginHostType().isAbletonLive())
                    host = LearnHost::live;
                else
                    host = LearnHost::other;
            }
            const char* advice = host == LearnHost::standalone
                                     ? "TURN YOUR CONTROLLER ON IN AUDIO / MIDI SETTINGS"
                                 : host == LearnHost::live ? "LIVE: ARM THIS TRACK OR SET MONITOR TO IN"
                                                           : "CHECK YOUR CONTROLLER SENDS TO THIS TRACK";
            say(*this, "MIDI LEARN  |  NO MIDI REACHES " + shortName.toUpperCase() + "  |  " + advice);
        }
        break;
    case Hint::none:
        break;
    }

    // 6. A program change names a factory sound.
    const int numPresets = static_cast<int>(vorl::karvelin::getFactoryPresets().size());
    if (program >= 0 && program < numPresets)
    {
        loadFactoryPreset(program);
        say(*this, "MIDI  |  PROGRAM " + juce::String(program) + "  |  " + presetName.toUpperCase());
    }

    // 7. The action.
    switch (action)
    {
    case actionRandom:
        diceRequest = true; // the editor's timer rolls, once an editor is open
        break;
    case actionNextPreset:
    case actionPreviousPreset:
        if (numPresets > 0)
        {
            const int step = action == actionNextPreset ? 1 : numPresets - 1;
            loadFactoryPreset(((step + factory) % numPresets + numPresets) % numPresets);
            say(*this, "MIDI  |  " + presetName.toUpperCase());
        }
        break;
    case actionHold:
        toggleHold();
        say(*this, plainOf(*params[vorl::karvelin::param::hold]) > 0.5f
                       ? "MIDI  |  HOLD  |  THE NOTES STAY"
                       : "MIDI  |  HOLD OFF  |  THE NOTES LET GO");
        break;
    case actionTide:
    {
        setParameterPlain(kTide, rawValues[kTide]->load() > 0.5f ? 0.0f : 1.0f);
        say(*this, rawValues[kTide]->load() > 0.5f ? "MIDI  |  TIDE ON" : "MIDI  |  TIDE OFF");
        break;
    }
    case actionNextVariation:
    case actionPreviousVariation:
        selectVariation((currentVariation + (action == actionNextVariation ? 1 : 7)) % 8);
        say(*this, "MIDI  |  VARIATION " + juce::String(currentVariation + 1));
        break;
    case actionUndo:
        say(*this,
            undoManager.canUndo()
                ? "MIDI  |  UNDO  |  " +
                      vorl::karvelin::ui::HistoryPanel::label(undoManager.getUndoDescription()).toUpperCase()
                : juce::String("MIDI  |  NOTHING TO UNDO"));
        undoManager.undo();
        break;
    case actionRedo:
        say(*this,
            undoManager.canRedo()
                ? "MIDI  |  REDO  |  " +
                      vorl::karvelin::ui::HistoryPanel::label(undoManager.getRedoDescription()).toUpperCase()
                : juce::String("MIDI  |  NOTHING TO REDO"));
        undoManager.redo();
        break;
    default:
        break; // no action, or one this version does not know
    }
}
