// The pad engine's motion: the axis listener, the 16 ms tick that moves the
// targets of the axes marked since the last tick, touches and their time-out,
// the drive shapes, and the windows lowered while the application is
// inactive.
//
// Any axis change (the pad panel, host automation, a learned MIDI link in the
// audio block, the drive's own writes) only marks its axis; the next tick, on
// the message thread, does the rest. So targets follow their axis at most one
// tick later, and the audio thread's share is one comparison and one store.

#include "plugin/pad/PadEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorl::pad
{
namespace
{
constexpr const char* kRateNames[kNumDriveRates] = {"1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS"};
constexpr double kRateBeats[kNumDriveRates] = {1.0, 2.0, 4.0, 8.0, 16.0, 32.0};
constexpr const char* kShapeNames[kNumDriveShapes] = {"CIRCLE", "FIGURE 8", "SWEEP",
                                                      "BOUNCE", "SQUARE",   "DRIFT"};

// SQUARE's corners as offsets from the centre, in half sizes.
constexpr double kSquareX[4] = {-1.0, 1.0, 1.0, -1.0};
constexpr double kSquareY[4] = {1.0, 1.0, -1.0, -1.0};

constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxTickGapSeconds = 0.25;

double tri(double t)
{
    const double f = t - std::floor(t);
    return f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f;
}

// floor(h) modulo 4 in 0..3, also for negative and very large phases.
int quarterOf(double h)
{
    double k = std::fmod(std::floor(h), 4.0);
    if (k < 0.0)
        k += 4.0;
    return std::clamp(static_cast<int>(k), 0, 3);
}

float unit(double v)
{
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

bool finitePoint(juce::Point<float> p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}
} // namespace

double driveBeats(int rate)
{
    return kRateBeats[std::clamp(rate, 0, kNumDriveRates - 1)];
}

juce::String driveRateName(int rate)
{
    return kRateNames[std::clamp(rate, 0, kNumDriveRates - 1)];
}

juce::String driveShapeName(int shape)
{
    return kShapeNames[shape >= 0 && shape < kNumDriveShapes ? shape : circle];
}

juce::Point<float> drivePoint(int shape, double phase, float size, float cx, float cy)
{
    const double a = 2.0 * kPi * phase;
    double kx = 0.0;
    double ky = 0.0;
    switch (shape)
    {
    case figure8:
        kx = std::sin(a);
        ky = 0.5 * std::sin(2.0 * a);
        break;
    case sweep:
        kx = std::sin(a);
        break;
    case bounce:
        kx = tri(phase);
        ky = tri(1.5 * phase + 0.25);
        break;
    case square:
    {
        // To the next corner in the first fifth of each quarter cycle, then
        // resting there.
        const double h = 4.0 * phase;
        const int k = quarterOf(h);
        const int prev = (k + 3) % 4;
        const double u = std::clamp((h - std::floor(h)) / 0.2, 0.0, 1.0);
        const double e = (1.0 - std::cos(kPi * u)) / 2.0;
        kx = kSquareX[prev] + e * (kSquareX[k] - kSquareX[prev]);
        ky = kSquareY[prev] + e * (kSquareY[k] - kSquareY[prev]);
        break;
    }
    default:
        kx = std::cos(a);
        ky = std::sin(a);
        break;
    }
    const double half = 0.5 * static_cast<double>(size);
    return {unit(cx + half * kx), unit(cy + half * ky)};
}

void Engine::parameterChanged(const juce::String& parameterID, float)
{
    if (quiet.load(std::memory_order_relaxed))
        return;
    for (std::size_t a = 0; a < kNumAxes; ++a)
        if (parameterID == axisIds[a])
        {
            axisDirty[a].store(true);
            return;
        }
}

void Engine::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier&)
{
    if (tree.hasType("PAD"))
        ++revision;
}

void Engine::valueTreeChildAdded(juce::ValueTree&, juce::ValueTree& child)
{
    if (child.hasType("PAD"))
        ++revision;
}

void Engine::valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree& child, int)
{
    if (child.hasType("PAD"))
        ++revision;
}

