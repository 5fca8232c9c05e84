#pragma once

// The plug-in's window content. `VorlKarvelinProcessor::createEditor` makes
// one over the processor; the host, or the standalone application's window,
// owns and deletes it.
//
// Everything the user sees lives on one child, the `Content`, which is always
// 1200 x 1124 design units: every position and size in the editor is in those
// units. The editor itself only scales the `Content` uniformly into whatever
// size it is given, centres it and paints the margins around it. The window
// opens at the size last chosen ("scale" in the product's settings file),
// fitted to the free part of the display it opens on, and keeps the design's
// aspect ratio when resized.
//
// Every parameter control is bound through `knob`, `toggle` or `choice`: the
// control follows its parameter through an attachment of the processor's
// parameter tree, its gestures land on the processor's undo manager, and it
// carries the component properties the look-and-feel and the editor read
// ("midiTarget", "side", "style", "bipolar").
//
// The top bar: the preset keys, SAVE, MIDI, the skin key, RANDOM, UNDO, REDO,
// HISTORY, RESET, WXYZ and the thanks spot. THE KARVELIN's view and the step
// keys pick the shown lane through `showLane`. The processor reaches the
// editor only through `onSay`, `onShowLane` and `onRepaint`, all set here and
// all emptied first by the destructor.
//
// The status line: `say` puts a text there; the timer clears it once it is
// more than five seconds old, but never while a MIDI learn is armed.
//
// Message thread only. The members are declared in the order that decides
// their lifetimes (the look-and-feel first, so it outlives every component);
// the destructor's body empties the processor's callbacks and uninstalls the
// look-and-feel before they go. Members are open, as the processor's are, so
// the tests and tools can read the binding lists and the controls.

#include "plugin/PluginProcessor.h"
#include "ui/controls/KeysStrip.h"
#include "ui/controls/SmallControls.h"
#include "ui/controls/StepKeys.h"
#include "ui/editor/MenuList.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Thanks.h"
#include "ui/views/FreskaviView.h"
#include "ui/views/HistoryPanel.h"
#include "ui/views/KarvelinView.h"
#include "ui/views/MarolaStrip.h"
#include "ui/views/PadPanel.h"
#include "ui/views/RackView.h"
#include "ui/views/RandomDock.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vorl::fit
{

// The user area (less menu bar and dock), in logical screen pixels, of the
// display that best holds `component`: the one its screen bounds overlap
// most (a tie goes to the later display). Without a showing component, the
// display under the mouse, else the one whose centre is nearest to it. The
// primary display when nothing else is found; empty without any display.
juce::Rectangle<int> freeArea(const juce::Component* component);

// The same choice over a given list of displays, for the tests: `bounds` is
// the component's screen bounds when it is given and showing.
juce::Rectangle<int> freeAreaAmong(const juce::Array<juce::Displays::Display>& displays,
                                   const juce::Rectangle<int>* bounds, juce::Point<int> mouse,
                                   const juce::Displays::Display* primary);

} // namespace vorl::fit

