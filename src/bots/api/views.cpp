// The bots' world views, read from the Sim's tables in row order through a bot's view. Nothing here keeps a
// reference into the Sim past the tick: rows and copied values only, texts as views that live for the tick.
#include "bots/api/views.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/list_room.h"
#include "base/rows.h"
#include "physics/craft_drive.h"
#include "sim/player_probe.h"
#include "sim/segment_queries.h"
#include "sim/sim.h"

namespace bot_api {
namespace {

using sim::ControlObject;
using sim::ObjectRow;
using sim::PlayerRow;
using sim::Sim;
using sim::Vec3;

const Sim& sim_of(const sim::BotView& view) {
  if (view.sim == nullptr) base::fail("a bot view without its game was asked for a world view");
  return *view.sim;
}

float health_share(const ControlObject& o) {
  // Written as a negated comparison so that a maximum that is zero, negative or not a number gives
  // full health instead of reaching the division.
  if (!o.armour || !(o.armour->max_hit_points > 0)) return 1.0f;
  return std::clamp(o.armour->hit_points / o.armour->max_hit_points, 0.0f, 1.0f);
}

// An object with an inert part is held in place: the contact pass leaves it out.
bool anchored(const ControlObject& o) { return o.mover.inert; }

bool airship_float(const sim::Craft& c) {
  // One and the same part must pass both limits; a tall hull on one part and lift on another do
  // not add up to an airship's float.
  return std::any_of(c.parts.begin(), c.parts.end(), [](const sim::CraftPart& p) {
    const auto* f = std::get_if<sim::FloatingBundlePart>(&p.data);
    return f && f->hull_height > 1000 && f->float_min_lift > 0;
  });
}

bool has_engine_bit(const sim::Craft& c, uint32_t bit) {
  return std::any_of(c.parts.begin(), c.parts.end(), [&](const sim::CraftPart& p) {
    const sim::EnginePart* e = sim::engine_of(p);
    return e && (e->engine_type & bit) != 0;
  });
}

// A player as this bot sees him: its side decides whether it keeps his health and knows his vehicle; an enemy's
// vehicle is known when the bot's eye sees it.
void see_player(const sim::BotView& view, PlayerView& v) {
  // Works on the bot's own copy in its cache, so hiding an enemy's health here leaves the Sim's
  // shared player table whole for the other bots.
  v.friendly = v.team == view.team;
  if (v.friendly) {
    v.vehicle_known = v.in_vehicle;
    return;
  }
  v.health.reset();
  // An enemy on foot keeps the vehicle_known value the record came with; the sight line is cast
  // only for one in a vehicle.
  if (v.in_vehicle) {
    v.vehicle_known = !sim::sight_blocked(view.sim->level, view.eye, v.position + Vec3{0, GUN_SIGHT_RAISE_M, 0});
  }
}

}  // namespace

std::string label_text(const PlayerLabel& label) {
  if (!label.player) return std::string(label.name);
  return fmt::format("{}#{}", label.name, label.player->value);
}

const std::vector<PlayerView>& player_views(const sim::BotView& view) {
  sim::PlayerViewCache& cache = view.view_cache;
  // The key holds no tick, so the list answers for as long as `filled` stays set and the player,
  // side and eye are the same. A view kept into a later tick needs `filled` cleared, or it gets
  // the old list.
  if (cache.filled && cache.player == view.player && cache.team == view.team && cache.eye == view.eye) {
    return cache.list;
  }
  const Sim& sim = sim_of(view);
  cache.list.clear();
  // The Sim's ready-made table serves only when it is stamped with the present tick. Otherwise
  // each active player is probed afresh. Both ways leave out the bot itself and pass each copy
  // through see_player.
  if (sim.player_table_tick == sim.tick) {
    for (const PlayerView& p : sim.player_table) {
      if (p.player == view.player) continue;
      cache.list.push_back(p);
      see_player(view, cache.list.back());
    }
  } else {
    for (uint64_t r = 0; r < sim.players.size(); ++r) {
      const PlayerRow row(r);
      if (row == view.player || !sim::active(sim.players[row])) continue;
      if (auto v = sim::probe_player(sim, row)) {
        cache.list.push_back(*v);
        see_player(view, cache.list.back());
      }
    }
  }
  cache.filled = true;
  cache.player = view.player;
  cache.team = view.team;
  cache.eye = view.eye;
  // The caller gets the cache's own list, not a copy: the next rebuild writes over it.
  return cache.list;
}

namespace {

bool fill_soldier_view(const sim::BotView& view, ObjectRow row, SoldierView& out) {
  const Sim& sim = sim_of(view);
  if (!sim.control_objects.contains(row)) return false;
  const ControlObject& o = sim.control_objects[row];
  // All refusals come before `out` is first touched, so a caller's entry keeps its old content
  // when the row has no view.
  if (o.removed || o.in_vehicle || anchored(o) || o.seats.empty()) return false;
  // The seat list is taken out before the whole record is assigned and moved back in with it; this
  // way the heap room of a vehicle with more than 16 seats outlives the overwrite.
  SeatList seats = std::move(out.free_seats);
  seats.clear();
  for (uint64_t i = 0; i < o.seats.size(); ++i) {
    // The occupant list may be shorter than the seat list; a seat past its end counts as empty.
    const bool taken = i < o.occupants.size() && o.occupants[i].has_value();
    if (!o.seats[i].entry_points.empty() && !taken) seats.push_back(i);
  }
  const sim::Craft& c = o.mover.craft;
  // Fields not named here, such as powered, heavy_wing and thrust, fall back to their defaults, so
  // nothing of the object that held this reused entry before shows through. The lines below need
  // `kind` and `free` from this assignment.
  out = SoldierView{.name = std::string_view(o.template_name),
                    .free_seats = std::move(seats),
                    .row = row,
                    .seat_count = o.seats.size(),
                    .position = o.mover.body.position,
                    .team = o.team,
                    .health = health_share(o),
                    .size = o.mover.radius,
                    .free = !o.driver.has_value(),
                    .still = o.mover.fixed,
                    .kind = craft::vehicle_class(o, view.poses)};
  out.heavy_wing = (out.kind == craft::VehicleKind::Plane || out.kind == craft::VehicleKind::Airship) &&
                   airship_float(c);
  out.thrust = out.kind == craft::VehicleKind::Plane && c.inputs[0] != 0.0f;
  if (out.free && has_engine_bit(c, sim::ENGINE_WHEELS)) {
    // An object without armour cannot be destroyed by hit points and counts as powered; a driven
    // one keeps the default false.
    out.powered = !o.armour || (!o.armour->destroyed && o.armour->hit_points > 0);
  }
  return true;
}

}  // namespace

size_t object_room(const sim::BotView& view) { return view.sim ? view.sim->control_objects.capacity() : 0; }

bool soldier_view(const sim::BotView& view, ObjectRow row, SoldierView& out) {
  return fill_soldier_view(view, row, out);
}

std::optional<SoldierView> soldier_view(const sim::BotView& view, ObjectRow row) {
  SoldierView out;
  if (!fill_soldier_view(view, row, out)) return std::nullopt;
  return out;
}

void soldier_views(const sim::BotView& view, uint64_t first, uint64_t end, std::vector<SoldierView>& out) {
  // The list's entries are written over in place; their seats are held in them, so a shorter list loses no room.
  size_t n = 0;
  // The bounds are unsigned, so an end at or before first is taken as no rows rather than a huge
  // difference.
  base::ensure_room(out, std::max<size_t>(end > first ? end - first : 0, object_room(view)));
  for (uint64_t r = first; r < end; ++r) {
    if (n == out.size()) out.emplace_back();
    // The count moves on only when the row gave a view, so a refused row's slot is used by the
    // next. For rows 4 to 6 with none at 5, row 4 fills out[0], row 6 fills out[1], and the list
    // ends with two.
    if (soldier_view(view, ObjectRow(r), out[n])) ++n;
  }
  out.resize(std::min(n, out.size()));
}

void flag_views(const sim::BotView& view, std::vector<FlagView>& out) {
  out.clear();
  const Sim& sim = sim_of(view);
  if (!sim.conquest) return;
  base::ensure_room(out, sim.conquest->control_points.size());
  for (const sim::ControlPointState& p : sim.conquest->control_points) {
    FlagView f{.position = p.position, .radius = p.radius, .owner = p.owner, .can_change = !p.unable_to_change_team};
    if (p.state == sim::PointState::BeingLost) {
      f.changing = true;
      f.contender = p.capturing_team;
      // Progress rises as the timer falls: with 4 s left of 10 it is 0.6. The 0.001 floor keeps a
      // zero duration from dividing by zero.
      f.progress = 1.0f - p.lose_timer / std::max(p.time_to_lose_control, 0.001f);
    } else if (p.state == sim::PointState::BeingTaken) {
      f.changing = true;
      f.contender = p.capturing_team;
      f.progress = 1.0f - p.get_timer / std::max(p.time_to_get_control, 0.001f);
    }
    // A timer above its full duration would give a negative progress, and one below zero more than
    // 1.
    f.progress = std::clamp(f.progress, 0.0f, 1.0f);
    out.push_back(f);
  }
}

void events_near(const sim::BotView& view, float radius, std::vector<ShotView>& out) {
  out.clear();
  const Sim& sim = sim_of(view);
  if (!sim.players.contains(view.player)) base::fail("events_near: the view's player row is not a player");
  const std::optional<ObjectRow> own = sim.players[view.player].soldier;
  const std::optional<ObjectRow> vehicle = view.seat ? std::optional(view.seat->vehicle) : std::nullopt;
  const auto back = static_cast<uint64_t>(std::floor(SHOT_MEMORY_S / sim.dt));
  // The tick is unsigned, so the window is cut at 0 early in the round. With a dt of 1/32 s it
  // reaches 96 ticks back: tick 200 gives 104, tick 50 gives 0.
  const uint64_t oldest = sim.tick > back ? sim.tick - back : 0;
  const float reach = radius * radius;
  const auto& entries = sim.spawn_log.entries;
  // Room for the whole log the window is read from: the busiest 3 s of fire may come at any time of the round,
  // but never hold more shots than the log has room for.
  base::ensure_room(out, entries.capacity());
  // The index is tested before it is lowered, so the loop ends after entry 0 without wrapping and
  // does nothing on an empty log.
  for (size_t i = entries.size(); i-- > 0;) {
    const sim::SpawnLogEntry& e = entries[i];
    // Stopping here relies on the log being in tick order: everything before this entry is at
    // least as old.
    if (e.tick < oldest) break;
    if ((own && e.source == *own) || (vehicle && e.source == *vehicle)) continue;
    const Vec3 d = e.shot.position - view.position;
    // Squared lengths are compared, which saves the root; a shot exactly at the radius is kept,
    // one whose distance is not a number is dropped.
    if (!(d.x * d.x + d.y * d.y + d.z * d.z <= reach)) continue;
    ShotView shot{.position = e.shot.position,
                  .age = static_cast<float>(sim.dt * static_cast<double>(sim.tick - e.tick))};
    // The log entry can outlive its projectile; the shot is then still reported, with an empty
    // name.
    if (e.projectile && sim.projectiles.contains(*e.projectile)) {
      const sim::Projectile& p = sim.projectiles[*e.projectile];
      if (p.projectile_template) shot.name = p.projectile_template->name;
    }
    out.push_back(shot);
  }
}

void player_labels(const sim::BotView& view, ObjectRow skipped, Vec3 point, float radius,
                   std::vector<PlayerLabel>& out) {
  out.clear();
  const Sim& sim = sim_of(view);
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
    const ObjectRow row(r);
    if (row == skipped) continue;
    const ControlObject& o = sim.control_objects[row];
    if (o.in_vehicle) continue;
    const Vec3 p = o.mover.body.position;
    const float d = std::hypot(p.x - point.x, p.z - point.z);
    // The region is an upright cylinder, not a sphere: distance across and height are tested
    // apart, and both limits are exclusive.
    if (!(d < radius) || !(std::fabs(p.y - point.y) < 3.0f)) continue;
    PlayerLabel label{.distance = d, .name = std::string_view(o.template_name)};
    // Players are searched only for objects that passed the distance test. The first row whose
    // soldier matches wins, and an object without one keeps an empty player.
    for (uint64_t k = 0; k < sim.players.size(); ++k) {
      const sim::Player& pl = sim.players[PlayerRow(k)];
      if (pl.soldier && *pl.soldier == row) {
        label.player = PlayerRow(k);
        break;
      }
    }
    out.push_back(label);
  }
}

}  // namespace bot_api
