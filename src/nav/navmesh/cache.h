// The level's navigation mesh between runs: one cache file per level and key under "cache/navmesh" beside the
// game folder, loaded when its name carries the current key and its content decodes, else built and rewritten
// through a temporary file and one rename, so a killed build never leaves a torn file. Caches are silent.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include <tl/expected.hpp>

#include "nav/navmesh/navmesh.h"

namespace sim {
struct Level;
}

namespace navmesh {

enum class LoadState : uint8_t { Loaded = 0, Saved = 1, NotSaved = 2 };
std::string_view name(LoadState state);

// The game folder's parent (or "." when it has none), then "cache", then "navmesh".
std::filesystem::path cache_dir(std::string_view game_dir);

// The start of the key's hash state: changing it gives every level a new key.
inline constexpr uint64_t KEY_START = 0x6e61766d65736831ull;

// The key over every input of the build: the parameters, the terrain and the static obstacles.
uint64_t cache_key_value(const sim::Level& level, const Params& params);
// folder / "<level>-<key as 16 hex digits>.navmesh".
std::filesystem::path cache_file_name(std::string_view level_name, uint64_t key);
std::filesystem::path cache_key(const sim::Level& level, const Params& params, const std::filesystem::path& folder);

// The mesh from the level's geometry: tiles on `workers` threads, seams, the height grid, then the link passes
// when `with_links` is set. The builder's failure text when a tile could not be built.
tl::expected<NavMesh, std::string> build(const sim::Level& level, const Params& params, uint32_t workers);

struct Loaded {
  NavMesh mesh;
  LoadState state = LoadState::Loaded;
};
// Loads the cache file or builds and saves the mesh; fails only when the build fails (nothing is saved then).
tl::expected<Loaded, std::string> load_or_build(const sim::Level& level, const Params& params, uint32_t workers,
                                                const std::filesystem::path& folder);

// The parameters of a level's mesh: the fixed values with the infantry wading depth.
Params level_params(const sim::Level& level);

// Worker threads of the level's build.
inline constexpr uint32_t LEVEL_WORKERS = 4;

}  // namespace navmesh
