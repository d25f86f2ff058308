// The contact pass per tick for 64 soldiers and 40 vehicles among 2,000 static and 200 projectile obstacles on a
// flat 2 km ground, with the static candidates found through the obstacle grid and by the linear scan (compare
// the two µs per tick for the grid's ratio), and the vehicles' contact step for 40 driven vehicles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "gamemaker/mesh_writer.h"
#include "physics/contact_pass.h"
#include "physics/craft_drive.h"
#include "sim/geometry.h"
#include "sim/level_obstacles.h"
#include "sim/obstacle/obstacle_set.h"
#include "world/world.h"

namespace {

using sim::Vec3;

// The contact context points at the ground and the grid in here, so the scene has to outlive it.
// The grid is built from statics, so a change to statics needs a new grid.
struct Scene {
  world::World world;
  std::vector<sim::Obstacle> statics;
  std::vector<sim::Obstacle> dynamics;
  obstacle::ObstacleSet grid;
  base::Table<sim::ControlObject, sim::ControlObjectTag> objects;
};

// The eight corners of the box, the four at the lower height first.
std::vector<Vec3> corners(Vec3 lo, Vec3 hi) {
  return {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
          {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}};
}

// Puts a box mesh in the world, turned by its yaw only. For the walls, whose mesh starts at height
// 0, the given position is the middle of the base, so the centre lies half the height above it.
sim::Obstacle placed(const std::shared_ptr<const sim::CollisionMesh>& mesh, Vec3 at, float yaw_deg) {
  // Half the box's size; its length is the bounding radius, which no rotation changes. The 10 x 3
  // x 0.5 m wall has (5, 1.5, 0.25), so about 5.23 m.
  const Vec3 half = (mesh->max - mesh->min) * 0.5f;
  return sim::Obstacle{.template_name = "Box",
                       .meshes = {mesh},
                       .local_min = mesh->min,
                       .local_max = mesh->max,
                       .rotation = sim::rotation_from_angles(yaw_deg, 0, 0),
                       .position = at,
                       .centre = at + Vec3{0, half.y, 0},
                       .radius = std::sqrt(base::dot(half, half))};
}

// Makes a soldier or a vehicle with a single part. lo and hi have to be the box the mesh was made
// from, since the contact points are taken from them and not from the mesh.
sim::ControlObject body(const std::shared_ptr<const sim::CollisionMesh>& mesh, Vec3 lo, Vec3 hi, Vec3 at, bool soldier,
                        float radius) {
  sim::ControlObject o;
  o.mover.body.position = at;
  // The body starts awake, moving sideways and downward, so it presses towards the ground from the
  // first step.
  o.mover.body.velocity = {3, -1, 2};
  o.mover.body.rest_counter = sim::REST_COUNTER_AWAKE;
  o.mover.radius = radius;
  sim::MoverPart part;
  part.soldier_body = soldier;
  part.immersing = !soldier;
  part.bound_radius = radius;
  part.contact_points = corners(lo, hi);
  part.collision_meshes = {mesh};
  o.mover.parts.push_back(std::move(part));
  // Only vehicles get an engine, of the wheeled type; a soldier's list of craft parts stays empty.
  if (!soldier) {
    o.mover.craft.parts.push_back(sim::CraftPart{.bundle = sim::RotationalBundle{},
                                                 .name = "Engine",
                                                 .kind = sim::CraftPartKind::Engine,
                                                 .data = sim::EnginePart{.engine_type = sim::ENGINE_WHEELS}});
  }
  return o;
}

// Fills the level from one generator with a fixed seed, so each call in the same build gives the
// same scene, and the grid and linear runs measure the same layout. Adding or moving a draw shifts
// everything placed after it.
std::unique_ptr<Scene> scene() {
  auto s = std::make_unique<Scene>();
  s->world.world_size = 2048;
  s->world.res = 512;
  s->world.heightmap.assign(512 * 512, 20 * 256);
  // The ground height is read back from the world, so the objects are placed at the height its own
  // lookup gives.
  const float ground = s->world.height_normal(1000, 1000).height_m;
  auto wall = std::make_shared<const sim::CollisionMesh>(
      sim::collision_mesh(gamemaker::box_mesh({-5, 0, -0.25f}, {5, 3, 0.25f})));
  auto shell = std::make_shared<const sim::CollisionMesh>(
      sim::collision_mesh(gamemaker::box_mesh({-0.1f, -0.1f, -0.4f}, {0.1f, 0.1f, 0.4f})));
  auto man = std::make_shared<const sim::CollisionMesh>(
      sim::collision_mesh(gamemaker::box_mesh({-0.3f, 0, -0.3f}, {0.3f, 1.8f, 0.3f})));
  auto car = std::make_shared<const sim::CollisionMesh>(
      sim::collision_mesh(gamemaker::box_mesh({-1, 0, -2}, {1, 1.6f, 2})));
  std::mt19937 rng(7);
  // Walls spread over 2000 x 2000 m, while shells, soldiers and vehicles crowd into the middle 400
  // x 400 m. That square is a 25th of the area, so about 80 of the 2000 walls stand among them.
  std::uniform_real_distribution<float> anywhere(24, 2024), yaw(0, 360), near(800, 1200);
  for (int i = 0; i < 2000; ++i) s->statics.push_back(placed(wall, {anywhere(rng), ground, anywhere(rng)}, yaw(rng)));
  for (int i = 0; i < 200; ++i) s->dynamics.push_back(placed(shell, {near(rng), ground + 1, near(rng)}, yaw(rng)));
  // Built once the last wall is in; the 200 shells stay out of it and reach the pass as a plain
  // list.
  s->grid = obstacle::build(s->statics, sim::OBSTACLE_GRID_MARGIN_M);
  for (int i = 0; i < 64; ++i) {
    s->objects.push_back(body(man, {-0.3f, 0, -0.3f}, {0.3f, 1.8f, 0.3f}, {near(rng), ground, near(rng)}, true, 1));
  }
  for (int i = 0; i < 40; ++i) {
    // Vehicles start 5 cm below the ground, so their lower corners already touch it at the first
    // step.
    s->objects.push_back(body(car, {-1, 0, -2}, {1, 1.6f, 2}, {near(rng), ground - 0.05f, near(rng)}, false, 2.6f));
  }
  // Each object learns its own row once the table is full. Soldiers hold rows 0 to 63 and vehicles
  // 64 to 103, an order the vehicle benchmark relies on.
  for (uint64_t r = 0; r < s->objects.size(); ++r) s->objects[sim::ObjectRow(r)].own_row = sim::ObjectRow(r);
  return s;
}

// Times one contact step from the same starting state each time. With grid false the context gets
// a null grid, which selects the linear scan; all else is equal between the two runs.
void contact_pass(benchmark::State& state, bool grid) {
  auto s = scene();
  const contact::Context context{.ground = &s->world, .statics = s->statics, .grid = grid ? &s->grid : nullptr,
                                 .dynamics = s->dynamics, .materials = nullptr};
  const auto start = s->objects;
  contact::Scratch scratch;  // kept from tick to tick, as the Sim keeps it
  for (auto _ : state) {
    state.PauseTiming();
    // Without this reset each step would start from the last one's result, and the work measured
    // would drift as the bodies move. The copy is made while the timer is paused.
    s->objects = start;
    state.ResumeTiming();
    contact::step(s->objects, context, 1.0f / 30, scratch);
    // Makes the compiler treat the objects' memory as read, so the step's writes can't be dropped.
    benchmark::ClobberMemory();
  }
  state.SetLabel("µs per tick");
}

void BM_ContactPassGrid(benchmark::State& state) { contact_pass(state, true); }
void BM_ContactPassLinear(benchmark::State& state) { contact_pass(state, false); }
BENCHMARK(BM_ContactPassGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ContactPassLinear)->Unit(benchmark::kMicrosecond);

void BM_CraftContactTick40Driven(benchmark::State& state) {
  auto s = scene();
  const contact::Context context{.ground = &s->world, .statics = s->statics, .grid = &s->grid,
                                 .dynamics = s->dynamics, .materials = nullptr};
  base::Table<sim::ControlObject, sim::ControlObjectTag> vehicles;
  // Rows from 64 on are the 40 vehicles, which the scene adds after its 64 soldiers.
  for (uint64_t r = 64; r < s->objects.size(); ++r) vehicles.push_back(s->objects[sim::ObjectRow(r)]);
  // contact_tick is given no context, so it can work only from what the vehicles carry. One
  // untimed contact step prepares them, and the copy taken after it is where each iteration
  // starts.
  contact::step(vehicles, context, 1.0f / 30);
  const auto start = vehicles;
  // Declared outside the loop so that its storage can be reused from one iteration to the next.
  std::vector<contact::WheelDemand> demands;
  for (auto _ : state) {
    state.PauseTiming();
    vehicles = start;
    state.ResumeTiming();
    craft::contact_tick(vehicles, 1.0f / 30, demands);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CraftContactTick40Driven)->Unit(benchmark::kMicrosecond);

}  // namespace
