// The glow buffer: where lines land and with what weight, the rows a paint
// clears and converts, the bloom against two hand-run blur passes, the three
// conversion modes, and a frame at a steady size without allocation.

#include "Stage.h"

#include "support/AllocationCounter.h"
#include "ui/kit/Light.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{

using vorl::anima::Light;
using vorl::test::Canvas;

// Both sides are multiples of 4, so the bloom's 4 x 4 cells fit exactly: 15 by 10.
constexpr int kW = 60;
constexpr int kH = 40;

// Glow is stored row by row, four floats to a pixel in the order line() takes them, so the default
// channel 3 is alpha. At width 60, column 5 of row 2 has its alpha at (2 x 60 + 5) x 4 + 3 = 503.
// Nothing checks the range.
float glowAt(const Light& light, int column, int row, int channel = 3)
{
    return light
        .glow[(static_cast<size_t>(row) * static_cast<size_t>(light.width) + static_cast<size_t>(column)) *
                  4 +
              static_cast<size_t>(channel)];
}

// The cast holds only for an ARGB image, whose pixels JUCE stores premultiplied. The value is
// returned as a copy because data ends with the call.
juce::PixelARGB pixelAt(const juce::Image& image, int x, int y)
{
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    return *reinterpret_cast<const juce::PixelARGB*>(data.getPixelPointer(x, y));
}

// Clear means that all four channels are zero, not just alpha.
bool rowIsClear(const juce::Image& image, int row)
{
    for (int x = 0; x < image.getWidth(); ++x)
        if (pixelAt(image, x, row).getNativeARGB() != 0)
            return false;
    return true;
}

struct LightTest : ::testing::Test
{
    Canvas canvas{kW, kH};
    Light light;

    // begin() returns the glow pixels per point. The canvas has no transform, so this is 1 and the
    // coordinates in the tests are glow pixels. Calling it again starts a new frame with an empty
    // glow.
    void begin() { ASSERT_EQ(light.begin(canvas.g, {0, 0, kW, kH}), 1.0f); }
};

TEST_F(LightTest, AHorizontalLineSplitsItsCoverageBetweenTwoRows)
{
    begin();
    // Whole coordinates are pixel centres. At y = 20.25 row 20 gets 1 - 0.25 = 0.75 and row 21
    // gets 0.25. Along the line only columns whose centre lies between the ends are lit, so 10.5
    // to 30.5 lights 11 to 30.
    light.line(10.5f, 20.25f, 30.5f, 20.25f, 1, 1, 1, 1);
    for (int c = 0; c < kW; ++c)
    {
        const bool on = c >= 11 && c <= 30;
        for (int ch = 0; ch < 4; ++ch)
        {
            EXPECT_FLOAT_EQ(glowAt(light, c, 20, ch), on ? 0.75f : 0.0f) << c;
            EXPECT_FLOAT_EQ(glowAt(light, c, 21, ch), on ? 0.25f : 0.0f) << c;
        }
        EXPECT_EQ(glowAt(light, c, 19), 0.0f);
        EXPECT_EQ(glowAt(light, c, 22), 0.0f);
    }
    EXPECT_EQ(light.dirtyFirst, 20);
    EXPECT_EQ(light.dirtyLast, 21);
}

TEST_F(LightTest, ASteepLineSplitsBetweenTwoColumnsAndKeepsBrightnessPerLength)
{
    begin();
    // x = 5.25 gives column 5 three quarters and column 6 one quarter: red is 0.5 x 0.75 = 0.375
    // in the first, green 0.25 x 0.25 = 0.0625 in the second. Drawing upwards must light the same
    // rows as drawing downwards.
    light.line(5.25f, 12.0f, 5.25f, 2.0f, 0.5f, 0.25f, 1, 1); // drawn from the lower end
    for (int r = 0; r < kH; ++r)
    {
        const bool on = r >= 2 && r <= 12;
        EXPECT_FLOAT_EQ(glowAt(light, 5, r, 0), on ? 0.375f : 0.0f) << r;
        EXPECT_FLOAT_EQ(glowAt(light, 6, r, 1), on ? 0.0625f : 0.0f) << r;
    }
    EXPECT_EQ(light.dirtyFirst, 2);
    EXPECT_EQ(light.dirtyLast, 12);

    // A diagonal lights one pixel per column, sqrt(2) times as bright.
    begin();
    // The line passes through pixel centres, so nothing goes to the neighbouring row and the whole
    // weight can be read at (c, c).
    light.line(0, 0, 10, 10, 1, 1, 1, 1);
    for (int c = 0; c <= 10; ++c)
        EXPECT_FLOAT_EQ(glowAt(light, c, c), std::sqrt(2.0f)) << c;
}

