// Walking bots in a game made by the server: bots by `--bots N` through server::new_game, a walking controller on
// both sides, ticks through sim::tick. A base-1 bot walks to the village's control point; others climb the course's
// tower by its ladder, pass its doorway, jump its gap and get round a parked tank; a goal in the walled pit ends in a
// straight walk or a wait; two runs give the same game.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include "bots/attach/stand_in.h"
#include "bots/body/ground_tests.h"
#include "bots/body/mesh_graph.h"
#include "game/tick/tick.h"
#include "gamemaker/level_course.h"
#include "gamemaker/level_world.h"
#include "server/game.h"
#include "support/bot_demo.h"
#include "support/walking_controller.h"
#include "support/sim_digest.h"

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
  g.plan->world = bots::shared_world(*g.sim.factories.at(sim::Side::One));  // the world attach_bots built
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
  g.plan->by_side[sim::Side::One] = {WalkGoal{.point = goal, .radius = 10}};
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


// A point of the walking course in the world: its frame's origin stands on the ground at DEMO_COURSE.
sim::Vec3 course(float x, float y, float z) {
  const gamemaker::DemoMeshPlacement& c = gamemaker::DEMO_COURSE;
  const double ground = gamemaker::placed_height_m(gamemaker::DEMO_LEVEL_TERRAIN, c);
  return {static_cast<float>(c.x_m) + x, static_cast<float>(ground) + y, static_cast<float>(c.z_m) + z};
}

// The first side-1 bot's soldier after each tick, handed to `watch` until it answers true or the time runs out;
// true when it answered true.
template <class Watch>
bool follow(WalkGame& g, double seconds, Watch watch) {
  const auto ticks = static_cast<uint64_t>(seconds * TICKS_PER_S);
  const bool trace = std::getenv("WALK_TRACE") != nullptr;
  if (trace) g.plan->watch = true;
  for (uint64_t t = 0; t < ticks; ++t) {
    sim::tick(g.sim, false);
    for (uint64_t r = 0; r < g.sim.players.size(); ++r) {
      const sim::Player& p = g.sim.players[sim::PlayerRow(r)];
      if (!p.is_bot || p.team != sim::Side::One) continue;
      const sim::ControlObject* o = soldier_of(g.sim, p);
      if (trace && o && t % 15 == 0) {
        const sim::Vec3 c = course(0, 0, 0);
        const walker::WalkerState& w = g.plan->seen[r];
        std::fprintf(stderr, "t=%.1f local %.2f %.2f %.2f ladder %u way %zu", g.sim.time,
                     o->mover.body.position.x - c.x, o->mover.body.position.y - 1 - c.y,
                     o->mover.body.position.z - c.z, o->soldier_anim->on_ladder, w.way.size());
        for (size_t i = 0; i < w.way.size() && i < 4; ++i) {
          std::fprintf(stderr, " (%.1f %.1f %.1f)", w.way[i][0] - c.x, w.way[i][1] - c.y, w.way[i][2] - c.z);
        }
        std::fprintf(stderr, " wake %.1f hold %.1f dead %zu\n", w.wake_at, w.hold_until, w.dead_ends.size());
      }
      if (o && watch(*o, g.sim.time)) return true;
      break;
    }
  }
  return false;
}

float feet(const sim::ControlObject& o) { return o.mover.body.position.y - 1.0f; }
bool inside_x(const sim::ControlObject& o, float lo, float hi) {
  const float x = o.mover.body.position.x - static_cast<float>(gamemaker::DEMO_COURSE.x_m);
  return x >= lo && x <= hi;
}

// West of the course first, so that every bot comes to it from the same side.
WalkGoal before_course() { return WalkGoal{.point = course(-12, 0, 2), .radius = 3}; }

