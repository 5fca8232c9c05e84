#pragma once

// THE KARVELIN's main view: THE MELT, a glowing picture of the voice's output
// with the filter's cutoff and resonance under the hand, above the four step
// lanes of ZED OVIDE.
//
// The melt is one touch zone (ui/kit/Touch.h): a sideways drag moves the
// cutoff along its knob map, an upward drag the resonance, a double-click
// flips HOLD and a popup click asks the editor for the resonance's MIDI
// menu. Each lane is a band of 32 step bars: drawing over them writes the
// step values (a fast stroke fills the steps it skipped), Shift nudges the
// step under the pointer, Alt-click sets it to 0, the bracket at the lane's
// end drags its length, the thin row under the bars opens the step-act menu
// and the number at the left picks the lane the editor shows.
//
// The view acts only through the processor: it reads the raw parameter
// values, writes through the parameter objects inside change gestures
// (`set`, one begin per parameter per gesture) and names undo steps on the
// processor's undo manager. Lane drags join the transaction the editor opens
// at the press and names at the release; the act menu names its own with a
// bare label; each wheel step over the lanes begins an unnamed one.
//
// It never talks to the engine. The editor's 33 ms timer copies the engine's
// display snapshot into `view` (`take` does the snapshot, the scope ring and
// `sway` in one call), advances `clock` while the view shows, feeds `faults`
// and repaints. Painting (KarvelinViewPaint.cpp) reads the snapshot, the
// scope history and the parameters as the sound used them (Shown.h).
// Message thread only. No `resized`: every rectangle is computed from the
// current size when it is needed.

#include "engines/karvelin/View.h"
#include "ui/kit/Faults.h"
#include "ui/kit/Light.h"
#include "ui/kit/Touch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class VorlKarvelinProcessor;

namespace vorl::karvelin::ui
{

class KarvelinView : public juce::Component
{
public:
    enum Zone : int
    {
        none = 0,
        melt = 1,
        header = 2, // the lane number at the left: picks the lane
        values = 3,
        actRow = 4, // the thin row under the bars: the act menu
        length = 5  // around the lane's length mark
    };

    static constexpr int kScopeSlots = 9;
    using Scope = std::array<float, kViewScopeSize>;

    explicit KarvelinView(VorlKarvelinProcessor& processor);
    ~KarvelinView() override;

    // What lies under p, with its lane and step (-1 where none).
    Zone zoneAt(juce::Point<float> p, int& laneOut, int& stepOut) const;

    // Sets parameter `index` to a plain value, opening its change gesture the
    // first time in this gesture; `closeGestures` ends them all.
    void set(int index, float value);
    void closeGestures();

    juce::String hint(Zone z, int laneIndex) const;

    // The step-act menu at the pointer, and what its result does (1..8 an
    // act for this step, 100..107 an act for every step of the lane).
    void showActMenu(int laneIndex, int stepIndex);
    juce::PopupMenu actMenu(int laneIndex, int stepIndex) const;
    void chooseAct(int laneIndex, int stepIndex, int result);

    // One tick of the editor's timer: the snapshot, its scope into the ring,
    // the sway's phase.
    void take(const vorl::karvelin::View& snapshot);

    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;

    // Painting's pure parts.
    // The traces' vertical gain for an output peak: quiet output is lifted.
    static float traceGain(float outPeak);
    // The sideways tear of the melt's row at height y (from the melt's top).
    static float rowShift(float y, float meltHeight, float amount, float flash, int frames);
    // The melt's first plate: the editor's readout, the voices, HOLD.
    juce::String readout() const;
    // The melt's second plate: minutes, seconds and thirtieths of `clock`.
    juce::String clockText() const;

    std::function<void(int)> onLane;
    std::function<juce::String()> meltText;
    std::function<void(int, juce::Component*)> onMeltMidi;

    VorlKarvelinProcessor& processor;
    vorl::karvelin::View view;
    int shownLane = 0;
    Zone zone = none;
    int lane = -1;
    int step = -1;
    bool dragging = false;
    int lastStep = -1;
    float pressKnob = 0.0f;
    float pressRes = 0.0f;
    juce::Point<float> pressPoint;
    juce::Array<int> touched;
    juce::String text;
    std::array<Scope, kScopeSlots> scopes{};
    int scopeIndex = 0;
    float sway = 0.0f;
    vorl::anima::Touch touch;
    vorl::anima::Faults faults;
    double clock = 0.0;
    // The editor's timer keeps its own bookkeeping here; the view never reads it.
    double lastTickSeconds = 0.0;
    double tickSeconds = 0.0;
    vorl::anima::Light light;
    bool meltPressed = false;

private:
    // The geometry at the current size: W and H the view's, the melt
    // (2, 2, mw, mh), the lanes from T in bands of B with value areas V
    // high, the step grid from x = 32, G wide in steps of S.
    struct Frame
    {
        float W, H, mw, mh, T, B, V, G, S;
        float top(int k) const { return T + static_cast<float>(k) * B; }
        float floor(int k) const { return top(k) + V; } // the bars' baseline
        float stepX(int j) const { return 32.0f + static_cast<float>(j) * S; }
        juce::Rectangle<float> meltArea() const { return {2.0f, 2.0f, mw, mh}; }
    };
    Frame frame() const;
    void selectLane(int k);
    void dragLane(const juce::MouseEvent& e);
    void beginStep(const juce::String& name);
    void paintMelt(juce::Graphics& g, const Frame& f);
    void paintLane(juce::Graphics& g, const Frame& f, int k);
};

} // namespace vorl::karvelin::ui