TEST_F(LightTest, LinesAreClippedToTheBufferWithoutWideningTheDirtyRows)
{
    struct Case
    {
        const char* what;
        float x0, y0, x1, y1;
        int dirtyFirst, dirtyLast;
        int firstColumn, lastColumn; // of row dirtyFirst; -1 for none
    };
    // A line at 39.5 is shared by rows 39 and 40, and only 39 exists; at -0.5 only row 0 does.
    // First row kH with last row -1 means that no row was touched. The steep line crosses valid
    // rows but no valid column, so it must leave that empty range alone. The 1e30 ends have to be
    // clipped before they become integers, as converting such a float is undefined.
    const Case cases[] = {
        {"ends beyond both sides", -10, 5, 200, 5, 5, 5, 0, kW - 1},
        {"the row below the last is skipped", 0, 39.5f, 20, 39.5f, 39, 39, 0, 20},
        {"the row above the first is skipped", 0, -0.5f, 20, -0.5f, 0, 0, 0, 20},
        {"wholly below", 0, 100, 50, 100, kH, -1, -1, -1},
        {"wholly left", -50, 10, -1, 12, kH, -1, -1, -1},
        {"far beyond the buffer", -1e30f, 3, 1e30f, 3, 3, 3, 0, kW - 1},
        {"not a number", 0, NAN, 10, 5, kH, -1, -1, -1},
        {"steep and off to the right", 100, 0, 101, 30, kH, -1, -1, -1},
    };
    for (const auto& c : cases)
    {
        begin();
        light.line(c.x0, c.y0, c.x1, c.y1, 1, 1, 1, 1);
        EXPECT_EQ(light.dirtyFirst, c.dirtyFirst) << c.what;
        EXPECT_EQ(light.dirtyLast, c.dirtyLast) << c.what;
        if (c.firstColumn < 0)
        {
            for (float v : light.glow)
                ASSERT_EQ(v, 0.0f) << c.what;
            continue;
        }
        // The columns are checked both ways: lit from the first to the last, dark outside them.
        for (int col = 0; col < kW; ++col)
            EXPECT_EQ(glowAt(light, col, c.dirtyFirst) > 0, col >= c.firstColumn && col <= c.lastColumn)
                << c.what << " column " << col;
    }
}

TEST_F(LightTest, TheHorizonHidesRowsFromItsValueDown)
{
    std::array<float, kW> horizon;
    // The horizon holds one row per column. The line at 20.5 gives rows 20 and 21 half each; 21
    // hides the lower half, and 5 in column 15 hides both.
    horizon.fill(21);
    horizon[15] = 5;
    begin();
    // The light keeps only a pointer, so the array must outlive the drawing. It is set after
    // begin(), which resets it.
    light.horizon = horizon.data();
    light.line(10, 20.5f, 20, 20.5f, 1, 1, 1, 1);
    for (int c = 10; c <= 20; ++c)
    {
        EXPECT_FLOAT_EQ(glowAt(light, c, 20), c == 15 ? 0.0f : 0.5f) << c;
        EXPECT_EQ(glowAt(light, c, 21), 0.0f) << c;
    }
    // A hidden row does not count as dirty, although the line's lower half fell on it.
    EXPECT_EQ(light.dirtyLast, 20);

    // A new frame drops the pointer, so an array that has since gone cannot be read by accident.
    begin();
    EXPECT_EQ(light.horizon, nullptr);
}

TEST_F(LightTest, APaintClearsTheRowsThePreviousPaintShowed)
{
    // Without gain there is no bloom, so the rows shown are exactly those of the line.
    light.gain = 0;
    begin();
    light.line(0, 20, 59, 20, 1, 1, 1, 1);
    light.show(canvas.g, {}, false, false);
    EXPECT_EQ(pixelAt(light.image, 30, 20).getAlpha(), 255);
    EXPECT_EQ(light.shownFirst, 20);
    EXPECT_EQ(light.shownLast, 20); // the row below received nothing

    begin(); // the line's rows of glow are zeroed
    for (float v : light.glow)
        ASSERT_EQ(v, 0.0f);
    light.line(0, 30, 59, 30, 1, 1, 1, 1);
    // The image outlives the frame, so this paint must erase row 20 as well as write row 30.
    light.show(canvas.g, {}, false, false);
    EXPECT_TRUE(rowIsClear(light.image, 20));
    EXPECT_EQ(pixelAt(light.image, 30, 30).getAlpha(), 255);

    begin();
    // A frame without lines still has to erase what the last one showed. Afterwards first is
    // greater than last, which marks an empty range.
    light.show(canvas.g, {}, false, false);
    for (int r = 0; r < kH; ++r)
        EXPECT_TRUE(rowIsClear(light.image, r)) << r;
    EXPECT_GT(light.shownFirst, light.shownLast);
}

