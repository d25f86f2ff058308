// The riding rules of the move step, run every tick in a vehicle after the handover cleared stay_until and
// leave_vehicle: how long a driver holds still, when a driver or rider gets out (an unarmed car's driver too, once
// his riders are out and an enemy is in sight), the stop-and-go cycle of a tank, the stuck memory and the pilots'
// air orders. On foot every riding memory is cleared.
#include "bots/individual/moves/ride.h"

#include <algorithm>
#include <cmath>

#include "bots/api/probes.h"
#include "bots/body/ground_tests.h"
#include "bots/individual/moves/ride_internal.h"
#include "bots/api/views.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace moves {

namespace {

constexpr float RIDER_MOVING_MPS = 2.0f;
constexpr double NOTE_QUIET_S = 5.0;
constexpr float NOTE_LOW = 0.2f, NOTE_HIGH = 0.5f;
constexpr float FLAG_SLOW_MPS = 2.0f;
constexpr float FLAG_NEAR_SHARE = 0.8f;
constexpr float FLAG_FAR_M = 60.0f;
constexpr double FLAG_WAIT_S = 5.0;
constexpr float STAND_OFF_MIN_M = 35.0f, STAND_OFF_MAX_M = 150.0f;
constexpr double HOLD_S = 15.0, MOVE_S = 30.0, HOLD_STEP_S = 0.5;
constexpr float REPAIR_WAIT_LOW = 0.2f, REPAIR_WAIT_HIGH = 0.6f;
constexpr float ENGINEER_NEAR_M = 40.0f;
constexpr float STUCK_CIRCLE_M = 8.0f;
constexpr double STUCK_S = 20.0;
constexpr float SLOW_MPS = 3.0f, SLOW_HEIGHT_M = 3.0f;
constexpr float AIRBORNE_HEIGHT_M = 12.0f;
constexpr float LAND_SHORT_M = 40.0f;
constexpr float GOAL_AIR_M = 110.0f, GOAL_GROUND_M = 50.0f;
constexpr double PILOT_SETTLE_S = 20.0;
constexpr double DRIVERLESS_S = 8.0;
constexpr float ROUTE_MARGIN_M = 15.0f;

void leave(RideState& ride, life::Life& life, sim::ObjectRow row) {
  life.leave_vehicle = true;
  ride.leave_request = row;
  ride.left_seated = true;
}

void hold_at_least(life::Life& life, double until) { life.stay_until = std::max(life.stay_until, until); }

void stop_and_go(RideState& ride, life::Life& life, const sim::BotView& view, bool cycles) {
  StopAndGo& s = ride.stop_and_go;
  const double now = view.time;
  if (cycles) {
    if (s.state == StopGo::Idle) s = StopAndGo{.since = now, .state = StopGo::Hold};
    if (s.state == StopGo::Hold) {
      if (now - s.since < HOLD_S) {
        hold_at_least(life, now + HOLD_STEP_S);
      } else {
        s = StopAndGo{.since = now, .state = StopGo::Move};
      }
    }
  } else if (s.state == StopGo::Hold) {
    s.state = StopGo::Idle;
  }
  if (s.state == StopGo::Move && now - s.since >= MOVE_S) s.state = StopGo::Idle;
}

bool engineer_near(const sim::BotView& view, const PlayerSet& engineers, sim::Vec3 at) {
  for (const sim::PlayerView& p : bot_api::player_views(view)) {
    if (p.team != view.team || p.in_vehicle) continue;
    if (!has_player(engineers, p.player.value)) continue;
    if (ground_distance(p.position, at) < ENGINEER_NEAR_M) return true;
  }
  return false;
}

void stuck_rule(RideState& ride, life::Life& life, const sim::BotView& view, bool applies, sim::ObjectRow row) {
  if (!applies) {
    ride.stuck.reset();
    return;
  }
  const double now = view.time;
  const bool wants = !life.walker.way.empty() && !life.combat.has_target && now >= life.stay_until;
  const body::GroundPoint here{view.position.x, view.position.z};
  const bool inside = ride.stuck && std::hypot(here[0] - ride.stuck->point[0], here[1] - ride.stuck->point[1]) <
                                        STUCK_CIRCLE_M;
  if (inside) {
    if (wants) ride.stuck->seconds += now - ride.stuck->last;
    ride.stuck->last = now;
  } else if (wants) {
    ride.stuck = StuckRecord{.point = here, .seconds = 0, .last = now};
  } else {
    ride.stuck.reset();
  }
  if (ride.stuck && ride.stuck->seconds > STUCK_S) {
    ride.stuck.reset();
    leave(ride, life, row);
  }
}

// The landing point for `goal`: LAND_SHORT_M short of it toward the aircraft, the goal itself when the aircraft is
// nearer than that. It is found once per goal: a point taken afresh each tick from where the aircraft is would stay
// ahead of it, and it would never arrive.
sim::Vec3 landing_point(RideState& ride, sim::Vec3 goal, sim::Vec3 at) {
  if (ride.landing && ride.landing->goal == goal) return ride.landing->point;
  const float d = ground_distance(at, goal);
  sim::Vec3 point = goal;
  if (d > LAND_SHORT_M) {
    const float f = LAND_SHORT_M / d;
    point = sim::Vec3{goal.x + (at.x - goal.x) * f, goal.y, goal.z + (at.z - goal.z) * f};
  }
  ride.landing = LandingPoint{.goal = goal, .point = point};
  return point;
}

void air_orders(RideState& ride, life::Life& life, const sim::BotView& view, const sim::SeatView& seat,
                const RideOrders& orders, const RideMember& member, const bot_api::SoldierView& own, bool slow,
                std::optional<float> goal_m) {
  pilot::PilotState& p = life.pilot;
  const bool pilot_seat = seat.seat == 0;
  const double now = view.time;
  pilot_orders(p, seat, orders, member.switches, true);
  const bool rotary = seat.kind == craft::VehicleKind::Helicopter || seat.kind == craft::VehicleKind::Airship;
  const bool first_slot = orders.drive_slots[0] && *orders.drive_slots[0] == seat.vehicle;
  const bool riders = !no_riders(own);
  if (rotary && pilot_seat && !orders.urgent &&
      (orders.role == CrewRole::Leader || orders.role == CrewRole::Drive || first_slot)) {
    if (now < life.stay_until) {
      p.order = pilot::FlightOrder{.plan = pilot::PlanLand{}, .goal = seat.position, .hold = true};
    } else if (orders.goal && ((first_slot && orders.landing) || riders)) {
      const sim::Vec3 at = (first_slot && orders.landing) ? *orders.landing
                                                          : landing_point(ride, *orders.goal, seat.position);
      p.order = pilot::FlightOrder{.plan = pilot::PlanLand{}, .goal = at};
    }
    const bool settled = ride.ride && now - ride.ride->entered > PILOT_SETTLE_S;
    if (!riders && slow && goal_m && *goal_m < GOAL_AIR_M && settled) leave(ride, life, seat.vehicle);
    return;
  }
  if (seat.kind == craft::VehicleKind::Plane && first_slot && orders.plane_route) {
    const sim::Vec3 point = *orders.plane_route;
    if (pilot_seat) {
      p.order = pilot::FlightOrder{.plan = pilot::PlanOver{},
                                   .goal = sim::Vec3{point.x, point.y + ROUTE_HEIGHT_M, point.z}};
      p.override_goal.reset();
      p.order_given = false;
      p.dogfight_allowed = false;
    }
    const float speed = std::hypot(seat.velocity.x, seat.velocity.y, seat.velocity.z);
    if (ground_distance(seat.position, point) < speed * 0.5f + ROUTE_MARGIN_M &&
        seat.position.y - point.y > AIRBORNE_HEIGHT_M) {
      leave(ride, life, seat.vehicle);
    }
    return;
  }
  if (rotary && !pilot_seat && slow && goal_m && *goal_m < GOAL_AIR_M) leave(ride, life, seat.vehicle);
}

}  // namespace

