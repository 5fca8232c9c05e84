#include "sounds/KarvelinPresets.h"

#include "sounds/KarvelinBuilder.h"

namespace vorl::karvelin
{
namespace
{

// Indices the sounds write beyond those the engine names.
constexpr int trig = 1;
constexpr int env1Attack = param::env1Attack;
constexpr int env1Decay = env1Attack + 1;
constexpr int env1Sustain = env1Attack + 2;
constexpr int env1Release = env1Attack + 3;
constexpr int env2Attack = param::env2Attack;
constexpr int env2Decay = env2Attack + 1;
constexpr int env2Sustain = env2Attack + 2;
constexpr int env2Release = env2Attack + 3;

// Lane n (1..4): its settings, and the value and act of its step s (1..32).
// clang-format off
constexpr int laneDest(int n) { return 5 + 7 * (n - 1); }
constexpr int laneAmount(int n) { return laneDest(n) + 1; }
constexpr int laneLength(int n) { return laneDest(n) + 2; }
constexpr int laneRate(int n) { return laneDest(n) + 3; }
constexpr int stepValue(int n, int s) { return 33 + 32 * (n - 1) + (s - 1); }
constexpr int stepAct(int n, int s) { return 161 + 32 * (n - 1) + (s - 1); }
// clang-format on

// Frequently written choice values.
enum : int
{
    trigOff = 0,
    trigLane1,
    trigEveryLane
};
enum : int
{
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
    division1Bar = 12
};
enum : int
{
    mono = 0,
    legato,
    poly2,
    poly4,
    poly8,
    poly16,
    poly32,
    unisonMode
};

std::vector<Preset> build()
{
    std::vector<Preset> presets;
    presets.reserve(151);
    const auto keep = [&presets](const B& b) { presets.push_back(static_cast<const Preset&>(b)); };

    // ---- INIT ---------------------------------------------------------------

    // 0: the starting sound itself, lane 1's cutoff figure included.
    {
        B b("INIT", "INIT");
        keep(b);
    }

    // ---- BASS ---------------------------------------------------------------

    // 1: a saw over a pulse an octave down, loosely tuned, through a closed
    // and driven filter that the envelope snaps open; a short glide.
    {
        B b("Cave Bass", "BASS");
        auto& v = b.values;
        v[param::osc2Pitch] = -12;
        v[param::osc2Wave] = 2;
        v[param::osc2Level] = 0.7f;
        v[param::slop] = 0.45f;
        v[param::cutoff] = 210;
        v[param::resonance] = 0.34f;
        v[param::filterDrive] = 0.55f;
        v[param::envAmount] = 0.42f;
        v[env1Attack] = 1;
        v[env1Decay] = 380;
        v[env1Sustain] = 0.18f;
        v[env1Release] = 260;
        v[env2Attack] = 1;
        v[env2Decay] = 900;
        v[env2Sustain] = 0.75f;
        v[env2Release] = 220;
        v[param::glide] = 35;
        keep(b);
    }

    // 2
    {
        B b("Undertow", "BASS");
        keep(b);
    }

    // 3
    {
        B b("Basalt", "BASS");
        keep(b);
    }

    // 4
    {
        B b("Sustained Hoover", "BASS");
        b.lfo(0, lfoSine, bar1, "PW 1", 0.35f);
        b.lfo(1, lfoTriangle, bars2, "PW 2", -0.3f);
        keep(b);
    }

    // 5
    {
        B b("Sub Pressure", "BASS");
        keep(b);
    }

    // 6
    {
        B b("Black Rubber", "BASS");
        keep(b);
    }

    // 7
    {
        B b("Tar Pit", "BASS");
        keep(b);
    }

    // 8
    {
        B b("Concrete Floor", "BASS");
        keep(b);
    }

    // 9
    {
        B b("Pressure Line", "BASS");
        keep(b);
    }

    // ---- SEQUENCE -----------------------------------------------------------

    // 10: a sixteen-step bass line that lane 1 plays as notes, with slides,
    // a ratchet and a rest; lanes 2 and 3 turn the filter over seven and five
    // steps against it.
    {
        B b("Hierro Line", "SEQUENCE");
        auto& v = b.values;
        v[trig] = trigLane1;
        v[laneDest(1)] = static_cast<float>(destIndex("PITCH"));
        v[laneAmount(1)] = 1;
        v[laneDest(2)] = static_cast<float>(destIndex("CUTOFF"));
        v[laneAmount(2)] = 0.35f;
        v[laneLength(2)] = 7;
        v[laneDest(3)] = static_cast<float>(destIndex("RESONANCE"));
        v[laneAmount(3)] = 0.3f;
        v[laneLength(3)] = 5;
        v[stepValue(1, 3)] = 0.5f;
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
        v[stepAct(1, 13)] = actRest;
        v[stepAct(1, 16)] = actSlide;
        v[param::osc2Pitch] = -12;
        v[param::osc2Wave] = 2;
        v[param::cutoff] = 300;
        v[param::resonance] = 0.55f;
        v[param::filterDrive] = 0.55f;
        v[param::envAmount] = 0.55f;
        v[env1Attack] = 1;
        v[env1Decay] = 180;
        v[env1Sustain] = 0;
        v[env1Release] = 120;
        v[env2Attack] = 1;
        v[env2Decay] = 230;
        v[env2Sustain] = 0;
        v[env2Release] = 120;
        keep(b);
    }

    // 11
    {
        B b("Turbine Room", "SEQUENCE");
        keep(b);
    }

    // 12
    {
        B b("Pulse Chamber", "SEQUENCE");
        keep(b);
    }

    // 13
    {
        B b("Rust Ratchet", "SEQUENCE");
        keep(b);
    }

    // 14
    {
        B b("Grid Under Snow", "SEQUENCE");
        keep(b);
    }

    // 15
    {
        B b("Corridor 9", "SEQUENCE");
        keep(b);
    }

    // 16
    {
        B b("Signal Loss", "SEQUENCE");
        keep(b);
    }

    // 17
    {
        B b("Machine Choir", "SEQUENCE");
        keep(b);
    }

    // 18
    {
        B b("Low Orbit", "SEQUENCE");
        keep(b);
    }

    // 19
    {
        B b("Night Freight", "SEQUENCE");
        keep(b);
    }

    // 20
    {
        B b("Furnace Sequence", "SEQUENCE");
        keep(b);
    }

    // 21
    {
        B b("Dead Station", "SEQUENCE");
        keep(b);
    }

    // ---- EVOLVE -------------------------------------------------------------

    // 22
    {
        B b("La Colada", "EVOLVE");
        keep(b);
    }

    // 23
    {
        B b("Veta Madre", "EVOLVE");
        keep(b);
    }

    // 24
    {
        B b("Slow Crucible", "EVOLVE");
        keep(b);
    }

    // 25
    {
        B b("Escoria", "EVOLVE");
        keep(b);
    }

    // 26
    {
        B b("Tidal Iron", "EVOLVE");
        keep(b);
    }

    // 27: a slow, wide swell under feedback, whose second oscillator lane 1
    // steps up a fifth once in five bars; three drifting LFOs keep
    // the filter, the feedback and the split moving.
    {
        B b("Monolith Shift", "EVOLVE");
        auto& v = b.values;
        v[laneDest(1)] = static_cast<float>(destIndex("OSC 2 PITCH"));
        v[laneAmount(1)] = 1;
        v[laneLength(1)] = 5;
        v[laneRate(1)] = division1Bar;
        v[stepValue(1, 3)] = 7.0f / 24;
        v[param::osc2Pitch] = -12;
        v[param::cutoff] = 450;
        v[param::resonance] = 0.45f;
        v[param::filterDrive] = 0.6f;
        v[param::envAmount] = 0.1f;
        v[param::fbOn] = 1;
        v[param::fbAmount] = 0.3f;
        v[param::fbDamp] = 0.85f;
        v[env2Attack] = 600;
        v[env2Decay] = 2000;
        v[env2Sustain] = 1;
        v[env2Release] = 2500;
        v[param::unison] = 2;
        v[param::detune] = 0.3f;
        v[param::spaceOn] = 1;
        v[param::spaceSize] = 0.8f;
        v[param::spaceDecay] = 10;
        b.lfo(0, lfoDrift, bars4, "CUTOFF", 0.35f);
        b.lfo(1, lfoDrift, bars8, "FEEDBACK", 0.4f);
        b.lfo(2, lfoDrift, bars2, "SPLIT", 0.5f);
        keep(b);
    }

    // 28
    {
        B b("Ore Drift", "EVOLVE");
        keep(b);
    }

    // ---- DRONE --------------------------------------------------------------

    // 29
    {
        B b("Cave Hum", "DRONE");
        b.lfo(0, lfoDrift, bars8, "FB DAMP", 0.3f);
        keep(b);
    }

    // 30
    {
        B b("Mercury Floor", "DRONE");
        b.lfo(0, lfoSine, bars8, "SCAN 3", 0.4f);
        b.lfo(1, lfoTriangle, bars16, "CUTOFF", 0.2f);
        keep(b);
    }

    // 31
    {
        B b("Fjord Wall", "DRONE");
        b.values[param::unison] = 4;
        b.lfo(0, lfoSine, bars16, "CUTOFF", 0.3f);
        b.lfo(1, lfoDrift, bars4, "DETUNE", 0.3f);
        keep(b);
    }

    // 32
    {
        B b("Deep Sea Green", "DRONE");
        b.lfo(0, lfoDrift, bars4, "SCAN 3", 0.5f);
        b.lfo(1, lfoDrift, bars8, "SCAN 4", -0.5f);
        keep(b);
    }

    // 33
    {
        B b("Shaft", "DRONE");
        b.lfo(0, lfoDrift, bars8, "RESONANCE", 0.3f);
        keep(b);
    }

    // 34
    {
        B b("Low Generator", "DRONE");
        b.lfo(0, lfoTriangle, bars4, "PW 1", 0.4f);
        b.lfo(1, lfoDrift, bars8, "CUTOFF", 0.3f);
        keep(b);
    }

    // ---- PAD ----------------------------------------------------------------

    // 35
    {
        B b("Ceniza Poly", "PAD");
        b.lfo(0, lfoSine, bars8, "CUTOFF", 0.2f);
        keep(b);
    }

    // 36
    {
        B b("Frozen Ladder", "PAD");
        b.lfo(0, lfoTriangle, bars2, "PW 1", 0.4f);
        b.lfo(1, lfoTriangle, bars4, "PW 2", -0.4f);
        keep(b);
    }

    // 37
    {
        B b("Hollow Snow", "PAD");
        b.lfo(0, lfoSine, bars8, "SCAN 3", 0.3f);
        keep(b);
    }

    // 38
    {
        B b("Choir of Rust", "PAD");
        keep(b);
    }

    // 39
    {
        B b("Grey Hall", "PAD");
        keep(b);
    }

    // 40
    {
        B b("Split Horizon", "PAD");
        b.lfo(0, lfoSine, bars4, "SPLIT", 0.5f);
        keep(b);
    }

    // 41
    {
        B b("Poly Cave", "PAD");
        keep(b);
    }

    // 42
    {
        B b("Moving Chords", "PAD");
        keep(b);
    }

    // ---- LEAD ---------------------------------------------------------------

    // 43
    {
        B b("Sync Wire", "LEAD");
        keep(b);
    }

    // 44
    {
        B b("Mono Steel", "LEAD");
        b.lfo(0, lfoSine, rate1_8, "OSC 2 FINE", 0.08f);
        keep(b);
    }

    // 45
    {
        B b("Needle", "LEAD");
        b.lfo(0, lfoTriangle, rate1_2, "SCAN 3", 0.3f);
        keep(b);
    }

    // 46
    {
        B b("Wire in the Snow", "LEAD");
        keep(b);
    }

    // ---- PERC ---------------------------------------------------------------

    // 47
    {
        B b("Iron Kick", "PERC");
        keep(b);
    }

    // 48
    {
        B b("Cave Snare", "PERC");
        keep(b);
    }

    // 49
    {
        B b("Hat Machine", "PERC");
        keep(b);
    }

    // 50
    {
        B b("Mine Rim", "PERC");
        keep(b);
    }

    // 51
    {
        B b("Tom Shaft", "PERC");
        keep(b);
    }

    // ---- TEXTURE ------------------------------------------------------------

    // 52
    {
        B b("Static Field", "TEXTURE");
        keep(b);
    }

    // 53
    {
        B b("Broken Radio", "TEXTURE");
        keep(b);
    }

    // 54
    {
        B b("Wind in the Shaft", "TEXTURE");
        b.lfo(0, lfoDrift, bars2, "CUTOFF", 0.45f);
        b.lfo(1, lfoDrift, bar1, "SPLIT", 0.6f);
        keep(b);
    }

    // 55
    {
        B b("Ember Swarm", "TEXTURE");
        keep(b);
    }

    // 56
    {
        B b("Steps of Ash", "TEXTURE");
        keep(b);
    }

    // ---- BASS ---------------------------------------------------------------

    // 57
    {
        B b("Two Cables", "BASS");
        b.lfo(0, lfoSine, bars4, "DETUNE", 0.25f);
        b.lfo(1, lfoTriangle, bars2, "CUTOFF", 0.15f);
        keep(b);
    }

    // 58
    {
        B b("Iron Drop", "BASS");
        keep(b);
    }

    // 59
    {
        B b("Plucked Wire", "BASS");
        keep(b);
    }

    // 60
    {
        B b("Gravel", "BASS");
        keep(b);
    }

    // 61
    {
        B b("Fifth Below", "BASS");
        b.lfo(0, lfoTriangle, bar1, "PW 1", 0.3f);
        keep(b);
    }

    // 62
    {
        B b("Hollow Tube", "BASS");
        keep(b);
    }

    // 63
    {
        B b("Wet Clay", "BASS");
        keep(b);
    }

    // 64
    {
        B b("Bit Mud", "BASS");
        keep(b);
    }

    // ---- LEAD ---------------------------------------------------------------

    // 65
    {
        B b("Throat Lead", "LEAD");
        b.lfo(0, lfoSine, rate1_4T, "SCAN 4", 0.2f);
        keep(b);
    }

    // 66
    {
        B b("Ring Lead", "LEAD");
        keep(b);
    }

    // 67
    {
        B b("Glide Choir", "LEAD");
        keep(b);
    }

    // 68
    {
        B b("Bit Whistle", "LEAD");
        b.lfo(0, lfoTriangle, rate1_8, "SCAN 3", 0.3f);
        keep(b);
    }

    // 69
    {
        B b("Feedback Scream", "LEAD");
        keep(b);
    }

    // 70
    {
        B b("Square Mono", "LEAD");
        b.lfo(0, lfoSine, rate1_8, "PW 1", 0.12f);
        keep(b);
    }

    // ---- PLUCK --------------------------------------------------------------

    // 71
    {
        B b("Felt Pluck", "PLUCK");
        keep(b);
    }

    // 72
    {
        B b("Wire Pluck", "PLUCK");
        keep(b);
    }

    // 73
    {
        B b("Wood Pluck", "PLUCK");
        keep(b);
    }

    // 74
    {
        B b("Muted Keys", "PLUCK");
        keep(b);
    }

    // 75
    {
        B b("Pluck Echo", "PLUCK");
        keep(b);
    }

    // 76
    {
        B b("Reso Pluck", "PLUCK");
        keep(b);
    }

    // 77
    {
        B b("Poly Stab", "PLUCK");
        b.values[param::unison] = 2;
        keep(b);
    }

    // 78
    {
        B b("Rubber Pluck", "PLUCK");
        keep(b);
    }

    // ---- PAD ----------------------------------------------------------------

    // 79
    {
        B b("Steps Pad", "PAD");
        b.lfo(0, lfoTriangle, bars8, "SCAN 3", 0.4f);
        keep(b);
    }

    // 80
    {
        B b("Ash Pad", "PAD");
        b.lfo(0, lfoDrift, bars4, "SCAN 3", 0.4f);
        b.lfo(1, lfoDrift, bars8, "SCAN 4", -0.4f);
        keep(b);
    }

    // 81
    {
        B b("Reso Choir", "PAD");
        b.lfo(0, lfoSine, bars4, "SCAN 3", 0.45f);
        b.lfo(1, lfoSine, bars8, "SCAN 4", 0.35f);
        keep(b);
    }

    // 82
    {
        B b("Ring Haze", "PAD");
        b.lfo(0, lfoDrift, bars8, "RING", 0.4f);
        keep(b);
    }

    // 83
    {
        B b("Pulse Breath", "PAD");
        b.lfo(0, lfoSine, bars2, "PW 1", 0.4f);
        b.lfo(1, lfoSine, bars4, "PW 2", -0.4f);
        keep(b);
    }

    // 84
    {
        B b("Feedback Halo", "PAD");
        b.lfo(0, lfoDrift, bars8, "FEEDBACK", 0.3f);
        keep(b);
    }

    // 85
    {
        B b("Thin Air", "PAD");
        b.lfo(0, lfoSine, bars16, "HIGH PASS", 0.3f);
        keep(b);
    }

    // 86
    {
        B b("Split Field", "PAD");
        b.values[param::voiceMode] = poly16;
        b.values[param::unison] = 2;
        b.lfo(0, lfoTriangle, bars4, "SPLIT", 0.6f);
        keep(b);
    }

    // ---- SEQUENCE -----------------------------------------------------------

    // 87
    {
        B b("Pan Ratchets", "SEQUENCE");
        keep(b);
    }

    // 88
    {
        B b("Arp Under Ice", "SEQUENCE");
        keep(b);
    }

    // 89
    {
        B b("Drunk Walker", "SEQUENCE");
        keep(b);
    }

    // 90
    {
        B b("Gate Pattern", "SEQUENCE");
        keep(b);
    }

    // 91
    {
        B b("Scan Sequence", "SEQUENCE");
        keep(b);
    }

    // 92
    {
        B b("Three Against Four", "SEQUENCE");
        keep(b);
    }

    // 93
    {
        B b("Sync Sequence", "SEQUENCE");
        keep(b);
    }

    // ---- EVOLVE -------------------------------------------------------------

    // 94
    {
        B b("Lane Chain", "EVOLVE");
        keep(b);
    }

    // 95
    {
        B b("Slow Mutation", "EVOLVE");
        keep(b);
    }

    // 96
    {
        B b("Iron Bloom", "EVOLVE");
        b.lfo(0, lfoDrift, bars4, "CUTOFF", 0.3f);
        keep(b);
    }

    // 97
    {
        B b("Breathing Wall", "EVOLVE");
        keep(b);
    }

    // 98
    {
        B b("Tide Pool", "EVOLVE");
        b.lfo(0, lfoDrift, bars2, "SCAN 3", 0.5f);
        b.lfo(1, lfoDrift, bars4, "SCAN 4", 0.5f);
        b.lfo(2, lfoDrift, bars8, "SPLIT", 0.5f);
        b.lfo(3, lfoDrift, bars16, "RING", 0.3f);
        keep(b);
    }

    // ---- DRONE --------------------------------------------------------------

    // 99
    {
        B b("Sub Station", "DRONE");
        b.lfo(0, lfoSine, bars16, "CUTOFF", 0.15f);
        keep(b);
    }

    // 100
    {
        B b("Ring Drone", "DRONE");
        b.lfo(0, lfoDrift, bars8, "SCAN 4", 0.4f);
        keep(b);
    }

    // 101
    {
        B b("Bit Drone", "DRONE");
        b.lfo(0, lfoDrift, bars4, "ESCORIA", 0.4f);
        b.lfo(1, lfoDrift, bars8, "BITS", 0.3f);
        keep(b);
    }

    // 102
    {
        B b("Feedback Organ", "DRONE");
        keep(b);
    }

    // ---- PERC ---------------------------------------------------------------

    // 103
    {
        B b("Shaker Lanes", "PERC");
        keep(b);
    }

    // 104
    {
        B b("Sub Kick", "PERC");
        keep(b);
    }

    // 105
    {
        B b("Bit Snare", "PERC");
        keep(b);
    }

    // 106
    {
        B b("Clap Shaft", "PERC");
        keep(b);
    }

    // 107
    {
        B b("Low Conga", "PERC");
        keep(b);
    }

    // ---- TEXTURE ------------------------------------------------------------

    // 108
    {
        B b("Rain on Steel", "TEXTURE");
        keep(b);
    }

    // 109
    {
        B b("Engine Room", "TEXTURE");
        b.lfo(0, lfoSquare, rate1_4T, "CUTOFF", 0.1f);
        b.lfo(1, lfoDrift, bars4, "FEEDBACK", 0.3f);
        keep(b);
    }

    // 110
    {
        B b("Glitch Steps", "TEXTURE");
        keep(b);
    }

    // 111
    {
        B b("Static Choir", "TEXTURE");
        b.lfo(0, lfoDrift, bars4, "CUTOFF", 0.3f);
        keep(b);
    }

    // ---- the rules over the written-out sounds --------------------------------
    const size_t written = presets.size();
    jassert(written == 112);
    for (size_t i = 0; i < written; ++i)
        fixVoiceCount(presets[i]);

    // OUT per sound, set by ear after the voice-count fix.
    // clang-format off
    static constexpr Trim level[] = {
        {"Cave Bass", -0.7f},
        {"Undertow", -10.0f},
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
        {"Grid Under Snow", 7.6f},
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
        {"Monolith Shift", 0.7f},
        {"Ore Drift", 2.7f},
        {"Mercury Floor", 2.9f},
        {"Fjord Wall", 2.8f},
        {"Deep Sea Green", 12.0f},
        {"Shaft", -4.9f},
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
        {"Iron Kick", -2.1f},
        {"Cave Snare", 8.0f},
        {"Hat Machine", 12.0f},
        {"Mine Rim", 12.0f},
        {"Tom Shaft", 6.5f},
        {"Static Field", 2.8f},
        {"Broken Radio", -1.2f},
        {"Wind in the Shaft", 12.0f},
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
        {"Pan Ratchets", 3.9f},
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
        {"Rain on Steel", 7.1f},
        {"Engine Room", -5.7f},
        {"Glitch Steps", 1.9f},
        {"Static Choir", 12.0f},
    };
    // clang-format on
    static_assert(std::size(level) == 107);
    for (size_t i = 0; i < written; ++i)
        applyTrims(presets[i], level);

    // ---- the winds' own sounds, untrimmed --------------------------------------
    for (const freskavi::Preset& wind : freskavi::getFactoryPresets())
        if (auto imported = importWind(wind))
            presets.push_back(std::move(*imported));
    jassert(presets.size() == 151);
    return presets;
}

} // namespace

const std::vector<Preset>& getFactoryPresets()
{
    static const std::vector<Preset> presets = build();
    return presets;
}

} // namespace vorl::karvelin
