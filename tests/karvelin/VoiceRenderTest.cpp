#include "engines/freskavi/Wavetables.h"
#include "engines/karvelin/Engine.h"
#include "engines/karvelin/Params.h"
#include "engines/karvelin/VoiceDsp.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <vector>

namespace
{

namespace kv = vorl::karvelin;
namespace vp = kv::param;
using kv::Engine;
using kv::EnvState;

constexpr double kPi = 3.14159265358979323846;

// One engine at 48 kHz whose voices the test starts and renders by hand, with
// a plain sound: one saw, no slop, the 2-pole filter wide open.
struct VoiceRig
{
    explicit VoiceRig(double rate = 48000.0)
    {
        for (int i = 0; i < kv::kNumParams; ++i)
            values[static_cast<std::size_t>(i)] = kv::getParamSpec(i).defaultValue;
        set(vp::slop, 0.0f);
        set(vp::osc2Level, 0.0f);
        set(vp::spread, 0.0f);
        set(vp::cutoff, 16000.0f);
        set(vp::envAmount, 0.0f);
        set(vp::keyTrack, 0.0f);
        set(vp::resonance, 0.0f);
        set(vp::filterDrive, 0.0f);
        set(vp::poles, 0.0f);
        set(vp::velocity, 0.0f);
        set(vp::voiceMode, 0.0f); // MONO
        engine->prepare(rate, 512);
        engine->values = &values;
    }

    void set(int index, float value) { values[static_cast<std::size_t>(index)] = value; }
    kv::Voice& voice(int v = 0) { return engine->voices[v]; }
    double rate() const { return engine->internalRate; }

    void start(int note, int v = 0, int index = 0, int count = 1)
    {
        engine->startVoice(voice(v), note, 1.0f, 0, index, count, false);
    }

    // Renders `blocks` control blocks of voice v alone, appending the
    // internal-rate output.
    void render(int blocks, std::vector<float>* left = nullptr, std::vector<float>* right = nullptr,
                int v = 0)
    {
        for (int b = 0; b < blocks; ++b)
        {
            clearBus();
            if (voice(v).active)
                engine->renderVoice(voice(v), values, offsets, amp, pan, Engine::kOverBlock);
            appendBus(left, right);
        }
    }

    void clearBus()
    {
        std::fill(engine->overL.begin(), engine->overL.end(), 0.0f);
        std::fill(engine->overR.begin(), engine->overR.end(), 0.0f);
    }

