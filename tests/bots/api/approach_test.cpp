// Steering a soldier to a seat, on the demo level: a joined player's soldier and a vehicle of the level's
// spawners, the soldier put at distances and angles from the seat's entry point; and the detour round an object
// when the soldier stands on its far side.
#include "bots/api/approach.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "physics/soldier/view.h"
#include "sim/frames.h"
#include "sim/sim.h"
#include "support/bot_demo.h"

namespace bot_api {
namespace {

using sim::ObjectRow;
using sim::Vec3;

struct Game {
  sim::Sim sim = sim::Sim::create(bot_demo::level(), 1.0 / 30);
  sim::PlayerRow player;
  ObjectRow soldier;
  ObjectRow vehicle;
  bool ready = false;

  Game() {
    sim.round_running = true;
    sim::start_round(sim);
    player = players::join(sim, sim::Side::One);
    for (int i = 0; i < 300 && !sim.players[player].in_play; ++i) sim::tick(sim);
    if (!sim.players[player].soldier) return;
    soldier = *sim.players[player].soldier;
    for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
      const sim::ControlObject& o = sim.control_objects[ObjectRow(r)];
      if (!o.removed && !o.seats.empty() && o.seats[0].entry_points.size() == 1 && !o.mover.inert) {
        vehicle = ObjectRow(r);
        ready = true;
        return;
      }
    }
  }
  Vec3 entry() const {
    const sim::ControlObject& v = sim.control_objects[vehicle];
    return sim::multiply(v.mover.body.orientation, v.seats[0].entry_points[0].position) + v.mover.body.position;
  }
  // Puts the soldier `dist` metres from the entry point, the point `deg` degrees off where he faces.
  void place(float dist, float deg) {
    sim::ControlObject& s = sim.control_objects[soldier];
    const soldier::EyeFrame f = soldier::view_frame(*s.soldier_anim, s.mover.body, 0, 0);
    const float fx = f.axes[6], fz = f.axes[8];
    const float n = std::hypot(fx, fz);
    const float a = deg / 57.29578f;
    // The direction to the goal: the facing turned by `a` (the sign as the steering's cross product reads it).
    const float gx = (fx * std::cos(a) + fz * std::sin(a)) / n;
    const float gz = (fz * std::cos(a) - fx * std::sin(a)) / n;
    const Vec3 e = entry();
    s.mover.body.position = Vec3{e.x - gx * dist, s.mover.body.position.y, e.z - gz * dist};
  }
};

// The look turns by 0.4 of the angle (angle × 0.4 / 3, at most 10 each way); beyond 60° the soldier turns on the
// spot.
TEST(Approach, LookThrottleAndUseByWhereTheEntryPointLies) {
  Game g;
  ASSERT_TRUE(g.ready);
  const float radius = g.sim.control_objects[g.vehicle].seats[0].entry_points[0].radius;
  const float arrive = std::max(0.7f * radius, 1.0f);
  struct Case {
    float dist, deg;
    float throttle, look, use;
  } cases[] = {
      {20, 0, 1.0f, 0, 0},
      {arrive + 1.5f, 0, 0.5f, 0, 0},
      {20, 90, 0, 10, 0},
      {20, -90, 0, -10, 0},
      {20, 80, 0, 10, 0},
      {20, 30, 1.0f, 4, 0},
      {20, -30, 1.0f, -4, 0},
      {20, 15, 1.0f, 2, 0},
      {arrive * 0.5f, 0, 0, 0, 1},
  };
  std::vector<sim::ControlInput> out;
  for (const Case& c : cases) {
    g.place(c.dist, c.deg);
    approach_inputs(g.sim, g.soldier, g.vehicle, 0, 1, false, out);
    ASSERT_EQ(out.size(), APPROACH_INPUTS);
    const uint64_t order[] = {INPUT_YAW, INPUT_THROTTLE, INPUT_LOOK_X, INPUT_LOOK_Y, INPUT_FIRE, INPUT_ACTION, INPUT_USE};
    for (size_t i = 0; i < APPROACH_INPUTS; ++i) EXPECT_EQ(out[i].input, order[i]);
    EXPECT_EQ(out[1].value, c.throttle) << c.dist << "/" << c.deg;
    EXPECT_NEAR(out[2].value, c.look, 0.01f) << c.dist << "/" << c.deg;
    EXPECT_EQ(out[6].value, c.use) << c.dist << "/" << c.deg;
  }
  // A seat the vehicle lacks is seat 0.
  g.place(20, 0);
  std::vector<sim::ControlInput> other;
  approach_inputs(g.sim, g.soldier, g.vehicle, 999, 1, false, other);
  approach_inputs(g.sim, g.soldier, g.vehicle, 0, 1, false, out);
  EXPECT_EQ(other[1].value, out[1].value);
  EXPECT_EQ(other[2].value, out[2].value);
}

TEST(Approach, TheViewsSoldierOrNothing) {
  Game g;
  ASSERT_TRUE(g.ready);
  const sim::BotView view{.player = g.player, .sim = &g.sim};
  std::vector<sim::ControlInput> out;
  approach(view, g.vehicle, 0, 1, out);
  EXPECT_EQ(out.size(), APPROACH_INPUTS);
  approach_first(view, g.vehicle, 1, out);
  EXPECT_EQ(out.size(), APPROACH_INPUTS);
  approach_around(view, g.vehicle, 0, 1, out);
  EXPECT_EQ(out.size(), APPROACH_INPUTS);
  const sim::PlayerRow waiting = players::join(g.sim, sim::Side::Two);
  const sim::BotView none{.player = waiting, .sim = &g.sim};
  approach(none, g.vehicle, 0, 1, out);
  EXPECT_TRUE(out.empty()) << "a player without a soldier gets no inputs";
}

TEST(Approach, DetourRoundTheObjectFromItsFarSide) {
  struct Case {
    Flat soldier, object, goal;
    float size;
    std::optional<Flat> point;
  } cases[] = {
      // Behind the object from the goal: beside it, on the goal's side, 1.5 m beyond the larger of the distance to
      // the goal and 0.8 × size.
      {{0, -10}, {0, 0}, {0.5f, 2}, 2, Flat{std::hypot(0.5f, 2.0f) + 1.5f, 0}},
      {{0, -10}, {0, 0}, {-0.5f, 2}, 10, Flat{-(8 + 1.5f), 0}},
      {{0, -10}, {0, 0}, {0.5f, 2}, std::nanf(""), Flat{std::hypot(0.5f, 2.0f) + 1.5f, 0}},
      {{0, -10}, {0, 0}, {0, -12}, 2, std::nullopt},  // the goal on the soldier's side
      {{0, 0}, {0, 0}, {0, 2}, 2, std::nullopt},      // on the object
      {{0, -10}, {0, 0}, {0, 0}, 2, std::nullopt},    // the goal at the object's centre
  };
  for (const Case& c : cases) {
    const auto p = detour_point(c.soldier, c.object, c.goal, c.size);
    ASSERT_EQ(p.has_value(), c.point.has_value()) << c.soldier.x << "," << c.soldier.z;
    if (!p) continue;
    EXPECT_NEAR(p->x, c.point->x, 1e-4f);
    EXPECT_NEAR(p->z, c.point->z, 1e-4f);
  }
}

}  // namespace
}  // namespace bot_api
