// ui_shots: paints every view, panel and editor page in the four skins, each
// from a fixed synthetic state, with no display needed:
//
//   ui_shots --out <folder> [--only <name>]
//
// writes "<name>-<skin>.png" (skin in lower case: vorl, noche, acero, rojo)
// for every shot registered in tools/shots/, and prints each file written.

#include "plugin/TempHome.h" // tests/plugin
#include "shots/Shots.h"
#include "support/KitStage.h"
#include "tools/PngWriter.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"

#include <cstdio>

namespace
{

using vorl::tools::writePng;

int usage(const char* self)
{
    std::fprintf(stderr, "usage: %s --out <folder> [--only <name>]\n", self);
    return 2;
}

const char* const kSkinNames[] = {"vorl", "noche", "acero", "rojo"};

} // namespace

int main(int argc, char** argv)
{
    juce::File out;
    juce::String only;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        if (arg == "--out" && i + 1 < argc)
            out = juce::File::getCurrentWorkingDirectory().getChildFile(argv[++i]);
        else if (arg == "--only" && i + 1 < argc)
            only = argv[++i];
        else
            return usage(argv[0]);
    }
    if (out == juce::File())
        return usage(argv[0]);
    if (!out.createDirectory())
    {
        std::fprintf(stderr, "cannot make %s\n", out.getFullPathName().toRawUTF8());
        return 1;
    }

    // Every processor reads and writes files in the user's Music folder: keep
    // them in a temporary home, never the developer's own.
    vorl::test::TempHome home;
    vorl::test::KitStage stage;

    int written = 0;
    for (const auto& shot : vorl::shots::Shot::all())
    {
        if (only.isNotEmpty() && only != shot.name)
            continue;
        for (int skin = 0; skin < 4; ++skin)
        {
            stage.useSkin(skin);
            const auto file = out.getChildFile(juce::String(shot.name) + "-" + kSkinNames[skin] + ".png");
            if (!writePng(shot.paint(), file))
            {
                std::fprintf(stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
                return 1;
            }
            std::printf("%s\n", file.getFullPathName().toRawUTF8());
            ++written;
        }
    }
    if (written == 0)
        std::fprintf(stderr, "no shot %s\n", only.isNotEmpty() ? only.toRawUTF8() : "registered");
    return 0;
}
