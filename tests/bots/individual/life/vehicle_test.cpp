// The life step in a vehicle on the bot phase's views, the bot seated by the seat code: when it leaves a fixed gun
// and a transport, that a leave is a c_PIUse press alternating 1, 0, 1, and the tipped test.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bots/individual/small_ops.h"
#include "views.h"

namespace {

using life_test::fresh_life;
using life_test::ViewGame;

// The leave delays drawn at the first tick in the seat by `n` lives of other seeds, sorted.
std::vector<double> leave_delays(const ViewGame& g, const life::LevelTuning& tuning, uint64_t n) {
  std::vector<double> delays;
  std::vector<sim::ControlInput> out;
  for (uint64_t p = 0; p < n; ++p) {
    auto l = fresh_life(g, tuning, p);
    // The game itself does not advance here, so the lives share one view and differ only by the
    // player number in their seed. The bot must already be seated, or leave_at may hold nothing to
    // dereference.
    life::tick(*l, g.view(), out);
    delays.push_back(*l->clock.leave_at - g.view().time);
  }
  std::sort(delays.begin(), delays.end());
  return delays;
}

TEST(LifeVehicle, AFixedGunIsLeftAfterAMedianOf18SecondsOr9WithoutKeepVehicles) {
  ViewGame g;
  // The gun has to exist before seat_in, which only searches the objects already in the game.
  ASSERT_TRUE(g.make_beside("Flak38"));
  ASSERT_TRUE(g.seat_in("Flak38", 0));
  for (const auto& [keep, median] : {std::pair{true, 18.0}, std::pair{false, 9.0}}) {
    const std::vector<double> d = leave_delays(g, life::LevelTuning{.switch_a = keep}, 2001);
    // Of 2001 sorted delays, index 1000 is the exact middle. The 8 % tolerance allows 16.56 to
    // 19.44 s and 8.28 to 9.72 s, so neither case can pass for the other.
    EXPECT_NEAR(d[1000], median, median * 0.08) << "keep " << keep;
  }
  auto l = fresh_life(g);
  std::vector<sim::ControlInput> out;
  life::tick(*l, g.view(), out);
  EXPECT_TRUE(l->clock.fixed_seat);
}

TEST(LifeVehicle, ATransportIsNeverLeftByTimerWithKeepVehiclesElseAfterAMedianOf24Seconds) {
  ViewGame g;
  ASSERT_TRUE(g.seat_in("Kubelwagen", 0));
  // A delay of 1000000 s, over eleven days, stands for never.
  EXPECT_EQ(leave_delays(g, life::LevelTuning{}, 50), std::vector<double>(50, 1000000.0));
  const std::vector<double> d = leave_delays(g, life::LevelTuning{.switch_a = false}, 2001);
  EXPECT_NEAR(d[1000], 24.0, 24.0 * 0.08);
}

TEST(LifeVehicle, TheFixedGunIsLeftByItsUseAtTheDrawnTime) {
  ViewGame g;
  ASSERT_TRUE(g.make_beside("Flak38"));
  ASSERT_TRUE(g.seat_in("Flak38", 0));
  auto l = fresh_life(g);
  std::vector<sim::ControlInput> out;
  sim::BotView v = g.view();
  life::tick(*l, v, out);
  const double at = *l->clock.leave_at;
  auto presses_use = [&] {
    return std::any_of(out.begin(), out.end(), [](const sim::ControlInput& c) { return c.input == life::INPUT_USE; });
  };
  v.time = at - 0.1;
  life::tick(*l, v, out);
  EXPECT_FALSE(presses_use());
  // The drawn time itself already counts as due, while 0.1 s before it nothing is pressed.
  v.time = at;
  life::tick(*l, v, out);
  ASSERT_TRUE(presses_use());
  EXPECT_EQ(out.back().value, 1.0f);
}

TEST(LifeVehicle, LeavingPressesUseAlternating) {
  ViewGame g;
  ASSERT_TRUE(g.seat_in("Kubelwagen", 0));
  auto l = fresh_life(g);
  l->leave_vehicle = true;  // the move step's order
  std::vector<sim::ControlInput> out;
  // The same life is ticked three times on an unchanged view, so the alternation comes from state
  // kept in the life. A fresh life would begin at 1 again.
  for (const float value : {1.0f, 0.0f, 1.0f}) {
    life::tick(*l, g.view(), out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().input, life::INPUT_USE);
    EXPECT_EQ(out.back().value, value);
  }
}

TEST(LifeVehicle, ATippedVehicleIsLeft) {
  ViewGame g;
  ASSERT_TRUE(g.seat_in("Kubelwagen", 0));
  // An upright vehicle has an up height of 1. A height of 0.2 is a tilt of about 78 degrees and
  // 0.3 one of about 73, so the limit lies between them.
  for (const auto& [up, leaves] : {std::pair{0.2f, true}, std::pair{0.3f, false}}) {
    auto l = fresh_life(g);
    sim::BotView v = g.view();
    v.seat->rotation[4] = up;  // the up vector's height
    std::vector<sim::ControlInput> out;
    life::tick(*l, v, out);
    const bool used =
        std::any_of(out.begin(), out.end(), [](const sim::ControlInput& c) { return c.input == life::INPUT_USE; });
    EXPECT_EQ(used, leaves) << "up y " << up;
  }
}

}  // namespace

namespace {

TEST(LifeVehicle, ALoneBotOnTheFixedGunGetsOffByItsOwnUseAtTheDrawnTime) {
  ViewGame g;
  ASSERT_TRUE(g.make_beside("Flak38"));
  ASSERT_TRUE(g.seat_in("Flak38", 0));
  // Here the game's own controller is tested, not a separate life on a copied view. The ticks in
  // seat_in already ran it in the seat, so its leave time is drawn.
  const life::Life* l = life_test::life_of(*g.sim, g.bot);
  ASSERT_NE(l, nullptr);
  ASSERT_TRUE(l->clock.leave_at.has_value());
  const double at = *l->clock.leave_at;
  const sim::ObjectRow soldier = *g.sim->players[g.bot].soldier;
  // Stopping half a second early keeps the seated check clear of the leave itself.
  while (static_cast<double>(g.sim->tick) * g.sim->dt < at - 0.5) {
    sim::tick(*g.sim);
    ASSERT_TRUE(g.sim->control_objects[soldier].in_vehicle.has_value()) << "seated until the drawn time";
  }
  // At 30 ticks a second, 60 ticks are 2 s, so the wait ends about 1.5 s after the drawn time.
  for (int i = 0; i < 60 && g.sim->control_objects[soldier].in_vehicle; ++i) sim::tick(*g.sim);
  EXPECT_FALSE(g.sim->control_objects[soldier].in_vehicle.has_value()) << "off within 2 s of " << at;
}

}  // namespace
