// wind-audition: renders every sound of THE WINDS' factory list playing a
// phrase that suits it (a held chord, a bass line, a melody, struck notes, a
// held triad for the arpeggiator) into one WAV per sound, and prints a table:
// peak, integrated loudness (EBU R128, measured by libebur128), spectral
// centroid, the nearest other sound by spectral shape, how far the sound's
// loudness lies from its category's median, and two marks of its envelope:
// how long it takes to come within 3 dB of its loudest, and how long it
// rings after the phrase's last note-off before it has fallen by 40 dB.
//
//     wind-audition --out DIR [--seconds S] [--rate R]
//
// The files are named by catalogue number and name ("07 Subsuelo.wav").
// Exit code 0 on success, 2 for a bad argument, 1 when a file cannot be
// written. A developer tool: it renders through the same path as the sound
// tests.

#include "tests/support/WindPresetRender.h"
#include "tools/AuditionMeasure.h"
#include "tools/WavWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <map>
#include <vector>

namespace
{

using namespace vorl::tools::audition;

int usage(const char* problem)
{
    std::fprintf(stderr, "wind-audition: %s\nusage: wind-audition --out DIR [--seconds S] [--rate R]\n",
                 problem);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    vorl::tools::audition::Options options;
    if (const auto problem = vorl::tools::audition::parseOptions(argc, argv, false, options))
        return usage(problem->toRawUTF8());
    const juce::File dir = options.dir;
    const double seconds = options.seconds, rate = options.rate;

    const auto& presets = vorl::freskavi::getFactoryPresets();
    std::vector<Measure> measures;
    std::vector<vorl::test::WindPhrase> phrases;
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& preset = presets[i];
        const auto phrase = vorl::test::windPhraseFor(preset);
        const auto audio = vorl::test::renderWindPreset(preset, phrase, rate, seconds);
        const juce::File file =
            dir.getChildFile(juce::String(int(i)).paddedLeft('0', 2) + " " + preset.name + ".wav");
        if (!vorl::tools::writeWav(file, audio, rate))
        {
            std::fprintf(stderr, "wind-audition: cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
        measures.push_back(measure(audio, rate, vorl::test::kWindPhraseEnd));
        phrases.push_back(phrase);
    }

    std::map<juce::String, std::vector<double>> byCategory;
    for (size_t i = 0; i < presets.size(); ++i)
        byCategory[presets[i].category].push_back(measures[i].lufs);
    std::map<juce::String, double> median;
    for (auto& [category, values] : byCategory)
    {
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        median[category] = n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    }

    std::printf("%-3s %-22s %-8s %-6s %8s %7s %7s %6s %6s %9s  %-22s %5s\n", "#", "NAME", "CATEGORY",
                "PHRASE", "PEAK dB", "LUFS", "vs MED", "RISE", "TAIL", "CENTROID", "NEAREST", "DIST");
    for (size_t i = 0; i < presets.size(); ++i)
    {
        size_t nearest = i;
        double best = 1e30;
        for (size_t j = 0; j < presets.size(); ++j)
            if (j != i && distance(measures[i], measures[j]) < best)
            {
                best = distance(measures[i], measures[j]);
                nearest = j;
            }
        const Measure& m = measures[i];
        std::printf("%-3d %-22s %-8s %-6s %8.1f %7.1f %+7.1f %6.2f %6.2f %9.0f  %-22s %5.1f\n", int(i),
                    presets[i].name.toRawUTF8(), presets[i].category.toRawUTF8(),
                    vorl::test::windPhraseName(phrases[i]), m.peakDb, m.lufs,
                    m.lufs - median[presets[i].category], m.rise, m.tail, m.centroid,
                    presets[nearest].name.toRawUTF8(), best);
    }
    return 0;
}
