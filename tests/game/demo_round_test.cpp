// The round start on the demo game in each game mode, loaded end to end through its mod chain, archives and
// start-up scripts: the mode states, the score scripts, the tickets, the spawners in reverse order with the
// sides their control points give them, and what they spawn at the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "gamemaker/level_transports.h"
#include "gamemaker/scripts_writer.h"
#include "gamemaker/demo_vehicles.h"
#include "physics/craft_drive.h"
#include "sim/level.h"
#include "support/demo_game_suite.h"

namespace {

class DemoRound : public sim::testing::DemoGameSuite {
 protected:
  static const sim::SpawnerState* named(const sim::Sim& sim, std::string_view name) {
    for (const sim::SpawnerState& s : sim.spawners) {
      if (s.name == name) return &s;
    }
    return nullptr;
  }
};

TEST_F(DemoRound, EveryModeStartsWithItsStatesScoresTicketsAndSpawners) {
  // Conquest places the control points, the tickets and the vehicle spawners; every mode places the depot
  // compounds, whose carried truck spawners make a truck per side at once.
  struct Case {
    std::string mode;
    bool ctf;
    bool objective;
    int32_t kill;
    int32_t capture;
    int32_t team_kill;
    std::array<int32_t, 2> tickets;
    size_t control_points;
    size_t spawners;
    size_t created;  // base 2 and the supply trucks wait their delays
    size_t carried;  // spawners brought by the objects made: the carrier's catapults
  };
  const Case cases[] = {
      // With the village's supply tent, the bases' supply trucks, the carrier, the shore's boat and base 1's
      // helicopter and plane for the island, whose control point is the fourth, the bases' worn lorries and the
      // basin's amphibious car, the airfields' planes and side 2's helicopter, the bases' two cars and two AA guns,
      // base 1's airship and base 2's vertical take-off jet; in every mode the range's car.
      {"conquest", false, false, 2, 10, -3, {400, 400}, 4, 25, 21, 2},
      {"tdm", false, false, 1, 20, -5, {0, 0}, 0, 6, 4, 2},
      {"ctf", true, false, 1, 50, -3, {6, 0}, 0, 6, 4, 2},
      {"objectivemode", false, true, 2, 10, -3, {0, 100}, 0, 10, 5, 2},  // with the radar station and objectives
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    auto level = load(c.mode);
    ASSERT_TRUE(level);
    sim::Sim sim = sim::Sim::create(*level, 1.0 / 30);
    const std::vector<sim::ObjectRow> created = sim::start_round(sim);
    ASSERT_TRUE(sim.conquest);
    EXPECT_EQ(sim.ctf.has_value(), c.ctf);
    EXPECT_EQ(sim.objective.has_value(), c.objective);
    EXPECT_EQ(sim.score_settings.kill, c.kill);
    EXPECT_EQ(sim.score_settings.capture, c.capture);
    EXPECT_EQ(sim.score_settings.team_kill, c.team_kill);
    EXPECT_EQ(sim.conquest->tickets_left, c.tickets);
    EXPECT_EQ(sim.conquest->control_points.size(), c.control_points);

    // The level's spawners lie in reverse order, the carried ones (compounds) among them.
    // The spawners an object brought follow the state of the spawner that made it.
    const auto& defined = level->world.spawners;
    ASSERT_EQ(sim.spawners.size(), c.spawners + c.carried);
    ASSERT_EQ(defined.size(), c.spawners);
    std::vector<const sim::SpawnerState*> placed;
    for (const sim::SpawnerState& s : sim.spawners) {
      if (s.owner.kind == sim::SpawnerOwnerKind::Level) placed.push_back(&s);
    }
    ASSERT_EQ(placed.size(), c.spawners);
    for (size_t i = 0; i < defined.size(); ++i) {
      EXPECT_EQ(placed[i]->name, defined[defined.size() - 1 - i].name) << i;
    }
    std::vector<std::string> trucks;
    for (size_t i = 0; i < defined.size(); ++i) {
      const auto& parent = defined[defined.size() - 1 - i].parent_template;
      if (!parent || !parent->ends_with("_Depot_Compound")) continue;
      ASSERT_TRUE(placed[i]->last_spawned);
      trucks.push_back(sim.control_objects[std::get<sim::ObjectRow>(*placed[i]->last_spawned)].template_name);
    }
    EXPECT_EQ(trucks, (std::vector<std::string>{"Kubelwagen", "Jeep"}));
    EXPECT_EQ(created.size(), c.created);
  }
}

TEST_F(DemoRound, ConquestSpawnersTakeTheirSidesFromTheirLinesAndControlPoints) {
  auto level = load("conquest");
  ASSERT_TRUE(level);
  sim::Sim sim = sim::Sim::create(*level, 1.0 / 30);
  sim::start_round(sim);
  // Base 1 names its own side, which starts it at once; base 2 takes side 2 from its control point and waits its
  // delay; the village's point has no side, so its spawner keeps its template's and hands it to the car it makes.
  const sim::SpawnerState* base1 = named(sim, "Base1_Tanks");
  const sim::SpawnerState* base2 = named(sim, "Base2_Tanks");
  const sim::SpawnerState* village = named(sim, "Village_Jeeps");
  ASSERT_TRUE(base1 && base2 && village);
  EXPECT_EQ(base1->template_name, "Sherman");
  ASSERT_TRUE(base1->last_spawned);
  EXPECT_EQ(base1->timer, 40.0f);
  EXPECT_EQ(base1->spawned.size(), 2u);
  EXPECT_EQ(base2->team, sim::Side::Two);
  EXPECT_EQ(base2->template_name, "Tiger");
  EXPECT_EQ(base2->timer, 30.0f);
  EXPECT_FALSE(base2->last_spawned);
  EXPECT_EQ(village->template_name, "Kubelwagen");
  ASSERT_TRUE(village->last_spawned);
  const sim::ObjectRow car = std::get<sim::ObjectRow>(*village->last_spawned);
  EXPECT_EQ(sim.control_objects[car].template_name, "Kubelwagen");
  EXPECT_EQ(sim.control_objects[car].team, sim::Side::Two);
  EXPECT_TRUE(sim.control_objects[car].spawner_link);
  EXPECT_TRUE(village->holding);
  EXPECT_EQ(village->timer, 15.0f);
}

// The island's ways across the basin stand ready at the round start: its control point held by nobody and open to
// capture, the boat afloat off the near shore with two seats, base 1's helicopter with three and its plane with two,
// all held by nobody.
TEST_F(DemoRound, TheIslandsPointAndTransportsStandReadyAtTheStart) {
  auto level = load("conquest");
  ASSERT_TRUE(level);
  sim::Sim sim = sim::Sim::create(*level, 1.0 / 30);
  sim::start_round(sim);
  ASSERT_TRUE(sim.conquest);
  const sim::ControlPointState& island = sim.conquest->control_points.back();
  EXPECT_EQ(island.name, std::string(gamemaker::DEMO_LEVEL) + "_Cpoint_Island");
  EXPECT_EQ(island.owner, sim::Side::None);
  EXPECT_FALSE(island.unable_to_change_team);
  EXPECT_EQ(island.radius, static_cast<float>(gamemaker::DEMO_ISLAND_FLAG_RADIUS_M));
  EXPECT_GT(island.position.y, level->world.water_level + 5);
  struct Want {
    std::string_view spawner;
    std::string_view vehicle;
    size_t seats;
    double x, z;
  };
  const Want wants[] = {
      {"Shore_Boats", gamemaker::DEMO_BOAT, 2, gamemaker::DEMO_SHORE_BOAT_X_M, gamemaker::DEMO_SHORE_BOAT_Z_M},
      {"Base1_Helicopters", gamemaker::DEMO_TRANSPORT_HELICOPTER, 3, gamemaker::DEMO_HELICOPTER_X_M,
       gamemaker::DEMO_HELICOPTER_Z_M},
      {"Base1_Planes", gamemaker::DEMO_TRANSPORT_PLANE, 2, gamemaker::DEMO_DIVE_BOMBER_X_M,
       gamemaker::DEMO_DIVE_BOMBER_Z_M},
  };
  for (const Want& w : wants) {
    SCOPED_TRACE(w.spawner);
    const sim::SpawnerState* spawner = named(sim, w.spawner);
    ASSERT_TRUE(spawner && spawner->last_spawned);
    const sim::ControlObject& v = sim.control_objects[std::get<sim::ObjectRow>(*spawner->last_spawned)];
    EXPECT_EQ(v.template_name, w.vehicle);
    EXPECT_EQ(v.seats.size(), w.seats);
    EXPECT_EQ(v.team, sim::Side::None);  // nobody's until someone gets in
    EXPECT_NEAR(v.mover.body.position.x, w.x, 0.01);
    EXPECT_NEAR(v.mover.body.position.z, w.z, 0.01);
  }
  // The boat rides the water: the basin's floor lies deep below it there.
  const sim::SpawnerState* boats = named(sim, "Shore_Boats");
  const sim::ControlObject& boat = sim.control_objects[std::get<sim::ObjectRow>(*boats->last_spawned)];
  EXPECT_GT(boat.mover.body.position.y, level->world.water_level);
  const auto floor = level->world.height_normal(boat.mover.body.position.x, boat.mover.body.position.z).height_m;
  EXPECT_LT(floor, level->world.water_level - 1.5);
}

// The airship by base 1 and the vertical take-off jet by base 2 come from their spawners at the round's start as
// the aircraft their templates make: an airship with its pilot's and two passengers' seats, a plane whose throttle
// lifts it.
TEST_F(DemoRound, DemoAircraftSpawnsFromTheirSpawnersOnTheirSides) {
  auto level = load("conquest");
  ASSERT_TRUE(level);
  sim::Sim sim = sim::Sim::create(*level, 1.0 / 30);
  sim::start_round(sim);
  struct Want {
    std::string_view spawner;
    std::string_view vehicle;
    sim::Side side;
    size_t seats;
    craft::VehicleKind kind;
    float lift_sign;
    double x, z;
  };
  const Want wants[] = {
      {"Base1_Airships", gamemaker::DEMO_AIRSHIP, sim::Side::One, 3, craft::VehicleKind::Airship, 0,
       gamemaker::DEMO_AIRSHIP_X_M, gamemaker::DEMO_AIRSHIP_Z_M},
      {"Base2_Harriers", gamemaker::DEMO_VTOL_PLANE, sim::Side::Two, 1, craft::VehicleKind::Plane, 1,
       gamemaker::DEMO_HARRIER_X_M, gamemaker::DEMO_HARRIER_Z_M},
  };
  std::vector<craft::PartPose> poses;
  for (const Want& w : wants) {
    SCOPED_TRACE(w.spawner);
    const sim::SpawnerState* spawner = named(sim, w.spawner);
    ASSERT_TRUE(spawner && spawner->last_spawned);
    EXPECT_EQ(spawner->team, w.side);
    const sim::ObjectRow row = std::get<sim::ObjectRow>(*spawner->last_spawned);
    const sim::ControlObject& v = sim.control_objects[row];
    EXPECT_EQ(v.template_name, w.vehicle);
    EXPECT_EQ(v.seats.size(), w.seats);
    EXPECT_NEAR(v.mover.body.position.x, w.x, 0.01);
    EXPECT_NEAR(v.mover.body.position.z, w.z, 0.01);
    const craft::VehicleKind kind = craft::vehicle_class(v, poses);
    EXPECT_EQ(kind, w.kind);
    EXPECT_EQ(craft::lift_throttle_sign(v, kind, poses), w.lift_sign);
  }
}

TEST_F(DemoRound, BotsDrawTheLevelsNamesForTheirSide) {
  auto level = load("conquest");
  ASSERT_TRUE(level);
  sim::Sim sim = sim::Sim::create(*level, 1.0 / 30);
  // The level switches random pairing on (whatever its argument) and names two first and two second names for
  // side 1, one pair for side 2; its "2x" line is no side.
  std::vector<std::string> side1;
  std::vector<std::string> side2;
  for (int i = 0; i < 6; ++i) {
    const sim::PlayerRow row = players::add_player(sim, sim::Side::None, true);
    const sim::Player& p = sim.players[row];
    (p.team == sim::Side::One ? side1 : side2).push_back(p.name);
  }
  EXPECT_EQ(side1.size(), 3u);
  EXPECT_EQ(side2, (std::vector<std::string>{"Joe Miller", "Joe Miller1", "Joe Miller2"}));
  const std::vector<std::string> pairs = {"Hans Weber", "Hans Braun", "Fritz Weber", "Fritz Braun"};
  for (const std::string& name : side1) {
    EXPECT_NE(std::find(pairs.begin(), pairs.end(), name), pairs.end()) << name;
  }
  EXPECT_NE(side1[0], side1[1]);
  EXPECT_NE(side1[1], side1[2]);
  EXPECT_NE(side1[0], side1[2]);
}

}  // namespace
