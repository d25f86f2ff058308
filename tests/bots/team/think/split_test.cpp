// The split over the flags at its edges: the urgent need min(e + 1, 3), the ages and reaches that stop a sighting
// counting, a lost neutral flag, the guard at 5 and 6 people, two or three attack targets, the quota floor, the
// share cost, the kept and barred targets, air transport and the last resort of a reachable enemy flag.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "bots/team/split.h"

namespace split {
// Lies in namespace `split` so that argument-dependent lookup finds it from inside gtest's
// templates when `EXPECT_EQ` compares two assignments; in the unnamed namespace it would not be
// seen there.
bool operator==(const Assignment& a, const Assignment& b) { return a.flag == b.flag && a.kind == b.kind; }
}  // namespace split

namespace {

using bots::Contact;
using bots::FlagInfo;
using bots::Vec3;
using bots::VehicleKind;
using bots::VehicleRecord;
using split::Assignment;
using split::AssignmentKind;
using split::SplitUnit;

constexpr int32_t SIDE = 1;
constexpr int32_t ENEMY = 2;
constexpr double NOW = 100.0;

// A flag's id is its index in `flags`, and an owner of 0 means neutral. `reachable` comes before
// `in_play` and both have the same type, so swapped arguments compile unnoticed.
FlagInfo flag_at(float x, float z, int32_t owner, uint8_t reachable = 1, uint8_t in_play = 1) {
  return FlagInfo{.position = {x, 0, z}, .owner = owner, .radius = 10, .in_play = in_play, .reachable = reachable};
}

// A unit of `people` standing together at (x, z).
SplitUnit unit_at(float x, float z, size_t people = 1, std::optional<uint64_t> prev = std::nullopt,
                  std::vector<uint64_t> barred = {}) {
  return SplitUnit{.prev_flag = prev, .positions = std::vector<Vec3>(people, Vec3{x, 0, z}),
                   .barred = std::move(barred)};
}

// A positive age lies in the past. Every sighting has id 50, yet several of them count separately,
// which the urgency cases rely on.
Contact seen(double age, float x, float z) { return Contact{.time = NOW - age, .id = 50, .position = {x, 0, z}}; }

// Owns everything a split reads. `scratch` outlives `run`, so a test can read the chosen targets,
// weights and quotas afterwards, or change a field and run again. `targets` 0 leaves the number of
// attack targets to the split.
struct Split {
  std::vector<FlagInfo> flags;
  std::vector<SplitUnit> units;
  std::vector<Contact> contacts;
  std::vector<std::optional<double>> lost;
  std::vector<VehicleRecord> vehicles;
  params::BotParams params;
  uint64_t targets = 0;
  bool guard = true;
  split::SplitScratch scratch;

