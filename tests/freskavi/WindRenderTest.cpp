// The wind renderer's voice frame, sources, modulators and clocks, driven
// through small racks compiled in the test and one voice started by hand.

#include "engines/freskavi/Engine.h"
#include "engines/freskavi/ModuleModulators.h"
#include "engines/freskavi/ModuleRender.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace vorl::freskavi;

namespace
{

// At 48 kHz the times used below come out as whole sample counts: 1 ms is 48 samples, 20 ms is 960
// and 0.1 s is 4800. Many expected numbers are written as such counts, so changing the rate means
// recomputing them.
constexpr double kRate = 48000.0;

// One wind's patch built module by module, compiled, and rendered through one
// engine the way the block processing would: knobs copied, coefficients
// computed, then renderVoice, with the engine's clock advanced afterwards.
class WindRig
{
public:
    WindRig() : engine(std::make_unique<Engine>())
    {
        engine->prepare(kRate);
        // The engine keeps a pointer to this rig's own array, so a test can write `values` at any
        // time and the next render reads it. The rig must therefore stay where it was built for as
        // long as its engine is used.
        engine->params = values.data();
        // Two beats a second makes one beat 24000 samples. A test that needs another tempo
        // overwrites this before rendering.
        engine->beatsPerSample = 2.0 / kRate; // 120 bpm
        engine->layers[0].level = 1.0f;
    }

    // Knobs are given as pairs of index and value, and those left out keep what makeModule gave
    // them. The result is the module's id, which stays the same, and not its place in the compiled
    // order; pos() translates one into the other.
    int add(ModuleType type, std::initializer_list<std::pair<int, float>> knobs = {})
    {
        auto module = makeModule(patch, type, 0.0f, 0.0f, kRoleNone);
        for (const auto& [k, value] : knobs)
            module.p[static_cast<size_t>(k)] = value;
        patch.modules.push_back(module);
        return module.id;
    }

    // The cable runs from output `ap` of module `a` to input `bp` of module `b`. A `front` of -1
    // makes an ordinary cable, while 0 or more names the front control whose scale multiplies it.
    // It only joins the patch, so it has no effect until the next compile().
    void wire(int a, int ap, int b, int bp, float amount = 1.0f, int front = -1)
    {
        patch.cables.push_back({a, ap, b, bp, amount, false, front});
    }

    // The patch becomes layer 0, the layer that start() gives its voices. Compiling again replaces
    // the whole compiled rack, so references obtained earlier from layer() or knob() must not be
    // used afterwards.
    CompiledLayer& compile()
    {
        Rack rack;
        rack.patches[0] = patch;
        compiled = compileRack(rack, {});
        return layer();
    }

    // Valid only once compile() has run, since `compiled` is empty until then.
    CompiledLayer& layer() { return compiled->layers[0]; }

    // Compiling may put modules in another order than they were added, and the voice's state is
    // indexed by compiled position, so each lookup searches by id.
    int pos(int id)
    {
        for (int u = 0; u < layer().count; ++u)
            if (layer().modules[static_cast<size_t>(u)].id == id)
                return u;
        // This records a failure without leaving the test. Returning 0 keeps the caller's index
        // usable until the test ends.
        ADD_FAILURE() << "no module " << id;
        return 0;
    }

    // The compiled knob of module `id`, for changes while a voice plays.
    float& knob(int id, int k)
    {
        // The reference points into the compiled layer, not the voice. renderOnly() copies these
        // knobs into the voice before each sub-block, so a change is heard from the next sub-block
        // on.
        return layer().modules[static_cast<size_t>(pos(id))].knobs[static_cast<size_t>(k)];
    }

    // A full voice start, as the note handling makes it.
    Engine::Voice& start(int index = 0, int note = 60, float velocity = 1.0f)
    {
        // The state of the slot's previous note is cleared, but its random generator is not
        // reseeded, so draws carry on from one note to the next. Calling start() twice with the
        // same index restarts the same voice and returns the same object.
        auto& v = engine->voices[index];
        for (auto& state : v.mods)
            state.clear();
        v.active = true;
        v.gate = true;
        // The first renderVoice call sees this flag, seeds the OSC modules and resets it, even
        // when that call renders no samples.
        v.fresh = true;
        v.layer = 0;
        v.note = note;
        v.velocity = velocity;
        // Starting on the note itself with a coefficient of 1 means no glide. Tests that want a
        // glide overwrite both fields after start(), because start() would undo earlier values.
        v.glidePitch = static_cast<float>(note);
        v.glideCoef = 1.0f;
        v.fade = 1.0f;
        v.fading = false;
        v.silentSamples = 0;
        v.age = ++engine->ageCounter;
        // Song-synced modules with KEY RESET count from this beat, so a test that wants another
        // starting position must set the engine's beat before calling start().
        v.startBeat = engine->beat;
        // This takes one number from the voice's generator. A test that predicts later draws has
        // to skip it or copy the generator afterwards.
        v.noteRandom = v.random.nextFloat();
        return v;
    }

    // One sub-block of one voice into left and right (cleared first).
    void renderOnly(Engine::Voice& v, int n)
    {
        // The output arrays hold just one sub-block. A failed check returns from this function
        // alone, so the caller goes on.
        ASSERT_LE(n, Engine::kSubBlock);
        std::fill(std::begin(left), std::end(left), 0.0f);
        std::fill(std::begin(right), std::end(right), 0.0f);
        for (int u = 0; u < layer().count; ++u)
            std::copy_n(layer().modules[static_cast<size_t>(u)].knobs.begin(), kMaxKnobs, v.knobs[u]);
        // The knobs have to be in the voice before this call, and the coefficients have to be
        // ready before renderVoice runs its samples.
        engine->computeModuleCoefficients(v, layer());
        engine->renderVoice(v, layer(), left, right, n, engine->beat);
    }

    // Kept apart from renderOnly() so that several voices can render the same stretch of time
    // before the clock moves. Beats and seconds have to move together, as modules may run from
    // either.
    void advance(int n)
    {
        engine->beat += engine->beatsPerSample * n;
        engine->seconds += n / kRate;
    }

    // n samples in sub-blocks of at most 16, the clock advancing after each.
    void render(Engine::Voice& v, int n = 1)
    {
        // The loop body runs at least once, so n = 0 still renders one empty sub-block, which
        // seeds a fresh voice and computes its coefficients. With n = 40 the lengths are 16, 16
        // and 8, and `left` and `right` then hold only the last 8 samples. The loop does not look
        // at `active`, so callers that care must check it.
        int done = 0;
        do
        {
            const int length = std::min(n - done, Engine::kSubBlock);
            renderOnly(v, length);
            advance(length);
            done += length;
        } while (done < n);
    }

    // The voice keeps one value per output, so this is the value at the last sample rendered.
    // Tests that need each sample render them one at a time.
    float out(const Engine::Voice& v, int id, int k = 0) { return v.mods[pos(id)].out[k]; }

    std::unique_ptr<Engine> engine;
    Engine::WindValues values{};
    Patch patch;
    std::unique_ptr<CompiledRack> compiled;
    float left[Engine::kSubBlock]{};
    float right[Engine::kSubBlock]{};
};

// SLEW with RISE and FALL at 0 passes its input through unchanged.
constexpr std::initializer_list<std::pair<int, float>> kThrough = {{0, 0.0f}, {1, 0.0f}};

} // namespace

