// The order of a body's parts: built depth first with the contact-order switch on or off, and resolved by rank
// when the body has a driver (each part's corrections move the body before the next part is tested); and the
// grip's running mean over the parts of a tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gamemaker/demo_vehicles.h"
#include "physics/contact_pass.h"
#include "sim/create/bodies.h"
#include "support/contact_demo.h"
#include "world/world.h"

namespace {

using sim::Vec3;

class ContactOrder : public sim::testing::ContactDemo {};

TEST_F(ContactOrder, TheSwitchOrdersTheJeepsWheelsAndTheRanksFollowTheTree) {
  // The engine holds the steering axle (with the front wheels) and then the rear wheels. With the switch on, a
  // node's children's own parts come first and the subtrees after them; off, the tree's own order holds.
  struct Case {
    bool contact_order;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {true, {"Willys", "Willys_WheelRL", "Willys_WheelRR", "Willys_WheelFL", "Willys_WheelFR"}},
      {false, {"Willys", "Willys_WheelFL", "Willys_WheelFR", "Willys_WheelRL", "Willys_WheelRR"}},
  };
  for (const Case& c : cases) {
    const std::vector<sim::MoverPart> parts = create::physics_parts(*level_, gamemaker::DEMO_JEEP, c.contact_order);
    std::vector<std::string> names;
    for (const sim::MoverPart& p : parts) names.push_back(p.name);
    EXPECT_EQ(names, c.names) << c.contact_order;
    // The rank is the place in the tree's own order, from 1, whatever the list's order.
    for (const sim::MoverPart& p : parts) {
      const std::vector<std::string>& tree = cases[1].names;
      const auto at = std::find(tree.begin(), tree.end(), p.name) - tree.begin();
      EXPECT_EQ(p.contact_rank, static_cast<uint64_t>(at + 1)) << p.name;
    }
  }
}

// Two equal parts of one body, both 0.1 m into flat ground; the second in the list has the lower rank.
base::Table<sim::ControlObject, sim::ControlObjectTag> sunk_pair(const world::World& ground, bool driver) {
  base::Table<sim::ControlObject, sim::ControlObjectTag> objects;
  sim::ControlObject o;
  o.mover.body.position = {1000, ground.height_normal(1000, 1000).height_m - 0.1f, 1000};
  o.mover.body.rest_counter = sim::REST_COUNTER_AWAKE;
  o.mover.radius = 2;
  for (uint64_t rank : {2, 1}) {
    sim::MoverPart p;
    p.contact_rank = rank;
    p.contact_flag = 0;
    for (float x : {-0.5f, 0.5f}) {
      for (float z : {-0.5f, 0.5f}) p.contact_points.push_back({x, 0, z});
    }
    o.mover.parts.push_back(std::move(p));
  }
  if (driver) o.driver = sim::ObjectRow(7);
  objects.push_back(std::move(o));
  return objects;
}

TEST(ContactOrderRank, ADrivenBodysPartsAreResolvedByRankEachSeeingTheOthersCorrection) {
  world::World ground;
  ground.world_size = 2048;
  ground.res = 512;
  ground.heightmap.assign(512 * 512, 20 * 256);
  struct Case {
    bool driver;
    float depth_first_listed, depth_second_listed;
  };
  // Without a driver both parts are tested before any correction; with one, the rank-1 part (listed second) is
  // tested and corrected first, which lifts the body out before the other part is tested.
  const Case cases[] = {{false, -0.1f, -0.1f}, {true, 0, -0.1f}};
  for (const Case& c : cases) {
    auto objects = sunk_pair(ground, c.driver);
    contact::step(objects, contact::Context{.ground = &ground}, 1.0f / 30);
    const sim::Mover& m = objects[sim::ObjectRow(0)].mover;
    ASSERT_FALSE(m.parts[0].impulse_log.empty()) << c.driver;
    ASSERT_FALSE(m.parts[1].impulse_log.empty()) << c.driver;
    EXPECT_NEAR(m.parts[0].impulse_log.front().depth, c.depth_first_listed, 1e-4) << c.driver;
    EXPECT_NEAR(m.parts[1].impulse_log.front().depth, c.depth_second_listed, 1e-4) << c.driver;
  }
}

TEST(ContactGripMean, TheGripsOfATicksPartsAreAveragedByTheGripCount) {
  sim::BodyState body;
  const contact::Material rough{.friction = 100, .elasticity = 0, .resistance = 0};
  const float speeds[] = {1, 3, 8};
  float sum = 0;
  for (size_t i = 0; i < 3; ++i) {
    sim::MoverPart part;
    part.contact_flag = 1;
    contact::accumulate(part.contact, part.grip_state, {}, {speeds[i], 0, 0}, {0, 1, 0}, 0, rough, rough, 1, {});
    contact::grip(part, body, 0, std::nullopt);
    sum += -speeds[i] * 30;
    EXPECT_EQ(body.grip_count, static_cast<float>(i + 1));
    EXPECT_NEAR(body.contact_accel.x, sum / static_cast<float>(i + 1), 1e-3) << i;
  }
}

}  // namespace
