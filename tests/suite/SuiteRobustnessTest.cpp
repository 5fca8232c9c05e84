// What both suite effects promise whatever they are fed: bounded output for
// every type at its most extreme settings, no allocation while processing,
// and no lasting harm from non-finite input or parameters.

#include "engines/suite/SpaceReverb.h"
#include "engines/suite/TapeEcho.h"
#include "suite/SuiteFixture.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace
{

using vorl::SpaceReverb;
using vorl::TapeEcho;
using vorl::test::Stereo;

constexpr double sr = 48000.0;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

struct Extreme
{
    std::string name;
    SpaceReverb::Params space;
    TapeEcho::Params echo;
    bool isEcho;
};

std::vector<Extreme> extremes()
{
    std::vector<Extreme> cases;
    for (int type = 0; type < 6; ++type)
    {
        const std::string name = "space " + std::to_string(type);
        //                  size  decay   damping predelay freeze level type
        cases.push_back({name + " large", {1.0f, 1000.0f, 0.0f, 0.0f, false, 1.0f, type}, {}, false});
        cases.push_back({name + " small", {0.0f, 1000.0f, 1.0f, 250.0f, false, 1.0f, type}, {}, false});
        cases.push_back({name + " frozen", {1.0f, 1000.0f, 0.0f, 0.0f, true, 1.0f, type}, {}, false});
    }
    for (int type = 0; type < 4; ++type)
    {
        const std::string name = "echo " + std::to_string(type);
        //                      time    feedback tone     wow   pingPong level type
        cases.push_back({name + " long", {}, {1e9, 1.05f, 16000.0f, 1.0f, false, 1.0f, type}, true});
        cases.push_back({name + " short", {}, {1.0, 1.05f, 16000.0f, 1.0f, true, 1.0f, type}, true});
        cases.push_back({name + " dark", {}, {37.0, 1.05f, 200.0f, 1.0f, true, 1.0f, type}, true});
    }
    return cases;
}

// Ten seconds of full-scale white noise into every type at its extremes.
TEST(SuiteEffects, StayFiniteAndBoundedUnderNoise)
{
    const Stereo noise = vorl::test::whiteNoise(std::size_t(10 * sr), 1.0f, 3);
    for (const Extreme& c : extremes())
    {
        Stereo out;
        if (c.isEcho)
        {
            TapeEcho echo;
            echo.prepare(sr);
            out = vorl::test::run(echo, noise, c.echo);
        }
        else
        {
            SpaceReverb space;
            space.prepare(sr);
            // A frozen tank is filled first, then held while the noise is ignored.
            SpaceReverb::Params fill = c.space;
            fill.freeze = false;
            vorl::test::run(space, vorl::test::whiteNoise(std::size_t(sr), 1.0f, 4), fill);
            out = vorl::test::run(space, noise, c.space);
        }
        EXPECT_TRUE(vorl::test::allFinite(out)) << c.name;
        EXPECT_LT(vorl::test::peak(out), 8.0f) << c.name; // about four times the loudest seen
        EXPECT_GT(vorl::test::peak(out, out.size() - 4800), 0.0f) << c.name;
    }
}

TEST(SuiteEffects, ProcessDoesNotAllocate)
{
    SpaceReverb space;
    TapeEcho echo;
    space.prepare(sr);
    echo.prepare(sr);
    const Stereo input = vorl::test::whiteNoise(2048, 0.5f);
    Stereo out(input.size());
    const std::vector<Extreme> cases = extremes();

    vorl::test::AllocationScope scope;
    for (const Extreme& c : cases)
    {
        for (int offset = 0; offset < 2048; offset += 64)
        {
            if (c.isEcho)
                echo.process(input.left.data() + offset, input.right.data() + offset,
                             out.left.data() + offset, out.right.data() + offset, 64, c.echo);
            else
                space.process(input.left.data() + offset, nullptr, out.left.data() + offset,
                              out.right.data() + offset, 64, c.space);
        }
    }
    space.reset();
    echo.clear();
    EXPECT_EQ(scope.count(), 0u);
}

// Non-finite samples are heard as silence and non-finite parameters as the
// low end of their range, so the effects recover as soon as the input does.
TEST(SuiteEffects, NonFiniteInputLeavesNoTrace)
{
    Stereo poisoned = vorl::test::whiteNoise(4096, 0.5f);
    for (std::size_t i = 0; i < poisoned.size(); i += 37)
    {
        poisoned.left[i] = nan;
        poisoned.right[i + 1] = (i & 1) != 0 ? inf : -inf;
    }
    const Stereo clean = vorl::test::whiteNoise(std::size_t(sr), 0.5f, 9);

    for (const Extreme& c : extremes())
    {
        SpaceReverb::Params badSpace = c.space;
        badSpace.size = badSpace.decay = badSpace.damping = badSpace.predelay = badSpace.level = nan;
        TapeEcho::Params badEcho = c.echo;
        badEcho.time = std::numeric_limits<double>::quiet_NaN();
        badEcho.feedback = badEcho.tone = badEcho.wow = badEcho.level = nan;

        Stereo during, after;
        if (c.isEcho)
        {
            TapeEcho echo;
            echo.prepare(sr);
            during = vorl::test::run(echo, poisoned, c.echo);
            vorl::test::run(echo, poisoned, badEcho);
            TapeEcho::Params listening = c.echo; // short enough to hear within the clean run
            listening.time = std::min(listening.time, 2000.0);
            after = vorl::test::run(echo, clean, listening);
        }
        else
        {
            SpaceReverb space;
            space.prepare(sr);
            during = vorl::test::run(space, poisoned, c.space);
            vorl::test::run(space, poisoned, badSpace);
            SpaceReverb::Params listening = c.space; // a frozen tank would ignore the clean input
            listening.freeze = false;
            after = vorl::test::run(space, clean, listening);
        }
        EXPECT_TRUE(vorl::test::allFinite(during)) << c.name;
        EXPECT_TRUE(vorl::test::allFinite(after)) << c.name;
        EXPECT_GT(vorl::test::peak(after), 0.0f) << c.name;
    }
}

} // namespace

namespace
{

// Every type at the low and high ends of the rates a host may run.
TEST(SuiteEffects, StayFiniteAtOtherSampleRates)
{
    for (const double rate : {8000.0, 22050.0, 192000.0})
    {
        const Stereo noise = vorl::test::whiteNoise(std::size_t(rate / 2), 1.0f, 11);
        for (const Extreme& c : extremes())
        {
            Stereo out;
            if (c.isEcho)
            {
                TapeEcho echo;
                echo.prepare(rate);
                out = vorl::test::run(echo, noise, c.echo);
            }
            else
            {
                SpaceReverb space;
                space.prepare(rate);
                SpaceReverb::Params listening = c.space;
                listening.freeze = false;
                out = vorl::test::run(space, noise, listening);
            }
            EXPECT_TRUE(vorl::test::allFinite(out)) << c.name << " at " << rate;
            EXPECT_LT(vorl::test::peak(out), 8.0f) << c.name << " at " << rate;
        }
    }
}

} // namespace
