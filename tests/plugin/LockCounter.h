#pragma once

// Counts the mutex locks the current thread takes while a scope is open: the
// test binary replaces pthread_mutex_lock (LockCounter.cpp) with a version
// that counts and then locks as usual. It sees every juce::CriticalSection,
// std::mutex and condition-variable wait built on a pthread mutex; spin locks
// and try-locks are not counted.
//
//     vorl::test::LockScope scope;
//     map.processMidi(midi);
//     EXPECT_EQ(scope.count(), 0);

#include <cstddef>

namespace vorl::test
{

class LockScope
{
public:
    LockScope() noexcept;

    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;

    // Mutex locks taken on this thread since the scope opened.
    std::size_t count() const noexcept;

private:
    std::size_t start;
};

} // namespace vorl::test
