/*
 * Accumulates line brightness as floats and turns it into a premultiplied image. `begin` has to
 * come first, since it sizes the buffers and empties the row ranges. `line` then splits each step
 * between two neighbouring pixels through `add`, which puts the light into `glow` and widens the
 * dirty rows. `show` uses those rows to limit the blur, the conversion and the clearing, and
 * leaves them in place for the next `begin` to wipe.
 */
#include "ui/kit/Light.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vorl::anima
{

namespace
{

// Two vertical passes carry light two cells, 8 rows, and its place within its own cell adds up to
// 3, so 11 rows at most; a smaller value would cut the bloom off.
constexpr int kBloomReach = 12; // rows the bloom may light beyond the lines

// One blur pass over RGBA cells: (2 x centre + both neighbours) / 4, the edge
// cell standing in for a missing neighbour; `step` is 4 across a row and
// 4 x the row length down a column.
void blur(const float* in, float* out, int across, int down, bool vertical, float scale)
{
    // `in` and `out` must be different buffers, as a cell's old value is still needed by its
    // neighbours. The weights add up to 1, so only `scale` changes the overall brightness.
    for (int y = 0; y < down; ++y)
        for (int x = 0; x < across; ++x)
        {
            const int i = (y * across + x) * 4;
            int before, after;
            if (vertical)
            {
                before = (y > 0 ? y - 1 : y) * across + x;
                after = (y < down - 1 ? y + 1 : y) * across + x;
            }
            else
            {
                before = y * across + (x > 0 ? x - 1 : x);
                after = y * across + (x < across - 1 ? x + 1 : x);
            }
            for (int ch = 0; ch < 4; ++ch)
                out[i + ch] = (2.0f * in[i + ch] + in[before * 4 + ch] + in[after * 4 + ch]) * 0.25f * scale;
        }
}

// A channel as a byte, by truncation; lines given a negative colour give 0.
juce::uint8 byte(float v)
{
    return static_cast<juce::uint8>(juce::jlimit(0.0f, 1.0f, v) * 255.0f);
}

} // namespace

float Light::begin(juce::Graphics& g, juce::Rectangle<float> where)
{
    area = where;
    // A 300 point wide area at scale 1.5 gets 450 columns. At scale 3 it gets 600, and `show`
    // stretches the image to fit.
    const float s = juce::jlimit(1.0f, 2.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int w = std::max(1, juce::roundToInt(s * area.getWidth()));
    const int h = std::max(1, juce::roundToInt(s * area.getHeight()));
    const size_t floats = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;

    if (image.isValid() && image.getWidth() == w && image.getHeight() == h && glow.size() == floats)
    {
        // The dirty range still describes the previous paint here, so this wipe has to come before
        // the reset below.
        if (dirtyFirst <= dirtyLast)
            std::fill(glow.begin() + static_cast<std::ptrdiff_t>(dirtyFirst) * w * 4,
                      glow.begin() + static_cast<std::ptrdiff_t>(dirtyLast + 1) * w * 4, 0.0f);
    }
    else
    {
        width = w;
        height = h;
        image = juce::Image(juce::Image::ARGB, w, h, true);
        glow.assign(floats, 0.0f);
        // The new image starts out clear, so the shown range is set empty and `show` has no old
        // rows to erase.
        shownFirst = h;
        shownLast = -1;
    }
    // First greater than last means empty; the min and max in `add` then make the first lit row
    // both ends of the range.
    dirtyFirst = height;
    dirtyLast = -1;
    horizon = nullptr;
    return s;
}

// Checks the row but not the column: callers must pass a column in 0..width - 1, since it indexes
// both `glow` and `horizon`.
forcedinline void Light::add(int column, int row, float weight, float r, float g, float b, float a)
{
    // A zero weight returns early, so a line lying exactly on a row does not mark the next row
    // dirty.
    if (weight == 0.0f || row < 0 || row >= height)
        return;
    if (horizon != nullptr && static_cast<float>(row) >= horizon[column])
        return;
    float* px = glow.data() +
                (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)) * 4;
    px[0] += weight * r;
    px[1] += weight * g;
    px[2] += weight * b;
    px[3] += weight * a;
    dirtyFirst = std::min(dirtyFirst, row);
    dirtyLast = std::max(dirtyLast, row);
}

void Light::line(float x0, float y0, float x1, float y1, float r, float g, float b, float a)
{
    // A trace fed a NaN or an infinity has nothing to draw, and would make
    // the pixel indices below meaningless.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;

    // Pixel positions are compared as floats before they become ints, so an
    // end far off the buffer costs nothing and converts nothing out of range.
    if (std::abs(x1 - x0) >= std::abs(y1 - y0))
    {
        // Ordered left to right so that the loop can count upwards; both coordinates swap together
        // to keep the slope.
        if (x1 < x0)
        {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        // Equal x here means equal y too, as the line is at least as wide as high, so a single
        // point gets slope 0.
        const float k = x1 != x0 ? (y1 - y0) / (x1 - x0) : 0.0f;
        // One column of a sloped line covers more length, so it weighs more: at 45 degrees w is
        // about 1.41, which keeps the brightness per length even.
        const float w = std::sqrt(k * k + 1.0f);
        // Whole columns inside the buffer: x from 3.2 to 7.9 gives columns 4 to 7.
        const float first = std::max(0.0f, std::ceil(x0));
        const float last = std::min(std::trunc(x1), static_cast<float>(width - 1));
        if (first > last)
            return;
        for (int c = static_cast<int>(first); c <= static_cast<int>(last); ++c)
        {
            const float y = (static_cast<float>(c) - x0) * k + y0;
            const float row = std::floor(y);
            // Row -1 is let through because its lower neighbour is row 0: y = -0.25 gives row 0 a
            // share of 0.75, and `add` drops the rest.
            if (row < -1.0f || row >= static_cast<float>(height))
                continue;
            // At y = 10.25 row 10 gets 0.75 of the weight and row 11 gets 0.25.
            const float f = y - row;
            const int r0 = static_cast<int>(row);
            add(c, r0, (1.0f - f) * w, r, g, b, a);
            add(c, r0 + 1, f * w, r, g, b, a);
        }
        return;
    }

    // Steep lines step by row instead and split their weight between two columns, so they have no
    // gaps.
    if (y1 < y0)
    {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const float k = (x1 - x0) / (y1 - y0);
    const float w = std::sqrt(k * k + 1.0f);
    const float first = std::max(0.0f, std::ceil(y0));
    const float last = std::min(std::trunc(y1), static_cast<float>(height - 1));
    if (first > last)
        return;
    for (int row = static_cast<int>(first); row <= static_cast<int>(last); ++row)
    {
        const float x = (static_cast<float>(row) - y0) * k + x0;
        const float column = std::floor(x);
        if (column < -1.0f || column >= static_cast<float>(width))
            continue;
        const float f = x - column;
        const int c0 = static_cast<int>(column);
        // The column tests are needed here because `add` makes none: column -1 would land on the
        // last pixel of the row above.
        if (c0 >= 0)
            add(c0, row, (1.0f - f) * w, r, g, b, a);
        if (c0 + 1 < width)
            add(c0 + 1, row, f * w, r, g, b, a);
    }
}

void Light::bloom()
{
    // Rounded up so that a partial cell at the edge counts: 450 columns give 113 cells.
    smallWidth = (width + 3) / 4;
    smallHeight = (height + 3) / 4;
    const size_t cells = static_cast<size_t>(smallWidth) * static_cast<size_t>(smallHeight) * 4;
    // `small` is summed into and must start at zero; `scratch` is fully overwritten by the first
    // blur, so its old contents do not matter.
    small.assign(cells, 0.0f);
    scratch.resize(cells);

    for (int row = dirtyFirst; row <= dirtyLast; ++row)
    {
        const float* px = glow.data() + static_cast<size_t>(row) * static_cast<size_t>(width) * 4;
        float* cellRow = small.data() + static_cast<size_t>(row / 4) * static_cast<size_t>(smallWidth) * 4;
        for (int c = 0; c < width; ++c, px += 4)
            if (px[3] > 0.0f)
            {
                float* cell = cellRow + (c / 4) * 4;
                cell[0] += px[0];
                cell[1] += px[1];
                cell[2] += px[2];
                cell[3] += px[3];
            }
    }
    // A sixteenth turns each sum over 4 x 4 pixels into an average.
    for (auto& v : small)
        v *= 0.0625f;

    // Across into `scratch`, then down and back, so the result ends in `small`. The two passes
    // raise the brightness by 1.6 x 1.6 = 2.56.
    for (int pass = 0; pass < 2; ++pass)
    {
        blur(small.data(), scratch.data(), smallWidth, smallHeight, false, 1.0f);
        blur(scratch.data(), small.data(), smallWidth, smallHeight, true, 1.6f);
    }
}

void Light::show(juce::Graphics& g, juce::Colour tint, bool tinted, bool byAlpha)
{
    if (!image.isValid()) // no `begin` yet: nothing to show
        return;
    const bool bloomed = gain > 0.001f && dirtyFirst <= dirtyLast;
    if (bloomed)
        bloom();
    const int margin = bloomed ? kBloomReach : 0;
    // With no lines drawn, first is the height and last is -1, so nothing is converted and the
    // previously shown rows are erased.
    const int first = std::max(0, dirtyFirst - margin);
    const int last = std::min(height - 1, dirtyLast + margin);

    {
        // The enclosing block makes `data` let go of the pixels before the image is drawn.
        juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
        const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(data.pixelStride);
        for (int row = shownFirst; row <= shownLast; ++row)
            if (row < first || row > last)
                std::memset(data.getLinePointer(row), 0, rowBytes);
        shownFirst = first;
        shownLast = last;

        const float tr = tint.getFloatRed(), tg = tint.getFloatGreen(), tb = tint.getFloatBlue();
        for (int row = first; row <= last; ++row)
        {
            const float* px = glow.data() + static_cast<size_t>(row) * static_cast<size_t>(width) * 4;
            const float* cellRow =
                bloomed ? small.data() + static_cast<size_t>(row / 4) * static_cast<size_t>(smallWidth) * 4
                        : nullptr;
            auto* out = reinterpret_cast<juce::PixelARGB*>(data.getLinePointer(row));
            for (int c = 0; c < width; ++c, px += 4)
            {
                float R = px[0], G = px[1], B = px[2], A = px[3];
                if (cellRow != nullptr)
                {
                    const float* cell = cellRow + (c / 4) * 4;
                    if (A <= 0.002f && cell[3] <= 0.004f)
                    {
                        // Dark pixels are written, not skipped, because the image still holds the
                        // previous paint.
                        out[c].setARGB(0, 0, 0, 0);
                        continue;
                    }
                    R += gain * cell[0];
                    G += gain * cell[1];
                    B += gain * cell[2];
                    A += gain * cell[3];
                }
                else if (A <= 0.002f)
                {
                    out[c].setARGB(0, 0, 0, 0);
                    continue;
                }

                if (!byAlpha)
                {
                    // The strongest channel becomes the alpha, so no channel exceeds it, as
                    // premultiplied pixels require: (0.2, 0.5, 0.1) gives alpha 127 and colours
                    // 51, 127, 25.
                    const float r1 = std::min(R, 1.0f), g1 = std::min(G, 1.0f), b1 = std::min(B, 1.0f);
                    const float m = std::max({r1, g1, b1});
                    if (m <= 0.002f)
                        out[c].setARGB(0, 0, 0, 0);
                    else if (tinted)
                        out[c].setARGB(byte(m), byte(m * tr), byte(m * tg), byte(m * tb));
                    else
                        out[c].setARGB(byte(m), byte(r1), byte(g1), byte(b1));
                    continue;
                }

                const float a = std::min(A, 1.0f);
                if (a <= 0.002f)
                    out[c].setARGB(0, 0, 0, 0);
                else if (tinted)
                    out[c].setARGB(byte(a), byte(a * tr), byte(a * tg), byte(a * tb));
                else
                {
                    // Dividing by the unclamped alpha gives the mean colour where lines overlap: R
                    // = 1 with A = 2 shows as red 0.5 at full alpha.
                    const float q = A > 0.0001f ? 1.0f / A : 10000.0f;
                    out[c].setARGB(byte(a), byte(std::min(R * q, 1.0f) * a), byte(std::min(G * q, 1.0f) * a),
                                   byte(std::min(B * q, 1.0f) * a));
                }
            }
        }
    }

    if (!g.isClipEmpty())
        g.drawImageTransformed(image,
                               juce::AffineTransform::scale(area.getWidth() / static_cast<float>(width),
                                                            area.getHeight() / static_cast<float>(height))
                                   .translated(area.getX(), area.getY()),
                               false);
}

} // namespace vorl::anima