// --- the frame -------------------------------------------------------------

TEST(WindRender, OutputCountsFollowTheModuleSpecifications)
{
    // OUT is the exception: its table entry must be 3 whatever its specification lists. For the
    // other types the table must agree with the specification, so a module given another output
    // needs both changed.
    for (int type = 0; type < kNumModuleTypes; ++type)
        EXPECT_EQ(kOutsOf[type], type == kOut ? 3 : getModuleSpec(type).numOutputs) << "type " << type;
}

// Two SLEW modules in a loop cannot both come after their source. The one placed first reads what
// the other left behind one sample earlier, while a reader placed after its source gets the value
// of the same sample.
TEST(WindRender, LateSourceDeliversThePreviousSampleAndAnEarlyOneTheSame)
{
    WindRig rig;
    const int late = rig.add(kSlew, kThrough);  // reads `early` across a loop
    const int early = rig.add(kSlew, kThrough); // reads the keyboard
    const int keys = rig.add(kKeyboard);
    rig.wire(early, 0, late, 0);
    rig.wire(keys, 0, early, 0);
    rig.wire(late, 0, early, 0, 0.0f); // closes the loop without adding to it
    rig.compile();
    // The expectations below hold only for this order, so the test stops here if the compiler
    // arranges the loop differently.
    ASSERT_LT(rig.pos(late), rig.pos(early));
    ASSERT_LT(rig.pos(keys), rig.pos(early));

    auto& voice = rig.start(0, 48);
    voice.glideCoef = 0.01f; // gliding up from 48, so every sample differs
    voice.glidePitch = 36.0f;

    // Module state is cleared at the note's start, so the first value read across the loop is 0.
    float previous = 0.0f;
    for (int m = 0; m < 40; ++m)
    {
        rig.render(voice);
        EXPECT_FLOAT_EQ(rig.out(voice, early), rig.out(voice, keys)) << m;
        EXPECT_FLOAT_EQ(rig.out(voice, late), previous) << m;
        // Were two neighbouring samples equal, the check above could not tell a delayed value from
        // a current one.
        EXPECT_NE(rig.out(voice, early), previous) << m;
        previous = rig.out(voice, early);
    }
}

TEST(WindRender, FrontCablesScaleByTheirOwnerAndNeverPatchAPin)
{
    struct Case
    {
        int front;
        float expected; // SLEW's output for a CONSTANT of 0.5 through the cable
    };
    const Case cases[] = {{-1, 0.5f}, {3, 0.3f}, {2, 0.0f}, {6, 0.0f}, {1000, 0.0f}};

    for (const auto& c : cases)
    {
        WindRig rig;
        const int value = rig.add(kConstant, {{0, 0.5f}});
        const int slew = rig.add(kSlew, kThrough);
        rig.wire(value, 0, slew, 0, 1.0f, c.front);
        rig.compile();
        rig.engine->layers[0].frontScale[3] = 0.6f; // SHAPE selected; CUTOFF (2) stays 0

        auto& voice = rig.start();
        rig.render(voice);
        EXPECT_FLOAT_EQ(rig.out(voice, slew), c.expected) << "front " << c.front;
        // Only an ordinary cable marks the input as patched. With front cables alone the input
        // keeps its unpatched behaviour, which for the gate of an ENV means following the key.
        EXPECT_EQ(rig.layer().modules[static_cast<size_t>(rig.pos(slew))].patched[0], c.front < 0);
    }
}

// A patched gate replaces the key and opens above 0.5, not at it. A gate reached only by a front
// cable still counts as unpatched, so the held key opens it even though the cable brings 0.
TEST(WindRender, EnvGateFromFrontCablesFollowsTheKeyAndHalfIsLow)
{
    struct Case
    {
        float value;
        int front;
        bool opens; // with the key held
    };
    const Case cases[] = {
        {0.0f, 4, true},    // only a front cable: the key drives it
        {0.5f, -1, false},  // exactly 0.5 is low
        {0.501f, -1, true}, // just above opens it
        {0.0f, -1, false},  // an ordinary cable of 0 keeps it shut
    };

    for (const auto& c : cases)
    {
        WindRig rig;
        const int value = rig.add(kConstant, {{0, c.value}});
        const int env = rig.add(kEnv);
        rig.wire(value, 0, env, 0, 1.0f, c.front);
        rig.compile();
        // Only the first case has an owner, so only that case uses this scale. Its cable carries 0
        // all the same, which leaves the key as the only thing that can open the envelope.
        rig.engine->layers[0].frontScale[4] = 1.0f;

        auto& voice = rig.start();
        rig.render(voice, 16);
        // Stage 0 is the resting state, so any other stage means that the gate was seen as high.
        EXPECT_EQ(voice.mods[rig.pos(env)].stage != 0, c.opens) << c.value << " front " << c.front;
        EXPECT_EQ(rig.out(voice, env) > 0.0f, c.opens);
    }
}

// Two rules meet here: NaN and infinities become 0, while finite values are held within -64 to 64.
// An expression of 1000 leaves as 64 and a macro of -1e30 as -64, but an infinite macro leaves as
// 0 and not as 64.
TEST(WindRender, EveryModuleOutputIsCleanedBeforeTheNextReadsIt)
{
    WindRig rig;
    const int hands = rig.add(kControls);
    const int keys = rig.add(kKeyboard);
    const int slew = rig.add(kSlew, kThrough);
    rig.wire(hands, 1, slew, 0, 4.0f); // 64 x 4 arrives, leaves clamped again
    rig.compile();

    rig.engine->wheel = std::numeric_limits<float>::quiet_NaN();
    rig.engine->expression = 1000.0f;
    rig.values[paramMacro1] = -1.0e30f;
    rig.values[paramMacro2] = std::numeric_limits<float>::infinity();
    rig.engine->pressure = -std::numeric_limits<float>::infinity();

    auto& voice = rig.start();
    rig.render(voice, 4);
    EXPECT_EQ(rig.out(voice, hands, 0), 0.0f);
    EXPECT_EQ(rig.out(voice, hands, 1), 64.0f);
    EXPECT_EQ(rig.out(voice, hands, 2), -64.0f);
    EXPECT_EQ(rig.out(voice, hands, 3), 0.0f);
    EXPECT_EQ(rig.out(voice, keys, 3), 0.0f);
    // The input sum is 256, so this shows that SLEW's own output is limited as well, not just that
    // of its source.
    EXPECT_EQ(rig.out(voice, slew), 64.0f);
}

