#pragma once

// ECHO, the stereo delay that THE KARVELIN's effects chain and the winds'
// engine each own one of. One line per channel; four types colour the
// repeats (TAPE, DIGITAL, BUCKET, REVERSE), and every feedback path runs
// through a tone low-pass, a low cut and a saturator so the loop stays
// bounded even above unity feedback.
//
// prepare() runs while the owner prepares (it allocates); process() and
// clear() run on the owner's audio thread and never allocate or lock.
// process() adds the wet signal to the output buffers: the caller keeps the
// dry signal there.

#include <vector>

namespace vorl
{

class TapeEcho
{
public:
    enum Type
    {
        tape = 0,
        digital,
        bucket,
        reverse
    };

    struct Params
    {
        double time = 1.0;     // delay in samples
        float feedback = 0.0f; // 0..1.05
        float tone = 16000.0f; // feedback low-pass cutoff in Hz
        float wow = 0.0f;      // wow and flutter depth 0..1
        bool pingPong = false;
        float level = 1.0f;
        int type = tape;
    };

    // Sizes both lines for four seconds at `rate` (44100 when rate <= 0)
    // and clears them; the stored type is kept.
    void prepare(double rate);

    // Silences the lines and zeroes the running state without resizing, as
    // the owners do when the ECHO is switched off or the engine resets.
    void clear() noexcept;

    // Either input may be null (silence); the outputs are added to.
    void process(const float* inputLeft, const float* inputRight, float* outputLeft, float* outputRight,
                 int count, const Params& params) noexcept;

    // The level below which the echo counts as silent: 1e-7, about -140 dB.
    static constexpr float kSilence = 1.0e-7f;

    // True when every sample written into the lines since a whole line
    // length ago, and every filter memory, is below kSilence: what the echo
    // still holds is far below hearing. After prepare and clear it is true.
    bool isSilent() const noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    int getLineLength() const noexcept { return static_cast<int>(lineLeft.size()); }
    // The glided delay in samples, 0 until the first processed call.
    double getDelay() const noexcept { return delay; }

private:
    double sampleRate = 44100.0;
    std::vector<float> lineLeft, lineRight;
    int write = 0;
    double delay = 0.0;
    double wowPhase = 0.0, flutterPhase = 0.0;
    float toneLeft = 0.0f, toneRight = 0.0f;
    float lowCutLeft = 0.0f, lowCutRight = 0.0f;
    float toneLeft2 = 0.0f, toneRight2 = 0.0f;
    double reversePhase = 0.0;
    int currentType = tape;
    int quietWrites = 0; // samples since one of kSilence or more was written, up to the line length
};

} // namespace vorl
