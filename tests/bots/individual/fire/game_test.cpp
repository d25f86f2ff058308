// The fighting through the game: bots made by `--bots 8` through the server's new game on the demo level, ticked by
// the simulation; two runs are the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "game/tick/tick.h"
#include "server/game_fixture.h"
#include "support/sim_digest.h"

namespace {

constexpr size_t BOTS = 8;

std::unique_ptr<server::ServerGame> bot_game(size_t bots = BOTS) {
  auto game = server::testing::demo_game(bots);
  game->sim.start_countdown = 0;
  game->sim.round_running = true;
  return game;
}

using sim_digest::digest;

}  // namespace

namespace {

// Shots of bot soldiers in the shot log, per side.
std::pair<uint64_t, uint64_t> bot_shots(const sim::Sim& s) {
  std::pair<uint64_t, uint64_t> n{0, 0};
  for (const sim::SpawnLogEntry& e : s.spawn_log.entries) {
    for (const sim::Player& p : s.players) {
      if (!p.is_bot || !p.soldier || *p.soldier != e.source) continue;
      (p.team == sim::Side::One ? n.first : n.second) += 1;
    }
  }
  return n;
}

// The team bots of sixteen ride and walk to the control points, where the sides meet within minutes; the shot log
// keeps only its latest entries, so each side's shots are looked for every tick.
TEST(FightGame, BotsOfBothSidesFireAtEachOtherOnceTheyMeet) {
  auto game = bot_game(2 * BOTS);
  sim::Sim& s = game->sim;
  bool side_one = false, side_two = false;
  for (int i = 0; i < 400 * 30; ++i) {
    sim::tick(s);
    const auto shots = bot_shots(s);
    side_one |= shots.first > 0;
    side_two |= shots.second > 0;
  }
  EXPECT_TRUE(side_one) << "side 1's bots fired";
  EXPECT_TRUE(side_two) << "side 2's bots fired";
  // Their fire kills: enemies killed by bots, as the game counts them.
  uint32_t kills = 0;
  for (const sim::Player& p : s.players) kills += p.is_bot ? p.kills : 0;
  EXPECT_GT(kills, 0u);
}

// Eight team bots, four a side, meet at the points within five minutes and each side kills through its fire: the
// enemies the game credits to a side's bots. The first fight, at the village, decides this small game, and side
// 1's squad fights it with a medic, whose kit has no main weapon: he has to get his pistol back after each grenade.
// Rounds that strike the empty vehicles standing between the fighters are lost to the fight; the armoured cars and
// the tank take a fiftieth of their damage, the jeeps half. A dying soldier whose template sets no explosion still
// explodes, with the default 10 within 15 m.
TEST(FightGame, EachSideOfEightBotsKillsWithinFiveMinutes) {
  auto game = bot_game(BOTS);
  sim::Sim& s = game->sim;
  for (int i = 0; i < 300 * 30; ++i) sim::tick(s);
  uint32_t kills[2] = {0, 0};
  for (const sim::Player& p : s.players) {
    if (p.is_bot) kills[p.team == sim::Side::One ? 0 : 1] += p.kills;
  }
  EXPECT_GT(kills[0], 0u) << "side 1's bots kill";
  EXPECT_GT(kills[1], 0u) << "side 2's bots kill";
}

// Each base's armoured car drives out toward the village past its side's depot compound, whose parked car stands
// off that lane: over the first minute of eight team bots, neither side's Puma comes within 8 m (centre to centre)
// of the car its own compound parked, where a car in the lane is struck and shoved at 3 m.
TEST(FightGame, TheBasesArmouredCarsDriveOutClearOfTheirCompoundsParkedCars) {
  auto game = bot_game(BOTS);
  sim::Sim& s = game->sim;
  struct Compound {
    std::string_view car;
    float x, z;  // where the compound stands
    float nearest = 1e9f;
  };
  Compound compounds[] = {{"Jeep", 260, 300}, {"Kubelwagen", 1740, 1700}};
  bool pumas = false;
  for (int i = 0; i < 60 * 30; ++i) {
    sim::tick(s);
    for (const sim::ControlObject& puma : s.control_objects) {
      if (puma.removed || std::string_view(puma.template_name) != "Puma") continue;
      pumas = true;
      const sim::Vec3 p = puma.mover.body.position;
      for (Compound& c : compounds) {
        for (const sim::ControlObject& car : s.control_objects) {
          const sim::Vec3 q = car.mover.body.position;
          if (car.removed || std::string_view(car.template_name) != c.car) continue;
          if (std::hypot(q.x - c.x, q.z - c.z) > 25) continue;  // not the compound's
          c.nearest = std::min(c.nearest, std::hypot(p.x - q.x, p.z - q.z));
        }
      }
    }
  }
  EXPECT_TRUE(pumas);
  for (const Compound& c : compounds) {
    std::fprintf(stderr, "nearest Puma to the compound's %.*s %.1f m\n", static_cast<int>(c.car.size()), c.car.data(),
                 c.nearest);
    EXPECT_LT(c.nearest, 1e9f) << c.car << " parked in its compound";
    EXPECT_GE(c.nearest, 8.0f) << c.car;
  }
}

// Every kit of both sides arms its wearer: sixteen team bots are dealt kits by index across both sides, and
// each living bot soldier, looked at every second of the first three minutes (spawns, deaths and respawns with
// other kits among them), holds or carries a weapon item. A side whose level script sets no kit at an index
// sends its bots dealt that index out with empty hands.
TEST(FightGame, EveryLivingBotSoldierOfBothSidesCarriesWeapons) {
  auto game = bot_game(2 * BOTS);
  sim::Sim& s = game->sim;
  std::set<std::pair<int, uint64_t>> unarmed;  // (side, kit index)
  size_t seen[2] = {0, 0};
  for (int i = 0; i < 180 * 30; ++i) {
    sim::tick(s);
    if (i % 30 != 0) continue;
    for (const sim::Player& p : s.players) {
      if (!p.is_bot || !p.in_play || !p.soldier || !s.control_objects.contains(*p.soldier)) continue;
      const sim::ControlObject& o = s.control_objects[*p.soldier];
      if (o.removed || !o.soldier_anim || o.soldier_anim->dead) continue;
      const int side = p.team == sim::Side::One ? 1 : 2;
      seen[side - 1] += 1;
      if (!o.soldier_anim->active_weapon && o.soldier_anim->carried_weapons.empty()) unarmed.insert({side, p.kit});
    }
  }
  EXPECT_GT(seen[0], 0u);
  EXPECT_GT(seen[1], 0u);
  for (const auto& [side, kit] : unarmed) {
    ADD_FAILURE() << "a side " << side << " bot dealt kit " << kit << " has no weapon";
  }
}

// The horizontal distance from a point to the demo level's village control point (the third).
float to_village(const sim::Sim& s, sim::Vec3 p) {
  const sim::Vec3 v = s.conquest->control_points[2].position;
  return std::hypot(p.x - v.x, p.z - v.z);
}

// Side 2's bots have no seat to take near their base once its vehicles are taken, so they walk the level's ways
// toward the village, where the sides meet: with twenty-four bots, more than the seats of base 2 and its airfield.
TEST(FightGame, BotsWithoutASeatToTakeWalkTowardTheVillage) {
  auto game = bot_game(3 * BOTS);
  sim::Sim& s = game->sim;
  ASSERT_TRUE(s.conquest && s.conquest->control_points.size() > 2);
  const float from_base = to_village(s, s.conquest->control_points[1].position);
  for (int i = 0; i < 260 * 30; ++i) sim::tick(s);
  float nearest = from_base;
  for (const sim::Player& p : s.players) {
    if (!p.is_bot || p.team != sim::Side::Two || !p.soldier) continue;
    const sim::ControlObject& o = s.control_objects[*p.soldier];
    if (!o.in_vehicle) nearest = std::min(nearest, to_village(s, o.mover.body.position));
  }
  EXPECT_LT(nearest, from_base - 250.0f) << "from base 2's point " << from_base << " m to the village";
}

// Sixteen team bots ride and walk to the control points, where the sides meet within minutes; both runs go on until
// both sides of the first have fired (the shot log keeps only its latest entries, so it is looked at every tick),
// and a minute of the fighting after.
TEST(FightGame, TwoRunsAreTheSame) {
  auto a = bot_game(2 * BOTS);
  auto b = bot_game(2 * BOTS);
  bool side_one = false, side_two = false;
  for (int i = 0; i < 400 * 30 && !(side_one && side_two); ++i) {
    sim::tick(a->sim);
    sim::tick(b->sim);
    const auto shots = bot_shots(a->sim);
    side_one |= shots.first > 0;
    side_two |= shots.second > 0;
  }
  for (int i = 0; i < 60 * 30; ++i) {
    sim::tick(a->sim);
    sim::tick(b->sim);
  }
  EXPECT_TRUE(side_one && side_two) << "the runs compared include the fighting of both sides";
  EXPECT_EQ(digest(a->sim), digest(b->sim));
}

}  // namespace
