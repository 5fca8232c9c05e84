#pragma once

// ZE ZIDUZ, the rack editor: one wind's modular patch laid out on a floor of
// 8 x 4 cells (144 x 104 px each), its modules as boxes with a coloured
// title bar, input pins on the left edge, output pins on the right edge and
// a block of knobs between them, the cables hanging from outputs to inputs,
// each module's live output glowing on its first output pin, and a hint
// strip pinned to the bottom of whatever part of the view is visible.
//
// The view owns no patch. It reads the processor's current rack at every
// paint and hit test, so undo, presets, variations and the dice show at the
// next repaint, and it edits through the processor's rack operations: a
// one-shot edit is `changeRack` with its undo label, a drag runs
// `setRackLive` (or `setMorphRangeLive`) on every move and `commitRack` from
// the rack copied at the press (`before`) at the release. A knob bound to
// one of the wind's front parameters shows and edits that parameter instead
// (RackView.cpp: gestures; RackViewMenus.cpp: the module, input, choice and
// add menus; RackViewPaint.cpp: painting).
//
// The editor puts the view in a viewport, writes `layer` when a wind page
// shows, copies the wind display record into `display` on its 33 ms timer
// while ZE ZIDUZ shows and repaints, and sets `morphGroup` and `onSay`. A
// popup click on a front-bound knob opens that parameter's MIDI menu
// (MidiMenu.h) at the view. Message thread only.

#include "engines/freskavi/Rack.h"
#include "engines/freskavi/View.h"
#include "engines/freskavi/WindParams.h"
#include "ui/kit/Skin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class VorlKarvelinProcessor;

namespace vorl::freskavi::ui
{

// The front role a new module of `type` takes in `patch`: the role its type
// stands for while no module of the patch holds it (an ENV becomes the AMP
// ENV, or the FILTER ENV once the AMP ENV is taken), else -1.
int roleFor(int type, const Patch& patch);

class RackView : public juce::Component
{
public:
    enum class Drag
    {
        none,
        cable, // from an output pin
        move,  // a module by its title bar
        knob,  // a knob's value
        morph  // a knob's reach in a MORPH group
    };

    // The floor's geometry, in the view's pixels.
    static constexpr float kCellW = 144.0f, kCellH = 104.0f;
    static constexpr int kColumns = 8, kRows = 4;
    static constexpr float kFloorW = kCellW * kColumns, kFloorH = kCellH * kRows;
    static constexpr float kBoxH = 96.0f, kTitleH = 17.0f;
    static constexpr float kPinReach = 8.0f;
    static constexpr int kDefaultW = 1152, kDefaultH = 434;
    // How far from its start cell a module may land (rings of cells).
    static constexpr int kSearchRings = 11;

    explicit RackView(VorlKarvelinProcessor& processor);
    ~RackView() override;

