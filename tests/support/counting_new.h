// The counting operator new of the allocation-count programs (counting_new.cpp, linked into each of them): while
// `counting` is set, every allocation the program makes adds one to `allocations`.
#pragma once

#include <cstdint>

namespace counting_new {
extern bool counting;
extern uint64_t allocations;
}  // namespace counting_new

namespace counting_new {

// Runs `work` with the count on and gives the allocations it made.
template <class Work>
uint64_t allocations_of(Work&& work) {
  allocations = 0;
  counting = true;
  work();
  counting = false;
  return allocations;
}

}  // namespace counting_new
