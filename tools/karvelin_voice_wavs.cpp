// karvelin_voice_wavs: renders one KARVELIN voice to WAV for listening, one
// file per analog wave shape (SAW, TRIANGLE, PULSE, SAW PULSE), per
// wavetable (WAVE 3 alone on each of the eight tables, scanning end to end)
// and per filter kind (a saw under a cutoff sweep with resonance, 2 POLE and
// 4 POLE). Each is a held note that ends in its release, rendered at twice
// the rate and brought down by the engine's own decimators. A developer
// tool; it is not installed.
//
//     karvelin_voice_wavs <output folder> [note = 48] [sample rate = 48000]

#include "engines/freskavi/Wavetables.h"
#include "engines/karvelin/Engine.h"
#include "engines/karvelin/Params.h"
#include "engines/karvelin/VoiceDsp.h"
#include "tools/WavWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{

namespace kv = vorl::karvelin;
namespace vp = kv::param;

constexpr double kSeconds = 3.0;
constexpr double kHeld = 2.2; // then the release

// Settings applied before each block, t running 0..1 over the file.
using Shape = std::function<void(kv::Engine::ValueArray&, float t)>;

juce::AudioBuffer<float> renderVoice(double sampleRate, int note, const Shape& shape)
{
    auto engine = std::make_unique<kv::Engine>();
    engine->prepare(sampleRate, 512);
    kv::Engine::ValueArray values{};
    for (int i = 0; i < kv::kNumParams; ++i)
        values[static_cast<std::size_t>(i)] = kv::getParamSpec(i).defaultValue;
    values[vp::voiceMode] = 0.0f; // MONO
    shape(values, 0.0f);
    engine->values = &values;
    engine->startVoice(engine->voices[0], note, 0.9f, 0, 0, 1, false);

    const int length = static_cast<int>(kSeconds * sampleRate);
    const int held = static_cast<int>(kHeld * sampleRate);
    juce::AudioBuffer<float> out(2, length);
    out.clear();
    const float offsets[4]{};
    auto& voice = engine->voices[0];
    for (int o = 0; o < length; o += kv::Engine::kBlock)
    {
        const int len = std::min(kv::Engine::kBlock, length - o);
        shape(values, static_cast<float>(o) / static_cast<float>(length));
        if (o >= held && voice.gate)
            kv::Engine::releaseVoice(voice);
        std::fill(engine->overL.begin(), engine->overL.end(), 0.0f);
        std::fill(engine->overR.begin(), engine->overR.end(), 0.0f);
        if (voice.active)
            engine->renderVoice(voice, values, offsets, 1.0f, 0.0f, 2 * len);
        for (int j = 0; j < len; ++j)
        {
            const auto a = static_cast<std::size_t>(2 * j);
            out.setSample(0, o + j, engine->halfBandL.push(engine->overL[a], engine->overL[a + 1]));
            out.setSample(1, o + j, engine->halfBandR.push(engine->overR[a], engine->overR[a + 1]));
        }
    }
    return out;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2)
    {
        std::fprintf(stderr,
                     "usage: karvelin_voice_wavs <output folder> [note = 48] [sample rate = 48000]\n");
        return 2;
    }
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    const int note = argc > 2 ? juce::jlimit(0, 127, std::atoi(argv[2])) : 48;
    const double sampleRate = argc > 3 ? juce::jlimit(8000.0, 384000.0, std::atof(argv[3])) : 48000.0;
    if (!folder.createDirectory())
    {
        std::fprintf(stderr, "karvelin_voice_wavs: cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    int failures = 0;
    const auto save = [&](const juce::String& name, const Shape& shape)
    {
        const juce::File file = folder.getChildFile(name + ".wav");
        const auto audio = renderVoice(sampleRate, note, shape);
        const bool ok = vorl::tools::writeWav(file, audio, sampleRate);
        std::printf("%s %s  peak %.3f\n", ok ? "wrote" : "FAILED", file.getFullPathName().toRawUTF8(),
                    static_cast<double>(audio.getMagnitude(0, audio.getNumSamples())));
        failures += ok ? 0 : 1;
    };

    // One oscillator through an open 2-pole filter.
    const auto plain = [](kv::Engine::ValueArray& v)
    {
        v[vp::osc2Level] = 0.0f;
        v[vp::cutoff] = 16000.0f;
        v[vp::envAmount] = 0.0f;
        v[vp::resonance] = 0.0f;
        v[vp::poles] = 0.0f;
        v[vp::spread] = 0.0f;
    };

    const char* waveNames[] = {"saw", "triangle", "pulse", "saw_pulse"};
    for (int w = 0; w < 4; ++w)
        save(juce::String("osc_") + waveNames[w],
             [&, w](kv::Engine::ValueArray& v, float)
             {
                 plain(v);
                 v[vp::osc1Wave] = static_cast<float>(w);
             });

    for (int t = 0; t < vorl::freskavi::kWaveTables; ++t)
        save("wave3_" + kv::getParamSpec(vp::wave3Table).choices[t].toLowerCase(),
             [&, t](kv::Engine::ValueArray& v, float time)
             {
                 plain(v);
                 v[vp::osc1Level] = 0.0f;
                 v[vp::wavesOn] = 1.0f;
                 v[vp::wave4Level] = 0.0f;
                 v[vp::wave3Table] = static_cast<float>(t);
                 v[vp::wave3Scan] = std::min(time / static_cast<float>(kHeld / kSeconds), 1.0f);
             });

    for (const int poles : {2, 4})
        save("filter_" + juce::String(poles) + "pole",
             [&, poles](kv::Engine::ValueArray& v, float time)
             {
                 plain(v);
                 v[vp::poles] = poles == 4 ? 1.0f : 0.0f;
                 v[vp::resonance] = 0.85f;
                 v[vp::filterDrive] = 0.4f;
                 // Up from 60 Hz to 12 kHz and back while the note is held.
                 const float x = std::min(time / static_cast<float>(kHeld / kSeconds), 1.0f);
                 v[vp::cutoff] = 60.0f * std::pow(200.0f, 1.0f - std::abs(2.0f * x - 1.0f));
             });

    return failures == 0 ? 0 : 1;
}
