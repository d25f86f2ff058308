// The four wheels of a car as its physics file lists them, after the car's own lines: each wheel's place under the
// hull, the front pair each in a steering bundle that the driver's c_PIYaw turns, and the sprung wheels with engine
// grip.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace gamemaker {

struct CarWheels {
  std::string_view car;                 // the templates are named "<car>_Wheel<name>" and "<car>_Steer<name>"
  std::array<std::string_view, 4> names;
  std::array<bool, 4> steers;           // the wheel hangs in a steering bundle
  std::array<std::string_view, 4> at;   // its place under the hull
  int lock_deg = 30;                    // the bundle's turn each way
  int turn_speed = 60;                  // and how fast it turns
  std::string_view geometry;
  int strength = 20;                    // the wheel's spring
};

std::string car_wheels(const CarWheels& wheels);

}  // namespace gamemaker
