#pragma once

// What the views' paint benchmarks share: the kit stage they paint on (under
// a temporary home, as every processor reads and writes files in the user's
// Music folder), an image at a display scale with a Graphics that draws in
// points onto it, and the counter of paints per editor tick.

#include "tests/plugin/TempHome.h"
#include "tests/support/KitStage.h"

#include <benchmark/benchmark.h>

namespace vorl::bench
{

// The stage in the VORL skin. Made at the first run, after every static of
// the program, and kept until the program ends.
inline vorl::test::KitStage& paintStage()
{
    static vorl::test::TempHome home;
    static vorl::test::KitStage stage;
    stage.useSkin(vorl::karvelin::VORL);
    return stage;
}

// An image of `width` x `height` points at `scale` pixels per point, and a
// Graphics onto it that takes points.
struct ScaledFrame
{
    ScaledFrame(int width, int height, float scale)
        : image(juce::Image::ARGB, juce::roundToInt(static_cast<float>(width) * scale),
                juce::roundToInt(static_cast<float>(height) * scale), true),
          g(image)
    {
        g.addTransform(juce::AffineTransform::scale(scale));
    }

    juce::Image image;
    juce::Graphics g;
};

// How many of the measured iterations fit into one 33 ms tick of the
// editor's timer on one core.
inline benchmark::Counter perTick(const benchmark::State& state)
{
    return benchmark::Counter(static_cast<double>(state.iterations()) * 0.033, benchmark::Counter::kIsRate);
}

} // namespace vorl::bench
