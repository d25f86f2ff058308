// The navigation-mesh builder of the Recast method: twelve stages from a voxel heightfield of a tile's triangles to
// its convex polygons and their finer detail triangles. Every record is plain data in flat arrays; the stages that
// can fail return the stage's text with a description, and no input (NaN, huge boxes, bad indices) can make one
// crash or reserve memory beyond the caps named here. Results depend on nothing but the inputs.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <tl/expected.hpp>

namespace navbuild {

// Caps. A tile of the game has 138 × 138 cells and a few hundred thousand spans at most; the caps leave room for
// bigger tiles while a hostile or broken input is refused before anything is reserved.
inline constexpr int MAX_CELLS_PER_SIDE = 4096;        // heightfield width and height [cells]
inline constexpr uint32_t MAX_SPANS = uint32_t{1} << 23;  // spans of one heightfield (64 MiB of spans)
inline constexpr int MAX_COLUMN_SPANS = 255;           // open spans in one column of a compact heightfield
// Span heights use all 16 bits but the last value, which stands for the open space above a column's last span
// (and for a height not yet known in the detail mesh): a deck 6 km above a level's lowest ground still fits.
inline constexpr int SPAN_MAX_HEIGHT = 0xFFFE;  // highest span top [cells of cell_height]
inline constexpr uint32_t MAX_TRIANGLES = uint32_t{1} << 24;  // triangles of one rasterisation
inline constexpr int MAX_VERTS_PER_POLY = 6;           // the polygon mesh's widest polygon, as the caller asks
inline constexpr int MAX_DETAIL_VERTS = 127;           // vertices of one detail submesh
inline constexpr int MAX_DETAIL_TRIS = 255;            // triangles of one detail submesh
inline constexpr int64_t MAX_DETAIL_SAMPLES = 1 << 16;  // inner sample grid of one polygon (about 500 in a game tile)

inline constexpr uint8_t NULL_AREA = 0;       // not walkable
inline constexpr uint8_t WALKABLE_AREA = 63;  // areas are six bits wide: 255 becomes 63
inline constexpr uint32_t NO_SPAN = 0xFFFFFFFF;
inline constexpr int NOT_CONNECTED = 0x3F;     // a compact span's neighbour slot with no neighbour
inline constexpr uint16_t BORDER_REG = 0x8000;  // region bit of the border band
inline constexpr uint16_t MULTIPLE_REGS = 0;    // a polygon made from several regions
inline constexpr int32_t BORDER_VERTEX = 0x10000;  // contour vertex flag: on the tile border, removed later
inline constexpr int32_t AREA_BORDER = 0x20000;    // contour vertex flag: between two areas
inline constexpr int32_t CONTOUR_REG_MASK = 0xFFFF;
inline constexpr uint16_t MESH_NULL_IDX = 0xFFFF;  // empty polygon slot or no neighbour
inline constexpr int CONTOUR_TESS_WALL_EDGES = 1;  // contour flag: split long wall edges
inline constexpr int CONTOUR_TESS_AREA_EDGES = 2;  // contour flag: split long edges between areas

// A stage's failure: the stage text ("a heightfield", "rasterized", "a compact heightfield", "regions",
// "a polygon mesh") and what went wrong.
struct Error {
  std::string stage;
  std::string detail;
  std::string text() const { return stage + ": " + detail; }
};

struct Box {
  std::array<float, 3> min{};  // x, y, z [m]
  std::array<float, 3> max{};  // [m, each > min]
};

// One solid run of voxels in a column, from smin up to smax.
struct Span {
  uint16_t smin = 0;        // bottom [cells, < smax]
  uint16_t smax = 0;        // top [cells, <= SPAN_MAX_HEIGHT]
  uint8_t area = 0;         // NULL_AREA or a walkable area [0 .. 63]
  uint32_t next = NO_SPAN;  // the next span up the column: a row of `spans`
};

struct Heightfield {
  int width = 0;   // cells along x [1 .. MAX_CELLS_PER_SIDE]
  int height = 0;  // cells along z [1 .. MAX_CELLS_PER_SIDE]
  std::array<float, 3> bmin{};
  std::array<float, 3> bmax{};
  float cs = 0;  // cell size on x and z [m, > 0]
  float ch = 0;  // cell height [m, > 0]
  std::vector<uint32_t> columns;  // width × height: the lowest span of each column, or NO_SPAN
  std::vector<Span> spans;        // the span pool [size <= MAX_SPANS]
  uint32_t free_span = NO_SPAN;   // spans freed by merging, chained through `next`
};

struct CompactCell {
  uint32_t first = 0;  // the column's first row of `spans` (0 for a column without any span)
  uint8_t count = 0;   // open spans of the column [<= MAX_COLUMN_SPANS]
};

struct CompactSpan {
  uint16_t y = 0;    // floor [cells]
  uint16_t reg = 0;  // region, 0 for none; BORDER_REG marks the border band
  uint32_t con = 0;  // four 6-bit neighbour slots (x−1, z+1, x+1, z−1): the neighbour's layer in its column,
                     // or NOT_CONNECTED [24 bits]
  uint8_t h = 0;     // open height above y [cells, 255 for "unbounded"]
};

struct CompactHeightfield {
  int width = 0;
  int height = 0;
  int span_count = 0;
  int walkable_height = 0;  // [cells]
  int walkable_climb = 0;   // [cells]
  int border_size = 0;      // the band left out of regions [cells]
  uint16_t max_distance = 0;  // largest value of `dist` before blurring
  uint16_t max_regions = 0;   // largest region id
  std::array<float, 3> bmin{};
  std::array<float, 3> bmax{};
  float cs = 0;
  float ch = 0;
  std::vector<CompactCell> cells;  // width × height
  std::vector<CompactSpan> spans;  // span_count
  std::vector<uint16_t> dist;      // span_count: distance to the region edge [half cells]; empty before stage 8
  std::vector<uint8_t> areas;      // span_count
};

inline int get_con(const CompactSpan& s, int dir) { return static_cast<int>((s.con >> (dir * 6)) & 0x3F); }
inline int dir_offset_x(int dir) { return std::array{-1, 0, 1, 0}[dir & 3]; }
inline int dir_offset_y(int dir) { return std::array{0, 1, 0, -1}[dir & 3]; }

// The outline of one region, in cells of the tile without its border.
struct Contour {
  std::vector<int32_t> verts;   // four per vertex: x, y, z, flags and the neighbour region (simplified)
  std::vector<int32_t> rverts;  // four per vertex: the raw outline
  uint16_t reg = 0;
  uint8_t area = 0;
};

struct ContourSet {
  std::vector<Contour> contours;  // a hole merged into its outline is left with no vertices
  std::array<float, 3> bmin{};    // the tile without its border
  std::array<float, 3> bmax{};
  float cs = 0;
  float ch = 0;
  int width = 0;   // cells without the border
  int height = 0;
  int border_size = 0;
  float max_error = 0;
};

struct PolyMesh {
  std::vector<uint16_t> verts;  // three per vertex: x, y, z in cells from bmin
  std::vector<uint16_t> polys;  // 2 × nvp per polygon: its vertex row then its neighbour row; MESH_NULL_IDX for
                                // an empty slot or no neighbour, 0x8000 + side for an edge on the tile border
  std::vector<uint16_t> regs;   // per polygon: its region, MULTIPLE_REGS when merged from several
  std::vector<uint16_t> flags;  // per polygon: zero, for the caller's use
  std::vector<uint8_t> areas;   // per polygon
  int nverts = 0;
  int npolys = 0;
  int nvp = 0;  // vertices per polygon [3 .. MAX_VERTS_PER_POLY]
  std::array<float, 3> bmin{};
  std::array<float, 3> bmax{};
  float cs = 0;
  float ch = 0;
  int border_size = 0;
  float max_edge_error = 0;
};

struct DetailMesh {
  std::vector<uint32_t> meshes;  // four per polygon: first vertex, vertex count, first triangle, triangle count
  std::vector<float> verts;      // three per vertex: world x, y, z [m]
  std::vector<uint8_t> tris;     // four per triangle: three vertex indices within the submesh, then edge flags
                                 // (two bits per edge, 1 where the edge lies on the polygon's outline)
};

// 1. An empty grid of voxel columns over the box. Fails ("a heightfield") on a box that is not finite or has no
// size, a cell size or height not above zero, more than MAX_CELLS_PER_SIDE cells a side, or a height that span
// tops cannot reach (SPAN_MAX_HEIGHT cells or more), so that no span is ever cut off at the top.
tl::expected<Heightfield, Error> new_heightfield(const Box& box, float cs, float ch);

// 2. Voxelises triangles (three vertex indices each, into `verts` of three floats per vertex) with one area byte
// each. A span whose top lies within `merge_threshold` cells of an overlapping span's top takes the larger area.
// Fails ("rasterized") on an index out of range, a count over its cap or more spans than MAX_SPANS; vertices that
// are not finite make no spans.
tl::expected<void, Error> rasterise_triangles(Heightfield& hf, std::span<const float> verts,
                                              std::span<const int32_t> tris, std::span<const uint8_t> areas,
                                              int merge_threshold);

// 3. A non-walkable span just above a walkable one (within `walkable_climb`) becomes walkable: kerbs and stairs.
void filter_low_hanging_obstacles(Heightfield& hf, int walkable_climb);
// 4. A walkable span beside a drop of more than `walkable_climb`, or whose neighbours differ too much, is not.
void filter_ledge_spans(Heightfield& hf, int walkable_height, int walkable_climb);
// 5. A walkable span with less than `walkable_height` of open space above it is not.
void filter_low_height_spans(Heightfield& hf, int walkable_height);

// 6. The open spaces above the walkable spans, with their neighbours. Fails ("a compact heightfield") on a column
// with more than MAX_COLUMN_SPANS open spans or more spans than a 24-bit row can name.
tl::expected<CompactHeightfield, Error> build_compact_heightfield(const Heightfield& hf, int walkable_height,
                                                                  int walkable_climb);

// 7. Clears the walkable area within `radius` cells of its edge.
void erode_walkable_area(CompactHeightfield& chf, int radius);
// 8. Each span's distance to the edge of its area, blurred.
void build_distance_field(CompactHeightfield& chf);
// 9. Watershed regions; none in the band of `border_size` cells (taken within 0 … the field's larger side, and
// kept as the field's `border_size`); regions smaller than `min_region_area` spans are dropped, those up to
// `merge_region_area` merged into a neighbour. Fails ("regions") when the ids run out or the distance field is
// missing.
tl::expected<void, Error> build_regions(CompactHeightfield& chf, int border_size, int min_region_area,
                                        int merge_region_area);

// 10. The simplified outline of every region.
ContourSet build_contours(const CompactHeightfield& chf, float max_error, int max_edge_len, int flags);

// 11. Convex polygons of at most `nvp` vertices. Fails ("a polygon mesh") when `nvp` is out of range or the
// vertices or polygons outgrow 16-bit indices.
tl::expected<PolyMesh, Error> build_poly_mesh(const ContourSet& cset, int nvp);

// 12. Finer triangles for every polygon that follow the heightfield within `sample_error`.
DetailMesh build_detail_mesh(const PolyMesh& mesh, const CompactHeightfield& chf, float sample_dist,
                             float sample_error);

}  // namespace navbuild
