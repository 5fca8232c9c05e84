#pragma once

// THE WINDS' engine: four winds (NORTE, SUR, ORIENTE, PONIENTE), each a
// compiled patch of modules, sharing one pool of 64 voices, with the
// keyboard and controller state, the tempo position, the hand-over slots of
// compiled racks, the winds' own ECHO and SPACE, the output stage, a scope
// ring and the display record.
//
// The processor owns exactly one engine. Construction, `prepare`, `reset`
// and the destructor run on the message thread while no chunk is processed;
// `process` and everything it calls run on the audio thread, once per chunk
// of at most 64 samples, in sub-blocks of at most 16, and never allocate.
// The processor stores compiled racks in `pending` under `rackLock` and the
// editor copies `view` under `viewLock`; the audio thread only tries either
// lock and skips the guarded work when it is taken.
//
// The record is deliberately open, like THE KARVELIN's: the processor sets
// `toFilter`/`toFilterOn` before each chunk, hands racks over through
// `pending`, and tests read the voices and wind records directly.
//
// The member functions live in separate files by concern: the frame in
// Engine.cpp, notes and voice allocation in Notes.cpp, the arpeggiator in
// Arp.cpp, block processing and the display record in Process.cpp, and the
// per-sample module rendering in the ModuleRender files.

