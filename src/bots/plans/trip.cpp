// The trip record and its watch. On foot the mark follows the leader (set again every 30 m or 15 s, every 10 m
// while he swims); riding, it follows the vehicle; waiting for a late vehicle, the leader again. A squad whose
// leader changed while riding starts a new mark at the vehicle, so a later stall is still seen.
#include "bots/plans/trip.h"

#include <cmath>

#include "bots/plans/split_keys.h"

namespace trip {

namespace {

// Watches a trip and reports the kind of travel that has failed, or nothing while it may go on.
// Each plan_trip call first settles the leg index and the mark, then hands over to on_foot,
// waiting or riding. waiting sets boarded_at when the leader gets aboard, and riding clears it
// when the ride ends and the next leg begins. All three measure progress from the shared mark, a
// time and a point.
float ground(Vec3 a, Vec3 b) { return split::ground_distance(a, b); }

float space(Vec3 a, Vec3 b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void remark(Trip& trip, double now, Vec3 point, uint64_t leader) {
  trip.mark = Mark{.time = now, .point = point, .leader = leader};
}

void unmark(Trip& trip) {
  trip.mark.reset();
  trip.stalls = 0;
}

// Every kind but Ground and Boat travels as Air.
TravelKind travel_of(const Leg& leg) {
  return leg.travel == TravelKind::Ground || leg.travel == TravelKind::Boat ? leg.travel : TravelKind::Air;
}

std::optional<TravelKind> on_foot(Trip& trip, const Leg& leg, const TripWatch& w) {
  // Standing still is excused in these cases, so the mark and the stall count start afresh.
  if (w.enemy_near || w.holds_vehicle || ground(w.leader_pos, leg.target) < ARRIVED_M) {
    unmark(trip);
    return std::nullopt;
  }
  if (!trip.mark) {
    remark(trip, w.now, w.leader_pos, w.leader);
    return std::nullopt;
  }
  // Height counts here, so climbing a steep slope is progress. The negated test makes a NaN
  // distance count as progress too.
  if (!(space(w.leader_pos, trip.mark->point) < (w.leader_swims ? SWIM_PROGRESS_M : PROGRESS_M))) {
    remark(trip, w.now, w.leader_pos, w.leader);
    trip.stalls = 0;
    return std::nullopt;
  }
  if (w.now - trip.mark->time < WINDOW_S) return std::nullopt;
  // The first window without progress is forgiven and a new one starts; a second in a row fails
  // the leg, as progress in between resets the count.
  ++trip.stalls;
  remark(trip, w.now, w.leader_pos, w.leader);
  if (trip.stalls >= 2) return TravelKind::Ground;
  return std::nullopt;
}

std::optional<TravelKind> riding(Trip& trip, const Leg& leg, TravelKind travel, const TripWatch& w) {
  if (!(w.vehicle_alive && w.aboard)) {
    // Getting out passes to the next leg however far the target still is; it is a failure only
    // when no leg remains.
    if (trip.leg_index + 1 >= trip.legs.size()) return travel;
    ++trip.leg_index;
    trip.leg_started_at = w.now;
    trip.boarded_at.reset();
    unmark(trip);
    return std::nullopt;
  }
  const float to_target = ground(w.vehicle_pos, leg.target);
  // An aircraft low over the ground and still far from its target has come down short. The wait
  // after boarding keeps one that has not yet taken off from failing at once. plan_trip calls
  // riding only with boarded_at set, so reading it here is valid.
  if (travel == TravelKind::Air && w.now - *trip.boarded_at >= LANDED_AFTER_S &&
      w.vehicle_pos.y - w.vehicle_ground < LANDED_BELOW_M && to_target > ARRIVED_M)
    return TravelKind::Air;
  if (to_target < ARRIVED_M) return std::nullopt;
  if (!trip.mark) {
    remark(trip, w.now, w.vehicle_pos, w.leader);
    return std::nullopt;
  }
  // Height is tested apart from ground distance, so a vertical climb counts as progress.
  if (!(ground(w.vehicle_pos, trip.mark->point) < PROGRESS_M) ||
      !(std::fabs(w.vehicle_pos.y - trip.mark->point.y) < PROGRESS_M)) {
    remark(trip, w.now, w.vehicle_pos, trip.mark->leader);
    return std::nullopt;
  }
  if (w.now - trip.mark->time < WINDOW_S) return std::nullopt;
  // Unlike on foot, a single window without progress is enough.
  return travel;
}

std::optional<TravelKind> waiting(Trip& trip, Leg& leg, TravelKind travel, const TripWatch& w) {
  if (!w.vehicle_alive) return travel;
  if (w.aboard) {
    trip.boarded_at = w.now;
    // The mark moves from the leader to the vehicle, since riding compares it with the vehicle's
    // position.
    remark(trip, w.now, w.vehicle_pos, w.leader);
    return std::nullopt;
  }
  // Until the deadline passes, the leader's progress is not examined.
  if (leg.deadline >= w.now) return std::nullopt;
  if (!trip.mark) {
    remark(trip, w.now, w.leader_pos, w.leader);
    return std::nullopt;
  }
  if (w.now - trip.mark->time < WINDOW_S) return std::nullopt;
  // Progress means getting nearer to the vehicle, not just moving. Each extension also renews the
  // mark, so the leader must close in again during the next window to earn another.
  if (ground(trip.mark->point, w.vehicle_pos) >= ground(w.leader_pos, w.vehicle_pos) + CLOSING_M) {
    remark(trip, w.now, w.leader_pos, w.leader);
    leg.deadline = w.now + WINDOW_S;
    return std::nullopt;
  }
  return travel;
}

}  // namespace

bool Legs::push(const Leg& leg) {
  if (count >= CAPACITY) return false;
  items[count++] = leg;
  return true;
}

Trip new_trip(uint64_t flag, Vec3 point, double now) {
  Trip trip{.target = flag, .leg_started_at = now};
  trip.legs.push(Leg{.travel = TravelKind::Ground, .target = point});
  return trip;
}

const Leg& current_leg(const Trip& trip) {
  // Static storage keeps the returned reference valid for an empty trip.
  static constexpr Leg NO_LEG{};
  if (trip.legs.empty()) return NO_LEG;
  const uint64_t last = trip.legs.size() - 1;
  return trip.legs[trip.leg_index < last ? trip.leg_index : last];
}

std::optional<TravelKind> plan_trip(Trip& trip, const TripWatch& watch) {
  if (trip.legs.empty()) return std::nullopt;
  // Stores the clamped index, whereas current_leg clamps only for reading. It must come before the
  // leg is taken below.
  if (trip.leg_index >= trip.legs.size()) trip.leg_index = trip.legs.size() - 1;
  // Progress measured for another leader says nothing about this one; the state functions then set
  // a new mark.
  if (trip.mark && trip.mark->leader != watch.leader) unmark(trip);
  Leg& leg = trip.legs[trip.leg_index];
  const TravelKind travel = travel_of(leg);
  if (travel == TravelKind::Ground) return on_foot(trip, leg, watch);
  if (trip.boarded_at) return riding(trip, leg, travel, watch);
  return waiting(trip, leg, travel, watch);
}

LegKind kind_of(const Leg& leg) {
  const TravelKind travel = travel_of(leg);
  return LegKind{.tag = travel, .vehicle = travel == TravelKind::Ground ? 0 : leg.vehicle};
}

}  // namespace trip
