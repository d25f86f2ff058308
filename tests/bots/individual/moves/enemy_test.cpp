// The enemy memory and what follows from it: a hurt counts only above a 0.001 drop, an unseen hit with nothing
// found makes the bot run and side-step for 1.8 s, a failed cover search blocks TakeCover for 5 s, and a retreat
// from an enemy 100 m away is chosen against the bot's own position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bots/individual/aim.h"
#include "bots/individual/inputs.h"
#include "member_fixture.h"

namespace {

using moves_test::Bot;
using moves_test::ViewGame;

// One game serves all tests in turn. The enemy memory under test lives in each test's own Bot, so
// no threat or timer carries over through the game.
ViewGame& game() {
  static ViewGame g;
  return g;
}

// All values of one input are kept in order, so comparing with a one-element list also proves that
// an input was replaced and not added a second time.
std::vector<float> values_of(const std::vector<sim::ControlInput>& out, uint64_t input) {
  std::vector<float> v;
  for (const sim::ControlInput& c : out) {
    if (c.input == input) v.push_back(c.value);
  }
  return v;
}

struct DropCase {
  float before;
  float after;
  bool hurt;
};

TEST(EnemyMemory, ADropOfAThousandthOrLessIsNoHurt) {
  const std::vector<DropCase> cases = {{1.0f, 0.9995f, false}, {1.0f, 0.999f, false}, {1.0f, 0.998f, true},
                                       {0.5f, 0.2f, true}, {0.5f, 0.5f, false}};
  for (const DropCase& c : cases) {
    Bot b(0);
    // The remembered health is what the view's health is measured against, so it is set by hand to
    // the value before the hit.
    b.marks.last_health = c.before;
    sim::BotView v = game().view(0);
    v.health = c.after;
    v.time = 50;
    moves::Member m = b.member();
    moves::enemy_memory(m, v, moves::MoveOrders{});
    // The time stamp is the sign of a hurt: it equals the view's time of 50 only when the drop
    // counted.
    EXPECT_EQ(b.marks.enemy_seen_at == 50.0, c.hurt) << c.before << " -> " << c.after;
    // The memory follows the view even when the drop was too small, so small losses are not added
    // up into a hurt over several calls.
    EXPECT_EQ(b.marks.last_health, c.after);
  }
}

TEST(EnemyMemory, AnUnseenHitWithNothingFoundRunsAndSideStepsForOnePointEightSeconds) {
  Bot b(0);
  b.switches.hear_shots = false;
  sim::BotView v = game().view(0);
  // Nobody in sight: the enemies are far away behind the hills, and the switch off hears no shot.
  v.time = 60.0;
  v.health = 0.7f;
  moves::Member m = b.member();
  moves::enemy_memory(m, v, moves::MoveOrders{});
  ASSERT_EQ(b.state.enemy.threat.state, moves::ThreatState::Unknown);
  EXPECT_DOUBLE_EQ(b.state.enemy.threat.until, 61.8);
  EXPECT_DOUBLE_EQ(b.marks.enemy_seen_at, 60.0);
  // Either side is accepted, since the choice depends on the time and the player.
  EXPECT_TRUE(b.state.enemy.threat.side == 1.0f || b.state.enemy.threat.side == -1.0f);
  // These stand for what the life step wrote: backing off, turning, crouching and looking. While
  // the threat lasts, throttle and yaw are overwritten, the crouch is taken out and the look
  // stays.
  std::vector<sim::ControlInput> out{{life::INPUT_THROTTLE, -1.0f}, {life::INPUT_YAW, 0.5f},
                                     {life::INPUT_CROUCH, 1.0f}, {life::INPUT_LOOK_X, 2.0f}};
  v.time = 61.7;
  moves::after_life(m, v, out);
  EXPECT_EQ(values_of(out, life::INPUT_THROTTLE), std::vector<float>{1.0f});
  EXPECT_EQ(values_of(out, life::INPUT_YAW), std::vector<float>{b.state.enemy.threat.side});
  EXPECT_TRUE(values_of(out, life::INPUT_CROUCH).empty());
  EXPECT_EQ(values_of(out, life::INPUT_LOOK_X), std::vector<float>{2.0f}) << "the turn is kept";
  // The end is exclusive: at exactly 60 + 1.8 the inputs pass unchanged and the threat is reset to
  // None.
  v.time = 61.8;
  std::vector<sim::ControlInput> later{{life::INPUT_THROTTLE, -1.0f}};
  moves::after_life(m, v, later);
  EXPECT_EQ(values_of(later, life::INPUT_THROTTLE), std::vector<float>{-1.0f}) << "expired";
  EXPECT_EQ(b.state.enemy.threat.state, moves::ThreatState::None);
}

// The sides are stored as player 0 and 1 at 60.0, then player 0 and 1 at 60.5. The checks compare
// the two players at one time, then each player with himself half a second later.
TEST(EnemyMemory, TheFirstSideAlternatesWithTheHalfSecondAndThePlayer) {
  std::vector<float> sides;
  for (double t : {60.0, 60.5}) {
    for (uint64_t p : {0u, 1u}) {
      Bot b(p);
      b.switches.hear_shots = false;
      // Both players use the view of player 0 with only the row replaced, so place and
      // surroundings cannot cause the difference.
      sim::BotView v = game().view(0);
      v.player = sim::PlayerRow(p);
      v.time = t;
      v.health = 0.5f;
      moves::Member m = b.member();
      moves::enemy_memory(m, v, moves::MoveOrders{});
      sides.push_back(b.state.enemy.threat.side);
    }
  }
  EXPECT_EQ(sides[0], -sides[1]);
  EXPECT_EQ(sides[0], -sides[2]);
  EXPECT_EQ(sides[1], -sides[3]);
}

TEST(EnemyMemory, AThreatBehindTurnsTheBotAtTheClampedRate) {
  Bot b(0);
  sim::BotView v = game().view(0);
  const sim::Vec3 f = life::forward_of(v.axes);
  // Taking 50 m of the forward vector off the position puts the threat straight behind, the
  // largest turn there is, and its end 1 s ahead keeps it in force.
  b.state.enemy.threat = moves::Threat{.state = moves::ThreatState::Found,
                                       .point = {v.position.x - 50 * f.x, v.position.y, v.position.z - 50 * f.z},
                                       .until = v.time + 1.0,
                                       .side = 1.0f,
                                       .source = moves::SpotCause::Hit};
  std::vector<sim::ControlInput> out{{life::INPUT_LOOK_X, 0.3f}, {life::INPUT_THROTTLE, 1.0f}};
  moves::Member m = b.member();
  moves::after_life(m, v, out);
  const std::vector<float> look = values_of(out, life::INPUT_LOOK_X);
  ASSERT_EQ(look.size(), 1u);
  // Straight behind, either way round is as short, so only the size of the turn is checked. The
  // 0.3 already in the list is replaced by the clamped 10.
  EXPECT_EQ(std::abs(look[0]), 10.0f);
  EXPECT_EQ(values_of(out, life::INPUT_THROTTLE), std::vector<float>{1.0f}) << "a seen threat adds nothing more";
}

// Two times are set from the failure at 70: the next search may come at 71, while the kind itself
// stays blocked until 75.
TEST(Cover, AFailedSearchBlocksTakeCoverForFiveSeconds) {
  Bot b(0);
  sim::BotView v = game().view(0);
  // An enemy straight overhead: no candidate round the bot is hidden from it.
  b.state.enemy.last_enemy = sim::Vec3{v.position.x, v.position.y + 300.0f, v.position.z};
  v.time = 70;
  moves::Member m = b.member();
  EXPECT_FALSE(moves::take_cover_target(m, v));
  EXPECT_DOUBLE_EQ(b.state.enemy.cover_retry_at, 75.0);
  EXPECT_DOUBLE_EQ(b.state.enemy.next_cover_search_at, 71.0);
  // A bot this hurt with an enemy at 50 m would otherwise want cover; the flag is set by hand
  // here, so this checks the scoring and not how the flag follows from the retry time.
  moves::MoveSituation s{.has_enemy = 1, .enemy_m = 50, .health = 0.1f, .retreat_health = 0.3f, .on_foot = 1,
                         .cover_blocked = 1};
  EXPECT_EQ(moves::utility(moves::MoveKind::TakeCover, s, b.params), 0.0f);
}

// Both outcomes are valid, because with the enemy ignored a target depends on where the bot's own
// flag lies.
TEST(Retreat, AnEnemyAHundredMetresAwayIsIgnored) {
  Bot b(0);
  sim::BotView v = game().view(0);
  b.state.enemy.last_enemy = sim::Vec3{v.position.x + 100.0f, v.position.y, v.position.z};
  moves::Member m = b.member();
  const std::optional<moves::MoveTarget> t = moves::retreat_target(m, v);
  // With a target, the bot must also be told to break contact, and the point retreated from must
  // be its own position and not the enemy's.
  if (t) {
    EXPECT_EQ(t->radius, 6.0f);
    EXPECT_TRUE(b.life->break_contact);
    EXPECT_EQ(b.state.enemy.retreat_from, v.position) << "chosen against the bot's own position";
  } else {
    EXPECT_FALSE(b.state.enemy.retreat) << "no threat and no own flag between 15 and 400 m";
  }
  EXPECT_FALSE(b.state.enemy.cover) << "an unseen enemy gets no cover search";
}

}  // namespace
