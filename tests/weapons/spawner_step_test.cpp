// The spawner step: spawners made by the object factory from the templates a placed object or a vehicle carries
// count down once their vehicle leaves their radius, remove a nearby wreck when its replacement comes, wait for a
// human standing on the spot, hold a new vehicle on its moving carrier until it is driven, do nothing while every
// slot is taken, and stay within their caps: 64 slots a spawner, and the level's spawner cap for the spawners of
// created objects.
#include "weapons/spawner_step.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/players/player_rules.h"
#include "sim/create/object_factory.h"
#include "sim/frames.h"
#include "sim/geometry.h"
#include "support/object_level.h"
#include "weapons/damage.h"
#include "world/spawners.h"

namespace sim {
namespace {

using testing::ObjectLevel;

// The jeep's timeToLiveAfterDeath of 60 far outlasts its spawners' delay of 5, so a wreck is still
// in the world when its replacement is due. JeepSpawner and TwoJeepSpawner differ only in
// maxNrOfObjectSpawned: with one slot a living jeep shuts the spawner, with two a second jeep can
// join the first.
constexpr const char* SPAWNER_SCRIPT =
    "ObjectTemplate.create PlayerControlObject Jeep\nObjectTemplate.setHasMobilePhysics 1\n"
    "ObjectTemplate.hasArmor 1\nObjectTemplate.hitPoints 50\nObjectTemplate.maxHitPoints 50\n"
    "ObjectTemplate.timeToLiveAfterDeath 60\n"
    "ObjectTemplate.create ObjectSpawner JeepSpawner\nObjectTemplate.setObjectTemplate 1 Jeep\n"
    "ObjectTemplate.team 1\nObjectTemplate.spawnDelay 5\nObjectTemplate.radius 5\n"
    "ObjectTemplate.create ObjectSpawner TwoJeepSpawner\nObjectTemplate.setObjectTemplate 1 Jeep\n"
    "ObjectTemplate.team 1\nObjectTemplate.spawnDelay 5\nObjectTemplate.radius 5\n"
    "ObjectTemplate.maxNrOfObjectSpawned 2\n"
    "ObjectTemplate.create ObjectSpawner GreedySpawner\nObjectTemplate.setObjectTemplate 1 Jeep\n"
    "ObjectTemplate.team 1\nObjectTemplate.maxNrOfObjectSpawned 1000000000\n"
    "ObjectTemplate.create Bundle Park\nObjectTemplate.addTemplate JeepSpawner\n"
    "ObjectTemplate.create Bundle WidePark\nObjectTemplate.addTemplate TwoJeepSpawner\n"
    "ObjectTemplate.create Bundle GreedyPark\nObjectTemplate.addTemplate GreedySpawner\n"
    // A plane with a flap that takes the pitch input, held on its carrier's deck until somebody flies it.
    "ObjectTemplate.create RotationalBundle Flap\nObjectTemplate.setInputToPitch c_PIPitch\n"
    "ObjectTemplate.setMaxRotation 0/30/0\nObjectTemplate.setMinRotation 0/-30/0\n"
    "ObjectTemplate.create PlayerControlObject Plane\nObjectTemplate.setHasMobilePhysics 1\n"
    "ObjectTemplate.setVehicleCategory VCAir\nObjectTemplate.addTemplate Flap\n"
    "ObjectTemplate.create ObjectSpawner PlaneSpawner\nObjectTemplate.setObjectTemplate 1 Plane\n"
    "ObjectTemplate.team 1\nObjectTemplate.holdObject 1\nObjectTemplate.spawnDelay 40\n"
    "ObjectTemplate.create PlayerControlObject Carrier\nObjectTemplate.setHasMobilePhysics 1\n"
    "ObjectTemplate.setVehicleCategory VCSea\n"
    "ObjectTemplate.addTemplate PlaneSpawner\nObjectTemplate.setPosition 0/10/20\n"
    // A template that carries a spawner of itself.
    "ObjectTemplate.create PlayerControlObject Hydra\nObjectTemplate.setHasMobilePhysics 1\n"
    "ObjectTemplate.addTemplate HydraSpawner\n"
    "ObjectTemplate.create ObjectSpawner HydraSpawner\nObjectTemplate.setObjectTemplate 1 Hydra\n"
    "ObjectTemplate.team 1\n"
    // Waits its longest delay at the start and between spawns; its spawn point lies 5 m along the world's z.
    "ObjectTemplate.create ObjectSpawner LateSpawner\nObjectTemplate.setObjectTemplate 2 Jeep\n"
    "ObjectTemplate.team 2\nObjectTemplate.minSpawnDelay 30\nObjectTemplate.maxSpawnDelay 60\n"
    "ObjectTemplate.spawnDelayAtStart 1\nObjectTemplate.spawnOffset 0/0/5\n"
    "ObjectTemplate.create ObjectSpawner SideLessSpawner\nObjectTemplate.setObjectTemplate 1 Jeep\n"
    "ObjectTemplate.team 2\n"
    "ObjectTemplate.create Bundle LatePark\nObjectTemplate.addTemplate LateSpawner\n"
    "ObjectTemplate.setPosition 10/0/0\nObjectTemplate.addTemplate SideLessSpawner\n";

// The same step length Sim::create gets in the fixture. Tick counts in the tests follow from it: a
// delay of 5 s is 150 ticks.
constexpr float DT = 1.0f / 30;

// Calls the spawner step alone, not the whole tick. No other phase moves bodies, runs down wrecks
// or writes inputs, so a test sets positions, velocities and inputs by hand and they stay until it
// changes them.
class SpawnerStep : public ::testing::Test {
 protected:
  SpawnerStep() : level_(SPAWNER_SCRIPT), sim_(Sim::create(level_.level(), 1.0 / 30)) { sim_.round_running = true; }

