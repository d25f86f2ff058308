// A first-in first-out queue over one block of room used as a ring: pushing and popping move two positions and
// never allocate; the block is only made larger (twice over) when a push finds it full, or when the caller gives it
// room ahead. Elements are read front to back by index.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "base/rows.h"

namespace base {

template <class T>
class RingQueue {
 public:
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t capacity() const { return slots_.size(); }

  // The i-th element from the front; an index past the back stops the program.
  const T& operator[](size_t i) const {
    if (i >= size_) fail_row("queued elements", i, size_);
    return slots_[(first_ + i) % slots_.size()];
  }
  const T& front() const { return (*this)[0]; }

  void push_back(T value) {
    if (size_ == slots_.size()) reserve(slots_.empty() ? 8 : 2 * slots_.size());
    slots_[(first_ + size_) % slots_.size()] = std::move(value);
    ++size_;
  }
  void pop_front() {
    if (size_ == 0) fail("pop_front on an empty queue");
    first_ = (first_ + 1) % slots_.size();
    --size_;
  }
  void clear() {
    first_ = 0;
    size_ = 0;
  }
  // Room for n elements, the queued ones kept in their order.
  void reserve(size_t n) {
    if (n <= slots_.size()) return;
    std::vector<T> grown(n);
    for (size_t i = 0; i < size_; ++i) grown[i] = std::move(slots_[(first_ + i) % slots_.size()]);
    slots_ = std::move(grown);
    first_ = 0;
  }

  friend bool operator==(const RingQueue& a, const RingQueue& b) {
    if (a.size_ != b.size_) return false;
    for (size_t i = 0; i < a.size_; ++i) {
      if (!(a[i] == b[i])) return false;
    }
    return true;
  }

 private:
  std::vector<T> slots_;  // the ring; its size is the room
  size_t first_ = 0;      // slot of the front element [< slots_.size() once there is room]
  size_t size_ = 0;       // elements queued [<= slots_.size()]
};

}  // namespace base
