// Sixteen lone bots play ten simulated minutes of conquest on the demo level through the server's game: they walk
// toward their flag goals, the village changes hands, both sides fire at each other, and the dead come back with a
// fresh life; both sides hit, and no bot without a target stands a minute outside its goal (but for one walking to
// the vehicle it chose, until its boarding gives that vehicle up). Over twenty minutes both sides kill. Two runs
// give the same game.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "life_game.h"

namespace {

using life_test::life_of;
using life_test::lone_game;

constexpr uint64_t TEN_MINUTES = 600 * 30;
// The lone bots' first fights are about the island, where most of the time a swimmer holds his fire and so do the
// enemies aiming at him, his point lying under the surface; side 1's kills come once both sides fight at the
// village, from eight or nine minutes in, at a few metres across the armoured cars standing there, which take many
// of the rounds, with rifles of a shot every few seconds against soldiers of eight or nine hits.
constexpr uint64_t TWENTY_MINUTES = 1200 * 30;
constexpr double STAND_LIMIT_S = 60.0;

struct Watch {
  sim::Vec3 anchor{};
  double since = 0;
  bool set = false;
};

// What ten minutes of a lone round showed.
struct Round {
  size_t bots = 0;
  std::map<sim::Side, uint32_t> shots, hits;
  std::map<sim::Side, double> first_kill;  // the simulated time of each side's first kill of an enemy
  std::set<sim::Side> village_owners;
  std::map<uint64_t, std::set<uint64_t>> goals;
  std::map<uint64_t, std::set<std::string>> labels;
  uint32_t lives = 0;
  std::vector<std::string> standing;
};

Round play_round(uint64_t ticks = TEN_MINUTES) {
  Round out;
  auto game = lone_game(16);
  sim::Sim& s = *game;
  auto& labels = out.labels;
  auto& goals = out.goals;
  std::map<uint64_t, double> life_start;
  std::map<uint64_t, uint32_t> fresh_lives;
  std::map<uint64_t, Watch> watch;
  auto& village_owners = out.village_owners;
  auto& standing = out.standing;
  auto& shots = out.shots;
  auto& hits = out.hits;
  auto& first_kill = out.first_kill;
  size_t shots_seen = 0, hits_seen = 0;
  auto side_of = [&](sim::ObjectRow row) {
    for (const sim::Player& p : s.players) {
      if (p.soldier == row) return p.team;
    }
    return sim::Side::None;
  };
  for (uint64_t i = 0; i < ticks; ++i) {
    sim::tick(s);
    for (; shots_seen < s.spawn_log.entries.size(); ++shots_seen) ++shots[side_of(s.spawn_log.entries[shots_seen].source)];
    for (; hits_seen < s.hit_log2.size(); ++hits_seen) {
      const sim::HitDetailEntry& h = s.hit_log2[hits_seen];
      if (!h.owner || !h.target) continue;
      const sim::Side from = side_of(*h.owner), to = side_of(*h.target);
      if (from != sim::Side::None && to != sim::Side::None && from != to) ++hits[from];
    }
    if (i % 300 == 299) {  // emptied every 10 s, so the cursors need no base
      s.spawn_log.base += s.spawn_log.entries.size();
      s.spawn_log.entries.clear();
      s.hit_log2.clear();
      shots_seen = hits_seen = 0;
    }
    const double t = static_cast<double>(s.tick) * s.dt;
    for (const sim::Player& p : s.players) {
      if (p.kills > 0 && !first_kill.contains(p.team)) first_kill[p.team] = t;
    }
    for (const sim::ControlPointState& cp : s.conquest->control_points) {
      if (cp.name.find("illage") != std::string::npos && cp.owner != sim::Side::None) village_owners.insert(cp.owner);
    }
    for (uint64_t r = 0; r < s.players.size(); ++r) {
      const sim::PlayerRow row(r);
      const sim::Player& p = s.players[row];
      life::Life* l = life_of(s, row);
      if (!p.is_bot || !l || !p.soldier) continue;
      labels[r].insert(std::string(l->activity));
      if (l->goal_kind != life::GoalKind::None) goals[r].insert(l->goal_index);
      if (life_start.contains(r) && life_start[r] != l->start_time) ++fresh_lives[r];
      life_start[r] = l->start_time;
      const sim::ControlObject& o = s.control_objects[*p.soldier];
      const sim::Vec3 pos = o.mover.body.position;
      Watch& w = watch[r];
      const bool inside = l->goal_point_set != 0 && std::hypot(pos.x - l->goal_point[0], pos.z - l->goal_point[1]) <=
                                                         l->goal_radius + l->hold_radius_m;
      const bool moved = w.set && std::hypot(pos.x - w.anchor.x, pos.z - w.anchor.z) > 3.0f;
      // A bot on its way to the vehicle it chose stands as long as its boarding allows (75 s at the most, for an
      // aircraft), and a vehicle given up is never chosen again in that life: the boarding's tests bound that.
      if (!w.set || moved || l->combat.has_target || inside || o.in_vehicle || l->vehicle.chosen) {
        w = Watch{.anchor = pos, .since = t, .set = true};
      } else if (t - w.since > STAND_LIMIT_S) {
        standing.push_back("player " + std::to_string(r) + " at t=" + std::to_string(t) + " label " +
                           std::string(l->activity));
        w = Watch{.anchor = pos, .since = t, .set = true};
      }
    }
  }
  for (const sim::Player& p : s.players) out.bots += p.is_bot ? 1 : 0;
  for (const auto& [r, n] : fresh_lives) out.lives += n;
  for (const sim::Side side : {sim::Side::One, sim::Side::Two}) {
    std::printf("side %d: %u shots, %u hits, first kill at %s s\n", static_cast<int>(side), shots[side], hits[side],
                first_kill.contains(side) ? std::to_string(first_kill[side]).c_str() : "none");
  }
  return out;
}

TEST(LoneRound, SixteenBotsPlayTenMinutesOfConquest) {
  Round r = play_round();
  EXPECT_EQ(r.bots, 16u);
  for (const sim::Side side : {sim::Side::One, sim::Side::Two}) {
    EXPECT_GT(r.shots[side], 0u) << "side " << static_cast<int>(side) << " fires";
  }
  EXPECT_GE(r.village_owners.size(), 2u) << "the village point changes hands";
  EXPECT_EQ(r.goals.size(), 16u) << "every bot has a flag goal";
  EXPECT_GT(r.lives, 0u) << "killed bots respawn with a fresh life";
  for (const auto& [row, set] : r.labels) {
    for (const char* never : {"break_contact", "keeping", "suppressing"}) {
      EXPECT_FALSE(set.contains(never)) << "player " << row << " ran " << never;
    }
    EXPECT_TRUE(set.contains("walk")) << "player " << row;
  }
}

// Both sides hit and kill in twenty minutes, and no bot stands a minute outside its goal.
TEST(LoneRound, BothSidesHitAndKillAndNoBotStandsAMinute) {
  Round r = play_round(TWENTY_MINUTES);
  for (const sim::Side side : {sim::Side::One, sim::Side::Two}) {
    EXPECT_GT(r.hits[side], 0u) << "side " << static_cast<int>(side) << " hits an enemy";
    EXPECT_TRUE(r.first_kill.contains(side)) << "side " << static_cast<int>(side) << " kills an enemy";
  }
  EXPECT_TRUE(r.standing.empty()) << r.standing.size() << " stands, first: "
                                  << (r.standing.empty() ? "" : r.standing[0]);
}

TEST(LoneRound, TwoRunsGiveTheSameGame) {
  std::string first;
  for (int run = 0; run < 2; ++run) {
    auto game = lone_game(16);
    for (int i = 0; i < 60 * 30; ++i) sim::tick(*game);
    const std::string d = life_test::digest(*game);
    if (run == 0) first = d;
    else EXPECT_EQ(d, first);
  }
}

}  // namespace
