#pragma once

#include <cstddef>

namespace testkit
{
/** Counts heap allocations and frees made by the current thread while an instance lives.
    Works in a test executable that links AllocationCounter.cpp, which replaces the global
    operator new/delete (plain and over-aligned), malloc/free and the aligned C allocators. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    std::size_t allocations() const;
    std::size_t frees() const;

    ScopedAllocationCounter(const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator=(const ScopedAllocationCounter&) = delete;
};
} // namespace testkit
