#include "tests/support/AllocationCounter.h"
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define PURRVALE_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PURRVALE_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef PURRVALE_COUNT_ALLOCATIONS
#define PURRVALE_COUNT_ALLOCATIONS 1
#endif

namespace {
thread_local int t_Depth = 0;
thread_local long t_Allocations = 0;
} // namespace

namespace testing_support {
bool CountingAvailable() { return PURRVALE_COUNT_ALLOCATIONS != 0; }
CountAllocations::CountAllocations() {
    if (t_Depth++ == 0) t_Allocations = 0;
}
CountAllocations::~CountAllocations() { --t_Depth; }
long CountAllocations::Count() const { return t_Allocations; }
} // namespace testing_support

#if PURRVALE_COUNT_ALLOCATIONS
// Not inlined: GCC would otherwise see free() paired with operator new at each call site.
__attribute__((noinline)) void* operator new(std::size_t size) {
    if (t_Depth > 0) ++t_Allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t size) { return operator new(size); }
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif
