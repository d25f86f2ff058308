// The bots' world views on the demo level: players joined and spawned by the game, the level's vehicles from its
// spawners, its three control points and shots in the Sim's log, read through a bot's view.
#include "bots/api/views.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/entry/entry.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_range.h"
#include "gamemaker/level_world.h"
#include "sim/sim.h"
#include "support/bot_demo.h"

namespace bot_api {
namespace {

using sim::ObjectRow;
using sim::PlayerRow;
using sim::Side;
using sim::Vec3;

// A round on the demo level at 30 ticks a second with one player joined per entry of `sides`.
// `players[i]` is the player of `sides[i]`, and the tests count on that order: `players[0]` is the
// bot whose view is read.
struct Game {
  sim::Sim sim = sim::Sim::create(bot_demo::level(), 1.0 / 30);
  std::vector<PlayerRow> players;

  explicit Game(std::vector<Side> sides) {
    sim.round_running = true;
    sim::start_round(sim);
    for (Side s : sides) players.push_back(players::join(sim, s));
    // Joining does not wait for a soldier, so the game ticks until everybody is in play, at most
    // 300 ticks or 10 s of game time. The check comes before the tick, so the state stays as it
    // was when the last player came in.
    for (int i = 0; i < 300; ++i) {
      const bool all = std::all_of(players.begin(), players.end(), [&](PlayerRow p) { return sim.players[p].in_play; });
      if (all) break;
      sim::tick(sim);
    }
  }
  // The player must have a soldier, as both optionals are dereferenced unchecked. Position and eye
  // (1.6 m above it) are copied at the call, so a test that moves the bot's own soldier has to ask
  // for a new view. The view also points into this Game and must not outlive it.
  sim::BotView view_of(PlayerRow p) const {
    const sim::ControlObject& s = sim.control_objects[*sim.players[p].soldier];
    return sim::BotView{.player = p, .team = sim.players[p].team, .soldier = sim.players[p].soldier,
                        .position = s.mover.body.position, .eye = s.mover.body.position + Vec3{0, 1.6f, 0},
                        .sim = &sim, .time = sim.time, .dt = static_cast<float>(sim.dt)};
  }
};

TEST(PlayerViews, AloneNothingAndTheCacheServesTheSecondCall) {
  Game alone({Side::One});
  ASSERT_TRUE(alone.sim.players[alone.players[0]].soldier);
  EXPECT_TRUE(player_views(alone.view_of(alone.players[0])).empty());

  Game g({Side::One, Side::One, Side::Two});
  const sim::BotView view = g.view_of(g.players[0]);
  const std::vector<PlayerView>& first = player_views(view);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_TRUE(first[0].friendly);
  EXPECT_TRUE(first[0].health.has_value()) << "a team-mate's health is known";
  EXPECT_FALSE(first[1].friendly);
  EXPECT_FALSE(first[1].health.has_value());
  // Both calls return the same vector, so comparing `second` with `first` would prove nothing; the
  // copy keeps the values from before the move.
  const std::vector<PlayerView> copy = first;
  // Moving a soldier does not show until the view is built again: the second call is the cache.
  g.sim.control_objects[*g.sim.players[g.players[1]].soldier].mover.body.position.x += 5;
  const std::vector<PlayerView>& second = player_views(view);
  EXPECT_EQ(&second, &first);
  EXPECT_EQ(second, copy);
}

// The range's car behind the northern hill, an enemy at its wheel and a team-mate in its turret: from the plain
// south of the hill the bot knows only the team-mate's seat; from beside the car it knows both.
TEST(PlayerViews, AVehicleBehindTheHillIsUnknownButATeamMatesIsKnown) {
  Game g({Side::One, Side::Two, Side::One});
  std::optional<ObjectRow> car;
  // Rows are walked in ascending order, and `!car` keeps the first match.
  for (uint64_t r = 0; r < g.sim.control_objects.size(); ++r) {
    // The first one is the range's; the bases' spawners make more.
    if (!car && g.sim.control_objects[ObjectRow(r)].template_name == gamemaker::DEMO_ARMOURED_CAR) car = ObjectRow(r);
  }
  ASSERT_TRUE(car);
  const PlayerRow enemy = g.players[1], mate = g.players[2];
  entry::enter_seat(g.sim, *g.sim.players[enemy].soldier, *car, 0);
  entry::enter_seat(g.sim, *g.sim.players[mate].soldier, *car, 1);
  ASSERT_TRUE(g.sim.control_objects[*g.sim.players[enemy].soldier].in_vehicle);
  ASSERT_TRUE(g.sim.control_objects[*g.sim.players[mate].soldier].in_vehicle);
  struct Case {
    const char* where;
    double z;
    bool enemy_known;
  } cases[] = {{"south of the hill", 1150, false}, {"beside the car", gamemaker::DEMO_RANGE_Z_M - 20, true}};
  // Only the bot moves between the cases, and no tick runs. The view is built after the move,
  // because it takes its position and eye from the soldier at that moment.
  for (const Case& c : cases) {
    const double x = gamemaker::DEMO_RANGE_X_M;
    g.sim.control_objects[*g.sim.players[g.players[0]].soldier].mover.body.position =
        Vec3{static_cast<float>(x), static_cast<float>(gamemaker::demo_height_m(gamemaker::DEMO_LEVEL_TERRAIN, x, c.z)),
             static_cast<float>(c.z)};
    const sim::BotView view = g.view_of(g.players[0]);
    const std::vector<PlayerView>& seen = player_views(view);
    ASSERT_EQ(seen.size(), 2u) << c.where;
    // Vehicle, seat state and position are filled in even for the enemy behind the hill, where the
    // position is the car's own. Only `vehicle_known` tells whether the bot may know of it.
    for (const PlayerView& v : seen) {
      EXPECT_TRUE(v.in_vehicle) << c.where;
      EXPECT_EQ(v.vehicle, *car) << c.where;
      EXPECT_EQ(v.position, g.sim.control_objects[*car].mover.body.position) << c.where;
    }
    EXPECT_EQ(seen[0].player, enemy);
    EXPECT_EQ(seen[0].vehicle_known, c.enemy_known) << c.where;
    EXPECT_TRUE(seen[1].vehicle_known) << c.where << ": a team-mate's vehicle is always known";
  }
}

TEST(SoldierViews, VehiclesOfTheLevelWithTheirFreeSeats) {
  Game g({Side::One});
  const sim::BotView view = g.view_of(g.players[0]);
  std::vector<SoldierView> all;
  // The two numbers are a range of rows, the end excluded, so this covers every object; those
  // without seats are left out of the result.
  soldier_views(view, 0, g.sim.control_objects.size(), all);
  ASSERT_FALSE(all.empty());
  for (const SoldierView& v : all) {
    const sim::ControlObject& o = g.sim.control_objects[v.row];
    EXPECT_FALSE(o.seats.empty());
    EXPECT_EQ(v.seat_count, o.seats.size());
    EXPECT_TRUE(std::is_sorted(v.free_seats.begin(), v.free_seats.end()));
    EXPECT_EQ(v.name, std::string_view(o.template_name));
    EXPECT_EQ(soldier_view(view, v.row)->free_seats, v.free_seats);
  }
  EXPECT_FALSE(soldier_view(view, *g.sim.players[g.players[0]].soldier)) << "a soldier has no seats";
  // One past the last row gives no view.
  EXPECT_FALSE(soldier_view(view, ObjectRow(g.sim.control_objects.size())));
  // Starts with a stale element: an empty range must clear the vector, not leave it as it was.
  std::vector<SoldierView> none{SoldierView{}};
  soldier_views(view, 5, 5, none);
  EXPECT_TRUE(none.empty());
}

TEST(FlagViews, ProgressOfAPointChangingHands) {
  Game g({Side::One});
  const sim::BotView view = g.view_of(g.players[0]);
  std::vector<FlagView> flags;
  flag_views(view, flags);
  ASSERT_EQ(flags.size(), 4u);  // the two bases, the village and the island
  // A reference into the Sim, so each case below changes the point that `flags[2]` reports. The
  // same view shows every change, unlike the cached player views.
  sim::ControlPointState& p = g.sim.conquest->control_points[2];
  // Progress is the share of the time already run: 1 - 1.25 / 5 = 0.75. A total time of 0 counts
  // as finished, 1, with no division by it, and a held point gives 0 whatever its timers say.
  struct Case {
    sim::PointState state;
    float lose_time, lose_left;
    float progress;
  } cases[] = {
      {sim::PointState::BeingLost, 5, 1.25f, 0.75f},
      {sim::PointState::BeingLost, 0, 0, 1},
      {sim::PointState::BeingTaken, 5, 1.25f, 0.75f},
      {sim::PointState::Held, 5, 1.25f, 0},
  };
  for (const Case& c : cases) {
    p.state = c.state;
    // Both pairs of timers get the same numbers, so the expected progress does not depend on which
    // pair a state reads.
    p.time_to_lose_control = p.time_to_get_control = c.lose_time;
    p.lose_timer = p.get_timer = c.lose_left;
    // Set for the held point too, where the contender must still come out as None.
    p.capturing_team = Side::Two;
    flag_views(view, flags);
    EXPECT_FLOAT_EQ(flags[2].progress, c.progress);
    EXPECT_EQ(flags[2].changing, c.state != sim::PointState::Held);
    EXPECT_EQ(flags[2].contender, c.state != sim::PointState::Held ? Side::Two : Side::None);
  }
}

TEST(EventsNear, ShotsOfTheLastNinetyTicksButTheBotsOwn) {
  Game g({Side::One, Side::Two});
  const sim::BotView view = g.view_of(g.players[0]);
  const ObjectRow own = *g.sim.players[g.players[0]].soldier;
  const ObjectRow other = *g.sim.players[g.players[1]].soldier;
  // Set by hand so that `1000 - ago` stays positive in the unsigned tick count.
  g.sim.tick = 1000;
  auto shot = [&](uint64_t ago, ObjectRow by, Vec3 at) {
    g.sim.spawn_log.entries.push_back(sim::SpawnLogEntry{.tick = 1000 - ago, .source = by, .shot = {.position = at}});
  };
  // Of the five shots, logged oldest first, three drop out: one is 91 ticks old, one is the bot's
  // own, and one lies 61 m away against a radius of 60 m. Those left are 1 and 90 ticks old, 1/30
  // s and 90/30 = 3 s.
  shot(91, other, view.position);
  shot(90, other, view.position);
  shot(10, own, view.position);
  shot(5, other, view.position + Vec3{0, 0, 61});
  shot(1, other, view.position + Vec3{0, 0, 59});
  std::vector<ShotView> heard;
  events_near(view, 60, heard);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_NEAR(heard[0].age, 1 / 30.0f, 1e-6f) << "newest first";
  EXPECT_NEAR(heard[1].age, 3.0f, 1e-5f) << "90 ticks ago is still heard";
}

TEST(PlayerLabels, ObjectsNearAPointWithTheirPlayers) {
  Game g({Side::One, Side::One, Side::One, Side::One});
  const PlayerRow third = g.players[3];
  // The label's text ends in the player's row number, so "#3" below holds only if the fourth to
  // join got row 3.
  ASSERT_EQ(third.value, 3u);
  const ObjectRow s = *g.sim.players[third].soldier;
  const Vec3 at = g.sim.control_objects[s].mover.body.position;
  const sim::BotView view = g.view_of(g.players[0]);
  std::vector<PlayerLabel> labels;
  // The all-ones row belongs to no object. The point is 2 m aside and 1 m up, about 2.24 m in a
  // straight line, yet the distance expected below is 2: it is measured on the ground plane.
  player_labels(view, ObjectRow(~uint64_t{0}), at + Vec3{2, 1, 0}, 2.5f, labels);
  // Looked up by player, since other objects may stand within the radius as well.
  const auto mine = std::find_if(labels.begin(), labels.end(), [&](const PlayerLabel& l) { return l.player == third; });
  ASSERT_NE(mine, labels.end());
  EXPECT_EQ(label_text(*mine), std::string(g.sim.control_objects[s].template_name) + "#3");
  EXPECT_NEAR(mine->distance, 2.0f, 1e-4f);
  // The distance along the ground is still 2 m, within 2.5, so only the height can rule the
  // soldier out. The vector still holds the first call's labels, which this call must replace.
  player_labels(view, ObjectRow(~uint64_t{0}), at + Vec3{2, 3, 0}, 2.5f, labels);
  EXPECT_TRUE(std::none_of(labels.begin(), labels.end(), [&](const PlayerLabel& l) { return l.player == third; }))
      << "3 m higher is left out";
}

}  // namespace
}  // namespace bot_api
