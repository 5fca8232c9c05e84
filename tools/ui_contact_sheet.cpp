// ui_contact_sheet: every control the look-and-feel draws, in each of its
// states, in all four skins, as one PNG for review. With --golden it also
// writes one image per skin into the given folder: the golden images the UI
// tests compare against (tests/ui/golden).
//
//   ui_contact_sheet [--out contact-sheet.png] [--golden tests/ui/golden]

#include "tests/support/ContactSheet.h"
#include "tools/PngWriter.h"

#include <cstdio>

int main(int argc, char** argv)
{
    juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile("contact-sheet.png");
    juce::File golden;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        if ((arg == "--out" || arg == "--golden") && i + 1 < argc)
        {
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(argv[++i]);
            (arg == "--out" ? out : golden) = file;
        }
        else
        {
            std::fprintf(stderr, "usage: %s [--out contact-sheet.png] [--golden folder]\n", argv[0]);
            return 2;
        }
    }

    vorl::test::KitStage stage;
    if (!vorl::tools::writePng(vorl::test::contactSheetAllSkins(stage), out))
    {
        std::fprintf(stderr, "cannot write %s\n", out.getFullPathName().toRawUTF8());
        return 1;
    }
    std::printf("%s\n", out.getFullPathName().toRawUTF8());

    if (golden != juce::File())
    {
        for (int skin = 0; skin < 4; ++skin)
        {
            const auto file =
                golden.getChildFile(juce::String(vorl::test::skinName(skin)).toLowerCase() + ".png");
            if (!vorl::tools::writePng(vorl::test::contactSheet(stage, skin), file))
            {
                std::fprintf(stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
                return 1;
            }
            std::printf("%s\n", file.getFullPathName().toRawUTF8());
        }
    }
    return 0;
}
