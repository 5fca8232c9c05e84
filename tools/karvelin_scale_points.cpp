// karvelin-scale-points: the scale points a host should read for THE
// KARVELIN's parameters, straight from the parameter table, one line each:
//
//     id <TAB> value <TAB> label
//
// A choice row names choice i at the value i; a toggle row has "Off" at 0 and
// "On" at 1 (the framework's texts for a switch). Other rows have none. The CI
// compares this with the scale points of the built LV2 bundle
// (.ci/lv2-scale-points). A developer tool; never installed.

#include "engines/karvelin/Params.h"

#include <cstdio>

int main()
{
    using namespace vorl::karvelin;

    for (int i = 0; i < kNumParams; ++i)
    {
        const ParamSpec& spec = getParamSpec(i);
        const auto id = spec.id.toRawUTF8();
        if (spec.kind == kKindChoice)
        {
            for (int c = 0; c < spec.choices.size(); ++c)
                std::printf("%s\t%d\t%s\n", id, c, spec.choices[c].toRawUTF8());
        }
        else if (spec.kind == kKindToggle)
        {
            std::printf("%s\t0\tOff\n%s\t1\tOn\n", id, id);
        }
    }
    return 0;
}
