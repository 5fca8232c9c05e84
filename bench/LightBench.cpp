// One animated frame of the glow and the glitches at the editor's full size,
// 1200 x 1124 points at one glow pixel per point, painted into an image as a
// view paints: Light::begin, the lines, Light::show (bloom, conversion and
// drawing the image), then Faults::update for the tick and Faults::paintOver.
// The "frames_per_33ms" counter is how many such frames fit into one tick of
// the editor's 33 ms timer on one core.
//
//   Scope:   nine scope traces of 600 segments each in a band 360 px high
//            (the melt's trace ring), bloom on
//   Strokes: 400 long strokes across the whole height (every row converted)
//   Empty:   no line at all, after a frame that had some (the clearing path)

#include "ui/kit/Faults.h"
#include "ui/kit/Light.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

constexpr int kWidth = 1200;
constexpr int kHeight = 1124;

enum class Scene
{
    scope,
    strokes,
    empty
};

void lines(vorl::anima::Light& light, Scene scene, int frame)
{
    if (scene == Scene::scope)
    {
        for (int trace = 0; trace < 9; ++trace)
        {
            const float phase = 0.3f * static_cast<float>(trace) + 0.05f * static_cast<float>(frame);
            const float fade = 1.0f - static_cast<float>(trace) / 9.0f;
            float px = 0, py = 562;
            for (int i = 1; i <= 600; ++i)
            {
                const float x = static_cast<float>(i) * 2.0f;
                const float y = 562.0f + 170.0f * std::sin(0.031f * x + phase) * std::cos(0.007f * x - phase);
                light.line(px, py, x, y, 0.2f * fade, 0.9f * fade, 1.0f * fade, fade);
                px = x;
                py = y;
            }
        }
    }
    else if (scene == Scene::strokes)
    {
        for (int i = 0; i < 400; ++i)
        {
            const float t = static_cast<float>(i) * 0.7f + 0.02f * static_cast<float>(frame);
            light.line(600 + 580 * std::sin(t), 10, 600 + 560 * std::cos(1.3f * t), 1110, 1.0f, 0.6f, 0.2f,
                       0.8f);
        }
    }
}

void frame(benchmark::State& state, Scene scene)
{
    juce::Image target(juce::Image::ARGB, kWidth, kHeight, true);
    juce::Graphics g(target);
    const juce::Rectangle<float> area(0, 0, kWidth, kHeight);

    vorl::anima::Light light;
    light.gain = 0.45f;
    vorl::anima::Faults faults;
    faults.amount = 0.35f;
    vorl::anima::Ink ink;
    ink.ground = juce::Colour(0xff0c0c0b);
    ink.text = juce::Colour(0xffdcd8cc);
    ink.faultA = juce::Colour(0xffff3040);
    ink.faultB = juce::Colour(0xff30ffe0);

    // A loud level every twelfth tick keeps flashes, cracks and scan lines coming.
    int n = 0;
    auto one = [&](Scene s)
    {
        light.begin(g, area);
        lines(light, s, n);
        light.show(g, ink.ground, faults.crack > 0.5f, false);
        faults.update(n % 12 == 0 ? 1.0f : 0.1f, 1.0f / 30.0f);
        faults.paintOver(g, area, ink);
        ++n;
    };
    one(Scene::scope); // sized, and something shown for the empty scene to clear

    for (auto _ : state)
    {
        if (scene == Scene::empty)
        {
            state.PauseTiming();
            one(Scene::strokes);
            state.ResumeTiming();
        }
        one(scene);
        benchmark::ClobberMemory();
    }
    state.counters["frames_per_33ms"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 0.033, benchmark::Counter::kIsRate);
}

void LightFaults_Scope(benchmark::State& state)
{
    frame(state, Scene::scope);
}
void LightFaults_Strokes(benchmark::State& state)
{
    frame(state, Scene::strokes);
}
void LightFaults_Empty(benchmark::State& state)
{
    frame(state, Scene::empty);
}

BENCHMARK(LightFaults_Scope)->Unit(benchmark::kMillisecond);
BENCHMARK(LightFaults_Strokes)->Unit(benchmark::kMillisecond);
BENCHMARK(LightFaults_Empty)->Unit(benchmark::kMillisecond);

} // namespace
