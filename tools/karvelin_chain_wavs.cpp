// karvelin_chain_wavs: renders a saw chord through THE KARVELIN's effects
// chain with one section switched on at a time and writes each take to a
// stereo WAV, for listening to a section in isolation.
//
//     karvelin_chain_wavs [output folder]     (default: the current folder)
//
// The chord is a plain band-limited saw stack played as THE KARVELIN's own
// signal; the TO FILTER take routes it in as a wind instead, with the own
// layer switched off. Message-thread tool; it drives the engine the way the
// block processing does, one control block of 16 samples at a time.

#include "engines/dsp/Dsp.h"
#include "engines/karvelin/Engine.h"
#include "engines/karvelin/ParamIndex.h"
#include "engines/karvelin/Params.h"
#include "tools/WavWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace
{

using vorl::karvelin::Engine;
namespace param = vorl::karvelin::param;

constexpr double kRate = 48000.0;
constexpr int kSeconds = 4;
constexpr int kLength = static_cast<int>(kRate) * kSeconds;
constexpr double kBpm = 120.0;

// Two seconds of chord, then two seconds of silence for the tails.
std::vector<float> sawChord()
{
    const double notes[] = {45.0, 52.0, 57.0, 61.0, 64.0}; // an open A major chord
    std::vector<float> out(kLength, 0.0f);
    for (const double note : notes)
    {
        const double dt = 440.0 * std::pow(2.0, (note - 69.0) / 12.0) / kRate;
        double phase = 0.0;
        for (int i = 0; i < kLength / 2; ++i)
        {
            const double saw = 2.0 * phase - 1.0 - vorl::blep(phase, dt);
            out[static_cast<std::size_t>(i)] += static_cast<float>(0.12 * saw);
            phase += dt;
            if (phase >= 1.0)
                phase -= 1.0;
        }
    }
    return out;
}

struct Take
{
    const char* name;
    std::function<void(Engine::ValueArray&)> settings;
    bool asWind = false;
};

void set(Engine::ValueArray& values, int index, float v)
{
    values[static_cast<std::size_t>(index)] = v;
}

juce::AudioBuffer<float> render(const Take& take, const std::vector<float>& chord)
{
    Engine::ValueArray values{};
    for (int i = 0; i < vorl::karvelin::kNumParams; ++i)
        values[static_cast<std::size_t>(i)] = vorl::karvelin::getParamSpec(i).defaultValue;
    take.settings(values);

    auto engine = std::make_unique<Engine>();
    engine->prepare(kRate, 512);

    juce::AudioBuffer<float> out(2, kLength);
    out.clear();
    if (take.asWind)
    {
        engine->windToFilter[0] = chord.data();
        engine->windToFilter[1] = chord.data();
    }
    else
    {
        out.copyFrom(0, 0, chord.data(), kLength);
        out.copyFrom(1, 0, chord.data(), kLength);
    }

    float* left = out.getWritePointer(0);
    float* right = out.getWritePointer(1);
    for (int o = 0; o < kLength; o += Engine::kBlock)
    {
        engine->blockOffset = o;
        engine->effects(values, left + o, right + o, std::min(Engine::kBlock, kLength - o), kBpm);
    }
    return out;
}

} // namespace

int main(int argc, char* argv[])
{
    const juce::File folder = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile(argv[1])
                                       : juce::File::getCurrentWorkingDirectory();
    if (!folder.createDirectory())
    {
        std::fprintf(stderr, "cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    const Take takes[] = {
        {"00_dry", [](auto&) {}},
        {"01_high_pass_600hz", [&](auto& v) { set(v, param::highPass, 600.0f); }},
        {"02_heat",
         [&](auto& v)
         {
             set(v, param::heatOn, 1.0f);
             set(v, param::heat, 0.8f);
         }},
        {"03_heat_escoria",
         [&](auto& v)
         {
             set(v, param::heatOn, 1.0f);
             set(v, param::heat, 0.3f);
             set(v, param::escoria, 0.6f);
         }},
        {"04_heat_bits",
         [&](auto& v)
         {
             set(v, param::heatOn, 1.0f);
             set(v, param::heat, 0.3f);
             set(v, param::bits, 0.85f);
         }},
        {"05_taps", [&](auto& v) { set(v, param::tapsOn, 1.0f); }},
        {"06_to_filter",
         [&](auto& v)
         {
             set(v, param::karvelinOn, 0.0f);
             set(v, param::cutoff, 500.0f);
             set(v, param::resonance, 0.6f);
         },
         true},
        {"07_echo", [&](auto& v) { set(v, param::echoOn, 1.0f); }},
        {"08_space", [&](auto& v) { set(v, param::spaceOn, 1.0f); }},
        {"09_width_0", [&](auto& v) { set(v, param::width, 0.0f); }},
        {"10_out_plus_12db", [&](auto& v) { set(v, param::output, 12.0f); }},
    };

    const auto chord = sawChord();
    for (const auto& take : takes)
    {
        const auto file = folder.getChildFile(juce::String(take.name) + ".wav");
        const auto buffer = render(take, chord);
        if (!vorl::tools::writeWav(file, buffer, kRate))
        {
            std::fprintf(stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf("%s  peak %.3f\n", file.getFullPathName().toRawUTF8(),
                    static_cast<double>(buffer.getMagnitude(0, buffer.getNumSamples())));
    }
    return 0;
}
