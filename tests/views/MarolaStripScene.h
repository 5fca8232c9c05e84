#pragma once

// Two fixed, synthetic states of the MAROLA strip, shared by its tests and
// its pictures in `ui_shots`: the route face with four shores on the route
// (B and C filled from the factory list, D empty) and the ferry half way,
// and the pad face with a tide running around the puck (X and Y filled, Z
// empty). The crossing's shown position is set by hand: no audio runs.

#include "engines/karvelin/ParamIndex.h"
#include "plugin/PluginProcessor.h"
#include "sounds/KarvelinPresets.h"
#include "ui/kit/Skin.h"
#include "ui/views/MarolaStrip.h"

namespace vorl::test
{

inline constexpr int kMarolaWidth = 1152;
inline constexpr int kMarolaRouteHeight = 52;
inline constexpr int kMarolaPadHeight = 132;

// As a host sets a parameter: outside any gesture and any undo step.
inline void marolaSet(VorlKarvelinProcessor& p, int index, float plain)
{
    auto* param = p.params[static_cast<std::size_t>(index)];
    param->setValueNotifyingHost(param->convertTo0to1(plain));
}

// Puts factory preset `preset` into shore `slot` for each pair; the rest stay empty.
inline void fillShores(VorlKarvelinProcessor& p, std::initializer_list<std::pair<int, int>> slotAndPreset)
{
    VorlKarvelinProcessor::Shores shores;
    const auto& presets = vorl::karvelin::getFactoryPresets();
    for (const auto& [slot, preset] : slotAndPreset)
    {
        const auto& entry = presets[static_cast<std::size_t>(preset)];
        shores[static_cast<std::size_t>(slot)] = VorlKarvelinProcessor::Shore{entry.name, entry.values};
    }
    p.putShores(shores);
}

inline void stageMarolaRoute(vorl::karvelin::ui::MarolaStrip& strip, VorlKarvelinProcessor& p)
{
    strip.setSize(kMarolaWidth, kMarolaRouteHeight);
    fillShores(p, {{1, 9}, {2, 47}});
    marolaSet(p, vorl::karvelin::param::marolaOn, 1.0f);
    marolaSet(p, vorl::karvelin::param::marolaRoute, 2.0f); // four shores, A to D
    marolaSet(p, vorl::karvelin::param::marolaPos, 0.7f);
    p.ferry.shownPosition = 0.5f;
}

inline void stageMarolaPad(vorl::karvelin::ui::MarolaStrip& strip, VorlKarvelinProcessor& p)
{
    strip.setSize(kMarolaWidth, kMarolaPadHeight);
    fillShores(p, {{1, 9}, {2, 47}});
    marolaSet(p, vorl::karvelin::param::marolaOn, 1.0f);
    marolaSet(p, vorl::karvelin::param::marolaPad, 1.0f);
    marolaSet(p, vorl::karvelin::param::marolaTide, 1.0f);
    marolaSet(p, vorl::karvelin::param::marolaTideShape, 0.0f); // SINE
    marolaSet(p, vorl::karvelin::param::marolaPadX, 0.45f);
    marolaSet(p, vorl::karvelin::param::marolaPadY, 0.55f);
    const auto q = vorl::marola::Ferry::tidePad(vorl::marola::tideSine, 0.15, {0.45f, 0.55f});
    p.ferry.shownPuck[0] = q.x;
    p.ferry.shownPuck[1] = q.y;
}

// The strip on the panel colour it sits on in the editor, with a margin.
inline juce::Image paintMarolaOnPanel(vorl::karvelin::ui::MarolaStrip& strip, int margin = 8)
{
    juce::Image image(juce::Image::ARGB, strip.getWidth() + 2 * margin, strip.getHeight() + 2 * margin, true);
    juce::Graphics g(image);
    g.fillAll(
        vorl::karvelin::getPalette(static_cast<vorl::karvelin::Skin>(vorl::karvelin::currentSkin())).panel);
    g.setOrigin(margin, margin);
    strip.paintEntireComponent(g, true);
    return image;
}

} // namespace vorl::test
