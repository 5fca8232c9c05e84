// THE KARVELIN's idle skip: a silent engine writes silence without running its
// voices' bus, decimators and effects, and is heard again the moment a note or
// the winds bring something. Each test drives one engine with the skip and
// one without it (`idleSkip` false renders every block in full).

#include "engines/karvelin/Engine.h"
#include "engines/karvelin/ParamIndex.h"
#include "support/AllocationCounter.h"
#include "support/KarvelinDriver.h"

#include "engines/freskavi/WindParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

namespace param = vorl::karvelin::param;

using vorl::karvelin::Engine;
using vorl::test::KarvelinDriver;

constexpr int kChunk = 64;
constexpr int kSeq = vorl::karvelin::param::seqOn;
constexpr int kNorteCutoff = vorl::karvelin::param::wind(0, vorl::freskavi::slotCutoff);
constexpr int kRowNorteCutoff = 42;

// ECHO and SPACE on with tails that take a few seconds to die, the lanes off.
void tailSound(KarvelinDriver& d)
{
    d.set(kSeq, 0.0f);
    d.set(param::echoOn, 1.0f);
    d.set(param::echoFeedback, 0.6f);
    d.set(param::spaceOn, 1.0f);
    d.set(param::spaceDecay, 3.0f);
}

void chord(KarvelinDriver& d, bool on)
{
    for (int note : {48, 55, 60, 63})
        on ? d.noteOn(note, 110) : d.noteOff(note);
}

std::vector<float> channel(const juce::AudioBuffer<float>& b, int c)
{
    return {b.getReadPointer(c), b.getReadPointer(c) + b.getNumSamples()};
}

// Until the skip takes over, the two engines render the same bits; from then
// on the skipping one writes silence while the full one is already far below
// hearing: the tails are never cut while they can be heard.
TEST(Idle, TailsPlayOutBeforeTheSkipTakesOver)
{
    KarvelinDriver skip, full;
    full->idleSkip = false;
    for (auto* d : {&skip, &full})
    {
        tailSound(*d);
        chord(*d, true);
        d->render(24000);
        chord(*d, false);
    }

    int idleFrom = -1;
    float loudestAfter = 0.0f;
    for (int chunk = 0; chunk < 60 * 48000 / kChunk; ++chunk)
    {
        const auto a = channel(skip.render(kChunk), 0);
        const auto b = channel(full.render(kChunk), 0);
        if (idleFrom < 0 && skip->idle)
            idleFrom = chunk;
        if (idleFrom < 0)
        {
            ASSERT_EQ(a, b) << "chunk " << chunk;
            continue;
        }
        for (int i = 0; i < kChunk; ++i)
        {
            ASSERT_EQ(a[static_cast<std::size_t>(i)], 0.0f);
            loudestAfter = std::max(loudestAfter, std::abs(b[static_cast<std::size_t>(i)]));
        }
        if (chunk > idleFrom + 48000 / kChunk)
            break;
    }
    ASSERT_GE(idleFrom, 0) << "the skip never took over";
    EXPECT_GT(idleFrom, 2 * 48000 / kChunk); // the tails last seconds
    EXPECT_LT(loudestAfter, 1e-6f);          // -120 dB: what the skip left out
}

// A note, or the winds, after a long silence sound exactly as on an engine
// with the same past that was reset instead, and nothing allocates on the way
// in or out.
TEST(Idle, RestartsExactlyAsAfterAReset)
{
    for (const bool byWinds : {false, true})
    {
        SCOPED_TRACE(byWinds ? "the winds" : "a note");
        KarvelinDriver skip, reference;
        reference->idleSkip = false;
        for (auto* d : {&skip, &reference})
        {
            tailSound(*d);
            chord(*d, true);
            d->render(12000);
            chord(*d, false);
            d->render(kChunk);
        }

        vorl::test::AllocationScope allocations;
        int silentChunks = 0;
        for (int chunk = 0; chunk < 40 * 48000 / kChunk && silentChunks < 1000; ++chunk)
        {
            skip.render(kChunk);
            reference.render(kChunk);
            silentChunks = skip->idle ? silentChunks + 1 : 0;
        }
        ASSERT_EQ(silentChunks, 1000);
        EXPECT_EQ(allocations.count(), 0u);
        reference->reset();

        for (auto* d : {&skip, &reference})
        {
            if (byWinds)
            {
                d->windMain.setSize(2, 24000);
                for (int i = 0; i < 24000; ++i)
                    for (int c = 0; c < 2; ++c)
                        d->windMain.setSample(c, i, 0.3f * std::sin(0.05f * static_cast<float>(i)));
            }
            else
            {
                d->noteOn(67, 90);
            }
        }
        const auto a = skip.render(24000);
        const auto b = reference.render(24000);
        EXPECT_FALSE(skip->idle);
        EXPECT_GT(a.getMagnitude(0, 24000), 0.05f);
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(channel(a, c), channel(b, c)) << c;
    }
}

