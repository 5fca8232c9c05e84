#pragma once

// The HISTORY panel: every step of the processor's undo history by name and
// time, where the sound is now (NOW), and one click to go back or forward any
// number of steps. The editor builds it over its content with the
// processor's undo manager, sets `onClose` and `onSay`, gives it keyboard
// focus and deletes it when it closes; a 200 ms poll keeps it in step with
// steps made elsewhere (knobs, menus, MIDI). It changes the history only by
// undo and redo.
//
// Rows, top to bottom: the redo steps, furthest first; NOW, the most recent
// undoable step; the older undo steps; and "OPENED", the sound before the
// oldest step still kept (itself NOW when there is nothing to undo).
//
// The class also makes the names of undo transactions (`name`): the label,
// the unit separator U+001F and the time in whole milliseconds since 1970 at
// which the step began (two names made within one millisecond are equal;
// nothing relies on them differing). A bare label, without the separator, is
// all label. The processor names its steps with it, so this header needs
// nothing but JUCE and its two static functions are inline: the processor
// includes it and links nothing of the views.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vorl::karvelin::ui
{

class HistoryPanel : public juce::Component, public juce::ListBoxModel, public juce::Timer
{
public:
    static constexpr int kPollMs = 200;
    static constexpr int kRowHeight = 24;

    static juce::String separator()
    {
        return juce::String::charToString(static_cast<juce::juce_wchar>(0x1f));
    }

    // The name of a transaction that begins now under `label`.
    static juce::String name(const juce::String& label)
    {
        return label + separator() + juce::String(juce::Time::currentTimeMillis());
    }

    // The label part of a transaction name.
    static juce::String label(const juce::String& name)
    {
        return name.upToFirstOccurrenceOf(separator(), false, false);
    }

    // The label as a row shows it: "CHANGE" when it is empty.
    static juce::String labelOf(const juce::String& name);
    // The time part in milliseconds since 1970; 0 when there is none or it is
    // not a number.
    static juce::int64 timeOf(const juce::String& name);

    explicit HistoryPanel(juce::UndoManager& undoManager);
    ~HistoryPanel() override;

    // Reads the history again. Returns false, and touches nothing, when it is
    // as last read.
    bool reload();

    enum class RowKind
    {
        redo,
        now,
        undo,
        opened
    };
    // What row r shows: its kind, its text as drawn ("NOW   " and the label
    // on the NOW row) and its time ("%H:%M:%S", empty for none).
    struct Row
    {
        RowKind kind = RowKind::opened;
        juce::String text;
        juce::String time;
    };
    Row row(int r) const;
    int nowRow() const { return redos.size(); }

    int getNumRows() override;
    void paintListBoxItem(int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked(int rowNumber, const juce::MouseEvent&) override;

    void timerCallback() override;
    bool keyPressed(const juce::KeyPress&) override;
    void paint(juce::Graphics&) override;
    void resized() override;

    juce::UndoManager& undoManager;
    std::function<void()> onClose;
    std::function<void(const juce::String&)> onSay;
    juce::ListBox list;
    juce::TextButton closeButton{"CLOSE"};
    juce::StringArray undos; // most recent first
    juce::StringArray redos; // next first

private:
    // Undo (negative) or redo `steps` steps; the status text of the move.
    juce::String go(int steps);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HistoryPanel)
};

} // namespace vorl::karvelin::ui
