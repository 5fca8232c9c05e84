// The lane set's AVX2 build: ModuleLanePass.h compiled with -mavx2 and
// without FMA contraction (engines/freskavi/CMakeLists.txt), so every lane
// computes the same IEEE operations as the SSE2 build, eight lanes to a
// register. Engine::renderLanes calls it only where the CPU has AVX2.
//
// Nothing of this file may run on a CPU without AVX2: everything it compiles
// lives in the avx2 inline namespace (LaneVector.h) apart from the entry
// point below.

#if defined(__AVX2__)

#if defined(__FMA__) && !defined(KARVELIN_ALLOW_FMA)
#error "the AVX2 lanes must be built without FMA, or their bits would differ from the SSE2 build's"
#endif

#include "engines/freskavi/ModuleLanePass.h"

namespace vorl::freskavi
{

bool renderLaneSetAvx2(Engine& e, Engine::Voice* const* laneVoices, int laneCount, const CompiledLayer& layer,
                       int numSamples, double firstBeat, Engine::VoiceOutput* const* outputs,
                       const ResolvedInputs& inputs) noexcept
{
    avx2::renderLaneSet(e, laneVoices, laneCount, layer, numSamples, firstBeat, outputs, inputs);
    return true;
}

} // namespace vorl::freskavi

#else

#include "engines/freskavi/ModuleLanePass.h"

namespace vorl::freskavi
{

bool renderLaneSetAvx2(Engine&, Engine::Voice* const*, int, const CompiledLayer&, int, double,
                       Engine::VoiceOutput* const*, const ResolvedInputs&) noexcept
{
    return false;
}

} // namespace vorl::freskavi

#endif
