#pragma once

// The builder THE KARVELIN's factory list is written with, and the rules the
// build runs over the finished entries. Private to that list (and to its
// tests, which include it for themselves).
//
// A builder starts from the neutral sound every written-out entry shares:
// every parameter at its table default and the default rack, then two rules
// by category. BASS, LEAD, SEQUENCE and PERC sounds start MONO; every
// category but INIT starts with lane 1 silenced (OFF, amount 0.5, all 32 steps
// at 0), so a sound that plays lane 1 writes all of its figure itself. Values
// are then written straight into `values` by index, in plain units; lane and
// ENV 3 destinations by name through destIndex, the four LFOs through lfo().
// Like the entries it makes, the builder checks nothing: each sound is correct
// by construction.
//
// After the written-out sounds, the build lowers VOICES where the voices asked
// for exceed 32 (fixVoiceCount), sets each sound's OUT from the trim table
// (applyTrims) and appends the winds' factory sounds (importWind).

#include "engines/karvelin/ModTables.h"
#include "engines/karvelin/ParamIndex.h"
#include "sounds/KarvelinPresets.h"
#include "sounds/WindPresets.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

namespace vorl::karvelin
{
namespace
{

// The choices of LFO n RATE.
enum LfoRate : int
{
    rate1_32 = 0,
    rate1_16,
    rate1_8T,
    rate1_8,
    rate1_4T,
    rate1_4,
    rate1_2,
    bar1,
    bars2,
    bars4,
    bars8,
    bars16
};

// The row of kDests named `name`, stored as a lane's or ENV 3's DEST. Every
// name a sound uses is a row; any other gives OFF, so a slip stays silent
// rather than aiming somewhere else.
inline int destIndex(const juce::String& name)
{
    for (int row = 0; row < kNumDests; ++row)
        if (name == kDests[static_cast<size_t>(row)].name)
            return row;
    jassertfalse;
    return 0;
}

inline std::array<float, kNumParams> defaultValues()
{
    std::array<float, kNumParams> values{};
    for (int i = 0; i < kNumParams; ++i)
        values[static_cast<size_t>(i)] = getParamSpec(i).defaultValue;
    return values;
}

// Lane 1 aimed nowhere, at half amount, with a flat figure: the table's lane 1
// plays a cutoff figure, which only INIT keeps.
inline void silenceLane1(std::array<float, kNumParams>& values)
{
    values[param::lane(0, param::laneDest)] = 0;
    values[param::lane(0, param::laneAmount)] = 0.5f;
    for (int s = 0; s < param::kLaneSteps; ++s)
        values[static_cast<size_t>(param::stepValue(0, s))] = 0;
}

struct B : Preset
{
    B(const char* presetName, const char* presetCategory)
    {
        name = presetName != nullptr ? juce::String(presetName) : juce::String();
        category = presetCategory != nullptr ? juce::String(presetCategory) : juce::String();
        rack = freskavi::makeDefaultRack();
        windRack = false;
        values = defaultValues();
        if (category == "BASS" || category == "LEAD" || category == "SEQUENCE" || category == "PERC")
            values[param::voiceMode] = 0; // MONO
        if (category != "INIT")
            silenceLane1(values);
    }

    // Switches on LFO n + 1 (n 0..3) with a wave (LfoWave), a rate (LfoRate),
    // a target by its name in getLfoTargetNames and a depth -1..1. A name
    // that is no target aims at CUTOFF.
    B& lfo(int n, int wave, int rate, const char* target, float depth)
    {
        jassert(n >= 0 && n < param::kNumLfos);
        const int row =
            getLfoTargetNames().indexOf(target != nullptr ? juce::String(target) : juce::String());
        values[param::lfo(n, param::lfoOn)] = 1;
        values[param::lfo(n, param::lfoWave)] = static_cast<float>(wave);
        values[param::lfo(n, param::lfoRate)] = static_cast<float>(rate);
        values[param::lfo(n, param::lfoTarget)] = static_cast<float>(std::max(row, 0));
        values[param::lfo(n, param::lfoDepth)] = depth;
        return *this;
    }
};

// No VOICES mode with unison may ask for more than the engine's 32 voices:
// POLY n with unison u over 32 drops to POLY 16 (unison 2) or POLY 8 (3, 4).
// MONO, LEGATO and UNISON play one note however many voices it stacks.
inline void fixVoiceCount(Preset& p)
{
    int mode = static_cast<int>(p.values[param::voiceMode]);
    int unison = static_cast<int>(p.values[param::unison]);
    if (unison < 2)
        unison = 1;
    if (mode < 2 || mode == 7)
        return;
    mode = std::min(mode, 7);
    if (voicesFor(mode) * unison > 32)
        p.values[param::voiceMode] = unison < 3 ? 5.0f : 4.0f;
}

// One row of the trim table: OUT in dB for the sound of that name, set by
// ear so that the factory sounds play at one loudness.
struct Trim
{
    const char* name;
    float db;
};

// Every row naming the entry writes its OUT, so of several rows the last wins;
// an entry without a row keeps its OUT.
inline void applyTrims(Preset& p, std::span<const Trim> rows)
{
    for (const Trim& row : rows)
        if (std::strcmp(p.name.toRawUTF8(), row.name) == 0)
            p.values[param::output] = row.db;
}

// The product parameter that wind value j (0..226) feeds: both carry the same
// id and range. SPREAD (374) has no wind value.
constexpr int productIndexOfWind(int j)
{
    if (j < kNumWindBlockParams)
        return kFirstWindParam + j; // the four winds, MACRO 1 and 2, MORPH 1..8 SOURCE
    if (j == freskavi::paramHold)
        return param::hold;
    if (j == freskavi::paramTempo)
        return param::tempo;
    if (j <= freskavi::paramSpaceLevel)
        return j + (param::echoOn - freskavi::paramEchoOn); // ECHO and SPACE
    return j + (param::width - freskavi::paramWidth);       // WIDTH, OUT, MIX LOCK, the crossing
}

// A wind factory sound as an entry of this list: its rack and its values, with
// THE KARVELIN's own voice off and lane 1 silenced. INIT and the FM sounds stay
// out (THE KARVELIN plays its own), as does any sound that plays a wind in FM.
inline std::optional<Preset> importWind(const freskavi::Preset& wind)
{
    if (wind.category == "INIT" || wind.category == "FM")
        return std::nullopt;
    for (int w = 0; w < freskavi::kNumWinds; ++w)
    {
        const auto first = static_cast<size_t>(w * freskavi::kSlotsPerWind);
        if (wind.values[first + freskavi::slotOn] >= 0.5f &&
            static_cast<int>(wind.values[first + freskavi::slotOscMode]) == 3)
            return std::nullopt;
    }

    Preset p;
    // The winds have a "Cave Bass" of their own; THE KARVELIN's is entry 1.
    p.name = wind.name == "Cave Bass" ? juce::String("Cueva Del Viento") : wind.name;
    p.category = wind.category;
    p.values = defaultValues();
    for (int j = 0; j < freskavi::kNumWindParams; ++j)
    {
        const int i = productIndexOfWind(j);
        const ParamSpec& spec = getParamSpec(i);
        const float v = wind.values[static_cast<size_t>(j)];
        p.values[static_cast<size_t>(i)] = v < spec.min ? spec.min : std::min(v, spec.max);
    }
    p.values[param::karvelinOn] = 0;
    silenceLane1(p.values);
    p.rack = wind.rack;
    p.windRack = true;
    return p;
}

} // namespace
} // namespace vorl::karvelin
