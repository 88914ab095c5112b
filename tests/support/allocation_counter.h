// Counts global allocations, and fails them on request. A test program that links
// drox_allocation_counter has its global operator new replaced (on Linux for the shared
// libraries it loads too; a Windows DLL keeps its own); these read the counts.
#pragma once

// Every allocation of the program so far, on any thread.
long AllocationsInProgram();
// Allocations made so far by the calling thread.
long AllocationsOnThisThread();
// While one lives, the calling thread's allocations fail: new throws std::bad_alloc and the
// nothrow forms answer null.
class FailingAllocations {
public:
    FailingAllocations();
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};
