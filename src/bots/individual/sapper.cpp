// The sapper's tick by phase: the scan of Idle (armed packs, pack targets, the pack before the objective, mines
// across a track), the flag route's plan, laying mines, going to the pack spot, stalking a vehicle, placing packs,
// walking off and firing them.
#include <algorithm>
#include <cmath>

#include "base/list_room.h"
#include "base/unicode.h"
#include "bots/api/probes.h"
#include "bots/individual/boarding.h"
#include "bots/individual/sapper.h"
#include "bots/individual/supply.h"
#include "sim/segment_queries.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace sapper {

namespace {

constexpr double DEG = 57.29578;

float dist(sim::Vec3 a, sim::Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }
float flat(float ax, float az, float bx, float bz) { return std::hypot(ax - bx, az - bz); }
float flat_to(const sim::BotView& v, GroundPoint p) { return flat(v.position.x, v.position.z, p[0], p[1]); }
// Lifts the aim point of a sight test off the object's origin. The scan uses 1 m, so that the
// ground the object stands on does not block the line.
sim::Vec3 raised(sim::Vec3 p, float up) { return {p.x, p.y + up, p.z}; }

// Replaces whatever was queued with a single zero look input, so the tick counts as handled while
// the bot neither turns nor walks.
void still(std::vector<sim::ControlInput>& out) {
  out.clear();
  out.push_back({life::INPUT_LOOK_X, 0.0f});
}

// The turn toward a ground point and its angle [deg].
float turn_angle(const sim::BotView& view, GroundPoint p) {
  // Elements 6 and 8 serve as the x and z of the view's forward direction. The angle is
  // atan2(cross, dot) on the ground plane, so neither vector needs unit length. Facing +z with the
  // point toward +x gives +90.
  const float fx = view.axes[6], fz = view.axes[8];
  const float dx = p[0] - view.position.x, dz = p[1] - view.position.z;
  return static_cast<float>(std::atan2(dx * fz - dz * fx, dx * fx + dz * fz) * DEG);
}
sim::ControlInput turn(const sim::BotView& view, GroundPoint p) {
  // Proportional steering with a cap: 30 degrees off gives 30 × 0.4 / 3 = 4, and from 75 degrees
  // on the input stays at 10.
  return {life::INPUT_LOOK_X, std::clamp(turn_angle(view, p) * 0.4f / 3.0f, -10.0f, 10.0f)};
}

// Compares the weapon in hand without regard to case. With no weapon name the answer is false, so
// callers go on asking for the slot.
bool holds(const sim::BotView& view, std::string_view item) {
  return view.weapon_name && base::ascii_iequals(*view.weapon_name, item);
}

// Alternates 1 and 0 on successive calls, which turns a held button into separate presses. Laying,
// placing and walking off share one toggle, so a phase may begin on either half.
float flip(uint8_t& toggle) {
  toggle = toggle ? 0 : 1;
  return toggle ? 1.0f : 0.0f;
}

// The stall mark of the walk record: moved 3 m (ground) restarts it; the answer is its age [s].
double stall_age(const sim::BotView& view, life::WalkRecord& walk) {
  // Height is left out, so bobbing or sliding down on the spot still counts as stalled. A mark
  // left more than 3 m behind is replaced on the first call, and the age then starts from zero.
  if (flat(view.position.x, view.position.z, walk.mark[0], walk.mark[1]) > 3.0f) {
    walk.mark = {view.position.x, view.position.z};
    walk.mark_at = view.time;
  }
  return view.time - walk.mark_at;
}

// Drops the current walk and its way when a phase picks a new destination, so that the bot does
// not go on following the route to the old one.
void invalidate(const LifeParts& parts) {
  parts.walk.valid = false;
  parts.way.clear();
}

// True for dry ground: the height must exceed the water level by more than 0.5, so with water at
// 20 a height of 20.6 passes and 20.4 does not. An unknown height counts as no.
bool water_above(const sim::BotView& view, std::optional<float> h) {
  return h && *h > static_cast<float>(view.sim->level.world.water_level) + 0.5f;
}

// Idle: the armed packs' watch and the scan, at most once a second.
bool idle(SapperState& s, const sim::BotView& view, const LifeParts& parts, bool engaged) {
  // Writes no controls and returns false on every path. A phase chosen here therefore first acts
  // on the next step.
  const double t = view.time;
  if (s.armed == 1 && t >= s.next_armed_check) {
    s.next_armed_check = t + 0.5;
    bot_api::flag_views(view, s.flags);
    // The 15 m matches the distance walk_off retreats to, so a bot sent back to that phase is
    // already clear of the packs and can go straight to waiting. This check runs before the
    // engaged test, so a fight does not suspend it.
    if (dist(view.position, s.armed_at) > 15.0f && enemy_near(view, s.armed_at, 60.0f, s.flags, s.objects)) {
      s.phase = Phase::WalkOff;
      s.data.packs_at = s.armed_at;
      s.data.started = t;
    }
  }
  if (engaged || t < s.next_scan) return false;
  s.next_scan = t + 1.0;
  bot_api::soldier_views(view, 0, view.sim->control_objects.size(), s.objects);
  bot_api::flag_views(view, s.flags);
  // Must be taken before snapshot_time is overwritten below. It is the time over which the
  // movement between the two snapshots is measured.
  const float dt = static_cast<float>(t - s.snapshot_time);
  // The last scan's positions become the previous ones without copying. The snapshot then holds
  // the older list until it is cleared and refilled further down.
  s.previous.swap(s.snapshot);
  const bool packs_ok = life::kit_slot(view, "exppack") && s.packs_placed < 3;
  // The pointer leads into s.previous and is good only until that list is resized, so it has to be
  // used after the room is ensured below. Null means the object was not in the last scan.
  const auto previous_of = [&](uint64_t row) -> const TrackedObject* {
    for (const TrackedObject& o : s.previous) {
      if (o.row == row) return &o;
    }
    return nullptr;
  };

  // A pack target.
  const bot_api::SoldierView* target = nullptr;
  if (packs_ok && !s.objects.empty()) {
    const PackContext context{view, s.flags, s.previous, dt, parts.vehicle.leave_alone};
    float best_d = 0;
    for (const bot_api::SoldierView& o : s.objects) {
      if (o.kind == craft::VehicleKind::Ship || o.kind == craft::VehicleKind::Submarine) continue;
      const float d = dist(o.position, view.position);
      // The comparisons are written negated so that a NaN size, health or distance fails the test
      // instead of slipping through.
      if (!(o.size < 25.0f) || !(o.health > 0) || !(d < 250.0f) || !pack_candidate(context, o)) continue;
      const std::optional<float> h = bot_api::ground_height(view, o.position.x, o.position.z);
      // More than 6 m above the ground is out of reach for a pack on foot. Where the ground height
      // is unknown, the object is skipped too.
      if (!h || !(o.position.y - *h < 6.0f)) continue;
      if (!target || d < best_d) target = &o, best_d = d;
    }
    // Sight is tested once, for the nearest candidate only. If it is blocked, this scan has no
    // pack target at all; the next nearest is not tried.
    if (target && sim::sight_blocked(view.sim->level, view.eye, raised(target->position, 1.0f))) target = nullptr;
  }
  // Both snapshot lists swap every scan: each has room for every row of the object table, which only a new row
  // grows, so that more objects standing on their own than at any scan before grow neither. A list short of room
  // takes the table's room, so that the table's slow growth through the game does not grow it again and again.
  const size_t rows = bot_api::object_room(view);  // never less than the table's rows
  for (std::vector<TrackedObject>* list : {&s.snapshot, &s.previous}) base::ensure_room(*list, rows);
  s.snapshot.clear();
  for (const bot_api::SoldierView& o : s.objects) s.snapshot.push_back({o.row.value, o.position});
  s.snapshot_time = t;
  if (target) {
    s.phase = Phase::StalkVehicle;
    s.data.target = target->row.value;
    s.data.started = t;
    invalidate(parts);
    return false;
  }

  // The pack before the objective.
  const std::optional<GroundPoint> o = parts.objective.point;
  if (packs_ok && s.packs_to_objective && s.armed == 0 && o && flat_to(view, *o) <= 60.0f && !s.flags.empty()) {
    const bot_api::FlagView* best = nullptr;
    float best_d = 0;
    for (const bot_api::FlagView& f : s.flags) {
      if (f.owner == sim::Side::None || f.owner == view.team) continue;
      const float d = flat(f.position.x, f.position.z, (*o)[0], (*o)[1]);
      // Skips a flag standing on the objective itself, and keeps best_d above 1 so that the
      // division below is sound.
      if (!(d > 1.0f)) continue;
      if (!best || d < best_d) best = &f, best_d = d;
    }
    if (best) {
      // The spot lies 30 m from the objective on the line to the nearest enemy flag. With the
      // objective at (100, 100) and the flag at (100, 200), best_d is 100 and the spot is (100,
      // 130).
      const GroundPoint spot{(*o)[0] + 30.0f * (best->position.x - (*o)[0]) / best_d,
                             (*o)[1] + 30.0f * (best->position.z - (*o)[1]) / best_d};
      if (water_above(view, bot_api::ground_height(view, spot[0], spot[1]))) {
        s.phase = Phase::GoToPackSpot;
        s.data.spot = spot;
        s.data.started = t;
        invalidate(parts);
        return false;
      }
    }
  }

  // Mines across a track.
  if (s.mines_laid <= 3 && life::kit_slot(view, "landmine") && !s.objects.empty()) {
    const bot_api::SoldierView* best = nullptr;
    GroundPoint best_track{}, best_u{};
    float best_d = 0;
    for (const bot_api::SoldierView& v : s.objects) {
      if (v.kind != craft::VehicleKind::Tank && v.kind != craft::VehicleKind::Car &&
          v.kind != craft::VehicleKind::Walker) {
        continue;
      }
      if (v.team == sim::Side::None || v.team == view.team || !(dist(v.position, view.position) < 180.0f)) continue;
      const TrackedObject* was = previous_of(v.row.value);
      // The first scan, or one after a long spell in another phase, gives no usable speed. Only
      // gaps between 0.5 and 3 seconds are trusted to tell where a vehicle is heading.
      if (!was || !(dt > 0.5f && dt < 3.0f)) continue;
      const float mx = v.position.x - was->position.x, mz = v.position.z - was->position.z;
      const float moved = std::hypot(mx, mz);
      // At least 2.5 m/s. As dt is above 0.5, moved is at least 1.25 here, so the division for the
      // unit direction cannot be by zero.
      if (!(moved >= 2.5f * dt)) continue;
      const GroundPoint u{mx / moved, mz / moved};
      // Projects the bot onto the vehicle's line of travel. For a vehicle at (0, 0) heading along
      // +x and a bot at (50, 20), ahead is 50, the track point is (50, 0) and the bot stands 20 m
      // from it.
      const float ahead = (view.position.x - v.position.x) * u[0] + (view.position.z - v.position.z) * u[1];
      if (!(ahead > 15.0f)) continue;
      const GroundPoint track{v.position.x + ahead * u[0], v.position.z + ahead * u[1]};
      const float d = flat_to(view, track);
      if (!(d <= 90.0f)) continue;
      if (best && !(d < best_d)) continue;
      // The costly sight test comes last and only for a vehicle that would become the best. Unlike
      // the pack target, a blocked one leaves the others in the running.
      if (sim::sight_blocked(view.sim->level, view.eye, raised(v.position, 1.0f))) continue;
      best = &v, best_track = track, best_u = u, best_d = d;
    }
    if (best) {
      track_spots(best_track, best_u, s.mines_laid, view, s.data.spots);
      if (!s.data.spots.empty()) {
        s.phase = Phase::LayMines;
        s.data.started = t;
        invalidate(parts);
      }
    }
  }
  return false;
}

bool plan_flag_mines(SapperState& s, const sim::BotView& view, const LifeParts& parts, bool engaged,
                     std::vector<sim::ControlInput>& out) {
  if (engaged) return false;
  still(out);
  bot_api::flag_views(view, s.flags);
  enemy_flags(s.flags, view, s.enemy);
  std::optional<size_t> own;
  float own_d = 0;
  // With no enemy flag the loop does not run, which keeps nearest_flag from being asked about an
  // empty list and leads to Idle below. Otherwise it picks the changeable flag, own or neutral,
  // that lies closest to an enemy flag.
  for (size_t i = 0; i < s.flags.size() && !s.enemy.empty(); ++i) {
    const bot_api::FlagView& f = s.flags[i];
    if (!f.can_change || (f.owner != sim::Side::None && f.owner != view.team)) continue;
    const size_t e = nearest_flag(s.flags, s.enemy, f.position);
    const float d = flat(f.position.x, f.position.z, s.flags[e].position.x, s.flags[e].position.z);
    if (!own || d < own_d) own = i, own_d = d;
  }
  if (!own) {
    s.phase = Phase::Idle;
    return true;
  }
  const bot_api::FlagView v = s.flags[*own];
  const bot_api::FlagView from = s.flags[nearest_flag(s.flags, s.enemy, v.position)];
  const body::WayResult r = body::sapper_way(parts.world, view, {from.position.x, from.position.z},
                                             {v.position.x, v.position.z}, {}, false, parts.vehicle.ground_way);
  // The phase is left unchanged, so the next step repeats the choice of flags and asks for the way
  // again while the bot stands still.
  if (r == body::WayResult::Pending) return true;
  if (r == body::WayResult::NoWay) {
    s.phase = Phase::Idle;
    return true;
  }
  s.route.clear();
  s.route.push_back({from.position.x, from.position.z});
  s.route.insert(s.route.end(), parts.vehicle.ground_way.begin(), parts.vehicle.ground_way.end());
  std::optional<Ambush> at = route_point(s.route, route_metres(view.player.value));
  // A preset ambush replaces the point found along the route, but only after the flag and way
  // searches above have succeeded.
  if (s.ambush) at = s.ambush;
  if (!at) {
    s.phase = Phase::Idle;
    return true;
  }
  const GroundPoint p = at->point, w = at->direction;
  s.spot_chosen = 1;
  // The later pack spot, 12 m on from the ambush point along its direction. lay_mines turns to it
  // once the mine spots run out, and spot_chosen tells it that this spot is set.
  s.spot_ahead = {p[0] + 12.0f * w[0], p[1] + 12.0f * w[1]};
  s.data.spots.clear();
  mine_spots(s.along_ambush && s.ambush, p, w, 0, s.no_flag_mines ? 0 : 4, view,
             static_cast<float>(view.sim->level.world.water_level), s.data.spots);
  // lay_mines works from the front of the list, so the row is turned round when its far end is
  // nearer. With the front 40 m away and the back 25 m, the back comes first.
  if (s.data.spots.size() >= 2 && flat_to(view, s.data.spots.front()) > flat_to(view, s.data.spots.back())) {
    std::reverse(s.data.spots.begin(), s.data.spots.end());
  }
  // Makes the guarded flag the bot's objective. As only own or neutral flags are chosen,
  // enemy_holds comes out true just for a neutral one.
  parts.objective.flag = *own;
  parts.objective.enemy_holds = v.owner != view.team;
  parts.objective.owner = v.owner;
  parts.vehicle.aircraft_ok = 0;
  s.phase = Phase::LayMines;
  s.data.started = view.time;
  return true;
}

bool lay_mines(SapperState& s, const sim::BotView& view, const LifeParts& parts, bool engaged,
               std::vector<sim::ControlInput>& out) {
  const double t = view.time;
  // An empty list means the work is done. After a flag plan the bot goes on to the pack spot if it
  // has packs and none are armed; spot_chosen is cleared first, so one plan leads there only once.
  if (s.data.spots.empty()) {
    if (engaged) return false;
    const bool chosen = s.spot_chosen;
    s.spot_chosen = 0;
    if (chosen && s.armed == 0 && life::kit_slot(view, "exppack")) {
      s.phase = Phase::GoToPackSpot;
      s.data.spot = s.spot_ahead;
      s.data.started = t;
      out.clear();
      return true;
    }
    give_up(s, view, parts.fire, parts.way, parts.walk);
    return false;
  }
  const float d = flat_to(view, s.data.spots.front());
  // A fight interrupts the laying unless the spot is under 30 m away and the enemy is more than 20
  // m off.
  if (engaged && (d >= 30.0f || parts.fire.target_distance <= 20.0f)) return false;
  // The limit covers the whole list, since started is not renewed after each mine.
  if (t - s.data.started > 140.0) {
    give_up(s, view, parts.fire, parts.way, parts.walk);
    return false;
  }
  if (d > 500.0f && !parts.no_boarding) {
    // The retry time is set only the first time. If boarding yields nothing, the bot carries on to
    // the walk below.
    if (!parts.vehicle.retry_set) {
      parts.vehicle.retry_set = true;
      parts.vehicle.retry_at = t;
    }
    if (life::board_vehicle(out, parts.vehicle, view, parts.tuning, parts.board_toggle)) return true;
  }
  // Within 60 m, six seconds without progress count as having arrived, and the mine goes down
  // where the bot stands. This keeps an unreachable spot from using up the whole time limit.
  const bool stalled = d < 60.0f && stall_age(view, parts.walk) > 6.0;
  if (!stalled && walk_to(s, view, parts, s.data.spots.front(), 1.5f, out)) return true;
  const std::optional<uint64_t> slot = life::kit_slot(view, "landmine");
  if (!slot) {
    give_up(s, view, parts.fire, parts.way, parts.walk);
    return false;
  }
  out.clear();
  if (!holds(view, "landmine")) {
    out.push_back({life::INPUT_SLOT_BASE + *slot, 1.0f});
    return true;
  }
  const int64_t m = view.rounds, r = view.spare_rounds;
  if (m + r < 1) {
    give_up(s, view, parts.fire, parts.way, parts.walk);
    return false;
  }
  // A mine counts as laid when the loaded rounds fall below the last reading, such as from 1 to 0
  // with spares left. A reload raises the number and is not counted; -1 means there is no reading
  // yet.
  if (s.last_count >= 0 && m < s.last_count) {
    s.last_count = -1;
    body::add_side_mine(parts.world, view, static_cast<uint32_t>(view.team), {view.position.x, view.position.z});
    s.mines_laid += 1;
    // The bot has been standing to lay, so its stall age may already be past 6 seconds. Without
    // this restart the next spot, if within 60 m, would count as reached at once and the mines
    // would land in a heap.
    parts.walk.mark_at = t;
    s.data.spots.erase(s.data.spots.begin());
    still(out);
    return true;
  }
  s.last_count = static_cast<int32_t>(m);
  out.push_back({life::INPUT_FIRE, flip(s.fire_toggle)});
  out.push_back({life::INPUT_LOOK_X, 0.0f});
  return true;
}

// The one entry to placing, so that both callers start with a new clock and no ammunition reading.
// The target is used only when with_target is set.
void place_packs_phase(SapperState& s, double t, uint32_t remaining, uint8_t with_target, uint64_t target) {
  s.phase = Phase::PlacePacks;
  s.data.remaining = remaining;
  s.data.last_packs = -1;
  s.data.started = t;
  s.data.with_target = with_target;
  s.data.target = target;
}

bool go_to_pack_spot(SapperState& s, const sim::BotView& view, const LifeParts& parts, bool engaged,
                     std::vector<sim::ControlInput>& out) {
  if (engaged) return false;
  if (view.time - s.data.started > 70.0) {
    give_up(s, view, parts.fire, parts.way, parts.walk);
    return false;
  }
  const bool stalled = flat_to(view, s.data.spot) <= 60.0f && stall_age(view, parts.walk) > 6.0;
  // Either arrival or a stall near the spot leads to placing a single pack with no target to face.
  if (!stalled && walk_to(s, view, parts, s.data.spot, 2.0f, out)) return true;
  place_packs_phase(s, view.time, 1, 0, 0);
  out.clear();
  return true;
}

bool stalk_vehicle(SapperState& s, const sim::BotView& view, const LifeParts& parts, bool engaged,
                   std::vector<sim::ControlInput>& out) {
  if (engaged) return false;
  const uint64_t row = s.data.target;
  const bot_api::SoldierView* target = bot_api::soldier_view(view, sim::ObjectRow(row), s.target) ? &s.target : nullptr;
  if (!target || !(target->health > 0) || !(view.time - s.data.started < 70.0)) {
    // A vehicle that is gone, destroyed or not reached in 70 seconds goes on the list that the
    // scan hands to its pack test. The successful path below adds it as well.
    life::add_row(parts.vehicle.leave_alone, row);
    give_up(s, view, parts.fire, parts.way, parts.walk);
    return false;
  }
  // Larger vehicles are approached less closely, up to a cap: size 4 gives 6.5 m, and anything
  // from size 6 up gives 8.5 m.
  const float arrive = std::min(target->size, 6.0f) + 2.5f;
  if (walk_to(s, view, parts, {target->position.x, target->position.z}, arrive, out)) return true;
  life::add_row(parts.vehicle.leave_alone, row);
  place_packs_phase(s, view.time, 2, 1, row);
  out.clear();
  out.push_back({life::INPUT_THROTTLE, 0.0f});
  return true;
}

bool place_packs(SapperState& s, const sim::BotView& view, std::vector<sim::ControlInput>& out) {
  const double t = view.time;
  const std::optional<uint64_t> slot = life::kit_slot(view, "exppack");
  out.clear();
  if (slot && t - s.data.started <= 6.0 && s.data.remaining > 0 && s.packs_placed < 3) {
    if (holds(view, "exppack")) {
      // Loaded and spare are summed so that a reload does not look like a placed pack: 1 + 2
      // falling to 0 + 2 counts, while the reload to 1 + 1 leaves the sum at 2.
      const int64_t n = int64_t(view.rounds) + view.spare_rounds;
      if (s.data.last_packs >= 0 && n < s.data.last_packs) {
        s.packs_placed += 1;
        s.data.remaining -= 1;
      }
      s.data.last_packs = static_cast<int32_t>(n);
      sim::ControlInput look{life::INPUT_LOOK_X, 0.0f};
      if (s.data.with_target) {
        if (bot_api::soldier_view(view, sim::ObjectRow(s.data.target), s.target)) {
          look = turn(view, {s.target.position.x, s.target.position.z});
        }
      }
      out.push_back(look);
      out.push_back({life::INPUT_FIRE, flip(s.fire_toggle)});
      out.push_back({life::INPUT_THROTTLE, 0.0f});
    } else {
      out.push_back({life::INPUT_SLOT_BASE + *slot, 1.0f});
      out.push_back({life::INPUT_THROTTLE, 0.0f});
    }
    return true;
  }
  // The bot's own position stands for that of the packs. The walk-off follows even when nothing
  // was placed, but only armed packs are watched from Idle.
  if (s.packs_placed > 0 && slot) {
    s.armed = 1;
    s.armed_at = view.position;
  }
  s.phase = Phase::WalkOff;
  s.data.packs_at = view.position;
  s.data.started = t;
  return true;
}

bool walk_off(SapperState& s, const sim::BotView& view, const LifeParts& parts, std::vector<sim::ControlInput>& out) {
  const double t = view.time;
  out.clear();
  const std::optional<uint64_t> slot = life::kit_slot(view, "exppack");
  // Firing needs the detonator in hand, and alternate fire is pulsed with the pack held until it
  // appears. From another weapon the pack slot is selected first.
  if (holds(view, "exppack")) {
    out.push_back({life::INPUT_ALT_FIRE, flip(s.fire_toggle)});
  } else if (!holds(view, "detonator")) {
    if (slot) {
      out.push_back({life::INPUT_SLOT_BASE + *slot, 1.0f});
    } else {
      out.push_back({life::INPUT_ALT_FIRE, flip(s.fire_toggle)});
    }
  }
  const sim::Vec3 packs = s.data.packs_at;
  if (dist(view.position, packs) < 15.0f) {
    const float gx = view.position.x - packs.x, gz = view.position.z - packs.z;
    // Right after placing, the bot may stand exactly on packs_at; the floor of 0.1 prevents a
    // division by zero.
    const float len = std::max(std::hypot(gx, gz), 0.1f);
    const GroundPoint away{view.position.x + gx / len, view.position.z + gz / len};
    out.push_back(turn(view, away));
    // Turns first and walks only once within 60 degrees of the way out, so that it does not run
    // back over the packs.
    out.push_back({life::INPUT_THROTTLE, std::fabs(turn_angle(view, away)) < 60.0f ? 1.0f : 0.0f});
    if (stall_age(view, parts.walk) > 1.5) {
      out.push_back({life::INPUT_ACTION, 1.0f});
      // Odd and even player numbers turn opposite ways when stuck.
      out.push_back({life::INPUT_YAW, (view.player.value & 1) ? -1.0f : 1.0f});
    }
    if (t - s.data.started > 15.0) {
      give_up(s, view, parts.fire, parts.way, parts.walk);
      return false;
    }
    return true;
  }
  if (t - s.data.started > 30.0) {
    // Half a minute of waiting by the packs ends the ambush: they stay where they lie, but the bot no longer
    // waits for them, or the armed check would put it back to waiting at once, for as long as an enemy lingers
    // out of the packs' reach (an empty car parked by an enemy flag lingers for ever).
    s.armed = 0;
    give_up(s, view, parts.fire, parts.way, parts.walk);
    return false;
  }
  if (holds(view, "detonator")) {
    bool mate_near = false;
    for (const sim::PlayerView& p : bot_api::player_views(view)) {
      // The radius for team mates, 14 m, is wider than the 12 m for enemies, so a mate just
      // outside the trigger range still holds the charge back.
      mate_near = mate_near || (p.team == view.team && dist(p.position, packs) < 14.0f);
    }
    bot_api::flag_views(view, s.flags);
    if (!mate_near && enemy_near(view, packs, 12.0f, s.flags, s.objects)) {
      // Disarmed before firing, so that Idle does not send the bot back to wait for packs that are
      // gone. The fire input is then held steadily for 0.3 seconds by the Detonate phase.
      s.armed = 0;
      s.phase = Phase::Detonate;
      s.data.until = t + 0.3;
      out.push_back({life::INPUT_FIRE, 1.0f});
    }
  }
  return true;
}

}  // namespace

