// The tank's gunner through sim::tick on the demo level: holding the second fire key empties the coaxial gun's
// magazine at its rate of fire from its two barrels in turn, the gun reloads by itself and fires on, and the tick's
// creation log carries the normal and tracer rounds in the weapon's sequence. A firing value of exactly 0.5 on
// either key fires nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "game/entry/entry.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_vehicles.h"
#include "replica/capture.h"
#include "sim/create/object_factory.h"
#include "support/demo_game_suite.h"

namespace {

constexpr uint64_t FIRE = 8;       // c_PIFire: the cannon
constexpr uint64_t ALT_FIRE = 23;  // c_PIAltFire: the coaxial gun

using sim::ObjectRow;

class MountedWeapons : public sim::testing::DemoGameSuite {
 protected:
  void SetUp() override {
    level_ = load("conquest");
    ASSERT_TRUE(level_);
    sim_.emplace(sim::Sim::create(*level_, 1.0 / 30));
    sim::start_round(*sim_);
  }

  sim::Sim& sim() { return *sim_; }

  // A tank with a human gunner in the turret's seat.
  std::pair<sim::PlayerRow, ObjectRow> gunner_in_tank() {
    const sim::PlayerRow p = players::add_player(sim(), sim::Side::One, false);
    for (int i = 0; i < 200 && !sim().players[p].in_play; ++i) sim::tick(sim());
    EXPECT_TRUE(sim().players[p].in_play);
    const auto made = create::create_object(sim(), gamemaker::DEMO_TANK, {256, 80, 256}, sim::IDENTITY3);
    EXPECT_TRUE(made && std::holds_alternative<ObjectRow>(*made));
    const ObjectRow tank = std::get<ObjectRow>(*made);
    entry::enter_seat(sim(), *sim().players[p].soldier, tank, 1);
    return {p, tank};
  }

  const firearms::WeaponState& coax(ObjectRow tank) {
    for (const sim::MountedWeapon& w : sim().control_objects[tank].mounted_weapons) {
      if (w.weapon.tmpl->name == gamemaker::DEMO_TANK_COAX) return w.weapon;
    }
    ADD_FAILURE() << "no coaxial gun";
    return sim().control_objects[tank].mounted_weapons.front().weapon;
  }

  // The creation log's entries of the tank since `from`, with the tick each came in.
  std::vector<sim::SpawnLogEntry> shots_of(ObjectRow tank, size_t from) {
    std::vector<sim::SpawnLogEntry> out;
    const auto& entries = sim().spawn_log.entries;
    for (size_t i = from; i < entries.size(); ++i) {
      if (entries[i].source == tank) out.push_back(entries[i]);
    }
    return out;
  }

