/*
 * Replaces the C allocation functions and the global operator new and delete forms with versions
 * that call the C library's own __libc_ entry points. Each version also counts its call on the
 * calling thread while a ScopedAllocationCounter has switched counting on. The switch and the
 * counts are thread_local, so the constructor zeroes and the destructor stops only the current
 * thread's counting. The accessors report what that thread did in between.
 */
#include "testkit/AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <new>

extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void __libc_free(void*);
extern "C" void* __libc_memalign(std::size_t, std::size_t);

namespace
{
// Per thread, so that JUCE's own background threads do not count.
thread_local bool counting = false;
thread_local std::size_t allocationCount = 0;
thread_local std::size_t freeCount = 0;

void noteAllocation()
{
    if (counting)
        ++allocationCount;
}

void noteFree(void* p)
{
    // Freeing a null pointer does nothing, so it is not counted as a free.
    if (counting && p != nullptr)
        ++freeCount;
}
} // namespace

namespace testkit
{
ScopedAllocationCounter::ScopedAllocationCounter()
{
    // Zeroed before counting starts, so earlier counts on this thread never carry into the new
    // scope.
    allocationCount = freeCount = 0;
    counting = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    counting = false;
}

std::size_t ScopedAllocationCounter::allocations() const
{
    return allocationCount;
}

std::size_t ScopedAllocationCounter::frees() const
{
    return freeCount;
}
} // namespace testkit

extern "C"
{
    void* malloc(std::size_t size)
    {
        noteAllocation();
        return __libc_malloc(size);
    }

    void* calloc(std::size_t n, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc(n, size);
    }

    void* realloc(void* p, std::size_t size)
    {
        // Every realloc counts as one allocation, whether it grows, shrinks or first creates the
        // block.
        noteAllocation();
        return __libc_realloc(p, size);
    }

    void free(void* p)
    {
        noteFree(p);
        __libc_free(p);
    }

    // Over-aligned requests (alignas(64) types, SIMD buffers) come through these.
    int posix_memalign(void** out, std::size_t alignment, std::size_t size)
    {
        // An alignment that is not a power of two, or not a multiple of the pointer size, is
        // refused with EINVAL before anything is counted; on a 64-bit target, 24 passes the first
        // test and fails the second.
        if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        noteAllocation();
        void* p = __libc_memalign(alignment, size);
        if (p == nullptr)
            return ENOMEM;
        *out = p;
        return 0;
    }

    void* aligned_alloc(std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }

    void* memalign(std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }
}

void* operator new(std::size_t size)
{
    noteAllocation();
    // A zero-byte request is served as one byte, so each call returns a distinct non-null pointer.
    if (void* p = __libc_malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    // The array forms forward to the single forms, so each new[] counts once, not twice.
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    // The nothrow forms count the attempt even when they return null.
    return __libc_malloc(size == 0 ? 1 : size);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    if (void* p = __libc_memalign(static_cast<std::size_t>(alignment), size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_memalign(static_cast<std::size_t>(alignment), size == 0 ? 1 : size);
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    return operator new(size, alignment, tag);
}

void operator delete(void* p) noexcept
{
    // Every delete form funnels here, so sized and aligned deletes each count as one free.
    noteFree(p);
    __libc_free(p);
}

void operator delete[](void* p) noexcept
{
    operator delete(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    operator delete(p);
}

void operator delete(void* p, std::align_val_t) noexcept
{
    operator delete(p);
}

void operator delete[](void* p, std::align_val_t) noexcept
{
    operator delete(p);
}

void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    operator delete(p);
}

void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    operator delete(p);
}
