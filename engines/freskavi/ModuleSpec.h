#pragma once

// The vocabulary of the winds' modular engine: the 33 module types, the six
// categories the rack editor files them under, the nine front-panel roles, and
// one read-only specification per type (pins, knobs with their ranges and
// defaults, width on the rack grid). Everything that makes, stores, compiles,
// renders or draws a module reads these specifications; nothing writes them.
//
// The table is built once on first use (in practice while the processor builds
// its default rack on the message thread). After that every lookup and both
// knob maps are read-only, allocation-free and safe on the audio thread, except
// the functions returning juce::String / juce::StringArray, which allocate and
// belong to the message thread.

#include <juce_core/juce_core.h>

#include <array>

namespace vorl::freskavi
{

// Value = index of the type's specification. Kept unscoped so stored ints
// convert without ceremony; every lookup clamps to 0..32.
enum ModuleType : int
{
    kOsc = 0,
    kNoise = 1,
    kSine = 2,
    kKeyboard = 3,
    kControls = 4,
    kConstant = 5,
    kEnv = 6,
    kAd = 7,
    kLfo = 8,
    kRandom = 9,
    kSampleHold = 10,
    kSlew = 11,
    kClock = 12,
    kSteps = 13,
    kFilter = 14,
    kComb = 15,
    kVowel = 16,
    kVca = 17,
    kMix = 18,
    kXfade = 19,
    kRing = 20,
    kFold = 21,
    kDrive = 22,
    kBits = 23,
    kScale = 24,
    kMath = 25,
    kQuantize = 26,
    kCompare = 27,
    kLogic = 28,
    kDivide = 29,
    kFollow = 30,
    kDelay = 31,
    kOut = 32
};

constexpr int kNumModuleTypes = 33;

enum Category : int
{
    kCategorySources = 0,
    kCategoryModulation = 1,
    kCategoryFilters = 2,
    kCategoryShapers = 3,
    kCategoryLogic = 4,
    kCategoryInOut = 5
};

constexpr int kNumCategories = 6;

// A patch holds at most one module per role; the winds' front-panel controls
// reach their module through it.
enum Role : int
{
    kRoleNone = -1,
    kRoleKeyboard = 0,
    kRoleOsc = 1,
    kRoleNoise = 2,
    kRoleFilter = 3,
    kRoleFilterEnv = 4,
    kRoleAmpEnv = 5,
    kRoleVca = 6,
    kRoleLfo = 7,
    kRoleOut = 8
};

constexpr int kNumRoles = 9;

// Describes the signal only; any output may feed any input.
enum PinKind : int
{
    kPinAudio = 0,
    kPinPitch = 1,
    kPinControl = 2,
    kPinGate = 3
};

enum KnobKind : int
{
    kKnobContinuous = 0,
    kKnobChoice = 1, // index into the knob's choice names
    kKnobOnOff = 2,  // 0 or 1
    kKnobInteger = 3 // whole numbers from min to max
};

constexpr int kMaxInputs = 4;
constexpr int kMaxOutputs = 4;
constexpr int kMaxKnobs = 12;

// All texts are literals with static lifetime; a module record owns nothing.
struct PinSpec
{
    const char* name = "";
    PinKind kind = kPinAudio;
};

struct KnobSpec
{
    const char* name = "";
    float min = 0.0f;
    float max = 1.0f;
    float def = 0.0f;
    // For a continuous knob with min < centre < max, the value at half travel;
    // 0 otherwise.
    float centre = 0.0f;
    KnobKind kind = kKnobContinuous;
    const char* choices = ""; // choice names joined by "|", index order
    const char* unit = "";
    const char* help = "";
};

struct ModuleSpec
{
    const char* name = "";
    Category category = kCategorySources;
    const char* help = "";
    int numInputs = 0;
    int numOutputs = 0;
    int numKnobs = 0;
    std::array<PinSpec, kMaxInputs> inputs{};
    std::array<PinSpec, kMaxOutputs> outputs{};
    std::array<KnobSpec, kMaxKnobs> knobs{}; // slots from numKnobs on are blank
    int width = 1;                           // rack grid columns, 1 or 2
};

// Labels of the OSC knobs "SHAPE" and "MOD" under each OSC mode
// (ANALOG, TABLE, SAMPLE, FM).
inline constexpr const char* kOscShapeNames[4] = {"SHAPE", "SCAN", "START", "FEEDBACK"};
inline constexpr const char* kOscModNames[4] = {"SYNC", "WARP", "LENGTH", "DEPTH"};

// Specification of a type (clamped to 0..32); builds the table on first call.
const ModuleSpec& getModuleSpec(int type);

// Choice names of one knob (type clamped to 0..32, knob to 0..11); empty for a
// knob without choices.
juce::StringArray getChoices(int type, int knob);

// The eight labels of the OSC knob "WAVE" under OSC mode `mode` (clamped 0..3).
juce::StringArray getOscWaveNames(int mode);
juce::String getOscShapeName(int mode);
juce::String getOscModName(int mode);

// Display names; a value outside the table gives an empty text.
// Taking int lets a caller pass kRoleNone (-1) or a raw stored value.
juce::String getRoleName(int role);
juce::String getCategoryName(int category);

// 0..1 position of a module knob value: linear, or skewed so that a continuous
// knob's centre sits at 0.5. Never rounds.
float modToKnob(int type, int knob, float value);

// Module knob value of a 0..1 position; choice, on/off and integer knobs come
// back as whole numbers (halves away from zero).
float modFromKnob(int type, int knob, float position);

} // namespace vorl::freskavi
