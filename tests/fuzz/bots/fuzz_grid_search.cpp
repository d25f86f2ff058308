// Arbitrary bytes as a path-map file followed by eight floats: start, goal, an avoid point, a radius and a skip.
// A map that decodes (up to 512 × 512 cells) becomes grid graphs with and without partly blocked cells and with
// its own cells as water marks; on them run the way search over ticks, the flood with its descent and the reach
// tests. Nothing may crash or hang; regions must cover exactly the free cells, a tick's pops stay within the
// budget, and every way point is a number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bots/body/grid_graph.h"
#include "formats/pathmap.h"

namespace {

// Larger maps decode fine but make each run slow; the reader's own cap is fuzzed by its own target.
constexpr uint64_t MAX_FUZZ_CELLS = 512 * 512;

void check(bool ok) {
  if (!ok) std::abort();
}

void run(const paths::GridGraph& g, const float* f) {
  uint64_t free_cells = 0, counted = 0;
  for (uint64_t i = 0; i < g.blocked.size(); ++i) {
    check((g.blocked[i] == 0) == (g.regions[i] != 0));
    free_cells += g.blocked[i] == 0;
  }
  for (const uint32_t size : g.region_sizes) counted += size;
  check(counted == free_cells);

  body::WayWorkspace ws;
  std::vector<body::GroundPoint> way;
  const body::GroundPoint avoid[] = {{f[4], f[5]}};
  for (uint64_t tick = 1; tick <= 6; ++tick) {
    const body::WayRequest r{.tick = tick, .key = 1, .goal = {f[2], f[3]}, .allow_detour = true,
                             .avoid = avoid, .keep_goal = tick % 2 == 0};
    const body::WayResult result = g.find_path(ws, r, {f[0], f[1]}, way);
    check(ws.grid.spent <= paths::TICK_POPS);
    check(ws.grid.jobs.size() <= 1);
    if (result != body::WayResult::Way) continue;
    for (const body::GroundPoint& p : way) check(!std::isnan(p[0]) && !std::isnan(p[1]));
  }
  const body::DistanceField field = g.flood_from(f[0], f[1], f[6]);
  check(field.size() == g.side * g.side);
  (void)g.descend_field(field, f[2], f[3], f[7]);
  (void)g.field_value(field, f[2], f[3]);
  (void)g.reach({f[0], f[1]}, {f[2], f[3]});
  (void)g.reach_toward({f[0], f[1]}, {f[2], f[3]}, f[7]);
  (void)g.islands_near(f[0], f[1], f[6]);
  (void)g.nearest_island(f[2], f[3]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t TAIL = 8 * sizeof(float);
  if (size < TAIL) return 0;
  const auto map = pathmap::read(std::span(data, size - TAIL));
  if (!map || map->width * map->height > MAX_FUZZ_CELLS) return 0;
  float f[8];
  std::memcpy(f, data + size - TAIL, TAIL);
  const paths::ByteGrid grid{.cells = map->cells, .width = map->width, .height = map->height};
  for (const bool present : {true, false}) {
    paths::GridGraph g = paths::build_graph(grid, present, false);
    run(g, f);
    paths::water_marks(g, map->cells, map->width);
    check(g.water.size() == g.side * g.side);
    run(g, f);
  }
  return 0;
}
