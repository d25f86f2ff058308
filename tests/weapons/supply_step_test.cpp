// The supply phase through the tick: depots made by the object factory from their templates hand out rounds with
// the remainder carried and one pool shared, reach in three dimensions, serve their side, serve a seated soldier
// only from his own vehicle, repair until full, start at staggered phases, and never serve or charge the
// destroyed.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "game/tick/tick.h"
#include "sim/create/object_factory.h"
#include "sim/firearms/firearm_template.h"
#include "sim/frames.h"
#include "sim/geometry.h"
#include "sim/supply.h"
#include "weapons/supply_ops.h"
#include "support/tick_fixture.h"
#include "weapons/damage.h"
#include "weapons/projectile_step.h"

namespace sim {
namespace {

using testing::ObjectLevel;

// The last number of each pool is its regrowth, zero throughout, so a limited pool only sinks and
// its loss can be compared with what was handed out. Ammunition types are paired on purpose: the
// rifle and the cannon use type 1, which the depots carry, while the pistol and the machine gun
// use type 2 and must get nothing.
constexpr const char* SUPPLY_SCRIPT =
    "ObjectTemplate.create BFSoldier GermanSoldier\nObjectTemplate.hasArmor 1\n"
    "ObjectTemplate.hitPoints 100\nObjectTemplate.maxHitPoints 100\n"
    "ObjectTemplate.create HandFireArms Rifle\nObjectTemplate.magSize 10\nObjectTemplate.numOfMag 11\n"
    "ObjectTemplate.ammoType 1\n"
    "ObjectTemplate.create HandFireArms Pistol\nObjectTemplate.magSize 10\nObjectTemplate.numOfMag 11\n"
    "ObjectTemplate.ammoType 2\n"
    // Rounds of type 1 only, ten a second, from a pool of 100 that never regrows; no healing.
    "ObjectTemplate.create SupplyDepot AmmoDepot\nObjectTemplate.radius 3\n"
    "ObjectTemplate.addAmmoType 1 100 10 0\nObjectTemplate.setHealth 0 0 0\n"
    "ObjectTemplate.create SupplyDepot EndlessAmmoDepot\nObjectTemplate.radius 3\n"
    "ObjectTemplate.addAmmoType 1 -1 10 0\nObjectTemplate.setHealth 0 0 0\n"
    // Heals 20 hit points a second from a pool of 50 that never regrows; side 1 only.
    "ObjectTemplate.create SupplyDepot MedDepot\nObjectTemplate.radius 3\nObjectTemplate.team 1\n"
    "ObjectTemplate.setHealth 50 20 0\n"
    "ObjectTemplate.create SupplyDepot AnyMedDepot\nObjectTemplate.radius 3\nObjectTemplate.setHealth 500 20 0\n"
    // Repairs jeeps by 10 a period from a pool of 100.
    "ObjectTemplate.create SupplyDepot RepairDepot\nObjectTemplate.radius 5\nObjectTemplate.workOnSoldiers 0\n"
    "ObjectTemplate.workOnVehicles 1\nObjectTemplate.addVehicleType Jeep 100 10 0\n"
    "ObjectTemplate.create Bundle AmmoBox\nObjectTemplate.addTemplate AmmoDepot\n"
    "ObjectTemplate.create Bundle EndlessAmmoBox\nObjectTemplate.addTemplate EndlessAmmoDepot\n"
    "ObjectTemplate.create Bundle MedBox\nObjectTemplate.addTemplate MedDepot\n"
    "ObjectTemplate.create Bundle AnyMedBox\nObjectTemplate.addTemplate AnyMedDepot\n"
    "ObjectTemplate.create Bundle RepairPad\nObjectTemplate.addTemplate RepairDepot\n"
    "ObjectTemplate.create PlayerControlObject Jeep\nObjectTemplate.setHasMobilePhysics 1\n"
    "ObjectTemplate.hasArmor 1\nObjectTemplate.hitPoints 50\nObjectTemplate.maxHitPoints 50\n"
    "ObjectTemplate.timeToLiveAfterDeath 60\n"
    "ObjectTemplate.create PlayerControlObject MedTruck\nObjectTemplate.setHasMobilePhysics 1\n"
    "ObjectTemplate.hasArmor 1\nObjectTemplate.hitPoints 50\nObjectTemplate.maxHitPoints 50\n"
    "ObjectTemplate.addTemplate AnyMedDepot\nObjectTemplate.setPosition 0/0/-2\n"
    // A half-track with two guns of which the second takes the depot's rounds, and a depot that re-arms vehicles.
    "ObjectTemplate.create PlayerControlObject HalfTrack\nObjectTemplate.setHasMobilePhysics 1\n"
    "ObjectTemplate.hasArmor 1\nObjectTemplate.hitPoints 50\nObjectTemplate.maxHitPoints 50\n"
    "ObjectTemplate.addTemplate HalfTrackMg\nObjectTemplate.addTemplate HalfTrackCannon\n"
    "ObjectTemplate.create FireArms HalfTrackMg\nObjectTemplate.magSize 10\nObjectTemplate.numOfMag 3\n"
    "ObjectTemplate.ammoType 2\n"
    "ObjectTemplate.create FireArms HalfTrackCannon\nObjectTemplate.magSize 5\nObjectTemplate.numOfMag 3\n"
    "ObjectTemplate.ammoType 1\n"
    "ObjectTemplate.create SupplyDepot ArmouryDepot\nObjectTemplate.radius 5\nObjectTemplate.team 1\n"
    "ObjectTemplate.workOnVehicles 1\nObjectTemplate.workOnSoldiers 0\nObjectTemplate.addAmmoType 1 -1 4 0\n"
    "ObjectTemplate.create Bundle Armoury\nObjectTemplate.addTemplate ArmouryDepot\n"
    // A crate of medical supplies that hangs in the air for a second.
    "ObjectTemplate.create Projectile MedDrop\nObjectTemplate.gravityModifier 0\n"
    "ObjectTemplate.timeToLive CRD_NONE/1/0\nObjectTemplate.addTemplate AnyMedDepot\n"
    "ObjectTemplate.setPosition 0/-1/0\n";

// Runs the whole tick, so depots pulse at their own times, carried depots follow their carriers
// and projectiles age as in a round. Only the object set-up is done by hand.
class SupplyStep : public ::testing::Test {
 protected:
  SupplyStep() : level_(SUPPLY_SCRIPT), sim_(Sim::create(level_.level(), 1.0 / 30)) {
    sim_.round_running = true;
    sim_.depots_built = true;  // the level places nothing; the depots come from the factory
  }