// The wind's pan, the unison pan and the module's pan are added and then limited to -1 to 1. The
// sides get the roots of 1 - pan and 1 + pan, whose squares add up to 2 at each position, so the
// power stays constant.
TEST(WindRender, PanLawLevelAndPeak)
{
    struct Case
    {
        float windPan, unisonPan, modulePan; // modulePan arrives as MACRO 1
        int unison;
        float level;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 1, 1.0f},
        {0.5f, 0.25f, 0.0f, 1, 0.8f},
        {0.0f, 0.0f, -0.6f, 4, 1.0f},
        {0.9f, 0.5f, 0.5f, 2, 0.5f}, // beyond +1: held at the right edge
    };

    for (const auto& c : cases)
    {
        WindRig rig;
        const int hands = rig.add(kControls);
        rig.compile();
        // The voice's signal straight from CONTROLS: L = WHEEL, R = EXPR, pan = MACRO 1.
        rig.layer().outIndex = rig.pos(hands);
        rig.engine->wheel = 0.4f;
        rig.engine->expression = 0.7f;
        rig.values[paramMacro1] = c.modulePan;
        rig.values[slotPan] = c.windPan;
        rig.engine->layers[0].level = c.level;

        auto& voice = rig.start();
        voice.unisonCount = c.unison;
        voice.panOffset = c.unisonPan;
        rig.render(voice, 16);

        const float pan = std::clamp(c.windPan + c.unisonPan + c.modulePan, -1.0f, 1.0f);
        // Dividing by the root of the unison count keeps the combined power of uncorrelated voices
        // steady. In the third case this is 1 x 0.5 / 2 = 0.25.
        const float gain = c.level * 0.5f / std::sqrt(static_cast<float>(c.unison));
        for (int m = 0; m < 16; ++m)
        {
            EXPECT_FLOAT_EQ(rig.left[m], std::sqrt(1.0f - pan) * gain * 0.4f);
            EXPECT_FLOAT_EQ(rig.right[m], std::sqrt(1.0f + pan) * gain * 0.7f);
        }
        // The peak follows the left signal before panning. In the last case the left output is
        // silent at the right edge, yet the peak is still 0.5 x 0.5 / 1.414 x 0.4, about 0.071.
        EXPECT_FLOAT_EQ(rig.engine->layers[0].peak, gain * 0.4f);
    }
}

TEST(WindRender, RampsReplaceLevelAndPanSampleBySample)
{
    WindRig rig;
    const int hands = rig.add(kControls);
    rig.compile();
    rig.layer().outIndex = rig.pos(hands);
    rig.engine->wheel = 1.0f;
    rig.engine->expression = 1.0f;

    auto& wind = rig.engine->layers[0];
    // While this is set, the two ramp arrays take the place of the fixed level and the pan knob,
    // one entry per sample of the sub-block.
    wind.ramping = true;
    for (int m = 0; m < 16; ++m)
    {
        // The level runs from 0 at the first sample to 1 at the sixteenth, and the pan from -1 to
        // 1. The last sample is therefore 0 on the left and 1.414 x 0.5 = 0.707 on the right.
        wind.levelRamp[m] = m / 15.0f;
        wind.panRamp[m] = -1.0f + m / 7.5f;
    }

    auto& voice = rig.start();
    rig.render(voice, 16);
    for (int m = 0; m < 16; ++m)
    {
        EXPECT_FLOAT_EQ(rig.left[m], std::sqrt(1.0f - wind.panRamp[m]) * wind.levelRamp[m] * 0.5f) << m;
        EXPECT_FLOAT_EQ(rig.right[m], std::sqrt(1.0f + wind.panRamp[m]) * wind.levelRamp[m] * 0.5f) << m;
    }
}

// Each OSC takes seven draws when the voice is fresh, and the modules take them one after the
// other in compiled order. Another order or number of draws would change the slots of the later
// OSC.
TEST(WindRender, FreshVoiceSeedsEveryOscOnceInCompiledOrder)
{
    WindRig rig;
    const int first = rig.add(kOsc);
    rig.add(kNoise, {{1, 0.0f}});
    const int second = rig.add(kOsc);
    rig.compile();

    auto& voice = rig.start();
    // The seed has to equal the one that voice 0 of a new engine starts with.
    juce::Random expected{24301};
    (void)expected.nextFloat(); // the note's own draw

    // An empty sub-block is enough to seed, and it leaves the slots as drawn because no sample has
    // run yet.
    rig.render(voice, 0);
    EXPECT_FALSE(voice.fresh);
    for (const int id : {first, second})
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(voice.mods[rig.pos(id)].slot[i], expected.nextFloat()) << id << " " << i;

    // Not again on later calls, and silent NOISE draws nothing.
    rig.render(voice, 16);
    // One draw for the note and fourteen for the two OSCs have been used, so both generators must
    // now give their sixteenth. A single extra draw by OSC or NOISE would put them out of step.
    EXPECT_EQ(voice.random.nextFloat(), expected.nextFloat());
}

// --- the end of a voice -------------------------------------------------------

TEST(WindRender, FinishedReleaseEndsTheVoiceAtTheSubBlockEnd)
{
    WindRig rig;
    const int env = rig.add(kEnv, {{0, 0.5f}, {3, 1.0f}}); // 1 ms release
    rig.compile();

    auto& voice = rig.start();
    // These 160 samples take the envelope well past its attack of 24 samples, so the release
    // starts from a settled stage.
    for (int k = 0; k < 10; ++k)
        rig.render(voice, 16);
    voice.gate = false;

    // It ends in the sub-block where the release falls below 0.0001, not before.
    const auto& state = voice.mods[rig.pos(env)];
    // The release time constant is a quarter of the knob, 12 samples here. Falling from 1 to
    // 0.0001 takes ln(10000) = 9.2 of them, about 110 samples, so the end comes several sub-blocks
    // after the key is let go.
    int blocks = 0;
    while (voice.active && blocks < 100)
    {
        rig.render(voice, 16);
        ++blocks;
        // The voice is judged by the envelope's state after the whole sub-block, so it has to be
        // compared after each one and not only at the end.
        EXPECT_EQ(voice.active, state.stage == 4 && state.slot[0] >= 0.0001f) << blocks;
    }
    EXPECT_FALSE(voice.active);
    EXPECT_GT(blocks, 1);
    // The envelope ended this voice, so the fade meant for racks without one must not have
    // started.
    EXPECT_FALSE(voice.fading);
}

// An envelope still releasing normally keeps its voice, but long silence at the output ends it
// too. The signal of 0.01 is the counter-example: it is quiet, yet it keeps the voice going.
TEST(WindRender, LiveEnvelopeEndsAfterMoreThanATenthOfSilence)
{
    for (const float signal : {0.0f, 0.01f})
    {
        WindRig rig;
        rig.add(kEnv, {{3, 20000.0f}}); // releases for 20 s
        const int value = rig.add(kConstant, {{0, signal}});
        rig.compile();
        // The voice's output is taken from the CONSTANT, so what is heard does not depend on the
        // envelope's level.
        rig.layer().outIndex = rig.pos(value);

        auto& voice = rig.start();
        // This silent sub-block is rendered with the key held and must not count. If it did, the
        // voice would have 4816 silent samples after the next 300 sub-blocks and end one too
        // early.
        rig.render(voice, 16);
        voice.gate = false;

        // int(0.1 x 48000) = 4800 samples: 300 blocks of 16 are not more, 301 are.
        for (int k = 0; k < 300; ++k)
            rig.render(voice, 16);
        EXPECT_TRUE(voice.active) << signal;
        rig.render(voice, 16);
        EXPECT_EQ(voice.active, signal > 0.0f) << signal;
    }
}

