#pragma once

// The plug-in processor: the object a host or the standalone application
// creates. It owns the 623 automatable parameters (the 619 rows of THE
// KARVELIN's table, then the pad's four axes), the undo history, THE
// KARVELIN's two engines, the wind engine with its rack and the compiled
// racks, and the values the last audio block used.
//
// Threads. Construction, destruction, `publish`, `pruneCompiled` and the
// 33 ms timer run on the message thread. The audio thread enters only through
// `prepareToPlay` and `processBlock` (AudioBlock.cpp); it never allocates,
// logs or touches files, and the only locks it meets are the wind engine's
// rack and display locks and the ferry's shore lock, which it only tries.
// Values cross to the audio thread as the parameters' atomic raw values, as
// compiled racks handed over under `windEngine.rackLock` and as shores handed
// over under `ferry.lock`; they cross back as `blockValues` (relaxed atomics)
// with the plain time stamp `blockValuesMs`.
//
// The members are open in the manner of the engines' records: the editor and
// its views read `params`, `rawValues`, `blockValues`, `blockValuesMs`,
// `lfoShown`, `diceRequest`, `undoManager` and `parameters` directly and set
// the three hooks, and the editor's sample loading writes `sampleCache`.
// Their declaration order is also the order of construction; the destructor
// undoes it (see the .cpp).

