// The processor's timer and its MIDI work: learn hints with a fake clock and
// the host the advice is for, a learned link saved before it is announced,
// program changes, the nine MIDI actions with their texts, and the guard
// that keeps a tick on the message thread.

#include "ProcessorHost.h"
#include "TempHome.h"

#include "engines/karvelin/ParamIndex.h"
#include "sounds/KarvelinPresets.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using juce::MidiMessage;
using vorl::MidiMap;
using vorl::test::ProcessorHost;
using HistoryPanel = vorl::karvelin::ui::HistoryPanel;
using LearnHost = VorlKarvelinProcessor::LearnHost;

constexpr int kCutoff = vorl::karvelin::param::cutoff;
constexpr int kHold = vorl::karvelin::param::hold;
constexpr int kTide = vorl::karvelin::param::marolaTide;
// Ticks in the learn tests are written as an offset from this arming time. With the 4000 ms delay
// the timed hint is due at 5000 on the fake clock.
constexpr juce::uint32 kArmedAt = 1000;

int numPresets()
{
    // Cast to int because the tests count down from the end, as in numPresets() - 1, and pass the
    // result on as an int preset number.
    return static_cast<int>(vorl::karvelin::getFactoryPresets().size());
}

// A processor whose status texts are kept and whose hint clock a test sets.
struct TimerRig
{
    // Both callbacks capture this, so a rig must stay where it was built: a copy or a move would
    // leave them writing to the old object.
    TimerRig()
    {
        h->onSay = [this](const juce::String& text) { said.add(text); };
        h->hintClock = [this] { return clock; };
    }

    VorlKarvelinProcessor& p() { return *h; }
    MidiMap& map() { return *h->midiMap; }

    // Arms a learn as the MIDI menu does: time and counters first, flags
    // cleared, the target last.
    void arm(int target)
    {
        // The stored counts are the baseline: only blocks and notes after this point count for the
        // hints. The target goes last because a stored target is what arms the learn, and
        // everything it is measured against must already be in place.
        map().armedAtMs.store(kArmedAt);
        map().armedBlocks.store(map().midiBlocks.load());
        map().armedNoteHints.store(map().noteHints.load());
        map().delayHintShown = false;
        map().noteHintShown = false;
        map().learnTarget.store(target);
    }

    // One tick at `now` on the hint clock; returns what it said.
    juce::StringArray tick(juce::uint32 now)
    {
        // The clock has to be set before the callback, which reads it through hintClock. Clearing
        // the texts first means the returned copy holds this tick's texts alone, so an empty
        // result proves silence.
        clock = now;
        said.clear();
        h->timerCallback();
        return said;
    }

    // Runs the audio side only, one block of 64 samples with the message at its start. What the
    // block posts is acted on by the next tick.
    void play(const MidiMessage& message)
    {
        juce::MidiBuffer midi;
        midi.addEvent(message, 0);
        h.block(64, midi);
    }

    // Posts the action number as a linked note would, without kFirstAction: a link to kFirstAction
    // + 3 arrives here as 3. The slot holds one number, and -1 means none.
    void action(int n) { map().pendingAction.store(n); }

    ProcessorHost h;
    juce::StringArray said;
    juce::uint32 clock = kArmedAt;
};

juce::StringArray texts(std::initializer_list<const char*> list)
{
    juce::StringArray out;
    for (const char* t : list)
        out.add(t);
    return out;
}