#include "engines/freskavi/ModuleInputs.h"
#include "engines/freskavi/ModuleState.h"
#include "engines/freskavi/Rack.h"
#include "engines/freskavi/RackCompiler.h"
#include "engines/freskavi/View.h"
#include "engines/freskavi/WindParams.h"
#include "engines/suite/SpaceReverb.h"
#include "engines/suite/TapeEcho.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace vorl::freskavi
{

// What the processor knows of the host's transport, one record per chunk.
struct Transport
{
    bool hosted = false;  // false in the standalone application
    bool playing = false; // the host plays and reports a position
    double bpm = 120.0;   // 1 or less counts as 120
    double ppq = 0.0;     // quarter-note position of the chunk's first sample
};

// Whether this CPU runs the renderer's AVX2 build (and the engine was built
// with it).
bool avx2LanesAvailable() noexcept;

class Engine
{
public:
    using ModState = freskavi::ModState;
    using WindValues = std::array<float, kNumWindParams>;

    static constexpr int kNumVoices = 64;
    static constexpr int kMaxStack = 32;      // mono stack and arpeggio list
    static constexpr int kSubBlock = 16;      // samples per sub-block
    static constexpr int kLanes = 8;          // voices of one wind rendered side by side
    static constexpr int kDelayLength = 4096; // per voice, two lines
    static constexpr int kScopeSize = 4096;
    static constexpr double kMinSampleRate = 8000.0;

    // Shared wind values the engine reads (per-wind values are at 48 w + slot).
    static constexpr int kMacro1 = 192;
    static constexpr int kMacro2 = 193;
    static constexpr int kMorphSource1 = 194; // .. 201
    static constexpr int kHold = 202;
    static constexpr int kEchoOn = 204;
    static constexpr int kEchoType = 205;
    static constexpr int kEchoTime = 206;
    static constexpr int kEchoFeedback = 207;
    static constexpr int kEchoLevel = 208;
    static constexpr int kSpaceOn = 209;
    static constexpr int kSpaceType = 210;
    static constexpr int kSpaceSize = 211;
    static constexpr int kSpaceDecay = 212;
    static constexpr int kSpaceLevel = 213;
    static constexpr int kWidth = 214;
    static constexpr int kOutput = 215;

    struct Voice
    {
        bool active = false;
        bool gate = false;      // its key (or arpeggio step) is held
        bool fresh = true;      // module states were just cleared
        std::int32_t layer = 0; // wind 0..3
        std::int32_t note = 60;
        std::int32_t unisonIndex = 0;
        std::int32_t unisonCount = 1; // 1..4
        float velocity = 0.8f;
        float glidePitch = 60.0f; // sounding pitch in semitones
        float glideCoef = 1.0f;   // per-sample glide factor, 1 = none
        float noteRandom = 0.5f;  // drawn at each start
        float panOffset = 0.0f;
        float pitchOffset = 0.0f; // semitones
        float fade = 1.0f;        // output factor while fading out
        bool fading = false;
        std::int32_t silentSamples = 0;
        std::int64_t age = 0; // ageCounter at its last start; larger is newer
        double startBeat = 0.0;
        ModState mods[kMaxModules]{};
        float knobs[kMaxModules][kMaxKnobs]{}; // this sub-block's knobs after morphing
        float morph[kMaxMorphGroups]{};
        std::vector<float> delayLines[2]; // COMB and DELAY, by delay slot
        std::int32_t delayWrite[2]{};
        juce::Random random{24301};
    };

    struct LayerState
    {
        std::int32_t stack[kMaxStack]{}; // held notes of a MONO or LEGATO wind, oldest first
        std::int32_t stackCount = 0;
        float lastPitch = 60.0f;
        std::int32_t arpNotes[kMaxStack]{}; // in the order played
        float arpVelocities[kMaxStack]{};
        std::int32_t arpCount = 0;
        std::int32_t arpStep = 0;
        std::int32_t arpSounding = -1;
        double arpNext = 0.0;
        double arpOff = 0.0;
        bool arpRunning = false;
        juce::Random random{2577};
        float knobs[kMaxModules][kMaxKnobs]{}; // this chunk's knobs before morphing
        float frontScale[6]{};                 // per LFO DEST value 0..5
        float level = 0.0f;
        float peak = 0.0f;
        std::int32_t modeKey = -1;
        float levelNow = -1.0f;
        float panNow = 0.0f;
        float levelStep = 0.0f;
        float panStep = 0.0f;
        std::int32_t levelLeft = 0;
        std::int32_t panLeft = 0;
        float levelTarget = 0.0f;
        float panTarget = 0.0f;
        bool ramping = false;
        float levelRamp[kSubBlock]{};
        float panRamp[kSubBlock]{};
    };

    Engine();
    ~Engine();

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Message thread, never during process. prepare ends with reset.
    void prepare(double hostSampleRate);
    void reset();

    // Audio thread: one chunk of at most 64 samples.
    void process(const WindValues& values, juce::AudioBuffer<float>& out, const juce::MidiBuffer& midi,
                 const Transport& transport);

    // Notes and voices.
    void layerNoteOn(int layer, int note, float velocity);
    void layerNoteOff(int layer, int note);
    void noteOff(int note);
    Voice* findFreeVoice(int layer);
    void startVoice(Voice& voice, int layer, int note, float velocity, int unisonIndex, int unisonCount);

    // The arpeggiator of one wind for the next numSamples samples.
    void runArp(int layer, int numSamples);

    // Settings of the current chunk as the note routines and the arpeggiator
    // read them: per-wind values for the wind index clamped to 0..3, the
    // table's defaults while `params` is null.
    float windValue(int layer, int slot) const noexcept;
    int windInt(int layer, int slot) const noexcept; // truncated toward zero
    float sharedValue(int index) const noexcept;
    int voiceBudget(int layer) const noexcept; // Voices x Unison, 1..64
    int unisonCount(int layer) const noexcept; // 1..4

    // Per sub-block: the voice's module coefficients from its knobs (after
    // morphing), written into each module state's coef.
    void computeModuleCoefficients(Voice& voice, const CompiledLayer& layer);

    // Adds one voice's next numSamples (at most 16) into left and right:
    // renderLanes for the voice alone, then mixVoice.
    void renderVoice(Voice& voice, const CompiledLayer& layer, float* left, float* right, int numSamples,
                     double beat);

    // What a voice's output module left after each sample of a sub-block.
    struct VoiceOutput
    {
        float left[kSubBlock];
        float right[kSubBlock];
        float pan[kSubBlock];
    };

    // Runs the modules of up to eight voices of one wind (`lanes` of them,
    // all of `layer`) side by side over the next numSamples (at most 16),
    // each voice's outputs into the record its entry of `outputs` points
    // to. Each voice computes exactly what it computes alone.
    // `inputs` are the wind's inputs resolved with its front scales of this
    // chunk, or null to resolve them for this call.
    void renderLanes(Voice* const* voices, int lanes, const CompiledLayer& layer, int numSamples, double beat,
                     VoiceOutput* const* outputs, const ResolvedInputs* inputs = nullptr);

    // Adds a voice's rendered outputs, levelled and panned, into left and
    // right, and decides whether it has finished. The block processing mixes
    // the voices in voice order.
    void mixVoice(Voice& voice, const CompiledLayer& layer, const VoiceOutput& output, float* left,
                  float* right, int numSamples);

    // --- state, in the order of the engine record ---
    double sampleRate = 48000.0;
    // How the renderer runs the voices: up to laneWidth (1..8) of a wind side
    // by side, with the whole-lane vector steps (and the lanes' glide and the
    // four-sample mix) where they apply. Every setting gives the same bits;
    // tests compare them.
    std::int32_t laneWidth = kLanes;
    bool vectorSteps = true;
    // The lanes run in AVX2 registers where the CPU has them, else in SSE2;
    // both give the same bits (clear it to compare).
    bool avx2Lanes = avx2LanesAvailable();
    Voice voices[kNumVoices];
    VoiceOutput voiceOutputs[kNumVoices]{}; // this sub-block's, by voice
    ResolvedInputs windInputs[kNumWinds];   // this chunk's, by wind, once a voice of the wind renders
    bool windInputsMade[kNumWinds]{};
    std::int64_t ageCounter = 0;
    LayerState layers[kNumWinds];
    bool keyDown[128]{};
    bool sustained[128]{};
    bool pedal = false;
    bool holdWas = false;
    float bend = 0.0f;
    float wheel = 0.0f;
    float pressure = 0.0f;
    float expression = 1.0f;
    std::atomic<std::int64_t> noteOns{0};
    const float* params = nullptr;
    double beatPos = 0.0;
    double beat = 0.0;
    double beatsPerSample = 0.0;
    double seconds = 0.0;
    juce::SpinLock rackLock;
    const CompiledRack* pending = nullptr;
    const CompiledRack* live = nullptr;
    vorl::TapeEcho echo;
    vorl::SpaceReverb space;
    std::vector<float> mixL, mixR;
    std::vector<float> dryL, dryR;
    std::vector<float> filterL, filterR;
    juce::AudioBuffer<float>* toFilter = nullptr;
    bool toFilterOn[kNumWinds]{};
    float dcInL = 0.0f, dcInR = 0.0f, dcOutL = 0.0f, dcOutR = 0.0f;
    float gain = 1.0f;
    juce::SpinLock viewLock;
    float scope[kScopeSize]{};
    std::int32_t scopeWrite = 0;
    float peak = 0.0f;
    View view;
};

} // namespace vorl::freskavi
