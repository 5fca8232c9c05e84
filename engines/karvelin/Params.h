#pragma once

// THE KARVELIN's parameter table: 619 rows, one per parameter, in the order
// that every value array, preset, MIDI link and host automation lane indexes.
// A row's id is the key under which stored states keep its value, so ids never
// change; `currentId` brings ids of older versions up to date and must be
// applied to every id read from storage. `partOf` names the section of an
// index for the editor's RESET and LFO views.
//
// Rows 413..614 are the first 202 rows of the winds' table (with every wind
// off by default) and 615..618 the winds' TO FILTER switches.
//
// The table is built on the first `getParamSpec` call, from any thread
// (normally the processor's constructor on the message thread), and is
// read-only afterwards: the audio thread reads it without a lock and without
// allocating.

#include "engines/karvelin/ParamIndex.h"

#include <juce_core/juce_core.h>

namespace vorl::karvelin
{

inline constexpr int kKindReal = 0;
inline constexpr int kKindInteger = 1;
inline constexpr int kKindToggle = 2;
inline constexpr int kKindChoice = 3;

// One parameter. For a real row whose centre lies strictly inside min..max
// the centre is the value at half knob travel; otherwise the knob is linear.
struct ParamSpec
{
    juce::String id;
    juce::String name;
    juce::String suffix;
    int kind = kKindReal;
    float min = 0.0f;
    float max = 1.0f;
    float defaultValue = 0.0f;
    float centre = 0.0f;
    juce::StringArray choices; // choice rows only: value i names choice i

    // What the sound's stores carry of the row. A shore (a set of values the
    // MAROLA crossing sails to) keeps every row but HOLD, MIX LOCK, the
    // crossing's own controls and TEMPO; a variation (a take of the winds)
    // carries the winds' rows and their TO FILTER switches alone; the
    // crossing moves every row but the fixed ones (HOLD, THE MIXER, the
    // crossing, TEMPO, the LFOs, THE KARVELIN's switch and key range, the
    // macros and MORPH sources, TO FILTER, and each wind's switch, key range,
    // voicing and arpeggiator switch).
    bool shore = true;
    bool variation = false;
    bool crosses = true;
};

// The row at `index`, clamped to 0..618.
const ParamSpec& getParamSpec(int index);

// The present id for an id read from storage; ids it does not know pass
// unchanged.
juce::String currentId(const juce::String& id);

// The row of an id read from storage (`currentId` applied); -1 for an id the
// table does not hold.
int rowOfId(const juce::String& id);

// The section name of an index ("VETAS", "OSC", ... "LAYERS"); empty for the
// rows without a section and for indices outside the table.
juce::String partOf(int index);

} // namespace vorl::karvelin
