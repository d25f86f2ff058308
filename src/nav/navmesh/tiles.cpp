// All tiles of a level: the grid and its vertical extent, the workers that take the next tile from one shared
// counter and append their results under one mutex, and the merge in tile order, so the mesh does not depend on
// the number of workers or their timing. Also the terrain height grid attached to every finished mesh.
#include "nav/navmesh/tile_build.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "world/terrain.h"
#include "world/world.h"

namespace navmesh {

// The threads live in an inner scope whose end joins them, so failed and start_error are read only
// once no worker runs. The body is shared by all threads and must itself divide the work and guard
// shared data.
void run_workers(uint32_t workers, const std::function<void()>& body) {
  const uint32_t count = std::max<uint32_t>(workers, 1);
  std::atomic<bool> failed{false};
  std::string start_error;
  {
    std::vector<std::jthread> threads;
    threads.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      try {
        threads.emplace_back([&] {
          try {
            body();
          } catch (...) {
            // An exception leaving a thread's function would end the program at once, so it is
            // only recorded here and reported after the others have finished.
            failed = true;
          }
        });
      } catch (const std::system_error& e) {
        // No more threads are started, but those already running finish their work before the
        // program stops.
        start_error = e.what();
        break;
      }
    }
  }  // every started thread has ended here
  if (!start_error.empty()) {
    fmt::print(stderr, "navigation mesh: a worker thread could not be started: {}\n", start_error);
    std::abort();
  }
  if (failed) {
    fmt::print(stderr, "navigation mesh: one of the tile build's worker threads failed\n");
    std::abort();
  }
}

tl::expected<TileGrid, std::string> tile_grid(const world::World& world, std::span<const TileGeometry> geometry,
                                              const Params& params) {
  const Derived d = derive(params);
  TileGrid g;
  const float w = static_cast<float>(world.world_size);
  // A partly covered tile counts in full: a world of 1000 with tiles of 32 gives 31.25, so 32
  // tiles a side.
  const float sidef = std::ceil(w / d.tile_m);
  if (sidef > static_cast<float>(MAX_SIDE)) {
    return tl::unexpected(fmt::format("navigation mesh: the world is {} m wide, {} tiles of {} m a side, more than {}",
                                      w, sidef, d.tile_m, MAX_SIDE));
  }
  g.side = sidef >= 1 ? static_cast<uint32_t>(sidef) : 0;
  // The range starts inside out; if it still is after both loops, no height was found.
  float lo = 3.4028235e38f, hi = -3.4028235e38f;
  const uint64_t n = world.res;
  const float c = w / static_cast<float>(n);
  for (uint64_t j = 0; j < n; ++j) {
    for (uint64_t k = 0; k < n; ++k) {
      auto h = terrain::height_at(world, static_cast<float>(k) * c, static_cast<float>(j) * c);
      if (!h) continue;
      lo = std::min(lo, static_cast<float>(h->height_m));
      hi = std::max(hi, static_cast<float>(h->height_m));
    }
  }
  for (const TileGeometry& t : geometry) {
    for (const Point& v : t.verts) {
      if (std::isnan(v[1])) continue;
      lo = std::min(lo, v[1]);
      hi = std::max(hi, v[1]);
    }
  }
  if (lo > hi) lo = hi = 0;  // nothing has a height: a flat volume at 0
  // Leaves room for an agent standing on the highest point. The bottom lies at least 1 below the
  // lowest point, rounded down to a whole height cell: 2.37 with cells of 0.5 gives 1.37 / 0.5,
  // floored to 2, so 1.0.
  g.ymax = params.agent_height + hi + 1;
  g.ymin = params.cell_height * std::floor((lo - 1) / params.cell_height);
  g.lists.resize(uint64_t{g.side} * g.side);
  const float b = static_cast<float>(d.border) * params.cell_size;
  // Maps a coordinate to a tile column or row. Negative and NaN values go to 0 and values past the
  // far side to the last tile. With a side of 0 the upper limit would be -1, so the return below
  // must stay ahead of the first call.
  auto cell = [&](float v) {
    const float f = std::floor(v / d.tile_m);
    if (!(f >= 0)) return uint32_t{0};
    return static_cast<uint32_t>(std::min(f, static_cast<float>(g.side) - 1));
  };
  if (g.side == 0) return g;
  for (uint32_t gi = 0; gi < geometry.size(); ++gi) {
    const TileGeometry& t = geometry[gi];
    // The box is widened by the border because build_tile also takes in that strip. With tiles of
    // 32 and a border of 1.25, an object from 33 to 40 is listed for tile 0 as well, since 31.75
    // falls in it.
    for (uint32_t tz = cell(t.min[1] - b); tz <= cell(t.max[1] + b); ++tz) {
      for (uint32_t tx = cell(t.min[0] - b); tx <= cell(t.max[0] + b); ++tx) {
        g.lists[tx + uint64_t{tz} * g.side].push_back(gi);
      }
    }
  }
  return g;
}

