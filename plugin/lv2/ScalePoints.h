#pragma once

// The LV2 description of the plug-in, after the framework has written it.
//
// The framework's manifest writer gives every discrete parameter its scale
// points at normalised positions (k / (n - 1) for the k-th of n steps) while
// the parameter's range, its default and every value that travels between
// host and plug-in are plain values on that range. A host then labels the
// steps of any choice with three or more options wrongly. This rewrite puts
// the k-th scale point of each parameter at min + (max - min) k / (n - 1) of
// the range the same block declares, leaving every other byte as written.
// Because the value comes from the point's position and not from the value
// written before, running it again over its own output changes nothing.
//
// Runs at build time, after the framework's writer, over dsp.ttl.

#include <stdexcept>
#include <string>
#include <string_view>

namespace vorl::vein
{

struct Lv2DescriptionError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The description with every parameter's scale points at plain values.
// Throws Lv2DescriptionError for a parameter block whose scale points cannot
// be placed (no range, a single point): the build must not ship it silently.
std::string placeScalePoints(std::string_view description);

} // namespace vorl::vein
