// The demo level's airfields as the round makes them: each side's plane, made by its spawner at the runway's end,
// stands on its wheels with its nose down the strip; a bot seated in it by the seat code and flown by the body
// rolls it down the strip, lifts off on it and climbs to its cruise on its way to a flag. A soldier who walks up to
// a plane from its side stands on the ground beside the cockpit, where the use key seats him as its pilot.
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "bots/api/approach.h"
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

// Walks the bot's soldier toward seat 0 of `target` as the bots' approach does, never pressing use.
class WalkUp : public sim::BotController {
 public:
  explicit WalkUp(std::optional<sim::ObjectRow>& target) : target_(target) {}
  void tick(sim::BotView& view, std::vector<sim::ControlInput>& out) override {
    if (target_ && !view.seat) bot_api::approach_first(view, *target_, 0, out);
  }
  std::optional<sim::RadioCall> radio(sim::BotView&) override { return std::nullopt; }
  sim::SpawnChoice spawn_choice(sim::SpawnView&) override { return sim::SpawnChoice{}; }

 private:
  std::optional<sim::ObjectRow>& target_;
};

class WalkUpFactory : public sim::ControllerFactory {
 public:
  explicit WalkUpFactory(std::optional<sim::ObjectRow>& target) : target_(target) {}
  std::unique_ptr<sim::BotController> make_controller(sim::PlayerRow) override {
    return std::make_unique<WalkUp>(target_);
  }

 private:
  std::optional<sim::ObjectRow>& target_;
};

TEST(Airfields, ASoldierOnTheGroundBesideACockpitReachesItsEntryPoint) {
  // Each plane stands on the first runway on its wheels, nose down the strip (+x); the soldier starts 15 m to its
  // left and 3 m behind its middle, behind the wing.
  const gamemaker::DemoAirfield& a = gamemaker::DEMO_AIRFIELD_1;
  for (const std::string_view name : {"Stuka", "Stuka_Bomber", "Spitfire"}) {
    PilotSim ps;
    std::optional<sim::ObjectRow> target;
    ps.sim.factories[sim::Side::One] = std::make_unique<WalkUpFactory>(target);
    const float x = static_cast<float>(a.plane_x_m) + 60, z = static_cast<float>(a.plane_z_m);
    const auto made =
        create::create_object(ps.sim, name, Vec3{x, ps.ground(x, z) + 1.5f, z}, attitude(static_cast<float>(a.yaw_deg)));
    const sim::ObjectRow* plane = made ? std::get_if<sim::ObjectRow>(&*made) : nullptr;
    ASSERT_TRUE(plane) << name;
    const sim::PlayerRow bot = players::add_player(ps.sim, sim::Side::One, true);
    for (int i = 0; i < 600 && !ps.sim.players[bot].soldier; ++i) ps.tick();
    ASSERT_TRUE(ps.sim.players[bot].soldier) << name;
    const sim::ObjectRow soldier = *ps.sim.players[bot].soldier;
    ASSERT_FALSE(ps.sim.control_objects[soldier].in_vehicle) << name;
    ps.run(60);  // the plane settles on its wheels
    // Its left is +z along this runway: the soldier stands there on the ground, as one who ran up to it.
    const Vec3 at = ps.mover(*plane).body.position;
    sim::Mover& m = ps.mover(soldier);
    m.body.position = Vec3{at.x - 3, ps.ground(at.x - 3, at.z + 15) + 1.0f, at.z + 15};
    m.body.velocity = Vec3{};
    target = *plane;
    ps.run(30 * 20);
    const Vec3 p = ps.mover(soldier).body.position;
    EXPECT_LT(p.y - 1.0f - ps.ground(p.x, p.z), 0.3f) << name << ": he stands on the ground";
    EXPECT_LT(std::hypot(p.x - at.x, p.z - at.z), 5.0f) << name << ": beside the cockpit";
    const std::optional<entry::SeatRef> seat = entry::seat_in_reach(ps.sim, soldier);
    ASSERT_TRUE(seat) << name << ": the use key reaches a seat from " << p.x - at.x << ", " << p.z - at.z;
    EXPECT_EQ(seat->vehicle, *plane) << name;
    EXPECT_EQ(seat->seat, 0u) << name << ": the pilot's";
  }
}

}  // namespace
}  // namespace pilot_test
