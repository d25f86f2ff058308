// Reception of spotted vehicles through the game's radio log: a human's "ARMOR_SPOTTED" heard twice gives one
// contact of the side whose time and position follow the later call, and a spot report for each call; the same
// calls from a member give spot reports and no contact.
#include <gtest/gtest.h>

#include "game/radio/radio_log.h"
#include "team_game.h"

namespace {

constexpr uint32_t TEAM_MENU_3 = 3;  // team radio, third menu: its first item is ARMOR_SPOTTED
constexpr uint32_t ARMOR_ITEM = 1;

struct Heard {
  size_t contacts = 0;
  std::optional<bots::Contact> contact;
  size_t reports = 0;
  sim::Vec3 later{};
  double later_time = 0;
};

// The listener's side after a second bot of its side called twice, half a second apart; `member` says whether the
// caller counts as a member (its kit known to the side).
Heard hear_twice(bool member) {
  auto s = team_test::team_game(8);
  for (int i = 0; i < 90; ++i) sim::tick(*s);
  bots::TeamMember* listener = nullptr;
  sim::PlayerRow listener_row, caller;
  bool found = false;
  for (auto& [row, slot] : s->bot_slots) {
    bots::TeamMember* m = team_test::member_of(*s, row);
    if (m == nullptr) continue;
    if (listener == nullptr) {
      listener = m;
      listener_row = row;
    } else if (s->players[row].team == s->players[listener_row].team) {
      caller = row;
      found = true;
      break;
    }
  }
  EXPECT_TRUE(found);
  const auto caller_is = [&] {
    bots::SharedTeam::Lock lock(*listener->team);
    if (member) {
      lock.team().kits[caller.value] = 0;
    } else {
      lock.team().kits.erase(caller.value);
    }
    lock.team().contacts.clear();
  };
  caller_is();
  EXPECT_TRUE(radio::send(*s, caller, TEAM_MENU_3, ARMOR_ITEM));
  for (int i = 0; i < 20; ++i) {
    sim::tick(*s);
    caller_is();
  }
  EXPECT_TRUE(radio::send(*s, caller, TEAM_MENU_3, ARMOR_ITEM));
  const sim::RadioEntry later = s->radio_log.entries.back();
  caller_is();
  {
    bots::SharedTeam::Lock lock(*listener->team);
    lock.team().contacts.clear();
    lock.team().spot_reports.clear();
  }
  moves::StepContext ctx;
  team::member_context(*listener, s->bot_slots.at(listener_row).view, ctx);
  bots::SharedTeam::Lock lock(*listener->team);
  Heard h{.contacts = lock.team().contacts.size(),
          .reports = lock.team().spot_reports.size(),
          .later = later.position,
          // The listener hears the call as old as the ticks since it, from its view's time.
          .later_time = s->bot_slots.at(listener_row).view.time - static_cast<double>(s->tick - later.tick) * s->dt};
  if (!lock.team().contacts.empty()) h.contact = lock.team().contacts[0];
  EXPECT_EQ(lock.team().contacts.empty() ? 0 : lock.team().contacts[0].id, member ? 0 : caller.value + 1048576);
  return h;
}

TEST(Reception, AHumansSpotCalledTwiceIsOneContactThatFollowsTheLaterCall) {
  const Heard h = hear_twice(false);
  ASSERT_EQ(h.contacts, 1u);
  EXPECT_EQ(h.contact->position.x, h.later.x);
  EXPECT_EQ(h.contact->position.z, h.later.z);
  EXPECT_NEAR(h.contact->time, h.later_time, 1e-6);
  EXPECT_EQ(h.contact->in_vehicle, 1);
  EXPECT_EQ(h.reports, 2u) << "two calls 20 ticks apart are two reports";
}

TEST(Reception, AMembersSpotGivesAReportAndNoContact) {
  const Heard h = hear_twice(true);
  EXPECT_EQ(h.contacts, 0u);
  EXPECT_EQ(h.reports, 2u);
}

}  // namespace
