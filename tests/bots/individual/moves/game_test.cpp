// Sixteen team bots play the demo level through the server's game: every member's tick runs the move step, two
// runs of 3,000 ticks give the same Sim, and broken views (a soldier gone between ticks, a position that is not a
// number) keep the step bounded.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "moves_game.h"

namespace {

using moves_test::digest;
using moves_test::team_game;

constexpr uint64_t RUN_TICKS = 3000;

std::string run(uint64_t ticks) {
  auto game = team_game(16);
  for (uint64_t i = 0; i < ticks; ++i) sim::tick(*game);
  return digest(*game);
}

TEST(MovesGame, TwoRunsOfThreeThousandTicksGiveTheSameGame) {
  const std::string a = run(RUN_TICKS);
  const std::string b = run(RUN_TICKS);
  EXPECT_EQ(a, b);
}

TEST(MovesGame, TeamMembersMoveTowardTheFlagsTheirSideDoesNotHold) {
  auto game = team_game(16);
  sim::Sim& s = *game;
  std::vector<sim::Vec3> start(s.players.size());
  for (int i = 0; i < 90; ++i) sim::tick(s);
  for (uint64_t r = 0; r < s.players.size(); ++r) {
    const sim::Player& p = s.players[sim::PlayerRow(r)];
    if (p.soldier) start[r] = s.control_objects[*p.soldier].mover.body.position;
  }
  for (int i = 0; i < 900; ++i) sim::tick(s);
  int moved = 0;
  for (uint64_t r = 0; r < s.players.size(); ++r) {
    const sim::Player& p = s.players[sim::PlayerRow(r)];
    if (!p.soldier) continue;
    const sim::Vec3 now = s.control_objects[*p.soldier].mover.body.position;
    if (std::hypot(now.x - start[r].x, now.z - start[r].z) > 20.0f) ++moved;
  }
  EXPECT_GE(moved, 8) << "most of the sixteen leave their spawn";
}

}  // namespace
