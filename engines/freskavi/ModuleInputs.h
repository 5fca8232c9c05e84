#pragma once

// The winds' input pins as the renderer reads them: every compiled input of
// a layer with its front owner's scale, resolved once per chunk and wind
// (the front scales change only when a chunk starts), inputs whose scale is
// exactly 0 left out, the rest in stored order. A feed names the source's
// value by its place in a renderer call's history (module, output pin, row
// 0 or 1, lane 0), so the same resolved list serves every call of the wind.
//
// Made on the audio thread by the block processing (or by a renderer call
// of its own when it is given none); plain data, no allocation.

#include "engines/freskavi/Rack.h"
#include "engines/freskavi/RackCompiler.h"

#include <cstdint>

namespace vorl::freskavi
{

// One input of a pin: where the source's value lies in the history (read at
// offset + m x 8 + lane), the cable's amount and its front owner's scale (1
// for an ordinary cable).
struct PinFeed
{
    std::int32_t offset;
    float amount;
    float scale;
};

// A pin: its inputs with a scale other than 0 (`count` entries of the feeds
// from `start`, the first of them kept here as well), or count -1 to read
// the compiled inputs instead; and whether an ordinary cable feeds it.
struct PinFeeds
{
    PinFeed first;
    std::int32_t start;
    std::int32_t count;
    bool patched;
};

struct ResolvedInputs
{
    // Room for the resolved inputs of a layer; a layer with more reads its
    // compiled inputs directly.
    static constexpr int kMaxFeeds = 256;
    static constexpr int kLanes = 8;
    static constexpr int kRows = 17; // a sub-block of 16 samples and the row before it

    PinFeeds pins[kMaxModules][kMaxInputs];
    PinFeed feeds[kMaxFeeds];

    // Where output pin `output` of module `source` lies at `row` for lane 0.
    static constexpr std::int32_t offsetOf(int source, int output, int row) noexcept
    {
        return ((source * 4 + output) * kRows + row) * kLanes;
    }

    static float frontScaleOf(const float* frontScale, int front) noexcept
    {
        return front < 0 ? 1.0f : (front < 6 ? frontScale[front] : 0.0f);
    }

    // Every input of the layer's modules with the front scales `frontScale`
    // (six, by LFO DEST value): an input from an earlier module reads row 1
    // (this sample), one from itself or a later module row 0 (the sample
    // before).
    void resolve(const CompiledLayer& layer, const float* frontScale) noexcept
    {
        const int count = layer.count > 0 ? (layer.count < kMaxModules ? layer.count : kMaxModules) : 0;
        int used = 0;
        bool full = false;
        for (int u = 0; u < count; ++u)
        {
            const auto& module = layer.modules[static_cast<size_t>(u)];
            for (int pin = 0; pin < kMaxInputs; ++pin)
            {
                PinFeeds& p = pins[u][pin];
                p.patched = module.patched[static_cast<size_t>(pin)];
                p.first = {0, 0.0f, 0.0f};
                p.start = used;
                p.count = -1;
                if (full)
                    continue;

                const int start = module.inStart[static_cast<size_t>(pin)];
                const int n = module.inCount[static_cast<size_t>(pin)];
                for (int i = start; i < start + n && !full; ++i)
                {
                    const auto& in = layer.inputs[static_cast<size_t>(i)];
                    const float scale = frontScaleOf(frontScale, in.front);
                    if (scale == 0.0f)
                        continue;
                    if (used == kMaxFeeds)
                        full = true;
                    else
                        feeds[used++] = {offsetOf(in.source, in.output, in.source < u ? 1 : 0), in.amount,
                                         scale};
                }
                if (full)
                    continue;
                p.count = used - p.start;
                if (p.count > 0)
                    p.first = feeds[p.start];
            }
        }

        // Once the room ran out, every pin reads the compiled inputs, so no
        // pin depends on where the room ended.
        if (full)
            for (int u = 0; u < count; ++u)
                for (auto& p : pins[u])
                    p.count = -1;
    }
};

} // namespace vorl::freskavi
