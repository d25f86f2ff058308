// The fire trace switched on, with the chosen player "+7": the switches are read once a process, so these tests run
// in their own program with both set before the first read. Every bot's life prints its summary when the game
// ends, and only player 7's recorder writes the per-tick line.
#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "bots/individual/fight.h"
#include "bots/individual/fire_trace.h"
#include "game/entry/entry.h"
#include "sim/create/object_factory.h"
#include "game/tick/tick.h"
#include "server/game_fixture.h"
#include "sim/env_switches.h"
#include "support/test_os.h"
#include "../fire_game.h"

namespace {

void switch_on() {
  test_os::set_env("CORVALISK_FIRE_TRACE", "0");  // present is on, whatever the value
  test_os::set_env("CORVALISK_BOTS_ME", "+7");
  ASSERT_TRUE(sim::env_switches().fire_trace);
  ASSERT_EQ(sim::env_switches().bots_me, 7u);
}

size_t count_of(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

TEST(FireMe, OnlyTheChosenPlayersRecorderWritesTheTickLine) {
  switch_on();
  std::vector<std::pair<sim::Side, uint64_t>> joins(8, {sim::Side::One, 0});
  joins[1] = {sim::Side::Two, 2};
  fire_test::Game g(joins);
  for (uint64_t chosen : {7u, 3u}) {
    sim::BotView view = g.view(chosen == 7 ? 7 : 3);
    g.soldier(1).mover.body.position = view.position + fire_test::Vec3{20, 0, 0};
    view.view_cache.filled = false;
    testing::internal::CaptureStderr();
    {
      life::Fighter f = life::new_fighter(5, g.players[chosen]);
      ASSERT_TRUE(f.recorder);
      std::vector<sim::ControlInput> out;
      for (int i = 0; i < 3; ++i) {
        life::fight(f, view, out);
        life::observe(f, view, "fight", out);
        view.time += 1.0 / 30;
      }
    }
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(text, "fireme "), chosen == 7 ? 3u : 0u) << text;
    EXPECT_EQ(count_of(text, "firelife "), 1u);
    if (chosen == 7) {
      EXPECT_NE(text.find("fireme seed=5 team=1 p=7 t="), std::string::npos) << text;
    }
  }
}

TEST(FireMe, TheTickLineNamesTheTargetsSeatAndTheRiders) {
  switch_on();
  std::vector<std::pair<sim::Side, uint64_t>> joins(8, {sim::Side::One, 0});
  joins[1] = {sim::Side::Two, 2};
  fire_test::Game g(joins);
  sim::BotView view = g.view(7);
  auto made = create::create_object(g.sim, "Stuka", view.position + fire_test::Vec3{25, 1, 0},
                                    sim::Mat3{1, 0, 0, 0, 1, 0, 0, 0, 1});
  ASSERT_TRUE(made);
  entry::enter_seat(g.sim, *g.sim.players[g.players[1]].soldier, std::get<sim::ObjectRow>(*made), 0);
  view.view_cache.filled = false;
  life::FireState state;
  state.has_target = true;
  state.target_row = g.players[1];
  state.target_distance = 25;
  state.reason = life::reason::AIM;
  testing::internal::CaptureStderr();
  {
    fire_trace::FireRecorder r(5, g.players[7].value);
    fire_trace::decide_fire(r, view, "bots", state, "fight", 150, {});
  }
  const std::string text = testing::internal::GetCapturedStderr();
  const size_t end = text.find('\n');
  ASSERT_NE(end, std::string::npos);
  const std::string line = text.substr(0, end + 1);
  EXPECT_TRUE(line.starts_with(fmt::format("fireme seed=5 team=1 p=7 t={:.2f} seen=1 clear=1 target=Some(1) d=25.0 "
                                           "why=aim aim=(0.0,0.0) fire=false branch=fight pose=0 "
                                           "weapon=Some(\"MP40\") rounds=32",
                                           view.time)))
      << line;
  EXPECT_TRUE(line.ends_with(" in=Stuka seat=0 exposed riders=1:0*\n")) << line;
}

// Kills by bot players, per side, as the game scores them.
std::pair<uint32_t, uint32_t> bot_kills(const sim::Sim& s) {
  std::pair<uint32_t, uint32_t> n{0, 0};
  for (const sim::Player& p : s.players) {
    if (p.is_bot) (p.team == sim::Side::One ? n.first : n.second) += p.kills;
  }
  return n;
}

// Side 2's bots on foot brought next to base 1, where side 1's bots sit in their vehicles: the sides' bases lie
// too far apart for the walk to the village to bring them together within the game's first minutes.
void bring_side_two_to_base_one(sim::Sim& s) {
  float z = 150;
  for (sim::Player& p : s.players) {
    if (!p.is_bot || p.team != sim::Side::Two || !p.soldier) continue;
    sim::ControlObject& o = s.control_objects[*p.soldier];
    if (o.in_vehicle) continue;
    o.mover.body.position = sim::Vec3{390, 25, z};  // abreast, out of each other's line of fire
    z += 25;
  }
}

// The fire trace's lines of a `--bots 8` game of `seconds` (with `meet`, side 2 brought to base 1 after 40 s),
// the lives' summaries written as the game ends; `kills` gets the bots' kills by side, `lives` the bots' lives
// (one each and one more for every death).
std::string traced_game(int seconds = 20, bool meet = false, std::pair<uint32_t, uint32_t>* kills = nullptr,
                        uint32_t* lives = nullptr, size_t bots = 8) {
  testing::internal::CaptureStderr();
  {
    auto game = server::testing::demo_game(bots);
    game->sim.start_countdown = 0;
    game->sim.round_running = true;
    for (int i = 0; i < seconds * 30; ++i) {
      if (meet && i == 40 * 30) bring_side_two_to_base_one(game->sim);
      sim::tick(game->sim);
    }
    if (kills) *kills = bot_kills(game->sim);
    if (lives) {
      *lives = 0;
      for (const sim::Player& p : game->sim.players) *lives += p.is_bot ? 1 + p.deaths : 0;
    }
  }
  // The trace's lines only (the notice of team play comes once a process).
  const std::string all = testing::internal::GetCapturedStderr();
  std::string lines;
  for (size_t at = 0; at < all.size();) {
    const size_t nl = all.find('\n', at);
    const std::string line = all.substr(at, nl == std::string::npos ? std::string::npos : nl + 1 - at);
    if (line.starts_with("fire")) lines += line;
    at = nl == std::string::npos ? all.size() : nl + 1;
  }
  return lines;
}

TEST(FireMe, EveryBotsLifeInTheGamePrintsItsSummaryTheSameInTwoRuns) {
  switch_on();
  const std::string text = traced_game();
  EXPECT_EQ(traced_game(), text);
  EXPECT_EQ(count_of(text, "firelife "), 8u);
  for (size_t at = text.find("fireme "); at != std::string::npos; at = text.find("fireme ", at + 1)) {
    EXPECT_EQ(text.compare(text.find(" p=", at), 5, " p=7 "), 0) << text.substr(at, 80);
  }
}

TEST(FireMe, AFightingGamesLivesTellTheReasonsOfTheirFire) {
  switch_on();
  std::pair<uint32_t, uint32_t> kills;
  uint32_t lives = 0;
  // Sixteen team bots: they ride and walk to the control points, where the sides meet within minutes. The player
  // the trace follows is the process's (7), and he is not always at the front: an engineer may spend the game on
  // his side's half of the island. Games of more bots follow until he fought.
  std::string text;
  size_t bots = 0;
  for (size_t n : {size_t{16}, size_t{18}, size_t{20}}) {
    bots = n;
    text = traced_game(400, false, &kills, &lives, bots);
    if (count_of(text, "fireme ") > 0) break;
  }
  SCOPED_TRACE(std::to_string(bots) + " bots");
  EXPECT_GT(kills.first + kills.second, 0u) << "the bots killed";
  EXPECT_GT(lives, bots) << "some bots died and came back";
  // A team member keeps its life record over its soldier's deaths: one summary a member, written as the game ends.
  EXPECT_EQ(count_of(text, "firelife "), bots);
  std::string summaries;
  for (size_t at = text.find("firelife "); at != std::string::npos; at = text.find("firelife ", at + 1)) {
    summaries += text.substr(at, text.find('\n', at) - at);
  }
  // Which of the aim and trigger waits a short fight shows rests on where the bots meet; the firing tables show
  // each reason, the game the two every fight passes through.
  for (const char* why : {"reaction", "pause"}) {
    EXPECT_NE(summaries.find(fmt::format("\"{}\":", why)), std::string::npos) << why << " in " << summaries;
  }
  EXPECT_GT(count_of(text, "fireme "), 0u);
  for (size_t at = text.find("fireme "); at != std::string::npos; at = text.find("fireme ", at + 1)) {
    EXPECT_EQ(text.compare(text.find(" p=", at), 5, " p=7 "), 0) << text.substr(at, 80);
  }
}

}  // namespace
