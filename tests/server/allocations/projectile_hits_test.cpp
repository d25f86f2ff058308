// The hit test of a firefight's bullets against a soldier's bones and a jeep's parts, on the demo level with both
// made by the object factory: once the lists it keeps have grown to fit, a hit allocates nothing.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_projectiles.h"
#include "gamemaker/demo_vehicles.h"
#include "gamemaker/demo_weapons.h"
#include "gamemaker/level_ground.h"
#include "gamemaker/level_world.h"
#include "gamemaker/scripts_writer.h"
#include "gamemaker/soldier_anims.h"
#include "log_room.h"
#include "replica/capture.h"
#include "sim/create/object_factory.h"
#include "sim/firearms/firearm_template.h"
#include "sim/geometry.h"
#include "sim/spawn.h"
#include "support/counting_new.h"
#include "support/demo_game_suite.h"
#include "weapons/projectile_step.h"

namespace sim::testing {
namespace {

// A human joined on side one of the demo conquest level, his soldier spawned with the given kit, keys held through
// the server's input path.
struct JoinedPlayer {
  std::unique_ptr<Level> level;
  std::optional<Sim> sim;
  PlayerRow row{};

  void hold(const std::vector<ControlInput>& keys, int ticks) {
    for (int t = 0; t < ticks; ++t) {
      replica::apply_inputs(*sim, row.value, keys);
      tick(*sim);
    }
  }
};

class FirefightAllocations : public DemoGameSuite {
 protected:
  static void join(JoinedPlayer& p, std::optional<uint64_t> kit = std::nullopt);
};

void FirefightAllocations::join(JoinedPlayer& p, std::optional<uint64_t> kit) {
  p.level = load("conquest");
  ASSERT_TRUE(p.level);
  p.sim.emplace(Sim::create(*p.level, 1.0 / 30));
  Sim& sim = *p.sim;
  sim.round_running = true;
  start_round(sim);
  p.row = players::join(sim, Side::One);
  if (kit) sim.players[p.row].kit = players::clamp_kit(sim, Side::One, *kit);
  for (int t = 0; t < 300 && !(sim.players[p.row].in_play && sim.players[p.row].soldier); ++t) tick(sim);
  ASSERT_TRUE(sim.players[p.row].soldier);
}

float ground(float x, float z) {
  return static_cast<float>(gamemaker::demo_height_m(gamemaker::DEMO_LEVEL_TERRAIN, x, z));
}

Vec3 head(const ControlObject& o) {
  const BoneMatrix& m = o.soldier_anim->skeleton->world[gamemaker::DEMO_HEAD_BONE];
  const Mat3& r = o.mover.body.orientation;
  return o.mover.body.position + Vec3{r[0], r[1], r[2]} * m[12] + Vec3{r[3], r[4], r[5]} * m[13] +
         Vec3{r[6], r[7], r[8]} * m[14];
}

TEST_F(FirefightAllocations, HitsOnBonesAndPartsAllocateNothing) {
  std::unique_ptr<Level> level = load("conquest");
  ASSERT_TRUE(level);
  Sim sim = Sim::create(*level, 1.0 / 30);
  start_round(sim);
  const Vec3 at{900, ground(900, 900), 900};
  const std::optional<ObjectRow> soldier = spawn_control_object(sim, gamemaker::DEMO_SOLDIER_1, at, Vec3{});
  ASSERT_TRUE(soldier);
  const Vec3 parked{900, ground(900, 920), 920};
  const auto made = create::create_object(sim, gamemaker::DEMO_JEEP, parked + Vec3{0, 0.5f, 0}, IDENTITY3);
  ASSERT_TRUE(made && std::holds_alternative<ObjectRow>(*made));
  const ObjectRow jeep = std::get<ObjectRow>(*made);
  for (int t = 0; t < 30; ++t) tick(sim);
  // Two bullets, each ending its step 5 m past its target: one through the soldier's head, one through the jeep.
  const float dt = static_cast<float>(sim.dt);
  const Vec3 v{300, 0, 0};
  const Vec3 aim = head(sim.control_objects[*soldier]);
  const std::optional<ProjectileRow> at_head =
      projectile::spawn(sim, gamemaker::DEMO_RIFLE_BULLET, IDENTITY3, aim + Vec3{5, 0, 0}, v, Vec3{});
  const Vec3 body = sim.control_objects[jeep].mover.body.position;
  const std::optional<ProjectileRow> at_jeep =
      projectile::spawn(sim, gamemaker::DEMO_RIFLE_BULLET, IDENTITY3, body + Vec3{5, 0, 0}, v, Vec3{});
  ASSERT_TRUE(at_head && at_jeep);
  const projectile::HitWorld world = projectile::hit_world(sim);
  const auto shoot = [&](ProjectileRow row) { return projectile::hit_test(sim.projectiles[row], world, dt); };
  const std::optional<ProjectileHit> bone = shoot(*at_head);
  ASSERT_TRUE(bone);
  EXPECT_EQ(bone->row, *soldier);
  EXPECT_EQ(bone->part, gamemaker::DEMO_HEAD_BONE);
  const std::optional<ProjectileHit> part = shoot(*at_jeep);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->kind, ProjectileHitKind::Object);
  EXPECT_EQ(part->row, jeep);
  EXPECT_FALSE(part->part) << "a part hit";
  uint64_t hits = 0;
  const uint64_t allocations = counting_new::allocations_of([&] {
    for (int i = 0; i < 100; ++i) {
      hits += shoot(*at_head) ? 1 : 0;
      hits += shoot(*at_jeep) ? 1 : 0;
    }
  });
  EXPECT_EQ(hits, 200u);
  EXPECT_EQ(allocations, 0u);
}

}  // namespace
}  // namespace sim::testing

