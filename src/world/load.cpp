// world::load's steps in their fixed order: terrain template, its values, heightmap (and the world-size check
// that keeps every ground query finite), combat area, static objects, spawners, material map. Only the terrain
// can fail the load; everything else falls back to its default or to nothing.
#include "world/load.h"

#include <algorithm>
#include <cmath>
#include <span>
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

// The numbers the world reads, by property name (lower case, without "set"): a value of one of them that is not
// finite is read as unreadable, and noted here.
constexpr std::string_view TERRAIN_NUMBERS[] = {"worldsize",  "yscale",     "waterlevel",
                                                "texoffsetx", "texoffsety", "seafloorlevel"};
constexpr std::string_view TEMPLATE_NUMBERS[] = {"position",      "rotation",      "addfirearmsposition",
                                                 "spawndelay",    "minspawndelay", "maxspawndelay",
                                                 "timetolive",    "distance",      "damagewhenlost",
                                                 "radius",        "spawnoffset"};
constexpr std::string_view OBJECT_NUMBERS[] = {"absoluteposition", "rotation"};

bool listed(std::span<const std::string_view> names, std::string_view property) {
  if (property.starts_with("set")) property.remove_prefix(3);
  return std::find(names.begin(), names.end(), property) != names.end();
}

// Notes the listed properties of `properties` whose first value holds a number that is not finite.
void note_non_finite(std::span<const con::Property> properties, std::span<const std::string_view> names,
                     const con::Location& location, std::string_view owner, std::vector<ValueNote>& notes) {
  for (const con::Property& p : properties) {
    // Property names are stored in lower case.
    if (p.values.empty() || !listed(names, p.name) || !holds_non_finite(p.values.front())) continue;
    notes.push_back(ValueNote{.location = location, .what = fmt::format("{} {}", owner, p.name), .value = p.values.front()});
  }
}

}  // namespace

std::vector<ValueNote> non_finite_values(const con::TemplateRegistry& registry, const con::Template& terrain) {
  std::vector<ValueNote> notes;
  note_non_finite(terrain.properties, TERRAIN_NUMBERS, terrain.location, terrain.name, notes);
  // The object templates that hold such a value (few or none) in a fixed order, by location and then name, so
  // that the notes repeat from run to run.
  std::vector<const con::Template*> holders;
  std::vector<ValueNote> scratch;
  for (const auto& [key, t] : registry.templates) {
    if (key.ns != "objecttemplate") continue;
    note_non_finite(t.properties, TEMPLATE_NUMBERS, t.location, t.name, scratch);
    if (!scratch.empty()) holders.push_back(&t);
    scratch.clear();
  }
  std::sort(holders.begin(), holders.end(), [](const con::Template* a, const con::Template* b) {
    return std::tie(a->location.file, a->location.line, a->name) < std::tie(b->location.file, b->location.line, b->name);
  });
  for (const con::Template* t : holders) note_non_finite(t->properties, TEMPLATE_NUMBERS, t->location, t->name, notes);
  for (const con::ScriptObject& object : registry.objects) {
    note_non_finite(object.properties, OBJECT_NUMBERS, object.location, object.template_name, notes);
  }
  for (const con::Property& setting : registry.settings) {
    if (setting.name != "game.setactivecombatarea") continue;
    for (const std::string& value : setting.values) {
      if (holds_non_finite(value)) notes.push_back(ValueNote{.location = {}, .what = setting.name, .value = value});
    }
  }
  return notes;
}

std::string ValueNote::text() const {
  if (location.file.empty()) return fmt::format("{} {} is not a finite number", what, value);
  return fmt::format("{}: {} {} is not a finite number", location.text(), what, value);
}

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
      if (!number || !std::isfinite(*number)) return std::nullopt;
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
    // The file system's not-found text is only the path again; say what happened instead.
    const std::string why =
        height_bytes.error().kind == base::IoKind::NotFound ? "not found" : height_bytes.error().text();
    return fail(LoadErrorKind::HeightmapUnread, fmt::format("{}.raw: {}", w.terrain_file, why));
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
  w.value_notes = non_finite_values(registry, *terrain);
  return w;
}

}  // namespace world
