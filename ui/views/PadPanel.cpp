// The pad panel's construction, layout, refresh, timer and painting.

#include "PadPanel.h"

#include <algorithm>
#include <cmath>

namespace vorl::pad
{

namespace
{

// Layout, in px (the editor gives the panel 700 x 300).
constexpr int kMargin = 12;
// With the 700 x 300 panel and its 12 px margin, these leave 246 px of height under the header
// (276 - 24 - 6). The width left for the field and its bars is 332 px: 676 less the two side
// columns and two 10 px gaps.
constexpr int kHeader = 24;
constexpr int kHeaderGap = 6;
constexpr int kCloseWidth = 64;
constexpr int kLeftColumn = 196;
constexpr int kTargetRow = 28;
constexpr int kDirectionWidth = 28;
constexpr int kButtonRow = 26;
constexpr int kSideColumn = 128;
constexpr int kBarWidth = 24;
constexpr int kBarGap = 6;
// PadPanelActions.cpp has its own copies of this inset and of the bar ends, used to turn a mouse
// position into a value. Change both places together, or the pointer and the drawn dot or bar
// level no longer agree.
constexpr int kFieldInset = 8;
constexpr int kBarEnds = 22; // the letter above the track, the number below
constexpr int kDrivePathPoints = 96;

// Corner slots run W, X, Y, Z while axis slots run X, Y, Z, W, so slot 0 is labelled X in axes
// mode and W in corner mode.
constexpr const char* kCornerLetters[kNumAxes] = {"W", "X", "Y", "Z"};

// A plain function, because showChoice takes its item names through a function pointer. An index
// outside the list shows the name at the nearer end.
juce::String shapeName(int shape)
{
    return driveShapeName(std::clamp(shape, 0, kNumDriveShapes - 1));
}

juce::String rateName(int rate)
{
    return driveRateName(std::clamp(rate, 0, kNumDriveRates - 1));
}

// The alpha byte of a fraction: 0 at or below 0, 255 at or above 1.
juce::uint8 alphaOf(float a)
{
    // The negated test also sends a NaN to 0 instead of letting it reach the rounding below.
    if (!(a > 0.0f))
        return 0;
    if (a >= 1.0f)
        return 255;
    // For example 0.35 becomes 89.25 and rounds to 89.
    return static_cast<juce::uint8>(juce::roundToInt(a * 255.0f));
}

juce::Rectangle<float> lessAll(juce::Rectangle<float> r, float d)
{
    // The origin moves by d even when the size has run out: a 10 px wide rectangle with d = 8 ends
    // up 0 wide, not -6, which the drawing code can then test for.
    return {r.getX() + d, r.getY() + d, std::max(0.0f, r.getWidth() - 2.0f * d),
            std::max(0.0f, r.getHeight() - 2.0f * d)};
}

} // namespace

juce::String cornerLetter(int corner)
{
    return kCornerLetters[std::clamp(corner, 0, kNumAxes - 1)];
}

juce::Font Style::makeFont(float size) const
{
    return fontHook ? fontHook(size) : juce::Font(size);
}

// Wires the controls to the engine, loads their state through refresh and starts the timer last.
// The callbacks capture `this`, and the engine is held by reference, so it has to outlive the
// panel.
Panel::Panel(Engine& e, Style s, MidiMenu menu, Say status)
    : engine(e), style(std::move(s)), midiMenu(std::move(menu)), say(std::move(status))
{
    for (int i = 0; i < kNumAxes; ++i)
    {
        auto& target = targetButtons[static_cast<std::size_t>(i)];
        target.onClick = [this, i] { showTargetMenu(i); };
        addAndMakeVisible(target);

        auto& direction = directionButtons[static_cast<std::size_t>(i)];
        direction.onClick = [this, i] { pressDirection(i); };
        direction.setTooltip("+ pulls this corner's control up as the dot comes near, - pulls it down");
        // Added hidden: the + / - buttons have a meaning in corner mode alone, and refresh shows
        // or hides them with the mode.
        addChildComponent(direction);
    }

    onButton.setTooltip("The pad ON / OFF (OFF: moving it changes nothing; every setting stays)");
    modeButton.setTooltip(
        "AXES: X, Y, Z and W each move one control.  CORNERS: W X Y Z are four corners; the dot blends them");
    holdButton.setTooltip(
        "HOLD off: let go and the controls spring back.  On: they stay where you leave them");
    resetButton.setTooltip(
        "RESET: the dot back to the middle, Z and W to their defaults, DRIVE off (the targets "
        "stay; UNDO takes it back)");
    templatesButton.setTooltip("TEMPLATES: ready-made pad setups, and yours (SAVE THIS PAD AS A TEMPLATE)");
    randomButton.setTooltip("RANDOM: four new targets for the pad (UNDO takes them back)");
    closeButton.setTooltip("Close the pad (ESC). It keeps working: MIDI and the DAW still move it");
    driveButton.setTooltip(
        "DRIVE: the dot moves by itself in a shape, in time with the song. Touch the pad: your "
        "hand takes over; let go and the drive carries on from there");
    shapeButton.setTooltip("The shape the dot draws: CIRCLE, FIGURE 8, SWEEP, BOUNCE, SQUARE (corner to "
                           "corner), DRIFT (wanders)");
    rateButton.setTooltip("How long one turn of the shape takes, in time with the tempo: 1/4 note .. 8 bars");
    sizeSlider.setTooltip("DRIVE SIZE: how far the shape reaches from where the dot was");

    onButton.onClick = [this]
    {
        // An open touch is ended under the settings it was made with, before the switch changes
        // them. The mode button does the same.
        closeTouch();
        engine.set("on", !engine.isOn());
        refresh();
    };
    modeButton.onClick = [this]
    {
        closeTouch();
        engine.set("corners", !engine.isCorners());
        refresh();
    };
    holdButton.onClick = [this]
    {
        // No closeTouch here: letGo reads HOLD at the moment of release, so switching it during a
        // touch decides how that touch ends.
        engine.set("hold", !engine.isHold());
        refresh();
    };
    resetButton.onClick = [this] { pressReset(); };
    templatesButton.onClick = [this] { showTemplates(); };
    randomButton.onClick = [this] { pressRandom(); };
    closeButton.onClick = [this]
    {
        // The close handler may destroy the panel, so nothing of the panel is used after this
        // call.
        if (onClose)
            onClose();
    };
    driveButton.onClick = [this]
    {
        engine.setDrive(!engine.isDriveOn());
        refresh();
    };
    shapeButton.onClick = [this]
    {
        // The action captures a bare `this`; that holds up because showChoice checks its safe
        // pointer to the panel before running the action.
        showChoice(shapeButton, "DRIVE SHAPE", kNumDriveShapes, engine.driveShape(), &shapeName,
                   [this](int i)
                   {
                       engine.set("shape", std::clamp(i, 0, kNumDriveShapes - 1));
                       engine.driftSegment = -1; // the drift walk starts afresh
                   });
    };
    rateButton.onClick = [this]
    {
        showChoice(rateButton, "ONE TURN TAKES", kNumDriveRates, engine.driveRate(), &rateName,
                   [this](int i) { engine.set("rate", std::clamp(i, 0, kNumDriveRates - 1)); });
    };

    const std::initializer_list<juce::Component*> shown{
        &onButton,    &modeButton,  &holdButton,  &resetButton, &templatesButton,
        &closeButton, &driveButton, &shapeButton, &rateButton,  &sizeSlider};
    for (auto* c : shown)
        addAndMakeVisible(c);
    addChildComponent(randomButton);
    // Visibility is set once, here, while resized reads offerRandom at each layout, so the flag
    // has to be settled before the panel is built.
    randomButton.setVisible(engine.offerRandom);

    // The range is set before the handler exists, and refresh loads the value without
    // notification, so building the panel does not write a size back to the engine.
    sizeSlider.setRange(0.1, 1.0);
    sizeSlider.onValueChange = [this]
    {
        engine.set("size", std::clamp(sizeSlider.getValue(), 0.1, 1.0));
        // The SIZE percentage is painted by the panel, not by the slider, and lies outside the
        // area the timer repaints. Without this call it would lag behind the drag.
        repaint();
    };

    setWantsKeyboardFocus(true); // so that ESC reaches the panel
    // This can run resized on a panel that still has no size, when the engine starts in corner
    // mode. The real layout comes when the editor sets the bounds.
    refresh();
    startTimer(kTimerMs);
}

Panel::~Panel()
{
    // Stopped first, so no tick can run on a panel that is being taken down.
    stopTimer();
    // Closed with the mouse still down (ESC during a drag): let go as a
    // release would, or the drive would stay paused and the gestures open.
    endHold();
}

// `t` is a position in engine.targets, with -1 for a slot that has no target. The name is cut to
// 40 characters before it is upper-cased.
juce::String Panel::targetName(int t) const
{
    if (t < 0 || t >= static_cast<int>(engine.targets.size()) ||
        engine.targets[static_cast<std::size_t>(t)] == nullptr)
        return "-";
    return engine.targets[static_cast<std::size_t>(t)]->getName(40).toUpperCase();
}

juce::String Panel::sizeLabel() const
{
    return "SIZE  " + juce::String(juce::roundToInt(engine.driveSize() * 100.0f)) + "%";
}

// The axis is clamped, so a number below 0 reads X and one above 3 reads W.
float Panel::axisValue(int axis) const
{
    const auto* p = engine.axisParams[static_cast<std::size_t>(std::clamp(axis, 0, kNumAxes - 1))];
    return p != nullptr ? p->getValue() : 0.0f;
}

// Cuts strips off one shrinking rectangle: header, left column, side column, gaps, then the bars;
// the field gets what remains. The order of the cuts therefore decides the layout. refresh calls
// this too when the mode changes, since corner mode has direction buttons and no bars.
void Panel::resized()
{
    auto area = getLocalBounds().reduced(kMargin);

    auto header = area.removeFromTop(kHeader);
    area.removeFromTop(kHeaderGap);
    closeButton.setBounds(header.removeFromRight(kCloseWidth).reduced(0, 1));

    const bool corners = engine.isCorners();
    auto left = area.removeFromLeft(kLeftColumn);
    for (int i = 0; i < kNumAxes; ++i)
    {
        auto row = left.removeFromTop(kTargetRow);
        auto& direction = directionButtons[static_cast<std::size_t>(i)];
        // In corner mode the direction button takes 28 px off the 196 px row, 3 of them as a gap,
        // which leaves 168 px for the target. In axes mode the button is hidden and keeps its old
        // bounds.
        if (corners)
        {
            auto d = row.removeFromRight(kDirectionWidth);
            d.removeFromLeft(3);
            direction.setBounds(d.reduced(0, 2));
        }
        targetButtons[static_cast<std::size_t>(i)].setBounds(row.reduced(0, 2));
    }

    left.removeFromTop(8);
    {
        auto row = left.removeFromTop(kButtonRow);
        // Three buttons get a whole quarter, and RESET takes the rest of the row, so the pixels
        // lost to the integer division end up there.
        const int quarter = row.getWidth() / 4;
        onButton.setBounds(row.removeFromLeft(quarter).reduced(1, 2));
        modeButton.setBounds(row.removeFromLeft(quarter).reduced(1, 2));
        holdButton.setBounds(row.removeFromLeft(quarter).reduced(1, 2));
        resetButton.setBounds(row.reduced(1, 2));
    }
    {
        auto row = left.removeFromTop(kButtonRow);
        if (engine.offerRandom)
        {
            templatesButton.setBounds(row.removeFromLeft(row.getWidth() / 2).reduced(1, 2));
            randomButton.setBounds(row.reduced(1, 2));
        }
        else
        {
            templatesButton.setBounds(row.reduced(1, 2));
        }
    }

    auto side = area.removeFromRight(kSideColumn);
    driveButton.setBounds(side.removeFromTop(30));
    side.removeFromTop(6);
    shapeButton.setBounds(side.removeFromTop(24));
    side.removeFromTop(4);
    rateButton.setBounds(side.removeFromTop(24));
    // paint writes the SIZE text into this gap, 14 px high and starting 16 px above the slider. A
    // smaller gap would push the text into the rate button.
    side.removeFromTop(22); // the SIZE label
    sizeSlider.setBounds(side.removeFromTop(22));

    area.removeFromRight(10);
    area.removeFromLeft(10);
    // Empty rectangles switch the bars off throughout: hit tests on them fail, paintBar returns
    // early and the timer leaves them out of its repaint. The field then takes the full 332 px
    // instead of 272.
    if (corners)
    {
        wBar = {};
        zBar = {};
    }
    else
    {
        wBar = area.removeFromLeft(kBarWidth);
        area.removeFromLeft(kBarGap);
        zBar = area.removeFromRight(kBarWidth);
        area.removeFromRight(kBarGap);
    }
    padArea = area;
}

// Copies the engine's state into the controls. It leaves lastRevision alone, so a panel edit that
// moves the revision is shown at once here and refreshed again at the next tick.
void Panel::refresh()
{
    const bool corners = engine.isCorners();
    for (int i = 0; i < kNumAxes; ++i)
    {
        const auto letter = corners ? cornerLetter(i) : axisLetter(i);
        auto& target = targetButtons[static_cast<std::size_t>(i)];
        target.setButtonText(letter + "   " + targetName(engine.target(i)));
        target.setTooltip("What " + letter + " moves (click to choose; MIDI LEARN is in the same menu)");
        auto& direction = directionButtons[static_cast<std::size_t>(i)];
        direction.setVisible(corners);
        direction.setButtonText(engine.cornerDown(i) ? "-" : "+");
    }

    const bool on = engine.isOn();
    onButton.setButtonText(on ? "ON" : "OFF");
    // Toggle states and the slider value are set without notification. Otherwise loading the size,
    // after an undo for instance, would run the slider's handler and write it straight back to the
    // engine.
    onButton.setToggleState(on, juce::dontSendNotification);
    modeButton.setButtonText(corners ? "CORNERS" : "AXES");
    holdButton.setToggleState(engine.isHold(), juce::dontSendNotification);
    const bool driving = engine.isDriveOn();
    driveButton.setButtonText(driving ? "DRIVE ON" : "DRIVE");
    driveButton.setToggleState(driving, juce::dontSendNotification);
    shapeButton.setButtonText(shapeName(engine.driveShape()));
    rateButton.setButtonText(rateName(engine.driveRate()));
    sizeSlider.setValue(engine.driveSize(), juce::dontSendNotification);

    // A mode change leaves the panel's size as it was, so JUCE would not call resized by itself.
    // The repaint below comes after it and so draws with the new rectangles.
    if (corners != lastCorners)
    {
        lastCorners = corners;
        resized();
    }
    repaint();
}

// Each tick records the dot if it moved, ages the trail, then either refreshes the whole panel or
// repaints the field and bars.
void Panel::timerCallback()
{
    const juce::Point<float> dot{axisValue(0), axisValue(1)};
    // lastDot starts at -1, -1, outside the 0..1 range of the axes, so the first tick records a
    // point.
    if (dot != lastDot)
    {
        lastDot = dot;
        // The ring overwrites its oldest entry. A point fades in about 25 ticks, or 0.8 s, and the
        // ring holds 32, so a slot is faded out before it is used again.
        trail[static_cast<std::size_t>(trailHead)] = {dot.x, dot.y, 0.0f};
        trailHead = (trailHead + 1) % kTrailPoints;
    }
    for (auto& p : trail)
        p.age = std::min(1.0f, p.age + kTrailFade);

    // The revision is stored before refreshing, and refresh repaints the whole panel, which makes
    // the partial repaint below unnecessary for this tick.
    if (engine.revision != lastRevision)
    {
        lastRevision = engine.revision;
        refresh();
        return;
    }

    // Empty bars have to be skipped: a 0, 0 rectangle in the union would stretch the repaint to
    // the panel's top-left corner.
    juce::Rectangle<int> dirty;
    for (const auto& r : {padArea, zBar, wBar})
        if (!r.isEmpty())
            dirty = dirty.isEmpty() ? r : dirty.getUnion(r);
    dirty = dirty.expanded(4).getIntersection(getLocalBounds());
    if (!dirty.isEmpty())
        repaint(dirty);
}

// The 8 px inset keeps the dot, 6 px in radius, inside padArea even at the ends of both axes.
juce::Rectangle<float> Panel::inner() const
{
    return lessAll(padArea.toFloat(), static_cast<float>(kFieldInset));
}

// The inverse of fieldValues. y is counted from the bottom because screen y grows downwards: in a
// 256 x 230 field, (0.25, 0.75) lies 64 px from the left and 57.5 px from the top.
juce::Point<float> Panel::toField(float x, float y) const
{
    const auto in = inner();
    return {in.getX() + x * in.getWidth(), in.getBottom() - y * in.getHeight()};
}

// Draws the frame, texts, bars and field; the buttons and the slider are child components and
// paint themselves on top.
void Panel::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour(style.background.withAlpha(static_cast<juce::uint8>(0xf5)));
    g.fillRoundedRectangle(bounds, 3.0f);

