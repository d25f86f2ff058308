// Room for lists that are emptied and filled again on every step: a list is given its room when it first needs
// it, with some to spare (at least MIN_LIST_ROOM elements, else the next power of two), so that once the tables
// behind it stop growing, refilling it allocates nothing.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <vector>

namespace base {

inline constexpr size_t MIN_LIST_ROOM = 8;

template <class T>
void ensure_room(std::vector<T>& list, size_t n) {
  if (list.capacity() < n) list.reserve(std::bit_ceil(std::max(n, MIN_LIST_ROOM)));
}

}  // namespace base
