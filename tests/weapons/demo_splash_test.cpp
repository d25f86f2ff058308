// A blast's friendly-fire factor on splash, with the players' own soldiers on the demo level: the attacker's
// team-mates (the attacker himself included) take the server's factor of the splash, the other side all of it.
#include <gtest/gtest.h>

#include <optional>

#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_armour.h"
#include "gamemaker/demo_level.h"
#include "sim/settings.h"
#include "sim/sim.h"
#include "weapons/explosion.h"

namespace sim {
namespace {

// The splash the blast 3 m beside `target` queues for him; none when it queues nothing.
std::optional<float> splash_on(Sim& sim, ObjectRow attacker, ObjectRow target) {
  const size_t before = sim.queued_damage.size();
  const Vec3 at = sim.control_objects[target].mover.body.position + Vec3{3, 0, 0};
  damage::explosion(sim,
                    Explosion{.attacker = attacker,
                              .position = at,
                              .radius = gamemaker::SHELL_BLAST_RADIUS_M,
                              .material = static_cast<int32_t>(gamemaker::SHELL_BLAST_MATERIAL),
                              .damage = gamemaker::SHELL_BLAST_DAMAGE,
                              .force = 400},
                    std::nullopt);
  std::optional<float> amount;
  for (size_t i = before; i < sim.queued_damage.size(); ++i) {
    if (sim.queued_damage[i].target == target) amount = sim.queued_damage[i].amount;
  }
  return amount;
}

TEST(DemoSplash, TheAttackersSideTakesTheServersShareOfHisSplash) {
  Sim sim = Sim::create(gamemaker::demo_level_or_stop(), 1.0 / 30);
  sim.round_running = true;
  start_round(sim);
  const PlayerRow one = players::join(sim, Side::One);
  const PlayerRow two = players::join(sim, Side::Two);
  const auto in_play = [&](PlayerRow p) { return sim.players[p].in_play && sim.players[p].soldier.has_value(); };
  for (int t = 0; t < 300 && !(in_play(one) && in_play(two)); ++t) tick(sim);
  ASSERT_TRUE(in_play(one) && in_play(two));
  const ObjectRow own = *sim.players[one].soldier, enemy = *sim.players[two].soldier;

  const std::optional<float> own_full = splash_on(sim, own, own);
  const std::optional<float> enemy_full = splash_on(sim, own, enemy);
  ASSERT_TRUE(own_full && enemy_full);
  ASSERT_GT(*own_full, 0.0f);
  ASSERT_GT(*enemy_full, 0.0f);

  sim.server_settings =
      apply_server_settings(sim.server_settings, "game.serverSoldierFriendlyFireOnSplash 25\r\n");
  const std::optional<float> own_share = splash_on(sim, own, own);
  const std::optional<float> enemy_share = splash_on(sim, own, enemy);
  ASSERT_TRUE(own_share && enemy_share);
  EXPECT_FLOAT_EQ(*own_share, *own_full * 0.25f) << "the attacker is on his own side";
  EXPECT_FLOAT_EQ(*enemy_share, *enemy_full) << "the other side takes all of it";
}

}  // namespace
}  // namespace sim
