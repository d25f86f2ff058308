// The demo projectiles through sim::tick on the demo level: a rifle shot hits a soldier's head bone and hurts him
// with the bullet material, a tank shell the wall, another a part of a jeep its driver swings round (and the
// damage code gets the hit), a grenade bounces and comes to lie on the ground keeping only its last step's hits,
// and a mine goes off under a jeep its driver drives at it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "game/entry/entry.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_armour.h"
#include "gamemaker/demo_projectiles.h"
#include "gamemaker/demo_vehicles.h"
#include "gamemaker/level_ground.h"
#include "gamemaker/level_world.h"
#include "gamemaker/scripts_writer.h"
#include "gamemaker/soldier_anims.h"
#include "replica/capture.h"
#include "sim/create/object_factory.h"
#include "sim/create/projectiles.h"
#include "sim/frames.h"
#include "sim/geometry.h"
#include "sim/spawn.h"
#include "support/demo_game_suite.h"
#include "weapons/damage.h"

namespace {

using sim::ObjectRow;
using sim::ProjectileRow;
using sim::Vec3;

class DemoProjectiles : public sim::testing::DemoGameSuite {
 protected:
  void SetUp() override {
    level_ = load("conquest");
    ASSERT_TRUE(level_);
    sim_.emplace(sim::Sim::create(*level_, 1.0 / 30));
    sim::start_round(*sim_);
  }
  sim::Sim& sim() { return *sim_; }

  static float ground(float x, float z) {
    return static_cast<float>(gamemaker::demo_height_m(gamemaker::DEMO_LEVEL_TERRAIN, x, z));
  }
  ObjectRow object(std::string_view name, Vec3 at) {
    const std::optional<ObjectRow> made = sim::spawn_control_object(sim(), name, at, Vec3{});
    EXPECT_TRUE(made) << name;
    return *made;
  }
  // A shot the row asks the tick for, as a soldier's weapon or a vehicle's gun asks for it.
  void request(ObjectRow from, std::string_view projectile, Vec3 at, Vec3 velocity) {
    const sim::Mat3 frame = sim::aim_basis(at, at + velocity, Vec3{0, 1, 0});
    const firearms::Shot shot{.position = at, .frame = frame, .velocity = velocity};
    sim::ControlObject& o = sim().control_objects[from];
    if (o.soldier_anim) {
      o.soldier_anim->projectile_requests.push_back({.template_name = std::string(projectile), .shot = shot});
    } else {
      o.object_requests.push_back({.template_name = std::string(projectile), .shot = shot});
    }
  }
  Vec3 head(ObjectRow row) {
    const sim::ControlObject& o = sim().control_objects[row];
    const sim::BoneMatrix& m = o.soldier_anim->skeleton->world[gamemaker::DEMO_HEAD_BONE];
    const sim::Mat3& r = o.mover.body.orientation;
    return o.mover.body.position + Vec3{r[0], r[1], r[2]} * m[12] + Vec3{r[3], r[4], r[5]} * m[13] +
           Vec3{r[6], r[7], r[8]} * m[14];
  }
  // A player's soldier, spawned by the tick, seated as the driver of `vehicle`; his player's row.
  sim::PlayerRow driver_of(ObjectRow vehicle) {
    const sim::PlayerRow p = players::add_player(sim(), sim::Side::One, false);
    for (int t = 0; t < 200 && !sim().players[p].in_play; ++t) sim::tick(sim());
    EXPECT_TRUE(sim().players[p].in_play && sim().players[p].soldier);
    entry::enter_seat(sim(), *sim().players[p].soldier, vehicle, 0);
    return p;
  }
  // One tick with the driver's throttle and yaw, sent as a client sends them.
  void drive(sim::PlayerRow p, float throttle, float yaw) {
    const std::vector<sim::ControlInput> in{{.input = THROTTLE, .value = throttle}, {.input = YAW, .value = yaw}};
    replica::apply_inputs(sim(), p.value, in);
    sim::tick(sim());
  }
  static constexpr uint64_t YAW = 0;       // c_PIYaw
  static constexpr uint64_t THROTTLE = 3;  // c_PIThrottle
  // The newest projectile the tick made for the row's requests.
  std::optional<ProjectileRow> made_for(ObjectRow row) {
    for (auto it = sim().spawn_log.entries.rbegin(); it != sim().spawn_log.entries.rend(); ++it) {
      if (it->source == row) return it->projectile;
    }
    return std::nullopt;
  }

