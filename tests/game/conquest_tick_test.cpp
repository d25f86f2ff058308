// The conquest tick, run tick by tick at 30 Hz: a point is taken one tick after its hold time has run out,
// contested points freeze, defended points hold or are lost by their settings, spawn groups and spawners follow
// the owner, and tickets bleed at the intervals the area values and spawn groups give, never below 0 and never
// upwards, whatever rate a script gives.
#include "game/modes/conquest_tick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "game/modes/conquest_setup.h"

namespace {

using conquest::Unit;
using sim::Side;

constexpr float DT = 1.0f / 30;

sim::ControlPointState point(Side owner) {
  sim::ControlPointState p{.team = owner, .position = {0, 0, 0}, .owner = owner};
  p.lose_timer = p.time_to_lose_control;
  p.get_timer = p.time_to_get_control;
  p.active = owner != Side::None;
  return p;
}

sim::ConquestState with_point(sim::ControlPointState p) {
  sim::ConquestState c;
  c.control_points.push_back(p);
  c.tickets_active = false;
  return c;
}

// Ticks until a capture event appears; the number of ticks it took, or none within `limit`.
std::optional<int> ticks_to_event(sim::ConquestState& c, const std::vector<Unit>& units, int limit) {
  for (int t = 1; t <= limit; ++t) {
    conquest::tick(c, static_cast<uint64_t>(t), DT, units);
    if (!c.events.empty()) return t;
  }
  return std::nullopt;
}

TEST(ConquestTick, ANeutralPointIsTakenOneTickAfterItsHoldTime) {
  sim::ConquestState c = with_point(point(Side::None));
  const std::vector<Unit> units{{Side::One, {3, 0, 4}}};  // exactly 5 m away, radius 10
  conquest::tick(c, 1, DT, units);
  EXPECT_EQ(c.control_points[0].state, sim::PointState::BeingTaken);
  EXPECT_EQ(c.control_points[0].capturing_team, Side::One);
  // 150 decrements of 1/30 s (as 32-bit floats) leave 5 s just above zero, so the 151st takes it below zero; the
  // owner changes on the next tick, the first that finds the timer at or below zero: tick 152, not 151.
  const auto t = ticks_to_event(c, units, 400);
  ASSERT_TRUE(t);
  EXPECT_EQ(*t + 1, 152);
  ASSERT_EQ(c.events.size(), 1u);
  EXPECT_EQ(c.events[0].kind, sim::CaptureKind::Captured);
  EXPECT_EQ(c.events[0].team, Side::One);
  EXPECT_EQ(c.events[0].point, 0u);
  EXPECT_EQ(c.control_points[0].owner, Side::One);
  EXPECT_EQ(c.control_points[0].state, sim::PointState::Held);
  EXPECT_TRUE(c.control_points[0].active);
}

TEST(ConquestTick, ContestedPointsFreezeTimersIncluded) {
  sim::ConquestState c = with_point(point(Side::None));
  conquest::tick(c, 1, DT, std::vector<Unit>{{Side::One, {0, 0, 0}}});
  const sim::ControlPointState before = c.control_points[0];
  const std::vector<Unit> both{{Side::One, {0, 0, 0}}, {Side::Two, {1, 0, 0}}};
  for (int t = 0; t < 400; ++t) conquest::tick(c, 2, DT, both);
  EXPECT_TRUE(c.events.empty());
  EXPECT_EQ(c.control_points[0].get_timer, before.get_timer);
  EXPECT_EQ(c.control_points[0].state, sim::PointState::BeingTaken);
  // A unit outside the radius (10.01 m) does not count.
  EXPECT_FALSE(ticks_to_event(c, {{Side::Two, {0, 10.01f, 0}}}, 400));
}

TEST(ConquestTick, DefendedPointsFollowTheirSettings) {
  struct Case {
    const char* what;
    bool lose_when_enemy_close;
    bool disable_if_enemy_inside;
    bool unable_to_change;
    bool lost;
    Side owner_after;
    bool active_after;
  };
  const Case cases[] = {
      {"lost by default", true, false, false, true, Side::None, false},
      {"held when enemies do not count", false, false, false, false, Side::Two, true},
      {"held but closed while an enemy is inside", false, true, false, false, Side::Two, false},
      {"reported lost yet kept", true, false, true, true, Side::Two, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    sim::ControlPointState p = point(Side::Two);
    p.spawn_group_id = 1;
    p.object_spawner_id = 6;
    p.lose_control_when_enemy_close = k.lose_when_enemy_close;
    p.disable_if_enemy_inside_radius = k.disable_if_enemy_inside;
    p.unable_to_change_team = k.unable_to_change;
    sim::ConquestState c = with_point(p);
    c.spawn_groups[1].team = Side::Two;
    const std::vector<Unit> units{{Side::Two, {0, 0, 0}}, {Side::One, {1, 0, 1}}};
    std::vector<sim::SpawnerSwitch> switches;
    for (int t = 1; t <= 200; ++t) {
      auto s = conquest::tick(c, static_cast<uint64_t>(t), DT, units);
      switches.insert(switches.end(), s.begin(), s.end());
    }
    ASSERT_EQ(c.events.size(), k.lost ? 1u : 0u);
    if (k.lost) {
      EXPECT_EQ(c.events[0].kind, sim::CaptureKind::Lost);
      EXPECT_EQ(c.events[0].team, Side::Two);
    }
    EXPECT_EQ(c.control_points[0].owner, k.owner_after);
    EXPECT_EQ(c.control_points[0].active, k.active_after);
    EXPECT_EQ(c.spawn_groups[1].team, k.active_after ? Side::Two : Side::None);
    if (!k.active_after) {
      ASSERT_FALSE(switches.empty());
      EXPECT_EQ(switches.back().spawner_id, 6);
      EXPECT_FALSE(switches.back().active);
    }
  }
}

TEST(ConquestTick, ANeutralPointWaitsForEnoughUnitsAndItsOwnSide) {
  sim::ControlPointState p = point(Side::None);
  p.min_nr_to_take_control = 2;
  sim::ConquestState c = with_point(p);
  EXPECT_FALSE(ticks_to_event(c, {{Side::One, {0, 0, 0}}}, 300));
  EXPECT_EQ(c.control_points[0].state, sim::PointState::Held);

  sim::ControlPointState only = point(Side::None);
  only.only_takeable_by_team = Side::Two;
  sim::ConquestState d = with_point(only);
  EXPECT_FALSE(ticks_to_event(d, {{Side::One, {0, 0, 0}}}, 300));
  EXPECT_TRUE(ticks_to_event(d, {{Side::Two, {0, 0, 0}}}, 300));
  EXPECT_EQ(d.control_points[0].owner, Side::Two);
}

// A conquest state of two sides with groups as given and side 2 holding a point worth `held2`.
sim::ConquestState bleeding(uint32_t held2, bool group1, bool group2, float rate1) {
  sim::ConquestState c;
  sim::ControlPointState p = point(Side::Two);
  p.area_value_team2 = held2;
  p.position = {1000, 0, 0};
  c.control_points.push_back(p);
  if (group1) c.spawn_groups[1] = sim::SpawnGroup{.team = Side::One, .spawn_point_count = 1};
  if (group2) c.spawn_groups[2] = sim::SpawnGroup{.team = Side::Two, .spawn_point_count = 1};
  c.ticket_loss_per_min = {rate1, 0};
  c.tickets_left = {50, 50};
  conquest::reset(c);
  c.tickets_left = {50, 50};
  return c;
}

// Ticks at which side 1 lost a ticket, over `ticks` ticks.
std::vector<int> losses(sim::ConquestState& c, int ticks, const std::vector<Unit>& units = {}) {
  std::vector<int> at;
  for (int t = 1; t <= ticks; ++t) {
    const int32_t before = c.tickets_left[0];
    conquest::tick(c, static_cast<uint64_t>(t), DT, units);
    for (int32_t k = c.tickets_left[0]; k < before; ++k) at.push_back(t);
  }
  return at;
}

TEST(ConquestTick, TicketsBleedByTheAreaValuesTheOtherSideHolds) {
  // Both sides have groups: nothing while side 2 holds less than 100.
  sim::ConquestState low = bleeding(99, true, true, 10);
  EXPECT_TRUE(losses(low, 600).empty());
  EXPECT_EQ(low.tickets_left[1], 50);
  // Holding 100: one ticket every 60 / (2 × 10) = 3 s, that is every 90 ticks; each goes on the tick that finds
  // the count-down below zero (give or take the rounding of the floats).
  sim::ConquestState high = bleeding(100, true, true, 10);
  const std::vector<int> at = losses(high, 910);
  ASSERT_EQ(at.size(), 10u);
  for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], 90 * static_cast<int>(i + 1) + 1, 1) << i;
  // Side 1 present and side 2 without a group: the scaled rate, held × dt / 100, so twice as fast at 200.
  sim::ConquestState scaled = bleeding(200, true, false, 10);
  EXPECT_NEAR(losses(scaled, 450, {{Side::One, {0, 0, 0}}}).size(), 10u, 1);
}

