// Seats: the search for a free seat and its rounding, entering and leaving with the vehicle's side, the forward
// push and the driver's parts, restricted exits tested against a wall on either side, sub points under water,
// switching into a second vehicle and the ejection. (The use key's lock, seat requests and the driver's first
// step: demo_seats_test.)
#include "game/entry/entry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/collision_mesh.h"
#include "sim/geometry.h"
#include "support/obstacle_level.h"

namespace {

using sim::ObjectRow;
using sim::SeatRef;
using sim::SeatTemplate;
using sim::Side;
using sim::Vec3;

// Vehicles and soldiers are put directly into a Sim's table of control objects, and the entry
// functions are called on their rows without running a tick, so positions change only through
// those calls or the test itself. Entering and leaving update both sides of the link: the
// soldier's vehicle and seat, and the vehicle's occupants, driver and side. The script supplies
// the templates that the functions look up by name, among them the forward push and the bike made
// by an ejection. Walls matter to the restricted exits, whose way out is tested against the
// level's objects and other vehicles.
constexpr std::string_view SCRIPT = R"(GeometryTemplate.create StandardMesh Wall_M
GeometryTemplate.file demo/wall
ObjectTemplate.create SimpleObject Wall
ObjectTemplate.geometry Wall_M
ObjectTemplate.hasCollisionPhysics 1
ObjectTemplate.create PlayerControlObject Jeep
ObjectTemplate.setHasMobilePhysics 1
ObjectTemplate.setForwardMod 2
ObjectTemplate.create PlayerControlObject Bike
ObjectTemplate.setHasMobilePhysics 1
ObjectTemplate.create PlayerControlObject HexJeep
ObjectTemplate.setHasMobilePhysics 1
ObjectTemplate.setForwardMod 0x10
)";

// The exit point lies 3 m behind the vehicle in its own axes, so a soldier leaving a vehicle at z
// 10 stands at z 7.
SeatTemplate seat_at(Vec3 entry, float radius) {
  return SeatTemplate{.entry_points = {{.position = entry, .radius = radius}}, .exit_point = {0, 0, -3}};
}

// The name "Jeep" ties the row to the template with setForwardMod 2; a test wanting another push
// changes it before adding the row.
sim::ControlObject vehicle(Vec3 at, std::vector<SeatTemplate> seats, Side team = Side::None) {
  sim::ControlObject v{
      .template_name = "Jeep", .team = team, .mover = {.body = {.orientation = sim::IDENTITY3, .position = at}}};
  // Must come before the move below, which leaves `seats` empty; each seat needs its occupant
  // slot.
  v.occupants.resize(seats.size());
  v.seats = std::move(seats);
  return v;
}

// Creates the Sim on the first use of sim(), which lets a test alter or replace the level
// beforehand. Rows belong to the Sim they were added to, so they mean nothing after walls_at.
class VehicleEntry : public ::testing::Test {
 protected:
  VehicleEntry() {
    // The wall is 1 m thick in x and 4 m high: placed at x 1.5 it fills the span from 1 to 2.
    meshes_.box_mesh("demo/wall", {-0.5f, 0, -5}, {0.5f, 4, 5});
    level_ = meshes_.level(std::string(SCRIPT) + walls_);
  }
  // Rebuilds the level with walls placed at these x positions.
  void walls_at(std::vector<float> xs) {
    // Walls from an earlier call are dropped, so each call describes the whole set.
    walls_.clear();
    for (float x : xs) walls_ += "Object.create Wall\nObject.absolutePosition " + std::to_string(x) + "/0/0\n";
    level_ = meshes_.level(std::string(SCRIPT) + walls_);
    sim_ = std::make_unique<sim::Sim>(sim::Sim::create(*level_, 1.0 / 30));
  }
  sim::Sim& sim() {
    if (!sim_) sim_ = std::make_unique<sim::Sim>(sim::Sim::create(*level_, 1.0 / 30));
    return *sim_;
  }
  ObjectRow soldier(Vec3 at, Side team = Side::One) {
    sim::ControlObject s{
        .template_name = "Soldier", .team = team, .mover = {.body = {.orientation = sim::IDENTITY3, .position = at}}};
    s.soldier_anim.emplace();
    s.soldier_anim->player_controlled = true;
    s.soldier_anim->controlled = true;
    // press() writes by index, so the slots have to exist beforehand.
    s.soldier_anim->inputs.assign(sim::INPUT_SLOTS, 0.0f);
    return sim().control_objects.push_back(std::move(s));
  }
  // Sets both the value and the mask bit of the input. The 64-bit one matters for the shift, since
  // an int would not reach the upper bits.
  void press(ObjectRow s, uint64_t input) {
    sim().control_objects[s].soldier_anim->inputs[input] = 1.0f;
    sim().control_objects[s].soldier_anim->input_mask |= uint64_t{1} << input;
  }
  void release(ObjectRow s) {
    sim().control_objects[s].soldier_anim->input_mask = 0;
  }
  sim::ControlObject& at(ObjectRow r) { return sim().control_objects[r]; }

