// The transport choice on the demo game's own files, toward the island's control point: the boat, helicopter and
// plane the round spawns are taken as the game classes them, a squad at the near shore that failed to walk sails,
// one at base 1 flies by helicopter and lands on the island, and a flag out of the ground's reach takes the plane.
// The level's view answers from its terrain, water and sight test; it has no navigation graph here, so it cannot
// tell whether two places are joined.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "bots/api/probes.h"
#include "bots/api/views.h"
#include "bots/plans/transport.h"
#include "bots/plans/view_lists.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "sim/create/object_factory.h"
#include "gamemaker/demo_vehicles.h"
#include "gamemaker/level_transports.h"
#include "support/level_world_view.h"
#include "physics/craft_drive.h"
#include "sim/segment_queries.h"
#include "sim/sim.h"
#include "support/demo_game_suite.h"

namespace {

using testing_support::LevelView;
using testing_support::ShoreView;

using bots::FlagInfo;
using bots::Vec3;
using bots::VehicleKind;
using bots::VehicleRecord;
using trip::Failure;
using trip::TravelKind;


class TransportDemo : public sim::testing::DemoGameSuite {
 protected:
  void SetUp() override {
    level_ = load("conquest");
    ASSERT_TRUE(level_);
    sim_.emplace(sim::Sim::create(*level_, 1.0 / 30));
    sim::start_round(*sim_);
    std::vector<craft::PartPose> poses;
    for (const sim::ControlObject& o : sim_->control_objects) {
      if (o.seats.empty() || o.soldier_anim || o.removed) continue;
      VehicleRecord v{.row = o.own_row.value, .seat_count = o.seats.size(), .position = o.mover.body.position,
                      .owner = static_cast<int32_t>(o.team), .health = 1, .size = o.mover.radius,
                      .kind = craft::vehicle_class(o, poses)};
      if (o.armour && o.armour->max_hit_points > 0) v.health = o.armour->hit_points / o.armour->max_hit_points;
      for (uint64_t s = 0; s < o.occupants.size(); ++s)
        if (!o.occupants[s]) v.open_seats.push_back(s);
      v.seats = v.open_seats.size();
      vehicles_.push_back(v);
      names_.push_back(o.template_name);
    }
    const sim::ControlPointState& island = sim_->conquest->control_points.back();
    island_ = FlagInfo{.position = island.position, .owner = 0, .radius = island.radius,
                       .in_play = static_cast<uint8_t>(!island.unable_to_change_team), .reachable = 1};
  }
  // The vehicle of that template nearest to base 1 (the airfields add a second helicopter and more planes).
  const VehicleRecord* named(std::string_view name) const {
    const VehicleRecord* best = nullptr;
    float best_d = 0;
    for (size_t i = 0; i < vehicles_.size(); ++i) {
      if (names_[i] != name) continue;
      const float d = std::hypot(vehicles_[i].position.x - 280.0f, vehicles_[i].position.z - 240.0f);
      if (!best || d < best_d) best = &vehicles_[i], best_d = d;
    }
    return best;
  }
  trip::TripQuery query(Vec3 start, std::span<const Failure> failures) const {
    return trip::TripQuery{.goal = island_, .vehicles = vehicles_, .failures = failures, .now = 10, .flag = 3,
                           .start = start};
  }

