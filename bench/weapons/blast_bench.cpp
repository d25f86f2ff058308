// An explosion among 64 soldiers standing near 2,000 walls: each soldier's exposure (nine sample lines through the
// obstacle grid and the terrain) and the blast's damage and push on him, in microseconds per explosion; and the
// exposure through the grid against the plain test of every obstacle (the same answers), as a ratio of times.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "gamemaker/mesh_writer.h"
#include "sim/geometry.h"
#include "sim/level_obstacles.h"
#include "sim/obstacle/segment_tests.h"
#include "weapons/explosion.h"
#include "world/terrain.h"
#include "world/world.h"

namespace {

// Builds a level field with randomly turned walls around a blast point and soldiers near it, then
// times the blast on that scene. The first benchmark takes each soldier's exposure and feeds it
// into the damage calculation. The second computes the same exposures twice, once through the grid
// held in the SolidWorld and once through blocked_by_any, handed over as a callback. It first
// checks that both ways agree, since a ratio of times means little if the answers differ. The
// random seed is fixed, so repeated runs measure the same scene.
constexpr int WALLS = 2000;
constexpr int SOLDIERS = 64;
constexpr float GROUND_M = 20;

struct Field {
  world::World world;
  std::vector<sim::Obstacle> walls;
  obstacle::ObstacleSet grid;
  std::vector<sim::Vec3> soldiers;
  sim::Vec3 centre{1000, GROUND_M + 0.5f, 1000};
  sim::SolidWorld solid() const { return {world, walls, grid}; }
};

// 2,000 walls 10 m long over a 300 m square around the blast, soldiers within 15 m of it.
std::unique_ptr<Field> field() {
  auto f = std::make_unique<Field>();
  f->world.world_size = 2048;
  f->world.res = 512;
  // Each of the 512 x 512 samples gets 20 * 256 = 5120, which makes the ground level.
  f->world.heightmap.assign(512 * 512, static_cast<uint16_t>(GROUND_M * 256));
  // All walls share this one mesh; only their position and rotation differ.
  auto wall = std::make_shared<const sim::CollisionMesh>(
      sim::collision_mesh(gamemaker::box_mesh({-5, 0, -0.25f}, {5, 3, 0.25f})));
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> pos(850, 1150), yaw(0, 360), near(-15, 15);
  // Half the box's size, (5, 1.5, 0.25). The box stands on y = 0 and is centred in x and z, so its
  // centre lies 1.5 m above the wall's position whatever the yaw, and the radius around it is
  // sqrt(25 + 2.25 + 0.0625), about 5.23 m.
  const sim::Vec3 half = (wall->max - wall->min) * 0.5f;
  for (int i = 0; i < WALLS; ++i) {
    const sim::Vec3 p{pos(rng), GROUND_M, pos(rng)};
    f->walls.push_back(sim::Obstacle{.template_name = "Wall", .meshes = {wall}, .local_min = wall->min,
                                     .local_max = wall->max, .rotation = sim::rotation_from_angles(yaw(rng), 0, 0),
                                     .position = p, .centre = p + sim::Vec3{0, half.y, 0},
                                     .radius = std::sqrt(base::dot(half, half))});
  }
  // Built only once the wall list is complete, since the grid is made from that list.
  f->grid = obstacle::build(f->walls, sim::OBSTACLE_GRID_MARGIN_M);
  for (int i = 0; i < SOLDIERS; ++i) f->soldiers.push_back({1000 + near(rng), GROUND_M + 1.6f, 1000 + near(rng)});
  return f;
}

// Every obstacle in turn: the sphere test, then the faces turned towards a (material 90 passed over); then the
// terrain.
bool blocked_by_any(const Field& f, sim::Vec3 a, sim::Vec3 b) {
  const sim::Vec3 d = b - a;
  const float length2 = base::dot(d, d);
  for (const sim::Obstacle& o : f.walls) {
    // Finds the point of the segment nearest to the sphere's centre as a fraction t of its length.
    // For a = (0, 0, 0), d = (10, 0, 0) and a centre at x = 4, t = 40 / 100 = 0.4. The clamp keeps
    // the point between the ends, and a segment of no length uses its start instead of dividing by
    // zero.
    float t = length2 > 0 ? std::clamp(base::dot(o.centre - a, d) / length2, 0.0f, 1.0f) : 0.0f;
    const sim::Vec3 gap = a + d * t - o.centre;
    const float reach = o.radius + sim::SPHERE_MARGIN_M;
    // Squared lengths are compared, which spares a square root for every wall.
    if (base::dot(gap, gap) > reach * reach) continue;
    // The first hit settles the answer, so the remaining walls and the terrain are skipped.
    // Testing meshes[0] is enough because field() gives every wall exactly one mesh.
    if (obstacle::segment_any(*o.meshes[0], o.rotation, o.position, o.scale, a, d, false, 90u)) return true;
  }
  return terrain::cast_segment(f.world, a, d).has_value();
}

void BM_ExplosionAmong64Soldiers(benchmark::State& state) {
  const auto f = field();
  const sim::SolidWorld solid = f->solid();
  const sim::MaterialTable table{.default_damage_mod = 1};
  const sim::ArmorTemplate armour;
  const sim::Explosion e{.position = f->centre, .radius = 20, .damage = 100, .force = 150};
  for (auto _ : state) {
    float total = 0;
    for (const sim::Vec3 s : f->soldiers) {
      const float share = damage::exposure(solid, f->centre, s, 0);
      const damage::TargetShape shape{.position = s, .orientation = sim::IDENTITY3, .radius = 1};
      // A soldier for whom no result comes back adds nothing to the total.
      if (auto r = damage::explosion_target(e, armour, table, shape, {0, 1, 0}, share, damage::Medium::Land)) {
        total += r->damage;
      }
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_ExplosionAmong64Soldiers)->Unit(benchmark::kMicrosecond);

void BM_ExposureGridAgainstEveryObstacle(benchmark::State& state) {
  const auto f = field();
  const sim::SolidWorld solid = f->solid();
  const auto linear = [&f](sim::Vec3 a, sim::Vec3 b) { return blocked_by_any(*f, a, b); };
  for (const sim::Vec3 s : f->soldiers) {
    // The comparison is exact, with no tolerance: one differing soldier ends the benchmark before
    // anything is timed.
    if (damage::exposure(solid, f->centre, s, 0) != damage::exposure_by(linear, f->centre, s, 0)) {
      state.SkipWithError("the grid and the plain test disagree");
      return;
    }
  }
  double grid_s = 0, linear_s = 0;
  // Each iteration runs both ways one after the other, so the benchmark's own time covers their
  // sum; only the counter tells them apart.
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    float a = 0, b = 0;
    for (const sim::Vec3 s : f->soldiers) a += damage::exposure(solid, f->centre, s, 0);
    auto t1 = std::chrono::steady_clock::now();
    for (const sim::Vec3 s : f->soldiers) b += damage::exposure_by(linear, f->centre, s, 0);
    auto t2 = std::chrono::steady_clock::now();
    // Using both sums keeps the compiler from dropping either loop, and doing it after t2 keeps it
    // out of both times.
    benchmark::DoNotOptimize(a + b);
    grid_s += std::chrono::duration<double>(t1 - t0).count();
    linear_s += std::chrono::duration<double>(t2 - t1).count();
  }
  // 0.5 s for the plain test against 0.1 s for the grid gives 5. If the clock saw no time pass for
  // the grid, the counter is 0.
  state.counters["every_obstacle_over_grid"] = grid_s > 0 ? linear_s / grid_s : 0;
}
BENCHMARK(BM_ExposureGridAgainstEveryObstacle)->Unit(benchmark::kMicrosecond);

}  // namespace
