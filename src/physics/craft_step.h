// The vehicle step: each tick the seats' inputs turn the craft's bundles, run its engines, gear and cameras
// (`prepare`), and its engines, wings and floats push the body (`forces`). Part poses place every part in the
// world or in the vehicle's frame. A zero or non-finite divisor in any of these formulas makes its term 0, so no
// template value can leave a non-finite output, load, rpm share, heat or regulator pitch behind.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/body.h"
#include "sim/craft.h"

namespace world {
class Ground;
}

namespace craft {

// The ground height under a point, as the vehicle step asks it: the level's ground always answers; a probe
// without ground answers nothing.
struct GroundProbe {
  const world::Ground* ground = nullptr;
  std::optional<float> height(float x, float z) const;
};

// PartPose and GearSurvey are declared with the craft (sim/craft.h), which keeps lists of them.

std::vector<PartPose> part_poses(const std::vector<sim::CraftPart>& parts, const sim::Mat3& base_rotation,
                                 sim::Vec3 base_position, bool rotate_engines, bool rotate_cameras);
// The same into a kept list, refilled.
void part_poses(const std::vector<sim::CraftPart>& parts, const sim::Mat3& base_rotation, sim::Vec3 base_position,
                bool rotate_engines, bool rotate_cameras, std::vector<PartPose>& poses);

std::vector<GearSurvey> gear_survey(const sim::Craft& craft, const std::vector<PartPose>& poses,
                                    const GroundProbe& probe);
// The same into `out` (cleared first).
void gear_survey(const sim::Craft& craft, const std::vector<PartPose>& poses, const GroundProbe& probe,
                 std::vector<GearSurvey>& out);

// One axis (0 yaw, 1 pitch, 2 roll) of a bundle toward its command.
void advance_axis(sim::RotationalBundle& bundle, size_t axis, float dt);

// The bundles, engines, landing gear and cameras from the seats' inputs; changes only running values.
void prepare(sim::Craft& craft, const sim::BodyState& body, float dt, const GroundProbe& probe);

// Thrust, lift and buoyancy as accelerations on the body (only while it is awake), the engines' load, the wing
// regulators and the craft's force list.
void forces(sim::Craft& craft, sim::BodyState& body, const GroundProbe& probe);

// One demand on an engine along its axis; the contact step of wheeled engines uses it too.
void engine_load(sim::EnginePart& engine, sim::Vec3 demand, sim::Vec3 axis);

// The gear ratio and the torque of an engine's present gear and output, from the shared curves.
float gear_ratio(const sim::EnginePart& engine);
float torque_share(const sim::EnginePart& engine);

// numerator / divisor, or 0 when the divisor is 0 or either is not finite, or the quotient is not.
float ratio(float numerator, float divisor);

}  // namespace craft
