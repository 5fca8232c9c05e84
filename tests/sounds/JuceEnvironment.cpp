// One message manager and one temporary home for the whole test binary
// (support/JuceEnvironment.h): the sound tests play the factory sounds
// through the processor, whose parameter tree and timer need one.

#include "support/JuceEnvironment.h"

namespace
{
[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new vorl::test::JuceEnvironment);
} // namespace
