// The drawn lettering: measures, folding, the colours each stroke is drawn
// in (read back from the fills the renderer is asked for) and the stroke
// widths at small and large sizes.

#include "Stage.h"

#include "ui/kit/Mark.h"

#include <gtest/gtest.h>

namespace
{

using juce::Colour;
using vorl::test::Canvas;
using vorl::test::Mark;
namespace mark = vorl::mark;

const Colour kBase(0xff102030);
const Colour kLit(0xff40ff40);
const Colour kHand(0xff8080c0);

juce::String utf8(const char* s)
{
    return juce::String::fromUTF8(s);
}

// The colours of the paths a word fills, in drawing order.
std::vector<Colour> strokeColours(const juce::String& text, bool lastLit, std::set<int> lit, bool markE)
{
    Canvas canvas(400, 120);
    mark::word(canvas.g, text, 10, 80, 48, {kBase, kLit}, {kHand}, lastLit, std::move(lit), markE);
    std::vector<Colour> out;
    for (const auto& m : canvas.recorder.marks)
        if (m.kind == Mark::path)
            out.push_back(m.colour);
    return out;
}

TEST(MarkTest, WordsMeasureEveryAdvanceButTheLastLettersExtent)
{
    struct Case
    {
        const char* text;
        float units;
    };
    const Case cases[] = {
        {"", 0},
        {"VORL", 74 + 74 + 74 + 61},
        {"vorl", 283}, // lower case folds to the capitals
        {"I", 11},
        {"W", 65},
        {"IW", 24 + 65},
        {"Q", 63},
        {"A1", 74 + 61}, // a digit is an empty glyph of extent 61
        {"1A", 34 + 61}, // ... and advance 34
        {"A B", 74 + 34 + 61},
        {"\xc3\x91"
         "A",
         74 + 61}, // Ñ is an N
        {"\xc3\xb1"
         "A",
         34 + 61},              // ñ keeps its code: empty
        {"K\xc3\x98", 72 + 61}, // Ø is an O
        {"\xf0\x9f\x98\x80"
         "A",
         34 + 61}, // one character of four bytes
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(mark::wordUnits(utf8(c.text)), c.units) << c.text;
}

TEST(MarkTest, AnyBytesMeasureAndDrawInBounds)
{
    // JUCE re-encodes what it is given (surrogates and code points past
    // U+10FFFF among it); each such sequence decodes as U+FFFD.
    juce::Random random(7);
    Canvas canvas(200, 60);
    for (int i = 0; i < 300; ++i)
    {
        char bytes[24];
        const int n = random.nextInt(23);
        for (int k = 0; k < n; ++k)
            bytes[k] = static_cast<char>(random.nextInt(255) + 1);
        bytes[n] = 0;
        const auto text = juce::String::fromUTF8(bytes, n);
        const auto chars = mark::decode(text);
        const float units = mark::wordUnits(text);
        EXPECT_EQ(units == 0, chars.empty());
        EXPECT_NEAR(mark::word(canvas.g, text, 0, 50, 12, {kBase, kLit}, {kHand}, true, {0, 99}, true),
                    units / 4, 1e-3f);
    }
}

TEST(MarkTest, WordReturnsItsWidthAtTheGivenSize)
{
    Canvas canvas(200, 40);
    EXPECT_NEAR(mark::word(canvas.g, "VORL", 0, 30, 16, {kBase, kLit}, {kHand}, false, {}, false),
                283.0f / 3.0f, 1e-4f);

    Canvas empty(200, 40);
    EXPECT_EQ(mark::word(empty.g, "", 0, 30, 16, {kBase, kLit}, {kHand}, true, {0}, true), 0.0f);
    EXPECT_TRUE(empty.recorder.marks.empty());
}

TEST(MarkTest, GlyphsStayOnTheirGridAndOthersAreEmpty)
{
    for (wchar_t c = L'A'; c <= L'Z'; ++c)
    {
        const auto g = mark::glyph(c);
        ASSERT_FALSE(g.path.isEmpty()) << static_cast<char>(c);
        const auto b = g.path.getBounds();
        EXPECT_GE(b.getX(), 0.0f) << static_cast<char>(c);
        EXPECT_LE(b.getRight(), 60.0f) << static_cast<char>(c);
        EXPECT_GE(b.getY(), 6.0f) << static_cast<char>(c);
        EXPECT_LE(b.getBottom(), 60.0f) << static_cast<char>(c);
        EXPECT_LE(b.getRight(), g.extent) << static_cast<char>(c);
    }
    // The stem of the I is the whole letter.
    EXPECT_EQ(mark::glyph(L'I').path.getBounds(), juce::Rectangle<float>(6, 6, 0, 48));
    EXPECT_EQ(mark::glyph(L'W').path.getBounds(), juce::Rectangle<float>(2, 6, 58, 48));

    for (const wchar_t c : {L'a', L'1', L' ', static_cast<wchar_t>(0xC1)})
    {
        const auto g = mark::glyph(c);
        EXPECT_TRUE(g.path.isEmpty());
        EXPECT_EQ(g.advance, 34.0f);
        EXPECT_EQ(g.extent, 61.0f);
    }
}

TEST(MarkTest, AccentMarksSitAboveTheLetterOrThroughTheO)
{
    struct Case
    {
        wchar_t c;
        juce::Rectangle<float> bounds;
    };
    const Case cases[] = {
        {0xC1, {26, -12, 14, 10}}, {0xC9, {26, -12, 14, 10}}, {0xD3, {26, -12, 14, 10}},
        {0xDA, {26, -12, 14, 10}}, {0xCD, {2, -12, 12, 10}},  {0xD8, {5, 1, 52, 58}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mark::markOf(c.c).getBounds(), c.bounds) << static_cast<int>(c.c);

    const auto tilde = mark::markOf(0xD1).getBounds();
    EXPECT_FLOAT_EQ(tilde.getX(), 12.0f);
    EXPECT_FLOAT_EQ(tilde.getRight(), 50.0f);
    EXPECT_LT(tilde.getBottom(), 0.0f);

    for (const wchar_t c : {L'A', L'N', static_cast<wchar_t>(0xE1), static_cast<wchar_t>(0xF1)})
        EXPECT_TRUE(mark::markOf(c).isEmpty()) << static_cast<int>(c);
}

TEST(MarkTest, LitLettersAccentsAndTheEMarkTakeTheirColours)
{
    const Colour hand = kHand.withAlpha(static_cast<juce::uint8>(0xd9));
    struct Case
    {
        const char* what;
        const char* text;
        bool lastLit;
        std::set<int> lit;
        bool markE;
        std::vector<Colour> colours;
    };
    const Case cases[] = {
        {"last lit without accents", "VORL", true, {}, false, {kBase, kBase, kBase, kLit}},
        {"an index lit", "VORL", false, {1}, false, {kBase, kLit, kBase, kBase}},
        {"an accent stops lastLit; the tilde is lit",
         "A\xc3\x91O",
         true,
         {},
         false,
         {kBase, kBase, kLit, kBase}},
        {"indices count characters, not bytes",
         "\xc3\x91"
         "AB",
         false,
         {1},
         false,
         {kBase, kLit, kLit, kBase}},
        {"lower case draws its capital", "ab", false, {}, false, {kBase, kBase}},
        {"digits and blanks draw nothing", "A 1", false, {}, false, {kBase}},
        {"the E mark on the first plain E",
         "\xc3\x89TER",
         false,
         {},
         true,
         {kBase, kLit, kBase, kBase, hand, kBase}},
        {"no E mark unless asked", "\xc3\x89TER", false, {}, false, {kBase, kLit, kBase, kBase, kBase}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(strokeColours(utf8(c.text), c.lastLit, c.lit, c.markE), c.colours) << c.what;
}

TEST(MarkTest, LetterStrokesNeverThinBelowOnePixel)
{
    // The stroked I is as wide as its stroke: 6.4 units, but never below 1 px.
    struct Case
    {
        float size;
        float width;
    };
    for (const auto c : {Case{3, 1.0f}, Case{7.5f, 1.0f}, Case{48, 6.4f}, Case{96, 12.8f}})
    {
        Canvas canvas(200, 200);
        mark::word(canvas.g, "I", 20, 150, c.size, {kBase, kLit}, {kHand}, false, {}, false);
        const auto fills = canvas.recorder.find(Mark::path, kBase);
        ASSERT_EQ(fills.size(), 1u) << c.size;
        EXPECT_NEAR(fills[0].bounds.getWidth(), c.width, 1e-3f) << c.size;
        EXPECT_NEAR(fills[0].bounds.getCentreX(), 20 + 6 * c.size / 48, 1e-3f) << c.size;
    }
}

TEST(MarkTest, SymbolDrawsTheSlitLineAndInnerRingOnlyWhenLargeEnough)
{
    const Colour main(0xffdcd8cc);
    const Colour accent(0xff3fd8f0);
    const Colour slit = main.withAlpha(static_cast<juce::uint8>(179)); // 0.7 x 255, rounded

    struct Case
    {
        float side;
        size_t mainFills; // frame, rings (dashed rings are one fill each)
        size_t slitLines;
    };
    // k = side / 100: below 0.6 neither the inner ring nor the slit line;
    // the outer ring is dashed from 1.2 on (still one fill).
    for (const auto c : {Case{50, 3, 0}, Case{80, 4, 1}, Case{150, 4, 1}})
    {
        Canvas canvas(200, 200);
        vorl::mark::symbol(canvas.g, 10, 10, c.side, main, accent);
        EXPECT_EQ(canvas.recorder.find(Mark::path, main).size(), c.mainFills) << c.side;
        EXPECT_EQ(canvas.recorder.find(Mark::path, slit).size(), c.slitLines) << c.side;
        const auto disc = canvas.recorder.find(Mark::path, accent);
        ASSERT_EQ(disc.size(), 1u) << c.side;
        const float k = c.side / 100;
        EXPECT_NEAR(disc[0].bounds.getCentreX(), 10 + 50 * k, 0.01f);
        EXPECT_NEAR(disc[0].bounds.getBottom(), 10 + 53 * k, 0.01f);
        EXPECT_NEAR(disc[0].bounds.getY(), 10 + 44 * k, 0.01f);
    }
}

} // namespace
