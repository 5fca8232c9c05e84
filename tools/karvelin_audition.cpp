// karvelin-audition: renders every sound of THE KARVELIN's factory list (its
// own sounds and those taken from the winds' list) as a host plays it: a
// fresh processor per sound, the sound selected as the host's program, then
// processBlock with a phrase that suits its category (a bass line for BASS, a
// held chord for PAD, DRONE and the other held sounds, a run of long notes
// for the lanes of SEQUENCE, struck notes for PERC and PLUCK, a legato melody
// for LEAD) while the play head reports the transport playing at 120 BPM, so
// the LFOs, the lanes, the crossing and both engines run as in a host. One
// WAV per sound, and a table: sample peak, true peak and integrated loudness
// (EBU R128, measured by libebur128), how far it lies from its category's
// median, spectral centroid, and the nearest other sound of its category by
// spectral shape. Categories are THE KARVELIN's own sounds and the winds'
// sounds apart: the winds' sounds keep the levels of the winds' own list.
//
//     karvelin-audition --out DIR [--seconds S] [--rate R] [--jobs N]
//
// After the table it lists THE KARVELIN's own sounds that break the factory
// list's levelling rules: loudness more than 4 LU from the category's median,
// a true peak above -1 dBTP, a nearest neighbour in the category closer than
// 2 dB; then the winds' sounds whose true peak lies above -1 dBTP, for
// information. Exit code 0 on success (whatever the lists show), 2 for a bad
// argument, 1 when a file cannot be written. A developer tool: it renders
// through the same path as the sound tests, with a temporary home folder so
// that no file of the user's is read or written.

#include "tests/plugin/TempHome.h"
#include "tests/support/KarvelinPresetRender.h"
#include "tools/AuditionMeasure.h"
#include "tools/WavWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace
{

using namespace vorl::tools::audition;

constexpr double kMaxFromMedian = 4.0;  // LU
constexpr double kNearDuplicate = 2.0;  // dB of spectral shape
constexpr double kMaxTruePeakDb = -1.0; // dBTP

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

    // A home of its own, so the processors neither read the user's MIDI map
    // nor write beside it; and the message manager their parameter trees need.
    const vorl::test::TempHome home;
    const juce::ScopedJuceInitialiser_GUI juceRunning;

    const auto& presets = vorl::karvelin::getFactoryPresets();
    const size_t count = presets.size();
    std::vector<Measure> measures(count);
    std::vector<vorl::test::KarvelinPhrase> phrases(count);
    std::vector<char> written(count, 0);

    // In rounds of `jobs` sounds: this thread (the message thread) makes the
    // instances and selects their programs, one thread per instance renders
    // it as the host's audio thread, and this thread deletes them again.
    for (size_t first = 0; first < count; first += static_cast<size_t>(jobs))
    {
        const size_t last = std::min(count, first + static_cast<size_t>(jobs));
        std::vector<std::unique_ptr<vorl::test::KarvelinRenderPlayHead>> heads;
        std::vector<std::unique_ptr<VorlKarvelinProcessor>> instances;
        for (size_t i = first; i < last; ++i)
        {
            phrases[i] = vorl::test::karvelinPhraseFor(presets[i]);
            heads.push_back(std::make_unique<vorl::test::KarvelinRenderPlayHead>());
            instances.push_back(
                vorl::test::makeKarvelinProgramInstance(static_cast<int>(i), rate, *heads.back()));
        }
        std::vector<std::thread> workers;
        for (size_t i = first; i < last; ++i)
            workers.emplace_back(
                [&, i]
                {
                    const size_t k = i - first;
                    const auto audio = vorl::test::renderKarvelinInstance(*instances[k], *heads[k],
                                                                          phrases[i], rate, seconds);
                    const juce::File file = dir.getChildFile(juce::String(int(i)).paddedLeft('0', 3) + " " +
                                                             presets[i].name + ".wav");
                    written[i] = vorl::tools::writeWav(file, audio, rate) ? 1 : 0;
                    measures[i] = measure(audio, rate, vorl::test::kWindPhraseEnd);
                });
        for (auto& w : workers)
            w.join();
        for (auto& instance : instances)
            instance->setPlayHead(nullptr);
        instances.clear();
    }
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

    juce::StringArray problems, windPeaks;
    std::printf("%-3s %-20s %-8s %-5s %5s %7s %7s %6s %6s %6s %8s  %-20s %5s\n", "#", "NAME", "CATEGORY",
                "PHRASE", "OUT", "PEAK dB", "TP dBTP", "LUFS", "vs MED", "RISE", "CENTROID",
                "NEAREST IN CATEGORY", "DIST");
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
        std::printf("%-3d %-20s %-8s %-5s %+5.1f %7.1f %7.2f %6.1f %+6.1f %6.2f %8.0f  %-20s %5.1f\n", int(i),
                    presets[i].name.toRawUTF8(), presets[i].category.toRawUTF8(),
                    vorl::test::karvelinPhraseName(phrases[i]),
                    double(presets[i].values[vorl::karvelin::param::output]), m.peakDb, m.truePeakDb, m.lufs,
                    fromMedian, m.rise, m.centroid, nearest == i ? "-" : presets[nearest].name.toRawUTF8(),
                    nearest == i ? 0.0 : best);
        if (group == "INIT")
            continue;
        if (presets[i].windRack)
        {
            if (m.truePeakDb > kMaxTruePeakDb)
                windPeaks.add(presets[i].name + ": true peak " + juce::String(m.truePeakDb, 2) + " dBTP");
            continue;
        }
        if (std::abs(fromMedian) > kMaxFromMedian)
            problems.add(presets[i].name + ": " + juce::String(fromMedian, 1) + " LU from the median of " +
                         group);
        if (nearest != i && best < kNearDuplicate)
            problems.add(presets[i].name + ": " + juce::String(best, 1) + " dB from " +
                         presets[nearest].name);
        if (m.truePeakDb > kMaxTruePeakDb)
            problems.add(presets[i].name + ": true peak " + juce::String(m.truePeakDb, 2) + " dBTP");
    }

    std::printf("\nmedians:");
    for (const auto& [group, value] : median)
        std::printf("  %s %.1f", group.toRawUTF8(), value);
    std::printf("\n%d outside the rules%s\n", problems.size(), problems.isEmpty() ? "" : ":");
    for (const auto& p : problems)
        std::printf("  %s\n", p.toRawUTF8());
    std::printf("%d of the winds' sounds above %.0f dBTP (levelled in the winds' list)%s\n", windPeaks.size(),
                kMaxTruePeakDb, windPeaks.isEmpty() ? "" : ":");
    for (const auto& p : windPeaks)
        std::printf("  %s\n", p.toRawUTF8());
    return 0;
}
