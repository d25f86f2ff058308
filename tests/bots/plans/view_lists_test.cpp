// The member tick's selections over the bots' views: the vehicle records of the demo round's own objects, the own
// flags being taken, the enemies the bot sees past the demo level's wall, the seated players of a seat list, the
// medics who may answer a wounded mate, and the own side's views.
#include "bots/plans/view_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "bots/api/probes.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_vehicles.h"
#include "sim/sim.h"
#include "support/bot_demo.h"

namespace bots {
namespace {

using sim::PlayerRow;
using sim::PlayerView;
using sim::Side;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// A round of the demo level with one player of side 1 in play, and his view as the bot phase gives it.
struct Round {
  // view() hands out a pointer to this member, so a Round must outlive its views and stay where it
  // is.
  sim::Sim sim = sim::Sim::create(bot_demo::level(), 1.0 / 30);
  PlayerRow player;

  // The round has to run before the player joins, and he gets his soldier only during the ticks
  // that follow. The loop waits for that at most 300 ticks, 10 s of round time at 30 ticks a
  // second, and then stops without an error.
  Round() {
    sim.round_running = true;
    sim::start_round(sim);
    player = players::join(sim, Side::One);
    for (int i = 0; i < 300 && !(sim.players[player].in_play && sim.players[player].soldier); ++i) sim::tick(sim);
  }
  // Call this only once the player has a soldier: the row is read without a test. The eye is set
  // 0.6 m above the body's position.
  sim::BotView view() const {
    const sim::ControlObject& s = sim.control_objects[*sim.players[player].soldier];
    return sim::BotView{.player = player, .team = Side::One, .soldier = sim.players[player].soldier,
                        .position = s.mover.body.position, .eye = s.mover.body.position + Vec3{0, 0.6f, 0},
                        .sim = &sim, .time = sim.time, .dt = static_cast<float>(sim.dt)};
  }
  // The point lies 1 m above the terrain. Off the terrain, where no height is known, the ground is
  // taken as 0 and y becomes 1.
  Vec3 on_ground(float x, float z) const {
    return {x, bot_api::ground_height(sim.level, x, z).value_or(0) + 1, z};
  }
};

TEST(VehicleViews, TheRoundsObjectsWithSeatsOfTheSideOrNobodyBecomeItsRecords) {
  Round r;
  ASSERT_TRUE(r.sim.players[r.player].soldier);
  const sim::BotView view = r.view();
  std::vector<bot_api::SoldierView> objects;
  // The range runs over the whole object table, so the list also holds objects without seats.
  // collect_views has to sort those out.
  bot_api::soldier_views(view, 0, r.sim.control_objects.size(), objects);
  std::vector<VehicleRecord> records;
  collect_views(view, objects, records);

  size_t expected = 0;
  // The expected number is counted from the same views by the plain rule: at least one seat, and
  // not owned by side 2. Vehicles that belong to nobody count as usable.
  for (const bot_api::SoldierView& o : objects) expected += o.seat_count > 0 && o.team != Side::Two;
  ASSERT_EQ(records.size(), expected);
  ASSERT_GE(records.size(), 4u) << "the jeeps, the boat, the helicopter and the plane at least";
  bool boat = false;
  for (size_t i = 0; i < records.size(); ++i) {
    const VehicleRecord& v = records[i];
    if (i > 0) {
      // The comparison is strict, so it rules out one object giving two records as well as a wrong
      // order.
      EXPECT_LT(records[i - 1].row, v.row) << "object order";
    }
    EXPECT_TRUE(v.owner == 0 || v.owner == 1);
    // seats counts only the free seats and must agree with the open_seats list. seat_count is the
    // full number, so it can be larger but never smaller.
    EXPECT_EQ(v.seats, v.open_seats.size());
    EXPECT_LE(v.seats, v.seat_count);
    const std::string_view name = r.sim.control_objects[sim::ObjectRow(v.row)].template_name;
    const auto height = bot_api::ground_height(r.sim.level, v.position.x, v.position.z);
    // Water means that there is no terrain at the spot or that the water level is above it. Ground
    // exactly at the water level is still dry.
    EXPECT_EQ(v.on_water, !height || static_cast<float>(r.sim.level.world.water_level) > *height) << name;
    if (name == gamemaker::DEMO_BOAT) {
      boat = true;
      EXPECT_EQ(v.on_water, 1) << "the boat floats off the near shore";
    }
    if (name == gamemaker::DEMO_JEEP) {
      EXPECT_EQ(v.on_water, 0);
    }
    EXPECT_EQ(v.thrust, 0) << name << ": nobody flies at the start of the round";
  }
  EXPECT_TRUE(boat);

  // Again into the same list: the same records.
  const std::vector<VehicleRecord> first = records;
  // The list is passed in still full. If old records or their open seats were kept, the count or
  // the seat lists would grow on this second call.
  collect_views(view, objects, records);
  ASSERT_EQ(records.size(), first.size());
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].open_seats, first[i].open_seats);
}

