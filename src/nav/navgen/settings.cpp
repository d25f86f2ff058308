// Reading "AIpathFinding.con": the kind's search-map line gives the five numbers, and the spawn-point lines that
// name that line's number give the seeds. A line of the kind with a bad or missing number makes the whole script
// give nothing, so the defaults hold.
#include "nav/navgen/navgen.h"

#include <string>

#include "base/numbers.h"
#include "base/unicode.h"
#include "sim/level.h"
#include "vfs/vfs.h"
#include "world/world.h"

namespace navgen {

namespace {

bool space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The returned views point into the line's text, which must outlive them; a run of blanks gives no
// empty words.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && space(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !space(line[i])) ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

bool iequals(std::string_view a, std::string_view b) { return base::ascii_iequals(a, b); }

bool istarts(std::string_view word, std::string_view prefix) {
  return word.size() >= prefix.size() && iequals(word.substr(0, prefix.size()), prefix);
}

// Keeps empty pieces, unlike words(): "1/2," split at the comma gives "1/2" and "", and
// parse_settings drops the second because it holds no slash.
std::vector<std::string_view> split(std::string_view text, char at) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(at, start);
    out.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return out;
    start = end + 1;
  }
}

}  // namespace

std::string_view name(AgentKind kind) {
  switch (kind) {
    case AgentKind::Infantry: return "infantry";
    case AgentKind::Tank: return "tank";
  }
  return "?";
}

NavgenSettings defaults(AgentKind kind) {
  switch (kind) {
    case AgentKind::Infantry: return NavgenSettings{.depth = 1.5, .slope = 30, .radius = 1.0, .low = 0.4, .high = 2.0};
    case AgentKind::Tank: return NavgenSettings{.depth = 0, .slope = 30, .radius = 3.0, .low = 0.3, .high = 2.5};
  }
  return {};
}

// Goes over the same lines twice: first for the number and values of the kind's line, then for the
// seeds. Spawn-point lines may therefore stand before the search-map line they name.
std::optional<NavgenSettings> parse_settings(std::string_view text, AgentKind kind) {
  const std::string_view prefix = kind == AgentKind::Infantry ? "infantry" : "tank";
  const auto all = lines(text);
  std::optional<uint64_t> kind_line;
  NavgenSettings s;
  uint64_t number = 0;
  for (std::string_view line : all) {
    const auto w = words(line);
    if (w.empty() || !iequals(w[0], "ai.addsearchmap")) continue;
    // Every search-map line takes a number, counted from 0, other kinds and later duplicates
    // included, because spawn-point lines refer to that count. With a tank line first and an
    // infantry line second, infantry gets 1.
    const uint64_t this_line = number++;
    // The first line whose name begins with the prefix, in either letter case, wins.
    if (kind_line || w.size() < 2 || !istarts(w[1], prefix)) continue;
    kind_line = this_line;
    // Word 0 is the command, word 1 the name, word 2 is not read and words 3 to 7 are the numbers,
    // hence eight.
    if (w.size() < 8) return std::nullopt;
    double* fields[] = {&s.depth, &s.slope, &s.radius, &s.low, &s.high};
    for (size_t i = 0; i < 5; ++i) {
      auto v = base::parse_f64(w[3 + i]);
      if (!v) return std::nullopt;
      *fields[i] = *v;
    }
  }
  if (!kind_line) return std::nullopt;
  for (std::string_view line : all) {
    const auto w = words(line);
    if (w.size() < 2 || !iequals(w[0], "ai.setmapspawnpoints")) continue;
    std::string_view num = w[1];
    if (!num.empty() && num[0] == '+') num.remove_prefix(1);
    if (num.empty() || num[0] < '0' || num[0] > '9') continue;
    auto n = base::parse_int<uint64_t>(num);
    if (!n || *n != *kind_line) continue;
    for (size_t i = 2; i < w.size(); ++i) {
      // "10/20,30/40" gives the seeds (10, 20) and (30, 40). A bad pair is merely skipped, whereas
      // a bad number in the search-map line rejects the whole script.
      for (std::string_view piece : split(w[i], ',')) {
        const auto ab = split(piece, '/');
        if (ab.size() != 2) continue;
        auto a = base::parse_f64(ab[0]), b = base::parse_f64(ab[1]);
        if (a && b) s.seeds.emplace_back(*a, *b);
      }
    }
  }
  return s;
}

bool seed_object(const world::World& world, const world::StaticObject& object) {
  if (!object.kind || !(iequals(*object.kind, "controlpoint") || iequals(*object.kind, "spawnpoint"))) return false;
  if (!world.combat_area) return true;
  const world::CombatArea& a = *world.combat_area;
  const double x = object.position.x, z = object.position.z;
  // Half-open on both axes: with min_x 100 and extent_x 200, x = 100 is inside and x = 300 is not.
  return a.min_x <= x && x < a.min_x + a.extent_x && a.min_z <= z && z < a.min_z + a.extent_z;
}

NavgenSettings settings(const sim::Level& level, AgentKind kind) {
  std::optional<NavgenSettings> parsed;
  const std::string path = sim::level_folder(level.world.terrain_file) + "/AIpathFinding.con";
  if (auto bytes = vfs::read(level.vfs, path)) parsed = parse_settings(base::utf8_lossy(*bytes), kind);
  // A missing file and a rejected script both end in the full defaults, never a mix of the two.
  // The level's seed objects are appended in either case, after the script's seeds.
  NavgenSettings s = parsed ? std::move(*parsed) : defaults(kind);
  for (const world::StaticObject& o : level.world.static_objects) {
    if (seed_object(level.world, o)) s.seeds.emplace_back(o.position.x, o.position.z);
  }
  return s;
}

}  // namespace navgen
