// Projectile hits against the level's obstacles, the terrain and the water, and what a hit does by the template's
// flags.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "gamemaker/demo_level.h"
#include "gamemaker/demo_projectiles.h"
#include "sim/firearms/firearm_template.h"
#include "sim/sim.h"
#include "support/demo_players.h"
#include "support/obstacle_level.h"
#include "weapons/projectile_hits.h"
#include "weapons/projectile_step.h"

namespace sim {
namespace {

constexpr double DT = 1.0 / 30.0;

// Two crates of 2 m on the x axis; a bullet fired along it from the origin covers 20 m in one tick.
std::string crates(const char* a_at, const char* b_at, const char* bullet_lines) {
  return std::string(
             "GeometryTemplate.create StandardMesh Box_M\r\nGeometryTemplate.file demo\\box\r\n"
             "ObjectTemplate.create SimpleObject CrateA\r\nObjectTemplate.geometry Box_M\r\n"
             "ObjectTemplate.hasCollisionPhysics 1\r\n"
             "ObjectTemplate.create SimpleObject CrateB\r\nObjectTemplate.geometry Box_M\r\n"
             "ObjectTemplate.hasCollisionPhysics 1\r\n"
             "ObjectTemplate.create Projectile Bullet\r\n") +
         bullet_lines + "Object.create CrateA\r\nObject.absolutePosition " + a_at +
         "\r\nObject.create CrateB\r\nObject.absolutePosition " + b_at + "\r\n";
}


Projectile fire_along_x(const std::string& script) {
  testing::ObstacleLevel meshes;
  meshes.box_mesh("demo/box", {-1, 0, -1}, {1, 2, 1});
  auto level = meshes.level(script);
  Sim sim = Sim::create(*level, DT);
  const auto row = projectile::spawn(sim, "Bullet", IDENTITY3, Vec3{0, 1, 0}, Vec3{600, 0, 0}, Vec3{});
  EXPECT_TRUE(row);
  projectile::step(sim, static_cast<float>(DT), false);
  return sim.projectiles[*row];
}

TEST(ProjectileHits, TheObstacleNearerToWhereTheShotCameFromWins) {
  struct Case {
    const char* a_at;
    const char* b_at;
    const char* winner;
  };
  for (const Case& c : std::vector<Case>{{"14/0/0", "10/0/0", "CrateB"},  // B nearer, though listed later
                                         {"10/0/0", "14/0/0", "CrateA"},
                                         {"10/0/0", "10/0/0", "CrateA"},  // a tie keeps the one tested first
                                         {"10/0/5", "14/0/-5", ""}}) {    // both beside the line
    const Projectile p = fire_along_x(crates(c.a_at, c.b_at, ""));
    if (std::string(c.winner).empty()) {
      EXPECT_EQ(p.state, ProjectileState::Flying) << c.a_at;
      EXPECT_TRUE(p.hits.empty()) << c.a_at;
      continue;
    }
    ASSERT_EQ(p.hits.size(), 1u) << c.a_at << " " << c.b_at;
    const ProjectileHit& h = p.hits[0];
    EXPECT_EQ(h.name, c.winner);
    EXPECT_EQ(h.kind, ProjectileHitKind::World);
    EXPECT_NEAR(h.point.x, 9.0f, 1e-3);
    EXPECT_EQ(h.impact_velocity, (Vec3{600, 0, 0}));
    EXPECT_TRUE(h.stop);
    EXPECT_EQ(p.state, ProjectileState::Hit) << "a default template ends at its first hit";
    EXPECT_FALSE(p.effect) << "without effect";
  }
}

TEST(ProjectileHits, FlagsDecideWhatAnObstacleHitDoes) {
  struct Case {
    const char* lines;
    ProjectileState state;
    bool effect;
    bool stop;
  };
  for (const Case& c : std::vector<Case>{
           {"", ProjectileState::Hit, false, true},
           {"ObjectTemplate.hasCollisionEffect 1\r\n", ProjectileState::Hit, true, true},
           {"ObjectTemplate.dieAfterColl 0\r\n", ProjectileState::Flying, false, false},
           {"ObjectTemplate.dieAfterColl 0\r\nObjectTemplate.dieAtObjectHit 1\r\n", ProjectileState::Hit, false, true},
           {"ObjectTemplate.dieAfterColl 0\r\nObjectTemplate.hasCollisionEffect 1\r\n", ProjectileState::Hit, true,
            true},
           {"ObjectTemplate.isSticky 1\r\n", ProjectileState::Stuck, false, true},
       }) {
    const Projectile p = fire_along_x(crates("10/0/0", "40/0/40", c.lines));
    EXPECT_EQ(p.state, c.state) << c.lines;
    EXPECT_EQ(p.effect, c.effect) << c.lines;
    ASSERT_EQ(p.hits.size(), 1u) << c.lines;
    EXPECT_EQ(p.hits[0].stop, c.stop) << c.lines;
    if (c.state == ProjectileState::Stuck) {
      EXPECT_EQ(p.position, p.hits[0].point);
      EXPECT_EQ(p.velocity, Vec3{});
    }
  }
}

// The demo level's water (its terrain script's "waterLevel") at the basin's edge: a soldier standing in the
// shallows fires his gun down into it, and a bullet, which goes off on the water as a default
// template does, ends there. The torpedo, whose template does not ("detonateOnWaterCollision 0"), runs on below
// the surface; no weapon of the demo fires it, so it is launched above the basin as a launcher would.
TEST(ProjectileHits, TheWaterSurface) {
  testing::DemoPlayers game(gamemaker::demo_level_or_stop());
  const world::Ground& ground = game.sim.level.world;
  const float water = ground.water_level_m();
  // Shallow water at the basin's edge (the first in row order of a 4 m grid), where a soldier stands with his
  // eyes well above the surface, and deep water for the torpedo.
  std::optional<Vec3> shallow, deep;
  for (float z = 4; z < 2044; z += 4) {
    for (float x = 4; x < 2044; x += 4) {
      const float h = ground.height_normal(x, z).height_m;
      if (!shallow && h > water - 0.7f && h < water - 0.3f) shallow = Vec3{x, 0, z};
      if (!deep && h < water - 5) deep = Vec3{x, 0, z};
    }
  }
  ASSERT_TRUE(shallow && deep) << "the demo level has a basin";
  const Vec3 shore = *shallow;
  const PlayerRow p = game.join(Side::One);  // side 1's first kit: the MP40
  ASSERT_TRUE(game.go({{p, shore}}, 40 * 60 * 30, 0.5f)) << "he walked into the water's edge";
  game.settle();
  game.press(p, {{anim::INPUT_LOOK_Y, 1.0f}}, 30);  // he looks down into the water before him
  game.settle(10);
  const size_t shots = game.sim.spawn_log.entries.size();
  std::optional<ProjectileRow> bullet;
  for (int t = 0; t < 30 && !bullet; ++t) {
    game.press(p, {{firearms::INPUT_FIRE, 1.0f}});
    for (size_t i = shots; i < game.sim.spawn_log.entries.size() && !bullet; ++i) {
      if (game.sim.spawn_log.entries[i].source == game.soldier(p)) bullet = game.sim.spawn_log.entries[i].projectile;
    }
  }
  ASSERT_TRUE(bullet) << "he fired";
  for (int t = 0; t < 10 && game.sim.projectiles[*bullet].hits.empty(); ++t) game.tick();
  {
    const Projectile& b = game.sim.projectiles[*bullet];
    EXPECT_EQ(b.state, ProjectileState::Hit);
    ASSERT_EQ(b.hits.size(), 1u);
    EXPECT_TRUE(b.hits[0].water);
    EXPECT_EQ(b.hits[0].material, projectile::WATER_MATERIAL);
    EXPECT_EQ(b.hits[0].normal, (Vec3{0, 1, 0}));
    EXPECT_NEAR(b.hits[0].point.y, water, 1e-3);
    EXPECT_GT(b.depth, 0.0f) << "the depth of the crossing stays for the next step's drag";
  }

  // 2 m above the deep water, falling at 90 m/s: one tick takes it 1 m under.
  const auto torpedo = projectile::spawn(game.sim, gamemaker::DEMO_TORPEDO, IDENTITY3, Vec3{deep->x, water + 2, deep->z},
                                         Vec3{0, -90, 0}, Vec3{});
  ASSERT_TRUE(torpedo);
  game.tick();
  const Projectile& t = game.sim.projectiles[*torpedo];
  EXPECT_EQ(t.state, ProjectileState::Flying);
  EXPECT_TRUE(t.hits.empty()) << "the crossing is no hit";
  EXPECT_NEAR(t.depth, 1.0f, 0.05f) << "but its depth stays, whether the crossing counted as a hit or not";
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

// The grid lists only the obstacles near a step, in list order: every hit is the one the whole list gives.
TEST(ProjectileHits, TheGridGivesTheSameHitsAsTheWholeList) {
  testing::ObstacleLevel meshes;
  meshes.box_mesh("demo/box", {-1, 0, -1}, {1, 2, 1});
  std::string script =
      "GeometryTemplate.create StandardMesh Box_M\r\nGeometryTemplate.file demo/box\r\n"
      "ObjectTemplate.create SimpleObject Crate\r\nObjectTemplate.geometry Box_M\r\n"
      "ObjectTemplate.hasCollisionPhysics 1\r\nObjectTemplate.create Projectile Bullet\r\n";
  std::mt19937 random(7);
  for (int i = 0; i < 300; ++i) {
    script += "Object.create Crate\r\nObject.absolutePosition " + std::to_string(random() % 500) + "/" +
              std::to_string(random() % 3) + "/" + std::to_string(random() % 500) + "\r\n";
  }
  auto level = meshes.level(script);
  Sim sim = Sim::create(*level, DT);
  projectile::HitWorld with_grid = projectile::hit_world(sim);
  projectile::HitWorld linear = with_grid;
  linear.grid = nullptr;
  ASSERT_TRUE(with_grid.grid);
  const auto p = projectile::spawn(sim, "Bullet", IDENTITY3, Vec3{}, Vec3{}, Vec3{});
  ASSERT_TRUE(p);
  int hits = 0;
  for (int i = 0; i < 3000; ++i) {
    Projectile shot = sim.projectiles[*p];
    shot.position = Vec3{static_cast<float>(random() % 500), static_cast<float>(random() % 4) + 0.5f,
                         static_cast<float>(random() % 500)};
    shot.velocity = Vec3{static_cast<float>(random() % 1200) - 600.0f, static_cast<float>(random() % 20) - 10.0f,
                         static_cast<float>(random() % 1200) - 600.0f};
    Projectile other = shot;
    const auto a = projectile::hit_test(shot, with_grid, static_cast<float>(DT));
    const auto b = projectile::hit_test(other, linear, static_cast<float>(DT));
    ASSERT_EQ(a.has_value(), b.has_value()) << i;
    if (!a) continue;
    hits += a->name ? 1 : 0;
    EXPECT_EQ(a->point, b->point) << i;
    EXPECT_EQ(a->name, b->name) << i;
  }
  EXPECT_GT(hits, 20) << "the shots do meet crates";
}

}  // namespace
}  // namespace sim
