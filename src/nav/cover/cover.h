// A level's cover points: spots on the navigation mesh's outer edges with something solid within 3 m in one or
// more of eight directions, for a low eye (0.8 m) and a high one (1.6 m), and whether anything is overhead. They
// are probed polygon by polygon on worker threads in fixed slices, thinned in polygon order (so the result does
// not depend on the worker count), put into 16 m buckets, and kept in a cache file named by the mesh's hash.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <tl/expected.hpp>

#include "nav/navmesh/navmesh.h"

namespace sim {
struct Level;
struct SolidWorld;
}  // namespace sim

namespace cover {

struct CoverPoint {
  navmesh::Point pos{};
  uint32_t poly = 0;
  uint8_t low = 0;   // bit i: direction i (i × 45° from +x towards +z) covers the low eye
  uint8_t high = 0;  // bit i: it covers the high eye too; a subset of low
  bool roof = false;
  bool operator==(const CoverPoint&) const = default;
};
inline constexpr size_t POINT_BYTES = 19;

struct CoverPoints {
  uint32_t format = 1;
  uint32_t generation = 1;
  uint64_t mesh_hash = 0;
  std::string version = "1.24.0";
  float origin_x = 0;
  float origin_z = 0;
  uint32_t width = 1;
  uint32_t height = 1;
  std::vector<uint32_t> starts{0, 0};  // width × height + 1
  std::vector<CoverPoint> points;      // by bucket, stably
  bool operator==(const CoverPoints&) const = default;
};

inline constexpr uint32_t GENERATION = 1;
inline constexpr float BUCKET_M = 16;

// The eight-direction test at one spot; none when no direction gives low cover.
std::optional<CoverPoint> probe_spot(const sim::SolidWorld& solid, const navmesh::Point& spot, uint32_t poly);
// The cover points along one polygon's outer edges (edges with no neighbour; tile borders are not probed).
std::vector<CoverPoint> probe(const sim::SolidWorld& solid, const navmesh::NavMesh& mesh, uint32_t poly);
// The slices of `workers` threads (at least 1), polygon k × s … in thread order.
std::vector<std::vector<CoverPoint>> probe_all(const sim::SolidWorld& solid, const navmesh::NavMesh& mesh,
                                               uint32_t workers);

// The thinning map: 1 m cells to the indices of the points kept in them.
struct CellKey {
  int32_t x = 0;
  int32_t z = 0;
  bool operator==(const CellKey&) const = default;
};
struct CellHash {
  size_t operator()(const CellKey& k) const {
    return std::hash<uint64_t>{}((uint64_t{static_cast<uint32_t>(k.x)} << 32) | static_cast<uint32_t>(k.z));
  }
};
using CellMap = std::unordered_map<CellKey, std::vector<uint32_t>, CellHash>;
CellKey cell_of(float x, float z);
// Whether a kept point in the 3 × 3 cells round the spot lies under 1 m away on the ground and under 1 m in height.
bool near_taken(const CellMap& cells, std::span<const CoverPoint> kept, const navmesh::Point& spot);

CoverPoints index(std::vector<CoverPoint> points, uint64_t mesh_hash);
CoverPoints build(const sim::SolidWorld& solid, const navmesh::NavMesh& mesh, uint32_t workers);

// The walk over the points within a ground radius of (x, z), bucket rows in order.
struct NearWalk {
  const CoverPoints* points = nullptr;
  float x = 0, z = 0, radius = 0;
  uint32_t row = 0, last_row = 0, first_col = 0, last_col = 0;
  uint32_t at = 0, end = 0;  // the current run
  bool done = true;
};
NearWalk points_near(const CoverPoints& points, float x, float z, float radius);
const CoverPoint* next_near(NearWalk& walk);

std::vector<uint8_t> encode(const CoverPoints& points);
// The record when the bytes hold one completely and it can be walked (a bucket list that fits the grid and the
// points); the field that failed otherwise.
tl::expected<CoverPoints, std::string> decode(std::span<const uint8_t> bytes);

// The game folder's parent (or "." when it has none), then "cache", then "cover".
std::filesystem::path cache_dir(std::string_view game_dir);
// "<level>-<hash as 16 hex digits>-g1.cover".
std::string file_name(std::string_view level, uint64_t mesh_hash);

enum class LoadState : uint8_t { Loaded = 0, Saved = 1, NotSaved = 2 };
struct Loaded {
  CoverPoints points;
  LoadState state = LoadState::Loaded;
};
// The cache file's points when it decodes with format and generation 1 and the mesh's hash; else built and saved.
Loaded load_or_build(const sim::SolidWorld& solid, const navmesh::NavMesh& mesh, uint32_t workers,
                     const std::filesystem::path& folder, std::string_view level_name);

inline constexpr uint32_t LEVEL_WORKERS = 4;

}  // namespace cover
