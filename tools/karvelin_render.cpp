// karvelin-render: plays THE KARVELIN, THE WINDS or both offline into a WAV
// file and prints the peak, the RMS and how many times faster than real time
// it rendered.
//
//     karvelin-render --out FILE.wav [--engine karvelin|winds|both]
//                     [--midi FILE.mid] [--host] [--seconds S] [--rate R]
//                     [--chunk N] [--set id=value ...]
//
// Without --midi it plays a C minor chord held for half the time. Values start
// at the defaults; --set changes one by its parameter id (a number, or a
// choice name for a choice row), clamped to the parameter's range. The winds
// play the default rack: with --engine winds the wind engine alone from the
// 227 wind values (NORTE on, its own ECHO and SPACE off as the processor
// keeps them), with --engine both the two engines as the processor joins
// them, NORTE switched on among the 619 values (which carry the winds' ids).
// --host plays the file's tempo map as a host's transport. --seconds
// (0.01..600), --rate (a whole number of Hz, 8000..384000) and --chunk
// (1..8192) outside their limits are refused. Exit code 0 on success, 2 for a
// bad argument or MIDI file, 1 when the output cannot be written.
// A developer tool: it renders through the same drivers as the engine tests.

#include "tests/support/BothEnginesDriver.h"
#include "tests/support/KarvelinRender.h"
#include "tests/support/WindDriver.h"
#include "tools/WavWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace
{

enum class Which
{
    karvelin,
    winds,
    both
};

struct Options
{
    Which engine = Which::karvelin;
    juce::File out;
    juce::File midi;
    double seconds = 4.0;
    double rate = 48000.0;
    int chunk = 64;
    bool host = false;
    juce::StringArray sets; // id=value, resolved once the engine is known
    std::vector<std::pair<int, float>> values;
};

int usage(const juce::String& problem)
{
    std::fprintf(stderr, "karvelin-render: %s\n", problem.toRawUTF8());
    std::fprintf(stderr,
                 "usage: karvelin-render --out FILE.wav [--engine karvelin|winds|both] [--midi FILE.mid] "
                 "[--host] [--seconds S] [--rate R] [--chunk N] [--set id=value ...]\n");
    return 2;
}

// A number within lo..hi (a whole one when `whole`), or nothing.
std::optional<double> number(const juce::String& text, double lo, double hi, bool whole = false)
{
    const juce::String t = text.trim();
    if (t.isEmpty() || !t.containsOnly("0123456789.-+eE"))
        return std::nullopt;
    const double v = t.getDoubleValue();
    if (!std::isfinite(v) || v < lo || v > hi || (whole && v != std::floor(v)))
        return std::nullopt;
    return v;
}

// Returns an error text, or nothing when the options are complete.
std::optional<juce::String> parse(const juce::StringArray& args, Options& o)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const juce::String& key = args[i];
        if (key == "--host")
        {
            o.host = true;
            continue;
        }
        if (i + 1 >= args.size())
            return "missing value after " + key;
        const juce::String& arg = args[++i];

        if (key == "--out")
            o.out = juce::File::getCurrentWorkingDirectory().getChildFile(arg);
        else if (key == "--midi")
            o.midi = juce::File::getCurrentWorkingDirectory().getChildFile(arg);
        else if (key == "--seconds")
        {
            const auto v = number(arg, 0.01, 600.0);
            if (!v)
                return "--seconds needs a number from 0.01 to 600, not " + arg;
            o.seconds = *v;
        }
        else if (key == "--rate")
        {
            // A WAV header holds a whole number of samples per second.
            const auto v = number(arg, 8000.0, 384000.0, true);
            if (!v)
                return "--rate needs a whole number of Hz from 8000 to 384000, not " + arg;
            o.rate = *v;
        }
        else if (key == "--chunk")
        {
            const auto v = number(arg, 1.0, 8192.0, true);
            if (!v)
                return "--chunk needs a whole number from 1 to 8192, not " + arg;
            o.chunk = static_cast<int>(*v);
        }
        else if (key == "--engine")
        {
            if (arg == "karvelin")
                o.engine = Which::karvelin;
            else if (arg == "winds")
                o.engine = Which::winds;
            else if (arg == "both")
                o.engine = Which::both;
            else
                return "--engine is karvelin, winds or both, not " + arg;
        }
        else if (key == "--set")
            o.sets.add(arg);
        else
            return "unknown option " + key;
    }

    if (o.out == juce::File())
        return juce::String("--out is required");

    // THE WINDS alone read the 227 wind values; otherwise the 619, among
    // which the winds' own ids stand too.
    for (const auto& arg : o.sets)
    {
        const juce::String id = arg.upToFirstOccurrenceOf("=", false, false).trim();
        const juce::String text = arg.fromFirstOccurrenceOf("=", false, false);
        const bool winds = o.engine == Which::winds;
        const int index = winds ? vorl::test::findWindParam(id) : vorl::test::findParam(id);
        if (!arg.containsChar('=') || index < 0)
            return "unknown parameter id in --set " + arg;
        const auto v = winds ? vorl::test::parseWindValue(index, text) : vorl::test::parseValue(index, text);
        if (!v)
            return "bad value in --set " + arg;
        o.values.emplace_back(index, *v);
    }
    return std::nullopt;
}

