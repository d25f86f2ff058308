// The program's operator new and delete over malloc and free, counting the allocations made while `counting` is
// set. Kept apart from the tests so that no caller sees these definitions inlined.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "counting_new.h"

namespace counting_new {
bool counting = false;
uint64_t allocations = 0;
}  // namespace counting_new

void* operator new(std::size_t n) {
  if (counting_new::counting) ++counting_new::allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (counting_new::counting) ++counting_new::allocations;
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return ::operator new(n, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
