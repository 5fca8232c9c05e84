/*
 * Builds the list of factory presets once and hands out the same list on each call. build goes
 * through one block per sound: the block gives a name and a category, overwrites the parameter
 * rows that set the sound apart and copies the result to the end of the list. After the blocks the
 * voice-count fix runs over the written sounds, then the level trims, and only then are the
 * imported wind sounds appended, so neither pass touches those. List position follows block order,
 * and assertions check both the written and the final count.
 */
#include "sounds/KarvelinPresets.h"

#include "sounds/KarvelinBuilder.h"

namespace vorl::karvelin
{
namespace
{

// The rows the sounds write most, by their bare names.
using param::env1Attack;
using param::env1Decay;
using param::env1Release;
using param::env1Sustain;
using param::env2Attack;
using param::env2Decay;
using param::env2Release;
using param::env2Sustain;
using param::env3Decay;
using param::env3Release;
using param::env3Sustain;
using param::scale;
using param::tap2Time;
using param::trig;

// Lane n (1..4): its settings, and the value and act of its step s (1..32).
// A lane aimed at a pitch at amount 1 spans 24 semitones, so its steps are
// written as semitones / 24.
// clang-format off
constexpr int laneDest(int n) { return param::lane(n - 1, param::laneDest); }
// The param:: prefix on the inner name is needed: a bare laneAmount here would mean this function
// and not the field constant. Taking off 1 turns lane 4 into index 3; lane 0 would ask for index
// -1, and nothing at this level checks it.
constexpr int laneAmount(int n) { return param::lane(n - 1, param::laneAmount); }
constexpr int laneLength(int n) { return param::lane(n - 1, param::laneLength); }
constexpr int laneRate(int n) { return param::lane(n - 1, param::laneRate); }
constexpr int laneDirection(int n) { return param::lane(n - 1, param::laneDirection); }
constexpr int laneMutate(int n) { return param::lane(n - 1, param::laneMutate); }
constexpr int laneChance(int n) { return param::lane(n - 1, param::laneChance); }
// Both numbers count from 1, so stepValue(2, 7) asks for lane index 1 and step index 6. The random
// roller addresses the same rows from 0 and adds the step number to the row of the first step, so
// both files agree only while a lane's steps lie next to each other.
constexpr int stepValue(int n, int s) { return param::stepValue(n - 1, s - 1); }
constexpr int stepAct(int n, int s) { return param::stepAct(n - 1, s - 1); }
// clang-format on

// Frequently written choice values.
enum : int
{
    // The three values the roller also draws for the trig row, 0 to 2. The enum is unscoped, so
    // its names turn into floats on assignment without a cast; a name inserted in the middle would
    // renumber those after it and change the sounds that use them.
    trigOff = 0,
    trigLane1,
    trigEveryLane
};
enum : int
{
    // The numbers agree with the literals rollVetas writes, from 0 for ON to 7 for TIE. Value 5,
    // actX4, is the one the roller never draws; the sounds below do use it. The order is therefore
    // part of the stored meaning and can't be rearranged freely.
    actOn = 0,
    actRest,
    actSlide,
    actX2,
    actX3,
    actX4,
    actMaybe,
    actTie
};
enum : int
{
    // The highest of the thirteen lane rates the roller draws from, 0 to 12. The other rates
    // appear below as bare numbers: 2 is 1/32, 6 is 1/8T, 7 is 1/8, 9 is 1/4T, 10 is 1/4 and 11 is
    // 1/2. Echo and tap times are written on the same scale.
    division1Bar = 12
};
enum : int
{
    // Eight modes, 0 to 7, matching the roller's nextInt(8). The figure in a poly name is not its
    // value: poly8 is 4 and poly16 is 5, so writing a plain 8 to voiceMode would not select eight
    // voices.
    mono = 0,
    legato,
    poly2,
    poly4,
    poly8,
    poly16,
    poly32,
    unisonMode
};

// Each sound sits in its own scope, so the names b and v can be used again and nothing carries
// over from one block to the next. A row the block doesn't write keeps what b.values held when the
// block began, which is why many blocks leave out rows that their sound nevertheless depends on.
std::vector<Preset> build()
{
    std::vector<Preset> presets;
    // Room for the 112 written and 39 imported sounds, so that the list need not reallocate while
    // it grows. It is not a limit: a further push_back would still work, and only the assertion at
    // the end would notice.
    presets.reserve(151);
    // Copies the Preset part of b into the list, so b may go out of scope right afterwards. Rows
    // have to be written before the call, as later writes would reach only the local object. A
    // block that left the call out would show up only as a wrong count at the end.
    const auto keep = [&presets](const B& b) { presets.push_back(static_cast<const Preset&>(b)); };

    // ---- INIT ---------------------------------------------------------------

    // 0: the starting sound itself, lane 1's cutoff figure included.
    {
        // The block writes no rows. The sound has no entry in the level table further down either;
        // it is one of five written sounds that are not listed there.
        B b("INIT", "INIT");
        keep(b);
    }

    // ---- BASS --------------------------------------------------------------

    // 1: a saw over a pulse an octave down, loosely tuned, through a closed and driven filter that
    // the envelope snaps open; a short glide.
    {
        B b("Cave Bass", "BASS");
        // The ampersand matters: a plain auto would copy the rows, and the writes below would be
        // gone when the block ends instead of reaching the sound that keep stores.
        auto& v = b.values;
        // Pitch rows hold semitones, so -12 is an octave down and 7 a fifth up throughout the
        // blocks. The whole numbers assigned here turn into floats as they are stored.
        v[param::osc2Pitch] = -12;
        v[param::osc2Wave] = 2;
        v[param::osc2Level] = 0.7f;
        v[param::slop] = 0.45f;
        v[param::cutoff] = 210;
        v[param::resonance] = 0.34f;
        v[param::filterDrive] = 0.55f;
        v[param::envAmount] = 0.42f;
        v[param::env1Attack] = 1;
        v[env1Decay] = 380;
        v[env1Sustain] = 0.18f;
        v[env1Release] = 260;
        v[param::env2Attack] = 1;
        v[env2Decay] = 900;
        v[env2Sustain] = 0.75f;
        v[env2Release] = 220;
        v[param::glide] = 35;
        keep(b);
    }

    // 2: four detuned saws stacked on one note, heated, under a low driven filter: a wide, heavy
    // pull.
    {
        B b("Undertow", "BASS");
        auto& v = b.values;
        // The wave row is continuous. Whole numbers stand for plain shapes, with 1 used for
        // triangles and 2 for pulses in the blocks below; 0.2 lies a fifth of the way from 0
        // towards 1, so the saw is only slightly bent.
        v[param::osc1Wave] = 0.2f;
        v[param::osc1Level] = 1;
        v[param::osc2Pitch] = -12;
        v[param::osc2Level] = 1;
        v[param::cutoff] = 240;
        v[param::resonance] = 0.25f;
        v[param::filterDrive] = 0.8f;
        v[param::envAmount] = 0.3f;
        v[param::heatOn] = 1;
        v[param::heat] = 0.55f;
        v[param::heatTone] = 2500;
        v[env1Decay] = 500;
        v[env1Sustain] = 0.4f;
        v[env1Release] = 200;
        v[env2Decay] = 800;
        v[env2Sustain] = 0.9f;
        v[env2Release] = 180;
        // Mode and count go together: unisonMode puts the voices on one note and the unison row
        // says how many, here 4. fixVoiceCount gets its turn on the sound after the blocks, so
        // these two rows are the input to that step and not necessarily the last word.
        v[param::voiceMode] = unisonMode;
        v[param::unison] = 4;
        v[param::detune] = 0.35f;
        keep(b);
    }

    // 3: a pulse and a square-ish sub, hard driven and heated: dense and dark, with a short bite.
    {
        B b("Basalt", "BASS");
        auto& v = b.values;
        v[param::osc1Wave] = 2;
        v[param::osc1Pw] = 0.35f;
        // The uneven levels are a balance, the lower oscillator a little above the upper one at
        // 0.358 against 0.318. To make the sound louder or softer from here, scale both by the
        // same factor; changing one alone shifts the weight between the pulse and its sub.
        v[param::osc1Level] = 0.318f;
        v[param::osc2Pitch] = -12;
        v[param::osc2Wave] = 1.6f;
        v[param::osc2Level] = 0.358f;
        v[param::cutoff] = 650;
        v[param::resonance] = 0.55f;
        v[param::filterDrive] = 0.85f;
        v[param::heatOn] = 1;
        v[param::heat] = 0.6f;
        v[param::heatTone] = 4200;
        v[param::env1Attack] = 1;
        v[env1Decay] = 260;
        v[env1Sustain] = 0.25f;
        v[env1Release] = 150;
        v[param::env2Attack] = 1;
        v[env2Release] = 140;
        keep(b);
    }

    // 4: three saws in unison morphing towards pulses an octave apart, held open: the hoover, under
    // two slow pulse-width LFOs.
    {
        B b("Sustained Hoover", "BASS");
        auto& v = b.values;
        v[param::osc1Wave] = 2.6f;
        v[param::osc1Level] = 0.512f;
        v[param::osc2Pitch] = 12;
        v[param::osc2Wave] = 2.4f;
        v[param::osc2Level] = 0.32f;
        v[param::cutoff] = 900;
        v[param::resonance] = 0.15f;
        v[param::filterDrive] = 0.4f;
        v[param::envAmount] = 0.2f;
        v[param::env1Attack] = 5;
        v[env1Decay] = 800;
        v[env1Sustain] = 0.6f;
        v[env1Release] = 400;
        v[param::env2Attack] = 4;
        v[env2Decay] = 1000;
        v[env2Sustain] = 1;
        v[env2Release] = 300;
        v[param::voiceMode] = unisonMode;
        v[param::unison] = 3;
        v[param::detune] = 0.5f;
        // The LFO number counts from 0, unlike the lane helpers, which count from 1. The two
        // depths have opposite signs, so the pulse widths lean in opposite directions, and with
        // cycles of one and two bars the pair comes back to the same position every two bars.
        b.lfo(0, lfoSine, bar1, "PW 1", 0.35f);
        b.lfo(1, lfoTriangle, bars2, "PW 2", -0.3f);
        keep(b);
    }

    // 5: a triangle sub under a HARMONIC wavetable an octave up; almost no filter movement, all
    // weight.
    {
        B b("Sub Pressure", "BASS");
        auto& v = b.values;
        v[param::osc1Wave] = 1;
        v[param::osc1Level] = 0.887f;
        v[param::osc2Pitch] = -12;
        v[param::osc2Wave] = 1;
        v[param::osc2Level] = 0.666f;
        v[param::wavesOn] = 1;
        // With oscillator 2 at -12 and this wavetable at 12, the layers span 24 semitones, two
        // octaves. The table itself is not written here, so the HARMONIC one comes from the
        // starting values.
        v[param::wave3Pitch] = 12;
        v[param::wave3Scan] = 0.15f;
        v[param::wave3Level] = 0.388f;
        v[param::wave4Level] = 0.666f;
        v[param::cutoff] = 260;
        v[param::resonance] = 0.1f;
        v[param::filterDrive] = 0.35f;
        v[param::envAmount] = 0.15f;
        v[param::env1Attack] = 3;
        v[env1Decay] = 300;
        v[env1Sustain] = 0.5f;
        v[env1Release] = 200;
        v[param::env2Attack] = 3;
        v[env2Decay] = 700;
        v[env2Sustain] = 0.95f;
        v[env2Release] = 200;
        keep(b);
    }

    // 6: a 2 pole filter bouncing on a pulse with HOLLOW wavetable underneath: round, elastic,
    // plucky.
    {
        B b("Black Rubber", "BASS");
        auto& v = b.values;
        v[param::osc1Wave] = 2;
        v[param::osc1Pw] = 0.25f;
        v[param::osc2Pitch] = -12;
        v[param::osc2Level] = 0.4f;
        v[param::wavesOn] = 1;
        v[param::wave3Table] = 1; // HOLLOW
        v[param::wave3Scan] = 0.4f;
        v[param::wave3Level] = 0.3f;
        // wavesOn brings in both wavetable oscillators, so the one that isn't wanted is silenced
        // through its level. Several blocks below do the same; where this line is absent, WAVE 4
        // keeps the level it started with.
        v[param::wave4Level] = 0;
        v[param::cutoff] = 250;
        v[param::resonance] = 0.55f;
        // The row holds a choice and not a count of poles: 0 selects the 2 pole filter, and the
        // roller draws 0 or 1 for it. Writing 2 here would not mean two poles.
        v[param::poles] = 0; // 2 POLE
        v[param::filterDrive] = 0.5f;
        v[param::envAmount] = 0.55f;
        v[param::env1Attack] = 1;
        v[env1Decay] = 220;
        v[env1Sustain] = 0.1f;
        v[env1Release] = 160;
        v[param::env2Attack] = 1;
        v[env2Decay] = 420;
        v[env2Sustain] = 0.6f;
        v[env2Release] = 150;
        keep(b);
    }

    // 7: a slow-opening, heated saw with a low comb singing under it: thick and sticky.
    {
        B b("Tar Pit", "BASS");
        auto& v = b.values;
        v[param::osc2Pitch] = -12;
        v[param::osc2Wave] = 0.5f;
        v[param::osc2Level] = 0.9f;
        v[param::cutoff] = 180;
        v[param::resonance] = 0.35f;
        v[param::filterDrive] = 0.9f;
        v[param::envAmount] = 0.3f;
        v[param::fbOn] = 1;
        // Puts the comb an octave below the note, level with oscillator 2 at -12, so its ringing
        // thickens the low layer instead of adding a new pitch. The damping of 0.7 is well above
        // the 0.2 and 0.3 of the bright comb sounds further down.
        v[param::fbTune] = -12;
        v[param::fbAmount] = 0.45f;
        v[param::fbDamp] = 0.7f;
        v[param::heatOn] = 1;
        v[param::heat] = 0.5f;
        v[param::heatTone] = 3000;
        v[param::env1Attack] = 40;
        v[env1Decay] = 700;
        v[param::env2Attack] = 15;
        v[env2Decay] = 900;
        v[env2Sustain] = 0.9f;
        keep(b);
    }

    // 8: a flat, even square bass, lightly heated, the filter barely moving: a floor to stand on.
    {
        B b("Concrete Floor", "BASS");
        auto& v = b.values;
        v[param::osc1Wave] = 2.2f;
        v[param::osc1Level] = 0.193f;
        v[param::osc2Pitch] = -12;
        v[param::osc2Wave] = 2;
        v[param::osc2Level] = 0.121f;
        v[param::cutoff] = 420;
        v[param::resonance] = 0.12f;
        v[param::filterDrive] = 0.45f;
        // Together with the sustain of 0.6 this small amount is what keeps the filter nearly
        // still: the envelope has little reach to begin with and falls back only part of the way.
        // Raising either the amount or the resonance would turn the flat bass into a plucked one.
        v[param::envAmount] = 0.12f;
        v[param::heatOn] = 1;
        v[param::heat] = 0.3f;
        v[param::heatTone] = 6000;
        v[param::env1Attack] = 1;
        v[env1Decay] = 200;
        v[env1Sustain] = 0.6f;
        v[env1Release] = 120;
        v[param::env2Attack] = 1;
        v[env2Decay] = 300;
        v[env2Sustain] = 0.8f;
        v[env2Release] = 100;
        keep(b);
    }

    // 9: a legato saw line that glides between its notes, the filter pushed by a strong envelope.
    {
        B b("Pressure Line", "BASS");
        auto& v = b.values;
        v[param::osc1Wave] = 0.1f;
        v[param::osc1Level] = 0.915f;
        v[param::osc2Pitch] = -12;
        // A fine offset of 0.12 on top of the octave keeps the two saws from locking together. The
        // roller stays within 0.15 either way for the same row, so this lies near the edge of what
        // a random roll would give.
        v[param::osc2Fine] = 0.12f;
        v[param::osc2Level] = 0.915f;
        v[param::cutoff] = 230;
        v[param::resonance] = 0.62f;
        v[param::filterDrive] = 0.55f;
        v[param::envAmount] = 0.6f;
        v[param::env1Attack] = 1;
        v[env1Decay] = 420;
        v[env1Sustain] = 0.2f;
        v[env1Release] = 200;
        v[param::env2Attack] = 1;
        v[env2Decay] = 700;
        v[env2Release] = 160;
        // legato is 1 in the voice mode list. The glide of 70 is twice Cave Bass's 35, long enough
        // for the slide between notes to be part of the line. The sustain of ENV 2 is not written,
        // so it comes from the starting values.
        v[param::voiceMode] = legato;
        v[param::glide] = 70;
        keep(b);
    }

    // ---- SEQUENCE ----------------------------------------------------------

    // 10: a sixteen-step bass line that lane 1 plays as notes, with slides, a ratchet and a rest;
    // lanes 2 and 3 turn the filter over seven and five steps against it.
    {
        B b("Hierro Line", "SEQUENCE");
        auto& v = b.values;
        v[trig] = trigLane1;
        // Destinations are looked up by name, so the sound survives a reordering of the
        // destination list, but the text has to match an entry. The index is then cast because the
        // rows hold floats.
        v[laneDest(1)] = static_cast<float>(destIndex("PITCH"));
        v[laneAmount(1)] = 1;
        v[laneDest(2)] = static_cast<float>(destIndex("CUTOFF"));
        // At equal rates the lengths 16, 7 and 5 have no common factor, so the three lanes line up
        // again only after 16 * 7 * 5 = 560 steps. The filter figure therefore falls on different
        // notes at each pass of the bass line.
        v[laneAmount(2)] = 0.35f;
        v[laneLength(2)] = 7;
        v[laneDest(3)] = static_cast<float>(destIndex("RESONANCE"));
        v[laneAmount(3)] = 0.3f;
        v[laneLength(3)] = 5;
        v[stepValue(1, 3)] = 0.5f;
        // The first operand has to be a float: 7 / 24 in whole numbers would be 0. In semitones
        // the written steps read 12 at step 3, 7 at 5, 3 at 7, 15 at 10, 10 at 12, 7 at 14, 12 at
        // 15 and 3 at 16; the others are left as they were.
        v[stepValue(1, 5)] = 7.0f / 24;
        v[stepValue(1, 7)] = 3.0f / 24;
        v[stepValue(1, 10)] = 15.0f / 24;
        v[stepValue(1, 12)] = 10.0f / 24;
        v[stepValue(1, 14)] = 7.0f / 24;
        v[stepValue(1, 15)] = 0.5f;
        v[stepValue(1, 16)] = 3.0f / 24;
        v[stepValue(2, 2)] = 0.3f;
        v[stepValue(2, 3)] = 0.6f;
        v[stepValue(2, 4)] = 0.2f;
        v[stepValue(2, 5)] = 0.9f;
        v[stepValue(2, 6)] = 0.4f;
        v[stepValue(2, 7)] = 0.1f;
        v[stepValue(3, 2)] = 0.5f;
        v[stepValue(3, 3)] = 0.2f;
        v[stepValue(3, 4)] = 0.8f;
        v[stepValue(3, 5)] = 0.3f;
        v[stepAct(1, 5)] = actSlide;
        v[stepAct(1, 9)] = actX2;
        // Step 13 has no value written either, as a rest makes its pitch irrelevant. The slides
        // sit on steps 5 and 16, so one leads within the bar and the other across the point where
        // the line starts again.
        v[stepAct(1, 13)] = actRest;
        v[stepAct(1, 16)] = actSlide;
        v[param::osc2Pitch] = -12;
        v[param::osc2Wave] = 2;
        v[param::cutoff] = 300;
        v[param::resonance] = 0.55f;
        v[param::filterDrive] = 0.55f;
        v[param::envAmount] = 0.55f;
        v[param::env1Attack] = 1;
        v[env1Decay] = 180;
        v[env1Sustain] = 0;
        v[env1Release] = 120;
        v[param::env2Attack] = 1;
        v[env2Decay] = 230;
        v[env2Sustain] = 0;
        v[env2Release] = 120;
        keep(b);
    }

    // 11: the default saws struck in even sixteenths, a cutoff lane spinning up over eight steps
    // and the pitch jumping octaves: machinery turning.
    {
        B b("Turbine Room", "SEQUENCE");
        auto& v = b.values;
        v[trig] = trigLane1;
        v[laneDest(1)] = static_cast<float>(destIndex("PITCH"));
        v[laneAmount(1)] = 1;
        v[laneLength(1)] = 8;
        v[laneDest(2)] = static_cast<float>(destIndex("CUTOFF"));
        v[laneAmount(2)] = 0.4f;
        v[laneLength(2)] = 8;
        v[laneDest(3)] = static_cast<float>(destIndex("DRIVE"));
        v[laneAmount(3)] = 0.3f;
        v[laneLength(3)] = 3;
        // At amount 1 the 0.5 of steps 3 and 6 is 12 semitones and the 1 of step 8 is 24, so the
        // line moves in whole octaves only.
        v[stepValue(1, 3)] = 0.5f;
        v[stepValue(1, 6)] = 0.5f;
        v[stepValue(1, 8)] = 1;
        // Climbs by 0.15 a step from 0.1 to 1 at step 7, then drops to 0.5 at step 8, which leads
        // back to the low start. Both this lane and the pitch lane are eight steps long, so the
        // climb meets the same notes at each pass; only the three-step drive lane shifts against
        // them.
        v[stepValue(2, 1)] = 0.1f;
        v[stepValue(2, 2)] = 0.25f;
        v[stepValue(2, 3)] = 0.4f;
        v[stepValue(2, 4)] = 0.55f;
        v[stepValue(2, 5)] = 0.7f;
        v[stepValue(2, 6)] = 0.85f;
        v[stepValue(2, 7)] = 1;
        v[stepValue(2, 8)] = 0.5f;
        v[stepValue(3, 1)] = 0.2f;
        v[stepValue(3, 2)] = 0.9f;
        v[stepValue(3, 3)] = 0.5f;
        v[param::cutoff] = 50;
        v[param::resonance] = 0.5f;
        v[param::filterDrive] = 0.4f;
        v[param::envAmount] = 0.45f;
        v[param::env1Attack] = 1;
        v[env1Decay] = 120;
        v[env1Sustain] = 0.1f;
        v[env1Release] = 80;
        v[param::env2Attack] = 1;
        v[env2Decay] = 140;
        v[env2Sustain] = 0.2f;
        v[env2Release] = 90;
        keep(b);
    }

    // 12: narrow pulses through a resonant 2 pole filter, an octave-and-fifth figure in eighths,
    // the pulse width walking against it.
    {
        B b("Pulse Chamber", "SEQUENCE");
        auto& v = b.values;
        v[trig] = trigLane1;
        v[laneDest(1)] = static_cast<float>(destIndex("PITCH"));
        v[laneAmount(1)] = 1;
        // Sets the note lane alone to eighths. Lane 2 has no rate written and keeps its starting
        // one, so a change of either rate alters how the width figure walks against the notes.
        v[laneRate(1)] = 7; // 1/8
        v[laneDest(2)] = static_cast<float>(destIndex("PW 1"));
        v[laneLength(2)] = 6;
        // In semitones the written steps give 7, 12, 7 at steps 2 to 4, then 19, 12, 7 at 6 to 8,
        // 7, 12, 14 at 10 to 12 and 19, 15, 12 at 14 to 16. Steps 1, 5, 9 and 13 are left alone,
        // so each group of four opens on the lane's starting value.
        v[stepValue(1, 2)] = 7.0f / 24;
        v[stepValue(1, 3)] = 0.5f;
        v[stepValue(1, 4)] = 7.0f / 24;
        v[stepValue(1, 6)] = 19.0f / 24;
        v[stepValue(1, 7)] = 0.5f;
        v[stepValue(1, 8)] = 7.0f / 24;
        v[stepValue(1, 10)] = 7.0f / 24;
        v[stepValue(1, 11)] = 0.5f;
        v[stepValue(1, 12)] = 14.0f / 24;
        v[stepValue(1, 14)] = 19.0f / 24;
        v[stepValue(1, 15)] = 15.0f / 24;
        v[stepValue(1, 16)] = 0.5f;
        v[stepValue(2, 1)] = 0.1f;
        v[stepValue(2, 2)] = 0.3f;
        v[stepValue(2, 3)] = 0.5f;
        v[stepValue(2, 4)] = 0.7f;
        v[stepValue(2, 5)] = 0.9f;
        v[stepValue(2, 6)] = 0.6f;
        v[param::osc1Wave] = 2;
        v[param::osc1Pw] = 0.2f;
        v[param::osc2Wave] = 2;
        v[param::osc2Pw] = 0.7f;
        v[param::osc2Level] = 0.5f;
        v[param::cutoff] = 700;
        v[param::resonance] = 0.6f;
        v[param::poles] = 0; // 2 POLE
        v[param::envAmount] = 0.4f;
        v[param::env1Attack] = 1;
        v[env1Decay] = 160;
        v[env1Sustain] = 0.05f;
        v[env1Release] = 100;
        v[param::env2Attack] = 1;
        v[env2Decay] = 200;
        v[env2Sustain] = 0.3f;
        v[env2Release] = 120;
        keep(b);
    }

    // 13: a heated, driven square line full of ratchets that stutter on the off-beats.
    {
        B b("Rust Ratchet", "SEQUENCE");
        auto& v = b.values;
        v[trig] = trigLane1;
        v[laneDest(1)] = static_cast<float>(destIndex("PITCH"));
        v[laneAmount(1)] = 1;
        v[laneDest(2)] = static_cast<float>(destIndex("CUTOFF"));
        v[laneAmount(2)] = 0.3f;
        v[laneLength(2)] = 4;
        v[stepValue(1, 3)] = 3.0f / 24;
        v[stepValue(1, 6)] = 7.0f / 24;
        v[stepValue(1, 8)] = 5.0f / 24;
        v[stepValue(1, 11)] = 3.0f / 24;
        v[stepValue(1, 13)] = 10.0f / 24;
        v[stepValue(1, 15)] = 7.0f / 24;
        v[stepValue(2, 1)] = 0.2f;
        v[stepValue(2, 2)] = 0.6f;
        v[stepValue(2, 3)] = 0.3f;
        v[stepValue(2, 4)] = 0.9f;
        // The ratchets fall on steps 2, 6, 10 and 14, four apart, with 2, 3, 2 and 4 strikes. The
        // cutoff lane is four steps long, so at equal rates its step 2, the 0.6, meets a ratchet
        // each time.
        v[stepAct(1, 2)] = actX2;
        v[stepAct(1, 6)] = actX3;
        v[stepAct(1, 10)] = actX2;
        v[stepAct(1, 14)] = actX4;
        v[param::osc1Wave] = 2.5f;
        v[param::osc1Level] = 0.372f;
        v[param::osc2Pitch] = -12;
        v[param::osc2Level] = 0.418f;
        v[param::cutoff] = 1300;
        v[param::resonance] = 0.6f;
        v[param::filterDrive] = 0.7f;
        v[param::envAmount] = 0.5f;
        v[param::heatOn] = 1;
        v[param::heat] = 0.55f;
        v[param::env1Attack] = 1;
        // The decays are kept short, 90 and 120 with sustains of 0 and 0.1, because a ratcheted
        // step fits up to four strikes into its time. Longer envelopes would run the strikes
        // together and the stutter would blur.
        v[env1Decay] = 90;
        v[env1Sustain] = 0;
        v[env1Release] = 70;
        v[param::env2Attack] = 1;
        v[env2Decay] = 120;
        v[env2Sustain] = 0.1f;
        v[env2Release] = 80;
        keep(b);
    }

    // 14: soft triangles in a quiet grid of sixteenths, a dotted echo falling behind them like
    // snow.
    {
        B b("Grid Under Snow", "SEQUENCE");
        auto& v = b.values;
        v[trig] = trigLane1;
        v[laneDest(1)] = static_cast<float>(destIndex("PITCH"));
        v[laneAmount(1)] = 1;
        v[laneDest(2)] = static_cast<float>(destIndex("CUTOFF"));
        v[laneAmount(2)] = 0.25f;
        v[laneLength(2)] = 5;
        // Step 1 starts at 12 semitones rather than at the bottom. The written steps then read 15,
        // 19, 12, 24, 15, 19, 22 and 17 at steps 3, 5, 7, 8, 10, 12, 13 and 15, so the melody
        // stays in the upper octave while the unwritten steps between them keep their starting
        // value.
        v[stepValue(1, 1)] = 0.5f;
        v[stepValue(1, 3)] = 15.0f / 24;
        v[stepValue(1, 5)] = 19.0f / 24;
        v[stepValue(1, 7)] = 0.5f;
        v[stepValue(1, 8)] = 1;
        v[stepValue(1, 10)] = 15.0f / 24;
        v[stepValue(1, 12)] = 19.0f / 24;
        v[stepValue(1, 13)] = 22.0f / 24;
        v[stepValue(1, 15)] = 17.0f / 24;
        v[stepValue(2, 1)] = 0.5f;
        v[stepValue(2, 2)] = 0.1f;
        v[stepValue(2, 3)] = 0.8f;
        v[stepValue(2, 4)] = 0.2f;
        v[stepValue(2, 5)] = 0.6f;
        v[param::osc1Wave] = 1;
        v[param::osc1Level] = 1;
        v[param::osc2Pitch] = 12;
        v[param::osc2Wave] = 1;
        v[param::osc2Level] = 0.778f;
        v[param::cutoff] = 1800;
        v[param::filterDrive] = 0.1f;
        v[param::envAmount] = 0.25f;
        v[param::env1Attack] = 1;
        v[env1Decay] = 200;
        v[env1Sustain] = 0.2f;
        v[env1Release] = 150;
        v[param::env2Attack] = 1;
        v[env2Decay] = 180;
        v[env2Sustain] = 0;
        v[env2Release] = 200;
        // Only the switch, feedback and level are written. The echo's time and type come from the
        // starting values, so the dotted rhythm in the description depends on them and would
        // change if the starting sound did.
        v[param::echoOn] = 1;
        v[param::echoFeedback] = 0.5f;
        v[param::echoLevel] = 0.4f;
        keep(b);
    }

    // 15: a saw-and-pulse line that slides down its corridor, echoed at a quarter-note, a resonance
    // lane lighting every third step.
    {
        B b("Corridor 9", "SEQUENCE");
        auto& v = b.values;
        v[trig] = trigLane1;
        v[laneDest(1)] = static_cast<float>(destIndex("PITCH"));
        v[laneAmount(1)] = 1;
        v[laneDest(2)] = static_cast<float>(destIndex("RESONANCE"));
        v[laneAmount(2)] = 0.35f;
        v[laneLength(2)] = 3;
        v[stepValue(1, 1)] = 0.5f;
        v[stepValue(1, 2)] = 10.0f / 24;
        v[stepValue(1, 3)] = 7.0f / 24;
        v[stepValue(1, 5)] = 0.5f;
        v[stepValue(1, 6)] = 10.0f / 24;
        v[stepValue(1, 7)] = 7.0f / 24;
        v[stepValue(1, 8)] = 3.0f / 24;
        v[stepValue(1, 9)] = 0.5f;
        v[stepValue(1, 10)] = 10.0f / 24;
        v[stepValue(1, 11)] = 7.0f / 24;
        v[stepValue(1, 13)] = 15.0f / 24;
        v[stepValue(1, 14)] = 0.5f;
        v[stepValue(1, 15)] = 10.0f / 24;
        v[stepValue(1, 16)] = 7.0f / 24;
        // Lane 2 is three steps long and only its first step is written, so the resonance rises on
        // steps 1, 4, 7 and so on. Against the sixteen-step line the accent moves: the next pass
        // begins with step 2 of the resonance lane, because 16 leaves a remainder of 1 when
        // divided by 3.
        v[stepValue(2, 1)] = 0.9f;
        // Slides stand on steps 4, 8 and 12, the last step of each of the first three groups of
        // four. The values fall within the groups, 12, 10, 7 in semitones at steps 1 to 3 and
        // again at 5 to 7 and 9 to 11, so the slides carry the line back up to its next start.
        v[stepAct(1, 4)] = actSlide;
        v[stepAct(1, 8)] = actSlide;
        v[stepAct(1, 12)] = actSlide;
        v[param::osc1Wave] = 0.5f;
        v[param::osc1Level] = 0.58f;
        v[param::osc2Pitch] = -12;
        v[param::osc2Wave] = 2;
        v[param::osc2Level] = 0.58f;
        v[param::cutoff] = 650;
        v[param::resonance] = 0.5f;
        v[param::filterDrive] = 0.45f;
        v[param::envAmount] = 0.45f;
        v[param::env1Attack] = 1;
        v[env1Decay] = 220;
        v[env1Sustain] = 0.1f;
        v[env1Release] = 160;
        v[param::env2Attack] = 1;
        v[env2Decay] = 260;
        v[env2Sustain] = 0.3f;
        v[env2Release] = 160;
        v[param::echoOn] = 1;
        v[param::echoType] = 1;  // DIGITAL
        v[param::echoTime] = 10; // 1/4
        v[param::echoFeedback] = 0.35f;
        keep(b);
    }

    // 16: a crushed pulse line whose notes drop out by chance, bits and sample hold eating the
    // signal.
    {
        B b("Signal Loss", "SEQUENCE");
        auto& v = b.values;
        v[trig] = trigLane1;
        v[laneDest(1)] = static_cast<float>(destIndex("PITCH"));
        v[laneAmount(1)] = 1;
        // Two kinds of chance are stacked here: this lane-wide setting of 0.6 and the doubtful
        // steps 2, 5, 8, 11, 14 and 16 below. Raising one alone still leaves gaps from the other.
        v[laneChance(1)] = 0.6f;
        v[laneDest(2)] = static_cast<float>(destIndex("CUTOFF"));
        v[laneAmount(2)] = 0.4f;
        v[laneLength(2)] = 7;
        v[laneDirection(2)] = 3; // RANDOM
        v[stepValue(1, 2)] = 0.5f;
        v[stepValue(1, 4)] = 7.0f / 24;
        v[stepValue(1, 6)] = 0.5f;
        v[stepValue(1, 7)] = 3.0f / 24;
        v[stepValue(1, 10)] = 0.5f;
        v[stepValue(1, 12)] = 10.0f / 24;
        v[stepValue(1, 14)] = 15.0f / 24;
        v[stepValue(1, 15)] = 7.0f / 24;
        v[stepValue(2, 1)] = 0.1f;
        v[stepValue(2, 2)] = 0.9f;
        v[stepValue(2, 3)] = 0.3f;
        v[stepValue(2, 4)] = 0.7f;
        v[stepValue(2, 5)] = 0.2f;
        v[stepValue(2, 6)] = 0.5f;
        v[stepValue(2, 7)] = 1;
        v[stepAct(1, 2)] = actMaybe;
        v[stepAct(1, 5)] = actMaybe;
        v[stepAct(1, 8)] = actMaybe;
        v[stepAct(1, 11)] = actMaybe;
        v[stepAct(1, 14)] = actMaybe;
        v[stepAct(1, 16)] = actMaybe;
        v[param::osc1Wave] = 2;
        v[param::osc1Pw] = 0.4f;
        v[param::osc1Level] = 0.228f;
        v[param::osc2Pitch] = 7;
        v[param::osc2Level] = 0.143f;
        v[param::cutoff] = 1200;
        v[param::resonance] = 0.3f;
        v[param::filterDrive] = 0.5f;
        // In this file bits and escoria are written only in blocks that also switch the heat
        // section on, as here. Keep the three together when copying the crushed sound elsewhere.
        v[param::heatOn] = 1;
        v[param::heat] = 0.35f;
        v[param::escoria] = 0.35f;
        v[param::bits] = 0.55f;
        v[param::heatTone] = 6000;
        v[param::env1Attack] = 1;
        v[env1Decay] = 150;
        v[env1Sustain] = 0.2f;
        v[env1Release] = 100;
        v[param::env2Attack] = 1;
        v[env2Decay] = 200;
        v[env2Sustain] = 0.4f;
        v[env2Release] = 120;
        keep(b);
    }

    // 17: THROAT and RESO wavetables struck by every lane, the scan stepping through vowels in a
    // large room.
    {
        B b("Machine Choir", "SEQUENCE");
        auto& v = b.values;
        // Here each lane strikes, not only the first. The three written lanes share the 1/8 rate,
        // so their strikes fall at the same moments; giving one of them another rate would add
        // strikes between the others.
        v[trig] = trigEveryLane;
        v[laneDest(1)] = static_cast<float>(destIndex("PITCH"));
        v[laneAmount(1)] = 1;
        v[laneRate(1)] = 7; // 1/8
        v[laneDest(2)] = static_cast<float>(destIndex("SCAN 3"));
        v[laneAmount(2)] = 0.6f;
        v[laneLength(2)] = 5;
        v[laneRate(2)] = 7; // 1/8
        v[laneDest(3)] = static_cast<float>(destIndex("SCAN 4"));
        v[laneLength(3)] = 7;
        v[laneRate(3)] = 7; // 1/8
        // The notes form two arches. In semitones steps 2 to 8 read 3, 7, 10, 12, 10, 7, 3 and
        // steps 10 to 16 read 5, 8, 12, 15, 12, 8, 5, each rising to its middle and coming back
        // the same way.
        v[stepValue(1, 2)] = 3.0f / 24;
        v[stepValue(1, 3)] = 7.0f / 24;
        v[stepValue(1, 4)] = 10.0f / 24;
        v[stepValue(1, 5)] = 0.5f;
        v[stepValue(1, 6)] = 10.0f / 24;
        v[stepValue(1, 7)] = 7.0f / 24;
        v[stepValue(1, 8)] = 3.0f / 24;
        v[stepValue(1, 10)] = 5.0f / 24;
        v[stepValue(1, 11)] = 8.0f / 24;
        v[stepValue(1, 12)] = 0.5f;
        v[stepValue(1, 13)] = 15.0f / 24;
        v[stepValue(1, 14)] = 0.5f;
        v[stepValue(1, 15)] = 8.0f / 24;
        v[stepValue(1, 16)] = 5.0f / 24;
        v[stepValue(2, 1)] = 0.1f;
        v[stepValue(2, 2)] = 0.4f;
        v[stepValue(2, 3)] = 0.8f;
        v[stepValue(2, 4)] = 0.3f;
        v[stepValue(2, 5)] = 0.6f;
        v[stepValue(3, 1)] = 0.7f;
        v[stepValue(3, 2)] = 0.2f;
        v[stepValue(3, 3)] = 0.5f;
        v[stepValue(3, 4)] = 0.9f;
        v[stepValue(3, 5)] = 0.1f;
        v[stepValue(3, 6)] = 0.4f;
        v[stepValue(3, 7)] = 0.6f;
        v[param::osc1Level] = 0.393f;
        v[param::osc2Level] = 0.262f;
        v[param::wavesOn] = 1;
        // The table row is an index. Across the blocks the numbers stand for 0 HARMONIC, 1 HOLLOW,
        // 2 THROAT, 3 NARROW, 4 UNDERTONE, 5 ASH, 6 RESO and 7 STEPS, so a change in the order of
        // the tables would change these sounds.
        v[param::wave3Table] = 2; // THROAT
        v[param::wave3Level] = 0.916f;
        v[param::wave4Table] = 6; // RESO
        v[param::wave4Level] = 0.655f;
        v[param::cutoff] = 2200;
        v[param::resonance] = 0.25f;
        v[param::filterDrive] = 0.2f;
        v[param::envAmount] = 0.2f;
        v[param::env1Attack] = 5;
        v[env1Decay] = 300;
        v[env1Sustain] = 0.5f;
        v[env1Release] = 200;
        v[param::env2Attack] = 5;
        v[env2Decay] = 400;
        v[env2Sustain] = 0.5f;
        v[env2Release] = 300;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 1; // ROOM
        v[param::spaceSize] = 0.5f;
        v[param::spaceDecay] = 1.8f;
        keep(b);
    }

    // 18: a slow sub figure circling in eighths, HOLLOW wavetable overtones and a long hall around
    // it.
    {
        B b("Low Orbit", "SEQUENCE");
        auto& v = b.values;
        v[trig] = trigLane1;
        v[laneDest(1)] = static_cast<float>(destIndex("PITCH"));
        v[laneAmount(1)] = 1;
        v[laneLength(1)] = 8;
        v[laneRate(1)] = 7;      // 1/8
        // The pendulum runs the eight steps there and back. Steps 2 to 8 read 7, 12, 15, 19, 24,
        // 19, 15 in semitones, so the climb is traversed in both directions and the top note is
        // approached from the same neighbour, 19, on either side.
        v[laneDirection(1)] = 2; // PENDULUM
        v[laneDest(2)] = static_cast<float>(destIndex("SCAN 3"));
        v[laneAmount(2)] = 0.4f;
        v[laneLength(2)] = 6;
        v[laneRate(2)] = 7; // 1/8
        v[stepValue(1, 2)] = 7.0f / 24;
        v[stepValue(1, 3)] = 0.5f;
        v[stepValue(1, 4)] = 15.0f / 24;
        v[stepValue(1, 5)] = 19.0f / 24;
        v[stepValue(1, 6)] = 1;
        v[stepValue(1, 7)] = 19.0f / 24;
        v[stepValue(1, 8)] = 15.0f / 24;
        v[stepValue(2, 1)] = 0.2f;
        v[stepValue(2, 2)] = 0.5f;
        v[stepValue(2, 3)] = 0.8f;
        v[stepValue(2, 4)] = 0.6f;
        v[stepValue(2, 5)] = 0.3f;
        v[stepValue(2, 6)] = 0.1f;
        v[param::osc1Wave] = 1;
        v[param::osc1Level] = 0.534f;
        v[param::osc2Pitch] = -12;
        v[param::osc2Wave] = 1;
        v[param::osc2Level] = 0.467f;
        v[param::wavesOn] = 1;
        // Puts the HOLLOW table two octaves above oscillator 2 and one above oscillator 1. Its
        // level of 0.267 is about half of oscillator 1's 0.534, so it reads as overtones of the
        // sub and not as a second voice.
        v[param::wave3Pitch] = 12;
        v[param::wave3Table] = 1; // HOLLOW
        v[param::wave3Scan] = 0.6f;
        v[param::wave3Level] = 0.267f;
        v[param::wave4Level] = 0.401f;
        v[param::cutoff] = 500;
        v[param::resonance] = 0.3f;
        v[param::envAmount] = 0.3f;
        v[env1Decay] = 400;
        v[env1Sustain] = 0.3f;
        v[env2Decay] = 450;
        v[env2Sustain] = 0.5f;
        v[env2Release] = 300;
        v[param::spaceOn] = 1;
        v[param::spaceSize] = 0.7f;
        v[param::spaceDecay] = 5;
        keep(b);
    }

    // 19: a heavy heated saw train rumbling in sixteenths, tied and sliding steps joining its cars.
    {
        B b("Night Freight", "SEQUENCE");
        auto& v = b.values;
        v[trig] = trigLane1;
        v[laneDest(1)] = static_cast<float>(destIndex("PITCH"));
        v[laneAmount(1)] = 1;
        v[laneDest(2)] = static_cast<float>(destIndex("CUTOFF"));
        v[laneAmount(2)] = 0.25f;
        // Lane 2 takes a full bar per step and only its first four steps are written. Its length
        // is not, so what follows step 4 depends on the starting values of both the length and the
        // later steps.
        v[laneRate(2)] = division1Bar;
        v[stepValue(1, 4)] = 0.5f;
        v[stepValue(1, 7)] = 10.0f / 24;
        v[stepValue(1, 11)] = 7.0f / 24;
        v[stepValue(1, 13)] = 5.0f / 24;
        v[stepValue(1, 15)] = 3.0f / 24;
        v[stepValue(2, 1)] = 0.2f;
        v[stepValue(2, 2)] = 0.5f;
        v[stepValue(2, 3)] = 0.8f;
        v[stepValue(2, 4)] = 0.4f;
        // A tie on step 3 leads into a slide on step 4, where the value jumps to 12 semitones, so
        // the octave is reached without a fresh attack in between. Step 7 is tied too, and step 12
        // slides towards the 5 semitones of step 13.
        v[stepAct(1, 3)] = actTie;
        v[stepAct(1, 4)] = actSlide;
        v[stepAct(1, 7)] = actTie;
        v[stepAct(1, 12)] = actSlide;
        v[param::osc1Level] = 1;
        v[param::osc2Pitch] = -12;
        v[param::osc2Fine] = 0.1f;
        v[param::osc2Level] = 1;
        v[param::cutoff] = 380;
        v[param::resonance] = 0.25f;
        v[param::filterDrive] = 0.9f;
        v[param::envAmount] = 0.4f;
        v[param::heatOn] = 1;
        v[param::heat] = 0.7f;
        v[param::heatTone] = 2500;
        v[param::env1Attack] = 1;
        v[env1Decay] = 200;
        v[env1Sustain] = 0.3f;
        v[env1Release] = 120;
        v[param::env2Attack] = 1;
        v[env2Decay] = 300;
        v[env2Sustain] = 0.8f;
        v[env2Release] = 120;
        keep(b);
    }

    // 20: a Phrygian line of driven saws, heated red, doubling its hits on the turnarounds.
    {
        B b("Furnace Sequence", "SEQUENCE");
        auto& v = b.values;
        v[trig] = trigLane1;
        // The written steps use 1, 5, 7 and 8 semitones, which together with the root lie inside
        // the Phrygian scale of 0, 1, 3, 5, 7, 8, 10. A step value outside these would sit off the
        // scale chosen here.
        v[scale] = 2; // PHRYGIAN
        v[laneDest(1)] = static_cast<float>(destIndex("PITCH"));
        v[laneAmount(1)] = 1;
        v[laneDest(2)] = static_cast<float>(destIndex("DRIVE"));
        v[laneAmount(2)] = 0.4f;
        v[laneLength(2)] = 4;
        v[stepValue(1, 2)] = 1.0f / 24;
        v[stepValue(1, 4)] = 5.0f / 24;
        v[stepValue(1, 6)] = 1.0f / 24;
        v[stepValue(1, 7)] = 7.0f / 24;
        v[stepValue(1, 8)] = 5.0f / 24;
        v[stepValue(1, 10)] = 1.0f / 24;
        v[stepValue(1, 12)] = 8.0f / 24;
        v[stepValue(1, 13)] = 7.0f / 24;
        v[stepValue(1, 14)] = 5.0f / 24;
        v[stepValue(1, 15)] = 1.0f / 24;
        v[stepValue(2, 1)] = 0.3f;
        v[stepValue(2, 2)] = 0.8f;
        v[stepValue(2, 3)] = 0.1f;
        v[stepValue(2, 4)] = 0.6f;
        // The doubled strikes stand on steps 8 and 16, the ends of both halves of the line. The
        // four-step drive lane is at its 0.6 there if the lanes run at equal rates, since 8 and 16
        // are multiples of 4.
        v[stepAct(1, 8)] = actX2;
        v[stepAct(1, 16)] = actX2;
        v[param::osc1Wave] = 0.3f;
        v[param::osc1Level] = 0.176f;
        v[param::osc2Pitch] = 12;
        v[param::osc2Level] = 0.132f;
        v[param::cutoff] = 800;
        v[param::resonance] = 0.45f;
        v[param::filterDrive] = 0.75f;
        v[param::envAmount] = 0.5f;
        v[param::heatOn] = 1;
        v[param::heat] = 0.6f;
        v[param::heatTone] = 4500;
        v[param::env1Attack] = 1;
        v[env1Decay] = 160;
        v[env1Sustain] = 0.1f;
        v[env1Release] = 100;
        v[param::env2Attack] = 1;
        v[env2Decay] = 200;
        v[env2Sustain] = 0.5f;
        v[env2Release] = 100;
        keep(b);
    }

    // 21: a sparse, broken signal: rests, doubtful steps and a noise lane in a cold room.
    {
        B b("Dead Station", "SEQUENCE");
        auto& v = b.values;
        v[trig] = trigLane1;
        v[laneDest(1)] = static_cast<float>(destIndex("PITCH"));
        v[laneAmount(1)] = 1;
        v[laneDest(2)] = static_cast<float>(destIndex("NOISE"));
        v[laneLength(2)] = 5;
        v[stepValue(1, 1)] = 0.5f;
        v[stepValue(1, 4)] = 7.0f / 24;
        v[stepValue(1, 6)] = 15.0f / 24;
        v[stepValue(1, 9)] = 0.5f;
        v[stepValue(1, 11)] = 3.0f / 24;
        v[stepValue(1, 14)] = 10.0f / 24;
        // Only steps 1, 3 and 5 of the five-step noise lane are written, at 0.9, 0.4 and 0.7.
        // Steps 2 and 4 keep their starting value, which gives the noise its on and off pattern as
        // long as that value is low.
        v[stepValue(2, 1)] = 0.9f;
        v[stepValue(2, 3)] = 0.4f;
        v[stepValue(2, 5)] = 0.7f;
        // Steps 3, 12 and 16 rest and steps 5, 8 and 13 are doubtful, so only ten of sixteen are
        // certain to sound. None of those six has a pitch written; the written pitches lie on
        // steps that do play.
        v[stepAct(1, 3)] = actRest;
        v[stepAct(1, 5)] = actMaybe;
        v[stepAct(1, 8)] = actMaybe;
        v[stepAct(1, 12)] = actRest;
        v[stepAct(1, 13)] = actMaybe;
        v[stepAct(1, 16)] = actRest;
        v[param::osc1Wave] = 2.8f;
        v[param::osc1Level] = 1;
        v[param::osc2Pitch] = 19;
        v[param::osc2Level] = 1;
        v[param::noise] = 1;
        v[param::cutoff] = 1500;
        v[param::resonance] = 0.4f;
        v[param::filterDrive] = 0.2f;
        v[param::envAmount] = 0.3f;
        v[param::env1Attack] = 1;
        v[env1Decay] = 100;
        v[env1Sustain] = 0;
        v[env1Release] = 80;
        v[param::env2Attack] = 1;
        v[env2Decay] = 300;
        v[env2Sustain] = 0.2f;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 1; // ROOM
        v[param::spaceSize] = 0.4f;
        v[param::spaceDecay] = 1.2f;
        v[param::spaceLevel] = 0.35f;
        keep(b);
    }

    // ---- EVOLVE ------------------------------------------------------------

    // 22: molten saws under a comb, a slow cutoff lane sliding up and down over eight bars in a
    // hall.
    {
        B b("La Colada", "EVOLVE");
        auto& v = b.values;
        v[laneDest(1)] = static_cast<float>(destIndex("CUTOFF"));
        v[laneAmount(1)] = 0.6f;
        v[laneLength(1)] = 8;
        // Eight steps of one bar each make the cutoff figure eight bars long. No trig is written,
        // so whether this lane also strikes notes depends on the starting value of that row.
        v[laneRate(1)] = division1Bar;
        v[stepValue(1, 1)] = 0.1f;
        v[stepValue(1, 2)] = 0.4f;
        v[stepValue(1, 3)] = 0.7f;
        v[stepValue(1, 4)] = 0.3f;
        v[stepValue(1, 5)] = 0.9f;
        v[stepValue(1, 6)] = 0.5f;
        v[stepValue(1, 7)] = 0.2f;
        v[stepValue(1, 8)] = 0.6f;
        // Each of the eight steps slides, the last one included, so the movement also glides over
        // the point where the lane starts again. Leaving out one of them would put a single jump
        // in an otherwise smooth curve.
        v[stepAct(1, 1)] = actSlide;
        v[stepAct(1, 2)] = actSlide;
        v[stepAct(1, 3)] = actSlide;
        v[stepAct(1, 4)] = actSlide;
        v[stepAct(1, 5)] = actSlide;
        v[stepAct(1, 6)] = actSlide;
        v[stepAct(1, 7)] = actSlide;
        v[stepAct(1, 8)] = actSlide;
        v[param::osc1Wave] = 0.2f;
        v[param::osc1Level] = 0.518f;
        v[param::osc2Pitch] = 7;
        v[param::osc2Level] = 0.324f;
        v[param::cutoff] = 500;
        v[param::resonance] = 0.4f;
        v[param::filterDrive] = 0.5f;
        v[param::envAmount] = 0.15f;
        v[param::fbOn] = 1;
        v[param::fbAmount] = 0.35f;
        v[param::fbDamp] = 0.6f;
        v[param::env1Attack] = 800;
        v[env1Decay] = 3000;
        v[env1Sustain] = 0.5f;
        v[env1Release] = 2000;
        v[param::env2Attack] = 700;
        v[env2Decay] = 2000;
        v[env2Sustain] = 1;
        v[env2Release] = 3000;
        v[param::spaceOn] = 1;
        v[param::spaceSize] = 0.7f;
        v[param::spaceDecay] = 6;
        v[param::spaceLevel] = 0.35f;
        keep(b);
    }

    // 23: a vein of ore: UNDERTONE and ASH wavetables scanned by two lanes at different lengths,
    // sliding, in a long plate.
    {
        B b("Veta Madre", "EVOLVE");
        auto& v = b.values;
        v[laneDest(1)] = static_cast<float>(destIndex("SCAN 3"));
        v[laneAmount(1)] = 0.7f;
        v[laneLength(1)] = 5;
        v[laneRate(1)] = division1Bar;
        v[laneDest(2)] = static_cast<float>(destIndex("SCAN 4"));
        // The negative amount turns lane 2 over, so its high steps pull SCAN 4 down while lane 1
        // pushes SCAN 3 up. At one bar a step the lengths of 5 and 7 bring the pair back to the
        // same position after 35 bars.
        v[laneAmount(2)] = -0.6f;
        v[laneLength(2)] = 7;
        v[laneRate(2)] = division1Bar;
        v[stepValue(1, 1)] = 0.1f;
        v[stepValue(1, 2)] = 0.6f;
        v[stepValue(1, 3)] = 0.3f;
        v[stepValue(1, 4)] = 0.9f;
        v[stepValue(1, 5)] = 0.4f;
        v[stepValue(2, 1)] = 0.8f;
        v[stepValue(2, 2)] = 0.2f;
        v[stepValue(2, 3)] = 0.5f;
        v[stepValue(2, 4)] = 0.1f;
        v[stepValue(2, 5)] = 0.9f;
        v[stepValue(2, 6)] = 0.3f;
        v[stepValue(2, 7)] = 0.6f;
        v[stepAct(1, 1)] = actSlide;
        v[stepAct(1, 2)] = actSlide;
        v[stepAct(1, 3)] = actSlide;
        v[stepAct(1, 4)] = actSlide;
        v[stepAct(1, 5)] = actSlide;
        // Only the even steps written here slide in lane 2, while lane 1 slides on each of its
        // five. One scan moves smoothly and the other alternates between gliding and holding,
        // which keeps the two layers apart.
        v[stepAct(2, 2)] = actSlide;
        v[stepAct(2, 4)] = actSlide;
        v[stepAct(2, 6)] = actSlide;
        v[param::osc1Level] = 0.302f;
        v[param::osc2Pitch] = -12;
        v[param::osc2Level] = 0.227f;
        v[param::wavesOn] = 1;
        v[param::wave3Table] = 4; // UNDERTONE
        v[param::wave3Scan] = 0.2f;
        v[param::wave3Level] = 0.454f;
        v[param::wave4Table] = 5; // ASH
        v[param::wave4Scan] = 0.7f;
        v[param::wave4Level] = 0.378f;
        v[param::cutoff] = 1200;
        v[param::resonance] = 0.25f;
        v[param::envAmount] = 0.1f;
        v[param::env2Attack] = 900;
        v[env2Decay] = 2000;
        v[env2Sustain] = 1;
        v[env2Release] = 3000;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 2; // PLATE
        v[param::spaceDecay] = 5;
        keep(b);
    }

    // 24: a pulse that heats slowly: the comb's damping and the cutoff carried by two sliding
    // lanes, in a dark hall.
    {
        B b("Slow Crucible", "EVOLVE");
        auto& v = b.values;
        v[laneDest(1)] = static_cast<float>(destIndex("CUTOFF"));
        v[laneLength(1)] = 6;
        v[laneRate(1)] = division1Bar;
        v[laneDest(2)] = static_cast<float>(destIndex("FB DAMP"));
        v[laneAmount(2)] = -0.5f;
        // Four bars against lane 1's six, so the cutoff and the comb's damping meet again every 12
        // bars. The amount above is negative: a high step in this lane lowers the damping and lets
        // the comb ring brighter.
        v[laneLength(2)] = 4;
        v[laneRate(2)] = division1Bar;
        // Steps 2 to 6 rise from 0.3 through 0.6 to 1 and fall back the same way, with step 1 left
        // at its starting value. With sliding on all six steps the cutoff swells and closes once
        // in six bars.
        v[stepValue(1, 2)] = 0.3f;
        v[stepValue(1, 3)] = 0.6f;
        v[stepValue(1, 4)] = 1;
        v[stepValue(1, 5)] = 0.6f;
        v[stepValue(1, 6)] = 0.3f;
        v[stepValue(2, 1)] = 0.2f;
        v[stepValue(2, 2)] = 0.8f;
        v[stepValue(2, 3)] = 0.4f;
        v[stepValue(2, 4)] = 1;
        v[stepAct(1, 1)] = actSlide;
        v[stepAct(1, 2)] = actSlide;
        v[stepAct(1, 3)] = actSlide;
        v[stepAct(1, 4)] = actSlide;
        v[stepAct(1, 5)] = actSlide;
        v[stepAct(1, 6)] = actSlide;
        v[stepAct(2, 1)] = actSlide;
        v[stepAct(2, 3)] = actSlide;
        v[param::osc1Wave] = 2;
        v[param::osc1Pw] = 0.3f;
        v[param::osc1Level] = 0.302f;
        v[param::osc2Pitch] = -12;
        v[param::osc2Wave] = 0.5f;
        v[param::osc2Level] = 0.302f;
        v[param::cutoff] = 350;
        v[param::resonance] = 0.5f;
        v[param::filterDrive] = 0.6f;
        v[param::envAmount] = 0.2f;
        v[param::fbOn] = 1;
        v[param::fbTune] = 12;
        v[param::fbAmount] = 0.4f;
        v[param::fbDamp] = 0.5f;
        v[param::env1Attack] = 1500;
        v[env1Decay] = 3000;
        v[env1Sustain] = 0.4f;
        v[env1Release] = 2000;
        v[param::env2Attack] = 1200;
        v[env2Decay] = 2000;
        v[env2Sustain] = 1;
        v[env2Release] = 2500;
        v[param::spaceOn] = 1;
        v[param::spaceSize] = 0.8f;
        v[param::spaceDecay] = 8;
        keep(b);
    }

    // 25: slag: a driven saw-and-square struck by a slow lane, its filter jumping in bars, echoes
    // smearing it.
    {
        B b("Escoria", "EVOLVE");
        auto& v = b.values;
        v[trig] = trigLane1;
        v[laneDest(1)] = static_cast<float>(destIndex("CUTOFF"));
        v[laneLength(1)] = 4;
        // Half notes in lane 1 and bars in lane 2: four halves last two bars and three bars follow
        // in lane 2, so the whole pattern repeats after six bars. As lane 1 is the one that
        // strikes, the notes come twice a bar.
        v[laneRate(1)] = 11; // 1/2
        v[laneDest(2)] = static_cast<float>(destIndex("OSC 2 PITCH"));
        v[laneLength(2)] = 3;
        v[laneRate(2)] = division1Bar;
        v[stepValue(1, 1)] = 0.2f;
        v[stepValue(1, 2)] = 0.7f;
        v[stepValue(1, 3)] = 0.4f;
        v[stepValue(1, 4)] = 1;
        // Lane 2 moves only oscillator 2, which starts from -12, so the interval to oscillator 1
        // changes while the struck note stays put. Its amount is not written; the 24ths are whole
        // semitones only if that amount is 1.
        v[stepValue(2, 2)] = 14.0f / 24;
        v[stepValue(2, 3)] = 10.0f / 24;
        v[param::osc1Wave] = 2.7f;
        v[param::osc1Level] = 1;
        v[param::osc2Pitch] = -12;
        v[param::osc2Level] = 1;
        v[param::cutoff] = 900;
        v[param::resonance] = 0.45f;
        v[param::filterDrive] = 0.85f;
        v[param::envAmount] = 0.5f;
        v[param::env1Attack] = 20;
        v[env1Decay] = 900;
        v[env1Sustain] = 0.3f;
        v[env1Release] = 600;
        v[param::env2Attack] = 30;
        v[env2Decay] = 1400;
        v[env2Sustain] = 0.6f;
        v[env2Release] = 900;
        v[param::echoOn] = 1;
        v[param::echoType] = 2;  // BUCKET
        v[param::echoTime] = 10; // 1/4
        v[param::echoFeedback] = 0.55f;
        v[param::echoLevel] = 0.35f;
        keep(b);
    }

    // 26: iron under water: saws breathing with a sliding amp lane, the pitch of the second
    // oscillator ebbing a fourth, echoed and in a hall.
    {
        B b("Tidal Iron", "EVOLVE");
        auto& v = b.values;
        // The loudness lane runs four half notes, two bars, and the cutoff lane seven bars. They
        // coincide again after 14 bars. The amp steps alternate between high and low, 1, 0.4, 0.8,
        // 0.2, and slide throughout, which makes the swell a breath and not a gate.
        v[laneDest(1)] = static_cast<float>(destIndex("AMP"));
        v[laneAmount(1)] = 0.6f;
        v[laneLength(1)] = 4;
        v[laneRate(1)] = 11; // 1/2
        v[laneDest(2)] = static_cast<float>(destIndex("CUTOFF"));
        v[laneAmount(2)] = 0.4f;
        v[laneLength(2)] = 7;
        v[laneRate(2)] = division1Bar;
        v[stepValue(1, 1)] = 1;
        v[stepValue(1, 2)] = 0.4f;
        v[stepValue(1, 3)] = 0.8f;
        v[stepValue(1, 4)] = 0.2f;
        v[stepValue(2, 1)] = 0.3f;
        v[stepValue(2, 2)] = 0.7f;
        v[stepValue(2, 3)] = 0.1f;
        v[stepValue(2, 4)] = 0.9f;
        v[stepValue(2, 5)] = 0.5f;
        v[stepValue(2, 6)] = 0.2f;
        v[stepValue(2, 7)] = 0.6f;
        // This sound has no entry in the level table, so changes to its levels here are not
        // balanced by a trim there.
        v[stepAct(1, 1)] = actSlide;
        v[stepAct(1, 2)] = actSlide;
        v[stepAct(1, 3)] = actSlide;
        v[stepAct(1, 4)] = actSlide;
        v[stepAct(2, 1)] = actSlide;
        v[stepAct(2, 3)] = actSlide;
        v[stepAct(2, 5)] = actSlide;
        v[stepAct(2, 7)] = actSlide;
        v[param::osc1Wave] = 0.4f;
        v[param::osc1Level] = 1;
        v[param::osc2Pitch] = 5;
        v[param::osc2Level] = 1;
        v[param::slop] = 0.5f;
        v[param::cutoff] = 700;
        v[param::resonance] = 0.35f;
        v[param::filterDrive] = 0.4f;
        v[param::envAmount] = 0.15f;
        v[param::env1Attack] = 600;
        v[env1Decay] = 2000;
        v[env1Sustain] = 0.5f;
        v[env1Release] = 2000;
        v[param::env2Attack] = 800;
        v[env2Decay] = 2000;
        v[env2Sustain] = 1;
        v[env2Release] = 3000;
        v[param::echoOn] = 1;
        v[param::echoTime] = 11; // 1/2
        v[param::echoFeedback] = 0.5f;
        v[param::echoLevel] = 0.25f;
        v[param::spaceOn] = 1;
        v[param::spaceDecay] = 5;
        keep(b);
    }

    // 27: a slow, wide swell under feedback, whose second oscillator lane 1 steps up a fifth once
    // in five bars; three drifting LFOs keep the filter, the feedback and the split moving.
    {
        B b("Monolith Shift", "EVOLVE");
        auto& v = b.values;
        v[laneDest(1)] = static_cast<float>(destIndex("OSC 2 PITCH"));
        v[laneAmount(1)] = 1;
        v[laneLength(1)] = 5;
        v[laneRate(1)] = division1Bar;
        // The one step written out of five. At amount 1 it adds 7 semitones to oscillator 2,
        // taking it from -12 to -5 for one bar in five; in the other bars the oscillator is a
        // plain octave below.
        v[stepValue(1, 3)] = 7.0f / 24;
        v[param::osc2Pitch] = -12;
        v[param::cutoff] = 450;
        v[param::resonance] = 0.45f;
        v[param::filterDrive] = 0.6f;
        v[param::envAmount] = 0.1f;
        v[param::fbOn] = 1;
        v[param::fbAmount] = 0.3f;
        v[param::fbDamp] = 0.85f;
        v[param::env2Attack] = 600;
        v[env2Decay] = 2000;
        v[env2Sustain] = 1;
        v[env2Release] = 2500;
        v[param::unison] = 2;
        v[param::detune] = 0.3f;
        v[param::spaceOn] = 1;
        v[param::spaceSize] = 0.8f;
        v[param::spaceDecay] = 10;
        // Three targets with three different bar settings, 4, 8 and 2, so the movements don't
        // coincide. The cutoff of 450, the feedback of 0.3 and the split they act on are the
        // resting points, and the last of these is left at its starting value.
        b.lfo(0, lfoDrift, bars4, "CUTOFF", 0.35f);
        b.lfo(1, lfoDrift, bars8, "FEEDBACK", 0.4f);
        b.lfo(2, lfoDrift, bars2, "SPLIT", 0.5f);
        keep(b);
    }

    // 28: NARROW and STEPS wavetables drifting apart: two sliding scan lanes, one a pendulum, in a
    // cloud.
    {
        B b("Ore Drift", "EVOLVE");
        auto& v = b.values;
        v[laneDest(1)] = static_cast<float>(destIndex("SCAN 3"));
        v[laneAmount(1)] = 0.6f;
        v[laneLength(1)] = 6;
        v[laneRate(1)] = division1Bar;
        // The values climb evenly in steps of 0.2 up to 1, so a pendulum makes them an even rise
        // and fall. Run in one direction only, the same steps would rise and then drop back from 1
        // to the start.
        v[laneDirection(1)] = 2; // PENDULUM
        v[laneDest(2)] = static_cast<float>(destIndex("SCAN 4"));
        v[laneLength(2)] = 5;
        v[laneRate(2)] = division1Bar;
        v[stepValue(1, 2)] = 0.2f;
        v[stepValue(1, 3)] = 0.4f;
        v[stepValue(1, 4)] = 0.6f;
        v[stepValue(1, 5)] = 0.8f;
        v[stepValue(1, 6)] = 1;
        v[stepValue(2, 1)] = 0.9f;
        v[stepValue(2, 2)] = 0.1f;
        v[stepValue(2, 3)] = 0.6f;
        v[stepValue(2, 4)] = 0.3f;
        v[stepValue(2, 5)] = 0.7f;
        v[stepAct(1, 1)] = actSlide;
        v[stepAct(1, 2)] = actSlide;
        v[stepAct(1, 3)] = actSlide;
        v[stepAct(1, 4)] = actSlide;
        v[stepAct(1, 5)] = actSlide;
        v[stepAct(1, 6)] = actSlide;
        v[stepAct(2, 1)] = actSlide;
        v[stepAct(2, 3)] = actSlide;
        v[param::osc1Wave] = 1;
        v[param::osc1Level] = 0.401f;
        v[param::osc2Level] = 0.401f;
        v[param::wavesOn] = 1;
        v[param::wave3Table] = 3; // NARROW
        v[param::wave3Scan] = 0.5f;
        v[param::wave3Level] = 0.802f;
        v[param::wave4Table] = 7; // STEPS
        v[param::wave4Scan] = 0.3f;
        v[param::wave4Level] = 0.668f;
        v[param::cutoff] = 1600;
        v[param::filterDrive] = 0.2f;
        v[param::envAmount] = 0.1f;
        v[param::env2Attack] = 1000;
        v[env2Decay] = 2000;
        v[env2Sustain] = 1;
        v[env2Release] = 3500;
        v[param::spaceOn] = 1;
        // The space types met in these blocks are 1 ROOM, 2 PLATE, 3 SPRING, 4 SHIMMER and 5
        // CLOUD. Where a block switches the space on without a type, the starting one stays in
        // force, and the descriptions of those sounds call it a hall.
        v[param::spaceType] = 5; // CLOUD
        v[param::spaceSize] = 0.7f;
        v[param::spaceDecay] = 7;
        v[param::spaceLevel] = 0.35f;
        keep(b);
    }

    // ---- DRONE -------------------------------------------------------------

    // 29: a low hum of triangles and a HOLLOW wavetable ringing in a comb whose damping drifts, in
    // a cave of a room.
    {
        B b("Cave Hum", "DRONE");
        auto& v = b.values;
        v[param::osc1Wave] = 1;
        v[param::osc1Level] = 0.599f;
        v[param::osc2Pitch] = -12;
        v[param::osc2Wave] = 1;
        v[param::osc2Level] = 0.599f;
        v[param::wavesOn] = 1;
        v[param::wave3Table] = 1; // HOLLOW
        v[param::wave3Scan] = 0.4f;
        v[param::wave3Level] = 0.374f;
        v[param::wave4Level] = 0.449f;
        v[param::cutoff] = 600;
        v[param::resonance] = 0.3f;
        v[param::envAmount] = 0.05f;
        v[param::fbOn] = 1;
        // The comb rings an octave below the played note, in unison with oscillator 2. Its amount
        // is not written and so comes from the starting values; the LFO below changes only how
        // dark the ringing is.
        v[param::fbTune] = -12;
        v[param::fbDamp] = 0.5f;
        v[param::env2Attack] = 1500;
        v[env2Decay] = 2000;
        v[env2Sustain] = 1;
        v[env2Release] = 3000;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 1; // ROOM
        v[param::spaceSize] = 0.8f;
        v[param::spaceDecay] = 3;
        // Moves the damping around 0.5, the middle of its travel, so there is as much room above
        // as below. This sound isn't listed in the level table.
        b.lfo(0, lfoDrift, bars8, "FB DAMP", 0.3f);
        keep(b);
    }

    // 30: a silvery HARMONIC wavetable pair over a saw floor, scanned slowly, the filter breathing
    // once in sixteen bars.
    {
        B b("Mercury Floor", "DRONE");
        auto& v = b.values;
        v[param::osc1Level] = 0.655f;
        v[param::osc2Pitch] = -12;
        v[param::osc2Level] = 0.524f;
        v[param::wavesOn] = 1;
        v[param::wave3Scan] = 0.5f;
        v[param::wave3Level] = 0.786f;
        v[param::wave4Pitch] = 7;
        v[param::wave4Table] = 3; // NARROW
        v[param::wave4Scan] = 0.4f;
        v[param::wave4Level] = 0.524f;
        v[param::filterDrive] = 0.2f;
        v[param::envAmount] = 0;
        v[param::env2Attack] = 2000;
        v[env2Decay] = 2000;
        v[env2Sustain] = 1;
        v[env2Release] = 4000;
        v[param::spaceOn] = 1;
        v[param::spaceSize] = 0.8f;
        v[param::spaceDecay] = 8;
        v[param::spaceLevel] = 0.35f;
        // With scans starting at 0.5 the depth of 0.4 can swing both ways without reaching an end.
        // The second LFO takes sixteen bars to the first one's eight, so the scan goes round twice
        // for each slow turn of the filter.
        b.lfo(0, lfoSine, bars8, "SCAN 3", 0.4f);
        b.lfo(1, lfoTriangle, bars16, "CUTOFF", 0.2f);
        keep(b);
    }

    // 31: a wall of four detuned saws per note, the cutoff rising and falling over sixteen bars, in
    // a vast hall.
    {
        B b("Fjord Wall", "DRONE");
        auto& v = b.values;
        v[param::osc1Wave] = 0.1f;
        v[param::osc1Level] = 1;
        v[param::osc2Pitch] = 12;
        v[param::osc2Level] = 0.508f;
        v[param::cutoff] = 900;
        v[param::envAmount] = 0;
        v[param::env2Attack] = 2500;
        v[env2Decay] = 2000;
        v[env2Sustain] = 1;
        v[env2Release] = 4000;
        // Four voices per note, but without unisonMode: the voice mode is not written, so chords
        // stay possible if the starting mode allows them. The second LFO acts on the detune of
        // 0.45 and varies how wide the stack sounds.
        v[param::unison] = 4;
        v[param::detune] = 0.45f;
        v[param::spaceOn] = 1;
        v[param::spaceSize] = 0.95f;
        v[param::spaceDecay] = 12;
        v[param::spaceLevel] = 0.4f;
        b.lfo(0, lfoSine, bars16, "CUTOFF", 0.3f);
        b.lfo(1, lfoDrift, bars4, "DETUNE", 0.3f);
        keep(b);
    }

    // 32: deep, quiet wavetables scanned against each other by two drifting LFOs, far down, in a
    // cloud.
    {
        B b("Deep Sea Green", "DRONE");
        auto& v = b.values;
        v[param::osc1Level] = 0.158f;
        v[param::osc2Level] = 0.079f;
        v[param::wavesOn] = 1;
        v[param::wave3Table] = 6; // RESO
        v[param::wave3Level] = 0.315f;
        v[param::wave4Table] = 4; // UNDERTONE
        v[param::wave4Scan] = 0.6f;
        v[param::wave4Level] = 0.315f;
        v[param::cutoff] = 500;
        v[param::envAmount] = 0;
        v[param::env2Attack] = 3000;
        v[env2Decay] = 2000;
        v[env2Sustain] = 1;
        v[env2Release] = 5000;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 5; // CLOUD
        v[param::spaceSize] = 0.9f;
        v[param::spaceDecay] = 15;
        v[param::spaceLevel] = 0.4f;
        // Equal and opposite depths on the two scans, at four and eight bars, so the layers drift
        // against each other. The level trim for this sound is 12.0, the highest in the table; if
        // the source levels here were lowered, the trim would have no more to give.
        b.lfo(0, lfoDrift, bars4, "SCAN 3", 0.5f);
        b.lfo(1, lfoDrift, bars8, "SCAN 4", -0.5f);
        keep(b);
    }

    // 33: a loud, dark shaft of driven saws in a resonant comb, its resonance drifting, a spring in
    // the distance.
    {
        B b("Shaft", "DRONE");
        auto& v = b.values;
        v[param::osc1Level] = 1;
        v[param::osc2Pitch] = -12;
        v[param::osc2Level] = 1;
        v[param::cutoff] = 400;
        v[param::resonance] = 0.55f;
        v[param::filterDrive] = 0.8f;
        v[param::envAmount] = 0;
        v[param::fbOn] = 1;
        // Feedback of 0.55 and resonance of 0.55 act at once under a drive of 0.8, and the LFO
        // then moves the resonance. Raise these with care, since several sources of ringing add up
        // in this sound. The comb's tune stays at its starting value.
        v[param::fbAmount] = 0.55f;
        v[param::env2Attack] = 1200;
        v[env2Decay] = 2000;
        v[env2Sustain] = 1;
        v[env2Release] = 3000;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 3; // SPRING
        v[param::spaceSize] = 0.5f;
        v[param::spaceDecay] = 3;
        v[param::spaceLevel] = 0.25f;
        b.lfo(0, lfoDrift, bars8, "RESONANCE", 0.3f);
        keep(b);
    }

    // 34: a humming pulse generator, heated, its pulse width swinging over four bars: a low
    // electric motor.
    {
        B b("Low Generator", "DRONE");
        auto& v = b.values;
        v[param::osc1Wave] = 2;
        v[param::osc1Pw] = 0.3f;
        v[param::osc1Level] = 0.23f;
        v[param::osc2Pitch] = -12;
        v[param::osc2Wave] = 2;
        v[param::osc2Level] = 0.23f;
        v[param::cutoff] = 600;
        v[param::resonance] = 0.3f;
        v[param::filterDrive] = 0.7f;
        // With the envelope amount at 0 the filter holds still, so movement comes only from the
        // two LFOs. Most drones in these blocks are written this way: a long attack, a full
        // sustain and no envelope on the cutoff.
        v[param::envAmount] = 0;
        v[param::heatOn] = 1;
        v[param::heat] = 0.5f;
        v[param::heatTone] = 3500;
        v[param::env2Attack] = 800;
        v[env2Decay] = 2000;
        v[env2Sustain] = 1;
        v[env2Release] = 2000;
        b.lfo(0, lfoTriangle, bars4, "PW 1", 0.4f);
        b.lfo(1, lfoDrift, bars8, "CUTOFF", 0.3f);
        keep(b);
    }

    // ---- PAD ---------------------------------------------------------------

    // 35: ash-grey saws in eight voices, slow to open, the cutoff swaying over eight bars in a
    // hall.
    {
        B b("Ceniza Poly", "PAD");
        auto& v = b.values;
        v[param::osc1Wave] = 1.5f;
        v[param::osc1Level] = 0.744f;
        v[param::osc2Fine] = 0.12f;
        v[param::osc2Level] = 0.558f;
        v[param::cutoff] = 800;
        v[param::resonance] = 0.45f;
        v[param::filterDrive] = 0.2f;
        v[param::env1Attack] = 900;
        v[env1Decay] = 2000;
        v[env1Sustain] = 0.4f;
        v[env1Release] = 1500;
        v[param::env2Attack] = 700;
        v[env2Decay] = 1500;
        v[env2Sustain] = 0.9f;
        v[env2Release] = 2000;
        // poly8 asks for eight voices, with the unison row left at its starting value. The long
        // release of 2000 lets old chords overlap new ones, so a smaller mode would cut tails off
        // sooner.
        v[param::voiceMode] = poly8;
        v[param::spaceOn] = 1;
        v[param::spaceSize] = 0.7f;
        v[param::spaceDecay] = 5;
        v[param::spaceLevel] = 0.35f;
        b.lfo(0, lfoSine, bars8, "CUTOFF", 0.2f);
        keep(b);
    }

    // 36: two pulses in four voices whose widths climb and fall against each other, glassy in a
    // plate.
    {
        B b("Frozen Ladder", "PAD");
        auto& v = b.values;
        v[param::osc1Wave] = 2;
        v[param::osc1Level] = 0.736f;
        v[param::osc2Pitch] = 12;
        v[param::osc2Wave] = 2;
        v[param::osc2Level] = 0.368f;
        v[param::cutoff] = 2500;
        v[param::filterDrive] = 0.1f;
        v[param::envAmount] = 0.1f;
        v[param::env2Attack] = 400;
        v[env2Decay] = 1500;
        v[env2Sustain] = 0.9f;
        v[env2Release] = 1500;
        v[param::voiceMode] = poly4;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 2; // PLATE
        v[param::spaceLevel] = 0.35f;
        // Depths of 0.4 and -0.4 send the widths in opposite directions, and the second cycle is
        // twice as long as the first. The pair returns to the same position every four bars.
        // Neither width is written, so both swing around their starting values.
        b.lfo(0, lfoTriangle, bars2, "PW 1", 0.4f);
        b.lfo(1, lfoTriangle, bars4, "PW 2", -0.4f);
        keep(b);
    }

    // 37: a soft HOLLOW wavetable pad over triangles, its scan moving slowly, deep in a shimmer.
    {
        B b("Hollow Snow", "PAD");
        auto& v = b.values;
        v[param::osc1Wave] = 1;
        v[param::osc1Level] = 0.268f;
        v[param::osc2Wave] = 1;
        v[param::osc2Level] = 0.268f;
        v[param::wavesOn] = 1;
        v[param::wave3Table] = 1; // HOLLOW
        v[param::wave3Level] = 0.446f;
        // WAVE 4 lies an octave above WAVE 3 and oscillators, and its scan stays at 0.6. Only SCAN
        // 3 is moved, so the upper layer gives a steady tone against which the slow change below
        // can be heard.
        v[param::wave4Pitch] = 12;
        v[param::wave4Scan] = 0.6f;
        v[param::wave4Level] = 0.357f;
        v[param::cutoff] = 1800;
        v[param::resonance] = 0.15f;
        v[param::filterDrive] = 0.1f;
        v[param::envAmount] = 0.05f;
        v[param::env2Attack] = 900;
        v[env2Decay] = 2000;
        v[env2Sustain] = 0.9f;
        v[env2Release] = 2500;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 4; // SHIMMER
        v[param::spaceSize] = 0.8f;
        v[param::spaceDecay] = 7;
        v[param::spaceLevel] = 0.35f;
        b.lfo(0, lfoSine, bars8, "SCAN 3", 0.3f);
        keep(b);
    }

    // 38: THROAT wavetables singing in a rusted choir, an amp lane sliding through slow swells, in
    // a large hall.
    {
        B b("Choir of Rust", "PAD");
        auto& v = b.values;
        v[laneDest(1)] = static_cast<float>(destIndex("AMP"));
        // Four steps of a bar each, all sliding, make a four-bar swell from 1 through 0.5 and 0.8
        // to 0.3 and back to 1. The lane's amount isn't written, so the depth of the swell follows
        // the starting value.
        v[laneLength(1)] = 4;
        v[laneRate(1)] = division1Bar;
        v[stepValue(1, 1)] = 1;
        v[stepValue(1, 2)] = 0.5f;
        v[stepValue(1, 3)] = 0.8f;
        v[stepValue(1, 4)] = 0.3f;
        v[stepAct(1, 1)] = actSlide;
        v[stepAct(1, 2)] = actSlide;
        v[stepAct(1, 3)] = actSlide;
        v[stepAct(1, 4)] = actSlide;
        v[param::osc1Wave] = 1;
        v[param::osc1Level] = 0.2f;
        v[param::osc2Level] = 0.2f;
        v[param::wavesOn] = 1;
        v[param::wave3Table] = 2; // THROAT
        // Both wavetables use the THROAT table, so the difference between them is the scan, 0.5
        // against 0.2, and the octave set on WAVE 4. Bringing the scans together would make the
        // choir sound like one voice doubled.
        v[param::wave3Scan] = 0.5f;
        v[param::wave4Pitch] = 12;
        v[param::wave4Table] = 2; // THROAT
        v[param::wave4Scan] = 0.2f;
        v[param::wave4Level] = 0.5f;
        v[param::cutoff] = 1500;
        v[param::resonance] = 0.3f;
        v[param::filterDrive] = 0.2f;
        v[param::envAmount] = 0;
        v[param::env2Attack] = 1000;
        v[env2Decay] = 2000;
        v[env2Sustain] = 0.9f;
        v[env2Release] = 2500;
        v[param::spaceOn] = 1;
        v[param::spaceSize] = 0.85f;
        v[param::spaceDecay] = 7;
        v[param::spaceLevel] = 0.4f;
        keep(b);
    }

    // 39: the plain saws, darkened and slowed, in sixteen voices and a long grey hall.
    {
        B b("Grey Hall", "PAD");
        auto& v = b.values;
        // No oscillator row is written in this block, so its tone is that of the starting sound
        // and follows any change made there. Poly Cave further down is built the same way; the two
        // differ in their filter, envelopes and space.
        v[param::cutoff] = 269;
        v[param::resonance] = 0.1f;
        v[param::filterDrive] = 0.2f;
        v[param::envAmount] = 0.05f;
        v[param::keyTrack] = 0.3f;
        v[param::split] = 0.3f;
        v[param::highPass] = 60;
        v[param::velocity] = 0.2f;
        v[param::env1Attack] = 1200;
        v[env1Decay] = 2000;
        v[env1Sustain] = 0.5f;
        v[env1Release] = 2000;
        v[param::env2Attack] = 800;
        v[env2Decay] = 2000;
        v[env2Release] = 3000;
        v[param::voiceMode] = poly16;
        v[param::spaceOn] = 1;
        v[param::spaceSize] = 0.9f;
        v[param::spaceDecay] = 9;
        v[param::spaceLevel] = 0.45f;
        keep(b);
    }

    // 40: saws and a NARROW wavetable, the cutoff split between left and right and swung across by
    // an LFO.
    {
        B b("Split Horizon", "PAD");
        auto& v = b.values;
        v[param::osc1Wave] = 0.2f;
        v[param::osc1Level] = 0.736f;
        v[param::osc2Pitch] = 7;
        v[param::osc2Level] = 0.46f;
        v[param::wavesOn] = 1;
        v[param::wave3Table] = 3; // NARROW
        v[param::wave3Scan] = 0.5f;
        v[param::wave3Level] = 0.368f;
        v[param::wave4Level] = 0.552f;
        v[param::cutoff] = 1200;
        v[param::resonance] = 0.3f;
        v[param::filterDrive] = 0.2f;
        v[param::envAmount] = 0.05f;
        // The split moves the left and right cutoffs apart, and the LFO below swings that distance
        // over four bars. With the envelope amount at only 0.05, this stereo movement is what
        // keeps the filter alive.
        v[param::split] = 1.2f;
        v[param::env2Attack] = 600;
        v[env2Decay] = 2000;
        v[env2Sustain] = 0.9f;
        v[env2Release] = 2000;
        v[param::spaceOn] = 1;
        v[param::spaceSize] = 0.7f;
        v[param::spaceDecay] = 5;
        b.lfo(0, lfoSine, bars4, "SPLIT", 0.5f);
        keep(b);
    }

    // 41: the plain saws in sixteen voices, closed low with a bloom of envelope, in a dark room.
    {
        B b("Poly Cave", "PAD");
        auto& v = b.values;
        v[param::cutoff] = 263;
        v[param::resonance] = 0.55f;
        v[param::filterDrive] = 0.4f;
        // Six times the envelope amount of Grey Hall, 0.3 against 0.05, at nearly the same cutoff,
        // 263 against 269. That and the higher resonance make this one bloom where the other stays
        // veiled.
        v[param::envAmount] = 0.3f;
        v[param::keyTrack] = 0.7f;
        v[param::split] = 0.2f;
        v[param::highPass] = 40;
        v[param::env1Attack] = 400;
        v[env1Decay] = 1500;
        v[env1Sustain] = 0.3f;
        v[env1Release] = 1500;
        v[param::env2Attack] = 300;
        v[env2Decay] = 1500;
        v[env2Sustain] = 0.8f;
        v[env2Release] = 1500;
        v[param::voiceMode] = poly16;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 1; // ROOM
        v[param::spaceSize] = 0.9f;
        v[param::spaceDecay] = 3.5f;
        v[param::spaceLevel] = 0.35f;
        keep(b);
    }

    // 42: saws in eight voices, two per note, whose filter a sliding lane walks through eight bars:
    // chords that move on their own.
    {
        B b("Moving Chords", "PAD");
        auto& v = b.values;
        v[laneDest(1)] = static_cast<float>(destIndex("CUTOFF"));
        v[laneLength(1)] = 8;
        v[laneRate(1)] = division1Bar;
        // The steps alternate low and high, 0.1, 0.5, 0.3, 0.8, 0.2, 0.6, 0.4, 1, so the cutoff
        // changes direction at every bar. Since each step slides, the turns are smooth, and the
        // drop from 1 back to 0.1 at the end is a glide as well.
        v[stepValue(1, 1)] = 0.1f;
        v[stepValue(1, 2)] = 0.5f;
        v[stepValue(1, 3)] = 0.3f;
        v[stepValue(1, 4)] = 0.8f;
        v[stepValue(1, 5)] = 0.2f;
        v[stepValue(1, 6)] = 0.6f;
        v[stepValue(1, 7)] = 0.4f;
        v[stepValue(1, 8)] = 1;
        v[stepAct(1, 1)] = actSlide;
        v[stepAct(1, 2)] = actSlide;
        v[stepAct(1, 3)] = actSlide;
        v[stepAct(1, 4)] = actSlide;
        v[stepAct(1, 5)] = actSlide;
        v[stepAct(1, 6)] = actSlide;
        v[stepAct(1, 7)] = actSlide;
        v[stepAct(1, 8)] = actSlide;
        v[param::osc1Wave] = 0.1f;
        v[param::osc1Level] = 0.586f;
        v[param::osc2Fine] = 0.15f;
        v[param::osc2Level] = 0.44f;
        v[param::cutoff] = 800;
        v[param::resonance] = 0.3f;
        v[param::envAmount] = 0.1f;
        v[param::env2Attack] = 300;
        v[env2Decay] = 1500;
        v[env2Sustain] = 0.9f;
        v[env2Release] = 1500;
        // Eight voices with two on each note leave four notes at a time, enough for the chords the
        // sound is meant for. Raising the unison to 4 would halve that again unless the voice mode
        // goes up with it.
        v[param::voiceMode] = poly8;
        v[param::unison] = 2;
        v[param::detune] = 0.3f;
        v[param::spaceOn] = 1;
        keep(b);
    }

    // ---- LEAD --------------------------------------------------------------

    // 43: a hard-synced saw screaming through a heated filter, its envelope sweeping the sync, a
    // short glide.
    {
        B b("Sync Wire", "LEAD");
        auto& v = b.values;
        v[param::osc1Level] = 0.211f;
        v[param::osc2Pitch] = 12;
        v[param::osc2Level] = 0.351f;
        // Sync ties the oscillators together, so the octave set on oscillator 2 is heard as a
        // change of tone. That oscillator is the louder of the two, 0.351 against 0.211, which
        // puts the synced tone in front.
        v[param::sync] = 1;
        v[param::cutoff] = 2500;
        v[param::resonance] = 0.3f;
        v[param::filterDrive] = 0.6f;
        v[param::envAmount] = 0.3f;
        v[param::heatOn] = 1;
        v[param::heat] = 0.5f;
        v[param::heatTone] = 6000;
        v[param::env1Attack] = 1;
        v[env1Decay] = 600;
        v[env1Sustain] = 0.4f;
        v[env2Decay] = 500;
        v[env2Sustain] = 0.9f;
        v[param::glide] = 40;
        keep(b);
    }

    // 44: two square-ish saws a hair apart, legato, heated, with a dotted echo and a wobble of fine
    // tune.
    {
        B b("Mono Steel", "LEAD");
        auto& v = b.values;
        v[param::osc1Wave] = 2.4f;
        v[param::osc1Level] = 0.167f;
        v[param::osc2Wave] = 2.4f;
        v[param::osc2Level] = 0.188f;
        v[param::cutoff] = 1800;
        v[param::resonance] = 0.35f;
        v[param::filterDrive] = 0.5f;
        v[param::envAmount] = 0.2f;
        v[param::heatOn] = 1;
        v[param::heat] = 0.45f;
        v[param::heatTone] = 5500;
        v[param::voiceMode] = legato;
        v[param::glide] = 60;
        v[param::echoOn] = 1;
        v[param::echoFeedback] = 0.35f;
        v[param::echoLevel] = 0.25f;
        // The depth is only 0.08 because the target is a tuning: a larger one would be heard as a
        // wrong note instead of a shimmer between two otherwise equal oscillators, both set to
        // wave 2.4.
        b.lfo(0, lfoSine, rate1_8, "OSC 2 FINE", 0.08f);
        keep(b);
    }

    // 45: a thin NARROW wavetable with a pulse under it, sharp-edged, echoed, the scan trembling.
    {
        B b("Needle", "LEAD");
        auto& v = b.values;
        v[param::osc1Wave] = 2;
        v[param::osc1Level] = 0.215f;
        // Oscillator 2 and WAVE 4 are both set to 0, leaving one pulse and one wavetable an octave
        // above it. That thinness is the sound; the starting levels would add two more layers if
        // these lines were removed.
        v[param::osc2Level] = 0;
        v[param::wavesOn] = 1;
        v[param::wave3Pitch] = 12;
        v[param::wave3Table] = 3; // NARROW
        v[param::wave3Scan] = 0.6f;
        v[param::wave3Level] = 0.359f;
        v[param::wave4Level] = 0;
        v[param::cutoff] = 3500;
        v[param::env2Attack] = 1;
        v[env2Decay] = 400;
        v[env2Sustain] = 0.8f;
        v[env2Release] = 300;
        v[param::glide] = 25;
        v[param::echoOn] = 1;
        v[param::echoType] = 1; // DIGITAL
        v[param::echoTime] = 7; // 1/8
        v[param::echoLevel] = 0.25f;
        b.lfo(0, lfoTriangle, rate1_2, "SCAN 3", 0.3f);
        keep(b);
    }

    // 46: a soft legato triangle-and-saw lead, gliding, with an echo and a large hall around it.
    {
        B b("Wire in the Snow", "LEAD");
        auto& v = b.values;
        v[param::osc1Wave] = 0.8f;
        v[param::osc1Level] = 1;
        v[param::osc2Pitch] = 12;
        v[param::osc2Wave] = 1;
        v[param::osc2Level] = 0.747f;
        v[param::cutoff] = 2000;
        v[param::filterDrive] = 0.2f;
        v[param::envAmount] = 0.1f;
        v[param::voiceMode] = legato;
        // The longest glide of the first group of leads, 90 against 40, 60 and 25. In legato mode
        // it turns the melody into a continuous line, so fast passages will not reach their
        // pitches fully.
        v[param::glide] = 90;
        v[param::echoOn] = 1;
        v[param::echoTime] = 10; // 1/4
        v[param::spaceOn] = 1;
        v[param::spaceSize] = 0.7f;
        keep(b);
    }

    // ---- PERC --------------------------------------------------------------

    // 47: a kick: a triangle whose pitch ENV 3 drops two octaves in a blink, driven hard and short.
    {
        B b("Iron Kick", "PERC");
        auto& v = b.values;
        // The oscillator rests two octaves below the played note. With ENV 3 at amount 1 the
        // strike begins about 24 semitones higher, near the note itself, and falls to -24 as the
        // decay of 45 runs out.
        v[param::osc1Pitch] = -24;
        v[param::osc1Wave] = 1;
        v[param::osc1Level] = 1;
        v[param::osc2Level] = 0;
        v[param::cutoff] = 300;
        v[param::resonance] = 0.1f;
        v[param::filterDrive] = 0.7f;
        v[param::envAmount] = 0.4f;
        v[param::env1Attack] = 0.5f;
        v[env1Decay] = 80;
        v[env1Sustain] = 0;
        v[env1Release] = 60;
        v[param::env2Attack] = 0.5f;
        v[env2Decay] = 260;
        // A sustain of 0 makes the length of the hit independent of how long the key is held:
        // after the decay of 260 there is nothing left. The other written drums set the sustain of
        // ENV 2 to 0 for the same reason.
        v[env2Sustain] = 0;
        v[env2Release] = 120;
        v[param::env3On] = 1;
        v[param::env3Attack] = 0.5f;
        v[env3Decay] = 45;
        v[env3Sustain] = 0;
        v[env3Release] = 40;
        v[param::env3Dest] = static_cast<float>(destIndex("PITCH"));
        v[param::env3Amount] = 1;
        keep(b);
    }

    // 48: a snare: a pulse body and a band of noise through a 2 pole filter, high-passed, in a
    // small room.
    {
        B b("Cave Snare", "PERC");
        auto& v = b.values;
        v[param::osc1Pitch] = -12;
        v[param::osc1Wave] = 1;
        v[param::osc1Level] = 0.744f;
        // The two tuned layers stand at -12 and -5, seven semitones or a fifth apart. Oscillator 1
        // shares the level of 0.744 with the noise, so body and rattle are equally strong; shift
        // that balance for a fuller or a dryer snare.
        v[param::osc2Pitch] = -5;
        v[param::osc2Level] = 0.279f;
        v[param::noise] = 0.744f;
        v[param::cutoff] = 3500;
        v[param::resonance] = 0.35f;
        v[param::poles] = 0; // 2 POLE
        v[param::envAmount] = 0.3f;
        v[param::highPass] = 180;
        v[param::env1Attack] = 0.5f;
        v[env1Decay] = 120;
        v[env1Sustain] = 0;
        v[env1Release] = 100;
        v[param::env2Attack] = 0.5f;
        v[env2Decay] = 180;
        v[env2Sustain] = 0;
        v[env2Release] = 160;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 1; // ROOM
        v[param::spaceSize] = 0.4f;
        v[param::spaceDecay] = 1.2f;
        keep(b);
    }

    // 49: a hat: noise high-passed hard, its lane choking and opening the high pass in triplet
    // ratchets.
    {
        B b("Hat Machine", "PERC");
        auto& v = b.values;
        v[trig] = trigLane1;
        v[laneDest(1)] = static_cast<float>(destIndex("HIGH PASS"));
        v[laneAmount(1)] = 0.4f;
        v[laneLength(1)] = 8;
        v[stepValue(1, 2)] = 0.6f;
        v[stepValue(1, 3)] = 0.2f;
        v[stepValue(1, 4)] = 0.8f;
        v[stepValue(1, 6)] = 0.5f;
        v[stepValue(1, 7)] = 0.3f;
        v[stepValue(1, 8)] = 1;
        // The ratchets are placed on the steps where the lane is highest, 0.8 at step 4 with three
        // strikes and 1 at step 8 with two, so the rolls are also the thinnest hits. The trim is
        // 12.0, the top value of the table, and cannot make up for lower levels here.
        v[stepAct(1, 4)] = actX3;
        v[stepAct(1, 8)] = actX2;
        v[param::osc1Level] = 0.109f;
        v[param::osc2Pitch] = 24;
        v[param::osc2Level] = 0.109f;
        v[param::noise] = 0.983f;
        v[param::cutoff] = 9000;
        v[param::filterDrive] = 0.1f;
        v[param::envAmount] = 0.2f;
        v[param::highPass] = 1800;
        v[param::env1Attack] = 0.5f;
        v[env1Decay] = 40;
        v[env1Sustain] = 0;
        v[env1Release] = 40;
        v[param::env2Attack] = 0.5f;
        v[env2Decay] = 60;
        v[env2Sustain] = 0;
        v[env2Release] = 50;
        keep(b);
    }

    // 50: a rim shot: a short metallic comb struck by a click of noise, high-passed, in a tight
    // room.
    {
        B b("Mine Rim", "PERC");
        auto& v = b.values;
        v[param::osc1Wave] = 2;
        v[param::osc1Level] = 0.502f;
        v[param::osc2Pitch] = 7;
        v[param::osc2Level] = 0.125f;
        v[param::noise] = 0.157f;
        v[param::cutoff] = 4000;
        v[param::resonance] = 0.3f;
        v[param::envAmount] = 0.3f;
        v[param::highPass] = 300;
        v[param::fbOn] = 1;
        v[param::fbTune] = 12;
        v[param::fbDamp] = 0.5f;
        v[param::env1Attack] = 0.5f;
        // ENV 1 is over within 30 while ENV 2 lets the sound last for 180. The short one gives the
        // click and the comb rings on in what remains, so shortening the decay of ENV 2 would cut
        // off the metallic part.
        v[env1Decay] = 30;
        v[env1Sustain] = 0;
        v[env1Release] = 30;
        v[env2Decay] = 180;
        v[env2Sustain] = 0;
        v[env2Release] = 120;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 1; // ROOM
        v[param::spaceSize] = 0.3f;
        v[param::spaceDecay] = 0.8f;
        v[param::spaceLevel] = 0.25f;
        keep(b);
    }

    // 51: a tom: a falling triangle with a low comb ringing, in a room down the shaft.
    {
        B b("Tom Shaft", "PERC");
        auto& v = b.values;
        v[param::osc1Pitch] = -12;
        v[param::osc1Wave] = 1;
        v[param::osc1Level] = 0.984f;
        v[param::osc2Wave] = 1;
        v[param::osc2Level] = 0.369f;
        v[param::cutoff] = 800;
        v[param::filterDrive] = 0.4f;
        v[param::envAmount] = 0.3f;
        v[param::fbOn] = 1;
        v[param::fbAmount] = 0.35f;
        v[param::fbDamp] = 0.6f;
        v[param::env1Attack] = 0.5f;
        v[env1Decay] = 150;
        v[env1Sustain] = 0;
        v[env1Release] = 120;
        v[param::env2Attack] = 0.5f;
        v[env2Decay] = 400;
        v[env2Sustain] = 0;
        v[env2Release] = 300;
        v[param::env3On] = 1;
        v[param::env3Attack] = 0.5f;
        v[env3Decay] = 120;
        v[env3Sustain] = 0;
        v[env3Release] = 100;
        v[param::env3Dest] = static_cast<float>(destIndex("PITCH"));
        // If amount 1 gives the two octaves of Iron Kick, 0.35 is a drop of about 8.4 semitones.
        // The decay is also longer, 120 against 45, so the fall can be heard as a bend and not as
        // a click.
        v[param::env3Amount] = 0.35f;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 1; // ROOM
        v[param::spaceDecay] = 1.5f;
        keep(b);
    }

    // ---- TEXTURE -----------------------------------------------------------

    // 52: a field of static: noise and a pulse crushed by bits, two lanes throwing the cutoff and
    // noise around.
    {
        B b("Static Field", "TEXTURE");
        auto& v = b.values;
        v[laneDest(1)] = static_cast<float>(destIndex("CUTOFF"));
        v[laneLength(1)] = 7;
        v[laneDirection(1)] = 3; // RANDOM
        v[laneDest(2)] = static_cast<float>(destIndex("NOISE"));
        v[laneAmount(2)] = 0.4f;
        v[laneLength(2)] = 5;
        v[laneRate(2)] = 7; // 1/8
        v[stepValue(1, 1)] = 0.1f;
        v[stepValue(1, 2)] = 0.8f;
        v[stepValue(1, 3)] = 0.3f;
        v[stepValue(1, 4)] = 0.6f;
        v[stepValue(1, 5)] = 0.9f;
        v[stepValue(1, 6)] = 0.2f;
        v[stepValue(1, 7)] = 0.5f;
        v[stepValue(2, 1)] = 1;
        v[stepValue(2, 2)] = 0.2f;
        v[stepValue(2, 3)] = 0.7f;
        v[stepValue(2, 5)] = 0.5f;
        // The doubtful steps 3 and 6 are in lane 1 and the triple strike is in lane 2. Both lanes
        // have an odd length, 7 and 5, and lane 1 also picks its steps at random, so no fixed
        // pattern forms. Step 4 of lane 2 keeps its starting value.
        v[stepAct(1, 3)] = actMaybe;
        v[stepAct(1, 6)] = actMaybe;
        v[stepAct(2, 2)] = actX3;
        v[param::osc1Wave] = 2;
        v[param::osc1Pw] = 0.1f;
        v[param::osc1Level] = 0.079f;
        v[param::osc2Level] = 0.053f;
        v[param::noise] = 0.158f;
        v[param::cutoff] = 3000;
        v[param::resonance] = 0.3f;
        v[param::envAmount] = 0.2f;
        v[param::heatOn] = 1;
        v[param::heat] = 0.3f;
        v[param::escoria] = 0.4f;
        v[param::bits] = 0.6f;
        v[param::env2Attack] = 50;
        v[env2Decay] = 1000;
        v[env2Sustain] = 0.8f;
        v[env2Release] = 800;
        keep(b);
    }

    // 53: a radio between stations: struck bursts of crushed pulse and noise, lanes retuning it by
    // chance.
    {
        B b("Broken Radio", "TEXTURE");
        auto& v = b.values;
        v[trig] = trigLane1;
        v[laneDest(1)] = static_cast<float>(destIndex("OSC 2 PITCH"));
        v[laneAmount(1)] = 0.7f;
        v[laneLength(1)] = 6;
        v[laneDest(2)] = static_cast<float>(destIndex("CUTOFF"));
        v[laneLength(2)] = 5;
        v[laneRate(2)] = 7;      // 1/8
        // Directions are written as numbers in these blocks: 2 is PENDULUM, 3 RANDOM and 4 DRUNK.
        // The values of this lane lie in no special order, so a walk from step to step makes
        // uneven jumps, unlike in Drunk Walker, whose steps form a ladder.
        v[laneDirection(2)] = 4; // DRUNK
        v[stepValue(1, 1)] = 0.1f;
        v[stepValue(1, 2)] = 0.6f;
        v[stepValue(1, 3)] = 0.3f;
        v[stepValue(1, 4)] = 0.9f;
        v[stepValue(1, 5)] = 0.2f;
        v[stepValue(1, 6)] = 0.7f;
        v[stepValue(2, 1)] = 0.2f;
        v[stepValue(2, 2)] = 0.5f;
        v[stepValue(2, 3)] = 0.8f;
        v[stepValue(2, 4)] = 0.4f;
        v[stepValue(2, 5)] = 1;
        v[stepAct(1, 2)] = actMaybe;
        v[stepAct(1, 4)] = actX2;
        v[stepAct(1, 5)] = actMaybe;
        v[param::osc1Wave] = 2.5f;
        v[param::osc1Level] = 0.147f;
        v[param::osc2Pitch] = 17;
        v[param::osc2Level] = 0.088f;
        v[param::noise] = 0.059f;
        v[param::cutoff] = 1800;
        v[param::resonance] = 0.5f;
        v[param::filterDrive] = 0.6f;
        v[param::envAmount] = 0.3f;
        v[param::heatOn] = 1;
        v[param::heat] = 0.6f;
        v[param::escoria] = 0.5f;
        v[param::bits] = 0.7f;
        v[param::heatTone] = 3500;
        v[param::env1Attack] = 1;
        v[env1Decay] = 200;
        v[env1Sustain] = 0.3f;
        v[env1Release] = 150;
        v[param::env2Attack] = 1;
        v[env2Decay] = 250;
        v[env2Sustain] = 0.5f;
        v[env2Release] = 200;
        keep(b);
    }

    // 54: wind: filtered noise through a resonant 2 pole filter, the cutoff and the split drifting,
    // in a hall.
    {
        B b("Wind in the Shaft", "TEXTURE");
        auto& v = b.values;
        v[param::osc1Level] = 0.05f;
        v[param::osc2Level] = 0;
        // The noise carries the sound; oscillator 1 is kept at 0.05, a trace of pitch that the
        // filter can hold on to, and oscillator 2 is off. The resonance of 0.6 is what gives the
        // noise a whistling tone.
        v[param::noise] = 1;
        v[param::cutoff] = 900;
        v[param::resonance] = 0.6f;
        v[param::poles] = 0; // 2 POLE
        v[param::filterDrive] = 0.1f;
        v[param::envAmount] = 0;
        v[param::keyTrack] = 0.2f;
        v[param::highPass] = 80;
        v[param::env2Attack] = 1500;
        v[env2Decay] = 2000;
        v[env2Sustain] = 1;
        v[env2Release] = 3000;
        v[param::spaceOn] = 1;
        v[param::spaceSize] = 0.8f;
        v[param::spaceDecay] = 6;
        v[param::spaceLevel] = 0.35f;
        // The wind comes from these two lines: two bars for the cutoff and one for the split, both
        // drifting. The key tracking of 0.2 means the played note moves the whistle only a little.
        b.lfo(0, lfoDrift, bars2, "CUTOFF", 0.45f);
        b.lfo(1, lfoDrift, bar1, "SPLIT", 0.6f);
        keep(b);
    }

    // 55: embers: noise and a saw in a resonant 2 pole filter, flickered by two fast lanes with
    // ratchets.
    {
        B b("Ember Swarm", "TEXTURE");
        auto& v = b.values;
        v[laneDest(1)] = static_cast<float>(destIndex("CUTOFF"));
        v[laneLength(1)] = 5;
        // The fastest lane rate written in these blocks. Five random thirty-seconds keep the
        // cutoff flickering, while the pan lane uses its starting rate; the third step of that
        // lane is also split into three.
        v[laneRate(1)] = 2;      // 1/32
        v[laneDirection(1)] = 3; // RANDOM
        v[laneDest(2)] = static_cast<float>(destIndex("PAN"));
        v[laneAmount(2)] = 0.8f;
        v[laneLength(2)] = 3;
        v[stepValue(1, 1)] = 0.1f;
        v[stepValue(1, 2)] = 0.9f;
        v[stepValue(1, 3)] = 0.4f;
        v[stepValue(1, 4)] = 0.7f;
        v[stepValue(1, 5)] = 0.2f;
        v[stepValue(2, 1)] = 0.1f;
        v[stepValue(2, 2)] = 0.9f;
        v[stepValue(2, 3)] = 0.5f;
        v[stepAct(1, 2)] = actX2;
        v[stepAct(1, 4)] = actMaybe;
        v[stepAct(2, 3)] = actX3;
        v[param::osc1Wave] = 0.5f;
        v[param::osc1Level] = 0.462f;
        v[param::osc2Pitch] = 12;
        v[param::osc2Level] = 0.347f;
        v[param::noise] = 0.231f;
        v[param::resonance] = 0.65f;
        v[param::poles] = 0; // 2 POLE
        v[param::filterDrive] = 0.2f;
        v[param::envAmount] = 0.1f;
        v[param::env2Attack] = 300;
        v[env2Decay] = 1000;
        v[env2Sustain] = 0.8f;
        v[env2Release] = 1000;
        keep(b);
    }

    // 56: the STEPS wavetable walked by a lane, ground down by bits, a second lane flicking the
    // cutoff.
    {
        B b("Steps of Ash", "TEXTURE");
        auto& v = b.values;
        v[laneDest(1)] = static_cast<float>(destIndex("SCAN 3"));
        v[laneAmount(1)] = 0.8f;
        v[laneLength(1)] = 8;
        v[laneRate(1)] = 7; // 1/8
        v[laneDest(2)] = static_cast<float>(destIndex("CUTOFF"));
        v[laneAmount(2)] = 0.35f;
        v[laneLength(2)] = 3;
        // The scan climbs by 0.15 a step from step 2 to 0.9 at step 7 and ends with 0.1 more, at
        // 1. On a table called STEPS an even climb makes each change audible as a stair; without
        // slides there is no glide between them.
        v[stepValue(1, 2)] = 0.15f;
        v[stepValue(1, 3)] = 0.3f;
        v[stepValue(1, 4)] = 0.45f;
        v[stepValue(1, 5)] = 0.6f;
        v[stepValue(1, 6)] = 0.75f;
        v[stepValue(1, 7)] = 0.9f;
        v[stepValue(1, 8)] = 1;
        v[stepValue(2, 1)] = 0.9f;
        v[stepValue(2, 2)] = 0.2f;
        v[stepValue(2, 3)] = 0.5f;
        v[stepAct(1, 4)] = actX2;
        v[stepAct(1, 8)] = actMaybe;
        v[stepAct(2, 2)] = actMaybe;
        v[param::osc1Level] = 0.099f;
        v[param::osc2Level] = 0.066f;
        v[param::wavesOn] = 1;
        v[param::wave3Table] = 7; // STEPS
        v[param::wave3Level] = 0.231f;
        v[param::wave4Table] = 5; // ASH
        v[param::wave4Level] = 0.132f;
        v[param::cutoff] = 2000;
        v[param::resonance] = 0.3f;
        v[param::filterDrive] = 0.4f;
        v[param::envAmount] = 0.1f;
        // The heat section is switched on for the sake of the bits: the heat amount itself is not
        // written. heatTone then sets how much of the ground-down top is let through.
        v[param::heatOn] = 1;
        v[param::bits] = 0.5f;
        v[param::heatTone] = 6000;
        v[param::env2Attack] = 100;
        v[env2Decay] = 1000;
        v[env2Sustain] = 0.9f;
        v[env2Release] = 800;
        keep(b);
    }

    // ---- BASS --------------------------------------------------------------

    // 57: two saws a fifth apart, legato with a slow glide, the detune and the filter swaying.
    {
        // The categories come round a second time from here on. A sound belongs to one through the
        // second text in this line and not through its place in the list, so blocks can stand
        // anywhere, though moving one shifts the positions of those after it.
        B b("Two Cables", "BASS");
        auto& v = b.values;
        v[param::osc1Wave] = 0.1f;
        v[param::osc1Level] = 0.729f;
        v[param::osc2Pitch] = -5;
        v[param::osc2Level] = 0.638f;
        v[param::cutoff] = 450;
        v[param::resonance] = 0.35f;
        v[param::filterDrive] = 0.5f;
        v[env1Decay] = 400;
        v[env1Sustain] = 0.3f;
        v[env1Release] = 200;
        v[env2Sustain] = 0.9f;
        v[env2Release] = 200;
        v[param::voiceMode] = legato;
        v[param::detune] = 0.4f;
        v[param::glide] = 120;
        b.lfo(0, lfoSine, bars4, "DETUNE", 0.25f);
        b.lfo(1, lfoTriangle, bars2, "CUTOFF", 0.15f);
        keep(b);
    }

    // 58: a heavy square bass that ENV 3 drops into from a fifth above; a touch of glide.
    {
        B b("Iron Drop", "BASS");
        auto& v = b.values;
        v[param::osc1Wave] = 2.2f;
        v[param::osc1Level] = 0.764f;
        v[param::osc2Pitch] = -12;
        v[param::osc2Level] = 0.764f;
        v[param::cutoff] = 500;
        v[param::resonance] = 0.3f;
        v[param::filterDrive] = 0.75f;
        v[param::envAmount] = 0.4f;
        v[param::env1Attack] = 1;
        v[env1Decay] = 300;
        v[env1Sustain] = 0.3f;
        v[env1Release] = 150;
        v[param::env2Attack] = 1;
        v[env2Decay] = 500;
        v[env2Sustain] = 0.9f;
        v[env2Release] = 150;
        v[param::env3On] = 1;
        v[param::env3Attack] = 0.5f;
        v[env3Decay] = 80;
        v[env3Sustain] = 0;
        v[env3Release] = 60;
        v[param::env3Dest] = static_cast<float>(destIndex("PITCH"));
        // Measured by Iron Kick's two octaves at amount 1, 0.3 makes 7.2 semitones, close to the
        // fifth of the description. The decay of 80 brings the pitch down quickly enough to be
        // heard as a push at the start of the note.
        v[param::env3Amount] = 0.3f;
        v[param::glide] = 20;
        keep(b);
    }

    // 59: a plucked string of a bass: a short pulse into a tuned comb through a 2 pole filter,
    // oscillator 2 dropping an octave by ENV 3.
    {
        B b("Plucked Wire", "BASS");
        auto& v = b.values;
        v[param::osc1Wave] = 2;
        v[param::osc1Pw] = 0.15f;
        v[param::osc1Level] = 0.644f;
        v[param::osc2Pitch] = 12;
        v[param::osc2Level] = 0.241f;
        v[param::cutoff] = 700;
        v[param::resonance] = 0.3f;
        v[param::poles] = 0; // 2 POLE
        v[param::filterDrive] = 0.4f;
        v[param::envAmount] = 0.5f;
        v[param::fbOn] = 1;
        // A strong feedback of 0.7 with little damping, 0.3, lets the comb carry the note after
        // the short pulse. Both sustains are 0, so the string dies away even under a held key; ENV
        // 2's decay of 700 sets the longest it can ring.
        v[param::fbAmount] = 0.7f;
        v[param::fbDamp] = 0.3f;
        v[param::env1Attack] = 0.5f;
        v[env1Decay] = 250;
        v[env1Sustain] = 0;
        v[env1Release] = 200;
        v[param::env2Attack] = 0.5f;
        v[env2Decay] = 700;
        v[env2Sustain] = 0;
        v[env2Release] = 300;
        v[param::env3On] = 1;
        v[param::env3Attack] = 0.5f;
        v[env3Decay] = 60;
        v[env3Sustain] = 0;
        v[env3Release] = 50;
        v[param::env3Dest] = static_cast<float>(destIndex("OSC 2 PITCH"));
        v[param::env3Amount] = -0.5f;
        keep(b);
    }

    // 60: crushed and heated saws, rough as gravel, the sample hold grinding the top.
    {
        B b("Gravel", "BASS");
        auto& v = b.values;
        v[param::osc1Wave] = 0.3f;
        v[param::osc1Level] = 1;
        v[param::osc2Pitch] = -12;
        v[param::osc2Fine] = 0.15f;
        v[param::osc2Level] = 1;
        v[param::cutoff] = 800;
        v[param::resonance] = 0.3f;
        v[param::filterDrive] = 0.9f;
        v[param::heatOn] = 1;
        v[param::heat] = 0.7f;
        // The sample hold is used without the bits row, which stays at its starting value. Bit Mud
        // further down combines the two, which is the main difference between these rough basses.
        v[param::escoria] = 0.3f;
        v[param::heatTone] = 4000;
        v[param::env1Attack] = 1;
        v[env1Decay] = 300;
        v[env1Sustain] = 0.3f;
        v[env1Release] = 150;
        v[param::env2Attack] = 1;
        v[env2Decay] = 500;
        v[env2Sustain] = 0.9f;
        v[env2Release] = 150;
        keep(b);
    }

    // 61: a pulse with its fifth below and a HARMONIC wavetable, the pulse width swinging bar by
    // bar.
    {
        B b("Fifth Below", "BASS");
        auto& v = b.values;
        v[param::osc1Wave] = 2;
        v[param::osc1Level] = 0.577f;
        // Seven semitones down is a true fifth below, and the wavetable at -12 adds the octave,
        // five semitones lower still. The interval stays fixed in semitones, so it follows the
        // played note without a scale.
        v[param::osc2Pitch] = -7;
        v[param::osc2Level] = 0.577f;
        v[param::wavesOn] = 1;
        v[param::wave3Pitch] = -12;
        v[param::wave3Scan] = 0.2f;
        v[param::wave3Level] = 0.289f;
        v[param::wave4Level] = 0;
        v[param::cutoff] = 1500;
        v[param::resonance] = 0.25f;
        v[param::filterDrive] = 0.7f;
        v[param::envAmount] = 0.2f;
        v[param::env1Attack] = 1;
        v[env1Decay] = 350;
        v[env1Sustain] = 0.4f;
        v[env1Release] = 150;
        v[param::env2Attack] = 1;
        v[env2Sustain] = 0.95f;
        v[env2Release] = 150;
        b.lfo(0, lfoTriangle, bar1, "PW 1", 0.3f);
        keep(b);
    }

    // 62: a HOLLOW wavetable bass blown through a soft filter, like a tube.
    {
        B b("Hollow Tube", "BASS");
        auto& v = b.values;
        v[param::osc1Wave] = 1;
        v[param::osc1Level] = 0.246f;
        v[param::osc2Pitch] = -12;
        v[param::osc2Wave] = 1;
        v[param::osc2Level] = 0.411f;
        v[param::wavesOn] = 1;
        v[param::wave3Table] = 1; // HOLLOW
        v[param::wave3Scan] = 0.5f;
        v[param::wave3Level] = 0.575f;
        // A zero written out: it sets WAVE 4 level with the played note whatever pitch it started
        // with. Both wavetables then sound at the note while oscillator 2 fills in the octave
        // below.
        v[param::wave4Pitch] = 0;
        v[param::wave4Scan] = 0.3f;
        v[param::wave4Level] = 0.329f;
        v[param::cutoff] = 600;
        v[param::filterDrive] = 0.35f;
        v[param::envAmount] = 0.25f;
        v[param::env1Attack] = 5;
        v[env1Decay] = 300;
        v[env1Sustain] = 0.5f;
        v[env1Release] = 200;
        v[param::env2Attack] = 5;
        v[env2Sustain] = 0.9f;
        v[env2Release] = 200;
        keep(b);
    }

    // 63: an UNDERTONE wavetable bass whose scan ENV 3 squeezes at every note, soft and wet.
    {
        B b("Wet Clay", "BASS");
        auto& v = b.values;
        v[param::osc1Wave] = 1;
        v[param::osc1Level] = 0.4f;
        v[param::osc2Pitch] = -12;
        v[param::osc2Level] = 0.4f;
        v[param::wavesOn] = 1;
        v[param::wave3Table] = 4; // UNDERTONE
        v[param::wave3Scan] = 0.2f;
        v[param::wave3Level] = 0.7f;
        v[param::cutoff] = 550;
        v[param::resonance] = 0.45f;
        v[param::filterDrive] = 0.4f;
        v[env1Decay] = 350;
        v[env1Sustain] = 0.2f;
        v[env1Release] = 200;
        v[env2Decay] = 500;
        v[env2Sustain] = 0.8f;
        v[env2Release] = 200;
        v[param::env3On] = 1;
        v[param::env3Attack] = 2;
        v[env3Decay] = 300;
        v[env3Sustain] = 0.1f;
        v[env3Release] = 200;
        // Only the switch, the times and the amount of ENV 3 are set in this block. Its target is
        // taken from the starting values, so a change of the starting destination would redirect
        // this envelope without a line here changing.
        v[param::env3Amount] = 0.6f;
        keep(b);
    }

    // 64: a bass sunk in mud: heated, bit-crushed and held, a square and a saw fighting in it.
    {
        B b("Bit Mud", "BASS");
        auto& v = b.values;
        v[param::osc1Wave] = 2.5f;
        v[param::osc1Level] = 1;
        v[param::osc2Pitch] = -12;
        v[param::osc2Level] = 1;
        v[param::cutoff] = 600;
        v[param::resonance] = 0.4f;
        v[param::filterDrive] = 0.8f;
        v[param::heatOn] = 1;
        v[param::heat] = 0.65f;
        // Three kinds of dirt are layered: heat at 0.65, the hold at 0.2 and the bits at 0.65. A
        // heatTone of 3000, lower than Gravel's 4000, takes away more of the top and is what
        // leaves the result sounding sunk.
        v[param::escoria] = 0.2f;
        v[param::bits] = 0.65f;
        v[param::heatTone] = 3000;
        v[param::env1Attack] = 1;
        v[env1Decay] = 300;
        v[env1Sustain] = 0.3f;
        v[env1Release] = 150;
        v[param::env2Attack] = 1;
        v[env2Decay] = 500;
        v[env2Sustain] = 0.9f;
        v[env2Release] = 150;
        keep(b);
    }

    // ---- LEAD --------------------------------------------------------------

    // 65: a THROAT wavetable that talks, its scan shaken by a triplet LFO, gliding, in a room.
    {
        B b("Throat Lead", "LEAD");
        auto& v = b.values;
        v[param::osc1Level] = 0.241f;
        // Oscillator 2 and WAVE 4 are silent, so the THROAT table stands out clearly at 0.563 over
        // a quiet saw of 0.241. The vocal character needs this; more saw would cover the shape of
        // the vowels.
        v[param::osc2Level] = 0;
        v[param::wavesOn] = 1;
        v[param::wave3Table] = 2; // THROAT
        v[param::wave3Scan] = 0.4f;
        v[param::wave3Level] = 0.563f;
        v[param::wave4Level] = 0;
        v[param::cutoff] = 2500;
        v[param::env2Attack] = 5;
        v[env2Decay] = 400;
        v[env2Sustain] = 0.9f;
        v[env2Release] = 300;
        v[param::glide] = 50;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 1; // ROOM
        v[param::spaceSize] = 0.5f;
        v[param::spaceDecay] = 1.5f;
        v[param::spaceLevel] = 0.25f;
        b.lfo(0, lfoSine, rate1_4T, "SCAN 4", 0.2f);
        keep(b);
    }

    // 66: a ring-modulated wavetable lead, bell-like and metallic, in a plate.
    {
        B b("Ring Lead", "LEAD");
        auto& v = b.values;
        v[param::osc1Level] = 1;
        // 19 semitones are an octave and a fifth, and WAVE 4 stands on the fifth too, at 7. These
        // odd spacings are what the ring modulation turns into bell tones. The sound is not among
        // those in the level table.
        v[param::osc2Pitch] = 19;
        v[param::osc2Level] = 1;
        v[param::wavesOn] = 1;
        v[param::wave3Scan] = 0.4f;
        v[param::wave3Level] = 1;
        v[param::wave4Pitch] = 7;
        v[param::wave4Table] = 3; // NARROW
        v[param::wave4Level] = 1;
        v[param::ring] = 0.6f;
        v[param::cutoff] = 3000;
        v[param::filterDrive] = 0.2f;
        v[param::envAmount] = 0.1f;
        v[param::env1Attack] = 1;
        v[env1Decay] = 300;
        v[env1Sustain] = 0.4f;
        v[param::env2Attack] = 1;
        v[env2Decay] = 700;
        v[env2Sustain] = 0.6f;
        v[env2Release] = 400;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 2; // PLATE
        v[param::spaceSize] = 0.5f;
        v[param::spaceDecay] = 2.5f;
        v[param::spaceLevel] = 0.25f;
        keep(b);
    }

    // 67: a choir on one note: UNISON wavetable voices gliding together, echoed into a hall.
    {
        B b("Glide Choir", "LEAD");
        auto& v = b.values;
        v[param::osc1Wave] = 1;
        v[param::osc1Level] = 0.259f;
        v[param::osc2Level] = 0.173f;
        v[param::wavesOn] = 1;
        v[param::wave3Table] = 2; // THROAT
        v[param::wave3Scan] = 0.6f;
        v[param::wave3Level] = 0.432f;
        v[param::wave4Level] = 0.519f;
        v[param::cutoff] = 2200;
        v[param::filterDrive] = 0.2f;
        v[param::envAmount] = 0.1f;
        v[param::voiceMode] = unisonMode;
        v[param::unison] = 3;
        v[param::detune] = 0.35f;
        // The longest glide written in these blocks. With the three unison voices on a single note
        // they travel together, so the choir bends as one instead of starting each note afresh.
        v[param::glide] = 150;
        v[param::echoOn] = 1;
        v[param::echoTime] = 10; // 1/4
        v[param::echoFeedback] = 0.4f;
        v[param::echoLevel] = 0.25f;
        v[param::spaceOn] = 1;
        v[param::spaceSize] = 0.7f;
        keep(b);
    }

    // 68: a whistling STEPS wavetable crushed to a few bits, its scan trilling.
    {
        B b("Bit Whistle", "LEAD");
        auto& v = b.values;
        v[param::osc1Wave] = 1;
        v[param::osc1Level] = 0.087f;
        v[param::osc2Level] = 0;
        v[param::wavesOn] = 1;
        // Both the table and its octave matter here: the bits row at 0.7 leaves coarse levels, and
        // a higher tone makes them read as a whistle and not as a growl. heatTone at 8000 is the
        // highest written, so the crushed edges stay.
        v[param::wave3Pitch] = 12;
        v[param::wave3Table] = 7; // STEPS
        v[param::wave3Scan] = 0.5f;
        v[param::wave3Level] = 0.306f;
        v[param::wave4Level] = 0;
        v[param::cutoff] = 4000;
        v[param::filterDrive] = 0.2f;
        v[param::envAmount] = 0.1f;
        v[param::heatOn] = 1;
        v[param::heat] = 0.3f;
        v[param::bits] = 0.7f;
        v[param::heatTone] = 8000;
        v[env2Decay] = 300;
        v[env2Sustain] = 0.9f;
        v[env2Release] = 200;
        v[param::glide] = 30;
        b.lfo(0, lfoTriangle, rate1_8, "SCAN 3", 0.3f);
        keep(b);
    }

    // 69: a legato saw howling through a hot comb and a heated, resonant filter.
    {
        B b("Feedback Scream", "LEAD");
        auto& v = b.values;
        v[param::osc1Level] = 1;
        v[param::osc2Pitch] = 12;
        v[param::cutoff] = 2000;
        v[param::resonance] = 0.6f;
        v[param::filterDrive] = 0.8f;
        v[param::envAmount] = 0.3f;
        v[param::fbOn] = 1;
        v[param::fbTune] = 12;
        // Comb at 0.7, resonance at 0.6, drive at 0.8 and heat at 0.7 come together, which makes
        // this one of the densest sounds; its trim is -9.0. Adding more at any stage needs a fresh
        // look at that figure.
        v[param::fbAmount] = 0.7f;
        v[param::fbDamp] = 0.3f;
        v[param::heatOn] = 1;
        v[param::heat] = 0.7f;
        v[param::heatTone] = 6000;
        v[param::voiceMode] = legato;
        v[param::glide] = 45;
        keep(b);
    }

    // 70: a plain square lead, a little vibrato of pulse width and a short glide: the classic.
    {
        B b("Square Mono", "LEAD");
        auto& v = b.values;
        v[param::osc1Wave] = 2;
        v[param::osc1Level] = 0.736f;
        v[param::osc2Pitch] = -12;
        v[param::osc2Wave] = 2;
        v[param::osc2Level] = 0.368f;
        v[param::cutoff] = 2500;
        v[param::resonance] = 0.25f;
        v[param::envAmount] = 0.2f;
        v[env1Decay] = 400;
        v[env1Sustain] = 0.5f;
        v[env1Release] = 200;
        v[env2Decay] = 300;
        v[env2Sustain] = 0.9f;
        v[env2Release] = 200;
        v[param::glide] = 30;
        // A depth of 0.12 at eighth notes is small next to the pads, which use up to 0.4 on the
        // same target. It gives the square a tremble without thinning it. This sound has no entry
        // in the level table.
        b.lfo(0, lfoSine, rate1_8, "PW 1", 0.12f);
        keep(b);
    }

    // ---- PLUCK -------------------------------------------------------------

    // 71: a soft felt pluck: a triangle through a dull 2 pole filter, velocity shaping it.
    {
        B b("Felt Pluck", "PLUCK");
        auto& v = b.values;
        v[param::osc1Wave] = 1;
        v[param::osc1Level] = 0.704f;
        v[param::osc2Wave] = 1;
        v[param::osc2Level] = 0.422f;
        v[param::slop] = 0.5f;
        v[param::cutoff] = 400;
        v[param::resonance] = 0.25f;
        v[param::poles] = 0; // 2 POLE
        v[param::filterDrive] = 0.1f;
        v[param::envAmount] = 0.4f;
        v[param::keyTrack] = 0.7f;
        // Of the plucks this one combines high velocity with strong key tracking, both at 0.7, so
        // soft playing and low notes close the filter further. The trim stands at 12.0, so the
        // levels above already carry part of the loudness.
        v[param::velocity] = 0.7f;
        v[param::env1Attack] = 0.5f;
        v[env1Decay] = 250;
        v[env1Sustain] = 0;
        v[env1Release] = 250;
        v[param::env2Attack] = 0.5f;
        v[env2Decay] = 500;
        v[env2Sustain] = 0;
        v[env2Release] = 400;
        keep(b);
    }

    // 72: a steel wire: a pulse click into a bright tuned comb, a NARROW wavetable glinting on top,
    // in a plate.
    {
        B b("Wire Pluck", "PLUCK");
        auto& v = b.values;
        v[param::osc1Wave] = 2;
        v[param::osc1Level] = 0.142f;
        v[param::osc2Level] = 0.035f;
        v[param::wavesOn] = 1;
        v[param::wave3Pitch] = 12;
        v[param::wave3Table] = 3; // NARROW
        v[param::wave3Scan] = 0.7f;
        v[param::wave3Level] = 0.106f;
        v[param::wave4Level] = 0;
        v[param::cutoff] = 3000;
        v[param::resonance] = 0.25f;
        v[param::filterDrive] = 0.2f;
        v[param::envAmount] = 0.3f;
        v[param::velocity] = 0.6f;
        v[param::fbOn] = 1;
        // The strongest feedback written in these blocks, a little under the 0.9 that the random
        // roller allows. The oscillators are kept at 0.142 and below since they only set the comb
        // going; the ringing makes the note.
        v[param::fbAmount] = 0.8f;
        v[param::fbDamp] = 0.2f;
        v[param::env2Attack] = 0.5f;
        v[env2Decay] = 800;
        v[env2Sustain] = 0;
        v[env2Release] = 600;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 2; // PLATE
        v[param::spaceSize] = 0.4f;
        v[param::spaceDecay] = 2;
        v[param::spaceLevel] = 0.2f;
        keep(b);
    }

    // 73: a wooden knock: a short triangle into a damped comb through a 2 pole filter.
    {
        B b("Wood Pluck", "PLUCK");
        auto& v = b.values;
        v[param::osc1Wave] = 1;
        v[param::osc1Level] = 0.563f;
        v[param::osc2Pitch] = 12;
        v[param::osc2Level] = 0.282f;
        v[param::cutoff] = 1200;
        v[param::resonance] = 0.3f;
        v[param::poles] = 0; // 2 POLE
        v[param::filterDrive] = 0.2f;
        v[param::envAmount] = 0.3f;
        v[param::fbOn] = 1;
        v[param::fbAmount] = 0.6f;
        // The damping of 0.8 is what separates wood from wire: Wire Pluck uses 0.2 with a similar
        // feedback. The comb then loses its top quickly and the hit turns into a knock.
        v[param::fbDamp] = 0.8f;
        v[param::env1Attack] = 0.5f;
        v[env1Decay] = 120;
        v[env1Sustain] = 0;
        v[env1Release] = 120;
        v[param::env2Attack] = 0.5f;
        v[env2Decay] = 300;
        v[env2Sustain] = 0;
        keep(b);
    }

    // 74: a muted key: a saw through a closed 2 pole filter, short and velocity-touched.
    {
        B b("Muted Keys", "PLUCK");
        auto& v = b.values;
        v[param::osc1Level] = 0.927f;
        v[param::osc2Pitch] = -12;
        v[param::osc2Level] = 0.795f;
        v[param::slop] = 0.2f;
        v[param::cutoff] = 500;
        v[param::resonance] = 0.3f;
        v[param::poles] = 0; // 2 POLE
        v[param::envAmount] = 0.3f;
        v[param::keyTrack] = 0.6f;
        // The strongest velocity setting written in these blocks. Combined with the short decays
        // of 150 and 220 and no sustain, it makes the key's touch decide most of the sound's
        // brightness and weight.
        v[param::velocity] = 0.8f;
        v[param::env1Attack] = 0.5f;
        v[env1Decay] = 150;
        v[env1Sustain] = 0;
        v[env1Release] = 100;
        v[param::env2Attack] = 0.5f;
        v[env2Decay] = 220;
        v[env2Sustain] = 0;
        v[env2Release] = 150;
        keep(b);
    }

    // 75: a bright wavetable pluck thrown into a dotted echo.
    {
        B b("Pluck Echo", "PLUCK");
        auto& v = b.values;
        v[param::osc1Level] = 0.666f;
        v[param::osc2Level] = 0.222f;
        v[param::wavesOn] = 1;
        v[param::wave3Scan] = 0.6f;
        // The wavetable leads with 0.888 against 0.666 and 0.222 from the oscillators. These are
        // high levels, needed because the trim is already at 12.0. The echo's time isn't written,
        // so its dotted rhythm comes from the starting values.
        v[param::wave3Level] = 0.888f;
        v[param::wave4Level] = 0;
        v[param::cutoff] = 1500;
        v[param::resonance] = 0.35f;
        v[param::filterDrive] = 0.2f;
        v[param::envAmount] = 0.4f;
        v[param::env1Attack] = 0.5f;
        v[env1Decay] = 180;
        v[env1Sustain] = 0;
        v[env1Release] = 150;
        v[param::env2Attack] = 0.5f;
        v[env2Decay] = 300;
        v[env2Sustain] = 0;
        v[param::echoOn] = 1;
        v[param::echoFeedback] = 0.5f;
        v[param::echoLevel] = 0.35f;
        keep(b);
    }

    // 76: a resonant pluck: a RESO wavetable and a saw through a ringing filter, in a room.
    {
        B b("Reso Pluck", "PLUCK");
        auto& v = b.values;
        v[param::osc1Level] = 0.418f;
        v[param::osc2Level] = 0.279f;
        v[param::wavesOn] = 1;
        v[param::wave3Table] = 6; // RESO
        v[param::wave3Scan] = 0.5f;
        v[param::wave3Level] = 0.557f;
        v[param::wave4Level] = 0;
        v[param::cutoff] = 600;
        // The highest resonance written in these blocks and equal to the roller's ceiling at
        // amounts up to 0.7. With the envelope falling from 0.5 to nothing, the peak sweeps down
        // through the RESO table at each note.
        v[param::resonance] = 0.75f;
        v[param::envAmount] = 0.5f;
        v[param::env1Attack] = 0.5f;
        v[env1Decay] = 220;
        v[env1Sustain] = 0;
        v[env1Release] = 200;
        v[param::env2Attack] = 0.5f;
        v[env2Decay] = 400;
        v[env2Sustain] = 0;
        v[env2Release] = 300;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 1; // ROOM
        v[param::spaceSize] = 0.5f;
        v[param::spaceDecay] = 1.5f;
        v[param::spaceLevel] = 0.25f;
        keep(b);
    }

    // 77: a chord stab: two saws per voice, bright and short, echoed and in a room.
    {
        B b("Poly Stab", "PLUCK");
        auto& v = b.values;
        v[param::osc1Level] = 1;
        v[param::osc2Fine] = 0.15f;
        v[param::osc2Level] = 1;
        v[param::cutoff] = 1700;
        v[param::resonance] = 0.3f;
        v[param::filterDrive] = 0.4f;
        v[param::envAmount] = 0.45f;
        v[param::env1Attack] = 0.5f;
        v[env1Decay] = 200;
        v[env1Sustain] = 0.1f;
        v[env1Release] = 150;
        v[param::env2Attack] = 0.5f;
        v[env2Decay] = 350;
        v[env2Sustain] = 0.2f;
        v[env2Release] = 200;
        // Two voices per note and both oscillators at 1 make the stab thick, so echo and space are
        // kept at the low levels of 0.2 and 0.25. Higher ones would fill the gaps between chords
        // that the short decays leave open.
        v[param::unison] = 2;
        v[param::detune] = 0.3f;
        v[param::echoOn] = 1;
        v[param::echoType] = 1;  // DIGITAL
        v[param::echoTime] = 10; // 1/4
        v[param::echoFeedback] = 0.3f;
        v[param::echoLevel] = 0.2f;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 1; // ROOM
        v[param::spaceDecay] = 2;
        v[param::spaceLevel] = 0.25f;
        keep(b);
    }

    // 78: a rubbery bounce: a pulse through a resonant 2 pole filter that the envelope snaps.
    {
        B b("Rubber Pluck", "PLUCK");
        auto& v = b.values;
        v[param::osc1Wave] = 2;
        v[param::osc1Pw] = 0.3f;
        v[param::osc1Level] = 0.626f;
        v[param::osc2Pitch] = -12;
        v[param::osc2Level] = 0.417f;
        v[param::cutoff] = 300;
        v[param::resonance] = 0.6f;
        v[param::poles] = 0; // 2 POLE
        // The cutoff starts at 300 and the envelope adds 0.55 with a resonance of 0.6, then lets
        // go within 120. This wide, fast movement is the bounce; a longer decay on ENV 1 alone
        // would soften it into a sweep.
        v[param::envAmount] = 0.55f;
        v[param::env1Attack] = 0.5f;
        v[env1Decay] = 120;
        v[env1Sustain] = 0;
        v[env1Release] = 100;
        v[param::env2Attack] = 0.5f;
        v[env2Decay] = 300;
        v[env2Sustain] = 0;
        v[env2Release] = 200;
        keep(b);
    }

    // ---- PAD ---------------------------------------------------------------

    // 79: the STEPS wavetable as a pad, a sliding lane stepping its scan up a staircase, in a hall.
    {
        B b("Steps Pad", "PAD");
        auto& v = b.values;
        v[laneDest(1)] = static_cast<float>(destIndex("SCAN 3"));
        v[laneAmount(1)] = 0.6f;
        v[laneLength(1)] = 6;
        v[laneRate(1)] = division1Bar;
        v[stepValue(1, 2)] = 0.2f;
        v[stepValue(1, 3)] = 0.4f;
        v[stepValue(1, 4)] = 0.6f;
        v[stepValue(1, 5)] = 0.8f;
        v[stepValue(1, 6)] = 1;
        // Slides on steps 1, 3 and 5 only, so the scan glides on alternate bars and jumps on the
        // others. The lane climbs in steps of 0.2 over six bars while the LFO below moves the same
        // scan over eight, so the staircase is never at the same height for long.
        v[stepAct(1, 1)] = actSlide;
        v[stepAct(1, 3)] = actSlide;
        v[stepAct(1, 5)] = actSlide;
        v[param::osc1Wave] = 1;
        v[param::osc1Level] = 0.234f;
        v[param::osc2Level] = 0.156f;
        v[param::wavesOn] = 1;
        v[param::wave3Table] = 7; // STEPS
        v[param::wave3Scan] = 0.2f;
        v[param::wave3Level] = 0.468f;
        v[param::wave4Pitch] = 12;
        // An explicit 0 chooses HARMONIC for the upper layer regardless of the starting table, so
        // only the lower layer follows the lane's stairs through STEPS.
        v[param::wave4Table] = 0; // HARMONIC
        v[param::wave4Scan] = 0.3f;
        v[param::wave4Level] = 0.234f;
        v[param::cutoff] = 1600;
        v[param::filterDrive] = 0.1f;
        v[param::envAmount] = 0.05f;
        v[param::env2Attack] = 500;
        v[env2Decay] = 2000;
        v[env2Sustain] = 0.9f;
        v[env2Release] = 2000;
        v[param::spaceOn] = 1;
        v[param::spaceSize] = 0.7f;
        v[param::spaceDecay] = 5;
        b.lfo(0, lfoTriangle, bars8, "SCAN 3", 0.4f);
        keep(b);
    }

    // 80: a grey ASH wavetable pair drifting apart, soft and far, in a cloud.
    {
        B b("Ash Pad", "PAD");
        auto& v = b.values;
        v[param::osc1Level] = 0.234f;
        v[param::osc2Level] = 0.156f;
        v[param::wavesOn] = 1;
        v[param::wave3Table] = 5; // ASH
        v[param::wave3Scan] = 0.4f;
        v[param::wave3Level] = 0.781f;
        // The same table twice, told apart by scans of 0.4 and 0.7. The LFOs then pull with
        // opposite signs, 0.4 and -0.4, so the distance between the two keeps changing. The trim
        // is 12.0, leaving any further loudness to the levels here.
        v[param::wave4Table] = 5; // ASH
        v[param::wave4Scan] = 0.7f;
        v[param::wave4Level] = 0.625f;
        v[param::cutoff] = 1200;
        v[param::resonance] = 0.15f;
        v[param::filterDrive] = 0.1f;
        v[param::envAmount] = 0;
        v[param::env2Attack] = 1200;
        v[env2Decay] = 2000;
        v[env2Sustain] = 0.9f;
        v[env2Release] = 3000;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 5; // CLOUD
        v[param::spaceSize] = 0.8f;
        v[param::spaceDecay] = 8;
        v[param::spaceLevel] = 0.4f;
        b.lfo(0, lfoDrift, bars4, "SCAN 3", 0.4f);
        b.lfo(1, lfoDrift, bars8, "SCAN 4", -0.4f);
        keep(b);
    }

    // 81: RESO wavetables in a choir of eight voices, two per note, their scans swaying, in a hall.
    {
        B b("Reso Choir", "PAD");
        auto& v = b.values;
        v[param::osc1Level] = 0.1675f;
        v[param::osc2Level] = 0.111f;
        v[param::wavesOn] = 1;
        v[param::wave3Table] = 6; // RESO
        v[param::wave3Scan] = 0.4f;
        v[param::wave3Level] = 0.669f;
        v[param::wave4Pitch] = 12;
        v[param::wave4Table] = 6; // RESO
        v[param::wave4Scan] = 0.6f;
        v[param::wave4Level] = 0.446f;
        v[param::cutoff] = 2000;
        v[param::resonance] = 0.3f;
        v[param::filterDrive] = 0.1f;
        v[param::envAmount] = 0;
        v[param::env2Attack] = 900;
        v[env2Decay] = 2000;
        v[env2Sustain] = 0.9f;
        v[env2Release] = 2500;
        v[param::voiceMode] = poly8;
        // Of the eight voices two go to each note, so four notes sound at a time. Here the detune
        // is not written, in contrast to Moving Chords, so the width of the pairs comes from the
        // starting values.
        v[param::unison] = 2;
        v[param::spaceOn] = 1;
        v[param::spaceSize] = 0.8f;
        v[param::spaceDecay] = 6;
        v[param::spaceLevel] = 0.35f;
        b.lfo(0, lfoSine, bars4, "SCAN 3", 0.45f);
        b.lfo(1, lfoSine, bars8, "SCAN 4", 0.35f);
        keep(b);
    }

    // 82: a haze of ring-modulated wavetables over soft triangles, the ring drifting in and out.
    {
        B b("Ring Haze", "PAD");
        auto& v = b.values;
        v[param::osc1Wave] = 1;
        v[param::osc1Level] = 0.333f;
        v[param::osc2Wave] = 1;
        v[param::osc2Level] = 0.222f;
        v[param::wavesOn] = 1;
        v[param::wave3Level] = 0.555f;
        v[param::wave4Pitch] = 7;
        v[param::wave4Level] = 0.333f;
        // The ring amount is the resting point of the LFO below, which has the same size, 0.4. The
        // modulation can therefore fade almost to nothing and come back, and that is heard as the
        // haze drifting in and out.
        v[param::ring] = 0.4f;
        v[param::cutoff] = 1500;
        v[param::filterDrive] = 0.1f;
        v[param::envAmount] = 0;
        v[param::env2Attack] = 1000;
        v[env2Decay] = 2000;
        v[env2Sustain] = 0.9f;
        v[env2Release] = 2500;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 4; // SHIMMER
        v[param::spaceSize] = 0.7f;
        v[param::spaceDecay] = 6;
        v[param::spaceLevel] = 0.35f;
        b.lfo(0, lfoDrift, bars8, "RING", 0.4f);
        keep(b);
    }

    // 83: wide pulses breathing in and out of each other in sixteen voices, in a plate.
    {
        B b("Pulse Breath", "PAD");
        auto& v = b.values;
        v[param::osc1Wave] = 2;
        v[param::osc1Level] = 0.518f;
        v[param::osc2Pitch] = 12;
        v[param::osc2Wave] = 2;
        v[param::osc2Level] = 0.388f;
        v[param::cutoff] = 1600;
        v[param::resonance] = 0.25f;
        v[param::envAmount] = 0.15f;
        v[param::env1Attack] = 600;
        v[env1Decay] = 2000;
        v[env1Sustain] = 0.5f;
        v[env1Release] = 1500;
        v[param::env2Attack] = 600;
        v[env2Decay] = 2000;
        v[env2Sustain] = 0.9f;
        v[env2Release] = 2000;
        v[param::voiceMode] = poly16;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 2; // PLATE
        // The same scheme as Frozen Ladder, with opposite depths at two and four bars, but sines
        // instead of triangles. The widths slow down at the turning points, and the attacks of 600
        // soften the entry, which makes it breathe.
        b.lfo(0, lfoSine, bars2, "PW 1", 0.4f);
        b.lfo(1, lfoSine, bars4, "PW 2", -0.4f);
        keep(b);
    }

    // 84: soft saws ringing in a comb an octave up, the feedback drifting, a halo in a shimmer.
    {
        B b("Feedback Halo", "PAD");
        auto& v = b.values;
        v[param::osc1Wave] = 0.5f;
        v[param::osc1Level] = 0.981f;
        v[param::osc2Level] = 0.784f;
        v[param::cutoff] = 1800;
        v[param::filterDrive] = 0.1f;
        v[param::envAmount] = 0.05f;
        v[param::fbOn] = 1;
        // Tuning the comb an octave up places its ringing above the saws, where it is heard as a
        // halo and not as bass. The LFO moves the feedback around 0.4 with a depth of 0.3, which
        // keeps the upper reach under the roller's limit of 0.9.
        v[param::fbTune] = 12;
        v[param::fbAmount] = 0.4f;
        v[param::fbDamp] = 0.6f;
        v[param::env2Attack] = 800;
        v[env2Decay] = 2000;
        v[env2Sustain] = 0.9f;
        v[env2Release] = 2500;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 4; // SHIMMER
        v[param::spaceSize] = 0.8f;
        v[param::spaceDecay] = 8;
        v[param::spaceLevel] = 0.35f;
        b.lfo(0, lfoDrift, bars8, "FEEDBACK", 0.3f);
        keep(b);
    }

    // 85: a thin, airy pad of high-passed saws in eight voices, the high pass rising and falling.
    {
        B b("Thin Air", "PAD");
        auto& v = b.values;
        v[param::osc1Wave] = 0.2f;
        v[param::osc2Pitch] = 12;
        v[param::osc2Level] = 0.5f;
        v[param::cutoff] = 5000;
        v[param::resonance] = 0.1f;
        v[param::filterDrive] = 0.1f;
        v[param::envAmount] = 0;
        // At 500 this is far above the 40 and 60 used in other pads, and it takes away the body on
        // purpose. The LFO moves it over sixteen bars, so the sound grows thinner and fuller very
        // slowly.
        v[param::highPass] = 500;
        v[param::env2Attack] = 900;
        v[env2Decay] = 2000;
        v[env2Sustain] = 0.9f;
        v[env2Release] = 2500;
        v[param::voiceMode] = poly8;
        v[param::spaceOn] = 1;
        v[param::spaceSize] = 0.9f;
        v[param::spaceDecay] = 7;
        v[param::spaceLevel] = 0.4f;
        b.lfo(0, lfoSine, bars16, "HIGH PASS", 0.3f);
        keep(b);
    }

    // 86: saws two per note in sixteen voices, the cutoff split wide across the field and swung by
    // an LFO.
    {
        B b("Split Field", "PAD");
        auto& v = b.values;
        v[param::osc1Wave] = 0.2f;
        v[param::osc1Level] = 0.869f;
        v[param::osc2Pitch] = 12;
        v[param::osc2Level] = 0.652f;
        v[param::cutoff] = 2000;
        v[param::resonance] = 0.3f;
        v[param::filterDrive] = 0.2f;
        v[param::envAmount] = 0.05f;
        // Negative where Split Horizon has 1.2, so the two channels lie the other way round, and
        // further apart. The LFO adds 0.6 of swing on top, twice round in eight bars.
        v[param::split] = -1.5f;
        v[param::env2Attack] = 700;
        v[env2Decay] = 2000;
        v[env2Sustain] = 0.9f;
        v[env2Release] = 2000;
        v[param::voiceMode] = poly16;
        v[param::unison] = 2;
        v[param::detune] = 0.35f;
        v[param::spaceOn] = 1;
        v[param::spaceSize] = 0.7f;
        v[param::spaceDecay] = 5;
        b.lfo(0, lfoTriangle, bars4, "SPLIT", 0.6f);
        keep(b);
    }

    // ---- SEQUENCE ----------------------------------------------------------

    // 87: short pulses ratcheting across the stereo field, taps answering left and right.
    {
        B b("Pan Ratchets", "SEQUENCE");
        auto& v = b.values;
        v[trig] = trigLane1;
        v[laneDest(1)] = static_cast<float>(destIndex("PITCH"));
        v[laneAmount(1)] = 1;
        v[laneDest(2)] = static_cast<float>(destIndex("PAN"));
        // At amount 1 the pan lane may use the whole field. Its written steps alternate sides,
        // 0.1, 0.9, 0.3, 0.7, with step 5 left alone and 1 at step 6, and six steps against
        // sixteen bring the same side to the same note only after 48 steps.
        v[laneAmount(2)] = 1;
        v[laneLength(2)] = 6;
        v[stepValue(1, 1)] = 0.5f;
        v[stepValue(1, 3)] = 7.0f / 24;
        v[stepValue(1, 5)] = 0.5f;
        v[stepValue(1, 7)] = 3.0f / 24;
        v[stepValue(1, 8)] = 10.0f / 24;
        v[stepValue(1, 9)] = 0.5f;
        v[stepValue(1, 11)] = 7.0f / 24;
        v[stepValue(1, 13)] = 15.0f / 24;
        v[stepValue(1, 15)] = 10.0f / 24;
        v[stepValue(1, 16)] = 7.0f / 24;
        v[stepValue(2, 1)] = 0.1f;
        v[stepValue(2, 2)] = 0.9f;
        v[stepValue(2, 3)] = 0.3f;
        v[stepValue(2, 4)] = 0.7f;
        v[stepValue(2, 6)] = 1;
        // The ratchets come on steps 3, 7, 11 and 15 with 2, 3, 2 and 4 strikes, growing towards
        // the end of the line. ENV 1 and ENV 2 decay within 80 and 100 to keep the strikes apart.
        v[stepAct(1, 3)] = actX2;
        v[stepAct(1, 7)] = actX3;
        v[stepAct(1, 11)] = actX2;
        v[stepAct(1, 15)] = actX4;
        v[param::osc1Wave] = 2;
        v[param::osc1Pw] = 0.3f;
        v[param::osc1Level] = 0.617f;
        v[param::osc2Level] = 0.309f;
        v[param::resonance] = 0.4f;
        v[param::envAmount] = 0.4f;
        v[param::env1Attack] = 1;
        v[env1Decay] = 80;
        v[env1Sustain] = 0;
        v[env1Release] = 60;
        v[param::env2Attack] = 1;
        v[env2Decay] = 100;
        v[env2Sustain] = 0;
        v[env2Release] = 80;
        v[param::tapsOn] = 1;
        v[param::tap1Level] = 0.4f;
        v[param::tap2Level] = 0.35f;
        v[param::tap3Level] = 0.2f;
        keep(b);
    }

    // 88: a pentatonic arpeggio of glassy triangles under echo and a long shimmer, frozen.
    {
        B b("Arp Under Ice", "SEQUENCE");
        auto& v = b.values;
        v[trig] = trigLane1;
        v[scale] = 5; // PENTATONIC
        v[laneDest(1)] = static_cast<float>(destIndex("PITCH"));
        v[laneAmount(1)] = 1;
        v[laneLength(1)] = 12;
        v[laneDirection(1)] = 2; // PENDULUM
        v[laneDest(2)] = static_cast<float>(destIndex("CUTOFF"));
        v[laneAmount(2)] = 0.3f;
        v[laneLength(2)] = 5;
        // The steps read 3, 5, 7, 10, 12, 15, 17, 19, 22 and 24 in semitones: the minor pentatonic
        // over two octaves, in line with the scale chosen above. Step 12 goes back to 12, so the
        // pendulum turns round in the middle of the range.
        v[stepValue(1, 2)] = 3.0f / 24;
        v[stepValue(1, 3)] = 5.0f / 24;
        v[stepValue(1, 4)] = 7.0f / 24;
        v[stepValue(1, 5)] = 10.0f / 24;
        v[stepValue(1, 6)] = 0.5f;
        v[stepValue(1, 7)] = 15.0f / 24;
        v[stepValue(1, 8)] = 17.0f / 24;
        v[stepValue(1, 9)] = 19.0f / 24;
        v[stepValue(1, 10)] = 22.0f / 24;
        v[stepValue(1, 11)] = 1;
        v[stepValue(1, 12)] = 0.5f;
        v[stepValue(2, 1)] = 0.5f;
        v[stepValue(2, 2)] = 0.1f;
        v[stepValue(2, 3)] = 0.8f;
        v[stepValue(2, 4)] = 0.3f;
        v[stepValue(2, 5)] = 0.6f;
        v[param::osc1Wave] = 1;
        v[param::osc1Level] = 0.638f;
        v[param::osc2Pitch] = 12;
        v[param::osc2Wave] = 1;
        v[param::osc2Level] = 0.478f;
        v[param::cutoff] = 2500;
        v[param::filterDrive] = 0.1f;
        v[param::envAmount] = 0.2f;
        v[param::env1Attack] = 1;
        v[env1Decay] = 200;
        v[env1Sustain] = 0.2f;
        v[env1Release] = 200;
        v[param::env2Attack] = 1;
        v[env2Decay] = 250;
        v[env2Sustain] = 0.1f;
        v[env2Release] = 300;
        v[param::echoOn] = 1;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 4; // SHIMMER
        v[param::spaceSize] = 0.8f;
        v[param::spaceDecay] = 6;
        keep(b);
    }

    // 89: a saw line that staggers about its steps on a drunk walk, sometimes missing one, echoed.
    {
        B b("Drunk Walker", "SEQUENCE");
        auto& v = b.values;
        v[trig] = trigLane1;
        v[laneDest(1)] = static_cast<float>(destIndex("PITCH"));
        v[laneAmount(1)] = 1;
        // The steps form a ladder that rises 0, 3, 5, 7, 10, 12, 15, 17, 19 and comes down the
        // same way, taking step 1 as 0. Neighbours are 2 or 3 semitones apart, so a walk that
        // strays from step to step still gives a melody.
        v[laneDirection(1)] = 4; // DRUNK
        v[laneChance(1)] = 0.7f;
        v[laneDest(2)] = static_cast<float>(destIndex("CUTOFF"));
        v[laneAmount(2)] = 0.35f;
        v[laneLength(2)] = 7;
        v[laneDirection(2)] = 4; // DRUNK
        v[stepValue(1, 2)] = 3.0f / 24;
        v[stepValue(1, 3)] = 5.0f / 24;
        v[stepValue(1, 4)] = 7.0f / 24;
        v[stepValue(1, 5)] = 10.0f / 24;
        v[stepValue(1, 6)] = 0.5f;
        v[stepValue(1, 7)] = 15.0f / 24;
        v[stepValue(1, 8)] = 17.0f / 24;
        v[stepValue(1, 9)] = 19.0f / 24;
        v[stepValue(1, 10)] = 17.0f / 24;
        v[stepValue(1, 11)] = 15.0f / 24;
        v[stepValue(1, 12)] = 0.5f;
        v[stepValue(1, 13)] = 10.0f / 24;
        v[stepValue(1, 14)] = 7.0f / 24;
        v[stepValue(1, 15)] = 5.0f / 24;
        v[stepValue(1, 16)] = 3.0f / 24;
        v[stepValue(2, 1)] = 0.1f;
        v[stepValue(2, 2)] = 0.3f;
        v[stepValue(2, 3)] = 0.5f;
        v[stepValue(2, 4)] = 0.7f;
        v[stepValue(2, 5)] = 0.9f;
        v[stepValue(2, 6)] = 0.6f;
        v[stepValue(2, 7)] = 0.4f;
        v[stepAct(1, 6)] = actMaybe;
        v[stepAct(1, 12)] = actMaybe;
        v[param::osc1Wave] = 0.3f;
        v[param::osc1Level] = 0.726f;
        v[param::osc2Pitch] = -12;
        v[param::osc2Level] = 0.581f;
        v[param::cutoff] = 900;
        v[param::resonance] = 0.45f;
        v[param::envAmount] = 0.4f;
        v[param::env1Attack] = 1;
        v[env1Decay] = 150;
        v[env1Sustain] = 0.1f;
        v[env1Release] = 100;
        v[param::env2Attack] = 1;
        v[env2Decay] = 200;
        v[env2Sustain] = 0.2f;
        v[env2Release] = 120;
        v[param::echoOn] = 1;
        v[param::echoType] = 2; // BUCKET
        v[param::echoTime] = 9; // 1/4T
        v[param::echoFeedback] = 0.4f;
        keep(b);
    }

    // 90: one held note chopped into a gate pattern: rests and ties on a quiet, 2 pole filtered
    // pulse.
    {
        B b("Gate Pattern", "SEQUENCE");
        auto& v = b.values;
        v[trig] = trigLane1;
        // Lane 1 strikes but moves the cutoff and not the pitch, so the pattern stays on the held
        // note. Its value decides only how bright each gate is.
        v[laneDest(1)] = static_cast<float>(destIndex("CUTOFF"));
        v[laneAmount(1)] = 0.3f;
        v[laneDest(2)] = static_cast<float>(destIndex("AMP"));
        v[laneAmount(2)] = 0.6f;
        v[laneLength(2)] = 3;
        v[stepValue(1, 1)] = 1;
        v[stepValue(1, 3)] = 0.5f;
        v[stepValue(1, 5)] = 1;
        v[stepValue(1, 6)] = 0.5f;
        v[stepValue(1, 8)] = 0.2f;
        v[stepValue(1, 9)] = 1;
        v[stepValue(1, 11)] = 0.5f;
        v[stepValue(1, 12)] = 0.8f;
        v[stepValue(1, 13)] = 1;
        v[stepValue(1, 15)] = 0.3f;
        v[stepValue(2, 1)] = 1;
        v[stepValue(2, 2)] = 0.4f;
        v[stepValue(2, 3)] = 0.7f;
        // Steps 2, 4, 7, 10, 14 and 16 are silent and have no value written. Step 6 ties on from
        // step 5, making one long gate among short ones. The releases of 40 close each gate
        // quickly, and longer ones would fill the rests.
        v[stepAct(1, 2)] = actRest;
        v[stepAct(1, 4)] = actRest;
        v[stepAct(1, 6)] = actTie;
        v[stepAct(1, 7)] = actRest;
        v[stepAct(1, 10)] = actRest;
        v[stepAct(1, 14)] = actRest;
        v[stepAct(1, 16)] = actRest;
        v[param::osc1Wave] = 2;
        v[param::osc1Level] = 0.559f;
        v[param::osc2Level] = 0.372f;
        v[param::cutoff] = 1000;
        v[param::resonance] = 0.3f;
        v[param::poles] = 0; // 2 POLE
        v[param::filterDrive] = 0.1f;
        v[param::envAmount] = 0.3f;
        v[param::env1Attack] = 1;
        v[env1Decay] = 80;
        v[env1Sustain] = 0.1f;
        v[env1Release] = 40;
        v[param::env2Attack] = 1;
        v[env2Decay] = 110;
        v[env2Sustain] = 0;
        v[env2Release] = 40;
        keep(b);
    }

    // 91: wavetables played as a sequence: lane 1 the notes, lanes 2 and 3 the scans, in a room.
    {
        B b("Scan Sequence", "SEQUENCE");
        auto& v = b.values;
        v[trig] = trigLane1;
        v[laneDest(1)] = static_cast<float>(destIndex("PITCH"));
        v[laneAmount(1)] = 1;
        v[laneDest(2)] = static_cast<float>(destIndex("SCAN 3"));
        v[laneAmount(2)] = 0.8f;
        v[laneLength(2)] = 5;
        v[laneDest(3)] = static_cast<float>(destIndex("SCAN 4"));
        // Turned over and played in random order, this lane moves SCAN 4 against the regular
        // five-step figure on SCAN 3. The notes themselves stay in order in lane 1, so the tone
        // varies while the tune remains recognisable.
        v[laneAmount(3)] = -0.7f;
        v[laneLength(3)] = 7;
        v[laneDirection(3)] = 3; // RANDOM
        v[stepValue(1, 2)] = 0.5f;
        v[stepValue(1, 3)] = 7.0f / 24;
        v[stepValue(1, 4)] = 0.5f;
        v[stepValue(1, 5)] = 3.0f / 24;
        v[stepValue(1, 6)] = 15.0f / 24;
        v[stepValue(1, 7)] = 10.0f / 24;
        v[stepValue(1, 8)] = 0.5f;
        v[stepValue(1, 10)] = 0.5f;
        v[stepValue(1, 11)] = 5.0f / 24;
        v[stepValue(1, 12)] = 17.0f / 24;
        v[stepValue(1, 13)] = 7.0f / 24;
        v[stepValue(1, 14)] = 19.0f / 24;
        v[stepValue(1, 15)] = 10.0f / 24;
        v[stepValue(1, 16)] = 22.0f / 24;
        v[stepValue(2, 1)] = 0.1f;
        v[stepValue(2, 2)] = 0.5f;
        v[stepValue(2, 3)] = 0.9f;
        v[stepValue(2, 4)] = 0.3f;
        v[stepValue(2, 5)] = 0.7f;
        v[stepValue(3, 1)] = 0.9f;
        v[stepValue(3, 2)] = 0.2f;
        v[stepValue(3, 3)] = 0.6f;
        v[stepValue(3, 4)] = 0.4f;
        v[stepValue(3, 5)] = 1;
        v[stepValue(3, 6)] = 0.1f;
        v[stepValue(3, 7)] = 0.5f;
        v[param::osc1Level] = 0.192f;
        v[param::osc2Level] = 0.128f;
        v[param::wavesOn] = 1;
        v[param::wave3Table] = 6; // RESO
        v[param::wave3Scan] = 0.2f;
        v[param::wave3Level] = 0.769f;
        v[param::wave4Table] = 7; // STEPS
        v[param::wave4Scan] = 0.6f;
        v[param::wave4Level] = 0.513f;
        v[param::cutoff] = 3000;
        v[param::filterDrive] = 0.1f;
        v[param::envAmount] = 0.15f;
        v[param::env1Attack] = 1;
        v[env1Decay] = 150;
        v[env1Sustain] = 0.2f;
        v[env1Release] = 100;
        v[param::env2Attack] = 1;
        v[env2Decay] = 180;
        v[env2Sustain] = 0.2f;
        v[env2Release] = 150;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 1; // ROOM
        v[param::spaceDecay] = 2;
        keep(b);
    }

    // 92: a three-step line against a four-step cutoff, every lane striking, taps in triplets.
    {
        B b("Three Against Four", "SEQUENCE");
        auto& v = b.values;
        // Each lane strikes here, so the lengths of 3 and 4 are heard as rhythm as well as
        // movement. At equal rates they meet again every 12 steps. If one lane had another rate,
        // its strikes would fall between those of the others.
        v[trig] = trigEveryLane;
        v[laneDest(1)] = static_cast<float>(destIndex("PITCH"));
        v[laneAmount(1)] = 1;
        v[laneLength(1)] = 3;
        v[laneDest(2)] = static_cast<float>(destIndex("CUTOFF"));
        v[laneAmount(2)] = 0.4f;
        v[laneLength(2)] = 4;
        v[stepValue(1, 2)] = 7.0f / 24;
        v[stepValue(1, 3)] = 0.5f;
        v[stepValue(2, 1)] = 0.9f;
        v[stepValue(2, 2)] = 0.2f;
        v[stepValue(2, 3)] = 0.5f;
        v[stepValue(2, 4)] = 0.1f;
        v[param::osc1Wave] = 0.6f;
        v[param::osc1Level] = 1;
        v[param::osc2Pitch] = 12;
        v[param::osc2Level] = 1;
        v[param::cutoff] = 1100;
        v[param::resonance] = 0.4f;
        v[param::filterDrive] = 0.5f;
        v[param::envAmount] = 0.45f;
        v[param::env1Attack] = 1;
        v[env1Decay] = 120;
        v[env1Sustain] = 0.1f;
        v[env1Release] = 80;
        v[param::env2Attack] = 1;
        v[env2Decay] = 160;
        v[env2Sustain] = 0.3f;
        v[env2Release] = 100;
        v[param::tapsOn] = 1;
        // Only the first two tap times are written, as quarter and eighth triplets; the third
        // stays at its starting value. The levels fall from 0.4 through 0.3 to 0.15, so the taps
        // fade.
        v[param::tap1Time] = 9; // 1/4T
        v[tap2Time] = 6;        // 1/8T
        v[param::tap1Level] = 0.4f;
        v[param::tap2Level] = 0.3f;
        v[param::tap3Level] = 0.15f;
        keep(b);
    }

    // 93: a synced saw whose second oscillator's pitch a lane sweeps, through a 2 pole filter.
    {
        B b("Sync Sequence", "SEQUENCE");
        auto& v = b.values;
        v[trig] = trigLane1;
        v[laneDest(1)] = static_cast<float>(destIndex("PITCH"));
        v[laneAmount(1)] = 1;
        v[laneDest(2)] = static_cast<float>(destIndex("OSC 2 PITCH"));
        v[laneAmount(2)] = 0.7f;
        v[laneLength(2)] = 5;
        v[stepValue(1, 3)] = 0.5f;
        v[stepValue(1, 6)] = 7.0f / 24;
        v[stepValue(1, 8)] = 10.0f / 24;
        v[stepValue(1, 11)] = 0.5f;
        v[stepValue(1, 13)] = 3.0f / 24;
        v[stepValue(1, 15)] = 5.0f / 24;
        v[stepValue(1, 16)] = 7.0f / 24;
        // Lane 2's steps are tone and not melody: with sync on, moving oscillator 2's pitch
        // changes the colour of the note that lane 1 plays. That is why they are plain fractions
        // and not 24ths like those of lane 1.
        v[stepValue(2, 1)] = 0.1f;
        v[stepValue(2, 2)] = 0.4f;
        v[stepValue(2, 3)] = 0.8f;
        v[stepValue(2, 4)] = 0.3f;
        v[stepValue(2, 5)] = 0.6f;
        v[param::osc1Wave] = 0.2f;
        v[param::osc1Level] = 0.4f;
        v[param::osc2Pitch] = 7;
        v[param::osc2Level] = 0.7f;
        v[param::sync] = 1;
        v[param::slop] = 0.2f;
        v[param::cutoff] = 2000;
        v[param::resonance] = 0.35f;
        v[param::poles] = 0; // 2 POLE
        v[param::filterDrive] = 0.4f;
        v[param::envAmount] = 0.3f;
        v[param::env1Attack] = 1;
        v[env1Decay] = 120;
        v[env1Sustain] = 0.2f;
        v[env1Release] = 80;
        v[param::env2Attack] = 1;
        v[env2Decay] = 150;
        v[env2Sustain] = 0.3f;
        v[env2Release] = 100;
        keep(b);
    }

    // ---- EVOLVE ------------------------------------------------------------

    // 94: lanes feeding lanes: lane 2 turns up lane 1's amount, lane 1 strikes and moves the
    // cutoff, echoed.
    {
        B b("Lane Chain", "EVOLVE");
        auto& v = b.values;
        v[trig] = trigLane1;
        v[laneDest(1)] = static_cast<float>(destIndex("CUTOFF"));
        v[laneAmount(1)] = 0.3f;
        v[laneLength(1)] = 8;
        v[laneRate(1)] = 7; // 1/8
        // The target is another lane's amount, so lane 2 is not heard directly. It adds to the 0.3
        // of lane 1, and as its steps rise from step 2 on, 0.4, 0.8, 1, the cutoff figure grows
        // stronger bar by bar for four bars.
        v[laneDest(2)] = static_cast<float>(destIndex("LANE 1 AMOUNT"));
        v[laneAmount(2)] = 0.6f;
        v[laneLength(2)] = 4;
        v[laneRate(2)] = division1Bar;
        v[stepValue(1, 1)] = 0.2f;
        v[stepValue(1, 2)] = 0.8f;
        v[stepValue(1, 3)] = 0.4f;
        v[stepValue(1, 4)] = 1;
        v[stepValue(1, 5)] = 0.1f;
        v[stepValue(1, 6)] = 0.6f;
        v[stepValue(1, 7)] = 0.3f;
        v[stepValue(1, 8)] = 0.9f;
        v[stepValue(2, 2)] = 0.4f;
        v[stepValue(2, 3)] = 0.8f;
        v[stepValue(2, 4)] = 1;
        v[stepAct(1, 4)] = actSlide;
        v[stepAct(1, 8)] = actSlide;
        v[stepAct(2, 1)] = actSlide;
        v[stepAct(2, 2)] = actSlide;
        v[stepAct(2, 3)] = actSlide;
        v[stepAct(2, 4)] = actSlide;
        v[param::osc1Wave] = 0.4f;
        v[param::osc2Pitch] = 7;
        v[param::osc2Level] = 0.5f;
        v[param::cutoff] = 700;
        v[param::resonance] = 0.4f;
        v[param::filterDrive] = 0.4f;
        v[param::envAmount] = 0.3f;
        v[param::env1Attack] = 5;
        v[env1Decay] = 600;
        v[env1Sustain] = 0.2f;
        v[env1Release] = 400;
        v[param::env2Attack] = 20;
        v[env2Decay] = 900;
        v[env2Sustain] = 0.5f;
        v[env2Release] = 800;
        v[param::echoOn] = 1;
        v[param::echoTime] = 10; // 1/4
        v[param::echoFeedback] = 0.5f;
        keep(b);
    }

    // 95: wavetables whose scan lane mutates a little at every pass, sliding, in a long hall.
    {
        B b("Slow Mutation", "EVOLVE");
        auto& v = b.values;
        v[laneDest(1)] = static_cast<float>(destIndex("SCAN 3"));
        v[laneAmount(1)] = 0.7f;
        v[laneLength(1)] = 8;
        v[laneRate(1)] = 11; // 1/2
        // Mutation lets the lane alter its own figure as it plays, so the steps written below are
        // only where it begins. Lane 1 takes eight half notes, four bars, and lane 2 five bars;
        // without mutation the two would repeat after 20.
        v[laneMutate(1)] = 0.5f;
        v[laneDest(2)] = static_cast<float>(destIndex("SCAN 4"));
        v[laneLength(2)] = 5;
        v[laneRate(2)] = division1Bar;
        v[laneMutate(2)] = 0.3f;
        v[stepValue(1, 1)] = 0.1f;
        v[stepValue(1, 2)] = 0.3f;
        v[stepValue(1, 3)] = 0.5f;
        v[stepValue(1, 4)] = 0.7f;
        v[stepValue(1, 5)] = 0.9f;
        v[stepValue(1, 6)] = 0.6f;
        v[stepValue(1, 7)] = 0.4f;
        v[stepValue(1, 8)] = 0.2f;
        v[stepValue(2, 1)] = 0.8f;
        v[stepValue(2, 2)] = 0.4f;
        v[stepValue(2, 3)] = 0.6f;
        v[stepValue(2, 4)] = 0.2f;
        v[stepValue(2, 5)] = 1;
        v[stepAct(1, 1)] = actSlide;
        v[stepAct(1, 2)] = actSlide;
        v[stepAct(1, 3)] = actSlide;
        v[stepAct(1, 4)] = actSlide;
        v[stepAct(1, 5)] = actSlide;
        v[stepAct(1, 6)] = actSlide;
        v[stepAct(1, 7)] = actSlide;
        v[stepAct(1, 8)] = actSlide;
        v[stepAct(2, 2)] = actSlide;
        v[stepAct(2, 4)] = actSlide;
        v[param::osc1Wave] = 1;
        v[param::osc1Level] = 0.239f;
        v[param::osc2Level] = 0.159f;
        v[param::wavesOn] = 1;
        v[param::wave3Table] = 6; // RESO
        v[param::wave3Scan] = 0.4f;
        v[param::wave3Level] = 0.797f;
        v[param::wave4Table] = 2; // THROAT
        v[param::wave4Level] = 0.638f;
        v[param::cutoff] = 1500;
        v[param::resonance] = 0.25f;
        v[param::filterDrive] = 0.1f;
        v[param::envAmount] = 0.05f;
        v[param::env2Attack] = 1000;
        v[env2Decay] = 2000;
        v[env2Sustain] = 1;
        v[env2Release] = 3000;
        v[param::spaceOn] = 1;
        v[param::spaceSize] = 0.8f;
        v[param::spaceDecay] = 8;
        v[param::spaceLevel] = 0.35f;
        keep(b);
    }

    // 96: a slowly blooming filter over saws in a comb, drifting, in a hall.
    {
        B b("Iron Bloom", "EVOLVE");
        auto& v = b.values;
        v[param::osc1Wave] = 0.2f;
        v[param::osc1Level] = 0.685f;
        v[param::osc2Pitch] = -12;
        v[param::osc2Fine] = 0.1f;
        v[param::osc2Level] = 0.514f;
        v[param::cutoff] = 300;
        v[param::resonance] = 0.4f;
        v[param::filterDrive] = 0.5f;
        v[param::envAmount] = 0.5f;
        v[param::keyTrack] = 0.3f;
        v[param::fbOn] = 1;
        v[param::fbTune] = 7;
        v[param::fbAmount] = 0.35f;
        v[param::fbDamp] = 0.6f;
        // Three times as long as the attack of ENV 2, 3000 against 1000, so the note is already
        // there while the filter is still opening. Making the two equal would turn the bloom into
        // a plain fade-in.
        v[param::env1Attack] = 3000;
        v[env1Decay] = 4000;
        v[env1Sustain] = 0.6f;
        v[env1Release] = 3000;
        v[param::env2Attack] = 1000;
        v[env2Decay] = 3000;
        v[env2Sustain] = 1;
        v[env2Release] = 3000;
        v[param::spaceOn] = 1;
        v[param::spaceSize] = 0.7f;
        v[param::spaceDecay] = 6;
        b.lfo(0, lfoDrift, bars4, "CUTOFF", 0.3f);
        keep(b);
    }

    // 97: a wall of wavetables that breathes: lane 1 strikes a slow swell every bar and lane 2
    // moves the scan.
    {
        B b("Breathing Wall", "EVOLVE");
        auto& v = b.values;
        // Lane 1 strikes once a bar and its cutoff figure lasts four bars; the scan lane lasts
        // three. They meet again after 12 bars. The attacks of 600 and 500 are slow enough for
        // each strike to arrive as a swell.
        v[trig] = trigLane1;
        v[laneDest(1)] = static_cast<float>(destIndex("CUTOFF"));
        v[laneAmount(1)] = 0.3f;
        v[laneLength(1)] = 4;
        v[laneRate(1)] = division1Bar;
        v[laneDest(2)] = static_cast<float>(destIndex("SCAN 3"));
        v[laneAmount(2)] = 0.6f;
        v[laneLength(2)] = 3;
        v[laneRate(2)] = division1Bar;
        v[stepValue(1, 1)] = 0.5f;
        v[stepValue(1, 2)] = 0.2f;
        v[stepValue(1, 3)] = 0.8f;
        v[stepValue(1, 4)] = 0.4f;
        v[stepValue(2, 1)] = 0.1f;
        v[stepValue(2, 2)] = 0.7f;
        v[stepValue(2, 3)] = 0.4f;
        v[param::osc1Wave] = 0.3f;
        v[param::osc1Level] = 0.578f;
        v[param::osc2Level] = 0.462f;
        v[param::wavesOn] = 1;
        v[param::wave3Table] = 1; // HOLLOW
        v[param::wave3Scan] = 0.4f;
        v[param::wave3Level] = 0.578f;
        v[param::wave4Table] = 4; // UNDERTONE
        v[param::wave4Level] = 0.462f;
        v[param::cutoff] = 900;
        v[param::resonance] = 0.3f;
        v[param::envAmount] = 0.3f;
        v[param::env1Attack] = 600;
        v[env1Decay] = 1200;
        v[env1Sustain] = 0.3f;
        v[env1Release] = 1000;
        v[param::env2Attack] = 500;
        v[env2Decay] = 1500;
        v[env2Sustain] = 0.5f;
        v[env2Release] = 1500;
        v[param::spaceOn] = 1;
        v[param::spaceSize] = 0.8f;
        v[param::spaceDecay] = 6;
        keep(b);
    }

    // 98: a pool of wavetables stirred by all four LFOs: two scans, the split and the ring, in a
    // shimmer.
    {
        B b("Tide Pool", "EVOLVE");
        auto& v = b.values;
        v[param::osc1Wave] = 1;
        v[param::osc1Level] = 0.312f;
        v[param::osc2Level] = 0.234f;
        v[param::wavesOn] = 1;
        v[param::wave3Scan] = 0.4f;
        v[param::wave3Level] = 0.781f;
        v[param::wave4Pitch] = 7;
        v[param::wave4Table] = 6; // RESO
        v[param::wave4Level] = 0.625f;
        v[param::ring] = 0.2f;
        v[param::cutoff] = 1500;
        v[param::resonance] = 0.25f;
        v[param::filterDrive] = 0.1f;
        v[param::envAmount] = 0.05f;
        v[param::env2Attack] = 800;
        v[env2Decay] = 2000;
        v[env2Sustain] = 1;
        v[env2Release] = 3000;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 4; // SHIMMER
        v[param::spaceSize] = 0.7f;
        v[param::spaceDecay] = 6;
        v[param::spaceLevel] = 0.35f;
        b.lfo(0, lfoDrift, bars2, "SCAN 3", 0.5f);
        b.lfo(1, lfoDrift, bars4, "SCAN 4", 0.5f);
        b.lfo(2, lfoDrift, bars8, "SPLIT", 0.5f);
        // Uses LFO number 3, the last of the four. Their bar settings double from one to the next,
        // 2, 4, 8 and 16, so the scans move most quickly and the ring, which starts from 0.2,
        // changes most slowly.
        b.lfo(3, lfoDrift, bars16, "RING", 0.3f);
        keep(b);
    }

    // ---- DRONE -------------------------------------------------------------

    // 99: a sub-bass hum of heated triangles, the cutoff barely breathing over sixteen bars.
    {
        B b("Sub Station", "DRONE");
        auto& v = b.values;
        v[param::osc1Pitch] = -12;
        v[param::osc1Wave] = 1;
        // The levels of 0.092 and 0.08 are very low because two bare triangles at -12 and -24 go
        // into the heat section. Raising them would drive that stage harder, so the trim is the
        // better place to change the loudness.
        v[param::osc1Level] = 0.092f;
        v[param::osc2Pitch] = -24;
        v[param::osc2Wave] = 1;
        v[param::osc2Level] = 0.08f;
        v[param::slop] = 0.2f;
        v[param::cutoff] = 250;
        v[param::resonance] = 0.3f;
        v[param::filterDrive] = 0.5f;
        v[param::envAmount] = 0;
        v[param::keyTrack] = 0.2f;
        v[param::heatOn] = 1;
        v[param::heatTone] = 2000;
        v[param::env2Attack] = 1500;
        v[env2Decay] = 2000;
        v[env2Sustain] = 1;
        v[env2Release] = 3000;
        b.lfo(0, lfoSine, bars16, "CUTOFF", 0.15f);
        keep(b);
    }

    // 100: a ring-modulated wavetable drone, the scan of WAVE 4 drifting, quiet and metallic, in a
    // hall.
    {
        B b("Ring Drone", "DRONE");
        auto& v = b.values;
        v[param::osc1Level] = 0.134f;
        v[param::osc2Level] = 0.067f;
        v[param::wavesOn] = 1;
        v[param::wave3Level] = 0.535f;
        // Five semitones below the note, a fourth down, against WAVE 3 at its starting pitch. Ring
        // modulation at 0.7 turns the spacing into metallic tones, and the LFO changes only the
        // scan of WAVE 4, so the pitches stay put.
        v[param::wave4Pitch] = -5;
        v[param::wave4Table] = 3; // NARROW
        v[param::wave4Level] = 0.401f;
        v[param::ring] = 0.7f;
        v[param::cutoff] = 1200;
        v[param::filterDrive] = 0.1f;
        v[param::envAmount] = 0;
        v[param::env2Attack] = 2000;
        v[env2Decay] = 2000;
        v[env2Sustain] = 1;
        v[env2Release] = 4000;
        v[param::spaceOn] = 1;
        v[param::spaceSize] = 0.8f;
        v[param::spaceDecay] = 8;
        v[param::spaceLevel] = 0.35f;
        b.lfo(0, lfoDrift, bars8, "SCAN 4", 0.4f);
        keep(b);
    }

    // 101: a loud drone of saws ground by sample hold and bits, both drifting.
    {
        B b("Bit Drone", "DRONE");
        auto& v = b.values;
        v[param::osc1Wave] = 0.5f;
        v[param::osc1Level] = 0.294f;
        v[param::osc2Pitch] = -12;
        v[param::osc2Level] = 0.294f;
        v[param::cutoff] = 1500;
        v[param::resonance] = 0.3f;
        v[param::filterDrive] = 0.7f;
        v[param::envAmount] = 0;
        v[param::heatOn] = 1;
        v[param::heat] = 0.5f;
        v[param::escoria] = 0.3f;
        v[param::bits] = 0.5f;
        v[param::heatTone] = 5000;
        v[param::env2Attack] = 1000;
        v[env2Decay] = 2000;
        v[env2Sustain] = 1;
        v[env2Release] = 2000;
        // Both LFOs act on rows of the heat section, which is switched on above. Their resting
        // points are 0.3 and 0.5, and the bar settings of 4 and 8 keep the two kinds of grinding
        // from moving in step.
        b.lfo(0, lfoDrift, bars4, "ESCORIA", 0.4f);
        b.lfo(1, lfoDrift, bars8, "BITS", 0.3f);
        keep(b);
    }

    // 102: an organ of combs: quiet triangles ringing in a feedback line an octave up, in a room.
    {
        B b("Feedback Organ", "DRONE");
        auto& v = b.values;
        v[param::osc1Wave] = 1;
        v[param::osc1Level] = 0.343f;
        v[param::osc2Pitch] = 12;
        v[param::osc2Wave] = 1;
        v[param::osc2Level] = 0.229f;
        v[param::cutoff] = 2000;
        v[param::filterDrive] = 0.1f;
        v[param::envAmount] = 0;
        v[param::fbOn] = 1;
        // Comb and oscillator 2 are both an octave up, so the ringing supports a pitch that is
        // already present, like a rank of pipes. The feedback of 0.6 makes it last while the
        // triangles stay quiet.
        v[param::fbTune] = 12;
        v[param::fbAmount] = 0.6f;
        v[param::fbDamp] = 0.5f;
        v[param::env2Attack] = 300;
        v[env2Decay] = 2000;
        v[env2Sustain] = 1;
        v[env2Release] = 1500;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 1; // ROOM
        v[param::spaceDecay] = 2;
        keep(b);
    }

    // ---- PERC --------------------------------------------------------------

    // 103: a shaker: a whisper of high-passed noise that two lanes play, with doubtful steps and
    // rolls.
    {
        B b("Shaker Lanes", "PERC");
        auto& v = b.values;
        v[trig] = trigLane1;
        v[laneDest(1)] = static_cast<float>(destIndex("AMP"));
        v[laneAmount(1)] = 0.7f;
        v[laneLength(1)] = 8;
        v[laneDest(2)] = static_cast<float>(destIndex("CUTOFF"));
        v[laneAmount(2)] = 0.3f;
        v[laneLength(2)] = 3;
        // The accents run 1, 0.3, 0.6, 0.3 and again 1, 0.3, 0.6, 0.5: a strong step, two weak
        // ones and a middle one between them, as a hand shakes. Both oscillators are off, and the
        // trim of 12.0 leaves no more to gain there.
        v[stepValue(1, 1)] = 1;
        v[stepValue(1, 2)] = 0.3f;
        v[stepValue(1, 3)] = 0.6f;
        v[stepValue(1, 4)] = 0.3f;
        v[stepValue(1, 5)] = 1;
        v[stepValue(1, 6)] = 0.3f;
        v[stepValue(1, 7)] = 0.6f;
        v[stepValue(1, 8)] = 0.5f;
        v[stepValue(2, 1)] = 0.2f;
        v[stepValue(2, 2)] = 0.8f;
        v[stepValue(2, 3)] = 0.5f;
        v[stepAct(1, 3)] = actMaybe;
        v[stepAct(1, 6)] = actX2;
        v[stepAct(1, 8)] = actMaybe;
        v[param::osc1Level] = 0;
        v[param::osc2Level] = 0;
        v[param::noise] = 1;
        v[param::cutoff] = 7000;
        v[param::resonance] = 0.1f;
        v[param::filterDrive] = 0.1f;
        v[param::envAmount] = 0.2f;
        v[param::highPass] = 1900;
        v[param::env1Attack] = 0.5f;
        v[env1Decay] = 50;
        v[env1Sustain] = 0;
        v[env1Release] = 40;
        v[param::env2Attack] = 0.5f;
        v[env2Decay] = 70;
        v[env2Sustain] = 0;
        v[env2Release] = 50;
        keep(b);
    }

    // 104: a deep sub kick: a long triangle that ENV 3 drops from an octave above.
    {
        B b("Sub Kick", "PERC");
        auto& v = b.values;
        v[param::osc1Pitch] = -24;
        v[param::osc1Wave] = 1;
        v[param::osc1Level] = 0.81f;
        v[param::osc2Level] = 0;
        v[param::cutoff] = 200;
        v[param::resonance] = 0.1f;
        v[param::envAmount] = 0.2f;
        v[param::env1Attack] = 0.5f;
        v[env1Decay] = 100;
        v[env1Sustain] = 0;
        v[env1Release] = 100;
        v[param::env2Attack] = 0.5f;
        // About twice the 260 of Iron Kick, which makes this the long, round kick of the pair. The
        // amount of ENV 3 is not written, so the depth of its drop comes from the starting values.
        v[env2Decay] = 500;
        v[env2Sustain] = 0;
        v[env2Release] = 300;
        v[param::env3On] = 1;
        v[param::env3Attack] = 0.5f;
        v[env3Decay] = 60;
        v[env3Sustain] = 0;
        v[env3Release] = 50;
        v[param::env3Dest] = static_cast<float>(destIndex("PITCH"));
        keep(b);
    }

    // 105: a crushed snare: noise and a square through a 2 pole filter, ground down by bits.
    {
        B b("Bit Snare", "PERC");
        auto& v = b.values;
        v[param::osc1Pitch] = -12;
        v[param::osc1Wave] = 2;
        v[param::osc1Level] = 0.189f;
        v[param::osc2Level] = 0.071f;
        v[param::noise] = 0.166f;
        v[param::cutoff] = 3000;
        v[param::resonance] = 0.3f;
        v[param::poles] = 0; // 2 POLE
        v[param::filterDrive] = 0.4f;
        v[param::envAmount] = 0.3f;
        v[param::highPass] = 250;
        v[param::heatOn] = 1;
        // The coarsest bits setting written in these blocks. As in Steps of Ash the heat amount
        // isn't written, so the section is on mainly for the crushing, with heatTone at 6000
        // leaving the noise its top.
        v[param::bits] = 0.75f;
        v[param::heatTone] = 6000;
        v[param::env1Attack] = 0.5f;
        v[env1Decay] = 100;
        v[env1Sustain] = 0;
        v[env1Release] = 80;
        v[param::env2Attack] = 0.5f;
        v[env2Decay] = 160;
        v[env2Sustain] = 0;
        v[env2Release] = 150;
        keep(b);
    }

    // 106: a clap: noise struck in quick ratchets, thrown across the field, in a long shaft of a
    // room.
    {
        B b("Clap Shaft", "PERC");
        auto& v = b.values;
        v[trig] = trigLane1;
        v[laneDest(1)] = static_cast<float>(destIndex("PAN"));
        v[laneAmount(1)] = 0.6f;
        v[laneLength(1)] = 4;
        v[stepValue(1, 1)] = 0.5f;
        v[stepValue(1, 2)] = 0.2f;
        v[stepValue(1, 3)] = 0.8f;
        v[stepValue(1, 4)] = 0.4f;
        // Step 1 strikes three times in quick succession, like the scattered hands of a clap; step
        // 3 is silent and 2 and 4 are single hits at other places in the field. The value of step
        // 3 has no strike to act on.
        v[stepAct(1, 1)] = actX3;
        v[stepAct(1, 3)] = actRest;
        v[param::osc1Level] = 0;
        v[param::osc2Level] = 0.06f;
        v[param::noise] = 0.716f;
        v[param::cutoff] = 2500;
        v[param::resonance] = 0.4f;
        v[param::filterDrive] = 0.2f;
        v[param::envAmount] = 0.2f;
        v[param::highPass] = 700;
        v[param::env1Attack] = 0.5f;
        v[env1Decay] = 60;
        v[env1Sustain] = 0;
        v[env1Release] = 60;
        v[param::env2Attack] = 0.5f;
        v[env2Decay] = 90;
        v[env2Sustain] = 0;
        v[env2Release] = 80;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 1; // ROOM
        v[param::spaceSize] = 0.7f;
        v[param::spaceDecay] = 1.8f;
        keep(b);
    }

    // 107: a low conga: a triangle bent down by ENV 3, ringing in a short comb.
    {
        B b("Low Conga", "PERC");
        auto& v = b.values;
        v[param::osc1Pitch] = -12;
        v[param::osc1Wave] = 1;
        v[param::osc1Level] = 1;
        v[param::osc2Wave] = 1;
        v[param::osc2Level] = 0.606f;
        v[param::cutoff] = 900;
        v[param::filterDrive] = 0.2f;
        v[param::envAmount] = 0.3f;
        v[param::fbOn] = 1;
        v[param::fbAmount] = 0.4f;
        v[param::fbDamp] = 0.7f;
        v[param::env1Attack] = 0.5f;
        v[env1Decay] = 120;
        v[env1Sustain] = 0;
        v[env1Release] = 100;
        v[param::env2Attack] = 0.5f;
        v[env2Decay] = 300;
        v[env2Sustain] = 0;
        v[env2Release] = 200;
        v[param::env3On] = 1;
        v[param::env3Attack] = 0.5f;
        v[env3Decay] = 50;
        v[env3Sustain] = 0;
        v[env3Release] = 40;
        v[param::env3Dest] = static_cast<float>(destIndex("PITCH"));
        // On the scale of Iron Kick, 0.2 bends the pitch by about 4.8 semitones, a slight
        // slackening of the skin. Larger amounts move this sound towards Tom Shaft, which is built
        // in the same way with 0.35.
        v[param::env3Amount] = 0.2f;
        keep(b);
    }

    // ---- TEXTURE -----------------------------------------------------------

    // 108: rain: noise drops struck at random by lane 1, a steel ring in the 2 pole filter, in a
    // plate.
    {
        B b("Rain on Steel", "TEXTURE");
        auto& v = b.values;
        v[trig] = trigLane1;
        v[laneDest(1)] = static_cast<float>(destIndex("CUTOFF"));
        v[laneLength(1)] = 7;
        v[laneDirection(1)] = 3; // RANDOM
        v[laneDest(2)] = static_cast<float>(destIndex("PAN"));
        v[laneAmount(2)] = 0.8f;
        v[laneLength(2)] = 5;
        // Both lanes pick their steps at random, so brightness and place in the field change
        // independently and the drops never settle into a figure. Lane 1 strikes; lane 2 only
        // moves the sound, as trigLane1 ignores it.
        v[laneDirection(2)] = 3; // RANDOM
        v[stepValue(1, 1)] = 0.1f;
        v[stepValue(1, 2)] = 0.7f;
        v[stepValue(1, 3)] = 0.3f;
        v[stepValue(1, 4)] = 0.9f;
        v[stepValue(1, 5)] = 0.5f;
        v[stepValue(1, 6)] = 0.2f;
        v[stepValue(1, 7)] = 0.8f;
        v[stepValue(2, 1)] = 0.2f;
        v[stepValue(2, 2)] = 0.8f;
        v[stepValue(2, 3)] = 0.4f;
        v[stepValue(2, 4)] = 1;
        v[stepValue(2, 5)] = 0.6f;
        v[stepAct(1, 2)] = actMaybe;
        v[stepAct(1, 4)] = actMaybe;
        v[stepAct(1, 6)] = actX2;
        v[param::osc1Wave] = 2;
        v[param::osc1Level] = 0.117f;
        v[param::osc2Pitch] = 19;
        v[param::osc2Level] = 0.117f;
        v[param::noise] = 0.701f;
        v[param::cutoff] = 6000;
        v[param::resonance] = 0.4f;
        v[param::poles] = 0; // 2 POLE
        v[param::filterDrive] = 0.2f;
        v[param::envAmount] = 0.3f;
        v[param::env1Attack] = 0.5f;
        v[env1Decay] = 60;
        v[env1Sustain] = 0;
        v[env1Release] = 60;
        v[param::env2Attack] = 1;
        v[env2Decay] = 150;
        v[env2Sustain] = 0.2f;
        v[env2Release] = 100;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 2; // PLATE
        v[param::spaceDecay] = 3;
        v[param::spaceLevel] = 0.35f;
        keep(b);
    }

    // 109: an engine room: heated saws and a wavetable throbbing in a comb, the cutoff pulsing in
    // triplets.
    {
        B b("Engine Room", "TEXTURE");
        auto& v = b.values;
        v[param::osc1Wave] = 0.6f;
        v[param::osc1Level] = 0.247f;
        v[param::osc2Pitch] = -12;
        v[param::osc2Level] = 0.247f;
        v[param::wavesOn] = 1;
        v[param::wave3Table] = 4; // UNDERTONE
        v[param::wave3Scan] = 0.5f;
        v[param::wave3Level] = 0.123f;
        v[param::wave4Level] = 0.148f;
        v[param::cutoff] = 600;
        v[param::resonance] = 0.4f;
        v[param::filterDrive] = 0.7f;
        v[param::envAmount] = 0.1f;
        v[param::heatOn] = 1;
        v[param::heat] = 0.6f;
        v[param::heatTone] = 3000;
        v[param::env2Attack] = 200;
        v[env2Decay] = 2000;
        v[env2Sustain] = 1;
        v[env2Release] = 1500;
        // The only square LFO in these blocks: it switches the cutoff between two positions in
        // quarter triplets instead of sweeping it. A depth of 0.1 is enough, since sudden changes
        // stand out more than slow ones.
        b.lfo(0, lfoSquare, rate1_4T, "CUTOFF", 0.1f);
        b.lfo(1, lfoDrift, bars4, "FEEDBACK", 0.3f);
        keep(b);
    }

    // 110: glitches: the STEPS wavetable struck and ratcheted by lanes, crushed to bits.
    {
        B b("Glitch Steps", "TEXTURE");
        auto& v = b.values;
        v[trig] = trigLane1;
        v[laneDest(1)] = static_cast<float>(destIndex("SCAN 3"));
        v[laneAmount(1)] = 0.8f;
        v[laneLength(1)] = 6;
        v[laneDest(2)] = static_cast<float>(destIndex("OSC 1 PITCH"));
        v[laneLength(2)] = 5;
        v[laneDirection(2)] = 3; // RANDOM
        v[laneDest(3)] = static_cast<float>(destIndex("BITS"));
        v[laneAmount(3)] = 0.4f;
        v[laneLength(3)] = 3;
        v[laneRate(3)] = 7; // 1/8
        v[stepValue(1, 1)] = 0.1f;
        v[stepValue(1, 2)] = 0.9f;
        v[stepValue(1, 3)] = 0.4f;
        v[stepValue(1, 4)] = 0.6f;
        v[stepValue(1, 6)] = 1;
        v[stepValue(2, 2)] = 0.5f;
        // In 24ths the written steps of this lane are 12, 6, 18 and 24, so they lie six apart and
        // avoid the fifths and thirds of the melodic sounds. With the order left to chance they
        // make jumps and no tune.
        v[stepValue(2, 3)] = 6.0f / 24;
        v[stepValue(2, 4)] = 18.0f / 24;
        v[stepValue(2, 5)] = 1;
        v[stepValue(3, 1)] = 0.2f;
        v[stepValue(3, 2)] = 0.8f;
        v[stepValue(3, 3)] = 0.5f;
        v[stepAct(1, 2)] = actX3;
        v[stepAct(1, 4)] = actMaybe;
        v[stepAct(1, 6)] = actX4;
        v[param::osc1Wave] = 2;
        v[param::osc1Level] = 0.103f;
        v[param::osc2Level] = 0.069f;
        v[param::wavesOn] = 1;
        v[param::wave3Table] = 7; // STEPS
        v[param::wave3Scan] = 0.5f;
        v[param::wave3Level] = 0.206f;
        v[param::wave4Level] = 0.206f;
        v[param::cutoff] = 3000;
        v[param::resonance] = 0.3f;
        v[param::filterDrive] = 0.4f;
        v[param::envAmount] = 0.3f;
        v[param::heatOn] = 1;
        v[param::heat] = 0.5f;
        v[param::escoria] = 0.4f;
        v[param::bits] = 0.6f;
        v[param::env1Attack] = 0.5f;
        v[env1Decay] = 80;
        v[env1Sustain] = 0;
        v[env1Release] = 60;
        v[param::env2Attack] = 0.5f;
        v[env2Decay] = 120;
        v[env2Sustain] = 0.1f;
        v[env2Release] = 80;
        keep(b);
    }

    // 111: a choir heard through static: THROAT wavetables and noise in a 2 pole filter, drifting,
    // in a cloud.
    {
        B b("Static Choir", "TEXTURE");
        auto& v = b.values;
        v[param::osc1Level] = 0.085f;
        v[param::osc2Level] = 0.085f;
        v[param::noise] = 0.254f;
        v[param::wavesOn] = 1;
        v[param::wave3Table] = 2; // THROAT
        v[param::wave3Scan] = 0.5f;
        v[param::wave3Level] = 0.424f;
        // The second THROAT layer stands a fifth above the first, with a different scan, 0.3
        // against 0.5. The noise at 0.254 stays below both, so the voices can still be made out.
        // The trim is at 12.0, the table's highest.
        v[param::wave4Pitch] = 7;
        v[param::wave4Table] = 2; // THROAT
        v[param::wave4Scan] = 0.3f;
        v[param::wave4Level] = 0.339f;
        v[param::cutoff] = 1500;
        v[param::resonance] = 0.4f;
        v[param::poles] = 0; // 2 POLE
        v[param::filterDrive] = 0.1f;
        v[param::envAmount] = 0;
        v[param::env2Attack] = 800;
        v[env2Decay] = 2000;
        v[env2Sustain] = 1;
        v[env2Release] = 2500;
        v[param::spaceOn] = 1;
        v[param::spaceType] = 5; // CLOUD
        v[param::spaceSize] = 0.8f;
        v[param::spaceDecay] = 6;
        v[param::spaceLevel] = 0.35f;
        b.lfo(0, lfoDrift, bars4, "CUTOFF", 0.3f);
        keep(b);
    }
    // ---- the rules over the written-out sounds --------------------------------
    const size_t written = presets.size();
    // Taken before the winds are appended, so the two loops that use it stop at the written
    // sounds. Positions 0 to 111 make 112. jassert acts in debug builds only, so after adding or
    // removing a block change this figure and the final one.
    jassert(written == 112);
    for (size_t i = 0; i < written; ++i)
        fixVoiceCount(presets[i]);

    // OUT per sound, set after the voice-count fix: played as a host plays it
    // (karvelin-audition), each sound lies within 4 LU of its category's median
    // loudness and its true peak stays at or below -1 dBTP. Where OUT stands at
    // the top of its range the sound's own source levels carry the rest.
    // clang-format off
    static constexpr Trim level[] = {
        {"Cave Bass", -0.7f},
        {"Undertow", -9.0f},
        {"Basalt", -5.8f},
        {"Sustained Hoover", 4.9f},
        {"Sub Pressure", 2.2f},
        {"Black Rubber", 2.3f},
        {"Tar Pit", -7.4f},
        {"Concrete Floor", 2.8f},
        {"Pressure Line", -0.6f},
        {"Hierro Line", 2.4f},
        {"Turbine Room", 3.9f},
        {"Pulse Chamber", 4.3f},
        {"Rust Ratchet", -3.7f},
        {"Grid Under Snow", 6.6f},
        {"Corridor 9", 2.5f},
        {"Signal Loss", -1.0f},
        {"Machine Choir", 5.1f},
        {"Low Orbit", 4.5f},
        {"Night Freight", -10.1f},
        {"Furnace Sequence", -4.5f},
        {"Dead Station", 3.7f},
        {"La Colada", 2.9f},
        {"Veta Madre", 7.6f},
        {"Slow Crucible", 4.3f},
        {"Escoria", -5.0f},
        {"Monolith Shift", -0.3f},
        {"Ore Drift", 2.7f},
        {"Mercury Floor", 2.9f},
        {"Fjord Wall", 2.8f},
        {"Deep Sea Green", 12.0f},
        {"Shaft", -3.4f},
        {"Low Generator", -6.9f},
        {"Ceniza Poly", 4.5f},
        {"Frozen Ladder", 1.3f},
        {"Hollow Snow", 7.2f},
        {"Choir of Rust", 10.3f},
        {"Grey Hall", 6.6f},
        {"Split Horizon", 4.3f},
        {"Poly Cave", 4.1f},
        {"Moving Chords", 5.4f},
        {"Sync Wire", -6.7f},
        {"Mono Steel", -2.8f},
        {"Needle", 9.0f},
        {"Wire in the Snow", 2.7f},
        {"Iron Kick", -1.1f},
        {"Cave Snare", 8.0f},
        {"Hat Machine", 12.0f},
        {"Mine Rim", 12.0f},
        {"Tom Shaft", 6.5f},
        {"Static Field", 2.8f},
        {"Broken Radio", -1.2f},
        {"Wind in the Shaft", 9.0f},
        {"Ember Swarm", 6.7f},
        {"Steps of Ash", 0.5f},
        {"Two Cables", 1.9f},
        {"Iron Drop", -3.1f},
        {"Plucked Wire", 6.0f},
        {"Gravel", -7.3f},
        {"Fifth Below", -3.0f},
        {"Hollow Tube", 2.2f},
        {"Wet Clay", 2.7f},
        {"Bit Mud", -8.0f},
        {"Throat Lead", 9.1f},
        {"Glide Choir", 5.9f},
        {"Bit Whistle", 2.4f},
        {"Feedback Scream", -9.0f},
        {"Felt Pluck", 12.0f},
        {"Wire Pluck", 12.0f},
        {"Wood Pluck", 12.0f},
        {"Muted Keys", 12.0f},
        {"Pluck Echo", 12.0f},
        {"Reso Pluck", 12.0f},
        {"Poly Stab", 2.8f},
        {"Rubber Pluck", 11.4f},
        {"Steps Pad", 9.4f},
        {"Ash Pad", 12.0f},
        {"Reso Choir", 12.0f},
        {"Ring Haze", 7.8f},
        {"Pulse Breath", 2.0f},
        {"Feedback Halo", 6.4f},
        {"Thin Air", 8.1f},
        {"Split Field", 3.9f},
        {"Pan Ratchets", 5.1f},
        {"Arp Under Ice", 9.8f},
        {"Drunk Walker", 8.5f},
        {"Gate Pattern", 12.0f},
        {"Scan Sequence", 11.3f},
        {"Three Against Four", -1.4f},
        {"Sync Sequence", 6.1f},
        {"Lane Chain", 3.8f},
        {"Slow Mutation", 10.1f},
        {"Iron Bloom", 4.0f},
        {"Breathing Wall", 5.4f},
        {"Tide Pool", 6.3f},
        {"Sub Station", 5.3f},
        {"Ring Drone", 10.1f},
        {"Bit Drone", -5.5f},
        {"Feedback Organ", 8.2f},
        {"Shaker Lanes", 12.0f},
        {"Sub Kick", 6.8f},
        {"Bit Snare", 2.4f},
        {"Clap Shaft", 12.0f},
        {"Low Conga", 7.8f},
        {"Rain on Steel", 7.4f},
        {"Engine Room", -5.7f},
        {"Glitch Steps", 1.9f},
        {"Static Choir", 12.0f},
    };
    // clang-format on
    static_assert(std::size(level) == 107);
    // Runs after the voice-count fix because the trims were measured on the corrected sounds. The
    // table refers to sounds by their names, so renaming a block means renaming its entry too.
    // INIT, Tidal Iron, Cave Hum, Ring Lead and Square Mono are not listed: 112 less 5 gives the
    // 107 asserted above.
    for (size_t i = 0; i < written; ++i)
        applyTrims(presets[i], level);

    // ---- the winds' own sounds, untrimmed --------------------------------------
    for (const freskavi::Preset& wind : freskavi::getFactoryPresets())
        if (auto imported = importWind(wind))
            presets.push_back(std::move(*imported));
    // 39 winds have to come through for this count to hold, 151 less the 112 written. A wind for
    // which importWind yields nothing is passed over without a message, and this check is what
    // would reveal it in a debug build.
    jassert(presets.size() == 151);
    return presets;
}

} // namespace

const std::vector<Preset>& getFactoryPresets()
{
    // A local static is built on the first call, once even if several threads arrive together, and
    // kept until the program ends. Callers may therefore hold on to the reference and to its
    // elements; the list is const, so nothing moves them. The first caller pays for building the
    // whole list.
    static const std::vector<Preset> presets = build();
    return presets;
}

} // namespace vorl::karvelin
