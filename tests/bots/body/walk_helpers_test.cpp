// The walking body's helpers: the input edit of the climbing step and the log-normal waiting time, pinned to the
// SplitMix64 stream's known first outputs from state 0.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "bots/body/walk_helpers.h"

namespace walker {
namespace {

TEST(WalkHelpers, ThrottleAndMouseLookXAreDropped) {
  std::vector<sim::ControlInput> inputs = {{0, 1}, {3, 1}, {4, 0.5f}, {10, 1}, {3, -1}, {5, 2}};
  drop_move_inputs(inputs);
  ASSERT_EQ(inputs.size(), 3u);
  EXPECT_EQ(inputs[0].input, 0u);
  EXPECT_EQ(inputs[1].input, 10u);
  EXPECT_EQ(inputs[2].input, 5u);
}

TEST(WalkHelpers, LogNormalDrawsTwoFromTheStream) {
  // SplitMix64 from state 0 gives 0xe220a8397b1dcdaf, then 0x6e789e6aa1b965f4.
  EXPECT_EQ(uniform_at(STREAM_INCREMENT), float(0xe220a8397b1dcdafull >> 40) * 0x1p-24f);
  EXPECT_EQ(uniform_at(2 * STREAM_INCREMENT), float(0x6e789e6aa1b965f4ull >> 40) * 0x1p-24f);
  uint64_t stream = 0;
  const float t = log_normal(stream, 5, 0.6f);
  EXPECT_EQ(stream, 2 * STREAM_INCREMENT);
  const double u1 = double(0xe220a8397b1dcdafull >> 40) / 16777216.0;
  const double u2 = double(0x6e789e6aa1b965f4ull >> 40) / 16777216.0;
  EXPECT_NEAR(t, 5 * std::exp(0.6 * std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2)), 1e-5);
  EXPECT_NE(log_normal(stream, 5, 0.6f), t) << "the next draw moves on";
  EXPECT_EQ(log_normal(stream, 5, 0.0f), 5.0f) << "no spread: the median";
}

}  // namespace
}  // namespace walker
