// The contact pass over the control-object table: every awake, free body against its obstacle candidates, the
// bodies near it (each unordered pair once, by the lower row, unless that one rests or is fixed), and the ground
// and water; a driven vehicle's parts are corrected and gripped here in the order they were built.
#include <algorithm>
#include <cmath>

#include "physics/contact_internal.h"
#include "physics/contact_pass.h"
#include "physics/craft_drive.h"
#include "sim/frames.h"
#include "sim/obstacle/obstacle_set.h"
#include "sim/obstacle/segment_tests.h"
#include "world/ground.h"

namespace contact {
namespace {

using sim::Vec3;
using internal::point_material;
using internal::scaled;
using internal::unit_or_zero;

// The single-precision values of 0.95 and 0.05 written as doubles, because the mass share they are
// compared with is computed in double.
constexpr double SHARE_HIGH = 0.949999988079071;
constexpr double SHARE_LOW = 0.05000000074505806;

// The carried pair of a part: the push of the body's first immersing part, when the part is not that one.
Carried carried_for(const sim::Mover& m, const sim::MoverPart& part) {
  // Reads the push as it stands at the moment of the call, so the result depends on which contacts
  // came before. In a driven vehicle the corrections clear a part's push when its turn ends, and
  // parts of a later rank then carry zero.
  for (const sim::MoverPart& p : m.parts) {
    if (!p.immersing) continue;
    // No immersing part takes a carried push, not even a second one that is not the source.
    if (&p == &part || part.immersing) return {};
    return {.set = true, .push = p.contact.push};
  }
  return {};
}

// A body is awake while its rest counter is above zero.
bool active(const sim::ControlObject& o) { return o.mover.body.rest_counter > 0; }

}  // namespace

// Convenience form with a list of its own; the pass uses the other one to keep the list's memory
// between calls.
void collide_pair(Side a_side, Side b_side, const sim::MaterialTable* materials, float dt, float scale) {
  std::vector<PairHit> hits;
  collide_pair(a_side, b_side, materials, dt, scale, hits);
}

// Works in two rounds: first it gathers the hits of the tester's points on the other part's mesh,
// then it shares each hit between the two accumulators and logs. Neither body moves here, so the
// frames taken at the start hold throughout.
void collide_pair(Side a_side, Side b_side, const sim::MaterialTable* materials, float dt, float scale,
                  std::vector<PairHit>& hits) {
  hits.clear();
  sim::Mover& a = *a_side.mover;
  sim::Mover& b = *b_side.mover;
  sim::MoverPart& pa = a.parts[a_side.part];
  sim::MoverPart& pb = b.parts[b_side.part];
  if (pa.contact_points.empty() || pb.collision_meshes.empty()) return;
  // The tester's size picks the mesh, not the size of the body that owns it.
  const sim::CollisionMesh& shape =
      *pb.collision_meshes[a.radius < SMALL_BODY_M && pb.collision_meshes.size() >= 2 ? 1 : 0];
  // A fixed tester ends the call for both sides: the other body gets no push or log entry from it
  // either.
  if (a.fixed) return;
  // The signed shares of the correction. The normal points away from b's surface, so b's share is
  // negative and pushes it the other way. As set here the tester takes everything, which is right
  // against a fixed body.
  float sa = scale, sb = 0;
  if (!b.fixed) {
    // The other body's part of the total mass, so the lighter body moves more. With masses 1000
    // and 3000 this is 0.75, and at scale 1 the shares are 0.75 for a and -0.25 for b.
    const double h = static_cast<double>(b.body.mass) /
                     (static_cast<double>(a.body.mass) + static_cast<double>(b.body.mass));
    // Against a far heavier body the first values stand: the tester takes the whole correction.
    if (h > SHARE_HIGH) {
    } else if (h < SHARE_LOW) {
      // The tester is far heavier, so it stays put and the other body takes it all.
      sa = 0;
      sb = -scale;
    } else {
      sa = static_cast<float>(h) * scale;
      sb = -static_cast<float>(1.0 - h) * scale;
    }
  }
  const sim::Frame ta = part_world_transform(pa, a.body);
  const Vec3 oa = ta.position;
  const sim::Frame tb = part_world_transform(pb, b.body);
  const Vec3 ob = tb.position;
  // The tester's place one step ago as seen from the other body, which lets b's mesh be tested
  // where it stands now although both may be moving.
  const Vec3 start = a.body.position - (a.body.velocity - b.body.velocity) * dt;
  const size_t n = pa.contact_points.size() < 4 ? 1 : pa.contact_points.size();
  base::ensure_room(hits, n);
  // Each hit writes at most one entry per log on either side, so room for one per tested point is
  // enough.
  internal::log_room(pa, n);
  internal::log_room(pb, n);
  for (size_t i = 0; i < n; ++i) {
    const Vec3 e = oa + sim::multiply(ta.rotation, scaled(pa.contact_points[i], pa.shape_scale));
    const obstacle::SegmentHit h =
        obstacle::segment_hit(shape, tb.rotation, ob, pb.shape_scale, start, e - start, false, std::nullopt);
    if (h.hit == 0) continue;
    PairHit hit{.point = i, .normal = h.normal, .at = h.point, .depth = h.end_depth, .material = h.material,
            .relative = {}, .hit_normal = h.normal};
    // The same rule as against obstacles: beyond his first point a soldier is pushed back towards
    // the start, level when the hit is near the height of the part's origin. The mesh's own normal
    // stays in hit_normal for the logs and the footing.
    if (pa.soldier_body && i > 0) {
      Vec3 away = start - h.point;
      if (std::fabs(oa.y - h.point.y) < SOLDIER_GAP_M) {
        away.y = 0;
      } else {
        hit.depth = h.end_offset;
      }
      hit.normal = unit_or_zero(away);
    }
    // The velocity of a against b at the point of the hit, with the spin of both bodies included.
    hit.relative = (a.body.velocity + cross(a.body.spin, h.point - a.body.position)) -
                   (b.body.velocity + cross(b.body.spin, h.point - b.body.position));
    hits.push_back(hit);
  }
  for (const PairHit& c : hits) {
    const Vec3 u = c.relative;
    const bool moving = dot(u, u) > SLOW2;
    // Only a soldier on the testing side gets footing from a body. This must come before
    // accumulate below, which raises the count that is checked for zero here.
    if (pa.soldier_body && moving && !a_side.ignores) {
      sim::ContactAccumulator& acc = pa.contact;
      if (acc.count == 0 || c.hit_normal.y > acc.best_normal.y) {
        acc.best_normal = c.hit_normal;
        acc.normal = c.hit_normal;
        acc.terrain = false;
      }
      if (acc.best_normal.y > 0.1f) acc.landed = true;
      acc.touching = true;
    }
    const uint32_t own = point_material(pa, c.point);
    if (moving) {
      // The ignore flags only drop log entries, and for the tester the footing above; the pushes
      // below are applied all the same.
      if (!a_side.ignores) {
        pa.contact_log.push_back({.kind = sim::ContactKind::OtherRow, .other_row = b_side.row.value,
                               .other_part = b_side.part, .flags = 0, .touch_damage = 0, .material = own,
                               .other_material = c.material, .relative_velocity = u, .normal = c.hit_normal,
                               .contact_value = oa.y});
      }
      if (!b_side.ignores) {
        // The mirror of the tester's entry: the velocity is reversed and the materials change
        // places, but the normal stays the one of b's surface.
        pb.contact_log.push_back({.kind = sim::ContactKind::OtherRow, .other_row = a_side.row.value,
                               .other_part = a_side.part, .flags = 0, .touch_damage = 0, .material = c.material,
                               .other_material = own, .relative_velocity = u * -1.0f, .normal = c.hit_normal,
                               .contact_value = ob.y});
      }
    }
    const Material m_own = material(materials, own);
    const Material m_other = material(materials, c.material);
    // A share of zero must be skipped, not accumulated: it would still raise the count and shift
    // the means.
    if (sa != 0) {
      // Both the velocity and the depth are scaled, so the push and the velocity fix shrink by the
      // same share.
      accumulate(pa.contact, pa.grip_state, c.at - oa, u * sa, c.normal, sa * c.depth, m_own, m_other, pa.contact_flag,
                 carried_for(a, pa));
      pa.impulse_log.push_back({.source = b.name, .material = own, .other_material = c.material,
                                .offset = c.at - oa, .impulse = u * sa, .normal = c.normal, .depth = sa * c.depth});
    }
    if (sb != 0) {
      // The negative share reverses both effects: a depth of -0.2 at -0.25 becomes 0.05, which
      // accumulate turns into a push of 0.05 against the normal.
      accumulate(pb.contact, pb.grip_state, c.at - ob, u * sb, c.normal, sb * c.depth, m_own, m_other, pb.contact_flag,
                 carried_for(b, pb));
      pb.impulse_log.push_back({.source = a.name, .material = c.material, .other_material = own,
                                .offset = c.at - ob, .impulse = u * sb, .normal = c.normal, .depth = sb * c.depth});
    }
  }
}

// Moves the two positions at once, without the accumulators, and leaves velocities and heights
// alone.
void separate_soldiers(sim::BodyState& bi, sim::BodyState& bj) {
  const Vec3 pi = bi.position, pj = bj.position;
  // Each soldier is taken to reach from 1.0 below his position to 0.8 above it; without an overlap
  // there is nothing to part.
  if (pi.y - 1.0f > pj.y + 0.8f || pj.y - 1.0f > pi.y + 0.8f) return;
  const float sx = pj.x - pi.x, sz = pj.z - pi.z;
  const float dy = pj.y - pi.y;
  const float d2 = sx * sx + sz * sz + dy * dy;
  if (d2 > 1.0f) return;
  const float d = std::sqrt(d2);
  // Soldiers in nearly the same place have no usable direction between them, so they are parted
  // along z, which also avoids dividing by a distance near zero.
  float dx = 0, dz = 1;
  if (d >= 0.01f) {
    dx = sx / d;
    dz = sz / d;
  }
  // The push closes the gap to a distance of 1: soldiers 0.6 apart along x get 0.4. The direction
  // was divided by the full distance, height included, so a difference in height shortens it.
  const Vec3 push{(1.0f - d) * dx, 0, (1.0f - d) * dz};
  const float threshold = 0.9f * std::sqrt(dot(push, push));
  // The weight is the speed along the push, with a floor that makes two standing soldiers share it
  // equally.
  const float wi = std::max(std::fabs(dot(bi.velocity, push)), threshold);
  const float wj = std::max(std::fabs(dot(bj.velocity, push)), threshold);
  // Both are zero when one soldier stands exactly above the other or the distance is exactly 1;
  // the division below would then be 0 by 0.
  if (wi == 0 && wj == 0) return;
  // The faster one gives way more. For a push of 0.4 the floor is 0.36; a soldier moving at 2
  // along it weighs 0.8 against 0.36, so he moves about 0.28 and the other about 0.12.
  const float y = wi / (wi + wj);
  bi.position.x -= push.x * y;
  bi.position.z -= push.z * y;
  bj.position.x += push.x * (1.0f - y);
  bj.position.z += push.z * (1.0f - y);
}

// Convenience form that returns new lists; the pass calls the one below with its kept lists.
std::vector<Candidate> obstacle_candidates(const Context& context, const sim::BodyState& body, float radius, float dt,
                                           bool use_grid) {
  std::vector<Candidate> out;
  std::vector<uint32_t> ids;
  obstacle_candidates(context, body, radius, dt, use_grid, out, ids);
  return out;
}

void obstacle_candidates(const Context& context, const sim::BodyState& body, float radius, float dt, bool use_grid,
                         std::vector<Candidate>& out, std::vector<uint32_t>& ids) {
  out.clear();
  // The middle of the last step's path, so that the search covers both ends of it.
  const Vec3 mid = body.position - body.velocity * (0.5f * dt);
  const Vec3 step = body.velocity * dt;
  // A quarter of the squared step length plus the radius and a margin of 3. At speed 40 and a dt
  // of 0.05 the step is 2, so a body of radius 5 reaches 1 + 6 + 2 = 9.
  const float reach = dot(step, step) * 0.25f + (radius + 1.0f) + 2.0f;
  const auto near = [&](const sim::Obstacle& o) {
    const Vec3 d = o.centre - mid;
    return o.radius + reach > std::sqrt(dot(d, d));
  };
  if (use_grid && context.grid) {
    // The cells of the square around `mid` hold every obstacle whose circle reaches within `reach` of it.
    const obstacle::ObstacleSet& g = *context.grid;
    // The wide obstacles are added whatever the cells say, and pass the same distance test as the
    // rest.
    ids.assign(g.wide.begin(), g.wide.end());
    const auto cell = [](float v, float origin, uint64_t n) -> int64_t {
      const float c = std::floor((v - origin) / obstacle::CELL_M);
      // The negated test sends places before the grid's origin, and values that are not numbers,
      // to cell 0.
      if (!(c >= 0)) return 0;
      // Limited as a float before the cast, since converting a float too large for the integer
      // type is undefined. Places past the far edge then fall into the last cell.
      return std::min<int64_t>(static_cast<int64_t>(std::min(c, 1e9f)), static_cast<int64_t>(n) - 1);
    };
    // Without finite bounds no cells are read, and only the wide obstacles are left to test.
    if (std::isfinite(mid.x) && std::isfinite(mid.z) && std::isfinite(reach)) {
      const int64_t x0 = cell(mid.x - reach, g.origin_x, g.nx), x1 = cell(mid.x + reach, g.origin_x, g.nx);
      const int64_t z0 = cell(mid.z - reach, g.origin_z, g.nz), z1 = cell(mid.z + reach, g.origin_z, g.nz);
      for (int64_t ix = x0; ix <= x1; ++ix) {
        for (int64_t iz = z0; iz <= z1; ++iz) {
          // Cells are numbered along z first: with nz = 10, column 2 and row 3 make cell 23. Its
          // items run from its own start to the next cell's, so the starts need one more entry
          // than there are cells.
          const uint64_t c = static_cast<uint64_t>(ix) * g.nz + static_cast<uint64_t>(iz);
          ids.insert(ids.end(), g.cell_items.begin() + g.cell_starts[c], g.cell_items.begin() + g.cell_starts[c + 1]);
        }
      }
    }
    // An obstacle can lie in several cells. Sorting brings its repeats together for removal and
    // also restores list order, which keeps the result equal to the linear scan's.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (uint32_t i : ids) {
      // An index past the end of the static list is dropped. The candidates point into the
      // context's lists, so those must outlive them.
      if (i < context.statics.size() && near(context.statics[i])) out.push_back({&context.statics[i], i});
    }
  } else {
    for (uint64_t i = 0; i < context.statics.size(); ++i) {
      if (near(context.statics[i])) out.push_back({&context.statics[i], i});
    }
  }
  // Projectile obstacles are not in the grid and are scanned one by one in either mode.
  for (uint64_t i = 0; i < context.dynamics.size(); ++i) {
    if (near(context.dynamics[i])) out.push_back({&context.dynamics[i], i | DYNAMIC_OBSTACLE_BIT});
  }
}

