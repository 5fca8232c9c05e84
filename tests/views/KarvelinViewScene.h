#pragma once

// One fixed, synthetic state of THE KARVELIN's view, shared by its golden
// test and its picture in `ui_shots` (so the goldens are written with
//   build/tools/ui_shots --out tests/views/golden --only karvelin-view):
// a C minor chord held, three lanes running with a few of every act, lane 4
// off, nine traces of history with a loud tick's glitches, a hover hint over
// the lanes. No clock, no audio: the same picture on every run.

#include "engines/karvelin/View.h"
#include "plugin/PluginProcessor.h"
#include "ui/views/KarvelinView.h"

#include <cmath>

namespace vorl::test
{

inline constexpr int kKarvelinViewWidth = 1152;
inline constexpr int kKarvelinViewHeight = 400;

// As a host sets a parameter: outside any gesture.
inline void hostSet(VorlKarvelinProcessor& p, int index, float plain)
{
    auto* param = p.params[static_cast<std::size_t>(index)];
    param->setValueNotifyingHost(param->convertTo0to1(plain));
}

// A snapshot of the chord sounding, its trace `phase` turns into the cycle.
inline vorl::karvelin::View karvelinChord(float phase)
{
    vorl::karvelin::View v;
    constexpr float kTwoPi = 6.2831853f;
    for (int n = 0; n < vorl::karvelin::kViewScopeSize; ++n)
    {
        const float t = static_cast<float>(n) / 1024.0f;
        v.scope[n] = 0.22f * std::sin(kTwoPi * 3.0f * t) + 0.17f * std::sin(kTwoPi * 3.567f * t + phase) +
                     0.14f * std::sin(kTwoPi * 4.49f * t + 2.0f * phase) +
                     0.04f * std::sin(kTwoPi * 31.0f * t);
    }
    const int steps[4] = {5, 3, 20, 9};
    const float outputs[4] = {0.6f, 0.25f, 0.85f, 0.0f};
    for (int k = 0; k < 4; ++k)
    {
        v.laneStep[k] = steps[k];
        v.laneValue[k] = outputs[k];
        v.laneFlash[k] = 0.7f;
    }
    v.laneMutation[0][2] = 0.12f;
    v.laneMutation[0][9] = -0.2f;
    v.laneMutation[2][14] = 0.08f;
    v.outPeak = 0.48f;
    v.glow = 0.35f;
    v.activeVoices = 3;
    v.gatedVoices = 3;
    v.lanesRunning = true;
    return v;
}

// Lays the scene's sound into the processor and its display state into the view.
inline void stageKarvelinScene(vorl::karvelin::ui::KarvelinView& view, VorlKarvelinProcessor& p)
{
    view.setSize(kKarvelinViewWidth, kKarvelinViewHeight);

    hostSet(p, 0, 1.0f); // SEQ ON
    struct Lane
    {
        float dest, amount, length, rate;
    };
    const Lane lanes[4] = {{18, 0.6f, 16, 4}, {2, 0.25f, 12, 7}, {30, -0.4f, 32, 2}, {0, 0.5f, 8, 4}};
    for (int k = 0; k < 4; ++k)
    {
        hostSet(p, 5 + 7 * k, lanes[k].dest);
        hostSet(p, 6 + 7 * k, lanes[k].amount);
        hostSet(p, 7 + 7 * k, lanes[k].length);
        hostSet(p, 8 + 7 * k, lanes[k].rate);
        for (int s = 0; s < 32; ++s)
        {
            const float v =
                0.5f + 0.45f * std::sin(0.55f * static_cast<float>(s) + 1.3f * static_cast<float>(k));
            hostSet(p, 33 + 32 * k + s, v);
            hostSet(p, 161 + 32 * k + s, 0.0f);
        }
    }
    // A few of every act on lane 1, and some on lane 2.
    const int acts[][2] = {{1, 1}, {3, 2}, {6, 3}, {8, 4}, {10, 5}, {12, 6}, {14, 7}, {20, 1}, {22, 6}};
    for (const auto& a : acts)
        hostSet(p, 161 + a[0], static_cast<float>(a[1]));
    hostSet(p, 161 + 32 + 4, 1.0f);
    hostSet(p, 161 + 32 + 7, 2.0f);
    hostSet(p, 161 + 32 + 10, 7.0f);

    for (int i = 0; i < vorl::karvelin::ui::KarvelinView::kScopeSlots; ++i)
        view.take(karvelinChord(0.35f * static_cast<float>(i)));
    for (int i = 0; i < 40; ++i)
        view.faults.update(i == 36 ? 1.0f : 0.3f, 1.0f / 30.0f);
    view.clock = 83.4;
    view.meltText = [] { return juce::String("CUTOFF 2.40 kHz   RES 35%"); };
    view.shownLane = 0;

    // The pointer over step 6 of lane 1.
    int lane = -1, step = -1;
    view.zone = view.zoneAt({32.0f + 5.5f * (kKarvelinViewWidth - 44) / 32.0f, 170.0f}, lane, step);
    view.lane = lane;
    view.step = step;
    view.text = view.hint(view.zone, lane);
}

// Paints `c` (sized beforehand) into an image at `scale`, as the editor's
// window would at that display scale.
inline juce::Image paintImage(juce::Component& c, float scale = 1.0f)
{
    juce::Image image(juce::Image::ARGB, juce::roundToInt(static_cast<float>(c.getWidth()) * scale),
                      juce::roundToInt(static_cast<float>(c.getHeight()) * scale), true);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    c.paintEntireComponent(g, true);
    return image;
}

} // namespace vorl::test
