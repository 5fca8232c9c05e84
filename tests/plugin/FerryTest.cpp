// The ferry on its own: which parameters cross and how, the shore hand-over
// and its lock, the route with its legs, trips and tides, and the pad with its
// weights and corner choice. Shores here are plain arrays of knob positions,
// one constant per shore, so every blended value tells where it came from.

#include "plugin/marola/Ferry.h"

#include "engines/karvelin/Params.h"

#include "engines/karvelin/ParamIndex.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
using vorl::marola::Controls;
using vorl::marola::Ferry;
using vorl::marola::Point;

constexpr int kN = vorl::marola::kNumParams;
constexpr int kCutoff = vorl::karvelin::param::cutoff; // glide
constexpr int kPoles = vorl::karvelin::param::poles;   // switch
constexpr int kOutput = vorl::karvelin::param::output; // fixed

struct Route
{
    Ferry ferry;
    std::vector<float> knobs = std::vector<float>(kN, 0.1f);
    std::vector<float> mainKnobs = std::vector<float>(kN, -1.0f);
    std::vector<float> secondKnobs = std::vector<float>(kN, -1.0f);

    // Shores B.. as the constants 0.2, 0.3, ... (A, the knobs, is 0.1).
    explicit Route(int shores = 8)
    {
        for (int i = 1; i < shores; ++i)
        {
            const std::vector<float> shore(kN, 0.1f * static_cast<float>(i + 1));
            ferry.put(i, shore.data());
        }
        ferry.adopt();
    }

    float move(const Controls& c, double beats = 0.0, bool follow = false, double ppq = 0.0)
    {
        return ferry.move(c, beats, follow, ppq, knobs.data(), mainKnobs.data(), secondKnobs.data());
    }
};

// The shore letter a blended constant came from.
char shoreOf(float position)
{
    return static_cast<char>('A' + static_cast<int>(std::lround(position * 10.0f)) - 1);
}

Controls line(int shores, float position)
{
    Controls c;
    c.on = true;
    c.shores = shores;
    c.position = position;
    c.tripBeats = 0.0; // CUT
    return c;
}

// ---- Modes -------------------------------------------------------------------------

TEST(Ferry, ModesFollowTheFixedListAndOtherwiseTheKind)
{
    const Ferry ferry;
    ASSERT_EQ(ferry.modes.size(), static_cast<std::size_t>(kN));
    EXPECT_EQ(ferry.count, kN);

    namespace param = vorl::karvelin::param;
    std::vector<int> fixed = {param::hold, param::karvelinOn, param::karvelinKeyLow, param::karvelinKeyHigh};
    for (int j = param::spread; j <= param::kLastLfoRow; ++j)
        fixed.push_back(j);
    for (int j = param::kFirstSharedWindRow; j <= param::toFilter(3); ++j)
        fixed.push_back(j);
    // In each wind: On, KeyLow, KeyHigh, VoiceMode, Voices, Unison, ArpOn.
    const char* keys[] = {"On", "KeyLow", "KeyHigh", "VoiceMode", "Voices", "Unison", "ArpOn"};
    const int offsets[] = {0, 4, 5, 6, 7, 8, 43};
    for (int w = 0; w < 4; ++w)
        for (int k = 0; k < 7; ++k)
        {
            const int j = param::wind(w, offsets[k]);
            EXPECT_EQ(vorl::karvelin::getParamSpec(j).id, "l" + juce::String(w + 1) + keys[k]);
            fixed.push_back(j);
        }

    for (int j = 0; j < kN; ++j)
    {
        const bool isFixed = std::find(fixed.begin(), fixed.end(), j) != fixed.end();
        const bool real = vorl::karvelin::getParamSpec(j).kind == vorl::karvelin::kKindReal;
        const int expected =
            isFixed ? vorl::marola::modeFixed : (real ? vorl::marola::modeGlide : vorl::marola::modeSwitch);
        EXPECT_EQ(ferry.modes[static_cast<std::size_t>(j)], expected) << j;
    }
    EXPECT_EQ(ferry.modes[410], vorl::marola::modeGlide) << "THE KARVELIN's level crosses";
}

