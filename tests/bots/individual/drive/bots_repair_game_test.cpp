// Engineers repair a worn lorry that stands by their spawn: sixteen lone bots made by `--bots 16` through
// server::new_game, a worn lorry made by the object factory 34 m from each base's spawn point before the first tick,
// and the first minute of sim::tick. Seen from the damage log: the repairs an engineer of the lorry's side gives it
// and the share of its hit points it reaches. A repair lasts at most 25 s, the walk to the lorry included, and the
// demo soldier's pack gives 0.3 hit points a tick: the lorry as its template makes it (half) is mended past 0.97,
// where a repair ends, in its first repair, and so is one worn to 0.8.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "bots/attach/attach.h"
#include "bots/body/ground_tests.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_drive.h"
#include "server/game.h"
#include "sim/create/object_factory.h"
#include "support/bot_demo.h"

namespace {

constexpr uint64_t TICKS_PER_S = 30;
constexpr uint8_t CAUSE_ENGINEER = 11;  // the damage log's cause of a repair

struct Lorry {
  sim::Side side = sim::Side::None;  // the side whose spawn it stands by
  sim::ObjectRow row;
  float best_share = 0;     // the highest share of its full hit points after a repair by its side
  uint64_t repairs = 0;     // repairs by a soldier of its side
};

std::optional<sim::Side> side_of(const sim::Sim& s, sim::ObjectRow soldier) {
  for (const sim::Player& p : s.players) {
    if (p.soldier && *p.soldier == soldier) return p.team;
  }
  return std::nullopt;
}

// The first spawn point of the side's own group.
sim::Vec3 spawn_of(const sim::Sim& s, sim::Side side) {
  for (const auto& [id, group] : s.conquest->spawn_groups) {
    if (group.team == side && !group.spawn_points.empty() && !group.enable_to_change_team) {
      return group.spawn_points.front().position;
    }
  }
  ADD_FAILURE() << "no spawn group of side " << static_cast<int>(side);
  return {};
}

// Whether a soldier of `side` presses his repair pack within its reach of the object: the damage log names no
// source for a repair.
bool engineer_beside(const sim::Sim& s, sim::ObjectRow object, sim::Side side) {
  const sim::ControlObject& o = s.control_objects[object];
  for (uint64_t r = 0; r < s.control_objects.size(); ++r) {
    const sim::ControlObject& e = s.control_objects[sim::ObjectRow(r)];
    if (e.removed || !e.soldier_anim || !e.soldier_anim->repairing) continue;
    const sim::Vec3 d = e.mover.body.position - o.mover.body.position;
    const float reach = o.mover.radius + e.soldier_anim->repair_reach;
    if (d.x * d.x + d.y * d.y + d.z * d.z <= reach * reach && side_of(s, sim::ObjectRow(r)) == side) return true;
  }
  return false;
}

// A worn lorry by each base's spawn, on the side away from the middle of the map, at `share` of its hit points;
// then the first minute.
std::vector<Lorry> first_minute(float share) {
  bot_api::set_team_bots(false);
  sim::Sim s = server::new_game(bot_demo::level(), 16);
  bot_api::set_team_bots(true);
  s.start_countdown = 0;
  s.round_running = true;
  std::vector<Lorry> lorries;
  for (const sim::Side side : {sim::Side::One, sim::Side::Two}) {
    const sim::Vec3 spawn = spawn_of(s, side);
    const float away = side == sim::Side::One ? -1.0f : 1.0f;
    const float x = spawn.x + away * 30.0f, z = spawn.z + away * 15.0f;
    const std::optional<float> h = body::terrain_height(s.level, x, z);
    auto made = create::create_object(s, gamemaker::DEMO_WORN_TRUCK, sim::Vec3{x, (h ? *h : 0.0f) + 1.0f, z},
                                      sim::Mat3{1, 0, 0, 0, 1, 0, 0, 0, 1});
    EXPECT_TRUE(made);
    if (!made) return lorries;
    const sim::ObjectRow row = std::get<sim::ObjectRow>(*made);
    sim::ControlObject& o = s.control_objects[row];
    EXPECT_TRUE(o.armour);
    if (!o.armour) return lorries;
    EXPECT_FLOAT_EQ(o.armour->hit_points, gamemaker::DEMO_WORN_TRUCK_HIT_POINTS);
    o.armour->hit_points = share * o.armour->max_hit_points;
    lorries.push_back(Lorry{.side = side, .row = row});
  }
  size_t read = 0;
  for (uint64_t t = 0; t < 60 * TICKS_PER_S; ++t) {
    sim::tick(s, false);
    const std::vector<sim::DamageEntry>& log = s.damage_log.entries;
    for (; read < log.size(); ++read) {
      const sim::DamageEntry& e = log[read];
      if (e.cause != CAUSE_ENGINEER || !(e.amount < 0)) continue;
      for (Lorry& l : lorries) {
        if (e.target != l.row || !engineer_beside(s, l.row, l.side)) continue;
        l.repairs += 1;
        const sim::ControlObject& o = s.control_objects[l.row];
        l.best_share = std::max(l.best_share, e.hit_points_after / o.armour->max_hit_points);
      }
    }
  }
  return lorries;
}

struct Case {
  float share;    // the lorry's share of its hit points at the start
  float reached;  // the share its side's engineer mends it beyond
};

TEST(BotsRepairGame, AnEngineerMendsTheWornLorryByItsSpawnInItsFirstRepair) {
  const Case cases[] = {
      {.share = 0.5f, .reached = 0.97f},  // as the template makes it
      {.share = 0.8f, .reached = 0.97f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.share);
    for (const Lorry& l : first_minute(c.share)) {
      SCOPED_TRACE(static_cast<int>(l.side));
      std::fprintf(stderr, "lorry by side %d's spawn at %.2f: %llu repairs by its side, mended to %.3f\n",
                   static_cast<int>(l.side), c.share, static_cast<unsigned long long>(l.repairs), l.best_share);
      EXPECT_GT(l.repairs, 0u) << "an engineer of its side repairs it";
      EXPECT_GT(l.best_share, c.reached);
    }
  }
}

}  // namespace
