// The sapper's selections: enemy-held flags and the nearest of them, the owner of the flag nearest an object, the
// pack target test, enemies near the packs, the mine spots of a flag route and of a track, the mine plan of a
// life's first tick and the stop of the vehicle that brings the sapper to its spots.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "bots/api/probes.h"
#include "bots/body/ground_tests.h"
#include "bots/individual/sapper.h"
#include "bots/individual/supply.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace sapper {

namespace {

float dist(sim::Vec3 a, sim::Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }
float flat(float ax, float az, float bx, float bz) { return std::hypot(ax - bx, az - bz); }
float water_of(const sim::BotView& view) { return static_cast<float>(view.sim->level.world.water_level); }

// The total order of 32-bit floats: NaN after every number.
bool less_total(float a, float b) {
  // Flipping the lower 31 bits of a negative float reverses its order: the raw bits rank -1 below
  // -2 as signed integers, the flipped ones rank -2 below -1.
  const auto key = [](float v) {
    int32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits < 0 ? bits ^ 0x7fffffff : bits;
  };
  return key(a) < key(b);
}

// Only the two ends are compared, because the spots run along one line: reversing keeps neighbours
// adjacent, and the bot starts at the nearer end. Entries before `from` stay where they are.
void nearest_first(const sim::BotView& view, std::vector<GroundPoint>& spots, size_t from) {
  if (spots.size() - from < 2) return;
  const GroundPoint& a = spots[from];
  const GroundPoint& b = spots.back();
  if (flat(a[0], a[1], view.position.x, view.position.z) > flat(b[0], b[1], view.position.x, view.position.z)) {
    std::reverse(spots.begin() + static_cast<std::ptrdiff_t>(from), spots.end());
  }
}

}  // namespace

std::string_view name(Phase phase) {
  switch (phase) {
    case Phase::Idle: return "Idle";
    case Phase::PlanFlagMines: return "PlanFlagMines";
    case Phase::LayMines: return "LayMines";
    case Phase::GoToPackSpot: return "GoToPackSpot";
    case Phase::StalkVehicle: return "StalkVehicle";
    case Phase::PlacePacks: return "PlacePacks";
    case Phase::WalkOff: return "WalkOff";
    case Phase::Detonate: return "Detonate";
  }
  return "?";
}

// The distance is measured in three dimensions, and the first of equally near flags wins. A
// nearest flag held by nobody gives Side::None, which differs from the empty result; the callers
// here take neither for an enemy.
std::optional<sim::Side> near_flag_owner(std::span<const bot_api::FlagView> flags, sim::Vec3 point) {
  const bot_api::FlagView* best = nullptr;
  float best_d = 0;
  for (const bot_api::FlagView& f : flags) {
    const float d = dist(f.position, point);
    if (!(d < 80.0f)) continue;
    if (!best || d < best_d) best = &f, best_d = d;
  }
  if (!best) return std::nullopt;
  return best->owner;
}

bool enemy_near(const sim::BotView& view, sim::Vec3 point, float radius, std::span<const bot_api::FlagView> flags,
                std::vector<bot_api::SoldierView>& objects) {
  for (const sim::PlayerView& p : bot_api::player_views(view)) {
    if (p.team != view.team && !p.in_vehicle && dist(p.position, point) < radius / 2) return true;
  }
  // The objects are fetched only once no soldier has answered the question. Soldiers count within
  // half the radius, objects within all of it: with radius 10 that is 5 m and 10 m.
  bot_api::soldier_views(view, 0, view.sim->control_objects.size(), objects);
  for (const bot_api::SoldierView& o : objects) {
    if (!(dist(o.position, point) < radius) || !(o.health > 0)) continue;
    // An object's own side decides where it has one. Only a sideless object takes the side of the
    // nearest flag within 80 m, so one standing far from any flag is ignored.
    if (o.team != sim::Side::None) {
      if (o.team != view.team) return true;
      continue;
    }
    const std::optional<sim::Side> owner = near_flag_owner(flags, o.position);
    if (owner && *owner != sim::Side::None && *owner != view.team) return true;
  }
  return false;
}

