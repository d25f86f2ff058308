// Seats and sonar from the shape of a vehicle's template tree.
#include "sim/create/seat_templates.h"
#include "sim/create/sonar_template.h"

#include <gtest/gtest.h>

#include <string>

#include "sim/create/object_template.h"
#include "support/script_registry.h"

namespace {

// Reads the template with its children into one tree, which the seat and sonar searches then walk.
// Callers dereference the result directly, so they may only pass names that their script creates.
std::optional<create::TemplateNode> tree(const con::TemplateRegistry& reg, std::string_view name) {
  return create::read_object_template(reg, name);
}

// Positions come out of composed transforms, so they are compared with a small tolerance.
void expect_near(sim::Vec3 got, sim::Vec3 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

TEST(Seats, DriverThenNestedSeatsDepthFirst) {
  // Turret1 and Turret2 hold the same kinds of children in the same order, a nested seat first and
  // then an entry point or a seat object, to show that the two are treated differently.
  auto reg = sim::testing::registry_from(
      "ObjectTemplate.create PlayerControlObject Tank\n"
      "ObjectTemplate.addTemplate TankSeat\nObjectTemplate.setPosition 0/1/0\n"
      "ObjectTemplate.addTemplate TankEntry\nObjectTemplate.setPosition 2/0/0\n"
      "ObjectTemplate.addTemplate Turret1\nObjectTemplate.setPosition 0/2/0\n"
      "ObjectTemplate.addTemplate Turret2\nObjectTemplate.setPosition 0/3/0\n"
      "ObjectTemplate.create SeatObject TankSeat\n"
      "ObjectTemplate.seatFlags c_seatshowhalfbodysoldier\n"
      "ObjectTemplate.create EntryPoint TankEntry\nObjectTemplate.setEntryRadius 2.5\n"
      "ObjectTemplate.create PlayerControlObject Turret1\nObjectTemplate.addTemplate Inner\n"
      "ObjectTemplate.addTemplate T1Entry\n"
      "ObjectTemplate.create PlayerControlObject Inner\n"
      "ObjectTemplate.create EntryPoint T1Entry\n"
      "ObjectTemplate.create PlayerControlObject Turret2\nObjectTemplate.addTemplate Gunner\n"
      "ObjectTemplate.setSoldierExitLocation 1/2/3\nObjectTemplate.subPos 1\nObjectTemplate.exitSpeedMod 0.5\n"
      "ObjectTemplate.addTemplate G2Seat\n"
      "ObjectTemplate.create PlayerControlObject Gunner\n"
      "ObjectTemplate.create SeatObject G2Seat\nObjectTemplate.seatFlags c_seatshowfullbodysoldier\n"
      "ObjectTemplate.create PlayerControlObject Lone\nObjectTemplate.create Bundle Crate\n");
  auto root = tree(reg, "Tank");
  ASSERT_TRUE(root);
  auto seats = create::vehicle_seats(*root);
  std::vector<std::string> names;
  for (const auto& s : seats) names.push_back(s.name);
  // The vehicle itself comes first, and each turret is followed by its own nested seats before the
  // next turret, so Inner stands before Turret2. Seat numbers depend on this order.
  EXPECT_EQ(names, (std::vector<std::string>{"Tank", "Turret1", "Inner", "Turret2", "Gunner"}));

  const auto& driver = seats[0];
  ASSERT_EQ(driver.entry_points.size(), 1u);  // the turrets' entry points are their own
  expect_near(driver.entry_points[0].position, {2, 0, 0}, "entry");
  EXPECT_EQ(driver.entry_points[0].radius, 2.5f);
  expect_near(driver.seat_position, {0, 1, 0}, "driver seat");
  ASSERT_TRUE(driver.animation);
  EXPECT_EQ(driver.animation->lower_body, "Lb_SitInVehicle");
  EXPECT_EQ(driver.animation->upper_body, "Ub_SitInVehicle");
  EXPECT_TRUE(driver.animation->half_body);
  EXPECT_EQ(driver.exit_speed_mod, 1.0f);

  const auto& t1 = seats[1];
  // T1Entry comes after the nested seat Inner and still belongs to Turret1. A nested seat ends the
  // search for a seat object, as Turret2 shows below, but not the one for entry points.
  ASSERT_EQ(t1.entry_points.size(), 1u);
  EXPECT_EQ(t1.entry_points[0].radius, 3.0f);  // no setEntryRadius
  expect_near(t1.seat_position, {0, 2, 0}, "turret without a seat object sits at its own place");
  EXPECT_FALSE(t1.animation);

  // A nested seat first among the children: the seat object after it is not the turret's own.
  const auto& t2 = seats[3];
  EXPECT_FALSE(t2.animation);
  expect_near(t2.seat_position, {0, 3, 0}, "turret 2");
  // The exit lines follow "addTemplate Gunner" in the script but are properties of Turret2, not of
  // the child.
  expect_near(t2.exit_location, {1, 2, 3}, "exit location");
  // The exit location is relative to the seat's own place: 1/2/3 plus the turret's 0/3/0 gives
  // 1/5/3.
  expect_near(t2.exit_point, {1, 5, 3}, "exit point");
  ASSERT_TRUE(t2.sub_position);
  // Present because subPos is set, and 0.5 above the exit point.
  expect_near(*t2.sub_position, {1, 5.5f, 3}, "sub position");
  EXPECT_EQ(t2.exit_speed_mod, 0.5f);

  EXPECT_EQ(create::vehicle_seats(*tree(reg, "Lone")).size(), 1u);  // a seat without entry or seat object
  EXPECT_TRUE(create::vehicle_seats(*tree(reg, "Crate")).empty());  // not a PlayerControlObject
}

// The standing flag picks the standing pose and anything else sits; the half-body flag is
// independent of that. Flags are case-sensitive, unlike names and kinds, so the spelling in
// capitals gives no animation. c_seatisoutside gives one although it names no body.
TEST(Seats, AnimationFlagsTable) {
  struct Case {
    const char* flags;
    std::optional<std::pair<const char*, bool>> animation;  // lower body, half body
  };
  for (const auto& c : std::vector<Case>{
           {"c_seatshowhalfbodysoldier c_seatshowstandingsoldier", std::pair{"Lb_StandInVehicle", true}},
           {"c_seatshowstandingsoldier", std::pair{"Lb_StandInVehicle", false}},
           {"c_seatshowfullbodysoldier", std::pair{"Lb_SitInVehicle", false}},
           {"C_SEATSHOWFULLBODYSOLDIER", std::nullopt},
           {"c_seatisoutside", std::pair{"Lb_SitInVehicle", false}},
           {"", std::nullopt},
       }) {
    auto reg = sim::testing::registry_from(
        std::string("ObjectTemplate.create PlayerControlObject Car\nObjectTemplate.addTemplate CarSeat\n"
                    "ObjectTemplate.create SeatObject CarSeat\nObjectTemplate.seatFlags ") +
        c.flags + "\n");
    auto seats = create::vehicle_seats(*tree(reg, "Car"));
    ASSERT_EQ(seats.size(), 1u);
    // A mismatch stops the test here, before either optional is dereferenced.
    ASSERT_EQ(seats[0].animation.has_value(), c.animation.has_value()) << c.flags;
    if (!c.animation) continue;
    EXPECT_EQ(seats[0].animation->lower_body, c.animation->first) << c.flags;
    EXPECT_EQ(seats[0].animation->half_body, c.animation->second) << c.flags;
  }
}

// Radar2 hangs directly on the ship, but the search goes down into the turret first and so returns
// Radar1.
TEST(Sonar, FirstSonarDepthFirstWithItsValues) {
  auto reg = sim::testing::registry_from(
      "ObjectTemplate.create PlayerControlObject Ship\n"
      "ObjectTemplate.addTemplate Turret\nObjectTemplate.setPosition 1/0/0\nObjectTemplate.setRotation 90/0/0\n"
      "ObjectTemplate.addTemplate Radar2\n"
      "ObjectTemplate.create PlayerControlObject Turret\nObjectTemplate.addTemplate Radar1\n"
      "ObjectTemplate.setPosition 0/0/2\n"
      "ObjectTemplate.create SonarObject Radar1\nObjectTemplate.enableRadarMode c_TRUE\n"
      "ObjectTemplate.scanForEnemySonars yes\n"
      "ObjectTemplate.create SonarObject Radar2\nObjectTemplate.scanForEnemySonars 2\n"
      "ObjectTemplate.detectionRadius 80\n"
      "ObjectTemplate.create PlayerControlObject Boat\nObjectTemplate.addTemplate Radar2\n");
  auto sonar = create::find_sonar(*tree(reg, "Ship"), create::Transform{});
  ASSERT_TRUE(sonar);
  EXPECT_EQ(sonar->name, "Radar1");
  // The turret's yaw of 90 degrees turns the sonar's offset 0/0/2 into 2/0/0, and the turret's own
  // place at 1/0/0 makes that 3/0/0.
  expect_near(sonar->position, {3, 0, 0}, "yawed turret's sonar");
  // Radar1 sets no radius, so this is the default.
  EXPECT_EQ(sonar->detection_radius, 50.0f);
  // c_TRUE is accepted as true for the radar mode.
  EXPECT_TRUE(sonar->radar_mode);
  // "yes" does not switch this flag on, while the number 2 does for Radar2 below.
  EXPECT_FALSE(sonar->scan_for_enemy_sonars);
  auto other = create::find_sonar(*tree(reg, "Boat"), create::Transform{});
  ASSERT_TRUE(other);
  EXPECT_EQ(other->detection_radius, 80.0f);
  EXPECT_TRUE(other->scan_for_enemy_sonars);
  // Only the children are looked at, so a tree whose root is the sonar gives nothing.
  EXPECT_FALSE(create::find_sonar(*tree(reg, "Radar1"), create::Transform{}));  // the node itself is not searched
}

}  // namespace
