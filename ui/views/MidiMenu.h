#pragma once

// The MIDI menu of a control: what a popup click on anything that carries a
// MIDI target opens. It arms MIDI learn for the target, forgets its links,
// cancels a learn in progress and, for a parameter a lane can play, sends it
// to one of the four lanes (`VorlKarvelinProcessor::sendToLane`).
//
// A target is a parameter index 0..618, a pad axis 619..622 or MIDI action
// 100000 + n. `showMidiMenu` serves one target (the editor's controls, the
// views' MIDI hooks, the rack editor's bound knobs); `showMidiMenuFor` a group
// under one title (the pad's axes).
//
// The menus open asynchronously. Their results use only what they captured
// (the processor, the targets, the names and the say function), so they are
// safe after the control that opened them is gone. Message thread only.
//
// Item ids: 1 learn, 2 forget, 3 cancel the learn, 10..13 SEND TO LANE 1..4;
// in the group menu 100 + 2i learns and 101 + 2i forgets target i.

#include "plugin/midi/MidiMap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

class VorlKarvelinProcessor;

namespace vorl::karvelin::ui
{

using SayFunction = std::function<void(const juce::String&)>;

enum MidiMenuItem : int
{
    midiLearnItem = 1,
    midiForgetItem = 2,
    midiCancelItem = 3,
    midiFirstLaneItem = 10, // .. 13
    midiFirstGroupItem = 100
};

// Shows the menu of `target` at `at` (at the mouse when null). `say` may be
// empty: learn, forget and cancel then act silently.
void showMidiMenu(VorlKarvelinProcessor& processor, int target, juce::Component* at, SayFunction say);

// The group menu: a learn item per target, in list order, and a forget item
// for each that has a link.
void showMidiMenuFor(VorlKarvelinProcessor& processor, std::vector<int> targets, const juce::String& title,
                     juce::Component* at, SayFunction say);

// The menus as built and what their choices do; the show functions are these
// two pairs with an asynchronous menu between them.
juce::PopupMenu midiMenu(VorlKarvelinProcessor& processor, int target);
void chooseMidiItem(VorlKarvelinProcessor& processor, int target, const juce::String& name,
                    const SayFunction& say, int id);
juce::PopupMenu groupMidiMenu(VorlKarvelinProcessor& processor, const std::vector<int>& targets,
                              const juce::String& title);
void chooseGroupMidiItem(VorlKarvelinProcessor& processor, const std::vector<int>& targets,
                         const SayFunction& say, int id);

// The first link of `target` in the map's list (user layer first).
std::optional<vorl::MidiMap::Link> midiLinkOf(const VorlKarvelinProcessor& processor, int target);

// Arms MIDI learn for `target`: the start time, the two arrival baselines and
// the hint flags first, the target last, since the audio thread learns as
// soon as it sees the target.
void armMidiLearn(VorlKarvelinProcessor& processor, int target);

} // namespace vorl::karvelin::ui
