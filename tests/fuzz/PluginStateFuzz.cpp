// libFuzzer target for the plug-in state reader. The first byte picks how the
// rest is used: 0 as a whole block, exactly as a host would hand it over;
// anything else as the XML text inside a well-formed wrapper, so the fuzzer
// reaches the tree reader without first guessing the magic. After every
// input the processor must still render a finite block and write a block
// that parses back with the product's root.
//
// One processor serves every input (it is expensive to build); its MIDI map
// file lands in a temporary home.

#include "plugin/PluginProcessor.h"

#include "plugin/gate/TextGate.h"

#include "fuzz/FuzzTimeout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
struct Rig
{
    Rig()
    {
        const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                              .getNonexistentChildFile("karvelin-state-fuzz", "", false);
        home.createDirectory();
        ::setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::unsetenv("XDG_MUSIC_DIR");
        processor = std::make_unique<VorlKarvelinProcessor>();
        processor->setRateAndBufferSizeDetails(48000.0, 256);
        processor->prepareToPlay(48000.0, 256);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<VorlKarvelinProcessor> processor;
    juce::AudioBuffer<float> buffer{2, 256};
    juce::MidiBuffer midi;
};

Rig& theRig()
{
    static Rig rig;
    return rig;
}
} // namespace

// Built before the first input: under the sanitizers a processor takes
// seconds to build, which would count against that input's time limit.
extern "C" void karvelinFuzzSetUp()
{
    (void)theRig();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Rig& rig = theRig();
    if (size == 0 || size > (1u << 20))
        return 0;

    std::vector<uint8_t> block;
    if (data[0] == 0)
    {
        block.assign(data + 1, data + size);
    }
    else
    {
        const auto length = static_cast<juce::uint32>(size - 1);
        block.resize(8 + length + 1);
        const juce::uint32 magic = juce::ByteOrder::swapIfBigEndian(static_cast<juce::uint32>(0x21324356));
        const juce::uint32 stored = juce::ByteOrder::swapIfBigEndian(length);
        std::memcpy(block.data(), &magic, 4);
        std::memcpy(block.data() + 4, &stored, 4);
        std::memcpy(block.data() + 8, data + 1, length);
        block.back() = 0;
    }

    auto& p = *rig.processor;
    p.setStateInformation(block.data(), static_cast<int>(block.size()));

    rig.midi.clear();
    p.processBlock(rig.buffer, rig.midi);
    for (int c = 0; c < rig.buffer.getNumChannels(); ++c)
        for (int i = 0; i < rig.buffer.getNumSamples(); ++i)
            if (!std::isfinite(rig.buffer.getSample(c, i)))
                std::abort();

    juce::MemoryBlock written;
    p.getStateInformation(written);
    const auto xml = vorl::freskavi::parseXmlSafely(static_cast<const char*>(written.getData()) + 8,
                                                    written.getSize() - 9);
    if (xml == nullptr || !xml->hasTagName("VORL_KARVELIN"))
        std::abort();
    return 0;
}
