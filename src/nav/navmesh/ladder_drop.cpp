// The first two link passes: a ladder per static object whose collision faces carry the ladder material, from
// the polygon at its foot to the one at its top, and drops one way down from open edges to a floor below.
#include <cmath>
#include <limits>

#include "nav/navmesh/link_common.h"
#include "nav/navmesh/links.h"
#include "sim/collision_mesh.h"
#include "sim/obstacles.h"

namespace navmesh {

using linking::blocked;

// Clearing the two lowest bits makes 192, 193, 194 and 195 all match.
bool is_ladder_material(uint32_t material) { return (material & ~3u) == 192; }

std::vector<uint32_t> ladder_faces(const sim::CollisionMesh& mesh) {
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < mesh.triangles.size(); ++i) {
    if (is_ladder_material(mesh.triangles[i].material)) out.push_back(i);
  }
  return out;
}

namespace {

// The average height of the corners, or 0 for a polygon without any, which avoids dividing by
// zero.
float mean_height(const NavMesh& mesh, uint32_t poly) {
  const auto c = corners(mesh, poly);
  if (c.empty()) return 0;
  float sum = 0;
  for (const Point& p : c) sum += p[1];
  return sum / static_cast<float>(c.size());
}

}  // namespace

// Gives at most one link per obstacle: the ladder faces are gathered into a world-space box and a
// facing direction, then a polygon is looked for at the top and another at the foot. An obstacle
// where either is missing is skipped.
std::vector<Link> ladder_pass(const NavMesh& mesh, const sim::SolidWorld& solid) {
  std::vector<Link> out;
  constexpr float BIG = std::numeric_limits<float>::max();
  for (const sim::Obstacle& o : solid.obstacles) {
    if (o.meshes.empty()) continue;
    // The second mesh is preferred when the obstacle has one; an obstacle with a single mesh uses
    // that.
    const sim::CollisionMesh& cm = o.meshes.size() >= 2 ? *o.meshes[1] : *o.meshes[0];
    const auto faces = ladder_faces(cm);
    if (faces.empty()) continue;
    const auto& r = o.rotation;
    float lo = BIG, hi = -BIG, x0 = BIG, x1 = -BIG, z0 = BIG, z1 = -BIG;
    float nx = 0, nz = 0;
    for (uint32_t f : faces) {
      const sim::CollisionTriangle& t = cm.triangles[f];
      for (uint32_t v : t.vertex) {
        // A vertex index outside the list is passed over. If none is left, hi - lo stays negative
        // and the height test below drops the obstacle.
        if (v >= cm.vertices.size()) continue;
        const sim::Vec3& m = cm.vertices[v];
        const float lx = m.x * o.scale.x, ly = m.y * o.scale.y, lz = m.z * o.scale.z;
        // Scale first, then rotation, then position. Each local axis multiplies one row of three
        // in r, so r[0], r[3] and r[6] feed the world x.
        const float wx = lx * r[0] + ly * r[3] + lz * r[6] + o.position.x;
        const float wy = lx * r[1] + ly * r[4] + lz * r[7] + o.position.y;
        const float wz = lx * r[2] + ly * r[5] + lz * r[8] + o.position.z;
        lo = std::min(lo, wy), hi = std::max(hi, wy);
        x0 = std::min(x0, wx), x1 = std::max(x1, wx);
        z0 = std::min(z0, wz), z1 = std::max(z1, wz);
      }
      // Only the horizontal part of the rotated normals is summed, so opposite faces cancel and
      // the sum points to the side the ladder mostly faces.
      nx += t.normal.x * r[0] + t.normal.y * r[3] + t.normal.z * r[6];
      nz += t.normal.x * r[2] + t.normal.y * r[5] + t.normal.z * r[8];
    }
    // Written as a negation so that a NaN height is refused as well as one under 1 m.
    if (!(hi - lo >= 1)) continue;
    float len = std::sqrt(nx * nx + nz * nz);
    std::array<float, 2> n{0, 0};
    if (len > 0.001f) n = {nx / len, nz / len};
    const float cx = (x0 + x1) / 2, cz = (z0 + z1) / 2;
    std::optional<uint32_t> top;
    // Tried above the ladder's middle, then 1 m behind its faces, then 1 m in front. With no
    // direction all three are the same spot.
    for (float g : {0.0f, -1.0f, 1.0f}) {
      top = nearest_poly(mesh, cx + n[0] * g, hi, cz + n[1] * g, 2.0f, 2.5f);
      if (top) break;
    }
    if (!top) continue;
    // Faces on every side of a ladder (a solid bar or box all of ladder material) sum to no direction, and the
    // foot looked for at the ladder's middle can then land in a walled-in space behind it. A climber stands on
    // the side away from where the ladder leads, so the foot is looked for there: opposite the top's centre.
    if (n[0] == 0 && n[1] == 0) {
      const Point tc = poly_centre(mesh, *top);
      // From the top polygon's centre towards the ladder. With the ladder at x 10, z 5 and the
      // centre at 13, 9 this is (-3, -4), so n becomes (-0.6, -0.8) and the first foot probe lands
      // at 9.52, 4.36.
      const float ax = cx - tc[0], az = cz - tc[2];
      len = std::sqrt(ax * ax + az * az);
      if (len > 0.001f) n = {ax / len, az / len};
    }
    std::optional<uint32_t> foot;
    // The side n points to comes first; the other is tried only when no polygon is found there.
    for (float f : {0.8f, -0.8f}) {
      foot = nearest_poly(mesh, cx + n[0] * f, lo, cz + n[1] * f, 1.5f, 1.5f);
      if (foot) break;
    }
    if (!foot || *foot == *top) continue;
    // Compares the polygons, not the ladder: both probes may find floors at nearly the same
    // height, and such a link would lead nowhere.
    if (!(mean_height(mesh, *top) - mean_height(mesh, *foot) >= 1)) continue;
    // The ends lie on the ladder's middle line at its lowest and highest point, not on the two
    // polygons.
    out.push_back(Link{.a = *foot, .b = *top, .from = {cx, lo, cz}, .to = {cx, hi, cz}, .kind = LinkKind::Ladder});
  }
  return out;
}

