// The Content's painting under its controls: the skin's ground and seeded
// texture, the wordmark that warms with the melt's glow, the status line,
// the preset field, the fourteen numbered section panels of THE KARVELIN
// page (ten to twelve on every page) and the captions, labels and marks no
// control draws for itself. The layer chips, the wind page and ACERO's
// cheeks are WindPaint.cpp's.
//
// Everything is drawn afresh from the editor's members, the processor's raw
// values and the current palette; the random texture is reseeded on every
// call, so two paints of one state are the same picture.

#include "engines/karvelin/ParamIndex.h"
#include "ui/editor/KarvelinEditor.h"
#include "ui/kit/Legible.h"
#include "ui/kit/Mark.h"

#include <cmath>

namespace
{

namespace param = vorl::karvelin::param;
using LookAndFeel = vorl::karvelin::LookAndFeel;

// clang-format off
struct Section
{
    // Titles hold raw UTF-8 bytes, so they have to pass through String::fromUTF8 as drawSection
    // does. A hex escape swallows each hex digit after it: \x93 stops at N, but a letter from A to
    // F there would change the byte.
    const char* title;
    // The first slot decides: if it is negative, the others are never read. Indices therefore fill
    // from the front, and {-1, x, -1, -1} would be lit whatever x holds.
    int lights[4]; // lit while any of these raw values is above 0.5; -1: none; all -1: always
};
// The order is fixed: entry n is drawn in sectionRects[n] and lit by sectionLit(n + 1), so moving
// a row here moves its title and lamp to another panel.
const Section kSections[14] = {
    {"01  LA FUNDICI\xc3\x93N", {-1, -1, -1, -1}},
    {"02  OSC",                 {-1, -1, -1, -1}},
    {"03  WAVES",               {param::wavesOn, -1, -1, -1}},
    {"04  FILTER",              {-1, -1, -1, -1}},
    {"05  FEEDBACK",            {param::fbOn, -1, -1, -1}},
    {"06  HEAT",                {param::heatOn, -1, -1, -1}},
    {"07  ENVELOPES",           {-1, -1, -1, -1}},
    {"08  VOICES",              {-1, -1, -1, -1}},
    {"09  TAPS",                {param::tapsOn, -1, -1, -1}},
    {"10  ECHO \xc2\xb7 SPACE", {param::echoOn, param::spaceOn, -1, -1}},
    {"11  THE MIXER",           {-1, -1, -1, -1}},
    {"12  MAROLA",              {param::marolaOn, -1, -1, -1}},
    {"13  LFO",                 {389, 394, 399, 404}},
    {"14  STEPS",               {param::seqOn, -1, -1, -1}},
};
// clang-format on

const juce::Rectangle<int> kStatusText{240, 49, 720, 13};
// GRAVELOOM is mixed toward this colour. The REC ring spells out the same RGB with its own alpha,
// so a change here has to be repeated there.
const juce::Colour kEmber{0xffd86a3c};

juce::Rectangle<float> floatRect(float x, float y, float w, float h)
{
    return {x, y, w, h};
}

} // namespace

// Takes the number printed in the title, 1 to 14, not the table index; any other number is unlit.
// With several indices one is enough: section 10 lights when either echo or space is on.
bool VorlKarvelinEditor::sectionLit(int number) const
{
    if (number < 1 || number > 14)
        return false;
    const auto& lights = kSections[number - 1].lights;
    if (lights[0] < 0)
        return true;
    // The -1 entries behind the first slot are padding and must not reach rawValue.
    for (int index : lights)
        if (index >= 0 && rawValue(index) > 0.5f)
            return true;
    return false;
}