  // The reference is a variant over the kinds of object the factory makes. Tests that need the row
  // of a vehicle take it with std::get<ObjectRow>, which throws if the template made something
  // else.
  ObjectRef make(const char* name, Vec3 at) {
    const auto made = create::create_object(sim_, name, at, IDENTITY3);
    EXPECT_TRUE(made) << name;
    return *made;
  }
  void step(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) {
      sim_.tick += 1;
      damage::spawner_step(sim_, DT);
    }
  }
  // Rows in the order they were spawned, taken from the respawn log and not from the object table.
  // Objects placed through make() are therefore not counted, while a spawned vehicle stays counted
  // after it is removed.
  std::vector<ObjectRow> made_rows() const {
    std::vector<ObjectRow> rows;
    for (const RespawnEntry& e : sim_.respawn_log) rows.push_back(e.row);
    return rows;
  }
  // Looks the row up afresh on each call, so the tests keep no object reference across a step that
  // may add objects.
  ControlObject& at(ObjectRow r) { return sim_.control_objects[r]; }
  bool takes_input_of(ObjectRow r) { return damage::takes_input(at(r).mover.craft.parts); }
  // The pilot's pitch as the vehicle step leaves it in the flap's input.
  void pitch(ObjectRow r, float value) {
    // Only parts whose bundle listens to the pitch axis are written, which for the plane is its
    // flap. The value stays in force for later steps until it is written again.
    for (CraftPart& p : at(r).mover.craft.parts) {
      if (p.bundle && p.bundle->input_axis[1]) p.bundle->input.y = value;
    }
  }

