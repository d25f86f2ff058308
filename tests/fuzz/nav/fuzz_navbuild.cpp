// Arbitrary triangles and parameters through every stage of the navigation-mesh builder: a stage's failure or
// records that keep their invariants (spans ordered in their columns, rows and indices in range, detail ranges
// inside their arrays), never a crash. Boxes are kept to a few tens of thousands of cells and the detail stage to a
// few thousand inner samples, so each input is quick.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "nav/build/navbuild.h"

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  uint8_t u8() { return pos < size ? data[pos++] : 0; }
  uint16_t u16() { return static_cast<uint16_t>(u8() | (u8() << 8)); }
  float raw() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(u8()) << (8 * i);
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
  }
};

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// The detail stage weighs each inner sample against the polygon's triangles once for every point it adds (up to
// MAX_DETAIL_VERTS of them), so a sample distance far finer than the cells makes one input take minutes. Inputs
// whose polygons hold more samples than this stop before that stage; grids past the builder's cap hold none.
constexpr double MAX_INNER_SAMPLES = 4096;

// The inner samples of every polygon as the detail stage lays them out: a grid at the sample distance over the
// polygon's box, empty where it outgrows the builder's cap.
double inner_samples(const navbuild::PolyMesh& m, float sample_dist) {
  if (!(sample_dist > 0) || !std::isfinite(sample_dist)) return 0;
  const double d = sample_dist;
  double total = 0;
  for (int i = 0; i < m.npolys; ++i) {
    double lo[2] = {1e300, 1e300};
    double hi[2] = {-1e300, -1e300};
    for (int j = 0; j < m.nvp; ++j) {
      const uint16_t v = m.polys[static_cast<size_t>(i) * m.nvp * 2 + j];
      if (v == navbuild::MESH_NULL_IDX) break;
      for (int a = 0; a < 2; ++a) {
        const double at = m.bmin[a * 2] + static_cast<double>(m.verts[v * 3 + a * 2]) * m.cs;
        lo[a] = std::min(lo[a], at);
        hi[a] = std::max(hi[a], at);
      }
    }
    const double grid = (std::ceil(hi[0] / d) - std::floor(lo[0] / d)) * (std::ceil(hi[1] / d) - std::floor(lo[1] / d));
    if (grid <= navbuild::MAX_DETAIL_SAMPLES) total += grid;
  }
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  const uint8_t mode = in.u8();
  const bool raw_box = mode & 1;
  const bool raw_verts = mode & 2;

  navbuild::Box box;
  float cs;
  float ch;
  if (raw_box) {
    for (float& v : box.min) v = in.raw();
    for (float& v : box.max) v = in.raw();
    cs = in.raw();
    ch = in.raw();
  } else {
    for (int k = 0; k < 3; ++k) {
      box.min[k] = static_cast<float>(static_cast<int8_t>(in.u8())) * 0.25f;
      box.max[k] = box.min[k] + 0.5f + static_cast<float>(in.u8() % 64) * 0.25f;
    }
    cs = 0.1f + static_cast<float>(in.u8()) * 0.01f;
    ch = 0.05f + static_cast<float>(in.u8()) * 0.005f;
  }
  // Parameters in their usual ranges, or (mode bit 4) any 32-bit values.
  const bool raw_params = mode & 4;
  auto param = [&](int range) {
    if (!raw_params) return in.u8() % range;
    return static_cast<int>(static_cast<uint32_t>(in.u16()) | (static_cast<uint32_t>(in.u16()) << 16));
  };
  auto fparam = [&](float step) { return raw_params ? in.raw() : static_cast<float>(in.u8()) * step; };
  const int walkable_height = param(32);
  const int walkable_climb = param(16);
  const int ledge_climb = param(16);
  const int radius = param(8);
  const int border = param(16);
  const int min_region = param(32);
  const int merge_region = param(64);
  const float max_error = fparam(0.02f);
  const int max_edge = param(64);
  const int flags = param(4);
  const int nvp = param(9);
  const float sample_dist = fparam(0.02f);
  const float sample_error = fparam(0.005f);

  auto hf = navbuild::new_heightfield(box, cs, ch);
  if (!hf) {
    check(hf.error().stage == "a heightfield");
    return 0;
  }
  if (static_cast<int64_t>(hf->width) * hf->height > 40000) return 0;

  const int nverts = in.u8();
  std::vector<float> verts;
  for (int i = 0; i < nverts; ++i) {
    for (int k = 0; k < 3; ++k) {
      if (raw_verts) {
        verts.push_back(in.raw());
      } else {
        const float t = static_cast<float>(in.u16()) / 65535.0f;
        verts.push_back(box.min[k] - 1 + t * (box.max[k] - box.min[k] + 2));
      }
    }
  }
  std::vector<int32_t> tris;
  std::vector<uint8_t> areas;
  while (in.pos + 4 <= in.size) {
    // Indices up to two past the end, so that some are out of range.
    for (int k = 0; k < 3; ++k) tris.push_back(static_cast<int32_t>(in.u8() % (nverts + 2)));
    areas.push_back(in.u8());
  }

  if (auto r = navbuild::rasterise_triangles(*hf, verts, tris, areas, walkable_climb); !r) {
    check(r.error().stage == "rasterized");
    return 0;
  }
  navbuild::filter_low_hanging_obstacles(*hf, walkable_climb);
  navbuild::filter_ledge_spans(*hf, walkable_height, ledge_climb);
  navbuild::filter_low_height_spans(*hf, walkable_height);
  for (uint32_t head : hf->columns) {
    int last_top = -1;
    for (uint32_t s = head; s != navbuild::NO_SPAN; s = hf->spans[s].next) {
      const navbuild::Span& span = hf->spans[s];
      check(span.smin < span.smax && span.smax <= navbuild::SPAN_MAX_HEIGHT);
      check(static_cast<int>(span.smin) > last_top);
      check(span.area <= navbuild::WALKABLE_AREA);
      last_top = span.smax;
    }
  }

  auto chf = navbuild::build_compact_heightfield(*hf, walkable_height, walkable_climb);
  if (!chf) {
    check(chf.error().stage == "a compact heightfield");
    return 0;
  }
  for (const navbuild::CompactCell& c : chf->cells) check(c.first + c.count <= static_cast<uint32_t>(chf->span_count));
  navbuild::erode_walkable_area(*chf, radius);
  navbuild::build_distance_field(*chf);
  if (auto r = navbuild::build_regions(*chf, border, min_region, merge_region); !r) {
    check(r.error().stage == "regions");
    return 0;
  }
  const navbuild::ContourSet cset = navbuild::build_contours(*chf, max_error, max_edge, flags);
  auto pmesh = navbuild::build_poly_mesh(cset, nvp);
  if (!pmesh) {
    check(pmesh.error().stage == "a polygon mesh");
    return 0;
  }
  check(pmesh->polys.size() == static_cast<size_t>(pmesh->npolys) * pmesh->nvp * 2);
  check(pmesh->verts.size() == static_cast<size_t>(pmesh->nverts) * 3);
  for (int i = 0; i < pmesh->npolys; ++i) {
    const uint16_t* p = &pmesh->polys[i * pmesh->nvp * 2];
    for (int j = 0; j < pmesh->nvp; ++j) {
      check(p[j] == navbuild::MESH_NULL_IDX || p[j] < pmesh->nverts);
      const uint16_t n = p[pmesh->nvp + j];
      check(n == navbuild::MESH_NULL_IDX || (n & 0x8000) || n < pmesh->npolys);
    }
  }
  if (inner_samples(*pmesh, sample_dist) > MAX_INNER_SAMPLES) return 0;
  const navbuild::DetailMesh dmesh = navbuild::build_detail_mesh(*pmesh, *chf, sample_dist, sample_error);
  for (size_t i = 0; i + 3 < dmesh.meshes.size(); i += 4) {
    const uint32_t* m = &dmesh.meshes[i];
    check(static_cast<size_t>(m[0] + m[1]) * 3 <= dmesh.verts.size());
    check(static_cast<size_t>(m[2] + m[3]) * 4 <= dmesh.tris.size());
    check(m[1] <= static_cast<uint32_t>(navbuild::MAX_DETAIL_VERTS));
    for (uint32_t t = m[2]; t < m[2] + m[3]; ++t) {
      for (int k = 0; k < 3; ++k) check(dmesh.tris[t * 4 + k] < m[1]);
    }
  }
  return 0;
}
