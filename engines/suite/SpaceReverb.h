#pragma once

// SPACE, the stereo reverb that THE KARVELIN's effects chain and the winds'
// engine each own one of. Six types share one object: HALL, ROOM, PLATE,
// SHIMMER and CLOUD run an eight-line feedback delay network behind a
// predelay and four input allpasses (SpaceReverb.cpp); SPRING runs a spring
// tank model of its own, four dispersive lines and a chirp loop
// (SpaceSpring.cpp). The input is summed to mono; the wet stereo signal is
// added to the output buffers, so the caller keeps the dry signal there.
//
// prepare() runs while the owner prepares and is the only place that
// allocates; process() and reset() run on the owner's audio thread and never
// allocate or lock. A change of type drops the old tail.

#include <array>
#include <cstdint>
#include <vector>

namespace vorl
{

class SpaceReverb
{
public:
    enum Type
    {
        hall = 0,
        room,
        plate,
        spring,
        shimmer,
        cloud
    };

    struct Params
    {
        float size = 0.5f;      // 0..1
        float decay = 2.0f;     // seconds to -60 dB, limited per type
        float damping = 0.45f;  // 0..1
        float predelay = 18.0f; // milliseconds, 0..250
        bool freeze = false;    // hold the tail: input muted, no loss
        float level = 1.0f;
        int type = hall;
    };

    // Buffer lengths after prepare, for the tools and tests that check them.
    struct BufferSizes
    {
        int predelay = 0;
        std::array<int, 4> diffusers{};
        std::array<int, 8> lines{};
        int shimmer = 0;
        int springLine = 0;
        int dispersion = 0;
        int chirp = 0;
    };

    SpaceReverb() = default;
    ~SpaceReverb();

    // Sizes every buffer for `rate` (44100 when rate <= 0), then resets.
    void prepare(double rate);

    // Silences every buffer and rewinds positions and filter states; the
    // smoothed size, the random seed and the current type are kept.
    void reset() noexcept;

    // Either input may be null (silence); the outputs are added to. Does
    // nothing before prepare.
    void process(const float* inputLeft, const float* inputRight, float* outputLeft, float* outputRight,
                 int count, const Params& params) noexcept;

    // The level below which the reverb counts as silent: 1e-7, about -140 dB.
    static constexpr float kSilence = 1.0e-7f;

    // True when the input and every sample written into the delay lines have
    // stayed below kSilence for longer than all the buffers together hold,
    // and every filter memory is below it too: what the reverb still holds
    // is far below hearing. After prepare and reset it is true.
    bool isSilent() const noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    float getSmoothedSize() const noexcept { return smoothedSize; }
    BufferSizes getBufferSizes() const noexcept;

    // The dispersion stage delay of SPRING in samples at a sample rate.
    static int springStageDelay(double rate) noexcept;

private:
    struct SpringLine
    {
        std::vector<float> buffer;
        int write = 0;
        int mask = 0;
        float damp = 0.0f;
        float walkOffset = 0.0f;
        float walkStep = 0.0f;
        int walkCountdown = 0;
    };

    struct Shape;
    static const Shape& shapeOf(int type) noexcept;
    template <bool isShimmer, bool isCloud>
    void processNetwork(const float* inputLeft, const float* inputRight, float* outputLeft,
                        float* outputRight, int count, const Params& params, const Shape& shape) noexcept;
    void processSpring(const float* inputLeft, const float* inputRight, float* outputLeft, float* outputRight,
                       int count, const Params& params) noexcept;
    int predelayOffset(float milliseconds) const noexcept;
    float predelayed(float input, int offset) noexcept;
    float nextRandom() noexcept;

    double sampleRate = 44100.0;
    std::vector<float> predelayLine;
    int predelayWrite = 0;
    std::array<std::vector<float>, 4> diffusers;
    std::array<int, 4> diffuserPos{};
    std::array<int, 4> diffuserLen{};
    std::array<std::vector<float>, 8> lines;
    std::array<int, 8> lineWrite{};
    std::array<float, 8> lineDamp{};
    double modPhase = 0.0;
    // The second modulator runs 1.53 times as fast on a phase of its own, so
    // it stays continuous when the first one wraps.
    double modPhase2 = 0.0;
    float smoothedSize = 0.5f;
    std::array<SpringLine, 4> springLines;
    std::vector<float> dispersionIn, dispersionOut;
    int dispersionPos = 0;
    std::vector<float> chirpLine;
    int chirpWrite = 0;
    int chirpMask = 0;
    std::array<float, 16> chirpAllpassIn{};
    std::array<float, 16> chirpAllpassOut{};
    float chirpSplit = 0.0f, chirpDamp = 0.0f;
    float springIn[3][2]{};
    float springOut[3][2][2]{};
    std::uint64_t seed = 11;
    std::vector<float> shimmerLine;
    int shimmerWrite = 0;
    double shimmerPhase = 0.0;
    float shimmerFeed = 0.0f;
    float shimmerLow = 0.0f;
    float shimmerOut = 0.0f;
    int currentType = hall;

    // Samples since the input or a line write reached kSilence, counted up
    // to `memorySpan`, the length of every buffer together.
    int quietSamples = 0;
    int memorySpan = 0;
    void countQuiet(float loudest, int count) noexcept;

    // A line's loss depends only on its delay and the decay time, and most
    // lines hold their delay for long stretches: the power of ten is only
    // worked out again when its input changes.
    std::array<double, 8> lossDelay{};
    std::array<float, 8> lossValue{};
    double lossDecay = -1.0;
};

} // namespace vorl
