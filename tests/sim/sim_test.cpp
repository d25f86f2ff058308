// A fresh Sim: every table, list, log and map empty, the round clock, settings and spawn waves at their start
// values, the level and tick length as given.
#include "sim/sim.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "sim/level.h"

namespace {

// Each test builds a Sim from an empty Level through Sim::create and reads it before any tick
// runs, so the values seen are those that creation leaves. Containers are checked by size, scalars
// through a table of doubles, and scores and spawn waves against fixed numbers. The Sim refers to
// the caller's Level instead of copying it, so the level is declared first and outlives it. The
// Sims are const: the tests only read.
TEST(SimCreate, TablesListsLogsAndMapsStartEmpty) {
  sim::Level level;
  const sim::Sim s = sim::Sim::create(level, 1.0 / 30.0);

  struct Container {
    std::string name;
    size_t size;
  };
  // The sizes are copied when this list is built, next to their names, so a failure says which
  // container was not empty.
  const std::vector<Container> containers = {
      {"control_objects", s.control_objects.size()},
      {"players", s.players.size()},
      {"placed_objects", s.placed_objects.size()},
      {"projectiles", s.projectiles.size()},
      {"ended_projectiles", s.ended_projectiles.size()},
      {"spawners", s.spawners.size()},
      {"supply_depots", s.supply_depots.size()},
      {"explosives", s.explosives.size()},
      {"projectile_pairs", s.projectile_pairs.size()},
      {"queued_damage", s.queued_damage.size()},
      {"removal_list", s.removal_list.size()},
      {"damage_log", s.damage_log.entries.size()},
      {"blast_log", s.blast_log.entries.size()},
      {"hit_log", s.hit_log.entries.size()},
      {"hit_log2", s.hit_log2.size()},
      {"blast_effect_log", s.blast_effect_log.size()},
      {"respawn_log", s.respawn_log.size()},
      {"kit_pickups", s.kit_pickups.size()},
      {"spawn_log", s.spawn_log.entries.size()},
      {"player_events", s.player_events.entries.size()},
      {"radio_log", s.radio_log.entries.size()},
      {"supply_log", s.supply_log.size()},
      {"factories", s.factories.size()},
      {"controllers", s.controllers.size()},
  };
  for (const Container& c : containers) EXPECT_EQ(c.size, 0u) << c.name;

  // An empty entry list says nothing about the base kept beside it, so the six logs that have one
  // are checked for it separately.
  for (uint64_t base : {s.damage_log.base, s.blast_log.base, s.hit_log.base, s.spawn_log.base,
                        s.player_events.base, s.radio_log.base}) {
    EXPECT_EQ(base, 0u);
  }
  // These must hold no value at all; a record filled with zeros would fail here.
  EXPECT_FALSE(s.conquest.has_value());
  EXPECT_FALSE(s.ctf.has_value());
  EXPECT_FALSE(s.objective.has_value());
  EXPECT_FALSE(s.damage_source.has_value());
  EXPECT_TRUE(s.projectile_shapes.empty()) << "no live projectile carries shapes";
}

TEST(SimCreate, ScalarFieldsTakeTheirStartValues) {
  sim::Level level;
  // A tick of 0.25 is exact in binary, so it can be compared with == below; 1.0 / 30.0 would be
  // rounded, and differently as float and as double.
  const sim::Sim s = sim::Sim::create(level, 0.25);

  // Flags, counters and floats are all widened to double so that one table holds them; a flag then
  // reads as 0 or 1. The expected numbers are exact in binary, so no tolerance is needed.
  struct Field {
    std::string name;
    double actual;
    double expected;
  };
  const std::vector<Field> fields = {
      {"object_counter", double(s.object_counter), 0},
      {"round_over", double(s.round_over), 0},
      {"restart_in", s.restart_in, 0},
      {"round_started_at", s.round_started_at, 0},
      {"spawn_pass_in", double(s.spawn_pass_in), 0},
      {"start_countdown", s.start_countdown, 0},
      {"humans_needed", double(s.humans_needed), 0},
      {"round_running", double(s.round_running), 0},
      {"team_weights[0]", s.team_weights[0], 1.0},
      {"team_weights[1]", s.team_weights[1], 1.0},
      {"bot_target", double(s.bot_target), 0},
      {"tk_penalty_s", s.tk_penalty_s, 1.0},
      {"tk_limit", s.tk_limit, 5.0},
      {"soldier_friendly_fire", s.server_settings.soldier_friendly_fire, 1.0},
      {"vehicle_friendly_fire", s.server_settings.vehicle_friendly_fire, 1.0},
      {"soldier_friendly_fire_on_splash", s.server_settings.soldier_friendly_fire_on_splash, 1.0},
      {"vehicle_friendly_fire_on_splash", s.server_settings.vehicle_friendly_fire_on_splash, 1.0},
      {"kickback", s.server_settings.kickback, 0},
      {"kickback_on_splash", s.server_settings.kickback_on_splash, 0},
      {"allow_nose_cam", double(s.server_settings.allow_nose_cam), 1},
      {"start_delay", s.start_delay, 0},
      {"min_humans", double(s.min_humans), 0},
      {"rounds_played", double(s.rounds_played), 0},
      {"dt", s.dt, 0.25},
      {"time", s.time, 0},
      {"tick", double(s.tick), 0},
      {"depots_built", double(s.depots_built), 0},
  };
  for (const Field& f : fields) EXPECT_EQ(f.actual, f.expected) << f.name;

  // This stays out of the table because a double has 53 bits of precision and could not tell
  // neighbouring 64-bit values apart. The generator's start state is a fixed constant, so fresh
  // Sims begin with the same one.
  EXPECT_EQ(s.rng, 0x9E3779B97F4A7C15u);
  // Comparing addresses shows that the Sim holds the caller's level itself; an equal copy would
  // fail.
  EXPECT_EQ(&s.level, &level);
}

TEST(SimCreate, ScoreValuesAreTheDefaultsInKeyOrder) {
  sim::Level level;
  const sim::Sim s = sim::Sim::create(level, 1.0 / 30.0);
  const sim::ScoreManagerSettings& v = s.score_settings;
  // The arrays are compared by position, so a field added or moved here needs the same change in
  // the expected list. Those numbers must also match the defaults that parse_score_settings
  // returns for an empty script.
  const std::array<int32_t, 8> actual = {v.death,  v.kill,    v.team_kill, v.capture,
                                         v.attack, v.defence, v.objective, v.objective_team_kill};
  const std::array<int32_t, 8> expected = {-1, 3, -3, 20, 5, 5, 5, -15};
  EXPECT_EQ(actual, expected);
}

TEST(SimCreate, SpawnWaveRecordIsInPlace) {
  sim::Level level;
  const sim::Sim s = sim::Sim::create(level, 1.0 / 30.0);
  EXPECT_EQ(s.waves.open, 0.0f);
  // The first next value equals the gap, 5, while open starts at 0, so a fresh Sim does not begin
  // with next already at zero.
  EXPECT_EQ(s.waves.next, 5.0f);
  EXPECT_EQ(s.waves.gap, 5.0f);
  EXPECT_EQ(s.waves.length, 20.0f);
}

}  // namespace
