#pragma once

// The MIDI map: every MIDI link of the product, i.e. which controller, note or
// NRPN on which channel moves which parameter or fires which MIDI action, with
// its range, direction, mode and pick-up.
//
// There are two layers of links with the same layout: the user's own (made by
// MIDI learn or read from the map file) and those of a loaded controller map.
// A layer is a set of tables indexed by (channel - 1) x 128 + number for
// controllers and notes, plus 128 NRPN slots. Tables hold target + 1, so 0 is
// "no link"; a target is an index into `params` (0..622) or a MIDI action
// 100000 + n.
//
// Threads. The processor's audio block calls `processMidi` once per block on
// the audio thread. It reads the tables, keeps its own plain state (last
// controller values, pick-up, NRPN selection) and writes only a few atomics of
// its own: counters, the disarming of `learnTarget`, and the slots the timer
// takes (`pendingLearn`, `pendingAction`, `pendingProgram`). It sets linked
// parameters with host notification. Everything that rewrites the tables runs
// on the message thread: the file reader, forgetting, controller maps, and the
// link a learn produced, which the audio step only posts and `performLearned`
// makes. With a single writing thread no link is lost or made twice. Every
// table entry is an atomic int, published in an order that never shows the
// audio thread half a link (a word before its target, a slot's key last).

#include "engines/karvelin/ParamIndex.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

namespace vorl
{

class MidiMap
{
public:
    static constexpr int kNumChannels = 16;
    static constexpr int kNumEntries = kNumChannels * 128; // (channel, number) pairs
    static constexpr int kNumNrpnSlots = 128;
    static constexpr int kFirstAction = karvelin::param::kFirstMidiAction; // target of MIDI action 0
    static constexpr int kNumActions = 9;

    // Settings word: mode in bits 0-2, invert bit 3, pick-up bit 4, min in
    // bits 8-19 and max in bits 20-31 (each x 4095). 0 reads as the defaults.
    static constexpr std::uint32_t kDefaultWord = 0xfff00000u;

    enum Mode : int
    {
        absolute = 0,
        relativeTwos = 1,
        relativeOffset = 2,
        relativeSignbit = 3,
        fourteenBit = 4
    };

    enum class Source : int
    {
        cc = 0,
        note = 1,
        nrpn = 2
    };

    struct Link
    {
        int channel = 1;
        int number = 0;
        int target = 0;
        Source source = Source::cc;
        int mode = absolute;
        float min = 0.0f;
        float max = 1.0f;
        bool invert = false;
        bool pickup = false;
        bool fromControllerMap = false;
    };

    struct Job
    {
        juce::String name;
        int target = 0;
    };

    struct NrpnSlot
    {
        std::atomic<int> key{0}; // ((channel << 14) | number) + 1; 0: free
        std::atomic<int> target{0};
        std::atomic<int> word{0};
    };

    struct Layer
    {
        std::array<std::atomic<int>, kNumEntries> cc{};
        std::array<std::atomic<int>, kNumEntries> note{};
        std::array<std::atomic<int>, kNumEntries> ccWord{};
        std::array<NrpnSlot, kNumNrpnSlots> nrpn{};
    };

    // A settings word unpacked.
    struct Settings
    {
        int mode = absolute;
        bool invert = false;
        bool pickup = false;
        float min = 0.0f;
        float max = 1.0f;
    };

    // `targets`: the parameters a link may name by index; null entries are
    // never acted on.
    MidiMap(std::vector<juce::RangedAudioParameter*> targets, juce::String productName);

    static int entryIndex(int channel, int number) noexcept { return (channel - 1) * 128 + number; }
    static Settings unpack(std::uint32_t word) noexcept;

    // The audio-side step over the block's MIDI (after the channel filter).
    // Reads the buffer and leaves it unchanged; allocates nothing and takes no
    // lock of its own.
    void processMidi(const juce::MidiBuffer& midi) noexcept;

    // Makes (or moves) a user link: removes every other link to `target` in
    // both layers, then links the control; a user controller link also
    // replaces the controller map's on that controller. Message thread. A
    // channel outside 1..16, a number outside the source's range or a
    // negative target changes nothing.
    void linkUser(Source source, int channel, int number, int target);

    // Message thread (the timer's MIDI work): makes the link the audio step
    // learned, if one waits, and only then publishes it in `lastLearned`.
    // Returns whether a link was made.
    bool performLearned();

    // --- The map file, the listing and the descriptions (MidiMapFile.cpp).
    // Message thread. "MIDI Map.xml" holds the `MIDI_MAP` tree of both layers;
    // it is read once, at construction, and written after every change.