  sim::testing::ObstacleLevel meshes_;
  std::string walls_;
  // Declared before sim_ so that it is destroyed after the Sim that refers to it.
  std::unique_ptr<sim::Level> level_;
  std::unique_ptr<sim::Sim> sim_;
};

// The search radius R bounds the distance by R * R in metres: with R at 3, a point 5 m away is
// found and one 9.5 m away is not, though its own radius is 20. The point's own radius is a strict
// limit, so 2.5 m at radius 2.5 fails. Distances compare in centimetres: 2.004 becomes 2.00 and
// ties, 2.006 becomes 2.01 and loses.
TEST_F(VehicleEntry, TheSearchRoundsToCentimetresAndBoundsByTheSquareOfItsRadius) {
  struct Case {
    std::string what;
    std::vector<sim::ControlObject> vehicles;
    Side team;
    float radius;
    // When false, the entry points' own radii are ignored: a point 4 m away with radius 1 is
    // found.
    bool point_radius;
    std::optional<SeatRef> want;
  };
  auto destroyed = vehicle({}, {seat_at({1, 0, 0}, 3)});
  destroyed.armour.emplace();
  destroyed.armour->destroyed = true;
  auto occupied = vehicle({}, {seat_at({1, 0, 0}, 3), seat_at({2, 0, 0}, 3)});
  // Seat 0 is the nearer one at 1 m, so getting seat 1 at 2 m shows that occupied seats are
  // skipped and not the whole vehicle.
  occupied.occupants[0] = ObjectRow(9);
  const Case cases[] = {
      {"exactly at the point's radius", {vehicle({}, {seat_at({2.5f, 0, 0}, 2.5f)})}, Side::One, 3, true, {}},
      {"radius 6 at 5 m", {vehicle({}, {seat_at({5, 0, 0}, 6)})}, Side::One, 3, true, SeatRef{ObjectRow(0), 0}},
      {"beyond R x R", {vehicle({}, {seat_at({9.5f, 0, 0}, 20)})}, Side::One, 3, true, {}},
      {"0.004 m farther ties, the earlier row wins",
       {vehicle({2.004f, 0, 0}, {seat_at({}, 3)}), vehicle({2, 0, 0}, {seat_at({}, 3)})}, Side::One, 3, true,
       SeatRef{ObjectRow(0), 0}},
      {"0.006 m farther loses",
       {vehicle({2.006f, 0, 0}, {seat_at({}, 3)}), vehicle({2, 0, 0}, {seat_at({}, 3)})}, Side::One, 3, true,
       SeatRef{ObjectRow(1), 0}},
      {"the other side's vehicle", {vehicle({}, {seat_at({1, 0, 0}, 3)}, Side::Two)}, Side::One, 3, true, {}},
      {"our side's vehicle", {vehicle({}, {seat_at({1, 0, 0}, 3)}, Side::One)}, Side::One, 3, true,
       SeatRef{ObjectRow(0), 0}},
      {"a destroyed vehicle", {destroyed}, Side::One, 3, true, {}},
      {"an occupied seat gives the next", {occupied}, Side::One, 3, true, SeatRef{ObjectRow(0), 1}},
      {"without the points' radii", {vehicle({}, {seat_at({4, 0, 0}, 1)})}, Side::One, 5, false,
       SeatRef{ObjectRow(0), 0}},
  };
  for (const Case& c : cases) {
    // Each case gets its own table so that its vehicles start at row 0, as the wanted refs assume.
    base::Table<sim::ControlObject, sim::ControlObjectTag> table;
    for (const auto& v : c.vehicles) table.push_back(v);
    const auto got = entry::nearest_free_seat(table, {}, c.team, c.radius, c.point_radius);
    EXPECT_EQ(got.has_value(), c.want.has_value()) << c.what;
    if (got && c.want) {
      EXPECT_EQ(got->vehicle, c.want->vehicle) << c.what;
      EXPECT_EQ(got->seat, c.want->seat) << c.what;
    }
  }
}

