// Stages 1 to 5: the voxel heightfield, rasterisation of triangles into its columns and the three span filters.
// A column's spans are chained upwards through `next` in increasing height and never overlap; spans freed by a
// merge are reused before the pool grows, and the pool never grows past MAX_SPANS.
#include "nav/build/navbuild.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "nav/build/navbuild_internal.h"

namespace navbuild {

tl::expected<Heightfield, Error> new_heightfield(const Box& box, float cs, float ch) {
  auto fail = [](std::string detail) { return tl::unexpected(Error{"a heightfield", std::move(detail)}); };
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(box.min[i]) || !std::isfinite(box.max[i])) return fail("the box is not finite");
    if (!(box.max[i] > box.min[i])) return fail(fmt::format("the box has no size on axis {}", i));
  }
  if (!std::isfinite(cs) || !(cs > 0) || !std::isfinite(ch) || !(ch > 0)) {
    return fail(fmt::format("bad cell size {} or cell height {}", cs, ch));
  }
  // The grid size rounds to the nearest cell, as the method does; it is checked in floats before any conversion.
  const float fw = (box.max[0] - box.min[0]) / cs + 0.5f;
  const float fh = (box.max[2] - box.min[2]) / cs + 0.5f;
  if (!(fw < MAX_CELLS_PER_SIDE + 1.0f) || !(fh < MAX_CELLS_PER_SIDE + 1.0f)) {
    return fail(fmt::format("more than {} cells a side", MAX_CELLS_PER_SIDE));
  }
  // Worked out as the rasteriser does, so that every span it makes lies below SPAN_MAX_HEIGHT and its clamps
  // never flatten a surface high above the box's floor.
  const float cells_tall = (box.max[1] - box.min[1]) * (1.0f / ch);
  if (!(cells_tall < static_cast<float>(SPAN_MAX_HEIGHT))) {
    return fail(fmt::format("the box is {} m tall, {:.0f} cells of {} m: spans reach {} cells", box.max[1] - box.min[1],
                            std::ceil(cells_tall), ch, SPAN_MAX_HEIGHT));
  }
  Heightfield hf;
  hf.width = static_cast<int>(fw);
  hf.height = static_cast<int>(fh);
  if (hf.width < 1 || hf.height < 1) return fail("the box is less than one cell wide");
  hf.bmin = box.min;
  hf.bmax = box.max;
  hf.cs = cs;
  hf.ch = ch;
  hf.columns.assign(static_cast<size_t>(hf.width) * hf.height, NO_SPAN);
  return hf;
}

