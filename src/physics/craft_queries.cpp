// The bots' three questions of a vehicle, from its template values only: its class, the torque of its thrust
// engines split into vertical and horizontal, and which way the throttle drives a plane's vertical engines.
#include <cmath>

#include "physics/craft_drive.h"
#include "physics/craft_step.h"

namespace craft {
namespace {

// Answers questions about a vehicle from its parts posed at the origin with no body rotation, so
// its attitude in the world does not matter. The class rests on thrust_split, which sorts engine
// torque by the direction of the thrust axis, and the lift sign rests on the class its caller
// passes in. The questions change only the caller's pose list, which each posing refills, so poses
// from an earlier question must not be kept.
constexpr float VERTICAL_Y = 0.7f;
constexpr uint64_t THROTTLE_INPUT = 3;

bool thrust_engine(const sim::EnginePart& e) {
  return (e.engine_type & sim::ENGINE_THRUST) && !(e.engine_type & sim::ENGINE_WATER);
}

// The y component of the z axis of a part's surface rotation.
float thrust_axis_y(const PartPose& pose) { return pose.surface[7]; }

bool has_engine_bit(const sim::Craft& c, uint32_t bit) {
  for (const sim::CraftPart& p : c.parts) {
    if (const sim::EnginePart* e = sim::engine_of(p); e && (e->engine_type & bit)) return true;
  }
  return false;
}

// Both conditions must hold on the same part; a tall hull with no minimum lift does not count.
bool airship_float(const sim::Craft& c) {
  for (const sim::CraftPart& p : c.parts) {
    const auto* f = std::get_if<sim::FloatingBundlePart>(&p.data);
    if (f && f->hull_height > 1000 && f->float_min_lift > 0) return true;
  }
  return false;
}

}  // namespace

std::string_view name(VehicleKind kind) {
  switch (kind) {
    case VehicleKind::Fixed: return "Fixed";
    case VehicleKind::Plane: return "Plane";
    case VehicleKind::Helicopter: return "Helicopter";
    case VehicleKind::Airship: return "Airship";
    case VehicleKind::Ship: return "Ship";
    case VehicleKind::Submarine: return "Submarine";
    case VehicleKind::Tank: return "Tank";
    case VehicleKind::Car: return "Car";
    case VehicleKind::Walker: return "Walker";
    case VehicleKind::Other: return "Other";
  }
  return "?";
}

ThrustSplit thrust_split(const sim::ControlObject& vehicle, std::vector<PartPose>& poses) {
  const sim::Craft& c = vehicle.mover.craft;
  // Engines are posed unturned, so their own bundle angles do not count, though the angles of
  // other bundles they hang from do.
  part_poses(c.parts, sim::IDENTITY3, sim::Vec3{}, false, true, poses);
  ThrustSplit split;
  for (size_t i = 0; i < c.parts.size() && i < poses.size(); ++i) {
    const sim::EnginePart* e = sim::engine_of(c.parts[i]);
    if (!e || !thrust_engine(*e)) continue;
    (std::fabs(thrust_axis_y(poses[i])) > VERTICAL_Y ? split.vertical : split.horizontal) += e->torque;
  }
  return split;
}

// The tests run from special to general and the first match wins, so their order matters: a walker
// is settled before its tracks or wheels could make it a tank or car.
VehicleKind vehicle_class(const sim::ControlObject& vehicle, std::vector<PartPose>& poses) {
  const sim::Mover& m = vehicle.mover;
  if (m.fixed) return VehicleKind::Fixed;
  size_t legs = 0;
  for (const sim::MoverPart& p : m.parts) legs += p.moving_part && !p.immersing && !p.spring ? 1 : 0;
  size_t bundles = 0;
  for (const sim::CraftPart& p : m.craft.parts) bundles += p.bundle ? 1 : 0;
  if (legs >= 6 && bundles >= 22 && has_engine_bit(m.craft, sim::ENGINE_WHEELS | sim::ENGINE_TRACKS)) {
    return VehicleKind::Walker;
  }
  const ThrustSplit split = thrust_split(vehicle, poses);
  // Written as a negation so that a NaN sum is also taken as no thrust.
  if (!(split.vertical + split.horizontal > 0)) {
    if (has_engine_bit(m.craft, sim::ENGINE_TRACKS)) return VehicleKind::Tank;
    if (has_engine_bit(m.craft, sim::ENGINE_WHEELS)) return VehicleKind::Car;
    if (has_engine_bit(m.craft, sim::ENGINE_WATER)) {
      return vehicle.submarine ? VehicleKind::Submarine : VehicleKind::Ship;
    }
    return VehicleKind::Other;
  }
  // Vertical 100 against horizontal 20 is a helicopter, as 25 > 20. Against 30 it is not, and
  // becomes an airship if it has the float, as 500 > 30, or else a plane.
  if (split.vertical * 0.25f > split.horizontal) return VehicleKind::Helicopter;
  if (airship_float(m.craft) && split.vertical * 5.0f > split.horizontal) return VehicleKind::Airship;
  return VehicleKind::Plane;
}

float lift_throttle_sign(const sim::ControlObject& vehicle, VehicleKind kind, std::vector<PartPose>& poses) {
  const sim::Craft& c = vehicle.mover.craft;
  if (kind != VehicleKind::Plane || airship_float(c)) return 0;
  part_poses(c.parts, sim::IDENTITY3, sim::Vec3{}, false, true, poses);
  float sum = 0;
  for (size_t i = 0; i < c.parts.size() && i < poses.size(); ++i) {
    const sim::EnginePart* e = sim::engine_of(c.parts[i]);
    const std::optional<sim::RotationalBundle>& b = c.parts[i].bundle;
    // Only engines with a bundle can vote, as the sign comes from the bundle's acceleration on the
    // throttle axis.
    if (!e || !b || !thrust_engine(*e) || !(std::fabs(thrust_axis_y(poses[i])) > VERTICAL_Y)) continue;
    for (size_t axis = 0; axis < 3; ++axis) {
      const float acc = axis == 0 ? b->acceleration.x : axis == 1 ? b->acceleration.y : b->acceleration.z;
      if (b->input_axis[axis] != THROTTLE_INPUT || acc == 0) continue;
      if (std::isnan(acc)) return acc;
      // Each vote weighs as much as the engine's torque: 100 with positive and 60 with negative
      // acceleration sum to 40, so the sign is 1.
      sum += std::copysign(e->torque, acc);
    }
  }
  // Needed because copysign would turn a zero sum, from no votes or balanced ones, into 1 or -1.
  if (sum == 0) return 0;
  return std::copysign(1.0f, sum);
}

}  // namespace craft
