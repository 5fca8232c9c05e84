// The audio side of the processor: prepareToPlay and processBlock.
//
// A block takes one snapshot of the 619 values, filters its MIDI by channel,
// reads the play head and renders in chunks of at most 64 samples: per chunk
// the winds render into their own buffers, with THE KARVELIN's modulation
// from the previous chunk applied to their values, and THE KARVELIN renders
// into the host's buffer, mixing the winds in. At the end the values the last
// chunk used are left for the views, with a time stamp.
//
// Everything here runs on the audio thread and allocates nothing: buffers are
// sized in prepareToPlay, chunk views point into them, and an event that
// would not fit the room reserved for it is dropped rather than grow a
// buffer. After a host chose a program on a thread of its own, the first
// block repeats the moved parameters' values to the VST3 wrapper (one
// parameter listener lock each, as the wrapper's own host automation takes).

#include "plugin/PluginProcessor.h"

#include "engines/karvelin/KnobMaps.h"
#include "engines/karvelin/ParamIndex.h"
#include "plugin/WindBlock.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace param = vorl::karvelin::param;

constexpr int kFirstWindRow = vorl::karvelin::kFirstWindParam;
constexpr int kNumWindRows = vorl::karvelin::kNumWindBlockParams;
constexpr int kNumWinds = vorl::freskavi::kNumWinds;

// Bytes MidiBuffer keeps per event besides the event itself.
constexpr int kEventHeader = static_cast<int>(sizeof(juce::int32) + sizeof(juce::uint16));

// Adds an event unless it would outgrow the `room` bytes reserved for the
// buffer; MidiBuffer would otherwise reallocate on the audio thread.
void addWithinRoom(juce::MidiBuffer& buffer, const juce::uint8* data, int size, int position,
                   int room) noexcept
{
    if (buffer.data.size() + kEventHeader + size > room)
        return;
    buffer.addEvent(data, size, position);
}

// A note-on that starts a note: status 0x90..0x9F, three bytes, velocity above 0.
bool startsNote(const juce::uint8* data, int size) noexcept
{
    return size >= 3 && (data[0] & 0xf0) == 0x90 && (data[2] & 0x7f) > 0;
}
} // namespace

bool VorlKarvelinProcessor::passesChannelFilter(const juce::uint8* data, int size, int channel,
                                                bool programChanges) noexcept
{
    if (size < 1)
        return false;
    const int status = data[0];
    if (status < 0x80 || status > 0xef)
        return true;
    if ((status & 0xf0) == 0xc0 && !programChanges)
        return false;
    return channel == 0 || (status & 0x0f) + 1 == channel;
}

void VorlKarvelinProcessor::prepareToPlay(double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    filteredMidi.ensureSize(kFilteredMidiBytes);

    for (std::size_t j = 0; j < kNumParams; ++j)
    {
        const float v = rawValues[j]->load(std::memory_order_relaxed);
        mainValues[j] = v;
        blockValues[j].store(v, std::memory_order_relaxed);
    }

    sampleRate = std::isfinite(newSampleRate) && newSampleRate > 0.0 ? newSampleRate : 48000.0;

    mainEngine.prepare(sampleRate, maximumExpectedSamplesPerBlock);
    secondEngine.prepare(sampleRate, maximumExpectedSamplesPerBlock);

    const int secondLength = std::max(maximumExpectedSamplesPerBlock, 1);
    if (secondBuffer.getNumChannels() != 2 || secondBuffer.getNumSamples() != secondLength)
    {
        secondBuffer.setSize(2, secondLength);
        secondBuffer.clear();
    }

    windEngine.prepare(sampleRate); // ends with a reset

    windOut.setSize(2, kChunk);
    windOut.clear();
    windToFilter.setSize(2, kChunk);
    windToFilter.clear();
    windMidi.ensureSize(kChunkMidiBytes);
    karvelinMidi.ensureSize(kChunkMidiBytes);

    crossingLive = false;
    lastCrossWeight = 0.0f;

    setLatencySamples(0);
    prepared = true;
}

void VorlKarvelinProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    // The engines render one or two channels; any further channel a host
    // might pass stays silent.
    const int numChannels = std::min(buffer.getNumChannels(), 2);
    for (int c = numChannels; c < buffer.getNumChannels(); ++c)
        buffer.clear(c, 0, numSamples);

    repeatValuesToHost();

    if (!prepared)
    {
        buffer.clear();
        midi.clear();
        return;
    }

    // One snapshot of the values for the whole block.
    for (std::size_t j = 0; j < kNumParams; ++j)
        mainValues[j] = rawValues[j]->load(std::memory_order_relaxed);

    // Channel filter. With every channel taken and program changes on, the
    // block's MIDI is used as it came.
    const int channel = midiChannel.load(std::memory_order_relaxed);
    const bool programChanges = programChange.load(std::memory_order_relaxed);
    const bool filtering = channel != 0 || !programChanges;
    if (filtering)
    {
        filteredMidi.clear();
        for (const auto event : midi)
            if (passesChannelFilter(event.data, event.numBytes, channel, programChanges))
                addWithinRoom(filteredMidi, event.data, event.numBytes, event.samplePosition,
                              kFilteredMidiBytes);
    }
    const juce::MidiBuffer& events = filtering ? filteredMidi : midi;

    // The MIDI map's step: learning, learned links, pick-up, actions and
    // program changes. It removes and changes no event; what it sets is heard
    // from the next block, after the snapshot above.
    midiMap->processMidi(events);

    // Play head.
    const bool hosted = wrapperType != wrapperType_Standalone;
    double bpm = 120.0;
    double ppq = 0.0;
    int beatsPerBar = 4;
    bool playing = false;
    bool hasPpq = false;
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
        {
            if (const auto hostBpm = position->getBpm())
                bpm = *hostBpm;
            if (const auto hostPpq = position->getPpqPosition())
            {
                ppq = *hostPpq;
                hasPpq = true;
            }
            if (const auto signature = position->getTimeSignature())
                beatsPerBar = signature->numerator < 2 ? 1 : signature->numerator;
            playing = position->getIsPlaying();
        }
    if (!hosted)
        bpm = mainValues[param::tempo];
    const double safeBpm = bpm > 1.0 ? bpm : 120.0;
    if (!std::isfinite(ppq))
        ppq = 0.0;

    // The pad engine's tempo, position and follow flag (hosted, playing and
    // a position present), read by its message-thread tick.
    pad->bpm.store(safeBpm, std::memory_order_relaxed);
    pad->ppq.store(ppq, std::memory_order_relaxed);
    pad->playing.store(hosted && playing && hasPpq, std::memory_order_relaxed);

    // The crossing moves once per block and may rewrite mainValues and
    // secondValues; then the LFOs take the block's start beat.
    const Crossing crossing =
        cross(numSamples, buffer.getNumChannels(), bpm, ppq, hosted && playing && hasPpq);
    const bool lfosOn = startLfos(hosted, playing, ppq);

    const ValueArray base1 = mainValues;
    const ValueArray base2 = secondValues;
    const bool karvelinOn = base1[param::karvelinOn] >= 0.5f;
    const int keyLow = static_cast<int>(base1[param::karvelinKeyLow]);
    const int keyHigh = static_cast<int>(base1[param::karvelinKeyHigh]);

    const WindValues windBase = vorl::karvelin::windBlockOf(base1);
    windValues = windBase; // also what an empty block leaves for the views

    bool toFilter = false;
    for (int w = 0; w < kNumWinds; ++w)
        toFilter = toFilter || base1[static_cast<std::size_t>(param::toFilter(w))] >= 0.5f;

    auto next = events.cbegin();
    const auto last = events.cend();
    const int lastSample = numSamples - 1;

    for (int s0 = 0; s0 < numSamples && numChannels > 0; s0 += kChunk)
    {
        const int n = std::min(kChunk, numSamples - s0);

        mainValues = base1;
        secondValues = base2;

        if (lfosOn)
            lfoChunk(crossing.second, beatsPerBar);

        juce::AudioBuffer<float> chunk(buffer.getArrayOfWritePointers(), numChannels, s0, n);

        vorl::karvelin::Transport transport;
        transport.hosted = hosted;
        transport.playing = playing && hasPpq;
        transport.bpm = bpm;
        transport.ppq = ppq + s0 * safeBpm / 60.0 / sampleRate;
        transport.beatsPerBar = beatsPerBar;

        vorl::freskavi::Transport windTransport;
        windTransport.hosted = transport.hosted;
        windTransport.playing = transport.playing;
        windTransport.bpm = transport.bpm;
        windTransport.ppq = transport.ppq;

        // The chunk's MIDI. Events at or past the block's end count as at its
        // last sample. The winds hear everything; THE KARVELIN leaves out the
        // notes its layer switch and key range do not take.
        windMidi.clear();
        karvelinMidi.clear();
        for (; next != last; ++next)
        {
            const auto event = *next;
            const int position = std::clamp(event.samplePosition, 0, lastSample);
            if (position >= s0 + n)
                break;
            if (event.numBytes < 1)
                continue;
            addWithinRoom(windMidi, event.data, event.numBytes, position - s0, kChunkMidiBytes);
            if (startsNote(event.data, event.numBytes))
            {
                const int note = event.data[1] & 0x7f;
                if (!karvelinOn || note < keyLow || note > keyHigh)
                    continue;
            }
            addWithinRoom(karvelinMidi, event.data, event.numBytes, position - s0, kChunkMidiBytes);
        }

        // THE KARVELIN's modulation of the winds, as the main engine worked
        // it out in the previous chunk.
        windValues = windBase;
        for (const int p : windModParams)
        {
            const float offset = mainEngine.windMod[p];
            if (offset == 0.0f)
                continue;
            const auto k = static_cast<std::size_t>(p - kFirstWindRow);
            windValues[k] = vorl::karvelin::fromKnob(
                p, std::clamp(vorl::karvelin::toKnob(p, windBase[k]) + offset, 0.0f, 1.0f));
        }

        juce::AudioBuffer<float> windView(windOut.getArrayOfWritePointers(), 2, 0, n);
        juce::AudioBuffer<float> toFilterView(windToFilter.getArrayOfWritePointers(), 2, 0, n);
        if (toFilter)
        {
            toFilterView.clear();
            windEngine.toFilter = &toFilterView;
            for (int w = 0; w < kNumWinds; ++w)
                windEngine.toFilterOn[w] = base1[static_cast<std::size_t>(param::toFilter(w))] >= 0.5f;
        }
        windEngine.process(windValues, windView, windMidi, windTransport);
        windEngine.toFilter = nullptr;
        std::fill(std::begin(windEngine.toFilterOn), std::end(windEngine.toFilterOn), false);

        for (int c = 0; c < 2; ++c)
        {
            mainEngine.windMain[c] = windOut.getReadPointer(c);
            mainEngine.windToFilter[c] = toFilter ? windToFilter.getReadPointer(c) : nullptr;
        }
        mainEngine.process(mainValues, chunk, karvelinMidi, transport);

        if (crossing.second)
            renderSecond(chunk, s0, numSamples, crossing, transport);
        advanceLfos(n, hosted, playing, safeBpm);
    }

    for (auto* engine : {&mainEngine, &secondEngine})
    {
        engine->windMain[0] = engine->windMain[1] = nullptr;
        engine->windToFilter[0] = engine->windToFilter[1] = nullptr;
    }

    for (int j = 0; j < kNumParams; ++j)
    {
        const bool wind = j >= kFirstWindRow && j < kFirstWindRow + kNumWindRows;
        const float v = wind ? windValues[static_cast<std::size_t>(j - kFirstWindRow)]
                             : mainValues[static_cast<std::size_t>(j)];
        blockValues[static_cast<std::size_t>(j)].store(v, std::memory_order_relaxed);
    }
    blockValuesMs.store(juce::Time::getMillisecondCounter(), std::memory_order_relaxed);
    if (crossing.second)
        lastCrossWeight = crossing.w;

    midi.clear();
}
