// The fixed-rate loop's schedule on a fake clock: steps on time, at most five per wake after a stall with the rest
// dropped, the step limit, and the status line every 30 s.
#include "server/endpoint.h"

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

namespace {

struct FakeTime {
  double now = 100.0;
  std::vector<double> stalls;  // seconds the next steps take, one per step
  uint64_t steps = 0, idles = 0, statuses = 0;
  std::map<double, uint64_t> steps_at;  // steps run at one clock reading: one wake without a sleep
};

udp::Clock clock_of(FakeTime& t) {
  return udp::Clock{.now = [&t] { return t.now; }, .sleep = [&t](double s) { t.now += std::max(s, 1e-6); }};  // a real sleep always passes some time
}

udp::LoopHooks hooks_of(FakeTime& t) {
  return udp::LoopHooks{
      .step = [&t] {
        ++t.steps;
        ++t.steps_at[t.now];
        if (!t.stalls.empty()) {
          t.now += t.stalls.front();
          t.stalls.erase(t.stalls.begin());
        }
      },
      .idle = [&t] { ++t.idles; },
      .status = [&t] { ++t.statuses; }};
}

TEST(Schedule, ALimitOfZeroReturnsBeforeTheFirstStep) {
  FakeTime t;
  udp::run_schedule(clock_of(t), 0, hooks_of(t));
  EXPECT_EQ(t.steps, 0u);
  EXPECT_EQ(t.now, 100.0);
}

TEST(Schedule, OneSecondRunsThirtyStepsOnTimeWithIdleDrainsBetween) {
  FakeTime t;
  udp::run_schedule(clock_of(t), 30, hooks_of(t));
  EXPECT_EQ(t.steps, 30u);
  EXPECT_NEAR(t.now - 100.0, 1.0, 0.006);
  EXPECT_GE(t.idles, 30u * 6);  // slices of at most 5 ms
}

TEST(Schedule, AStallRunsAtMostFiveStepsAndDropsTheRest) {
  FakeTime t;
  t.stalls = {0.0, 1.0};  // the second step takes a whole second: 30 steps fall due at once
  udp::run_schedule(clock_of(t), 60, hooks_of(t));
  uint64_t most = 0;
  for (auto [at, n] : t.steps_at) most = std::max(most, n);
  EXPECT_EQ(most, 5u);
  // 60 steps came due in about 2 s, but the ones the stall dropped were never made up.
  EXPECT_LT(t.steps, 60u - 20u);
  EXPECT_NEAR(t.now - 100.0, 2.0, 0.04);
}

TEST(Schedule, TheStatusLineComesAboutEveryThirtySeconds) {
  FakeTime t;
  udp::run_schedule(clock_of(t), 30 * 95, hooks_of(t));
  EXPECT_EQ(t.statuses, 3u);
}

}  // namespace