  ObjectRef make(const char* name, Vec3 at) {
    const auto made = create::create_object(sim_, name, at, IDENTITY3);
    EXPECT_TRUE(made) << name;
    return *made;
  }
  // The side is set after creation because the depots compare it with their own team. The object
  // must be a vehicle, since std::get throws for another kind.
  ObjectRow vehicle(const char* name, Vec3 at, Side team) {
    const ObjectRow row = std::get<ObjectRow>(make(name, at));
    sim_.control_objects[row].team = team;
    sim_.control_objects[row].mover.fixed = true;  // stands where it is put: there is no ground under it
    return row;
  }

  // A player of `team` in play with a soldier at `at` carrying a rifle whose spare magazines are empty, as after
  // a long fight.
  PlayerRow soldier(Side team, Vec3 at) {
    const PlayerRow p = players::add_player(sim_, team, false);
    ControlObject o{.template_name = "GermanSoldier", .team = team, .mover = {.body = {.position = at}}};
    // The object does not come from the factory, so its armour is filled in here with the same 100
    // hit points the soldier template gives.
    o.armour = Armour{.hit_points = 100, .max_hit_points = 100};
    o.soldier_anim.emplace();
    auto rifle = std::make_shared<const firearms::FirearmTemplate>(*firearms::read_template(sim_.level.registry, "Rifle"));
    o.soldier_anim->active_weapon = firearms::new_weapon(rifle);
    // A reference into o, so it may only be used before o is moved into the object table below.
    auto& mags = o.soldier_anim->active_weapon->magazines;
    // The first magazine is the loaded one and stays full. The ten spares of 10 rounds are
    // emptied, which leaves room for 100 rounds.
    std::fill(mags.begin() + 1, mags.end(), 0);
    auto pistol = std::make_shared<const firearms::FirearmTemplate>(*firearms::read_template(sim_.level.registry, "Pistol"));
    // The pistol is emptied in the same way but takes type 2, so it shows whether a depot hands
    // rounds to a weapon of the wrong type.
    o.soldier_anim->carried_weapons.push_back(firearms::new_weapon(pistol));
    std::fill(o.soldier_anim->carried_weapons[0].magazines.begin() + 1, o.soldier_anim->carried_weapons[0].magazines.end(), 0);
    sim_.players[p].soldier = sim_.control_objects.push_back(std::move(o));
    sim_.players[p].in_play = true;
    return p;
  }
  ControlObject& of(PlayerRow p) { return sim_.control_objects[*sim_.players[p].soldier]; }
  // Leaves out the loaded magazine. The spares start at zero and nobody fires, so the sum is
  // exactly what the depots have given.
  int32_t spare_rounds(PlayerRow p) {
    const auto& mags = of(p).soldier_anim->active_weapon->magazines;
    return std::accumulate(mags.begin() + 1, mags.end(), 0);
  }
  void run_s(double seconds) {
    // Rounded, not cut off: a time written as 17.0 / 30 may come back a hair under 17 after the
    // multiplication and would otherwise lose a tick.
    const int ticks = static_cast<int>(std::lround(seconds * 30));
    for (int i = 0; i < ticks; ++i) tick(sim_);
  }
  // Sums rounds for Rearm and hit points for the other kinds. Without a row it adds up all
  // receivers.
  float logged(SupplyEventKind kind, std::optional<ObjectRow> row = std::nullopt) const {
    float sum = 0;
    for (const SupplyEvent& e : sim_.supply_log) {
      if (e.kind != kind || (row && e.row != *row)) continue;
      sum += kind == SupplyEventKind::Rearm ? static_cast<float>(e.rounds) : e.hit_points;
    }
    return sum;
  }

