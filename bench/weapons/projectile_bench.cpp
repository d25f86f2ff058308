// Projectiles: one projectile step of 500 rifle bullets among 64 soldiers and 40 jeeps on the demo level, as
// projectiles per millisecond; and the hit test of a step among 2,000 walls through the obstacle grid (which keeps
// the list's test order) against the test of every wall, as a ratio of times.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "gamemaker/demo_level.h"
#include "gamemaker/demo_projectiles.h"
#include "gamemaker/demo_vehicles.h"
#include "gamemaker/mesh_writer.h"
#include "gamemaker/soldier_anims.h"
#include "sim/geometry.h"
#include "sim/level_obstacles.h"
#include "sim/obstacle/obstacle_set.h"
#include "sim/spawn.h"
#include "weapons/projectile_hits.h"
#include "weapons/projectile_step.h"
#include "world/world.h"

namespace {

// Times projectiles at two levels. The first benchmark runs the whole projectile step in a
// simulated level, refilling it with fresh bullets before each step. The second leaves the
// simulation out: field() builds walls, a grid and a fixed list of shots, and hit_tests_seconds
// puts that same list through the hit test with or without the grid. Fixed random seeds make
// repeated runs start from the same scene.
constexpr int PROJECTILES = 500;
constexpr int SOLDIERS = 64;
constexpr int VEHICLES = 40;

void fire_all(sim::Sim& sim, std::mt19937& rng) {
  std::uniform_real_distribution<float> pos(900, 1100), dir(-1, 1);
  for (int i = 0; i < PROJECTILES; ++i) {
    const sim::Vec3 at{pos(rng), 40, pos(rng)};
    // Up to 600 m/s along x and z is up to 20 m on each axis in a step of 1/30 s, so one step
    // sweeps a long segment.
    const sim::Vec3 v{dir(rng) * 600, -50, dir(rng) * 600};
    projectile::spawn(sim, gamemaker::DEMO_RIFLE_BULLET, sim::IDENTITY3, at, v, sim::Vec3{});
  }
}

void BM_ProjectileStepAmongSoldiersAndVehicles(benchmark::State& state) {
  sim::Sim sim = sim::Sim::create(gamemaker::demo_level_or_stop(), 1.0 / 30);
  std::mt19937 rng(33);
  std::uniform_real_distribution<float> pos(900, 1100);
  for (int i = 0; i < SOLDIERS; ++i) {
    sim::spawn_control_object(sim, i % 2 ? gamemaker::DEMO_SOLDIER_1 : gamemaker::DEMO_SOLDIER_2,
                              sim::Vec3{pos(rng), 20, pos(rng)}, sim::Vec3{});
  }
  for (int i = 0; i < VEHICLES; ++i) {
    sim::spawn_control_object(sim, gamemaker::DEMO_JEEP, sim::Vec3{pos(rng), 20, pos(rng)}, sim::Vec3{});
  }
  for (auto _ : state) {
    // Clearing and refilling stay outside the measured time. Without the clearing, bullets that
    // survive a step would pile up and later iterations would step more than 500.
    state.PauseTiming();
    sim.projectiles.clear();
    sim.ended_projectiles.clear();
    // The generator runs on from the last iteration, so each step gets different bullets, while
    // the soldiers and jeeps are spawned only once.
    fire_all(sim, rng);
    state.ResumeTiming();
    projectile::step(sim, 1.0f / 30, false);
  }
  // The rate divides by the measured seconds: 1000 iterations in 0.25 s are 1000 * 500 / 1000 /
  // 0.25 = 2000 projectiles per millisecond.
  state.counters["projectiles_per_ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * PROJECTILES / 1000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProjectileStepAmongSoldiersAndVehicles)->Unit(benchmark::kMicrosecond);

struct Field {
  world::World world;
  std::vector<sim::Obstacle> walls;
  obstacle::ObstacleSet grid;
  // Working list lent to the hit test through HitWorld; it lives here so that its memory can serve
  // one test after another.
  std::vector<uint32_t> ids;
  std::vector<sim::Projectile> shots;
};

std::unique_ptr<Field> field() {
  auto f = std::make_unique<Field>();
  f->world.world_size = 2048;
  f->world.res = 512;
  f->world.heightmap.assign(512 * 512, 0);
  auto wall = std::make_shared<const sim::CollisionMesh>(
      sim::collision_mesh(gamemaker::box_mesh({-5, 0, -0.25f}, {5, 3, 0.25f})));
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> pos(100, 1900), yaw(0, 360), dir(-1, 1);
  // Half of the 10 x 3 x 0.5 m box. Its base is at y = 0, so the centre lies half.y = 1.5 m up,
  // and the length of half, about 5.23 m, is the radius of a sphere around the whole wall.
  const sim::Vec3 half = (wall->max - wall->min) * 0.5f;
  for (int i = 0; i < 2000; ++i) {
    const sim::Vec3 p{pos(rng), 0, pos(rng)};
    f->walls.push_back(sim::Obstacle{.template_name = "Wall", .meshes = {wall}, .local_min = wall->min,
                                     .local_max = wall->max, .rotation = sim::rotation_from_angles(yaw(rng), 0, 0),
                                     .position = p, .centre = p + sim::Vec3{0, half.y, 0},
                                     .radius = std::sqrt(base::dot(half, half))});
  }
  // Has to follow the loop above, because the grid is made from the finished wall list.
  f->grid = obstacle::build(f->walls, sim::OBSTACLE_GRID_MARGIN_M);
  // One default template serves all the shots.
  auto bullet = std::make_shared<const sim::ProjectileTemplate>();
  for (int i = 0; i < 1000; ++i) {
    sim::Projectile p;
    p.projectile_template = bullet;
    // At 1.5 m, half the walls' height, and with no vertical speed, so a shot that crosses a
    // wall's outline meets its face and does not pass over it.
    p.position = {pos(rng), 1.5f, pos(rng)};
    p.velocity = {dir(rng) * 600, 0, dir(rng) * 600};
    f->shots.push_back(p);
  }
  return f;
}

double hit_tests_seconds(Field& f, bool grid) {
  // A null grid selects the test of every wall; everything else is the same for both ways, so the
  // times differ only by the search.
  const projectile::HitWorld world{.ground = &f.world, .static_obstacles = f.walls,
                                   .grid = grid ? &f.grid : nullptr, .grid_ids = &f.ids};
  const auto start = std::chrono::steady_clock::now();
  // Each shot is copied, so f.shots stays as it was and the next pass starts from the same shots.
  // Both ways pay for the copy alike.
  for (sim::Projectile p : f.shots) benchmark::DoNotOptimize(projectile::hit_test(p, world, 1.0f / 30));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_HitTestGridAgainstEveryObstacle(benchmark::State& state) {
  auto f = field();
  double with_grid = 0, every = 0;
  // Both passes run in every iteration, so the reported time is their sum and the counter alone
  // compares them: 30 ms against 3 ms gives 10.
  for (auto _ : state) {
    with_grid += hit_tests_seconds(*f, true);
    every += hit_tests_seconds(*f, false);
  }
  state.counters["every_over_grid"] = every / with_grid;
}
BENCHMARK(BM_HitTestGridAgainstEveryObstacle)->Unit(benchmark::kMillisecond);

}  // namespace
