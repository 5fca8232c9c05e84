/*
 * Checks that the scope counts the two heap allocations made while it lives, not the earlier
 * vector's.
 */
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(AllocationScope, CountsOnlyInsideTheScope)
{
    std::vector<int> before(16);
    vorl::test::AllocationScope scope;
    EXPECT_EQ(scope.count(), 0u);
    auto p = std::make_unique<int>(3);
    std::vector<float> v(100);
    EXPECT_EQ(scope.count(), 2u);
}
