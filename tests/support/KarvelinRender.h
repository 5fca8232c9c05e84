#pragma once

// Offline rendering of THE KARVELIN for the engine tests, the benchmarks and
// the karvelin-render tool, so that all three hear the engine through the
// same path: a KarvelinDriver (the processor's chunking, transport and layer
// filter) fed from a MIDI buffer in host blocks of a chosen size.
//
// Also here: the built-in phrase, reading a standard MIDI file with its tempo
// map into a list of timed events, and setting a value by parameter id as the
// tool's --set does.
//
// Header-only; everything runs on the caller's thread. `renderMidi` with no
// buffer to keep the output allocates nothing once the driver has rendered a
// block of the same size.

#include "KarvelinDriver.h" // beside this header, so the tool and the benchmarks find it too
#include "ValueText.h"      // beside this header

#include "engines/karvelin/Params.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

namespace vorl::test
{

// C4, E flat 4 and G4 held for the first half of `totalSamples`, then
// released, so the second half is the release and the effects' tails.
inline juce::MidiBuffer builtInPhrase(int totalSamples)
{
    juce::MidiBuffer midi;
    const int release = std::max(totalSamples / 2, 1);
    for (int note : {60, 63, 67})
    {
        midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8)100), 0);
        midi.addEvent(juce::MidiMessage::noteOff(1, note), release);
    }
    return midi;
}

// A MIDI file's tempo over time, as a host's transport would report it while
// the file plays: 120 BPM until the first tempo event.
struct TempoMap
{
    struct Segment
    {
        double seconds = 0.0; // where the segment starts
        double ppq = 0.0;     // its position in quarter notes
        double bpm = 120.0;
    };
    std::vector<Segment> segments{Segment{}};

    const Segment& at(double seconds) const
    {
        auto it = std::upper_bound(segments.begin(), segments.end(), seconds,
                                   [](double s, const Segment& g) { return s < g.seconds; });
        return it == segments.begin() ? segments.front() : *(it - 1);
    }
    double bpmAt(double seconds) const { return at(seconds).bpm; }
    double ppqAt(double seconds) const
    {
        const Segment& g = at(seconds);
        return g.ppq + (seconds - g.seconds) * g.bpm / 60.0;
    }
};

namespace detail
{

// Big-endian fields and variable-length numbers of a standard MIDI file; a
// read past the end leaves `ok` false and returns 0.
struct SmfBytes
{
    const juce::uint8* p;
    std::size_t left;
    bool ok = true;

    std::uint32_t byte()
    {
        if (left == 0)
        {
            ok = false;
            return 0;
        }
        --left;
        return *p++;
    }
    std::uint32_t field(int bytes)
    {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | byte();
        return v;
    }
    // At most four bytes, as the format allows.
    std::uint32_t number()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
        {
            const std::uint32_t b = byte();
            v = (v << 7) | (b & 0x7f);
            if ((b & 0x80) == 0)
                return v;
        }
        ok = false;
        return 0;
    }
    void skip(std::uint32_t n)
    {
        if (n > left)
        {
            ok = false;
            n = static_cast<std::uint32_t>(left);
        }
        p += n;
        left -= n;
    }
};

struct SmfEvent
{
    double tick;
    juce::uint8 data[3];
    int size;
};

struct SmfTempo
{
    double tick;
    double bpm;
};

// One MTrk chunk's channel events and tempo changes, in the file's order. A
// damaged track ends where the damage starts.
inline void readTrack(SmfBytes track, std::vector<SmfEvent>& events, std::vector<SmfTempo>& tempos)
{
    double tick = 0.0;
    std::uint32_t running = 0;
    while (track.ok && track.left > 0)
    {
        tick += track.number();
        std::uint32_t status = track.byte();
        if (!track.ok)
            return;
        if (status < 0x80)
        {
            if (running == 0)
                return;
            // The byte read was the first data byte of a running-status event.
            --track.p;
            ++track.left;
            status = running;
        }

        if (status == 0xff)
        {
            running = 0;
            const std::uint32_t type = track.byte();
            const std::uint32_t length = track.number();
            if (type == 0x2f)
                return;
            if (type == 0x51 && length == 3 && track.left >= 3)
            {
                const std::uint32_t micros = track.field(3);
                if (micros > 0) // a tempo of zero would stop the clock
                    tempos.push_back({tick, 60.0e6 / micros});
            }
            else
            {
                track.skip(length);
            }
        }
        else if (status == 0xf0 || status == 0xf7)
        {
            running = 0;
            track.skip(track.number());
        }
        else if (status >= 0xf0)
        {
            return; // no other system message belongs in a file
        }
        else
        {
            running = status;
            const int dataBytes = (status & 0xe0) == 0xc0 ? 1 : 2; // program change and channel pressure: one
            SmfEvent e{tick, {static_cast<juce::uint8>(status), 0, 0}, 1 + dataBytes};
            for (int i = 1; i <= dataBytes; ++i)
                e.data[i] = static_cast<juce::uint8>(track.byte() & 0x7f);
            if (track.ok)
                events.push_back(e);
        }
    }
}

} // namespace detail

