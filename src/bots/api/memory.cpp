// The memory file of a level: where it lies, when it fits the level, and the tolls it gives the mesh's polygons.
// The file is read once per bots' shared world, by the first route that needs tolls; nothing is ever written back.
#include "bots/api/memory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include <fmt/format.h>

#include "base/platform.h"
#include "base/unicode.h"
#include "nav/navmesh/lookups.h"
#include "nav/navmesh/navmesh.h"
#include "sim/env_switches.h"
#include "sim/level.h"
#include "sim/level_slots.h"
#include "sim/sim.h"

namespace memory {
namespace {

// Turns what is stored about a level into tolls on its mesh, one list per side. world_memory hands
// its cell a function that calls build_sides for the record and then apply for sides 1 and 2.
// build_sides collects the level's control points and passes them to read with the folder from
// dir. A missing or unfit record, or a level without a mesh, ends in empty tolls, not in an error
// for the caller. The saturating conversions keep NaN and out-of-range figures away from casts
// that C++ leaves undefined.
int32_t saturate_i32(float v) {
  if (std::isnan(v)) return 0;
  if (v <= static_cast<float>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  // As a float the upper limit rounds up to 2147483648, which int32_t can't hold, so the
  // comparison must include equality.
  if (v >= static_cast<float>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

// The negated test sends NaN to 0 along with zero and negative values.
uint32_t saturate_u32(double v) {
  if (!(v > 0)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<uint32_t>::max())) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(v);
}

void say(const std::string& line) { std::fputs(line.c_str(), stderr); }

}  // namespace

// A set variable is returned as it stands and game_dir is then ignored. Otherwise "/games/one" and
// "/games/one/" both give "/games/cache/memory".
std::filesystem::path dir(std::string_view game_dir) {
  if (auto set = base::process_env()("CORVALISK_BOTS_MEMORY")) return base::path_from_utf8(*set);
  std::filesystem::path game = base::path_from_utf8(game_dir);
  // A trailing separator names the same folder.
  if (game.has_relative_path() && !game.has_filename()) game = game.parent_path();
  std::filesystem::path base_dir = game.has_relative_path() ? game.parent_path() : std::filesystem::path();
  // A bare name such as "one" has an empty parent, so the result is "./cache/memory".
  if (base_dir.empty()) base_dir = ".";
  return base_dir / "cache" / "memory";
}

std::optional<Memory> read(const std::filesystem::path& folder, std::string_view level,
                           const std::vector<std::array<float, 3>>& flags) {
  const std::filesystem::path path = folder / base::path_from_utf8(fmt::format("{}.json", level));
  const std::string shown = base::utf8_from_path(path);
  auto bytes = base::read_file(path);
  if (!bytes) return std::nullopt;
  if (bytes->size() > MAX_FILE_BYTES) {
    say(fmt::format("bots memory: {}: larger than {} bytes; left aside\n", shown, MAX_FILE_BYTES));
    return std::nullopt;
  }
  auto memory = parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!memory) {
    say(fmt::format("bots memory: {}: {}; left aside\n", shown, memory.error().text));
    return std::nullopt;
  }
  // The count is compared before the loop, which indexes both lists by the same i. Flags are
  // paired by position, so the same flags in another order can fail.
  bool fits = memory->format == MEMORY_FORMAT && base::ascii_iequals(memory->level, level) &&
              memory->flags.size() == flags.size();
  for (size_t i = 0; fits && i < flags.size(); ++i) {
    // Height (index 1) plays no part. Offsets of 1 m and 1.5 m give about 1.8 m and fit; 1.5 m
    // both ways gives about 2.1 m and does not.
    const double dx = static_cast<double>(memory->flags[i][0]) - static_cast<double>(flags[i][0]);
    const double dz = static_cast<double>(memory->flags[i][2]) - static_cast<double>(flags[i][2]);
    fits = std::sqrt(dx * dx + dz * dz) <= static_cast<double>(FLAG_MATCH_M);
  }
  if (!fits) {
    say(fmt::format("bots memory: {}: made for another map or format ({} flags, format {}); left aside\n", shown,
                    memory->flags.size(), memory->format));
    return std::nullopt;
  }
  return std::move(*memory);
}

// view.sim must not be null. Without conquest state the flag list is empty, and then a file fits
// just when it has no flags either.
std::optional<Memory> build_sides(const sim::BotView& view) {
  const sim::Sim& sim = *view.sim;
  std::vector<std::array<float, 3>> flags;
  if (sim.conquest) {
    for (const sim::ControlPointState& p : sim.conquest->control_points) {
      flags.push_back({p.position.x, p.position.y, p.position.z});
    }
  }
  return read(dir(sim.level.game_dir), sim.level.world.level, flags);
}

// Sides are keyed by text, so side 1 is looked up as "1". An unknown side, or a death_m that is
// zero, negative or NaN, gives an empty list.
TollList apply(const Memory& memory, const navmesh::NavMesh& mesh, uint32_t side, float death_m) {
  TollList out;
  const std::string key = std::to_string(side);
  const auto entry = std::find_if(memory.sides.begin(), memory.sides.end(), [&](const auto& e) { return e.first == key; });
  if (entry == memory.sides.end() || !(death_m > 0)) return out;
  std::map<std::pair<int32_t, int32_t>, float> excess;
  for (const Cell& c : entry->second.foot.cells) {
    // Cells at or below the mean are dropped here. When a cell is listed twice with positive
    // figures, the later one holds.
    if (c.d > 0) excess[{c.i, c.j}] = c.d;
  }
  if (excess.empty()) return out;
  for (uint32_t p = 0; p < mesh.polys.size(); ++p) {
    const navmesh::Point centre = navmesh::poly_centre(mesh, p);
    // floor, not truncation, keeps the cells on either side of zero apart: with 8 m cells a centre
    // at -3 falls in cell -1 and one at 3 in cell 0.
    const auto cell = excess.find({saturate_i32(std::floor(centre[0] / memory.cell_m)),
                                   saturate_i32(std::floor(centre[2] / memory.cell_m))});
    if (cell == excess.end()) continue;
    const float s = std::sqrt(navmesh::poly_area(mesh, p));
    // The share grows with the polygon's size, taken as the side of a square of equal area, and
    // stops at 1. With d = 0.5, an area of 4 and death_m = 30, s is 2, the share 0.25 and the toll
    // 750 cm.
    const float share = std::min(cell->second * s * 0.25f, 1.0f);
    const uint32_t toll = saturate_u32(std::round(static_cast<double>(death_m * 100.0f * share)));
    if (toll > 0) out.push_back(Toll{.poly = p, .toll_cm = toll});
  }
  return out;
}

// view and death_m are used just inside the function given to the cell, so they count when the
// cell runs it.
const MemoryTolls& world_memory(const MemoryCell& cell, const sim::BotView& view, float death_m) {
  return cell.get([&] {
    MemoryTolls tolls;
    const std::optional<Memory> memory = build_sides(view);
    if (!memory) return tolls;
    const std::shared_ptr<const navmesh::NavMesh> mesh = navmesh::world_navmesh(view.sim->level);
    if (!mesh) return tolls;
    for (uint32_t side = 1; side <= 2; ++side) {
      TollList list = apply(*memory, *mesh, side, death_m);
      if (sim::env_switches().bots_memory_trace) {
        // 64 bits wide, because a single toll can already fill 32.
        uint64_t sum = 0;
        for (const Toll& t : list) sum += t.toll_cm;
        say(fmt::format("bots memory: {} side {}: {} polygons of {} tolled, {:.0f} m in all\n", memory->level, side,
                        list.size(), mesh->polys.size(), static_cast<double>(sum) / 100.0));
      }
      // Side 1 goes to index 0 and side 2 to index 1. An empty list leaves the pointer null, so
      // whoever reads the tolls must test it.
      if (!list.empty()) tolls.sides[side - 1] = std::make_shared<const TollList>(std::move(list));
    }
    return tolls;
  });
}

}  // namespace memory