// With no ENV to shape the release, letting go of the key starts a straight fade of 960 samples,
// which is 60 sub-blocks. The release is noticed at the end of a sub-block, so the one in which
// the key drops still sounds in full.
TEST(WindRender, WithoutEnvelopeTheKeyReleaseFadesOverTwentyMilliseconds)
{
    WindRig rig;
    const int value = rig.add(kConstant, {{0, 1.0f}});
    rig.compile();
    rig.layer().outIndex = rig.pos(value);

    auto& voice = rig.start();
    rig.render(voice, 16);
    EXPECT_FLOAT_EQ(rig.left[15], 0.5f);

    voice.gate = false;
    rig.render(voice, 16); // the fade starts with the next sub-block
    EXPECT_TRUE(voice.fading);
    EXPECT_FLOAT_EQ(rig.left[15], 0.5f);

    std::vector<float> faded;
    // The size limit only stops the loop if the voice never ends; a correct fade needs far fewer
    // samples.
    while (voice.active && faded.size() < 2000)
    {
        rig.render(voice, 16);
        faded.insert(faded.end(), rig.left, rig.left + 16);
    }
    EXPECT_FALSE(voice.active);
    // 960 samples from 1 down to 0, falling in even steps.
    ASSERT_GE(faded.size(), 960u);
    // The first faded sample is already one step down, at 959/960 of the level. Sample 479 is the
    // 480th step, exactly half way, so 0.5 has become 0.25.
    EXPECT_NEAR(faded[0], 0.5f * (1.0f - 1.0f / 960.0f), 1e-6f);
    EXPECT_NEAR(faded[479], 0.25f, 1e-4f);
    const auto sounding = std::count_if(faded.begin(), faded.end(), [](float x) { return x > 0.0f; });
    // The 960th step reaches 0, which leaves 959 audible samples. The tolerance of one allows for
    // rounding in the repeated subtraction.
    EXPECT_NEAR(static_cast<double>(sounding), 959.0, 1.0);
    EXPECT_EQ(faded.back(), 0.0f);
}

// --- sources -----------------------------------------------------------------

TEST(WindRender, SineFollowsTheKeyOrItsOwnPitch)
{
    struct Case
    {
        float key;
        int note;
        float pitch, fine;
        double hertz;
    };
    // The expected pitches follow from note numbers, with 69 as 440 Hz: 57 + 12 = 69, 60 + 9 = 69,
    // and 60 - 4 + 1 = 57, an octave lower at 220 Hz. The notes 90 and 30 must have no influence
    // while KEY is off.
    const Case cases[] = {
        {1.0f, 69, 0.0f, 0.0f, 440.0},
        {1.0f, 57, 12.0f, 0.0f, 440.0},
        {0.0f, 90, 9.0f, 0.0f, 440.0},    // KEY off: middle C plus PITCH
        {0.0f, 30, -4.0f, 100.0f, 220.0}, // ... and FINE in cents
    };

    for (const auto& c : cases)
    {
        WindRig rig;
        const int sine = rig.add(kSine, {{0, c.pitch}, {1, c.fine}, {2, c.key}, {4, 1.0f}});
        rig.compile();
        auto& voice = rig.start(0, c.note);

        // Counting starts at 1 because the phase moves before the output is taken, so the first
        // sample is already one step into the sine.
        for (int m = 1; m <= 64; ++m)
        {
            rig.render(voice);
            const double expected = std::sin(2.0 * juce::MathConstants<double>::pi * c.hertz * m / kRate);
            ASSERT_NEAR(rig.out(voice, sine), expected, 2e-3) << c.note << " sample " << m;
        }
    }
}

TEST(WindRender, KeyboardCarriesGlideBendOctaveAndUnisonPitch)
{
    WindRig rig;
    const int keys = rig.add(kKeyboard);
    rig.compile();
    rig.values[slotOctave] = -1.0f;
    rig.values[slotBend] = 2.0f;
    rig.engine->bend = -0.5f;
    rig.engine->pressure = 0.25f;

    auto& voice = rig.start(0, 72, 0.6f);
    voice.pitchOffset = 0.5f;
    voice.glidePitch = 60.0f;
    voice.glideCoef = 0.5f;
    rig.render(voice);
    // Glide halfway to 72 (66), bend -1, octave -12, offset +0.5: 53.5.
    EXPECT_FLOAT_EQ(rig.out(voice, keys, 0), (53.5f - 60.0f) / 12.0f);
    EXPECT_FLOAT_EQ(rig.out(voice, keys, 1), 0.6f);
    EXPECT_EQ(rig.out(voice, keys, 2), 1.0f);
    EXPECT_EQ(rig.out(voice, keys, 3), 0.25f);
    voice.gate = false;
    rig.render(voice);
    EXPECT_EQ(rig.out(voice, keys, 2), 0.0f);
}

// The ratio compares the energy of sample-to-sample changes with that of the signal, and equals 2
// x (1 - r), where r is the correlation of neighbouring samples. White noise has r near 0 and
// gives about 2; staying below 0.1 needs r above 0.95.
TEST(WindRender, NoiseColourDarkensAndLiftsItsLevel)
{
    auto energyOfChange = [](float colour)
    {
        WindRig rig;
        const int noise = rig.add(kNoise, {{0, colour}, {1, 1.0f}});
        rig.compile();
        auto& voice = rig.start();
        double change = 0.0, level = 0.0;
        float last = 0.0f;
        for (int m = 0; m < 4800; ++m)
        {
            rig.render(voice);
            const float x = rig.out(voice, noise);
            EXPECT_LE(std::abs(x), 4.0f);
            change += (x - last) * (x - last);
            level += x * x;
            last = x;
        }
        return change / level; // large for white, small for a low-passed signal
    };
    EXPECT_GT(energyOfChange(0.0f), 1.5);
    EXPECT_LT(energyOfChange(1.0f), 0.1);
}

// Two NOISE modules share the voice's generator, and a sub-block draws for
// them sample by sample in compiled order (A, B, A, B ...), so neither may
// run its whole sub-block before the other.
TEST(WindRender, TwoNoisesDrawInTurnEverySample)
{
    WindRig rig;
    const int a = rig.add(kNoise, {{0, 0.0f}, {1, 1.0f}});
    const int b = rig.add(kNoise, {{0, 0.0f}, {1, 1.0f}});
    const int out = rig.add(kOut);
    // Each NOISE feeds one side only, so the two sequences can be told apart in the output.
    rig.wire(a, 0, out, 0);
    rig.wire(b, 0, out, 1);
    rig.compile();
    ASSERT_LT(rig.pos(a), rig.pos(b));
    auto& voice = rig.start();
    // The copy is taken after the note's own draw and before the first render. The rack has no OSC
    // to seed, so the copy replays just the numbers that the two NOISE modules use.
    juce::Random draws = voice.random;

    rig.render(voice, Engine::kSubBlock);
    for (int m = 0; m < Engine::kSubBlock; ++m)
    {
        const float whiteA = 2.0f * draws.nextFloat() - 1.0f;
        const float whiteB = 2.0f * draws.nextFloat() - 1.0f;
        // Both sides have the same gain at the centre, so L : R is A : B.
        EXPECT_NEAR(rig.left[m] * whiteB, rig.right[m] * whiteA, 1e-5f) << m;
    }
    // Silence on both sides would satisfy the products above, so this shows that something was
    // actually rendered.
    EXPECT_NE(rig.left[1], 0.0f);
}

// --- modulators and clocks ------------------------------------------------------

