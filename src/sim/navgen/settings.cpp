// The settings of each agent kind: the level's "AIpathFinding.con" (its ai.addSearchMap line for the kind and the
// seeds of the matching ai.setMapSpawnPoints lines) or the fixed defaults, then the level's control points and
// spawn points. Nothing here fails: an unusable script falls back quietly to the defaults.
#include "sim/navgen/navgen.h"

#include "base/numbers.h"
#include "base/unicode.h"
#include "base/white_space.h"
#include "vfs/vfs.h"

namespace navgen {

std::string_view name(Kind kind) {
  switch (kind) {
    case Kind::Infantry: return "infantry";
    case Kind::Tank: return "tank";
  }
  // Reached only by a value outside the enumerators, since each case returns.
  return "?";
}

NavgenSettings default_settings(Kind kind) {
  switch (kind) {
    case Kind::Infantry: return NavgenSettings{.depth = 1.5, .slope = 30, .radius = 1.0, .low = 0.4, .high = 2.0};
    case Kind::Tank: return NavgenSettings{.depth = 0, .slope = 30, .radius = 3.0, .low = 0.3, .high = 2.5};
  }
  // For a value outside the enumerators the struct's own defaults apply, which equal the infantry
  // values.
  return {};
}

namespace {

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  // The bound is inclusive, so empty text gives one empty line and text ending in a newline gives
  // a last empty one. The loop still ends, because `start` then becomes one past the size. The
  // lines are views into `text`, which must outlive them.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Matches by prefix in either case, so a word such as "Tank2" also names the tank kind.
bool starts_with_kind(std::string_view word, Kind kind) {
  std::string lower = base::ascii_lower(word);
  return lower.starts_with(kind == Kind::Infantry ? "infantry" : "tank");
}

// The seeds of one ai.setMapSpawnPoints word: "a/b" pieces separated by ",", other pieces passed over.
void add_points(std::string_view word, std::vector<std::pair<double, double>>& seeds) {
  size_t start = 0;
  while (start <= word.size()) {
    size_t end = word.find(',', start);
    if (end == std::string_view::npos) end = word.size();
    std::string_view piece = word.substr(start, end - start);
    size_t slash = piece.find('/');
    // A piece needs exactly one slash: "10/20,5,1/2/3,30/40" gives the seeds (10, 20) and (30,
    // 40).
    if (slash != std::string_view::npos && piece.find('/', slash + 1) == std::string_view::npos) {
      auto a = base::parse_f64(piece.substr(0, slash));
      auto b = base::parse_f64(piece.substr(slash + 1));
      if (a && b) seeds.emplace_back(*a, *b);
    }
    start = end + 1;
  }
}

}  // namespace

// Works in two passes: the first finds the kind's settings and its line number, the second
// collects the seeds that refer to that number. A seed line may therefore stand before the
// search-map line it belongs to.
std::optional<NavgenSettings> parse_settings(std::string_view script, Kind kind) {
  std::vector<std::vector<std::string_view>> lines;
  for (std::string_view line : lines_of(script)) lines.push_back(base::white_space_words(line));

  // Search-map lines are numbered in file order whether they are used or not; the first of the kind counts.
  std::optional<uint64_t> kind_line;
  NavgenSettings out;
  uint64_t number = 0;
  for (const auto& words : lines) {
    if (words.empty() || !base::ascii_iequals(words[0], "ai.addsearchmap")) continue;
    if (!kind_line && words.size() >= 2 && starts_with_kind(words[1], kind)) {
      // The five settings are words 3 to 7, so eight words are needed; word 2 is not read. A short
      // or unreadable first line of the kind ends the whole parse, and no later line of the kind
      // is tried.
      if (words.size() < 8) return std::nullopt;
      double* fields[] = {&out.depth, &out.slope, &out.radius, &out.low, &out.high};
      for (size_t f = 0; f < 5; ++f) {
        auto value = base::parse_f64(words[3 + f]);
        if (!value) return std::nullopt;
        *fields[f] = *value;
      }
      kind_line = number;
    }
    // Lines of the other kind count too: with a tank line first and an infantry line second, the
    // infantry number is 1 and its seeds come from the "ai.setMapSpawnPoints 1" lines.
    ++number;
  }
  if (!kind_line) return std::nullopt;

  for (const auto& words : lines) {
    if (words.size() < 2 || !base::ascii_iequals(words[0], "ai.setmapspawnpoints")) continue;
    // `kind_line` holds a value here, so a number that does not parse compares unequal and its
    // line is skipped. Several matching lines add up their seeds.
    if (base::parse_int<uint64_t>(words[1]) != kind_line) continue;
    for (size_t w = 2; w < words.size(); ++w) add_points(words[w], out.seeds);
  }
  return out;
}

bool seed_object(const world::StaticObject& object, const std::optional<world::CombatArea>& area) {
  if (!object.kind) return false;
  if (!base::ascii_iequals(*object.kind, "controlpoint") && !base::ascii_iequals(*object.kind, "spawnpoint")) {
    return false;
  }
  if (!area) return true;
  const double x = object.position.x;
  const double z = object.position.z;
  // The lower edges belong to the area and the upper ones do not: with a minimum of 0 and an
  // extent of 100, 0 is inside and 100 is outside.
  return area->min_x <= x && x < area->min_x + area->extent_x && area->min_z <= z && z < area->min_z + area->extent_z;
}

std::vector<std::pair<double, double>> world_points(const sim::Level& level) {
  std::vector<std::pair<double, double>> points;
  for (const auto& object : level.world.static_objects) {
    if (seed_object(object, level.world.combat_area)) points.emplace_back(object.position.x, object.position.z);
  }
  return points;
}

NavgenSettings settings(const sim::Level& level, Kind kind) {
  std::optional<NavgenSettings> parsed;
  const std::string folder = sim::level_folder(level.world.terrain_file);
  if (auto bytes = vfs::read(level.vfs, folder + "/AIpathFinding.con")) {
    parsed = parse_settings(base::utf8_lossy(*bytes), kind);
  }
  // The script's settings are taken whole or not at all, so a missing file and an unusable one
  // both lead to the full defaults, without any script seeds.
  NavgenSettings out = parsed ? std::move(*parsed) : default_settings(kind);
  // The level's points follow the script's seeds, and a point that is in both is kept twice.
  for (const auto& point : world_points(level)) out.seeds.push_back(point);
  return out;
}

}  // namespace navgen