void pilot_orders(pilot::PilotState& p, const sim::SeatView& seat, const RideOrders& orders,
                  const RideSwitches& switches, bool airship_mode) {
  const bool pilot_seat = seat.seat == 0;
  const bool flying = craft::flies(seat.kind);
  p.order.reset();
  if (pilot_seat && flying && orders.override_goal) {
    p.override_goal = std::array<float, 2>{orders.override_goal->x, orders.override_goal->z};
  } else {
    p.override_goal.reset();
  }
  p.order_given = true;
  p.dogfight_allowed = switches.dogfight;
  p.vtol_allowed = switches.vtol;
  p.airship_mode = airship_mode;
  p.dogfight_block.fill(~0ull);
  if (orders.air_engage) {
    p.order = pilot::FlightOrder{.plan = pilot::PlanEngage{.player = sim::PlayerRow{orders.air_engage->player}},
                                 .goal = orders.air_engage->goal};
    p.override_goal.reset();
  } else if (pilot_seat && flying && orders.air_target) {
    p.override_goal = std::array<float, 2>{orders.air_target->x, orders.air_target->z};
    if (seat.kind == craft::VehicleKind::Plane) {
      p.order = pilot::FlightOrder{.plan = pilot::PlanPass{.target = *orders.air_target, .weapon = std::nullopt},
                                   .goal = *orders.air_target};
    }
  }
}

