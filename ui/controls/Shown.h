#pragma once

// The shown-value rule of the views: a parameter shows as the value the last
// audio block used while that block is at most 399 ms old, else as its raw
// value (no block has run, or the audio has stopped). Gestures always start
// from the raw values. Lock-free reads; message thread.

#include <juce_core/juce_core.h>

#include <atomic>

namespace vorl::karvelin::ui
{

inline constexpr juce::uint32 kBlockValuesFreshMs = 399;

template <typename Processor> float shownValue(const Processor& p, int index)
{
    // Unsigned: a counter that wrapped since the block still gives its age.
    const juce::uint32 age =
        juce::Time::getMillisecondCounter() - p.blockValuesMs.load(std::memory_order_relaxed);
    const auto i = static_cast<std::size_t>(index);
    return age <= kBlockValuesFreshMs ? p.blockValues[i].load(std::memory_order_relaxed)
                                      : p.rawValues[i]->load(std::memory_order_relaxed);
}

// The raw (plain) value, as the gestures read it.
template <typename Processor> float rawValue(const Processor& p, int index)
{
    return p.rawValues[static_cast<std::size_t>(index)]->load(std::memory_order_relaxed);
}

// One complete change gesture that sets parameter `index` to a plain value.
template <typename Processor> void setInGesture(Processor& p, int index, float value)
{
    auto* param = p.params[static_cast<std::size_t>(index)];
    param->beginChangeGesture();
    param->setValueNotifyingHost(param->convertTo0to1(value));
    param->endChangeGesture();
}

} // namespace vorl::karvelin::ui
