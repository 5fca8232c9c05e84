/*
 * Plays one oscillator module sample by sample and checks its pitch, sync, table levels, sample
 * playback and FM against known values. A test sets knobs and pins on Osc, calls run or render,
 * then judges the returned samples, directly or through spectrum and lowestPartial, or the phases
 * and cached pitch left in state(). Every run continues from the state the previous one left, so
 * an input must be set before the sample it is meant to affect. The phase steps before the output
 * is read, so a fresh oscillator's first sample already lies one step in.
 */
#include "WindModuleRig.h"

#include "engines/freskavi/Wavetables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{

namespace fk = vorl::freskavi;
using fk::test::ModuleRig;

constexpr double kPi = 3.14159265358979323846;

// OSC knobs and pins.
enum
{
    // 0 plays the analog waves, 1 the wavetables, 2 the loaded sample and 3 FM. The meaning of
    // WAVE, SHAPE and MOD depends on this choice.
    kMode = 0,
    // In sample mode 0 loops, 1 plays once, 2 runs in reverse and 3 swings back and forth; in FM
    // mode it picks the frequency ratio.
    kWave = 1,
    kPitch = 2,
    // In cents, while PITCH is in semitones: 1 here moves the note by 0.01.
    kFine = 3,
    // Scans through the table in mode 1, sets the start point in mode 2, and adds feedback above
    // 0.5 in mode 3.
    kShape = 4,
    kDetune = 5,
    // Hard sync ratio 2^(3 * MOD) for the saw, end of the played stretch for samples, modulation
    // depth for FM. Tests that leave it alone rely on its default giving no sync and the full
    // sample length.
    kMod = 6,
    kLevel = 7
};
enum
{
    kPitchIn = 0,
    kModIn = 1,
    kSyncIn = 2,
    kShapeIn = 3
};

struct Osc : ModuleRig
{
    // `fed` lists the input pins that count as patched, so a test that drives a pin with in()
    // names it here.
    explicit Osc(int mode, int wave, std::initializer_list<int> fed = {}, double rate = 48000.0,
                 fk::SamplePtr sample = nullptr)
        : ModuleRig(fk::kOsc, fed, rate, std::move(sample))
    {
        knob(kMode, static_cast<float>(mode));
        knob(kWave, static_cast<float>(wave));
        knob(kLevel, 1.0f);
        knob(kShape, 0.5f);
    }

    // Plays exactly `hz`: the frequency cache is primed for the semitone
    // value the knobs give (PITCH in unpatched, PITCH and FINE at 0).
    void exactly(float hz)
    {
        knob(kPitch, 0.0f);
        knob(kFine, 0.0f);
        // The cache is keyed by note, so a later change of PITCH or FINE makes the oscillator work
        // out its own frequency again and drops `hz`.
        state().out[3] = 60.0f;
        state().out[2] = hz;
    }

    std::vector<float> render(int n)
    {
        std::vector<float> out(static_cast<size_t>(n));
        for (auto& x : out)
            x = run();
        return out;
    }
};

// Magnitudes of bins 0 .. n/2 of a power-of-two block.
std::vector<double> spectrum(const std::vector<float>& x)
{
    // The transform works in place on complex values. For real input the upper half mirrors the
    // lower one, so n / 2 + 1 magnitudes hold everything.
    std::vector<std::complex<double>> bins(x.begin(), x.end());
    fk::fft(bins, false);
    std::vector<double> mag(bins.size() / 2 + 1);
    for (size_t i = 0; i < mag.size(); ++i)
        mag[i] = std::abs(bins[i]);
    return mag;
}

