// The vehicle rules of the move step on views of the demo game: a crew order boards its vehicle for 20 s and then
// becomes a refusal, a passenger without a rider's seat asks to leave, the refused list keeps only the rows this
// step added, a fixed gun is left after 10 s without an enemy, a plane drops its riders within half its speed +
// 15 m of its route point, and tank cover lasts at most 20 s and pauses 10 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "bots/individual/moves/ride.h"
#include "bots/team/lone_factory.h"
#include "game/entry/entry.h"
#include "search_game.h"
#include "sim/create/object_factory.h"

namespace {

using moves::CrewRole;
using sim::ObjectRow;
using sim::Vec3;

struct RideGame : moves_test::Game {
  std::unique_ptr<life::Life> life;
  moves::RideState ride;
  moves::CareState care;
  moves::LastMoved moved;
  moves::SearchLists lists;

  explicit RideGame(size_t bots = 2) : Game(bots) {
    life = life::new_life({}, bots::lone_world(*sim->factories.at(sim::Side::One)), 0, 0);
  }
  // Makes an object of that template by the object factory `dx` metres beside bot 0, on the ground.
  ObjectRow make_beside(std::string_view name, float dx) {
    const Vec3 p = sim->control_objects[*sim->players[sim::PlayerRow{0}].soldier].mover.body.position;
    const auto made = create::create_object(*sim, name, {p.x + dx, terrain(p.x + dx, p.z) + 0.5f, p.z},
                                            sim::IDENTITY3);
    EXPECT_TRUE(made && std::holds_alternative<ObjectRow>(*made));
    return std::get<ObjectRow>(*made);
  }
  // Seats bot 0 by the seat code and ticks until its view shows the seat.
  bool seat_in(ObjectRow row, uint64_t seat) {
    entry::enter_seat(*sim, *sim->players[sim::PlayerRow{0}].soldier, row, seat);
    for (int i = 0; i < 10 && !sim->bot_slots.at(sim::PlayerRow{0}).view.seat; ++i) sim::tick(*sim);
    return sim->bot_slots.at(sim::PlayerRow{0}).view.seat.has_value();
  }
  std::optional<life::MoveTarget> board(const sim::BotView& v, const moves::RideOrders& orders) {
    return moves::board_moves(ride, care, *life, v, orders, moves::RideMember{}, true, moved, lists);
  }
  bool refused(ObjectRow row) const { return life::contains_row(life->vehicle.leave_alone, row.value); }
};

moves::RideOrders crew(CrewRole role, ObjectRow row, uint64_t point) {
  return moves::RideOrders{.role = role, .crew_row = row, .crew_point = point};
}

TEST(CrewBoard, BoardsTheOrderedVehicleForTwentySecondsThenRefusesIt) {
  RideGame g;
  sim::BotView v = g.view(0);
  const ObjectRow jeep = g.object("Jeep");  // one seat: the driver's
  ASSERT_EQ(g.sim->control_objects[jeep].template_name, "Jeep");
  struct Step {
    double after_s;
    CrewRole role;
    uint64_t point;
    bool boards;
  } steps[] = {
      {0, CrewRole::Drive, 0, true},
      {19.9, CrewRole::Drive, 0, true},
      {20.0, CrewRole::Drive, 0, false},  // the attempt is 20 s old: a leave request and a refusal
      {21, CrewRole::Drive, 0, false},
  };
  const double t0 = v.time;
  for (const Step& s : steps) {
    v.time = t0 + s.after_s;
    g.board(v, crew(s.role, jeep, s.point));
    EXPECT_EQ(g.ride.leave_request == jeep, !s.boards) << s.after_s;
    EXPECT_EQ(g.refused(jeep), !s.boards) << s.after_s;
  }
  // Another vehicle ordered: the old request goes and its refusal is taken back.
  const ObjectRow puma = g.object("Puma");
  g.board(v, crew(CrewRole::Drive, puma, 0));
  EXPECT_FALSE(g.refused(jeep));
  EXPECT_EQ(g.ride.board_try->row, puma);
}

// A crew order that lapses and is given again for the same vehicle to a bot on foot: a request he made when an
// attempt failed stays, and the vehicle stays refused.
TEST(CrewBoard, AFailedAttemptStaysRefusedWhenItsOrderIsGivenAnew) {
  RideGame g;
  sim::BotView v = g.view(0);
  const ObjectRow jeep = g.object("Jeep");
  struct Step {
    double after_s;
    CrewRole role;
  } steps[] = {{20, CrewRole::Drive}, {31, CrewRole::Follow}, {32, CrewRole::Drive}};
  const double t0 = v.time;
  g.board(v, crew(CrewRole::Drive, jeep, 0));
  for (const Step& s : steps) {
    v.time = t0 + s.after_s;
    g.board(v, crew(s.role, jeep, 0));
    EXPECT_EQ(g.ride.leave_request, jeep) << s.after_s;
    EXPECT_TRUE(g.refused(jeep)) << s.after_s;
  }
}

TEST(CrewBoard, PassengerWithoutARidersSeatAsksToLeave) {
  struct Case {
    const char* what;
    std::string_view name;
    std::optional<sim::Side> side;
    CrewRole role;
    uint64_t point;
    bool boards;
  } cases[] = {
      {"jeep, rider's seat", "Jeep", std::nullopt, CrewRole::Passenger, 1, false},
      {"jeep, driver's seat", "Jeep", std::nullopt, CrewRole::Drive, 0, true},
      {"Puma, rider's seat", "Puma", std::nullopt, CrewRole::Passenger, 2, true},
      {"the other side's car", "Kubelwagen", sim::Side::Two, CrewRole::Drive, 0, false},
  };
  for (const Case& c : cases) {
    RideGame g;
    const sim::BotView v = g.view(1);
    ASSERT_EQ(v.team, sim::Side::One);
    const ObjectRow row = g.object(c.name, 0, c.side);
    g.board(v, crew(c.role, row, c.point));
    EXPECT_EQ(g.ride.leave_request != row, c.boards) << c.what;
    EXPECT_FALSE(g.ride.leave_request.has_value() && g.life->board.has_value()) << c.what;
  }
}

TEST(SyncRefusal, TakesOutOnlyTheRowItAdded) {
  for (const bool listed_before : {false, true}) {
    RideGame g;
    if (listed_before) life::add_row(g.life->vehicle.leave_alone, 7);  // the life's own refusal
    g.ride.leave_request = ObjectRow{7};
    moves::sync_refusal(g.ride, *g.life);
    moves::sync_refusal(g.ride, *g.life);
    EXPECT_EQ(std::count(g.life->vehicle.leave_alone.begin(), g.life->vehicle.leave_alone.end(), 7u), 1);
    EXPECT_EQ(g.ride.refusal.has_value(), !listed_before);
    g.ride.leave_request.reset();
    moves::sync_refusal(g.ride, *g.life);
    EXPECT_EQ(g.refused(ObjectRow{7}), listed_before) << listed_before;
  }
}

TEST(RideMoves, FixedGunIsLeftAfterTenSecondsWithoutAnEnemy) {
  struct Case {
    double after_s;
    double enemy_seen_ago_s;  // before the tick; -1: never
    bool leaves;
  } cases[] = {
      {9.9, -1, false},
      {10.0, -1, false},
      {10.1, -1, true},
      {30, 9.9, false},
      {30, 10.0, true},
  };
  for (const Case& c : cases) {
    RideGame g;
    const ObjectRow gun = g.make_beside("Flak38", 4);
    ASSERT_TRUE(g.seat_in(gun, 0));
    sim::BotView v = g.view(0);
    ASSERT_EQ(v.seat->kind, craft::VehicleKind::Fixed);
    double seen = -100;
    const double t0 = v.time;
    moves::ride_moves(g.ride, g.care, *g.life, v, {}, {}, seen);
    v.time = t0 + c.after_s;
    if (c.enemy_seen_ago_s >= 0) seen = v.time - c.enemy_seen_ago_s;
    g.life->leave_vehicle = false;
    moves::ride_moves(g.ride, g.care, *g.life, v, {}, {}, seen);
    EXPECT_EQ(g.life->leave_vehicle, c.leaves) << c.after_s << " " << c.enemy_seen_ago_s;
    EXPECT_FALSE(g.ride.leave_request) << "the gun is left without a leave request";
  }
}

TEST(RideMoves, PlaneDropsItsRidersNearItsRoutePoint) {
  struct Case {
    float from_point_m, above_m;
    bool leaves;
  } cases[] = {
      {44, 20, true},   // 60 m/s: within 0.5 × 60 + 15 = 45 m
      {46, 20, false},
      {30, 12, false},  // not more than 12 m above it
      {30, 13, true},
  };
  for (const Case& c : cases) {
    RideGame g;
    const ObjectRow stuka = g.object("Stuka");
    ASSERT_EQ(g.sim->control_objects[stuka].template_name, "Stuka");
    ASSERT_TRUE(g.seat_in(stuka, 1));
    sim::BotView v = g.view(0);
    const Vec3 point{1000, 30, 1000};
    v.seat->position = Vec3{point.x - c.from_point_m, point.y + c.above_m, point.z};  // where it flies, and how
    v.seat->velocity = Vec3{60, 0, 0};
    moves::RideOrders orders{.plane_route = point};
    orders.drive_slots[0] = stuka;
    double seen = -100;
    moves::ride_moves(g.ride, g.care, *g.life, v, orders, {}, seen);
    EXPECT_EQ(g.life->leave_vehicle, c.leaves) << c.from_point_m << " " << c.above_m;
    EXPECT_EQ(g.ride.leave_request == stuka, c.leaves);
  }
}

TEST(RideMoves, PlanePilotFliesOverTheRoutePointThirtyMetresUp) {
  RideGame g;
  const ObjectRow stuka = g.object("Stuka");
  ASSERT_TRUE(g.seat_in(stuka, 0));
  const sim::BotView v = g.view(0);
  moves::RideOrders orders{.plane_route = Vec3{1000, 30, 1000}};
  orders.drive_slots[0] = stuka;
  double seen = -100;
  moves::ride_moves(g.ride, g.care, *g.life, v, orders, {}, seen);
  ASSERT_TRUE(g.life->pilot.order);
  EXPECT_TRUE(std::holds_alternative<pilot::PlanOver>(g.life->pilot.order->plan));
  EXPECT_EQ(g.life->pilot.order->goal, (Vec3{1000, 60, 1000}));
  EXPECT_FALSE(g.life->pilot.order_given);
  EXPECT_FALSE(g.life->pilot.dogfight_allowed);
}

TEST(TankCover, LastsAtMostTwentySecondsThenPausesTen) {
  RideGame g;
  sim::BotView v = g.view(0);
  v.position = Vec3{700, g.terrain(700, 700) + 1, 700};
  g.life->marks.tank_cover = true;
  // A tank the firing has seen this tick, 40 m west and low enough that the first hide candidate is hidden.
  const life::ArmourThreat tank{.row = sim::PlayerRow{1}, .position = Vec3{660, g.terrain(660, 700) - 30, 700}};
  moves::TankCoverState state;
  struct Step {
    double at_s;
    bool seen;
    bool covered;
  } steps[] = {
      {0, true, true},   {10, true, true},  {19.9, true, true}, {20.1, true, false},
      {25, true, false}, {30.0, true, false}, {30.2, true, true},  // the pause is over: a new cover
      {33.1, false, true}, {33.3, false, false},                   // unseen for more than 3 s
  };
  const double t0 = v.time;
  for (const Step& s : steps) {
    v.time = t0 + s.at_s;
    g.life->combat.armour_threat = s.seen ? std::optional(tank) : std::nullopt;
    g.life->break_contact = false;
    const std::optional<life::MoveTarget> t = moves::tank_cover(state, *g.life, v, true);
    EXPECT_EQ(t.has_value(), s.covered) << s.at_s;
    if (t) {
      EXPECT_NEAR(t->point.x, 710, 1e-3f) << s.at_s;
      EXPECT_EQ(t->radius, moves::TANK_COVER_RADIUS_M);
      EXPECT_TRUE(g.life->break_contact);
    }
  }
  EXPECT_DOUBLE_EQ(state.tank_cover_pause_until, t0 + 30.1);
}

}  // namespace

