// The member tick's steps on a bot of a running game, with the side's records as team think and the match code
// leave them: the orders a member without orders gets, a crew call's responder, the ride plan's waiting riders, the
// kit sets by seat, the new heading after a failed trip on foot, a pilot's targets, and the first member at a new
// time thinking while a second at the same time never does.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bots/api/kit_role.h"
#include "bots/plans/kinds.h"
#include "bots/team/member_internal.h"
#include "team_game.h"

namespace {

using bots::Role;
using bots::RoleTag;

// The fixture of all the member tests: a running game, one of its members on foot and a copy of
// that member's view. The cases change the copy and the side's records, then call context() and
// look at what it returned or left in the member. The member belongs to the game, so it is valid
// only as long as `sim` is.
struct Tick {
  std::unique_ptr<sim::Sim> sim = team_test::team_game(8);
  sim::PlayerRow row;
  sim::BotView view;
  bots::TeamMember* member = nullptr;

  Tick() {
    // Two simulated seconds, so that the bots have views and the sides have records before a
    // member is picked.
    for (int i = 0; i < 60; ++i) sim::tick(*sim);
    for (auto& [r, slot] : sim->bot_slots) {
      member = team_test::member_of(*sim, r);
      if (member != nullptr && !slot.view.seat) {
        row = r;
        view = slot.view;
        break;
      }
    }
    EXPECT_NE(member, nullptr);
    // A think inside context() could replace the orders and calls that a case has just planted, so
    // the next one is put off far beyond the game's time.
    team([](bots::Team& t) { t.next_think = 1e9; });  // no think unless a case asks for one
  }
  // Edits the side's records under its lock. The lock is released when the edit returns, so the
  // changes are complete before context() is called.
  void team(const std::function<void(bots::Team&)>& edit) {
    bots::SharedTeam::Lock lock(*member->team);
    edit(lock.team());
  }
  // Starts from an empty StepContext each time, so nothing carries over from an earlier call. The
  // call also changes the member itself, its radio facts for instance, and several tests look only
  // at that and drop the result.
  moves::StepContext context() {
    moves::StepContext ctx;
    team::member_context(*member, view, ctx);
    return ctx;
  }
  uint64_t p() const { return row.value; }
};

// A crew call overrides the orders of a Leader or a Follow but not of a member who is Free, with
// or without an entry. For example Follow(3), listed for vehicle 7 at seat 2, comes out as
// Passenger(7, 2).
TEST(MemberTick, OrdersComeFromTheSideOrAreFree) {
  const struct {
    const char* name;
    std::optional<Role> orders;   // none: no entry
    bool responder;               // listed by a call for vehicle 7 at seat 2
    Role role;
  } cases[] = {
      {"no orders", std::nullopt, false, Role{.tag = RoleTag::Free}},
      {"a Free responder stays Free", std::nullopt, true, Role{.tag = RoleTag::Free}},
      {"a Leader responder rides", Role{.tag = RoleTag::Leader}, true, Role{.tag = RoleTag::Passenger, .id = 7, .seat = 2}},
      {"a Follow responder rides", Role{.tag = RoleTag::Follow, .id = 3}, true,
       Role{.tag = RoleTag::Passenger, .id = 7, .seat = 2}},
      {"a Leader keeps leading", Role{.tag = RoleTag::Leader}, false, Role{.tag = RoleTag::Leader}},
  };
  for (const auto& c : cases) {
    Tick t;
    t.team([&](bots::Team& team) {
      // The ticks of the fixture may already have given this member orders, so the entry is
      // removed to make the cases without orders real.
      team.orders.erase(t.p());
      if (c.orders) team.orders[t.p()] = bots::Orders{.role = *c.orders, .goal = bots::flag_goal(1), .kit = 2};
      team.calls.clear();
      // Another player is listed first, with seat 1. The expected seat 2 therefore shows that the
      // member looks up its own entry and does not take the first one.
      if (c.responder) team.calls.push_back(bots::Call{.responders = {{t.p() + 100, 1}, {t.p(), 2}}, .vehicle = 7, .until = 1e9});
    });
    const moves::StepContext ctx = t.context();
    EXPECT_EQ(bots::printed(ctx.orders.role), bots::printed(c.role)) << c.name;
    if (!c.orders) {
      // With no entry the member gets default orders: the goal is the origin and the kit is 0.
      EXPECT_EQ(bots::printed(ctx.orders.goal), "Point([0.0, 0.0])") << c.name;
      EXPECT_EQ(ctx.orders.kit, 0u) << c.name;
    }
  }
}

// A failure counts for less than one second: at 0.9 s the walker turns, at exactly 1.0 s it no
// longer does.
TEST(MemberTick, ARecentFootFailureTurnsTheWalker) {
  const struct {
    double age_s;
    bool turns;
  } cases[] = {{0.9, true}, {1.0, false}, {5.0, false}};
  for (const auto& c : cases) {
    Tick t;
    t.team([&](bots::Team& team) { team::note_foot_failure(team, t.p(), t.view.time - c.age_s); });
    const uint64_t stream = t.member->life->rng.state;
    const double held = t.member->life->walker.hold_until;
    (void)t.context();
    // The new heading is not read directly. Either a step of the life's random stream or a changed
    // hold time counts as a turn, and for an older failure both must stay as they were.
    const bool turned = t.member->life->rng.state != stream || t.member->life->walker.hold_until != held;
    EXPECT_EQ(turned, c.turns) << c.age_s << " s";
  }
}

// The sets are filled for a member on foot or in seat 0, and stay empty for one in seat 1 or 2,
// though the records are the same.
TEST(MemberTick, KitSetsHoldTheMembersOnFootBySeat) {
  const struct {
    std::optional<uint64_t> seat;  // none on foot
    bool sets;
  } cases[] = {{std::nullopt, true}, {0, true}, {1, false}, {2, false}};
  for (const auto& c : cases) {
    Tick t;
    uint64_t medic = 0;
    size_t mates = 0;
    // Takes the last teammate on foot in the view; the count only serves to prove that there was
    // one.
    for (const sim::PlayerView& pv : bot_api::player_views(t.view))
      if (pv.team == t.view.team && !pv.in_vehicle) medic = pv.player.value, ++mates;
    ASSERT_GT(mates, 0u);
    t.team([&](bots::Team& team) {
      // Two records are needed to make a medic: the player's kit, and the role of that kit.
      team.kits[medic] = 3;
      team.kit_roles[3] = static_cast<uint8_t>(bot_api::KitRole::Medic);
    });
    if (c.seat) t.view.seat = sim::SeatView{.seat = *c.seat, .position = t.view.position, .kind = craft::VehicleKind::Car};
    const moves::StepContext ctx = t.context();
    EXPECT_EQ(moves::has_player(ctx.medics, medic), c.sets) << "seat " << c.seat.value_or(99);
    // The medic's kit must not put him among the engineers as well.
    EXPECT_FALSE(moves::has_player(ctx.engineers, medic));
  }
}

// Riders are counted only for a member whose role is Drive or Leader; a Follow in the same
// driver's seat gets 0.
TEST(MemberTick, ADriverCountsTheRidersStillToComeAboard) {
  Tick t;
  uint64_t walking = UINT64_MAX;
  for (const sim::PlayerView& pv : bot_api::player_views(t.view))
    if (pv.team == t.view.team && !pv.in_vehicle) walking = pv.player.value;
  ASSERT_NE(walking, UINT64_MAX);
  // Row 40 is also the key of the passenger list and the id in the orders below; the three must
  // agree for the riders to be found.
  t.view.seat = sim::SeatView{.vehicle = sim::ObjectRow(40), .seat = 0, .position = {1, 2, 3}, .kind = craft::VehicleKind::Car};
  const struct {
    RoleTag role;
    uint64_t passengers;
  } cases[] = {{RoleTag::Drive, 1}, {RoleTag::Leader, 1}, {RoleTag::Follow, 0}};
  for (const auto& c : cases) {
    t.team([&](bots::Team& team) {
      team.orders[t.p()] = bots::Orders{.role = Role{.tag = c.role, .id = 40}};
      // Of the two listed riders only the first is counted. Player 9999 has no view, so nothing
      // shows that he is still on his way, and the expected number is 1 and not 2.
      team.passengers[40] = {walking, 9999};  // one on foot, one without a view
    });
    EXPECT_EQ(t.context().passengers, c.passengers) << bots::name(c.role);
  }
}

// With `alt_fire` at 0 the pilot has nothing to drop, so no target may be chosen even in the air.
// The second half moves the same view to seat 1, where the ground target must be missing too.
TEST(MemberTick, APilotWithoutBombsGetsNoBombTarget) {
  Tick t;
  t.view.seat = sim::SeatView{.seat = 0, .position = {0, 200, 0}, .alt_fire = 0, .kind = craft::VehicleKind::Plane};
  const moves::StepContext pilot = t.context();
  EXPECT_FALSE(pilot.bomb_target.has_value());
  t.view.seat->seat = 1;
  const moves::StepContext gunner = t.context();
  EXPECT_FALSE(gunner.bomb_target.has_value());
  EXPECT_FALSE(gunner.ground_target.has_value());
}

TEST(MemberTick, OnlyTheFirstMemberAtANewTimeThinks) {
  Tick t;
  t.team([&](bots::Team& team) {
    team.next_think = 0;
    // One tick before the view's time, so this call counts as the first at a new time; together
    // with a next think of 0 that makes the think due.
    team.last_tick_time = t.view.time - 1.0 / 30;
    team.orders.clear();
  });
  (void)t.context();
  double next = 0;
  t.team([&](bots::Team& team) {
    next = team.next_think;
    EXPECT_FALSE(team.orders.empty());
    // Everything but the time now asks for a think. Since last_tick_time already equals the view's
    // time, the second call must leave the cleared orders empty.
    team.next_think = 0;  // due again, but at the same time
    team.orders.clear();
  });
  // The next think is counted from the time of this one and not from when it was due, which was 0.
  EXPECT_EQ(next, t.view.time + 4.0) << "split_period_s after now";
  (void)t.context();
  t.team([&](bots::Team& team) {
    EXPECT_TRUE(team.orders.empty()) << "a second member at the same time never thinks";
    EXPECT_EQ(team.last_tick_time, t.view.time);
  });
}

// The facts are written into the member by context(), so its result is not needed. The orders do
// name a flag, which shows that the role and not a missing goal keeps flag_state at 2.
TEST(MemberTick, TheRadioFactsOfAMemberOnFoot) {
  Tick t;
  t.team([&](bots::Team& team) { team.orders[t.p()] = bots::Orders{.role = Role{.tag = RoleTag::Follow, .id = 1}, .goal = bots::flag_goal(0)}; });
  (void)t.context();
  EXPECT_EQ(t.member->radio_facts.flag_state, 2) << "only a leader reports on his flag";
  EXPECT_EQ(t.member->radio_facts.has_riders, 0);
  EXPECT_EQ(t.member->radio_facts.attacker_kind, 255);
  EXPECT_FALSE(t.member->radio_facts.medic_for.has_value());
}

}  // namespace

