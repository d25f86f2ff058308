// The seats and the sonar of a vehicle, read from the shape of its template tree: every PlayerControlObject node
// is a seat (the root is seat 0, the driver; nested ones follow depth first), with the entry points, seat object
// and exit values found below it; the first SonarObject of the tree is the vehicle's sonar. Positions are in the
// vehicle's frame. Nothing fails: a missing value takes its default.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "sim/body.h"
#include "sim/control_object.h"
#include "sim/create/property_value.h"
#include "sim/seats.h"

namespace create {

// Appends the seat of `node` placed at `frame`, then those of its nested PlayerControlObject nodes.
void read_seat_templates(const TemplateNode& node, const sim::Frame& frame, std::vector<sim::SeatDef>& out);

// The seats of a vehicle's tree: none unless the root's kind is PlayerControlObject (ASCII case ignored).
std::vector<sim::SeatDef> vehicle_seats(const TemplateNode& root);

// The first SonarObject below `node` (depth first, parent before children), placed from `frame`.
std::optional<sim::SonarTemplate> find_sonar(const TemplateNode& node, const sim::Frame& frame);

// A Number other than 0 (not a number counts), or the text true or c_true in any letter case.
bool bool_property(const TemplateNode& node, std::string_view name);

}  // namespace create
