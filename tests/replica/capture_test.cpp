// The capture of a Sim: objects with their quantised pose, parts, hit points, seats and serial; players with
// their killers; the input slots as hundredths or exact values; the modes' sections; the visible placed objects;
// and the writing of a client's inputs into its soldier.
#include "replica/capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "replica/quantise.h"
#include "sim/geometry.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace replica {
namespace {

using sim::ObjectRow;
using sim::PlayerRow;

// Most tests fill a Sim by hand on a default level, without ticking it, then call capture and
// compare the Replica with exact expected values. The helpers build the smallest linked state: a
// player row, a soldier object the player points to, and the soldier's input slots.
// ApplyingInputsReplacesTheSlots goes the other way and reads the soldier's animation block after
// apply_inputs. Rows are table indices, so the order in which a test adds objects and players
// decides the numbers it expects.
class Capture : public ::testing::Test {
 protected:
  Capture() : sim(sim::Sim::create(level, 1.0 / 30.0)) {}

  // Links the new object to the player and puts him in play. The soldier is on side One while
  // add_player uses side Two, so a team read from the wrong row shows up in a comparison.
  ObjectRow add_soldier(sim::PlayerRow player) {
    sim::ControlObject soldier{.template_name = "USSoldier", .team = sim::Side::One};
    soldier.soldier_anim.emplace();
    soldier.armour = sim::Armour{.hit_points = 80};
    ObjectRow row = sim.control_objects.push_back(std::move(soldier));
    sim.players[player].soldier = row;
    sim.players[player].in_play = true;
    return row;
  }
  PlayerRow add_player(std::string name) {
    return sim.players.push_back(sim::Player{.name = std::move(name), .team = sim::Side::Two});
  }
  // Writes one slot directly, as the bots do.
  void give(ObjectRow soldier, size_t slot, float value) {
    // All slots are reset first and the mask is overwritten, so after each call just the one given
    // slot counts; `controlled` marks the soldier as having been given inputs.
    sim::SoldierAnim& anim = *sim.control_objects[soldier].soldier_anim;
    anim.inputs.assign(sim::INPUT_SLOTS, 0.0f);
    anim.inputs[slot] = value;
    anim.input_mask = uint64_t{1} << slot;
    anim.controlled = true;
  }

