// The level-driven glitches (a golden sequence for a fixed level script, the
// transient rule, the tick length, scan lines and blocks), the hash noise,
// and the corner plates.

#include "Stage.h"

#include "ui/kit/Faults.h"
#include "ui/kit/Legible.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Plates.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using juce::Colour;
using vorl::anima::Faults;
using vorl::anima::Ink;
using vorl::test::Canvas;
using vorl::test::Mark;

// Four clearly different colours, independent of any skin. The tests recognise marks by exact
// colour, so two equal ones would make a fault line, a block and a text glyph impossible to tell
// apart.
Ink ink()
{
    Ink i;
    i.ground = Colour(0xff101418);
    i.text = Colour(0xffb0b8c0);
    i.faultA = Colour(0xffff3040);
    i.faultB = Colour(0xff30ffe0);
    return i;
}

TEST(FaultsTest, HashVectors)
{
    // Worked independently of this code from the mixing steps.
    struct Case
    {
        std::uint32_t n;
        float value;
    };
    // The inputs take in both ends of the 32-bit range, where the mixing wraps around. Zero maps
    // to exactly 0. Positions of the scan lines come from this hash, so a changed value here also
    // moves the heights expected further down.
    const Case cases[] = {
        {0u, 0.0f},
        {1u, 0.9446498155593872f},
        {7u, 0.6065710186958313f},
        {123456789u, 0.853015124797821f},
        {0xffffffffu, 0.9688259363174438f},
        {374761393u, 0.07986200600862503f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(vorl::anima::hash01(c.n), c.value) << c.n;
}

TEST(FaultsTest, AFixedLevelScriptGivesTheSameFlashesCracksAndBursts)
{
    // THE KARVELIN's strength, ticks of 1/30 s, a pattern of hits of several
    // heights. Simulated independently from the rules and the generator's
    // published recurrence (seed 7).
    const float pattern[12] = {1.0f, 0, 0, 0, 0.6f, 0.2f, 0, 0, 0.3f, 0, 0, 0};
    // The state after a tick's update, so the decay of that same tick is already taken off.
    struct Tick
    {
        float flash, crack;
        int burst;
    };
    // Row 0: a hit of 1.0 raises the flash to 0.35 x 1.6 = 0.56, and the tick takes off 2.5 / 30,
    // leaving 0.476667; the crack starts at 1 and loses 12 / 30. The hit of 0.6 reaches 0.448
    // before decay. The 0.3 hit fires at tick 8 but not in later rounds. Cracks depend on the
    // generator, so from tick 24 on the hits flash without one, and the burst of tick 26 begins
    // with no hit and counts down by one an update.
    const Tick golden[48] = {
        {0.476667f, 0.6f, 0},
        {0.393333f, 0.2f, 0},
        {0.310000f, 0, 0},
        {0.226667f, 0, 0},
        {0.364667f, 0.6f, 0},
        {0.281333f, 0.2f, 0},
        {0.198000f, 0, 0},
        {0.114667f, 0, 0},
        {0.280667f, 0, 0},
        {0.197333f, 0, 0},
        {0.114000f, 0, 0},
        {0.030667f, 0, 0},
        {0.476667f, 0.6f, 0},
        {0.393333f, 0.2f, 0},
        {0.310000f, 0, 0},
        {0.226667f, 0, 0},
        {0.364667f, 0.6f, 0},
        {0.281333f, 0.2f, 0},
        {0.198000f, 0, 0},
        {0.114667f, 0, 0},
        {0.031333f, 0, 0},
        {0, 0, 0},
        {0, 0, 0},
        {0, 0, 0},
        {0.476667f, 0, 0},
        {0.393333f, 0, 0},
        {0.310000f, 0, 3},
        {0.226667f, 0, 2},
        {0.364667f, 0, 1},
        {0.281333f, 0, 0},
        {0.198000f, 0, 0},
        {0.114667f, 0, 0},
        {0.031333f, 0, 0},
        {0, 0, 0},
        {0, 0, 0},
        {0, 0, 0},
        {0.476667f, 0, 0},
        {0.393333f, 0, 0},
        {0.310000f, 0, 0},
        {0.226667f, 0, 0},
        {0.364667f, 0, 0},
        {0.281333f, 0, 0},
        {0.198000f, 0, 0},
        {0.114667f, 0, 0},
        {0.031333f, 0, 0},
        {0, 0, 0},
        {0, 0, 0},
        {0, 0, 0},
    };
    // One object runs through the whole script, because the smoothed level and the generator carry
    // over from tick to tick. Adding, dropping or reordering a random draw shifts the later cracks
    // and bursts.
    Faults faults;
    faults.amount = 0.35f;
    for (int i = 0; i < 48; ++i)
    {
        faults.update(pattern[i % 12], 1.0f / 30.0f);
        // The table is rounded to six decimals, hence the tolerance.
        EXPECT_NEAR(faults.flash, golden[i].flash, 2e-6f) << "tick " << i;
        EXPECT_NEAR(faults.crack, golden[i].crack, 2e-6f) << "tick " << i;
        EXPECT_EQ(faults.burst, golden[i].burst) << "tick " << i;
    }
    EXPECT_EQ(faults.frames, 48);
}

TEST(FaultsTest, OnlyAJumpAboveTheSmoothedLevelIsATransient)
{
    struct Case
    {
        const char* what;
        float level;
        bool transient;
    };
    // Each level meets a fresh object whose smoothed level is 0, so the jump equals the level
    // itself. The floor is exclusive: 0.06 is not enough.
    for (const auto& c : {Case{"just above the floor", 0.07f, true}, Case{"at the floor", 0.06f, false},
                          Case{"beyond full scale counts as full", 5.0f, true},
                          Case{"negative", -1.0f, false}, Case{"not a number", NAN, false}})
    {
        Faults faults;
        faults.update(c.level, 1.0f / 30.0f);
        EXPECT_EQ(faults.flash > 0, c.transient) << c.what;
        // Any comparison with a NaN is false, so these two bounds also fail if the invalid input
        // finds its way into the smoothed level, where it would spoil every later tick.
        EXPECT_GE(faults.level, 0.0f) << c.what;
        EXPECT_LE(faults.level, 1.0f) << c.what;
    }

    Faults rising; // a slow rise never jumps
    rising.amount = 1.0f;
    // Climbs from 0 to 1 in steps of 0.005. The smoothed level follows closely enough that the gap
    // stays within the floor, so even full scale is reached without a flash.
    for (int i = 0; i <= 200; ++i)
    {
        rising.update(static_cast<float>(i) * 0.005f, 1.0f / 30.0f);
        ASSERT_EQ(rising.flash, 0.0f) << i;
    }

    Faults full; // a full hit at 0.35 raises the flash to 0.56 before this tick's decay
    full.amount = 0.35f;
    // A tick of 1 ms keeps the decay down to 2.5 x 0.001 = 0.0025, which leaves the height of the
    // raise nearly bare.
    full.update(1, 0.001f);
    EXPECT_NEAR(full.flash, 0.56f - 0.0025f, 1e-6f);
}

TEST(FaultsTest, TheTickLengthIsLimited)
{
    struct Case
    {
        float seconds, flash;
    };
    // The flash falls by 2.5 a second, so its loss reveals the tick length used. Zero and negative
    // times count as 1/30 s, and anything over 0.2 s counts as 0.2: three seconds cost 0.5, not
    // the whole flash.
    for (const auto c : {Case{1.0f / 30, 1 - 2.5f / 30}, Case{0, 1 - 2.5f / 30}, Case{-1, 1 - 2.5f / 30},
                         Case{0.1f, 0.75f}, Case{0.2f, 0.5f}, Case{3, 0.5f}})
    {
        Faults faults;
        faults.flash = 1;
        faults.crack = 1;
        // Level 0 brings no transient, so nothing but decay touches the two values set to 1.
        faults.update(0, c.seconds);
        EXPECT_NEAR(faults.flash, c.flash, 1e-6f) << c.seconds;
        // Dividing the flash's loss by 2.5 gives back the tick length, and the crack loses 12
        // times that. For 1/30 s it ends at 0.6; for 0.1 s the loss would be 1.2, so it stops at
        // 0.
        EXPECT_NEAR(faults.crack, std::max(0.0f, 1 - 12 * (1 - c.flash) / 2.5f), 1e-5f) << c.seconds;
    }
}

TEST(FaultsTest, ScanLinesShowAboveAFlashOfSixTenths)
{
    const auto i = ink();
    // Sets the state directly and paints without an update, so no decay or random draw disturbs
    // the flash and frame count under test. The marks are returned as a copy, since the canvas
    // ends with the call.
    auto lines = [&](float flash, int frames, float amount = 0.35f)
    {
        Faults faults;
        faults.amount = amount;
        faults.flash = flash;
        faults.frames = frames;
        Canvas canvas(120, 100);
        faults.paintOver(canvas.g, {0, 0, 120, 100}, i);
        return canvas.recorder.marks;
    };

    // Exactly 0.6 still draws nothing; the threshold is exclusive.
    EXPECT_TRUE(lines(0.6f, 0).empty());
    EXPECT_TRUE(lines(1.0f, 0, 0.02f).empty()); // too weak to draw at all

    const auto marks = lines(0.61f, 0);
    // Three lines, each a pair of strips in the two fault colours.
    ASSERT_EQ(marks.size(), 6u);
    // Heights worked from the hash of the three seeds, times 100, rounded.
    const float centres[3] = {46, 14, 91};
    const auto alpha = static_cast<juce::uint8>(70); // 0.61 x 0.45, as a byte
    for (size_t n = 0; n < 3; ++n)
    {
        const auto& upper = marks[2 * n];
        const auto& lower = marks[2 * n + 1];
        EXPECT_EQ(upper.colour, i.faultA.withAlpha(alpha));
        EXPECT_EQ(lower.colour, i.faultB.withAlpha(alpha));
        // The strips lie one pixel above and below the line's centre, 0.8 high, and span the full
        // width. For the first centre of 46 they start at 45 and 47.
        EXPECT_EQ(upper.bounds, juce::Rectangle<float>(0, centres[n] - 1, 120, 0.8f));
        EXPECT_EQ(lower.bounds, juce::Rectangle<float>(0, centres[n] + 1, 120, 0.8f));
    }

    // The lines hold for three updates, then move.
    for (const int frames : {1, 2})
    {
        const auto same = lines(0.61f, frames);
        ASSERT_EQ(same.size(), 6u);
        for (size_t n = 0; n < 6; ++n)
            EXPECT_EQ(same[n].bounds, marks[n].bounds) << frames;
    }
    const auto moved = lines(0.61f, 3);
    ASSERT_EQ(moved.size(), 6u);
    // Frame 3 opens the next group of three, which moves the first centre from 46 to 53, so its
    // upper strip starts at 52.
    EXPECT_EQ(moved[0].bounds.getY(), 52.0f);
}

TEST(FaultsTest, BlocksSwapTheirColoursWhileCracked)
{
    const auto i = ink();
    // One value on each side of the 0.5 at which the fill changes from the ground colour to the
    // text colour. The number of blocks must not change with it.
    for (const float crack : {0.0f, 0.9f})
    {
        Faults faults;
        faults.blocks = true;
        faults.amount = 0.5f;
        faults.flash = 0.7f; // v = 0.74: 2 blocks, 2 more for the flash
        faults.crack = crack;
        faults.frames = 12;
        Canvas canvas(300, 200);
        faults.paintOver(canvas.g, {0, 0, 300, 200}, i);
        const auto fill = crack > 0.5f ? i.text : i.ground;
        // Searching by the fill leaves out anything drawn in the fault colours, so the count is of
        // blocks alone.
        const auto blocks = canvas.recorder.find(Mark::rect, fill);
        ASSERT_EQ(blocks.size(), 4u) << crack;
        for (const auto& b : blocks)
        {
            // The sizes vary with the noise, so the test checks their limits, 12 to 82 across and
            // 4 to 22 down, rather than exact values.
            EXPECT_GE(b.bounds.getWidth(), 12.0f);
            EXPECT_LE(b.bounds.getWidth(), 82.0f);
            EXPECT_GE(b.bounds.getHeight(), 4.0f);
            EXPECT_LE(b.bounds.getHeight(), 22.0f);
        }
    }
}

// ---------------------------------------------------------------- plates

struct Plate
{
    // A backing rectangle with the colours of the glyphs painted on it, one entry per glyph.
    juce::Rectangle<float> backing;
    std::vector<Colour> text;
};

// Rebuilds the plates from the order of the marks: a rectangle in the ground colour at alpha 0xbf
// opens a plate, and the glyphs that follow belong to it. This needs each backing to be drawn
// before its text. Glyphs ahead of the first backing and rectangles of other colours are passed
// over.
std::vector<Plate> platesOf(const Canvas& canvas, const Ink& i)
{
    std::vector<Plate> out;
    const auto backing = i.ground.withAlpha(static_cast<juce::uint8>(0xbf));
    for (const auto& m : canvas.recorder.marks)
    {
        if (m.kind == Mark::rect && m.colour == backing)
            out.push_back({m.bounds, {}});
        else if (m.kind == Mark::glyph && !out.empty())
            out.back().text.push_back(m.colour);
    }
    return out;
}

TEST(FaultsTest, APlateBacksItsTextAndKeepsItLegible)
{
    const auto i = ink();
    const auto ground = i.ground;
    const auto font = vorl::karvelin::LookAndFeel::font(14);
    // Measured with the same font that is handed to the plate, so the expected edges hold whatever
    // typeface the machine provides.
    const float tw = font.getStringWidthFloat("CUTOFF");

    Canvas canvas(400, 100);
    vorl::anima::plates::plate(canvas.g, "CUTOFF", 300, 50, font, i, true, false, false);
    vorl::anima::plates::plate(canvas.g, "CUTOFF", 20, 80, font, i, false, true, false);
    vorl::anima::plates::plate(canvas.g, "", 20, 20, font, i, false, false, false);
    const auto plates = platesOf(canvas, i);
    // Three calls but two plates: empty text must not leave a bare backing behind.
    ASSERT_EQ(plates.size(), 2u);

    // Right-aligned at x, its backing reaching 4 past it; y is the text's bottom.
    EXPECT_NEAR(plates[0].backing.getRight(), 304.0f, 1e-3f);
    EXPECT_NEAR(plates[0].backing.getX(), 300 - tw - 4, 1e-3f);
    // With the text's bottom at 50 and a 14 pixel font, the backing runs from 37 to 54: 17 high,
    // or the font plus 3.
    EXPECT_NEAR(plates[0].backing.getY(), 50 - 14 + 1, 1e-3f);
    EXPECT_NEAR(plates[0].backing.getHeight(), 17, 1e-3f);
    EXPECT_NEAR(plates[1].backing.getX(), 16, 1e-3f);

    const auto full = vorl::legible::reach(i.text, ground, 5);
    // Dim text is mixed 35% towards the ground first and then has to reach a contrast of 3, where
    // full text has to reach 5.
    const auto dim = vorl::legible::reach(i.text.interpolatedWith(ground, 0.35f), ground, 3);
    ASSERT_FALSE(plates[0].text.empty());
    for (const auto c : plates[0].text)
        EXPECT_EQ(c, full);
    ASSERT_FALSE(plates[1].text.empty());
    for (const auto c : plates[1].text)
        EXPECT_EQ(c, dim);
    // Were the two colours equal, the loops above could not show that the dim flag does anything.
    EXPECT_NE(full, dim);
}

TEST(FaultsTest, SmallPlatesAreAtLeastTenPixelsAndOthersFourteen)
{
    const auto i = ink();
    for (const bool small : {true, false})
    {
        Canvas canvas(200, 60);
        // The 6 pixel font is below both minimums, so each plate is raised to its own: 10 + 3 = 13
        // high when small, 14 + 3 = 17 otherwise.
        vorl::anima::plates::plate(canvas.g, "Q", 10, 40, juce::Font(6.0f), i, false, false, small);
        const auto plates = platesOf(canvas, i);
        ASSERT_EQ(plates.size(), 1u);
        EXPECT_NEAR(plates[0].backing.getHeight(), (small ? 10 : 14) + 3, 1e-3f);
    }
}

TEST(FaultsTest, CornersPutTheReadoutInPlaceOfTheHint)
{
    const auto i = ink();
    const auto font = vorl::karvelin::LookAndFeel::font(14);
    const auto big = vorl::karvelin::LookAndFeel::font(20);
    // Starts away from the origin, so a corner that forgot to add the area's own position would be
    // caught.
    const juce::Rectangle<float> area(10, 20, 500, 300);
    struct Case
    {
        const char* t3;
        const char* t4;
        float bottomRightHeight; // of the plate's font, 0 for none
    };
    // The hint and the readout compete for the bottom right corner. A readout wins and takes the
    // big font, 20 + 3 = 23 high; the hint alone uses the normal one, 17 high; with both empty the
    // corner has no plate.
    for (const auto c : {Case{"DRAG TO BEND", "", 14}, Case{"DRAG TO BEND", "0.42", 20}, Case{"", "", 0}})
    {
        Canvas canvas(600, 400);
        vorl::anima::plates::corners(canvas.g, area, i, font, big, "MELT", "A", c.t3, c.t4);
        const auto plates = platesOf(canvas, i);
        ASSERT_EQ(plates.size(), c.bottomRightHeight > 0 ? 3u : 2u) << c.t4;
        // Plates come in the order top left, bottom left, bottom right. Text is set 12 in from the
        // side, and the backing reaches 4 past it, so the first one starts at 18 and the last ends
        // at 502.
        EXPECT_NEAR(plates[0].backing.getX(), 10 + 12 - 4, 1e-3f);
        EXPECT_NEAR(plates[0].backing.getBottom(), 20 + 18 + 4, 1e-3f);
        EXPECT_NEAR(plates[1].backing.getBottom(), 20 + 300 - 8 + 4, 1e-3f);
        if (c.bottomRightHeight > 0)
        {
            EXPECT_NEAR(plates[2].backing.getRight(), 10 + 500 - 12 + 4, 1e-3f);
            EXPECT_NEAR(plates[2].backing.getHeight(), c.bottomRightHeight + 3, 1e-3f);
        }
    }
}

} // namespace