namespace sim::testing {
namespace {

constexpr uint64_t RELOAD_KEY = 24;  // c_PIReload

// A human holding fire with his kit's gun empties a magazine, reloads, and once the rows of his first bullets
// may be handed out again empties the second: its shots take those rows and record their hits in the room the
// first left, so the only allocations of its ticks are the history logs growing (trimmed by the server later).
TEST_F(FirefightAllocations, ASecondMagazineAllocatesNothingButTheLogsGrowth) {
  JoinedPlayer p;
  join(p);
  if (HasFatalFailure()) return;
  Sim& sim = *p.sim;
  const auto hold = [&](const std::vector<ControlInput>& keys, int ticks) { p.hold(keys, ticks); };
  const std::vector<ControlInput> fire = {{.input = firearms::INPUT_FIRE, .value = 1.0f}};
  hold(fire, 150);
  const size_t rows = sim.projectiles.size();
  ASSERT_GT(rows, 10u) << "a magazine's bullets";
  EXPECT_EQ(sim.projectiles[ProjectileRow(0)].projectile_template, sim.projectiles[ProjectileRow(1)].projectile_template)
      << "the bullets of one template share it";
  hold({{.input = RELOAD_KEY, .value = 1.0f}}, 5);
  hold({}, 400);  // his first bullets ended more than 10 s ago
  const size_t shots_before = sim.spawn_log.entries.size();
  const size_t hits_before = sim.hit_log.entries.size();
  uint64_t allocations = 0, grown = 0;
  for (int t = 0; t < 120; ++t) {
    const std::array<size_t, 4> before = history_log_room(sim);
    replica::apply_inputs(sim, p.row.value, fire);
    allocations += counting_new::allocations_of([&] { tick(sim); });
    grown += growths(before, history_log_room(sim));
  }
  EXPECT_GT(sim.spawn_log.entries.size(), shots_before + 10) << "he fired his second magazine";
  EXPECT_GT(sim.hit_log.entries.size(), hits_before) << "and his bullets hit";
  EXPECT_EQ(sim.projectiles.size(), rows) << "into the rows of the first";
  EXPECT_EQ(allocations, grown);
}

}  // namespace
}  // namespace sim::testing

namespace sim::testing {
namespace {

constexpr uint64_t ENGINEER_KIT = 3;  // side one's fourth kit
constexpr uint64_t MINE_KEY = 20;     // c_PIMenuSelect7: item 7

// An engineer lays a mine through his keys; while it lies, his record of placed charges is kept from tick to tick
// without being made anew: nothing is allocated but the growth of the hit logs.
TEST_F(FirefightAllocations, ALyingMineAndItsRecordAllocateNothing) {
  JoinedPlayer p;
  join(p, ENGINEER_KIT);
  if (HasFatalFailure()) return;
  Sim& sim = *p.sim;
  const ObjectRow engineer = *sim.players[p.row].soldier;
  const auto hold = [&](const std::vector<ControlInput>& keys, int ticks) { p.hold(keys, ticks); };
  const auto holds_mine = [&] {
    const SoldierAnim& a = *sim.control_objects[engineer].soldier_anim;
    return a.active_weapon && a.active_weapon->tmpl->name == gamemaker::DEMO_MINE;
  };
  for (int t = 0; t < 60 && !holds_mine(); ++t) hold({{.input = MINE_KEY, .value = 1.0f}}, 1);
  ASSERT_TRUE(holds_mine());
  hold({}, 30);
  for (int t = 0; t < 60 && sim.explosives.empty(); ++t) hold({{.input = firearms::INPUT_FIRE, .value = 1.0f}}, 1);
  ASSERT_EQ(sim.explosives.size(), 1u) << "his mine is on record";
  hold({}, 30);
  // The mine's touches of the ground are logged as hits; those logs grow (the server trims them later), and the
  // step's kept lists grow to fit once.
  const auto capacities = [&] {
    return std::array<size_t, 4>{sim.hit_log.entries.capacity(), sim.hit_log2.capacity(),
                                 sim.projectile_work.capacity(), sim.projectile_copy.hits.capacity()};
  };
  uint64_t allocations = 0, grown = 0;
  for (int t = 0; t < 90; ++t) {
    const std::array<size_t, 4> before = capacities();
    allocations += counting_new::allocations_of([&] { tick(sim); });
    grown += growths(before, capacities());
  }
  ASSERT_EQ(sim.explosives.size(), 1u);
  ASSERT_EQ(sim.projectiles[sim.explosives[0].projectiles.at(0)].state, ProjectileState::Flying) << "it lies";
  EXPECT_EQ(allocations, grown);
}

}  // namespace
}  // namespace sim::testing