// The soldier lands at the vehicle's position plus the seat's, 0/0/10 and 0/1/0. Entering turns
// contact flag 8 into 10 by adding bit 2, and leaving takes that bit away again; the part with
// flag 4 keeps it throughout.
TEST_F(VehicleEntry, EnteringTakesTheSideStartsTheDriversPartsAndPushesForward) {
  const ObjectRow s = soldier({});
  sim::ControlObject jeep = vehicle({0, 0, 10}, {seat_at({}, 3), seat_at({}, 3)});
  jeep.seats[0].seat_position = {0, 1, 0};
  // A wheel that rolls only while occupied, and one that grips by its engine whoever sits there.
  jeep.mover.parts.push_back(sim::MoverPart{.contact_flag = 8});
  jeep.mover.parts.push_back(sim::MoverPart{.contact_flag = 4});
  jeep.mover.craft.parts.push_back(
      sim::CraftPart{.kind = sim::CraftPartKind::Engine, .data = sim::EnginePart{.state = {.overheated = true}}});
  // A value other than zero makes it visible that leaving clears the craft's inputs.
  jeep.mover.craft.inputs.fill(0.7f);
  const ObjectRow v = sim().control_objects.push_back(jeep);
  sim().time = 4;
  entry::enter_seat(sim(), s, v, 0);
  EXPECT_EQ(at(s).in_vehicle, v);
  EXPECT_EQ(at(s).seat_changed_at, 4.0);
  EXPECT_EQ(at(s).mover.body.position, (Vec3{0, 1, 10}));
  EXPECT_EQ(at(v).driver, s);
  EXPECT_EQ(at(v).team, Side::One);
  EXPECT_EQ(at(v).mover.body.velocity, (Vec3{0, 0, 2}));  // setForwardMod 2 along the local z axis
  EXPECT_EQ(at(v).mover.body.rest_counter, 100);
  EXPECT_EQ(at(v).mover.parts[0].contact_flag, 10);
  EXPECT_EQ(at(v).mover.parts[1].contact_flag, 4);
  EXPECT_FALSE(sim::engine_of(at(v).mover.craft.parts[0])->state.overheated);

  entry::exit_vehicle(sim(), s, v);
  EXPECT_FALSE(at(s).in_vehicle);
  EXPECT_EQ(at(s).left_vehicle, v);
  EXPECT_EQ(at(s).mover.body.position, (Vec3{0, 0, 7}));
  EXPECT_FALSE(at(v).driver);
  EXPECT_EQ(at(v).team, Side::None);
  EXPECT_EQ(at(v).mover.parts[0].contact_flag, 8);
  EXPECT_EQ(at(v).mover.parts[1].contact_flag, 4);
  EXPECT_EQ(at(v).mover.craft.inputs[3], 0.0f);

  // A vehicle that keeps its side keeps it when the last soldier leaves.
  at(v).dont_clear_team_on_exit = true;
  // Leaving has cleared the side, so this entry, through a seat other than the driver's, has to
  // set it again before the flag can keep it.
  entry::enter_seat(sim(), s, v, 1);
  entry::exit_vehicle(sim(), s, v);
  EXPECT_EQ(at(v).team, Side::One);
}

TEST_F(VehicleEntry, AForwardModInAnotherNotationPushesNothing) {
  // "0x10" is no script number, so the vehicle gets no push (a C library reader would give it 16 m/s).
  const ObjectRow s = soldier({});
  sim::ControlObject jeep = vehicle({0, 0, 10}, {seat_at({}, 3)});
  // Renamed before the row is added, so that entering looks up the template with 0x10. The seat is
  // still taken; a push that cannot be read does not refuse entry.
  jeep.template_name = "HexJeep";
  const ObjectRow v = sim().control_objects.push_back(jeep);
  entry::enter_seat(sim(), s, v, 0);
  EXPECT_EQ(at(v).driver, s);
  EXPECT_EQ(at(v).mover.body.velocity, (Vec3{}));
}

