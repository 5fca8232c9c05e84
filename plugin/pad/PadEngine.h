#pragma once

// The VORL PAD engine: an XY pad of four axes (X, Y, Z, W), each an
// automatable parameter of the processor, that moves other parameters, its
// targets. In axis mode each axis drives a target of its own; in corner mode
// X and Y place a point in the square and each corner pulls its target up (or
// down) by how near the point is. The drive moves X and Y along a shape in
// time with the song.
//
// The whole configuration lives in the child `PAD` of the parameter tree's
// state, so it travels with the plug-in state and user presets and follows
// undo; the engine keeps no copy of it. A replaced state (a loaded state or
// preset) reaches the engine as a redirected tree.
//
// Threads. An axis parameter may change on any thread (host automation and
// learned MIDI links change it inside the audio block): `parameterChanged`
// then only raises that axis's atomic dirty flag. Everything else runs on the
// message thread: the getters (which may add the PAD node, so never on the
// audio thread), the template file, and the 16 ms tick, which moves the
// targets of the axes marked since the last tick, times out touches, runs the
// drive and lowers the application's always-on-top windows while it is
// inactive. The processor's audio block stores `bpm`, `ppq` and `playing`
// once per block; the tick reads whatever the last block stored.
//
// The members are open, as the engines' records are: the pad panel reads the
// touch and drive state and sets `handDown` and `quiet`.

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

namespace vorl::pad
{

inline constexpr int kNumAxes = 4;

// One set of pad targets. Targets are parameter ids, never indices; an empty
// id is no target.
struct Template
{
    juce::String name;
    bool corners = false;                      // corner mode instead of axis mode
    std::array<juce::String, kNumAxes> axis;   // targets of X, Y, Z, W
    std::array<juce::String, kNumAxes> corner; // targets of corners 0..3
    std::array<bool, kNumAxes> down{};         // corner i pushes its target towards 0