namespace {

TEST(OwnPick, MansAFixedGunWhileAnEnemyAircraftIsWithinFourHundredMetresOfIt) {
  struct Case {
    float plane_m;  // the enemy's plane, this far from the gun along +x and 60 m up
    bool mans;
  } cases[] = {{300, true}, {420, false}};
  for (const Case& c : cases) {
    RideGame g;
    // Bot 1 (side 1) stands by a new gun; bot 0 (side 2) flies the Stuka.
    const ObjectRow stuka = g.object("Stuka");
    ASSERT_TRUE(g.seat_in(stuka, 0));
    const ObjectRow gun = g.make_beside("Flak38", 4);
    const Vec3 at = g.sim->control_objects[gun].mover.body.position;
    sim::BotView v = g.view(1);
    ASSERT_NE(v.team, g.team(0));
    v.position = Vec3{at.x - 3, g.terrain(at.x - 3, at.z) + 1, at.z};
    v.eye = v.position + Vec3{0, 0.6f, 0};
    g.sim->control_objects[stuka].mover.body.position = Vec3{at.x + c.plane_m, at.y + 60, at.z};
    g.board(v, moves::RideOrders{});
    EXPECT_EQ(g.life->board && g.life->board->row == gun.value, c.mans) << c.plane_m;
    EXPECT_EQ(g.ride.own_pick.has_value(), c.mans) << c.plane_m;
    if (!c.mans) continue;
    // The pick holds 10 s; then the gun counts as tried.
    v.time += 9.9;
    g.board(v, moves::RideOrders{});
    EXPECT_TRUE(g.ride.own_pick) << "held";
    v.time += 0.2;
    g.board(v, moves::RideOrders{});
    EXPECT_FALSE(g.ride.own_pick);
    EXPECT_TRUE(life::contains_row(g.ride.tried, gun.value));
  }
}

TEST(RideMoves, EngineerNotesItsDamagedVehicleAndGetsOut) {
  struct Case {
    float health;
    uint8_t kit_role;
    double enemy_seen_ago_s;
    bool notes;
  } cases[] = {
      {0.4f, moves::KIT_ENGINEER, 10, true},
      {0.5f, moves::KIT_ENGINEER, 10, false},  // not below 0.5
      {0.2f, moves::KIT_ENGINEER, 10, false},
      {0.4f, moves::KIT_ENGINEER, 4, false},   // an enemy seen 4 s ago
      {0.4f, moves::KIT_MEDIC, 10, false},
  };
  for (const Case& c : cases) {
    RideGame g;
    const ObjectRow truck = g.object("Opel_Blitz_Worn");
    ASSERT_TRUE(g.seat_in(truck, 0));
    sim::Armour& a = *g.sim->control_objects[truck].armour;
    a.hit_points = c.health * a.max_hit_points;
    const sim::BotView v = g.view(0);
    double seen = v.time - c.enemy_seen_ago_s;
    moves::ride_moves(g.ride, g.care, *g.life, v, {}, moves::RideMember{.kit_role = c.kit_role}, seen);
    EXPECT_EQ(g.care.noted_vehicle.has_value(), c.notes) << c.health;
    EXPECT_EQ(g.life->leave_vehicle, c.notes) << c.health;
    EXPECT_FALSE(g.ride.leave_request) << "an engineer may board its noted vehicle again";
  }
}

}  // namespace

