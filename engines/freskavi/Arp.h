#pragma once

// The winds' arpeggio rates, shared by the arpeggiator and anything that
// shows a step length.

#include <algorithm>

namespace vorl::freskavi
{

inline constexpr int kNumArpRates = 6;

// Step length in beats of ARP RATE `index` (0 "1/4", 1 "1/8", 2 "1/8T",
// 3 "1/16", 4 "1/16T", 5 "1/32"); the index is clamped.
constexpr double getArpRateBeats(int index) noexcept
{
    constexpr double beats[kNumArpRates] = {1.0, 1.0 / 2.0, 1.0 / 3.0, 1.0 / 4.0, 1.0 / 6.0, 1.0 / 8.0};
    return beats[std::clamp(index, 0, kNumArpRates - 1)];
}

} // namespace vorl::freskavi
