// The generated grid of one agent kind: rows marked from the terrain on scoped worker threads (each writes only
// its own rows), then the cells under static-obstacle faces in the kind's height band, then the radius growth and
// the reachability pass. The marks depend only on each cell, so the worker count never changes the grid.
#include "nav/navgen/navgen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <numbers>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "base/numbers.h"
#include "sim/geometry.h"
#include "sim/level_slots.h"
#include "sim/obstacles.h"
#include "world/terrain.h"

namespace navgen {

namespace {

// Material 7 is the ground no agent crosses.
constexpr uint8_t BLOCKED_MATERIAL = 7;
// An obstacle face is sampled about twice per metre of its longest edge, with at most this many steps per side.
constexpr double MAX_FACE_STEPS = 4096;

// The cosine of the surface's slope at a sampled point, from its height steps per cell.
double surface_cosine(const world::World& world, const terrain::HeightSlope& sample) {
  const double cell_m = world.world_size / static_cast<double>(world.res);
  const double gx = sample.slope_x / cell_m;
  const double gz = sample.slope_z / cell_m;
  return 1.0 / std::sqrt(1.0 + gx * gx + gz * gz);
}

void mark_obstacles(const sim::Level& level, uint64_t n, const NavgenSettings& settings, std::vector<uint8_t>& grid) {
  const auto obstacles = sim::static_obstacles(level);
  for (const sim::Obstacle& obstacle : *obstacles) {
    if (obstacle.meshes.empty()) continue;
    const sim::CollisionMesh& mesh = *obstacle.meshes[obstacle.meshes.size() == 1 ? 0 : 1];
    const uint64_t vertex_count = mesh.vertices.size();
    for (const sim::CollisionTriangle& face : mesh.triangles) {
      if (face.vertex[0] >= vertex_count || face.vertex[1] >= vertex_count || face.vertex[2] >= vertex_count) continue;
      const sim::Vec3 a = obstacle_vertex(obstacle, mesh, face.vertex[0]);
      const sim::Vec3 b = obstacle_vertex(obstacle, mesh, face.vertex[1]);
      const sim::Vec3 c = obstacle_vertex(obstacle, mesh, face.vertex[2]);
      auto length = [](sim::Vec3 u, sim::Vec3 v) {
        const double dx = double{u.x} - v.x, dy = double{u.y} - v.y, dz = double{u.z} - v.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
      };
      const double longest = std::max({length(a, b), length(b, c), length(c, a)});
      // A face with a coordinate that is not a number samples once, at its first corner.
      const double steps = std::isfinite(longest) ? std::clamp(std::ceil(2 * longest), 1.0, MAX_FACE_STEPS) : 1.0;
      const auto s = static_cast<uint64_t>(steps);
      for (uint64_t i = 0; i <= s; ++i) {
        for (uint64_t j = 0; i + j <= s; ++j) {
          const double u = static_cast<double>(i) / steps;
          const double v = static_cast<double>(j) / steps;
          const double x = a.x + u * (double{b.x} - a.x) + v * (double{c.x} - a.x);
          const double y = a.y + u * (double{b.y} - a.y) + v * (double{c.y} - a.y);
          const double z = a.z + u * (double{b.z} - a.z) + v * (double{c.z} - a.z);
          const auto ground = terrain::height_at(level.world, x, z);
          if (!ground) continue;
          const double over = y - ground->height_m;
          if (over < settings.low || over > settings.high) continue;
          const double cx = std::trunc(x + 0.5);
          const double cz = std::trunc(z + 0.5);
          if (!(cx >= 0 && cz >= 0 && cx < static_cast<double>(n) && cz < static_cast<double>(n))) continue;
          grid[static_cast<uint64_t>(cz) * n + static_cast<uint64_t>(cx)] = 1;
        }
      }
    }
  }
}

}  // namespace

uint64_t grid_side(const sim::Level& level) {
  const double size = level.world.world_size;
  if (!(size >= 1) || size >= static_cast<double>(MAX_SIDE + 1)) return 0;
  return static_cast<uint64_t>(size);
}

uint64_t processor_count() { return std::max<uint64_t>(1, std::thread::hardware_concurrency()); }

sim::Vec3 transform_point(const sim::Obstacle& obstacle, sim::Vec3 vertex) {
  const sim::Vec3 scaled{vertex.x * obstacle.scale.x, vertex.y * obstacle.scale.y, vertex.z * obstacle.scale.z};
  return create::column_transform(obstacle.position, obstacle.rotation, scaled);
}

sim::Vec3 obstacle_vertex(const sim::Obstacle& obstacle, const sim::CollisionMesh& mesh, uint32_t index) {
  return transform_point(obstacle, mesh.vertices.at(index));
}

void mark_rows(const world::World& world, const RowChunk& chunk, std::span<uint8_t> cells) {
  for (uint64_t i = 0; i < cells.size(); ++i) {
    const uint64_t c = i % chunk.n;
    const uint64_t r = chunk.index * chunk.rows_per_chunk + i / chunk.n;
    const auto sample = terrain::height_at(world, static_cast<double>(c), static_cast<double>(r));
    if (!sample) continue;
    bool blocked = chunk.slope_limit > surface_cosine(world, *sample);
    if (!blocked) blocked = chunk.water_level - chunk.depth > sample->height_m;
    if (!blocked) blocked = world::material_at(world, static_cast<double>(c), static_cast<double>(r)) == BLOCKED_MATERIAL;
    cells[i] = blocked ? 1 : 0;
  }
}

std::vector<uint8_t> terrain_pass(const sim::Level& level, const NavgenSettings& settings, uint64_t workers) {
  const uint64_t n = grid_side(level);
  std::vector<uint8_t> grid(n * n, 1);
  if (n == 0) return grid;

  const uint64_t processors = std::max<uint64_t>(1, workers);
  const uint64_t rows_per_chunk = std::max<uint64_t>(1, (n + processors - 1) / processors);
  const RowChunk base{.rows_per_chunk = rows_per_chunk,
                      .n = n,
                      .slope_limit = std::cos(settings.slope * std::numbers::pi / 180),
                      .water_level = level.world.water_level,
                      .depth = settings.depth};
  std::optional<std::string> start_failure;
  {
    std::vector<std::jthread> threads;
    for (uint64_t k = 0; k * rows_per_chunk < n; ++k) {
      const uint64_t first = k * rows_per_chunk * n;
      const uint64_t count = std::min(rows_per_chunk * n, grid.size() - first);
      RowChunk chunk = base;
      chunk.index = k;
      std::span<uint8_t> cells(grid.data() + first, count);
      try {
        threads.emplace_back([&world = level.world, chunk, cells] { mark_rows(world, chunk, cells); });
      } catch (const std::system_error& error) {
        start_failure = "navgen: cannot start the terrain marking thread " + std::to_string(k) + ": " + error.what();
        break;
      }
    }
  }  // the jthreads join here, before the obstacle pass reads the grid
  if (start_failure) {
    std::fprintf(stderr, "%s\n", start_failure->c_str());
    std::exit(1);
  }

  mark_obstacles(level, n, settings, grid);
  return inflate(n, grid, settings);
}

std::vector<uint8_t> terrain_pass(const sim::Level& level, const NavgenSettings& settings) {
  return terrain_pass(level, settings, processor_count());
}

}  // namespace navgen