namespace {

// Bot 0 at the wheel of a new vehicle of that template, its view as seated.
struct Driving {
  RideGame g;
  ObjectRow row;
  sim::BotView v;
  double seen = -100;

  explicit Driving(std::string_view name, uint64_t seat = 0, size_t bots = 2) : g(bots) {
    row = g.make_beside(name, 8);
    EXPECT_TRUE(g.seat_in(row, seat));
    v = g.view(0);
    v.seat->velocity = Vec3{};  // standing
    // The lone life may have asked for another seat since its view was built: back to the seat of the view.
    const ObjectRow soldier = *g.sim->players[sim::PlayerRow{0}].soldier;
    if (g.sim->control_objects[soldier].in_vehicle == row && g.sim->control_objects[soldier].seat != seat) {
      entry::exit_vehicle(*g.sim, soldier, row);
      entry::enter_seat(*g.sim, soldier, row, seat);
    }
  }
  void at(double t, const moves::RideOrders& orders = {}) {
    v.time = t;
    g.life->stay_until = 0;
    g.life->leave_vehicle = false;
    moves::ride_moves(g.ride, g.care, *g.life, v, orders, {}, seen);
  }
};

// A driver who got out of his vehicle, asking to leave it, and is later ordered to drive it again: the order given
// anew to him on foot ends the request and its refusal and starts a new 20 s attempt. Kept on, it holds.
TEST(CrewBoard, AnOrderGivenAnewForAVehicleHeGotOutOfIsANewAttempt) {
  Driving d("PanzerIV");
  d.g.life->walker.way = {{d.v.position.x + 50, d.v.position.y, d.v.position.z}};  // a way ahead, and stuck
  for (int s = 0; s <= 21; ++s) d.at(200 + s);
  ASSERT_EQ(d.g.ride.leave_request, d.row);
  const ObjectRow soldier = *d.g.sim->players[sim::PlayerRow{0}].soldier;
  entry::exit_vehicle(*d.g.sim, soldier, d.row);
  for (int i = 0; i < 10 && d.g.sim->bot_slots.at(sim::PlayerRow{0}).view.seat; ++i) sim::tick(*d.g.sim);
  sim::BotView v = d.g.view(0);
  ASSERT_FALSE(v.seat);
  moves::sync_refusal(d.g.ride, *d.g.life);
  ASSERT_TRUE(d.g.refused(d.row));
  struct Step {
    double t;
    CrewRole role;
    bool boards;
  } steps[] = {
      {230, CrewRole::Follow, false},  // another role: the request stays
      {231, CrewRole::Drive, true},    // the order again: a new attempt
      {250.9, CrewRole::Drive, true},
      {251, CrewRole::Drive, false},   // that attempt ran out in its turn
  };
  for (const Step& s : steps) {
    v.time = s.t;
    d.g.board(v, crew(s.role, d.row, 0));
    EXPECT_EQ(d.g.ride.leave_request == d.row, !s.boards) << s.t;
    EXPECT_EQ(d.g.refused(d.row), !s.boards) << s.t;
  }
  ASSERT_TRUE(d.g.ride.board_try);
  EXPECT_EQ(d.g.ride.board_try->since, 231.0);
}

TEST(RideMoves, TankHoldsFifteenSecondsAndMovesThirtyWithAStandOff) {
  Driving d("PanzerIV");
  ASSERT_EQ(d.v.seat->kind, craft::VehicleKind::Tank);
  const moves::RideOrders stand_off{.stand_off = 50.0f};
  struct Step {
    double t;
    bool with_stand_off;
    moves::StopGo state;
    bool holds;
  } steps[] = {
      {100, true, moves::StopGo::Hold, true},   {114.9, true, moves::StopGo::Hold, true},
      {115, true, moves::StopGo::Move, false},  {144.9, true, moves::StopGo::Move, false},
      {145, true, moves::StopGo::Idle, false},  {146, true, moves::StopGo::Hold, true},
      {147, false, moves::StopGo::Idle, false},  // without a stand-off a hold ends at once
  };
  for (const Step& s : steps) {
    d.at(s.t, s.with_stand_off ? stand_off : moves::RideOrders{});
    EXPECT_EQ(d.g.ride.stop_and_go.state, s.state) << s.t;
    EXPECT_EQ(d.g.life->stay_until >= s.t + 0.5, s.holds) << s.t;
  }
}

TEST(RideMoves, DriverThatWantsToMoveLeavesAfterTwentySecondsWithinEightMetres) {
  Driving d("PanzerIV");
  d.g.life->walker.way = {{d.v.position.x + 50, d.v.position.y, d.v.position.z}};  // a way ahead
  const double t0 = 200;
  for (int s = 0; s <= 20; ++s) {
    d.at(t0 + s);
    EXPECT_FALSE(d.g.life->leave_vehicle) << s;
  }
  d.v.seat->position.x += 7;  // crept 7 m: still inside the circle
  d.v.position.x += 7;
  d.at(t0 + 21);
  EXPECT_TRUE(d.g.life->leave_vehicle);
  EXPECT_EQ(d.g.ride.leave_request, d.row);
  EXPECT_FALSE(d.g.ride.stuck);
  // Without a way the record is dropped.
  d.g.life->walker.way.clear();
  d.at(t0 + 22);
  EXPECT_FALSE(d.g.ride.stuck);
}

TEST(RideMoves, RiderLeavesAfterEightSecondsWithoutADriver) {
  Driving d("Puma", 1);
  ASSERT_TRUE(d.v.seat);
  d.g.life->board = life::BoardOrder{.row = d.row.value, .point = 1};  // the crew's order
  ASSERT_EQ(d.v.seat->seat, 1u);
  ASSERT_TRUE(bot_api::soldier_view(d.v, d.row)->free);
  const double t0 = 300;
  const double steps[] = {0, 8.0};
  for (const double s : steps) {
    d.at(t0 + s);
    EXPECT_FALSE(d.g.life->leave_vehicle) << s;
  }
  d.at(t0 + 8.1);
  EXPECT_TRUE(d.g.life->leave_vehicle);
  // Near its goal (within 50 m on the ground) a rider leaves at once.
  Driving near("Puma", 1);
  near.g.life->board = life::BoardOrder{.row = near.row.value, .point = 1};
  const Vec3 p = near.v.seat->position;
  near.at(10, moves::RideOrders{.goal = Vec3{p.x + 49, p.y, p.z}});
  EXPECT_TRUE(near.g.life->leave_vehicle);
}

// A crew standing still near the enemy flag it drives to, between 0.8 times the flag's radius and 60 m from it,
// gets out after 5 s unless it has a target to fight from the vehicle. A car's driver has no gun to fight with: with
// a target he gets out at once, at any flag, his own side's too, once nobody else is aboard; a rider keeps him at the
// wheel. Orders name the enemy goal flag when a side holds it, as the move step gives them.
TEST(RideMoves, CrewNearAnEnemyFlagGetsOutAfterFiveSecondsAndACarsDriverWithATargetOnceHisRidersAreOut) {
  enum class Held { Enemy, Own, Neutral };
  enum class Leaves { Stays, AfterFive, AtOnce };
  struct Case {
    std::string_view vehicle;
    uint64_t seat;
    bool target;
    Held held;
    bool inside;  // at a third of the flag's radius from its centre, else 5 m beyond 0.8 times it
    bool rider;   // bot 1 sits in seat 1
    Leaves leaves;
  } cases[] = {
      {"Willys", 0, false, Held::Enemy, false, false, Leaves::AfterFive},
      {"Willys", 0, false, Held::Enemy, true, false, Leaves::Stays},
      {"Willys", 0, false, Held::Neutral, false, false, Leaves::Stays},
      {"Willys", 0, true, Held::Enemy, false, false, Leaves::AtOnce},
      {"Willys", 0, true, Held::Neutral, true, false, Leaves::AtOnce},
      {"Willys", 0, true, Held::Own, false, false, Leaves::AtOnce},
      {"Willys", 0, true, Held::Neutral, true, true, Leaves::Stays},
      {"Willys", 0, false, Held::Enemy, false, true, Leaves::AfterFive},
      {"Willys", 1, true, Held::Neutral, true, false, Leaves::Stays},
      {"Puma", 0, true, Held::Neutral, true, false, Leaves::AtOnce},
      {"Puma", 0, true, Held::Enemy, false, true, Leaves::Stays},
      {"Puma", 1, true, Held::Neutral, true, false, Leaves::Stays},
      {"PanzerIV", 0, true, Held::Enemy, false, false, Leaves::Stays},
      {"PanzerIV", 0, false, Held::Enemy, false, false, Leaves::AfterFive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.vehicle) + " seat " + std::to_string(c.seat) + (c.target ? " target" : "") +
                 (c.held == Held::Enemy ? " enemy" : c.held == Held::Own ? " own" : " neutral") +
                 (c.inside ? " inside" : "") + (c.rider ? " rider" : ""));
    Driving d(c.vehicle, c.seat);
    ASSERT_EQ(d.v.seat->seat, c.seat);
    if (c.seat == 0) {
      ASSERT_TRUE(d.v.seat->parts.empty()) << "the drivers' seats carry no gun";
    }
    if (c.rider) {
      entry::enter_seat(*d.g.sim, *d.g.sim->players[sim::PlayerRow{1}].soldier, d.row, 1);
      for (int i = 0; i < 10 && !d.g.sim->bot_slots.at(sim::PlayerRow{1}).view.seat; ++i) sim::tick(*d.g.sim);
      ASSERT_TRUE(d.g.sim->bot_slots.at(sim::PlayerRow{1}).view.seat);
      d.v = d.g.view(0);
      d.v.seat->velocity = Vec3{};
      ASSERT_EQ(d.v.seat->seat, c.seat);
    }
    std::vector<bot_api::FlagView> flags;
    bot_api::flag_views(d.v, flags);
    const auto held = [&](const bot_api::FlagView& f) {
      return f.owner == sim::Side::None ? Held::Neutral : f.owner == d.v.team ? Held::Own : Held::Enemy;
    };
    std::optional<uint64_t> goal;
    for (uint64_t i = 0; i < flags.size() && !goal; ++i) {
      if (held(flags[i]) == c.held) goal = i;
    }
    ASSERT_TRUE(goal);
    const bot_api::FlagView& f = flags[*goal];
    const float off = c.inside ? f.radius / 3.0f : 0.8f * f.radius + 5.0f;
    ASSERT_LT(off, 60.0f);
    d.v.seat->position = Vec3{f.position.x + off, f.position.y, f.position.z};
    d.g.life->combat.has_target = c.target;
    moves::RideOrders orders;
    if (f.owner != sim::Side::None) orders.enemy_goal_flag = *goal;
    const double t0 = 400;
    d.at(t0, orders);
    EXPECT_EQ(d.g.life->leave_vehicle, c.leaves == Leaves::AtOnce);
    if (c.leaves == Leaves::AtOnce) {
      EXPECT_EQ(d.g.ride.leave_request, d.row);
      continue;
    }
    d.at(t0 + 5.0, orders);
    EXPECT_FALSE(d.g.life->leave_vehicle);
    d.at(t0 + 5.1, orders);
    EXPECT_EQ(d.g.life->leave_vehicle, c.leaves == Leaves::AfterFive);
    EXPECT_EQ(d.g.ride.leave_request == d.row, c.leaves == Leaves::AfterFive);
  }
}

