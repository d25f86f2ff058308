// Seats read from template trees made by running script text: which nodes are seats and in what order, the own
// seat object that places the soldier, the seat animation words, the exit location forms, entry points and the
// markers, and the tree transform that places every part in the vehicle's frame.
#include "sim/create/seat_templates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/create/object_template.h"
#include "support/template_fixture.h"

namespace {

using create::Transform;
using sim::SeatAnimation;
using sim::SeatTemplate;
using sim::Vec3;
using sim_test::run_script;

// Runs the script and returns the seats of the tree under root. A missing tree throws, because a
// gtest ASSERT cannot be used in a function that returns a value; the exception still fails the
// calling test before the empty result is dereferenced.
std::vector<SeatTemplate> seats_of(std::string_view script, std::string_view root = "Root") {
  auto registry = run_script(script);
  auto tree = create::read_object_template(registry, root);
  if (!tree) throw std::runtime_error("no tree");
  return create::vehicle_seats(*tree);
}

// Compares each component within 1e-5, since a quarter turn in floating point leaves tiny
// remainders where the exact answer is 0. Failures here don't stop the test, so all three
// components are reported.
void expect_near(Vec3 got, Vec3 want, std::string_view what) {
  EXPECT_NEAR(got.x, want.x, 1e-5) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5) << what;
}

