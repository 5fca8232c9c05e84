#pragma once

// Counts heap allocations made by the current thread while a scope is open.
// The global operator new and malloc-family replacements live in the .cpp, so
// any test binary that uses this header counts every allocation, including
// those made inside JUCE and the standard library.
//
//     vorl::test::AllocationScope scope;
//     engine.process(...);
//     EXPECT_EQ(scope.count(), 0);

#include <cstddef>

namespace vorl::test
{

class AllocationScope
{
public:
    AllocationScope() noexcept;
    ~AllocationScope();

    AllocationScope(const AllocationScope&) = delete;
    AllocationScope& operator=(const AllocationScope&) = delete;

    // Allocations (new, new[], malloc, calloc, realloc) made on this thread
    // since the scope opened.
    std::size_t count() const noexcept;

private:
    std::size_t start;
    bool wasCounting;
};

} // namespace vorl::test