// The first probe goes to x 2 and the second to x -2. A wall at 1.5 covers 1 to 2 and blocks the
// first; one at -1.5 blocks the mirror. With both blocked there is no location at all, while a
// wall at 6 begins at 5.5, beyond the probe.
TEST_F(VehicleEntry, ARestrictedExitIsTriedOnTheMirroredSideThenRefused) {
  struct Case {
    std::vector<float> walls;
    std::optional<Vec3> want;
  };
  const Case cases[] = {
      {{}, Vec3{2, 1, 0}},                     // clear: the seat's exit point
      {{1.5f}, Vec3{-2, 1.5f, 0}},             // blocked: the mirrored probe, 0.5 m higher
      {{1.5f, -1.5f}, std::nullopt},           // both sides blocked
      {{6.0f}, Vec3{2, 1, 0}},                 // a wall beyond the probe does not matter
  };
  for (const Case& c : cases) {
    // Comes before the vehicle is added, because it replaces the Sim and with it the table.
    walls_at(c.walls);
    SeatTemplate seat = seat_at({}, 3);
    seat.restricted_exit = create::Transform{.position = {0, 1, 0}};
    seat.exit_location = {2, 0, 0};
    seat.exit_point = {2, 1, 0};
    const ObjectRow v = sim().control_objects.push_back(vehicle({}, {seat}));
    const auto got = entry::exit_location(sim(), v, 0);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.walls.size();
    if (got) {
      EXPECT_EQ(*got, *c.want) << c.walls.size();
    }
  }
}

// The way out to a restricted exit meets a wall's faces from the front only and passes over faces of material 90.
TEST_F(VehicleEntry, ARestrictedExitMeetsWallsFromTheFrontAndPassesOverMaterial90) {
  // The box has the same size as demo/wall, so the first two cases differ in material alone.
  meshes_.box_mesh("demo/wall90", {-0.5f, 0, -5}, {0.5f, 4, 5}, 90);
  const std::string script = std::string(SCRIPT) +
                             "GeometryTemplate.create StandardMesh Wall90_M\nGeometryTemplate.file demo/wall90\n"
                             "ObjectTemplate.create SimpleObject Wall90\nObjectTemplate.geometry Wall90_M\n"
                             "ObjectTemplate.hasCollisionPhysics 1\n";
  struct Case {
    const char* what;
    const char* objects;
    bool clear;
  };
  // The way starts at 0/1/0. A wall at the origin reaches from x -0.5 to 0.5 and so encloses that
  // start, leaving one of its back faces to cross on the way out.
  const Case cases[] = {
      {"a wall across the way", "Object.create Wall\nObject.absolutePosition 1.5/0/0\n", false},
      {"a wall of material 90 across the way", "Object.create Wall90\nObject.absolutePosition 1.5/0/0\n", true},
      {"a wall the way starts inside: only its back faces", "Object.create Wall\nObject.absolutePosition 0/0/0\n", true},
  };
  for (const Case& c : cases) {
    level_ = meshes_.level(script + c.objects);
    sim_ = std::make_unique<sim::Sim>(sim::Sim::create(*level_, 1.0 / 30));
    SeatTemplate seat = seat_at({}, 3);
    seat.restricted_exit = create::Transform{.position = {0, 1, 0}};
    const ObjectRow v = sim().control_objects.push_back(vehicle({}, {seat}));
    // Asks about one way only; the second try on the mirrored side belongs to exit_location.
    EXPECT_EQ(entry::exit_clear(sim(), v, seat, {2, 0.5f, 0}), c.clear) << c.what;
  }
}

