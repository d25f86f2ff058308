// With the spot and fire trace switches on, a new life holds both recorders.
#include <gtest/gtest.h>

#include <cstdlib>

#include "bots/individual/life.h"

TEST(LifeTraces, BothSwitchesGiveBothRecorders) {
  setenv("CORVALISK_SPOT_TRACE", "1", 1);
  setenv("CORVALISK_FIRE_TRACE", "1", 1);
  const auto l = life::new_life(life::LevelTuning{}, nullptr, 3, 0);
  EXPECT_TRUE(l->spot_recorder);
  EXPECT_TRUE(l->fire_recorder);
}
