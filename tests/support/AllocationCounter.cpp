/*
 * Counts the heap allocations a thread makes while a CountAllocations object is alive on it, by
 * replacing operator new and the C allocation functions. The replacements note the call and pass
 * it on to glibc's own entry points. All counters are per thread, so other threads do not disturb
 * a measurement, and an object must be destroyed on the thread that created it.
 */
#include "tests/support/AllocationCounter.h"
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

// Counts at the C allocator, under operator new and under libraries that call malloc themselves
// (the physics library does). Sanitizer builds own malloc: counting is left out there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PURRVALE_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Clang reports its sanitizers through __has_feature. The test is nested so that compilers without
// that macro never have to parse its call form.
#define PURRVALE_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef PURRVALE_COUNT_ALLOCATIONS
#define PURRVALE_COUNT_ALLOCATIONS 1
#endif

namespace {
// Number of live counting objects on this thread; nothing is counted at zero.
thread_local int t_Depth = 0;
thread_local long t_Allocations = 0;
thread_local long t_News = 0;
// Unused where counting is left out (sanitizer builds).
[[maybe_unused]] inline void Note() {
    if (t_Depth > 0) ++t_Allocations;
}
} // namespace

namespace testing_support {
bool CountingAvailable() { return PURRVALE_COUNT_ALLOCATIONS != 0; }
CountAllocations::CountAllocations() {
    // Only the outermost object resets the totals. A nested one continues them, so its Count()
    // includes what was allocated before it began.
    if (t_Depth++ == 0) t_Allocations = t_News = 0;
}
CountAllocations::~CountAllocations() { --t_Depth; }
long CountAllocations::Count() const { return t_Allocations; }
long CountAllocations::NewCount() const { return t_News; }
} // namespace testing_support

#if PURRVALE_COUNT_ALLOCATIONS
// Not inlined: GCC would otherwise see free() paired with operator new at each call site.
__attribute__((noinline)) void* operator new(std::size_t size) {
    // The malloc below is counted as well, so one new adds one to both totals.
    if (t_Depth > 0) ++t_News;
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the single form, which does the counting, so an array counts once.
__attribute__((noinline)) void* operator new[](std::size_t size) { return operator new(size); }
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

void* malloc(std::size_t size) noexcept {
    Note();
    // Calling malloc here would re-enter this function without end.
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    Note();
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept {
    // Each call counts as one allocation, even if the block only shrinks or stays in place.
    Note();
    return __libc_realloc(p, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    Note();
    return __libc_memalign(alignment, size);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
    Note();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    // Refused requests are not counted. An alignment of 24 passes the first test with 8-byte
    // pointers, but 24 & 23 is 16, so it is no power of two.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    Note();
    void* p = __libc_memalign(alignment, size);
    // Failure is reported through the return value, and *out keeps its old content.
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}
#endif