// Expects one result for every tile: tile_first is filled by position after sorting, so a gap
// would shift the entries of all later tiles.
NavMesh merge_tiles(const Params& params, const TileGrid& grid,
                    std::vector<std::pair<uint64_t, TileResult>> results) {
  std::stable_sort(results.begin(), results.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  NavMesh m;
  m.params = params;
  m.side = grid.side;
  m.ymin = grid.ymin;
  for (auto& [tile, r] : results) {
    const auto first_poly = static_cast<uint32_t>(m.polys.size());
    m.tile_first.push_back(first_poly);
    // Tile-local vertex and polygon numbers become mesh-wide by adding the counts present before
    // this tile was appended.
    const auto vb = static_cast<uint32_t>(m.verts.size());
    m.verts.insert(m.verts.end(), r.verts.begin(), r.verts.end());
    for (size_t p = 0; p < r.polys.size(); ++p) {
      const TilePoly& tp = r.polys[p];
      Poly poly{.first = static_cast<uint32_t>(m.idx.size()),
                .n = static_cast<uint8_t>(tp.verts.size()),
                .area = tp.area,
                .ground = tp.ground,
                .tile = static_cast<uint32_t>(tile),
                .detail = static_cast<uint32_t>(m.detail.size()),
                .ndetail = static_cast<uint32_t>(r.detail[p].size())};
      for (uint16_t v : tp.verts) m.idx.push_back(vb + v);
      for (uint16_t e : tp.nei) {
        // 0xFFFF also has the 0x8000 bit set, so it must be tested first. Then 0x8002 becomes
        // BORDER + 2, and a plain 3 in a tile whose first polygon is 100 becomes 103.
        if (e == 0xFFFF) {
          m.nei.push_back(NO_NEIGHBOUR);
        } else if (e & 0x8000) {
          m.nei.push_back(BORDER + (e & 3u));
        } else {
          m.nei.push_back(first_poly + e);
        }
      }
      m.detail.insert(m.detail.end(), r.detail[p].begin(), r.detail[p].end());
      m.polys.push_back(poly);
    }
    m.stats.push_back(TileStats{.secs = r.secs});
  }
  // A closing entry, so that tile t's polygons run from tile_first[t] up to tile_first[t + 1], for
  // the last tile too.
  m.tile_first.push_back(static_cast<uint32_t>(m.polys.size()));
  build_seams(m);
  return m;
}

tl::expected<NavMesh, std::string> build_tiles(const world::World& world, std::span<const TileGeometry> geometry,
                                               const Params& params, uint32_t workers) {
  auto made = tile_grid(world, geometry, params);
  if (!made) return tl::unexpected(std::move(made.error()));
  const TileGrid& grid = *made;
  const uint64_t tiles = uint64_t{grid.side} * grid.side;
  std::atomic<uint64_t> next{0};
  std::mutex results_mutex;
  std::vector<std::pair<uint64_t, TileResult>> results;
  std::optional<std::pair<uint64_t, std::string>> first_failure;  // the lowest failing tile, for a fixed message
  run_workers(workers, [&] {
    for (;;) {
      // Hands each index to exactly one worker. Index 70 on a side of 32 is tx 6, tz 2, matching
      // the layout of grid.lists; with no tiles every worker returns before the division.
      const uint64_t i = next.fetch_add(1);
      if (i >= tiles) return;
      const auto tx = static_cast<uint32_t>(i % grid.side), tz = static_cast<uint32_t>(i / grid.side);
      auto r = build_tile(world, geometry, grid.lists[i], params, tx, tz, grid.ymin, grid.ymax);
      // Taken only after the tile is built, so workers wait for each other just to store a result.
      std::lock_guard lock(results_mutex);
      if (r) {
        results.emplace_back(i, std::move(*r));
      } else if (!first_failure || i < first_failure->first) {
        // Work goes on after a failure, so the lowest failing tile is always found and the message
        // does not depend on timing.
        first_failure = std::pair{i, std::move(r.error())};
      }
    }
  });
  if (first_failure) return tl::unexpected(std::move(first_failure->second));
  return merge_tiles(params, grid, std::move(results));
}

// Heights are stored row by row with x changing fastest, so sample (k, j) is at j * n + k.
HeightGrid height_grid(const world::World& world) {
  HeightGrid g;
  g.n = world.res;
  g.cell = static_cast<float>(world.world_size / static_cast<double>(g.n));
  g.heights.reserve(g.n * g.n);
  for (uint64_t j = 0; j < g.n; ++j) {
    for (uint64_t k = 0; k < g.n; ++k) {
      auto h = terrain::height_at(world, static_cast<double>(k) * g.cell, static_cast<double>(j) * g.cell);
      g.heights.push_back(h ? static_cast<float>(h->height_m) : 0.0f);
    }
  }
  return g;
}

}  // namespace navmesh