// A channel event at its sample position, as the file reader gives them.
struct TimedMidi
{
    int samplePosition = 0;
    juce::uint8 data[3]{};
    int numBytes = 0;

    juce::MidiMessage getMessage() const { return juce::MidiMessage(data, numBytes, 0.0); }
};

// Events in the order they play. The file reader collects and sorts them
// once into this list rather than a juce::MidiBuffer, which looks through
// all its events from the start for every one added (100,000 took 12 s).
using MidiEvents = std::vector<TimedMidi>;

// The channel events of a buffer (up to three bytes each), in its order.
inline MidiEvents eventsOf(const juce::MidiBuffer& buffer)
{
    MidiEvents events;
    events.reserve(static_cast<std::size_t>(buffer.getNumEvents()));
    for (const auto m : buffer)
    {
        if (m.numBytes < 1 || m.numBytes > 3)
            continue;
        TimedMidi e{m.samplePosition, {}, m.numBytes};
        std::copy(m.data, m.data + m.numBytes, e.data);
        events.push_back(e);
    }
    return events;
}

// The channel events of a type 0 or type 1 file held in memory, every track
// merged, at sample positions for `sampleRate` by the file's tempo map.
// Events at the same time keep the file's order (track by track). Meta and
// system events are left out; the tempo map goes to `tempo` when given.
// Returns an error text, or nothing on success.
inline std::optional<juce::String> readMidiData(const void* data, std::size_t size, double sampleRate,
                                                MidiEvents& midi, TempoMap* tempo = nullptr)
{
    detail::SmfBytes file{static_cast<const juce::uint8*>(data), size};
    if (file.field(4) != 0x4d546864) // "MThd"
        return juce::String("not a standard MIDI file");
    const std::uint32_t headerLength = file.field(4);
    const std::uint32_t type = file.field(2);
    const std::uint32_t tracks = file.field(2);
    const auto division = static_cast<std::int16_t>(file.field(2));
    if (!file.ok || headerLength < 6)
        return juce::String("not a standard MIDI file");
    file.skip(headerLength - 6);
    if (type != 0 && type != 1)
        return "MIDI file type " + juce::String(type) + " is not played (only types 0 and 1)";

    // Ticks per quarter note, or SMPTE frames per second times ticks per frame.
    const int smpteFrames = division < 0 ? -static_cast<int>(static_cast<std::int8_t>(division >> 8)) : 0;
    const double ticksPerSecond = division < 0 ? static_cast<double>(smpteFrames * (division & 0xff)) : 0.0;
    if (division == 0 || (division < 0 && !(ticksPerSecond > 0.0)))
        return juce::String("the MIDI file's time division is 0");

    std::vector<detail::SmfEvent> events;
    std::vector<detail::SmfTempo> tempos;
    for (std::uint32_t t = 0; t < tracks && file.left > 0; ++t)
    {
        const std::uint32_t id = file.field(4);
        const std::uint32_t length = file.field(4);
        if (!file.ok || length > file.left)
            return juce::String("the MIDI file is cut short");
        if (id == 0x4d54726b) // "MTrk"
            detail::readTrack({file.p, length}, events, tempos);
        file.skip(length);
    }

    // Stable, so that events at the same tick keep the file's order.
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a.tick < b.tick; });
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const auto& a, const auto& b) { return a.tick < b.tick; });

    // The tempo map in seconds; SMPTE time runs on the clock alone.
    struct Point
    {
        double tick, seconds, bpm;
    };
    std::vector<Point> points{{0.0, 0.0, 120.0}};
    TempoMap map;
    for (const auto& change : tempos)
    {
        const Point& last = points.back();
        const double seconds = division > 0
                                   ? last.seconds + (change.tick - last.tick) / division * 60.0 / last.bpm
                                   : change.tick / ticksPerSecond;
        points.push_back({change.tick, seconds, change.bpm});
        const double ppq = map.ppqAt(seconds);
        if (map.segments.back().seconds == seconds)
            map.segments.back().bpm = change.bpm;
        else
            map.segments.push_back({seconds, ppq, change.bpm});
    }
    const auto secondsAt = [&](double tick)
    {
        if (division < 0)
            return tick / ticksPerSecond;
        auto it = std::upper_bound(points.begin(), points.end(), tick,
                                   [](double t, const Point& p) { return t < p.tick; });
        const Point& p = *(it == points.begin() ? it : it - 1);
        return p.seconds + (tick - p.tick) / division * 60.0 / p.bpm;
    };

    midi.clear();
    midi.reserve(events.size());
    for (const auto& e : events)
    {
        const double position = std::min(std::max(secondsAt(e.tick), 0.0) * sampleRate, 2.0e9);
        midi.push_back({static_cast<int>(position), {e.data[0], e.data[1], e.data[2]}, e.size});
    }
    // In tick order the positions are in order too, but for rounding where
    // the tempo changes; stable, as a MidiBuffer places an event after those
    // at the same position.
    std::stable_sort(midi.begin(), midi.end(),
                     [](const TimedMidi& a, const TimedMidi& b)
                     { return a.samplePosition < b.samplePosition; });
    if (tempo != nullptr)
        *tempo = map;
    return std::nullopt;
}

