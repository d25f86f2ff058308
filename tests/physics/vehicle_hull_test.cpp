// A soldier walking into a parked vehicle of the demo level: the vehicle's hull stops him at its side, whichever
// side he comes from, through the whole tick as the server runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "gamemaker/demo_vehicles.h"
#include "sim/frames.h"
#include "support/soldier_demo.h"

namespace sim::testing {
namespace {

class VehicleHull : public SoldierOnDemoGround {
 protected:
  // The row of the first live vehicle made from `name`, ticking until its spawner has made it.
  std::optional<ObjectRow> parked(std::string_view name) {
    for (int t = 0; t < 600; ++t) {
      for (uint64_t r = 0; r < sim_->control_objects.size(); ++r) {
        const ControlObject& o = sim_->control_objects[ObjectRow(r)];
        if (!o.removed && o.template_name == name) return ObjectRow(r);
      }
      tick({});
    }
    return std::nullopt;
  }

  // How far the soldier stands outside the hull's box on the ground, in the vehicle's frame [m]: negative inside.
  float gap(ObjectRow vehicle, const gamemaker::Box& hull) {
    const BodyState& v = sim_->control_objects[vehicle].mover.body;
    const Vec3 d = body().position - v.position;
    const Vec3 x{v.orientation[0], v.orientation[1], v.orientation[2]};
    const Vec3 z{v.orientation[6], v.orientation[7], v.orientation[8]};
    const float lx = base::dot(d, x);
    const float lz = base::dot(d, z);
    return std::max({hull.min.x - lx, lx - hull.max.x, hull.min.z - lz, lz - hull.max.z});
  }
};

TEST_F(VehicleHull, AParkedVehicleStopsASoldierWalkingIntoIt) {
  struct Case {
    std::string_view vehicle;
    gamemaker::Box hull;
    Vec3 from;  // where he starts, in the vehicle's frame
  } cases[] = {
      {"Sherman", gamemaker::SHERMAN_HULL_BOX, {-8, 0, 0}},
      {"Sherman", gamemaker::SHERMAN_HULL_BOX, {0, 0, 9}},
      {"Sherman", gamemaker::SHERMAN_HULL_BOX, {6, 0, -6}},
  };
  for (const Case& c : cases) {
    start();
    const std::optional<ObjectRow> vehicle = parked(c.vehicle);
    ASSERT_TRUE(vehicle) << c.vehicle << " is made by its spawner";
    const BodyState& v = sim_->control_objects[*vehicle].mover.body;
    const Vec3 centre = v.position;
    const Vec3 start_at = centre + multiply(v.orientation, c.from);
    place_at(start_at.x, start_at.z);
    float least = gap(*vehicle, c.hull);
    ASSERT_GT(least, 3.0f);
    walk_to(centre, 0, 240, [&] {
      least = std::min(least, gap(*vehicle, c.hull));
      return false;
    });
    EXPECT_GT(least, 0.0f) << "he never stands inside the " << c.vehicle << "'s hull; from " << c.from.x << ' '
                           << c.from.z;
    EXPECT_LT(gap(*vehicle, c.hull), 1.0f) << "he walked up to the " << c.vehicle << " and stands against it";
  }
}

}  // namespace
}  // namespace sim::testing
