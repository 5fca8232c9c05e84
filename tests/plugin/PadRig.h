#pragma once

// A small stage for the pad engine: a processor with a handful of target
// parameters (ids of THE KARVELIN's table, plain 0..1 ranges unless noted),
// a toggle that is not a target, the four axes "padX" .. "padW", a parameter
// tree with an undo manager, and an engine over them whose clock the test
// drives. The engine's own timer is stopped; `tick` calls the tick with the
// fake clocks advanced, as the 16 ms timer would.

#include "plugin/pad/PadEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace vorl::test
{

class PadStageProcessor final : public juce::AudioProcessor
{
public:
    PadStageProcessor() : juce::AudioProcessor(BusesProperties()) {}
    const juce::String getName() const override { return "PAD STAGE"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}
};

// Records the change gestures of the parameters it listens to, in order:
// +position for a begin, -position - 1 for an end.
struct GestureLog final : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged(int, float) override {}
    void parameterGestureChanged(int index, bool starting) override
    {
        events.push_back(starting ? index : -index - 1);
    }
    std::vector<int> events;
};

struct PadRig
{
    // Target positions of the stage's targets.
    enum Target
    {
        cutoff,
        resonance,
        filterDrive,
        envAmount,
        heat,
        env1Decay,
        numTargets
    };

    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        using Float = juce::AudioParameterFloat;
        // CUTOFF's text carries its unit already; ENV 1 DECAY's does not.
        l.add(std::make_unique<Float>(
            juce::ParameterID{"cutoff", 1}, "CUTOFF", juce::NormalisableRange<float>(20.0f, 16000.0f),
            1000.0f,
            juce::AudioParameterFloatAttributes().withLabel("hz").withStringFromValueFunction(
                [](float v, int) { return juce::String(juce::roundToInt(v)) + " Hz"; })));
        for (const char* id : {"resonance", "filterDrive", "envAmount", "heat"})
            l.add(std::make_unique<Float>(juce::ParameterID{id, 1}, juce::String(id).toUpperCase(),
                                          juce::NormalisableRange<float>(0.0f, 1.0f), 0.0f));
        l.add(std::make_unique<Float>(
            juce::ParameterID{"env1Decay", 1}, "ENV 1 DECAY", juce::NormalisableRange<float>(0.0f, 100.0f),
            10.0f,
            juce::AudioParameterFloatAttributes().withLabel(" ms ").withStringFromValueFunction(
                [](float v, int) { return juce::String(v, 1); })));
        l.add(std::make_unique<juce::AudioParameterBool>(juce::ParameterID{"l1On", 1}, "NORTE", false));
        const float defaults[] = {0.5f, 0.5f, 0.0f, 0.0f};
        for (int a = 0; a < pad::kNumAxes; ++a)
            l.add(std::make_unique<Float>(juce::ParameterID{"pad" + pad::axisLetter(a), 1},
                                          "WXYZ " + pad::axisLetter(a),
                                          juce::NormalisableRange<float>(0.0f, 1.0f), defaults[a]));
        return l;
    }

    static pad::Template axisMelt()
    {
        pad::Template t;
        t.name = "THE MELT";
        t.axis = {"cutoff", "resonance", "filterDrive", "envAmount"};
        return t;
    }

    static pad::Template cornerMelt()
    {
        pad::Template t;
        t.name = "INTO THE MELT";
        t.corners = true;
        t.corner = {"cutoff", "filterDrive", "resonance", "heat"};
        return t;
    }

    explicit PadRig(juce::File userFile = {},
                    std::vector<pad::Template> templates = {axisMelt(), cornerMelt()})
    {
        pad::Engine::Setup setup;
        for (const char* id : {"cutoff", "resonance", "filterDrive", "envAmount", "heat", "env1Decay"})
            setup.targets.push_back(state.getParameter(id));
        setup.sectionOf = [](int) { return juce::String("FILTER"); };
        setup.templates = std::move(templates);
        setup.userFile = std::move(userFile);
        setup.offerRandom = true;
        setup.idPrefix = "pad";
        engine = std::make_unique<pad::Engine>(state, std::move(setup));
        engine->stopTimer();
        engine->clock.millis = [this] { return ms; };
        engine->clock.hiResMillis = [this] { return hiResMs; };
        engine->clock.appActive = [this] { return active; };
        for (auto* t : engine->targets)
            t->addListener(&gestures);
    }

    ~PadRig()
    {
        for (auto* t : engine->targets)
            t->removeListener(&gestures);
    }

    // One tick `stepMs` after the previous one.
    void tick(double stepMs = 16.0)
    {
        ms += static_cast<juce::uint32>(stepMs);
        hiResMs += stepMs;
        engine->timerCallback();
    }

    juce::RangedAudioParameter& param(const char* id) { return *state.getParameter(id); }
    juce::RangedAudioParameter& target(int position)
    {
        return *engine->targets[static_cast<std::size_t>(position)];
    }
    float value(int position) { return target(position).getValue(); }
    void setAxis(int axis, float v)
    {
        state.getParameter("pad" + pad::axisLetter(axis))->setValueNotifyingHost(v);
    }
    float axis(int axis) { return state.getParameter("pad" + pad::axisLetter(axis))->getValue(); }

    PadStageProcessor processor;
    juce::UndoManager undo;
    juce::AudioProcessorValueTreeState state{processor, &undo, "VORL_KARVELIN", layout()};
    std::unique_ptr<pad::Engine> engine;
    GestureLog gestures;
    juce::uint32 ms = 1000;
    double hiResMs = 1000.0;
    bool active = true;
};

} // namespace vorl::test
