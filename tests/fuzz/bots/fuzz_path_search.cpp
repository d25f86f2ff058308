// Arbitrary bytes as a navigation-mesh cache file followed by twelve floats: start, goal, an avoid point with its
// radius, a polygon to charge, a flood radius, a ray's end and a limit. A mesh that decodes gets its query world,
// and a path search runs between the two points, once whole and once in small steps; the flood, the straight
// walk and the path graph's lookups run too. Nothing may crash or hang, every path must run from crossing to
// crossing from the start's polygon into the goal's, and the stepped search must find the same path.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/numbers.h"
#include "bots/body/mesh_graph.h"
#include "nav/query/search.h"

namespace {

// Searches stop here: the seeds' meshes need far fewer expansions, and a fuzzed mesh may hold many polygons.
constexpr uint32_t MAX_EXPANSIONS = 20000;

bool same(const query::Crossing& a, const query::Crossing& b) {
  return a.kind == b.kind && a.link == b.link && a.to == b.to && std::memcmp(&a.a, &b.a, sizeof a.a) == 0 &&
         std::memcmp(&a.b, &b.b, sizeof a.b) == 0;
}

// Whether each crossing of the path leaves the polygon the one before entered.
bool joined(const query::NavQuery& q, uint32_t start, uint32_t goal, const std::vector<query::Crossing>& path) {
  uint32_t at = start;
  for (const query::Crossing& c : path) {
    bool found = false;
    for (uint32_t k = q.first[at]; k < q.first[at + 1] && !found; ++k) found = same(q.crossings[k], c);
    if (!found) return false;
    at = c.to;
  }
  return at == goal;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t TAIL = 12 * sizeof(float);
  if (size < TAIL) return 0;
  auto decoded = navmesh::decode(std::span(data, size - TAIL));
  if (!decoded) return 0;
  float f[12];
  std::memcpy(f, data + size - TAIL, TAIL);
  const auto polys = static_cast<uint32_t>(decoded->polys.size());
  const nav::MeshGraph graph(query::build(std::make_shared<const navmesh::NavMesh>(std::move(*decoded))));
  const query::NavQuery& q = graph.query();

  const auto start_at = nav::nearest_accepted(q, f[0], f[1]);
  const auto goal_at = nav::nearest_accepted(q, f[2], f[3]);
  const auto start = start_at ? std::optional(start_at->poly) : std::nullopt;
  const auto goal = goal_at ? std::optional(goal_at->poly) : std::nullopt;
  // A note between the two points, so the searches below pay for it.
  graph.note_segment({f[0], 0, f[1]}, {f[2], 0, f[3]});
  if (start && goal) {
    const query::PolyPoint from{.poly = *start, .pos = {f[0], 0, f[1]}}, to{.poly = *goal, .pos = {f[2], 0, f[3]}};
    const std::array<float, 2> avoid[] = {{f[4], f[5]}};
    const float radius = std::fmod(std::fabs(f[6]), 64.0f);  // NaN stays NaN and closes nothing
    uint32_t charged;
    std::memcpy(&charged, &f[7], sizeof charged);
    const uint32_t step = 1 + base::saturate_cast<uint32_t>(std::fabs(std::fmod(f[11], 16.0f)));  // NaN: 1

    query::SearchState whole, stepped;
    query::begin_search(whole, q, from, to, avoid, radius);
    const auto charged_poly = static_cast<uint32_t>(charged % (uint64_t{polys} + 1));  // one past the mesh too
    query::add_cost(whole, charged_poly, charged >> 8);
    nav::apply_notes(q, whole);
    const query::PathResult one = query::find_path(whole, q, MAX_EXPANSIONS);
    if (one.outcome == query::SearchOutcome::Found && !joined(q, *start, *goal, one.path)) __builtin_trap();

    query::begin_search(stepped, q, from, to, avoid, radius);
    query::add_cost(stepped, charged_poly, charged >> 8);
    nav::apply_notes(q, stepped);
    query::PathResult part;
    uint32_t spent = 0;
    do {
      part = query::find_path(stepped, q, step);
      spent += part.expansions;
    } while (part.outcome == query::SearchOutcome::LimitReached && spent < MAX_EXPANSIONS);
    if (spent == one.expansions && (part.outcome != one.outcome || part.path.size() != one.path.size())) {
      __builtin_trap();
    }
    for (size_t i = 0; spent == one.expansions && i < part.path.size(); ++i) {
      if (!same(part.path[i], one.path[i])) __builtin_trap();
    }

    const auto ray = query::raycast(q, *start, {f[0], f[1]}, {f[9], f[10]});
    if (ray.poly >= polys) __builtin_trap();
  }
  if (query::flood(q, f[2], f[3], std::fmod(std::fabs(f[8]), 64.0f)).size() != polys) __builtin_trap();
  (void)graph.island_at(f[4], f[5]);
  (void)graph.nearby_on_island({f[0], 0, f[1]}, 8, 4);
  (void)graph.link_between({f[0], 0, f[1]}, {f[2], 0, f[3]});
  (void)graph.reach_toward({f[0], f[1]}, {f[9], f[10]}, std::fabs(f[6]));
  return 0;
}
