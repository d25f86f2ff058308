// The weapons' fixed random table: the first 1024 outputs of the classic 214013/2531011 congruential generator
// started from 1, then a 0. Built once behind a static initialiser; never changed afterwards.
#include "sim/firearms/random.h"

namespace firearms {
namespace {

std::array<int32_t, RAND_TABLE_SIZE> build_table() {
  std::array<int32_t, RAND_TABLE_SIZE> table{};
  uint32_t x = 1;
  for (size_t i = 0; i + 1 < RAND_TABLE_SIZE; ++i) {
    x = x * 214013u + 2531011u;
    table[i] = static_cast<int32_t>((x >> 16) & 0x7fffu);
  }
  table[RAND_TABLE_SIZE - 1] = 0;
  return table;
}

}  // namespace

const std::array<int32_t, RAND_TABLE_SIZE>& rand_table() {
  static const std::array<int32_t, RAND_TABLE_SIZE> table = build_table();
  return table;
}

}  // namespace firearms
