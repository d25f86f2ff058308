// Firing through the tick on the demo level: a human player's soldier, spawned by the spawn pass and armed with
// his kit, holds the fire key as a client sends it; his shots leave as projectiles at the rate of fire.
#include <gtest/gtest.h>

#include <vector>

#include "game/entry/entry.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_level.h"
#include "replica/capture.h"
#include "sim/bot_controller.h"
#include "sim/sim.h"
#include "weapons/damage.h"

namespace sim {
namespace {

// A conquest round with one human in play; his soldier's row.
std::optional<ObjectRow> human_in_play(Sim& sim, PlayerRow& row) {
  sim.round_running = true;
  start_round(sim);
  row = players::join(sim, Side::One);  // side 1 deals its assault kit first
  for (int t = 0; t < 300 && !(sim.players[row].in_play && sim.players[row].soldier); ++t) tick(sim);
  return sim.players[row].in_play ? sim.players[row].soldier : std::nullopt;
}

TEST(DemoFiring, AHumanHoldingFireShootsHisKitsGunAtItsRateOfFire) {
  Sim sim = Sim::create(gamemaker::demo_level_or_stop(), 1.0 / 30);
  PlayerRow player{0};
  const std::optional<ObjectRow> soldier = human_in_play(sim, player);
  ASSERT_TRUE(soldier);
  ASSERT_TRUE(sim.control_objects[*soldier].soldier_anim->active_weapon) << "the spawn armed him";
  const std::string gun = sim.control_objects[*soldier].soldier_anim->active_weapon->tmpl->name;
  const float rate = sim.control_objects[*soldier].soldier_anim->active_weapon->tmpl->rate_of_fire;
  const size_t before = sim.spawn_log.entries.size();
  const std::vector<ControlInput> fire = {{.input = 8, .value = 1.0f}};
  const int ticks = 60;
  for (int t = 0; t < ticks; ++t) {
    replica::apply_inputs(sim, player.value, fire);
    tick(sim);
  }
  std::vector<uint64_t> at;
  for (size_t i = before; i < sim.spawn_log.entries.size(); ++i) {
    const SpawnLogEntry& e = sim.spawn_log.entries[i];
    if (e.source != *soldier) continue;
    at.push_back(e.tick);
    EXPECT_TRUE(e.projectile) << e.template_name << " makes a projectile";
  }
  ASSERT_GE(at.size(), 2u) << gun;
  // One shot per fire interval, the first at the first press.
  const double interval_ticks = 30.0 / rate;
  for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(static_cast<double>(at[i] - at[i - 1]), interval_ticks, 1.0);
  EXPECT_NEAR(static_cast<double>(at.size()), ticks / interval_ticks, 2.0);
}

// A kit dropped for another carries its weapon states away, rounds spent and all, and picking it up again gives
// them back in kit order.
TEST(DemoFiring, AKitDroppedAndPickedUpCarriesItsWeaponStates) {
  Sim sim = Sim::create(gamemaker::demo_level_or_stop(), 1.0 / 30);
  PlayerRow player{0};
  const std::optional<ObjectRow> soldier = human_in_play(sim, player);
  ASSERT_TRUE(soldier);
  const PlayerRow other = players::join(sim, Side::One);
  for (int t = 0; t < 300 && !(sim.players[other].in_play && sim.players[other].soldier); ++t) tick(sim);
  ASSERT_TRUE(sim.players[other].soldier);
  const ObjectRow fallen = *sim.players[other].soldier;
  auto anim = [&]() -> SoldierAnim& { return *sim.control_objects[*soldier].soldier_anim; };
  auto press = [&](std::vector<ControlInput> inputs, int ticks) {
    for (int t = 0; t < ticks; ++t) {
      replica::apply_inputs(sim, player.value, inputs);
      tick(sim);
    }
  };
  // Three rounds, then the hands come free.
  press({{.input = 8, .value = 1.0f}}, 7);
  press({}, 30);
  ASSERT_TRUE(anim().active_weapon);
  const std::string gun = anim().active_weapon->tmpl->name;
  const int32_t left = anim().active_weapon->magazines.front();
  ASSERT_EQ(left, anim().active_weapon->tmpl->mag_size - 3);
  const std::optional<PlacedRow> own = anim().kit_object;
  ASSERT_TRUE(own);

  // The other soldier dies; his kit lies where he fell (he keeps his own weapons). Beside it the drop key takes it.
  sim.control_objects[fallen].mover.body.position = sim.control_objects[*soldier].mover.body.position + Vec3{20, 0, 0};
  const std::optional<PlacedRow> lying = sim.control_objects[fallen].soldier_anim->kit_object;
  ASSERT_TRUE(lying);
  damage::damage_soldier(sim, fallen, 1000.0f, 0);
  tick(sim);
  sim.control_objects[*soldier].mover.body.position = sim.placed_objects[*lying].position + Vec3{0.5f, 0, 0};
  press({{.input = entry::INPUT_DROP, .value = 1.0f}}, 1);
  ASSERT_EQ(anim().kit_object, lying);
  EXPECT_FALSE(anim().active_weapon) << "the dead man's kit came without weapons";
  ASSERT_FALSE(sim.placed_objects[*own].weapons.empty()) << "his own kit took his weapons";
  EXPECT_EQ(sim.placed_objects[*own].weapons.front().tmpl->name, gun);

  // Two seconds later he takes his own kit back: the same gun, the rounds he left in it.
  sim.control_objects[*soldier].mover.body.position = sim.placed_objects[*own].position + Vec3{0.5f, 0, 0};
  press({}, 61);
  sim.control_objects[*soldier].mover.body.position = sim.placed_objects[*own].position + Vec3{0.5f, 0, 0};
  press({{.input = entry::INPUT_DROP, .value = 1.0f}}, 1);
  ASSERT_EQ(anim().kit_object, own);
  ASSERT_TRUE(anim().active_weapon);
  EXPECT_EQ(anim().active_weapon->tmpl->name, gun);
  EXPECT_EQ(anim().active_weapon->magazines.front(), left);
  EXPECT_EQ(anim().item_name, gun) << "raised again";
  EXPECT_TRUE(sim.placed_objects[*own].weapons.empty());
}

}  // namespace
}  // namespace sim
