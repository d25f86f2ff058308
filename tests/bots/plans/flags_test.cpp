// The flag-goal choice: which flags count, the attack and defend branches, and the fixed number of draws per case
// that keeps a bot's stream repeatable.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "bots/plans/flags.h"

namespace {

using bots::FlagInfo;
using bots::Vec3;
using flags::FlagGoal;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Every test flag has height 0 and radius 10 and is reachable; passing in_play as 0 takes a flag
// out of the choice while it still holds its index in the list.
FlagInfo flag(float x, float z, int32_t owner, uint8_t in_play = 1) {
  return FlagInfo{.position = {x, 0, z}, .owner = owner, .radius = 10, .in_play = in_play, .reachable = 1};
}

// The draws a call made: how far its stream moved past `seed`.
int draws_made(uint64_t seed, uint64_t after) {
  // The seed is a copy, advanced one draw at a time until it equals the stream the call left
  // behind. Comparing before drawing lets an untouched stream count as 0. A stream not met within
  // eight draws gives -1, which matches no expected count.
  for (int n = 0; n <= 8; ++n) {
    if (seed == after) return n;
    flags::draw(seed);
  }
  return -1;
}

// Taking the seed by value leaves the caller's seed alone, so a test can read the numbers
// flag_goals is about to draw and work out the expected choice from them.
std::vector<float> draws_from(uint64_t seed, int n) {
  std::vector<float> u;
  for (int i = 0; i < n; ++i) u.push_back(flags::draw(seed));
  return u;
}

TEST(FlagGoals, DrawsZeroOneOrThreeWhenDefending) {
  struct Case {
    const char* name;
    std::vector<FlagInfo> flags;
    std::vector<int> draws;  // possible numbers of draws
  };
  const Case cases[] = {
      {"no flag in play", {flag(0, 0, 1, 0), flag(9, 9, 2, 0)}, {0}},
      {"one own flag", {flag(0, 0, 1), flag(50, 0, 2, 0)}, {0}},
      {"only others: attack", {flag(0, 0, 2), flag(50, 0, 0)}, {1}},
      {"three own flags", {flag(0, 0, 1), flag(100, 0, 1), flag(200, 0, 1), flag(300, 0, 2, 0)}, {1, 3}},
  };
  for (const Case& c : cases) {
    std::vector<int> seen;
    // Many seeds are needed because the last case draws once or three times depending on its first
    // number; a single seed would show only one of the two.
    for (uint64_t seed = 1; seed < 200; ++seed) {
      uint64_t stream = seed;
      flags::flag_goals(c.flags, 1, {0, 0, 0}, 0.9f, 0.15f, stream);
      const int n = draws_made(seed, stream);
      EXPECT_NE(std::find(c.draws.begin(), c.draws.end(), n), c.draws.end()) << c.name << " " << n;
      if (std::find(seen.begin(), seen.end(), n) == seen.end()) seen.push_back(n);
    }
    // Each count in seen is distinct, and the check above ties it to the case's list, so equal
    // sizes mean that every listed count really came up.
    EXPECT_EQ(seen.size(), c.draws.size()) << c.name;
  }
}

TEST(FlagGoals, ASideHoldingThreeOfFiveAttacksWithThreeQuartersWhateverPAttack) {
  // Own 0, 1, 2; others 3 and 4; a not-in-play own flag does not count.
  const std::vector<FlagInfo> three_of_five = {flag(0, 0, 1), flag(10, 0, 1), flag(20, 0, 1), flag(500, 0, 2),
                                               flag(600, 0, 0), flag(5, 5, 1, 0)};
  const std::vector<FlagInfo> two_of_four = {flag(0, 0, 1), flag(10, 0, 1), flag(500, 0, 2), flag(600, 0, 0)};
  for (uint64_t seed = 1; seed < 400; ++seed) {
    const float u = draws_from(seed, 1)[0];
    for (const float p_attack : {0.0f, 1.0f, 0.5f}) {
      uint64_t stream = seed;
      const auto goal = flags::flag_goals(three_of_five, 1, {0, 0, 0}, p_attack, 0.0f, stream);
      ASSERT_TRUE(goal);
      // With u = 0.6 the side holding three of five attacks even when p_attack is 0, since 0.6 <
      // 0.75. The side holding two of four attacks with that same draw only when p_attack is 1.
      EXPECT_EQ(goal->attack, u < 0.75f) << seed;
      // The first call moved the stream on, so it is rewound to let both calls decide on the same
      // u.
      stream = seed;
      const auto held_half = flags::flag_goals(two_of_four, 1, {0, 0, 0}, p_attack, 0.0f, stream);
      EXPECT_EQ(held_half->attack, u < p_attack) << seed;
    }
  }
}

TEST(FlagGoals, AttackTakesTheNearestOrWithPSecondTheSecondNearest) {
  const std::vector<FlagInfo> only_others = {flag(300, 0, 2), flag(100, 0, 0), flag(200, 0, 2),
                                             flag(50, 0, 2, 0)};
  int second = 0;
  for (uint64_t seed = 1; seed < 300; ++seed) {
    const float u = draws_from(seed, 1)[0];
    uint64_t stream = seed;
    const auto goal = flags::flag_goals(only_others, 1, {0, 0, 0}, 0.9f, 0.3f, stream);
    ASSERT_TRUE(goal);
    EXPECT_TRUE(goal->attack);
    // From the origin the order is flag 1 at 100 m, flag 2 at 200 m, flag 0 at 300 m; flag 3 at 50
    // m is out of play and skipped. So u = 0.2 gives flag 2 and u = 0.5 gives flag 1.
    EXPECT_EQ(goal->flag, u < 0.3f ? 2u : 1u) << seed;
    second += goal->flag == 2 ? 1 : 0;
    stream = seed;
    EXPECT_EQ(flags::flag_goals(only_others, 1, {0, 0, 0}, 0.9f, 0.0f, stream)->flag, 1u);
    EXPECT_EQ(draws_made(seed, stream), 1);  // p_second 0 still draws
  }
  // Guards the loop itself: without one second-nearest pick that side of the rule would go
  // untested.
  EXPECT_GT(second, 0);
  // One other flag: the second-nearest does not exist, the nearest is kept.
  const std::vector<FlagInfo> one = {flag(40, 0, 2)};
  uint64_t stream = 5;
  EXPECT_EQ(flags::flag_goals(one, 1, {}, 0.9f, 1.0f, stream), (FlagGoal{.flag = 0, .attack = true}));
}

TEST(FlagGoals, DefenceKeepsTheFrontOrTakesARandomOrTheFarthestOwnFlag) {
  // Own 0 (front: nearest the enemy flag 3, which is not in play but counts), 1 and 2; 2 farthest from the front.
  const std::vector<FlagInfo> own = {flag(400, 0, 1), flag(100, 0, 1), flag(0, 0, 1), flag(500, 0, 2, 0)};
  for (uint64_t seed = 1; seed < 400; ++seed) {
    const std::vector<float> u = draws_from(seed, 3);
    uint64_t stream = seed;
    const auto goal = flags::flag_goals(own, 1, {0, 0, 0}, 0.9f, 0.15f, stream);
    ASSERT_TRUE(goal);
    EXPECT_FALSE(goal->attack);
    uint64_t expected = 0;
    // The draws have fixed places: u[0] keeps the front below 0.7, u[1] picks among the other two
    // own flags, u[2] below 0.25 overrides that pick with the farthest. For 0.8, 0.3, 0.5 the
    // result is flag 1, as 0.3 * 2 < 1; with u[2] = 0.1 it is flag 2.
    if (u[0] >= 0.7f) expected = u[2] >= 0.25f ? (u[1] * 2 < 1 ? 1u : 2u) : 2u;
    EXPECT_EQ(goal->flag, expected) << seed;
  }
  // No enemy-held flag anywhere: every own flag is at the same distance, the lowest index is the front.
  const std::vector<FlagInfo> alone = {flag(0, 0, 0, 0), flag(700, 0, 1), flag(10, 0, 1)};
  // Flag 2 lies nearer the bot, 10 m against 700 m, so getting flag 1 shows that the front does
  // not depend on the bot's position.
  for (uint64_t seed = 1; seed < 100; ++seed) {
    const float u = draws_from(seed, 1)[0];
    uint64_t stream = seed;
    const auto goal = flags::flag_goals(alone, 1, {}, 0.9f, 0.15f, stream);
    if (u < 0.7f) {
      EXPECT_EQ(goal->flag, 1u) << seed;
    }
  }
}

TEST(FlagGoals, NaNPositionsAndNoFlagsAnswerWithoutACrash) {
  uint64_t stream = 11;
  EXPECT_FALSE(flags::flag_goals({}, 1, {}, 0.9f, 0.15f, stream));
  EXPECT_EQ(stream, 11u);
  const std::vector<FlagInfo> odd = {flag(NaN, 0, 2), flag(NaN, NaN, 1), flag(7, 0, 0), flag(NaN, 0, 1)};
  for (uint64_t seed = 1; seed < 50; ++seed) {
    stream = seed;
    const auto goal = flags::flag_goals(odd, 1, {NaN, NaN, NaN}, 0.5f, 0.5f, stream);
    ASSERT_TRUE(goal);
    // Only a valid index is required; which flag wins among NaN distances is left open.
    EXPECT_LT(goal->flag, odd.size());
  }
}

TEST(NearestFlag, EqualDistancesGiveTheLowerIndex) {
  const std::vector<Vec3> positions = {{10, 0, 0}, {0, 0, 10}, {-10, 0, 0}, {3, 0, 0}, {NaN, 0, 0}};
  const std::vector<uint64_t> further = {2, 1, 0};
  // The fourth argument is a candidate too: flag 2 starts as the best, and flags 1 and 0 at the
  // same 10 m replace it by their lower index.
  EXPECT_EQ(flags::nearest_flag(positions, 0, 0, 2, further), 0u);
  const std::vector<uint64_t> with_near = {3, 0};
  EXPECT_EQ(flags::nearest_flag(positions, 0, 0, 1, with_near), 3u);
  // With nothing to compare against, the starting flag is returned even though its distance is
  // NaN.
  EXPECT_EQ(flags::nearest_flag(positions, 0, 0, 4, {}), 4u);
  const std::vector<uint64_t> after_nan = {1};
  EXPECT_EQ(flags::nearest_flag(positions, 0, 0, 4, after_nan), 1u);  // NaN sorts after every distance
}

}  // namespace
