#pragma once

// THE KARVELIN engine: 32 voices rendered at twice the output rate and brought
// down by two half-band decimators, four step lanes (ZED OVIDE), and an
// effects chain into which the winds' outputs are mixed.
//
// The processor owns two engines (the second sounds the far side of a
// crossing) and drives each on the audio thread once per chunk of at most 64
// samples through `process`. Everything an engine hears arrives as a value
// array of 619 plain values, a chunk of MIDI, a transport record and the wind
// buffers the processor points it at before each chunk.
//
// The record is deliberately open: the processor reads and writes several
// fields directly (the wind pointers, `windMod`, the recording atomics and the
// record ring, and the whole note state when it primes the second engine for
// a crossing), and the view snapshot copies the rest without a lock.
//
// Threads: construction, `prepare` and the destructor run on the message
// thread; `copyView` and the record ring's reader run there too. Everything
// else, `reset` included, runs on the audio thread and never allocates.
//
// The member functions live in separate files by concern: the frame here and
// in Engine.cpp, notes and voice allocation in Notes.cpp, the lanes, block
// processing, view snapshot, voice rendering and effects chain in files of
// their own.

#include "engines/karvelin/HalfBand.h"
#include "engines/karvelin/Params.h"
#include "engines/karvelin/View.h"
#include "engines/karvelin/Voice.h"
#include "engines/karvelin/VoiceDsp.h"
#include "engines/suite/SpaceReverb.h"
#include "engines/suite/TapeEcho.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

namespace vorl::freskavi
{
struct Tables;
}

namespace vorl::karvelin
{

// What the processor knows of the host's transport, one record per chunk.
struct Transport
{
    bool hosted = false;          // false in the standalone application
    bool playing = false;         // the host plays and reports a position
    double bpm = 120.0;           // 1 or less counts as 120
    double ppq = 0.0;             // quarter-note position of the chunk's first sample
    std::int32_t beatsPerBar = 4; // below 2 counts as 1
};

class Engine
{
public:
    using Voice = karvelin::Voice;
    using HalfBand = karvelin::HalfBand;
    using ValueArray = std::array<float, kNumParams>;

    static constexpr int kNumVoices = 32;
    static constexpr int kNumLanes = 4;
    static constexpr int kMaxSteps = 32;
    static constexpr int kBlock = 16;             // output samples per control block
    static constexpr int kOverBlock = 2 * kBlock; // internal samples per control block
    static constexpr int kRecordSlots = 64;
    static constexpr int kScopeSize = 4096;
    static constexpr std::int64_t kNoStep = std::numeric_limits<std::int64_t>::min();

    // The VOICES choices.
    enum Mode : std::int32_t
    {
        modeMono = 0,
        modeLegato,
        modePoly2,
        modePoly4,
        modePoly8,
        modePoly16,
        modePoly32,
        modeUnison
    };

    // One step lane.
    struct Lane
    {
        std::int64_t stepCount = kNoStep; // absolute step in force; kNoStep takes a new one
        std::int32_t step = 0;            // position 0..31 chosen by DIRECTION
        float target = 0.0f;
        float slideFrom = 0.0f;
        float slideTo = 0.0f;
        bool slide = false;
        std::int32_t ratchets = 1;
        std::int32_t ratchet = 0;
        float out = 0.0f;    // raw output 0..1
        float smooth = 0.0f; // output as applied to the destination
        float flash = 0.0f;
        float mutation[kMaxSteps]{};
        juce::Random random;
        std::int64_t lastCycle = 0;
    };

    // A played note turned into a step value, waiting for the processor's
    // timer to write it into LANE lane STEP step.
    struct LaneRecord
    {
        std::int32_t lane = 0;
        std::int32_t step = 0;
        float value = 0.0f;
    };

