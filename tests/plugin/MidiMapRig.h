#pragma once

// A MIDI map over a handful of free-standing parameters, one of each kind the
// map tells apart: a continuous one, a boolean, a two-step choice, a
// five-step choice, a missing entry (null) and a second continuous one. Tests
// write links into the tables directly, send MIDI through `processMidi` and
// read the parameters' normalised values.

#include "plugin/midi/MidiMap.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace vorl::test
{

// A settings word as the map packs it.
inline int settingsWord(int mode, float min = 0.0f, float max = 1.0f, bool invert = false,
                        bool pickup = false)
{
    const auto field = [](float x) { return static_cast<std::uint32_t>(std::lrint(x * 4095.0f)); };
    const std::uint32_t word = (field(max) << 20) | (field(min) << 8) | (pickup ? 16u : 0u) |
                               (invert ? 8u : 0u) | static_cast<std::uint32_t>(mode);
    return static_cast<int>(word);
}

// Every value a parameter is set to, in order.
struct ValueRecorder final : juce::AudioProcessorParameter::Listener
{
    explicit ValueRecorder(juce::AudioProcessorParameter& p) : parameter(p) { parameter.addListener(this); }
    ~ValueRecorder() override { parameter.removeListener(this); }

    void parameterValueChanged(int, float value) override { values.push_back(value); }
    void parameterGestureChanged(int, bool) override {}

    juce::AudioProcessorParameter& parameter;
    std::vector<float> values;
};

// The continuous parameters have no step (the framework's short constructor
// would give them one of 0.01).
struct MapRig
{
    enum Target
    {
        kLevel = 0,   // continuous
        kPower = 1,   // boolean
        kPair = 2,    // choice of two
        kMode = 3,    // choice of five
        kMissing = 4, // null entry
        kOther = 5    // continuous
    };

    MapRig()
        : map(std::make_unique<MidiMap>(
              std::vector<juce::RangedAudioParameter*>{&level, &power, &pair, &mode, nullptr, &other},
              "VORL KARVELIN"))
    {
    }

    juce::RangedAudioParameter& param(int target) { return *map->params[static_cast<std::size_t>(target)]; }
    float value(int target) { return param(target).getValue(); }
    void setValue(int target, float v) { param(target).setValueNotifyingHost(v); }

    // One block holding `messages` in order.
    void send(std::initializer_list<juce::MidiMessage> messages)
    {
        juce::MidiBuffer midi;
        int position = 0;
        for (const auto& m : messages)
            midi.addEvent(m, position++);
        map->processMidi(midi);
    }
    void cc(int channel, int number, int v)
    {
        send({juce::MidiMessage::controllerEvent(channel, number, v)});
    }
    void note(int channel, int number, int velocity = 100)
    {
        send({juce::MidiMessage::noteOn(channel, number, static_cast<juce::uint8>(velocity))});
    }

    // Links written straight into a layer, in the map's publication order.
    static void linkCc(MidiMap::Layer& layer, int channel, int number, int target,
                       int word = static_cast<int>(MidiMap::kDefaultWord))
    {
        const auto i = static_cast<std::size_t>(MidiMap::entryIndex(channel, number));
        layer.ccWord[i].store(word);
        layer.cc[i].store(target + 1);
    }
    static void linkNote(MidiMap::Layer& layer, int channel, int number, int target)
    {
        layer.note[static_cast<std::size_t>(MidiMap::entryIndex(channel, number))].store(target + 1);
    }
    void linkNrpn(MidiMap::Layer& layer, int slot, int channel, int number, int target,
                  int word = static_cast<int>(MidiMap::kDefaultWord))
    {
        auto& s = layer.nrpn[static_cast<std::size_t>(slot)];
        s.key.store(0);
        s.target.store(target + 1);
        s.word.store(word);
        s.key.store(((channel << 14) | number) + 1);
        map->nrpnCount.fetch_add(1);
    }

    // Selects NRPN `number` on `channel` and enters `msb`, then `lsb`.
    void nrpn(int channel, int number, int msb, int lsb)
    {
        send({juce::MidiMessage::controllerEvent(channel, 99, number >> 7),
              juce::MidiMessage::controllerEvent(channel, 98, number & 127),
              juce::MidiMessage::controllerEvent(channel, 6, msb),
              juce::MidiMessage::controllerEvent(channel, 38, lsb)});
    }

    juce::AudioParameterFloat level{juce::ParameterID{"level", 1}, "LEVEL",
                                    juce::NormalisableRange<float>(0.0f, 1.0f), 0.5f};
    juce::AudioParameterBool power{juce::ParameterID{"power", 1}, "POWER", false};
    juce::AudioParameterChoice pair{juce::ParameterID{"pair", 1}, "PAIR", juce::StringArray{"A", "B"}, 0};
    juce::AudioParameterChoice mode{juce::ParameterID{"mode", 1}, "MODE",
                                    juce::StringArray{"A", "B", "C", "D", "E"}, 0};
    juce::AudioParameterFloat other{juce::ParameterID{"other", 1}, "OTHER",
                                    juce::NormalisableRange<float>(0.0f, 1.0f), 0.5f};
    std::unique_ptr<MidiMap> map;
};

} // namespace vorl::test