TEST(ConquestTick, ASideWithoutGroupsOrUnitsBleedsAtTheEndRate) {
  sim::ConquestState c = bleeding(0, false, true, 10);
  c.ticket_loss_at_end_per_min = 60;  // a ticket every 0.5 s
  c.ticket_countdown[0] = 0.5f;       // (the reset counted at the side's own rate)
  EXPECT_NEAR(losses(c, 300).size(), 20u, 1);
}

TEST(ConquestTick, RatesThatAreNoFinitePositiveNumberTakeNothing) {
  const float rates[] = {0.0f, -10.0f, std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 1e-30f};
  for (float rate : rates) {
    SCOPED_TRACE(rate);
    sim::ConquestState c = bleeding(100, true, true, rate);
    EXPECT_TRUE(losses(c, 900).empty());
    EXPECT_EQ(c.tickets_left[0], 50);
  }
}

TEST(ConquestTick, TicketsNeverGoBelowZeroNorRise) {
  sim::ConquestState c = bleeding(100, true, true, 10);
  c.ticket_countdown[0] = -1e30f;  // far overdue: many tickets in one tick, saturated
  conquest::tick(c, 1, DT, {});
  EXPECT_EQ(c.tickets_left[0], 0);
  EXPECT_GT(c.ticket_countdown[0], 0);

  sim::ConquestState negative = bleeding(100, true, true, 10);
  negative.tickets_left[0] = -5;  // a script's negative ratio
  losses(negative, 300);
  EXPECT_EQ(negative.tickets_left[0], -5);
}

TEST(ConquestTick, InactiveTicketsDoNotBleed) {
  sim::ConquestState c = bleeding(1000, true, true, 10);
  c.tickets_active = false;
  EXPECT_TRUE(losses(c, 900).empty());
}

}  // namespace