    // A skin's hook takes over both the frame and the title; without one the panel draws a plain
    // version of each.
    if (style.panelHook)
    {
        style.panelHook(g, getLocalBounds(), style.title);
    }
    else
    {
        g.setColour(style.line);
        g.drawRoundedRectangle(lessAll(bounds, 0.5f), 3.0f, 1.0f);
        g.setColour(style.text);
        g.setFont(style.makeFont(14.0f));
        g.drawText(style.title, juce::Rectangle<int>(14, 12, 200, 24), juce::Justification::centredLeft,
                   true);
    }

    const bool corners = engine.isCorners();
    juce::String hint = engine.templateName();
    if (hint.isNotEmpty())
        hint << "   ";
    hint << (corners ? "DRAG THE DOT   RIGHT-CLICK: MIDI LEARN"
                     : "DRAG X / Y   Z / W: THE BARS (OR SCROLL)   RIGHT-CLICK: MIDI LEARN");
    g.setColour(style.dim);
    g.setFont(style.makeFont(11.0f));
    // At 700 px wide the hint runs from 64 to 614, stopping 10 px short of the CLOSE button.
    g.drawText(hint, juce::Rectangle<int>(64, 12, std::max(0, getWidth() - 150), 24),
               juce::Justification::centredLeft, true);

