/*
 * Sizes a voice's two comb lines and clears its running state, either partly for a fresh start or,
 * comb lines included, for a reset.
 */
#include "engines/karvelin/Voice.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vorl::karvelin
{

int Voice::combLength(double internalRate) noexcept
{
    // At 96000 Hz this gives 6400 + 8 = 6408 samples.
    return static_cast<int>(std::floor(internalRate / 15.0)) + 8;
}

void Voice::prepareCombs(double internalRate)
{
    const auto length = static_cast<std::size_t>(combLength(internalRate));
    combL.assign(length, 0.0f);
    combR.assign(length, 0.0f);
    combWrite = 0;
}

void Voice::clearForFreshStart() noexcept
{
    std::fill(std::begin(drift), std::end(drift), 0.0f);
    std::fill(std::begin(driftTarget), std::end(driftTarget), 0.0f);
    phase[2] = 0.0;
    phase[3] = 0.0;
    env2 = {};
    env3 = {};
    filter[0] = {};
    filter[1] = {};
    combDampL = 0.0f;
    combDampR = 0.0f;
}

void Voice::clearForReset() noexcept
{
    active = false;
    gate = false;
    env1 = {};
    env2 = {};
    env3 = {};
    filter[0] = {};
    filter[1] = {};
    combDampL = 0.0f;
    combDampR = 0.0f;
    // Filling keeps the length, so nothing is allocated and combWrite, left where it was, stays in
    // range.
    std::fill(combL.begin(), combL.end(), 0.0f);
    std::fill(combR.begin(), combR.end(), 0.0f);
}

} // namespace vorl::karvelin
