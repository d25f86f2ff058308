// Habits, ambushes and flank waits: the picks and coins that keep a member's choices from short patterns, the
// ambush's start limits (20 m and 300 m, health 0.6) and its phases, the flank wait's modes (odd players flank,
// even ones never without a watch record), its 6 s hold and its points, and the hidden waiting spot.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "bots/api/probes.h"
#include "member_fixture.h"
#include "sim/segment_queries.h"

namespace {

using moves::Habit;
using moves_test::Bot;
using moves_test::ViewGame;

ViewGame& game() {
  static ViewGame g;
  return g;
}

TEST(HabitPick, BelowTwoChoicesItAnswersZeroAndRemembersNothing) {
  Habit h{.state = 7};
  EXPECT_EQ(moves::habit_pick(h, 0), 0u);
  EXPECT_EQ(moves::habit_pick(h, 1), 0u);
  EXPECT_EQ(h.pick_count, 0);
  EXPECT_EQ(h.state, 7u) << "no draw";
}

TEST(HabitPick, WithTwoChoicesItAlternatesUnlessEightRedrawsAgree) {
  Habit h{.state = 12345};
  uint32_t last = moves::habit_pick(h, 2), repeats = 0;
  for (int i = 0; i < 2000; ++i) {
    // A repeat needs the draw and all eight redraws to give the last pick: one time in 512.
    Habit before = h;
    const uint32_t r = moves::habit_pick(h, 2);
    if (r == last) {
      ++repeats;
      // Replays the nine draws from the copy taken before the pick. A draw times 2, truncated,
      // gives 0 below 0.5 and 1 from 0.5 up; a repeat is allowed when all nine equal the last
      // pick.
      for (int d = 0; d < 9; ++d) EXPECT_EQ(static_cast<uint32_t>(moves::habit_draw(before) * 2.0f), last);
    }
    last = r;
  }
  // 2000 picks at 1 in 512 give about four repeats, so 20 leaves wide room. The start state is
  // fixed, so the count is the same on each run.
  EXPECT_LT(repeats, 20u);
}

TEST(HabitPick, WithSevenChoicesItAvoidsTheLastTwoAndKeepsTwelve) {
  Habit h{.state = 99};
  std::vector<uint32_t> picks;
  for (int i = 0; i < 300; ++i) picks.push_back(moves::habit_pick(h, 7));
  size_t near_repeats = 0;
  for (size_t i = 2; i < picks.size(); ++i) {
    EXPECT_LT(picks[i], 7u);
    // One draw hits the last two picks at most 2 times in 7. All nine doing so has a chance near
    // 0.000013, far below one case in 300 picks.
    if (picks[i] == picks[i - 1] || picks[i] == picks[i - 2]) ++near_repeats;
  }
  EXPECT_LT(near_repeats, 3u) << "only when eight redraws fail";
  EXPECT_EQ(h.pick_count, 12);
  // Order counts, oldest first: entry 0 must be the 289th of the 300 picks and entry 11 the last.
  EXPECT_TRUE(std::equal(h.picks.begin(), h.picks.end(), picks.end() - 12)) << "the ring holds the last twelve";
}

// A habit whose next draw gives the coin `c`, found by trying states.
Habit next_coin(bool c, uint64_t from) {
  // The loop has no bound; it ends at the first state whose draw fits. The draw is made on a copy,
  // so the returned habit is undrawn and habit_coin's first draw gives the coin found here.
  for (uint64_t s = from;; ++s) {
    Habit h{.state = s};
    Habit probe = h;
    if ((moves::habit_draw(probe) < 0.5f) == c) return h;
  }
}

struct CoinCase {
  std::string name;
  std::vector<uint8_t> coins;  // oldest first
  bool drawn;                  // the first draw's coin
  bool expected;
};

// Each case seeds a history, forces the first draw and names the coin that must come out. In the
// first, keeping the 0 would complete 1,1,0,0,1,1,0,0, so the rule answers 1. In the last,
// 0,1,0,1,0,1 is plain alternation, which is left alone.
TEST(HabitCoin, RepeatingPatternsAreBroken) {
  const std::vector<CoinCase> cases = {
      {"1,1,0,0,1,1,0 then 0 becomes 1", {1, 1, 0, 0, 1, 1, 0}, false, true},
      {"0,0,1,1,0,0,1 then 1 becomes 0", {0, 0, 1, 1, 0, 0, 1}, true, false},
      {"1,1,1,0,0 then 0 becomes 1", {1, 1, 1, 0, 0}, false, true},
      {"0,0,0,1,1 then 1 becomes 0", {0, 0, 0, 1, 1}, true, false},
      {"exactly four coins: no pattern test", {0, 1, 1, 1}, false, false},
      {"a seven-coin match ends the rule", {0, 1, 1, 0, 0, 1, 1, 0}, false, true},
      {"no pattern keeps the draw", {0, 1, 0, 1, 0}, true, true},
  };
  for (const CoinCase& c : cases) {
    Habit h = next_coin(c.drawn, 1);
    for (uint8_t k : c.coins) h.coins[h.coin_count++] = k;
    EXPECT_EQ(moves::habit_coin(h), c.expected) << c.name;
    // What is stored is the coin handed out, not the raw draw, so later pattern tests judge the
    // sequence that was really answered.
    EXPECT_EQ(h.coins[h.coin_count - 1], c.expected ? 1 : 0) << c.name;
  }
}

TEST(HabitCoin, AFifthEqualCoinInARowPassesOneTimeInFour) {
  int kept = 0, tried = 0;
  // Multiplying by 7919 spaces out the searches. From neighbouring states, two of them could stop
  // at the same state and count one sample twice.
  for (uint64_t s = 1; tried < 4000; ++s) {
    Habit h = next_coin(true, s * 7919);
    for (int i = 0; i < 4; ++i) h.coins[h.coin_count++] = 1;
    Habit probe = h;
    moves::habit_draw(probe);
    // The first draw gives the coin, the second decides whether a fifth 1 may stand: 0.80 keeps
    // it, 0.50 turns it into 0.
    const float second = moves::habit_draw(probe);
    const bool c = moves::habit_coin(h);
    EXPECT_EQ(c, second >= 0.75f);
    kept += c ? 1 : 0;
    ++tried;
  }
  // With 4000 samples the standard deviation of the share is about 0.007, so 0.03 is over four
  // deviations.
  EXPECT_NEAR(kept / 4000.0, 0.25, 0.03);
}

TEST(HabitCoin, TheRingHoldsTwelve) {
  Habit h{.state = 5};
  for (int i = 0; i < 40; ++i) moves::habit_coin(h);
  EXPECT_EQ(h.coin_count, 12);
}

struct AmbushCase {
  std::string name;
  float away_m;
  float health;
  bool starts;
};

TEST(Ambush, StartsOnlyForAHealthyMemberWithinTwoHundredFiftyMetres) {
  const std::vector<AmbushCase> cases = {
      {"20 m: the spot is the bot's own position", 20, 1.0f, true},
      {"100 m", 100, 1.0f, true},
      {"300 m: no ambush", 300, 1.0f, false},
      {"health 0.6 is not healthy", 100, 0.6f, false},
      {"health 0.61", 100, 0.61f, true},
  };
  for (const AmbushCase& c : cases) {
    Bot b(0);
    b.state.streetwise = 0.8f;
    b.state.habit = Habit{.state = 3};
    sim::BotView v = game().view(0);
    v.health = c.health;
    moves::MoveOrders orders;
    orders.habit_point = sim::Vec3{v.position.x + c.away_m, 0, v.position.z};
    moves::Member m = b.member();
    const std::optional<moves::MoveTarget> t = moves::ambush_step(m, v, orders);
    EXPECT_EQ(t.has_value(), c.starts) << c.name;
    if (!c.starts) continue;
    EXPECT_EQ(b.state.ambush.phase, moves::AmbushPhase::Going) << c.name;
    EXPECT_EQ(t->radius, 4.0f) << c.name;
    EXPECT_GE(b.state.ambush.wait_s, 30.0) << c.name;
    EXPECT_LE(b.state.ambush.wait_s, 90.0) << c.name;
    // On the way, the deadline is 90 s after the start, whatever wait was drawn.
    EXPECT_DOUBLE_EQ(b.state.ambush.until, v.time + 90.0) << c.name;
    const float to_habit = moves::ground_distance(t->point, *orders.habit_point);
    // From 20 m away the member lies in wait where it stands; from 100 m the spot is on a circle
    // of 25 m round the habit point.
    if (c.away_m <= 25) {
      EXPECT_FLOAT_EQ(t->point.x, v.position.x) << c.name;
      EXPECT_FLOAT_EQ(t->point.z, v.position.z) << c.name;
    } else {
      EXPECT_NEAR(to_habit, 25.0f, 0.01f) << c.name;
    }
  }
}

TEST(Ambush, WaitsAtItsSpotThenEndsAndPausesThreeMinutes) {
  Bot b(0);
  b.state.streetwise = 0.8f;
  b.state.habit = Habit{.state = 3};
  sim::BotView v = game().view(0);
  moves::MoveOrders orders;
  orders.habit_point = sim::Vec3{v.position.x + 60, 0, v.position.z};
  moves::Member m = b.member();
  ASSERT_TRUE(moves::ambush_step(m, v, orders));
  // At the spot: within 8 m the position search may move the spot; the member then waits there.
  game().place(0, b.state.ambush.spot);
  // No tick runs after the soldier is placed, so the stored view still has the old position and
  // the next line sets it by hand.
  v = game().view(0);
  v.position = b.state.ambush.spot;
  v.time += 1.0;
  const std::optional<moves::MoveTarget> at = moves::ambush_step(m, v, orders);
  ASSERT_TRUE(at);
  EXPECT_EQ(b.state.ambush.phase, moves::AmbushPhase::AtSpot);
  EXPECT_EQ(at->radius, 1.0f);
  // The call before may have moved the spot, so the view follows it and the member stands where it
  // is meant to wait.
  v.position = b.state.ambush.spot;
  moves::ambush_step(m, v, orders);
  EXPECT_EQ(b.slot.slot, moves::POSTURE_AMBUSH);
  v.time = b.state.ambush.until + 0.1;
  EXPECT_FALSE(moves::ambush_step(m, v, orders));
  EXPECT_EQ(b.state.ambush.phase, moves::AmbushPhase::Idle);
  EXPECT_DOUBLE_EQ(b.state.ambush.next_at, v.time + 180.0);
  // 100 s into a 180 s pause. The later 200 s make it 300 s, past the pause, so there the urgent
  // order is what stops a new ambush.
  v.time += 100;
  EXPECT_FALSE(moves::ambush_step(m, v, orders)) << "the pause";
  orders.urgent = true;
  v.time += 200;
  EXPECT_FALSE(moves::ambush_step(m, v, orders)) << "urgent orders start none";
}

// The flank wait of player p, a Follow of the other bot of its side, toward a neutral flag 100 m east of it.
struct FlankSetup {
  // member() gives out references into this Bot, so a test takes them from its own FlankSetup,
  // after flank_setup has returned.
  Bot bot;
  sim::BotView view;
  moves::MoveOrders orders;
  moves::GoalPoint goal;
};

// The first other player on the same side in row order, or nothing when p is alone there;
// flank_setup then falls back to player 0.
std::optional<uint64_t> mate_of(uint64_t p) {
  const sim::Sim& s = *game().sim;
  for (uint64_t q = 0; q < s.players.size(); ++q) {
    if (q != p && s.players[sim::PlayerRow(q)].team == s.players[sim::PlayerRow(p)].team) return q;
  }
  return std::nullopt;
}

FlankSetup flank_setup(uint64_t p) {
  FlankSetup f{Bot(p), game().view(p), {}, {}};
  f.orders.role = bots::Role{.tag = bots::RoleTag::Follow, .id = mate_of(p).value_or(0)};
  const sim::Vec3 at = f.view.position;
  // 100 m is near enough for a new flank to start; the 200 m case below is not.
  const float x = at.x + 100, z = at.z;
  f.goal = moves::GoalPoint{.known = true, .point = {x, game().terrain(x, z), z}, .flag = 2,
                            .flag_owner = sim::Side::None};
  return f;
}

TEST(FlankWait, AnEvenFollowBotWithoutAWatchRecordNeverFlanks) {
  for (uint64_t p = 0; p < 4; p += 2) {
    FlankSetup f = flank_setup(p);
    moves::Member m = f.bot.member();
    EXPECT_FALSE(moves::flank_wait(m, f.view, f.orders, f.goal));
    EXPECT_EQ(f.bot.state.flank.phase, moves::FlankPhase::None);
    EXPECT_EQ(f.bot.slot.slot, moves::POSTURE_NONE);
  }
}

TEST(FlankWait, AnOddFollowBotHoldsSixSecondsThenGoesFortyFiveMetresBeside) {
  FlankSetup f = flank_setup(1);
  moves::Member m = f.bot.member();
  const double t0 = f.view.time;
  const std::optional<moves::MoveTarget> hold = moves::flank_wait(m, f.view, f.orders, f.goal);
  ASSERT_TRUE(hold);
  ASSERT_EQ(f.bot.state.flank.phase, moves::FlankPhase::Waiting);
  EXPECT_EQ(f.bot.slot.slot, moves::POSTURE_FLANK);
  EXPECT_EQ(hold->point, f.view.position) << "it holds still";
  EXPECT_EQ(hold->radius, 8.0f);
  EXPECT_NEAR(moves::ground_distance(f.bot.state.flank.point, f.goal.point), 45.0f, 0.01f);
  f.view.time = t0 + 5.9;
  // Cleared by hand before the call, so that the value read afterwards comes from this call and
  // not from the hold's first one.
  f.bot.slot.slot = moves::POSTURE_NONE;
  EXPECT_TRUE(moves::flank_wait(m, f.view, f.orders, f.goal));
  EXPECT_EQ(f.bot.slot.slot, moves::POSTURE_FLANK);
  // At 6.0 s exactly the hold is over: the target changes from the member's own position to the
  // flank point, and the posture is no longer claimed.
  f.view.time = t0 + 6.0;
  f.bot.slot.slot = moves::POSTURE_NONE;
  const std::optional<moves::MoveTarget> go = moves::flank_wait(m, f.view, f.orders, f.goal);
  ASSERT_TRUE(go);
  EXPECT_EQ(f.bot.slot.slot, moves::POSTURE_NONE);
  EXPECT_EQ(go->point, f.bot.state.flank.point);
  f.view.position = f.bot.state.flank.point;
  EXPECT_FALSE(moves::flank_wait(m, f.view, f.orders, f.goal));
  EXPECT_EQ(f.bot.state.flank.phase, moves::FlankPhase::Done) << "within 10 m of its point";
}

TEST(FlankWait, ACoveredLeaderOrAnOwnFlagOrUrgencyStartsNoHold) {
  {
    FlankSetup f = flank_setup(1);
    f.orders.covered = true;
    moves::Member m = f.bot.member();
    const std::optional<moves::MoveTarget> t = moves::flank_wait(m, f.view, f.orders, f.goal);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->point, f.bot.state.flank.point) << "covered: straight to the flank point";
  }
  {
    FlankSetup f = flank_setup(1);
    f.goal.flag_owner = f.view.team;
    moves::Member m = f.bot.member();
    EXPECT_FALSE(moves::flank_wait(m, f.view, f.orders, f.goal));
  }
  {
    FlankSetup f = flank_setup(1);
    f.orders.urgent = true;
    moves::Member m = f.bot.member();
    EXPECT_FALSE(moves::flank_wait(m, f.view, f.orders, f.goal));
  }
  {
    FlankSetup f = flank_setup(1);
    f.goal.point.x += 100;  // 200 m away: no new flank
    moves::Member m = f.bot.member();
    EXPECT_FALSE(moves::flank_wait(m, f.view, f.orders, f.goal));
    EXPECT_EQ(f.bot.state.flank.phase, moves::FlankPhase::None);
  }
}

