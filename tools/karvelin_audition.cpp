// karvelin-audition: renders every sound of THE KARVELIN's factory list (its
// own sounds and those taken from the winds' list) playing a phrase that
// suits its category (a bass line for BASS, a held chord for PAD, DRONE and
// the other held sounds, a run of long notes for the lanes of SEQUENCE at 120
// BPM, struck notes for PERC and PLUCK, a legato melody for LEAD) into one WAV
// per sound, and prints a table: peak, integrated loudness (EBU R128,
// measured by libebur128), how far it lies from its category's median,
// spectral centroid, and the nearest other sound of its category by spectral
// shape. Categories are THE KARVELIN's own sounds and the winds' sounds apart,
// since the two are levelled each on their own.
//
//     karvelin-audition --out DIR [--seconds S] [--rate R] [--jobs N]
//
// After the table it lists the sounds that break the factory list's levelling
// rules: loudness more than 6 LU from the category's median, a nearest
// neighbour in the category closer than 2 dB, a peak at or above -1 dBFS.
// Exit code 0 on success (whatever the list shows), 2 for a bad argument, 1
// when a file cannot be written. A developer tool: it renders through the
// same path as the sound tests.

#include "tests/support/KarvelinPresetRender.h"
#include "tools/AuditionMeasure.h"
#include "tools/WavWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

namespace
{

using namespace vorl::tools::audition;

constexpr double kMaxFromMedian = 6.0; // LU
constexpr double kNearDuplicate = 2.0; // dB of spectral shape
constexpr double kMaxPeakDb = -1.0;

int usage(const char* problem)
{
    std::fprintf(
        stderr,
        "karvelin-audition: %s\nusage: karvelin-audition --out DIR [--seconds S] [--rate R] [--jobs N]\n",
        problem);
    return 2;
}

// The group a sound is levelled in: its category, the winds' sounds apart.
juce::String groupOf(const vorl::karvelin::Preset& p)
{
    return p.windRack ? "winds " + p.category : p.category;
}

} // namespace

int main(int argc, char** argv)
{
    vorl::tools::audition::Options options;
    if (const auto problem = vorl::tools::audition::parseOptions(argc, argv, true, options))
        return usage(problem->toRawUTF8());
    const juce::File dir = options.dir;
    const double seconds = options.seconds, rate = options.rate;
    const int jobs = options.jobs;

    const auto& presets = vorl::karvelin::getFactoryPresets();
    const size_t count = presets.size();
    std::vector<Measure> measures(count);
    std::vector<vorl::test::KarvelinPhrase> phrases(count);
    std::vector<char> written(count, 0);
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs; ++j)
        workers.emplace_back(
            [&]
            {
                for (size_t i = next++; i < count; i = next++)
                {
                    const auto& preset = presets[i];
                    phrases[i] = vorl::test::karvelinPhraseFor(preset);
                    const auto audio = vorl::test::renderKarvelinPreset(preset, phrases[i], rate, seconds);
                    const juce::File file = dir.getChildFile(juce::String(int(i)).paddedLeft('0', 3) + " " +
                                                             preset.name + ".wav");
                    written[i] = vorl::tools::writeWav(file, audio, rate) ? 1 : 0;
                    measures[i] = measure(audio, rate, vorl::test::kWindPhraseEnd);
                }
            });
    for (auto& w : workers)
        w.join();
    for (size_t i = 0; i < count; ++i)
        if (written[i] == 0)
        {
            std::fprintf(stderr, "karvelin-audition: cannot write the file of %s\n",
                         presets[i].name.toRawUTF8());
            return 1;
        }

    std::map<juce::String, std::vector<double>> byGroup;
    for (size_t i = 0; i < count; ++i)
        byGroup[groupOf(presets[i])].push_back(measures[i].lufs);
    std::map<juce::String, double> median;
    for (auto& [group, values] : byGroup)
    {
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        median[group] = n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    }

    juce::StringArray problems;
    std::printf("%-3s %-20s %-8s %-5s %5s %7s %6s %6s %6s %8s  %-20s %5s\n", "#", "NAME", "CATEGORY",
                "PHRASE", "OUT", "PEAK dB", "LUFS", "vs MED", "RISE", "CENTROID", "NEAREST IN CATEGORY",
                "DIST");
    for (size_t i = 0; i < count; ++i)
    {
        const juce::String group = groupOf(presets[i]);
        size_t nearest = i;
        double best = 1e30;
        for (size_t j = 0; j < count; ++j)
            if (j != i && groupOf(presets[j]) == group && distance(measures[i], measures[j]) < best)
            {
                best = distance(measures[i], measures[j]);
                nearest = j;
            }
        const Measure& m = measures[i];
        const double fromMedian = m.lufs - median[group];
        std::printf("%-3d %-20s %-8s %-5s %+5.1f %7.1f %6.1f %+6.1f %6.2f %8.0f  %-20s %5.1f\n", int(i),
                    presets[i].name.toRawUTF8(), presets[i].category.toRawUTF8(),
                    vorl::test::karvelinPhraseName(phrases[i]),
                    double(presets[i].values[vorl::karvelin::param::output]), m.peakDb, m.lufs, fromMedian,
                    m.rise, m.centroid, nearest == i ? "-" : presets[nearest].name.toRawUTF8(),
                    nearest == i ? 0.0 : best);
        if (group == "INIT")
            continue;
        if (std::abs(fromMedian) > kMaxFromMedian)
            problems.add(presets[i].name + ": " + juce::String(fromMedian, 1) + " LU from the median of " +
                         group);
        if (nearest != i && best < kNearDuplicate)
            problems.add(presets[i].name + ": " + juce::String(best, 1) + " dB from " +
                         presets[nearest].name);
        if (m.peakDb >= kMaxPeakDb)
            problems.add(presets[i].name + ": peak " + juce::String(m.peakDb, 1) + " dBFS");
    }

    std::printf("\nmedians:");
    for (const auto& [group, value] : median)
        std::printf("  %s %.1f", group.toRawUTF8(), value);
    std::printf("\n%d outside the rules%s\n", problems.size(), problems.isEmpty() ? "" : ":");
    for (const auto& p : problems)
        std::printf("  %s\n", p.toRawUTF8());
    return 0;
}