// Runs one phase per call; a change of phase takes effect on the next. True means the phase has
// claimed the tick with what is in out, which may be empty. Placing, walking off and detonating
// take no notice of engaged, so a fight does not break them off.
bool step(SapperState& state, const sim::BotView& view, const LifeParts& parts, bool engaged,
          std::vector<sim::ControlInput>& out) {
  if (!parts.tuning.lay_mines) return false;
  switch (state.phase) {
    case Phase::Idle: return idle(state, view, parts, engaged);
    case Phase::PlanFlagMines: return plan_flag_mines(state, view, parts, engaged, out);
    case Phase::LayMines: return lay_mines(state, view, parts, engaged, out);
    case Phase::GoToPackSpot: return go_to_pack_spot(state, view, parts, engaged, out);
    case Phase::StalkVehicle: return stalk_vehicle(state, view, parts, engaged, out);
    case Phase::PlacePacks: return place_packs(state, view, out);
    case Phase::WalkOff: return walk_off(state, view, parts, out);
    case Phase::Detonate:
      if (view.time < state.data.until) {
        out.clear();
        out.push_back({life::INPUT_FIRE, 1.0f});
        return true;
      }
      state.phase = Phase::Idle;
      // Asks for the main weapon for 0.2 seconds, since the bot would otherwise be left with the
      // detonator in hand.
      parts.fire.request = life::SlotRequest{.slot = life::SLOT_MAIN, .until = view.time + 0.2};
      return false;
  }
  return false;
}

}  // namespace sapper