TEST_F(LightTest, TheBloomOfAPointIsTwoThreeTapPassesEachWay)
{
    light.gain = 0.5f;
    begin();
    // A line of no length still lights its one pixel at full weight. Its cell is 22 / 4 = 5 each
    // way, and the mean over 16 pixels is 1 / 16 = 0.0625.
    light.line(22, 22, 22, 22, 1, 1, 1, 1); // one glow pixel, in cell (5, 5)
    light.show(canvas.g, {}, false, false);

    ASSERT_EQ(light.smallWidth, 15);
    ASSERT_EQ(light.smallHeight, 10);
    // [1 2 1] / 4 twice is [1 4 6 4 1] / 16; the vertical passes add 1.6 each.
    const float taps[5] = {1, 4, 6, 4, 1};
    for (int cy = 0; cy < 10; ++cy)
        for (int cx = 0; cx < 15; ++cx)
        {
            const int dx = cx - 5, dy = cy - 5;
            // The centre cell, for example, is 0.0625 x 6/16 x 6/16 x 2.56 = 0.0225. Cells more
            // than two away must be exactly empty, since two passes of three taps reach no
            // further.
            const float want = (std::abs(dx) <= 2 && std::abs(dy) <= 2)
                                   ? 0.0625f * taps[dx + 2] / 16 * taps[dy + 2] / 16 * 2.56f
                                   : 0.0f;
            const float got = light.small[(static_cast<size_t>(cy) * 15 + static_cast<size_t>(cx)) * 4 + 3];
            EXPECT_NEAR(got, want, 1e-7f) << cx << ", " << cy;
        }

    // The bloom reaches 12 rows beyond the line and shows where its cell
    // alpha is above 0.004; each pixel repeats its cell.
    EXPECT_EQ(light.shownFirst, 10);
    EXPECT_EQ(light.shownLast, 34);
    const float near = 0.0625f * 4.0f / 16 * 6.0f / 16 * 2.56f; // cell (4, 5) and (6, 5)
    // Pixel (17, 21) lies in cell (4, 5), whose value is 0.015. With the gain, 0.5 x 0.015 x 255 =
    // 1.91, which the cast cuts to 1.
    EXPECT_EQ(pixelAt(light.image, 17, 21).getAlpha(), static_cast<juce::uint8>(0.5f * near * 255));
    EXPECT_EQ(pixelAt(light.image, 27, 21).getAlpha(), static_cast<juce::uint8>(0.5f * near * 255));
    EXPECT_EQ(pixelAt(light.image, 31, 21).getAlpha(), 0); // cell (7, 5): 0.00375
    EXPECT_EQ(pixelAt(light.image, 22, 22).getAlpha(), 255);
}

TEST_F(LightTest, ConversionTakesBrightnessFromColourOrAlpha)
{
    const juce::Colour tint(0xffff0000);
    struct Case
    {
        const char* what;
        float r, g, b, a;
        bool tinted, byAlpha;
        int A, R, G, B;
    };
    // By colour, alpha is the brightest channel: 0.5 x 255 = 127.5 is cut to 127, and green 0.25
    // becomes 63. By alpha, the fourth channel sets it, and a red of 2 is held to that 127. A tint
    // replaces the line's own colour but keeps the brightness. The faintest cases leave the pixel
    // fully clear.
    const Case cases[] = {
        {"colour", 0.5f, 0.25f, 0, 1, false, false, 127, 127, 63, 0},
        {"colour, tinted", 0.5f, 0.25f, 0, 1, true, false, 127, 127, 0, 0},
        {"colour sums saturate", 1.5f, 0, 0, 1, false, false, 255, 255, 0, 0},
        {"colour too dark", 0.001f, 0.001f, 0, 1, false, false, 0, 0, 0, 0},
        {"alpha, tinted", 0, 0, 0, 0.5f, true, true, 127, 127, 0, 0},
        {"alpha, mean colour", 0.25f, 0.125f, 0, 0.5f, false, true, 127, 63, 31, 0},
        {"alpha, mean colour saturates", 2, 0, 0, 0.5f, false, true, 127, 127, 0, 0},
        {"alpha too faint", 1, 1, 1, 0.002f, false, true, 0, 0, 0, 0},
    };
    light.gain = 0;
    for (const auto& c : cases)
    {
        // Lines add up in the glow, so each case needs a frame of its own. Row 10 is a whole
        // coordinate, so the values arrive unsplit.
        begin();
        light.line(0, 10, 59, 10, c.r, c.g, c.b, c.a);
        light.show(canvas.g, tint, c.tinted, c.byAlpha);
        const auto p = pixelAt(light.image, 30, 10);
        EXPECT_EQ(p.getAlpha(), c.A) << c.what;
        EXPECT_EQ(p.getRed(), c.R) << c.what;
        EXPECT_EQ(p.getGreen(), c.G) << c.what;
        EXPECT_EQ(p.getBlue(), c.B) << c.what;
    }
}

