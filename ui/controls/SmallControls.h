#pragma once

// The small components the editor places on its pages and wires itself:
//
//   LfoScope    a strip chart of one LFO's last 60 outputs, fed by the
//               editor's 33 ms timer (`push`); clicks fall through to the
//               editor beneath.
//   Learnable   wraps a JUCE control so that a popup click (right button or
//               ctrl) leaves it still: the editor, which listens to the mouse
//               on all its children, opens the MIDI-learn menu for it.
//   IconKey     a rounded key with one of eight drawn icons (0 RANDOM, 1 UNDO,
//               2 REDO, 3 HISTORY, 4 RESET, 5 MIDI, 6 a dying wave, 7 the pad).
//   SkinButton  the half-filled circle that opens the skin and size menu.
//
// All draw in the current skin's palette at paint time. Message thread only;
// the scope reads the processor's atomics without a lock.

#include "ui/kit/Touch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class VorlKarvelinProcessor;

namespace vorl::karvelin::ui
{

class LfoScope : public juce::Component
{
public:
    static constexpr int kLength = 60;

    LfoScope(VorlKarvelinProcessor& processor, int lfo);

    // The LFO's latest output into the ring (at `head`, the oldest entry).
    void push();
    void paint(juce::Graphics&) override;

    VorlKarvelinProcessor& processor;
    const int lfo; // 0..3
    std::array<float, kLength> ring{};
    int head = 0;

private:
    juce::Path trace; // kept, so a paint reuses its storage
};

template <typename Control> class Learnable : public Control
{
public:
    using Control::Control;

    void mouseDown(const juce::MouseEvent& e) override
    {
        if (!vorl::anima::isPopupClick(e.mods))
            Control::mouseDown(e);
    }
    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (!vorl::anima::isPopupClick(e.mods))
            Control::mouseDrag(e);
    }
    void mouseUp(const juce::MouseEvent& e) override
    {
        if (!vorl::anima::isPopupClick(e.mods))
            Control::mouseUp(e);
    }
};

class IconKey : public juce::Button
{
public:
    static constexpr int kIcons = 8;

    // The text is the key's name and its tooltip.
    IconKey(const juce::String& text, int type);

    void paintButton(juce::Graphics&, bool highlighted, bool down) override;

    int type; // 0..7; any other draws no icon
};

class SkinButton : public juce::Button
{
public:
    SkinButton() : juce::Button("SKIN") {}

    void paintButton(juce::Graphics&, bool highlighted, bool down) override;
};

} // namespace vorl::karvelin::ui
