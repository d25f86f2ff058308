// The position search's trace lines, golden, for one value of CORVALISK_TPS_TRACE: this file is built into one
// program per value ("all", and one bot's index), since the switch is read once a process, and each program runs
// its one test alone. Three searches print: one that drops cover by sector and wall, a spot held by a claim and a
// spot that cannot see, and chooses; one whose two queries run out of rays; and one without queries.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <sstream>
#include <string>
#include <vector>

#include "bots/plans/cover_search.h"
#include "search_oracle.h"
#include "support/test_os.h"

#ifndef TPS_TRACE_VALUE
#error "built once per trace switch value"
#endif

namespace tactics {
namespace {

using search_oracle::Box;
using search_oracle::Oracle;
using search_oracle::TableGraph;

constexpr Vec3 THREAT{10, 11, 40};  // off the axes, so that no printed coordinate is nearly 0

// The lines of all three searches; a program keeps those of the bots its switch names.
constexpr const char* GOLDEN = R"(
tps p=7 t=12.5 firing (0.0,11.0,-3.0) cover out by Sector
tps p=7 t=12.5 firing (1.0,11.0,-3.0) cover out by Wall
tps p=7 t=12.5 firing (-2.0,11.0,-2.0) out by Unclaimed
tps p=7 t=12.5 firing (-1.0,11.0,-3.9) out by Unclaimed
tps p=7 t=12.5 firing (-3.1,11.0,-2.6) out by Unclaimed
tps p=7 t=12.5 firing (-4.0,11.0,-0.3) out by Unclaimed
tps p=7 t=12.5 firing (1.0,11.0,-1.0) mesh score 0.95 out by SeesStanding
tps p=7 t=12.5 firing (2.0,11.0,1.0) mesh score 0.93 chosen
tps p=7 t=12.5 end mesh rays 4
tps p=8 t=3.0 firing-advance (-1.5,11.0,-5.8) out by MinDirectness(0.3)
tps p=8 t=3.0 firing-advance (-10.7,11.0,-9.0) out by MinDirectness(0.3)
tps p=8 t=3.0 firing-advance (-10.0,11.0,-0.7) out by MinDirectness(0.3)
tps p=8 t=3.0 firing-advance (-5.1,11.0,3.2) out by MinDirectness(0.3)
tps p=8 t=3.0 firing-advance (-5.2,11.0,13.0) out by MinDirectness(0.3)
tps p=8 t=3.0 firing-advance (1.5,11.0,5.8) out by MinDirectness(0.3)
tps p=8 t=3.0 firing-advance (2.0,11.0,-1.0) mesh score 0.93 out by SeesStanding
tps p=8 t=3.0 firing-advance (2.0,11.0,1.0) mesh score 0.93 out by SeesStanding
tps p=8 t=3.0 firing-advance (3.0,11.0,-1.0) mesh score 0.92 out by SeesStanding
tps p=8 t=3.0 firing-advance (3.0,11.0,1.0) mesh score 0.92 out by SeesStanding
tps p=8 t=3.0 firing-advance (4.0,11.0,-1.0) mesh score 0.90 out by SeesStanding
tps p=8 t=3.0 firing-advance (3.0,11.0,-2.0) mesh score 0.89 out by SeesStanding
tps p=8 firing-advance out of rays
tps p=8 t=3.0 firing (2.0,11.0,-1.0) mesh score 0.93 out by SeesStanding
tps p=8 t=3.0 firing (2.0,11.0,1.0) mesh score 0.93 out by SeesStanding
tps p=8 t=3.0 firing (2.0,11.0,-2.0) mesh score 0.91 out by SeesStanding
tps p=8 t=3.0 firing (3.0,11.0,-1.0) mesh score 0.89 out by SeesStanding
tps p=8 t=3.0 firing (3.0,11.0,1.0) mesh score 0.89 out by SeesStanding
tps p=8 t=3.0 firing (3.0,11.0,-2.0) mesh score 0.88 out by SeesStanding
tps p=8 firing out of rays
tps p=8 t=3.0 end none rays 24
tps p=9 t=0.0 end none rays 0
)";

std::string traced_lines(std::string_view value) {
  std::istringstream all(GOLDEN);
  std::string out, line;
  while (std::getline(all, line)) {
    if (line.empty()) continue;
    if (value == "all" || line.starts_with(fmt::format("tps p={} ", value))) out += line + "\n";
  }
  return out;
}

TEST(TpsTrace, TheSearchesPrintTheLinesOfTheBotsTheSwitchNames) {
  test_os::set_env("CORVALISK_TPS_TRACE", TPS_TRACE_VALUE);
  const cover::CoverPoints points;
  SearchScratch scratch;
  ::testing::internal::CaptureStderr();

  // A low wall across the threat's line hides a crouching eye and not a standing one; a post in front of the
  // nearest graph point hides it standing too, and the next graph point is chosen. (No ring point is tested: the
  // order of ring points at one distance depends on the last bits of sines and cosines.)
  Oracle low_wall;
  low_wall.walls = {Box{{-50, 0, 20}, {50, 11.4f, 21}}, Box{{0.9f, 0, 0}, {1.6f, 20, 0.5f}}};
  TableGraph spots;
  spots.covers = {cover::CoverPoint{.pos = {0, 10, -3}, .low = 0b010},
                  cover::CoverPoint{.pos = {1, 10, -3}, .low = 0b100, .high = 0b100}};
  spots.nodes = {{-2, 10, -2}, {1, 10, -1}, {2, 10, 1}};
  const std::vector<Vec3> claims = {{-2, 11, -2}};
  const auto chosen = cover_positions(low_wall, Seeker{.player = 7, .time = 12.5, .position = {0, 11, 0}}, &spots,
                                      &points, std::vector{with_radius(FIRING, 4)},
                                      {.claims = claims, .threat = THREAT, .use_cover = true}, scratch);
  ASSERT_TRUE(chosen);

  // Every line blocked: each query tests what its share of the budget allows.
  Oracle blind;
  blind.sight_always = true;
  TableGraph many;
  many.nodes = {{2, 10, -1}, {2, 10, -2}, {3, 10, -1}, {3, 10, -2}, {4, 10, -1}, {4, 10, -2}, {2, 10, 1}, {3, 10, 1}};
  EXPECT_FALSE(cover_positions(blind, Seeker{.player = 8, .time = 3, .position = {0, 11, 0}}, &many, &points,
                               std::vector{FIRING_ADVANCE, FIRING},
                               {.has_goal = true, .goal = {100, 10, 0}, .threat = THREAT}, scratch));

  EXPECT_FALSE(cover_positions(blind, Seeker{.player = 9, .time = 0.04, .position = {0, 11, 0}}, nullptr, &points, {},
                               {.threat = THREAT}, scratch));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), traced_lines(TPS_TRACE_VALUE));
}

}  // namespace
}  // namespace tactics