TEST_F(LightTest, ShownPixelsAreValidPremultipliedColours)
{
    juce::Random random(7);
    // In a premultiplied pixel no colour channel may exceed alpha, or blending goes wrong. The
    // four modes get overlapping lines with values up to 2, so that sums pass 1 and the limits are
    // exercised, and with ends up to 5 pixels outside the buffer.
    for (const bool tinted : {false, true})
        for (const bool byAlpha : {false, true})
        {
            light.gain = 0.5f;
            begin();
            for (int i = 0; i < 40; ++i)
                light.line(random.nextFloat() * 70 - 5, random.nextFloat() * 50 - 5,
                           random.nextFloat() * 70 - 5, random.nextFloat() * 50 - 5, random.nextFloat() * 2,
                           random.nextFloat() * 2, random.nextFloat() * 2, random.nextFloat() * 2);
            light.show(canvas.g, juce::Colour(0xff80c0ff), tinted, byAlpha);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                {
                    const auto p = pixelAt(light.image, x, y);
                    ASSERT_LE(p.getRed(), p.getAlpha());
                    ASSERT_LE(p.getGreen(), p.getAlpha());
                    ASSERT_LE(p.getBlue(), p.getAlpha());
                }
        }
}

TEST_F(LightTest, TheGlowFollowsTheDisplayScaleUpToTwice)
{
    struct Case
    {
        float scale, perPoint;
        int width;
    };
    // The scale is held between 1 and 2, and the width is 20 points times the result: 1.5 gives
    // 30, while 3 gives 40 like 2.
    for (const auto c : {Case{0.5f, 1, 20}, Case{1.5f, 1.5f, 30}, Case{2, 2, 40}, Case{3, 2, 40}})
    {
        Canvas scaled(80, 40);
        scaled.g.addTransform(juce::AffineTransform::scale(c.scale));
        Light l;
        EXPECT_FLOAT_EQ(l.begin(scaled.g, {0, 0, 20, 10}), c.perPoint) << c.scale;
        EXPECT_EQ(l.width, c.width) << c.scale;
        EXPECT_EQ(l.image.getWidth(), c.width) << c.scale;
    }
}

TEST_F(LightTest, BuffersFollowTheSizeAndStayPutWhileItHolds)
{
    begin();
    light.line(0, 5, 59, 5, 1, 1, 1, 1);
    light.show(canvas.g, {}, false, false);

    Canvas wide(80, 40);
    // The paint above left shown rows from the 60 by 40 buffer. A change of size must forget them,
    // as they could lie outside the new image of one row; the range becomes empty, with first
    // equal to the height.
    EXPECT_EQ(light.begin(wide.g, {0, 0, 80.4f, 0.2f}), 1.0f);
    EXPECT_EQ(light.width, 80);
    EXPECT_EQ(light.height, 1); // never below one glow pixel
    EXPECT_EQ(light.glow.size(), 80u * 1u * 4u);
    EXPECT_EQ(light.shownFirst, 1);
    EXPECT_EQ(light.shownLast, -1);

    // The same size again, frame after frame: nothing allocates in the
    // glow's own work (the drawing of the image is the renderer's, so the
    // clip is emptied to leave it out).
    light.gain = 0.5f;
    canvas.g.reduceClipRegion(juce::Rectangle<int>());
    for (int frame = 0; frame < 3; ++frame)
    {
        // The scope opens before begin(), so allocations there are counted as well.
        vorl::test::AllocationScope scope;
        begin();
        for (int i = 0; i < 50; ++i)
            light.line(static_cast<float>(i), 0, static_cast<float>(i) + 10, 39, 1, 0.5f, 0.25f, 1);
        light.show(canvas.g, {}, false, true);
        // Frame 0 goes back from 80 by 1 to 60 by 40 and may allocate; the later frames must reuse
        // those buffers.
        if (frame > 0)
        {
            EXPECT_EQ(scope.count(), 0u) << frame;
        }
    }
    // This shows that the glow was still converted under the empty clip. Had show() returned
    // early, a count of zero would prove nothing.
    EXPECT_GT(pixelAt(light.image, 20, 20).getAlpha(), 0);
}

} // namespace