    void appendBus(std::vector<float>* left, std::vector<float>* right) const
    {
        if (left != nullptr)
            left->insert(left->end(), engine->overL.begin(), engine->overL.end());
        if (right != nullptr)
            right->insert(right->end(), engine->overR.begin(), engine->overR.end());
    }

    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    Engine::ValueArray values{};
    float offsets[4]{};
    float amp = 1.0f;
    float pan = 0.0f;
};

// Magnitude of x at `hz` through a Hann window.
double magnitudeAt(const std::vector<float>& x, double rate, double hz)
{
    const auto n = static_cast<double>(x.size());
    const std::complex<double> turn = std::polar(1.0, -2.0 * kPi * hz / rate);
    const std::complex<double> windowTurn = std::polar(1.0, 2.0 * kPi / n);
    std::complex<double> phasor = 1.0, window = 1.0, sum;
    for (const float sample : x)
    {
        sum += (0.5 - 0.5 * window.real()) * static_cast<double>(sample) * phasor;
        phasor *= turn;
        window *= windowTurn;
    }
    return std::abs(sum);
}

// The strongest frequency in lo..hi: a 1 Hz scan refined to 0.02 Hz.
double peakHz(const std::vector<float>& x, double rate, double lo, double hi)
{
    const auto best = [&](double from, double to, double step)
    {
        double at = from, top = -1.0;
        for (double f = from; f <= to; f += step)
            if (const double m = magnitudeAt(x, rate, f); m > top)
            {
                top = m;
                at = f;
            }
        return at;
    };
    const double coarse = best(lo, hi, 1.0);
    return best(coarse - 1.5, coarse + 1.5, 0.02);
}

double rms(const std::vector<float>& x, std::size_t from = 0)
{
    double sum = 0.0;
    for (std::size_t i = from; i < x.size(); ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(x.size() - from));
}

double noteHz(double note)
{
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// ---- Oscillators ------------------------------------------------------------

// Each wave shape, pitch setting and pitch offset sounds at its pitch: the
// strongest frequency between 300 and 1000 Hz is the fundamental.
TEST(VoiceRender, OscillatorPitchPerWaveShape)
{
    struct Case
    {
        int osc;      // 1 or 2; the other is silent
        float wave;   // OSC WAVE
        float pitch;  // OSC PITCH
        float fine;   // OSC FINE
        float offset; // that oscillator's pitch offset
        int note;
        double hz;
    };
    const Case cases[] = {
        {1, 0.0f, 0.0f, 0.0f, 0.0f, 69, 440.0},             // saw
        {1, 0.5f, 0.0f, 0.0f, 0.0f, 69, 440.0},             // saw into triangle
        {1, 1.0f, 0.0f, 0.0f, 0.0f, 69, 440.0},             // triangle
        {1, 1.5f, 0.0f, 0.0f, 0.0f, 69, 440.0},             // triangle into pulse
        {1, 2.0f, 0.0f, 0.0f, 0.0f, 69, 440.0},             // pulse
        {1, 3.0f, 0.0f, 0.0f, 0.0f, 69, 440.0},             // saw plus pulse
        {1, 0.0f, 12.0f, 0.0f, 0.0f, 57, 440.0},            // OSC 1 PITCH
        {1, 0.0f, 0.0f, 0.5f, 0.0f, 69, noteHz(69.5)},      // OSC 1 FINE
        {1, 0.0f, 0.0f, 0.0f, 7.0f, 62, 440.0},             // pitch offset
        {2, 2.0f, -12.0f, -0.25f, 0.0f, 81, noteHz(68.75)}, // OSC 2
        {2, 1.0f, 0.0f, 0.0f, -5.0f, 74, 440.0},            // OSC 2 offset
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "osc " << c.osc << " wave " << c.wave << " note " << c.note);
        VoiceRig rig;
        const int base = c.osc == 1 ? vp::osc1Pitch : vp::osc2Pitch;
        rig.set(vp::osc1Level, c.osc == 1 ? 0.8f : 0.0f);
        rig.set(vp::osc2Level, c.osc == 2 ? 0.8f : 0.0f);
        rig.set(base, c.pitch);
        rig.set(base + 1, c.fine);
        rig.set(base + 2, c.wave);
        rig.offsets[c.osc - 1] = c.offset;
        rig.start(c.note);
        rig.render(100); // past the attack
        std::vector<float> left;
        rig.render(750, &left);
        EXPECT_NEAR(peakHz(left, rig.rate(), 300.0, 1000.0), c.hz, 0.1);
    }
}

// The band-limited saw against a naive one at the same phases: everything
// that is not a harmonic below half the rate is alias.
TEST(VoiceRender, HighSawAliasesFarLessThanANaiveSaw)
{
    constexpr int size = 8192;
    constexpr int bin = 341; // about 4 kHz, a whole number of cycles in the window
    const double dt = static_cast<double>(bin) / size;

    const auto aliasDb = [&](bool naive)
    {
        std::vector<std::complex<double>> x(size);
        double t = 0.0;
        for (int i = 0; i < size; ++i)
        {
            x[static_cast<std::size_t>(i)] = naive ? 2.0 * t - 1.0 : kv::analog(t, dt, 0.0f, 0.5f);
            t += dt;
            if (t >= 1.0)
                t -= 1.0;
        }
        vorl::freskavi::fft(x, false);
        double harmonic = 0.0, alias = 0.0;
        for (int k = 1; k < size / 2; ++k)
        {
            const double e = std::norm(x[static_cast<std::size_t>(k)]);
            (k % bin == 0 ? harmonic : alias) += e;
        }
        return 10.0 * std::log10(alias / harmonic);
    };
    EXPECT_LT(aliasDb(false), aliasDb(true) - 15.0);
}

// At every wrap of OSC 1, OSC 2 restarts where OSC 1 now stands, scaled to
// its own step; without SYNC it runs free.
TEST(VoiceRender, SyncRestartsTheSlaveAtTheMastersWrap)
{
    for (const bool sync : {true, false})
    {
        SCOPED_TRACE(sync ? "sync" : "free");
        VoiceRig rig;
        rig.set(vp::sync, sync ? 1.0f : 0.0f);
        rig.set(vp::osc2Pitch, 7.0f);
        rig.set(vp::osc2Fine, 0.0f);
        rig.start(81);
        auto& v = rig.voice();
        const double ratio = std::pow(2.0, 7.0 / 12.0);
        int wraps = 0, restarts = 0;
        for (int i = 0; i < 20000; ++i)
        {
            const double before = v.phase[0];
            rig.clearBus();
            rig.engine->renderVoice(v, rig.values, rig.offsets, 1.0f, 0.0f, 1);
            if (v.phase[0] < before)
            {
                ++wraps;
                if (std::abs(v.phase[1] - v.phase[0] * ratio) < 1e-5)
                    ++restarts;
            }
        }
        EXPECT_GT(wraps, 100);
        if (sync)
        {
            EXPECT_EQ(restarts, wraps);
        }
        else
        {
            EXPECT_LT(restarts, wraps / 10);
        }
    }
}

// ---- Glide and envelopes ---------------------------------------------------------

TEST(VoiceRender, GlideClosesNinetyFivePercentInGlideTime)
{
    for (const float glide : {30.0f, 300.0f, 1500.0f})
    {
        SCOPED_TRACE(glide);
        VoiceRig rig;
        rig.set(vp::glide, glide);
        rig.start(60);
        auto& v = rig.voice();
        v.pitch = 48.0f;
        const int blocks = static_cast<int>(std::lround(glide * 1e-3 * rig.rate() / Engine::kOverBlock));
        const int early = static_cast<int>(0.99 * blocks);
        rig.render(early);
        EXPECT_GT(60.0f - v.pitch, 0.05f * 12.0f);
        rig.render(blocks + 1 - early);
        EXPECT_LT(60.0f - v.pitch, 0.05f * 12.0f);
        EXPECT_GT(60.0f - v.pitch, 0.0f);
    }

    VoiceRig rig;
    rig.set(vp::glide, 0.4f);
    rig.start(60);
    rig.voice().pitch = 48.0f;
    rig.render(1);
    EXPECT_EQ(rig.voice().pitch, 60.0f);
}

// ENV 2's attack reaches 1 after its time; after a release from a full
// sustain the voice falls below 1e-5 in RELEASE x ln(1e5) / 6 and ends in
// the block where it does.
TEST(VoiceRender, EnvelopeAttackAndReleaseTimes)
{
    for (const float ms : {5.0f, 300.0f, 2000.0f})
    {
        SCOPED_TRACE(ms);
        VoiceRig rig;
        rig.set(vp::env2Attack, ms);
        rig.set(vp::env2Attack + 2, 1.0f);
        rig.set(vp::env2Attack + 3, ms);
        rig.start(60);
        auto& v = rig.voice();
        const double block = Engine::kOverBlock / rig.rate();

        int blocks = 0;
        while (v.env2.stage == EnvState::kAttack && blocks < 1000000)
        {
            rig.render(1);
            ++blocks;
        }
        EXPECT_NEAR(blocks * block, ms * 1e-3, 0.02 * ms * 1e-3 + block);

        rig.render(static_cast<int>(ms * 1e-3 / block) + 10);
        Engine::releaseVoice(v);
        blocks = 0;
        while (v.active && blocks < 1000000)
        {
            rig.render(1);
            ++blocks;
        }
        EXPECT_EQ(v.env2.stage, EnvState::kIdle);
        EXPECT_NEAR(blocks * block, ms * 1e-3 * std::log(1e5) / 6.0, 0.02 * ms * 1e-3 + block);
    }
}

// Four voices side by side, started and released at different times so that
// their envelopes are in mixed stages in some blocks and all decaying or
// holding in others: every envelope matches the single envelope step exactly.
TEST(VoiceRender, EnvelopesOfStagedVoicesMatchTheSingleStep)
{
    VoiceRig rig;
    const int firsts[3] = {vp::env1Attack, vp::env2Attack, vp::env3Attack};
    for (int e = 0; e < 3; ++e)
    {
        rig.set(firsts[e], 1.0f + 2.0f * e);
        rig.set(firsts[e] + 1, 20.0f + 15.0f * e);
        rig.set(firsts[e] + 2, 0.3f + 0.2f * e);
        rig.set(firsts[e] + 3, 15.0f + 10.0f * e);
    }
    const auto envelopes = [](kv::Voice& v) { return std::array<EnvState*, 3>{&v.env1, &v.env2, &v.env3}; };

    constexpr int kVoices = 4;
    std::array<std::array<EnvState, 3>, kVoices> reference{};
    int checked = 0;
    for (int b = 0; b < 450; ++b)
    {
        for (int v = 0; v < kVoices; ++v)
        {
            const bool starts = b == 8 * v;
            const bool releases = b == 150 + 25 * v;
            if (starts)
                rig.start(48 + 7 * v, v);
            if (releases)
                Engine::releaseVoice(rig.voice(v));
            if (starts || releases)
                for (int e = 0; e < 3; ++e)
                    reference[v][e] = *envelopes(rig.voice(v))[e];
        }

        rig.clearBus();
        std::array<bool, kVoices> rendered{};
        for (int v = 0; v < kVoices; ++v)
            if ((rendered[v] = rig.voice(v).active))
                rig.engine->stageVoice(rig.voice(v), rig.values, rig.offsets, 1.0f, 0.0f, Engine::kOverBlock);
        rig.engine->flushVoices();

        for (int v = 0; v < kVoices; ++v)
        {
            if (!rendered[v])
                continue;
            for (int e = 0; e < 3; ++e)
            {
                const kv::EnvCoeffs c = kv::envCoeffs(rig.values, firsts[e], rig.rate());
                EnvState& want = reference[v][e];
                for (int i = 0; i < Engine::kOverBlock; ++i)
                    kv::stepEnvelope(want, c);
                const EnvState& got = *envelopes(rig.voice(v))[e];
                ASSERT_EQ(got.stage, want.stage) << "block " << b << " voice " << v << " env " << e + 1;
                ASSERT_EQ(got.level, want.level) << "block " << b << " voice " << v << " env " << e + 1;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 2000);
    for (int v = 0; v < kVoices; ++v)
        EXPECT_FALSE(rig.voice(v).active);
}

// ---- Unison, pan and level --------------------------------------------------------

TEST(VoiceRender, UnisonSpreadPanAndGain)
{
    struct Case
    {
        int count;
        int index;
        float detune;
        float mode;    // VOICES
        float pan;     // the caller's pan
        float amp;     // the caller's amp
        double offset; // semitones above the note
        double p;      // pan position
        double gain;   // level against MONO, one voice, centred
    };
    const Case cases[] = {
        {1, 0, 0.5f, 0.0f, 0.0f, 1.0f, 0.0, 0.0, 1.0},
        {4, 0, 1.0f, 0.0f, 0.0f, 1.0f, -0.32, -0.85, 0.5},
        {4, 3, 1.0f, 0.0f, 0.0f, 1.0f, 0.32, 0.85, 0.5},
        {4, 1, 1.0f, 0.0f, 0.0f, 1.0f, -0.32 / 3.0, -0.85 / 3.0, 0.5},
        {4, 3, 0.5f, 6.0f, 0.0f, 1.0f, 0.16, 0.425, 0.25}, // POLY 32 halves again
        {3, 1, 1.0f, 7.0f, 0.0f, 1.0f, 0.0, 0.0, 1.0 / std::sqrt(3.0)},
        {1, 0, 0.0f, 0.0f, 0.5f, 0.5f, 0.0, 0.5, 0.5},
        {4, 3, 1.0f, 0.0f, 0.5f, 1.0f, 0.32, 1.0, 0.5}, // held at the right
    };

    VoiceRig reference;
    reference.start(69);
    reference.render(100);
    std::vector<float> refLeft;
    reference.render(750, &refLeft);
    const double refLevel = rms(refLeft);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "unison " << c.index << " of " << c.count << " pan " << c.pan);
        VoiceRig rig;
        rig.set(vp::detune, c.detune);
        rig.set(vp::voiceMode, c.mode);
        rig.pan = c.pan;
        rig.amp = c.amp;
        rig.start(69, 0, c.index, c.count);
        rig.render(100);
        std::vector<float> left, right;
        rig.render(750, &left, &right);

        const auto& louder = rms(left) > rms(right) ? left : right;
        EXPECT_NEAR(peakHz(louder, rig.rate(), 300.0, 1000.0), noteHz(69.0 + c.offset), 0.1);
        const double panL = std::sqrt((1.0 - c.p) * 0.5) * 1.4142;
        const double panR = std::sqrt((1.0 + c.p) * 0.5) * 1.4142;
        EXPECT_NEAR(rms(left) / refLevel, c.gain * panL, 3e-3);
        EXPECT_NEAR(rms(right) / refLevel, c.gain * panR, 3e-3);
        if (c.p == 0.0)
        {
            EXPECT_EQ(left, right);
        }
    }
}

// ---- Filter and comb clamps -----------------------------------------------------------

// Settings past a clamp sound exactly as the clamp itself: the cutoff at
// 0.3 x the internal rate (and the 2-pole filter's 0.24) or at 20 Hz, the
// comb at 16 Hz or at a quarter of the internal rate.
TEST(VoiceRender, CutoffAndCombClamps)
{
    struct Case
    {
        const char* name;
        int index;
        float a, b; // two values beyond the same clamp
        float poles;
        bool comb;
        int note;
        float cutoff;
        float envAmount;
    };
    const Case cases[] = {
        {"cutoff top, 4 POLE", vp::envAmount, 1.0f, 0.5f, 1.0f, false, 60, 16000.0f, 0.0f},
        {"cutoff top, 2 POLE", vp::envAmount, 1.0f, 0.5f, 0.0f, false, 60, 16000.0f, 0.0f},
        {"cutoff floor", vp::envAmount, -1.0f, -0.5f, 1.0f, false, 12, 20.0f, 0.0f},
        {"split past the top", vp::split, 2.0f, 1.8f, 1.0f, false, 60, 16000.0f, 1.0f},
        {"comb floor", vp::fbTune, -24.0f, -20.0f, 0.0f, true, 0, 16000.0f, 0.0f},
        {"comb top", vp::fbTune, 24.0f, 20.0f, 0.0f, true, 127, 16000.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> out[2];
        for (int k = 0; k < 2; ++k)
        {
            VoiceRig rig;
            rig.set(vp::poles, c.poles);
            rig.set(vp::fbOn, c.comb ? 1.0f : 0.0f);
            rig.set(vp::cutoff, c.cutoff);
            rig.set(vp::envAmount, c.envAmount);
            rig.set(vp::env1Attack, 0.5f);
            rig.set(vp::env1Attack + 2, 1.0f);
            rig.set(c.index, k == 0 ? c.a : c.b);
            rig.start(c.note);
            rig.render(40); // ENV 1 up at its sustain
            rig.render(400, &out[k]);
        }
        EXPECT_EQ(out[0], out[1]);
        EXPECT_GT(rms(out[0]), 1e-4);
    }
}

// A comb delay a hair above a whole number W puts the read position, while
// the write position stands at W, at N minus a fraction too small for a
// float near N: it rounds onto N itself, one past the line's end. The sweep
// of FB TUNE finds such delays; the voice must read the line's start there
// (AddressSanitizer sees the read past the end when the guard is missing).
TEST(VoiceRender, CombReadThatRoundsOntoTheLineEndStaysInside)
{
    VoiceRig rig;
    const int n = static_cast<int>(rig.voice().combL.size());
    const auto rate = static_cast<float>(rig.rate());
    const float lineEnd = static_cast<float>(n);

    std::vector<float> tunes;
    for (int k = -24000; k <= 24000 && tunes.size() < 3; ++k)
    {
        const float tune = static_cast<float>(k) / 1000.0f;
        const float hz = kv::clampOrLow(kv::noteHz(60.0f + tune), 16.0f, 0.25f * rate);
        const float delay = kv::clampOrLow(rate / hz, 2.0f, lineEnd - 4.0f);
        const float whole = std::floor(delay);
        if (delay > whole && (whole - delay) + lineEnd == lineEnd)
            tunes.push_back(tune);
    }
    ASSERT_FALSE(tunes.empty());

    for (const float tune : tunes)
    {
        SCOPED_TRACE(tune);
        VoiceRig comb;
        comb.set(vp::fbOn, 1.0f);
        comb.set(vp::fbAmount, 0.9f);
        comb.set(vp::fbTune, tune);
        comb.start(60);
        std::vector<float> out;
        comb.render(3 * n / Engine::kOverBlock, &out); // the write position passes every place three times
        for (const float x : out)
            ASSERT_TRUE(std::isfinite(x));
        EXPECT_GT(rms(out), 1e-3);
    }
}

// WAVE 3 and WAVE 4 TABLE are held to the eight tables: out-of-range and
// NaN indices read the nearest table (NaN the first).
TEST(VoiceRender, WaveTableIndexIsClamped)
{
    struct Case
    {
        float odd;
        float same;
    };
    const Case cases[] = {{-5.0f, 0.0f}, {100.0f, 7.0f}, {std::nanf(""), 0.0f}, {3.9f, 3.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.odd);
        std::vector<float> out[2];
        for (int k = 0; k < 2; ++k)
        {
            VoiceRig rig;
            rig.set(vp::osc1Level, 0.0f);
            rig.set(vp::wavesOn, 1.0f);
            rig.set(vp::wave3Table, k == 0 ? c.odd : c.same);
            rig.set(vp::wave4Table, k == 0 ? c.odd : c.same);
            rig.start(60);
            rig.render(200, &out[k]);
        }
        EXPECT_EQ(out[0], out[1]);
        EXPECT_GT(rms(out[0]), 1e-3);
    }
}

// WAVES off freezes the wavetable phases; FEEDBACK off leaves the comb lines
// alone, and the mix reaches the filter without the comb's 0.8.
TEST(VoiceRender, SwitchedOffPartsStandStill)
{
    VoiceRig rig;
    rig.set(vp::wavesOn, 1.0f);
    rig.start(60);
    rig.render(10);
    auto& v = rig.voice();
    const double p2 = v.phase[2], p3 = v.phase[3];
    EXPECT_GT(p2 + p3, 0.0);
    rig.set(vp::wavesOn, 0.0f);
    rig.render(10);
    EXPECT_EQ(v.phase[2], p2);
    EXPECT_EQ(v.phase[3], p3);
    rig.set(vp::wavesOn, 1.0f);
    rig.render(1);
    EXPECT_NE(v.phase[2], p2);

    std::fill(v.combL.begin(), v.combL.end(), 0.25f);
    const auto line = v.combL;
    const int write = v.combWrite;
    rig.render(10);
    EXPECT_EQ(v.combL, line);
    EXPECT_EQ(v.combWrite, write);
    rig.set(vp::fbOn, 1.0f);
    rig.render(1);
    EXPECT_NE(v.combL, line);
    EXPECT_EQ(v.combWrite, write + Engine::kOverBlock);
}

// Staging voices four at a time for their filters sounds the same as
// rendering them one by one, with both filter kinds in one block.
TEST(VoiceRender, StagedVoicesMatchSingleRenders)
{
    const auto play = [](bool staged)
    {
        VoiceRig rig;
        rig.set(vp::slop, 0.6f);
        rig.set(vp::resonance, 0.5f);
        rig.set(vp::fbOn, 1.0f);
        rig.engine->values = &rig.values;
        for (int v = 0; v < 7; ++v)
            rig.start(40 + 5 * v, v);
        std::vector<float> left, right;
        for (int b = 0; b < 300; ++b)
        {
            rig.clearBus();
            for (int v = 0; v < 7; ++v)
            {
                auto values = rig.values;
                values[vp::poles] = static_cast<float>(v % 2);
                if (staged)
                    rig.engine->stageVoice(rig.voice(v), values, rig.offsets, 1.0f, 0.0f, Engine::kOverBlock);
                else
                    rig.engine->renderVoice(rig.voice(v), values, rig.offsets, 1.0f, 0.0f,
                                            Engine::kOverBlock);
            }
            rig.engine->flushVoices();
            rig.appendBus(&left, &right);
        }
        return std::make_pair(left, right);
    };
    const auto one = play(false);
    const auto four = play(true);
    ASSERT_EQ(one.first.size(), four.first.size());
    double worst = 0.0;
    for (std::size_t i = 0; i < one.first.size(); ++i)
        worst = std::max({worst, std::abs(static_cast<double>(one.first[i]) - four.first[i]),
                          std::abs(static_cast<double>(one.second[i]) - four.second[i])});
    EXPECT_LT(worst, 1e-5);
    EXPECT_GT(rms(one.first), 1e-3);
}

// A voice staged again before its queue ran (as a direct caller may do) first
// has its earlier block rendered, so the second block starts from the state
// the first left: the same sound as rendering block by block.
TEST(VoiceRender, RestagingAVoiceRendersItsEarlierBlockFirst)
{
    const auto play = [](bool restage)
    {
        VoiceRig rig;
        rig.set(vp::envAmount, 0.8f); // the cutoff follows ENV 1 block by block
        rig.set(vp::env1Attack, 5.0f);
        rig.engine->values = &rig.values;
        rig.start(48);
        std::vector<float> left, right;
        for (int b = 0; b < 40; ++b)
        {
            rig.clearBus();
            rig.engine->stageVoice(rig.voice(), rig.values, rig.offsets, 1.0f, 0.0f, Engine::kOverBlock);
            if (!restage)
                rig.engine->flushVoices();
            rig.engine->stageVoice(rig.voice(), rig.values, rig.offsets, 1.0f, 0.0f, Engine::kOverBlock);
            rig.engine->flushVoices();
            rig.appendBus(&left, &right);
        }
        return std::make_pair(left, right);
    };
    const auto byBlock = play(false);
    const auto restaged = play(true);
    EXPECT_EQ(byBlock.first, restaged.first);
    EXPECT_EQ(byBlock.second, restaged.second);
    EXPECT_GT(rms(byBlock.first), 1e-3);
}

// ---- Bounds ---------------------------------------------------------------------------

// Every voice setting at its extremes and then at random within its range,
// notes starting and ending, the filter swept end to end: the output stays
// finite and bounded and rendering never allocates.
TEST(VoiceRender, ExtremesAndNoiseStayFiniteAndBounded)
{
    VoiceRig rig;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto spec = [](int i) { return kv::getParamSpec(i); };

    float worst = 0.0f;
    bool finite = true;
    std::size_t allocations = 0;
    const auto run = [&](int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            rig.clearBus();
            vorl::test::AllocationScope scope;
            for (int v = 0; v < Engine::kNumVoices; ++v)
                if (rig.voice(v).active)
                    rig.engine->stageVoice(rig.voice(v), rig.values, rig.offsets, rig.amp, rig.pan,
                                           Engine::kOverBlock);
            rig.engine->flushVoices();
            allocations += scope.count();
            for (int i = 0; i < Engine::kOverBlock; ++i)
                for (const float x : {rig.engine->overL[static_cast<std::size_t>(i)],
                                      rig.engine->overR[static_cast<std::size_t>(i)]})
                {
                    finite = finite && std::isfinite(x);
                    worst = std::max(worst, std::abs(x));
                }
        }
    };
    const auto startSome = [&]
    {
        for (int v = 0; v < Engine::kNumVoices; ++v)
            if (unit(random) < 0.3f)
                rig.engine->startVoice(rig.voice(v), static_cast<int>(unit(random) * 127.0f), unit(random), 0,
                                       v % 4, 4, unit(random) < 0.5f);
            else if (unit(random) < 0.2f)
                Engine::releaseVoice(rig.voice(v));
    };

    for (int round = 0; round < 64; ++round)
    {
        for (int i = vp::osc1Pitch; i <= vp::spread; ++i)
        {
            const auto& s = spec(i);
            const float pick = round < 32 ? (((round >> (i % 5)) & 1) != 0 ? 1.0f : 0.0f) : unit(random);
            rig.set(i, s.min + (s.max - s.min) * pick);
        }
        // Short envelopes at the extremes keep the voices turning over.
        for (const int env : {vp::env1Attack, vp::env2Attack, vp::env3Attack})
            for (const int k : {0, 1, 3})
                rig.set(env + k, round % 3 == 0 ? spec(env + k).max : std::min(rig.values[env + k], 50.0f));
        for (auto& o : rig.offsets)
            o = (unit(random) * 2.0f - 1.0f) * 48.0f;
        rig.engine->pitchBend = unit(random) * 2.0f - 1.0f;
        rig.amp = unit(random) * 2.0f;
        rig.pan = unit(random) * 2.0f - 1.0f;
        startSome();
        run(300); // 100 ms per round, about 6 s in all
    }

    // The cutoff swept from its floor to its top and back with full
    // resonance and drive, on both filters.
    for (const float poles : {0.0f, 1.0f})
    {
        rig.set(vp::poles, poles);
        rig.set(vp::resonance, 1.0f);
        rig.set(vp::filterDrive, 1.0f);
        rig.set(vp::env2Attack + 2, 1.0f);
        for (int v = 0; v < 4; ++v)
            rig.start(20 + 30 * v, v);
        for (int step = 0; step < 2000; ++step)
        {
            const float t = std::abs(static_cast<float>(step % 1000) / 500.0f - 1.0f);
            rig.set(vp::cutoff, 20.0f * std::pow(800.0f, t));
            run(1);
        }
    }

    EXPECT_TRUE(finite);
    EXPECT_LT(worst, 100.0f);
    EXPECT_EQ(allocations, 0u);
}

} // namespace
