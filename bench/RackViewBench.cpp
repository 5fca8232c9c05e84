// One paint of ZE ZIDUZ, the rack editor, at 1152 x 434 points and scale 1:
// a full floor of 32 modules joined by 64 cables (tests/views/RackViewScene.h),
// every module's live output in the display record, a knob under the mouse
// and MORPH EDIT on with eight reaches.
//
// RackView_Paint is the editor's 33 ms repaint while nothing but the live
// outputs changes: the floor's and the cables' images are reused.
// RackView_PaintAfterEdit is the paint after an edit (a module dragged one
// step, as every mouse move of a drag does): both images are drawn again.
// "paints_per_33ms" is how many paints fit into one tick on one core.

#include "tests/plugin/TempHome.h"
#include "tests/support/KitStage.h"
#include "tests/views/RackViewScene.h"

#include <benchmark/benchmark.h>

namespace
{

void paintFullFloor(benchmark::State& state, bool edit)
{
    // Made at the first run, after every static of the program.
    static vorl::test::TempHome home;
    static vorl::test::KitStage stage;
    stage.useSkin(vorl::karvelin::VORL);

    VorlKarvelinProcessor processor;
    auto& patch = processor.rack.patches[0];
    patch = vorl::test::fullFloor();
    for (int i = 0; i < 8; ++i)
        processor.rack.morphs.push_back({0, patch.modules[static_cast<std::size_t>(i * 4)].id, 0, 0, 0.3f});
    vorl::freskavi::ui::RackView view(processor);
    view.morphGroup = [] { return 0; };
    vorl::test::stageLiveOutputs(view);
    view.hoverModule = patch.modules[9].id;
    view.hoverKnob = 1;

    juce::Image image(juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    juce::Graphics g(image);
    view.paint(g);

    int tick = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ++tick;
        view.display.moduleOut[0][tick % 32] = 0.1f * static_cast<float>(tick % 10);
        if (edit)
            patch.modules[5].x = 5.0f + 0.01f * static_cast<float>(tick % 2);
        state.ResumeTiming();

        view.paint(g);
        benchmark::ClobberMemory();
    }
    state.counters["paints_per_33ms"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 0.033, benchmark::Counter::kIsRate);
    stage.useSkin(vorl::karvelin::ACERO);
}

void RackView_Paint(benchmark::State& state)
{
    paintFullFloor(state, false);
}

void RackView_PaintAfterEdit(benchmark::State& state)
{
    paintFullFloor(state, true);
}

BENCHMARK(RackView_Paint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(RackView_PaintAfterEdit)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
