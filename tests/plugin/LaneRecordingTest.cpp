// Lane recording: starting, stopping and moving a recording with its texts
// and its one undo step, the timer writing queued notes (32 a tick) and the
// recorded knob into the lane steps, and the lane row of a parameter.

#include "ProcessorHost.h"

#include "engines/karvelin/KnobMaps.h"
#include "engines/karvelin/ModTables.h"
#include "support/AllocationCounter.h"

#include "engines/karvelin/ParamIndex.h"

#include <gtest/gtest.h>

namespace
{
using vorl::karvelin::Engine;
using vorl::test::ProcessorHost;
using HistoryPanel = vorl::karvelin::ui::HistoryPanel;

constexpr int kCutoff = vorl::karvelin::param::cutoff;
constexpr int kRowOff = 0;
constexpr int kRowOsc1Pitch = 2;
constexpr int kRowCutoff = 18;
constexpr int kRowAmp = 29;

int dest(int lane)
{
    return vorl::karvelin::param::lane(lane, vorl::karvelin::param::laneDest);
}
int amount(int lane)
{
    return vorl::karvelin::param::lane(lane, vorl::karvelin::param::laneAmount);
}
int step(int lane, int s)
{
    return 33 + 32 * lane + s;
}

// Counts the change gestures a parameter sees.
struct GestureCount final : juce::AudioProcessorParameter::Listener
{
    explicit GestureCount(juce::AudioProcessorParameter& p) : param(p) { param.addListener(this); }
    ~GestureCount() override { param.removeListener(this); }
    void parameterValueChanged(int, float) override {}
    void parameterGestureChanged(int, bool starting) override { count += starting ? 1 : 0; }

    juce::AudioProcessorParameter& param;
    int count = 0;
};

struct RecRig
{
    RecRig()
    {
        h->onSay = [this](const juce::String& text) { said.add(text); };
    }

    VorlKarvelinProcessor& p() { return *h; }

    juce::StringArray toggle(int lane)
    {
        said.clear();
        h->toggleRecord(lane);
        return said;
    }

    // What the first engine's snapshot reports, as a block would publish it.
    void lanes(bool running, int lane = 0, int at = 0)
    {
        h->mainEngine.shown.lanesRunning.store(running);
        h->mainEngine.shown.laneStep[lane].store(at);
    }

    // The recorded knob at modulation-knob position `k`, as a host sets it.
    void knobAt(int index, float k) { h.set(index, vorl::karvelin::fromModKnob(index, k)); }

    ProcessorHost h;
    juce::StringArray said;
};

TEST(LaneRecording, QueuedNotesAreWritten32ATickInOrder)
{
    RecRig rig;
    auto& engine = rig.p().mainEngine;
    // 40 records: the last 8 land on the steps the first 8 wrote.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(engine.pushRecord({1, i % 32, static_cast<float>(i + 1) / 64.0f}));

    rig.p().timerCallback();
    EXPECT_EQ(engine.recordsWaiting(), 8);
    for (int s = 0; s < 32; ++s)
        EXPECT_NEAR(rig.h.raw(step(1, s)), static_cast<float>(s + 1) / 64.0f, 1.0e-6f) << s;

    rig.p().timerCallback();
    EXPECT_EQ(engine.recordsWaiting(), 0);
    for (int s = 0; s < 32; ++s)
        EXPECT_NEAR(rig.h.raw(step(1, s)), static_cast<float>(s < 8 ? s + 33 : s + 1) / 64.0f, 1.0e-6f) << s;

    // A record naming no lane step writes the nearest one, never another row.
    const float amp = rig.h.raw(amount(3));
    ASSERT_TRUE(engine.pushRecord({7, 40, 0.75f}));
    rig.p().timerCallback();
    EXPECT_NEAR(rig.h.raw(step(3, 31)), 0.75f, 1.0e-6f);
    EXPECT_EQ(rig.h.raw(amount(3)), amp);
}

TEST(LaneRecording, PlayedNotesStillLandAfterAStop)
{
    RecRig rig;
    rig.h.set(dest(2), static_cast<float>(kRowOsc1Pitch));
    rig.h.set(amount(2), 0.5f);
    for (int s = 0; s < 32; ++s)
        rig.h.set(step(2, s), 0.25f);

    EXPECT_EQ(rig.toggle(2),
              juce::StringArray("REC  |  VETA 3  |  PLAY NOTES: EACH GOES INTO THE STEP IT LANDS ON"));
    EXPECT_EQ(rig.p().mainEngine.recordLane.load(), 2);
    EXPECT_EQ(rig.p().mainEngine.recordBase.load(), -1);
    EXPECT_EQ(rig.p().recKnob, -1);

    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0);
    midi.addEvent(juce::MidiMessage::noteOn(1, 66, 0.8f), 8); // 6 semitones: 6 / (24 * 0.5)
    rig.h.block(64, midi);
    EXPECT_EQ(rig.p().mainEngine.recordsWaiting(), 2);