// The goal on the tower's top lands on its roof (the tower is closed, so no floor lies inside it) and the way
// climbs the ladder, an object of its own whose frame the climber hangs off.
TEST(WalkGame, ABotClimbsTheTowerByItsLadder) {
  WalkGame g = walk_game(2);
  const sim::Vec3 top = course(2, gamemaker::COURSE_TOWER_TOP_M, 2);
  g.plan->by_side[sim::Side::One] = {before_course(), WalkGoal{.point = top, .radius = 1.5f}};
  bool climbed = false;
  const bool on_top = follow(g, 400, [&](const sim::ControlObject& o, double) {
    climbed = climbed || o.soldier_anim->on_ladder == 1;
    return climbed && inside_x(o, 0.3f, 3.7f) && std::fabs(feet(o) - top.y) < 0.4f && o.soldier_anim->on_ladder == 0;
  });
  EXPECT_TRUE(climbed) << "on the ladder on the way";
  EXPECT_TRUE(on_top) << "feet on the tower's top";
}

TEST(WalkGame, ABotPassesTheDoorwayToAPointBehindTheWall) {
  WalkGame g = walk_game(2);
  const float door_z = (gamemaker::COURSE_DOOR.min.z + gamemaker::COURSE_DOOR.max.z) / 2;
  const sim::Vec3 behind = course(gamemaker::COURSE_WALL_X_M + 2.5f, 0.4f, door_z);
  g.plan->by_side[sim::Side::One] = {WalkGoal{.point = course(gamemaker::COURSE_WALL_X_M - 3, 0.4f, door_z),
                                              .radius = 2},
                                     WalkGoal{.point = behind, .radius = 1.5f}};
  bool through = false;
  float last_x = 0;
  const bool arrived = follow(g, 400, [&](const sim::ControlObject& o, double) {
    const float x = o.mover.body.position.x - static_cast<float>(gamemaker::DEMO_COURSE.x_m);
    const float z = o.mover.body.position.z - static_cast<float>(gamemaker::DEMO_COURSE.z_m);
    const float wall = gamemaker::COURSE_WALL_X_M + 0.1f;
    if (last_x != 0 && last_x < wall && x >= wall && z > gamemaker::COURSE_DOOR.min.z &&
        z < gamemaker::COURSE_DOOR.max.z) {
      through = true;
    }
    last_x = x;
    return through && std::hypot(o.mover.body.position.x - behind.x, o.mover.body.position.z - behind.z) < 1.5f;
  });
  EXPECT_TRUE(through) << "crossed the wall's line in the doorway";
  EXPECT_TRUE(arrived);
}

// Both platforms are closed boxes with nothing walkable inside: the goals on their tops land on them.
TEST(WalkGame, ABotJumpsTheGapOntoTheFarPlatform) {
  WalkGame g = walk_game(2);
  const auto& near = gamemaker::COURSE_GAP_NEAR;
  const auto& far = gamemaker::COURSE_GAP_FAR;
  const sim::Vec3 far_top = course((far.min.x + far.max.x) / 2, far.max.y, 2);
  g.plan->by_side[sim::Side::One] = {
      before_course(), WalkGoal{.point = course((near.min.x + near.max.x) / 2, near.max.y, 2), .radius = 1.5f},
      WalkGoal{.point = far_top, .radius = 1.2f}};
  bool jumped_on_near = false;
  const bool on_far = follow(g, 400, [&](const sim::ControlObject& o, double) {
    const std::vector<float>& in = o.soldier_anim->inputs;
    const bool action = in.size() > life::INPUT_ACTION && in[life::INPUT_ACTION] > 0;
    if (action && inside_x(o, near.min.x, near.max.x) && std::fabs(feet(o) - course(0, near.max.y, 0).y) < 0.3f) {
      jumped_on_near = true;
    }
    return inside_x(o, far.min.x + 0.2f, far.max.x - 0.2f) && std::fabs(feet(o) - far_top.y) < 0.3f;
  });
  EXPECT_TRUE(jumped_on_near) << "c_PIAction pressed on the near platform";
  EXPECT_TRUE(on_far) << "feet on the far platform";
}

TEST(WalkGame, AGoalInTheWalledPitEndsInAStraightWalkOrAWait) {
  WalkGame g = walk_game(2);
  g.plan->watch = true;
  const auto& pit = gamemaker::COURSE_PIT;
  g.plan->by_side[sim::Side::One] = {before_course(),
                                     WalkGoal{.point = course((pit.min.x + pit.max.x) / 2, 0, 2), .radius = 1}};
  bool straight = false, waited = false;
  follow(g, 300, [&](const sim::ControlObject&, double now) {
    for (const auto& [player, w] : g.plan->seen) {
      if (w.spot && w.way.size() == 1 && std::isnan(w.way.front()[1])) straight = true;
      if (w.wake_at > now && !w.spot) waited = true;
    }
    return false;
  });
  EXPECT_TRUE(straight || waited) << "straight " << straight << " waited " << waited;
}


