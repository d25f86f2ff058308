// The demo level's world as its scripts describe it: the terrain script (a PatchTerrain geometry template naming
// the heightmap and material map of level_ground.h), object templates whose trees hold children, a supply
// compound per side that carries an object spawner two levels down, the buildings placed as static objects, and
// the object spawners of both teams tied to the level's control points by object spawner id.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "gamemaker/game_folder.h"
#include "gamemaker/level_ground.h"
#include "gamemaker/rfa_writer.h"
#include "gamemaker/scripts_writer.h"

namespace gamemaker {

// The demo level's ground: 2048 m with 4 m cells, the combat area of its init script.
inline constexpr DemoTerrain DEMO_LEVEL_TERRAIN{.world_size = 2048, .res = 512, .material_size = 256};

// Where the scripts put something: y is the height of the demo ground at (x, z), written to 1 cm.
struct DemoPlacement {
  std::string_view template_name;
  double x_m = 0;
  double z_m = 0;
  double yaw_deg = 0;
};

// The buildings of StaticObjects/Buildings.con, in script order.
inline constexpr DemoPlacement DEMO_BUILDINGS[] = {
    {"Farmhouse", 1040, 1060, 30},
    {"Farmhouse", 990, 1090, -60},
    {"Allied_Depot_Compound", 260, 300, 90},
    {"Axis_Depot_Compound", 1740, 1700, -90},
};

// A placed object spawner of Conquest/ObjectSpawns.con.
struct DemoSpawner {
  DemoPlacement at;
  std::string_view name;              // its "setName"
  int64_t osid = 0;                   // its "setOSId"; control point n of the level has objectSpawnerId n
  std::optional<uint32_t> team_line;  // its "team" line ("object.team n"), when it has one
};

inline constexpr DemoSpawner DEMO_SPAWNERS[] = {
    {{"Demo_Tanks_Base1", 230, 200, 45}, "Base1_Tanks", 1, 1},
    {{"Demo_Tanks_Base2", 1770, 1800, -135}, "Base2_Tanks", 2, std::nullopt},  // team from its control point
    {{"Demo_Jeeps_Village", 1050, 1000, 0}, "Village_Jeeps", 3, std::nullopt},  // that point has no team
};

// The level's scripts of the world, named by their paths below "bf1942/levels/<level>/": Init/Terrain.con,
// Conquest/ObjectSpawnTemplates.con, Conquest/ObjectSpawns.con and StaticObjects/Buildings.con.
std::vector<RfaFile> level_world_scripts(std::string_view level, const DemoTerrain& terrain);

// The object scripts of the buildings and compounds, below "objects/buildings/".
std::vector<RfaFile> level_world_object_scripts();

// Adds the world to the level's archive "bf1942/levels/<level>.rfa" of the base mod `base`: the scripts above
// and the ground files of level_ground_files, below "bf1942/levels/<level>/", and runs of the scripts from the
// level's Init.con and Conquest.con (at their ends) and StaticObjects.con (at its start, so that the level's own
// objects stay the last placed); these are made when missing. The object scripts go into objects.rfa.
void add_level_world(ModLayout& base, std::string_view level, const DemoTerrain& terrain);

}  // namespace gamemaker
