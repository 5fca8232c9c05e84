// One temporary home and one kit stage for every controls test.

#include "support/UiEnvironment.h"

namespace
{
[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new vorl::test::UiEnvironment);
} // namespace