// A goal in the course's walled pit: no way leads in, so after five failed destinations the bot walks straight at
// the pit's west wall. It jumps after 1.5 s without progress, gives the point up after 5 s (a dead end, and a note
// of the failed stretch for the mesh's later searches); in team walk the blocked knee line sends it off on a free
// heading instead.
TEST(WalkGame, ABotStoppedByTheWallOfThePitJumpsAndGivesThePointUp) {
  for (const uint8_t team_walk : {uint8_t{0}, uint8_t{1}}) {
    WalkGame g = walk_game(2, team_walk);
    g.plan->watch = true;
    const auto& pit = gamemaker::COURSE_PIT;
    const sim::Vec3 goal = course((pit.min.x + pit.max.x) / 2, 0, 2);
    g.plan->by_side[sim::Side::One] = {before_course(), WalkGoal{.point = goal, .radius = 1}};
    bool jumped = false, held = false;
    size_t dead_ends = 0;
    follow(g, 320, [&](const sim::ControlObject& o, double now) {
      const std::vector<float>& in = o.soldier_anim->inputs;
      const bool action = in.size() > life::INPUT_ACTION && in[life::INPUT_ACTION] > 0;
      for (const auto& [player, w] : g.plan->seen) {
        if (action && flat_to(o, goal) < 6 && w.spot) jumped = true;
        held = held || (w.hold_until > now && flat_to(o, goal) < 12);
        dead_ends = std::max(dead_ends, w.dead_ends.size());
      }
      return jumped && (team_walk == 0 ? dead_ends > 0 : held);
    });
    const auto* graph = static_cast<const nav::MeshGraph*>(query::world_query(g.plan->world->graph, g.sim.level));
    size_t notes = 0;
    {
      std::lock_guard lock(graph->query().notes->mutex);
      notes = graph->query().notes->notes.size();
    }
    EXPECT_TRUE(jumped) << "team walk " << int(team_walk);
    if (team_walk == 0) {
      EXPECT_GE(dead_ends, 1u) << "alone the bot gives the point up";
      EXPECT_GE(notes, 1u) << "and notes the failed stretch";
    } else {
      EXPECT_TRUE(held) << "in team walk the blocked knee line sends the bot off on a free heading first";
    }
  }
}


// Base 1's parked tank: the vehicle standing at the level's base-1 tank spawner once the round has made it.
const sim::ControlObject* parked_tank(WalkGame& g) {
  const gamemaker::DemoPlacement& at = gamemaker::DEMO_SPAWNERS[0].at;
  for (uint64_t t = 0; t < 5 * TICKS_PER_S; ++t) {
    for (const sim::ControlObject& o : g.sim.control_objects) {
      if (o.removed || o.soldier_anim || o.mover.parts.empty() || o.mover.craft.parts.empty()) continue;
      if (std::hypot(o.mover.body.position.x - static_cast<float>(at.x_m),
                     o.mover.body.position.z - static_cast<float>(at.z_m)) < 3) {
        return &o;
      }
    }
    sim::tick(g.sim, false);
  }
  return nullptr;
}

