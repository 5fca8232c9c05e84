// The winds' view's painting: what an empty sky says, the resonance lines
// over the sun, where the ice may crack, how many strands a wind blows, the
// red skin's fixed colours, a picture that depends only on its clock, and
// each skin's picture against its golden image.
//
// After a deliberate change of the picture, write the goldens again and look
// at them:  build/tools/ui_shots --only winds-view --out tests/views/golden

#include "controls/Rig.h"
#include "support/Golden.h"
#include "support/Recorder.h"
#include "ui/views/FreskaviView.h"
#include "views/FreskaviViewScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#ifndef KARVELIN_VIEWS_GOLDEN_DIR
#error "KARVELIN_VIEWS_GOLDEN_DIR names tests/views/golden"
#endif

namespace
{

using vorl::karvelin::ui::FreskaviView;

constexpr int kOn = FreskaviView::kWindOn;
constexpr int kLevel = FreskaviView::kWindLevel;
constexpr int kStride = FreskaviView::kWindStride;

// Sets the current skin for as long as it lives.
struct SkinFor
{
    int before = vorl::karvelin::currentSkin();
    explicit SkinFor(int skin) { vorl::karvelin::currentSkin() = skin; }
    ~SkinFor() { vorl::karvelin::currentSkin() = before; }
    SkinFor(const SkinFor&) = delete;
    SkinFor& operator=(const SkinFor&) = delete;
};

bool samePixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

struct FreskaviViewPaintTest : ::testing::Test
{
    vorl::test::Rig rig;
    FreskaviView view{rig.processor};

    FreskaviViewPaintTest() { view.setSize(vorl::test::kWindsViewWidth, vorl::test::kWindsViewHeight); }

    void winds(std::initializer_list<int> on, float level = 0.5f)
    {
        for (int w = 0; w < 4; ++w)
        {
            rig.set(kOn + kStride * w, std::find(on.begin(), on.end(), w) != on.end() ? 1.0f : 0.0f);
            rig.set(kLevel + kStride * w, level);
        }
    }

