// The demo game's vehicles read end to end: the game folder is written, the level loaded through its mod chain,
// archives and start-up scripts, and each vehicle's template tree read into its seats, sonar, armour and
// collision level of detail and radius as the object factory will read them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gamemaker/demo_game.h"
#include "gamemaker/demo_vehicles.h"
#include "gamemaker/scripts_writer.h"
#include "gamemaker/temp_folder.h"
#include "sim/create/armor_template.h"
#include "sim/create/object_template.h"
#include "sim/create/seat_templates.h"
#include "sim/create/sonar_template.h"
#include "sim/create/template_radius.h"
#include "sim/create/template_readers.h"
#include "sim/level.h"

namespace {

using sim::ArmorTemplate;
using sim::SeatAnimation;
using sim::SeatEntryPoint;
using sim::SeatTemplate;
using sim::Vec3;

// The distance from the origin to the box's farthest corner.
float corner(const gamemaker::Box& b) {
  // Each axis takes the side lying farther from zero, as the box need not be centred: from -1 to 2
  // gives 2. The three picks together always name a real corner of the box.
  float x = std::max(std::fabs(b.min.x), std::fabs(b.max.x));
  float y = std::max(std::fabs(b.min.y), std::fabs(b.max.y));
  float z = std::max(std::fabs(b.min.z), std::fabs(b.max.z));
  return std::sqrt(x * x + y * y + z * z);
}

// The points may be sums of several offsets along the template tree, whose rounding makes an exact
// comparison too strict; 0.01 mm is allowed on each axis.
void expect_near(Vec3 got, Vec3 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-5) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5) << what;
}

// Everything of a seat but its frames exactly, its points to float precision.
void expect_seat(const SeatTemplate& got, const SeatTemplate& want) {
  // Failures are labelled with the wanted name, so the message names the right seat even when the
  // one that was read is wrong.
  const std::string& what = want.name;
  EXPECT_EQ(got.name, want.name);
  // The loop below indexes both lists by the wanted size, so unequal sizes must stop here. The
  // ASSERT leaves only this helper; the calling test goes on with its next check.
  ASSERT_EQ(got.entry_points.size(), want.entry_points.size()) << what;
  for (size_t i = 0; i < want.entry_points.size(); ++i) {
    expect_near(got.entry_points[i].position, want.entry_points[i].position, what + " entry");
    EXPECT_EQ(got.entry_points[i].radius, want.entry_points[i].radius) << what;
  }
  EXPECT_EQ(got.animation, want.animation) << what;
  // Presence is compared first, and the position only when both sides have one, so a missing exit
  // is reported as a failure without reading an empty optional.
  EXPECT_EQ(got.restricted_exit.has_value(), want.restricted_exit.has_value()) << what;
  if (got.restricted_exit && want.restricted_exit) {
    expect_near(got.restricted_exit->position, want.restricted_exit->position, what + " restricted exit");
  }
  // Only whether there is a sub position is compared, not where it lies.
  EXPECT_EQ(got.sub_position.has_value(), want.sub_position.has_value()) << what;
  expect_near(got.exit_location, want.exit_location, what + " exit location");
  expect_near(got.exit_point, want.exit_point, what + " exit point");
  EXPECT_EQ(got.exit_speed_mod, want.exit_speed_mod) << what;
  expect_near(got.seat_position, want.seat_position, what + " seat");
  EXPECT_EQ(got.art_position, want.art_position) << what;
  EXPECT_EQ(got.sonar_position, want.sonar_position) << what;
}

