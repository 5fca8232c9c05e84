// One message manager and one temporary home for the whole test binary
// (support/JuceEnvironment.h); tests that look at the home's files make a
// fresh one of their own (TempHome.h).

#include "support/JuceEnvironment.h"

namespace
{
[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new vorl::test::JuceEnvironment);
} // namespace
