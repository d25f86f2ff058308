// Weapon states made from script templates and driven as the game drives them: fire presses, ticks of 1/30 s,
// reloads, the fire delay, overheating, the switch lock, refills and charge weapons.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sim/firearms/weapon_state.h"
#include "support/script_registry.h"
#include "weapons/firearms/shots.h"

namespace {

using firearms::WeaponEvent;
using firearms::WeaponEventKind;
using firearms::WeaponState;

constexpr float DT = 1.0f / 30.0f;

// One weapon tick's answers as a list.
std::vector<WeaponEvent> tick_events(WeaponState& w) {
  const firearms::WeaponEvents r = firearms::tick(w, DT);
  return {r.begin(), r.end()};
}

WeaponState weapon(const std::string& lines, const char* kind = "FireArms") {
  auto reg = sim::testing::registry_from(std::string("ObjectTemplate.create Projectile Bullet\r\n") +
                                         "ObjectTemplate.create " + kind + " Gun\r\n" +
                                         "ObjectTemplate.projectileTemplate Bullet\r\n" + lines);
  auto t = firearms::read_template(reg, "Gun");
  EXPECT_TRUE(t);
  return firearms::new_weapon(std::make_shared<const firearms::FirearmTemplate>(t.value_or(firearms::FirearmTemplate{})));
}

// A press as the owner makes it: the weapon answers 1 and the owner makes the shot.
int32_t press(WeaponState& w) {
  WeaponEvent e = firearms::handle_input(w, firearms::CODE_FIRE, false);
  if (e.kind == WeaponEventKind::Shot) (void)firearms::firing_positions(w, {.aim_frame = {1, 0, 0, 0, 1, 0, 0, 0, 1}});
  return static_cast<int32_t>(e.kind);
}

TEST(WeaponState, DefaultWeaponTakesTheRoundWhenTheIntervalEnds) {
  WeaponState w = weapon("");
  EXPECT_EQ(w.magazines, (std::vector<int32_t>{30, 30, 30}));
  EXPECT_EQ(w.rounds_left, 90);
  EXPECT_EQ(firearms::total_rounds(w), 90);
  EXPECT_EQ(press(w), 1);
  EXPECT_FLOAT_EQ(w.interval_timer, 0.1f);
  EXPECT_FALSE(w.round_settled);
  (void)firearms::tick(w, DT);
  (void)firearms::tick(w, DT);
  EXPECT_EQ(w.magazines[0], 30);
  (void)firearms::tick(w, DT);
  EXPECT_EQ(w.magazines[0], 29);
  EXPECT_TRUE(w.round_settled);
  EXPECT_EQ(w.interval_timer, 0.0f);
  EXPECT_EQ(w.rounds_left, 89);
}

TEST(WeaponState, ReloadsByMagazineKind) {
  // Three magazines, 12 rounds in the current one: the 12 are dropped with it.
  WeaponState w = weapon("");
  for (int shot = 0; shot < 18; ++shot) {
    ASSERT_EQ(press(w), 1);
    for (int i = 0; i < 3; ++i) (void)firearms::tick(w, DT);
  }
  ASSERT_EQ(w.magazines[0], 12);
  (void)firearms::handle_input(w, firearms::CODE_RELOAD, false);
  EXPECT_EQ(w.reload_timer, 1.0f);
  for (int i = 0; i < 30; ++i) (void)firearms::tick(w, DT);
  EXPECT_EQ(w.magazines, (std::vector<int32_t>{30, 30}));
  EXPECT_TRUE(w.loaded);

  // Unlimited magazines: the one magazine is filled, total rounds is −1 and rounds_left stays 0.
  WeaponState endless = weapon("ObjectTemplate.numOfMag -1\r\n");
  EXPECT_EQ(endless.magazines.size(), 1u);
  EXPECT_EQ(endless.rounds_left, 0);
  ASSERT_EQ(press(endless), 1);
  for (int i = 0; i < 3; ++i) (void)firearms::tick(endless, DT);
  ASSERT_EQ(endless.magazines[0], 29);
  (void)firearms::handle_input(endless, firearms::CODE_RELOAD, false);
  for (int i = 0; i < 31; ++i) (void)firearms::tick(endless, DT);
  EXPECT_EQ(endless.magazines, (std::vector<int32_t>{30}));
  EXPECT_EQ(firearms::total_rounds(endless), -1);
  EXPECT_EQ(endless.rounds_left, 0);

  // An endless magazine never loses a round.
  WeaponState bottomless = weapon("ObjectTemplate.magSize -1\r\n");
  for (int shot = 0; shot < 5; ++shot) {
    ASSERT_EQ(press(bottomless), 1);
    for (int i = 0; i < 3; ++i) (void)firearms::tick(bottomless, DT);
  }
  EXPECT_EQ(bottomless.magazines[0], -1);
  EXPECT_EQ(firearms::total_rounds(bottomless), -1);
}

TEST(WeaponState, DelayedPressFiresOnTheSixteenthTick) {
  WeaponState w = weapon("ObjectTemplate.fireDelay 0.5\r\n");
  EXPECT_EQ(press(w), 1);  // the first press after creation fires at once
  for (int i = 0; i < 3; ++i) (void)firearms::tick(w, DT);
  EXPECT_EQ(press(w), 0);
  EXPECT_TRUE(w.shot_pending);
  int shot_tick = 0;
  for (int i = 1; i <= 20 && shot_tick == 0; ++i) {
    for (const WeaponEvent& e : firearms::tick(w, DT)) {
      if (e.kind == WeaponEventKind::Shot) shot_tick = i;
    }
  }
  EXPECT_EQ(shot_tick, 16);
  EXPECT_FALSE(w.shot_pending);
}

TEST(WeaponState, OverheatedWeaponLocksAndCoolsOnlyWhenFree) {
  WeaponState w = weapon("ObjectTemplate.heatAddWhenFire 0.5\r\nObjectTemplate.coolDownPerSec 3\r\n"
                         "ObjectTemplate.timeDelayOnOverheat 0.2\r\n");
  EXPECT_EQ(press(w), 1);
  EXPECT_EQ(w.heat, 0.5f);
  // While the interval runs the heat does not fall.
  (void)firearms::tick(w, DT);
  EXPECT_EQ(w.heat, 0.5f);
  for (int i = 0; i < 2; ++i) (void)firearms::tick(w, DT);
  EXPECT_EQ(press(w), 1);
  for (int i = 0; i < 3; ++i) (void)firearms::tick(w, DT);
  ASSERT_GT(w.heat, 0.5f);
  while (w.heat < 1.0f) {
    ASSERT_EQ(press(w), 1);
    for (int i = 0; i < 3; ++i) (void)firearms::tick(w, DT);
  }
  EXPECT_EQ(press(w), 0);
  EXPECT_EQ(w.overheat_timer, 0.2f);
  float heat = w.heat;
  (void)firearms::tick(w, DT);
  EXPECT_EQ(w.heat, heat);  // locked: no cooling while the overheat timer runs
  EXPECT_EQ(press(w), 0);   // and presses are refused
  for (int i = 0; i < 6; ++i) (void)firearms::tick(w, DT);
  EXPECT_LE(w.overheat_timer, 0.0f);
  (void)firearms::tick(w, DT);
  EXPECT_LT(w.heat, heat);
}

TEST(WeaponState, SwitchLockIgnoresPressesForJustUnderATenth) {
  WeaponState w = weapon("ObjectTemplate.fireOnce 1\r\n");
  firearms::select(w);
  EXPECT_EQ(press(w), 0);  // locked
  int ticks = 0;
  while (w.switch_lock) {
    (void)firearms::tick(w, DT);
    ++ticks;
  }
  // 3 ticks of 1/30 s in f32 reach 0.09999 but not necessarily 0.1.
  EXPECT_EQ(ticks, 3);
  EXPECT_TRUE(w.fire_held);
  EXPECT_EQ(press(w), 0);  // the press that lasted across the switch does not fire
  (void)firearms::tick(w, DT);  // this tick saw the press: still held
  (void)firearms::tick(w, DT);  // no press in the previous tick: free
  EXPECT_EQ(press(w), 1);
}

TEST(WeaponState, RefillFillsSpareMagazinesInOrder) {
  WeaponState w = weapon("");
  // Empty both spare magazines by reloading through them.
  w = weapon("ObjectTemplate.numOfMag 1\r\n");
  EXPECT_EQ(firearms::refill(w, 5), 5u);  // full: nothing fits
  WeaponState three = weapon("ObjectTemplate.magSize 30\r\nObjectTemplate.numOfMag 3\r\n");
  // Spend the two spare magazines by reloads (each drops the current one).
  for (int r = 0; r < 2; ++r) {
    ASSERT_EQ(press(three), 1);
    for (int i = 0; i < 3; ++i) (void)firearms::tick(three, DT);
    (void)firearms::handle_input(three, firearms::CODE_RELOAD, false);
    for (int i = 0; i < 31; ++i) (void)firearms::tick(three, DT);
  }
  ASSERT_EQ(three.magazines, (std::vector<int32_t>{30}));
  EXPECT_EQ(firearms::refill(three, 50), 0u);
  EXPECT_EQ(three.magazines, (std::vector<int32_t>{30, 30, 20}));
  EXPECT_EQ(firearms::refill(three, 15), 5u);
  EXPECT_EQ(three.magazines, (std::vector<int32_t>{30, 30, 30}));
}

TEST(WeaponState, HugeMagazineCountIsCapped) {
  WeaponState w = weapon("ObjectTemplate.numOfMag 2147483647\r\nObjectTemplate.magSize 1\r\n");
  EXPECT_EQ(w.magazines.size(), static_cast<size_t>(firearms::MAX_MAGAZINES));
  EXPECT_EQ(firearms::total_rounds(w), firearms::MAX_MAGAZINES);
  // Empty every spare: a refill of everything never makes more magazines than the cap.
  for (int r = 0; r < 3; ++r) {
    ASSERT_EQ(press(w), 1);
    for (int i = 0; i < 3; ++i) (void)firearms::tick(w, DT);
    (void)firearms::handle_input(w, firearms::CODE_RELOAD, false);
    for (int i = 0; i < 31; ++i) (void)firearms::tick(w, DT);
  }
  EXPECT_EQ(firearms::refill(w, 0xffffffffu), 0xffffffffu - 3u);
  EXPECT_EQ(w.magazines.size(), static_cast<size_t>(firearms::MAX_MAGAZINES));
}

TEST(WeaponState, ChargeWeaponChargesWhileHeldAndFiresOnRelease) {
  WeaponState w = weapon("ObjectTemplate.velocityDependentOnHeat 1\r\nObjectTemplate.heatAddWhenFire 0.25\r\n"
                         "ObjectTemplate.velocity 100\r\n");
  std::vector<WeaponEvent> events;
  for (int i = 0; i < 6; ++i) {
    (void)firearms::handle_input(w, firearms::CODE_ALT_FIRE, false);
    events = tick_events(w);
    EXPECT_TRUE(events.empty());
  }
  EXPECT_EQ(w.heat, 1.0f);  // capped
  events = tick_events(w);
  EXPECT_EQ(events, (std::vector<WeaponEvent>{{WeaponEventKind::Shot, 0}, {WeaponEventKind::ChargeReleased, 0}}));
  EXPECT_EQ(w.heat_at_shot, 1.0f);
  EXPECT_EQ(w.heat, 0.0f);
  // Two ticks of charge: the shot leaves at half speed.
  for (int i = 0; i < 3; ++i) (void)firearms::tick(w, DT);
  for (int i = 0; i < 2; ++i) {
    (void)firearms::handle_input(w, firearms::CODE_ALT_FIRE, false);
    (void)firearms::tick(w, DT);
  }
  events = tick_events(w);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(w.heat_at_shot, 0.5f);
  auto shots = firearms::firing_positions(w, {.aim_frame = {1, 0, 0, 0, 1, 0, 0, 0, 1}});
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_FLOAT_EQ(shots[0].velocity.z, 50.0f);
}

}  // namespace
