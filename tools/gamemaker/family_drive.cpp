// The family's drive trains. The engine sits 0.4 m above the vehicle's origin (its objects script places it); the
// wheels hang 0.25 m below it, so that they stand 0.25 m into the ground under a vehicle placed on it and lift
// its hull off the ground on their springs.
#include "gamemaker/family_drive.h"

#include <fmt/format.h>

#include "base/unicode.h"

namespace gamemaker {

namespace {

struct DriveTrain {
  std::string_view engine;  // the engine's type and output
  float wheel_x_m;          // each wheel's offset to the side
  float axle_z_m;           // each axle's offset fore and aft
  int strength;             // each spring's
};

// Tracks: a heavy engine of three gears, every track run driven by it.
constexpr std::string_view TANK_ENGINE =
    "ObjectTemplate.setEngineType c_ETTank\r\n"
    "ObjectTemplate.setMinRotation 0/0/-1\r\n"
    "ObjectTemplate.setMaxRotation 0/0/1\r\n"
    "ObjectTemplate.setMaxSpeed 0/0/1\r\n"
    "ObjectTemplate.setAcceleration 0/0/1.5\r\n"
    "ObjectTemplate.setInputToRoll c_PIThrottle\r\n"
    "ObjectTemplate.setAutomaticReset 1\r\n"
    "ObjectTemplate.setTorque 120\r\n"
    "ObjectTemplate.setNumberOfGears 3\r\n"
    "ObjectTemplate.setDifferential 4\r\n";

// Wheels: a light car engine driving all four; with only the rear pair driven and the front pair rolling freely
// the car's rear slides out under full throttle above 10 m/s.
constexpr std::string_view CAR_ENGINE =
    "ObjectTemplate.setEngineType c_ETCar\r\n"
    "ObjectTemplate.setMinRotation 0/0/-1\r\n"
    "ObjectTemplate.setMaxRotation 2000/0/1\r\n"
    "ObjectTemplate.setMaxSpeed 0/0/1\r\n"
    "ObjectTemplate.setAcceleration 0/0/2\r\n"
    "ObjectTemplate.setInputToRoll c_PIThrottle\r\n"
    "ObjectTemplate.setAutomaticReset 1\r\n"
    "ObjectTemplate.setTorque 40\r\n"
    "ObjectTemplate.setNumberOfGears 4\r\n"
    "ObjectTemplate.setDifferential 6\r\n"
    "ObjectTemplate.setGearUp 0.8\r\n"
    "ObjectTemplate.setGearDown 0.25\r\n";

constexpr DriveTrain TRACKS{TANK_ENGINE, 1.0f, 1.6f, 20};
constexpr DriveTrain WHEELS{CAR_ENGINE, 0.75f, 1.3f, 30};

}  // namespace

FamilyDrive family_drive(std::string_view vehicle) {
  for (std::string_view tank : {"Sherman", "T34", "Tiger", "M10"}) {
    if (vehicle == tank) return FamilyDrive::Tracks;
  }
  return vehicle == "Kubelwagen" || vehicle == "Jeep" ? FamilyDrive::Wheels : FamilyDrive::None;
}

const Box& family_wheel_box(FamilyDrive drive) {
  return drive == FamilyDrive::Tracks ? FAMILY_TRACK_BOX : FAMILY_WHEEL_BOX;
}

std::string family_drive_train(std::string_view vehicle, FamilyDrive drive) {
  if (drive == FamilyDrive::None) return {};
  const DriveTrain& t = drive == FamilyDrive::Tracks ? TRACKS : WHEELS;
  std::string s = fmt::format(
      "rem --- drive train: the engine on the throttle, the front axle on the yaw ---\r\n"
      "ObjectTemplate.create Engine {0}Engine\r\n"
      "ObjectTemplate.setMaxRpm 3000\r\n"
      "{1}"
      "ObjectTemplate.addTemplate {0}Steering\r\n"
      "ObjectTemplate.setPosition 0/-0.25/{2}\r\n"
      "ObjectTemplate.addTemplate {0}Wheel3\r\n"
      "ObjectTemplate.setPosition -{3}/-0.25/-{2}\r\n"
      "ObjectTemplate.addTemplate {0}Wheel4\r\n"
      "ObjectTemplate.setPosition {3}/-0.25/-{2}\r\n"
      "\r\n"
      "ObjectTemplate.create RotationalBundle {0}Steering\r\n"
      "ObjectTemplate.setMinRotation -30/0/0\r\n"
      "ObjectTemplate.setMaxRotation 30/0/0\r\n"
      "ObjectTemplate.setMaxSpeed 60/0/0\r\n"
      "ObjectTemplate.setAcceleration 600/0/0\r\n"
      "ObjectTemplate.setInputToYaw c_PIYaw\r\n"
      "ObjectTemplate.setAutomaticReset 1\r\n"
      "ObjectTemplate.addTemplate {0}Wheel1\r\n"
      "ObjectTemplate.setPosition -{3}/0/0\r\n"
      "ObjectTemplate.addTemplate {0}Wheel2\r\n"
      "ObjectTemplate.setPosition {3}/0/0\r\n"
      "\r\n",
      vehicle, t.engine, t.axle_z_m, t.wheel_x_m);
  for (int w = 1; w <= 4; ++w) {
    s += fmt::format(
        "ObjectTemplate.create Spring {0}Wheel{1}\r\n"
        "ObjectTemplate.geometry {0}Wheel_m\r\n"
        "ObjectTemplate.setHasCollisionPhysics 1\r\n"
        "ObjectTemplate.setHasMobilePhysics 1\r\n"
        "ObjectTemplate.grip c_PGFEngineGrip\r\n"
        "ObjectTemplate.setStrength {2}\r\n"
        "ObjectTemplate.setDamping 4\r\n",
        vehicle, w, t.strength);
  }
  s += fmt::format("GeometryTemplate.create StandardMesh {0}Wheel_m\r\nGeometryTemplate.file {1}_wheel\r\n", vehicle,
                   base::ascii_lower(vehicle));
  return s;
}

}  // namespace gamemaker
