// What the processor hands its pad engine: the candidate targets with their
// section names, the twelve factory templates and the place of the user's
// "Pad Templates.xml". The file's place is only fixed here; the engine reads
// and writes it when the pad panel asks.

#include "plugin/PadCandidates.h"
#include "plugin/PluginProcessor.h"

#include <utility>

namespace
{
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
        axisTemplate("THE MELT", 314, 315, 317, 318),
        axisTemplate("THE OSCILLATORS", 291, 296, 292, 295),
        axisTemplate("THE WAVES", 306, 311, 313, 307),
        axisTemplate("THE VETAS", 6, 13, 20, 27),
        axisTemplate("FEEDBACK AND HEAT", 325, 328, 326, 329),
        axisTemplate("THE WALL", 349, 300, 374, 314),
        axisTemplate("THE ENVELOPES", 333, 337, 318, 339),
        axisTemplate("TIME AND SPACE", 362, 368, 373, 372),
        cornerTemplate("INTO THE MELT", {314, up}, {317, up}, {315, up}, {328, up}),
        cornerTemplate("INTO THE CAVE", {314, down}, {325, up}, {373, up}, {326, up}),
        cornerTemplate("ESCORIA", {329, up}, {330, up}, {328, up}, {314, down}),
        cornerTemplate("THE MUTATION", {10, up}, {17, up}, {24, up}, {31, up}),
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
