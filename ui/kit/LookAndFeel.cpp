/*
 * Paints the editor's buttons, boxes, sliders, panels and tooltips in the colours of the current
 * skin. The painters fetch the palette anew at each call, whereas `applyColours` copies colours
 * into JUCE's own table and has to run again after a change of skin. Components steer their look
 * through the properties named below. Several painters have a separate branch for palettes with
 * `steel` set, which returns before the common drawing. Sliders and buttons can show two states at
 * once, the one set by the user and the one heard.
 */
#include "ui/kit/LookAndFeel.h"

#include "ui/kit/Legible.h"

#include <KarvelinFonts.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vorl::karvelin
{

namespace
{

// Looked up by name on each component; one that was never set reads as an empty string or false.
const juce::Identifier kStyle{"style"};
// Its meaning depends on the component: on or off for a button, a position in 0..1 for a slider,
// and a plain flag for a combo box.
const juce::Identifier kHeard{"heard"};
const juce::Identifier kBipolar{"bipolar"};
const juce::Identifier kSide{"side"};

const Palette& palette()
{
    return getPalette(static_cast<Skin>(currentSkin()));
}

// The colour's red, green and blue with its alpha byte replaced.
juce::Colour alpha(juce::Colour c, int a)
{
    return c.withAlpha(static_cast<juce::uint8>(a));
}

// Insets can exceed the size of a tiny component: width 0 less 1 becomes 0 here, not -1.
float nonNegative(float v)
{
    return std::max(v, 0.0f);
}

// Picks a button's painting. `tab`, `preset` and `icon` have no body; the others have one, and
// `light`, `roll` and `player` also carry a dot.
enum class Style
{
    pill,
    tab,
    preset,
    icon,
    light,
    roll,
    player
};

// A missing or unknown "style" falls through to `pill`, so plain buttons need no property.
Style styleOf(const juce::Component& c)
{
    const auto s = c.getProperties()[kStyle].toString();
    if (s == "tab")
        return Style::tab;
    if (s == "preset")
        return Style::preset;
    if (s == "icon")
        return Style::icon;
    if (s == "light")
        return Style::light;
    if (s == "roll")
        return Style::roll;
    if (s == "player")
        return Style::player;
    return Style::pill;
}

bool hasDot(Style s)
{
    return s == Style::light || s == Style::roll || s == Style::player;
}

// The colour of a button's filled body and of its dot while off.
juce::Colour toneOf(Style s, const Palette& p)
{
    if (s == Style::light)
        return p.light;
    if (s == Style::roll || s == Style::player)
        return p.accent;
    return p.text;
}

// Secondary text on a panel.
juce::Colour secondary(const Palette& p)
{
    // The search starts from `dim`, so a palette whose `dim` already reaches 5 on its panel keeps
    // that colour.
    return legible::reach(p.dim, p.panel, 5.0f);
}

// Angle 0 at twelve o'clock, growing clockwise.
juce::Point<float> polar(juce::Point<float> centre, float angle, float radius)
{
    // Sine goes to x and cosine is subtracted from y, as y grows downwards: a quarter turn gives
    // (centre.x + radius, centre.y), three o'clock.
    return {centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle)};
}

void radialLine(juce::Graphics& g, juce::Point<float> centre, float angle, float from, float to,
                float thickness)
{
    g.drawLine({polar(centre, angle, from), polar(centre, angle, to)}, thickness);
}

void fillCircle(juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    g.fillEllipse(centre.x - diameter / 2, centre.y - diameter / 2, diameter, diameter);
}

// The slider's "heard" value as 0..1 of its travel, when it has one.
std::optional<float> heardOf(const juce::Slider& s)
{
    // An absent property is kept apart from a heard value of 0, which is still drawn as a mark.
    const auto& props = s.getProperties();
    if (!props.contains(kHeard))
        return std::nullopt;
    return juce::jlimit(0.0f, 1.0f, static_cast<float>(static_cast<double>(props[kHeard])));
}

} // namespace

LookAndFeel::~LookAndFeel() = default;