namespace {

// Adds the span [smin, smax) to column (x, z), merging it with every span it touches. Returns false when the pool
// is full.
bool add_span(Heightfield& hf, int x, int z, uint16_t smin, uint16_t smax, uint8_t area, int merge_threshold) {
  uint32_t s = hf.free_span;
  if (s != NO_SPAN) {
    hf.free_span = hf.spans[s].next;
  } else {
    if (hf.spans.size() >= MAX_SPANS) return false;
    s = static_cast<uint32_t>(hf.spans.size());
    hf.spans.push_back({});
  }
  Span ns{.smin = smin, .smax = smax, .area = area, .next = NO_SPAN};
  uint32_t& head = hf.columns[static_cast<size_t>(x) + static_cast<size_t>(z) * hf.width];
  uint32_t prev = NO_SPAN;
  uint32_t cur = head;
  while (cur != NO_SPAN) {
    Span& c = hf.spans[cur];
    if (c.smin > ns.smax) break;
    if (c.smax < ns.smin) {
      prev = cur;
      cur = c.next;
      continue;
    }
    ns.smin = std::min(ns.smin, c.smin);
    ns.smax = std::max(ns.smax, c.smax);
    if (std::abs(static_cast<int>(ns.smax) - static_cast<int>(c.smax)) <= merge_threshold) {
      ns.area = std::max(ns.area, c.area);
    }
    const uint32_t next = c.next;
    c.next = hf.free_span;
    hf.free_span = cur;
    if (prev != NO_SPAN) {
      hf.spans[prev].next = next;
    } else {
      head = next;
    }
    cur = next;
  }
  if (prev != NO_SPAN) {
    ns.next = hf.spans[prev].next;
    hf.spans[prev].next = s;
  } else {
    ns.next = head;
    head = s;
  }
  hf.spans[s] = ns;
  return true;
}

// Splits the convex polygon `in` by the line where coordinate `axis` equals `at`: the part at or below goes to
// `below`, the rest to `above`. Points on the line go to both.
void divide_poly(const float* in, int nin, float* below, int& nbelow, float* above, int& nabove, float at, int axis) {
  float d[12];
  for (int i = 0; i < nin; ++i) d[i] = at - in[i * 3 + axis];
  int m = 0;
  int n = 0;
  for (int i = 0, j = nin - 1; i < nin; j = i, ++i) {
    const bool ina = d[j] >= 0;
    const bool inb = d[i] >= 0;
    if (ina != inb) {
      const float s = d[j] / (d[j] - d[i]);
      for (int k = 0; k < 3; ++k) below[m * 3 + k] = in[j * 3 + k] + (in[i * 3 + k] - in[j * 3 + k]) * s;
      for (int k = 0; k < 3; ++k) above[n * 3 + k] = below[m * 3 + k];
      ++m;
      ++n;
      if (d[i] > 0) {
        for (int k = 0; k < 3; ++k) below[m * 3 + k] = in[i * 3 + k];
        ++m;
      } else if (d[i] < 0) {
        for (int k = 0; k < 3; ++k) above[n * 3 + k] = in[i * 3 + k];
        ++n;
      }
    } else {
      if (d[i] >= 0) {
        for (int k = 0; k < 3; ++k) below[m * 3 + k] = in[i * 3 + k];
        ++m;
        if (d[i] != 0) continue;
      }
      for (int k = 0; k < 3; ++k) above[n * 3 + k] = in[i * 3 + k];
      ++n;
    }
  }
  nbelow = m;
  nabove = n;
}

bool rasterise_triangle(Heightfield& hf, const float* v0, const float* v1, const float* v2, uint8_t area,
                        float ics, float ich, int merge_threshold) {
  const int w = hf.width;
  const int h = hf.height;
  const float by = hf.bmax[1] - hf.bmin[1];
  float tmin[3];
  float tmax[3];
  for (int k = 0; k < 3; ++k) {
    tmin[k] = std::min(v0[k], std::min(v1[k], v2[k]));
    tmax[k] = std::max(v0[k], std::max(v1[k], v2[k]));
  }
  for (int k = 0; k < 3; ++k) {
    if (tmin[k] > hf.bmax[k] || tmax[k] < hf.bmin[k]) return true;
  }
  const int z0 = clamp_to_int((tmin[2] - hf.bmin[2]) * ics, 0, h - 1);
  const int z1 = clamp_to_int((tmax[2] - hf.bmin[2]) * ics, 0, h - 1);

  // A triangle clipped by two lines has at most seven corners.
  float buf[7 * 3 * 4];
  float* in = buf;
  float* inrow = buf + 7 * 3;
  float* p1 = inrow + 7 * 3;
  float* p2 = p1 + 7 * 3;
  for (int k = 0; k < 3; ++k) {
    in[k] = v0[k];
    in[3 + k] = v1[k];
    in[6 + k] = v2[k];
  }
  int nvrow = 0;
  int nvin = 3;
  for (int z = z0; z <= z1; ++z) {
    const float cz = hf.bmin[2] + static_cast<float>(z) * hf.cs;
    divide_poly(in, nvin, inrow, nvrow, p1, nvin, cz + hf.cs, 2);
    std::swap(in, p1);
    if (nvrow < 3) continue;
    float min_x = inrow[0];
    float max_x = inrow[0];
    for (int i = 1; i < nvrow; ++i) {
      min_x = std::min(min_x, inrow[i * 3]);
      max_x = std::max(max_x, inrow[i * 3]);
    }
    const int x0 = clamp_to_int((min_x - hf.bmin[0]) * ics, 0, w - 1);
    const int x1 = clamp_to_int((max_x - hf.bmin[0]) * ics, 0, w - 1);
    int nv = 0;
    int nv2 = nvrow;
    for (int x = x0; x <= x1; ++x) {
      const float cx = hf.bmin[0] + static_cast<float>(x) * hf.cs;
      divide_poly(inrow, nv2, p1, nv, p2, nv2, cx + hf.cs, 0);
      std::swap(inrow, p2);
      if (nv < 3) continue;
      float smin = p1[1];
      float smax = p1[1];
      for (int i = 1; i < nv; ++i) {
        smin = std::min(smin, p1[i * 3 + 1]);
        smax = std::max(smax, p1[i * 3 + 1]);
      }
      smin -= hf.bmin[1];
      smax -= hf.bmin[1];
      if (smax < 0.0f || smin > by) continue;
      if (smin < 0.0f) smin = 0;
      if (smax > by) smax = by;
      const int ismin = clamp_to_int(std::floor(smin * ich), 0, SPAN_MAX_HEIGHT);
      const int ismax = clamp_to_int(std::ceil(smax * ich), ismin + 1, SPAN_MAX_HEIGHT);
      if (!add_span(hf, x, z, static_cast<uint16_t>(ismin), static_cast<uint16_t>(ismax), area, merge_threshold)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

tl::expected<void, Error> rasterise_triangles(Heightfield& hf, std::span<const float> verts,
                                              std::span<const int32_t> tris, std::span<const uint8_t> areas,
                                              int merge_threshold) {
  auto fail = [](std::string detail) { return tl::unexpected(Error{"rasterized", std::move(detail)}); };
  if (hf.columns.size() != static_cast<size_t>(hf.width) * static_cast<size_t>(hf.height) || hf.width < 1 ||
      hf.height < 1) {
    return fail("the heightfield was not made");
  }
  if (verts.size() % 3 != 0) return fail(fmt::format("{} vertex coordinates, not a multiple of 3", verts.size()));
  if (tris.size() % 3 != 0) return fail(fmt::format("{} triangle indices, not a multiple of 3", tris.size()));
  const size_t nt = tris.size() / 3;
  if (nt > MAX_TRIANGLES) return fail(fmt::format("{} triangles, more than {}", nt, MAX_TRIANGLES));
  if (areas.size() != nt) return fail(fmt::format("{} area bytes for {} triangles", areas.size(), nt));
  const size_t nv = verts.size() / 3;
  for (size_t i = 0; i < tris.size(); ++i) {
    if (tris[i] < 0 || static_cast<size_t>(tris[i]) >= nv) {
      return fail(fmt::format("triangle {} names vertex {} of {}", i / 3, tris[i], nv));
    }
  }
  const float ics = 1.0f / hf.cs;
  const float ich = 1.0f / hf.ch;
  for (size_t t = 0; t < nt; ++t) {
    const float* v[3];
    bool finite = true;
    for (int k = 0; k < 3; ++k) {
      v[k] = &verts[static_cast<size_t>(tris[t * 3 + k]) * 3];
      finite = finite && std::isfinite(v[k][0]) && std::isfinite(v[k][1]) && std::isfinite(v[k][2]);
    }
    // A corner that is not a number has no place in the grid: the triangle makes no spans.
    if (!finite) continue;
    const uint8_t area = static_cast<uint8_t>(areas[t] & WALKABLE_AREA);
    if (!rasterise_triangle(hf, v[0], v[1], v[2], area, ics, ich, merge_threshold)) {
      return fail(fmt::format("more than {} spans", MAX_SPANS));
    }
  }
  return {};
}

void filter_low_hanging_obstacles(Heightfield& hf, int walkable_climb) {
  for (uint32_t head : hf.columns) {
    bool previous_walkable = false;
    uint8_t previous_area = NULL_AREA;
    int previous_top = 0;
    for (uint32_t s = head; s != NO_SPAN; s = hf.spans[s].next) {
      Span& span = hf.spans[s];
      const bool walkable = span.area != NULL_AREA;
      // Only the walkable flag of the span below counts, so that one step never spreads over a stack of them.
      if (!walkable && previous_walkable && std::abs(static_cast<int>(span.smax) - previous_top) <= walkable_climb) {
        span.area = previous_area;
      }
      previous_walkable = walkable;
      previous_area = span.area;
      previous_top = span.smax;
    }
  }
}

void filter_ledge_spans(Heightfield& hf, int walkable_height, int walkable_climb) {
  constexpr int MAX_HEIGHT = 0xFFFF;
  // Heights are 16 bits: a larger climb means the same, and the sums below cannot overflow.
  walkable_climb = std::clamp(walkable_climb, -MAX_HEIGHT, MAX_HEIGHT);
  const int w = hf.width;
  const int h = hf.height;
  for (int z = 0; z < h; ++z) {
    for (int x = 0; x < w; ++x) {
      for (uint32_t s = hf.columns[x + z * w]; s != NO_SPAN; s = hf.spans[s].next) {
        Span& span = hf.spans[s];
        if (span.area == NULL_AREA) continue;
        const int bot = span.smax;
        const int top = span.next != NO_SPAN ? hf.spans[span.next].smin : MAX_HEIGHT;
        int min_h = MAX_HEIGHT;  // the lowest drop to a neighbour's floor
        int as_min = span.smax;  // the range of reachable neighbour floors
        int as_max = span.smax;
        for (int dir = 0; dir < 4; ++dir) {
          const int dx = x + dir_offset_x(dir);
          const int dz = z + dir_offset_y(dir);
          if (dx < 0 || dz < 0 || dx >= w || dz >= h) {
            min_h = std::min(min_h, -walkable_climb - bot);
            continue;
          }
          uint32_t ns = hf.columns[dx + dz * w];
          // The space below the neighbour's lowest span counts as a floor far below.
          int nbot = -walkable_climb;
          int ntop = ns != NO_SPAN ? hf.spans[ns].smin : MAX_HEIGHT;
          if (std::min(top, ntop) - std::max(bot, nbot) > walkable_height) min_h = std::min(min_h, nbot - bot);
          for (; ns != NO_SPAN; ns = hf.spans[ns].next) {
            nbot = hf.spans[ns].smax;
            ntop = hf.spans[ns].next != NO_SPAN ? hf.spans[hf.spans[ns].next].smin : MAX_HEIGHT;
            if (std::min(top, ntop) - std::max(bot, nbot) > walkable_height) {
              min_h = std::min(min_h, nbot - bot);
              if (std::abs(nbot - bot) <= walkable_climb) {
                as_min = std::min(as_min, nbot);
                as_max = std::max(as_max, nbot);
              }
            }
          }
        }
        if (min_h < -walkable_climb || as_max - as_min > walkable_climb) span.area = NULL_AREA;
      }
    }
  }
}

void filter_low_height_spans(Heightfield& hf, int walkable_height) {
  constexpr int MAX_HEIGHT = 0xFFFF;
  for (uint32_t head : hf.columns) {
    for (uint32_t s = head; s != NO_SPAN; s = hf.spans[s].next) {
      Span& span = hf.spans[s];
      const int bot = span.smax;
      const int top = span.next != NO_SPAN ? hf.spans[span.next].smin : MAX_HEIGHT;
      if (top - bot <= walkable_height) span.area = NULL_AREA;
    }
  }
}

}  // namespace navbuild