  // Must stay declared before `sim`: members are initialised in declaration order, and the
  // constructor builds the Sim from this level.
  sim::Level level;
  sim::Sim sim;
};

TEST_F(Capture, AnObjectIsQuantisedAndTurnedIntoItsQuaternion) {
  sim::ControlObject tank{.template_name = "Sherman", .serial = 12, .team = sim::Side::Two};
  // Positions round to steps of 1/1024: 1.0004 is 1024.41 steps and becomes 1.0, 1.00049 is
  // 1024.502 steps and becomes 1025/1024. A value that is not a number becomes 0.
  tank.mover.body.position = {1.0004f, 1.00049f, std::numeric_limits<float>::quiet_NaN()};
  tank.mover.body.orientation = sim::rotation_from_angles(90, 0, 0);
  // Velocity has steps of 1/256. Half a step rounds up to a whole one, and 1.0e7 would be 2.56e9
  // steps, so it is held at 2^31 / 256 = 8388608.
  tank.mover.body.velocity = {0.5f / 256.0f, 1.0e7f, 0};  // past 2^31 steps
  // Half a step again, as spin has steps of 1/1024.
  tank.mover.body.spin.x = 1.0f / 2048.0f;
  tank.armour = sim::Armour{.hit_points = 0.3f};
  tank.killer = sim::Killer{.kind = sim::KillerKind::None};
  // Part angles have steps of 1/64: 1/128 is half a step and rounds up, -0.001 is 0.064 of a step
  // and rounds to 0.
  tank.mover.craft.parts.push_back(
      sim::CraftPart{.bundle = sim::RotationalBundle{.angle = Vec3{1.0f / 128.0f, 90, -0.001f}}});
  // It still takes an entry of zeros in the captured list, so the indices there match those of the
  // craft's parts.
  tank.mover.craft.parts.push_back(sim::CraftPart{.kind = sim::CraftPartKind::Firearms});  // no rotation angles
  sim.control_objects.push_back(tank);

  Replica r = capture(sim);
  ASSERT_EQ(r.objects.size(), 1u);
  const ReplicaObject& o = r.objects[0];
  EXPECT_EQ(o.template_name, "Sherman");
  EXPECT_EQ(o.position, (Vec3{1.0f, 1.0009765625f, 0.0f}));
  // A turn of 90 degrees has sin 45 = cos 45 = 0.70711, and 0.70711 * 32767 rounds to 23170.
  EXPECT_EQ(o.rotation, (Quaternion{0, 23170, 0, 23170}));
  EXPECT_EQ(o.velocity, (Vec3{1.0f / 256.0f, 8388608.0f, 0}));
  EXPECT_EQ(o.spin, (Vec3{1.0f / 1024.0f, 0, 0}));
  EXPECT_EQ(o.parts, (std::vector<Vec3>{{1.0f / 64.0f, 90, 0}, {0, 0, 0}}));
  // Hit points are copied as they are, without rounding to a step.
  EXPECT_EQ(o.hit_points, 0.3f);
  EXPECT_EQ(o.team, 2u);
  EXPECT_EQ(o.serial, 12u);
  EXPECT_FALSE(o.hidden);
}

TEST_F(Capture, HitPointsAbsentForAnObjectThatTakesNoDamage) {
  sim.control_objects.push_back(sim::ControlObject{.killer = {.kind = sim::KillerKind::NoDamage}});
  EXPECT_FALSE(capture(sim).objects[0].hit_points);
}

TEST_F(Capture, ASeatedSoldierIsHiddenAndNamesItsVehicleAndSeat) {
  ObjectRow vehicle = sim.control_objects.push_back(sim::ControlObject{.template_name = "Willys"});
  PlayerRow p = add_player("Pvt");
  ObjectRow soldier = add_soldier(p);
  sim.control_objects[soldier].in_vehicle = vehicle;
  sim.control_objects[soldier].seat = 2;
  Replica r = capture(sim);
  EXPECT_FALSE(r.objects[0].hidden);
  EXPECT_FALSE(r.objects[0].vehicle);
  EXPECT_TRUE(r.objects[1].hidden);
  // Row 0 is a real vehicle; having none is the empty optional, as for the vehicle itself above.
  EXPECT_EQ(r.objects[1].vehicle, 0u);
  EXPECT_EQ(r.objects[1].seat, 2u);
  // A removed object keeps its row in the capture and is only marked hidden, so later rows don't
  // shift.
  sim.control_objects[vehicle].removed = true;
  EXPECT_TRUE(capture(sim).objects[0].hidden);
}

TEST_F(Capture, PlayersWithTheirNamesStatsAndKillers) {
  PlayerRow a = add_player("Able");
  PlayerRow b = add_player("Baker");
  PlayerRow c = add_player("Charlie");
  ObjectRow soldier = add_soldier(a);
  // The killer is read from the soldier's object, not from the player. Row 5 lies outside this
  // one-object table and is still passed on as a plain number.
  sim.control_objects[soldier].killer = sim::Killer{.kind = sim::KillerKind::Row, .row = ObjectRow(5)};
  sim.players[a].score = -3;
  sim.players[a].kills = 4;
  sim.players[a].deaths = 2;
  sim.players[b].soldier = ObjectRow(99);  // outside the table: no killer looked up
  sim.players[c].is_bot = true;
  sim.players[c].kit = 3;
  sim.players[c].respawn_in = 2.5f;
  Replica r = capture(sim);
  ASSERT_EQ(r.players.size(), 3u);
  EXPECT_EQ(r.names, (std::vector<std::string>{"Able", "Baker", "Charlie"}));
  // Team 2 comes from the player's own row, though his soldier is on side One.
  EXPECT_EQ(r.players[0], (ReplicaPlayer{.team = 2, .alive = true, .soldier = 0, .stats = {-3, 4, 2}, .killer = 5}));
  EXPECT_EQ(r.players[1].soldier, 99u);
  EXPECT_FALSE(r.players[1].killer);
  EXPECT_EQ(r.players[2], (ReplicaPlayer{.team = 2, .is_bot = true, .kit = 3, .respawn_wait = 2.5f}));
}

TEST_F(Capture, InputSlotsTravelAsHundredthsOrExactValues) {
  PlayerRow p = add_player("Pvt");
  ObjectRow soldier = add_soldier(p);
  struct Case {
    float value;
    std::optional<int16_t> hundredths;  // none: exact
    bool left_out;
  };
  // A value goes as hundredths only if that gives it back exactly: 0.25 is 25, but 0.333 is 33.3.
  // The limit is 32767 on the positive side, and -327.68 goes exact too, although -32768 would fit
  // an int16. Zeros of either sign are left out, since the mask bit alone tells that the slot was
  // given.
  const Case cases[] = {
      {0.25f, 25, false},
      {0.333f, std::nullopt, false},
      {327.67f, 32767, false},
      {327.68f, std::nullopt, false},
      {-327.68f, std::nullopt, false},
      {-1.0f, -100, false},
      {std::numeric_limits<float>::quiet_NaN(), std::nullopt, false},
      {0.0f, std::nullopt, true},
      {-0.0f, std::nullopt, true},
  };
  for (const Case& c : cases) {
    give(soldier, 3, c.value);
    auto inputs = capture(sim).inputs[0];
    ASSERT_TRUE(inputs) << c.value;
    EXPECT_EQ(inputs->mask, uint64_t{8}) << c.value;  // the mask bit stays, value or not
    if (c.left_out) {
      EXPECT_TRUE(inputs->hundredths.empty() && inputs->exact.empty()) << c.value;
    } else if (c.hundredths) {
      EXPECT_EQ(inputs->hundredths, (std::vector<HundredthsInput>{{3, *c.hundredths}})) << c.value;
      EXPECT_TRUE(inputs->exact.empty());
    } else {
      ASSERT_EQ(inputs->exact.size(), 1u) << c.value;
      // Compares the bytes, because a value that is not a number never equals itself.
      EXPECT_EQ(std::memcmp(&inputs->exact[0].value, &c.value, 4), 0) << c.value;
      EXPECT_TRUE(inputs->hundredths.empty());
    }
  }
}

TEST_F(Capture, InputsAreAbsentUnlessASoldierInPlayWasGivenThem) {
  PlayerRow given = add_player("given");
  PlayerRow not_given = add_player("not given");
  PlayerRow dead = add_player("dead");
  add_player("no soldier");
  give(add_soldier(given), 0, 1.0f);
  add_soldier(not_given);
  give(add_soldier(dead), 0, 1.0f);
  // He has the same inputs as the first player, so being out of play is the one thing that drops
  // them.
  sim.players[dead].in_play = false;
  Replica r = capture(sim);
  EXPECT_TRUE(r.inputs[0]);
  EXPECT_FALSE(r.inputs[1]);
  EXPECT_FALSE(r.inputs[2]);
  EXPECT_FALSE(r.inputs[3]);
}

TEST_F(Capture, ApplyingInputsReplacesTheSlots) {
  PlayerRow p = add_player("Pvt");
  ObjectRow soldier = add_soldier(p);
  give(soldier, 7, 0.5f);
  const sim::SoldierAnim& anim = *sim.control_objects[soldier].soldier_anim;

  // An empty list is still an input: it clears slot 7 and its mask bit and leaves the soldier
  // controlled.
  apply_inputs(sim, p.value, {});
  EXPECT_EQ(anim.inputs, std::vector<float>(sim::INPUT_SLOTS, 0.0f));
  EXPECT_EQ(anim.input_mask, 0u);
  EXPECT_TRUE(anim.controlled);

  // Pairs are applied in order, so the second one for slot 3 wins. Slot 55 is dropped without
  // growing the list or setting a mask bit, while 54 is kept.
  const sim::ControlInput pairs[] = {{3, 1.0f}, {55, 9.0f}, {3, -0.5f}, {54, 2.0f}};
  apply_inputs(sim, p.value, pairs);
  EXPECT_EQ(anim.inputs.size(), sim::INPUT_SLOTS);
  EXPECT_EQ(anim.inputs[3], -0.5f);
  EXPECT_EQ(anim.inputs[54], 2.0f);
  EXPECT_EQ(anim.input_mask, (uint64_t{1} << 3) | (uint64_t{1} << 54));

  // Rows outside the table, players without a soldier in play, objects without the soldier block: no change.
  apply_inputs(sim, 42, pairs);
  PlayerRow idle = add_player("idle");
  apply_inputs(sim, idle.value, pairs);
  // Ends the life of the block `anim` refers to, so the check below goes through the Sim.
  sim.control_objects[soldier].soldier_anim.reset();
  apply_inputs(sim, p.value, pairs);
  EXPECT_FALSE(sim.control_objects[soldier].soldier_anim);
}

TEST_F(Capture, PlacedObjectsHeldOrGoneAreLeftOutAndTheRestKeepTheirRows) {
  sim.placed_objects.push_back(
      sim::PlacedObject{.name = "kit", .position = {1.0004f, 0, 0}, .rotation = sim::IDENTITY3});
  sim.placed_objects.push_back(sim::PlacedObject{.carrier = ObjectRow(0), .name = "held"});
  sim.placed_objects.push_back(sim::PlacedObject{.name = "gone", .gone = true});
  sim::PlacedObject turned{.name = "crate"};
  turned.rotation = sim::rotation_from_angles(270, 0, 0);
  sim.placed_objects.push_back(turned);
  Replica r = capture(sim);
  ASSERT_EQ(r.placed.size(), 2u);
  EXPECT_EQ(r.placed[0], (ReplicaPlaced{.row = 0, .template_name = "kit", .position = {1, 0, 0}, .rotation = {0, 0, 0, 32767}}));
  // The row is the index in the Sim's table, 3, not the place in the captured list, 1.
  EXPECT_EQ(r.placed[1].row, 3u);
  // Half of 270 degrees is 135, which gives (0, 23170, 0, -23170); the expected value is the same
  // rotation with all signs turned, so that the last component is positive.
  EXPECT_EQ(r.placed[1].rotation, (Quaternion{0, -23170, 0, 23170}));
}

TEST_F(Capture, ARoundWithoutModeStatesGivesZeroAndEmptySections) {
  sim.start_countdown = 4.5f;
  sim.start_delay = 10.0f;
  sim.humans_needed = 2;
  sim.server_settings.soldier_friendly_fire = 0.5f;
  sim.server_settings.vehicle_friendly_fire_on_splash = 0.25f;
  sim.server_settings.allow_nose_cam = false;
  Replica r = capture(sim);
  EXPECT_EQ(r.tickets, (std::array<int32_t, 2>{0, 0}));
  EXPECT_TRUE(r.control_points.empty() && r.spawn_groups.empty() && r.flags.empty() && r.objectives.empty());
  EXPECT_EQ(r.flag_captures, (std::array<uint32_t, 2>{0, 0}));
  EXPECT_EQ(r.start_countdown, 4.5f);
  EXPECT_EQ(r.start_delay, 10.0f);
  EXPECT_EQ(r.players_missing, 2u);
  // Compares the whole struct, so the settings not touched above must come out at their defaults.
  EXPECT_EQ(r.settings, (ServerSettings{.soldier_friendly_fire = 0.5f,
                                        .vehicle_friendly_fire_on_splash = 0.25f,
                                        .allow_nose_cam = false}));
  EXPECT_TRUE(r.deferred_objects.empty() && r.deferred_players.empty());
  EXPECT_FALSE(r.catching_up);
}

TEST_F(Capture, ModeStatesAreCopiedInTheirOrder) {
  sim::ConquestState conquest;
  conquest.tickets_left = {150, -2};
  conquest.control_points.push_back(sim::ControlPointState{.owner = sim::Side::Two, .lose_timer = 1.5f,
                                                           .get_timer = 3.0f});
  // Added as 9, then -4, but expected in ascending order of key; a group with no side gets team
  // -1.
  conquest.spawn_groups[9] = sim::SpawnGroup{.team = sim::Side::One};
  conquest.spawn_groups[-4] = sim::SpawnGroup{};  // no side yet
  sim.conquest = conquest;
  sim::CtfState ctf;
  ctf.flags.push_back(sim::CtfFlag{.carrier = PlayerRow(3), .return_timer = 7, .position = {1, 2, 3},
                                   .at_home = false});
  ctf.captures = {2, 1};
  sim.ctf = ctf;
  sim::ObjectiveState objectives;
  objectives.objectives.push_back(sim::Objective{.kind = sim::TimerObjective{.elapsed = 12}, .delay_timer = 1});
  objectives.objectives.push_back(sim::Objective{.kind = sim::DestroyTarget{}, .done = true});
  sim.objective = objectives;

  Replica r = capture(sim);
  EXPECT_EQ(r.tickets, (std::array<int32_t, 2>{150, -2}));
  // The get timer comes before the lose timer here, the reverse of the order they are set in
  // above; their different values would reveal a swap.
  EXPECT_EQ(r.control_points, (std::vector<ReplicaControlPoint>{{2, 3.0f, 1.5f}}));
  EXPECT_EQ(r.spawn_groups, (std::vector<ReplicaSpawnGroup>{{-4, -1}, {9, 1}}));
  EXPECT_EQ(r.flags, (std::vector<ReplicaFlag>{{{1, 2, 3}, false, 3u, 7}}));
  EXPECT_EQ(r.flag_captures, (std::array<uint32_t, 2>{2, 1}));
  // The last number is the elapsed time, which a timer objective has; for the destroy target it is
  // 0.
  EXPECT_EQ(r.objectives, (std::vector<ReplicaObjective>{{false, 1, 12}, {true, 0, 0}}));
}

}  // namespace
}  // namespace replica
