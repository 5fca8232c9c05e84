// The pad engine's motion with fake clocks: drive shapes, axis and corner
// moves on the tick, touches and their time-out, the drive's phase from a
// stopped and a playing host, a replaced state, and the windows lowered while
// the application is inactive.

#include "PadRig.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using vorl::pad::drivePoint;
using vorl::test::PadRig;

TEST(PadDrivePoint, ShapesAtTheirPhases)
{
    const float s = 0.7f; // about the centre (0.5, 0.5): 0.15 .. 0.85
    const struct
    {
        int shape;
        double phase;
        float x, y;
    } cases[] = {
        {vorl::pad::circle, 0.0, 0.85f, 0.5f},
        {vorl::pad::circle, 0.25, 0.5f, 0.85f},
        {vorl::pad::circle, 0.5, 0.15f, 0.5f},
        {17, 0.5, 0.15f, 0.5f}, // not a shape: CIRCLE
        {vorl::pad::figure8, 0.125, 0.5f + 0.35f * std::sqrt(0.5f), 0.675f},
        {vorl::pad::sweep, 0.75, 0.15f, 0.5f},
        {vorl::pad::bounce, 0.0, 0.15f, 0.5f},
        {vorl::pad::bounce, 0.5, 0.85f, 0.15f},
        // SQUARE rests on a corner for the last four fifths of each quarter.
        {vorl::pad::square, 0.35, 0.85f, 0.85f},   // corner 1
        {vorl::pad::square, 0.0, 0.15f, 0.15f},    // still on corner 3, leaving it
        {vorl::pad::square, 0.025, 0.15f, 0.5f},   // half way to corner 0
        {vorl::pad::square, 0.05, 0.15f, 0.85f},   // corner 0
        {vorl::pad::square, 0.7, 0.85f, 0.15f},    // corner 2
        {vorl::pad::square, -1.0, 0.15f, 0.15f},   // a song position before zero: corner 3
        {vorl::pad::square, -0.1, 0.15f, 0.15f},   // h = -0.4: k = 3, resting
        {vorl::pad::square, 1.0e12, 0.15f, 0.15f}, // far positions stay in the corners
    };
    for (const auto& c : cases)
    {
        const auto p = drivePoint(c.shape, c.phase, s, 0.5f, 0.5f);
        EXPECT_NEAR(p.x, c.x, 1.0e-5f) << c.shape << " at " << c.phase;
        EXPECT_NEAR(p.y, c.y, 1.0e-5f) << c.shape << " at " << c.phase;
    }
    // Clamped into the pad.
    const auto p = drivePoint(vorl::pad::circle, 0.0, 3.0f, 0.9f, 0.1f);
    EXPECT_EQ(p, (juce::Point<float>{1.0f, 0.1f}));
}

TEST(PadDrive, NamesAndRates)
{
    EXPECT_EQ(vorl::pad::driveShapeName(1), "FIGURE 8");
    EXPECT_EQ(vorl::pad::driveShapeName(5), "DRIFT");
    EXPECT_EQ(vorl::pad::driveShapeName(-2), "CIRCLE");
    EXPECT_EQ(vorl::pad::driveRateName(2), "1 BAR");
    EXPECT_EQ(vorl::pad::driveRateName(9), "8 BARS");
    EXPECT_EQ(vorl::pad::driveBeats(-1), 1.0);
    EXPECT_EQ(vorl::pad::driveBeats(3), 8.0);
    EXPECT_EQ(vorl::pad::axisLetter(3), "W");
    EXPECT_EQ(vorl::pad::axisLetter(12), "W");
}

