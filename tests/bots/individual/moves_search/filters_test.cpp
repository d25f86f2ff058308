// The candidate filters and input filters: distance order with row ties, the object in the way (2.9 m ahead of a
// 0.5 m soldier in the way, 3.1 m or behind not), the care target's health limits, the stationary weapons' height
// limit on the demo terrain, the present slots and the four input filters.
#include <gtest/gtest.h>

#include <vector>

#include "bots/individual/moves/filters.h"
#include "bots/individual/moves/still_trace.h"
#include "search_game.h"

namespace {

using bot_api::SoldierView;
using sim::ObjectRow;
using sim::Side;
using sim::Vec3;

// Builds a view standing at the origin, so an object's coordinates are also its offset from the
// bot. Only team, position and the defaults of the view are set, which spares the tests that use
// it a running game. The side defaults to One, the same as in object(), so an object made without
// a side is a mate.
sim::BotView at_origin(Side team = Side::One) {
  sim::BotView v;
  v.team = team;
  v.position = Vec3{0, 0, 0};
  return v;
}

// The defaults describe an unhurt, occupied mate of soldier size; `free` true means nobody is in
// it. `still` is not set here, so a test that needs a fixed weapon sets it afterwards.
SoldierView object(uint64_t row, Vec3 at, float size = 0.5f, Side team = Side::One, float health = 1.0f,
                   bool free = false) {
  return SoldierView{.row = ObjectRow{row}, .position = at, .team = team, .health = health, .size = size, .free = free};
}

TEST(NearerPlayer, OrdersByDistanceThenPlayerRow) {
  const sim::BotView v = at_origin();
  // The first four cases are two pairs, each given in both orders, so the result has to flip with
  // the arguments. The 3-4-5 triangles give exact distances: (3, 50, 4) and (0, 0, 5) both lie 5 m
  // away on the ground, which makes a true tie and shows that the 50 m of height do not count.
  struct Case {
    Vec3 a;
    uint64_t a_row;
    Vec3 b;
    uint64_t b_row;
    std::weak_ordering expected;
  } cases[] = {
      {{3, 0, 4}, 5, {6, 0, 8}, 1, std::weak_ordering::less},       // 5 m before 10 m, whatever the rows
      {{6, 0, 8}, 1, {3, 0, 4}, 5, std::weak_ordering::greater},
      {{3, 50, 4}, 2, {0, 0, 5}, 7, std::weak_ordering::less},      // same ground distance: the lower row first
      {{0, 0, 5}, 7, {3, 50, 4}, 2, std::weak_ordering::greater},
      {{0, 0, 5}, 4, {0, 0, 5}, 4, std::weak_ordering::equivalent},
  };
  for (const Case& c : cases) {
    const sim::PlayerView a{.player = sim::PlayerRow{c.a_row}, .position = c.a};
    const sim::PlayerView b{.player = sim::PlayerRow{c.b_row}, .position = c.b};
    EXPECT_EQ(moves::nearer_player(v, a, b), c.expected) << c.a_row << " against " << c.b_row;
  }
}

// The limit is the object's size plus 2.5 m: 0.5 + 2.5 = 3.0 m lets 2.9 m through and stops 3.1 m,
// while 7 + 2.5 = 9.5 m still takes in the big object at 9 m. An object at the bot's own position
// is nearest of all, yet it is passed over because it is not ahead.
TEST(BlockingObject, IsTheNearestAheadWithinItsSizeAndTwoAndAHalfMetres) {
  const sim::BotView v = at_origin();
  struct Case {
    const char* what;
    std::vector<SoldierView> objects;
    std::optional<ObjectRow> skipped;
    // An index into `objects`, not a row: in "the nearer of two" the answer 1 is the object with
    // row 2.
    std::optional<size_t> expected;
  } cases[] = {
      {"2.9 m ahead", {object(1, {2.9f, 0, 0})}, std::nullopt, 0},
      {"3.1 m ahead", {object(1, {3.1f, 0, 0})}, std::nullopt, std::nullopt},
      {"2.9 m behind", {object(1, {-2.9f, 0, 0})}, std::nullopt, std::nullopt},
      {"beside, not ahead", {object(1, {0, 0, 2.0f})}, std::nullopt, std::nullopt},
      {"skipped", {object(1, {2.0f, 0, 0})}, ObjectRow{1}, std::nullopt},
      {"the nearer of two", {object(1, {2.8f, 0, 0}), object(2, {1.5f, 0, 0})}, std::nullopt, 1},
      {"the first of equals", {object(1, {2.0f, 0, 0}), object(2, {0, 0, 0}), object(3, {2.0f, 0, 0})},
       std::nullopt, 0},
      {"a big one farther off", {object(1, {9.0f, 0, 0}, 7.0f)}, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    // The last two arguments are the heading on the ground, x then z, so ahead means along +x and
    // an object at (0, 0, 2) is exactly sideways.
    EXPECT_EQ(moves::blocking_object(v, c.objects, c.skipped, 1.0f, 0.0f), c.expected) << c.what;
  }
}

TEST(CareTarget, TakesOccupiedMatesBelowSixTenthsAndTheFavouredBelowNineTenths) {
  const sim::BotView v = at_origin();
  const Vec3 near{10, 0, 0};
  struct Case {
    const char* what;
    SoldierView o;
    std::optional<ObjectRow> favoured;
    bool expected;
  } cases[] = {
      {"own, occupied, 0.5", object(1, near, 3, Side::One, 0.5f), std::nullopt, true},
      {"own, occupied, 0.7", object(1, near, 3, Side::One, 0.7f), std::nullopt, false},
      {"own, occupied, 0.7, favoured", object(1, near, 3, Side::One, 0.7f), ObjectRow{1}, true},
      {"own, favoured, 0.9", object(1, near, 3, Side::One, 0.9f), ObjectRow{1}, false},
      {"own, nobody in it, 0.5", object(1, near, 3, Side::One, 0.5f, true), std::nullopt, false},
      {"neutral, 0.5", object(1, near, 3, Side::None, 0.5f), std::nullopt, false},
      {"neutral, favoured", object(1, near, 3, Side::None, 0.5f, true), ObjectRow{1}, true},
      {"enemy, favoured", object(1, near, 3, Side::Two, 0.5f), ObjectRow{1}, false},
      {"size 25", object(1, near, 25, Side::One, 0.5f), ObjectRow{1}, false},
      {"destroyed", object(1, near, 3, Side::One, 0.0f), ObjectRow{1}, false},
      {"60 m away", object(1, {60, 0, 0}, 3, Side::One, 0.5f), ObjectRow{1}, false},
  };
  for (const Case& c : cases) {
    const std::vector<SoldierView> list{c.o};
    EXPECT_EQ(moves::care_target(v, list, c.favoured).has_value(), c.expected) << c.what;
  }
  // Equally near: the lower row, wherever it stands in the list.
  const std::vector<SoldierView> two{object(9, {0, 0, 20}, 3, Side::One, 0.3f), object(4, {20, 0, 0}, 3, Side::One, 0.3f)};
  // Both stand 20 m away; the result is the index 1, where row 4 stands after row 9.
  EXPECT_EQ(moves::care_target(v, two, std::nullopt), 1u);
}

TEST(UsableStatics, KeepsFreeFixedWeaponsUpToSixMetresAboveTheTerrain) {
  moves_test::Game g(2);
  const sim::BotView v = g.view(0);
  const float x = v.position.x + 5, z = v.position.z;
  const float h = g.terrain(x, z);
  // Each gun's height is built on h, so a NaN here would spoil all the cases below.
  ASSERT_FALSE(std::isnan(h));
  // Makes a gun that passes every condition except perhaps height; the lines below then spoil one
  // condition per gun, so each drop has a single cause. Row n stands at index n - 1 of the list.
  const auto gun = [&](uint64_t row, float raise) {
    SoldierView o = object(row, {x, h + raise, z}, 1.0f, Side::None, 1.0f, true);
    o.still = true;
    return o;
  };
  std::vector<SoldierView> list{gun(1, 6.0f), gun(2, 6.1f), gun(3, 0.0f), gun(4, 1.0f), gun(5, 1.0f), gun(6, 1.0f),
                                gun(7, 1.0f), gun(8, 1.0f)};
  list[3].still = false;                 // it moves
  list[4].free = false;                  // somebody mans it
  list[5].health = 0.3f;                 // too damaged
  list[6].team = v.team == Side::One ? Side::Two : Side::One;  // the enemy's
  list[7].position.x += 20;              // 25 m away
  // Row 3 stands on the ground and is otherwise usable, so only this list can remove it.
  const std::vector<uint64_t> tried{3};
  // Filters the list in place. Row 1, at exactly 6.0 m, must stay, as the limit is inclusive.
  moves::usable_statics(v, list, tried);
  std::vector<uint64_t> kept;
  for (const SoldierView& o : list) kept.push_back(o.row.value);
  EXPECT_EQ(kept, (std::vector<uint64_t>{1}));
}

TEST(OwnFlagPositions, AreTheSidesFlagsInFlagOrder) {
  moves_test::Game g(2);
  const sim::BotView v = g.view(0);
  std::vector<bot_api::FlagView> flags;
  bot_api::flag_views(v, flags);
  std::vector<Vec3> own;
  moves::own_flag_positions(v, flags, own);
  std::vector<Vec3> expected;
  for (const bot_api::FlagView& f : flags) {
    if (f.owner == v.team) expected.push_back(f.position);
  }
  // With no flag of its own side both lists would be empty and the comparison would prove nothing.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(own, expected);
}

TEST(PresentSlots, KeepThePresentEntriesInOrder) {
  std::vector<uint64_t> rows;
  // Row 0 is a real entry and must survive; only NO_ROW marks an empty slot.
  moves::present_rows(std::vector<uint64_t>{4, moves::NO_ROW, 0, moves::NO_ROW, 7}, rows);
  EXPECT_EQ(rows, (std::vector<uint64_t>{4, 0, 7}));
  std::vector<body::GroundPoint> points;
  const std::vector<std::optional<body::GroundPoint>> slots{std::nullopt, body::GroundPoint{1, 2}, std::nullopt,
                                                            body::GroundPoint{3, 4}};
  moves::present_points(slots, points);
  EXPECT_EQ(points, (std::vector<body::GroundPoint>{{1, 2}, {3, 4}}));
}

TEST(InputFilters, DropTheirIndicesAndKeepTheRestInOrder) {
  using Filter = void (*)(std::vector<sim::ControlInput>&);
  struct Case {
    const char* what;
    Filter filter;
    std::vector<uint64_t> in;
    std::vector<uint64_t> kept;
  } cases[] = {
      {"use and menu", moves::drop_use_and_menu, {10, 13, 14, 22, 23}, {13, 23}},
      {"use and menu, all slots", moves::drop_use_and_menu, {15, 16, 17, 18, 19, 20, 21, 0, 9, 11}, {0, 9, 11}},
      {"yaw", moves::drop_yaw, {0, 3, 29, 0}, {3, 29}},
      {"yaw and crouch", moves::drop_yaw_and_crouch, {29, 0, 3, 28}, {3, 28}},
      {"yaw and throttle", moves::drop_yaw_and_throttle, {3, 4, 0, 29}, {4, 29}},
  };
  for (const Case& c : cases) {
    std::vector<sim::ControlInput> inputs;
    // The value is just the position in the list; only the input indices are compared below.
    // Repeated indices are allowed, and the yaw case has 0 twice to show that both go.
    for (size_t i = 0; i < c.in.size(); ++i) inputs.push_back({c.in[i], static_cast<float>(i)});
    c.filter(inputs);
    std::vector<uint64_t> kept;
    for (const sim::ControlInput& in : inputs) kept.push_back(in.input);
    EXPECT_EQ(kept, c.kept) << c.what;
  }
}

}  // namespace

namespace {

TEST(NearLabels, NameTheObjectsNextToThePlayerNearestFirst) {
  moves_test::Game g(2);
  const sim::BotView v = g.view(0);
  // 1.5 m along x lies inside the 2.5 m radius and outside the 1.0 m one used below.
  g.place(1, Vec3{v.position.x + 1.5f, v.position.y, v.position.z});
  const std::string other = g.sim->control_objects[*g.sim->players[sim::PlayerRow{1}].soldier].template_name;
  // The player's own soldier, at 0 m, would come first if it counted, so the exact text also shows
  // that it is left out.
  EXPECT_EQ(moves::near_labels(v, sim::PlayerRow{0}, 2.5f), other + "#1@1.5");
  EXPECT_EQ(moves::near_labels(v, sim::PlayerRow{0}, 1.0f), "");
  // The game has two players, so row 7 names nobody and the answer is an empty text.
  EXPECT_EQ(moves::near_labels(v, sim::PlayerRow{7}, 2.5f), "") << "no such player";
}

}  // namespace
