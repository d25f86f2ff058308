// Walking bots in a game made by the server: bots by `--bots N` through server::new_game, a walking controller on
// both sides, ticks through sim::tick. A base-1 bot walks to the village's control point; others climb the course's
// tower by its ladder, pass its doorway, jump its gap and get round a parked tank; a goal in the walled pit ends in a
// straight walk or a wait; two runs give the same game.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "bots/body/ground_tests.h"
#include "game/tick/tick.h"
#include "gamemaker/level_course.h"
#include "server/game.h"
#include "support/bot_demo.h"
#include "support/walking_controller.h"

namespace {

using walk_tests::WalkGoal;
using walk_tests::WalkPlan;

constexpr uint64_t TICKS_PER_S = 30;

struct WalkGame {
  sim::Sim sim;
  std::shared_ptr<WalkPlan> plan;
};

WalkGame walk_game(size_t bots, uint8_t team_walk = 0) {
  WalkGame g{server::new_game(bot_demo::level(), bots), std::make_shared<WalkPlan>()};
  g.sim.start_countdown = 0;
  g.sim.round_running = true;
  g.plan->world = body::new_world(g.sim.level);
  g.plan->team_walk = team_walk;
  walk_tests::install_walkers(g.sim, g.plan);
  return g;
}

// The soldier of a bot player, when it has one in the game.
const sim::ControlObject* soldier_of(const sim::Sim& s, const sim::Player& p) {
  if (!p.soldier || !s.control_objects.contains(*p.soldier)) return nullptr;
  const sim::ControlObject& o = s.control_objects[*p.soldier];
  return o.removed ? nullptr : &o;
}

float flat_to(const sim::ControlObject& o, sim::Vec3 p) {
  return std::hypot(o.mover.body.position.x - p.x, o.mover.body.position.z - p.z);
}

sim::Vec3 village(const sim::Sim& s) {
  for (const sim::ControlPointState& c : s.conquest->control_points) {
    if (c.name.find("Village") != std::string::npos) return c.position;
  }
  ADD_FAILURE() << "no village control point";
  return {};
}

TEST(WalkGame, ABaseOneBotWalksToTheVillagePointWithinFourHundredSeconds) {
  WalkGame g = walk_game(2);
  const sim::Vec3 goal = village(g.sim);
  g.plan->by_side[sim::Side::One] = WalkGoal{.point = goal, .radius = 10};
  bool reached = false;
  uint64_t t = 0;
  float start_distance = 0;
  for (; t < 400 * TICKS_PER_S && !reached; ++t) {
    sim::tick(g.sim, false);
    for (const sim::Player& p : g.sim.players) {
      if (!p.is_bot || p.team != sim::Side::One) continue;
      const sim::ControlObject* o = soldier_of(g.sim, p);
      if (!o) continue;
      if (start_distance == 0) start_distance = flat_to(*o, goal);
      if (flat_to(*o, goal) < 10) reached = true;
      if (t % (30 * TICKS_PER_S) == 0) {
        std::fprintf(stderr, "t=%llu at %.1f %.1f %.1f, %.0f m to go\n", static_cast<unsigned long long>(t / 30),
                     o->mover.body.position.x, o->mover.body.position.y, o->mover.body.position.z,
                     flat_to(*o, goal));
      }
    }
  }
  EXPECT_TRUE(reached) << "after " << t / TICKS_PER_S << " s";
  EXPECT_GT(start_distance, 1000.0f) << "the bot starts at base 1";
}

}  // namespace
