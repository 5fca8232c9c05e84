/*
 * Sets up the winds' engine and returns it to silence. The constructor seeds the random
 * generators; prepare sizes the buffers, builds the tables and ends in reset, which clears the
 * playing state and resizes no buffer itself. Prepare must therefore run before anything is
 * rendered.
 */
#include "engines/freskavi/Engine.h"

#include "engines/freskavi/Sample.h"
#include "engines/freskavi/Wavetables.h"

#include <algorithm>
#include <cmath>

namespace vorl::freskavi
{

Engine::Engine()
{
    // Fixed seeds make runs repeatable while voices still differ: voice 2 gets 24301 + 1954 =
    // 26255.
    for (int i = 0; i < kNumVoices; ++i)
        voices[i].random.setSeed(24301 + 977 * i);
    for (int w = 0; w < kNumWinds; ++w)
        layers[w].random.setSeed(2577 + 13 * w);
}

Engine::~Engine() = default;

void Engine::prepare(double hostSampleRate)
{
    // A rate that is not a number or infinite counts as the floor.
    sampleRate = std::isfinite(hostSampleRate) ? std::max(hostSampleRate, kMinSampleRate) : kMinSampleRate;

    // Every table the audio thread reads is built here, never there.
    (void)tables();
    (void)getBuiltInSnow();
    (void)toKnob(0, 0.0f);

    for (auto& voice : voices)
        for (int line = 0; line < 2; ++line)
        {
            // Also zeroes what an earlier prepare left behind; reset doesn't touch these lines.
            voice.delayLines[line].assign(kDelayLength, 0.0f);
            voice.delayWrite[line] = 0;
        }

    for (auto* buffer : {&mixL, &mixR, &dryL, &dryR, &filterL, &filterR})
        buffer->assign(kSubBlock, 0.0f);

    echo.prepare(sampleRate);
    space.prepare(sampleRate);
    reset();
}

void Engine::reset()
{
    for (auto& voice : voices)
    {
        voice.active = false;
        voice.gate = false;
        voice.fading = false;
    }

    for (auto& layer : layers)
    {
        layer.stackCount = 0;
        layer.arpCount = 0;
        layer.arpRunning = false;
        // -1 stands for no sounding note, since 0 is a valid note number and runArp tests for >=
        // 0.
        layer.arpSounding = -1;
        layer.peak = 0.0f;
    }

    pedal = false;
    std::fill(std::begin(keyDown), std::end(keyDown), false);
    std::fill(std::begin(sustained), std::end(sustained), false);
    bend = 0.0f;
    wheel = 0.0f;
    pressure = 0.0f;
    expression = 1.0f;

    beatPos = 0.0;
    seconds = 0.0;

    dcInL = dcInR = dcOutL = dcOutR = 0.0f;

    echo.clear();
    space.reset();

    std::fill(std::begin(scope), std::end(scope), 0.0f);
    peak = 0.0f;
}

} // namespace vorl::freskavi
