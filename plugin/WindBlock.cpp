/*
 * Builds the wind engine's values in two stages: rows are copied across from the product's array,
 * then five of the copied entries are overwritten with fixed values.
 */
#include "plugin/WindBlock.h"

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"

namespace vorl::karvelin
{

freskavi::Engine::WindValues windBlockOf(const Engine::ValueArray& values) noexcept
{
    namespace fk = vorl::freskavi;
    freskavi::Engine::WindValues wind{};
    const auto from = [&](int row) { return values[static_cast<std::size_t>(row)]; };

    for (int k = 0; k < kNumWindBlockParams; ++k)
        wind[static_cast<std::size_t>(k)] = from(kFirstWindParam + k);
    wind[fk::paramHold] = from(param::hold);
    wind[fk::paramTempo] = from(param::tempo);
    // The bound is inclusive and comes from the wind side, so the product's rows from echoOn
    // onwards must keep the same order. The SPACE and crossing loops rely on the same match.
    for (int k = 0; k <= fk::paramEchoLevel - fk::paramEchoOn; ++k)
        wind[static_cast<std::size_t>(fk::paramEchoOn + k)] = from(param::echoOn + k);
    for (int k = 0; k <= fk::paramSpaceLevel - fk::paramSpaceOn; ++k)
        wind[static_cast<std::size_t>(fk::paramSpaceOn + k)] = from(param::spaceOn + k);
    wind[fk::paramWidth] = from(param::width);
    wind[fk::paramOutput] = from(param::output);
    wind[fk::paramMixLock] = from(param::mixLock);
    for (int k = 0; k <= fk::paramMarolaPadY - fk::paramMarolaOn; ++k)
        wind[static_cast<std::size_t>(fk::paramMarolaOn + k)] = from(param::kFirstMarolaRow + k);

    // These writes must stay after the copies: the loops above start at the On entries, so an
    // earlier 0 would be replaced by the product's own switch.
    wind[fk::paramEchoOn] = 0.0f;
    wind[fk::paramSpaceOn] = 0.0f;
    wind[fk::paramWidth] = 1.0f;
    wind[fk::paramOutput] = 0.0f;
    wind[fk::paramMarolaOn] = 0.0f;
    return wind;
}

} // namespace vorl::karvelin
