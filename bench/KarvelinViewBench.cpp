// One paint of THE KARVELIN's view at 1152 x 400 points, as the editor
// repaints it on every 33 ms tick: a held chord's nine traces of scope history
// with bloom in the melt, three lanes running and one off (the scene of the
// view's goldens). Arg is the display scale, 1 or 2: at 2 the glow buffers and
// the image have four times the pixels. Between paints the timer's work (a new
// snapshot into the ring, the faults' tick) runs outside the measurement.
// "paints_per_33ms" is how many paints fit into one tick on one core.

#include "tests/plugin/TempHome.h"
#include "tests/support/KitStage.h"
#include "tests/views/KarvelinViewScene.h"

#include <benchmark/benchmark.h>

namespace
{

void KarvelinView_Paint(benchmark::State& state)
{
    // Made at the first run, after every static of the program.
    static vorl::test::TempHome home;
    static vorl::test::KitStage stage;
    stage.useSkin(vorl::karvelin::VORL);

    const float scale = static_cast<float>(state.range(0));
    VorlKarvelinProcessor processor;
    vorl::karvelin::ui::KarvelinView view(processor);
    vorl::test::stageKarvelinScene(view, processor);

    juce::Image image(juce::Image::ARGB, juce::roundToInt(vorl::test::kKarvelinViewWidth * scale),
                      juce::roundToInt(vorl::test::kKarvelinViewHeight * scale), true);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    view.paint(g); // sizes the glow buffers

    int tick = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        view.take(vorl::test::karvelinChord(0.35f * static_cast<float>(tick)));
        view.faults.update(tick % 12 == 0 ? 1.0f : 0.3f, 1.0f / 30.0f);
        view.clock += 1.0 / 30.0;
        ++tick;
        state.ResumeTiming();

        view.paint(g);
        benchmark::ClobberMemory();
    }
    state.counters["paints_per_33ms"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 0.033, benchmark::Counter::kIsRate);
    stage.useSkin(vorl::karvelin::ACERO);
}

BENCHMARK(KarvelinView_Paint)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