TEST(RideMoves, HelicopterPilotHoversWhileItMustStay) {
  Driving d("Sikorsky_H5");
  ASSERT_EQ(d.v.seat->kind, craft::VehicleKind::Helicopter);
  d.v.time = 50;
  d.g.life->stay_until = 60;
  moves::ride_moves(d.g.ride, d.g.care, *d.g.life, d.v, moves::RideOrders{.role = CrewRole::Leader}, {}, d.seen);
  ASSERT_TRUE(d.g.life->pilot.order);
  EXPECT_TRUE(std::holds_alternative<pilot::PlanLand>(d.g.life->pilot.order->plan));
  EXPECT_TRUE(d.g.life->pilot.order->hold);
  EXPECT_EQ(d.g.life->pilot.order->goal, d.v.seat->position);
  EXPECT_TRUE(d.g.life->pilot.order_given);
  EXPECT_TRUE(d.g.life->pilot.airship_mode);
}

}  // namespace

namespace {

TEST(Approach, WalksTheBotToItsVehicleUntilItStandsThereTwoSeconds) {
  RideGame g;
  sim::BotView v = g.view(0);
  const ObjectRow puma = g.object("Puma");
  const Vec3 at = g.sim->control_objects[puma].mover.body.position;
  const float size = bot_api::soldier_view(v, puma)->size;
  v.position = Vec3{at.x + size + 20, g.terrain(at.x + size + 20, at.z) + 1, at.z};  // 20 m beyond its reach
  const double t0 = v.time;
  const moves::RideOrders drive = crew(CrewRole::Drive, puma, 0);
  std::optional<life::MoveTarget> t = g.board(v, drive);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->point, at);
  EXPECT_FLOAT_EQ(t->radius, size + 2);
  EXPECT_FALSE(g.life->board) << "the step walks the bot itself";
  EXPECT_TRUE(g.life->no_boarding);
  EXPECT_TRUE(g.life->break_contact);
  v.time = t0 + 2.0;
  EXPECT_TRUE(g.board(v, drive));
  v.time = t0 + 2.1;  // not moved for more than 2 s: arrived, the life step boards on its own
  EXPECT_FALSE(g.board(v, drive));
  EXPECT_TRUE(g.life->board);
  EXPECT_EQ(g.ride.approach.arrived, puma);
}

