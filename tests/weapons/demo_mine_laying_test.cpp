// An engineer lays the demo mine through his keys, as a client's keys lay it: it lies at his feet, near the ground,
// and stays there with its record of placed charges.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_level.h"
#include "gamemaker/demo_weapons.h"
#include "replica/capture.h"
#include "sim/firearms/firearm_template.h"
#include "sim/sim.h"

namespace sim {
namespace {

constexpr uint64_t ENGINEER_KIT = 3;  // side one's fourth kit
constexpr uint64_t MINE_KEY = 20;     // c_PIMenuSelect7: item 7

TEST(DemoMineLaying, AnEngineersMineLiesAtHisFeet) {
  const Level& level = gamemaker::demo_level_or_stop();
  Sim sim = Sim::create(level, 1.0 / 30);
  sim.round_running = true;
  start_round(sim);
  const PlayerRow row = players::join(sim, Side::One);
  // The kit is chosen between joining and the first tick, so it is already set when the loop below
  // spawns his soldier; a choice made after the spawn would come too late for this life.
  sim.players[row].kit = players::clamp_kit(sim, Side::One, ENGINEER_KIT);
  for (int t = 0; t < 300 && !(sim.players[row].in_play && sim.players[row].soldier); ++t) tick(sim);
  ASSERT_TRUE(sim.players[row].soldier);
  const ObjectRow engineer = *sim.players[row].soldier;
  // Sends the same keys again before each tick, so a key stays down for exactly `ticks` ticks; an
  // empty list lets time pass with no key sent.
  const auto hold = [&](std::vector<ControlInput> keys, int ticks) {
    for (int t = 0; t < ticks; ++t) {
      replica::apply_inputs(sim, row.value, keys);
      tick(sim);
    }
  };
  // Looks the weapon up afresh on each call, because the ticks in between change what he holds;
  // empty hands count as no.
  const auto holds_mine = [&] {
    const SoldierAnim& a = *sim.control_objects[engineer].soldier_anim;
    return a.active_weapon && a.active_weapon->tmpl->name == gamemaker::DEMO_MINE;
  };
  // One tick per call, so the key is let go as soon as the mine is in hand; 60 ticks are two
  // seconds.
  for (int t = 0; t < 60 && !holds_mine(); ++t) hold({{.input = MINE_KEY, .value = 1.0f}}, 1);
  ASSERT_TRUE(holds_mine());
  // He comes down (the spawn may drop him from above) and stands.
  const auto height = [&] { return sim.control_objects[engineer].mover.body.position.y; };
  // He counts as standing once ten ticks move him less than 1 cm in height. If he never settles,
  // the loop gives up after 9000 ticks, five minutes of game time.
  for (int t = 0; t < 900; ++t) {
    const float before = height();
    hold({}, 10);
    if (std::fabs(height() - before) < 0.01f) break;
  }
  const Vec3 stands = sim.control_objects[engineer].mover.body.position;
  ASSERT_LT(stands.y, level.world.height_normal(stands.x, stands.z).height_m + 1.5f) << "on the ground";
  hold({}, 10);
  // Fire stops at the first record, since the check below wants exactly one mine.
  for (int t = 0; t < 60 && sim.explosives.empty(); ++t) hold({{.input = firearms::INPUT_FIRE, .value = 1.0f}}, 1);
  ASSERT_EQ(sim.explosives.size(), 1u) << "his mine is on record";
  const ProjectileRow mine = sim.explosives[0].projectiles.at(0);
  const Vec3 laid = sim.projectiles[mine].position;
  // The laid position was copied before this wait of 150 ticks, five seconds, so any creeping or
  // sinking shows as a difference.
  hold({}, 150);
  const Projectile& p = sim.projectiles[mine];
  ASSERT_EQ(p.state, ProjectileState::Flying) << "it lies armed";
  const Vec3 moved = p.position - laid;
  EXPECT_LT(std::sqrt(dot(moved, moved)), 0.01f) << "where it was laid";
  const Vec3 feet = sim.control_objects[engineer].mover.body.position;
  // Only the level distance counts here; the height is judged against the terrain below, from 5 cm
  // under it to 60 cm over it.
  EXPECT_LT(std::hypot(p.position.x - feet.x, p.position.z - feet.z), 1.5f) << "at his feet";
  const float ground = level.world.height_normal(p.position.x, p.position.z).height_m;
  EXPECT_GT(p.position.y, ground - 0.05f) << "above the ground";
  EXPECT_LT(p.position.y, ground + 0.6f) << "near it";
}

}  // namespace
}  // namespace sim
