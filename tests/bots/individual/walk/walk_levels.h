// The levels the walking tests run on: the shared demo game's level with a Sim over it, and a small level whose
// terrain is a plain at 10 m with one straight step along x = 98 m (the sample columns at 2 m), for the drop
// cases the demo's smooth hills never show. Views are built as the bot phase builds them: position, eye 0.6 m
// above it, facing along +x unless told.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "bots/body/ground_tests.h"
#include "sim/bot_view.h"
#include "sim/level.h"
#include "sim/sim.h"
#include "support/bot_demo.h"

namespace walk_tests {

inline const sim::Level& demo_level() { return bot_demo::level(); }

inline float demo_ground(float x, float z) { return *body::terrain_height(demo_level(), x, z); }

// A level of 512 m with 2 m cells: 10 m west of x = 98, 10 m + step east of it (x >= 98); water at `water_m`.
inline std::unique_ptr<sim::Level> step_level(double step_m, double water_m = 0) {
  auto level = std::make_unique<sim::Level>();
  world::World& w = level->world;
  w.world_size = 512;
  w.res = 256;
  w.y_scale = 0.1;  // 1/2560 m a unit: 10 m and the steps of the tables are whole units
  w.water_level = water_m;
  w.heightmap.assign(256 * 256, 0);
  for (uint64_t r = 0; r < 256; ++r) {
    for (uint64_t c = 0; c < 256; ++c) {
      const double h = c >= 49 ? 10 + step_m : 10;
      w.heightmap[r * 256 + c] = static_cast<uint16_t>(std::lround(h * 2560));
    }
  }
  return level;
}

// A view of a bot standing with its position at `at` (its feet 1 m lower), looking along (fx, 0, fz).
inline sim::BotView view_at(const sim::Sim& sim, sim::Vec3 at, float fx = 1, float fz = 0) {
  sim::BotView v;
  v.sim = &sim;
  v.position = at;
  v.eye = sim::Vec3{at.x, at.y + 0.6f, at.z};
  v.axes = {fz, 0, -fx, 0, 1, 0, fx, 0, fz};
  v.dt = 1.0f / 30;
  return v;
}

// A bot standing on the demo ground at (x, z), `above_m` higher.
inline sim::Vec3 standing(float x, float z, float above_m = 0) { return {x, demo_ground(x, z) + 1 + above_m, z}; }

}  // namespace walk_tests