TEST(WindModulators, HashNoiseVectors)
{
    struct Case
    {
        std::int64_t seed, n;
        std::uint32_t top24;
    };
    // The top 24 bits of the hash are divided by 2^24, giving a value from 0 to just below 1; the
    // first case is about 0.61. A float holds 24-bit integers exactly, so the results can be
    // compared without a tolerance. Negative and very large arguments are included.
    const Case cases[] = {
        {1, 0, 10259589u},
        {1, 1, 6555267u},
        {0, 5, 3861631u},
        {-7, -3, 11441584u},
        {-2147483648LL, 123456789012LL, 2142999u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hashNoise(c.seed, c.n), static_cast<float>(c.top24) / 16777216.0f) << c.seed << " " << c.n;
}

TEST(WindModulators, SongTimeTablesClampTheirIndex)
{
    // Indices below the table give its first entry and those beyond it the last. The first LFO
    // entry is 0 beats, which stands for a free-running LFO and must not be used as a cycle
    // length.
    EXPECT_EQ(getLfoSyncBeats(-3), 0.0);
    EXPECT_EQ(getLfoSyncBeats(1), 16.0);
    EXPECT_EQ(getLfoSyncBeats(9), 2.0 / 3.0);
    EXPECT_EQ(getLfoSyncBeats(40), 1.0 / 6.0);
    EXPECT_EQ(getDivBeats(-1), 4.0);
    EXPECT_EQ(getDivBeats(4), 0.25);
    EXPECT_EQ(getDivBeats(12), 1.0 / 12.0);
}

// Samples of an ENV in one stage until it leaves it.
TEST(WindModulators, EnvTimesHoldAndRetriggerStartsFromTheLevel)
{
    struct Case
    {
        float attack, decay, sustain, release; // ms
    };
    const Case cases[] = {
        {10.0f, 40.0f, 0.5f, 100.0f}, {0.5f, 5.0f, 0.3f, 2.0f}, {250.0f, 1000.0f, 0.8f, 30.0f}};

    // The stages are 1 for attack, 2 for decay, 3 for sustain and 4 for release. Knob 4, the
    // velocity amount, is 0 here, so the output equals the stored level.
    for (const auto& c : cases)
    {
        WindRig rig;
        const int env =
            rig.add(kEnv, {{0, c.attack}, {1, c.decay}, {2, c.sustain}, {3, c.release}, {4, 0.0f}});
        rig.compile();
        auto& voice = rig.start();
        const auto& state = voice.mods[rig.pos(env)];

        // 1.466 time constants stand for ln(1.3 / 0.3): a few samples in 10^4 apart.
        int samples = 0;
        do
        {
            rig.render(voice);
            ++samples;
        } while (state.stage == 1 && samples < 100000);
        // The attack aims at 1.3 and stops on reaching 1, which takes ln(1.3 / 0.3) time
        // constants. An attack of 10 ms must last 480 samples, give or take 1.74.
        EXPECT_NEAR(samples, c.attack * 48.0f, 1.5f + c.attack * 48.0f * 5e-4f) << "attack " << c.attack;
        EXPECT_EQ(rig.out(voice, env), 1.0f);

        // Within e^-4 of SUSTAIN after DECAY (and not long before).
        const int decay = static_cast<int>(c.decay * 48.0f);
        const float span = 1.0f - c.sustain;
        for (int m = 0; m < decay; ++m)
            rig.render(voice);
        // The decay knob spans four time constants, after which e^-4, about 1.8 %, of the distance
        // remains. With a sustain of 0.5 the level is then about 0.009 above it.
        EXPECT_NEAR(state.slot[0] - c.sustain, span * std::exp(-4.0f), span * 0.01f + 1e-4f);

        // It settles on SUSTAIN; a long decay's tiny float steps may stall
        // just short of the sustain stage, which behaves the same.
        for (int m = 0; m < 10 * decay; ++m)
            rig.render(voice);
        EXPECT_TRUE(state.stage == 2 || state.stage == 3);
        EXPECT_NEAR(state.slot[0], c.sustain, 1e-3f);
        const float held = state.slot[0];

        voice.gate = false;
        const int release = static_cast<int>(c.release * 48.0f);
        for (int m = 0; m < release; ++m)
            rig.render(voice);
        EXPECT_EQ(state.stage, 4);
        // The release aims at 0 itself, so after its knob time about 1.8 % of the held level is
        // left.
        EXPECT_NEAR(state.slot[0], held * std::exp(-4.0f), held * 0.01f);

        // A new key during the release attacks from where the level is.
        const float before = state.slot[0];
        voice.gate = true;
        rig.render(voice);
        EXPECT_EQ(state.stage, 1);
        // This is one step of the attack from the current level towards 1.3. Starting over from 0
        // would make the level jump, which is heard as a click.
        EXPECT_FLOAT_EQ(state.slot[0], before + (1.3f - before) * state.coef[0]);
    }
}

TEST(WindModulators, EnvReleasedDuringAttackReleasesAtOnceAndVelocityScales)
{
    WindRig rig;
    const int env = rig.add(kEnv, {{0, 100.0f}, {4, 0.5f}});
    rig.compile();
    auto& voice = rig.start(0, 60, 0.2f);
    rig.render(voice, 16);
    const auto& state = voice.mods[rig.pos(env)];
    EXPECT_EQ(state.stage, 1);
    // The velocity amount decides how much of the missing velocity is taken off: 1 - 0.8 x 0.5 =
    // 0.6 of the level.
    EXPECT_FLOAT_EQ(rig.out(voice, env), (1.0f - 0.8f * 0.5f) * state.slot[0]);

    // Only 16 of the attack's 4800 samples have passed. The release has to begin on the next
    // sample and not wait for the peak.
    voice.gate = false;
    rig.render(voice);
    EXPECT_EQ(state.stage, 4);
}

TEST(WindModulators, AdLoopsWhileHeldAndPulsesEndForTwoMilliseconds)
{
    WindRig rig;
    const int ad = rig.add(kAd, {{0, 1.0f}, {1, 5.0f}, {2, 1.0f}, {3, 0.0f}});
    rig.compile();
    auto& voice = rig.start();

    std::vector<int> pulseLengths;
    int run = 0;
    int attacks = 0;
    int lastStage = 0;
    for (int m = 0; m < 9600; ++m)
    {
        rig.render(voice);
        const int stage = voice.mods[rig.pos(ad)].stage;
        // Only a step from decay straight back to attack counts, so the note's first attack is
        // left out and the number shows true loops.
        attacks += stage == 1 && lastStage == 2 ? 1 : 0;
        lastStage = stage;
        // The second output is a pulse at the end of a cycle. A run is stored when the output
        // falls again, so one still high when the loop stops is not measured. At 48 kHz, 2 ms are
        // 96 samples.
        if (rig.out(voice, ad, 1) == 1.0f)
            ++run;
        else if (run > 0)
        {
            pulseLengths.push_back(run);
            run = 0;
        }
    }
    EXPECT_GE(attacks, 10);
    ASSERT_GE(pulseLengths.size(), 10u);
    for (const int length : pulseLengths)
        EXPECT_EQ(length, 96);

    // Let go: the cycle in flight finishes and it rests.
    voice.gate = false;
    for (int m = 0; m < 4800; ++m)
        rig.render(voice);
    EXPECT_EQ(voice.mods[rig.pos(ad)].stage, 0);
    EXPECT_EQ(rig.out(voice, ad), 0.0f);
}

// With a cable in its trigger input the AD listens to that cable and no longer to the key, so a
// constant high level keeps it looping after the key is up.
TEST(WindModulators, AdWithAPatchedTriggerLoopsOnAfterTheKey)
{
    WindRig rig;
    const int high = rig.add(kConstant, {{0, 1.0f}});
    const int ad = rig.add(kAd, {{0, 1.0f}, {1, 5.0f}, {2, 1.0f}});
    rig.wire(high, 0, ad, 0);
    rig.compile();
    auto& voice = rig.start();
    // The key is let go before the first sample, so the cable alone can start the cycle.
    voice.gate = false;

    int attacks = 0;
    int lastStage = 0;
    for (int m = 0; m < 4800; ++m)
    {
        rig.render(voice);
        const int stage = voice.mods[rig.pos(ad)].stage;
        // Unlike the test above, this counts each entry into the attack, including the first one
        // from rest.
        attacks += stage == 1 && lastStage != 1 ? 1 : 0;
        lastStage = stage;
    }
    EXPECT_GE(attacks, 9);
}

// At an AMOUNT of 0 the outputs are 0 and the phase stands still. Had it kept running, the 200
// paused sub-blocks at 3 Hz would have moved it by 0.2 of a cycle and the two results would
// differ.
TEST(WindModulators, LfoWithAmountZeroFreezesAndThenContinues)
{
    auto runLfo = [](int pausedBlocks)
    {
        WindRig rig;
        const int lfo = rig.add(kLfo, {{0, 2.0f}, {1, 3.0f}, {3, 1.0f}, {4, 1.0f}}); // SAW, KEY RESET
        rig.compile();
        auto& voice = rig.start();
        rig.render(voice, 16 * 40);
        rig.knob(lfo, 3) = 0.0f;
        for (int k = 0; k < pausedBlocks; ++k)
        {
            rig.render(voice, 16);
            EXPECT_EQ(rig.out(voice, lfo, 0), 0.0f);
            EXPECT_EQ(rig.out(voice, lfo, 1), 0.0f);
        }
        rig.knob(lfo, 3) = 1.0f;
        rig.render(voice, 16 * 10);
        return rig.out(voice, lfo, 0);
    };
    EXPECT_EQ(runLfo(0), runLfo(200));
}

TEST(WindModulators, LfoSampleAndHoldDrawsPerNoteOnlyWithKeyReset)
{
    for (const float keyReset : {0.0f, 1.0f})
    {
        WindRig rig;
        const int lfo = rig.add(kLfo, {{0, 5.0f}, {1, 20.0f}, {3, 1.0f}, {4, keyReset}});
        rig.compile();
        auto& a = rig.start(0);
        auto& b = rig.start(1);

        std::vector<float> drawn;
        for (int k = 0; k < 1500; ++k)
        {
            // Both voices render before the clock moves, so they see the same time. Without KEY
            // RESET they must then hold the same random value; with it, each note has its own.
            rig.renderOnly(a, 16);
            rig.renderOnly(b, 16);
            rig.advance(16);
            if (keyReset > 0.5f)
                EXPECT_NE(rig.out(a, lfo), rig.out(b, lfo)) << k;
            else
                EXPECT_EQ(rig.out(a, lfo), rig.out(b, lfo)) << k;
            if (drawn.empty() || drawn.back() != rig.out(a, lfo))
                drawn.push_back(rig.out(a, lfo));
        }
        // 20 Hz for half a second: a new value at each whole cycle.
        EXPECT_GE(drawn.size(), 9u);
        EXPECT_LE(drawn.size(), 12u);
    }
}

TEST(WindModulators, LfoSyncBetweenZeroAndOneIsFree)
{
    std::vector<float> results[2];
    for (const float sync : {0.0f, 0.5f})
    {
        WindRig rig;
        const int lfo = rig.add(kLfo, {{0, 6.0f}, {1, 4.0f}, {2, sync}, {3, 1.0f}}); // DRIFT
        rig.compile();
        auto& voice = rig.start();
        for (int k = 0; k < 200; ++k)
        {
            rig.render(voice, 16);
            ASSERT_TRUE(std::isfinite(rig.out(voice, lfo)));
            results[sync > 0.0f ? 1 : 0].push_back(rig.out(voice, lfo));
        }
    }
    // A SYNC of 0.5 must behave exactly as 0. Taking it as synced would reach the table entry of 0
    // beats, which gives no usable cycle length, hence also the check for finite values above.
    EXPECT_EQ(results[0], results[1]);
}

TEST(WindModulators, LfoSyncedFollowsTheSongFromTheNoteStart)
{
    WindRig rig;
    // RAMP, 1/4 (index 5: one beat), KEY RESET, PHASE 0.25.
    const int lfo = rig.add(kLfo, {{0, 3.0f}, {2, 5.0f}, {3, 1.0f}, {4, 1.0f}, {5, 0.25f}});
    rig.compile();
    // The beat is set before the note starts, so the note records 10.3 and the phase begins at 0
    // plus the PHASE of 0.25. Taken from the song's own position, it would be 0.55 instead.
    rig.engine->beat = 10.3;
    auto& voice = rig.start();
    rig.render(voice);
    EXPECT_NEAR(rig.out(voice, lfo), 2.0f * 0.25f - 1.0f, 1e-4f);
    rig.render(voice, 12000); // half a beat at 120 bpm
    // The last output of the call above belongs to the sample just before the half beat, so one
    // more sample is needed to read the value at a phase of 0.75, which is 0.5.
    rig.render(voice);
    EXPECT_NEAR(rig.out(voice, lfo), 2.0f * 0.75f - 1.0f, 1e-3f);
}

// The steps of the timed RANDOM come from the shared clock, so two voices change in the same
// sub-block, but the values are drawn per note and differ. The other RANDOM keeps the note's own
// number throughout.
TEST(WindModulators, RandomStepsTogetherButDrawsPerNote)
{
    WindRig rig;
    const int random = rig.add(kRandom, {{0, 2.0f}, {1, 20.0f}, {2, 1.0f}});
    const int note = rig.add(kRandom, {{0, 0.0f}, {2, 0.5f}});
    rig.compile();
    auto& a = rig.start(0);
    auto& b = rig.start(1);

    int changes = 0;
    float lastA = 0.0f, lastB = 0.0f;
    for (int k = 0; k < 300; ++k)
    {
        rig.renderOnly(a, 16);
        rig.renderOnly(b, 16);
        rig.advance(16);
        EXPECT_NE(rig.out(a, random), rig.out(b, random));
        EXPECT_EQ(rig.out(a, random) != lastA, rig.out(b, random) != lastB) << k;
        changes += rig.out(a, random) != lastA ? 1 : 0;
        lastA = rig.out(a, random);
        lastB = rig.out(b, random);
        // The note's number from 0 to 1 is spread over -1 to 1 and then multiplied by the amount:
        // 0.75 becomes 0.5 and then 0.25.
        EXPECT_FLOAT_EQ(rig.out(a, note), (2.0f * a.noteRandom - 1.0f) * 0.5f);
    }
    // 0.1 s at 20 Hz: the first value and two or three steps.
    EXPECT_GE(changes, 2);
    EXPECT_LE(changes, 4);
}

TEST(WindModulators, SampleHoldTakesItsInputOnRisingTriggers)
{
    WindRig rig;
    const int keys = rig.add(kKeyboard);
    const int hold = rig.add(kSampleHold);
    rig.wire(keys, 0, hold, 0);
    rig.wire(keys, 2, hold, 1, 1.0f, 5); // only a front cable: still a trigger
    rig.compile();
    rig.engine->layers[0].frontScale[5] = 1.0f;

    auto& voice = rig.start(0, 72);
    voice.glidePitch = 60.0f;
    voice.glideCoef = 0.1f;
    // The gate is high from the first sample, which counts as a rise because the cleared state is
    // low. The glide has moved a tenth of the way from 60 to 72 by then, so the pitch taken is
    // 61.2, or 0.1.
    rig.render(voice);
    const float taken = rig.out(voice, keys);
    rig.render(voice, 16);
    EXPECT_EQ(rig.out(voice, hold), taken);
    EXPECT_NE(rig.out(voice, keys), taken);

    voice.gate = false;
    // One sample with the key up is needed, since only a change from low to high takes a new
    // value.
    rig.render(voice);
    voice.gate = true;
    rig.render(voice);
    EXPECT_EQ(rig.out(voice, hold), rig.out(voice, keys));
}

TEST(WindModulators, SlewRisesAndFallsAtItsOwnRates)
{
    WindRig rig;
    const int value = rig.add(kConstant, {{0, 1.0f}});
    const int slew = rig.add(kSlew, {{0, 1.0f}, {1, 100.0f}});
    rig.wire(value, 0, slew, 0);
    rig.compile();
    auto& voice = rig.start();

    // One time constant covers 1 - 1/e of the way, about 0.632. The 20 further milliseconds below
    // bring the output practically to 1 before the fall is measured.
    rig.render(voice, 48); // one time constant of RISE
    EXPECT_NEAR(rig.out(voice, slew), 1.0f - std::exp(-1.0f), 1e-3f);
    rig.render(voice, 48 * 20);
    rig.knob(value, 0) = 0.0f;
    // FALL is 100 ms, so after 4800 samples about 0.368 is left. Using the 1 ms of RISE here would
    // leave practically nothing.
    rig.render(voice, 48 * 100); // one time constant of FALL
    EXPECT_NEAR(rig.out(voice, slew), std::exp(-1.0f), 1e-3f);
}

TEST(WindModulators, ClockSwingWindows)
{
    WindRig rig;
    const int clock = rig.add(kClock, {{0, 2.0f}, {1, 0.95f}, {2, 0.75f}}); // 1/4: one beat a step
    rig.compile();
    // This makes one step 3200 samples long, replacing the rig's 120 bpm.
    rig.engine->beatsPerSample = 1.0 / 3200.0;
    auto& voice = rig.start();

    // Four steps, the gate's value at each sample's position within its step.
    for (int m = 0; m < 4 * 3200; ++m)
    {
        // The position has to be read before render(), which moves the clock past the sample being
        // checked.
        const double x = rig.engine->beat;
        rig.render(voice);
        const double f = x - std::floor(x);
        const bool odd = (static_cast<int>(std::floor(x)) & 1) != 0;
        // Odd steps start late by 0.375, half of 0.75, and the gate stays high for 0.95 of the
        // remaining 0.625, which is 0.59375. Even steps are high from 0 to 0.59375 and odd ones
        // from 0.375 to 0.96875.
        const bool high = odd ? f >= 0.375 && f < 0.96875 : f < 0.59375;
        // About three samples on either side of each edge are skipped, because rounding in the
        // accumulated beat may move the edge slightly.
        if (std::abs(f - (odd ? 0.375 : 0.0)) > 1e-3 && std::abs(f - (odd ? 0.96875 : 0.59375)) > 1e-3)
        {
            ASSERT_EQ(rig.out(voice, clock) == 1.0f, high) << "beat " << x;
        }
    }
}

TEST(WindModulators, StepsLengthOneStaysAndResetWinsOverAClockInTheSameSample)
{
    WindRig rig;
    const int clock = rig.add(kClock, {{0, 9.0f}}); // 1/32T: a clock every 2000 samples
    const int steps = rig.add(kSteps, {{0, 0.1f}, {1, 0.2f}, {2, 0.3f}, {8, 1.0f}});
    rig.wire(clock, 0, steps, 0);
    rig.compile();
    auto& voice = rig.start();
    // These 16000 samples contain about eight clocks, and with a LENGTH of 1 each must lead back
    // to the same step.
    for (int k = 0; k < 1000; ++k)
    {
        rig.render(voice, 16);
        ASSERT_FLOAT_EQ(rig.out(voice, steps), 0.1f);
    }

    // LENGTH 3 cycles; a RESET rising with a clock lands on the first step.
    WindRig cycling;
    const int keys = cycling.add(kKeyboard);
    const int seq = cycling.add(kSteps, {{0, 0.1f}, {1, 0.2f}, {2, 0.3f}, {8, 3.0f}});
    cycling.wire(keys, 2, seq, 0);
    cycling.compile();
    auto& v = cycling.start();
    std::vector<float> seen;
    // Each pass raises and lowers the key once, which is one clock. The sequence rests on its
    // first step, so the first clock already moves on to 0.2, and the third wraps round to 0.1.
    // The second output follows the clock's gate.
    for (int k = 0; k < 5; ++k)
    {
        v.gate = true;
        cycling.render(v);
        seen.push_back(cycling.out(v, seq));
        EXPECT_EQ(cycling.out(v, seq, 1), 1.0f);
        v.gate = false;
        cycling.render(v);
        EXPECT_EQ(cycling.out(v, seq, 1), 0.0f);
    }
    const float expected[] = {0.2f, 0.3f, 0.1f, 0.2f, 0.3f};
    ASSERT_EQ(seen.size(), 5u);
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_NEAR(seen[i], expected[i], 1e-6f) << i;

    // The same key signal now feeds the clock and the reset, so both rise in one sample.
    // Recompiling is needed for the new cable, and start() clears the voice so that it rests on
    // its first step again.
    cycling.wire(keys, 2, seq, 1);
    cycling.compile();
    auto& w = cycling.start();
    w.gate = true;
    cycling.render(w);
    // A clock taken after the reset would give 0.2 here.
    EXPECT_EQ(cycling.out(w, seq), 0.1f);
}

TEST(WindModulators, StepsInTimeFollowsTheSong)
{
    WindRig rig;
    // 1/4 (one beat a step), LENGTH 4.
    const int steps = rig.add(kSteps, {{0, 0.1f}, {1, 0.2f}, {2, 0.3f}, {3, 0.4f}, {8, 4.0f}, {9, 2.0f}});
    rig.compile();
    rig.engine->beat = 6.25; // step 6 mod 4 = the third, gate high in its first half
    auto& voice = rig.start();
    rig.render(voice);
    EXPECT_FLOAT_EQ(rig.out(voice, steps), 0.3f);
    EXPECT_EQ(rig.out(voice, steps, 1), 1.0f);
    // The position rounds down to step -1, which has to wrap to index 3. The remainder operator of
    // C++ would give -1 instead. The fraction within the step is 0.75, past the half where the
    // gate is high.
    rig.engine->beat = -0.25; // before the song's start: the last step
    rig.render(voice);
    EXPECT_FLOAT_EQ(rig.out(voice, steps), 0.4f);
    EXPECT_EQ(rig.out(voice, steps, 1), 0.0f);
}

TEST(WindModulators, SubBlockCoefficientsFromKnobs)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The share of the remaining distance that a one-pole filter covers per sample for a given
    // time constant.
    const auto onePole = [](double seconds)
    { return static_cast<float>(1.0 - std::exp(-1.0 / (seconds * kRate))); };
    struct Case
    {
        ModuleType type;
        int knob;
        float value;
        int coef;
        float expected;
    };
    // ENV and AD decays and releases use a quarter of their knob as time constant, so 400 ms gives
    // 0.1 s. Times that are too short, or not a number, are raised to a minimum. Where 1 is
    // expected, the filter reaches its target in one sample. The DRIVE case is 1 - e^-1.178, about
    // 0.69.
    const Case cases[] = {
        {kEnv, 0, 10.0f, 0, onePole(0.010 / static_cast<double>(1.466f))},
        {kEnv, 0, nan, 0, onePole(0.00005 / static_cast<double>(1.466f))}, // at least 0.05 ms
        {kEnv, 1, 400.0f, 1, onePole(0.1)},
        {kEnv, 3, 0.01f, 2, onePole(0.00005 * 0.25)},
        {kAd, 1, 20.0f, 1, onePole(0.005)},
        {kSlew, 0, 0.01f, 0, 1.0f},
        {kSlew, 1, 10.0f, 1, 1.0f - std::exp(-1.0f / 480.0f)},
        {kFollow, 0, 0.005f, 0, 1.0f},
        {kSteps, 10, 0.0005f, 0, 1.0f},
        {kSteps, 10, 0.5f, 0, 1.0f - std::exp(-1.0f / 4800.0f)},
        {kDrive, 2, 9000.0f, 0, 1.0f - std::exp(-6.2831853f * 9000.0f / 48000.0f)},
        {kDelay, 2, 0.5f, 0, 1.0f - std::exp(-6.2831853f / 48000.0f)}, // TONE of 1 Hz or less counts as 1
    };

    for (const auto& c : cases)
    {
        WindRig rig;
        const int id = rig.add(c.type, {{c.knob, c.value}});
        rig.compile();
        auto& voice = rig.start();
        // An empty sub-block computes the coefficients without letting any sample change the
        // state.
        rig.render(voice, 0);
        EXPECT_NEAR(voice.mods[rig.pos(id)].coef[c.coef], c.expected, std::abs(c.expected) * 1e-5f)
            << getModuleSpec(c.type).name << " knob " << c.knob << " = " << c.value;
    }
}