    // The user's Music folder / "Keloran Works" / `productName`: the folder of a
    // product's own files (its MIDI map, presets and pad templates).
    static juce::File productFolder(const juce::String& productName);
    // `productFolder` / "MIDI Map.xml".
    juce::File defaultFile() const;
    // The user's Music folder / "Keloran Works" / "Controllers"; it need not
    // exist.
    static juce::File controllersFolder();

    // Reads `defaultFile` into both layers (without writing it back). A file
    // that is missing, not a regular file, larger than kMaxFileBytes or not a
    // plain XML document changes nothing.
    void loadDefault();
    // Writes `toTree` to `defaultFile`, creating its folder; a failure is
    // silently skipped.
    void saveDefault() const;

    juce::ValueTree toTree() const;
    juce::ValueTree linkTree(const Link& link) const;
    // Replaces both layers by the links of a `MIDI_MAP` tree (another tree
    // changes nothing), starts pick-up afresh and, with `save`, writes the
    // file.
    void fromTree(const juce::ValueTree& tree, bool save);
    // Enters one `LINK` into `layer`, clamping what is out of range and
    // dropping a link without a target.
    void readLink(const juce::ValueTree& element, Layer& layer, Source source);
    static int parseMode(const juce::String& text);

    // Every link of both layers: the user's, then the controller map's; in
    // each, controllers, then notes, each in index order, then NRPN slots.
    std::vector<Link> getLinks() const;
    // The source of a link as shown: "CC 7  ch 1", "NOTE C3  ch 1", ...
    static juce::String describeControl(const Link& link);

    // --- Controller jobs and the product description (MidiMapJobs.cpp).
    // Message thread, once per processor.

    // Fills `jobs` with the 42 fixed jobs.
    void defineJobs();
    // The target of the first job named `text` (trimmed, any letter case);
    // -1 for none.
    int jobTarget(const juce::String& text) const;
    // `controllersFolder` / "Products" / `product` + ".json".
    juce::File productDescriptionFile() const;
    // The product description: every target parameter and the jobs, as JSON
    // text with CR LF line ends.
    juce::String productDescription() const;
    // Writes `productDescription` unless the file already holds exactly that
    // text; a failure is silently skipped.
    void writeProductDescription() const;

    static constexpr juce::int64 kMaxFileBytes = 4 << 20; // a larger map file is not read

    // Stored-form helpers shared by the file reader and controller maps.
    // Reads a regular file of at most kMaxFileBytes (a folder, device or pipe
    // in its place is not opened).
    static bool readSmallFile(const juce::File& file, juce::MemoryBlock& data);
    // Empties a layer, each link unpublished before its settings.
    static void clearLayer(Layer& layer);
    // Controller, note and NRPN links of a layer.
    static int countLinks(const Layer& layer);
    // The settings word; min and max are clamped to 0..1 (NaN reads as 0).
    static std::uint32_t packWord(int mode, float min, float max, bool invert, bool pickup) noexcept;
    // Publishes an NRPN link in the slot holding `key`, else the first free
    // one; false (nothing stored) when all slots hold other keys.
    static bool placeNrpn(Layer& layer, int key, int entry, std::uint32_t word) noexcept;

    // --- Controller maps and forgetting links (MidiMapControllers.cpp).
    // Message thread. A controller map is a ".vorlmap" JSON file somewhere
    // under `controllersFolder`; loading one replaces the controller layer
    // and never touches the user layer.

    struct LoadResult
    {
        bool ok = false; // at least one link stands in the controller layer
        int linked = 0;  // links in the controller layer after loading
        int skipped = 0; // assignments that were not used
        juce::String name;
        juce::String message; // status text, capitals
    };

    // A controller-map file the menu can offer: the file and its menu text.
    struct MapFile
    {
        juce::File file;
        juce::String name;
    };

    static constexpr int kMaxMapSearchDepth = 8;       // folders below `controllersFolder`
    static constexpr int kMaxMapSearchEntries = 20000; // folder entries looked at in one search
    static constexpr int kMaxListedMaps = 512;         // map files parsed in one search
    // Bytes of map files read in one search: a file that does not fit in what
    // is left is not read. A hand-written map is a few kilobytes, and the
    // largest map file can still be listed on its own.
    static constexpr juce::int64 kMaxMapSearchBytes = kMaxFileBytes;
    // Characters kept of a map's name: it is a menu line and a status text.
    static constexpr int kMaxMapNameLength = 64;

