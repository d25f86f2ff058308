// The demo game's kits and guns as the game reads them: each kit's firearms in kit order with the settings that
// make it what it is, and the Spitfire's four wing guns, fired by the pilot through the tick, taking one round of
// the belt per blast.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "game/entry/entry.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_supplies.h"
#include "gamemaker/demo_vehicles.h"
#include "gamemaker/demo_weapons.h"
#include "gamemaker/soldier_anims.h"
#include "physics/anim/raise_weapon.h"
#include "physics/anim/soldier_motion.h"
#include "replica/capture.h"
#include "sim/bot_controller.h"
#include "sim/create/object_factory.h"
#include "sim/spawn.h"
#include "support/demo_game_suite.h"
#include "weapons/soldier/weapons.h"

namespace {

using firearms::FirearmTemplate;

// Gives each test the conquest level freshly loaded. Some tests only read templates out of its
// registry, others build a Sim on it and run that.
class DemoWeapons : public sim::testing::DemoGameSuite {
 protected:
  // A failed assertion in SetUp makes gtest skip the test body, so the tests can dereference
  // level_ without checking it again.
  void SetUp() override {
    level_ = load("conquest");
    ASSERT_TRUE(level_);
  }
  // Owned by the fixture, so it outlives the Sim that a test body creates from it as a local.
  std::unique_ptr<sim::Level> level_;
};

// One kit and the firearm names expected of it. The lists are compared as whole vectors, so a
// missing, extra or reordered firearm fails the case.
struct KitCase {
  std::string_view kit;
  std::vector<std::string> weapons;  // in kit order
};

// One firearm template and a predicate over its settings. The text in what plays no part in the
// check; it is only printed when the predicate returns false.
struct WeaponCase {
  std::string_view name;
  std::string what;
  std::function<bool(const FirearmTemplate&)> holds;
};

// Checks two things apart: first which firearms each kit lists, then the settings of single
// templates looked up by name, whether or not a kit above carries them.
TEST_F(DemoWeapons, KitsCarryTheirFirearmsInKitOrder) {
  const KitCase cases[] = {
      {gamemaker::DEMO_KIT_MEDIC, {"Walther", "Medpack", "StickGrenade"}},
      {gamemaker::DEMO_KIT_SCOUT, {"K98_Scoped", "Walther", "Binoculars"}},
      {gamemaker::DEMO_KIT_ENGINEER, {"Walther", "RepairPack", "ExpPack", "Detonator", "LandMine"}},
      {gamemaker::DEMO_KIT_US_ASSAULT, {"Thompson", "StickGrenade"}},
      {gamemaker::DEMO_KIT_US_MEDIC, {"Thompson", "Medpack"}},
      {gamemaker::DEMO_KIT_US_SCOUT, {"Springfield", "Binoculars"}},
      {gamemaker::DEMO_KIT_US_RIFLEMAN, {"M1_Carbine", "StickGrenade"}},
  };
  for (const KitCase& c : cases) {
    std::vector<std::string> names;
    for (const FirearmTemplate& t : soldier::kit_firearms(*level_, c.kit)) names.push_back(t.name);
    EXPECT_EQ(names, c.weapons) << c.kit;
  }
  const WeaponCase weapons[] = {
      {gamemaker::DEMO_RIFLE, "tracers and hand deviation",
       [](const FirearmTemplate& t) {
         // The tracer and the deviation are optional, so each is tested before it is read; a
         // template lacking either gives false instead of a bad dereference.
         return t.tracer && t.tracer->tracer_template == gamemaker::DEMO_RIFLE_TRACER && t.deviation &&
                t.deviation->dev_mod[2] == 0.25f && t.recoil_mode == 1 && t.zoom_fov == 0.25f;
       }},
      {gamemaker::DEMO_US_RIFLE, "a scoped rifle in the main slot",
       [](const FirearmTemplate& t) { return t.item_index == 3 && t.zoom_fov == 0.25f && t.recoil_mode == 1; }},
      {gamemaker::DEMO_US_CARBINE, "fires once per press from the main slot",
       [](const FirearmTemplate& t) { return t.item_index == 3 && t.fire_once && t.mag_size == 15; }},
      {gamemaker::DEMO_SMG, "32 rounds a magazine, from the main slot",
       [](const FirearmTemplate& t) { return t.item_index == 3 && t.mag_size == 32 && t.mag_count == 5; }},
      {gamemaker::DEMO_US_SMG, "30 rounds a magazine, from the main slot",
       [](const FirearmTemplate& t) { return t.item_index == 3 && t.mag_size == 30 && t.mag_count == 5; }},
      {gamemaker::DEMO_PISTOL, "fires once per press", [](const FirearmTemplate& t) { return t.fire_once; }},
      {gamemaker::DEMO_GRENADE, "a charge weapon",
       [](const FirearmTemplate& t) { return t.velocity_from_heat && t.heat_per_shot == 0.1f; }},
      {gamemaker::DEMO_MEDPACK, "a charge pack", [](const FirearmTemplate& t) { return t.mag_type == 1; }},
      {gamemaker::DEMO_REPAIRPACK, "a charge pack", [](const FirearmTemplate& t) { return t.mag_type == 1; }},
      {gamemaker::DEMO_EXPPACK, "three charges of ammunition 4",
       [](const FirearmTemplate& t) { return t.mag_count == 3 && t.ammo_type == 4; }},
      {gamemaker::DEMO_DETONATOR, "item 11", [](const FirearmTemplate& t) { return t.item_index == 11; }},
      {gamemaker::DEMO_MINE, "item 7, ammunition 5",
       [](const FirearmTemplate& t) { return t.item_index == 7 && t.ammo_type == 5; }},
      {gamemaker::DEMO_BINOCULARS, "a strike", [](const FirearmTemplate& t) { return t.mag_type == 2; }},
      {gamemaker::DEMO_PLANE_GUNS, "four guns, one round a blast",
       [](const FirearmTemplate& t) { return t.blast_ammo_count && t.positions.size() == 4 && !t.asynchronous; }},
  };
  // An unreadable template ends the test, since the predicate needs its value, while a wrong
  // setting is only recorded and the remaining cases still run.
  for (const WeaponCase& w : weapons) {
    const auto t = firearms::read_template(level_->registry, w.name);
    ASSERT_TRUE(t) << w.name;
    EXPECT_TRUE(w.holds(*t)) << w.name << ": " << w.what;
  }
}

TEST_F(DemoWeapons, ThePilotsBlastFiresFourGunsForOneRound) {
  sim::Sim sim = sim::Sim::create(*level_, 1.0 / 30);
  sim::start_round(sim);
  const sim::PlayerRow p = players::add_player(sim, sim::Side::One, false);
  // Waits for the player to come into play, for at most 200 ticks, about 6.7 s at 30 ticks a
  // second. His soldier is needed below to take the seat.
  for (int i = 0; i < 200 && !sim.players[p].in_play; ++i) sim::tick(sim);
  ASSERT_TRUE(sim.players[p].in_play);
  const auto made = create::create_object(sim, gamemaker::DEMO_PLANE, {256, 120, 256}, sim::IDENTITY3);
  ASSERT_TRUE(made && std::holds_alternative<sim::ObjectRow>(*made));
  const sim::ObjectRow plane = std::get<sim::ObjectRow>(*made);
  // The four guns are firing positions of one mounted weapon, so they share the single magazine
  // checked at the end.
  ASSERT_EQ(sim.control_objects[plane].mounted_weapons.size(), 1u);
  entry::enter_seat(sim, *sim.players[p].soldier, plane, 0);
  // Marks the end of the spawn log before firing, so that earlier entries are not counted.
  const size_t from = sim.spawn_log.entries.size();
  const sim::ControlInput fire{.input = 8, .value = 1};
  for (int i = 0; i < 10; ++i) {
    // The input is applied again before each tick, so the trigger is down throughout the ten
    // ticks.
    replica::apply_inputs(sim, p.value, std::span(&fire, 1));
    sim::tick(sim);
  }
  std::vector<uint64_t> ticks;
  for (size_t i = from; i < sim.spawn_log.entries.size(); ++i) {
    const sim::SpawnLogEntry& e = sim.spawn_log.entries[i];
    if (e.source == plane) ticks.push_back(e.tick);
  }
  // 15 blasts a second: one every second tick, four projectiles each.
  ASSERT_EQ(ticks.size(), 20u);
  // The count asserted above is a multiple of four, which keeps i + 3 in range. With blasts two
  // ticks apart, the first entries of the groups read like 0, 2, 4, 6, 8 from the first blast.
  for (size_t i = 0; i < ticks.size(); i += 4) {
    EXPECT_EQ(ticks[i], ticks[i + 3]) << "a blast at one tick";
    if (i > 0) {
      EXPECT_EQ(ticks[i] - ticks[i - 4], 2u);
    }
  }
  // Ten ticks hold five blasts, each costing one round: 30 - 5 = 25. Were a round taken for each
  // projectile, 20 would go and 10 remain.
  EXPECT_EQ(sim.control_objects[plane].mounted_weapons[0].weapon.magazines[0], 30 - 5);
}

// Arming a soldier raises his gun: the upper body plays the stance's raise state of that item, then aims again;
// a kit picked up raises its gun again even though it has the same name.
TEST_F(DemoWeapons, ANewlyHeldGunIsRaised) {
  sim::Sim sim = sim::Sim::create(*level_, 1.0 / 30);
  const auto row = sim::spawn_control_object(sim, gamemaker::DEMO_SOLDIER_1, {100, 40, 100}, {0, 0, 0});
  ASSERT_TRUE(row);
  sim::SoldierAnim& s = *sim.control_objects[*row].soldier_anim;
  // Looks the state up at each call, so it follows the changes made through s; an empty name means
  // the upper body has no state.
  auto upper = [&] { return s.upper.state ? anim::state(*s.machine, *s.upper.state).name : std::string(); };
  ASSERT_TRUE(soldier::update(sim, *row, soldier::kit_firearms(*level_, gamemaker::DEMO_KIT), std::nullopt));
  EXPECT_EQ(s.item_name, "MP40");
  EXPECT_EQ(upper(), gamemaker::DEMO_RAISE_STAND);
  // Steps only the aiming animation, for 2 s, without running the game tick.
  for (int i = 0; i < 60; ++i) anim::aim(s, 1.0f / 30);
  EXPECT_EQ(upper(), "Ub_StandAim") << "raised, he aims";
  // The soldier's own weapons are taken from him and handed straight back, so the item name stays
  // the same and only the entering of the kit can cause the new raise.
  soldier::enter_kit(sim, *row, soldier::take_weapons(sim, *row));
  EXPECT_EQ(upper(), gamemaker::DEMO_RAISE_STAND) << "a picked-up kit raises its gun again";
  // Lets the second raise finish first; otherwise the state left over from it would hide whether
  // the next call started another.
  for (int i = 0; i < 60; ++i) anim::aim(s, 1.0f / 30);
  anim::raise_weapon(s, "MP40");
  EXPECT_EQ(upper(), "Ub_StandAim") << "the same item held: nothing to raise";
}

}  // namespace