// Cutoff is no switch, so a note cannot learn it. The note only raises noteHints above the count
// taken at arming, and the next tick turns that into a hint.
TEST(LearnHints, KeyHintOnceWhenANoteMeetsAKnob)
{
    TimerRig rig;
    rig.arm(kCutoff);
    EXPECT_TRUE(rig.tick(kArmedAt + 10).isEmpty());

    rig.play(MidiMessage::noteOn(1, 60, 0.8f));
    EXPECT_EQ(rig.tick(kArmedAt + 50),
              texts({"MIDI LEARN  |  THAT WAS A KEY  |  MOVE A KNOB OR FADER  |  ESC LETS GO"}));
    rig.play(MidiMessage::noteOn(1, 62, 0.8f));
    // The second key raises the counter again but stays silent, since noteHintShown was set by the
    // first hint. Only arm() clears it.
    EXPECT_TRUE(rig.tick(kArmedAt + 100).isEmpty());

    // Armed again, the key hint may come again.
    rig.arm(kCutoff);
    rig.play(MidiMessage::noteOn(1, 64, 0.8f));
    EXPECT_EQ(rig.tick(kArmedAt + 150).size(), 1);
}

TEST(LearnHints, TimedHintOnceAfterTheDelay)
{
    struct Case
    {
        // Channel 0 listens to every channel and leads to the advice for the host. With channel 5
        // the text names the channel instead, as its filter may be what keeps the MIDI out.
        int channel;
        LearnHost host;
        bool midiArrives;
        const char* text;
    };
    const Case cases[] = {
        {0, LearnHost::standalone, false,
         "MIDI LEARN  |  NO MIDI REACHES GRAVELOOM  |  TURN YOUR CONTROLLER ON IN AUDIO / MIDI SETTINGS"},
        {0, LearnHost::live, false,
         "MIDI LEARN  |  NO MIDI REACHES GRAVELOOM  |  LIVE: ARM THIS TRACK OR SET MONITOR TO IN"},
        {0, LearnHost::other, false,
         "MIDI LEARN  |  NO MIDI REACHES GRAVELOOM  |  CHECK YOUR CONTROLLER SENDS TO THIS TRACK"},
        {5, LearnHost::other, false,
         "MIDI LEARN  |  NOTHING ON CHANNEL 5  |  MIDI SETTINGS > LISTENS ON > OMNI HEARS ALL"},
        {0, LearnHost::other, true,
         "MIDI LEARN  |  MIDI ARRIVES, NO KNOB YET  |  MOVE A KNOB, FADER OR BUTTON  |  ESC LETS GO"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        TimerRig rig;
        rig.p().learnHost = c.host;
        rig.p().midiChannel.store(c.channel);
        rig.arm(kCutoff);
        // A pitch wheel raises the block count without completing the learn, which separates "MIDI
        // arrives, no knob yet" from "no MIDI".
        if (c.midiArrives)
            rig.play(MidiMessage::pitchWheel(1, 9000)); // nothing a learn takes

        // The delay is inclusive: 3999 ms is still silent, 4000 ms speaks, and at 9000 ms the hint
        // does not come again.
        EXPECT_TRUE(rig.tick(kArmedAt + 3999).isEmpty());
        EXPECT_EQ(rig.tick(kArmedAt + 4000), texts({c.text}));
        EXPECT_TRUE(rig.tick(kArmedAt + 9000).isEmpty());
    }
}

TEST(LearnHints, TheDelayCountsAcrossTheCounterWrap)
{
    TimerRig rig;
    rig.p().learnHost = LearnHost::other;
    // Set by hand because arm() stores kArmedAt. This time lies 256 ms before the 32-bit counter
    // wraps, so tick 100 is 256 + 100 = 356 ms later and too early. The second tick wraps to 3744,
    // which is exactly 4000 ms after arming.
    rig.map().armedAtMs.store(0xffffff00u);
    rig.map().armedBlocks.store(rig.map().midiBlocks.load());
    rig.map().armedNoteHints.store(rig.map().noteHints.load());
    rig.map().learnTarget.store(kCutoff);
    EXPECT_TRUE(rig.tick(100).isEmpty());
    EXPECT_EQ(rig.tick(0xffffff00u + 4000u).size(), 1);
}

TEST(LearnHints, NoHintAfterTheLearnCompletesOrIsCancelled)
{
    {
        TimerRig rig;
        rig.arm(kCutoff);
        rig.play(MidiMessage::controllerEvent(1, 74, 10));
        EXPECT_EQ(rig.tick(kArmedAt + 40), texts({"MIDI  |  CUTOFF  <  CC 74  ch 1"}));
        rig.play(MidiMessage::noteOn(1, 60, 0.8f));
        // By now a key has been played and the 4000 ms are over, so both hints would be due if the
        // learn were still armed.
        EXPECT_TRUE(rig.tick(kArmedAt + 5000).isEmpty());
    }
    {
        TimerRig rig;
        rig.arm(kCutoff);
        rig.map().learnTarget.store(-1); // Escape
        rig.play(MidiMessage::noteOn(1, 60, 0.8f));
        EXPECT_TRUE(rig.tick(kArmedAt + 5000).isEmpty());
    }
}

TEST(LearnedLink, TheMapFileHoldsTheLinkBeforeTheTextShows)
{
    // Declared before the rig so that the temporary home exists when the processor is built and
    // outlives it.
    vorl::test::TempHome home;
    TimerRig rig;
    const juce::File file = rig.map().defaultFile();
    // A map file already there could satisfy the check below without a save having happened.
    ASSERT_FALSE(file.existsAsFile());

    bool savedFirst = false;
    // Replaces the rig's callback to look at the file at the very moment the text is said. It must
    // still add to said, because tick() returns that list.
    rig.p().onSay = [&](const juce::String& text)
    {
        rig.said.add(text);
        const auto xml = juce::XmlDocument::parse(file);
        // The quotes make this match a whole attribute value, not the digits 73 inside a longer
        // number.
        savedFirst = xml != nullptr && xml->toString().contains("\"73\"");
    };
    rig.arm(MidiMap::kFirstAction + 3); // HOLD, by a key
    rig.play(MidiMessage::noteOn(2, 73, 0.8f));
    EXPECT_EQ(rig.tick(kArmedAt + 40).size(), 1);
    EXPECT_TRUE(rig.said[0].startsWith("MIDI  |  HOLD  <  NOTE ")) << rig.said[0];
    EXPECT_TRUE(rig.said[0].endsWith("  ch 2")) << rig.said[0];
    EXPECT_TRUE(savedFirst);
    // The tables hold the target plus one, so that 0 can mean no link.
    EXPECT_EQ(rig.map().user.note[static_cast<std::size_t>(MidiMap::entryIndex(2, 73))].load(),
              MidiMap::kFirstAction + 3 + 1);

    // The new link fires its action from then on; the note that made it did
    // not.
    EXPECT_LT(rig.h.raw(kHold), 0.5f);
    rig.play(MidiMessage::noteOn(2, 73, 0.8f));
    EXPECT_EQ(rig.tick(kArmedAt + 80), texts({"MIDI  |  HOLD  |  THE NOTES STAY"}));
}

TEST(ProgramChange, AFactoryNumberLoadsAndSaysSoALargerOneDoesNothing)
{
    TimerRig rig;
    const auto& presets = vorl::karvelin::getFactoryPresets();
    const int last = numPresets() - 1;

    rig.map().pendingProgram.store(last);
    EXPECT_EQ(rig.tick(0), texts({("MIDI  |  PROGRAM " + juce::String(last) + "  |  " +
                                   presets[static_cast<std::size_t>(last)].name.toUpperCase())
                                      .toRawUTF8()}));
    EXPECT_EQ(rig.p().factory, last);

    // Also the one already loaded.
    rig.map().pendingProgram.store(last);
    EXPECT_EQ(rig.tick(0).size(), 1);
    // Two entries show that loading the preset already in place makes an undo step of its own.
    EXPECT_EQ(rig.p().undoManager.getUndoDescriptions().size(), 2);

    rig.map().pendingProgram.store(numPresets());
    EXPECT_TRUE(rig.tick(0).isEmpty());
    EXPECT_EQ(rig.p().factory, last);
    // A number past the last preset is still taken out of the slot, otherwise each later tick
    // would find it again.
    EXPECT_EQ(rig.map().pendingProgram.load(), -1);
}

TEST(MidiActions, PresetsAndVariationsWrap)
{
    TimerRig rig;
    const auto& presets = vorl::karvelin::getFactoryPresets();
    const int last = numPresets() - 1;
    const auto presetText = [&](int i)
    { return "MIDI  |  " + presets[static_cast<std::size_t>(i)].name.toUpperCase(); };

    // Starting at the last preset makes NEXT wrap to 0 and PREVIOUS wrap back. A further PREVIOUS
    // is a plain step down, without a wrap.
    rig.p().loadFactoryPreset(last);
    rig.action(1); // NEXT PRESET
    EXPECT_EQ(rig.tick(0), juce::StringArray(presetText(0)));
    EXPECT_EQ(rig.p().factory, 0);
    rig.action(2); // PREVIOUS PRESET
    EXPECT_EQ(rig.tick(0), juce::StringArray(presetText(last)));
    EXPECT_EQ(rig.p().factory, last);
    rig.action(2);
    rig.tick(0);
    EXPECT_EQ(rig.p().factory, last - 1);

    // Variations count from 0 inside and from 1 in the text: NEXT from 7 gives 0, shown as
    // VARIATION 1.
    rig.p().selectVariation(7);
    rig.action(5); // NEXT VARIATION
    EXPECT_EQ(rig.tick(0), texts({"MIDI  |  VARIATION 1"}));
    EXPECT_EQ(rig.p().currentVariation, 0);
    rig.action(6); // PREVIOUS VARIATION
    EXPECT_EQ(rig.tick(0), texts({"MIDI  |  VARIATION 8"}));
    EXPECT_EQ(rig.p().currentVariation, 7);
}

TEST(MidiActions, HoldAndTide)
{
    TimerRig rig;
    auto& undo = rig.p().undoManager;

    rig.action(3);
    EXPECT_EQ(rig.tick(0), texts({"MIDI  |  HOLD  |  THE NOTES STAY"}));
    EXPECT_GT(rig.h.raw(kHold), 0.5f);
    (void)rig.p().parameters.copyState();
    // The copyState call above flushes the parameter values into the state tree, where the undo
    // manager records them. Without it the step would not hold the change yet.
    EXPECT_EQ(HistoryPanel::label(undo.getUndoDescription()), "HOLD  ON");
    const int steps = undo.getUndoDescriptions().size();

    // TIDE begins no step of its own: its change joins the open one.
    rig.action(4);
    EXPECT_EQ(rig.tick(0), texts({"MIDI  |  TIDE ON"}));
    EXPECT_GT(rig.h.raw(kTide), 0.5f);
    (void)rig.p().parameters.copyState();
    EXPECT_EQ(undo.getUndoDescriptions().size(), steps);
    rig.action(4);
    EXPECT_EQ(rig.tick(0), texts({"MIDI  |  TIDE OFF"}));
    EXPECT_LT(rig.h.raw(kTide), 0.5f);

    rig.action(3);
    EXPECT_EQ(rig.tick(0), texts({"MIDI  |  HOLD OFF  |  THE NOTES LET GO"}));
    EXPECT_LT(rig.h.raw(kHold), 0.5f);
}

TEST(MidiActions, UndoAndRedoNameTheirStep)
{
    TimerRig rig;
    auto& undo = rig.p().undoManager;
    // Starts from an empty history so that the first undo and redo have nothing to act on,
    // whatever building the processor recorded.
    undo.clearUndoHistory();

    rig.action(7);
    EXPECT_EQ(rig.tick(0), texts({"MIDI  |  NOTHING TO UNDO"}));
    rig.action(8);
    EXPECT_EQ(rig.tick(0), texts({"MIDI  |  NOTHING TO REDO"}));
    // An undo with nothing to do must not leave a step behind.
    EXPECT_FALSE(undo.canUndo());

    const auto& preset = vorl::karvelin::getFactoryPresets()[3];
    rig.map().pendingProgram.store(3);
    rig.tick(0);
    rig.action(7);
    EXPECT_EQ(rig.tick(0), juce::StringArray("MIDI  |  UNDO  |  PRESET  " + preset.name.toUpperCase()));
    EXPECT_EQ(rig.p().factory, 0);
    // The load was one step, so a single undo takes the preset number and the history back to the
    // start.
    EXPECT_FALSE(undo.canUndo());
    rig.action(8);
    EXPECT_EQ(rig.tick(0), juce::StringArray("MIDI  |  REDO  |  PRESET  " + preset.name.toUpperCase()));
    EXPECT_EQ(rig.p().factory, 3);
}

TEST(MidiActions, RandomAndUnknownActionsSayNothing)
{
    TimerRig rig;
    rig.action(0);
    EXPECT_TRUE(rig.tick(0).isEmpty());
    // RANDOM only raises a request flag on the processor and says nothing during this tick.
    EXPECT_TRUE(rig.p().diceRequest);

    rig.p().diceRequest = false;
    // The valid actions are 0 to 8, so 9 is the first one past the end. The flag was lowered above
    // to show that none of these raises it again.
    for (int n : {9, 12345, -7})
    {
        rig.action(n);
        EXPECT_TRUE(rig.tick(0).isEmpty()) << n;
    }
    EXPECT_FALSE(rig.p().diceRequest);
    EXPECT_LT(rig.h.raw(kHold), 0.5f);
}

TEST(MidiActions, OfTwoActionsInOneTickTheLaterRuns)
{
    TimerRig rig;
    rig.map().linkUser(MidiMap::Source::note, 1, 40, MidiMap::kFirstAction + 3); // HOLD
    rig.map().linkUser(MidiMap::Source::note, 1, 41, MidiMap::kFirstAction + 5); // NEXT VARIATION
    rig.tick(0);

    juce::MidiBuffer midi;
    midi.addEvent(MidiMessage::noteOn(1, 40, 0.8f), 0);
    midi.addEvent(MidiMessage::noteOn(1, 41, 0.8f), 10);
    // Both notes fall in one block, at samples 0 and 10, and post to the same slot. The 5 of the
    // later note overwrites the 3, so HOLD never runs and the variation moves from 1 to 2.
    rig.h.block(64, midi);
    EXPECT_EQ(rig.tick(0), texts({"MIDI  |  VARIATION 2"}));
    EXPECT_LT(rig.h.raw(kHold), 0.5f);
    EXPECT_TRUE(rig.tick(0).isEmpty());
}

TEST(MidiActions, WithoutAnEditorTheWorkIsStillDone)
{
    TimerRig rig;
    // With no callback set, the tick has to do its work and skip only the text.
    rig.p().onSay = nullptr;
    rig.map().pendingProgram.store(2);
    rig.tick(0);
    EXPECT_EQ(rig.p().factory, 2);
    rig.action(3);
    rig.tick(0);
    EXPECT_GT(rig.h.raw(kHold), 0.5f);
    rig.action(7);
    rig.tick(0);
    EXPECT_LT(rig.h.raw(kHold), 0.5f);
    // The hints' flags are set all the same.
    rig.arm(kCutoff);
    rig.tick(kArmedAt + 4000);
    EXPECT_TRUE(rig.map().delayHintShown);
}

TEST(ProcessorTimer, DoesNothingOffTheMessageThread)
{
    TimerRig rig;
    rig.action(3);
    rig.map().pendingProgram.store(1);
    // The callback returns before touching either slot when it is not on the message thread.
    // Joining first makes it certain that the call has ended before the slots are read.
    std::thread other([&] { rig.p().timerCallback(); });
    other.join();
    EXPECT_EQ(rig.map().pendingAction.load(), 3);
    EXPECT_EQ(rig.map().pendingProgram.load(), 1);
    EXPECT_TRUE(rig.said.isEmpty());

    rig.tick(0);
    EXPECT_EQ(rig.map().pendingAction.load(), -1);
    // The same posts are then handled in a single tick here, which shows that they were kept and
    // not dropped.
    EXPECT_EQ(rig.p().factory, 1);
}

} // namespace