    Engine();
    ~Engine();

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Message thread. Sizes every buffer for `rate` (at least 8000; NaN and
    // infinities give 8000), builds the read-only tables the audio thread
    // reads, then resets.
    void prepare(double rate, int maximumBlockSize);

    // Silences the engine and empties the lanes; settings the processor
    // primes, the layer meter and the recording state survive, while the
    // scope, the output peak and the glow are cleared.
    void reset() noexcept;

    // ---- Notes and voice allocation (Notes.cpp) ---------------------------

    // A key went down; a velocity of 0 or less is a key release.
    void noteOn(int note, float velocity) noexcept;
    // A key went up.
    void noteOff(int note) noexcept;
    // Starts a silent voice or retargets a sounding one, restarting its
    // envelopes either way.
    void startVoice(Voice& voice, int note, float velocity, int group, int unisonIndex, int unisonCount,
                    bool glideStart) noexcept;
    // Plays `note` on the first voices, as MONO, LEGATO and UNISON do; `fresh`
    // means no legato connection to the note before.
    void monoTo(int note, float velocity, bool fresh) noexcept;

    // Gives a voice a new note without touching its pitch, phases or envelopes.
    void retarget(Voice& voice, int note, float velocity, int group, int unisonIndex,
                  int unisonCount) noexcept;
    // ENV 1 and ENV 3 from zero, ENV 2 from where it stands: the strike of a
    // note start and of a lane's TRIG.
    static void restartEnvelopes(Voice& voice) noexcept;
    // Gate off, every running envelope into release; the renderer ends it.
    static void releaseVoice(Voice& voice) noexcept;
    // Some voice is active and gated.
    bool anyVoiceSounding() const noexcept;

    // Record ring. The audio thread is the only writer, the processor's timer
    // the only reader. A full ring drops the entry and returns false.
    bool pushRecord(const LaneRecord& record) noexcept;
    // Takes up to `maximum` waiting entries, oldest first; returns how many.
    int popRecords(LaneRecord* destination, int maximum) noexcept;
    int recordsWaiting() const noexcept { return recordFifo.getNumReady(); }

    // ---- Lanes (Lanes.cpp) -------------------------------------------------

    // The step position 0..31 of step `stepCount` for a DIRECTION and LENGTH.
    static std::int32_t lanePosition(std::int32_t direction, std::int64_t stepCount, std::int32_t length,
                                     std::int32_t lane) noexcept;

    // ---- Block processing (Process.cpp) ------------------------------------

    // Renders one chunk into `output` (replacing it), playing `midi` into the
    // voices. Audio thread; only after prepare.
    void process(const ValueArray& valueArray, juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi,
                 const Transport& transport) noexcept;

    // ---- View snapshot -------------------------------------------------------

    // Message thread, no lock.
    void copyView(View& view) const noexcept;

    // Audio thread (and reset): publishes the lanes, meters, voice counts
    // and glow for copyView. `voicesActive` false tells that no voice is
    // active, so none need be counted.
    void publishView(bool voicesActive = true) noexcept;

    // ---- Voice rendering (VoiceRender.cpp) ---------------------------------

    // Adds `n` internal-rate samples of `voice` into overL and overR.
    void renderVoice(Voice& voice, const ValueArray& blockValues, const float* pitchOffsets, float amp,
                     float pan, int n) noexcept;
    // renderVoice in two halves, so that several voices can run side by side:
    // stageVoice works out the voice's settings for the block and queues it
    // (a full queue is rendered at once); flushVoices renders what is queued.
    // Every voice staged for a control block is in overL and overR, and its
    // own state (phases, envelopes, `active`) is up to date, only after
    // flushVoices.
    void stageVoice(Voice& voice, const ValueArray& blockValues, const float* pitchOffsets, float amp,
                    float pan, int n) noexcept;
    void flushVoices() noexcept;

    // ---- Effects chain (Chain.cpp) -----------------------------------------

    // One control block of at most 16 samples, in place.
    void effects(const ValueArray& blockValues, float* left, float* right, int count, double bpm) noexcept;

    // ---- Idle (Process.cpp) --------------------------------------------------

    // The level under which THE KARVELIN counts as silent: 1e-7, about -140 dB.
    static constexpr float kSilence = 1.0e-7f;

    // With no voice active (the caller has looked), true when a control
    // block of `count` samples at `blockOffset` can be skipped: the winds'
    // buffers bring nothing of kSilence or more, and every memory of the
    // decimators and of the chain's sections that run is below kSilence.
    bool silentBlock(const ValueArray& blockValues, int count) const noexcept;
    // Clears what the decimators and the chain still hold below kSilence, as
    // reset does, so the first block that sounds again starts from there.
    void enterIdle() noexcept;
    // Silent TAPS lines, write position and feedback memories.
    void clearTaps() noexcept;

    // ---- Frame ---------------------------------------------------------------

    double sampleRate = 48000.0;
    double internalRate = 96000.0;
    std::int32_t blockSize = 512;

    Voice voices[kNumVoices];
    std::int32_t activeVoices = 0;
    std::uint64_t voiceStamp = 0;

    std::int32_t noteStack[kNumVoices]{}; // mono modes' held keys, oldest first
    std::int32_t noteCount = 0;
    bool keyHeld[128]{};
    float keyVelocity[128]{};
    bool pedal = false;
    bool holdWasOn = false;
    float pitchBend = 0.0f;
    float modWheel = 0.0f;
    std::int32_t lastMode = -1;
    std::int32_t lastUnison = -1;
    std::atomic<std::int64_t> noteOnCount{0};
    const ValueArray* values = nullptr;
    float lastNote = 60.0f;

    // The knob position of a CUTOFF of 60 Hz: the wheel may pull CUTOFF down
    // that far and no further. Set by prepare.
    float wheelCutFloor = 0.0f;

    Lane lanes[kNumLanes];
    double beat = 0.0;
    double blockBeat = -1.0;
    bool lanesRunning = false;

    std::atomic<std::int32_t> recordLane{-1};
    std::atomic<std::int32_t> recordBase{-1};
    juce::AbstractFifo recordFifo{kRecordSlots};
    LaneRecord records[kRecordSlots];

    // Idle skip. While a block is silent (silentBlock) process writes silence
    // and runs only what moves on silence: the MIDI, the lanes, the knob maps
    // of values that moved, the glides and fades of the chain (chain::idle);
    // the voices' bus, the decimators and the chain's sample work are
    // skipped. A note, or anything of kSilence or more from the winds, ends
    // it in the same block. `idleSkip` false renders every block in full, for
    // the tests and benchmarks that compare the two.
    bool idleSkip = true;
    bool idle = false;          // the last control block was skipped
    std::int32_t tapsQuiet = 0; // samples since TAPS wrote kSilence or more, up to the line length

    // The knob positions of the movable values of the last chunk and their
    // plain values back, so that a value nothing moves costs no power or log.
    struct KnobMemo
    {
        std::uint32_t bits = 0; // the value's bit pattern
        bool known = false;
        float base = 0.0f;  // toModKnob of the value
        float plain = 0.0f; // fromModKnob of base
    };
    KnobMemo knobMemo[kNumParams];
    float knobBase[kNumParams]{}; // the chunk's knob positions, from knobMemo

    // The last control block's modulated values (modValues, and what it left
    // in windMod), kept while nothing they follow from moves: the value array
    // (lastValues, the last chunk's), the lanes' outputs, the wheel and the
    // snapping of pitches. A silent engine whose lanes stand still maps no
    // knob twice. reset forgets them.
    struct SettledMod
    {
        bool valuesKnown = false; // lastValues holds a chunk's array
        bool known = false;       // modValues follows from the fields below
        bool snapped = false;
        std::uint32_t wheel = 0;           // modWheel's bits
        std::uint32_t smooth[kNumLanes]{}; // the lanes' outputs, as bits
    };
    SettledMod settled;
    ValueArray lastValues{};
    ValueArray modValues{};
    // The same for the master gain of OUT.
    std::uint32_t outputGainBits = 0;
    bool outputGainKnown = false;
    float outputGainValue = 1.0f;

    std::vector<float> overL, overR; // one control block of voices at the internal rate
    // The wavetables WAVE 3 and WAVE 4 read, set by prepare; until then the
    // voices render nothing rather than build the set on the audio thread.
    const freskavi::Tables* waveTables = nullptr;
    VoiceBatch voiceBatch; // voices staged for rendering
    HalfBand halfBandL, halfBandR;

    // Effects chain state.
    float highPassState[2][2]{}; // per channel
    float heatState[2][2]{};     // per channel
    float heatAmount = 0.0f;
    float holdCounter = 0.0f;
    float holdLeft = 0.0f;
    float holdRight = 0.0f;
    std::vector<float> tapsLeft, tapsRight;
    std::int32_t tapsWrite = 0;
    float tapTimes[3]{};
    float tapsLow[2]{};
    float tapsFade = -1.0f;
    float ownLevel = -1.0f;
    FilterState toFilterState[2]; // the winds' TO FILTER path, left and right
    float toFilterCutoff = -1.0f;
    float echoFade = -1.0f;
    float spaceFade = -1.0f;
    std::vector<float> fxWetLeft, fxWetRight;
    float widthNow = -1.0f;
    float outGain = 1.0f;
    float dcState[2][2]{}; // per channel: previous input, previous output

    TapeEcho echo;
    SpaceReverb space;

    std::vector<float> scratch[4];

    // The scope ring is read by copyView while process writes it, hence
    // atomics; every access is relaxed.
    std::atomic<float> scope[kScopeSize]{};
    std::atomic<std::int32_t> scopeWrite{0};
    // Zeros written last in a row, up to kScopeSize: at kScopeSize the whole
    // ring holds silence and an idle block only moves the write position.
    std::int32_t scopeZeros = 0;
    float outPeak = 0.0f;
    float glow = 0.0f;
    std::int32_t laneLength[kNumLanes]{16, 16, 16, 16};
    bool hold = false;
    float layerMeter = 0.0f;
    ViewShare shown; // what process last published for copyView
    // The step offsets last published, so that offsets that stand still are
    // not stored again; shownMutationKnown false publishes them whatever they hold.
    float shownMutation[kNumLanes][kMaxSteps]{};
    bool shownMutationKnown = false;

    const float* windMain[2]{nullptr, nullptr};
    const float* windToFilter[2]{nullptr, nullptr};
    std::int32_t blockOffset = 0;
    float windMod[kNumParams]{};

private:
    // Value `index` of the current array, truncated toward zero; 0 for a
    // value that is not a number. Only while `values` is set.
    int valueInt(int index) const noexcept;
    float value(int index) const noexcept { return (*values)[static_cast<std::size_t>(index)]; }
    bool polyMode() const noexcept;
    void recordKey(int note) noexcept;
    void playPoly(int note, float velocity) noexcept;
    void releaseGroup(int group) noexcept;
    void removeFromStack(int note) noexcept;
};

} // namespace vorl::karvelin