class VorlKarvelinEditor final : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    using Knob = vorl::karvelin::ui::Learnable<juce::Slider>;
    using Switch = vorl::karvelin::ui::Learnable<juce::TextButton>;

    static constexpr int kWidth = 1200; // design units of the Content
    static constexpr int kHeight = 1124;
    static constexpr int kMinWidth = 600;
    static constexpr int kMaxWidth = 2100;
    static constexpr int kMinHeight = 562;
    static constexpr int kMaxHeight = 1967;
    static constexpr float kDefaultScale = 0.85f;
    static constexpr float kMinScale = 0.5f;
    static constexpr float kMaxScale = 1.75f;
    static constexpr int kTimerMs = 33;
    static constexpr juce::uint32 kStatusMs = 5000; // shown while at most this old
    static constexpr int kDefaultSkin = 2;          // ACERO
    static constexpr int kTooltipDelayMs = 650;

    explicit VorlKarvelinEditor(VorlKarvelinProcessor&);
    ~VorlKarvelinEditor() override;

    // Makes the processor's `createEditor` build this editor. The plug-in's
    // entry point calls it before it makes a processor.
    static void install();

    void paint(juce::Graphics&) override;
    void resized() override;

    // --- window rules ---

    // The options of the product's settings file: "VORL KARVELIN.settings"
    // under "Keloran Works" (macOS: in Application Support). On Linux the
    // framework's default would put a folder into the home folder itself, so
    // the file goes beside the standalone application's own settings, in
    // "~/.VORL KARVELIN/Keloran Works/".
    static juce::PropertiesFile::Options settingsOptions();

    // The opening scale from the stored "scale" and the free display area:
    // a value that is not finite counts as the default, then 0.5 .. 1.75,
    // then shrunk to fit the area less 64 pixels of height and 16 of width,
    // never below 0.5. An empty area leaves the stored scale alone.
    static float openingScale(float stored, juce::Rectangle<int> free);

    // The Content's transform for an editor of w x h.
    static juce::AffineTransform contentTransform(int w, int h);

    // --- status line ---

    // The status text until it is more than five seconds old; the empty
    // text clears the line at once.
    void say(const juce::String& text);
    // The tick's last step: clears a text more than 5000 ms old (an unsigned
    // difference of millisecond counters, so the counter's wrap is harmless)
    // unless a MIDI learn is armed.
    void expireStatus(juce::uint32 nowMs);
    static bool statusHasExpired(juce::uint32 nowMs, juce::uint32 saidMs) noexcept;

    // The tooltip of a RANDOM or RESET part key; an unknown key gives itself.
    static juce::String partTip(const juce::String& key);

    // --- top bar, views and crossing ---

    // Shows lane 0..3 (clamped): the view, the step keys and the lane set.
    void showLane(int lane);
    // THE KARVELIN view's readout: voices, cutoff, resonance and poles as
    // the last block heard them (the current values once audio has stopped).
    juce::String filterReadout() const;
    // KEEP: the blend heard now becomes the knobs, the crossing rests at A;
    // one undo step.
    void keepBlend();
    // The blend of `keepBlend` on its own, from the processor's present
    // state: the 619 plain values before the crossing is brought to rest.
    VorlKarvelinProcessor::ValueArray keptBlend() const;

    // --- control binding ---

    void knob(Knob& slider, int index, const juce::String& caption, const juce::String& tooltip,
              const juce::String& side);
    void toggle(Switch& button, int index, const juce::String& tooltip, const juce::String& style);
    void choice(juce::ComboBox& box, int index, const juce::String& tooltip);

    // Paints the design surface (the Content's paint) and lays it out (its
    // resized), in design units.
    void paintContent(juce::Graphics&);
    void layoutContent();

    class Content final : public juce::Component
    {
    public:
        explicit Content(VorlKarvelinEditor& owner) : editor(owner) {}
        void paint(juce::Graphics& g) override { editor.paintContent(g); }
        void resized() override { editor.layoutContent(); }

    private:
        VorlKarvelinEditor& editor;
    };

    static inline const juce::Rectangle<int> kStatusStrip{240, 48, 720, 15};

    // --- members, in declaration (and construction) order ---

    VorlKarvelinProcessor& processor;
    vorl::karvelin::LookAndFeel lookAndFeel;
    Content content{*this};

    int shownLane = 0; // the lane whose controls the page shows, 0..3

    // The top bar, in declaration order.
    using IconKey = vorl::karvelin::ui::IconKey;
    Switch prevPresetKey{"<"};
    Switch nextPresetKey{">"};
    juce::TextButton presetKey;
    juce::TextButton saveKey{"SAVE"};
    IconKey midiKey{"MIDI", 5};
    vorl::karvelin::ui::SkinButton skinKey;
    vorl::karvelin::ui::Learnable<IconKey> randomKey{"RANDOM", 0};
    vorl::karvelin::ui::Learnable<IconKey> undoKey{"UNDO", 1};
    vorl::karvelin::ui::Learnable<IconKey> redoKey{"REDO", 2};
    vorl::karvelin::ui::Learnable<IconKey> historyKey{"HISTORY", 3};
    vorl::karvelin::ui::Learnable<IconKey> resetKey{"RESET", 4};
    IconKey padKey{"WXYZ", 7};
    vorl::thanks::NameSpot thanksSpot;
    vorl::thanks::Page thanksPage;

    // The views of THE KARVELIN page.
    vorl::karvelin::ui::KarvelinView karvelinView{processor};
    vorl::karvelin::ui::StepKeys<VorlKarvelinProcessor> stepKeys{processor};

    // THE KARVELIN page: the lanes (one set per lane) and REC.
    std::array<juce::ComboBox, 4> laneDest, laneRate, laneDirection;
    std::array<Knob, 4> laneAmount, laneLength, laneMutate, laneChance;
    juce::TextButton recKey{"REC"};
    // VETAS and HOLD.
    Switch seqKey{"SEQ"};
    juce::ComboBox trigBox, scaleBox;
    Switch keyResetKey{"KEY RESET"};
    Knob swingKnob;
    Switch holdKey{"HOLD"};
    // OSC: index 0 is OSC 1, 1 is OSC 2.
    std::array<Knob, 2> oscPitch, oscFine, oscWave, oscPw, oscLevel;
    Switch syncKey{"SYNC"};
    Knob slopKnob, noiseKnob;
    // WAVES: index 0 is WAVE 3, 1 is WAVE 4.
    Switch wavesKey{"WAVES"};
    std::array<juce::ComboBox, 2> waveTable;
    std::array<Knob, 2> wavePitch, waveFine, waveScan, waveLevel;
    Knob ringKnob;
    // FILTER.
    Knob cutoffKnob, resonanceKnob, driveKnob, envAmountKnob, keyKnob;
    juce::ComboBox polesBox;
    Knob splitKnob, highPassKnob, velocityKnob;
    // FEEDBACK and HEAT.
    Switch feedbackKey{"FEEDBACK"};
    Knob fbTuneKnob, fbAmountKnob, fbDampKnob;
    Switch heatKey{"HEAT"};
    Knob heatKnob, escoriaKnob, bitsKnob, heatToneKnob;
    // ENVELOPES: three envelopes of A, D, S, R; then ENV 3's own controls.
    std::array<std::array<Knob, 4>, 3> envKnobs;
    Switch env3Key{"ENV 3"};
    juce::ComboBox env3DestBox;
    Knob env3AmountKnob;
    // VOICES and TEMPO.
    juce::ComboBox voicesBox;
    Knob unisonKnob, detuneKnob, glideKnob, bendKnob;
    juce::ComboBox wheelDestBox;
    Knob wheelKnob, tempoKnob;
    // TAPS.
    Switch tapsKey{"TAPS"};
    std::array<juce::ComboBox, 3> tapTime;
    std::array<Knob, 3> tapLevel;
    Knob tapsFeedbackKnob, tapsToneKnob;
    // ECHO and SPACE.
    Switch echoKey{"ECHO"};
    juce::ComboBox echoTypeBox, echoTimeBox;
    Knob echoFeedbackKnob, echoLevelKnob;
    Switch spaceKey{"SPACE"};
    juce::ComboBox spaceTypeBox;
    Knob spaceSizeKnob, spaceDecayKnob, spaceLevelKnob;
    // THE MIXER and MIX LOCK.
    Knob spreadKnob, widthKnob, outKnob;
    Switch mixLockKey{"LOCK"};
    // MAROLA.
    Switch marolaKey{"MAROLA"};
    juce::ComboBox routeBox, crossingBox;
    Switch tideKey{"TIDE"};
    juce::ComboBox tideRateBox, tideShapeBox;
    Switch marolaPadKey{"PAD"};
    Knob padXSlider, padYSlider, ferryKnob;
    juce::TextButton keepKey{"KEEP"};
    vorl::karvelin::ui::MarolaStrip marolaStrip{processor};
    // The LFOs and their scopes.
    std::array<Switch, 4> lfoKeys;
    std::array<juce::ComboBox, 4> lfoWave, lfoRate, lfoTarget;
    std::array<Knob, 4> lfoDepth;
    std::array<vorl::karvelin::ui::LfoScope, 4> lfoScopes{
        {{processor, 0}, {processor, 1}, {processor, 2}, {processor, 3}}};

    // The binding lists, in binding order. An attachment entry is empty when
    // the parameter tree holds no parameter of that id.
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    std::vector<std::pair<juce::Slider*, int>> boundKnobs;
    std::vector<std::pair<juce::Button*, int>> boundToggles;
    std::vector<std::pair<juce::ComboBox*, int>> boundChoices;
    std::vector<std::unique_ptr<SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<ComboAttachment>> comboAttachments;
    std::vector<std::pair<juce::Slider*, juce::String>> knobCaptions;

    juce::TooltipWindow tooltipWindow{nullptr, kTooltipDelayMs};
    std::unique_ptr<juce::PropertiesFile> settings;

    juce::String statusText;
    juce::uint32 statusMs = 0;

    // --- tick: the 33 ms timer, the hint line and the painting ---
    //
    // The timer keeps the page in step with both engines: it copies their
    // display snapshots (THE KARVELIN's without a lock, the winds' record
    // under the wind engine's view lock, which the audio thread only tries),
    // lights what is heard, follows the processor's REC, HOLD, preset name
    // and RANDOM request, computes the hint line and expires the status
    // line. Every repaint it asks for is limited to what changed.

    // The timer's whole tick; `timerCallback` runs it.
    void tick();

    // The hint line: the first thing that keeps the sound from being heard,
    // or the empty text (`hintNow`); `updateHint` keeps `hintText` and
    // repaints the hint strip of the shown page when it changed.
    juce::String hintNow() const;
    void updateHint();

    // The heard marks at `nowMs`: a knob whose last block's value differs
    // from its own by more than 0.004 of its travel gets "heard" at that
    // point; switches and choice boxes show what the block played.
    void updateHeard(juce::uint32 nowMs);

    // Copies the wind display record into `windViewCopy` under the wind
    // engine's view lock. Returns false, keeping the previous copy, when
    // `wait` is false and the lock is busy.
    bool copyWindView(bool wait = true);

    // REC: the toggle state and "REC n" follow the processor's recording
    // lane; `recText` is the key's text for a lane (-1: none).
    void updateRecKey();
    static juce::String recText(int lane);

    // The role group a wind's FRONT control belongs to by its parameter's
    // slot (0..47): OSC, NOISE, FILTER, FILTER ENV, AMP ENV or LFO, else -1
    // (the voice and ARP controls are never disabled by roles).
    static int frontRoleOfSlot(int slot) noexcept;
    // Enables each control of `components` that carries a wind parameter
    // ("midiTarget") by whether `patch` holds a module of its role group;
    // only controls whose state differs are touched.
    static void enableFrontByRoles(const std::vector<juce::Component*>& components,
                                   const vorl::freskavi::Patch& patch);

    // The standalone window's fixes, once per window, and the fit
    // diagnostics printed while VORL_WINDOW_CHECK is set.
    void fixStandaloneWindow();
    static juce::String fitLine(juce::Rectangle<int> window, juce::Rectangle<int> editor);
    static juce::Rectangle<int> placeInside(juce::Rectangle<int> window, juce::Rectangle<int> area);

    // Painting below the controls: the wind page's chips, header, FRONT
    // overview and sections, and ACERO's wooden cheeks.
    void paintLayers(juce::Graphics&);
    void paintCheeks(juce::Graphics&);
    // Whether THE KARVELIN page's section `number` (1..14) is drawn lit: its
    // switch (or one of them) above 0.5, or always for a section without one.
    bool sectionLit(int number) const;
    void drawWindPictures(juce::Graphics&, int wind);

    // The value a wind picture shows for parameter `index`: the last block's
    // while it is fresh, else the raw value.
    float shownValue(int index) const;
    float rawValue(int index) const;

    // The pace of an animated view, advanced by the tick: the time between
    // two ticks (1/30 s the first time, at most 0.2 s), the running time and
    // the frame count while the view shows. Mode 0 repaints every tick, 1
    // every second tick, 2 only while `hold` is set.
    struct Pace
    {
        bool hold = false;
        int mode = 0;
        bool started = false;
        double lastMs = 0.0;
        double running = 0.0;
        double dt = 0.0;
        int frames = 0;
    };
    // Advances `pace` to `nowMs`; returns the seconds the view's glitch state
    // moves on, and sets `repaintNow` by the pace mode.
    static double advancePace(Pace& pace, double nowMs, bool showing, bool& repaintNow) noexcept;

    vorl::karvelin::View viewCopy{};
    vorl::freskavi::View windViewCopy{};
    int recLaneShown = -2;
    std::array<juce::uint8, 16> layerFlags{};
    std::array<juce::uint8, 12> lightsKey{};
    juce::String hintText;
    Pace meltPace, windsPace;
    bool windowFixed = false;

    // --- wind: the layer chips, the wind pages' controls and the page lists ---
    //
    // Five layer chips sit on every page: THE KARVELIN's (chip 0) and one per
    // wind (chips 1 .. 4, NORTE to PONIENTE). A wind page holds the FRONT and
    // ZE ZIDUZ tabs, the key strip, the MORPH box with MACRO 1 and 2 and the
    // VARIATION keys and, on FRONT, the wind's card, the winds view and its
    // FRONT panel, or, on ZE ZIDUZ, the rack view in its viewport. All of it
    // is built once by `buildLayers`; the lists below never change after it.

    // One layer's chip: the key that shows its page, its ON switch and its
    // LEVEL as a horizontal fader.
    struct LayerChip
    {
        juce::TextButton pageKey;
        Switch onKey{"ON"};
        Knob level;
    };

    // A wind's card: PAN, OCTAVE, KEY LOW, KEY HIGH and TO FILTER.
    struct WindCard
    {
        Knob pan, oct, low, high;
        Switch toFilter{"TO FILTER"};
        std::vector<juce::Component*> components; // the five above, in that order
    };

    // A wind's FRONT panel: the controls of its standard modules, voices and
    // arpeggiator, and the sample keys.
    struct Front
    {
        juce::ComboBox oscMode, wave, filterType, voice, lfoWave, lfoSync, lfoDest, arpMode, arpRate;
        Knob pitch, fine, shape, detune, mod, level, noise, colour;
        Knob cutoff, res, drive, env, key, vel;
        Knob voices, unison, spread, glide, bend;
        std::array<Knob, 4> filterEnv; // A, D, S, R
        std::array<Knob, 4> ampEnv;    // A, D, S, R
        Knob ampVel, rate, amount, octaves, gate;
        Switch arp{"ARP"};
        juce::TextButton load{"LOAD"};
        juce::TextButton snow{"SNOW"};
        int waveKey = -1; // the OSC MODE the WAVE box was last filled for; -1 forces a refill
        std::vector<juce::Component*> components; // the 44 controls above
    };

    static constexpr int kNumChips = 5;
    static constexpr int kNumWinds = 4;
    static constexpr int kNumMorphGroups = 8;
    static constexpr int kNumVariations = 8;
    static constexpr int kReachKnobsPerWind = 25;

    // Builds every control of the chips and the wind pages, binds them and
    // fills the page lists and `reachKnobs`. Called once by the constructor.
    void buildLayers();
    // The tooltip of wind w's chip (w below 0 counts as NORTE).
    static juce::String windTip(int w);

    // The page model and the wave names (their full behaviour lives with the
    // page model and the layout).
    void showPage(int newPage);
    void showRack(bool rack);
    void refreshWaveNames(int w);

    // The actions of the MORPH box, the VARIATION keys and the sample keys.
    void pickMorphGroup(int group);
    void morphEditChanged();
    void clearMorphGroup();
    void goToVariation(int slot);
    void loadWindSample(int w);
    void snowWindSample(int w);

    std::array<LayerChip, kNumChips> layerChips;
    std::vector<juce::Component*> karvelinPageComponents; // THE KARVELIN's page alone
    std::vector<juce::Component*> windPageComponents;     // every wind page's own
    int page = -1;                                        // -1 THE KARVELIN, 0..3 the winds
    bool rackShown = false;                               // a wind page shows ZE ZIDUZ rather than FRONT
    juce::TextButton frontTab{"FRONT"};
    juce::TextButton rackTab{"ZE ZIDUZ"};
    vorl::freskavi::ui::RackView rackView{processor};
    juce::Viewport rackViewport;
    vorl::karvelin::ui::FreskaviView freskaviView{processor};
    vorl::karvelin::ui::KeysStrip keysStrip{processor};
    std::array<WindCard, kNumWinds> windCards;
    std::array<Front, kNumWinds> fronts;
    std::array<juce::TextButton, kNumMorphGroups> morphKeys;
    std::array<juce::ComboBox, kNumMorphGroups> morphSources;
    juce::TextButton morphEditKey{"EDIT"};
    juce::TextButton morphClearKey{"CLEAR"};
    int morphGroup = 0;     // the picked MORPH group, 0..7
    bool morphEdit = false; // MORPH EDIT: wind knobs set the picked group's reach
    Knob macro1Knob, macro2Knob;
    std::array<juce::TextButton, kNumVariations> variationKeys;
    // The knobs whose slot drives a module knob, each with its parameter, in
    // binding order: 25 per wind.
    std::vector<std::pair<juce::Slider*, int>> reachKnobs;

    // --- mouse: routing and gesture names, module zones, MORPH editing, variations, wind samples ---

    // Every press, drag and release anywhere in the window reaches these
    // after the component under the mouse has had it. A popup click goes to
    // the menu of its spot; with MORPH EDIT on, a press on a wind knob drags
    // the picked group's reach; every other press opens an unnamed undo
    // transaction that the release names from the values that changed.
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

    // Names the open transaction when it holds actions and no name yet.
    void nameGesture();
    // The label of a gesture: "CHANGE", "NAME  old > new" or "NAME + n MORE".
    juce::String gestureLabel(const VorlKarvelinProcessor::ValueArray& before,
                              const VorlKarvelinProcessor::ValueArray& now) const;

    // Where a popup click goes, in the order the routing asks.
    struct PopupRoute
    {
        enum Kind
        {
            variationMenu, // `value`: the slot
            rackView,      // the rack view handles its own
            midiMenu,      // `value`: the target
            moduleMenu,    // `value`: the zone's position in `moduleZones`
            noMenu         // an ordinary press
        };
        Kind kind = noMenu;
        int value = -1;
    };
    PopupRoute routePopup(const juce::MouseEvent&) const;

    // A numbered section of THE KARVELIN's page whose popup menu turns its
    // switches on and off or resets it.
    struct ModuleZone
    {
        juce::String name;
        juce::Rectangle<int> area;
        std::vector<int> switches;
    };
    // The thirteen zones with the present section rectangles.
    std::vector<ModuleZone> moduleZones() const;
    // A zone's name from its caption: after the number's two blanks, up to "  |".
    static juce::String zoneName(const juce::String& caption);
    // The parameters of the visible controls whose centre lies in the zone,
    // and its switches.
    void collectModule(const ModuleZone& zone, std::vector<int>& parameters,
                       std::vector<int>& switches) const;
    juce::PopupMenu moduleMenu(const ModuleZone& zone, const std::vector<int>& switches) const;
    void showModuleMenu(const ModuleZone& zone);
    // The menu's result: 1 resets the zone, 100 + i flips switch i.
    void chooseModuleItem(int result, const juce::String& name, const std::vector<int>& parameters,
                          const std::vector<int>& switches);

    // MORPH: the reach drag (the picked group, EDIT and the keys are the
    // wind pages').
    juce::Component* reachKnob = nullptr; // the knob of the running reach drag
    int reachParameter = -1;
    float reachStart = 0.0f;
    juce::Point<int> reachPress;
    vorl::freskavi::Rack reachBefore;
    // The "morph" properties of the reach knobs and the lit group keys.
    void showMorph();
    // Starts a reach drag when `position` (content units) lies on a visible
    // reach knob.
    bool startReachDrag(juce::Point<int> position);
    void moveReachDrag(int y, bool shift);
    void finishReachDrag();
    // The reach a drag gives: 160 units up is the whole knob (800 with shift).
    static float dragReach(int pressY, int y, bool shift, float start) noexcept;

    // Variations: the popup menu of key `slot` (a click is `goToVariation`).
    juce::PopupMenu variationMenu(int slot) const;
    void showVariationMenu(int slot);
    // The menu's result: 1 copies the current variation here, 2 empties it.
    void chooseVariationItem(int slot, int result);

    // Wind samples. The chooser of the last LOAD; `launchSampleChooser`
    // opens it and hands the chosen file (empty when cancelled) to the
    // function it is given; tests replace it.
    static const juce::String samplePatterns;
    std::unique_ptr<juce::FileChooser> sampleChooser;
    std::function<void(juce::FileChooser&, std::function<void(const juce::File&)>)> launchSampleChooser;
    // The chooser's result for `wind`.
    void takeSample(int wind, const juce::File& file);

    // The plain values at the last press that opened a gesture.
    VorlKarvelinProcessor::ValueArray beforeValues{};
    int gestureCount = 0;
    // The second naming, 300 ms after a release. A member, so a naming still
    // waiting ends with the editor (a free-standing delayed call would be
    // left behind when the message loop stops before it fires).
    struct NameAgain final : juce::Timer
    {
        std::function<void()> run;
        void timerCallback() override
        {
            stopTimer();
            if (run)
                run();
        }
    };
    NameAgain nameAgain;

    // --- layout: the Content's layout, the pages and the key commands ---

    // The bounds of the RANDOM dock or the RESET panel with `chips` chip
    // keys: up to eight columns, as many rows as they need, the bottom edge
    // always at 1100.
    static juce::Rectangle<int> chipDockBounds(int chips);
    static inline const juce::Rectangle<int> kHistoryBounds{856, 112, 320, 400};
    static inline const juce::Rectangle<int> kPadPanelBounds{250, 800, 700, 300};

    // The key table and the Escape chain; true when the key was used.
    bool keyPressed(const juce::KeyPress& key) override;

    bool padShown = false; // section 12 was last laid out for the pad

    // The rectangles the last layout recorded, in design units.
    std::array<juce::Rectangle<int>, 14> sectionRects; // section n at n - 1
    juce::Rectangle<int> layerStripRect;
    std::array<juce::Rectangle<int>, 5> chipRects;
    juce::Rectangle<int> laneStripRect; // the shown lane's controls under the melt
    juce::Rectangle<int> windHeaderRect, windViewRect, frontOverviewRect;
    std::array<juce::Rectangle<int>, 7> frontRects;
    juce::Rectangle<int> morphRect, keysRect, variationsRect;

    // --- viewmenu: the HISTORY and pad panels hosted, the VIEW menu and skins ---
    //
    // At most one of the RANDOM dock, the RESET panel, HISTORY and the pad is
    // open: opening one closes the others first, in that order. A panel's
    // CLOSE and ESC post its closing with a weak reference to the editor, so
    // nothing is destroyed inside its own handler and a close that arrives
    // after the editor (or the panel) is gone does nothing.

    // Opens HISTORY over the Content when it is shut, else shuts it.
    void toggleHistory();
    // Opens the pad panel, styled from the current skin, when it is shut,
    // else shuts it; the pad itself keeps running either way.
    void toggleVorlPad();
    // The pad panel's look from the current skin's palette, with the
    // look-and-feel's font and lit titled panel.
    static vorl::pad::Style padStyle();

    // The VIEW menu at the skin key: the four skins and the nine sizes.
    void showViewMenu();
    // The sizes, as scales of the 1200 x 1124 design, in menu order.
    static constexpr std::array<double, 9> kSizes{0.5, 0.6, 0.7, 0.85, 1.0, 1.15, 1.3, 1.5, 1.75};
    static constexpr int kFirstSizeItem = 10;
    // The largest scale the free area allows (1.75 without one).
    static float viewFit(juce::Rectangle<int> free);
    // The menu for an editor at `scale` on a screen that fits `fit`.
    static juce::PopupMenu viewMenu(int skin, float scale, float fit);
    // What a menu result does on a screen whose free area is `free`: a skin,
    // a size (fitted to the area, the chosen size stored), or nothing.
    void chooseViewItem(int result, juce::Rectangle<int> free);
    // Makes `skin` current everywhere: colours, the pad panel reopened in
    // it, the layout, the stored choice and a repaint of everything.
    void applySkin(vorl::karvelin::Skin skin);

    std::unique_ptr<vorl::karvelin::ui::HistoryPanel> historyPanel;
    std::unique_ptr<vorl::pad::Panel> padPanel;

    // --- dice: the RANDOM dock and the RESET panel (DiceDocks.cpp) ---
    //
    // At most one of the RANDOM dock, the RESET panel, the HISTORY panel and
    // the pad panel is open: opening one closes the others first. Each dock's
    // choices (amount, ticked keys) are kept under "random" and "reset" in
    // the settings when the dock is closed through its toggle; CLOSE and ESC
    // close it on the next pass of the message loop, never from inside the
    // dock's own handler. The roll and the reset themselves are the
    // processor's (`rollDice`, `switchOriginal`, `applyReset`); the editor
    // hands them the keys and the page in view and writes the result line.
    void toggleRandomDock();
    void toggleResetPanel();
    // What ROLL, ORIGINAL and RESET run.
    void rollRandom(const juce::StringArray& keys, float amount);
    void switchOriginal();
    void runReset(const juce::StringArray& keys);
    // The timer's RANDOM step: ORIGINAL follows the processor's memory, and
    // a learned RANDOM action opens the dock when it is closed and rolls.
    void randomTick();
    // The page the roll and the reset act on: -1 THE KARVELIN, 0..3 a wind.
    int dicePage() const;

    std::unique_ptr<vorl::karvelin::ui::RandomDock> randomDock;
    std::unique_ptr<vorl::karvelin::ui::RandomDock> resetDock;

    // --- presets: the preset menu and stepping, SAVE, the MIDI links menu ---
    //
    // Every menu is built as a `MenuList` first and shown through `openMenu`;
    // the save dialog, the question before a file is replaced and the
    // desktop's folder opener are function members too. The tests replace
    // them, so no dialog opens there; each is set by the constructor.

    using MenuList = vorl::karvelin::ui::MenuList;
    using MenuResult = std::function<void(int)>;
    using MapFiles = std::vector<vorl::MidiMap::MapFile>;

    // Shows `menu` at `target` (at the mouse when null); `result` gets the
    // chosen id, 0 when the menu was dismissed. It is not called once the
    // editor is gone.
    std::function<void(const MenuList& menu, juce::Component* target, MenuResult result)> openMenu;
    // The save dialog starting at `proposed`; `chosen` gets the file picked,
    // or the empty file when the dialog was cancelled.
    std::function<void(const juce::File& proposed, std::function<void(const juce::File&)> chosen)>
        chooseSaveFile;
    // Asks whether `existing` may be replaced.
    std::function<void(const juce::File& existing, std::function<void(bool)> answer)> confirmReplace;
    // Starts a program from its argument list, with no shell between;
    // false when it could not be started.
    std::function<bool(const juce::StringArray& arguments)> startProgram;

    // The preset key: the factory list by category, MY PRESETS and FROM
    // VORL FRESKAVI. `presetMenu` fills `files` with the files its ids
    // 1000 + k stand for; `presetChosen` performs an id against them.
    void showPresetMenu();
    MenuList presetMenu(juce::Array<juce::File>& files) const;
    void presetChosen(int id, const juce::Array<juce::File>& files);
    // A user preset or a FRESKAVI preset as one undo step. False, with
    // nothing changed, for a file that is not a readable preset.
    bool loadPresetFile(const juce::File& file);
    // < and >: the previous or next factory preset, wrapping round.
    void stepPreset(int delta);
    // The folder's preset files: regular files only, in natural order of
    // their names, at most kMaxListedPresets.
    static juce::Array<juce::File> listPresetFiles(const juce::File& folder, const juce::String& pattern);
    static constexpr int kMaxListedPresets = 1000;
    // The heading of a factory category.
    static juce::String categoryHeading(const juce::String& category);

    // SAVE: the save dialog over the user preset folder, then `saveChosen`.
    void savePreset();
    // The file the dialog proposes for `presetName`: in `folder`, with the
    // characters no file name may hold replaced and no leading dot.
    static juce::File proposedPresetFile(const juce::File& folder, const juce::String& presetName);
    // The chosen file with the ".karvelin" extension; a name that is blank
    // (or nothing but an extension) gives the empty file.
    static juce::File presetFileFor(const juce::File& chosen);
    // Writes the preset to the file the dialog gave, asking first when the
    // extension made it name another file that exists.
    void saveChosen(const juce::File& chosen);
    // Writes the preset tree under the file's name; says what happened.
    bool writePreset(const juce::File& file);
    std::unique_ptr<juce::FileChooser> saveChooser;

    // The MIDI key: cancels an armed learn, else shows the MIDI links menu.
    // `midiLinksMenu` fills `maps` with the controller maps its ids
    // 2010 + j stand for; `midiLinkChosen` performs an id against them.
    void showMidiLinks();
    MenuList midiLinksMenu(MapFiles& maps) const;
    void midiLinkChosen(int id, const MapFiles& maps);
    void showControllersFolder();
    static constexpr int kMaxListedLinks = 48;
    static constexpr int kMaxMenuMaps = 280;
    // The opener last started; asked once more before the next one starts,
    // so a finished one does not stay behind as a zombie.
    std::unique_ptr<juce::ChildProcess> folderOpener;

private:
    // --- layout: helpers ---
    // Escape: the first state of the chain that holds is undone.
    void escape();

    // --- presets: helpers ---
    // Sets `openMenu`, `chooseSaveFile`, `confirmReplace` and `startProgram`
    // to the real menu, dialogs and process start.
    void buildPresetSeams();
    void sayMidiSettings();

    void timerCallback() override;
    void buildTopBar();
    void buildViews();
    void buildKarvelinPage();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VorlKarvelinEditor)
};
