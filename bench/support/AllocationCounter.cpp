/*
 * Replaces the global operator new and delete so that requests through them bump one shared
 * counter; frees leave it alone, so the difference between two readings is the requests made in
 * between.
 */
#include "support/AllocationCounter.h"
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> g_Allocations{0};
}

// Relaxed order is enough: the count is only a tally and publishes no other data between threads.
uint64_t bench::AllocationCount() { return g_Allocations.load(std::memory_order_relaxed); }

void* operator new(std::size_t size) {
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhausted memory here, so an empty request
    // takes one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Forwards without counting, so an array adds one, not two.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, std::align_val_t align) {
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    size_t a = static_cast<size_t>(align);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at
    // 16 give 35 / 16 * 16 = 32.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
// Blocks from malloc and aligned_alloc both go back through free, so every delete form can share
// it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