  std::unique_ptr<sim::Level> level_;
  std::optional<sim::Sim> sim_;
};

TEST_F(MountedWeapons, GunnerHoldingFireEmptiesTheMagazineReloadsAndFiresTracersInTurn) {
  const auto [p, tank] = gunner_in_tank();
  ASSERT_EQ(coax(tank).magazines.size(), 4u);
  const size_t from = sim().spawn_log.entries.size();
  const uint64_t first_tick = sim().tick;
  const sim::ControlInput fire{.input = ALT_FIRE, .value = 1};
  // 20 rounds at 10 a second take 2 s; the reload 1.5 s; then a few more rounds.
  for (int i = 0; i < 60 + 45 + 12; ++i) {
    replica::apply_inputs(sim(), p.value, std::span(&fire, 1));
    sim::tick(sim());
  }
  const auto all = shots_of(tank, from);
  std::vector<sim::SpawnLogEntry> coax_shots;
  for (const auto& e : all) {
    if (e.template_name == gamemaker::DEMO_TANK_COAX_BULLET || e.template_name == gamemaker::DEMO_TANK_COAX_TRACER) {
      coax_shots.push_back(e);
    }
  }
  ASSERT_GT(coax_shots.size(), static_cast<size_t>(gamemaker::DEMO_TANK_COAX_MAG_SIZE));
  // One round every third tick while the magazine lasts.
  for (size_t i = 1; i < static_cast<size_t>(gamemaker::DEMO_TANK_COAX_MAG_SIZE); ++i) {
    EXPECT_EQ(coax_shots[i].tick - coax_shots[i - 1].tick, 3u) << i;
  }
  EXPECT_LT(coax_shots[0].tick - first_tick, 3u);
  // Then the reload: no round for 1.5 s, and the next magazine in the weapon.
  const uint64_t gap = coax_shots[20].tick - coax_shots[19].tick;
  EXPECT_GE(gap, 45u);
  EXPECT_LE(gap, 52u);
  EXPECT_EQ(coax(tank).magazines.size(), 3u);
  // The barrels in turn: the shots start 0.2 m apart across the turret, alternating (the tank settles a little
  // between two rounds).
  for (size_t i = 1; i < 6; ++i) {
    const float dx = coax_shots[i].shot.position.x - coax_shots[i - 1].shot.position.x;
    EXPECT_NEAR(dx, i % 2 ? 0.2f : -0.2f, 0.02f) << i;
  }
  // The tracer sequence of a countdown of 3 × 2 projectiles: four normal rounds, two tracers, and again.
  std::vector<std::string> names;
  for (size_t i = 0; i < 12; ++i) names.push_back(coax_shots[i].template_name);
  const std::string b(gamemaker::DEMO_TANK_COAX_BULLET), t(gamemaker::DEMO_TANK_COAX_TRACER);
  EXPECT_EQ(names, (std::vector<std::string>{b, b, b, b, t, t, b, b, b, b, t, t}));
  // Each round flies forward at the gun's speed, give or take its spread.
  EXPECT_NEAR(coax_shots[0].shot.velocity.z, 600.0f, 15.0f);
}

// The turret's two guns each answer their own key: the fire key the cannon, whose shell leaves at 300 m/s, the
// second fire key the coaxial gun, whose rounds leave at 600 m/s; neither key fires the other's gun.
TEST_F(MountedWeapons, EachKeyFiresItsOwnGunAtItsOwnSpeed) {
  const struct {
    uint64_t input;
    std::vector<std::string_view> rounds;
    float speed;
  } cases[] = {
      {FIRE, {"PanzerIV_Shell"}, 300.0f},
      {ALT_FIRE, {gamemaker::DEMO_TANK_COAX_BULLET, gamemaker::DEMO_TANK_COAX_TRACER}, 600.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    sim_.emplace(sim::Sim::create(*level_, 1.0 / 30));
    sim::start_round(*sim_);
    const auto [p, tank] = gunner_in_tank();
    const size_t from = sim().spawn_log.entries.size();
    const sim::ControlInput fire{.input = c.input, .value = 1};
    for (int i = 0; i < 30; ++i) {
      replica::apply_inputs(sim(), p.value, std::span(&fire, 1));
      sim::tick(sim());
    }
    const auto shots = shots_of(tank, from);
    ASSERT_FALSE(shots.empty());
    for (const sim::SpawnLogEntry& e : shots) {
      const std::string_view name = e.template_name;
      EXPECT_NE(std::find(c.rounds.begin(), c.rounds.end(), name), c.rounds.end()) << name;
      const float speed = std::sqrt(dot(e.shot.velocity, e.shot.velocity));
      EXPECT_NEAR(speed, c.speed, 0.05f * c.speed) << name;
    }
  }
}

TEST_F(MountedWeapons, FiringValueOfOneHalfFiresNothing) {
  const auto [p, tank] = gunner_in_tank();
  const size_t from = sim().spawn_log.entries.size();
  const sim::ControlInput half[] = {{.input = FIRE, .value = 0.5f}, {.input = ALT_FIRE, .value = 0.5f}};
  for (int i = 0; i < 30; ++i) {
    replica::apply_inputs(sim(), p.value, half);
    sim::tick(sim());
  }
  EXPECT_TRUE(shots_of(tank, from).empty());
  EXPECT_EQ(coax(tank).magazines[0], gamemaker::DEMO_TANK_COAX_MAG_SIZE);
}

}  // namespace