    bool operator==(const Template&) const = default;
};

// "X", "Y", "Z", "W" for axes 0..3 (clamped).
juce::String axisLetter(int axis);

// Drive rates ("rate" 0..5, clamped): quarter notes per cycle and the names
// "1/4" .. "8 BARS". A bar is always four quarter notes.
double driveBeats(int rate);
juce::String driveRateName(int rate);

// Drive shapes ("shape"); any other value drives as CIRCLE.
enum DriveShape
{
    circle = 0,
    figure8 = 1,
    sweep = 2,
    bounce = 3,
    square = 4,
    drift = 5
};
// User templates in the template file: each is a menu line, so a file holds
// and gives at most this many (the first ones).
inline constexpr std::size_t kMaxUserTemplates = 256;

inline constexpr int kNumDriveShapes = 6;
inline constexpr int kNumDriveRates = 6;
juce::String driveShapeName(int shape);

// The point of `shape` at `phase` (cycles) on a path of `size` around
// (cx, cy), each coordinate clamped to 0..1. DRIFT needs the engine's state:
// here it draws as CIRCLE.
juce::Point<float> drivePoint(int shape, double phase, float size, float cx, float cy);

class Engine final : public juce::Timer,
                     public juce::AudioProcessorValueTreeState::Listener,
                     public juce::ValueTree::Listener
{
public:
    // What the processor hands the engine at construction.
    struct Setup
    {
        std::vector<juce::RangedAudioParameter*> targets; // a pad target is a position in this list
        std::function<juce::String(int)> sectionOf;       // target position -> section name
        std::vector<Template> templates;                  // the factory templates
        juce::File userFile;                              // "Pad Templates.xml"
        bool offerRandom = false;                         // the pad panel offers RANDOM
        juce::String idPrefix;                            // axis ids: prefix + "X", "Y", "Z", "W"
    };

    // The tick's time sources and its question whether the application is
    // active; tests put fake ones in.
    struct Clock
    {
        std::function<juce::uint32()> millis = [] { return juce::Time::getMillisecondCounter(); };
        std::function<double()> hiResMillis = [] { return juce::Time::getMillisecondCounterHiRes(); };
        std::function<bool()> appActive = [] { return juce::Process::isForegroundProcess(); };
    };

    // A target of the open touch and its normalised value when it began.
    struct Touched
    {
        int target = -1;
        float start = 0.0f;
    };

    static constexpr int kTickMs = 16;
    static constexpr juce::uint32 kTouchTimeoutMs = 401; // a touch ends 401 ms after the last move
    static constexpr float kAxisEpsilon = 1.0e-6f;

    // Finds the four axis parameters and listens to them, gives an
    // unconfigured PAD node the first template, listens to the tree and
    // starts the 16 ms tick.
    Engine(juce::AudioProcessorValueTreeState& state, Setup setup);
    ~Engine() override;

    // --- the tick and the listeners (PadMotion.cpp) ---
    void timerCallback() override;
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeRedirected(juce::ValueTree& tree) override;
    // Any thread: marks the axis; no lock, no allocation, no tree access.
    void parameterChanged(const juce::String& parameterID, float newValue) override;

    // Opens a touch: begins the gestures of the present targets (nothing while
    // one is open).
    void beginTouch();
    // Ends the open touch: ends the gestures in the order they began.
    void endTouch();
    // Switches the drive (one undoable change; nothing when it already is so).
    void setDrive(bool on);

    // --- the PAD node (PadEngine.cpp) ---
    bool isOn();
    bool isCorners();
    bool isDriveOn();
    bool isHold();
    int driveShape();
    int driveRate();
    float driveSize();
    juce::String templateName();

    // Target positions (-1: none) named by "t" + i, "c" + i; axis 0..3 only.
    int axisTarget(int i);
    int cornerTarget(int i);
    bool cornerDown(int i);
    int target(int i); // the corner's in corner mode, else the axis's

    // Sets one PAD property through the state's undo manager, so it joins the
    // transaction the caller has open.
    void set(const juce::String& key, const juce::var& value);
    void setHold(bool hold);
    // Writes the template's mode, targets, push-down flags and name (ids as
    // they are), undoable or not; ends an open touch first.
    void applyTemplate(const Template& t, bool undoable);
    // Gives a PAD node without "t0" and "c0" the first factory template,
    // without an undo step.
    void ensureSetup();

    // The user's templates in `userFile`, read anew on every call, at most
    // kMaxUserTemplates; a missing or unreadable file gives none.
    std::vector<Template> userTemplates() const;
    // Replaces `userFile` with the list, its first kMaxUserTemplates (folder
    // made first); a failure is not reported.
    void writeUserTemplates(const std::vector<Template>& list) const;

    // The display text of target `position` at normalised `value`, with its
    // unit once; empty for a position outside `targets`.
    juce::String valueText(int position, float value) const;

    // The first PAD child of the state's tree, created without undo when
    // missing.
    juce::ValueTree node();

    // --- members ---
    juce::AudioProcessorValueTreeState& state;
    const std::vector<juce::RangedAudioParameter*> targets;
    const std::function<juce::String(int)> sectionOf;
    const std::vector<Template> templates;
    const juce::File userFile;
    const bool offerRandom;
    const juce::String idPrefix;

    std::array<juce::String, kNumAxes> axisIds; // idPrefix + letter
    std::array<juce::RangedAudioParameter*, kNumAxes> axisParams{};
    std::array<std::atomic<bool>, kNumAxes> axisDirty{};
    std::array<float, kNumAxes> axisSeen{};

    bool touching = false;
    bool handDown = false;
    std::atomic<bool> quiet{false};
    std::atomic<bool> redirected{false};
    juce::Point<float> touchStart{0.5f, 0.5f};
    std::vector<Touched> touched;
    juce::uint32 lastMoveMs = 0;
    int revision = 0;

    // Written by the audio block once per block (relaxed stores).
    std::atomic<double> bpm{120.0};
    std::atomic<double> ppq{0.0};
    std::atomic<bool> playing{false}; // follow the song position

    juce::Point<float> driveCentre{0.5f, 0.5f};
    double drivePhase = 0.0;
    double lastTickMs = 0.0;
    int driftSegment = -1;
    juce::Point<float> driftFrom;
    juce::Point<float> driftTo;
    juce::Random random;

    // Whether the tick found the application inactive and lowered its
    // windows through `windowLowering`: called with true once when the
    // application goes to the background, with false once when it is active
    // again. The plug-in's entry point sets it (plugin/entry/WindowLowering.h),
    // so this library walks no desktop; empty, the tick lowers nothing.
    bool lowered = false;
    std::function<void(bool lower)> windowLowering;

    Clock clock;

    // The processor's lock around its state changes: a host may replace the
    // state from a thread of its own while holding it. The tick only tries
    // it and, when it is busy, leaves its work to the next tick. Null: none.
    juce::CriticalSection* stateLock = nullptr;

private:
    void tick();
    // The axis's normalised value; 0 for a missing parameter.
    float axisValue(int axis) const;
    int resolve(const juce::Identifier& key);
    bool readBool(const juce::Identifier& key, bool fallback);
    int readInt(const juce::Identifier& key, int fallback);
    void moveTargets(const std::array<bool, kNumAxes>& moved);
    void drive(double dt);
    juce::Point<float> driftPoint(double phase, float size);
    void lowerWindows();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Engine)
};

} // namespace vorl::pad