TEST(Ferry, ControlsAreTruncatedAndClamped)
{
    std::array<float, kN> v{};
    v[378] = 1.0f;
    v[379] = 1.7f;
    v[380] = 9.9f;  // route: 8 shores at most
    v[382] = -3.0f; // tide rate: "1/4"
    v[383] = 2.9f;  // STEP
    v[384] = 20.0f; // CROSSING: "16 BARS"
    v[386] = -1.0f;
    v[387] = std::nanf("");
    auto c = Controls::read(v.data());
    EXPECT_TRUE(c.on);
    EXPECT_EQ(c.position, 1.0f);
    EXPECT_EQ(c.shores, 8);
    EXPECT_EQ(c.tideBeats, 1.0);
    EXPECT_EQ(c.shape, vorl::marola::tideStep);
    EXPECT_EQ(c.tripBeats, 64.0);
    EXPECT_EQ(c.padX, 0.0f);
    EXPECT_EQ(c.padY, 0.0f);

    v[383] = 7.0f;  // any other shape is SINE
    v[384] = -2.0f; // CUT
    v[382] = 2.0f;  // "1 BAR" is always four quarter notes
    c = Controls::read(v.data());
    EXPECT_EQ(c.shape, vorl::marola::tideSine);
    EXPECT_EQ(c.tripBeats, 0.0);
    EXPECT_EQ(c.tideBeats, 4.0);
}

// ---- Hand-over ---------------------------------------------------------------------

TEST(Ferry, TheAudioSideAdoptsOnlyANewGenerationAndOnlyWhenTheLockIsFree)
{
    Ferry ferry;
    const std::vector<float> b(kN, 0.25f);
    ferry.put(1, b.data());
    ferry.put(0, b.data()); // slot 0 is the knobs: never handed over
    ferry.clear(8);
    EXPECT_EQ(ferry.generation, 1);

    {
        const juce::SpinLock::ScopedLockType busy(ferry.lock);
        ferry.adopt();
    }
    EXPECT_EQ(ferry.adoptedGeneration, 0) << "a busy lock keeps the previous copy";
    EXPECT_FALSE(ferry.adoptedSet[1]);

    ferry.adopt();
    EXPECT_EQ(ferry.adoptedGeneration, 1);
    EXPECT_TRUE(ferry.adoptedSet[1]);
    EXPECT_FALSE(ferry.adoptedSet[0]);
    EXPECT_EQ(ferry.adopted[1][kCutoff], 0.25f);

    // The same generation again copies nothing, even if the pending data
    // were touched behind the lock's back.
    ferry.pending[1][kCutoff] = 0.9f;
    ferry.adopt();
    EXPECT_EQ(ferry.adopted[1][kCutoff], 0.25f);

    ferry.clear(1);
    ferry.adopt();
    EXPECT_FALSE(ferry.adoptedSet[1]);
}

// ---- Line mode ---------------------------------------------------------------------

TEST(Ferry, TwoShoresHalfWayGlideInKnobSpaceAndSplitTheSteps)
{
    Route r(2);
    const float w = r.move(line(2, 0.5f));
    EXPECT_FLOAT_EQ(w, 0.5f);
    EXPECT_FLOAT_EQ(r.mainKnobs[kCutoff], 0.15f);
    EXPECT_FLOAT_EQ(r.secondKnobs[kCutoff], 0.15f);
    EXPECT_EQ(shoreOf(r.mainKnobs[kPoles]), 'A');
    EXPECT_EQ(shoreOf(r.secondKnobs[kPoles]), 'B');
    EXPECT_EQ(r.mainKnobs[kOutput], 0.1f);
    EXPECT_EQ(r.secondKnobs[kOutput], 0.1f);
    EXPECT_EQ(r.ferry.shownPosition, 0.5f);
}

