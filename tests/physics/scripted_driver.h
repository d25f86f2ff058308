// A scripted driver for the demo's ground vehicles, made by the object factory on the contact demo: one tick with a
// throttle and a yaw input, the body a vehicle row moves by, and its heading on the ground plane.
#pragma once

#include <cmath>
#include <vector>

#include "replica/capture.h"
#include "support/contact_demo.h"

namespace drive_test {

inline constexpr float FLAT_X = 1000, FLAT_Z = 1000;  // flat ground where the vehicles are driven

inline sim::Vec3 forward(const sim::BodyState& b) { return {b.orientation[6], b.orientation[7], b.orientation[8]}; }
inline float heading_deg(const sim::BodyState& b) {
  const sim::Vec3 f = forward(b);
  return std::atan2(f.x, f.z) * 57.29578f;
}

class ScriptedDriver : public sim::testing::ContactDemo {
 protected:
  // One tick with the driver's throttle and yaw inputs.
  void drive(sim::PlayerRow p, float throttle, float yaw) {
    std::vector<sim::ControlInput> in{{.input = 3, .value = throttle}, {.input = 0, .value = yaw}};
    replica::apply_inputs(sim(), p.value, in);
    sim::tick(sim());
  }
  const sim::BodyState& body(sim::ObjectRow row) { return sim().control_objects[row].mover.body; }
};

}  // namespace drive_test
