// The member tick's selections, the presence kernel and the level family: the 0.01 m match of a riding mate, the
// 40 m limit of a free candidate, how free members pair with seats, and the upkeep of crew calls.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "bots/plans/presence.h"
#include "bots/plans/team_lists.h"

namespace {

using bots::Call;
using bots::Candidate;
using bots::Mate;
using bots::VehicleRecord;
using bots::Vec3;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

TEST(MarkKnown, ARidingMateMatchesTheFirstVehicleWithinOneCentimetreOnEveryAxis) {
  // Rows 6 and 8 share one place, so a mate there could match either; expecting 6 pins down that
  // the first in the list wins.
  const std::vector<VehicleRecord> vehicles = {{.row = 4, .position = {10, 5, 10}},
                                               {.row = 6, .position = {20, 5, 20}},
                                               {.row = 8, .position = {20, 5, 20}}};
  struct Case {
    const char* name;
    Vec3 at;
    uint64_t vehicle;
  };
  // The offsets lie on either side of 0.01 m, not on it, and each axis is tested by itself: one
  // axis too far off is enough to lose the match. A mate without a match gets NO_VEHICLE.
  const Case cases[] = {
      {"same place", {20, 5, 20}, 6},
      {"0.0099 m off on y", {20, 5.0099f, 20}, 6},
      {"0.011 m off on x", {20.011f, 5, 20}, bots::NO_VEHICLE},
      {"0.02 m off on z", {10, 5, 10.02f}, bots::NO_VEHICLE},
      {"NaN", {NaN, 5, 20}, bots::NO_VEHICLE},
  };
  for (const Case& c : cases) {
    // The second mate stands exactly where rows 6 and 8 are, so a match by position alone would
    // overwrite his 77. in_vehicle = 0 is what protects it.
    std::vector<Mate> mates = {{.in_vehicle = 1, .player = 3, .position = c.at},
                               {.in_vehicle = 0, .vehicle = 77, .player = 5, .position = {20, 5, 20}}};
    bots::mark_known(mates, vehicles);
    EXPECT_EQ(mates[0].vehicle, c.vehicle) << c.name;
    EXPECT_EQ(mates[1].vehicle, 77u) << c.name;  // on foot: untouched
  }
}

TEST(CollectViews, KeepsSeatedObjectsOfTheSideOrNobody) {
  std::vector<VehicleRecord> objects = {{.row = 1, .seat_count = 2, .owner = 0},
                                        {.row = 2, .seat_count = 2, .owner = 2},
                                        {.row = 3, .seat_count = 0, .owner = 1},
                                        {.row = 4, .seat_count = 1, .owner = 1}};
  // For side 1, owner 0 counts as nobody's and stays, while owner 2 goes. Row 3 has the right
  // owner but no seats, so it goes too. The vector is filtered in place and keeps its order.
  bots::collect_views(objects, 1);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].row, 1u);
  EXPECT_EQ(objects[1].row, 4u);
}

TEST(KeepFreeCandidates, UnderFortyMetresNotRetaskedAndLeadingOrFollowing) {
  // States by player: 1 Leader, 2 Follow, 3 Drive, 7 and 8 too; 4 and 5 have no orders; 5 and 8 answer a call.
  const std::map<uint64_t, uint64_t> states = {{1, 0}, {2, 1}, {3, 2}, {7, 1}, {8, 0}};
  // An empty result stands for a player without orders, which keep_free_candidates must tell apart
  // from state 0, a leader.
  const auto state_of = [&](uint64_t p) -> std::optional<uint64_t> {
    const auto it = states.find(p);
    return it == states.end() ? std::nullopt : std::optional<uint64_t>(it->second);
  };
  const std::vector<Call> calls = {{.responders = {{5, 1}, {8, 2}}, .vehicle = 30, .until = 50}};
  const std::set<uint64_t> retasked = {7};
  // Each entry is a distance and a player, judged by itself: player 1 stays at 39.99 m and goes at
  // NaN, player 2 goes at exactly 40 m and stays at 0. Player 3 is near enough but drives, and 7
  // follows but was retasked.
  std::vector<Candidate> candidates = {{39.99f, 1}, {40.0f, 2}, {10, 3}, {10, 4}, {10, 5},
                                       {10, 7}, {10, 8},   {NaN, 1}, {0, 2}};
  bots::keep_free_candidates(candidates, retasked, calls, state_of);
  // 4 has no orders (Free, state 4); 8 leads but answers a call already.
  EXPECT_EQ(candidates, (std::vector<Candidate>{{39.99f, 1}, {0, 2}}));
}

TEST(PairFree, FreeIdsTakeTheNextNonZeroValue) {
  const std::vector<uint64_t> ids = {11, 12, 13};
  const std::vector<uint64_t> values = {5, 0, 7};
  std::vector<std::pair<uint64_t, uint64_t>> out;
  // 11 takes 5. The 0 is passed over without using up an id, so 12 takes 7, and 13 is left without
  // a pair because the values have run out.
  bots::pair_free(ids, values, {}, out);
  EXPECT_EQ(out, (std::vector<std::pair<uint64_t, uint64_t>>{{11, 5}, {12, 7}}));
  // A responder of a call is skipped and the seat goes to the next.
  const std::vector<Call> calls = {{.responders = {{11, 3}}}};
  bots::pair_free(ids, values, calls, out);
  EXPECT_EQ(out, (std::vector<std::pair<uint64_t, uint64_t>>{{12, 5}, {13, 7}}));
  // out still holds two pairs from the call before; empty ids must clear it.
  bots::pair_free({}, values, calls, out);
  EXPECT_TRUE(out.empty());
}

