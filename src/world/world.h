// The loaded level world: the terrain with its ground queries, the static objects, the object spawners and the
// active combat area. Filled once by world::load, then only read (by any thread). `heightmap` always holds
// `res` × `res` samples and `material_map`, when present, at least `material_size`² bytes; a loaded World's
// `world_size` is a finite number at least `res`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "con-game/templates.h"
#include "world/ground.h"
#include "world/level_objects.h"

namespace world {

// A number the world reads that is not finite (nan, inf, or beyond the range of a double): the field takes the
// value it has when nothing readable is there (its default, or the object or area left out), and this notes it.
struct ValueNote {
  con::Location location;  // of the create of the template or object that holds it; empty for a setting
  std::string what;        // the template or object name and the property, or the setting's name
  std::string value;       // as written

  // "{path}:{line}: {what} {value} is not a finite number" (without the location for a setting).
  std::string text() const;
};

struct World final : Ground, GroundCast {
  std::string level;            // the level name as passed to world::load
  std::string terrain_file;     // the terrain template's "file", '\' replaced by '/'; the heightmap is this + ".raw"
  std::string tex_base_name;    // '\' replaced by '/'; empty when not set
  std::string detail_tex_name;  // likewise
  double tex_offset_x = 0;
  double tex_offset_y = 0;

  // Terrain. A default World is a flat one-sample ground, so that every query answers.
  double world_size = 2048;       // side of the level [m]; the height grid's cell is world_size / res
  double y_scale = 1;             // vertical scale of the height samples
  double water_level = 0;         // height of the water surface [m]
  double sea_floor_level = 5;     // height reported where the interpolated height is exactly 0 [m]
  std::vector<uint16_t> heightmap = {0};  // res × res samples, row-major: row r (along z) then column c (along x)
  uint64_t res = 1;                       // samples per side [>= 1]
  uint64_t material_size = 0;             // material cells per side [>= 1 when material_map is present]
  std::optional<std::vector<uint8_t>> material_map;  // row-major like the heightmap; low 4 bits = material index

  std::vector<StaticObject> static_objects;  // in placement order
  std::vector<Spawner> spawners;             // placed ones and those carried by placed objects, in script order
  std::optional<CombatArea> combat_area;     // none when the level sets none (or not four numbers)
  std::vector<ValueNote> value_notes;        // numbers read as unreadable for not being finite, in a fixed order
  uint64_t spawners_cut = 0;                 // spawners past MAX_LEVEL_SPAWNERS, left out of `spawners`
  uint64_t tree_nodes_cut = 0;               // template-tree nodes the node cap kept out of the spawner walks

  HeightNormal height_normal(float x, float z) const override;
  std::optional<TerrainHit> segment_hit(base::Vec3f start, base::Vec3f delta) const override;
  uint8_t material_at(float x, float z) const override;
  float water_level_m() const override;
};

// The material index (0 to 15) under ground position (x, z); 0 without a material map or outside the world.
uint8_t material_at(const World& world, double x, double z);

}  // namespace world