namespace {

// The need exists for a health above 0 and below 0.5: 0.4 has one, 0.5 and 0.0 have none. Its
// value is 0 with the medic at 149 m and 1 at 151 m. A member who carries the medic's kit himself
// has no need at any distance.
TEST(MemberRadio, AHurtBotNeedsAMedicUnlessOneIsNear) {
  const struct {
    float health;
    float medic_m;      // the medic mate's distance
    bool self_medic;
    std::optional<uint8_t> need;
  } cases[] = {
      {0.4f, 149, false, 0}, {0.4f, 151, false, 1}, {0.5f, 151, false, std::nullopt},
      {0.4f, 151, true, std::nullopt}, {0.0f, 151, false, std::nullopt}, {0.1f, 10, false, 0},
  };
  for (const auto& c : cases) {
    Tick t;
    const sim::PlayerView* medic = nullptr;
    for (const sim::PlayerView& pv : bot_api::player_views(t.view))
      if (pv.team == t.view.team && !pv.in_vehicle) medic = &pv;
    ASSERT_NE(medic, nullptr);
    t.team([&](bots::Team& team) {
      team.kits[medic->player.value] = 40;
      // Kit 40 is the medic's and 41 some other, so the same two roles serve both kinds of member.
      team.kits[t.p()] = c.self_medic ? 40 : 41;
      team.kit_roles[40] = static_cast<uint8_t>(bot_api::KitRole::Medic);
      team.kit_roles[41] = static_cast<uint8_t>(bot_api::KitRole::Other);
    });
    t.view.health = c.health;
    // Moved along x alone, with y and z those of the medic, so the distance between the two is
    // medic_m.
    t.view.position = sim::Vec3{medic->position.x + c.medic_m, medic->position.y, medic->position.z};
    // need_medic is given the Team itself and not the member, so the caller has to hold the lock
    // during the call.
    bots::SharedTeam::Lock lock(*t.member->team);
    EXPECT_EQ(team::need_medic(lock.team(), t.view), c.need) << c.health << " " << c.medic_m << " " << c.self_medic;
  }
}

}  // namespace