// The parked tanks stand on the ground, unknown to the static mesh: a way straight through one is blocked by its
// hull. The bot jumps, gives the point up, notes the stretch and still reaches the point beyond, alone (the anchor
// unstick) and in team walk (the side-step).
TEST(WalkGame, ABotWhoseWayRunsThroughAParkedTankGetsRoundIt) {
  for (const uint8_t team_walk : {uint8_t{0}, uint8_t{1}}) {
    WalkGame g = walk_game(2, team_walk);
    g.plan->watch = true;
    const sim::ControlObject* tank = parked_tank(g);
    ASSERT_NE(tank, nullptr) << "base 1's tank spawner made its tank";
    const sim::Vec3 c = tank->mover.body.position;
    // Square across the tank's long side (it stands at the spawner's 45 degrees): a way along its side or corner
    // slides round the hull without a stall.
    const float u = std::sqrt(0.5f);
    const sim::Vec3 before{c.x - 9 * u, c.y, c.z + 9 * u}, beyond{c.x + 9 * u, c.y, c.z - 9 * u};
    g.plan->by_side[sim::Side::One] = {WalkGoal{.point = before, .radius = 2}, WalkGoal{.point = beyond, .radius = 2}};
    bool near = false, jumped = false, held = false, reached = false;
    size_t dead_ends = 0;
    follow(g, 240, [&](const sim::ControlObject& o, double now) {
      const std::vector<float>& in = o.soldier_anim->inputs;
      const bool action = in.size() > life::INPUT_ACTION && in[life::INPUT_ACTION] > 0;
      near = near || flat_to(o, before) < 2;
      if (!near) return false;
      for (const auto& [player, w] : g.plan->seen) {
        if (action && flat_to(o, c) < 8) jumped = true;
        held = held || (w.hold_until > now && flat_to(o, c) < 10);
        dead_ends = std::max(dead_ends, w.dead_ends.size());
      }
      reached = flat_to(o, beyond) < 2;
      return reached;
    });
    const auto* graph = static_cast<const nav::MeshGraph*>(query::world_query(g.plan->world->graph, g.sim.level));
    size_t notes = 0;
    {
      std::lock_guard lock(graph->query().notes->mutex);
      notes = graph->query().notes->notes.size();
    }
    EXPECT_TRUE(near) << "team walk " << int(team_walk) << ": the bot comes to the tank";
    EXPECT_TRUE(reached) << "team walk " << int(team_walk) << ": and gets round it";
    EXPECT_TRUE(jumped) << "team walk " << int(team_walk);
    if (team_walk == 0) {
      EXPECT_GE(dead_ends, 1u) << "alone the bot gives the point up";
      EXPECT_GE(notes, 1u) << "and notes the failed stretch";
    } else {
      EXPECT_TRUE(held) << "in team walk the blocked knee line sends the bot off on a free heading first";
    }
  }
}


// What two runs must agree on: the tick, the random state and every object's place and inputs.
using sim_digest::digest;

TEST(WalkGame, TwoRunsGiveTheSameGame) {
  std::string first;
  for (int run = 0; run < 2; ++run) {
    WalkGame g = walk_game(8, 1);
    g.plan->by_side[sim::Side::One] = {WalkGoal{.point = village(g.sim), .radius = 10}};
    g.plan->by_side[sim::Side::Two] = {before_course(), WalkGoal{.point = course(32, 0, 2), .radius = 1}};
    for (uint64_t t = 0; t < 90 * TICKS_PER_S; ++t) sim::tick(g.sim, false);
    const std::string d = digest(g.sim);
    if (run == 0) first = d;
    EXPECT_EQ(d, first);
  }
}

// Goals that are not numbers or lie off the level, a level whose graph the world lacks and a soldier that dies on
// its way stop neither the walkers nor the game.
TEST(WalkGame, BadGoalsAndADyingSoldierStopNothing) {
  WalkGame g = walk_game(4, 1);
  g.plan->by_side[sim::Side::One] = {WalkGoal{.point = {NAN, 0, NAN}, .radius = NAN}};
  g.plan->by_side[sim::Side::Two] = {WalkGoal{.point = {-5000, 0, 9000}, .radius = 10}};
  for (uint64_t t = 0; t < 20 * TICKS_PER_S; ++t) sim::tick(g.sim, false);
  for (sim::Player& p : g.sim.players) {
    if (!p.is_bot || !p.soldier) continue;
    sim::ControlObject& o = g.sim.control_objects[*p.soldier];
    if (o.armour) {
      o.armour->hit_points = 0;
      o.armour->destroyed = true;
    }
    break;
  }
  for (uint64_t t = 0; t < 20 * TICKS_PER_S; ++t) sim::tick(g.sim, false);
  EXPECT_GT(g.sim.tick, 40 * TICKS_PER_S - 1);
}

}  // namespace
