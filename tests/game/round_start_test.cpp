// The round start on small levels: start tickets and their rounding, the mode states and score scripts of each
// mode, control points handing their side to the spawners they own, spawner order, what keeps a spawner from
// spawning, spawners carried by vehicles, a vehicle that carries a spawner of itself, and the spawn points that
// vehicles carry.
#include "game/round_start.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "support/object_level.h"

namespace {

using sim::ObjectRow;
using sim::Side;
using sim::testing::ObjectLevel;

// Fixture tests shape a level built from this script, by editing its world's spawners or its mode,
// and run start_round on a Sim created over that level. The call returns the rows of the vehicles
// it made, in the order it made them, and the checks follow those rows into the Sim's spawners,
// control objects and conquest state. A test therefore makes its edits to the world before
// start_round, which is the step that reads them. The script supplies a control point of side two
// owning spawner id 7, a Carrier with two plane spawners and a spawn point, and a Looper whose
// spawner makes another Looper.
constexpr const char* SCRIPT =
    "ObjectTemplate.create PlayerControlObject Tank\nObjectTemplate.setHasMobilePhysics 1\n"
    "ObjectTemplate.create PlayerControlObject Plane\nObjectTemplate.setHasMobilePhysics 1\n"
    "ObjectTemplate.setVehicleCategory VCAir\n"
    "ObjectTemplate.create PlayerControlObject Carrier\nObjectTemplate.setHasMobilePhysics 1\n"
    "ObjectTemplate.addTemplate PlaneSpawner\nObjectTemplate.setPosition 0/10/5\n"
    "ObjectTemplate.addTemplate PlaneSpawner\nObjectTemplate.setPosition 0/10/-5\n"
    "ObjectTemplate.addTemplate CarrierPoint\nObjectTemplate.setPosition 1/2/3\n"
    "ObjectTemplate.create ObjectSpawner PlaneSpawner\nObjectTemplate.setObjectTemplate 1 Plane\n"
    "ObjectTemplate.team 1\n"
    "ObjectTemplate.create SpawnPoint CarrierPoint\nObjectTemplate.setGroup 3\n"
    "ObjectTemplate.create PlayerControlObject Looper\nObjectTemplate.setHasMobilePhysics 1\n"
    "ObjectTemplate.addTemplate LoopSpawner\n"
    "ObjectTemplate.create ObjectSpawner LoopSpawner\nObjectTemplate.setObjectTemplate 1 Looper\n"
    "ObjectTemplate.team 1\n"
    "ObjectTemplate.create ControlPoint Hill\nObjectTemplate.setTeam 2\nObjectTemplate.objectSpawnerId 7\n"
    "Object.create Hill\nObject.absolutePosition 100/0/100\n"
    "game.setNumberOfTickets 1 150\ngame.setNumberOfTickets 2 200\ngame.setTicketLostPerMin 1 10\n"
    "objectivemanager.setDefender 2\n";

// Each entry of `templates` pairs a team with what that team gets, so {2, "Plane"} gives a plane
// while the spawner belongs to team 2. Delays, ids and positions stay at their defaults until a
// test sets them.
world::Spawner spawner(std::string name, uint32_t team, std::vector<world::TeamTemplate> templates) {
  return world::Spawner{.template_name = std::move(name), .team = team, .object_templates = std::move(templates)};
}

// Holds a level and one Sim created before the test body runs. Edits through world() still reach
// that Sim, because start_round reads the spawners from the level. A mode change gets a new Sim in
// the tests below.
class RoundStart : public ::testing::Test {
 protected:
  // The score scripts carry different values, so a check can tell which one ran: kill 4 comes from
  // the general one and 5 from TDM. The CTF script sets capture alone, and its kill count stays at
  // the default 3, which shows that it runs instead of the general script and not after it. The
  // command's letter case differs between them on purpose of coverage: both spellings take effect.
  explicit RoundStart(std::string_view script = SCRIPT)
      : level_(script, {{"Bf1942/Game/ScoreManagerSettings.con", bytes("scoremanager.kill 4\r\n")},
                        {"Bf1942/Game/ScoreManagerSettingsTDM.con", bytes("ScoreManager.kill 5\r\n")},
                        {"Bf1942/Game/ScoreManagerSettingsCTF.con", bytes("scoremanager.capture 40\r\n")}}),
        sim_(sim::Sim::create(level_.level(), 1.0 / 30)) {}

