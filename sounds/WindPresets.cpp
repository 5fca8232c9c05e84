/*
 * Writes 42 finished sounds into a vector once and hands out a reference to it. Each entry is a
 * block of its own: a builder gives it the neutral values and racks, assignments into `values`
 * change the front-panel figures, builder calls add modules, cables and morph targets to a patch,
 * and `keep` copies the result to the end of the list. What a block doesn't write stays at the
 * table default, so a changed default reaches the entries that leave that value alone.
 */
#include "sounds/WindPresets.h"

#include "sounds/WindBuilder.h"

namespace vorl::freskavi
{
namespace
{

// First value of each wind: a wind value is written as `v[sur + slotCutoff]`.
constexpr size_t norte = 0;
// The four winds lie one after another in the value block, `kSlotsPerWind` apart, so `sur +
// slotCutoff` is the second wind's cutoff. The shared echo and space values are written by their
// param index alone, with no wind offset.
constexpr size_t sur = kSlotsPerWind;
constexpr size_t oriente = 2 * kSlotsPerWind;
constexpr size_t poniente = 3 * kSlotsPerWind;

// Ids of the default patch's modules, which every entry starts from.
constexpr int keyboardId = 1;
// These ids hold in each of the four patches, as all start as default ones, so the same `outId`
// works while `layer` changes. A module added later is known by the id that `add` returns.
constexpr int lfoId = 2;
constexpr int oscId = 3;
constexpr int filterEnvId = 5;
constexpr int filterId = 6;
constexpr int vcaId = 8;
constexpr int outId = 9;

// Frequently written choice values.
enum : int
{
    // Values for slotVoiceMode. These enums are unscoped, so a name converts to the float the
    // value block holds without a cast. A wind set to `mono` or `legato` in this list also has
    // slotVoices at 1.
    mono = 1,
    legato = 2
};
enum : int
{
    // Values for slotOscMode. The mode decides what slotOscWave means: wave 3 is SINE in analog,
    // NARROW in table, PENDULUM in sample and the ratio 1 : 2 in fm. Changing the mode alone
    // therefore also changes which sound the wave number picks.
    analog = 0,
    table = 1,
    sample = 2,
    fm = 3
};
enum : int
{
    lp12 = 0,
    ladder = 2,
    bandPass = 3,
    highPass = 4
};
enum : int
{
    // Values for slotLfoDest. Position 1 is the pitch and is not named here, since no entry writes
    // it; an entry that leaves the destination out keeps the table default.
    destOff = 0,
    destCutoff = 2,
    destShape = 3,
    destAmp = 4,
    destPan = 5
};
enum : int
{
    bucket = 2
};
enum : int
{
    // Values for paramSpaceType. Entry 17, described as in a hall, leaves the type unwritten and
    // so depends on the default.
    hall = 0,
    room = 1,
    plate = 2,
    cloud = 5
};

// The blocks run in the order of the numbers in their comments, and those numbers are the vector's
// indices. A sound inserted in the middle shifts the ones behind it for whoever addresses them by
// number.
std::vector<Preset> build()
{
    std::vector<Preset> presets;
    // Room for entries 0 to 41. It only saves reallocations: a 43rd would still be added
    // correctly.
    presets.reserve(42);
    // Copies just the `Preset` part of the builder; `layer` is a building aid and is dropped. The
    // copy is taken at the moment of the call, so a change to `b` after `keep` would be lost, and
    // a block without the call would leave no entry.
    const auto keep = [&presets](const B& b) { presets.push_back(static_cast<const Preset&>(b)); };

    // 0: the starting sound itself.
    {
        // No change follows, so this entry is exactly what the constructor makes: table defaults
        // and four untouched default patches.
        B b("INIT", "INIT");
        keep(b);
    }

    // ---- PAD ----------------------------------------------------------------

    // 1: a wide detuned saw pad under a glassy table an octave up; the wheel
    // opens NORTE's filter.
    {
        B b("Nieve Sobre Volcan", "PAD");
        auto& v = b.values;
        v[norte + slotLevel] = 0.42f;
        v[norte + slotPan] = -0.3f;
        v[norte + slotVoices] = 16;
        v[norte + slotUnison] = 2;
        v[norte + slotUniDetune] = 0.3f;
        v[norte + slotOscDetune] = 0.35f;
        v[norte + slotCutoff] = 900;
        v[norte + slotRes] = 0.15f;
        v[norte + slotFltEnv] = 0.25f;
        v[norte + slotFA] = 800;
        v[norte + slotFD] = 2500;
        v[norte + slotFS] = 0.6f;
        v[norte + slotFR] = 2500;
        v[norte + slotAA] = 900;
        v[norte + slotAD] = 1500;
        v[norte + slotAS] = 0.9f;
        v[norte + slotAR] = 2800;
        v[norte + slotLfoRate] = 0.3f;
        v[norte + slotLfoDest] = destCutoff;
        v[norte + slotLfoAmount] = 0.15f;
        // This switch is what makes SUR's figures below heard, since the neutral sound has NORTE
        // alone on. The two winds mirror each other in pan, -0.3 and 0.3.
        v[sur + slotOn] = 1;
        v[sur + slotLevel] = 0.3f;
        v[sur + slotPan] = 0.3f;
        v[sur + slotOctave] = 1;
        v[sur + slotOscMode] = table;
        v[sur + slotOscWave] = 3; // NARROW
        v[sur + slotOscShape] = 0.3f;
        v[sur + slotOscDetune] = 0.2f;
        v[sur + slotCutoff] = 3500;
        v[sur + slotRes] = 0.1f;
        v[sur + slotFltEnv] = 0.1f;
        v[sur + slotFltKey] = 0.3f;
        v[sur + slotFA] = 1500;
        v[sur + slotFD] = 3000;
        v[sur + slotFS] = 0.5f;
        v[sur + slotFR] = 3000;
        v[sur + slotAA] = 1500;
        v[sur + slotAS] = 0.85f;
        v[sur + slotAR] = 3500;
        v[sur + slotLfoRate] = 0.15f;
        v[sur + slotLfoDest] = destShape;
        v[sur + slotLfoAmount] = 0.2f;
        b.layer = 0;
        // The arguments are role, group, knob, range: group 0 is the wheel and knob 1 the filter's
        // cutoff. The module is looked up in the patch of `layer`, so the layer is set first; if
        // the role were missing there, no target would be recorded and nothing would tell.
        b.morphRole(kRoleFilter, 0, 1, 0.3f);
        keep(b);
    }

    // 2: a small, cold room of narrow tables whose scan drifts.
    {
        B b("Cuarto Frio", "PAD");
        auto& v = b.values;
        v[norte + slotLevel] = 0.4f;
        v[norte + slotOscMode] = table;
        v[norte + slotOscWave] = 3; // NARROW
        v[norte + slotOscShape] = 0.35f;
        v[norte + slotOscDetune] = 0.25f;
        v[norte + slotOscMod] = 0.15f;
        v[norte + slotCutoff] = 2200;
        v[norte + slotRes] = 0.25f;
        v[norte + slotFltEnv] = 0.15f;
        v[norte + slotFltKey] = 0.4f;
        v[norte + slotFA] = 400;
        v[norte + slotFD] = 2000;
        v[norte + slotFS] = 0.5f;
        v[norte + slotFR] = 1500;
        v[norte + slotAA] = 350;
        v[norte + slotAD] = 1200;
        v[norte + slotAS] = 0.85f;
        v[norte + slotAR] = 1600;
        v[norte + slotLfoWave] = 1; // TRIANGLE
        v[norte + slotLfoRate] = 0.25f;
        // On a TABLE oscillator the shape is the place in the table, so an LFO sent there moves
        // the scan and not a waveform's outline.
        v[norte + slotLfoDest] = destShape;
        v[norte + slotLfoAmount] = 0.3f;
        // No entry writes paramSpaceOn as 1: a sound with a space relies on the switch being on by
        // default, and the dry ones turn it off.
        v[paramSpaceType] = room;
        v[paramSpaceSize] = 0.45f;
        v[paramSpaceDecay] = 1.6f;
        keep(b);
    }

    // 3: the built-in snow looped slowly under a soft triangle an octave down,
    // both in a cloud.
    {
        B b("Ventisca Lenta", "PAD");
        auto& v = b.values;
        v[norte + slotLevel] = 0.58f;
        v[norte + slotPan] = -0.2f;
        // No wave is written with the mode, so the sample plays in the way the default position
        // stands for; entry 20 picks PENDULUM instead.
        v[norte + slotOscMode] = sample;
        v[norte + slotOscShape] = 0.2f;
        v[norte + slotOscMod] = 0.6f;
        v[norte + slotNoiseColour] = 0.6f;
        v[norte + slotNoiseLevel] = 0.15f;
        v[norte + slotCutoff] = 3000;
        v[norte + slotFltEnv] = 0.1f;
        v[norte + slotAA] = 1200;
        v[norte + slotAS] = 0.9f;
        v[norte + slotAR] = 3000;
        v[norte + slotLfoRate] = 0.1f;
        v[norte + slotLfoDest] = destCutoff;
        v[norte + slotLfoAmount] = 0.2f;
        v[sur + slotOn] = 1;
        v[sur + slotLevel] = 0.33f;
        v[sur + slotPan] = 0.2f;
        v[sur + slotOctave] = -1;
        v[sur + slotOscWave] = 2; // TRIANGLE
        v[sur + slotOscDetune] = 0.3f;
        v[sur + slotCutoff] = 1200;
        v[sur + slotFltEnv] = 0;
        v[sur + slotAA] = 2000;
        v[sur + slotAD] = 2000;
        v[sur + slotAS] = 0.9f;
        v[sur + slotAR] = 3500;
        v[sur + slotLfoRate] = 4.5f;
        v[sur + slotLfoAmount] = 0.05f;
        v[paramSpaceType] = cloud;
        v[paramSpaceSize] = 0.8f;
        v[paramSpaceDecay] = 6;
        v[paramSpaceLevel] = 0.3f;
        // Filter releases equal to the amp releases, 3000 and 3500, let both envelopes fall
        // together once the key is up. The place of these lines in the block does not matter, as
        // each writes an index of its own.
        v[norte + slotFR] = 3000;
        v[sur + slotFR] = 3500;
        keep(b);
    }

    // 4: a dark unison of narrow pulses, the filter drifting.
    {
        B b("Hielo Negro", "PAD");
        auto& v = b.values;
        v[norte + slotVoices] = 16;
        v[norte + slotUnison] = 3;
        // Two separate widths are at work: this one spreads the three stacked voices, while
        // slotOscDetune below acts within the oscillator.
        v[norte + slotUniDetune] = 0.15f;
        v[norte + slotOscWave] = 1; // PULSE
        v[norte + slotOscShape] = 0.3f;
        v[norte + slotOscDetune] = 0.2f;
        v[norte + slotCutoff] = 600;
        v[norte + slotRes] = 0.35f;
        v[norte + slotFltEnv] = 0.2f;
        // Longer than the amp's attack of 1200, so the brightness is still rising when the level
        // has reached its peak.
        v[norte + slotFA] = 1500;
        v[norte + slotFD] = 4000;
        v[norte + slotFS] = 0.4f;
        v[norte + slotFR] = 3000;
        v[norte + slotAA] = 1200;
        v[norte + slotAD] = 2000;
        v[norte + slotAS] = 0.9f;
        v[norte + slotAR] = 3000;
        v[norte + slotLfoWave] = 6; // DRIFT
        v[norte + slotLfoRate] = 0.2f;
        v[norte + slotLfoDest] = destCutoff;
        v[norte + slotLfoAmount] = 0.1f;
        v[paramSpaceSize] = 0.8f;
        v[norte + slotLevel] = 0.32f;
        keep(b);
    }

    // 5: a soft morphing wave, its shape breathing, on a plate.
    {
        B b("Alba Gris", "PAD");
        auto& v = b.values;
        v[norte + slotOscWave] = 4; // MORPH
        v[norte + slotOscShape] = 0.3f;
        v[norte + slotOscDetune] = 0.15f;
        v[norte + slotCutoff] = 1500;
        v[norte + slotRes] = 0.1f;
        v[norte + slotFltEnv] = 0.2f;
        // Equal to the amp's attack below, so tone and level swell together.
        v[norte + slotFA] = 600;
        v[norte + slotFD] = 1800;
        v[norte + slotAA] = 600;
        v[norte + slotAD] = 1500;
        v[norte + slotAS] = 0.85f;
        v[norte + slotAR] = 2000;
        v[norte + slotLfoRate] = 0.4f;
        v[norte + slotLfoDest] = destShape;
        v[norte + slotLfoAmount] = 0.25f;
        v[paramSpaceType] = plate;
        v[paramSpaceDecay] = 2.5f;
        v[paramSpaceLevel] = 0.25f;
        v[norte + slotLevel] = 0.58f;
        keep(b);
    }

    // ---- BASS ---------------------------------------------------------------

    // 6: a dark driven ladder saw; velocity deepens the filter envelope.
    {
        B b("Cave Bass", "BASS");
        auto& v = b.values;
        v[norte + slotLevel] = 1;
        v[norte + slotOctave] = -1;
        v[norte + slotVoiceMode] = mono;
        v[norte + slotVoices] = 1;
        v[norte + slotUniDetune] = 0;
        v[norte + slotGlide] = 20;
        v[norte + slotOscDetune] = 0.15f;
        v[norte + slotFltType] = ladder;
        v[norte + slotCutoff] = 320;
        v[norte + slotRes] = 0.35f;
        v[norte + slotFltDrive] = 0.4f;
        // The envelope lifts the cutoff above 320 and falls over 250 to a sustain of 0.15, while
        // the amp holds 0.9: the attack is bright, the held note dark.
        v[norte + slotFltEnv] = 0.45f;
        v[norte + slotFltKey] = 0.3f;
        v[norte + slotFA] = 1;
        v[norte + slotFD] = 250;
        v[norte + slotFS] = 0.15f;
        v[norte + slotFR] = 150;
        v[norte + slotAA] = 1;
        v[norte + slotAD] = 800;
        v[norte + slotAS] = 0.9f;
        v[norte + slotAR] = 120;
        v[norte + slotLfoRate] = 5;
        v[norte + slotLfoDest] = destOff;
        v[paramSpaceOn] = 0;
        b.layer = 0;
        // Group 1 is velocity and knob 4 the filter's envelope depth, so a harder key adds to the
        // depth set by slotFltEnv.
        b.morphRole(kRoleFilter, 1, 4, 0.2f);
        keep(b);
    }

    // 7: a round sine sub, almost no filter.
    {
        B b("Subsuelo", "BASS");
        auto& v = b.values;
        v[norte + slotLevel] = 0.9f;
        v[norte + slotOctave] = -1;
        v[norte + slotVoiceMode] = mono;
        v[norte + slotVoices] = 1;
        v[norte + slotGlide] = 15;
        // A sine has no overtones for a low pass to remove, so on low keys the cutoff of 400
        // changes little.
        v[norte + slotOscWave] = 3; // SINE
        v[norte + slotOscLevel] = 0.9f;
        v[norte + slotFltType] = lp12;
        v[norte + slotCutoff] = 400;
        v[norte + slotRes] = 0;
        v[norte + slotFltEnv] = 0.1f;
        v[norte + slotFltKey] = 0.2f;
        v[norte + slotAA] = 2;
        v[norte + slotAD] = 1000;
        v[norte + slotAS] = 1;
        v[norte + slotAR] = 150;
        v[norte + slotLfoRate] = 5;
        v[norte + slotLfoDest] = destOff;
        v[paramSpaceOn] = 0;
        keep(b);
    }

    // 8: a synced pulse through a driven ladder, the cutoff chopped in
    // sixteenths, with a short bucket echo.
    {
        B b("Motor Bajo", "BASS");
        auto& v = b.values;
        v[norte + slotOctave] = -1;
        v[norte + slotVoiceMode] = legato;
        v[norte + slotVoices] = 1;
        v[norte + slotGlide] = 60;
        v[norte + slotOscWave] = 1; // PULSE
        v[norte + slotOscShape] = 0.35f;
        v[norte + slotOscMod] = 0.2f;
        v[norte + slotFltType] = ladder;
        v[norte + slotCutoff] = 500;
        v[norte + slotRes] = 0.45f;
        v[norte + slotFltDrive] = 0.6f;
        v[norte + slotFltEnv] = 0.35f;
        v[norte + slotFA] = 1;
        v[norte + slotFD] = 200;
        v[norte + slotFS] = 0.25f;
        v[norte + slotFR] = 150;
        v[norte + slotAA] = 1;
        v[norte + slotAS] = 0.85f;
        v[norte + slotAR] = 150;
        v[norte + slotLfoWave] = 4; // SQUARE
        // A synced LFO takes its speed from the tempo, so slotLfoRate is not written here, nor in
        // the other synced entries, 10 and 19. The square makes the cutoff jump between two values
        // instead of sweeping.
        v[norte + slotLfoSync] = 7; // 1/16
        v[norte + slotLfoDest] = destCutoff;
        v[norte + slotLfoAmount] = 0.15f;
        v[paramEchoOn] = 1;
        v[paramEchoType] = bucket;
        // Note lengths are numbered separately for each use: 1/16 is 4 for the echo but 7 for the
        // LFO sync, and the arpeggio's 4 is 1/16T. A number can't be carried from one to the
        // other.
        v[paramEchoTime] = 4; // 1/16
        v[paramEchoFeedback] = 0.3f;
        v[paramEchoLevel] = 0.2f;
        v[paramSpaceOn] = 0;
        keep(b);
    }

    // 9: a gliding unison of super saws with a wide bend.
    {
        B b("Hoover Bajo", "BASS");
        auto& v = b.values;
        v[norte + slotLevel] = 1;
        v[norte + slotOctave] = -1;
        v[norte + slotVoiceMode] = legato;
        v[norte + slotVoices] = 1;
        // Detuning is stacked: three voices spread by 0.5, with a SUPER wave inside that has a
        // detune of 0.6 itself.
        v[norte + slotUnison] = 3;
        v[norte + slotUniDetune] = 0.5f;
        v[norte + slotGlide] = 80;
        v[norte + slotBend] = 12;
        v[norte + slotOscWave] = 7; // SUPER
        v[norte + slotOscShape] = 0.6f;
        v[norte + slotOscDetune] = 0.6f;
        v[norte + slotCutoff] = 2000;
        v[norte + slotRes] = 0.1f;
        v[norte + slotFltDrive] = 0.3f;
        v[norte + slotFltEnv] = 0.2f;
        v[norte + slotFltKey] = 0.3f;
        v[norte + slotFD] = 400;
        v[norte + slotFS] = 0.5f;
        v[norte + slotFR] = 250;
        v[norte + slotAA] = 5;
        v[norte + slotAS] = 0.9f;
        v[norte + slotAR] = 250;
        v[norte + slotLfoWave] = 1; // TRIANGLE
        v[norte + slotLfoRate] = 5.5f;
        v[norte + slotLfoAmount] = 0.08f;
        v[paramSpaceType] = room;
        v[paramSpaceSize] = 0.4f;
        v[paramSpaceDecay] = 1.2f;
        v[paramSpaceLevel] = 0.15f;
        v[norte + slotFltVel] = 0.4f;
        keep(b);
    }

    // 10: a pulse bass gated in sixteenths by its own LFO.
    {
        B b("Pulso Bajo Ze Ziduz", "BASS");
        auto& v = b.values;
        v[norte + slotLevel] = 0.85f;
        v[norte + slotOctave] = -1;
        v[norte + slotVoices] = 4;
        v[norte + slotOscWave] = 1; // PULSE
        v[norte + slotOscShape] = 0.25f;
        v[norte + slotCutoff] = 700;
        v[norte + slotRes] = 0.3f;
        v[norte + slotFltDrive] = 0.2f;
        v[norte + slotFltEnv] = 0.4f;
        v[norte + slotFD] = 180;
        v[norte + slotFS] = 0.2f;
        v[norte + slotFR] = 120;
        v[norte + slotAA] = 1;
        v[norte + slotAD] = 300;
        v[norte + slotAS] = 0.6f;
        v[norte + slotAR] = 100;
        v[norte + slotLfoWave] = 4; // SQUARE
        v[norte + slotLfoSync] = 7; // 1/16
        // The gate is the front-panel LFO acting on the amp and needs no added module. Entry 22
        // builds its chop from a clock, an AD and a VCA instead, which gives each hit its own
        // attack and decay.
        v[norte + slotLfoDest] = destAmp;
        v[norte + slotLfoAmount] = 0.7f;
        v[paramSpaceOn] = 0;
        keep(b);
    }

    // ---- LEAD ---------------------------------------------------------------

    // 11: a singing saw with a touch of sync (the wheel adds more), tape echo.
    {
        B b("Linterna", "LEAD");
        auto& v = b.values;
        v[norte + slotVoiceMode] = legato;
        v[norte + slotVoices] = 1;
        v[norte + slotGlide] = 50;
        v[norte + slotOscDetune] = 0.1f;
        v[norte + slotOscMod] = 0.15f;
        v[norte + slotCutoff] = 3500;
        v[norte + slotRes] = 0.25f;
        v[norte + slotFD] = 400;
        v[norte + slotFS] = 0.5f;
        v[norte + slotAA] = 5;
        v[norte + slotAS] = 0.9f;
        v[norte + slotAR] = 300;
        v[norte + slotLfoRate] = 5.5f;
        v[norte + slotLfoAmount] = 0.05f;
        // The echo's type and time are not written, so they stay at their defaults.
        v[paramEchoOn] = 1;
        v[paramEchoFeedback] = 0.35f;
        v[paramEchoLevel] = 0.25f;
        v[paramSpaceType] = plate;
        v[paramSpaceDecay] = 2.5f;
        v[paramSpaceLevel] = 0.15f;
        v[norte + slotFltEnv] = 0.35f;
        v[norte + slotAD] = 900;
        v[norte + slotFR] = 300;
        b.layer = 0;
        // Knob 6 is the oscillator's MOD, the sync written as 0.15 above; the wheel starts from
        // there and adds to it.
        b.morphRole(kRoleOsc, 0, 6, 0.4f);
        keep(b);
    }

    // 12: a throaty table lead, two voices wide; the wheel scans the table.
    {
        B b("Grito Lejano", "LEAD");
        auto& v = b.values;
        v[norte + slotVoiceMode] = legato;
        v[norte + slotVoices] = 1;
        v[norte + slotUnison] = 2;
        v[norte + slotUniDetune] = 0.15f;
        v[norte + slotGlide] = 80;
        v[norte + slotOscMode] = table;
        v[norte + slotOscWave] = 2; // THROAT
        v[norte + slotOscShape] = 0.3f;
        v[norte + slotOscMod] = 0.3f;
        v[norte + slotCutoff] = 4000;
        v[norte + slotRes] = 0.3f;
        v[norte + slotFltEnv] = 0.2f;
        v[norte + slotAA] = 30;
        v[norte + slotAD] = 800;
        v[norte + slotAS] = 0.85f;
        v[norte + slotAR] = 600;
        v[norte + slotLfoRate] = 5;
        v[norte + slotLfoAmount] = 0.06f;
        v[paramSpaceType] = plate;
        v[paramSpaceSize] = 0.7f;
        v[paramSpaceDecay] = 4;
        v[paramSpaceLevel] = 0.3f;
        v[norte + slotLevel] = 1;
        b.layer = 0;
        // Knob 4 is the shape, so the wheel scans the table from the 0.3 written above.
        b.morphRole(kRoleOsc, 0, 4, 0.45f);
        keep(b);
    }

    // 13: a thin, resonant pulse with a bucket echo in eighth triplets.
    {
        B b("Hilo De Cobre", "LEAD");
        auto& v = b.values;
        v[norte + slotVoiceMode] = mono;
        v[norte + slotVoices] = 1;
        v[norte + slotGlide] = 25;
        v[norte + slotOscWave] = 1; // PULSE
        v[norte + slotOscShape] = 0.15f;
        v[norte + slotNoiseLevel] = 0.05f;
        v[norte + slotFltType] = lp12;
        v[norte + slotCutoff] = 2000;
        v[norte + slotRes] = 0.55f;
        v[norte + slotFltDrive] = 0.3f;
        v[norte + slotFltEnv] = 0.4f;
        v[norte + slotFD] = 300;
        v[norte + slotFS] = 0.35f;
        v[norte + slotAA] = 2;
        v[norte + slotAD] = 500;
        v[norte + slotAR] = 200;
        v[norte + slotLfoRate] = 6;
        v[norte + slotLfoAmount] = 0.04f;
        v[paramEchoOn] = 1;
        v[paramEchoType] = bucket;
        // Three repeats of 1/8T fill a quarter note, so the echo runs across a part played in
        // plain eighths.
        v[paramEchoTime] = 6; // 1/8T
        v[paramEchoFeedback] = 0.4f;
        v[paramEchoLevel] = 0.25f;
        v[paramSpaceOn] = 0;
        v[norte + slotFR] = 200;
        v[norte + slotAS] = 0.75f;
        keep(b);
    }

    // ---- KEYS ---------------------------------------------------------------

    // 14: a struck morph wave that dies away, velocity opening it.
    {
        B b("Piano De Escarcha", "KEYS");
        auto& v = b.values;
        v[norte + slotVoices] = 16;
        v[norte + slotOscWave] = 4; // MORPH
        v[norte + slotOscShape] = 0.2f;
        v[norte + slotOscDetune] = 0.1f;
        v[norte + slotCutoff] = 1500;
        v[norte + slotFltEnv] = 0.5f;
        // Velocity acts twice, here on the filter envelope and with 0.7 on the amp, so a soft key
        // is both duller and quieter.
        v[norte + slotFltVel] = 0.5f;
        v[norte + slotFA] = 1;
        v[norte + slotFD] = 600;
        v[norte + slotFS] = 0.05f;
        v[norte + slotFR] = 500;
        v[norte + slotAA] = 1;
        v[norte + slotAD] = 2600;
        // With sustain 0 a held key fades to silence over the decay of 2600; the release of 600
        // counts when the key is let go earlier. The filter's decay of 600 is shorter, so the
        // brightness goes first.
        v[norte + slotAS] = 0;
        v[norte + slotAR] = 600;
        v[norte + slotAVel] = 0.7f;
        v[paramSpaceType] = room;
        v[paramSpaceSize] = 0.5f;
        v[paramSpaceDecay] = 1.5f;
        v[paramSpaceLevel] = 0.25f;
        v[norte + slotFltKey] = 0.7f;
        v[norte + slotLevel] = 0.75f;
        v[norte + slotOscLevel] = 1;
        keep(b);
    }

    // 15: dusty ash tables, plucked and half sustained.
    {
        B b("Teclas De Ceniza", "KEYS");
        auto& v = b.values;
        v[norte + slotVoices] = 12;
        v[norte + slotOscMode] = table;
        v[norte + slotOscWave] = 5; // ASH
        v[norte + slotOscShape] = 0.4f;
        v[norte + slotCutoff] = 3200;
        v[norte + slotRes] = 0.15f;
        v[norte + slotFltEnv] = 0.35f;
        v[norte + slotFA] = 1;
        v[norte + slotFD] = 700;
        v[norte + slotFS] = 0.2f;
        v[norte + slotAA] = 2;
        v[norte + slotAD] = 1200;
        // Not 0 as in entry 14: after the decay the note stays at 0.45 for as long as the key is
        // held.
        v[norte + slotAS] = 0.45f;
        v[norte + slotAR] = 700;
        v[norte + slotLfoRate] = 3;
        v[norte + slotLfoDest] = destShape;
        v[norte + slotLfoAmount] = 0.1f;
        v[paramSpaceType] = plate;
        v[paramSpaceDecay] = 2;
        v[norte + slotFR] = 600;
        v[norte + slotLevel] = 1;
        v[norte + slotOscLevel] = 1;
        keep(b);
    }

    // 16: a hollow table organ: no envelope to speak of, a slow tremolo.
    {
        B b("Organo Hueco", "KEYS");
        auto& v = b.values;
        v[norte + slotVoices] = 12;
        v[norte + slotOscMode] = table;
        v[norte + slotOscWave] = 1; // HOLLOW
        v[norte + slotOscShape] = 0.6f;
        v[norte + slotCutoff] = 4000;
        v[norte + slotRes] = 0.05f;
        v[norte + slotFltEnv] = 0;
        v[norte + slotFltKey] = 0.2f;
        v[norte + slotAA] = 5;
        v[norte + slotAD] = 100;
        // Full sustain leaves the decay of 100 nothing to do, since it would fall from the peak to
        // the same height. With attack 5 and release 120 the amp works as little more than a
        // switch.
        v[norte + slotAS] = 1;
        v[norte + slotAR] = 120;
        v[norte + slotAVel] = 0.1f;
        v[norte + slotLfoRate] = 6;
        v[norte + slotLfoDest] = destAmp;
        v[norte + slotLfoAmount] = 0.15f;
        v[paramSpaceType] = room;
        v[paramSpaceDecay] = 1.8f;
        v[norte + slotOscDetune] = 0.12f;
        v[norte + slotLfoWave] = 1;
        v[norte + slotLevel] = 0.25f;
        keep(b);
    }

    // ---- ARP ----------------------------------------------------------------

    // 17: a pulse climbing three octaves in sixteenths, tape echo in a hall.
    {
        B b("Escalera Fria", "ARP");
        auto& v = b.values;
        v[norte + slotOscWave] = 1; // PULSE
        v[norte + slotOscShape] = 0.4f;
        v[norte + slotCutoff] = 1800;
        v[norte + slotRes] = 0.3f;
        v[norte + slotFltEnv] = 0.4f;
        v[norte + slotFD] = 200;
        v[norte + slotFS] = 0.1f;
        v[norte + slotAA] = 1;
        v[norte + slotAD] = 250;
        v[norte + slotAS] = 0.2f;
        v[norte + slotAR] = 200;
        v[norte + slotLfoRate] = 5;
        v[norte + slotLfoDest] = destOff;
        // The arpeggio's mode and rate are not written, nor are the echo's type and time: the
        // climbing sixteenths and the tape echo rest on the table defaults.
        v[norte + slotArpOn] = 1;
        v[norte + slotArpOct] = 3;
        v[norte + slotArpGate] = 0.4f;
        v[paramEchoOn] = 1;
        v[paramEchoFeedback] = 0.4f;
        v[paramEchoLevel] = 0.25f;
        v[paramSpaceSize] = 0.7f;
        v[paramSpaceDecay] = 3.5f;
        v[paramSpaceLevel] = 0.25f;
        v[norte + slotFR] = 200;
        keep(b);
    }

    // 18: high triangle flakes in random order, echoed into a cloud.
    {
        B b("Copos", "ARP");
        auto& v = b.values;
        v[norte + slotOctave] = 1;
        v[norte + slotOscWave] = 2; // TRIANGLE
        v[norte + slotCutoff] = 6000;
        v[norte + slotFltEnv] = 0.2f;
        v[norte + slotAA] = 1;
        v[norte + slotAD] = 180;
        v[norte + slotAS] = 0;
        v[norte + slotAR] = 400;
        v[norte + slotAVel] = 0.6f;
        v[norte + slotArpOn] = 1;
        v[norte + slotArpMode] = 3; // RANDOM
        v[norte + slotArpRate] = 4; // 1/16T
        v[norte + slotArpOct] = 2;
        // At 120 BPM a 1/16T step is 500 / 6 = 83 ms, and a gate of 0.25 holds the note for about
        // 21 ms of it. The note is let go long before the decay of 180 is through, so the release
        // of 400 shapes most of what is heard.
        v[norte + slotArpGate] = 0.25f;
        v[paramEchoOn] = 1;
        // 1/8T is two of the arpeggio's 1/16T steps, so the repeats fall on its grid.
        v[paramEchoTime] = 6; // 1/8T
        v[paramEchoFeedback] = 0.5f;
        v[paramEchoLevel] = 0.35f;
        v[paramSpaceType] = cloud;
        v[paramSpaceSize] = 0.8f;
        v[paramSpaceDecay] = 5;
        v[paramSpaceLevel] = 0.3f;
        v[norte + slotFR] = 300;
        v[norte + slotLevel] = 1;
        v[norte + slotOscLevel] = 1;
        keep(b);
    }

    // 19: doubled saws turning up and down in eighths, the ladder swept once a bar.
    {
        B b("Molino", "ARP");
        auto& v = b.values;
        v[norte + slotOscWave] = 5; // SAW x2
        v[norte + slotOscDetune] = 0.2f;
        v[norte + slotFltType] = ladder;
        v[norte + slotCutoff] = 1500;
        v[norte + slotRes] = 0.4f;
        v[norte + slotFltDrive] = 0.3f;
        v[norte + slotFD] = 250;
        v[norte + slotFS] = 0.2f;
        v[norte + slotAA] = 1;
        v[norte + slotAD] = 300;
        v[norte + slotAS] = 0.7f;
        v[norte + slotAR] = 150;
        v[norte + slotLfoWave] = 1; // TRIANGLE
        // A bar of 4/4 holds eight of the arpeggio's eighths, so one sweep of the ladder spans
        // eight steps.
        v[norte + slotLfoSync] = 3; // 1 BAR
        v[norte + slotLfoDest] = destCutoff;
        v[norte + slotLfoAmount] = 0.25f;
        v[norte + slotArpOn] = 1;
        v[norte + slotArpMode] = 2; // UP DOWN
        v[norte + slotArpRate] = 1; // 1/8
        v[norte + slotArpOct] = 2;
        v[norte + slotArpGate] = 0.6f;
        v[paramEchoOn] = 1;
        v[paramEchoType] = bucket;
        v[paramEchoTime] = 7; // 1/8
        v[paramEchoFeedback] = 0.35f;
        v[paramEchoLevel] = 0.2f;
        v[paramSpaceOn] = 0;
        v[norte + slotFltEnv] = 0.45f;
        v[norte + slotLevel] = 1;
        keep(b);
    }

    // ---- TEXTURE ------------------------------------------------------------

    // 20: the built-in snow swinging to and fro, its level breathing.
    {
        B b("Respiracion", "TEXTURE");
        auto& v = b.values;
        v[norte + slotOscMode] = sample;
        v[norte + slotOscWave] = 3; // PENDULUM
        v[norte + slotOscShape] = 0.1f;
        v[norte + slotOscMod] = 0.5f;
        v[norte + slotNoiseColour] = 0.7f;
        v[norte + slotNoiseLevel] = 0.1f;
        v[norte + slotCutoff] = 2000;
        v[norte + slotFltEnv] = 0;
        v[norte + slotAA] = 800;
        // Full sustain leaves the movement of the level to the LFO on the amp; an envelope that
        // decayed would swallow the later breaths.
        v[norte + slotAS] = 1;
        v[norte + slotAR] = 2500;
        v[norte + slotLfoRate] = 0.2f;
        v[norte + slotLfoDest] = destAmp;
        v[norte + slotLfoAmount] = 0.5f;
        v[paramSpaceType] = cloud;
        v[paramSpaceSize] = 0.9f;
        v[paramSpaceDecay] = 8;
        v[paramSpaceLevel] = 0.35f;
        v[norte + slotLevel] = 0.5f;
        keep(b);
    }

    // 21: white noise through a band pass that jumps about at random.
    {
        B b("Estatica Blanca", "TEXTURE");
        auto& v = b.values;
        v[norte + slotOscLevel] = 0.1f;
        v[norte + slotNoiseColour] = 0;
        v[norte + slotNoiseLevel] = 0.8f;
        v[norte + slotFltType] = bandPass;
        v[norte + slotCutoff] = 3000;
        v[norte + slotRes] = 0.4f;
        v[norte + slotFltEnv] = 0;
        // With no key tracking and the oscillator down at 0.1, the key played hardly changes the
        // tone; the cutoff and the random steps of the LFO place the band.
        v[norte + slotFltKey] = 0;
        v[norte + slotAA] = 300;
        v[norte + slotAS] = 1;
        v[norte + slotAR] = 1500;
        v[norte + slotLfoWave] = 5; // S&H
        v[norte + slotLfoRate] = 8;
        v[norte + slotLfoDest] = destCutoff;
        v[norte + slotLfoAmount] = 0.3f;
        v[paramSpaceSize] = 0.7f;
        v[paramSpaceDecay] = 4;
        v[paramSpaceLevel] = 0.3f;
        v[norte + slotFltDrive] = 0.2f;
        v[norte + slotFR] = 1500;
        v[norte + slotLevel] = 0.55f;
        v[norte + slotVoices] = 6;
        keep(b);
    }

    // 22: noise and a pulse chopped in sixteenths and rung through a comb.
    {
        B b("Granizo", "TEXTURE");
        auto& v = b.values;
        v[norte + slotOscWave] = 1; // PULSE
        v[norte + slotOscLevel] = 0.3f;
        v[norte + slotNoiseColour] = 0.1f;
        v[norte + slotNoiseLevel] = 0.6f;
        v[norte + slotCutoff] = 5000;
        v[norte + slotRes] = 0.3f;
        v[norte + slotFltEnv] = 0;
        v[norte + slotAA] = 5;
        v[norte + slotAS] = 1;
        v[norte + slotAR] = 1500;
        v[norte + slotLfoRate] = 5;
        v[norte + slotLfoDest] = destOff;
        v[paramSpaceType] = cloud;
        v[paramSpaceSize] = 0.7f;
        v[paramSpaceDecay] = 5;
        v[paramSpaceLevel] = 0.3f;
        v[norte + slotFR] = 1500;
        v[norte + slotVoices] = 6;
        v[norte + slotLevel] = 0.53f;
        b.layer = 0;
        // The calls below find the module by the returned id. The pair 1, 2 is a grid place, not a
        // pin or a knob.
        const int clock = b.add(kClock, 1, 2);
        b.setKnob(clock, 0, 4);    // RATE 1/16
        b.setKnob(clock, 1, 0.2f); // WIDTH
        const int ad = b.add(kAd, 2, 2);
        b.setKnob(ad, 0, 0.5f); // ATTACK
        b.setKnob(ad, 1, 60);   // DECAY
        // A second VCA beside the default one: this one is opened by the clocked AD, while the
        // default one keeps the note's own amp envelope.
        const int vca = b.add(kVca, 3, 2);
        const int comb = b.add(kComb, 4, 2);
        b.setKnob(comb, 1, 0.9f);  // FEEDBACK
        b.setKnob(comb, 2, 0.4f);  // DAMP
        b.setKnob(comb, 3, 0.85f); // MIX
        // Takes out the filter's direct way to the amp; left in, the unchopped sound would be
        // mixed with the comb's. `unwire` matches both modules and both pins exactly and does
        // nothing when no cable fits, so a wrong pin would go unnoticed.
        b.unwire(filterId, 0, vcaId, 0);
        b.wire(filterId, 0, vca, 0, 1);
        b.wire(clock, 0, ad, 0, 1);
        b.wire(ad, 0, vca, 1, 1);
        b.wire(vca, 0, comb, 0, 1);
        // The signal now runs filter, new VCA, comb, default VCA. With the comb behind the gate
        // its ringing fills the gaps between hits, and with the amp last that ringing ends with
        // the note's release.
        b.wire(comb, 0, vcaId, 0, 1);
        keep(b);
    }

    // ---- DRONE --------------------------------------------------------------

    // 23: a rumbling doubled saw two octaves down under an undertone table,
    // both drifting slowly.
    {
        B b("Volcan Dormido", "DRONE");
        auto& v = b.values;
        v[norte + slotLevel] = 0.55f;
        v[norte + slotPan] = -0.25f;
        v[norte + slotOctave] = -2;
        v[norte + slotOscWave] = 5; // SAW x2
        v[norte + slotOscDetune] = 0.4f;
        v[norte + slotNoiseColour] = 0.9f;
        v[norte + slotNoiseLevel] = 0.1f;
        v[norte + slotCutoff] = 300;
        v[norte + slotRes] = 0.3f;
        v[norte + slotFltDrive] = 0.4f;
        v[norte + slotFltEnv] = 0;
        v[norte + slotAA] = 3000;
        v[norte + slotAS] = 1;
        v[norte + slotAR] = 5000;
        v[norte + slotLfoWave] = 6; // DRIFT
        v[norte + slotLfoRate] = 0.1f;
        v[norte + slotLfoDest] = destCutoff;
        v[norte + slotLfoAmount] = 0.2f;
        v[sur + slotOn] = 1;
        v[sur + slotLevel] = 0.45f;
        v[sur + slotPan] = 0.25f;
        v[sur + slotOctave] = -1;
        v[sur + slotOscMode] = table;
        v[sur + slotOscWave] = 4; // UNDERTONE
        v[sur + slotOscShape] = 0.2f;
        v[sur + slotOscMod] = 0.4f;
        v[sur + slotCutoff] = 800;
        v[sur + slotRes] = 0.3f;
        v[sur + slotFltEnv] = 0;
        // SUR rises over 4000 and NORTE over 3000, so SUR arrives later; on release it also stays
        // longer, 6000 against 5000.
        v[sur + slotAA] = 4000;
        v[sur + slotAS] = 1;
        v[sur + slotAR] = 6000;
        v[sur + slotLfoRate] = 0.05f;
        v[sur + slotLfoDest] = destShape;
        v[sur + slotLfoAmount] = 0.4f;
        v[paramSpaceSize] = 0.9f;
        v[paramSpaceDecay] = 10;
        v[paramSpaceLevel] = 0.3f;
        keep(b);
    }

    // 24: doubled saws buzzing through a comb a fifth up.
    {
        B b("Zumbido Dze Ziduz", "DRONE");
        auto& v = b.values;
        v[norte + slotOctave] = -1;
        v[norte + slotOscWave] = 5; // SAW x2
        v[norte + slotOscDetune] = 0.3f;
        v[norte + slotCutoff] = 1500;
        v[norte + slotRes] = 0.3f;
        v[norte + slotFltEnv] = 0;
        v[norte + slotAA] = 1500;
        v[norte + slotAS] = 1;
        v[norte + slotAR] = 4000;
        v[norte + slotLfoWave] = 6; // DRIFT
        v[norte + slotLfoRate] = 0.3f;
        v[norte + slotLfoDest] = destCutoff;
        v[norte + slotLfoAmount] = 0.15f;
        v[paramSpaceType] = cloud;
        v[paramSpaceSize] = 0.8f;
        v[paramSpaceDecay] = 7;
        v[paramSpaceLevel] = 0.25f;
        v[norte + slotLevel] = 0.63f;
        v[norte + slotFltDrive] = 0.3f;
        v[norte + slotFR] = 4000;
        v[norte + slotNoiseLevel] = 0.05f;
        v[norte + slotVoices] = 6;
        b.layer = 0;
        const int comb = b.add(kComb, 4, 2);
        // In semitones: 2^(7/12) = 1.498, close to the 3 : 2 of a pure fifth.
        b.setKnob(comb, 0, 7);     // TUNE
        b.setKnob(comb, 1, 0.85f); // FEEDBACK
        b.setKnob(comb, 2, 0.6f);  // DAMP
        b.setKnob(comb, 3, 0.5f);  // MIX
        // The comb's mix of 0.5 already passes the dry saws, so the direct cable has to go or they
        // would reach the amp by two ways.
        b.unwire(filterId, 0, vcaId, 0);
        b.wire(filterId, 0, comb, 0, 1);
        b.wire(comb, 0, vcaId, 0, 1);
        keep(b);
    }

    // ---- PERC ---------------------------------------------------------------

    // 25: a high sine ping over a burst of noise, very short.
    {
        B b("Golpe De Hielo", "PERC");
        auto& v = b.values;
        v[norte + slotVoices] = 16;
        v[norte + slotOscWave] = 3; // SINE
        // Two octaves up. The dice draw only -12, 0 or 12 for this value, so a roll that redraws
        // it brings the ping down.
        v[norte + slotOscPitch] = 24;
        v[norte + slotNoiseColour] = 0.1f;
        v[norte + slotNoiseLevel] = 0.5f;
        v[norte + slotFltType] = highPass;
        v[norte + slotCutoff] = 1200;
        v[norte + slotRes] = 0.4f;
        // In a high pass a positive envelope starts the cutoff high, where little but the top of
        // the noise gets through, and within 80 lets it fall back towards 1200. Lower parts of the
        // sound therefore come in behind the tick.
        v[norte + slotFltEnv] = 0.5f;
        v[norte + slotFltKey] = 0.8f;
        v[norte + slotFA] = 0.5f;
        v[norte + slotFD] = 80;
        v[norte + slotFS] = 0;
        v[norte + slotFR] = 100;
        v[norte + slotAA] = 0.5f;
        v[norte + slotAD] = 400;
        v[norte + slotAS] = 0;
        v[norte + slotAR] = 120;
        v[norte + slotAVel] = 0.8f;
        v[paramSpaceType] = room;
        v[paramSpaceSize] = 0.35f;
        v[paramSpaceDecay] = 0.8f;
        v[paramSpaceLevel] = 0.3f;
        v[norte + slotLevel] = 1;
        v[norte + slotOscLevel] = 1;
        keep(b);
    }

    // 26: a burst of noise rung through a comb that almost holds: plucked ice.
    {
        B b("Hielo Partido", "PERC");
        auto& v = b.values;
        v[norte + slotVoices] = 16;
        v[norte + slotOscLevel] = 0.2f;
        v[norte + slotNoiseColour] = 0.2f;
        v[norte + slotNoiseLevel] = 0.7f;
        v[norte + slotCutoff] = 6000;
        v[norte + slotFltEnv] = 0;
        v[norte + slotAA] = 0.5f;
        v[norte + slotAD] = 2500;
        v[norte + slotAS] = 0;
        v[norte + slotAR] = 800;
        v[paramSpaceType] = room;
        v[paramSpaceSize] = 0.4f;
        v[paramSpaceDecay] = 1.2f;
        v[paramSpaceLevel] = 0.25f;
        v[norte + slotFR] = 800;
        v[norte + slotFltKey] = 0.8f;
        v[norte + slotAVel] = 0.7f;
        v[norte + slotLevel] = 1;
        v[norte + slotRes] = 0.1f;
        b.layer = 0;
        // Nothing is wired into this AD here, while the one in entry 22 gets a clock. Its decay of
        // 20 makes a short burst that sets the comb ringing.
        const int ad = b.add(kAd, 1, 2);
        b.setKnob(ad, 0, 0.5f); // ATTACK
        b.setKnob(ad, 1, 20);   // DECAY
        const int vca = b.add(kVca, 2, 2);
        const int comb = b.add(kComb, 4, 2);
        // Before damping, each trip round the comb keeps 0.97 of the level: after 100 trips about
        // 0.05 is left. The pluck rings on and still dies away; a feedback of 1 would lose
        // nothing.
        b.setKnob(comb, 1, 0.97f); // FEEDBACK
        b.setKnob(comb, 2, 0.35f); // DAMP
        b.setKnob(comb, 3, 1);     // MIX
        // The default VCA sits behind the comb, so this gain lifts the ringing without feeding the
        // comb harder.
        b.setKnob(vcaId, 0, 2);    // GAIN
        b.unwire(filterId, 0, vcaId, 0);
        b.wire(filterId, 0, vca, 0, 1);
        b.wire(ad, 0, vca, 1, 1);
        b.wire(vca, 0, comb, 0, 1);
        // The amp comes last, so its decay of 2500 down to sustain 0 ends the ringing even while
        // the key is held.
        b.wire(comb, 0, vcaId, 0, 1);
        keep(b);
    }

    // ---- PATCH --------------------------------------------------------------

    // 27: a six-step sequence, quantised to a minor scale, plays NORTE's
    // oscillator.
    {
        B b("Seis Pasos", "PATCH");
        auto& v = b.values;
        v[norte + slotVoiceMode] = mono;
        v[norte + slotVoices] = 1;
        v[norte + slotUniDetune] = 0;
        v[norte + slotGlide] = 30;
        v[norte + slotOscDetune] = 0.1f;
        v[norte + slotFltType] = ladder;
        v[norte + slotCutoff] = 600;
        v[norte + slotRes] = 0.4f;
        v[norte + slotFltDrive] = 0.3f;
        v[norte + slotFltEnv] = 0.5f;
        v[norte + slotFltKey] = 0.4f;
        v[norte + slotFA] = 1;
        v[norte + slotFD] = 180;
        v[norte + slotFS] = 0.1f;
        v[norte + slotFR] = 150;
        v[norte + slotAA] = 2;
        v[norte + slotAD] = 400;
        v[norte + slotAR] = 300;
        v[norte + slotLfoRate] = 5;
        v[norte + slotLfoDest] = destOff;
        v[paramEchoOn] = 1;
        v[paramEchoFeedback] = 0.35f;
        v[paramEchoLevel] = 0.2f;
        v[paramSpaceOn] = 0;
        b.layer = 0;
        const int steps = b.add(kSteps, 0, 2);
        // One value for each step knob. LENGTH 6 below ends the cycle after 0.5, so the last two,
        // 0 and 0.25, come into play only with a longer length.
        const float pattern[8] = {0, 0.25f, 0.58f, 0.25f, 0.83f, 0.5f, 0, 0.25f};
        // Knobs 0 to 7 are the steps, and 8 and 9 are LENGTH and RATE, so the count of 8 must
        // match both the array and the knob layout.
        for (int k = 0; k < 8; ++k)
            b.setKnob(steps, k, pattern[k]);
        b.setKnob(steps, 8, 6); // LENGTH
        b.setKnob(steps, 9, 4); // RATE 1/16
        const int quantize = b.add(kQuantize, 2, 2);
        b.setKnob(quantize, 0, 2);           // SCALE MINOR
        const int math = b.add(kMath, 2, 3); // MODE stays A+B
        // The key must reach the oscillator by way of the adder alone. With the direct cable left
        // in, its pitch would arrive twice and on one path unquantised.
        b.unwire(keyboardId, 0, oscId, 0);
        b.wire(steps, 0, math, 0, 1.2f);
        // The adder's second input carries the played key, so the key transposes the whole
        // sequence coming in at the first.
        b.wire(keyboardId, 0, math, 1, 1);
        // Quantising after the sum snaps the note finally played to the scale, not the step on its
        // own.
        b.wire(math, 0, quantize, 0, 1);
        b.wire(quantize, 0, oscId, 0, 1);
        // Output 1 of the steps is not the pitch, which leaves at output 0; it feeds the filter
        // envelope, so the ladder is struck along with the pattern.
        b.wire(steps, 1, filterEnvId, 0, 1);
        keep(b);
    }

    // 28: a triangle folded back on itself, the fold swept by the LFO; the
    // wheel folds further.
    {
        B b("Doblez", "PATCH");
        auto& v = b.values;
        v[norte + slotOscWave] = 2; // TRIANGLE
        v[norte + slotCutoff] = 4000;
        v[norte + slotRes] = 0.1f;
        v[norte + slotAA] = 5;
        v[norte + slotAR] = 600;
        v[norte + slotLfoRate] = 0.3f;
        // Off for the front-panel routing alone: the LFO still reaches the fold by the cable wired
        // below. With a destination set here it would move two things at once.
        v[norte + slotLfoDest] = destOff;
        v[norte + slotLfoAmount] = 0.5f;
        v[paramSpaceType] = plate;
        v[paramSpaceDecay] = 2;
        v[norte + slotFltEnv] = 0.1f;
        v[norte + slotLevel] = 0.27f;
        b.layer = 0;
        const int fold = b.add(kFold, 2, 2);
        b.setKnob(fold, 0, 3);    // FOLD
        b.setKnob(fold, 1, 0.1f); // SYMMETRY
        // The folder goes between oscillator and filter, so the low pass can round off the
        // overtones that folding adds.
        b.unwire(oscId, 0, filterId, 0);
        b.wire(oscId, 0, fold, 0, 1);
        b.wire(fold, 0, filterId, 0, 1);
        b.wire(lfoId, 0, fold, 1, 0.8f);
        // `morphM` takes group, module, knob, range, where `morphRole` takes role, group, knob,
        // range. Added modules have no role, so they are addressed by id; here the wheel moves
        // knob 0, FOLD.
        b.morphM(0, fold, 0, 0.4f);
        keep(b);
    }

    // 29: a saw pair speaking slow vowels; the wheel moves the mouth.
    {
        B b("Voz Del Viento", "PATCH");
        auto& v = b.values;
        v[norte + slotUnison] = 2;
        v[norte + slotUniDetune] = 0.2f;
        v[norte + slotOscDetune] = 0.2f;
        v[norte + slotNoiseLevel] = 0.1f;
        // The vowel module can shape only what reaches it, so the low pass stays open at 5000,
        // with its envelope at 0.
        v[norte + slotCutoff] = 5000;
        v[norte + slotFltEnv] = 0;
        v[norte + slotAA] = 400;
        v[norte + slotAS] = 1;
        v[norte + slotAR] = 1500;
        v[norte + slotLfoWave] = 1; // TRIANGLE
        v[norte + slotLfoRate] = 0.25f;
        v[norte + slotLfoDest] = destOff;
        v[norte + slotLfoAmount] = 0.6f;
        v[paramSpaceSize] = 0.7f;
        v[paramSpaceDecay] = 3.5f;
        v[paramSpaceLevel] = 0.25f;
        v[norte + slotLevel] = 0.62f;
        b.layer = 0;
        const int vowel = b.add(kVowel, 4, 2);
        b.setKnob(vowel, 1, 0.7f); // RES
        b.unwire(filterId, 0, vcaId, 0);
        b.wire(filterId, 0, vowel, 0, 1);
        b.wire(vowel, 0, vcaId, 0, 1);
        // This takes the LFO's output 1, where entries 28 and 32 take output 0.
        b.wire(lfoId, 1, vowel, 1, 1);
        // Knob 0 is not written above, so the mouth rests at the type's default and the wheel
        // moves it from there.
        b.morphM(0, vowel, 0, 0.8f);
        keep(b);
    }

    // 30: a square crushed to six bits at a sixth of the rate; MACRO 1 lowers
    // the rate further.
    {
        B b("Bits Viejos", "PATCH");
        auto& v = b.values;
        v[norte + slotVoices] = 4;
        v[norte + slotGlide] = 20;
        v[norte + slotOscWave] = 1; // PULSE
        v[norte + slotCutoff] = 8000;
        v[norte + slotRes] = 0;
        v[norte + slotFltEnv] = 0;
        v[norte + slotFltKey] = 0;
        v[norte + slotAA] = 1;
        v[norte + slotAD] = 400;
        v[norte + slotAS] = 0.7f;
        v[norte + slotAR] = 150;
        v[norte + slotLfoRate] = 6;
        v[norte + slotLfoAmount] = 0.03f;
        v[paramEchoOn] = 1;
        v[paramEchoType] = bucket;
        v[paramEchoTime] = 7; // 1/8
        v[paramEchoFeedback] = 0.3f;
        v[paramEchoLevel] = 0.2f;
        v[paramSpaceOn] = 0;
        v[norte + slotOscShape] = 0.45f;
        v[norte + slotLevel] = 0.31f;
        b.layer = 0;
        const int bits = b.add(kBits, 4, 2);
        b.setKnob(bits, 0, 6);    // BITS
        // A divisor: at 48000 samples a second each value is held for 6 samples, which makes 8000.
        // Raising the knob lowers the rate, so the morph below has a positive range. BITS 6 leaves
        // 2^6 = 64 levels.
        b.setKnob(bits, 1, 6);    // RATE
        b.setKnob(bits, 2, 0.8f); // MIX
        b.unwire(filterId, 0, vcaId, 0);
        b.wire(filterId, 0, bits, 0, 1);
        // The crushing comes before the amp, so its steps shrink with the fade. Behind the amp a
        // quiet tail would be left with ever fewer levels.
        b.wire(bits, 0, vcaId, 0, 1);
        // Groups count from 0, so 4 is MORPH 5, MACRO 1.
        b.morphM(4, bits, 1, 0.5f);
        keep(b);
    }

    // 31: a triangle rung against a sine a fifth up: bells; the wheel bends
    // the sine away.
    {
        B b("Rueda", "PATCH");
        auto& v = b.values;
        v[norte + slotOscWave] = 2; // TRIANGLE
        v[norte + slotCutoff] = 5000;
        v[norte + slotFltEnv] = 0.2f;
        v[norte + slotAA] = 2;
        v[norte + slotAD] = 1500;
        v[norte + slotAS] = 0.3f;
        v[norte + slotAR] = 800;
        v[paramSpaceType] = room;
        v[paramSpaceSize] = 0.5f;
        v[paramSpaceDecay] = 1.5f;
        v[paramSpaceLevel] = 0.25f;
        v[norte + slotLevel] = 1;
        v[norte + slotOscLevel] = 1;
        b.layer = 0;
        const int sine = b.add(kSine, 1, 2);
        // Seven semitones make the sine 1.498 times the triangle's pitch f. Ringing gives sums and
        // differences, here 2.498f and 0.498f; neither is a whole multiple of f, hence the bell
        // tone.
        b.setKnob(sine, 0, 7); // PITCH
        const int ring = b.add(kRing, 2, 2);
        // Less than 1, so part of the plain triangle stays and carries the played pitch.
        b.setKnob(ring, 0, 0.6f); // MIX
        b.unwire(oscId, 0, filterId, 0);
        b.wire(oscId, 0, ring, 0, 1);
        b.wire(sine, 0, ring, 1, 1);
        b.wire(ring, 0, filterId, 0, 1);
        b.morphM(0, sine, 0, 0.2f);
        keep(b);
    }

    // 32: a saw through a short delay whose time the LFO bends: a flanger.
    {
        B b("Eco Corto", "PATCH");
        auto& v = b.values;
        v[norte + slotOscDetune] = 0.1f;
        v[norte + slotCutoff] = 6000;
        v[norte + slotAA] = 10;
        v[norte + slotAR] = 800;
        v[norte + slotLfoRate] = 0.5f;
        v[norte + slotLfoDest] = destOff;
        v[norte + slotLfoAmount] = 0.4f;
        v[paramSpaceType] = plate;
        v[paramSpaceDecay] = 2;
        v[norte + slotFltEnv] = 0.15f;
        v[norte + slotAS] = 0.9f;
        v[norte + slotLevel] = 0.58f;
        b.layer = 0;
        const int delay = b.add(kDelay, 4, 2);
        // A delay of 6 ms mixed with the dry sound makes dips at odd multiples of 1 / (2 * 6 ms),
        // near 83, 250 and 417 Hz. The LFO's cable to the delay's input 1 below changes the time,
        // and the dips move with it.
        b.setKnob(delay, 0, 6);     // TIME
        b.setKnob(delay, 1, 0.55f); // FEEDBACK
        b.setKnob(delay, 3, 0.5f);  // MIX
        b.unwire(filterId, 0, vcaId, 0);
        b.wire(filterId, 0, delay, 0, 1);
        b.wire(delay, 0, vcaId, 0, 1);
        b.wire(lfoId, 0, delay, 1, 0.6f);
        keep(b);
    }

    // 33: a held pulse gated where a sixteenth and a sixteenth-triplet clock
    // disagree.
    {
        B b("Logica", "PATCH");
        auto& v = b.values;
        v[norte + slotOscWave] = 1; // PULSE
        v[norte + slotOscShape] = 0.35f;
        v[norte + slotCutoff] = 2200;
        v[norte + slotRes] = 0.3f;
        v[norte + slotFltEnv] = 0.2f;
        v[norte + slotAA] = 5;
        v[norte + slotAS] = 1;
        v[norte + slotAR] = 500;
        v[norte + slotLfoRate] = 5;
        v[norte + slotLfoDest] = destOff;
        v[paramEchoOn] = 1;
        v[paramEchoFeedback] = 0.35f;
        v[paramEchoLevel] = 0.25f;
        v[paramSpaceDecay] = 3.5f;
        v[norte + slotVoices] = 6;
        v[norte + slotFD] = 300;
        v[norte + slotLevel] = 0.44f;
        b.layer = 0;
        const int straight = b.add(kClock, 1, 2);
        b.setKnob(straight, 0, 4);    // RATE 1/16
        b.setKnob(straight, 1, 0.5f); // WIDTH
        const int triplet = b.add(kClock, 1, 3);
        // The clock's list has 1/16T at 8 and 1/16 at 4, while the arpeggio has 1/16T at 4.
        b.setKnob(triplet, 0, 8);    // RATE 1/16T
        b.setKnob(triplet, 1, 0.5f); // WIDTH
        const int logic = b.add(kLogic, 2, 2);
        // XOR is on while exactly one clock is. Divide an eighth into 12 parts and start both
        // clocks together: the straight one is on in 0-3 and 6-9, the triplet one in 0-2, 4-6 and
        // 8-10. The result is on in 2-3, 4-8 and 9-10, so the AD gets three unevenly spaced starts
        // per eighth.
        b.setKnob(logic, 0, 2); // MODE XOR
        const int ad = b.add(kAd, 3, 2);
        b.setKnob(ad, 0, 2);   // ATTACK
        b.setKnob(ad, 1, 180); // DECAY
        const int vca = b.add(kVca, 5, 2);
        // Here the chop comes behind the amp, not before it as in entry 22: the default VCA is cut
        // from the output and the added one is put between them, so the note's finished envelope
        // is what gets gated.
        b.unwire(vcaId, 0, outId, 0);
        b.wire(vcaId, 0, vca, 0, 1);
        b.wire(straight, 0, logic, 0, 1);
        b.wire(triplet, 0, logic, 1, 1);
        b.wire(logic, 0, ad, 0, 1);
        b.wire(ad, 0, vca, 1, 1);
        b.wire(vca, 0, outId, 0, 1);
        keep(b);
    }

    // 34: every note draws its own brightness and place in the stereo field.
    {
        B b("Cada Nota Su Viento", "PATCH");
        auto& v = b.values;
        v[norte + slotVoices] = 12;
        v[norte + slotOscDetune] = 0.1f;
        v[norte + slotCutoff] = 700;
        v[norte + slotRes] = 0.35f;
        v[norte + slotFltEnv] = 0.35f;
        v[norte + slotFD] = 400;
        v[norte + slotFS] = 0.2f;
        v[norte + slotAA] = 2;
        v[norte + slotAD] = 900;
        v[norte + slotAS] = 0.4f;
        v[norte + slotAR] = 500;
        v[paramSpaceType] = room;
        v[paramSpaceSize] = 0.5f;
        v[paramSpaceDecay] = 1.4f;
        v[paramSpaceLevel] = 0.25f;
        v[norte + slotFR] = 500;
        v[norte + slotAVel] = 0.5f;
        v[norte + slotLevel] = 0.75f;
        v[norte + slotOscLevel] = 1;
        b.layer = 0;
        const int random = b.add(kRandom, 1, 2);
        b.setKnob(random, 0, 0); // MODE NOTE
        b.wire(random, 0, filterId, 1, 1.5f);
        // The same draw feeds the filter and the output, so brightness and place are tied
        // together: a given value brings its own spot along. Independent ones would need a second
        // random module.
        b.wire(random, 0, outId, 2, 0.7f);
        keep(b);
    }

    // ---- WINDS --------------------------------------------------------------

    // 35: a split: NORTE a MONO bass an octave down below middle C, SUR a
    // soft poly morph wave from middle C up.
    {
        B b("Dos Vientos", "WINDS");
        auto& v = b.values;
        v[norte + slotOctave] = -1;
        // 59 and SUR's lowest key 60 are neighbours, so no key near the split is silent and none
        // plays both winds. Key 59 goes to NORTE, where octave -1 makes it sound as 47. To move
        // the split, change both figures.
        v[norte + slotKeyHigh] = 59;
        v[norte + slotVoiceMode] = mono;
        v[norte + slotVoices] = 1;
        v[norte + slotGlide] = 20;
        v[norte + slotOscWave] = 1; // PULSE
        v[norte + slotOscShape] = 0.4f;
        v[norte + slotCutoff] = 500;
        v[norte + slotRes] = 0.3f;
        v[norte + slotFltDrive] = 0.3f;
        v[norte + slotFltEnv] = 0.4f;
        v[norte + slotFD] = 300;
        v[norte + slotFS] = 0.2f;
        v[norte + slotAA] = 1;
        v[norte + slotAD] = 700;
        v[norte + slotAR] = 150;
        v[sur + slotOn] = 1;
        v[sur + slotLevel] = 0.42f;
        v[sur + slotPan] = 0.15f;
        v[sur + slotKeyLow] = 60;
        v[sur + slotOscWave] = 4; // MORPH
        v[sur + slotOscShape] = 0.4f;
        v[sur + slotOscDetune] = 0.2f;
        v[sur + slotCutoff] = 1800;
        v[sur + slotFltEnv] = 0.25f;
        v[sur + slotFA] = 200;
        v[sur + slotFD] = 1200;
        v[sur + slotFS] = 0.5f;
        v[sur + slotFR] = 1200;
        v[sur + slotAA] = 150;
        v[sur + slotAD] = 1000;
        v[sur + slotAS] = 0.85f;
        v[sur + slotAR] = 1200;
        v[sur + slotLfoRate] = 0.5f;
        v[sur + slotLfoDest] = destShape;
        v[sur + slotLfoAmount] = 0.2f;
        v[paramSpaceDecay] = 2.5f;
        v[paramSpaceLevel] = 0.15f;
        v[norte + slotFR] = 150;
        v[sur + slotFltKey] = 0.4f;
        v[norte + slotLevel] = 0.6f;
        v[norte + slotOscLevel] = 0.9f;
        keep(b);
    }

    // 36: four winds in a cloud: the wheel fades NORTE and SUR out while it
    // brings ORIENTE and PONIENTE in.
    {
        B b("Cuatro Vientos", "WINDS");
        auto& v = b.values;
        v[norte + slotLevel] = 0.36f;
        // Pans come in mirrored pairs, -0.4 and 0.4 for NORTE and SUR, -0.6 and 0.6 for ORIENTE
        // and PONIENTE, so both ends of the wheel's crossfade have a wind on either side.
        v[norte + slotPan] = -0.4f;
        v[norte + slotOscWave] = 4; // MORPH
        v[norte + slotOscShape] = 0.3f;
        v[norte + slotOscDetune] = 0.2f;
        v[norte + slotCutoff] = 1400;
        v[norte + slotFltEnv] = 0.2f;
        v[norte + slotAA] = 600;
        v[norte + slotAS] = 0.9f;
        v[norte + slotAR] = 2500;
        v[norte + slotLfoRate] = 0.3f;
        v[norte + slotLfoDest] = destShape;
        v[norte + slotLfoAmount] = 0.2f;
        v[sur + slotOn] = 1;
        v[sur + slotLevel] = 0.3f;
        v[sur + slotPan] = 0.4f;
        v[sur + slotOscMode] = table;
        v[sur + slotOscShape] = 0.4f;
        v[sur + slotOscDetune] = 0.15f;
        v[sur + slotCutoff] = 2500;
        v[sur + slotFltEnv] = 0.1f;
        v[sur + slotAA] = 800;
        v[sur + slotAS] = 0.9f;
        v[sur + slotAR] = 2500;
        v[sur + slotLfoRate] = 0.2f;
        v[sur + slotLfoDest] = destShape;
        v[sur + slotLfoAmount] = 0.3f;
        v[oriente + slotOn] = 1;
        v[oriente + slotLevel] = 0.45f;
        v[oriente + slotPan] = -0.6f;
        v[oriente + slotOctave] = 1;
        v[oriente + slotOscMode] = sample;
        v[oriente + slotOscWave] = 3; // PENDULUM
        v[oriente + slotOscShape] = 0.3f;
        v[oriente + slotOscMod] = 0.5f;
        v[oriente + slotCutoff] = 4000;
        v[oriente + slotFltEnv] = 0;
        v[oriente + slotAA] = 1000;
        v[oriente + slotAS] = 1;
        v[oriente + slotAR] = 3000;
        v[oriente + slotLfoRate] = 0.15f;
        v[oriente + slotLfoDest] = destPan;
        v[oriente + slotLfoAmount] = 0.4f;
        v[poniente + slotOn] = 1;
        v[poniente + slotLevel] = 0.35f;
        v[poniente + slotPan] = 0.6f;
        v[poniente + slotOctave] = -1;
        v[poniente + slotOscWave] = 5; // SAW x2
        v[poniente + slotOscDetune] = 0.3f;
        v[poniente + slotCutoff] = 700;
        v[poniente + slotRes] = 0.3f;
        v[poniente + slotFltEnv] = 0;
        v[poniente + slotAA] = 1200;
        v[poniente + slotAS] = 1;
        v[poniente + slotAR] = 3000;
        v[poniente + slotLfoWave] = 6; // DRIFT
        v[poniente + slotLfoRate] = 0.1f;
        v[poniente + slotLfoDest] = destCutoff;
        v[poniente + slotLfoAmount] = 0.2f;
        v[paramSpaceType] = cloud;
        v[paramSpaceSize] = 0.85f;
        v[paramSpaceDecay] = 7;
        v[paramSpaceLevel] = 0.3f;
        v[norte + slotFR] = 2500;
        v[sur + slotFR] = 2500;
        v[oriente + slotFR] = 3000;
        v[poniente + slotFR] = 3000;
        for (int wind = 0; wind < kNumWinds; ++wind)
        {
            // Must come before the calls below: `setKnob` uses the layer to find the patch and
            // `morphM` stores it in the target. All four patches are still default ones, so
            // `outId` names the output in each.
            b.layer = wind;
            if (wind >= 2)
                b.setKnob(outId, 0, 0); // LEVEL: silent until the wheel moves
            // NORTE and SUR go down from their default output level, while ORIENTE and PONIENTE go
            // up from the 0 just written. All four targets share group 0, so one wheel movement
            // makes the whole crossfade.
            b.morphM(0, outId, 0, wind < 2 ? -0.6f : 0.75f);
        }
        keep(b);
    }

    // 37: two saws apart: NORTE left and a little flat, SUR right and a
    // little sharp, for a wide, slowly beating chord.
    {
        B b("Norte Y Sur", "WINDS");
        auto& v = b.values;
        v[norte + slotLevel] = 0.25f;
        v[norte + slotPan] = -0.7f;
        // -7 here and 7 in SUR are 14 cents apart, a ratio of 2^(14/1200) = 1.0081. At 440 Hz that
        // beats about 3.6 times a second, at 110 Hz about 0.9 times, so low chords move more
        // slowly.
        v[norte + slotOscFine] = -7;
        v[norte + slotCutoff] = 2000;
        v[norte + slotRes] = 0.15f;
        v[norte + slotFltEnv] = 0.25f;
        v[norte + slotFD] = 800;
        v[norte + slotFS] = 0.5f;
        v[norte + slotAA] = 20;
        v[norte + slotAD] = 1000;
        v[norte + slotAR] = 700;
        v[sur + slotOn] = 1;
        v[sur + slotLevel] = 0.25f;
        v[sur + slotPan] = 0.7f;
        v[sur + slotOscFine] = 7;
        // The sides differ in wave too: NORTE keeps the default one.
        v[sur + slotOscWave] = 1; // PULSE
        v[sur + slotOscShape] = 0.4f;
        v[sur + slotCutoff] = 2000;
        v[sur + slotRes] = 0.15f;
        v[sur + slotFltEnv] = 0.25f;
        v[sur + slotFD] = 800;
        v[sur + slotFS] = 0.5f;
        v[sur + slotAA] = 20;
        v[sur + slotAD] = 1000;
        v[sur + slotAR] = 700;
        v[sur + slotLfoRate] = 5;
        v[sur + slotLfoDest] = destOff;
        v[paramSpaceSize] = 0.65f;
        v[paramSpaceDecay] = 2.5f;
        v[norte + slotFR] = 700;
        v[sur + slotFR] = 700;
        v[norte + slotOscDetune] = 0.1f;
        v[sur + slotOscDetune] = 0.1f;
        v[norte + slotFltKey] = 0.4f;
        v[paramSpaceLevel] = 0.25f;
        v[norte + slotAS] = 0.75f;
        keep(b);
    }

    // ---- MORPH --------------------------------------------------------------

    // 38: MORPH 1 (WHEEL) opens NORTE's filter; MORPH 2 (VELOCITY) deepens its
    // envelope; MORPH 5 (MACRO 1) moves the oscillator's shape.
    {
        B b("Mano Que Abre", "MORPH");
        auto& v = b.values;
        v[norte + slotOscDetune] = 0.2f;
        // A low resting cutoff leaves the wheel a long way to open.
        v[norte + slotCutoff] = 400;
        v[norte + slotFltDrive] = 0.2f;
        v[norte + slotFltEnv] = 0.2f;
        v[norte + slotFA] = 10;
        v[norte + slotFD] = 600;
        v[norte + slotFS] = 0.4f;
        v[norte + slotFR] = 600;
        v[norte + slotAA] = 10;
        v[norte + slotAD] = 1000;
        v[norte + slotAR] = 900;
        v[norte + slotLfoRate] = 5;
        v[norte + slotLfoDest] = destOff;
        v[paramSpaceType] = room;
        v[paramSpaceSize] = 0.5f;
        v[paramSpaceDecay] = 2;
        b.layer = 0;
        b.morphRole(kRoleFilter, 0, 1, 0.55f);
        // A second target in group 0: the wheel moves knobs 1 and 2 of the filter together, each
        // by its own range.
        b.morphRole(kRoleFilter, 0, 2, 0.25f);
        b.morphRole(kRoleFilter, 1, 4, 0.4f);
        // The first 4 is the group, MACRO 1, and the second the knob, the oscillator's shape. In
        // the line above knob 4 is the filter's envelope depth: a knob number means something only
        // together with its module.
        b.morphRole(kRoleOsc, 4, 4, 0.45f);
        keep(b);
    }

    // 39: pressure opens a resonant table and brings in vibrato; the wheel
    // scans it.
    {
        B b("Presion", "MORPH");
        auto& v = b.values;
        v[norte + slotOscMode] = table;
        v[norte + slotOscWave] = 6; // RESO
        v[norte + slotOscShape] = 0.2f;
        v[norte + slotCutoff] = 700;
        v[norte + slotRes] = 0.3f;
        v[norte + slotFltEnv] = 0.15f;
        v[norte + slotAA] = 20;
        v[norte + slotAD] = 1000;
        v[norte + slotAS] = 0.85f;
        v[norte + slotAR] = 700;
        // The rate alone is written; destination and amount rest at their defaults until pressure
        // raises the amount through knob 3 below.
        v[norte + slotLfoRate] = 5.5f;
        v[paramSpaceType] = plate;
        v[paramSpaceDecay] = 2.5f;
        v[norte + slotVoices] = 6;
        v[norte + slotFD] = 800;
        v[norte + slotLevel] = 0.66f;
        b.layer = 0;
        b.morphRole(kRoleFilter, 2, 1, 0.4f);
        // Group 2 is pressure, shared with the filter target above. The small range keeps the
        // vibrato narrow even when the same pressure opens the filter by 0.4.
        b.morphRole(kRoleLfo, 2, 3, 0.06f);
        b.morphRole(kRoleOsc, 0, 4, 0.6f);
        keep(b);
    }

    // ---- FM -----------------------------------------------------------------

    // 40: a dry MONO FM bass one octave down.
    {
        B b("FM Bajo Seco", "FM");
        auto& v = b.values;
        v[norte + slotLevel] = 0.85f;
        v[norte + slotOctave] = -1;
        v[norte + slotVoiceMode] = mono;
        v[norte + slotVoices] = 1;
        v[norte + slotOscMode] = fm;
        // In FM mode this number picks a frequency ratio, not a waveform. The dice leave the mode
        // alone but may draw another ratio.
        v[norte + slotOscWave] = 3; // 1 : 2
        v[norte + slotOscMod] = 0.35f;
        v[norte + slotCutoff] = 900;
        v[norte + slotRes] = 0.1f;
        v[norte + slotFltDrive] = 0.2f;
        v[norte + slotFA] = 1;
        v[norte + slotFD] = 300;
        v[norte + slotFS] = 0.1f;
        v[norte + slotFR] = 200;
        v[norte + slotAA] = 1;
        v[norte + slotAD] = 500;
        v[norte + slotAR] = 200;
        v[norte + slotLfoRate] = 5;
        v[norte + slotLfoDest] = destOff;
        v[paramSpaceOn] = 0;
        keep(b);
    }

    // 41: a struck FM ratio of seven with some feedback: iron bells.
    {
        B b("FM Hierro", "FM");
        auto& v = b.values;
        v[norte + slotVoices] = 12;
        v[norte + slotOscMode] = fm;
        // The sidebands of a 1 : 7 ratio lie at 1 plus or minus multiples of 7: 6, 8, 13, 15 and
        // so on. Such wide gaps are heard as struck metal.
        v[norte + slotOscWave] = 6;     // 1 : 7
        v[norte + slotOscShape] = 0.6f; // a little feedback
        v[norte + slotOscMod] = 0.45f;
        v[norte + slotCutoff] = 6000;
        // With no envelope on the filter, the cutoff doesn't fall as the note dies away; the fade
        // is left to the amp's decay of 2500.
        v[norte + slotFltEnv] = 0;
        v[norte + slotAA] = 1;
        v[norte + slotAD] = 2500;
        v[norte + slotAS] = 0;
        v[norte + slotAR] = 1200;
        v[norte + slotAVel] = 0.6f;
        v[paramSpaceType] = room;
        v[paramSpaceSize] = 0.5f;
        v[paramSpaceDecay] = 1.8f;
        v[norte + slotLevel] = 0.6f;
        v[norte + slotOscLevel] = 0.9f;
        keep(b);
    }

    return presets;
}

} // namespace

const std::vector<Preset>& getFactoryPresets()
{
    // A local static is built on the first call, once, even when several threads arrive together.
    // The reference stays good until the program's statics are destroyed, and the list is const,
    // so a caller that wants to edit a sound copies the entry.
    static const std::vector<Preset> presets = build();
    return presets;
}

} // namespace vorl::freskavi