void Engine::valueTreeRedirected(juce::ValueTree&)
{
    redirected.exchange(true);
    ++revision;
}

void Engine::beginTouch()
{
    if (touching)
        return;
    touching = true;
    touchStart = {axisValue(0), axisValue(1)};
    touched.clear();
    for (int i = 0; i < kNumAxes; ++i)
    {
        const int t = target(i);
        if (t < 0 ||
            std::any_of(touched.begin(), touched.end(), [t](const Touched& e) { return e.target == t; }))
            continue;
        auto* p = targets[static_cast<std::size_t>(t)];
        touched.push_back({t, p->getValue()});
        p->beginChangeGesture();
    }
}

void Engine::endTouch()
{
    touching = false;
    for (const auto& e : touched)
        targets[static_cast<std::size_t>(e.target)]->endChangeGesture();
    touched.clear();
    ++revision;
}

void Engine::setDrive(bool on)
{
    if (isDriveOn() == on)
        return;
    if (on)
    {
        driveCentre = {axisValue(0), axisValue(1)};
        drivePhase = 0.0;
        driftSegment = -1;
    }
    else if (touching)
    {
        endTouch();
    }
    set("drive", on);
}

void Engine::timerCallback()
{
    if (stateLock == nullptr)
    {
        tick();
        return;
    }
    const juce::ScopedTryLock lock(*stateLock);
    if (lock.isLocked())
        tick();
}

void Engine::tick()
{
    // A replaced state: the touch's gestures belong to the old tree and are
    // dropped; the axes take their new values without moving any target.
    if (redirected.exchange(false))
    {
        touching = false;
        touched.clear();
        for (int a = 0; a < kNumAxes; ++a)
        {
            axisDirty[static_cast<std::size_t>(a)].store(false);
            axisSeen[static_cast<std::size_t>(a)] = axisValue(a);
        }
        driveCentre = {axisSeen[0], axisSeen[1]};
    }

    ensureSetup();

    std::array<bool, kNumAxes> moved{};
    for (int a = 0; a < kNumAxes; ++a)
    {
        const auto k = static_cast<std::size_t>(a);
        if (!axisDirty[k].exchange(false))
            continue;
        const float v = axisValue(a);
        if (std::abs(v - axisSeen[k]) > kAxisEpsilon)
        {
            axisSeen[k] = v;
            moved[k] = true;
        }
    }
    if (std::find(moved.begin(), moved.end(), true) != moved.end())
    {
        ++revision;
        if (isOn())
        {
            lastMoveMs = clock.millis();
            beginTouch();
            moveTargets(moved);
        }
    }

    const double now = clock.hiResMillis();
    const double dt =
        lastTickMs > 0.0 ? std::clamp((now - lastTickMs) / 1000.0, 0.0, kMaxTickGapSeconds) : 0.0;
    lastTickMs = now;

    if (isDriveOn() && isOn() && !handDown)
        drive(dt);
    else if (touching && !handDown && clock.millis() - lastMoveMs >= kTouchTimeoutMs)
        endTouch();

    lowerWindows();
}