namespace {

// The limit lies between 199 and 201 m from the goal flag. A Follow at only 10 m still reports
// nothing, so being near is not enough.
TEST(MemberTick, ALeaderReportsOnHisFlagFromNearerThan200m) {
  const struct {
    RoleTag role;
    float away_m;
    bool report;
  } cases[] = {{RoleTag::Leader, 199, true}, {RoleTag::Leader, 201, false}, {RoleTag::Follow, 10, false}};
  for (const auto& c : cases) {
    // Both flags are tried because the report depends on the owner, and the goal's number has to
    // come through for each.
    for (uint64_t flag = 0; flag < 2; ++flag) {
      Tick t;
      std::vector<bot_api::FlagView> flags;
      bot_api::flag_views(t.view, flags);
      ASSERT_GT(flags.size(), flag);
      t.team([&](bots::Team& team) {
        team.orders[t.p()] = bots::Orders{.role = Role{.tag = c.role, .id = 1}, .goal = bots::flag_goal(flag)};
      });
      t.view.position = sim::Vec3{flags[flag].position.x, flags[flag].position.y, flags[flag].position.z + c.away_m};
      (void)t.context();
      // 2 means no report, 0 a flag of the member's own side, and 1 any other owner.
      const uint8_t expected = !c.report ? 2 : flags[flag].owner == t.view.team ? 0 : 1;
      EXPECT_EQ(t.member->radio_facts.flag_state, expected) << bots::name(c.role) << " " << c.away_m << " flag " << flag;
      // Without a report the flag's number is not checked, since it has no meaning then.
      if (c.report) {
        EXPECT_EQ(t.member->radio_facts.goal_flag, flag);
      }
    }
  }
}

}  // namespace
