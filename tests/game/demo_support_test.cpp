// Medics and engineers of the demo game at work through the tick: players who joined with the medic's or the
// engineer's kit walk where they are wanted, take up their pack with its item key and hold the fire key, as a
// client sends them. A medic heals the first wounded soldier near him, else himself; an engineer repairs the
// nearest damaged vehicle of his side in his reach, but not a ship that is sinking.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "gamemaker/demo_contacts.h"
#include "gamemaker/demo_level.h"
#include "gamemaker/demo_vehicles.h"
#include "gamemaker/demo_weapons.h"
#include "sim/create/object_factory.h"
#include "sim/firearms/firearm_template.h"
#include "sim/spawn.h"
#include "support/demo_players.h"
#include "support/obstacle_level.h"
#include "weapons/damage.h"

namespace sim::testing {
namespace {

constexpr uint64_t MEDIC_KIT = 1;     // side 1's second kit
constexpr uint64_t ENGINEER_KIT = 3;  // side 1's fourth kit
constexpr int PACK_ITEM = 5;          // the medic's and the engineer's packs
// Open ground between the bases, away from the village and its houses.
constexpr Vec3 MEET{950, 0, 900};
constexpr int WALK_TICKS = 40 * 60 * 30;

float length(Vec3 v) { return std::sqrt(base::dot(v, v)); }

bool holds(const ControlObject& o, std::string_view weapon) {
  return o.soldier_anim->active_weapon && o.soldier_anim->active_weapon->tmpl->name == weapon;
}

class DemoSupport : public ::testing::Test {
 protected:
  DemoSupport() : game_(gamemaker::demo_level_or_stop()) {}

  // Presses the pack's item key until the player holds it.
  void take_pack(PlayerRow p, std::string_view pack) {
    for (int t = 0; t < 60 && !holds(game_.object(p), pack); ++t) game_.press(p, {{item_key(PACK_ITEM), 1.0f}});
    ASSERT_TRUE(holds(game_.object(p), pack)) << pack;
    game_.run(30);  // the hands come free
  }

  // A hit that takes `amount` hit points, as a shell's or a bullet's does.
  void wound(ObjectRow row, float amount) { damage::damage_soldier(game_.sim, row, amount, damage::CAUSE_PROJECTILE); }
  float hit_points(ObjectRow row) { return game_.sim.control_objects[row].armour->hit_points; }

