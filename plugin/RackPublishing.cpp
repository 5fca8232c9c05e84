// Rack publishing: the winds play a compiled form of `rack`. `publish`
// resolves the four samples through `sampleCache`, compiles outside the lock
// and hands the result over under the wind engine's `rackLock`; the audio
// thread adopts it at the start of a later chunk by a try-lock. The processor
// owns every compiled rack and, always on the message thread, frees those the
// audio side can no longer reach: all but the live one and the newest.

#include "plugin/PluginProcessor.h"

#include <algorithm>

namespace
{
// Drops every compiled rack that is neither `live` nor the newest, keeping
// the order of the rest. The caller holds the rack lock.
void keepLiveAndNewest(std::vector<std::unique_ptr<vorl::freskavi::CompiledRack>>& racks,
                       const vorl::freskavi::CompiledRack* live)
{
    if (racks.empty())
        return;
    const auto* newest = racks.back().get();
    racks.erase(std::remove_if(racks.begin(), racks.end(),
                               [&](const auto& r) { return r.get() != live && r.get() != newest; }),
                racks.end());
}
} // namespace

void VorlKarvelinProcessor::publish()
{
    std::array<vorl::freskavi::SamplePtr, vorl::freskavi::kNumWinds> samples{};
    for (std::size_t w = 0; w < samples.size(); ++w)
    {
        const juce::String& path = rack.patches[w].sample;
        if (path.isEmpty())
            continue;
        // An unreadable file is cached as null too, so it is tried only once.
        auto found = sampleCache.find(path);
        if (found == sampleCache.end())
            found = sampleCache.emplace(path, vorl::freskavi::loadSample(path)).first;
        samples[w] = found->second;
    }

    auto compiled = vorl::freskavi::compileRack(rack, samples);
    compiledRacks.reserve(compiledRacks.size() + 1); // nothing allocates while the lock is held

    const juce::SpinLock::ScopedLockType lock(windEngine.rackLock);
    windEngine.pending = compiled.get();
    compiledRacks.push_back(std::move(compiled));
    keepLiveAndNewest(compiledRacks, windEngine.live);
}

void VorlKarvelinProcessor::pruneCompiled()
{
    if (compiledRacks.size() < 2)
        return;
    const juce::SpinLock::ScopedLockType lock(windEngine.rackLock);
    keepLiveAndNewest(compiledRacks, windEngine.live);
}
