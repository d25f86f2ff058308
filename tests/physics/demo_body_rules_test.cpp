// Rules of moving bodies, each shown on objects made from the demo game's templates and run through sim::tick:
// a part with four contact points tests every one of them against obstacles and the ground, the x and z inertia
// factors each slow the turning about their own axis, and a wing under water lifts ten times as much as in air.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "gamemaker/demo_props.h"
#include "gamemaker/demo_vehicles.h"
#include "gamemaker/level_meshes.h"
#include "sim/geometry.h"
#include "support/contact_demo.h"
#include "support/demo_level_queries.h"

namespace sim::testing {
namespace {

using DemoBodyRules = ContactDemo;

// The tripod's first corner is its apex: with the feet left untested it would drop through the stilt house's floor
// and sink into the ground until its apex stopped it.
TEST_F(DemoBodyRules, APartWithFourContactPointsStandsOnAllOfThem) {
  const Vec3 floor = demo_point(4, {0, gamemaker::HOUSE_FLOOR.max.y, 0});
  const float open_ground = ground_at(1000, 1000);
  struct Case {
    const char* what;
    Vec3 dropped_at;
    float surface;  // where the feet come to stand
  };
  const Case cases[] = {
      {"on the stilt house's floor, an obstacle", {floor.x, floor.y + 1, floor.z}, floor.y},
      {"on open ground", {1000, open_ground + 1, 1000}, open_ground},
  };
  for (const Case& c : cases) {
    const ObjectRow tripod = make(gamemaker::DEMO_TRIPOD, c.dropped_at);
    ASSERT_EQ(sim().control_objects[tripod].mover.parts.size(), 1u);
    ASSERT_EQ(sim().control_objects[tripod].mover.parts[0].contact_points.size(), 4u) << "a mesh of four corners";
    for (int i = 0; i < 90; ++i) tick(sim());
    const BodyState& body = sim().control_objects[tripod].mover.body;
    EXPECT_NEAR(body.position.y - gamemaker::DEMO_TRIPOD_FEET_M, c.surface, 0.05f) << c.what;
  }
}

// Two crates alike but for their inertia factors, dropped tilted on level ground: the one stiff about the axis of
// the tilt turns much less as it falls flat. 30 degrees about x tilts it forward, about z sideways.
TEST_F(DemoBodyRules, EachInertiaFactorSlowsTheTurnAboutItsOwnAxis) {
  const float ground = ground_at(1000, 1000);
  struct Case {
    const char* what;
    Mat3 tilt;
    int axis;  // 0 x, 2 z
    std::string_view stiff, loose;
  };
  const Case cases[] = {
      {"tilted about x", rotation_from_angles(0, 30, 0), 0, gamemaker::DEMO_CRATE_STIFF_X,
       gamemaker::DEMO_CRATE_STIFF_Z},
      {"tilted about z", rotation_from_angles(0, 0, 30), 2, gamemaker::DEMO_CRATE_STIFF_Z,
       gamemaker::DEMO_CRATE_STIFF_X},
  };
  const auto peak_spin = [&](std::string_view name, const Mat3& tilt, int axis, float x) {
    const auto made = create::create_object(sim(), name, {x, ground + 1, 1000}, tilt);
    EXPECT_TRUE(made && std::holds_alternative<ObjectRow>(*made)) << name;
    const ObjectRow crate = std::get<ObjectRow>(*made);
    float peak = 0;
    for (int i = 0; i < 60; ++i) {
      tick(sim());
      const Vec3 spin = sim().control_objects[crate].mover.body.spin;
      peak = std::max(peak, std::fabs(axis == 0 ? spin.x : spin.z));
    }
    return peak;
  };
  float x = 1000;
  for (const Case& c : cases) {
    const float stiff = peak_spin(c.stiff, c.tilt, c.axis, x += 10);
    const float loose = peak_spin(c.loose, c.tilt, c.axis, x += 10);
    EXPECT_GT(loose, 1.0f) << c.what << ": it falls flat";
    EXPECT_LT(stiff, 0.5f * loose) << c.what;
  }
}

// Two planes made on one tick fall alike, one with its wings in the basin's water and one high in the air. On the
// first tick their wings lift at all, the flow is the same for both: the wet wing lifts ten times the air lift
// before the air's thinning with height, 1 - y / 1000, takes its share of the dry one.
TEST_F(DemoBodyRules, AWingUnderWaterLiftsTenTimesAsMuchAsInAir) {
  const float water = level_->world.water_level_m();
  const float basin_x = 1280, basin_z = 560;  // the basin's deepest point
  ASSERT_LT(ground_at(basin_x, basin_z) + 3, water);
  const ObjectRow wet = make(gamemaker::DEMO_PLANE, {basin_x, ground_at(basin_x, basin_z) + 2, basin_z});
  const ObjectRow dry = make(gamemaker::DEMO_PLANE, {basin_x + 50, 300, basin_z});
  const auto wing_force = [&](ObjectRow plane) -> std::optional<AppliedForce> {
    const sim::Craft& craft = sim().control_objects[plane].mover.craft;
    for (const AppliedForce& f : craft.forces) {
      if (craft.parts[f.part].name == "Spitfire_LeftWing" && f.force != Vec3{}) return f;
    }
    return std::nullopt;
  };
  std::optional<AppliedForce> in_water, in_air;
  for (int i = 0; i < 10 && !in_water && !in_air; ++i) {
    tick(sim());
    in_water = wing_force(wet);
    in_air = wing_force(dry);
  }
  ASSERT_TRUE(in_water && in_air) << "both wings lift on the same tick";
  ASSERT_LT(in_water->point.y, water);
  const Vec3 want = in_air->force * (10 / (1 - in_air->point.y / 1000));
  const float close = std::sqrt(dot(want, want)) * 1e-4f;
  EXPECT_NEAR(in_water->force.x, want.x, close);
  EXPECT_NEAR(in_water->force.y, want.y, close);
  EXPECT_NEAR(in_water->force.z, want.z, close);
  EXPECT_GT(in_water->force.y, 0.0f) << "a falling wing is held up";
}

}  // namespace
}  // namespace sim::testing