// Painting runs back to front, so a step moved earlier can vanish under a later fill. A page of 0
// or above leaves after step 8; the steps from 9 on belong to THE KARVELIN page alone.
void VorlKarvelinEditor::paintContent(juce::Graphics& g)
{
    const auto& pal =
        vorl::karvelin::getPalette(static_cast<vorl::karvelin::Skin>(vorl::karvelin::currentSkin()));
    const float W = static_cast<float>(content.getWidth());
    const float H = static_cast<float>(content.getHeight());

    // Here n is the zero-based table index, hence n + 1 for sectionLit.
    const auto drawSection = [&](int n)
    {
        LookAndFeel::drawPanel(g, sectionRects[static_cast<size_t>(n)].toFloat(),
                               juce::String::fromUTF8(kSections[n].title), sectionLit(n + 1));
    };

    // 1. Ground.
    g.setGradientFill(juce::ColourGradient::vertical(
        pal.steel ? pal.background.brighter(0.12f) : pal.background.brighter(0.06f), 0.0f,
        pal.steel ? pal.background.darker(0.3f) : pal.background.darker(0.25f), H));
    g.fillRect(floatRect(0.0f, 0.0f, W, H));

    // 2. Texture: brushed hairlines on steel, faint specks elsewhere.
    if (pal.steel)
    {
        // The fixed seed makes the picture repeatable, and so does the order of the draws: each
        // has its own statement because the evaluation order of call arguments is not fixed.
        // Adding, dropping or swapping one draw shifts every hairline after it.
        juce::Random random(1977);
        for (int i = 0; i < 2600; ++i)
        {
            const float y = random.nextFloat() * H;
            const float x = random.nextFloat() * W;
            const float length = random.nextFloat() * 260.0f + 40.0f;
            const bool white = random.nextBool();
            // Gives 0.018 up to just under 0.048, which the rounding below turns into alpha bytes
            // 5 to 12.
            const float alpha = random.nextFloat() * 0.03f + 0.018f;
            // The cast selects the 0..255 overload of withAlpha; a plain int would be ambiguous
            // between that one and the float one.
            g.setColour(juce::Colour(white ? 0xffffffffu : 0xff000000u)
                            .withAlpha(static_cast<juce::uint8>(juce::roundToInt(alpha * 255.0f))));
            g.fillRect(floatRect(x, y, length, 0.7f));
        }
    }
    else
    {
        juce::Random random(2026);
        for (int i = 0; i < 140; ++i)
        {
            // x is drawn before y here, the reverse of the steel branch; swapping them would give
            // another pattern from the same seed.
            const float x = random.nextFloat() * W;
            const float y = random.nextFloat() * H;
            const float d = random.nextFloat() * 1.3f + 0.6f;
            const float alpha = random.nextFloat() * 0.05f + 0.03f;
            // A float alpha uses the 0..1 scale, unlike the byte alphas elsewhere in this
            // function.
            g.setColour(pal.text.withAlpha(alpha));
            g.fillEllipse(x, y, d, d);
        }
    }

    // 3. The wordmark; GRAVELOOM warms toward ember with the melt's glow.
    {
        // The result is used as the first word's width: GRAVELOOM starts at 24 + w1 + 17.6, so a
        // width of 60 puts it at 101.6.
        const float w1 =
            vorl::mark::word(g, "VORL", 24.0f, 36.0f, 16.0f, {pal.dim, pal.dim}, {pal.dim}, false, {}, false);
        // jlimit lets NaN through, because both of its comparisons fail, so finiteness is tested
        // first. An infinite glow also counts as 0, not as 1.
        const float glow = std::isfinite(viewCopy.glow) ? juce::jlimit(0.0f, 1.0f, viewCopy.glow) : 0.0f;
        const auto& a = pal.accent;
        const float r = a.getFloatRed(), gr = a.getFloatGreen(), b = a.getFloatBlue();
        // A weighted brightness from 0 to 1, since the weights add up to 1. Pure yellow gives
        // sqrt(0.932), about 0.97, and switches to pal.light; pure green gives about 0.83 and
        // keeps the accent.
        const bool tooBright = std::sqrt(0.241f * r * r + 0.691f * gr * gr + 0.068f * b * b) > 0.9f;
        // The glow is halved, so the text colour goes at most half way to ember: a glow of 0.4
        // mixes in 20 percent.
        vorl::mark::word(g, "GRAVELOOM", 24.0f + w1 + 17.6f, 36.0f, 16.0f,
                         {pal.text.interpolatedWith(kEmber, 0.5f * glow), tooBright ? pal.light : pal.accent},
                         {pal.dim}, true, {}, false);
    }

    // 4.
    if (statusText.isNotEmpty())
    {
        g.setFont(LookAndFeel::font(11.0f));
        g.setColour(pal.text.withAlpha(static_cast<juce::uint8>(0xd9)));
        // One line only: a long text is squeezed to at most 70 percent of its width before it is
        // cut with an ellipsis.
        g.drawFittedText(statusText, kStatusText, juce::Justification::centred, 1, 0.7f);
    }

    // 5. The preset key sits in a recessed field.
    {
        const auto p = presetKey.getBounds().toFloat();
        // The field reaches 26 pixels past the key on both sides, which is why the width grows by
        // 52.
        LookAndFeel::drawField(
            g, {p.getX() - 26.0f, p.getY(), std::max(p.getWidth() + 52.0f, 0.0f), p.getHeight()}, false);
        if (pal.steel)
        {
            g.setColour(pal.accent.withAlpha(static_cast<juce::uint8>(0x0f)));
            // The inset takes 8 pixels off the width and 12 off the height, so a key without
            // bounds yet would give a negative size; the max turns that into an empty fill.
            g.fillRect(floatRect(p.getX() + 4.0f, p.getY() + 6.0f, std::max(p.getWidth() - 8.0f, 0.0f),
                                 std::max(p.getHeight() - 12.0f, 0.0f)));
        }
    }

    // 6, 7. The shared sections, then the chips and the wind page.
    for (int n : {9, 10, 11})
        drawSection(n);
    paintLayers(g);

    // Used on both page paths, each time after the panels so that they do not cover the text. It
    // leaves its own font and colour set in g, so whatever is drawn after it has to set both
    // again.
    const auto captions = [&]
    {
        g.setFont(LookAndFeel::font(10.5f));
        g.setColour(vorl::legible::reach(pal.dim, pal.panel, 5.0f));
        for (const auto& [slider, caption] : knobCaptions)
            if (slider->isVisible())
            {
                const auto s = slider->getBounds().toFloat();
                // The box is 18 pixels wider than the knob on either side, so a caption may be
                // longer than its knob is wide.
                auto below = floatRect(s.getX() - 18.0f, s.getBottom() + 1.0f, s.getWidth() + 36.0f, 15.0f);
                // A knob on the last row of its section of THE KARVELIN page (TEMPO) would write its
                // caption across the panel's edge: it goes beside the knob.
                const auto centre = slider->getBounds().getCentre();
                // Only 11 of the box's 15 pixels must fit, as the text sits at the top. A knob
                // ending at 400 has its box at 401 and needs 412: a panel ending at 410 sends the
                // caption to the side, one ending at 412 keeps it below. Other pages skip the
                // test, since most of these panels are not drawn there.
                for (const auto& section : sectionRects)
                    if (page < 0 && section.contains(centre) &&
                        below.getY() + 11.0f > static_cast<float>(section.getBottom()))
                    {
                        g.drawText(caption,
                                   floatRect(s.getRight() + 6.0f, s.getCentreY() - 7.0f, 60.0f, 14.0f),
                                   juce::Justification::centredLeft, true);
                        // The emptied box is the signal to the check after the loop that the
                        // caption is already drawn.
                        below = {};
                        break;
                    }
                if (!below.isEmpty())
                    g.drawText(caption, below, juce::Justification::centredTop, true);
            }
    };

    // 8.
    if (page >= 0)
    {
        // The captions come last, over the cheeks. Returning here also leaves out the hint, the
        // lane number and the REC ring.
        paintCheeks(g);
        captions();
        return;
    }

    // 9, 10.
    for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 13})
        drawSection(n);
    paintCheeks(g);

    const auto& r1 = sectionRects[0];
    const auto& r13 = sectionRects[12];

    // 11. Dividers between the four LFO columns.
    g.setColour(pal.line);
    // The offsets are 288 pixels apart and fixed, so they have to be changed together with the
    // layout of the LFO controls.
    for (int dx : {292, 580, 868})
    {
        const int y0 = r13.getY() + 30;
        const int y1 = r13.getY() + r13.getHeight() - 12;
        // A section 42 pixels high or less leaves no room between the top inset of 30 and the
        // bottom inset of 12, and gets no divider.
        if (y1 > y0)
            g.fillRect(r13.getX() + dx, y0, 1, y1 - y0);
    }

    // 12.
    if (hintText.isNotEmpty())
    {
        g.setFont(LookAndFeel::font(11.0f));
        g.setColour(pal.gold);
        // The box starts 150 pixels in, clear of the panel title, and ends 14 before the right
        // edge: 150 + (width - 164) = width - 14.
        g.drawText(hintText,
                   floatRect(static_cast<float>(r1.getX() + 150), static_cast<float>(r1.getY() + 8),
                             static_cast<float>(r1.getWidth() - 164), 14.0f),
                   juce::Justification::centredRight, true);
    }

    // 13.
    captions();

    // 14. The shown lane's number under the melt.
    g.setFont(LookAndFeel::heading(16.0f));
    g.setColour(pal.text.withAlpha(static_cast<juce::uint8>(0xcc)));
    // shownLane counts from zero, so lane 0 reads V1.
    g.drawText("V" + juce::String(shownLane + 1),
               floatRect(static_cast<float>(r1.getX() + 14),
                         static_cast<float>(karvelinView.getBottom() + 10), 40.0f, 28.0f),
               juce::Justification::centredLeft, true);

    // 15 .. 20: small captions, all in the legible dim colour.
    g.setColour(vorl::legible::reach(pal.dim, pal.panel, 5.0f));
    g.setFont(LookAndFeel::data(9.0f));
    // Draws in whatever font and colour are current and, unlike captions(), does not ask whether
    // the control is visible. The width is the caller's: the literal ones below do not follow a
    // resized control.
    const auto under = [&](const juce::String& caption, const juce::Component& c, float width)
    {
        g.drawText(
            caption,
            floatRect(static_cast<float>(c.getX()), static_cast<float>(c.getBottom() + 1), width, 11.0f),
            juce::Justification::centred, true);
    };
    // Only the first element of each lane array gets a caption.
    under("DEST", laneDest[0], 128.0f);
    under("RATE", laneRate[0], 70.0f);
    under("DIRECTION", laneDirection[0], 92.0f);
    under("TRIG", trigBox, static_cast<float>(trigBox.getWidth()));
    under("SCALE", scaleBox, static_cast<float>(scaleBox.getWidth()));

    g.setFont(LookAndFeel::heading(13.0f));
    // x comes from the section and y from the control, so the numbers line up in one column while
    // each follows its own row.
    const auto number = [&](const char* n, int sectionX, const juce::Component& c, float h)
    {
        g.drawText(n, floatRect(static_cast<float>(sectionX + 14), static_cast<float>(c.getY()), 20.0f, h),
                   juce::Justification::centredLeft, true);
    };
    number("1", sectionRects[1].getX(), oscPitch[0], 34.0f);
    number("2", sectionRects[1].getX(), oscPitch[1], 34.0f);
    number("3", sectionRects[2].getX(), waveTable[0], 22.0f);
    number("4", sectionRects[2].getX(), waveTable[1], 22.0f);

    // Back from the heading font: the envelope names, POLES and the notes down to step 20 all rely
    // on this one.
    g.setFont(LookAndFeel::data(9.0f));
    // The order has to match the first index of envKnobs, which places each name.
    const char* envNames[] = {"1  FILTER", "2  AMP", "3  ANYWHERE"};
    for (size_t e = 0; e < 3; ++e)
        g.drawText(envNames[e],
                   floatRect(static_cast<float>(sectionRects[6].getX() + 14),
                             static_cast<float>(envKnobs[e][0].getY() + 6), 84.0f, 14.0f),
                   juce::Justification::centredLeft, true);
    under("POLES", polesBox, static_cast<float>(polesBox.getWidth()));

    if (processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        g.drawText("THE APP'S OWN CLOCK",
                   floatRect(static_cast<float>(tempoKnob.getRight() + 6),
                             static_cast<float>(tempoKnob.getY() + 8), 110.0f, 12.0f),
                   juce::Justification::centredLeft, true);

    // The ferry knob's visibility picks one of the two captions, so they never appear together.
    if (!ferryKnob.isVisible())
        g.drawText(juce::String::fromUTF8("PAD X  \xc2\xb7  PAD Y   RIGHT-CLICK: MIDI LEARN"),
                   floatRect(static_cast<float>(padXSlider.getX()),
                             static_cast<float>(padXSlider.getBottom() + 1), 240.0f, 11.0f),
                   juce::Justification::centredLeft, true);
    else
        g.drawText("FROM A TO THE LAST SHORE",
                   floatRect(static_cast<float>(ferryKnob.getRight() + 16),
                             static_cast<float>(tideShapeBox.getY() + 6), 150.0f, 12.0f),
                   juce::Justification::centredLeft, true);

    // 21. The REC ring while a lane records.
    if (processor.recLane >= 0)
    {
        // Drawn last, 3 pixels outside the key on every side: a 40 by 20 key gets a 46 by 26 ring.
        // A negative recLane means no lane is recording.
        const auto b = recKey.getBounds().toFloat();
        g.setColour(juce::Colour(0xccd86a3cu));
        g.drawRoundedRectangle(floatRect(b.getX() - 3.0f, b.getY() - 3.0f,
                                         std::max(b.getWidth() + 6.0f, 0.0f),
                                         std::max(b.getHeight() + 6.0f, 0.0f)),
                               5.0f, 2.0f);
    }
}
