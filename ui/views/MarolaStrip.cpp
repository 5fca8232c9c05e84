// MarolaStrip's gestures: the puck and the corner rows on the pad face, the
// ferry lane and the shore cells on the route face.

#include "ui/views/MarolaStrip.h"

#include "engines/karvelin/Lanes.h"
#include "engines/karvelin/ParamIndex.h"
#include "plugin/PluginProcessor.h"
#include "plugin/UndoNames.h"
#include "ui/controls/Shown.h"
#include "ui/kit/Touch.h"

#include <algorithm>
#include <cmath>

namespace vorl::karvelin::ui
{

namespace
{
constexpr float kGrab = 4.0f;         // px around the pad square that still take the puck
constexpr float kRowsLeft = 160.0f;   // the corner rows' left edge
constexpr float kCellsBottom = 30.0f; // the shore cells' bottom edge
constexpr float kLaneTop = 32.0f;     // the ferry lane answers from here down
constexpr int kCells = 8;

const char* const kTooltip =
    "THE SHORES. A is always the knobs. Click B .. H to take a preset (or the knobs as they are now) as a "
    "shore. Drag along the line to send the ferry between them: the sound crosses, the knobs never move. "
    "Shores live in the song, not in presets";

void write(VorlKarvelinProcessor& p, int index, float plain)
{
    auto* param = p.params[static_cast<std::size_t>(index)];
    param->setValueNotifyingHost(param->convertTo0to1(plain));
}

void beginGesture(VorlKarvelinProcessor& p, int index)
{
    p.params[static_cast<std::size_t>(index)]->beginChangeGesture();
}

void endGesture(VorlKarvelinProcessor& p, int index)
{
    p.params[static_cast<std::size_t>(index)]->endChangeGesture();
}

// The corner row a height on the pad face falls in (0 W .. 3 Z), -1 in the
// gaps and below the rows.
int cornerRowAt(float y)
{
    for (int i = 0; i < 4; ++i)
    {
        const float top = 21.0f * static_cast<float>(i);
        if (y >= top && y < top + 19.0f)
            return i;
    }
    return -1;
}
} // namespace

MarolaStrip::MarolaStrip(VorlKarvelinProcessor& p) : processor(p)
{
    setTooltip(kTooltip);
    setRepaintsOnMouseActivity(false);
}

MarolaStrip::~MarolaStrip()
{
    // A strip taken away mid-drag still closes the gestures it opened, so a
    // host never sees one left hanging.
    if (puckHeld)
    {
        endGesture(processor, param::marolaPadX);
        endGesture(processor, param::marolaPadY);
    }
    else if (ferryHeld)
    {
        endGesture(processor, param::marolaPos);
    }
}

bool MarolaStrip::padFace() const
{
    return rawValue(processor, param::marolaPad) > 0.5f;
}

float MarolaStrip::padSide() const
{
    const int h = getHeight();
    // A strip squeezed below 2 px still has a pad to divide by.
    return static_cast<float>(std::max(h >= 133 ? 131 : h - 1, 1));
}

void MarolaStrip::say(const juce::String& text) const
{
    if (onSay)
        onSay(text);
}

void MarolaStrip::writePuck(juce::Point<float> p)
{
    const float side = padSide();
    write(processor, param::marolaPadX, std::clamp((p.x - 0.5f) / side, 0.0f, 1.0f));
    write(processor, param::marolaPadY, std::clamp((side + 0.5f - p.y) / side, 0.0f, 1.0f));
}

void MarolaStrip::writeFerry(float x)
{
    const float m = static_cast<float>(getWidth()) / kCells;
    const int legs = truncatedValue(rawValue(processor, param::marolaRoute)) + 1;
    const float travel = std::max(static_cast<float>(legs) * m, 1.0f);
    write(processor, param::marolaPos, std::clamp((x - 0.5f * m) / travel, 0.0f, 1.0f));
}

void MarolaStrip::mouseDown(const juce::MouseEvent& e)
{
    if (vorl::anima::isPopupClick(e.mods) || puckHeld || ferryHeld)
        return;
    const auto p = e.position;
    const float w = static_cast<float>(getWidth());

    if (padFace())
    {
        const float side = padSide();
        if (p.x >= -kGrab + 0.5f && p.y >= -kGrab + 0.5f && p.x < side + kGrab + 0.5f &&
            p.y < side + kGrab + 0.5f)
        {
            puckHeld = true;
            processor.undoManager.beginNewTransaction(HistoryPanel::name("MAROLA  THE PUCK"));
            beginGesture(processor, param::marolaPadX);
            beginGesture(processor, param::marolaPadY);
            writePuck(p);
            repaint();
            return;
        }
        if (p.x < kRowsLeft || p.x >= w)
            return;
        const int row = cornerRowAt(p.y);
        if (row == 0)
            say("CORNER W  |  ALWAYS THE KNOBS  |  TURN A KNOB AND W CHANGES");
        else if (row > 0)
            showShoreMenu(row);
        return;
    }

    if (p.y >= kLaneTop)
    {
        ferryHeld = true;
        processor.undoManager.beginNewTransaction(HistoryPanel::name("MAROLA  THE FERRY"));
        beginGesture(processor, param::marolaPos);
        writeFerry(p.x);
        repaint();
        return;
    }
    if (p.y < 0.0f || p.y >= kCellsBottom)
        return;
    const float m = w / kCells;
    if (m <= 0.0f)
        return;
    const int k = static_cast<int>(std::floor((p.x - 2.0f) / m));
    if (k < 0 || k >= kCells || p.x >= 2.0f + static_cast<float>(k) * m + (m - 4.0f))
        return; // left of A, right of H or in a gap between cells
    if (k == 0)
        say("SHORE A  |  ALWAYS THE KNOBS  |  TURN A KNOB AND SHORE A CHANGES");
    else
        showShoreMenu(k);
}

void MarolaStrip::mouseDrag(const juce::MouseEvent& e)
{
    if (puckHeld)
        writePuck(e.position);
    else if (ferryHeld)
        writeFerry(e.position.x);
    else
        return;
    repaint();
}

void MarolaStrip::mouseUp(const juce::MouseEvent&)
{
    const bool off = rawValue(processor, param::marolaOn) < 0.5f;
    if (puckHeld)
    {
        puckHeld = false;
        endGesture(processor, param::marolaPadX);
        endGesture(processor, param::marolaPadY);
        if (off)
            say("MAROLA IS OFF  |  TURN IT ON TO HEAR THE PAD");
    }
    else if (ferryHeld)
    {
        ferryHeld = false;
        endGesture(processor, param::marolaPos);
        if (off)
            say("MAROLA IS OFF  |  TURN IT ON TO HEAR THE CROSSING");
    }
}

} // namespace vorl::karvelin::ui
