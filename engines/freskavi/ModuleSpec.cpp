/*
 * Builds the table of module specifications and answers questions about it. makeSpecs appends one
 * row per module type in the order of the enum values, so a type's number is also its index in the
 * vector, and specs() keeps the result in a static filled on the first call. Lookups clamp type
 * and knob before they index, so a stray number lands on an existing record. The two knob maps
 * share the exponent from knobPower, one raising to it and the other undoing it. Role and category
 * names turn an outside value into an empty text, while the OSC label functions clamp the mode.
 */
#include "engines/freskavi/ModuleSpec.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace vorl::freskavi
{
namespace
{

constexpr KnobKind cont = kKnobContinuous;
constexpr KnobKind integer = kKnobInteger;
constexpr KnobKind onOff = kKnobOnOff;

// The row helper for knobs that are not choices. Its numbers go in the order minimum, maximum,
// default, centre; they are all floats, so two swapped values would still compile.
KnobSpec knob(const char* name, float min, float max, float def, float centre, KnobKind kind,
              const char* unit = "", const char* help = "")
{
    // Filled by position, so this list has to follow the field order of KnobSpec. The seventh
    // place is choices, left blank here because only choice() supplies names.
    return {name, min, max, def, centre, kind, "", unit, help};
}

// The range of a choice knob follows from its names, so the rows cannot drift
// out of step with the lists.
KnobSpec choice(const char* name, float def, const char* names)
{
    // Names are separated rather than ended by bars, so there is one more name than there are
    // bars: "LINEAR|EXP" has one bar, counts 2 and gets a maximum of 1.
    int count = 1;
    for (const char* c = names; *c != '\0'; ++c)
        count += (*c == '|') ? 1 : 0;

    // Fields not set below keep their defaults. The centre stays 0, which has no effect because
    // knobPower looks at it only for continuous knobs.
    KnobSpec k;
    k.name = name;
    k.min = 0.0f;
    // A list with a single name gets an empty range, 0 to 0, and modToKnob answers 0 for it before
    // it would divide by that range.
    k.max = count < 2 ? 0.0f : static_cast<float>(count - 1);
    // The default is an index into the names, counted from 0: the 4 given for CLOCK's RATE selects
    // "1/16". Adding a name in front of it would silently select another one.
    k.def = def;
    k.kind = kKnobChoice;
    k.choices = names;
    return k;
}

// Appends one finished row per call. It holds only a reference, so the vector must outlive the
// builder; both are locals of makeSpecs.
struct SpecBuilder
{
    std::vector<ModuleSpec>& out;

    void operator()(ModuleType type, const char* name, Category category, int width,
                    std::initializer_list<PinSpec> inputs, std::initializer_list<PinSpec> outputs,
                    const char* help, std::initializer_list<KnobSpec> knobs)
    {
        // Lookups index by type number, so a row added out of turn would give its type, and those
        // after it, another module's pins and knobs. The check runs in debug builds only.
        jassert(static_cast<int>(out.size()) == type);
        // The copies below do not check bounds: a list longer than its fixed array would write
        // past the end. The longest knob list, that of STEPS, uses 11 of the 12 slots.
        jassert(inputs.size() <= kMaxInputs && outputs.size() <= kMaxOutputs && knobs.size() <= kMaxKnobs);
        // Where jassert compiles to nothing the type has no other use in this function, and this
        // keeps the compiler from warning about it.
        juce::ignoreUnused(type);

        ModuleSpec s;
        s.name = name;
        s.category = category;
        s.help = help;
        s.numInputs = static_cast<int>(inputs.size());
        s.numOutputs = static_cast<int>(outputs.size());
        s.numKnobs = static_cast<int>(knobs.size());
        // Only the listed entries are overwritten. The remaining places keep the blank records
        // that the default construction of s gave them.
        std::copy(inputs.begin(), inputs.end(), s.inputs.begin());
        std::copy(outputs.begin(), outputs.end(), s.outputs.begin());
        std::copy(knobs.begin(), knobs.end(), s.knobs.begin());
        s.width = width;
        out.push_back(s);
    }
};

std::vector<ModuleSpec> makeSpecs()
{
    std::vector<ModuleSpec> specs;
    // Room for every row at once, so the vector never moves its rows while it grows.
    specs.reserve(kNumModuleTypes);
    SpecBuilder add{specs};

    constexpr PinKind audio = kPinAudio;
    constexpr PinKind pitch = kPinPitch;
    constexpr PinKind control = kPinControl;
    constexpr PinKind gate = kPinGate;

    // One entry per module type, laid out as the module reads: inputs, outputs,
    // help text, knobs.
    // clang-format off
    add(kOsc, "OSC", kCategorySources, 2,
        { { "PITCH", pitch }, { "MOD", audio }, { "SYNC", gate }, { "SHAPE", control } },
        { { "OUT", audio } },
        "The oscillator the front panel plays. MODE: ANALOG (saw, pulse, triangle, sine, morph), TABLE (eight "
        "home-made tables, SHAPE scans them), SAMPLE (a sound you load, or the built-in snow), FM (two operators)",
        {
            choice("MODE", 0, "ANALOG|TABLE|SAMPLE|FM"),
            knob("WAVE", 0, 7, 0, 0, integer, "",
                 "What it plays: in ANALOG the wave, in TABLE the table, in SAMPLE how it loops, in FM the ratio"),
            knob("PITCH", -36, 36, 0, 0, cont, "st"),
            knob("FINE", -100, 100, 0, 0, cont, "ct"),
            knob("SHAPE", 0, 1, 0.5f, 0, cont, "",
                 "ANALOG: the pulse width or the morph; TABLE: the scan; SAMPLE: where it starts; FM: the "
                 "modulator's feedback"),
            knob("DETUNE", 0, 1, 0, 0, cont, "", "A second copy, detuned: wider and slower beating as it turns"),
            knob("MOD", 0, 1, 0, 0, cont, "",
                 "ANALOG: hard SYNC; TABLE: WARP; SAMPLE: the loop's length; FM: the depth"),
            knob("LEVEL", 0, 1, 0.8f, 0, cont),
        });

    // The order of the knobs is a contract: stepNoise reads COLOUR as knob 0 and LEVEL as knob 1,
    // by position and not by name. LEVEL starts at 0, so a new module puts out silence and draws
    // no random numbers until it is turned up.
    add(kNoise, "NOISE", kCategorySources, 1,
        {},
        { { "OUT", audio } },
        "Noise: white to dark",
        {
            knob("COLOUR", 0, 1, 0.3f, 0, cont),
            knob("LEVEL", 0, 1, 0, 0, cont),
        });

    // stepSine reads these five knobs and two inputs by position. With KEY off, nothing patched
    // and PITCH and FINE at 0 the sum is 60 semitones, about 261.6 Hz. PM at 0.5 makes an input of
    // 1 shift the phase by half a cycle.
    add(kSine, "SINE", kCategorySources, 1,
        { { "PITCH", pitch }, { "PM", audio } },
        { { "OUT", audio } },
        "A plain sine with a phase input: patch one into another for FM, or slow it down for a modulation",
        {
            knob("PITCH", -48, 48, 0, 0, cont, "st"),
            knob("FINE", -100, 100, 0, 0, cont, "ct"),
            knob("KEY", 0, 1, 1, 0, onOff, "", "On: follows the key; off: PITCH from middle C, whatever is played"),
            knob("PM", 0, 1, 0.5f, 0, cont),
            knob("LEVEL", 0, 1, 0.8f, 0, cont),
        });

    // The outputs stand in the order in which stepKeyboard fills out[0] to out[3]; moving a pin
    // here without moving it there would put the wrong label on a signal.
    add(kKeyboard, "KEYBOARD", kCategoryInOut, 1,
        {},
        { { "PITCH", pitch }, { "VEL", control }, { "GATE", gate }, { "PRESS", control } },
        "The note: its pitch (with glide, bend and the layer's octave), velocity, gate and pressure",
        {});

    add(kControls, "CONTROLS", kCategoryInOut, 1,
        {},
        { { "WHEEL", control }, { "EXPR", control }, { "MACRO 1", control }, { "MACRO 2", control } },
        "The hands: mod wheel, expression pedal and the two MACRO knobs",
        {});

    // stepConstant copies knob 0 to output 0 unchanged, so this range is also the range of the
    // signal.
    add(kConstant, "CONSTANT", kCategoryInOut, 1,
        {},
        { { "OUT", control } },
        "A fixed value",
        {
            knob("VALUE", -1, 1, 0.5f, 0, cont),
        });

    // A centre of 300 ms gives the short attacks half of the travel; a linear knob over the same
    // range would stand at about 10000 ms in the middle.
    add(kEnv, "ENV", kCategoryModulation, 1,
        { { "GATE", gate } },
        { { "ENV", control } },
        "ADSR envelope. With nothing in GATE it follows the key",
        {
            knob("ATTACK", 0.5f, 20000, 2, 300, cont, "ms"),
            knob("DECAY", 1, 20000, 400, 600, cont, "ms"),
            knob("SUSTAIN", 0, 1, 0.7f, 0, cont),
            knob("RELEASE", 1, 20000, 300, 700, cont, "ms"),
            knob("VEL", 0, 1, 0.3f, 0, cont, "", "How much the velocity sets its height"),
        });

    add(kAd, "AD", kCategoryModulation, 1,
        { { "TRIG", gate } },
        { { "ENV", control }, { "END", gate } },
        "Attack, decay. LOOP makes it cycle; a TRIG starts it again (else the key)",
        {
            knob("ATTACK", 0.5f, 20000, 5, 300, cont, "ms"),
            knob("DECAY", 1, 20000, 300, 600, cont, "ms"),
            knob("LOOP", 0, 1, 0, 0, onOff),
            knob("VEL", 0, 1, 0, 0, cont),
        });

    // SYNC has twelve names, so its values run from 0 to 11, and 0 is FREE.
    add(kLfo, "LFO", kCategoryModulation, 1,
        { { "RATE", pitch }, { "RESET", gate } },
        { { "OUT", control }, { "UNI", control } },
        "A slow wave: free (Hz) or in time with the song. AMOUNT sets how far it reaches",
        {
            choice("WAVE", 0, "SINE|TRIANGLE|SAW|RAMP|SQUARE|S&H|DRIFT"),
            knob("RATE", 0.02f, 50, 2, 2, cont, "Hz"),
            choice("SYNC", 0, "FREE|4 BAR|2 BAR|1 BAR|1/2|1/4|1/8|1/16|1/32|1/4T|1/8T|1/16T"),
            knob("AMOUNT", 0, 1, 0, 0, cont),
            knob("KEY RESET", 0, 1, 0, 0, onOff, "", "On: every note starts it at its PHASE; off: one wave for every voice"),
            knob("PHASE", 0, 1, 0, 0, cont),
        });

    add(kRandom, "RANDOM", kCategoryModulation, 1,
        {},
        { { "OUT", control } },
        "Chance: one value per NOTE, a smooth DRIFT, or a STEP at RATE",
        {
            choice("MODE", 0, "NOTE|DRIFT|STEP"),
            knob("RATE", 0.05f, 40, 1, 2, cont, "Hz"),
            knob("AMOUNT", 0, 1, 1, 0, cont),
        });

    add(kSampleHold, "S&H", kCategoryModulation, 1,
        { { "IN", control }, { "TRIG", gate } },
        { { "OUT", control } },
        "Sample and hold: takes IN each time TRIG rises",
        {});

    add(kSlew, "SLEW", kCategoryModulation, 1,
        { { "IN", control } },
        { { "OUT", control } },
        "Slows a signal down: RISE going up, FALL going down",
        {
            knob("RISE", 0, 5000, 50, 300, cont, "ms"),
            knob("FALL", 0, 5000, 50, 300, cont, "ms"),
        });

    add(kClock, "CLOCK", kCategoryLogic, 1,
        {},
        { { "GATE", gate } },
        "Gates in time with the song",
        {
            choice("RATE", 4, "1 BAR|1/2|1/4|1/8|1/16|1/32|1/4T|1/8T|1/16T|1/32T"),
            knob("WIDTH", 0.05f, 0.95f, 0.5f, 0, cont),
            knob("SWING", 0, 0.75f, 0, 0, cont),
        });

    // LENGTH is a whole number from 1 to 8. Half travel gives 1 + 7 * 0.5 = 4.5, which modFromKnob
    // rounds to 5.
    add(kSteps, "STEPS", kCategoryModulation, 2,
        { { "CLOCK", gate }, { "RESET", gate } },
        { { "OUT", control }, { "GATE", gate } },
        "Eight steps. With a CLOCK in it steps on each gate, else in time with the song at RATE",
        {
            knob("1", -1, 1, 0, 0, cont),
            knob("2", -1, 1, 0, 0, cont),
            knob("3", -1, 1, 0, 0, cont),
            knob("4", -1, 1, 0, 0, cont),
            knob("5", -1, 1, 0, 0, cont),
            knob("6", -1, 1, 0, 0, cont),
            knob("7", -1, 1, 0, 0, cont),
            knob("8", -1, 1, 0, 0, cont),
            knob("LENGTH", 1, 8, 8, 0, integer),
            choice("RATE", 4, "1 BAR|1/2|1/4|1/8|1/16|1/32|1/4T|1/8T|1/16T|1/32T"),
            knob("SLIDE", 0, 1, 0, 0, cont),
        });

    // ENV runs from -1 to 1 with its centre at 0, so half travel means no movement. CUTOFF is
    // skewed to put 900 Hz there.
    add(kFilter, "FILTER", kCategoryFilters, 2,
        { { "IN", audio }, { "CUTOFF", pitch }, { "ENV", control } },
        { { "OUT", audio } },
        "The filter the front panel plays: 12 and 24 dB, a driven LADDER, band pass, high pass, notch",
        {
            choice("TYPE", 1, "LP 12|LP 24|LADDER|BP|HP|NOTCH"),
            knob("CUTOFF", 20, 20000, 2400, 900, cont, "Hz"),
            knob("RES", 0, 1, 0.2f, 0, cont),
            knob("DRIVE", 0, 1, 0, 0, cont),
            knob("ENV", -1, 1, 0.3f, 0, cont, "", "How far the ENV input opens it: up to eight octaves either way"),
            knob("KEY", 0, 1, 0.5f, 0, cont, "", "How far it follows the key"),
            knob("VEL", 0, 1, 0.2f, 0, cont, "", "How much the velocity opens the ENV"),
        });

    add(kComb, "COMB", kCategoryFilters, 1,
        { { "IN", audio }, { "PITCH", pitch } },
        { { "OUT", audio } },
        "A comb tuned to the note: metal, strings, rooms",
        {
            knob("TUNE", -24, 24, 0, 0, cont, "st"),
            knob("FEEDBACK", -0.98f, 0.98f, 0.7f, 0, cont),
            knob("DAMP", 0, 1, 0.3f, 0, cont),
            knob("MIX", 0, 1, 0.5f, 0, cont),
        });

    add(kVowel, "VOWEL", kCategoryFilters, 1,
        { { "IN", audio }, { "VOWEL", control } },
        { { "OUT", audio } },
        "Three formants: A E I O U",
        {
            knob("VOWEL", 0, 1, 0, 0, cont),
            knob("RES", 0, 1, 0.6f, 0, cont),
            knob("MIX", 0, 1, 1, 0, cont),
        });

    add(kVca, "VCA", kCategoryShapers, 1,
        { { "IN", audio }, { "CTRL", control }, { "AM", control } },
        { { "OUT", audio } },
        "The amplifier: IN times CTRL (nothing in CTRL: open); AM moves it either way",
        {
            knob("GAIN", 0, 2, 1, 0, cont),
            choice("CURVE", 0, "LINEAR|EXP"),
        });

    add(kMix, "MIX", kCategoryShapers, 1,
        { { "1", audio }, { "2", audio }, { "3", audio }, { "4", audio } },
        { { "OUT", audio } },
        "Four in, one out",
        {
            knob("1", 0, 1, 1, 0, cont),
            knob("2", 0, 1, 1, 0, cont),
            knob("3", 0, 1, 1, 0, cont),
            knob("4", 0, 1, 1, 0, cont),
        });

    add(kXfade, "XFADE", kCategoryShapers, 1,
        { { "A", audio }, { "B", audio }, { "CV", control } },
        { { "OUT", audio } },
        "From A to B",
        {
            knob("POSITION", 0, 1, 0.5f, 0, cont),
        });

    add(kRing, "RING", kCategoryShapers, 1,
        { { "A", audio }, { "B", audio } },
        { { "OUT", audio } },
        "A times B: bells, metal",
        {
            knob("MIX", 0, 1, 1, 0, cont),
        });

    add(kFold, "FOLD", kCategoryShapers, 1,
        { { "IN", audio }, { "FOLD", control } },
        { { "OUT", audio } },
        "A wavefolder: the wave folds back on itself as it grows",
        {
            knob("FOLD", 1, 10, 2, 3, cont, "x"),
            knob("SYMMETRY", -1, 1, 0, 0, cont),
            knob("MIX", 0, 1, 1, 0, cont),
        });

    add(kDrive, "DRIVE", kCategoryShapers, 1,
        { { "IN", audio } },
        { { "OUT", audio } },
        "Saturation: SOFT, HARD, TUBE, FUZZ, then a tone",
        {
            knob("DRIVE", 0, 1, 0.4f, 0, cont),
            choice("TYPE", 0, "SOFT|HARD|TUBE|FUZZ"),
            knob("TONE", 200, 20000, 9000, 3000, cont, "Hz"),
            knob("LEVEL", 0, 1.5f, 1, 0, cont),
        });

    // BITS is a continuous knob, so it can rest on values such as 7.5. RATE shows the skew in easy
    // numbers: its centre lies (8 - 1) / (64 - 1) = 1/9 of the way up the range, and half travel
    // gives 1 + 63 / 9 = 8.
    add(kBits, "BITS", kCategoryShapers, 1,
        { { "IN", audio } },
        { { "OUT", audio } },
        "Fewer bits, a lower rate: old machines",
        {
            knob("BITS", 1, 16, 8, 0, cont),
            knob("RATE", 1, 64, 1, 8, cont, "x"),
            knob("MIX", 0, 1, 1, 0, cont),
        });

    add(kScale, "SCALE", kCategoryLogic, 1,
        { { "IN", control } },
        { { "OUT", control } },
        "Scale and offset: makes a signal bigger, smaller, upside down",
        {
            knob("SCALE", -2, 2, 1, 0, cont),
            knob("OFFSET", -1, 1, 0, 0, cont),
        });

    add(kMath, "MATH", kCategoryLogic, 1,
        { { "A", control }, { "B", control } },
        { { "OUT", control } },
        "A and B: add, take away, multiply, the smaller, the larger, how far apart",
        {
            choice("MODE", 0, "A+B|A-B|AxB|MIN|MAX|DIFF"),
        });

    add(kQuantize, "QUANTIZE", kCategoryLogic, 1,
        { { "IN", pitch } },
        { { "OUT", pitch } },
        "Pulls a pitch to a scale",
        {
            choice("SCALE", 2, "CHROMATIC|MAJOR|MINOR|DORIAN|PHRYGIAN|PENTATONIC|FIFTHS|OCTAVES"),
        });

    add(kCompare, "COMPARE", kCategoryLogic, 1,
        { { "A", control }, { "B", control } },
        { { "GATE", gate }, { "NOT", gate } },
        "High while A is above B (nothing in B: THRESHOLD)",
        {
            knob("THRESHOLD", -1, 1, 0, 0, cont),
        });

    add(kLogic, "LOGIC", kCategoryLogic, 1,
        { { "A", gate }, { "B", gate } },
        { { "OUT", gate } },
        "Gates: AND, OR, XOR, NAND, NOT A",
        {
            choice("MODE", 0, "AND|OR|XOR|NAND|NOT A"),
        });

    // With a range of 1 to 16, half travel comes to 8.5 and is rounded to 9. The minimum of 1
    // keeps a count of zero gates out of the knob's reach.
    add(kDivide, "DIVIDE", kCategoryLogic, 1,
        { { "IN", gate }, { "RESET", gate } },
        { { "OUT", gate } },
        "One gate out for every N in",
        {
            knob("DIVIDE", 1, 16, 2, 0, integer),
        });

    add(kFollow, "FOLLOW", kCategoryModulation, 1,
        { { "IN", audio } },
        { { "OUT", control } },
        "Follows a sound's level",
        {
            knob("ATTACK", 0.1f, 500, 5, 30, cont, "ms"),
            knob("RELEASE", 1, 3000, 120, 200, cont, "ms"),
            knob("GAIN", 0, 4, 1, 0, cont),
        });

    add(kDelay, "DELAY", kCategoryFilters, 1,
        { { "IN", audio }, { "TIME", control } },
        { { "OUT", audio } },
        "A short delay inside the voice: chorus, flange, a small room",
        {
            knob("TIME", 0.1f, 80, 8, 10, cont, "ms"),
            knob("FEEDBACK", -0.95f, 0.95f, 0.3f, 0, cont),
            knob("TONE", 200, 20000, 8000, 3000, cont, "Hz"),
            knob("MIX", 0, 1, 0.5f, 0, cont),
        });

    // The last row has to stay at index kNumModuleTypes - 1. A new type needs its enum value, the
    // count and a row here changed together.
    add(kOut, "OUT", kCategoryInOut, 1,
        { { "L", audio }, { "R", audio }, { "PAN", control } },
        {},
        "Where the voice leaves the patch. Nothing in R: L is both",
        {
            knob("LEVEL", 0, 1.5f, 1, 0, cont),
            knob("PAN", -1, 1, 0, 0, cont),
        });

    // clang-format on
    jassert(static_cast<int>(specs.size()) == kNumModuleTypes);
    return specs;
}

// The language runs the initialisation of a local static once, even if several threads arrive
// together. That first call allocates; later ones only hand out the same constant table, so
// references into it stay valid while the program runs.
const std::vector<ModuleSpec>& specs()
{
    static const std::vector<ModuleSpec> table = makeSpecs();
    return table;
}

const KnobSpec& knobSpec(int type, int knob)
{
    // The knob is clamped to the array, not to the number of knobs the type has. Knob 5 of
    // CONSTANT therefore gives a blank record: no name, no choices, a linear range from 0 to 1.
    return getModuleSpec(type).knobs[static_cast<size_t>(std::clamp(knob, 0, kMaxKnobs - 1))];
}

// The exponent that puts a continuous knob's centre at half travel; 1 (linear)
// for every other knob. Recomputed per call so the maps keep no state.
float knobPower(const KnobSpec& k)
{
    // A centre of 0 fails this test when the minimum is 0, which makes the knob linear. For a
    // range such as -1 to 1 it passes, but the centre is then the true middle and the exponent
    // comes out as 1. An uneven range with a negative minimum would be skewed to put 0 at half
    // travel.
    if (k.kind != kKnobContinuous || !(k.min < k.centre && k.centre < k.max))
        return 1.0f;
    // Solves fraction ^ p = 0.5, with the logarithm of 0.5 written as a number. For CUTOFF the
    // fraction is 880 / 19980 = 0.044 and p about 0.222. The test above keeps the fraction between
    // 0 and 1, so the logarithm is below zero and p is positive.
    return -0.6931472f / std::log((k.centre - k.min) / (k.max - k.min));
}

// The OSC label tables have four rows each, one per mode, and are indexed with this result.
int clampMode(int mode)
{
    return std::clamp(mode, 0, 3);
}

} // namespace

const ModuleSpec& getModuleSpec(int type)
{
    return specs()[static_cast<size_t>(std::clamp(type, 0, kNumModuleTypes - 1))];
}

juce::StringArray getChoices(int type, int knob)
{
    // Only the bar splits the text, so names with spaces or signs, such as "LP 12" or "S&H", stay
    // whole. The position in the result is the knob's value.
    return juce::StringArray::fromTokens(knobSpec(type, knob).choices, "|", "");
}

juce::StringArray getOscWaveNames(int mode)
{
    // Rows are OSC modes, columns the values 0 to 7 of WAVE. SAMPLE has only four ways of looping
    // and lists them twice, so that the upper half of the knob has labels too.
    static const char* const names[4][8] = {
        {"SAW", "PULSE", "TRIANGLE", "SINE", "MORPH", "SAW x2", "SQUARE x2", "SUPER"},
        {"HARMONIC", "HOLLOW", "THROAT", "NARROW", "UNDERTONE", "ASH", "RESO", "STEPS"},
        {"LOOP", "ONE SHOT", "REVERSE", "PENDULUM", "LOOP", "ONE SHOT", "REVERSE", "PENDULUM"},
        {"1 : 0.5", "1 : 1", "1 : 1.5", "1 : 2", "1 : 3", "1 : 4", "1 : 7", "1 : 9"},
    };
    return juce::StringArray(names[clampMode(mode)], 8);
}

juce::String getOscShapeName(int mode)
{
    return kOscShapeNames[clampMode(mode)];
}

juce::String getOscModName(int mode)
{
    return kOscModNames[clampMode(mode)];
}

juce::String getRoleName(int role)
{
    // Listed in the order of the Role values. kRoleNone is -1 and fails the test below, so it
    // gives an empty text instead of an index in front of the array.
    static const char* const names[kNumRoles] = {"KEYBOARD", "OSC", "NOISE", "FILTER", "FILTER ENV",
                                                 "AMP ENV",  "VCA", "LFO",   "OUT"};
    return role >= 0 && role < kNumRoles ? juce::String(names[role]) : juce::String();
}

juce::String getCategoryName(int category)
{
    static const char* const names[kNumCategories] = {"SOURCES", "MODULATION", "FILTERS",
                                                      "SHAPERS", "LOGIC",      "IN / OUT"};
    return category >= 0 && category < kNumCategories ? juce::String(names[category]) : juce::String();
}

// Scales the value to a fraction of the range and raises it to the knob's exponent. FILTER's
// CUTOFF at 900 Hz is 0.044 of the way up, and 0.044 ^ 0.222 gives 0.5.
float modToKnob(int type, int knob, float value)
{
    const KnobSpec& k = knobSpec(type, knob);
    // Guards the division below against a range of zero width.
    if (!(k.min < k.max))
        return 0.0f;

    const float p = knobPower(k);
    // The inner clamp holds the value to the knob's range; the outer one removes what float
    // rounding may add at the ends, so pow never gets a negative base.
    float t = std::clamp((std::clamp(value, k.min, k.max) - k.min) / (k.max - k.min), 0.0f, 1.0f);
    if (p != 1.0f)
        t = std::pow(t, p);
    return t;
}

// The way back from modToKnob: a position of 0.5 on CUTOFF becomes 0.5 ^ (1 / 0.222) = 0.044, and
// 20 + 19980 * 0.044 is about 900 Hz.
float modFromKnob(int type, int knob, float position)
{
    const KnobSpec& k = knobSpec(type, knob);
    const float p = knobPower(k);

    float x = std::clamp(position, 0.0f, 1.0f);
    // Position 0 has no finite logarithm, so it skips the curve and gives exactly the minimum. An
    // exponent of 1 skips it as well, which spares linear knobs the rounding of log and exp.
    if (x > 0.0f && p != 1.0f)
        x = std::exp(std::log(x) / p);

    const float v = k.min + (k.max - k.min) * x;
    // Stepped knobs snap to the nearest whole value. FILTER's TYPE at half travel is 2.5, rounded
    // to 3, which is BP. The first and last choices get half as much travel as those between them.
    return k.kind == kKnobContinuous ? v : std::round(v);
}

} // namespace vorl::freskavi