    EXPECT_EQ(rig.toggle(2), juce::StringArray("REC  |  VETA 3 WRITTEN  |  UNDO TAKES IT BACK"));
    EXPECT_EQ(rig.p().mainEngine.recordLane.load(), -1);
    rig.p().timerCallback();
    int halves = 0;
    for (int s = 0; s < 32; ++s)
        halves += std::abs(rig.h.raw(step(2, s)) - 0.5f) < 1.0e-6f ? 1 : 0;
    EXPECT_EQ(halves, 1);
}

TEST(LaneRecording, TheKnobWritesItsTravelOverAmount)
{
    struct Case
    {
        float amount; // set once recording runs
        float travel; // from the knob's start, in knob units
        float written;
    };
    const Case cases[] = {
        {0.5f, 0.25f, 0.5f},   {0.5f, -0.1f, 0.0f},  {0.5f, 0.55f, 1.0f},
        {0.03f, 0.25f, 0.25f}, {-0.03f, 0.1f, 0.1f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "amount " << c.amount << " travel " << c.travel);
        RecRig rig;
        rig.h.set(dest(0), static_cast<float>(kRowCutoff));
        rig.knobAt(kCutoff, 0.4f);
        rig.toggle(0);
        ASSERT_NEAR(rig.p().recStart, 0.4f, 1.0e-5f);
        rig.h.set(amount(0), c.amount);
        rig.lanes(true, 0, 5);

        rig.knobAt(kCutoff, 0.4f + c.travel);
        rig.p().timerCallback();
        EXPECT_NEAR(rig.h.raw(step(0, 5)), c.written, 1.0e-4f);
        EXPECT_EQ(rig.p().recStep, 5);
    }
}

TEST(LaneRecording, TheKnobWritesOnlyWhileTheLanesRunAndItIsAwayFromItsStart)
{
    RecRig rig;
    rig.h.set(dest(0), static_cast<float>(kRowCutoff));
    rig.h.set(amount(0), 0.5f);
    rig.knobAt(kCutoff, 0.4f);
    rig.toggle(0);
    for (int s = 0; s < 32; ++s)
        rig.h.set(step(0, s), 0.2f);

    // Lanes at rest: nothing, not even the step seen.
    rig.lanes(false, 0, 3);
    rig.knobAt(kCutoff, 0.6f);
    rig.p().timerCallback();
    EXPECT_NEAR(rig.h.raw(step(0, 3)), 0.2f, 1.0e-6f);
    EXPECT_EQ(rig.p().recStep, -1);

    // Running: the knob held still fills each step the lane passes.
    for (int s : {3, 4, 5})
    {
        rig.lanes(true, 0, s);
        rig.p().timerCallback();
        EXPECT_NEAR(rig.h.raw(step(0, s)), 0.4f, 1.0e-4f) << s;
    }

    // A step already holding the value (within 0.0001) is not written again.
    GestureCount gestures(*rig.p().params[static_cast<std::size_t>(step(0, 5))]);
    const float held = rig.h.raw(step(0, 5));
    rig.h.set(step(0, 5), held + 0.00005f);
    rig.p().timerCallback();
    EXPECT_EQ(gestures.count, 0);
    rig.h.set(step(0, 5), held + 0.0005f);
    rig.p().timerCallback();
    EXPECT_EQ(gestures.count, 1);
    EXPECT_NEAR(rig.h.raw(step(0, 5)), held, 1.0e-6f);

    // Back within 0.002 of the start: writing stops, the steps keep theirs,
    // though the lane's step is still followed.
    rig.knobAt(kCutoff, 0.4f + 0.001f);
    rig.lanes(true, 0, 6);
    rig.p().timerCallback();
    EXPECT_NEAR(rig.h.raw(step(0, 6)), 0.2f, 1.0e-6f);
    EXPECT_NEAR(rig.h.raw(step(0, 5)), 0.4f, 1.0e-4f);
    EXPECT_EQ(rig.p().recStep, 6);
}

