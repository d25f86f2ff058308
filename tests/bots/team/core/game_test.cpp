// Team members through the server's game on the shared demo game: the notice once, members on both sides sharing
// their side's Team, lone and silent bots with "--bot-ai bots2", the lock taken once per member tick and never held
// while the individual step runs, repeatable runs, and views that make no sense. The "gc_" island's cases are in
// gc/, a program of their own that waits for that copy's caches.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "bots/api/kit_role.h"
#include "bots/individual/life.h"
#include "bots/plans/kinds.h"
#include "lock_count.h"
#include "team_game.h"

namespace {

using base::Side;
using team_test::members;

constexpr size_t BOTS = 16;

// Counts overlapping matches too, because the search goes on one character after the last hit:
// "aa" is found twice in "aaa".
size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Two games are made in one process and must print the notice once between them, so the capture
// has to start before the first game exists.
TEST(TeamGame, SixteenBotsAreMembersOfTheirSidesWithTheNoticeOnce) {
  testing::internal::CaptureStderr();
  auto first = team_test::team_game(BOTS);
  auto second = team_test::team_game(2);
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count(printed, "bots 1.24.0: team bots on both sides\n"), 1u) << printed;
  // Waits for up to 1800 ticks, one simulated minute, and stops as soon as all sixteen controllers
  // exist.
  for (int i = 0; i < 30 * 60 && first->controllers.size() < BOTS; ++i) sim::tick(*first);
  // Indexed by the value of Side. The sum below uses slots 1 and 2 only, so a bot counted in slot
  // 0 makes it fall short of 16.
  size_t sides[3] = {0, 0, 0};
  for (auto& [row, controller] : first->controllers) {
    auto* m = dynamic_cast<bots::TeamMember*>(controller.get());
    ASSERT_NE(m, nullptr) << "player " << row.value;
    const Side side = first->players[row].team;
    sides[static_cast<size_t>(side)] += 1;
    // The addresses are compared: members of a side must share one object, and an equal copy would
    // not do.
    EXPECT_EQ(m->team.get(), &team_test::shared_team(*first, side));
  }
  EXPECT_EQ(sides[1] + sides[2], BOTS);
  EXPECT_GT(sides[1], 0u);
  EXPECT_GT(sides[2], 0u);
}

TEST(TeamGame, BotAiBots2GivesLoneSilentBots) {
  auto s = team_test::game_on(bot_demo::level(), BOTS, false);
  for (int i = 0; i < 300; ++i) sim::tick(*s);
  // Without this check a game that made no controllers would pass the loop below with nothing
  // tested.
  EXPECT_FALSE(s->controllers.empty());
  for (auto& [row, controller] : s->controllers) {
    EXPECT_NE(dynamic_cast<life::Life*>(controller.get()), nullptr) << "player " << row.value;
    EXPECT_EQ(dynamic_cast<bots::TeamMember*>(controller.get()), nullptr);
  }
  // The log may hold entries from human players, so it need not be empty; only a bot as the
  // speaker is an error.
  for (const sim::RadioEntry& e : s->radio_log.entries)
    EXPECT_FALSE(s->players[e.player].is_bot) << "a lone bot said " << e.message.name;
}

// The demo level does not tune its members, so even a fresh member's first tick takes the lock
// once.
TEST(TeamGame, TheLockIsTakenOncePerMemberTick) { team_test::lock_once_per_tick(bot_demo::level(), 1); }

// Both games run 3000 ticks, 100 simulated seconds, in the same process, so state left behind by
// the first can show up as a difference in the second.
TEST(TeamGame, TwoRunsAreTheSame) {
  std::string digests[2];
  for (std::string& d : digests) {
    auto s = team_test::team_game(BOTS);
    for (int i = 0; i < 3000; ++i) sim::tick(*s);
    d = team_test::digest(*s);
    bots::SharedTeam::Lock lock(team_test::shared_team(*s, Side::One));
    // The orders of side One are added to the digest as text, so a different decision by team
    // think is caught together with the player it concerns.
    for (const auto& [player, orders] : lock.team().orders)
      d += std::to_string(player) + " " + bots::printed(orders.role) + " " + bots::printed(orders.goal) + "\n";
  }
  EXPECT_EQ(digests[0], digests[1]);
}

