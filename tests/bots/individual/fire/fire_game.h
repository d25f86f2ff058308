// A demo game for the fighting's tests: players joined on both sides as bots, their soldiers spawned by the game,
// and a factory on each side whose controllers keep a copy of the view the bot phase built for them and press
// what the test gives them. Soldiers are placed by moving their bodies, as the other bot tests do.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>

#include "sim/sim.h"
#include "support/capture_game.h"

namespace fire_test {

using sim::ObjectRow;
using sim::PlayerRow;
using sim::Side;
using sim::Vec3;

using testing_support::Capture;
using testing_support::CaptureFactory;
using testing_support::Seen;

struct Game : testing_support::CaptureGame {
  using CaptureGame::CaptureGame;
  // Puts player i's soldier at (x, z) on the ground (its height kept when the ground has none).
  void place(size_t i, float x, float z, float up = 0) {
    sim::ControlObject& s = soldier(i);
    s.mover.body.position = Vec3{x, s.mover.body.position.y + up, z};
  }
};

}  // namespace fire_test
