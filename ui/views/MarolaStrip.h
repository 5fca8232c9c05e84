#pragma once

// The MAROLA strip: the small panel of the crossing on THE KARVELIN's page.
// The crossing carries the sound between up to eight shores A to H (A is
// always the knobs; B to H are value sets the processor keeps). The strip has
// two faces, chosen by the crossing's PAD switch on every event:
//
//   route face (PAD off): eight shore cells A..H in a row, and under them the
//     ferry lane; a press or drag on the lane writes POSITION between shore A
//     and the route's last shore.
//   pad face (PAD on): a square pad whose corners W, X, Y, Z are shores A..D,
//     with a puck that writes PAD X / PAD Y, and four corner rows beside it.
//
// A click on a cell B..H or a corner row X..Z opens the shore menu for that
// shore (MarolaStripMenu.cpp): the knobs as they are now, a factory preset,
// one of the user's preset files, or EMPTY. Its choice goes to the
// processor's `changeShores` as one named undo step. A or W only explains
// itself through `onSay`.
//
// Every drag is one undo step: the press begins a named transaction and the
// change gestures, the release ends the gestures. Painting
// (MarolaStripPaint.cpp) reads the raw parameters, the processor's shores and
// the crossing's shown position and puck, which the audio block writes as
// plain floats; a torn read moves a dot for one frame. The editor sets
// `onSay` and repaints the strip on its timer. Message thread only; no
// `resized`, every rectangle comes from the current size.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VorlKarvelinProcessor;

namespace vorl::karvelin::ui
{

class MarolaStrip : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit MarolaStrip(VorlKarvelinProcessor& processor);
    ~MarolaStrip() override;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    // Opens the menu of shore `index` (1..7, B..H; on the pad face the corner
    // rows X, Y, Z give 1, 2, 3) under its route cell, asynchronously.
    void showShoreMenu(int index);

    // The menu `showShoreMenu` shows, with the user preset files it lists in
    // MY PRESETS, in menu order, put into `files`. Ids: 1 the knobs now,
    // 2 EMPTY, 100 + i factory preset i, 1000 + j file j.
    juce::PopupMenu shoreMenu(int index, juce::Array<juce::File>& files) const;
    // What a menu result does: fills or empties shore `index` as one named
    // step and says what the shore holds now. 0 and ids outside the menu
    // change nothing.
    void chooseShore(int index, int result, const juce::Array<juce::File>& files);

    // Whether the pad face answers now (PAD on).
    bool padFace() const;
    // The pad square's side at the current height.
    float padSide() const;

    std::function<void(const juce::String&)> onSay;
    VorlKarvelinProcessor& processor;
    bool ferryHeld = false;
    bool puckHeld = false;

private:
    void say(const juce::String& text) const;
    void writePuck(juce::Point<float> p);
    void writeFerry(float x);
    void paintPad(juce::Graphics& g);
    void paintRoute(juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MarolaStrip)
};

} // namespace vorl::karvelin::ui
