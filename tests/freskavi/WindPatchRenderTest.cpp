// Whole patches through the wind renderer: the default patch plays its note,
// and random racks of every module type stay finite, bounded and
// allocation-free through renderVoice.

#include "engines/freskavi/Engine.h"
#include "engines/freskavi/ModuleRender.h"
#include "engines/freskavi/RackCompiler.h"
#include "engines/freskavi/Wavetables.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace
{

namespace fk = vorl::freskavi;

// With the 16384-sample window below, this rate makes one FFT bin 48000 / 16384, about 2.93 Hz
// wide.
constexpr double kRate = 48000.0;

// Plays one voice by hand, without the engine's own chunk processing. The rig owns the engine, the
// parameter values and the compiled rack, while the engine holds a bare pointer to `values`. A rig
// must therefore stay where it was built for as long as it renders.
struct PatchRig
{
    explicit PatchRig(const fk::Patch& patch) : engine(std::make_unique<fk::Engine>())
    {
        engine->prepare(kRate);
        engine->params = values.data();
        // Two beats a second, which is 120 bpm.
        engine->beatsPerSample = 2.0 / kRate;
        engine->layers[0].level = 1.0f;
        fk::Rack rack;
        rack.patches[0] = patch;
        compiled = fk::compileRack(rack, {});
    }

    fk::CompiledLayer& layer() { return compiled->layers[0]; }

    // Writes the fields of a note-on straight into voice 0. Module states are cleared first so
    // that nothing from an earlier note reaches the new one, and the glide already stands on the
    // note, so the pitch does not slide.
    fk::Engine::Voice& start(int note)
    {
        auto& v = engine->voices[0];
        for (auto& state : v.mods)
            state.clear();
        v.active = true;
        v.gate = true;
        v.fresh = true;
        v.layer = 0;
        v.note = note;
        v.velocity = 1.0f;
        v.glidePitch = static_cast<float>(note);
        v.glideCoef = 1.0f;
        v.fade = 1.0f;
        v.fading = false;
        v.age = ++engine->ageCounter;
        return v;
    }

    // One sub-block the way the block processing runs it.
    void render(fk::Engine::Voice& v, int n)
    {
        // The buffers start from zero, so what a test reads afterwards belongs to this sub-block
        // alone.
        std::fill(std::begin(left), std::end(left), 0.0f);
        std::fill(std::begin(right), std::end(right), 0.0f);
        for (int u = 0; u < layer().count; ++u)
            std::copy_n(layer().modules[static_cast<size_t>(u)].knobs.begin(), fk::kMaxKnobs, v.knobs[u]);
        // The knobs are in the voice by now. The coefficients come next and the audio last, with
        // the beat of the sub-block's start; beat and seconds move on only after the render.
        engine->computeModuleCoefficients(v, layer());
        engine->renderVoice(v, layer(), left, right, n, engine->beat);
        engine->beat += engine->beatsPerSample * n;
        engine->seconds += n / kRate;
    }

    std::unique_ptr<fk::Engine> engine;
    fk::Engine::WindValues values{};
    std::unique_ptr<fk::CompiledRack> compiled;
    float left[fk::Engine::kSubBlock]{};
    float right[fk::Engine::kSubBlock]{};
};

TEST(WindPatchRender, DefaultPatchPlaysTheNoteOnBothSides)
{
    PatchRig rig(fk::makeDefaultPatch());
    auto& voice = rig.start(69);

    // A power of two for the FFT. It must also be a multiple of kSubBlock, because the loop fills
    // whole sub-blocks and would otherwise write past the end of `bins`.
    constexpr int n = 16384;
    std::vector<std::complex<double>> bins(n);
    double energy = 0.0;
    for (int i = 0; i < n; i += fk::Engine::kSubBlock)
    {
        rig.render(voice, fk::Engine::kSubBlock);
        for (int m = 0; m < fk::Engine::kSubBlock; ++m)
        {
            ASSERT_FLOAT_EQ(rig.left[m], rig.right[m]); // OUT with L only, centred
            // 440 Hz makes about 150.2 cycles in the window. The Hann curve fades both ends, so
            // the broken cycle does not smear over distant bins.
            const double hann = 0.5 - 0.5 * std::cos(2.0 * 3.14159265358979 * (i + m) / n);
            bins[static_cast<size_t>(i + m)] = rig.left[m] * hann;
            energy += rig.left[m] * rig.left[m];
        }
    }
    // A mean square of 1e-4 is an RMS level of 0.01, which rules out near silence.
    EXPECT_GT(energy / n, 1e-4);

    fk::fft(bins, false);
    // Bin 0 is DC and the upper half mirrors the lower one for a real signal, so the search covers
    // bins 1 to n / 2 - 1.
    size_t top = 1;
    for (size_t i = 1; i < n / 2; ++i)
        if (std::abs(bins[i]) > std::abs(bins[top]))
            top = i;
    // The nearest bin is 150, at 439.45 Hz. Two bins of tolerance are about 5.9 Hz, well under a
    // semitone at this pitch.
    EXPECT_NEAR(static_cast<double>(top) * kRate / n, 440.0, 2.0 * kRate / n);
}

TEST(WindPatchRender, RandomRacksOfEveryTypeStayBoundedWithoutAllocating)
{
    // The fixed seed gives the same 40 racks on each run, so a failing trial number can be
    // reproduced.
    juce::Random random{2027};
    for (int trial = 0; trial < 40; ++trial)
    {
        fk::Patch patch;
        const int count = 2 + random.nextInt(30);
        for (int i = 0; i < count; ++i)
        {
            const auto type = static_cast<fk::ModuleType>(random.nextInt(fk::kNumModuleTypes));
            const auto& spec = fk::getModuleSpec(type);
            auto module = fk::makeModule(patch, type, 0.0f, 0.0f, fk::kRoleNone);
            for (int k = 0; k < spec.numKnobs; ++k)
            {
                const auto& knob = spec.knobs[static_cast<size_t>(k)];
                // A quarter of the knobs sit at their minimum, a quarter at their maximum, and the
                // rest fall in between.
                const int pick = random.nextInt(4);
                module.p[static_cast<size_t>(k)] =
                    pick == 0   ? knob.min
                    : pick == 1 ? knob.max
                                : knob.min + random.nextFloat() * (knob.max - knob.min);
            }
            patch.modules.push_back(module);
        }
        // Cables ignore how many pins a module has and may join a module to itself or repeat, so
        // the compiler meets feedback loops and pins that do not exist. Amounts run from -4 to 4.
        for (int c = 0; c < 2 * count; ++c)
        {
            const int a = patch.modules[static_cast<size_t>(random.nextInt(count))].id;
            const int b = patch.modules[static_cast<size_t>(random.nextInt(count))].id;
            patch.cables.push_back(
                {a, random.nextInt(4), b, random.nextInt(4), random.nextFloat() * 8.0f - 4.0f, false, -1});
        }

        PatchRig rig(patch);
        auto& voice = rig.start(random.nextInt(128));
        // Counting starts after the rig is built, since building allocates.
        vorl::test::AllocationScope allocations;
        for (int k = 0; k < 300 && voice.active; ++k)
        {
            // The gate closes after 200 sub-blocks, which leaves 100 for the release. The loop
            // ends sooner if the voice does.
            voice.gate = k < 200;
            rig.render(voice, fk::Engine::kSubBlock);
            for (int m = 0; m < fk::Engine::kSubBlock; ++m)
                ASSERT_TRUE(std::isfinite(rig.left[m]) && std::isfinite(rig.right[m])) << trial;
            for (int u = 0; u < rig.layer().count; ++u)
            {
                const auto& s = voice.mods[u];
                for (int o = 0; o < fk::kOutsOf[rig.layer().modules[static_cast<size_t>(u)].type]; ++o)
                    ASSERT_TRUE(std::isfinite(s.out[o]) && std::abs(s.out[o]) <= 64.0f)
                        << trial << " module " << u;
                for (const float x : s.slot)
                    ASSERT_TRUE(std::isfinite(x)) << trial << " module " << u;
            }
        }
        EXPECT_EQ(allocations.count(), 0u) << trial;
        for (const auto& line : voice.delayLines)
            for (const float x : line)
                ASSERT_LE(std::abs(x), 1.0f) << trial;
    }
}

} // namespace