  std::unique_ptr<sim::Level> level_;
  std::optional<sim::Sim> sim_;
};

TEST_F(DemoProjectiles, ARifleShotHitsAHeadBone) {
  const Vec3 at{900, ground(900, 900), 900};
  const ObjectRow target = object(gamemaker::DEMO_SOLDIER_1, at);
  const ObjectRow shooter = object(gamemaker::DEMO_SOLDIER_2, at + Vec3{-30, 0, 0});
  sim::tick(sim());
  const Vec3 aim = head(target);
  const Vec3 from = aim + Vec3{-25, 0, 0};
  request(shooter, gamemaker::DEMO_RIFLE_BULLET, from, Vec3{800, 0, 0});
  std::optional<ProjectileRow> bullet;
  for (int t = 0; t < 3 && !(bullet && !sim().projectiles[*bullet].hits.empty()); ++t) {
    sim::tick(sim());
    bullet = made_for(shooter);
  }
  ASSERT_TRUE(bullet);
  const sim::Projectile& p = sim().projectiles[*bullet];
  ASSERT_FALSE(p.hits.empty());
  EXPECT_EQ(p.hits[0].kind, sim::ProjectileHitKind::Object);
  EXPECT_EQ(p.hits[0].row, target);
  EXPECT_EQ(p.hits[0].part, gamemaker::DEMO_HEAD_BONE);
  EXPECT_EQ(p.hits[0].material, 1) << "the head capsule's material";
  EXPECT_EQ(p.state, sim::ProjectileState::Hit);
}

// The bullet's hit reaches the damage rules with the bullet material: its damage, its attack group against the
// head capsule's material (no defence group: the default modifier), full strength at 25 m.
TEST_F(DemoProjectiles, ARifleBulletHurtsWithTheBulletMaterial) {
  const Vec3 at{900, ground(900, 900), 900};
  const ObjectRow target = object(gamemaker::DEMO_SOLDIER_1, at);
  const ObjectRow shooter = object(gamemaker::DEMO_SOLDIER_2, at + Vec3{-30, 0, 0});
  sim::tick(sim());
  const Vec3 aim = head(target);
  request(shooter, gamemaker::DEMO_RIFLE_BULLET, aim + Vec3{-25, 0, 0}, Vec3{800, 0, 0});
  const size_t hits = sim().hit_log.entries.size();
  for (int t = 0; t < 3 && sim().hit_log.entries.size() == hits; ++t) sim::tick(sim());
  ASSERT_EQ(sim().hit_log.entries.size(), hits + 1);
  EXPECT_EQ(sim().hit_log.entries.back().material, static_cast<int32_t>(gamemaker::BULLET_MATERIAL));
  EXPECT_EQ(sim().hit_log.entries.back().hit.row, target);
  const auto hurt = std::find_if(sim().damage_log.entries.begin(), sim().damage_log.entries.end(),
                                 [&](const sim::DamageEntry& e) { return e.target == target && e.cause == damage::CAUSE_PROJECTILE; });
  ASSERT_NE(hurt, sim().damage_log.entries.end()) << "the bullet hurt him";
  EXPECT_FALSE(hurt->source) << "a soldier no player plays owns no shot of his";
  EXPECT_FLOAT_EQ(hurt->amount, gamemaker::BULLET_DAMAGE);
}

// Every bullet the demo's guns fire is of the bullet material, as the damage pass sets it.
TEST_F(DemoProjectiles, EveryDemoBulletIsOfTheBulletMaterial) {
  for (std::string_view bullet : {"K98_Bullet", "K98_Tracer", "Walther_Bullet", "MP40Bullet", "ThompsonBullet",
                                  "PanzerIV_CoaxBullet", "PanzerIV_CoaxTracer", "Spitfire_Bullet"}) {
    const std::optional<sim::ProjectileTemplate> t = create::read_projectile_template(*level_, bullet);
    ASSERT_TRUE(t) << bullet;
    EXPECT_EQ(t->material, std::optional<uint32_t>(gamemaker::BULLET_MATERIAL)) << bullet;
  }
}

TEST_F(DemoProjectiles, ATankShellHitsTheWall) {
  const Vec3 wall{600, ground(600, 600), 600};
  const auto made = create::create_object(sim(), gamemaker::DEMO_TANK, wall + Vec3{-40, 0, 0}, sim::IDENTITY3);
  ASSERT_TRUE(made && std::holds_alternative<ObjectRow>(*made));
  const ObjectRow tank = std::get<ObjectRow>(*made);
  request(tank, "PanzerIV_Shell", wall + Vec3{-35, 1, 0}, Vec3{300, 0, 0});
  std::optional<ProjectileRow> shell;
  for (int t = 0; t < 10; ++t) {
    sim::tick(sim());
    if (!shell) shell = made_for(tank);
  }
  ASSERT_TRUE(shell);
  const sim::Projectile& p = sim().projectiles[*shell];
  EXPECT_EQ(p.owner, tank);
  ASSERT_EQ(p.hits.size(), 1u);
  EXPECT_EQ(p.hits[0].name, "Demo_Wall");
  EXPECT_EQ(p.hits[0].kind, sim::ProjectileHitKind::World);
  EXPECT_LT(p.hits[0].point.x, wall.x) << "on the near face";
  EXPECT_EQ(p.state, sim::ProjectileState::Hit);
}

TEST_F(DemoProjectiles, ATankShellHitsAPartOfATurningJeepAndTheDamageCodeGetsTheHit) {
  sim().round_running = true;
  const Vec3 at{1180, ground(1180, 860), 860};
  const auto tank_made = create::create_object(sim(), gamemaker::DEMO_TANK, at + Vec3{-60, 0.5f, 0}, sim::IDENTITY3);
  const auto jeep_made = create::create_object(sim(), gamemaker::DEMO_JEEP, at + Vec3{0, 0.5f, 0}, sim::IDENTITY3);
  ASSERT_TRUE(tank_made && std::holds_alternative<ObjectRow>(*tank_made));
  ASSERT_TRUE(jeep_made && std::holds_alternative<ObjectRow>(*jeep_made));
  const ObjectRow tank = std::get<ObjectRow>(*tank_made), jeep = std::get<ObjectRow>(*jeep_made);
  for (int t = 0; t < 30; ++t) sim::tick(sim());  // the jeep settles on the ground
  // Its driver swings it round in a tight circle.
  const sim::PlayerRow driver = driver_of(jeep);
  for (int t = 0; t < 60; ++t) drive(driver, 1, 1);
  ASSERT_GT(std::fabs(sim().control_objects[jeep].mover.body.spin.y), 0.3f) << "it turns";
  // The shell starts 12 m off the jeep's middle and reaches it in its second step.
  const Vec3 aim = sim().control_objects[jeep].mover.body.position;
  request(tank, "PanzerIV_Shell", aim + Vec3{-12, 0.6f, 0}, Vec3{300, 0, 0});
  std::optional<ProjectileRow> shell;
  for (int t = 0; t < 10 && !(shell && !sim().projectiles[*shell].hits.empty()); ++t) {
    drive(driver, 1, 1);
    if (!shell) shell = made_for(tank);
  }
  ASSERT_TRUE(shell);
  const sim::Projectile& p = sim().projectiles[*shell];
  ASSERT_EQ(p.hits.size(), 1u);
  const sim::ProjectileHit& hit = p.hits[0];
  EXPECT_EQ(hit.kind, sim::ProjectileHitKind::Object);
  EXPECT_EQ(hit.row, jeep);
  EXPECT_EQ(hit.name, gamemaker::DEMO_JEEP);
  EXPECT_FALSE(hit.part) << "a vehicle's part, no bone";
  EXPECT_LT(hit.point.x, sim().control_objects[jeep].mover.body.position.x) << "on the side facing the tank";
  // The point's own velocity on the turning jeep is taken off the shell's.
  const sim::BodyState& b = sim().control_objects[jeep].mover.body;
  const Vec3 turning = base::cross(b.spin, hit.point - b.position);
  ASSERT_GT(std::sqrt(base::dot(turning, turning)), 0.3f) << "the spin moves the point";
  const Vec3 expected = p.velocity - (b.velocity + turning);
  EXPECT_NEAR(hit.impact_velocity.x, expected.x, 1e-2f);
  EXPECT_NEAR(hit.impact_velocity.y, expected.y, 1e-2f);
  EXPECT_NEAR(hit.impact_velocity.z, expected.z, 1e-2f);
  // The damage code was handed the hit: it logged it and took hit points from the jeep.
  const auto logged = std::find_if(sim().hit_log.entries.begin(), sim().hit_log.entries.end(),
                                   [&](const sim::HitEntry& e) { return e.hit.row == jeep && e.hit.tick == hit.tick; });
  ASSERT_NE(logged, sim().hit_log.entries.end());
  EXPECT_EQ(logged->hit.point, hit.point);
  const auto damaged = std::find_if(sim().damage_log.entries.begin(), sim().damage_log.entries.end(),
                                    [&](const sim::DamageEntry& e) { return e.target == jeep && e.cause == damage::CAUSE_PROJECTILE; });
  ASSERT_NE(damaged, sim().damage_log.entries.end());
  EXPECT_EQ(damaged->source, tank);
  EXPECT_GT(damaged->amount, 0.0f);
}

TEST_F(DemoProjectiles, AGrenadeBouncesAndComesToLie) {
  const Vec3 at{900, ground(900, 950), 950};
  const ObjectRow thrower = object(gamemaker::DEMO_SOLDIER_1, at);
  request(thrower, gamemaker::DEMO_GRENADE_PROJECTILE, at + Vec3{0, 1.6f, 0}, Vec3{6, 4, 0});
  sim::tick(sim());
  const std::optional<ProjectileRow> grenade = made_for(thrower);
  ASSERT_TRUE(grenade);
  ASSERT_TRUE(sim().projectiles[*grenade].body);
  bool touched = false, bounced = false;
  for (int t = 0; t < 120; ++t) {
    sim::tick(sim());
    const sim::Projectile& p = sim().projectiles[*grenade];
    if (!p.hits.empty()) touched = true;
    if (touched && p.velocity.y > 0.3f) bounced = true;
  }
  const sim::Projectile& p = sim().projectiles[*grenade];
  EXPECT_TRUE(touched);
  EXPECT_TRUE(bounced);
  EXPECT_EQ(p.state, sim::ProjectileState::Flying) << "its fuse burns 4.5 s";
  EXPECT_NEAR(p.position.y, ground(p.position.x, p.position.z), 0.3f) << "lying on the ground";
  for (int t = 0; t < 30; ++t) sim::tick(sim());
  EXPECT_EQ(sim().projectiles[*grenade].state, sim::ProjectileState::Expired);
  EXPECT_TRUE(sim().projectiles[*grenade].effect) << "and goes off";
}

// A grenade lying at its thrower's feet touches the ground and him every tick until its fuse has burnt; its hit
// record holds the contacts of its last step only, however long it lies.
TEST_F(DemoProjectiles, ALyingGrenadeKeepsOnlyItsLastStepsHits) {
  const Vec3 at{594, ground(594, 600), 600};
  const ObjectRow thrower = object(gamemaker::DEMO_SOLDIER_1, at);
  sim::tick(sim());
  request(thrower, gamemaker::DEMO_GRENADE_PROJECTILE, at + Vec3{0, 1.6f, 0}, Vec3{7, 2, 0});
  sim::tick(sim());
  const std::optional<ProjectileRow> grenade = made_for(thrower);
  ASSERT_TRUE(grenade);
  int touching = 0, ticks = 0;
  size_t most = 0;
  for (; sim().projectiles[*grenade].state == sim::ProjectileState::Flying && ticks < 200; ++ticks) {
    sim::tick(sim());
    const sim::Projectile& p = sim().projectiles[*grenade];
    touching += p.hits.empty() ? 0 : 1;
    most = std::max(most, p.hits.size());
    for (const sim::ProjectileHit& h : p.hits) EXPECT_EQ(h.tick, sim().tick) << "a hit of this step";
  }
  EXPECT_GT(touching, 100) << "it touched something nearly every tick of its 4.5 s";
  EXPECT_LE(most, 8u) << "one step's contacts";
}

TEST_F(DemoProjectiles, AMineGoesOffUnderAMovingJeep) {
  const Vec3 at{950, ground(950, 900), 900};
  const ObjectRow sapper = object(gamemaker::DEMO_SOLDIER_1, at + Vec3{0, 0, -20});
  request(sapper, gamemaker::DEMO_MINE_PROJECTILE, at + Vec3{0, 0.1f, 0}, Vec3{});
  sim::tick(sim());
  const std::optional<ProjectileRow> mine = made_for(sapper);
  ASSERT_TRUE(mine);
  // The jeep stands 30 m west of the mine, facing it.
  const sim::Mat3 east = sim::angles_rotation(Vec3{90, 0, 0});
  ASSERT_GT(east[6], 0.99f);
  const auto made = create::create_object(sim(), gamemaker::DEMO_JEEP, at + Vec3{-30, 0.5f, 0}, east);
  ASSERT_TRUE(made && std::holds_alternative<ObjectRow>(*made));
  const ObjectRow jeep = std::get<ObjectRow>(*made);
  const sim::PlayerRow driver = driver_of(jeep);
  ASSERT_EQ(sim().projectiles[*mine].state, sim::ProjectileState::Flying) << "not set off by a jeep at rest";
  const size_t blasts = sim().blast_log.entries.size();
  int ticks = 0;
  // Its driver drives it straight at the mine.
  for (; ticks < 300 && sim().projectiles[*mine].state == sim::ProjectileState::Flying; ++ticks) drive(driver, 1, 0);
  EXPECT_EQ(sim().projectiles[*mine].state, sim::ProjectileState::Detonated);
  const Vec3 off = sim().control_objects[jeep].mover.body.position - sim().projectiles[*mine].position;
  EXPECT_LE(std::sqrt(off.x * off.x + off.z * off.z), gamemaker::DEMO_MINE_FUSE_M + 0.3f) << "as the jeep came near";
  EXPECT_GT(sim().blast_log.entries.size(), blasts) << "with its explosion";
}

TEST_F(DemoProjectiles, ATorpedoRunsOnUnderTheSurface) {
  const gamemaker::DemoTerrain& terrain = gamemaker::DEMO_LEVEL_TERRAIN;
  Vec3 deepest{};
  double lowest = 1e9;
  for (double x = 0; x < terrain.world_size; x += 8) {
    for (double z = 0; z < terrain.world_size; z += 8) {
      const double h = gamemaker::demo_height_m(terrain, x, z);
      if (h < lowest) {
        lowest = h;
        deepest = {static_cast<float>(x), 0, static_cast<float>(z)};
      }
    }
  }
  const float water = level_->world.water_level_m();
  ASSERT_LT(lowest, water - 3) << "the demo level has a basin";
  const auto made = create::create_object(sim(), gamemaker::DEMO_BOAT, deepest + Vec3{0, water + 2, 0}, sim::IDENTITY3);
  ASSERT_TRUE(made && std::holds_alternative<ObjectRow>(*made));
  const ObjectRow boat = std::get<ObjectRow>(*made);
  // Launched slightly downwards from 1 m above the surface, it crosses it in its first steps.
  request(boat, gamemaker::DEMO_TORPEDO, deepest + Vec3{0, water + 1, 14}, Vec3{0, -20, 20});
  std::optional<ProjectileRow> torpedo;
  bool below = false;
  for (int t = 0; t < 10; ++t) {
    sim::tick(sim());
    if (!torpedo) torpedo = made_for(boat);
    if (!torpedo) continue;
    if (sim().projectiles[*torpedo].position.y < water) below = true;
    for (const sim::ProjectileHit& h : sim().projectiles[*torpedo].hits) EXPECT_FALSE(h.water) << "the crossing is no hit";
  }
  ASSERT_TRUE(torpedo);
  const sim::Projectile& p = sim().projectiles[*torpedo];
  EXPECT_TRUE(below);
  EXPECT_EQ(p.state, sim::ProjectileState::Flying) << "it runs on";
}

}  // namespace
