/*
 * Turns the beat and the LFO rows of the value array into knob-space offsets and adds them to one
 * chunk's values. `startLfos` takes over the position of a playing host, `lfoChunk` runs `compute`
 * and then `apply`, and `advanceLfos` moves `lfoBeat` on. `compute` has to come before `apply`,
 * because it reads the LFO settings from the same array that `apply` changes.
 */
#include "plugin/Lfos.h"

#include "engines/karvelin/ModTables.h"
#include "plugin/KnobSpace.h"
#include "plugin/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace vorl::lfos
{
namespace
{
// Casting a float outside int's range is undefined, so the value is bounded first; NaN would pass
// through the clamp and becomes 0 instead.
int truncated(float v) noexcept
{
    return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -1.0e9f, 1.0e9f));
}

float value(const float* values, int lfo, karvelin::param::LfoKey key) noexcept
{
    return values[karvelin::param::lfo(lfo, key)];
}
} // namespace

bool anyOn(const float* values) noexcept
{
    for (int n = 0; n < kNumLfos; ++n)
        if (value(values, n, karvelin::param::lfoOn) >= 0.5f)
            return true;
    return false;
}

Offsets compute(const float* values, double beat, int beatsPerBar, float* shown) noexcept
{
    Offsets offsets;
    for (int n = 0; n < kNumLfos; ++n)
    {
        const int wave = truncated(value(values, n, karvelin::param::lfoWave));
        const int rate =
            std::clamp(truncated(value(values, n, karvelin::param::lfoRate)), 0, karvelin::kNumLfoRates - 1);
        const int row = std::clamp(truncated(value(values, n, karvelin::param::lfoTarget)), 0,
                                   karvelin::kNumLfoTargets - 1);
        const float depth = value(values, n, karvelin::param::lfoDepth);

        const double cycle = karvelin::getLfoRateBeats(rate, beatsPerBar);
        const float v = karvelin::lfoValue(wave, beat / cycle, 7919 * (n + 1));
        shown[n] = v;
        // An LFO that is off has already left its output in `shown`, but adds no offset.
        if (value(values, n, karvelin::param::lfoOn) < 0.5f)
            continue;

        const int target = karvelin::kLfoTargets[static_cast<std::size_t>(row)].param;
        int slot = 0;
        // Offsets for one target are summed before `plainOf` clamps the position: from 0.8, +0.5
        // and -0.3 end at 1.0 together, but would end at 0.7 if clamped one after the other.
        while (slot < offsets.count && offsets.index[slot] != target)
            ++slot;
        if (slot == offsets.count)
        {
            offsets.index[slot] = target;
            offsets.amount[slot] = 0.0f;
            ++offsets.count;
        }
        offsets.amount[slot] += v * 0.5f * depth;
    }
    return offsets;
}

void apply(const Offsets& offsets, float* values, const juce::RangedAudioParameter* const* params) noexcept
{
    for (int s = 0; s < offsets.count; ++s)
    {
        // A zero offset skips the trip through knob space, which could round or clamp the stored
        // value.
        if (offsets.amount[s] == 0.0f)
            continue;
        const int j = offsets.index[s];
        const auto& parameter = *params[j];
        values[j] = knobspace::plainOf(parameter, j,
                                       knobspace::positionOf(parameter, j, values[j]) + offsets.amount[s]);
    }
}

} // namespace vorl::lfos

bool VorlKarvelinProcessor::startLfos(bool hosted, bool playing, double ppq) noexcept
{
    if (hosted && playing)
        lfoBeat = ppq;
    return vorl::lfos::anyOn(mainValues.data());
}

void VorlKarvelinProcessor::lfoChunk(bool second, int beatsPerBar) noexcept
{
    // The shown outputs cross to the message thread one value at a time.
    std::array<float, 4> shown{};
    for (std::size_t n = 0; n < shown.size(); ++n)
        shown[n] = lfoShown[n].load(std::memory_order_relaxed);
    const auto offsets = vorl::lfos::compute(mainValues.data(), lfoBeat, beatsPerBar, shown.data());
    for (std::size_t n = 0; n < shown.size(); ++n)
        lfoShown[n].store(shown[n], std::memory_order_relaxed);
    // The second values get the same offsets, computed from the main values' LFO settings.
    vorl::lfos::apply(offsets, mainValues.data(), params.data());
    if (second)
        vorl::lfos::apply(offsets, secondValues.data(), params.data());
}

// While a host plays, 480 samples at 120 BPM and 48000 Hz add 0.02 beats; while it is stopped the
// beat stands still.
void VorlKarvelinProcessor::advanceLfos(int numSamples, bool hosted, bool playing, double safeBpm) noexcept
{
    if (!hosted)
        lfoBeat = mainEngine.beat; // the standalone application follows the engine's own clock
    else if (playing)
        lfoBeat += numSamples * safeBpm / 60.0 / sampleRate;
}
