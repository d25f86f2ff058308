// The demo vehicles' physics, each in a script of its own that runs after the vehicle's objects script and
// reopens its templates with "ObjectTemplate.active": the jeep's car engine and steering, the tank's tracks
// engine, turret and gunner's camera, the boat's ship engine and the float in its hull, the plane's propeller,
// wings and landing gear. Written the way mods write them: CRLF, "setX" beside "X", inputs bound by their
// "c_PI..." names and by number, engine types by name and by number.
#pragma once

#include <string_view>

#include "gamemaker/game_folder.h"

namespace gamemaker {

inline constexpr std::string_view DEMO_PLANE_PROPELLER = "Spitfire_Propeller";
inline constexpr std::string_view DEMO_BOAT_HULL_FLOAT = "PTBoat_HullFloat";
inline constexpr float DEMO_BOAT_HULL_HEIGHT = 1.0f;  // the hull float's "hullHeight" [m]

// Appends the four physics scripts to the objects archive's files.
void add_demo_vehicle_physics(std::vector<RfaFile>& objects);

}  // namespace gamemaker