// Writing and loading the game is done once for the suite, and all tests share the one level. They
// read its templates and leave them as they are; only the level's radius cache fills up as radii
// are asked for, so a test must not count on it being empty.
class DemoVehicles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    game_ = new gamemaker::TempFolder();
    // The folder has to be written before the level is loaded from it, and it stays in place until
    // the suite ends.
    ASSERT_TRUE(gamemaker::make_demo_game(game_->path()));
    // The callback answers every request with nullopt, so nothing from outside the written folder
    // comes in through it.
    auto loaded = sim::load_level(game_->path().string(), gamemaker::DEMO_CHILD_MOD, gamemaker::DEMO_LEVEL, "conquest",
                                  [](std::string_view) { return std::optional<std::string>(); });
    ASSERT_TRUE(loaded) << loaded.error().text();
    // release() hands the level over to the raw static pointer, which makes TearDownTestSuite its
    // owner.
    level_ = loaded->release();
  }
  // The level goes before the folder it was loaded from. If the setup stopped early a pointer may
  // still be null, which delete accepts.
  static void TearDownTestSuite() {
    delete level_;
    delete game_;
  }

  static const con::TemplateRegistry& registry() { return level_->registry; }

  // A helper that returns a value can't use ASSERT, so an unknown name throws; gtest reports the
  // exception as a failure of the test that asked.
  static create::TemplateNode tree(std::string_view name) {
    auto root = create::read_object_template(registry(), name);
    if (!root) throw std::runtime_error("no vehicle " + std::string(name));
    return std::move(*root);
  }
  static std::vector<SeatTemplate> seats(std::string_view name) { return create::vehicle_seats(tree(name)); }
  // The name has to be a known object template, because the result of find is dereferenced
  // straight away.
  static std::optional<ArmorTemplate> armour(std::string_view name) {
    return create::read_armor_template(*registry().find("objecttemplate", name));
  }
  // The name is copied out, so the result doesn't depend on the template pointer. nullopt stands
  // for a vehicle for which no such level of detail is found, as with the boat.
  static std::optional<std::string> collision_lod(std::string_view name) {
    const con::Template* lod = create::find_dist_compare_lod(registry(), *registry().find("objecttemplate", name), 0);
    return lod ? std::optional<std::string>(lod->name) : std::nullopt;
  }

  static inline gamemaker::TempFolder* game_ = nullptr;
  static inline sim::Level* level_ = nullptr;
};

TEST_F(DemoVehicles, EveryVehicleIsAControlObjectOfItsCategory) {
  using create::VehicleCategory;
  // Asked for the whole list, so a vehicle added to DEMO_VEHICLES is covered without a change
  // here; the categories below are named one by one.
  for (std::string_view v : gamemaker::DEMO_VEHICLES) EXPECT_TRUE(create::becomes_control_object(registry(), v)) << v;
  EXPECT_EQ(create::vehicle_category(registry(), gamemaker::DEMO_JEEP), VehicleCategory::Ground);
  EXPECT_EQ(create::vehicle_category(registry(), gamemaker::DEMO_TANK), VehicleCategory::Ground);
  EXPECT_EQ(create::vehicle_category(registry(), gamemaker::DEMO_BOAT), VehicleCategory::Sea);
  EXPECT_EQ(create::vehicle_category(registry(), gamemaker::DEMO_PLANE), VehicleCategory::Air);
}

