// libFuzzer target for the sample loader. The first byte picks the extension
// (.wav or .aiff) of the file the rest is written to, in a folder of this
// process's own; loadSample must read it or refuse it without a report, a hang
// (FuzzTimeout.h) or a huge allocation, with JUCE's readers under the
// sanitizers. Whatever comes back keeps the loader's promises.

#include "engines/freskavi/Sample.h"

#include "fuzz/FuzzTimeout.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{

// The folder of this process's input files, removed when the run ends.
struct Folder
{
    const juce::File dir = juce::File::getSpecialLocation(juce::File::tempDirectory)
                               .getChildFile("karvelin-sample-fuzz-" + juce::Uuid().toDashedString());

    Folder() { dir.createDirectory(); }
    ~Folder() { dir.deleteRecursively(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Folder folder;

    if (size == 0)
        return 0;

    const auto file = folder.dir.getChildFile((data[0] & 1) == 0 ? "input.wav" : "input.aiff");

    if (!file.replaceWithData(data + 1, size - 1))
        return 0;

    if (const auto sample = vorl::freskavi::loadSample(file))
    {
        bool ok =
            sample->samples.size() >= 16 && sample->sampleRate > 0.0 && std::isfinite(sample->sampleRate);

        for (const float v : sample->samples)
            ok = ok && std::isfinite(v) && std::abs(v) <= 1.0f;

        if (!ok)
        {
            std::fprintf(stderr, "sample breaks the loader's promises\n");
            std::abort();
        }
    }

    return 0;
}