  ObjectLevel level_;
  Sim sim_;
};

// The two list settings treat a missing value differently: addAmmoType with nothing after it still
// makes an entry of zeros, while addVehicleType without a name makes none. A name alone is enough
// for a vehicle, its numbers then being zero.
TEST(DepotTemplate, AmmunitionAndVehicleLinesReadAsWritten) {
  ObjectLevel level(
      "ObjectTemplate.create SupplyDepot D\nObjectTemplate.addAmmoType 1 100 10 0\n"
      "ObjectTemplate.addAmmoType 2.9 -1 x\nObjectTemplate.addAmmoType\nObjectTemplate.addVehicleType \n"
      "ObjectTemplate.addVehicleType  Jeep  30.7 10 2 9\nObjectTemplate.addVehicleType Tank\n");
  const auto d = supply::read_depot(*level.level().registry.find("objecttemplate", "D"));
  ASSERT_TRUE(d);
  const auto& a = d->settings->ammo_types;
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0].ammo_type, 1);
  EXPECT_EQ(a[0].pool_cap, 100);
  EXPECT_EQ(a[0].rate, 10);
  EXPECT_EQ(a[0].regen, 0);
  EXPECT_EQ(a[1].ammo_type, 2) << "toward zero";
  EXPECT_EQ(a[1].pool_cap, -1);
  EXPECT_EQ(a[1].rate, 0) << "not a number";
  EXPECT_EQ(a[2].ammo_type, 0) << "no values: all zeros";
  const auto& v = d->settings->vehicle_types;
  ASSERT_EQ(v.size(), 2u) << "a setting without values is skipped";
  EXPECT_EQ(v[0].vehicle_name, "Jeep");
  // The line has doubled spaces and one value too many. The spaces do not shift the values, and
  // the extra 9 is ignored.
  EXPECT_EQ(v[0].pool_cap, 30) << "truncated";
  EXPECT_EQ(v[0].repair, 10);
  EXPECT_EQ(v[0].regen, 2);
  EXPECT_EQ(v[1].vehicle_name, "Tank");
  EXPECT_EQ(v[1].pool_cap, 0);
  // The script sets neither radius nor health, so these are the reader's defaults.
  EXPECT_EQ(d->settings->radius, 2.0f);
  EXPECT_EQ(d->health_pool, -1) << "no sethealth: unlimited";
  EXPECT_EQ(d->settings->heal_strength, 0.5f);
}

