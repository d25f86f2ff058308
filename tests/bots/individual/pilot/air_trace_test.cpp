// The air trace's lines, as a flying bot prints them to standard error. The switch is read once a process, at the
// first read of the switches, so this program runs alone with the switch set first.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "gamemaker/demo_vehicles.h"
#include "gamemaker/level_transports.h"
#include "pilot_fixture.h"
#include "support/test_os.h"

namespace pilot_test {
namespace {

// Drives a plane through single simulated ticks with standard error captured, and compares what
// the tick printed with text built from the same simulation's clock and player ids. Each scene is
// set by hand: the plane is boarded, a hook on its flight record marks it as flying and gives it
// an order or leave to dogfight, and it is placed just before the tick that matters. Capture has
// to start right before that tick, since the checks compare from the first character.
TEST(PilotAirTrace, APassAndADogfightPrintTheirLines) {
  test_os::set_env("CORVALISK_BOTS_AIR", "");
  PilotSim ps;
  const Vec3 at{600, 0, 900};
  const float y = ps.ground(at.x, at.z) + 200;
  const auto me = ps.add(gamemaker::DEMO_PLANE, at + Vec3{0, y, 0}, 0, sim::Side::One);
  ASSERT_TRUE(me);
  // The 631 m lie just beyond the 630 m up to which a pass starts outbound, so the line says "In".
  const Vec3 target{at.x, ps.ground(at.x, at.z + 631), at.z + 631};
  ps.flown.before = [target](Flown& f, const sim::BotView&) {
    f.state.flying = true;
    if (!f.state.order) f.state.order = pilot::FlightOrder{.plan = pilot::PlanPass{.target = target}, .goal = target};
  };
  ps.place(me->vehicle, at + Vec3{0, y, 0}, {0, 0, 60}, attitude(0));
  ::testing::internal::CaptureStderr();
  ps.tick();
  const std::string pass = ::testing::internal::GetCapturedStderr();
  // The height is that of the placement, 200 m, not one read back after the tick has moved the
  // plane.
  const float h = y - ps.ground(at.x, at.z);
  const std::string line = fmt::format("air t={:.0f} {} h {:.0f} v 60 pass In target 631 m off 0 seen false bombs false\n",
                                       ps.flown.time, me->player.value, h);
  EXPECT_EQ(pass.substr(0, line.size()), line);
  const std::string aim = fmt::format("air t={:.0f} {} h {:.0f} v 60 target ", ps.flown.time, me->player.value, h);
  EXPECT_EQ(pass.substr(line.size(), aim.size()), aim) << "then the attack aim's line";

  // A dogfight: an enemy 300 m ahead at the same speed.
  PilotSim fight;
  const Vec3 high{600, 600, 1200};
  const auto mine = fight.add(gamemaker::DEMO_PLANE, high, 0, sim::Side::One);
  const auto them = fight.add(gamemaker::DEMO_PLANE, high + Vec3{0, 0, 300}, 0, sim::Side::Two);
  ASSERT_TRUE(mine && them);
  fight.flown.before = [](Flown& f, const sim::BotView&) {
    f.state.flying = true;
    f.state.dogfight_allowed = true;
  };
  fight.place(mine->vehicle, high, {0, 0, 60}, attitude(0));
  fight.place(them->vehicle, high + Vec3{0, 0, 300}, {0, 0, 60}, attitude(0));
  ::testing::internal::CaptureStderr();
  fight.tick();
  const std::string lines = ::testing::internal::GetCapturedStderr();
  // The text stops before the height, because 600 is a world height here and not one over the
  // ground.
  const std::string head = fmt::format("air t={:.0f} {} fight chase h ", fight.flown.time, mine->player.value);
  EXPECT_EQ(lines.substr(0, head.size()), head) << lines;
  const std::string tail = fmt::format(" seen 1 tail 0 fire 00 lock Some({}) sent after None\n", them->player.value);
  ASSERT_GE(lines.find('\n'), tail.size());
  EXPECT_NE(lines.find(tail), std::string::npos) << lines;
  // The hand-off's own line comes with the periodic lines, at most once a second.
  ::testing::internal::CaptureStderr();
  // Forty ticks at 30 a second are 1.33 s, enough to pass the one-second limit; 2 m a tick matches
  // 60 m/s and keeps the gap at 300 m.
  for (int i = 1; i <= 40; ++i) {
    fight.place(mine->vehicle, high + Vec3{0, 0, 2.0f * i}, {0, 0, 60}, attitude(0));
    fight.place(them->vehicle, high + Vec3{0, 0, 300 + 2.0f * i}, {0, 0, 60}, attitude(0));
    fight.tick();
  }
  const std::string later = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(later.find(fmt::format(" dogfight lock Some({})\n", them->player.value)), std::string::npos) << later;
}

}  // namespace
}  // namespace pilot_test

namespace pilot_test {
namespace {

// Once a bomb went in the run, the run's end says "dropped", also when the plane passed within 120 m.
TEST(PilotAirTrace, ARunWithAReleaseEndsDropped) {
  // Set here too, so that this test also works when it is run by itself.
  test_os::set_env("CORVALISK_BOTS_AIR", "");
  PilotSim ps;
  const Vec3 t{700, 0, 1000};
  const float ty = ps.ground(t.x, t.z);
  const Vec3 target{t.x, ty, t.z};
  const float y = ty + 200;
  ASSERT_TRUE(ps.board(gamemaker::DEMO_BOMBER, {t.x, y, t.z - 700}));
  ps.flown.before = [target](Flown& f, const sim::BotView&) {
    f.state.flying = true;
    if (!f.state.order) f.state.order = pilot::FlightOrder{.plan = pilot::PlanPass{.target = target}, .goal = target};
  };
  // A level release falls 200 m at 14.73 m/s² in sqrt(2 × 14.73 × 200) / 14.73 = 5.21 s, so the
  // bomb lands about 313 m ahead.
  const float fall = std::sqrt(29.46f * 200) / 14.73f;
  const Vec3 v{0, 0, 60};
  // The pass must begin from beyond 630 m to be inbound; the placements below are already much
  // closer.
  ps.place({t.x, y, t.z - 700}, v, attitude(0));
  ps.tick();
  size_t released = 0;
  // The impact is level with the target along z, so the sideways offset is the whole miss: it
  // shrinks to 30 m, and the growth to 33 m triggers the release.
  for (float miss : {40.0f, 35.0f, 30.0f, 33.0f}) {
    ps.place({t.x + miss, y, t.z - 60 * fall}, v, attitude(0));
    ps.tick();
    released += ps.count(pilot::IN_ALT_FIRE);
  }
  ASSERT_EQ(released, 1u);
  ::testing::internal::CaptureStderr();
  // 10 m aside and 100 m short is 100.5 m away, printed as 100 and within the 120 m.
  ps.place({t.x + 10, y, t.z - 100}, v, attitude(0));
  ps.tick();
  const std::string lines = ::testing::internal::GetCapturedStderr();
  const std::string end = fmt::format("air t={:.0f} {} run ends: dropped at 100 m off ", ps.flown.time, ps.bot.value);
  EXPECT_EQ(lines.substr(0, end.size()), end) << lines;
  EXPECT_EQ(ps.flown.state.pass.leg, pilot::PassTag::Out);
}

}  // namespace
}  // namespace pilot_test
