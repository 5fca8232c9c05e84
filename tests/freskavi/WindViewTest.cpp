// THE WINDS' display record: the scope's order, the per-wind counts, meters
// and module outputs, the morph sources without a voice, what a missing rack
// shows, and copying it while other threads publish racks and the audio
// thread processes.

#include "engines/freskavi/Engine.h"
#include "engines/freskavi/View.h"
#include "support/WindDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{

using namespace vorl::freskavi;
using vorl::test::WindDriver;

TEST(WindView, ScopeShowsTheLastSamplesOldestFirst)
{
    WindDriver d;
    d.noteOn(60, 100);
    const auto& out = d.render(64);
    View v = d.copyView();

    // Freshly prepared: zeros before the chunk's own 64 samples.
    for (int i = 0; i < View::kScopeSize - 64; ++i)
        ASSERT_EQ(v.scope[i], 0.0f) << i;
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(v.scope[View::kScopeSize - 64 + i], (out.getSample(0, i) + out.getSample(1, i)) * 0.5f)
            << i;

    // Across the ring's wrap the last entry is still the chunk's last sample.
    for (int i = 0; i < 80; ++i)
        d.render(64);
    const auto& last = d.render(40);
    v = d.copyView();
    EXPECT_EQ(v.scope[View::kScopeSize - 1], (last.getSample(0, 39) + last.getSample(1, 39)) * 0.5f);
    EXPECT_EQ(v.scope[View::kScopeSize - 40], (last.getSample(0, 0) + last.getSample(1, 0)) * 0.5f);
    EXPECT_EQ(v.peak, d->peak);
}

TEST(WindView, CountsHeldNotesAndVoicesPerWind)
{
    WindDriver d;
    d.setWind(0, slotVoiceMode, 1); // MONO: three keys on the stack, one line
    d.setWind(1, slotOn, 1);
    d.setWind(1, slotArpOn, 1);
    d.setWind(2, slotOn, 1);
    d.setWind(2, slotKeyLow, 100); // takes none of them
    for (int note : {48, 52, 55})
        d.noteOn(note, 100);
    d.render(64);

    const View v = d.copyView();
    EXPECT_EQ(v.held[0], 3);
    EXPECT_EQ(v.held[1], 3);
    EXPECT_EQ(v.held[2], 0);
    EXPECT_EQ(v.voices[0], 1);
    EXPECT_EQ(v.voices[1], 1) << "the arpeggio plays one step at a time";
    EXPECT_EQ(v.voices[2], 0);
    EXPECT_EQ(v.noteOns, 3);
}

TEST(WindView, WindPeaksFallBySevenTenthsPerRecord)
{
    WindDriver d;
    d.render(64);
    d->layers[2].peak = 1.0f;
    float expected = 1.0f;
    for (int record = 0; record < 4; ++record)
    {
        d.render(64);
        EXPECT_FLOAT_EQ(d.copyView().peaks[2], expected);
        expected *= 0.7f;
        EXPECT_FLOAT_EQ(d->layers[2].peak, expected);
    }

    // No record, no fall.
    {
        const juce::SpinLock::ScopedLockType lock(d->viewLock);
        d.render(64);
    }
    EXPECT_FLOAT_EQ(d->layers[2].peak, expected);
}

TEST(WindView, ModulesShowTheNewestVoiceOfTheirWind)
{
    WindDriver d;
    d.noteOn(48, 100);
    d.render(64);
    d.noteOn(60, 100);
    d.render(64);

    const View v = d.copyView();
    const auto& layer = d->live->layers[0];
    ASSERT_EQ(v.moduleCount[0], layer.count);
    const Engine::Voice* newest = nullptr;
    for (const auto& voice : d->voices)
        if (voice.active && voice.note == 60)
            newest = &voice;
    ASSERT_NE(newest, nullptr);
    for (int m = 0; m < layer.count; ++m)
    {
        EXPECT_EQ(v.moduleIds[0][m], layer.modules[static_cast<size_t>(m)].id);
        EXPECT_EQ(v.moduleOut[0][m], newest->mods[m].out[0]);
    }
    for (int g = 0; g < 8; ++g)
        EXPECT_EQ(v.morph[g], newest->morph[g]);

    // A wind with no voice lists its modules with outputs 0.
    EXPECT_EQ(v.moduleCount[3], 9);
    for (int m = 0; m < 9; ++m)
    {
        EXPECT_EQ(v.moduleIds[3][m], m + 1);
        EXPECT_EQ(v.moduleOut[3][m], 0.0f);
    }
}

