// Boarding in the move step: the crew's ordered vehicle with its 20 s attempt, the life's refused list kept in step
// with the leave request, a fixed weapon of the member's own choice (held 10 s), the vehicle an engineer noted,
// and the walk up to a vehicle until the bot stands at it. A row is added to the refused list only when absent,
// and only a row this step added is taken out again.
#include "bots/individual/moves/ride.h"

#include <algorithm>

#include "bots/body/world.h"
#include "bots/individual/moves/filters.h"
#include "bots/individual/moves/ride_internal.h"
#include "bots/individual/walk_stall.h"
#include "sim/segment_queries.h"
#include "bots/api/views.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace moves {

namespace {

constexpr float APPROACH_NEAR_RADIUS_M = 2.0f;
constexpr float APPROACH_FAR_MARGIN_M = 2.0f;
constexpr float APPROACH_SKIP_M = 0.5f;
constexpr double ARRIVE_STILL_S = 2.0;
constexpr double ARRIVED_LOST_S = 6.0;
constexpr float NOTED_MIN_HEALTH = 0.2f;
constexpr double PICK_PERIOD_S = 1.0;

bool crew_role(CrewRole role) { return role == CrewRole::Drive || role == CrewRole::Passenger; }

// A seat for the bot: the ordered one free, or for a rider's seat any free rider's seat, or for the driver's
// seat any free seat.
bool seat_for(const bot_api::SoldierView& o, uint64_t point) {
  const bot_api::SeatList& free = o.free_seats;
  if (std::find(free.begin(), free.end(), point) != free.end()) return true;
  if (point != 0) return std::any_of(free.begin(), free.end(), [](uint64_t s) { return s != 0; });
  return !free.empty();
}

void crew_board(RideState& ride, life::Life& life, const sim::BotView& view, const RideOrders& orders) {
  const std::optional<sim::ObjectRow> last_order = ride.crew_order;
  if (!crew_role(orders.role)) {
    ride.crew_order.reset();
    life.board.reset();
    return;
  }
  const sim::ObjectRow row = orders.crew_row;
  ride.crew_order = row;
  // A new crew order for another vehicle ends the old leave request.
  if (ride.leave_request && *ride.leave_request != row) ride.leave_request.reset();
  // A request made getting out of the vehicle ends too when an order for it is given anew to the bot on foot (one
  // that was not his order a tick ago), which starts a new attempt: a leader who flew a helicopter to his goal got
  // out there, and the next leg his side planned with it found him still asking to leave it, his attempt long run
  // out; he walked for the goal across the water beside it. A request from an attempt that failed stays.
  if (!view.seat && last_order != row && ride.leave_request == row && ride.left_seated) {
    ride.leave_request.reset();
    ride.board_try.reset();
  }
  if (ride.leave_request) {
    life.board.reset();
    return;
  }
  if (view.seat) {
    if (view.seat->vehicle == row) {
      life.board = life::BoardOrder{.row = row.value, .point = orders.crew_point};
    } else {
      life.board.reset();
    }
    return;
  }
  bot_api::SoldierView& o = life.lists.vehicle_view;
  const bool seen = bot_api::soldier_view(view, row, o);
  const bool slot = std::any_of(orders.drive_slots.begin(), orders.drive_slots.end(),
                                [&](const std::optional<sim::ObjectRow>& s) { return s && *s == row; });
  const bool far = seen && slot && ground_distance(view.position, o.position) > o.size + BOARD_FAR_MARGIN_M;
  if (!ride.board_try || far || ride.board_try->row != row) ride.board_try = BoardTry{.row = row, .since = view.time};
  const bool qualifies = seen && o.health > BOARD_MIN_HEALTH && side_ok(view, o) && seat_for(o, orders.crew_point);
  if (qualifies && view.time - ride.board_try->since < BOARD_TRY_S) {
    life.board = life::BoardOrder{.row = row.value, .point = orders.crew_point};
    life.no_boarding = true;
  } else {
    ride.leave_request = row;
    ride.left_seated = false;
    life.board.reset();
  }
}

bool fixed_free(const sim::BotView& view, const bot_api::SoldierView& o) {
  return o.still && o.free && side_ok(view, o) && o.health > STATIC_MIN_HEALTH;
}

// Whether manning the candidate pays: an enemy aircraft in sight within 400 m of it, or, within 80 m of an own
// flag, the nearest enemy in sight within 120 m seen from 1.2 m above it.
bool worth_manning(const sim::BotView& view, const bot_api::SoldierView& gun, RideState& ride, SearchLists& lists) {
  for (const sim::PlayerView& p : bot_api::player_views(view)) {
    if (p.friendly || p.team == view.team || !p.in_vehicle || !p.vehicle_known) continue;
    if (!bot_api::soldier_view(view, p.vehicle, ride.look) || !craft::flies(ride.look.kind)) continue;
    if (ground_distance(gun.position, p.position) < OWN_PICK_AIR_M) return true;
  }
  bot_api::flag_views(view, ride.flags);
  const bool near_own_flag = std::any_of(ride.flags.begin(), ride.flags.end(), [&](const bot_api::FlagView& f) {
    return f.owner == view.team && ground_distance(gun.position, f.position) < OWN_PICK_FLAG_M;
  });
  if (!near_own_flag) return false;
  const std::optional<Vec3> enemy = visible_enemy(view, OWN_PICK_ENEMY_M, lists);
  if (!enemy) return false;
  const Vec3 eye{gun.position.x, gun.position.y + OWN_PICK_EYE_M, gun.position.z};
  return !sim::sight_blocked(view.sim->level, eye, Vec3{enemy->x, enemy->y + ENEMY_SIGHT_RAISE_M, enemy->z});
}

void own_pick(RideState& ride, life::Life& life, const sim::BotView& view, SearchLists& lists) {
  const double now = view.time;
  if (ride.own_pick) {
    const bool seen = bot_api::soldier_view(view, ride.own_pick->row, ride.look);
    if (now - ride.own_pick->time < OWN_PICK_S && seen && fixed_free(view, ride.look)) {
      life.board = life::BoardOrder{.row = ride.own_pick->row.value, .point = 0};
      life.no_boarding = true;
      return;
    }
    life::add_row(ride.tried, ride.own_pick->row.value);
    ride.own_pick.reset();
    return;
  }
  if (now < ride.next_pick_at) return;
  ride.next_pick_at = now + PICK_PERIOD_S;
  bot_api::soldier_views(view, 0, view.sim->control_objects.size(), ride.objects);
  const bot_api::SoldierView* best = nullptr;
  float best_m = 0;
  for (const bot_api::SoldierView& o : ride.objects) {
    if (!usable_static(view, o, ride.tried)) continue;
    const float d = ground_distance(view.position, o.position);
    if (best == nullptr || d < best_m) {
      best = &o;
      best_m = d;
    }
  }
  if (best == nullptr || !worth_manning(view, *best, ride, lists)) return;
  ride.own_pick = OwnPick{.row = best->row, .time = now};
  life.board = life::BoardOrder{.row = best->row.value, .point = 0};
  life.no_boarding = true;
}

void noted_reboard(RideState& ride, CareState& care, life::Life& life, const sim::BotView& view) {
  if (!care.noted_vehicle) return;
  if (view.time - care.noted_vehicle->time >= NOTED_S) {
    care.noted_vehicle.reset();
    return;
  }
  const bot_api::SoldierView& o = ride.look;
  if (bot_api::soldier_view(view, care.noted_vehicle->row, ride.look) && o.free && o.health > NOTED_MIN_HEALTH &&
      side_ok(view, o)) {
    life.board = life::BoardOrder{.row = o.row.value, .point = 0};
  }
}

std::optional<life::MoveTarget> approach(RideState& ride, life::Life& life, const sim::BotView& view,
                                         LastMoved& moved) {
  const sim::ObjectRow row{life.board->row};
  bot_api::SoldierView& o = life.lists.vehicle_view;
  if (!bot_api::soldier_view(view, row, o)) return std::nullopt;
  const float d = ground_distance(view.position, o.position);
  const bool near = d < o.size + BOARD_FAR_MARGIN_M;
  if (near && life.world) {
    const body::PathGraph* graph = body::nav_graph(*life.world, view);
    const body::WorldPoint from{view.position.x, view.position.y - 1.0f, view.position.z};
    if (graph != nullptr && graph->reach_toward_from_point(from, {o.position.x, o.position.z}, APPROACH_SKIP_M)) {
      return std::nullopt;
    }
  }
  const double now = view.time;
  if (ride.approach.arrived == row) {
    if (now - moved.time > ARRIVED_LOST_S && !near) {
      ride.approach.arrived.reset();
      life::choose_walk_direction(life.walker, view, life.rng.state);
    }
    return std::nullopt;
  }
  if (ride.approach.first_near != row) {
    ride.approach.first_near = row;
    moved = LastMoved{.time = now, .point = view.position};
  }
  if (now - moved.time > ARRIVE_STILL_S) {
    ride.approach.arrived = row;
    return std::nullopt;
  }
  life.board.reset();
  life.no_boarding = true;
  life.break_contact = true;
  return life::MoveTarget{.point = o.position,
                          .radius = near ? APPROACH_NEAR_RADIUS_M : o.size + APPROACH_FAR_MARGIN_M};
}

}  // namespace

