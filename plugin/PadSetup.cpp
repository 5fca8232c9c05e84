// What the processor hands its pad engine: the candidate targets with their
// section names, the twelve factory templates and the place of the user's
// "Pad Templates.xml". The file's place is only fixed here; the engine reads
// and writes it when the pad panel asks.

#include "plugin/PadCandidates.h"
#include "plugin/PluginProcessor.h"

#include <utility>

namespace
{
namespace param = vorl::karvelin::param;
using vorl::pad::Template;

// An axis template over table indices X, Y, Z, W; each stores its row's id.
Template axisTemplate(const char* name, int x, int y, int z, int w)
{
    Template t;
    t.name = name;
    const int indices[] = {x, y, z, w};
    for (std::size_t k = 0; k < vorl::pad::kNumAxes; ++k)
        t.axis[k] = vorl::karvelin::getParamSpec(indices[k]).id;
    return t;
}

struct Corner
{
    int index;
    bool down;
};

// A corner template over (index, push-down) for corners 0..3.
Template cornerTemplate(const char* name, Corner c0, Corner c1, Corner c2, Corner c3)
{
    Template t;
    t.name = name;
    t.corners = true;
    const Corner corners[] = {c0, c1, c2, c3};
    for (std::size_t k = 0; k < vorl::pad::kNumAxes; ++k)
    {
        t.corner[k] = vorl::karvelin::getParamSpec(corners[k].index).id;
        t.down[k] = corners[k].down;
    }
    return t;
}

std::vector<Template> padTemplates()
{
    constexpr bool up = false;
    constexpr bool down = true;
    return {
        axisTemplate("THE MELT", param::cutoff, param::resonance, param::filterDrive, param::envAmount),
        axisTemplate("THE OSCILLATORS", param::osc1Wave, param::osc2Wave, param::osc1Pw, param::osc2Fine),
        axisTemplate("THE WAVES", param::wave3Scan, param::wave4Scan, param::ring, param::wave3Level),
        axisTemplate("THE VETAS", param::lane(0, param::laneAmount), param::lane(1, param::laneAmount),
                     param::lane(2, param::laneAmount), param::lane(3, param::laneAmount)),
        axisTemplate("FEEDBACK AND HEAT", param::fbAmount, param::heat, param::fbDamp, param::escoria),
        axisTemplate("THE WALL", param::detune, param::slop, param::spread, param::cutoff),
        axisTemplate("THE ENVELOPES", param::env1Decay, param::env2Decay, param::envAmount,
                     param::env2Release),
        axisTemplate("TIME AND SPACE", param::tapsFeedback, param::echoLevel, param::spaceLevel,
                     param::spaceDecay),
        cornerTemplate("INTO THE MELT", {param::cutoff, up}, {param::filterDrive, up}, {param::resonance, up},
                       {param::heat, up}),
        cornerTemplate("INTO THE CAVE", {param::cutoff, down}, {param::fbAmount, up}, {param::spaceLevel, up},
                       {param::fbDamp, up}),
        cornerTemplate("ESCORIA", {param::escoria, up}, {param::bits, up}, {param::heat, up},
                       {param::cutoff, down}),
        cornerTemplate("THE MUTATION", {param::lane(0, param::laneMutate), up},
                       {param::lane(1, param::laneMutate), up}, {param::lane(2, param::laneMutate), up},
                       {param::lane(3, param::laneMutate), up}),
    };
}
} // namespace

vorl::pad::Engine::Setup VorlKarvelinProcessor::makePadSetup()
{
    vorl::pad::Engine::Setup setup;
    auto candidates = vorl::karvelin::padCandidates();
    for (const int i : candidates)
        setup.targets.push_back(params[static_cast<std::size_t>(i)]);
    setup.sectionOf = vorl::karvelin::padSectionFunction(std::move(candidates));
    setup.templates = padTemplates();
    // The product folder, the parent of the user presets.
    setup.userFile = getUserPresetFolder().getParentDirectory().getChildFile("Pad Templates.xml");
    setup.offerRandom = true;
    setup.idPrefix = "pad";
    return setup;
}