#include "engines/freskavi/Engine.h"
#include "engines/freskavi/Rack.h"
#include "engines/freskavi/RackCompiler.h"
#include "engines/freskavi/Sample.h"
#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/Engine.h"
#include "engines/karvelin/Params.h"
#include "plugin/UndoNames.h"
#include "plugin/marola/Ferry.h"
#include "plugin/midi/MidiMap.h"
#include "plugin/pad/PadEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class VorlKarvelinProcessor final : public juce::AudioProcessor, public juce::Timer
{
public:
    static constexpr int kNumParams = vorl::karvelin::kNumParams; // the table's rows
    static constexpr int kNumPadAxes = 4;
    static constexpr int kNumHostParams = kNumParams + kNumPadAxes;
    static constexpr int kNumWindValues = vorl::freskavi::kNumWindParams;
    static constexpr int kChunk = 64; // samples per control chunk
    static constexpr int kFilteredMidiBytes = 8192;
    static constexpr int kChunkMidiBytes = 4096;
    static constexpr int kTimerMs = 33;

    using ValueArray = vorl::karvelin::Engine::ValueArray;
    using WindValues = vorl::freskavi::Engine::WindValues;

    VorlKarvelinProcessor();
    ~VorlKarvelinProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    // The product's own editor, when the editor library has installed its
    // maker (the plug-in's entry point does); a processor built without it
    // (the engine and processor tests) shows the framework's generic editor.
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    using EditorMaker = juce::AudioProcessorEditor* (*)(VorlKarvelinProcessor&);
    static inline std::atomic<EditorMaker> editorMaker{nullptr};
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    void timerCallback() override;

    // Rack publishing (RackPublishing.cpp), message thread. `publish`
    // compiles the current `rack` with its samples and hands it to the audio
    // side; `pruneCompiled` frees the compiled racks the audio side has left.
    void publish();
    void pruneCompiled();

    // A stored shore of the crossing, in plain values (Crossing.cpp).
    struct Shore
    {
        juce::String name;
        ValueArray values{};
    };
    using Shores = std::array<std::optional<Shore>, vorl::marola::kNumShores>;

    // Message thread: `shores` becomes a copy of `newShores`, and slots 1..7
    // are handed to the audio side in knob space (slot 0 stands for the
    // knobs and is never handed over).
    void putShores(const Shores& newShores);

    // The layout of the 623 parameters (ParameterLayout.cpp).
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // The display text of a real-valued table row `index` at plain value `v`.
    static juce::String valueText(int index, float value);

    // The display text of a MIDI link's target (MidiTargets.cpp): an action's
    // name, "WXYZ X" for a pad axis, a parameter's name in capitals; empty for
    // anything else.
    juce::String describeMidiTarget(int target) const;

    // Whether the channel filter lets an event through: `channel` 0 takes
    // every channel, 1..16 only that one; program changes pass only while
    // `programChanges` is on; events that are not channel messages always
    // pass. An event must have at least one byte.
    static bool passesChannelFilter(const juce::uint8* data, int size, int channel,
                                    bool programChanges) noexcept;

    // --- sound operations, programs and the plug-in state ---
    // (SoundOperations.cpp, PluginState.cpp)
    //
    // Each operation is one named transaction of `undoManager`; the caller
    // makes the change and then adds the steps for what the parameters cannot
    // carry themselves. A host may call the state functions and
    // `setCurrentProgram` on a thread of its own: everything these touch
    // besides the parameters (rack, variations, preset identity, sample cache,
    // compiled racks) is changed only under `soundLock`, which the editor and
    // the timer take too, and `onRepaint` is then posted to the message
    // thread. The parameter tree and the undo history are not thread-safe
    // (the tree's own timer writes its nodes through the undo manager on the
    // message thread), so from any other thread these calls change the sound
    // at once and leave the tree and the history to `finishHostCalls` on the
    // message thread; until then the state is answered from the tree that
    // waits there.

    // A take of the winds: only entries 413..618 of `values` are applied.
    struct Variation
    {
        ValueArray values{};
        vorl::freskavi::Rack rack;
    };
    using Variations = std::array<std::optional<Variation>, 8>;

    // The loaded preset's identity.
    struct Held
    {
        juce::String presetName{"INIT"};
        int factory = 0;
    };

    // The RANDOM dock's remembered sounds: the one before its last roll and
    // the rolled one kept beside it.
    struct PreRoll
    {
        std::optional<ValueArray> values;
        std::optional<Held> held;
        std::optional<vorl::freskavi::Rack> rack;
        vorl::freskavi::Rack rolledRack;
        ValueArray rolledValues{};
        juce::String rolledName{"INIT"};
        int rolledFactory = 0;
    };

    void setValues(const ValueArray& values, const juce::String& name);
    // The values alone, as `setValues` writes them, with no transaction.
    void writeValues(const ValueArray& values);
    void loadFactoryPreset(int index);
    void toggleHold();
    void selectVariation(int slot);
    void addRackStep(const vorl::freskavi::Rack& before, const vorl::freskavi::Rack& after);
    void addVariationsStep(const Variations& before, int beforeCurrent);
    void addHeldStep(const Held& before);

    // --- rack, module, shore and preset-file operations of the editor ---
    // (RackOperations.cpp, ShoreSteps.cpp, PresetFiles.cpp), message thread.
    //
    // A one-shot rack edit runs `changeRack` (one named step, nothing when the
    // rack is unchanged). A drag runs `setRackLive` / `setMorphRangeLive` on
    // every move, which publish but record nothing, and `commitRack` once at
    // the end with the rack copied at its start. Racks compare whole: a NaN
    // morph range never compares equal, so such a rack always counts as
    // changed. The queries answer -1 or 0 for whatever does not exist.
    void setParameterPlain(int index, float value);
    void changeRack(const vorl::freskavi::Rack& next, const juce::String& label);
    void setRackLive(const vorl::freskavi::Rack& next);
    void commitRack(const vorl::freskavi::Rack& before, const juce::String& label);
    int boundParameter(int wind, int module, int knob) const;
    float getModuleValue(int wind, int module, int knob) const;
    void setMorphRangeLive(int wind, int module, int knob, int group, float amount);
    float getParamMorph(int index, int group) const;
    // One named step that puts `next` as the shores: adding it applies it.
    // The same slots again still make a step.
    void changeShores(const Shores& next, const juce::String& label);
    // The RESET of SHORES, inside the caller's open transaction: a step that
    // empties the eight slots when added; its undo puts them back.
    void addShoresResetStep();
    // The user's Music folder / "Keloran Works" / "VORL KARVELIN" / "Presets";
    // not created here.
    static juce::File getUserPresetFolder();
    // The 619 plain values of a preset file of this product ("VORL_KARVELIN")
    // or of FRESKAVI ("VORL_FRESKAVI"); nothing for any other file.
    std::optional<ValueArray> filePresetValues(const juce::File& file) const;

    // A preset file's tree: this product's or FRESKAVI's, read as a regular
    // file within the map reader's size cap and through the text gate; an
    // invalid tree for anything else.
    static juce::ValueTree readPresetTree(const juce::File& file);
    // The 619 plain values of such a tree, as `filePresetValues` reads them.
    static std::optional<ValueArray> presetTreeValues(const juce::ValueTree& tree);

    // The sound's tree (parameters, pad, identity, rack, variations): the
    // state block's core and the tree of user preset files.
    juce::ValueTree makeStateTree();

    // The variation slots of a VARIATIONS node, each slot starting from
    // `base` (its stored rows replace those), and the current slot, clamped
    // to 0..7; a node without slots gives eight empty ones and slot 0.
    struct StoredVariations
    {
        Variations slots;
        int current = 0;
    };
    static StoredVariations readVariations(const juce::ValueTree& slotsTree, const ValueArray& base);

    // The present plain values of the 619 table parameters.
    ValueArray presentValues() const;

    // Calls `onRepaint` now on the message thread, else posts it there.
    void repaint();

    // Message thread: what a host's state read or program selection on
    // another thread left for it: the read state becomes the parameter tree
    // (the history is cleared), a program load becomes its undo step, and the
    // host hears the values of the program it chose. Posted by those calls;
    // the timer runs it too.
    void finishHostCalls();

    // --- RANDOM and RESET (Dice.cpp, Reset.cpp), message thread ---
    //
    // `rollDice` is one RANDOM roll as one named step ("RANDOM  " and the
    // keys): THE KARVELIN's dice over the parts named, with "WINDS" the
    // winds' dice over their front sections and with "RACK" the knobs of the
    // winds' free modules; `layer` is the wind in view (0..3), or -1 for
    // THE KARVELIN's page, where only sounding winds roll. Before the first
    // roll (and when rolling from the before-roll sound) the sound is kept in
    // `preRoll`; the roll itself is kept beside it. Returns the step's label.
    //
    // `switchOriginal` swaps between the roll and the before-roll sound as
    // one step ("ORIGINAL" or "BACK TO RANDOM"), taking the roll with any
    // edits made to it since; nothing without a before-roll sound.
    //
    // `applyReset` puts the parts named back to their defaults as one step
    // ("RESET  " and the keys it acted on): THE KARVELIN's part keys by the
    // table's parts (never HOLD); LAYERS every layer value and the default
    // rack; RACK the default patch and MORPH no reaches for each wind in
    // focus (`layer` 0..3, or -1 for all four); SHORES empties the shores.
    // Returns the keys acted on (SHORES left out when no shore is set); no
    // step when nothing would change.
    //
    // `diceBlockOf` is the wind value block the roll works on: the winds'
    // rows as they are, the shared entries from THE KARVELIN's rows.
    juce::String rollDice(const juce::StringArray& keys, float amount, int layer);
    void switchOriginal();
    juce::StringArray applyReset(const juce::StringArray& keys, int layer);
    static WindValues diceBlockOf(const ValueArray& values);

    // --- the timer's MIDI work and lane recording ---
    // (MidiActions.cpp, LaneRecording.cpp; message thread)
    //
    // `runMidi` links and saves a learned link, gives MIDI learn's hints and
    // carries out program changes and the MIDI actions the audio side posted;
    // `recordTick` writes recorded lane steps; `toggleRecord` starts, stops
    // or moves the recording of lane 0..3 (any other value only stops);
    // `destForParam` is the lane destination row of a parameter, or -1.
    // Status texts go to `onSay` when it is set. `hintClock` (empty: the
    // millisecond counter) and `learnHost` (detect: ask the framework) let
    // tests set the time and the host the hints see.
    enum class LearnHost
    {
        detect,
        standalone,
        live,
        other
    };
    void runMidi();
    void recordTick();
    void toggleRecord(int lane);
    static int destForParam(int index);
    // SEND TO LANE (SendToLane.cpp): makes parameter `index` lane `lane`'s
    // destination as one named step, with an AMOUNT that is heard, a figure
    // to start from on empty steps and SEQ on; then says so and shows the
    // lane. A lane is refused its own AMOUNT; an index no lane can play and a
    // lane outside 0..3 change nothing.
    void sendToLane(int index, int lane);
    std::function<juce::uint32()> hintClock;
    LearnHost learnHost = LearnHost::detect;

    // --- members, in declaration (and construction) order ---

    std::function<void(int)> onShowLane;
    std::function<void()> onRepaint;
    std::function<void(const juce::String&)> onSay;
    // Opens the standalone application's audio and MIDI device settings: set
    // by the standalone application's holder for as long as it holds this
    // processor, empty in a plug-in host.
    std::function<void()> showDeviceSettings;

    juce::UndoManager undoManager{30000, 50};
    juce::AudioProcessorValueTreeState parameters;

    std::array<juce::RangedAudioParameter*, kNumParams> params{};
    std::array<std::atomic<float>*, kNumParams> rawValues{};
    ValueArray mainValues{};
    std::array<std::atomic<float>, kNumParams> blockValues{};
    std::array<std::atomic<float>, 4> lfoShown{};
    std::atomic<juce::uint32> blockValuesMs{0}; // 0: views show rawValues until the first block
    double lfoBeat = 0.0;

    vorl::karvelin::Engine mainEngine;
    vorl::freskavi::Engine windEngine;
    WindValues windValues{};
    juce::AudioBuffer<float> windOut;
    juce::AudioBuffer<float> windToFilter;
    juce::MidiBuffer windMidi;
    std::vector<int> windModParams;

    vorl::freskavi::Rack rack;
    std::vector<std::unique_ptr<vorl::freskavi::CompiledRack>> compiledRacks; // newest last
    std::map<juce::String, vorl::freskavi::SamplePtr> sampleCache; // by full path; null: unreadable
    int focusLayer = 0;
    int shownPage = -1;
    int currentVariation = 0;
    Variations variations;

    vorl::karvelin::Engine secondEngine;
    juce::AudioBuffer<float> secondBuffer;
    ValueArray secondValues{};
    ValueArray secondKnobs{};
    bool crossingLive = false;
    float lastCrossWeight = 0.0f;
    juce::MidiBuffer karvelinMidi;
    double sampleRate = 48000.0;
    int recLane = -1;
    int recKnob = -1;
    int recStep = -1;
    float recStart = 0.0f;
    vorl::marola::Ferry ferry;
    Shores shores;

    ValueArray knobPositions{};
    ValueArray mainKnobs{};

    juce::String presetName{"INIT"};
    int factory = 0;
    PreRoll preRoll;
    bool preRollShown = false;
    juce::Random random;
    std::unique_ptr<vorl::MidiMap> midiMap; // never empty after construction
    std::atomic<int> midiChannel{0};        // 0: every channel, else 1..16
    std::atomic<int> outChannel{1};
    std::atomic<bool> programChange{true};
    std::atomic<bool> midiThru{false};
    juce::MidiBuffer filteredMidi;

    // The XY pad engine, made in the constructor from `makePadSetup`
    // (PadSetup.cpp) and deleted first in teardown, while the parameter tree
    // still exists. The audio block stores the tempo, song position and follow
    // flag into it once per block; its tick only tries `soundLock`.
    std::unique_ptr<vorl::pad::Engine> pad;
    vorl::pad::Engine::Setup makePadSetup();

    bool diceRequest = false;

    // Guards the message-thread state against hosts calling from another
    // thread (see above). Recursive; never taken by the audio thread.
    juce::CriticalSection soundLock;

private:
    struct RepaintPoster final : juce::AsyncUpdater
    {
        explicit RepaintPoster(VorlKarvelinProcessor& p) : processor(p) {}
        void handleAsyncUpdate() override;
        VorlKarvelinProcessor& processor;
    };
    RepaintPoster repaintPoster{*this};

    struct HostCallsPoster final : juce::AsyncUpdater
    {
        explicit HostCallsPoster(VorlKarvelinProcessor& p) : processor(p) {}
        void handleAsyncUpdate() override { processor.finishHostCalls(); }
        VorlKarvelinProcessor& processor;
    };
    HostCallsPoster hostCallsPoster{*this};

    // A program load made on a host's thread, still to be recorded: its name
    // and what it changed from (the first of several loads in a row).
    struct ProgramStep
    {
        juce::String name;
        Held held;
        vorl::freskavi::Rack rack;
        Variations variations;
        int current = 0;
    };

    // Under `soundLock`: a read state waiting to become the parameter tree,
    // and a program load waiting to be recorded (never both).
    juce::ValueTree pendingTree;
    std::optional<ProgramStep> pendingStep;

    // The parameters a host's program selection moved: the message thread
    // announces their present values to the host once the host's call has
    // returned (`announceProgram`, run after `finishHostCalls` and by the
    // timer).
    //
    // When a VST3 host called from a thread of its own, the wrapper keeps the
    // notices of that load and hands them out with the next block, also after
    // the host has set one of them again; so the next audio block repeats the
    // present values (`blockToHear`), after its own parameter changes have
    // been applied. The message thread is not the host's thread there: it
    // waits for that block (`blockRepeats`; at most `kNoBlockMs` when no
    // block comes), so that an edit the host handed to the plug-in with the
    // block is not answered with the program's value.
    //
    // A parameter set by anyone but the program load before the announcement
    // has run loses its mark (`unmarkOnChange`), and every parameter does
    // when a state is read: the host knows that value, and an older one must
    // not reach it.
    static constexpr juce::uint32 kNoBlockMs = 500;
    std::array<std::atomic<bool>, kNumParams> hostToHear{};
    std::array<std::atomic<bool>, kNumParams> blockToHear{};
    std::atomic<bool> blockRepeats{false};
    std::atomic<bool> announcing{false};
    std::atomic<juce::uint32> announceFrom{0};
    std::atomic<std::thread::id> repeatingThread{}; // the block's repeat, while it runs
    static_assert(std::atomic<std::thread::id>::is_always_lock_free);

    struct UnmarkOnChange final : juce::AudioProcessorParameter::Listener
    {
        explicit UnmarkOnChange(VorlKarvelinProcessor& p) : processor(p) {}
        void parameterValueChanged(int parameterIndex, float) override;
        void parameterGestureChanged(int, bool) override {}
        VorlKarvelinProcessor& processor;
    };
    UnmarkOnChange unmarkOnChange{*this};

    // The tree and history part of `finishHostCalls`; `announceProgram`
    // tells the host, with no lock held.
    void takeHostCalls();
    void announceProgram();

    void adoptPendingTree();
    void applyStoredValues(const juce::ValueTree& tree);
    juce::ValueTree withPresentValues(const juce::ValueTree& tree);
    void repeatValuesToHost() noexcept;

    bool prepared = false; // processBlock renders silence until the first prepareToPlay

    // One block's crossing (Crossing.cpp): whether the second engine runs,
    // and its crossfade weight from `w0` at the block's start to `w` at its
    // end.
    struct Crossing
    {
        bool second = false;
        float w = 0.0f;
        float w0 = 0.0f;
    };
    Crossing cross(int numSamples, int numChannels, double bpm, double ppq, bool follow) noexcept;
    void primeSecond() noexcept;
    void renderSecond(juce::AudioBuffer<float>& chunk, int s0, int numSamples, const Crossing& crossing,
                      const vorl::karvelin::Transport& transport) noexcept;

    // The processor LFOs (Lfos.cpp): the block's start, each chunk's offsets
    // before the engines, and the beat after them.
    bool startLfos(bool hosted, bool playing, double ppq) noexcept;
    void lfoChunk(bool second, int beatsPerBar) noexcept;
    void advanceLfos(int numSamples, bool hosted, bool playing, double safeBpm) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VorlKarvelinProcessor)
};
