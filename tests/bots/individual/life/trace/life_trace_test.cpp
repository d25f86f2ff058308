// With the spot and fire trace switches on at its creation, a new life holds both recorders, stamped with its
// player and seed base; a suppressing bot prints its cover line on whole seconds, before it notes the rounds it
// saw. In a program of its own: the switches are read once a process.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "../views.h"
#include "bots/individual/life.h"
#include "support/test_os.h"

namespace {

// Every case sets all three before the first read, whichever runs first.
void switches_on() {
  test_os::set_env("CORVALISK_SPOT_TRACE", "1");
  test_os::set_env("CORVALISK_FIRE_TRACE", "1");
  test_os::set_env("CORVALISK_COVER_TRACE", "1");
}

}  // namespace

TEST(LifeTraces, BothSwitchesGiveBothRecorders) {
  switches_on();
  const auto l = life::new_life(life::LevelTuning{}, nullptr, 3, 7);
  ASSERT_TRUE(l->spot_recorder);
  ASSERT_TRUE(l->fire_recorder);
  EXPECT_EQ(l->spot_recorder->player, 3u);
  EXPECT_EQ(l->spot_recorder->seed, 7u);
  EXPECT_EQ(l->fire_recorder->player, 3u);
}

TEST(LifeTraces, ASuppressingBotPrintsTheCoverLineOnWholeSeconds) {
  switches_on();
  life_test::ViewGame g;
  sim::BotView v = g.view();
  auto l = life_test::fresh_life(g, life::LevelTuning{}, 9);
  // The move step's suppress point and a spot the bot stands on.
  l->combat_spots = true;
  l->suppress_point = sim::Vec3{v.position.x + 30.7f, -2.5f, v.position.z + 40.2f};
  l->spot = life::CombatSpot{.label = "firing", .choice = tactics::TpsChoice{.spot = v.position}};
  v.time = 2.0;
  v.rounds = 12;
  std::vector<sim::ControlInput> out;
  testing::internal::CaptureStderr();
  life::tick(*l, v, out);
  v.time = 2.0 + 1.0 / 30;
  life::tick(*l, v, out);
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(l->activity, "suppressing");
  const std::string line = fmt::format("cover: t=2 player 9 suppresses at [{}, -2, {}], 12 rounds of 0\n",
                                       static_cast<int64_t>(v.position.x + 30.7f),
                                       static_cast<int64_t>(v.position.z + 40.2f));
  EXPECT_NE(printed.find(line), std::string::npos) << printed;
  EXPECT_EQ(printed.find("cover:"), printed.rfind("cover:")) << "once a second";
}