bool pack_candidate(const PackContext& c, const bot_api::SoldierView& o) {
  if (o.team == sim::Side::None) {
    const std::optional<sim::Side> owner = near_flag_owner(c.flags, o.position);
    if (!owner || *owner == sim::Side::None || *owner == c.view.team) return false;
  } else if (o.team == c.view.team) {
    return false;
  }
  // The speed test needs a usable gap between two scans. Outside 0.5 to 3 s no object qualifies,
  // not even a parked one.
  if (!(c.dt > 0.5f && c.dt < 3.0f)) return false;
  const auto seen = std::find_if(c.previous.begin(), c.previous.end(),
                                 [&](const TrackedObject& s) { return s.row == o.row.value; });
  // Slow means under 2.5 m/s averaged over the gap: after 2 s the object must lie less than 5 m
  // from its old position. An object missing from the previous scan has no known speed and is
  // turned down.
  if (seen == c.previous.end() || !(dist(seen->position, o.position) < 2.5f * c.dt)) return false;
  return std::find(c.leave_alone.begin(), c.leave_alone.end(), o.row.value) == c.leave_alone.end();
}

void enemy_flags(std::span<const bot_api::FlagView> flags, const sim::BotView& view, std::vector<size_t>& out) {
  out.clear();
  for (size_t i = 0; i < flags.size(); ++i) {
    if (flags[i].owner != sim::Side::None && flags[i].owner != view.team) out.push_back(i);
  }
}

// `candidates` must hold at least one index, as its front is read unchecked. The result is an
// index into `flags`, not into `candidates`.
size_t nearest_flag(std::span<const bot_api::FlagView> flags, std::span<const size_t> candidates, sim::Vec3 point) {
  size_t best = candidates.front();
  float best_d = flat(flags[best].position.x, flags[best].position.z, point.x, point.z);
  for (size_t k = 1; k < candidates.size(); ++k) {
    const sim::Vec3 p = flags[candidates[k]].position;
    const float d = flat(p.x, p.z, point.x, point.z);
    if (less_total(d, best_d)) best = candidates[k], best_d = d;
  }
  return best;
}

void mine_spots(bool along, GroundPoint origin, GroundPoint u, uint32_t first, uint32_t end, const sim::BotView& view,
                float reference, std::vector<GroundPoint>& out) {
  for (uint32_t a = first; a < end; ++a) {
    GroundPoint c = origin;
    float d = 0;
    if (along) {
      // Indices 0 to 3 land 0, 16, 32 and 48 m ahead, on sides that alternate with the index.
      const float ahead = (static_cast<float>(a) / 3.0f) * 48.0f;
      c = {origin[0] + ahead * u[0], origin[1] + ahead * u[1]};
      d = a % 2 == 0 ? 2.5f : -2.5f;
    } else {
      // Indices 0 to 3 give -8.25, -2.75, 2.75 and 8.25 m, a row centred on the origin.
      d = (static_cast<float>(a) - 1.5f) * 5.5f;
    }
    // (-u[1], u[0]) is the direction turned a quarter, so d is a sideways offset in metres as long
    // as u has unit length. With u = (1, 0) and d = 2.5 the spot moves by (0, 2.5).
    const GroundPoint s{c[0] - d * u[1], c[1] + d * u[0]};
    const std::optional<float> h = body::terrain_height(view.sim->level, s[0], s[1]);
    // A spot without terrain or too low is dropped and not replaced, so fewer than end - first may
    // be appended.
    if (h && *h > reference + 0.5f) out.push_back(s);
  }
}