// Calls the depot's own step directly, without a soldier, so the allowance is seen apart from who
// takes it.
TEST_F(SupplyStep, AnAllowanceCarriesItsRemainderSoAWeaponTakesTenRoundsASecond) {
  make("EndlessAmmoBox", {0, 0, 0});
  SupplyDepot& d = sim_.supply_depots.at(0);
  // Periods of 16 ticks give 5.33 rounds each: the allowances are 5, 5, 6, 5, 5, 6, ... and always the rounded
  // whole time times ten.
  int32_t total = 0;
  for (int k = 1; k <= 30; ++k) {
    supply::depot_tick(d, 16.0f / 30);
    total += d.ammo_allowance[0];
    // The running total never strays more than half a round from the exact one: 5.33, 10.67 and 16
    // give totals of 5, 11 and 16. Cutting each period down to 5 would reach only 150 after 30
    // periods, where 160 are due.
    EXPECT_NEAR(total, 10 * 16.0 / 30 * k, 0.5 + 1e-3) << k;
    EXPECT_TRUE(d.refilled);
  }
  EXPECT_EQ(d.ammo_pools[0], -1) << "an unlimited pool is never charged";
}

// The depot has no team, so soldiers of both sides are served.
TEST_F(SupplyStep, TwoSoldiersShareOnePoolThatNeverRegrows) {
  make("AmmoBox", {0, 0, 0});
  const PlayerRow a = soldier(Side::One, {1, 0, 0});
  const PlayerRow b = soldier(Side::Two, {0, 0, 1});
  run_s(2.2);  // pulses at 0.53, 1.07, 1.6 and 2.13 s: four allowances of the rounded time
  // Four periods of 16 ticks are 2.13 s, at ten rounds a second 21.3, rounded to 21. Both soldiers
  // get that much, so the pool pays 42.
  EXPECT_EQ(spare_rounds(a), 21);
  EXPECT_EQ(spare_rounds(b), 21) << "the second soldier takes the full allowance too";
  EXPECT_FLOAT_EQ(sim_.supply_depots[0].ammo_pools[0], 100 - 42);
  EXPECT_EQ(of(a).soldier_anim->carried_weapons[0].magazines[1], 0) << "a weapon of another type takes nothing";
  run_s(10);
  // Each soldier has room for 100 rounds and ten more seconds would allow far more than the 58
  // left, so only the empty pool stops them.
  EXPECT_EQ(spare_rounds(a) + spare_rounds(b), 100) << "the pool of 100 is all there is";
  EXPECT_FLOAT_EQ(sim_.supply_depots[0].ammo_pools[0], 0);
  EXPECT_EQ(logged(SupplyEventKind::Rearm), 100);
  for (const SupplyEvent& e : sim_.supply_log) EXPECT_EQ(e.weapon, 0u) << "the weapon in hand is visited first";
}

TEST_F(SupplyStep, ReachIsThreeDimensionalAndTheSideMustMatch) {
  struct Case {
    const char* box;
    Vec3 at;
    Side side;
    bool healed;
  };
  // At 2.1 m along two axes the distance is 2.97 m and inside the radius of 3. At 2.2 m it is 3.11
  // m and outside, although each axis alone is within 3, so reach is a sphere and not a box.
  // Exactly 3 m still counts.
  const Case cases[] = {
      {"MedBox", {3, 0, 0}, Side::One, true},          {"MedBox", {0, 3.01f, 0}, Side::One, false},
      {"MedBox", {2.1f, 2.1f, 0}, Side::One, true},   {"MedBox", {2.2f, 0, 2.2f}, Side::One, false},
      {"MedBox", {1, 0, 0}, Side::Two, false},         {"AnyMedBox", {1, 0, 0}, Side::Two, true},
      {"AnyMedBox", {1, 0, 0}, Side::One, true},
  };
  for (const Case& c : cases) {
    // Objects go along with players and depots, so no soldier or depot of an earlier case can take
    // part in this one.
    sim_.supply_depots.clear();
    sim_.players.clear();
    sim_.control_objects.clear();
    make(c.box, {0, 0, 0});
    const PlayerRow p = soldier(c.side, c.at);
    // Leaves him at 50 of 100, so healing has room to show and the check below needs only a rise
    // above 50.
    damage::damage_soldier(sim_, *sim_.players[p].soldier, 50, damage::CAUSE_PROJECTILE);
    run_s(0.6);
    EXPECT_EQ(of(p).armour->hit_points > 50, c.healed) << c.box << " " << c.at.x << "," << c.at.y << "," << c.at.z;
  }
}

