// One paint of THE KARVELIN's view at 1152 x 400 points, as the editor
// repaints it on every 33 ms tick: a held chord's nine traces of scope history
// with bloom in the melt, three lanes running and one off (the scene of the
// view's goldens). Arg is the display scale, 1 or 2: at 2 the glow buffers and
// the image have four times the pixels. Between paints the timer's work (a new
// snapshot into the ring, the faults' tick) runs outside the measurement.
// "paints_per_33ms" is how many paints fit into one tick on one core.

#include "PaintFrame.h"

#include "tests/views/KarvelinViewScene.h"

#include <benchmark/benchmark.h>

namespace
{

void KarvelinView_Paint(benchmark::State& state)
{
    auto& stage = vorl::bench::paintStage();

    const float scale = static_cast<float>(state.range(0));
    VorlKarvelinProcessor processor;
    vorl::karvelin::ui::KarvelinView view(processor);
    vorl::test::stageKarvelinScene(view, processor);

    vorl::bench::ScaledFrame frame(vorl::test::kKarvelinViewWidth, vorl::test::kKarvelinViewHeight, scale);
    view.paint(frame.g); // sizes the glow buffers

    int tick = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        view.take(vorl::test::karvelinChord(0.35f * static_cast<float>(tick)));
        view.faults.update(tick % 12 == 0 ? 1.0f : 0.3f, 1.0f / 30.0f);
        view.clock += 1.0 / 30.0;
        ++tick;
        state.ResumeTiming();

        view.paint(frame.g);
        benchmark::ClobberMemory();
    }
    state.counters["paints_per_33ms"] = vorl::bench::perTick(state);
    stage.useSkin(vorl::karvelin::ACERO);
}

BENCHMARK(KarvelinView_Paint)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
