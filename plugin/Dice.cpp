// The RANDOM dock's roll and its ORIGINAL switch: the dice of THE KARVELIN,
// of the winds' fronts and of the free modules, joined into one undo step,
// and the memory of the sound from before the first roll.
//
// What a roll never touches is decided by the dice themselves: THE
// KARVELIN's never write HOLD, OUT, MIX LOCK, the crossing, TEMPO, THE
// KARVELIN's switch, level and key range or any wind row; the winds' never
// write a wind's ON, LEVEL, PAN, OCTAVE or key range, and no die enters or
// leaves FM. Of the wind block only the winds' own rows (the first 202) are
// written back, so the shared entries the block carries are read, never set.

#include "plugin/PluginProcessor.h"

#include "engines/karvelin/ParamIndex.h"
#include "sounds/KarvelinDice.h"
#include "sounds/RackDice.h"
#include "sounds/WindDice.h"

#include <algorithm>

namespace
{
namespace param = vorl::karvelin::param;
namespace fk = vorl::freskavi;
using HistoryPanel = vorl::karvelin::ui::HistoryPanel;

constexpr int kWindRows = vorl::karvelin::kNumWindBlockParams; // block entries 0..201

// The block's shared entries from 202 on, as runs of THE KARVELIN's rows.
struct Run
{
    int block, first, last;
};
constexpr Run kSharedRuns[] = {
    {fk::paramHold, param::hold, param::hold},
    {fk::paramTempo, param::tempo, param::tempo},
    {fk::paramEchoOn, param::echoOn, param::spaceLevel},   // ECHO, SPACE
    {fk::paramWidth, param::width, param::kLastMarolaRow}, // WIDTH, OUT, MIX LOCK, the crossing
};
static_assert(fk::paramHold == kWindRows);
static_assert(fk::paramWidth - fk::paramEchoOn == param::spaceLevel - param::echoOn + 1);
static_assert(fk::paramWidth + (param::kLastMarolaRow - param::width) == fk::kNumWindParams - 1);

const juce::StringArray kWindSections{"OSC", "FILTER", "ENVELOPES", "LFO", "VOICES", "ARP"};

int layerOf(int layer)
{
    return layer < 0 ? -1 : layer;
}
} // namespace

VorlKarvelinProcessor::WindValues VorlKarvelinProcessor::diceBlockOf(const ValueArray& values)
{
    WindValues block{};
    for (int i = 0; i < kWindRows; ++i)
        block[static_cast<std::size_t>(i)] =
            values[static_cast<std::size_t>(vorl::karvelin::kFirstWindParam + i)];
    for (const auto& run : kSharedRuns)
        for (int r = run.first; r <= run.last; ++r)
            block[static_cast<std::size_t>(run.block + r - run.first)] = values[static_cast<std::size_t>(r)];
    return block;
}

juce::String VorlKarvelinProcessor::rollDice(const juce::StringArray& keys, float amount, int layer)
{
    const juce::ScopedLock lock(soundLock);
    // Changes the parameter tree has not recorded yet go into the step they
    // came with: a value this step puts back to what the tree last recorded
    // would otherwise leave the step without it (and UNDO without a step).
    (void)parameters.copyState();
    const float a = amount > 0.0f ? std::min(amount, 1.0f) : 0.0f; // NaN: no amount
    const int f = layerOf(layer);

    // 1. The sound before the first roll, or the before-roll sound playing
    // now (with its edits), is the one ORIGINAL comes back to.
    if (!preRoll.values.has_value() || preRollShown)
    {
        preRoll.values = presentValues();
        preRoll.held = Held{presetName, factory};
        preRoll.rack = rack;
    }

    // 2, 3. THE KARVELIN's parts, and a working copy of the rack.
    ValueArray v = presentValues();
    vorl::karvelin::rollRandom(v, keys, a, random);
    fk::Rack next = rack;

    // 4. The winds' fronts and the free modules' knobs.
    const bool winds = keys.contains("WINDS");
    const bool modules = keys.contains("RACK");
    if (winds || modules)
    {
        WindValues b = diceBlockOf(v);
        if (winds)
            fk::rollRandom(b, kWindSections, a, random, f);
        if (modules)
            for (int w = 0; w < fk::kNumWinds; ++w)
            {
                const bool taken =
                    f >= 0 ? w == f : b[static_cast<std::size_t>(fk::kSlotsPerWind * w)] >= 0.5f;
                if (taken)
                    fk::rollFreeModules(next.patches[static_cast<std::size_t>(w)], a, random);
            }
        for (int i = 0; i < kWindRows; ++i)
            v[static_cast<std::size_t>(vorl::karvelin::kFirstWindParam + i)] = b[static_cast<std::size_t>(i)];
    }

    // 5 .. 8. One step: the values, then the rack (a rack step only when it
    // changed; it is published either way).
    const fk::Rack before = rack;
    const juce::String label = "RANDOM  " + keys.joinIntoString(" ");
    setValues(v, HistoryPanel::name(label));
    rack = next;
    publish();
    repaint();
    addRackStep(before, rack);

    // 9. The roll, for BACK TO RANDOM.
    preRoll.rolledValues = v;
    preRoll.rolledName = presetName;
    preRoll.rolledFactory = factory;
    preRoll.rolledRack = rack;
    preRollShown = false;
    return label;
}

void VorlKarvelinProcessor::switchOriginal()
{
    const juce::ScopedLock lock(soundLock);
    if (!preRoll.values.has_value())
        return;
    (void)parameters.copyState(); // as in rollDice

    const Held heldBefore{presetName, factory};
    const fk::Rack rackBefore = rack;
    if (preRollShown)
    {
        setValues(preRoll.rolledValues, HistoryPanel::name("BACK TO RANDOM"));
        presetName = preRoll.rolledName;
        factory = preRoll.rolledFactory;
        rack = preRoll.rolledRack;
    }
    else
    {
        // The roll as it plays now, edits and all, is what comes back.
        preRoll.rolledValues = presentValues();
        preRoll.rolledName = presetName;
        preRoll.rolledFactory = factory;
        preRoll.rolledRack = rack;
        setValues(*preRoll.values, HistoryPanel::name("ORIGINAL"));
        const Held original = preRoll.held.value_or(heldBefore);
        presetName = original.presetName;
        factory = original.factory;
        rack = preRoll.rack.value_or(rack);
    }
    publish();
    repaint();
    addRackStep(rackBefore, rack);
    addHeldStep(heldBefore);
    preRollShown = !preRollShown;
}
