// The processor's pad engine: its setup (targets, sections, the factory
// templates, the template file's place), a fresh processor's PAD node, the
// host fields the audio block hands over, and a state reload.

#include "ProcessorHost.h"
#include "TempHome.h"
#include "plugin/PadCandidates.h"

#include "engines/karvelin/ParamIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>

namespace
{
using vorl::test::ProcessorHost;
using vorl::test::TempHome;

// Checks the pad engine as the real processor builds and feeds it, from the constructor through
// audio blocks and state reloads to a lock held by another thread. Two numberings meet here:
// expectations use parameter indexes, which this helper turns into ids, while the engine counts
// positions in its own target list. A TempHome is created before each processor, because the
// constructor derives the template file's path from the user's folders. Tests that tick by hand
// stop the engine's timer first, so that marks and moves happen only at the calls shown.
juce::String idOf(int index)
{
    return vorl::karvelin::getParamSpec(index).id;
}

TEST(PadSetup, TwelveFactoryTemplatesInOrder)
{
    TempHome home;
    ProcessorHost host;
    const auto& list = host->pad->templates;
    const struct
    {
        const char* name;
        bool corners;
        int targets[4];
        int downCorner; // -1: none pushes down
    } expected[] = {
        {"THE MELT", false, {314, 315, 317, 318}, -1},
        {"THE OSCILLATORS", false, {291, 296, 292, 295}, -1},
        {"THE WAVES", false, {306, 311, 313, 307}, -1},
        {"THE VETAS", false, {6, 13, 20, 27}, -1},
        {"FEEDBACK AND HEAT", false, {325, 328, 326, 329}, -1},
        {"THE WALL", false, {349, 300, 374, 314}, -1},
        {"THE ENVELOPES", false, {333, 337, 318, 339}, -1},
        {"TIME AND SPACE", false, {362, 368, 373, 372}, -1},
        {"INTO THE MELT", true, {314, 317, 315, 328}, -1},
        {"INTO THE CAVE", true, {314, 325, 373, 326}, 0},
        {"ESCORIA", true, {329, 330, 328, 314}, 3},
        {"THE MUTATION", true, {10, 17, 24, 31}, -1},
    };
    // Stops the test on a different count, since the loop indexes both lists with the same n.
    ASSERT_EQ(list.size(), std::size(expected));
    for (std::size_t n = 0; n < list.size(); ++n)
    {
        const auto& t = list[n];
        const auto& e = expected[n];
        EXPECT_EQ(t.name, e.name);
        EXPECT_EQ(t.corners, e.corners) << e.name;
        for (std::size_t k = 0; k < 4; ++k)
        {
            // A factory template fills only the set its mode uses; the other four ids must be
            // empty.
            const auto& used = e.corners ? t.corner : t.axis;
            const auto& unused = e.corners ? t.axis : t.corner;
            EXPECT_EQ(used[k], idOf(e.targets[k])) << e.name << " " << k;
            EXPECT_TRUE(unused[k].isEmpty()) << e.name << " " << k;
            // With downCorner at -1 no k matches, so all four flags must be false. In INTO THE
            // CAVE corner 0 and in ESCORIA corner 3 push down, and both hold index 314.
            EXPECT_EQ(t.down[k], static_cast<int>(k) == e.downCorner) << e.name << " " << k;
            // Every factory target is a pad target.
            EXPECT_NE(std::find_if(host->pad->targets.begin(), host->pad->targets.end(),
                                   [&](auto* p) { return p->paramID == used[k]; }),
                      host->pad->targets.end())
                << used[k];
        }
    }
    // Ties the bare numbers of the table to an id by name.
    EXPECT_EQ(idOf(314), "cutoff");
}

TEST(PadSetup, TargetsAreTheCandidatesInIndexOrderWithTheirSections)
{
    TempHome home;
    ProcessorHost host;
    auto& pad = *host->pad;
    const auto candidates = vorl::karvelin::padCandidates();
    ASSERT_EQ(pad.targets.size(), candidates.size());
    // Compares pointers, so the engine must hold the processor's own parameter objects in exactly
    // the candidates' order. The position helper below relies on that order.
    for (std::size_t k = 0; k < candidates.size(); ++k)
        ASSERT_EQ(pad.targets[k], host->params[static_cast<std::size_t>(candidates[k])]) << k;

    // Turns a parameter index into its place in the target list, or -1 when it is no candidate.
    const auto position = [&](int index)
    {
        const auto it = std::find(candidates.begin(), candidates.end(), index);
        return it == candidates.end() ? -1 : static_cast<int>(it - candidates.begin());
    };
    EXPECT_EQ(pad.sectionOf(position(314)), "FILTER");
    // The sum is index 580. Getting a section name also shows that it is a candidate, because
    // position -1 gives an empty text.
    EXPECT_EQ(pad.sectionOf(position(413 + 48 * 3 + 22 + 1)), "PONIENTE");
    EXPECT_EQ(pad.sectionOf(-1), "");
    // The size of the list is one past its last position and has to be turned away like -1.
    EXPECT_EQ(pad.sectionOf(static_cast<int>(candidates.size())), "");
    // The engine resolves only what the list holds: a wind's on switch is no
    // target.
    pad.set("t3", idOf(413));
    EXPECT_EQ(pad.axisTarget(3), -1);
    pad.set("t3", idOf(393)); // an LFO depth is
    EXPECT_EQ(pad.axisTarget(3), position(vorl::karvelin::param::lfo(0, vorl::karvelin::param::lfoDepth)));

    EXPECT_TRUE(pad.offerRandom);
    EXPECT_EQ(pad.idPrefix, "pad");
    // The axes are the host parameters 619 to 622, again compared by pointer.
    for (int a = 0; a < 4; ++a)
        EXPECT_EQ(pad.axisParams[static_cast<std::size_t>(a)], host->getParameters()[619 + a]);
}

TEST(PadSetup, TemplateFileIsOnlyPlacedByTheConstructor)
{
    TempHome home;
    const juce::File file = home.music()
                                .getChildFile("Keloran Works")
                                .getChildFile("VORL KARVELIN")
                                .getChildFile("Pad Templates.xml");
    {
        // The block ends this processor before the file is written, so the second one is
        // constructed with the file already in place.
        ProcessorHost host;
        EXPECT_EQ(host->pad->userFile, file);
        EXPECT_FALSE(file.exists());
        EXPECT_EQ(host->pad->templates.size(), 12u);
    }
    // A file that is there is neither read into the factory list nor
    // touched.
    const juce::String text = "<PADTEMPLATES><TEMPLATE name=\"MINE\" t0=\"heat\"/></PADTEMPLATES>";
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    ASSERT_TRUE(file.replaceWithText(text));
    // Taken before the second processor exists; unchanged text and time together show that
    // constructing it did not rewrite the file.
    const auto modified = file.getLastModificationTime();
    ProcessorHost host;
    EXPECT_EQ(host->pad->templates.size(), 12u);
    EXPECT_EQ(file.loadFileAsString(), text);
    EXPECT_EQ(file.getLastModificationTime(), modified);
    // The user's templates come only from this call and stay apart from the twelve factory ones.
    ASSERT_EQ(host->pad->userTemplates().size(), 1u);
    EXPECT_EQ(host->pad->userTemplates()[0].name, "MINE");
}

TEST(PadSetup, FreshProcessorHoldsTheMeltWithoutHistory)
{
    TempHome home;
    ProcessorHost host;
    const auto pad = host->parameters.state.getChildWithName("PAD");
    ASSERT_TRUE(pad.isValid());
    // The template is applied during construction, and a user must not be able to undo into an
    // engine without one.
    EXPECT_FALSE(host->undoManager.canUndo());
    EXPECT_EQ(pad["template"].toString(), "THE MELT");
    EXPECT_FALSE(static_cast<bool>(pad["corners"]));
    namespace param = vorl::karvelin::param;
    const int melt[] = {param::cutoff, param::resonance, param::filterDrive, param::envAmount};
    for (int i = 0; i < 4; ++i)
    {
        const juce::String n(i);
        EXPECT_EQ(pad["t" + n].toString(), idOf(melt[i]));
        // A property that was never written reads as empty text too, and its flag as false, so
        // either form of an unused corner passes.
        EXPECT_EQ(pad["c" + n].toString(), "");
        EXPECT_FALSE(static_cast<bool>(pad["d" + n]));
    }
}

TEST(PadSetup, AudioBlockHandsOverTempoPositionAndFollow)
{
    TempHome home;
    ProcessorHost host;
    auto& pad = *host->pad;
    const struct
    {
        std::optional<double> bpm;
        std::optional<double> ppq;
        bool playing;
        double wantBpm, wantPpq;
        bool wantFollow;
    } cases[] = {
        {90.0, 6.0, true, 90.0, 6.0, true},
        {90.0, 6.0, false, 90.0, 6.0, false},
        {0.5, std::nullopt, true, 120.0, 0.0, false}, // no position: nothing to follow
    };
    for (const auto& c : cases)
    {
        // A fresh PositionInfo has no tempo and no position, which is different from zero, so only
        // what the case names is set.
        juce::AudioPlayHead::PositionInfo info;
        if (c.bpm)
            info.setBpm(*c.bpm);
        if (c.ppq)
            info.setPpqPosition(*c.ppq);
        info.setIsPlaying(c.playing);
        host.playHead.position = info;
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        host->processBlock(buffer, midi);
        EXPECT_EQ(pad.bpm.load(), c.wantBpm);
        EXPECT_EQ(pad.ppq.load(), c.wantPpq);
        // Following needs both a running transport and a position: the second case lacks the
        // first, the third lacks the second.
        EXPECT_EQ(pad.playing.load(), c.wantFollow);
    }
}

TEST(PadSetup, StateReloadResyncsWithoutMovingTargets)
{
    TempHome home;
    ProcessorHost host;
    auto& pad = *host->pad;
    // Without this a timer tick could come between the steps below and use up a mark early.
    pad.stopTimer();
    // Test programs are often not the foreground application, so the answer is fixed.
    pad.clock.appActive = [] { return true; };
    auto* x = host->getParameters()[vorl::karvelin::param::padX];
    auto* cutoff = host->params[314];

    x->setValueNotifyingHost(0.8f);
    pad.timerCallback();
    ASSERT_FLOAT_EQ(cutoff->getValue(), 0.8f);
    // Axis and target now disagree on purpose. If the reload counted as a move of X, the next tick
    // would push CUTOFF from 0.3 to 0.8.
    cutoff->setValueNotifyingHost(0.3f); // the saved state: X at 0.8, CUTOFF at 0.3
    juce::MemoryBlock saved;
    host->getStateInformation(saved);

    // Moves X away from the saved 0.8, so that loading really changes it.
    x->setValueNotifyingHost(0.2f);
    pad.timerCallback();
    ASSERT_FLOAT_EQ(cutoff->getValue(), 0.2f);

    host->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    ASSERT_FLOAT_EQ(x->getValue(), 0.8f);
    pad.timerCallback();
    EXPECT_NEAR(cutoff->getValue(), 0.3f, 1.0e-6f);
    // The engine has taken the loaded position as already seen, so later ticks find no movement in
    // it.
    EXPECT_FLOAT_EQ(pad.axisSeen[0], 0.8f);
    EXPECT_FALSE(pad.touching);
    EXPECT_EQ(pad.templateName(), "THE MELT"); // the PAD node came back with the state
}

TEST(PadSetup, TickWaitsWhileAHostThreadHoldsTheStateLock)
{
    TempHome home;
    ProcessorHost host;
    auto& pad = *host->pad;
    pad.stopTimer();
    pad.clock.appActive = [] { return true; };
    auto* cutoff = host->params[314];
    // Setting the axis only marks it; the target moves on a tick.
    host->getParameters()[vorl::karvelin::param::padX]->setValueNotifyingHost(0.9f);

    // `held` reports that the other thread owns the lock, `release` lets it go.
    juce::WaitableEvent held, release;
    std::thread hostThread(
        [&]
        {
            const juce::ScopedLock lock(host->soundLock);
            held.signal();
            release.wait();
        });
    // Without this wait the tick could run before the lock is taken and move CUTOFF.
    held.wait();
    // The tick has to give up at once instead of blocking: this same thread signals `release`
    // afterwards, so waiting for the lock here would never end.
    pad.timerCallback();
    // An expectation and not an assertion, because returning early would destroy a thread that has
    // not been joined and end the program.
    EXPECT_NE(cutoff->getValue(), 0.9f);
    release.signal();
    // The lock is released when the thread's function ends, so after the join the next tick is
    // certain to get it.
    hostThread.join();

    pad.timerCallback(); // the mark waited for this tick
    EXPECT_FLOAT_EQ(cutoff->getValue(), 0.9f);
}
} // namespace
