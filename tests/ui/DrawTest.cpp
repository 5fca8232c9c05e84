// The look-and-feel's drawing, read back from the fills it asks for: tooltip
// placement, knob knurls, pointers and lit ticks, titled panels and the
// colours of button text.

#include "Stage.h"

#include "ui/kit/Legible.h"
#include "ui/kit/LookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace
{

using namespace vorl::karvelin;
using juce::Colour;
using LnF = vorl::karvelin::LookAndFeel;
using vorl::test::Canvas;
using vorl::test::Mark;
using vorl::test::stage;

constexpr float kStart = -2.4f;
constexpr float kEnd = 2.4f;

class DrawTest : public ::testing::Test
{
protected:
    // The stage is shared and keeps the last skin chosen, so each test hands it back in ACERO.
    // Tests that don't choose a skin, such as the two on tooltip bounds, would otherwise depend on
    // what ran before them.
    void TearDown() override { stage().useSkin(ACERO); }
};

// ---------------------------------------------------------------- tooltips

TEST_F(DrawTest, TooltipOpensAwayFromTheQuarterItIsAskedIn)
{
    const juce::String tip = "A tooltip of a few words";
    const juce::Rectangle<int> parent(0, 0, 800, 600);
    const auto layout = LnF::tooltipLayout(tip, 300);
    // The expected size comes from the look's own layout, rounded up to whole pixels, plus 22
    // across and 16 down for the padding. Going through the layout keeps the test independent of
    // the font's metrics on the machine.
    const int w = (int)std::ceil(layout.getWidth()) + 22;
    const int h = (int)std::ceil(layout.getHeight()) + 16;

    struct Case
    {
        const char* where;
        juce::Point<int> p;
        int x, y;
    };
    // The tooltip opens 16 right and 20 below the mouse, or ends 12 left and 8 above it, each axis
    // decided on its own. From (700, 100) the right edge is therefore at 688 and the top at 120.
    // The last case sits exactly on both middles, so it pins which side a tie falls to.
    const Case cases[] = {
        {"upper left", {100, 100}, 116, 120},
        {"upper right", {700, 100}, 700 - w - 12, 120},
        {"lower left", {100, 500}, 116, 500 - h - 8},
        {"lower right", {700, 500}, 700 - w - 12, 500 - h - 8},
        {"the centre counts as upper left", {400, 300}, 416, 320},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stage().look.getTooltipBounds(tip, c.p, parent), juce::Rectangle<int>(c.x, c.y, w, h))
            << c.where;
}

TEST_F(DrawTest, TooltipIsKeptInsideItsParent)
{
    const juce::String tip = "A longer tooltip that wraps onto a second line at three hundred pixels";
    auto& look = stage().look;
    // The parent spans x 50 to 450 and y 40 to 240, with its centre at (250, 140). Its origin is
    // off zero so that a clamp to 0 instead of the parent's own edge would show.
    const juce::Rectangle<int> parent(50, 40, 400, 200);

    // Right half, so it opens to the left, past the parent's left edge.
    const auto left = look.getTooltipBounds(tip, {260, 60}, parent);
    // Makes sure the clamp is really needed: with the mouse at 260, a tooltip wider than 200 would
    // start at 260 - 12 - 201 = 47 or less, left of the parent's 50. A narrower one would fit and
    // the next check would mean nothing.
    ASSERT_GT(left.getWidth(), 200);
    EXPECT_EQ(left.getX(), 50);
    // The vertical place is not clamped here: 60 is in the upper half, so the top is 60 + 20.
    EXPECT_EQ(left.getY(), 80);

    // Lower left, near the bottom: above the mouse, inside.
    const auto low = look.getTooltipBounds(tip, {60, 239}, parent);
    EXPECT_TRUE(parent.contains(low));
    // Unclamped, the bottom would be 239 - 8 = 231, so the tooltip clears the mouse as well as the
    // parent's edge at 240.
    EXPECT_LT(low.getBottom(), 239);

    // A parent smaller than the tooltip cuts it to its own size.
    const juce::Rectangle<int> tiny(0, 0, 40, 12);
    EXPECT_EQ(look.getTooltipBounds(tip, {5, 5}, tiny), tiny);
}

TEST_F(DrawTest, TooltipPaintsFieldBorderAndBar)
{
    stage().useSkin(NOCHE);
    Canvas c(120, 40);
    stage().look.drawTooltip(c.g, "TIP", 120, 40);
    const auto& p = getPalette(NOCHE);
    // The middle pixel is read from the image, not from the recorded marks, so it shows the field
    // colour as it ends up after all the drawing.
    EXPECT_EQ(c.image.getPixelAt(60, 20), p.field);
    const auto edge = p.text.withAlpha((juce::uint8)0x66);
    EXPECT_EQ(c.recorder.find(Mark::rect, edge).size(), 2u); // the border and the bar
    for (auto colour : c.recorder.glyphColours())
        EXPECT_EQ(colour, p.text);
    // One glyph for each letter of TIP. The count also gives the loop above its worth, since a
    // loop over no glyphs would pass.
    EXPECT_EQ(c.recorder.glyphColours().size(), 3u);
}

// ---------------------------------------------------------------- knobs

struct Knob
{
    // The slider serves as a carrier of bounds, enabled state and properties. Its own value plays
    // no part, because paint() hands the proportion straight to the look.
    juce::Slider slider{juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox};

    // The properties are set just when asked for, so the plain cases exercise a slider on which
    // "heard" and "bipolar" are absent. A heard value of 0 is thus different from none, which is
    // why the argument is optional.
    Knob(int size, std::optional<double> heard = {}, bool bipolar = false, bool enabled = true)
    {
        slider.setBounds(0, 0, size, size);
        if (heard)
            slider.getProperties().set("heard", *heard);
        if (bipolar)
            slider.getProperties().set("bipolar", true);
        slider.setEnabled(enabled);
    }

    // Every call paints on a fresh canvas, so the marks counted belong to a single painting. The
    // caller owns the canvas and can go on reading its recorder.
    std::unique_ptr<Canvas> paint(float proportion)
    {
        auto c = std::make_unique<Canvas>(slider.getWidth(), slider.getHeight());
        stage().look.drawRotarySlider(c->g, 0, 0, slider.getWidth(), slider.getHeight(), proportion, kStart,
                                      kEnd, slider);
        return c;
    }
};

TEST_F(DrawTest, SteelKnobKnurlsAndPointerFollowItsSize)
{
    stage().useSkin(ACERO);
    const auto& p = getPalette(ACERO);
    struct Case
    {
        int size;
        size_t knurls;
        float pointer;
    };
    // Eight more pixels take the knurls from 24 to 36 and thicken the pointer from 1.7 to 2.2.
    for (const auto& c : {Case{40, 24, 1.7f}, Case{48, 36, 2.2f}})
    {
        Knob knob(c.size);
        auto canvas = knob.paint(0.5f); // pointer straight up
        const auto knurl = juce::Colours::white.withAlpha((juce::uint8)0x1a);
        EXPECT_EQ(canvas->recorder.find(Mark::path, knurl).size(), c.knurls) << c.size;
        // This knob has no heard value, so the pointer is the one path in the full text colour.
        // The scale dots use the same colour but at lower alpha, and the search matches the alpha
        // too.
        const auto pointers = canvas->recorder.find(Mark::path, p.text);
        ASSERT_EQ(pointers.size(), 1u) << c.size;
        // At angle 0 the pointer's bounds are as wide as its stroke is thick. At any other angle
        // they would widen with the slant, and the thickness could not be read from them.
        EXPECT_NEAR(pointers[0].bounds.getWidth(), c.pointer, 0.01f) << c.size;
        EXPECT_NEAR(pointers[0].bounds.getCentreX(), c.size / 2.0f, 0.01f) << c.size;

        // The eleven scale dots: the ends bright, the rest faded.
        EXPECT_EQ(canvas->recorder.find(Mark::path, p.text.withAlpha((juce::uint8)0xe6)).size(), 2u);
        EXPECT_EQ(canvas->recorder.find(Mark::path, p.text.withAlpha((juce::uint8)0x80)).size(), 9u);
    }
}

TEST_F(DrawTest, SteelKnobShowsTheHeardValueAsADot)
{
    stage().useSkin(ACERO);
    const auto& p = getPalette(ACERO);
    Knob knob(48, 1.0);
    knob.slider.getProperties().set("side", "light");
    // The proportion differs from the heard value on purpose: the pointer stands at 0.2 while the
    // dot must be at 1.0, the end of the arc. A dot placed by the proportion would fail the checks
    // on its centre.
    auto canvas = knob.paint(0.2f);
    // On a "light" knob the mark is drawn in text, not light.
    const auto dots = canvas->recorder.find(Mark::path, p.text);
    ASSERT_EQ(dots.size(), 2u); // the pointer and the dot
    // Marks are kept in drawing order, the pointer first, so index 1 is the dot.
    const auto& dot = dots[1];
    EXPECT_NEAR(dot.bounds.getWidth(), 3.2f, 0.01f);
    // The 48 pixel knob has a radius of 22, and the dot's centre runs 1.5 inside it, at 20.5. For
    // the end angle of 2.4 that gives about x = 24 + 13.8 and y = 24 + 15.1, the lower right. The
    // cosine is subtracted because y grows downwards.
    const float r = 22, q = r - 1.5f;
    EXPECT_NEAR(dot.bounds.getCentreX(), 24 + q * std::sin(kEnd), 0.01f);
    EXPECT_NEAR(dot.bounds.getCentreY(), 24 - q * std::cos(kEnd), 0.01f);
}

TEST_F(DrawTest, LitTicksRunFromTheArcStartToTheHeardValue)
{
    stage().useSkin(VORL);
    const auto& p = getPalette(VORL);
    const auto lit = p.text.withAlpha((juce::uint8)0xcc);
    const auto unlit = p.line.brighter(0.3f);
    struct Case
    {
        const char* what;
        int size;
        float value;
        std::optional<double> heard;
        bool bipolar, enabled;
        size_t lit, ticks;
    };
    // Lit ticks are counted from the start of the arc, or from its middle when bipolar. With 20
    // ticks, 0.5 lights 10, while a bipolar 0.75 or 0.25 lights the 5 between it and the middle. A
    // heard value replaces the knob's own: 0.25 lights 5 although the knob is at 0.9, and 7.0
    // counts as 1. The last two cases stand on either side of the size at which the ticks go from
    // 20 to 28; the drawn circle is 4 less than the component.
    const Case cases[] = {
        {"half way", 40, 0.5f, {}, false, true, 10, 20},
        {"at the start", 40, 0.0f, {}, false, true, 0, 20},
        {"at the end", 40, 1.0f, {}, false, true, 20, 20},
        {"bipolar at the middle", 40, 0.5f, {}, true, true, 0, 20},
        {"bipolar above the middle", 40, 0.75f, {}, true, true, 5, 20},
        {"bipolar below the middle", 40, 0.25f, {}, true, true, 5, 20},
        {"heard, not the value", 40, 0.9f, 0.25, false, true, 5, 20},
        {"heard past the end is clamped", 40, 0.1f, 7.0, false, true, 20, 20},
        {"disabled lights nothing", 40, 0.5f, {}, false, false, 0, 20},
        {"44 across still has 20", 48, 0.5f, {}, false, true, 10, 20},
        {"46 across has 28", 50, 0.5f, {}, false, true, 14, 28},
    };
    for (const auto& c : cases)
    {
        Knob knob(c.size, c.heard, c.bipolar, c.enabled);
        auto canvas = knob.paint(c.value);
        // A disabled knob is searched for the faded dim tone instead, so ticks wrongly lit in that
        // tone would be counted too.
        const auto litColour = c.enabled ? lit : p.dim.withAlpha((juce::uint8)0x80);
        const size_t litCount = canvas->recorder.find(Mark::path, litColour).size();
        EXPECT_EQ(litCount, c.lit) << c.what;
        // Lit and unlit ticks together must make up the whole ring, so a tick that is dropped or
        // drawn in some third colour fails here even when the lit count is right.
        EXPECT_EQ(canvas->recorder.find(Mark::path, unlit).size() + litCount, c.ticks) << c.what;
        // The light mark stands for the heard value, and is drawn even when that value had to be
        // clamped.
        EXPECT_EQ(canvas->recorder.find(Mark::path, p.light).size(), c.heard ? 1u : 0u) << c.what;
    }
}

// ---------------------------------------------------------------- panels

struct PanelCase
{
    const char* title;
    bool badge;
    // Spaces leave no glyph, so "LA FUNDICIÓN" counts 11, and the accented letter is one glyph
    // though two bytes in UTF-8.
    size_t numberGlyphs, headingGlyphs;
};

TEST_F(DrawTest, PanelTitleSplitsALeadingNumberIntoABadge)
{
    stage().useSkin(VORL);
    const auto& p = getPalette(VORL);
    // A number becomes a badge when digits alone form the first word. "07" leaves an empty
    // heading, "A1 X" starts with a letter, and the point in "1.5 X" stops it from counting as a
    // number, so all four of its visible characters stay in the heading.
    const PanelCase cases[] = {
        {"01  LA FUNDICIÓN", true, 2, 11},
        {"LA FUNDICIÓN", false, 0, 11},
        {"07", true, 2, 0},
        {"A1 X", false, 0, 3},
        {"1.5 X", false, 0, 4},
    };
    for (bool lit : {true, false})
    {
        const auto badgeColour =
            lit ? p.text.withAlpha((juce::uint8)0xd1) : p.dim.withAlpha((juce::uint8)0x99);
        // An unlit heading is the dim colour adjusted to reach a contrast of 5 against the panel,
        // so the expected value has to go through the same function instead of being read from the
        // palette.
        const auto headingColour =
            lit ? p.text.withAlpha((juce::uint8)0xd9) : vorl::legible::reach(p.dim, p.panel, 5);
        for (const auto& c : cases)
        {
            auto canvas = std::make_unique<Canvas>(360, 80);
            LnF::drawPanel(canvas->g, {0, 0, 360, 80}, juce::String::fromUTF8(c.title), lit);
            const auto badges = canvas->recorder.find(Mark::path, badgeColour);
            ASSERT_EQ(badges.size(), c.badge ? 1u : 0u) << c.title;
            if (c.badge)
            {
                EXPECT_EQ(badges[0].bounds, juce::Rectangle<float>(12, 10, 20, 13)) << c.title;
            }
            size_t number = 0, heading = 0;
            for (auto colour : canvas->recorder.glyphColours())
            {
                // The number is written in the field colour upon the badge, which is how its
                // glyphs are told from the heading's. Each comparison adds 1 when it holds.
                number += colour == p.field;
                heading += colour == headingColour;
            }
            EXPECT_EQ(number, c.numberGlyphs) << c.title;
            EXPECT_EQ(heading, c.headingGlyphs) << c.title;
        }
    }
}

TEST_F(DrawTest, SteelPanelKeepsTheNumberInItsTab)
{
    stage().useSkin(ACERO);
    const auto& p = getPalette(ACERO);
    auto canvas = std::make_unique<Canvas>(360, 80);
    // The spaces around and inside the title are part of the test: they must neither hide the
    // number nor add glyphs. The panel starts at y = 20 to leave room for the tab, which begins
    // one pixel above it.
    LnF::drawPanel(canvas->g, {0, 20, 360, 60}, juce::String::fromUTF8("  01  LA FUNDICIÓN "), true);
    const auto tabs = canvas->recorder.find(Mark::rect, p.text);
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(tabs[0].bounds.getPosition(), juce::Point<float>(10, 19));
    EXPECT_EQ(tabs[0].bounds.getHeight(), 16);
    const auto glyphs = canvas->recorder.glyphColours();
    // Two digits and eleven letters, all in one colour, so here the number gets no badge of its
    // own.
    EXPECT_EQ(glyphs.size(), 13u);
    for (auto colour : glyphs)
        EXPECT_EQ(colour, p.background.darker(0.4f));
}

// ---------------------------------------------------------------- buttons

struct Button
{
    juce::TextButton button;

    // A null style leaves the property unset, which gives the plain pill. An absent "heard"
    // likewise means there is nothing for the toggle state to disagree with.
    Button(const char* style, bool toggle, std::optional<bool> heard = {})
    {
        button.setButtonText("PILL");
        button.setBounds(0, 0, 80, 24);
        if (style != nullptr)
            button.getProperties().set("style", style);
        button.setToggleState(toggle, juce::dontSendNotification);
        if (heard)
            button.getProperties().set("heard", *heard);
    }

    // Background and text are separate calls on the look, made here in the order in which a button
    // paints them. The background colour passed is an empty one, so the colours the tests find
    // must come from the skin.
    std::unique_ptr<Canvas> paint(bool highlighted = false, bool down = false)
    {
        auto c = std::make_unique<Canvas>(80, 24);
        stage().look.drawButtonBackground(c->g, button, Colour(), highlighted, down);
        stage().look.drawButtonText(c->g, button, highlighted, down);
        return c;
    }
};

TEST_F(DrawTest, TabsAndPresetsPaintNoBackground)
{
    for (int skin : {VORL, ACERO})
    {
        stage().useSkin(skin);
        for (auto* style : {"tab", "preset"})
        {
            Button b(style, false);
            Canvas c(80, 24);
            // Highlighted, yet nothing may be drawn: hovering gives an unselected tab or preset no
            // background.
            stage().look.drawButtonBackground(c.g, b.button, Colour(), true, false);
            EXPECT_TRUE(c.recorder.marks.empty()) << style << " skin " << skin;
        }
        Button preset("preset", true);
        Canvas c(80, 24);
        stage().look.drawButtonBackground(c.g, preset.button, Colour(), true, true);
        EXPECT_TRUE(c.recorder.marks.empty()) << "preset on, skin " << skin;

        Button tab("tab", true);
        Canvas on(80, 24);
        stage().look.drawButtonBackground(on.g, tab.button, Colour(), false, false);
        const auto bars = on.recorder.find(Mark::rect, getPalette((Skin)skin).text);
        ASSERT_EQ(bars.size(), 1u);
        // The bar under the selected tab is 20 wide and centred, (80 - 20) / 2 = 30, and ends half
        // a pixel above the button's bottom edge at 24.
        EXPECT_EQ(bars[0].bounds, juce::Rectangle<float>(30, 21.5f, 20, 2));
    }
}

TEST_F(DrawTest, PillThatIsNotHeardDrawsAsOffWithARing)
{
    stage().useSkin(VORL);
    const auto& p = getPalette(VORL);
    // Switched on but reported as not heard. The fill and text follow what is heard, and the ring
    // marks the disagreement.
    Button b(nullptr, true, false);
    auto c = b.paint();
    EXPECT_EQ(c->recorder.find(Mark::path, p.field).size(), 1u);                            // the field
    EXPECT_TRUE(c->recorder.find(Mark::path, p.text.withAlpha((juce::uint8)0xd9)).empty()); // no lit fill
    EXPECT_EQ(c->recorder.find(Mark::path, p.light).size(), 1u);                            // the ring
    for (auto colour : c->recorder.glyphColours())
        EXPECT_EQ(colour, vorl::legible::reach(p.dim, p.panel, 5));

    Button heard(nullptr, true, true);
    auto lit = heard.paint();
    EXPECT_EQ(lit->recorder.find(Mark::path, p.text.withAlpha((juce::uint8)0xd9)).size(), 1u);
    EXPECT_TRUE(lit->recorder.find(Mark::path, p.light).empty());
    for (auto colour : lit->recorder.glyphColours())
        EXPECT_EQ(colour, p.field);
}

TEST_F(DrawTest, DisabledPillTextIsFadedDimMadeLegibleAtThree)
{
    stage().useSkin(VORL);
    const Colour panel(0xff1f1e1b);
    // The order matters: the dim colour is first mixed 35% towards the panel and then brought back
    // up to a contrast of 3. Fading after that step could drop the text below the limit.
    const auto want = vorl::legible::reach(Colour(0xff77756b).interpolatedWith(panel, 0.35f), panel, 3);
    // Proves that the faded colour differs from the one for enabled text, so the final loop can
    // tell the two apart.
    ASSERT_NE(want, vorl::legible::reach(Colour(0xff77756b), panel, 5));

    juce::Component parent;
    Button b(nullptr, false);
    parent.addAndMakeVisible(b.button);
    parent.setEnabled(false); // a disabled parent disables the button
    // Painted as highlighted, to show that hovering doesn't brighten the text of a disabled
    // button.
    auto c = b.paint(true);
    const auto glyphs = c->recorder.glyphColours();
    EXPECT_EQ(glyphs.size(), 4u);
    for (auto colour : glyphs)
        EXPECT_EQ(colour.getARGB(), want.getARGB());
}

TEST_F(DrawTest, SteelButtonLightsItsLedWhenOn)
{
    stage().useSkin(ACERO);
    const auto& p = getPalette(ACERO);
    for (bool on : {false, true})
    {
        Button b("roll", on);
        auto c = b.paint();
        // One lamp is drawn in either state, in the accent when on and in a fixed dark red when
        // off, so the two counts must swap.
        EXPECT_EQ(c->recorder.find(Mark::path, p.accent).size(), on ? 1u : 0u);
        EXPECT_EQ(c->recorder.find(Mark::path, Colour(0xff3a1612)).size(), on ? 0u : 1u);
        EXPECT_TRUE(c->recorder.find(Mark::path, p.light).empty()); // heard agrees: no ring
    }
}

} // namespace
