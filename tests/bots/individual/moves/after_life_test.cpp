// The step's last stretch: avoid points handed to the walker (a point 15 m from the bot is not), the weapon
// advice (an empty pistol without a launcher marks 60 s; a bot holding its launcher against a soldier gets the
// pistol at once, and the launcher back only after 0.4 s of wishing and 2 s of the pistol), and the seat change.
#include <gtest/gtest.h>

#include <vector>

#include "bots/individual/inputs.h"
#include "member_fixture.h"

namespace {

using moves_test::Bot;
using moves_test::ViewGame;

// Built on the first call and then shared by the tests below, so the demo game is set up once.
// Each test takes its view into a variable of its own and edits that, and gets a fresh Bot, so
// nothing it changes there reaches the next test.
ViewGame& game() {
  static ViewGame g;
  return g;
}

// The offset runs along x, the same axis on which the test puts its goal 200 m out, so a case of
// 200 lies exactly on the goal.
struct AvoidCase {
  const char* name;
  float from_bot_m;
  bool handed;
};

// Both distances must pass: 21 m from the bot leaves 179 m to the goal and is handed, 200 m from
// the bot leaves 0 m to the goal and is dropped. The 20 m case pins the bound as exclusive.
TEST(AvoidPoints, OnlyPointsMoreThanTwentyMetresFromTheBotAndTheGoalAreHanded) {
  const std::vector<AvoidCase> cases = {
      {"15 m from the bot", 15, false}, {"20 m from the bot", 20, false}, {"21 m from the bot", 21, true},
      {"on the goal", 200, false}};
  for (const AvoidCase& c : cases) {
    Bot b(0);
    sim::BotView v = game().view(0);
    moves::MoveOrders orders;
    // The point goes into slot 1 with slot 0 left empty, so finding it in the state's slot 0 shows
    // that gaps are closed up.
    orders.avoid[1] = body::GroundPoint{v.position.x + c.from_bot_m, v.position.z};
    const moves::GoalPoint goal{.known = true, .point = {v.position.x + 200, v.position.y, v.position.z}};
    moves::Member m = b.member();
    moves::hand_avoid_points(m, v, orders, goal);
    EXPECT_EQ(b.life->walker.avoid_points.size(), c.handed ? 1u : 0u) << c.name;
    EXPECT_EQ(b.state.avoid[0].has_value(), c.handed) << c.name << ": kept in order, without gaps";
  }
}

// The way runs along x through 40 m and 80 m; the point at 75 m and 5 m to the side lies close
// beside it.
TEST(AvoidPoints, ANewPointNearTheWayResetsIt) {
  Bot b(0);
  sim::BotView v = game().view(0);
  b.life->walker.way = {{v.position.x + 40, v.position.y, v.position.z}, {v.position.x + 80, v.position.y, v.position.z}};
  moves::MoveOrders orders;
  orders.avoid[0] = body::GroundPoint{v.position.x + 75, v.position.z + 5};
  moves::Member m = b.member();
  moves::hand_avoid_points(m, v, orders, moves::GoalPoint{});
  EXPECT_TRUE(b.life->walker.way.empty());
  // The first call emptied the way, so a fresh one is laid before the same orders are handed over
  // again. If unchanged points also reset it, standing orders would cost the walker its way on
  // each call.
  b.life->walker.way = {{v.position.x + 40, v.position.y, v.position.z}};
  moves::hand_avoid_points(m, v, orders, moves::GoalPoint{});
  EXPECT_EQ(b.life->walker.way.size(), 1u) << "the same points again keep the way";
}

// The item_index numbers are what the advice answers in wanted_slot: 2 means the pistol, 5 the
// launcher.
sim::BotView armed(uint64_t p, std::string_view held) {
  sim::BotView v = game().view(p);
  v.weapons = {{.item_index = 3, .name = "Thompson"}, {.item_index = 2, .name = "Colt"},
               {.item_index = 5, .name = "Bazooka"}};
  v.weapon_name = held;
  return v;
}

// The mark is an absolute time, 30 + 60 = 90. The pistol counts as empty only because both the
// loaded and the spare rounds are 0.
TEST(WeaponAdvice, AnEmptyPistolWithoutALauncherCountsAsEmptyForAMinute) {
  Bot b(0);
  sim::BotView v = game().view(0);
  v.weapons = {{.item_index = 3, .name = "Thompson"}, {.item_index = 2, .name = "Colt"}};
  v.weapon_name = "Colt";
  v.rounds = 0;
  v.spare_rounds = 0;
  v.time = 30;
  moves::Member m = b.member();
  moves::weapon_advice(m, v);
  EXPECT_DOUBLE_EQ(b.state.no_ammo_until, 90.0);
  EXPECT_EQ(b.life->combat.close_range, 0.0f) << "no launcher";
  EXPECT_FALSE(b.life->combat.wanted_slot);
}

TEST(WeaponAdvice, ALauncherAgainstASoldierTurnsToThePistolAtOnceAndBackOnlyAfterItsHolds) {
  Bot b(0);
  const sim::Sim& s = *game().sim;
  // A target that is a soldier on foot: an enemy player of the demo game.
  std::optional<uint64_t> enemy;
  // The loop has no break, so the last player of the other side is taken; which enemy it is does
  // not matter.
  for (uint64_t q = 0; q < s.players.size(); ++q) {
    if (s.players[sim::PlayerRow(q)].team != s.players[sim::PlayerRow(0)].team) enemy = q;
  }
  ASSERT_TRUE(enemy);
  sim::BotView v = armed(0, "Bazooka");
  v.time = 10;
  b.life->combat.has_target = true;
  b.life->combat.target_row = sim::PlayerRow(*enemy);
  moves::Member m = b.member();
  moves::weapon_advice(m, v);
  EXPECT_EQ(b.life->combat.close_range, 80.0f);
  EXPECT_EQ(b.life->combat.grenade_chance, 0.06f);
  ASSERT_TRUE(b.life->combat.wanted_slot);
  EXPECT_EQ(*b.life->combat.wanted_slot, 2u) << "the pistol at once";
  // The target gone: nothing wanted, and the applied pistol is cleared once it is 2 s old.
  b.life->combat.has_target = false;
  // The view now holds the pistol, as if the wanted slot had been applied. The bot's state still
  // carries the advice given at 10 s, so at 11.9 s the pistol is 1.9 s old and its slot stays
  // wanted.
  v = armed(0, "Colt");
  v.time = 11.9;
  moves::weapon_advice(m, v);
  EXPECT_EQ(b.life->combat.wanted_slot, std::optional<uint64_t>(2));
  // 12.0 - 10 is exactly 2 s, and the hold ends on that value, not after it.
  v.time = 12.0;
  moves::weapon_advice(m, v);
  EXPECT_FALSE(b.life->combat.wanted_slot);
}

// The three fields start with leftover values so that clearing them shows. The grenade chance goes
// back to 0.06, not to 0.
TEST(WeaponAdvice, WithoutTheSwitchTheAdviceIsCleared) {
  Bot b(0);
  b.switches.weapon_advice = false;
  b.life->combat.close_range = 80;
  b.life->combat.wanted_slot = 5;
  b.life->combat.grenade_chance = 0.3f;
  sim::BotView v = armed(0, "Bazooka");
  moves::Member m = b.member();
  moves::weapon_advice(m, v);
  EXPECT_EQ(b.life->combat.close_range, 0.0f);
  EXPECT_FALSE(b.life->combat.wanted_slot);
  EXPECT_EQ(b.life->combat.grenade_chance, 0.06f);
}

// A change needs the same vehicle row, two different seats, and seat 0 as one of them; the answer
// is the seat to move to.
TEST(SeatChange, OnlyBetweenTheDriversSeatAndAnother) {
  Bot b(0);
  sim::BotView v = game().view(0);
  v.seat = sim::SeatView{.vehicle = sim::ObjectRow(7), .seat = 1};
  b.life->board = life::BoardOrder{.row = 7, .point = 0};
  EXPECT_EQ(moves::seat_change(*b.life, v), std::optional<uint64_t>(0));
  b.life->board->point = 2;
  EXPECT_FALSE(moves::seat_change(*b.life, v)) << "rider to rider";
  b.life->board->point = 1;
  EXPECT_FALSE(moves::seat_change(*b.life, v)) << "the same seat";
  v.seat->seat = 0;
  b.life->board->point = 2;
  EXPECT_EQ(moves::seat_change(*b.life, v), std::optional<uint64_t>(2));
  // Seats 0 and 2 were accepted just above, so only the other row can cause this refusal.
  b.life->board->row = 8;
  EXPECT_FALSE(moves::seat_change(*b.life, v)) << "another vehicle";
}

}  // namespace
