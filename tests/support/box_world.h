// Small worlds for the tests of the level's derived data: a flat 64 m terrain (32 samples a side, 2 m cells) and
// obstacles made of closed boxes in their own frame (y up from the ground), placed on that ground as the level's
// static objects are: bounds in the obstacle's frame, centre and radius in the world's.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "gamemaker/mesh_writer.h"
#include "sim/collision_mesh.h"
#include "sim/obstacles.h"
#include "world/world.h"

namespace box_world {

inline constexpr float GROUND = 10;  // [m] the flat worlds' ground height

// A flat 64 m world with its ground at `height` m and its water at `water` m.
inline world::World flat_world(double height = GROUND, double water = 0) {
  world::World w;
  w.world_size = 64;
  w.res = 32;
  w.y_scale = 1;
  w.water_level = water;
  w.sea_floor_level = height;
  w.heightmap.assign(32 * 32, static_cast<uint16_t>(height * 256));
  return w;
}

// One obstacle of closed boxes placed at (x, GROUND, z).
inline sim::Obstacle boxes_at(float x, float z, const std::vector<gamemaker::Box>& boxes) {
  auto mesh = std::make_shared<const sim::CollisionMesh>(sim::collision_mesh(gamemaker::boxes_mesh(boxes)));
  const sim::Vec3 lo = mesh->min, hi = mesh->max;
  const sim::Vec3 pos{x, GROUND, z};
  const sim::Vec3 c = (lo + hi) * 0.5f, h = (hi - lo) * 0.5f;
  return sim::Obstacle{.template_name = "boxes",
                       .meshes = {mesh},
                       .local_min = lo,
                       .local_max = hi,
                       .position = pos,
                       .centre = pos + c,
                       .radius = std::sqrt(base::dot(h, h))};
}

}  // namespace box_world