void Engine::moveTargets(const std::array<bool, kNumAxes>& moved)
{
    if (isCorners())
    {
        // Z and W have no part in corner mode.
        if (!moved[0] && !moved[1])
            return;
        const float x = axisSeen[0];
        const float y = axisSeen[1];
        const std::array<float, kNumAxes> w{(1.0f - x) * y, x * y, (1.0f - x) * (1.0f - y), x * (1.0f - y)};
        std::array<int, kNumAxes> corner{};
        for (int i = 0; i < kNumAxes; ++i)
            corner[static_cast<std::size_t>(i)] = cornerTarget(i);
        for (std::size_t i = 0; i < kNumAxes; ++i)
        {
            const int e = corner[i];
            if (e < 0 || std::find(corner.begin(), corner.begin() + static_cast<std::ptrdiff_t>(i), e) !=
                             corner.begin() + static_cast<std::ptrdiff_t>(i))
                continue;
            auto* p = targets[static_cast<std::size_t>(e)];
            const auto start =
                std::find_if(touched.begin(), touched.end(), [e](const Touched& t) { return t.target == e; });
            const float o = start != touched.end() ? start->start : p->getValue();
            float f = o;
            for (std::size_t k = 0; k < kNumAxes; ++k)
                if (corner[k] == e)
                    f += ((cornerDown(static_cast<int>(k)) ? 0.0f : 1.0f) - o) * w[k];
            p->setValueNotifyingHost(std::clamp(f, 0.0f, 1.0f));
        }
        return;
    }

    // The target's normalised value is the axis value; of two axes on one
    // target the later wins.
    for (int a = 0; a < kNumAxes; ++a)
    {
        if (!moved[static_cast<std::size_t>(a)])
            continue;
        if (const int t = axisTarget(a); t >= 0)
            targets[static_cast<std::size_t>(t)]->setValueNotifyingHost(
                axisSeen[static_cast<std::size_t>(a)]);
    }
}

void Engine::drive(double dt)
{
    const double beats = driveBeats(driveRate());
    double phase = 0.0;
    if (playing.load(std::memory_order_relaxed))
    {
        phase = ppq.load(std::memory_order_relaxed) / beats;
    }
    else
    {
        drivePhase += dt * bpm.load(std::memory_order_relaxed) / 60.0 / beats;
        phase = drivePhase;
    }

    const float size = driveSize();
    const int shape = driveShape();
    const auto point = shape == drift ? driftPoint(phase, size)
                                      : drivePoint(shape, phase, size, driveCentre.x, driveCentre.y);
    // A position a host reports as not finite must not reach the parameters.
    if (!finitePoint(point))
        return;
    // These writes come back through parameterChanged: the targets follow on
    // the next tick.
    if (auto* x = axisParams[0])
        x->setValueNotifyingHost(std::clamp(point.x, 0.0f, 1.0f));
    if (auto* y = axisParams[1])
        y->setValueNotifyingHost(std::clamp(point.y, 0.0f, 1.0f));
}

juce::Point<float> Engine::driftPoint(double phase, float size)
{
    const double h = 4.0 * phase;
    if (!std::isfinite(h))
        return {std::numeric_limits<float>::quiet_NaN(), 0.0f};
    const double whole = std::floor(h);
    // Clamped before the conversion: a far song position must not overflow.
    constexpr double kLimit = static_cast<double>(std::numeric_limits<int>::max());
    const int seg = static_cast<int>(std::clamp(whole, -kLimit, kLimit));
    if (seg != driftSegment)
    {
        driftFrom = driftSegment < 0 ? driveCentre : driftTo;
        const float r = 0.5f * size;
        const float u1 = random.nextFloat();
        const float u2 = random.nextFloat();
        driftTo = {std::clamp(driveCentre.x + r * (2.0f * u1 - 1.0f), 0.0f, 1.0f),
                   std::clamp(driveCentre.y + r * (2.0f * u2 - 1.0f), 0.0f, 1.0f)};
        driftSegment = seg;
    }
    const float e = (1.0f - std::cos(static_cast<float>(kPi) * static_cast<float>(h - whole))) / 2.0f;
    return driftFrom + (driftTo - driftFrom) * e;
}

void Engine::lowerWindows()
{
    const bool active = juce::SystemStats::isRunningInAppExtensionSandbox() || clock.appActive();
    if (active != lowered)
        return;
    lowered = !active;
    if (windowLowering)
        windowLowering(lowered);
}

} // namespace vorl::pad
