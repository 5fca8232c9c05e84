#pragma once

// THE KEYS: where each of the five sound layers plays on the keyboard.
//
// One row per layer (THE KARVELIN's voice, then the winds NORTE, SUR,
// ORIENTE, PONIENTE), each a name and a bar from the layer's KEY LOW to its
// KEY HIGH over a 128-key piano drawn along the bottom. A press on a row
// grabs the nearer end of its bar (a tie takes KEY LOW) and the drag moves
// that end from key to key, in one undo step named at the press; two layers
// sharing the keyboard make a split. Either end may pass the other.
//
// The editor builds it, places it on the wind pages and sets `onSay` to its
// status line. It reads the raw parameter values at every paint. Message
// thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VorlKarvelinProcessor;

namespace vorl::karvelin::ui
{

class KeysStrip : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int kRows = 5;

    explicit KeysStrip(VorlKarvelinProcessor& processor);

    // "KARVELIN", "NORTE", "SUR", "ORIENTE", "PONIENTE"; empty past them.
    static juce::String rowName(int r);
    // A note's name with sharps and its octave, middle C (60) being "C3".
    static juce::String noteName(int note);
    // The on switch, KEY LOW and KEY HIGH parameters of row r (0..4).
    static int onParam(int r);
    static int lowParam(int r);
    static int highParam(int r);

    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

    std::function<void(const juce::String&)> onSay;
    VorlKarvelinProcessor& processor;
    int row = -1;  // the row being dragged; -1 while idle
    int param = 0; // the KEY LOW or KEY HIGH being dragged
    bool high = false;

private:
    float keysWidth() const;
};

} // namespace vorl::karvelin::ui