    void mouseMove(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    // --- geometry (pure) ---
    static juce::Point<float> moduleBounds(const Module& m); // the box's top-left corner
    static float moduleWidth(const Module& m);               // 144 W - 8
    static juce::Point<float> inputPin(const Module& m, int i);
    static juce::Point<float> outputPin(const Module& m, int j);
    static int knobColumns(const Module& m);
    static juce::Point<float> knobCentre(const Module& m, int k);
    // The first free cell around `start` that fits `width` cells, ring by
    // ring (upper rows first, then left to right), every module but `ignore`
    // counting; none within 11 rings: empty.
    static std::optional<juce::Point<int>> freeCellNear(juce::Point<int> start, int width, const Patch& patch,
                                                        int ignore = -1);

    // How a cable is drawn: front cables dashed and lit while they are the
    // wind's LFO destination with some LFO amount, ordinary ones as thick as
    // their amount and faint while muted.
    struct CableLook
    {
        float thickness;
        juce::uint8 alpha;
        bool dashed;
    };
    static CableLook cableLook(const Cable& c, int lfoDest, float lfoAmount);

    // A dial's value arc (clockwise from twelve o'clock) at position p: from
    // the top for a knob whose range spans 0, else from the sweep's start.
    // Both ends equal: no arc.
    struct Arc
    {
        float from, to;
    };
    static Arc valueArc(float position, bool bipolar);
    static float angleOf(float position); // 1.2 pi + 1.6 pi p

    // The text of a module knob's value `v` (OSC mode `oscMode` for its WAVE).
    static juce::String formatValue(int type, int knob, float v, int oscMode);

    // --- queries on the current patch of `layer` ---
    const Patch& patch() const;
    const Module* findModule(int id) const;
    juce::String nameOf(const Module& m) const;
    juce::String knobLabel(const Module& m, int knob) const;
    juce::String valueText(const Module& m, int knob) const;
    float knobOf(const Module& m, int knob) const;
    int findKnobAt(juce::Point<float> p, int& moduleId) const;
    int findInputAt(juce::Point<float> p, int& moduleId) const;
    int findOutputAt(juce::Point<float> p, int& moduleId) const;
    int findModuleAt(juce::Point<float> p) const; // the top module's id, -1 none
    // The first output of a module in the wind's newest voice; 0 when the
    // display record does not list it.
    float liveOutput(int moduleId) const;
    // The reach of knob `knob` of module `moduleId` in MORPH group `group`, 0 when none.
    float reachOf(int moduleId, int knob, int group) const;

    void drawCable(juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, juce::Colour colour,
                   float thickness, bool dashed) const;

    // --- menus (RackViewMenus.cpp) ---
    // Each `show...` opens its menu asynchronously; `...Menu` builds it and
    // `choose...` carries out a result, finding modules again by id and
    // cables by value: whatever is gone by then is left alone.
    void showModuleMenu(int moduleId);
    void showInputMenu(int moduleId, int input);
    void showChoiceMenu(int moduleId, int knob);
    void showAddMenu(juce::Point<float> at);

    juce::PopupMenu moduleMenu(int moduleId) const;
    void chooseModule(int moduleId, int result);
    // The cables into the input, in patch order: what the input menu lists.
    std::vector<Cable> cablesInto(int moduleId, int input) const;
    juce::PopupMenu inputMenu(int moduleId, int input, const std::vector<Cable>& listed) const;
    void chooseInput(const std::vector<Cable>& listed, int result);
    juce::PopupMenu choiceMenu(int moduleId, int knob) const;
    void chooseChoice(int moduleId, int knob, int result);
    juce::PopupMenu addMenu() const;
    void chooseAdd(juce::Point<int> cell, int result);

    static constexpr float kAmounts[10] = {4.0f, 2.0f, 1.0f, 0.75f, 0.5f, 0.25f, 0.1f, -0.25f, -0.5f, -1.0f};

    // --- members ---
    std::function<int()> morphGroup;
    std::function<void(const juce::String&)> onSay;
    VorlKarvelinProcessor& processor;
    int layer = 0;
    View display;
    Drag dragMode = Drag::none;
    int dragModule = -1;
    int dragPin = -1;
    int dragKnob = -1;
    juce::Point<float> downPoint;
    juce::Point<float> dragPoint;
    juce::Point<float> grabOffset;
    float dragStart = 0.0f;
    Rack before;
    int hoverModule = -1;
    int hoverKnob = -1;
    juce::String hoverText;
    // The front parameter whose change gesture a knob press opened (-1 none):
    // the release ends it even when the module has gone meanwhile.
    int pressParameter = -1;
    // The MORPH group a reach drag started in.
    int dragGroup = -1;

private:
    int group() const;
    void say(const juce::String& text) const;
    // A named transaction for a front parameter's one-shot change.
    void beginNamedStep(const juce::String& label);
    void setFront(int parameter, float plain); // inside an open change gesture
    Rack withKnob(int moduleId, int knob, float value) const;
    juce::String hoverFor(juce::Point<float> p, int& moduleOut, int& knobOut) const;
    void pressPopup(const juce::MouseEvent& e);
    void pressLeft(const juce::MouseEvent& e);
    void pressKnob(const Module& m, int knob);
    void releaseCable(juce::Point<float> at);
    void releaseMove();
    void releaseKnob();
    void endFrontGesture();
    // The three faces of one paint, made once per paint.
    struct Fonts
    {
        juce::Font title, pins, knobs;
    };
    void paintModule(juce::Graphics& g, const Module& m, const Fonts& fonts, juce::Colour text,
                     juce::Colour light, int g0) const;
    void paintHintStrip(juce::Graphics& g, juce::Colour floor, juce::Colour text) const;
    void paintFloor(juce::Graphics& g, const vorl::karvelin::Palette& palette, int g0) const;
    void paintCables(juce::Graphics& g, int lfoDest, float lfoAmount) const;

    // An image of the view at the paint's pixel scale; `fits` makes a new
    // one (and answers false) when the size or the scale changed.
    struct Layer
    {
        juce::Image image;
        float drawnScale = 0.0f;
        bool fits(const RackView& view, float scale);
    };
    // What each layer was last drawn from.
    struct FloorKey
    {
        int skin = -1, wind = -1, group = -1, hoverModule = -1, hoverKnob = -1;
        std::array<float, kSlotsPerWind> front{};
        std::vector<Module> modules;
        std::vector<MorphTarget> morphs;
    };
    // Where each module stands: all the cables' ends depend on.
    struct Place
    {
        int id, type;
        float x, y;
        bool operator==(const Place&) const = default;
    };
    struct CableKey
    {
        int wind = -1, lfoDest = -1;
        bool lfoOn = false;
        std::vector<Place> places;
        std::vector<Cable> cables;
    };
    Layer floorLayer, cableLayer;
    FloorKey floorKey;
    CableKey cableKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RackView)
};

} // namespace vorl::freskavi::ui
