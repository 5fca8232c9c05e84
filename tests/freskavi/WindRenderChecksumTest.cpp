// Pins the exact sound of dense racks: four 32-module patches of every module
// type, with knobs drawn across their ranges, crossing cables, cycles and
// front LFO routes, played through the whole chunk path. A checksum of the
// output samples and of every sounding voice's module outputs after each
// block must match the stored one, so speed work on the renderer cannot
// change a single bit of the sound unnoticed.
//
// The stored sums belong to this platform's maths library; a different libm
// may round sin, exp2 or tanh differently and needs new sums.

#include "engines/freskavi/ModuleRender.h"
#include "engines/freskavi/ModuleSpec.h"
#include "engines/freskavi/RackCompiler.h"
#include "engines/freskavi/WindParams.h"
#include "support/WindDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace vorl::freskavi;
using vorl::test::WindDriver;

namespace
{

// FNV-1a over the bit patterns of floats.
struct Checksum
{
    std::uint64_t value = 1469598103934665603ull;

    void add(float x) noexcept
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &x, sizeof bits);
        for (int i = 0; i < 4; ++i)
        {
            value ^= (bits >> (8 * i)) & 0xffu;
            value *= 1099511628211ull;
        }
    }
};

// 32 modules: KEYBOARD first, OUT last, between them all 33 types in an
// order that shifts with the seed; knobs anywhere in their ranges; ordinary
// cables, each module's output into the next few (so the chain reaches OUT)
// and `extra` random ones (cycles included); and five front LFO routes.
Patch makeDensePatch(int seed, int extra)
{
    juce::Random random(seed);
    Patch patch;
    for (int i = 0; i < kMaxModules; ++i)
    {
        const int type =
            i == 0 ? kKeyboard : (i == kMaxModules - 1 ? kOut : (i * 13 + seed * 7) % kNumModuleTypes);
        auto module = makeModule(patch, static_cast<ModuleType>(type), 0.0f, 0.0f, kRoleNone);
        const auto& spec = getModuleSpec(type);
        for (int k = 0; k < spec.numKnobs; ++k)
            if (random.nextInt(3) != 0)
                module.p[static_cast<size_t>(k)] = modFromKnob(type, k, random.nextFloat());
        patch.modules.push_back(module);
    }

    const auto connect = [&patch](int a, int ap, int b, int bp, float amount, int front)
    {
        const auto& source = getModuleSpec(patch.modules[static_cast<size_t>(a)].type);
        const auto& dest = getModuleSpec(patch.modules[static_cast<size_t>(b)].type);
        if (source.numOutputs == 0 || dest.numInputs == 0)
            return;
        const int ida = patch.modules[static_cast<size_t>(a)].id;
        const int idb = patch.modules[static_cast<size_t>(b)].id;
        ap %= source.numOutputs;
        bp %= dest.numInputs;
        if (front < 0 && !canConnect(patch, ida, ap, idb, bp))
            return;
        patch.cables.push_back({ida, ap, idb, bp, amount, false, front});
    };

    for (int i = 0; i + 1 < kMaxModules; ++i)
        connect(i, random.nextInt(4), i + 1 + random.nextInt(std::min(3, kMaxModules - 1 - i)),
                random.nextInt(4), random.nextFloat() * 2.0f - 0.5f, -1);
    for (int n = 0; n < extra; ++n)
        connect(random.nextInt(kMaxModules), random.nextInt(4), random.nextInt(kMaxModules),
                random.nextInt(4), random.nextFloat() * 4.0f - 2.0f, -1);

    // Front routes come from the patch's first LFO.
    for (int i = 0; i < kMaxModules; ++i)
        if (patch.modules[static_cast<size_t>(i)].type == kLfo)
        {
            for (int front = 1; front <= 5; ++front)
                connect(i, 0, random.nextInt(kMaxModules), random.nextInt(4),
                        random.nextFloat() * 2.0f - 1.0f, front);
            break;
        }
    return patch;
}

// Two winds on dense patches with a front LFO destination each, a phrase of
// notes with bend, wheel and pressure, released halfway; the checksum of
// everything rendered, and the loudest output sample.
std::uint64_t renderDense(int seed, int extra, float& peak)
{
    WindDriver d(48000.0, false);
    d.rack.patches[0] = makeDensePatch(seed, extra);
    d.rack.patches[1] = makeDensePatch(seed + 100, extra);
    d.publish();
    for (int w = 0; w < 2; ++w)
    {
        d.setWind(w, slotOn, 1.0f);
        d.setWind(w, slotLfoDest, static_cast<float>((seed + 2 * w) % 6));
        d.setWind(w, slotLfoAmount, 0.7f);
    }

    Checksum sum;
    constexpr int kBlock = 192;
    for (int b = 0; b < 60; ++b)
    {
        if (b == 0)
            for (int k = 0; k < 4; ++k)
                d.noteOn(48 + 5 * k + seed, 60 + 15 * k, 16 * k + 3);
        if (b == 10)
        {
            d.add(juce::MidiMessage::pitchWheel(1, 12000), 40);
            d.controller(1, 90, 70);
            d.add(juce::MidiMessage::channelPressureChange(1, 80), 100);
        }
        if (b == 30)
            for (int k = 0; k < 4; ++k)
                d.noteOff(48 + 5 * k + seed, 20 * k);

        const auto& out = d.render(kBlock);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
            {
                sum.add(out.getReadPointer(c)[i]);
                peak = std::max(peak, std::abs(out.getReadPointer(c)[i]));
            }
        for (const auto& voice : d->voices)
            if (voice.active)
                for (const auto& state : voice.mods)
                    for (const float value : state.out)
                        sum.add(value);
    }
    return sum.value;
}

// The many-cable rack is there for the renderer's path that reads compiled
// inputs directly, which only a layer with more inputs than the context can
// resolve takes.
TEST(WindRenderChecksum, ManyCableRackOutgrowsTheResolvedInputs)
{
    Rack rack;
    rack.patches[0] = makeDensePatch(5, 600);
    const auto compiled = compileRack(rack, {});
    EXPECT_GT(compiled->layers[0].inputs.size(), static_cast<size_t>(ModuleContext::kMaxFeeds));
}

TEST(WindRenderChecksum, DenseRacksRenderBitForBitAsStored)
{
    struct Case
    {
        int seed;
        std::uint64_t sum;
        int extra = 41; // random cables on top of the chain
    };
    static constexpr Case cases[] = {
        {1, 3387292838510181825ull}, {2, 7384243261977056573ull},      {3, 14850715377927014418ull},
        {4, 8371844349026695304ull}, {5, 4062472918296297440ull, 600}, // hundreds of cables, many into one
                                                                       // input
    };
    for (const auto& c : cases)
    {
        float peak = 0.0f;
        EXPECT_EQ(renderDense(c.seed, c.extra, peak), c.sum) << "seed " << c.seed;
        EXPECT_GT(peak, 0.01f) << "seed " << c.seed << " plays nothing, so its sum pins little";
    }
}

} // namespace
