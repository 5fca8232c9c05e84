// The winds' view: painting.
//
// A sky over a sheet of ice seen in perspective, a striped half sun on the
// horizon, twelve glowing ridge lines that scroll toward the viewer and bulge
// where the winds land, cracks in the ice (kept for the press test), the
// winds as bundles of glowing strands, name plates and the corner texts. The
// ridges, cracks and strands are lines of the glow buffer; only the sky, the
// sun, the ice body, the plates and the outline are drawn with the graphics
// context. The picture depends only on the values it reads and the clock, so
// two paints at the same time draw the same picture.

#include "ui/views/FreskaviView.h"

#include "plugin/PluginProcessor.h"
#include "ui/controls/Shown.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Plates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vorl::karvelin::ui
{

namespace
{

using vorl::anima::hash01;

// Multipliers that fold lattice, band and row numbers into one hash key. The keys are unsigned, so
// overflow wraps in a defined way.
constexpr std::uint32_t kMulA = 374761393u;
constexpr std::uint32_t kMulB = 668265263u;

// Seeds of the value noises; any fixed values give the same kind of picture.
constexpr std::uint32_t kRidgeSeeds[3] = {0x2545f491u, 0x9e3779b9u, 0x7f4a7c15u};
constexpr std::uint32_t kSwaySeed = 0x1b873593u;
constexpr std::uint32_t kDropSeed = 0xcc9e2d51u;
constexpr std::uint32_t kSideSeed = 0x85ebca6bu;

constexpr float kPi = 3.14159265358979f;
constexpr int kStrandSegments = 15;
constexpr float kRidgeScroll = 0.12f; // rows per second toward the viewer

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1 with a flat slope at both ends, so that the noise shows no
// creases where two lattice cells meet.
float smooth(float u)
{
    return u * u * (3.0f - 2.0f * u);
}

// Value noise: the four lattice corners around (x, y), hashed and blended.
float noise(float x, float y, std::uint32_t seed)
{
    // Coordinates do go negative, as rows scroll and strands flow with time. Rounding down keeps
    // the fraction in 0 to 1: -0.3 falls in cell -1 with fraction 0.7. The step through a signed
    // integer is needed because converting a negative float straight to unsigned is undefined.
    const float fx = std::floor(x), fy = std::floor(y);
    const auto ix = static_cast<std::uint32_t>(static_cast<std::int32_t>(fx));
    const auto iy = static_cast<std::uint32_t>(static_cast<std::int32_t>(fy));
    const auto corner = [seed](std::uint32_t cx, std::uint32_t cy)
    { return hash01(cx * kMulB + cy * kMulA + seed); };
    const float u = smooth(x - fx), v = smooth(y - fy);
    const float top = corner(ix, iy) + (corner(ix + 1, iy) - corner(ix, iy)) * u;
    const float low = corner(ix, iy + 1) + (corner(ix + 1, iy + 1) - corner(ix, iy + 1)) * u;
    return top + (low - top) * v;
}

// A cubic curve that starts at p0 for t 0 and ends at p3 for t 1; p1 and p2 only pull it toward
// them.
juce::Point<float> bezier(juce::Point<float> p0, juce::Point<float> p1, juce::Point<float> p2,
                          juce::Point<float> p3, float t)
{
    const float s = 1.0f - t;
    return p0 * (s * s * s) + p1 * (3.0f * s * s * t) + p2 * (3.0f * s * t * t) + p3 * (t * t * t);
}

} // namespace

vorl::anima::Ink FreskaviView::inkFor(const Palette& pal)
{
    const auto opaque = [](juce::Colour c) { return c.withAlpha(static_cast<juce::uint8>(0xff)); };
    vorl::anima::Ink ink;
    ink.ground = opaque(pal.field);
    ink.text = pal.red ? juce::Colour(0xfff4f7f8) : opaque(pal.text);
    ink.hot = pal.red ? juce::Colour(0xffffd27a) : opaque(pal.light);
    ink.cool = opaque(pal.accent);
    const float r = ink.ground.getFloatRed(), g = ink.ground.getFloatGreen(), b = ink.ground.getFloatBlue();
    // A weighted brightness, since the eye takes green as brighter than red or blue. The weights
    // add up to 1, so a grey gives its own value: 0x80 is about 0.502 and counts as light, 0x7f
    // does not.
    ink.lightGround = std::sqrt(0.241f * r * r + 0.691f * g * g + 0.068f * b * b) > 0.5f;
    ink.faultA = juce::Colour(ink.lightGround ? 0xffc42e26 : 0xffff3a4a);
    ink.faultB = juce::Colour(ink.lightGround ? 0xff147896 : 0xff3ae6ff);
    return ink;
}

juce::String FreskaviView::titleText() const
{
    juce::String t = "LA FRESKAVI";
    bool any = false;
    for (int w = 0; w < 4; ++w)
        if (windOn(w))
        {
            any = true;
            const float level = juce::jlimit(0.0f, 1.0f, shown(kWindLevel + kWindStride * w));
            t << "   " << windName(w) << " " << juce::roundToInt(100.0f * level) << "%";
        }
    if (!any)
        t << "   EVERY WIND IS STILL: TURN ONE ON ABOVE";
    if (raw(kHold) > 0.5f)
        t << "   HOLD";
    return t;
}

void FreskaviView::glowLine(juce::Point<float> a, juce::Point<float> b, juce::Colour colour, float strength,
                            float scale)
{
    const float rh = std::max(getHeight() - 2.0f, 1.0f);
    // Band and shift are taken from the first end alone, so a segment moves as a whole and is not
    // skewed between two bands. With an inner height of 240 a band is 10 px high, and a line
    // starting at y 36 lies in band 3. The clamp is needed because ridges and strands may run
    // outside the view. Buffer coordinates start inside the 1 px frame, hence the 1 taken off
    // below.
    const int band = static_cast<int>(juce::jlimit(0.0f, 23.0f, (a.y - 1.0f) / rh * 24.0f));
    const float shift = bandShift[static_cast<std::size_t>(band)];
    light.line((a.x - 1.0f + shift) * scale, (a.y - 1.0f) * scale, (b.x - 1.0f + shift) * scale,
               (b.y - 1.0f) * scale, colour.getFloatRed() * strength, colour.getFloatGreen() * strength,
               colour.getFloatBlue() * strength, strength);
}

void FreskaviView::paint(juce::Graphics& g)
{
    const auto& pal = getPalette(static_cast<Skin>(currentSkin()));
    const auto ink = inkFor(pal);
    const float rw = std::max(getWidth() - 2.0f, 0.0f);
    const float rh = std::max(getHeight() - 2.0f, 0.0f);
    drawn = {};
    if (rw <= 0.0f || rh <= 0.0f)
    {
        // Nothing is drawn, so no crack of an earlier size may stay behind for the press test.
        cracks.clear();
        return;
    }
    const juce::Rectangle<float> r(1.0f, 1.0f, rw, rh);

    g.setColour(ink.ground);
    g.fillRoundedRectangle(r, 3.0f);
    g.saveState();
    // The clip holds until `restoreState` below; the plates, corner texts and outline come after
    // it and are not cut.
    g.reduceClipRegion(r.toNearestInt());

    paintSky(g, ink);

    paintSun(g, ink);

    // The faults shift whole horizontal bands of glowing lines sideways.
    {
        // With amount 0.4 and no flash the strength is 0.032, which gives a jump threshold of
        // about 0.031 and a shift scale of 7.6 px. A flash can raise it to the cap of 1.5, for
        // about 0.55 and 81 px.
        const float strength = juce::jlimit(0.0f, 1.5f, 0.08f * faults.amount + faults.flash);
        const auto fr = static_cast<std::uint32_t>(faults.frames);
        for (std::uint32_t band = 0; band < 24; ++band)
        {
            // Whether a band jumps is keyed on half the frame number and so holds for two frames,
            // while the distance is keyed on the frame itself and changes within them.
            const bool jumps =
                hash01(band * kMulA + (fr / 2u) * kMulB - 1452111551u) <= 0.35f * strength + 0.02f;
            bandShift[band] = jumps ? (50.0f * strength + 6.0f) *
                                          (2.0f * hash01(band * kMulA + fr * kMulB - 1849467035u) - 1.0f)
                                    : 0.0f;
        }
    }

    light.gain = 0.5f;
    // Ridges and winds write their lines into the glow buffer, and `show` brings them to the
    // screen. The ice body, which `paintRidges` fills directly on g, therefore ends up under all
    // the lines. The call must come first, as the ridges use the buffer's size and this scale.
    const float scale = light.begin(g, r);
    paintRidges(g, ink, scale);
    paintWinds(ink, scale);
    light.show(g, ink.ground, faults.crack > 0.5f, ink.lightGround);

    // The faults get a rectangle that starts at zero, so the origin moves inside the frame;
    // `restoreState` undoes this together with the clip.
    g.setOrigin(1, 1);
    faults.paintOver(g, {0.0f, 0.0f, rw, rh}, ink);
    g.restoreState();

    const auto plateFont = LookAndFeel::data(10.0f);
    // The plates stand near the edges where the winds enter, not at the landing points, so they
    // stay in place while PAN moves.
    const juce::Point<float> plateAt[4] = {{0.5f * rw + 1.0f - 20.0f, 39.0f},
                                           {0.5f * rw + 1.0f - 14.0f, rh + 1.0f - 22.0f},
                                           {rw + 1.0f - 10.0f, 0.31f * rh + 7.0f},
                                           {11.0f, 0.31f * rh + 7.0f}};
    for (int w = 0; w < 4; ++w)
        if (windOn(w))
        {
            vorl::anima::plates::plate(g, windName(w), plateAt[w].x, plateAt[w].y, plateFont, ink, w == 2,
                                       w != sunWind(), true);
            ++drawn.plates;
        }

    // Minutes, seconds and thirtieths of a second: 75.5 s reads 01:15:15. A negative time reads as
    // zero.
    const int whole = static_cast<int>(std::max(elapsed, 0.0));
    const int frames = static_cast<int>((std::max(elapsed, 0.0) - whole) * 30.0);
    const auto clock = juce::String::formatted("%02d:%02d:%02d", whole / 60, whole % 60, frames);
    vorl::anima::plates::corners(g, r, ink, LookAndFeel::data(10.0f), LookAndFeel::font(12.0f), titleText(),
                                 clock, touch.caption(), touch.live);

    g.setColour(pal.line);
    g.drawRoundedRectangle(r, 3.0f, 1.0f);
}

// The sky brightens from the ground colour at the top to a touch of the text
// colour at the horizon: a vertical gradient, drawn as one solid band per
// step of its 8-bit colour with the band edges on whole device pixels. It
// looks the same as a gradient fill and costs a fraction of one, which
// blends every pixel on its own.
void FreskaviView::paintSky(juce::Graphics& g, const vorl::anima::Ink& ink)
{
    const float rw = std::max(getWidth() - 2.0f, 0.0f);
    const float ice = iceLine();
    const auto top = ink.ground;
    const auto low = ink.ground.interpolatedWith(ink.text, 0.13f);
    const int steps =
        std::max({std::abs(low.getRed() - top.getRed()), std::abs(low.getGreen() - top.getGreen()),
                  std::abs(low.getBlue() - top.getBlue())});
    // One band per step of the channel that changes most, so a difference of 31 gives 31 bands.
    // Equal colours still get one band, which covers the whole sky.
    const int bands = std::clamp(steps, 1, 64);
    const float pixels = juce::jlimit(1.0f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const float height = ice - 1.0f;
    float y0 = 1.0f;
    for (int i = 0; i < bands; ++i)
    {
        const float share = static_cast<float>(i + 1) / static_cast<float>(bands);
        // The last band ends exactly on the ice line, so rounding leaves no gap there. At two
        // device pixels per unit the other edges fall on half units.
        const float y1 = i + 1 == bands ? ice : 1.0f + std::round(share * height * pixels) / pixels;
        if (y1 > y0)
        {
            g.setColour(
                top.interpolatedWith(low, (static_cast<float>(i) + 0.5f) / static_cast<float>(bands)));
            g.fillRect(juce::Rectangle<float>(1.0f, y0, rw, y1 - y0));
        }
        y0 = y1;
    }
}

void FreskaviView::paintSun(juce::Graphics& g, const vorl::anima::Ink& ink)
{
    const auto sun = sunBounds();
    const float radius = sun.getWidth() * 0.5f;
    const float cx = sun.getCentreX(), cy = sun.getCentreY();
    const float t = static_cast<float>(elapsed);

    if (radius > 0.0f)
    {
        // The upper half only: the horizon cuts it.
        sunPath.clear();
        // Angles run clockwise from twelve o'clock, so a quarter turn to either side is the upper
        // half. The path serves as a clip for the gradient and the stripes.
        sunPath.addPieSegment(sun, -0.5f * kPi, 0.5f * kPi, 0.0f);
        g.saveState();
        g.reduceClipRegion(sunPath);
        const auto top = ink.hot.withAlpha(static_cast<juce::uint8>(faults.crack > 0.5f ? 128 : 224));
        g.setGradientFill(juce::ColourGradient(
            top, 0.0f, cy - radius, ink.hot.withAlpha(static_cast<juce::uint8>(0x40)), 0.0f, cy, false));
        g.fillRect(sun);

        // Stripes drift down 3 px a second and thicken toward the horizon.
        g.setColour(ink.ground);
        // The offset starts over after about one stripe distance, when each stripe has nearly
        // reached the place of the next, so the jump hardly shows. With a radius of 40 the stripes
        // are 3.1 px apart and the offset wraps at 3.12 px, about once a second. Stripe 8 starts
        // at the horizon and is cut off by the clip.
        const float offset = std::fmod(3.0f * t, 0.078f * radius);
        for (int k = 0; k < 9; ++k)
        {
            const float fk = static_cast<float>(k);
            g.fillRect(juce::Rectangle<float>(cx - radius,
                                              cy - 0.62f * radius + fk * 0.0775f * radius + offset,
                                              2.0f * radius, 0.8f + fk * radius / 180.0f));
        }
        g.restoreState();
    }

    const int s = sunWind();
    // RESONANCE shows as up to ten thin lines counted from the top of the sun's square, five at
    // 0.5. They come after the clip is gone and span the full width of the square.
    const int lines =
        juce::roundToInt(10.0f * juce::jlimit(0.0f, 1.0f, shown(kWindResonance + kWindStride * s)));
    g.setColour(ink.ground);
    for (int i = 1; i <= lines; ++i)
        g.fillRect(juce::Rectangle<float>(sun.getX(), sun.getY() + 0.12f * radius * static_cast<float>(i),
                                          2.0f * radius, 0.8f));
}

void FreskaviView::paintRidges(juce::Graphics& g, const vorl::anima::Ink& ink, float scale)
{
    const float rw = std::max(getWidth() - 2.0f, 0.0f);
    const float rh = std::max(getHeight() - 2.0f, 0.0f);
    const float ice = iceLine();
    const float bottom = rh + 1.0f;
    // The scroll is split into whole rows and a fraction. The fraction slides every row nearer;
    // when it wraps, `scroll` goes up by one and row j + 1 takes over the noise of row j at the
    // same depth. As q passes 1, the pattern of row 4 goes on in row 5 at z 5/12, so nothing
    // jumps.
    const float q = kRidgeScroll * static_cast<float>(elapsed);
    const float scrollF = std::floor(q);
    const int scroll = static_cast<int>(scrollF);
    const float f = q - scrollF;

    // Where the sounding winds push the ice up.
    struct Bulge
    {
        float x, strength;
    };
    // Packed without gaps for the sounding winds only. A peak of 0.2 gives a strength of 0.21, and
    // from a third upward it stays at 0.35.
    Bulge bulges[4];
    int bulgeCount = 0;
    for (int w = 0; w < 4; ++w)
        if (windOn(w))
            bulges[bulgeCount++] = {landing(w).x, std::min(3.0f * display.peaks[w], 1.0f) * 0.35f};

    for (int j = 0; j < kRidges; ++j)
    {
        const float z = (f + static_cast<float>(j)) / static_cast<float>(kRidges);
        // The square crowds the far rows at the horizon: halfway in z is only a quarter of the way
        // down. The extra 24 px let the nearest row slide out below the view instead of vanishing
        // inside it.
        const float rowY = (bottom - ice + 24.0f) * z * z + ice;
        const float amplitude = 46.0f * z + 6.0f;
        const float spreadOut = 1.4f * z + 0.9f;
        const float row = 0.3f * static_cast<float>(j - scroll);
        for (int k = 0; k < kRidgePoints; ++k)
        {
            const float across = static_cast<float>(k) / static_cast<float>(kRidgePoints - 1);
            // Rows are 0.9 of the view wide at the horizon and approach 2.3 at the front, so near
            // rows run past both sides.
            const float x = (across - 0.5f) * rw * spreadOut + (0.5f * rw + 1.0f);
            // 0 in the middle of the view and 1 at its sides and beyond. It keeps the ice nearly
            // flat in the centre and lets the ridges rise toward the edges.
            const float edge = std::min(std::abs(2.0f * (x - 1.0f) / rw - 1.0f), 1.0f);
            float nx = row, ny = 4.0f * across;
            const float a = noise(nx, ny, kRidgeSeeds[0]);
            nx = nx * 2.03f + 3.7f;
            ny = ny * 2.03f + 17.1f;
            const float b = noise(nx, ny, kRidgeSeeds[1]);
            nx = nx * 2.03f + 3.7f;
            ny = ny * 2.03f + 17.1f;
            const float c = noise(nx, ny, kRidgeSeeds[2]);
            // The three layers weigh 0.875 together, so the division brings the sum back to the
            // range of one layer. The power presses low values down and leaves the peaks standing.
            const float h = std::pow((0.5f * a + 0.25f * b + 0.125f * c) / 0.875f, 1.7f);
            float lift = (1.2f * std::pow(edge, 1.8f) + 0.05f) * h;
            for (int i = 0; i < bulgeCount; ++i)
            {
                // A bell around the landing point. At 0.08 of the width away, 32 px in a view of
                // 400, it has fallen to about 0.37 of its height.
                const float d = (x - bulges[i].x) / (0.08f * rw);
                lift += std::exp(-d * d) * bulges[i].strength * (0.7f * z + 0.3f);
            }
            ridge[static_cast<std::size_t>(j * kRidgePoints + k)] = {x, rowY - lift * amplitude};
        }
    }

    // One limit per buffer column, starting below the last row so that nothing is hidden at first.
    // `light.horizon` points into this vector, so it must not be resized until the pointer is
    // cleared after the loop.
    horizonColumns.assign(static_cast<std::size_t>(light.width), static_cast<float>(light.height + 1));
    light.horizon = horizonColumns.data();
    cracks.clear();

    const auto crackColour = ink.cool.interpolatedWith(ink.text, 0.4f);
    const auto at = [this](int j, int k) { return ridge[static_cast<std::size_t>(j * kRidgePoints + k)]; };

    // Nearest first: each row hides what lies behind it from the rows after.
    for (int j = kRidges - 1; j >= 0; --j)
    {
        const float depth = static_cast<float>(j) / static_cast<float>(kRidges);
        const float strength = 0.42f * depth + 0.12f;
        // Keyed on the scrolled row number, so a crack travels toward the viewer with its piece of
        // ice instead of staying on row j. With the depth limit below, rows 4 to 11 can crack.
        const auto rowKey = static_cast<std::uint32_t>(j - scroll) * kMulA + 1206642123u;
        for (int k = 1; k < kRidgePoints; ++k)
        {
            const auto p0 = at(j, k - 1), p1 = at(j, k);
            // Cracks come in runs of four segments, only in the nearer ice.
            const bool crack =
                depth > 0.3f && hash01(rowKey + static_cast<std::uint32_t>((k >> 2) & 63) * kMulB) < 0.05f;
            if (crack)
            {
                glowLine(p0, p1, crackColour, std::min(1.8f * depth, 0.9f), scale);
                cracks.emplace_back(p0, p1);
                ++drawn.crackSegments[static_cast<std::size_t>(j)];
            }
            else
                glowLine(p0, p1, ink.text, strength, scale);
        }

        // The row's outline is written into the limits after its own lines are drawn, or it could
        // hide itself. Each column keeps the smallest y, which is the highest point so far.
        for (int k = 1; k < kRidgePoints; ++k)
        {
            const auto p0 = at(j, k - 1) - juce::Point<float>(1.0f, 1.0f);
            const auto p1 = at(j, k) - juce::Point<float>(1.0f, 1.0f);
            const float x0 = p0.x * scale, x1 = p1.x * scale;
            const float y0 = p0.y * scale, y1 = p1.y * scale;
            // Only whole columns inside the buffer are visited. A segment that lies entirely
            // outside gets lo above hi and is skipped.
            const float lo = std::max(std::ceil(std::min(x0, x1)), 0.0f);
            const float hi = std::min(std::floor(std::max(x0, x1)), static_cast<float>(light.width - 1));
            const float slope = x1 != x0 ? (y1 - y0) / (x1 - x0) : 0.0f;
            for (float c = lo; c <= hi; c += 1.0f)
            {
                auto& limit = horizonColumns[static_cast<std::size_t>(c)];
                limit = std::min(limit, y0 + (c - x0) * slope);
            }
        }

        // The ties to the next farther row come after the update, so the ridge of row j can hide
        // them. Row 0 has nothing behind it.
        if (j >= 1)
            for (int k = 0; k < kRidgePoints - 1; k += 4)
                glowLine(at(j, k), at(j - 1, k), ink.text, 0.6f * strength, scale);
    }
    // The winds are drawn later with no horizon set, so the ridges do not hide them.
    light.horizon = nullptr;

    // The ice body hides the sky and the sun below the nearest ridge.
    const float floorY = bottom + 40.0f;
    // The limits now hold the highest outline of all rows in each column. They are turned back
    // into view coordinates with half a pixel extra, at every second column, and closed along a
    // floor 40 px below the picture, where the clip hides it.
    icePath.clear();
    icePath.startNewSubPath(1.0f, floorY);
    for (int i = 0; i < light.width; i += 2)
        icePath.lineTo(static_cast<float>(i) / scale + 1.0f,
                       std::min(horizonColumns[static_cast<std::size_t>(i)] / scale + 1.5f, floorY));
    icePath.lineTo(1.0f + rw, floorY);
    icePath.closeSubPath();
    g.setColour(ink.ground);
    g.fillPath(icePath);
}

void FreskaviView::paintWinds(const vorl::anima::Ink& ink, float scale)
{
    const float rw = std::max(getWidth() - 2.0f, 0.0f);
    const float rh = std::max(getHeight() - 2.0f, 0.0f);
    const float bottom = rh + 1.0f;
    const float t = static_cast<float>(elapsed);
    const juce::Colour colours[4] = {ink.text, ink.hot.interpolatedWith(ink.text, 0.5f),
                                     ink.text.interpolatedWith(ink.cool, 0.25f),
                                     ink.text.interpolatedWith(ink.cool, 0.25f)};

    for (int w = 0; w < 4; ++w)
    {
        if (!windOn(w))
            continue;
        const float level = juce::jlimit(0.0f, 1.0f, shown(kWindLevel + kWindStride * w));
        // 4 strands at LEVEL 0, 12 at one half and 20 at 1.
        const int n = juce::roundToInt(16.0f * level) + 4;
        const bool lit = w == sunWind() || w == pressedWind;
        const float strength = (0.4f * level + 0.16f) * (lit ? 1.2f : 0.85f);
        // Both loudness and LEVEL widen the bundle, from 4 px up to 24. A peak of 0.1 at LEVEL 0.5
        // gives 2.4 + 6 + 4 = 12.4.
        const float width = std::min(3.0f * display.peaks[w], 1.0f) * 8.0f + 12.0f * level + 4.0f;
        const auto land = landing(w);
        const auto seed = static_cast<std::uint32_t>(w) * kMulB - 1849467035u;
        drawn.strands[static_cast<std::size_t>(w)] = n;

        for (int i = 0; i < n; ++i)
        {
            // The shares spread the strands evenly, at 0.125, 0.375, 0.625 and 0.875 for four of
            // them. `strand` picks a separate line of the noise; no two strands of the four winds
            // get the same number, so they do not move in step.
            const float share = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
            const float strand = static_cast<float>(i * 13 + 97 * w);
            const float a =
                juce::jlimit(0.0f, 1.0f, share + (noise(strand, 0.3f * t, kSwaySeed) - 0.5f) * 0.05f);
            const float brightness =
                (0.55f + 0.45f * hash01(seed + static_cast<std::uint32_t>(i) * kMulA)) * strength;

            // Each strand starts on its wind's edge, spread by the swaying a, and is drawn in
            // toward the landing point by p1 and p2. The left and right winds mirror each other.
            juce::Point<float> p0, p1, p2;
            switch (w)
            {
            case 0:
                p0 = {1.0f + rw * (0.64f * a + 0.18f), 1.0f};
                p1 = {p0.x + 30.0f, 1.0f + 0.5f * (land.y - 1.0f)};
                p2 = land + juce::Point<float>(-20.0f, -40.0f);
                break;
            case 1:
                p0 = {1.0f + rw * (0.76f * a + 0.12f), bottom};
                p1 = {p0.x, bottom - 0.8f * (bottom - land.y)};
                p2 = land + juce::Point<float>(0.0f, 26.0f);
                break;
            case 2:
                p0 = {1.0f + rw, 1.0f + (0.5f * a + 0.06f) * rh};
                p1 = {1.0f + 0.65f * rw, p0.y + 10.0f};
                p2 = land + juce::Point<float>(60.0f, -30.0f);
                break;
            default:
                p0 = {1.0f, 1.0f + (0.5f * a + 0.06f) * rh};
                p1 = {1.0f + 0.35f * rw, p0.y + 10.0f};
                p2 = land + juce::Point<float>(-60.0f, -30.0f);
                break;
            }
            // The end uses the steady share, not the swaying a, so the strands wave at the source
            // but not where they land. They meet in one point at LEVEL 0 and spread over up to 34
            // px at LEVEL 1.
            const juce::Point<float> p3(land.x + (share - 0.5f) * 34.0f * level, land.y);

            juce::Point<float> before;
            for (int m = 0; m <= kStrandSegments; ++m)
            {
                const float u = static_cast<float>(m) / static_cast<float>(kStrandSegments);
                // Zero at both ends and largest in the middle, so the noise bends a strand without
                // pulling it off its edge or its landing point.
                const float swell = std::sin(kPi * u) * width;
                // Taking time away moves the pattern from the source to the landing, faster at a
                // higher level: at LEVEL 1 it covers 0.6 of the path per second.
                const float along = 3.0f * u - (level + 0.8f) * t;
                const float drop = (0.5f * noise(along, strand, kDropSeed) +
                                    0.25f * noise(2.03f * along + 3.7f, strand + 17.1f, kDropSeed)) /
                                   0.75f;
                const float side = noise(2.0f * u + 0.6f * t, strand + 5.3f, kSideSeed);
                // The up and down swing is twice the sideways one. Taking 0.5 off the noise lets a
                // strand stray to either side of its curve.
                const auto now = bezier(p0, p1, p2, p3, u) +
                                 juce::Point<float>(swell * (side - 0.5f), 2.0f * swell * (drop - 0.5f));
                if (m > 0)
                    glowLine(before, now, colours[w], brightness, scale);
                before = now;
            }
        }
    }
}

} // namespace vorl::karvelin::ui