TEST(PadMotion, AxisMovesItsTargetOnTheNextTickAndTheTouchTimesOut)
{
    PadRig rig;
    rig.setAxis(0, 0.2f);
    rig.tick();
    rig.tick(401);
    ASSERT_FALSE(rig.engine->touching);
    rig.gestures.events.clear();

    rig.setAxis(0, 0.6f);
    EXPECT_NE(rig.value(PadRig::cutoff), 0.6f); // only marked so far
    rig.tick();
    EXPECT_FLOAT_EQ(rig.value(PadRig::cutoff), 0.6f);
    EXPECT_TRUE(rig.engine->touching);
    // The touch holds every present target, each gesture begun once.
    EXPECT_EQ(rig.gestures.events, (std::vector<int>{0, 1, 2, 3}));
    const auto moved = rig.engine->lastMoveMs;

    rig.ms = moved + 400 - 16;
    rig.tick();
    EXPECT_TRUE(rig.engine->touching);
    rig.ms = moved + 401 - 16;
    rig.tick();
    EXPECT_FALSE(rig.engine->touching);
    EXPECT_EQ(rig.gestures.events, (std::vector<int>{0, 1, 2, 3, -1, -2, -3, -4}));
}

TEST(PadMotion, AxesSharingATargetAndTinyChanges)
{
    PadRig rig;
    rig.engine->set("t1", "cutoff"); // X and Y both on CUTOFF
    rig.setAxis(0, 0.3f);
    rig.setAxis(1, 0.9f);
    rig.tick();
    EXPECT_FLOAT_EQ(rig.value(PadRig::cutoff), 0.9f); // the later axis wins

    const int revision = rig.engine->revision;
    rig.setAxis(2, 0.0f + 5.0e-7f);
    rig.tick();
    EXPECT_EQ(rig.engine->revision, revision);
    EXPECT_EQ(rig.value(PadRig::filterDrive), 0.0f);
}

TEST(PadMotion, CornerBlend)
{
    const struct
    {
        const char* name;
        float x, y;
        bool sharedCorner; // CUTOFF also on corner 3, pushed down
        float cutoff, drive, resonance, heat;
    } cases[] = {
        // Starts: CUTOFF 0.2, DRIVE 0.4, RESONANCE 0.6, HEAT 0.8.
        {"on corner 0", 0.0f, 1.0f, false, 1.0f, 0.4f, 0.6f, 0.8f},
        {"in the middle", 0.5f, 0.5f, false, 0.4f, 0.55f, 0.7f, 0.85f},
        {"shared, corner 0", 0.0f, 1.0f, true, 1.0f, 0.4f, 0.6f, 0.8f},
        {"shared, corner 3", 1.0f, 0.0f, true, 0.0f, 0.4f, 0.6f, 0.8f},
        {"shared, middle", 0.5f, 0.5f, true, 0.2f + 0.8f / 4 - 0.2f / 4, 0.55f, 0.7f, 0.8f},
    };
    for (const auto& c : cases)
    {
        PadRig rig;
        auto t = PadRig::cornerMelt();
        if (c.sharedCorner)
        {
            t.corner[3] = "cutoff";
            t.down[3] = true;
        }
        rig.engine->applyTemplate(t, false);
        const float starts[] = {0.2f, 0.6f, 0.4f, 0.0f, 0.8f}; // by target position
        for (int k = 0; k < 5; ++k)
            rig.target(k).setValueNotifyingHost(starts[k]);
        // The touch opens at the first move and keeps the start values.
        rig.setAxis(0, 0.25f);
        rig.setAxis(1, 0.75f);
        rig.tick();
        rig.setAxis(0, c.x);
        rig.setAxis(1, c.y);
        rig.tick();
        EXPECT_NEAR(rig.value(PadRig::cutoff), c.cutoff, 1.0e-6f) << c.name;
        EXPECT_NEAR(rig.value(PadRig::filterDrive), c.drive, 1.0e-6f) << c.name;
        EXPECT_NEAR(rig.value(PadRig::resonance), c.resonance, 1.0e-6f) << c.name;
        EXPECT_NEAR(rig.value(PadRig::heat), c.heat, 1.0e-6f) << c.name;
    }
}

TEST(PadMotion, CornerModeIgnoresZAndWButStillTouches)
{
    PadRig rig;
    rig.engine->applyTemplate(PadRig::cornerMelt(), false);
    const float cutoff = rig.value(PadRig::cutoff);
    rig.setAxis(2, 0.7f);
    rig.setAxis(3, 0.3f);
    rig.tick();
    EXPECT_EQ(rig.value(PadRig::cutoff), cutoff);
    EXPECT_EQ(rig.value(PadRig::envAmount), 0.0f);
    EXPECT_TRUE(rig.engine->touching);
    rig.tick(401);
    EXPECT_FALSE(rig.engine->touching);
}

