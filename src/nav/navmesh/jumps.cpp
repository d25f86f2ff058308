// The jump and doorway pass: every open edge probed straight out and half a radian to either side for a landing
// within reach, then either walked (a narrow doorway the mesh left unconnected) or jumped (through the lowest
// free opening over a gap, step or low wall). The polygons are dealt to four threads in turn; their records are
// filed by polygon and turned into links in polygon order, so thread timing never changes the result.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

#include "nav/navmesh/link_common.h"
#include "nav/navmesh/links.h"

namespace navmesh {

namespace {

constexpr float SIDE_CLEARANCE = 0.6f;  // the walker's radius and 0.1 m

// The segments of one probe from P to Q, shifted sideways and raised.
struct Probe {
  const sim::SolidWorld& solid;
  Point p;
  Point q;
  std::array<float, 2> side{};  // unit, sideways from the direction P → Q

  bool across(float h, float s) const {
    const float ox = side[0] * s, oz = side[1] * s;
    return linking::blocked(solid, p[0] + ox, h, p[2] + oz, q[0] + ox, h, q[2] + oz);
  }
  bool up(const Point& at, float s, float from, float to) const {
    const float x = at[0] + side[0] * s, z = at[2] + side[1] * s;
    return linking::blocked(solid, x, from, z, x, to, z);
  }
};

// Step j of the headroom sweep: three upright segments at the point j/m of the way from P to Q.
bool headroom_step(const Probe& pr, uint32_t j, uint32_t m) {
  const float t = static_cast<float>(j) / static_cast<float>(std::max(m, 1u));
  const Point x{pr.p[0] + (pr.q[0] - pr.p[0]) * t, 0, pr.p[2] + (pr.q[2] - pr.p[2]) * t};
  const float from = std::max(pr.p[1], pr.q[1]) + 0.3f, to = pr.p[1] + 1.4f;
  for (float s : {-0.2f, 0.0f, 0.2f}) {
    if (pr.up(x, s, from, to)) return true;
  }
  return false;
}

bool clear_walk(const Probe& pr) {
  const float py = pr.p[1];
  constexpr std::array<std::pair<float, float>, 7> SEGMENTS{
      {{0.3f, -0.2f}, {0.3f, 0.2f}, {1.0f, -0.2f}, {1.0f, 0.2f}, {1.4f, -0.2f}, {1.4f, 0.2f}, {1.4f, 0.0f}}};
  for (const auto& [h, s] : SEGMENTS) {
    if (pr.across(py + h, s)) return false;
  }
  const float d = std::max(std::hypot(pr.q[0] - pr.p[0], pr.q[2] - pr.p[2]), 0.001f);
  const auto m = static_cast<uint32_t>(std::ceil(d / 0.1f));
  for (uint32_t j = 0; j <= m; ++j) {
    if (headroom_step(pr, j, m)) return false;
  }
  return true;
}

struct Outcome {
  bool accepted = false;
  LinkKind kind = LinkKind::Jump;
  uint32_t target = 0;
  Point landing{};
  std::string_view reason;
};

Outcome probe_direction(const NavMesh& mesh, const sim::SolidWorld& solid, uint32_t poly, const Rects& rects, int mode,
                        const Point& p, std::array<float, 2> u) {
  const float step = mesh.params.agent_climb + mesh.params.cell_height;
  const float yx = p[0] + 1.3f * u[0], yz = p[2] + 1.3f * u[1];
  std::optional<uint32_t> best;
  Point q{};
  float best_g = 0;
  linking::polys_near(mesh, yx, yz, [&](uint32_t c) {
    if (c == poly) return;
    const auto& r = rects[c];
    if (!(yx >= r[0] - 0.9f && yx <= r[2] + 0.9f && yz >= r[1] - 0.9f && yz <= r[3] + 0.9f)) return;
    const Point l = closest_point_on_poly(mesh, c, yx, yz);
    const float g = std::hypot(l[0] - yx, l[2] - yz);
    if ((l[0] - p[0]) * u[0] + (l[2] - p[2]) * u[1] < 0.4f) return;
    if (l[1] - p[1] < -3 || g > 0.9f || l[1] - p[1] > 1) return;
    if (!best || g < best_g) best = c, q = l, best_g = g;
  });
  Outcome o;
  if (!best) {
    o.reason = "no floor beyond within reach";
    return o;
  }
  o.target = *best;
  o.landing = q;
  const float rise = q[1] - p[1];
  const bool both_ground = mesh.polys[poly].ground && mesh.polys[*best].ground;
  if (both_ground && rise > step) {
    o.reason = "a bank of terrain";
    return o;
  }
  const float dx = q[0] - p[0], dz = q[2] - p[2];
  const float dl = std::max(std::hypot(dx, dz), 0.001f);
  const Probe pr{.solid = solid, .p = p, .q = q, .side = {-dz / dl, dx / dl}};
  const float py = p[1];
  if (rise <= step && !pr.across(py + 0.5f, 0) && !pr.across(py + 1.0f, 0)) {
    // Walk rules.
    const float fall = std::fabs(rise);
    auto accept_door = [&](std::string_view reason, bool allowed) {
      if (allowed && clear_walk(pr)) {
        o.accepted = true, o.kind = LinkKind::Doorway;
      } else {
        o.reason = reason;
      }
      return o;
    };
    if (both_ground || fall > 0.5f) return accept_door("walked", mode == 1 && fall <= step);
    const bool narrow = pr.across(py + 1.0f, -SIDE_CLEARANCE) && pr.across(py + 1.0f, SIDE_CLEARANCE);
    if (narrow) return accept_door("walked, too narrow or low", true);
    return accept_door("walked, no jambs", mode == 1 && fall <= step);
  }
  // Jump rules: the lowest free opening, then the air above the start and the way down to the landing.
  const float h0 = std::max(rise, 0.0f) + 0.1f;
  std::optional<float> opening;
  for (int i = 0;; ++i) {
    const float h = h0 + 0.2f * static_cast<float>(i);
    if (!(h <= 1.1f)) break;
    bool free = true;
    for (float off : {0.75f, 0.05f, 1.4f}) {
      for (float s : {0.0f, -0.3f, 0.3f}) {
        if (free && pr.across(py + h + off, s)) free = false;
      }
    }
    if (free) {
      opening = h;
      break;
    }
  }
  if (!opening) {
    o.reason = "no opening a jump reaches";
  } else if (pr.up(p, 0, py + 1, py + *opening + 1.4f)) {
    o.reason = "a ceiling over the spot";
  } else if (pr.up(q, 0, py + *opening + 0.05f, q[1] + 0.3f)) {
    o.reason = "something in the way down";
  } else {
    o.accepted = true, o.kind = LinkKind::Jump;
  }
  return o;
}

}  // namespace

bool headroom_blocked(const sim::SolidWorld& solid, const Point& p, const Point& q, uint32_t step) {
  const float dx = q[0] - p[0], dz = q[2] - p[2];
  const float dl = std::max(std::hypot(dx, dz), 0.001f);
  const Probe pr{.solid = solid, .p = p, .q = q, .side = {-dz / dl, dx / dl}};
  const auto m = static_cast<uint32_t>(std::ceil(dl / 0.1f));
  return headroom_step(pr, step, m);
}

std::vector<LinkCandidate> jump_link(const NavMesh& mesh, const sim::SolidWorld& solid, uint32_t poly, const Rects& rects,
                                     int mode) {
  std::vector<LinkCandidate> out;
  linking::open_edges(mesh, poly, [&](const linking::OpenEdge& e) {
    const auto count = static_cast<uint32_t>(std::floor(2 * e.length)) + 1;
    for (uint32_t j = 0; j < count; ++j) {
      const Point p = linking::along(e, (static_cast<float>(j) + 0.5f) / static_cast<float>(count));
      LinkCandidate c{.from = p};
      for (float a : {0.0f, 0.5f, -0.5f}) {
        const float ca = std::cos(a), sa = std::sin(a);
        const std::array<float, 2> u{e.out[0] * ca - e.out[1] * sa, e.out[1] * ca + e.out[0] * sa};
        const Outcome o = probe_direction(mesh, solid, poly, rects, mode, p, u);
        if (o.accepted) {
          c.accepted = true, c.target = o.target, c.landing = o.landing, c.kind = o.kind, c.reason = {};
          break;
        }
        if (c.reason.empty()) c.reason = o.reason;
      }
      out.push_back(c);
    }
  });
  return out;
}

std::vector<std::vector<LinkCandidate>> jump_links(const NavMesh& mesh, const sim::SolidWorld& solid, const Rects& rects) {
  constexpr uint32_t THREADS = 4;
  const auto n = static_cast<uint32_t>(mesh.polys.size());
  std::vector<std::vector<LinkCandidate>> filed(n);
  std::array<std::exception_ptr, THREADS> failed{};
  {
    std::vector<std::jthread> threads;
    for (uint32_t k = 0; k < THREADS; ++k) {
      try {
        // Each thread writes only the entries of its own polygons.
        threads.emplace_back([&, k] {
          try {
            for (uint32_t p = k; p < n; p += THREADS) filed[p] = jump_link(mesh, solid, p, rects, 0);
          } catch (...) {
            failed[k] = std::current_exception();
          }
        });
      } catch (const std::exception& e) {
        threads.clear();
        std::fprintf(stderr, "a jump thread could not be started: %s\n", e.what());
        std::abort();
      }
    }
  }  // joined in the order they were started
  for (uint32_t k = 0; k < THREADS; ++k) {
    if (failed[k]) {
      std::fprintf(stderr, "a jump thread failed (thread %u)\n", k);
      std::abort();
    }
  }
  return filed;
}

std::vector<Link> jump_pass(const NavMesh& mesh, const sim::SolidWorld& solid, std::span<const Link> so_far) {
  linking::Pairs made = linking::ordered_pairs(so_far);
  const Rects rects = poly_bounds(mesh, 0, static_cast<uint32_t>(mesh.polys.size()));
  const auto filed = jump_links(mesh, solid, rects);
  std::vector<Link> out;
  for (uint32_t p = 0; p < filed.size(); ++p) {
    for (const LinkCandidate& c : filed[p]) {
      if (!c.accepted) continue;
      // A doorway is linked in one direction only: the walk back goes the same way.
      if (c.kind == LinkKind::Doorway && made.contains({c.target, p})) continue;
      if (!made.emplace(p, c.target).second) continue;
      out.push_back(Link{.a = p, .b = c.target, .from = c.from, .to = c.landing, .kind = c.kind});
    }
  }
  return out;
}

}  // namespace navmesh
