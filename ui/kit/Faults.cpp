/*
 * Turns a stream of levels into decaying glitch values, then paints from them. `update` does the
 * deciding: it compares the new level with the smoothed one, raises `flash` and `crack`, and draws
 * from `random`. `paintOver` is const and takes its positions from `hash01` fed with `frames`, so
 * repainting between two updates gives the same picture and leaves the random sequence alone.
 */
#include "ui/kit/Faults.h"

#include <algorithm>
#include <cmath>

namespace vorl::anima
{

namespace
{

constexpr std::uint32_t kRowMix = 374761393u;
constexpr std::uint32_t kFrameMix = 668265263u;

// The three scan lines of a flash, each at its own hashed height.
constexpr std::uint32_t kScanSeeds[3] = {static_cast<std::uint32_t>(-1376168523),
                                         static_cast<std::uint32_t>(-1001407130),
                                         static_cast<std::uint32_t>(-626645737)};

} // namespace

float hash01(std::uint32_t n)
{
    n ^= n >> 13;
    n *= 1274126177u;
    // The mask leaves 24 bits and the shifted half has 16, so m is at most 16777215, which the
    // factor below brings to about 1.
    const std::uint32_t m = (n & 0xFFFFFFu) ^ (n >> 16);
    return static_cast<float>(m) * 5.9604652e-8f;
}

void Faults::update(float newLevel, float seconds)
{
    ++frames;
    const float dt = seconds > 0.0f ? std::min(seconds, 0.2f) : 1.0f / 30.0f;
    // NaN fails both comparisons of jlimit's order, so it is caught first.
    const float x = std::isnan(newLevel) ? 0.0f : juce::jlimit(0.0f, 1.0f, newLevel);

    // Tested before `level` moves. At level 0.4 the input must exceed 0.82; above about 0.495 even
    // a full input raises nothing.
    if (x > 1.9f * level + 0.06f)
    {
        const float h = 0.5f * x + 0.5f;
        // With amount 0.5 and x = 1, flash rises to 0.8 and the crack chance below is 0.125; a
        // stronger running flash is kept.
        flash = std::max(flash, juce::jlimit(0.0f, 1.0f, 1.6f * amount) * h);
        const float u = random.nextFloat();
        if (amount * 0.25f * h > u)
            crack = 1.0f;
    }

    level += std::min(3.0f * dt, 1.0f) * (x - level);
    flash = std::max(0.0f, flash - 2.5f * dt);
    // At dt = 1/30 a fresh crack leaves here at 0.6 and is 0.2 after the next update, so it shows
    // for one tick.
    crack = std::max(0.0f, crack - 12.0f * dt);

    // While this counts down, 2 to 6 updates long, no chance is drawn.
    if (burst > 0)
    {
        --burst;
        return;
    }
    const float u = random.nextFloat();
    const float v = amount * 0.08f + flash;
    const float p = v < 0.0f ? 0.0f : (v > 1.5f ? 0.075f : 0.05f * v);
    if (p > u)
        burst = 2 + random.nextInt(5);
}

void Faults::paintOver(juce::Graphics& g, juce::Rectangle<float> area, const Ink& ink) const
{
    if (amount <= 0.02f)
        return;

    const float w = area.getWidth();
    const float h = area.getHeight();
    const bool cracked = crack > 0.5f;
    const juce::Colour fill = cracked ? ink.text : ink.ground;
    const juce::Colour edge = cracked ? ink.ground : ink.text;
    const auto frameSeed = static_cast<std::uint32_t>(frames) * kFrameMix;

    if (blocks)
    {
        const float v = juce::jlimit(0.0f, 1.5f, amount * 0.08f + flash);
        // With amount 0.5 and flash 0.7, v is 0.74, which gives 2 + 2 = 4 blocks; below v = 0.5
        // there are none.
        const int n = std::min(8, static_cast<int>(v * v * 4.0f) + (flash > 0.6f ? 2 : 0));
        for (int i = 0; i < n; ++i)
        {
            const std::uint32_t s = frameSeed + static_cast<std::uint32_t>(i) * kRowMix;
            const float x = hash01(s + 2185455162u) * w;
            const float y = hash01(s + 137310385u) * h;
            const float bw = 12.0f + 70.0f * hash01(s - 1910834392u);
            const float bh = 4.0f + 18.0f * hash01(s + 335988127u);
            const juce::Rectangle<float> block(x, y, bw, bh);

            g.setColour(fill);
            g.fillRect(block);
            g.setColour(edge.withAlpha(static_cast<juce::uint8>(0x80)));
            g.drawRect(block, 0.6f);

            g.setColour(edge.withAlpha(static_cast<juce::uint8>(0x40)));
            for (float yy = y + 2.0f; yy < y + bh - 1.0f; yy += 2.0f)
            {
                const auto row = static_cast<std::uint32_t>(static_cast<int>(yy));
                const float len = hash01(row * kRowMix + frameSeed + 932021353u) * (bw - 4.0f);
                g.fillRect(juce::Rectangle<float>(x + 2.0f, yy, len, 0.5f));
            }
        }
    }

    if (flash > 0.6f)
    {
        // The lines hold for three updates.
        const std::uint32_t k = static_cast<std::uint32_t>(frames / 3) * kFrameMix;
        const float alpha = flash * 0.45f;
        for (const auto c : kScanSeeds)
        {
            const float yc = std::round(hash01(k + c) * h);
            g.setColour(ink.faultA.withAlpha(alpha));
            g.fillRect(juce::Rectangle<float>(0.0f, yc - 1.0f, w, 0.8f));
            g.setColour(ink.faultB.withAlpha(alpha));
            g.fillRect(juce::Rectangle<float>(0.0f, yc + 1.0f, w, 0.8f));
        }
    }
}

} // namespace vorl::anima