// Returns one candidate per sample point, refused ones included with their reason; drop_pass keeps
// the accepted ones.
std::vector<LinkCandidate> drop_links(const NavMesh& mesh, const sim::SolidWorld& solid, uint32_t poly) {
  std::vector<LinkCandidate> out;
  // Height differences up to this can be walked, so only a deeper fall counts as a drop.
  const float step = mesh.params.agent_climb + mesh.params.cell_height;
  linking::open_edges(mesh, poly, [&](const linking::OpenEdge& e) {
    // Roughly one sample per 2 m: an edge of 5 m gives 3, at 1/6, 1/2 and 5/6 of its length. Even
    // the shortest edge gets one, at its middle.
    const auto k = static_cast<uint32_t>(std::floor(e.length * 0.5f)) + 1;
    for (uint32_t j = 0; j < k; ++j) {
      const float t = (static_cast<float>(j) + 0.5f) / static_cast<float>(k);
      const Point s = linking::along(e, t);
      // The landing is looked for around a point 1.5 m straight out from the edge.
      const float ex = s[0] + 1.5f * e.out[0], ez = s[2] + 1.5f * e.out[1];
      std::optional<uint32_t> best;
      Point best_q{};
      float best_d = 0;
      linking::polys_near(mesh, ex, ez, [&](uint32_t q) {
        if (q == poly) return;
        const Point p = closest_point_on_poly(mesh, q, ex, ez);
        const float d = std::hypot(p[0] - ex, p[2] - ez);
        const float fall = s[1] - p[1];
        // From a spot at height 4, a floor at 1.5 is a fall of 2.5 and may pass, while one at -1.5
        // is 5.5 and too deep.
        if (fall > 5 || d > 1.5f || fall <= step) return;
        // The landing must lie at least 0.25 m out from the edge, or the drop would end beneath or
        // behind the start.
        if ((p[0] - s[0]) * e.out[0] + (p[2] - s[2]) * e.out[1] < 0.25f) return;
        if (!best || d < best_d) best = q, best_q = p, best_d = d;
      });
      LinkCandidate c{.from = s};
      if (!best) {
        c.reason = "no floor below within reach";
        out.push_back(c);
        continue;
      }
      const Point& q = best_q;
      // The height of the first wall test and also the start of the downward one, which ends 0.5 m
      // above the landing so that the floor itself does not count as an obstacle.
      const float up = s[1] + 1;
      bool wall = blocked(solid, s[0], up, s[2], q[0], up, q[2]);
      const float hx = q[0] - s[0], hz = q[2] - s[2];
      // The lower bound keeps the division for the sideways direction from dividing by zero.
      const float hd = std::max(std::hypot(hx, hz), 0.001f);
      const float side_x = -hz / hd, side_z = hx / hd;
      const float top = s[1] + 1.6f;
      // Three parallel segments, 0.3 m apart, 1.6 m above the edge, so that a gap too narrow for a
      // body is not taken for a free way.
      for (float u : {-1.0f, 0.0f, 1.0f}) {
        if (wall) break;
        const float ox = side_x * u * 0.3f, oz = side_z * u * 0.3f;
        wall = blocked(solid, s[0] + ox, top, s[2] + oz, q[0] + ox, top, q[2] + oz);
      }
      if (wall) {
        c.reason = "a wall at the edge";
      } else if (blocked(solid, q[0], up, q[2], q[0], q[1] + 0.5f, q[2])) {
        c.reason = "something in the way down";
      } else {
        c.accepted = true, c.target = *best, c.landing = q, c.kind = LinkKind::Drop;
      }
      out.push_back(c);
    }
  });
  return out;
}

std::vector<Link> drop_pass(const NavMesh& mesh, const sim::SolidWorld& solid) {
  std::vector<Link> out;
  linking::Pairs made;
  for (uint32_t p = 0; p < mesh.polys.size(); ++p) {
    for (const LinkCandidate& c : drop_links(mesh, solid, p)) {
      // The first accepted sample wins, so three samples landing on the same polygon give one
      // link. The set starts empty: a pair joined by a ladder can still get a drop.
      if (!c.accepted || !made.emplace(p, c.target).second) continue;
      out.push_back(Link{.a = p, .b = c.target, .from = c.from, .to = c.landing, .kind = LinkKind::Drop});
    }
  }
  return out;
}

}  // namespace navmesh