TEST(PadMotion, PadOffMovesNothingButCounts)
{
    PadRig rig;
    rig.engine->set("on", false);
    const int revision = rig.engine->revision;
    const float cutoff = rig.value(PadRig::cutoff);
    rig.setAxis(0, 0.9f);
    rig.tick();
    EXPECT_EQ(rig.value(PadRig::cutoff), cutoff);
    EXPECT_FALSE(rig.engine->touching);
    EXPECT_GT(rig.engine->revision, revision);

    // Nor does the drive run.
    rig.engine->setDrive(true);
    rig.tick(200);
    rig.tick(200);
    EXPECT_FLOAT_EQ(rig.axis(0), 0.9f);
}

TEST(PadMotion, QuietIgnoresAxisChanges)
{
    PadRig rig;
    rig.engine->quiet = true;
    rig.setAxis(0, 0.9f);
    rig.engine->quiet = false;
    rig.tick();
    EXPECT_NE(rig.value(PadRig::cutoff), 0.9f);
}

TEST(PadMotion, ListenerNeverAllocates)
{
    PadRig rig;
    const juce::String id = "padZ";
    const juce::String other = "cutoff";
    vorl::test::AllocationScope scope;
    rig.engine->parameterChanged(id, 0.5f);
    rig.engine->parameterChanged(other, 0.5f);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_TRUE(rig.engine->axisDirty[2].load());
}

TEST(PadMotion, ReplacedStateResyncsWithoutMovingTargets)
{
    PadRig rig;
    rig.setAxis(0, 0.3f);
    rig.tick();
    ASSERT_TRUE(rig.engine->touching);
    rig.gestures.events.clear();

    auto next = rig.state.copyState();
    for (auto child : next)
        if (child["id"].toString() == "padX")
            child.setProperty("value", 0.8f, nullptr);
    const float cutoff = rig.value(PadRig::cutoff);
    rig.state.replaceState(next);
    ASSERT_FLOAT_EQ(rig.axis(0), 0.8f);
    rig.tick();
    EXPECT_FALSE(rig.engine->touching);
    EXPECT_TRUE(rig.gestures.events.empty()); // dropped, not ended
    EXPECT_EQ(rig.value(PadRig::cutoff), cutoff);
    EXPECT_FLOAT_EQ(rig.engine->axisSeen[0], 0.8f);
    EXPECT_EQ(rig.engine->driveCentre, (juce::Point<float>{0.8f, 0.5f}));
    // The new tree keeps its PAD node; the engine reads from it.
    EXPECT_EQ(rig.engine->axisTarget(0), PadRig::cutoff);
}

TEST(PadMotion, DriveFreePhaseFromTheClockAndHostPhaseFromTheSong)
{
    PadRig rig; // X, Y at 0.5; "1 BAR" at 120 BPM: one cycle in 2 s
    rig.engine->setDrive(true);
    rig.engine->set("size", 0.7f);
    rig.tick(); // the first tick measures no time
    EXPECT_NEAR(rig.axis(0), 0.85f, 1.0e-5f);
    EXPECT_NEAR(rig.axis(1), 0.5f, 1.0e-5f);
    rig.tick(250);
    rig.tick(250);
    EXPECT_NEAR(rig.engine->drivePhase, 0.25, 1.0e-9);
    EXPECT_NEAR(rig.axis(0), 0.5f, 1.0e-5f);
    EXPECT_NEAR(rig.axis(1), 0.85f, 1.0e-5f);
    // The targets follow the drive's writes one tick later.
    const float y = rig.axis(1);
    EXPECT_NE(rig.value(PadRig::resonance), y);
    rig.tick();
    EXPECT_FLOAT_EQ(rig.value(PadRig::resonance), y);

    // A blocked message thread advances the phase by 0.25 s at most.
    const double before = rig.engine->drivePhase;
    rig.tick(5000);
    EXPECT_NEAR(rig.engine->drivePhase - before, 0.25 / 2.0, 1.0e-9);

    // A playing host: the song position gives the phase, the free phase
    // stands still.
    rig.engine->ppq = 6.0;
    rig.engine->playing = true;
    const double free = rig.engine->drivePhase;
    rig.tick(100);
    EXPECT_EQ(rig.engine->drivePhase, free);
    EXPECT_NEAR(rig.axis(0), 0.15f, 1.0e-5f); // phase 1.5
    EXPECT_NEAR(rig.axis(1), 0.5f, 1.0e-5f);

    // A hand on the pad pauses the drive.
    rig.engine->playing = false;
    rig.engine->handDown = true;
    rig.tick(100);
    EXPECT_EQ(rig.engine->drivePhase, free);
}

