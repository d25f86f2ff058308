// Damage through damage_soldier on objects built from their templates: the change codes and the critical mark,
// healing up to the cap, a not-a-number amount, the start countdown, riders of a destroyed vehicle, kickback on
// splash and the armour's own explosion. (Who answers for a driven vehicle: demo_driver_blame_test.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/entry/entry.h"
#include "game/players/player_rules.h"
#include "game/tick/tick.h"
#include "sim/spawn.h"
#include "support/object_level.h"
#include "weapons/damage.h"

namespace sim {
namespace {

// Spawns objects from this script, harms them through damage_soldier and reads the outcome from
// their armour, the damage log, the blast log and the damage queue. The attacker is not an
// argument: it is shared state in the Sim, set before a call and cleared after it. An explosion
// only queues its harm, which arrives in the next tick, so the tests of burning, splash and wrecks
// run ticks while the others look right after the call.
constexpr const char* SCRIPT =
    "MaterialManager.defaultDamageMod 1\n"
    "ObjectTemplate.create BFSoldier GermanSoldier\nObjectTemplate.hasArmor 1\n"
    "ObjectTemplate.hitPoints 100\nObjectTemplate.maxHitPoints 100\nObjectTemplate.explosionDamage 0\n"
    "ObjectTemplate.create PlayerControlObject Jeep\nObjectTemplate.setHasMobilePhysics 1\n"
    "ObjectTemplate.addTemplate JeepSeat\nObjectTemplate.addTemplate JeepBack\n"
    "ObjectTemplate.hasArmor 1\nObjectTemplate.hitPoints 50\nObjectTemplate.maxHitPoints 50\n"
    "ObjectTemplate.criticalDamage 20\nObjectTemplate.explosionDamage 30\nObjectTemplate.explosionRadius 10\n"
    "ObjectTemplate.explosionMaterial 0\nObjectTemplate.hpLostWhileCriticalDamage 2\n"
    "ObjectTemplate.timeToLiveAfterDeath 1\nObjectTemplate.hpLostWhileUpsideDown 0\n"
    "ObjectTemplate.create SeatObject JeepSeat\nObjectTemplate.create PlayerControlObject JeepBack\n"
    "ObjectTemplate.addTemplate BackSeat\nObjectTemplate.create SeatObject BackSeat\n"
    "ObjectTemplate.create PlayerControlObject Crate\nObjectTemplate.hasArmor 1\nObjectTemplate.hitPoints 5\n"
    "ObjectTemplate.explosionDamage 0\n"
    "ObjectTemplate.create PlayerControlObject Target\nObjectTemplate.hasArmor 1\nObjectTemplate.hitPoints 40\n"
    "ObjectTemplate.maxHitPoints 60\nObjectTemplate.explosionDamage 0\nObjectTemplate.timeToLiveAfterDeath 1\n"
    "ObjectTemplate.resetWhenRemoved 1\nObjectTemplate.hpLostWhileUpsideDown 0\n"
    "ObjectTemplate.create PlayerControlObject Monument\nObjectTemplate.hasArmor 1\nObjectTemplate.hitPoints 5\n"
    "ObjectTemplate.explosionDamage 0\nObjectTemplate.timeToLiveAfterDeath 0.1\nObjectTemplate.stayAsDestroyed 1\n"
    "ObjectTemplate.hpLostWhileUpsideDown 0\n";

// Gives each test its own level and a simulation at 30 ticks a second with the round running,
// since damage is ignored before the start and after the result.
class Damage : public ::testing::Test {
 protected:
  Damage() : level_(SCRIPT), sim_(Sim::create(level_.level(), 1.0 / 30)) { sim_.round_running = true; }

  // The result is dereferenced unchecked, so the name has to be a template of SCRIPT that can be
  // spawned.
  ObjectRow make(const char* name, Vec3 at = {}) { return *spawn_control_object(sim_, name, at, {}); }
  // Needs a row whose template sets hasArmor.
  Armour& armour(ObjectRow row) { return *sim_.control_objects[row].armour; }
  // Needs a log that is not empty. Read it directly after the call under test, as a kickback or a
  // rider's death adds entries of its own.
  const DamageEntry& last() { return sim_.damage_log.entries.back(); }

