// The bridge between a vehicle's engines and its contact parts: which engine drives each wheel or track, the
// hand-off of the grip's demands to the engines' load, the vehicles' contact step of the tick, and the three
// read-only questions the bots ask of a vehicle (its class, its thrust split and its lift sign).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/rows.h"
#include "physics/contact_pass.h"
#include "sim/control_object.h"

namespace craft {

// The drive of the first engine in list order; DriveKind::None without engines.
sim::DriveInfo default_drive(const sim::Craft& craft);
// With two or more engines every bound part takes the drive of the first engine up its parent links.
sim::DriveInfo part_contact(sim::Mover& mover);
void deliver_wheel_demands(std::vector<sim::CraftPart>& parts, const std::vector<contact::WheelDemand>& demands);
// After the contact pass: the grip and springs of every free body the pass did not finish.
void contact_tick(base::Table<sim::ControlObject, sim::ControlObjectTag>& objects, float dt);
// The same with a kept list for the demands of each body.
void contact_tick(base::Table<sim::ControlObject, sim::ControlObjectTag>& objects, float dt,
                  std::vector<contact::WheelDemand>& demands);

// VehicleKind is declared with the craft records (sim/craft.h), which the bots' views carry.
std::string_view name(VehicleKind kind);

struct ThrustSplit {
  float vertical = 0;
  float horizontal = 0;
};
// The bots ask these every step: each poses the craft at rest into `poses`, a list the caller keeps and that is
// refilled, so a question asked again allocates nothing.
ThrustSplit thrust_split(const sim::ControlObject& vehicle, std::vector<PartPose>& poses);
VehicleKind vehicle_class(const sim::ControlObject& vehicle, std::vector<PartPose>& poses);
float lift_throttle_sign(const sim::ControlObject& vehicle, VehicleKind kind, std::vector<PartPose>& poses);

}  // namespace craft