TEST(Ferry, EachShoreKeepsItsEngineAsTheFerryPassesIt)
{
    struct Case
    {
        int shores;
        float position;
        char main;
        char second;
        float w;
    };
    const Case cases[] = {
        // Three shores, 0.4 to 0.6: at B the main engine changes from A to C
        // while the second engine stays on B at full weight.
        {3, 0.0f, 'A', 'B', 0.0f},          {3, 0.4f, 'A', 'B', 0.8f}, {3, 0.5f, 'C', 'B', 1.0f},
        {3, 0.6f, 'C', 'B', 0.8f},          {3, 1.0f, 'C', 'B', 0.0f}, {8, 0.5f, 'E', 'D', 0.5f},
        {8, 13.0f / 14.0f, 'G', 'H', 0.5f}, {8, 1.0f, 'G', 'H', 1.0f},
    };
    for (const auto& c : cases)
    {
        Route r;
        const float w = r.move(line(c.shores, c.position));
        EXPECT_NEAR(w, c.w, 1.0e-5f) << c.shores << " shores at " << c.position;
        EXPECT_EQ(shoreOf(r.mainKnobs[kPoles]), c.main) << c.shores << " shores at " << c.position;
        EXPECT_EQ(shoreOf(r.secondKnobs[kPoles]), c.second) << c.shores << " shores at " << c.position;
    }
}

TEST(Ferry, AnEmptySlotOnTheRouteSoundsLikeTheKnobs)
{
    Route r(1); // no shore stored
    std::vector<float> c(kN, 0.3f);
    r.ferry.put(2, c.data());
    r.ferry.adopt();
    r.move(line(3, 0.5f)); // on B
    EXPECT_EQ(r.mainKnobs[kCutoff], 0.1f);
    EXPECT_EQ(r.secondKnobs[kPoles], 0.1f);
    r.move(line(3, 0.75f));
    EXPECT_FLOAT_EQ(r.mainKnobs[kCutoff], 0.2f);
}

TEST(Ferry, ATripOfOneBarOverFourShoresTakesThreeBars)
{
    Route r(4);
    auto c = line(4, 0.0f);
    r.move(c);
    c.position = 1.0f;
    c.tripBeats = 4.0; // CROSSING 1 BAR
    int blocks = 0;
    while (r.ferry.position < 1.0f && blocks < 1000)
    {
        r.move(c, 0.25);
        ++blocks;
    }
    EXPECT_EQ(blocks, 48) << "12 quarter notes in blocks of a quarter of a beat";

    // Back toward a target behind it, never past it.
    c.position = 0.99f;
    r.move(c, 0.25);
    EXPECT_FLOAT_EQ(r.ferry.position, 0.99f);
}

