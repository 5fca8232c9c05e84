/*
 * Lists the undo history and turns a click on a row into a run of undos or redos. reload() copies
 * the undo manager's two description lists into `undos` and `redos`; the constructor, the timer
 * and each click call it. row(), getNumRows() and nowRow() read those copies, so the rows painted
 * and the distance of a click rest on the same reading of the history. go() is where the history
 * itself moves. Painting takes its colours from the current skin's palette.
 */
#include "ui/views/HistoryPanel.h"

#include "ui/kit/Legible.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"

#include <algorithm>

namespace vorl::karvelin::ui
{

namespace
{
// Geometry, in pixels of the panel.
constexpr int kListX = 12;
constexpr int kListTop = 40;
constexpr int kListBottomGap = 44; // below the list: the hint and CLOSE row
constexpr int kFootRise = 36;      // the hint's and CLOSE's top, from the bottom
constexpr int kFootHeight = 24;
constexpr int kCloseWidth = 76;
constexpr int kCloseRight = 16;
constexpr float kCorner = 3.0f;

// Row geometry.
constexpr int kLabelX = 12;
constexpr int kTimeRoom = 88; // the label leaves this much at the right for the time
constexpr int kTimeX = 10;

const Palette& palette()
{
    // Looked up afresh at each call, so a change of skin shows at the next repaint.
    return getPalette(static_cast<Skin>(currentSkin()));
}

juce::Colour alpha(juce::Colour c, int a)
{
    return c.withAlpha(static_cast<juce::uint8>(a));
}

// A redo row's colour: dim, opaque, mixed toward the panel, kept legible.
juce::Colour redoColour(const Palette& p)
{
    return vorl::legible::reach(p.dim.withAlpha(1.0f).interpolatedWith(p.panel, 0.35f), p.panel, 3.0f);
}

juce::String stepsText(int n)
{
    return juce::String(n) + (n == 1 ? " STEP" : " STEPS");
}
} // namespace

juce::String HistoryPanel::labelOf(const juce::String& name)
{
    const auto text = label(name);
    return text.isEmpty() ? juce::String("CHANGE") : text;
}

juce::int64 HistoryPanel::timeOf(const juce::String& name)
{
    // "CUTOFF", the separator and "5000" give 5000. A bare label gives 0, which row() takes as
    // having no time to show.
    if (!name.contains(separator()))
        return 0;
    return name.fromFirstOccurrenceOf(separator(), false, false).getLargeIntValue();
}

HistoryPanel::HistoryPanel(juce::UndoManager& manager) : undoManager(manager)
{
    list.setModel(this);
    list.setRowHeight(kRowHeight);
    list.setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour(juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible(list);

    closeButton.getProperties().set("style", "pill");
    closeButton.setTooltip("Close HISTORY (ESC)");
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible(closeButton);

    setWantsKeyboardFocus(true);
    reload();
    startTimer(kPollMs);
}

HistoryPanel::~HistoryPanel()
{
    stopTimer();
    // The list holds a plain pointer to this object as its model, so the link is cut, and the
    // timer stopped, before any member is destroyed.
    list.setModel(nullptr);
}

bool HistoryPanel::reload()
{
    auto nextUndos = undoManager.getUndoDescriptions();
    auto nextRedos = undoManager.getRedoDescriptions();
    // An unchanged history ends here, so the poll leaves the user's scroll position alone. When
    // something did change, the list scrolls to bring NOW into view.
    if (nextUndos == undos && nextRedos == redos)
        return false;

    undos = std::move(nextUndos);
    redos = std::move(nextRedos);
    // Must come after both arrays are replaced: the list asks getNumRows() for its new length, and
    // that counts them.
    list.updateContent();
    list.scrollToEnsureRowIsOnscreen(nowRow());
    list.repaint();
    return true;
}

// With 2 redos and 3 undos, rows 0 and 1 are redos[1] and redos[0], row 2 is undos[0] as NOW, rows
// 3 and 4 are undos[1] and undos[2], and row 5 is OPENED. `redos` is read backwards because it is
// stored next first, while the furthest step belongs at the top.
HistoryPanel::Row HistoryPanel::row(int r) const
{
    const int numRedos = redos.size();
    const int numUndos = undos.size();
    Row out;
    juce::String name;
    if (r < numRedos)
    {
        out.kind = RowKind::redo;
        name = redos[numRedos - 1 - r];
    }
    else if (r - numRedos < numUndos)
    {
        out.kind = r == numRedos ? RowKind::now : RowKind::undo;
        name = undos[r - numRedos];
    }
    else
    {
        // OPENED: NOW itself when there is nothing to undo.
        out.kind = numUndos == 0 ? RowKind::now : RowKind::opened;
        out.text = out.kind == RowKind::now ? "NOW   OPENED" : "OPENED";
        return out;
    }

    const auto text = labelOf(name).toUpperCase();
    out.text = out.kind == RowKind::now ? "NOW   " + text : text;
    // Shown in local time. Without a time the field stays empty and paintListBoxItem() skips the
    // right-hand column.
    if (const auto ms = timeOf(name); ms > 0)
        out.time = juce::Time(ms).formatted("%H:%M:%S");
    return out;
}

int HistoryPanel::getNumRows()
{
    return redos.size() + undos.size() + 1;
}

void HistoryPanel::paintListBoxItem(int rowNumber, juce::Graphics& g, int width, int height, bool)
{
    // JUCE may ask a list to paint rows past its last one, to fill the space below; those stay
    // blank.
    if (rowNumber < 0 || rowNumber >= getNumRows())
        return;
    const auto& p = palette();
    const auto shown = row(rowNumber);
    const bool now = shown.kind == RowKind::now;
    const bool redo = shown.kind == RowKind::redo;

    if (now)
    {
        g.setColour(alpha(p.accent, p.space ? 0x29 : 0x38));
        g.fillRoundedRectangle(juce::Rectangle<int>(2, 1, width - 4, height - 2).toFloat(), kCorner);
        g.setColour(p.accent.withAlpha(1.0f));
        g.fillRect(2, 5, 2, height - 10);
    }

    g.setFont(vorl::karvelin::LookAndFeel::font(13.5f));
    g.setColour(now ? p.text : redo ? redoColour(p) : alpha(p.text, 0xcc));
    g.drawText(shown.text, kLabelX, 1, std::max(0, width - kTimeRoom), height - 2,
               juce::Justification::centredLeft, true);

    if (shown.time.isNotEmpty())
    {
        g.setFont(vorl::karvelin::LookAndFeel::font(12.0f));
        g.setColour(redo ? redoColour(p) : vorl::legible::reach(p.dim, p.panel, 5.0f));
        g.drawText(shown.time, kTimeX, 1, std::max(0, width - 2 * kTimeX), height - 2,
                   juce::Justification::centredRight, false);
    }
}

// undo() and redo() return false when there is nothing left to move, which ends the loop early.
// Zero steps returns an empty text, which the caller takes as nothing to announce.
juce::String HistoryPanel::go(int steps)
{
    if (steps > 0)
    {
        for (int i = 0; i < steps; ++i)
            if (!undoManager.redo())
                break;
        return "REDO  |  FORWARD " + stepsText(steps);
    }
    if (steps < 0)
    {
        for (int i = 0; i < -steps; ++i)
            if (!undoManager.undo())
                break;
        return "UNDO  |  BACK " + stepsText(-steps);
    }
    return {};
}

void HistoryPanel::listBoxItemClicked(int rowNumber, const juce::MouseEvent&)
{
    if (rowNumber < 0 || rowNumber >= getNumRows())
        return;
    // NOW is row R: a row above it lies R - r redos ahead, one below it r - R
    // undos back; OPENED is all of them.
    const auto text = go(nowRow() - rowNumber);
    // Read at once instead of waiting for the next poll, so NOW has already moved when `onSay` is
    // called.
    reload();
    if (text.isNotEmpty() && onSay)
        onSay(text);
}

void HistoryPanel::timerCallback()
{
    reload();
}

bool HistoryPanel::keyPressed(const juce::KeyPress& key)
{
    // Only ESC without modifiers closes; any other key returns false and stays available to the
    // parent components.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && !key.getModifiers().isAnyModifierKeyDown())
    {
        if (onClose)
            onClose();
        // The owner deletes the panel when it closes, so nothing after `onClose` may touch a
        // member.
        return true;
    }
    return false;
}

void HistoryPanel::paint(juce::Graphics& g)
{
    const auto& p = palette();
    const auto bounds = getLocalBounds().toFloat();
    g.setColour(alpha(p.background, 0xf5));
    g.fillRoundedRectangle(bounds, kCorner);
    vorl::karvelin::LookAndFeel::drawPanel(g, bounds, "HISTORY", true);

    g.setFont(vorl::karvelin::LookAndFeel::font(12.0f));
    g.setColour(vorl::legible::reach(p.dim, p.panel, 5.0f));
    // The text ends 104 px from the right edge and CLOSE starts 92 px from it, which leaves 12 px
    // between them.
    g.drawText("CLICK A STEP TO GO THERE", 16, getHeight() - kFootRise, getWidth() - 120, kFootHeight,
               juce::Justification::centredLeft, true);
}

void HistoryPanel::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // At a height of 300 the list runs from 40 to 256 and the CLOSE row from 264 to 288. In a
    // panel too small for that the list's size stops at 0 instead of going negative.
    list.setBounds(kListX, kListTop, std::max(0, w - 2 * kListX), std::max(0, h - kListTop - kListBottomGap));
    closeButton.setBounds(w - kCloseRight - kCloseWidth, h - kFootRise, kCloseWidth, kFootHeight);
}

} // namespace vorl::karvelin::ui