// A silent engine keeps its last block's modulated values while nothing they
// follow from moves. What does move (a value, the wheel, at a chunk's start or
// inside it) is heard and passed to the winds exactly as by an engine that
// maps every block afresh: here one fed 16 samples at a time that forgets the
// kept values before each.
TEST(Idle, WhatMovesInSilenceIsNotMissed)
{
    KarvelinDriver kept, fresh;
    for (auto* d : {&kept, &fresh})
    {
        d->set(param::wheelDest, static_cast<float>(kRowNorteCutoff));
        d->set(param::wheelAmount, 0.4f);
    }

    struct Move
    {
        int chunk;
        int sample; // inside the chunk
        int what;   // a wheel position (CC 1), kCutoffMove, or a note as -1 - note
    };
    constexpr int kCutoffMove = 1000;
    const Move moves[] = {
        {50, 0, 64},           // the wheel at a chunk's start
        {120, 20, 127},        // in its second block
        {200, 0, kCutoffMove}, // CUTOFF
        {200, 40, 10},         // and the wheel in the same chunk
        {250, 50, 90},         // the wheel alone again, late in a chunk
        {300, 0, kCutoffMove}, // CUTOFF again
        {300, 33, -1 - 60},    // and a note a few blocks in
    };
    const auto play = [](KarvelinDriver& d, const Move& m, int sample)
    {
        if (m.what == kCutoffMove)
            d.set(param::cutoff, d.get(param::cutoff) * 0.5f);
        else if (m.what < 0)
            d.noteOn(-1 - m.what, 100, sample);
        else
            d.controller(1, m.what, sample);
    };

    constexpr int kPiece = 16;
    for (int chunk = 0; chunk < 400; ++chunk)
    {
        for (const Move& m : moves)
            if (m.chunk == chunk)
                play(kept, m, m.sample);
        const auto a = channel(kept.render(kChunk), 0);

        std::vector<float> b;
        for (int start = 0; start < kChunk; start += kPiece)
        {
            for (const Move& m : moves)
                if (m.chunk == chunk && m.sample >= start && m.sample < start + kPiece)
                    play(fresh, m, m.sample - start);
            fresh->settled = {};
            const auto piece = channel(fresh.render(kPiece), 0);
            b.insert(b.end(), piece.begin(), piece.end());
        }

        ASSERT_EQ(a, b) << "chunk " << chunk;
        ASSERT_EQ(kept->windMod[kNorteCutoff], fresh->windMod[kNorteCutoff]) << "chunk " << chunk;
        if (chunk == 299)
        {
            EXPECT_TRUE(kept->idle);
            EXPECT_NE(kept->windMod[kNorteCutoff], 0.0f);
        }
    }
    EXPECT_FALSE(kept->idle);
}

// The scope shows the silence the skip writes, also over what a note left in
// the ring before it.
TEST(Idle, TheScopeFallsSilent)
{
    KarvelinDriver d;
    d.noteOn(60, 100);
    d.render(12000);
    d.noteOff(60);
    int chunks = 0;
    while (!d->idle && chunks++ < 10 * 48000 / kChunk)
        d.render(kChunk);
    ASSERT_TRUE(d->idle);
    d.render(48000);

    vorl::karvelin::View view;
    d->copyView(view);
    for (float x : view.scope)
        ASSERT_EQ(x, 0.0f);
}

// While idle the lanes still step with the host and move the winds: the
// offsets they leave are those of an engine that renders in full.
TEST(Idle, LanesKeepMovingTheWinds)
{
    KarvelinDriver skip, full;
    full->idleSkip = false;
    for (auto* d : {&skip, &full})
    {
        d->set(kSeq, 1.0f);
        d->set(vorl::karvelin::param::lane(0, vorl::karvelin::param::laneDest),
               static_cast<float>(kRowNorteCutoff));
        d->set(vorl::karvelin::param::lane(0, vorl::karvelin::param::laneAmount), -0.75f);
        for (int s = 0; s < 32; ++s)
            d->set(vorl::karvelin::param::stepValue(0, s), static_cast<float>(s % 5) / 4.0f);
        d->host.hosted = true;
        d->host.playing = true;
    }
    bool moved = false;
    for (int chunk = 0; chunk < 2000; ++chunk)
    {
        skip.render(kChunk);
        full.render(kChunk);
        ASSERT_EQ(skip->windMod[kNorteCutoff], full->windMod[kNorteCutoff]) << chunk;
        moved = moved || skip->windMod[kNorteCutoff] != 0.0f;
    }
    EXPECT_TRUE(skip->idle);
    EXPECT_TRUE(moved);
}

} // namespace
