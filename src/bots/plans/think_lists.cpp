// Team think's small lists. Cells, mates and reports are at most a few hundred entries: linear scans.
#include "bots/plans/think_lists.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bots/plans/split_keys.h"

namespace think {

// Reduces presence cells, reports, vehicle records and trips to flat lists the caller owns, and
// turns a float into a whole number for printing. Only the heat list does real arithmetic:
// cell_centre places each cell at y 0, the distance tests use that point, and the ground height is
// filled in last for cells that pass. Nothing is kept between calls, so the functions can run in
// any order.
Vec3 cell_centre(Cell cell) {
  // In doubles: 32 (cx + 0.5) for the extreme cells lies outside the 32-bit integers.
  return Vec3{static_cast<float>(CELL_M * (static_cast<double>(cell.cx) + 0.5)), 0,
              static_cast<float>(CELL_M * (static_cast<double>(cell.cz) + 0.5))};
}

void heat_points(const Cells& cells, Vec3 centre, std::span<const bots::Mate> mates, const bots::WorldView& world,
                 std::vector<HeatPoint>& out) {
  out.clear();
  for (const auto& [cell, w] : cells) {
    const float sum = w.w1 + w.w2;
    Vec3 at = cell_centre(cell);
    // Both tests are negated so that a NaN sum or distance skips the cell.
    if (!(sum > HEAT_WEIGHT) || !(split::ground_distance(at, centre) < HEAT_RANGE_M)) continue;
    const auto near = std::count_if(mates.begin(), mates.end(), [&](const bots::Mate& mate) {
      return split::ground_distance(mate.position, at) < HEAT_CROWD_M;
    });
    at.y = world.ground(at.x, at.z);
    // Crowding stops counting at four mates. With two near and weights summing to 0.4 the result
    // is (0.5 + 0.2) * 0.4 = 0.28; with none near the cell still gets 0.2 * 0.4 = 0.08.
    out.push_back({.weight = (std::min(static_cast<float>(near) * 0.25f, 1.0f) + 0.2f) * sum, .point = at});
  }
}

void recent_report_points(std::span<const bots::Contact> reports, double now, double report_s,
                          std::vector<Vec3>& out) {
  out.clear();
  for (const bots::Contact& report : reports)
    if (report_s > now - report.time) out.push_back(report.position);
}

void forget_given_up(std::vector<squad::Avoid>& avoid, uint64_t flag) {
  std::erase_if(avoid, [&](const squad::Avoid& entry) { return entry.flag == flag; });
}

void copy_vehicles(std::span<const bots::VehicleRecord> vehicles, std::vector<bots::VehicleRecord>& out) {
  out.assign(vehicles.begin(), vehicles.end());
}

void leg_heads(const trip::Trip& trip, std::vector<trip::LegKind>& out) {
  out.clear();
  for (const trip::Leg& leg : trip.legs) out.push_back(trip::kind_of(leg));
}

int32_t whole_metres(float metres) {
  if (std::isnan(metres)) return 0;
  constexpr float top = 2147483648.0f;  // 2^31: every float at or above it saturates
  // Casting a float outside the int32_t range is undefined behaviour, so both ends must be caught
  // before the cast below.
  if (metres >= top) return std::numeric_limits<int32_t>::max();
  if (metres <= -top) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(metres);
}

}  // namespace think
