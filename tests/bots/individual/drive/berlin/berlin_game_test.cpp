// The demo island under the name "berlin", whose tuning keeps the sappers silent: sixteen bots made by `--bots 16`
// through server::new_game, lone and then team, four minutes of sim::tick. Seen from the game's tables and the
// bots' lives: on "berlin" no bot lays a mine or places a pack and every sapper stays idle, where the same minutes
// on the demo island's own name see sappers set out. The test prints what it saw.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/unicode.h"
#include "bots/attach/attach.h"
#include "bots/individual/life.h"
#include "bots/team/member.h"
#include "game/tick/tick.h"
#include "gamemaker/level_copy.h"
#include "gamemaker/scripts_writer.h"
#include "server/game.h"
#include "support/bot_demo.h"

namespace {

constexpr uint64_t TICKS_PER_S = 30;
constexpr uint64_t LOOK_EVERY = 10;  // ticks between looks

// The demo island under the name "berlin", loaded once for the program.
const sim::Level& berlin_level() {
  static std::unique_ptr<sim::Level> level = [] {
    bot_demo::level();  // makes the game when the fixture did not
    return bot_demo::load("conquest", gamemaker::DEMO_BERLIN_LEVEL);
  }();
  return *level;
}

// A bot's life: the lone bot's controller is its life, a team member holds one.
const life::Life* life_of(const sim::Sim& s, sim::PlayerRow p) {
  const auto it = s.controllers.find(p);
  if (it == s.controllers.end() || !it->second) return nullptr;
  if (const auto* lone = dynamic_cast<const life::Life*>(it->second.get())) return lone;
  if (const auto* member = dynamic_cast<const bots::TeamMember*>(it->second.get())) return member->life.get();
  return nullptr;
}

struct Seen {
  std::set<std::string> phases;  // sapper phases other than Idle, by name
  uint64_t mines = 0, packs = 0;  // laid and placed by bots
};

void look(const sim::Sim& s, std::set<uint64_t>& counted, Seen& seen) {
  for (uint64_t r = 0; r < s.projectiles.size(); ++r) {
    const sim::Projectile& m = s.projectiles[sim::ProjectileRow(r)];
    if (!m.projectile_template || !m.owner || counted.contains(r)) continue;
    const std::string_view name = m.projectile_template->name;
    const bool mine = base::ascii_iequals(name, "LandmineProjectile");
    const bool pack = base::ascii_iequals(name, "ExpPackProjectile");
    if (!mine && !pack) continue;
    counted.insert(r);
    (mine ? seen.mines : seen.packs) += 1;
  }
  for (uint64_t r = 0; r < s.players.size(); ++r) {
    const sim::PlayerRow p(r);
    if (!s.players[p].is_bot) continue;
    const life::Life* l = life_of(s, p);
    if (l && l->sapper.phase != sapper::Phase::Idle) seen.phases.insert(std::string(sapper::name(l->sapper.phase)));
  }
}

Seen minutes(const sim::Level& level, bool team, double seconds) {
  bot_api::set_team_bots(team);
  sim::Sim s = server::new_game(level, 16);
  bot_api::set_team_bots(true);
  s.start_countdown = 0;
  s.round_running = true;
  Seen seen;
  std::set<uint64_t> counted;
  for (uint64_t t = 0; t < static_cast<uint64_t>(seconds * TICKS_PER_S); ++t) {
    sim::tick(s, false);
    if (t % LOOK_EVERY == 0) look(s, counted, seen);
  }
  std::string phases;
  for (const std::string& p : seen.phases) phases += p + " ";
  std::fprintf(stderr, "%s, %s bots: sapper phases %s; mines laid %llu, packs placed %llu\n",
               level.world.level.c_str(), team ? "team" : "lone", phases.empty() ? "none" : phases.c_str(),
               static_cast<unsigned long long>(seen.mines), static_cast<unsigned long long>(seen.packs));
  return seen;
}

TEST(BerlinGame, TheTuningKeepsEverySapperIdleWithoutAMineOrAPack) {
  for (const bool team : {false, true}) {
    SCOPED_TRACE(team ? "team" : "lone");
    const Seen demo = minutes(bot_demo::level(), team, 240);
    EXPECT_FALSE(demo.phases.empty()) << "on the demo island's own name sappers set out";
    const Seen berlin = minutes(berlin_level(), team, 240);
    EXPECT_TRUE(berlin.phases.empty()) << "every sapper stays idle";
    EXPECT_EQ(berlin.mines, 0u);
    EXPECT_EQ(berlin.packs, 0u);
  }
}

}  // namespace