// The lowest partial holding at least a tenth of the strongest one, in Hz:
// the pitch a listener hears for these waves.
double lowestPartial(const std::vector<float>& x, double rate)
{
    std::vector<float> windowed = x;
    // A Hann window keeps a partial that falls between two bins from leaking across the spectrum
    // and passing the one-tenth test at a false place.
    for (size_t i = 0; i < x.size(); ++i)
        windowed[i] *= static_cast<float>(0.5 - 0.5 * std::cos(2.0 * kPi * i / x.size()));
    const auto mag = spectrum(windowed);
    double top = 0.0;
    // The search starts at bin 2 because the window spreads any constant offset over bins 0 and 1.
    for (size_t i = 2; i < mag.size(); ++i)
        top = std::max(top, mag[i]);
    // A candidate must also be a local peak, or the rising flank of a strong partial would be
    // taken first. For 440 Hz at 48 kHz the true position is 150.2, so bin 150 is found and 439.5
    // Hz returned. Silence gives a peak at bin 2, not 0, as every comparison then holds for zeros.
    for (size_t i = 2; i + 1 < mag.size(); ++i)
        if (mag[i] >= 0.1 * top && mag[i] >= mag[i - 1] && mag[i] >= mag[i + 1])
            return static_cast<double>(i) * rate / static_cast<double>(x.size());
    return 0.0;
}

constexpr int kBlock = 16384;
// About 2.93 Hz, so the usual tolerance of one and a half bins is about 4.4 Hz.
constexpr double kBin = 48000.0 / kBlock;

struct PitchCase
{
    const char* name;
    int mode;
    int wave;
    float shape;
    float pitchKnob; // semitones above note 60
    double hz;       // expected lowest strong partial
    double within = 1.5 * kBin;
};

TEST(WindOsc, EveryWaveAndModeSoundsAtItsPitch)
{
    const PitchCase cases[] = {
        {"SAW", 0, 0, 0.5f, 9.0f, 440.0},
        {"SAW shape 1 (octave up)", 0, 0, 1.0f, 9.0f, 880.0},
        {"SAW shape 0", 0, 0, 0.0f, 9.0f, 440.0},
        {"PULSE", 0, 1, 0.3f, 9.0f, 440.0},
        {"TRIANGLE", 0, 2, 0.5f, 9.0f, 440.0},
        {"SINE folded", 0, 3, 0.8f, 9.0f, 440.0},
        {"MORPH", 0, 4, 0.5f, 9.0f, 440.0},
        {"SAW x2 (sub an octave below)", 0, 5, 0.5f, 9.0f, 220.0},
        {"SAW x2 without sub", 0, 5, 0.0f, 9.0f, 440.0},
        {"SQUARE x2 (sub an octave below)", 0, 6, 0.5f, 9.0f, 220.0},
        {"SUPER (seven saws within 0.45 semitone)", 0, 7, 1.0f, 9.0f, 440.0, 440.0 * 0.027},
        {"TABLE 0", 1, 0, 0.0f, 9.0f, 440.0},
        {"TABLE 5 scanned", 1, 5, 0.6f, -3.0f, 220.0},
        {"FM 1:2", 3, 3, 0.5f, 9.0f, 440.0},
        {"FM 1:0.5", 3, 0, 0.5f, 9.0f, 220.0},
    };

    for (const auto& tc : cases)
    {
        Osc osc(tc.mode, tc.wave);
        osc.knob(kShape, tc.shape);
        osc.knob(kPitch, tc.pitchKnob);
        // FM needs some depth for its sidebands to appear. The same knob would hard-sync the saw
        // of mode 0, so the other modes keep the default.
        if (tc.mode == 3)
            osc.knob(kMod, 0.3f);
        EXPECT_NEAR(lowestPartial(osc.render(kBlock), 48000.0), tc.hz, tc.within) << tc.name;
    }
}

TEST(WindOsc, PitchInputIsInOctavesFromMiddleC)
{
    Osc osc(0, 3, {kPitchIn});
    osc.knob(kShape, 0.0f);
    osc.in(kPitchIn, 9.0f / 12.0f); // note 69
    EXPECT_NEAR(lowestPartial(osc.render(kBlock), 48000.0), 440.0, 1.5 * kBin);
    EXPECT_FLOAT_EQ(osc.state().out[2], 440.0f);
}

TEST(WindOsc, OneCentOfFineRetunesAtOnce)
{
    Osc osc(0, 0);
    osc.knob(kPitch, 9.0f);
    osc.run();
    EXPECT_FLOAT_EQ(osc.state().out[2], 440.0f);

    // The cached frequency must not be reused for a change this small: 0.01 semitone takes 440 Hz
    // to about 440.25 Hz.
    osc.knob(kFine, 1.0f);
    osc.run();
    EXPECT_FLOAT_EQ(osc.state().out[2], 440.0f * std::exp2(0.01f / 12.0f));
    EXPECT_FLOAT_EQ(osc.state().out[3], 69.01f);
}