  static base::Bytes bytes(std::string_view text) { return base::Bytes(text.begin(), text.end()); }
  world::World& world() { return level_.mutable_level().world; }

  // A human in play with a soldier on foot at `at`.
  void human_at(sim::Vec3 at) {
    const ObjectRow soldier = sim_.control_objects.push_back(sim::ControlObject{.mover = {.body = {.position = at}}});
    sim_.control_objects[soldier].soldier_anim.emplace();
    sim_.players.push_back(sim::Player{.soldier = soldier, .team = Side::One, .in_play = true});
  }

  // Must stay above sim_: members are initialised in the order of declaration, and sim_ is created
  // from this level.
  ObjectLevel level_;
  sim::Sim sim_;
};

// The wanted counts fit base * players / 16 * ratio, so 16 players at ratio 1 would leave the
// script's count as it is.
TEST(StartTickets, ProductsRoundHalvesToTheEvenNeighbour) {
  struct Case {
    uint32_t base;
    uint32_t players;
    float ratio;
    int32_t want;
  };
  // The first two rows are needed together: rounding halves up would give 251 for 250.5, and
  // rounding them down would give 251 for 251.5. Twice 4000000000 does not fit an int32_t and is
  // held at the maximum, and a NaN product gives 0, since converting either directly would be
  // undefined.
  const Case cases[] = {
      {501, 8, 1.0f, 250},   // 250.5
      {503, 8, 1.0f, 252},   // 251.5
      {200, 32, 1.0f, 400},  // the defaults double the scripts' count
      {150, 32, 0.5f, 150},
      {4000000000u, 32, 1.0f, std::numeric_limits<int32_t>::max()},
      {10, 32, std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sim::start_tickets(c.base, c.players, c.ratio), c.want) << c.base << " " << c.players << " " << c.ratio;
  }
}

// Conquest state is expected in every mode listed, because the tickets live there; CTF and
// objective state come on top of it.
TEST_F(RoundStart, EachModeGetsItsStatesScoreScriptAndTickets) {
  struct Case {
    std::string mode;
    bool ctf;
    bool objective;
    bool tickets_active;
    int32_t kill;
    int32_t capture;
    std::array<int32_t, 2> tickets;
  };
  // The script's 150 and 200 tickets double to 300 and 400. In objective mode the defender, side
  // two, has 100 instead and the pinned count is set. Where no script sets a value the defaults
  // show through: kill 3 and capture 20.
  const Case cases[] = {
      {"GPM_CQ", false, false, true, 4, 20, {300, 400}},
      {"GPM_TDM", false, false, false, 5, 20, {300, 400}},
      {"GPM_CTF", true, false, false, 3, 40, {300, 400}},
      {"GPM_OBJECTIVEMODE", false, true, true, 4, 20, {300, 100}},
      {"GPM_COOP", false, false, true, 4, 20, {300, 400}},
  };
  for (const Case& c : cases) {
    level_.mutable_level().mode = c.mode;
    // A new Sim for each mode keeps the states and scores of the previous case out of this one.
    sim::Sim sim = sim::Sim::create(level_.level(), 1.0 / 30);
    sim::start_round(sim);
    ASSERT_TRUE(sim.conquest) << c.mode;
    EXPECT_EQ(sim.ctf.has_value(), c.ctf) << c.mode;
    EXPECT_EQ(sim.objective.has_value(), c.objective) << c.mode;
    EXPECT_EQ(sim.conquest->tickets_active, c.tickets_active) << c.mode;
    EXPECT_EQ(sim.score_settings.kill, c.kill) << c.mode;
    EXPECT_EQ(sim.score_settings.capture, c.capture) << c.mode;
    EXPECT_EQ(sim.conquest->tickets_left, c.tickets) << c.mode;
    EXPECT_EQ(sim.conquest->pinned_tickets.has_value(), c.objective) << c.mode;
    // Ten tickets a minute with the default scale: one every three seconds.
    EXPECT_FLOAT_EQ(sim.conquest->ticket_countdown[0], 3.0f) << c.mode;
  }
}

TEST_F(RoundStart, AMissingScoreScriptKeepsThePreviousValues) {
  // This level is built without score scripts. The 9 differs from both the default 3 and the
  // fixture's 4, so a reset to defaults would show up as well as a script that ran.
  ObjectLevel bare(SCRIPT);
  sim::Sim sim = sim::Sim::create(bare.level(), 1.0 / 30);
  sim.score_settings.kill = 9;
  sim::start_round(sim);
  EXPECT_EQ(sim.score_settings.kill, 9);
}

// The level's spawners land in the Sim back to front: Third takes row 0, Second row 1 and First
// row 2. The vehicles are made in that same order, so Second's plane comes before First's tank.
TEST_F(RoundStart, SpawnersLieInReverseOrderAndSpawnWhatTheirTeamGets) {
  world().spawners = {spawner("First", 1, {{1, "Tank"}}), spawner("Second", 2, {{1, "Tank"}, {2, "Plane"}}),
                      spawner("Third", 2, {{1, "Tank"}})};
  // Three slots do not mean three vehicles at the start: the spawner gets three entries in
  // `spawned`, yet only one plane is among the created rows.
  world().spawners[1].max_spawned = 3;
  world().spawners[1].max_spawn_delay = 45;
  const std::vector<ObjectRow> created = sim::start_round(sim_);
  ASSERT_EQ(sim_.spawners.size(), 3u);
  EXPECT_EQ(sim_.spawners[0].template_name, "");  // Third: nothing for team 2
  EXPECT_FALSE(sim_.spawners[0].last_spawned);
  EXPECT_EQ(sim_.spawners[0].timer, -1.0f);
  EXPECT_EQ(sim_.spawners[1].template_name, "Plane");
  EXPECT_EQ(sim_.spawners[1].spawned.size(), 3u);
  EXPECT_EQ(sim_.spawners[1].timer, 45.0f);
  EXPECT_EQ(sim_.spawners[2].template_name, "Tank");
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(sim_.control_objects[created[0]].template_name, "Plane");
  EXPECT_EQ(sim_.control_objects[created[1]].template_name, "Tank");
  // The link runs both ways: the spawner's slot refers to the tank, and the tank carries a link to
  // its spawner.
  EXPECT_EQ(sim_.spawners[2].spawned[0], sim::ObjectRef{created[1]});
  EXPECT_TRUE(sim_.control_objects[created[1]].spawner_link);
}

// The spawner is written for team 1, but its id 7 is the one Hill names, and Hill belongs to side
// two. The point's side wins, and with it the template: Plane and not Tank.
TEST_F(RoundStart, AControlPointGivesItsSideToTheSpawnersItOwns) {
  world::Spawner owned = spawner("Owned", 1, {{1, "Tank"}, {2, "Plane"}});
  owned.osid = 7;
  // With the delay at the start nothing is made by start_round; the timer begins at the 30 of
  // max_spawn_delay instead.
  owned.spawn_delay_at_start = true;
  owned.max_spawn_delay = 30;
  world().spawners = {owned};
  EXPECT_TRUE(sim::start_round(sim_).empty());
  ASSERT_EQ(sim_.spawners.size(), 1u);
  EXPECT_EQ(sim_.spawners[0].team, Side::Two);
  EXPECT_EQ(sim_.spawners[0].template_name, "Plane");
  EXPECT_TRUE(sim_.spawners[0].active);
  EXPECT_EQ(sim_.spawners[0].timer, 30.0f);
  ASSERT_EQ(sim_.conquest->control_points.size(), 1u);
  EXPECT_TRUE(sim_.conquest->control_points[0].active);

  // A later change restarts a running timer, and leaves one at -1 alone.
  sim_.spawners[0].timer = 4;
  // Deactivating still hands over the side and its template, and the timer goes from 4 back to 30.
  sim::apply_spawner_teams(sim_, {{.spawner_id = 7, .team = Side::One, .active = false}});
  EXPECT_EQ(sim_.spawners[0].template_name, "Tank");
  EXPECT_FALSE(sim_.spawners[0].active);
  EXPECT_EQ(sim_.spawners[0].timer, 30.0f);
  sim_.spawners[0].timer = -1;
  sim::apply_spawner_teams(sim_, {{.spawner_id = 7, .team = Side::Two, .active = true}});
  EXPECT_EQ(sim_.spawners[0].timer, -1.0f);
  // No spawner has id 8, so the change touches nothing and the side stays as the previous call
  // left it.
  sim::apply_spawner_teams(sim_, {{.spawner_id = 8, .team = Side::One, .active = true}});
  EXPECT_EQ(sim_.spawners[0].team, Side::Two);
}

// The limit is strict: 1.9 m blocks the tank and exactly 2.0 m does not. The plane's air category
// gives it no exemption at 1 m. A blocked spawner keeps its timer at -1 and does not start the
// respawn delay of 10.
TEST_F(RoundStart, AHumanCloserThanTwoMetresKeepsAVehicleFromBeingMade) {
  struct Case {
    float distance;
    std::string name;
    bool made;
  };
  const Case cases[] = {{1.9f, "Tank", false}, {2.0f, "Tank", true}, {1.0f, "Plane", false}};
  for (const Case& c : cases) {
    sim::Sim sim = sim::Sim::create(level_.level(), 1.0 / 30);
    const ObjectRow soldier =
        sim.control_objects.push_back(sim::ControlObject{.mover = {.body = {.position = {c.distance, 0, 0}}}});
    sim.control_objects[soldier].soldier_anim.emplace();
    sim.players.push_back(sim::Player{.soldier = soldier, .team = Side::One, .in_play = true});
    // The spawner goes straight into the Sim's table with one free slot at the origin, so the
    // soldier's x coordinate is the distance tested and start_round plays no part.
    sim.spawners.push_back(sim::SpawnerState{.template_name = c.name, .spawned = {std::nullopt}, .timer = -1,
                                             .respawn_delay = 10, .active = true});
    std::vector<ObjectRow> created;
    sim::spawn_from_spawner(sim, 0, created);
    EXPECT_EQ(created.size(), c.made ? 1u : 0u) << c.distance << " " << c.name;
    EXPECT_EQ(sim.spawners[0].timer, c.made ? 10.0f : -1.0f) << c.distance;
  }
}

// Unlike the level's spawners, carried ones spawn in the order of the template: the offset z 5
// gives the plane at 50 + 5 = 55 first, then -5 gives the one at 45. Three spawners remain, the
// dock and the carrier's two.
TEST_F(RoundStart, ACarrierSpawnsItsPlanesInTheSameCall) {
  world().spawners = {spawner("Dock", 1, {{1, "Carrier"}})};
  world().spawners[0].position = {100, 0, 50};
  const std::vector<ObjectRow> created = sim::start_round(sim_);
  ASSERT_EQ(created.size(), 3u);
  EXPECT_EQ(sim_.control_objects[created[0]].template_name, "Carrier");
  EXPECT_EQ(sim_.control_objects[created[1]].template_name, "Plane");
  EXPECT_EQ(sim_.control_objects[created[2]].template_name, "Plane");
  EXPECT_EQ(sim_.control_objects[created[1]].mover.body.position, (sim::Vec3{100, 10, 55}));
  EXPECT_EQ(sim_.control_objects[created[2]].mover.body.position, (sim::Vec3{100, 10, 45}));
  ASSERT_EQ(sim_.spawners.size(), 3u);
  // The carrier brings a spawn point of group 3, attached at its offset.
  ASSERT_TRUE(sim_.conquest->spawn_groups.contains(3));
  const sim::SpawnGroup& group = sim_.conquest->spawn_groups.at(3);
  ASSERT_EQ(group.spawn_points.size(), 1u);
  EXPECT_EQ(group.spawn_points[0].attached, created[0]);
  EXPECT_EQ(group.spawn_points[0].position, (sim::Vec3{101, 2, 53}));
  EXPECT_EQ(group.spawn_point_count, 1u);
}

// Without a depth limit this spawn would never end. The level's spawner makes one Looper and each
// nested level one more; every Looper brings a spawner, which adds to the level's own. A limit of
// 3, for example, would give 4 vehicles and 5 spawners.
TEST_F(RoundStart, AVehicleThatCarriesASpawnerOfItselfStopsAtTheDepthLimit) {
  world().spawners = {spawner("Loop", 1, {{1, "Looper"}})};
  const std::vector<ObjectRow> created = sim::start_round(sim_);
  EXPECT_EQ(created.size(), sim::MAX_NESTED_SPAWN_DEPTH + 1);
  EXPECT_EQ(sim_.spawners.size(), sim::MAX_NESTED_SPAWN_DEPTH + 2);
  // The deepest spawner waits for the spawner step with its timer still at -1.
  EXPECT_EQ(sim_.spawners.back().timer, -1.0f);
  EXPECT_FALSE(sim_.spawners.back().last_spawned);
}

TEST_F(RoundStart, CarriedSpawnPointsFollowTheirVehicleUntilItHasNoHitPoints) {
  world().spawners = {spawner("Dock", 1, {{1, "Carrier"}}), spawner("Dock", 1, {{1, "Carrier"}})};
  const std::vector<ObjectRow> created = sim::start_round(sim_);
  ASSERT_EQ(created.size(), 6u);
  // Each carrier is followed directly by its two planes, so the carriers are rows 0 and 3 of the
  // six created.
  const ObjectRow armoured = created[0];
  const ObjectRow bare = created[3];
  sim_.control_objects[armoured].armour.emplace();
  sim_.control_objects[armoured].armour->hit_points = 5;
  // Moving the vehicle alone leaves the point where it was until update_spawn_points adds the
  // offset 1/2/3 to the new position, giving 1/52/3.
  sim_.control_objects[armoured].mover.body.position = {0, 50, 0};
  sim::update_spawn_points(sim_);
  const sim::SpawnGroup& group = sim_.conquest->spawn_groups.at(3);
  ASSERT_EQ(group.spawn_points.size(), 2u);
  EXPECT_EQ(group.spawn_points[0].position, (sim::Vec3{1, 52, 3}));

  // Hit points at 0 drop the point even while the destroyed flag is clear; without armour only removal does.
  sim_.control_objects[armoured].armour->hit_points = 0;
  sim::update_spawn_points(sim_);
  ASSERT_EQ(sim_.conquest->spawn_groups.at(3).spawn_points.size(), 1u);
  EXPECT_EQ(sim_.conquest->spawn_groups.at(3).spawn_points[0].attached, bare);
  sim_.control_objects[bare].removed = true;
  sim::update_spawn_points(sim_);
  EXPECT_TRUE(sim_.conquest->spawn_groups.at(3).spawn_points.empty());
  EXPECT_EQ(sim_.conquest->spawn_groups.at(3).spawn_point_count, 0u);
}

TEST_F(RoundStart, PlacedVehiclesBecomeControlObjectsAtRest) {
  // The placed tank is appended to the script because its template has to exist before
  // Object.create names it. The level has no spawners, so the single created row can only be this
  // tank.
  ObjectLevel placed(std::string(SCRIPT) + "Object.create Tank\nObject.absolutePosition 10/0/20\n"
                                           "Object.rotation 90/0/0\n");
  sim::Sim sim = sim::Sim::create(placed.level(), 1.0 / 30);
  const std::vector<ObjectRow> created = sim::start_round(sim);
  ASSERT_EQ(created.size(), 1u);
  const sim::ControlObject& tank = sim.control_objects[created[0]];
  EXPECT_EQ(tank.mover.body.position, (sim::Vec3{10, 0, 20}));
  EXPECT_EQ(tank.mover.body.rest_counter, 0);
  EXPECT_NEAR(tank.mover.body.orientation[2], -1.0f, 1e-6);  // local x turned to -z
}

}  // namespace
