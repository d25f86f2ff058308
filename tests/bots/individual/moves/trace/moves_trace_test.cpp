// Sixteen team bots of the server's game with the move step's action and cover traces on: over a round their
// action lines show fighting and taking cover, a bot hurt by an unseen blast retreats, and following bots wait to flank a flag and then go;
// a bot keeping its kind prints nothing, and CORVALISK_BOTS_ME naming no bot prints no me line. In a program of
// its own: the switches are read once a process, so every case sets them all before the first read.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "../moves_game.h"
#include "weapons/damage.h"
#include "support/test_os.h"

namespace {

using moves_test::team_game;

void switches_on() {
  test_os::set_env("CORVALISK_BOTS_ACTIONS", "1");
  test_os::set_env("CORVALISK_COVER_TRACE", "1");
  test_os::set_env("CORVALISK_BOTS_ME", "999");
}

constexpr uint64_t ROUND_TICKS = 30 * 60 * 30;  // at most; the round is read every simulated minute

struct Lines {
  std::map<std::string, int> into;  // "action" lines by the kind they change to
  std::set<uint64_t> waited;        // players that printed a wait to flank
  std::set<uint64_t> flanked;       // players that printed a flank after it
  int me = 0;
  int keeps = 0;                    // lines whose kinds are the same
};

Lines read(const std::string& printed) {
  Lines l;
  std::istringstream in(printed);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "me") ++l.me;
    if (first == "action") {
      std::string t, p, from, arrow, to;
      words >> t >> p >> from >> arrow >> to;
      ++l.into[to];
      if (from == to) ++l.keeps;
    }
    if (first == "cover:") {
      std::string t, word;
      uint64_t player = 0;
      words >> t >> word >> player >> word;
      if (word == "waits") l.waited.insert(player);
      if (word == "flanks") l.flanked.insert(player);
    }
  }
  return l;
}

TEST(MovesTraces, ARoundShowsFightsCoverAndFlankWaits) {
  switches_on();
  auto game = team_game(16);
  std::string printed;
  Lines l;
  auto seen_all = [&] {
    return l.into.contains("Fight") && l.into.contains("TakeCover") && !l.flanked.empty();
  };
  for (uint64_t done = 0; done < ROUND_TICKS && !seen_all(); done += 1800) {
    testing::internal::CaptureStderr();
    for (int i = 0; i < 1800; ++i) sim::tick(*game);
    printed += testing::internal::GetCapturedStderr();
    l = read(printed);
  }
  EXPECT_GT(l.into.count("Fight") ? l.into.at("Fight") : 0, 0);
  EXPECT_GT(l.into.count("TakeCover") ? l.into.at("TakeCover") : 0, 0);
  EXPECT_FALSE(l.waited.empty()) << "a following bot waits (posture 2)";
  bool went = false;
  for (uint64_t p : l.waited) went |= l.flanked.contains(p);
  EXPECT_TRUE(went) << "and then flanks";
  for (uint64_t p : l.waited) EXPECT_EQ(p % 2, 1u) << "only odd players flank without a watch record";
  EXPECT_EQ(l.keeps, 0) << "a bot that keeps its kind prints nothing";
  EXPECT_EQ(l.me, 0) << "player 999 is no bot";
  for (const auto& [kind, n] : l.into) std::printf("%s %d\n", kind.c_str(), n);
}

// A blast from out of sight takes most of a walking bot's health: with no enemy to fight it retreats. Ten
// seconds in, the squads' drivers and riders already sit in the cars by their bases (a bot in a vehicle keeps
// GoToGoal), so the blast hits the first bot still on foot.
TEST(MovesTraces, ABotHurtByAnUnseenBlastRetreats) {
  switches_on();
  auto game = team_game(16);
  sim::Sim& s = *game;
  for (int i = 0; i < 10 * 30; ++i) sim::tick(s);
  std::optional<uint64_t> hurt;
  for (uint64_t r = 0; r < s.players.size() && !hurt; ++r) {
    const sim::Player& p = s.players[sim::PlayerRow(r)];
    if (p.is_bot && p.in_play && p.soldier && !s.control_objects[*p.soldier].in_vehicle) hurt = r;
  }
  ASSERT_TRUE(hurt);
  const sim::ObjectRow soldier = *s.players[sim::PlayerRow(*hurt)].soldier;
  const sim::ControlObject& o = s.control_objects[soldier];
  ASSERT_TRUE(o.armour);
  s.queued_damage.push_back(
      sim::QueuedDamage{.target = soldier, .amount = o.armour->hit_points * 0.8f, .cause = damage::CAUSE_SPLASH});
  testing::internal::CaptureStderr();
  for (int i = 0; i < 60; ++i) sim::tick(s);
  const std::string printed = testing::internal::GetCapturedStderr();
  const std::string mine = fmt::format(" p={} ", *hurt);
  bool retreated = false;
  std::istringstream in(printed);
  std::string line;
  while (std::getline(in, line)) {
    retreated |= line.rfind("action", 0) == 0 && line.find(mine) != std::string::npos &&
                 line.find("-> Retreat ") != std::string::npos;
  }
  EXPECT_TRUE(retreated) << printed;
}

TEST(MovesTraces, TwoRunsOfThreeThousandTicksPrintTheSameLines) {
  switches_on();
  std::string lines[2], games[2];
  for (int run = 0; run < 2; ++run) {
    auto game = team_game(16);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3000; ++i) sim::tick(*game);
    lines[run] = testing::internal::GetCapturedStderr();
    games[run] = moves_test::digest(*game);
  }
  EXPECT_NE(lines[0].find("action t="), std::string::npos);
  EXPECT_EQ(lines[0], lines[1]);
  EXPECT_EQ(games[0], games[1]);
}

}  // namespace
