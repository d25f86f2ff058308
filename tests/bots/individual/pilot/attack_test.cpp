// A flying plane's attack on the demo level: a pass begins straight in beyond 630 m and outbound within, and the
// gun keeps firing 0.4 s after its last ready tick, also when the target is gone.
#include <gtest/gtest.h>

#include "gamemaker/demo_vehicles.h"
#include "gamemaker/level_transports.h"
#include "pilot_fixture.h"

namespace pilot_test {
namespace {

using pilot::IN_FIRE;

constexpr Vec3 AT{600, 0, 900};

TEST(PilotPass, BeyondSixHundredThirtyMetresThePassStartsStraightIn) {
  for (float away : {630.0f, 631.0f}) {
    PilotSim ps;
    const float y = ps.ground(AT.x, AT.z) + 200;
    ASSERT_TRUE(ps.board(gamemaker::DEMO_PLANE, AT + Vec3{0, y, 0}));
    const Vec3 target{AT.x, ps.ground(AT.x, AT.z + away), AT.z + away};
    ps.flown.before = [target](Flown& f, const sim::BotView&) {
      f.state.flying = true;
      if (!f.state.order) f.state.order = pilot::FlightOrder{.plan = pilot::PlanPass{.target = target}, .goal = target};
    };
    ps.place(AT + Vec3{0, y, 0}, {0, 0, 60}, attitude(0));
    ps.tick();
    const pilot::PassRecord& pass = ps.flown.state.pass;
    EXPECT_EQ(pass.leg, away > 630 ? pilot::PassTag::In : pilot::PassTag::Out) << away;
    EXPECT_EQ(ps.flown.combat.has_target, away > 630) << "outbound the gun has no target";
  }
}

TEST(PilotGun, TheGunFiresOnFor04sAfterItsLastReadyTick) {
  PilotSim ps;
  const float y = ps.ground(AT.x, AT.z) + 200;
  const auto me = ps.add(gamemaker::DEMO_PLANE, AT + Vec3{0, y, 0}, 0, sim::Side::One);
  const auto them = ps.add(gamemaker::DEMO_TRANSPORT_PLANE, AT + Vec3{0, y, 300}, 0, sim::Side::Two);
  ASSERT_TRUE(me && them);
  ps.flown.before = [](Flown& f, const sim::BotView&) { f.state.flying = true; };
  ps.flown.combat.aim_spread = 0;
  std::optional<double> fired;
  for (int i = 0; i < 60 && !fired; ++i) {
    ps.place(me->vehicle, AT + Vec3{0, y, 0}, {0, 0, 60}, attitude(0));
    ps.place(them->vehicle, AT + Vec3{0, y, 300}, {0, 0, 60}, attitude(0));
    ps.tick();
    if (ps.count(IN_FIRE) > 0) fired = ps.flown.time;
  }
  ASSERT_TRUE(fired) << "the gun fired once the reaction time was over";
  EXPECT_GE(*fired, ps.flown.combat.react_until);
  // The target goes away behind the plane: no target, but the trigger is held on.
  const double last_ready = *fired;
  for (int i = 0; i < 20; ++i) {
    ps.place(me->vehicle, AT + Vec3{0, y, 0}, {0, 0, 60}, attitude(0));
    ps.place(them->vehicle, AT + Vec3{0, y, -1500}, {0, 0, 60}, attitude(0));
    ps.tick();
    EXPECT_FALSE(ps.flown.combat.has_target);
    EXPECT_EQ(ps.count(IN_FIRE) > 0, ps.flown.time < last_ready + 0.4) << ps.flown.time - last_ready;
  }
}

}  // namespace
}  // namespace pilot_test
