/*
 * Draws a bar per layer above a small piano and turns a mouse drag on a bar's end into parameter
 * changes the host sees. A press picks the row, the end and the parameter, opens the undo step and
 * the change gesture, and makes the first move itself; dragging writes notes, and the release
 * closes the gesture. The three handlers share `row`, and -1 there makes dragging and releasing do
 * nothing. Painting and grabbing use the same mapping from note to x, so a change to one needs the
 * same change in the other.
 */
#include "ui/controls/KeysStrip.h"

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"
#include "engines/karvelin/Params.h"
#include "plugin/PluginProcessor.h"
#include "plugin/UndoNames.h"
#include "ui/controls/Shown.h"
#include "ui/kit/Legible.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"

#include <algorithm>
#include <cmath>

namespace vorl::karvelin::ui
{

namespace
{
// Wind rows 1..4: a slot of that wind's block of the table.
int windParam(int r, int slot)
{
    // Blocks count from row 1: row 3 skips two blocks. Rows past the last are held to the last
    // block, but row 0 would land one block before the first, so callers deal with r <= 0
    // themselves.
    return kFirstWindParam + freskavi::kSlotsPerWind * (std::min(r, KeysStrip::kRows - 1) - 1) + slot;
}

constexpr float kKeysX = 72.0f; // the keys area runs from here to the right edge
constexpr float kLabelWidth = 66.0f;
// Five rows of 10 end at 50, the value of kRowsBottom, so the two change together.
constexpr float kRowHeight = 10.0f;
constexpr float kRowsBottom = 50.0f; // presses below this land on the piano
constexpr float kPianoHeight = 16.0f;
constexpr float kBlackHeight = 10.0f;
constexpr int kNotes = 128;

const char* const kTooltip =
    "THE KEYS: where each layer plays. Drag the end of a bar: that layer's KEY LOW or KEY "
    "HIGH (one layer low, another high: a split)";
} // namespace

KeysStrip::KeysStrip(VorlKarvelinProcessor& p) : processor(p)
{
    setTooltip(kTooltip);
}

juce::String KeysStrip::rowName(int r)
{
    static const char* const names[kRows] = {"KARVELIN", "NORTE", "SUR", "ORIENTE", "PONIENTE"};
    return r >= 0 && r < kRows ? juce::String(names[r]) : juce::String();
}

juce::String KeysStrip::noteName(int note)
{
    static const char* const names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    const int n = std::clamp(note, 0, kNotes - 1);
    // Integer division gives the octave: 60 / 12 - 2 is 3. The range runs from C-2 (0) to G8
    // (127).
    return juce::String(names[n % 12]) + juce::String(n / 12 - 2);
}

int KeysStrip::onParam(int r)
{
    return r <= 0 ? param::karvelinOn : windParam(r, freskavi::slotOn);
}

int KeysStrip::lowParam(int r)
{
    return r <= 0 ? param::karvelinKeyLow : windParam(r, freskavi::slotKeyLow);
}

int KeysStrip::highParam(int r)
{
    return r <= 0 ? param::karvelinKeyHigh : windParam(r, freskavi::slotKeyHigh);
}

float KeysStrip::keysWidth() const
{
    // Zero when the strip is narrower than the label column; mouseDrag tests for that before it
    // divides.
    return std::max(static_cast<float>(getWidth()) - kKeysX, 0.0f);
}

void KeysStrip::mouseDown(const juce::MouseEvent& e)
{
    // Cleared before the early return, so a press outside the bars leaves no row for a later drag
    // to move.
    row = -1;
    if (e.position.y > kRowsBottom || e.position.x < kKeysX)
        return;

    row = std::clamp(static_cast<int>((e.position.y - 1.0f) / kRowHeight), 0, kRows - 1);
    const float k = keysWidth();
    const float lo = rawValue(processor, lowParam(row));
    const float hi = rawValue(processor, highParam(row));
    // The high end is the right edge of its key, hence hi + 1. With 5 px keys, a bar from 48 to 72
    // runs from x 312 to 437; a press at 380 is 68 from the low end and 57 from the high one, so
    // it takes KEY HIGH.
    const float lowEnd = kKeysX + k * lo / kNotes;
    const float highEnd = kKeysX + k * (hi + 1.0f) / kNotes;
    high = std::abs(e.position.x - lowEnd) > std::abs(e.position.x - highEnd);
    param = high ? highParam(row) : lowParam(row);

    // Opened before the first value is written, so the drag does not join the previous undo step.
    processor.undoManager.beginNewTransaction(
        HistoryPanel::name(rowName(row) + (high ? "  KEY HIGH" : "  KEY LOW")));
    processor.params[static_cast<std::size_t>(param)]->beginChangeGesture();
    // A press alone already moves the end to the key under the pointer.
    mouseDrag(e);
}

void KeysStrip::mouseDrag(const juce::MouseEvent& e)
{
    if (row < 0)
        return;
    const float k = keysWidth();
    // With keys 640 px wide, x 380 gives 61.6, so note 61. Past either edge the note stays at 0 or
    // 127.
    const int n = k > 0.0f ? std::clamp(static_cast<int>(std::floor((e.position.x - kKeysX) / k * kNotes)), 0,
                                        kNotes - 1)
                           : 0;
    auto* p = processor.params[static_cast<std::size_t>(param)];
    p->setValueNotifyingHost(p->convertTo0to1(static_cast<float>(n)));
    if (onSay)
        onSay(rowName(row) + (high ? "  |  KEY HIGH " : "  |  KEY LOW ") + noteName(n));
    repaint();
}

void KeysStrip::mouseUp(const juce::MouseEvent&)
{
    if (row >= 0)
    {
        // Pairs with the gesture begun in mouseDown; a press that took no row began none.
        processor.params[static_cast<std::size_t>(param)]->endChangeGesture();
        // The drag's last value into its own step, before another press
        // opens the next one.
        (void)processor.parameters.copyState();
    }
    row = -1;
}

void KeysStrip::paint(juce::Graphics& g)
{
    const auto& pal = getPalette(static_cast<Skin>(currentSkin()));
    const float k = keysWidth();
    const float bottom = 1.0f + std::max(static_cast<float>(getHeight()) - 2.0f, 0.0f);
    const float top = bottom - kPianoHeight;
    const float keyWidth = k / kNotes;

    g.setColour(pal.text.withAlpha(static_cast<juce::uint8>(0xd9)));
    g.fillRect(juce::Rectangle<float>(kKeysX, top, k, kPianoHeight));
    for (int n = 0; n < kNotes; ++n)
    {
        const float x = kKeysX + k * static_cast<float>(n) / kNotes;
        // The strip is already filled as white keys, so only the black keys (1, 3, 6, 8, 10) and a
        // thin line at each C (0) are added.
        switch (n % 12)
        {
        case 1:
        case 3:
        case 6:
        case 8:
        case 10:
            g.setColour(pal.field);
            g.fillRect(juce::Rectangle<float>(x, top, keyWidth, kBlackHeight));
            break;
        case 0:
            g.setColour(pal.field.withAlpha(static_cast<juce::uint8>(0x99)));
            g.fillRect(juce::Rectangle<float>(std::round(x), top, 1.0f, kPianoHeight));
            break;
        default:
            break;
        }
    }

    g.setFont(LookAndFeel::data(8.5f));
    for (int r = 0; r < kRows; ++r)
    {
        const bool on = rawValue(processor, onParam(r)) >= 0.5f;
        const juce::Colour label =
            on ? vorl::legible::reach(pal.dim, pal.panel, 5.0f)
               : vorl::legible::reach(pal.dim.withAlpha(1.0f).interpolatedWith(pal.panel, 0.35f), pal.panel,
                                      3.0f);
        const float y = kRowHeight * static_cast<float>(r);
        g.setColour(label);
        g.drawText(rowName(r), juce::Rectangle<float>(0.0f, y, kLabelWidth, 11.0f),
                   juce::Justification::centredRight, true);

        const float lo = rawValue(processor, lowParam(r));
        const float hi = rawValue(processor, highParam(r));
        const float xLow = kKeysX + k * lo / kNotes;
        const float xHigh = kKeysX + k * (hi + 1.0f) / kNotes;
        g.setColour(pal.accent.withAlpha(static_cast<juce::uint8>(on ? 0xd9 : 0x33)));
        // When KEY LOW has passed KEY HIGH the width is negative, and the bar shrinks to a 2 px
        // mark at the low end.
        g.fillRoundedRectangle(juce::Rectangle<float>(xLow, y + 2.0f, std::max(xHigh - xLow, 2.0f), 6.0f),
                               2.0f);
    }
}

} // namespace vorl::karvelin::ui
