// A human's gun against the demo's armour through sim::tick: a player's soldier, spawned and armed by the tick,
// fires his kit's gun at a vehicle the object factory made in his line of fire, its front towards him, or at a
// soldier standing there. His bullet strikes a face of the vehicle's mesh, whose material is the one the vehicle's
// armour names, or a bone of the soldier, and the damage it does is the bullet's damage scaled by the material
// script's modifier of bullets against what it struck: a fiftieth against armour, half against a soft-skinned
// car or lorry, whole against a man and against a hull whose armour names no material (the plane's).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_armour.h"
#include "gamemaker/demo_contacts.h"
#include "gamemaker/demo_drive.h"
#include "gamemaker/demo_range.h"
#include "gamemaker/demo_vehicles.h"
#include "gamemaker/level_ground.h"
#include "gamemaker/level_world.h"
#include "gamemaker/soldier_anims.h"
#include "replica/capture.h"
#include "sim/create/object_factory.h"
#include "sim/create/projectiles.h"
#include "sim/geometry.h"
#include "sim/spawn.h"
#include "support/demo_game_suite.h"
#include "weapons/damage.h"

namespace {

using sim::ObjectRow;
using sim::Vec3;

constexpr uint64_t FIRE = 8;  // c_PIFire

class BulletsOnArmour : public sim::testing::DemoGameSuite {
 protected:
  void SetUp() override {
    level_ = load("conquest");
    ASSERT_TRUE(level_);
  }

  static float ground(float x, float z) {
    return static_cast<float>(gamemaker::demo_height_m(gamemaker::DEMO_LEVEL_TERRAIN, x, z));
  }

