#pragma once

// The winds' samples: the mono record an OSC module plays in SAMPLE mode, the
// built-in snow (a two-second breathed tone the program makes itself) and the
// reader of sample files.
//
// A sample is made whole and never changed again. It travels as a shared
// pointer to const: the processor's cache of loaded files, every compiled rack
// that uses it and the voices share one copy, and the audio thread reads it
// without locks. getBuiltInSnow may be called from any thread (the engine calls
// it in prepare so the synthesis never lands on the audio thread); loadSample
// reads the file synchronously and belongs to the message thread.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace vorl::freskavi
{

struct SampleData
{
    std::vector<float> samples; // mono frames
    double sampleRate = 48000.0;
    float rootNote = 60.0f; // the note that plays the frames at their own speed
    juce::String name;      // "SNOW (BUILT IN)", or the file's name without extension
};

using SamplePtr = std::shared_ptr<const SampleData>;

// The built-in snow, synthesised once on the first call; every call returns
// the same pointer.
SamplePtr getBuiltInSnow();

// A WAV, AIFF, FLAC or Ogg Vorbis file read whole (at most one minute, mixed to
// mono, scaled down when its peak is above 1), or null when the path is not an
// absolute path to an existing regular file, no format reads it, its rate is not
// a positive finite number, or fewer than 16 frames come out of it.
SamplePtr loadSample(const juce::File& file);

// The same for a stored path, which is refused unless it is absolute: a
// juce::File made from a relative text would silently resolve it against the
// working directory.
SamplePtr loadSample(const juce::String& path);

} // namespace vorl::freskavi