void sync_refusal(RideState& ride, life::Life& life) {
  std::vector<uint64_t>& refused = life.vehicle.leave_alone;
  const auto take_out = [&] {
    if (!ride.refusal) return;
    std::erase(refused, ride.refusal->value);
    ride.refusal.reset();
  };
  if (!ride.leave_request) {
    take_out();
    return;
  }
  if (ride.refusal == ride.leave_request) return;
  take_out();
  if (!life::contains_row(refused, ride.leave_request->value)) {
    refused.push_back(ride.leave_request->value);
    ride.refusal = ride.leave_request;
  }
}

std::optional<life::MoveTarget> board_moves(RideState& ride, CareState& care, life::Life& life,
                                            const sim::BotView& view, const RideOrders& orders,
                                            const RideMember& member, bool may_board, LastMoved& moved,
                                            SearchLists& lists) {
  if (view.sim == nullptr) return std::nullopt;
  crew_board(ride, life, view, orders);
  sync_refusal(ride, life);
  if (view.seat) {
    care.noted_vehicle.reset();
    return std::nullopt;
  }
  if (!may_board) {
    life.board.reset();
    return std::nullopt;
  }
  if (!life.board && !orders.urgent && member.switches.own_boarding) own_pick(ride, life, view, lists);
  if (!life.board) noted_reboard(ride, care, life, view);
  if (!life.board) return std::nullopt;
  return approach(ride, life, view, moved);
}

}  // namespace moves