  std::unique_ptr<sim::Level> level_;
};

// The shot the tick made for the soldier since `from`, if any.
std::optional<sim::SpawnLogEntry> shot_of(const sim::Sim& sim, ObjectRow soldier, size_t from) {
  for (size_t i = from; i < sim.spawn_log.entries.size(); ++i) {
    if (sim.spawn_log.entries[i].source == soldier && sim.spawn_log.entries[i].projectile) {
      return sim.spawn_log.entries[i];
    }
  }
  return std::nullopt;
}

// The player presses fire every other tick, as a client sends a held and a released key, until his soldier fires.
std::optional<sim::SpawnLogEntry> fire_once(sim::Sim& sim, sim::PlayerRow p, ObjectRow soldier) {
  const size_t from = sim.spawn_log.entries.size();
  const sim::ControlInput press{.input = FIRE, .value = 1};
  for (int t = 0; t < 150; ++t) {
    if (t % 2 == 0) {
      replica::apply_inputs(sim, p.value, std::span(&press, 1));
    } else {
      replica::apply_inputs(sim, p.value, {});
    }
    sim::tick(sim);
    if (std::optional<sim::SpawnLogEntry> s = shot_of(sim, soldier, from)) return s;
  }
  return std::nullopt;
}

TEST_F(BulletsOnArmour, AKitGunsBulletDoesItsDamageScaledByBulletsAgainstTheMaterialItStrikes) {
  constexpr gamemaker::Box FIN = gamemaker::SPITFIRE_BODY_PARTS[3];
  const struct {
    std::string_view target;
    std::optional<int32_t> face;  // the material of the surface struck, where one material covers the target
    float pair;  // the material script's modifier of the bullet's attack group against that surface's defence group
    // Where the plane's fuselage is lower than his gun, it stands broadside on and the point this far along it
    // (its fin) is in his line of fire.
    std::optional<float> broadside_z;
  } cases[] = {
      {gamemaker::DEMO_TANK, gamemaker::TANK_MATERIAL, 0.02f},
      {gamemaker::DEMO_ARMOURED_CAR, gamemaker::TANK_MATERIAL, 0.02f},  // its body is the tank's hull
      {gamemaker::DEMO_JEEP, gamemaker::JEEP_MATERIAL, 0.5f},
      {gamemaker::DEMO_TRUCK, gamemaker::JEEP_MATERIAL, 0.5f},
      {gamemaker::DEMO_AMPHIBIOUS_CAR, gamemaker::JEEP_MATERIAL, 0.5f},  // the lorry's hull on a car that swims
      // Its armour names no material, so its faces have no defence group and take the bullet whole.
      {gamemaker::DEMO_PLANE, 0, 1.0f, (FIN.min.z + FIN.max.z) / 2},
      {gamemaker::DEMO_SOLDIER_2, std::nullopt, 1.0f},  // his bones' capsules take a bullet whole, from any side
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    sim::Sim sim = sim::Sim::create(*level_, 1.0 / 30);
    sim::start_round(sim);
    const sim::PlayerRow p = players::add_player(sim, sim::Side::One, false);
    for (int t = 0; t < 300 && !(sim.players[p].in_play && sim.players[p].soldier); ++t) sim::tick(sim);
    ASSERT_TRUE(sim.players[p].in_play && sim.players[p].soldier);
    const ObjectRow soldier = *sim.players[p].soldier;
    // He is let down onto the ground and comes to stand there.
    int still = 0;
    for (int t = 0; t < 600 && still < 15; ++t) {
      const float y = sim.control_objects[soldier].mover.body.position.y;
      sim::tick(sim);
      still = std::fabs(sim.control_objects[soldier].mover.body.position.y - y) < 0.001f ? still + 1 : 0;
    }
    ASSERT_EQ(still, 15) << "he stands";

    // A first shot into the open shows where his gun points.
    const std::optional<sim::SpawnLogEntry> aim = fire_once(sim, p, soldier);
    ASSERT_TRUE(aim) << "his kit's gun fires";
    const std::optional<sim::ProjectileTemplate> bullet =
        create::read_projectile_template(*level_, std::string_view(aim->template_name));
    ASSERT_TRUE(bullet);
    ASSERT_EQ(bullet->material, std::optional<uint32_t>(gamemaker::BULLET_MATERIAL)) << "a bullet";
    const Vec3 along{aim->shot.velocity.x, 0, aim->shot.velocity.z};
    const Vec3 flat = along * (1.0f / std::sqrt(dot(along, along)));
    Vec3 at = aim->shot.position + flat * 12.0f;
    at.y = ground(at.x, at.z);
    const ObjectRow target = [&] {
      if (!c.face) return sim::spawn_control_object(sim, c.target, at, Vec3{}).value();  // a soldier as the spawn makes him
      const Vec3 side = cross(Vec3{0, 1, 0}, flat);
      const Vec3 from = c.broadside_z ? at - side * *c.broadside_z : at;
      const Vec3 facing = c.broadside_z ? from + side : at - flat;
      const auto made = create::create_object(sim, c.target, from, sim::aim_basis(from, facing, Vec3{0, 1, 0}));
      EXPECT_TRUE(made && std::holds_alternative<ObjectRow>(*made));
      return std::get<ObjectRow>(*made);
    }();
    const float hit_points = sim.control_objects[target].armour->hit_points;
    // A hull's faces are of the material its armour names, or of none where it names none.
    if (c.face) {
      EXPECT_EQ(std::max<int64_t>(sim.control_objects[target].armour->values.material, 0), *c.face);
    }

    const size_t hits = sim.hit_log.entries.size();
    const size_t damages = sim.damage_log.entries.size();
    size_t struck = 0;
    for (int shot = 0; shot < 4 && struck == 0; ++shot) {
      ASSERT_TRUE(fire_once(sim, p, soldier));
      for (int t = 0; t < 3; ++t) sim::tick(sim);
      struck = 0;
      for (size_t i = hits; i < sim.hit_log.entries.size(); ++i) {
        const sim::HitEntry& h = sim.hit_log.entries[i];
        if (h.hit.kind != sim::ProjectileHitKind::Object || h.hit.row != target) continue;
        EXPECT_EQ(h.material, static_cast<int32_t>(gamemaker::BULLET_MATERIAL));
        EXPECT_TRUE(!c.face || h.hit.material == *c.face) << "struck material " << h.hit.material;
        ++struck;
      }
    }
    ASSERT_GT(struck, 0u) << "his rounds struck the target";

    float taken = 0;
    size_t counted = 0;
    for (size_t i = damages; i < sim.damage_log.entries.size(); ++i) {
      const sim::DamageEntry& e = sim.damage_log.entries[i];
      if (e.target != target || e.cause != damage::CAUSE_PROJECTILE) continue;
      // Nearly head-on into a vehicle's front: the angle takes off next to nothing.
      EXPECT_NEAR(e.amount, gamemaker::BULLET_DAMAGE * c.pair, 0.05f * gamemaker::BULLET_DAMAGE * c.pair);
      EXPECT_EQ(e.source, std::optional(soldier)) << "his round";
      taken += e.amount;
      ++counted;
    }
    EXPECT_EQ(counted, struck) << "each round that struck it hurt it";
    EXPECT_NEAR(sim.control_objects[target].armour->hit_points, hit_points - taken, 1e-3f);
  }
}

}  // namespace