void give_log_room(sim::MoverPart& part) {
  if (!part.contact_points.empty() || !part.collision_meshes.empty()) internal::log_room(part, internal::PART_LOG_ROOM);
}

void step(base::Table<sim::ControlObject, sim::ControlObjectTag>& objects, const Context& context, float dt) {
  Scratch scratch;
  step(objects, context, dt, scratch);
}

void step(base::Table<sim::ControlObject, sim::ControlObjectTag>& objects, const Context& context, float dt,
          Scratch& scratch) {
  // All logs are emptied before the first body's turn, because a turn also writes into the logs of
  // the bodies it meets; clearing row by row would lose those entries.
  for (uint64_t r = 0; r < objects.size(); ++r) {
    for (sim::MoverPart& p : objects[sim::ObjectRow(r)].mover.parts) {
      p.impulse_log.clear();
      p.contact_log.clear();
      give_log_room(p);
    }
  }
  const auto takes_part = [](const sim::ControlObject& o) { return !o.removed && !o.in_vehicle && !o.mover.inert; };
  // The neighbour search reads copies of the rows' fields. A body's pass moves only its own body and, when two
  // soldiers are pushed apart, the bodies it found near it: those copies are refreshed after every body's pass, so
  // the search always reads what the rows hold.
  std::vector<NeighbourRow>& rows = scratch.rows;
  const auto neighbour_row = [&](uint64_t r) {
    const sim::ControlObject& o = objects[sim::ObjectRow(r)];
    return NeighbourRow{.position = o.mover.body.position,
                        .speed2 = dot(o.mover.body.velocity, o.mover.body.velocity),
                        .radius = o.mover.radius, .takes_part = takes_part(o), .fixed = o.mover.fixed,
                        .active = active(o)};
  };
  rows.clear();
  for (uint64_t r = 0; r < objects.size(); ++r) rows.push_back(neighbour_row(r));
  // A body's candidates are some of the other rows: the list has room for all of them once the table stops
  // growing, so the first knot of bodies minutes into a round allocates nothing.
  base::ensure_room(scratch.others, objects.size());
  for (uint64_t i = 0; i < objects.size(); ++i) {
    sim::ControlObject& oi = objects[sim::ObjectRow(i)];
    if (!active(oi) || !takes_part(oi) || oi.mover.fixed) continue;
    // Set again below only by an immersing part and only when there is ground, so a body without
    // either stays dry.
    oi.mover.body.immersion = 0;
    std::vector<Candidate>& candidates = scratch.candidates;
    obstacle_candidates(context, oi.mover.body, oi.mover.radius, dt, true, candidates, scratch.cell_items);
    std::vector<uint64_t>& others = scratch.others;
    others.clear();
    // The obstacles and neighbours are gathered once, from where the body stands before its parts
    // are worked through, even if a part's correction then moves it.
    const NeighbourRow ri = rows[i];
    for (uint64_t j = 0; j < rows.size(); ++j) {
      if (j == i) continue;
      const NeighbourRow& rj = rows[j];
      if (!rj.takes_part) continue;
      // A lower row that is awake and free has already dealt with this pair in its own turn. A
      // resting or fixed one has no turn, so the pair is taken here.
      if (j < i && !rj.fixed && rj.active) continue;
      const float v2 = ri.speed2 + rj.speed2;
      // Radii plus a margin for speed. At speeds 20 and 10 and a dt of 0.04 the margin is (400 +
      // 100) * 0.04 / 4 = 5, so radii 3 and 4 reach 12.
      const float reach = v2 * dt * 0.25f + ri.radius + rj.radius;
      const Vec3 d = ri.position - rj.position;
      if (reach * reach >= dot(d, d)) others.push_back(j);
    }
    const bool stepwise = oi.driver.has_value();
    std::optional<sim::DriveInfo> drive;
    if (stepwise) {
      // A kind of None leaves the default drive empty, and grip is then called without one.
      const sim::DriveInfo d = craft::part_contact(oi.mover);
      if (d.kind != sim::DriveKind::None) drive = d;
    }
    // True for a driven body alone, whose corrections and grip are done below; for others this
    // pass only fills the accumulators and logs.
    oi.contacts_done = stepwise;
    std::vector<size_t>& order = scratch.order;
    order.clear();
    for (size_t k = 0; k < oi.mover.parts.size(); ++k) order.push_back(k);
    if (stepwise) {
      // By rank, parts of one rank in their order: a stable sort, but std::stable_sort takes a buffer from the heap
      // on every call, and a driven vehicle comes here every step.
      std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        const uint64_t rx = oi.mover.parts[x].contact_rank, ry = oi.mover.parts[y].contact_rank;
        return rx != ry ? rx < ry : x < y;
      });
    }
    const bool small = oi.mover.radius < SMALL_BODY_M;
    for (size_t p : order) {
      {
        sim::Mover& m = objects[sim::ObjectRow(i)].mover;
        // Read once for all obstacles of this part: they change only this part's push, never the
        // one it carries.
        const Carried carried = carried_for(m, m.parts[p]);
        for (const Candidate& c : candidates) {
          resolve_obstacles(m.parts[p], m.body, *c.obstacle, c.reference, small, context.materials, carried, dt);
        }
      }
      for (uint64_t j : others) {
        sim::ControlObject& a = objects[sim::ObjectRow(i)];
        sim::ControlObject& b = objects[sim::ObjectRow(j)];
        for (size_t k = 0; k < b.mover.parts.size(); ++k) {
          const sim::MoverPart& pa = a.mover.parts[p];
          const sim::MoverPart& pb = b.mover.parts[k];
          // A pair of parts meets only if at least one of them is immersing and, by the next test,
          // at least one has a bound radius of 0.45 or more.
          if (!pa.immersing && !pb.immersing) continue;
          if (pa.bound_radius < 0.45f && pb.bound_radius < 0.45f) continue;
          const Vec3 ra = reference_point(pa, a.mover.body), rb = reference_point(pb, b.mover.body);
          // The same kind of reach as for whole bodies, now around the parts' origins, with the
          // bodies' present velocities.
          const float lim = pa.bound_radius + dot(a.mover.body.velocity, a.mover.body.velocity) * dt * 0.25f +
                            pb.bound_radius + dot(b.mover.body.velocity, b.mover.body.velocity) * dt * 0.25f;
          if (dot(ra - rb, ra - rb) > lim * lim) continue;
          // One of the two needs four or more contact points, else the pair is left out.
          if (!(pa.contact_points.size() > 3 || pb.contact_points.size() >= 4)) continue;
          const Side sa{.mover = &a.mover, .part = p, .row = a.own_row, .ignores = false};
          const Side sb{.mover = &b.mover, .part = k, .row = b.own_row, .ignores = false};
          // Two soldiers are only moved apart; neither gets a log entry or an accumulator push
          // from the other.
          if (pa.soldier_body && pb.soldier_body) {
            separate_soldiers(a.mover.body, b.mover.body);
          } else if (pa.soldier_body || pb.soldier_body) {
            if (pa.ignores_soldiers || pb.ignores_soldiers) continue;
            // The soldier is the tester whichever row he is in, so his points meet the other
            // part's mesh.
            if (pa.soldier_body) {
              collide_pair(sa, sb, context.materials, dt, 1.0f, scratch.hits);
            } else {
              collide_pair(sb, sa, context.materials, dt, 1.0f, scratch.hits);
            }
          } else {
            // These radii hide the neighbour rows of the same names from the outer loop.
            const float ri = a.mover.radius, rj = b.mover.radius;
            if (ri >= rj) {
              // From four times the radius on, only the smaller body's points are tested, at full
              // scale: radii 8 and 2 give 2 >= 2. With 8 and 3 both sides test, each at half
              // scale, so that the two results together do not count double.
              if (0.25f * ri >= rj) {
                collide_pair(sb, sa, context.materials, dt, 1.0f, scratch.hits);
              } else {
                collide_pair(sb, sa, context.materials, dt, 0.5f, scratch.hits);
                collide_pair(sa, sb, context.materials, dt, 0.5f, scratch.hits);
              }
            } else if (0.25f * rj >= ri) {
              // The same rule with the second body as the larger one; the smaller again tests
              // first when both do.
              collide_pair(sa, sb, context.materials, dt, 1.0f, scratch.hits);
            } else {
              collide_pair(sa, sb, context.materials, dt, 0.5f, scratch.hits);
              collide_pair(sb, sa, context.materials, dt, 0.5f, scratch.hits);
            }
          }
        }
      }
      sim::ControlObject& o = objects[sim::ObjectRow(i)];
      sim::Mover& m = o.mover;
      if (context.ground) {
        // The carried push is read again here, because the contacts with other bodies may have
        // changed the immersing part's push since.
        const float depth = resolve_ground(m.parts[p], m.body, *context.ground, context.materials,
                                           carried_for(m, m.parts[p]));
        if (m.parts[p].immersing) m.body.immersion = depth;
      }
      if (stepwise) {
        // Corrected before the next part's turn, so that each later part starts from the body as
        // already moved. The grip comes after, on the corrected body.
        apply_corrections(m.parts[p], m.body);
        const GripResult g = grip(m.parts[p], m.body, GRAVITY, drive);
        std::vector<WheelDemand>& demands = scratch.demands;
        demands.clear();
        if (g.hit) {
          const sim::MoverPart& part = m.parts[p];
          demands.push_back({.demand = g.force, .axis = g.axis,
                             .engine = part.drive.kind == sim::DriveKind::None ? std::nullopt
                                                                                 : std::optional(part.drive.engine)});
        }
        // Called even with an empty list, when the part's grip hit nothing.
        craft::deliver_wheel_demands(m.craft.parts, demands);
      }
    }
    rows[i] = neighbour_row(i);
    for (uint64_t j : others) rows[j] = neighbour_row(j);
  }
}

}  // namespace contact