// The same from a file.
inline std::optional<juce::String> readMidiFile(const juce::File& file, double sampleRate, MidiEvents& midi,
                                                TempoMap* tempo = nullptr)
{
    juce::FileInputStream stream(file);
    if (!stream.openedOk())
        return "cannot open " + file.getFullPathName();
    juce::MemoryBlock data;
    constexpr std::size_t kLargest = 64 * 1024 * 1024; // far beyond any song
    if (stream.getTotalLength() > static_cast<juce::int64>(kLargest))
        return "MIDI file too large: " + file.getFullPathName();
    stream.readIntoMemoryBlock(data);
    if (auto problem = readMidiData(data.getData(), data.getSize(), sampleRate, midi, tempo))
        return *problem + ": " + file.getFullPathName();
    return std::nullopt;
}

// The index of a parameter by its id (older ids migrated), or -1.
inline int findParam(const juce::String& id)
{
    const juce::String present = karvelin::currentId(id);
    for (int i = 0; i < karvelin::kNumParams; ++i)
        if (karvelin::getParamSpec(i).id == present)
            return i;
    return -1;
}

// Parses `text` as a value for parameter `index`: a number, or for a choice
// row one of its choice names (in any case). The result is clamped to the
// row's range; nothing when the text is neither.
inline std::optional<float> parseValue(int index, const juce::String& text)
{
    return parseSpecValue(karvelin::getParamSpec(index), text);
}

struct RenderStats
{
    float peak = 0.0f;           // largest magnitude over both channels
    float rms = 0.0f;            // over both channels
    double audioSeconds = 0.0;   // length rendered
    double wallSeconds = 0.0;    // time spent in the renders
    double realTimeFactor = 0.0; // audio seconds per second of rendering
};

// Renders `totalSamples` from `midi` (a juce::MidiBuffer or MidiEvents,
// positions from the start) through the driver in host blocks of `block`
// samples. The output goes into `keep` when
// given (resized to two channels by the length), else is only measured. Any
// driver with `add`, `render`, `output`, `sampleRate` and a `host` record
// will do (the KARVELIN, wind and both-engines drivers). With `tempo`, the
// driver plays as a host would: the transport's tempo and position at each
// block's start come from the map, and the host plays.
template <typename Driver, typename Events>
RenderStats renderMidi(Driver& driver, const Events& midi, int totalSamples, int block,
                       juce::AudioBuffer<float>* keep = nullptr, const TempoMap* tempo = nullptr)
{
    block = std::max(block, 1);
    if (keep != nullptr)
        keep->setSize(2, std::max(totalSamples, 0));

    RenderStats stats;
    double sumSquares = 0.0;
    double wall = 0.0;
    auto event = midi.cbegin();

    for (int start = 0; start < totalSamples; start += block)
    {
        const int length = std::min(block, totalSamples - start);
        for (; event != midi.cend() && (*event).samplePosition < start + length; ++event)
        {
            const auto metadata = *event;
            driver.add(metadata.getMessage(), std::max(metadata.samplePosition - start, 0));
        }

        if (tempo != nullptr)
        {
            const double seconds = start / driver.sampleRate;
            auto& host = [&driver]() -> auto&
            {
                if constexpr (requires { driver.host; })
                    return driver.host;
                else
                    return driver.karvelin.host; // the both-engines driver reads its KARVELIN's
            }
            ();
            host.hosted = true;
            host.playing = true;
            host.bpm = tempo->bpmAt(seconds);
            host.ppq = tempo->ppqAt(seconds);
        }

        const auto t0 = std::chrono::steady_clock::now();
        const auto& out = driver.render(length);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

        for (int c = 0; c < out.getNumChannels(); ++c)
        {
            const float* x = out.getReadPointer(c);
            for (int i = 0; i < length; ++i)
            {
                stats.peak = std::max(stats.peak, std::abs(x[i]));
                sumSquares += static_cast<double>(x[i]) * x[i];
            }
            if (keep != nullptr && c < 2)
                keep->copyFrom(c, start, out, c, 0, length);
        }
    }

    const int channels = std::max(driver.output.getNumChannels(), 1);
    stats.rms = totalSamples > 0
                    ? static_cast<float>(std::sqrt(sumSquares / (double(totalSamples) * channels)))
                    : 0.0f;
    stats.audioSeconds = totalSamples / driver.sampleRate;
    stats.wallSeconds = wall;
    stats.realTimeFactor = wall > 0.0 ? stats.audioSeconds / wall : 0.0;
    return stats;
}

} // namespace vorl::test
