// Loading or building the level's mesh: the key over every input of the build, the cache file named by it, the
// build itself, and the Level's one-time slot that holds the mesh for the run.
#include "nav/navmesh/cache.h"

#include <bit>
#include <system_error>

#include <fmt/format.h>

#include "base/files.h"
#include "base/platform.h"
#include "nav/navgen/navgen.h"
#include "nav/navmesh/links.h"
#include "nav/navmesh/tile_build.h"
#include "sim/collision_mesh.h"
#include "sim/env_switches.h"
#include "sim/level.h"
#include "sim/level_slots.h"
#include "sim/obstacles.h"
#include "sim/segment_queries.h"
#include "world/terrain.h"

namespace navmesh {

namespace {

// Running hash: each byte is xored in and the product wraps at 64 bits, so the order of the calls
// is part of the key. Reordering or dropping a call leaves existing cache files unmatched.
struct Key {
  uint64_t h = KEY_START;
  void byte(uint8_t b) {
    h ^= b;
    h *= 0x100000001b3ull;
  }
  void bytes(std::span<const uint8_t> b) {
    for (uint8_t c : b) byte(c);
  }
  // Lowest byte first by shifting, so the key does not depend on the machine's byte order:
  // 0x01020304 feeds 04, 03, 02, 01.
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) byte(static_cast<uint8_t>(v >> (8 * i)));
  }
  void u64(uint64_t v) {
    for (int i = 0; i < 8; ++i) byte(static_cast<uint8_t>(v >> (8 * i)));
  }
  void wide(float v) { u64(std::bit_cast<uint32_t>(v)); }  // eight bytes: the f32 bits, then four zeros
};

}  // namespace

std::string_view name(LoadState state) {
  switch (state) {
    case LoadState::Loaded: return "loaded";
    case LoadState::Saved: return "saved";
    case LoadState::NotSaved: return "not saved";
  }
  return "?";
}

// Puts the cache beside the game folder, not in it: "games/x" gives "games/cache/navmesh". A bare
// name such as "x" has an empty parent, which becomes the current folder.
std::filesystem::path cache_dir(std::string_view game_dir) {
  std::filesystem::path game = base::path_from_utf8(game_dir);
  // A trailing separator names the same folder: "C:/Games/BF1942/" has the parent "C:/Games".
  if (game.has_relative_path() && !game.has_filename()) game = game.parent_path();
  std::filesystem::path base_dir = game.has_relative_path() ? game.parent_path() : std::filesystem::path();
  if (base_dir.empty()) base_dir = ".";
  return base_dir / "cache" / "navmesh";
}

uint64_t cache_key_value(const sim::Level& level, const Params& params) {
  Key k;
  k.bytes(encode_params(params));
  // Fixed numbers hashed along with the params; altering one gives every level a new key.
  for (float v : {3.0f, 5.0f, 2.0f, 1.5f, 0.3f, 0.5f}) k.wide(v);
  const world::World& w = level.world;
  k.wide(static_cast<float>(w.world_size));
  k.wide(static_cast<float>(w.water_level));
  const uint64_t res = w.res;
  if (res > 0) {
    const float step = static_cast<float>(w.world_size) / static_cast<float>(res);
    for (uint64_t r = 0; r < res; ++r) {
      for (uint64_t i = 0; i < res; ++i) {
        auto h = terrain::height_at(w, static_cast<float>(i) * step, static_cast<float>(r) * step);
        // A spot without a height feeds a fixed NaN pattern, so each sample takes eight bytes and
        // a gap still differs from a height of 0.
        k.u64(h ? std::bit_cast<uint32_t>(static_cast<float>(h->height_m)) : 0x7fc00000u);
      }
    }
  }
  if (w.material_map) {
    k.u64(w.material_size);
    k.bytes(*w.material_map);
  }
  for (const sim::Obstacle& o : *sim::static_obstacles(level)) {
    k.bytes(std::span(reinterpret_cast<const uint8_t*>(o.template_name.data()), o.template_name.size()));
    for (float v : o.rotation) k.wide(v);
    for (float v : {o.position.x, o.position.y, o.position.z, o.scale.x, o.scale.y, o.scale.z}) k.wide(v);
    if (o.meshes.empty()) continue;
    // The second mesh where there is one, the same choice mark_obstacles makes for the grids.
    const sim::CollisionMesh& m = o.meshes.size() >= 2 ? *o.meshes[1] : *o.meshes[0];
    // The counts go in ahead of the lists, so the key also fixes where vertices end and triangles
    // begin.
    k.u32(static_cast<uint32_t>(m.vertices.size()));
    k.u32(static_cast<uint32_t>(m.triangles.size()));
    for (const sim::Vec3& v : m.vertices) {
      k.wide(v.x);
      k.wide(v.y);
      k.wide(v.z);
    }
    for (const sim::CollisionTriangle& t : m.triangles) {
      for (uint32_t v : t.vertex) k.u32(v);
      k.u32(t.material);
    }
  }
  return k.h;
}

