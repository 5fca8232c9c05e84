#pragma once

// The editor with its HISTORY or pad panel open, shared by the editor's tests
// and its pictures in `ui_shots`: a fixed undo history for HISTORY (named
// steps at fixed times, two of them undone) and the pad as a new processor
// starts it. No clock: the panels' timers are stopped, so only what the scene
// sets is drawn.

#include "ui/editor/KarvelinEditor.h"

namespace vorl::test
{

// An undo step that does nothing, for a history of names only.
struct EmptyStep final : juce::UndoableAction
{
    bool perform() override { return true; }
    bool undo() override { return true; }
};

// Six named steps, a minute or so apart, the last two undone.
inline void stageHistory(juce::UndoManager& undo)
{
    const char* const labels[] = {"PRESET  DRIFTWOOD", "CUTOFF",      "HOLD  ON",
                                  "RANDOM  VETAS OSC", "WXYZ  DRIVE", "RESET  SHORES"};
    const auto start = juce::Time(2026, 11, 27, 21, 14, 5).toMilliseconds();
    undo.clearUndoHistory();
    for (int i = 0; i < 6; ++i)
    {
        undo.beginNewTransaction(juce::String(labels[i]) + vorl::karvelin::ui::HistoryPanel::separator() +
                                 juce::String(start + 61000 * i));
        undo.perform(new EmptyStep);
    }
    undo.undo();
    undo.undo();
}

inline void openHistory(VorlKarvelinEditor& editor)
{
    if (editor.historyPanel == nullptr)
        editor.toggleHistory();
    editor.historyPanel->stopTimer();
    editor.historyPanel->reload();
}

inline void openPad(VorlKarvelinEditor& editor)
{
    if (editor.padPanel == nullptr)
        editor.toggleVorlPad();
    editor.padPanel->stopTimer();
}

// The hosted pad panel painted on its own, at its size.
inline juce::Image paintPadPanel(VorlKarvelinEditor& editor)
{
    auto& panel = *editor.padPanel;
    juce::Image image(juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    juce::Graphics g(image);
    panel.paintEntireComponent(g, true);
    return image;
}

} // namespace vorl::test