void LookAndFeel::applyColours()
{
    const auto& p = palette();
    setColour(juce::ResizableWindow::backgroundColourId, p.background);
    setColour(juce::PopupMenu::backgroundColourId, p.field);
    setColour(juce::PopupMenu::textColourId, p.text);
    setColour(juce::PopupMenu::headerTextColourId, p.dim);
    // The highlighted item swaps the pair: the text colour at about 85 % becomes the bar and the
    // field colour the text.
    setColour(juce::PopupMenu::highlightedBackgroundColourId, alpha(p.text, 0xd9));
    setColour(juce::PopupMenu::highlightedTextColourId, p.field);
    setColour(juce::TooltipWindow::backgroundColourId, p.field);
    setColour(juce::TooltipWindow::textColourId, p.text);
    setColour(juce::AlertWindow::backgroundColourId, p.panel);
    setColour(juce::AlertWindow::textColourId, p.text);
    setColour(juce::TextEditor::backgroundColourId, p.field);
    setColour(juce::TextEditor::textColourId, p.text);
    setColour(juce::TextEditor::outlineColourId, p.line);
    setColour(juce::TextEditor::focusedOutlineColourId, p.text);
    setColour(juce::TextButton::buttonColourId, p.button);
    setColour(juce::TextButton::textColourOffId, p.text);
    setColour(juce::BubbleComponent::backgroundColourId, p.field);
    setColour(juce::BubbleComponent::outlineColourId, p.frame);
}

// ---------------------------------------------------------------- fonts

juce::Font LookAndFeel::font(float size)
{
    // Sizes below 14 are raised, so the requests for 12, 12.5 and 13.5 in this file come out the
    // same height.
    return juce::Font(std::max(size, 14.0f), juce::Font::plain).withExtraKerningFactor(0.06f);
}

juce::Font LookAndFeel::heading(float size)
{
    if (palette().space)
    {
        // Parsed once, on the first heading under NOCHE, and never released:
        // fonts made from it may outlive any owner we could give it.
        static juce::Typeface* const syncopate = []
        {
            auto face = juce::Typeface::createSystemTypefaceFor(
                vorl::fonts::SyncopateBold_ttf, static_cast<size_t>(vorl::fonts::SyncopateBold_ttfSize));
            // This extra reference keeps the typeface alive once the local pointer is gone;
            // without it the static would point to a freed object.
            face->incReferenceCount();
            return face.get();
        }();
        // Requests below about 12 meet the lower limit: 11 x 0.72 is 7.92 and becomes 8.66, while
        // 14 gives 10.08.
        return juce::Font(juce::Typeface::Ptr(syncopate))
            .withHeight(std::max(0.72f * size, 8.658009f))
            .withExtraKerningFactor(0.2f);
    }
    // Small headings are enlarged: 14 asks for 18.2, and 10.5 asks for 13.65, which `font` lifts
    // to 14. From 16 up the size is used as it is.
    return size < 16.0f ? font(1.3f * size) : font(size);
}

juce::Font LookAndFeel::data(float size)
{
    return juce::Font(juce::Font::getDefaultMonospacedFontName(), "Regular", std::max(size, 10.0f))
        .withExtraKerningFactor(0.04f);
}

// ---------------------------------------------------------------- shared painters

juce::TextLayout LookAndFeel::tooltipLayout(const juce::String& text, float maxWidth)
{
    // Shared by `getTooltipBounds` and `drawTooltip`, so that the measured box and the drawn text
    // break their lines by the same rules.
    juce::AttributedString s;
    s.setJustification(juce::Justification::topLeft);
    s.setWordWrap(juce::AttributedString::byWord);
    s.append(text, font(13.5f), palette().text);
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths(s, maxWidth);
    return layout;
}

void LookAndFeel::drawField(juce::Graphics& g, juce::Rectangle<float> r, bool lit)
{
    const auto& p = palette();
    if (p.steel)
    {
        g.setColour(p.field);
        g.fillRoundedRectangle(r, 2.0f);
        g.setColour(juce::Colours::black);
        g.drawRoundedRectangle(r, 2.0f, 1.2f);
        // A light line just under the black outline makes the field look sunk into the plate;
        // `lit` strengthens it.
        g.setColour(alpha(juce::Colours::white, lit ? 0x40 : 0x1a));
        g.drawLine(r.getX() + 2, r.getBottom() + 0.5f, r.getRight() - 2, r.getBottom() + 0.5f, 0.8f);
        return;
    }
    // When lit, both the fill and the outline change, so hovering shows even where field and
    // button colours are close.
    g.setColour(lit ? p.button.brighter(0.06f) : p.field);
    g.fillRoundedRectangle(r, 3.0f);
    g.setColour(lit ? alpha(p.text, 0x73) : p.frame);
    g.drawRoundedRectangle(r, 3.0f, 1.0f);
}

