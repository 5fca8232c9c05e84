#pragma once

// The parameters the pad offers as axis and corner targets, and the section
// each of them is listed under in the pad's target menu. The processor builds
// the list once, at construction, and hands the pad engine the list together
// with a section function that keeps its own copy of it.

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace vorl::karvelin
{

// The candidate parameter indices, ascending: every row of the table but the
// lane steps and acts, the mixer and tempo rows, toggles and choices, the
// oscillators' coarse pitches and a few others that make poor pad targets.
std::vector<int> padCandidates();

// The section name of a parameter index ("ZED OVIDE", "OSC", ... "MORPH");
// empty for 377..388, 615 and above and negative indices.
juce::String padSectionOfParam(int index);

// A section function over `candidates`: position -> section name of the
// parameter at that position, empty for a position outside the list. The
// function holds its own copy of the list.
std::function<juce::String(int)> padSectionFunction(std::vector<int> candidates);

} // namespace vorl::karvelin