  // A player of side One whose soldier stands at `at`.
  ObjectRow player_soldier(Vec3 at) {
    // The soldier is spawned like any other object and then tied to the player by hand: the side
    // goes on its row, and its row into the player's entry.
    const PlayerRow p = players::add_player(sim_, Side::One, false);
    const ObjectRow s = make("GermanSoldier", at);
    sim_.control_objects[s].team = Side::One;
    sim_.players[p].soldier = s;
    sim_.players[p].in_play = true;
    return s;
  }

  // The level has to stay declared before the simulation: members are built in this order, and
  // sim_ is created from level_.
  testing::ObjectLevel level_;
  Sim sim_;
};

// The critical line of 20 belongs to the critical side, so staying at 20 unmarked still reports
// the change. Coming from 0 hit points, the old mark does not count: 0 to 10 reports critical
// again although it was already set.
TEST(DamageCondition, ChangeCodesFollowTheCriticalLine) {
  struct Case {
    float before, after;
    bool critical;
    int8_t change;
    bool critical_after;
  };
  const Case cases[] = {
      {50, 40, false, damage::CHANGE_NONE, false},       {40, 15, false, damage::CHANGE_CRITICAL, true},
      {15, 10, true, damage::CHANGE_NONE, true},         {15, 25, true, damage::CHANGE_RECOVERED, false},
      {20, 20, false, damage::CHANGE_CRITICAL, true},    {0, 10, true, damage::CHANGE_CRITICAL, true},
      {0, 30, true, damage::CHANGE_RECOVERED, false},    {25, 30, false, damage::CHANGE_NONE, false},
  };
  for (const Case& c : cases) {
    const damage::Condition got = damage::condition(c.before, c.after, 20, c.critical);
    EXPECT_EQ(got.change, c.change) << c.before << " -> " << c.after;
    EXPECT_EQ(got.critical, c.critical_after) << c.before << " -> " << c.after;
  }
}

TEST_F(Damage, HitPointsChangeCodesAndTheCap) {
  const ObjectRow jeep = make("Jeep");
  struct Step {
    float amount;
    float hit_points;
    int8_t change;
  };
  // One jeep goes through all the steps, so each starts where the last ended. Negative amounts
  // heal: 15 + 10 = 25 crosses the line of 20 upwards, and 25 + 100 stops at the cap of 50. Code 3
  // is the destruction; a hit on the wreck is still logged, with -1.
  const Step steps[] = {{10, 40, 0}, {25, 15, 1}, {-10, 25, 2}, {-100, 50, 0}, {60, 0, 3}, {5, 0, -1}};
  for (const Step& s : steps) {
    damage::damage_soldier(sim_, jeep, s.amount, 0);
    EXPECT_FLOAT_EQ(armour(jeep).hit_points, s.hit_points) << s.amount;
    EXPECT_EQ(last().change, s.change) << s.amount;
    EXPECT_FLOAT_EQ(last().hit_points_after, s.hit_points) << s.amount;
  }
  EXPECT_TRUE(armour(jeep).destroyed);
  EXPECT_TRUE(armour(jeep).died_this_tick) << "the wreck timer waits for the next tick";
}

TEST_F(Damage, AnAmountThatIsNotANumberChangesNothing) {
  const ObjectRow jeep = make("Jeep");
  // Subtracting NaN would leave hit points that never compare as 0 or less, and the jeep could not
  // be destroyed any more. The hit of 60 afterwards shows that this has not happened.
  damage::damage_soldier(sim_, jeep, std::numeric_limits<float>::quiet_NaN(), 1);
  EXPECT_FLOAT_EQ(armour(jeep).hit_points, 50);
  EXPECT_TRUE(sim_.damage_log.entries.empty());
  damage::damage_soldier(sim_, jeep, 60, 1);
  EXPECT_TRUE(armour(jeep).destroyed) << "the object stays mortal";
}

TEST_F(Damage, NothingHappensDuringTheCountdownOrAfterTheResult) {
  const ObjectRow jeep = make("Jeep");
  sim_.start_countdown = 2;
  damage::damage_soldier(sim_, jeep, 10, 0);
  // The countdown is cleared before the round is ended, so each of the two conditions has to stop
  // the damage by itself.
  sim_.start_countdown = 0;
  sim_.round_over = RoundOver::Over;
  damage::damage_soldier(sim_, jeep, 10, 0);
  EXPECT_FLOAT_EQ(armour(jeep).hit_points, 50);
  EXPECT_TRUE(sim_.damage_log.entries.empty());
}

TEST_F(Damage, RidersOfADestroyedVehicleDieWithCauseSevenAndNoKickback) {
  // Both factors are at their full value, so any reflected damage would show up as a log entry
  // against the attacker. The attacker stands 50 m off, outside the jeep's explosion radius of 10.
  sim_.server_settings.kickback = 1;
  sim_.server_settings.kickback_on_splash = 1;
  const ObjectRow attacker = player_soldier({50, 0, 0});
  const ObjectRow jeep = make("Jeep");
  const ObjectRow a = player_soldier({});
  const ObjectRow b = player_soldier({});
  entry::enter_seat(sim_, a, jeep, 0);
  entry::enter_seat(sim_, b, jeep, 1);
  sim_.damage_source = attacker;
  damage::damage_soldier(sim_, jeep, 1e10f, damage::CAUSE_CERTAIN_DESTRUCTION);
  sim_.damage_source.reset();
  int riders = 0;
  // The log holds the jeep's own entry as well as the riders', so the riders are picked out by
  // cause and counted.
  for (const DamageEntry& e : sim_.damage_log.entries) {
    if (e.cause == damage::CAUSE_RIDER) {
      riders += 1;
      EXPECT_FLOAT_EQ(e.amount, damage::RIDER_DAMAGE);
      EXPECT_EQ(e.change, damage::CHANGE_DESTROYED);
    }
    EXPECT_NE(e.target, attacker) << "cause 7 and 13 reflect nothing";
  }
  EXPECT_EQ(riders, 2);
  for (const ObjectRow r : {a, b}) {
    EXPECT_TRUE(sim_.control_objects[r].removed);
    EXPECT_FALSE(sim_.control_objects[r].in_vehicle);
  }
  EXPECT_FALSE(sim_.control_objects[jeep].occupants[0]);
  EXPECT_EQ(sim_.control_objects[jeep].killer.kind, KillerKind::Row);
  EXPECT_EQ(sim_.control_objects[jeep].killer.row, attacker);
  // The soldiers have explosionDamage 0 and add no blast. The jeep's carries the attacker on, so
  // harm done by the explosion can be traced to whoever destroyed the vehicle.
  ASSERT_EQ(sim_.blast_log.entries.size(), 1u) << "the jeep's own explosion";
  EXPECT_FLOAT_EQ(sim_.blast_log.entries[0].explosion.damage, 30);
  EXPECT_EQ(sim_.blast_log.entries[0].explosion.attacker, attacker);
}

TEST_F(Damage, SplashOnATeamMatesVehicleIsReflectedWithTheSplashFactor) {
  sim_.server_settings.kickback = 0.25f;
  sim_.server_settings.kickback_on_splash = 0.5f;
  const ObjectRow attacker = player_soldier({50, 0, 0});
  const ObjectRow jeep = make("Jeep");
  const ObjectRow driver = player_soldier({});
  // The driver is of the attacker's side, which makes the jeep a team mate's vehicle.
  entry::enter_seat(sim_, driver, jeep, 0);
  struct Case {
    uint8_t cause;
    float reflected;  // 0: none
  };
  // The splash factor takes the place of the general one and is not multiplied with it: 10 x 0.5 =
  // 5 for splash, 10 x 0.25 = 2.5 for a projectile or a collision. Kickback is itself dealt as
  // damage, so it must not be reflected again.
  const Case cases[] = {{damage::CAUSE_SPLASH, 5}, {damage::CAUSE_PROJECTILE, 2.5f},
                        {damage::CAUSE_COLLISION, 2.5f}, {damage::CAUSE_KICKBACK, 0}, {damage::CAUSE_WATER, 0}};
  for (const Case& c : cases) {
    // Both are restored for each row, so the losses do not add up and the jeep survives all five
    // hits.
    armour(attacker).hit_points = 100;
    armour(jeep).hit_points = 50;
    sim_.damage_source = attacker;
    damage::damage_soldier(sim_, jeep, 10, c.cause);
    EXPECT_EQ(sim_.damage_source, attacker) << "restored after the kickback";
    sim_.damage_source.reset();
    EXPECT_FLOAT_EQ(armour(attacker).hit_points, 100 - c.reflected) << int(c.cause);
    if (c.reflected > 0) {
      EXPECT_EQ(last().cause, damage::CAUSE_KICKBACK);
      EXPECT_FALSE(last().source) << "kickback has no attacker";
    }
  }
}

TEST_F(Damage, ARowOutOfPlayTakesNothing) {
  const ObjectRow crate = make("Crate");
  sim_.control_objects[crate].removed = true;
  damage::damage_soldier(sim_, crate, 1, 0);
  // A row number beyond the objects is ignored just like a removed row.
  damage::damage_soldier(sim_, ObjectRow(999), 1, 0);
  EXPECT_TRUE(sim_.damage_log.entries.empty());
}

TEST_F(Damage, ThroughTheTickAJeepBurnsExplodesHurtsItsNeighbourAndItsWreckGoes) {
  // No contact step runs here: both fall freely, high above the ground.
  const ObjectRow jeep = make("Jeep", {0, 200, 0});
  // 50 - 30 = 20 lies exactly on the critical line, which is enough to start the burning.
  damage::damage_soldier(sim_, jeep, 30, damage::CAUSE_PROJECTILE);
  EXPECT_TRUE(armour(jeep).critical);
  // 31 ticks of 1/30 s contain one full second, so the loss of 2 is taken once: 20 - 2 = 18.
  for (int i = 0; i < 31; ++i) tick(sim_);
  EXPECT_NEAR(armour(jeep).hit_points, 18, 1e-3) << "2 hit points a second while critical";
  EXPECT_EQ(last().cause, damage::CAUSE_CRITICAL);
  // The jeep has been falling for a second, so the soldier is placed relative to where it is now.
  const ObjectRow near = make("GermanSoldier", sim_.control_objects[jeep].mover.body.position + Vec3{4, 0, 0});
  damage::damage_soldier(sim_, jeep, 30, damage::CAUSE_PROJECTILE);
  ASSERT_TRUE(armour(jeep).destroyed);
  // The blast has only queued its harm; the soldier loses nothing until the tick below.
  ASSERT_EQ(sim_.queued_damage.size(), 2u) << "the soldier 4 m away and the wreck itself";
  tick(sim_);
  // 30 x (10 - 4) / 10 x the pair x a standing soldier's exposure in the open (a half).
  const auto splash = std::find_if(sim_.damage_log.entries.begin(), sim_.damage_log.entries.end(),
                                   [near](const DamageEntry& e) { return e.cause == damage::CAUSE_SPLASH && e.target == near; });
  ASSERT_NE(splash, sim_.damage_log.entries.end());
  EXPECT_FLOAT_EQ(splash->amount, 9);
  EXPECT_FLOAT_EQ(armour(near).hit_points, 91);
  // Starts at 1 for the tick above that delivered the splash. The limit of 100 ends the loop if
  // the wreck never goes.
  int ticks = 1;
  while (!sim_.control_objects[jeep].removed && ticks < 100) {
    tick(sim_);
    ticks += 1;
  }
  EXPECT_EQ(ticks, 31) << "one tick to start the wreck timer, then one second";
}

TEST_F(Damage, AWreckThatResetsComesBackWithItsCapAndOneThatStaysNeverGoes) {
  const ObjectRow target = make("Target");
  const ObjectRow monument = make("Monument");
  damage::damage_soldier(sim_, target, 100, damage::CAUSE_PROJECTILE);
  damage::damage_soldier(sim_, monument, 100, damage::CAUSE_PROJECTILE);
  // 40 ticks outlast both wreck timers, the longer of which takes 31 ticks: one to start and 30
  // for its second.
  for (int i = 0; i < 40; ++i) tick(sim_);
  EXPECT_FALSE(sim_.control_objects[target].removed);
  EXPECT_FALSE(armour(target).destroyed);
  // It comes back with its maxHitPoints of 60, not with the 40 it was spawned with.
  EXPECT_FLOAT_EQ(armour(target).hit_points, 60);
  EXPECT_FALSE(sim_.control_objects[monument].removed);
  EXPECT_TRUE(armour(monument).destroyed);
  EXPECT_EQ(armour(monument).wreck_state, 0);
}

}  // namespace
}  // namespace sim