    juce::Image paintAt(double seconds)
    {
        view.elapsed = seconds;
        return vorl::test::paintWindsView(view);
    }
};

TEST_F(FreskaviViewPaintTest, WithEveryWindStillTheSkySaysSo)
{
    winds({});
    rig.set(FreskaviView::kHold, 0.0f);
    (void)paintAt(4.0);
    EXPECT_EQ(view.drawn.strands, (std::array<int, 4>{}));
    EXPECT_EQ(view.drawn.plates, 0);
    EXPECT_EQ(view.titleText(), "LA FRESKAVI   EVERY WIND IS STILL: TURN ONE ON ABOVE");

    // With no wind on, the loudest peak pushes no ridge up.
    const auto still = paintAt(4.0);
    for (auto& p : view.display.peaks)
        p = 1.0f;
    EXPECT_TRUE(samePixels(paintAt(4.0), still));
}

TEST_F(FreskaviViewPaintTest, TheTitleListsEachSoundingWindAndHold)
{
    winds({0, 3}, 0.0f);
    rig.set(kLevel, 0.854f);
    rig.set(kLevel + 3 * kStride, 1.0f);
    rig.set(FreskaviView::kHold, 1.0f);
    EXPECT_EQ(view.titleText(), "LA FRESKAVI   NORTE 85%   PONIENTE 100%   HOLD");
    (void)paintAt(1.0);
    EXPECT_EQ(view.drawn.plates, 2);

    // A wind bumped by its peak still pushes the ice where it lands.
    const auto calm = paintAt(1.0);
    view.display.peaks[3] = 0.5f;
    EXPECT_FALSE(samePixels(paintAt(1.0), calm));
}

TEST_F(FreskaviViewPaintTest, ResonanceDrawsUpToTenLinesAcrossTheSun)
{
    winds({});
    const auto ground =
        FreskaviView::inkFor(
            vorl::karvelin::getPalette(static_cast<vorl::karvelin::Skin>(vorl::karvelin::currentSkin())))
            .ground;
    struct Case
    {
        float resonance;
        int lines;
    };
    for (const Case c : {Case{0.0f, 0}, Case{0.04f, 0}, Case{0.5f, 5}, Case{1.0f, 10}})
    {
        rig.set(FreskaviView::kWindResonance, c.resonance);
        vorl::test::Canvas canvas(view.getWidth(), view.getHeight());
        view.paint(canvas.g);

        const auto sun = view.sunBounds();
        const float radius = 0.5f * sun.getWidth();
        int found = 0;
        for (const auto& m : canvas.recorder.find(vorl::test::Mark::rect, ground))
        {
            // The stripes inside the sun share the colour but never start at its top edge plus whole steps.
            const float step = (m.bounds.getY() - sun.getY()) / (0.12f * radius);
            if (std::abs(m.bounds.getX() - sun.getX()) < 0.01f &&
                std::abs(m.bounds.getHeight() - 0.8f) < 0.01f && std::abs(step - std::round(step)) < 0.001f &&
                std::round(step) >= 1.0f)
                ++found;
        }
        EXPECT_EQ(found, c.lines) << c.resonance;
    }
}

TEST_F(FreskaviViewPaintTest, OnlyTheNearerTwoThirdsOfTheIceCrack)
{
    winds({0});
    std::array<int, FreskaviView::kRidges> total{};
    for (double t = 0.0; t < 120.0; t += 0.9)
    {
        (void)paintAt(t);
        for (int j = 0; j < FreskaviView::kRidges; ++j)
            total[static_cast<std::size_t>(j)] += view.drawn.crackSegments[static_cast<std::size_t>(j)];
        EXPECT_EQ(std::accumulate(view.drawn.crackSegments.begin(), view.drawn.crackSegments.end(), 0),
                  static_cast<int>(view.cracks.size()));
    }
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(total[static_cast<std::size_t>(j)], 0) << j;
    EXPECT_GT(std::accumulate(total.begin() + 4, total.end(), 0), 0);
    // The cracks kept for the press test lie on the ice.
    for (const auto& c : view.cracks)
        EXPECT_GT(c.getStartY(), 1.0f);
}

TEST_F(FreskaviViewPaintTest, AWindBlowsFourStrandsAtLevelZeroAndTwentyAtOne)
{
    struct Case
    {
        float level;
        int strands;
    };
    for (const Case c : {Case{0.0f, 4}, Case{0.5f, 12}, Case{1.0f, 20}})
    {
        winds({1, 2}, c.level);
        (void)paintAt(2.0);
        EXPECT_EQ(view.drawn.strands, (std::array<int, 4>{0, c.strands, c.strands, 0})) << c.level;
        EXPECT_EQ(view.drawn.plates, 2);
    }
}

TEST_F(FreskaviViewPaintTest, TheShownAndThePressedWindGlowBrighter)
{
    const auto glow = [this]
    {
        (void)paintAt(6.0);
        double sum = 0.0;
        for (std::size_t i = 3; i < view.light.glow.size(); i += 4)
            sum += view.light.glow[i];
        return sum;
    };
    winds({}, 0.7f);
    const double ice = glow();
    winds({0}, 0.7f);
    view.selectedWind = 0;
    const double shown = glow() - ice;
    view.selectedWind = 2;
    const double other = glow() - ice;
    view.pressedWind = 0;
    const double pressed = glow() - ice;
    ASSERT_GT(other, 0.0);
    EXPECT_NEAR(shown / other, 1.2 / 0.85, 0.002);
    EXPECT_NEAR(pressed / other, 1.2 / 0.85, 0.002);
}

TEST_F(FreskaviViewPaintTest, TheRedSkinFixesTextAndHotColours)
{
    using vorl::karvelin::getPalette;
    for (const auto skin : {vorl::karvelin::VORL, vorl::karvelin::NOCHE, vorl::karvelin::ACERO})
    {
        const auto& pal = getPalette(skin);
        const auto ink = FreskaviView::inkFor(pal);
        EXPECT_EQ(ink.text, pal.text.withAlpha(static_cast<juce::uint8>(0xff))) << skin;
        EXPECT_EQ(ink.hot, pal.light.withAlpha(static_cast<juce::uint8>(0xff))) << skin;
        EXPECT_EQ(ink.ground, pal.field.withAlpha(static_cast<juce::uint8>(0xff))) << skin;
    }
    const auto red = FreskaviView::inkFor(getPalette(vorl::karvelin::ROJO));
    EXPECT_EQ(red.text, juce::Colour(0xfff4f7f8));
    EXPECT_EQ(red.hot, juce::Colour(0xffffd27a));
    EXPECT_FALSE(red.lightGround);
    EXPECT_EQ(red.faultA, juce::Colour(0xffff3a4a));
    EXPECT_EQ(red.faultB, juce::Colour(0xff3ae6ff));

    // A light ground takes the darker fault colours.
    auto pale = getPalette(vorl::karvelin::VORL);
    pale.field = juce::Colour(0x80e0e0e0); // its alpha is replaced, not used
    const auto light = FreskaviView::inkFor(pale);
    EXPECT_TRUE(light.lightGround);
    EXPECT_EQ(light.ground, juce::Colour(0xffe0e0e0));
    EXPECT_EQ(light.faultA, juce::Colour(0xffc42e26));
    EXPECT_EQ(light.faultB, juce::Colour(0xff147896));
}

TEST_F(FreskaviViewPaintTest, TwoPaintsAtTheSameTimeAreTheSamePicture)
{
    vorl::test::setWindsScene(rig.processor, view);
    for (const float scale : {1.0f, 2.0f})
    {
        view.elapsed = 12.25;
        const auto first = vorl::test::paintWindsView(view, scale);
        view.elapsed = 31.5;
        const auto other = vorl::test::paintWindsView(view, scale);
        view.elapsed = 12.25;
        const auto again = vorl::test::paintWindsView(view, scale);
        EXPECT_FALSE(samePixels(first, other)) << scale;
        EXPECT_TRUE(samePixels(first, again)) << scale;
    }
    // And so is a fresh view of the same state.
    FreskaviView twin(rig.processor);
    vorl::test::setWindsScene(rig.processor, twin);
    view.elapsed = twin.elapsed;
    EXPECT_TRUE(samePixels(vorl::test::paintWindsView(view), vorl::test::paintWindsView(twin)));
}

// Golden images, with a tolerance for anti-aliasing. A failing skin leaves
// the image it drew and a difference map in a fresh temporary folder.

constexpr double kDifferentShare = 0.0005;

TEST(FreskaviViewGolden, EachSkinMatchesItsPicture)
{
    if (const auto why = vorl::test::goldenFaceMismatch(); why.isNotEmpty())
        GTEST_SKIP() << why;

    const juce::File folder(KARVELIN_VIEWS_GOLDEN_DIR);
    const char* const names[] = {"vorl", "noche", "acero", "rojo"};
    for (int skin = 0; skin < 4; ++skin)
    {
        const SkinFor shown(skin);
        const juce::String name = juce::String("winds-view-") + names[skin];
        ASSERT_NO_FATAL_FAILURE(vorl::test::expectMatchesGolden(vorl::test::paintWindsScene(),
                                                                folder.getChildFile(name + ".png"), name,
                                                                kDifferentShare, "karvelin-golden-" + name));
    }
}

} // namespace
