#include "engines/freskavi/Rack.h"

#include <algorithm>
#include <limits>

namespace vorl::freskavi
{

bool Patch::operator==(const Patch& other) const
{
    return modules == other.modules && cables == other.cables && sample == other.sample;
}

namespace
{

// The next id to hand out. A patch read from a file can carry `next` at the
// top of the int range; rather than overflow, the id falls back to the
// smallest positive one no module of the patch uses.
int takeId(Patch& patch)
{
    if (patch.next < std::numeric_limits<int>::max())
        return patch.next++;

    for (int id = 1;; ++id)
        if (std::none_of(patch.modules.begin(), patch.modules.end(),
                         [id](const Module& other) { return other.id == id; }))
            return id;
}

} // namespace

Module makeModule(Patch& patch, ModuleType type, float x, float y, Role role)
{
    Module m;
    m.id = takeId(patch);
    m.type = type;
    m.x = x;
    m.y = y;
    m.role = role;

    const ModuleSpec& info = getModuleSpec(type);
    for (int i = 0; i < info.numKnobs; ++i)
        m.p[static_cast<size_t>(i)] = info.knobs[static_cast<size_t>(i)].def;
    return m;
}

Patch makeDefaultPatch()
{
    struct Placement
    {
        ModuleType type;
        float x, y;
        Role role;
    };

    // The signal chain runs along row 0; the LFO, the noise and the two
    // envelopes sit in row 1 under what they feed (OSC and FILTER are two wide).
    static constexpr Placement placements[] = {
        {kKeyboard, 0, 0, kRoleKeyboard}, // 1
        {kLfo, 0, 1, kRoleLfo},           // 2
        {kOsc, 1, 0, kRoleOsc},           // 3
        {kNoise, 1, 1, kRoleNoise},       // 4
        {kEnv, 3, 1, kRoleFilterEnv},     // 5
        {kFilter, 3, 0, kRoleFilter},     // 6
        {kEnv, 5, 1, kRoleAmpEnv},        // 7
        {kVca, 5, 0, kRoleVca},           // 8
        {kOut, 6, 0, kRoleOut},           // 9
    };

    // ATTACK ms, DECAY ms, SUSTAIN, RELEASE ms, VEL of the two envelopes.
    static constexpr float filterEnv[] = {2.0f, 500.0f, 0.3f, 400.0f, 0.2f};
    static constexpr float ampEnv[] = {3.0f, 600.0f, 0.8f, 350.0f, 0.4f};

    struct Wire
    {
        int a, ap, b, bp, front;
    };

    static constexpr Wire wires[] = {
        {1, 0, 3, 0, -1}, // KEYBOARD PITCH -> OSC PITCH
        {3, 0, 6, 0, -1}, // OSC OUT -> FILTER IN
        {4, 0, 6, 0, -1}, // NOISE OUT -> FILTER IN
        {5, 0, 6, 2, -1}, // FILTER ENV -> FILTER ENV
        {6, 0, 8, 0, -1}, // FILTER OUT -> VCA IN
        {7, 0, 8, 1, -1}, // AMP ENV -> VCA CTRL
        {8, 0, 9, 0, -1}, // VCA OUT -> OUT L
        {2, 0, 3, 0, 1},  // LFO -> OSC PITCH (PITCH)
        {2, 0, 6, 1, 2},  // LFO -> FILTER CUTOFF (CUTOFF)
        {2, 0, 3, 3, 3},  // LFO -> OSC SHAPE (SHAPE)
        {2, 0, 8, 2, 4},  // LFO -> VCA AM (AMP)
        {2, 0, 9, 2, 5},  // LFO -> OUT PAN (PAN)
    };

    Patch patch;
    for (const auto& pl : placements)
        patch.modules.push_back(makeModule(patch, pl.type, pl.x, pl.y, pl.role));

    std::copy(std::begin(filterEnv), std::end(filterEnv), patch.modules[4].p.begin());
    std::copy(std::begin(ampEnv), std::end(ampEnv), patch.modules[6].p.begin());

    for (const auto& w : wires)
    {
        Cable c;
        c.a = w.a;
        c.ap = w.ap;
        c.b = w.b;
        c.bp = w.bp;
        c.front = w.front;
        patch.cables.push_back(c);
    }
    return patch;
}

Rack makeDefaultRack()
{
    Rack rack;
    for (auto& patch : rack.patches)
        patch = makeDefaultPatch();
    return rack;
}

bool canConnect(const Patch& patch, int a, int ap, int b, int bp)
{
    const auto findModule = [&patch](int id)
    {
        return std::find_if(patch.modules.begin(), patch.modules.end(),
                            [id](const Module& m) { return m.id == id; });
    };

    const auto source = findModule(a);
    const auto dest = findModule(b);
    if (source == patch.modules.end() || dest == patch.modules.end())
        return false;

    // Unsigned comparison refuses negative pins too.
    if (static_cast<unsigned>(ap) >= static_cast<unsigned>(getModuleSpec(source->type).numOutputs))
        return false;
    if (static_cast<unsigned>(bp) >= static_cast<unsigned>(getModuleSpec(dest->type).numInputs))
        return false;

    // Only an ordinary duplicate blocks: a front cable on the same pins is the
    // LFO's own route and does not count.
    return std::none_of(patch.cables.begin(), patch.cables.end(),
                        [&](const Cable& c)
                        { return c.front < 0 && c.a == a && c.ap == ap && c.b == b && c.bp == bp; });
}

} // namespace vorl::freskavi
