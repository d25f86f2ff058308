// A sapper whose flag route lies within its walk lays its mines there, one after another: sixteen lone bots made by
// `--bots 16` through server::new_game, side 1's mine carrier standing at the village's spawn point before its
// life's first tick (as it would when its side holds the village), and two minutes of sim::tick. Seen from the
// game's tables: the mines side 1 lays and how far they lie from the village, whose route from base 2 the sapper
// mines 40 to 85 m out, four spots across it. From the base's own spawn the same route lies some 1200 m away,
// beyond what a sapper on foot walks before it gives up at 140 s.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <vector>

#include "base/unicode.h"
#include "bots/attach/attach.h"
#include "game/tick/tick.h"
#include "server/game.h"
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

TEST(BotsMineGame, ASapperThatStartsWithinReachOfItsFlagRouteLaysItsFourMinesThere) {
  bot_api::set_team_bots(false);
  sim::Sim s = server::new_game(bot_demo::level(), 16);
  bot_api::set_team_bots(true);
  s.start_countdown = 0;
  s.round_running = true;
  // The village: the neutral point; its spawn group's point.
  std::optional<sim::Vec3> village, village_spawn;
  for (const sim::ControlPointState& c : s.conquest->control_points) {
    if (c.team == sim::Side::None && (!village || c.position.x < village->x)) village = c.position;
  }
  ASSERT_TRUE(village);
  for (const auto& [id, group] : s.conquest->spawn_groups) {
    for (const sim::SpawnPoint& p : group.spawn_points) {
      if (flat(p.position, *village) < 40.0f) village_spawn = p.position;
    }
  }
  ASSERT_TRUE(village_spawn);
  // A soldier is spawned at the end of a tick; his life starts at the next.
  std::optional<sim::ObjectRow> sapper;
  for (uint64_t t = 0; t < 10 * TICKS_PER_S && !sapper; ++t) {
    sim::tick(s, false);
    for (const sim::Player& p : s.players) {
      if (!p.is_bot || p.team != sim::Side::One || !p.soldier || !s.control_objects.contains(*p.soldier)) continue;
      if (carries_mines(s.control_objects[*p.soldier])) sapper = *p.soldier;
    }
  }
  ASSERT_TRUE(sapper) << "side 1 has a mine carrier";
  s.control_objects[*sapper].mover.body.position = *village_spawn + sim::Vec3{0, 1, 0};

  std::set<uint64_t> seen;
  std::vector<sim::Vec3> mines;
  for (uint64_t t = 0; t < 120 * TICKS_PER_S; ++t) {
    sim::tick(s, false);
    for (uint64_t r = 0; r < s.projectiles.size(); ++r) {
      const sim::Projectile& m = s.projectiles[sim::ProjectileRow(r)];
      if (!m.projectile_template || !m.owner || seen.contains(r)) continue;
      if (!base::ascii_iequals(m.projectile_template->name, "LandmineProjectile")) continue;
      seen.insert(r);
      if (side_of(s, *m.owner) == sim::Side::One) mines.push_back(m.position);
    }
  }
  for (const sim::Vec3& m : mines) {
    std::fprintf(stderr, "side 1's mine at (%.0f, %.0f), %.0f m from the village\n", m.x, m.z, flat(m, *village));
  }
  EXPECT_EQ(mines.size(), 4u) << "the four spots of its plan, each mine the next in its hand";
  for (const sim::Vec3& m : mines) EXPECT_LT(flat(m, *village), 100.0f) << "on the village's route";
}

}  // namespace