TEST_F(VehicleEntry, AnotherVehicleBlocksARestrictedExit) {
  walls_at({});
  SeatTemplate seat = seat_at({}, 3);
  seat.restricted_exit = create::Transform{.position = {0, 1, 0}};
  seat.exit_location = {2, 0, 0};
  const ObjectRow v = sim().control_objects.push_back(vehicle({}, {seat}));
  // The hull spans x 1 to 2 and stands across the way to x 2, as the wall does in the tests above,
  // but it is a row of the table and not an object of the level.
  sim::ControlObject truck = vehicle({1.5f, 0, 0}, {});
  truck.mover.radius = 1;
  sim::MoverPart hull;
  hull.collision_meshes.push_back(std::make_shared<const sim::CollisionMesh>(
      sim::collision_mesh(gamemaker::box_mesh({-0.5f, 0, -2}, {0.5f, 3, 2}, 0))));
  truck.mover.parts.push_back(hull);
  const ObjectRow t = sim().control_objects.push_back(truck);
  EXPECT_FALSE(entry::exit_clear(sim(), v, seat, {2, 0.5f, 0}));
  // The row stays in the table; the flag alone takes the truck out of the way.
  at(t).removed = true;
  EXPECT_TRUE(entry::exit_clear(sim(), v, seat, {2, 0.5f, 0}));
}

// The point sits 1.5 m above the vehicle: at height 3 it is at 4.5, below the water at 5, and at
// height 4 it is at 5.5.
TEST_F(VehicleEntry, ASubPointUnderWaterKeepsTheSoldierSeated) {
  level_->world.water_level = 5;
  const ObjectRow s = soldier({});
  SeatTemplate seat = seat_at({}, 3);
  seat.sub_position = Vec3{0, 1.5f, 0};
  const ObjectRow v = sim().control_objects.push_back(vehicle({0, 3, 0}, {seat}));
  entry::enter_seat(sim(), s, v, 0);
  // Moves the clock on from the time of entering. The second call succeeds at this same time, so
  // the water is what held back the first.
  sim().time = 5;
  press(s, entry::INPUT_USE);
  entry::handle_input(sim(), s);
  EXPECT_EQ(at(s).in_vehicle, v);
  at(v).mover.body.position.y = 4;  // the point at 5.5 m, above the water
  // The key is still down from the earlier press: a refused exit does not use the input up.
  entry::handle_input(sim(), s);
  EXPECT_FALSE(at(s).in_vehicle);
}

// Ejecting moves the soldier from seat 1 into a new bike as its driver and frees the old seat.
// Leaving the bike then returns to that vehicle and seat instead of an exit point, and clears the
// switch.
TEST_F(VehicleEntry, LeavingASwitchVehicleGoesBackToTheOldSeatAndDestroysWhatDestroysOnExit) {
  const ObjectRow s = soldier({});
  sim::ControlObject gun = vehicle({}, {seat_at({}, 3), seat_at({}, 3)});
  const ObjectRow v = sim().control_objects.push_back(gun);
  entry::enter_seat(sim(), s, v, 1);
  ASSERT_TRUE(entry::eject_to_vehicle(sim(), v, 1, "Bike", {0, 50, 0}, sim::IDENTITY3));
  // Copied out because leaving the bike changes in_vehicle, and the bike's row is still needed
  // afterwards.
  const ObjectRow bike = *at(s).in_vehicle;
  EXPECT_NE(bike, v);
  EXPECT_EQ(at(bike).driver, s);
  EXPECT_FALSE(at(v).occupants[1]);
  at(bike).destroy_on_exit = true;
  // The destroyed flag is part of the armour, so the bike needs one for the check; its 100 hit
  // points do not save it.
  at(bike).armour.emplace();
  at(bike).armour->hit_points = 100;
  entry::exit_vehicle(sim(), s, bike);
  EXPECT_EQ(at(s).in_vehicle, v);
  EXPECT_EQ(at(s).seat, 1u);
  EXPECT_FALSE(at(s).switch_on_exit);
  EXPECT_TRUE(at(bike).armour->destroyed);

  // A free seat ejects nobody; a template that makes no vehicle ejects nobody.
  EXPECT_FALSE(entry::eject_to_vehicle(sim(), v, 0, "Bike", {}, sim::IDENTITY3));
  // "Wall" is a SimpleObject, which makes no vehicle. The soldier must still be seated after this
  // failure, so the old seat may be given up only once the new vehicle exists.
  EXPECT_FALSE(entry::eject_to_vehicle(sim(), v, 1, "Wall", {}, sim::IDENTITY3));
  EXPECT_EQ(at(s).in_vehicle, v);
}

}  // namespace
