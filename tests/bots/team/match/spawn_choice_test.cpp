// The side's spawn choice as tables: the point nearest the squad or goal, the aircraft a Follow member is sent to,
// the kit the squad lacks, and the cases that leave the choice to the simulation.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bots/team/spawn_choice.h"
#include "bots/team/team.h"

namespace {

using bots::Goal;
using bots::Orders;
using bots::Role;
using bots::RoleTag;
using sim::PlayerRow;
using sim::SpawnChoiceTag;
using sim::SpawnPointView;
using sim::Vec3;

// Checks the spawn group and kit that choose_spawn returns, and the entry it may leave among the
// side's pilots. Each test builds a side, gives player 7 what the case is about (orders, a squad,
// a claim, a kit) and asks with an input at time 100 that offers three open points. Player 7 needs
// a kit entry first, since without one no choice is made. Because a choice can write to the side,
// table rows build side and input anew, while the test of an existing pilot keeps one side through
// three calls.
constexpr uint8_t SNIPER = 0, OTHER = 1, ANTI_TANK = 2, MEDIC = 3, ENGINEER = 4;

// Kit numbers and role codes are different scales: kit 0 has role 1 and kit 4 has role 0. The
// tests expect kit numbers, so a choice that returned the role itself would show.
bots::Team side() {
  bots::Team t = team::new_team(bots::fixed_team_switches());
  // Kits 0 to 4 as a side's kit list gives them: assault, medic, engineer, anti-tank, sniper.
  t.kit_roles = {{0, OTHER}, {1, MEDIC}, {2, ENGINEER}, {3, ANTI_TANK}, {4, SNIPER}};
  return t;
}

sim::PlayerView mate(uint64_t player, float x, float z) {
  return sim::PlayerView{.friendly = true, .player = PlayerRow(player), .team = sim::Side::One,
                         .position = Vec3{x, 30, z}};
}

sim::SpawnInput input(uint64_t player) {
  sim::SpawnInput in;
  in.player = PlayerRow(player);
  in.team = sim::Side::One;
  in.time = 100;
  in.kit_count = 5;
  in.points = {SpawnPointView{.id = 1, .spawners = 2, .position = {0, 30, 0}, .open = 1},
               SpawnPointView{.id = 2, .spawners = 1, .position = {500, 30, 0}, .open = 1},
               SpawnPointView{.id = 3, .spawners = 1, .position = {1000, 30, 0}, .open = 1}};
  // Flag 0 lies 10 m from point 3 and flag 1 lies 10 m from point 1, so the order of the flags
  // runs against that of the points and a mixed-up index gives a wrong point.
  in.flags = {Vec3{990, 30, 0}, Vec3{10, 30, 0}};
  return in;
}

TEST(SpawnChoice, PointsFollowTheSquadOrTheGoal) {
  struct Case {
    std::string name;
    std::optional<Orders> orders;
    std::optional<bots::Squad> squad;
    std::vector<sim::PlayerView> players;
    std::vector<SpawnPointView> points;  // empty: the input's own
    SpawnChoiceTag tag;
    uint64_t point;
  };
  const Orders to_flag0{.role = Role{.tag = RoleTag::Leader}, .goal = bots::flag_goal(0)};
  const Orders free_point{.role = Role{.tag = RoleTag::Free}, .goal = bots::point_goal(0, 0)};
  const Orders led_point{.role = Role{.tag = RoleTag::Leader}, .goal = bots::point_goal(480, 0)};
  // Where a squad decides, the goal points elsewhere: the leader at x = 20 gives point 1 although
  // flag 0 and mate 8 are both by point 3. With the bot leading, member 6 has no view and is
  // skipped, so mate 8 at 510 gives point 2. In the row of passed-over points the two nearest the
  // flag are marked or closed, which leaves point 1, 990 m away. In the tie both points are 10 m
  // off and the smaller id is listed second, so list order cannot decide.
  const std::vector<Case> cases = {
      {"no orders and no squad: the kit only", std::nullopt, std::nullopt, {}, {}, SpawnChoiceTag::NoPoint, 0},
      {"a flag goal without a squad: the point nearest the flag", to_flag0, std::nullopt, {}, {},
       SpawnChoiceTag::AtPoint, 3},
      {"a Free member's point goal counts for nothing", free_point, std::nullopt, {}, {}, SpawnChoiceTag::NoPoint, 0},
      {"a led member's point goal", led_point, std::nullopt, {}, {}, SpawnChoiceTag::AtPoint, 2},
      {"a member spawns beside its living leader, not at its goal", to_flag0,
       bots::Squad{.leader = 9, .members = {7, 8}}, {mate(9, 20, 0), mate(8, 990, 0)}, {},
       SpawnChoiceTag::AtPoint, 1},
      {"a leader spawns beside its first member in play", to_flag0, bots::Squad{.leader = 7, .members = {6, 8}},
       {mate(8, 510, 0)}, {}, SpawnChoiceTag::AtPoint, 2},
      {"a squad with nobody in play falls back on the goal", to_flag0, bots::Squad{.leader = 9, .members = {7}}, {},
       {}, SpawnChoiceTag::AtPoint, 3},
      {"a marked or closed point is passed over", to_flag0, std::nullopt, {},
       {SpawnPointView{.id = 1, .position = {0, 0, 0}, .open = 1},
        SpawnPointView{.id = 3, .position = {1000, 0, 0}, .open = 1, .marked = 1},
        SpawnPointView{.id = 4, .position = {990, 0, 5}, .open = 0}},
       SpawnChoiceTag::AtPoint, 1},
      {"equal distances: the smaller id", to_flag0, std::nullopt, {},
       {SpawnPointView{.id = 6, .position = {990, 0, 10}, .open = 1},
        SpawnPointView{.id = 5, .position = {990, 0, -10}, .open = 1}},
       SpawnChoiceTag::AtPoint, 5},
      {"no point at all: the kit only", to_flag0, std::nullopt, {}, {SpawnPointView{.id = 1, .open = 0}},
       SpawnChoiceTag::NoPoint, 0},
  };
  for (const Case& c : cases) {
    bots::Team t = side();
    t.kits[7] = 0;
    if (c.orders) t.orders[7] = *c.orders;
    if (c.squad) t.squads.push_back(*c.squad);
    sim::SpawnInput in = input(7);
    in.players = c.players;
    if (!c.points.empty()) in.points = c.points;
    const sim::SpawnChoice got = team::choose_spawn(t, in);
    EXPECT_EQ(got.tag, c.tag) << c.name;
    if (c.tag == SpawnChoiceTag::AtPoint) {
      EXPECT_EQ(got.spawn_group, c.point) << c.name;
    }
    // With a squad the kit may change to fill a missing role, so it is compared only for the rows
    // without one; the kit table below covers the rest.
    if (!c.squad) {
      EXPECT_EQ(got.kit, 0u) << c.name << ": without a squad the current kit stays";
    }
    EXPECT_TRUE(t.pilots.empty()) << c.name;
  }
}

TEST(SpawnChoice, ABotThatNeverTickedOrASideWithoutTheSwitchMakesNoChoice) {
  bots::Team t = side();
  EXPECT_EQ(team::choose_spawn(t, input(7)).tag, SpawnChoiceTag::NoChoice) << "no kit entry";
  // With the kit entry in place, the switch is the one remaining reason for no choice.
  t.kits[7] = 0;
  t.team_switches[2] = false;
  EXPECT_EQ(team::choose_spawn(t, input(7)).tag, SpawnChoiceTag::NoChoice) << "switch 2 off";
}

TEST(SpawnChoice, AFollowMemberIsSentToTheFirstUnmannedAircraftWithAnOpenPointNear) {
  struct Case {
    std::string name;
    RoleTag role;
    bool responder;
    uint64_t quota;
    std::vector<std::pair<uint64_t, Vec3>> unmanned;
    std::optional<uint64_t> taken;  // the aircraft row entered for the member
    uint64_t point;                 // 0: no point by the aircraft
  };
  // The reach is strict: aircraft 41 at x = 1300 is exactly 300 m from point 3 and is refused. In
  // the second row 41 is 2000 m from the nearest point and is skipped, then 40 is taken at 250 m
  // from point 3; 42 is only 10 m from point 2 but comes later in the list, so order wins over
  // nearness.
  const std::vector<Case> cases = {
      {"pilots full: no aircraft", RoleTag::Follow, false, 0, {{40, Vec3{1000, 30, 250}}}, std::nullopt, 0},
      {"the first listed with an open point under 300 m, and the marked point beside it", RoleTag::Follow, false, 2,
       {{41, Vec3{3000, 30, 0}}, {40, Vec3{1000, 30, 250}}, {42, Vec3{500, 30, 10}}}, 40, 4},
      {"an aircraft 300 m from every open point is not taken", RoleTag::Follow, false, 1,
       {{41, Vec3{1300, 30, 0}}}, std::nullopt, 0},
      {"a Leader takes none", RoleTag::Leader, false, 2, {{40, Vec3{1000, 30, 250}}}, std::nullopt, 0},
      {"a responder of a crew call is a Passenger and takes none", RoleTag::Follow, true, 2,
       {{40, Vec3{1000, 30, 250}}}, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    bots::Team t = side();
    t.kits[7] = 0;
    t.orders[7] = Orders{.role = Role{.tag = c.role, .id = 9}, .goal = bots::flag_goal(1)};
    t.pilot_quota = c.quota;
    t.unmanned_aircraft = c.unmanned;
    // The orders still say Follow, so only this call, which runs until 200, keeps the member from
    // taking the aircraft.
    if (c.responder) t.calls.push_back(bots::Call{.responders = {{7, 2}}, .vehicle = 55, .until = 200});
    sim::SpawnInput in = input(7);
    // Point 4 is marked, so a goal or squad would pass it over, yet it is 10 m from aircraft 40
    // and is the one a pilot is sent to.
    in.points.push_back(SpawnPointView{.id = 4, .position = {1000, 30, 240}, .open = 1, .marked = 1});
    // The aircraft needs a view among the objects as well as its place in the unmanned list; the
    // next test shows a pilot without one getting the ordinary point.
    for (const auto& [row, at] : c.unmanned) in.objects.push_back({.row = sim::ObjectRow(row), .position = at});
    const sim::SpawnChoice got = team::choose_spawn(t, in);
    if (c.taken) {
      // Stops here when no pilot was entered, since begin() of an empty map must not be
      // dereferenced.
      ASSERT_EQ(t.pilots.size(), 1u) << c.name;
      EXPECT_EQ(t.pilots.begin()->first, *c.taken) << c.name;
      EXPECT_EQ(t.pilots.begin()->second.id, 7u) << c.name;
      // The claim's time is counted from the input's time of 100 and comes to about 225.71.
      EXPECT_DOUBLE_EQ(t.pilots.begin()->second.time, 100 + 20 + 20 + 85.7142868) << c.name;
      EXPECT_EQ(got.tag, SpawnChoiceTag::AtPoint) << c.name;
      EXPECT_EQ(got.spawn_group, c.point) << c.name;
    } else {
      EXPECT_TRUE(t.pilots.empty()) << c.name;
      EXPECT_EQ(got.spawn_group, 1u) << c.name << ": the ordinary point by the goal flag";
    }
  }
}

TEST(SpawnChoice, APilotSpawnsBesideItsAircraftWhileAnOpenPointIsNear) {
  bots::Team t = side();
  t.kits[7] = 0;
  t.orders[7] = Orders{.role = Role{.tag = RoleTag::Follow, .id = 9}, .goal = bots::flag_goal(1)};
  // The claim is already made, with a time later than the input's 100, so the calls below test
  // only where its holder spawns. The goal, flag 1, would give point 1, which tells the two
  // outcomes apart.
  t.pilots[40] = team::Claim{.id = 7, .time = 150};
  sim::SpawnInput in = input(7);
  // About 100.5 m from point 3, well inside the reach of 300 m; at x = 2000 the distance becomes
  // 1000 m.
  in.objects.push_back({.row = sim::ObjectRow(40), .position = {990, 30, 100}});
  EXPECT_EQ(team::choose_spawn(t, in).spawn_group, 3u);
  in.objects[0].position = {2000, 30, 0};
  EXPECT_EQ(team::choose_spawn(t, in).spawn_group, 1u) << "300 m or more away: the ordinary point";
  in.objects.clear();
  EXPECT_EQ(team::choose_spawn(t, in).spawn_group, 1u) << "an aircraft without a view";
  // Falling back on the ordinary point does not give up the claim: it outlives both a distant
  // aircraft and one without a view.
  EXPECT_EQ(t.pilots.size(), 1u);
}

TEST(SpawnChoice, TheKitIsTheRoleTheSquadLacks) {
  struct Case {
    std::string name;
    uint64_t current;
    std::vector<uint64_t> mate_kits;  // members 8, 9, ... in play, in order; their leader 20 is not in play
    uint64_t vehicle_contacts;
    uint64_t kit_count;
    uint64_t expected;
  };
  // The medic is asked for first, then an engineer from two mates on, then anti-tank once vehicles
  // are seen. With three mates one anti-tank kit is too few, with four mates two are enough. In
  // the last row the missing medic is kit 1, but a kit count of 1 allows kit 0 alone, so the
  // current kit stays.
  const std::vector<Case> cases = {
      {"no medic among the mates: a medic", 0, {0}, 0, 5, 1},
      {"a medic and one mate ask no engineer", 0, {1}, 0, 5, 0},
      {"a medic and two mates ask an engineer", 0, {1, 0}, 0, 5, 2},
      {"a second medic takes the first Other kit", 1, {1, 2}, 0, 5, 0},
      {"a sniper in the same squad keeps his kit", 4, {1, 2}, 0, 5, 4},
      {"enemy vehicles pile up: anti-tank", 0, {1, 2}, 2, 5, 3},
      {"one anti-tank per three mates asks another", 0, {1, 2, 3}, 2, 5, 3},
      {"two anti-tank among four mates are enough", 0, {1, 2, 3, 3}, 2, 5, 0},
      {"a kit at the kit count is kept", 0, {0}, 0, 1, 0},
  };
  for (const Case& c : cases) {
    bots::Team t = side();
    t.kits[7] = c.current;
    // Leader 20 gets neither a view nor a kit entry, so the kits in play are those of the listed
    // mates.
    bots::Squad squad{.leader = 20, .members = {7}};
    sim::SpawnInput in = input(7);
    in.kit_count = c.kit_count;
    for (size_t i = 0; i < c.mate_kits.size(); ++i) {
      const uint64_t m = 8 + i;
      squad.members.push_back(m);
      // A mate needs both this kit entry and a view in the input: one tells what he carries, the
      // other that he is in play.
      t.kits[m] = c.mate_kits[i];
      in.players.push_back(mate(m, 0, 0));
    }
    t.squads.push_back(squad);
    for (uint64_t k = 0; k < c.vehicle_contacts; ++k) {
      // Ten seconds old at the input's time, each with an id of its own.
      t.contacts.push_back(bots::Contact{.time = 90, .id = 30 + k, .in_vehicle = 1});
    }
    t.contacts.push_back(bots::Contact{.time = 30, .id = 50, .in_vehicle = 1});  // a minute old: never counts
    EXPECT_EQ(team::choose_spawn(t, in).kit, c.expected) << c.name;
  }
}

}  // namespace