TEST(PadMotion, NonFiniteHostTempoWritesNoAxis)
{
    PadRig rig;
    rig.engine->setDrive(true);
    rig.tick();
    rig.engine->bpm = std::numeric_limits<double>::infinity();
    rig.tick(16);
    EXPECT_TRUE(std::isfinite(rig.axis(0)));
    EXPECT_TRUE(std::isfinite(rig.axis(1)));
}

TEST(PadMotion, DriveSwitchIsOneStepAndKeepsTheTouchWhileDriving)
{
    PadRig rig;
    rig.undo.beginNewTransaction("DRIVE");
    rig.engine->setDrive(true);
    rig.engine->setDrive(true);
    EXPECT_EQ(rig.undo.getNumActionsInCurrentTransaction(), 1);

    rig.tick();
    rig.tick();
    ASSERT_TRUE(rig.engine->touching); // the drive moved X
    rig.tick(300);
    rig.tick(300);
    EXPECT_TRUE(rig.engine->touching); // never times out while driving
    rig.engine->setDrive(false);
    EXPECT_FALSE(rig.engine->touching);
    EXPECT_FALSE(rig.engine->isDriveOn());
}

TEST(PadMotion, DriftGlidesBetweenGoalsNearTheCentre)
{
    PadRig rig;
    rig.setAxis(0, 0.8f);
    rig.engine->set("shape", vorl::pad::drift);
    rig.engine->set("size", 0.6f);
    rig.engine->set("rate", 0); // a quarter cycle every 125 ms at 120 BPM
    rig.engine->setDrive(true);
    rig.tick();
    EXPECT_FLOAT_EQ(rig.axis(0), 0.8f); // the first segment starts on the centre
    EXPECT_FLOAT_EQ(rig.axis(1), 0.5f);
    EXPECT_EQ(rig.engine->driftFrom, (juce::Point<float>{0.8f, 0.5f}));

    int segments = 0;
    int last = rig.engine->driftSegment;
    for (int i = 0; i < 2000; ++i)
    {
        rig.tick(37);
        segments += rig.engine->driftSegment != last ? 1 : 0;
        last = rig.engine->driftSegment;
        const auto goal = rig.engine->driftTo;
        ASSERT_LE(goal.x, 1.0f);
        ASSERT_GE(goal.x, 0.8f - 0.3f - 1.0e-6f);
        ASSERT_LE(std::abs(goal.y - 0.5f), 0.3f + 1.0e-6f);
        ASSERT_GE(rig.axis(0), 0.5f - 1.0e-6f);
        ASSERT_LE(std::abs(rig.axis(1) - 0.5f), 0.3f + 1.0e-6f);
    }
    EXPECT_GT(segments, 400);
}

TEST(PadMotion, WindowsLowerOnceWhileInactive)
{
    PadRig rig;
    std::vector<bool> calls; // what the window hook was asked: true lowers, false raises
    rig.engine->windowLowering = [&calls](bool lower) { calls.push_back(lower); };
    rig.active = false;
    rig.tick();
    EXPECT_TRUE(rig.engine->lowered);
    rig.tick();
    EXPECT_TRUE(rig.engine->lowered);
    rig.active = true;
    rig.tick();
    EXPECT_FALSE(rig.engine->lowered);
    rig.tick();
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

} // namespace
