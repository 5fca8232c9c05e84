#pragma once

// The record of one KARVELIN voice. The engine holds 32 of them in a plain
// array: note handling starts, retargets and releases them, the renderer runs
// them at twice the output rate and lets them go when ENV 2 has run out. All
// of it happens on the audio thread; only the comb lines are sized, by the
// engine's prepare, on the message thread.
//
// Besides the fields, the record knows the two ways its running state is
// cleared: a fresh start (a voice that was silent) and the engine's reset. A
// restart of a sounding voice clears nothing here; it only retriggers the
// envelopes, so the oscillators, filter and comb run on without a click.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace vorl::karvelin
{

struct EnvState
{
    enum Stage : std::int32_t
    {
        kIdle = 0,
        kAttack = 1,
        kDecay = 2,
        kSustain = 3,
        kRelease = 4
    };

    std::int32_t stage = kIdle;
    float level = 0.0f;
};

struct FilterState
{
    float ladder[4]{};    // the four ladder stage outputs
    float ladderSat[4]{}; // softClip of each stage output as of the last sample
    float svfBand = 0.0f; // the 2-pole filter's two integrators
    float svfLow = 0.0f;
};

struct Voice
{
    // Each voice seeds its generator from its index (the winds' voices use the
    // same rule), so a session replays the same noise, drift and start phases.
    static constexpr juce::int64 seedFor(int index) noexcept
    {
        return 24301 + 977 * static_cast<juce::int64>(index);
    }

    // Length of each comb line at `internalRate`: a fifteenth of a second plus
    // a few samples of margin.
    static int combLength(double internalRate) noexcept;

    // A voice that is not yet prepared: silent on middle C, empty comb lines.
    explicit Voice(int index = 0) : random(seedFor(index)) {}

    // Gives both comb lines combLength(internalRate) zeroed samples. The write
    // position goes back to 0, since a shorter line may no longer hold it.
    // Message thread (the engine's prepare).
    void prepareCombs(double internalRate);

    // What starting a silent voice clears: drift, the wavetable phases, ENV 2
    // and ENV 3, both filter sides and the comb damping. The comb lines,
    // driftCount and noiseLow run on, and the analog phases and slop offsets
    // are set by the start from fresh draws.
    void clearForFreshStart() noexcept;

    // The engine's reset: inactive, ungated, envelopes, filters and comb
    // damping cleared, both comb lines zeroed. Note, pitch, phases, drift and
    // the generator keep their values.
    void clearForReset() noexcept;

    bool active = false;
    bool gate = false;
    std::int32_t note = 60;
    std::int32_t group = 0;
    std::int32_t unisonIndex = 0;
    std::int32_t unisonCount = 1; // below 1 counts as 1
    float velocity = 0.8f;
    float pitch = 60.0f; // glide state in semitones, moving toward `note`
    std::uint64_t stamp = 0;
    double phase[4]{}; // OSC 1, OSC 2, WAVE 3, WAVE 4, in cycles, 0 <= phase < 1
    float drift[4]{};  // within -0.14..0.14
    float driftTarget[4]{};
    std::int32_t driftCount = 0;
    float slopPitch = 0.0f;
    float slopCutoff = 0.0f;
    EnvState env1;         // filter
    EnvState env2;         // amplitude; the voice ends when it has run out
    EnvState env3;         // modulation source
    FilterState filter[2]; // left, right
    std::vector<float> combL;
    std::vector<float> combR;
    std::int32_t combWrite = 0;
    float combDampL = 0.0f;
    float combDampR = 0.0f;
    float noiseLow = 0.0f;
    juce::Random random;
};

} // namespace vorl::karvelin
