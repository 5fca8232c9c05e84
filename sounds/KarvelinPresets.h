#pragma once

// THE KARVELIN's factory list: the 151 sounds the product ships, in the order
// of their factory numbers. Entries 0..111 are THE KARVELIN's own sounds,
// written out value by value over the default rack; entries 112..150 are taken
// from THE WINDS' factory list and carry its racks, with THE KARVELIN's voice
// switched off. The plug-in state keeps an entry's position, the host sees the
// list as its programs, and the preset menus, program changes and the NEXT /
// PREVIOUS PRESET actions index it.
//
// The list is a function-local static built on the first call of
// getFactoryPresets, from any thread (a second caller waits for the first to
// finish), and never changes afterwards, so it is read without locks. Readers
// check a factory number against size() themselves.

#include "engines/freskavi/Rack.h"
#include "engines/karvelin/Params.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace vorl::karvelin
{

struct Preset
{
    juce::String name;                      // unique within the list
    juce::String category;                  // capitals ("BASS"); imported entries keep the winds' word
    std::array<float, kNumParams> values{}; // plain units, by parameter index
    freskavi::Rack rack;
    bool windRack = false; // taken from the winds' list
};

const std::vector<Preset>& getFactoryPresets();

} // namespace vorl::karvelin