TEST(CallUpkeep, ACallWhoseUntilEqualsNowIsDropped) {
  std::vector<Call> calls = {{.responders = {{1, 1}}, .vehicle = 1, .until = 10},
                             {.responders = {{2, 1}}, .vehicle = 2, .until = 10.5},
                             {.responders = {}, .vehicle = 3, .until = 20},
                             {.responders = {{4, 1}}, .vehicle = 4, .until = 9}};
  // Both functions erase in place, so the first works on a copy and the second gets the full list.
  std::vector<Call> expired = calls;
  // At now = 10 the calls ending at 10 and 9 go. The call without responders stays, since this
  // function looks at the time alone.
  bots::drop_expired_groups(expired, 10);
  ASSERT_EQ(expired.size(), 2u);
  EXPECT_EQ(expired[0].vehicle, 2u);
  EXPECT_EQ(expired[1].vehicle, 3u);
  // Unlike drop_expired_groups, this also removes calls nobody answers, so vehicle 3 goes although
  // it has 10 s left.
  bots::drop_spent_groups(calls, 10);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].vehicle, 2u);
}

TEST(EntriesForKey, HeadThenTheCallsOfTheVehicleThenTail) {
  const std::vector<Call> calls = {{.responders = {{1, 1}, {2, 2}}, .vehicle = 9},
                                   {.responders = {{3, 1}}, .vehicle = 8},
                                   {.responders = {{4, 3}}, .vehicle = 9}};
  const std::vector<std::pair<uint64_t, uint64_t>> head = {{0, 0}}, tail = {{5, 5}};
  std::vector<std::pair<uint64_t, uint64_t>> out;
  // Key 9 picks the first and third calls, whose responders are joined in call order. The call for
  // vehicle 8 adds nothing, and head and tail are added without regard to the key.
  bots::entries_for_key(head, calls, 9, tail, out);
  EXPECT_EQ(out, (std::vector<std::pair<uint64_t, uint64_t>>{{0, 0}, {1, 1}, {2, 2}, {4, 3}, {5, 5}}));
}

TEST(WingMembers, TheBotFirstThenMatesOnFootWithTheMarkedRoleThenTheExtra) {
  // kits leads from a player to a kit and roles from a kit to its mark, so a player's mark takes
  // two lookups and either can fail: player 4 has a kit without a mark, player 5 has no kit.
  const std::map<uint64_t, uint64_t> kits = {{1, 10}, {2, 11}, {3, 10}, {4, 12}, {9, 10}};
  const std::map<uint64_t, uint8_t> roles = {{10, 3}, {11, 1}};
  const std::vector<Mate> mates = {{.player = 1, .position = {1, 0, 0}},
                                   {.player = 2, .position = {2, 0, 0}},
                                   {.in_vehicle = 1, .player = 3, .position = {3, 0, 0}},
                                   {.player = 4, .position = {4, 0, 0}},
                                   {.player = 5, .position = {5, 0, 0}},
                                   {.player = 9, .position = {9, 0, 0}}};
  std::vector<std::pair<uint64_t, Vec3>> out;
  // With mark 3 wanted, player 1 qualifies through kit 10. Player 2 has mark 1 and player 3 is
  // riding. Player 9 is the bot and also a mate with kit 10, yet must appear once. The extra, 20,
  // has no kit and is added untested.
  bots::wing_members(mates, {9, {9, 0, 0}}, kits, roles, 3, std::pair<uint64_t, Vec3>{20, {0, 0, 20}}, out);
  EXPECT_EQ(out, (std::vector<std::pair<uint64_t, Vec3>>{{9, {9, 0, 0}}, {1, {1, 0, 0}}, {20, {0, 0, 20}}}));
  std::vector<uint8_t> marks;
  const std::vector<uint64_t> players = {4, 2, 1, 7};
  // Players without a mark leave no gap: 4 and 7 are skipped, so the marks don't line up with the
  // players by index.
  bots::roster_marks_of(players, kits, roles, marks);
  EXPECT_EQ(marks, (std::vector<uint8_t>{1, 3}));
  std::vector<Candidate> on_foot;
  // Asks for a kit but not for a mark, so player 4 is in here. Player 5, without a kit, and player
  // 3, riding, are out. The first value is the distance from the given point.
  bots::roster_on_foot(mates, kits, {0, 0, 0}, on_foot);
  EXPECT_EQ(on_foot, (std::vector<Candidate>{{1, 1}, {2, 2}, {4, 4}, {9, 9}}));
}

