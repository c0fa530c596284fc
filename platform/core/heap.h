// The heap's inner controls, for tests: the heap itself is declared in
// <daycount/platform/system.h>.
#pragma once

#include <cstddef>

// The most bytes the heap may hand out at once (SIZE_MAX: no limit).
void mem_set_limit(size_t bytes);
// The bytes handed out and not yet returned.
size_t mem_in_use();
// (Both in the test-only library, test_hooks.cpp.)  What they set and read
// (heap.cpp):
extern size_t dc_heap_limit;
extern size_t dc_heap_in_use;