TEST(RideMoves, AirEngageOrderGivesEngage) {
  Driving d("Stuka");
  moves::RideOrders orders{.air_engage = moves::AirContact{.player = 1, .goal = Vec3{5, 300, 6}}};
  d.g.life->pilot.override_goal = std::array<float, 2>{1, 2};
  d.at(10, orders);
  ASSERT_TRUE(d.g.life->pilot.order);
  const auto* engage = std::get_if<pilot::PlanEngage>(&d.g.life->pilot.order->plan);
  ASSERT_TRUE(engage);
  EXPECT_EQ(engage->player, sim::PlayerRow{1});
  EXPECT_EQ(d.g.life->pilot.order->goal, (Vec3{5, 300, 6}));
  EXPECT_FALSE(d.g.life->pilot.override_goal);
}

}  // namespace

namespace {

// Rows that name no object (gone between ticks, or never there) leave the rules with nothing to do.
TEST(BoardMoves, RowsWithoutAnObjectAreNoVehicle) {
  RideGame g;
  const sim::BotView v = g.view(0);
  const ObjectRow gone{1u << 20};
  g.board(v, crew(CrewRole::Drive, gone, 0));
  EXPECT_EQ(g.ride.leave_request, gone);
  EXPECT_FALSE(g.life->board);
  RideGame h;
  h.ride.own_pick = moves::OwnPick{.row = gone, .time = v.time};
  h.care.noted_vehicle = moves::NotedVehicle{.row = gone, .time = v.time};
  h.board(v, moves::RideOrders{});
  EXPECT_FALSE(h.ride.own_pick);
  EXPECT_TRUE(life::contains_row(h.ride.tried, gone.value));
  h.life->board = life::BoardOrder{.row = gone.value, .point = 0};
  EXPECT_FALSE(moves::board_moves(h.ride, h.care, *h.life, v, moves::RideOrders{.urgent = true}, {}, true, h.moved,
                                  h.lists));
}

}  // namespace
