// The lock count of team members in a server game: over 300 ticks every member tick enters its individual step with
// the lock free; a member tick driven by hand takes the lock once, its radio once, and a fresh member's first tick
// as many times as the level asks (twice on a "gc_" level, which tunes itself on it).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "team_game.h"

namespace team_test {

inline void lock_once_per_tick(const sim::Level& level, uint64_t first_tick_takes) {
  auto s = game_on(level, 16);
  uint64_t ticked = 0;
  for (int i = 0; i < 300; ++i) {
    sim::tick(*s);
    ticked += members(*s).size();
  }
  for (const base::Side side : {base::Side::One, base::Side::Two}) {
    const bots::SharedTeam& shared = shared_team(*s, side);
    EXPECT_FALSE(shared.held());
    EXPECT_EQ(shared.held_at_step(), 0u) << "the individual step runs without the lock";
    EXPECT_GE(shared.takes(), 2 * shared.step_entries()) << "a tick and a radio call each";
  }
  EXPECT_EQ(shared_team(*s, base::Side::One).step_entries() + shared_team(*s, base::Side::Two).step_entries(), ticked);

  auto [row, slot] = *s->bot_slots.begin();
  bots::TeamMember* m = member_of(*s, row);
  ASSERT_NE(m, nullptr);
  bots::SharedTeam& shared = *m->team;
  std::vector<sim::ControlInput> out;
  uint64_t before = shared.takes();
  m->tick(slot.view, out);
  EXPECT_EQ(shared.takes() - before, 1u) << "one take per member tick";
  before = shared.takes();
  (void)m->radio(slot.view);
  EXPECT_EQ(shared.takes() - before, 1u) << "one take per radio call";

  auto& factory = dynamic_cast<bots::TeamFactory&>(*s->factories.at(s->players[row].team));
  const auto fresh = team::new_member(factory, row.value);
  before = shared.takes();
  fresh->tick(slot.view, out);
  EXPECT_EQ(shared.takes() - before, first_tick_takes) << "the first tick";
  before = shared.takes();
  fresh->tick(slot.view, out);
  EXPECT_EQ(shared.takes() - before, 1u) << "every later tick";
  EXPECT_EQ(fresh->flag_slot(), 255) << "until the individual step writes a slot";
}

}  // namespace team_test
