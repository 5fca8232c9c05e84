#pragma once

// Writes an image as a PNG file, replacing what was there and making its
// folder if need be; shared by the picture tools in this folder. Message
// thread only.

#include <juce_graphics/juce_graphics.h>

namespace vorl::tools
{

inline bool writePng(const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (!out.openedOk())
        return false;
    juce::PNGImageFormat png;
    return png.writeImageToStream(image, out);
}

} // namespace vorl::tools
