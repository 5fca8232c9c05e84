// Build step after the framework's LV2 manifest writer: rewrites the
// bundle's dsp.ttl in place with every parameter's scale points at the plain
// values its range declares (see ScalePoints.h). Fails the build, leaving
// the file as it was, when the description cannot be read or placed.

#include "plugin/lv2/ScalePoints.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: karvelin_lv2_scale_points <bundle>/dsp.ttl\n";
        return 2;
    }

    const std::string path = argv[1];
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        std::cerr << "karvelin_lv2_scale_points: cannot read " << path << "\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    in.close();

    try
    {
        const std::string placed = vorl::vein::placeScalePoints(text.str());
        if (placed == text.str())
            return 0;

        // Written beside the file, then moved over it, so a failed write
        // never leaves half a description in the bundle.
        const std::string next = path + ".next";
        {
            std::ofstream out(next, std::ios::binary | std::ios::trunc);
            out << placed;
            if (!out.flush())
            {
                std::cerr << "karvelin_lv2_scale_points: cannot write " << next << "\n";
                return 1;
            }
        }
        if (std::rename(next.c_str(), path.c_str()) != 0)
        {
            std::cerr << "karvelin_lv2_scale_points: cannot replace " << path << "\n";
            return 1;
        }
    }
    catch (const vorl::vein::Lv2DescriptionError& e)
    {
        std::cerr << "karvelin_lv2_scale_points: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
