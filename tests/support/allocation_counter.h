// Counts global allocations. A test program that links drox_allocation_counter has its
// global operator new replaced; these read the counts.
#pragma once

// Every allocation of the program so far, on any thread.
long AllocationsInProgram();
// Allocations made so far by the calling thread.
long AllocationsOnThisThread();