  std::unique_ptr<sim::Level> level_;
  std::optional<sim::Sim> sim_;
  std::vector<VehicleRecord> vehicles_;
  std::vector<std::string> names_;
  FlagInfo island_;
};

constexpr Vec3 NEAR_SHORE{1060, 20, 480};
constexpr Vec3 BASE1{280, 20, 240};

TEST_F(TransportDemo, TheGameClassesTheTransportsAsTheFiltersWantThem) {
  const VehicleRecord* boat = named(gamemaker::DEMO_BOAT);
  const VehicleRecord* heli = named(gamemaker::DEMO_TRANSPORT_HELICOPTER);
  const VehicleRecord* plane = named(gamemaker::DEMO_TRANSPORT_PLANE);
  const VehicleRecord* airship = named(gamemaker::DEMO_AIRSHIP);
  ASSERT_TRUE(boat && heli && plane && airship);
  EXPECT_EQ(boat->kind, VehicleKind::Ship);
  EXPECT_LE(boat->size, trip::BOAT_MAX_EXTENT_M);
  EXPECT_TRUE(trip::boat_filter(*boat));
  EXPECT_EQ(heli->kind, VehicleKind::Helicopter);
  EXPECT_TRUE(trip::rotor_filter(*heli));
  EXPECT_EQ(plane->kind, VehicleKind::Plane);
  EXPECT_TRUE(trip::plane_filter(*plane));
  EXPECT_EQ(airship->kind, VehicleKind::Airship);
  EXPECT_TRUE(trip::rotor_filter(*airship)) << "three seats";
  for (const VehicleRecord& v : vehicles_) {  // only helicopters, airships and planes serve a trip by air
    if (trip::rotor_filter(v)) {
      EXPECT_TRUE(v.kind == VehicleKind::Helicopter || v.kind == VehicleKind::Airship) << v.row;
    }
    if (trip::plane_filter(v)) {
      EXPECT_EQ(v.kind, VehicleKind::Plane) << v.row;
    }
  }
}

TEST_F(TransportDemo, WithoutAFailureASquadWalksForTheViewCannotTellTheWaterFromAWay) {
  const LevelView world(*level_);
  const auto trip = trip::choose_legs(query(NEAR_SHORE, {}), world);
  ASSERT_TRUE(trip);
  ASSERT_EQ(trip->legs.size(), 1u);
  EXPECT_EQ(trip->legs[0].travel, TravelKind::Ground);
}

TEST_F(TransportDemo, ASquadAtTheNearShoreThatFailedToWalkTakesTheBoat) {
  const ShoreView world(*level_, island_.position, bots::Connected::Yes);
  EXPECT_TRUE(world.crosses_water(NEAR_SHORE, island_.position));
  const std::vector<Failure> failed = {{.flag = 3, .until = 70, .travel = TravelKind::Ground}};
  const auto trip = trip::choose_legs(query(NEAR_SHORE, failed), world);
  ASSERT_TRUE(trip);
  ASSERT_EQ(trip->legs.size(), 2u);
  EXPECT_EQ(trip->legs[0].travel, TravelKind::Boat);
  EXPECT_EQ(trip->legs[0].vehicle, named(gamemaker::DEMO_BOAT)->row);
  EXPECT_EQ(trip->legs[1].travel, TravelKind::Ground);
  EXPECT_EQ(trip->legs[1].target, island_.position);
  // A boat whose shore the leader cannot walk to, or that the view cannot tell about, is not offered, and no more
  // is an aircraft: the squad, whose walk failed, gets no trip.
  for (const bots::Connected side : {bots::Connected::No, bots::Connected::CannotTell}) {
    EXPECT_FALSE(trip::choose_legs(query(NEAR_SHORE, failed), ShoreView(*level_, island_.position, side)));
  }
}

TEST_F(TransportDemo, FromBaseOneTheHelicopterLandsOnTheIsland) {
  const ShoreView world(*level_, island_.position, bots::Connected::Yes);  // the airfield is base 1's ground
  const std::vector<Failure> failed = {{.flag = 3, .until = 70, .travel = TravelKind::Ground}};
  const auto trip = trip::choose_legs(query(BASE1, failed), world);  // the boat lies more than 300 m away
  ASSERT_TRUE(trip);
  ASSERT_EQ(trip->legs.size(), 2u);
  const trip::Leg& air = trip->legs[0];
  EXPECT_EQ(air.travel, TravelKind::Air);
  EXPECT_EQ(air.mode, trip::AirMode::Rotor);
  EXPECT_EQ(air.vehicle, named(gamemaker::DEMO_TRANSPORT_HELICOPTER)->row);
  // A spot found by the search, not the fallback: on dry island ground, 45 to 75 m from the flag.
  const float from_flag = std::hypot(air.target.x - island_.position.x, air.target.z - island_.position.z);
  EXPECT_GE(from_flag, 44.9f);
  EXPECT_LE(from_flag, 75.1f);
  EXPECT_GT(air.target.y, level_->world.water_level + 0.5);
  EXPECT_EQ(air.target.y, world.ground(air.target.x, air.target.z));
}

// With the helicopter taken the airship by base 1 serves the rotor leg; with both taken, the plane.
TEST_F(TransportDemo, AFlagTheGroundCannotReachTakesThePlaneWhenTheHelicopterAndTheAirshipAreTaken) {
  const ShoreView world(*level_, island_.position, bots::Connected::Yes);
  trip::TripQuery q = query(BASE1, {});
  q.goal.reachable = 0;
  q.goal.radius = 40;
  struct Case {
    std::vector<uint64_t> taken;
    trip::AirMode mode;
    std::string_view vehicle;
  };
  const uint64_t heli = named(gamemaker::DEMO_TRANSPORT_HELICOPTER)->row;
  const uint64_t airship = named(gamemaker::DEMO_AIRSHIP)->row;
  const std::vector<Case> cases{
      {{heli}, trip::AirMode::Rotor, gamemaker::DEMO_AIRSHIP},
      {{heli, airship}, trip::AirMode::Plane, gamemaker::DEMO_TRANSPORT_PLANE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vehicle);
    q.taken = c.taken;
    const auto trip = trip::choose_legs(q, world);
    ASSERT_TRUE(trip);
    EXPECT_EQ(trip->legs[0].mode, c.mode);
    EXPECT_EQ(trip->legs[0].vehicle, named(c.vehicle)->row);
    EXPECT_EQ(trip->legs[0].target, island_.position);
  }
}

// A helicopter that comes down in the sea off the near shore sinks, and the water wears it down only slowly: whole
// enough for the helicopter class, it lies under the surface and flies nobody anywhere. A squad at the shore whose
// walk and sail failed gets no air leg with it.
TEST_F(TransportDemo, AHelicopterSunkInTheSeaIsNoTransport) {
  sim::Sim& game = *sim_;
  const float water = static_cast<float>(level_->world.water_level);
  // The deepest sea within 200 m of the shore, on a 10 m grid.
  std::optional<Vec3> sea;
  float deepest = water - 4;
  for (float x = NEAR_SHORE.x - 200; x <= NEAR_SHORE.x + 200; x += 10) {
    for (float z = NEAR_SHORE.z - 200; z <= NEAR_SHORE.z + 200; z += 10) {
      if (std::hypot(x - NEAR_SHORE.x, z - NEAR_SHORE.z) > 200) continue;
      const auto h = bot_api::ground_height(*level_, x, z);
      if (h && *h < deepest) {
        deepest = *h;
        sea = Vec3{x, water + 2, z};
      }
    }
  }
  ASSERT_TRUE(sea) << "sea near the shore";
  constexpr sim::Mat3 LEVEL{1, 0, 0, 0, 1, 0, 0, 0, 1};
  const auto made = create::create_object(game, gamemaker::DEMO_TRANSPORT_HELICOPTER, *sea, LEVEL);
  ASSERT_TRUE(made && std::holds_alternative<sim::ObjectRow>(*made));
  const sim::ObjectRow heli = std::get<sim::ObjectRow>(*made);
  for (int i = 0; i < 60 * 30 && !(game.control_objects[heli].mover.body.position.y < water - 1); ++i) {
    sim::tick(game);
  }
  ASSERT_LT(game.control_objects[heli].mover.body.position.y, water - 1) << "the helicopter sank";

  // The side's records of its vehicles, made as its think input makes them.
  const sim::BotView view{.team = sim::Side::One, .sim = &game};
  std::vector<bot_api::SoldierView> objects;
  bot_api::soldier_views(view, 0, game.control_objects.size(), objects);
  std::vector<VehicleRecord> records;
  bots::collect_views(view, objects, records);
  const auto sunk =
      std::find_if(records.begin(), records.end(), [&](const VehicleRecord& v) { return v.row == heli.value; });
  ASSERT_NE(sunk, records.end());
  EXPECT_EQ(sunk->kind, VehicleKind::Helicopter);
  EXPECT_TRUE(trip::rotor_filter(*sunk)) << "health " << sunk->health << ": the class alone takes it";
  EXPECT_LT(std::hypot(sunk->position.x - NEAR_SHORE.x, sunk->position.z - NEAR_SHORE.z), trip::VEHICLE_REACH_M);

  const ShoreView world(*level_, island_.position, bots::Connected::Yes);
  EXPECT_TRUE(trip::sunk(*sunk, world));
  std::vector<uint64_t> taken;
  for (const VehicleRecord& v : records)
    if (v.row != heli.value && trip::rotor_filter(v)) taken.push_back(v.row);
  const std::vector<Failure> failed = {{.flag = 3, .until = 70, .travel = TravelKind::Ground},
                                       {.flag = 3, .until = 70, .travel = TravelKind::Boat}};
  trip::TripQuery q{.goal = island_, .vehicles = records, .taken = taken, .failures = failed, .now = 10, .flag = 3,
                    .start = NEAR_SHORE};
  const auto trip = trip::choose_legs(q, world);
  if (trip) {
    for (const trip::Leg& leg : trip->legs) EXPECT_NE(leg.vehicle, heli.value) << "a leg in the sunk helicopter";
  }
  // Without the sunk one among them the same records give the same answer.
  std::vector<VehicleRecord> afloat;
  for (const VehicleRecord& v : records)
    if (v.row != heli.value) afloat.push_back(v);
  q.vehicles = afloat;
  const auto without = trip::choose_legs(q, world);
  ASSERT_EQ(trip.has_value(), without.has_value());
  if (trip) {
    EXPECT_EQ(trip->legs[0].vehicle, without->legs[0].vehicle);
  }
}

}  // namespace
