// Sappers lay their mines on their flag route: sixteen lone bots made by `--bots 16` through server::new_game and
// sim::tick. Seen from the game's tables: the mines side 1 lays and how far they lie from the village, whose route
// from base 2 the sapper mines 40 to 85 m out, four spots across it. From the base's own spawn the same route lies
// some 1200 m away, beyond what a sapper on foot walks before he gives up at 140 s: side 1's mine carrier either
// stands at the village's spawn point before his life's first tick (as he would when his side holds the village),
// or boards a jeep left by him at his base and drives to his first spot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <vector>

#include "base/unicode.h"
#include "bots/attach/attach.h"
#include "bots/individual/life.h"
#include "bots/individual/sapper.h"
#include "game/tick/tick.h"
#include "server/game.h"
#include "sim/create/object_factory.h"
#include "support/bot_demo.h"

namespace {

constexpr uint64_t TICKS_PER_S = 30;

float flat(sim::Vec3 a, sim::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

std::optional<sim::Side> side_of(const sim::Sim& s, sim::ObjectRow soldier) {
  for (const sim::Player& p : s.players) {
    if (p.soldier && *p.soldier == soldier) return p.team;
  }
  return std::nullopt;
}

bool carries_mines(const sim::ControlObject& o) {
  if (!o.soldier_anim) return false;
  const auto named = [](const firearms::WeaponState& w) { return w.tmpl && base::ascii_iequals(w.tmpl->name, "landmine"); };
  if (o.soldier_anim->active_weapon && named(*o.soldier_anim->active_weapon)) return true;
  for (const firearms::WeaponState& w : o.soldier_anim->carried_weapons) {
    if (named(w)) return true;
  }
  return false;
}

struct MineGame {
  sim::Sim s;
  sim::Vec3 village{};                 // the neutral point
  std::optional<sim::ObjectRow> sapper;  // side 1's mine carrier
  sim::PlayerRow player{};
  std::set<uint64_t> seen;             // mine rows looked at
  std::vector<sim::Vec3> mines;        // side 1's
};

// The game until side 1's mine carrier is in play (a soldier is spawned at the end of a tick; his life starts at
// the next).
MineGame mine_game() {
  bot_api::set_team_bots(false);
  MineGame g{.s = server::new_game(bot_demo::level(), 16)};
  bot_api::set_team_bots(true);
  sim::Sim& s = g.s;
  s.start_countdown = 0;
  s.round_running = true;
  bool found = false;
  for (const sim::ControlPointState& c : s.conquest->control_points) {
    if (c.team == sim::Side::None && (!found || c.position.x < g.village.x)) g.village = c.position;
    found = found || c.team == sim::Side::None;
  }
  EXPECT_TRUE(found) << "the level has a neutral point";
  for (uint64_t t = 0; t < 10 * TICKS_PER_S && !g.sapper; ++t) {
    sim::tick(s, false);
    for (uint64_t r = 0; r < s.players.size(); ++r) {
      const sim::Player& p = s.players[sim::PlayerRow(r)];
      if (!p.is_bot || p.team != sim::Side::One || !p.soldier || !s.control_objects.contains(*p.soldier)) continue;
      if (!carries_mines(s.control_objects[*p.soldier])) continue;
      g.sapper = *p.soldier;
      g.player = sim::PlayerRow(r);
    }
  }
  EXPECT_TRUE(g.sapper) << "side 1 has a mine carrier";
  return g;
}

// One tick, then side 1's new mines.
void tick_and_look(MineGame& g) {
  sim::tick(g.s, false);
  for (uint64_t r = 0; r < g.s.projectiles.size(); ++r) {
    const sim::Projectile& m = g.s.projectiles[sim::ProjectileRow(r)];
    if (!m.projectile_template || !m.owner || g.seen.contains(r)) continue;
    if (!base::ascii_iequals(m.projectile_template->name, "LandmineProjectile")) continue;
    g.seen.insert(r);
    if (side_of(g.s, *m.owner) == sim::Side::One) g.mines.push_back(m.position);
  }
}

void expect_four_on_the_route(const MineGame& g) {
  for (const sim::Vec3& m : g.mines) {
    std::fprintf(stderr, "side 1's mine at (%.0f, %.0f), %.0f m from the village\n", m.x, m.z, flat(m, g.village));
  }
  EXPECT_EQ(g.mines.size(), 4u) << "the four spots of its plan, each mine the next in its hand";
  for (const sim::Vec3& m : g.mines) EXPECT_LT(flat(m, g.village), 100.0f) << "on the village's route";
}

TEST(BotsMineGame, ASapperThatStartsWithinReachOfItsFlagRouteLaysItsFourMinesThere) {
  MineGame g = mine_game();
  ASSERT_TRUE(g.sapper);
  std::optional<sim::Vec3> village_spawn;
  for (const auto& [id, group] : g.s.conquest->spawn_groups) {
    for (const sim::SpawnPoint& p : group.spawn_points) {
      if (flat(p.position, g.village) < 40.0f) village_spawn = p.position;
    }
  }
  ASSERT_TRUE(village_spawn);
  g.s.control_objects[*g.sapper].mover.body.position = *village_spawn + sim::Vec3{0, 1, 0};
  for (uint64_t t = 0; t < 120 * TICKS_PER_S; ++t) tick_and_look(g);
  expect_four_on_the_route(g);
}

// The carrier's spots lie 85 m from the village (his player row), on base 2's side of it: a driver who went for
// the village's flag would stop there, more than the vehicle stop's 70 m from them, and sit in his jeep.
TEST(BotsMineGame, ASapperFarFromItsFlagRouteDrivesAJeepToItsFirstSpotAndLaysItsMinesThere) {
  MineGame g = mine_game();
  ASSERT_TRUE(g.sapper);
  const auto life_of = [&]() -> const life::Life* {
    const auto it = g.s.controllers.find(g.player);
    return it == g.s.controllers.end() ? nullptr : dynamic_cast<const life::Life*>(it->second.get());
  };
  // Until his plan has its spots and his next vehicle choice is a second away; then a jeep beside him, its
  // driver's door (on its left) at his side, for him to choose.
  for (uint64_t t = 0; t < 60 * TICKS_PER_S; ++t) {
    const life::Life* l = life_of();
    if (l && l->sapper.phase == sapper::Phase::LayMines && !l->sapper.data.spots.empty() && l->vehicle.retry_set &&
        g.s.time >= l->vehicle.retry_at - 1.0) {
      break;
    }
    tick_and_look(g);
  }
  const life::Life* l = life_of();
  ASSERT_TRUE(l && l->sapper.phase == sapper::Phase::LayMines) << "side 1's carrier plans flag-route mines";
  const sapper::GroundPoint first = l->sapper.data.spots.front();
  const sim::Vec3 at = g.s.control_objects[*g.sapper].mover.body.position;
  ASSERT_GT(std::hypot(first[0] - at.x, first[1] - at.z), 500.0f) << "far enough to ride";
  ASSERT_GT(std::hypot(first[0] - g.village.x, first[1] - g.village.z), 70.0f);
  auto made = create::create_object(g.s, "Willys", at + sim::Vec3{2.5f, 0.5f, 0}, sim::Mat3{1, 0, 0, 0, 1, 0, 0, 0, 1});
  ASSERT_TRUE(made);
  const sim::ObjectRow jeep = std::get<sim::ObjectRow>(*made);
  bool rode = false;
  for (uint64_t t = 0; t < 200 * TICKS_PER_S && g.mines.size() < 4; ++t) {
    tick_and_look(g);
    rode = rode || g.s.control_objects[*g.sapper].in_vehicle == jeep;
  }
  EXPECT_TRUE(rode) << "he boards the jeep";
  expect_four_on_the_route(g);
}

}  // namespace