// Twenty octaves below middle C would be about 0.00025 Hz and sixty above is far beyond the sample
// rate, so both ends must be clamped. The upper limit follows the rate: 0.45 * 48000 = 21600 Hz.
TEST(WindOsc, FrequencyStaysBetweenItsLimits)
{
    Osc low(0, 0, {kPitchIn});
    low.in(kPitchIn, -20.0f);
    Osc high(0, 0, {kPitchIn});
    high.in(kPitchIn, 60.0f);
    low.run();
    high.run();
    EXPECT_FLOAT_EQ(low.state().out[2], 0.01f);
    EXPECT_FLOAT_EQ(high.state().out[2], static_cast<float>(0.45 * 48000.0));
}

TEST(WindOsc, HardSyncLocksTheSlaveToTheMasterPeriod)
{
    // At MOD 1 the slave runs eight times the master; at any MOD the wave
    // repeats exactly once per master cycle (100 samples at 480 Hz).
    Osc full(0, 0);
    full.exactly(480.0f);
    full.knob(kMod, 1.0f);
    full.render(1000);
    int restarts = 0;
    for (int i = 0; i < 1000; ++i)
    {
        // The slave's phase only drops when it wraps or is restarted. The eighth wrap falls
        // together with the master's restart, so a master cycle counts eight drops and not nine.
        const double before = full.state().phase[0];
        full.run();
        restarts += full.state().phase[0] < before;
    }
    EXPECT_EQ(restarts, 80); // ten master cycles

    Osc odd(0, 0);
    odd.exactly(480.0f);
    odd.knob(kMod, 0.9f); // ratio 2^2.7, not a whole number
    const auto x = odd.render(2000);
    double diff = 0.0;
    double energy = 0.0;
    // Compares each sample with the one a master period later, after ten periods of settling. The
    // last index read is 1899 + 100 = 1999, the end of the block.
    for (int i = 1000; i < 1900; ++i)
    {
        diff = std::max(
            diff, std::abs(static_cast<double>(x[static_cast<size_t>(i)] - x[static_cast<size_t>(i + 100)])));
        energy = std::max(energy, std::abs(static_cast<double>(x[static_cast<size_t>(i)])));
    }
    EXPECT_LT(diff, 1e-3);
    // Guards the comparison above, which a silent oscillator would pass as well.
    EXPECT_GT(energy, 0.5);

    // Without sync the same slave frequency would not repeat every 100 samples.
    Osc free(0, 0);
    // At about 3119 Hz, 100 samples hold 6.5 cycles, so the two compared samples are half a cycle
    // apart.
    free.exactly(480.0f * std::exp2(2.7f));
    const auto y = free.render(2000);
    double freeDiff = 0.0;
    for (int i = 1000; i < 1900; ++i)
        freeDiff = std::max(freeDiff, std::abs(static_cast<double>(y[static_cast<size_t>(i)] -
                                                                   y[static_cast<size_t>(i + 100)])));
    EXPECT_GT(freeDiff, 0.1);
}

TEST(WindOsc, SyncInputRestartsThePhaseOnRisingEdgesOnly)
{
    Osc osc(0, 2, {kSyncIn});
    osc.exactly(480.0f);
    // Moves the phase to 0.37, well away from 0, so that a restart cannot be mistaken for normal
    // running.
    for (int i = 0; i < 37; ++i)
        osc.run();
    osc.in(kSyncIn, 1.0f);
    osc.run();
    EXPECT_DOUBLE_EQ(osc.state().phase[0], 0.01); // restarted, then one step
    osc.run();                                    // still high: no new edge
    EXPECT_DOUBLE_EQ(osc.state().phase[0], 0.02);

    // Going low re-arms the input. If 0.5 counted as high, the step to 0.6 would be no edge and
    // the phase would reach 0.04 instead of 0.01.
    osc.in(kSyncIn, 0.5f); // exactly 0.5 is low
    osc.run();
    osc.in(kSyncIn, 0.6f);
    osc.run();
    EXPECT_DOUBLE_EQ(osc.state().phase[0], 0.01);
}

