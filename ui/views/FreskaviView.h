#pragma once

// The winds' picture on the FRONT tab of a wind page, and the wind layers'
// quickest controls.
//
// The four winds NORTE, SUR, ORIENTE and PONIENTE blow in from the top, the
// bottom, the right and the left edge and land on a sheet of ice in the lower
// part of the view; a half sun hangs over the ice and cracks run through it.
// Dragging a wind up or down sets its LEVEL, sideways its PAN; dragging the
// sun up or down sets the selected wind's CUTOFF, sideways its RESONANCE; a
// double-click anywhere on the picture toggles HOLD; a single click on a
// crack asks the editor for ZE ZIDUZ (`onIce`); a popup click on a wind or
// the sun asks for the MIDI menu of the parameter under it (`onMidiMenu`).
//
// The gestures go through six touch zones (four winds, the sun, the ice), so
// every drag and every wheel step is one named undo step with balanced
// change gestures. The view reads parameters as shown values (the last audio
// block's while it is fresh) and, for drawing only, the wind display record
// that the editor copies into `display`. The editor also drives the
// animation clock and `faults` from its 33 ms timer and repaints; the view
// owns no timer. FreskaviView.cpp holds the geometry and the gestures,
// FreskaviViewPaint.cpp the painting. Message thread only.

#include "engines/freskavi/View.h"
#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"
#include "ui/kit/Faults.h"
#include "ui/kit/Light.h"
#include "ui/kit/Skin.h"
#include "ui/kit/Touch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

class VorlKarvelinProcessor;

namespace vorl::karvelin::ui
{

class FreskaviView : public juce::Component
{
public:
    // Parameter rows of wind w are these plus kWindStride * w.
    static constexpr int kWindOn = karvelin::param::wind(0, freskavi::slotOn);
    static constexpr int kWindLevel = karvelin::param::wind(0, freskavi::slotLevel);
    static constexpr int kWindPan = karvelin::param::wind(0, freskavi::slotPan);
    static constexpr int kWindCutoff = karvelin::param::wind(0, freskavi::slotCutoff);
    static constexpr int kWindResonance = karvelin::param::wind(0, freskavi::slotRes);
    static constexpr int kWindStride = karvelin::param::kWindRows;
    static constexpr int kHold = karvelin::param::hold;

    // What `hitTest` answers besides a wind 0..3.
    static constexpr int kSun = 4;
    static constexpr int kIce = 5;
    static constexpr int kNothing = -1;

    static constexpr int kRidges = 12;
    static constexpr int kRidgePoints = 40;

    // What the last paint drew that a pixel cannot tell apart.
    struct Drawn
    {
        std::array<int, 4> strands{};             // per wind; 0 for a wind that is off
        std::array<int, kRidges> crackSegments{}; // per ridge row, 0 the farthest
        int plates = 0;
    };

    explicit FreskaviView(VorlKarvelinProcessor& processor);

    std::function<void()> onIce;
    std::function<void(const juce::String&)> onSay;
    std::function<void(int, juce::Component*)> onMidiMenu;

    VorlKarvelinProcessor& processor;
    vorl::freskavi::View display;
    int selectedWind = 0;
    vorl::anima::Touch touch;
    vorl::anima::Faults faults;

    // The animation clock, advanced by the editor's timer.
    double tickMs = 0.0;
    double elapsed = 0.0; // seconds; the picture moves with it
    float lastStep = 0.0f;
    int ticks = 0;

    vorl::anima::Light light;
    std::vector<float> horizonColumns;
    std::vector<juce::Line<float>> cracks; // as last painted; what a press near a crack tests
    float startY = 0.0f;
    float startX = 0.0f;
    int pressedWind = -1;
    bool iceArmed = false;

    Drawn drawn;

    // Geometry, in the view's own coordinates; the paint uses the same.
    juce::Rectangle<float> sunBounds() const;
    juce::Point<float> landing(int wind) const;
    float iceLine() const;

    // 0..3 a wind, kSun, kIce or kNothing.
    using juce::Component::hitTest;
    int hitTest(juce::Point<float> p) const;

    // The top-left caption: the view's name, each sounding wind with its
    // level (or why nothing blows) and HOLD.
    juce::String titleText() const;

    // The colours this view paints with in a palette: the red skin fixes
    // its text and hot colours, a light ground gets darker fault colours.
    static vorl::anima::Ink inkFor(const Palette& palette);

    static juce::String windName(int wind);

    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;

private:
    float shown(int index) const;
    float raw(int index) const;
    bool windOn(int wind) const;
    int sunWind() const;
    juce::Point<float> source(int wind) const;
    bool nearCrack(juce::Point<float> p, double reach) const;
    juce::RangedAudioParameter* param(int index) const;
    void addZones();
    void flushSteps();

    // Painting steps (FreskaviViewPaint.cpp).
    void paintSky(juce::Graphics&, const vorl::anima::Ink&);
    void paintSun(juce::Graphics&, const vorl::anima::Ink&);
    void paintRidges(juce::Graphics&, const vorl::anima::Ink&, float scale);
    void paintWinds(const vorl::anima::Ink&, float scale);
    void glowLine(juce::Point<float> a, juce::Point<float> b, juce::Colour colour, float strength,
                  float scale);

    std::array<juce::Point<float>, kRidges * kRidgePoints> ridge{};
    std::array<float, 24> bandShift{}; // the faults' sideways jitter of each horizontal band, this paint
    juce::Path sunPath;
    juce::Path icePath;
};

} // namespace vorl::karvelin::ui