TEST_F(DemoVehicles, TheJeepSeatsADriverAndAPassengerWithTheirOwnDoorsAndExits) {
  auto got = seats(gamemaker::DEMO_JEEP);
  ASSERT_EQ(got.size(), 2u);
  // In the seat named after the vehicle itself, exit_location and exit_point agree, since its own
  // frame is the vehicle's. Fields left out of a wanted seat take the defaults of SeatTemplate and
  // are still compared, so an unexpected value in one of them fails too.
  expect_seat(got[0], SeatTemplate{.entry_points = {SeatEntryPoint{{-1.2f, 0.8f, 0.2f}, 2.5f}},
                                   .name = "Willys",
                                   .animation = SeatAnimation{"Lb_DriveJeep", "Ub_SitInVehicle", false},
                                   .exit_location = {-1.5f, 0.5f, 0.2f},
                                   .exit_point = {-1.5f, 0.5f, 0.2f},
                                   .exit_speed_mod = 0.8f,
                                   .seat_position = {-0.35f, 0.9f, 0.1f}});
  // Here the two exits differ, because the passenger's seat is an object of its own, placed in the
  // jeep at {0.35, 0.9, 0.1}. Adding its exit_location {1.2, -0.4, 0} gives the exit_point {1.55,
  // 0.5, 0.1} in the jeep's frame.
  expect_seat(got[1], SeatTemplate{.entry_points = {SeatEntryPoint{{1.2f, 0.8f, 0.2f}, 3.0f}},
                                   .name = "Willys_Passenger",
                                   .animation = SeatAnimation{"Lb_SitInVehicle", "Ub_SitInVehicle", false},
                                   .exit_location = {1.2f, -0.4f, 0},
                                   .exit_point = {1.55f, 0.5f, 0.1f},
                                   .seat_position = {0.35f, 0.9f, 0.1f}});
  EXPECT_FALSE(create::find_sonar(tree(gamemaker::DEMO_JEEP), {}));
  EXPECT_EQ(collision_lod(gamemaker::DEMO_JEEP), "Willys_Lod");
  // The objects script's armour, then the damage pass's.
  EXPECT_EQ(armour(gamemaker::DEMO_JEEP), (ArmorTemplate{.material = 47,
                                                         .hitpoints = 100,
                                                         .maxhitpoints = 100,
                                                         .damagemod = 1.5f,
                                                         .speedmod = 0.08f,
                                                         .anglemod = 0.3f,
                                                         .criticaldamage = 20,
                                                         .hplostwhilecriticaldamage = 2,
                                                         .hplostwhileupsidedown = 5,
                                                         .explosionradius = 6,
                                                         .explosiondamage = 40,
                                                         .explosionmaterial = 61,
                                                         .explosionforce = 30000,
                                                         .timetoliveafterdeath = 20,
                                                         .waterdamagedelay = 3,
                                                         .hplostwhiledamagefromwater = 10,
                                                         .damagefromwater = true}));
}

// A seat without an entry point can only be reached by changing seats inside: no soldier walking up to the
// vehicle, bot or player, could take it.
TEST_F(DemoVehicles, EverySeatOfEveryVehicleHasAnEntryPoint) {
  for (std::string_view v : gamemaker::DEMO_VEHICLES) {
    const std::vector<SeatTemplate> got = seats(v);
    // Checked on its own because the loop over the seats would pass without a single check if the
    // list were empty.
    EXPECT_FALSE(got.empty()) << v;
    for (const SeatTemplate& seat : got) EXPECT_FALSE(seat.entry_points.empty()) << v << " seat " << seat.name;
  }
}

TEST_F(DemoVehicles, TheTankTurretCarriesTheGunAndAStandingCommander) {
  auto got = seats(gamemaker::DEMO_TANK);
  ASSERT_EQ(got.size(), 2u);
  // No animation is listed for the driver, so one turning up in the template would fail the
  // comparison.
  expect_seat(got[0], SeatTemplate{.entry_points = {SeatEntryPoint{{0, 2.5f, 0}, 3.5f}},
                                   .name = "PanzerIV",
                                   .exit_location = {0, 3, -1},
                                   .exit_point = {0, 3, -1},
                                   .seat_position = {0.5f, 1, 1.5f}});  // the driver is not shown
  // The turret sits 2.2 m up, which is also where the restricted exit lies. That height lifts
  // exit_location {1.6, 0, -0.5} to exit_point {1.6, 2.2, -0.5}. The seat at y 3.0 is therefore
  // 0.8 m above the turret's own origin.
  expect_seat(got[1], SeatTemplate{.entry_points = {SeatEntryPoint{{1.8f, 1.0f, -0.5f}, 3}},
                                   .name = "PanzerIV_Turret",
                                   .animation = SeatAnimation{"Lb_StandInVehicle", "Ub_SitInVehicle", true},
                                   .restricted_exit = create::Transform{.position = {0, 2.2f, 0}},
                                   .exit_location = {1.6f, 0, -0.5f},
                                   .exit_point = {1.6f, 2.2f, -0.5f},
                                   .seat_position = {0.4f, 3.0f, -0.5f}});
  EXPECT_EQ(collision_lod(gamemaker::DEMO_TANK), "PanzerIV_Lod");
  // Unlike the jeep, the tank sets an upper explosion force and a deep water level of its own;
  // both would show as differences from the defaults if they were lost in reading.
  EXPECT_EQ(armour(gamemaker::DEMO_TANK), (ArmorTemplate{.material = 51,
                                                         .hitpoints = 800,
                                                         .maxhitpoints = 800,
                                                         .damagemod = 3,
                                                         .speedmod = 0.5f,
                                                         .anglemod = 0.2f,
                                                         .criticaldamage = 150,
                                                         .hplostwhilecriticaldamage = 3,
                                                         .hplostwhileupsidedown = 20,
                                                         .explosionradius = 12,
                                                         .explosiondamage = 100,
                                                         .explosionmaterial = 205,
                                                         .explosionforce = 200000,
                                                         .explosionforcemax = 400000,
                                                         .timetoliveafterdeath = 30,
                                                         .waterdamagedelay = 2,
                                                         .hplostwhiledamagefromwater = 25,
                                                         .deepwaterlevel = 1.5f,
                                                         .damagefromwater = true}));
}

