// Runs every stage of the builder over a test scene, in the order the tile build calls them.
#include "pipeline.h"

#include <cstring>

namespace navbuild_scenes {

// Stages edit their record in place, so the result holds final states: hf after the three filters,
// chf after erosion, distances and regions. A failed stage returns its error at once and the
// partial result is dropped.
tl::expected<Built, navbuild::Error> build_all(const Scene& s, const Params& p) {
  Built b;
  auto hf = navbuild::new_heightfield(s.box, p.cs, p.ch);
  if (!hf) return tl::unexpected(hf.error());
  b.hf = std::move(*hf);
  if (auto r = navbuild::rasterise_triangles(b.hf, s.verts, s.tris, s.areas, p.walkable_climb); !r) {
    return tl::unexpected(r.error());
  }
  navbuild::filter_low_hanging_obstacles(b.hf, p.walkable_climb);
  navbuild::filter_ledge_spans(b.hf, p.walkable_height, p.ledge_climb);
  navbuild::filter_low_height_spans(b.hf, p.walkable_height);
  auto chf = navbuild::build_compact_heightfield(b.hf, p.walkable_height, p.walkable_climb);
  if (!chf) return tl::unexpected(chf.error());
  b.chf = std::move(*chf);
  navbuild::erode_walkable_area(b.chf, p.radius);
  navbuild::build_distance_field(b.chf);
  if (auto r = navbuild::build_regions(b.chf, p.border, p.min_region_area, p.merge_region_area); !r) {
    return tl::unexpected(r.error());
  }
  b.cset = navbuild::build_contours(b.chf, p.max_error, p.max_edge_len, p.contour_flags);
  auto pmesh = navbuild::build_poly_mesh(b.cset, p.nvp);
  if (!pmesh) return tl::unexpected(pmesh.error());
  b.pmesh = std::move(*pmesh);
  // Needs the compact heightfield beside the polygons, since the surface heights come from there.
  b.dmesh = navbuild::build_detail_mesh(b.pmesh, b.chf, p.detail_sample_dist, p.detail_sample_error);
  return b;
}

namespace {

struct Fnv {
  uint64_t h = 14695981039346656037ull;
  void bytes(const void* data, size_t n) {
    const auto* c = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
      // FNV-1a mixes the byte in before multiplying; the product wraps at 64 bits.
      h ^= c[i];
      h *= 1099511628211ull;
    }
  }
  template <typename T>
  void value(T v) {
    // Hashes the value's own bytes, so its width counts: a uint8_t adds one byte, a uint32_t four.
    bytes(&v, sizeof v);
  }
  template <typename T>
  void list(const std::vector<T>& v) {
    // The length goes first, so {1,2},{3} and {1},{2,3} hash differently.
    value(static_cast<uint64_t>(v.size()));
    for (const T& x : v) value(x);
  }
};

}  // namespace

uint64_t digest(const Built& b) {
  Fnv f;
  for (uint32_t head : b.hf.columns) {
    // Follows the chain, so where spans sit in storage does not affect the digest.
    for (uint32_t s = head; s != navbuild::NO_SPAN; s = b.hf.spans[s].next) {
      f.value(b.hf.spans[s].smin);
      f.value(b.hf.spans[s].smax);
      f.value(b.hf.spans[s].area);
    }
    // Ends the column, so a span that moves to a neighbouring column changes the digest.
    f.value(uint16_t{0xFFFF});
  }
  // Fields go in one by one, which keeps any padding out.
  for (const navbuild::CompactSpan& s : b.chf.spans) {
    f.value(s.y);
    f.value(s.reg);
    f.value(s.con);
    f.value(s.h);
  }
  f.list(b.chf.dist);
  f.list(b.chf.areas);
  for (const navbuild::Contour& c : b.cset.contours) {
    f.list(c.verts);
    f.list(c.rverts);
  }
  f.list(b.pmesh.verts);
  f.list(b.pmesh.polys);
  f.list(b.pmesh.regs);
  f.list(b.pmesh.areas);
  f.list(b.dmesh.meshes);
  f.list(b.dmesh.verts);
  f.list(b.dmesh.tris);
  return f.h;
}

}  // namespace navbuild_scenes
