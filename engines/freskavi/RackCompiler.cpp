#include "engines/freskavi/RackCompiler.h"

#include <algorithm>

namespace vorl::freskavi
{

namespace
{

constexpr int kDelaySlots = 2;

bool isIndexBelow(int value, int count)
{
    return static_cast<unsigned>(value) < static_cast<unsigned>(count);
}

// Index of the first of the first n modules that carries the id, or -1.
int findModule(const Patch& patch, int n, int id)
{
    for (int i = 0; i < n; ++i)
        if (patch.modules[static_cast<size_t>(i)].id == id)
            return i;

    return -1;
}

// A topological order that never fails: a module whose feeders are all placed
// goes first (lowest index first); where only loops are left, the lowest-index
// module goes next and reads its late feeders' previous outputs.
std::array<int, kMaxModules> orderModules(int n, const std::vector<int>& sources,
                                          const std::vector<int>& destinations)
{
    std::array<int, kMaxModules> inDegree{};

    for (size_t c = 0; c < sources.size(); ++c)
        if (sources[c] >= 0 && destinations[c] >= 0 && sources[c] != destinations[c])
            ++inDegree[static_cast<size_t>(destinations[c])];

    std::array<int, kMaxModules> order{};
    std::array<bool, kMaxModules> placed{};

    for (int h = 0; h < n; ++h)
    {
        int next = -1;

        for (int i = 0; i < n && next < 0; ++i)
            if (!placed[static_cast<size_t>(i)] && inDegree[static_cast<size_t>(i)] == 0)
                next = i;

        for (int i = 0; i < n && next < 0; ++i)
            if (!placed[static_cast<size_t>(i)])
                next = i;

        placed[static_cast<size_t>(next)] = true;
        order[static_cast<size_t>(h)] = next;

        for (size_t c = 0; c < sources.size(); ++c)
            if (sources[c] == next && destinations[c] >= 0 && destinations[c] != next)
                --inDegree[static_cast<size_t>(destinations[c])];
    }

    return order;
}

// The stretches the modules run in, as the last module of each stretch by
// its first: a stretch of one module runs alone over the sub-block; a longer
// one, sample by sample, spans every cycle through its modules (an input
// from the module itself or a later one) and every module between. NOISE
// draws from the voice's one generator, so two or more NOISE modules and
// all between them run sample by sample as well, keeping the draws in order.
void findStretches(const CompiledLayer& layer, const std::int8_t* types, int count, std::int8_t* lastOf)
{
    int firstNoise = -1, lastNoise = -1;
    for (int u = 0; u < count; ++u)
    {
        int reach = u;
        const auto& module = layer.modules[static_cast<size_t>(u)];
        for (int pin = 0; pin < kMaxInputs; ++pin)
        {
            const int start = module.inStart[static_cast<size_t>(pin)];
            for (int i = start; i < start + module.inCount[static_cast<size_t>(pin)]; ++i)
                reach = std::max(reach, static_cast<int>(layer.inputs[static_cast<size_t>(i)].source));
        }
        lastOf[u] = static_cast<std::int8_t>(std::min(reach, count - 1));
        if (types[u] == kNoise)
        {
            firstNoise = firstNoise < 0 ? u : firstNoise;
            lastNoise = u;
        }
    }
    if (firstNoise >= 0)
        lastOf[firstNoise] = std::max(lastOf[firstNoise], static_cast<std::int8_t>(lastNoise));

    // Stretches that overlap merge into one.
    for (int u = 0; u < count;)
    {
        int last = lastOf[u];
        for (int v = u + 1; v <= last; ++v)
            last = std::max(last, static_cast<int>(lastOf[v]));
        lastOf[u] = static_cast<std::int8_t>(last);
        u = last + 1;
    }
}

void compileLayer(CompiledLayer& layer, const Patch& patch, const std::vector<MorphTarget>& morphs, int wind)
{
    layer.roleIndex.fill(-1);
    layer.outIndex = -1;
    layer.hasEnvelope = false;

    const int n = static_cast<int>(std::min(patch.modules.size(), static_cast<size_t>(kMaxModules)));
    layer.count = n;

    // Each cable's ends as module indices, found once: muted and front cables
    // shape the order too.
    std::vector<int> sources(patch.cables.size());
    std::vector<int> destinations(patch.cables.size());

    for (size_t c = 0; c < patch.cables.size(); ++c)
    {
        sources[c] = findModule(patch, n, patch.cables[c].a);
        destinations[c] = findModule(patch, n, patch.cables[c].b);
    }

    const auto order = orderModules(n, sources, destinations);
    std::array<int, kMaxModules> position{};

    for (int h = 0; h < n; ++h)
        position[static_cast<size_t>(order[static_cast<size_t>(h)])] = h;

    int delaySlot = 0;

    for (int h = 0; h < n; ++h)
    {
        const auto& module = patch.modules[static_cast<size_t>(order[static_cast<size_t>(h)])];
        const auto& spec = getModuleSpec(module.type);
        auto& out = layer.modules[static_cast<size_t>(h)];

        out.type = module.type;
        out.role = module.role;
        out.id = module.id;
        out.knobs = module.p;

        // A role outside the table (possible only for a rack built in memory)
        // has no slot to claim.
        if (isIndexBelow(module.role, kNumRoles))
            layer.roleIndex[static_cast<size_t>(module.role)] = h;

        if (module.type == kOut && layer.outIndex < 0)
            layer.outIndex = h;

        if (module.type == kEnv || module.type == kAd)
            layer.hasEnvelope = true;

        if (module.type == kComb || module.type == kDelay)
        {
            out.delaySlot = delaySlot < kDelaySlots ? delaySlot : -1;
            ++delaySlot;
        }

        for (int k = 0; k < spec.numInputs; ++k)
        {
            const auto pin = static_cast<size_t>(k);
            out.inStart[pin] = static_cast<std::int32_t>(layer.inputs.size());

            for (size_t c = 0; c < patch.cables.size(); ++c)
            {
                const auto& cable = patch.cables[c];
                const int source = sources[c];

                if (cable.b != module.id || cable.bp != k || cable.muted || source < 0)
                    continue;

                const auto& sourceSpec = getModuleSpec(patch.modules[static_cast<size_t>(source)].type);

                if (!isIndexBelow(cable.ap, sourceSpec.numOutputs))
                    continue;

                layer.inputs.push_back(
                    {position[static_cast<size_t>(source)], cable.ap, cable.amount, cable.front});

                if (cable.front < 0)
                    out.patched[pin] = true;
            }

            out.inCount[pin] = static_cast<std::int32_t>(layer.inputs.size()) - out.inStart[pin];
        }
    }

    for (int h = 0; h < n; ++h)
    {
        const int type = layer.modules[static_cast<size_t>(h)].type;
        layer.types[static_cast<size_t>(h)] =
            static_cast<std::int8_t>(isIndexBelow(type, kNumModuleTypes) ? type : -1);
    }
    findStretches(layer, layer.types.data(), n, layer.stretchEnd.data());

    if (n == 0)
        return;

    for (const auto& target : morphs)
    {
        if (target.layer != wind)
            continue;

        const int index = findModule(patch, n, target.module);

        if (index < 0 ||
            !isIndexBelow(target.param,
                          getModuleSpec(patch.modules[static_cast<size_t>(index)].type).numKnobs))
            continue;

        layer.morphs.push_back(
            {position[static_cast<size_t>(index)], target.param, target.group, target.range});
    }
}

} // namespace

std::unique_ptr<CompiledRack> compileRack(const Rack& rack, const std::array<SamplePtr, kNumWinds>& samples)
{
    auto compiled = std::make_unique<CompiledRack>();

    for (int w = 0; w < kNumWinds; ++w)
    {
        auto& layer = compiled->layers[static_cast<size_t>(w)];
        const auto& given = samples[static_cast<size_t>(w)];
        layer.sample = given != nullptr ? given : getBuiltInSnow();
        compileLayer(layer, rack.patches[static_cast<size_t>(w)], rack.morphs, w);
    }

    return compiled;
}

} // namespace vorl::freskavi
