#pragma once

// The step keys: a row of hardware-like keys on THE KARVELIN's page, above
// the four step lanes. Keys 0..3 choose the lane shown ("LANE 1".."LANE 4"),
// key 4 flips the page between steps 1-16 and 17-32, keys 5..20 are the
// shown lane's sixteen steps of that page.
//
// A click on a step key switches its act between ON and REST (the editor's
// mouse-up names that step); a popup click opens the act menu, whose choice
// is one undo step under a bare label ("VETA 2  STEP 20  SLIDE"). Each key
// has a caption above it and an LED bar; the playing step lights brightly.
// Captions, LEDs and the lane length follow the shown-value rule (Shown.h).
//
// A template over the processor type, used once, as
// StepKeys<VorlKarvelinProcessor>, which StepKeys.cpp instantiates. The
// editor builds it, sets `onLane`, and copies the engine's snapshot into
// `view` on its timer. Message thread only.

#include "engines/karvelin/View.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VorlKarvelinProcessor;

namespace vorl::karvelin::ui
{

template <typename Processor> class StepKeys : public juce::Component
{
public:
    static constexpr int kPageKey = 4;
    static constexpr int kFirstStepKey = 5;
    static constexpr int kKeys = 21;

    explicit StepKeys(Processor& processor);

    // The key containing p: 0..3 lanes, 4 the page, 5..20 steps; -1 for none.
    int keyAt(juce::Point<float> p) const;

    // What key k shows now.
    struct Face
    {
        juce::String caption;
        bool lit = false;
        bool rest = false;    // a step whose act is REST: a dimmer caption
        bool playing = false; // the step the shown lane plays now
    };
    Face face(int key) const;

    // Left edge and width of key k.
    juce::Rectangle<float> keySpan(int key) const;

    // The act menu of step `step` (0..31) of the shown lane, and what its
    // choice `id` (1..8: act id - 1) does to that step of lane `laneIndex`.
    juce::PopupMenu actMenu(int step) const;
    void showActMenu(int step);
    void chooseAct(int laneIndex, int step, int id);

    // The act parameter of a lane's step, both clamped.
    static int actIndex(int laneIndex, int step);

    void paint(juce::Graphics&) override;
    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

    std::function<void(int)> onLane;
    Processor& processor;
    vorl::karvelin::View view;
    int lane = 0;
    int page = 0;
    int hover = -1;
    int pressed = -1;

private:
    int shownStep(int key) const; // 0..31
    int actParam(int step) const;
    int shownLength() const; // 1..32
};

extern template class StepKeys<VorlKarvelinProcessor>;

} // namespace vorl::karvelin::ui