TEST_F(DemoVehicles, TheBoatHasARadarAndSinksWhenDestroyed) {
  auto got = seats(gamemaker::DEMO_BOAT);
  // Fatal, since the checks below index both seats.
  ASSERT_EQ(got.size(), 2u);
  // The skipper's seat object lies in the helm bundle, before the bow gunner's seat.
  expect_seat(got[0], SeatTemplate{.entry_points = {SeatEntryPoint{{1.5f, 1, -3}, 4}},
                                   .name = "PTBoat",
                                   .animation = SeatAnimation{"Lb_StandInVehicle", "Ub_SitInVehicle", false},
                                   .exit_location = {2, 1, -3},
                                   .exit_point = {2, 1, -3},
                                   .exit_speed_mod = 0,
                                   .seat_position = {0, 2, -3}});
  // The bow seat's object lies at {0, 1.5, 5}, so the exit 1.5 m to its side comes out at {1.5,
  // 1.5, 5}. The seat position is half a metre behind that object, at z 4.5, which shows that the
  // exit is measured from the object and not from where the gunner sits.
  expect_seat(got[1], SeatTemplate{.entry_points = {SeatEntryPoint{{1.5f, 1, 5}, 3}},
                                   .name = "PTBoat_Bow",
                                   .animation = SeatAnimation{"Lb_SitInVehicle", "Ub_MountedGun", false},
                                   .exit_location = {1.5f, 0, 0},
                                   .exit_point = {1.5f, 1.5f, 5},
                                   .seat_position = {0, 1.5f, 4.5f}});
  // The search goes through the same template tree the seats are read from, and the position it
  // gives is in the boat's frame. The ASSERT has to come before the first use of the result, as a
  // vehicle may have no sonar.
  auto radar = create::find_sonar(tree(gamemaker::DEMO_BOAT), {});
  ASSERT_TRUE(radar);
  EXPECT_EQ(radar->name, "PTBoat_Radar");
  expect_near(radar->position, {0, 5, -1}, "radar on the mast");
  EXPECT_EQ(radar->detection_radius, 300.0f);
  EXPECT_TRUE(radar->radar_mode);
  EXPECT_TRUE(radar->scan_for_enemy_sonars);
  // The boat is the case without a level of detail to find: the answer is nullopt and not an empty
  // name.
  EXPECT_EQ(collision_lod(gamemaker::DEMO_BOAT), std::nullopt);
  // The fade time was written before the sinking line and no longer counts.
  EXPECT_EQ(armour(gamemaker::DEMO_BOAT),
            (ArmorTemplate{.hitpoints = 600,
                           .maxhitpoints = 600,
                           .criticaldamage = 120,
                           .hplostwhilecriticaldamage = 4,
                           .timetoliveafterdeath = 45,
                           .hplostwhiledamagefromdeepwater = 50,
                           .deepwaterlevel = -2,
                           .damagefromdeepwater = true,
                           .stayasdestroyed = true}));
}