bool LookAndFeel::shownOn(const juce::Button& b)
{
    // The heard state wins over the switch when present; otherwise both are the same and no ring
    // is drawn.
    const auto& props = b.getProperties();
    if (props.contains(kHeard))
        return static_cast<bool>(props[kHeard]);
    return b.getToggleState();
}

void LookAndFeel::drawPanel(juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title,
                            bool lit)
{
    const auto& p = palette();
    if (p.steel)
    {
        g.setColour(alpha(juce::Colours::black, 0x1f));
        g.fillRect(area);
        g.setColour(alpha(p.text, lit ? 0x8c : 0x4c));
        g.drawRect(area, 1.0f);
        // A blank title leaves just the plate and its outline.
        const auto t = title.trim();
        if (t.isEmpty())
            return;
        const auto f = font(12.5f).boldened();
        // The tab is as wide as the text plus 8 points on each side and starts one point above the
        // area, covering the outline there.
        const juce::Rectangle<float> tab(area.getX() + 10, area.getY() - 1, f.getStringWidthFloat(t) + 16,
                                         16);
        g.setColour(lit ? p.text : alpha(p.text, 0x8c));
        g.fillRect(tab);
        g.setColour(p.background.darker(0.4f));
        g.setFont(f);
        g.drawText(t, tab, juce::Justification::centred, true);
        return;
    }

    g.setColour(alpha(p.panel, 0xdb));
    g.fillRoundedRectangle(area, 4.0f);
    g.setColour(lit ? p.frame : alpha(p.frame, 0x80));
    // The half point inset keeps the one point stroke wholly inside the area.
    g.drawRoundedRectangle({area.getX() + 0.5f, area.getY() + 0.5f, nonNegative(area.getWidth() - 1),
                            nonNegative(area.getHeight() - 1)},
                           4.0f, 1.0f);
    if (title.isEmpty())
        return;

    // "01  LA FUNDICIÓN": a number of digits alone, a blank, then the heading.
    const int blank = title.indexOfChar(' ');
    // For the title above, blank is 2, number is "01" and rest is "LA FUNDICIÓN" once the second
    // blank is trimmed. A title of digits alone gives a badge and no heading.
    auto number = blank < 0 ? title : title.substring(0, blank);
    auto rest = blank < 0 ? juce::String() : title.substring(blank + 1).trim();
    // "LA FUNDICIÓN" splits at its blank too, but "LA" is not a number, so the whole title goes
    // back into the heading.
    if (number.isEmpty() || !number.containsOnly("0123456789"))
    {
        number = {};
        rest = title;
    }

    const juce::Point<float> origin(area.getX() + 12, area.getY() + 10);
    float start = origin.x;
    if (number.isNotEmpty())
    {
        const juce::Rectangle<float> badge(origin.x, origin.y, 20, 13);
        g.setColour(lit ? alpha(p.text, 0xd1) : alpha(p.dim, 0x99));
        g.fillRoundedRectangle(badge, 2.0f);
        g.setColour(p.field);
        g.setFont(data(10.0f));
        g.drawText(number, badge, juce::Justification::centred, true);
        // The badge's 20 points and a gap of 6; without a number the heading starts at the left
        // margin.
        start += 26;
    }
    g.setColour(lit ? alpha(p.text, 0xd9) : secondary(p));
    g.setFont(heading(10.5f));
    g.drawText(rest, juce::Rectangle<float>(start, origin.y - 1, 300, 15), juce::Justification::centredLeft,
               true);
}

// ---------------------------------------------------------------- buttons

void LookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                       bool highlighted, bool down)
{
    const auto& p = palette();
    const auto style = styleOf(button);
    const float w = static_cast<float>(button.getWidth());
    const float h = static_cast<float>(button.getHeight());
    const juce::Rectangle<float> r(0.5f, 0.5f, nonNegative(w - 1), nonNegative(h - 1));
    const bool on = shownOn(button);
    const bool ringed = button.getToggleState() != on; // the sound disagrees with the switch
    const auto tone = toneOf(style, p);
    // A `light` button is filled with the light colour, so its ring takes the text colour to stay
    // visible.
    const auto ring = style == Style::light ? p.text : p.light;

    // The three bodiless styles finish inside this switch, so they get neither a fill nor a ring.
    switch (style)
    {
    case Style::tab:
        // The underline follows the switch itself, not the heard state, as does the tab's text in
        // `drawButtonText`.
        if (button.getToggleState())
        {
            g.setColour(p.text);
            g.fillRect(r.getCentreX() - 10, r.getBottom() - 2, 20.0f, 2.0f);
        }
        return;
    case Style::preset:
        return;
    case Style::icon:
        if (highlighted || down)
        {
            g.setColour(alpha(p.text, 0x14));
            g.fillRect(r);
        }
        return;
    default:
        break;
    }

    if (p.steel)
    {
        const juce::Rectangle<float> body(1, 1, nonNegative(w - 2), nonNegative(h - 2));
        g.setColour(alpha(juce::Colours::black, 0x80));
        g.fillRoundedRectangle(body.translated(0, 1.2f), 3.0f);
        // Brighter at the top and darker at the bottom for a raised look; pressing removes the
        // brighter top, which flattens it.
        g.setGradientFill(juce::ColourGradient(down ? p.button : p.button.brighter(0.15f), 0, 1,
                                               p.button.darker(0.35f), 0, 1 + body.getHeight(), false));
        g.fillRoundedRectangle(body, 3.0f);
        g.setColour(alpha(juce::Colours::white, highlighted ? 0x33 : 0x14));
        g.drawRoundedRectangle(body, 3.0f, 0.8f);

        // The lamp alone tells on from off here, in the accent colour whatever the style. Halo and
        // lamp share the centre x = 8: 2.5 + 5.5 and 5.5 + 2.5.
        const float ledY = 1 + body.getHeight() / 2;
        if (on)
        {
            g.setColour(alpha(p.accent, 0x59));
            g.fillEllipse(2.5f, ledY - 5.5f, 11, 11);
            g.setColour(p.accent);
        }
        else
        {
            g.setColour(juce::Colour(0xff3a1612));
        }
        g.fillEllipse(5.5f, ledY - 2.5f, 5, 5);

        if (ringed)
        {
            g.setColour(ring);
            g.drawRoundedRectangle(
                {1.5f, 1.5f, nonNegative(body.getWidth() - 1), nonNegative(body.getHeight() - 1)}, 3.0f,
                1.2f);
        }
        return;
    }

    if (on)
    {
        g.setColour(alpha(tone, 0xd9));
        g.fillRoundedRectangle(r, 3.0f);
    }
    else
    {
        // Reached only without `steel`, so `drawField` takes its flat branch here.
        drawField(g, r, highlighted);
    }
    if (hasDot(style))
    {
        // On a filled body the dot takes the field colour, since the tone would vanish against its
        // own fill.
        g.setColour(on ? p.field : alpha(tone, 0x73));
        g.fillEllipse(4.5f, r.getCentreY() - 2, 4, 4);
    }
    // Drawn last so that the fill does not cover it.
    if (ringed)
    {
        g.setColour(ring);
        g.drawRoundedRectangle({1, 1, nonNegative(w - 2), nonNegative(h - 2)}, 3.0f, 1.4f);
    }
}

void LookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    const auto& p = palette();
    const auto style = styleOf(button);
    const bool on = shownOn(button);
    const bool toggled = button.getToggleState();

    juce::Colour colour;
    juce::Font f = font(12);
    switch (style)
    {
    case Style::tab:
        colour = toggled ? p.text : highlighted ? alpha(p.text, 0xcc) : secondary(p);
        f = p.space ? heading(11) : heading(14);
        break;
    case Style::icon:
        colour = highlighted ? p.text : secondary(p);
        f = font(16);
        break;
    case Style::preset:
        colour = p.steel ? p.accent : highlighted ? p.text : alpha(p.text, 0xe6);
        f = p.steel ? data(16).boldened() : font(15.5f);
        break;
    default:
        // Steel text ignores the on state, which the lamp shows. Elsewhere an on button is filled
        // with its tone, so its text turns to the field colour.
        if (p.steel)
            colour = highlighted ? p.text : alpha(p.text, 0xe0);
        else
            colour = on ? p.field : highlighted ? p.text : secondary(p);
        break;
    }
    // Overrides the style's colour. Mixing in 35 % of the panel fades the text, and `reach` then
    // takes it back as far as a contrast of 3 needs; alpha is made full first so that the mix is
    // of opaque colours.
    if (!button.isEnabled())
        colour = legible::reach(alpha(p.dim, 0xff).interpolatedWith(p.panel, 0.35f), p.panel, 3.0f);

    const int width = button.getWidth();
    const bool indented = hasDot(style) || (style == Style::pill && p.steel);
    // Moves the text clear of the dot or lamp. A 60 wide steel pill centres its text between 10
    // and 60; a flat pill has no dot and keeps the full width. The limit keeps the indent inside a
    // very narrow button.
    const int indent = indented ? std::min(width, p.steel ? 10 : 6) : 0;

    g.setColour(colour);
    g.setFont(f);
    // One line only, squeezed to no less than 75 % of its width before it is cut short.
    g.drawFittedText(button.getButtonText(), indent, 0, std::max(0, width - indent), button.getHeight(),
                     juce::Justification::centred, 1, 0.75f);
}

