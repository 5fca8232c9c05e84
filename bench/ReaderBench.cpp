// The readers of outside files at the sizes their bounds let through, each
// against a goal of its own:
//
//   GateWorstXml:     the text gate and JUCE's parser on the costliest text
//                     the gate accepts (64 references spread through one
//                     16 MB attribute value); "ratio" is its time over the
//                     same text with plain characters for the references,
//                     measured in the same run
//   MapSearch:        the MIDI menu's search of the controllers folder
//                     holding 512 maps of 16 KB (as many as a search parses,
//                     more bytes than it reads); "searches_per_s" should stay
//                     well above 1
//   MidiRead:         karvelin-render's reader on a file of 100,000 events
//                     over 260 s of song; "rtf" is seconds of song read per
//                     second

#include "plugin/midi/MidiMap.h"
#include "tests/support/KarvelinRender.h"

#include "plugin/gate/TextGate.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace
{

std::string spreadAttribute(const char* reference)
{
    constexpr int kReferences = 64;
    constexpr std::size_t kGap = 16000000 / kReferences;
    std::string text = "<A a=\"";
    for (int i = 0; i < kReferences; ++i)
        text.append(reference).append(kGap, 'x');
    return text + "\"/>";
}

double parseSeconds(const std::string& text)
{
    const auto start = std::chrono::steady_clock::now();
    const auto xml = vorl::freskavi::parseXmlSafely(text.data(), text.size());
    benchmark::DoNotOptimize(xml.get());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void GateWorstXml(benchmark::State& state)
{
    const std::string costly = spreadAttribute("&amp;");
    const std::string plain = spreadAttribute("yyyyy");
    if (vorl::freskavi::checkXmlText(costly.data(), costly.size()).failed())
    {
        state.SkipWithError("the gate refuses the text it should let through");
        return;
    }

    double costlySeconds = 0.0, plainSeconds = 0.0;
    for (auto _ : state)
    {
        costlySeconds += parseSeconds(costly);
        plainSeconds += parseSeconds(plain);
    }
    state.counters["ratio"] = plainSeconds > 0.0 ? costlySeconds / plainSeconds : 0.0;
}

void MapSearch(benchmark::State& state)
{
    // Under the benchmarks' own temporary home (ProcessorBench.cpp).
    const juce::File folder = vorl::MidiMap::controllersFolder().getChildFile("bench");
    folder.createDirectory();
    for (int k = 0; k < vorl::MidiMap::kMaxListedMaps; ++k)
    {
        juce::MemoryOutputStream out;
        out << "{\"vorlmap\": 1, \"name\": \"Map " << k << "\", \"templates\": [{\"assign\": [";
        while (out.getDataSize() < 16 * 1024)
            out << "{\"control\": \"k1\", \"param\": \"level\", \"min\": 0.25},";
        out << "{}]}]}";
        folder.getChildFile("m" + juce::String(k) + ".vorlmap").replaceWithText(out.toString());
    }

    vorl::MidiMap map({}, "VORL KARVELIN");
    for (auto _ : state)
        benchmark::DoNotOptimize(map.findControllerMaps().size());

    state.counters["searches_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    folder.deleteRecursively();
}

void MidiRead(benchmark::State& state)
{
    // 96 ticks a quarter note at 120 BPM: a note on every tick, its note-off
    // at the same time as the next note-on.
    constexpr int kEvents = 100000;
    std::vector<juce::uint8> track{0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20};
    for (int i = 0; i < kEvents; ++i)
        track.insert(track.end(), {static_cast<juce::uint8>(i % 2 == 0 ? 1 : 0),
                                   static_cast<juce::uint8>(i % 2 == 0 ? 0x90 : 0x80),
                                   static_cast<juce::uint8>(i % 128), 100});
    track.insert(track.end(), {0x00, 0xff, 0x2f, 0x00});
    std::vector<juce::uint8> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
    for (int shift : {24, 16, 8, 0})
        file.push_back(static_cast<juce::uint8>(track.size() >> shift));
    file.insert(file.end(), track.begin(), track.end());
    const double songSeconds = kEvents / 2 / 192.0;

    vorl::test::MidiEvents midi;
    for (auto _ : state)
    {
        const auto problem = vorl::test::readMidiData(file.data(), file.size(), 48000.0, midi);
        benchmark::DoNotOptimize(problem.has_value());
        benchmark::DoNotOptimize(midi.data());
    }

    state.counters["rtf"] = benchmark::Counter(static_cast<double>(state.iterations()) * songSeconds,
                                               benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(GateWorstXml)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MapSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(MidiRead)->Unit(benchmark::kMillisecond);