TEST_F(DemoVehicles, ThePlaneHasOnePilot) {
  auto got = seats(gamemaker::DEMO_PLANE);
  // An exact count, so a second seat appearing anywhere in the plane's tree fails the test.
  ASSERT_EQ(got.size(), 1u);
  // The pilot's seat is the plane itself, so both exits are equal again. They lie straight above
  // the seat: y 3.5 against 1.2, or 2.3 m higher.
  expect_seat(got[0], SeatTemplate{.entry_points = {SeatEntryPoint{{-1.2f, 0.5f, -1}, 4}},
                                   .name = "Spitfire",
                                   .animation = SeatAnimation{"Lb_SitInVehicle", "Ub_SitInVehicle", false},
                                   .exit_location = {0, 3.5f, -0.4f},
                                   .exit_point = {0, 3.5f, -0.4f},
                                   .exit_speed_mod = 1,
                                   .seat_position = {0, 1.2f, -0.4f}});
  EXPECT_FALSE(create::find_sonar(tree(gamemaker::DEMO_PLANE), {}));
  // No material is listed, so the plane is expected to keep the default one, where the jeep and
  // the tank name theirs.
  EXPECT_EQ(armour(gamemaker::DEMO_PLANE), (ArmorTemplate{.hitpoints = 150,
                                                          .maxhitpoints = 150,
                                                          .criticaldamage = 25,
                                                          .hplostwhilecriticaldamage = 4,
                                                          .hplostwhileupsidedown = 10,
                                                          .explosionradius = 8,
                                                          .explosiondamage = 50,
                                                          .timetoliveafterdeath = 15,
                                                          .hplostwhiledamagefromwater = 75,
                                                          .damagefromwater = true}));
}

TEST_F(DemoVehicles, RadiiReachTheFarthestMeshCornerOfTheTree) {
  // The jeep's rear wheel reaches furthest: the engine's place, the wheel's place below the engine and the wheel's
  // corner.
  const float engine = std::sqrt(0.5f * 0.5f + 1.3f * 1.3f);
  // The radius adds up the lengths of the offsets along the tree, not the offsets themselves:
  // about 1.39 for the engine and 2.73 for the wheel's place make 4.12, plus the wheel's corner.
  // By the triangle inequality such a sum is never less than the true distance, so it can be
  // larger than the real reach but not smaller.
  const float rear_wheel = std::sqrt(0.75f * 0.75f + 0.35f * 0.35f + 2.6f * 2.6f);
  EXPECT_NEAR(create::object_radius(*level_, gamemaker::DEMO_JEEP),
              engine + (rear_wheel + corner(gamemaker::WILLYS_WHEEL_BOX)), 1e-5);
  // The tank's barrel tip: the turret's place, the gun's place on it, its firing position and the barrel mesh.
  const float gun = std::sqrt(0.3f * 0.3f + 1.2f * 1.2f);
  // 2.2 for the turret, about 1.24 for the gun's place and 2.5 for the firing position make 5.94,
  // plus the barrel's corner. The brackets add from the innermost part outwards; the tolerance
  // covers the rounding of the sum.
  EXPECT_NEAR(create::object_radius(*level_, gamemaker::DEMO_TANK),
              2.2f + (gun + (2.5f + corner(gamemaker::PANZER_BARREL_BOX))), 1e-5);
  // For the boat and the plane the body's own mesh reaches furthest, so no offset is added and the
  // radius is just the corner of that box. With no sum to round, the stricter float comparison
  // fits.
  EXPECT_FLOAT_EQ(create::object_radius(*level_, gamemaker::DEMO_BOAT), corner(gamemaker::PTBOAT_HULL_BOX));
  EXPECT_FLOAT_EQ(create::object_radius(*level_, gamemaker::DEMO_PLANE), corner(gamemaker::SPITFIRE_BODY_BOX));
  // Kept per name: asked again, the level's cache answers and holds one entry per vehicle.
  const size_t cached = level_->radii.size();
  // Both calls must give the same number exactly, and the unchanged size below shows that neither
  // added an entry under another key.
  EXPECT_EQ(create::object_radius(*level_, gamemaker::DEMO_TANK),
            create::template_radius(*level_, gamemaker::DEMO_TANK, 0, false));
  EXPECT_EQ(level_->radii.size(), cached);
  // An unknown name gives a radius of 0 and no error. It is asked last, after the cache has been
  // counted, so this lookup can't disturb the count.
  EXPECT_EQ(create::object_radius(*level_, "NoSuchVehicle"), 0.0f);
}

}  // namespace
