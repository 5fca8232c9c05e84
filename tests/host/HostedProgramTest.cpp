// The built VST3 bundle in JUCE's own VST3 hosting, as a host loads it: the
// program a host chooses reaches the host's view of the parameters, and a
// value the host sets right after choosing stays (the plug-in's own state,
// read into a second instance, holds the same values).
//
// The bundle runs its own copy of JUCE with its own message thread; the test
// plays the host's message thread and its audio thread, and lets both sides
// settle by running the host's message loop between blocks. The bundle is
// the one this build made, or the one KARVELIN_TEST_VST3 names.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

juce::String bundlePath()
{
    const char* path = std::getenv("KARVELIN_TEST_VST3");
    return path != nullptr ? juce::String(path) : juce::String(KARVELIN_VST3_BUNDLE);
}

// A fresh home for the plug-in's files, JUCE, and the VST3 format.
class HostedVst3 : public ::testing::Test
{
protected:
    HostedVst3()
        : home(juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getChildFile("karvelin-host-" + juce::Uuid().toString()))
    {
        home.createDirectory();
        ::setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::setenv("XDG_CONFIG_HOME", home.getChildFile(".config").getFullPathName().toRawUTF8(), 1);
        ::unsetenv("XDG_MUSIC_DIR");
    }

    ~HostedVst3() override
    {
        for (auto& instance : instances)
            instance->releaseResources();
        instances.clear();
        home.deleteRecursively();
    }

    juce::AudioPluginInstance& load()
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile(types, bundlePath());
        if (types.isEmpty())
            throw std::runtime_error("no plug-in in " + bundlePath().toStdString());
        juce::String error;
        auto instance = format.createInstanceFromDescription(*types[0], kRate, kBlock, error);
        if (instance == nullptr)
            throw std::runtime_error(error.toStdString());
        instance->enableAllBuses();
        instance->setRateAndBufferSizeDetails(kRate, kBlock);
        instance->prepareToPlay(kRate, kBlock);
        instances.push_back(std::move(instance));
        return *instances.back();
    }

    // Host and plug-in each run their message threads; blocks run between.
    void settle(juce::AudioPluginInstance& instance)
    {
        juce::AudioBuffer<float> buffer(2, kBlock);
        juce::MidiBuffer midi;
        for (int i = 0; i < 12; ++i)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil(15);
            buffer.clear();
            instance.processBlock(buffer, midi);
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    }

    static juce::AudioProcessorParameter& named(juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* p : instance.getParameters())
            if (p->getName(64) == name)
                return *p;
        throw std::runtime_error("no parameter " + name.toStdString());
    }

    static int programNamed(juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (int i = 0; i < instance.getNumPrograms(); ++i)
            if (instance.getProgramName(i) == name)
                return i;
        return -1;
    }

    // A second instance given the first one's state: the host reads its
    // values from the state, so they are what the plug-in holds.
    juce::AudioPluginInstance& copyOf(juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock state;
        instance.getStateInformation(state);
        auto& copy = load();
        copy.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        settle(copy);
        return copy;
    }

    juce::File home;
    juce::ScopedJuceInitialiser_GUI gui;
    juce::VST3PluginFormat format;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
};
} // namespace

TEST_F(HostedVst3, TheHostSeesTheValuesOfTheProgramItChose)
{
    auto& host = load();
    ASSERT_EQ(host.getProgramName(1), "Cave Bass");
    host.setCurrentProgram(1);
    settle(host);

    EXPECT_EQ(host.getCurrentProgram(), 1);
    EXPECT_EQ(named(host, "CUTOFF").getCurrentValueAsText(), "210 Hz");
    EXPECT_EQ(named(host, "VOICES").getCurrentValueAsText(), "MONO");

    // Every parameter, against what the plug-in's state holds.
    auto& copy = copyOf(host);
    const auto& ours = host.getParameters();
    const auto& theirs = copy.getParameters();
    ASSERT_EQ(ours.size(), theirs.size());
    juce::StringArray differing;
    for (int i = 0; i < ours.size(); ++i)
    {
        auto* a = ours.getUnchecked(i);
        if (a->getName(64) != "Program" &&
            std::abs(a->getValue() - theirs.getUnchecked(i)->getValue()) > 1.0e-6f)
            differing.add(a->getName(64));
    }
    EXPECT_TRUE(differing.isEmpty()) << differing.size() << " differ, first "
                                     << differing.joinIntoString(", ", 0, 5);
}

TEST_F(HostedVst3, AValueSetRightAfterChoosingAProgramStays)
{
    auto& host = load();
    const int ashPad = programNamed(host, "Ash Pad");
    ASSERT_GT(ashPad, 0);
    auto& cutoff = named(host, "CUTOFF");

    for (int round = 0; round < 2; ++round)
    {
        host.setCurrentProgram(round == 0 ? ashPad : 1);
        cutoff.setValueNotifyingHost(0.3f);
        settle(host);
        EXPECT_NEAR(cutoff.getValue(), 0.3f, 1.0e-6f) << "round " << round;
        EXPECT_NEAR(named(copyOf(host), "CUTOFF").getValue(), 0.3f, 1.0e-6f) << "round " << round;
    }
}

// A host that hands its edits to the plug-in with the next block (as Ardour
// does): the edit is made off the host's message thread, so JUCE's hosting
// passes it to the processor with the next block and to the controller only
// later. Before any block runs, the plug-in's own message thread has all the
// time it wants: whatever it tells the host then must not outlive the edit.
TEST_F(HostedVst3, AnEditOnItsWayToThePlugInOutlivesTheProgramsAnnouncement)
{
    auto& host = load();
    const int ashPad = programNamed(host, "Ash Pad");
    ASSERT_GT(ashPad, 0);
    auto& cutoff = named(host, "CUTOFF");

    host.setCurrentProgram(ashPad);
    std::thread([&] { cutoff.setValue(0.3f); }).join();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    settle(host);
    EXPECT_NEAR(cutoff.getValue(), 0.3f, 1.0e-6f);
    EXPECT_NEAR(named(copyOf(host), "CUTOFF").getValue(), 0.3f, 1.0e-6f);
}
