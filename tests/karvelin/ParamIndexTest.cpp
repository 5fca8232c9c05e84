#include "engines/karvelin/ParamIndex.h"
#include "engines/karvelin/Params.h"

#include <gtest/gtest.h>

namespace
{

using namespace vorl::karvelin;

// Every named position must land on the row of that id: a wrong number here
// would make the engine read one control while the user turns another.
TEST(ParamIndex, EveryNameIsTheIdOfItsRow)
{
    struct Named
    {
        const char* id;
        int index;
    };
    const Named names[] = {
        { "keyReset", param::keyReset },
        { "osc1Pitch", param::osc1Pitch },
        { "osc1Fine", param::osc1Fine },
        { "osc1Wave", param::osc1Wave },
        { "osc1Pw", param::osc1Pw },
        { "osc1Level", param::osc1Level },
        { "osc2Pitch", param::osc2Pitch },
        { "osc2Fine", param::osc2Fine },
        { "osc2Wave", param::osc2Wave },
        { "osc2Pw", param::osc2Pw },
        { "osc2Level", param::osc2Level },
        { "sync", param::sync },
        { "slop", param::slop },
        { "noise", param::noise },
        { "wavesOn", param::wavesOn },
        { "wave3Pitch", param::wave3Pitch },
        { "wave3Fine", param::wave3Fine },
        { "wave3Table", param::wave3Table },
        { "wave3Scan", param::wave3Scan },
        { "wave3Level", param::wave3Level },
        { "wave4Pitch", param::wave4Pitch },
        { "wave4Fine", param::wave4Fine },
        { "wave4Table", param::wave4Table },
        { "wave4Scan", param::wave4Scan },
        { "wave4Level", param::wave4Level },
        { "ring", param::ring },
        { "cutoff", param::cutoff },
        { "resonance", param::resonance },
        { "poles", param::poles },
        { "filterDrive", param::filterDrive },
        { "envAmount", param::envAmount },
        { "keyTrack", param::keyTrack },
        { "split", param::split },
        { "highPass", param::highPass },
        { "velocity", param::velocity },
        { "fbOn", param::fbOn },
        { "fbTune", param::fbTune },
        { "fbAmount", param::fbAmount },
        { "fbDamp", param::fbDamp },
        { "heatOn", param::heatOn },
        { "heat", param::heat },
        { "escoria", param::escoria },
        { "bits", param::bits },
        { "heatTone", param::heatTone },
        { "env1Attack", param::env1Attack },
        { "env2Attack", param::env2Attack },
        { "env3On", param::env3On },
        { "env3Dest", param::env3Dest },
        { "env3Amount", param::env3Amount },
        { "voiceMode", param::voiceMode },
        { "unison", param::unison },
        { "glide", param::glide },
        { "hold", param::hold },
        { "wheelDest", param::wheelDest },
        { "wheelAmount", param::wheelAmount },
        { "tapsOn", param::tapsOn },
        { "tap1Time", param::tap1Time },
        { "tap1Level", param::tap1Level },
        { "tap2Level", param::tap2Level },
        { "tap3Level", param::tap3Level },
        { "tapsFeedback", param::tapsFeedback },
        { "tapsTone", param::tapsTone },
        { "echoOn", param::echoOn },
        { "echoType", param::echoType },
        { "echoTime", param::echoTime },
        { "echoFeedback", param::echoFeedback },
        { "echoLevel", param::echoLevel },
        { "spaceOn", param::spaceOn },
        { "spaceType", param::spaceType },
        { "spaceSize", param::spaceSize },
        { "spaceDecay", param::spaceDecay },
        { "spaceLevel", param::spaceLevel },
        { "width", param::width },
        { "output", param::output },
        { "karvelinOn", param::karvelinOn },
        { "karvelinLevel", param::karvelinLevel },
        { "env3Attack", param::env3Attack },
        { "detune", param::detune },
        { "bend", param::bend },
        { "spread", param::spread },
        { "tempo", param::tempo },
        { "karvelinKeyLow", param::karvelinKeyLow },
        { "karvelinKeyHigh", param::karvelinKeyHigh },
    };
    for (const auto& n : names)
        EXPECT_EQ(getParamSpec(n.index).id, juce::String(n.id)) << n.index;
}

} // namespace
