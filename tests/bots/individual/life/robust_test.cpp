// What stops nothing: views whose numbers are not numbers, a bot's soldier removed in its tick, and a round
// restart under lone bots.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "game/round_start.h"
#include "views.h"

namespace {

using life_test::fresh_life;
using life_test::ViewGame;

TEST(LifeRobust, ViewsOfNotANumberOnlyGiveInputs) {
  ViewGame g;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto l = fresh_life(g);
  std::vector<sim::ControlInput> out;
  for (int k = 0; k < 4; ++k) {
    sim::BotView v = g.view();
    if (k & 1) v.position = {nan, nan, nan};
    if (k & 2) v.velocity = {nan, nan, nan};
    v.eye = v.position;
    v.time = k == 3 ? std::numeric_limits<double>::quiet_NaN() : v.time + k;
    life::tick(*l, v, out);
  }
  EXPECT_EQ(l->started, 1u);
}

TEST(LifeRobust, ARemovedSoldierAndARoundRestartStopNothing) {
  ViewGame g;
  sim::Sim& s = *g.sim;
  s.control_objects[*s.players[g.bot].soldier].removed = true;  // as the damage rules remove a wreck's crew
  for (int i = 0; i < 60; ++i) sim::tick(s);
  sim::start_round(s);
  for (int i = 0; i < 600; ++i) sim::tick(s);
  size_t lives = 0;
  for (const auto& [row, controller] : s.controllers) lives += dynamic_cast<life::Life*>(controller.get()) ? 1 : 0;
  EXPECT_GT(lives, 0u) << "the lone bots play on after the restart";
}

}  // namespace
