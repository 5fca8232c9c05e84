#pragma once

// The pad panel as the editor builds it, shared by the panel's tests and its
// pictures in `ui_shots`: a `Style` from the current skin (the colours, the
// dim text made legible on the panel colour, the look-and-feel's font and lit
// titled panel) and two fixed scenes, axis mode with the drive on and a trail
// behind the dot, and corner mode blending "INTO THE MELT". No clock: the
// engine's tick never runs, the panel's timer is called by hand.

#include "plugin/PluginProcessor.h"
#include "ui/kit/Legible.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"
#include "ui/views/PadPanel.h"

#include <cmath>
#include <memory>

namespace vorl::test
{

inline constexpr int kPadPanelWidth = 700;
inline constexpr int kPadPanelHeight = 300;

inline vorl::pad::Style padStyle()
{
    const auto& p =
        vorl::karvelin::getPalette(static_cast<vorl::karvelin::Skin>(vorl::karvelin::currentSkin()));
    vorl::pad::Style s;
    s.title = "WXYZ";
    s.background = p.background;
    s.field = p.field;
    s.text = p.text;
    s.dim = vorl::legible::reach(p.dim, p.panel, 5.0f);
    s.accent = p.accent;
    s.line = p.line;
    s.fontHook = [](float size) { return vorl::karvelin::LookAndFeel::font(size); };
    s.panelHook = [](juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title)
    { vorl::karvelin::LookAndFeel::drawPanel(g, area.toFloat(), title, true); };
    return s;
}

// A panel on the processor's pad engine at the editor's size, its timer
// stopped so that only the test ticks it.
inline std::unique_ptr<vorl::pad::Panel> makePadPanel(VorlKarvelinProcessor& processor,
                                                      vorl::pad::Panel::MidiMenu midiMenu = {},
                                                      vorl::pad::Panel::Say say = {})
{
    auto panel =
        std::make_unique<vorl::pad::Panel>(*processor.pad, padStyle(), std::move(midiMenu), std::move(say));
    panel->stopTimer();
    panel->setBounds(0, 0, kPadPanelWidth, kPadPanelHeight);
    return panel;
}

inline void setAxis(vorl::pad::Engine& engine, int axis, float value)
{
    if (auto* p = engine.axisParams[static_cast<std::size_t>(axis)])
        p->setValueNotifyingHost(value);
}

// Axis mode on "THE MELT": the drive on (CIRCLE around the middle), the dot
// a third of a turn along it with its trail behind, Z and W part way up.
inline void stagePadAxes(vorl::pad::Panel& panel)
{
    auto& engine = panel.engine;
    setAxis(engine, 0, 0.5f);
    setAxis(engine, 1, 0.5f);
    engine.set("size", 0.7);
    engine.setDrive(true);
    constexpr double kTwoPi = 6.283185307179586;
    for (int k = 0; k <= 14; ++k)
    {
        const double a = kTwoPi * (0.08 + 0.02 * k);
        setAxis(engine, 0, static_cast<float>(0.5 + 0.35 * std::cos(a)));
        setAxis(engine, 1, static_cast<float>(0.5 + 0.35 * std::sin(a)));
        panel.timerCallback();
    }
    setAxis(engine, 2, 0.62f);
    setAxis(engine, 3, 0.3f);
    panel.refresh();
}

// Corner mode on "INTO THE MELT", the dot near corner W.
inline void stagePadCorners(vorl::pad::Panel& panel)
{
    auto& engine = panel.engine;
    engine.applyTemplate(engine.templates[8], false);
    setAxis(engine, 0, 0.3f);
    setAxis(engine, 1, 0.7f);
    panel.refresh();
}

} // namespace vorl::test