TEST(Ferry, TideShapesOnTheRoute)
{
    struct Case
    {
        int shape;
        double f;
        int shores;
        float position;
    };
    const Case cases[] = {
        {vorl::marola::tideSine, 0.0, 2, 0.0f},   {vorl::marola::tideSine, 0.25, 2, 0.5f},
        {vorl::marola::tideSine, 0.5, 5, 1.0f},   {vorl::marola::tideRamp, 0.3, 4, 0.3f},
        {vorl::marola::tideStep, 0.24, 4, 0.0f},  {vorl::marola::tideStep, 0.26, 4, 1.0f / 3.0f},
        {vorl::marola::tideStep, 0.99, 4, 1.0f},  {vorl::marola::tideHold, 0.1, 3, 0.0f},
        {vorl::marola::tideHold, 0.2, 3, 0.324f}, {vorl::marola::tideHold, 0.25, 3, 0.5f},
        {vorl::marola::tideHold, 0.5, 3, 1.0f},   {vorl::marola::tideHold, 0.75, 3, 0.5f},
        {vorl::marola::tideHold, 0.95, 3, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Ferry::tideLine(c.shape, c.f, c.shores), c.position, 1.0e-5f)
            << "shape " << c.shape << " at " << c.f;
}

TEST(Ferry, TideStepVisitsEachOfFourShoresForAQuarterOfTheTide)
{
    Route r(4);
    auto c = line(4, 0.0f);
    c.tide = true;
    c.shape = vorl::marola::tideStep;
    c.tideBeats = 4.0;
    // Following the song: the phase is the song position over the tide.
    const std::pair<double, char> visits[] = {{0.5, 'A'}, {1.5, 'B'}, {2.5, 'C'}, {3.5, 'D'}, {4.5, 'A'}};
    for (const auto& [ppq, shore] : visits)
    {
        r.move(c, 0.0, true, ppq);
        EXPECT_EQ(shoreOf(r.mainKnobs[kCutoff]), shore) << ppq;
    }

    // Free running: the phase advances by the block's beats and wraps.
    c.shape = vorl::marola::tideRamp;
    r.ferry.tidePhase = 0.0;
    for (float expected : {0.25f, 0.5f, 0.75f, 0.0f})
    {
        r.move(c, 1.0);
        EXPECT_FLOAT_EQ(r.ferry.shownPosition, expected);
    }
}

// ---- Pad mode ----------------------------------------------------------------------

Controls pad(float x, float y)
{
    Controls c;
    c.on = true;
    c.pad = true;
    c.padX = x;
    c.padY = y;
    c.tripBeats = 0.0;
    return c;
}

TEST(Ferry, APuckAtTheCentreWeighsEveryCornerAlike)
{
    Route r;
    const float w = r.move(pad(0.5f, 0.5f));
    for (float weight : Ferry::padWeights({0.5f, 0.5f}))
        EXPECT_EQ(weight, 0.25f);
    EXPECT_EQ(r.ferry.corner[0], 0) << "best A";
    EXPECT_EQ(r.ferry.corner[1], 1) << "second B";
    EXPECT_FLOAT_EQ(w, 0.5f);
    EXPECT_FLOAT_EQ(r.mainKnobs[kCutoff], 0.25f) << "the mean of 0.1, 0.2, 0.3 and 0.4";
    EXPECT_EQ(shoreOf(r.mainKnobs[kPoles]), 'A');
    EXPECT_EQ(shoreOf(r.secondKnobs[kPoles]), 'B');
    EXPECT_EQ(r.mainKnobs[kOutput], 0.1f);
    EXPECT_EQ(r.ferry.shownPuck[0], 0.5f);
}

TEST(Ferry, CornersChangeAsLittleAsTheWeightsAllow)
{
    struct Case
    {
        int before[2];
        Point puck;
        int after[2];
    };
    const Case cases[] = {
        {{0, 1}, {0.9f, 0.1f}, {0, 1}}, // B best, A second (tie with D goes to A)
        {{0, 1}, {0.9f, 0.9f}, {3, 1}}, // D best: the second engine keeps B, second-best
        {{3, 1}, {0.1f, 0.9f}, {0, 2}}, // C best, A second, neither played: B weighs less
        {{1, 3}, {0.1f, 0.9f}, {2, 0}}, // the same with the engines the other way round
        {{2, 2}, {0.1f, 0.9f}, {0, 2}}, // both on the best: the main engine moves
        {{0, 0}, {0.1f, 0.9f}, {2, 0}}, // both on the second: the main engine takes the best
        {{1, 3}, {0.5f, 0.5f}, {1, 0}}, // all equal: A best, B second, B kept
        {{2, 3}, {0.5f, 0.5f}, {0, 1}}, // neither, equal weights: the main engine takes A
    };
    for (const auto& c : cases)
    {
        int corner[2] = {c.before[0], c.before[1]};
        Ferry::chooseCorners(Ferry::padWeights(c.puck), corner);
        EXPECT_EQ(corner[0], c.after[0])
            << c.before[0] << c.before[1] << " at " << c.puck.x << "," << c.puck.y;
        EXPECT_EQ(corner[1], c.after[1])
            << c.before[0] << c.before[1] << " at " << c.puck.x << "," << c.puck.y;
    }

    // Through a move: the crossfade weight is the second corner's share.
    Route r;
    r.ferry.corner[0] = 3;
    r.ferry.corner[1] = 1;
    EXPECT_NEAR(r.move(pad(0.1f, 0.9f)), 0.81f / 0.9f, 1.0e-5f);
    EXPECT_EQ(shoreOf(r.mainKnobs[kPoles]), 'A');
    EXPECT_EQ(shoreOf(r.secondKnobs[kPoles]), 'C');
}

TEST(Ferry, ThePuckTravelsInAStraightLineAndLandsOnTheTarget)
{
    Route r;
    r.move(pad(0.0f, 0.0f));
    auto c = pad(1.0f, 1.0f);
    c.tripBeats = 1.0;
    r.move(c, 0.5);
    EXPECT_NEAR(r.ferry.puck[0], 0.5f / std::sqrt(2.0f), 1.0e-6f);
    EXPECT_EQ(r.ferry.puck[0], r.ferry.puck[1]);
    r.move(c, 0.5);
    EXPECT_LT(r.ferry.puck[0], 1.0f);
    r.move(c, 0.5);
    EXPECT_EQ(r.ferry.puck[0], 1.0f);
    EXPECT_EQ(r.ferry.puck[1], 1.0f);
    EXPECT_EQ(r.ferry.shownPuck[1], 1.0f);
    EXPECT_EQ(shoreOf(r.mainKnobs[kPoles]), 'D');
}

TEST(Ferry, TidePathsOnThePad)
{
    struct Case
    {
        int shape;
        double f;
        Point centre;
        Point puck;
    };
    const float s = std::sqrt(0.5f);
    const Case cases[] = {
        {vorl::marola::tideSine, 0.0, {0.5f, 0.5f}, {0.8f, 0.5f}},
        {vorl::marola::tideSine, 0.25, {0.3f, 0.7f}, {0.3f, 1.0f}},
        {vorl::marola::tideRamp, 0.125, {0.5f, 0.5f}, {0.5f + 0.3f * s, 0.68f}},
        {vorl::marola::tideRamp, 0.5, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {vorl::marola::tideStep, 0.3, {0.5f, 0.5f}, {1.0f, 0.0f}}, // B
        {vorl::marola::tideStep, 0.6, {0.5f, 0.5f}, {1.0f, 1.0f}}, // D
        {vorl::marola::tideStep, 0.9, {0.5f, 0.5f}, {0.0f, 1.0f}}, // C
        {vorl::marola::tideHold, 0.375, {0.5f, 0.5f}, {1.0f, 0.0f}},
        {vorl::marola::tideHold, 0.4375, {0.5f, 0.5f}, {1.0f, 0.5f}},
        {vorl::marola::tideHold, 0.9375, {0.5f, 0.5f}, {0.0f, 0.5f}}, // from C back to A
    };
    for (const auto& c : cases)
    {
        const Point p = Ferry::tidePad(c.shape, c.f, c.centre);
        EXPECT_NEAR(p.x, c.puck.x, 1.0e-4f) << "shape " << c.shape << " at " << c.f;
        EXPECT_NEAR(p.y, c.puck.y, 1.0e-4f) << "shape " << c.shape << " at " << c.f;
    }

    // The circle's centre keeps 0.3 from the edges, and the puck stays on
    // the pad.
    Route r;
    auto c = pad(0.0f, 1.0f);
    c.tide = true;
    c.tideBeats = 4.0;
    r.move(c, 0.0, true, 0.0);
    EXPECT_FLOAT_EQ(r.ferry.puck[0], 0.6f);
    EXPECT_FLOAT_EQ(r.ferry.puck[1], 0.7f);
    for (double ppq = 0.0; ppq < 4.0; ppq += 0.1)
    {
        r.move(c, 0.0, true, ppq);
        EXPECT_GE(r.ferry.puck[1], 0.0f);
        EXPECT_LE(r.ferry.puck[1], 1.0f);
    }
}

TEST(Ferry, AtRestTheFerryStandsWhereTheControlsPoint)
{
    Ferry ferry;
    ferry.tidePhase = 0.3;
    auto c = pad(0.2f, 0.9f);
    c.on = false;
    c.position = 0.6f;
    ferry.rest(c);
    EXPECT_EQ(ferry.position, 0.6f);
    EXPECT_EQ(ferry.shownPosition, 0.6f);
    EXPECT_EQ(ferry.puck[0], 0.2f);
    EXPECT_EQ(ferry.shownPuck[1], 0.9f);
    EXPECT_EQ(ferry.tidePhase, 0.3) << "the tide does not move while MAROLA is off";
}

} // namespace
