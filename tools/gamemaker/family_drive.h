// The drive trains of the base game's family of land vehicles, written as mods write them: an engine of its type
// turned by the throttle, a steering bundle on the yaw below it holding the front pair, and four sprung wheels or
// track runs that the engine drives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gamemaker/mesh_writer.h"

namespace gamemaker {

enum class FamilyDrive : uint8_t { None, Tracks, Wheels };

// Each wheel's or track run's mesh, one box in its own frame [m].
inline constexpr Box FAMILY_TRACK_BOX{{-0.3f, -0.4f, -1.0f}, {0.3f, 0.4f, 1.0f}};
inline constexpr Box FAMILY_WHEEL_BOX{{-0.12f, -0.4f, -0.4f}, {0.12f, 0.4f, 0.4f}};

// The tanks run on tracks, the Kubelwagen and the jeep on wheels; the rest of the family (the numbered vehicles)
// has no drive train.
FamilyDrive family_drive(std::string_view vehicle);
const Box& family_wheel_box(FamilyDrive drive);

// The templates "<vehicle>Engine" (with its steering bundle "<vehicle>Steering") and "<vehicle>Wheel1" to 4 of a
// vehicle with a drive train, and the geometry template "<vehicle>Wheel_m" naming the file "<vehicle>_wheel".
std::string family_drive_train(std::string_view vehicle, FamilyDrive drive);

// The jeep's weight, set in its objects script: a mod that replaces that script (as the demo mod's heavier jeep
// does) gives its own, where the others' weights, reopened in scripts of their own, would override it.
inline constexpr int FAMILY_JEEP_MASS_KG = 1100;

}  // namespace gamemaker