TEST(VehicleViews, OnlyAPlaneReportsItsThrust) {
  Round r;
  const sim::BotView view = r.view();
  struct Case {
    // Thrust is reported for a plane alone: a helicopter or a car whose view has thrust set still
    // gives 0. The position is 1 m above dry terrain, so on_water must stay 0 in each case.
    craft::VehicleKind kind;
    bool thrust;
    uint8_t expected;
  } cases[] = {{craft::VehicleKind::Plane, true, 1},
               {craft::VehicleKind::Plane, false, 0},
               {craft::VehicleKind::Helicopter, true, 0},
               {craft::VehicleKind::Car, true, 0}};
  for (const Case& c : cases) {
    VehicleRecord v;
    next_view(view, bot_api::SoldierView{.seat_count = 1, .position = r.on_ground(600, 560), .thrust = c.thrust,
                                         .kind = c.kind},
              v);
    EXPECT_EQ(v.thrust, c.expected) << craft::name(c.kind);
    EXPECT_EQ(v.on_water, 0);
  }
  VehicleRecord off;
  // x and z of -50 lie outside the level, where no ground height exists. A caller that reads
  // on_water as a boat's place must expect it there too.
  next_view(view, bot_api::SoldierView{.seat_count = 1, .position = {-50, 0, -50}}, off);
  EXPECT_EQ(off.on_water, 1) << "off the terrain counts as water";
}

TEST(FlagLists, TheOwnFlagsBeingTakenGiveTheirPositions) {
  Round r;
  // A flag must pass both tests, owned by the bot's side and changing. The second fails on
  // changing, the third and fourth on the owner, which leaves the positions 1 and 5 in their
  // order.
  const std::vector<bot_api::FlagView> flags = {
      {.position = {1, 0, 0}, .owner = Side::One, .changing = true},
      {.position = {2, 0, 0}, .owner = Side::One, .changing = false},
      {.position = {3, 0, 0}, .owner = Side::Two, .changing = true},
      {.position = {4, 0, 0}, .owner = Side::None, .changing = true},
      {.position = {5, 0, 0}, .owner = Side::One, .changing = true},
  };
  // The entry put in beforehand must be gone afterwards, since the list is refilled and not added
  // to.
  std::vector<Vec3> out{{9, 9, 9}};
  contested_own_flags(r.view(), flags, out);
  EXPECT_EQ(out, (std::vector<Vec3>{{1, 0, 0}, {5, 0, 0}}));
}

TEST(VisibleEnemies, TheDemoWallHidesAnEnemyBehindItAndNotOneBesideIt) {
  Round r;
  sim::BotView view = r.view();
  // The wall stands across x 595 to 605 at z 600, 3 m high.
  view.eye = r.on_ground(600, 590) + Vec3{0, 0.6f, 0};
  const Vec3 behind = r.on_ground(600, 610), beside = r.on_ground(625, 610), mate = r.on_ground(620, 605);
  // Players 5 and 6 stand where the wall does not hide them, so they can only be left out for
  // their side: one is a mate and the other belongs to no side.
  const std::vector<PlayerView> players = {
      {.player = PlayerRow(3), .team = Side::Two, .position = behind},
      {.player = PlayerRow(4), .team = Side::Two, .position = beside},
      {.friendly = true, .player = PlayerRow(5), .team = Side::One, .position = mate},
      {.player = PlayerRow(6), .team = Side::None, .position = beside},
      {.player = PlayerRow(7), .team = Side::Two, .position = {NaN, NaN, NaN}},
  };
  std::vector<Vec3> seen;
  visible_enemies(view, players, seen);
  // The sight test blocks no line to a point that is not a number: that enemy is passed on as it is.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], beside);
  // A number that is not a number never equals itself, so this entry cannot be compared with
  // EXPECT_EQ as the first one is.
  EXPECT_TRUE(std::isnan(seen[1].x));
}