TEST(WindOsc, KnobsThatAWaveIgnoresChangeNothing)
{
    // SUPER has no detuned copy; the copy of SAW x2 is a plain saw, so the
    // sub-oscillator is not doubled (its phase moves once per sample).
    Osc plain(0, 7);
    Osc detuned(0, 7);
    detuned.knob(kDetune, 1.0f);
    // Equal starting values in these slots leave DETUNE as the only difference, so the two outputs
    // can be compared bit for bit.
    for (int i = 0; i < 7; ++i)
        plain.state().slot[i] = detuned.state().slot[i] = 0.1f * static_cast<float>(i);
    EXPECT_EQ(plain.render(500), detuned.render(500));

    Osc sub(0, 5);
    sub.exactly(480.0f);
    sub.knob(kDetune, 1.0f);
    sub.render(10);
    // The sub runs at 240 Hz, 0.005 per sample, which makes 0.05 after ten samples. If the detuned
    // copy moved it too, the result would be 0.1.
    EXPECT_NEAR(sub.state().slot[5], 10 * 0.005f, 1e-6f);
}

TEST(WindOsc, SawAliasesFarLessThanANaiveSaw)
{
    // A bin-exact 2.5 kHz saw over 65536 samples: every harmonic and every
    // alias lands on a bin of its own, so no window is needed.
    constexpr int n = 65536;
    // Odd, so it shares no factor with 65536 and folded harmonics miss the true ones. The
    // resulting frequency, about 2499.76 Hz, fits a float without rounding, which keeps the cycle
    // count whole.
    constexpr int cycles = 3413;
    const float hz = cycles * 48000.0f / n;
    Osc osc(0, 0);
    osc.exactly(hz);
    const auto x = osc.render(n);

    std::vector<float> naive(n);
    double t = 0.0;
    for (auto& v : naive)
    {
        t += static_cast<double>(cycles) / n;
        t -= std::floor(t);
        v = static_cast<float>(2.0 * t - 1.0);
    }

    const auto aliasEnergy = [](const std::vector<float>& signal)
    {
        const auto mag = spectrum(signal);
        double alias = 0.0;
        // Multiples of 3413 are the true harmonics, nine of them below half the rate. The tenth,
        // 34130, folds to 65536 - 34130 = 31406, which is no multiple and so counts as alias. Bin
        // 0 is left out as mere offset.
        for (size_t i = 1; i < mag.size(); ++i)
            if (i % cycles != 0)
                alias += mag[i] * mag[i];
        return alias;
    };
    const double db = 10.0 * std::log10(aliasEnergy(naive) / aliasEnergy(x));
    EXPECT_GE(db, 15.0);
}

TEST(WindOsc, TableReadsTheBandLevelItsFrequencyAllows)
{
    struct Case
    {
        float hz;
        int level;
    };
    // One oscillator throughout, so each new frequency must pick its own level.
    const Case cases[] = {{19.37f, 0},  {20.0f, 1},   {100.0f, 3},   {1000.0f, 6},
                          {5000.0f, 9}, {9922.5f, 9}, {9923.0f, 10}, {20.0f, 1}};
    const auto& set = fk::tables();

    Osc osc(1, 2, {}, 44100.0);
    osc.knob(kShape, 0.3f);
    for (const auto& tc : cases)
    {
        osc.exactly(tc.hz);
        // The phase runs on from the previous case, so the copy kept here starts from the
        // oscillator's own value and then advances by the same steps.
        double phase = osc.state().phase[0];
        bool differsFromNeighbour = false;
        for (int i = 0; i < 64; ++i)
        {
            const float got = osc.run();
            phase += static_cast<double>(tc.hz) / 44100.0;
            phase -= std::floor(phase);
            ASSERT_FLOAT_EQ(got, fk::readTable(set, 2, tc.level, 0.3f, phase))
                << tc.hz << " Hz, sample " << i;
            // Proves that the level matters: if the neighbouring level gave the same samples, the
            // match above would say nothing. Level 10 is compared with the one below it, the
            // others with the one above.
            const int other = tc.level == 10 ? 9 : tc.level + 1;
            differsFromNeighbour |= std::abs(got - fk::readTable(set, 2, other, 0.3f, phase)) > 1e-6f;
        }
        EXPECT_TRUE(differsFromNeighbour) << tc.hz;
    }
}

