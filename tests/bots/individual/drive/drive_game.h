// A demo game for the tests of a bot's vehicles, packs and mines: players joined on both sides as bots, their
// soldiers spawned by the game, a factory on each side whose controllers keep the view the bot phase built for
// them, vehicles made by the object factory and entered through the game's seat entry, and one shared body world
// warmed for the program. Soldiers and vehicles are placed by moving their bodies, as the other bot tests do.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "bots/body/ground_tests.h"
#include "bots/body/world.h"
#include "game/entry/entry.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "sim/create/object_factory.h"
#include "sim/sim.h"
#include "support/bot_demo.h"
#include "support/capture_game.h"

namespace drive_test {

using sim::ObjectRow;
using sim::PlayerRow;
using sim::Side;
using sim::Vec3;

// Open ground between base 1 and the village, clear of the course, the bases' spawns and the houses.
inline constexpr float OPEN_X = 560.0f, OPEN_Z = 420.0f;

using testing_support::Capture;
using testing_support::CaptureFactory;
using testing_support::Seen;

// The program's body world over the demo level.
inline body::BodyWorld& world() {
  static std::shared_ptr<body::BodyWorld> w = body::new_world(bot_demo::level());
  return *w;
}

struct Game : testing_support::CaptureGame {
  using CaptureGame::CaptureGame;
  // The terrain height at (x, z), the water level where the terrain has none.
  float ground(float x, float z) const {
    const std::optional<float> h = body::terrain_height(sim.level, x, z);
    return h ? *h : static_cast<float>(sim.level.world.water_level);
  }
  // Puts player i's soldier standing at (x, z).
  void place(size_t i, float x, float z) { soldier(i).mover.body.position = Vec3{x, ground(x, z) + 1.0f, z}; }
  // Everybody but the first far away, each at its own spot.
  void park_others() {
    for (size_t i = 1; i < players.size(); ++i) place(i, OPEN_X - 300.0f, OPEN_Z + 40.0f * static_cast<float>(i));
  }
  // A vehicle of that template standing at (x, z), facing +z.
  ObjectRow vehicle(std::string_view name, float x, float z) {
    auto made = create::create_object(sim, name, Vec3{x, ground(x, z) + 1.0f, z},
                                      sim::Mat3{1, 0, 0, 0, 1, 0, 0, 0, 1});
    EXPECT_TRUE(made) << name;
    return std::get<ObjectRow>(*made);
  }
  void seat(size_t i, ObjectRow vehicle) { entry::enter_seat(sim, soldier_row(i), vehicle, 0); }
};

// Draws between two stream states.
inline int draws_between(uint64_t from, uint64_t to) {
  for (int k = 0; k < 64; ++k) {
    if (from + uint64_t(k) * 0x9e3779b97f4a7c15ull == to) return k;
  }
  return -1;
}

// The published SplitMix64 generator, written out on its own: the uniform of the draw after `state`.
inline float reference_uniform(uint64_t state) {
  uint64_t z = state + 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  z ^= z >> 31;
  return static_cast<float>(z >> 40) * 0x1p-24f;
}
// The first state from `from` whose next draw lies in [lo, hi).
inline uint64_t state_drawing(float lo, float hi, uint64_t from = 1) {
  for (uint64_t s = from;; ++s) {
    const float u = reference_uniform(s);
    if (u >= lo && u < hi) return s;
  }
}

}  // namespace drive_test
