// The squad step, squad by squad in list order: roles, the driver handover, the keep test, the leg vehicle, the
// leader's driven vehicle, a planned vehicle and ground rides, then the orders of every ride. Distances are
// horizontal and compared under the total order of floats (NaN never near); people and vehicles are looked up by
// linear scans over the think input.
#include "bots/team/squad_step.h"

#include <algorithm>
#include <bit>

#include "base/list_room.h"
#include "bots/plans/split_keys.h"

namespace squad {

namespace {

using bots::Orders;
using bots::Role;
using bots::RoleTag;
using bots::Squad;
using bots::Vec3;
using bots::VehicleKind;
using bots::VehicleRecord;

using RiderList = std::vector<std::pair<uint64_t, uint64_t>>;
constexpr size_t KEPT_RIDER_LISTS = 32;
constexpr size_t RIDER_ROOM = 8;  // riders a kept list has room for from the start

// A new ride's rider list: one an ended ride left, with its room, when there is one.
RiderList take_riders(StepScratch& s) {
  if (s.rider_lists.empty()) return {};
  RiderList list = std::move(s.rider_lists.back());
  s.rider_lists.pop_back();
  list.clear();
  return list;
}

// Keeps an ended or unused ride's rider list, with its room, for the rides made next (up to the kept lists' room).
void give_back(StepScratch& s, RiderList&& list) {
  if (list.capacity() > 0 && s.rider_lists.size() < s.rider_lists.capacity()) {
    s.rider_lists.push_back(std::move(list));
  }
}

// Ends the squad's rides that `ends` picks, keeping their rider lists for the rides made next.
// In place, keeping the order of the rest; `ends` is asked once a ride.
template <class Ends>
void end_rides(Squad& squad, StepScratch& s, Ends ends) {
  size_t kept = 0;
  for (size_t r = 0; r < squad.rides.size(); ++r) {
    Ride& ride = squad.rides[r];
    if (!ends(ride)) {
      if (kept != r) squad.rides[kept] = std::move(ride);
      ++kept;
    } else {
      give_back(s, std::move(ride.riders));
    }
  }
  squad.rides.erase(squad.rides.begin() + static_cast<std::ptrdiff_t>(kept), squad.rides.end());
}

void end_all_rides(Squad& squad, StepScratch& s) {
  end_rides(squad, s, [](const Ride&) { return true; });
}

struct StepCall {
  const think::ThinkView& input;
  double now;
  const bots::SquadShape& shape;
  OrdersList& orders;
  RidePlan& plan;
  StepScratch& s;
};

float distance(Vec3 a, Vec3 b) { return split::ground_distance(a, b); }
int32_t key(float d) { return split::total_key(d); }

void give(OrdersList& orders, uint64_t player, Role role, const bots::Goal& goal) {
  const Orders order{.role = role, .goal = goal, .kit = 0};
  for (auto& [p, o] : orders)
    if (p == player) {
      o = order;
      return;
    }
  orders.emplace_back(player, order);
}

bool seat_listed(const std::vector<std::pair<uint64_t, uint64_t>>& riders, uint64_t seat) {
  return std::any_of(riders.begin(), riders.end(), [&](const auto& r) { return r.second == seat; });
}
bool rider_listed(const std::vector<std::pair<uint64_t, uint64_t>>& riders, uint64_t player) {
  return std::any_of(riders.begin(), riders.end(), [&](const auto& r) { return r.first == player; });
}

void hand_over(Ride& ride, std::span<const bots::Mate> mates) {
  if (on_foot(mates, ride.driver) || seated_in(mates, ride.driver, ride.vehicle)) return;
  for (size_t r = 0; r < ride.riders.size(); ++r)
    if (seated_in(mates, ride.riders[r].first, ride.vehicle)) {
      ride.driver = ride.riders[r].first;
      ride.riders.erase(ride.riders.begin() + static_cast<std::ptrdiff_t>(r));
      return;
    }
}

void fill_leg_vehicle(Squad& squad, const StepCall& c, std::optional<uint64_t> leg) {
  if (!leg) return;
  const VehicleRecord* v = vehicle_of(c.input.vehicles, *leg);
  if (!v) return;
  for (Ride& ride : squad.rides) {
    if (ride.vehicle != *leg) continue;
    size_t next = 0;
    for (uint64_t walker : c.s.walkers) {
      if (walker == ride.driver || rider_listed(ride.riders, walker)) continue;
      while (next < v->open_seats.size() &&
             (v->open_seats[next] == 0 || seat_listed(ride.riders, v->open_seats[next])))
        ++next;
      if (next == v->open_seats.size()) return;
      ride.riders.emplace_back(walker, v->open_seats[next]);
    }
    return;
  }
}

// The walkers that `admit` takes, each on the next free seat of the vehicle other than the driver's.
template <class Admit>
void seat_walkers(const VehicleRecord& v, std::span<const uint64_t> walkers, Admit admit,
                  std::vector<std::pair<uint64_t, uint64_t>>& riders) {
  size_t next = 0;
  for (uint64_t walker : walkers) {
    if (!admit(walker)) continue;
    while (next < v.open_seats.size() && v.open_seats[next] == 0) ++next;
    if (next == v.open_seats.size()) return;
    riders.emplace_back(walker, v.open_seats[next++]);
  }
}

// Step 8: the leader sits in a driven vehicle of the input. False when he does not.
bool ride_with_leader(Squad& squad, const StepCall& c, const bots::Mate& leader) {
  if (!seated(leader)) return false;
  const VehicleRecord* v = vehicle_of(c.input.vehicles, leader.vehicle);
  if (!v || bots::driver_seat_open(*v)) return false;
  const std::span<const bots::Mate> mates = c.input.mates;
  squad.vehicle = v->row;
  const bool has_ride =
      std::any_of(squad.rides.begin(), squad.rides.end(), [&](const Ride& r) { return r.vehicle == v->row; });
  if (!has_ride) {
    uint64_t driver = squad.leader;
    for (uint64_t f : c.s.followers)
      if (seated_in(mates, f, v->row)) {
        driver = f;
        break;
      }
    Ride ride{.riders = take_riders(c.s), .vehicle = v->row, .driver = driver, .since = c.now,
              .until = c.now + RIDE_WINDOW_S, .start = v->position};
    const auto near_enough = [&](uint64_t w) {
      return distance(present(mates, w)->position, v->position) <= PICK_UP_M;
    };
    seat_walkers(*v, c.s.walkers, near_enough, ride.riders);
    if (!ride.riders.empty()) {
      squad.rides.push_back(std::move(ride));
    } else {
      give_back(c.s, std::move(ride.riders));
    }
  }
  for (uint64_t f : c.s.followers)
    if (seated_in(mates, f, v->row))
      give(c.orders, f, Role{.tag = RoleTag::Passenger, .id = v->row, .seat = 1}, squad.goal);
  c.s.used_nodes.insert(c.s.used, v->row);
  return true;
}

void ground_rides(Squad& squad, const StepCall& c, const bots::Mate& leader, uint64_t flag) {
  const std::span<const bots::Mate> mates = c.input.mates;
  const Vec3 flag_at = c.input.flags[flag].position;
  if (!(distance(leader.position, flag_at) > c.shape.vehicle_if_far) || c.s.walkers.empty()) {
    squad.vehicle.reset();
    return;
  }
  std::vector<uint64_t>& riders = c.s.riders;
  riders.clear();
  if (!seated(leader)) riders.push_back(squad.leader);
  riders.insert(riders.end(), c.s.walkers.begin(), c.s.walkers.end());

  const std::optional<uint64_t> own = squad.vehicle;
  vehicle_candidates(
      c.input.vehicles,
      [&](const VehicleRecord& v) { return ride_candidate(v, c.s.used, leader.position, c.shape.vehicle_near, own); },
      c.s.candidates);
  std::sort(c.s.candidates.begin(), c.s.candidates.end(), [&](const VehicleRecord* a, const VehicleRecord* b) {
    const bool a_own = own == a->row;
    const bool b_own = own == b->row;
    if (a_own != b_own) return a_own;
    if (a->open_seats.size() != b->open_seats.size()) return a->open_seats.size() > b->open_seats.size();
    const int32_t ka = key(distance(a->position, leader.position));
    const int32_t kb = key(distance(b->position, leader.position));
    if (ka != kb) return ka < kb;
    return a->row != b->row ? a->row < b->row : a < b;
  });
  squad.vehicle.reset();
  for (const VehicleRecord* v : c.s.candidates) {
    if (riders.size() < 2) break;
    const auto near_v = [&](uint64_t a, uint64_t b) {
      const int32_t ka = key(distance(present(mates, a)->position, v->position));
      const int32_t kb = key(distance(present(mates, b)->position, v->position));
      return ka != kb ? ka < kb : a < b;
    };
    size_t pick = 0;
    if (riders.front() != squad.leader)
      for (size_t r = 1; r < riders.size(); ++r)
        if (near_v(riders[r], riders[pick])) pick = r;
    const uint64_t driver = riders[pick];
    riders.erase(riders.begin() + static_cast<std::ptrdiff_t>(pick));
    if (!squad.vehicle) squad.vehicle = v->row;
    // Few riders: an insertion sort, which keeps equal entries in order and never allocates.
    if (riders.size() >= 2)
      for (size_t n = 1; n < riders.size(); ++n)
        for (size_t k = n; k > 0 && near_v(riders[k], riders[k - 1]); --k) std::swap(riders[k], riders[k - 1]);
    Ride ride{.riders = take_riders(c.s), .vehicle = v->row, .driver = driver, .since = c.now,
              .until = c.now + RIDE_WINDOW_S, .start = v->position};
    size_t taken = 0;
    for (uint64_t seat : v->open_seats) {
      if (taken == riders.size()) break;
      if (seat == 0) continue;
      ride.riders.emplace_back(riders[taken++], seat);
    }
    riders.erase(riders.begin(), riders.begin() + static_cast<std::ptrdiff_t>(taken));
    squad.rides.push_back(std::move(ride));
  }
}

void ride_orders(Squad& squad, const StepCall& c, bool leader_drives_himself) {
  const std::span<const bots::Mate> mates = c.input.mates;
  for (const Ride& ride : squad.rides) {
    c.s.used_nodes.insert(c.s.used, ride.vehicle);
    if (!squad.vehicle) squad.vehicle = ride.vehicle;
    if (!(leader_drives_himself && ride.driver == squad.leader))
      give(c.orders, ride.driver, Role{.tag = RoleTag::Drive, .id = ride.vehicle}, squad.goal);
    for (const auto& [p, seat] : ride.riders) {
      if (!on_foot(mates, p) && !seated_in(mates, p, ride.vehicle)) continue;
      give(c.orders, p, Role{.tag = RoleTag::Passenger, .id = ride.vehicle, .seat = seat}, squad.goal);
      c.s.plan_nodes.insert(c.plan, ride.vehicle)->second.push_back(p);
    }
  }
}

void step_squad(Squad& squad, const StepCall& c) {
  const std::span<const bots::Mate> mates = c.input.mates;
  const std::optional<uint64_t> flag = bots::goal_flag(squad.goal);
  if (!flag) {
    end_all_rides(squad, c.s);
    return;
  }
  if (*flag >= c.input.flags.size()) return;
  const bots::Mate* leader_mate = present(mates, squad.leader);
  if (mates.empty() || !leader_mate) {
    end_all_rides(squad, c.s);
    return;
  }
  const bots::Mate leader = *leader_mate;

  c.s.followers.clear();
  for (uint64_t m : squad.members)
    if (m != squad.leader && present(mates, m)) c.s.followers.push_back(m);
  give(c.orders, squad.leader, Role{.tag = RoleTag::Leader}, squad.goal);
  for (uint64_t f : c.s.followers) give(c.orders, f, Role{.tag = RoleTag::Follow, .id = squad.leader}, squad.goal);
  on_foot_ids(c.s.followers, mates, c.s.walkers);

  for (Ride& ride : squad.rides) hand_over(ride, mates);
  const std::optional<uint64_t> leg = leg_vehicle(squad.trip);
  end_rides(squad, c.s,
            [&](const Ride& r) { return !ride_holds(r, mates, c.input.vehicles, c.now, leg, c.s.used); });
  fill_leg_vehicle(squad, c, leg);

  const VehicleRecord* planned = leg ? vehicle_of(c.input.vehicles, *leg) : nullptr;
  if (planned && (!bots::driver_seat_open(*planned) || c.s.used.contains(planned->row))) planned = nullptr;

  if (ride_with_leader(squad, c, leader)) {
    ride_orders(squad, c, true);
    return;
  }
  if (planned && squad.rides.empty() && !seated(leader)) {
    squad.vehicle = planned->row;
    Ride ride{.riders = take_riders(c.s), .vehicle = planned->row, .driver = squad.leader, .since = c.now,
              .until = trip::current_leg(*squad.trip).deadline, .start = planned->position};
    seat_walkers(*planned, c.s.walkers, [](uint64_t) { return true; }, ride.riders);
    squad.rides.push_back(std::move(ride));
  } else if ((!planned || seated(leader)) && squad.rides.empty()) {
    ground_rides(squad, c, leader, *flag);
  }
  ride_orders(squad, c, false);
}

}  // namespace

bool ride_candidate(const VehicleRecord& v, const std::set<uint64_t>& used, Vec3 leader, float vehicle_near,
                    std::optional<uint64_t> squad_vehicle) {
  if (used.contains(v.row)) return false;
  const bool ground_kind = v.kind == VehicleKind::Tank || v.kind == VehicleKind::Car ||
                           v.kind == VehicleKind::Walker || v.kind == VehicleKind::Other;
  const bool usable = ground_kind && v.health > RIDE_HEALTH && v.open_seats.size() > 1 && bots::driver_seat_open(v);
  if (!usable) return false;
  const float d = distance(v.position, leader);
  if (d < vehicle_near) return true;
  return squad_vehicle == v.row && d < OWN_VEHICLE_REACH * vehicle_near;
}

void update(std::vector<Squad>& squads, const think::ThinkView& input, double now, const bots::SquadShape& shape,
            OrdersList& orders, RidePlan& plan, StepScratch& scratch) {
  orders.clear();
  // Room to spare (a power of two), so that a side whose players or vehicles come and go seldom grows them.
  for (std::vector<uint64_t>* list : {&scratch.followers, &scratch.walkers, &scratch.riders})
    base::ensure_room(*list, input.mates.size());
  base::ensure_room(scratch.candidates, input.vehicles.size());
  base::ensure_room(orders, input.mates.size());
  if (scratch.rider_lists.capacity() == 0) {
    // The kept lists start full, each with room for a vehicle's riders, so that the first rides take none.
    scratch.rider_lists.reserve(KEPT_RIDER_LISTS);
    for (size_t i = 0; i < KEPT_RIDER_LISTS; ++i) scratch.rider_lists.emplace_back().reserve(RIDER_ROOM);
  }
  scratch.plan_nodes.empty(plan);
  scratch.used_nodes.empty(scratch.used);
  // A vehicle is at most once in the used set: a step that rides or leads more of them at once than any before
  // takes no nodes of its own. The stock has room to spare, as the lists have, so that a side whose vehicles come
  // and go seldom makes more.
  scratch.used_nodes.stock(std::bit_ceil(std::max(input.vehicles.size(), base::MIN_LIST_ROOM)));
  const StepCall call{.input = input, .now = now, .shape = shape, .orders = orders, .plan = plan, .s = scratch};
  for (Squad& squad : squads) step_squad(squad, call);
}

}  // namespace squad
