// The processor as a host meets it: a fresh processor's sound, the host
// answers, the bus layouts it takes and refuses, and the wind parameters
// THE KARVELIN's modulation may move.

#include "ProcessorHost.h"

#include "engines/karvelin/Params.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using vorl::test::ProcessorHost;

TEST(Processor, FreshProcessorPlaysTheTableDefaults)
{
    VorlKarvelinProcessor p;
    EXPECT_EQ(p.factory, 0);
    EXPECT_EQ(p.presetName, "INIT");
    EXPECT_EQ(p.blockValuesMs, 0u);

    // Each row is held in several places that must agree by index: the main values, the block
    // values, the parameter object and the tree's raw value. A row inserted in only one of them
    // shifts all later ones and shows up here under its id.
    for (int i = 0; i < VorlKarvelinProcessor::kNumParams; ++i)
    {
        const auto& spec = vorl::karvelin::getParamSpec(i);
        const auto j = static_cast<std::size_t>(i);
        EXPECT_FLOAT_EQ(p.mainValues[j], spec.defaultValue) << spec.id;
        EXPECT_FLOAT_EQ(p.blockValues[j].load(), spec.defaultValue) << spec.id;
        // Asserted, because the next check dereferences the pointer and a missing parameter would
        // crash the run instead of failing by name.
        ASSERT_NE(p.params[j], nullptr) << spec.id;
        EXPECT_EQ(p.params[j]->getParameterID(), spec.id);
        // The tree keeps its default in normalised form, so a skewed row comes
        // back within rounding.
        EXPECT_NEAR(p.rawValues[j]->load(), spec.defaultValue,
                    1.0e-5f * std::max(1.0f, std::abs(spec.defaultValue)))
            << spec.id;
    }
}

TEST(Processor, HostAnswers)
{
    ProcessorHost host;
    auto& p = *host;
    EXPECT_EQ(p.getName(), "VORL GRAVELOOM");
    EXPECT_DOUBLE_EQ(p.getTailLengthSeconds(), 6.0);
    EXPECT_TRUE(p.acceptsMidi());
    EXPECT_FALSE(p.producesMidi());
    EXPECT_FALSE(p.isMidiEffect());
    EXPECT_TRUE(p.hasEditor());
    EXPECT_FALSE(p.supportsDoublePrecisionProcessing());
    EXPECT_EQ(p.getLatencySamples(), 0);
    EXPECT_EQ(p.getCurrentProgram(), 0);
    EXPECT_EQ(p.getTotalNumInputChannels(), 0);
    EXPECT_EQ(p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ(p.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(p.parameters.state.getType().toString(), "VORL_KARVELIN");
}

TEST(Processor, BusLayouts)
{
    VorlKarvelinProcessor p;
    using Set = juce::AudioChannelSet;
    struct Case
    {
        const char* name;
        std::vector<Set> inputs;
        std::vector<Set> outputs;
        bool accepted;
    };
    // The rule behind the table is no input channels and a mono or stereo output. A disabled input
    // bus has zero channels, so it passes, while a disabled output is refused just like having no
    // output bus.
    const Case cases[] = {
        {"stereo out", {}, {Set::stereo()}, true},
        {"mono out", {}, {Set::mono()}, true},
        {"disabled input, stereo out", {Set::disabled()}, {Set::stereo()}, true},
        {"mono input", {Set::mono()}, {Set::stereo()}, false},
        {"stereo input", {Set::stereo()}, {Set::stereo()}, false},
        {"quadraphonic out", {}, {Set::quadraphonic()}, false},
        {"no output bus", {}, {}, false},
        {"disabled output", {}, {Set::disabled()}, false},
    };
    for (const auto& c : cases)
    {
        // Built anew for each case, since add appends and buses of an earlier case would otherwise
        // pile up.
        juce::AudioProcessor::BusesLayout layout;
        for (const auto& s : c.inputs)
            layout.inputBuses.add(s);
        for (const auto& s : c.outputs)
            layout.outputBuses.add(s);
        EXPECT_EQ(p.isBusesLayoutSupported(layout), c.accepted) << c.name;
    }
}

TEST(Processor, WindModulationReachesEachWindsFiveDestinations)
{
    VorlKarvelinProcessor p;
    std::vector<int> expected;
    // The vectors are compared element by element, so the order counts as well as the members.
    // Wind 0 gives 436, 437, 429, 414, 415, and wind 1 the same plus 48: 484, 485, 477, 462, 463.
    for (int w = 0; w < 4; ++w)
        for (int offset : {436, 437, 429, 414, 415})
            expected.push_back(offset + 48 * w);
    EXPECT_EQ(p.windModParams, expected);
}

TEST(Processor, TheEditorIsMadeAndDeletedBeforeTheProcessor)
{
    VorlKarvelinProcessor p;
    // The caller owns the editor that createEditor returns. Declared after the processor, the
    // pointer is destroyed first, so the editor goes while its processor still exists.
    std::unique_ptr<juce::AudioProcessorEditor> editor(p.createEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getAudioProcessor(), &p);
}

} // namespace
