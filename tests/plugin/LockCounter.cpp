// The counting pthread_mutex_lock. The real function is looked up once,
// before main runs, and on first use should a lock come even earlier.

#include "LockCounter.h"

#include <atomic>
#include <dlfcn.h>
#include <pthread.h>

namespace
{
using MutexLock = int (*)(pthread_mutex_t*);

thread_local std::size_t locksTaken = 0;
std::atomic<MutexLock> realLock{nullptr};

MutexLock lookUpRealLock() noexcept
{
    auto fn = realLock.load(std::memory_order_acquire);
    if (fn == nullptr)
    {
        fn = reinterpret_cast<MutexLock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
        realLock.store(fn, std::memory_order_release);
    }
    return fn;
}

[[maybe_unused]] const MutexLock resolvedAtStart = lookUpRealLock();
} // namespace

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    ++locksTaken;
    return lookUpRealLock()(mutex);
}

namespace vorl::test
{

LockScope::LockScope() noexcept : start(locksTaken) {}

std::size_t LockScope::count() const noexcept
{
    return locksTaken - start;
}

} // namespace vorl::test
