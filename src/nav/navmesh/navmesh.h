// The level's navigation mesh: square tiles of convex polygons with the neighbour of every edge, the crossings
// between tiles, off-mesh links, detail triangles and per-tile build times, and the one cache file that keeps it
// between runs. A finished mesh is never changed: it is shared read-only by reference count. The byte layout of
// the cache file is defined by `encode`/`decode` alone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace navmesh {

using Point = std::array<float, 3>;     // x, y, z [m], y up
using Triangle = std::array<Point, 3>;  // a detail triangle in world space

// The build parameters; all are fixed by the level's initialiser (world_navmesh). 38 bytes in the cache file.
struct Params {
  float cell_size = 0.25f;        // heightfield cell on x and z [m, > 0]
  float cell_height = 0.1f;       // heightfield cell on y [m, > 0]
  uint32_t tile_cells = 128;      // tile edge [cells]
  float agent_radius = 0.5f;      // [m]
  float agent_height = 1.5f;      // [m]
  float agent_climb = 0.45f;      // highest step [m]
  float terrain_slope = 38.0f;    // steepest walkable terrain [deg]
  float object_slope = 46.0f;     // steepest walkable object face [deg]; also the ledge filter's climb
  float max_water_depth = 1.5f;   // terrain deeper than this below the water is not walkable [m]
  bool detail_meshes = true;      // detail triangles for polygons off the terrain
  bool with_links = true;         // run the link passes and the components
  bool operator==(const Params&) const = default;
};
inline constexpr size_t PARAMS_BYTES = 38;

// The neighbour entry of an edge with nothing across it, and the first of the four tile-border markers
// (BORDER + s for the border on side s: 0 is −x, 1 is +z, 2 is +x, 3 is −z).
inline constexpr uint32_t NO_NEIGHBOUR = 0xFFFFFFFF;
inline constexpr uint32_t BORDER = 0xFFFFFFF0;

struct Poly {
  uint32_t first = 0;    // start of its ring in `idx` and of its edges in `nei`
  uint8_t n = 0;         // ring length [3 .. 6 from the tile build]
  uint8_t area = 0;      // the builder's area id
  bool ground = false;   // every vertex within −0.3 … +0.5 m of the terrain
  uint32_t tile = 0;     // the tile that holds it
  uint32_t detail = 0;   // first of its triangles in `detail`
  uint32_t ndetail = 0;  // 0 for ground polygons
  bool operator==(const Poly&) const = default;
};

struct Seam {
  uint32_t a = 0;    // polygon with the border edge
  uint8_t edge = 0;  // index of that edge in a's ring
  uint32_t b = 0;    // polygon of the adjacent tile that the edge meets
  bool operator==(const Seam&) const = default;
  auto operator<=>(const Seam&) const = default;  // (a, edge, b): the seams' total order
};

// Stored as its index (u32 in the file). Index 3 is the gap a walker crosses on foot (a doorway).
enum class LinkKind : uint8_t { Ladder = 0, Drop = 1, Jump = 2, Doorway = 3, Escape = 4 };
inline constexpr uint32_t LINK_KINDS = 5;
std::string_view name(LinkKind kind);

struct Link {
  uint32_t a = 0;  // polygon where it starts
  uint32_t b = 0;  // polygon where it ends
  Point from{};
  Point to{};
  LinkKind kind = LinkKind::Ladder;
  bool operator==(const Link&) const = default;
};

struct TileStats {
  std::array<float, 4> secs{};  // build time per stage [s]
  bool operator==(const TileStats&) const = default;
};

// Terrain samples for the heights of ground polygons; attached after loading or building, never stored.
struct HeightGrid {
  std::vector<float> heights;  // n × n, row j (along z) at j × n
  uint64_t n = 0;              // samples per axis
  float cell = 0;              // sample spacing [m]
  bool operator==(const HeightGrid&) const = default;
};

// The grid's height at a ground position, between its samples; none outside the grid or with fewer than 2.
std::optional<float> sample(const HeightGrid& grid, float x, float z);

struct NavMesh {
  Params params;
  uint32_t side = 0;  // tiles per axis; they cover 0 ≤ x, z < side × tile size
  float ymin = 0;     // floor of the build volume [m]
  std::vector<Point> verts;
  std::vector<Poly> polys;            // grouped by tile, tiles in index order
  std::vector<uint32_t> idx;          // vertex rings
  std::vector<uint32_t> nei;          // parallel to idx: a polygon, NO_NEIGHBOUR or BORDER + side
  std::vector<uint32_t> tile_first;   // side² + 1 entries, the last the polygon count
  std::vector<Seam> seams;            // sorted by (a, edge, b), no repeats
  std::vector<Link> links;            // in the order the link passes push them
  std::vector<Triangle> detail;       // grouped by polygon
  std::vector<TileStats> stats;       // side² entries, tile order
  std::optional<HeightGrid> height_grid;  // not stored

  // Every stored field; the height grid is not part of the record's identity.
  bool same_record(const NavMesh& other) const;
};

// The tile size [m]: tile_cells × cell_size.
float tile_size(const Params& params);

// The cache file's bytes of the parameters alone (38) and of the whole record.
std::vector<uint8_t> encode_params(const Params& params);
std::vector<uint8_t> encode(const NavMesh& mesh);
// The exact size `encode` writes.
uint64_t encoded_size(const NavMesh& mesh);

enum class DecodeErrorKind : uint8_t { EndOfData, BadBool, BadLinkKind, BrokenInvariant };
std::string_view name(DecodeErrorKind kind);
struct DecodeError {
  DecodeErrorKind kind = DecodeErrorKind::EndOfData;
  std::string field;  // the field being read when it failed
  std::string text() const;
};
// A list's elements reserved ahead of the data that fills them: at most about 1 MiB per list.
inline constexpr size_t DECODE_RESERVE_BYTES = size_t{1} << 20;

// Reads the record from the start of the bytes; bytes after `stats` are ignored. A record whose indices would
// make the readers leave their lists (the invariants of NavMesh) fails as BrokenInvariant, like a damaged file.
tl::expected<NavMesh, DecodeError> decode(std::span<const uint8_t> bytes);

// Whether the record keeps every invariant its readers trust (indices in range, tile lists in order).
bool check_invariants(const NavMesh& mesh);

// FNV-1a over vertices, rings, neighbours, polygons, seams, links (without their points) and detail triangles;
// equal meshes give equal hashes on every system. It names the cover cache file.
uint64_t mesh_hash(const NavMesh& mesh);

// Fills `seams` from the border edges of neighbouring tiles: pairs that overlap by at least half a cell along
// the shared border and meet within a step (climb + cell height) at both ends of the overlap.
void build_seams(NavMesh& mesh);

}  // namespace navmesh
