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
