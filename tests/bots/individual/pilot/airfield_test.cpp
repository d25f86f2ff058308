// The demo level's airfields as the round makes them: each side's plane, made by its spawner at the runway's end,
// stands on its wheels with its nose down the strip; a bot seated in it by the seat code and flown by the body
// rolls it down the strip, lifts off on it and climbs to its cruise on its way to a flag.
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "gamemaker/level_airfields.h"
#include "pilot_fixture.h"

namespace pilot_test {
namespace {

constexpr float DEG = 3.14159265f / 180.0f;

struct Field {
  sim::Side side;
  std::string_view plane;
  const gamemaker::DemoAirfield* at;
};

TEST(Airfields, EachSidesPlaneTakesOffDownItsRunway) {
  const Field fields[] = {{sim::Side::One, "Stuka", &gamemaker::DEMO_AIRFIELD_1},
                          {sim::Side::Two, "Spitfire", &gamemaker::DEMO_AIRFIELD_2}};
  for (const Field& f : fields) {
    PilotSim ps;
    ps.run(30);
    const float x0 = static_cast<float>(f.at->plane_x_m), z0 = static_cast<float>(f.at->plane_z_m);
    std::optional<sim::ObjectRow> plane;
    for (uint64_t r = 0; r < ps.sim.control_objects.size(); ++r) {
      const sim::ControlObject& o = ps.sim.control_objects[sim::ObjectRow(r)];
      const Vec3 p = o.mover.body.position;
      if (o.template_name == f.plane && std::hypot(p.x - x0, p.z - z0) < 3) plane = sim::ObjectRow(r);
    }
    ASSERT_TRUE(plane) << f.plane << " stands at its runway's end";
    const Vec3 stand = ps.mover(*plane).body.position;
    EXPECT_GT(stand.y - ps.ground(stand.x, stand.z), 0.3f) << f.plane << " on its wheels";

    const sim::PlayerRow bot = players::add_player(ps.sim, f.side, true);
    for (int i = 0; i < 600 && !ps.sim.players[bot].soldier; ++i) ps.tick();
    ASSERT_TRUE(ps.sim.players[bot].soldier);
    entry::enter_seat(ps.sim, *ps.sim.players[bot].soldier, *plane, 0);
    Flown& flown = ps.rest[bot.value];  // no first bot was boarded by the fixture, so every bot has its own record
    std::optional<Vec3> lift_off;
    for (int i = 0; i < 30 * 40; ++i) {
      ps.tick();
      if (!lift_off && flown.state.flying) lift_off = ps.mover(*plane).body.position;
    }
    ASSERT_TRUE(lift_off) << f.plane << " lifts off";
    const float k = static_cast<float>(f.at->yaw_deg) * DEG;
    const float dx = lift_off->x - stand.x, dz = lift_off->z - stand.z;
    const float along = dx * std::sin(k) + dz * std::cos(k), across = dx * std::cos(k) - dz * std::sin(k);
    EXPECT_GT(along, 30.0f) << f.plane << " rolls down the strip";
    EXPECT_LT(along, static_cast<float>(gamemaker::DEMO_RUNWAY_LENGTH_M) - 20) << f.plane << " and lifts off on it";
    EXPECT_LT(std::abs(across), static_cast<float>(gamemaker::DEMO_RUNWAY_WIDTH_M) / 2) << f.plane;
    const Vec3 p = ps.mover(*plane).body.position;
    EXPECT_GT(p.y - ps.ground(p.x, p.z), 90.0f) << f.plane << " at its cruise";
    EXPECT_GT(std::hypot(p.x - stand.x, p.z - stand.z), 1000.0f) << f.plane << " on its way";
  }
}

}  // namespace
}  // namespace pilot_test