  DemoPlayers game_;
};

TEST_F(DemoSupport, MedicsHealTheFirstWoundedNearThemElseThemselves) {
  const PlayerRow medic = game_.join(Side::One, MEDIC_KIT);
  const PlayerRow medic2 = game_.join(Side::One, MEDIC_KIT);
  const PlayerRow wounded = game_.join(Side::One);
  const PlayerRow far = game_.join(Side::One);
  const float radius = game_.object(medic).soldier_anim->heal_radius;  // the template's "healDistance"
  ASSERT_EQ(radius, 6.0f);
  // The second medic and two others walk through the barbed wire south of the meeting place, which hurts them;
  // then the second medic stands beyond the first one's reach, one wounded man within both, the other 20 m off.
  const float wire_x = static_cast<float>(gamemaker::DEMO_FENCE_AT.x_m);
  const float wire_z = static_cast<float>(gamemaker::DEMO_FENCE_AT.z_m);
  const std::vector<PlayerRow> hurt = {medic2, wounded, far};
  for (const float side : {-7.0f, 7.0f}) {
    std::vector<std::pair<PlayerRow, Vec3>> goals = {{medic, MEET}};
    for (size_t i = 0; i < hurt.size(); ++i) goals.emplace_back(hurt[i], Vec3{wire_x - 4 + 4.0f * i, 0, wire_z + side});
    ASSERT_TRUE(game_.go(goals, WALK_TICKS)) << "they walked to the wire";
  }
  ASSERT_TRUE(game_.go({{medic, MEET},
                        {medic2, MEET + Vec3{0, 0, radius + 1}},
                        {wounded, MEET + Vec3{0, 0, radius / 2 + 0.5f}},
                        {far, MEET + Vec3{20, 0, 0}}},
                       WALK_TICKS, 0.3f))
      << "they walked there";
  game_.settle();
  for (const PlayerRow p : hurt) EXPECT_EQ(game_.hit_points(p), 100 - gamemaker::DEMO_FENCE_DAMAGE) << "the wire hurt him";
  EXPECT_EQ(game_.hit_points(medic), 100);
  take_pack(medic, gamemaker::DEMO_MEDPACK);
  take_pack(medic2, gamemaker::DEMO_MEDPACK);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_GT(length(game_.at(medic2) - game_.at(medic)), radius);
  EXPECT_LT(length(game_.at(wounded) - game_.at(medic)), radius);
  EXPECT_LT(length(game_.at(wounded) - game_.at(medic2)), radius);

  const float hurt_hp = 100 - gamemaker::DEMO_FENCE_DAMAGE;
  const float heal = game_.object(medic).soldier_anim->heal_amount;  // "healFactor", the default here
  const float self_heal = game_.object(medic2).soldier_anim->self_heal_amount;
  const auto fire_both = [&] {
    game_.hold(medic, {{firearms::INPUT_FIRE, 1.0f}});
    game_.hold(medic2, {{firearms::INPUT_FIRE, 1.0f}});
    game_.tick();
  };
  fire_both();
  EXPECT_TRUE(game_.object(medic).soldier_anim->healing) << "the fire key works his charged pack";
  EXPECT_FLOAT_EQ(game_.hit_points(wounded), hurt_hp + heal + heal) << "both medics heal him";
  EXPECT_FLOAT_EQ(game_.hit_points(far), hurt_hp);
  EXPECT_FLOAT_EQ(game_.hit_points(medic2), hurt_hp) << "a medic who heals another does not heal himself";

  // Healed up, the wounded man leaves the second medic nobody wounded near him: he heals himself.
  for (int t = 0; t < 1000 && game_.hit_points(wounded) < 100; ++t) fire_both();
  ASSERT_EQ(game_.hit_points(wounded), 100);
  const float before = game_.hit_points(medic2);
  fire_both();
  EXPECT_FLOAT_EQ(game_.hit_points(medic2), before + self_heal) << "next to nobody wounded he heals himself";
  EXPECT_FLOAT_EQ(game_.hit_points(medic), 100) << "only when wounded";
  EXPECT_FLOAT_EQ(game_.hit_points(far), hurt_hp);
}

TEST_F(DemoSupport, EngineersRepairTheNearestDamagedVehicleOfTheirSide) {
  // Jeeps about the engineer, each facing north (+z) with its driver's door 1.2 m to its west: an enemy's the
  // nearest, then one nobody drives, then one of his side, and one of his side beyond his reach.
  const PlayerRow engineer = game_.join(Side::One, ENGINEER_KIT);
  const PlayerRow friend1 = game_.join(Side::One);
  const PlayerRow friend2 = game_.join(Side::One);
  const PlayerRow enemy = game_.join(Side::Two);
  const Vec3 door{-1.2f, 0, 0.2f};  // the driver's entry point in the jeep's frame, ground level
  const Vec3 enemy_at{-2.6f, 0, 0}, nearer_at{3.0f, 0, 0}, first_at{0, 0, 4.4f}, out_at{0, 0, -8.5f};
  ASSERT_TRUE(game_.go({{engineer, MEET},
                        {enemy, MEET + enemy_at + door},
                        {friend1, MEET + first_at + door},
                        {friend2, MEET + out_at + door}},
                       WALK_TICKS, 0.3f))
      << "they walked there";
  game_.settle();
  const auto jeep_at = [&](Vec3 offset) {
    const Vec3 at = MEET + offset;
    const auto made = create::create_object(
        game_.sim, gamemaker::DEMO_JEEP, {at.x, game_.sim.level.world.height_normal(at.x, at.z).height_m + 0.3f, at.z},
        IDENTITY3);
    EXPECT_TRUE(made && std::holds_alternative<ObjectRow>(*made));
    return std::get<ObjectRow>(*made);
  };
  const ObjectRow their = jeep_at(enemy_at);
  const ObjectRow nearer = jeep_at(nearer_at);
  const ObjectRow first = jeep_at(first_at);
  const ObjectRow out = jeep_at(out_at);
  game_.settle();
  for (const PlayerRow p : {enemy, friend1, friend2}) game_.hold(p, {{entry::INPUT_USE, 1.0f}});
  game_.tick();
  game_.tick();
  ASSERT_EQ(game_.object(enemy).in_vehicle, their);
  ASSERT_EQ(game_.object(friend1).in_vehicle, first);
  ASSERT_EQ(game_.object(friend2).in_vehicle, out);
  const auto jeep = [&](ObjectRow r) -> ControlObject& { return game_.sim.control_objects[r]; };
  EXPECT_EQ(jeep(their).team, Side::Two);
  EXPECT_EQ(jeep(nearer).team, Side::None);
  EXPECT_EQ(jeep(first).team, Side::One);
  const float reach = jeep(out).mover.radius + game_.object(engineer).soldier_anim->repair_reach;
  const auto apart = [&](ObjectRow r) { return length(jeep(r).mover.body.position - game_.at(engineer)); };
  ASSERT_LT(apart(their), apart(nearer));
  ASSERT_LT(apart(nearer), apart(first));
  ASSERT_LT(apart(first), reach);
  ASSERT_GT(apart(out), reach);

  take_pack(engineer, gamemaker::DEMO_REPAIRPACK);
  ASSERT_FALSE(HasFatalFailure());
  for (const ObjectRow r : {their, nearer, first, out}) wound(r, 50);  // above their critical 20: none burns
  game_.press(engineer, {{firearms::INPUT_FIRE, 1.0f}});
  EXPECT_TRUE(game_.object(engineer).soldier_anim->repairing) << "the fire key works his charged pack";
  const float repair = game_.object(engineer).soldier_anim->repair_amount;  // "repairFactor", the default here
  EXPECT_FLOAT_EQ(hit_points(their), 50) << "not the enemy's";
  EXPECT_FLOAT_EQ(hit_points(first), 50) << "his side's, but farther than the one nobody drives";
  EXPECT_FLOAT_EQ(hit_points(nearer), 50 + repair);
  EXPECT_FLOAT_EQ(hit_points(out), 50) << "beyond his reach";
  // What the player is shown: the share between the critical and the maximum hit points.
  EXPECT_FLOAT_EQ(game_.object(engineer).soldier_anim->repair_progress, (50 + repair - 20) / (100 - 20));
}

// A level of its own: an engineer's kit dealt first to side 1 with a spawn point for it, a boat and a car from
// their templates beside him.
const char* SHIPYARD =
    "ObjectTemplate.create BFSoldier GermanSoldier\r\nObjectTemplate.hasArmor 1\r\n"
    "ObjectTemplate.hitPoints 100\r\nObjectTemplate.maxHitPoints 100\r\n"
    "ObjectTemplate.repairDistance 3\r\nObjectTemplate.repairFactor 10\r\n"
    "ObjectTemplate.create Kit GermanEngineer\r\nObjectTemplate.addTemplate RepairPack\r\n"
    "ObjectTemplate.create HandFireArms RepairPack\r\nObjectTemplate.itemIndex 4\r\n"
    "ObjectTemplate.magSize 100\r\nObjectTemplate.numOfMag 1\r\nObjectTemplate.reloadTime 10\r\n"
    "ObjectTemplate.create PlayerControlObject Boat\r\nObjectTemplate.setVehicleCategory VCSea\r\n"
    "ObjectTemplate.hasArmor 1\r\nObjectTemplate.hitPoints 100\r\nObjectTemplate.maxHitPoints 100\r\n"
    "ObjectTemplate.criticalDamage 30\r\n"
    "ObjectTemplate.create PlayerControlObject Car\r\nObjectTemplate.setVehicleCategory VCLand\r\n"
    "ObjectTemplate.hasArmor 1\r\nObjectTemplate.hitPoints 100\r\nObjectTemplate.maxHitPoints 100\r\n"
    "ObjectTemplate.criticalDamage 30\r\n"
    "ObjectTemplate.create SpawnPoint GermanSpawn\r\nObjectTemplate.setGroup 1\r\n"
    "Object.create GermanSpawn\r\nObject.absolutePosition 100/0.2/100\r\n"
    "SpawnPointManager.group 1\r\nSpawnPointManager.groupTeam 1\r\n"
    "game.setKit 1 0 GermanEngineer\r\n"
    "game.setNumberOfTickets 1 100\r\ngame.setNumberOfTickets 2 100\r\n";

TEST(EngineerRepair, ASinkingShipIsLeftAloneALandVehicleInTheSameStateIsRepaired) {
  struct Case {
    const char* vehicle;
    float damage;
    float expected;
  };
  const Case cases[] = {
      {"Boat", 70, 30},  // at its critical hit points: sinking
      {"Boat", 90, 10},
      {"Boat", 69, 41},  // just above: repaired
      {"Car", 70, 40},
      {"Car", 90, 20},
  };
  ObstacleLevel meshes;
  const std::unique_ptr<Level> level = meshes.level(SHIPYARD);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.vehicle) + " " + std::to_string(c.damage));
    DemoPlayers game(*level);
    const PlayerRow engineer = game.join(Side::One, 0, false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(holds(game.object(engineer), "RepairPack")) << "the kit's first weapon";
    const std::optional<ObjectRow> vehicle =
        spawn_control_object(game.sim, c.vehicle, game.at(engineer) + Vec3{1, 0, 0}, {});
    ASSERT_TRUE(vehicle);
    damage::damage_soldier(game.sim, *vehicle, c.damage, damage::CAUSE_PROJECTILE);
    game.press(engineer, {{firearms::INPUT_FIRE, 1.0f}});
    ASSERT_TRUE(game.object(engineer).soldier_anim->repairing);
    EXPECT_FLOAT_EQ(game.sim.control_objects[*vehicle].armour->hit_points, c.expected);
  }
}

}  // namespace
}  // namespace sim::testing
