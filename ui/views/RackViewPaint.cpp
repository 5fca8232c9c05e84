// The rack editor's painting: the floor with its grid and snow, the modules
// in list order (a later one over an earlier one), the cables over all of
// them, the loose cable of a drag and the hint strip at the bottom of the
// visible area. Everything is read from the processor's rack, its morph
// targets and raw values and from the copied display record at paint time.

#include "ui/views/RackView.h"

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/Params.h"
#include "plugin/PluginProcessor.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"

#include <algorithm>
#include <cmath>

namespace vorl::freskavi::ui
{

namespace
{

using LookAndFeel = vorl::karvelin::LookAndFeel;
// The turn unit of the dial angles below.
constexpr float kPi = juce::MathConstants<float>::pi;

const juce::Colour kGrid{0x09ffffff};
const juce::Colour kBody{0xff221d1e};
const juce::Colour kOutline{0xff3a3233};
const juce::Colour kTitleText{0xff151112};
const juce::Colour kInputInside{0xff0c0a0b};
const juce::Colour kTrack{0xff3e3536};
const juce::Colour kCap{0xff0e0b0c};
const juce::Colour kChoiceFill{0xff100d0e};
const juce::Colour kChoiceHover{0xff3b3233};
const juce::Colour kChoiceEdge{0xff4a3f40};
const juce::Colour kSwitchOff{0xff100d0e};
const juce::Colour kSwitchEdge{0xff5a4c4d};
const juce::Colour kShadow{0x59000000};

// How far pin names and knob labels may be narrowed to fit their boxes.
constexpr float kPinTextSquash = 0.5f;
constexpr float kLabelSquash = 0.45f;

// The seed is fixed so that every repaint scatters the same flakes; with a fresh seed the snow
// would jump whenever a hover or a knob redraws the floor.
constexpr int kSnowSeed = 77;
constexpr int kSnowFlakes = 160;

const juce::String kDefaultHint = "DRAG AN OUTPUT TO AN INPUT: A CABLE   |   RIGHT-CLICK THE FLOOR: ADD A "
                                  "MODULE   |   DRAG A TITLE: MOVE IT"
                                  "   |   CLICK AN INPUT: ITS CABLES";

juce::Colour categoryColour(int category)
{
    switch (category)
    {
    case kCategorySources:
        return juce::Colour(0xffe2463c);
    case kCategoryModulation:
        return juce::Colour(0xffe8a43a);
    case kCategoryFilters:
        return juce::Colour(0xff7fc4dc);
    case kCategoryShapers:
        return juce::Colour(0xffa6d18e);
    case kCategoryLogic:
        return juce::Colour(0xffb79be0);
    default:
        return juce::Colour(0xffe8e4de);
    }
}

juce::Colour pinColour(int kind)
{
    switch (kind)
    {
    case kPinAudio:
        return juce::Colour(0xffe8443a);
    case kPinPitch:
        return juce::Colour(0xff8fd0ff);
    case kPinControl:
        return juce::Colour(0xff6fa6e0);
    default:
        return juce::Colour(0xffeec25a);
    }
}

// An output pin: the disc in its kind's colour at `alpha`, outlined.
void paintPin(juce::Graphics& g, juce::Point<float> c, juce::Colour kind, float alpha)
{
    g.setColour(kind.withAlpha(alpha));
    g.fillEllipse(c.x - 5.0f, c.y - 5.0f, 10.0f, 10.0f);
    g.setColour(kind);
    g.drawEllipse(c.x - 5.0f, c.y - 5.0f, 10.0f, 10.0f, 1.5f);
}

// Every dial's track (its sweep, 2 px) and cap, outlined once around the
// origin and filled where each dial stands.
const juce::Path& dialTrack()
{
    static const juce::Path track = []
    {
        juce::Path arc, outline;
        // JUCE measures these angles clockwise from twelve o'clock: 1.2 pi is 216 degrees, at the
        // lower left, and 2.8 pi is 504, that is 144, at the lower right. The track thus covers
        // 288 degrees and leaves a gap of 72 at the bottom.
        arc.addCentredArc(0.0f, 0.0f, 11.0f, 11.0f, 0.0f, 1.2f * kPi, 2.8f * kPi, true);
        juce::PathStrokeType(2.0f).createStrokedPath(outline, arc);
        return outline;
    }();
    return track;
}

const juce::Path& dialCap()
{
    static const juce::Path cap = []
    {
        juce::Path p;
        p.addEllipse(-7.0f, -7.0f, 14.0f, 14.0f);
        return p;
    }();
    return cap;
}

void strokeArc(juce::Graphics& g, juce::Point<float> c, float radius, float from, float to, float thickness)
{
    juce::Path arc;
    arc.addCentredArc(c.x, c.y, radius, radius, 0.0f, from, to, true);
    g.strokePath(arc, juce::PathStrokeType(thickness));
}

// The raw value of slot `slot` of wind `layer`'s front parameters.
float windRaw(const VorlKarvelinProcessor& processor, int layer, int slot)
{
    // Winds lie one after the other in the parameter table, kSlotsPerWind rows each. The layer is
    // clamped into range but the slot is not, so a caller must keep it from 0 to kSlotsPerWind -
    // 1.
    const int row =
        vorl::karvelin::kFirstWindParam + kSlotsPerWind * std::clamp(layer, 0, kNumWinds - 1) + slot;
    return processor.rawValues[static_cast<std::size_t>(row)]->load();
}

} // namespace

// Draws one cubic curve that leaves `from` to the right and enters `to` from the left, hanging
// below both. For level ends 100 px apart the control points sit 40 px sideways (0.35 * 100 + 8 =
// 43, capped at 40) and 30 px down (0.2 * 100 + 10).
void RackView::drawCable(juce::Graphics& g, juce::Point<float> from, juce::Point<float> to,
                         juce::Colour colour, float thickness, bool dashed) const
{
    const float d = from.getDistanceFrom(to);
    const float reach = std::min(0.35f * d + 8.0f, 40.0f);
    const float sag = 0.2f * d + 10.0f;
    juce::Path path;
    path.startNewSubPath(from);
    path.cubicTo(from.x + reach, from.y + sag, to.x - reach, to.y + sag, to.x, to.y);

    if (dashed)
    {
        // Four pixels on, four off. Butt caps end each dash where the pattern does; rounded ones
        // would lengthen it by half the thickness at both ends and eat into the gaps. Dashed
        // cables return before the shadow is drawn.
        static constexpr float dashes[] = {4.0f, 4.0f};
        juce::Path dashedPath;
        juce::PathStrokeType(thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createDashedStroke(dashedPath, path, dashes, 2);
        g.setColour(colour);
        g.fillPath(dashedPath);
        return;
    }
    const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved;
    g.setColour(kShadow);
    g.strokePath(path, juce::PathStrokeType(thickness + 1.6f, joint, juce::PathStrokeType::rounded));
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(thickness, joint, juce::PathStrokeType::rounded));
}

// Paints one module in view coordinates, from the body up to the knob labels. The result is kept
// between frames, so whatever is read here must also be covered by floorKey in paint(), or a
// change of it would not show. A negative `g0` means that no reach arcs are drawn.
void RackView::paintModule(juce::Graphics& g, const Module& m, const Fonts& fonts, juce::Colour text,
                           juce::Colour light, int g0) const
{
    const auto& spec = getModuleSpec(m.type);
    const auto tl = moduleBounds(m);
    const float w = moduleWidth(m);
    const bool hovered = m.id == hoverModule;
    const auto category = categoryColour(spec.category);

    g.setColour(kBody);
    g.fillRoundedRectangle(tl.x, tl.y, w, kBoxH, 3.0f);
    g.setColour(hovered ? text.withAlpha(static_cast<juce::uint8>(0x80)) : kOutline);
    // Half a pixel of inset puts the 1 px line inside the box, so at scale 1 it fills whole pixels
    // instead of smearing over two.
    g.drawRoundedRectangle(tl.x + 0.5f, tl.y + 0.5f, std::max(w - 1.0f, 0.0f), kBoxH - 1.0f, 3.0f, 1.0f);

    g.setColour(category.withAlpha(static_cast<juce::uint8>(0xe6)));
    g.fillRoundedRectangle(tl.x, tl.y, w, kTitleH, 3.0f);
    // The fill above rounds all four corners of the title band; this plain strip from 8 to 17 px
    // down squares the lower ones.
    g.fillRect(tl.x, tl.y + 8.0f, w, 9.0f);

    const juce::Rectangle<float> titleArea{tl.x + 6.0f, tl.y, std::max(w - 12.0f, 0.0f), kTitleH};
    g.setColour(kTitleText);
    g.setFont(fonts.title);
    g.drawText(nameOf(m), titleArea, juce::Justification::centredLeft, true);
    if (m.role != kRoleNone)
    {
        g.setFont(fonts.pins);
        g.drawText("FRONT", titleArea, juce::Justification::centredRight, true);
    }

    g.setFont(fonts.pins);
    const auto pinText = text.withAlpha(static_cast<juce::uint8>(0xb2));
    for (int i = 0; i < spec.numInputs; ++i)
    {
        const auto c = inputPin(m, i);
        const auto& pin = spec.inputs[static_cast<std::size_t>(i)];
        g.setColour(kInputInside);
        g.fillEllipse(c.x - 5.0f, c.y - 5.0f, 10.0f, 10.0f);
        g.setColour(pinColour(pin.kind));
        g.drawEllipse(c.x - 5.0f, c.y - 5.0f, 10.0f, 10.0f, 1.5f);
        g.setColour(pinText);
        g.drawFittedText(pin.name,
                         juce::Rectangle<float>{c.x + 7.0f, c.y - 5.0f, 20.0f, 10.0f}.toNearestInt(),
                         juce::Justification::centredLeft, 1, kPinTextSquash);
    }
    for (int j = 0; j < spec.numOutputs; ++j)
    {
        const auto c = outputPin(m, j);
        const auto& pin = spec.outputs[static_cast<std::size_t>(j)];
        if (j > 0) // output 0 glows with the live output: paintGlow draws it every frame
            paintPin(g, c, pinColour(pin.kind), 0.25f);
        g.setColour(pinText);
        g.drawFittedText(pin.name,
                         juce::Rectangle<float>{c.x - 27.0f, c.y - 5.0f, 20.0f, 10.0f}.toNearestInt(),
                         juce::Justification::centredRight, 1, kPinTextSquash);
    }

    // The kit's data face is never below 10 px: labels keep to their own
    // column so that neighbours do not run together.
    const int labelW = std::min(34, static_cast<int>((w - 52.0f) / static_cast<float>(knobColumns(m))) - 2);
    for (int k = 0; k < spec.numKnobs; ++k)
    {
        const auto& knob = spec.knobs[static_cast<std::size_t>(k)];
        const auto c = knobCentre(m, k);
        const bool hot = hovered && k == hoverKnob;
        // A knob counts as bound from index 0 up. A box then gets a light edge, and a dial draws
        // its arc in the text colour instead of the category's; a switch looks the same either
        // way.
        const bool bound = processor.boundParameter(layer, m.id, k) >= 0;

        // Knob 1 of a kOsc module gets a text box whatever its kind, so that knob's place in the
        // spec matters here.
        if (knob.kind == kKnobChoice || (m.type == kOsc && k == 1))
        {
            const juce::Rectangle<float> box{c.x - 14.0f, c.y - 6.5f, 28.0f, 13.0f};
            g.setColour(hot ? kChoiceHover : kChoiceFill);
            g.fillRoundedRectangle(box, 2.0f);
            g.setColour(bound ? light.withAlpha(static_cast<juce::uint8>(0x99)) : kChoiceEdge);
            g.drawRoundedRectangle(box, 2.0f, 0.8f);
            g.setColour(text);
            g.setFont(fonts.knobs);
            g.drawFittedText(valueText(m, k), box.toNearestInt(), juce::Justification::centred, 1, 0.5f);
        }
        else if (knob.kind == kKnobOnOff)
        {
            const juce::Rectangle<float> box{c.x - 7.0f, c.y - 5.0f, 14.0f, 10.0f};
            g.setColour(processor.getModuleValue(layer, m.id, k) >= 0.5f ? text : kSwitchOff);
            g.fillRoundedRectangle(box, 2.0f);
            g.setColour(kSwitchEdge);
            g.drawRoundedRectangle(box, 2.0f, 0.8f);
        }
        else
        {
            const float p = knobOf(m, k);
            const float a = angleOf(p);
            g.setColour(kTrack);
            g.fillPath(dialTrack(), juce::AffineTransform::translation(c));
            // Tells valueArc whether zero lies strictly inside the range: for -1 to 1 it does, for
            // 0 to 1 it does not.
            const auto arc = valueArc(p, knob.min < 0.0f && knob.max > 0.0f);
            if (arc.to - arc.from > 1.0e-4f)
            {
                g.setColour(bound ? text : category);
                strokeArc(g, c, 11.0f, arc.from, arc.to, 2.4f);
            }
            g.setColour(kCap);
            g.fillPath(dialCap(), juce::AffineTransform::translation(c));
            // Angle 0 points up and y grows downwards on screen, hence the minus: angle 0 gives
            // (0, -1), a quarter turn gives (1, 0).
            const juce::Point<float> dir{std::sin(a), -std::cos(a)};
            g.setColour(text);
            g.drawLine({c + dir * 0.4f, c + dir * 7.0f}, 1.4f);
            if (g0 >= 0)
                if (const float r = reachOf(m.id, k, g0); std::abs(r) > 0.001f)
                {
                    // The reach is an offset on the knob's position and stops at the ends of the
                    // range: p = 0.8 with r = 0.5 ends at 1.0, not 1.3. A negative reach ends
                    // before `a`, so min and max put the two angles in order. Radius 14 keeps this
                    // arc outside the value's own at 11.
                    const float end = angleOf(std::clamp(p + r, 0.0f, 1.0f));
                    g.setColour(light);
                    strokeArc(g, c, 14.0f, std::min(a, end), std::max(a, end), 2.0f);
                }
        }

        g.setColour(hot ? text : text.withAlpha(static_cast<juce::uint8>(0x8c)));
        g.setFont(fonts.knobs);
        g.drawFittedText(knobLabel(m, k),
                         {static_cast<int>(c.x) - labelW / 2, static_cast<int>(c.y + 11.0f) + 1, labelW, 9},
                         juce::Justification::centred, 1, kLabelSquash);
    }
}

void RackView::paintHintStrip(juce::Graphics& g, juce::Colour floor, juce::Colour text) const
{
    // Without a viewport the strip sits at the bottom of the whole view. Inside one, the view area
    // comes in the viewed component's coordinates and is converted to this view's, so the strip
    // stays at the visible bottom edge however far the rack is scrolled.
    auto area = getLocalBounds().toFloat();
    if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
        if (auto* viewed = viewport->getViewedComponent())
            area = getLocalArea(viewed, viewport->getViewArea()).toFloat();
    const float s = std::min(area.getHeight(), 18.0f);
    const float top = area.getBottom() - s;
    g.setColour(floor.brighter(0.06f));
    g.fillRect(area.getX(), top, area.getWidth(), s);
    g.setColour(text.withAlpha(static_cast<juce::uint8>(0xbf)));
    g.setFont(LookAndFeel::font(11.5f));
    g.drawText(hoverText.isEmpty() ? kDefaultHint : hoverText,
               juce::Rectangle<float>{area.getX() + 8.0f, top, std::max(area.getWidth() - 16.0f, 0.0f), s},
               juce::Justification::centredLeft, true);
}

void RackView::paintFloor(juce::Graphics& g, const vorl::karvelin::Palette& palette, int g0) const
{
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    g.fillAll(palette.floor);

    g.setColour(kGrid);
    for (int i = 1; i < kColumns; ++i)
        g.fillRect(kCellW * static_cast<float>(i), 0.0f, 1.0f, kFloorH);
    if (width > 0.0f)
        for (int r = 1; r <= kRows; ++r)
            g.fillRect(0.0f, kCellH * static_cast<float>(r), width, 1.0f);

    juce::Random snow(kSnowSeed);
    for (int i = 0; i < kSnowFlakes; ++i)
    {
        // Each flake takes three numbers from the generator, in the order alpha, x, y; one more
        // draw in between would move every flake after it. Alpha runs from 0.02 to about 0.06, and
        // the places scale with the view's size.
        const float alpha = snow.nextFloat() * 0.04f + 0.02f;
        const float x = snow.nextFloat() * width;
        const float y = snow.nextFloat() * height;
        g.setColour(juce::Colours::white.withAlpha(alpha));
        g.fillEllipse(x, y, 1.4f, 1.4f);
    }

    const Fonts fonts{LookAndFeel::font(11.5f), LookAndFeel::data(8.0f), LookAndFeel::data(7.5f)};
    for (const auto& m : patch().modules)
        paintModule(g, m, fonts, palette.text, palette.light, g0);
}

void RackView::paintCables(juce::Graphics& g, int lfoDest, float lfoAmount) const
{
    for (const auto& c : patch().cables)
    {
        const auto* a = findModule(c.a);
        const auto* b = findModule(c.b);
        if (a == nullptr || b == nullptr)
            continue;
        const auto& source = getModuleSpec(a->type);
        // The cable takes the colour of the output it starts from. The clamp keeps the lookup
        // inside the output array: a pin number of -1 would read output 0.
        const auto kind =
            pinColour(source.outputs[static_cast<std::size_t>(std::clamp(c.ap, 0, kMaxOutputs - 1))].kind);
        const auto look = cableLook(c, lfoDest, lfoAmount);
        drawCable(g, outputPin(*a, c.ap), inputPin(*b, c.bp), kind.withAlpha(look.alpha), look.thickness,
                  look.dashed);
    }
}

// Tells whether the kept image still has the right pixel size and scale. On a mismatch it also
// replaces the image with an empty transparent one, so a false answer obliges the caller to draw
// it again. An 800 by 600 view at scale 1.5 needs 1200 by 900 pixels.
bool RackView::Layer::fits(const RackView& view, float scale)
{
    const int w = juce::roundToInt(static_cast<float>(view.getWidth()) * scale);
    const int h = juce::roundToInt(static_cast<float>(view.getHeight()) * scale);
    if (image.isValid() && image.getWidth() == w && image.getHeight() == h && drawnScale == scale)
        return true;
    image = juce::Image(juce::Image::ARGB, std::max(w, 1), std::max(h, 1), true);
    drawnScale = scale;
    return false;
}

// The floor with its modules and the cables change only with the rack, the
// wind's front values, MORPH EDIT, the hover, the skin and the size: each is
// drawn into an image of its own when one of those changes, and the frame
// puts the live parts (output glow, a dragged cable, the hint) between and
// over them.
void RackView::paint(juce::Graphics& g)
{
    const int skin = vorl::karvelin::currentSkin();
    const auto& palette = vorl::karvelin::getPalette(static_cast<vorl::karvelin::Skin>(skin));
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto& current = patch();
    const int wind = std::clamp(layer, 0, kNumWinds - 1);
    const int g0 = group();

    // This one copy is part of the floor's key and also the source of the LFO state below, so both
    // images of a frame go by the same reading.
    std::array<float, kSlotsPerWind> front{};
    for (int s = 0; s < kSlotsPerWind; ++s)
        front[static_cast<std::size_t>(s)] = windRaw(processor, wind, s);

    auto& fk = floorKey;
    // fits() stands first in the chain so that it runs on every paint and the image has the right
    // size before anything is drawn into it; further back, an earlier mismatch would skip it. The
    // same holds for cablesSame.
    const bool floorSame = floorLayer.fits(*this, scale) && fk.skin == skin && fk.wind == wind &&
                           fk.group == g0 && fk.hoverModule == hoverModule && fk.hoverKnob == hoverKnob &&
                           fk.front == front && fk.modules == current.modules &&
                           fk.morphs == processor.rack.morphs;
    if (!floorSame)
    {
        fk.skin = skin;
        fk.wind = wind;
        fk.group = g0;
        fk.hoverModule = hoverModule;
        fk.hoverKnob = hoverKnob;
        fk.front = front;
        fk.modules = current.modules;
        fk.morphs = processor.rack.morphs;
        floorLayer.image.clear(floorLayer.image.getBounds());
        juce::Graphics lg(floorLayer.image);
        lg.addTransform(juce::AffineTransform::scale(scale));
        paintFloor(lg, palette, g0);
    }

    // Front cables light while they are the wind's LFO destination.
    const int lfoDest = static_cast<int>(front[slotLfoDest]);
    // Only whether the amount is above zero enters the key, and paintCables gets 1 or 0 in its
    // place, so turning it from 0.2 to 0.9 does not redraw the cables.
    const bool lfoOn = front[slotLfoAmount] > 0.0f;
    auto& ck = cableKey;
    // Cables depend on where the modules stand and on their types, so only these and the ids are
    // compared, in list order. A turned knob redraws the floor image but leaves this one.
    const auto samePlaces = [&]
    {
        if (ck.places.size() != current.modules.size())
            return false;
        for (std::size_t i = 0; i < ck.places.size(); ++i)
        {
            const auto& m = current.modules[i];
            if (!(ck.places[i] == Place{m.id, m.type, m.x, m.y}))
                return false;
        }
        return true;
    };
    const bool cablesSame = cableLayer.fits(*this, scale) && ck.wind == wind && ck.lfoDest == lfoDest &&
                            ck.lfoOn == lfoOn && ck.cables == current.cables && samePlaces();
    if (!cablesSame)
    {
        ck.wind = wind;
        ck.lfoDest = lfoDest;
        ck.lfoOn = lfoOn;
        ck.places.clear();
        for (const auto& m : current.modules)
            ck.places.push_back({m.id, m.type, m.x, m.y});
        ck.cables = current.cables;
        // When the size fits but the key differs, the image still holds the old cables. It has to
        // be made transparent again, or a moved cable would leave its former curve behind.
        cableLayer.image.clear(cableLayer.image.getBounds());
        juce::Graphics lg(cableLayer.image);
        lg.addTransform(juce::AffineTransform::scale(scale));
        paintCables(lg, lfoDest, lfoOn ? 1.0f : 0.0f);
    }

    // Blending keeps a trace of what lay below even under opaque pixels:
    // the same ground under every frame keeps the frames alike.
    g.fillAll(palette.floor);
    const auto toView = juce::AffineTransform::scale(1.0f / scale);
    g.drawImageTransformed(floorLayer.image, toView);
    // Output 0 is left out of the floor image and drawn here between the two images, so its
    // brightness can change with each frame while cables still lie over it. A live output of -0.5
    // gives an alpha of 0.25 + 0.75 * 0.5 = 0.625; at 1 or beyond, in either direction, the disc
    // is opaque.
    for (const auto& m : current.modules)
        if (const auto& spec = getModuleSpec(m.type); spec.numOutputs > 0)
            paintPin(g, outputPin(m, 0), pinColour(spec.outputs[0].kind),
                     0.25f + 0.75f * std::min(1.0f, std::abs(liveOutput(m.id))));
    g.drawImageTransformed(cableLayer.image, toView);

    // The loose cable lies over the laid ones. If the dragged module is no longer found, nothing
    // is drawn.
    if (dragMode == Drag::cable)
        if (const auto* m = findModule(dragModule))
        {
            const auto kind =
                pinColour(getModuleSpec(m->type)
                              .outputs[static_cast<std::size_t>(std::clamp(dragPin, 0, kMaxOutputs - 1))]
                              .kind);
            drawCable(g, outputPin(*m, dragPin), dragPoint, kind.withAlpha(static_cast<juce::uint8>(0xcc)),
                      2.0f, false);
        }

    paintHintStrip(g, palette.floor, palette.text);
}

} // namespace vorl::freskavi::ui
