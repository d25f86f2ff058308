// The strongly connected components of the polygon graph (an iterative Tarjan search, so a big mesh cannot
// overflow the stack), the escape links out of small components nothing leads out of, and the four passes run in
// their fixed order with their times.
#include <chrono>
#include <limits>

#include <fmt/format.h>

#include "nav/navmesh/link_common.h"
#include "nav/navmesh/links.h"

namespace navmesh {

namespace {

// The kinds that can be travelled from b to a as well. They are stored as a single link, so
// whoever walks the graph must add the way back itself; drops, jumps and escapes lead from a to b
// only.
bool both_ways(LinkKind k) { return k == LinkKind::Ladder || k == LinkKind::Doorway; }

}  // namespace

// Gives each polygon the number of its component, counted from 0 in the order they are completed,
// so a component comes after those it leads to. With 0 and 1 neighbours and a drop from 1 to 2,
// polygon 2 gets 0 and the other two get 1.
std::vector<uint32_t> strong_components(const NavMesh& mesh, std::span<const Link> links) {
  const auto n = static_cast<uint32_t>(mesh.polys.size());
  std::vector<std::vector<uint32_t>> succ(n);
  for (uint32_t p = 0; p < n; ++p) {
    const Poly& poly = mesh.polys[p];
    for (uint32_t i = 0; i < poly.n; ++i) {
      const uint32_t w = mesh.nei[poly.first + i];
      // Values from BORDER up are not polygon indices and must not enter the graph.
      if (w < BORDER) succ[p].push_back(w);
    }
  }
  for (const Link& l : links) {
    succ[l.a].push_back(l.b);
    if (both_ways(l.kind)) succ[l.b].push_back(l.a);
  }
  constexpr uint32_t NONE = std::numeric_limits<uint32_t>::max();
  std::vector<uint32_t> index(n, NONE), low(n, 0), comp(n, 0);
  std::vector<bool> on_stack(n, false);
  std::vector<uint32_t> stack;
  // Stands in for the call stack of the recursive search: a polygon and the position of its next
  // successor to look at.
  std::vector<std::pair<uint32_t, uint32_t>> work;
  uint32_t counter = 0, components = 0;
  auto enter = [&](uint32_t v) {
    index[v] = low[v] = counter++;
    stack.push_back(v);
    on_stack[v] = true;
    work.emplace_back(v, 0);
  };
  for (uint32_t root = 0; root < n; ++root) {
    if (index[root] != NONE) continue;
    enter(root);
    while (!work.empty()) {
      auto& [v, k] = work.back();
      if (k < succ[v].size()) {
        // The position is advanced before enter(w) runs, because enter appends to work and may
        // move its storage, after which v and k no longer refer to anything. The loop fetches them
        // anew each round.
        const uint32_t w = succ[v][k++];
        if (index[w] == NONE) {
          enter(w);
        } else if (on_stack[w]) {
          // Only polygons still on the stack count. One already given to a finished component
          // cannot lead back here, and its index would wrongly lower this one.
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      // Copied, as v refers into the entry that the next line removes.
      const uint32_t done = v;
      work.pop_back();
      // What a recursive search would do on return: the parent takes over the lowest index its
      // child reached.
      if (!work.empty()) low[work.back().first] = std::min(low[work.back().first], low[done]);
      // Nothing reachable from here leads further back, so this polygon and all above it on the
      // stack form one component.
      if (low[done] == index[done]) {
        uint32_t w = NONE;
        do {
          w = stack.back();
          stack.pop_back();
          on_stack[w] = false;
          comp[w] = components;
        } while (w != done);
        ++components;
      }
    }
  }
  return comp;
}

std::vector<Link> escape_pass(const NavMesh& mesh, const sim::SolidWorld& solid, std::span<const Link> so_far) {
  std::vector<Link> out;
  const auto n = static_cast<uint32_t>(mesh.polys.size());
  // Without polygons there is no largest component number to read below.
  if (n == 0) return out;
  const auto comp = strong_components(mesh, so_far);
  const uint32_t count = *std::max_element(comp.begin(), comp.end()) + 1;
  std::vector<float> area(count, 0);
  std::vector<bool> exit(count, false);
  for (uint32_t p = 0; p < n; ++p) {
    area[comp[p]] += poly_area(mesh, p);
    const Poly& poly = mesh.polys[p];
    for (uint32_t i = 0; i < poly.n; ++i) {
      const uint32_t w = mesh.nei[poly.first + i];
      if (w < BORDER && comp[w] != comp[p]) exit[comp[p]] = true;
    }
  }
  for (const Link& l : so_far) {
    if (comp[l.a] == comp[l.b]) continue;
    exit[comp[l.a]] = true;
    if (both_ways(l.kind)) exit[comp[l.b]] = true;
  }
  linking::Pairs made = linking::ordered_pairs(so_far);
  const Rects rects = poly_bounds(mesh, 0, n);
  for (uint32_t p = 0; p < n; ++p) {
    // Only small components without an exit are helped. The exits are not updated as links are
    // added, so several polygons of one component can each get an escape.
    if (exit[comp[p]] || !(area[comp[p]] < SMALL_COMPONENT_M2)) continue;
    // Mode 1 loosens the doorway rules of the probe: a walk is also accepted over terrain or
    // without jambs, provided the height difference stays within a step.
    for (const LinkCandidate& c : jump_link(mesh, solid, p, rects, 1)) {
      if (!c.accepted || c.kind != LinkKind::Doorway || comp[c.target] == comp[p]) continue;
      if (!made.emplace(p, c.target).second) continue;
      out.push_back(Link{.a = p, .b = c.target, .from = c.from, .to = c.landing, .kind = LinkKind::Escape});
    }
  }
  return out;
}

LinkTimes add_links(NavMesh& mesh, const sim::SolidWorld& solid) {
  using Clock = std::chrono::steady_clock;
  auto secs = [](Clock::duration d) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    // Whole seconds and the rest are converted apart: 2500000000 ns gives 2 + 0.5 = 2.5.
    return static_cast<float>(ns / 1000000000) + static_cast<float>(ns % 1000000000) / 1e9f;
  };
  const auto t0 = Clock::now();
  // The order matters: jumps skip pairs that ladders and drops already link, and escapes need all
  // earlier links to know which components have no exit.
  mesh.links = ladder_pass(mesh, solid);
  const auto ladders = Clock::now() - t0;
  for (const Link& l : drop_pass(mesh, solid)) mesh.links.push_back(l);
  const auto drops = Clock::now() - t0;
  for (const Link& l : jump_pass(mesh, solid, mesh.links)) mesh.links.push_back(l);
  for (const Link& l : escape_pass(mesh, solid, mesh.links)) mesh.links.push_back(l);
  const auto jumps = Clock::now() - t0;
  // The clock readings all count from t0, so each pass is a difference: readings of 1, 3 and 6 s
  // give 1, 2 and 3 s. The jump time includes the escape pass.
  return LinkTimes{.ladders = secs(ladders), .drops = secs(drops - ladders), .jumps = secs(jumps - drops)};
}

std::string link_times_line(const LinkTimes& t) {
  return fmt::format("links: ladders {:.2f} s, drops {:.2f} s, jumps {:.2f} s\n", t.ladders, t.drops, t.jumps);
}

}  // namespace navmesh
