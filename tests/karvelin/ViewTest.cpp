// THE KARVELIN's display snapshot: the scope's trigger search, the fields the
// audio thread publishes, the voice counts, and copying while another thread
// processes.

#include "engines/karvelin/View.h"
#include "engines/karvelin/Engine.h"
#include "support/KarvelinDriver.h"

#include "engines/karvelin/ParamIndex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace
{

using vorl::karvelin::Engine;
using vorl::karvelin::View;
using vorl::test::KarvelinDriver;

constexpr int kRing = Engine::kScopeSize;

void fillRing(Engine& e, float (*shape)(int))
{
    for (int i = 0; i < kRing; ++i)
        e.scope[i].store(shape(i));
}

int wrap(int i)
{
    return ((i % kRing) + kRing) % kRing;
}

TEST(View, DefaultIsZeroWithSixteenStepLanes)
{
    const View v;
    for (int n = 0; n < 4; ++n)
    {
        EXPECT_EQ(v.laneLength[n], 16);
        EXPECT_EQ(v.laneStep[n], 0);
    }
    EXPECT_EQ(v.scope[0] + v.scope[1023] + v.outPeak + v.glow + v.layerMeter, 0.0f);
    EXPECT_EQ(v.activeVoices + v.gatedVoices, 0);
    EXPECT_FALSE(v.lanesRunning || v.hold);
    EXPECT_EQ(v.noteOnCount, 0);

    // A fresh engine shows the same.
    auto e = std::make_unique<Engine>();
    View copied;
    copied.laneLength[2] = 3;
    copied.hold = true;
    e->copyView(copied);
    EXPECT_EQ(copied.laneLength[2], 16);
    EXPECT_FALSE(copied.hold);
}

// A sine whose period does not divide the ring, so crossings fall anywhere.
float sine(int i)
{
    return std::sin(0.05f * static_cast<float>(i) + 0.3f);
}

TEST(View, ScopeStartsAtTheLatestRisingCrossingOldEnough)
{
    auto e = std::make_unique<Engine>();
    fillRing(*e, sine);

    for (const int w : {0, 1, 1025, 2000, 4095})
    {
        SCOPED_TRACE(w);
        e->scopeWrite.store(w);
        View v;
        e->copyView(v);

        // The search walks back from 1026 samples before the write position;
        // the first pair it meets with a rise through zero starts the trace.
        int expected = -1;
        for (int k = 0; k < 2048 && expected < 0; ++k)
        {
            const int i = wrap(w - 1026 - k);
            if (sine(i) <= 0.0f && sine(wrap(i + 1)) > 0.0f)
                expected = wrap(i + 1);
        }
        ASSERT_GE(expected, 0);
        for (int t = 0; t < 1024; ++t)
            ASSERT_EQ(v.scope[t], sine(wrap(expected + t))) << t;
        EXPECT_GT(v.scope[0], 0.0f);
        EXPECT_LE(sine(wrap(expected - 1)), 0.0f);
    }
}

TEST(View, ScopeWithoutACrossingEndsJustBeforeTheNewest)
{
    // All zeros, all positive (a rise needs a non-positive sample before it),
    // and a ramp whose only crossing lies too close to the write position.
    float (*const shapes[])(int) = {[](int) { return 0.0f; },
                                    [](int i) { return 1.0f + static_cast<float>(i); },
                                    [](int i) { return static_cast<float>(i) - 4000.0f; }};
    for (auto* shape : shapes)
    {
        auto e = std::make_unique<Engine>();
        fillRing(*e, shape);
        for (const int w : {0, 100, 3000})
        {
            SCOPED_TRACE(w);
            e->scopeWrite.store(w);
            View v;
            e->copyView(v);
            for (int t = 0; t < 1024; ++t)
                ASSERT_EQ(v.scope[t], shape(wrap(w - 1025 + t))) << t;
        }
    }
}

TEST(View, CopiesWhatTheLastChunkLeft)
{
    KarvelinDriver d;
    d.set(7, 5.0f);                                  // LANE 1 LENGTH
    d.set(10, 1.0f);                                 // LANE 1 MUTATE
    d.set(vorl::karvelin::param::hold, 1.0f);        // HOLD, which sounds a held low C
    d.set(vorl::karvelin::param::filterDrive, 1.0f); // DRIVE
    for (int i = 0; i < 100; ++i)                    // about two passes of the five steps
        d.render(1024);

    View v;
    d->copyView(v);
    EXPECT_EQ(v.laneLength[0], 5);
    EXPECT_EQ(v.laneLength[1], 16);
    EXPECT_TRUE(v.hold);
    EXPECT_TRUE(v.lanesRunning);
    EXPECT_EQ(v.noteOnCount, 1);
    EXPECT_EQ(v.glow, d->glow);
    EXPECT_EQ(v.outPeak, d->outPeak);
    EXPECT_EQ(v.layerMeter, d->layerMeter);
    EXPECT_GT(v.outPeak, 0.0f);
    for (int n = 0; n < 4; ++n)
    {
        EXPECT_EQ(v.laneStep[n], d->lanes[n].step);
        EXPECT_EQ(v.laneValue[n], d->lanes[n].out);
        EXPECT_EQ(v.laneFlash[n], d->lanes[n].flash);
        for (int s = 0; s < 32; ++s)
            EXPECT_EQ(v.laneMutation[n][s], d->lanes[n].mutation[s]);
    }
    EXPECT_NE(v.laneMutation[0][0], 0.0f); // passes went by with MUTATE at full

    // A reset shows at once, before any further block runs.
    d->reset();
    d->copyView(v);
    EXPECT_EQ(v.outPeak, 0.0f);
    EXPECT_EQ(v.glow, 0.0f);
    EXPECT_EQ(v.activeVoices, 0);
    EXPECT_EQ(v.gatedVoices, 0);
    EXPECT_FALSE(v.lanesRunning);
    EXPECT_EQ(v.laneValue[0], 0.0f);
    EXPECT_EQ(v.laneMutation[0][0], 0.0f);
    EXPECT_EQ(v.layerMeter, d->layerMeter); // the layer meter survives a reset
}

TEST(View, ReleasingVoicesAreActiveButNotGated)
{
    KarvelinDriver d;
    View v;
    d.render(64);
    d->copyView(v);
    EXPECT_EQ(v.activeVoices, 0);
    EXPECT_EQ(v.gatedVoices, 0);

    d.noteOn(60, 100);
    d.noteOn(64, 100);
    d.noteOn(67, 100);
    d.render(64);
    d->copyView(v);
    EXPECT_EQ(v.activeVoices, 3);
    EXPECT_EQ(v.gatedVoices, 3);

    d.noteOff(60);
    d.noteOff(64);
    d.noteOff(67);
    d.render(64);
    d->copyView(v);
    EXPECT_EQ(v.activeVoices, 3);
    EXPECT_EQ(v.gatedVoices, 0);
}

TEST(View, CopyingWhileTheAudioThreadProcessesStaysInRange)
{
    KarvelinDriver d;
    d.set(vorl::karvelin::param::echoOn, 1.0f);  // ECHO
    d.set(vorl::karvelin::param::spaceOn, 1.0f); // SPACE
    d.set(10, 0.5f);                             // LANE 1 MUTATE
    Engine& engine = *d;

    std::atomic<bool> done{false};
    std::atomic<int> copies{0};
    std::atomic<int> bad{0};
    std::thread reader(
        [&]
        {
            View v;
            while (!done.load())
            {
                engine.copyView(v);
                bool ok = v.activeVoices >= 0 && v.activeVoices <= 32 && v.gatedVoices >= 0 &&
                          v.gatedVoices <= 32 && v.outPeak >= 0.0f && v.outPeak < 1.0f && v.noteOnCount >= 0;
                for (int n = 0; n < 4; ++n)
                    ok = ok && v.laneStep[n] >= 0 && v.laneStep[n] < 32 && v.laneLength[n] >= 1 &&
                         v.laneLength[n] <= 32 && v.laneValue[n] >= 0.0f && v.laneValue[n] <= 1.0f;
                for (float x : v.scope)
                    ok = ok && std::abs(x) < 1.0f;
                bad += ok ? 0 : 1;
                ++copies;
            }
        });

    for (int block = 0; block < 300; ++block)
    {
        if (block % 10 == 0)
            d.noteOn(48 + block % 24, 100);
        if (block % 10 == 5)
            d.noteOff(48 + (block - 5) % 24);
        d.render(256);
    }
    // On a loaded machine the reader may not have started yet: keep the
    // engine running until it has read at least a few views against it.
    for (int block = 0; copies.load() < 8 && block < 200000; ++block)
        d.render(256);
    done = true;
    reader.join();

    EXPECT_GT(copies.load(), 0);
    EXPECT_EQ(bad.load(), 0);
}

} // namespace
