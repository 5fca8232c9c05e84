#pragma once

// MAROLA, the crossing: a ferry carries the sound along a route of up to
// eight shores. Shore A is always the knobs; shores B to H are stored value
// sets. The ferry's place on the route is set by hand (MAROLA POSITION), by a
// tide locked to the song, or, in PAD mode, by a puck on a square whose
// corners are shores A to D.
//
// Continuous parameters glide between neighbouring shores in knob space.
// Stepped parameters cannot glide: the main engine plays the steps of one
// shore and the second engine those of the other, and the processor
// crossfades the two engines by the weight `move` returns. Some parameters
// (the mix, the layer switches and ranges, the MAROLA and LFO controls, the
// winds' voice set-up, the macros) never cross.
//
// Threads. The constructor fills `modes`, which never changes afterwards.
// The message thread hands shores over with `put` / `clear`, which enter
// `lock` (spinning); the audio thread calls `adopt` once per block, which
// only tries the lock and keeps its previous copy while the lock is busy,
// then `rest` or `move`. Every vector is sized at construction, so the audio
// thread only copies. The shown position and puck are plain floats that the
// editor reads without a lock.

#include "engines/karvelin/ParamIndex.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace vorl::marola
{

inline constexpr int kNumShores = 8;
inline constexpr int kNumParams = karvelin::kNumParams;

// How a parameter crosses.
enum Mode : int
{
    modeFixed = 0,  // keeps the knob value on both engines
    modeGlide = 1,  // blends between shores in knob space
    modeSwitch = 2, // each engine plays one shore's step
};

enum TideShape : int
{
    tideSine = 0,
    tideRamp,
    tideStep,
    tideHold
};

// The MAROLA controls of one block's values (indices 378..387), truncated
// and clamped.
struct Controls
{
    bool on = false;
    float position = 0.0f; // target position on the route, 0..1
    int shores = 2;        // shores on the route, 2..8
    bool tide = false;
    double tideBeats = 16.0; // quarter notes of one tide
    int shape = tideSine;
    double tripBeats = 4.0; // quarter notes of one shore-to-shore trip; 0 is CUT
    bool pad = false;
    float padX = 0.0f; // target puck, 0..1
    float padY = 0.0f;

    static Controls read(const float* values) noexcept;
};

struct Point
{
    float x = 0.0f;
    float y = 0.0f;
};

class Ferry
{
public:
    Ferry();

    // The crossing mode of table row `index`.
    static int modeOf(int index);

    // Message thread: shore `slot` (1..7) as `count` normalised positions,
    // or absent. Each call moves `generation` on by one.
    void put(int slot, const float* positions);
    void clear(int slot);

    // Audio thread: takes the pending shores when their generation is new and
    // the lock is free; otherwise keeps the copy it has.
    void adopt() noexcept;

    // MAROLA off: the ferry stands where the controls point.
    void rest(const Controls& controls) noexcept;

    // MAROLA on: moves the ferry for one block of `beats` quarter notes
    // (the tide follows `ppq` when `follow`), then blends the shores, with
    // `knobs` as shore A and for every empty slot, into what the main and the
    // second engine play. Returns the second engine's crossfade weight.
    float move(const Controls& controls, double beats, bool follow, double ppq, const float* knobs,
               float* mainKnobs, float* secondKnobs) noexcept;

    // The tide's route position at phase `f` (0..1) over `shores` shores.
    static float tideLine(int shape, double f, int shores) noexcept;
    // The tide's puck at phase `f` around `centre` (unclamped).
    static Point tidePad(int shape, double f, Point centre) noexcept;
    // The bilinear weights of corners A (0,0), B (1,0), C (0,1), D (1,1).
    static std::array<float, 4> padWeights(Point puck) noexcept;
    // Moves the engines' corners (`corner[0]` the main engine, `corner[1]`
    // the second) to the best and second-best corner, changing as little as
    // possible; ties go to the earlier corner.
    static void chooseCorners(const std::array<float, 4>& weights, int* corner) noexcept;

    // The members go in reverse order: the audio side's copies first, then
    // the pending shores, then the modes. The ferry owns nothing else and its
    // destruction does nothing more.
    std::vector<int> modes;
    int count = kNumParams;

    juce::SpinLock lock; // guards the three fields below
    std::vector<float> pending[kNumShores];
    bool pendingSet[kNumShores]{};
    int generation = 0;

    std::vector<float> adopted[kNumShores];
    bool adoptedSet[kNumShores]{};
    int adoptedGeneration = 0;

    float position = 0.0f;
    float puck[2]{};
    int corner[2]{0, 1};
    double tidePhase = 0.0;
    float shownPosition = 0.0f;
    float shownPuck[2]{};

private:
    void moveLine(const Controls& controls, double beats, bool follow, double ppq) noexcept;
    void movePad(const Controls& controls, double beats, bool follow, double ppq) noexcept;
    double tideFraction(const Controls& controls, double beats, bool follow, double ppq) noexcept;
};

} // namespace vorl::marola