// Random racks of the types above, with knobs anywhere in their ranges and
// cables of any amount and owner: every output stays finite and within 64.
TEST(WindRender, RandomRacksStayFiniteAndBounded)
{
    const ModuleType types[] = {kNoise, kSine,   kKeyboard,   kControls, kConstant, kEnv,  kAd,
                                kLfo,   kRandom, kSampleHold, kSlew,     kClock,    kSteps};
    // The fixed seed builds the same racks in each run, so the trial number in a failure leads
    // back to one particular rack.
    juce::Random random{1234};

    for (int trial = 0; trial < 40; ++trial)
    {
        WindRig rig;
        std::vector<int> ids;
        const int count = 2 + random.nextInt(30);
        for (int i = 0; i < count; ++i)
        {
            const auto type = types[random.nextInt(static_cast<int>(std::size(types)))];
            const auto& spec = getModuleSpec(type);
            const int id = rig.add(type);
            auto& module = rig.patch.modules.back();
            for (int k = 0; k < spec.numKnobs; ++k)
            {
                const auto& knob = spec.knobs[static_cast<size_t>(k)];
                // A quarter of the knobs sit at their minimum, a quarter at their maximum and the
                // rest somewhere between, so the ends of the ranges are met often.
                const int pick = random.nextInt(4);
                module.p[static_cast<size_t>(k)] =
                    pick == 0   ? knob.min
                    : pick == 1 ? knob.max
                                : knob.min + random.nextFloat() * (knob.max - knob.min);
            }
            ids.push_back(id);
        }
        // Cables are drawn freely: they may form loops, join a module to itself or use port
        // numbers without regard to how many the module has. Amounts run from -4 to 4 and owners
        // from -1, an ordinary cable, to 5.
        for (int c = 0; c < 2 * count; ++c)
        {
            const int a = ids[static_cast<size_t>(random.nextInt(count))];
            const int b = ids[static_cast<size_t>(random.nextInt(count))];
            rig.wire(a, random.nextInt(4), b, random.nextInt(4), random.nextFloat() * 8.0f - 4.0f,
                     random.nextInt(7) - 1);
        }
        rig.compile();
        rig.layer().outIndex = random.nextInt(rig.layer().count);
        for (auto& scale : rig.engine->layers[0].frontScale)
            scale = random.nextFloat() * 4.0f;
        // The range from -10 to 990 includes positions before the start of the song, where step
        // and cycle numbers are negative.
        rig.engine->beat = random.nextFloat() * 1000.0f - 10.0f;

        auto& voice = rig.start(0, random.nextInt(128), random.nextFloat());
        for (int k = 0; k < 200 && voice.active; ++k)
        {
            // The key is held for 120 sub-blocks and then released, so both held and releasing
            // states are covered. The loop stops early if the voice ends.
            voice.gate = k < 120;
            rig.render(voice, 16);
            for (int m = 0; m < 16; ++m)
                ASSERT_TRUE(std::isfinite(rig.left[m]) && std::isfinite(rig.right[m])) << trial;
            for (int u = 0; u < rig.layer().count; ++u)
                for (const float x : voice.mods[u].out)
                    ASSERT_TRUE(std::isfinite(x) && std::abs(x) <= 64.0f) << trial << " module " << u;
        }
    }
}

