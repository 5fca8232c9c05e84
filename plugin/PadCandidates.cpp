#include "plugin/PadCandidates.h"

#include "engines/karvelin/Params.h"

#include <iterator>

namespace vorl::karvelin
{
namespace
{
constexpr int kWindSize = 48;
constexpr int kLastWindIndex = kFirstWindParam + 4 * kWindSize - 1; // 604

bool left(int index)
{
    if (index >= 33 && index <= 288)
        return true; // lane steps and step acts
    if (index >= 377 && index <= 388)
        return true;
    const int kind = getParamSpec(index).kind;
    if (kind == kKindToggle || kind == kKindChoice)
        return true;
    switch (index)
    {
    case 289:
    case 294:
    case 303:
    case 308:
    case 324:
    case 351:
    case 411:
    case 412:
        return true;
    default:
        break;
    }
    // Of each LFO's five rows only the last is offered.
    if (index >= 389 && index <= 408)
        return (index - 389) % 5 != 4;
    if (index >= 605 && index <= 614)
        return true;
    if (index >= kFirstWindParam && index <= kLastWindIndex)
    {
        switch ((index - kFirstWindParam) % kWindSize)
        {
        case 3:
        case 4:
        case 5:
        case 7:
        case 8:
        case 11:
        case 13:
        case 46:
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
    static constexpr Block blocks[] = {
        {288, "ZED OVIDE"}, {301, "OSC"},       {313, "WAVES"},  {322, "FILTER"},     {326, "FEEDBACK"},
        {331, "HEAT"},      {346, "ENVELOPES"}, {354, "VOICES"}, {363, "TAPS"},       {373, "ECHO SPACE"},
        {376, "THE MIXER"}, {388, ""},          {408, "LFO"},    {412, "THE LAYERS"},
    };
    static constexpr const char* winds[] = {"NORTE", "SUR", "ORIENTE", "PONIENTE"};

    if (index < 0)
        return {};
    for (const auto& block : blocks)
        if (index <= block.last)
            return block.name;
    if (index <= kLastWindIndex)
        return winds[(index - kFirstWindParam) / kWindSize];
    if (index <= 614)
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
