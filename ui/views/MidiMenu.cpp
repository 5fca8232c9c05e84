/*
 * Builds the popup menus that tie a target to a MIDI controller or send a parameter to a
 * modulation lane, and carries out the item chosen. Each menu has a builder, a chooser and a show
 * function: the builder gives out item ids, the menu is shown asynchronously, and the chooser
 * decodes the id by the same arithmetic, so builder and chooser must change together. Learning
 * only arms a target in the processor's MIDI map; `learnTarget` holds it, and -1 means that
 * nothing is armed.
 */
#include "ui/views/MidiMenu.h"

#include "engines/karvelin/ModTables.h"
#include "engines/karvelin/ParamIndex.h"
#include "plugin/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace vorl::karvelin::ui
{

namespace
{
const juce::String kMoveHint = "  -  then move a knob or fader on your controller";

// An empty `say` is allowed and drops the message.
void sayIf(const SayFunction& say, const juce::String& text)
{
    if (say)
        say(text);
}

// Lane `lane`'s DEST as a row of the destination table.
int laneDestRow(const VorlKarvelinProcessor& p, int lane)
{
    const float raw = p.rawValues[static_cast<std::size_t>(param::lane(lane, param::laneDest))]->load();
    // The finite test comes before the conversion, since turning NaN or infinity into an int is
    // undefined; such a value counts as row 0. A raw 3.7 gives row 3, and -2 is clamped to 0
    // below, so midiMenu can index `kDests` with the result.
    const int row = std::isfinite(raw) ? static_cast<int>(std::trunc(raw)) : 0;
    return std::clamp(row, 0, kNumDests - 1);
}

juce::String linkText(const vorl::MidiMap::Link& link)
{
    return "  (CC " + juce::String(link.number) + ", channel " + juce::String(link.channel) + ")";
}

void learn(VorlKarvelinProcessor& p, int target, const juce::String& name, const SayFunction& say)
{
    armMidiLearn(p, target);
    sayIf(say, "MIDI LEARN  |  " + name + "  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");
}

void forget(VorlKarvelinProcessor& p, int target, const juce::String& name, const SayFunction& say)
{
    p.midiMap->forget(target);
    sayIf(say, "MIDI  |  " + name + "  |  FORGOTTEN");
}

void cancel(VorlKarvelinProcessor& p, const SayFunction& say)
{
    p.midiMap->learnTarget.store(-1);
    sayIf(say, "MIDI LEARN  |  CANCELLED");
}

// Without a component the options keep JUCE's default, which places the menu at the mouse.
juce::PopupMenu::Options optionsAt(juce::Component* at)
{
    return at != nullptr ? juce::PopupMenu::Options().withTargetComponent(at) : juce::PopupMenu::Options();
}
} // namespace

// If several links share the target, the first in list order is returned.
std::optional<vorl::MidiMap::Link> midiLinkOf(const VorlKarvelinProcessor& processor, int target)
{
    for (const auto& link : processor.midiMap->getLinks())
        if (link.target == target)
            return link;
    return std::nullopt;
}

void armMidiLearn(VorlKarvelinProcessor& processor, int target)
{
    auto& map = *processor.midiMap;
    // The timer's hints measure from here, on the same clock.
    map.armedAtMs.store(processor.hintClock ? processor.hintClock() : juce::Time::getMillisecondCounter());
    // The running counts are copied as starting marks and not reset.
    map.armedBlocks.store(map.midiBlocks.load());
    map.armedNoteHints.store(map.noteHints.load());
    map.delayHintShown = false;
    map.noteHintShown = false;
    // Stored last, so that a thread which sees the new target also finds the marks and cleared
    // flags above in place.
    map.learnTarget.store(target);
}

juce::PopupMenu midiMenu(VorlKarvelinProcessor& processor, int target)
{
    const auto name = processor.describeMidiTarget(target);
    juce::PopupMenu menu;

    // The range test guards destForParam: a target outside the parameters gets -1, and with it no
    // lane section.
    const int row = target >= 0 && target < VorlKarvelinProcessor::kNumParams
                        ? VorlKarvelinProcessor::destForParam(target)
                        : -1;
    if (row != -1)
    {
        menu.addSectionHeader(name + "  |  ZED OVIDE");
        for (int lane = 0; lane < param::kNumLanes; ++lane)
        {
            // The tick marks each lane that already points at this parameter, so several can be
            // ticked at once.
            const int current = laneDestRow(processor, lane);
            menu.addItem(midiFirstLaneItem + lane,
                         "SEND TO LANE " + juce::String(lane + 1) +
                             "   (now: " + kDests[static_cast<std::size_t>(current)].name + ")",
                         true, current == row);
        }
        menu.addSeparator();
    }

    menu.addSectionHeader(name + "  |  MIDI");
    menu.addItem(midiLearnItem, "MIDI LEARN" + kMoveHint);
    if (const auto link = midiLinkOf(processor, target))
        menu.addItem(midiForgetItem, "FORGET MIDI" + linkText(*link));
    // Offered whichever target is armed, not just this menu's own.
    if (processor.midiMap->learnTarget.load() != -1)
        menu.addItem(midiCancelItem, "CANCEL MIDI LEARN");
    return menu;
}

void chooseMidiItem(VorlKarvelinProcessor& processor, int target, const juce::String& name,
                    const SayFunction& say, int id)
{
    switch (id)
    {
    case midiLearnItem:
        learn(processor, target, name, say);
        break;
    case midiForgetItem:
        forget(processor, target, name, say);
        break;
    case midiCancelItem:
        cancel(processor, say);
        break;
    default:
        // Lane ids count from zero while the labels count from one: midiFirstLaneItem + 2 is lane
        // index 2, shown as LANE 3.
        if (id >= midiFirstLaneItem && id < midiFirstLaneItem + param::kNumLanes)
            processor.sendToLane(target, id - midiFirstLaneItem);
        break; // 0: dismissed
    }
}

void showMidiMenu(VorlKarvelinProcessor& processor, int target, juce::Component* at, SayFunction say)
{
    // The callback runs after this function has returned, so it owns its copies of `name` and
    // `say`; the processor is held by plain pointer and has to outlive the open menu.
    auto* p = &processor;
    const auto name = processor.describeMidiTarget(target);
    midiMenu(processor, target)
        .showMenuAsync(optionsAt(at), [p, target, name, say = std::move(say)](int id)
                       { chooseMidiItem(*p, target, name, say, id); });
}

juce::PopupMenu groupMidiMenu(VorlKarvelinProcessor& processor, const std::vector<int>& targets,
                              const juce::String& title)
{
    juce::PopupMenu menu;
    menu.addSectionHeader(title + "  |  MIDI");
    for (std::size_t i = 0; i < targets.size(); ++i)
    {
        const int target = targets[i];
        const auto name = processor.describeMidiTarget(target);
        // Each target reserves two ids, learn at the even offset and forget at the odd one, even
        // when it has no link to forget. Target index 3 always has offsets 6 and 7, so decoding
        // doesn't depend on the links.
        const int id = midiFirstGroupItem + 2 * static_cast<int>(i);
        menu.addItem(id, "MIDI LEARN " + name + kMoveHint);
        if (const auto link = midiLinkOf(processor, target))
            menu.addItem(id + 1, "FORGET MIDI " + name + linkText(*link));
    }
    if (processor.midiMap->learnTarget.load() != -1)
        menu.addItem(midiCancelItem, "CANCEL MIDI LEARN");
    return menu;
}

void chooseGroupMidiItem(VorlKarvelinProcessor& processor, const std::vector<int>& targets,
                         const SayFunction& say, int id)
{
    // Tested before the pair arithmetic, which would drop this id or read it as a target.
    if (id == midiCancelItem)
    {
        cancel(processor, say);
        return;
    }
    // Without this test an id one below the base would give -1 / 2 = 0 and arm the first target.
    if (id < midiFirstGroupItem)
        return;
    // Offset 7 gives index 3, and its remainder of 1 below means forget.
    const auto i = static_cast<std::size_t>((id - midiFirstGroupItem) / 2);
    if (i >= targets.size())
        return;
    const int target = targets[i];
    const auto name = processor.describeMidiTarget(target);
    if ((id - midiFirstGroupItem) % 2 == 1)
        forget(processor, target, name, say);
    else
        learn(processor, target, name, say);
}

void showMidiMenuFor(VorlKarvelinProcessor& processor, std::vector<int> targets, const juce::String& title,
                     juce::Component* at, SayFunction say)
{
    auto* p = &processor;
    // Built before `targets` is moved into the callback, which needs the same list in the same
    // order to decode the id.
    auto menu = groupMidiMenu(processor, targets, title);
    menu.showMenuAsync(optionsAt(at), [p, targets = std::move(targets), say = std::move(say)](int id)
                       { chooseGroupMidiItem(*p, targets, say, id); });
}

} // namespace vorl::karvelin::ui
