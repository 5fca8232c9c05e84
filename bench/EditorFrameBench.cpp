// One frame of the editor at scale 1, as its 33 ms timer makes it, with a
// chord sounding on THE KARVELIN and on NORTE: the tick (both snapshots into
// the views, the heard marks, the hint line, the wind page's work) and the
// whole Content painted into an image with every child, on THE KARVELIN
// page (Arg 0) and on NORTE's FRONT (Arg 1). `EditorTick` and
// `EditorPaint` time the two halves apart, `EditorSurface` the Content's own
// painting without its children. Between frames, untimed, the
// processor renders the 33 ms of audio that pass meanwhile, so every frame
// sees new snapshots and fresh block values.
//
// The goal: a frame under 10 ms on one core (a third of the 30 Hz budget);
// "frames_per_33ms" is how many fit into one tick.

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"
#include "tests/plugin/TempHome.h"
#include "ui/editor/KarvelinEditor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

namespace param = vorl::karvelin::param;
constexpr double kRate = 48000.0;
constexpr int kBlock = 64;
constexpr int kBlocksPerTick = 25; // 1600 samples: 33 ms at 48 kHz

struct Rig
{
    vorl::test::TempHome home;
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<VorlKarvelinProcessor> processor;
    std::unique_ptr<VorlKarvelinEditor> editor;
    juce::AudioBuffer<float> buffer{2, kBlock};
    juce::MidiBuffer none;
    juce::Image image{juce::Image::ARGB, VorlKarvelinEditor::kWidth, VorlKarvelinEditor::kHeight, true};

    Rig()
    {
        processor = std::make_unique<VorlKarvelinProcessor>();
        processor->setRateAndBufferSizeDetails(kRate, kBlock);
        processor->prepareToPlay(kRate, kBlock);
        processor->setParameterPlain(param::wind(0, vorl::freskavi::slotOn), 1.0f);
        editor = std::make_unique<VorlKarvelinEditor>(*processor);
        editor->setSize(VorlKarvelinEditor::kWidth, VorlKarvelinEditor::kHeight);

        juce::MidiBuffer chord;
        for (int note : {48, 55, 60, 63, 67})
            chord.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)), 0);
        processor->processBlock(buffer, chord);
        for (int i = 0; i < 15; ++i) // half a second: past the attacks
            audio();
    }

    void audio()
    {
        for (int i = 0; i < kBlocksPerTick; ++i)
            processor->processBlock(buffer, none);
    }

    void paint()
    {
        juce::Graphics g(image);
        editor->content.paintEntireComponent(g, true);
    }

    // The Content's own painting alone, under its children.
    void paintSurface()
    {
        juce::Graphics g(image);
        editor->paintContent(g);
    }

    void show(int page) { editor->showPage(page); }
};

Rig& rig()
{
    static Rig r;
    return r;
}

enum class Part
{
    frame,
    tick,
    paint,
    surface
};

void run(benchmark::State& state, Part part)
{
    auto& r = rig();
    r.show(state.range(0) == 0 ? -1 : 0);
    r.editor->tick();
    r.paint();
    for (auto _ : state)
    {
        state.PauseTiming();
        r.audio();
        if (part == Part::paint || part == Part::surface)
            r.editor->tick();
        state.ResumeTiming();

        if (part == Part::frame || part == Part::tick)
            r.editor->tick();
        if (part == Part::frame || part == Part::paint)
            r.paint();
        if (part == Part::surface)
            r.paintSurface();
        benchmark::ClobberMemory();
    }
    state.counters["frames_per_33ms"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 0.033, benchmark::Counter::kIsRate);
}

void EditorFrame(benchmark::State& state)
{
    run(state, Part::frame);
}
void EditorTick(benchmark::State& state)
{
    run(state, Part::tick);
}
void EditorPaint(benchmark::State& state)
{
    run(state, Part::paint);
}
void EditorSurface(benchmark::State& state)
{
    run(state, Part::surface);
}

BENCHMARK(EditorFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(EditorTick)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(EditorSurface)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(EditorPaint)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