    const auto slider = sizeSlider.getBounds();
    g.drawText(sizeLabel(), juce::Rectangle<int>(slider.getX(), slider.getY() - 16, slider.getWidth(), 14),
               juce::Justification::centredLeft, true);

    paintBar(g, 2);
    paintBar(g, 3);
    paintField(g);
}

// Layers from back to front: ground and grid, trail, drive path, the texts and guide lines of the
// mode, the dot, then the veil of a pad that is off. Moving the veil up would leave the dot bright
// on a dead pad.
void Panel::paintField(juce::Graphics& g)
{
    const auto area = padArea.toFloat();
    g.setColour(style.field);
    g.fillRoundedRectangle(area, 3.0f);
    g.setColour(style.line);
    g.drawRoundedRectangle(lessAll(area, 0.5f), 3.0f, 1.0f);

    const auto in = inner();
    g.setColour(style.line.withAlpha(static_cast<juce::uint8>(0x80)));
    // Grid lines at the quarters of the field, cut to whole pixels so that a 1 px line stays
    // sharp.
    for (int k = 1; k <= 3; ++k)
    {
        if (in.getHeight() > 0.0f)
            g.fillRect(juce::Rectangle<float>(std::trunc(in.getX() + in.getWidth() * k / 4.0f), in.getY(),
                                              1.0f, in.getHeight()));
        if (in.getWidth() > 0.0f)
            g.fillRect(juce::Rectangle<float>(in.getX(), std::trunc(in.getY() + in.getHeight() * k / 4.0f),
                                              in.getWidth(), 1.0f));
    }

    const float x = axisValue(0);
    const float y = axisValue(1);
    const auto dot = toField(x, y);
    const auto labels = lessAll(in, 4.0f).toNearestInt();

    for (const auto& p : trail)
    {
        if (p.age >= 1.0f)
            continue;
        // A point is first drawn after one tick of ageing, at (1 - 0.04) * 0.35 = 0.336, or alpha
        // 86, and fades from there.
        g.setColour(style.accent.withAlpha(alphaOf((1.0f - p.age) * 0.35f)));
        const auto c = toField(p.x, p.y);
        g.fillEllipse(c.x - 2.5f, c.y - 2.5f, 5.0f, 5.0f);
    }

    if (engine.isDriveOn())
    {
        // The path is the drive's own shape function; DRIFT wanders from the
        // centre and draws as the circle it stays near.
        const int shape = engine.driveShape();
        const float size = engine.driveSize();
        const auto centre = engine.driveCentre;
        juce::Path path;
        // The <= gives 97 points, so the path runs through phase 1 as well as phase 0 and the last
        // stretch of the turn is not left out.
        for (int k = 0; k <= kDrivePathPoints; ++k)
        {
            const auto v =
                drivePoint(shape, static_cast<double>(k) / kDrivePathPoints, size, centre.x, centre.y);
            const auto p = toField(v.x, v.y);
            if (k == 0)
                path.startNewSubPath(p);
            else
                path.lineTo(p);
        }
        g.setColour(style.accent.withAlpha(static_cast<juce::uint8>(0x40)));
        g.strokePath(path,
                     juce::PathStrokeType(1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    // Has to be set before the readout further down, whose width is measured with the current
    // font.
    g.setFont(style.makeFont(10.5f));
    if (engine.isCorners())
    {
        // Bilinear shares of the corners, in the order W, X, Y, Z; they add up to 1. At x = 0.25,
        // y = 0.75 they are 0.5625, 0.1875, 0.1875 and 0.0625. Here they set just the strength and
        // thickness of the lines and the brightness of the names.
        const std::array<float, kNumAxes> w{(1.0f - x) * y, x * y, (1.0f - x) * (1.0f - y), x * (1.0f - y)};
        const std::array<juce::Point<float>, kNumAxes> corner{in.getTopLeft(), in.getTopRight(),
                                                              in.getBottomLeft(), in.getBottomRight()};
        const std::array<juce::Justification, kNumAxes> place{
            juce::Justification::topLeft, juce::Justification::topRight, juce::Justification::bottomLeft,
            juce::Justification::bottomRight};
        for (int i = 0; i < kNumAxes; ++i)
        {
            const auto k = static_cast<std::size_t>(i);
            g.setColour(style.accent.withAlpha(alphaOf(w[k] * 0.6f + 0.08f)));
            // A share of 0.5625 gives a 2.125 px line; at 0 a faint 1 px line remains, so the link
            // to a far corner can still be seen.
            g.drawLine(juce::Line<float>(dot, corner[k]), 2.0f * w[k] + 1.0f);
            g.setColour(style.text.withAlpha(alphaOf(w[k] * 0.6f + 0.4f)));
            g.drawText(cornerLetter(i) + (engine.cornerDown(i) ? " - " : " + ") +
                           targetName(engine.cornerTarget(i)),
                       labels, place[k], true);
        }
    }
    else
    {
        g.setColour(style.text.withAlpha(static_cast<juce::uint8>(0x2e)));
        if (in.getHeight() > 0.0f)
            g.fillRect(juce::Rectangle<float>(std::trunc(dot.x), in.getY(), 1.0f, in.getHeight()));
        if (in.getWidth() > 0.0f)
            g.fillRect(juce::Rectangle<float>(in.getX(), dot.y, in.getWidth(), 1.0f));

        const int t0 = engine.axisTarget(0);
        const int t1 = engine.axisTarget(1);
        g.setColour(style.dim);
        // Each name sits at the high end of its axis: X at the right, Y at the top.
        g.drawText("X  " + targetName(t0), labels, juce::Justification::bottomRight, true);
        g.drawText("Y  " + targetName(t1), labels, juce::Justification::topLeft, true);

        // Reads the target itself, not the axis, so the readout shows the value the control really
        // has, even where that differs from the dot's position.
        const auto valueOf = [this](int t)
        {
            if (t < 0 || t >= static_cast<int>(engine.targets.size()))
                return 0.0f;
            return engine.targets[static_cast<std::size_t>(t)]->getValue();
        };
        juce::String readout;
        if (t0 >= 0)
            readout << targetName(t0) << " " << engine.valueText(t0, valueOf(t0));
        if (t1 >= 0)
            readout << "   " << targetName(t1) << " " << engine.valueText(t1, valueOf(t1));
        // In the right half the text goes to the left of the dot.
        const bool flip = dot.x > in.getX() + in.getWidth() / 2.0f;
        // The text sits 34 px above the dot but starts at least 14 px below the field's top, clear
        // of the Y label. With the field's top at 50 and the dot at 80, 46 is too high and 64 is
        // used.
        const float top = dot.y - 34.0f < in.getY() + 14.0f ? in.getY() + 14.0f
                                                            : std::min(in.getBottom() - 30.0f, dot.y - 34.0f);
        // Beside the dot, but never past the field's edges: from the middle
        // of the field a long readout would run over the Z bar.
        const float width = std::max(
            0.0f, std::min(g.getCurrentFont().getStringWidthFloat(readout) + 2.0f, in.getWidth() - 12.0f));
        // With the field from 256 to 512, the dot at 384 and a 150 px text, the text would start
        // at 410 and end at 560; it is moved back to 356. The inner max keeps the upper limit from
        // falling below the lower one in a very narrow field.
        const float left =
            juce::jlimit(in.getX() + 6.0f, std::max(in.getX() + 6.0f, in.getRight() - 6.0f - width),
                         flip ? dot.x - 26.0f - width : dot.x + 26.0f);
        const juce::Rectangle<float> box(left, top, width, 12.0f);
        g.setColour(style.text);
        g.drawText(readout, box.toNearestInt(),
                   flip ? juce::Justification::centredRight : juce::Justification::centredLeft, true);
    }

    g.setColour(engine.handDown ? style.accent : style.text);
    g.fillEllipse(dot.x - 6.0f, dot.y - 6.0f, 12.0f, 12.0f);

    if (!engine.isOn())
    {
        g.setColour(style.background.withAlpha(static_cast<juce::uint8>(0xb2)));
        g.fillRoundedRectangle(area, 3.0f);
        g.setColour(style.dim);
        g.setFont(style.makeFont(14.0f));
        g.drawText("PAD OFF  |  press ON", padArea, juce::Justification::centred, true);
    }
}

void Panel::paintBar(juce::Graphics& g, int axis)
{
    const auto r = axis == 2 ? zBar : wBar;
    // In corner mode the bars are empty rectangles, so paint can call this without checking the
    // mode.
    if (r.getWidth() < 1 || r.getHeight() < 1)
        return;
    const auto f = r.toFloat();
    const bool dragged = dragBar == axis;

    g.setColour(style.field);
    g.fillRoundedRectangle(f, 3.0f);
    g.setColour(dragged ? style.accent : style.line);
    g.drawRoundedRectangle(lessAll(f, 0.5f), 3.0f, 1.0f);

    // The track's height has to match barValue, which maps the mouse over the same span: a 246 px
    // bar has a 202 px track.
    const juce::Rectangle<float> track(f.getX() + 4.0f, f.getY() + kBarEnds,
                                       std::max(0.0f, f.getWidth() - 8.0f),
                                       std::max(0.0f, f.getHeight() - 2.0f * kBarEnds));
    g.setColour(style.text.withAlpha(static_cast<juce::uint8>(0x26)));
    g.fillRoundedRectangle(track, 2.0f);

    const float v = std::clamp(axisValue(axis), 0.0f, 1.0f);
    // The frame lights up for a press on this bar alone, the level during any hold, since an Alt
    // or Shift drag on the field moves a bar too.
    g.setColour(dragged || engine.handDown ? style.accent : style.text);
    // Raising the top while the bottom stays put fills upwards: 0.25 of a 202 px track is 50.5 px.
    g.fillRoundedRectangle(track.withTop(track.getBottom() - track.getHeight() * v), 2.0f);

    // A dimmed letter marks a bar that has no target.
    g.setColour(engine.axisTarget(axis) < 0 ? style.dim : style.text);
    g.setFont(style.makeFont(11.0f));
    g.drawText(axisLetter(axis), f.withHeight(20.0f).toNearestInt(), juce::Justification::centred, true);
    g.setColour(style.dim);
    g.setFont(style.makeFont(9.5f));
    // The number is the axis in percent; the target's own value and unit are given by sayBar.
    g.drawText(juce::String(juce::roundToInt(v * 100.0f)), f.withTop(f.getBottom() - 20.0f).toNearestInt(),
               juce::Justification::centred, true);
}

void Panel::sayBar(int axis)
{
    if (!say)
        return;
    const int t = engine.axisTarget(axis);
    juce::String what;
    if (t < 0)
    {
        what = "NOTHING YET (CHOOSE ITS TARGET)";
    }
    else
    {
        // The value comes from the target, so that valueText can word it in the control's own
        // terms. A position past the list counts as 0.
        const float v = t < static_cast<int>(engine.targets.size())
                            ? engine.targets[static_cast<std::size_t>(t)]->getValue()
                            : 0.0f;
        what = targetName(t) + " " + engine.valueText(t, v);
    }
    say("PAD  |  " + axisLetter(axis) + "  " + what + "  |  DRAG UP / DOWN  |  DOUBLE-CLICK = DEFAULT");
}

} // namespace vorl::pad
