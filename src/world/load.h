// Building the level's World from the filled template registry: the terrain template of the level and its
// heightmap and material map, the combat area, the static objects and the spawners. Runs once per level on the
// loading thread; the first failure ends it with one of the texts of LoadError.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "base/error.h"
#include "base/files.h"
#include "con-game/templates.h"
#include "vfs/vfs.h"
#include "world/world.h"

namespace world {

enum class LoadErrorKind : uint8_t {
  NoTerrain,           // "no PatchTerrain template"
  NoTerrainFile,       // "terrain has no file"
  HeightmapUnread,     // "{file}.raw: {read error}"
  HeightmapNotSquare,  // "heightmap is not square"
  BadWorldSize,        // the world size does not cover the heightmap's samples (terrain::check_world_size)
};

std::string_view name(LoadErrorKind kind);

using LoadError = base::Error<LoadErrorKind>;

// Reads one file of the game whole, by the path as the scripts spell it.
using FileReader = std::function<base::IoResult<base::Bytes>(std::string_view path)>;

// The level's World from the registry the level's start-up scripts filled, its terrain files read from the
// mounted file system. `level` is the level name given to the level loader.
tl::expected<World, LoadError> load(const vfs::Vfs& vfs, const con::TemplateRegistry& registry,
                                    std::string_view level);

// The same with the files read through `read`.
tl::expected<World, LoadError> load_with(const con::TemplateRegistry& registry, std::string_view level,
                                         const FileReader& read);

// The PatchTerrain template of "geometrytemplate" to use for `level`: one created by a script under
// "levels/<level in lower case>" when there is one, else any; null when there is none. Among equals the one
// with the smallest location, then name, so the choice repeats.
const con::Template* terrain_template(const con::TemplateRegistry& registry, std::string_view level);

// The numbers of the terrain template, the object templates, the placed objects and the combat area that are
// not finite, in that order.
std::vector<ValueNote> non_finite_values(const con::TemplateRegistry& registry, const con::Template& terrain);

// The last game.setActiveCombatArea setting when it holds exactly four finite numbers; none otherwise.
std::optional<CombatArea> combat_area(const con::TemplateRegistry& registry);

}  // namespace world