// The key is zero-padded to 16 hex digits, so 255 is written as 00000000000000ff.
std::filesystem::path cache_file_name(std::string_view level_name, uint64_t key) {
  return base::path_from_utf8(fmt::format("{}-{:016x}.navmesh", level_name, key));
}

std::filesystem::path cache_key(const sim::Level& level, const Params& params, const std::filesystem::path& folder) {
  return folder / cache_file_name(level.world.level, cache_key_value(level, params));
}

// An error from build_tiles is passed on unchanged. Links come last because add_links works on the
// tiled mesh, and the locals obstacles and grid keep what solid is made from alive through that
// call.
tl::expected<NavMesh, std::string> build(const sim::Level& level, const Params& params, uint32_t workers) {
  const auto obstacles = sim::static_obstacles(level);
  const std::vector<TileGeometry> geometry = gather_geometry(*obstacles, params);
  auto mesh = build_tiles(level.world, geometry, params, workers);
  if (!mesh) return mesh;
  mesh->height_grid = height_grid(level.world);
  if (!params.with_links) return mesh;
  const auto grid = sim::obstacle_grid(level);  // over the same static obstacles
  const sim::SolidWorld solid{level.world, *obstacles, *grid};
  const LinkTimes times = add_links(*mesh, solid);
  if (sim::env_switches().navmesh_link_times) fmt::print(stderr, "{}", link_times_line(times));
  return mesh;
}

// A file that cannot be read or decoded is treated like a missing one: the mesh is built again and
// written to the same path. Only a failed build is an error; failing to make the folder or write
// the file still returns the mesh, marked NotSaved.
tl::expected<Loaded, std::string> load_or_build(const sim::Level& level, const Params& params, uint32_t workers,
                                                const std::filesystem::path& folder) {
  const std::filesystem::path path = cache_key(level, params, folder);
  if (auto bytes = base::read_file(path)) {
    if (auto mesh = decode(*bytes)) {
      // Computed from the terrain here just as build does, so a loaded mesh gets its height grid
      // the same way as a fresh one.
      mesh->height_grid = height_grid(level.world);
      return Loaded{.mesh = std::move(*mesh), .state = LoadState::Loaded};
    }
  }
  auto built = build(level, params, workers);
  if (!built) return tl::unexpected(std::move(built.error()));
  Loaded out{.mesh = std::move(*built), .state = LoadState::NotSaved};
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return out;
  if (base::write_file_atomic(path, encode(out.mesh))) out.state = LoadState::Saved;
  return out;
}

// The water depth follows the level's infantry settings, so a script's value reaches the mesh;
// without one it is 1.5.
Params level_params(const sim::Level& level) {
  Params p;
  p.max_water_depth = static_cast<float>(navgen::settings(level, navgen::AgentKind::Infantry).depth);
  return p;
}

// Callers must check for null, the result of a failed build. A mesh that could not be saved is
// still handed out, and its load state is dropped here.
std::shared_ptr<const NavMesh> world_navmesh(const sim::Level& level) {
  return level.navmesh_.get([&]() -> std::shared_ptr<const NavMesh> {
    auto loaded = load_or_build(level, level_params(level), LEVEL_WORKERS, cache_dir(level.game_dir));
    if (!loaded) {
      // A builder failure leaves the level without a mesh: the bots fall back to the grids.
      fmt::print(stderr, "{}\n", loaded.error());
      return nullptr;
    }
    return std::make_shared<const NavMesh>(std::move(loaded->mesh));
  });
}

}  // namespace navmesh
