// The seats of a vehicle, read from the shape of its template tree: every PlayerControlObject node is a seat (the
// root is seat 0, the driver), its EntryPoint nodes are where soldiers get in, and its own SeatObject says where
// the seated soldier sits and in which pose. Reading never fails: what is missing takes its default. Also the
// empty seat state of a new vehicle.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/create/property_value.h"
#include "sim/create/tree_transform.h"
#include "sim/rows.h"
#include "sim/seats.h"

namespace create {

// A SeatObject found by the walk of one seat's subtree.
struct SeatObjectPart {
  const TemplateNode* node = nullptr;  // into the tree being read; lives as long as it
  sim::Vec3 position{};
  std::optional<sim::SeatAnimation> animation;
};

// A PlayerControlObject nested in a seat's subtree: a seat of its own.
struct NestedSeat {
  const TemplateNode* node = nullptr;  // into the tree being read; lives as long as it
  Transform frame;
};

// What the walk of one seat's subtree collects, each list depth first, parents before children.
struct SeatParts {
  std::vector<sim::SeatEntryPoint> entry_points;
  std::vector<SeatObjectPart> seat_objects;
  std::vector<NestedSeat> nested;  // not entered by the walk
};

// Appends the seat of `node` at `frame`, then those of its nested PlayerControlObjects, depth first.
void read_seat_templates(const TemplateNode& node, const Transform& frame, std::vector<sim::SeatTemplate>& out);

// The seats of a vehicle's tree: empty unless the root is a PlayerControlObject (ASCII case ignored).
std::vector<sim::SeatTemplate> vehicle_seats(const TemplateNode& root);

// Walks the children of `node` (placed at `frame`) into `parts`.
void collect_seat_parts(const TemplateNode& node, const Transform& frame, SeatParts& parts);

// The node's own SeatObject among the seat objects under it (depth first, nested PlayerControlObjects not
// entered): its index there, or none when the node has no seat of its own.
std::optional<size_t> own_seat_index(const TemplateNode& node);

// A Text property trimmed of white space (case kept); `fallback` for anything else.
std::string string_property(const TemplateNode& node, std::string_view name, std::string_view fallback);

// The seat state of a new vehicle: its seats, and one empty occupant slot per seat. Every other seat field of the
// vehicle (the vehicle it sits in, its seat link, requests) starts empty.
struct VehicleSeats {
  std::vector<sim::SeatTemplate> seats;
  std::vector<std::optional<sim::ObjectRow>> occupants;  // soldier row per seat
};
VehicleSeats init_vehicle_seats(std::vector<sim::SeatTemplate> seats);

}  // namespace create
