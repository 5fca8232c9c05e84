// Input bounds of THE KARVELIN: every one of the 619 values driven to its
// minimum, its maximum and to noise over its range while a chord plays, then
// whole value arrays at their ends and at random. The output must stay finite
// and inside full scale, and so must what the views and the winds read back.

#include "engines/karvelin/Engine.h"
#include "engines/karvelin/Params.h"
#include "engines/karvelin/View.h"
#include "support/KarvelinDriver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using vorl::karvelin::Engine;
using vorl::karvelin::getParamSpec;
using vorl::karvelin::kNumParams;
using vorl::test::KarvelinDriver;

constexpr int kChunk = 64;

class Bounds : public ::testing::Test
{
protected:
    Bounds()
    {
        // The winds play noise into both of THE KARVELIN's inputs, so the
        // wind paths are driven too whenever a value routes them.
        juce::Random noise(3);
        for (auto* buffer : {&d.windMain, &d.windToFilter})
        {
            buffer->setSize(2, kChunk);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kChunk; ++i)
                    buffer->setSample(c, i, noise.nextFloat() - 0.5f);
        }
        for (int i = 0; i < kNumParams; ++i)
            defaults[static_cast<std::size_t>(i)] = d.get(i);
    }

    void playChord()
    {
        for (int note : {36, 60, 67, 72, 91})
            d.noteOn(note, 100);
        d.pitchWheel(12000);
        d.controller(1, 100);
    }

    // One chunk, checked. Returns false at the first fault so a broken row
    // reports once.
    bool renderChecked(const juce::String& what)
    {
        const auto& out = d.render(kChunk);
        for (int c = 0; c < out.getNumChannels(); ++c)
            for (int i = 0; i < kChunk; ++i)
            {
                const float x = out.getSample(c, i);
                if (!std::isfinite(x) || std::abs(x) > 1.0f)
                {
                    ADD_FAILURE() << what << ": sample " << i << " of channel " << c << " is " << x;
                    return false;
                }
            }

        vorl::karvelin::View v;
        d->copyView(v);
        bool ok = std::isfinite(v.outPeak) && std::isfinite(v.glow) && std::isfinite(v.layerMeter) &&
                  v.outPeak <= 1.0f;
        for (int n = 0; n < 4; ++n)
            ok = ok && v.laneStep[n] >= 0 && v.laneStep[n] < 32 && std::isfinite(v.laneValue[n]);
        for (float m : d->windMod)
            ok = ok && std::isfinite(m);
        if (!ok)
            ADD_FAILURE() << what << ": the snapshot or the wind offsets went out of range";
        return ok;
    }

    KarvelinDriver d;
    Engine::ValueArray defaults{};
};

TEST_F(Bounds, EveryValueAtItsEndsAndAsNoise)
{
    juce::Random random(11);
    for (int index = 0; index < kNumParams; ++index)
    {
        const auto& spec = getParamSpec(index);
        d.values = defaults;
        d->reset();
        playChord();

        const juce::String row = "value " + juce::String(index) + " (" + spec.id + ") at its ";
        bool ok = true;
        d.set(index, spec.min);
        for (int k = 0; k < 6 && ok; ++k)
            ok = renderChecked(row + "minimum");
        d.set(index, spec.max);
        for (int k = 0; k < 6 && ok; ++k)
            ok = renderChecked(row + "maximum");
        for (int k = 0; k < 8 && ok; ++k)
        {
            d.set(index, spec.min + (spec.max - spec.min) * random.nextFloat());
            ok = renderChecked(row + "noise");
        }
    }
}

TEST_F(Bounds, WholeArraysAtTheEndsAndAtRandom)
{
    juce::Random random(23);
    for (int round = 0; round < 64; ++round)
    {
        d.values = defaults;
        d->reset();
        playChord();

        // Rounds 0 and 1 put every value at its minimum or maximum, the rest
        // roll each value anew every few chunks.
        for (int chunk = 0; chunk < 160; ++chunk)
        {
            if (round < 2 ? chunk == 0 : chunk % 16 == 0)
                for (int i = 0; i < kNumParams; ++i)
                {
                    const auto& spec = getParamSpec(i);
                    const float x = round == 0 ? 0.0f : round == 1 ? 1.0f : random.nextFloat();
                    d.set(i, spec.min + (spec.max - spec.min) * x);
                }
            if (chunk % 24 == 12)
                playChord();
            if (!renderChecked("whole array round " + juce::String(round)))
                break;
        }
    }
}

} // namespace
