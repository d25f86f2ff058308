// The published SplitMix64 generator, written out independently of the bots' stream, as the reference the tests
// count draws against.
#pragma once

#include <cstdint>

namespace fire_test {

struct Reference {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
  }
  float uniform() { return static_cast<float>(next() >> 40) * 0x1p-24f; }
  void skip(int draws) {
    for (int i = 0; i < draws; ++i) next();
  }
};

}  // namespace fire_test

namespace fire_test {

// A stream state whose next draw has exactly the given top 24 bits (0 or 0xFFFFFF): the search walks states from
// `from` until the mixed value matches, so the result is fixed.
inline uint64_t state_before_draw(uint32_t top24, uint64_t from = 0) {
  for (uint64_t x = from;; ++x) {
    uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    z ^= z >> 31;
    if ((z >> 40) == top24) return x - 0x9e3779b97f4a7c15;
  }
}

}  // namespace fire_test
