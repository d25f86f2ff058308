// The process-wide switch record: many threads race for the first read and all get the one record, read from
// the environment as it stood then; later changes to the environment change nothing. This binary's only test,
// so nothing reads the record before the race.
#include "sim/env_switches.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <latch>
#include <thread>
#include <vector>

#include "support/test_os.h"

namespace {

TEST(EnvSwitchesOnce, RacingFirstReadersShareOneRecordThatNeverChanges) {
  ASSERT_TRUE(test_os::set_env("CORVALISK_BOTS_ME", "+42"));
  ASSERT_TRUE(test_os::set_env("CORVALISK_NAVGEN", "0"));
  ASSERT_TRUE(test_os::unset_env("CORVALISK_BOTS_TRACE"));

  constexpr int THREADS = 32;
  std::latch start(THREADS);
  std::vector<const sim::EnvSwitches*> seen(THREADS);
  std::vector<std::thread> threads;
  for (int i = 0; i < THREADS; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      seen[i] = &sim::env_switches();
    });
  }
  for (std::thread& t : threads) t.join();

  for (const sim::EnvSwitches* s : seen) EXPECT_EQ(s, seen[0]);
  EXPECT_EQ(seen[0]->bots_me, 42u);
  EXPECT_FALSE(seen[0]->navgen);
  EXPECT_FALSE(seen[0]->bots_trace);

  // The environment after the first read is not looked at again.
  ASSERT_TRUE(test_os::set_env("CORVALISK_BOTS_ME", "7"));
  ASSERT_TRUE(test_os::set_env("CORVALISK_BOTS_TRACE", ""));
  ASSERT_TRUE(test_os::unset_env("CORVALISK_NAVGEN"));
  const sim::EnvSwitches& later = sim::env_switches();
  EXPECT_EQ(&later, seen[0]);
  EXPECT_EQ(later.bots_me, 42u);
  EXPECT_FALSE(later.bots_trace);
  EXPECT_FALSE(later.navgen);
  // A fresh read does see the new environment; the shared record does not.
  EXPECT_EQ(sim::read_env_switches().bots_me, 7u);
  EXPECT_TRUE(sim::read_env_switches().bots_trace);
}

}  // namespace