  std::vector<Assignment> run() {
    std::vector<Assignment> out;
    split::split_team({.now = NOW, .flags = flags, .vehicles = vehicles, .team = SIDE, .contacts = contacts,
                       .lost = lost, .units = units, .targets = targets, .guard = guard, .params = &params},
                      scratch, out);
    EXPECT_EQ(out.size(), units.size());
    return out;
  }
};

size_t count_of(const std::vector<Assignment>& out, uint64_t flag, AssignmentKind kind) {
  size_t n = 0;
  for (const Assignment& a : out)
    if (a.kind == kind && a.flag == flag) ++n;
  return n;
}

TEST(Split, AnOwnFlagSeenTakenCallsUnitsUntilMinOfSightingsPlusOneAndThree) {
  struct Case { size_t enemies; size_t called; };
  // No sighting calls nobody, 1 calls 2 and 2 calls 3; 5 would call 6 but is capped at 3. Five
  // units of one person leave some uncalled even at the cap.
  for (const Case c : {Case{0, 0}, Case{1, 2}, Case{2, 3}, Case{3, 3}, Case{5, 3}}) {
    Split s;
    s.flags = {flag_at(0, 0, SIDE), flag_at(1000, 0, ENEMY)};
    for (float x : {10.0f, 20.0f, 30.0f, 40.0f, 50.0f}) s.units.push_back(unit_at(x, 0));
    for (size_t e = 0; e < c.enemies; ++e) s.contacts.push_back(seen(1.0, 5, 0));
    const auto out = s.run();
    EXPECT_EQ(count_of(out, 0, AssignmentKind::Urgent), c.called) << c.enemies;
    // The nearest go first.
    for (size_t u = 0; u < c.called; ++u) EXPECT_EQ(out[u].kind, AssignmentKind::Urgent) << c.enemies << " " << u;
  }
}

TEST(Split, ASightingCountsForUrgencyAndDefenceOnlyStrictlyInsideItsAgeAndReach) {
  struct Case { const char* name; double age; float x; AssignmentKind kind; };
  // The flag's capture radius is 10, so urgency reaches 25 m; the defence reaches `threat_m` 60 m.
  const Case cases[] = {
      {"5.9 s old on the flag", 5.9, 5, AssignmentKind::Urgent},
      {"6.0 s old on the flag: defence only", 6.0, 5, AssignmentKind::Sent},
      {"24.9 m from the flag", 1.0, 24.9f, AssignmentKind::Urgent},
      {"radius + 15 exactly: defence only", 1.0, 25.0f, AssignmentKind::Sent},
      {"9.9 s old at 40 m", 9.9, 40, AssignmentKind::Sent},
      {"report_s exactly at 40 m", 10.0, 40, AssignmentKind::None},
      {"59.9 m", 8.0, 59.9f, AssignmentKind::Sent},
      {"threat_m exactly", 8.0, 60.0f, AssignmentKind::None},
  };
  for (const Case& c : cases) {
    Split s;
    s.flags = {flag_at(0, 0, SIDE), flag_at(1000, 0, ENEMY)};
    s.units = {unit_at(30, 0)};
    s.contacts = {seen(c.age, c.x, 0)};
    const auto out = s.run();
    // A unit that the own flag does not call goes to attack flag 1, 970 m away, also as Sent.
    // Counting that as None keeps it from passing for defence.
    const bool on_own = out[0].flag == 0;
    EXPECT_EQ(on_own ? out[0].kind : AssignmentKind::None, c.kind) << c.name;
  }
}

TEST(Split, ANeutralFlagLostLessThan25SecondsAgoIsUrgentWithoutSightings) {
  struct Case { const char* name; int32_t owner; double lost_ago; bool urgent; };
  const Case cases[] = {
      {"neutral, 24.9 s", 0, 24.9, true},
      {"neutral, 25.0 s", 0, 25.0, false},
      {"enemy-held, 1 s", ENEMY, 1.0, false},
  };
  for (const Case& c : cases) {
    Split s;
    s.flags = {flag_at(0, 0, c.owner), flag_at(800, 0, ENEMY), flag_at(0, 900, SIDE)};
    s.units = {unit_at(40, 0), unit_at(100, 0)};
    // `lost` holds absolute times by flag index, with no value for a flag not lost. Without
    // sightings the need is 0 + 1, so just one of the two units is called at 24.9 s.
    s.lost = {NOW - c.lost_ago, std::nullopt, std::nullopt};
    const auto out = s.run();
    EXPECT_EQ(count_of(out, 0, AssignmentKind::Urgent), c.urgent ? 1u : 0u) << c.name;
  }
  // A lost list shorter than the flags is read only where it has entries.
  Split s;
  s.flags = {flag_at(0, 0, 0), flag_at(800, 0, ENEMY)};
  s.units = {unit_at(40, 0)};
  EXPECT_EQ(s.run()[0].kind, AssignmentKind::Sent);
}

TEST(Split, AUnitSentInAnEarlierPhaseIsNotCalledAgainAndAMetNeedCallsNobody) {
  Split s;
  s.flags = {flag_at(0, 0, SIDE), flag_at(1000, 0, ENEMY)};
  // Needs are counted in people, not units: the first unit's three people fill the urgent need of
  // 3 alone and also cover the defence need of 2, so the second unit stays free.
  s.units = {unit_at(10, 0, 3), unit_at(20, 0)};
  s.contacts = {seen(1.0, 5, 0), seen(1.0, 6, 0)};  // urgent need 3, defence need 2
  const auto out = s.run();
  EXPECT_EQ(out[0].kind, AssignmentKind::Urgent);
  EXPECT_EQ(out[1].flag, 1u);  // to the attack, not to the defence
}

TEST(Split, TheGuardNeedsSixPeopleAndAUnitOfAtMostTheGuardShareNearTheFront) {
  struct Case { const char* name; size_t guard_people; size_t others; float guard_x; bool guards; };
  const Case cases[] = {
      {"5 people", 1, 4, 10, false},
      {"6 people, a unit of 1 (<= 1.8)", 1, 5, 10, true},
      {"6 people, a unit of 2 (> 1.8)", 2, 4, 10, false},
      {"6 people, 249.9 m", 1, 5, 249.9f, true},
      {"6 people, guard_m exactly", 1, 5, 250.0f, false},
  };
  for (const Case& c : cases) {
    // The enemy flag is 600 m from flag 0 and 721 m from flag 1, which makes flag 0 the front. The
    // guard share is 0.3 of the people, 1.8 of 6, so a unit of 1 may guard and a unit of 2 may
    // not. With 5 people the head count alone rules it out, since a unit of 1 is within 1.5.
    Split s;
    s.flags = {flag_at(0, 0, SIDE), flag_at(-400, 0, SIDE), flag_at(0, 600, ENEMY)};
    // The front flag is flag 0, nearer the enemy flag; the big unit stands 300 m from it.
    s.units = {unit_at(300, 300, c.others), unit_at(c.guard_x, 0, c.guard_people)};
    const auto out = s.run();
    EXPECT_EQ(out[1].flag == 0 && out[1].kind == AssignmentKind::Sent, c.guards) << c.name;
    EXPECT_EQ(out[0].flag, 2u) << c.name;
  }
  Split off;
  off.guard = false;
  off.flags = {flag_at(0, 0, SIDE), flag_at(0, 600, ENEMY)};
  off.units = {unit_at(300, 300, 5), unit_at(10, 0)};
  EXPECT_EQ(off.run()[1].flag, 1u);
}

TEST(Split, TwelveFreePeopleInThreeUnitsAttackThreeTargetsElevenAttackTwo) {
  struct Case { size_t people[3]; float third; std::vector<uint64_t> targets; std::vector<float> quotas; };
  const Case cases[] = {
      {{4, 4, 4}, 0.2f, {0, 1, 2}, {5.4f, 4.2f, 2.4f}},
      {{4, 4, 3}, 0.2f, {0, 1}, {6.6f, 4.4f}},
      {{10, 1, 1}, 0.2f, {0, 1, 2}, {5.4f, 4.2f, 2.4f}},
      // A third weight of 0 keeps the quota floor of one person; the target stays in the list.
      {{4, 4, 4}, 0.0f, {0, 1, 2}, {12 * 0.45f / 0.8f, 12 * 0.35f / 0.8f, 1.0f}},
  };
  // Quotas are the people times each target's share: 12 × 0.45, 0.35 and 0.2 give 5.4, 4.2 and
  // 2.4; 11 × 0.6 and 0.4 give 6.6 and 4.4. With a third weight of 0 the other two are divided by
  // their sum 0.8, giving 6.75 and 5.25, and the floor then lifts the last from 0 to 1, so the
  // quotas add up to 13.
  for (const Case& c : cases) {
    Split s;
    s.params.attack_w3_third = c.third;
    s.flags = {flag_at(100, 0, ENEMY), flag_at(200, 0, 0), flag_at(300, 0, ENEMY), flag_at(400, 0, ENEMY)};
    s.units = {unit_at(0, 0, c.people[0]), unit_at(0, 10, c.people[1]), unit_at(0, 20, c.people[2])};
    s.run();
    EXPECT_EQ(s.scratch.targets, c.targets);
    ASSERT_EQ(s.scratch.quotas.size(), c.quotas.size());
    for (size_t i = 0; i < c.quotas.size(); ++i) EXPECT_FLOAT_EQ(s.scratch.quotas[i], c.quotas[i]) << i;
  }
}

TEST(Split, TheShapeNamesTheNumberOfTargetsBeyondThreeWithFallingWeights) {
  Split s;
  // Five targets are asked for but four flags exist, so the list ends at four. The weights fall as
  // 1/rank, and even a single unit gets the longer list, as a named count is not held to the usual
  // two or three.
  s.targets = 5;
  for (float x : {100.0f, 200.0f, 300.0f, 400.0f}) s.flags.push_back(flag_at(x, 0, ENEMY));
  s.units = {unit_at(0, 0, 20)};
  s.run();
  EXPECT_EQ(s.scratch.targets, (std::vector<uint64_t>{0, 1, 2, 3}));
  EXPECT_EQ(s.scratch.weights, (std::vector<float>{1.0f, 0.5f, 1.0f / 3, 0.25f}));
}

TEST(Split, OverfillingAQuotaCostsQuotaOverMetresPerShareOfThePeople) {
  const params::BotParams p;
  // A unit of 4 sent to a target of quota 6 that holds 6 already: 500 × (10 / 6 - 1).
  EXPECT_FLOAT_EQ(split::share_cost(0, 6, 4, 6, false, false, p), 500.0f * (10.0f / 6.0f - 1.0f));
  // Four people fit a quota of 6, so only the distance counts. Being the previous flag takes 150 m
  // off, hence -30, and a bar adds 1,000,000 on top of that.
  EXPECT_FLOAT_EQ(split::share_cost(120, 0, 4, 6, false, false, p), 120.0f);
  EXPECT_FLOAT_EQ(split::share_cost(120, 0, 4, 6, true, false, p), -30.0f);
  EXPECT_FLOAT_EQ(split::share_cost(120, 0, 4, 6, true, true, p), 1000000.0f - 30.0f);

  // Ten free people over weights 0.6 and 0.4: quotas 6 and 4. The second unit of 4 finds the near target full.
  Split s;
  s.flags = {flag_at(100, 0, ENEMY), flag_at(400, 0, ENEMY)};
  s.units = {unit_at(0, 0, 6), unit_at(0, 0, 4)};
  const auto out = s.run();
  ASSERT_EQ(s.scratch.quotas.size(), 2u);
  EXPECT_FLOAT_EQ(s.scratch.quotas[0], 6.0f);
  EXPECT_FLOAT_EQ(s.scratch.quotas[1], 4.0f);
  EXPECT_EQ(out[0].flag, 0u);
  EXPECT_EQ(out[1].flag, 1u);  // 400 m against 100 + 333.3 m
}

TEST(Split, ThePreviousFlagCountsNearerAndABarredTargetWinsOnlyWhenAllAre) {
  struct Case {
    const char* name;
    std::optional<uint64_t> prev;
    std::vector<uint64_t> barred;
    uint64_t flag;
  };
  // Targets at 100 m and 240 m from the unit.
  const Case cases[] = {
      {"nearest", std::nullopt, {}, 0},
      {"kept 140 m farther", 1, {}, 1},
      {"the near one barred", std::nullopt, {0}, 1},
      {"both barred: the nearer", std::nullopt, {0, 1}, 0},
      {"a barred previous flag", 1, {1}, 0},
  };
  // The 150 m bonus makes the kept flag cost 240 - 150 = 90 against 100. A bar outweighs it:
  // 1,000,090 against 100. With both barred the same amount is added to each and distance decides
  // again. A unit of one person fits the quota floor of one, so no overfill cost interferes.
  for (const Case& c : cases) {
    Split s;
    s.flags = {flag_at(100, 0, ENEMY), flag_at(240, 0, ENEMY)};
    s.units = {unit_at(0, 0, 1, c.prev, c.barred)};
    const auto out = s.run();
    EXPECT_EQ(out[0].flag, c.flag) << c.name;
    EXPECT_EQ(out[0].kind, AssignmentKind::Sent) << c.name;
  }
}

TEST(Split, AirTransportAtHandOpensEveryFlagTheSideDoesNotHold) {
  struct Case { const char* name; VehicleKind kind; std::vector<uint64_t> seats; float health; uint8_t view; bool air; };
  const Case cases[] = {
      {"helicopter, three seats", VehicleKind::Helicopter, {0, 1, 2}, 0.6f, 0, true},
      {"helicopter, two seats", VehicleKind::Helicopter, {0, 1}, 0.6f, 0, false},
      {"helicopter at 0.5", VehicleKind::Helicopter, {0, 1, 2}, 0.5f, 0, false},
      {"airship", VehicleKind::Airship, {0, 2, 3}, 0.9f, 1, true},
      {"plane, two seats", VehicleKind::Plane, {0, 1}, 0.6f, 0, true},
      {"plane, restricted", VehicleKind::Plane, {0, 1}, 0.6f, 1, false},
      {"plane, pilot seat taken", VehicleKind::Plane, {1, 2}, 0.6f, 0, false},
      {"car", VehicleKind::Car, {0, 1, 2, 3}, 1.0f, 0, false},
  };
  // Seat 0 has to be open, and health 0.5 is too low. A helicopter needs three open seats where a
  // plane does with two; a `view_byte` of 1 rules out the plane but not the airship.
  for (const Case& c : cases) {
    const VehicleRecord v{.open_seats = c.seats, .row = 9, .health = c.health, .view_byte = c.view, .kind = c.kind};
    EXPECT_EQ(split::air_transport(std::vector{v}), c.air) << c.name;
    Split s;
    // Both flags are unreachable by ground, so only air transport can open them; without it the
    // unit gets None.
    s.flags = {flag_at(500, 0, ENEMY, 0), flag_at(900, 0, 0, 0)};
    s.units = {unit_at(0, 0)};
    s.vehicles = {v};
    const auto out = s.run();
    EXPECT_EQ(out[0].kind, c.air ? AssignmentKind::Sent : AssignmentKind::None) << c.name;
    if (c.air) {
      EXPECT_EQ(out[0].flag, 0u) << c.name;
    }
  }
}

TEST(Split, OwnFlagsAloneAreHeldNearestTheEnemyFirst) {
  struct Case { const char* name; uint8_t enemy_reachable; std::vector<uint64_t> targets; std::vector<float> weights; };
  const Case cases[] = {
      // The enemy flag is in play and open, but a second one out of play is not.
      {"an enemy flag the side cannot attack", 0, {2, 1, 0, 3}, {1, 1, 1, 1}},
      {"nothing to attack", 1, {2, 1, 0}, {1.0f, 0.5f, 1.0f / 3}},
  };
  for (const Case& c : cases) {
    Split s;
    // Measured from the enemy flag, the own ones are 900, 800, 700 and 950 m away, which gives the
    // order 2, 1, 0, 3. An enemy flag in play but unreachable leaves all four held with equal
    // weight; one reachable but out of play gives three targets with weights falling as 1/rank.
    s.flags = {flag_at(0, 0, SIDE), flag_at(100, 0, SIDE), flag_at(200, 0, SIDE), flag_at(-50, 0, SIDE),
               flag_at(900, 0, ENEMY, c.enemy_reachable, c.enemy_reachable == 0 ? 1 : 0)};
    s.units = {unit_at(0, 0, 2)};
    s.run();
    EXPECT_EQ(s.scratch.targets, c.targets) << c.name;
    EXPECT_EQ(s.scratch.weights, c.weights) << c.name;
  }
}

TEST(Split, AReachableEnemyFlagOutOfPlayIsTheLastResortOfEveryUnit) {
  Split s;
  // Flag 1 is nearer but unreachable, so it is passed over. No quota spreads the units here: all
  // three go to flag 0.
  s.flags = {flag_at(500, 0, ENEMY, 1, 0), flag_at(100, 0, ENEMY, 0, 0)};
  s.units = {unit_at(0, 0), unit_at(10, 0, 3), unit_at(20, 0)};
  for (const Assignment& a : s.run()) EXPECT_EQ(a, (Assignment{.flag = 0, .kind = AssignmentKind::Sent}));
  s.flags[0].reachable = 0;
  for (const Assignment& a : s.run()) EXPECT_EQ(a.kind, AssignmentKind::None);
}

TEST(Split, NoUnitsOrUnitsWithoutPeopleAndNaNPositionsGiveBoundedAnswers) {
  constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  Split none;
  none.flags = {flag_at(0, 0, ENEMY)};
  EXPECT_TRUE(none.run().empty());

  Split s;
  s.flags = {flag_at(NaN, 0, ENEMY), flag_at(100, 0, ENEMY), flag_at(inf, NaN, SIDE), flag_at(0, 0, SIDE)};
  s.flags[2].radius = NaN;
  // Only the empty unit may be left without a flag. Those with NaN or infinite coordinates still
  // have people, so they must get one.
  s.units = {SplitUnit{}, unit_at(NaN, 0, 2), unit_at(10, 0), unit_at(-inf, inf, 3)};
  s.contacts = {seen(1.0, NaN, 0), seen(1.0, 0, 0), seen(NaN, 0, 0)};
  const auto out = s.run();
  EXPECT_EQ(out[0].kind, AssignmentKind::None);  // no people
  // Ordered comparisons with NaN are false, so which flag wins is left open; what must hold is a
  // real assignment whose index is within `flags`.
  for (size_t u = 1; u < out.size(); ++u) {
    EXPECT_NE(out[u].kind, AssignmentKind::None) << u;
    EXPECT_LT(out[u].flag, s.flags.size()) << u;
  }
}

}  // namespace
