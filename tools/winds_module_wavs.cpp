// winds_module_wavs: renders the winds' OSC module and FILTER module to WAV
// for listening: one file per ANALOG wave, one per TABLE table, one each for
// SAMPLE (the built-in snow, or a file given on the command line) and FM,
// each with SHAPE swept from 0 to 1 over the file; and one per FILTER type,
// a saw under a cutoff sweep from 80 Hz to 12 kHz with resonance. The steps
// run one sample at a time on a one-wind compiled rack, outside the engine's
// voice frame, with the frame's output clean-up applied. A developer tool;
// it is not installed.
//
//     winds_module_wavs <output folder> [note = 48] [sample rate = 48000] [sample file]

#include "engines/freskavi/Engine.h"
#include "engines/freskavi/ModuleOsc.h"
#include "engines/freskavi/ModuleProcessors.h"
#include "engines/freskavi/RackCompiler.h"
#include "engines/freskavi/Sample.h"
#include "tools/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{

namespace fk = vorl::freskavi;

constexpr double kSeconds = 3.0;

// A CONSTANT into OSC PITCH, the OSC into FILTER IN; the tool writes the
// constant's output itself, as the voice frame would deliver a cable.
struct Chain
{
    std::unique_ptr<fk::CompiledRack> rack;
    std::unique_ptr<fk::Engine> engine;
    int pitch = -1;
    int osc = -1;
    int filter = -1;
};

Chain makeChain(double sampleRate, fk::SamplePtr sample)
{
    fk::Patch patch;
    const auto pitch = fk::makeModule(patch, fk::kConstant, 0.0f, 0.0f, fk::kRoleNone);
    const auto osc = fk::makeModule(patch, fk::kOsc, 2.0f, 0.0f, fk::kRoleOsc);
    const auto filter = fk::makeModule(patch, fk::kFilter, 4.0f, 0.0f, fk::kRoleFilter);
    patch.modules = {pitch, osc, filter};
    patch.cables = {{pitch.id, 0, osc.id, 0, 1.0f, false, -1}, {osc.id, 0, filter.id, 0, 1.0f, false, -1}};

    fk::Rack rack;
    rack.patches[0] = patch;
    std::array<fk::SamplePtr, fk::kNumWinds> samples{};
    samples[0] = std::move(sample);

    Chain chain;
    chain.rack = fk::compileRack(rack, samples);
    chain.engine = std::make_unique<fk::Engine>();
    chain.engine->prepare(sampleRate);

    const auto& layer = chain.rack->layers[0];
    auto& voice = chain.engine->voices[0];
    for (int u = 0; u < layer.count; ++u)
    {
        const auto& m = layer.modules[static_cast<size_t>(u)];
        std::copy(m.knobs.begin(), m.knobs.end(), voice.knobs[u]);
        if (m.id == pitch.id)
            chain.pitch = u;
        else if (m.id == osc.id)
            chain.osc = u;
        else
            chain.filter = u;
    }
    juce::Random seed(1);
    for (int i = 0; i < 7; ++i)
        voice.mods[chain.osc].slot[i] = seed.nextFloat(); // SUPER's phases
    voice.active = true;
    voice.gate = true;
    return chain;
}

// Settings per sample: knobs of the OSC and of the FILTER, t running 0..1.
using Shape = std::function<void(float* osc, float* filter, float t)>;

float clean(float x)
{
    return std::isfinite(x) ? std::clamp(x, -64.0f, 64.0f) : 0.0f;
}

