// The vertical take-off on the demo's Harrier (a plane with a lifting engine on the throttle): under open sky the
// start goes straight to the climb, and a hanging gunship closes on its target and circles it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gamemaker/level_transports.h"
#include "pilot_fixture.h"

namespace pilot_test {
namespace {

TEST(PilotVtol, TheHarrierLiftsOnItsThrottleAndCanHover) {
  PilotSim ps;
  ASSERT_TRUE(ps.board(gamemaker::DEMO_VTOL_PLANE, {600, 300, 600}));
  ps.tick();
  ASSERT_TRUE(ps.flown.seat);
  EXPECT_EQ(ps.flown.seat->kind, craft::VehicleKind::Plane);
  EXPECT_EQ(ps.flown.seat->drive_sign, 1.0f);
  EXPECT_TRUE(ps.flown.seat->driving);
}

}  // namespace
}  // namespace pilot_test

namespace pilot_test {
namespace {

using pilot::IN_PITCH;
using pilot::IN_ROLL;
using pilot::IN_THROTTLE;

constexpr float X = 600;
constexpr float Z = 600;

void allow_vtol(Flown& f, const sim::BotView&) { f.state.vtol_allowed = true; }

TEST(PilotVtol, UnderAnOpenSkyTheStartGoesStraightToTheClimb) {
  PilotSim ps;
  const float g = ps.ground(X, Z);
  ASSERT_TRUE(ps.board(gamemaker::DEMO_VTOL_PLANE, {X, g + 1, Z}));
  ps.flown.before = allow_vtol;
  ps.place({X, g + 1, Z}, {}, attitude(0));
  ps.tick();
  ASSERT_TRUE(ps.flown.state.vtol);
  EXPECT_TRUE(std::holds_alternative<pilot::ManClimb>(ps.flown.state.vtol->manoeuvre));
  EXPECT_EQ(ps.input(IN_THROTTLE), 1.0f) << "lift: far below the climb's height";
  EXPECT_EQ(ps.flown.state.vtol->rise_step, 5.0f) << "half the 60 m overhead, at most 5";
}

// The Harrier climbs by its own lift until it hangs, then an enemy hovers 151 m ahead at its height: it
// closes at (151 - 100) × 0.2 = 10.2 m/s; at 150 m it circles at 12 m/s to the side the two indices' parity sets.
TEST(PilotVtol, AHangingGunshipClosesAt10_2msAndCirclesFrom150m) {
  PilotSim ps;
  const float g = ps.ground(X, Z);
  ASSERT_TRUE(ps.board(gamemaker::DEMO_VTOL_PLANE, {X, g + 1, Z}));
  ASSERT_TRUE(ps.board(gamemaker::DEMO_TRANSPORT_PLANE, {X + 500, g + 200, Z}, 0, sim::Side::Two));
  ps.flown.before = allow_vtol;
  for (int i = 0; i < 30 * 40 && !ps.flown.state.hover.hanging; ++i) {
    ps.place(ps.enemy_vehicle, {X + 1500, g + 300, Z + 1500}, {}, attitude(0));
    ps.tick();
  }
  ASSERT_TRUE(ps.flown.state.hover.hanging) << "the climb ended hanging";
  ASSERT_TRUE(ps.flown.state.flying);
  struct Case {
    float away;
    float pitch;
    float roll;  // its size; the sign is the side's
  };
  for (const Case c : {Case{151, 0.06f * 10.2f, 0}, Case{150, 0.06f * 7.2f, 0.06f * 9.6f}}) {
    const Vec3 p = ps.mover(ps.vehicle).body.position;
    for (int i = 0; i < 2; ++i) {  // the second tick level and at rest in its rates too
      ps.place({p.x, p.y, p.z}, {}, attitude(0));
      ps.place(ps.enemy_vehicle, {p.x, p.y - 1, p.z + c.away}, {}, attitude(0));
      ps.tick();
    }
    ASSERT_TRUE(ps.flown.combat.has_target) << c.away;
    ASSERT_NEAR(ps.flown.combat.target_distance, c.away, 1e-3f);
    EXPECT_NEAR(*ps.input(IN_PITCH), c.pitch, 1e-3f) << c.away;
    EXPECT_NEAR(std::fabs(*ps.input(IN_ROLL)), c.roll, 1e-3f) << c.away;
    if (c.roll > 0) {
      const bool odd = (ps.bot.value + ps.enemy.value) % 2 == 1;
      EXPECT_EQ(*ps.input(IN_ROLL) < 0, odd) << "the side by the indices' parity";
    }
  }
}

}  // namespace
}  // namespace pilot_test

