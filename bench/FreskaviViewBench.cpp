// One frame of the winds' view at the size the editor gives it (800 x 168
// points), painted into an image as the editor's 33 ms tick repaints it: the
// sky and the sun, 480 ridge points with three noise octaves each, the ridge,
// stem and crack lines, the strands of three sounding winds, the glow, the
// glitches, the plates and the corner texts. The clock advances a frame per
// iteration and the glitches are fed a level, so the picture animates.
// Scale 1 is one glow pixel per point, scale 2 a display at twice the density.
// "frames_per_33ms" is how many such frames fit into one tick on one core.

#include "PaintFrame.h"

#include "tests/views/FreskaviViewScene.h"

#include <benchmark/benchmark.h>

namespace
{

void paintFrames(benchmark::State& state)
{
    vorl::bench::paintStage();

    const float scale = static_cast<float>(state.range(0));
    VorlKarvelinProcessor processor;
    vorl::karvelin::ui::FreskaviView view(processor);
    vorl::test::setWindsScene(processor, view);

    vorl::bench::ScaledFrame frame(view.getWidth(), view.getHeight(), scale);

    int n = 0;
    auto one = [&]
    {
        view.elapsed += 1.0 / 30.0;
        view.faults.update(n % 12 == 0 ? 0.9f : 0.3f, 1.0f / 30.0f);
        view.paintEntireComponent(frame.g, true);
        ++n;
    };
    one(); // sized

    for (auto _ : state)
    {
        one();
        benchmark::ClobberMemory();
    }
    state.counters["frames_per_33ms"] = vorl::bench::perTick(state);
}

BENCHMARK(paintFrames)
    ->Name("FreskaviViewPaint")
    ->Arg(1)
    ->Arg(2)
    ->ArgName("scale")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

} // namespace
