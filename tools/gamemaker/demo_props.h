// Loose props of the demo game that no level places; the tests make them with the object factory: a machine-gun
// tripod whose collision mesh has exactly four corners (its apex first, then its three feet), and two crates that
// are each hard to turn about one axis. Written the way mods write props (CRLF, mixed case, "set" forms beside
// plain ones).
#pragma once

#include <string_view>

#include "gamemaker/game_folder.h"
#include "gamemaker/mesh_writer.h"

namespace gamemaker {

inline constexpr std::string_view DEMO_TRIPOD = "MG34_Tripod";
inline constexpr float DEMO_TRIPOD_APEX_M = 0.6f;    // the apex above the origin
inline constexpr float DEMO_TRIPOD_FEET_M = 0.4f;    // the feet below the origin
inline constexpr float DEMO_TRIPOD_SPREAD_M = 0.6f;  // each foot's distance from below the apex

// The wooden crate's mesh and mass with "inertiaModifier" 8/1/1 (stiff about its x axis) and 1/1/8 (about its z axis).
inline constexpr std::string_view DEMO_CRATE_STIFF_X = "Crate_Wood_StiffX";
inline constexpr std::string_view DEMO_CRATE_STIFF_Z = "Crate_Wood_StiffZ";

// Adds the props' meshes to standardmesh.rfa and their templates to objects.rfa; called after the crate's writer
// (the stiff crates use its mesh).
void add_demo_props(ModLayout& mod);

}  // namespace gamemaker