void track_spots(GroundPoint track, GroundPoint u, uint32_t laid, const sim::BotView& view,
                 std::vector<GroundPoint>& out) {
  out.clear();
  const float water = water_of(view);
  // Adding `laid` on the left avoids the unsigned wrap of 4 - laid; with four mines laid the loop
  // does not run.
  for (uint32_t i = 0; i + laid < 4; ++i) {
    // The row is centred anew for the mines still to lay: none laid gives -8.25 to 8.25 m, one
    // laid gives -5.5, 0 and 5.5, three laid gives 0.
    const float s = ((3.0f - static_cast<float>(laid)) * -0.5f + static_cast<float>(i)) * 5.5f;
    const GroundPoint p{track[0] - s * u[1], track[1] + s * u[0]};
    const std::optional<float> h = body::terrain_height(view.sim->level, p[0], p[1]);
    if (h && *h > water + 0.5f) out.push_back(p);
  }
  nearest_first(view, out, 0);
}

float route_metres(uint64_t player) { return 40.0f + 15.0f * static_cast<float>(player % 4); }

std::optional<Ambush> route_point(std::span<const GroundPoint> route, float metres) {
  float sum = 0;
  // Counting k down to 2 keeps k - 2 from wrapping, and a route of fewer than two points falls
  // through to the empty result. For points at x = 0, 30, 50 and 40 metres, the last segment uses
  // up 20, then f = 20 / 30 puts the point at x = 10 with direction (-1, 0).
  for (size_t k = route.size(); k >= 2; --k) {
    const GroundPoint a = route[k - 1], b = route[k - 2];  // b lies farther from the route's end
    const float len = flat(a[0], a[1], b[0], b[1]);
    if (!(len > 0)) continue;
    if (sum + len >= metres) {
      const float f = (metres - sum) / len;
      return Ambush{{a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f}, {(b[0] - a[0]) / len, (b[1] - a[1]) / len}};
    }
    sum += len;
  }
  return std::nullopt;
}

void init(SapperState& state, const sim::BotView& view, life::RandomStream& random,
          const life::VehicleTuning& tuning) {
  // Leaving here takes no draw, so the random stream is untouched for whoever uses it next.
  if (!tuning.lay_mines || !life::kit_slot(view, "landmine")) return;
  bot_api::soldier_views(view, 0, view.sim->control_objects.size(), state.objects);
  const bool ground = std::any_of(state.objects.begin(), state.objects.end(), [](const bot_api::SoldierView& o) {
    return o.kind == craft::VehicleKind::Tank || o.kind == craft::VehicleKind::Car ||
           o.kind == craft::VehicleKind::Walker;
  });
  bool route = false;
  // This draw happens only when a ground vehicle exists, while the next one is unconditional.
  // Reordering them would change the later random choices of the life.
  if (ground) route = random.uniform() < 0.7f;
  const float u2 = random.uniform();
  state.packs_to_objective = u2 < 0.7f ? 1 : 0;
  state.no_flag_mines = route ? 0 : 1;
  // packs_to_objective may be 1 without any ground vehicle, but packs start the plan only when
  // there is one. If neither route nor packs is chosen, the phase is left as it was.
  const bool packs = ground && u2 < 0.7f;
  if (route || packs) {
    state.phase = Phase::PlanFlagMines;
    state.data.spots.clear();
    // With packs planned the largest double keeps the time out of reach; a route alone sets it 100
    // s ahead.
    state.board_after = packs ? std::numeric_limits<double>::max() : view.time + 100.0;
  }
}

bool leave_check(SapperState& state, const sim::BotView& view, const sim::SeatView& seat) {
  if (state.phase != Phase::LayMines || state.data.spots.empty()) return false;
  const float speed = std::hypot(seat.velocity.x, seat.velocity.z);
  const GroundPoint& first = state.data.spots.front();
  if (!(speed < 8.0f) || !(flat(seat.position.x, seat.position.z, first[0], first[1]) < 70.0f)) return false;
  state.data.started = view.time;
  // Taking the later time keeps the unreachable value that init may have set, and otherwise
  // guarantees 100 s from this stop.
  state.board_after = std::max(state.board_after, view.time + 100.0);
  return true;
}

}  // namespace sapper
