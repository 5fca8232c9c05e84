/*
 * Turns text into stroked capitals and draws a ring-shaped symbol, all as JUCE paths. Text is
 * decoded from UTF-8 into characters. Each one is then folded to a plain capital, whose strokes
 * are parsed from a table, while its accent is looked up from the unfolded character. Measuring
 * and drawing both walk the characters this way and share the same advances, so they must stay in
 * step. Shapes are held in grid units and mapped to the screen before they are stroked, which
 * keeps line widths in pixels. No state outlives a call.
 */
#include "ui/kit/Mark.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vorl::mark
{

namespace
{

// The strokes of each capital as written on the design grid: M move, L line,
// C cubic (two control points, then the end), Z close.
struct Letter
{
    const char* strokes;
    float advance;
    float extent;
};

// The O, which the Q repeats under its tail.
#define KARVELIN_O                                                                                           \
    "M 20,6 L 42,6 C 51,6 56,11 56,20 L 56,40 C 56,49 51,54 42,54 "                                          \
    "L 20,54 C 11,54 6,49 6,40 L 6,20 C 6,11 11,6 20,6 Z"

// Indexed by letter minus 'A', so the entries must stay in alphabetical order with none left out.
constexpr Letter kLetters[26] = {
    /* A */ {"M 6,54 L 6,20 C 6,11 11,6 20,6 L 42,6 C 51,6 56,11 56,20 L 56,54 M 6,32 L 56,32", 74, 61},
    /* B */
    {"M 6,54 L 6,6 L 40,6 C 48,6 52,10 52,18 C 52,26 48,30 40,30 L 6,30 "
     "M 40,30 L 44,30 C 52,30 56,34 56,42 C 56,50 52,54 44,54 L 6,54",
     74, 61},
    /* C */ {"M 56,6 L 20,6 C 11,6 6,11 6,20 L 6,40 C 6,49 11,54 20,54 L 56,54", 74, 61},
    /* D */ {"M 6,6 L 40,6 C 50,6 56,12 56,22 L 56,38 C 56,48 50,54 40,54 L 6,54 Z", 74, 61},
    /* E */ {"M 56,6 L 6,6 L 6,54 L 56,54 M 6,30 L 48,30", 74, 61},
    /* F */ {"M 56,6 L 6,6 L 6,54 M 6,30 L 48,30", 72, 61},
    /* G */ {"M 56,6 L 20,6 C 11,6 6,11 6,20 L 6,40 C 6,49 11,54 20,54 L 56,54 L 56,32 L 34,32", 74, 61},
    /* H */ {"M 6,6 L 6,54 M 56,6 L 56,54 M 6,30 L 56,30", 74, 61},
    /* I */ {"M 6,6 L 6,54", 24, 11},
    /* J */ {"M 56,6 L 56,40 C 56,49 51,54 42,54 L 6,54", 74, 61},
    /* K */ {"M 6,6 L 6,54 M 6,30 L 24,30 L 52,6 M 24,30 L 54,54", 72, 61},
    /* L */ {"M 6,6 L 6,54 L 56,54", 74, 61},
    /* M */ {"M 6,54 L 6,6 L 18,6 L 31,38 L 44,6 L 56,6 L 56,54", 74, 61},
    /* N */ {"M 6,54 L 6,6 L 20,6 L 42,54 L 56,54 L 56,6", 74, 61},
    /* O */ {KARVELIN_O, 74, 61},
    /* P */ {"M 6,54 L 6,6 L 42,6 C 51,6 56,11 56,19 C 56,27 51,32 42,32 L 6,32", 74, 61},
    /* Q */ {KARVELIN_O " M 38,40 L 58,60", 74, 63},
    /* R */ {"M 6,54 L 6,6 L 42,6 C 51,6 56,11 56,19 C 56,27 51,32 42,32 L 6,32 M 36,32 L 56,54", 74, 61},
    /* S */
    {"M 56,6 L 18,6 C 10,6 6,10 6,18 C 6,26 10,30 18,30 "
     "L 44,30 C 52,30 56,34 56,42 C 56,50 52,54 44,54 L 4,54",
     74, 61},
    /* T */ {"M 2,6 L 58,6 M 30,6 L 30,54", 72, 63},
    /* U */ {"M 6,6 L 6,40 C 6,49 11,54 20,54 L 42,54 C 51,54 56,49 56,40 L 56,6", 74, 61},
    /* V */ {"M 4,6 L 27,54 L 35,54 L 58,6", 74, 61},
    /* W */ {"M 2,6 L 14,54 L 20,54 L 31,20 L 42,54 L 48,54 L 60,6", 76, 65},
    /* X */ {"M 4,6 L 58,54 M 58,6 L 4,54", 74, 61},
    /* Y */ {"M 4,6 L 31,30 L 58,6 M 31,30 L 31,54", 74, 61},
    /* Z */ {"M 6,6 L 56,6 L 6,54 L 56,54", 74, 61},
};

#undef KARVELIN_O

// Marks share the grid of the letter they belong to and are drawn with the same transform. A
// negative y puts them above the cap line at 6.
constexpr const char* kAcute = "M 26,-2 L 40,-12";
constexpr const char* kAcuteI = "M 2,-2 L 14,-12";
constexpr const char* kTilde = "M 12,-5 C 20,-13 28,-1 36,-7 C 42,-11 46,-11 50,-6";
constexpr const char* kSlash = "M 5,59 L 57,1";
// A tail running from the stem's foot to below the baseline, and a tick to the left of the stem,
// which reaches outside the letter's own cell.
constexpr const char* kEMark = "M 6,54 L 6,68 M -4,30 L 6,30";

// Unicode code points, to match what `decode` yields whatever encoding the source is compiled in.
constexpr wchar_t kAAcute = 0xC1, kEAcute = 0xC9, kIAcute = 0xCD, kNTilde = 0xD1, kOAcute = 0xD3,
                  kOSlash = 0xD8, kUAcute = 0xDA;

// The strokes above, read into a path. The texts are this file's own, so the
// reader trusts them: numbers separated by blanks and commas.
juce::Path parse(const char* s)
{
    juce::Path p;
    // Shares the cursor `s` with the loop below, so each call uses up one number and leaves `s`
    // just after it.
    auto number = [&s]
    {
        while (*s == ' ' || *s == ',')
            ++s;
        char* end = nullptr;
        const float v = std::strtof(s, &end);
        s = end;
        return v;
    };
    while (*s != 0)
    {
        const char op = *s++;
        switch (op)
        {
        case 'M':
        {
            // x is read in its own statement because C++ does not fix the order in which arguments
            // are evaluated; two reads in one call could swap x and y.
            const float x = number();
            p.startNewSubPath(x, number());
            break;
        }
        case 'L':
        {
            const float x = number();
            p.lineTo(x, number());
            break;
        }
        case 'C':
        {
            float v[6];
            for (auto& f : v)
                f = number();
            p.cubicTo(v[0], v[1], v[2], v[3], v[4], v[5]);
            break;
        }
        case 'Z':
            p.closeSubPath();
            break;
        // The blanks between commands end up here and are skipped.
        default:
            break;
        }
    }
    return p;
}

// Strokes a grid path mapped to the screen. The path is mapped first, so the
// thickness is in pixels whatever the scale.
void strokeOnScreen(juce::Graphics& g, juce::Path p, const juce::AffineTransform& t,
                    const juce::PathStrokeType& stroke)
{
    // Callers pass `markOf` results straight in, and these are empty for unaccented characters.
    if (p.isEmpty())
        return;
    p.applyTransform(t);
    g.strokePath(p, stroke);
}

bool isLetter(wchar_t c)
{
    return c >= L'A' && c <= L'Z';
}

// The upper half circle about (50, 53), clockwise from 9 o'clock to 3 o'clock.
juce::Path halfCircle(float r)
{
    juce::Path p;
    // JUCE measures arc angles clockwise from 12 o'clock, so minus half pi is 9 o'clock.
    p.addCentredArc(50.0f, 53.0f, r, r, 0.0f, -juce::MathConstants<float>::halfPi,
                    juce::MathConstants<float>::halfPi, true);
    return p;
}

} // namespace

Glyph glyph(wchar_t letter)
{
    Glyph g;
    // Guards the table index below. Blanks, digits and lower-case letters leave with the default
    // glyph, a gap with no strokes, so callers fold first.
    if (!isLetter(letter))
        return g;
    const auto& l = kLetters[letter - L'A'];
    g.path = parse(l.strokes);
    g.advance = l.advance;
    g.extent = l.extent;
    return g;
}

// Needs the character as decoded: after `fold` the accent is gone. Lower-case accented letters are
// matched neither here nor in `fold`, so they are drawn as a gap.
juce::Path markOf(wchar_t c)
{
    switch (c)
    {
    case kAAcute:
    case kEAcute:
    case kOAcute:
    case kUAcute:
        return parse(kAcute);
    case kIAcute:
        return parse(kAcuteI);
    case kNTilde:
        return parse(kTilde);
    case kOSlash:
        return parse(kSlash);
    default:
        return {};
    }
}

wchar_t fold(wchar_t c)
{
    switch (c)
    {
    case kAAcute:
        return L'A';
    case kEAcute:
        return L'E';
    case kIAcute:
        return L'I';
    case kNTilde:
        return L'N';
    case kOAcute:
    case kOSlash:
        return L'O';
    case kUAcute:
        return L'U';
    default:
        // Upper-casing as the C library does in the "C" locale: a to z only,
        // whatever locale the host process runs in.
        return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
    }
}

std::vector<wchar_t> decode(const juce::String& text)
{
    constexpr wchar_t kReplacement = 0xFFFD;
    // Unsigned bytes, so that values from 0x80 up compare as positive in the tests below.
    const auto* s = reinterpret_cast<const unsigned char*>(text.toRawUTF8());
    const size_t n = std::strlen(text.toRawUTF8());
    std::vector<wchar_t> out;
    // Each character takes at least one byte, so n is enough.
    out.reserve(n);
    size_t i = 0;
    while (i < n)
    {
        const unsigned char b = s[i];
        if (b < 0x80)
        {
            out.push_back(static_cast<wchar_t>(b));
            ++i;
            continue;
        }
        int extra = 0;
        // `least` is the smallest code point that needs this many bytes. It rejects overlong
        // forms: C0 80 would decode to 0, which is below 0x80.
        char32_t c = 0, least = 0;
        if ((b & 0xE0) == 0xC0)
            extra = 1, c = b & 0x1Fu, least = 0x80;
        else if ((b & 0xF0) == 0xE0)
            extra = 2, c = b & 0x0Fu, least = 0x800;
        else if ((b & 0xF8) == 0xF0)
            extra = 3, c = b & 0x07u, least = 0x10000;
        // `extra` is still 0 for a stray continuation byte or a lead byte of F8 and above. A valid
        // case: C3 91 starts with c = 3, then gives 3 x 64 + 0x11 = 0xD1, the Ñ.
        bool good = extra > 0;
        for (int k = 1; good && k <= extra; ++k)
        {
            // The length is tested before the byte is read, so a sequence cut off at the end of
            // the text fails without reading past it.
            if (i + static_cast<size_t>(k) >= n || (s[i + static_cast<size_t>(k)] & 0xC0) != 0x80)
                good = false;
            else
                c = (c << 6) | (s[i + static_cast<size_t>(k)] & 0x3Fu);
        }
        if (good && (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
            good = false;
        if (good)
        {
            out.push_back(static_cast<wchar_t>(c));
            i += static_cast<size_t>(extra) + 1;
        }
        else
        {
            out.push_back(kReplacement);
            // Only the offending byte is skipped, so decoding resumes at the very next one: E2 41
            // gives U+FFFD and then A.
            ++i;
        }
    }
    return out;
}

float wordUnits(const juce::String& text)
{
    const auto chars = decode(text);
    float units = 0.0f;
    for (size_t i = 0; i < chars.size(); ++i)
    {
        const auto g = glyph(fold(chars[i]));
        // "AI" measures 74 + 11 = 85 units: the A's advance, then the I's extent.
        units += (i + 1 == chars.size()) ? g.extent : g.advance;
    }
    return units;
}

float word(juce::Graphics& g, const juce::String& text, float x, float y, float size, Colours colours,
           Hand hand, bool lastLit, std::set<int> lit, bool markE)
{
    const auto chars = decode(text);
    const int count = static_cast<int>(chars.size());

    const bool hasAccent =
        std::any_of(chars.begin(), chars.end(), [](wchar_t c) { return !markOf(c).isEmpty(); });
    // `lit` is a copy, so the caller's set stays as it was. The count test keeps -1 out of it for
    // an empty text.
    if (lastLit && !hasAccent && count > 0)
        lit.insert(count - 1);

    // Stays at -1, which matches no index, when there is no E. The unfolded characters are
    // compared, so É and e do not count.
    int ePosition = -1;
    if (markE)
        for (int i = 0; i < count; ++i)
            if (chars[static_cast<size_t>(i)] == L'E')
            {
                ePosition = i;
                break;
            }

    // 48 is the cap height on the grid, from 6 to 54. The lower limits on the widths below keep
    // small text visible: letter strokes stop thinning under size 7.5.
    const float k = size / 48.0f;
    const juce::PathStrokeType letterStroke(std::max(6.4f * k, 1.0f), juce::PathStrokeType::mitered,
                                            juce::PathStrokeType::square);
    const juce::PathStrokeType accentStroke(std::max(6.0f * k, 0.8f), juce::PathStrokeType::curved,
                                            juce::PathStrokeType::rounded);
    const juce::PathStrokeType slashStroke(std::max(3.4f * k, 0.8f), juce::PathStrokeType::curved,
                                           juce::PathStrokeType::rounded);
    const juce::PathStrokeType eStroke(std::max(0.7f * k, 0.6f), juce::PathStrokeType::mitered,
                                       juce::PathStrokeType::butt);

    float pen = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const wchar_t c = chars[static_cast<size_t>(i)];
        const auto gl = glyph(fold(c));
        // The order matters: the pen and baseline shift are in grid units, before scaling, while x
        // and y are pixels, after it. At size 24 the cap line lands at (6 - 54) x 0.5 = 24 pixels
        // above y.
        const auto toScreen = juce::AffineTransform::translation(pen, -54.0f).scaled(k).translated(x, y);

        g.setColour(lit.count(i) != 0 ? colours.lit : colours.base);
        strokeOnScreen(g, gl.path, toScreen, letterStroke);

        g.setColour(colours.lit);
        // Drawn after the letter so that the slash lies on top of the O.
        strokeOnScreen(g, markOf(c), toScreen, c == kOSlash ? slashStroke : accentStroke);

        if (i == ePosition)
        {
            g.setColour(hand.colour.withAlpha(static_cast<juce::uint8>(0xd9)));
            strokeOnScreen(g, parse(kEMark), toScreen, eStroke);
        }
        pen += gl.advance;
    }
    // `pen` already includes the last letter's full advance, so the width is measured afresh. "AI"
    // at size 24 gives 85 x 0.5 = 42.5, where `pen` would give 49.
    return wordUnits(text) * k;
}

void arc(juce::Graphics& g, const juce::AffineTransform& toScreen, float s, float r, float w, bool dashed)
{
    // `s` must match the scale inside `toScreen`: the path is mapped by the transform, but width
    // and dashes are computed from `s`.
    auto path = halfCircle(r);
    path.applyTransform(toScreen);
    const juce::PathStrokeType stroke(std::max(w * s, 0.6f), juce::PathStrokeType::mitered,
                                      juce::PathStrokeType::butt);
    if (!dashed)
    {
        g.strokePath(path, stroke);
        return;
    }
    const float dashes[] = {0.8f * s, 2.2f * s};
    juce::Path dashed_;
    // The result is the outline of the dashes, which is why it is filled and not stroked.
    stroke.createDashedStroke(dashed_, path, dashes, 2);
    g.fillPath(dashed_);
}

void symbol(juce::Graphics& g, float x, float y, float side, juce::Colour main, juce::Colour accent)
{
    const float k = side / 100.0f;
    const auto toScreen = juce::AffineTransform::scale(k).translated(x, y);
    auto onScreen = [&](float gx, float gy) { return juce::Point<float>(gx, gy).transformedBy(toScreen); };

    g.setColour(main);
    // Drawn before the clip below is set, so the slit does not cut the frame.
    g.drawRoundedRectangle(juce::Rectangle<float>(onScreen(15, 14), onScreen(85, 86)), 20.0f * k,
                           std::max(5.0f * k, 1.0f));

    {
        // Restores the clip at the end of this block; the line drawn afterwards lies inside the
        // slit and would otherwise be clipped away.
        juce::Graphics::ScopedSaveState keep(g);
        juce::Path strips;
        // The two strips leave out x from 48.8 to 51.2, a slit 2.4 units wide about the centre.
        strips.addRectangle(juce::Rectangle<float>(onScreen(0, 0), onScreen(48.8f, 100)));
        strips.addRectangle(juce::Rectangle<float>(onScreen(51.2f, 0), onScreen(100, 100)));
        g.reduceClipRegion(strips);

        // Dashes only from a side of 120 pixels up; smaller marks get a solid ring.
        arc(g, toScreen, k, 30.0f, 0.6f, k >= 1.2f);
        arc(g, toScreen, k, 23.0f, 3.4f, false);
        if (k >= 0.6f)
            arc(g, toScreen, k, 15.0f, 0.6f, false);

        juce::Path disc;
        // The box is centred on (50, 53), like the rings, with a radius of 9. The inner proportion
        // of 0 makes it solid.
        disc.addPieSegment(41.0f, 44.0f, 18.0f, 18.0f, -juce::MathConstants<float>::halfPi,
                           juce::MathConstants<float>::halfPi, 0.0f);
        disc.applyTransform(toScreen);
        g.setColour(accent);
        g.fillPath(disc);
    }

    // The same limit as the inner ring: below a side of 60 pixels both are left out.
    if (k >= 0.6f)
    {
        // Scales the caller's alpha instead of replacing it, so an alpha of 100 gives 70.
        const int a = std::min(255, static_cast<int>(std::round(0.7f * static_cast<float>(main.getAlpha()))));
        g.setColour(main.withAlpha(static_cast<juce::uint8>(a)));
        g.drawLine(juce::Line<float>(onScreen(50, 26), onScreen(50, 76)), std::max(0.6f * k, 0.6f));
    }
}

} // namespace vorl::mark
