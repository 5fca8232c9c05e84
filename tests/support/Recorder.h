#pragma once

// A software renderer that also notes every fill it is asked for, with its
// colour, so a test can count a knob's knurls or read a text colour without
// guessing from anti-aliased pixels; and a canvas that paints through it.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace vorl::test
{

struct Mark
{
    enum Kind
    {
        rect,
        path,
        glyph
    };
    Kind kind;
    bool solid;                    // a plain colour (not a gradient or an image)
    juce::Colour colour;           // with the opacity in force
    juce::Rectangle<float> bounds; // empty for glyphs
};

class Recorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit Recorder(const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer(image) {}

    std::vector<Mark> marks;

    void fillRect(const juce::Rectangle<int>& r, bool replace) override
    {
        note(Mark::rect, r.toFloat());
        LowLevelGraphicsSoftwareRenderer::fillRect(r, replace);
    }
    void fillRect(const juce::Rectangle<float>& r) override
    {
        note(Mark::rect, r);
        LowLevelGraphicsSoftwareRenderer::fillRect(r);
    }
    void fillRectList(const juce::RectangleList<float>& list) override
    {
        note(Mark::rect, list.getBounds());
        LowLevelGraphicsSoftwareRenderer::fillRectList(list);
    }
    void fillPath(const juce::Path& p, const juce::AffineTransform& t) override
    {
        note(Mark::path, p.getBoundsTransformed(t));
        LowLevelGraphicsSoftwareRenderer::fillPath(p, t);
    }
    void drawGlyph(int glyph, const juce::AffineTransform& t) override
    {
        note(Mark::glyph, {});
        LowLevelGraphicsSoftwareRenderer::drawGlyph(glyph, t);
    }

    // Marks of one kind in exactly this colour.
    std::vector<Mark> find(Mark::Kind kind, juce::Colour colour) const
    {
        std::vector<Mark> out;
        for (const auto& m : marks)
            if (m.kind == kind && m.solid && m.colour == colour)
                out.push_back(m);
        return out;
    }

    std::vector<juce::Colour> glyphColours() const
    {
        std::vector<juce::Colour> out;
        for (const auto& m : marks)
            if (m.kind == Mark::glyph)
                out.push_back(m.colour);
        return out;
    }

private:
    void note(Mark::Kind kind, juce::Rectangle<float> bounds)
    {
        const auto& fill = stack->fillType;
        marks.push_back({kind, fill.isColour(), fill.colour, bounds});
    }
};

// Paints through `paint` into a fresh image and keeps what was drawn.
struct Canvas
{
    juce::Image image;
    Recorder recorder;
    juce::Graphics g;

    Canvas(int w, int h) : image(juce::Image::ARGB, w, h, true), recorder(image), g(recorder) {}
};

} // namespace vorl::test
