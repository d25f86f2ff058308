// A fighting bot allocates nothing once warm: a side-2 rifleman facing a side-1 soldier 60 m away on the demo
// level, his view built by the bot phase each tick, and the fighting step counted through the counting operator
// new. Without the fire trace the fighter has no recorder, so the count covers the whole path.
#include <gtest/gtest.h>

#include "bots/individual/fight.h"
#include "support/counting_new.h"
#include "../fire_game.h"

namespace {

TEST(FightAllocations, TheFightingStepAllocatesNothingOnceWarm) {
  fire_test::Game g({{sim::Side::One, 0}, {sim::Side::Two, 2}});
  const fire_test::Vec3 at = g.soldier(0).mover.body.position;
  g.soldier(1).mover.body.position = at + fire_test::Vec3{60, 0, 0};
  life::Fighter fighter = life::new_fighter(1, g.players[1]);
  ASSERT_FALSE(fighter.recorder);
  sim::BotView view;
  std::vector<sim::ControlInput> out;
  uint64_t counted = 0;
  bool fought = false;
  for (int tick = 0; tick < 900; ++tick) {
    const sim::BotView& built = g.view(1);
    std::vector<sim::PlayerView> keep = std::move(view.view_cache.list);
    view = built;
    keep.clear();
    view.view_cache.list = std::move(keep);
    view.view_cache.filled = false;
    out.clear();
    const uint64_t n = counting_new::allocations_of([&] { fought = life::fight(fighter, view, out) || fought; });
    if (tick >= 300) counted += n;
  }
  EXPECT_TRUE(fought);
  EXPECT_EQ(counted, 0u);
}

}  // namespace