void ride_moves(RideState& ride, CareState& care, life::Life& life, const sim::BotView& view,
                const RideOrders& orders, const RideMember& member, double& enemy_seen_at) {
  if (view.sim == nullptr) return;
  if (!view.seat) {
    ride.ride.reset();
    ride.driverless.reset();
    ride.near_flag.reset();
    ride.stuck.reset();
    ride.stop_and_go = StopAndGo{};
    ride.landing.reset();
    return;
  }
  const sim::SeatView& seat = *view.seat;
  const sim::ObjectRow row = seat.vehicle;
  const double now = view.time;
  const bool driver = seat.seat == 0;
  const bool target = life.combat.has_target;
  if (ride.leave_request && *ride.leave_request != row) ride.leave_request.reset();
  // 1, 2: the ride and the driver's stay.
  if (!ride.ride || ride.ride->row != row) {
    ride.ride = RideMark{.row = row, .entered = now};
    ride.landing.reset();
  }
  const double entered = ride.ride->entered;
  if (driver && orders.drive_word != 0 && !orders.urgent) {
    life.stay_until = entered + DRIVER_STAY_S[std::min<size_t>(member.skill, 2)];
  }
  // 3: the enemy memory.
  if (target) enemy_seen_at = now;
  const float speed = std::hypot(seat.velocity.x, seat.velocity.z);
  bot_api::SoldierView& own = life.lists.vehicle_view;
  const bool seen = bot_api::soldier_view(view, row, own);
  const float health = seen ? own.health : 1.0f;
  const bool fixed = seen && own.still;
  // 4: an engineer notes a damaged vehicle and gets out to repair it.
  if (member.kit_role == KIT_ENGINEER && ground_kind(seat.kind) && !orders.urgent &&
      !(!driver && speed >= RIDER_MOVING_MPS) && now - enemy_seen_at >= NOTE_QUIET_S && health > NOTE_LOW &&
      health < NOTE_HIGH && !fixed) {
    care.noted_vehicle = NotedVehicle{.row = row, .time = now};
  }
  if (care.noted_vehicle && care.noted_vehicle->row == row) life.leave_vehicle = true;
  // 5: a crew near an enemy flag gets out after 5 s unless it has a target to fight from the vehicle.
  bool waits = false;
  if (ground_kind(seat.kind) && speed < FLAG_SLOW_MPS && !(life.tuning.linger_s > 0) && !target &&
      orders.enemy_goal_flag) {
    bot_api::flag_views(view, ride.flags);
    if (*orders.enemy_goal_flag < ride.flags.size()) {
      const bot_api::FlagView& f = ride.flags[static_cast<size_t>(*orders.enemy_goal_flag)];
      const float d = ground_distance(seat.position, f.position);
      waits = d >= FLAG_NEAR_SHARE * f.radius && d <= FLAG_FAR_M;
    }
  }
  if (waits) {
    if (!ride.near_flag) ride.near_flag = now;
    if (now - *ride.near_flag > FLAG_WAIT_S) leave(ride, life, row);
  } else {
    ride.near_flag.reset();
  }
  // 5b: the driver of a car has no gun of his own, so a target would keep him at the wheel for as long as the enemy
  // stays. Stopped, with an enemy in sight and nobody left aboard to carry, he gets out at once and fights on foot,
  // wherever the car stands; while riders are aboard he is still their ride.
  if (driver && seat.kind == craft::VehicleKind::Car && seat.parts.empty() && speed < FLAG_SLOW_MPS && target && seen &&
      no_riders(own)) {
    leave(ride, life, row);
  }
  // 6: a fixed gun is left after 10 s without an enemy.
  if (driver && !ground_kind(seat.kind) && seat.kind == craft::VehicleKind::Fixed && now - entered > FIXED_LEAVE_S &&
      now - enemy_seen_at >= FIXED_LEAVE_S) {
    life.leave_vehicle = true;
  }
  // 7: stop and go.
  const bool cycles = driver && (seat.kind == craft::VehicleKind::Tank || seat.kind == craft::VehicleKind::Walker) &&
                      member.switches.stop_and_go && !orders.urgent && !target && orders.stand_off &&
                      *orders.stand_off >= STAND_OFF_MIN_M && *orders.stand_off <= STAND_OFF_MAX_M;
  stop_and_go(ride, life, view, cycles);
  // 8: a damaged vehicle waits for an engineer close by.
  if (driver && !orders.urgent && !target && health > REPAIR_WAIT_LOW && health < REPAIR_WAIT_HIGH && !fixed &&
      engineer_near(view, orders.engineers, seat.position)) {
    hold_at_least(life, now + HOLD_STEP_S);
  }
  // 9: stuck.
  stuck_rule(ride, life, view, driver && ground_kind(seat.kind) && member.switches.stuck, row);
  // 10, 11: slow, and the airborne mark.
  const float ground = body::ground_of(view.sim->level, seat.position.x, seat.position.z);
  const float height = seat.position.y - ground;
  bool low = height < SLOW_HEIGHT_M;
  if (craft::flies(seat.kind) && !low) {
    const std::optional<float> floor =
        bot_api::floor_height(view, seat.position.x, seat.position.z, seat.position.y);
    low = floor && seat.position.y - *floor < SLOW_HEIGHT_M;
  }
  const bool slow = speed < SLOW_MPS && low;
  if (craft::flies(seat.kind) && height > AIRBORNE_HEIGHT_M) ride.airborne_at = now;
  // 12 to 15: air orders.
  const std::optional<float> goal_m =
      orders.goal ? std::optional<float>(ground_distance(seat.position, *orders.goal)) : std::nullopt;
  air_orders(ride, life, view, seat, orders, member, own, slow, goal_m);
  // 16: riders with a board order.
  if (!driver && life.board) {
    if (seen && own.free) {
      if (!ride.driverless) ride.driverless = now;
      const bool may = !craft::flies(seat.kind) || slow || (goal_m && *goal_m < GOAL_AIR_M);
      if (now - *ride.driverless > DRIVERLESS_S && may) leave(ride, life, row);
    } else {
      ride.driverless.reset();
    }
    const bool near_goal =
        goal_m && (craft::flies(seat.kind) ? slow && *goal_m < GOAL_AIR_M : *goal_m < GOAL_GROUND_M);
    if (near_goal) leave(ride, life, row);
  }
  // A leave asked for in an earlier tick stands until the bot is out. The leave presses of use alternate, so one
  // tick's press may be the release; the request also takes the board order away, which ends the riders' rule
  // above, so without this a rider who asked once could sit on for good.
  if (ride.leave_request == row) life.leave_vehicle = true;
}

}  // namespace moves