// Each case turns an unmoved frame, so the images of the three unit points are the turned axes
// themselves. Angles are in degrees, given as yaw, pitch, roll: a yaw of 90 carries the z axis
// onto x, a pitch of 90 carries y onto z and a roll of 90 carries x onto y. Only the case with two
// angles can tell the order of the turns: with the pitch about the fixed x axis instead, the x
// axis would end at (0, 1, 0).
TEST(TreeTransform, YawPitchAndRollTurnTheLocalAxes) {
  struct Case {
    base::Vec3d rotation;
    Vec3 x_axis, y_axis, z_axis;
  };
  const Case cases[] = {
      {{90, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
      {{0, 90, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
      {{0, 0, 90}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
      {{90, 90, 0}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}},  // yaw first, then pitch about the turned x axis
  };
  for (const Case& c : cases) {
    Transform t = create::child_transform(Transform{}, {0, 0, 0}, c.rotation);
    std::string what = ::testing::PrintToString(std::vector<double>{c.rotation.x, c.rotation.y, c.rotation.z});
    expect_near(create::point_in(t, {1, 0, 0}), c.x_axis, what);
    expect_near(create::point_in(t, {0, 1, 0}), c.y_axis, what);
    expect_near(create::point_in(t, {0, 0, 1}), c.z_axis, what);
  }
}

TEST(TreeTransform, ChildrenComposeWithTheirParentsFrame) {
  // The parent stands at x = 1 with a yaw of 90, which turns the child's offset (0, 0, 2) into (2,
  // 0, 0); added to the parent's place that gives (3, 0, 0).
  Transform parent = create::child_transform(Transform{}, {1, 0, 0}, {90, 0, 0});
  Transform child = create::child_transform(parent, {0, 0, 2}, {0, 0, 0});
  expect_near(child.position, {3, 0, 0}, "offset turned by the parent");
  // A yaw of -90 inside one of 90 leaves the axes as they were, so the point one unit along x
  // lands at 1 + 1 = 2.
  Transform turned = create::child_transform(parent, {0, 0, 0}, {-90, 0, 0});
  expect_near(create::point_in(turned, {1, 0, 0}), {1 + 1, 0, 0}, "turns cancel");
}

// A driver, a first turret with a gunner's hatch nested in it, and a second turret.
constexpr std::string_view TANK =
    "rem *** tank ***\r\n"
    "ObjectTemplate.create PlayerControlObject Root\r\n"
    "ObjectTemplate.addTemplate DriverSeat\r\n"
    "ObjectTemplate.setPosition 0/1/1\r\n"
    "ObjectTemplate.addTemplate Turret1\r\n"
    "ObjectTemplate.setPosition 0/2/0\r\n"
    "ObjectTemplate.setRotation 90/0/0\r\n"
    "ObjectTemplate.addTemplate Turret2\r\n"
    "ObjectTemplate.setPosition 0/0/-3\r\n"
    "ObjectTemplate.create PlayerControlObject Turret1\r\n"
    "ObjectTemplate.addTemplate GunnerSeat\r\n"
    "ObjectTemplate.setPosition 0/0.5/1\r\n"
    "ObjectTemplate.addTemplate Hatch\r\n"
    "ObjectTemplate.setPosition 1/0/0\r\n"
    "ObjectTemplate.create PlayerControlObject Hatch\r\n"
    "ObjectTemplate.create PlayerControlObject Turret2\r\n"
    "ObjectTemplate.create SeatObject DriverSeat\r\n"
    "ObjectTemplate.seatFlags c_SeatShowHeadOfSoldier\r\n"
    "ObjectTemplate.create SeatObject GunnerSeat\r\n";

TEST(SeatTemplates, EveryPlayerControlObjectIsASeatDepthFirst) {
  auto seats = seats_of(TANK);
  std::vector<std::string> names;
  for (const auto& s : seats) names.push_back(s.name);
  // Hatch comes before Turret2 because a node's nested seats are listed before its next sibling.
  // The SeatObject nodes give no entries of their own; they only place the seat that holds them.
  EXPECT_EQ(names, (std::vector<std::string>{"Root", "Turret1", "Hatch", "Turret2"}));
  expect_near(seats[0].seat_position, {0, 1, 1}, "driver's seat object");
  // The turret's yaw of 90 turns the offset (0, 0.5, 1) into (1, 0.5, 0), and the turret's own
  // place adds 2 in height.
  expect_near(seats[1].seat_position, {1, 2.5f, 0}, "gunner's seat object, turned with the turret");
  // The hatch's offset (1, 0, 0) becomes (0, 0, -1) under the same yaw, again raised by 2.
  expect_near(seats[2].seat_position, {0, 2, -1}, "hatch: no seat object, its own place");
  expect_near(seats[3].seat_position, {0, 0, -3}, "second turret");
  EXPECT_FALSE(seats[0].animation);  // the head-of word is case-sensitive
  // The gunner's seat object sets no seatFlags: it places the soldier but gives no animation.
  EXPECT_FALSE(seats[1].animation);

  // T is a PlayerControlObject, yet it yields no seat under a Bundle root: the check on the root
  // decides for the whole tree.
  auto none = seats_of("ObjectTemplate.create Bundle Root\r\nObjectTemplate.addTemplate T\r\n"
                       "ObjectTemplate.create PlayerControlObject T\r\n");
  EXPECT_TRUE(none.empty());  // the root must be a PlayerControlObject
  // The type name is matched without regard to case, unlike the words of seatFlags.
  auto lower = seats_of("ObjectTemplate.create playercontrolobject Root\r\n");
  ASSERT_EQ(lower.size(), 1u);
  EXPECT_EQ(lower[0].entry_points.size(), 0u);
  EXPECT_EQ(lower[0].seat_position, (Vec3{0, 0, 0}));
}

TEST(SeatTemplates, TheOwnSeatObjectComesBeforeTheFirstNestedSeat) {
  // Both seat objects carry a flag that gives an animation, so an animation on the root's seat
  // shows that one of them was found. The boxes hold their seats at z = 1 and z = 2, so the z of
  // the result tells which box was searched first.
  const std::string parts =
      "ObjectTemplate.create SeatObject SeatA\r\nObjectTemplate.seatFlags c_seatshowfullbodysoldier\r\n"
      "ObjectTemplate.create SeatObject SeatB\r\nObjectTemplate.seatFlags c_seatisoutside\r\n"
      "ObjectTemplate.create PlayerControlObject Gun\r\n"
      "ObjectTemplate.create Bundle Box1\r\nObjectTemplate.addTemplate SeatA\r\n"
      "ObjectTemplate.setPosition 0/0/1\r\n"
      "ObjectTemplate.create Bundle Box2\r\nObjectTemplate.addTemplate SeatB\r\n"
      "ObjectTemplate.setPosition 0/0/2\r\n";
  struct Case {
    std::string children;
    // An empty value also means that no animation is expected.
    std::optional<Vec3> seat;  // none: the node's own place
  };
  const Case cases[] = {
      // A nested seat first: no own seat even though a seat object follows.
      {"ObjectTemplate.addTemplate Gun\r\nObjectTemplate.addTemplate SeatA\r\nObjectTemplate.setPosition 5/0/0\r\n",
       std::nullopt},
      {"ObjectTemplate.addTemplate SeatA\r\nObjectTemplate.setPosition 5/0/0\r\nObjectTemplate.addTemplate Gun\r\n",
       Vec3{5, 0, 0}},
      // A direct seat object wins over one deeper down, wherever it stands.
      {"ObjectTemplate.addTemplate Box1\r\nObjectTemplate.addTemplate SeatB\r\nObjectTemplate.setPosition 7/0/0\r\n",
       Vec3{7, 0, 0}},
      // Below the children: searched from the last to the first.
      {"ObjectTemplate.addTemplate Box1\r\nObjectTemplate.setPosition 10/0/0\r\n"
       "ObjectTemplate.addTemplate Box2\r\nObjectTemplate.setPosition 20/0/0\r\n",
       Vec3{20, 0, 2}},
      {"ObjectTemplate.addTemplate Box1\r\nObjectTemplate.setPosition 10/0/0\r\n"
       "ObjectTemplate.addTemplate Box2\r\nObjectTemplate.setPosition 20/0/0\r\nObjectTemplate.addTemplate Gun\r\n"
       "ObjectTemplate.addTemplate SeatA\r\n",
       Vec3{20, 0, 2}},
      {"ObjectTemplate.addTemplate Gun\r\nObjectTemplate.addTemplate Box2\r\n", std::nullopt},
  };
  for (const Case& c : cases) {
    // Root is created last so that the case's addTemplate lines apply to it, not to one of the
    // shared parts.
    auto seats = seats_of(parts + "ObjectTemplate.create PlayerControlObject Root\r\n" + c.children);
    ASSERT_FALSE(seats.empty()) << c.children;
    // Only the root's seat is looked at; where Gun is a child it has an entry of its own further
    // on. In the case with Box1, Box2, Gun and SeatA, the direct SeatA is passed over because it
    // stands after Gun, and the search below the children before Gun finds SeatB at (20, 0, 0) +
    // (0, 0, 2).
    EXPECT_EQ(seats[0].seat_position, c.seat.value_or(Vec3{0, 0, 0})) << c.children;
    EXPECT_EQ(seats[0].animation.has_value(), c.seat.has_value()) << c.children;
  }
}

// The animation holds the lower body state, the upper body state and a mark that is true in the
// cases with the half-body word. The standing word changes only the default lower body. Flags
// given on separate lines add up instead of replacing each other, and a word in the wrong case
// counts as no flag. A state name of the script's own replaces the default after the blanks around
// it are removed.
TEST(SeatTemplates, SeatFlagsChooseThePose) {
  struct Case {
    std::string lines;
    std::optional<SeatAnimation> want;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"ObjectTemplate.seatFlags c_seatshowhalfbodysoldier c_seatshowstandingsoldier\r\n",
       SeatAnimation{"Lb_StandInVehicle", "Ub_SitInVehicle", true}},
      {"ObjectTemplate.seatFlags c_seatshowhalfbodysoldier\r\nObjectTemplate.seatFlags c_seatshowstandingsoldier\r\n",
       SeatAnimation{"Lb_StandInVehicle", "Ub_SitInVehicle", true}},
      {"ObjectTemplate.seatFlags c_seatshowhalfbodysoldier\r\n",
       SeatAnimation{"Lb_SitInVehicle", "Ub_SitInVehicle", true}},
      {"ObjectTemplate.seatFlags c_seatshowstandingsoldier\r\n",
       SeatAnimation{"Lb_StandInVehicle", "Ub_SitInVehicle", false}},
      {"ObjectTemplate.seatFlags C_SEATSHOWFULLBODYSOLDIER\r\n", std::nullopt},
      {"ObjectTemplate.seatFlags c_seatshowfullbodysoldier\r\n",
       SeatAnimation{"Lb_SitInVehicle", "Ub_SitInVehicle", false}},
      {"ObjectTemplate.seatFlags c_seatshowheadofsoldier\r\nObjectTemplate.seatAnimationLowerBody \" Lb_Lying \"\r\n"
       "ObjectTemplate.seatAnimationUpperBody Ub_Gunner\r\n",
       SeatAnimation{"Lb_Lying", "Ub_Gunner", false}},
      // A state name that is no single word keeps the default.
      {"ObjectTemplate.seatFlags c_seatisoutside\r\nObjectTemplate.seatAnimationUpperBody 1\r\n"
       "ObjectTemplate.seatAnimationLowerBody Lb_A Lb_B\r\n",
       SeatAnimation{"Lb_SitInVehicle", "Ub_SitInVehicle", false}},
  };
  for (const Case& c : cases) {
    // Seat is created last, so the case's lines set properties of the seat object and not of Root.
    auto seats = seats_of("ObjectTemplate.create PlayerControlObject Root\r\nObjectTemplate.addTemplate Seat\r\n"
                          "ObjectTemplate.create SeatObject Seat\r\n" +
                          c.lines);
    ASSERT_EQ(seats.size(), 1u);
    EXPECT_EQ(seats[0].animation, c.want) << c.lines;
  }
}

// A location needs three components, either alone or as the first word of a list; a unit suffix as
// in 1m is accepted. Every other form here leaves the location at zero, the same as no line at
// all.
TEST(SeatTemplates, ExitLocationForms) {
  struct Case {
    std::string line;
    Vec3 want;
  };
  const Case cases[] = {
      {"ObjectTemplate.setSoldierExitLocation 0/1.5/0 0/0/0\r\n", {0, 1.5f, 0}},  // a List: its first word
      {"ObjectTemplate.setSoldierExitLocation 0/1.5/0\r\n", {0, 1.5f, 0}},        // a Vector
      {"ObjectTemplate.soldierExitLocation -2/1m/0.5\r\n", {-2, 1, 0.5f}},
      {"ObjectTemplate.setSoldierExitLocation 0/1.5\r\n", {0, 0, 0}},
      {"ObjectTemplate.setSoldierExitLocation 0/1.5 0/0/0\r\n", {0, 0, 0}},
      {"ObjectTemplate.setSoldierExitLocation left\r\n", {0, 0, 0}},
      {"ObjectTemplate.setSoldierExitLocation 2\r\n", {0, 0, 0}},
      {"", {0, 0, 0}},
  };
  for (const Case& c : cases) {
    auto seats = seats_of("ObjectTemplate.create PlayerControlObject Root\r\nObjectTemplate.addTemplate Gunner\r\n"
                          "ObjectTemplate.setPosition 0/2/0\r\nObjectTemplate.setRotation 90/0/0\r\n"
                          "ObjectTemplate.create PlayerControlObject Gunner\r\n" +
                          c.line);
    ASSERT_EQ(seats.size(), 2u);
    // The location stays in the gunner's own frame, so the node's yaw and height must not show in
    // it. For the exit point the yaw of 90 takes (x, y, z) to (z, y, -x): -2/1m/0.5 gives (0.5, 1,
    // 2), and with the node's height (0.5, 3, 2).
    EXPECT_EQ(seats[1].exit_location, c.want) << c.line;
    // The exit point is the same location in the vehicle's frame: turned with the gunner's node, raised 2 m.
    expect_near(seats[1].exit_point, {c.want.z, 2 + c.want.y, -c.want.x}, c.line);
  }
}

// The property lines after the last addTemplate still belong to Root, the template created last,
// and not to the child just added. Hatch is used twice, below Box and below Gunner, and gives an
// entry point in each place.
TEST(SeatTemplates, EntryPointsExitValuesAndMarkers) {
  auto seats = seats_of(
      "ObjectTemplate.create PlayerControlObject Root\r\n"
      "ObjectTemplate.addTemplate Door\r\n"
      "ObjectTemplate.setPosition 1/0/0\r\n"
      "ObjectTemplate.addTemplate Box\r\n"
      "ObjectTemplate.setPosition 0/0/4\r\n"
      "ObjectTemplate.addTemplate Gunner\r\n"
      "ObjectTemplate.setPosition 0/1/0\r\n"
      "ObjectTemplate.setSoldierExitLocation 1/2/3\r\n"
      "ObjectTemplate.subPos 1\r\n"
      "ObjectTemplate.hasRestrictedExit 1\r\n"
      "ObjectTemplate.exitSpeedMod 0.25\r\n"
      "ObjectTemplate.artPos 2\r\n"
      "ObjectTemplate.sonarPos true\r\n"  // only a number counts
      "ObjectTemplate.create EntryPoint Door\r\n"
      "ObjectTemplate.setEntryRadius 2.5\r\n"
      "ObjectTemplate.create Bundle Box\r\n"
      "ObjectTemplate.addTemplate Hatch\r\n"
      "ObjectTemplate.setPosition 0/1/0\r\n"
      "ObjectTemplate.create EntryPoint Hatch\r\n"
      "ObjectTemplate.create PlayerControlObject Gunner\r\n"
      "ObjectTemplate.addTemplate Hatch\r\n"
      "ObjectTemplate.subPos 0\r\n"
      "ObjectTemplate.hasRestrictedExit nan\r\n");
  ASSERT_EQ(seats.size(), 2u);
  const SeatTemplate& driver = seats[0];
  ASSERT_EQ(driver.entry_points.size(), 2u);  // the gunner's hatch is the gunner's
  EXPECT_EQ(driver.entry_points[0], (sim::SeatEntryPoint{{1, 0, 0}, 2.5f}));
  // Box at z = 4 and the hatch 1 above it add up to (0, 1, 4). Hatch sets no radius, so it gets
  // the default of 3.
  EXPECT_EQ(driver.entry_points[1], (sim::SeatEntryPoint{{0, 1, 4}, 3.0f}));
  EXPECT_EQ(driver.exit_location, (Vec3{1, 2, 3}));
  // The root's frame is the vehicle's frame, so location and point are the same here.
  EXPECT_EQ(driver.exit_point, (Vec3{1, 2, 3}));
  ASSERT_TRUE(driver.sub_position);
  // The sub position lies 0.5 above the exit point.
  EXPECT_EQ(*driver.sub_position, (Vec3{1, 2.5f, 3}));
  ASSERT_TRUE(driver.restricted_exit);
  // The restricted exit carries the frame of the seat's own node, which for the root is the
  // identity; the gunner's below stands at the gunner's place.
  EXPECT_EQ(*driver.restricted_exit, Transform{});
  EXPECT_EQ(driver.exit_speed_mod, 0.25f);
  EXPECT_TRUE(driver.art_position);
  EXPECT_FALSE(driver.sonar_position);

  const SeatTemplate& gunner = seats[1];
  ASSERT_EQ(gunner.entry_points.size(), 1u);
  EXPECT_EQ(gunner.entry_points[0], (sim::SeatEntryPoint{{0, 1, 0}, 3.0f}));
  // An explicit subPos 0 counts as not set.
  EXPECT_FALSE(gunner.sub_position);
  ASSERT_TRUE(gunner.restricted_exit);  // not-a-number is not 0
  EXPECT_EQ(gunner.restricted_exit->position, (Vec3{0, 1, 0}));
  // Without an exitSpeedMod line the factor is 1, and the root's 0.25 is not passed down to nested
  // seats.
  EXPECT_EQ(gunner.exit_speed_mod, 1.0f);
  EXPECT_FALSE(gunner.art_position);
}

// Each occupant slot starts as an empty optional, and the slots match the seats in number: four
// for the tank, none for a vehicle without seats.
TEST(SeatTemplates, ANewVehicleHasOneEmptySlotPerSeat) {
  auto state = create::init_vehicle_seats(seats_of(TANK));
  EXPECT_EQ(state.seats.size(), 4u);
  EXPECT_EQ(state.occupants, (std::vector<std::optional<sim::ObjectRow>>(4)));
  EXPECT_TRUE(create::init_vehicle_seats({}).occupants.empty());
}

}  // namespace