// --- the audio thread ------------------------------------------------------------

TEST(WindRender, VoicesRenderWithoutAllocating)
{
    WindRig rig;
    const int keys = rig.add(kKeyboard);
    const int sine = rig.add(kSine);
    const int noise = rig.add(kNoise, {{1, 0.5f}});
    const int env = rig.add(kEnv);
    const int ad = rig.add(kAd, {{2, 1.0f}});
    const int lfo = rig.add(kLfo, {{0, 6.0f}, {3, 1.0f}});
    rig.add(kRandom, {{0, 1.0f}});
    const int hold = rig.add(kSampleHold);
    rig.add(kSlew);
    const int clock = rig.add(kClock);
    rig.add(kSteps);
    rig.add(kControls);
    rig.add(kConstant);
    rig.add(kOsc);
    const int out = rig.add(kOut);
    rig.wire(keys, 0, sine, 0);
    rig.wire(sine, 0, out, 0);
    rig.wire(noise, 0, out, 1);
    rig.wire(env, 0, hold, 0);
    rig.wire(clock, 0, hold, 1);
    rig.wire(lfo, 0, sine, 1, 0.5f, 1);
    rig.wire(ad, 1, env, 0);
    rig.compile();
    rig.engine->layers[0].frontScale[1] = 0.25f;

    Engine::Voice* voices[8];
    for (int i = 0; i < 8; ++i)
        voices[i] = &rig.start(i, 48 + i);

    // Counting starts only here, because building, compiling and starting may allocate. The loop
    // below has to stay free of containers that grow.
    vorl::test::AllocationScope scope;
    for (int k = 0; k < 100; ++k)
    {
        for (auto* voice : voices)
        {
            // Letting the keys go half way makes the release part of the measurement too.
            voice->gate = k < 50;
            rig.renderOnly(*voice, 16);
        }
        // The clock moves once after all eight voices, so they share the same stretch of time.
        rig.advance(16);
    }
    EXPECT_EQ(scope.count(), 0u);
}
