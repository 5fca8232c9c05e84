#pragma once

// THE WINDS' factory list: 42 complete wind sounds, each a name, a category,
// a full 227-value wind block and a rack. Its reader is THE KARVELIN's own
// factory list, which imports most of these entries as sounds of its own;
// nothing shows or loads this list directly.
//
// The list is a function-local static built on the first call of
// getFactoryPresets, from any thread (a second caller waits for the first to
// finish), and never changes afterwards, so it is read without locks.

#include "engines/freskavi/Rack.h"
#include "engines/freskavi/WindParams.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace vorl::freskavi
{

struct Preset
{
    juce::String name;                          // title case, ASCII ("Nieve Sobre Volcan")
    juce::String category;                      // capitals ("PAD")
    std::array<float, kNumWindParams> values{}; // plain units, the wind table's order
    Rack rack;
};

// The 42 entries in catalogue order: "INIT", then the runs of PAD, BASS, LEAD,
// KEYS, ARP, TEXTURE, DRONE, PERC, PATCH, WINDS, MORPH and FM.
const std::vector<Preset>& getFactoryPresets();

} // namespace vorl::freskavi