  // Must be declared before sim_: members are initialised in declaration order, and sim_ is
  // created from this level.
  ObjectLevel level_;
  Sim sim_;
};

// The spawner needs its second slot here: the first jeep is alive and keeps its own slot, so with
// one slot no replacement could come however far it drove.
TEST_F(SpawnerStep, AVehicleDrivenOutOfTheRadiusStartsTheTimerAndStaysInTheWorld) {
  make("WidePark", {100, 0, 100});
  ASSERT_EQ(sim_.spawners.size(), 1u);
  step();
  ASSERT_EQ(made_rows().size(), 1u);
  const ObjectRow first = made_rows()[0];
  EXPECT_EQ(at(first).mover.body.position, (Vec3{100, 0, 100}));
  EXPECT_EQ(at(first).team, Side::None) << "without teamOnVehicle the vehicle keeps its own side";
  EXPECT_TRUE(at(first).spawner_link);
  // Ten seconds, twice the spawn delay, so a timer that ran while the jeep stood in place would
  // have made a second one.
  step(300);
  EXPECT_EQ(made_rows().size(), 1u) << "within the radius the timer waits";
  EXPECT_FLOAT_EQ(sim_.spawners[0].timer, 5);
  // 5.5 m from the spawn point, just beyond the radius of 5.
  at(first).mover.body.position = {100, 0, 105.5f};
  // 140 ticks are 4.67 s, short of the delay, and the next 20 bring it to 5.33 s. The margin on
  // both sides keeps the test free of rounding in the summed timer.
  step(140);
  EXPECT_EQ(made_rows().size(), 1u);
  step(20);
  ASSERT_EQ(made_rows().size(), 2u) << "five seconds after it left, the second slot gets a new jeep";
  EXPECT_FALSE(at(first).removed);
}

// The replacement comes in both cases, so a destroyed vehicle gives up the only slot wherever it
// lies. The radius of 5 decides only whether the wreck goes: at 3 m it is removed, at 6 m it
// stays.
TEST_F(SpawnerStep, AWreckNearTheSpawnerIsRemovedWhenItsReplacementComes) {
  struct Case {
    float wreck_at_m;
    bool removed;
  };
  for (const Case& c : {Case{3, true}, Case{6, false}}) {
    // Without this the earlier case's spawner would go on spawning and row 0 of the log would be
    // its jeep. The earlier vehicles themselves stay in the world.
    sim_.spawners.clear();
    sim_.respawn_log.clear();
    make("Park", {0, 0, 0});
    step();
    const ObjectRow first = made_rows().at(0);
    at(first).mover.body.position = {c.wreck_at_m, 0, 0};
    damage::damage_soldier(sim_, first, 1e10f, damage::CAUSE_PROJECTILE);
    ASSERT_TRUE(at(first).armour->destroyed);
    // 145 ticks are 4.83 s and the 10 after them reach 5.17 s. The wreck at 3 m is still inside
    // the radius, so destruction starts the timer without the vehicle having to leave.
    step(145);
    EXPECT_EQ(made_rows().size(), 1u);
    EXPECT_FALSE(at(first).removed);
    step(10);
    ASSERT_EQ(made_rows().size(), 2u) << c.wreck_at_m;
    EXPECT_EQ(at(first).removed, c.removed) << c.wreck_at_m;
  }
}

TEST_F(SpawnerStep, AHumanOnTheSpawnPointHoldsTheVehicleBackUntilHeIsTwoMetresAway) {
  struct Case {
    float at_m;
    bool bot;
    bool blocked;
  };
  // Exactly 2 m no longer blocks, so the limit itself is outside the guarded distance. A bot does
  // not block even at half a metre.
  for (const Case& c : {Case{1.9f, false, true}, Case{2.0f, false, false}, Case{0.5f, true, false}}) {
    sim_.spawners.clear();
    sim_.respawn_log.clear();
    sim_.players.clear();
    const PlayerRow p = players::add_player(sim_, Side::One, c.bot);
    // The script has no soldier template, so the soldier is put together by hand and tied to his
    // player below. 502 is exact in a float, which keeps the 2 m case right on the limit.
    ControlObject soldier{.team = Side::One, .mover = {.body = {.position = {500 + c.at_m, 0, 0}}}};
    soldier.soldier_anim.emplace();
    sim_.players[p].soldier = sim_.control_objects.push_back(std::move(soldier));
    sim_.players[p].in_play = true;
    make("Park", {500, 0, 0});
    step(3);
    EXPECT_EQ(made_rows().empty(), c.blocked) << c.at_m;
    at(*sim_.players[p].soldier).mover.body.position = {510, 0, 0};
    // One step is enough after he has moved off: a blocked spawn is tried again on the next tick
    // and does not wait out a new delay. Where the jeep had already come, the count stays at one.
    step();
    EXPECT_EQ(made_rows().size(), 1u) << c.at_m;
  }
}

// The plane is placed by the spawner on each step while it is held. The pitch is first kept just
// under the limit to see it carried along, then set to the limit to see it let go.
TEST_F(SpawnerStep, AHeldPlaneRidesItsCarrierUntilItsPilotGivesAnInputOfOneTenth) {
  const ObjectRow carrier = std::get<ObjectRow>(make("Carrier", {0, 0, 0}));
  ASSERT_EQ(sim_.spawners.size(), 1u);
  step();
  ASSERT_EQ(made_rows().size(), 1u);
  const ObjectRow plane = made_rows()[0];
  EXPECT_EQ(at(plane).mover.body.position, (Vec3{0, 10, 20}));
  ASSERT_TRUE(takes_input_of(plane));
  // The carrier sails along x and turns about y.
  at(carrier).mover.body.position = {5, 0, 0};
  at(carrier).mover.body.velocity = {3, 0, 0};
  at(carrier).mover.body.spin = {0, 0.1f, 0};
  // Below the limit of 0.1, so the plane must stay held.
  pitch(plane, 0.09f);
  step();
  EXPECT_EQ(at(plane).mover.body.position, (Vec3{5, 10, 20}));
  // The spin of 0.1 about y acts on the offset 0/10/20: 0.1 times 20 adds 2 along x to the
  // carrier's 3, giving 5, and with no x offset nothing is added along z.
  EXPECT_NEAR(at(plane).mover.body.velocity.x, 3 + 0.1f * 20, 1e-5) << "the deck's speed at the plane's spot";
  EXPECT_NEAR(at(plane).mover.body.velocity.z, 0, 1e-5);
  EXPECT_TRUE(sim_.spawners[0].holding);
  // Negative on purpose: the size of the input counts, not its sign.
  pitch(plane, -0.1f);
  at(carrier).mover.body.position = {9, 0, 0};
  step();
  EXPECT_FALSE(sim_.spawners[0].holding) << "an input of magnitude 0.1 lets it go";
  // The carrier is already at x = 9, so the plane staying at 5 shows that the input is checked
  // before the plane would be moved again in the same step.
  EXPECT_EQ(at(plane).mover.body.position, (Vec3{5, 10, 20}));
}

TEST_F(SpawnerStep, ASpawnerWithEverySlotTakenDoesNothingEvenWhenItsTimerHasRunOut) {
  make("Park", {0, 0, 0});
  step();
  const ObjectRow first = made_rows().at(0);
  // Far outside the radius of 5, so the full slot is the only thing left that holds the spawner
  // back.
  at(first).mover.body.position = {50, 0, 0};
  sim_.spawners[0].timer = -1;  // as the round start leaves a spawner whose spawn was blocked
  step(400);
  EXPECT_EQ(made_rows().size(), 1u);
  EXPECT_EQ(sim_.spawners[0].timer, -1);
}

TEST_F(SpawnerStep, ASpawnerWhoseCarrierIsGoneStopsAndLetsGoOfItsObjects) {
  const ObjectRow carrier = std::get<ObjectRow>(make("Carrier", {0, 0, 0}));
  step();
  ASSERT_EQ(made_rows().size(), 1u);
  at(carrier).removed = true;
  step();
  const SpawnerState& s = sim_.spawners[0];
  EXPECT_FALSE(s.active);
  EXPECT_FALSE(s.holding);
  EXPECT_FALSE(s.last_spawned);
  for (const auto& slot : s.spawned) EXPECT_FALSE(slot) << "its plane's row may be reused once the plane is gone";
  at(carrier).removed = false;  // a new object in the old row is not its carrier
  // 2000 ticks are about 67 s, well past the plane spawner's delay of 40, so a spawner that woke
  // up again would have had time to act.
  step(2000);
  EXPECT_FALSE(sim_.spawners[0].active);
  EXPECT_EQ(made_rows().size(), 1u);
}

TEST_F(SpawnerStep, AWaitingSpawnerTakesItsLongestDelayAndItsOffsetIsNotTurned) {
  // Turned a quarter about y: the spawner's place turns with the park, its offset does not.
  create::create_object(sim_, "LatePark", {100, 0, 0}, rotation_from_angles(90, 0, 0));
  ASSERT_EQ(sim_.spawners.size(), 2u);
  const SpawnerState& late = sim_.spawners[0];
  // The place 10/0/0 in the park turns to 0/0/-10, giving 100/0/-10 in the world. The offset of 5
  // is then added along the world's z, so the spawn point is 100/0/-5.
  EXPECT_NEAR(late.spawner_position.x, 100, 1e-4);
  EXPECT_NEAR(late.spawner_position.z, -10, 1e-4);
  EXPECT_NEAR(late.position.z - late.spawner_position.z, 5, 1e-5);
  EXPECT_NEAR(late.position.x - late.spawner_position.x, 0, 1e-5);
  EXPECT_EQ(late.timer, 60);
  // Its side is 2 but its only object template is for side 1. It keeps its entry in the list with
  // an empty name, and the single spawn below shows that it makes nothing.
  EXPECT_EQ(sim_.spawners[1].template_name, "") << "no object template for its side";
  // 1797 ticks, three short of the 60 s delay; the 10 that follow carry it past.
  step(static_cast<int>(59.9f * 30));
  EXPECT_TRUE(made_rows().empty());
  step(10);
  ASSERT_EQ(made_rows().size(), 1u) << "the first spawn waits the longest delay";
  EXPECT_FLOAT_EQ(sim_.spawners[0].timer, 60) << "and so does every respawn";
}

TEST_F(SpawnerStep, ASpawnerHoldsAtMostSixtyFourSlotsAndCountsTheRest) {
  make("GreedyPark", {0, 0, 0});
  ASSERT_EQ(sim_.spawners.size(), 1u);
  // The billion slots asked for are cut to 64 before the list is built, and the other 999999936
  // are only counted.
  EXPECT_EQ(sim_.spawners[0].spawned.size(), MAX_SPAWNER_SLOTS);
  EXPECT_EQ(sim_.spawners[0].slots_cut, 1000000000u - MAX_SPAWNER_SLOTS);
}

// Each hydra brings a spawner that makes the next hydra, so only the level's cap ends the chain.
TEST_F(SpawnerStep, ATemplateCarryingASpawnerOfItselfGrowsOneGenerationATickUpToTheLevelsCap) {
  make("Hydra", {0, 0, 0});
  ASSERT_EQ(sim_.spawners.size(), 1u);
  step();
  EXPECT_EQ(made_rows().size(), 1u) << "the new hydra's spawner waits for the next tick";
  EXPECT_EQ(sim_.spawners.size(), 2u);
  // The list as a level with nearly the cap's spawners has it.
  sim_.spawners.resize(world::MAX_LEVEL_SPAWNERS - 1);
  step();
  EXPECT_EQ(sim_.spawners.size(), world::MAX_LEVEL_SPAWNERS);
  EXPECT_EQ(sim_.spawners_cut, 0u);
  step();
  EXPECT_EQ(sim_.spawners.size(), world::MAX_LEVEL_SPAWNERS);
  EXPECT_EQ(sim_.spawners_cut, 1u) << "the spawner of the hydra made at the cap is left out and counted";
  const size_t made = made_rows().size();
  // The last hydra carries no spawner, so no free slot is left anywhere and the chain has ended.
  step(10);
  EXPECT_EQ(made_rows().size(), made) << "every spawner's one slot is taken";
}

}  // namespace
}  // namespace sim
