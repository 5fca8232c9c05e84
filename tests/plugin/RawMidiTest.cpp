// Raw MIDI as a careless host or device may hand it over: events cut short,
// data bytes with the top bit set, events of no bytes, positions far outside
// the block. Nothing may be read or indexed out of range (the sanitizer build
// runs these too), and the output stays finite and bounded.

#include "ProcessorHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using vorl::test::measure;
using vorl::test::ProcessorHost;

// Appends an event in MidiBuffer's own layout, bypassing addEvent's length
// check, as a wrapper filling the buffer directly might.
void appendRaw(juce::MidiBuffer& midi, int position, const std::vector<juce::uint8>& bytes)
{
    const auto size = static_cast<juce::uint16>(bytes.size());
    juce::uint8 header[6];
    std::memcpy(header, &position, 4);
    std::memcpy(header + 4, &size, 2);
    midi.data.addArray(&header[0], static_cast<int>(sizeof(header)));
    midi.data.addArray(bytes.data(), static_cast<int>(bytes.size()));
}

TEST(RawMidi, TruncatedEventsAndHighDataBytesChangeNothingOutOfRange)
{
    ProcessorHost h;
    h.set(413, 1.0f); // NORTE on
    h.set(411, 40.0f);
    h.set(412, 90.0f);

    juce::MidiBuffer midi;
    appendRaw(midi, 0, {});                 // no bytes
    appendRaw(midi, 0, {0x90});             // status only
    appendRaw(midi, 1, {0x90, 60});         // note-on without velocity
    appendRaw(midi, 2, {0xb0, 64});         // controller without value
    appendRaw(midi, 3, {0xc0});             // program change without program
    appendRaw(midi, 4, {0xe0, 0x7f});       // bend cut short
    appendRaw(midi, 5, {0x40, 0x40, 0x40}); // no status byte
    h.block(64, midi);
    EXPECT_EQ(h->mainEngine.noteOnCount.load(), 0);
    EXPECT_EQ(h->windEngine.noteOns.load(), 0);

    // Data bytes of 0x80 and above are read as their low seven bits: note
    // 0xbc plays as 60, inside the key range.
    appendRaw(midi, 0, {0x90, 0xbc, 0xff});
    appendRaw(midi, 1, {0xb0, 0xff, 0xff});
    appendRaw(midi, 2, {0xe0, 0xff, 0xff});
    appendRaw(midi, 3, {0xa0, 0xff, 0xff});
    appendRaw(midi, 4, {0xd0, 0xff});
    h.block(64, midi);
    EXPECT_EQ(h->mainEngine.noteOnCount.load(), 1);
    const auto level = measure(h.block(4096));
    EXPECT_TRUE(level.finite);
    EXPECT_LT(level.peak, 4.0f);
}

// A fixed-seed mutation loop over whole blocks of raw events: random status
// and data bytes, random lengths from 0 to 4, random positions in and far
// outside the block, and random filter settings.
TEST(RawMidi, MutatedEventStreamsStayBounded)
{
    ProcessorHost h(48000.0, 256);
    for (int w = 0; w < 4; ++w)
        h.set(413 + 48 * w, 1.0f);
    h.set(616, 1.0f); // SUR through the filter

    juce::Random random(0x5eed);
    juce::MidiBuffer midi;
    for (int round = 0; round < 400; ++round)
    {
        h->midiChannel = random.nextInt(17);
        h->programChange = random.nextBool();
        const int length = random.nextInt(300);
        const int events = random.nextInt(24);
        midi.clear();
        std::vector<int> positions;
        for (int e = 0; e < events; ++e)
            positions.push_back(random.nextInt(8) == 0 ? random.nextInt() : random.nextInt(length + 1));
        std::sort(positions.begin(), positions.end());
        for (int position : positions)
        {
            std::vector<juce::uint8> bytes(static_cast<std::size_t>(random.nextInt(5)));
            for (auto& b : bytes)
                b = static_cast<juce::uint8>(random.nextInt(256));
            if (!bytes.empty() && random.nextBool())
                bytes[0] = static_cast<juce::uint8>(0x80 | (random.nextInt(7) << 4) | random.nextInt(16));
            appendRaw(midi, position, bytes);
        }

        const auto level = measure(h.block(length, midi));
        ASSERT_TRUE(level.finite) << "round " << round;
        ASSERT_LT(level.peak, 8.0f) << "round " << round;
        ASSERT_TRUE(midi.isEmpty());
    }
}

} // namespace
