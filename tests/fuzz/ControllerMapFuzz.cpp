// libFuzzer target for controller maps: each input is a map file's text, let
// through the text gate and parsed, then judged by fitsProduct and loaded by
// loadControllerMap into a map over a few parameters and the product's jobs.
// Whatever the text, no report, no hang (FuzzTimeout.h), no crash, and a load
// leaves exactly the links it reports. The map file each load writes goes
// into a temporary home, never the user's.

#include "plugin/midi/MidiMap.h"

#include "plugin/gate/TextGate.h"

#include "fuzz/FuzzTimeout.h"

#include <cstdlib>
#include <memory>

namespace
{
struct Rig
{
    Rig()
    {
        char home[] = "/tmp/karvelin-fuzz-XXXXXX";
        if (::mkdtemp(home) != nullptr)
            ::setenv("HOME", home, 1);
        ::unsetenv("XDG_MUSIC_DIR");
        map = std::make_unique<vorl::MidiMap>(
            std::vector<juce::RangedAudioParameter*>{&level, &power, nullptr}, "VORL KARVELIN");
        map->defineJobs();
    }

    juce::AudioParameterFloat level{juce::ParameterID{"level", 1}, "LEVEL",
                                    juce::NormalisableRange<float>(0.0f, 1.0f), 0.5f};
    juce::AudioParameterBool power{juce::ParameterID{"power", 1}, "POWER", false};
    std::unique_ptr<vorl::MidiMap> map;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Rig rig;
    juce::var json;
    if (!vorl::freskavi::parseJsonSafely(data, size, json).wasOk())
        return 0;

    (void)rig.map->fitsProduct(json);
    const auto result = rig.map->loadControllerMap(json, "fuzz");
    if (result.ok && result.linked != vorl::MidiMap::countLinks(rig.map->controllerMap))
        std::abort();
    return 0;
}