// Renders the whole phrase through the driver, values applied first.
template <typename Driver>
vorl::test::RenderStats play(Driver& driver, const Options& o, const vorl::test::MidiEvents& midi, int total,
                             juce::AudioBuffer<float>& audio, const vorl::test::TempoMap* tempo)
{
    for (const auto& [index, v] : o.values)
        driver.set(index, v);
    return vorl::test::renderMidi(driver, midi, total, o.chunk, &audio, tempo);
}

} // namespace

int main(int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));

    // Flush-to-zero for the whole run, as the processor sets it for every
    // audio block.
    const juce::ScopedNoDenormals noDenormals;

    Options o;
    if (const auto problem = parse(args, o))
        return usage(*problem);

    const int total = static_cast<int>(std::ceil(o.seconds * o.rate));
    vorl::test::MidiEvents midi;
    vorl::test::TempoMap tempo; // 120 BPM for the built-in phrase
    if (o.midi == juce::File())
        midi = vorl::test::eventsOf(vorl::test::builtInPhrase(total));
    else if (const auto problem = vorl::test::readMidiFile(o.midi, o.rate, midi, &tempo))
        return usage(*problem);

    juce::AudioBuffer<float> audio;
    vorl::test::RenderStats stats;
    if (o.engine == Which::winds)
    {
        vorl::test::WindDriver driver(o.rate);
        stats = play(driver, o, midi, total, audio, o.host ? &tempo : nullptr);
    }
    else if (o.engine == Which::both)
    {
        vorl::test::BothEnginesDriver driver(o.rate, o.chunk);
        driver.set(vorl::karvelin::kFirstWindParam + vorl::freskavi::slotOn, 1.0f); // NORTE
        stats = play(driver, o, midi, total, audio, o.host ? &tempo : nullptr);
    }
    else
    {
        vorl::test::KarvelinDriver driver(o.rate, o.chunk);
        stats = play(driver, o, midi, total, audio, o.host ? &tempo : nullptr);
    }

    if (!vorl::tools::writeWav(o.out, audio, o.rate))
    {
        std::fprintf(stderr, "karvelin-render: cannot write %s\n", o.out.getFullPathName().toRawUTF8());
        return 1;
    }

    std::printf("%s: %.2f s at %.0f Hz, chunks of %d\n", o.out.getFullPathName().toRawUTF8(),
                stats.audioSeconds, o.rate, o.chunk);
    std::printf("peak %.4f (%.1f dBFS)  rms %.4f (%.1f dBFS)  real-time factor %.1f\n", stats.peak,
                juce::Decibels::gainToDecibels(stats.peak, -200.0f), stats.rms,
                juce::Decibels::gainToDecibels(stats.rms, -200.0f), stats.realTimeFactor);
    return 0;
}
