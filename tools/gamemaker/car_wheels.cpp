/*
 * Builds the wheel part of a car's script from one CarWheels value, walking the same four indices
 * three times. The first pass writes addTemplate lines without naming an owner, so they go to
 * whatever template the caller's text left active, which has to be the car. The later passes
 * create the steering bundles and the springs under the names already listed.
 */
#include "gamemaker/car_wheels.h"

#include <fmt/format.h>

namespace gamemaker {

std::string car_wheels(const CarWheels& w) {
  std::string s;
  for (size_t i = 0; i < 4; ++i) {
    s += fmt::format("ObjectTemplate.addTemplate {0}_{1}{2}\r\nObjectTemplate.setPosition {3}\r\n", w.car,
                     w.steers[i] ? "Steer" : "Wheel", w.names[i], w.at[i]);
  }
  for (size_t i = 0; i < 4; ++i) {
    if (!w.steers[i]) continue;
    // One lock_deg of 30 gives both -30/0/0 and 30/0/0. The wheel hangs at 0/0/0 because the car's
    // list already placed the bundle.
    s += fmt::format(
        "ObjectTemplate.create RotationalBundle {0}_Steer{1}\r\n"
        "ObjectTemplate.setMinRotation -{2}/0/0\r\n"
        "ObjectTemplate.setMaxRotation {2}/0/0\r\n"
        "ObjectTemplate.setMaxSpeed {3}/0/0\r\n"
        "ObjectTemplate.setAcceleration 150/0/0\r\n"
        "ObjectTemplate.setInputToYaw c_PIYaw\r\n"
        "ObjectTemplate.setAutomaticReset 1\r\n"
        "ObjectTemplate.addTemplate {0}_Wheel{1}\r\n"
        "ObjectTemplate.setPosition 0/0/0\r\n",
        w.car, w.names[i], w.lock_deg, w.turn_speed);
  }
  for (size_t i = 0; i < 4; ++i) {
    s += fmt::format(
        "ObjectTemplate.create Spring {0}_Wheel{1}\r\n"
        "ObjectTemplate.geometry {2}\r\n"
        "ObjectTemplate.setHasCollisionPhysics 1\r\n"
        "ObjectTemplate.setHasMobilePhysics 1\r\n"
        "ObjectTemplate.grip c_PGFEngineGrip\r\n"
        "ObjectTemplate.setStrength {3}\r\n"
        "ObjectTemplate.setDamping 4\r\n",
        w.car, w.names[i], w.geometry, w.strength);
  }
  return s;
}

}  // namespace gamemaker
