// MarolaStrip::paint. The pad face: the pad with its grid, a glow from each
// corner as strong as the crossing leans to it, the corner letters, the
// tide's path, the cross-hair, the puck's ring and the shown dot, then the
// four corner rows with their level bars. The route face: the eight shore
// cells, the ferry lane with a dot per shore of the route, the ring where
// POSITION points and the dot where the ferry is.
//
// The dots follow what the crossing last played (the audio block's shown
// position and puck) while MAROLA is on; with it off they stand at the raw
// values, dim. The palette is asked for at every paint and never kept.

#include "engines/karvelin/Lanes.h"
#include "engines/karvelin/ParamIndex.h"
#include "plugin/PluginProcessor.h"
#include "ui/controls/Shown.h"
#include "ui/kit/Legible.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"
#include "ui/views/MarolaStrip.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vorl::karvelin::ui
{

namespace
{
constexpr int kShores = vorl::marola::kNumShores;
constexpr int kTidePoints = 96;
constexpr float kRowsLeft = 160.0f;
constexpr float kLaneY = 43.0f;

juce::Colour alpha(juce::Colour c, int a)
{
    return c.withAlpha(static_cast<juce::uint8>(std::clamp(a, 0, 255)));
}

// A shown coordinate: into 0..1, and 0 for a value that is no number.
float unit(float v)
{
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

struct ShoreNames
{
    std::array<bool, kShores> set{};
    std::array<juce::String, kShores> name; // in capitals
};

// The shores' names as they stand, read under the sound lock (a host may put
// shores from a state on its own thread).
ShoreNames shoreNames(VorlKarvelinProcessor& p)
{
    ShoreNames out;
    const juce::ScopedLock lock(p.soundLock);
    for (std::size_t i = 0; i < out.set.size(); ++i)
        if (const auto& shore = p.shores[i])
        {
            out.set[i] = true;
            out.name[i] = shore->name.toUpperCase();
        }
    return out;
}

// The faded text of empty shores and of shores beyond the route.
juce::Colour mutedOf(const Palette& pal)
{
    return legible::reach(pal.dim.interpolatedWith(pal.panel, 0.5f), pal.panel, 3.0f);
}
} // namespace

void MarolaStrip::paint(juce::Graphics& g)
{
    if (padFace())
        paintPad(g);
    else
        paintRoute(g);
}

void MarolaStrip::paintPad(juce::Graphics& g)
{
    const auto& pal = getPalette(static_cast<Skin>(currentSkin()));
    const auto muted = mutedOf(pal);
    const auto shores = shoreNames(processor);
    const float W = static_cast<float>(getWidth());
    const float side = padSide();
    const juce::Rectangle<float> pad(0.5f, 0.5f, side, side);
    auto at = [side](float u, float v)
    { return juce::Point<float>(0.5f + u * side, side + 0.5f - v * side); };

    // 1. The pad, its grid and outline.
    g.setColour(pal.field.darker(0.4f));
    g.fillRect(pad);
    g.setColour(alpha(pal.text, 0x12));
    for (int k = 1; k < 8; ++k)
    {
        const float d = 0.5f + side * static_cast<float>(k) / 8.0f;
        g.fillRect(d - 0.3f, 0.5f, 0.6f, side);
        g.fillRect(0.5f, d - 0.3f, side, 0.6f);
    }
    g.setColour(alpha(pal.text, 0x59));
    g.drawRect(pad, 0.8f);

    // 2. The point the crossing stands on: what it played while on, else the
    // knobs' puck at part strength.
    const bool on = rawValue(processor, param::marolaOn) > 0.5f;
    const juce::Point<float> raw(unit(rawValue(processor, param::marolaPadX)),
                                 unit(rawValue(processor, param::marolaPadY)));
    const juce::Point<float> shown =
        on ? juce::Point<float>(unit(processor.ferry.shownPuck[0]), unit(processor.ferry.shownPuck[1])) : raw;
    const float strength = on ? 1.0f : 0.4f;
    const auto weights = vorl::marola::Ferry::padWeights({shown.x, shown.y});

    // 3. A glow from each corner, and its letter. Corners W, X, Y, Z are
    // shores A..D at (0, 0), (1, 0), (0, 1), (1, 1).
    static constexpr float cornerU[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    static constexpr float cornerV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const auto unset = legible::reach(pal.dim, pal.panel, 5.0f);
    g.setFont(LookAndFeel::heading(11.0f));
    for (int c = 0; c < 4; ++c)
    {
        const auto corner = at(cornerU[c], cornerV[c]);
        const float a = weights[static_cast<std::size_t>(c)] * strength;
        if (a > 0.01f)
        {
            g.setGradientFill(juce::ColourGradient(pal.accent.withAlpha(0.55f * a), corner,
                                                   pal.accent.withAlpha(0.0f),
                                                   corner + juce::Point<float>(0.6f * side, 0.0f), true));
            g.fillRect(pad);
        }
        const float cx = cornerU[c] > 0.5f ? 0.5f + side - 10.0f : 0.5f + 10.0f;
        const float cy = cornerV[c] > 0.5f ? 0.5f + 9.0f : side + 0.5f - 9.0f;
        g.setColour(c == 0 || shores.set[static_cast<std::size_t>(c)] ? pal.text : unset);
        g.drawText(juce::String::charToString("WXYZ"[c]),
                   juce::Rectangle<float>(16.0f, 14.0f).withCentre({cx, cy}), juce::Justification::centred,
                   false);
    }

    // 4. The tide's path around the puck (or the pad's corners).
    if (rawValue(processor, param::marolaTide) > 0.5f)
    {
        const int shape = std::clamp(truncatedValue(rawValue(processor, param::marolaTideShape)), 0, 3);
        const vorl::marola::Point centre{std::clamp(raw.x, 0.3f, 0.7f), std::clamp(raw.y, 0.3f, 0.7f)};
        juce::Path path;
        for (int k = 0; k <= kTidePoints; ++k)
        {
            const double p = static_cast<double>(k % kTidePoints) / kTidePoints;
            const auto q = vorl::marola::Ferry::tidePad(shape, p, centre);
            const auto point = at(unit(q.x), unit(q.y));
            if (k == 0)
                path.startNewSubPath(point);
            else
                path.lineTo(point);
        }
        g.setColour(alpha(pal.accent, 0x59));
        g.strokePath(path, juce::PathStrokeType(1.0f));
    }

    // 5. Cross-hair, the puck's ring and the shown dot.
    const auto P = at(shown.x, shown.y);
    const auto R = at(raw.x, raw.y);
    g.setColour(alpha(pal.text, 0x40));
    g.fillRect(0.5f, P.y, side, 0.6f);
    g.fillRect(P.x, 0.5f, 0.6f, side);
    g.setColour(pal.dim);
    g.drawEllipse(juce::Rectangle<float>(12.0f, 12.0f).withCentre(R), 1.0f);
    g.setColour(on ? pal.accent : pal.dim);
    g.fillEllipse(juce::Rectangle<float>(9.0f, 9.0f).withCentre(P));

    // 6. The corner rows.
    const float rowWidth = std::max(W - kRowsLeft, 0.0f);
    for (int i = 0; i < 4; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        const float top = 21.0f * static_cast<float>(i);
        LookAndFeel::drawField(g, {kRowsLeft, top, rowWidth, 19.0f}, false);
        const bool lit = i == 0 || shores.set[k];
        if (on && lit)
        {
            g.setColour(pal.accent.withAlpha(0.35f * weights[k] + 0.1f));
            g.fillRect(kRowsLeft + 1.0f, top + 1.0f,
                       std::max(0.0f, (0.92f * weights[k] + 0.08f) * (W - 162.0f)), 17.0f);
        }
        g.setColour(pal.text);
        g.setFont(LookAndFeel::heading(10.5f));
        g.drawText(juce::String::charToString("WXYZ"[i]),
                   juce::Rectangle<float>(kRowsLeft, top, 20.0f, 19.0f), juce::Justification::centred, false);
        g.setColour(lit ? alpha(pal.text, 0xcc) : muted);
        g.setFont(LookAndFeel::data(8.5f));
        g.drawFittedText(
            lit ? (i == 0 ? juce::String("THE KNOBS") : shores.name[k]) : juce::String("+  A PRESET"),
            juce::Rectangle<float>(184.0f, top, std::max(W - 186.0f, 0.0f), 19.0f).toNearestInt(),
            juce::Justification::centredLeft, 1, 0.7f);
    }
}

void MarolaStrip::paintRoute(juce::Graphics& g)
{
    const auto& pal = getPalette(static_cast<Skin>(currentSkin()));
    const auto muted = mutedOf(pal);
    const auto shores = shoreNames(processor);
    const float M = static_cast<float>(getWidth()) / 8.0f;
    const int L = truncatedValue(rawValue(processor, param::marolaRoute));
    const int count = L + 2;
    const bool on = rawValue(processor, param::marolaOn) > 0.5f;

    // 1..3. The cells: a field, the route's highlight on the lit shores, the
    // letter and the shore's name.
    for (int i = 0; i < kShores; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        const float x = 2.0f + static_cast<float>(i) * M;
        const bool lit = i == 0 || shores.set[k];
        const bool onRoute = i < count;
        LookAndFeel::drawField(g, {x, 0.0f, std::max(M - 4.0f, 0.0f), 30.0f}, false);
        if (onRoute && on && lit)
        {
            g.setColour(alpha(pal.accent, 0x2e));
            g.fillRoundedRectangle(x + 1.0f, 1.0f, std::max(M - 6.0f, 0.0f), 28.0f, 3.0f);
        }
        g.setColour(onRoute ? pal.text : muted);
        g.setFont(LookAndFeel::heading(11.0f));
        g.drawText(juce::String::charToString(static_cast<juce::juce_wchar>('A' + i)),
                   juce::Rectangle<float>(x, 2.0f, std::max(M - 4.0f, 0.0f), 14.0f),
                   juce::Justification::centred, false);
        g.setColour(lit && onRoute ? alpha(pal.text, 0xcc) : muted);
        g.setFont(LookAndFeel::data(8.5f));
        g.drawFittedText(lit ? (i == 0 ? juce::String("KNOBS") : shores.name[k]) : juce::String("+"),
                         {juce::roundToInt(x + 3.0f), 15, juce::roundToInt(std::max(M - 10.0f, 0.0f)), 15},
                         juce::Justification::centred, 1, 0.6f);
    }

    // 4. The lane from A's centre to the route's last shore, a dot per shore.
    const auto line = pal.line.brighter(0.3f);
    g.setColour(line);
    g.drawLine(0.5f * M, kLaneY, (static_cast<float>(L) + 1.5f) * M, kLaneY, 1.0f);
    if (L >= -1)
        for (int j = 0; j < std::max(count, 1); ++j)
            g.fillEllipse(
                juce::Rectangle<float>(4.0f, 4.0f).withCentre({(static_cast<float>(j) + 0.5f) * M, kLaneY}));

    // 5. The ring where POSITION points, the dot where the ferry is.
    const float travel = static_cast<float>(L + 1) * M;
    const float raw = unit(rawValue(processor, param::marolaPos));
    const float shown = on ? unit(processor.ferry.shownPosition) : raw;
    g.setColour(pal.dim);
    g.drawEllipse(juce::Rectangle<float>(10.0f, 10.0f).withCentre({0.5f * M + raw * travel, kLaneY}), 1.0f);
    g.setColour(on ? pal.accent : pal.dim);
    g.fillEllipse(juce::Rectangle<float>(8.0f, 8.0f).withCentre({0.5f * M + shown * travel, kLaneY}));
}

} // namespace vorl::karvelin::ui