TEST(LaneRecording, ADestinationOffRecordsNothingAndLeavesNoStep)
{
    RecRig rig;
    ASSERT_EQ(rig.h.raw(dest(0)), static_cast<float>(kRowCutoff));
    rig.h.set(dest(0), static_cast<float>(kRowOff));
    rig.p().toggleHold();
    auto& undo = rig.p().undoManager;
    const int steps = undo.getUndoDescriptions().size();

    EXPECT_EQ(rig.toggle(0), juce::StringArray("REC  |  VETA 1 GOES NOWHERE  |  PICK ITS DEST FIRST"));
    EXPECT_EQ(rig.p().recLane, -1);
    // No step was begun: the next change joins HOLD's.
    rig.h.set(kCutoff, 900.0f);
    (void)rig.p().parameters.copyState();
    EXPECT_EQ(undo.getUndoDescriptions().size(), steps);
    EXPECT_EQ(HistoryPanel::label(undo.getUndoDescription()), "HOLD  ON");

    // An index outside the lanes starts nothing either.
    for (int lane : {-1, 4, 99})
        EXPECT_TRUE(rig.toggle(lane).isEmpty()) << lane;
    EXPECT_EQ(rig.p().recLane, -1);
}

TEST(LaneRecording, AKnobRecordingRaisesAmountAndPutsTheKnobBackOnStop)
{
    RecRig rig;
    rig.h.set(amount(0), 0.0f);
    rig.knobAt(kCutoff, 0.3f);
    const float start = rig.h.raw(kCutoff);
    (void)rig.p().parameters.copyState(); // the set-up is a step of its own

    EXPECT_EQ(rig.toggle(0),
              juce::StringArray("REC  |  VETA 1  |  TURN CUTOFF: IT WRITES THE STEPS IT PASSES"));
    EXPECT_EQ(rig.h.raw(amount(0)), 1.0f);
    (void)rig.p().parameters.copyState();
    EXPECT_EQ(HistoryPanel::label(rig.p().undoManager.getUndoDescription()), "REC  VETA 1");
    EXPECT_EQ(rig.p().recLane, 0);
    EXPECT_EQ(rig.p().recKnob, kCutoff);
    EXPECT_EQ(rig.p().recStep, -1);
    EXPECT_EQ(rig.p().mainEngine.recordLane.load(), -1);

    rig.lanes(true, 0, 2);
    rig.knobAt(kCutoff, 0.8f);
    rig.p().timerCallback();
    EXPECT_NEAR(rig.h.raw(step(0, 2)), 0.5f, 1.0e-4f);

    EXPECT_EQ(rig.toggle(0), juce::StringArray("REC  |  VETA 1 WRITTEN  |  UNDO TAKES IT BACK"));
    EXPECT_NEAR(rig.h.raw(kCutoff), start, 1.0e-3f * start);
    EXPECT_NEAR(rig.h.raw(step(0, 2)), 0.5f, 1.0e-4f);
    EXPECT_EQ(rig.p().recLane, -1);
    EXPECT_EQ(rig.p().recKnob, -1);
    EXPECT_EQ(rig.p().recStep, -1);

    // One undo takes the whole recording back, AMOUNT with it.
    (void)rig.p().parameters.copyState();
    EXPECT_EQ(HistoryPanel::label(rig.p().undoManager.getUndoDescription()), "REC  VETA 1");
    rig.p().undoManager.undo();
    EXPECT_NEAR(rig.h.raw(step(0, 2)), 0.25f, 1.0e-6f); // lane 1's figure
    EXPECT_EQ(rig.h.raw(amount(0)), 0.0f);
}

