// space_ir: renders the impulse response of each of the ten suite effect
// types (ECHO TAPE, DIGITAL, BUCKET, REVERSE; SPACE HALL, ROOM, PLATE,
// SPRING, SHIMMER, CLOUD) at the settings both engines use, and writes each
// as a stereo 24-bit WAV of the wet signal alone, for listening and for
// comparing builds. A developer tool; it is not installed.
//
//     space_ir <output folder> [seconds = 4] [sample rate = 48000]

#include "engines/suite/SpaceReverb.h"
#include "engines/suite/TapeEcho.h"
#include "tools/WavWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <memory>

namespace
{

constexpr int chunk = 64;

template <typename Effect>
juce::AudioBuffer<float> impulseResponse(Effect& effect, const typename Effect::Params& params, int length)
{
    juce::AudioBuffer<float> input(2, length), output(2, length);
    input.clear();
    output.clear();
    input.setSample(0, 0, 1.0f);
    input.setSample(1, 0, 1.0f);
    for (int offset = 0; offset < length; offset += chunk)
    {
        const int n = std::min(chunk, length - offset);
        effect.process(input.getReadPointer(0, offset), input.getReadPointer(1, offset),
                       output.getWritePointer(0, offset), output.getWritePointer(1, offset), n, params);
    }
    return output;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: space_ir <output folder> [seconds = 4] [sample rate = 48000]\n");
        return 2;
    }
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    const double seconds = argc > 2 ? juce::jlimit(0.1, 60.0, std::atof(argv[2])) : 4.0;
    const double sampleRate = argc > 3 ? juce::jlimit(8000.0, 384000.0, std::atof(argv[3])) : 48000.0;
    const int length = static_cast<int>(seconds * sampleRate);
    if (!folder.createDirectory())
    {
        std::fprintf(stderr, "space_ir: cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    int failures = 0;
    auto save = [&](const juce::String& name, const juce::AudioBuffer<float>& audio)
    {
        const juce::File file = folder.getChildFile(name + ".wav");
        const bool ok = vorl::tools::writeWav(file, audio, sampleRate);
        std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.getFullPathName().toRawUTF8());
        failures += ok ? 0 : 1;
    };

    // The engines' own ECHO settings: a dotted eighth at 120 BPM, tone 4500 Hz, wow 0.25.
    const char* echoNames[] = {"tape", "digital", "bucket", "reverse"};
    for (int type = 0; type < 4; ++type)
    {
        vorl::TapeEcho echo;
        echo.prepare(sampleRate);
        vorl::TapeEcho::Params params;
        params.time = 0.375 * sampleRate;
        params.feedback = 0.5f;
        params.tone = 4500.0f;
        params.wow = 0.25f;
        params.level = 1.0f;
        params.type = type;
        save(juce::String("echo_") + echoNames[type], impulseResponse(echo, params, length));
    }

    // The engines' own SPACE settings: damping 0.45, predelay 18 ms.
    const char* spaceNames[] = {"hall", "room", "plate", "spring", "shimmer", "cloud"};
    for (int type = 0; type < 6; ++type)
    {
        vorl::SpaceReverb space;
        space.prepare(sampleRate);
        vorl::SpaceReverb::Params params;
        params.size = 0.5f;
        params.decay = 2.5f;
        params.damping = 0.45f;
        params.predelay = 18.0f;
        params.level = 1.0f;
        params.type = type;
        save(juce::String("space_") + spaceNames[type], impulseResponse(space, params, length));
    }
    return failures == 0 ? 0 : 1;
}
