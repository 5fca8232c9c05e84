/*
 * Filters the parameter table down to the pad's targets and maps table indices to menu sections.
 * `padCandidates` keeps each index that `left` does not reject, and `padSectionFunction` turns a
 * position in such a list back into an index for `padSectionOfParam`. The section lookup does not
 * consult `left`, so rejected rows can have a section name too.
 */
#include "plugin/PadCandidates.h"

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/Params.h"

#include <iterator>

namespace vorl::karvelin
{
namespace
{
constexpr int kLastWindIndex = param::kFirstSharedWindRow - 1; // 604

// True means the row is left out of the candidates.
bool left(int index)
{
    if (index >= param::kFirstStepValue && index <= param::kLastLaneRow)
        return true; // lane steps and step acts
    if (index >= param::mixLock && index <= param::tempo)
        return true;
    const int kind = getParamSpec(index).kind;
    if (kind == kKindToggle || kind == kKindChoice)
        return true;
    switch (index)
    {
    case param::osc1Pitch:
    case param::osc2Pitch:
    case param::wave3Pitch:
    case param::wave4Pitch:
    case param::fbTune:
    case param::bend:
    case param::karvelinKeyLow:
    case param::karvelinKeyHigh:
        return true;
    default:
        break;
    }
    // Of each LFO's five rows only the last is offered.
    if (index >= param::kFirstLfoRow && index <= param::kLastLfoRow)
        return (index - param::kFirstLfoRow) % param::kLfoRows != param::lfoDepth;
    // Rows from `kFirstToFilterParam` on pass this test, so those that are neither toggle nor
    // choice are offered, under an empty section name.
    if (index >= param::kFirstSharedWindRow && index < kFirstToFilterParam)
        return true;
    if (index >= kFirstWindParam && index <= kLastWindIndex)
    {
        // The remainder is the row within its wind block, so one case rejects that row in all the
        // blocks.
        switch ((index - kFirstWindParam) % param::kWindRows)
        {
        case freskavi::slotOctave:
        case freskavi::slotKeyLow:
        case freskavi::slotKeyHigh:
        case freskavi::slotVoices:
        case freskavi::slotUnison:
        case freskavi::slotBend:
        case freskavi::slotOscWave:
        case freskavi::slotArpOct:
            return true;
        default:
            break;
        }
    }
    return false;
}
} // namespace

std::vector<int> padCandidates()
{
    std::vector<int> out;
    // `makePadSetup` pushes its targets in this list's order, which is what lets a target's
    // position find its section.
    for (int i = 0; i < kNumParams; ++i)
        if (!left(i))
            out.push_back(i);
    return out;
}

juce::String padSectionOfParam(int index)
{
    struct Block
    {
        int last;
        const char* name;
    };
    // The first block whose `last` reaches the index wins, so the entries must stay in ascending
    // order: `param::noise` itself is past `kLastLaneRow` and gives "OSC".
    static constexpr Block blocks[] = {
        {param::kLastLaneRow, "ZED OVIDE"},
        {param::noise, "OSC"},
        {param::ring, "WAVES"},
        {param::velocity, "FILTER"},
        {param::fbDamp, "FEEDBACK"},
        {param::heatTone, "HEAT"},
        {param::env3Amount, "ENVELOPES"},
        {param::wheelAmount, "VOICES"},
        {param::tapsTone, "TAPS"},
        {param::spaceLevel, "ECHO SPACE"},
        {param::output, "THE MIXER"},
        {param::tempo, ""},
        {param::kLastLfoRow, "LFO"},
        {param::karvelinKeyHigh, "THE LAYERS"},
    };
    static constexpr const char* winds[] = {"NORTE", "SUR", "ORIENTE", "PONIENTE"};

    if (index < 0)
        return {};
    for (const auto& block : blocks)
        if (index <= block.last)
            return block.name;
    // Whole blocks are counted from `kFirstWindParam`: an offset of exactly `kWindRows` gives 1,
    // "SUR".
    if (index <= kLastWindIndex)
        return winds[(index - kFirstWindParam) / param::kWindRows];
    if (index < kFirstToFilterParam)
        return "MORPH";
    return {};
}

std::function<juce::String(int)> padSectionFunction(std::vector<int> candidates)
{
    return [list = std::move(candidates)](int position) -> juce::String
    {
        if (position < 0 || position >= static_cast<int>(list.size()))
            return {};
        return padSectionOfParam(list[static_cast<size_t>(position)]);
    };
}

} // namespace vorl::karvelin
