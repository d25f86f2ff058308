// The bots attached through the server's game creation, on the shared demo game: the factories of both sides,
// which kind plays by the command line, the notice of team play once per process, no navigation data without bots,
// and the team bots' stand-in controllers walking their soldiers into the free seats nearby, the same in every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bots/api/views.h"
#include "bots/attach/attach.h"
#include "bots/attach/stand_in.h"
#include "content/run_program.h"
#include "game/tick/tick.h"
#include "game_fixture.h"
#include "server/game.h"
#include "sim/segment_queries.h"
#include "support/sim_digest.h"

namespace {

using base::Side;

constexpr size_t BOTS = 8;
constexpr uint64_t NINETY_S = 90 * 30;

using sim_digest::digest;

std::unique_ptr<server::ServerGame> bot_game() {
  auto game = server::testing::demo_game(BOTS);
  game->sim.start_countdown = 0;
  game->sim.round_running = true;
  return game;
}

size_t seated_bots(const sim::Sim& s) {
  size_t n = 0;
  for (const sim::Player& p : s.players) {
    if (!p.is_bot || !p.soldier || !s.control_objects.contains(*p.soldier)) continue;
    const sim::ControlObject& o = s.control_objects[*p.soldier];
    n += !o.removed && o.in_vehicle ? 1 : 0;
  }
  return n;
}

// The vehicles a team bot's life has refused for good (given up on, left as a fixed seat, a sapper's target).
const std::vector<uint64_t>* refused_rows(const sim::Sim& s, sim::PlayerRow player) {
  const auto it = s.controllers.find(player);
  if (it == s.controllers.end()) return nullptr;
  const auto* member = dynamic_cast<const bots::TeamMember*>(it->second.get());
  return member && member->life ? &member->life->vehicle.leave_alone : nullptr;
}

// The bots on foot that a seat still waits for: an object the stand-ins would walk to (not still, not wrecked,
// with a free seat, of no side or the bot's own, within their reach, not one the bot's life refuses for good) that
// stands in the open, in sight of the bot.
std::vector<uint64_t> bots_on_their_way(const sim::Sim& s) {
  std::vector<uint64_t> waiting;
  std::vector<bot_api::SoldierView> objects;
  for (uint64_t r = 0; r < s.players.size(); ++r) {
    const sim::Player& p = s.players[sim::PlayerRow(r)];
    if (!p.is_bot || !p.soldier || !s.control_objects.contains(*p.soldier)) continue;
    const sim::ControlObject& o = s.control_objects[*p.soldier];
    if (o.removed || o.in_vehicle || !o.soldier_anim || o.soldier_anim->dead) continue;
    const sim::BotView view{.player = sim::PlayerRow(r), .team = p.team, .position = o.mover.body.position, .sim = &s};
    bot_api::soldier_views(view, 0, s.control_objects.size(), objects);
    const std::vector<uint64_t>* refused = refused_rows(s, sim::PlayerRow(r));
    for (const bot_api::SoldierView& v : objects) {
      if (v.still || !(v.health > 0) || v.free_seats.empty()) continue;
      if (refused && std::find(refused->begin(), refused->end(), v.row.value) != refused->end()) continue;
      if (v.team != Side::None && v.team != p.team) continue;
      const sim::Vec3 d = v.position - view.position;
      if (!(d.x * d.x + d.y * d.y + d.z * d.z <= bots::STAND_IN_REACH_M * bots::STAND_IN_REACH_M)) continue;
      const sim::Vec3 eye = view.position + sim::Vec3{0, 1.5f, 0};
      if (sim::sight_blocked(s.level, eye, v.position + sim::Vec3{0, 1.5f, 0})) continue;
      waiting.push_back(r);
      break;
    }
  }
  return waiting;
}

TEST(BotAttach, BothSidesGetAFactoryAndNothingElse) {
  for (const bool team : {true, false}) {
    bot_api::set_team_bots(team);
    const sim::Sim s = server::new_game(server::testing::demo_level(), BOTS);
    std::vector<Side> keys;
    for (const auto& [side, factory] : s.factories) keys.push_back(side);
    EXPECT_EQ(keys, (std::vector<Side>{Side::One, Side::Two})) << "team " << team;
  }
  bot_api::set_team_bots(true);
}

TEST(BotAttach, ASecondAttachReplacesBothFactories) {
  sim::Sim s = server::new_game(server::testing::demo_level(), BOTS);
  const sim::ControllerFactory* first = s.factories.at(Side::One).get();
  bot_api::attach_bots(s);
  EXPECT_EQ(s.factories.size(), 2u);
  EXPECT_NE(s.factories.at(Side::One).get(), first);
}

// A factory that notes its own destruction.
struct WatchedFactory final : sim::ControllerFactory {
  bool* gone;
  explicit WatchedFactory(bool* g) : gone(g) {}
  ~WatchedFactory() override { *gone = true; }
  std::unique_ptr<sim::BotController> make_controller(sim::PlayerRow) override { return nullptr; }
};

// The factories an attach finds in the map are destroyed by it at once, both sides', before the game goes on.
TEST(BotAttach, AnAttachDestroysTheFactoriesItReplaces) {
  for (const bool team : {true, false}) {
    bot_api::set_team_bots(team);
    sim::Sim s = server::new_game(server::testing::demo_level(), BOTS);
    bool one_gone = false, two_gone = false;
    s.factories[Side::One] = std::make_unique<WatchedFactory>(&one_gone);
    s.factories[Side::Two] = std::make_unique<WatchedFactory>(&two_gone);
    ASSERT_FALSE(one_gone || two_gone);
    bot_api::attach_bots(s);
    EXPECT_TRUE(one_gone) << "team " << team;
    EXPECT_TRUE(two_gone) << "team " << team;
    ASSERT_EQ(s.factories.size(), 2u);
    EXPECT_EQ(dynamic_cast<WatchedFactory*>(s.factories.at(Side::One).get()), nullptr);
    EXPECT_EQ(dynamic_cast<WatchedFactory*>(s.factories.at(Side::Two).get()), nullptr);
  }
  bot_api::set_team_bots(true);
}

TEST(BotAttach, WithoutBotsNoWorldIsBuiltAndNoCacheRead) {
  gamemaker::TempFolder root;
  const std::filesystem::path game = root.path() / "Battlefield 1942";
  ASSERT_TRUE(gamemaker::make_demo_game(game));
  auto level = sim::load_level(game.string(), gamemaker::DEMO_CHILD_MOD, gamemaker::DEMO_LEVEL, "conquest",
                               [](std::string_view) { return std::optional<std::string>(); });
  ASSERT_TRUE(level);
  sim::Sim s = server::new_game(**level, 0);
  for (int i = 0; i < 30; ++i) sim::tick(s, false);
  EXPECT_TRUE(s.factories.empty());
  EXPECT_FALSE(std::filesystem::exists(root.path() / "cache")) << "no navigation data is loaded or made";
}

// The notice of team play comes once per process however often the bots are attached: a child process of its own
// attaches twice.
TEST(BotAttachDeathTest, TheNoticeOfTeamPlayComesOncePerProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bot_api::set_team_bots(true);
        sim::Sim s = server::new_game(server::testing::demo_level(), 2);
        bot_api::attach_team_bots(s);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^bots 1\\.24\\.0: team bots on both sides\n$");
}

// Which kind plays, by the command line's "--bot-ai": the server program as a child process, one attach each.
TEST(BotAttach, TheCommandLineChoosesTeamOrLoneBots) {
  const std::string game = bot_demo::game_folder().string();
  gamemaker::TempFolder scratch;
  const std::string notice = "bots 1.24.0: team bots on both sides\n";
  struct Case {
    std::vector<std::string> more;
    bool team;
  } cases[] = {
      {{}, true},
      {{"--bot-ai"}, true},
      {{"--bot-ai", "bots"}, true},
      {{"--bot-ai", "bots3:x"}, true},
      {{"--bot-ai", "bots:"}, true},
      {{"--bot-ai", "BOTS"}, false},
      {{"--bot-ai", "botsx"}, false},
      {{"--bot-ai", "bots2"}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{game, "demo_mod", "Demo_Island", "--port", "0", "--seconds", "0", "--bots", "2"};
    args.insert(args.end(), c.more.begin(), c.more.end());
    auto run = content::testing::run_program(SERVER_PROGRAM, args, {}, scratch.path(), scratch.path());
    EXPECT_EQ(run.exit_code, 0) << run.err;
    size_t notices = 0;
    for (size_t at = run.err.find(notice); at != std::string::npos; at = run.err.find(notice, at + 1)) ++notices;
    EXPECT_EQ(notices, c.team ? 1u : 0u) << (c.more.empty() ? "no --bot-ai" : c.more.back()) << ": " << run.err;
  }
}

// Within 90 s every bot whose seat stands in the open within reach sits in it, and most bots sit: the steering
// settles on the entry point instead of weaving round it (and pushing the vehicle away).
// Team bots only: lone bots play their own lives (tests/bots/individual/life).
TEST(BotAttach, StandInsWalkIntoTheFreeSeatsNearby) {
  bot_api::set_team_bots(true);
  auto game = bot_game();
  for (uint64_t t = 0; t < NINETY_S; ++t) server::advance(*game);
  EXPECT_EQ(bots_on_their_way(game->sim), std::vector<uint64_t>{});
  EXPECT_GT(seated_bots(game->sim), BOTS / 2);
}

// A bot's soldier removed, a vehicle at a position that is not a number and the vehicle a bot walks to gone: the
// stand-ins and the game go on.
TEST(BotAttach, RemovedSoldiersNanPositionsAndGoneTargetsStopNothing) {
  auto game = bot_game();
  for (uint64_t t = 0; t < 150; ++t) server::advance(*game);
  sim::Sim& s = game->sim;
  bool removed_soldier = false, nan_vehicle = false, gone_vehicle = false;
  for (const sim::Player& p : s.players) {
    if (!removed_soldier && p.is_bot && p.soldier && !s.control_objects[*p.soldier].in_vehicle) {
      s.control_objects[*p.soldier].removed = true;
      removed_soldier = true;
    }
  }
  for (sim::ControlObject& o : s.control_objects) {
    if (o.seats.empty() || o.removed) continue;
    if (!nan_vehicle) {
      o.mover.body.position.x = std::nanf("");
      nan_vehicle = true;
    } else if (!gone_vehicle) {
      o.removed = true;
      gone_vehicle = true;
    }
  }
  ASSERT_TRUE(removed_soldier && nan_vehicle && gone_vehicle);
  for (uint64_t t = 0; t < 300; ++t) server::advance(*game);
  EXPECT_EQ(s.factories.size(), 2u);
}

TEST(BotAttach, TwoRunsGiveTheSameGame) {
  auto a = bot_game();
  auto b = bot_game();
  for (uint64_t t = 0; t < 900; ++t) {
    server::advance(*a);
    server::advance(*b);
  }
  EXPECT_EQ(digest(a->sim), digest(b->sim));
}

}  // namespace
