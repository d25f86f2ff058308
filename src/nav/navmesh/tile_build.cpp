// Gathering the static objects' triangles in world space and building one tile: terrain triangles under the tile
// and the objects' triangles through the builder's twelve stages, then which polygons lie on the terrain, which
// lie buried inside closed objects (dropped) and the detail triangles of the others.
#include "nav/navmesh/tile_build.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>

#include "nav/build/navbuild.h"
#include "sim/obstacles.h"
#include "world/terrain.h"
#include "world/world.h"

namespace navmesh {

namespace {

constexpr float DEG = 0.017453292f;

// Keeps cell counts within 0 to 65535 before the cast, so a negative value becomes 0 and a huge
// one cannot overflow. The cast drops any fraction, so callers round first.
int clamp_cells(float v) { return static_cast<int>(std::clamp(v, 0.0f, 65535.0f)); }

std::optional<float> terrain_height(const world::World& world, float x, float z) {
  auto h = terrain::height_at(world, x, z);
  if (!h) return std::nullopt;
  return static_cast<float>(h->height_m);
}

Point sub(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
// An edge along +z followed by one along +x gives a vector along +y: (0,0,1) and (1,0,0) yield
// (0,1,0). The terrain triangles below are ordered to match this, so their normals point up.
Point cross(const Point& a, const Point& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float length(const Point& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

// The collision mesh the build uses: the second of two or more, else the first.
const sim::CollisionMesh* build_mesh(const sim::Obstacle& o) {
  if (o.meshes.empty()) return nullptr;
  return o.meshes.size() >= 2 ? o.meshes[1].get() : o.meshes[0].get();
}

// No directed edge twice, ends rounded to whole millimetres; degenerate edges are ignored.
bool consistently_wound(const sim::CollisionMesh& mesh) {
  using Key = std::array<int64_t, 3>;
  // Vertices are compared by rounded position, not by index, because a mesh may store the same
  // corner several times. For example 1.2341 and 1.2339 both become 1234 and count as one point.
  auto key = [](const sim::Vec3& v) {
    auto mm = [](float c) { return static_cast<int64_t>(std::round(static_cast<double>(c) * 1000.0)); };
    return Key{mm(v.x), mm(v.y), mm(v.z)};
  };
  std::set<std::pair<Key, Key>> seen;
  const size_t nv = mesh.vertices.size();
  for (const sim::CollisionTriangle& t : mesh.triangles) {
    if (t.vertex[0] >= nv || t.vertex[1] >= nv || t.vertex[2] >= nv) continue;
    for (int e = 0; e < 3; ++e) {
      Key a = key(mesh.vertices[t.vertex[e]]), b = key(mesh.vertices[t.vertex[(e + 1) % 3]]);
      if (a == b) continue;
      // Two neighbours with the same winding run along their shared edge in opposite directions,
      // so meeting one direction twice means a flipped or repeated triangle. Open border edges
      // pass, so a true result does not prove that the mesh is closed.
      if (!seen.insert({a, b}).second) return false;
    }
  }
  return true;
}

// Turns a mesh normal into world space with the same rotation layout as to_world, but divides by
// the scale so the normal stays perpendicular to a stretched face. With scale (2,1,1) and no
// rotation, (1,1,0) becomes (0.5,1,0). The result is not of unit length; the caller normalises it.
Point face_normal(const sim::Obstacle& o, const sim::Vec3& m) {
  const std::array<float, 3> mv{m.x, m.y, m.z}, s{o.scale.x, o.scale.y, o.scale.z};
  Point w{};
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 3; ++i) w[c] += o.rotation[3 * i + c] * mv[i] / s[i];
  }
  return w;
}

}  // namespace

Derived derive(const Params& p) {
  Derived d;
  d.tile_m = tile_size(p);
  // Radius and height round up and climb rounds down, so whole cells never make the agent smaller
  // or more able than its parameters. The 0.001 absorbs float error: 1.5 over cells of 0.1 stays
  // 15 even if the quotient lands slightly above it.
  d.walkable_radius = clamp_cells(std::ceil(p.agent_radius / p.cell_size - 0.001f));
  // The border is extra cells around the tile in which outside geometry still counts, so erosion
  // and regions near the tile's edge see what lies beyond it. It has to grow with the radius,
  // since erosion reaches that far.
  d.border = d.walkable_radius + 3;
  d.walkable_height = clamp_cells(std::ceil(p.agent_height / p.cell_height - 0.001f));
  d.walkable_climb = clamp_cells(std::floor(p.agent_climb / p.cell_height + 0.001f));
  // The rise across two cells on the steepest walkable object slope; a smaller limit would let the
  // ledge filter remove slopes that passed the angle test. At 46 degrees with cells of 0.25 by 0.1
  // it is 1.0355 * 0.5 / 0.1 = 5.18, rounded up to 6.
  d.ledge_climb = std::max(
      d.walkable_climb, clamp_cells(std::ceil(std::tan(p.object_slope * DEG) * 2 * p.cell_size / p.cell_height)));
  // Slope limits are kept as cosines so they compare directly with the y of a unit normal: a
  // larger y means a flatter face.
  d.terrain_limit = std::cos(p.terrain_slope * DEG);
  d.object_limit = std::cos(p.object_slope * DEG);
  d.max_edge_len = clamp_cells(12.0f / p.cell_size);
  d.detail_sample_dist = 6 * p.cell_size;
  d.detail_sample_error = p.cell_height;
  return d;
}

// Scale comes first, then rotation, then position. Row i of the rotation is where local axis i
// points in the world, and face_normal relies on the same layout.
Point to_world(const sim::Obstacle& o, const Point& p) {
  const Point x{p[0] * o.scale.x, p[1] * o.scale.y, p[2] * o.scale.z};
  const std::array<float, 3> pos{o.position.x, o.position.y, o.position.z};
  Point w{};
  for (int c = 0; c < 3; ++c) {
    w[c] = x[0] * o.rotation[c] + x[1] * o.rotation[3 + c] + x[2] * o.rotation[6 + c] + pos[c];
  }
  return w;
}

// Obstacles without a mesh or without a usable triangle add no entry, so an index into the result
// is not an obstacle index. Tile lists refer to positions in this result.
std::vector<TileGeometry> gather_geometry(std::span<const sim::Obstacle> obstacles, const Params& params) {
  const Derived d = derive(params);
  std::map<const sim::CollisionMesh*, bool> wound;  // the winding test runs once per shared mesh
  std::vector<TileGeometry> out;
  for (const sim::Obstacle& o : obstacles) {
    const sim::CollisionMesh* mesh = build_mesh(o);
    if (mesh == nullptr) continue;
    auto [it, fresh] = wound.try_emplace(mesh, false);
    if (fresh) it->second = consistently_wound(*mesh);
    const bool consistent = it->second;
    TileGeometry g;
    g.verts.reserve(mesh->vertices.size());
    // Every vertex is copied, used or not, so the triangles' own indices stay valid for g.verts.
    for (const sim::Vec3& v : mesh->vertices) g.verts.push_back(to_world(o, {v.x, v.y, v.z}));
    std::vector<float> normal_y;
    const size_t nv = g.verts.size();
    for (const sim::CollisionTriangle& t : mesh->triangles) {
      if (t.vertex[0] >= nv || t.vertex[1] >= nv || t.vertex[2] >= nv) continue;
      const Point& p0 = g.verts[t.vertex[0]];
      const Point c = cross(sub(g.verts[t.vertex[1]], p0), sub(g.verts[t.vertex[2]], p0));
      const float clen = length(c);
      // The cross product's length is twice the triangle's area, so slivers are dropped here. The
      // negated comparison also drops triangles whose length is NaN.
      if (!(clen >= 0.000001f)) continue;
      Point w = face_normal(o, t.normal);
      // The lower bound avoids a division by zero; a zero stored normal ends up with a y of 0.
      const float wlen = std::max(length(w), 0.000000001f);
      const float wy = w[1] / wlen;
      // With consistent winding the sign of the stored normal's y counts, so undersides are not
      // walkable. Otherwise up and down cannot be told apart, and the absolute y of the computed
      // normal lets a flat face pass whichever way it is wound.
      const float slope = consistent ? wy : std::fabs(c[1]) / clen;
      g.tris.push_back(t.vertex);
      g.walkable.push_back(d.object_limit <= slope);
      // Added only together with a kept triangle, so tris, walkable and normal_y share one index.
      normal_y.push_back(wy);
    }
    if (g.tris.empty()) continue;
    // Left empty for a mesh with mixed winding, which makes buried pass over the whole object.
    if (consistent) g.normal_y = std::move(normal_y);
    // The box starts inside out so that the first real coordinate replaces both ends. Index 0 is x
    // and 1 is z, hence v[a * 2] below.
    g.min = {3.4028235e38f, 3.4028235e38f};
    g.max = {-3.4028235e38f, -3.4028235e38f};
    for (const Point& v : g.verts) {
      for (int a = 0; a < 2; ++a) {
        const float c = v[a * 2];
        if (std::isnan(c)) continue;
        g.min[a] = std::min(g.min[a], c);
        g.max[a] = std::max(g.max[a], c);
      }
    }
    out.push_back(std::move(g));
  }
  return out;
}

namespace {

using Clock = std::chrono::steady_clock;

// Whole seconds and the remainder are converted separately, so 1.5 s becomes 1 + 0.5. A reversed
// pair gives 0.
float seconds(Clock::time_point a, Clock::time_point b) {
  if (b < a) return 0;
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(b - a).count();
  return static_cast<float>(ns / 1000000000) + static_cast<float>(ns % 1000000000) / 1e9f;
}

// The polygon's ring: its row up to the first empty slot.
std::vector<uint16_t> ring_of(const navbuild::PolyMesh& pm, int p) {
  std::vector<uint16_t> ring;
  for (int j = 0; j < pm.nvp; ++j) {
    uint16_t v = pm.polys[static_cast<size_t>(p) * 2 * pm.nvp + j];
    if (v == navbuild::MESH_NULL_IDX) break;
    ring.push_back(v);
  }
  return ring;
}

// Looks straight up from the centre for the nearest surface more than 1 above it. If that surface
// faces up, the point lies beneath an object's top, so inside it; if it faces down, the point is
// in the open under an overhang. With the centre at 0, a box from -1 to 3 is hit at 3 with normal
// +1 and buries it, while one from 2 to 3 is hit at 2 with normal -1 and does not.
bool buried(std::span<const TileGeometry> geometry, std::span<const uint32_t> list, const Point& centre) {
  const float mx = centre[0], my = centre[1], mz = centre[2];
  bool found = false;
  float best = 0, best_ny = 0;
  for (uint32_t gi : list) {
    const TileGeometry& g = geometry[gi];
    if (!g.normal_y) continue;
    if (!(g.min[0] <= mx && mx <= g.max[0] && g.min[1] <= mz && mz <= g.max[1])) continue;
    const size_t count = std::min(g.tris.size(), g.normal_y->size());
    for (size_t t = 0; t < count; ++t) {
      const float ny = (*g.normal_y)[t];
      // Nearly vertical faces cover almost nothing seen from above and would give unstable
      // heights.
      if (std::fabs(ny) < 0.05f) continue;
      const Point &p0 = g.verts[g.tris[t][0]], &p1 = g.verts[g.tris[t][1]], &p2 = g.verts[g.tris[t][2]];
      // Twice the signed area of the triangle seen from above, used as the divisor of the
      // barycentric weights. A value near 0 is skipped before the division.
      const float d = (p1[2] - p2[2]) * (p0[0] - p2[0]) + (p0[2] - p2[2]) * (p2[0] - p1[0]);
      if (std::fabs(d) < 0.000000001f) continue;
      const float l0 = ((p1[2] - p2[2]) * (mx - p2[0]) + (p2[0] - p1[0]) * (mz - p2[2])) / d;
      const float l1 = ((p2[2] - p0[2]) * (mx - p2[0]) + (p0[0] - p2[0]) * (mz - p2[2])) / d;
      const float l2 = 1 - l0 - l1;
      // Weights of exactly 0 count as inside, so a point on an edge shared by two triangles does
      // not slip between them.
      if (!(l0 >= 0 && l1 >= 0 && l2 >= 0)) continue;
      const float a = l0 * p0[1] + l1 * p1[1] + l2 * p2[1];
      // Surfaces up to 1 above the centre are ignored, so the face the polygon itself lies on does
      // not count as a cover when it sits slightly higher.
      if (!(a > my + 1)) continue;
      if (!found || a < best) {
        found = true;
        best = a;
        best_ny = ny;
      }
    }
  }
  return found && best_ny > 0;
}

}  // namespace

// The entries of tile_list index geometry without a range check. ymin and ymax must be the same
// for all tiles of a build, so that their height cells start from one base.
tl::expected<TileResult, std::string> build_tile(const world::World& world, std::span<const TileGeometry> geometry,
                                                 std::span<const uint32_t> tile_list, const Params& params,
                                                 uint32_t tx, uint32_t tz, float ymin, float ymax) {
  const auto t0 = Clock::now();
  const Derived d = derive(params);
  const float cs = params.cell_size;
  // The volume starts one border before the tile and ends one after it. With 128 cells of 0.25 and
  // a border of 5, tile 1 starts at 32 - 1.25 = 30.75 and spans 138 * 0.25 = 34.5, up to 65.25.
  const float min_x = static_cast<float>(tx) * static_cast<float>(params.tile_cells) * cs - static_cast<float>(d.border) * cs;
  const float min_z = static_cast<float>(tz) * static_cast<float>(params.tile_cells) * cs - static_cast<float>(d.border) * cs;
  const float span = static_cast<float>(params.tile_cells + 2 * static_cast<uint32_t>(d.border)) * cs;
  const float max_x = min_x + span, max_z = min_z + span;

  // Terrain samples under the tile and its border, rows outer.
  std::vector<float> verts;
  std::vector<int32_t> tris;
  std::vector<uint8_t> areas;
  const uint64_t n = world.res;
  const float c = static_cast<float>(world.world_size) / static_cast<float>(n);
  if (n >= 1 && c > 0) {
    const int64_t last = static_cast<int64_t>(n) - 1;
    // Rounds outward so the samples enclose the volume, then clamps to those that exist. With
    // samples every 2, the range 30.75 to 65.25 takes samples 15 to 33; a negative start becomes
    // 0.
    const int64_t k0 = std::max<int64_t>(static_cast<int64_t>(std::floor(min_x / c)), 0);
    const int64_t k1 = std::min<int64_t>(static_cast<int64_t>(std::ceil(max_x / c)), last);
    const int64_t j0 = std::max<int64_t>(static_cast<int64_t>(std::floor(min_z / c)), 0);
    const int64_t j1 = std::min<int64_t>(static_cast<int64_t>(std::ceil(max_z / c)), last);
    if (k0 <= k1 && j0 <= j1) {
      const int64_t cols = k1 - k0 + 1;
      for (int64_t j = j0; j <= j1; ++j) {
        for (int64_t k = k0; k <= k1; ++k) {
          const float x = static_cast<float>(k) * c, z = static_cast<float>(j) * c;
          // A missing height is placed at the bottom of the volume instead of being left out,
          // because the row and column arithmetic below needs a full grid.
          verts.insert(verts.end(), {x, terrain_height(world, x, z).value_or(ymin), z});
        }
      }
      const float water = static_cast<float>(world.water_level);
      auto corner = [&](int64_t k, int64_t j) {
        const size_t i = static_cast<size_t>((j - j0) * cols + (k - k0));
        return Point{verts[i * 3], verts[i * 3 + 1], verts[i * 3 + 2]};
      };
      // Adds one terrain triangle with area 255, or 0 when it is too deep, too steep or of the
      // excluded material. Blocked triangles are still added, so they take up space in the
      // heightfield without being walkable.
      auto add = [&](int64_t ka, int64_t ja, int64_t kb, int64_t jb, int64_t kc, int64_t jc) {
        const Point p0 = corner(ka, ja), p1 = corner(kb, jb), p2 = corner(kc, jc);
        uint8_t area = 255;
        const Point nrm = cross(sub(p1, p0), sub(p2, p0));
        const float len = length(nrm);
        const float ny = len > 0 ? nrm[1] / len : 0;
        // The lowest corner decides: with water at 10 and a permitted depth of 1, a corner at 8.9
        // blocks the whole triangle.
        if (water - params.max_water_depth > std::min({p0[1], p1[1], p2[1]})) {
          area = 0;
        } else if (std::fabs(ny) < d.terrain_limit) {
          // The material is read once, at the triangle's centre, and applies to all of it.
          area = 0;
        } else if (world::material_at(world, (p0[0] + p1[0] + p2[0]) / 3, (p0[2] + p1[2] + p2[2]) / 3) == 7) {
          area = 0;
        }
        for (auto [k, j] : {std::pair{ka, ja}, std::pair{kb, jb}, std::pair{kc, jc}}) {
          tris.push_back(static_cast<int32_t>((j - j0) * cols + (k - k0)));
        }
        areas.push_back(area);
      };
      for (int64_t j = j0; j < j1; ++j) {
        for (int64_t k = k0; k < k1; ++k) {
          // Both triangles share the diagonal from (k, j) to (k + 1, j + 1), and both orders give
          // a normal pointing up.
          add(k, j, k + 1, j + 1, k + 1, j);
          add(k, j, k, j + 1, k + 1, j + 1);
        }
      }
    }
  }
  // The objects that reach into the tile, in list order.
  for (uint32_t gi : tile_list) {
    const TileGeometry& g = geometry[gi];
    // Must be read before the object's vertices are appended, since it shifts the object's local
    // indices to their place in the joint list.
    const auto base = static_cast<int32_t>(verts.size() / 3);
    for (const Point& v : g.verts) verts.insert(verts.end(), v.begin(), v.end());
    for (size_t t = 0; t < g.tris.size(); ++t) {
      for (uint32_t v : g.tris[t]) tris.push_back(base + static_cast<int32_t>(v));
      areas.push_back(g.walkable[t] ? 255 : 0);
    }
  }

  auto fail = [](const navbuild::Error& e) { return tl::unexpected(e.text()); };
  auto hf = navbuild::new_heightfield(navbuild::Box{.min = {min_x, ymin, min_z}, .max = {max_x, ymax, max_z}}, cs,
                                      params.cell_height);
  if (!hf) return fail(hf.error());
  if (auto r = navbuild::rasterise_triangles(*hf, verts, tris, areas, d.walkable_climb); !r) return fail(r.error());
  // The order matters: the first filter can make low obstacles walkable again, and the next two
  // then remove ledges and spots without headroom, including among those.
  navbuild::filter_low_hanging_obstacles(*hf, d.walkable_climb);
  navbuild::filter_ledge_spans(*hf, d.walkable_height, d.ledge_climb);
  navbuild::filter_low_height_spans(*hf, d.walkable_height);
  const auto t1 = Clock::now();
  auto chf = navbuild::build_compact_heightfield(*hf, d.walkable_height, d.walkable_climb);
  if (!chf) return fail(chf.error());
  *hf = navbuild::Heightfield{};  // the spans are not needed past this point
  // Erosion comes before the distance field and regions, so these are built only from cells that
  // keep the agent's radius away from walls and drops.
  navbuild::erode_walkable_area(*chf, d.walkable_radius);
  navbuild::build_distance_field(*chf);
  if (auto r = navbuild::build_regions(*chf, d.border, 8, 20); !r) return fail(r.error());
  const auto t2 = Clock::now();
  auto cset = navbuild::build_contours(*chf, 1.3f, d.max_edge_len, navbuild::CONTOUR_TESS_WALL_EDGES);
  auto pm = navbuild::build_poly_mesh(cset, navbuild::MAX_VERTS_PER_POLY);
  if (!pm) return fail(pm.error());
  const auto t3 = Clock::now();

  TileResult out;
  out.verts.reserve(static_cast<size_t>(pm->nverts));
  for (int v = 0; v < pm->nverts; ++v) {
    const uint16_t* q = &pm->verts[static_cast<size_t>(v) * 3];
    // The builder's vertices are whole cells counted from its lower corner: with a base of -1 and
    // a cell height of 0.1, a stored y of 25 is 1.5.
    out.verts.push_back({pm->bmin[0] + q[0] * pm->cs, pm->bmin[1] + q[1] * pm->ch, pm->bmin[2] + q[2] * pm->cs});
  }
  const int np = pm->npolys;
  std::vector<bool> ground(static_cast<size_t>(np), false);
  for (int p = 0; p < np; ++p) {
    bool on = true;
    for (uint16_t v : ring_of(*pm, p)) {
      const Point& w = out.verts[v];
      auto h = terrain_height(world, w[0], w[2]);
      // Each corner may lie from 0.3 below to 0.5 above the terrain; one corner outside that, or
      // without terrain, takes the polygon off the ground. The interior is not tested.
      if (!h || !(w[1] - *h >= -0.3f && w[1] - *h <= 0.5f)) {
        on = false;
        break;
      }
    }
    ground[static_cast<size_t>(p)] = on;
  }
  std::vector<std::vector<Triangle>> detail(static_cast<size_t>(np));
  std::vector<int> off_ground;
  for (int p = 0; p < np; ++p) {
    if (!ground[static_cast<size_t>(p)]) off_ground.push_back(p);
  }
  if (params.detail_meshes && !off_ground.empty()) {
    // The detail mesh of the polygons off the terrain only: ground polygons take their heights from the grid.
    navbuild::PolyMesh reduced = *pm;
    // The copy keeps all vertices, so the indices in the copied rows stay valid; only the
    // per-polygon arrays are rebuilt.
    reduced.polys.clear();
    reduced.regs.clear();
    reduced.flags.clear();
    reduced.areas.clear();
    const size_t row = static_cast<size_t>(pm->nvp) * 2;
    for (int p : off_ground) {
      const auto at = static_cast<size_t>(p);
      reduced.polys.insert(reduced.polys.end(), pm->polys.begin() + static_cast<ptrdiff_t>(at * row),
                           pm->polys.begin() + static_cast<ptrdiff_t>((at + 1) * row));
      reduced.regs.push_back(pm->regs[at]);
      reduced.flags.push_back(pm->flags[at]);
      reduced.areas.push_back(pm->areas[at]);
    }
    reduced.npolys = static_cast<int>(off_ground.size());
    const navbuild::DetailMesh dm =
        navbuild::build_detail_mesh(reduced, *chf, d.detail_sample_dist, d.detail_sample_error);
    // Each polygon has four numbers here, of which the vertex base, first triangle and triangle
    // count are read. k counts within the reduced mesh, and off_ground[k] leads back to the
    // original polygon.
    for (size_t k = 0; k < off_ground.size() && k * 4 + 3 < dm.meshes.size(); ++k) {
      const uint32_t vbase = dm.meshes[k * 4], tbase = dm.meshes[k * 4 + 2], tcount = dm.meshes[k * 4 + 3];
      auto& list = detail[static_cast<size_t>(off_ground[k])];
      for (uint32_t t = tbase; t < tbase + tcount; ++t) {
        Triangle tri{};
        for (int e = 0; e < 3; ++e) {
          // Triangles take four values each; the first three are vertices relative to this
          // polygon's vertex base.
          const size_t v = (vbase + dm.tris[t * 4 + static_cast<uint32_t>(e)]) * size_t{3};
          tri[static_cast<size_t>(e)] = {dm.verts[v], dm.verts[v + 1], dm.verts[v + 2]};
        }
        list.push_back(tri);
      }
    }
  }
  const auto t4 = Clock::now();

  // Polygons buried inside closed objects are dropped and the rest renumbered.
  std::vector<uint32_t> renumber(static_cast<size_t>(np), 0xFFFF);
  std::vector<TilePoly> polys;
  uint32_t kept = 0;
  for (int p = 0; p < np; ++p) {
    TilePoly tp;
    tp.verts = ring_of(*pm, p);
    const size_t rowp = static_cast<size_t>(p) * 2 * pm->nvp;
    // The second half of a polygon's row holds the neighbour across each edge, in ring order.
    for (size_t j = 0; j < tp.verts.size(); ++j) tp.nei.push_back(pm->polys[rowp + pm->nvp + j]);
    tp.area = pm->areas[static_cast<size_t>(p)];
    tp.ground = ground[static_cast<size_t>(p)];
    Point centre{};
    for (uint16_t v : tp.verts) {
      for (int a = 0; a < 3; ++a) centre[a] += out.verts[v][a];
    }
    for (float& a : centre) a /= static_cast<float>(tp.verts.empty() ? 1 : tp.verts.size());
    if (!tile_list.empty() && buried(geometry, tile_list, centre)) continue;
    renumber[static_cast<size_t>(p)] = kept++;
    polys.push_back(std::move(tp));
    // Moved in step with polys, because merge_tiles reads detail[p] for polygon p.
    out.detail.push_back(std::move(detail[static_cast<size_t>(p)]));
  }
  // This has to wait until all polygons are numbered, as a neighbour may come later. If polygon 1
  // of three is dropped, an edge to 2 now names 1 and an edge to 1 becomes 0xFFFF. Border values
  // from 0x8000 up pass unchanged.
  for (TilePoly& tp : polys) {
    for (uint16_t& e : tp.nei) {
      if (e < 0x8000) e = e < renumber.size() ? static_cast<uint16_t>(renumber[e]) : uint16_t{0xFFFF};
    }
  }
  out.polys = std::move(polys);
  // Terrain gathering, rasterising and filters; compact field to regions; contours and polygons;
  // ground test and detail. The burial test falls outside all four times.
  out.secs = {seconds(t0, t1), seconds(t1, t2), seconds(t2, t3), seconds(t3, t4)};
  return out;
}

}  // namespace navmesh