// ---------------------------------------------------------------- menus and combo boxes

void LookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    const auto& p = palette();
    g.fillAll(p.field);
    g.setColour(alpha(p.text, 0x4c));
    g.drawRect(0, 0, width, height, 1);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return font(15);
}

int LookAndFeel::getPopupMenuBorderSize()
{
    return 4;
}

void LookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int, int, int,
                               juce::ComboBox& box)
{
    const auto& p = palette();
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const juce::Rectangle<float> r(0.5f, 0.5f, nonNegative(w - 1), nonNegative(h - 1));
    // Children count as well, because the label covers the larger part of the box and would
    // otherwise take the hover away.
    drawField(g, r, box.isMouseOver(true));

    // The ring lies over the field's outline, so it has to follow `drawField`.
    if (static_cast<bool>(box.getProperties()[kHeard]))
    {
        g.setColour(p.light);
        g.drawRoundedRectangle({1, 1, nonNegative(w - 2), nonNegative(h - 2)}, 3.0f, 1.2f);
    }

    // In a box 100 wide the arrow spans 87.5 to 93.5, in the strip that `positionComboBoxText`
    // leaves free on the right.
    const float cx = r.getRight() - 9;
    const float cy = r.getCentreY();
    juce::Path arrow;
    arrow.addTriangle(cx - 3, cy - 1.5f, cx + 3, cy - 1.5f, cx, cy + 2);
    g.setColour(box.isEnabled() ? alpha(p.text, 0x99) : alpha(p.dim, 0x66));
    g.fillPath(arrow);
}

juce::Font LookAndFeel::getComboBoxFont(juce::ComboBox&)
{
    return font(12.5f);
}

void LookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    const auto& p = palette();
    // Four points on the left and twelve on the right stay free, the latter for the arrow; a box
    // narrower than 16 gives an empty label.
    label.setBounds(4, 0, std::max(0, box.getWidth() - 16), box.getHeight());
    const auto f = getComboBoxFont(box);
    if (label.getFont() != f)
        label.setFont(f);
    // The label keeps this colour, so a new skin's colour arrives when the box is next laid out.
    label.setColour(juce::Label::textColourId, p.steel ? p.accent : p.text);
    label.setJustificationType(juce::Justification::centredLeft);
}

// ---------------------------------------------------------------- sliders

void LookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                   float, float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto& p = palette();
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    const float fw = static_cast<float>(width);
    const float fh = static_cast<float>(height);

    // Styles not named here are drawn by the horizontal branch at the end.
    const bool vertical = style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical ||
                          style == juce::Slider::TwoValueVertical ||
                          style == juce::Slider::ThreeValueVertical;
    if (vertical)
    {
        const float cx = fx + fw / 2;
        const float bottom = fy + fh;
        g.setColour(p.field);
        g.fillRoundedRectangle(cx - 3, fy, 6, fh, 3.0f);

        const auto heard = heardOf(slider);
        // The column fills up to the heard value, or up to the handle when there is none. Over a
        // height of 100 from y = 0, heard 0.25 gives hy = 75 and a fill from 75 to 100.
        const float hy = heard ? bottom - *heard * fh : sliderPos;
        g.setColour(slider.isEnabled() ? alpha(p.accent, 0xbf) : alpha(p.dim, 0x66));
        g.fillRoundedRectangle(cx - 2, hy, 4, nonNegative(bottom - hy), 2.0f);
        if (heard)
        {
            // In a palette where accent and light are the same colour, the mark would disappear
            // into the fill, so it takes the text colour.
            g.setColour(p.accent == p.light ? p.text : p.light);
            g.fillRect(cx - 6, hy - 1, 12.0f, 2.0f);
        }
        // The handle stays at the set position, so its distance from the mark shows how far the
        // heard value differs.
        g.setColour(slider.isMouseOverOrDragging() ? p.text : alpha(p.text, 0xd9));
        g.fillRoundedRectangle(cx - 9, sliderPos - 3, 18, 6, 2.0f);
        return;
    }

    const float cy = fy + fh / 2;
    g.setColour(p.line);
    g.fillRect(fx, cy - 0.5f, fw, 1.0f);
    // A range that starts below 0 grows from the middle, which is its zero when the range is
    // symmetrical, such as -1 to 1.
    const float origin = slider.getMinimum() < 0 ? fx + fw / 2 : fx;
    g.setColour(alpha(p.text, 0xcc));
    // The smaller end and the absolute length let the bar run to either side of the origin.
    g.fillRect(std::min(sliderPos, origin), cy - 1.5f, std::abs(sliderPos - origin), 3.0f);
    g.fillRect(sliderPos - 1, cy - 5.5f, 2.0f, 11.0f);
}

void LookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float proportion,
                                   float startAngle, float endAngle, juce::Slider& slider)
{
    const auto& p = palette();
    const auto& props = slider.getProperties();
    const juce::Rectangle<float> area(static_cast<float>(x + 2), static_cast<float>(y + 2),
                                      nonNegative(static_cast<float>(width - 4)),
                                      nonNegative(static_cast<float>(height - 4)));
    const float d = std::min(area.getWidth(), area.getHeight());
    const float r = d / 2;
    const auto centre = area.getCentre();

    const auto side = props[kSide].toString();
    const bool lightTone = side == "light";
    // "light" and "roll" choose the tone; other values, or none, give the text colour at 80 %.
    const auto tone = lightTone ? p.light : side == "roll" ? p.accent : alpha(p.text, 0xcc);
    const bool enabled = slider.isEnabled();
    const bool bipolar = static_cast<bool>(props[kBipolar]);
    const bool hover = slider.isMouseOverOrDragging();

    const float range = endAngle - startAngle;
    // From -2 to 2, a proportion of 0.25 points to -1. A bipolar knob's arc starts at the middle
    // angle, 0, instead of at -2.
    const float valueAngle = startAngle + proportion * range;
    const float arcStart = bipolar ? (startAngle + endAngle) / 2 : startAngle;
    const auto arcColour = enabled ? tone : alpha(p.dim, 0x80);
    const auto heard = heardOf(slider);
    // Without a heard value the arc ends at the pointer; with one the arc follows what is heard
    // while the pointer keeps the set value.
    const float heardAngle = heard ? startAngle + *heard * range : valueAngle;
    // Chosen to differ from the tone, so that the mark stands out from a `light` knob's own arc.
    const auto mark = lightTone ? p.text : p.light;

    if (p.steel)
    {
        for (int i = 0; i <= 10; ++i)
        {
            // Both ends are bright, and so is the middle dot of a bipolar knob, where its zero
            // lies.
            const bool major = i == 0 || i == 10 || (bipolar && i == 5);
            g.setColour(alpha(p.text, !enabled ? 0x40 : major ? 0xe6 : 0x80));
            fillCircle(g, polar(centre, startAngle + static_cast<float>(i) * range / 10, r - 1.5f), 1.8f);
        }

        // The cap takes 74 % of the radius, which leaves a ring outside it for the scale dots at r
        // - 1.5.
        const float R = 0.74f * r;
        g.setColour(alpha(juce::Colours::black, 0x73));
        fillCircle(g, centre.translated(0, 1.5f), 2 * R);
        // The centre of the radial gradient sits up and to the left, so the cap looks lit from
        // there.
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xff2b2c2e), centre.x - 0.4f * R,
                                               centre.y - 0.6f * R, juce::Colour(0xff050505),
                                               centre.x + 0.5f * R, centre.y + R, true));
        fillCircle(g, centre, 2 * R);

        const int knurls = d > 40 ? 36 : 24;
        g.setColour(alpha(juce::Colours::white, hover ? 0x38 : 0x1a));
        for (int i = 0; i < knurls; ++i)
            radialLine(g, centre, static_cast<float>(i) * juce::MathConstants<float>::twoPi / knurls,
                       0.86f * R, R, 0.7f);

        g.setColour(juce::Colour(0xff141516));
        // A radius of 0.75 R stops short of the knurls, which begin at 0.86 R. The pointer has to
        // come after this disc or its inner part would be covered.
        fillCircle(g, centre, 1.5f * R);

        g.setColour(enabled ? p.text : alpha(p.text, 0x59));
        radialLine(g, centre, valueAngle, 0.3f * R, 0.92f * R, d > 40 ? 2.2f : 1.7f);

        // There is no arc on steel, so this glowing dot on the scale's circle is the one sign of
        // the heard value.
        if (heard)
        {
            const auto at = polar(centre, heardAngle, r - 1.5f);
            g.setColour(alpha(mark, 0x59));
            fillCircle(g, at, 6);
            g.setColour(mark);
            fillCircle(g, at, 3.2f);
        }
        return;
    }

    const int ticks = d > 44 ? 28 : 20;
    // Ordered because a bipolar value may lie to the left of the middle, where the arc runs
    // backwards.
    const float lo = std::min(heardAngle, arcStart);
    const float hi = std::max(heardAngle, arcStart);
    const auto unlit = p.line.brighter(0.3f);
    for (int i = 0; i < ticks; ++i)
    {
        // Each tick sits in the middle of its step: 20 ticks from -2 to 2 run from -1.9 to 1.9.
        // None falls on the middle, so a bipolar knob at its centre lights none.
        const float a = startAngle + (static_cast<float>(i) + 0.5f) * range / static_cast<float>(ticks);
        if (enabled && lo <= a && a <= hi)
        {
            g.setColour(arcColour);
            radialLine(g, centre, a, r - 1, r - 6, 2.0f);
        }
        else
        {
            g.setColour(unlit);
            radialLine(g, centre, a, r - 1, r - 3.5f, 1.0f);
        }
    }

    if (heard)
    {
        g.setColour(mark);
        // Reaches one point further than the lit ticks on either side, so it can be told from
        // them.
        radialLine(g, centre, heardAngle, r + 1, r - 7, 2.2f);
    }

    // Leaves 2 points between the mark's inner end and the knob. A slider 22 points across has r =
    // 9, so rb is 0 and the ticks are drawn without a knob or pointer.
    const float rb = r - 9;
    if (rb <= 0)
        return;
    g.setColour(p.field);
    fillCircle(g, centre, 2 * rb);
    g.setColour(hover ? alpha(p.text, 0x99) : p.frame.brighter(0.2f));
    g.drawEllipse(centre.x - rb, centre.y - rb, 2 * rb, 2 * rb, 1.0f);

    g.setColour(enabled ? alpha(p.text, 0xf2) : alpha(p.text, 0x59));
    radialLine(g, centre, valueAngle, 0.25f * rb, 0.92f * rb, 1.6f);
}

