#pragma once

// The VORL PAD's window: a panel the editor lays over the lower part of its
// content while the pad is open. It shows the pad engine (plugin/pad/) and
// edits it: the four axes X, Y, Z and W as a dot on a field plus the Z bar at
// the field's right and the W bar at its left, or, in corner mode, the dot
// blending the four corners W, X, Y and Z; each slot's target, the drive's
// path, a fading trail of the dot and the pad's switches.
//
// It keeps no pad state of its own. Everything shown is read from the engine
// and the four axis parameters at each refresh and paint, and every edit goes
// to the engine: to the axis parameters (set-and-notify-host) or to the PAD
// properties through `Engine::set`, which joins whatever undo transaction is
// open. The engine keeps running after the panel is gone.
//
// The editor builds a panel when the pad opens and destroys it when it
// closes, hands it a `Style` from the skin of that moment, its MIDI-menu hook
// and its status-line setter, and sets `onClose`. A 33 ms timer takes trail
// points and repaints the field and bars only; the whole panel is repainted
// by `refresh`, which the timer calls when the engine's revision has moved and
// every button and menu action calls when it is done.
//
// PadPanel.cpp: construction, layout, refresh, timer and painting.
// PadPanelActions.cpp: the mouse, wheel and keys, the buttons, the menus and
// the template name dialog. Message thread only.
//
// The members are open, as the engine's are, so tests and the editor reach
// the controls and the drag state.

#include "plugin/pad/PadEngine.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace vorl::pad
{

// The look handed to the panel by value. The defaults are a dark look of its
// own; the editor fills it from the current skin.
struct Style
{
    juce::String title{"PAD"};
    juce::Colour background{0xff1b1c1a};
    juce::Colour field{0xff111210};
    juce::Colour text{0xffe8e4d8};
    juce::Colour dim{0xff8a877d};
    juce::Colour accent{0xffd9a441};
    juce::Colour line{0xff3a3a36};
    std::function<juce::Font(float)> fontHook;
    std::function<void(juce::Graphics&, juce::Rectangle<int>, const juce::String&)> panelHook;

    // The hook's font at `size`, else a plain font of that height.
    juce::Font makeFont(float size) const;
};

// "W", "X", "Y", "Z" for corners 0..3 (clamped): corner 0 is the field's
// top-left, 1 its top-right, 2 its bottom-left, 3 its bottom-right.
juce::String cornerLetter(int corner);

class Panel : public juce::Component, public juce::Timer
{
public:
    // Shows the MIDI-learn menu for the given axis slots (slot a stands for
    // the axis parameter a: X, Y, Z, W) under a title, pointing at a component.
    using MidiMenu = std::function<void(std::vector<int>, juce::String, juce::Component*)>;
    using Say = std::function<void(juce::String)>;

    static constexpr int kTimerMs = 33;
    static constexpr int kTrailPoints = 32;
    static constexpr float kTrailFade = 0.04f; // per tick: a point fades out in 25 ticks

    // Menu item ids.
    static constexpr int kMidiLearnItem = 90000;
    static constexpr int kNothingItem = 90001;
    static constexpr int kYoursItem = 1000;
    static constexpr int kDeleteItem = 2000;
    static constexpr int kSaveItem = 3000;

    Panel(Engine& engine, Style style, MidiMenu midiMenu, Say say);
    ~Panel() override;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;

    // Brings every control in line with the engine, lays the panel out again
    // when the mode changed, and repaints it whole.
    void refresh();
    // The Z bar (axis 2) or the W bar (any other axis).
    void paintBar(juce::Graphics&, int axis);
    // The bar's status text through `say`.
    void sayBar(int axis);

    // --- buttons and menus (PadPanelActions.cpp) ---
    void pressDirection(int corner);
    void pressReset();
    void pressRandom();
    void showTargetMenu(int slot);
    void showTemplates();
    void askTemplateName();
    // What the menus put up; built afresh each time they open.
    juce::PopupMenu targetMenu(int slot);
    juce::PopupMenu templatesMenu(const std::vector<Template>& yours);
    // What a menu's result does: `slot` and `yours` as they were when the menu
    // opened.
    void targetChosen(int slot, int result);
    void templateChosen(int result, const std::vector<Template>& yours);
    // Saves the pad under the typed name (trimmed, upper-cased), replacing a
    // user template of that name; an empty name saves nothing.
    void saveTemplateAs(const juce::String& typed);

    // The drive size over the slider: "SIZE  70%".
    juce::String sizeLabel() const;
    // The name shown for target position `t`: "-" outside `targets`.
    juce::String targetName(int t) const;
    // The axis's normalised value; 0 when its parameter is absent.
    float axisValue(int axis) const;

    std::function<void()> onClose;
    Engine& engine;
    const Style style;
    const MidiMenu midiMenu;
    const Say say;

    std::array<juce::TextButton, kNumAxes> targetButtons;
    std::array<juce::TextButton, kNumAxes> directionButtons;
    juce::TextButton onButton{"ON"}, modeButton{"AXES"}, holdButton{"HOLD"}, resetButton{"RESET"},
        templatesButton{"TEMPLATES"}, randomButton{"RANDOM"}, closeButton{"CLOSE"}, driveButton{"DRIVE"},
        shapeButton, rateButton;
    juce::Slider sizeSlider{juce::Slider::LinearHorizontal, juce::Slider::NoTextBox};

    juce::Rectangle<int> padArea, zBar, wBar;
    int dragBar = -1;
    juce::Random random;
    int padDragAxis = -1;
    int padDragStartY = 0;
    int lastRevision = -1;
    float padDragStartValue = 0.0f;
    bool lastCorners = false;

    struct TrailPoint
    {
        float x = 0.0f;
        float y = 0.0f;
        float age = 1.0f; // 1: faded out
    };
    std::array<TrailPoint, kTrailPoints> trail{};
    int trailHead = 0;
    juce::Point<float> lastDot{-1.0f, -1.0f};

    void timerCallback() override;

private:
    // The field inside `padArea`, where the dot lives.
    juce::Rectangle<float> inner() const;
    juce::Point<float> toField(float x, float y) const;
    float barValue(const juce::Rectangle<int>& bar, int y) const;
    juce::Point<float> fieldValues(juce::Point<float> p) const;
    // Writes an axis parameter (set-and-notify-host); an absent one is skipped.
    void writeAxis(int axis, float value);
    void closeTouch();
    // Ends an open hold: the axes' gestures, then the touch let go.
    void endHold();
    void letGo();
    float defaultOf(int target) const;
    void sayText(const juce::String& text) const;
    void showChoice(juce::Button& under, const juce::String& title, int count, int current,
                    juce::String (*name)(int), std::function<void(int)> action);
    void paintField(juce::Graphics&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Panel)
};

} // namespace vorl::pad