// Both soldiers sit within 3 m of a depot that serves any side: the one in the jeep 1 m from the
// fixed box, the one in the truck 2 m from the truck's own. Only whose depot it is tells them
// apart.
TEST_F(SupplyStep, ASeatedSoldierIsServedOnlyByHisOwnVehiclesDepot) {
  make("AnyMedBox", {0, 0, 0});
  const ObjectRow jeep = vehicle("Jeep", {0, 0, 1}, Side::One);
  const ObjectRow truck = vehicle("MedTruck", {50, 0, 0}, Side::One);
  ASSERT_EQ(sim_.supply_depots.size(), 2u);
  EXPECT_EQ(sim_.supply_depots[1].world_position, (Vec3{50, 0, -2})) << "the truck's depot rides at its offset";
  const PlayerRow in_jeep = soldier(Side::One, {0, 0, 1});
  const PlayerRow in_truck = soldier(Side::One, {50, 0, 0});
  // Seated by setting the link directly, without going through entry. The soldiers' own positions
  // already match their vehicles'.
  of(in_jeep).in_vehicle = jeep;
  of(in_truck).in_vehicle = truck;
  for (PlayerRow p : {in_jeep, in_truck}) damage::damage_soldier(sim_, *sim_.players[p].soldier, 50, 0);
  run_s(1.2);
  EXPECT_FLOAT_EQ(of(in_jeep).armour->hit_points, 50) << "the fixed depot beside the jeep does not reach in";
  EXPECT_GT(of(in_truck).armour->hit_points, 50) << "the truck's own depot serves its passenger";
}

// Repair is a fixed 10 each period, not a rate per second like healing.
TEST_F(SupplyStep, RepairGoesOnUntilFullAndThePoolPaysOnlyWhatTheVehicleTook) {
  make("RepairPad", {0, 0, 0});
  const ObjectRow jeep = vehicle("Jeep", {2, 0, 0}, Side::One);
  damage::damage_soldier(sim_, jeep, 25, damage::CAUSE_PROJECTILE);
  std::vector<float> seen;
  for (int i = 0; i < 5; ++i) {
    run_s((i == 0 ? 17.0 : 16.0) / 30);  // the first pulse comes once more than half a second has passed
    seen.push_back(sim_.control_objects[jeep].armour->hit_points);
  }
  // From 25 the jeep takes 10, 10 and then only the 5 it still lacks. The pool pays those 25 and
  // not the 30 offered, and the full jeep costs nothing in the last two periods.
  EXPECT_EQ(seen, (std::vector<float>{35, 45, 50, 50, 50}));
  EXPECT_FLOAT_EQ(sim_.supply_depots[0].vehicle_pools[0], 100 - 25);
  EXPECT_FLOAT_EQ(logged(SupplyEventKind::Repair, jeep), 25);
}

// Both half-tracks stand 3 m from the depot, inside its radius of 5, so the side alone decides
// which one is served.
TEST_F(SupplyStep, AVehicleOfTheDepotsSideHasItsMountedWeaponsReArmed) {
  make("Armoury", {0, 0, 0});
  const ObjectRow ours = vehicle("HalfTrack", {3, 0, 0}, Side::One);
  const ObjectRow theirs = vehicle("HalfTrack", {-3, 0, 0}, Side::Two);
  for (ObjectRow r : {ours, theirs}) {
    // Weapons are listed in the order the template adds them: the machine gun is 0 and the cannon
    // 1.
    ASSERT_EQ(sim_.control_objects[r].mounted_weapons.size(), 2u);
    for (MountedWeapon& m : sim_.control_objects[r].mounted_weapons) {
      std::fill(m.weapon.magazines.begin() + 1, m.weapon.magazines.end(), 0);  // spares spent
    }
  }
  run_s(17.0 / 30);  // one pulse, 0.53 s at 4 rounds a second: an allowance of 2
  const auto& cannon = sim_.control_objects[ours].mounted_weapons[1].weapon.magazines;
  // The rounds go into the first spare magazine, which holds 5 and so takes the whole allowance.
  EXPECT_EQ(cannon[1], 2);
  EXPECT_EQ(sim_.control_objects[ours].mounted_weapons[0].weapon.magazines[1], 0) << "the machine gun's type is 2";
  EXPECT_EQ(sim_.control_objects[theirs].mounted_weapons[1].weapon.magazines[1], 0) << "a depot of side 1 only";
  // One entry in all: a weapon or vehicle that gets nothing leaves no trace in the log.
  ASSERT_EQ(sim_.supply_log.size(), 1u);
  EXPECT_EQ(sim_.supply_log[0].kind, SupplyEventKind::Rearm);
  EXPECT_EQ(sim_.supply_log[0].rounds, 2);
  EXPECT_EQ(sim_.supply_log[0].weapon, 1u) << "a mounted weapon's slot is its index";
  EXPECT_EQ(sim_.supply_log[0].row, ours);
}

