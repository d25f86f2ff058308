// With the spot and fire trace switches on at its creation, a new life holds both recorders, stamped with its
// player and seed base. In a program of its own: the switches are read once a process.
#include <gtest/gtest.h>

#include "bots/individual/life.h"
#include "support/test_os.h"

TEST(LifeTraces, BothSwitchesGiveBothRecorders) {
  test_os::set_env("CORVALISK_SPOT_TRACE", "1");
  test_os::set_env("CORVALISK_FIRE_TRACE", "1");
  const auto l = life::new_life(life::LevelTuning{}, nullptr, 3, 7);
  ASSERT_TRUE(l->spot_recorder);
  ASSERT_TRUE(l->fire_recorder);
  EXPECT_EQ(l->spot_recorder->player, 3u);
  EXPECT_EQ(l->spot_recorder->seed, 7u);
  EXPECT_EQ(l->fire_recorder->player, 3u);
}