TEST(WindView, WithoutARackModulesVanishButNotesGoOn)
{
    WindDriver d(48000.0, false);
    d.set(paramHold, 1);
    d.setWind(0, slotVoiceMode, 1);
    d.controller(1, 127);
    d.set(paramMorph1Source, 1);     // VELOCITY, which needs a voice
    d.set(paramMorph1Source + 1, 0); // WHEEL
    d.render(64);
    View v = d.copyView();
    EXPECT_EQ(v.moduleCount[0] + v.moduleCount[1] + v.moduleCount[2] + v.moduleCount[3], 0);
    EXPECT_EQ(v.morph[0], 0.0f);
    EXPECT_EQ(v.morph[1], 1.0f);
    EXPECT_TRUE(v.hold);

    d.noteOn(60, 100);
    d.noteOn(127, 100);
    d.host.hosted = true;
    d.host.bpm = 96.0;
    d.render(64);
    v = d.copyView();
    EXPECT_EQ(v.noteOns, 2);
    EXPECT_EQ(v.voices[0], 1);
    EXPECT_EQ(v.held[0], 2);
    EXPECT_EQ(v.bpm, 96.0);
    EXPECT_EQ(v.moduleCount[0], 0);

    // A rack with fewer modules leaves the old ids beyond its count.
    d.publish();
    d.render(64);
    Rack small = makeDefaultRack();
    small.patches[0].modules.resize(3);
    small.patches[0].cables.clear();
    d.publish(small);
    d.render(64);
    v = d.copyView();
    EXPECT_EQ(v.moduleCount[0], 3);
    EXPECT_EQ(v.moduleIds[0][8], 9);
}

// Racks handed over from one thread and the record copied on another while
// the audio thread processes; the ThreadSanitizer stage runs it ("Thread" in
// its name).
TEST(WindView, ThreadsPublishingRacksAndCopyingViewsRaceNothingAgainstProcess)
{
    WindDriver d;
    d.setWind(1, slotOn, 1);
    d.setWind(1, slotArpOn, 1);
    d.render(64); // the record at the winds' own tempo from here on

    std::atomic<bool> done{false};
    std::atomic<int> copies{0}, published{0}, bad{0};

    std::thread reader(
        [&]
        {
            while (!done.load())
            {
                const View v = d.copyView();
                bool ok = std::abs(v.peak) < 1.0f && v.noteOns >= 0 && v.bpm == 110.0;
                for (int w = 0; w < kNumWinds; ++w)
                    ok = ok && v.voices[w] >= 0 && v.voices[w] <= Engine::kNumVoices &&
                         v.moduleCount[w] >= 0 && v.moduleCount[w] <= kMaxModules;
                bad += ok ? 0 : 1;
                ++copies;
            }
        });

    // The message thread's part: new racks, and freeing what the audio
    // side no longer reads.
    std::thread publisher(
        [&]
        {
            Rack rack = makeDefaultRack();
            while (!done.load())
            {
                rack.patches[0].modules[2].p[3] = static_cast<float>(published.load() % 50);
                d.publish(rack);
                d.prune();
                ++published;
                std::this_thread::yield();
            }
        });

    const auto play = [&d](int block)
    {
        if (block % 8 == 0)
            d.noteOn(48 + block % 24, 100);
        if (block % 8 == 4)
            d.noteOff(48 + (block - 4) % 24);
        d.render(256);
    };
    for (int block = 0; block < 200; ++block)
        play(block);
    // On a loaded machine the other threads may start late: keep processing
    // until both have done some work against it.
    for (int block = 200; (copies.load() < 8 || published.load() < 8) && block < 200000; ++block)
        play(block);

    done = true;
    reader.join();
    publisher.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_GE(copies.load(), 8);
    EXPECT_GE(published.load(), 8);
}

} // namespace
