#pragma once

// The winds' view in one fixed state, as its pictures, its golden images and
// its benchmark paint it: NORTE, SUR and PONIENTE sounding at different
// levels and pans, ORIENTE off, SUR's page shown with some resonance, HOLD
// on, the pointer over the sun, and the clock at a fixed time with no
// glitches running. Needs JUCE's GUI side and the kit's look-and-feel (a
// KitStage) and a temporary home for the processor.

#include "plugin/PluginProcessor.h"
#include "ui/views/FreskaviView.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorl::test
{

// The size the editor gives the view on a wind page.
inline constexpr int kWindsViewWidth = 800;
inline constexpr int kWindsViewHeight = 168;

inline void setPlain(VorlKarvelinProcessor& processor, int index, float plain)
{
    auto* p = processor.params[static_cast<std::size_t>(index)];
    p->setValueNotifyingHost(p->convertTo0to1(plain));
}

inline void setWindsScene(VorlKarvelinProcessor& processor, vorl::karvelin::ui::FreskaviView& view)
{
    using View = vorl::karvelin::ui::FreskaviView;
    struct Wind
    {
        bool on;
        float level, pan, peak;
    };
    const Wind winds[4] = {{true, 0.85f, -0.3f, 0.22f},
                           {true, 0.6f, 0.35f, 0.12f},
                           {false, 0.8f, 0.0f, 0.0f},
                           {true, 0.4f, -0.75f, 0.3f}};
    for (int w = 0; w < 4; ++w)
    {
        setPlain(processor, View::kWindOn + View::kWindStride * w, winds[w].on ? 1.0f : 0.0f);
        setPlain(processor, View::kWindLevel + View::kWindStride * w, winds[w].level);
        setPlain(processor, View::kWindPan + View::kWindStride * w, winds[w].pan);
        view.display.peaks[w] = winds[w].peak;
    }
    setPlain(processor, View::kWindCutoff + View::kWindStride, 2400.0f);
    setPlain(processor, View::kWindResonance + View::kWindStride, 0.5f);
    setPlain(processor, View::kHold, 1.0f);

    view.setSize(kWindsViewWidth, kWindsViewHeight);
    view.selectedWind = 1;
    view.elapsed = 83.4;
    view.faults = {};
    view.faults.amount = 0.4f;
    view.faults.frames = 2502;
    view.touch.hovered = &view.touch.zones[View::kSun];
}

inline juce::Image paintWindsView(vorl::karvelin::ui::FreskaviView& view, float scale = 1.0f)
{
    juce::Image image(juce::Image::ARGB, juce::roundToInt(view.getWidth() * scale),
                      juce::roundToInt(view.getHeight() * scale), true);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    view.paintEntireComponent(g, true);
    return image;
}

// A processor of its own in the scene, painted once.
inline juce::Image paintWindsScene(float scale = 1.0f)
{
    VorlKarvelinProcessor processor;
    vorl::karvelin::ui::FreskaviView view(processor);
    setWindsScene(processor, view);
    return paintWindsView(view, scale);
}

} // namespace vorl::test
