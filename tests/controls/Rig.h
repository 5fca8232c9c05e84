#pragma once

// What the controls' tests share: a processor to act on, mouse events
// addressed to a component, plain-value access to the parameters and a
// listener that counts each parameter's change gestures.

#include "plugin/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace vorl::test
{

inline juce::MouseEvent mouseAt(juce::Component& c, juce::Point<float> p,
                                juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0, 0, 0, 0, 0, &c, &c,
                            now, p, now, 1, false);
}

inline const juce::ModifierKeys kRightClick{juce::ModifierKeys::rightButtonModifier};
inline const juce::ModifierKeys kCtrlClick{juce::ModifierKeys::leftButtonModifier |
                                           juce::ModifierKeys::ctrlModifier};

struct Rig : private juce::AudioProcessorListener
{
    VorlKarvelinProcessor processor;
    std::map<int, int> begins, ends; // by parameter index

    Rig() { processor.addListener(this); }
    ~Rig() override { processor.removeListener(this); }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    float raw(int index) const { return processor.rawValues[static_cast<std::size_t>(index)]->load(); }

    // As a host sets it, outside any gesture and any undo step.
    void set(int index, float plain)
    {
        auto* p = processor.params[static_cast<std::size_t>(index)];
        p->setValueNotifyingHost(p->convertTo0to1(plain));
    }

    // The undo history's step names so far, oldest first, with the named
    // steps' time suffix cut off.
    juce::StringArray steps()
    {
        (void)processor.parameters.copyState(); // what the tree has not written yet
        juce::StringArray out;
        for (const auto& s : processor.undoManager.getUndoDescriptions())
            out.insert(0, s.upToFirstOccurrenceOf(juce::String::charToString(0x1f), false, false));
        return out;
    }

    // Starts a history with nothing in it to undo.
    void freshHistory()
    {
        (void)processor.parameters.copyState();
        processor.undoManager.clearUndoHistory();
    }

private:
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        ++begins[index];
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override { ++ends[index]; }
};

} // namespace vorl::test