// ---------------------------------------------------------------- tooltips

juce::Rectangle<int> LookAndFeel::getTooltipBounds(const juce::String& tip, juce::Point<int> p,
                                                   juce::Rectangle<int> parent)
{
    const auto layout = tooltipLayout(tip, 300.0f);
    // Rounded up so that the text is not laid out narrower than measured, plus 11 points on each
    // side; the height gets 8 above and below.
    const int w = static_cast<int>(std::ceil(layout.getWidth())) + 22;
    const int h = static_cast<int>(std::ceil(layout.getHeight())) + 16;
    // Opens towards the middle of the parent: with a parent 1000 wide, p.x = 900 and w = 200, the
    // box starts at 688 and ends 12 short of the pointer.
    const int x = p.x > parent.getX() + parent.getWidth() / 2 ? p.x - w - 12 : p.x + 16;
    const int y = p.y > parent.getY() + parent.getHeight() / 2 ? p.y - h - 8 : p.y + 20;
    // Moves a box that still sticks out, for instance a tall one near the middle, back inside the
    // parent.
    return juce::Rectangle<int>(x, y, w, h).constrainedWithin(parent);
}

void LookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& tip, int width, int height)
{
    const auto& p = palette();
    g.setColour(p.field);
    g.fillRect(0, 0, width, height);
    g.setColour(alpha(p.text, 0x66));
    g.drawRect(0, 0, width, height, 1);
    g.fillRect(0, 0, 3, height);
    // Takes off the same 22 that `getTooltipBounds` added, and 16 for the height, so the text gets
    // back the width it was measured with.
    const float textWidth = nonNegative(static_cast<float>(width - 22));
    tooltipLayout(tip, textWidth).draw(g, {11, 8, textWidth, nonNegative(static_cast<float>(height - 16))});
}

} // namespace vorl::karvelin