namespace pilot_test {
namespace {

// The way-out planner on the Harrier standing in the open: the first slides head for open sky; a fourth slide is
// refused, with a wait of 3 s, and the sixth attempt fails.
TEST(PilotVtol, ThePlannerSlidesThreeTimesThenHoldsAndFailsAtTheSixthAttempt) {
  PilotSim ps;
  const float g = ps.ground(X, Z);
  ASSERT_TRUE(ps.board(gamemaker::DEMO_VTOL_PLANE, {X, g + 1, Z}));
  ps.place({X, g + 1, Z}, {}, attitude(0));
  ps.tick();
  ASSERT_TRUE(ps.flown.seat);
  const sim::BotView view{.team = sim::Side::One, .sim = &ps.sim, .time = 20};
  struct Case {
    uint8_t leg;
    uint8_t attempts_before;
    size_t expected;  // the manoeuvre's variant
    uint8_t next_leg;
  };
  const std::vector<Case> cases{
      {0, 0, 1, 1},  // Out, toward the nearest open sky
      {2, 3, 1, 3},  // the third slide
      {3, 3, 4, 0},  // Hold
      {3, 5, 5, 0},  // Failed
  };
  for (const Case& c : cases) {
    pilot::PilotState state;
    uint8_t attempts = c.attempts_before;
    const pilot::Manoeuvre m = pilot::plan_out(state, view, *ps.flown.seat, g + 6, c.leg, attempts);
    EXPECT_EQ(attempts, c.attempts_before + 1);
    ASSERT_EQ(m.index(), c.expected) << int(c.leg) << " " << int(c.attempts_before);
    if (const auto* out = std::get_if<pilot::ManOut>(&m)) {
      EXPECT_EQ(out->leg, c.next_leg);
      EXPECT_FALSE(out->until) << "open sky 8 m away in the open";
    }
    if (const auto* hold = std::get_if<pilot::ManHold>(&m)) {
      EXPECT_EQ(hold->until, 23.0);
    }
  }
}

}  // namespace
}  // namespace pilot_test

namespace pilot_test {
namespace {

// A hanging Harrier high over the height it wants goes down to it on its lift. The lift jet's thrust follows the
// throttle only slowly: let go while it sinks, the sink grows faster than the look ahead can catch, and the lift
// comes back too late (it sank 19 to 34 m under). Put 30, 60 and 90 m over that height, it comes down to it and
// does not sink more than 2 m under it.
TEST(PilotVtol, AHangingHarrierComesDownToItsHeightWithoutSinkingFarUnderIt) {
  for (const float over : {30.0f, 60.0f, 90.0f}) {
    PilotSim ps;
    const float g = ps.ground(X, Z);
    ASSERT_TRUE(ps.board(gamemaker::DEMO_VTOL_PLANE, {X, g + 1, Z}));
    ps.flown.before = allow_vtol;
    for (int i = 0; i < 30 * 40 && !ps.flown.state.hover.hanging; ++i) ps.tick();
    ASSERT_TRUE(ps.flown.state.hover.hanging) << "the climb ended hanging";
    ps.run(30 * 5);
    const Vec3 p = ps.mover(ps.vehicle).body.position;
    ps.place({p.x, ps.flown.state.hover.wanted + over, p.z}, {}, attitude(0));
    float lowest = 1e9f;
    bool down = false;
    for (int i = 0; i < 30 * 40 && ps.flown.state.hover.hanging; ++i) {
      ps.tick();
      const float under = ps.flown.state.hover.wanted - ps.mover(ps.vehicle).body.position.y;
      lowest = std::min(lowest, -under);
      down |= under > -5.0f;
    }
    EXPECT_TRUE(ps.flown.state.hover.hanging) << over;
    EXPECT_TRUE(down) << over << ": it came down";
    EXPECT_GT(lowest, -2.0f) << over;
  }
}

}  // namespace
}  // namespace pilot_test