TEST(FlankPoint, TakesTheFirstDryStepFortyFiveMetresOut) {
  const sim::BotView v = game().view(0);
  const sim::Vec3 flag{1024, 35, 1024};
  const std::array<float, 2> steps{1.0f, 0.7f};
  const float water = static_cast<float>(game().sim->level.world.water_level);
  // With direction arguments 1 and 0, the first step, 1.0, lies 75 degrees from +x: about 11.6 m
  // in x and 43.5 m in z from the flag. It is dry, so 0.7 is not used.
  const std::optional<sim::Vec3> p = moves::flank_point(steps, 1.0f, 0.0f, flag, water, v);
  ASSERT_TRUE(p);
  const float a = 75.0f * 3.14159265f / 180.0f;
  EXPECT_NEAR(p->x, flag.x + 45.0f * std::cos(a), 0.01f);
  EXPECT_NEAR(p->z, flag.z + 45.0f * std::sin(a), 0.01f);
  EXPECT_FLOAT_EQ(p->y, game().terrain(p->x, p->z));
  // A water level of 1,000,000 m floods both steps, so no point is left to answer.
  EXPECT_FALSE(moves::flank_point(steps, 1.0f, 0.0f, flag, 1e6f, v)) << "everything under water";
}

TEST(HiddenWaitSpot, IsHiddenFromTheWatchPointAndAwayFromTheMatesSide) {
  const sim::BotView v = game().view(0);
  const sim::Vec3 flag{1024, game().terrain(1024, 1024), 1024};
  moves::WatchRecord watch{.point = {flag.x, flag.y + 1.0f, flag.z}, .flag = 2};
  const sim::Vec3 mate{flag.x + 100, flag.y, flag.z};  // due east: angles within 60 degrees of east are skipped
  const std::optional<sim::Vec3> spot = moves::hidden_wait_spot(v, nullptr, flag, mate, watch);
  // Whether a spot exists depends on the demo terrain, so none is accepted here; one that is found
  // must meet all three rules.
  if (spot) {
    const float angle = std::atan2(spot->z - flag.z, spot->x - flag.x) * 180.0f / 3.14159265f;
    EXPECT_GT(std::abs(angle), 60.0f);
    // Sight is tested from 0.6 m above the watch point, thus 1.6 m over the ground at the flag.
    EXPECT_TRUE(sim::sight_blocked(game().sim->level, {watch.point.x, watch.point.y + 0.6f, watch.point.z}, *spot));
    EXPECT_FLOAT_EQ(spot->y, game().terrain(spot->x, spot->z) + 1.0f);
  }
  // From high above the open ground nothing is hidden: no spot.
  moves::WatchRecord sky{.point = {flag.x, flag.y + 400.0f, flag.z}, .flag = 2};
  EXPECT_FALSE(moves::hidden_wait_spot(v, nullptr, flag, mate, sky));
}

}  // namespace