TEST(Occupants, TheSeatedIdsInSeatOrder) {
  std::vector<uint64_t> out{42};
  // 0 stands for an empty seat. The result closes the gaps, so a place in it is no longer a seat
  // number: id 7 sits in seat 3 but comes second.
  const std::vector<uint64_t> seats = {0, 5, 0, 7};
  occupants(seats, out);
  EXPECT_EQ(out, (std::vector<uint64_t>{5, 7}));
  // With no seats the list must still be emptied, or the ids 5 and 7 of the last vehicle would
  // remain in it.
  occupants({}, out);
  EXPECT_TRUE(out.empty());
}

TEST(AnswerCandidates, MedicsOnFootNearTheMateAndSafeThenTheBot) {
  // Whether a player is a medic takes two steps: his id gives a kit, and the kit gives a role. Kit
  // 3 has the medic's role and kit 1 another, so player 6 drops out.
  const std::map<uint64_t, uint64_t> kits = {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 1}, {7, 3}, {8, 3}};
  const std::map<uint64_t, uint8_t> roles = {{1, 1}, {3, MEDIC_ROLE}};
  const std::set<uint64_t> retasked = {4};
  const Vec3 mate{0, 0, 0};
  // This enemy is 19.99 m from medic 5, just inside the 20 m that rule a medic out. Medic 1 is
  // about 54 m from it and the others on the list are farther still, so it decides the case of
  // medic 5 alone.
  const std::vector<Vec3> enemies = {{100, 0, 19.99f}};
  const auto medic = [](uint64_t id, Vec3 at, float health = 1, bool riding = false) {
    return PlayerView{.friendly = true, .health = health, .player = PlayerRow(id), .team = Side::One,
                      .position = at, .in_vehicle = riding};
  };
  // Each medic who is left out breaks just one rule, so a rule that stops working shows up as one
  // extra id in the result.
  const std::vector<PlayerView> players = {
      medic(1, {149.9f, 0, 0}),           // in
      medic(2, {150, 0, 0}),              // 150 m: out
      medic(3, {0, 0, 30}, 0.29f),        // too hurt
      medic(4, {10, 0, 0}),               // retasked
      medic(5, {100, 0, 0}),              // an enemy 19.99 m away
      medic(6, {5, 0, 0}),                // not a medic's kit
      medic(7, {0, 0, 12}, 0.3f, true),   // riding
      medic(8, {0, 0, 20}, 0.3f),         // in: exactly 0.3 of his health
      PlayerView{.player = PlayerRow(9), .team = Side::Two, .position = {1, 0, 0}},
  };
  AnswerQuery query{.players = players, .kits = kits, .kit_roles = roles, .retasked = retasked, .mate = mate,
                    .enemies = enemies, .self = std::pair<uint64_t, Vec3>{11, Vec3{0, 0, -40}}};
  std::vector<Candidate> out;
  answer_candidates(query, out);
  // Each entry is the distance to the mate and the player's id. The order is that of the views
  // with the bot last, not by distance. Bot 11 has no entry in the kits, so the kit test is not
  // applied to it.
  EXPECT_EQ(out, (std::vector<Candidate>{{149.9f, 1}, {20, 8}, {40, 11}}));

  // The bot is now about 104 m from the mate, well inside 150 m, but 10.01 m from the enemy. Only
  // the enemy rule can remove it.
  query.self = std::pair<uint64_t, Vec3>{11, Vec3{100, 0, 30}};  // within 20 m of the enemy: left out
  answer_candidates(query, out);
  EXPECT_EQ(out, (std::vector<Candidate>{{149.9f, 1}, {20, 8}}));
  query.self.reset();
  query.mate = {NaN, 0, 0};
  answer_candidates(query, out);
  EXPECT_TRUE(out.empty()) << "a mate at no position is near no one";
}

TEST(OwnSideViews, TheViewsOfTheBotsSideInViewOrder) {
  Round r;
  const std::vector<PlayerView> players = {
      {.friendly = true, .player = PlayerRow(2), .team = Side::One},
      {.player = PlayerRow(3), .team = Side::Two},
      {.friendly = true, .player = PlayerRow(4), .team = Side::One},
  };
  // The list holds pointers into players, so it is good only while that vector lives and does not
  // grow. The test compares addresses, which a list of copies would not pass.
  std::vector<const PlayerView*> out;
  own_side_views(r.view(), players, out);
  EXPECT_EQ(out, (std::vector<const PlayerView*>{&players[0], &players[2]}));
}

}  // namespace
}  // namespace bots