TEST_F(SupplyStep, DepotsMadeOneAfterTheOtherStartAtPhasesZeroAndOneThirtieth) {
  make("AmmoBox", {0, 0, 0});
  make("MedBox", {10, 0, 0});
  ASSERT_EQ(sim_.supply_depots.size(), 2u);
  EXPECT_EQ(sim_.supply_depots[0].last_pulse, 0.0f);
  // One tick later than the first, so depots made together do not all pulse on the same tick.
  EXPECT_EQ(sim_.supply_depots[1].last_pulse, 1.0f / 30);
}

// The crate has no gravity and no speed, so it hangs still for its one second of life. The soldier
// is 2 m from the depot, inside its radius of 3, and begins at 10 hit points.
TEST_F(SupplyStep, ADepotCarriedByAProjectileFollowsItAndStopsServingWhenItStopsFlying) {
  const PlayerRow p = soldier(Side::One, {0, 0, 0});
  damage::damage_soldier(sim_, *sim_.players[p].soldier, 90, damage::CAUSE_PROJECTILE);
  const auto drop = projectile::spawn(sim_, "MedDrop", IDENTITY3, {2, 1, 0}, {}, {});
  ASSERT_TRUE(drop);
  ASSERT_EQ(sim_.supply_depots.size(), 1u);
  EXPECT_EQ(sim_.supply_depots[0].world_position, (Vec3{2, 0, 0})) << "the depot hangs 1 m under the crate";
  run_s(0.6);
  const float healed = of(p).armour->hit_points;
  EXPECT_GT(healed, 10) << "served while the crate flies";
  EXPECT_EQ(sim_.projectiles[*drop].state, ProjectileState::Flying);
  run_s(0.6);
  ASSERT_NE(sim_.projectiles[*drop].state, ProjectileState::Flying);
  // Read only after the crate has ended, so healing from its last moments is not mistaken for
  // healing afterwards.
  const float at_end = of(p).armour->hit_points;
  run_s(3);
  // He is still far from 100 hit points and the pool of 500 is hardly touched, so neither full
  // health nor an empty pool explains why the healing stops.
  EXPECT_EQ(of(p).armour->hit_points, at_end) << "the crate's time is out: its depot serves no more";
}

// A soldier or vehicle lying destroyed in reach of a limited pool takes nothing from it, every half second.
TEST_F(SupplyStep, NobodyDestroyedIsServedOrCharged) {
  // The order of creation fixes the depot indices used below: 0 heals, 1 gives rounds, 2 repairs.
  make("MedBox", {0, 0, 0});
  make("AmmoBox", {0, 0, 0});
  make("RepairPad", {0, 0, 0});
  const PlayerRow dead = soldier(Side::One, {1, 0, 0});
  damage::damage_soldier(sim_, *sim_.players[dead].soldier, 1000, damage::CAUSE_PROJECTILE);
  // Within the repair depot's radius of 5, as the soldier is within 3 of the other two and on the
  // healing depot's side. Being destroyed is the only reason left for serving neither.
  const ObjectRow wreck = vehicle("Jeep", {2, 0, 0}, Side::One);
  damage::damage_soldier(sim_, wreck, 1000, damage::CAUSE_PROJECTILE);
  ASSERT_TRUE(of(dead).armour->destroyed);
  ASSERT_TRUE(sim_.control_objects[wreck].armour->destroyed);
  // Several pulses of each depot, yet far less than the 60 s the jeep's wreck lasts, so it lies in
  // reach the whole time.
  run_s(5);
  EXPECT_EQ(sim_.supply_depots[0].heal_pool, 50) << "a corpse drains no heal pool";
  EXPECT_FLOAT_EQ(sim_.supply_depots[1].ammo_pools[0], 100) << "nor an ammunition pool";
  EXPECT_FLOAT_EQ(sim_.supply_depots[2].vehicle_pools[0], 100) << "a wreck drains no repair pool";
  EXPECT_TRUE(sim_.supply_log.empty());
  EXPECT_EQ(of(dead).armour->hit_points, 0);
  EXPECT_EQ(spare_rounds(dead), 0);
}

}  // namespace
}  // namespace sim
