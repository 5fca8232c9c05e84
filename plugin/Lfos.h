#pragma once

// THE KARVELIN's four tempo-locked processor LFOs. Once per chunk, before the
// engines run, each LFO that is on adds an offset to one target parameter in
// knob space; the offsets change the values the engines play in that chunk,
// never the parameters. The outputs of all four are left for the editor's
// scopes.
//
// The processor keeps the LFOs' beat (`lfoBeat`) and their shown outputs
// (`lfoShown`) and calls these functions from its audio block (Lfos.cpp
// holds that side too). Everything here runs on the audio thread and
// allocates nothing.

#include "engines/karvelin/ParamIndex.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace vorl::lfos
{

inline constexpr int kNumLfos = karvelin::param::kNumLfos;

// One chunk's offsets: at most one target per LFO, with the offsets of LFOs
// that share a target already added together.
struct Offsets
{
    int count = 0;
    int index[kNumLfos]{};
    float amount[kNumLfos]{};
};

// At least one LFO is on in the 619 `values`.
bool anyOn(const float* values) noexcept;

// The outputs of the four LFOs at `beat` quarter notes into `shown`, and the
// offsets of those that are on. `values` are the chunk's values before any
// offset.
Offsets compute(const float* values, double beat, int beatsPerBar, float* shown) noexcept;

// Moves the 619 `values` by `offsets` in knob space.
void apply(const Offsets& offsets, float* values, const juce::RangedAudioParameter* const* params) noexcept;

} // namespace vorl::lfos