juce::AudioBuffer<float> render(double sampleRate, int note, bool filtered, fk::SamplePtr sample,
                                const Shape& shape)
{
    Chain chain = makeChain(sampleRate, std::move(sample));
    auto& engine = *chain.engine;
    auto& voice = engine.voices[0];
    const auto& layer = chain.rack->layers[0];

    const int length = static_cast<int>(kSeconds * sampleRate);
    const int ramp = static_cast<int>(0.01 * sampleRate);
    juce::AudioBuffer<float> out(2, length);
    const float kbOct = static_cast<float>(note - 60) / 12.0f;

    for (int i = 0; i < length; ++i)
    {
        shape(voice.knobs[chain.osc], voice.knobs[chain.filter],
              static_cast<float>(i) / static_cast<float>(length));
        voice.mods[chain.pitch].out[0] = kbOct;

        fk::SoloModuleContext solo{engine, voice, layer, engine.layers[0]};
        fk::ModuleContext& c = solo.context;
        c.kbOct = kbOct;
        c.kbSemis = kbOct * 12.0f;

        fk::stepOsc(c, chain.osc);
        auto& oscOut = voice.mods[chain.osc].out[0];
        oscOut = clean(oscOut);
        float y = oscOut;
        if (filtered)
        {
            fk::stepFilter(c, chain.filter);
            auto& filterOut = voice.mods[chain.filter].out[0];
            filterOut = clean(filterOut);
            y = filterOut;
        }

        const float fade = static_cast<float>(std::min({i, length - 1 - i, ramp})) / static_cast<float>(ramp);
        out.setSample(0, i, 0.5f * y * fade);
        out.setSample(1, i, 0.5f * y * fade);
    }
    return out;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2)
    {
        std::fprintf(
            stderr,
            "usage: winds_module_wavs <output folder> [note = 48] [sample rate = 48000] [sample file]\n");
        return 1;
    }

    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    const int note = argc > 2 ? std::clamp(juce::String(argv[2]).getIntValue(), 0, 127) : 48;
    const double rate =
        argc > 3 ? std::clamp(juce::String(argv[3]).getDoubleValue(), 8000.0, 192000.0) : 48000.0;
    fk::SamplePtr sample;
    if (argc > 4)
    {
        sample = fk::loadSample(juce::File::getCurrentWorkingDirectory().getChildFile(argv[4]));
        if (sample == nullptr)
            std::fprintf(stderr, "could not read %s; playing the built-in snow\n", argv[4]);
    }

    if (!folder.createDirectory())
    {
        std::fprintf(stderr, "cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    int failures = 0;
    const auto write = [&](const juce::String& name, const juce::AudioBuffer<float>& audio)
    {
        const juce::File file = folder.getChildFile(name + ".wav");
        const bool ok = vorl::tools::writeWav(file, audio, rate);
        std::printf("%s %s (peak %.3f)\n", ok ? "wrote" : "FAILED", file.getFullPathName().toRawUTF8(),
                    static_cast<double>(audio.getMagnitude(0, audio.getNumSamples())));
        failures += ok ? 0 : 1;
    };

    // OSC knobs: MODE, WAVE, PITCH, FINE, SHAPE, DETUNE, MOD, LEVEL.
    const auto oscSweep = [](int mode, int wave, float detune, float mod)
    {
        return [=](float* osc, float*, float t)
        {
            osc[0] = static_cast<float>(mode);
            osc[1] = static_cast<float>(wave);
            osc[4] = t;
            osc[5] = detune;
            osc[6] = mod;
            osc[7] = 1.0f;
        };
    };

    const auto analogNames = fk::getOscWaveNames(0);
    for (int w = 0; w < 8; ++w)
        write("osc_analog_" + juce::String(w) + "_" +
                  analogNames[w].replaceCharacters(" ", "_").toLowerCase(),
              render(rate, note, false, sample, oscSweep(0, w, 0.3f, 0.0f)));
    write("osc_analog_saw_hard_sync", render(rate, note, false, sample,
                                             [](float* osc, float*, float t)
                                             {
                                                 osc[0] = 0.0f;
                                                 osc[1] = 0.0f;
                                                 osc[4] = 0.5f;
                                                 osc[6] = t; // MOD: sync ratio 1 to 8
                                                 osc[7] = 1.0f;
                                             }));

    for (int w = 0; w < 8; ++w)
        write("osc_table_" + juce::String(w), render(rate, note, false, sample, oscSweep(1, w, 0.0f, 0.2f)));

    write("osc_sample_loop", render(rate, note + 12, false, sample, oscSweep(2, 0, 0.0f, 0.5f)));
    write("osc_sample_pendulum", render(rate, note + 12, false, sample, oscSweep(2, 3, 0.0f, 0.7f)));
    write("osc_fm_1_2", render(rate, note, false, sample, oscSweep(3, 3, 0.2f, 0.4f)));

    // FILTER knobs: TYPE, CUTOFF, RES, DRIVE, ENV, KEY, VEL.
    const auto filterNames = fk::getChoices(fk::kFilter, 0);
    for (int type = 0; type < filterNames.size(); ++type)
        write("filter_" + juce::String(type) + "_" +
                  filterNames[type].replaceCharacters(" ", "_").toLowerCase(),
              render(rate, note, true, sample,
                     [type](float* osc, float* filter, float t)
                     {
                         osc[0] = 0.0f;
                         osc[1] = 0.0f;
                         osc[4] = 0.5f;
                         osc[7] = 0.8f;
                         filter[0] = static_cast<float>(type);
                         filter[1] = 80.0f * std::pow(150.0f, t);
                         filter[2] = 0.6f;
                         filter[3] = 0.2f;
                         filter[4] = 0.0f;
                         filter[5] = 0.0f;
                     }));

    return failures == 0 ? 0 : 1;
}