    // The JSON of a map file: only a regular file of at most kMaxFileBytes,
    // through the text gate. Fails with the gate's or the parser's text.
    static juce::Result readControllerMap(const juce::File& file, juce::var& json);
    // Every "*.vorlmap" under `controllersFolder` whose JSON `fitsProduct`,
    // sorted by menu text ("name", else the file name, cut to
    // kMaxMapNameLength). Links to folders are not followed, and the search
    // is bounded by the limits above.
    std::vector<MapFile> findControllerMaps() const;

    // An object with "vorlmap" above 0 and a template for this product (or
    // for any product). Newer versions fit too; loading refuses them.
    bool fitsProduct(const juce::var& json) const;
    // 0 another product's, 1 generic, 2 this product's.
    int matchesProduct(const juce::var& value) const;
    // Replaces the controller layer by the map's links, sets `mapName`, keeps
    // the undo snapshot and writes the map file; a refused map changes
    // nothing.
    LoadResult loadControllerMap(const juce::var& json, const juce::String& fallbackName);
    // Removes every link of `target` from both layers and writes the map file.
    void forget(int target);
    // The MIDI links menu's changes. Each keeps the undo snapshot first and
    // writes the map file: every link of both layers and the map's name
    // forgotten; the controller layer and the map's name alone (the user's
    // links stay).
    void forgetAll();
    void unloadControllerMap();
    // Puts the undo snapshot back (both layers and the map's name) and
    // writes the map file; false, changing nothing, when there is none. The
    // snapshot is used up.
    bool undoLastChange();

    // --- members ---

    std::vector<juce::RangedAudioParameter*> params;
    juce::String product;
    juce::String mapName;
    std::vector<Job> jobs;
    Layer user;
    Layer controllerMap;
    juce::ValueTree undoSnapshot;

    // Audio-side state: the audio step's own; the constructor zeroes it.
    std::array<std::uint8_t, kNumEntries> lastCc{};
    std::array<bool, kNumEntries> caught{};
    std::array<float, kNumEntries> lastSent{};
    std::array<bool, 2 * kNumNrpnSlots> nrpnCaught{};
    std::array<float, 2 * kNumNrpnSlots> nrpnLastSent{};
    std::array<int, kNumChannels> nrpnNumber{};
    std::array<std::uint8_t, kNumChannels> dataMsb{};
    // Set by CC 101 or 100 (an RPN is selected), cleared by CC 99 or 98: data
    // entry for an RPN never reaches an NRPN link.
    std::array<bool, kNumChannels> rpnSelected{};
    int seenGeneration = -1;

    // Shared with the message thread.
    std::atomic<int> midiBlocks{0};
    std::atomic<int> noteHints{0};
    std::atomic<juce::uint32> armedAtMs{0};
    std::atomic<int> armedBlocks{0};
    std::atomic<int> armedNoteHints{0};
    std::atomic<int> hintDelayMs{4000};
    bool delayHintShown = false; // message thread only
    bool noteHintShown = false;  // message thread only
    std::atomic<int> learnTarget{-1};
    std::atomic<int> lastLearned{0};
    std::atomic<int> pendingAction{-1};
    std::atomic<int> pendingProgram{-1};
    std::atomic<int> nrpnCount{0};
    std::atomic<int> generation{0};

    // A learn the audio step made and the message thread has yet to link:
    // target in the high 32 bits, (source << 16) | (index + 1) in the low
    // ones; 0 = none. The audio step fills it only while it is empty, so a
    // learn is never overwritten before it is linked.
    std::atomic<std::uint64_t> pendingLearn{0};

private:
    juce::RangedAudioParameter* parameterAt(int target) const noexcept;
    static bool isSwitch(const juce::RangedAudioParameter& p) noexcept;
    static void toggle(juce::RangedAudioParameter& p) noexcept;

    void resetPickup() noexcept;
    void handleEvent(const juce::uint8* data, int size) noexcept;
    void handleNote(int channel, int number) noexcept;
    void handleController(int channel, int number, int value) noexcept;
    bool handleDataEntry(int channel, int number, int value) noexcept;
    bool handleFourteenBitLow(int channel, int number, int value) noexcept;
    void handleLink(int index, int target, std::uint32_t word, int prev, int value) noexcept;
    void handleNrpn(int entry, int target, std::uint32_t word, int value14) noexcept;
    void applyPosition(juce::RangedAudioParameter& p, float position, const Settings& settings,
                       bool& isCaught, float& last) noexcept;
    bool postLearn(Source source, int channel, int number, int target) noexcept;
    void recountNrpn() noexcept;
    int targetOfId(const juce::String& id);

    std::map<juce::String, int> idTargets; // parameter ID to its first index; built on first use

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MidiMap)
};

} // namespace vorl
