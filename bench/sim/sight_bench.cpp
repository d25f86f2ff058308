// Sight and segment queries per second against a level of a few hundred obstacles: walls and huts of closed
// boxes on a 2 km flat ground, segments between random points a few metres above it, as bots look around.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "gamemaker/mesh_writer.h"
#include "sim/geometry.h"
#include "sim/level.h"
#include "sim/level_obstacles.h"
#include "sim/segment_queries.h"

namespace {

// The mesh is shared by every obstacle of its kind, so a larger count adds placements and not
// geometry. The seed is fixed, so a given count yields the same layout on each call.
std::unique_ptr<sim::Level> level_with_obstacles(int count) {
  auto level = std::make_unique<sim::Level>();
  level->world.world_size = 2048;
  level->world.res = 512;
  // Every sample is equal, which makes the ground flat; the obstacles below are placed at y = 20
  // to match.
  level->world.heightmap.assign(512 * 512, 20 * 256);
  auto wall = std::make_shared<const sim::CollisionMesh>(
      sim::collision_mesh(gamemaker::box_mesh({-5, 0, -0.25f}, {5, 3, 0.25f})));
  // Floor, two side walls, one end wall and a roof; the side at z = 3 stays open, so a segment can
  // enter a hut.
  std::vector<gamemaker::Box> hut_boxes = {{{-3, 0, -3}, {3, 0.2f, 3}}, {{-3, 0, -3}, {-2.8f, 3, 3}},
                                           {{2.8f, 0, -3}, {3, 3, 3}},  {{-3, 0, -3}, {3, 3, -2.8f}},
                                           {{-3, 2.8f, -3}, {3, 3, 3}}};
  auto hut = std::make_shared<const sim::CollisionMesh>(sim::collision_mesh(gamemaker::boxes_mesh(hut_boxes)));
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(200, 1800), yaw(0, 360);
  std::vector<sim::Obstacle> list;
  for (int i = 0; i < count; ++i) {
    bool is_wall = i % 2 == 0;
    const auto& mesh = is_wall ? wall : hut;
    sim::Vec3 p{pos(rng), 20, pos(rng)};
    // The half extents give a bounding sphere: a hut's (3, 1.5, 3) makes a radius of 4.5. Lifting
    // the centre by half.y alone works because both meshes are centred on x and z, stand on y = 0
    // and turn only by yaw.
    sim::Vec3 half = (mesh->max - mesh->min) * 0.5f;
    list.push_back(sim::Obstacle{.template_name = is_wall ? "Wall" : "Hut",
                                 .meshes = {mesh},
                                 .local_min = mesh->min,
                                 .local_max = mesh->max,
                                 .rotation = sim::rotation_from_angles(yaw(rng), 0, 0),
                                 .position = p,
                                 .centre = p + sim::Vec3{0, half.y, 0},
                                 .radius = std::sqrt(base::dot(half, half))});
  }
  level->static_obstacles.get([&] { return std::make_shared<const std::vector<sim::Obstacle>>(std::move(list)); });
  // Called before any timed loop, so that what it prepares for the level is not charged to the
  // first query.
  sim::obstacle_grid(*level);
  return level;
}

struct Line {
  sim::Vec3 a, b;
};

// Each horizontal axis moves by up to reach_m, so a reach of 200 gives at most about 283 m across
// and keeps ends within 0 to 2000, inside the world. Heights run to 24 while obstacles end at 23,
// so some segments pass over them.
std::vector<Line> lines(size_t n, float reach_m) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> pos(200, 1800), dir(-1, 1), up(20.5f, 24);
  std::vector<Line> out;
  for (size_t i = 0; i < n; ++i) {
    sim::Vec3 a{pos(rng), up(rng), pos(rng)};
    out.push_back({a, {a.x + dir(rng) * reach_m, up(rng), a.z + dir(rng) * reach_m}});
  }
  return out;
}

void BM_SightBlocked(benchmark::State& state) {
  auto level = level_with_obstacles(static_cast<int>(state.range(0)));
  auto ls = lines(4096, static_cast<float>(state.range(1)));
  size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index and needs the line count to stay a power of two, here 4096.
    const Line& l = ls[i++ & 4095];
    benchmark::DoNotOptimize(sim::sight_blocked(*level, l.a, l.b));
  }
  state.SetItemsProcessed(state.iterations());
}
// The arguments are the obstacle count and the reach in metres.
BENCHMARK(BM_SightBlocked)->Args({300, 50})->Args({300, 200})->Args({600, 200});

// Equal arguments give the same level and segments as the sight benchmark, so the two timings
// compare directly.
void BM_SegmentBlocked(benchmark::State& state) {
  auto level = level_with_obstacles(static_cast<int>(state.range(0)));
  auto ls = lines(4096, static_cast<float>(state.range(1)));
  size_t i = 0;
  for (auto _ : state) {
    const Line& l = ls[i++ & 4095];
    benchmark::DoNotOptimize(sim::segment_blocked(*level, l.a, l.b));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SegmentBlocked)->Args({300, 50})->Args({300, 200});

}  // namespace