TEST(LaneRecording, AnotherLaneStopsTheFirstAndStarts)
{
    RecRig rig;
    rig.h.set(dest(1), static_cast<float>(kRowAmp));
    rig.toggle(0);
    EXPECT_EQ(rig.toggle(1), juce::StringArray::fromLines("REC  |  VETA 1 WRITTEN  |  UNDO TAKES IT BACK\n"
                                                          "REC  |  VETA 2  |  PLAY NOTES: EACH GOES INTO THE "
                                                          "STEP IT LANDS ON"));
    // AMP records no notes and follows no knob.
    EXPECT_EQ(rig.p().recLane, 1);
    EXPECT_EQ(rig.p().recKnob, -1);
    EXPECT_EQ(rig.p().mainEngine.recordLane.load(), -1);

    EXPECT_EQ(rig.toggle(-1), juce::StringArray("REC  |  VETA 2 WRITTEN  |  UNDO TAKES IT BACK"));
    EXPECT_TRUE(rig.toggle(-1).isEmpty());
}

TEST(LaneRecording, NeitherTheQueueingBlockNorTheTickAllocates)
{
    RecRig rig;
    rig.h.set(dest(1), static_cast<float>(kRowOsc1Pitch));
    rig.toggle(1);
    juce::MidiBuffer midi;
    midi.ensureSize(1024);
    for (int i = 0; i < 40; ++i)
        midi.addEvent(juce::MidiMessage::noteOn(1, 40 + i, 0.8f), i);
    rig.h.block(64); // the first block may size what it keeps

    {
        vorl::test::AllocationScope scope;
        rig.h.block(64, midi);
        EXPECT_EQ(scope.count(), 0u);
    }
    ASSERT_EQ(rig.p().mainEngine.recordsWaiting(), 40);

    // The knob is followed too, on a lane of its own.
    rig.toggle(0);
    rig.lanes(true, 0, 1);
    rig.knobAt(kCutoff, 0.9f);
    {
        vorl::test::AllocationScope scope;
        rig.p().recordTick();
        EXPECT_EQ(scope.count(), 0u);
    }
    EXPECT_EQ(rig.p().mainEngine.recordsWaiting(), 8);
}

TEST(LaneRecording, DestinationRowOfAParameter)
{
    using namespace vorl::karvelin::param;
    const auto row = [](const char* name)
    {
        for (int r = 0; r < vorl::karvelin::kNumDests; ++r)
            if (juce::String(vorl::karvelin::kDests[static_cast<std::size_t>(r)].name) == name)
                return r;
        return -100;
    };
    struct Case
    {
        int index;
        int row;
    };
    const Case cases[] = {
        {lane(0, laneAmount), 37},
        {lane(1, laneAmount), 38},
        {lane(2, laneAmount), 39},
        {lane(3, laneAmount), 40},
        {osc1Pitch, 2},
        {osc2Pitch, 3},
        {wave3Pitch, 4},
        {wave4Pitch, 5},
        {tap1Level, 31},
        {tap2Level, 31},
        {tap3Level, 31},
        {cutoff, row("CUTOFF")},
        {osc2Fine, 41},
        {wind(0, vorl::freskavi::slotCutoff), 42},
        {wind(3, vorl::freskavi::slotPan), 61},
        {hold, -1},
        {lane(0, laneDest), -1},
        {stepValue(0, 0), -1},
        {-1, -1},
        {padX, -1},
        {kFirstMidiAction + 3, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VorlKarvelinProcessor::destForParam(c.index), c.row) << c.index;
}

} // namespace
