// The air wing's selections, in the order the wing tests an aircraft.
#include "bots/plans/wing.h"

#include <algorithm>

namespace think {

namespace {

// A plane under no thrust over dry terrain more than 8 m up is in the air; without terrain it is not known to be.
bool flying_plane(const bots::VehicleRecord& v, const bots::WorldView& world) {
  if (v.kind != bots::VehicleKind::Plane || v.thrust != 0 || v.on_water != 0) return false;
  const float ground = world.ground(v.position.x, v.position.z);
  return ground != -bots::MAX_FLOAT && v.position.y - ground > AIRBORNE_M;
}

}  // namespace

bool wing_eligible(const bots::VehicleRecord& v, const bots::WorldView& world,
                   const std::set<uint64_t>& trip_vehicles, const std::set<uint64_t>& plan_vehicles,
                   const team::Claims& pilots) {
  if (v.kind == bots::VehicleKind::Helicopter) {
    if (v.open_seats.size() > TRANSPORT_SEATS && v.health > WING_HEALTH) return false;
  } else if (v.kind != bots::VehicleKind::Plane) {
    return false;
  }
  if (v.view_byte != 0 || flying_plane(v, world)) return false;
  if (!bots::driver_seat_open(v) || !(v.health > WING_HEALTH)) return false;
  return !trip_vehicles.contains(v.row) && !plan_vehicles.contains(v.row) && !pilots.contains(v.row);
}

void wing_candidates(std::span<const bots::VehicleRecord> vehicles, const bots::WorldView& world,
                     const std::set<uint64_t>& trip_vehicles, const std::set<uint64_t>& plan_vehicles,
                     const team::Claims& pilots, std::vector<const bots::VehicleRecord*>& out) {
  out.clear();
  for (const bots::VehicleRecord& v : vehicles)
    if (wing_eligible(v, world, trip_vehicles, plan_vehicles, pilots)) out.push_back(&v);
  // The pointers run in list order, so they break ties of equal rows the way the list has them.
  std::sort(out.begin(), out.end(), [](const bots::VehicleRecord* a, const bots::VehicleRecord* b) {
    return a->row != b->row ? a->row < b->row : a < b;
  });
}

std::strong_ordering nearer_unit(const bots::VehicleRecord& vehicle, const bots::Mate& a, const bots::Mate& b) {
  const int32_t ka = split::total_key(split::ground_distance(vehicle.position, a.position));
  const int32_t kb = split::total_key(split::ground_distance(vehicle.position, b.position));
  if (ka != kb) return ka <=> kb;
  return a.player <=> b.player;
}

}  // namespace think
