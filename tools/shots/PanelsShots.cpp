// The HISTORY panel and the two chip docks, each in a fixed state: the
// history holds ten named steps at fixed times, three of them undone, so the
// picture shows redo rows, NOW, undo rows and OPENED; the docks show their
// own configurations as the editor builds them.

#include "shots/Shots.h"

#include "ui/views/HistoryPanel.h"
#include "ui/views/RandomDock.h"

namespace
{
using vorl::karvelin::ui::HistoryPanel;
using vorl::karvelin::ui::RandomDock;

struct Nothing final : juce::UndoableAction
{
    bool perform() override { return true; }
    bool undo() override { return true; }
};

juce::Image history()
{
    // Labels as the editor's steps name them, two of them bare.
    const char* const labels[] = {"PRESET  DRIFTWOOD",
                                  "CUTOFF",
                                  "HOLD  ON",
                                  "SEND CUTOFF TO LANE 2",
                                  "VETA 2  STEP 20  SLIDE",
                                  "REC  VETA 1",
                                  "SHORE 3  FROM THE KNOBS",
                                  "SUR  KEY HIGH",
                                  "",
                                  "RANDOM  VETAS OSC"};
    juce::UndoManager undo(30000, 100);
    const auto start = juce::Time(2026, 11, 27, 21, 14, 5).toMilliseconds();
    for (int i = 0; i < 10; ++i)
    {
        const juce::String label(labels[i]);
        const auto time = juce::String(start + 37000 * i + 1000 * (i * i % 7));
        undo.beginNewTransaction(i == 4 ? label : label + HistoryPanel::separator() + time);
        undo.perform(new Nothing);
    }
    for (int i = 0; i < 3; ++i)
        undo.undo();

    HistoryPanel panel(undo);
    panel.setSize(320, 400);
    panel.reload();
    return vorl::shots::paintComponent(panel);
}

juce::Image dock(const RandomDock::Setup& setup, const juce::String& state, bool original)
{
    RandomDock d(setup);
    d.setSize(760, 184);
    d.setState(state);
    d.setOriginal(original, false);
    return vorl::shots::paintComponent(d);
}

const vorl::shots::Shot::Registrar historyPanel("history-panel", history);
const vorl::shots::Shot::Registrar
    randomDock("random-dock", [] { return dock(RandomDock::randomSetup(), "60|VETAS OSC FILTER", true); });
const vorl::shots::Shot::Registrar
    resetDock("reset-dock", [] { return dock(RandomDock::resetSetup(), "60|VETAS SHORES", false); });

} // namespace
