#pragma once

// The pictures `ui_shots` paints. Each view's file in this folder registers
// its shots with `Shot::Registrar`; the tool paints every registered shot in
// each of the four skins into "<name>-<skin>.png".
//
// A shot paints one fixed, synthetic state (no clock, no audio device): the
// same picture on every run.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace vorl::shots
{

struct Shot
{
    const char* name; // file stem, lower case: "karvelin-view"
    // Paints the shot in the current skin (already set and applied).
    std::function<juce::Image()> paint;

    static std::vector<Shot>& all()
    {
        static std::vector<Shot> shots;
        return shots;
    }

    struct Registrar
    {
        Registrar(const char* name, std::function<juce::Image()> paint)
        {
            all().push_back({name, std::move(paint)});
        }
    };
};

// Paints `c` (sized beforehand) and its children into an image at `scale`.
inline juce::Image paintComponent(juce::Component& c, float scale = 1.0f)
{
    juce::Image image(juce::Image::ARGB, juce::roundToInt(c.getWidth() * scale),
                      juce::roundToInt(c.getHeight() * scale), true);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    c.paintEntireComponent(g, true);
    return image;
}

} // namespace vorl::shots
