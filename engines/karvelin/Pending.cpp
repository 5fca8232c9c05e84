// Placeholders for engine operations that are not written yet, so that the
// library links. Each goes when its real implementation lands; none of them
// makes a sound.

#include "engines/karvelin/Engine.h"

namespace vorl::karvelin
{

void Engine::process(const ValueArray& valueArray, juce::AudioBuffer<float>& output, const juce::MidiBuffer&,
                     const Transport&) noexcept
{
    values = &valueArray;
    output.clear();
}

} // namespace vorl::karvelin
