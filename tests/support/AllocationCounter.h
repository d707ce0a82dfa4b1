// Counts heap allocations made on the calling thread inside a scope, for tests that a path allocates nothing.
// Each test program links one replacement of the global allocator (tests/support/AllocationCounter.cpp);
// under the address sanitizer it is left out and CountingAvailable() is false.
#pragma once

namespace testing_support {

bool CountingAvailable();

class CountAllocations {
public:
    CountAllocations();
    ~CountAllocations();
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;
    /// Allocations on this thread since the scope began, at the C allocator (everything, libraries included).
    long Count() const;
    /// Only the program's own operator new (what C++ code allocates; a driver's malloc is not in it).
    long NewCount() const;
};

} // namespace testing_support
