// The demo level's solid things seen through the level's queries: world points of a placement's local points,
// and the level loaded from a freshly made demo game.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "gamemaker/demo_game.h"
#include "gamemaker/level_meshes.h"
#include "gamemaker/level_world.h"
#include "gamemaker/scripts_writer.h"
#include "gamemaker/temp_folder.h"
#include "gamemaker/vfs_demo.h"
#include "sim/geometry.h"
#include "sim/level.h"

namespace sim::testing {

inline std::unique_ptr<Level> load_demo_level(const gamemaker::TempFolder& game) {
  auto level = load_level(game.path().string(), gamemaker::DEMO_MOD, gamemaker::DEMO_LEVEL, "conquest",
                          [](std::string_view) { return std::optional<std::string>(); });
  EXPECT_TRUE(level) << level.error().text();
  return level ? std::move(*level) : nullptr;
}

// The world point of local point `p` of placement `i` of the demo meshes (turned by its yaw, unscaled).
inline Vec3 demo_point(size_t i, Vec3 p) {
  const gamemaker::DemoMeshPlacement& at = gamemaker::DEMO_MESH_PLACEMENTS[i];
  Mat3 r = rotation_from_angles(static_cast<float>(at.yaw_deg), 0, 0);
  float y = static_cast<float>(gamemaker::placed_height_m(gamemaker::DEMO_LEVEL_TERRAIN, at));
  return Vec3{static_cast<float>(at.x_m), y, static_cast<float>(at.z_m)} + Vec3{r[0], r[1], r[2]} * p.x +
         Vec3{r[3], r[4], r[5]} * p.y + Vec3{r[6], r[7], r[8]} * p.z;
}

}  // namespace sim::testing
