// The transport choice and its parts: the vehicle classes and the nearest vehicle, the time over the ground, the
// helicopter or airship leg with its landing point, and the choice itself.
#include "bots/plans/transport.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "bots/plans/split_keys.h"

namespace trip {

namespace {

using bots::Connected;
using bots::VehicleKind;

// Builds a squad's trip as a ground leg alone, or one vehicle leg followed by a ground leg to the
// flag. choose_legs splits first on whether the goal is marked reachable, then on whether the
// ground way is open, and leaves the closed case to not_walkable. Vehicles are picked by
// nearest_reachable with one of the class filters, and a leg keeps the vehicle's row, not a
// pointer into the query. Ground and flight times are compared only when both ways are possible
// and the query lets air compete.
inline constexpr float NO_GROUND = -bots::MAX_FLOAT;
inline constexpr float ROUTE_DETOUR = 1.3f;      // straight line to way length when the cost is unknown
// Used to time a whole walk to the goal; the walk to a vehicle uses the slower WALK_S_PER_M
// instead.
inline constexpr double WALK_M_PER_S = 4.5;
inline constexpr double DRIVE_M_PER_S = 10.0;
inline constexpr double DRIVE_BOARD_S = 15.0;
inline constexpr double FLIGHT_TAKEOFF_S = 55.0;  // the air time: walk to the aircraft, take off, fly, land
inline constexpr double FLIGHT_M_PER_S = 28.0;
inline constexpr double FLIGHT_LAND_S = 20.0;
inline constexpr float LANDING_FLOOR_M = 0.5f;    // a landing spot's ground lies this far above the water
inline constexpr float LANDING_SIDE_M = 7.0f;     // the four points tested round a spot
inline constexpr float LANDING_LEVEL_M = 2.5f;    // ... each within this of the spot's height
inline constexpr float LANDING_OPEN_M = 25.0f;    // open sky up to this above the ground
inline constexpr float LANDING_REPORT_M = 80.0f;  // enemy reports nearer than this count against a spot

float distance(Vec3 a, Vec3 b) { return split::ground_distance(a, b); }

// Depends on the order of the enumerators: Tank and whatever follows it count as ground vehicles,
// so a kind added there becomes drivable in ground_seconds.
bool ground_vehicle(VehicleKind kind) { return static_cast<uint8_t>(kind) >= static_cast<uint8_t>(VehicleKind::Tank); }

bool is_taken(const TripQuery& query, uint64_t row) {
  return std::find(query.taken.begin(), query.taken.end(), row) != query.taken.end();
}

// A vehicle 100 m from the start gives now + 20 + 25, that is 45 s to get aboard.
double deadline_for(const TripQuery& query, Vec3 vehicle) {
  return query.now + BOARD_S + WALK_S_PER_M * distance(vehicle, query.start);
}

Leg ground_leg(const TripQuery& query) { return Leg{.travel = TravelKind::Ground, .target = query.goal.position}; }

Trip trip_of(const TripQuery& query, std::span<const Leg> legs) {
  Trip trip{.target = query.flag, .leg_started_at = query.now};
  for (const Leg& leg : legs) trip.legs.push(leg);
  return trip;
}

Trip walk(const TripQuery& query) {
  const Leg leg = ground_leg(query);
  return trip_of(query, {&leg, 1});
}

// The closing ground leg is what riding in trip.cpp moves on to when the leader gets out or the
// vehicle is lost; without it, that moment would count as a failed trip.
Trip then_walk(const TripQuery& query, const Leg& first) {
  const Leg legs[] = {first, ground_leg(query)};
  return trip_of(query, legs);
}

// A landing spot's ground: above the floor and with terrain.
std::optional<float> landing_ground(const WorldView& world, float x, float z, float floor) {
  const float h = world.ground(x, z);
  // The height must be strictly above the floor, and the negated test turns away NaN too.
  if (h == NO_GROUND || !(h > floor)) return std::nullopt;
  return h;
}

// Each of the four side points needs terrain above the floor, a height close to the centre's and
// open sky. Heights are compared with the centre and not with each other, so opposite sides may
// differ by up to 5 m.
bool landing_ok(const WorldView& world, float x, float z, float h, float floor) {
  if (!world.open_above(x, z, LANDING_OPEN_M)) return false;
  const float dx[] = {LANDING_SIDE_M, -LANDING_SIDE_M, 0, 0};
  const float dz[] = {0, 0, LANDING_SIDE_M, -LANDING_SIDE_M};
  for (int k = 0; k < 4; ++k) {
    const auto side = landing_ground(world, x + dx[k], z + dz[k], floor);
    if (!side || !(std::fabs(*side - h) <= LANDING_LEVEL_M)) return false;
    if (!world.open_above(x + dx[k], z + dz[k], LANDING_OPEN_M)) return false;
  }
  return true;
}

// Step 5 of the choice: a boat across the water, else an aircraft, else a walk unless walking failed.
std::optional<Trip> not_walkable(const TripQuery& query, const WorldView& world) {
  // With no usable boat, control falls through to the aircraft below.
  if (world.crosses_water(query.start, query.goal.position) && !avoided(query, TravelKind::Boat)) {
    if (const VehicleRecord* boat = nearest_reachable(query, world, boat_filter)) {
      return then_walk(query, Leg{.travel = TravelKind::Boat,
                                  .vehicle = boat->row,
                                  .target = query.goal.position,
                                  .deadline = deadline_for(query, boat->position)});
    }
  }
  if (const auto air = air_leg(query, world, AirMode::Rotor)) return then_walk(query, *air);
  // A missing ground connection alone still yields a walk; there is no trip only while a ground
  // failure for this flag is in force.
  if (avoided(query, TravelKind::Ground)) return std::nullopt;
  return walk(query);
}

}  // namespace

bool boat_filter(const VehicleRecord& v) {
  return v.kind == VehicleKind::Ship && v.health > 0.3f && v.seat_count > 1 && v.size <= BOAT_MAX_EXTENT_M &&
         bots::has_open_seat(v);
}

bool plane_filter(const VehicleRecord& v) {
  return v.kind == VehicleKind::Plane && v.health > 0.5f && v.seat_count > 1 && v.view_byte == 0 &&
         bots::has_open_seat(v);
}

bool rotor_filter(const VehicleRecord& v) {
  return (v.kind == VehicleKind::Helicopter || v.kind == VehicleKind::Airship) && v.health > 0.5f &&
         v.seat_count > 2 && bots::has_open_seat(v);
}

// A failure counts only for its own flag and kind of travel, and lapses by itself once now reaches
// its time.
bool avoided(const TripQuery& query, TravelKind travel) {
  return std::any_of(query.failures.begin(), query.failures.end(), [&](const Failure& f) {
    return f.flag == query.flag && f.until > query.now && f.travel == travel;
  });
}

const VehicleRecord* nearest_vehicle(std::span<const VehicleRecord> vehicles, VehicleFilter filter,
                                     const TripQuery& query) {
  const VehicleRecord* best = nullptr;
  int32_t best_key = 0;
  for (const VehicleRecord& v : vehicles) {
    if (!filter(v) || is_taken(query, v.row)) continue;
    const float d = distance(v.position, query.start);
    if (!(d < VEHICLE_REACH_M)) continue;
    // Comparing integer keys and then rows makes the result independent of the order of the input.
    const int32_t key = split::total_key(d);
    if (!best || key < best_key || (key == best_key && v.row < best->row)) {
      best = &v;
      best_key = key;
    }
  }
  return best;
}

bool sunk(const VehicleRecord& v, const WorldView& world) {
  return craft::flies(v.kind) && v.position.y < world.water_level();
}

const VehicleRecord* nearest_reachable(const TripQuery& query, const WorldView& world, VehicleFilter filter) {
  const VehicleRecord* best = nullptr;
  int32_t best_key = 0;
  for (const VehicleRecord& v : query.vehicles) {
    if (!filter(v) || is_taken(query, v.row) || sunk(v, world)) continue;
    const float d = distance(v.position, query.start);
    if (!(d < VEHICLE_REACH_M)) continue;
    const int32_t key = split::total_key(d);
    // A vehicle that cannot win is dropped before the mesh is asked. The best is replaced only
    // after that question is passed, so a near but unreachable vehicle never hides a farther
    // reachable one.
    if (best && (key > best_key || (key == best_key && v.row > best->row))) continue;
    // The leader walks to the vehicle and boards it from the ground beside it: one the view cannot join to the
    // leader's ground on foot (a boat off the far shore, a helicopter on an island) would send him swimming.
    if (world.nav_connected(query.start, v.position, v.size + BOARD_REACH_M) != Connected::Yes) continue;
    best = &v;
    best_key = key;
  }
  return best;
}

double ground_seconds(const TripQuery& query, Vec3 target, const WorldView& world) {
  const float straight = distance(query.start, target);
  // Without a route cost, 100 m in a straight line counts as 130 m. A known cost replaces this,
  // but is raised to the straight distance if it is shorter.
  float length = straight * ROUTE_DETOUR;
  if (const auto cost = world.route_cost(query.start, target, query.goal.radius))
    length = std::isnan(straight) ? *cost : std::max(*cost, straight);
  const bool drive = std::any_of(query.vehicles.begin(), query.vehicles.end(), [&](const VehicleRecord& v) {
    return ground_vehicle(v.kind) && v.health > 0.3f && v.seat_count >= 2 && bots::has_open_seat(v) &&
           !is_taken(query, v.row) && distance(v.position, query.start) < GROUND_VEHICLE_NEAR_M;
  });
  // For a length of 450 m, driving takes 45 + 15 = 60 s and walking 100 s.
  if (drive) return length / DRIVE_M_PER_S + DRIVE_BOARD_S;
  return length / WALK_M_PER_S;
}

Vec3 landing_point(Vec3 goal, Vec3 from, std::span<const Vec3> reports, const WorldView& world) {
  constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
  // The angle is measured from +z toward +x, which is why x below goes with sin and z with cos.
  // Swapping either would turn the first direction away from the aircraft.
  const float a = std::atan2(from.x - goal.x, from.z - goal.z);
  const float floor = world.water_level() + LANDING_FLOOR_M;
  std::optional<Vec3> kept;
  float kept_score = 0;
  for (int i = 0; i < 16; ++i) {
    const float b = a + static_cast<float>(i) * TWO_PI / 16.0f;
    // Folds the offset from the starting direction into 0 to pi, so that both sides cost alike:
    // step 12 is 270 degrees round and counts as a turn of 90.
    float m = std::fmod(b - a, TWO_PI);
    if (m < 0) m += TWO_PI;
    const float turn = std::min(m, TWO_PI - m);
    for (const float w : {45.0f, 60.0f, 75.0f}) {
      const float x = goal.x + std::sin(b) * w;
      const float z = goal.z + std::cos(b) * w;
      const auto h = landing_ground(world, x, z, floor);
      if (!h || !landing_ok(world, x, z, *h, floor)) continue;
      const Vec3 spot{x, *h, z};
      float near_reports = 0;
      for (const Vec3& p : reports) near_reports += std::max(0.0f, LANDING_REPORT_M - distance(p, spot));
      // Lowest wins. The 45 m and 75 m rings cost 7.5 more than the 60 m one, each step of 22.5
      // degrees costs about 15.7, and a report 70 m from the spot adds 3 * 10 = 30.
      const float score = std::fabs(w - 60.0f) * 0.5f + turn * 40.0f + 3.0f * near_reports;
      // The strict comparison keeps the earlier spot on equal scores.
      if (!kept || score < kept_score) {
        kept = spot;
        kept_score = score;
      }
    }
  }
  if (kept) return *kept;
  return Vec3{goal.x + std::sin(a) * 45.0f, goal.y, goal.z + std::cos(a) * 45.0f};
}

std::optional<Leg> air_leg(const TripQuery& query, const WorldView& world, AirMode mode) {
  if (avoided(query, TravelKind::Air)) return std::nullopt;
  const VehicleRecord* aircraft = nearest_reachable(query, world, rotor_filter);
  if (!aircraft) return std::nullopt;
  // Only a goal marked reachable gets a search for a landing spot; otherwise the leg aims at the
  // goal itself.
  const Vec3 target = query.goal.reachable != 0
                          ? landing_point(query.goal.position, aircraft->position, query.reports, world)
                          : query.goal.position;
  return Leg{.travel = TravelKind::Air,
             .vehicle = aircraft->row,
             .mode = mode,
             .target = target,
             .deadline = deadline_for(query, aircraft->position)};
}

std::optional<Trip> choose_legs(const TripQuery& query, const WorldView& world) {
  const Vec3 goal = query.goal.position;
  if (query.goal.reachable != 0) {
    if (world.nav_connected(query.start, goal, query.goal.radius) == Connected::No ||
        avoided(query, TravelKind::Ground))
      return not_walkable(query, world);
    if (!query.air_competes) return walk(query);
    const auto air = air_leg(query, world, AirMode::Rotor);
    if (!air) return walk(query);
    // The leg carries only the row, so the record is looked up again for the position the flight
    // time needs.
    const auto vehicle = std::find_if(query.vehicles.begin(), query.vehicles.end(),
                                      [&](const VehicleRecord& v) { return v.row == air->vehicle; });
    if (vehicle == query.vehicles.end()) return walk(query);
    const double on_ground = ground_seconds(query, goal, world);
    // An aircraft 40 m away and 1400 m from the goal gives 10 + 55 + 50 + 20 = 135 s, which beats
    // a walk longer than about 607 m. A tie goes to the ground.
    const double flying = WALK_S_PER_M * distance(query.start, vehicle->position) + FLIGHT_TAKEOFF_S +
                          distance(vehicle->position, goal) / FLIGHT_M_PER_S + FLIGHT_LAND_S;
    if (on_ground > flying) return then_walk(query, *air);
    return walk(query);
  }
  // A goal not marked reachable has no fallback on foot: it is a helicopter or airship, then a
  // plane, or no trip.
  if (const auto air = air_leg(query, world, AirMode::Rotor)) return then_walk(query, *air);
  // The air failure is tested again because air_leg returns nothing both for a recent failure and
  // for want of an aircraft, and only the second may go on to a plane.
  if (avoided(query, TravelKind::Air) || !(query.goal.radius >= PLANE_MIN_RADIUS_M)) return std::nullopt;
  const VehicleRecord* plane = nearest_reachable(query, world, plane_filter);
  if (!plane) return std::nullopt;
  return then_walk(query, Leg{.travel = TravelKind::Air,
                              .vehicle = plane->row,
                              .mode = AirMode::Plane,
                              .target = goal,
                              .deadline = deadline_for(query, plane->position)});
}

}  // namespace trip
