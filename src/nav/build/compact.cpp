// Stages 6 to 8: the compact heightfield of open spaces with their neighbour links, erosion of the walkable area
// away from its edges, and the distance field the regions grow from. A neighbour link names the neighbour's layer
// within its column, so it always fits six bits or stays NOT_CONNECTED.
#include "nav/build/navbuild.h"

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "nav/build/navbuild_internal.h"

namespace navbuild {

namespace {

void set_con(CompactSpan& s, int dir, int i) {
  const uint32_t shift = static_cast<uint32_t>(dir) * 6;
  s.con = (s.con & ~(0x3Fu << shift)) | ((static_cast<uint32_t>(i) & 0x3F) << shift);
}

// Two passes of a chamfer distance (2 along an axis, 3 along a diagonal) over `dist`, which holds 0 at the edges
// and its largest value elsewhere. Cap is the value distances saturate at.
template <typename T>
void chamfer(const CompactHeightfield& chf, std::vector<T>& dist, int cap) {
  const int w = chf.width;
  const int h = chf.height;
  auto relax = [&](int i, int from, int step) {
    const int nd = std::min(static_cast<int>(dist[from]) + step, cap);
    if (nd < static_cast<int>(dist[i])) dist[i] = static_cast<T>(nd);
  };
  for (int z = 0; z < h; ++z) {
    for (int x = 0; x < w; ++x) {
      const CompactCell& c = chf.cells[x + z * w];
      for (int i = static_cast<int>(c.first), ni = static_cast<int>(c.first + c.count); i < ni; ++i) {
        const CompactSpan& s = chf.spans[i];
        if (get_con(s, 0) != NOT_CONNECTED) {
          const int ax = x + dir_offset_x(0);
          const int az = z + dir_offset_y(0);
          const int ai = neighbour_row(chf, x, z, i, 0);
          relax(i, ai, 2);
          if (get_con(chf.spans[ai], 3) != NOT_CONNECTED) relax(i, neighbour_row(chf, ax, az, ai, 3), 3);
        }
        if (get_con(s, 3) != NOT_CONNECTED) {
          const int ax = x + dir_offset_x(3);
          const int az = z + dir_offset_y(3);
          const int ai = neighbour_row(chf, x, z, i, 3);
          relax(i, ai, 2);
          if (get_con(chf.spans[ai], 2) != NOT_CONNECTED) relax(i, neighbour_row(chf, ax, az, ai, 2), 3);
        }
      }
    }
  }
  for (int z = h - 1; z >= 0; --z) {
    for (int x = w - 1; x >= 0; --x) {
      const CompactCell& c = chf.cells[x + z * w];
      for (int i = static_cast<int>(c.first), ni = static_cast<int>(c.first + c.count); i < ni; ++i) {
        const CompactSpan& s = chf.spans[i];
        if (get_con(s, 2) != NOT_CONNECTED) {
          const int ax = x + dir_offset_x(2);
          const int az = z + dir_offset_y(2);
          const int ai = neighbour_row(chf, x, z, i, 2);
          relax(i, ai, 2);
          if (get_con(chf.spans[ai], 1) != NOT_CONNECTED) relax(i, neighbour_row(chf, ax, az, ai, 1), 3);
        }
        if (get_con(s, 1) != NOT_CONNECTED) {
          const int ax = x + dir_offset_x(1);
          const int az = z + dir_offset_y(1);
          const int ai = neighbour_row(chf, x, z, i, 1);
          relax(i, ai, 2);
          if (get_con(chf.spans[ai], 0) != NOT_CONNECTED) relax(i, neighbour_row(chf, ax, az, ai, 0), 3);
        }
      }
    }
  }
}

}  // namespace

tl::expected<CompactHeightfield, Error> build_compact_heightfield(const Heightfield& hf, int walkable_height,
                                                                  int walkable_climb) {
  auto fail = [](std::string detail) { return tl::unexpected(Error{"a compact heightfield", std::move(detail)}); };
  constexpr int MAX_HEIGHT = 0xFFFF;
  const int w = hf.width;
  const int h = hf.height;
  if (w < 1 || h < 1 || hf.columns.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) {
    return fail("the heightfield was not made");
  }
  // Counted first, so that nothing is reserved for a field that cannot be indexed.
  size_t span_count = 0;
  for (uint32_t head : hf.columns) {
    int in_column = 0;
    for (uint32_t s = head; s != NO_SPAN; s = hf.spans[s].next) {
      if (hf.spans[s].area != NULL_AREA) ++in_column;
    }
    if (in_column > MAX_COLUMN_SPANS) {
      return fail(fmt::format("a column holds {} open spans, more than {}", in_column, MAX_COLUMN_SPANS));
    }
    span_count += static_cast<size_t>(in_column);
  }
  if (span_count >= (size_t{1} << 24)) return fail(fmt::format("{} open spans, more than 24 bits can name", span_count));

  CompactHeightfield chf;
  chf.width = w;
  chf.height = h;
  chf.span_count = static_cast<int>(span_count);
  chf.walkable_height = walkable_height;
  chf.walkable_climb = walkable_climb;
  chf.bmin = hf.bmin;
  chf.bmax = hf.bmax;
  chf.bmax[1] += static_cast<float>(walkable_height) * hf.ch;
  chf.cs = hf.cs;
  chf.ch = hf.ch;
  chf.cells.assign(static_cast<size_t>(w) * h, CompactCell{});
  chf.spans.assign(span_count, CompactSpan{});
  chf.areas.assign(span_count, NULL_AREA);

  uint32_t idx = 0;
  for (int z = 0; z < h; ++z) {
    for (int x = 0; x < w; ++x) {
      uint32_t s = hf.columns[x + z * w];
      if (s == NO_SPAN) continue;
      CompactCell& c = chf.cells[x + z * w];
      c.first = idx;
      c.count = 0;
      for (; s != NO_SPAN; s = hf.spans[s].next) {
        const Span& span = hf.spans[s];
        if (span.area == NULL_AREA) continue;
        const int bot = span.smax;
        const int top = span.next != NO_SPAN ? hf.spans[span.next].smin : MAX_HEIGHT;
        chf.spans[idx].y = static_cast<uint16_t>(std::clamp(bot, 0, 0xFFFF));
        chf.spans[idx].h = static_cast<uint8_t>(std::clamp(top - bot, 0, 0xFF));
        chf.areas[idx] = span.area;
        ++idx;
        ++c.count;
      }
    }
  }

  // A neighbour is the first span of the next column with room to stand in both and a step small enough.
  const int max_layers = NOT_CONNECTED - 1;
  for (int z = 0; z < h; ++z) {
    for (int x = 0; x < w; ++x) {
      const CompactCell& c = chf.cells[x + z * w];
      for (uint32_t i = c.first, ni = c.first + c.count; i < ni; ++i) {
        CompactSpan& s = chf.spans[i];
        for (int dir = 0; dir < 4; ++dir) {
          set_con(s, dir, NOT_CONNECTED);
          const int nx = x + dir_offset_x(dir);
          const int nz = z + dir_offset_y(dir);
          if (nx < 0 || nz < 0 || nx >= w || nz >= h) continue;
          const CompactCell& nc = chf.cells[nx + nz * w];
          for (uint32_t k = nc.first, nk = nc.first + nc.count; k < nk; ++k) {
            const CompactSpan& ns = chf.spans[k];
            const int bot = std::max<int>(s.y, ns.y);
            const int top = std::min<int>(s.y + s.h, ns.y + ns.h);
            if (top - bot >= walkable_height && std::abs(static_cast<int>(ns.y) - static_cast<int>(s.y)) <= walkable_climb) {
              const int layer = static_cast<int>(k - nc.first);
              // A layer too high to name is left unconnected, as the method does.
              if (layer > max_layers) continue;
              set_con(s, dir, layer);
              break;
            }
          }
        }
      }
    }
  }
  return chf;
}

void erode_walkable_area(CompactHeightfield& chf, int radius) {
  const int w = chf.width;
  const int h = chf.height;
  std::vector<uint8_t> dist(static_cast<size_t>(chf.span_count), 0xFF);
  // Spans at the edge of the walkable area start at zero.
  for (int z = 0; z < h; ++z) {
    for (int x = 0; x < w; ++x) {
      const CompactCell& c = chf.cells[x + z * w];
      for (int i = static_cast<int>(c.first), ni = static_cast<int>(c.first + c.count); i < ni; ++i) {
        if (chf.areas[i] == NULL_AREA) {
          dist[i] = 0;
          continue;
        }
        int nc = 0;
        for (int dir = 0; dir < 4; ++dir) {
          if (get_con(chf.spans[i], dir) == NOT_CONNECTED) continue;
          if (chf.areas[neighbour_row(chf, x, z, i, dir)] != NULL_AREA) ++nc;
        }
        if (nc != 4) dist[i] = 0;
      }
    }
  }
  chamfer(chf, dist, 255);
  // Distances stop at 255, so any radius from 128 up clears the whole area.
  const int threshold = std::clamp(radius, 0, 128) * 2;
  for (int i = 0; i < chf.span_count; ++i) {
    if (dist[i] < threshold) chf.areas[i] = NULL_AREA;
  }
}

void build_distance_field(CompactHeightfield& chf) {
  const int w = chf.width;
  const int h = chf.height;
  std::vector<uint16_t> src(static_cast<size_t>(chf.span_count), 0xFFFF);
  // The edge of an area, against another area or nothing, starts at zero.
  for (int z = 0; z < h; ++z) {
    for (int x = 0; x < w; ++x) {
      const CompactCell& c = chf.cells[x + z * w];
      for (int i = static_cast<int>(c.first), ni = static_cast<int>(c.first + c.count); i < ni; ++i) {
        int nc = 0;
        for (int dir = 0; dir < 4; ++dir) {
          if (get_con(chf.spans[i], dir) == NOT_CONNECTED) continue;
          if (chf.areas[neighbour_row(chf, x, z, i, dir)] == chf.areas[i]) ++nc;
        }
        if (nc != 4) src[i] = 0;
      }
    }
  }
  chamfer(chf, src, 0xFFFF);
  uint16_t max_dist = 0;
  for (uint16_t d : src) max_dist = std::max(max_dist, d);
  chf.max_distance = max_dist;

  // A box blur over each span's eight neighbours; a missing neighbour counts as the span itself, and spans near
  // the edge keep their value.
  std::vector<uint16_t> dst(src.size(), 0);
  const int threshold = 2;
  for (int z = 0; z < h; ++z) {
    for (int x = 0; x < w; ++x) {
      const CompactCell& c = chf.cells[x + z * w];
      for (int i = static_cast<int>(c.first), ni = static_cast<int>(c.first + c.count); i < ni; ++i) {
        const int cd = src[i];
        if (cd <= threshold) {
          dst[i] = static_cast<uint16_t>(cd);
          continue;
        }
        int d = cd;
        for (int dir = 0; dir < 4; ++dir) {
          if (get_con(chf.spans[i], dir) == NOT_CONNECTED) {
            d += cd * 2;
            continue;
          }
          const int ax = x + dir_offset_x(dir);
          const int az = z + dir_offset_y(dir);
          const int ai = neighbour_row(chf, x, z, i, dir);
          d += src[ai];
          const int dir2 = (dir + 1) & 3;
          if (get_con(chf.spans[ai], dir2) != NOT_CONNECTED) {
            d += src[neighbour_row(chf, ax, az, ai, dir2)];
          } else {
            d += cd;
          }
        }
        dst[i] = static_cast<uint16_t>((d + 5) / 9);
      }
    }
  }
  chf.dist = std::move(dst);
}

}  // namespace navbuild
