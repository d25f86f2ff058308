// world::load's steps in their fixed order: terrain template, its values, heightmap (and the world-size check
// that keeps every ground query finite), combat area, static objects, spawners, material map. Only the terrain
// can fail the load; everything else falls back to its default or to nothing.
#include "world/load.h"

#include <tuple>
#include <utility>

#include <fmt/format.h>

#include "base/numbers.h"
#include "base/platform.h"
#include "base/unicode.h"
#include "world/spawners.h"
#include "world/template_tree.h"
#include "world/terrain.h"
#include "world/values.h"

namespace world {

namespace {

tl::unexpected<LoadError> fail(LoadErrorKind kind, std::string message) {
  return tl::unexpected(LoadError{.kind = kind, .message = std::move(message)});
}

// The numbers and texture names of the terrain template; a value that does not read keeps the default.
void read_terrain_values(const con::Template& terrain, World& w) {
  w.world_size = read_f64(terrain.get("worldSize")).value_or(w.world_size);
  w.y_scale = read_f64(terrain.get("yScale")).value_or(w.y_scale);
  w.water_level = read_f64(terrain.get("waterLevel")).value_or(w.water_level);
  w.tex_base_name = forward_slashes(first_value(terrain.get("texBaseName")).value_or(""));
  w.detail_tex_name = forward_slashes(first_value(terrain.get("detailTexName")).value_or(""));
  w.tex_offset_x = read_f64(terrain.get("texOffsetX")).value_or(w.tex_offset_x);
  w.tex_offset_y = read_f64(terrain.get("texOffsetY")).value_or(w.tex_offset_y);
  w.sea_floor_level = read_f64(terrain.get("seaFloorLevel")).value_or(w.sea_floor_level);
}

// The material map when the template names one, its size reads, is not 0 and the file holds at least size²
// bytes; otherwise none, without a word.
void read_material_map(const con::Template& terrain, const FileReader& read, World& w) {
  auto file = first_value(terrain.get("materialMap"));
  if (!file) return;
  auto size = base::parse_int<uint64_t>(first_value(terrain.get("materialSize")).value_or(""));
  if (!size || *size == 0) return;
  auto bytes = read(forward_slashes(*file) + ".raw");
  if (!bytes) return;
  std::optional<uint64_t> cells = base::checked_mul(*size, *size);
  if (!cells || bytes->size() < *cells) return;
  w.material_size = *size;
  w.material_map = std::move(*bytes);
}

}  // namespace

std::string_view name(LoadErrorKind kind) {
  switch (kind) {
    case LoadErrorKind::NoTerrain: return "NoTerrain";
    case LoadErrorKind::NoTerrainFile: return "NoTerrainFile";
    case LoadErrorKind::HeightmapUnread: return "HeightmapUnread";
    case LoadErrorKind::HeightmapNotSquare: return "HeightmapNotSquare";
    case LoadErrorKind::BadWorldSize: return "BadWorldSize";
  }
  return "?";
}

const con::Template* terrain_template(const con::TemplateRegistry& registry, std::string_view level) {
  const std::string key = "levels/" + base::to_lower(level);
  // Rank: from a script under the level's folder first, then the smallest location text ("path:line") and name.
  auto rank = [&](const con::Template& t) {
    return std::make_tuple(t.location.file.find(key) == std::string::npos, t.location.text(), std::string_view(t.name));
  };
  const con::Template* best = nullptr;
  for (const auto& [key_of, t] : registry.templates) {
    if (key_of.ns != "geometrytemplate" || !base::ascii_iequals(t.kind, "PatchTerrain")) continue;
    if (!best || rank(t) < rank(*best)) best = &t;
  }
  return best;
}

std::optional<CombatArea> combat_area(const con::TemplateRegistry& registry) {
  for (auto it = registry.settings.rbegin(); it != registry.settings.rend(); ++it) {
    if (it->name != "game.setactivecombatarea") continue;
    // The last setting decides alone.
    if (it->values.size() != 4) return std::nullopt;
    double v[4];
    for (size_t i = 0; i < 4; ++i) {
      auto number = base::parse_f64(it->values[i]);
      if (!number) return std::nullopt;
      v[i] = *number;
    }
    return CombatArea{.min_x = v[0], .min_z = v[1], .extent_x = v[2], .extent_z = v[3]};
  }
  return std::nullopt;
}

tl::expected<World, LoadError> load(const vfs::Vfs& vfs, const con::TemplateRegistry& registry,
                                    std::string_view level) {
  return load_with(registry, level, [&vfs](std::string_view path) { return vfs::read(vfs, path); });
}

tl::expected<World, LoadError> load_with(const con::TemplateRegistry& registry, std::string_view level,
                                         const FileReader& read) {
  const con::Template* terrain = terrain_template(registry, level);
  if (!terrain) return fail(LoadErrorKind::NoTerrain, "no PatchTerrain template");
  auto file = first_value(terrain->get("file"));
  if (!file) return fail(LoadErrorKind::NoTerrainFile, "terrain has no file");

  World w;
  w.terrain_file = forward_slashes(*file);
  read_terrain_values(*terrain, w);

  auto height_bytes = read(w.terrain_file + ".raw");
  if (!height_bytes) {
    return fail(LoadErrorKind::HeightmapUnread, fmt::format("{}.raw: {}", w.terrain_file, height_bytes.error().text()));
  }
  auto heightmap = terrain::read_heightmap(*height_bytes);
  if (!heightmap) return fail(LoadErrorKind::HeightmapNotSquare, "heightmap is not square");
  // A world smaller than its sample count would give the wrapped sampler a cell of 0 and every height that
  // reaches the simulation through it would be not-a-number.
  if (auto ok = terrain::check_world_size(w.world_size, heightmap->res); !ok) {
    return fail(LoadErrorKind::BadWorldSize, ok.error());
  }
  w.heightmap = std::move(heightmap->samples);
  w.res = heightmap->res;

  w.combat_area = combat_area(registry);
  w.static_objects = static_objects(registry);
  LevelSpawners spawners = load_objects(registry);
  w.spawners = std::move(spawners.spawners);
  w.spawners_cut = spawners.spawners_cut;
  w.tree_nodes_cut = spawners.tree_nodes_cut;
  read_material_map(*terrain, read, w);
  w.level = std::string(level);
  return w;
}

}  // namespace world
