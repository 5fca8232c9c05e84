// KarvelinView::paint: THE MELT as glow (an arch and the last nine output
// traces, torn sideways by the faults, with scan lines and corner plates),
// then the four lanes (header, caption, bars, played offsets, act marks, beat
// lines, length bracket and the lane's output).
//
// Every parameter is read as the sound used it (Shown.h); the palette is
// asked for at the start of every paint and never kept.

#include "ui/views/KarvelinView.h"

#include "engines/karvelin/Lanes.h"
#include "engines/karvelin/ModTables.h"
#include "engines/karvelin/Params.h"
#include "plugin/PluginProcessor.h"
#include "ui/controls/Shown.h"
#include "ui/kit/Legible.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Plates.h"
#include "ui/kit/Skin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vorl::karvelin::ui
{

namespace
{
// The loops run on these counts, and the step values' index 33 + 32 * k + j in paintLane also
// relies on 32 steps a lane.
constexpr int kLanes = 4;
constexpr int kSteps = 32;
constexpr int kArchSegments = 40;
constexpr int kTraceStride = 3; // every third sample of a trace
constexpr float kLightGain = 0.45f;
constexpr float kBandHeight = 15.0f; // the caption's

// Teal and ember are the cool and hot inks of the skins that are not steel; amber is steel's hot
// ink, whose cool one is the palette's accent.
const juce::Colour kTeal(0xff3c9c8c);
const juce::Colour kEmber(0xffd86a3c);
const juce::Colour kAmber(0xffffb02a);

juce::Colour alpha(juce::Colour c, int a)
{
    // The clamp comes before the narrowing, so 300 gives 255 instead of wrapping to 44. The cast
    // picks the integer overload of withAlpha; the float one expects 0..1.
    return c.withAlpha(static_cast<juce::uint8>(std::clamp(a, 0, 255)));
}

// The colour's own alpha times f, to the nearest integer.
juce::Colour alphaTimes(juce::Colour c, float f)
{
    return alpha(c, juce::roundToInt(static_cast<float>(c.getAlpha()) * f));
}

// Each channel moved towards white: 255 - (255 - c) * keep, truncated.
juce::Colour lightened(juce::Colour c, float keep)
{
    // A keep of 1 leaves the channel alone and 0 makes it white. With 0.625, a channel of 60
    // becomes 255 - 195 * 0.625 = 133.125, stored as 133. The colour's alpha passes through
    // unchanged.
    auto ch = [keep](juce::uint8 v)
    { return static_cast<juce::uint8>(255.0f - (255.0f - static_cast<float>(v)) * keep); };
    return juce::Colour(ch(c.getRed()), ch(c.getGreen()), ch(c.getBlue()), c.getAlpha());
}

// Scrambles the bits so that neighbouring bands and frames give unrelated numbers. The
// multiplication wraps, which is well defined for unsigned values, and equal input gives equal
// output, so a repaint of the same frame tears the same way.
std::uint32_t mix(std::uint32_t h)
{
    h ^= h >> 13;
    h *= 1274126177u;
    return h;
}

// Maps a hash to 0 <= u < 1. Both halves of the XOR fit in 24 bits, so the result stays below
// 2^24, converts to float exactly and is scaled by 2^-24.
float unit(std::uint32_t h)
{
    return static_cast<float>((h & 0xFFFFFFu) ^ (h >> 16)) * (1.0f / 16777216.0f);
}

vorl::anima::Ink inkOf(const Palette& p)
{
    vorl::anima::Ink ink;
    ink.ground = p.field.withAlpha(static_cast<juce::uint8>(0xff));
    ink.text = p.text.withAlpha(static_cast<juce::uint8>(0xff));
    ink.hot = p.steel ? kAmber : kEmber;
    ink.cool = p.steel ? p.accent.withAlpha(static_cast<juce::uint8>(0xff)) : kTeal;
    const float r = ink.ground.getFloatRed(), g = ink.ground.getFloatGreen(), b = ink.ground.getFloatBlue();
    // Weighted brightness of the ground. The weights add up to 1, so a grey of 0.6 comes out as
    // 0.6 and counts as light; the two fault colours then take their darker variants to stand out
    // on it.
    ink.lightGround = std::sqrt(0.241f * r * r + 0.691f * g * g + 0.068f * b * b) > 0.5f;
    ink.faultA = juce::Colour(ink.lightGround ? 0xffc42e26 : 0xffff3a4a);
    ink.faultB = juce::Colour(ink.lightGround ? 0xff147896 : 0xff3ae6ff);
    return ink;
}

juce::String rateName(int index)
{
    // Lane 0's choice list serves all four lanes, so their rate choices have to stay identical. An
    // index outside the list gives an empty name instead of a bad read.
    const auto& names = getParamSpec(vorl::karvelin::param::lane(0, vorl::karvelin::param::laneRate)).choices;
    return index >= 0 && index < names.size() ? names[index] : juce::String();
}

// A snapshot's or a parameter's number, with anything not finite as 0.
float finite(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

// For choices and counts: the value as the sound used it, made whole by truncatedValue. Callers
// still clamp the result before using it as an array index.
int shownInt(const VorlKarvelinProcessor& p, int index)
{
    return truncatedValue(shownValue(p, index));
}
} // namespace

float KarvelinView::traceGain(float outPeak)
{
    // The two branches meet at a peak of 0.08, where 0.42 / 0.08 is 5.25, so the gain does not
    // jump there. A peak of 0.42 gives 1, and a peak of 1 would give 0.42 but is held at 0.5. A
    // NaN peak fails the comparison and gets 5.25.
    return std::clamp(outPeak > 0.08f ? 0.42f / outPeak : 5.25f, 0.5f, 6.0f);
}

// Splits the melt into 24 horizontal bands and hashes band and frame number into a shift in
// pixels. It keeps no state, so segments starting in the same band move together within one paint.
float KarvelinView::rowShift(float y, float meltHeight, float amount, float flash, int frames)
{
    // The divisor is at least 1 for a melt with no height, and the clamp keeps heights above or
    // below the melt in the first or last band. Height 50 of 100 falls in band 12.
    const float bandF = std::clamp(y / std::max(meltHeight, 1.0f) * 24.0f, 0.0f, 23.0f);
    const auto band = static_cast<std::uint32_t>(static_cast<int>(bandF));
    // v sets both how often bands tear and how far. At v = 0 the threshold is 0.02, so about one
    // band in fifty still tears, by up to 6 px; at the cap of 1.5 it is 0.545 and the reach is 81
    // px either way.
    const float v = std::clamp(amount * 0.08f + flash, 0.0f, 1.5f);
    const auto f = static_cast<std::uint32_t>(frames);
    const auto pair = static_cast<std::uint32_t>(frames / 2);

    // The band tears or not for two frames at a time, by a new amount each frame.
    if (unit(mix(band * 374761393u + pair * 668265263u + 2842855745u)) > v * 0.35f + 0.02f)
        return 0.0f;
    // A different added constant keeps the distance independent of the draw that decided whether
    // to tear.
    const float u2 = unit(mix(band * 374761393u + f * 668265263u + 2445500261u));
    return (v * 50.0f + 6.0f) * (u2 - 0.5f) * 2.0f;
}

juce::String KarvelinView::readout() const
{
    // Calling an empty std::function throws, so the readout starts blank until the callback is
    // set.
    juce::String s = meltText ? meltText() : juce::String();
    const int n = view.activeVoices;
    if (n > 0)
        s << "   " << n << (n == 1 ? " VOICE" : " VOICES");
    if (view.hold)
        s << "   HOLD";
    return s;
}

juce::String KarvelinView::clockText() const
{
    // The finite test comes first because clamp lets NaN through, and turning NaN into an integer
    // is undefined. The upper bound keeps the minutes within int. A clock of 75.5 reads 01:15:15;
    // minutes do not roll over into hours, so 6000 s reads 100:00:00.
    const double c = std::isfinite(clock) ? std::clamp(clock, 0.0, 3.0e8) : 0.0;
    const auto seconds = static_cast<juce::int64>(c);
    return juce::String::formatted("%02d:%02d:%02d", static_cast<int>(seconds / 60),
                                   static_cast<int>(seconds % 60),
                                   static_cast<int>((c - std::floor(c)) * 30.0));
}

void KarvelinView::paint(juce::Graphics& g)
{
    // One Frame serves the whole paint, so melt and lanes agree on the geometry. The field goes
    // first because it covers the full view.
    const Frame f = frame();
    LookAndFeel::drawField(g, {0.0f, 0.0f, f.W, f.H}, false);
    paintMelt(g, f);
    for (int k = 0; k < kLanes; ++k)
        paintLane(g, f, k);
}

// Layers from the bottom: ground, the light with arch and traces, the faults' overlay, then the
// plates. The light's lines have to be added between begin and show.
void KarvelinView::paintMelt(juce::Graphics& g, const Frame& f)
{
    const auto& p = getPalette(static_cast<Skin>(currentSkin()));
    const auto ink = inkOf(p);
    const auto area = f.meltArea();

    g.setColour(ink.ground);
    g.fillRect(area);
    // This outer state holds the melt's clip, so torn segments cannot spill over the edge. It is
    // restored before the corner plates are drawn.
    g.saveState();
    g.reduceClipRegion(juce::Rectangle<int>(2, 2, juce::roundToInt(f.mw), juce::roundToInt(f.mh)));

    light.gain = kLightGain;
    // s converts view pixels to the light's own scale; segment also subtracts the melt's corner
    // (2, 2) first.
    const float s = light.begin(g, area);
    const float amount = faults.amount, flash = faults.flash;
    const int frames = faults.frames;
    // A segment from view point a to b, both ends torn by the shift at a's row.
    auto segment = [&](float x0, float y0, float x1, float y1, float r, float gr, float b, float a)
    {
        // Sharing one shift keeps a segment's slope; a line breaks visibly where the next segment
        // starts in another band.
        const float shift = rowShift(y0 - 2.0f, f.mh, amount, flash, frames);
        light.line((x0 - 2.0f + shift) * s, (y0 - 2.0f) * s, (x1 - 2.0f + shift) * s, (y1 - 2.0f) * s, r, gr,
                   b, a);
    };

    // The arch.
    {
        // The channels are scaled by the same 0.18 that is passed as alpha; the traces scale
        // theirs by their brightness in the same way.
        const float r = ink.text.getFloatRed() * 0.18f, gr = ink.text.getFloatGreen() * 0.18f,
                    b = ink.text.getFloatBlue() * 0.18f;
        float px = 12.0f, py = 10.0f;
        for (int i = 1; i <= kArchSegments; ++i)
        {
            const float t = static_cast<float>(i) / kArchSegments;
            const float x = 12.0f + t * (f.mw - 20.0f);
            // A parabola: t * (1 - t) * 4 is 0 at both ends and 1 in the middle. With mh = 100 it
            // starts at y = 10, reaches 10 + 0.5 * 117 = 68.5 halfway and returns to 10; y grows
            // downwards, so it hangs.
            const float y = 10.0f + 0.5f * t * (1.0f - t) * 4.0f * (1.25f * f.mh - 8.0f);
            segment(px, py, x, y, r, gr, b, 0.18f);
            px = x;
            py = y;
        }
    }

    // The last nine traces, oldest first; the older, the dimmer and the more they bob.
    {
        // One gain from the current peak scales all nine traces, so older ones are rescaled along
        // with the newest.
        const float gain = traceGain(view.outPeak);
        const float mid = 2.0f + 0.5f * f.mh;
        // Leaves 6 px above and below a full swing, which also leaves room for the bob of at most
        // 3 px.
        const float amplitude = 0.5f * f.mh - 6.0f;
        const auto colour =
            ink.cool.interpolatedWith(ink.hot, std::clamp(finite(view.glow) * 1.2f, 0.0f, 1.0f));
        const float cr = colour.getFloatRed(), cg = colour.getFloatGreen(), cb = colour.getFloatBlue();
        const float dx = (f.mw - 12.0f) / static_cast<float>(kViewScopeSize - 1);

        for (int j = 0; j < kScopeSlots; ++j)
        {
            // scopeIndex marks the oldest slot. With 3 the order is 3, 4 .. 8, 0, 1, 2, and the
            // newest is the slot just before it; the clamp keeps a bad index inside the ring.
            const auto& trace = scopes[static_cast<std::size_t>(
                (std::clamp(scopeIndex, 0, kScopeSlots - 1) + j) % kScopeSlots)];
            // Age runs from 1 for the oldest to 0 for the newest, which takes the brightness from
            // 0.1 up to 0.85. The newest does not bob at all, since the bob is multiplied by age.
            const float age = static_cast<float>(kScopeSlots - 1 - j) * 0.125f;
            const float bright = 0.75f * (1.0f - age) * (1.0f - age) + 0.1f;
            const float bob = std::sin(sway + static_cast<float>(j)) * 3.0f * age;
            const bool newest = j == kScopeSlots - 1;
            auto pointY = [&](int n)
            {
                const float v = finite(trace[static_cast<std::size_t>(n)]);
                return mid - std::clamp(v * gain, -1.0f, 1.0f) * amplitude + bob;
            };

            float px = 8.0f, py = pointY(0);
            // Stops at the last multiple of three inside the trace, so up to two samples at its
            // end may go undrawn.
            for (int n = kTraceStride; n < kViewScopeSize; n += kTraceStride)
            {
                const float x = 8.0f + static_cast<float>(n) * dx;
                const float y = pointY(n);
                segment(px, py, x, y, cr * bright, cg * bright, cb * bright, bright);
                if (newest)
                {
                    // A second, fainter pass one pixel lower thickens the newest trace.
                    const float b2 = 0.6f * bright;
                    segment(px, py + 1.0f, x, y + 1.0f, cr * b2, cg * b2, cb * b2, b2);
                }
                px = x;
                py = y;
            }
        }
    }

    light.show(g, ink.ground, faults.crack > 0.5f, ink.lightGround);

    g.saveState();
    // paintOver gets a rectangle starting at 0, 0, so the origin moves to the melt's corner; the
    // inner save and restore undo just that.
    g.setOrigin(2, 2);
    faults.paintOver(g, {0.0f, 0.0f, f.mw, f.mh}, ink);
    g.restoreState();
    g.restoreState();

    vorl::anima::plates::corners(g, area, ink, LookAndFeel::data(10.0f), LookAndFeel::font(12.0f), readout(),
                                 clockText(), zone == melt ? touch.caption() : juce::String(), touch.live);

    // The plate for the hint text and the touch caption exclude each other by zone, and a touch
    // still held keeps the hint away even when the pointer has left the melt.
    if (text.isNotEmpty() && zone != melt && touch.active == nullptr)
        vorl::anima::plates::plate(g, text, f.mw - 10.0f, 20.0f, LookAndFeel::data(10.0f), ink, true, false,
                                   true);
}

// Later parts cover earlier ones: header, baseline, steps with their marks, bracket, caption,
// output dot. k indexes the snapshot's arrays, so it has to be 0..3.
void KarvelinView::paintLane(juce::Graphics& g, const Frame& f, int k)
{
    const auto& p = getPalette(static_cast<Skin>(currentSkin()));
    const float t = f.top(k);
    const float F = f.floor(k);
    const float V = f.V;
    const float S = f.S;
    const bool shown = k == shownLane;

    // Each lane's settings start seven parameters after the last lane's: destination at 5, 12, 19
    // and 26, amount right after it. The destination is clamped because it indexes kDests.
    const int base = 5 + 7 * k;
    const int dest = std::clamp(shownInt(processor, base), 0, kNumDests - 1);
    const float amount = finite(shownValue(processor, base + 1));
    const int L = std::clamp(
        shownInt(processor, vorl::karvelin::param::lane(k, vorl::karvelin::param::laneLength)), 1, kSteps);
    const int rate = shownInt(processor, vorl::karvelin::param::lane(k, vorl::karvelin::param::laneRate));
    // Needs parameter 0 on and a destination other than entry 0. Otherwise header and bars are
    // dimmed and the output dot is left out, but the steps stay visible for editing.
    const bool live = shownValue(processor, 0) > 0.5f && dest > 0;
    const auto& row = kDests[static_cast<std::size_t>(dest)];

    const juce::Colour c = shown ? p.text : p.dim;
    const juce::Colour h = alphaTimes(c, live ? 1.0f : 0.45f);
    const juce::Colour steelAccent = p.accent;
    const juce::Colour playBase = p.steel ? p.accent : kTeal;

    // Header: the lane number over its destination.
    const float bandH = std::max(f.B - 3.0f, 0.0f);
    if (shown)
    {
        g.setColour(alpha(p.text, 0x1f));
        g.fillRect(juce::Rectangle<float>(0.0f, t, 30.0f, bandH));
    }
    g.setColour(h);
    g.setFont(LookAndFeel::heading(15.0f));
    g.drawText(juce::String(k + 1), juce::Rectangle<float>(0.0f, t, 30.0f, 0.6f * bandH),
               juce::Justification::centred, false);
    g.setFont(LookAndFeel::data(7.0f));
    g.drawFittedText(row.name,
                     juce::Rectangle<float>(0.0f, t + 0.55f * bandH, 30.0f, 0.45f * bandH).toNearestInt(),
                     juce::Justification::centred, 2, 0.6f);

    if (f.G > 0.0f)
    {
        g.setColour(p.line);
        g.fillRect(juce::Rectangle<float>(32.0f, static_cast<float>(juce::roundToInt(F)), f.G, 1.0f));
    }

    const float w = std::max(S - 2.0f, 1.0f);
    // -1 and 32 both match no step, so an out-of-range position lights nothing.
    const int playing = std::clamp(static_cast<int>(view.laneStep[k]), -1, kSteps);
    const float flash = finite(view.laneFlash[k]);
    const auto& offsets = view.laneMutation[k];
    const auto markFont = LookAndFeel::data(8.0f);

    for (int j = 0; j < kSteps; ++j)
    {
        const float x = f.stepX(j);
        // Step values lie lane after lane from index 33: lane 2, step 5 is 33 + 64 + 5 = 102.
        const float v = std::clamp(finite(shownValue(processor, 33 + 32 * k + j)), 0.0f, 1.0f);
        const int act = shownInt(processor, vorl::karvelin::param::stepAct(k, j));
        const bool inside = j < L;
        const bool isPlaying = inside && view.activeVoices > 0 && j == playing;
        const float bh = std::max(V * v, 1.0f);
        // Never below 0.64, so the playing step stays marked after its flash has faded; a flash of
        // 1 gives full strength.
        const float flashAlpha = std::max(flash, 0.4f) * 0.6f + 0.4f;

        if (!p.steel)
        {
            juce::Colour bar;
            if (isPlaying)
                bar = alphaTimes(lightened(playBase, 0.625f), flashAlpha);
            else
            {
                bar = inside ? alpha(c, shown ? 0x9e : 0xb2) : alpha(p.line, 0x99);
                if (!live)
                    bar = alphaTimes(bar, 0.5f);
            }
            const juce::Rectangle<float> r(x + 1.0f, F - bh, w, bh);
            // A rest keeps its height as a faint outline, so its stored value can still be read.
            if (act == actRest)
            {
                g.setColour(alphaTimes(bar, 0.5f));
                g.drawRect(r, 0.6f);
            }
            else
            {
                g.setColour(bar);
                g.fillRect(r);
            }
        }
        else
        {
            juce::Colour bar;
            if (isPlaying)
                bar = alphaTimes(lightened(steelAccent, 2.0f / 3.0f), flashAlpha);
            else
            {
                // Being past the lane's length wins over being a rest, which wins over the shown
                // or other lane's strength.
                bar = alpha(steelAccent, !inside ? 0x12 : (act == actRest ? 0x2e : (shown ? 0xcc : 0x80)));
                if (!live)
                    bar = alphaTimes(bar, 0.5f);
            }
            g.setColour(alpha(steelAccent, 0x0f));
            g.fillRect(juce::Rectangle<float>(x + 1.0f, t, w, V));
            g.setColour(bar);
            // Stacks 2 px blocks with 1 px gaps upwards from the baseline. A height of 10 gives
            // blocks at F - 2, F - 5 and F - 8; a step at 0 gets none and shows only its track.
            for (float y = F - 2.0f; y >= F - bh - 0.5f; y -= 3.0f)
                g.fillRect(juce::Rectangle<float>(x + 1.0f, y, w, 2.0f));
        }

        // What the sound adds to the step, drawn where it lands.
        const float e = finite(offsets[j]);
        // Tiny offsets are skipped, and S has to exceed 2 for the mark to have any width. A step
        // of 0.5 with an offset of 0.25 in a 40 px area is marked 30 px above the baseline.
        if (inside && std::abs(e) > 0.004f && S > 2.0f)
        {
            g.setColour(juce::Colour(p.steel ? 0xccffb02a : 0xccd86a3c));
            g.fillRect(juce::Rectangle<float>(
                x + 1.0f, static_cast<float>(juce::roundToInt(F - std::clamp(v + e, 0.0f, 1.0f) * V)),
                S - 2.0f, 1.0f));
        }

        const juce::Colour mark = alphaTimes(inside ? h : p.line, 0.9f);
        g.setColour(mark);
        switch (act)
        {
        case actRest:
            g.drawRect(juce::Rectangle<float>(x + (S - 4.0f) / 2.0f, F + 3.0f, 4.0f, 4.0f), 0.7f);
            break;
        case actSlide:
            g.drawLine(x + 2.0f, F + 8.0f, x + S - 1.0f, F + 2.0f, 0.9f);
            break;
        case actX2:
        case actX3:
        case actX4:
        {
            // Relies on the x2 .. x4 acts being consecutive, with each value one above its strike
            // count. The dots divide the step evenly: x3 in a 12 px step puts them at 4 and 8.
            const int a = act - 1; // x2 .. x4: strikes
            for (int i = 1; i < a; ++i)
                g.fillEllipse(x + static_cast<float>(i) * S / static_cast<float>(a) - 1.0f, F + 4.0f, 2.0f,
                              2.0f);
            break;
        }
        case actMaybe:
            g.setFont(markFont);
            g.drawText("?", juce::Rectangle<float>(x, F + 1.0f, S, 8.0f), juce::Justification::centred,
                       false);
            break;
        case actTie:
            if (S > 0.0f)
                g.fillRect(
                    juce::Rectangle<float>(x, static_cast<float>(juce::roundToInt(F + 5.0f)), S, 1.0f));
            break;
        default:
            break;
        }

        if (j % 4 == 0 && V > 0.0f)
        {
            g.setColour(alpha(p.line, 0x80));
            g.fillRect(juce::Rectangle<float>(static_cast<float>(juce::roundToInt(x)), t, 1.0f, V));
        }
    }

    // The length bracket.
    {
        // The right edge of the last step that plays: with S = 10 and L = 16 it is 32 + 160 = 192.
        // L is 1..32, so the bracket never leaves the grid's ends.
        const float Lx = f.stepX(L);
        juce::Path bracket;
        bracket.startNewSubPath(Lx + 3.0f, t);
        bracket.lineTo(Lx, t);
        bracket.lineTo(Lx, F + 9.0f);
        bracket.lineTo(Lx + 3.0f, F + 9.0f);
        g.setColour(c);
        g.strokePath(bracket,
                     juce::PathStrokeType(1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    // The caption on its backing, over the bars and the bracket so tall
    // steps never hide it.
    {
        juce::String caption;
        // Only the plus is added by hand, as a negative number brings its own sign: 0.35 reads
        // +35%, -0.2 reads -20%.
        if (dest > 0)
            caption << row.name << "   " << (amount >= 0.0f ? "+" : "") << juce::roundToInt(amount * 100.0f)
                    << "%"
                    << "   " << rateName(rate) << "   " << L << " STEPS";
        else
            caption << "OFF  -  RIGHT-CLICK A KNOB: SEND TO LANE " << (k + 1);
        const auto font = LookAndFeel::font(row.kind != destOff ? 13.0f : 11.0f).boldened();
        g.setFont(font);
        g.setColour(p.steel ? alpha(juce::Colours::black, 0xf0) : alpha(p.field, 0xf0));
        // Sized from the measured text, with 3 px to its left and 7 to its right, so the font has
        // to be chosen before this.
        g.fillRect(
            juce::Rectangle<float>(33.0f, t + 1.0f, font.getStringWidthFloat(caption) + 10.0f, kBandHeight));

        juce::Colour ink;
        if (dest > 0)
            ink = alpha(p.steel ? p.accent : p.text, shown ? 0xf2 : 0xb2);
        else if (shown)
            ink = legible::reach(p.dim, p.panel, 5.0f);
        else
        {
            ink = p.dim.interpolatedWith(p.panel, 0.35f);
            // The fade towards the panel may cost too much contrast, so a result under 3 goes
            // through reach.
            if (legible::contrast(ink, p.panel) < 3.0)
                ink = legible::reach(ink, p.panel, 3.0f);
        }
        g.setColour(ink);
        g.drawText(caption, juce::Rectangle<float>(36.0f, t + 1.0f, std::max(f.G, 0.0f), kBandHeight),
                   juce::Justification::centredLeft, false);
    }

    if (live)
    {
        const float out = finite(view.laneValue[k]);
        g.setColour(lightened(playBase, 5.0f / 7.0f));
        // Subtracting half the dot's 5 px centres it on the value: 0 sits on the baseline, 1 at
        // the top of the value area.
        g.fillEllipse(f.W - 9.0f, F - V * out - 2.5f, 5.0f, 5.0f);
    }
}

} // namespace vorl::karvelin::ui