TEST(PlayerPoints, HeldNotListedNearAndRecentRecords) {
  const std::vector<bots::PlayerPoint> records = {{.player = 1, .point = {0, 0, 0}},
                                                  {.player = 2, .point = {9.99f, 50, 0}},
                                                  {.player = 1, .point = {5, 0, 5}},
                                                  {.player = 3, .point = {10, 0, 0}}};
  std::vector<Vec3> points;
  const std::map<uint64_t, std::vector<uint64_t>> lists = {{7, {3, 9}}, {4, {1, 2}}};
  bots::held_points(lists, records, points);  // map order: key 4 first; 1's first record; 9 has none
  EXPECT_EQ(points, (std::vector<Vec3>{{0, 0, 0}, {9.99f, 50, 0}, {10, 0, 0}}));
  // Only the first of each pair names a listed player. The 3 in {5, 3} is a second value, so
  // player 3 keeps his point, while both records of player 1 go.
  const std::vector<std::pair<uint64_t, uint64_t>> listed = {{1, 0}, {5, 3}};
  bots::points_not_listed(records, listed, points);
  EXPECT_EQ(points, (std::vector<Vec3>{{9.99f, 50, 0}, {10, 0, 0}}));
  std::vector<const bots::PlayerPoint*> near;
  // Height is ignored: the second record is 50 m up but 9.99 m away on the ground. Records are not
  // merged by player, so player 1 appears twice. The pointers lead into records.
  bots::within_10m(records, {0, 0, 0}, near);
  EXPECT_EQ(near, (std::vector<const bots::PlayerPoint*>{&records[0], &records[1], &records[2]}));  // 10 m is out
  // At 30 s the first entry is exactly 20 s old and out; the second is 19.9 s old and in.
  const std::vector<std::pair<double, Vec3>> timed = {{10.0, {}}, {10.1, {}}, {29.9, {}}};
  std::vector<const std::pair<double, Vec3>*> recent;
  bots::recent_20s(timed, 30.0, recent);
  EXPECT_EQ(recent, (std::vector<const std::pair<double, Vec3>*>{&timed[1], &timed[2]}));
}

TEST(PresentOthers, TheFirstThenTheListedWhoArePresentButTheBot) {
  const std::vector<Mate> mates = {{.player = 1}, {.player = 2}, {.player = 4}};
  const std::vector<uint64_t> ids = {4, 3, 1, 2};
  std::vector<uint64_t> out;
  // 2 goes in first. From the list 4 is present, 3 is absent, 1 is the bot itself, and 2 is added
  // again because repeats are not removed.
  bots::present_others(2, ids, mates, 1, out);
  EXPECT_EQ(out, (std::vector<uint64_t>{2, 4, 2}));
  bots::present_others(std::nullopt, {}, mates, 1, out);
  EXPECT_TRUE(out.empty());
}

TEST(FreshContacts, MarkedAndSeenUnderHalfASecondAgo) {
  // At 10 s contact 1 is 0.4 s old and passes, contact 2 is exactly 0.5 s old and fails, and
  // contact 3 is recent but not marked.
  const std::vector<bots::PilotContact> contacts = {{.id = 1, .last_seen = 9.6, .marked = 1},
                                                    {.id = 2, .last_seen = 9.5, .marked = 1},
                                                    {.id = 3, .last_seen = 9.9, .marked = 0}};
  std::vector<std::pair<uint64_t, Vec3>> out;
  bots::fresh_contacts(contacts, 10.0, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].first, 1u);
}

TEST(PresenceKernel, TwentyFiveWeightsSummingToOneInRowOrder) {
  const auto kernel = bots::presence_kernel();
  ASSERT_EQ(kernel.size(), 25u);
  double sum = 0;
  for (const auto& e : kernel) sum += e.w;
  EXPECT_NEAR(sum, 1.0, 1e-6);
  EXPECT_EQ(kernel[0].di, -2);
  EXPECT_EQ(kernel[0].dj, -2);
  // di changes fastest, so entry (dj + 2) * 5 + (di + 2) holds offset (di, dj). Index 12 is the
  // centre and 24 the corner (2, 2).
  EXPECT_EQ(kernel[1].di, -1);
  EXPECT_EQ(kernel[12].di, 0);
  EXPECT_EQ(kernel[12].dj, 0);
  EXPECT_NEAR(kernel[12].w, 0.1066, 1e-4);
  EXPECT_NEAR(kernel[24].w, 0.0061, 1e-4);
  EXPECT_EQ(bots::presence_kernel().data(), kernel.data());  // built once
}

TEST(ModFamily, DcAndGcLevelsInAnyCase) {
  const struct {
    const char* name;
    bool family;
  } cases[] = {{"DC_Final", true}, {"dc_x", true},   {"Gc_Demo_Island", true}, {"gC_", true},
               {"dc", false},      {"dc-x", false},  {"dcx_", false},          {"ec_x", false},
               {"", false},        {"demo", false},  {"xc_", false}};
  // The name must begin with dc or gc followed at once by an underscore, so "dc" is too short,
  // "dc-x" has the wrong third character and "dcx_" has its underscore one place late.
  for (const auto& c : cases) EXPECT_EQ(bots::mod_family(c.name), c.family) << c.name;
}

}  // namespace