TEST(TeamGame, TeamThinkGivesEveryMemberOrders) {
  auto s = team_test::team_game(BOTS);
  for (int i = 0; i < 30 * 5; ++i) sim::tick(*s);
  for (const Side side : {Side::One, Side::Two}) {
    bots::SharedTeam::Lock lock(team_test::shared_team(*s, side));
    const bots::Team& team = lock.team();
    // The value starts below this and a think sets it to its own time plus the split period of 4
    // s, so a value above 4 after five seconds means that at least one think took place.
    EXPECT_GT(team.next_think, 4.0) << "thought, and set its next think";
    EXPECT_TRUE(team.last_tick_time.has_value());
    EXPECT_FALSE(team.orders.empty());
    for (const auto& [player, orders] : team.orders) EXPECT_EQ(s->players[sim::PlayerRow(player)].team, side);
  }
}

TEST(TeamGame, EachMemberRecordsItsKitAndTheKitsRole) {
  auto s = team_test::team_game(BOTS);
  for (int i = 0; i < 60; ++i) sim::tick(*s);
  size_t recorded = 0;
  for (auto& [row, slot] : s->bot_slots) {
    bots::TeamMember* m = team_test::member_of(*s, row);
    if (m == nullptr) continue;
    bots::SharedTeam::Lock lock(*m->team);
    const auto kit = lock.team().kits.find(row.value);
    ASSERT_NE(kit, lock.team().kits.end()) << "player " << row.value;
    EXPECT_EQ(kit->second, slot.view.kit);
    const auto role = lock.team().kit_roles.find(kit->second);
    // The kit itself is checked before this point; only the role is left out, because it is worked
    // out from the items in the view.
    if (slot.view.weapons.empty()) continue;  // a kit without items has no role yet
    ASSERT_NE(role, lock.team().kit_roles.end());
    EXPECT_EQ(role->second, static_cast<uint8_t>(bot_api::kit_role(slot.view.weapons)));
    ++recorded;
  }
  // At least 8 of the 16 members must get as far as the role check, or the skips above could leave
  // the test with almost nothing to prove.
  EXPECT_GE(recorded, BOTS / 2);
}

// Nothing is expected of the inputs in `out`, since no answer to such a view is the right one. The
// test passes when each call returns and the side's lock is free at the end.
TEST(TeamGame, ViewsThatMakeNoSenseAreBounded) {
  auto s = team_test::team_game(4);
  for (int i = 0; i < 10; ++i) sim::tick(*s);
  auto [row, slot] = *s->bot_slots.begin();
  bots::TeamMember* m = team_test::member_of(*s, row);
  ASSERT_NE(m, nullptr);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<sim::ControlInput> out;
  for (const sim::Vec3 p : {sim::Vec3{nan, nan, nan}, sim::Vec3{inf, -inf, inf}, sim::Vec3{1e30f, 0, -1e30f}}) {
    sim::BotView v = slot.view;
    v.position = p;
    v.eye = p;
    v.health = nan;
    // A jump of 100 s is far beyond the 4 s between thinks, so the first pass also meets its
    // broken position at a new time with a think due.
    v.time += 100;
    m->tick(v, out);
    (void)m->radio(v);
  }
  // A soldier gone between ticks: the view still names it.
  sim::BotView gone = slot.view;
  // The row lies five past the end of the control objects, so looking the soldier up must allow
  // for a row that does not exist.
  gone.soldier = sim::ObjectRow(s->control_objects.size() + 5);
  m->tick(gone, out);
  EXPECT_FALSE(m->team->held());
}

}  // namespace
