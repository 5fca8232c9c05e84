/*
 * Replaces the global operator new and delete for the whole program, so that allocations can be
 * counted without changing the code that makes them. Each new below notes itself before taking
 * memory from the C heap, and the note counts only while a scope is open on the same thread.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// The total only grows; a scope measures by difference. Being per thread, it ignores what other
// threads allocate.
thread_local std::size_t allocations = 0;
thread_local bool counting = false;

inline void noteAllocation() noexcept
{
    if (counting)
        ++allocations;
}

void* allocateOrThrow(std::size_t size)
{
    noteAllocation();
    // malloc(0) may return null, which would look like a failure, so an empty request takes one
    // byte.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    const auto align = static_cast<std::size_t>(alignment);
    // Rounds up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at 32 become
    // 128.
    const std::size_t rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
    if (void* p = std::aligned_alloc(align, rounded))
        return p;
    throw std::bad_alloc();
}
} // namespace

namespace vorl::test
{

// The old flag is saved before counting is switched on, so closing an inner scope leaves an outer
// one counting.
AllocationScope::AllocationScope() noexcept : start(allocations), wasCounting(counting)
{
    counting = true;
}

AllocationScope::~AllocationScope()
{
    counting = wasCounting;
}

std::size_t AllocationScope::count() const noexcept
{
    return allocations - start;
}

} // namespace vorl::test

void* operator new(std::size_t size)
{
    return allocateOrThrow(size);
}

void* operator new[](std::size_t size)
{
    return allocateOrThrow(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // These forms report failure by returning null, and a failed attempt is counted too.
    noteAllocation();
    return std::malloc(size == 0 ? 1 : size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return std::malloc(size == 0 ? 1 : size);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocateAligned(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocateAligned(size, alignment);
}

// Memory from malloc and aligned_alloc alike goes back through free, so every delete form ignores
// size and alignment.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