// A sample of `frames` frames: a 480 Hz sine at `rate`, or a ramp i / n.
fk::SamplePtr makeSample(int frames, double rate, bool ramp)
{
    // With the ramp an output value tells which frame was read: 0.997 from a sample of 1000 frames
    // is frame 997. The root of 60 makes PITCH 0 play at the original speed.
    auto s = std::make_shared<fk::SampleData>();
    s->sampleRate = rate;
    s->rootNote = 60.0f;
    s->samples.resize(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        s->samples[static_cast<size_t>(i)] = ramp
                                                 ? static_cast<float>(i) / static_cast<float>(frames)
                                                 : static_cast<float>(std::sin(2.0 * kPi * 480.0 * i / rate));
    return s;
}

TEST(WindOsc, SamplePlaysAtTheRateOfItsRootAndRate)
{
    struct Case
    {
        double sampleRate;
        float pitchKnob;
        double hz;
    };
    // Frames per output sample are the two rates' ratio times the pitch ratio: 96000 / 48000 * 0.5
    // = 1 in the last row. A cycle there is 200 frames long, hence 240 Hz. The fastest row reads
    // 32768 of the 48000 frames, so no loop seam disturbs the spectrum.
    const Case cases[] = {
        {48000.0, 0.0f, 480.0}, {48000.0, 12.0f, 960.0}, {24000.0, 0.0f, 480.0}, {96000.0, -12.0f, 240.0}};
    for (const auto& tc : cases)
    {
        Osc osc(2, 0, {}, 48000.0, makeSample(48000, tc.sampleRate, false));
        osc.knob(kShape, 0.0f);
        osc.knob(kPitch, tc.pitchKnob);
        EXPECT_NEAR(lowestPartial(osc.render(kBlock), 48000.0), tc.hz, 1.5 * kBin)
            << tc.sampleRate << " " << tc.pitchKnob;
    }
}

TEST(WindOsc, SampleShorterThanSixteenFramesIsSilent)
{
    // The ramp is nonzero after its first frame, so the zeros must come from the length rule and
    // not from the data.
    Osc osc(2, 0, {}, 48000.0, makeSample(15, 48000.0, true));
    for (const float x : osc.render(100))
        EXPECT_EQ(x, 0.0f);
}

TEST(WindOsc, OneShotFallsSilentUntilSyncOrANewNote)
{
    // At note 60 a 48 kHz sample plays one frame per sample.
    Osc osc(2, 1, {kSyncIn}, 48000.0, makeSample(1000, 48000.0, true));
    osc.knob(kShape, 0.0f);
    const auto x = osc.render(3000);
    EXPECT_FLOAT_EQ(x[0], 1.0f / 1000.0f);
    EXPECT_GT(x[996], 0.99f);
    // x[i] reads frame i + 1, so frame 997 is the last one heard and the output is exactly zero
    // from where frame 998 would come.
    for (size_t i = 997; i < x.size(); ++i)
        ASSERT_EQ(x[i], 0.0f) << i;

    osc.in(kSyncIn, 1.0f);
    EXPECT_FLOAT_EQ(osc.run(), 1.0f / 1000.0f);

    // SYNC goes low before the second run-out, so the restart further down can only come from
    // clearEdges and not from the pin.
    osc.in(kSyncIn, 0.0f);
    osc.render(1200);
    EXPECT_EQ(osc.run(), 0.0f);
    osc.state().clearEdges(); // a legato restart of the voice
    EXPECT_FLOAT_EQ(osc.run(), 1.0f / 1000.0f);
}

TEST(WindOsc, ReverseStartsBeforeTheLoopEndAndWrapsBackToIt)
{
    constexpr int n = 1000;
    Osc osc(2, 2, {}, 48000.0, makeSample(n, 48000.0, true));
    osc.knob(kShape, 0.5f); // start 489.51, end 999
    const double start = (n - 1) * 0.5 * 0.98;

    // Started at end - 1 = 998, then one frame back.
    EXPECT_FLOAT_EQ(osc.run(), 997.0f / n);
    float previous = 997.0f / n;
    bool wrapped = false;
    // About 508 steps lead from frame 997 down to the start, so 600 are enough for one wrap.
    for (int i = 0; i < 600; ++i)
    {
        const float x = osc.run();
        // In reverse the ramp only falls, so a rise marks the wrap: the value before it must lie
        // within a frame of the start, the new one within ten frames of the upper end.
        if (x > previous)
        {
            wrapped = true;
            EXPECT_GT(x, 998.0f / n - 0.01f);
            EXPECT_LT(previous, static_cast<float>(start + 1.0) / n);
        }
        EXPECT_GE(osc.state().phase[0], start);
        previous = x;
    }
    EXPECT_TRUE(wrapped);
}

TEST(WindOsc, LoopAndPendulumStayInsideTheirStretch)
{
    constexpr int n = 2000;
    for (const int wave : {0, 3})
    {
        Osc osc(2, wave, {}, 48000.0, makeSample(n, 48000.0, true));
        osc.knob(kShape, 0.25f);
        osc.knob(kMod, 0.5f);
        // A step of about 1.5 frames does not land on the borders, so overshoot has to be folded
        // back correctly on each pass. 5000 samples cross the stretch more than nine times.
        osc.knob(kPitch, 7.0f);
        const double start = (n - 1) * 0.25 * 0.98;
        // MOD 0.5 leaves 0.51 of what follows the start, but at least 64 frames and never past the
        // last one. Here that gives 489.76 to about 1259.5.
        const double end = std::min(std::max(0.51 * ((n - 1) - start), 64.0) + start, n - 1.0);
        bool turned = false;
        for (int i = 0; i < 5000; ++i)
        {
            osc.run();
            ASSERT_GE(osc.state().phase[0], start - 1e-9) << wave;
            ASSERT_LE(osc.state().phase[0], end + 1e-9) << wave;
            // Slot 8 holds the direction of travel and is negative on the way back, which the
            // plain loop must never show.
            turned |= osc.state().slot[8] < 0.0f;
        }
        EXPECT_EQ(turned, wave == 3);
    }
}

TEST(WindOsc, FmFeedbackStartsAboveHalfShape)
{
    const auto render = [](float shape)
    {
        Osc osc(3, 1);
        osc.exactly(480.0f);
        osc.knob(kMod, 1.0f);
        osc.knob(kShape, shape);
        return osc.render(400);
    };
    const auto none = render(0.0f);
    // Exact equality: up to and including 0.5 feedback must be absent, not just small.
    EXPECT_EQ(none, render(0.5f));
    EXPECT_NE(none, render(0.6f));

    // Without feedback: sin(2 pi p0 + 6 sin(2 pi p1)), both phases at 0.01 per sample.
    for (int i = 0; i < 400; ++i)
    {
        const double p = std::fmod(0.01 * (i + 1), 1.0);
        const double expected = std::sin(2.0 * kPi * p + 6.0 * std::sin(2.0 * kPi * p));
        ASSERT_NEAR(none[static_cast<size_t>(i)], expected, 2e-4) << i;
    }
}

TEST(WindOsc, ModeOutsideItsRangeIsSilentAndWaveIsClamped)
{
    Osc off(4, 0);
    for (const float x : off.render(100))
        EXPECT_EQ(x, 0.0f);

    Osc nanMode(0, 0);
    // Converting a NaN to an integer is undefined in C++, so the oscillator has to catch it before
    // choosing a mode.
    nanMode.knob(kMode, std::nanf(""));
    Osc analog(0, 0);
    EXPECT_EQ(nanMode.render(100), analog.render(100)); // NaN reads as the first mode

    Osc big(3, 0);
    big.knob(kWave, 1e9f);
    Osc nine(3, 7);
    EXPECT_EQ(big.render(100), nine.render(100)); // 1 : 9
}

} // namespace
