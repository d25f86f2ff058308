// A vehicle's list of seat indices as the bots' views hold it: up to 16 seats in place, more on the heap. A kept
// list of views that is written over tick after tick, and shortened and lengthened as objects come and go, so
// never allocates for its seats: a view made anew at the list's end has its room with it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace bot_api {

class SeatList {
 public:
  using value_type = uint64_t;
  using iterator = const uint64_t*;
  using const_iterator = const uint64_t*;
  static constexpr size_t IN_PLACE = 16;

  SeatList() = default;
  SeatList(std::initializer_list<uint64_t> seats) { assign(seats.begin(), seats.end()); }
  SeatList(const std::vector<uint64_t>& seats) { assign(seats.begin(), seats.end()); }  // NOLINT: a list's copy

  template <class It>
  void assign(It first, It last) {
    clear();
    for (; first != last; ++first) push_back(*first);
  }
  void push_back(uint64_t seat) {
    if (count_ < IN_PLACE) {
      in_place_[count_] = seat;
    } else {
      if (count_ == IN_PLACE) spilled_.assign(in_place_.begin(), in_place_.end());
      spilled_.push_back(seat);
    }
    ++count_;
  }
  void clear() {
    count_ = 0;
    spilled_.clear();
  }
  // Shortens the list, or lengthens it with seat 0.
  void resize(size_t n) {
    if (n <= count_) {
      if (n <= IN_PLACE && count_ > IN_PLACE) std::copy_n(spilled_.begin(), n, in_place_.begin());
      if (n <= IN_PLACE) spilled_.clear(); else spilled_.resize(n);
      count_ = n;
      return;
    }
    while (count_ < n) push_back(0);
  }

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const uint64_t* data() const { return count_ > IN_PLACE ? spilled_.data() : in_place_.data(); }
  const uint64_t* begin() const { return data(); }
  const uint64_t* end() const { return data() + count_; }
  uint64_t operator[](size_t i) const { return data()[i]; }
  uint64_t front() const { return data()[0]; }
  uint64_t back() const { return data()[count_ - 1]; }
  operator std::span<const uint64_t>() const { return {data(), count_}; }

  friend bool operator==(const SeatList& a, const SeatList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const SeatList& a, const std::vector<uint64_t>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  std::array<uint64_t, IN_PLACE> in_place_{};
  std::vector<uint64_t> spilled_;  // every seat once there are more than IN_PLACE
  size_t count_ = 0;
};

}  // namespace bot_api
