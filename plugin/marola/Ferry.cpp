#include "plugin/marola/Ferry.h"

#include "engines/karvelin/Params.h"

#include <algorithm>
#include <cmath>

namespace vorl::marola
{
namespace
{
namespace param = karvelin::param;

// Quarter notes of one tide by TIDE RATE ("1/4" .. "64 BARS"; a bar is four
// quarter notes here whatever the song's metre).
constexpr double kTideBeats[] = {1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0, 128.0, 256.0};
// Quarter notes of one shore-to-shore trip by CROSSING ("CUT" .. "16 BARS").
constexpr double kTripBeats[] = {0.0, 0.25, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0};

constexpr double kTwoPi = 6.283185307179586;

// A ferry this close to its target lands on it: the position is kept in
// single precision, and a trip's last step would otherwise fall a hair short
// and take one block more.
constexpr double kLanding = 1.0e-6;

// Truncated toward zero; 0 for a value that is not a number.
int truncated(float v) noexcept
{
    return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -1.0e9f, 1.0e9f));
}

float unit(float v) noexcept
{
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

float smoothStep(float s) noexcept
{
    return s * s * (3.0f - 2.0f * s);
}

// The corners of the pad in the order the stepping tide visits them: A, B,
// D, C.
constexpr Point kPadPath[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
} // namespace

Controls Controls::read(const float* values) noexcept
{
    Controls c;
    c.on = values[param::marolaOn] >= 0.5f;
    c.position = unit(values[param::marolaPos]);
    c.shores = std::clamp(truncated(values[param::marolaRoute]), 0, 6) + 2;
    c.tide = values[param::marolaTide] >= 0.5f;
    c.tideBeats = kTideBeats[std::clamp(truncated(values[param::marolaTideRate]), 0, 8)];
    const int shape = truncated(values[param::marolaTideShape]);
    c.shape = shape >= tideRamp && shape <= tideHold ? shape : tideSine;
    c.tripBeats = kTripBeats[std::clamp(truncated(values[param::marolaCrossing]), 0, 8)];
    c.pad = values[param::marolaPad] >= 0.5f;
    c.padX = unit(values[param::marolaPadX]);
    c.padY = unit(values[param::marolaPadY]);
    return c;
}

Ferry::Ferry() : modes(static_cast<std::size_t>(kNumParams))
{
    for (int j = 0; j < kNumParams; ++j)
        modes[static_cast<std::size_t>(j)] = modeOf(j);
    for (int i = 0; i < kNumShores; ++i)
    {
        pending[i].assign(static_cast<std::size_t>(kNumParams), 0.0f);
        adopted[i].assign(static_cast<std::size_t>(kNumParams), 0.0f);
    }
}

int Ferry::modeOf(int index)
{
    const auto& spec = karvelin::getParamSpec(index);
    if (!spec.crosses)
        return modeFixed;
    return spec.kind == karvelin::kKindReal ? modeGlide : modeSwitch;
}

void Ferry::put(int slot, const float* positions)
{
    if (slot < 1 || slot >= kNumShores || count != kNumParams)
        return;
    const juce::SpinLock::ScopedLockType hold(lock);
    std::copy(positions, positions + kNumParams, pending[slot].begin());
    pendingSet[slot] = true;
    ++generation;
}

void Ferry::clear(int slot)
{
    if (slot < 1 || slot >= kNumShores)
        return;
    const juce::SpinLock::ScopedLockType hold(lock);
    pendingSet[slot] = false;
    ++generation;
}

void Ferry::adopt() noexcept
{
    const juce::SpinLock::ScopedTryLockType hold(lock);
    if (!hold.isLocked() || generation == adoptedGeneration)
        return;
    for (int i = 1; i < kNumShores; ++i)
    {
        adoptedSet[i] = pendingSet[i];
        if (pendingSet[i])
            std::copy(pending[i].begin(), pending[i].end(), adopted[i].begin());
    }
    adoptedGeneration = generation;
}

void Ferry::rest(const Controls& controls) noexcept
{
    position = shownPosition = controls.position;
    puck[0] = shownPuck[0] = controls.padX;
    puck[1] = shownPuck[1] = controls.padY;
}

double Ferry::tideFraction(const Controls& controls, double beats, bool follow, double ppq) noexcept
{
    tidePhase = follow ? ppq / controls.tideBeats : tidePhase + beats / controls.tideBeats;
    if (!std::isfinite(tidePhase))
        tidePhase = 0.0;
    return tidePhase - std::floor(tidePhase);
}

float Ferry::tideLine(int shape, double f, int shores) noexcept
{
    const int legs = shores - 1;
    switch (shape)
    {
    case tideRamp:
        return static_cast<float>(f);
    case tideStep:
        return static_cast<float>(std::min(static_cast<int>(shores * f), legs)) / static_cast<float>(legs);
    case tideHold:
    {
        // Out and back, resting half of each leg on a shore, then a smooth
        // step on to the next.
        const double u = (1.0 - std::abs(2.0 * f - 1.0)) * legs;
        const int i = std::min(static_cast<int>(std::floor(u)), legs - 1);
        const float s = std::clamp(static_cast<float>(2.0 * (u - i - 0.5)), 0.0f, 1.0f);
        return (static_cast<float>(i) + smoothStep(s)) / static_cast<float>(legs);
    }
    default: // A, out to the last shore and back in one tide
        return static_cast<float>(0.5 - 0.5 * std::cos(kTwoPi * f));
    }
}

Point Ferry::tidePad(int shape, double f, Point centre) noexcept
{
    switch (shape)
    {
    case tideRamp: // a figure eight
        return {centre.x + 0.3f * static_cast<float>(std::sin(kTwoPi * f)),
                centre.y + 0.18f * static_cast<float>(std::sin(2.0 * kTwoPi * f))};
    case tideStep:
        return kPadPath[std::min(static_cast<int>(4.0 * f), 3)];
    case tideHold:
    {
        const double u = 4.0 * f;
        const int k = std::min(static_cast<int>(u), 3);
        const float e = smoothStep(std::clamp(static_cast<float>(2.0 * (u - k - 0.5)), 0.0f, 1.0f));
        const Point from = kPadPath[k];
        const Point to = kPadPath[(k + 1) % 4];
        return {from.x + (to.x - from.x) * e, from.y + (to.y - from.y) * e};
    }
    default: // a circle
        return {centre.x + 0.3f * static_cast<float>(std::cos(kTwoPi * f)),
                centre.y + 0.3f * static_cast<float>(std::sin(kTwoPi * f))};
    }
}

std::array<float, 4> Ferry::padWeights(Point p) noexcept
{
    return {(1.0f - p.x) * (1.0f - p.y), p.x * (1.0f - p.y), (1.0f - p.x) * p.y, p.x * p.y};
}

void Ferry::chooseCorners(const std::array<float, 4>& w, int* corner) noexcept
{
    int best = 0;
    for (int c = 1; c < 4; ++c)
        if (w[static_cast<std::size_t>(c)] > w[static_cast<std::size_t>(best)])
            best = c;
    int second = best == 0 ? 1 : 0;
    for (int c = second + 1; c < 4; ++c)
        if (c != best && w[static_cast<std::size_t>(c)] > w[static_cast<std::size_t>(second)])
            second = c;

    int& mainCorner = corner[0];
    int& secondCorner = corner[1];
    // An engine on the best corner keeps it and the other goes to the
    // second-best; failing that, an engine on the second-best keeps it and
    // the other goes to the best. When both engines share the corner, the
    // main engine is the one that moves.
    if (mainCorner == best && secondCorner == best)
        mainCorner = second;
    else if (mainCorner == best)
        secondCorner = second;
    else if (secondCorner == best)
        mainCorner = second;
    else if (mainCorner == second && secondCorner == second)
        mainCorner = best;
    else if (mainCorner == second)
        secondCorner = best;
    else if (secondCorner == second)
        mainCorner = best;
    // Neither: the engine whose corner weighs less takes the best, the main
    // engine on equal weights.
    else if (w[static_cast<std::size_t>(secondCorner)] < w[static_cast<std::size_t>(mainCorner)])
    {
        secondCorner = best;
        mainCorner = second;
    }
    else
    {
        mainCorner = best;
        secondCorner = second;
    }
}

void Ferry::moveLine(const Controls& controls, double beats, bool follow, double ppq) noexcept
{
    const int legs = controls.shores - 1;
    if (controls.tide)
    {
        position = tideLine(controls.shape, tideFraction(controls, beats, follow, ppq), controls.shores);
    }
    else if (controls.tripBeats <= 0.0)
    {
        position = controls.position;
    }
    else
    {
        const double step = beats / controls.tripBeats / legs;
        const double gap = static_cast<double>(controls.position) - position;
        position = std::abs(gap) <= step + kLanding
                       ? controls.position
                       : static_cast<float>(position + (gap > 0.0 ? step : -step));
    }
    shownPosition = position;
}

void Ferry::movePad(const Controls& controls, double beats, bool follow, double ppq) noexcept
{
    const Point target{controls.padX, controls.padY};
    if (controls.tide)
    {
        const double f = tideFraction(controls, beats, follow, ppq);
        const Point centre{std::clamp(target.x, 0.3f, 0.7f), std::clamp(target.y, 0.3f, 0.7f)};
        const Point p = tidePad(controls.shape, f, centre);
        puck[0] = unit(p.x);
        puck[1] = unit(p.y);
    }
    else if (controls.tripBeats <= 0.0)
    {
        puck[0] = target.x;
        puck[1] = target.y;
    }
    else
    {
        const double step = beats / controls.tripBeats;
        const double dx = static_cast<double>(target.x) - puck[0];
        const double dy = static_cast<double>(target.y) - puck[1];
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (distance <= step + kLanding)
        {
            puck[0] = target.x;
            puck[1] = target.y;
        }
        else
        {
            puck[0] = static_cast<float>(puck[0] + dx / distance * step);
            puck[1] = static_cast<float>(puck[1] + dy / distance * step);
        }
    }
    shownPuck[0] = puck[0];
    shownPuck[1] = puck[1];
}

float Ferry::move(const Controls& controls, double beats, bool follow, double ppq, const float* knobs,
                  float* mainKnobs, float* secondKnobs) noexcept
{
    // An empty slot sounds like the knobs.
    const float* shore[kNumShores];
    shore[0] = knobs;
    for (int i = 1; i < kNumShores; ++i)
        shore[i] = adoptedSet[i] ? adopted[i].data() : knobs;

    const int* mode = modes.data();

    if (!controls.pad)
    {
        moveLine(controls, beats, follow, ppq);

        const int legs = controls.shores - 1;
        const float x = static_cast<float>(legs) * unit(position);
        const int seg = std::clamp(static_cast<int>(std::floor(x)), 0, legs - 1);
        const float t = std::clamp(x - static_cast<float>(seg), 0.0f, 1.0f);
        const float* from = shore[seg];
        const float* to = shore[seg + 1];
        // The main engine always plays the even shores (A, C, E, G) and the
        // second engine the odd ones, so a shore keeps its engine when the
        // ferry passes it.
        const bool evenSeg = seg % 2 == 0;
        const float* even = evenSeg ? from : to;
        const float* odd = evenSeg ? to : from;

        for (int j = 0; j < kNumParams; ++j)
        {
            switch (mode[j])
            {
            case modeGlide:
                mainKnobs[j] = secondKnobs[j] = from[j] + (to[j] - from[j]) * t;
                break;
            case modeSwitch:
                mainKnobs[j] = even[j];
                secondKnobs[j] = odd[j];
                break;
            default:
                mainKnobs[j] = secondKnobs[j] = knobs[j];
                break;
            }
        }
        return evenSeg ? t : 1.0f - t;
    }

    movePad(controls, beats, follow, ppq);

    const auto w = padWeights({puck[0], puck[1]});
    chooseCorners(w, corner);
    const float* a = shore[0];
    const float* b = shore[1];
    const float* c = shore[2];
    const float* d = shore[3];
    const float* mainShore = shore[corner[0]];
    const float* secondShore = shore[corner[1]];
    for (int j = 0; j < kNumParams; ++j)
    {
        switch (mode[j])
        {
        case modeGlide:
            mainKnobs[j] = secondKnobs[j] = a[j] * w[0] + b[j] * w[1] + c[j] * w[2] + d[j] * w[3];
            break;
        case modeSwitch:
            mainKnobs[j] = mainShore[j];
            secondKnobs[j] = secondShore[j];
            break;
        default:
            mainKnobs[j] = secondKnobs[j] = knobs[j];
            break;
        }
    }
    const float wMain = w[static_cast<std::size_t>(corner[0])];
    const float wSecond = w[static_cast<std::size_t>(corner[1])];
    return wMain + wSecond > 1.0e-6f ? wSecond / (wMain + wSecond) : 0.5f;
}

} // namespace vorl::marola
